# Unit tests of app/ (start-up code): readings from given texts and answers,
# and the environment on temporary prefixes.
if(TARGET veltro_app AND TARGET veltro_launcher AND TARGET veltro_entry AND TARGET veltro_host
   AND TARGET platform_headless)
  add_executable(app_unit_tests
    ${CMAKE_CURRENT_LIST_DIR}/app_command_line_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_windows_version_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_launcher_utils_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_startup_records_test.cpp
  )
  # SerialSwitch is the program's own, from the entry's object (its WinMain
  # is never called here). The entry needs a window backend to link, and
  # nothing here calls the backend before the shared window code does.
  target_link_libraries(app_unit_tests PRIVATE
    veltro_app veltro_launcher veltro_entry veltro_host
    "$<LINK_GROUP:RESCAN,platform_shared,platform_headless>" GTest::gtest_main)
  gtest_discover_tests(app_unit_tests TEST_PREFIX "app." DISCOVERY_TIMEOUT 30)
endif()
