#!/usr/bin/python3
"""Makes the program's sounds in data/VMedia/: short chimes synthesised from
sine tones with a soft attack and decay. The results are kept in the
repository; run this again after changing a sound.
    /usr/bin/python3 tools/make_sounds.py
"""
import math
import os
import struct
import wave

RATE = 22050


def tone(freq, seconds, volume=0.35):
    n = int(RATE * seconds)
    out = []
    for i in range(n):
        t = i / RATE
        envelope = min(1.0, t / 0.01) * math.exp(-3.0 * t / seconds)
        # A little of the octave gives the tone a bell-like colour.
        v = math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(4 * math.pi * freq * t)
        out.append(volume * envelope * v / 1.3)
    return out


def mix(*parts):
    """parts: (start seconds, samples)"""
    length = max(int(start * RATE) + len(s) for start, s in parts)
    out = [0.0] * length
    for start, s in parts:
        at = int(start * RATE)
        for i, v in enumerate(s):
            out[at + i] += v
    return out


def write(name, samples):
    path = os.path.join(os.path.dirname(__file__), "..", "data", "VMedia", name)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32000)) for v in samples))


C5, E5, G5, C6, A4 = 523.25, 659.25, 783.99, 1046.5, 440.0
write("StartAuf.wav", mix((0.0, tone(C5, 0.35)), (0.12, tone(E5, 0.35)), (0.24, tone(G5, 0.5))))
write("InfoSFT.wav", mix((0.0, tone(G5, 0.3, 0.25)), (0.15, tone(C6, 0.45, 0.25))))
write("InfoFanfare.wav", mix((0.0, tone(G5, 0.18)), (0.18, tone(G5, 0.18)), (0.36, tone(G5, 0.18)),
                             (0.54, tone(C6, 0.7)), (0.54, tone(E5, 0.7, 0.2))))
write("EndeBYE.wav", mix((0.0, tone(G5, 0.35)), (0.15, tone(C5, 0.6))))
