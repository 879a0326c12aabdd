# A tiny synthesiser for effects and music: voices with envelopes, a step sequencer that wraps
# note tails around the loop end (so loops are seamless), and loudness helpers.
import numpy as np

RATE = 22050


def note_hz(name):
    """'C4', 'F#3', 'Bb5' -> frequency; '-' is a rest."""
    names = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
    semitone = names[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semitone, rest = semitone + 1, rest[1:]
    elif rest.startswith("b"):
        semitone, rest = semitone - 1, rest[1:]
    midi = 12 * (int(rest) + 1) + semitone
    return 440.0 * 2 ** ((midi - 69) / 12)


def envelope(n, attack=0.005, decay=0.1, sustain=0.6, release=0.015, rate=RATE):
    """Attack-decay-sustain over n samples, then a short release so that note ends never click."""
    t = np.arange(n) / rate
    env = np.where(t < attack, t / max(attack, 1e-6),
                   sustain + (1 - sustain) * np.exp(-(t - attack) / max(decay, 1e-6)))
    r = min(n, int(release * rate))
    if r > 0:
        env[-r:] *= np.linspace(1, 0, r)
    return env


def tone(freq, seconds, shape="sine", rate=RATE, **env):
    n = int(seconds * rate)
    t = np.arange(n) / rate
    phase = 2 * np.pi * freq * t
    if shape == "sine":
        wave = np.sin(phase)
    elif shape == "triangle":
        wave = 2 / np.pi * np.arcsin(np.sin(phase))
    elif shape == "soft_square":   # odd harmonics, rolled off
        wave = sum(np.sin(k * phase) / k ** 1.6 for k in (1, 3, 5, 7))
    elif shape == "bell":
        wave = np.sin(phase) + 0.4 * np.sin(2.76 * phase) * np.exp(-t * 8) + 0.2 * np.sin(5.4 * phase) * np.exp(-t * 14)
    else:
        raise ValueError(shape)
    return wave * envelope(n, rate=rate, **env)


def noise(seconds, seed, rate=RATE):
    return np.random.default_rng(seed).uniform(-1, 1, int(seconds * rate))


def lowpass(signal, cutoff, rate=RATE):
    """One-pole low-pass."""
    a = np.exp(-2 * np.pi * cutoff / rate)
    out = np.empty_like(signal)
    acc = 0.0
    for i, v in enumerate(signal):
        acc = (1 - a) * v + a * acc
        out[i] = acc
    return out


def normalise(signal, peak=0.8):
    top = np.max(np.abs(signal))
    return signal * (peak / top) if top > 0 else signal


def mix_into(buffer, signal, at, wrap):
    """Adds signal at sample `at`; with wrap, what runs past the end continues at the start."""
    end = at + len(signal)
    if end <= len(buffer):
        buffer[at:end] += signal
        return
    inside = len(buffer) - at
    buffer[at:] += signal[:inside]
    rest = signal[inside:]
    if wrap:
        while len(rest):
            take = min(len(rest), len(buffer))
            buffer[:take] += rest[:take]
            rest = rest[take:]


def sequence(buffer, pattern, step_seconds, voice, start_step=0, wrap=True, rate=RATE):
    """pattern: list of (note name or '-', length in steps); voice(freq, seconds) -> samples."""
    step = start_step
    for name, length in pattern:
        if name != "-":
            mix_into(buffer, voice(note_hz(name), length * step_seconds), int(round(step * step_seconds * rate)), wrap)
        step += length
    return step
