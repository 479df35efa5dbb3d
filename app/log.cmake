# veltro_log: the logging set-up (LogManager, its debugger backend and the
# narrowing of wide text for records).
find_package(Boost 1.74 REQUIRED COMPONENTS log log_setup thread filesystem system date_time)

add_library(veltro_log STATIC
  ${CMAKE_CURRENT_LIST_DIR}/LogManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DebugOutputBackend.cpp
)
target_include_directories(veltro_log PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# Debian's Boost.Log is built as a shared library; its headers must know.
target_compile_definitions(veltro_log
  PUBLIC BOOST_LOG_DYN_LINK
  PRIVATE VELTRO_SYSLOG_HOST="${VELTRO_SYSLOG_HOST}")
target_link_libraries(veltro_log PUBLIC
  Boost::log Boost::log_setup Boost::thread Boost::filesystem Boost::system Boost::date_time
  platform_posix)
