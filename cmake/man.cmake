# Manual pages. Two kinds, each added with one line in man/CMakeLists.txt:
#
#   front_command_page(NAME SECTION COMPONENT)
#     The page of the command built by target NAME, made by help2man from the
#     command's own help text, so the two cannot drift apart. The sections the
#     help text lacks (description, keys, exit status, examples...) come from
#     man/NAME.h2m, a help2man include file; lines at its top that start with
#     "-" are help2man options (e.g. --help-option=-h).
#   front_written_page(FILE COMPONENT)
#     A page written by hand as man/FILE.in, e.g. frontpanel.3.in; @VAR@
#     references are filled in when CMake configures.
#
# Each page is installed gzipped under share/man/manSECTION with the given
# install component, and gets a CTest test, man_render_NAME, that renders it
# with every groff warning enabled and fails on any warning.
#
# Pages need help2man and groff (scripts/test installs both). Without
# help2man the command pages are left out with a note, so that a plain build
# still works; FRONT_MAN_PAGES=ON makes that an error (package builds set it).

set(FRONT_MAN_PAGES AUTO CACHE STRING "Build the manual pages: AUTO (when help2man is found), ON or OFF")
set_property(CACHE FRONT_MAN_PAGES PROPERTY STRINGS AUTO ON OFF)

find_program(FRONT_HELP2MAN help2man)
find_program(FRONT_GROFF groff)
find_program(FRONT_GZIP gzip REQUIRED)

if(FRONT_MAN_PAGES STREQUAL "ON" AND NOT FRONT_HELP2MAN)
  message(FATAL_ERROR "FRONT_MAN_PAGES=ON, but help2man is not installed")
endif()
if(FRONT_MAN_PAGES STREQUAL "OFF")
  set(FRONT_BUILD_MAN_PAGES FALSE)
elseif(FRONT_HELP2MAN)
  set(FRONT_BUILD_MAN_PAGES TRUE)
else()
  message(STATUS "help2man not found: the manual pages are not built")
  set(FRONT_BUILD_MAN_PAGES FALSE)
endif()

# The date printed in the pages' footers: fixed, so that a build is the same
# whenever it runs (help2man and gzip honour it; gzip -n drops the time too).
set(FRONT_MAN_DATE_EPOCH 1797379200) # 2026-12-16
set(FRONT_MAN_DATE "December 2026")

# Gzips PAGE into PAGE.gz, installs it and registers its rendering check.
function(front_install_page page section component)
  get_filename_component(name ${page} NAME)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${FRONT_GZIP} -9nc ${page} > ${page}.gz
    DEPENDS ${page} VERBATIM)
  add_custom_target(man_${name} ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
  if(FRONT_BUILD_TESTS)
    add_test(NAME man_render_${name}
      COMMAND ${CMAKE_COMMAND} -DPAGE=${page} -DGROFF=${FRONT_GROFF}
              -P ${PROJECT_SOURCE_DIR}/cmake/check_man_page.cmake)
  endif()
endfunction()

function(front_command_page name section component)
  if(NOT FRONT_BUILD_MAN_PAGES OR NOT TARGET ${name})
    return()
  endif()
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${name}.${section})
  set(include ${CMAKE_CURRENT_SOURCE_DIR}/${name}.h2m)
  # help2man takes the program's name from the file it runs; in a cross build
  # that file is a script of that name that runs the target program under
  # the emulator.
  set(program $<TARGET_FILE:${name}>)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    set(program ${CMAKE_CURRENT_BINARY_DIR}/run/${name})
    file(GENERATE OUTPUT ${program}
      CONTENT "#!/bin/sh\nexec ${emulator} '$<TARGET_FILE:${name}>' \"$@\"\n"
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                       WORLD_READ WORLD_EXECUTE)
  endif()
  # A sanitized build must not fail the page on a leak report at exit.
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${FRONT_MAN_DATE_EPOCH} ASAN_OPTIONS=detect_leaks=0
            ${FRONT_HELP2MAN} --no-info --section=${section}
            --version-string=${PROJECT_VERSION} --include=${include}
            --output=${page} ${program}
    DEPENDS ${name} ${include}
    COMMENT "Manual page ${name}(${section}) from ${name}'s help text"
    VERBATIM)
  front_install_page(${page} ${section} ${component})
endfunction()

# With a TABLES target, the page's line '.\" key tables' becomes what that
# program prints with --roff, when the page is built.
function(front_written_page file component)
  if(FRONT_MAN_PAGES STREQUAL "OFF")
    return()
  endif()
  string(REGEX MATCH "[^.]+$" section ${file})
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${file})
  if(ARGC LESS 3)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${file}.in ${page} @ONLY)
    front_install_page(${page} ${section} ${component})
    return()
  endif()
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${file}.in ${page}.base @ONLY)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${ARGV2}> --roff > ${page}.tables
    COMMAND ${CMAKE_COMMAND} -DBASE=${page}.base -DTABLES=${page}.tables -DPAGE=${page}
            -P ${PROJECT_SOURCE_DIR}/cmake/insert_key_tables.cmake
    DEPENDS ${ARGV2} ${page}.base ${PROJECT_SOURCE_DIR}/cmake/insert_key_tables.cmake
    COMMENT "Manual page ${file} with ${ARGV2}'s tables")
  front_install_page(${page} ${section} ${component})
endfunction()
