// The debugger sink: the message alone through OutputDebugStringA (standard
// error here), only for records made while a debugger is attached.
#include "log_probe_runner.h"

#include <gtest/gtest.h>

#include <sys/ptrace.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace logtest {
namespace {

TEST(LogDebuggerSink, WritesNothingWhileNoDebuggerIsAttached) {
  TempPrefix prefix;
  const ProbeResult run = RunProbe(prefix, {"info=one", "error=two"});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "one\ntwo\n");
  EXPECT_EQ(run.err, "");
}

// This test process becomes the probe's tracer halfway through its run.
TEST(LogDebuggerSink, WritesTheMessagesMadeAfterADebuggerAttaches) {
  TempPrefix prefix;
  ProbeOptions options;
  // The leak checker stops the process with ptrace at exit, which fails on a
  // process that is already traced; leaks are not what this test looks at.
  const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
  options.environment = {
      {"ASAN_OPTIONS", std::string(sanitizerOptions ? sanitizerOptions : "") + ":detect_leaks=0"}};
  int attachError = 0;
  options.onPause = [&attachError](pid_t pid) {
    if (ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) != 0) attachError = errno;
  };
  const ProbeResult run =
      RunProbe(prefix, {"info=before", "pause", "info=after", "debug=hidden", "error=last"}, options);
  if (attachError != 0) GTEST_SKIP() << "cannot trace a child here: " << std::strerror(attachError);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "afterlast");
  EXPECT_EQ(run.out, "before\nafter\nlast\n");
}

}  // namespace
}  // namespace logtest
