// gamedata-server: see server/http/server.h and docs/server.md.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <pthread.h>

#include "server/http/server.h"

namespace {

// Usage also prints this text after its error line, so it has to end with a newline.
constexpr const char* kHelp =
    "Usage: gamedata-server [--config FILE] [--listen ADDR] [--port N] [--store URL]\n"
    "                       [--data-dir DIR] [--help]\n"
    "\n"
    "Serves the game's reports (GET /megastompapp/<table>), its remote config\n"
    "(GET /megastompapp/remote_config), ad fills (GET /ads/v1/fill), attribution events\n"
    "(POST /attribution/v1/events), /healthz and the makers' dashboard (/dashboard).\n"
    "\n"
    "  --config FILE   the settings file (JSON, see docs/server.md); without it the\n"
    "                  built-in defaults\n"
    "  --listen ADDR   the address to listen on (default 127.0.0.1)\n"
    "  --port N        the port (default 8787; 0 picks a free one)\n"
    "  --store URL     sqlite:<path> or postgresql://... (default\n"
    "                  sqlite:<data dir>/gamedata.sqlite)\n"
    "  --data-dir DIR  where the default SQLite store lives (default .)\n"
    "  --help          this text\n"
    "\n"
    "The admin token of the dashboard comes from GDS_ADMIN_TOKEN or the setting\n"
    "admin_token (the environment wins); with neither the dashboard answers 503.\n"
    "SIGINT or SIGTERM stops the server after writing every queued report.\n";

// Returns 2 so that main can end with "return Usage(...)". A bad command line thus exits with 2,
// while a settings file or server that fails exits with 1. The text goes to stderr, unlike --help,
// which prints to stdout and exits with 0.
int Usage(const char* why) {
  std::fprintf(stderr, "gamedata-server: %s\n%s", why, kHelp);
  return 2;
}

}  // namespace

// Flags are first collected in locals and applied after the settings file is loaded, so they
// override the file wherever --config stands on the command line.
int main(int argc, char** argv) {
  gds::ServerOptions options;
  std::string config, listen, store, dataDir;
  // -1 means no --port was given; 0 cannot serve for that, being a valid request for a free port.
  int port = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument whatever it looks like and moves i past it: "--listen --port" makes
    // "--port" the address.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string text;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (arg == "--config") {
      if (!value(config)) return Usage("--config needs a file");
    } else if (arg == "--listen") {
      if (!value(listen)) return Usage("--listen needs an address");
    } else if (arg == "--store") {
      if (!value(store)) return Usage("--store needs a URL");
    } else if (arg == "--data-dir") {
      if (!value(dataDir)) return Usage("--data-dir needs a directory");
    } else if (arg == "--port") {
      if (!value(text)) return Usage("--port needs a number");
      char* end = nullptr;
      const long n = std::strtol(text.c_str(), &end, 10);
      // "" and "abc" leave end at the start, "80x" leaves it on the 'x', and a number too large
      // for long comes back clamped, so the range test refuses it.
      if (end == text.c_str() || *end != '\0' || n < 0 || n > 65535) {
        return Usage("--port needs a number from 0 to 65535");
      }
      port = static_cast<int>(n);
    } else {
      return Usage(("unknown argument " + arg).c_str());
    }
  }
  if (!config.empty() && !gds::LoadServerSettings(config, options)) return 1;
  if (!listen.empty()) options.listenAddress = listen;
  if (port >= 0) options.port = port;
  if (!store.empty()) options.storeUrl = store;
  if (!dataDir.empty()) options.dataDir = dataDir;
  // An empty variable counts as unset and leaves the file's token in place.
  if (const char* env = std::getenv("GDS_ADMIN_TOKEN"); env != nullptr && *env != '\0') {
    options.adminToken = env;
  }

  // The signals are taken by a watcher thread, never by a handler inside a request.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // New threads inherit this mask, so it must be set before any are started; an unblocked thread
  // could take SIGINT's default action and end the process without Stop().
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  gds::Server server(options);
  if (!server.Start()) return 1;
  const std::string url = gds::StoreUrlOf(options);
  const std::string kind = url.rfind("sqlite:", 0) == 0 ? "sqlite" : "postgresql";
  // server.port() is printed because options.port may still be 0.
  std::fprintf(stderr, "gamedata-server: listening on http://%s:%d/ with the %s store\n",
               options.listenAddress.c_str(), server.port(), kind.c_str());

  std::thread watcher([&server, signals] {
    int sig = 0;
    sigwait(&signals, &sig);
    std::fprintf(stderr, "gamedata-server: stopping (%s); writing what is queued\n",
                 sig == SIGINT ? "SIGINT" : "SIGTERM");
    server.Stop();
  });
  // The watcher refers to server, so it is joined before server goes out of scope.
  server.Wait();
  watcher.join();
  std::fputs("gamedata-server: stopped\n", stderr);
  return 0;
}
