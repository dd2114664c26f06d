# Renders one manual page with every groff warning enabled (tables through
# tbl) and fails on any message: what a reader's man would complain about,
# or silently lay out wrong.
#   cmake -DPAGE=file.1 -DGROFF=/usr/bin/groff -P check_man_page.cmake
if(NOT GROFF)
  message(FATAL_ERROR "groff is not installed (Debian package groff-base)")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
          ${GROFF} -t -ww -man -z -Tutf8 -rCHECKSTYLE=10 ${PAGE}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  message(FATAL_ERROR "${PAGE} does not render cleanly (status ${status}):\n${out}${err}")
endif()
message(STATUS "${PAGE}: no warnings")
