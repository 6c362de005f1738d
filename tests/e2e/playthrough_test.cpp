// The play-through check: the real game binary, headless, played by the bot, judged by its
// trace alone.
// - Every runner level template (assets/levels/*.json) started on its own at skill 1 reaches
//   its level_end within a bounded game time, without a failure.
// - A fresh install played at skill 1 for 25 levels and more goes through every scene it meets
//   by the scene rule, and no scene holds it longer than that scene's bound.
// - At skill 0 the bot fails levels, presses retry, and the same level starts again.
// - From the runner's DEFEND button the best bot wins the dino defence, gets its coins and the
//   next defence level, and goes back to the runner; the weakest loses, retries, and goes home.
// - From the runner's DINO SWAP button the best bot wins swap levels: the score screen's NEXT
//   starts the next one, its MARKET leads to the market, whose BACK returns to the swap.
// - Every transform level template started on its own at skill 1 reaches its level_end, through
//   its form gates, the power taps and the boss walls; a runner win leads into the transform
//   runner and its win on by the scene rule; the weakest bot fails there and retries.
// Every run also asks for --stats: its four figure lines are there and sane.
// Each failure says which level or scene stalled and the last things the trace shows there
// (the "run_progress" lines give the distance travelled of the track's length).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game/runner/game_manager.h"
#include "game/runner/transform/dt_collsion.h"
#include "game/runner/transform/dt_game_manager.h"
#include "game/runner/transform/dt_types.h"
#include "game/runner/scene_rule.h"
#include "tests/support/game_binary.h"
#include "tests/support/trace.h"

namespace {

using gs::testing::Json;
using gs::testing::Trace;

// One stay in a scene: the trace lines from its `scene` line up to the next one.
struct Visit {
  std::string scene;
  size_t from = 0;  // index of its `scene` line
  size_t to = 0;    // one past its last line
  double start = 0.0;
  double end = 0.0;  // when the next scene loaded, or the end of the trace
  bool last = false;

  std::vector<Json> Game(const Trace& trace, const std::string& name) const {
    std::vector<Json> out;
    for (size_t i = from; i < to; ++i) {
      const Json& j = trace.lines[i];
      if (j.value("kind", "") == "game" && j.value("name", "") == name) out.push_back(j);
    }
    return out;
  }
  // The last value stored under an int pref during the visit (`fallback` if none).
  int Pref(const Trace& trace, const std::string& key, int fallback) const {
    for (size_t i = to; i-- > from;) {
      const Json& j = trace.lines[i];
      if (j.value("kind", "") == "pref" && j.value("key", "") == key) return j.value("value", 0);
    }
    return fallback;
  }
};

// The visits of a run that lasted `runEnd` seconds of game time (the last visit lasts until then).
std::vector<Visit> Visits(const Trace& trace, double runEnd) {
  std::vector<Visit> visits;
  for (size_t i = 0; i < trace.lines.size(); ++i) {
    const Json& j = trace.lines[i];
    if (j.value("kind", "") != "scene") continue;
    if (!visits.empty()) {
      visits.back().to = i;
      visits.back().end = j.value("t", 0.0);
    }
    visits.push_back({.scene = j.value("name", ""), .from = i, .start = j.value("t", 0.0)});
  }
  if (!visits.empty()) {
    visits.back().to = trace.lines.size();
    visits.back().end = std::max(runEnd, trace.lines.back().value("t", 0.0));
    visits.back().last = true;
  }
  return visits;
}

// What a visit of a scene must lead to, from what the trace shows of it. Empty `why` and the
// name of the scene that must load next, or a reason why the visit did not end as it must.
struct Expected {
  std::string next;
  std::string why;
};

Expected AfterLoader(const Trace&, const Visit&) {
  return {.next = gs::kRunnerScene};
}

// A runner level ends in its level_end (the scene rule's step is in "next"), or in a failure
// that the retry button turns into the same level again.
Expected AfterRunner(const Trace& trace, const Visit& v) {
  // The start screen's market button leaves before the run begins.
  if (!v.Game(trace, "market_open").empty() && v.Game(trace, "level_start").empty()) {
    return {.next = gs::kMarketScene};
  }
  // So does its DINO SWAP button.
  if (!v.Game(trace, "swap_open").empty() && v.Game(trace, "level_start").empty()) {
    return {.next = gs::kSwapScene};
  }
  // So does its DEFEND button.
  if (!v.Game(trace, "defence_open").empty() && v.Game(trace, "level_start").empty()) {
    return {.next = gs::kDefenceScene};
  }
  const std::vector<Json> ends = v.Game(trace, "level_end");
  if (!ends.empty()) {
    const std::string step = ends.back().value("next", "");
    for (gs::SceneStep s : {gs::SceneStep::NextRunnerLevel, gs::SceneStep::Runner,
                            gs::SceneStep::Transform, gs::SceneStep::Boss}) {
      if (step == gs::StepName(s)) return {.next = gs::SceneNameOf(s)};
    }
    return {.why = "its level_end names an unknown next step \"" + step + "\""};
  }
  if (!v.Game(trace, "level_fail").empty()) return {.next = gs::kRunnerScene};
  return {.why = "the level neither ended nor failed"};
}

// A transform level ends in its level_end, whose step is the transform rule's for the level
// count it stored, or in a failure that the retry button turns into the same scene again.
Expected AfterTransform(const Trace& trace, const Visit& v) {
  const std::vector<Json> ends = v.Game(trace, "level_end");
  if (!ends.empty()) {
    const std::string step = ends.back().value("next", "");
    const int count = v.Pref(trace, "current_scene_text", -1);
    if (count < 0) return {.why = "the transform win stored no level count"};
    const gs::SceneStep rule = gs::NextSceneAfterTransformWin(count);
    if (step != gs::StepName(rule)) {
      return {.why = "its level_end names \"" + step + "\", the rule says \"" +
                     gs::StepName(rule) + "\" for the count " + std::to_string(count)};
    }
    return {.next = gs::SceneNameOf(rule)};
  }
  if (!v.Game(trace, "level_fail").empty()) return {.next = gs::kTransformScene};
  return {.why = "the level neither ended nor failed"};
}

// A boss fight ends in a win, which moves on by the scene rule (the transform fight goes back
// to the transform runner), or in a loss, whose retry button loads the fight again.
Expected AfterBoss(const Trace& trace, const Visit& v) {
  if (v.Game(trace, "fight_start").empty()) return {.why = "the fight never began"};
  if (!v.Game(trace, "fight_won").empty()) {
    if (v.scene == gs::kTransformBossScene) return {.next = gs::kTransformScene};
    return {.next = gs::SceneNameOf(gs::NextSceneAfterBossWin())};
  }
  if (!v.Game(trace, "fight_lost").empty()) return {.next = v.scene};
  return {.why = "the fight was neither won nor lost"};
}

// A defence battle ends in a win, whose next-level or home button goes back to the runner, or a
// loss, whose retry loads the battle again (or home, back to the runner).
Expected AfterDefence(const Trace& trace, const Visit& v) {
  if (v.Game(trace, "defence_start").empty()) return {.why = "the battle never began"};
  const std::vector<Json> ends = v.Game(trace, "defence_end");
  if (ends.empty()) return {.why = "the battle was neither won nor lost"};
  if (ends.back().value("result", "") == "win") return {.next = gs::kRunnerScene};
  return {.next = v.scene};  // the retry; the home button is judged by the test that wants it
}

// A swap run ends in a death (the scene reloads), in its swap_end (NEXT or MULTIPLY load the
// next swap level), or, after the shot, in the score screen's MARKET.
Expected AfterSwap(const Trace& trace, const Visit& v) {
  if (v.Game(trace, "swap_start").empty()) return {.why = "the swap run never began"};
  if (!v.Game(trace, "death").empty()) return {.next = gs::kSwapScene};
  if (!v.Game(trace, "swap_end").empty()) return {.next = gs::kSwapScene};
  if (!v.Game(trace, "shot").empty()) return {.next = gs::kMarketScene};
  return {.why = "the swap run neither ended nor died"};
}

// The market is left with its start or back button, both back to the runner; BACK returns to
// the swap runner when its score screen opened the market.
Expected AfterMarket(const Trace& trace, const Visit& v) {
  for (size_t i = v.from; i-- > 0;) {
    const Json& j = trace.lines[i];
    if (j.value("kind", "") != "scene") continue;
    if (j.value("name", "") == gs::kSwapScene && v.Game(trace, "hand_selected").empty()) {
      return {.next = gs::kSwapScene};
    }
    break;
  }
  return {.next = gs::kRunnerScene};
}

// Every scene the play-through may meet: how a visit must end, and the most game time it may
// take. A scene that gets built replaces its placeholder line with its own.
struct SceneCheck {
  const char* scene;
  Expected (*after)(const Trace&, const Visit&);
  double bound;  // seconds of game time
};
const SceneCheck kScenes[] = {
    {gs::kLoaderScene, AfterLoader, 10.0},
    {gs::kRunnerScene, AfterRunner, 150.0},
    {gs::kTransformScene, AfterTransform, 150.0},
    {gs::kBossScene, AfterBoss, 40.0},
    {gs::kTransformBossScene, AfterBoss, 40.0},
    {gs::kMarketScene, AfterMarket, 60.0},
    {gs::kDefenceScene, AfterDefence, 90.0},
    {gs::kSwapScene, AfterSwap, 100.0},
};

const SceneCheck* CheckFor(const std::string& scene) {
  for (const SceneCheck& c : kScenes) {
    if (scene == c.scene) return &c;
  }
  return nullptr;
}

std::string Where(const Trace& trace, const Visit& v) {
  std::string level;
  for (const Json& j : v.Game(trace, "level_start")) level = j.value("template", "");
  return "scene \"" + v.scene + "\" loaded at t=" + std::to_string(v.start) +
         (level.empty() ? "" : ", level " + level) + "; its last lines:\n" +
         Story(trace, v.from, v.to);
}

// The --stats lines of a headless run of `seconds` at 60 frames a second: every frame
// counted, figures that are numbers in their range, no draw calls.
void CheckStats(const std::string& output, double seconds) {
  std::istringstream in(output);
  std::string line;
  int found = 0;
  while (std::getline(in, line)) {
    double mean = -1, p99 = -1, allocs = -1, rss = -1;
    long long frames = -1;
    if (std::sscanf(line.c_str(), "stats: frame_ms mean=%lf p99=%lf frames=%lld", &mean, &p99,
                    &frames) == 3) {
      ++found;
      EXPECT_EQ(frames, static_cast<long long>(std::ceil(seconds * 60.0 - 1e-9))) << line;
      EXPECT_GT(mean, 0.0) << line;
      EXPECT_GT(p99, 0.0) << line;
    } else if (std::sscanf(line.c_str(), "stats: allocs_per_frame=%lf", &allocs) == 1) {
      ++found;
      EXPECT_GE(allocs, 0.0) << line;
    } else if (line == "stats: draw_calls n/a") {
      ++found;
    } else if (std::sscanf(line.c_str(), "stats: peak_rss_mb=%lf", &rss) == 1) {
      ++found;
      EXPECT_GT(rss, 0.0) << line;
    }
  }
  EXPECT_EQ(found, 4) << "the --stats lines are missing or malformed in:\n" << output;
}

// Runs the game from `index` ("current_scene"; -1 a fresh install) for `seconds` at `skill`,
// with any further settings.
Trace Play(GameRun& run, int index, const char* skill, double seconds,
           const std::vector<std::pair<std::string, std::string>>& more = {}) {
  if (index >= 0) {
    EXPECT_TRUE(run.SetPref("current_scene", std::to_string(index)));
  }
  std::vector<std::pair<std::string, std::string>> settings = {{"autoplay.skill", skill}};
  settings.insert(settings.end(), more.begin(), more.end());
  Trace trace = run.Play(seconds, settings, {"--stats"});
  EXPECT_EQ(run.exitCode(), 0) << run.output();
  EXPECT_EQ(trace.bad, 0);
  CheckStats(run.output(), seconds);
  return trace;
}

#define GAME_BINARY_OR_SKIP(var)                                        \
  const std::string var = GameBinary();                                 \
  if (var.empty()) {                                                    \
    GTEST_SKIP() << "the game binary is not built (run through ctest)"; \
  }

// ---- every level on its own ----

std::vector<std::string> LevelTemplates() {
  std::vector<std::string> ids;
  const std::filesystem::path dir = std::filesystem::path(GS_SOURCE_DIR) / "assets" / "levels";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.path().extension() == ".json") ids.push_back(entry.path().stem().string());
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

class LevelPlaythrough : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelPlaythrough, TheBestBotReachesItsLevelEnd) {
  const std::string& id = GetParam();
  GAME_BINARY_OR_SKIP(binary);
  const std::vector<std::string> ids = Gorgostomp::LevelPrefabManager().levelIdList;
  const auto it = std::find(ids.begin(), ids.end(), id);
  ASSERT_NE(it, ids.end()) << "level " << id << " is not in the runner's level id list";
  GameRun run(binary);
  const Trace trace = Play(run, static_cast<int>(it - ids.begin()), "1", 200);

  const std::vector<Json> starts = trace.Game("level_start");
  ASSERT_FALSE(starts.empty()) << "the run of level " << id << " never started:\n"
                               << Story(trace, 0, trace.lines.size());
  EXPECT_EQ(starts[0].value("template", ""), id);
  const double startedAt = starts[0].value("t", 0.0);
  for (const Json& fail : trace.Game("level_fail")) {
    ADD_FAILURE() << "the best bot failed level " << id << ": " << fail.dump();
  }
  const std::vector<Json> ends = trace.Game("level_end");
  ASSERT_FALSE(ends.empty()) << "level " << id << " did not reach its level_end in "
                             << 200.0 - startedAt << " s of play; the last lines:\n"
                             << Story(trace, 0, trace.lines.size());
  EXPECT_EQ(ends[0].value("template", ""), id);
  EXPECT_LE(ends[0].value("t", 0.0) - startedAt, 150.0) << "level " << id << " took too long";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelPlaythrough, ::testing::ValuesIn(LevelTemplates()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return "level_" + info.param;
                         });

// ---- a fresh install, level after level ----

// A fresh install played at skill 1 for `seconds` with the given settings: every visit ends as
// its scene's check says, within its bound, and at least `levels` levels are won.
void FollowTheSceneRule(const std::string& binary, double seconds, size_t levels,
                        const std::vector<std::pair<std::string, std::string>>& settings) {
  GameRun run(binary);
  const double kSeconds = seconds;
  const Trace trace = Play(run, -1, "1", kSeconds, settings);
  const std::vector<Visit> visits = Visits(trace, kSeconds - 1.0);
  ASSERT_FALSE(visits.empty());
  EXPECT_EQ(visits[0].scene, gs::kLoaderScene);

  for (size_t i = 0; i < visits.size(); ++i) {
    const Visit& v = visits[i];
    const SceneCheck* check = CheckFor(v.scene);
    ASSERT_NE(check, nullptr) << "the play-through met a scene it has no check for: "
                              << Where(trace, v);
    ASSERT_LE(v.end - v.start, check->bound)
        << "stalled for " << v.end - v.start << " s in " << Where(trace, v);
    if (v.last) break;  // cut by the end of the run
    const Expected expected = check->after(trace, v);
    ASSERT_TRUE(expected.why.empty()) << expected.why << " in " << Where(trace, v);
    ASSERT_EQ(visits[i + 1].scene, expected.next) << "the wrong scene followed " << Where(trace, v);
    // After a failure the same level is played again.
    if ((v.scene == gs::kRunnerScene || v.scene == gs::kTransformScene) &&
        v.Game(trace, "level_end").empty()) {
      const std::vector<Json> again = visits[i + 1].Game(trace, "level_start");
      const std::vector<Json> failed = v.Game(trace, "level_fail");
      if (!again.empty() && !failed.empty()) {
        EXPECT_EQ(again[0].value("template", ""), failed[0].value("template", ""));
      }
    }
  }
  EXPECT_TRUE(trace.Game("level_fail").empty()) << "the best bot failed a level";
  EXPECT_GE(trace.Game("level_end").size(), levels)
      << "fewer than " << levels << " levels were won";
}

TEST(GamePlaythrough, AFreshInstallFollowsTheSceneRuleForTwentyFiveLevels) {
  GAME_BINARY_OR_SKIP(binary);
  FollowTheSceneRule(binary, 1800.0, 25, {});
}

// The bot watches every offered ad on the shipped network (slow loads, misses, 15 s videos):
// every end screen still leads on, and every scene still ends within its bound.
TEST(GamePlaythrough, WatchingEveryAdAFreshInstallStillFollowsTheSceneRule) {
  GAME_BINARY_OR_SKIP(binary);
  FollowTheSceneRule(binary, 1200.0, 12, {{"autoplay.watch_ads", "true"}});
}

// ---- the boss fight between runner levels ----

// The visits of a run from the runner level `index` with `levelsDone` levels already won, so
// that the win takes the player to the boss fight.
std::vector<Visit> PlayIntoTheBoss(GameRun& run, int index, const char* skill, double seconds,
                                   Trace& trace) {
  EXPECT_TRUE(run.SetPref("current_scene_text", "2"));
  trace = Play(run, index, skill, seconds);
  return Visits(trace, seconds - 1.0);
}

TEST(BossPlaythrough, TheRunnerWinLeadsThroughTheFightToTheNextRunnerLevel) {
  GAME_BINARY_OR_SKIP(binary);
  GameRun run(binary);
  Trace trace;
  const std::vector<Visit> visits = PlayIntoTheBoss(run, 1, "1", 200, trace);
  const std::vector<std::string> ids = Gorgostomp::LevelPrefabManager().levelIdList;
  auto at = std::find_if(visits.begin(), visits.end(),
                         [](const Visit& v) { return v.scene == gs::kRunnerScene; });
  ASSERT_NE(at, visits.end()) << Story(trace, 0, trace.lines.size());
  const std::vector<Json> ends = at->Game(trace, "level_end");
  ASSERT_FALSE(ends.empty()) << Where(trace, *at);
  EXPECT_EQ(ends[0].value("template", ""), ids[1]);
  EXPECT_EQ(ends[0].value("next", ""), gs::StepName(gs::SceneStep::Boss));

  ASSERT_NE(++at, visits.end());
  ASSERT_EQ(at->scene, gs::kBossScene) << Where(trace, *at);
  EXPECT_EQ(at->Pref(trace, "BossNo", -1), 1) << "the first boss level shows the second boss";
  ASSERT_EQ(at->Game(trace, "fight_start").size(), 1u) << Where(trace, *at);
  std::vector<int> enemy;
  for (const Json& j : at->Game(trace, "boss_hit")) enemy.push_back(j.value("health", -1));
  EXPECT_EQ(enemy, (std::vector<int>{90, 80, 70, 60, 50, 40, 30, 20, 10, 0}));
  ASSERT_EQ(at->Game(trace, "fight_won").size(), 1u) << Where(trace, *at);
  EXPECT_TRUE(at->Game(trace, "fight_lost").empty());
  EXPECT_EQ(at->Pref(trace, "current_scene", -1), 2) << "the fight moves the runner on by one";
  EXPECT_EQ(at->Pref(trace, "current_scene_text", 3), 3) << "the fight is not a level won";

  ASSERT_NE(++at, visits.end());
  ASSERT_EQ(at->scene, gs::kRunnerScene);
  const std::vector<Json> next = at->Game(trace, "level_start");
  ASSERT_FALSE(next.empty()) << Where(trace, *at);
  EXPECT_EQ(next[0].value("template", ""), ids[2]);
}

// The weakest bot taps too slowly to beat the boss: it loses, retries, and meets the fight again
// with both bars full.
TEST(BossPlaythrough, TheWeakestBotLosesTheFightAndRetries) {
  GAME_BINARY_OR_SKIP(binary);
  GameRun run(binary);
  Trace trace;
  const std::vector<Visit> visits = PlayIntoTheBoss(run, 0, "0", 400, trace);
  auto fight = std::find_if(visits.begin(), visits.end(),
                            [](const Visit& v) { return v.scene == gs::kBossScene; });
  ASSERT_NE(fight, visits.end()) << "the weakest bot never reached the fight:\n"
                                 << Story(trace, 0, trace.lines.size());
  const std::vector<Json> lost = fight->Game(trace, "fight_lost");
  ASSERT_EQ(lost.size(), 1u) << Where(trace, *fight);
  EXPECT_TRUE(fight->Game(trace, "fight_won").empty());
  std::vector<int> player;
  for (const Json& j : fight->Game(trace, "player_hit")) player.push_back(j.value("health", -1));
  EXPECT_EQ(player, (std::vector<int>{80, 60, 40, 20, 0}));
  EXPECT_LT(fight->Game(trace, "boss_hit").size(), 10u);
  ASSERT_NE(++fight, visits.end());
  EXPECT_EQ(fight->scene, gs::kBossScene) << "the retry loads the fight again";
  const std::vector<Json> hits = fight->Game(trace, "boss_hit");
  if (!hits.empty()) {
    EXPECT_EQ(hits[0].value("health", -1), 90) << "the bars start full again";
  }
  EXPECT_EQ(fight->Game(trace, "fight_start").size(), 1u);
}

// ---- the weakest bot ----

// From level 107 (the first with killer walls) the weakest bot dies on some of them; the retry
// button brings the same level back.
TEST(GamePlaythrough, TheWeakestBotFailsAndRetriesTheSameLevel) {
  GAME_BINARY_OR_SKIP(binary);
  GameRun run(binary);
  const Trace trace = Play(run, 6, "0", 900);
  int retried = 0;
  std::string failedTemplate;
  for (const Json& j : trace.lines) {
    if (j.value("kind", "") != "game") continue;
    const std::string name = j.value("name", "");
    if (name == "level_fail") {
      failedTemplate = j.value("template", "");
    } else if (name == "level_start" && !failedTemplate.empty()) {
      EXPECT_EQ(j.value("template", ""), failedTemplate) << "a retry started another level";
      if (j.value("template", "") == failedTemplate) ++retried;
      failedTemplate.clear();
    }
  }
  EXPECT_GE(retried, 1) << "the weakest bot never failed (and retried) a level in 900 s; "
                        << trace.Game("level_end").size() << " levels won";
}

// ---- the transform runner ----

std::vector<std::string> TransformTemplates() {
  std::vector<std::string> ids;
  const std::filesystem::path dir =
      std::filesystem::path(GS_SOURCE_DIR) / "assets" / "levels" / "transform";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.path().extension() == ".json") ids.push_back(entry.path().stem().string());
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

// What the trace shows of one transform run, checked line by line: every form change starts
// from the form the last one left (the run starts as Default) and names its gate; the power
// line carries a fill and the wall limit its rule gives; the walls broken count up by one to at
// least that limit; the level_end has every field.
void CheckTransformRun(const Trace& trace, const Visit& v, const std::string& where) {
  std::string form = "Default";
  for (const Json& j : v.Game(trace, "form")) {
    EXPECT_EQ(j.value("from", ""), form) << where << ": " << j.dump();
    Gorgostomp::DTEType to;
    EXPECT_TRUE(Gorgostomp::FormFromName(j.value("to", ""), to)) << where << ": " << j.dump();
    EXPECT_FALSE(j.value("gate", "").empty()) << where << ": " << j.dump();
    form = j.value("to", "");
  }
  const std::vector<Json> power = v.Game(trace, "power");
  ASSERT_EQ(power.size(), 1u) << where;
  const double fill = power[0].value("fill", -1.0);
  const int limit = power[0].value("countLimit", -1);
  EXPECT_EQ(limit, Gorgostomp::DTCollsion::CountLimitFor(static_cast<float>(fill), 12)) << where;
  int walls = 0;
  for (const Json& j : v.Game(trace, "walls_broken")) {
    EXPECT_EQ(j.value("count", -1), ++walls) << where << ": " << j.dump();
  }
  EXPECT_GE(walls, limit) << where << ": fewer walls broken than the power asked for";
  const std::vector<Json> ends = v.Game(trace, "level_end");
  ASSERT_EQ(ends.size(), 1u) << where;
  for (const char* key : {"template", "reward", "multiplier", "payout", "next"}) {
    EXPECT_TRUE(ends[0].contains(key)) << where << ": level_end without \"" << key << "\"";
  }
}

class TransformLevelPlaythrough : public ::testing::TestWithParam<std::string> {};

TEST_P(TransformLevelPlaythrough, TheBestBotReachesItsLevelEndAtFullPower) {
  const std::string& id = GetParam();
  GAME_BINARY_OR_SKIP(binary);
  const std::vector<std::string> ids = Gorgostomp::DTLevelPrefabManager().levelIdList;
  const auto it = std::find(ids.begin(), ids.end(), id);
  ASSERT_NE(it, ids.end()) << "transform level " << id << " is not in the level id list";
  GameRun run(binary);
  ASSERT_TRUE(run.SetPref("current_scene_number", std::to_string(it - ids.begin())));
  ASSERT_TRUE(run.SetPref("current_scene_text", "1"));
  constexpr double kSeconds = 130.0;
  const Trace trace =
      run.Play(kSeconds, {{"autoplay.skill", "1"}}, {"--scene", gs::kTransformScene});
  ASSERT_EQ(run.exitCode(), 0) << run.output();
  EXPECT_EQ(trace.bad, 0);
  const std::vector<Visit> visits = Visits(trace, kSeconds - 1.0);
  ASSERT_FALSE(visits.empty());
  const Visit& v = visits[0];
  ASSERT_EQ(v.scene, gs::kTransformScene);
  const std::string name = Gorgostomp::TransformTemplateName(id);
  const std::vector<Json> starts = v.Game(trace, "level_start");
  ASSERT_FALSE(starts.empty()) << Where(trace, v);
  EXPECT_EQ(starts[0].value("template", ""), name);
  for (const Json& fail : v.Game(trace, "level_fail")) {
    ADD_FAILURE() << "the best bot failed transform level " << id << ": " << fail.dump()
                  << "\n" << Where(trace, v);
  }
  const std::vector<Json> ends = v.Game(trace, "level_end");
  ASSERT_FALSE(ends.empty()) << "transform level " << id << " did not reach its level_end; "
                             << Where(trace, v);
  EXPECT_EQ(ends[0].value("template", ""), name);
  EXPECT_LE(ends[0].value("t", 0.0) - starts[0].value("t", 0.0), 120.0) << Where(trace, v);
  CheckTransformRun(trace, v, "transform level " + id);
  EXPECT_GE(v.Game(trace, "power")[0].value("fill", 0.0), 0.9) << "the best bot taps too slowly";
  EXPECT_EQ(v.Game(trace, "power")[0].value("countLimit", 0), 17);
  // current_scene_text 1 becomes 2 with the win: 2 + 1 is no multiple of 4, back to the runner.
  EXPECT_EQ(ends[0].value("next", ""), gs::StepName(gs::SceneStep::Runner));
  ASSERT_GE(visits.size(), 2u);
  EXPECT_EQ(visits[1].scene, gs::kRunnerScene);
}

INSTANTIATE_TEST_SUITE_P(Levels, TransformLevelPlaythrough,
                         ::testing::ValuesIn(TransformTemplates()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return "transform_" + info.param;
                         });

// A runner win with the level count at 1 makes it 2 and leads into the transform runner (2 + 1
// is a multiple of 3); its win makes the count 3, and 3 + 1 is a multiple of 4: the boss fight
// follows. All of it read from the trace alone.
TEST(TransformPlaythrough, ARunnerWinLeadsThroughTheTransformRunnerToTheBoss) {
  GAME_BINARY_OR_SKIP(binary);
  GameRun run(binary);
  ASSERT_TRUE(run.SetPref("current_scene_text", "1"));
  constexpr double kSeconds = 300.0;
  const Trace trace = Play(run, 0, "1", kSeconds);
  const std::vector<Visit> visits = Visits(trace, kSeconds - 1.0);
  auto at = std::find_if(visits.begin(), visits.end(),
                         [](const Visit& v) { return v.scene == gs::kRunnerScene; });
  ASSERT_NE(at, visits.end()) << Story(trace, 0, trace.lines.size());
  const Expected afterRunner = AfterRunner(trace, *at);
  ASSERT_TRUE(afterRunner.why.empty()) << afterRunner.why << " in " << Where(trace, *at);
  ASSERT_EQ(afterRunner.next, gs::kTransformScene) << Where(trace, *at);

  ASSERT_NE(++at, visits.end());
  ASSERT_EQ(at->scene, gs::kTransformScene) << Where(trace, *at);
  ASSERT_LE(at->end - at->start, 150.0) << "stalled in " << Where(trace, *at);
  const Expected afterTransform = AfterTransform(trace, *at);
  ASSERT_TRUE(afterTransform.why.empty()) << afterTransform.why << " in " << Where(trace, *at);
  EXPECT_EQ(at->Pref(trace, "current_scene_text", -1), 3);
  EXPECT_EQ(afterTransform.next, gs::kBossScene);
  CheckTransformRun(trace, *at, "the transform level after the runner win");

  ASSERT_NE(++at, visits.end());
  EXPECT_EQ(at->scene, afterTransform.next) << "the wrong scene followed the transform win";
}

// The weakest bot picks the wrong side now and then and taps too slowly: it fails, presses
// retry, and the same template starts again.
TEST(TransformPlaythrough, TheWeakestBotFailsAndRetriesTheSameTemplate) {
  GAME_BINARY_OR_SKIP(binary);
  GameRun run(binary);
  ASSERT_TRUE(run.SetPref("current_scene_number", "6"));
  ASSERT_TRUE(run.SetPref("current_scene_text", "1"));
  const Trace trace = run.Play(200, {{"autoplay.skill", "0"}}, {"--scene", gs::kTransformScene});
  ASSERT_EQ(run.exitCode(), 0) << run.output();
  const std::vector<Visit> visits = Visits(trace, 199.0);
  int retried = 0;
  for (size_t i = 0; i + 1 < visits.size(); ++i) {
    const Visit& v = visits[i];
    if (v.scene != gs::kTransformScene) break;
    const std::vector<Json> failed = v.Game(trace, "level_fail");
    if (failed.empty()) break;
    ASSERT_EQ(visits[i + 1].scene, gs::kTransformScene) << "the retry left the transform runner";
    const std::vector<Json> again = visits[i + 1].Game(trace, "level_start");
    ASSERT_FALSE(again.empty()) << Where(trace, visits[i + 1]);
    EXPECT_EQ(again[0].value("template", ""), failed[0].value("template", ""));
    ++retried;
  }
  EXPECT_GE(retried, 1) << "the weakest bot never failed a transform level:\n"
                        << Story(trace, 0, trace.lines.size());
  for (const Json& p : trace.Game("power")) {
    EXPECT_LT(p.value("fill", 1.0), 0.5) << "the weakest bot filled the power bar: " << p.dump();
  }
}

// ---- the dino defence ----

// From the runner's DEFEND button (runner level 102, where it first shows) with the bot set to
// take it at every start screen: the visits of `seconds` of play at `skill`.
std::vector<Visit> PlayIntoTheDefence(GameRun& run, const char* skill, double seconds,
                                      Trace& trace) {
  trace = Play(run, 1, skill, seconds, {{"defense.autoplay_every", "1"}});
  return Visits(trace, seconds - 1.0);
}

// The best bot wins the first battle: 20 coins, the next defence level stored, and its
// next-level button back to the runner; the next battle starts at that level.
TEST(DefencePlaythrough, TheDefendButtonLeadsToAWinAndTheNextLevelBackInTheRunner) {
  GAME_BINARY_OR_SKIP(binary);
  GameRun run(binary);
  Trace trace;
  const std::vector<Visit> visits = PlayIntoTheDefence(run, "1", 80, trace);
  auto at = std::find_if(visits.begin(), visits.end(),
                         [](const Visit& v) { return v.scene == gs::kDefenceScene; });
  ASSERT_NE(at, visits.end()) << "the bot never pressed DEFEND:\n"
                              << Story(trace, 0, trace.lines.size());
  ASSERT_NE(at, visits.begin());
  EXPECT_EQ(std::prev(at)->scene, gs::kRunnerScene);
  EXPECT_EQ(std::prev(at)->Game(trace, "defence_open").size(), 1u);

  const std::vector<Json> start = at->Game(trace, "defence_start");
  ASSERT_EQ(start.size(), 1u) << Where(trace, *at);
  EXPECT_EQ(start[0].value("level", -1), 0);
  EXPECT_EQ(start[0].value("template", ""), "D01");
  const std::vector<Json> end = at->Game(trace, "defence_end");
  ASSERT_EQ(end.size(), 1u) << Where(trace, *at);
  EXPECT_EQ(end[0].value("result", ""), "win");
  EXPECT_EQ(end[0].value("coins", 0), 20);
  std::vector<int> enemy;
  for (const Json& j : at->Game(trace, "spawner_hit")) {
    if (j.value("side", "") == "enemy") enemy.push_back(j.value("hp", -1));
  }
  ASSERT_FALSE(enemy.empty());
  EXPECT_EQ(enemy.back(), 0) << "the enemy tower fell";
  EXPECT_EQ(at->Pref(trace, "current_Level_defense", -1), 1);
  EXPECT_EQ(at->Pref(trace, "DefenceBattleCompleteCount", -1), 2);

  ASSERT_NE(++at, visits.end());
  EXPECT_EQ(at->scene, gs::kRunnerScene) << "the next-level button goes back to the runner";
  at = std::find_if(at, visits.end(),
                    [](const Visit& v) { return v.scene == gs::kDefenceScene; });
  if (at != visits.end()) {
    const std::vector<Json> again = at->Game(trace, "defence_start");
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again[0].value("level", -1), 1);
    EXPECT_EQ(again[0].value("template", ""), "D02");
  }
}

// The weakest bot hardly sends a dinosaur: it loses, the retry loads the same battle again, and
// after the second loss its home button goes back to the runner. No coins, no level change.
TEST(DefencePlaythrough, TheWeakestBotLosesRetriesAndGoesHome) {
  GAME_BINARY_OR_SKIP(binary);
  GameRun run(binary);
  Trace trace;
  const std::vector<Visit> visits = PlayIntoTheDefence(run, "0", 70, trace);
  auto at = std::find_if(visits.begin(), visits.end(),
                         [](const Visit& v) { return v.scene == gs::kDefenceScene; });
  ASSERT_NE(at, visits.end()) << Story(trace, 0, trace.lines.size());
  for (int round = 0; round < 2; ++round, ++at) {
    ASSERT_NE(at, visits.end());
    ASSERT_EQ(at->scene, gs::kDefenceScene);
    const std::vector<Json> end = at->Game(trace, "defence_end");
    ASSERT_EQ(end.size(), 1u) << Where(trace, *at);
    EXPECT_EQ(end[0].value("result", ""), "lose");
    EXPECT_EQ(end[0].value("coins", -1), 0);
    const std::vector<Json> start = at->Game(trace, "defence_start");
    ASSERT_EQ(start.size(), 1u) << Where(trace, *at);
    EXPECT_EQ(start[0].value("level", -1), 0);
  }
  ASSERT_NE(at, visits.end());
  EXPECT_EQ(at->scene, gs::kRunnerScene) << "home after the second loss";
  for (const Json& j : trace.Of("pref")) {
    EXPECT_NE(j.value("key", ""), "current_Level_defense") << "a loss keeps the level";
  }
}

// ---- the dino swap ----

// From the runner's DINO SWAP button (taken at every start screen), the best bot wins the first
// swap level and NEXT starts the second; its win opens the market from the score screen, and
// the market's BACK returns to the swap runner. Every visit ends as its scene's check says.
TEST(SwapPlaythrough, TheScoreScreenLeadsToTheNextLevelAndToTheMarketAndBack) {
  GAME_BINARY_OR_SKIP(binary);
  GameRun run(binary);
  const double kSeconds = 170.0;
  const Trace trace = Play(run, -1, "1", kSeconds, {{"swap.autoplay_every", "1"}});
  const std::vector<Visit> visits = Visits(trace, kSeconds - 1.0);
  std::vector<std::string> swapLevels;
  bool marketFromSwap = false, backInSwap = false;
  for (size_t i = 0; i < visits.size(); ++i) {
    const Visit& v = visits[i];
    const SceneCheck* check = CheckFor(v.scene);
    ASSERT_NE(check, nullptr) << "no check for " << Where(trace, v);
    ASSERT_LE(v.end - v.start, check->bound)
        << "stalled for " << v.end - v.start << " s in " << Where(trace, v);
    if (v.scene == gs::kSwapScene) {
      for (const Json& j : v.Game(trace, "swap_start")) swapLevels.push_back(j.value("template", ""));
      EXPECT_TRUE(v.Game(trace, "death").empty()) << "the best bot died in " << Where(trace, v);
    }
    if (v.last) break;
    const Expected expected = check->after(trace, v);
    ASSERT_TRUE(expected.why.empty()) << expected.why << " in " << Where(trace, v);
    ASSERT_EQ(visits[i + 1].scene, expected.next) << "the wrong scene followed " << Where(trace, v);
    if (v.scene == gs::kSwapScene && visits[i + 1].scene == gs::kMarketScene) marketFromSwap = true;
    if (marketFromSwap && v.scene == gs::kMarketScene && visits[i + 1].scene == gs::kSwapScene) {
      backInSwap = true;
    }
  }
  ASSERT_GE(swapLevels.size(), 2u) << Story(trace, 0, trace.lines.size());
  EXPECT_EQ(swapLevels[0], "101");
  EXPECT_EQ(swapLevels[1], "102") << "NEXT starts the next swap level";
  EXPECT_TRUE(marketFromSwap) << "the second win's MARKET was not pressed\n"
                              << Story(trace, 0, trace.lines.size(), 30);
  EXPECT_TRUE(backInSwap) << "the market's BACK did not return to the swap";
}

}  // namespace
