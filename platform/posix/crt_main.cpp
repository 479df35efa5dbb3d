// The C runtime's start-up for the stand-in: what a Windows program finds in
// place before WinMain runs.
#include <windows.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "command_line.h"
#include "text.h"

namespace {

// A closed standard descriptor would be taken by the next file opened (a log
// file would then receive whatever is written to "standard output").
void OccupyClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  OccupyClosedStandardDescriptors();
  // Writes to a vanished reader fail with EPIPE instead of ending the program.
  signal(SIGPIPE, SIG_IGN);
  platform::RecordArguments(argc, argv);
  static std::string arguments = platform::WideToUtf8(platform::ArgumentsText(GetCommandLineW()));
  return WinMain(GetModuleHandleW(nullptr), nullptr, arguments.data(), SW_SHOWNORMAL);
}
