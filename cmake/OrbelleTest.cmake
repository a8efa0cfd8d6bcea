# The content server of the integration tests: nginx serving the generated demo content on
# a port of this build tree's own, so several build trees can run their tests at once.
string(MD5 _orbelle_tree_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_orbelle_tree_hash}" 0 4 _orbelle_tree_hash)
# Below the ephemeral range (32768 and up), so no outgoing connection can hold it.
math(EXPR _orbelle_test_port "20000 + 0x${_orbelle_tree_hash} % 12000")
set(ORBELLE_TEST_CONTENT_PORT ${_orbelle_test_port} CACHE STRING "Port of the tests' content server")
set(ORBELLE_TEST_CONTENT_STATE ${CMAKE_BINARY_DIR}/content-server/${ORBELLE_TEST_CONTENT_PORT})
# Local socket paths are limited to 108 bytes, so the tests' runtime folders live under a
# short folder of this build tree's own rather than inside a build tree of any depth.
set(ORBELLE_TEST_RUNTIME_ROOT /tmp/orbelle-rt-${_orbelle_tree_hash})

# orbelle_add_test(NAME name SOURCES files... LIBS libs... [LABEL label] [CONTENT_SERVER])
# One test executable, registered with CTest. Every test runs with the offscreen
# Qt platform and with HOME and the XDG folders pointing into the build tree, so
# no test touches the real home. CONTENT_SERVER: the tests need the content server (CTest
# fixture "content_server"); they find it through ORBELLE_TEST_CONTENT_SERVER (its base
# address), ORBELLE_TEST_CONTENT_ROOT (the tree it serves) and ORBELLE_TEST_CONTENT_LOG.
function(orbelle_add_test)
  cmake_parse_arguments(T "CONTENT_SERVER" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  set(server_properties)
  if(T_CONTENT_SERVER)
    set(server_properties FIXTURES_REQUIRED content_server)
    set(server_environment ";ORBELLE_TEST_CONTENT_SERVER=http://127.0.0.1:${ORBELLE_TEST_CONTENT_PORT}/;ORBELLE_TEST_CONTENT_ROOT=${ORBELLE_CONTENT_ROOT};ORBELLE_TEST_CONTENT_LOG=${ORBELLE_TEST_CONTENT_STATE}/logs/access.log")
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_CONTENT_SERVER)
    add_dependencies(${T_NAME} demo_content)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} orbelle_test_support GTest::gtest GTest::gmock)
  set(home ${CMAKE_BINARY_DIR}/test-home/${T_NAME})
  set(runtime ${ORBELLE_TEST_RUNTIME_ROOT}/${T_NAME})
  # gtest_discover_tests cannot carry a list in a test property, so the environment is
  # set by running every test (and the discovery) through "cmake -E env", and RunTest.sh.
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;\
QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_RUNTIME_DIR=${runtime};\
XDG_DATA_HOME=${home}/data;XDG_DESKTOP_DIR=${home}/Desktop;\
ORBELLE_SOURCE_DIR=${CMAKE_SOURCE_DIR};ORBELLE_BINARY_DIR=${CMAKE_BINARY_DIR};\
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1${server_environment};\
bash;${CMAKE_SOURCE_DIR}/cmake/RunTest.sh")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      LABELS "${T_LABEL}"
      TIMEOUT 300
      ${server_properties})
  file(MAKE_DIRECTORY ${home}/config ${runtime} ${home}/data ${home}/Desktop)
  file(CHMOD ${ORBELLE_TEST_RUNTIME_ROOT} ${runtime} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()
