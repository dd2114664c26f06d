#!/bin/busybox sh
# /init of the emulated box (busybox sh). Runs the system tests on the box's
# own devices, then the whole cross-built test suite, reports on the console
# and tells the runner on the host the result over ttyS2:
#   guest -> host: "sim BOARD SCRIPT", "wait", "uart", "done STATUS"
#   host -> guest: "ready", "sim STATUS", "uart SETTINGS" (one line each)
# ttyS1, the box's "/dev/ttyS1", is wired to front_sim on the host.

# Cases known to fail on this tree, by name (" zb70_keys "); reported, not
# counted as failed.
KNOWN_FAILING=" "

/bin/busybox mkdir -p /proc /sys /dev /tmp /usr/bin /usr/sbin /sbin
/bin/busybox --install -s
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev 2>/dev/null
mkdir -p /dev/pts
mount -t devpts -o ptmxmode=0666,newinstance devpts /dev/pts
[ -e /dev/ptmx ] || ln -s pts/ptmx /dev/ptmx
# The initramfs is already in memory and writable: a tmpfs over /tmp would
# hide the test programs when the build tree itself lives under /tmp.
chmod 1777 /tmp
export PATH=/usr/bin:/bin:/usr/sbin:/sbin HOME=/tmp
# The box's loopback: TCP clients of the service (LCDproc's) connect there.
ip link set lo up 2>/dev/null || ifconfig lo 127.0.0.1 up
unset FRONT_SERIAL_DEVICE FRONT_IR_DEVICE

echo "guest: up after $(cut -d' ' -f1 /proc/uptime) s"

# The control channel is opened once: every open of a port programs its
# UART again, and the line-settings checks read the last programming.
stty -F /dev/ttyS2 115200 raw -echo
exec 3<>/dev/ttyS2
echo hello >&3
ask() {
  echo "$*" >&3
  read -r REPLY <&3
  REPLY=$(echo "$REPLY" | tr -d '\r')
}

passed=0
failed=0
known=0
result() { # NAME STATUS [WHY]
  if [ "$2" = 0 ]; then
    case "$KNOWN_FAILING" in
      *" $1 "*) echo "PASS $1 (listed as known to fail: take it off KNOWN_FAILING)" ;;
      *) echo "PASS $1" ;;
    esac
    passed=$((passed + 1))
    return
  fi
  case "$KNOWN_FAILING" in
    *" $1 "*) echo "KNOWN FAILURE $1: $3"; known=$((known + 1)); return ;;
  esac
  echo "FAIL $1: $3"
  failed=$((failed + 1))
}

S=/system
W=/tmp/system
mkdir -p $W

# front_test on the real port, driven by front_sim; stopped once the
# simulator's script has ended. Output goes to $W/NAME.out and .err.
run_front_test() { # NAME BOARD SCRIPT MODEL
  ask sim "$2" "$3"
  [ "$REPLY" = ready ] || { result "$1" 1 "the host did not start front_sim: $REPLY"; return 1; }
  $S/front_test -p IR_NEC -m "$4" >$W/$1.out 2>$W/$1.err &
  pid=$!
  ask wait
  kill -TERM $pid 2>/dev/null
  wait $pid
  SIM=${REPLY#sim }
}

contains() { # FILE TEXT...: every text, in this order, each on a line of its own
  file=$1
  shift
  awk -v want="$(printf '%s\n' "$@")" '
    BEGIN { n = split(want, w, "\n"); i = 1 }
    i <= n && $0 == w[i] { i++ }
    END { if (i <= n) { print "missing: " w[i]; exit 1 } }' "$file"
}

test_zb50() {
  run_front_test zb50 ZB50 zb50 ZB50 || return
  why=$(contains $W/zb50.out "init front+" "[ZB50] INITIALIZED END" "[ZB50] SLEEP MODE OFF" \
    "init front-" "GOT KEY: 0x0A CH_UP Pressed" "GOT KEY: 0x0A CH_UP Released" \
    "GOT KEY: 0x10 FNT OK Pressed" "GOT KEY: 0x10 FNT OK Released" \
    "GOT KEY: 0x2A POWER? Pressed" "GOT KEY: 0x2A POWER? Released" \
    "GOT KEY: 0x2A POWER? Pressed" "GOT KEY: 0x2A POWER? Released")
  st=$?
  [ "$SIM" = 0 ] || { st=1; why="front_sim ended with $SIM (its log is printed by the runner) $why"; }
  [ $st = 0 ] || { echo "--- front_test's output:"; cat $W/zb50.out $W/zb50.err; }
  result zb50 $st "$why"
}

test_zb70_keys() {
  run_front_test zb70_keys ZB70 zb70 ZB70 || return
  why=$(contains $W/zb70_keys.err "F_set_sleep_mode:1629 Go sleeping...zzzZZZ" \
    "F_set_sleep_mode:1618 Go out sleeping...zzzZZZ")
  st=$?
  [ "$SIM" = 0 ] || { st=1; why="front_sim ended with $SIM $why"; }
  result zb70_keys $st "$why"
}

# The read takes only a reply that is in the box within 20 ms of its request,
# and that is wall time, which a busy host can use up: a second try is allowed
# and a miss is printed.
test_eeprom() {
  ask sim 8 none
  [ "$REPLY" = ready ] || { result eeprom_kind8 1 "the host did not start front_sim: $REPLY"; return; }
  for try in 1 2; do
    out=$($S/front_eeprom_check 0a1B2c3D4e5F 2>&1)
    st=$?
    [ $st = 0 ] && break
    echo "eeprom_kind8, try $try:"
    echo "$out" | tail -n 2
  done
  ask wait
  result eeprom_kind8 $st "$(echo "$out" | tail -n 1)"
}

# Each serial kind's settings after init_front, as the kernel keeps them and
# as the UART was programmed. The port is first set to something no kind
# uses, so that a kind that set nothing cannot pass on what came before.
test_line_settings() {
  while read -r kind want; do
    stty -F /dev/ttyS1 115200 cs7 parenb -parodd -cstopb
    got=$(timeout 20 $S/front_line_settings "$kind" | tail -n 1)
    ask uart
    uart=${REPLY#uart }
    st=0
    why=""
    [ "$got" = "$want" ] || { st=1; why="tcgetattr shows $got, wanted $want; "; }
    [ "$uart" = "$want" ] || { st=1; why="${why}the UART was programmed $uart, wanted $want"; }
    result "line_kind$kind" $st "$why"
  done <<EOF
1 19200 8N2
2 19200 8N2
3 9600 8O1
4 9600 8O1
7 9600 8O1
8 19200 8N1
EOF
}

# The infrared kind reads the driver's records at /dev/ir, here a FIFO.
test_infrared() {
  rm -f /dev/ir
  mkfifo /dev/ir
  $S/front_test -p IR_NEC -m ZB52S_S >$W/ir.out 2>$W/ir.err &
  pid=$!
  # Read-write: the open waits for no reader, and the FIFO never reads as ended.
  exec 4<>/dev/ir
  sleep 9 # the self-test's pauses, before the key loop reads
  printf '\316\137\001\000' >&4
  printf '\316\137\377\000' >&4
  sleep 1
  printf '\316\137\001\000' >&4
  printf '\316\137\377\000' >&4
  sleep 1
  kill -TERM $pid
  wait $pid
  st=$?
  exec 4>&-
  why=$(contains $W/ir.err "F_set_sleep_mode:1629 Go sleeping...zzzZZZ" \
    "F_set_sleep_mode:1618 Go out sleeping...zzzZZZ")
  ok=$?
  why=$why$(contains $W/ir.out "Got signal 15, exiting ...")
  [ $? = 0 ] && [ $ok = 0 ] && [ $st = 1 ] || { ok=1; why="exit status $st; $why"; }
  result infrared_kind5 $ok "$why"
}

# The service on the box's own port, and its client beside it: a text goes
# to the panel, a key comes back to the subscriber.
test_paneld() {
  ask sim ZB50 paneld
  [ "$REPLY" = ready ] || { result paneld 1 "the host did not start front_sim: $REPLY"; return; }
  sock=/tmp/panel.sock
  $S/front_paneld -m ZB50 --socket $sock >$W/paneld.out 2>$W/paneld.err &
  pid=$!
  i=0
  until $S/front_ctl --socket $sock version >/dev/null 2>&1 || [ $i -ge 300 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  $S/front_ctl --socket $sock keys >$W/paneld.keys 2>&1 &
  keys=$!
  sleep 1 # the subscription is in before the key is pressed
  $S/front_ctl --socket $sock text GUEST
  i=0
  until grep -q "release" $W/paneld.keys || [ $i -ge 300 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  $S/front_ctl --socket $sock text BYE 255
  ask wait
  SIM=${REPLY#sim }
  kill $keys 2>/dev/null
  kill -TERM $pid
  wait $pid
  served=$?
  why=$(contains $W/paneld.keys "key CH_UP 26 press remote" "key CH_UP 26 release remote")
  st=$?
  [ "$SIM" = 0 ] || { st=1; why="front_sim ended with $SIM $why"; }
  [ $served = 0 ] || { st=1; why="front_paneld ended with $served $why"; }
  [ $st = 0 ] || { echo "--- front_paneld's output:"; cat $W/paneld.out $W/paneld.err $W/paneld.keys; }
  result paneld $st "$why"
}

t0=$(cut -d' ' -f1 /proc/uptime)
test_zb50
test_zb70_keys
test_eeprom
test_line_settings
test_infrared
test_paneld
t1=$(cut -d' ' -f1 /proc/uptime)
echo "system tests: $passed passed, $failed failed, $known known to fail ($(awk "BEGIN{print $t1 - $t0}") s)"
system_failed=$failed

# The whole cross-built suite, as CTest would run it, each case in its own
# process: "TIMEOUT PROGRAM FILTER" a line, in $S/suite.list.
suite_status=0
if [ -s $S/suite.list ]; then
  xargs -P 4 -n 3 $S/run-case <$S/suite.list >$W/suite.log 2>&1
  # Four cases share one emulated CPU, and a box whose host is busy can miss
  # a 20 or 40 ms reply wait: a failed case runs once more, alone, as CTest's
  # --repeat until-pass:2 would. Both outcomes are printed.
  grep -v '^PASS ' $W/suite.log || true
  # A case that printed neither line (its runner stopped) counts as failed.
  grep -E '^(PASS|FAIL) ' $W/suite.log | cut -d' ' -f2 >$W/seen
  cut -d' ' -f3 $S/suite.list | grep -vxF -f $W/seen >$W/silent || true
  if [ -s $W/silent ]; then
    echo "--- cases that printed no result: $(tr '\n' ' ' <$W/silent)"
  fi
  : >$W/retry.log
  { grep '^FAIL ' $W/suite.log | cut -d' ' -f2; cat $W/silent; } | while read -r filter; do
    grep -F " $filter" $S/suite.list | while read -r limit program name; do
      [ "$name" = "$filter" ] && $S/run-case "$limit" "$program" "$name" >>$W/retry.log 2>&1
    done
  done
  if [ -s $W/retry.log ]; then
    echo "--- failed cases, run again one at a time:"
    sed 's/^PASS /PASS on retry: /' $W/retry.log
  fi
  sp=$(($(grep -c '^PASS ' $W/suite.log) + $(grep -c '^PASS ' $W/retry.log)))
  sf=$(grep -c '^FAIL ' $W/retry.log)
  cases=$(grep -c . $S/suite.list)
  [ $((sp + sf)) = "$cases" ] || { echo "suite: $cases cases listed, $((sp + sf)) ran"; sf=$((sf + cases - sp - sf)); }
  t2=$(cut -d' ' -f1 /proc/uptime)
  echo "suite in the guest: $sp passed, $sf failed ($(awk "BEGIN{print $t2 - $t1}") s)"
  # A second try can hide a fault that shows only under load: say how many
  # needed one, so that a rising number is seen.
  retried=$(grep '^PASS ' $W/retry.log | cut -d' ' -f2 | tr '\n' ' ')
  echo "second tries: $(grep -c '^PASS ' $W/retry.log) passed on a second try: ${retried:-none}"
  [ "$sf" = 0 ] || suite_status=1
  passed=$((passed + sp))
  failed=$((failed + sf))
fi

echo "guest: $passed passed, $failed failed"
status=0
[ $system_failed = 0 ] && [ $suite_status = 0 ] || status=1
echo "done $status $passed $failed" >&3
sync
poweroff -f
