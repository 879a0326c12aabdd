# Instruments of the music sequencer: each is voice(freq, seconds) -> samples that rise from and
# fall back to silence (attack and release envelopes), so no note start or end clicks.
import numpy as np
from . import synth

RATE = synth.RATE


def _t(seconds):
    return np.arange(int(seconds * RATE)) / RATE


def _partials(freq, t, amps, decays=None, ratios=None):
    out = np.zeros(len(t))
    for k, amp in enumerate(amps):
        ratio = ratios[k] if ratios else k + 1
        if freq * ratio >= RATE / 2 - 500:
            continue
        wave = np.sin(2 * np.pi * freq * ratio * t)
        out += amp * (wave * np.exp(-t * decays[k]) if decays else wave)
    return out


def _env(n, attack, release):
    return synth.envelope(n, attack=attack, decay=10.0, sustain=1.0, release=release)


def flute(freq, seconds):
    t = _t(seconds)
    vib = 1 + 0.006 * np.sin(2 * np.pi * 5.2 * t) * np.clip(t / 0.25, 0, 1)
    phase = 2 * np.pi * freq * np.cumsum(vib) / RATE
    wave = np.sin(phase) + 0.18 * np.sin(2 * phase) + 0.06 * np.sin(3 * phase)
    breath = synth.noise(seconds, int(freq)) * 0.03
    return (wave + breath) * _env(len(t), 0.05, 0.07)


def harp(freq, seconds):
    t = _t(seconds)
    return _partials(freq, t, [1, 0.5, 0.25, 0.12, 0.06], [3, 5, 8, 12, 16]) * _env(len(t), 0.003, 0.05)


def guitar(freq, seconds):
    t = _t(seconds)
    return _partials(freq, t, [1, 0.7, 0.45, 0.3, 0.2, 0.12, 0.08], [2.5, 4, 6, 8, 11, 14, 18]) * _env(len(t), 0.002,
                                                                                                       0.06)


def marimba(freq, seconds):
    t = _t(seconds)
    return _partials(freq, t, [1, 0.35, 0.1], [7, 22, 40], [1, 3.93, 9.2]) * _env(len(t), 0.002, 0.04)


def steelpan(freq, seconds):
    t = _t(seconds)
    return _partials(freq, t, [1, 0.6, 0.3, 0.15], [3.5, 5, 8, 12], [1, 2.0, 3.01, 4.02]) * _env(len(t), 0.004, 0.06)


def celesta(freq, seconds):
    t = _t(seconds)
    return _partials(freq, t, [1, 0.3, 0.12], [2.5, 6, 10], [1, 2.0, 4.1]) * _env(len(t), 0.002, 0.08)


def strings(freq, seconds):
    t = _t(seconds)
    vib = 1 + 0.005 * np.sin(2 * np.pi * 5.5 * t)
    phase = 2 * np.pi * freq * np.cumsum(vib) / RATE
    wave = sum(np.sin(k * phase) / k ** 1.4 for k in range(1, 9) if freq * k < RATE / 2 - 500)
    return wave * _env(len(t), 0.09, 0.15)


def pad(freq, seconds):
    t = _t(seconds)
    wave = sum(np.sin(2 * np.pi * freq * d * k * t) / k ** 1.8 for d in (0.997, 1.003) for k in range(1, 6)
               if freq * k < RATE / 2 - 500)
    return wave * _env(len(t), 0.25, 0.3) * 0.5


def brass(freq, seconds):
    t = _t(seconds)
    bright = 1 - np.exp(-t * 18)   # the lip opens: the upper partials come in a moment late
    phase = 2 * np.pi * freq * t
    wave = sum(np.sin(k * phase) * (1 if k == 1 else bright) / k ** 1.1 for k in range(1, 10)
               if freq * k < RATE / 2 - 500)
    return wave * _env(len(t), 0.03, 0.1)


def bass(freq, seconds):
    t = _t(seconds)
    return _partials(freq, t, [1, 0.4, 0.15], [1.5, 3, 5]) * _env(len(t), 0.008, 0.06)


# Percussion: hit(seed) -> samples.

def kick(seed=0, seconds=0.3):
    t = _t(seconds)
    return np.sin(2 * np.pi * 55 * t + 2 * np.pi * 60 * (1 - np.exp(-t * 30)) / 30) * np.exp(-t * 14) \
        * _env(len(t), 0.002, 0.05)


def _noise_hit(seed, seconds, rate, low, high):
    from . import soundkit
    t = _t(seconds)
    return soundkit.band(synth.noise(seconds, seed), low, high) * np.exp(-t * rate) * _env(len(t), 0.001, 0.02)


def snare(seed=0):
    return _noise_hit(seed, 0.2, 22, 800, 6000) + 0.3 * np.sin(2 * np.pi * 190 * _t(0.2)) * np.exp(-_t(0.2) * 30)


def brush(seed=0):
    return _noise_hit(seed, 0.18, 16, 1500, 7000)


def hat(seed=0):
    return _noise_hit(seed, 0.06, 70, 6000, 10500)


def shaker(seed=0):
    return _noise_hit(seed, 0.08, 45, 3500, 9000)


def conga(seed=0, freq=210.0):
    t = _t(0.25)
    return np.sin(2 * np.pi * freq * t * (1 + 0.15 * np.exp(-t * 40))) * np.exp(-t * 18) * _env(len(t), 0.002, 0.04)


def sleigh(seed=0):
    t = _t(0.25)
    jingle = sum(np.sin(2 * np.pi * f * t) for f in (3100, 4230, 5370, 6600)) * np.exp(-t * 16) * 0.25
    return (jingle + _noise_hit(seed, 0.25, 16, 5000, 10000)) * _env(len(t), 0.002, 0.03)
