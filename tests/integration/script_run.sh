#!/usr/bin/env bash
# tools/run.sh, the quick start: after a build that worked it starts the program when there is a
# display, and otherwise says that the build worked and how to start it, and ends with success; a
# build that failed fails. Run on a copy of the script, with set-up, cmake and the program replaced
# by stand-ins that record what they were asked, so no package is installed and nothing is built.
# The stand-in program ends with 2 without a display, as the real one does.
#   script_run.sh SOURCE_DIR
set -u
source=$(cd "$1" && pwd -P)
. "$(dirname "$0")/verifica.sh"

mkdir -p "$work/repo/tools" "$work/bin"
cp "$source/tools/run.sh" "$work/repo/tools/run.sh"
printf '#!/bin/sh\nexit 0\n' >"$work/repo/tools/setup-deps.sh"
cat >"$work/bin/cmake" <<'FIM'
#!/bin/sh
# Configures nothing; "--build" makes build/lumiral unless the build is to fail.
[ "$1" = "--build" ] || exit 0
[ -z "${BUILD_FALHA:-}" ] || { echo "ninja: build stopped: subcommand failed." >&2; exit 1; }
mkdir -p build
cat >build/lumiral <<'PROG'
#!/bin/sh
if [ -z "${QT_QPA_PLATFORM:-}${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Lumiral needs a graphical display, and none was found (DISPLAY is not set)." >&2
  exit 2
fi
echo "$*" >"$(dirname "$0")/iniciado"
exit 0
PROG
chmod +x build/lumiral
FIM
chmod +x "$work/bin/cmake"

# caso WHAT EXPECTED_STATUS EXPECTED_ARGS_OF_THE_PROGRAM_OR_- ENVIRONMENT...
caso() {
  local oque=$1 status=$2 args=$3; shift 3
  rm -rf "$work/repo/build"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u BUILD_FALHA PATH="$work/bin:$PATH" "$@" \
    bash "$work/repo/tools/run.sh" smtp.example.org >"$work/out" 2>&1
  check "$oque: exit status" "$status" "$?"
  check "$oque: program started with" "$args" "$(cat "$work/repo/build/iniciado" 2>/dev/null || echo -)"
  sed 's/^/    | /' "$work/out"
}
caso "built, no display" 0 -
check "built, no display: says the build worked" yes "$(grep -q "Lumiral is built" "$work/out" && echo yes || echo no)"
check "built, no display: says how to start it" yes "$(grep -q "xvfb-run -a build/lumiral" "$work/out" && echo yes || echo no)"
caso "build failed, no display" 1 - BUILD_FALHA=1
check "build failed: does not claim it worked" no "$(grep -q "is built" "$work/out" && echo yes || echo no)"
caso "built, X display" 0 smtp.example.org DISPLAY=:7
caso "built, Wayland display" 0 smtp.example.org WAYLAND_DISPLAY=wayland-0
caso "built, Qt platform named" 0 smtp.example.org QT_QPA_PLATFORM=offscreen
finish
