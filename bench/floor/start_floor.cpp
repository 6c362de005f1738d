// The floor under the game's cold start: a process that links SDL2 and the C++ runtime as the
// game does, initialises SDL with no subsystem, and exits. bench/startup.sh times it in the
// same run as the game, so the ratio of the two stays meaningful on a loaded machine.
#include <SDL.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (SDL_Init(0) != 0) {
    std::fprintf(stderr, "start_floor: SDL_Init failed: %s\n", SDL_GetError());
    return 1;
  }
  const std::string name = argc > 0 ? argv[0] : "start_floor";
  SDL_Quit();
  return name.empty() ? 1 : 0;
}
