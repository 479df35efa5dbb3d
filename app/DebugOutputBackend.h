// Debugger output for Boost.Log: the library offers this backend only on
// Windows, so the program carries its own, written on the Windows API.
#pragma once

#include <boost/log/attributes/attribute_value_set.hpp>
#include <boost/log/core/record_view.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>

#include <string>

// Hands each formatted record, as it is and without a line end, to
// OutputDebugStringA.
class DebugOutputBackend
    : public boost::log::sinks::basic_formatted_sink_backend<
          char, boost::log::sinks::concurrent_feeding> {
 public:
  void consume(const boost::log::record_view& record, const string_type& formattedMessage);
};

// Sink filter asking anew for every record whether a debugger is attached, so
// a debugger attached in the middle of a run sees the records from then on.
struct DebuggerPresentFilter {
  bool operator()(const boost::log::attribute_value_set& values) const;
};
