# Unit tests of host/ (HtmlControl, its dispatch and window operations) and of
# the shared window core under it, on the headless backend. The launcher
# actions that HtmlControl registers are defined in veltro_launcher.
if(TARGET veltro_host AND TARGET platform_headless AND TARGET veltro_launcher AND TARGET veltro_entry)
  add_executable(host_unit_tests
    ${CMAKE_CURRENT_LIST_DIR}/host_dispatch_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/host_window_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/host_modal_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/host_platform_core_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/host_browser_control_test.cpp
  )
  target_include_directories(host_unit_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  # The launcher actions that HtmlControl registers are the launcher's
  # objects; they read the command line through the process-wide objects of
  # the program's entry (its WinMain is never called here).
  target_link_libraries(host_unit_tests PRIVATE
    veltro_launcher veltro_entry veltro_host platform_headless GTest::gtest_main)
  gtest_discover_tests(host_unit_tests TEST_PREFIX "host." DISCOVERY_TIMEOUT 30)
endif()
