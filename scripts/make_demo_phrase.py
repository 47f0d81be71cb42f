#!/usr/bin/env python3
"""Writes resources/demo/phrase.mid, the short phrase that scripts/run.sh plays.

Four bars and a held final chord at 96 beats per minute (about 11 s), format 1 with a tempo track and one
instrument track on MIDI channel 1: four-note seventh chords in the left hand
(C major 7, A minor 9, D minor 7, G 9 resolving to C add 9) under a
melody in the right hand, the sustain pedal pressed after each chord change
and lifted just before the next one, so chords ring into each other without
blurring. Written byte by byte as a standard MIDI file, so the file has no
source but this script.

Run from anywhere: python3 scripts/make_demo_phrase.py
"""

import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(ROOT, "resources", "demo", "phrase.mid")
PPQ = 480
BPM = 96
CHANNEL = 0
SUSTAIN = 64

# (start beat, length in beats, notes, velocity)
CHORDS = [
    (0, 4, [48, 55, 59, 64], 70),     # C maj7
    (4, 4, [45, 52, 55, 59], 66),     # A min9
    (8, 4, [50, 53, 57, 60], 68),     # D min7
    (12, 2, [43, 53, 57, 59], 72),    # G9
    (14, 4, [48, 55, 62, 64], 64),    # C add9, held to the end
]
MELODY = [
    (0, 1, 76, 92), (1, 0.5, 74, 80), (1.5, 0.5, 72, 78), (2, 2, 71, 86),
    (4, 1.5, 72, 88), (5.5, 0.5, 71, 76), (6, 2, 69, 84),
    (8, 1, 72, 90), (9, 1, 74, 84), (10, 1, 77, 92), (11, 1, 76, 84),
    (12, 1, 74, 88), (13, 1, 71, 80), (14, 4, 72, 94),
]
# Pedal down shortly after each chord starts, up just before the next.
PEDAL = [(start + 0.05, start + length - 0.05) for start, length, _, _ in CHORDS]


def var_len(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def track(events):
    """events: (tick, order, bytes); order keeps simultaneous events sensible
    (note offs and pedal ups before note ons and pedal downs)."""
    data = b""
    now = 0
    for tick, _, message in sorted(events, key=lambda e: (e[0], e[1])):
        data += var_len(tick - now) + message
        now = tick
    data += var_len(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def ticks(beats):
    return int(round(beats * PPQ))


def write():
    tempo = 60000000 // BPM
    meta = [(0, 0, b"\xff\x51\x03" + tempo.to_bytes(3, "big")),
            (0, 0, b"\xff\x58\x04\x04\x02\x18\x08")]
    notes = []
    for start, length, pitches, velocity in CHORDS:
        for pitch in pitches:
            notes.append((start, length, pitch, velocity))
    notes += MELODY
    events = [(0, 0, b"\xff\x03" + var_len(len(b"KYV V demo")) + b"KYV V demo")]
    for start, length, pitch, velocity in notes:
        events.append((ticks(start), 2, bytes([0x90 | CHANNEL, pitch, velocity])))
        events.append((ticks(start + length) - 10, 1, bytes([0x80 | CHANNEL, pitch, 64])))
    for down, up in PEDAL:
        events.append((ticks(down), 3, bytes([0xB0 | CHANNEL, SUSTAIN, 127])))
        events.append((ticks(up), 0, bytes([0xB0 | CHANNEL, SUSTAIN, 0])))
    header = b"MThd" + struct.pack(">IHHH", 6, 1, 2, PPQ)
    os.makedirs(os.path.dirname(OUTPUT), exist_ok=True)
    with open(OUTPUT, "wb") as f:
        f.write(header + track(meta) + track(events))


if __name__ == "__main__":
    write()
