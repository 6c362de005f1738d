#include "app/run.h"

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/autoplay.h"
#include "app/dev_overlay/dev_overlay.h"
#include "app/demo_scene.h"
#include "app/gallery_scene.h"
#include "game/content/idfa_prompt.h"
#include "app/script.h"
#include "app/settings.h"
#include "app/stats.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/window_loop.h"
#include "game/content/content.h"
#include "game/core/services.h"
#include "platform/device/device.h"
#include "platform/haptics/haptics.h"
#include "platform/http/http.h"
#include "platform/process/process.h"

namespace gs::app {

namespace {

std::atomic<bool> g_stopSignal{false};

extern "C" void OnStopSignal(int) {
  g_stopSignal.store(true);
}

void InstallStopHandlers() {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested() {
  return g_stopSignal.load() || eng::Application::quitRequested();
}

uint32_t ClockSeed() {
  auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  return static_cast<uint32_t>(ticks) ^ static_cast<uint32_t>(static_cast<uint64_t>(ticks) >> 32);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "gorgostomp: %s\n", message.c_str());
  return 2;
}

}  // namespace

std::optional<int64_t> FramesToRun(const Options& o) {
  if (o.frames) return *o.frames;
  if (!o.seconds) return std::nullopt;
  // The small tolerance keeps 3 s at 1/60 s at 180 frames, not 181 from rounding noise.
  return static_cast<int64_t>(std::ceil(*o.seconds / o.dt - 1e-9));
}

bool ResolveDataDir(const std::string& given, std::string& out, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (given.empty()) {
    char* pref = SDL_GetPrefPath("Morvik", "Gorgostomp");
    if (!pref) {
      error = std::string("cannot find or create the data folder (") + SDL_GetError() +
              "); give one with --data-dir DIR";
      return false;
    }
    out = pref;
    SDL_free(pref);
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return true;
  }
  fs::path dir = fs::absolute(given, ec);
  if (ec) dir = given;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) {
    error = "cannot use '" + given + "' as the data folder" +
            (fs::exists(dir) ? " (it is not a folder)" : " (it cannot be created)");
    return false;
  }
  out = dir.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return true;
}

// A screenshot goes into its folder (created if missing) at the end of a run that may be long:
// a path that can never be written is a mistake on the command line, found before the run.
bool ScreenshotWritable(const std::string& file, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path parent = fs::path(file).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  std::string why;
  if (fs::is_directory(file, ec)) {
    why = "it is a folder";
  } else if (!parent.empty() && !fs::is_directory(parent, ec)) {
    why = "its folder '" + parent.string() + "' cannot be created";
  } else if (access(parent.empty() ? "." : parent.c_str(), W_OK) != 0) {
    why = std::strerror(errno);
  }
  if (why.empty()) return true;
  error = "cannot write the screenshot '" + file + "' (" + why + ")";
  return false;
}

void RegisterScenes() {
  // The game's templates, scenes and build order (the loader first), and the engine demo,
  // and the model gallery, which are reachable with --scene Demo / --scene Gallery only.
  gs::content::RegisterAll();
  RegisterDemoScene();
  RegisterGalleryScene();
  // The tracking prompt over a backdrop, for looking at it (--scene IDFAPrompt).
  gs::content::RegisterIDFAPromptScene();
}

// `stats` (may be null) gets every frame's figures.
int RunHeadless(eng::Engine& engine, const Options& o, RunStats* stats) {
  if (!o.screenshotFile.empty()) {
    eng::Log::Warn("--screenshot needs the window; a headless run takes none");
  }
  const std::optional<int64_t> frames = FramesToRun(o);
  for (int64_t i = 0; !frames || i < *frames; ++i) {
    if (StopRequested()) break;
    if (stats) stats->BeginFrame();
    plat::Haptics::Shared().Tick();  // pattern steps and gamepad hot-plug
    engine.Frame(o.dt);
    if (stats) stats->EndFrame(-1);  // headless: nothing is drawn
  }
  if (g_stopSignal.load()) eng::Log::Info("stopped by a signal; shutting down");
  return 0;
}

// The real window: the GL renderer, SDL input and, when a sound device exists, the mixer.
int RunWindowed(eng::Engine& engine, const Options& o, RunStats* stats) {
  eng::WindowLoopOptions w;
  w.seconds = o.seconds;
  w.frames = o.frames;
  w.screenshotFile = o.screenshotFile;
  w.screenshotAt = o.screenshotAt.value_or(0.0);
  if (o.dtGiven) w.fixedDt = o.dt;
  w.beforeFrame = [](double) { plat::Haptics::Shared().Tick(); };  // patterns and hot-plug
  // The developer overlay hooks in only where it is allowed (debug builds or debug_keys).
  DevOverlay overlay(DevOverlay::FromSettings(o.traceFile));
  overlay.Install(w);
  if (stats) {
    // A frame is measured from before the engine's frame to after its render (the overlay's
    // drawing included), without the buffer swap's wait.
    w.beforeFrame = [stats, before = std::move(w.beforeFrame)](double dt) {
      stats->BeginFrame();
      if (before) before(dt);
    };
    w.afterRender = [stats, after = std::move(w.afterRender)](eng::Window& window, double dt) {
      if (after) after(window, dt);
      const eng::Renderer* renderer = eng::Renderer::Current();
      stats->EndFrame(renderer ? renderer->drawCallsLastFrame() : -1);
    };
  }
  eng::Audio::SetBackend(eng::MixerAudioBackend::Create());
  int code = eng::RunWindowLoop(engine, w);
  eng::Audio::SetBackend(nullptr);  // closes the mixer before SDL goes
  return code;
}

int Run(const Options& o) {
  std::string error;

  const std::string settingsPath = o.configFile.empty() ? DefaultSettingsPath() : o.configFile;
  if (!LoadSettings(settingsPath, o.sets, error)) return Fail(error);
  if (!o.openedByNotification.empty()) {
    eng::Settings::Set("notification.opened_by", o.openedByNotification);
  }
  eng::Application::version = eng::Settings::GetString("app.version", "1.0.0");
  eng::Application::identifier =
      eng::Settings::GetString("app.identifier", "com.morvik.gorgostomp");

  std::string dataDir;
  if (!ResolveDataDir(o.dataDir, dataDir, error)) return Fail(error);

  RegisterScenes();
  const std::string scene = o.scene.empty() ? eng::SceneManager::NameOfBuildIndex(0) : o.scene;
  if (!eng::SceneManager::HasScene(scene)) {
    std::string known;
    for (int i = 0; i < eng::SceneManager::sceneCountInBuildSettings(); ++i) {
      known += (i ? ", " : "") + eng::SceneManager::NameOfBuildIndex(i);
    }
    return Fail("unknown scene '" + scene + "' (scenes: " + known + ")");
  }

  ScriptPlayer script;
  if (!o.scriptFile.empty() && !script.Load(o.scriptFile, error)) return Fail(error);

  if (!o.traceFile.empty() && !eng::Trace::Open(o.traceFile)) {
    const int why = errno;
    const std::string reason =
        why == ENXIO ? "it is a FIFO that no process reads" : std::strerror(why);
    return Fail("cannot write the trace file '" + o.traceFile + "' (" + reason + ")");
  }

  if (!o.headless && !o.screenshotFile.empty() && !ScreenshotWritable(o.screenshotFile, error)) {
    return Fail(error);
  }

  InstallStopHandlers();
  plat::Haptics::Shared().SetHeadless(o.headless);  // no event pump to report gamepads
  eng::Resources::SetSpriteSizesOnly(o.headless);   // no renderer will upload the pixels
  struct SpritePixelsBack {
    ~SpritePixelsBack() { eng::Resources::SetSpriteSizesOnly(false); }
  } spritePixelsBack;
  eng::EngineConfig config;
  config.dataDir = dataDir;
  config.seed = o.seed ? *o.seed : (o.headless ? 1u : ClockSeed());
  int code = 0;
  {
    eng::Engine engine(config);
    eng::Application::persistentDataPath = dataDir;
    plat::Device::SetPersistentDataPath(dataDir);
    // This launch's plain services; they go before the engine does.
    gs::Services services;
    script.Attach();
    if (o.autoplay) {
      if (!o.scriptFile.empty()) eng::Log::Warn("--autoplay replaces the --script input");
      AutoplayBot::Attach(AutoplaySettingsFromConfig());
    }
    if (!engine.LoadFirstScene(scene)) {
      code = Fail("the scene '" + scene + "' could not be loaded");
    } else {
      RunStats stats;
      RunStats* measured = o.stats ? &stats : nullptr;
      AllocationCounting(o.stats);
      code = o.headless ? RunHeadless(engine, o, measured) : RunWindowed(engine, o, measured);
      AllocationCounting(false);
      if (o.stats) {
        std::fputs(stats.Lines(plat::PeakResidentBytes()).c_str(), stdout);
        std::fflush(stdout);
      }
    }
    engine.Shutdown();
  }
  // Reports still in flight get a short grace period so their completions reach the trace.
  plat::HttpClient::ShutdownShared(std::chrono::milliseconds(1000));
  eng::Trace::Close();
  return code;
}

}  // namespace gs::app
