// Program entry: the fixed order of start-up steps and the run-once flag rule.
#include <windows.h>

#include <atlbase.h>

#include <boost/log/trivial.hpp>

#include <string>

#include "CommandLineParser.h"
#include "LauncherUtils.h"
#include "LogManager.h"
#include "Product.h"
#include "StartupRecords.h"
#include "VeltroLauncherDlg.h"
#include "WindowsVersion.h"

// Static initialisation builds these two in this order, before WinMain; the
// serial reading needs the switch, the browser host's COM objects the module.
std::wstring SerialSwitch = L"/" + ToUpperCopy(GetAppId()) + L"SERIAL";
ATL::CComModule _Module;

bool QueryImprovementProgramConsent() { return LauncherUtils::GetInstance().IsJoinedImprovementProgram(); }

namespace {

// The product word's folder at the root of the system drive. The drive is
// asked afresh for every path.
std::wstring LauncherFolder() {
  LauncherUtils& utils = LauncherUtils::GetInstance();
  return utils.GetSystemDrive() + L"\\" + utils.ToWide(product::kProductWord);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const std::wstring logFolder = LauncherFolder() + L"\\" + product::kLogFolderName;
  // Read before logging exists; nothing about it is logged.
  const bool consent = QueryImprovementProgramConsent();
  const std::wstring version = LauncherUtils::GetInstance().GetVersion();
  const std::wstring serial = CommandLineParser::GetInstance().GetSerial();

  LogManager::GetInstance().Initialize(logFolder + L"\\" + product::kLogBaseName, serial, version, consent);

  WindowsVersion osVersion;
  if (!g_osVersionReady || osVersion.IsWindowsXp()) osVersion.Collect();

  const wchar_t* rawCommandLine = GetCommandLineW();
  const std::wstring commandLine = rawCommandLine != nullptr ? rawCommandLine : L"";

  BOOST_LOG_TRIVIAL(info) << StartRecordText(LauncherUtils::GetInstance().GetVersion(), osVersion.GetName(),
                                             commandLine, osVersion.GetDiagnostics());
  BOOST_LOG_TRIVIAL(info) << PathRecordText(CommandLineParser::GetInstance().GetVeltroPath());

  const std::wstring flagFile = LauncherFolder() + L"\\" + product::kRunOnceFlagName;
  if (!LauncherUtils::GetInstance().FileExists(flagFile)) {
    BOOST_LOG_TRIVIAL(info) << RepetitionRecordText();
    return 0;
  }
  // Deleting before the window opens means a crash or kill during the run
  // does not bring the window back at the next start.
  if (!DeleteFileW(flagFile.c_str())) return 0;

  // The window may run until a kill or a log-off: the records so far must be
  // on disk before it begins.
  LogManager::GetInstance().Flush();

  _Module.Init(nullptr, instance, &LIBID_ATLLib);
  {
    VeltroLauncherDlg window;
    window.DoModal(nullptr);  // 0 after Quit, -1 after the launch: either way the start is over
    // The browser host's COM objects hold the module while they live, so the
    // module ends before the window object does.
    _Module.Term();
  }
  return 0;
}
