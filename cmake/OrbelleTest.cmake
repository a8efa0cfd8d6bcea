# orbelle_add_test(NAME name SOURCES files... LIBS libs... [LABELS labels...])
# One test executable, registered with CTest. Every test runs with the offscreen
# Qt platform and with HOME and the XDG folders pointing into the build tree, so
# no test touches the real home.
function(orbelle_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} orbelle_test_support GTest::gtest GTest::gmock)
  set(home ${CMAKE_BINARY_DIR}/test-home/${T_NAME})
  # gtest_discover_tests cannot carry a list in a test property, so the environment is
  # set by running every test (and the discovery) through "cmake -E env".
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;\
QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_RUNTIME_DIR=${home}/runtime;\
XDG_DATA_HOME=${home}/data;XDG_DESKTOP_DIR=${home}/Desktop;\
ORBELLE_SOURCE_DIR=${CMAKE_SOURCE_DIR};ORBELLE_BINARY_DIR=${CMAKE_BINARY_DIR};\
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      LABELS "${T_LABELS}"
      TIMEOUT 300)
  file(MAKE_DIRECTORY ${home}/config ${home}/runtime ${home}/data ${home}/Desktop)
  file(CHMOD ${home}/runtime PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()
