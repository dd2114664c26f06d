# shellcheck shell=bash
# The one way our scripts run a built suite through CTest. Source it, then:
#
#   run_suite BUILD LOG [CTEST-OPTION...]
#     Runs CTest in BUILD with these options, its output on standard output
#     and in LOG. A failed case whose name ends in the scheduling mark
#     (WhenScheduledInTime: a case that races a wall-clock deadline of the
#     library and cannot be made not to) runs once more, alone; no other case
#     gets a second try, since a second try hides a fault that shows under
#     load. Prints "second tries: N passed on a second try: NAMES" when any
#     case needed one, then "suite: P passed, F failed" and one
#     "FAILED: NAME" line per case that failed for good. Sets suite_passed,
#     suite_failed (names, one a line) and suite_retried (names that passed
#     on their second try), and returns 1 when any case failed.
#
# The emulated box (tests/system/guest-init.sh) applies the same rule.

scheduling_mark=WhenScheduledInTime

# The cases CTest lists as failed in LOG, one name a line.
failed_in_log() {
  sed -n '/^The following tests FAILED:/,/^[^[:space:]]/p' "$1" |
    sed -nE 's/^[[:space:]]*[0-9]+ - (.*) \([^()]*\)[[:space:]]*$/\1/p'
}

run_suite() {
  local build=$1 log=$2 status name again total
  shift 2
  status=0
  ctest --test-dir "$build" --output-on-failure "$@" 2>&1 | tee "$log" || status=$?
  suite_failed=$(failed_in_log "$log")
  suite_retried=
  if ((status)) && [[ -z $suite_failed ]]; then
    suite_failed="(CTest itself, exit $status: see $log)"
  fi
  total=$(grep -oE 'tests failed out of [0-9]+' "$log" | tail -n 1 | grep -oE '[0-9]+$' || echo 0)
  local still=
  while IFS= read -r name; do
    [[ -n $name ]] || continue
    again=$log.again
    if [[ $name == *"$scheduling_mark" ]] &&
      ctest --test-dir "$build" --output-on-failure -R "^$(printf '%s' "$name" | sed 's/[][\.*^$+?(){}|/]/\\&/g')\$" >"$again" 2>&1 &&
      grep -q '100% tests passed' "$again"; then
      suite_retried+="$name"$'\n'
    else
      still+="$name"$'\n'
    fi
  done <<<"$suite_failed"
  suite_failed=${still%$'\n'}
  suite_retried=${suite_retried%$'\n'}
  local failed=0 retried=0
  [[ -z $suite_failed ]] || failed=$(grep -c . <<<"$suite_failed")
  [[ -z $suite_retried ]] || retried=$(grep -c . <<<"$suite_retried")
  suite_passed=$((total - failed))
  if ((retried)); then
    echo "second tries: $retried passed on a second try: $(paste -sd ' ' <<<"$suite_retried")"
  fi
  echo "suite: $suite_passed passed, $failed failed"
  [[ -z $suite_failed ]] || sed 's/^/FAILED: /' <<<"$suite_failed"
  ((failed == 0))
}
