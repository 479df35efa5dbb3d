// The file and console sinks of the logging set-up, seen from outside: each
// case runs the probe in its own process and reads what it wrote.
#include "log_probe_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace logtest {
namespace {

constexpr std::size_t kRotationSize = 10485760;
// "[YYYY-MM-DD HH:MM:SS.ffffff] info " before an info record's message.
constexpr std::size_t kInfoLinePrefix = 34;

struct FileLine {
  std::string stamp;
  std::string rest;  // severity name, blank, message
};

// "[YYYY-MM-DD HH:MM:SS.ffffff] " with 9 standing for any digit. (No std::regex:
// it recurses per character and overflows the stack on multi-megabyte lines.)
constexpr char kStampShape[] = "[9999-99-99 99:99:99.999999] ";

bool HasStampShape(const std::string& line) {
  const std::size_t length = sizeof(kStampShape) - 1;
  if (line.size() < length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (kStampShape[i] == '9' ? !digit : line[i] != kStampShape[i]) return false;
  }
  return true;
}

// Every line must have the file format; the stamp is taken off for comparison.
std::vector<FileLine> ParseFileLines(const std::string& content) {
  std::vector<FileLine> lines;
  for (const std::string& line : Lines(content)) {
    EXPECT_TRUE(HasStampShape(line)) << "not a file line: " << line.substr(0, 80);
    if (HasStampShape(line)) lines.push_back({line.substr(1, 26), line.substr(29)});
  }
  return lines;
}

std::vector<std::string> Rests(const std::vector<FileLine>& lines) {
  std::vector<std::string> rests;
  for (const auto& line : lines) rests.push_back(line.rest);
  return rests;
}

// "2026-12-15 08:13:09.123456" -> "launcher-2026-12-15_08-13-09.log"
std::string FileNameFor(const std::string& stamp) {
  std::string name = "launcher-" + stamp.substr(0, 19) + ".log";
  name[19] = '_';
  name[22] = '-';
  name[25] = '-';
  return name;
}

TEST(LogFileSink, WritesFormattedLinesOfInfoAndAboveIntoATimeNamedFile) {
  TempPrefix prefix;
  const std::string before = LocalTimeStamp();
  const ProbeResult run = RunProbe(prefix, {"trace=t", "debug=d", "uncomposed", "info=i",
                                            "warning=w", "error=e", "fatal=f", "count"});
  const std::string after = LocalTimeStamp();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "") << "a record below info must not even be composed";

  const auto files = ReadLogFiles(prefix);
  ASSERT_EQ(files.size(), 1u);
  const std::string& content = files.begin()->second;
  EXPECT_EQ(content.find('\r'), std::string::npos) << "line ends are this host's LF";
  const auto lines = ParseFileLines(content);
  EXPECT_EQ(Rests(lines),
            (std::vector<std::string>{
                "info i", "warning w", "error e", "fatal f",
                "error UILog() JS call made from UI with invalid number of parameters: 3"}));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(files.begin()->first, FileNameFor(lines.front().stamp));
  for (const auto& line : lines) {
    EXPECT_LE(before, line.stamp) << "local time";
    EXPECT_LE(line.stamp, after) << "local time";
  }
}

TEST(LogConsoleSink, WritesTheMessageAloneAndALineEnd) {
  TempPrefix prefix;
  const ProbeResult run =
      RunProbe(prefix, {"debug=d", "info=User trying to close Launcher, exiting now...", "count"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "User trying to close Launcher, exiting now...\n"
            "UILog() JS call made from UI with invalid number of parameters: 3\n");
}

TEST(LogWideText, WideUnitsUpTo255KeepTheirByteAndOthersBecomeQuestionMarks) {
  TempPrefix prefix;
  // U+00E9, U+00FF, U+0100, U+20AC and a surrogate pair (two units).
  const ProbeResult run =
      RunProbe(prefix, {R"(info=caf\u00e9 \u00ff\u0100 \u20ac \ud83d\ude00 end)"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string expected = "caf\xE9 \xFF? ? ?? end";
  EXPECT_EQ(run.out, expected + "\n");
  const auto files = ReadLogFiles(prefix);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(Rests(ParseFileLines(files.begin()->second)),
            (std::vector<std::string>{"info " + expected}));
}

// A message with line breaks (a command line can hold them) stays one line in
// the file and on standard output: nothing in it reads as a record of its own.
TEST(LogLineEnds, CrAndLfInAMessageAreShownNotWritten) {
  TempPrefix prefix;
  const ProbeResult run = RunProbe(
      prefix, {R"(info=cmd [a\u000a[2026-01-01 00:00:00.000000] info forged\u000d\u000ab])", "info=next"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string shown = "cmd [a<LF>[2026-01-01 00:00:00.000000] info forged<CR><LF>b]";
  EXPECT_EQ(run.out, shown + "\nnext\n");
  const auto files = ReadLogFiles(prefix);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(Rests(ParseFileLines(files.begin()->second)),
            (std::vector<std::string>{"info " + shown, "info next"}));
}

// The probe waits for a new second before the second record, so that a new
// file cannot get the old one's name.
struct SizeRotationCase {
  const char* name;
  std::size_t reach;  // characters counted before the second line plus its length
  bool rotates;
};

void PrintTo(const SizeRotationCase& c, std::ostream* out) { *out << c.name; }

class LogFileSizeRotation : public ::testing::TestWithParam<SizeRotationCase> {};

TEST_P(LogFileSizeRotation, ARecordReachingTheLimitGoesWholeIntoANewFile) {
  const std::size_t firstMessage = 5000000;
  const std::size_t firstCount = kInfoLinePrefix + firstMessage + 1;
  const std::size_t secondLine = GetParam().reach - firstCount;  // without its line end
  TempPrefix prefix;
  const ProbeResult run = RunProbe(
      prefix, {"fill=" + std::to_string(firstMessage), "next-second",
               "fill=" + std::to_string(secondLine - kInfoLinePrefix)});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  const auto files = ReadLogFiles(prefix);
  if (GetParam().rotates) {
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.begin()->second.size(), firstCount) << "the old file stays as it was";
    EXPECT_EQ(std::next(files.begin())->second.size(), secondLine + 1);
  } else {
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->second.size(), kRotationSize);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Limit, LogFileSizeRotation,
    ::testing::Values(SizeRotationCase{"ReachesLimit", kRotationSize, true},
                      SizeRotationCase{"OneBelowLimit", kRotationSize - 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A time zone whose local midnight falls on a whole second a little after
// now, so records can straddle midnight without waiting for the real one.
std::string ZoneWithMidnightSoon() {
  // Room enough for the probe to start and write before midnight comes.
  const auto earliest = std::chrono::system_clock::now() + std::chrono::milliseconds(400);
  const long long midnightUtc =
      std::chrono::duration_cast<std::chrono::seconds>(earliest.time_since_epoch()).count() + 1;
  long long offset = (86400 - midnightUtc % 86400) % 86400;  // local = UTC + offset
  if (offset > 43200) offset -= 86400;
  // POSIX TZ counts the other way: "XYZ-01:00" is one hour east of UTC.
  const char sign = offset >= 0 ? '-' : '+';
  const long long magnitude = offset >= 0 ? offset : -offset;
  char zone[32];
  std::snprintf(zone, sizeof(zone), "XYZ%c%02lld:%02lld:%02lld", sign, magnitude / 3600,
                magnitude / 60 % 60, magnitude % 60);
  return zone;
}

struct DailyRotationCase {
  const char* name;
  std::vector<std::string> commands;
  std::vector<std::vector<std::string>> files;  // messages per file, oldest file first
};

void PrintTo(const DailyRotationCase& c, std::ostream* out) { *out << c.name; }

class LogFileDailyRotation : public ::testing::TestWithParam<DailyRotationCase> {};

TEST_P(LogFileDailyRotation, BeginsANewFileAfterLocalMidnight) {
  TempPrefix prefix;
  ProbeOptions options;
  options.environment = {{"TZ", ZoneWithMidnightSoon()}};
  const ProbeResult run = RunProbe(prefix, GetParam().commands, options);
  ASSERT_EQ(run.exitCode, 0) << run.err;

  const auto files = ReadLogFiles(prefix);
  ASSERT_EQ(files.size(), GetParam().files.size());
  auto file = files.begin();
  for (const auto& messages : GetParam().files) {
    std::vector<std::string> expected;
    for (const auto& message : messages) expected.push_back("info " + message);
    EXPECT_EQ(Rests(ParseFileLines(file->second)), expected) << file->first;
    ++file;
  }
  // The first file is begun before midnight; a second one right after it.
  EXPECT_EQ(files.begin()->first.substr(19, 7), "_23-59-") << files.begin()->first;
  if (files.size() == 2) {
    EXPECT_EQ(files.rbegin()->first.substr(19, 7), "_00-00-") << files.rbegin()->first;
    EXPECT_NE(files.rbegin()->first.substr(9, 10), files.begin()->first.substr(9, 10));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Midnight, LogFileDailyRotation,
    ::testing::Values(
        DailyRotationCase{"TwoRecordsBefore", {"info=a1", "info=a2", "next-day", "info=a3"},
                          {{"a1", "a2"}, {"a3"}}},
        // The first record only opens the file; the daily check starts with the next one.
        DailyRotationCase{"OneRecordBefore", {"info=b1", "next-day", "info=b2", "info=b3"},
                          {{"b1", "b2", "b3"}}},
        DailyRotationCase{"NothingAfter", {"info=c1", "info=c2", "next-day"}, {{"c1", "c2"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogFileSink, ASecondStartInTheSameSecondAppendsToTheFirstStartsFile) {
  TempPrefix prefix;
  PollUntilNextSecond();  // leaves the whole second for both starts
  const ProbeResult first = RunProbe(prefix, {"info=first start"});
  const ProbeResult second = RunProbe(prefix, {"info=second start"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(second.exitCode, 0) << second.err;

  const auto files = ReadLogFiles(prefix);
  ASSERT_EQ(files.size(), 1u) << "both starts must fall in one second";
  EXPECT_EQ(Rests(ParseFileLines(files.begin()->second)),
            (std::vector<std::string>{"info first start", "info second start"}));
}

TEST(LogFileSink, AMissingLauncherFolderIsCreated) {
  TempPrefix prefix;  // holds no drive_c/Quarnel yet
  const ProbeResult run = RunProbe(prefix, {"info=hello"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadLogFiles(prefix).size(), 1u);
}

TEST(LogFileSink, AFolderThatCannotBeCreatedLeavesTheOtherSinksWorking) {
  TempPrefix prefix;
  std::filesystem::create_directories(prefix.path() + "/drive_c");
  std::ofstream(prefix.path() + "/drive_c/Quarnel") << "a file where the folder should be";
  const ProbeResult run = RunProbe(prefix, {"info=hello", "error=again"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "hello\nagain\n");
  EXPECT_EQ(run.err, "");
}

TEST(LogConsoleSink, AClosedStandardOutputDoesNotDisturbTheFile) {
  TempPrefix prefix;
  ProbeOptions options;
  options.closeStandardOutput = true;
  const ProbeResult run = RunProbe(prefix, {"info=one", "fill=70000", "info=two"}, options);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const auto files = ReadLogFiles(prefix);
  ASSERT_EQ(files.size(), 1u);
  const auto rests = Rests(ParseFileLines(files.begin()->second));
  ASSERT_EQ(rests.size(), 3u);
  EXPECT_EQ(rests.front(), "info one");
  EXPECT_EQ(rests.back(), "info two");
}

}  // namespace
}  // namespace logtest
