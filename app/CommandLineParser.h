// Readings of the launcher's own command line. They search the raw line as
// text; the line is never split into arguments.
#pragma once

#include <string>

// "/" + the upper-cased application id + "SERIAL", built during static
// initialisation before WinMain runs.
extern std::wstring SerialSwitch;

class CommandLineParser {
 public:
  static CommandLineParser& GetInstance();

  CommandLineParser(const CommandLineParser&) = delete;
  CommandLineParser& operator=(const CommandLineParser&) = delete;

  // Everything after the launcher's own path, or the whole line when the path
  // does not occur in it.
  std::wstring GetArguments() const;
  // The value of "/VELTROPATH", or empty.
  std::wstring GetVeltroPath() const;
  // The first word after SerialSwitch, or empty.
  std::wstring GetSerial() const;

 private:
  CommandLineParser() = default;
  ~CommandLineParser() = default;
};

// The same readings over given texts, so that they can be checked without a
// process around them.
namespace command_line {

// The case rule of every case-blind comparison: a to z become A to Z, other
// units below U+0100 and U+FFFF stay, the rest map through LCMapStringEx
// (unchanged when it fails). One unit in, one unit out.
wchar_t UpperCaseUnit(wchar_t unit);
std::wstring UpperCaseUnits(const std::wstring& text);

// modulePath is what GetModuleFileNameW left in its buffer;
// modulePathTruncated tells that the path did not fit, and then the whole line
// is the answer, as for a path that does not occur.
std::wstring ArgumentsFrom(const std::wstring& commandLine, const std::wstring& modulePath,
                           bool modulePathTruncated);
std::wstring VeltroPathFrom(const std::wstring& commandLine);
std::wstring SerialFrom(const std::wstring& commandLine, const std::wstring& serialSwitch);

}  // namespace command_line
