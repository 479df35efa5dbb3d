# Unit tests of app/ (start-up code): readings from given texts and answers,
# and the environment on temporary prefixes.
if(TARGET veltro_app AND TARGET platform_posix)
  add_executable(app_unit_tests
    ${CMAKE_CURRENT_LIST_DIR}/app_command_line_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_windows_version_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_launcher_utils_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_startup_records_test.cpp
  )
  target_link_libraries(app_unit_tests PRIVATE veltro_app platform_posix GTest::gtest_main)
  gtest_discover_tests(app_unit_tests TEST_PREFIX "app." DISCOVERY_TIMEOUT 30)
endif()
