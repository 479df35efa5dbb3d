// Sets up, once at start-up, every destination of the program's log records:
// the rotating log file, standard output, the debugger and, with the user's
// consent, the remote syslog service. The program logs through Boost.Log's
// trivial logger (BOOST_LOG_TRIVIAL); wide values are narrowed with ToLogText.
#pragma once

#include <string>

class LogManager {
 public:
  static LogManager& GetInstance();

  // logBasePath is the Windows path of the log files without their time
  // suffix (for example C:\Quarnel\logs\launcher). Attaches the file, console
  // and debugger sinks, and the syslog sink when remoteLogging is set. Writes
  // no record of its own; call it once, before the first log statement.
  void Initialize(const std::wstring& logBasePath, const std::wstring& serial,
                  const std::wstring& version, bool remoteLogging);

  // Writes out what the file and console sinks hold. Records are not flushed
  // one by one; the start flushes once before a long run (the window), so
  // that a kill or a log-off during it keeps the records made before it.
  void Flush();

  // The message alone to the debugger, for each record made while one is attached.
  void AddDebugOutputSink();

  // RFC 3164 datagrams over UDP/IPv4 to the remote log endpoint. Attaches
  // nothing when the endpoint's host is not set or does not resolve.
  void AddSyslogSink(const std::wstring& serial, const std::wstring& version);

  LogManager(const LogManager&) = delete;
  LogManager& operator=(const LogManager&) = delete;

 private:
  LogManager() = default;
  ~LogManager() = default;
};
