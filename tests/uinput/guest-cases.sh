#!/bin/sh
# The cases of scripts/uinput-test, run in the amd64 guest on the host's own
# root: front_paneld --uinput on front_sim, read by evtest as any program
# reading a keyboard would, and Debian's lircd-uinput fed from our lircd socket.
# Each board's script in this folder says what the readers must see:
#   #keys: KEY_...      the keys the device declares, exactly (any order)
#   #event: KEY_OK 1    the key events, in order (1 press, 2 repeat, 0 release)
#   #hangup             SIGHUP to front_paneld once the readers are on: the
#                       device stays the one they read
#   #lircd: KEY_OK 1    presses and releases on lircd-uinput's device: its
#                       repeats are the kernel's own, timed by its release
#                       time-out, so they are left out
# Prints "uinput-test: ok CASE" or "uinput-test: FAIL CASE: WHY" a case, then
# "uinput-test: done PASSED FAILED".
#
# With "bench", bench/uinput_latency runs in place of the cases, its lines
# prefixed "uinput-bench: ".
#
# Usage: guest-cases.sh SOURCE-DIR BUILD-DIR [bench]

here=$1/tests/uinput
build=$2
passed=0
failed=0

ok() { echo "uinput-test: ok $1"; passed=$((passed + 1)); }
fail() { echo "uinput-test: FAIL $1: $2"; failed=$((failed + 1)); }

# Waits up to 20 s (the guest is emulated) for a command to succeed.
wait_until() {
  i=0
  while ! "$@" 2>/dev/null; do
    i=$((i + 1))
    [ $i -lt 200 ] || return 1
    sleep 0.1
  done
}

# The event node of the input device named NAME.
event_node() {
  for d in /sys/class/input/event*; do
    [ "$(cat "$d/device/name" 2>/dev/null)" = "$1" ] && { echo "/dev/input/${d##*/}"; return 0; }
  done
  return 1
}

# evtest on the device NAME into FILE, in the background; $! is its pid.
read_device() { # NAME FILE
  node=$(event_node "$1") || return 1
  stdbuf -oL evtest "$node" >"$2" 2>&1 &
  wait_until grep -q '^Testing' "$2"
}

# The keys evtest says a device declares, sorted, one a line.
declared_keys() {
  sed -n '/Event type 1 (EV_KEY)/,/Event type [^1]/s/^ *Event code [0-9]* (\(KEY_[A-Z0-9_]*\))$/\1/p' "$1" | sort
}

# The key events evtest printed, "KEY_OK 1" a line.
key_events() {
  sed -n 's/^Event: time [0-9.]*, type 1 (EV_KEY), code [0-9]* (\(KEY_[A-Z0-9_]*\)), value \([0-2]\)$/\1 \2/p' "$1"
}

tagged() { sed -n "s/^#$1: *//p" "$2"; }

# Compares what was seen with what was wanted; says the difference.
check() { # CASE WANTED SEEN
  if cmp -s "$2" "$3"; then
    ok "$1"
  else
    fail "$1" "wanted $(tr '\n' ',' <"$2") saw $(tr '\n' ',' <"$3")"
  fi
}

# lircd's convention: the service reopens what it owns; a device it has is
# kept, so its readers go on reading it.
hang_up() { # BOARD NAME
  kill -HUP "$(pidof front_paneld)"
  "$build/service/front_ctl" -s "$work/sock" state >/dev/null
  count=$(grep -lx "$2" /sys/class/input/event*/device/name | wc -l)
  if [ "$count" = 1 ]; then
    ok "$1: SIGHUP keeps the one device"
  else
    fail "$1: SIGHUP keeps the one device" "$count devices named \"$2\""
  fi
}

run_board() { # BOARD KIND SCRIPT
  board=$1 kind=$2 work=/tmp/$1 script=$here/$3
  name="Front panel kind $kind"
  mkdir -p "$work"
  "$build/sim/front_sim" -b "$board" --view lines -l "$work/sim.log" -s "$script" --grace 500 -- \
    "$build/service/front_paneld" -m "$kind" --socket "$work/sock" --lircd "$work/lircd" --uinput \
    >"$work/sim.out" 2>"$work/sim.err" &
  sim=$!
  if ! wait_until test -S "$work/lircd" || ! wait_until event_node "$name"; then
    fail "$board: the device" "no input device \"$name\": $(cat "$work/sim.err")"
    kill "$sim"
    return
  fi
  read_device "$name" "$work/panel.ev"
  panel=$!
  # -a: lircd-uinput's own releases, LIRC's way for lines without them.
  lircd-uinput -a -O /dev/null -L "$work/lircd-uinput.log" "$work/lircd" &
  bridge=$!
  lirc=""
  if wait_until event_node lircd-uinput && read_device lircd-uinput "$work/lircd.ev"; then
    lirc=$!
  fi
  grep -q '^#hangup' "$script" && hang_up "$board" "$name"
  "$build/service/front_ctl" -s "$work/sock" text GO >/dev/null
  wait "$sim" || fail "$board: front_sim's script" "exit $?: $(cat "$work/sim.log" "$work/sim.err")"
  kill -INT "$panel" $lirc "$bridge" 2>/dev/null
  wait "$panel" $lirc "$bridge" 2>/dev/null

  tagged keys "$script" | tr ' ' '\n' | sed '/^$/d' | sort >"$work/keys.want"
  declared_keys "$work/panel.ev" >"$work/keys.seen"
  check "$board: the device declares the board's keys" "$work/keys.want" "$work/keys.seen"
  tagged event "$script" >"$work/events.want"
  key_events "$work/panel.ev" >"$work/events.seen"
  check "$board: evtest sees the keys pressed on front_sim" "$work/events.want" "$work/events.seen"
  tagged lircd "$script" >"$work/lircd.want"
  key_events "$work/lircd.ev" 2>/dev/null | grep -v ' 2$' >"$work/lircd.seen"
  check "$board: lircd-uinput on our lircd socket gives the same keys" "$work/lircd.want" "$work/lircd.seen"
}

if [ "${3:-}" = bench ]; then
  if "$build/bench/uinput_latency" "$build/service/front_paneld" >/tmp/bench.out 2>/tmp/bench.err; then
    ok "bench"
  else
    fail "bench" "exit $?: $(cat /tmp/bench.err)"
  fi
  sed 's/^/uinput-bench: /' /tmp/bench.out
else
  run_board ZB50 7 zb50.script
  run_board ZB70 2 zb70.script
fi
echo "uinput-test: done $passed $failed"
