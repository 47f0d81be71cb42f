# Shared build helpers.

# Warnings for our own targets (third-party headers come in as SYSTEM includes).
function(kyv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# A static library named after its folder.
#   kyv_library(name SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [INCLUDES ...])
function(kyv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;INCLUDES" ${ARGN})
  if(NOT ARG_INCLUDES)
    set(ARG_INCLUDES ${CMAKE_SOURCE_DIR})
  endif()
  if(NOT ARG_SOURCES)
    # Header-only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_INCLUDES})
    if(ARG_PUBLIC_LIBS)
      target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS})
    endif()
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  kyv_warnings(${name})
  target_include_directories(${name} PUBLIC ${ARG_INCLUDES})
  if(ARG_PUBLIC_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS})
  endif()
  if(ARG_PRIVATE_LIBS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_LIBS})
  endif()
endfunction()

# A loadable module (shared library without "lib" prefix) that exports only the
# symbols it marks with default visibility; static libraries linked into it stay
# hidden so it unloads cleanly.
function(kyv_module target)
  set_target_properties(${target} PROPERTIES PREFIX "")
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
  kyv_warnings(${target})
endfunction()

set(KYV_HELPERS_DIR ${CMAKE_CURRENT_LIST_DIR})

# A GoogleTest executable registered with ctest.
#   kyv_test(name SOURCES ... LIBS ... [PRIVATE_DISPLAY])
# PRIVATE_DISPLAY runs each of its tests on an X server of its own (xvfb.sh
# private), for tests of the keyboard focus, which is the server's.
function(kyv_test name)
  cmake_parse_arguments(ARG "PRIVATE_DISPLAY" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  set(KYV_TEST_HOME "${CMAKE_BINARY_DIR}/testhome/${name}")
  configure_file(${KYV_HELPERS_DIR}/TestHome.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/${name}_TestHome.cpp @ONLY)
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_CURRENT_BINARY_DIR}/${name}_TestHome.cpp)
  kyv_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE KYV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KYV_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    KYV_OUTPUT_DIR="${KYV_OUTPUT_DIR}")
  if(ARG_PRIVATE_DISPLAY)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tests/support/xvfb.sh;private")
  endif()
  gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KYV_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp")
endfunction()

# A widget test program run under the shared Xvfb (the ctest fixture "xvfb")
# on the widget tests' own main, its gtest report and PNGs beside it:
#   kyv_widget_test(name SOURCES ... LIBS ... [INCLUDES ...] [DEFINES ...]
#                   [ENVIRONMENT ...] [PRIVATE_DISPLAY])
# The report is named after the test less its "_tests"; ENVIRONMENT entries
# come before the ones every widget test has. PRIVATE_DISPLAY runs it on an X
# server of its own: a test of keyboard focus needs its window to keep the
# server's focus, which the other programs' windows take on a shared one.
function(kyv_widget_test name)
  cmake_parse_arguments(ARG "PRIVATE_DISPLAY" "" "SOURCES;LIBS;INCLUDES;DEFINES;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/smartcomponent/Main.cpp)
  kyv_warnings(${name})
  # The product's resources, where the widget fixtures find the glyph font.
  target_compile_definitions(${name} PRIVATE KYV_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/resources/" ${ARG_DEFINES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest Threads::Threads kyv_ignore_x_errors)
  if(ARG_INCLUDES)
    target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  endif()
  string(REGEX REPLACE "_tests$" "" report ${name})
  set(environment ${ARG_ENVIRONMENT} "KYV_PNG_DIR=${CMAKE_CURRENT_BINARY_DIR}" "KYV_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp"
    "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  if(ARG_PRIVATE_DISPLAY)
    add_test(NAME ${name} COMMAND ${KYV_XVFB} private $<TARGET_FILE:${name}>
      --gtest_output=xml:${CMAKE_CURRENT_BINARY_DIR}/${report}.xml)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
  else()
    add_test(NAME ${name} COMMAND ${KYV_XVFB} run ${KYV_XVFB_DIR} $<TARGET_FILE:${name}>
      --gtest_output=xml:${CMAKE_CURRENT_BINARY_DIR}/${report}.xml)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED xvfb ENVIRONMENT "${environment}")
  endif()
endfunction()

# A test program that drives kyv-host snapshot against the built bundle, with a
# test home of its own and the host and controller test support:
#   kyv_host_gui_test(name SOURCES ... [LIBS ...] [INCLUDES ...]
#                     [ENVIRONMENT ...])
# ENVIRONMENT entries come before the ones every such test has. Each of its
# tests is a ctest test of its own, labelled "host-gui", on an X server of its
# own (xvfb.sh private): real X input moves the one pointer of a server, so two
# such tests never share one. Their input and read-back go through the host's
# run loop, so scripts/test.sh runs them after the rest of the suite, a few at a
# time, that a loaded machine cannot make an event or a repaint land after the
# read-back.
function(kyv_host_gui_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;INCLUDES;ENVIRONMENT" ${ARGN})
  set(KYV_TEST_HOME "${CMAKE_BINARY_DIR}/testhome/${name}")
  configure_file(${KYV_HELPERS_DIR}/TestHome.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/${name}_TestHome.cpp @ONLY)
  add_executable(${name} ${ARG_SOURCES}
    ${CMAKE_SOURCE_DIR}/tests/controller/ControllerTestSupport.cpp
    ${CMAKE_SOURCE_DIR}/tests/platform/host/HostTestSupport.cpp
    ${CMAKE_CURRENT_BINARY_DIR}/${name}_TestHome.cpp)
  kyv_warnings(${name})
  target_link_libraries(${name} PRIVATE host ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/platform/host
    ${CMAKE_SOURCE_DIR}/tests/controller ${ARG_INCLUDES})
  add_dependencies(${name} kyv_vst3 kyv-host)
  target_compile_definitions(${name} PRIVATE
    KYV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KYV_OUTPUT_DIR="${KYV_OUTPUT_DIR}"
    KYV_BUNDLE="${KYV_OUTPUT_DIR}/KYV V.vst3"
    KYV_BUNDLE_MODULE="${KYV_OUTPUT_DIR}/KYV V.vst3/Contents/x86_64-linux/KYV V.so"
    KYV_HOST_EXE="$<TARGET_FILE:kyv-host>"
    KYV_XVFB_SCRIPT="${KYV_XVFB}")
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "env;${ARG_ENVIRONMENT};KYV_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp;${KYV_XVFB};private")
  gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES LABELS host-gui)
endfunction()

# A Google Benchmark program.
function(kyv_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kyv_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
endfunction()
