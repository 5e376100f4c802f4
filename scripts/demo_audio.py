#!/usr/bin/env python3
"""Music-like synthetic audio for the demo library and the waveform-lookup measurements.

Each track is made from a seed: tempo, key, scale, chord progression, timbres and drum pattern all
follow from it, so two seeds give two different pieces and the same seed the same piece.
Writes 16-bit mono WAV at 22050 Hz; sox turns it into the delivered formats.
"""
import array
import math
import random
import sys
import wave

RATE = 22050


def _add(buf, start, samples):
    end = min(len(buf), start + len(samples))
    for i in range(start, end):
        buf[i] += samples[i - start]


def _tone(freq, seconds, harmonics, attack, decay, level):
    n = int(seconds * RATE)
    out = [0.0] * n
    step = 2 * math.pi * freq / RATE
    a = max(1, int(attack * RATE))
    for k, (mult, amp) in enumerate(harmonics):
        if freq * mult >= RATE / 2:
            continue
        w = step * mult
        phase = k * 0.7
        for i in range(n):
            out[i] += amp * math.sin(phase + w * i)
    for i in range(n):
        env = (i / a) if i < a else math.exp(-(i - a) / (decay * RATE))
        out[i] *= level * env
    return out


def _noise(rng, seconds, decay, level, bright):
    n = int(seconds * RATE)
    out = [0.0] * n
    prev = 0.0
    for i in range(n):
        x = rng.uniform(-1, 1)
        y = x - prev * bright  # brighter: more of the difference
        prev = x
        out[i] = level * y * math.exp(-i / (decay * RATE))
    return out


def _kick(seconds, level):
    n = int(seconds * RATE)
    out = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = 45 + 90 * math.exp(-t * 30)
        phase += 2 * math.pi * f / RATE
        out[i] = level * math.sin(phase) * math.exp(-t * 12)
    return out


def synth(seed, seconds):
    rng = random.Random(seed)
    total = int(seconds * RATE)
    buf = [0.0] * total
    bpm = rng.uniform(78, 150)
    beat = 60.0 / bpm
    root = 110.0 * 2 ** (rng.randrange(12) / 12)
    scale = rng.choice([[0, 2, 4, 5, 7, 9, 11], [0, 2, 3, 5, 7, 8, 10], [0, 2, 4, 7, 9], [0, 3, 5, 7, 10]])
    progression = [rng.randrange(len(scale)) for _ in range(4)]
    lead = [(m, rng.uniform(0.1, 1.0) / m) for m in range(1, rng.randint(3, 7))]
    pad = [(1, 1.0), (2, rng.uniform(0.1, 0.5)), (3, rng.uniform(0.0, 0.3))]
    bass = [(1, 1.0), (2, 0.5), (3, 0.33), (4, 0.25)]
    density = rng.choice([1, 2, 2, 4])
    swing = rng.uniform(0.0, 0.15)
    drums = rng.random() < 0.85

    def note(degree, octave):
        steps = scale[degree % len(scale)] + 12 * (octave + degree // len(scale))
        return root * 2 ** (steps / 12)

    bars = int(seconds / (4 * beat)) + 1
    melody_degree = rng.randrange(len(scale))
    for bar in range(bars):
        chord = progression[bar % 4]
        bar_start = int(bar * 4 * beat * RATE)
        for voice in (0, 2, 4):
            _add(buf, bar_start, _tone(note(chord + voice, 1), 4 * beat, pad, 0.3, 2.5 * beat, 0.05))
        for b in range(4):
            start = bar_start + int(b * beat * RATE)
            _add(buf, start, _tone(note(chord, -1), beat * 0.9, bass, 0.01, beat * 0.5, 0.16))
            if drums:
                if b % 2 == 0:
                    _add(buf, start, _kick(0.35, 0.5))
                else:
                    _add(buf, start, _noise(rng, 0.2, 0.06, 0.25, 0.3))
                for h in range(2):
                    off = int((h * 0.5 + (swing if h else 0)) * beat * RATE)
                    _add(buf, start + off, _noise(rng, 0.05, 0.015, 0.08, 0.95))
            for s in range(density):
                if rng.random() < 0.2:
                    continue
                melody_degree = max(0, min(len(scale) * 2, melody_degree + rng.choice([-2, -1, -1, 0, 1, 1, 2])))
                length = beat / density
                start_note = start + int(s * length * RATE)
                _add(buf, start_note, _tone(note(melody_degree, 2), length * 1.5, lead, 0.005, length * 0.6, 0.12))
    peak = max(1e-9, max(abs(x) for x in buf))
    gain = 0.7 / peak
    return [x * gain for x in buf]


def write_wav(path, samples, noise_db=None, seed=0):
    rng = random.Random(seed)
    if noise_db is not None:
        rms = math.sqrt(sum(x * x for x in samples) / len(samples))
        sigma = rms / (10 ** (noise_db / 20))
        samples = [x + rng.gauss(0, sigma) for x in samples]
    data = array.array("h", (max(-32767, min(32767, int(x * 32767))) for x in samples))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())


if __name__ == "__main__":
    # demo_audio.py SEED SECONDS OUT.wav [NOISE_DB]
    seed, seconds, out = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
    noise = float(sys.argv[4]) if len(sys.argv) > 4 else None
    write_wav(out, synth(seed, seconds), noise, seed)
