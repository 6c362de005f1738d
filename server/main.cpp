// gamedata-server: see server/http/server.h and docs/server.md.
#include <cstdio>

int main() {
  std::fputs("gamedata-server: not built yet\n", stderr);
  return 1;
}
