#!/bin/sh
# Times lumiral-cli send of a card to a list of N recipients (an address book) against Postfix's
# smtp-sink on 127.0.0.1, beside Postfix's smtp-source sending N messages of the same size over one
# connection, in turns, three rounds; prints the medians, messages per second and the ratio, and
# for lumiral-cli the bytes it wrote to disk and its peak memory.
# Usage: tools/bench-send.sh [BUILD_DIR] [N]   (defaults: build 1000)
set -eu
build=${1:-build}
n=${2:-1000}
rounds=3
cli="$build/lumiral-cli"
[ -x "$cli" ] || { echo "build lumiral-cli first ($cli)" >&2; exit 1; }
[ -d "$build/netimg" ] && [ -d "$build/netmidi" ] || { echo "$build is not a program folder" >&2; exit 1; }
case $n in '' | *[!0-9]*) echo "N must be a number: $n" >&2; exit 1 ;; esac

# Postfix's test tools; the package's own mail daemon must not stay behind on port 25.
if [ ! -x /usr/sbin/smtp-sink ] || [ ! -x /usr/sbin/smtp-source ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends postfix >/dev/null
fi
[ -x /usr/bin/time ] || DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends time >/dev/null
if command -v postfix >/dev/null 2>&1 && postfix status >/dev/null 2>&1; then
    postfix stop >/dev/null 2>&1 || true
fi

export QT_QPA_PLATFORM=offscreen
# On a disk, not in a tmpfs: the bytes written to disk are part of the measure.
dir=$(mktemp -d "${BENCH_TMPDIR:-/var/tmp}/bench-send.XXXXXX")
sink_pid=
cleanup() {
    [ -n "$sink_pid" ] && kill "$sink_pid" 2>/dev/null && wait "$sink_pid" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# smtp-sink drops root's privileges only when told whom to become.
sink_user=
[ "$(id -u)" = 0 ] && sink_user="-u nobody"

# A free port of 127.0.0.1, and smtp-sink on it (taking every message, storing none).
free_port() {
    /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
start_sink() {
    tries=0
    while :; do
        port=$(free_port)
        # shellcheck disable=SC2086
        /usr/sbin/smtp-sink $sink_user "$@" "127.0.0.1:$port" 256 &
        sink_pid=$!
        i=0
        while [ "$i" -lt 100 ]; do
            if ! kill -0 "$sink_pid" 2>/dev/null; then break; fi
            /usr/bin/python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1).close()' \
                "$port" 2>/dev/null && return 0
            sleep 0.1
            i=$((i + 1))
        done
        kill "$sink_pid" 2>/dev/null || true
        wait "$sink_pid" 2>/dev/null || true
        sink_pid=
        tries=$((tries + 1))
        [ "$tries" -lt 5 ] || { echo "smtp-sink did not start" >&2; exit 1; }
    done
}
stop_sink() {
    kill "$sink_pid" 2>/dev/null || true
    wait "$sink_pid" 2>/dev/null || true
    sink_pid=
}

# The card as the editor makes it new (first picture, first melody), and N recipients in a vCard
# address book.
card() {
    printf '[NETCARD]\r\nCorTexto=255\r\nTexto=Feliz Natal!\r\nMusica=0\r\nImagem=0\r\nNome=Jo\343o\r\nRemetente=joao@example.invalid\r\nDestinatario=maria@example.invalid\r\n' >"$1"
}
i=1
while [ "$i" -le "$n" ]; do
    printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Pessoa %d\r\nEMAIL:pessoa%d@example.invalid\r\nEND:VCARD\r\n' "$i" "$i"
    i=$((i + 1))
done >"$dir/lista.vcf"

# A program folder of its own for each run, so that the record of who already got the card starts
# empty every round.
new_folder() {
    rm -rf "$dir/programa"
    mkdir "$dir/programa"
    cp -r "$build/netimg" "$build/netmidi" "$dir/programa/"
    card "$dir/programa/cartao.icd"
}

# The size of a message as sent (CRLF line ends) out of smtp-sink's dump, without the envelope
# lines and the Received header that smtp-sink puts before it.
message_size() {
    awk '/^X-(Client-Addr|Client-Proto|Helo-Args|Mail-Args|Rcpt-Args):/ && !body { next }
         /^Received:/ && !body { rec = 1; next }
         rec && /^[ \t]/ { next }
         { body = 1; rec = 0; bytes += length($0) + 2 }
         END { print bytes }' "$1"
}

# The size of the card's mail: one message to one recipient, kept by smtp-sink (which writes as
# the user it becomes).
new_folder
chmod 777 "$dir"
start_sink -D "$dir/dump"
"$cli" --folder "$dir/programa" send "$dir/programa/cartao.icd" --server "127.0.0.1:$port" \
    --to "Pessoa 1 <pessoa1@example.invalid>" >"$dir/um.out" 2>&1 || { cat "$dir/um.out" >&2; exit 1; }
stop_sink
size=$(message_size "$dir/dump")
# smtp-source's payload of that size, with its own few headers before it.
start_sink -D "$dir/dump-source"
/usr/sbin/smtp-source -d -s 1 -m 1 -l "$size" -f joao@example.invalid -t pessoa@example.invalid \
    "127.0.0.1:$port" >/dev/null 2>&1
stop_sink
# Its payload shortened by its headers' size, so that both messages are alike.
length=$((2 * size - $(message_size "$dir/dump-source")))
start_sink -D "$dir/dump-same"
/usr/sbin/smtp-source -d -s 1 -m 1 -l "$length" -f joao@example.invalid -t pessoa@example.invalid \
    "127.0.0.1:$port" >/dev/null 2>&1
stop_sink
echo "message size: lumiral-cli $size bytes, smtp-source $(message_size "$dir/dump-same") bytes"

# The wall time of a run, in microseconds, to a file.
now() { date +%s%N; }

# lumiral-cli to the list: time, peak memory (kB) and the bytes written to disk, counted by a
# shell of its own that waits for it (a process' reaped children count in its /proc/PID/io). All
# it prints goes through a pipe, so that only the program's own files count.
run_cli() {
    new_folder
    start_sink
    a=$(now)
    sh -c '/usr/bin/time -f "rss %M" "$2" --folder "$1/programa" send "$1/programa/cartao.icd" \
               --server "127.0.0.1:$3" --to "$1/lista.vcf" 2>&1
           st=$?
           echo "io $(grep "^write_bytes" /proc/$$/io | cut -d" " -f2)"
           echo "status $st"' sh "$dir" "$cli" "$port" | cat >"$dir/cli.out"
    b=$(now)
    stop_sink
    if ! grep -q '^status 0$' "$dir/cli.out"; then
        echo "lumiral-cli send failed:" >&2
        tail -n 5 "$dir/cli.out" >&2
        exit 1
    fi
    sent=$(grep -c ': Cartão enviado' "$dir/cli.out" || true)
    [ "$sent" -eq "$n" ] || { echo "lumiral-cli sent $sent of $n" >&2; exit 1; }
    echo $(((b - a) / 1000)) >>"$dir/cli.times"
    sed -n 's/^rss //p' "$dir/cli.out" >>"$dir/cli.rss"
    sed -n 's/^io //p' "$dir/cli.out" >>"$dir/cli.io"
}

# smtp-source: N messages of the same size over one connection (-d), one session.
run_source() {
    start_sink
    a=$(now)
    /usr/sbin/smtp-source -d -s 1 -m "$n" -l "$length" -f joao@example.invalid -t pessoa@example.invalid \
        "127.0.0.1:$port" >"$dir/source.out" 2>&1 || { cat "$dir/source.out" >&2; exit 1; }
    b=$(now)
    stop_sink
    echo $(((b - a) / 1000)) >>"$dir/source.times"
}

# The median of the numbers in a file.
median() {
    sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "recipients: $n; before: $(uptime)"

# The two take turns, so that a slower spell of the machine weighs on both alike.
r=0
while [ "$r" -lt "$rounds" ]; do
    run_cli
    run_source
    r=$((r + 1))
done

cli_us=$(median "$dir/cli.times")
src_us=$(median "$dir/source.times")
echo "rounds: $rounds, medians; after: $(uptime)"
awk -v c="$cli_us" -v s="$src_us" -v n="$n" 'BEGIN {
    printf "lumiral-cli send --to:  %9.1f ms  %8.0f messages/s\n", c / 1000, n / (c / 1e6)
    printf "smtp-source -d -m %d: %9.1f ms  %8.0f messages/s\n", n, s / 1000, n / (s / 1e6)
    printf "ratio lumiral-cli / smtp-source: %.2f\n", c / s
}'
echo "lumiral-cli wrote to disk: $(median "$dir/cli.io") bytes (median; rounds: $(tr '\n' ' ' <"$dir/cli.io"))"
echo "lumiral-cli peak memory:   $(median "$dir/cli.rss") kB (median; rounds: $(tr '\n' ' ' <"$dir/cli.rss"))"
echo "times, ms: lumiral-cli $(awk '{ printf "%.1f ", $1 / 1000 }' "$dir/cli.times")| smtp-source $(awk '{ printf "%.1f ", $1 / 1000 }' "$dir/source.times")"
