/*
 * Finds pieces of the process's raw command line by case-blind text search. The three readings of
 * the class fetch the line anew and hand it to a function in command_line, which works on plain
 * strings alone. The search runs on an upper-cased copy, and the position of the hit is then used
 * to cut the answer out of the original line, so the answer keeps its own case.
 */
#include "CommandLineParser.h"

#include <windows.h>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/algorithm/string/classification.hpp>

#include <cwchar>

namespace {

// Has to stay in upper case: VeltroPathFrom looks for it unchanged in an upper-cased line, so a
// lower-case letter here would never match.
constexpr wchar_t kVeltroPathSwitch[] = L"/VELTROPATH";
constexpr DWORD kModulePathUnits = 260;

std::wstring CommandLine() {
  const wchar_t* line = GetCommandLineW();
  return line != nullptr ? std::wstring(line) : std::wstring();
}

// With a backslash in the path every backslash becomes a slash; otherwise
// every slash becomes a backslash.
std::wstring WithSeparatorsSwapped(const std::wstring& path) {
  if (boost::algorithm::contains(path, L"\\")) return boost::algorithm::replace_all_copy(path, L"\\", L"/");
  return boost::algorithm::replace_all_copy(path, L"/", L"\\");
}

}  // namespace

namespace command_line {

wchar_t UpperCaseUnit(wchar_t unit) {
  if (unit >= L'a' && unit <= L'z') return static_cast<wchar_t>(unit - L'a' + L'A');
  if (unit < 0x100 || unit >= 0xFFFF) return unit;
  wchar_t mapped = unit;
  // A null locale name selects the user's default locale. The output has room for one unit, so a
  // result other than 1 counts as a failure and keeps the unit.
  if (LCMapStringEx(nullptr, LCMAP_UPPERCASE, &unit, 1, &mapped, 1, nullptr, nullptr, 0) != 1) return unit;
  return mapped;
}

std::wstring UpperCaseUnits(const std::wstring& text) {
  std::wstring upper(text);
  for (wchar_t& unit : upper) unit = UpperCaseUnit(unit);
  return upper;
}

std::wstring ArgumentsFrom(const std::wstring& commandLine, const std::wstring& modulePath,
                           bool modulePathTruncated) {
  // Without this test the empty bare candidate would match at position 0 and the whole line would
  // be the answer.
  if (modulePath.empty()) return {};
  if (modulePathTruncated) return commandLine;

  const std::wstring quoted = L"\"" + modulePath + L"\"";
  // Quoted forms come first so that the closing quote goes with the path: from "C:\a\b.exe" -x the
  // quoted form leaves the blank and -x, while the bare form would leave the quote in front of
  // them.
  const std::wstring candidates[] = {quoted, WithSeparatorsSwapped(quoted), modulePath,
                                     WithSeparatorsSwapped(modulePath)};
  // Positions in the upper-cased line are positions in the line: the case
  // rule maps one unit to one unit.
  const std::wstring upperLine = UpperCaseUnits(commandLine);
  for (const std::wstring& candidate : candidates) {
    const std::wstring::size_type at = upperLine.find(UpperCaseUnits(candidate));
    if (at != std::wstring::npos) return commandLine.substr(at + candidate.size());
  }
  return commandLine;
}

std::wstring VeltroPathFrom(const std::wstring& commandLine) {
  const std::wstring::size_type at = UpperCaseUnits(commandLine).find(kVeltroPathSwitch);
  if (at == std::wstring::npos) return {};
  // The value runs to the end of the line and is trimmed only at its ends: /VeltroPath "D:\My
  // Games" gives D:\My Games, and anything written after the path would belong to the value too.
  std::wstring value = commandLine.substr(at + std::wcslen(kVeltroPathSwitch));
  boost::algorithm::trim_if(value, boost::algorithm::is_any_of(L"\t \""));
  return value;
}

std::wstring SerialFrom(const std::wstring& commandLine, const std::wstring& serialSwitch) {
  // serialSwitch must already be in upper case, since only the line is converted.
  const std::wstring::size_type at = UpperCaseUnits(commandLine).find(serialSwitch);
  if (at == std::wstring::npos) return {};
  std::wstring rest = commandLine.substr(at + serialSwitch.size());
  // Trimming comes first, because a leading blank would otherwise end the word at once and give
  // empty text. Quotes are kept.
  boost::algorithm::trim_if(rest, boost::algorithm::is_any_of(L"\t "));
  return rest.substr(0, rest.find_first_of(L"\t "));
}

}  // namespace command_line

CommandLineParser& CommandLineParser::GetInstance() {
  static CommandLineParser instance;
  return instance;
}

std::wstring CommandLineParser::GetArguments() const {
  const std::wstring line = CommandLine();
  // Zeroed, so a failed call that writes nothing leaves an empty path, for which ArgumentsFrom
  // answers with empty text.
  WCHAR modulePath[kModulePathUnits] = {};
  // The call answers the buffer's size when the path was cut to fit.
  const DWORD length = GetModuleFileNameW(nullptr, modulePath, kModulePathUnits);
  const bool truncated = length >= kModulePathUnits;
  return command_line::ArgumentsFrom(line, std::wstring(modulePath, wcsnlen(modulePath, kModulePathUnits)),
                                     truncated);
}

std::wstring CommandLineParser::GetVeltroPath() const { return command_line::VeltroPathFrom(CommandLine()); }

std::wstring CommandLineParser::GetSerial() const {
  return command_line::SerialFrom(CommandLine(), SerialSwitch);
}
