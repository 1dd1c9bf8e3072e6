# Helpers shared by every subsystem's CMakeLists.

# Strict warnings on the engine's own code only (not on system headers).
function(zqx_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Unity builds of the libraries: a batch of files is compiled as one
# translation unit, so the system headers (SpiderMonkey's above all) are
# parsed once a batch instead of once a file. File-local helpers must
# therefore have names unique within their library.
option(ZQX_UNITY_BUILD "Compile each library's files in batches (one translation unit a batch)" ON)
set(ZQX_UNITY_BATCH_SIZE 8 CACHE STRING "Files in one translation unit of a library's unity build")
function(zqx_unity target)
  if(ZQX_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZQX_UNITY_BATCH_SIZE})
    # GCC takes the batched files for headers (the batch's file includes
    # them) and so warns of a class whose base names a file's own constant
    # (a binding's traits over its class record), which only a header can
    # get wrong.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# A subsystem library: every .cpp under the listed folders (relative to the
# project root) goes in, and the public headers come from inc/.
function(zqx_library name)
  set(sources)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return() # a subsystem whose first sources have not landed yet
  endif()
  add_library(${name} ${ZQX_LIBRARY_TYPE} ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/inc")
  zqx_strict(${name})
  zqx_unity(${name})
endfunction()

# One GoogleTest executable per test file in a folder under tests/,
# linked with the given libraries. CTest runs each program once, whole: run
# per test case, the suite spent three quarters of its time starting
# processes (a script engine, a GL context, a child zqx) again for every
# case. Single cases run with the program's own --gtest_filter.
#
# Test programs are compiled lean (ZQX_TEST_CXX_FLAGS): what they test is in
# the libraries, which keep the build type's flags; line tables are enough
# for failure backtraces and sanitizer reports. A folder's programs share one
# precompiled header (tests/support/PrecompiledTestHeaders.h), made by a
# small object library with the same flags, so no program waits for another
# to link.
set(ZQX_TEST_CXX_FLAGS "-O0;-g1" CACHE STRING "Compile options of the test programs (e.g. -O0;-g for a debugger)")
function(zqx_test_flags target)
  zqx_strict(${target})
  target_compile_options(${target} PRIVATE ${ZQX_TEST_CXX_FLAGS})
  target_compile_definitions(${target} PRIVATE
    ZQX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
endfunction()
function(zqx_tests folder)
  file(GLOB files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp")
  if(NOT files)
    return()
  endif()
  set(libraries ${ARGN} zqx_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  # The header's maker takes the libraries' compile flags, not the libraries
  # themselves: linked, it would wait for every library to be built.
  set(pch zqx_testpch_${folder})
  add_library(${pch} OBJECT "${PROJECT_SOURCE_DIR}/cmake/pch/TestHeaders.cpp")
  foreach(library IN LISTS libraries)
    target_include_directories(${pch} SYSTEM PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${pch} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_COMPILE_DEFINITIONS>)
    target_compile_options(${pch} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_COMPILE_OPTIONS>)
  endforeach()
  zqx_test_flags(${pch})
  target_precompile_headers(${pch} PRIVATE <PrecompiledTestHeaders.h>)
  foreach(file IN LISTS files)
    get_filename_component(stem "${file}" NAME_WE)
    set(target "test_${folder}_${stem}")
    add_executable(${target} "${file}")
    target_link_libraries(${target} PRIVATE ${libraries})
    zqx_test_flags(${target})
    target_precompile_headers(${target} REUSE_FROM ${pch})
    target_link_options(${target} PRIVATE -no-pie)
    zqx_add_test_program(${target} ${stem})
  endforeach()
endfunction()

# Long programs (listed in ZQX_TEST_SHARDS as Stem=N) run as N shards side by
# side, so no single program holds the last core at the end of a run; they
# also start first (COST) on a fresh build that has no timings yet.
set(ZQX_TEST_SHARDS
  ZQXWindowedRunTest=4 ZQXRunTest=4 AIUnitScriptTest=2 ZQXGuideTest=2 ZQXSocialDialogRunTest=2
  ZQXAdRunTest=2 ZQXJSWidgetTest=2 UserUnitScriptTest=2 ZQXSampleGameRunTest=2)
# A program counts as skipped only when the windowed tier had no X server
# (every case of it skips); other skipped cases never hide a failing one.
set(ZQX_TEST_SKIPPED "no virtual X server for the windowed tests")
function(zqx_add_test_program target stem)
  set(shards 1)
  foreach(entry IN LISTS ZQX_TEST_SHARDS)
    if(entry MATCHES "^${stem}=([0-9]+)$")
      set(shards ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(shards EQUAL 1)
    add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "TZ=UTC0" SKIP_REGULAR_EXPRESSION "${ZQX_TEST_SKIPPED}")
    return()
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    set(name "${target}/${index}")
    add_test(NAME ${name} COMMAND ${target} WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    set_tests_properties(${name} PROPERTIES COST 1000 SKIP_REGULAR_EXPRESSION "${ZQX_TEST_SKIPPED}"
      ENVIRONMENT "TZ=UTC0;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# pkg-config answers "-isystem DIR" for some packages (SpiderMonkey). CMake
# files that folder under the imported target's include folders on the first
# configure but under its compile options on every later one (the cached
# check skips the parsing), so each re-configure changed every compile line
# and rebuilt everything. This sets both properties the same way every time.
function(zqx_pkg_config_flags prefix)
  set(dirs)
  set(other)
  set(next_is_dir FALSE)
  foreach(flag IN LISTS ${prefix}_CFLAGS)
    if(next_is_dir)
      list(APPEND dirs "${flag}")
      set(next_is_dir FALSE)
    elseif(flag STREQUAL "-isystem")
      set(next_is_dir TRUE)
    elseif(flag MATCHES "^-(I|isystem)(.+)$")
      list(APPEND dirs "${CMAKE_MATCH_2}")
    else()
      list(APPEND other "${flag}")
    endif()
  endforeach()
  set_target_properties(PkgConfig::${prefix} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${dirs}" INTERFACE_COMPILE_OPTIONS "${other}")
endfunction()
