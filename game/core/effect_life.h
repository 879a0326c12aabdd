// How long a particle effect runs, counted a tick at a time: it emits for a while, then what it
// sent out moves on a while longer (its fade), and the effect is over.
#pragma once

// Ticks of emitting, then of fading.
struct EffectTiming {
    int emit;
    int fade;
};

class EffectLife {
public:
    // What a tick did: nothing to do, the emitter to switch off, or the effect to take down.
    enum class Step { kGoing, kEmissionEnds, kEnds };

    void Begin(EffectTiming timing) {
        mEmitTicks = timing.emit;
        mFadeTicks = timing.fade;
    }
    // A running effect emits again for `ticks` from now (a scrub keeps its bubbles coming).
    void EmitFor(int ticks) { mEmitTicks = ticks; }
    // The emitter is off: what was sent out fades as it would have.
    void StopEmitting() { mEmitTicks = 0; }
    void Clear() { mEmitTicks = mFadeTicks = 0; }
    // One tick on. A life begun without ticks never ends by itself.
    Step Tick() {
        if (mEmitTicks >= 1)
            return --mEmitTicks == 0 ? Step::kEmissionEnds : Step::kGoing;
        if (mFadeTicks >= 1)
            return --mFadeTicks == 0 ? Step::kEnds : Step::kGoing;
        return Step::kGoing;
    }
    bool IsEmitting() const { return mEmitTicks > 0 && mFadeTicks > 0; }
    int GetEmitTicks() const { return mEmitTicks; }
    int GetFadeTicks() const { return mFadeTicks; }

private:
    int mEmitTicks = 0;
    int mFadeTicks = 0;
};
