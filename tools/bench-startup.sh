#!/usr/bin/env bash
# Start-up benchmark: from launch to the main window mapped, Lumiral beside a bare Qt Widgets window
# of the menu's outer size, on an Xvfb display of its own. Each program runs N times (default 15),
# the two alternating, and the script prints each one's median and the ratio between them, and how
# many shared libraries each has loaded once its window is up.
#   tools/bench-startup.sh [--no-session-bus] [BUILD_DIR] [N]
# Both run, as on any desktop, with a session bus of their own (a private dbus-daemon). A window
# with text makes Qt's accessibility bridge look for the desktop's accessibility bus on the session
# bus; with none at all, the D-Bus library tries to start one (dbus-launch --autolaunch), a cost
# that no desktop has and that a window without text (the bare one) never meets.
# --no-session-bus measures that bare-Xvfb case as well.
# BUILD_DIR (default build/) holds lumiral and, under tests/, startup_harness and bare_window
# (built when the X11 headers are installed: libx11-dev).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
session_bus=1
if [ "${1:-}" = --no-session-bus ]; then session_bus=0; shift; fi
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-15}
harness=$build/tests/startup_harness
bare=$build/tests/bare_window
program=$build/lumiral
for f in "$harness" "$bare" "$program"; do
    [ -x "$f" ] || { echo "bench-startup.sh: $f is not built" >&2; exit 2; }
done

# A display number that no X server holds.
display=
for n in $(seq 90 190); do
    if [ ! -e /tmp/.X$n-lock ] && [ ! -e /tmp/.X11-unix/X$n ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "bench-startup.sh: no free display number" >&2; exit 2; }

Xvfb :$display -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
scratch=$(mktemp -d)
bus=
trap 'kill $xvfb $bus 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$scratch"' EXIT
export DISPLAY=:$display
# Ready once a client can connect.
for _ in $(seq 200); do "$harness" --probe 2>/dev/null && break; sleep 0.05; done
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
# The program's own settings and working files stay in the scratch folder.
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS
if [ "$session_bus" -eq 1 ]; then
    command -v dbus-daemon >/dev/null || { echo "bench-startup.sh: dbus-daemon is not installed (--no-session-bus runs without)" >&2; exit 2; }
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
    bus=$(dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --fork --print-pid)
    echo "session bus: a private dbus-daemon"
else
    echo "session bus: none"
fi

# One warm-up start each, so that both read their libraries from the page cache.
"$harness" "$bare" >/dev/null
"$harness" "$program" >/dev/null

for i in $(seq "$runs"); do
    "$harness" "$bare" >>"$scratch/bare"
    "$harness" "$program" >>"$scratch/lumiral"
done

median() { sort -n "$1" | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
# Shared libraries mapped once the window is up (the program waits in its event loop by then).
libraries() {
    "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep 1.5
    local count
    count=$(grep -oE '[^/ ]+\.so[.0-9]*$' /proc/$pid/maps | sort -u | wc -l)
    kill $pid; wait $pid 2>/dev/null || true
    echo "$count"
}

m_bare=$(median "$scratch/bare")
m_lumiral=$(median "$scratch/lumiral")
printf 'bare Qt window  median %6.1f ms over %d runs, %s shared libraries\n' "$m_bare" "$runs" "$(libraries "$bare")"
printf 'Lumiral         median %6.1f ms over %d runs, %s shared libraries\n' "$m_lumiral" "$runs" "$(libraries "$program")"
awk -v a="$m_lumiral" -v b="$m_bare" 'BEGIN {printf "ratio           %.2f\n", a / b}'
