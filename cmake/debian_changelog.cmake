# The Debian changelog, made from CHANGELOG.md, so that the two cannot say
# different things:
#
#   ## 1.0.0 (Wed, 16 Dec 2026)        ->  frontpanel (1.0.0) unstable; urgency=medium
#   - An item,                         ->    * An item,
#     continued                        ->      continued
#                                      ->   -- MAINTAINER  Wed, 16 Dec 2026 00:00:00 +0000
#
# The newest version in CHANGELOG.md must be the project's: a release that
# forgot its entry fails here rather than in a package.
function(front_debian_changelog source output maintainer)
  file(STRINGS ${source} lines)
  set(text "")
  set(date "")
  set(first "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ([^ ]+) \\((.+)\\)$")
      if(date)
        string(APPEND text "\n -- ${maintainer}  ${date} 00:00:00 +0000\n\n")
      endif()
      if(NOT first)
        set(first ${CMAKE_MATCH_1})
      endif()
      set(date "${CMAKE_MATCH_2}")
      string(APPEND text "${PROJECT_NAME} (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
    elseif(date AND line MATCHES "^- (.*)$")
      string(APPEND text "  * ${CMAKE_MATCH_1}\n")
    elseif(date AND line MATCHES "^  (.*)$")
      string(APPEND text "    ${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
  if(NOT first STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "CHANGELOG.md starts at version '${first}', the project is ${PROJECT_VERSION}: "
                        "add the version's entry")
  endif()
  string(APPEND text "\n -- ${maintainer}  ${date} 00:00:00 +0000\n")
  file(WRITE ${output}.new "${text}")
  # Rewritten only when it changes, so the gzipped copy is not remade each time.
  file(COPY_FILE ${output}.new ${output} ONLY_IF_DIFFERENT)
  file(REMOVE ${output}.new)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()
