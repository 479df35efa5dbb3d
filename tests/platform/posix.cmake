# Tests of the POSIX half of the Windows API stand-in, each on a temporary
# machine prefix of its own.
set(posix_test_dir ${CMAKE_CURRENT_LIST_DIR})

# A small .res file compiled the way the executable's resources are.
set(posix_test_res ${CMAKE_CURRENT_BINARY_DIR}/posix_test_resources.res)
veltro_add_resources(posix_test_resources
  RC ${posix_test_dir}/posix_data/resources.rc
  OUTPUT ${posix_test_res}
  INCLUDE_DIRS ${posix_test_dir}/posix_data
  DEPENDS ${posix_test_dir}/posix_data/a.js ${posix_test_dir}/posix_data/index.html)

add_executable(platform_posix_tests
  ${posix_test_dir}/posix_test_support.cpp
  ${posix_test_dir}/posix_command_line_test.cpp
  ${posix_test_dir}/posix_files_test.cpp
  ${posix_test_dir}/posix_prefix_test.cpp
  ${posix_test_dir}/posix_registry_test.cpp
  ${posix_test_dir}/posix_resources_test.cpp
  ${posix_test_dir}/posix_shell_test.cpp
  ${posix_test_dir}/posix_text_test.cpp
  ${posix_test_dir}/posix_version_test.cpp)
add_dependencies(platform_posix_tests posix_test_resources)
target_link_libraries(platform_posix_tests PRIVATE platform_posix GTest::gtest_main)
target_compile_definitions(platform_posix_tests PRIVATE
  POSIX_TEST_PREFIX_ENV="${VELTRO_PREFIX_ENV}"
  POSIX_TEST_PREFIX_DIR="${VELTRO_PREFIX_DIR}"
  POSIX_TEST_RES_FILE="${posix_test_res}")
gtest_discover_tests(platform_posix_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120)

# The C runtime start-up, run as a real program.
add_executable(posix_crt_probe ${posix_test_dir}/posix_crt_probe.cpp)
target_link_libraries(posix_crt_probe PRIVATE platform_crt)
add_executable(platform_crt_tests ${posix_test_dir}/posix_test_support.cpp ${posix_test_dir}/posix_crt_test.cpp)
target_link_libraries(platform_crt_tests PRIVATE platform_posix GTest::gtest_main)
target_compile_definitions(platform_crt_tests PRIVATE
  POSIX_TEST_PREFIX_ENV="${VELTRO_PREFIX_ENV}"
  POSIX_TEST_PREFIX_DIR="${VELTRO_PREFIX_DIR}"
  POSIX_CRT_PROBE="$<TARGET_FILE:posix_crt_probe>")
add_dependencies(platform_crt_tests posix_crt_probe)
gtest_discover_tests(platform_crt_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60)
