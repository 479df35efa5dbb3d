#include "LogText.h"

namespace {

char NarrowUnit(wchar_t unit) {
  // wchar_t is unsigned-compatible here: a unit is 0..0xFFFF, never negative.
  const auto value = static_cast<unsigned long>(unit);
  return value <= 0xFF ? static_cast<char>(static_cast<unsigned char>(value)) : '?';
}

}  // namespace

std::string ToLogText(const std::wstring& text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (wchar_t unit : text) narrow.push_back(NarrowUnit(unit));
  return narrow;
}

std::string WithVisibleLineEnds(const std::string& line) {
  if (line.find_first_of("\r\n") == std::string::npos) return line;
  std::string visible;
  visible.reserve(line.size() + 8);
  for (char byte : line) {
    if (byte == '\r') {
      visible += "<CR>";
    } else if (byte == '\n') {
      visible += "<LF>";
    } else {
      visible += byte;
    }
  }
  return visible;
}
