// A figure walking past the shop front, outside the floor.
#pragma once

class Passerby {
public:
    Passerby() = default;
    void Update() {}
};
