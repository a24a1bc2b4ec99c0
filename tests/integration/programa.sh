#!/usr/bin/env bash
# The program folder follows the executable's real path, whatever the working folder and however
# the executable is reached; and the program without a display says so instead of crashing.
#   programa.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd -P)
. "$(dirname "$0")/verifica.sh"

# Through a symbolic link, from another working folder.
ln -s "$build/lumiral-cli" "$work/atalho"
mkdir "$work/outra"
cd "$work/outra"
check "program folder through a link" "$build/" "$("$work/atalho" folder 2>/dev/null)"
check "program folder by relative path" "$build/" "$(cd "$build/tests" && ../lumiral-cli folder 2>/dev/null)"

# No display: a plain message naming xvfb-run, exit code 2, no crash.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$build/lumiral" 2>&1)
code=$?
check "exit code without a display" 2 "$code"
case "$out" in *xvfb-run*) check "message names xvfb-run" yes yes ;; *) check "message names xvfb-run" yes "$out" ;; esac

finish
