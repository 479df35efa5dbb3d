/*
 * Checks the registry calls by writing .reg text to the prefix's system.reg and reading it back
 * through RegOpenKeyExW and RegQueryValueExW. QueryValue returns the raw bytes of a value, while
 * ReadInto reads through a typed buffer. The file is read once per process: WriteRegistry makes
 * the new text take effect, whereas writing the file directly does not. An open handle keeps the
 * data it was opened with. The last tests fork a child with little address space to see how large
 * files behave.
 */
#include <windows.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "posix_test_support.h"
#include "registry.h"

namespace posix_test {
namespace {

// A file without a header line counts as empty, so the tests that expect values put this or
// another header first.
const char kHeader[] = "Windows Registry Editor Version 5.00\r\n\r\n";
const char kKeyLine[] = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\Key]\r\n";
// The same key as kKeyLine without its root, which the calls take as a separate handle. The two
// have to be changed together.
const wchar_t kKey[] = L"SOFTWARE\\Test\\Key";

// The result of one read. If the key cannot be opened, status is that error and the other fields
// keep their defaults.
struct Query {
  LONG status = ERROR_SUCCESS;
  DWORD type = REG_NONE;
  DWORD size = 0;
  std::vector<BYTE> data;
};

Query QueryValue(const wchar_t* key, const wchar_t* name, DWORD bufferSize = 4096) {
  Query q;
  HKEY handle = nullptr;
  q.status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &handle);
  if (q.status != ERROR_SUCCESS) return q;
  // Filled with a byte other than zero, so that a terminating NUL in the result must have been
  // written by the call.
  q.data.assign(bufferSize, 0xCC);
  q.size = bufferSize;
  q.status = RegQueryValueExW(handle, name, nullptr, &q.type, q.data.data(), &q.size);
  EXPECT_EQ(RegCloseKey(handle), ERROR_SUCCESS);
  // size now holds the length of the value, and the unused rest is cut off. After a failure data
  // keeps its full buffer length and is not the value.
  if (q.status == ERROR_SUCCESS) q.data.resize(q.size);
  return q;
}

// String data come back as WCHAR units.
std::wstring Units(const Query& q) {
  // The division rounds down, so bytes that do not fill a whole WCHAR are left out.
  std::wstring units(q.data.size() / sizeof(WCHAR), L'\0');
  std::memcpy(units.data(), q.data.data(), units.size() * sizeof(WCHAR));
  return units;
}

using Registry = PrefixTest;

struct StringCase {
  const char* line;
  const wchar_t* name;
  DWORD type;
  std::wstring units;  // NUL included where the data hold one
};

TEST_F(Registry, StringValuesTable) {
  // The explicit lengths keep embedded NULs that a plain literal would stop at: true is 4 units
  // and its NUL makes 5. In hex data each unit is two bytes, low byte first, so 74,00 is t. The
  // name @ stands for the key's default value, which is queried with an empty name.
  const StringCase cases[] = {
      {"\"plain\"=\"true\"", L"plain", REG_SZ, std::wstring(L"true\0", 5)},
      {"\"escapes\"=\"C:\\\\Windows \\\"x\\\"\"", L"escapes", REG_SZ, std::wstring(L"C:\\Windows \"x\"\0", 15)},
      {"\"empty\"=\"\"", L"empty", REG_SZ, std::wstring(L"\0", 1)},
      {"@=\"default\"", L"", REG_SZ, std::wstring(L"default\0", 8)},
      // "true" as REG_EXPAND_SZ, the way regedit writes it.
      {"\"expand\"=hex(2):74,00,72,00,75,00,65,00,00,00", L"expand", REG_EXPAND_SZ, std::wstring(L"true\0", 5)},
      {"\"multi\"=hex(7):61,00,00,00,62,00,63,00,00,00,00,00", L"multi", REG_MULTI_SZ,
       std::wstring(L"a\0bc\0\0", 6)},
      // Continuation lines, as regedit wraps long data.
      {"\"wrapped\"=hex(2):74,00,72,00,\\\r\n  75,00,65,00,\\\r\n  00,00", L"wrapped", REG_EXPAND_SZ,
       std::wstring(L"true\0", 5)},
      {"\"CaseName\"=\"x\"", L"CASENAME", REG_SZ, std::wstring(L"x\0", 2)},
      {"\"wide\"=\"caf\xc3\xa9 \xf0\x9f\x98\x80\"", L"wide", REG_SZ, std::wstring(L"caf\u00e9 \xd83d\xde00\0", 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Each row gets a file of its own, so a value from an earlier row cannot answer for it.
    WriteRegistry(std::string(kHeader) + kKeyLine + c.line + "\r\n");
    const Query q = QueryValue(kKey, c.name);
    ASSERT_EQ(q.status, ERROR_SUCCESS);
    EXPECT_EQ(q.type, c.type);
    EXPECT_EQ(q.size, c.units.size() * sizeof(WCHAR));
    EXPECT_EQ(Units(q), c.units);
  }
}

struct BinaryCase {
  const char* line;
  DWORD type;
  std::vector<BYTE> bytes;
};

TEST_F(Registry, NumberAndBinaryValuesTable) {
  // The number in hex(n) is the registry type in hexadecimal: 4 is REG_DWORD and b, eleven, is
  // REG_QWORD, while plain hex is REG_BINARY. A dword is stored low byte first, so 00000edb
  // becomes db 0e 00 00. An empty list is a valid value of no bytes.
  const BinaryCase cases[] = {
      {"\"v\"=dword:00000edb", REG_DWORD, {0xdb, 0x0e, 0, 0}},
      {"\"v\"=dword:FFFFFFFF", REG_DWORD, {0xff, 0xff, 0xff, 0xff}},
      {"\"v\"=hex:01,02,ab", REG_BINARY, {0x01, 0x02, 0xab}},
      {"\"v\"=hex:", REG_BINARY, {}},
      {"\"v\"=hex(b):01,00,00,00,00,00,00,80", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0x80}},
      {"\"v\"=hex(0):", REG_NONE, {}},
      {"\"v\"=hex(4):2a,00,00,00", REG_DWORD, {0x2a, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    WriteRegistry(std::string(kHeader) + kKeyLine + c.line + "\r\n");
    // A number's buffer: the data as Windows stores them.
    const Query q = QueryValue(kKey, L"v", sizeof(ULONGLONG));
    ASSERT_EQ(q.status, ERROR_SUCCESS);
    EXPECT_EQ(q.type, c.type);
    EXPECT_EQ(q.data, c.bytes);
  }
}

TEST_F(Registry, FileFormsAndKeys) {
  const std::wstring text =
      L"Windows Registry Editor Version 5.00\r\n\r\n"
      L"; a comment\r\n"
      L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quarnel\\Quarnel]\r\n"
      L"\"joinedimprovementprogram\"=\"true\"\r\n"
      L"[HKEY_CURRENT_USER\\Software\\Other]\r\n"
      L"\"ignored\"=\"x\"\r\n";
  // The same format in UTF-16 with a byte order mark, as opposed to the narrow text of the other
  // files.
  WriteRegistry(Utf16LeWithBom(text));
  // Both the key path and the value name are found whatever their case.
  Query q = QueryValue(L"software\\quarnel\\QUARNEL", L"JoinedImprovementProgram");
  ASSERT_EQ(q.status, ERROR_SUCCESS);
  EXPECT_EQ(Units(q), std::wstring(L"true\0", 5));
  // Parents of a key exist; keys of other roots and missing keys do not.
  HKEY handle = nullptr;
  // The file has no line for SOFTWARE itself; it exists because a key below it does.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_READ, &handle), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(handle), ERROR_SUCCESS);
  EXPECT_EQ(QueryValue(L"Software\\Other", L"ignored").status, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(QueryValue(L"SOFTWARE\\Missing", L"x").status, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(QueryValue(L"SOFTWARE\\Quarnel\\Quarnel", L"missing").status, ERROR_FILE_NOT_FOUND);

  // Under the REGEDIT4 header string data hold one byte per character, so 61,62,00 is ab with its
  // NUL. The lines here end in a bare line feed.
  WriteRegistry("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Old]\n\"s\"=hex(2):61,62,00\n");
  q = QueryValue(L"SOFTWARE\\Old", L"s");
  ASSERT_EQ(q.status, ERROR_SUCCESS);
  EXPECT_EQ(Units(q), std::wstring(L"ab\0", 3));
}

TEST_F(Registry, UnreadableOrMissingFileIsAnEmptyRegistry) {
  // The third file has a good header and key but three broken values: nine hex digits for a dword,
  // digits that are not hex, and a string with no closing quote. The first needs its length of 11
  // because it begins with a NUL.
  const std::string files[] = {
      std::string("\x00\x01\x02garbage\xff", 11),
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\Key]\r\n\"v\"=\"x\"\r\n",  // no header
      std::string(kHeader) + kKeyLine + "\"v\"=dword:123456789\r\n\"w\"=hex:zz\r\n\"u\"=\"open\r\n",
  };
  for (const std::string& file : files) {
    WriteRegistry(file);
    for (const wchar_t* name : {L"v", L"w", L"u"}) {
      // A missing key and a missing value give the same code, so this check serves all the files.
      EXPECT_EQ(QueryValue(kKey, name).status, ERROR_FILE_NOT_FOUND);
    }
  }
  WriteRegistry("");
  EXPECT_EQ(QueryValue(kKey, L"v").status, ERROR_FILE_NOT_FOUND);
  unlink((prefix_ + "/system.reg").c_str());
  EXPECT_EQ(QueryValue(kKey, L"v").status, ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, BufferSizesFollowWindowsRules) {
  WriteRegistry(std::string(kHeader) + kKeyLine + "\"s\"=\"abc\"\r\n\"d\"=dword:00000001\r\n");
  HKEY handle = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &handle), ERROR_SUCCESS);

  // Size only.
  DWORD type = 0, size = 0;
  // A null data pointer asks for the type and size alone. The size is in bytes and counts the NUL,
  // so abc takes 4 units.
  EXPECT_EQ(RegQueryValueExW(handle, L"s", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 4 * sizeof(WCHAR));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

  // One unit short: ERROR_MORE_DATA with the size needed.
  WCHAR small[3] = {};
  // size is both input and output: it must hold the buffer's bytes before each call, as the
  // previous call has overwritten it.
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExW(handle, L"s", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 4 * sizeof(WCHAR));

  WCHAR exact[4] = {};
  size = sizeof exact;
  EXPECT_EQ(RegQueryValueExW(handle, L"s", nullptr, &type, reinterpret_cast<BYTE*>(exact), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(exact), L"abc");

  // A number into a buffer shorter than its four bytes.
  BYTE two[2] = {};
  size = sizeof two;
  EXPECT_EQ(RegQueryValueExW(handle, L"d", nullptr, &type, two, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 4u);
  DWORD number = 0;
  size = sizeof number;
  EXPECT_EQ(RegQueryValueExW(handle, L"d", nullptr, &type, reinterpret_cast<BYTE*>(&number), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(number, 1u);
  EXPECT_EQ(RegCloseKey(handle), ERROR_SUCCESS);
  // A closed handle has to be recognised as closed, so a second close reports an error.
  EXPECT_EQ(RegCloseKey(handle), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, OpenKeyKeepsWhatWasReadWhenOpened) {
  WriteRegistry(std::string(kHeader) + kKeyLine + "\"v\"=\"old\"\r\n");
  HKEY handle = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &handle), ERROR_SUCCESS);
  // The key is still open while the file is replaced. The handle must go on giving old, and only
  // the key opened afterwards sees new.
  WriteRegistry(std::string(kHeader) + kKeyLine + "\"v\"=\"new\"\r\n");
  WCHAR text[8] = {};
  DWORD size = sizeof text;
  EXPECT_EQ(RegQueryValueExW(handle, L"v", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(text), L"old");
  RegCloseKey(handle);
  EXPECT_EQ(Units(QueryValue(kKey, L"v")), std::wstring(L"new\0", 4));
}

// The buffers the program reads values into, and what it makes of them.
enum class Buffer { Dword, Wchar32, Wchar1024 };

// What one buffer held after the read. ReadInto fills number or text according to the buffer, and
// the other stays zero or empty.
struct Reading {
  LONG status;
  DWORD number;       // Dword: the four bytes as a little-endian number
  std::wstring text;  // Wchar buffers: the units up to the first NUL
};

Reading ReadInto(Buffer buffer) {
  HKEY handle = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &handle), ERROR_SUCCESS);
  Reading r{};
  DWORD type = REG_NONE;
  if (buffer == Buffer::Dword) {
    // Starts at zero because a short value fills only part of it: the bytes 34,12 give 0x1234.
    DWORD number = 0;
    DWORD size = sizeof number;
    r.status = RegQueryValueExW(handle, L"v", nullptr, &type, reinterpret_cast<BYTE*>(&number), &size);
    r.number = number;
  } else {
    // The zero fill ends a string that was stored without its own NUL, as the rows built from
    // hexTrue are.
    std::vector<WCHAR> units(buffer == Buffer::Wchar32 ? 32 : 1024, 0);
    DWORD size = static_cast<DWORD>(units.size() * sizeof(WCHAR));
    r.status = RegQueryValueExW(handle, L"v", nullptr, &type, reinterpret_cast<BYTE*>(units.data()), &size);
    // Stops at the first NUL, so a multi-string of a and b reads as a, and the count bounds the
    // search if there is no NUL.
    r.text.assign(units.data(), wcsnlen(units.data(), units.size()));
  }
  RegCloseKey(handle);
  return r;
}

// The file line, the buffer it is read into and the result to expect. If that result is an error,
// its number and text are not compared.
struct DataCase {
  std::string line;
  Buffer buffer;
  Reading windows;  // what the same read gives on Windows
};

// Windows stores bytes and the program reads them through its buffer's type,
// whatever the value's type: a WCHAR buffer sees 2-byte units, a DWORD the
// first four bytes. Both fail when the data exceed the buffer's Windows bytes.
TEST_F(Registry, DataReachProgramBuffersAsOnWindows) {
  const std::string hexTrue = "74,00,72,00,75,00,65,00";  // UTF-16LE "true", no NUL
  const std::string longText(40, 'x');                    // 41 units: more than WCHAR[32]
  const std::string tooLong(1024, 'x');                   // 1025 units: more than WCHAR[1024]
  // The same value can fit one buffer and not another. The string 1 is two units, four bytes in
  // all, and just fits a DWORD as 49; true with its NUL is ten bytes and does not. As text, the
  // dword 00000edb is the unit 0x0edb followed by a zero unit, so one character.
  const DataCase cases[] = {
      {"\"v\"=\"1\"", Buffer::Dword, {ERROR_SUCCESS, 49, L""}},  // 31 00 00 00
      {"\"v\"=\"1\"", Buffer::Wchar32, {ERROR_SUCCESS, 0, L"1"}},
      {"\"v\"=\"true\"", Buffer::Dword, {ERROR_MORE_DATA, 0, L""}},
      {"\"v\"=\"true\"", Buffer::Wchar1024, {ERROR_SUCCESS, 0, L"true"}},
      {"\"v\"=hex(2):" + hexTrue + ",00,00", Buffer::Wchar1024, {ERROR_SUCCESS, 0, L"true"}},
      {"\"v\"=hex(7):61,00,00,00,62,00,00,00,00,00", Buffer::Wchar1024, {ERROR_SUCCESS, 0, L"a"}},
      {"\"v\"=hex:" + hexTrue, Buffer::Wchar1024, {ERROR_SUCCESS, 0, L"true"}},
      {"\"v\"=hex:" + hexTrue, Buffer::Dword, {ERROR_MORE_DATA, 0, L""}},
      {"\"v\"=hex(b):" + hexTrue, Buffer::Wchar1024, {ERROR_SUCCESS, 0, L"true"}},
      {"\"v\"=hex(b):" + hexTrue, Buffer::Wchar32, {ERROR_SUCCESS, 0, L"true"}},
      {"\"v\"=dword:00000edb", Buffer::Dword, {ERROR_SUCCESS, 3803, L""}},
      {"\"v\"=dword:00000edb", Buffer::Wchar32, {ERROR_SUCCESS, 0, L"\x0edb"}},
      {"\"v\"=hex:34,12", Buffer::Dword, {ERROR_SUCCESS, 0x1234, L""}},
      {"\"v\"=hex:34,12", Buffer::Wchar32, {ERROR_SUCCESS, 0, L"\x1234"}},
      {"\"v\"=hex(0):", Buffer::Dword, {ERROR_SUCCESS, 0, L""}},
      {"\"v\"=\"" + longText + "\"", Buffer::Wchar32, {ERROR_MORE_DATA, 0, L""}},
      {"\"v\"=\"" + longText + "\"", Buffer::Wchar1024, {ERROR_SUCCESS, 0, std::wstring(40, L'x')}},
      {"\"v\"=\"" + tooLong + "\"", Buffer::Wchar1024, {ERROR_MORE_DATA, 0, L""}},
  };
  for (const DataCase& c : cases) {
    // The buffer shows in the trace as its position in the enum: 0 for Dword, 1 for Wchar32, 2 for
    // Wchar1024.
    SCOPED_TRACE(c.line + " into buffer " + std::to_string(static_cast<int>(c.buffer)));
    WriteRegistry(std::string(kHeader) + kKeyLine + c.line + "\r\n");
    const Reading r = ReadInto(c.buffer);
    EXPECT_EQ(r.status, c.windows.status);
    if (r.status != ERROR_SUCCESS) continue;
    EXPECT_EQ(r.number, c.windows.number);
    EXPECT_EQ(r.text, c.windows.text);
  }
}

TEST_F(Registry, FileIsReadOncePerProcess) {
  WriteRegistry(std::string(kHeader) + kKeyLine + "\"v\"=\"first\"\r\n");
  EXPECT_EQ(Units(QueryValue(kKey, L"v")), std::wstring(L"first\0", 6));
  // Written behind the process's back: its machine does not change.
  WriteFile(prefix_ + "/system.reg", std::string(kHeader) + kKeyLine + "\"v\"=\"second\"\r\n");
  EXPECT_EQ(Units(QueryValue(kKey, L"v")), std::wstring(L"first\0", 6));
  // The direct reader has to answer from the same held copy as the Windows calls.
  EXPECT_EQ(platform::ReadMachineString(kKey, L"v"), L"first");
}

// Runs body in a child whose address space may grow only by `headroom`
// bytes; the child's exit code (or 128 + the signal that ended it).
int InLimitedChild(size_t headroom, const std::function<int()>& body) {
  // The first field of statm is the process's total size in pages. It is read before the fork, so
  // the child starts with about this much already in use.
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const pid_t child = fork();
  if (child == 0) {
    // RLIMIT_AS bounds the whole address space and not just new memory, so the present size is
    // added to the headroom.
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
    const rlimit rl{limit, limit};
    // 100 lies outside the codes the bodies return, so a failed setup is not taken for a test
    // result.
    if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(100);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  // An abort, signal 6, comes back as 134, so a crash in the child differs from the small codes of
  // the bodies.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#if defined(__SANITIZE_ADDRESS__)
// GTEST_SKIP returns from the function it stands in, so this has to be a macro used in the test
// body itself.
#define SKIP_UNDER_ADDRESS_LIMITS() GTEST_SKIP() << "the address sanitizer needs an unlimited address space"
#else
#define SKIP_UNDER_ADDRESS_LIMITS() (void)0
#endif

constexpr size_t kMiB = 1024 * 1024;

TEST_F(Registry, DeepKeyTakesMemoryInProportionToTheFile) {
  SKIP_UNDER_ADDRESS_LIMITS();
  // 20000 levels of two characters each. If every level held its full path, the paths alone would
  // take about 400 MB, far more than the child's headroom of 64 MiB.
  std::string path = "[HKEY_LOCAL_MACHINE";
  for (int i = 0; i < 20000; ++i) path += "\\a";
  WriteRegistry(std::string(kHeader) + path + "]\r\n\"v\"=\"deep\"\r\n");  // 40 KB
  std::wstring deepKey = L"a";
  for (int i = 1; i < 20000; ++i) deepKey += L"\\a";
  // The registry is first queried inside the child, so that reading the file counts against the
  // limit. A copy already read by the parent would be inherited through the fork.
  const int result = InLimitedChild(64 * kMiB, [&] {
    HKEY handle = nullptr;
    // The deep key alternates a and backslash, so its first 19999 units end on an a and name the
    // key 10000 levels down.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, deepKey.substr(0, 19999).c_str(), 0, KEY_READ, &handle) !=
        ERROR_SUCCESS) {
      return 1;  // an ancestor halfway down
    }
    RegCloseKey(handle);
    return Units(QueryValue(deepKey.c_str(), L"v")) == std::wstring(L"deep\0", 5) ? 0 : 2;
  });
  EXPECT_EQ(result, 0);
}

TEST_F(Registry, FileThatCannotBeHeldIsAnEmptyRegistry) {
  SKIP_UNDER_ADDRESS_LIMITS();
  // 16 MB of valid keys in a process that can hold the bytes but not the hive.
  std::string file = std::string(kHeader) + kKeyLine + "\"v\"=\"x\"\r\n";
  // The key under test stands at the start of the file, before the filler. Its absence in the
  // child then shows that running out of memory drops the whole registry and not just the part
  // that did not fit.
  for (int i = 0; file.size() < 16 * kMiB; ++i) {
    file += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Filler\\K" + std::to_string(i) + "]\r\n\"a\"=dword:00000001\r\n";
  }
  WriteRegistry(file);
  const int result = InLimitedChild(32 * kMiB, [] {
    HKEY handle = nullptr;
    // The open has to fail like one for a missing key. An allocation failure that escaped would
    // end the child with a signal and give neither 0 nor 1.
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &handle) == ERROR_FILE_NOT_FOUND ? 0 : 1;
  });
  EXPECT_EQ(result, 0);
  // With room enough, the same file reads in full.
  EXPECT_EQ(Units(QueryValue(kKey, L"v")), std::wstring(L"x\0", 2));
}

}  // namespace
}  // namespace posix_test
