# Sounds of the start-up screens: menu clicks and the main-menu music loop.
import numpy as np
from twassets import synth
from twassets.ogg import write_ogg

RATE = synth.RATE


def click(freq, seconds, seed, thump=0.0):
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    tick = synth.lowpass(synth.noise(seconds, seed), 4000) * np.exp(-t * 160)
    body = np.sin(2 * np.pi * freq * t * (1 - 0.25 * t / seconds)) * np.exp(-t * 45)
    low = np.sin(2 * np.pi * 110 * t) * np.exp(-t * 30) * thump
    return synth.normalise(0.5 * tick + body + low, 0.7)


def refusal():
    n = int(0.34 * RATE)
    out = np.zeros(n)
    for start, f in [(0.0, 220.0), (0.15, 185.0)]:
        s = synth.tone(f, 0.16, "soft_square", decay=0.08, sustain=0.4, release=0.03)
        synth.mix_into(out, s, int(start * RATE), wrap=False)
    return synth.normalise(synth.lowpass(out, 2500), 0.6)


def menu_music():
    """A gentle 16-bar loop in C major at 100 beats a minute: plucked melody, soft bass, shaker."""
    beat = 60 / 100
    step = beat / 2   # eighth notes
    bars = 16
    steps = bars * 8
    n = int(round(steps * step * RATE))
    left, right = np.zeros(n), np.zeros(n)
    chords = ["C", "Am", "F", "G"] * 4
    roots = {"C": "C3", "Am": "A2", "F": "F2", "G": "G2"}
    tones = {"C": ["C4", "E4", "G4"], "Am": ["A3", "C4", "E4"], "F": ["F3", "A3", "C4"], "G": ["G3", "B3", "D4"]}

    def pluck(f, s):
        return 0.5 * synth.tone(f, s, "triangle", decay=0.25, sustain=0.25, release=0.03)

    def bass(f, s):
        return 0.55 * synth.tone(f, s, "sine", attack=0.01, decay=0.3, sustain=0.5, release=0.04)

    def pad(f, s):
        return 0.10 * synth.tone(f, s, "soft_square", attack=0.08, decay=0.5, sustain=0.7, release=0.12)

    melody = [
        [("E5", 2), ("G5", 2), ("E5", 1), ("D5", 1), ("C5", 2)], [("A4", 2), ("C5", 2), ("E5", 4)],
        [("F5", 2), ("E5", 1), ("D5", 1), ("C5", 2), ("A4", 2)], [("B4", 2), ("D5", 2), ("G4", 4)],
        [("E5", 1), ("F5", 1), ("G5", 2), ("C6", 2), ("G5", 2)], [("A5", 2), ("G5", 1), ("E5", 1), ("C5", 4)],
        [("F5", 2), ("A5", 2), ("G5", 1), ("F5", 1), ("E5", 2)], [("D5", 4), ("-", 2), ("G4", 2)],
    ] * 2
    for bar, chord in enumerate(chords):
        at = bar * 8
        synth.sequence(left, [(roots[chord], 3), (roots[chord], 1), ("-", 2), (roots[chord], 2)], step, bass, at)
        for i, t in enumerate(tones[chord]):
            synth.sequence(right if i % 2 else left, [(t, 8)], step, pad, at)
        synth.sequence(right, melody[bar], step, pluck, at)
        synth.sequence(left, [(n_, l) for n_, l in melody[bar]], step,
                       lambda f, s: 0.25 * pluck(f * 2, s), at + 0)
    shaker = np.zeros(n)
    hit = synth.lowpass(synth.noise(0.06, 7), 6000) * np.exp(-np.arange(int(0.06 * RATE)) / RATE * 60)
    for k in range(steps):
        synth.mix_into(shaker, hit * (0.12 if k % 2 else 0.2), int(round(k * step * RATE)), wrap=True)
    left += shaker
    right += shaker * 0.8
    stereo = np.stack([left + 0.3 * right, right + 0.3 * left], axis=1)
    return synth.normalise(stereo, 0.75)


def main():
    write_ogg("audio/sfx/click1.ogg", click(1400, 0.06, 1), RATE)
    write_ogg("audio/sfx/click2.ogg", refusal(), RATE)
    write_ogg("audio/sfx/click3.ogg", click(700, 0.12, 3, thump=0.6), RATE)
    write_ogg("audio/sfx/click4.ogg", click(1000, 0.08, 4), RATE)
    write_ogg("audio/music/mainmenu.ogg", menu_music(), RATE, effect=False, quality=2)


if __name__ == "__main__":
    main()
