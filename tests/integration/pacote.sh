#!/usr/bin/env bash
# The Debian package: built with cpack from the build folder, then looked into without installing
# it: its name, where its files go, that its Depends cover every library the executables load and
# what the program uses at run time without linking it, that its programs are stripped and
# hardened, its documents and manual pages, and lintian's verdict, which must hold no error.
#   pacote.sh BUILD_DIR
# Needs: dpkg-dev (dpkg-shlibdeps), binutils (objdump, readelf), lintian, man-db.
set -u
build=$(cd "$1" && pwd -P)
. "$(dirname "$0")/verifica.sh"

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
         usr/lib/lumiral/modulos/lumiral-cli-modulo.so \
         usr/share/lumiral/cliparts usr/share/lumiral/bordas/BORDAS.INI usr/share/lumiral/netimg usr/share/lumiral/netmidi \
         usr/share/lumiral/dados/cartao.bmp usr/share/lumiral/site/fundo.jpg "usr/share/lumiral/modelos/Natal em família.PCD" \
         "usr/share/lumiral/modelos/Noite Santa.ICD" \
         usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/icons/hicolor/256x256/apps/$id.png \
         usr/share/doc/lumiral/copyright usr/share/doc/lumiral/changelog.gz \
         usr/share/man/man1/lumiral.1.gz usr/share/man/man1/lumiral-cli.1.gz usr/share/man/pt_BR/man1/lumiral.1.gz; do
  check "package holds /$f" yes "$([ -e "$work/root/$f" ] && echo yes || echo no)"
done
check "package holds the card files' types" yes "$([ -e "$work/root/usr/share/mime/packages/lumiral.xml" ] && echo yes || echo no)"
check "nothing outside /usr" "usr" "$(ls "$work/root")"
check "only the executables and their module folder in /usr/lib/lumiral" "lumiral lumiral-cli modulos" "$(ls "$work/root/usr/lib/lumiral" | xargs)"
# lumiral-cli's module lies in a folder of its own, so that the package runs no ldconfig for it.
check "no ldconfig in the maintainer scripts" 0 "$(for s in postinst postrm; do dpkg-deb -I "$deb" "$s" 2>/dev/null; done | grep -c ldconfig)"

# The data is the same for every machine, so it lives under /usr/share.
arch_dep=$(find "$work/root/usr/share" -type f -exec file -b {} + | grep -c ELF)
check "no executable code under /usr/share" 0 "$arch_dep"

# The programs: stripped of their symbols, and hardened (checked libc functions, full RELRO). A
# sanitizer build is not hardened (its runtime does that work), so there only the stripping counts.
sanitized=$(sed -n 's/^LUMIRAL_SANITIZE:BOOL=//p' "$build/CMakeCache.txt")
for exe in lumiral lumiral-cli modulos/lumiral-cli-modulo.so; do
  f=$work/root/usr/lib/lumiral/$exe
  check "$exe has no symbol table" no "$(readelf -S -W "$f" | grep -qE ' \.(symtab|debug_info) ' && echo yes || echo no)"
  [ "$sanitized" = ON ] && continue
  check "$exe binds every symbol at start (BIND_NOW)" yes "$(readelf -d "$f" | grep -qE 'BIND_NOW|FLAGS.*NOW' && echo yes || echo no)"
  check "$exe has a read-only relocation table (RELRO)" yes "$(readelf -l -W "$f" | grep -q GNU_RELRO && echo yes || echo no)"
  check "$exe calls libc's checked functions (_FORTIFY_SOURCE)" yes "$(objdump -T "$f" | grep -qE '__[a-z]+_chk' && echo yes || echo no)"
done
# The sanitizers' instrumentation makes their programs about twice as large: the size counts for
# the build that ships.
if [ "$sanitized" != ON ]; then
  size=$(du -sk "$work/root/usr/lib/lumiral" | cut -f1)
  check "the programs take less than 10 MB ($size KB)" yes "$([ "$size" -lt 10240 ] && echo yes || echo no)"
fi

# The package's documents: the version of the changelog's latest entry is the package's.
check "changelog's latest entry" "lumiral ($version) unstable; urgency=medium" \
      "$(zcat "$work/root/usr/share/doc/lumiral/changelog.gz" | head -n 1)"
check "the software-centre description's release" "$version" \
      "$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$work/root/usr/share/metainfo/$id.metainfo.xml")"
# The manual pages render without a complaint of groff or man.
for page in man1/lumiral.1.gz man1/lumiral-cli.1.gz pt_BR/man1/lumiral.1.gz; do
  avisos=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$work/root/usr/share/man/$page" 2>&1 >"$work/page.txt")
  check "manual page $page renders without warnings" "" "$avisos"
  check "manual page $page names the program" yes "$(grep -q '^ *lumiral' "$work/page.txt" && echo yes || echo no)"
done

# The description: a summary line, then a paragraph that is not repeated and not indented further.
check "summary line" "personalised Christmas cards, printed or sent by e-mail" \
      "$(dpkg-deb -f "$deb" Description | head -n 1)"
check "the paragraph's lines start with one blank and a letter" "" \
      "$(dpkg-deb -f "$deb" Description | tail -n +2 | grep -v '^ [^ ]')"
check "the summary is not repeated" 1 \
      "$(dpkg-deb -f "$deb" Description | grep -c 'personalised Christmas cards, printed or sent by e-mail')"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
tem() { case ", $depends," in *", $1"[\ ,\(]*|*"| $1"[\ ,\(]*) echo yes ;; *) echo no ;; esac; }
for p in qt6-translations-l10n timgm6mb-soundfont fonts-liberation; do
  check "Depends names $p" yes "$(tem "$p")"
done
for p in ca-certificates hunspell-pt-br libhunspell-1.7-0; do
  check "Recommends names $p" yes \
        "$(dpkg-deb -f "$deb" Recommends | tr ',' '\n' | grep -qx " *$p" && echo yes || echo no)"
done
check "Suggests names gnome-keyring" yes \
      "$(dpkg-deb -f "$deb" Suggests | tr ',' '\n' | grep -qx ' *gnome-keyring' && echo yes || echo no)"
# Every shared library the executables load comes from a package named in Depends.
for exe in lumiral lumiral-cli modulos/lumiral-cli-modulo.so; do
  for so in $(objdump -p "$work/root/usr/lib/lumiral/$exe" | awk '/NEEDED/ {print $2}'); do
    path=$(ldconfig -p | awk -v so="$so" '$1 == so && /x86-64/ {print $NF; exit}')
    pkg=$(dpkg -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1)
    [ -n "$pkg" ] || pkg=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | head -n 1 | cut -d: -f1)
    check "$exe's $so comes with a package in Depends ($pkg)" yes "$(tem "$pkg")"
  done
done
# lumiral-cli starts with Qt's GUI layer only: what needs the widgets, the print system or the
# network is in its module.
check "lumiral-cli loads no Qt widgets, print support or network" "" \
      "$(objdump -p "$work/root/usr/lib/lumiral/lumiral-cli" | awk '/NEEDED/ {print $2}' | grep -E 'Qt6(Widgets|PrintSupport|Network)' | xargs)"
# lintian, pedantic: every error fails; warnings and the rest are shown.
if command -v lintian >/dev/null; then
  LC_ALL=C.UTF-8 lintian --pedantic --display-info --display-experimental --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1
  sed 's/^/    lintian: /' "$work/lintian.txt"
  check "lintian reports no error" "" "$(grep '^E: ' "$work/lintian.txt")"
else
  check "lintian is installed" yes no
fi
finish
