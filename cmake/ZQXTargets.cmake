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
  # Under the sanitizer the engine's own code is optimised a little: at -O0
  # the instrumented engine spent most of the sanitizer suite's CPU in the
  # sweeps and floods, and -O1 keeps every check and a readable backtrace.
  if(ZQX_SANITIZE)
    target_compile_options(${name} PRIVATE -O1)
  endif()
endfunction()

# One GoogleTest executable per test file in a folder under tests/,
# linked with the given libraries. CTest runs each program once, whole: run
# per test case, the suite spent three quarters of its time starting
# processes (a script engine, a GL context, a child zqx) again for every
# case. Single cases run with the program's own --gtest_filter.
#
# Test programs are compiled lean (ZQX_TEST_CXX_FLAGS): what they test is in
# the libraries, which keep the build type's flags; line tables are enough
# for failure backtraces and sanitizer reports. The programs share two
# precompiled headers (tests/support/PrecompiledTestHeaders.h, with and
# without SpiderMonkey), each made by a small object library with the same
# flags, so no program waits for another to link.
set(ZQX_TEST_CXX_FLAGS "-O0;-g1" CACHE STRING "Compile options of the test programs (e.g. -O0;-g for a debugger)")
function(zqx_test_flags target)
  zqx_strict(${target})
  target_compile_options(${target} PRIVATE ${ZQX_TEST_CXX_FLAGS})
  target_compile_definitions(${target} PRIVATE
    ZQX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
endfunction()
# A folder's test files are compiled in groups: each group of
# ZQX_TEST_GROUP_SIZE files is one program built from one translation unit
# (a unity source), so the test framework's headers and templates are made
# once a group instead of once a file - about half the compile time of the
# tests. One translation unit a program also means two files of a group
# cannot quietly define the same class twice: the compiler refuses it.
# CTest still runs each file as its own test, named test_<folder>_<file>,
# through the program's --gtest_filter over the suites the file defines; a
# further test a group fails when the program holds a case no file's filter
# names. Files whose programs are sharded (ZQX_TEST_SHARDS) or listed in
# ZQX_TEST_ALONE are programs of their own. zqx_test_program(<stem> <var>)
# gives the program that holds a file, for per-file options.
set(ZQX_TEST_GROUP_SIZE 8 CACHE STRING "Test files compiled together into one test program")
set(ZQX_TEST_ALONE "" CACHE STRING "Test files (stems) built as programs of their own")
# Files that replace what the whole process calls (the frame-cost test's
# malloc counts every allocation of its program) are programs of their own
# in every build.
set(ZQX_TEST_WHOLE_PROCESS ZQXFrameCostTest)
# Files whose cases spend their time in the test's own code, not the
# engine's (the binding source rules run regular expressions over every line
# of the product's sources: 25 CPU seconds at -O0, some 100 under the
# sanitizer): programs of their own, optimised, without the shared
# precompiled header (made at -O0, which the compiler refuses at -O2).
set(ZQX_TEST_OPTIMISED BindingSourceTest)
function(zqx_test_program stem var)
  get_property(program GLOBAL PROPERTY ZQX_TEST_PROGRAM_${stem})
  set(${var} "${program}" PARENT_SCOPE)
endfunction()
# The gtest filter of the suites a test file defines.
function(zqx_test_filter file var)
  file(STRINGS "${file}" lines REGEX "(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\([ ]*[A-Za-z_][A-Za-z0-9_]*[ ]*,")
  set(patterns "")
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\([ ]*[A-Za-z_][A-Za-z0-9_]*" found "${line}")
    foreach(match IN LISTS found)
      string(REGEX REPLACE "^[A-Z_]+\\([ ]*" "" suite "${match}")
      # A suite, its instantiations (Prefix/Suite) and typed cases (Suite/0).
      list(APPEND patterns "${suite}.*" "${suite}/*" "*/${suite}.*" "*/${suite}/*")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES patterns)
  list(JOIN patterns ":" filter)
  set(${var} "${filter}" PARENT_SCOPE)
endfunction()
# What the shared precompiled header of a test folder depends on, from the
# given targets and every library they link: whether SpiderMonkey is among
# them (the header then includes jsapi.h) and which of them carry compile
# definitions or options (SDL's -D_REENTRANT, the script library's warning
# flags): the compiler refuses a header made with other definitions.
function(zqx_test_header_key var)
  set(pending ${ARGN})
  set(seen "")
  set(key "")
  while(pending)
    list(POP_FRONT pending item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${item}")
    if(NOT TARGET "${item}")
      # Imported targets of another folder (pkg-config's) are not seen
      # here: each counts as one that brings definitions.
      if(item MATCHES "::")
        list(APPEND key "${item}")
      endif()
      continue()
    endif()
    get_target_property(definitions "${item}" INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(options "${item}" INTERFACE_COMPILE_OPTIONS)
    if(definitions OR options OR item STREQUAL "PkgConfig::MOZJS")
      list(APPEND key "${item}")
    endif()
    get_target_property(links "${item}" INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND pending ${links})
    endif()
  endwhile()
  list(SORT key)
  set(${var} "${key}" PARENT_SCOPE)
endfunction()
function(zqx_tests folder)
  file(GLOB files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp")
  if(NOT files)
    return()
  endif()
  list(SORT files)
  set(libraries ${ARGN} zqx_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  # Folders whose libraries bring the same definitions share one header
  # (four for twenty folders today). Made once a folder, the same headers
  # cost some seventy CPU seconds a build more.
  zqx_test_header_key(key ${libraries})
  string(MD5 key "${key}")
  string(SUBSTRING "${key}" 0 8 key)
  set(pch zqx_testpch_${key})
  if(NOT TARGET ${pch})
    # The header's maker takes the libraries' compile flags, not the
    # libraries themselves: linked, it would wait for every library to be
    # built. The compiler refuses a header made with other flags
    # (-Winvalid-pch -Werror), so a folder whose libraries differ in what
    # matters to it fails to build rather than quietly parsing again.
    add_library(${pch} OBJECT "${PROJECT_SOURCE_DIR}/cmake/pch/TestHeaders.cpp")
    foreach(library IN LISTS libraries)
      target_include_directories(${pch} SYSTEM PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
      target_compile_definitions(${pch} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_COMPILE_DEFINITIONS>)
      target_compile_options(${pch} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_COMPILE_OPTIONS>)
    endforeach()
    zqx_test_flags(${pch})
    target_precompile_headers(${pch} PRIVATE <PrecompiledTestHeaders.h>)
  endif()
  # Programs of their own first, then the groups.
  set(grouped "")
  foreach(file IN LISTS files)
    get_filename_component(stem "${file}" NAME_WE)
    set(alone FALSE)
    foreach(entry IN LISTS ZQX_TEST_SHARDS ZQX_TEST_ALONE ZQX_TEST_WHOLE_PROCESS ZQX_TEST_OPTIMISED)
      if(entry MATCHES "^${stem}(=[0-9]+)?$")
        set(alone TRUE)
      endif()
    endforeach()
    if(alone)
      set(target "test_${folder}_${stem}")
      zqx_test_executable(${target} ${pch} "${libraries}" "${file}")
      set_property(GLOBAL PROPERTY ZQX_TEST_PROGRAM_${stem} ${target})
      zqx_add_test_program(${target} ${stem})
    else()
      list(APPEND grouped "${file}")
    endif()
  endforeach()
  list(LENGTH grouped count)
  set(index 0)
  set(group 0)
  while(index LESS count)
    math(EXPR group "${group} + 1")
    list(SUBLIST grouped ${index} ${ZQX_TEST_GROUP_SIZE} members)
    list(LENGTH members size)
    math(EXPR index "${index} + ${size}")
    set(target "test_${folder}_group${group}")
    zqx_test_executable(${target} ${pch} "${libraries}" "${members}")
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    # The test files' fixtures live in anonymous namespaces; GCC warns of
    # those as bases of classes outside the main file, which every file of
    # a unity source is.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    set(all "")
    foreach(file IN LISTS members)
      get_filename_component(stem "${file}" NAME_WE)
      set_property(GLOBAL PROPERTY ZQX_TEST_PROGRAM_${stem} ${target})
      zqx_test_filter("${file}" filter)
      if(NOT filter)
        message(FATAL_ERROR "${file}: no test suite found for its --gtest_filter")
      endif()
      list(APPEND all "${filter}")
      set(name "test_${folder}_${stem}")
      zqx_test_launcher(${stem} launcher)
      add_test(NAME ${name} COMMAND ${launcher} $<TARGET_FILE:${target}> "--gtest_filter=${filter}"
               WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "TZ=UTC0" SKIP_REGULAR_EXPRESSION "${ZQX_TEST_SKIPPED}"
        FAIL_REGULAR_EXPRESSION "Running 0 tests from")
      zqx_test_memory(${name} ${stem})
    endforeach()
    list(JOIN all ":" all)
    add_test(NAME ${target}/unlisted COMMAND ${target} "--gtest_filter=-${all}"
             WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    set_tests_properties(${target}/unlisted PROPERTIES PASS_REGULAR_EXPRESSION "Running 0 tests from 0 test suites")
  endwhile()
endfunction()
function(zqx_test_executable target pch libraries sources)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${libraries})
  zqx_test_flags(${target})
  get_filename_component(stem "${sources}" NAME_WE)
  if(stem IN_LIST ZQX_TEST_OPTIMISED)
    # GCC 12 takes the states <regex> builds, inlined under the sanitizer,
    # for uninitialised (at -O1 as at -O2): a false report in the standard
    # library's code, off for these programs only.
    target_compile_options(${target} PRIVATE -O2 $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  else()
    target_precompile_headers(${target} REUSE_FROM ${pch})
  endif()
  target_link_options(${target} PRIVATE -no-pie)
  set_property(GLOBAL APPEND PROPERTY ZQX_TEST_PROGRAMS ${target})
endfunction()

# Long programs (listed in ZQX_TEST_SHARDS as Stem=N) run as N shards side by
# side, so no single program holds the last core at the end of a run; they
# also start first (COST) on a fresh build that has no timings yet.
set(ZQX_TEST_SHARDS
  ZQXWindowedRunTest=4 ZQXWindowedPlayTest=2 ZQXRunTest=4 AIUnitScriptTest=2 ZQXGuideTest=2 ZQXSocialDialogRunTest=2
  ZQXAdRunTest=2 ZQXJSWidgetTest=2 UserUnitScriptTest=2 ZQXSampleGameRunTest=2 BindingRulesTest=4)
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
  zqx_test_launcher(${stem} launcher)
  if(shards EQUAL 1)
    add_test(NAME ${target} COMMAND ${launcher} $<TARGET_FILE:${target}>
             WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "TZ=UTC0" SKIP_REGULAR_EXPRESSION "${ZQX_TEST_SKIPPED}")
    zqx_test_memory(${target} ${stem})
    return()
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    set(name "${target}/${index}")
    add_test(NAME ${name} COMMAND ${launcher} $<TARGET_FILE:${target}>
             WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    set_tests_properties(${name} PROPERTIES COST 1000 SKIP_REGULAR_EXPRESSION "${ZQX_TEST_SKIPPED}"
      ENVIRONMENT "TZ=UTC0;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
    zqx_test_memory(${name} ${stem})
  endforeach()
endfunction()
# The files whose runs hold the most memory (ZQX_TEST_MEMORY_HEAVY, set with
# the slots in tests/CMakeLists.txt) run through the slot wrapper
# (ZQX_TEST_MEMORY_LAUNCHER) and take a slot of ctest's memory resource.
function(zqx_test_launcher stem var)
  if(stem IN_LIST ZQX_TEST_MEMORY_HEAVY)
    set(${var} ${ZQX_TEST_MEMORY_LAUNCHER} PARENT_SCOPE)
  else()
    set(${var} "" PARENT_SCOPE)
  endif()
endfunction()
function(zqx_test_memory name stem)
  if(stem IN_LIST ZQX_TEST_MEMORY_HEAVY)
    set_tests_properties(${name} PROPERTIES RESOURCE_GROUPS "memory:1")
  endif()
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
