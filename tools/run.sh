#!/usr/bin/env bash
# Builds Lumiral and starts it. Installs what it needs first (Debian packages, as root).
# Arguments are passed to the program (the first one names the SMTP server).
# On a machine without a display the program is built but not started: the script says how to start
# it in a virtual display and ends with success, as the build did.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIRAL_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target lumiral lumiral-cli assets
# The program finds a display the same way: a platform named for Qt, an X server or a Wayland one.
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo
    echo "Lumiral is built: $(pwd -P)/build/lumiral"
    echo "There is no graphical display here (DISPLAY is not set), so it was not started."
    echo "Start it from a desktop session, or in a virtual display:"
    echo "    xvfb-run -a build/lumiral"
    exit 0
fi
exec build/lumiral "$@"
