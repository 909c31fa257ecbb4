# qv_add_test(NAME name SOURCES ... LIBS ... [ENV VAR=VALUE ...] [TIMEOUT s] [OFFSCREEN | X11])
# One GoogleTest executable run by ctest; the test binary runs from its own build folder.
# OFFSCREEN runs it on Qt's offscreen platform; X11 runs each test case in an X server of its
# own with openbox (testsupport/scripts/x11-run.sh), for real windows, input and drag and drop.
include(GoogleTest OPTIONAL)
function(qv_add_test)
  cmake_parse_arguments(T "OFFSCREEN;X11" "NAME;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock qv_leak_check_after_tests)
  target_compile_definitions(${T_NAME} PRIVATE
    QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QV_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set(env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp" ${T_ENV})
  if(T_OFFSCREEN)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  # gtest_discover_tests splits list values of its PROPERTIES, so only one ENVIRONMENT entry
  # would survive: the environment goes in front of the test command through env(1) instead.
  set(launcher /usr/bin/env ${env})
  if(T_X11)
    list(APPEND launcher "${PROJECT_SOURCE_DIR}/testsupport/scripts/x11-run.sh")
  endif()
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  gtest_discover_tests(${T_NAME}
    TEST_PREFIX "${T_NAME}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()
