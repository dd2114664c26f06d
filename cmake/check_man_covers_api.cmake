# Fails when a public operation or global of the header is missing from the
# library's manual page: a name added to the API must be documented too.
#   cmake -DHEADER=include/front_panel.h -DPAGE=frontpanel.3 -P check_man_covers_api.cmake
file(STRINGS ${HEADER} declarations REGEX "^FRONT_API ")
file(READ ${PAGE} page)
set(missing "")
foreach(declaration ${declarations})
  # The name stands before the first "(" of an operation, or before the "[",
  # ";" or "/*" that ends a global.
  string(REGEX REPLACE "[(;[].*|/\\*.*" "" declaration "${declaration}")
  string(REGEX MATCH "[A-Za-z_][A-Za-z0-9_]*[ \t]*$" name "${declaration}")
  string(STRIP "${name}" name)
  string(REGEX MATCH "(^|[^A-Za-z0-9_])${name}([^A-Za-z0-9_]|$)" found "${page}")
  if(NOT found)
    list(APPEND missing ${name})
  endif()
endforeach()
list(LENGTH declarations count)
if(missing)
  message(FATAL_ERROR "${PAGE} does not name: ${missing}")
endif()
message(STATUS "${PAGE} names all ${count} public operations and globals")
