#!/usr/bin/env bash
# Debian's own LCDproc client against front_paneld --lcdproc on front_sim's
# kind-7 panel: lcdproc's CPU screen shows, a native text of higher priority
# takes its turn and gives it back, and a client that reserved a key gets it.
#   lcdproc_clients.sh FRONT_SIM FRONT_PANELD FRONT_CTL WORK_DIR
# Installs lcdproc when it is missing; uses a port of its own, since the
# package's LCDd may hold 13666.
set -euo pipefail
sim=$1 paneld=$2 ctl=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../scripts/lib/apt.sh"
need_packages "Debian's LCDproc client judges front_paneld's LCDproc side" lcdproc

rm -rf "$work"
mkdir -p "$work"
cd "$work"
socket=$work/paneld.sock
# A port the kernel hands out as free, rather than one derived from the pid,
# which another run beside this one may hold.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
export FRONT_PANEL_SOCKET=$socket

fail() {
  echo "lcdproc_clients: $*" >&2
  echo "--- front_sim's log" >&2
  cat sim.log >&2 || true
  echo "--- front_sim and front_paneld" >&2
  cat sim.err >&2 || true
  echo "--- lcdproc" >&2
  cat lcdproc.out >&2 || true
  exit 1
}

# The CPU screen alone: every other screen off, whatever lcdproc's defaults.
{
  printf '[lcdproc]\nReportToSyslog=false\n[CPU]\nActive=True\n'
  for screen in Iface Memory Load TimeDate About SMP-CPU OldTime BigClock Uptime Battery CPUGraph \
    ProcSize Disk MiniClock; do
    printf '[%s]\nActive=false\n' "$screen"
  done
} >lcdproc.conf

# The panel's side: each step waits for what the service shows.
cat >panel.script <<'EOF'
expect "CPU [" 60s
expect "NATIVE" 60s
expect "CPU [" 60s
expect "KEY?" 60s
front OK
expect "THE END" 60s
quit
EOF

"$sim" -b ZB50 --view lines -l sim.log -s panel.script --grace 500 -- \
  "$paneld" -m 7 --socket "$socket" --lcdproc "127.0.0.1:$port" >sim.out 2>sim.err &
sim_pid=$!
trap 'kill "$sim_pid" "${lcdproc_pid:-}" 2>/dev/null || true' EXIT

# What the panel was last sent, from the service's state.
shows() { "$ctl" state 2>/dev/null | sed -n 's/^text="\(.*\)" led=.*/\1/p'; }

# Waits up to 60 s for the panel to show text holding $1.
wait_for_text() {
  for _ in $(seq 600); do
    [[ $(shows) == *"$1"* ]] && return 0
    sleep 0.1
  done
  fail "the panel never showed \"$1\" (it shows \"$(shows)\")"
}

listening=0
for _ in $(seq 600); do
  [[ -S $socket ]] && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && listening=1 && break
  sleep 0.1
done
((listening)) || fail "front_paneld never listened on port $port"

lcdproc -c "$work/lcdproc.conf" -s 127.0.0.1 -p "$port" -f -e 100 C >lcdproc.out 2>&1 &
lcdproc_pid=$!
wait_for_text "CPU ["

# A native text above LCDproc's info class (64) shows; cleared, the screen is back.
"$ctl" text NATIVE 200 >/dev/null || fail "front_ctl text refused"
wait_for_text NATIVE
"$ctl" clear 200 >/dev/null || fail "front_ctl clear refused"
wait_for_text "CPU ["

# A client of our own over bash's TCP: an alert screen and the Enter key.
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'hello\nclient_add_key -exclusively Enter\nscreen_add k\nscreen_set k -priority alert\n' >&3
printf 'widget_add k w string\nwidget_set k w 1 1 KEY?\n' >&3
got=""
while IFS= read -r -t 60 line <&3; do
  line=${line%$'\r'}
  if [[ $line == key* ]]; then
    got=$line
    break
  fi
done
[[ $got == "key Enter" ]] || fail "the key client got \"$got\", not \"key Enter\""
printf 'bye\n' >&3
exec 3<&-

# The key client gone, lcdproc's screen is back.
wait_for_text "CPU ["
"$ctl" text "THE END" 255 >/dev/null
wait "$sim_pid" || fail "front_sim's script failed (status $?)"
echo "lcdproc_clients: lcdproc's CPU screen, a native text's turn and a reserved key on the panel"
