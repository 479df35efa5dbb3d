/*
 * Keeps one command line text for the process and converts between that text and argument lists.
 * RecordArguments joins the argument vector into the shared line, and GetCommandLineW hands out
 * that line, building it from /proc when nothing was recorded. Splitting goes the other way: the
 * program name is read by its own simpler rule, then one loop handles the remaining arguments.
 * Both directions must keep to the same quoting rules, or arguments change on a round trip.
 */
#include "command_line.h"

#include <windows.h>

#include <mutex>

#include "file_read.h"
#include "text.h"

namespace platform {
namespace {

// Guards both g_recorded and g_line, which change together.
std::mutex g_lineMutex;
bool g_recorded = false;
std::wstring g_line;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// An empty argument needs quotes because without them it would vanish between two blanks.
bool NeedsQuotes(const std::wstring& arg) {
  if (arg.empty()) return true;
  for (wchar_t c : arg) {
    if (c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'"') return true;
  }
  return false;
}

// Backslashes are held back until the next character shows whether they must be doubled. For a\"b
// the one backslash before the quote becomes 2 * 1 + 1 = 3, giving "a\\\"b".
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  line += L'"';
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  // Backslashes before the closing quote are doubled too.
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

size_t SkipBlanks(const std::wstring& line, size_t pos) {
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  return pos;
}

// Returns the position just after the name, or after its closing quote. Without a closing quote
// the name takes the rest of the line.
size_t ReadProgramName(const std::wstring& line, std::wstring& name) {
  size_t pos = 0;
  if (!line.empty() && line[0] == L'"') {
    const size_t close = line.find(L'"', 1);
    name = line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
    return close == std::wstring::npos ? line.size() : close + 1;
  }
  while (pos < line.size() && !IsBlank(line[pos])) ++pos;
  name = line.substr(0, pos);
  return pos;
}

// Takes the list by value so that SplitCommandLine can start it with the program name.
std::vector<std::wstring> SplitFrom(const std::wstring& line, size_t pos,
                                    std::vector<std::wstring> arguments) {
  const size_t n = line.size();
  while (true) {
    pos = SkipBlanks(line, pos);
    if (pos >= n) return arguments;
    std::wstring arg;
    bool quoted = false;
    while (pos < n && (quoted || !IsBlank(line[pos]))) {
      if (line[pos] == L'\\') {
        size_t end = pos;
        while (end < n && line[end] == L'\\') ++end;
        // Three backslashes and a quote give 3 / 2 = 1 backslash and a literal quote; two give one
        // backslash and leave the quote to the grouping code.
        const size_t count = end - pos;
        if (end < n && line[end] == L'"') {
          arg.append(count / 2, L'\\');
          if (count % 2) {
            arg += L'"';
            pos = end + 1;
          } else {
            pos = end;  // the quote groups; handled below
          }
        } else {
          arg.append(count, L'\\');
          pos = end;
        }
        continue;
      }
      if (line[pos] == L'"') {
        if (quoted && pos + 1 < n && line[pos + 1] == L'"') {
          arg += L'"';
          pos += 2;
        } else {
          quoted = !quoted;
          ++pos;
        }
        continue;
      }
      arg += line[pos++];
    }
    // Reached even when arg is empty, so "" yields an empty argument.
    arguments.push_back(arg);
  }
}

// Each entry ends in a NUL, so the last step moves start to raw.size() and adds no extra argument.
// An unreadable file gives an empty line.
std::wstring LineFromProc() {
  const auto raw = ReadWholeFile("/proc/self/cmdline").value_or(std::string());
  std::vector<std::wstring> arguments;
  size_t start = 0;
  while (start < raw.size()) {
    size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    arguments.push_back(Utf8ToWide(std::string_view(raw).substr(start, end - start)));
    start = end + 1;
  }
  return JoinCommandLine(arguments);
}

}  // namespace

void RecordArguments(int argc, const char* const* argv) {
  std::vector<std::wstring> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8ToWide(argv[i] ? argv[i] : ""));
  std::lock_guard<std::mutex> lock(g_lineMutex);
  g_line = JoinCommandLine(arguments);
  g_recorded = true;
}

std::wstring JoinCommandLine(const std::vector<std::wstring>& arguments) {
  std::wstring line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& arg = arguments[i];
    // The program name has no escapes, so it is only wrapped in quotes and its backslashes stay
    // single.
    if (i == 0) {
      const bool blank = arg.empty() || arg.find_first_of(L" \t") != std::wstring::npos;
      line += blank ? L"\"" + arg + L"\"" : arg;
      continue;
    }
    line += L' ';
    if (NeedsQuotes(arg)) {
      AppendQuoted(line, arg);
    } else {
      line += arg;
    }
  }
  return line;
}

std::vector<std::wstring> SplitCommandLine(const std::wstring& line) {
  if (line.empty()) return {};
  std::wstring name;
  const size_t pos = ReadProgramName(line, name);
  return SplitFrom(line, pos, {name});
}

std::vector<std::wstring> SplitArguments(const std::wstring& parameters) {
  return SplitFrom(parameters, 0, {});
}

std::wstring ArgumentsText(const std::wstring& line) {
  std::wstring name;
  return line.substr(SkipBlanks(line, ReadProgramName(line, name)));
}

}  // namespace platform

extern "C" LPWSTR WINAPI GetCommandLineW() {
  std::lock_guard<std::mutex> lock(platform::g_lineMutex);
  // A process whose main is not ours (a test runner) still has a line.
  if (!platform::g_recorded) {
    platform::g_line = platform::LineFromProc();
    platform::g_recorded = true;
  }
  // The pointer leads into g_line itself, so it holds only until RecordArguments assigns the line
  // again.
  return platform::g_line.data();
}
