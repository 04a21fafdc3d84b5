#!/usr/bin/env python3
"""Synthesises the game's sound clips into assets/audio/ as small mono 16-bit WAV files.

Everything is made from sines, filtered noise and envelopes with a fixed-seed generator, so a run
gives the same bytes every time. Loops are cross-faded end into start so they repeat without a
click. Usage: scripts/make-audio.py [output folder]
"""
import math
import os
import struct
import sys
import wave

FX_RATE = 16000  # effects keep most of their highs
LOOP_RATE = 11025  # riding beds and music: small files are worth more than the top octave
CUE_RATE = 8000  # beeps and the voice cue have nothing above 4 kHz


class Noise:
    """A linear congruential generator: the same white noise on every machine and Python."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


class Biquad:
    """A second-order filter with the usual cookbook coefficients."""

    def __init__(self, kind, freq, q, rate):
        w = 2 * math.pi * freq / rate
        alpha = math.sin(w) / (2 * q)
        cw = math.cos(w)
        if kind == "low":
            b = [(1 - cw) / 2, 1 - cw, (1 - cw) / 2]
        elif kind == "high":
            b = [(1 + cw) / 2, -(1 + cw), (1 + cw) / 2]
        else:  # band pass, 0 dB peak
            b = [alpha, 0.0, -alpha]
        a0 = 1 + alpha
        self.b = [x / a0 for x in b]
        self.a = [-2 * cw / a0, (1 - alpha) / a0]
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def __call__(self, x):
        y = self.b[0] * x + self.b[1] * self.x1 + self.b[2] * self.x2 - self.a[0] * self.y1 - self.a[1] * self.y2
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y


def samples(seconds, rate):
    return int(round(seconds * rate))


def envelope(t, attack, decay):
    """Linear attack, then exponential decay with time constant `decay` (s)."""
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def tone_burst(t, freq, length, attack=0.005, release=0.03):
    """A sine of `length` seconds with short ramps, zero outside."""
    if t < 0 or t > length:
        return 0.0
    ramp = min(1.0, t / attack, (length - t) / release)
    return ramp * math.sin(2 * math.pi * freq * t)


def soft_square(phase):
    """A square wave with its edges rounded (fewer harsh harmonics)."""
    return math.tanh(3.0 * math.sin(2 * math.pi * phase))


def normalise(data, peak):
    top = max(abs(x) for x in data) or 1.0
    return [x * peak / top for x in data]


def loop_crossfade(data, length, fade):
    """Folds the `fade` samples after `length` over the start, so sample length-1 runs into 0."""
    out = data[:length]
    for i in range(fade):
        w = i / fade
        out[i] = data[i] * w + data[length + i] * (1 - w)
    return out


def fade_out(data, rate, seconds=0.005):
    """Ends a one-shot at zero so its last sample does not click."""
    n = min(len(data), samples(seconds, rate))
    for i in range(n):
        data[len(data) - 1 - i] *= i / n
    return data


def write(folder, name, data, rate):
    path = os.path.join(folder, name + ".wav")
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(x * 32767))))) for x in data)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)
    return path, len(frames) + 44


# Effects ---------------------------------------------------------------------------------------


def tyre_hit(seed, base, seconds):
    rate, n = FX_RATE, samples(seconds, FX_RATE)
    noise, lp = Noise(seed), Biquad("low", 900, 0.7, rate)
    out, phase = [], 0.0
    for i in range(n):
        t = i / rate
        freq = base * (0.45 + 0.55 * math.exp(-t / 0.03))  # a thump that drops in pitch
        phase += freq / rate
        body = math.sin(2 * math.pi * phase) * envelope(t, 0.002, 0.05)
        slap = lp(noise.next()) * envelope(t, 0.001, 0.015)
        out.append(body + 1.5 * slap)
    return normalise(out, 0.9), rate


def squeak():
    rate, n = FX_RATE, samples(0.5, FX_RATE)
    noise, bp = Noise(7), Biquad("band", 2400, 8, rate)
    out, phase = [], 0.0
    for i in range(n):
        t = i / rate
        freq = 2100 + 250 * math.sin(2 * math.pi * 23 * t) + 400 * t
        phase += freq / rate
        env = min(1.0, t / 0.02) * math.exp(-t / 0.16)
        out.append(env * (math.sin(2 * math.pi * phase) + 0.3 * math.sin(4 * math.pi * phase) + 0.4 * bp(noise.next())))
    return normalise(out, 0.7), rate


def crash(seconds=1.0):
    rate, n = FX_RATE, samples(seconds, FX_RATE)
    noise, lp, hp = Noise(11), Biquad("low", 2500, 0.7, rate), Biquad("high", 1500, 0.7, rate)
    partials = [(420, 0.12, 0.5), (1130, 0.09, 0.35), (1790, 0.07, 0.3), (2950, 0.05, 0.2)]
    out, phase = [], 0.0
    for i in range(n):
        t = i / rate
        phase += 70 * (0.5 + 0.5 * math.exp(-t / 0.05)) / rate
        thump = math.sin(2 * math.pi * phase) * envelope(t, 0.002, 0.09)
        w = noise.next()
        scrape = lp(w) * envelope(t, 0.003, 0.22) + 0.5 * hp(w) * envelope(t, 0.001, 0.05)
        metal = sum(a * math.sin(2 * math.pi * f * t) * math.exp(-t / d) for f, d, a in partials)
        out.append(thump + scrape + metal)
    return normalise(out, 0.9), rate


def clank():
    rate, n = FX_RATE, samples(0.25, FX_RATE)
    noise, bp = Noise(5), Biquad("band", 3000, 2, rate)
    out = []
    for i in range(n):
        t = i / rate
        ring = sum(a * math.sin(2 * math.pi * f * t) for f, a in [(610, 0.6), (1540, 0.4), (2710, 0.25)])
        out.append(ring * math.exp(-t / 0.06) + bp(noise.next()) * envelope(t, 0.001, 0.01))
    return normalise(out, 0.8), rate


def whoosh(seed, clicks, seconds):
    rate, n = FX_RATE, samples(seconds, FX_RATE)
    noise = Noise(seed)
    out = []
    bp = None
    for i in range(n):
        t = i / rate
        if i % 64 == 0:  # the band sweeps up and back down as the bike part swings past
            centre = 500 + 2500 * math.sin(math.pi * t / seconds)
            old = bp
            bp = Biquad("band", centre, 1.5, rate)
            if old:
                bp.x1, bp.x2, bp.y1, bp.y2 = old.x1, old.x2, old.y1, old.y2
        env = math.sin(math.pi * t / seconds) ** 2
        x = bp(noise.next()) * env
        if clicks and (i % int(rate / 28)) < 20:  # a ratchet under the whoosh
            x += 0.5 * env * math.sin(2 * math.pi * 3500 * t)
        out.append(x)
    return normalise(out, 0.7), rate


def click():
    rate, n = FX_RATE, samples(0.04, FX_RATE)
    out = [math.sin(2 * math.pi * 1800 * (i / rate)) * math.exp(-(i / rate) / 0.006) for i in range(n)]
    return normalise(out, 0.6), rate


# Riding loops ----------------------------------------------------------------------------------


def loop(make, seconds, rate=LOOP_RATE, fade_seconds=0.08):
    n, fade = samples(seconds, rate), samples(fade_seconds, rate)
    return normalise(loop_crossfade(make(n + fade, rate), n, fade), 0.6), rate


def rolling(n, rate):
    noise, lp, lp2 = Noise(21), Biquad("low", 500, 0.7, rate), Biquad("low", 1800, 0.7, rate)
    out = []
    for i in range(n):
        t = i / rate
        w = noise.next()
        out.append(lp(w) * (0.8 + 0.2 * math.sin(2 * math.pi * 2 * t)) + 0.15 * lp2(w))
    return out


def pedal(n, rate):
    # The chain: a soft hum with a tick eight times a second (8 ticks fit the 1 s loop exactly).
    noise, lp, bp = Noise(31), Biquad("low", 300, 0.7, rate), Biquad("band", 2200, 3, rate)
    out = []
    for i in range(n):
        t = i / rate
        since_tick = (t * 8) % 1.0 / 8
        out.append(0.6 * lp(noise.next()) + bp(noise.next()) * 4 * math.exp(-since_tick / 0.004))
    return out


def grinding(n, rate):
    noise, bp, lp = Noise(41), Biquad("band", 1400, 1.2, rate), Biquad("low", 400, 0.7, rate)
    out = []
    for i in range(n):
        t = i / rate
        w = noise.next()
        ring = 0.25 * math.sin(2 * math.pi * 620 * t) + 0.15 * math.sin(2 * math.pi * 1510 * t + 0.3)
        out.append(bp(w) * (0.7 + 0.3 * math.sin(2 * math.pi * 11 * t)) + 0.5 * lp(w) + ring)
    return out


def body_fall():
    """A body hitting the ground: a dull thud, a short slide and a low groan of the frame."""
    rate, n = FX_RATE, samples(0.8, FX_RATE)
    noise, lp, slide = Noise(61), Biquad("low", 350, 0.7, rate), Biquad("band", 900, 1.0, rate)
    out, phase = [], 0.0
    for i in range(n):
        t = i / rate
        phase += 60 * (0.6 + 0.4 * math.exp(-t / 0.08)) / rate
        thud = math.sin(2 * math.pi * phase) * envelope(t, 0.003, 0.12)
        w = noise.next()
        rub = slide(w) * (envelope(t - 0.1, 0.05, 0.25) if t > 0.1 else 0.0)
        out.append(thud + 1.2 * lp(w) * envelope(t, 0.002, 0.06) + 0.6 * rub)
    return normalise(out, 0.9), rate


def voice_go(starts, pitches, seconds):
    """"Go" syllables: a buzz through the formants of an "o" after a short "g" burst."""
    rate, n = CUE_RATE, samples(seconds, CUE_RATE)
    noise = Noise(71)
    formants = [Biquad("band", f, q, rate) for f, q in [(480, 5), (860, 6), (2450, 8)]]
    gains = [1.0, 0.6, 0.15]
    out, phase = [], 0.0
    for i in range(n):
        t = i / rate
        x, f0 = 0.0, 120.0
        for start, pitch in zip(starts, pitches):
            if start <= t < start + 0.3:
                ts = t - start
                f0 = pitch * (1.08 - 0.1 * ts / 0.3)  # the pitch falls through each word
                x = min(1.0, max(0.0, (ts - 0.02) / 0.03)) * min(1.0, (0.3 - ts) / 0.08)
                x += 0.8 * noise.next() * (1.0 if ts < 0.02 else 0.0)  # the stop of the g
        phase = (phase + f0 / rate) % 1.0
        src = (2 * phase - 1) * x
        out.append(sum(g * f(src) for g, f in zip(gains, formants)))
    return normalise(out, 0.8), rate


def sting():
    """A short rising chord for the splash screen."""
    rate, n = LOOP_RATE, samples(1.2, LOOP_RATE)
    chord = [(261.63, 0.0), (329.63, 0.08), (392.0, 0.16), (523.25, 0.24)]
    out = []
    for i in range(n):
        t = i / rate
        x = 0.0
        for f, start in chord:
            if t >= start:
                ts = t - start
                x += (math.sin(2 * math.pi * f * ts) + 0.3 * math.sin(4 * math.pi * f * ts)) * min(1.0, ts / 0.01) * math.exp(-ts / 0.5)
        out.append(x)
    return normalise(out, 0.7), rate


# Cues and music --------------------------------------------------------------------------------


def cue(notes, seconds):
    """Beeps: (start s, frequency Hz, length s)."""
    rate, n = CUE_RATE, samples(seconds, CUE_RATE)
    out = []
    for i in range(n):
        t = i / rate
        x = 0.0
        for start, freq, length in notes:
            x += tone_burst(t - start, freq, length) + 0.3 * tone_burst(t - start, 2 * freq, length)
        out.append(x)
    return normalise(out, 0.7), rate


def music_loop():
    """Eight beats at 120 per minute: kick, bass and a short lead line, exactly 4 s long."""
    rate, beat = LOOP_RATE, 0.5
    n = samples(8 * beat, rate)
    noise = Noise(51)
    bass = [55.0, 55.0, 65.41, 65.41, 73.42, 73.42, 49.0, 49.0]  # A1 A1 C2 C2 D2 D2 G1 G1
    lead = [440.0, 523.25, 587.33, 523.25, 659.26, 587.33, 523.25, 392.0]
    hat = Biquad("high", 4000, 0.7, rate)
    out = []
    for i in range(n):
        t = i / rate
        b = int(t / beat)
        tb = t - b * beat
        kick = math.sin(2 * math.pi * (50 * tb + 60 * 0.03 * (1 - math.exp(-tb / 0.03)))) * math.exp(-tb / 0.12)
        bass_note = soft_square(bass[b] * t) * min(1.0, tb / 0.01) * math.exp(-tb / 0.35)
        te = tb - beat / 2  # the lead plays on the off-beat
        lead_note = 0.0
        if te >= 0:
            lead_note = (math.sin(2 * math.pi * lead[b] * t) + 0.25 * math.sin(6 * math.pi * lead[b] * t)) * min(
                1.0, te / 0.01
            ) * math.exp(-te / 0.12)
        hats = hat(noise.next()) * math.exp(-(t % (beat / 2)) / 0.015)
        out.append(0.9 * kick + 0.5 * bass_note + 0.35 * lead_note + 0.4 * hats)
    # Every envelope has died away by the loop end except the bass tail: fade the last 20 ms.
    fade = samples(0.02, rate)
    for i in range(fade):
        out[n - 1 - i] *= i / fade
    return normalise(out, 0.6), rate


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "audio")
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(root)
    os.makedirs(folder, exist_ok=True)
    clips = {
        "sfx_tyre_hit_01": tyre_hit(1, 110, 0.22),
        "sfx_tyre_hit_02": tyre_hit(2, 140, 0.25),
        "sfx_tyre_hit_03": tyre_hit(3, 90, 0.3),
        "sfx_tyre_squeak": squeak(),
        "sfx_crash": crash(),
        "sfx_body_hit": clank(),
        "sfx_die": body_fall(),
        "sfx_tailwhip_whoosh": whoosh(3, False, 0.4),
        "sfx_barspin_whir": whoosh(4, True, 0.3),
        "ui_click": click(),
        "loop_freewheel": loop(rolling, 0.8),
        "loop_pedal_chain": loop(pedal, 1.0, fade_seconds=0.03),
        "loop_grind_metal": loop(grinding, 0.8),
        "vo_go_go_go": voice_go([0.0, 0.35, 0.7], [130, 140, 165], 1.1),
        "sfx_countdown_5": cue([(float(k), 880, 0.15) for k in range(4)] + [(4.0, 1320, 0.4)], 4.5),
        "sfx_run_complete": cue(
            [(0.0, 523.25, 0.15), (0.15, 659.26, 0.15), (0.3, 783.99, 0.15), (0.45, 1046.5, 1.0)], 1.6
        ),
        "sfx_run_failed": cue([(0.0, 392.0, 0.3), (0.3, 349.23, 0.3), (0.6, 261.63, 0.7)], 1.4),
        "sting_splash": sting(),
        "music_menu_loop": music_loop(),
    }
    loops = {"loop_freewheel", "loop_pedal_chain", "loop_grind_metal", "music_menu_loop"}
    total = 0
    for name, (data, rate) in clips.items():
        if name not in loops:
            data = fade_out(data, rate)
        path, size = write(folder, name, data, rate)
        total += size
        print(f"{path}: {len(data) / rate:.2f} s, {size // 1024} KB")
    print(f"total {total // 1024} KB")


if __name__ == "__main__":
    main()
