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
