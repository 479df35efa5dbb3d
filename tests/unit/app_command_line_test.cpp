#include <gtest/gtest.h>

#include <string>

#include "CommandLineParser.h"
#include "LauncherUtils.h"

namespace {

using command_line::ArgumentsFrom;
using command_line::SerialFrom;
using command_line::UpperCaseUnit;
using command_line::UpperCaseUnits;
using command_line::VeltroPathFrom;

const wchar_t kModulePath[] = LR"(C:\Apps\Launcher.exe)";

struct ReadingCase {
  const wchar_t* commandLine;
  const wchar_t* arguments;
  const wchar_t* veltroPath;
  const wchar_t* serial;
  const wchar_t* modulePath = kModulePath;
};

const ReadingCase kReadingCases[] = {
    {LR"("C:\Apps\Launcher.exe" /VQLTSERIAL AB12 /VELTROPATH "D:\Main App\Main.exe")",
     LR"( /VQLTSERIAL AB12 /VELTROPATH "D:\Main App\Main.exe")", LR"(D:\Main App\Main.exe)", L"AB12"},
    // Bare candidate in another letter case.
    {LR"(c:\apps\LAUNCHER.EXE /veltropath D:\Main\Main.exe)", LR"( /veltropath D:\Main\Main.exe)",
     LR"(D:\Main\Main.exe)", L""},
    // Quoted alternate.
    {LR"("C:/Apps/Launcher.exe" -x)", L" -x", L"", L""},
    // No candidate occurs: the whole line.
    {L"Launcher.exe /VQLTSERIAL AB12", L"Launcher.exe /VQLTSERIAL AB12", L"", L"AB12"},
    // The path value runs to the end of the line.
    {LR"("C:\Apps\Launcher.exe" /VELTROPATH "D:\Main\Main.exe" /VQLTSERIAL AB12)",
     LR"( /VELTROPATH "D:\Main\Main.exe" /VQLTSERIAL AB12)", LR"(D:\Main\Main.exe" /VQLTSERIAL AB12)", L"AB12"},
    // Quotes mean nothing to the serial.
    {LR"("C:\Apps\Launcher.exe" /VQLTSERIAL "AB 12")", LR"( /VQLTSERIAL "AB 12")", L"", L"\"AB"},
    {LR"("C:\Apps\Launcher.exe" /vqltserialAB12 /VELTROPATH=D:\Main\Main.exe)",
     LR"( /vqltserialAB12 /VELTROPATH=D:\Main\Main.exe)", LR"(=D:\Main\Main.exe)", L"AB12"},
    {LR"("C:\Apps\Launcher.exe" /VELTROPATHS "D:\Main")", LR"( /VELTROPATHS "D:\Main")", LR"(S "D:\Main)", L""},
    // Only the first occurrence of a switch counts.
    {LR"("C:\Apps\Launcher.exe" /VQLTSERIAL A /VQLTSERIAL B /VELTROPATH a /VELTROPATH b)",
     L" /VQLTSERIAL A /VQLTSERIAL B /VELTROPATH a /VELTROPATH b", L"a /VELTROPATH b", L"A"},
    {LR"("C:\Apps\Launcher.exe"/VELTROPATH D:\Main\Main.exe)", LR"(/VELTROPATH D:\Main\Main.exe)",
     LR"(D:\Main\Main.exe)", L""},
    // The quoted candidate is tried first and wins, though the bare one lies further left.
    {LR"(C:\Apps\Launcher.exe /VELTROPATH "C:\Apps\Launcher.exe")", L"", LR"(C:\Apps\Launcher.exe)", L""},
    {LR"("C:\Apps\Launcher.exe")", L"", L"", L""},

    // Switches followed by nothing that counts.
    {LR"("C:\Apps\Launcher.exe" /VQLTSERIAL )" L"\t \t", L" /VQLTSERIAL \t \t", L"", L""},
    {LR"("C:\Apps\Launcher.exe" /VQLTSERIAL)", L" /VQLTSERIAL", L"", L""},
    {LR"("C:\Apps\Launcher.exe" /VELTROPATH )" L"\t\"\" \"", L" /VELTROPATH \t\"\" \"", L"", L""},
    {LR"("C:\Apps\Launcher.exe" /VELTROPATH)", L" /VELTROPATH", L"", L""},
    // Tabs separate the serial like blanks.
    {LR"("C:\Apps\Launcher.exe" /VQLTSERIAL)" L"\t\tAB12\tCD", L" /VQLTSERIAL\t\tAB12\tCD", L"", L"AB12"},
    // A switch inside another switch's value is found like any other.
    {LR"("C:\Apps\Launcher.exe" /VELTROPATH D:\Main.exe /VQLTSERIAL S1)", LR"( /VELTROPATH D:\Main.exe /VQLTSERIAL S1)",
     LR"(D:\Main.exe /VQLTSERIAL S1)", L"S1"},
    // Started by a relative path: no candidate, the whole line.
    {LR"(.\Launcher.exe /x)", LR"(.\Launcher.exe /x)", L"", L""},
    // An empty module path gives empty arguments, not the whole line.
    {LR"("C:\Apps\Launcher.exe" /x)", L"", L"", L"", L""},
    // A module path with both separators: its alternates have slashes only.
    {LR"("C:/Apps/Launcher.exe" /x)", L" /x", L"", L"", LR"(C:\Apps/Launcher.exe)"},
    // A module path with slashes only: its alternates have backslashes.
    {LR"(C:\Apps\Launcher.exe /x)", L" /x", L"", L"", L"C:/Apps/Launcher.exe"},
    // Neither separator: the alternates equal the candidates.
    {L"Launcher.exe /x", L" /x", L"", L"", L"Launcher.exe"},
};

void PrintTo(const ReadingCase& c, std::ostream* os) { *os << testing::PrintToString(std::wstring(c.commandLine)); }

class CommandLineReadings : public testing::TestWithParam<ReadingCase> {};

TEST_P(CommandLineReadings, GiveTheWorkedResults) {
  const ReadingCase& c = GetParam();
  EXPECT_EQ(ArgumentsFrom(c.commandLine, c.modulePath, false), c.arguments);
  EXPECT_EQ(VeltroPathFrom(c.commandLine), c.veltroPath);
  EXPECT_EQ(SerialFrom(c.commandLine, SerialSwitch), c.serial);
}

INSTANTIATE_TEST_SUITE_P(WorkedLines, CommandLineReadings, testing::ValuesIn(kReadingCases));

TEST(CommandLineArguments, TruncatedModulePathGivesWholeLine) {
  // The cut path would match the start of the real one and pass the rest of
  // the launcher's own path on as arguments.
  const std::wstring line = LR"("C:\Apps\Launcher.exe" /x)";
  EXPECT_EQ(ArgumentsFrom(line, LR"(C:\Apps\Launch)", true), line);
}

TEST(CaseRule, MapsEachUnitToOneUnit) {
  struct Unit {
    wchar_t in;
    wchar_t out;
  };
  const Unit units[] = {
      {L'a', L'A'},     {L'z', L'Z'},     {L'A', L'A'},     {L'`', L'`'},     {L'{', L'{'},
      {L'0', L'0'},     {0x00E9, 0x00E9},  // below U+0100 only a to z change
      {0x00FF, 0x00FF}, {0x00B5, 0x00B5}, {0x0101, 0x0100},  // from U+0100 through LCMapStringEx
      {0x03C3, 0x03A3}, {0x0430, 0x0410}, {0x0100, 0x0100}, {0xFFFF, 0xFFFF},
  };
  for (const Unit& u : units) {
    EXPECT_EQ(static_cast<unsigned>(UpperCaseUnit(u.in)), static_cast<unsigned>(u.out))
        << std::hex << static_cast<unsigned>(u.in);
  }
  const std::wstring mixed = {L'a', 0x00E9, 0x0101, L'/', 0xFFFF};
  EXPECT_EQ(UpperCaseUnits(mixed), (std::wstring{L'A', 0x00E9, 0x0100, L'/', 0xFFFF}));
}

TEST(CaseRule, DecidesWhetherTheModulePathMatches) {
  // é and É are different units under the rule, so the path does not occur.
  const std::wstring lowerE = std::wstring(LR"(C:\Apps\)") + wchar_t(0x00E9) + L".exe";
  const std::wstring upperELine = std::wstring(LR"(C:\Apps\)") + wchar_t(0x00C9) + L".exe /x";
  EXPECT_EQ(ArgumentsFrom(upperELine, lowerE, false), upperELine);

  // Above U+00FF the units meet through their upper-case forms.
  const std::wstring lowerA = std::wstring(LR"(C:\Apps\)") + wchar_t(0x0101) + L".exe";
  const std::wstring upperALine = std::wstring(LR"(C:\Apps\)") + wchar_t(0x0100) + L".exe /x";
  EXPECT_EQ(ArgumentsFrom(upperALine, lowerA, false), L" /x");
}

TEST(CaseRule, KeepsTheValueInItsOwnLetterCase) {
  const std::wstring line = std::wstring(L"x /veltroPath d:\\") + wchar_t(0x0101) + L"b";
  EXPECT_EQ(VeltroPathFrom(line), std::wstring(L"d:\\") + wchar_t(0x0101) + L"b");
}

}  // namespace
