// Furrowdale's entry point.
#include "game/core/startup/game_main.h"

int main(int argc, char** argv) { return StartFurrowdale(argc, argv); }
