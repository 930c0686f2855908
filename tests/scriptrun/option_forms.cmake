# The script runner's options in both forms, "--name value" and
# "--name=value". Arguments: RUNNER and SCRIPT, a Pascal script that ends
# within a million records.
function(expect rc_wanted err_wanted)
  execute_process(COMMAND ${RUNNER} ${ARGN} ${SCRIPT} OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL rc_wanted OR NOT err MATCHES "${err_wanted}")
    message(FATAL_ERROR "scriptrun ${ARGN}: exit ${rc} (wanted ${rc_wanted}): ${err}")
  endif()
endfunction()
expect(0 "^$" --language pascal --max-records 1000000)
expect(0 "^$" --language=pascal --max-records=1000000)
expect(1 "Halted after 1 records" --max-records 1)
expect(1 "Halted after 1 records" --max-records=1)
expect(2 "usage" --max-records=0)
expect(2 "usage" --language=cobol)
expect(2 "usage" --max-records)
