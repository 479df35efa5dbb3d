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
# own, so they can run beside other tests; one test per script: the window
# and its page, the executable copied into awkward install folders, the
# page's web process killed.
if(TARGET VeltroLauncher)
  foreach(entry "window;300" "install_folders;600" "unshown_page;300")
    list(GET entry 0 name)
    list(GET entry 1 timeout)
    add_test(NAME e2e_${name}
             COMMAND ${PROJECT_SOURCE_DIR}/tests/platform/run-under-x.sh
                     ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/test_${name}.py)
    set_tests_properties(e2e_${name} PROPERTIES
      ENVIRONMENT "VELTRO_EXE=$<TARGET_FILE:VeltroLauncher>;VELTRO_ARTIFACTS=${PROJECT_BINARY_DIR}/artifacts"
      LABELS "e2e;display"
      TIMEOUT ${timeout})
  endforeach()
endif()
