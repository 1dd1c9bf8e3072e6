# Lists the tests of the build in DIR with CTEST and fails on any name a
# person cannot read: a parameterised case named by its bare index, or a
# name that carries the parameter's printed value (bytes of a struct, a
# pointer that changes from build to build).
execute_process(COMMAND "${CTEST}" --test-dir "${DIR}" -N OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed: ${status}")
endif()
# Names may hold list separators and brackets: they become harmless look-
# alikes before the listing is split into lines.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "[" "(" listing "${listing}")
string(REPLACE "]" ")" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(bad "")
foreach(line IN LISTS lines)
  if(line MATCHES "Test +#[0-9]+: (.*)$")
    set(name "${CMAKE_MATCH_1}")
    if(name MATCHES "GetParam|TypeParam|/[0-9]+$")
      string(APPEND bad "\n  ${name}")
    endif()
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "test names without a readable case name (give INSTANTIATE_TEST_SUITE_P a name generator):${bad}")
endif()
