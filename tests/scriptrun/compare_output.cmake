# Runs the script runner on one script and compares its standard output with
# the expected file. Arguments: RUNNER, SCRIPT, EXPECTED, and MAX_RECORDS,
# the records after which a run that has not ended fails.
#
# With MAX_RECORDS the script runs twice: capped (every record then runs on
# its own, so a script that never ends fails at once), then, having ended
# so, without the cap, where the machine's fast paths (fused records, loops
# in registers) run; each run must print the expected output. The second
# run is bounded by 30 s of processor time (where prlimit is there) and a
# minute of wall time, which only a fault of the fast paths that never ends
# reaches.
find_program(PRLIMIT prlimit)
set(bound)
if(PRLIMIT)
  set(bound ${PRLIMIT} --cpu=30 --)
endif()
function(check_run label)
  execute_process(COMMAND ${bound} ${RUNNER} ${ARGN} ${SCRIPT} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc
                  TIMEOUT 60)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${SCRIPT} failed (${label}: ${rc}): ${err}")
  endif()
  file(READ ${EXPECTED} want)
  if(NOT out STREQUAL want)
    message(FATAL_ERROR "output of ${SCRIPT} differs (${label}):\n--- got\n${out}--- expected\n${want}")
  endif()
endfunction()

if(MAX_RECORDS)
  check_run("capped at ${MAX_RECORDS} records" --max-records ${MAX_RECORDS})
endif()
check_run("with the fast paths")
