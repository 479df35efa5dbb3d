/*
 * Pins the exact text of three startup records, from the start line with its version, system,
 * command line and diagnosis to the path and repeated-launch messages. Expected strings are
 * spelled out in full, so a changed space or bracket fails a test.
 */
#include <gtest/gtest.h>

#include <string>

#include "StartupRecords.h"

namespace {

TEST(StartupRecords, StartRecord) {
  EXPECT_EQ(StartRecordText(L"26.5.16.0", L"Windows 10 Creators", L"VeltroLauncher.exe",
                            L"gv=6.2.9200 rtl=10.0.19045 ntv=10.0.19045 reg=19045 regver=6.3 regmaj=10 ubr=3803 "
                            L"src=ntv ntv_agrees=1"),
            "QuarnelLauncher v.26.5.16.0 starting on Windows 10 Creators through command [VeltroLauncher.exe] "
            "osdiag=[gv=6.2.9200 rtl=10.0.19045 ntv=10.0.19045 reg=19045 regver=6.3 regmaj=10 ubr=3803 src=ntv "
            "ntv_agrees=1]");
}

TEST(StartupRecords, CommandLineIsNarrowedUnitByUnit) {
  // U+00E9 fits in one byte and comes out as \xE9. U+0101 does not fit and comes out as '?', not
  // as its low byte 0x01.
  const std::wstring line = std::wstring(L"\"C:\\A\\L.exe\" /VQLTSERIAL ") + wchar_t(0x00E9) + wchar_t(0x0101);
  EXPECT_EQ(StartRecordText(L"1", L"W", line, L""),
            "QuarnelLauncher v.1 starting on W through command [\"C:\\A\\L.exe\" /VQLTSERIAL \xE9?] osdiag=[]");
}

TEST(StartupRecords, PathRecord) {
  EXPECT_EQ(PathRecordText(L""), "Veltro path in args is detected at []");
  EXPECT_EQ(PathRecordText(L"D:\\Main App\\Main.exe"), "Veltro path in args is detected at [D:\\Main App\\Main.exe]");
}

TEST(StartupRecords, RepetitionRecord) {
  EXPECT_EQ(RepetitionRecordText(), "QuarnelLauncher was ran in repetition. Ignoring this launch and exiting now...");
}

}  // namespace
