#!/usr/bin/env bash
# The Debian package: built with cpack from the build folder, then looked into without installing
# it: its name, where its files go, and that its Depends cover every library the executables load
# and what the program uses at run time without linking it.
#   pacote.sh BUILD_DIR
# Needs: dpkg-dev (dpkg-shlibdeps), binutils (objdump).
set -u
build=$(cd "$1" && pwd -P)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0
check() {   # check WHAT EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then echo "ok: $1"; passes=$((passes + 1))
  else echo "FAILED: $1: expected [$2], got [$3]"; failures=$((failures + 1)); fi
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
if ! (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
fi
deb=$work/out/lumiral_${version}_amd64.deb
check "package file lumiral_${version}_amd64.deb" yes "$([ -f "$deb" ] && echo yes || echo no)"
[ -f "$deb" ] || { echo "$passes passed, $failures failed"; exit 1; }

dpkg-deb -x "$deb" "$work/root"
id=br.com.editoravandrel.Lumiral
for f in usr/bin/lumiral usr/bin/lumiral-cli usr/lib/lumiral/lumiral usr/lib/lumiral/lumiral-cli \
         usr/share/lumiral/cliparts usr/share/lumiral/bordas/BORDAS.INI usr/share/lumiral/netimg usr/share/lumiral/netmidi \
         usr/share/lumiral/dados/cartao.bmp usr/share/lumiral/site/fundo.jpg \
         usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/icons/hicolor/256x256/apps/$id.png; do
  check "package holds /$f" yes "$([ -e "$work/root/$f" ] && echo yes || echo no)"
done
check "nothing outside /usr" "usr" "$(ls "$work/root")"
check "only the executables in /usr/lib/lumiral" "lumiral lumiral-cli" "$(ls "$work/root/usr/lib/lumiral" | xargs)"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
tem() { case ", $depends," in *", $1"[\ ,\(]*|*"| $1"[\ ,\(]*) echo yes ;; *) echo no ;; esac; }
for p in qt6-translations-l10n timgm6mb-soundfont fonts-liberation; do
  check "Depends names $p" yes "$(tem "$p")"
done
# Every shared library the executables load comes from a package named in Depends.
for exe in lumiral lumiral-cli; do
  for so in $(objdump -p "$work/root/usr/lib/lumiral/$exe" | awk '/NEEDED/ {print $2}'); do
    path=$(ldconfig -p | awk -v so="$so" '$1 == so && /x86-64/ {print $NF; exit}')
    pkg=$(dpkg -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1)
    [ -n "$pkg" ] || pkg=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | head -n 1 | cut -d: -f1)
    check "$exe's $so comes with a package in Depends ($pkg)" yes "$(tem "$pkg")"
  done
done
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
