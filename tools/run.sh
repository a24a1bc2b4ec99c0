#!/usr/bin/env bash
# Builds Lumiral and starts it. Installs what it needs first (Debian packages, as root).
# Arguments are passed to the program (the first one names the SMTP server).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIRAL_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target lumiral lumiral-cli assets
exec build/lumiral "$@"
