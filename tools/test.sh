#!/usr/bin/env bash
# Builds Lumiral with its tests and runs every test; exits non-zero when one fails.
# Installs what it needs first (Debian packages, as root). Needs no display and no sound card.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-deps.sh --tests
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIRAL_TESTS=ON
cmake --build build -j"$(nproc)"
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
