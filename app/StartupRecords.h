// The message texts of the records that a start writes, narrowed for the log.
#pragma once

#include <string>

// "<product>Launcher v.<version> starting on <name> through command [<line>] osdiag=[<diagnosis>]"
std::string StartRecordText(const std::wstring& version, const std::wstring& windowsName,
                            const std::wstring& commandLine, const std::wstring& diagnostics);

// "Veltro path in args is detected at [<path>]", also for an empty path.
std::string PathRecordText(const std::wstring& veltroPath);

// "<product>Launcher was ran in repetition. Ignoring this launch and exiting now..."
std::string RepetitionRecordText();
