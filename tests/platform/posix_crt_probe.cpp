// A program on the stand-in's start-up that reports what WinMain found.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "text.h"

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdLine, int showCmd) {
  const char* out = std::getenv("POSIX_PROBE_OUT");
  // Exit codes tell the outcomes apart: 1 for no report path, 2 for a failed write, 7 for a
  // finished report.
  if (!out) return 1;
  const int fd = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  struct sigaction pipe {};
  // With a null new action, sigaction only reads the current handling.
  sigaction(SIGPIPE, nullptr, &pipe);
  // open returns the lowest free descriptor, so a number above 2 shows that 0 to 2 were taken
  // before WinMain ran.
  std::string report = std::string("file=") + (fd > 2 ? "own descriptor" : "standard descriptor") + "\n";
  report += "line=" + platform::WideToUtf8(GetCommandLineW()) + "\n";
  report += "args=" + std::string(cmdLine) + "\n";
  report += std::string("sigpipe=") + (pipe.sa_handler == SIG_IGN ? "ignored" : "default") + "\n";
  report += std::string("instance=") + (instance && instance == GetModuleHandleW(nullptr) ? "ok" : "bad") + "\n";
  report += "show=" + std::to_string(showCmd) + (previous ? " previous" : "") + "\n";
  if (write(fd, report.data(), report.size()) < 0) return 2;
  close(fd);
  return 7;
}
