# cmake -DBASE=page.base -DTABLES=tables -DPAGE=page -P insert_key_tables.cmake
# The page with its '.\" key tables' line replaced by the tables.
file(READ ${BASE} base)
file(READ ${TABLES} tables)
string(FIND "${base}" ".\\\" key tables\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${BASE} has no '.\\\" key tables' line")
endif()
string(REPLACE ".\\\" key tables\n" "${tables}" page "${base}")
file(WRITE ${PAGE} "${page}")
