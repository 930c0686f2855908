# The script runner on scripts whose form unit (DbgUnit.pas) and form file
# (Dbg.dfm) lie beside them. Arguments: RUNNER and DIR, this folder.
function(run script)
  execute_process(COMMAND ${ARGN} ${RUNNER} ${DIR}/${script}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(rc "${rc}" PARENT_SCOPE)
endfunction()

# The form is made and shown modally, its events named in the form file run
# (a timer closes it), and a script reads its controls.
run(modal_form.pas)
file(READ ${DIR}/modal_form.out want)
if(NOT rc EQUAL 0 OR NOT out STREQUAL want)
  message(FATAL_ERROR "modal_form.pas: exit ${rc}: ${err}\n--- got\n${out}--- expected\n${want}")
endif()

# An error in an event routine ends the routine, not the run; the run fails
# with the error and its place.
run(event_error.pas)
if(NOT rc EQUAL 1 OR NOT out STREQUAL "after the clicks\n"
   OR NOT err MATCHES "Division by zero.*Position: 16, 55")
  message(FATAL_ERROR "event_error.pas: exit ${rc}: ${err}\n--- got\n${out}")
endif()

# Without a display a form is an error, never the end of the process.
run(modal_form.pas ${CMAKE_COMMAND} -E env --unset=QT_QPA_PLATFORM --unset=DISPLAY --unset=WAYLAND_DISPLAY)
if(NOT rc EQUAL 1 OR NOT err MATCHES "Script forms cannot be shown: there is no display")
  message(FATAL_ERROR "without a display: exit ${rc}: ${err}")
endif()
