# Lists the cases of every test program in DIR named in PROGRAMS (names
# separated by commas) with --gtest_list_tests, and fails on any a person
# cannot read: a parameterised case named by its bare index instead of a
# generated name.
string(REPLACE "," ";" names "${PROGRAMS}")
set(bad "")
foreach(name IN LISTS names)
  set(program "${DIR}/${name}")
  execute_process(COMMAND "${program}" --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} --gtest_list_tests failed: ${status}")
  endif()
  # Names may hold list separators and brackets: they become harmless look-
  # alikes before the listing is split into lines.
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "[" "(" listing "${listing}")
  string(REPLACE "]" ")" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suite "")
  foreach(line IN LISTS lines)
    # A case line is indented; what follows "#" is the parameter's comment.
    if(line MATCHES "^  ([^#]*[^# ])")
      if(CMAKE_MATCH_1 MATCHES "/[0-9]+$")
        string(APPEND bad "\n  ${suite}${CMAKE_MATCH_1}")
      endif()
    elseif(line MATCHES "^([^ ].*)$")
      set(suite "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "test cases without a readable name (give INSTANTIATE_TEST_SUITE_P a name generator):${bad}")
endif()
