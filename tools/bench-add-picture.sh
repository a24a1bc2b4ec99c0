#!/bin/sh
# Photos in little memory: `lumiral-cli add-picture` of a 24-megapixel photo and of a 12000 x 11000
# photo with EXIF orientation 6, each beside libjpeg-turbo's own `djpeg -scale M/8 | cjpeg` at the
# DCT scale that add-picture decodes at; and `lumiral-cli print-pdf --dpi 1200` of a card whose
# cover is the 24-megapixel photo, beside the same card without it. Wall time and peak memory
# (/usr/bin/time's maximum resident set), N rounds (default 3) with the commands taking turns;
# prints each one's medians and the ratios.
#   tools/bench-add-picture.sh BUILD_DIR [N]
# The photos are made once by tools/fotos_grandes.py into BUILD_DIR/bench-fotos (about 60 MB).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR [ROUNDS]}" && pwd)
runs=${2:-3}
cli="$build/lumiral-cli"
[ -x "$cli" ] || { echo "build lumiral-cli first" >&2; exit 1; }
for tool in djpeg cjpeg /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (packages libjpeg-turbo-progs, time)" >&2; exit 1; }
done
export QT_QPA_PLATFORM=offscreen

fotos="$build/bench-fotos"
mkdir -p "$fotos"
[ -s "$fotos/24mp.jpg" ] || /usr/bin/python3 "$here/fotos_grandes.py" 6000 4000 1 "$fotos/24mp.jpg"
[ -s "$fotos/12000x11000-o6.jpg" ] || /usr/bin/python3 "$here/fotos_grandes.py" 12000 11000 6 "$fotos/12000x11000-o6.jpg"

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/pasta/netimg" "$dir/pasta/fotos"
for sub in bordas cliparts dados; do ln -s "$build/$sub" "$dir/pasta/$sub"; done
cp "$fotos/24mp.jpg" "$dir/pasta/fotos/grande.jpg"
printf '[0]\r\nFonte=Times New Roman\r\nFoto=fotos/grande.jpg\r\n' > "$dir/com-foto.pcd"
printf '[0]\r\nFonte=Times New Roman\r\n' > "$dir/sem-foto.pcd"

# One run: appends "seconds kilobytes" to the file $1; the command follows. Fails loudly.
mede() {
    out=$1
    shift
    /usr/bin/time -f "%e %M" -o "$dir/t" "$@" >/dev/null 2>"$dir/err" || { cat "$dir/err" >&2; exit 1; }
    cat "$dir/t" >>"$out"
}
# Median of column $2 of file $1.
mediana() {
    cut -d' ' -f"$2" "$1" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# The two pipelines compared, run by /usr/bin/time through sh: the photo is $1.
adiciona="rm -f '$dir/pasta/netimg/'*; exec '$cli' --folder '$dir/pasta' add-picture \"\$1\""
referencia="djpeg -scale \"\$2\" \"\$1\" | cjpeg -quality 90 >'$dir/ref.jpg'"

i=0
while [ "$i" -lt "$runs" ]; do
    mede "$dir/a24.txt" sh -c "$adiciona" _ "$fotos/24mp.jpg"
    mede "$dir/r24.txt" sh -c "$referencia" _ "$fotos/24mp.jpg" 2/8
    mede "$dir/ag.txt" sh -c "$adiciona" _ "$fotos/12000x11000-o6.jpg"
    mede "$dir/rg.txt" sh -c "$referencia" _ "$fotos/12000x11000-o6.jpg" 1/8
    mede "$dir/pc.txt" "$cli" --folder "$dir/pasta" print-pdf "$dir/com-foto.pcd" "$dir/com.pdf" --dpi 1200
    mede "$dir/ps.txt" "$cli" --folder "$dir/pasta" print-pdf "$dir/sem-foto.pcd" "$dir/sem.pdf" --dpi 1200
    i=$((i + 1))
done

linha() {
    t1=$(mediana "$dir/$2.txt" 1); m1=$(mediana "$dir/$2.txt" 2)
    t2=$(mediana "$dir/$3.txt" 1); m2=$(mediana "$dir/$3.txt" 2)
    awk -v n="$1" -v t1="$t1" -v m1="$m1" -v t2="$t2" -v m2="$m2" -v a="$4" -v b="$5" 'BEGIN {
        printf "%s\n  %-34s %6.2f s  %7.1f MB\n  %-34s %6.2f s  %7.1f MB\n  time ratio %.2f\n", n, a, t1, m1 / 1024, b, t2, m2 / 1024, (t2 > 0 ? t1 / t2 : 0) }'
}
echo "medians of $runs rounds, alternating; $(uptime)"
linha "24 MP photo (6000 x 4000)" a24 r24 "lumiral-cli add-picture" "djpeg -scale 2/8 | cjpeg -quality 90"
linha "12000 x 11000 photo, orientation 6" ag rg "lumiral-cli add-picture" "djpeg -scale 1/8 | cjpeg -quality 90"
linha "print-pdf at 1200 dpi, 24 MP cover photo" pc ps "with the photo" "the same card without it"
