# The runner with its standard output on a device that takes no byte (a full
# disk): a script that prints fails with the cause on standard error, whether
# its lines fill the output buffer during the run or wait for the end; a
# script that prints nothing succeeds. Each both ways: with and without the
# machine's fast paths. Arguments: RUNNER, DIR.
set(cases
    "few_lines.pas:fails"
    "many_lines.pas:fails"
    "no_lines.pas:succeeds")
foreach(case ${cases})
  string(REPLACE ":" ";" case ${case})
  list(GET case 0 script)
  list(GET case 1 want)
  foreach(way "" "--no-fast-paths")
    execute_process(COMMAND ${RUNNER} ${way} ${DIR}/${script} OUTPUT_FILE /dev/full ERROR_VARIABLE err
                    RESULT_VARIABLE rc TIMEOUT 60)
    if(want STREQUAL "succeeds")
      if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
        message(FATAL_ERROR "${script} ${way}: expected success, got ${rc}: ${err}")
      endif()
    elseif(NOT rc EQUAL 1 OR NOT err MATCHES "^Cannot write the standard output: No space left on device\n$")
      message(FATAL_ERROR "${script} ${way}: expected failure with the cause, got ${rc}: ${err}")
    endif()
  endforeach()
endforeach()
