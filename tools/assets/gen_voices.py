# Voice lines: pitched babble, one character per voice (espeak-ng variant, pitch, speed, a sox
# pitch shift for the timbre) and one mood per kind of line (its words, punctuation and pace). The
# lines of one list are stretched to one length so that a random pick always sounds alike.
from concurrent.futures import ThreadPoolExecutor
import numpy as np
from twassets import inventory
from twassets import soundkit as sk
from twassets import synth
from twassets.ogg import write_ogg

RATE = sk.RATE
# Every line is brought to one speaking level (the power of its 50 ms windows within 30 dB of its
# loudest), so no character or mood stands out from the others: set by peak alone, lines of one
# list differed by up to 8 dB and the hums were 6 dB above the keeper's talk.
LEVEL_DB = -19.0
LIMIT_KNEE = 0.5

# folder/prefix: espeak voice, pitch (0-99), speed (words a minute), pitch range, shift in cents, band (Hz),
# peak level (with room for Vorbis, which overshoots on sharp consonants).
VOICES = {
    "man/man_": ("en+m3", 42, 165, "medium", -150, (90, 4500), 0.72),
    "woman/woman_": ("en+f2", 58, 170, "high", 0, (140, 6000), 0.7),
    "bman/businessman_": ("en+m1", 38, 200, "low", -100, (150, 3800), 0.72),
    "girl/girl_": ("en+f4", 80, 185, "x-high", 350, (200, 7000), 0.68),
    "western/western_": ("en-us+m7", 30, 135, "medium", -300, (80, 4000), 0.72),
    "granny/granny_": ("en+f5", 62, 125, "high", 100, (160, 5000), 0.68),
    "suitman/suitman_": ("en+m6", 22, 155, "x-low", -400, (80, 3500), 0.72),
    "brisle/brisle_": ("en+m2", 52, 185, "high", 50, (100, 5500), 0.72),
}

# Mood: words to pick from (interjection first), babble syllables, endings, pitch and speed changes,
# target length in seconds. Lists of one voice and kind are stretched to its target.
MOODS = {
    "ready": (["hallo", "hi there", "ahem", "oh hi", "excuse me"], "ba be ti mo na lu ki pa", ["?", "?", "!"], 4, 0,
              1.10),
    "impressed": (["ooh", "wow", "oh wow", "ahh", "whoa"], "wa mi la bi do ree na", ["!", "!"], 12, 15, 1.00),
    "denial": (["nah", "no no", "hmm no", "nope", "uh uh"], "no ne mo da ku", [".", "."], -6, -10, 0.95),
    "unhappy": (["hmph", "ugh", "oh dear", "tsk", "ohh"], "mu bo gru du mo", ["...", "."], -10, -25, 1.20),
    "pleased": (["yay", "ha ha", "yes", "woo hoo", "alright"], "hey da wi ba", ["!"], 14, 20, 0.95),
    "negative": (["uh oh", "nope"], "no", ["."], -4, -5, 0.90),
    "whew": (["phew", "whew", "hoo", "ahh", "fuh"], "hoo ha fo", ["...", "."], -6, -35, 1.05),
}


def babble(mood, seed):
    words, syllables, endings, _, _, _ = MOODS[mood]
    rng = np.random.default_rng(seed)
    syl = syllables.split()
    said = [words[seed % len(words)]]
    for _ in range(int(rng.integers(1, 3))):
        said.append("".join(rng.choice(syl, int(rng.integers(2, 4)))))
    return " ".join(said) + endings[seed % len(endings)]


def speak(voice, mood, seed):
    variant, pitch, speed, range_, cents, (low, high), _ = VOICES[voice]
    _, _, _, dpitch, dspeed, target = MOODS[mood]
    raw = sk.espeak(babble(mood, seed), variant, max(0, min(99, pitch + dpitch)), speed + dspeed, range_)
    trimmed = sk.sox("silence 1 0.01 0.4% reverse silence 1 0.01 0.4% reverse", raw)
    stretch = np.clip(len(trimmed) / RATE / target, 0.55, 1.8)
    # pitch keeps the length, tempo keeps the pitch: the character's timbre, then the list's length
    shaped = sk.sox("pitch %d tempo -s %.4f" % (cents, stretch), 0.5 * trimmed)
    return sk.band(shaped, low, high)


def active_level_db(samples):
    w = int(0.05 * RATE)
    n = len(samples) // w
    power = np.mean(np.square(samples[:n * w].reshape(n, w)), axis=1)
    return 10 * np.log10(np.mean(power[power > power.max() * 1e-3]))


def level(samples, peak):
    """The line at LEVEL_DB; a line whose sharp peaks would pass `peak` has them rounded off above
    LIMIT_KNEE (a soft knee that never reaches `peak`) rather than being left quieter."""
    s = samples * 10 ** ((LEVEL_DB - active_level_db(samples)) / 20)
    over = np.abs(s) > LIMIT_KNEE
    room = peak - LIMIT_KNEE
    s[over] = np.sign(s[over]) * (LIMIT_KNEE + room * np.tanh((np.abs(s[over]) - LIMIT_KNEE) / room))
    return s - np.mean(s)


def hum(seed):
    """The keeper humming to himself: a nasal 'mmm' over a little tune, his pitch, a slow vibrato."""
    tunes = [["G3", "B3", "D4", "B3", "G3"], ["E3", "G3", "A3", "G3", "E3"], ["C4", "B3", "A3", "B3", "G3"],
             ["D3", "F#3", "A3", "F#3", "D3"], ["A3", "G3", "E3", "G3", "A3"]]
    tune = tunes[seed % len(tunes)]
    seconds = 1.35
    points = []
    for i, name in enumerate(tune):
        points += [(i / len(tune) + 0.02, synth.note_hz(name)), ((i + 1) / len(tune) - 0.02, synth.note_hz(name))]
    n = int(seconds * RATE)
    voiced = sk.glide(points, seconds, 12, 1.3, (0.012, 5.0), seed)
    swell = 0.6 + 0.4 * np.sin(np.pi * np.arange(n) / n)
    return sk.band(voiced, 120, 1200) * swell * sk.env(n, 0.08, 0.2)


def lists():
    """(voice, kind, numbers) for every list of lines the game picks from."""
    out = [(voice, kind, numbers) for voice, kinds in inventory.VOICES.items() for kind, numbers in kinds.items()]
    out += [("brisle/brisle_", kind, list(numbers)) for kind, numbers in inventory.KEEPER_LINES.items()]
    return out


def render(job):
    voice, kind, n = job
    seed = n + 7 * sorted(VOICES).index(voice)
    samples = hum(seed) if kind == "humming" else speak(voice, kind, seed)
    # The western's ready_5 is also in his unhappy list: it is said in the unhappy mood.
    if voice == "western/western_" and kind == "ready" and n == 5:
        samples = speak(voice, "unhappy", seed)
    samples = level(sk.finish(samples, VOICES[voice][6], 0.01), VOICES[voice][6])
    write_ogg("audio/sfx/%s%s_%d.ogg" % (voice, kind, n), samples, RATE, quality=2)


def main():
    jobs = [(voice, kind, n) for voice, kind, numbers in lists() for n in numbers]
    with ThreadPoolExecutor(max_workers=8) as pool:
        list(pool.map(render, jobs))


if __name__ == "__main__":
    main()
