/*
 * Builds the messages of the start-up records by joining fixed words, the product word and values
 * narrowed with ToLogText.
 */
#include "StartupRecords.h"

#include "LogText.h"
#include "Product.h"

std::string StartRecordText(const std::wstring& version, const std::wstring& windowsName,
                            const std::wstring& commandLine, const std::wstring& diagnostics) {
  // No blank follows the product word, so the record begins with "QuarnelLauncher v.".
  std::string text = product::kProductWord;
  text += "Launcher v.";
  text += ToLogText(version);
  text += " starting on ";
  text += ToLogText(windowsName);
  text += " through command [";
  text += ToLogText(commandLine);
  text += "]";
  text += " osdiag=[";
  text += ToLogText(diagnostics);
  text += "]";
  return text;
}

std::string PathRecordText(const std::wstring& veltroPath) {
  return "Veltro path in args is detected at [" + ToLogText(veltroPath) + "]";
}

std::string RepetitionRecordText() {
  // The std::string makes + join texts; two plain character arrays cannot be added.
  return std::string(product::kProductWord) + "Launcher was ran in repetition. Ignoring this launch and exiting now...";
}
