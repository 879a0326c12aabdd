# Helpers shared by the effect, voice and music generators: sox and espeak-ng runs read back as
# float samples, spectral filters, gliding tones, seamless loop joins and the finishing pass that
# every preloaded sound gets (no DC, soft ends, a set level).
import os
import subprocess
import tempfile
import wave
import numpy as np
from . import synth

RATE = synth.RATE


def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise ValueError("%s: 16-bit samples expected" % path)
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768.0
        rate, channels = w.getframerate(), w.getnchannels()
    if channels > 1:
        data = data.reshape(-1, channels).mean(axis=1)
    if rate != RATE:
        raise ValueError("%s: %d Hz, %d expected" % (path, rate, RATE))
    return data


def sox(recipe, source=None):
    """Runs sox with a fixed seed and no dither: from `source` samples, or from nothing (synth recipes)."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "out.wav")
        if source is None:
            head = ["-n"]
        else:
            head = [os.path.join(tmp, "in.wav")]
            write_wav(head[0], source)
        subprocess.run(["sox", "-R", "-D"] + head + ["-r", str(RATE), "-c", "1", "-b", "16", out] + recipe.split(),
                       check=True)
        return read_wav(out)


def write_wav(path, samples):
    pcm = (np.clip(samples, -1, 1) * 32767).round().astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def espeak(text, voice, pitch, speed, range_="medium"):
    """espeak-ng speaking plain `text` at 22,050 Hz; range_ is how far the pitch moves (x-low .. x-high)."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "say.wav")
        said = '<speak><prosody range="%s">%s</prosody></speak>' % (range_, text)
        subprocess.run(["espeak-ng", "-m", "-v", voice, "-p", str(pitch), "-s", str(speed), "-w", out, said],
                       check=True)
        return read_wav(out)


def band(signal, low, high, order=2):
    """Zero-phase band-pass through the spectrum, Butterworth-shaped edges (0 leaves that side open);
    circular, so a loop stays a loop."""
    n = len(signal)
    spectrum = np.fft.rfft(signal)
    f = np.fft.rfftfreq(n, 1 / RATE)
    gain = np.ones_like(f)
    if low > 0:
        gain *= 1 / (1 + (low / np.maximum(f, 1e-3)) ** (2 * order))
    if high > 0:
        gain *= 1 / (1 + (f / high) ** (2 * order))
    return np.fft.irfft(spectrum * gain, n)


def glide(points, seconds, harmonics=6, tilt=1.5, vibrato=(0.0, 0.0), seed=0):
    """A voiced tone whose pitch follows points [(fraction of the length, Hz)...]: cries, chirps, hums."""
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    xs, fs = zip(*points)
    freq = np.interp(t / seconds, xs, fs)
    depth, rate = vibrato
    if depth:
        freq = freq * (1 + depth * np.sin(2 * np.pi * rate * t))
    phase = 2 * np.pi * np.cumsum(freq) / RATE
    wave_ = np.zeros(n)
    for k in range(1, harmonics + 1):
        alias = freq * k < RATE / 2 - 500
        wave_ += alias * np.sin(k * phase + seed * k) / k ** tilt
    return wave_


def env(n, attack=0.01, release=0.05, curve=1.0):
    """Rise and fall over n samples: linear attack, release shaped by curve."""
    e = np.ones(n)
    a = min(n, max(1, int(attack * RATE)))
    r = min(n - a, max(1, int(release * RATE)))
    e[:a] = np.linspace(0, 1, a)
    if r > 0:
        e[n - r:] = np.linspace(1, 0, r) ** curve
    return e


def decay(n, rate):
    return np.exp(-np.arange(n) / RATE * rate)


def place(parts, seconds):
    """Mixes (start seconds, samples) pieces into one buffer of the given length."""
    out = np.zeros(int(seconds * RATE))
    for start, piece in parts:
        synth.mix_into(out, piece, int(start * RATE), wrap=False)
    return out


def finish(signal, peak=0.8, fade=0.004):
    """No DC, ends faded so nothing clicks, peak set (well under full scale, so Vorbis cannot clip)."""
    s = signal - np.mean(signal)
    f = min(len(s) // 2, max(1, int(fade * RATE)))
    s[:f] *= np.linspace(0, 1, f)
    s[-f:] *= np.linspace(1, 0, f)
    s = s - np.mean(s)
    return synth.normalise(s, peak)


def loop_join(signal, seconds, overlap=0.15):
    """A loop of exactly `seconds` from a longer take: its tail is cross-faded over its head, so the
    last sample runs straight on into the first."""
    n = int(round(seconds * RATE))
    f = int(overlap * RATE)
    if len(signal) < n + f:
        raise ValueError("a loop needs %d samples of take, has %d" % (n + f, len(signal)))
    out = signal[:n].copy()
    ramp = np.sin(np.linspace(0, np.pi / 2, f)) ** 2
    out[:f] = signal[:f] * ramp + signal[n:n + f] * (1 - ramp)
    return out - np.mean(out)


def rms(signal):
    return float(np.sqrt(np.mean(np.square(signal))))
