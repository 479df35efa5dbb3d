# End-to-end tests of the real executable.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
if(TARGET VeltroLauncher)
  add_test(NAME e2e_startup
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/test_startup.py)
  set_tests_properties(e2e_startup PROPERTIES
    ENVIRONMENT "VELTRO_EXE=$<TARGET_FILE:VeltroLauncher>"
    LABELS e2e
    RESOURCE_LOCK syslog_port_52962)
endif()

# The window tests run on a private X server with a window manager of their
# own, so they can run beside other tests.
if(TARGET VeltroLauncher)
  add_test(NAME e2e_window
           COMMAND ${PROJECT_SOURCE_DIR}/tests/platform/run-under-x.sh
                   ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/test_window.py)
  set_tests_properties(e2e_window PROPERTIES
    ENVIRONMENT "VELTRO_EXE=$<TARGET_FILE:VeltroLauncher>;VELTRO_ARTIFACTS=${PROJECT_BINARY_DIR}/artifacts"
    LABELS "e2e;display"
    TIMEOUT 300)
endif()

# The executable copied into awkward install folders, on a private X server.
if(TARGET VeltroLauncher)
  add_test(NAME e2e_install_folders
           COMMAND ${PROJECT_SOURCE_DIR}/tests/platform/run-under-x.sh
                   ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/test_install_folders.py)
  set_tests_properties(e2e_install_folders PROPERTIES
    ENVIRONMENT "VELTRO_EXE=$<TARGET_FILE:VeltroLauncher>"
    LABELS "e2e;display"
    TIMEOUT 600)
endif()
