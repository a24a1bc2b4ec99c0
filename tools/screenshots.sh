#!/usr/bin/env bash
# Takes the README's screenshots of the real program: the main menu, the printed-card editor on
# the cover and on the text page, the gallery of models, and the internet-card editor. The program runs in a virtual
# display (xvfb-run) and is driven from outside with xdotool, as a user would; each window is
# captured with ImageMagick's import.
#   tools/screenshots.sh [BUILD_DIR]      (default: build; the program must be built there)
# With LUMIRAL_SCREENSHOTS_SCALE=2 (or 1.5, …) the program runs as on a screen at 200 % (150 %, …):
# QT_SCALE_FACTOR, a display that much larger, and files named NAME-200.png (NAME-150.png, …).
#   LUMIRAL_FOTO=/full/name/of/photo.jpg tools/screenshots.sh   also the internet editor with that photo
# Needs: xvfb xauth xdotool imagemagick.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out="$root/docs/screenshots"
scale=${LUMIRAL_SCREENSHOTS_SCALE:-1}
# A length of the windows (in their own pixels at 100 %) on this display.
px() { awk -v v="$1" -v k="$scale" 'BEGIN { printf "%d", v * k + 0.5 }'; }
suffix=""
if [ "$scale" != 1 ]; then
  suffix="-$(px 100)"
  export QT_SCALE_FACTOR="$scale"
fi

if [ -z "${LUMIRAL_SCREENSHOTS_DISPLAY:-}" ]; then
  for tool in xvfb-run xdotool import; do
    command -v "$tool" >/dev/null || { echo "screenshots.sh: $tool is missing" >&2; exit 1; }
  done
  exec env LUMIRAL_SCREENSHOTS_DISPLAY=1 xvfb-run -a -s "-screen 0 $(px 1024)x$(px 768)x24" "$0" "$build"
fi

mkdir -p "$out"
"$build/lumiral" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

# The id of the visible window with this exact title, once it is there.
janela() {
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  echo "screenshots.sh: no window \"$1\"" >&2
  return 1
}

menu=$(janela "Cartão de Natal")
sleep 2                                   # the intro animation runs to its end
import -window "$menu" "$out/menu$suffix.png"

# "Criar um cartão para impressão": 170 × 25 at (183, 312) in the menu.
xdotool mousemove --window "$menu" $(px 268) $(px 324) click 1
editor=$(janela "Lumiral Impressos")
sleep 1
import -window "$editor" "$out/editor-capa$suffix.png"

# The page list at (280, 24): open it, one entry down, Enter: "Página de Texto".
xdotool mousemove --window "$editor" $(px 400) $(px 34) click 1
sleep 0.5
xdotool key Down Return
sleep 1
import -window "$editor" "$out/editor-texto$suffix.png"

# "Modelos…" at (458, 1): the gallery of printed models, its thumbnails drawn as it opens.
xdotool mousemove --window "$editor" 498 11 click 1
galeria=$(janela "Modelos de cartões impressos")
sleep 2
import -window "$galeria" "$out/galeria.png"
xdotool key Escape
sleep 0.5

# "Voltar ao menu".
xdotool mousemove --window "$editor" $(px 484) $(px 364) click 1
sleep 0.5

# "Criar um cartão para internet": 170 × 25 at (7, 312) in the menu. The new card shows the first
# picture and plays the fifth melody.
xdotool mousemove --window "$menu" $(px 92) $(px 324) click 1
inet=$(janela "Lumiral via Internet")
sleep 1
import -window "$inet" "$out/editor-internet$suffix.png"

# With LUMIRAL_FOTO=PHOTO: "Adicionar foto…" (100 × 16 at (167, 226)), the photo's full name typed
# into the file dialog; the editor then shows the photo. The photo stays in BUILD_DIR/netimg.
if [ -n "${LUMIRAL_FOTO:-}" ]; then
  xdotool mousemove --window "$inet" 217 234 click 1
  sleep 1.5
  xdotool type --delay 20 "$LUMIRAL_FOTO"
  xdotool key Return
  sleep 2
  import -window "$inet" "$out/editor-internet-foto.png"
fi

# "Voltar ao menu" at (431, 341), then "Sair do programa".
xdotool mousemove --window "$inet" $(px 484) $(px 353) click 1
sleep 0.5
xdotool mousemove --window "$menu" $(px 444) $(px 324) click 1
wait "$pid" || true
trap - EXIT
echo "screenshots in $out"
