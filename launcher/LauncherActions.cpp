// The launcher actions that the page calls on its external object: start the
// main application elevated, quit, and write the page's messages to the log.
// They are members of HtmlControl but need the command line and the logging,
// which only the launcher has.
#include <windows.h>

#include <boost/log/trivial.hpp>

#include <string>

#include "CommandLineParser.h"
#include "HtmlControl.h"
#include "LauncherUtils.h"
#include "LogText.h"
#include "Product.h"
#include "ScriptArguments.h"

namespace {

// The default main application: the product word's executable in the
// launcher folder at the root of the system drive.
std::wstring DefaultMainApplicationPath() {
  LauncherUtils& utils = LauncherUtils::GetInstance();
  const std::wstring word = utils.ToWide(product::kProductWord);
  return utils.GetSystemDrive() + L"\\" + word + L"\\" + word + product::kMainApplicationExtension;
}

// A text argument up to its first NUL; a null string, a missing argument or
// one of another type is the empty text.
std::wstring TextArgument(const DISPPARAMS* params, UINT k) {
  const wchar_t* text = nullptr;
  if (!script_arguments::ReadText(script_arguments::At(params, k), &text) || text == nullptr) return {};
  return text;
}

}  // namespace

void HtmlControl::LaunchVeltro(DISPPARAMS*, VARIANT*) {
  CommandLineParser& commandLine = CommandLineParser::GetInstance();
  std::wstring path = DefaultMainApplicationPath();
  const std::wstring given = commandLine.GetVeltroPath();
  if (!given.empty()) path = given;
  const std::wstring arguments = commandLine.GetArguments();

  SHELLEXECUTEINFOW execution = {};
  execution.cbSize = sizeof(execution);
  execution.fMask = SEE_MASK_NOCLOSEPROCESS;
  execution.hwnd = nullptr;
  execution.lpVerb = L"runas";
  execution.lpFile = path.c_str();
  execution.lpParameters = arguments.c_str();
  execution.lpDirectory = nullptr;
  execution.nShow = SW_SHOW;
  const BOOL started = ShellExecuteExW(&execution);
  const DWORD error = started ? ERROR_SUCCESS : GetLastError();
  // The launcher neither waits for the application nor reads its exit code.
  if (execution.hProcess != nullptr) CloseHandle(execution.hProcess);

  PostQuitMessage(-1);
  // A refused elevation or a missing application is logged as what it is.
  if (started) {
    BOOST_LOG_TRIVIAL(info) << "Exiting now... Just launched Veltro through command line [" << ToLogText(path)
                            << " " << ToLogText(arguments) << "].";
  } else {
    BOOST_LOG_TRIVIAL(error) << "Could not launch Veltro through command line [" << ToLogText(path) << " "
                             << ToLogText(arguments) << "], error " << error << ".";
  }
}

void HtmlControl::Quit(DISPPARAMS*, VARIANT*) {
  BOOST_LOG_TRIVIAL(info) << "User trying to close Launcher, exiting now...";
  PostQuitMessage(0);
}

void HtmlControl::UILog(DISPPARAMS* params, VARIANT*) {
  const UINT count = script_arguments::Count(params);
  if (count != 2) {
    BOOST_LOG_TRIVIAL(error) << "UILog() JS call made from UI with invalid number of parameters: " << count;
    return;
  }
  const std::wstring level = TextArgument(params, 1);
  const std::wstring message = TextArgument(params, 2);
  if (level == L"error") {
    BOOST_LOG_TRIVIAL(error) << "UI-ERROR: \"" << ToLogText(message) << "\"";
  } else {
    BOOST_LOG_TRIVIAL(info) << "UI-INFO: \"" << ToLogText(message) << "\"";
  }
}
