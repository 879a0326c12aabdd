// The runner of the shop's tutorials: which one runs and which are done.
#pragma once
#include "engine/core/string.h"

class ShopWorld;

class Tutorial {
public:
    Tutorial() = default;
    void Prepare(ShopWorld* world) { mWorld = world; }
    bool IsRunning() const { return false; }
    bool IsDone(int) const { return false; }
    bool Start(int) { return false; }
    void Finish(bool) {}

private:
    ShopWorld* mWorld = nullptr;

public:
    // seam: filled by we-tutorial
    void ShowMessage(const TString&, int, int) {}
};
