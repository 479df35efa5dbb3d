/*
 * Forks the probe with its output, error and pause channels on pipes, then drains them in one poll
 * loop until they have all ended, and only then settles the exit status. The same loop keeps a
 * traced probe running and answers its pause requests. The temporary prefix reaches the probe
 * through its environment, so the log files it leaves can be read back from that folder after the
 * run. The remaining helpers split text into lines and read the clock for comparison with logged
 * times.
 */
#include "log_probe_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace logtest {
namespace {

// Both ends of a pipe, closed on destruction.
struct Pipe {
  // -1 marks a closed end. Close resets it, so closing early and again in the destructor is
  // harmless, and poll skips negative descriptors.
  int fds[2] = {-1, -1};
  Pipe() {
    // The copies dup2 makes do not inherit close-on-exec, so of these pipes the probe keeps just
    // descriptors 1 to 4.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int read() const { return fds[0]; }
  int write() const { return fds[1]; }
  void CloseRead() { Close(fds[0]); }
  void CloseWrite() { Close(fds[1]); }
  static void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// Later sources win: the inherited environment, then the prefix, then the options. The map leaves
// one entry per name.
std::vector<std::string> ProbeEnvironment(const TempPrefix& prefix, const ProbeOptions& options) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  variables["VELTROLAUNCHER_PREFIX"] = prefix.path();
  for (const auto& [name, value] : options.environment) variables[name] = value;
  std::vector<std::string> result;
  for (const auto& [name, value] : variables) result.push_back(name + "=" + value);
  return result;
}

// The pointers borrow from the strings, which must stay alive and unchanged until execve. The
// closing null ends the list, as execve requires.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// A traced probe stops on signal delivery; let every such stop go on.
bool ReapIfExited(pid_t pid, int& status, bool wait) {
  while (true) {
    const pid_t got = waitpid(pid, &status, wait ? __WALL : (WNOHANG | __WALL));
    if (got == 0) return false;
    if (got < 0) {
      if (errno == EINTR) continue;
      // Any other failure, such as no child left to wait for, counts as exited, so the caller
      // stops asking.
      return true;
    }
    if (WIFSTOPPED(status)) {
      const int signal = WSTOPSIG(status);
      // SIGTRAP and SIGSTOP are taken as marks of tracing and dropped by passing 0; another
      // signal, such as SIGTERM, is handed on to the probe.
      ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(
                                            signal == SIGTRAP || signal == SIGSTOP ? 0 : signal)));
      continue;
    }
    return true;
  }
}

}  // namespace

TempPrefix::TempPrefix() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                        "/veltro-log-test-XXXXXX";
  // mkdtemp replaces the X's in place, so the pattern must be a writable string.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempPrefix::~TempPrefix() {
  std::error_code ignored;
  // The error_code form reports failure without throwing, which a destructor must not do.
  std::filesystem::remove_all(path_, ignored);
}

ProbeResult RunProbe(const TempPrefix& prefix, const std::vector<std::string>& commands,
                     const ProbeOptions& options) {
  std::vector<std::string> arguments = {LOG_PROBE_PATH, kLogBase, options.serial, kVersion,
                                        options.remoteLogging ? "1" : "0"};
  arguments.insert(arguments.end(), commands.begin(), commands.end());
  std::vector<std::string> environment = ProbeEnvironment(prefix, options);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);

  Pipe out, err, paused, resume;
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Standard output and error go first: if the out pipe got descriptors 3 and 4, its writing end
    // must be copied to 1 before 4 is overwritten.
    dup2(out.write(), 1);
    dup2(err.write(), 2);
    dup2(resume.read(), 3);
    dup2(paused.write(), 4);
    execve(argv[0], argv.data(), envp.data());
    // Leaves without flushing stdio buffers or running exit handlers copied from the parent.
    _exit(127);
  }
  // While the parent holds a writing end, that pipe never reports end of file and the loop below
  // would not finish.
  out.CloseWrite();
  err.CloseWrite();
  paused.CloseWrite();
  resume.CloseRead();
  if (options.closeStandardOutput) out.CloseRead();

  ProbeResult result;
  int status = 0;
  bool exited = false;
  std::string* sinks[] = {&result.out, &result.err, nullptr};
  int* sources[] = {&out.fds[0], &err.fds[0], &paused.fds[0]};
  while (true) {
    pollfd fds[3];
    int open = 0;
    for (int i = 0; i < 3; ++i) {
      fds[i] = {*sources[i], POLLIN, 0};
      if (*sources[i] >= 0) ++open;
    }
    if (open == 0) break;
    // The timeout only serves a traced probe's stops; data and EOF wake us at once.
    poll(fds, 3, 50);
    // A traced probe stopped by a signal keeps its pipes open, so it has to be continued from
    // inside the loop.
    if (!exited) exited = ReapIfExited(pid, status, false);
    for (int i = 0; i < 3; ++i) {
      // A hang-up may come without POLLIN; the read then returns 0 and closes the source.
      if (*sources[i] < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(*sources[i], buffer, sizeof(buffer));
      if (n <= 0) {
        Pipe::Close(*sources[i]);
      } else if (sinks[i] != nullptr) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        // The probe is blocked reading descriptor 3 while the callback runs, so its state holds
        // still until the byte is written.
        if (options.onPause) options.onPause(pid);
        const char byte = 'r';
        if (::write(resume.write(), &byte, 1) != 1) throw std::runtime_error("resume failed");
      }
    }
  }
  if (!exited) ReapIfExited(pid, status, true);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::map<std::string, std::string> ReadLogFiles(const TempPrefix& prefix) {
  std::map<std::string, std::string> files;
  std::error_code error;
  // With the error argument a missing folder gives an empty map instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(prefix.LogFolder(), error)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    files[entry.path().filename().string()] = content.str();
  }
  return files;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // "a\n\nb" gives "a" and an empty line; "b" has no line end and is dropped.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

std::string LocalTimeStamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The fraction comes from the same clock reading as the seconds, so the two cannot disagree;
  // 1234 microseconds print as ".001234".
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          now - std::chrono::system_clock::from_time_t(seconds))
                          .count();
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  const std::size_t n = std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
  std::snprintf(text + n, sizeof(text) - n, ".%06lld", static_cast<long long>(micros));
  return text;
}

std::time_t PollUntilNextSecond() {
  const std::time_t start = std::time(nullptr);
  std::time_t now;
  while ((now = std::time(nullptr)) == start) std::this_thread::yield();
  return now;
}

}  // namespace logtest
