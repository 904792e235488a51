# Run by cpack (CPACK_POST_BUILD_SCRIPTS) on each .deb it made, before it
# copies them out: cpack gives the archive's members (debian-binary,
# control.tar.gz, data.tar.gz) the modes their files got from the umask.
# They are packed again in the same order by ar's deterministic mode, as
# 0644 files of owner 0 and time 0, so that any umask gives the same bytes.
find_program(ar NAMES ar REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(members "${package}.members")
  file(REMOVE_RECURSE "${members}")
  file(MAKE_DIRECTORY "${members}")
  execute_process(COMMAND "${ar}" t "${package}" OUTPUT_VARIABLE names RESULT_VARIABLE status
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ar t ${package}: status ${status}")
  endif()
  string(REPLACE "\n" ";" names "${names}")
  execute_process(COMMAND "${ar}" x "${package}" WORKING_DIRECTORY "${members}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ar x ${package}: status ${status}")
  endif()
  file(REMOVE "${package}")
  execute_process(COMMAND "${ar}" qcD "${package}" ${names} WORKING_DIRECTORY "${members}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ar qcD ${package}: status ${status}")
  endif()
  file(REMOVE_RECURSE "${members}")
endforeach()
