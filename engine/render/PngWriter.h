#pragma once
// Writes an SDL surface as a PNG quickly: screenshots are taken often by
// tests and checks, and the default maximum compression costs more than the
// whole game's start-up.

#include <string>

struct SDL_Surface;

namespace engine {
bool writePng(SDL_Surface* surface, const std::string& file, std::string* error);
}
