# Shared settings for the project's own targets.

# Warnings for our code. Qt's and GoogleTest's headers come from imported targets, which CMake
# includes as system headers, so their warnings stay out of this.
function(kalvo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                           -Wnon-virtual-dtor -Woverloaded-virtual)
  if(KALVO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Byte and index arithmetic (images, frames, buffers, INI bytes): narrowing must be explicit here.
function(kalvo_strict_conversions target)
  target_compile_options(${target} PRIVATE -Wconversion -Wsign-conversion)
endfunction()

# A GoogleTest executable of our own: test main from tests/support, registered with ctest.
function(kalvo_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kalvo_testmain ${ARG_LIBS} GTest::gtest GTest::gmock)
  kalvo_warnings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KALVO_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
               TIMEOUT 300)
endfunction()
