// LCMapStringEx for upper- and lower-casing: one unit maps to one unit.
#include <windows.h>

#include "text.h"

extern "C" int WINAPI LCMapStringEx(LPCWSTR localeName, DWORD mapFlags, LPCWSTR src, int srcCount,
                                    LPWSTR dest, int destCount, LPNLSVERSIONINFO versionInfo,
                                    LPVOID reserved, LPARAM sortHandle) {
  if (!src || srcCount == 0 || srcCount < -1 || destCount < 0 || (destCount > 0 && !dest) ||
      reserved || sortHandle) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (mapFlags != LCMAP_UPPERCASE && mapFlags != LCMAP_LOWERCASE) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  // -1: the text runs to its NUL, which is mapped and counted too.
  size_t count = 0;
  if (srcCount == -1) {
    while (src[count]) ++count;
    ++count;
  } else {
    count = static_cast<size_t>(srcCount);
  }
  if (destCount == 0) return static_cast<int>(count);
  if (static_cast<size_t>(destCount) < count) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const bool upper = mapFlags == LCMAP_UPPERCASE;
  for (size_t i = 0; i < count; ++i) {
    dest[i] = upper ? platform::UpperUnit(src[i]) : platform::LowerUnit(src[i]);
  }
  return static_cast<int>(count);
}
