// Debugger presence and debugger output: a tracer stands in for the debugger,
// standard error for its output window.
#include <windows.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "file_read.h"
#include "text.h"

namespace {

void WriteAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

}  // namespace

extern "C" BOOL WINAPI IsDebuggerPresent() {
  // Read on every call: a debugger can attach or detach at any time.
  const auto status = platform::ReadWholeFile("/proc/self/status");
  if (!status) return FALSE;
  const std::string key = "\nTracerPid:";
  const size_t pos = status->find(key);
  if (pos == std::string::npos) return FALSE;
  return std::strtol(status->c_str() + pos + key.size(), nullptr, 10) != 0 ? TRUE : FALSE;
}

extern "C" void WINAPI OutputDebugStringA(LPCSTR text) {
  if (text) WriteAll(STDERR_FILENO, text, std::strlen(text));
}

extern "C" void WINAPI OutputDebugStringW(LPCWSTR text) {
  if (!text) return;
  const std::string narrow = platform::WideToUtf8(text);
  WriteAll(STDERR_FILENO, narrow.data(), narrow.size());
}
