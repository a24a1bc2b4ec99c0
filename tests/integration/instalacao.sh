#!/usr/bin/env bash
# The installed program: installed into a throw-away prefix that nobody may write to, started by
# its launcher for two users with homes of their own. Each user gets a program folder of their own
# that links to the installed data, the working file lands there, and the installed tree is left
# exactly as it was. The menu entry and the software-centre description are valid.
#   instalacao.sh BUILD_DIR SOURCE_DIR
# Needs: xvfb (xvfb-run), xauth, xdotool, desktop-file-utils, appstream. Runs the users' programs as
# an unprivileged user when started as root, so the read-only tree is really read-only to them.
set -u
if [ -z "${LUMIRAL_INSTALACAO_DISPLAY:-}" ]; then
  # The whole test runs in a virtual display that any local user may use (-ac).
  # (The test runner may have asked Qt for its offscreen platform: the program must show real windows.)
  exec env -u QT_QPA_PLATFORM LUMIRAL_INSTALACAO_DISPLAY=1 xvfb-run -a -s "-ac -screen 0 1024x768x24" bash "$0" "$@"
fi
build=$(cd "$1" && pwd -P)
source=$(cd "$2" && pwd -P)
. "$(dirname "$0")/verifica.sh"
chmod 755 "$work"

prefix=$work/prefix
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"; check "cmake --install" 0 1; finish
fi
id=br.com.editoravandrel.Lumiral
for f in bin/lumiral bin/lumiral-cli lib/lumiral/lumiral lib/lumiral/lumiral-cli share/lumiral/bordas/BORDAS.INI \
         share/lumiral/dados/inicio.bmp share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
         share/icons/hicolor/128x128/apps/$id.png share/icons/hicolor/256x256/apps/$id.png; do
  check "installed $f" yes "$([ -e "$prefix/$f" ] && echo yes || echo no)"
done

check "installed share/mime/packages/lumiral.xml" yes "$([ -e "$prefix/share/mime/packages/lumiral.xml" ] && echo yes || echo no)"

desktop-file-validate "$prefix/share/applications/$id.desktop"
check "desktop-file-validate" 0 $?
check "the menu entry passes the card file opened with it" "Exec=lumiral %f" "$(grep '^Exec=' "$prefix/share/applications/$id.desktop")"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
check "appstreamcli validate" 0 $?

chmod -R a-w "$prefix"
inventario() { (cd "$prefix" && find . -printf '%p %y %s %T@ %l\n' | sort | sha256sum); }
antes=$(inventario)

# Users: run as nobody when we are root (root writes through any permission).
if [ "$(id -u)" -eq 0 ]; then
  como() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
else
  como() { "$@"; }
fi

# User 1 keeps the default data folder (~/.local/share), user 2 names one with XDG_DATA_HOME.
home1=$work/ana; home2=$work/bia
mkdir -p "$home1" "$home2/xdg"
[ "$(id -u)" -eq 0 ] && chown -R 65534:65534 "$home1" "$home2"
usuario1() { como env -u XDG_DATA_HOME HOME="$home1" "$@"; }
usuario2() { como env HOME="$home2" XDG_DATA_HOME="$home2/xdg" "$@"; }
pasta1=$home1/.local/share/lumiral
pasta2=$home2/xdg/lumiral

check "user 1's program folder" "$pasta1/" "$(usuario1 "$prefix/bin/lumiral-cli" folder 2>/dev/null)"
check "user 2's program folder" "$pasta2/" "$(usuario2 "$prefix/bin/lumiral-cli" folder 2>/dev/null)"
check "data linked into the user's folder" "$prefix/share/lumiral/bordas" "$(readlink "$pasta1/bordas")"
check "models linked into the user's folder" "$prefix/share/lumiral/modelos" "$(readlink "$pasta1/modelos")"
check "lumiral-cli lists an installed model" "printed Natal em família" \
      "$(usuario1 "$prefix/bin/lumiral-cli" models 2>/dev/null | grep -x 'printed Natal em família')"
check "executables linked into the user's folder" "$prefix/lib/lumiral/lumiral" "$(readlink "$pasta1/lumiral")"
check "pictures listed one link each" "$prefix/share/lumiral/netimg/$(ls "$prefix/share/lumiral/netimg" | head -n 1)" \
      "$(readlink -f "$pasta1/netimg/$(ls "$prefix/share/lumiral/netimg" | head -n 1)")"

# lumiral-cli from the prefix draws a clip-art of the installed library.
clipart=$(ls "$pasta1/cliparts" | head -n 1)
usuario1 "$prefix/bin/lumiral-cli" render-wmf "$pasta1/cliparts/$clipart" "$home1/clipart.png" 64x64
check "lumiral-cli renders a clip-art" 0 $?
check "the clip-art's picture" yes "$([ -s "$home1/clipart.png" ] && echo yes || echo no)"

# The commands in lumiral-cli's module (opened from the installed executables' folder) run too.
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ana\r\nADR:;;Rua A, 1;Recife;PE;50000-000;\r\nEND:VCARD\r\n' >"$home1/ana.vcf"
usuario1 "$prefix/bin/lumiral-cli" envelopes "$home1/ana.vcf" "$home1/envelope.pdf" >/dev/null
check "lumiral-cli writes an envelope through its module" 0 $?
check "the envelope's PDF" "%PDF-" "$(head -c 5 "$home1/envelope.pdf" 2>/dev/null)"

# The entries of the user's picture and melody folders, before a start and after it. The launcher
# knows its own links by where they lead (into the installed data, or into the executables' folder,
# where older versions kept the data): those follow the installation or go; everything else is the
# user's and stays as it is.
dados=$prefix/share/lumiral
antigos=$prefix/lib/lumiral
img1=$(ls "$dados/netimg" | sed -n 1p); img2=$(ls "$dados/netimg" | sed -n 2p); img3=$(ls "$dados/netimg" | sed -n 3p)
mid1=$(ls "$dados/netmidi" | sed -n 1p); clip1=$(ls "$dados/cliparts" | sed -n 1p)
cp "$dados/netimg/$img1" "$work/propria.jpg"
chmod 644 "$work/propria.jpg"
mkdir -p "$work/colecao"
[ "$(id -u)" -eq 0 ] && chown 65534:65534 "$work/colecao"
# Each row: the entry, what the user's folder holds there before the start (a link's target, or
# "file:" for a file of the user's), and what it must hold after ("-" for nothing), with a reason.
casos=(
  "netimg/Minha Foto.jpg|file:|file:|a user's own picture stays"
  "netimg/$img1|file:|file:|a user's own file with an installed file's name stays"
  "netimg/$img2|$work/propria.jpg|$work/propria.jpg|a user's link elsewhere with an installed file's name stays"
  "netimg/Pendrive.jpg|/media/pendrive/Natal.jpg|/media/pendrive/Natal.jpg|a user's link to a drive not mounted stays"
  "netmidi/$mid1|/media/pendrive/$mid1|/media/pendrive/$mid1|a user's dangling link with an installed melody's name stays"
  "netimg/Removida.jpg|$dados/netimg/Removida.jpg|-|a launcher's link to a file no longer installed goes"
  "netimg/Antiga.jpg|$antigos/netimg/Antiga.jpg|-|an older launcher's link to a file no longer installed goes"
  "netimg/$img3|$antigos/netimg/$img3|$dados/netimg/$img3|an older launcher's link into the executables' folder follows the data"
  "cliparts/$clip1|$antigos/cliparts/$clip1|$dados/cliparts/$clip1|an older launcher's clip-art link follows the data"
)
estado() {   # what a user's folder entry is: its link's target, file: or -
  if [ -L "$1" ]; then readlink -- "$1"
  elif [ -f "$1" ]; then echo file:
  elif [ -e "$1" ]; then echo other
  else echo -; fi
}
for caso in "${casos[@]}"; do
  IFS='|' read -r entrada antes_ depois motivo <<<"$caso"
  como rm -f -- "$pasta1/$entrada"
  if [ "$antes_" = file: ]; then como cp "$work/propria.jpg" "$pasta1/$entrada"
  else como ln -s -- "$antes_" "$pasta1/$entrada"; fi
done
# A folder of the three that the user replaced by a link to a collection of their own.
como rm -rf "$home2/xdg/lumiral/netmidi"
como ln -s "$work/colecao" "$home2/xdg/lumiral/netmidi"
usuario1 "$prefix/bin/lumiral-cli" folder >/dev/null 2>&1
usuario2 "$prefix/bin/lumiral-cli" folder >/dev/null 2>&1
for caso in "${casos[@]}"; do
  IFS='|' read -r entrada antes_ depois motivo <<<"$caso"
  check "$motivo ($entrada)" "$depois" "$(estado "$pasta1/$entrada")"
done
check "a user's own link in place of a whole folder stays" "$work/colecao" "$(readlink "$pasta2/netmidi")"
check "nothing is written into the user's linked collection" "" "$(ls -A "$work/colecao")"

# The program itself, for each user: the menu, then the printed-card editor, which starts a new card
# in the working file of that user's folder.
abre_editor() {   # abre_editor USER_FUNCTION USER_FOLDER
  "$1" "$prefix/bin/lumiral" >/dev/null 2>&1 &
  local pid=$! menu="" editor=""
  for _ in $(seq 600); do
    menu=$(xdotool search --onlyvisible --name '^Cartão de Natal$' 2>/dev/null | head -n 1 || true)
    [ -n "$menu" ] && break; sleep 0.1
  done
  if [ -n "$menu" ]; then
    for _ in $(seq 30); do
      sleep 1
      xdotool mousemove --window "$menu" 268 324 click 1   # "Criar um cartão para impressão"
      editor=$(xdotool search --onlyvisible --name '^Lumiral Impressos$' 2>/dev/null | head -n 1 || true)
      [ -n "$editor" ] && break
    done
    sleep 1
    if [ -n "$editor" ]; then
      xdotool mousemove --window "$editor" 484 364 click 1   # "Voltar ao menu"
      sleep 0.5
    fi
    xdotool mousemove --window "$menu" 444 324 click 1     # "Sair do programa"
  fi
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  pkill -f "^$2/lumiral" 2>/dev/null
  wait "$pid" 2>/dev/null
  [ -n "$editor" ]
}
abre_editor usuario1 "$pasta1"
check "the editor opened for user 1" 0 $?
abre_editor usuario2 "$pasta2"
check "the editor opened for user 2" 0 $?
check "user 1's working file" yes "$([ -f "$pasta1/TEMP.TMP" ] && echo yes || echo no)"
check "user 2's working file" yes "$([ -f "$pasta2/TEMP.TMP" ] && echo yes || echo no)"

check "the installed tree is untouched" "$antes" "$(inventario)"
check "no working file in the installed tree" no \
      "$([ -e "$prefix/lib/lumiral/TEMP.TMP" ] || [ -e "$prefix/share/lumiral/TEMP.TMP" ] && echo yes || echo no)"
chmod -R u+w "$prefix"
finish
