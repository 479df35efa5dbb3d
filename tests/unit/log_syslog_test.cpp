// The syslog sink, received on 127.0.0.1:52962 (the build's endpoint host for
// tests) and compared byte for byte.
#include "log_probe_runner.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

namespace logtest {
namespace {

constexpr std::uint16_t kPort = 52962;
// Greatest datagram size expected from the sink, header included.
constexpr std::size_t kDatagramLimit = 1024;

// The socket is bound on construction, so the kernel queues datagrams while the probe runs and the
// test can read them after it has exited. Failure to bind is only recorded; the fixture turns it
// into a test failure.
class SyslogReceiver {
 public:
  SyslogReceiver() {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bound_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  }
  ~SyslogReceiver() {
    if (fd_ >= 0) close(fd_);
  }
  SyslogReceiver(const SyslogReceiver&) = delete;
  SyslogReceiver& operator=(const SyslogReceiver&) = delete;

  bool bound() const { return bound_; }

  // Datagrams already queued, without waiting: the probe has exited by now.
  std::vector<std::string> Queued() {
    std::vector<std::string> datagrams;
    while (true) {
      // Larger than the biggest UDP payload over IPv4, so a datagram arrives whole and the
      // 1024-byte limit is measured on what was really sent.
      char buffer[65536];
      const ssize_t n = recv(fd_, buffer, sizeof(buffer), MSG_DONTWAIT);
      // An empty queue makes the call fail, which ends the loop; a datagram of length zero would
      // still be kept.
      if (n < 0) break;
      datagrams.emplace_back(buffer, static_cast<std::size_t>(n));
    }
    return datagrams;
  }

  // Waits for the datagram to arrive (an event, bounded only as a safety net).
  std::vector<std::string> Receive(std::size_t count) {
    std::vector<std::string> datagrams;
    // Queued takes everything waiting, so the result can exceed count. Callers compare the size,
    // which also reveals surplus datagrams.
    while (datagrams.size() < count) {
      pollfd ready{fd_, POLLIN, 0};
      // The five seconds start anew for each wait. On a timeout the result is simply shorter than
      // asked.
      if (poll(&ready, 1, 5000) <= 0) break;
      const auto queued = Queued();
      datagrams.insert(datagrams.end(), queued.begin(), queued.end());
    }
    return datagrams;
  }

 private:
  int fd_ = -1;
  bool bound_ = false;
};

std::string HostName() {
  char name[1024] = {};
  if (gethostname(name, sizeof(name)) != 0) return std::string();
  // gethostname need not terminate a name it had to cut.
  name[sizeof(name) - 1] = '\0';
  return name;
}

// "<134>Mmm dD HH:MM:SS host " for every second from `from` to `to`.
std::set<std::string> HeadersBetween(std::time_t from, std::time_t to) {
  std::set<std::string> headers;
  // Both ends are included: a run from second 100 to second 102 gives three candidate headers.
  for (std::time_t t = from; t <= to; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    // %e pads the day with a blank, so the stamp keeps its width of 15 characters on any day.
    std::strftime(stamp, sizeof(stamp), "%b %e %H:%M:%S", &local);
    headers.insert(std::string("<134>") + stamp + " " + HostName() + " ");
  }
  return headers;
}

// Holds the port for the length of a test. The receiver exists before the probe starts, since a
// datagram sent to an unbound port would be lost.
class LogSyslogSink : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(receiver_.bound()) << "127.0.0.1:" << kPort << " is taken";
    receiver_.Queued();  // nothing left from elsewhere
  }

  // Runs the probe with consent and checks each datagram's header; returns
  // the messages after the header.
  std::vector<std::string> MessagesOf(const TempPrefix& prefix,
                                      const std::vector<std::string>& commands,
                                      std::size_t expected, ProbeOptions options = {}) {
    options.remoteLogging = true;
    // The probe stamps its records itself, so the clock is read on both sides of the run and any
    // second in between is accepted.
    const std::time_t before = std::time(nullptr);
    run_ = RunProbe(prefix, commands, options);
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(run_.exitCode, 0) << run_.err;
    const auto datagrams = receiver_.Receive(expected);
    EXPECT_EQ(datagrams.size(), expected);
    const auto headers = HeadersBetween(before, after);
    std::vector<std::string> messages;
    for (const auto& datagram : datagrams) {
      // The candidates differ only in their fixed-width stamp, so one length serves for all. With
      // host "box" it is 5 + 15 + 1 + 3 + 1 = 25.
      const std::size_t length = headers.begin()->size();
      const bool known = headers.count(datagram.substr(0, length)) == 1;
      EXPECT_TRUE(known) << "unexpected header: " << datagram.substr(0, length);
      messages.push_back(datagram.substr(length));
    }
    return messages;
  }

  SyslogReceiver receiver_;
  // Result of the last MessagesOf call, kept so that a test can also check the probe's output.
  ProbeResult run_;
};

struct SerialCase {
  const char* name;
  const char* serial;  // as given to the probe, \uXXXX for a UTF-16 unit
  // The serial as bytes in the datagram, after narrowing.
  const char* shown;
};

// Lets the test framework print the case name instead of the raw bytes of the struct.
void PrintTo(const SerialCase& c, std::ostream* out) { *out << c.name; }

class LogSyslogSerial : public LogSyslogSink,
                        public ::testing::WithParamInterface<SerialCase> {};

TEST_P(LogSyslogSerial, SendsOneDatagramPerRecordWithPriority134) {
  TempPrefix prefix;
  ProbeOptions options;
  options.serial = GetParam().serial;
  const auto messages = MessagesOf(
      prefix, {"debug=hidden", "info=hello", R"(error=caf\u00e9 \u20ac)", "count"}, 3, options);
  const std::string lead = std::string("VeltroLauncher-26.5.16.0-") + GetParam().shown + ": ";
  EXPECT_EQ(messages, (std::vector<std::string>{
                          lead + "info - hello", lead + "error - caf\xE9 ?",
                          lead + "error - UILog() JS call made from UI with invalid number of "
                                 "parameters: 3"}));
}

INSTANTIATE_TEST_SUITE_P(
    Serials, LogSyslogSerial,
    ::testing::Values(SerialCase{"Given", "ABC123", "ABC123"}, SerialCase{"Empty", "", ""},
                      SerialCase{"Wide", R"(S\u00e9\u0141)", "S\xE9?"}),
    [](const auto& info) { return std::string(info.param.name); });

// The header counts towards the limit. With host "box" it takes 25 bytes and the text before the
// fill 34, so 965 of the 2000 x's remain.
TEST_F(LogSyslogSink, CutsTheDatagramToItsFirst1024Bytes) {
  TempPrefix prefix;
  const std::string message = "VeltroLauncher-26.5.16.0-: info - " + std::string(2000, 'x');
  const std::time_t before = std::time(nullptr);
  ProbeOptions options;
  options.remoteLogging = true;
  const ProbeResult run = RunProbe(prefix, {"fill=2000"}, options);
  const std::time_t after = std::time(nullptr);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto datagrams = receiver_.Receive(1);
  ASSERT_EQ(datagrams.size(), 1u);
  ASSERT_EQ(datagrams.front().size(), kDatagramLimit);
  // The second in the header is not known exactly, so the whole datagram is compared with the cut
  // text for each candidate.
  bool matches = false;
  for (const auto& header : HeadersBetween(before, after))
    matches = matches || datagrams.front() == (header + message).substr(0, kDatagramLimit);
  EXPECT_TRUE(matches) << datagrams.front().substr(0, 80);
}

TEST_F(LogSyslogSink, LineBreaksKeepTheirBytesInTheDatagram) {
  TempPrefix prefix;
  const auto messages = MessagesOf(prefix, {R"(info=a\u000d\u000ab)"}, 1);
  EXPECT_EQ(messages, (std::vector<std::string>{"VeltroLauncher-26.5.16.0-: info - a\r\nb"}));
  EXPECT_EQ(run_.out, "a<CR><LF>b\n");
}

TEST_F(LogSyslogSink, WithoutConsentThereIsNoSocketAndNoDatagram) {
  TempPrefix prefix;
  const ProbeResult run = RunProbe(prefix, {"info=hello", "sockets"});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "sockets=0\n");
  // The probe has exited, so anything it sent over loopback would already be queued and no waiting
  // is needed.
  EXPECT_TRUE(receiver_.Queued().empty());
}

// The first count runs after logging is set up but before any record, the second after one record;
// only the latter finds a socket.
TEST_F(LogSyslogSink, WithConsentTheSocketIsMadeByTheFirstDatagram) {
  TempPrefix prefix;
  MessagesOf(prefix, {"sockets", "info=hello", "sockets"}, 1);
  EXPECT_EQ(run_.err, "sockets=0\nsockets=1\n");
}

TEST_F(LogSyslogSink, AFailingFileSinkDoesNotKeepTheRecordFromSyslog) {
  TempPrefix prefix;
  std::filesystem::create_directories(prefix.path() + "/drive_c");
  // A plain file named Quarnel makes it impossible to create the log folder below it.
  std::ofstream(prefix.path() + "/drive_c/Quarnel") << "a file where the folder should be";
  const auto messages = MessagesOf(prefix, {"info=hello"}, 1);
  EXPECT_EQ(messages, (std::vector<std::string>{"VeltroLauncher-26.5.16.0-: info - hello"}));
  EXPECT_EQ(run_.out, "hello\n");
}

// A fixed clock for the child, to see a day of the month below 10.
constexpr char kFakeTimeLibrary[] = FAKETIME_LIBRARY;

TEST_F(LogSyslogSink, PadsADayBelowTenWithABlank) {
  if (kFakeTimeLibrary[0] == '\0' || !std::filesystem::exists(kFakeTimeLibrary))
    GTEST_SKIP() << "libfaketime is not installed";
  TempPrefix prefix;
  ProbeOptions options;
  options.remoteLogging = true;
  // The leading @ starts the clock at that moment and lets it run on. UTC keeps the local time
  // equal to the text, and the sanitizer option accepts a library loaded ahead of its own runtime.
  options.environment = {{"LD_PRELOAD", kFakeTimeLibrary},
                         {"FAKETIME", "@2026-12-05 08:13:00"},
                         {"TZ", "UTC"},
                         {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  const ProbeResult run = RunProbe(prefix, {"info=hello"}, options);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto datagrams = receiver_.Receive(1);
  ASSERT_EQ(datagrams.size(), 1u);
  // The last digit of the seconds is left out, so a start-up of up to nine seconds still matches.
  EXPECT_EQ(datagrams.front().substr(0, 19), "<134>Dec  5 08:13:0");
  const auto files = ReadLogFiles(prefix);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.begin()->first.substr(0, 27), "launcher-2026-12-05_08-13-0");
  EXPECT_EQ(files.begin()->second.substr(0, 19), "[2026-12-05 08:13:0");
}

}  // namespace
}  // namespace logtest
