/*
 * Starts the probe program in a child whose three standard descriptors are closed, then checks its
 * exit code and the report it wrote.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "posix_test_support.h"

namespace posix_test {
namespace {

TEST(CrtStartup, ClosedStandardDescriptorsArgumentsAndResult) {
  const std::string dir = MakeTempDir();
  const std::string out = dir + "/report";
  setenv("POSIX_PROBE_OUT", out.c_str(), 1);
  const pid_t child = fork();
  if (child == 0) {
    close(0);
    close(1);
    close(2);
    // The byte 0xFF is not valid UTF-8; the report shows U+FFFD in its place, the bytes EF BF BD.
    const char* argv[] = {POSIX_CRT_PROBE, "two words", "q\"uote", "\xff", nullptr};
    execv(POSIX_CRT_PROBE, const_cast<char* const*>(argv));
    // Reached only if execv fails. _exit skips the exit handlers and buffered output inherited
    // from the parent.
    _exit(99);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  // A file opened by the program never takes the place of standard output.
  const std::string args = "\"two words\" \"q\\\"uote\" \xef\xbf\xbd";
  EXPECT_EQ(ReadFile(out), "file=own descriptor\nline=" POSIX_CRT_PROBE " " + args + "\nargs=" + args +
                               "\nsigpipe=ignored\ninstance=ok\nshow=1\n");
  unsetenv("POSIX_PROBE_OUT");
  RemoveTree(dir);
}

}  // namespace
}  // namespace posix_test
