# Runs the script runner on one script and compares its standard output with
# the expected file. Arguments: RUNNER, SCRIPT, EXPECTED, and MAX_RECORDS,
# the records after which a run that has not ended fails.
set(limit)
if(MAX_RECORDS)
  set(limit --max-records ${MAX_RECORDS})
endif()
execute_process(COMMAND ${RUNNER} ${limit} ${SCRIPT}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} failed (${rc}): ${err}")
endif()
file(READ ${EXPECTED} want)
if(NOT out STREQUAL want)
  message(FATAL_ERROR "output of ${SCRIPT} differs:\n--- got\n${out}--- expected\n${want}")
endif()
