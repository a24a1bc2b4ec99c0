#!/usr/bin/env bash
# Installs, from Debian's packages, what building and running Lumiral needs.
#   tools/setup-deps.sh          build and run
#   tools/setup-deps.sh --tests  also what the tests need
# Does nothing when every package is already there, so it is cheap to call every time.
set -euo pipefail

RUN_PKGS=(build-essential cmake ninja-build pkg-config qt6-base-dev libjpeg62-turbo-dev
          libfluidsynth-dev libasound2-dev libsndfile1-dev fluidsynth timgm6mb-soundfont fonts-liberation fonts-dejavu-core
          fonts-dancingscript fonts-kaushanscript fonts-lobstertwo fonts-leckerli-one
          fonts-kristi fonts-comfortaa fonts-breip fonts-blankenburg fonts-dkg-handwriting
          qt6-translations-l10n xvfb xauth libsecret-1-dev libsecret-1-0)
TEST_PKGS=(libgtest-dev libgmock-dev libbenchmark-dev python3-aiosmtpd chromium poppler-utils sox
           clang-14 libclang-rt-14-dev python3-mido imagemagick python3-pil python3-cairo
           desktop-file-utils appstream dpkg-dev xdotool libjpeg-turbo-progs cups-daemon
           gnome-keyring dbus-daemon dbus-bin lintian man-db shared-mime-info libglib2.0-bin libx11-dev
           libmime-tools-perl time)

pkgs=("${RUN_PKGS[@]}")
if [ "${1:-}" = "--tests" ]; then pkgs+=("${TEST_PKGS[@]}"); fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run this as root (or install them with apt-get) first." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
