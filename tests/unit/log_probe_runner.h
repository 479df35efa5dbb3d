// Runs log_probe in a child process on a temporary machine prefix and reads
// back what reached its log files, standard output and standard error.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace logtest {

constexpr char kLogBase[] = "C:\\Quarnel\\logs\\launcher";
constexpr char kVersion[] = "26.5.16.0";

struct ProbeResult {
  int exitCode = -1;  // -1 when the probe did not exit normally
  std::string out;
  std::string err;
};

struct ProbeOptions {
  std::string serial;
  bool remoteLogging = false;
  std::vector<std::pair<std::string, std::string>> environment;  // added or replaced
  bool closeStandardOutput = false;  // the reading end is closed before the probe writes
  // Called when the probe runs its "pause" command; it resumes when this returns.
  std::function<void(pid_t)> onPause;
};

// A fresh folder that serves as the machine prefix; removed with its content.
class TempPrefix {
 public:
  TempPrefix();
  ~TempPrefix();
  TempPrefix(const TempPrefix&) = delete;
  TempPrefix& operator=(const TempPrefix&) = delete;

  const std::string& path() const { return path_; }
  // Host folder of C:\Quarnel\logs.
  std::string LogFolder() const { return path_ + "/drive_c/Quarnel/logs"; }

 private:
  std::string path_;
};

ProbeResult RunProbe(const TempPrefix& prefix, const std::vector<std::string>& commands,
                     const ProbeOptions& options = {});

// File name -> content of every file in the prefix's log folder.
std::map<std::string, std::string> ReadLogFiles(const TempPrefix& prefix);

// Splits at '\n'; the text after the last line end (normally empty) is dropped.
std::vector<std::string> Lines(const std::string& text);

// Local time as the file lines print it: "YYYY-MM-DD HH:MM:SS.ffffff".
std::string LocalTimeStamp();

// Waits on the clock (polling) until a new second begins; returns that second.
std::time_t PollUntilNextSecond();

}  // namespace logtest
