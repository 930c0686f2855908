# A script that makes shown forms hold more than a process may under an
# address-space limit of 1 GB (ulimit -v): many forms of large grids, a
# memo's or rich edit's text of 150 million characters, long lines added
# without end, millions of items of list and tree views. It ends with the
# script's "Out of memory", as a script's own strings beyond their room do,
# never with a signal. Arguments: RUNNER and SCRIPT (in this folder).
# The run is bounded by 2 minutes of processor time (the slowest takes some
# 15 s) and, so that only a hang reaches it, 15 minutes of wall time.
get_filename_component(name ${SCRIPT} NAME)
execute_process(COMMAND bash -c "ulimit -v 1048576 && ulimit -t 120 && exec \"$0\" \"$1\"" ${RUNNER} ${SCRIPT}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 900)
if(NOT rc EQUAL 1 OR NOT err MATCHES "RUNTIME ERROR\r?\n[^\n]*Out of memory")
  string(SUBSTRING "${err}" 0 2000 shown)
  message(FATAL_ERROR "${name}: exit ${rc}: ${shown}")
endif()
