// Narrow text for log records. Boost.Log converts wide text with the global
// locale, which in the classic "C" locale throws on anything beyond ASCII; the
// program narrows wide values itself before streaming them into a record.
#pragma once

#include <string>

// Each UTF-16 unit from 0 to 255 becomes the byte of the same value (ISO 8859-1);
// a unit above 255 becomes '?'.
std::string ToLogText(const std::wstring& text);

// A formatted line for the file or standard output: CR becomes "<CR>" and LF
// "<LF>", so that a record stays one line whatever its message holds.
std::string WithVisibleLineEnds(const std::string& line);
