#!/bin/sh
# Times lumiral-cli share making a 30-second video of a card (1080 × 1350, its melody) beside the
# ffmpeg program making the same still-picture video from the card's picture and the melody's WAV,
# and prints the medians of N runs each (default 3), the ratio, and the peak memory of each.
# Usage: tools/bench-share.sh BUILD_DIR [N]   (needs ffmpeg and sox)
set -eu
build=${1:?usage: $0 BUILD_DIR [RUNS]}
runs=${2:-3}
cli="$build/lumiral-cli"
[ -x "$cli" ] || { echo "build lumiral-cli first" >&2; exit 1; }
command -v ffmpeg >/dev/null && command -v sox >/dev/null || { echo "install ffmpeg and sox" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
modelo="Noite Santa"

# The same picture and sound for ffmpeg: the card's picture and its melody cut to 30 seconds.
"$cli" share "$modelo" "$dir/pic.png"
"$cli" render-midi "$build/netmidi/Noite Feliz.mid" "$dir/inteira.wav"
sox "$dir/inteira.wav" "$dir/melody.wav" trim 0 30

# Wall time (ms) and peak memory (KB) of one run, appended to FILE.tempo and FILE.mem.
mede() {
    arquivo=$1
    shift
    a=$(date +%s%N)
    /usr/bin/time -f %M -o "$dir/mem" "$@" >/dev/null 2>&1
    b=$(date +%s%N)
    echo $(( (b - a) / 1000000 )) >>"$arquivo.tempo"
    cat "$dir/mem" >>"$arquivo.mem"
}
median() {
    sort -n "$1" | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%d", m }'
}

# The two take turns, so that a slower spell of the machine weighs on both alike.
i=0
while [ "$i" -lt "$runs" ]; do
    rm -f "$dir/nosso.mp4" "$dir/ffmpeg.mp4"
    mede "$dir/nosso" "$cli" share "$modelo" "$dir/nosso.mp4" --seconds 30
    mede "$dir/ffmpeg" ffmpeg -y -loop 1 -framerate 30 -i "$dir/pic.png" -i "$dir/melody.wav" -c:v libx264 \
        -pix_fmt yuv420p -c:a aac -shortest "$dir/ffmpeg.mp4"
    i=$((i + 1))
done
nosso=$(median "$dir/nosso.tempo")
ffm=$(median "$dir/ffmpeg.tempo")
echo "30-second video, 1080x1350, median of $runs runs each:"
printf '  %-34s %6d ms  peak %6d KB  %8d bytes\n' "lumiral-cli share" "$nosso" "$(median "$dir/nosso.mem")" "$(stat -c %s "$dir/nosso.mp4")"
printf '  %-34s %6d ms  peak %6d KB  %8d bytes\n' "ffmpeg -loop 1 (still picture)" "$ffm" "$(median "$dir/ffmpeg.mem")" "$(stat -c %s "$dir/ffmpeg.mp4")"
echo "  ratio: $(echo "scale=2; $nosso / $ffm" | bc)x ffmpeg's time; $(echo "scale=2; $nosso / 30000" | bc)x the video's length"
