# Unit tests of the launcher window and its actions on the headless backend.
# The shell calls pass through a recorder of the test (--wrap) on their way
# to the real shell execution, which starts a stand-in main application.
if(TARGET veltro_launcher AND TARGET veltro_entry AND TARGET veltro_host AND TARGET platform_headless)
  add_executable(launcher_unit_tests
    ${CMAKE_CURRENT_LIST_DIR}/launcher_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/launcher_launch_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/launcher_log_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/launcher_window_test.cpp
  )
  target_include_directories(launcher_unit_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  # The entry provides the process-wide objects the command line readings
  # use; its WinMain is never called here.
  target_link_libraries(launcher_unit_tests PRIVATE
    veltro_launcher veltro_entry veltro_host platform_headless GTest::gtest_main)
  target_link_options(launcher_unit_tests PRIVATE "LINKER:--wrap=ShellExecuteExW")
  gtest_discover_tests(launcher_unit_tests TEST_PREFIX "launcher." DISCOVERY_TIMEOUT 30
    PROPERTIES LABELS unit)
endif()
