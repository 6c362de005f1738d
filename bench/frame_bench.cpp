// The runner's own frame, headless, at the game's fixed step (1/60 s):
// - runner_frame/subject: one engine frame of the runner "Gorgostomp" on its first level, the
//   run under way (the bot pressed PLAY and steered for a while, then let go: nobody touches the
//   screen while it is measured). Counts the heap allocations per frame ("allocs_per_op").
// - runner_bot/subject: the same frames with the bot still playing; runner_bot/peer: the same
//   setup without it (the frame of runner_frame/subject, measured beside it).
// - level_realtime/subject: one whole level played by the bot, from the first frame of the
//   loaded scene (the level is spawned in it) to the level's end; "realtime_x" is the game
//   seconds played over the wall seconds those frames took (the launch before is cold start's).
//
// Allocations are counted by the app's counting allocator (bench/alloc_count.h).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/autoplay.h"
#include "bench/alloc_count.h"
#include "bench/bench_game.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/runtime/runtime.h"
#include "game/runner/game_manager.h"

namespace {

using gs_bench::Game;

constexpr double kDt = 1.0 / 60.0;
constexpr int kWarmFrames = 300;      // past the start screen, the run is under way
constexpr int kMeasuredFrames = 600;  // ten seconds of the run, well before its end
constexpr int kMaxLevelFrames = 60 * 600;  // a level that has not ended in ten minutes failed

// An input backend that never touches the screen.
class NoHands : public eng::InputBackend {
 public:
  void Collect(double, std::vector<eng::InputEvent>&) override {}
};

bool StartRunner(Game& game, std::string& error) {
  eng::Log::SetStderrLevel(eng::LogLevel::Error);
  if (!game.Start("Gorgostomp", error)) return false;
  gs::app::AutoplayBot::Attach(gs::app::AutoplaySettingsFromConfig());
  for (int i = 0; i < kWarmFrames; ++i) game.engine().Frame(kDt);
  Gorgostomp::GameManager* gm = Gorgostomp::GameManager::Instance.get();
  if (!gm || !gm->StartGame || gm->GameOver) {
    error = "the runner's level is not under way after the warm-up";
    return false;
  }
  return true;
}

void RunnerFrames(benchmark::State& state, bool bot) {
  std::string error;
  Game game;
  if (!StartRunner(game, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (!bot) eng::InputSystem::Current()->SetBackend(std::make_unique<NoHands>());
  for (int i = 0; i < 10; ++i) game.engine().Frame(kDt);  // the finger is lifted
  gs_bench::AllocCount allocs;
  allocs.Start();
  for (auto _ : state) game.engine().Frame(kDt);
  state.counters["allocs_per_op"] =
      static_cast<double>(allocs.Stop()) / static_cast<double>(state.iterations());
  Gorgostomp::GameManager* gm = Gorgostomp::GameManager::Instance.get();
  if (!gm || !gm->StartGame) state.SkipWithError("the run ended while it was measured");
}

// Each iteration plays one whole level from a fresh launch; realtime_x is the game time of all of
// them over their wall time, so one slow run on a shared machine does not decide the figure.
void LevelRealtime(benchmark::State& state) {
  double gameSeconds = 0.0;
  double wallSeconds = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string error;
    auto game = std::make_unique<Game>();
    eng::Log::SetStderrLevel(eng::LogLevel::Error);
    bool ended = false;
    const uint64_t sub =
        Gorgostomp::GameManager::OnLevelEndEvent.Add([&ended] { ended = true; });
    const bool started = game->Start("Gorgostomp", error) &&
                         gs::app::AutoplayBot::Attach(gs::app::AutoplaySettingsFromConfig());
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    int frames = 0;
    if (started) {
      while (!ended && frames < kMaxLevelFrames) {
        game->engine().Frame(kDt);
        ++frames;
      }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    Gorgostomp::GameManager::OnLevelEndEvent.Remove(sub);
    game.reset();
    state.ResumeTiming();
    if (!ended) {
      state.SkipWithError(error.empty() ? "the level did not end" : error.c_str());
      return;
    }
    gameSeconds += frames * kDt;
    wallSeconds += wall;
  }
  state.counters["realtime_x"] = gameSeconds / wallSeconds;
  state.counters["level_seconds"] = gameSeconds / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK_CAPTURE(RunnerFrames, frame, false)
    ->Name("runner_frame/subject")->Iterations(kMeasuredFrames)->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunnerFrames, bot, true)
    ->Name("runner_bot/subject")->Iterations(kMeasuredFrames)->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunnerFrames, nobot, false)
    ->Name("runner_bot/peer")->Iterations(kMeasuredFrames)->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(LevelRealtime)->Name("level_realtime/subject")->Iterations(5)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
