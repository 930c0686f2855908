# The script runner on scripts whose form units (DbgUnit.pas, EvUnit.pas ...)
# and form files (Dbg.dfm, Ev.dfm ...) lie beside them. Arguments: RUNNER and DIR, this folder.
# Standard input is the file ${input} when set.
function(run script)
  set(from)
  if(input)
    set(from INPUT_FILE ${input})
  endif()
  # (A run that does not end within a minute fails with its script's name.)
  execute_process(COMMAND ${ARGN} ${RUNNER} ${DIR}/${script} ${from}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(rc "${rc}" PARENT_SCOPE)
endfunction()

# Qt's own word on a missing runtime folder is kept out of standard error
# with a folder of its own.
set(runtime ${CMAKE_CURRENT_BINARY_DIR}/scriptrun-runtime)
file(MAKE_DIRECTORY ${runtime})
file(CHMOD ${runtime} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# The script ends well, writes nothing to standard error and its output is
# its .out file's, word for word.
# (A Basic script, name.bas, has its output in name_basic.out.)
function(expect_output name)
  set(script ${name}.pas)
  set(output ${name}.out)
  if(ARGV1 STREQUAL "basic")
    set(script ${name}.bas)
    set(output ${name}_basic.out)
  endif()
  run(${script} ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${runtime})
  file(READ ${DIR}/${output} want)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT out STREQUAL want)
    message(FATAL_ERROR "${script}: exit ${rc}: ${err}\n--- got\n${out}--- expected\n${want}")
  endif()
endfunction()

# The form is made and shown modally, its events named in the form file run
# (a timer closes it), and a script reads its controls.
run(modal_form.pas)
file(READ ${DIR}/modal_form.out want)
if(NOT rc EQUAL 0 OR NOT out STREQUAL want)
  message(FATAL_ERROR "modal_form.pas: exit ${rc}: ${err}\n--- got\n${out}--- expected\n${want}")
endif()

# An error in an event routine that a statement sets off (a click the
# script makes) is that statement's: the run ends there, with the error and
# its place in the event routine.
run(event_error.pas ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${runtime})
if(NOT rc EQUAL 1 OR NOT out STREQUAL ""
   OR NOT err MATCHES "^RUNTIME ERROR\n[^\n]*Division by zero.*Position: 16, 55\n$")
  message(FATAL_ERROR "event_error.pas: exit ${rc}: ${err}\n--- got\n${out}")
endif()

# Events a statement sets off (a click, a text, a width, a routine of the
# form's that clicks, closing, showing modally): a try-except around the
# statement takes their errors with the message alone, a try-finally runs
# its finally part, and uncaught they end the run, reported once. A timer's
# event while a modal form waits is the message loop's: reported, and the
# run goes on.
run(event_errors.pas ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${runtime})
file(READ ${DIR}/event_errors.out want)
if(NOT rc EQUAL 1 OR NOT out STREQUAL want
   OR NOT err MATCHES "^RUNTIME ERROR\n[^\n]*Division by zero[^\n]*\nStack content is: \\[UnicodeString:timer[^\n]*\n[^\n]*\nPosition: 11, 22\nRUNTIME ERROR\n[^\n]*Division by zero[^\n]*\nStack content is: \\[UnicodeString:click[^\n]*\n[^\n]*\nPosition: 11, 22\n$")
  message(FATAL_ERROR "event_errors.pas: exit ${rc}: ${err}\n--- got\n${out}--- expected\n${want}")
endif()

# Without a display a form is an error, never the end of the process.
run(modal_form.pas ${CMAKE_COMMAND} -E env --unset=QT_QPA_PLATFORM --unset=DISPLAY --unset=WAYLAND_DISPLAY)
if(NOT rc EQUAL 1 OR NOT err MATCHES "Script forms cannot be shown: there is no display")
  message(FATAL_ERROR "without a display: exit ${rc}: ${err}")
endif()

# An error in an event routine that the message loop runs (a timer while a
# modal form waits) and one that ends the main block afterwards: both are
# printed, in the order they happened.
run(event_then_main_error.pas ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${runtime})
if(NOT rc EQUAL 1 OR NOT out MATCHES "event timer\nevent close\n1\n$"
   OR NOT err MATCHES "^RUNTIME ERROR\nFile library EvUnit: Division by zero[^\n]*\n.*Position: 11, 22\nRUNTIME ERROR\nDivision by zero.*Position: 10, 18\n$")
  message(FATAL_ERROR "event_then_main_error.pas: exit ${rc}: ${err}\n--- got\n${out}")
endif()
# The error of the message loop's event is printed as soon as its routine
# has ended, before what the run writes afterwards.
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${runtime} ${RUNNER} ${DIR}/event_then_main_error.pas
                OUTPUT_VARIABLE both ERROR_VARIABLE both RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 1
   OR NOT both MATCHES "\nevent timer\nRUNTIME ERROR\nFile library EvUnit: Division by zero[^\n]*\n.*Position: 11, 22\nevent close\n1\nRUNTIME ERROR\nDivision by zero.*Position: 10, 18\n$")
  message(FATAL_ERROR "event_then_main_error.pas, one stream: exit ${rc}:\n${both}")
endif()

# Errors the script catches (in the main block and in a form's routine)
# fail nothing: exit status 0, nothing on standard error, and the message
# alone in LastExceptionMessage.
expect_output(caught_errors)

# So are errors raised in a routine of another script that the script calls
# from inside a try-except: a unit's, an object's (also its main block as
# it is made), a form's.
expect_output(caught_across)
# A form's routine whose statement sets off an event inside its own
# try-except catches the event's error there: the run goes on and ends well.
run(event_inside_try.pas ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${runtime})
if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT out STREQUAL "caught Division by zero\nafter\n")
  message(FATAL_ERROR "event_inside_try.pas: exit ${rc}: ${err}\n--- got\n${out}")
endif()

# The dialogs without a display: ShowMessage writes its lines on standard
# output, InputQuery reads a line of standard input (the end of the input
# cancels it), offscreen too, over a modal form (whose empty-name check
# speaks) as in a script without forms.
set(input ${CMAKE_CURRENT_BINARY_DIR}/scriptrun-dialogs.txt)
file(WRITE ${input} "Ann\r\n")
run(dialogs_plain.pas ${CMAKE_COMMAND} -E env --unset=QT_QPA_PLATFORM --unset=DISPLAY --unset=WAYLAND_DISPLAY)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "Hello, there\nTwo\nlines, then\none\nmore\nTrue\nAnn\nFalse\nsecond\n")
  message(FATAL_ERROR "dialogs without a display: exit ${rc}: ${err}\n--- got\n${out}")
endif()
run(ask.pas ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${runtime})
if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT out STREQUAL "Name is empty\nTrue\nBob\nTrue\nAnn\nBye\n")
  message(FATAL_ERROR "dialogs offscreen: exit ${rc}: ${err}\n--- got\n${out}")
endif()
file(WRITE ${input} "")
run(ask.pas ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${runtime})
if(NOT rc EQUAL 0 OR NOT out STREQUAL "Name is empty\nTrue\nBob\nFalse\nnone\nBye\n")
  message(FATAL_ERROR "dialogs offscreen, no input: exit ${rc}: ${err}\n--- got\n${out}")
endif()
# The dialog components of a form (and a standard action's dialog) where no
# one could see them: each reads a line as its answer, a file dialog's as
# its file name (its default extension added to one without an extension);
# the end of the input cancels them.
file(WRITE ${input} "chosen.txt\r\n\nother.txt\nreport\nnotes.md\n")
run(files_dialogs.pas ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${runtime})
if(NOT rc EQUAL 0 OR NOT err STREQUAL ""
   OR NOT out STREQUAL "True\nchosen.txt\nTrue\naccepted other.txt\nTrue\nreport.csv\nTrue\nnotes.md\nFalse\nchosen.txt\ncancelled\n")
  message(FATAL_ERROR "form dialogs offscreen: exit ${rc}: ${err}\n--- got\n${out}")
endif()
unset(input)

# A form still made when the script ends goes with the runner's scripts;
# its OnDestroy runs then (while the scripts are all there), and the
# runner ends normally.
run(kept_at_exit.pas ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${runtime})
file(READ ${DIR}/kept_at_exit.out want)
if(NOT rc EQUAL 0 OR NOT out STREQUAL want)
  message(FATAL_ERROR "kept_at_exit.pas: exit ${rc}: ${err}\n--- got\n${out}--- expected\n${want}")
endif()

# A form is freed once: one whose free is pending (caFree, Release) and
# that is freed while its OnDestroy runs a modal loop (its own, a
# question's), in which the pending free comes; and those left at the run's
# end, whose OnDestroy makes and shows forms as the scripts go.
expect_output(freed_once)
# A form whose OnDestroy frees its owner, or the panel its owner lies on,
# is not freed again by them.
expect_output(owner_frees)

# A form owned by a button on a panel goes with the panel, freed by the
# script or by the OnDestroy of the panel's form (freed by the script, or
# at the run's end): its OnDestroy runs, and the form it shows modally is
# closed by its own timer or by another form's.
expect_output(freed_with_owner)
# A modal form's wait ends as it closes with caMinimize or caHide (by its
# modal result or by Close), and it can wait again; closed while not
# modal, caMinimize minimizes it.
expect_output(close_actions)
# An OnExit that takes the focus back to the control left, and then on to
# another, runs once and the move ends on the other control.
expect_output(focus_back)

# Indexes on a global of a form's script reached through the form read and
# write its value as a variable's do (nested, several of them, through a
# typed variable), in Pascal and in Basic; an error names the member. The
# controls of the form file are the script's to free: a button in its own
# OnClick, a group box with the edit on it from the main block; what was
# freed is gone and its handlers do not run.
expect_output(own_controls)
expect_output(own_controls basic)
# A modal form hidden by its own handlers (OnResize as it shows, OnShow,
# OnActivate, OnPaint, its timer) ends its wait with mrCancel, also when
# its OnHide shows it again; after a plain Show its Visible and ShowModal
# agree.
expect_output(hidden_modal)
