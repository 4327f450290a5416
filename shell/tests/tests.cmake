# One GoogleTest executable per source file under test; each case shows up in CTest on its own.
find_package(GTest REQUIRED)
include(GoogleTest)

function(shell_test name)
  add_executable(${name} tests/${name}.cpp ${ARGN})
  target_link_libraries(${name} PRIVATE shell_gtk shell_core shell_assets GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE DIST_DIR="${DIST_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30)
endfunction()

shell_test(file_commands_test)
shell_test(external_link_test)
shell_test(file_queue_test)
shell_test(asset_table_test)
shell_test(permissions_test)
shell_test(bridge_test)
shell_test(paths_test)
shell_test(theme_test)
shell_test(events_test)
shell_test(startup_test)
shell_test(version_test)
shell_test(manifest_test)
shell_test(minisign_test)
shell_test(installer_test)
shell_test(self_test_report_test)
shell_test(updater_test)
target_compile_definitions(updater_test PRIVATE VIDIDEZIDA_UPDATE_PUBKEY="${VIDIDEZIDA_UPDATE_PUBKEY}")
shell_test(config_test src/config.cpp)
target_compile_definitions(config_test PRIVATE
  VIDIDEZIDA_VERSION="${VIDIDEZIDA_VERSION}"
  VIDIDEZIDA_UPDATE_ENDPOINT="${VIDIDEZIDA_UPDATE_ENDPOINT}"
  VIDIDEZIDA_UPDATE_PUBKEY="${VIDIDEZIDA_UPDATE_PUBKEY}"
  VIDIDEZIDA_UPDATE_CA_FILE="")

# A build whose configuration cannot be built (its key is not a minisign key) must stop with status 101.
vididezida_executable(vididezida-bad-config "${VIDIDEZIDA_UPDATE_ENDPOINT}" "bm90IGEga2V5" "")
add_test(NAME startup_bad_config_exits_101
         COMMAND sh -c "\"$0\"; test $? -eq 101" $<TARGET_FILE:vididezida-bad-config>)

# The test build of the shell: updater endpoint on a loopback HTTPS server, test-only key and certificate.
# The key and certificate are made once, when the build is configured, and live only in the build folder.
set(UPDATE_TEST_DIR "${CMAKE_CURRENT_BINARY_DIR}/update-test")
set(UPDATE_TEST_PORT 47815 CACHE STRING "Loopback port of the update test server")
file(MAKE_DIRECTORY "${UPDATE_TEST_DIR}")
if(NOT EXISTS "${UPDATE_TEST_DIR}/minisign.pub")
  execute_process(COMMAND minisign -G -W -p "${UPDATE_TEST_DIR}/minisign.pub" -s "${UPDATE_TEST_DIR}/minisign.key"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
if(NOT EXISTS "${UPDATE_TEST_DIR}/cert.pem")
  execute_process(COMMAND openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=127.0.0.1"
                          -addext "subjectAltName=IP:127.0.0.1" -addext "basicConstraints=critical,CA:TRUE"
                          -keyout "${UPDATE_TEST_DIR}/key.pem" -out "${UPDATE_TEST_DIR}/cert.pem"
                  OUTPUT_QUIET ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
file(READ "${UPDATE_TEST_DIR}/minisign.pub" UPDATE_TEST_PUB_TEXT)
execute_process(COMMAND base64 -w0 "${UPDATE_TEST_DIR}/minisign.pub" OUTPUT_VARIABLE UPDATE_TEST_PUBKEY
                COMMAND_ERROR_IS_FATAL ANY)
vididezida_executable(vididezida-test-maj "https://127.0.0.1:${UPDATE_TEST_PORT}/vididezida/latest.json"
                      "${UPDATE_TEST_PUBKEY}" "${UPDATE_TEST_DIR}/cert.pem")
vididezida_executable(vididezida-test-maj-http "http://127.0.0.1:${UPDATE_TEST_PORT}/vididezida/latest.json"
                      "${UPDATE_TEST_PUBKEY}" "${UPDATE_TEST_DIR}/cert.pem")
# The HTTP client against a one-shot loopback HTTPS server using the same test certificate.
shell_test(http_client_test)
target_compile_definitions(http_client_test PRIVATE UPDATE_TEST_DIR="${UPDATE_TEST_DIR}")
file(GENERATE OUTPUT "${UPDATE_TEST_DIR}/settings.json" CONTENT
     "{\"port\": ${UPDATE_TEST_PORT}, \"binary\": \"$<TARGET_FILE:vididezida-test-maj>\", \"httpBinary\": \"$<TARGET_FILE:vididezida-test-maj-http>\", \"dir\": \"${UPDATE_TEST_DIR}\"}\n")

# Without any display the shell says so in one sentence and stops.
add_test(NAME startup_without_display_says_so
         COMMAND sh -c "out=$(env -u DISPLAY -u WAYLAND_DISPLAY \"$0\" 2>&1); test $? -eq 1 && test \"$out\" = \"Aucun affichage graphique n'est disponible : Vididezida ne peut pas ouvrir sa fenêtre ici.\""
                 $<TARGET_FILE:vididezida>)
shell_test(navigation_test)
shell_test(signed_release_test)
shell_test(bridge_gtk_test)

# For the journeys: closes a window as a window manager would (Xvfb runs none).
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
add_executable(close_window tests/close_window.cpp)
target_link_libraries(close_window PRIVATE PkgConfig::X11)
