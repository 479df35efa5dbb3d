// The ANSI code page of the stand-in: Windows-1252, the code page of a
// Western-European Windows. Bytes 0x80..0x9F carry the Windows-1252 letters;
// the five bytes that code page leaves undefined map to the unit of the same
// value, as Windows maps them.
#include <windows.h>

#include <string>

namespace {

const wchar_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

wchar_t ByteToUnit(unsigned char byte) {
  return (byte >= 0x80 && byte <= 0x9F) ? kHighControls[byte - 0x80] : static_cast<wchar_t>(byte);
}

// The byte for a unit, or -1 when Windows-1252 has no such character.
int UnitToByte(wchar_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<int>(unit);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == unit) return 0x80 + i;
  return -1;
}

}  // namespace

extern "C" {

int WINAPI MultiByteToWideChar(UINT codePage, DWORD, LPCSTR multiByte, int multiByteCount,
                               LPWSTR wide, int wideCount) {
  if (codePage != CP_ACP || !multiByte || multiByteCount == 0 || multiByteCount < -1 ||
      wideCount < 0 || (wideCount > 0 && !wide)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // -1 means NUL-terminated; the NUL is converted and counted too.
  const size_t length = multiByteCount == -1 ? std::char_traits<char>::length(multiByte) + 1
                                             : static_cast<size_t>(multiByteCount);
  if (wideCount == 0) return static_cast<int>(length);
  if (length > static_cast<size_t>(wideCount)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (size_t i = 0; i < length; ++i) wide[i] = ByteToUnit(static_cast<unsigned char>(multiByte[i]));
  return static_cast<int>(length);
}

int WINAPI WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wide, int wideCount, LPSTR multiByte,
                               int multiByteCount, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  if (codePage != CP_ACP || !wide || wideCount == 0 || wideCount < -1 || multiByteCount < 0 ||
      (multiByteCount > 0 && !multiByte)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const size_t length = wideCount == -1 ? std::char_traits<wchar_t>::length(wide) + 1
                                        : static_cast<size_t>(wideCount);
  if (usedDefaultChar) *usedDefaultChar = FALSE;
  if (multiByteCount == 0) return static_cast<int>(length);
  if (length > static_cast<size_t>(multiByteCount)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const char fallback = defaultChar ? *defaultChar : '?';
  for (size_t i = 0; i < length; ++i) {
    const int byte = UnitToByte(wide[i]);
    if (byte < 0 && usedDefaultChar) *usedDefaultChar = TRUE;
    multiByte[i] = byte < 0 ? fallback : static_cast<char>(byte);
  }
  return static_cast<int>(length);
}

}  // extern "C"
