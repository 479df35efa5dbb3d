#include "text.h"

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

#include <cstdint>

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendCodePoint(std::wstring& out, char32_t cp) {
  // U+1F600 less 0x10000 is 0xF600: the upper ten bits (0x3D) give D83D, the lower ten (0x200)
  // give DE00.
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<wchar_t>(cp));
  }
}

// Length of the well-formed sequence starting at s[i], or 0 when the byte
// there starts none (bad lead, truncated, overlong, surrogate, beyond U+10FFFF).
size_t WellFormedLength(std::string_view s, size_t i, char32_t& cp) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  size_t len;
  char32_t lowest;
  // C0 and C1 are left out because they could only begin overlong forms.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
    lowest = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
    lowest = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
    lowest = 0x10000;
  } else {
    return 0;
  }
  // Must come before the loop, which reads up to len bytes without a bounds check of its own.
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The bit patterns alone let bad values through: E0 80 80 decodes to 0, below the lowest
  // three-byte value 0x800, and ED A0 80 decodes to the surrogate D800.
  if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Does not check cp; callers must pass neither a surrogate nor a value above U+10FFFF. U+20AC
// takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Created once and never freed: the mapping must not depend on the process's
// global locale, which the program keeps at "C".
locale_t Utf8Locale() {
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return loc;
}

template <typename Map>
wchar_t MapUnit(wchar_t unit, Map map, wint_t (*ascii)(wint_t)) {
  const auto u = static_cast<uint32_t>(unit);
  if (u > 0xFFFF || (u >= 0xD800 && u <= 0xDFFF)) return unit;
  // ASCII maps the same in C.UTF-8; not loading the locale for it keeps the
  // locale files out of a start whose texts are all ASCII.
  if (u < 0x80) return static_cast<wchar_t>(ascii(u));
  const locale_t loc = Utf8Locale();
  const wint_t mapped = loc ? map(static_cast<wint_t>(u), loc) : (u < 0x80 ? ascii(u) : u);
  if (mapped > 0xFFFF || (mapped >= 0xD800 && mapped <= 0xDFFF)) return unit;
  return static_cast<wchar_t>(mapped);
}

wint_t AsciiUpper(wint_t c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
wint_t AsciiLower(wint_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

}  // namespace

std::wstring Utf8ToWide(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = 0;
    const size_t len = WellFormedLength(utf8, i, cp);
    if (len == 0) {
      out.push_back(static_cast<wchar_t>(kReplacement));
      // Moves on by one byte only, so a valid sequence right after a bad byte is not lost. A
      // truncated E2 82 therefore gives two replacement characters.
      ++i;
    } else {
      AppendCodePoint(out, cp);
      i += len;
    }
  }
  return out;
}

std::string WideToUtf8(std::wstring_view units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const auto u = static_cast<uint32_t>(units[i]);
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate without a low one
    // after it falls through, and the next unit is then judged by itself.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size()) {
      const auto next = static_cast<uint32_t>(units[i + 1]);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
        ++i;
        continue;
      }
    }
    const bool usable = u <= 0xFFFF && !(u >= 0xD800 && u <= 0xDFFF);
    AppendUtf8(out, usable ? u : kReplacement);
  }
  return out;
}

wchar_t UpperUnit(wchar_t unit) { return MapUnit(unit, towupper_l, AsciiUpper); }
wchar_t LowerUnit(wchar_t unit) { return MapUnit(unit, towlower_l, AsciiLower); }

bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) {
  // Mapping never changes the number of units, so texts of different length cannot match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperUnit(a[i]) != UpperUnit(b[i])) return false;
  }
  return true;
}

}  // namespace platform
