/*
 * Checks how the platform layer answers the Windows resource calls from a compiled resource file
 * held in memory. The suite reads the file once into a shared string, and before each test SetUp
 * hands that buffer to the platform, so a test that cuts or detaches it cannot disturb the next.
 * Lookups run by type and name, then through LoadResource, LockResource and SizeofResource to the
 * bytes. The failing lookups are told apart by their last-error values.
 */
#include <windows.h>

#include <cstring>
#include <string>

#include "posix_test_support.h"
#include "resources.h"

namespace posix_test {
namespace {

class Resources : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { blob_ = new std::string(ReadFile(POSIX_TEST_RES_FILE)); }
  static void TearDownTestSuite() {
    // The platform was given a pointer into this string, so it is detached before the string is
    // freed.
    platform::SetResourceBlobForTesting(nullptr, 0);
    delete blob_;
  }
  void SetUp() override {
    // ReadFile yields an empty string for a file it cannot open, so a missing resource file stops
    // each test here.
    ASSERT_FALSE(blob_->empty());
    platform::SetResourceBlobForTesting(blob_->data(), blob_->size());
  }
  // Takes the length from SizeofResource rather than from a terminator, so a NUL inside the data
  // is kept and compared.
  static std::string Text(HRSRC resource) {
    const HGLOBAL loaded = LoadResource(nullptr, resource);
    return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(nullptr, resource));
  }
  static std::string* blob_;
};

std::string* Resources::blob_ = nullptr;

TEST_F(Resources, FoundByTypeAndNameIgnoringCase) {
  // Numeric and textual identifiers must meet: RT_HTML is 23, so "#23" finds the same entry, just
  // as "#7" under "#10" equals MAKEINTRESOURCEW(7) under RT_RCDATA. The explicit length 6 keeps
  // the NUL after "seven" in the expected data.
  const struct {
    LPCWSTR name;
    LPCWSTR type;
    std::string data;
  } cases[] = {
      {L"A.JS", L"JS", "alert(1);\n"},
      {L"a.js", L"js", "alert(1);\n"},
      {L"INDEX.HTML", RT_HTML, "<html><body>index</body></html>"},
      {L"index.html", L"#23", "<html><body>index</body></html>"},
      {MAKEINTRESOURCEW(7), RT_RCDATA, std::string("seven\0", 6)},
      {L"#7", L"#10", std::string("seven\0", 6)},
  };
  for (const auto& c : cases) {
    const HRSRC resource = FindResourceW(nullptr, c.name, c.type);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(Text(resource), c.data);
  }
  EXPECT_NE(FindResourceW(GetModuleHandleW(nullptr), L"A.JS", L"JS"), nullptr);

  // The arguments run type first, then name, the reverse of FindResourceW.
  const auto found = platform::FindResourceData(L"Js", L"A.Js");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(std::string(static_cast<const char*>(found->first), found->second), "alert(1);\n");
}

// A known type with an unknown name and an unknown type give different errors. A.JS exists, but
// not under RT_HTML, so that lookup reports the name as missing. Neighbouring checks expect
// different codes, so one reset at the top is enough to expose a stale value.
TEST_F(Resources, MissingTypeOrName) {
  SetLastError(0);
  EXPECT_EQ(FindResourceW(nullptr, L"B.JS", L"JS"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(FindResourceW(nullptr, L"A.JS", L"CSS"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  EXPECT_EQ(FindResourceW(nullptr, L"A.JS", RT_HTML), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_FALSE(platform::FindResourceData(L"JS", L"A.JSX").has_value());
}

TEST_F(Resources, ListedInFileOrder) {
  const auto list = platform::ListResources();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].type, L"JS");
  EXPECT_EQ(list[0].name, L"A.JS");
  EXPECT_EQ(list[0].language, 0x0409);
  EXPECT_EQ(list[1].type, L"#10");
  EXPECT_EQ(list[1].name, L"#7");
  EXPECT_EQ(list[2].type, L"#23");
  EXPECT_EQ(list[2].name, L"INDEX.HTML");
}

TEST_F(Resources, TruncatedOrAbsentResources) {
  // A cut file keeps what is whole and never reads beyond its end.
  const size_t cut = blob_->size() - 4;
  // Losing the last four bytes makes the third entry incomplete, so two of the three remain
  // listed.
  platform::SetResourceBlobForTesting(blob_->data(), cut);
  EXPECT_EQ(platform::ListResources().size(), 2u);
  // This test program links no resources.
  platform::SetResourceBlobForTesting(nullptr, 0);
  SetLastError(0);
  EXPECT_EQ(FindResourceW(nullptr, L"A.JS", L"JS"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
}

}  // namespace
}  // namespace posix_test
