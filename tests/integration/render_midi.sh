#!/usr/bin/env bash
# lumiral-cli render-midi: a shipped melody becomes a 44.1 kHz stereo WAV as long as the melody
# (read by an independent parser, python3-mido) plus its last notes' decay, and it sounds; bad
# input gives one line on stderr, exit code 1 and no output file.
#   render_midi.sh LUMIRAL_CLI ASSETS_DIR
set -u
cli=$1
assets=$2
. "$(dirname "$0")/verifica.sh"

melody="$assets/netmidi/Noite Feliz.mid"
"$cli" render-midi "$melody" "$work/noite.wav" 2>"$work/err"
check "exit code" 0 "$?"
check "nothing on stderr" "" "$(cat "$work/err")"
check "format" "44100 2 16 Signed Integer PCM" \
  "$(soxi -r "$work/noite.wav") $(soxi -c "$work/noite.wav") $(soxi -b "$work/noite.wav") $(soxi -e "$work/noite.wav")"
expected=$(/usr/bin/python3 -c 'import mido, sys; print(mido.MidiFile(sys.argv[1]).length)' "$melody")
actual=$(soxi -D "$work/noite.wav")
check "duration $actual s for a melody of $expected s (plus at most 2.5 s of decay)" yes \
  "$(awk -v a="$actual" -v e="$expected" 'BEGIN { print (a >= e && a <= e + 2.5) ? "yes" : "no" }')"
rms=$(sox "$work/noite.wav" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
peak=$(sox "$work/noite.wav" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
check "it sounds (RMS $rms) and does not clip (peak $peak)" yes \
  "$(awk -v r="$rms" -v p="$peak" 'BEGIN { print (r > 0.02 && p < 0.99) ? "yes" : "no" }')"
# The melody's first second holds sound (no long silence before it starts).
first=$(sox "$work/noite.wav" -n trim 0 1 stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
check "sound within the first second (RMS $first)" yes "$(awk -v r="$first" 'BEGIN { print (r > 0.01) ? "yes" : "no" }')"

# Bad input.
printf 'Feliz Natal!\n' > "$work/texto.mid"
head -c 300 "$melody" > "$work/cortada.mid"
mkdir "$work/pasta.mid"
for bad in texto.mid cortada.mid nao-existe.mid pasta.mid; do
  "$cli" render-midi "$work/$bad" "$work/out.wav" 2>"$work/err"
  check "$bad: exit code" 1 "$?"
  check "$bad: one line on stderr" 1 "$(wc -l < "$work/err")"
  check "$bad: no output file" no "$([ -e "$work/out.wav" ] && echo yes || echo no)"
done
"$cli" render-midi "$melody" "$work/sem-pasta/out.wav" 2>"$work/err"
check "unwritable output: exit code" 1 "$?"
check "unwritable output: one line on stderr" 1 "$(wc -l < "$work/err")"
"$cli" render-midi "$melody" 2>/dev/null
check "one argument: usage" 2 "$?"

finish
