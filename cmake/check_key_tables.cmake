# cmake -DPROGRAM=key_tables -DCOPY=docs/key-tables.md -P check_key_tables.cmake
# The docs' key tables are what the library's maps give today.
execute_process(COMMAND ${PROGRAM} --markdown OUTPUT_VARIABLE now RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --markdown failed: ${status}")
endif()
file(READ ${COPY} copy)
if(NOT now STREQUAL copy)
  message(FATAL_ERROR "${COPY} is not what the library's key maps give: refresh it with\n"
                      "  build/man/key_tables --markdown > docs/key-tables.md")
endif()
