// Furrowdale's start: the game's settings and layers, then the engine with the game's main function.
#pragma once

class TApplication;

// The game's main function, run by the engine once it is up.
void FurrowdaleMain(TApplication* application, const char* commandLine);

// Everything main does; answers the process exit code.
int StartFurrowdale(int argc, char** argv);
