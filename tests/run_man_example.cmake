# Runs one of frontpanel(3)'s examples on front_sim with the script the page
# shows: after the greeting, remote key 5 and then kind 7's exit key. The
# example must print "key 5", end by itself and say goodbye on the display.
#   cmake -DSIM=front_sim -DPROGRAM=hello_panel -DWORK=dir -P run_man_example.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/keys.script "expect \"HELLO\"\nwait 500ms\nremote 5\nremote 0x12\n")
execute_process(
  COMMAND ${SIM} -b ZB50 -s keys.script --view lines --log events.log -- ${PROGRAM}
  WORKING_DIRECTORY ${WORK}
  OUTPUT_VARIABLE out ERROR_VARIABLE out
  RESULT_VARIABLE status
  TIMEOUT 30)
file(READ ${WORK}/events.log events)
if(NOT status EQUAL 0 OR NOT out MATCHES "(^|\n)key 5\n" OR NOT events MATCHES "text \"BYE\"")
  message(FATAL_ERROR "status ${status}\n--- output\n${out}\n--- events\n${events}")
endif()
message(STATUS "the example printed its key and said goodbye")
