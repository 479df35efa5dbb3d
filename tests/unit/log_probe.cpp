// A process that sets logging up as the launcher does and then runs the log
// statements named on its command line. Logging attaches sinks to the
// process-wide core, so every test case gets a fresh process of its own.
//
//   log_probe BASE SERIAL VERSION REMOTE(0|1) COMMAND...
//
// BASE, SERIAL, VERSION and texts are ASCII with \uXXXX for any UTF-16 unit.
// Commands:
//   trace=TEXT ... fatal=TEXT  one record of that severity
//   count                      UILog's count record, text and number streamed apart
//   uncomposed                 a debug record whose fragment reports being composed
//   fill=N                     an info record of N 'x'
//   next-second, next-day      poll the local clock until a new second / day
//   sockets                    "sockets=N" on stderr: sockets this process holds
//   pause                      "p" on fd 4, then wait for a byte on fd 3
#include "LogManager.h"
#include "LogText.h"

#include <boost/log/trivial.hpp>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <thread>

namespace trivial = boost::log::trivial;

namespace {

std::wstring Widen(const std::string& text) {
  std::wstring wide;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\\u") == 0 && i + 6 <= text.size()) {
      wide.push_back(static_cast<wchar_t>(std::stoul(text.substr(i + 2, 4), nullptr, 16)));
      i += 5;
    } else {
      wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(text[i])));
    }
  }
  return wide;
}

struct ReportsComposition {};
std::ostream& operator<<(std::ostream& out, const ReportsComposition&) {
  std::fputs("composed", stderr);
  return out;
}

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

void PollUntilNextSecond() {
  const std::time_t start = std::time(nullptr);
  while (std::time(nullptr) == start) std::this_thread::yield();
}

// Gives up after a few seconds so that a clock already past midnight cannot hang.
void PollUntilNextDay() {
  const std::tm start = LocalNow();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::tm now = LocalNow();
    if (now.tm_mday != start.tm_mday) return;
    std::this_thread::yield();
  }
}

int CountSockets() {
  int count = 0;
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) return -1;
  while (dirent* entry = readdir(fds)) {
    char target[256];
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t n = readlink(link.c_str(), target, sizeof(target) - 1);
    if (n > 0 && std::strncmp(target, "socket:", 7) == 0) ++count;
  }
  closedir(fds);
  return count;
}

void Pause() {
  char byte = 'p';
  if (write(4, &byte, 1) != 1) std::exit(3);
  if (read(3, &byte, 1) != 1) std::exit(3);
}

bool LogAtSeverity(const std::string& command) {
  static const struct {
    const char* name;
    trivial::severity_level level;
  } kLevels[] = {{"trace", trivial::trace}, {"debug", trivial::debug},
                 {"info", trivial::info},   {"warning", trivial::warning},
                 {"error", trivial::error}, {"fatal", trivial::fatal}};
  const std::size_t equals = command.find('=');
  if (equals == std::string::npos) return false;
  for (const auto& level : kLevels) {
    if (command.compare(0, equals, level.name) == 0) {
      BOOST_LOG_SEV(trivial::logger::get(), level.level)
          << ToLogText(Widen(command.substr(equals + 1)));
      return true;
    }
  }
  return false;
}

bool Run(const std::string& command) {
  if (command == "count") {
    BOOST_LOG_TRIVIAL(error) << "UILog() JS call made from UI with invalid number of parameters: "
                             << 3u;
  } else if (command == "uncomposed") {
    BOOST_LOG_TRIVIAL(debug) << ReportsComposition();
  } else if (command.rfind("fill=", 0) == 0) {
    BOOST_LOG_TRIVIAL(info) << std::string(std::stoul(command.substr(5)), 'x');
  } else if (command == "next-second") {
    PollUntilNextSecond();
  } else if (command == "next-day") {
    PollUntilNextDay();
  } else if (command == "sockets") {
    std::fprintf(stderr, "sockets=%d\n", CountSockets());
  } else if (command == "pause") {
    Pause();
  } else {
    return LogAtSeverity(command);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // As at the program's start-up: a closed pipe on stdout must not end the process.
  signal(SIGPIPE, SIG_IGN);
  if (argc < 5) {
    std::fputs("usage: log_probe BASE SERIAL VERSION REMOTE COMMAND...\n", stderr);
    return 2;
  }
  LogManager::GetInstance().Initialize(Widen(argv[1]), Widen(argv[2]), Widen(argv[3]),
                                       std::strcmp(argv[4], "1") == 0);
  for (int i = 5; i < argc; ++i) {
    if (!Run(argv[i])) {
      std::fprintf(stderr, "unknown command %s\n", argv[i]);
      return 2;
    }
  }
  return 0;
}
