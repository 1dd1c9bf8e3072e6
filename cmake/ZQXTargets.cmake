# Helpers shared by every subsystem's CMakeLists.

# Strict warnings on the engine's own code only (not on system headers).
function(zqx_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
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
endfunction()

# One GoogleTest executable per test file in a folder under tests/,
# linked with the given libraries.
function(zqx_tests folder)
  file(GLOB files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp")
  foreach(file IN LISTS files)
    get_filename_component(stem "${file}" NAME_WE)
    set(target "test_${folder}_${stem}")
    add_executable(${target} "${file}")
    target_link_libraries(${target} PRIVATE ${ARGN} zqx_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
    zqx_strict(${target})
    # Test programs are never shipped. Linked as fixed-position programs, the
    # sanitizer build's carry no relocation table for the instrumented
    # globals (a quarter of each program) and link faster.
    target_link_options(${target} PRIVATE -no-pie)
    target_compile_definitions(${target} PRIVATE
      ZQX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    # NO_PRETTY_VALUES: a case's name is its generated name, never the
    # printed bytes of its parameter.
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
      PROPERTIES ENVIRONMENT "TZ=UTC0" SKIP_REGULAR_EXPRESSION "  SKIPPED ")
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
