#include "LogText.h"

#include <gtest/gtest.h>

namespace {

struct NarrowingCase {
  const char* name;
  std::wstring wide;
  std::string narrow;
};

void PrintTo(const NarrowingCase& c, std::ostream* out) { *out << c.name; }

class ToLogTextCases : public ::testing::TestWithParam<NarrowingCase> {};

TEST_P(ToLogTextCases, KeepsUnitsUpTo255AsBytesAndMarksTheRest) {
  EXPECT_EQ(ToLogText(GetParam().wide), GetParam().narrow);
}

// The edges are 0xFF, kept as a byte, and 0x100, turned into '?'. A surrogate pair gives two
// marks.
INSTANTIATE_TEST_SUITE_P(
    Units, ToLogTextCases,
    ::testing::Values(
        NarrowingCase{"Empty", L"", ""},
        NarrowingCase{"Ascii", L"C:\\Quarnel\\logs\\launcher", "C:\\Quarnel\\logs\\launcher"},
        NarrowingCase{"Latin1Edges", {L'\x7F', L'\x80', L'\xE9', L'\xFF'}, "\x7F\x80\xE9\xFF"},
        NarrowingCase{"AboveLatin1", {L'a', wchar_t(0x100), wchar_t(0x20AC), wchar_t(0xFFFF)},
                      "a???"},
        NarrowingCase{"SurrogatePairIsTwoUnits", {wchar_t(0xD83D), wchar_t(0xDE00)}, "??"},
        NarrowingCase{"EmbeddedNul", std::wstring(L"a\0b", 3), std::string("a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WithVisibleLineEnds, OnlyCrAndLfChange) {
  const struct {
    std::string line;
    std::string shown;
  } cases[] = {
      {"plain C:\\new\\run", "plain C:\\new\\run"},
      {"a\nb", "a<LF>b"},
      {"a\r\nb\r", "a<CR><LF>b<CR>"},
      {"\n\n", "<LF><LF>"},
      {std::string("tab\there\0nul", 12), std::string("tab\there\0nul", 12)},
  };
  for (const auto& c : cases) EXPECT_EQ(WithVisibleLineEnds(c.line), c.shown);
}

}  // namespace
