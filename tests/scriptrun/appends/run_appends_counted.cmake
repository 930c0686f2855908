# The appends of a script are fast-path records (--count-fast-paths counts
# them) with the fast paths on, and none with them off; both runs print
# the same. Arguments: RUNNER, SCRIPT (two appends, three joins and a
# store each, beside which only one record takes a fast path).
function(count_of result)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=VORN_FAST_PATHS ${RUNNER} ${ARGN} --count-fast-paths ${SCRIPT}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "xy;<y>\n")
    message(FATAL_ERROR "options '${ARGN}': exit ${rc}, output '${out}', error '${err}'")
  endif()
  if(NOT err MATCHES "^Fast-path records: ([0-9]+)\n$")
    message(FATAL_ERROR "options '${ARGN}': no count of fast-path records: '${err}'")
  endif()
  set(${result} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

count_of(on)
count_of(off --fast-paths off)
if(NOT off EQUAL 0)
  message(FATAL_ERROR "${off} fast-path records with the fast paths off")
endif()
# (the joins of the two appends, 2 and 3, and their stores)
if(on LESS 7)
  message(FATAL_ERROR "${on} fast-path records: the appends' joins and stores are not among them")
endif()
message(STATUS "${on} fast-path records")
