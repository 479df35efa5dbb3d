# veltro_log: the logging set-up (LogManager, its debugger backend and the
# narrowing of wide text for records).
# Static archives: most starts end at the run-once flag rule, and loading
# Boost's shared libraries (with the ICU that Boost.Regex pulls in) would cost
# several times what the rest of such a start does.
set(Boost_USE_STATIC_LIBS ON)
find_package(Boost 1.74 REQUIRED COMPONENTS log log_setup thread filesystem system date_time)

add_library(veltro_log STATIC
  ${CMAKE_CURRENT_LIST_DIR}/LogManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DebugOutputBackend.cpp
)
target_include_directories(veltro_log PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(veltro_log
  PRIVATE VELTRO_SYSLOG_HOST="${VELTRO_SYSLOG_HOST}")
target_link_libraries(veltro_log PUBLIC
  Boost::log Boost::log_setup Boost::thread Boost::filesystem Boost::system Boost::date_time
  platform_posix)
