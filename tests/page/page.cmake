# The launcher page's tests: the compiled resources, the translation plug-in with
# the dictionaries, and the page itself in headless Chromium (label "browser").
# They read the build's resource files, so they run after a full build.

find_program(VELTRO_NODE_FOR_TESTS node REQUIRED)
find_program(VELTRO_CHROMIUM NAMES chromium chromium-browser)
if(NOT VELTRO_CHROMIUM)
  set(VELTRO_CHROMIUM chromium)
endif()

set(page_test_dir ${CMAKE_CURRENT_LIST_DIR})

add_test(NAME page.resources
  COMMAND ${VELTRO_NODE_FOR_TESTS} --test ${page_test_dir}/resources.test.js)
set_tests_properties(page.resources PROPERTIES
  TIMEOUT 60
  ENVIRONMENT "VELTRO_RESOURCE_FILE=${VELTRO_RESOURCE_FILE};VELTRO_SUPPORT_HOST=${VELTRO_SUPPORT_HOST}")

add_test(NAME page.jsperanto
  COMMAND ${VELTRO_NODE_FOR_TESTS} --test ${page_test_dir}/jsperanto.test.js)
set_tests_properties(page.jsperanto PROPERTIES
  TIMEOUT 60
  ENVIRONMENT "VELTRO_WEB_DIR=${VELTRO_WEB_DIR}")

add_test(NAME page.browser
  COMMAND ${VELTRO_NODE_FOR_TESTS} --test ${page_test_dir}/page.test.js)
set_tests_properties(page.browser PROPERTIES
  LABELS browser
  TIMEOUT 180
  ENVIRONMENT "NODE_PATH=${VELTRO_NODE_MODULES};VELTRO_RESOURCE_FILE=${VELTRO_RESOURCE_FILE};VELTRO_SUPPORT_HOST=${VELTRO_SUPPORT_HOST};VELTRO_CHROMIUM=${VELTRO_CHROMIUM};VELTRO_PAGE_SCREENSHOT=${CMAKE_BINARY_DIR}/artifacts/page-chromium.png")
