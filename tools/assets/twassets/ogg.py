# Ogg Vorbis writer: float samples in, a file with a fixed stream serial out (so a rebuild gives
# the same bytes), with the length limits the game relies on.
import os
import subprocess
import tempfile
import wave
import zlib
import numpy as np
from .paths import asset_path

EFFECT_LIMIT = 2.0   # seconds; longer sounds would be streamed instead of preloaded


def _serial(name):
    return zlib.crc32(name.encode("ascii")) & 0x7FFFFFFF


def write_ogg(name, samples, rate, effect=True, quality=3):
    """samples: float array in -1..1, shape (n,) for mono or (n, 2) for stereo."""
    if not name.endswith(".ogg"):
        raise ValueError("%s: a sound name ends in .ogg" % name)
    samples = np.asarray(samples, dtype=np.float64)
    seconds = samples.shape[0] / rate
    if effect and seconds > EFFECT_LIMIT:
        raise ValueError("%s: %.3f s is over the %.1f s limit of effects and voices" % (name, seconds, EFFECT_LIMIT))
    channels = 1 if samples.ndim == 1 else samples.shape[1]
    pcm = (np.clip(samples, -1.0, 1.0) * 32767.0).round().astype("<i2")
    path = asset_path(name)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        with wave.open(wav, "wb") as out:
            out.setnchannels(channels)
            out.setsampwidth(2)
            out.setframerate(rate)
            out.writeframes(pcm.tobytes())
        subprocess.run(["oggenc", "-Q", "-q", str(quality), "-s", str(_serial(name)),
                        "--discard-comments", "-o", path, wav], check=True)
    return path
