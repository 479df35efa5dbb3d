# Tests of the GTK/WebKitGTK window backend. The display tests run under
# run-under-x.sh (Xvfb, D-Bus session, xfwm4), one process per test.
if(NOT VELTRO_WITH_GTK)
  return()
endif()

set(gtk_test_dir ${CMAKE_CURRENT_LIST_DIR})
set(gtk_page_dir ${gtk_test_dir}/gtk_page)
set(gtk_gen_dir ${CMAKE_CURRENT_BINARY_DIR}/gtk_page)
file(MAKE_DIRECTORY ${gtk_gen_dir})

# Debian's Python carries fonttools (python3-fonttools); a Python of the
# user's own may not.
find_program(GTK_TEST_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
find_program(GTK_TEST_MKEOT mkeot REQUIRED)

# The test font: generated, then wrapped as an uncompressed EOT.
add_custom_command(
  OUTPUT ${gtk_gen_dir}/widetest.ttf
  COMMAND ${GTK_TEST_PYTHON} ${gtk_page_dir}/make_test_font.py ${gtk_gen_dir}/widetest.ttf
  DEPENDS ${gtk_page_dir}/make_test_font.py
  VERBATIM)
add_custom_command(
  OUTPUT ${gtk_gen_dir}/widetest.eot
  COMMAND sh -c "\"$0\" \"$1\" > \"$2\"" ${GTK_TEST_MKEOT} ${gtk_gen_dir}/widetest.ttf
          ${gtk_gen_dir}/widetest.eot
  DEPENDS ${gtk_gen_dir}/widetest.ttf
  VERBATIM)

veltro_add_resources(gtk_test_page EMBED
  RC ${gtk_page_dir}/test_page.rc
  OUTPUT ${gtk_gen_dir}/test_page.res
  INCLUDE_DIRS ${gtk_page_dir} ${gtk_gen_dir}
  DEPENDS ${gtk_page_dir}/index.html ${gtk_page_dir}/frame.html ${gtk_page_dir}/test.js
          ${gtk_gen_dir}/widetest.eot)

add_executable(platform_gtk_display_tests ${gtk_test_dir}/gtk_browser_test.cpp
  ${gtk_test_dir}/gtk_host_window_test.cpp ${gtk_test_dir}/gtk_display_support.cpp
  $<TARGET_OBJECTS:gtk_test_page>)
# The shared window core calls back into the backend (Backend()): the two
# archives depend on each other.
set(gtk_backend_libs "$<LINK_GROUP:RESCAN,platform_gtk,platform_shared>")
# HtmlControl too: its window operations are tested in real windows.
target_link_libraries(platform_gtk_display_tests PRIVATE veltro_host ${gtk_backend_libs}
                      GTest::gtest_main)

# Every test runs alone on its own X server: the wrapper is the emulator of
# both the listing and each test. Listed when the tests run, so that building
# needs no X server.
set_target_properties(platform_gtk_display_tests PROPERTIES
  CROSSCOMPILING_EMULATOR ${gtk_test_dir}/run-under-x.sh)
gtest_discover_tests(platform_gtk_display_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS display TIMEOUT 60)

add_executable(platform_gtk_tests ${gtk_test_dir}/gtk_res_url_test.cpp
                                  ${gtk_test_dir}/gtk_no_display_test.cpp)
target_link_libraries(platform_gtk_tests PRIVATE ${gtk_backend_libs} GTest::gtest_main)
gtest_discover_tests(platform_gtk_tests DISCOVERY_TIMEOUT 30)
