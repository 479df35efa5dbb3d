/*
 * Checks the Windows file calls against real files in a test prefix, where C:\Quarnel is the host
 * folder drive_c/Quarnel. The tests create files, modes and links by host path, act on them by
 * Windows path, and compare the attributes, error codes and what is left on disk. One test races
 * two processes over a single file. The last part derives the system directory from the registry
 * text written to the prefix.
 */
#include <platform_paths.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "posix_test_support.h"

namespace posix_test {
namespace {

class Files : public PrefixTest {
 protected:
  // The base SetUp has to run first, as drive_ is built from prefix_. mkdir makes one level at a
  // time, so the folders are created from the outside in.
  void SetUp() override {
    PrefixTest::SetUp();
    drive_ = prefix_ + "/drive_c";
    mkdir(prefix_.c_str(), 0755);
    mkdir(drive_.c_str(), 0755);
    mkdir((drive_ + "/Quarnel").c_str(), 0755);
  }
  std::string drive_;
};

TEST_F(Files, AttributesOfFilesAndFolders) {
  WriteFile(drive_ + "/Quarnel/rw.txt", "x", 0644);
  WriteFile(drive_ + "/Quarnel/ro.txt", "x", 0444);
  // The read-only attribute comes from the mode: 0644 gives the archive bit alone, 0444 adds
  // read-only. The drive letter may be in either case.
  EXPECT_EQ(GetFileAttributesW(L"C:\\Quarnel\\rw.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(GetFileAttributesW(L"c:\\Quarnel\\ro.txt"),
            static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(L"C:\\Quarnel"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));

  // The error tells which part is missing. If the parent folder exists and only the last name does
  // not, it is ERROR_FILE_NOT_FOUND; if a parent is missing or is itself a file, it is
  // ERROR_PATH_NOT_FOUND.
  const struct {
    const wchar_t* path;
    DWORD error;
  } missing[] = {
      {L"C:\\Quarnel\\none.txt", ERROR_FILE_NOT_FOUND},
      {L"C:\\quarnel\\rw.txt", ERROR_PATH_NOT_FOUND},  // no case folding
      {L"C:\\NoFolder\\x.txt", ERROR_PATH_NOT_FOUND},
      {L"C:\\Quarnel\\rw.txt\\x", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& m : missing) {
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(m.path), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), m.error);
  }
}

// POSIX unlink looks at the folder's permissions and not at the file's mode, so it would remove a
// 0444 file. The refusal therefore has to come from a check made before the unlink, and that check
// must hold for root too.
TEST_F(Files, DeleteRefusesReadOnlyFilesAndFoldersEvenForRoot) {
  WriteFile(drive_ + "/Quarnel/ro.txt", "x", 0444);
  SetLastError(0);
  EXPECT_FALSE(DeleteFileW(L"C:\\Quarnel\\ro.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(PathExists(drive_ + "/Quarnel/ro.txt"));

  mkdir((drive_ + "/Quarnel/folder").c_str(), 0755);
  EXPECT_FALSE(DeleteFileW(L"C:\\Quarnel\\folder"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(PathExists(drive_ + "/Quarnel/folder"));

  WriteFile(drive_ + "/Quarnel/rw.txt", "x", 0644);
  EXPECT_TRUE(DeleteFileW(L"C:\\Quarnel\\rw.txt"));
  EXPECT_FALSE(PathExists(drive_ + "/Quarnel/rw.txt"));
  EXPECT_FALSE(DeleteFileW(L"C:\\Quarnel\\rw.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(DeleteFileW(L"C:\\Gone\\rw.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// A link is seen as itself: it exists whatever its target, and deleting it
// removes the link and leaves the target.
TEST_F(Files, SymbolicLinksAreSeenAsThemselves) {
  WriteFile(drive_ + "/Quarnel/target.txt", "x", 0444);
  mkdir((drive_ + "/Quarnel/folder").c_str(), 0755);
  // The target of to-file is read-only, yet the link shows no read-only bit and can be deleted, so
  // the target's mode must not leak into the answer. A link to a folder counts as a folder and
  // DeleteFileW refuses it.
  const struct {
    const char* name;
    const char* target;
    DWORD attributes;
    bool deleted;
  } cases[] = {
      {"dangling", "missing.txt", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE, true},
      {"to-file", "target.txt", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE, true},
      {"to-folder", "folder", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string link = drive_ + "/Quarnel/" + c.name;
    // The relative target is resolved from the link's own folder, so a bare name is enough.
    ASSERT_EQ(symlink(c.target, link.c_str()), 0);
    const std::wstring path = L"C:\\Quarnel\\" + std::wstring(c.name, c.name + std::strlen(c.name));
    EXPECT_EQ(GetFileAttributesW(path.c_str()), c.attributes);
    SetLastError(0);
    EXPECT_EQ(DeleteFileW(path.c_str()), c.deleted ? TRUE : FALSE);
    if (!c.deleted) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    EXPECT_EQ(PathExists(link), !c.deleted);
  }
  EXPECT_TRUE(PathExists(drive_ + "/Quarnel/target.txt"));
  EXPECT_TRUE(PathExists(drive_ + "/Quarnel/folder"));
}

TEST_F(Files, OfTwoProcessesDeletingOneFileExactlyOneSucceeds) {
  const std::string flag = drive_ + "/Quarnel/flag";
  // Repeated because a single round may happen to run the two deletions one after the other.
  for (int round = 0; round < 50; ++round) {
    WriteFile(flag, "", 0644);
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    pid_t children[2];
    for (pid_t& child : children) {
      child = fork();
      if (child == 0) {
        // The read below returns only when every copy of the write end is closed. A child that
        // kept its own copy would wait for itself for ever.
        close(gate[1]);
        char byte;
        (void)read(gate[0], &byte, 1);  // both start when the gate closes
        if (DeleteFileW(L"C:\\Quarnel\\flag")) _exit(0);
        // Exit code 0 is a deletion, 1 is file not found and 2 is some other error, which is
        // counted in neither total below and so fails the round. _exit keeps the child from
        // running the test program's own exit handlers.
        _exit(GetLastError() == ERROR_FILE_NOT_FOUND ? 1 : 2);
      }
    }
    close(gate[0]);
    // Closing the parent's write end releases both children at once.
    close(gate[1]);
    int successes = 0, notFound = 0;
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      successes += WEXITSTATUS(status) == 0;
      notFound += WEXITSTATUS(status) == 1;
    }
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(notFound, 1);
  }
}

using SystemDirectory = PrefixTest;

TEST_F(SystemDirectory, FromSystemRootOrTheDefault) {
  // The first row's file text holds D:\\Windows, which unescapes to D:\Windows before \system32 is
  // added. A key without SystemRoot and a file that is no registry both fall back to C:\Windows.
  const struct {
    std::string registry;
    std::wstring expected;
  } cases[] = {
      {"Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\n"
       "\"SystemRoot\"=\"D:\\\\Windows\"\n",
       L"D:\\Windows\\system32"},
      {"Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\n"
       "\"CurrentVersion\"=\"6.3\"\n",
       L"C:\\Windows\\system32"},
      {"not a registry", L"C:\\Windows\\system32"},
  };
  for (const auto& c : cases) {
    WriteRegistry(c.registry);
    WCHAR buffer[MAX_PATH] = {};
    EXPECT_EQ(GetSystemDirectoryW(buffer, MAX_PATH), c.expected.size());
    EXPECT_EQ(std::wstring(buffer), c.expected);
  }
  // Too small: the size needed, NUL included; nothing written.
  WCHAR small[4] = {L'x', 0, 0, 0};
  // The last row's registry is still in place, so the default applies. It is 19 units long: a
  // successful call returns 19, a call with too little room returns 20.
  EXPECT_EQ(GetSystemDirectoryW(small, 4), std::wstring(L"C:\\Windows\\system32").size() + 1);
  EXPECT_EQ(small[0], L'x');
  EXPECT_EQ(GetSystemDirectoryW(nullptr, 0), std::wstring(L"C:\\Windows\\system32").size() + 1);
}

}  // namespace
}  // namespace posix_test
