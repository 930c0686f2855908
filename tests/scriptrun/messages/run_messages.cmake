# The script runner's messages for form and unit scripts beside the script:
# each script fails with one error text, exactly as given. Arguments:
# RUNNER and DIR, this folder.
function(expect script want)
  # (A run that does not end within a minute fails with its script's name.)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ENVIRONMENT} ${RUNNER} ${DIR}/${script}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
  # The platform's own notes (a missing runtime folder) are no part of it.
  string(REGEX REPLACE "QStandardPaths: [^\n]*\n" "" err "${err}")
  if(NOT rc EQUAL 1 OR NOT out STREQUAL "" OR NOT err STREQUAL "${want}\n")
    message(FATAL_ERROR "${script}: exit ${rc}\n--- output\n${out}--- error\n${err}--- expected error\n${want}\n")
  endif()
endfunction()

# A form file naming an event routine the form's script does not have: the
# statement that creates the form fails, naming the file, its line, the
# event and the routine.
expect(missing_routine.pas "RUNTIME ERROR
Form file \"Missing.dfm\" line 5: Button1.OnClick: Subroutine 'Button1Click' does not exist in script
Position: 4, 32")

# A unit that uses itself, and two that use each other: one error, where the
# circle closes, with one full stop and one position.
expect(self_use.pas "Unit SelfUse: INTERNAL ERROR
Circular reference for unit SelfUse.
Source position: 1,13")
expect(cycle.pas "Unit Cycle2: INTERNAL ERROR
Circular reference for unit Cycle1.
Source position: 2,12")

# A unit beside the script only in the other language.
expect(uses_basic.pas "Unit BasUnit must be written in Pascal, the script's language; ${DIR}/BasUnit.bas is written in Basic.
Source position: 1,13")
expect(imports_pascal.bas "Unit PasUnit must be written in Basic, the script's language; ${DIR}/PasUnit.pas is written in Pascal.
Source position: 1,15")

# A routine that takes by value an argument its event passes by reference
# (a key filter's Key without ByRef) would lose what it writes there: the
# statement that creates the form fails, naming the routine, the event and
# the parameter in the script's own words.
expect(by_value.bas "RUNTIME ERROR
Form file \"ByValue.dfm\" line 4: Routine DigitsKeyPress cannot handle Digits.OnKeyPress: its parameter Key must be declared ByRef, as the event passes it by reference
Position: 3, 33")

# A form unit used without a display: its error, once.
set(ENVIRONMENT --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM)
expect(missing_routine.pas "RUNTIME ERROR
File library MissingUnit: Script forms cannot be shown: there is no display
Position: 1, 1.
Source position: 1,17")
