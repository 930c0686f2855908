# The widget layer of script forms is a module the script runner loads at a
# script's first form. Arguments: RUNNER, SCRIPT (a script without forms),
# DIR (the folder of the form scripts), WORK (a scratch folder) and
# OTHER_LIBRARY (a shared library that is not the module).
function(run runner script)
  # (A run that does not end within a minute fails, named by the caller.)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ARGN} ${runner} ${script}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(rc "${rc}" PARENT_SCOPE)
endfunction()

# A script without forms loads neither Qt Widgets nor Qt Gui (the loader
# lists every library it loads); the first form loads the module and them.
run(${RUNNER} ${SCRIPT} LD_DEBUG=files)
if(NOT rc EQUAL 0 OR NOT err MATCHES "libQt6Core" OR err MATCHES "libQt6(Gui|Widgets)|scriptrun-forms")
  message(FATAL_ERROR "without forms: exit ${rc}, loaded:\n${err}")
endif()
run(${RUNNER} ${DIR}/modal_form.pas LD_DEBUG=files)
if(NOT rc EQUAL 0 OR NOT err MATCHES "scriptrun-forms\\.so" OR NOT err MATCHES "libQt6Widgets")
  message(FATAL_ERROR "with a form: exit ${rc}, loaded:\n${err}")
endif()

# The runner without its module, then beside a file that is no module:
# scripts without forms run, a form is a run-time error that names the
# module's file and no other.
set(alone ${WORK}/forms_module)
file(REMOVE_RECURSE ${alone})
file(COPY ${RUNNER} DESTINATION ${alone})
get_filename_component(name ${RUNNER} NAME)
foreach(module missing "not a module")
  if(NOT module STREQUAL missing)
    file(WRITE ${alone}/scriptrun-forms.so "${module}")
  endif()
  run(${alone}/${name} ${SCRIPT})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "module ${module}, without forms: exit ${rc}: ${err}")
  endif()
  run(${alone}/${name} ${DIR}/modal_form.pas)
  set(said "Script forms cannot be shown: Cannot load library ${alone}/scriptrun-forms\\.so: ")
  if(module STREQUAL missing)
    string(APPEND said "the file is missing")
  endif()
  if(NOT rc EQUAL 1 OR NOT err MATCHES "${said}" OR err MATCHES "libscriptrun-forms")
    message(FATAL_ERROR "module ${module}, with a form: exit ${rc}: ${err}")
  endif()
endforeach()

# A module that cannot be the forms module is refused before it is loaded,
# as a run-time error that names it and says why: a copy cut short at any
# length (loaded, it would end the runner with a bus error), a damaged copy,
# a pipe (whose opening would wait for a writer for ever), a folder, and a
# library that is not the module.
get_filename_component(bin ${RUNNER} DIRECTORY)
set(module ${alone}/scriptrun-forms.so)
file(SIZE ${bin}/scriptrun-forms.so size)
math(EXPR last "${size} - 1")
math(EXPR half "${size} / 2")
foreach(cut 0 63 1000 100000 1000000 ${half} ${last})
  file(REMOVE ${module})
  file(COPY_FILE ${bin}/scriptrun-forms.so ${module})
  execute_process(COMMAND truncate -s ${cut} ${module})
  run(${alone}/${name} ${DIR}/modal_form.pas)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "Script forms cannot be shown: Cannot load library [^\n]*/scriptrun-forms\\.so: not a complete shared library")
    message(FATAL_ERROR "module cut to ${cut} bytes: exit ${rc}: ${err}")
  endif()
endforeach()
# A copy of the right size whose content is damaged (zeros after its first
# 100 KB, or 64 KB of zeros in the middle, inside its code): loaded, it
# would end the runner with a signal.
foreach(damage tail middle)
  file(REMOVE ${module})
  file(COPY_FILE ${bin}/scriptrun-forms.so ${module})
  if(damage STREQUAL tail)
    execute_process(COMMAND truncate -s 102400 ${module})
    execute_process(COMMAND truncate -s ${size} ${module})
  else()
    math(EXPR block "${half} / 65536")
    execute_process(COMMAND dd if=/dev/zero of=${module} bs=65536 seek=${block} count=1 conv=notrunc
                    OUTPUT_QUIET ERROR_QUIET)
  endif()
  run(${alone}/${name} ${DIR}/modal_form.pas)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "Cannot load library [^\n]*/scriptrun-forms\\.so: not the forms module this program was built with")
    message(FATAL_ERROR "module damaged (${damage}): exit ${rc}: ${err}")
  endif()
endforeach()
# A module without a section table (its header's table offset and counts
# zero: the loader needs none) is not the module built (its checksum
# differs) and is refused whole; cut short inside its segments (which the
# first megabyte and more of it hold) it is refused as cut short.
function(sectionless)
  file(REMOVE ${module})
  file(COPY_FILE ${bin}/scriptrun-forms.so ${module})
  # (e_shoff at byte 40, e_shnum and e_shstrndx at 60 and 62 of a 64-bit header.)
  foreach(field 40:8 60:4)
    string(REPLACE ":" ";" field ${field})
    list(GET field 0 at)
    list(GET field 1 count)
    execute_process(COMMAND dd if=/dev/zero of=${module} bs=1 seek=${at} count=${count} conv=notrunc
                    OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE written)
    if(NOT written EQUAL 0)
      message(FATAL_ERROR "cannot write the module's header: ${written}")
    endif()
  endforeach()
endfunction()
sectionless()
run(${alone}/${name} ${DIR}/modal_form.pas)
if(NOT rc EQUAL 1 OR NOT err MATCHES "Script forms cannot be shown: Cannot load library [^\n]*/scriptrun-forms\\.so: not the forms module this program was built with")
  message(FATAL_ERROR "module without a section table, whole: exit ${rc}: ${err}")
endif()
foreach(cut 1000 100000 1000000)
  sectionless()
  execute_process(COMMAND truncate -s ${cut} ${module})
  run(${alone}/${name} ${DIR}/modal_form.pas)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "Script forms cannot be shown: Cannot load library [^\n]*/scriptrun-forms\\.so: not a complete shared library")
    message(FATAL_ERROR "module without a section table cut to ${cut} bytes: exit ${rc}: ${err}")
  endif()
endforeach()
file(REMOVE ${module})
execute_process(COMMAND mkfifo ${module})
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${alone}/${name} ${DIR}/modal_form.pas
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 1 OR NOT err MATCHES "Cannot load library [^\n]*/scriptrun-forms\\.so: not a regular file")
  message(FATAL_ERROR "module a pipe: exit ${rc}: ${err}")
endif()
file(REMOVE ${module})
file(MAKE_DIRECTORY ${module})
run(${alone}/${name} ${DIR}/modal_form.pas)
if(NOT rc EQUAL 1 OR NOT err MATCHES "Cannot load library [^\n]*/scriptrun-forms\\.so: not a regular file")
  message(FATAL_ERROR "module a folder: exit ${rc}: ${err}")
endif()
file(REMOVE_RECURSE ${module})
file(COPY_FILE ${OTHER_LIBRARY} ${module})
run(${alone}/${name} ${DIR}/modal_form.pas)
if(NOT rc EQUAL 1 OR NOT err MATCHES "Cannot load library [^\n]*/scriptrun-forms\\.so: not the forms module this program was built with")
  message(FATAL_ERROR "another library as the module: exit ${rc}: ${err}")
endif()
file(REMOVE ${module})

# Copied elsewhere with its module, and started through a link from another
# folder, the runner finds the module beside its own file.
file(COPY ${bin}/scriptrun-forms.so DESTINATION ${alone})
file(MAKE_DIRECTORY ${alone}/linked)
file(CREATE_LINK ${alone}/${name} ${alone}/linked/${name} SYMBOLIC)
file(READ ${DIR}/modal_form.out want)
foreach(runner ${alone}/${name} ${alone}/linked/${name})
  run(${runner} ${DIR}/modal_form.pas)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL want)
    message(FATAL_ERROR "${runner} beside its module: exit ${rc}: ${err}\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE ${alone})
