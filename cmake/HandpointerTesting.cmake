# hp_add_gtest(NAME SOURCES... [LIBS ...] [LABELS ...])
# Builds a GoogleTest executable and registers it with CTest. Every test sees the
# private OpenNI installation of the build tree, never the system's module list.
find_package(GTest REQUIRED)
include(GoogleTest)

function(hp_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "OPEN_NI_INSTALL_PATH=${HP_OPENNI_DIR};HP_SCENES_DIR=${HP_SCENES_DIR};HP_DATA_DIR=${HP_DATA_DIR}"
    LABELS "${ARG_LABELS}"
    TIMEOUT 600)
endfunction()
