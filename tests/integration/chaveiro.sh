#!/bin/sh
# Runs a test program against a real keyring: a private D-Bus session with its own GNOME Keyring
# (Secret Service), unlocked, in a temporary home. Nothing of the user's session or keyring is
# touched; the daemon and the bus end with the test.
#
#   chaveiro.sh PROGRAM [ARGS...]
set -eu
base=$(mktemp -d "${TMPDIR:-/tmp}/lumiral-chaveiro.XXXXXX")
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$base/run"
chmod 700 "$base/run"
export HOME="$base/home" XDG_DATA_HOME="$base/home/.local/share" XDG_CONFIG_HOME="$base/home/.config" \
       XDG_CACHE_HOME="$base/home/.cache" XDG_RUNTIME_DIR="$base/run"
unset GNOME_KEYRING_CONTROL SSH_AUTH_SOCK

set +e
dbus-run-session -- sh -c '
  # The keyring password comes on stdin: it creates and unlocks the "login" keyring, the default.
  printf "chave-de-teste" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  daemon=$!
  i=0
  until dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
          string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; do
    i=$((i + 1))
    if [ $i -gt 200 ]; then echo "the keyring did not start" >&2; kill $daemon; exit 1; fi
    sleep 0.05
  done
  "$@"
  rc=$?
  kill $daemon 2>/dev/null
  wait $daemon 2>/dev/null
  exit $rc' sh "$@"
rc=$?
exit $rc
