#!/bin/busybox sh
# One test case of the cross-built suite in the emulated box, as CTest runs
# it: run-case TIMEOUT PROGRAM FILTER. Prints "PASS FILTER SECONDS", or
# "FAIL FILTER ..." followed by the case's output.
limit=$1 program=$2 filter=$3
log=$(mktemp /tmp/case.XXXXXX)
start=$(cut -d' ' -f1 /proc/uptime)
cd /tmp
timeout -s KILL "$limit" "$program" "--gtest_filter=$filter" --gtest_also_run_disabled_tests >"$log" 2>&1
status=$?
end=$(cut -d' ' -f1 /proc/uptime)
took=$(awk "BEGIN{print $end - $start}")
if [ $status = 0 ]; then
  echo "PASS $filter $took"
else
  # One write, so that cases running beside it do not cut into it.
  { echo "FAIL $filter (status $status, $took s)"; tail -n 40 "$log"; } >"$log.report"
  cat "$log.report"
  rm -f "$log.report"
fi
rm -f "$log"
