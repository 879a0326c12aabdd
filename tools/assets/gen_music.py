# Music: the four season loops, the shopping and credits loops and the three end-of-week jingles,
# written by a small sequencer. Each season has its own key, tempo, metre and band; loops are
# exactly a whole number of bars with every note tail and the room's echo wrapped round to the
# start, so they repeat without a seam. 22,050 Hz stereo.
from concurrent.futures import ProcessPoolExecutor
import numpy as np
from twassets import instruments as ins
from twassets import synth
from twassets.ogg import write_ogg

RATE = synth.RATE
SCALES = {"major": [0, 2, 4, 5, 7, 9, 11], "minor": [0, 2, 3, 5, 7, 8, 10], "mixolydian": [0, 2, 4, 5, 7, 9, 10]}
NOTES = {"C": 0, "C#": 1, "Db": 1, "D": 2, "Eb": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "Ab": 8, "A": 9, "Bb": 10,
         "B": 11}


def hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


def chord_midis(name, octave):
    """'Am', 'G', 'D7', 'Fmaj7' -> midi notes of the chord from the root in the given octave."""
    root = name[:2] if len(name) > 1 and name[1] in "#b" else name[:1]
    rest = name[len(root):]
    base = 12 * (octave + 1) + NOTES[root]
    third = 3 if rest.startswith("m") and not rest.startswith("maj") else 4
    notes = [base, base + third, base + 7]
    if rest.endswith("maj7"):
        notes.append(base + 11)
    elif rest.endswith("7"):
        notes.append(base + 10)
    return notes


class Track:
    """A stereo buffer of whole bars; notes are placed by step (eighth notes) and wrap when looping."""

    def __init__(self, bpm, bars, steps_per_bar, loop, tail=0.0):
        self.step = 60.0 / bpm / 2
        self.steps_per_bar = steps_per_bar
        self.loop = loop
        n = int(round(bars * steps_per_bar * self.step * RATE)) + int(tail * RATE)
        self.left, self.right = np.zeros(n), np.zeros(n)

    def add(self, at_step, samples, gain=1.0, pan=0.0):
        at = int(round(at_step * self.step * RATE))
        synth.mix_into(self.left, samples * gain * (1 - pan) ** 0.5, at, self.loop)
        synth.mix_into(self.right, samples * gain * (1 + pan) ** 0.5, at, self.loop)

    def note(self, voice, midi, at_step, length_steps, gain, pan=0.0):
        self.add(at_step, voice(hz(midi), length_steps * self.step), gain, pan)

    def finish(self, room=0.25, peak=0.8):
        """A touch of room echo (circular for loops: the echo of the last bar sounds under the first),
        no DC, and the peak set below full scale."""
        out = []
        length = int(1.2 * RATE)
        delay = int(0.011 * RATE)
        for k, channel in enumerate((self.left, self.right)):
            n = len(channel)
            impulse = np.zeros(delay + length)
            impulse[0] = 1.0
            impulse[delay:] += room * 0.08 * synth.noise(1.2, 900 + k)[:length] * np.exp(-np.arange(length) / RATE * 5)
            size = 1 << int(np.ceil(np.log2(n + len(impulse))))   # a length the FFT is quick at
            wet = np.fft.irfft(np.fft.rfft(channel, size) * np.fft.rfft(impulse, size), size)[:n + len(impulse)]
            if self.loop:
                wet[:len(impulse)] += wet[n:]
            out.append(wet[:n])
        stereo = np.stack(out, axis=1)
        stereo -= stereo.mean(axis=0)
        if not self.loop:   # a jingle ends in silence
            f = int(0.05 * RATE)
            stereo[-f:] *= np.linspace(1, 0, f)[:, None]
        return synth.normalise(stereo, peak)


def melody(chords, key, scale, seed, rhythms, low, high):
    """A tune over a chord list: chord tones on the bar's strong steps, scale steps between, moving
    mostly by small intervals. Returns [(bar, step, length, midi)]."""
    rng = np.random.default_rng(seed)
    pool = [m for m in range(low, high + 1) if (m - key) % 12 in SCALES[scale]]
    out, current = [], pool[len(pool) // 2]
    for bar, name in enumerate(chords):
        tones = {m % 12 for m in chord_midis(name, 4)}
        rhythm = rhythms[int(rng.integers(len(rhythms)))]
        step = 0
        for i, length in enumerate(rhythm):
            if length < 0:   # a rest
                step -= length
                continue
            if i == 0 or length >= 3:
                choices = [m for m in pool if m % 12 in tones and abs(m - current) <= 7] or pool
            else:
                choices = [m for m in pool if 0 < abs(m - current) <= 3] or pool
            current = int(choices[int(rng.integers(len(choices)))])
            out.append((bar, step, length, current))
            step += length
    return out


def play_melody(track, tune, voice, gain, pan=0.0, offset_bars=0, transpose=0, legato=1.0):
    for bar, step, length, midi in tune:
        at = (bar + offset_bars) * track.steps_per_bar + step
        track.note(voice, midi + transpose, at, length * legato, gain, pan)


def season(chords, key, scale, bpm, seed, steps_per_bar, lead, lead_gain, comp, drums, rhythms, range_, repeats=2,
           room=0.3):
    """A season loop: an A and a B tune over their chords, heard A A B A, the whole played `repeats`
    times with the lead an octave up the second time through its last A."""
    a_chords, b_chords = chords
    form = [("A", a_chords), ("A", a_chords), ("B", b_chords), ("A", a_chords)] * repeats
    bars = sum(len(c) for _, c in form)
    track = Track(bpm, bars, steps_per_bar, loop=True)
    tunes = {"A": melody(a_chords, key, scale, seed, rhythms, *range_),
             "B": melody(b_chords, key, scale, seed + 1, rhythms, *range_)}
    at = 0
    for index, (part, part_chords) in enumerate(form):
        lift = 12 if index == len(form) - 1 and repeats > 1 else 0
        play_melody(track, tunes[part], lead, lead_gain, 0.15, at, lift - (12 if lift and range_[1] > 84 else 0))
        for b, name in enumerate(part_chords):
            comp(track, (at + b) * steps_per_bar, name)
            drums(track, (at + b) * steps_per_bar, at + b)
        at += len(part_chords)
    return track.finish(room)


# The bands: comp(track, first step of the bar, chord) and drums(track, first step, bar number).

def spring_comp(track, s, name):
    notes = chord_midis(name, 4)
    for i, step in enumerate(range(0, 8)):
        track.note(ins.harp, notes[[0, 1, 2, 1][i % 4]] + (12 if i in (2, 6) else 0), s + step, 3, 0.22, -0.4)
    root = chord_midis(name, 2)[0]
    for step in (0, 4):
        track.note(ins.bass, root + (7 if step else 0), s + step, 2, 0.45, 0)


def spring_drums(track, s, bar):
    for step in range(8):
        track.add(s + step, ins.shaker(step + bar), 0.12 if step % 2 else 0.2, 0.3)


def summer_comp(track, s, name):
    notes = chord_midis(name, 4)
    for step in (1, 3, 4, 6):   # calypso off-beats on marimba
        for m in notes[:3]:
            track.note(ins.marimba, m, s + step, 1, 0.11, -0.35)
    root = chord_midis(name, 2)[0]
    for step, interval in [(0, 0), (3, 7), (4, 12), (6, 7)]:
        track.note(ins.bass, root + interval, s + step, 1.5, 0.5, 0)


def summer_drums(track, s, bar):
    for step in range(8):
        track.add(s + step, ins.hat(step), 0.12 if step % 2 else 0.07, 0.4)
    for step, freq in [(0, 210), (3, 280), (4, 210), (6, 280), (7, 320)]:
        track.add(s + step, ins.conga(step, freq), 0.3, -0.2)
    track.add(s, ins.kick(), 0.45)
    track.add(s + 4, ins.kick(), 0.35)


def fall_comp(track, s, name):
    notes = chord_midis(name, 3)
    pattern = [0, 2, 1, 2, 0 + 3, 2, 1, 2]   # fingerpicked: bass, then the strings above
    for step in range(8):
        idx = pattern[step]
        midi = notes[idx % 3] + (12 if idx >= 3 else 0)
        if step in (0, 4):
            midi = chord_midis(name, 2)[0] + (7 if step == 4 else 0)
        track.note(ins.guitar, midi, s + step, 4, 0.3, -0.3)


def fall_drums(track, s, bar):
    track.add(s, ins.kick(bar), 0.35)
    track.add(s + 4, ins.kick(bar), 0.25)
    for step in (2, 6):
        track.add(s + step, ins.brush(bar * 8 + step), 0.18, 0.25)


def winter_comp(track, s, name):
    # A waltz: the root on one, the chord on two and three; a held pad beneath.
    notes = chord_midis(name, 4)
    track.note(ins.bass, chord_midis(name, 2)[0], s, 2, 0.4)
    for step in (2, 4):
        for m in notes:
            track.note(ins.harp, m, s + step, 2, 0.09, -0.3)
    for m in chord_midis(name, 3):
        track.note(ins.pad, m, s, 6, 0.12, 0.2)


def winter_drums(track, s, bar):
    for step in (0, 2, 4):
        track.add(s + step, ins.sleigh(bar * 6 + step), 0.16 if step else 0.22, 0.35)


def shopping_comp(track, s, name):
    walk = chord_midis(name, 2)
    line = [walk[0], walk[1], walk[2], walk[1] + 2]
    for i, m in enumerate(line):
        track.note(ins.bass, m, s + 2 * i, 2, 0.5)
    for step in (2, 6):
        for m in chord_midis(name, 4):
            track.note(ins.guitar, m, s + step, 1, 0.1, -0.3)


def shopping_drums(track, s, bar):
    for step in range(8):
        track.add(s + step, ins.hat(step + bar), 0.1 if step % 2 else 0.15, 0.4)
    for step in (2, 6):
        track.add(s + step, ins.snare(bar + step), 0.12, -0.1)
    track.add(s, ins.kick(), 0.35)


def credits_comp(track, s, name):
    for m in chord_midis(name, 3):
        track.note(ins.strings, m, s, 8, 0.08, -0.2)
    spring_comp(track, s, name)


def credits_drums(track, s, bar):
    track.add(s, ins.kick(), 0.35)
    track.add(s + 4, ins.kick(), 0.3)
    for step in (2, 6):
        track.add(s + step, ins.snare(bar + step), 0.1)
    spring_drums(track, s, bar)


EIGHTHS = [[2, 2, 2, 2], [3, 1, 2, 2], [2, 1, 1, 4], [4, 2, 2], [1, 1, 2, 2, 2], [2, 2, 4], [3, 1, 4], [6, -2]]
WALTZ = [[2, 2, 2], [4, 2], [3, 1, 2], [2, 1, 1, 2], [6]]
SLOW = [[4, 4], [2, 2, 4], [6, 2], [3, 1, 4], [8]]


def jingle(parts, bpm, bars, room=0.3):
    track = Track(bpm, bars, 8, loop=False, tail=0.6)
    for voice, midi, step, length, gain, pan in parts:
        track.note(voice, midi, step, length, gain, pan)
    return track.finish(room)


def eow_pass():
    parts = [(ins.brass, m, 0, 1, 0.22, -0.2) for m in (60, 64, 67)]
    parts += [(ins.brass, m, 1.5, 1, 0.22, -0.2) for m in (62, 65, 69)]
    parts += [(ins.brass, m, 3, 5, 0.22, -0.2) for m in (64, 67, 72, 76)]
    parts += [(ins.celesta, 72 + i, 3 + 0.5 * k, 3, 0.25, 0.3) for k, i in enumerate([0, 4, 7, 12, 16, 19])]
    parts += [(ins.bass, 36, 3, 5, 0.5, 0)]
    return jingle(parts, 120, 1)


def eow_fail():
    parts = []
    for k, m in enumerate([58, 57, 56]):
        parts.append((ins.brass, m, 2 * k, 1.8, 0.3, 0))
    parts.append((ins.brass, 55, 6, 5, 0.3, 0))
    parts.append((ins.bass, 31, 6, 5, 0.5, 0))
    return jingle(parts, 110, 1.4)


def start_of_week():
    parts = [(ins.marimba, m, 0.5 * k, 2, 0.35, 0.2) for k, m in enumerate([67, 69, 71, 74, 76, 79])]
    parts += [(ins.celesta, m, 3, 4, 0.22, -0.2) for m in (79, 83, 86)]
    parts += [(ins.pad, m, 3, 4, 0.2, 0) for m in (55, 59, 62)]
    parts += [(ins.bass, 43, 3, 4, 0.5, 0)]
    return jingle(parts, 132, 1)


SONGS = {
    # name: (chords of A, chords of B), key, scale, bpm, seed, steps a bar, lead, its gain, band, drums, rhythms,
    #       melody range, repeats
    "spring": ((["G", "D", "Em", "C", "G", "C", "D", "G"], ["Em", "C", "G", "D", "Em", "Am", "D", "D"]), 7, "major",
               108, 11, 8, ins.flute, 0.32, spring_comp, spring_drums, EIGHTHS, (67, 86), 1),
    "summer": ((["D", "G", "A7", "D", "D", "G", "A7", "D"], ["G", "D", "A7", "D", "G", "D", "Em", "A7"]), 2,
               "mixolydian", 124, 21, 8, ins.steelpan, 0.32, summer_comp, summer_drums, EIGHTHS, (66, 86), 1),
    "fall": ((["Am", "F", "C", "G", "Am", "Dm", "E", "Am"], ["F", "G", "Em", "Am", "Dm", "G", "C", "E"]), 9, "minor",
             90, 31, 8, ins.strings, 0.2, fall_comp, fall_drums, SLOW, (57, 76), 1),
    "winter": ((["Eb", "Cm", "Ab", "Bb", "Eb", "Ab", "Bb", "Eb"], ["Cm", "Ab", "Eb", "Bb", "Ab", "Eb", "Fm", "Bb"]), 3,
               "major", 138, 41, 6, ins.celesta, 0.3, winter_comp, winter_drums, WALTZ, (70, 89), 2),
    "shopping": ((["F", "Dm", "Gm", "C7"], ["Bb", "C7", "F", "F"]), 5, "major", 116, 51, 8, ins.marimba, 0.38,
                 shopping_comp, shopping_drums, EIGHTHS, (65, 84), 1),
    "credits": ((["C", "Am", "F", "G", "C", "Em", "F", "G"], ["Am", "F", "C", "G", "F", "G", "C", "C"]), 0, "major",
                96, 61, 8, ins.flute, 0.3, credits_comp, credits_drums, EIGHTHS, (67, 86), 1),
}


def render(name):
    if name in SONGS:
        return season(*SONGS[name])
    return {"eow_pass": eow_pass, "eow_fail": eow_fail, "startofweek": start_of_week}[name]()


def write(name):
    write_ogg("audio/music/%s.ogg" % name, render(name), RATE, effect=False, quality=1)


def main():
    with ProcessPoolExecutor(max_workers=4) as pool:
        list(pool.map(write, list(SONGS) + ["eow_pass", "eow_fail", "startofweek"]))


if __name__ == "__main__":
    main()
