// The dino-defence field, the game's heaviest scene, against the runner measured in the same
// run:
// - defense_field/subject: one headless engine frame (update, the crowd's walk and contacts) of
//   the scene "Dino_defense" with a full field: 300 small dinosaurs per side, taken from the
//   crowd's pools (as the spawners release them) and set out in two blocks in front of the
//   towers, so they walk and multiply at the gate while it is measured, and meet in its last
//   frames. defense_field/peer: one headless frame of the runner "Gorgostomp" played by the
//   built-in bot. Both report the heap allocations per frame ("allocs_per_op"), the subject the dinosaurs on the field before and after
//   ("dinos_start", "dinos_end").
// - defense_draw/subject and defense_draw/peer: the same two scenes with the GL renderer on
//   the offscreen driver (each frame waits for the GPU), reporting the draw calls and mesh
//   instances of the last frame ("draw_calls", "instances").
//
// Allocations are counted by the app's counting allocator (bench/alloc_count.h).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/autoplay.h"
#include "app/run.h"
#include "app/settings.h"
#include "bench/alloc_count.h"
#include "bench/bench_draw.h"
#include "bench/bench_game.h"
#include "engine/core/log.h"
#include "engine/render/render.h"
#include "engine/runtime/runtime.h"
#include "game/core/services.h"
#include "game/defense/defense_crowd.h"
#include "game/defense/enemy_spawner.h"
#include "game/defense/player_controller_spawner.h"
#include "game/defense/player_mover_defense.h"

namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr int kPerSide = 300;
constexpr int kWarmFrames = 300;    // the runner bot is past the start screen and running
constexpr int kMeasuredFrames = 120;  // two seconds: the blocks walk, the gates multiply, they
                                      // have not met yet (a full field throughout)

using gs_bench::Game;

// The field: `perSide` dinosaurs of each side from the spawners' own templates, in blocks of
// rows 0.6 m apart across the lane, the player's from 1.5 m in front of its tower, the enemy's
// likewise in front of theirs (facing the player, as the enemy's spawner turns them).
bool FillField(int perSide, std::string& error) {
  auto* player = eng::FindObjectOfType<dino_defense::playerControllerSpawner>();
  auto* foe = eng::FindObjectOfType<dino_defense::enemySpawner>();
  auto* crowd = dino_defense::DefenseCrowd::Current();
  if (!player || !foe || !crowd) {
    error = "the defence scene has no spawners or no crowd";
    return false;
  }
  constexpr int kAcross = 15;
  constexpr float kSpacing = 0.6f;
  const eng::Vector3 p = player->transform()->position();
  const eng::Vector3 e = foe->transform()->position();
  for (int i = 0; i < perSide; ++i) {
    const float x = (static_cast<float>(i % kAcross) - (kAcross - 1) * 0.5f) * kSpacing;
    const float row = 1.5f + static_cast<float>(i / kAcross) * kSpacing * 0.5f;
    if (!crowd->Spawn(dino_defense::kSmallDino, {x, p.y, p.z + row},
                      eng::Quaternion::identity()) ||
        !crowd->Spawn(dino_defense::kEnemyDino, {x, e.y, e.z - row}, foe->minionRotation)) {
      error = "the crowd has no dinosaur templates";
      return false;
    }
  }
  return true;
}

int DinosOnField() {
  return static_cast<int>(eng::FindObjectsOfType<dino_defense::PlayerMoverDefense>().size());
}

// Runs the scene a little, fills the defence field when asked; false with `error` when the
// scene cannot be set up.
bool SetUp(Game& game, bool defense, bool drawn, std::string& error) {
  eng::Log::SetStderrLevel(eng::LogLevel::Error);
  if (!game.Start(defense ? "Dino_defense" : "Gorgostomp", error, drawn)) return false;
  if (!defense) {
    gs::app::AutoplayBot::Attach(gs::app::AutoplaySettingsFromConfig());
    for (int i = 0; i < kWarmFrames; ++i) game.engine().Frame(kDt);
    return true;
  }
  // The pools are sized for a played level; this field is larger, so they get room for both
  // blocks and a gate's copies of every dinosaur before it is filled and measured.
  if (auto* crowd = dino_defense::DefenseCrowd::Current()) {
    crowd->Reserve(dino_defense::kSmallDino, kPerSide * 4);
    crowd->Reserve(dino_defense::kEnemyDino, kPerSide + 64);
  }
  for (int i = 0; i < 10; ++i) game.engine().Frame(kDt);
  if (!FillField(kPerSide, error)) return false;
  game.engine().Frame(kDt);  // the new dinosaurs have started
  return true;
}

void HeadlessFrames(benchmark::State& state, bool defense) {
  std::string error;
  Game game;
  if (!SetUp(game, defense, /*drawn=*/false, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (defense) state.counters["dinos_start"] = DinosOnField();
  gs_bench::AllocCount allocs;
  allocs.Start();
  for (auto _ : state) game.engine().Frame(kDt);
  state.counters["allocs_per_op"] =
      static_cast<double>(allocs.Stop()) / static_cast<double>(state.iterations());
  if (defense) state.counters["dinos_end"] = DinosOnField();
}

void DrawnFrames(benchmark::State& state, bool defense) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string error;
  Game game;
  if (!SetUp(game, defense, /*drawn=*/true, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  gs_bench::DrawFrames(game.engine(), state, kDt, [&](const eng::GLRenderer& renderer) {
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["instances"] = renderer.stats().instances;
  });
}

}  // namespace

BENCHMARK_CAPTURE(HeadlessFrames, subject, true)
    ->Name("defense_field/subject")->Iterations(kMeasuredFrames)->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HeadlessFrames, peer, false)
    ->Name("defense_field/peer")->Iterations(kMeasuredFrames)->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DrawnFrames, subject, true)
    ->Name("defense_draw/subject")->Iterations(kMeasuredFrames / 4)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawnFrames, peer, false)
    ->Name("defense_draw/peer")->Iterations(kMeasuredFrames / 4)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
