#include "spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "errors.h"
#include "fd.h"
#include "own_environment.h"

namespace platform {
namespace {

// Messages on the report pipe, 8 bytes each (atomic on a pipe).
constexpr uint32_t kStartedPid = 1;
constexpr uint32_t kFailed = 2;
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorized = 127;
constexpr int kEndChecks = 300;  // 10 ms apart

// Everything below runs between fork and exec: async-signal-safe calls only.

void Report(int fd, uint32_t tag, uint32_t value) {
  const uint32_t message[2] = {tag, value};
  while (write(fd, message, sizeof message) < 0 && errno == EINTR) {
  }
}

void ResetSignals() {
  // Ignored signals stay ignored across exec; the program must not hand on
  // our SIGPIPE setting or a blocked mask.
  signal(SIGPIPE, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Windows starts processes without our handles: no descriptor of ours
// (log files, sockets) may leak into the started program.
void CloseOnExecFrom3() {
#ifdef CLOSE_RANGE_CLOEXEC
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
  rlimit limit{};
  const int highest = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536
                          ? static_cast<int>(limit.rlim_cur)
                          : 65536;
  for (int fd = 3; fd < highest; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

// After pkexec closed our watch pipe: has it replaced itself by the program
// (its name changed), or is it on its way out?
// (A process that is gone counts as still named: its exit status decides.)
bool StillNamed(pid_t pid, const char* name) {
  char path[64] = "/proc/";
  char digits[16];
  int n = 0;
  for (unsigned value = static_cast<unsigned>(pid); value || n == 0; value /= 10) digits[n++] = static_cast<char>('0' + value % 10);
  size_t pos = std::strlen(path);
  while (n) path[pos++] = digits[--n];
  std::memcpy(path + pos, "/comm", 6);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // gone: it exited
  char comm[32] = {};
  const ssize_t got = read(fd, comm, sizeof comm - 1);
  close(fd);
  if (got <= 0) return true;
  if (comm[got - 1] == '\n') comm[got - 1] = '\0';
  return std::strncmp(comm, name, 15) == 0;
}

const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

[[noreturn]] void RunDirect(int report, const char* executable, char* const* argv, char* const* envp,
                            const char* directory) {
  Report(report, kStartedPid, static_cast<uint32_t>(getpid()));
  if (directory && chdir(directory) != 0) {
    Report(report, kFailed, WindowsErrorFromErrno(errno));
    _exit(127);
  }
  CloseOnExecFrom3();
  execve(executable, argv, envp);
  Report(report, kFailed, WindowsErrorFromErrno(errno));
  _exit(127);
}

// pkexec checks who its parent is and dies with its parent (it sets a
// parent-death signal that the program keeps), so this process stays its
// parent until the program ends. pkexec marks every descriptor above 2
// close-on-exec just before it executes the program; the watch pipe it
// inherits therefore closes at that moment, or when pkexec gives up.
[[noreturn]] void RunElevated(int report, const char* pkexec, char* const* argv, char* const* envp) {
  int watch[2];
  if (pipe2(watch, O_CLOEXEC) != 0) {
    Report(report, kFailed, WindowsErrorFromErrno(errno));
    _exit(127);
  }
  const pid_t child = fork();
  if (child == 0) {
    close(watch[0]);
    CloseOnExecFrom3();
    fcntl(watch[1], F_SETFD, 0);
    execve(pkexec, argv, envp);
    const uint32_t code = WindowsErrorFromErrno(errno);
    while (write(watch[1], &code, sizeof code) < 0 && errno == EINTR) {
    }
    _exit(127);
  }
  close(watch[1]);
  if (child < 0) {
    Report(report, kFailed, WindowsErrorFromErrno(errno));
    _exit(127);
  }
  uint32_t code = 0;
  ssize_t got;
  while ((got = read(watch[0], &code, sizeof code)) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof code)) {
    Report(report, kFailed, code);
    WaitFor(child);
    _exit(127);
  }
  // pkexec either became the program or is ending. Exit and exec both follow
  // the close within moments; should neither show, the program is taken as
  // started rather than holding the caller for its whole run.
  const char* name = BaseName(pkexec);
  for (int check = 0; check < kEndChecks; ++check) {
    int status = 0;
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) {
      const bool refused = !WIFEXITED(status) || WEXITSTATUS(status) == kPkexecDismissed ||
                           WEXITSTATUS(status) == kPkexecNotAuthorized;
      if (refused) {
        Report(report, kFailed, ERROR_CANCELLED);
      } else {
        Report(report, kStartedPid, static_cast<uint32_t>(child));  // it ran and has ended
      }
      _exit(0);
    }
    if (ended < 0 && errno != EINTR) break;
    if (!StillNamed(child, name)) break;
    const timespec pause{0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  Report(report, kStartedPid, static_cast<uint32_t>(child));
  close(report);
  WaitFor(child);
  _exit(0);
}

}  // namespace

SpawnResult SpawnDetached(const SpawnRequest& request) {
  // Built before fork: the children may not allocate.
  std::vector<char*> argv;
  for (const std::string& arg : request.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const std::vector<std::string> environment = EnvironmentForStartedPrograms();
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  const char* directory = request.directory.empty() ? nullptr : request.directory.c_str();

  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return {WindowsErrorFromErrno(errno), -1};
  UniqueFd reportRead(pipeEnds[0]);
  UniqueFd reportWrite(pipeEnds[1]);

  const pid_t middle = fork();
  if (middle == 0) {
    reportRead.release();
    close(pipeEnds[0]);
    const pid_t worker = fork();
    if (worker < 0) Report(pipeEnds[1], kFailed, WindowsErrorFromErrno(errno));
    if (worker != 0) _exit(0);
    ResetSignals();
    if (request.elevation) {
      RunElevated(pipeEnds[1], request.executable.c_str(), argv.data(), envp.data());
    }
    RunDirect(pipeEnds[1], request.executable.c_str(), argv.data(), envp.data(), directory);
  }
  reportWrite.reset();
  if (middle < 0) return {WindowsErrorFromErrno(errno), -1};
  WaitFor(middle);

  SpawnResult result;
  result.error = ERROR_GEN_FAILURE;  // no word from the child at all
  bool started = false;
  uint32_t message[2];
  size_t filled = 0;
  while (true) {
    const ssize_t got = read(reportRead.get(), reinterpret_cast<char*>(message) + filled, sizeof message - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
    if (filled < sizeof message) continue;
    filled = 0;
    if (message[0] == kStartedPid) {
      started = true;
      result.pid = static_cast<pid_t>(message[1]);
    } else if (message[0] == kFailed) {
      return {message[1], -1};
    }
  }
  if (started) result.error = ERROR_SUCCESS;
  return result;
}

}  // namespace platform
