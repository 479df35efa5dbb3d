/*
 * Checks the text conversions between UTF-8 and UTF-16, case mapping through LCMapStringEx, and
 * the debugger calls. The conversions run from tables whose malformed inputs must give replacement
 * characters instead of failing. The case mapping and debug output tests then cover lengths, error
 * codes and exact bytes.
 */
#include <windows.h>

#include <string>

#include "posix_test_support.h"
#include "text.h"

namespace posix_test {
namespace {

TEST(Text, Utf8ToWideTable) {
  // The number of replacement characters matters: the overlong pair C0 AF gives two, one per
  // rejected byte, while a cut sequence of one byte gives one. Literals such as "a\xff" "b" are
  // split so that the hex escape does not swallow the b.
  const struct {
    std::string utf8;
    std::wstring wide;
  } cases[] = {
      {"plain", L"plain"},
      {"caf\xc3\xa9", L"caf\u00e9"},
      {"\xe2\x82\xac", L"\u20ac"},
      {"\xf0\x9f\x98\x80", L"\xd83d\xde00"},  // above U+FFFF: a surrogate pair
      {"a\xff" "b", L"a\xfffd" L"b"},
      {"\xc3", L"\xfffd"},                         // truncated
      {"\xc0\xaf", L"\xfffd\xfffd"},               // overlong
      {"\xed\xa0\x80", L"\xfffd\xfffd\xfffd"},     // an encoded surrogate
      {"\xf4\x90\x80\x80", L"\xfffd\xfffd\xfffd\xfffd"},  // beyond U+10FFFF
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::Utf8ToWide(c.utf8), c.wide) << c.utf8;
  }
}

TEST(Text, WideToUtf8Table) {
  const struct {
    std::wstring wide;
    std::string utf8;
  } cases[] = {
      {L"caf\u00e9", "caf\xc3\xa9"},
      {L"\xd83d\xde00", "\xf0\x9f\x98\x80"},
      {L"a\xd83d", "a\xef\xbf\xbd"},          // lone high surrogate
      {L"\xde00" L"b", "\xef\xbf\xbd" "b"},   // lone low surrogate
      {L"\xde00\xd83d", "\xef\xbf\xbd\xef\xbf\xbd"},
  };
  // A surrogate without its partner becomes EF BF BD, so the reversed pair gives two replacements
  // and not one character.
  for (const auto& c : cases) {
    EXPECT_EQ(platform::WideToUtf8(c.wide), c.utf8);
  }
}

TEST(LCMapStringEx, UpperAndLowerCaseOneUnitEach) {
  const std::wstring source = L"abcxyz\u00e9\u0101\u03b1\xd83d\xde00-9";
  const std::wstring upper = L"ABCXYZ\u00c9\u0100\u0391\xd83d\xde00-9";
  // Mapping keeps the length, so a buffer of the source's size is enough and the surrogate pair
  // passes through unchanged. With length -1 the terminator counts too, so "abc" reports 4.
  std::wstring out(source.size(), L'\0');
  EXPECT_EQ(LCMapStringEx(nullptr, LCMAP_UPPERCASE, source.c_str(), static_cast<int>(source.size()), out.data(),
                          static_cast<int>(out.size()), nullptr, nullptr, 0),
            static_cast<int>(source.size()));
  EXPECT_EQ(out, upper);
  EXPECT_EQ(LCMapStringEx(nullptr, LCMAP_LOWERCASE, upper.c_str(), static_cast<int>(upper.size()), out.data(),
                          static_cast<int>(out.size()), nullptr, nullptr, 0),
            static_cast<int>(upper.size()));
  EXPECT_EQ(out, L"abcxyz\u00e9\u0101\u03b1\xd83d\xde00-9");

  // Size query, NUL-terminated source, and the errors.
  EXPECT_EQ(LCMapStringEx(nullptr, LCMAP_UPPERCASE, L"abc", -1, nullptr, 0, nullptr, nullptr, 0), 4);
  // Room for one unit cannot take three, so the call returns 0. The later errors all differ, so a
  // single reset suffices.
  WCHAR one[1];
  SetLastError(0);
  EXPECT_EQ(LCMapStringEx(nullptr, LCMAP_UPPERCASE, L"abc", 3, one, 1, nullptr, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(LCMapStringEx(nullptr, LCMAP_UPPERCASE | LCMAP_LOWERCASE, L"a", 1, one, 1, nullptr, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  EXPECT_EQ(LCMapStringEx(nullptr, LCMAP_UPPERCASE, nullptr, 1, one, 1, nullptr, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Debugger, NotPresentWhenNotTraced) { EXPECT_FALSE(IsDebuggerPresent()); }

TEST(Debugger, OutputGoesToStandardErrorAsIs) {
  // Pieces must join without added line breaks, the wide text must come out as UTF-8, and a null
  // pointer must print nothing.
  testing::internal::CaptureStderr();
  OutputDebugStringA("line one\n");
  OutputDebugStringA("no newline");
  OutputDebugStringW(L" caf\u00e9");
  OutputDebugStringA(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "line one\nno newline caf\xc3\xa9");
}

}  // namespace
}  // namespace posix_test
