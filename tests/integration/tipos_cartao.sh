#!/usr/bin/env bash
# The card files' types as a desktop sees them, from the shipped type definitions and menu entry in
# a scratch data folder: .PCD and .ICD files, in any letter case, are Lumiral's cards (also a
# printed card beside Photo CD's *.pcd, and an internet card without its extension); opening one
# starts the menu entry's program with the file's name.
#   tipos_cartao.sh SOURCE_DIR
# Needs: shared-mime-info (update-mime-database), desktop-file-utils, libglib2.0-bin (gio).
set -u
source=$(cd "$1" && pwd -P)
. "$(dirname "$0")/verifica.sh"

# One data folder, as the system's: the system's own types and ours in one database, as the package
# installs them (the order in which types of one glob are found is then the database's, not the
# folders').
export XDG_DATA_HOME=$work/share XDG_DATA_DIRS=$work/nada XDG_CONFIG_HOME=$work/config XDG_CONFIG_DIRS=$work/nada
mkdir -p "$XDG_DATA_HOME/mime/packages" "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME" "$work/bin" "$work/cartoes"
cp /usr/share/mime/packages/freedesktop.org.xml "$source/packaging/lumiral.xml" "$XDG_DATA_HOME/mime/packages/"
cp "$source/packaging/br.com.editoravandrel.Lumiral.desktop" "$XDG_DATA_HOME/applications/"

erros=$(update-mime-database "$XDG_DATA_HOME/mime" 2>&1)
check "update-mime-database takes the definitions" "0:" "$?:$erros"
update-desktop-database "$XDG_DATA_HOME/applications"
check "update-desktop-database" 0 $?

c=$work/cartoes
printf '[0]\r\nTexto=Feliz Natal!\r\n' > "$c/NATAL.PCD"
printf '[0]\r\nTexto=Feliz Natal!\r\n' > "$c/natal.pcd"
printf '\357\273\277[1]\r\nTexto=x\r\n' > "$c/Com Marca.Pcd"
printf '[NETCARD]\r\nTexto=x\r\n' > "$c/NATAL.ICD"
printf '[NETCARD]\r\nTexto=x\r\n' > "$c/natal.icd"
printf '[NETCARD]\r\nTexto=x\r\n' > "$c/sem extensao"
printf 'qualquer coisa' > "$c/estranho.icd"
head -c 4096 /dev/zero > "$c/foto.pcd"
tipo() { gio info -a standard::content-type "$1" 2>/dev/null | sed -n 's/^ *standard::content-type: //p'; }
impresso=application/x-lumiral-printed-card
internet=application/x-lumiral-internet-card
check "NATAL.PCD" $impresso "$(tipo "$c/NATAL.PCD")"
check "natal.pcd" $impresso "$(tipo "$c/natal.pcd")"
check "a printed card with a byte-order mark" $impresso "$(tipo "$c/Com Marca.Pcd")"
check "NATAL.ICD" $internet "$(tipo "$c/NATAL.ICD")"
check "natal.icd" $internet "$(tipo "$c/natal.icd")"
check "an internet card without its extension" $internet "$(tipo "$c/sem extensao")"
check "the extension decides" $internet "$(tipo "$c/estranho.icd")"
check "a Photo CD stays a photo" image/x-photo-cd "$(tipo "$c/foto.pcd")"
check "a card is also text" "$impresso text/plain" "$(grep "^$impresso " "$XDG_DATA_HOME/mime/subclasses")"

# Opening a card as a file manager does starts the menu entry's program (here a stand-in that notes
# its arguments) with the card's full name.
printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "%s/argumentos"\n' "$work" > "$work/bin/lumiral"
chmod +x "$work/bin/lumiral"
for cartao in "$c/NATAL.PCD" "$c/natal.icd"; do
  rm -f "$work/argumentos"
  PATH=$work/bin:$PATH timeout 20 gio open "$cartao"
  for _ in $(seq 50); do [ -s "$work/argumentos" ] && break; sleep 0.1; done
  check "opening $(basename "$cartao") starts lumiral with it" "$cartao" "$(cat "$work/argumentos" 2>/dev/null)"
done

finish
