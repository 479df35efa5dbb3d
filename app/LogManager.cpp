#include "LogManager.h"

#include "DebugOutputBackend.h"
#include "LogText.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/log/core.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/syslog_backend.hpp>
#include <boost/log/sinks/text_file_backend.hpp>
#include <boost/log/trivial.hpp>
#include <boost/log/utility/exception_handler.hpp>
#include <boost/log/utility/setup/common_attributes.hpp>
#include <boost/log/utility/setup/console.hpp>
#include <boost/log/utility/setup/file.hpp>
#include <boost/log/utility/setup/formatter_parser.hpp>
#include <boost/make_shared.hpp>
#include <boost/system/error_code.hpp>

#include <ios>
#include <iostream>

#include <platform_paths.h>

namespace logging = boost::log;
namespace sinks = boost::log::sinks;
namespace expr = boost::log::expressions;
namespace keywords = boost::log::keywords;

namespace {

constexpr char kFileNameSuffix[] = "-%Y-%m-%d_%H-%M-%S.log";
constexpr unsigned long kRotationSize = 10485760;  // 10 MiB
constexpr char kFileFormat[] = "[%TimeStamp%] %Severity% %Message%";
constexpr char kConsoleFormat[] = "%Message%";
constexpr char kSyslogMessageFormat[] = "VeltroLauncher-%1%-%2%: %3% - %4%";
constexpr unsigned short kSyslogPort = 52962;
constexpr char kSyslogPortText[] = "52962";
constexpr char kSyslogLevelAttribute[] = "LoggingLevel";

// The remote endpoint's host is a build setting; empty means no remote log.
#ifndef VELTRO_SYSLOG_HOST
#define VELTRO_SYSLOG_HOST ""
#endif
constexpr char kSyslogHost[] = VELTRO_SYSLOG_HOST;

// The base keeps the low 8 bits of each unit, as the narrow file API would
// receive it; the machine prefix then places the Windows path on the host.
std::string MakeFileNamePattern(const std::wstring& logBasePath) {
  std::wstring lowBytes;
  lowBytes.reserve(logBasePath.size());
  for (wchar_t unit : logBasePath) lowBytes.push_back(static_cast<wchar_t>(unit & 0xFF));
  return HostPathFromWindows(lowBytes) + kFileNameSuffix;
}

// A numeric host is taken as it is; a name is resolved once, IPv4 only.
bool ResolveSyslogHost(const std::string& host, boost::asio::ip::address_v4& address) {
  boost::system::error_code error;
  address = boost::asio::ip::make_address_v4(host, error);
  if (!error) return true;

  boost::asio::io_context context;
  boost::asio::ip::udp::resolver resolver(context);
  const auto results = resolver.resolve(boost::asio::ip::udp::v4(), host, kSyslogPortText,
                                        boost::asio::ip::udp::resolver::numeric_service, error);
  if (error || results.empty()) return false;
  address = results.begin()->endpoint().address().to_v4();
  return true;
}

// A failing sink (a folder that cannot be made, a file that cannot be opened,
// a datagram that cannot be sent) drops the record for itself only: the other
// sinks still get it, the statement returns normally, and the sink is tried
// again with the next record. The sink's own handler also covers its filter.
template <typename Sink>
void KeepFailuresInside(const boost::shared_ptr<Sink>& sink) {
  sink->set_exception_handler(logging::make_exception_suppressor());
}

// A line of the file or of standard output: the format applied, then CR and
// LF shown in their visible form, so that a message cannot end its line and
// forge another. Only the message can hold them.
class VisibleLineEnds {
 public:
  explicit VisibleLineEnds(const char* format) : format_(logging::parse_formatter(format)) {}

  void operator()(const logging::record_view& record, logging::formatting_ostream& out) const {
    std::string line;
    logging::formatting_ostream lineOut(line);
    format_(record, lineOut);
    lineOut.flush();
    out << WithVisibleLineEnds(line);
  }

 private:
  logging::formatter format_;
};

template <typename Sink>
void AddLineSink(const boost::shared_ptr<Sink>& sink, const char* format) {
  sink->set_formatter(VisibleLineEnds(format));
  KeepFailuresInside(sink);
}

}  // namespace

LogManager& LogManager::GetInstance() {
  static LogManager instance;
  return instance;
}

void LogManager::Initialize(const std::wstring& logBasePath, const std::wstring& serial,
                            const std::wstring& version, bool remoteLogging) {
  const auto core = logging::core::get();
  // The core skips a sink that throws and goes on with the others; this
  // handler keeps whatever else a record's delivery raises inside logging.
  core->set_exception_handler(logging::make_exception_suppressor());

  // Appending keeps the lines of an earlier start whose file got the same name.
  AddLineSink(logging::add_file_log(keywords::file_name = MakeFileNamePattern(logBasePath),
                                    keywords::rotation_size = kRotationSize,
                                    keywords::time_based_rotation = sinks::file::rotation_at_time_point(0, 0, 0),
                                    keywords::open_mode = std::ios_base::out | std::ios_base::app),
              kFileFormat);

  AddLineSink(logging::add_console_log(std::cout), kConsoleFormat);

  core->set_filter(logging::trivial::severity >= logging::trivial::info);
  logging::add_common_attributes();

  AddDebugOutputSink();
  if (remoteLogging) AddSyslogSink(serial, version);
}

void LogManager::Flush() { logging::core::get()->flush(); }

void LogManager::AddDebugOutputSink() {
  auto sink = boost::make_shared<sinks::synchronous_sink<DebugOutputBackend>>();
  sink->set_filter(DebuggerPresentFilter());
  KeepFailuresInside(sink);
  logging::core::get()->add_sink(sink);
}

void LogManager::AddSyslogSink(const std::wstring& serial, const std::wstring& version) {
  const std::string host = kSyslogHost;
  if (host.empty()) return;

  auto backend = boost::make_shared<sinks::syslog_backend>(
      keywords::facility = sinks::syslog::local0,
      keywords::use_impl = sinks::syslog::udp_socket_based,
      keywords::ip_version = sinks::v4);

  // Without an address for the endpoint the run goes on without remote log.
  boost::asio::ip::address_v4 address;
  if (!ResolveSyslogHost(host, address)) return;
  backend->set_target_address(boost::asio::ip::address(address), kSyslogPort);

  backend->set_severity_mapper(sinks::syslog::direct_severity_mapping<int>(kSyslogLevelAttribute));

  auto sink = boost::make_shared<sinks::synchronous_sink<sinks::syslog_backend>>(backend);
  sink->set_formatter(expr::format(kSyslogMessageFormat) % ToLogText(version) % ToLogText(serial) %
                      logging::trivial::severity % expr::smessage);
  KeepFailuresInside(sink);
  logging::core::get()->add_sink(sink);
}
