#!/usr/bin/python3
"""Writes the melodies of the internet card (assets/netmidi/*.mid).

Every tune is written down here by hand as note data: a melody line plus a
chord per bar (or part of a bar) from which a soft accompaniment is built on
a second channel.  The script only uses the standard library and produces
Standard MIDI Files of format 1, 480 ticks per quarter note, without running
status.  Running it again gives byte-identical files.

    /usr/bin/python3 tools/music/gen_midi.py            # writes assets/netmidi
    /usr/bin/python3 tools/music/gen_midi.py --out DIR  # writes elsewhere
    /usr/bin/python3 tools/music/gen_midi.py --print    # note names per bar

Melody notation: tokens separated by blanks, bars separated by "|".
A token is a pitch (C4 = middle C, sharps "#", flats "b") or "R" (rest)
followed by a length: w h q e s (whole, half, quarter, eighth, sixteenth),
optionally dotted ("q." or "h.").  A trailing "~" ties the note to the next
one, which must have the same pitch.  "transpose" moves a whole tune by
semitones; "melody_octave" moves only the melody by octaves.

Chord notation: one group per bar, groups separated by "|".  A group holds
one or more chords such as "G", "Em", "D7", "Bm7", "N" (no chord); without
lengths they share the bar equally, "D7:1 G:2" gives lengths in quarters.
"""

import argparse
import os
import struct
import sys

PPQ = 480

LENGTHS = {"w": 4.0, "h": 2.0, "q": 1.0, "e": 0.5, "s": 0.25}
PITCH_CLASS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
NOTE_NAMES = ["C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"]
CHORD_INTERVALS = {
    "": (0, 4, 7),
    "m": (0, 3, 7),
    "7": (0, 4, 7, 10),
    "m7": (0, 3, 7, 10),
    "dim": (0, 3, 6),
}


class TuneError(Exception):
    pass


def parse_pitch(text):
    """'C4' -> 60, 'F#4' -> 66, 'Bb3' -> 58."""
    letter = text[0].upper()
    if letter not in PITCH_CLASS:
        raise TuneError("bad pitch %r" % text)
    rest = text[1:]
    alter = 0
    while rest and rest[0] in "#b":
        alter += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    try:
        octave = int(rest)
    except ValueError:
        raise TuneError("bad octave in %r" % text)
    key = 12 * (octave + 1) + PITCH_CLASS[letter] + alter
    if not 0 <= key <= 127:
        raise TuneError("pitch out of range %r" % text)
    return key


def parse_token(token):
    """Returns (key or None for a rest, length in quarters, tied)."""
    tied = token.endswith("~")
    if tied:
        token = token[:-1]
    dotted = token.endswith(".")
    if dotted:
        token = token[:-1]
    if not token or token[-1] not in LENGTHS:
        raise TuneError("bad length in %r" % token)
    length = LENGTHS[token[-1]] * (1.5 if dotted else 1.0)
    name = token[:-1]
    key = None if name == "R" else parse_pitch(name)
    if key is None and tied:
        raise TuneError("a rest cannot be tied")
    return key, length, tied


def split_bars(text):
    return [bar.split() for bar in text.split("|") if bar.strip()]


def bar_lengths(tune, count):
    """Expected length in quarters of each of `count` bars."""
    full = tune["meter"][0] * 4.0 / tune["meter"][1]
    pickup = tune.get("pickup", 0.0)
    lengths = [full] * count
    if pickup:
        lengths[0] = pickup
        lengths[-1] = full - pickup
    return lengths


def parse_melody(tune):
    """Returns a list of bars, each a list of (key or None, length)."""
    bars = split_bars(tune["melody"])
    expected = bar_lengths(tune, len(bars))
    parsed = []
    for number, (bar, want) in enumerate(zip(bars, expected), start=1):
        notes = []
        for token in bar:
            notes.append(parse_token(token))
        got = sum(length for _, length, _ in notes)
        if abs(got - want) > 1e-9:
            raise TuneError("%s: bar %d lasts %g quarters, expected %g"
                            % (tune["name"], number, got, want))
        parsed.append(notes)
    return parsed


def parse_chord(symbol):
    """'F#m7' -> (6, (0, 3, 7, 10)); 'N' -> None."""
    if symbol == "N":
        return None
    letter = symbol[0].upper()
    if letter not in PITCH_CLASS:
        raise TuneError("bad chord %r" % symbol)
    root = PITCH_CLASS[letter]
    rest = symbol[1:]
    if rest[:1] in ("#", "b"):
        root += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    if rest not in CHORD_INTERVALS:
        raise TuneError("bad chord quality %r" % symbol)
    return root % 12, CHORD_INTERVALS[rest]


def parse_chords(tune, bar_count):
    """Returns a list of bars, each a list of (chord or None, length)."""
    bars = split_bars(tune["chords"])
    if len(bars) != bar_count:
        raise TuneError("%s: %d chord bars for %d melody bars"
                        % (tune["name"], len(bars), bar_count))
    expected = bar_lengths(tune, bar_count)
    parsed = []
    for number, (bar, want) in enumerate(zip(bars, expected), start=1):
        given = [item.split(":") for item in bar]
        if all(len(item) == 2 for item in given):
            chords = [(parse_chord(s), float(n)) for s, n in given]
        elif all(len(item) == 1 for item in given):
            chords = [(parse_chord(s), want / len(given)) for (s,) in given]
        else:
            raise TuneError("%s: bar %d mixes chords with and without lengths"
                            % (tune["name"], number))
        got = sum(length for _, length in chords)
        if abs(got - want) > 1e-9:
            raise TuneError("%s: chord bar %d lasts %g quarters, expected %g"
                            % (tune["name"], number, got, want))
        parsed.append(chords)
    return parsed


def ticks(quarters):
    value = quarters * PPQ
    if abs(value - round(value)) > 1e-6:
        raise TuneError("length %g does not fall on a tick" % quarters)
    return int(round(value))


def melody_notes(tune, bars):
    """Turns the bars into (start tick, end tick, key) with ties merged and
    a short breath before each next note so repeated pitches re-strike."""
    gap = tune.get("gap", 40)
    events = []
    position = 0
    pending = None  # a tied note waiting for its continuation: [start, key]
    for bar in bars:
        for key, length, tied in bar:
            start, end = position, position + ticks(length)
            position = end
            if pending is not None:
                if key != pending[1]:
                    raise TuneError("%s: tie between different pitches" % tune["name"])
                start = pending[0]
                pending = None
            if key is None:
                continue
            if tied:
                pending = [start, key]
                continue
            events.append((start, end - min(gap, (end - start) // 4), key))
    if pending is not None:
        raise TuneError("%s: the last note is tied to nothing" % tune["name"])
    return events, position


def chord_keys(chord):
    """Bass root in the second octave and the chord in close position from F3."""
    root, intervals = chord
    bass = 36 + root
    upper = []
    for interval in intervals:
        pc = (root + interval) % 12
        key = 53 + (pc - 53) % 12  # lowest key from F3 with that pitch class
        upper.append(key)
    return bass, sorted(upper)


def accompaniment_notes(tune, chord_bars):
    """Builds the accompaniment in the tune's style."""
    style = tune["style"]
    # in compound time a dotted quarter is felt as the beat
    beat = 1.5 if tune["meter"][1] == 8 else 4.0 / tune["meter"][1]
    gap = 30
    events = []
    position = 0
    for bar in chord_bars:
        bar_start = position
        for chord, length in bar:
            start, end = position, position + ticks(length)
            position = end
            if chord is None:
                continue
            bass, upper = chord_keys(chord)
            if style == "pad":
                events.append((start, end - gap, bass))
                events.extend((start, end - gap, key) for key in upper)
                continue
            if style == "arp":
                # broken chord in eighths: bass, then up and down the chord
                pattern = [bass] + upper + upper[-2::-1]
                step = ticks(0.5)
                for index, at in enumerate(range(start, end, step)):
                    key = pattern[index % len(pattern)]
                    events.append((at, min(at + step, end) - gap // 2, key))
                continue
            # "beat": bass on the first beat of the bar and of every new
            # chord, fifth on a strong beat of four, chord on the other beats
            step = ticks(beat)
            fifth = bass + 7 if bass + 7 <= 50 else bass - 5
            at = start
            while at < end:
                beat_in_bar = (at - bar_start) // step
                stop = min(at + step, end) - gap
                if at == start or at == bar_start:
                    events.append((at, stop, bass))
                elif tune["meter"][0] == 4 and beat_in_bar == 2:
                    events.append((at, stop, fifth))
                else:
                    events.extend((at, stop, key) for key in upper)
                at += step
    return events, position


def var_len(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def track_chunk(events, end_tick):
    """events: (tick, order, data bytes).  Writes every status byte (no
    running status) and an end-of-track meta event at end_tick."""
    data = bytearray()
    now = 0
    for tick, _, payload in sorted(events, key=lambda e: (e[0], e[1])):
        if tick > end_tick:
            raise TuneError("event after the end of the track")
        data += var_len(tick - now) + payload
        now = tick
    data += var_len(end_tick - now) + b"\xFF\x2F\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def meta(kind, body):
    return bytes([0xFF, kind]) + var_len(len(body)) + body


def note_events(notes, channel, velocity):
    """Note-offs sort before note-ons at the same tick."""
    events = []
    for start, end, key in notes:
        if end <= start:
            raise TuneError("empty note")
        events.append((start, 2, bytes([0x90 | channel, key, velocity])))
        events.append((end, 1, bytes([0x80 | channel, key, 0x40])))
    return events


def check_no_overlap(notes, what):
    """The same key on one channel must not sound twice at once."""
    by_key = {}
    for start, end, key in sorted(notes):
        if key in by_key and by_key[key] > start:
            raise TuneError("%s: overlapping notes on key %d at tick %d" % (what, key, start))
        by_key[key] = end


def build_file(tune):
    bars = parse_melody(tune)
    transpose = tune.get("transpose", 0)
    melody, length = melody_notes(tune, bars)
    shift = transpose + tune.get("melody_octave", 0) * 12
    melody = [(s, e, k + shift) for s, e, k in melody]
    chord_bars = parse_chords(tune, len(bars))
    accomp, accomp_length = accompaniment_notes(tune, chord_bars)
    accomp = [(s, e, k + transpose) for s, e, k in accomp]
    if accomp_length != length:
        raise TuneError("%s: accompaniment and melody differ in length" % tune["name"])
    # The accompaniment stops with the last melody note: the tune ends on it.
    last_melody_off = max(e for _, e, _ in melody)
    accomp = [(s, min(e, last_melody_off), k) for s, e, k in accomp
              if s < last_melody_off - ticks(0.25)]
    check_no_overlap(melody, tune["name"] + " melody")
    check_no_overlap(accomp, tune["name"] + " accompaniment")

    # A short tail after the last note-off, so that a player that restarts
    # the file at its end loops without a gap.
    last_off = max(e for _, e, _ in melody + accomp)
    end_tick = last_off + tune.get("tail", 120)

    num, den = tune["meter"]
    clocks = 36 if den == 8 else 24
    tempo = int(round(60000000 / tune["tempo"]))
    conductor = [
        (0, 0, meta(0x03, tune["name"].encode("ascii"))),
        (0, 0, meta(0x58, bytes([num, den.bit_length() - 1, clocks, 8]))),
        (0, 0, meta(0x51, tempo.to_bytes(3, "big"))),
    ]

    def setup(channel, program, volume, name):
        return [
            (0, 0, meta(0x03, name.encode("ascii"))),
            (0, 0, bytes([0xB0 | channel, 7, volume])),    # channel volume
            (0, 0, bytes([0xB0 | channel, 91, 40])),       # a little reverb
            (0, 0, bytes([0xC0 | channel, program])),
        ]

    lead = setup(0, tune["program"], 110, "Melodia") + note_events(melody, 0, tune.get("velocity", 100))
    second = setup(1, tune["accomp_program"], tune.get("accomp_volume", 80), "Acompanhamento")
    second += note_events(accomp, 1, tune.get("accomp_velocity", 56))

    header = b"MThd" + struct.pack(">IHHH", 6, 1, 3, PPQ)
    return header + track_chunk(conductor, end_tick) + track_chunk(lead, end_tick) \
        + track_chunk(second, end_tick)


def key_name(key):
    return "%s%d" % (NOTE_NAMES[key % 12], key // 12 - 1)


def print_tune(tune):
    bars = parse_melody(tune)
    chords = split_bars(tune["chords"])
    print("== %s  (%d/%d, %d bpm)" % (tune["name"], tune["meter"][0], tune["meter"][1], tune["tempo"]))
    for number, (bar, chord) in enumerate(zip(bars, chords), start=1):
        names = []
        for key, length, tied in bar:
            shift = tune.get("transpose", 0) + tune.get("melody_octave", 0) * 12
            text = "R" if key is None else key_name(key + shift)
            names.append(text + ("~" if tied else ""))
        print("%3d  %-40s [%s]" % (number, " ".join(names), " ".join(chord)))


# General MIDI programs (numbered from 0).
PIANO, HARPSICHORD, CELESTA, GLOCKENSPIEL, MUSIC_BOX = 0, 6, 8, 9, 10
CHURCH_ORGAN, HARP, STRINGS, CHOIR, TRUMPET, OBOE, FLUTE = 19, 46, 48, 52, 56, 68, 73

TUNES = [
    {
        "name": "Adeste Fideles",
        "meter": (4, 4), "pickup": 1, "tempo": 92,
        "program": CHURCH_ORGAN, "accomp_program": CHURCH_ORGAN, "style": "pad",
        "gap": 30, "accomp_velocity": 48,
        "melody": """
            G4q |
            G4h D4q G4q | A4h D4h | B4q A4q B4q C5q | B4h A4q G4q |
            G4h F#4q E4q | F#4q G4q A4q B4q | F#4h E4q. D4e | D4h. D5q |
            D5h C5q B4q | C5h B4h | A4q B4q G4q A4q | F#4q. E4e D4q G4q |
            G4q F#4q G4q A4q | G4h D4q B4q | B4q A4q B4q C5q | B4h A4q B4q |
            C5q B4q A4q G4q | F#4h G4q C5q | B4h A4q. G4e | G4h. """,
        "chords": """
            N |
            G | D | G:2 C:1 G:1 | G:2 D:2 |
            Em | D:2 G:2 | D:2 A7:2 | D |
            G | C:2 G:2 | D:2 G:2 | D:2 G:2 |
            G:2 D:2 | G | G:2 C:2 | G:2 D:2 |
            Am:2 Em:2 | D:2 C:2 | G:2 D7:2 | G """,
    },
    {
        "name": "Bate o Sino",
        "meter": (4, 4), "tempo": 168,
        "program": GLOCKENSPIEL, "accomp_program": PIANO, "style": "beat",
        "velocity": 92, "accomp_velocity": 52,
        "melody": """
            D4q B4q A4q G4q | D4h. D4e D4e | D4q B4q A4q G4q | E4w |
            E4q C5q B4q A4q | F#4w | D5q D5q C5q A4q | B4w |
            D4q B4q A4q G4q | D4w | D4q B4q A4q G4q | E4h. E4q |
            E4q C5q B4q A4q | D5q D5q D5q D5q | E5q D5q C5q A4q | G4h D5h |
            B4q B4q B4h | B4q B4q B4h | B4q D5q G4q. A4e | B4w |
            C5q C5q C5q. C5e | C5q B4q B4q B4e B4e | B4q A4q A4q B4q | A4h D5h |
            B4q B4q B4h | B4q B4q B4h | B4q D5q G4q. A4e | B4w |
            C5q C5q C5q. C5e | C5q B4q B4q B4e B4e | D5q D5q C5q A4q | G4h. Rq """,
        "chords": """
            G | G | G | C |
            Am | D | D7 | G |
            G | G | G | C |
            Am | D | D7 | G:2 D7:2 |
            G | G | G | G |
            C | G | A7 | D7 |
            G | G | G | G |
            C | G | D7 | G """,
    },
    {
        "name": "Deck the Halls",
        "meter": (4, 4), "tempo": 116, "transpose": 5,
        "program": HARPSICHORD, "accomp_program": STRINGS, "style": "pad",
        "velocity": 104, "accomp_velocity": 44,
        "melody": """
            G4q. F4e E4q D4q | C4q D4q E4q C4q | D4e E4e F4e D4e E4q. D4e | C4q B3q C4h |
            G4q. F4e E4q D4q | C4q D4q E4q C4q | D4e E4e F4e D4e E4q. D4e | C4q B3q C4h |
            D4q. E4e F4q D4q | E4q. F4e G4q D4q | E4e F#4e G4q A4e B4e C5q | B4q A4q G4h |
            G4q. F4e E4q D4q | C4q D4q E4q C4q | A4e A4e A4e A4e G4q. F4e | E4q D4q C4h """,
        "chords": """
            C | C | G7:2 C:2 | G7:2 C:2 |
            C | C | G7:2 C:2 | G7:2 C:2 |
            G7 | C:2 G:2 | G:2 D7:2 | G |
            C | C | F:2 C:2 | G7:2 C:2 """,
    },
    {
        "name": "Joy to the World",
        "meter": (2, 4), "tempo": 108,
        "program": TRUMPET, "accomp_program": STRINGS, "style": "pad",
        "velocity": 96, "accomp_velocity": 50,
        "melody": """
            D5q C#5e. B4s | A4q. G4e | F#4q E4q | D4q. A4e |
            B4q. B4e | C#5q. C#5e | D5q. D5e | D5e C#5e B4e A4e |
            A4e. G4s F#4e D5e | D5e C#5e B4e A4e | A4e. G4s F#4e F#4e | F#4e F#4e F#4e F#4s G4s |
            A4q. G4s F#4s | E4e E4e E4e E4s F#4s | G4q. F#4s E4s | D4e D5q B4e |
            A4e. G4s F#4e G4e | F#4q E4q | D4h """,
        "chords": """
            D | D:1.5 A:0.5 | D:1 A:1 | D |
            G | A | D | D:1 A:1 |
            D | D | D | D |
            D | A | A | D:1 G:1 |
            D:1 A:1 | D:1 A7:1 | D """,
    },
    {
        "name": "Noite Feliz",
        "meter": (6, 8), "tempo": 84,
        "program": MUSIC_BOX, "accomp_program": STRINGS, "style": "pad", "melody_octave": 1,
        "velocity": 100, "accomp_velocity": 40, "accomp_volume": 70,
        "melody": """
            G4q. A4e G4q | E4h. | G4q. A4e G4q | E4h. |
            D5h D5q | B4h. | C5h C5q | G4h. |
            A4h A4q | C5q. B4e A4q | G4q. A4e G4q | E4h. |
            A4h A4q | C5q. B4e A4q | G4q. A4e G4q | E4h. |
            D5h D5q | F5q. D5e B4q | C5h. | E5h. |
            C5q. G4e E4q | G4q. F4e D4q | C4h. """,
        "chords": """
            C | C | C | C |
            G | G | C | C |
            F | F | C | C |
            F | F | C | C |
            G | G7 | C | C |
            C | G7 | C """,
    },
    {
        "name": "O Come O Come Emmanuel",
        "meter": (4, 4), "pickup": 1, "tempo": 84,
        "program": OBOE, "accomp_program": STRINGS, "style": "pad",
        "velocity": 96, "accomp_velocity": 46,
        "melody": """
            E4q |
            G4q B4q B4q B4q | A4q C5q B4q A4q | G4h. A4q |
            B4q G4q E4q G4q | A4q F#4q E4q D4q | E4h. A4q |
            A4q E4q E4q F#4q | G4h F#4q E4q | D4h. G4q |
            A4q B4q B4q B4q | A4q C5q B4q A4q | G4h. D5q |
            D5h. B4q | B4h. B4q | A4q C5q B4q A4q | G4h. A4q |
            B4q G4q E4q G4q | A4q F#4q E4q D4q | E4h. """,
        "chords": """
            N |
            Em:2 G:2 | Am:2 G:1 D:1 | G:3 D:1 |
            Em:2 C:2 | D:2 Em:1 D:1 | Em:3 Am:1 |
            Am:2 C:2 | G:2 Em:2 | D:3 G:1 |
            D:2 G:2 | Am:2 G:1 D:1 | G:3 D:1 |
            G:3 Em:1 | Em:3 G:1 | Am:2 G:1 D:1 | G:3 D:1 |
            Em:2 C:2 | D:2 Em:1 D:1 | Em """,
    },
    {
        "name": "O Pinheirinho",
        "meter": (3, 4), "pickup": 1, "tempo": 100,
        "program": CELESTA, "accomp_program": PIANO, "style": "beat",
        "velocity": 104, "accomp_velocity": 44,
        "melody": """
            D4q |
            G4e. G4s G4q. A4e | B4e. B4s B4q. B4e | A4e B4e C5q F#4q | A4q G4q D5q |
            D5e B4e E5q. D5e | D5e C5e C5q. C5e | C5e A4e D5q. C5e | C5e B4e B4q D4q |
            G4e. G4s G4q. A4e | B4e. B4s B4q. B4e | A4e B4e C5q F#4q | A4q G4q """,
        "chords": """
            N |
            G | G | D7 | D7:1 G:2 |
            G:1 C:2 | D7 | D7 | G:2 D7:1 |
            G | G | D7 | D7:1 G:1 """,
    },
    {
        "name": "The First Noel",
        "meter": (3, 4), "pickup": 1, "tempo": 120,
        "program": CHOIR, "accomp_program": CHURCH_ORGAN, "style": "pad",
        "velocity": 100, "accomp_velocity": 44,
        "melody": """
            F#4e E4e |
            D4q. E4e F#4e G4e | A4h B4e C#5e | D5q C#5q B4q | A4h B4e C#5e |
            D5q C#5q B4q | A4q B4q C#5q | D5q A4q G4q | F#4h F#4e E4e |
            D4q. E4e F#4e G4e | A4h B4e C#5e | D5q C#5q B4q | A4h B4e C#5e |
            D5q C#5q B4q | A4q B4q C#5q | D5q A4q G4q | F#4h F#4e E4e |
            D4q. E4e F#4e G4e | A4h D5e C#5e | B4h B4q | A4h. |
            D5q C#5q B4q | A4q B4q C#5q | D5q A4q G4q | F#4h """,
        "chords": """
            N |
            D | D:2 A:1 | G | D:2 A:1 |
            G | D:1 G:1 A:1 | D:2 A7:1 | D |
            D | D:2 A:1 | G | D:2 A:1 |
            G | D:1 G:1 A:1 | D:2 A7:1 | D |
            D | D:2 A:1 | G | D |
            G | D:1 G:1 A:1 | D:2 A7:1 | D """,
    },
    {
        "name": "We Wish You a Merry Christmas",
        "meter": (3, 4), "pickup": 1, "tempo": 168,
        "program": PIANO, "accomp_program": PIANO, "style": "beat",
        "velocity": 100, "accomp_velocity": 50,
        "melody": """
            D4q |
            G4q G4e A4e G4e F#4e | E4q E4q E4q | A4q A4e B4e A4e G4e | F#4q D4q D4q |
            B4q B4e C5e B4e A4e | G4q E4q D4e D4e | E4q A4q F#4q | G4h D4q |
            G4q G4q G4q | F#4h F#4q | G4q F#4q E4q | D4h A4q |
            B4q A4q G4q | D5q D4q D4e D4e | E4q A4q F#4q | G4h D4q |
            G4q G4e A4e G4e F#4e | E4q E4q E4q | A4q A4e B4e A4e G4e | F#4q D4q D4q |
            B4q B4e C5e B4e A4e | G4q E4q D4e D4e | E4q A4q F#4q | G4h """,
        "chords": """
            N |
            G | C | A7 | D |
            B7 | Em | C:1 D7:2 | G |
            G | D | Em | D |
            G | D | C:1 D7:2 | G |
            G | C | A7 | D |
            B7 | Em | C:1 D7:2 | G:2 """,
    },
    {
        "name": "What Child Is This",
        "meter": (6, 8), "pickup": 0.5, "tempo": 132,
        "program": FLUTE, "accomp_program": HARP, "style": "arp",
        "velocity": 100, "accomp_velocity": 50,
        "melody": """
            A4e |
            C5q D5e E5e. F5s E5e | D5q B4e G4e. A4s B4e | C5q A4e A4e. G#4s A4e | B4q G#4e E4q A4e |
            C5q D5e E5e. F5s E5e | D5q B4e G4e. A4s B4e | C5e. B4s A4e G#4e. F#4s G#4e | A4h. |
            G5q. G5e. F#5s E5e | D5q B4e G4e. A4s B4e | C5q A4e A4e. G#4s A4e | B4q G#4e E4q. |
            G5q. G5e. F#5s E5e | D5q B4e G4e. A4s B4e | C5e. B4s A4e G#4e. F#4s G#4e | A4h Re """,
        "chords": """
            N |
            Am | G | Am | E |
            Am | G | Am:1.5 E:1.5 | Am |
            C | G | Am | E |
            C | G | Am:1.5 E:1.5 | Am:2.5 """,
    },
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "..", "assets", "netmidi"))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=default_out, help="output folder")
    parser.add_argument("--print", action="store_true", help="print note names per bar")
    args = parser.parse_args()

    try:
        if args.print:
            for tune in TUNES:
                print_tune(tune)
            return 0
        os.makedirs(args.out, exist_ok=True)
        for tune in TUNES:
            data = build_file(tune)
            path = os.path.join(args.out, tune["name"] + ".mid")
            with open(path, "wb") as handle:
                handle.write(data)
            print("%-36s %6d bytes" % (os.path.basename(path), len(data)))
    except TuneError as error:
        print("error: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
