/*
 * Passes formatted log records to the Windows debug output and tells through IsDebuggerPresent
 * whether a debugger is attached.
 */
#include "DebugOutputBackend.h"

#include <windows.h>

void DebugOutputBackend::consume(const boost::log::record_view& /*record*/,
                                 const string_type& formattedMessage) {
  OutputDebugStringA(formattedMessage.c_str());
}

bool DebuggerPresentFilter::operator()(const boost::log::attribute_value_set& /*values*/) const {
  return IsDebuggerPresent() != FALSE;
}
