#!/usr/bin/python3
"""Checks the melodies of the internet card with an independent MIDI reader.

    /usr/bin/python3 tools/music/check_midi.py [FOLDER]
    /usr/bin/python3 tools/music/check_midi.py --self-test [FOLDER]

FOLDER defaults to assets/netmidi.  Needs python3-mido.  For every "*.mid"
file it checks that the file parses, that its chunks fill it exactly, that no
event relies on running status, that every note-on has its note-off before
the end of its track, that each sounding channel chose an instrument, that a
tempo is set, and that the tune loops well (sound from the start, at most a
short tail after the last note).  It also checks the folder as a whole: names
that Windows-1252 can write (the card files keep names in it), at least ten
tunes, and "Noite Feliz" fifth in the editor's alphabetical order (case and
accents ignored at first), because the editor starts with the fifth melody.
Prints one line per file and exits with 1 if anything is wrong.

--self-test damages copies of the files in a few typical ways and makes sure
that each damage is reported, so that a check that can no longer fail is
noticed.
"""

import os
import shutil
import struct
import sys
import tempfile
import unicodedata

try:
    import mido
except ImportError:
    print("check_midi: python3-mido is not installed", file=sys.stderr)
    sys.exit(2)

MIN_FILES = 10
FIFTH = "Noite Feliz.mid"
MIN_SECONDS, MAX_SECONDS = 15.0, 240.0
MAX_LEAD_IN = 0.05   # seconds of silence allowed before the first note
MAX_TAIL = 0.3       # seconds allowed between the last note-off and the end
MIN_NOTES = 20


def read_varlen(data, pos):
    value = 0
    for _ in range(4):
        byte = data[pos]
        pos += 1
        value = (value << 7) | (byte & 0x7F)
        if not byte & 0x80:
            return value, pos
    raise ValueError("variable-length number longer than four bytes")


def check_raw(data):
    """Walks the chunks and events byte by byte; returns a list of problems."""
    problems = []
    if data[:4] != b"MThd":
        return ["no MThd header"]
    header_len, _, ntracks, _ = struct.unpack(">IHHH", data[4:14])
    if header_len != 6:
        problems.append("header chunk length %d" % header_len)
    pos = 8 + header_len
    tracks = 0
    while pos < len(data):
        if pos + 8 > len(data):
            problems.append("truncated chunk header at byte %d" % pos)
            break
        kind = data[pos:pos + 4]
        (length,) = struct.unpack(">I", data[pos + 4:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            problems.append("chunk at byte %d is shorter than its length" % pos)
            break
        if kind == b"MTrk":
            tracks += 1
            problems += ["track %d: %s" % (tracks, p) for p in check_track_bytes(body)]
        pos += 8 + length
    if tracks != ntracks:
        problems.append("header announces %d tracks, file holds %d" % (ntracks, tracks))
    return problems


def check_track_bytes(body):
    problems = []
    pos = 0
    ended = False
    try:
        while pos < len(body):
            if ended:
                problems.append("bytes after the end-of-track event")
                break
            _, pos = read_varlen(body, pos)
            status = body[pos]
            if status < 0x80:
                problems.append("running status at byte %d" % pos)
                break
            pos += 1
            if status == 0xFF:
                kind = body[pos]
                length, pos = read_varlen(body, pos + 1)
                pos += length
                ended = kind == 0x2F
            elif status in (0xF0, 0xF7):
                length, pos = read_varlen(body, pos)
                pos += length
            else:
                pos += 1 if status & 0xF0 in (0xC0, 0xD0) else 2
        if pos != len(body):
            problems.append("last event runs past the end of the chunk")
        if not ended:
            problems.append("no end-of-track event")
    except (IndexError, ValueError) as error:
        problems.append("cannot walk events: %s" % error)
    return problems


def check_notes(mid):
    """Returns (problems, note count, programs by channel, first on, last off)
    with times in seconds."""
    problems = []
    programs = {}
    notes = 0
    tempo_seen = False
    # Seconds per tick change with tempo; collect tempo changes first.
    tempo_map = []
    for track in mid.tracks:
        now = 0
        for msg in track:
            now += msg.time
            if msg.type == "set_tempo":
                tempo_map.append((now, msg.tempo))
                tempo_seen = True
    tempo_map.sort()

    def seconds(tick):
        total, last_tick, tempo = 0.0, 0, 500000
        for at, new_tempo in tempo_map:
            if at >= tick:
                break
            total += mido.tick2second(at - last_tick, mid.ticks_per_beat, tempo)
            last_tick, tempo = at, new_tempo
        return total + mido.tick2second(tick - last_tick, mid.ticks_per_beat, tempo)

    if not tempo_seen:
        problems.append("no tempo event")
    first_on, last_off = None, 0
    for number, track in enumerate(mid.tracks):
        sounding = {}
        now = 0
        for index, msg in enumerate(track):
            now += msg.time
            if msg.type == "end_of_track":
                if index != len(track) - 1:
                    problems.append("track %d: end-of-track before its last event" % number)
                for (channel, note), start in sounding.items():
                    problems.append("track %d: note %d on channel %d from tick %d never ends"
                                    % (number, note, channel, start))
                sounding.clear()
            elif msg.type == "program_change":
                programs.setdefault(msg.channel, msg.program)
            elif msg.type == "note_on" and msg.velocity > 0:
                key = (msg.channel, msg.note)
                if key in sounding:
                    problems.append("track %d: note %d on channel %d struck again at tick %d "
                                    "while sounding" % (number, msg.note, msg.channel, now))
                if msg.channel not in programs:
                    problems.append("track %d: channel %d plays before choosing an instrument"
                                    % (number, msg.channel))
                    programs[msg.channel] = None
                sounding[key] = now
                notes += 1
                at = seconds(now)
                first_on = at if first_on is None else min(first_on, at)
            elif msg.type in ("note_off", "note_on"):
                key = (msg.channel, msg.note)
                if key not in sounding:
                    problems.append("track %d: note-off for silent note %d at tick %d"
                                    % (number, msg.note, now))
                sounding.pop(key, None)
                last_off = max(last_off, seconds(now))
        if not track or track[-1].type != "end_of_track":
            problems.append("track %d: does not end with end-of-track" % number)
    return problems, notes, programs, first_on, last_off


def check_file(path):
    problems = []
    with open(path, "rb") as handle:
        data = handle.read()
    problems += check_raw(data)
    try:
        mid = mido.MidiFile(path)
    except Exception as error:  # any parse failure is a defect of the file
        return problems + ["mido cannot read it: %s" % error], None
    if mid.type not in (0, 1):
        problems.append("format %d" % mid.type)
    if mid.ticks_per_beat != 480:
        problems.append("%d ticks per quarter, expected 480" % mid.ticks_per_beat)
    note_problems, notes, programs, first_on, last_off = check_notes(mid)
    problems += note_problems
    length = mid.length
    if notes < MIN_NOTES:
        problems.append("only %d notes" % notes)
    if not MIN_SECONDS <= length <= MAX_SECONDS:
        problems.append("lasts %.1f s" % length)
    if first_on is not None and first_on > MAX_LEAD_IN:
        problems.append("first note only at %.2f s" % first_on)
    if notes and length - last_off > MAX_TAIL:
        problems.append("%.2f s of silence at the end" % (length - last_off))
    info = "%-36s %6.1f s  %d tracks  %4d notes  programs %s" % (
        os.path.basename(path), length, len(mid.tracks), notes,
        ",".join("ch%d=%s" % item for item in sorted(programs.items())))
    return problems, info


def reader_key(name):
    """The editor's order: letters with case and accents ignored, then accents (plain letter
    first), then case (small letter first), then the bytes."""
    bases, accents, cases = [], [], []
    for c in unicodedata.normalize("NFD", name):
        if unicodedata.combining(c) and accents:
            accents[-1] += c
            continue
        bases.append(c.casefold())
        accents.append("")
        cases.append(1 if c.isupper() else 0)
    return bases, accents, cases, name.encode("utf-8")


def writable_in_cp1252(name):
    try:
        name.encode("cp1252")
    except UnicodeEncodeError:
        return False
    return name.isprintable()


def check_folder(folder):
    problems = []
    names = sorted((n for n in os.listdir(folder)
                    if n.lower().endswith(".mid") and os.path.isfile(os.path.join(folder, n))),
                   key=reader_key)
    for name in names:
        if not writable_in_cp1252(name):
            problems.append("%r: file name cannot be written in Windows-1252" % name)
    if len(names) < MIN_FILES:
        problems.append("only %d melodies, expected at least %d" % (len(names), MIN_FILES))
    if len(names) < 5 or names[4] != FIFTH:
        problems.append("fifth melody in alphabetical order is %r, expected %r"
                        % (names[4] if len(names) >= 5 else None, FIFTH))
    return names, problems


def damaged_copies(source, work):
    """Yields (what, path or folder, expected words) for damaged copies of
    the first melody of `source`."""
    names = sorted((n for n in os.listdir(source) if n.lower().endswith(".mid")), key=reader_key)
    original = os.path.join(source, names[0])

    def save(name, mid):
        path = os.path.join(work, name)
        mid.save(path)
        return path

    mid = mido.MidiFile(original)
    track = mid.tracks[-1]
    last_off = max(i for i, m in enumerate(track)
                   if m.type == "note_off" or (m.type == "note_on" and m.velocity == 0))
    track[last_off + 1].time += track[last_off].time
    del track[last_off]
    yield "note-off removed", save("hanging.mid", mid), "never ends"

    mid = mido.MidiFile(original)
    mid.tracks[-1][-1].time += 4 * mid.ticks_per_beat
    yield "silence appended", save("silence.mid", mid), "silence at the end"

    mid = mido.MidiFile(original)
    track = mid.tracks[1]
    first_on = next(i for i, m in enumerate(track) if m.type == "note_on")
    track.insert(first_on, track[first_on].copy(time=0))
    yield "note struck twice", save("twice.mid", mid), "struck again"

    mid = mido.MidiFile(original)
    for track in mid.tracks:
        for index, msg in enumerate(track):
            if msg.type == "program_change":
                track[index] = mido.MetaMessage("text", text="x", time=msg.time)
    yield "no instrument", save("noprogram.mid", mid), "before choosing an instrument"

    with open(original, "rb") as handle:
        data = bytearray(handle.read())
    last = data.rfind(b"MTrk")
    (length,) = struct.unpack(">I", data[last + 4:last + 8])
    data[last + 4:last + 8] = struct.pack(">I", length + 3)
    path = os.path.join(work, "chunk.mid")
    with open(path, "wb") as handle:
        handle.write(data)
    yield "chunk length too long", path, "shorter than its length"

    # A note-off written with running status (data bytes without a status).
    body = bytes([0, 0xC0, 0, 0, 0x90, 60, 64]) + bytes([0x83, 0x60, 60, 0]) + b"\x00\xFF\x2F\x00"
    path = os.path.join(work, "running.mid")
    with open(path, "wb") as handle:
        handle.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480)
                     + b"MTrk" + struct.pack(">I", len(body)) + body)
    yield "running status", path, "running status"

    folder = os.path.join(work, "folder")
    os.mkdir(folder)
    for name in names:
        shutil.copy(os.path.join(source, name), folder)
    shutil.copy(original, os.path.join(folder, "Aaa.mid"))
    yield "extra melody before the fifth", folder, "fifth melody"

    # An accent must not send a name after "Z": "Ária" sorts among the A's.
    folder = os.path.join(work, "accented")
    os.mkdir(folder)
    for name in names:
        shutil.copy(os.path.join(source, name), folder)
    shutil.copy(original, os.path.join(folder, "\u00c1ria.mid"))
    yield "accented melody before the fifth", folder, "fifth melody"

    folder = os.path.join(work, "snowman")
    os.mkdir(folder)
    for name in names:
        shutil.copy(os.path.join(source, name), folder)
    shutil.copy(original, os.path.join(folder, "Boneco \u2603.mid"))
    yield "name outside Windows-1252", folder, "Windows-1252"


def self_test(source):
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for what, path, words in damaged_copies(source, work):
            if os.path.isdir(path):
                problems = check_folder(path)[1]
            else:
                problems = check_file(path)[0]
            caught = any(words in p for p in problems)
            print("%-32s %s" % (what, "caught" if caught else "MISSED: %s" % problems))
            failures += not caught
    return 1 if failures else 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    args = sys.argv[1:]
    testing = "--self-test" in args
    args = [a for a in args if a != "--self-test"]
    folder = args[0] if args else os.path.join(here, "..", "..", "assets", "netmidi")
    if testing:
        return self_test(folder)
    names, failures = check_folder(folder)
    for number, name in enumerate(names, start=1):
        problems, info = check_file(os.path.join(folder, name))
        print("%2d %s" % (number, info or name))
        failures += ["%s: %s" % (name, p) for p in problems]
    for failure in failures:
        print("FAIL " + failure, file=sys.stderr)
    print("%d files, %d problems" % (len(names), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
