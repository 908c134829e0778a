#!/usr/bin/env python3
"""Gives a saved Ardour session that has one MIDI track (made by make-session.lua)
something to play: a small MIDI file, its Source and Region, and a session range
to export. Ardour 7.3's Lua has no way to make a MIDI source, so they are written
into the session file.

    session_notes.py <session-dir> <name>

The phrase: four notes of one second each, a quarter-second apart, at 120 BPM,
A3 (220 Hz) first. analyse_render.py checks a render of it.
"""
import struct
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

TICKS_PER_BEAT = 1920          # Ardour's beat ticks
SUPERCLOCK_PER_SECOND = 282240000
PPQN = 480
PITCHES = (57, 57, 57, 57)     # one pitch, so a render has one fundamental
NOTE_BEATS = 2                 # one second at 120 BPM
GAP_BEATS = 0.5
SECONDS = 6                    # the session range: the notes and their tails


def midi_file(path):
    events = []
    t = 0
    for pitch in PITCHES:
        events.append((t, bytes((0x90, pitch, 100))))
        events.append((t + NOTE_BEATS * PPQN, bytes((0x80, pitch, 0))))
        t += int((NOTE_BEATS + GAP_BEATS) * PPQN)
    events.sort(key=lambda e: e[0])
    track = bytearray()
    now = 0

    def vlq(n):
        out = [n & 0x7F]
        n >>= 7
        while n:
            out.insert(0, (n & 0x7F) | 0x80)
            n >>= 7
        return bytes(out)

    track += vlq(0) + b"\xff\x51\x03" + (500000).to_bytes(3, "big")  # 120 BPM
    for when, data in events:
        track += vlq(when - now) + data
        now = when
    track += vlq(0) + b"\xff\x2f\x00"
    path.write_bytes(b"MThd" + struct.pack(">IHHH", 6, 0, 1, PPQN)
                     + b"MTrk" + struct.pack(">I", len(track)) + bytes(track))


def main(session_dir, name):
    session_dir = Path(session_dir)
    file = session_dir / (name + ".ardour")
    tree = ET.parse(file)
    root = tree.getroot()
    counter = int(root.get("id-counter"))

    def new_id():
        nonlocal counter
        counter += 1
        return str(counter)

    playlist = root.find("Playlists/Playlist[@type='midi']")
    track_name = playlist.get("name")
    source_name = track_name + "-notes.mid"
    midi_dir = session_dir / "interchange" / name / "midifiles"
    midi_dir.mkdir(parents=True, exist_ok=True)
    midi_file(midi_dir / source_name)

    source_id = new_id()
    ET.SubElement(root.find("Sources"), "Source", {
        "name": source_name, "type": "midi", "flags": "", "id": source_id, "origin": ""})

    beats = len(PITCHES) * (NOTE_BEATS + GAP_BEATS)
    length = "b%d@b0" % int(beats * TICKS_PER_BEAT)

    def region(parent, whole_file):
        return ET.SubElement(parent, "Region", {
            "name": track_name + ("-notes" if whole_file else "-notes.1"), "type": "midi",
            "muted": "0", "opaque": "1", "locked": "0", "automatic": "0",
            "whole-file": "1" if whole_file else "0", "import": "0", "external": "0",
            "start": "b0", "length": length, "position": "b0", "sync-position": "b0",
            "layering-index": "0", "id": new_id(),
            "source-0": source_id, "master-source-0": source_id})

    region(root.find("Regions"), True)
    region(playlist, False)

    ET.SubElement(root.find("Locations"), "Location", {
        "id": new_id(), "name": "session", "start": "a0",
        "end": "a%d" % (SECONDS * SUPERCLOCK_PER_SECOND), "flags": "IsSessionRange",
        "locked": "0", "timestamp": "0", "cue": "0"})

    root.set("id-counter", str(counter + 1))
    tree.write(file, encoding="UTF-8", xml_declaration=True)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
