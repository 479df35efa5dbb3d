// UTF-8 <-> UTF-16 conversion for the Windows stand-in. Wide text holds one
// UTF-16 unit per wchar_t, as on Windows; host text is UTF-8. Neither
// direction ever fails: what cannot be carried becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Each byte that does not begin a well-formed UTF-8 sequence becomes one
// U+FFFD; characters above U+FFFF become surrogate pairs.
std::wstring Utf8ToWide(std::string_view utf8);

// Surrogate pairs become one character; a lone surrogate (or a value that is
// no UTF-16 unit at all) becomes U+FFFD.
std::string WideToUtf8(std::wstring_view units);

// One-to-one case mapping of a single UTF-16 unit (the host's C.UTF-8 rules);
// surrogates and units whose mapping leaves the basic plane stay unchanged.
wchar_t UpperUnit(wchar_t unit);
wchar_t LowerUnit(wchar_t unit);

// Both texts equal when mapped with UpperUnit, unit by unit.
bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b);

}  // namespace platform
