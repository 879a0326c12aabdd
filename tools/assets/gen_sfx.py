# The shop's sound effects: one recipe a sound, either a sox chain (noises, thumps, rustles) or a
# small numpy voice (bells, jingles, animal cries). Mono 22,050 Hz, at most 2 s; loops are joined
# so their last sample runs on into the first.
from concurrent.futures import ThreadPoolExecutor
import numpy as np
from twassets import synth
from twassets import soundkit as sk
from twassets.ogg import write_ogg

RATE = sk.RATE
N = synth.note_hz


def bell(freq, seconds, bright=1.0, rate=5.0):
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    out = np.zeros(n)
    for ratio, amp, extra in [(1, 1, 0), (2.0, 0.35 * bright, 3), (2.76, 0.25 * bright, 6), (5.4, 0.12 * bright, 12)]:
        if freq * ratio < RATE / 2 - 500:
            out += amp * np.sin(2 * np.pi * freq * ratio * t) * np.exp(-t * (rate + extra))
    return out * sk.env(n, 0.002, 0.02)


def pluck(freq, seconds, rate=6.0, tilt=1.3):
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    out = sum(np.sin(2 * np.pi * freq * k * t) * np.exp(-t * rate * (1 + 0.6 * k)) / k ** tilt
              for k in range(1, 7) if freq * k < RATE / 2 - 500)
    return out * sk.env(n, 0.002, 0.02)


def arpeggio(notes, gap, voice, tail=0.5, **kw):
    parts = [(i * gap, voice(N(name), tail + (len(notes) - 1 - i) * gap, **kw)) for i, name in enumerate(notes)]
    return sk.place(parts, gap * (len(notes) - 1) + tail)


def noise(seconds, seed):
    return synth.noise(seconds, seed)


def burst(seconds, low, high, seed, rate=30.0):
    n = int(seconds * RATE)
    return sk.band(noise(seconds, seed), low, high) * sk.decay(n, rate)


def strokes(seconds, count, seed, low, high, jitter=0.3):
    """Rubbing: band noise swelling once per stroke; the strokes fill the length exactly, so the
    swell itself repeats seamlessly when the sound is looped."""
    n = int(seconds * RATE)
    t = np.arange(n) / n
    rng = np.random.default_rng(seed)
    swell = 0.35 + 0.65 * np.abs(np.sin(np.pi * count * t)) ** 0.7
    flutter = 1 + jitter * np.interp(t, np.linspace(0, 1, 40), np.r_[0, rng.uniform(-1, 1, 38), 0])
    return sk.band(noise(seconds, seed), low, high) * swell * flutter


def cry(points, seconds, harmonics=8, tilt=1.2, vibrato=(0.0, 0.0), breath=0.0, seed=0, attack=0.02, release=0.08):
    n = int(seconds * RATE)
    voiced = sk.glide(points, seconds, harmonics, tilt, vibrato, seed)
    air = sk.band(noise(seconds, seed + 50), 1500, 6000) * breath
    return (voiced + air) * sk.env(n, attack, release)


def meow(seconds, top, seed, sad=False):
    pts = [(0, top * 0.7), (0.3, top), (0.65, top * 0.9), (1, top * (0.5 if sad else 0.65))]
    voice = cry(pts, seconds, 10, 1.0, (0.02, 6), 0.05, seed, 0.04, seconds * 0.4)
    return sk.band(voice, 350, 4000)   # the mouth opening and closing: "mi-aow"


def bark(seconds, f, seed):
    voice = cry([(0, f * 1.3), (0.25, f * 1.5), (1, f * 0.8)], seconds, 14, 0.8, (0, 0), 0.3, seed, 0.005,
                seconds * 0.6)
    return sk.band(voice, 250, 3500)


def purr(seconds, seed):
    n = int(seconds * RATE)
    rumble = 0.5 + 0.5 * np.sin(2 * np.pi * 24 * np.arange(n) / RATE)
    return sk.band(noise(seconds, seed), 40, 400) * rumble * sk.env(n, 0.05, 0.2)


def twang(freq, seconds):
    """The arrow's shaft still quivering after it struck."""
    quiver = 1 + 0.3 * np.sin(2 * np.pi * 14 * np.arange(int(seconds * RATE)) / RATE)
    return pluck(freq, seconds, 6, 1.0) * quiver


def squeak(seconds, f, seed, fall=0.8):
    return cry([(0, f), (0.4, f * 1.15), (1, f * fall)], seconds, 3, 2.0, (0.03, 30), 0.05, seed, 0.005, seconds * 0.5)


def chirp(f, seconds, seed):
    return cry([(0, f), (0.5, f * 1.4), (1, f * 1.1)], seconds, 2, 2.5, (0, 0), 0.0, seed, 0.003, seconds * 0.5)


def snuffle(seconds, seed, count=4):
    n = int(seconds * RATE)
    sniff = np.zeros(n)
    rng = np.random.default_rng(seed)
    for k in range(count):
        at = int((k + rng.uniform(0, 0.4)) * n / count)
        length = int(n / count * 0.6)
        sniff[at:at + length] += np.hanning(length)[:n - at] * rng.uniform(0.6, 1)
    return sk.band(noise(seconds, seed), 800, 5000) * sniff


def splash(seconds, seed, pitch=900):
    n = int(seconds * RATE)
    drop = cry([(0, pitch * 0.6), (1, pitch * 1.6)], 0.12, 2, 2.0, seed=seed, attack=0.003, release=0.05)
    return sk.place([(0, burst(seconds, 500, 6000, seed, 9)), (0.02, 0.9 * drop)], seconds)[:n]


def bubbles(seconds, count, seed, low=500, high=1400):
    rng = np.random.default_rng(seed)
    parts = []
    for _ in range(count):
        f = rng.uniform(low, high)
        length = rng.uniform(0.04, 0.09)
        parts.append((rng.uniform(0, seconds - 0.1),
                      0.6 * cry([(0, f), (1, f * 1.8)], length, 1, 1, seed=0, attack=0.002, release=length * 0.6)))
    return sk.place(parts, seconds)


def clack(seed, seconds=0.09, pitch=1800):
    n = int(seconds * RATE)
    body = np.sin(2 * np.pi * pitch * np.arange(n) / RATE) * sk.decay(n, 90)
    return burst(seconds, 1500, 7000, seed, 120) + 0.4 * body


def thump(seconds=0.2, f=110, seed=0):
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    return np.sin(2 * np.pi * f * t * (1 - 0.5 * t / seconds)) * sk.decay(n, 25) + 0.3 * burst(seconds, 100, 1200,
                                                                                                  seed, 40)


def till(ring=1.0):
    drawer = 0.8 * thump(0.25, 90, 1)
    ching = sum(bell(f, 0.85, 1.2, 4.5) for f in (N("E6"), N("G#6"), N("B6"))) * ring
    return sk.place([(0, burst(0.05, 2000, 8000, 2, 80)), (0.02, drawer), (0.12, ching)], 1.0)


def fanfare(chords, length):
    parts = []
    for at, names, hold in chords:
        for name in names:
            n = int(hold * RATE)
            brass = sk.glide([(0, N(name)), (1, N(name))], hold, 8, 1.1, (0.004, 5.5)) * sk.env(n, 0.03, 0.12)
            parts.append((at, 0.3 * sk.band(brass, 0, 3500)))
    return sk.place(parts, length)


def placeholder(freq):
    """Files the game loads but never plays: a short, quiet blip, enough for the loader."""
    return 0.5 * pluck(freq, 0.12, 20)


# name: (recipe, peak). A recipe is a sox chain from silence (str) or a function giving samples.
EFFECTS = {
    # Till and sales.
    "cash_register": (lambda: till(), 0.8),
    "sale_success": (lambda: arpeggio(["C5", "E5", "G5"], 0.09, bell, 0.55), 0.7),
    "sale_success_x2": (lambda: arpeggio(["D5", "F#5", "A5", "D6"], 0.085, bell, 0.55), 0.72),
    "sale_success_x3": (lambda: arpeggio(["E5", "G#5", "B5", "E6", "G#6"], 0.08, bell, 0.6), 0.74),
    "sale_success_x4": (lambda: arpeggio(["F5", "A5", "C6", "F6", "A6", "C7"], 0.075, bell, 0.7), 0.76),
    # The day.
    "customer_enters_shop": (lambda: sk.place([(0, bell(N("E6"), 1.1, 1.5, 3.5)), (0.28, bell(N("C6"), 0.9, 1.5, 3.5))],
                                              1.2), 0.7),
    "end_of_shift": (lambda: arpeggio(["G5", "E5", "C5"], 0.3, bell, 0.9, rate=3), 0.75),
    "week_passed": (lambda: arpeggio(["C5", "E5", "G5", "C6"], 0.14, pluck, 0.8), 0.75),
    "week_expert": (lambda: arpeggio(["C5", "E5", "G5", "C6", "E6", "G6"], 0.11, bell, 0.9)
                    + 0.3 * sk.place([(0.5, bubbles(0.9, 10, 9, 2500, 5000))], 1.45), 0.78),
    "week_failed": (lambda: arpeggio(["E4", "Eb4", "D4", "Db4"], 0.28, pluck, 0.7, rate=3), 0.7),
    "end_of_day_requirements_are_met": (lambda: arpeggio(["G5", "C6", "E6", "G6"], 0.07, bell, 0.8)
                                        + 0.25 * sk.place([(0.25, bubbles(0.8, 8, 21, 3000, 6000))], 1.01), 0.75),
    # Cages and supplies.
    "cage_is_fed": (lambda: sum(0.7 * sk.place([(k * 0.06 + 0.01 * (k % 3), clack(40 + k, 0.05, 900 + 130 * (k % 4)))],
                                               0.6) for k in range(9)), 0.6),
    "cage_is_cleaned": (lambda: sk.place([(0, strokes(0.45, 2, 5, 2000, 7000)),
                                          (0.3, 0.6 * arpeggio(["C6", "G6", "C7"], 0.06, bell, 0.4))], 0.85), 0.65),
    "food_pickup": ("synth 0.35 pinknoise band 2500 1500 tremolo 18 90 fade q 0.01 0.35 0.12", 0.55),
    "food_replace": ("synth 0.3 brownnoise band 700 500 tremolo 12 80 fade q 0.005 0.3 0.2", 0.6),
    "general_pickup": ("synth 0.16 sine 320-640 fade q 0.005 0.16 0.08", 0.55),
    "general_replace": ("synth 0.16 sine 560-280 fade q 0.005 0.16 0.08", 0.55),
    "newspaper_pickup": (lambda: strokes(0.4, 1, 11, 1500, 8000, 0.6) * sk.env(int(0.4 * RATE), 0.02, 0.15), 0.5),
    "newspaper_replace": (lambda: strokes(0.3, 1, 12, 800, 6000, 0.6) * sk.env(int(0.3 * RATE), 0.01, 0.2), 0.5),
    "shavings_pickup": ("synth 0.35 pinknoise band 1800 1200 tremolo 25 70 fade q 0.02 0.35 0.15", 0.5),
    "shavings_replace": ("synth 0.3 pinknoise band 1000 700 tremolo 20 70 fade q 0.01 0.3 0.2", 0.5),
    # Stations (looped while filling).
    "faucet": (lambda: sk.loop_join(sk.band(noise(1.9, 31), 600, 3500) * 0.8 + bubbles(1.9, 22, 32, 700, 1600), 1.6),
               None),
    "shavings_fill": (lambda: sk.loop_join(sk.band(sum(sk.place([(t, clack(60 + i, 0.03, 1200 + 300 * (i % 5)))], 1.7)
                                                           for i, t in enumerate(np.arange(0.0, 1.65, 0.045))),
                                                       300, 6000) + 0.2 * sk.band(noise(1.7, 61), 1000, 4000), 1.5),
                      None),
    # Cleaning.
    "fish_bubbles": (lambda: bubbles(0.8, 14, 41), 0.6),
    "floor_mop1_loop": (lambda: strokes(1.2, 2, 51, 500, 3000), None),
    "floor_mop2_loop": (lambda: strokes(1.0, 2, 52, 600, 3400), None),
    "mess_on_floor": (lambda: sk.place([(0, burst(0.4, 200, 3000, 71, 12)),
                                        (0.01, cry([(0, 300), (1, 120)], 0.3, 4, 1.5, release=0.2))], 0.5), 0.65),
    # Pets.
    "fish_pickup": (lambda: splash(0.45, 81), 0.6),
    "fish_replace": (lambda: sk.place([(0, cry([(0, 1200), (1, 400)], 0.1, 2, 2, attack=0.003, release=0.05)),
                                       (0.05, burst(0.3, 600, 5000, 82, 14))], 0.4), 0.6),
    "fish_happy": (lambda: bubbles(0.7, 9, 83, 900, 2000), 0.6),
    "bird_pickup": (lambda: chirp(2800, 0.12, 1), 0.5),
    "bird_replace": (lambda: sk.place([(0, chirp(3000, 0.09, 2)), (0.14, chirp(3300, 0.09, 3))], 0.25), 0.5),
    "bird_happy": (lambda: sk.place([(i * 0.09, chirp(2600 + 250 * (i % 3), 0.07, i)) for i in range(7)], 0.7), 0.5),
    "bird_cry": (lambda: sk.band(cry([(0, 1300), (0.3, 1500), (1, 900)], 0.35, 12, 0.7, (0.05, 40), 0.3, 4), 600, 5000),
                 0.55),
    "kitten_pickup": (lambda: meow(0.35, 900, 1), 0.55),
    "kitten_replace": (lambda: meow(0.25, 750, 2), 0.5),
    "kitten_happy": (lambda: sk.place([(0, 0.5 * purr(0.6, 91)), (0.45, meow(0.4, 950, 3))], 0.9), 0.55),
    "kitten_cry": (lambda: meow(0.8, 850, 4, sad=True), 0.6),
    "kitten_meow": (lambda: meow(0.55, 800, 5), 0.6),
    "puppy_pickup": (lambda: bark(0.13, 700, 1), 0.6),
    "puppy_replace": (lambda: bark(0.18, 420, 2), 0.6),
    "puppy_happy": (lambda: sk.place([(0, bark(0.13, 650, 3)), (0.2, bark(0.13, 700, 4))], 0.35), 0.6),
    "puppy_cry": (lambda: cry([(0, 900), (0.4, 1250), (1, 700)], 0.8, 6, 1.6, (0.03, 7), 0.05, 5, 0.05, 0.3), 0.55),
    "hamster_pickup": (lambda: squeak(0.09, 2600, 1), 0.45),
    "hamster_replace": (lambda: squeak(0.08, 2200, 2, 0.9), 0.45),
    "hamster_cry": (lambda: sk.place([(i * 0.12, squeak(0.1, 2800 + 150 * i, i, 1.1)) for i in range(3)], 0.4), 0.5),
    "rabbit_pickup": (lambda: snuffle(0.35, 3, 3), 0.45),
    "rabbit_bounce": (lambda: sk.place([(0, thump(0.18, 140, 3)), (0.1, 0.4 * cry([(0, 300), (1, 700)], 0.2, 2, 2))],
                                       0.35), 0.55),
    "hedgehog_pickup": (lambda: snuffle(0.4, 4, 4), 0.45),
    "hedgehog_replace": (lambda: snuffle(0.3, 5, 3), 0.45),
    "hedgehog_happy": (lambda: sk.place([(0, snuffle(0.35, 6, 4)), (0.3, squeak(0.12, 1900, 6, 1.2))], 0.45), 0.5),
    "hedgehog_cry": (lambda: sk.place([(0, squeak(0.18, 2100, 7, 0.7)), (0.22, squeak(0.2, 1900, 8, 0.6))], 0.45),
                     0.5),
    # Calendar and progress boards.
    "pen_scribble1": (lambda: strokes(0.5, 4, 101, 2500, 8000, 0.5) * sk.env(int(0.5 * RATE), 0.02, 0.08), 0.5),
    "pen_scribble2": (lambda: strokes(0.65, 5, 102, 2300, 8000, 0.5) * sk.env(int(0.65 * RATE), 0.02, 0.08), 0.5),
    "pen_scribble3": (lambda: strokes(0.4, 3, 103, 2700, 8000, 0.5) * sk.env(int(0.4 * RATE), 0.02, 0.08), 0.5),
    "arrow_hit": (lambda: sk.place([(0, thump(0.25, 160, 5)), (0.0, 0.5 * twang(N("A3"), 0.5))], 0.55), 0.7),
    "cashregister": (lambda: sk.place([(0, clack(6, 0.05, 2500)), (0.03, bell(N("B6"), 0.5, 1.3, 7)),
                                       (0.09, bell(N("E7"), 0.45, 1.0, 8))], 0.6), 0.65),
    "ta_da": (lambda: fanfare([(0, ["C4", "E4", "G4"], 0.16), (0.2, ["C4", "F4", "A4"], 0.1),
                               (0.32, ["E4", "G4", "C5", "E5"], 0.9)], 1.3), 0.75),
    # Typing.
    "sfx_typing_01": (lambda: clack(111, 0.08, 1700), 0.45),
    "sfx_typing_02": (lambda: clack(112, 0.07, 1900), 0.45),
    "sfx_typing_03": (lambda: clack(113, 0.08, 1500), 0.45),
    "sfx_typing_04": (lambda: clack(114, 0.1, 1300), 0.45),
    # Loaded, never played.
    "crab_cry": (lambda: placeholder(600), 0.15),
    "crab_happy": (lambda: placeholder(700), 0.15),
    "crab_pickup": (lambda: placeholder(800), 0.15),
    "crab_replace": (lambda: placeholder(500), 0.15),
    "guinea_pig_cry": (lambda: placeholder(650), 0.15),
    "guinea_pig_happy": (lambda: placeholder(750), 0.15),
    "guinea_pig_pickup": (lambda: placeholder(850), 0.15),
    "guinea_pig_replace": (lambda: placeholder(550), 0.15),
}

LOOP_LEVEL = 0.12   # RMS of the looped effects (peaks allowing), so the two mop loops chain at one loudness


def render(name):
    recipe, peak = EFFECTS[name]
    samples = sk.sox(recipe) if isinstance(recipe, str) else recipe()
    if peak is None:   # a loop: no fades (they would be a dip at the join), a set loudness
        samples = samples - np.mean(samples)
        samples = samples * min(LOOP_LEVEL / sk.rms(samples), 0.8 / np.max(np.abs(samples)))
    else:
        samples = sk.finish(samples, peak)
    write_ogg("audio/sfx/%s.ogg" % name, samples, RATE)


def main():
    with ThreadPoolExecutor(max_workers=8) as pool:
        list(pool.map(render, sorted(EFFECTS)))


if __name__ == "__main__":
    main()
