# hp_add_gtest(NAME SOURCES... [LIBS ...] [LABELS ...])
# Builds a GoogleTest executable and registers it with CTest. Every test runs on a
# private Xvfb of its own (so tests can run in parallel without sharing a screen,
# pointer or keyboard) and sees the private OpenNI installation of the build tree,
# never the system's module list.
find_package(GTest REQUIRED)
include(GoogleTest)
set(HP_WITH_XVFB ${CMAKE_SOURCE_DIR}/scripts/lib/with-xvfb)

set(HP_TEST_ENVIRONMENT OPEN_NI_INSTALL_PATH=${HP_OPENNI_DIR} HP_SCENES_DIR=${HP_SCENES_DIR} HP_DATA_DIR=${HP_DATA_DIR})
if(HP_SANITIZE)
  # libOpenNI frees its events with a mismatched sized delete, and its context
  # (made with new) with free() in xnShutdown: faults of the library, not ours.
  # Those two checks are off; everything else halts the test.
  list(APPEND HP_TEST_ENVIRONMENT
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:new_delete_type_mismatch=0:alloc_dealloc_mismatch=0
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1)
endif()

function(hp_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  add_test(NAME ${name} COMMAND ${HP_WITH_XVFB} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${HP_TEST_ENVIRONMENT}"
    LABELS "${ARG_LABELS}"
    TIMEOUT 600)
endfunction()
