// The process's command line with the Windows quoting rules: what
// GetCommandLineW shows and how ShellExecuteExW splits its parameters.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Records the C runtime's argument vector (called by main before WinMain).
// Bytes that are not UTF-8 become U+FFFD.
void RecordArguments(int argc, const char* const* argv);

// The inverse of SplitCommandLine: the first argument as it is (quoted when
// empty or holding a blank or tab), the others quoted and escaped where the
// splitting rules need it.
std::wstring JoinCommandLine(const std::vector<std::wstring>& arguments);

// CommandLineToArgvW's rules: the program name runs to the first blank or
// tab, or between double quotes with no escapes; later arguments are
// separated by blanks and tabs, double quotes group, 2n backslashes before a
// quote give n backslashes and a grouping quote, 2n+1 give n backslashes and
// a literal quote, other backslashes are literal, and "" inside a quoted
// group is a literal quote.
std::vector<std::wstring> SplitCommandLine(const std::wstring& line);

// The same rules for a parameters text that holds no program name (every
// piece follows the rules of the later arguments).
std::vector<std::wstring> SplitArguments(const std::wstring& parameters);

// The text after the program name and the blanks that follow it, as the C
// runtime hands it to WinMain.
std::wstring ArgumentsText(const std::wstring& line);

}  // namespace platform
