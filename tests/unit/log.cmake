# Logging: ToLogText in process; every sink test runs log_probe, since setting
# logging up attaches sinks to the process-wide core.
if(TARGET veltro_log)
  add_executable(log_text_tests ${CMAKE_CURRENT_LIST_DIR}/log_text_test.cpp)
  target_link_libraries(log_text_tests PRIVATE veltro_log GTest::gtest_main)
  gtest_discover_tests(log_text_tests TEST_PREFIX log.)

  add_executable(log_probe ${CMAKE_CURRENT_LIST_DIR}/log_probe.cpp)
  target_link_libraries(log_probe PRIVATE veltro_log)

  add_library(log_probe_runner STATIC ${CMAKE_CURRENT_LIST_DIR}/log_probe_runner.cpp)
  target_include_directories(log_probe_runner PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_compile_definitions(log_probe_runner PRIVATE LOG_PROBE_PATH="$<TARGET_FILE:log_probe>")
  add_dependencies(log_probe_runner log_probe)

  add_executable(log_sink_tests
    ${CMAKE_CURRENT_LIST_DIR}/log_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/log_debugger_test.cpp)
  target_link_libraries(log_sink_tests PRIVATE log_probe_runner GTest::gtest_main)
  gtest_discover_tests(log_sink_tests TEST_PREFIX log.)

  # The datagrams go to the build's endpoint host; only a loopback build can
  # receive them. Every test receiving on the port shares the lock.
  if(VELTRO_SYSLOG_HOST STREQUAL "127.0.0.1")
    add_executable(log_syslog_tests ${CMAKE_CURRENT_LIST_DIR}/log_syslog_test.cpp)
    target_link_libraries(log_syslog_tests PRIVATE log_probe_runner GTest::gtest_main)
    # A fixed clock for the probe, to see a day of the month below 10; the
    # test skips when the library is missing.
    find_file(VELTRO_FAKETIME_LIBRARY libfaketime.so.1
      PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/faketime /usr/lib/faketime NO_DEFAULT_PATH)
    if(NOT VELTRO_FAKETIME_LIBRARY)
      set(faketime_library "")
    else()
      set(faketime_library "${VELTRO_FAKETIME_LIBRARY}")
    endif()
    target_compile_definitions(log_syslog_tests PRIVATE FAKETIME_LIBRARY="${faketime_library}")
    gtest_discover_tests(log_syslog_tests TEST_PREFIX log. PROPERTIES RESOURCE_LOCK syslog_port_52962)
  endif()
endif()
