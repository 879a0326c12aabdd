// The runner of the shop's tutorials: which one runs and which are done.
#pragma once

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
};
