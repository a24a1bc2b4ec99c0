#!/bin/sh
# Times lumiral-cli print-pdf of a new card (A4, 600 dpi), one-sided and with --duplex, beside a
# bare Qt GUI program (bench_qgui_vazio), and prints the medians of N runs (default 15) and what
# print-pdf adds over the bare program. Usage: tools/bench-print-pdf.sh BUILD_DIR [N]
set -eu
build=${1:?usage: $0 BUILD_DIR [RUNS]}
runs=${2:-15}
cli="$build/lumiral-cli"
bare="$build/tests/bench_qgui_vazio"
[ -x "$cli" ] && [ -x "$bare" ] || { echo "build lumiral-cli and bench_qgui_vazio first" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# A new card: the cover as the editor stores it, the other pages with their defaults.
printf '[0]\r\nFonte=Times New Roman\r\n' > "$dir/novo.pcd"

# The wall time of one run of a command, in microseconds.
tempo() {
    a=$(date +%s%N)
    "$@" >/dev/null 2>&1
    b=$(date +%s%N)
    echo $(( (b - a) / 1000 ))
}
# The median of the numbers in a file, in milliseconds.
median() {
    sort -n "$1" | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m / 1000 }'
}

# The three commands take turns, so that a slower spell of the machine weighs on all of them alike.
i=0
while [ "$i" -lt "$runs" ]; do
    tempo "$bare" >>"$dir/base.txt"
    tempo "$cli" print-pdf "$dir/novo.pcd" "$dir/um.pdf" --dpi 600 >>"$dir/um.txt"
    tempo "$cli" print-pdf "$dir/novo.pcd" "$dir/dois.pdf" --dpi 600 --duplex long >>"$dir/dois.txt"
    i=$((i + 1))
done
base=$(median "$dir/base.txt")
um=$(median "$dir/um.txt")
dois=$(median "$dir/dois.txt")
echo "bare QGuiApplication:        $base ms (median of $runs)"
echo "print-pdf 600 dpi:           $um ms, adds $(echo "$um - $base" | bc) ms"
echo "print-pdf 600 dpi --duplex:  $dois ms, adds $(echo "$dois - $base" | bc) ms"
echo "PDF size: $(stat -c %s "$dir/um.pdf") bytes"
