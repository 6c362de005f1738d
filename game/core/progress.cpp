/*
 * Reads and writes the player's progress through thin wrappers over the integer preference store,
 * and holds the rules that move it forward. A win first raises its counters through saturating
 * addition. The raised count then goes to the scene rule, which picks the next step without
 * touching the store. The advance functions store the next template index, wrapped at the template
 * count. State lives in the preferences alone, so every getter reads the store again.
 */
#include "game/core/progress.h"

#include <climits>
#include <cstdint>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"

namespace gs::progress {

namespace {
int Get(const char* key, int fallback = 0) { return eng::PlayerPrefs::GetInt(key, fallback); }
void Set(const char* key, int value) { eng::PlayerPrefs::SetInt(key, value); }
// Takes the exact 64-bit result, so the range test runs before narrowing to int. The logged loss
// is signed: 5 + -8 gives -3, keeps 0 and reports -3 lost, while INT_MAX + 10 reports 10 lost. A
// null `what` clamps silently.
int Clamp(int64_t exact, const char* what) {
  const int64_t clamped = exact < 0 ? 0 : (exact > INT_MAX ? INT_MAX : exact);
  if (clamped != exact && what) {
    eng::Log::Warn(std::string(what) + ": " + std::to_string(exact) + " is out of range; kept " +
                   std::to_string(clamped) + " (" + std::to_string(exact - clamped) + " lost)");
  }
  return static_cast<int>(clamped);
}

}  // namespace

int SaturatingAdd(int a, int b, const char* what) {
  return Clamp(static_cast<int64_t>(a) + b, what);
}

// Widening one operand before multiplying keeps the product exact: 100000 * 100000 is 10000000000
// in 64 bits, then clamps to 2147483647. Casting the product instead would come after the int
// overflow.
int SaturatingMultiply(int a, int b, const char* what) {
  return Clamp(static_cast<int64_t>(a) * b, what);
}

int CurrentScene() { return Get(kCurrentSceneKey); }
void SetCurrentScene(int index) { Set(kCurrentSceneKey, index); }
int CurrentSceneText() { return Get(kCurrentSceneTextKey); }
void SetCurrentSceneText(int count) { Set(kCurrentSceneTextKey, count); }
int CurrentSceneNumber() { return Get(kCurrentSceneNumberKey); }
void SetCurrentSceneNumber(int index) { Set(kCurrentSceneNumberKey, index); }
int CurrentSceneNoText() { return Get(kCurrentSceneNoTextKey); }
void SetCurrentSceneNoText(int count) { Set(kCurrentSceneNoTextKey, count); }

int Balance() { return Get(kBalanceKey); }
void SetBalance(int coins) { Set(kBalanceKey, coins); }
int TotalCoinsCount() { return Get(kTotalCoinsCountKey); }
void SetTotalCoinsCount(int coins) { Set(kTotalCoinsCountKey, coins); }
int TotalTime() { return Get(kTotalTimeKey); }
void SetTotalTime(int seconds) { Set(kTotalTimeKey, seconds); }
int NextPackIndex() { return Get(kNextPackIndexKey); }
void SetNextPackIndex(int index) { Set(kNextPackIndexKey, index); }

// Tells an absent key from a stored 0, which DomainId() reports alike.
bool HasDomainId() { return eng::PlayerPrefs::HasKey(kDomainIdKey); }
int DomainId() { return Get(kDomainIdKey); }
void SetDomainId(int id) { Set(kDomainIdKey, id); }

int CrossPromoAdCounter(int fallback) { return Get(kCrossPromoAdCounterKey, fallback); }
void SetCrossPromoAdCounter(int count) { Set(kCrossPromoAdCounterKey, count); }
int AdCounter(int fallback) { return Get(kAdCounterKey, fallback); }
void SetAdCounter(int count) { Set(kAdCounterKey, count); }
int IntAdCounter(int fallback) { return Get(kIntAdCounterKey, fallback); }
void SetIntAdCounter(int count) { Set(kIntAdCounterKey, count); }

SceneStep NextSceneAfterRunnerWin(int currentSceneText) {
  const int k = currentSceneText + 1;
  // The boss test must come first, because multiples of 12 satisfy both tests: count 11 gives k =
  // 12 and the boss, while count 2 gives k = 3 and the transform level.
  if ((k & 3) == 0) return SceneStep::Boss;
  if (k % 3 == 0) return SceneStep::Transform;
  return SceneStep::NextRunnerLevel;
}

// Multiples of 3 are not tested, so this rule never sends a transform win straight to another
// transform level: count 5 gives Runner here, where the runner's rule gives Transform.
SceneStep NextSceneAfterTransformWin(int currentSceneText) {
  return ((currentSceneText + 1) & 3) == 0 ? SceneStep::Boss : SceneStep::Runner;
}

SceneStep NextSceneAfterBossWin() { return SceneStep::NextRunnerLevel; }

SceneStep NextSceneAfterRunnerLoss() { return SceneStep::Runner; }

const char* StepName(SceneStep step) {
  switch (step) {
    case SceneStep::NextRunnerLevel:
      return "next_runner_level";
    case SceneStep::Runner:
      return "runner";
    case SceneStep::Transform:
      return "transform";
    case SceneStep::Boss:
      return "boss";
  }
  // Reached only by a value outside the named steps, such as a cast integer.
  return "runner";
}

// With 5 templates, 3 moves to 4 and 4 moves to `wrap`. Using >= also brings back a stored index
// that is already past the end. `wrap` is returned unchecked, so the caller must pass a valid
// index.
int NextTemplateIndex(int current, int templateCount, int wrap) {
  const int next = current + 1;
  return next >= templateCount ? wrap : next;
}

// Once the end is reached, play cycles from index 2, leaving out templates 0 and 1. The wrapped
// index exists only when levelCount is above 2.
int NextRunnerLevelIndex(int current, int levelCount) {
  return NextTemplateIndex(current, levelCount, 2);
}

bool AdvanceRunnerLevel(int current, int levelCount) {
  // Repeats the end test of NextTemplateIndex, so the two must change together or the returned
  // flag will disagree with the stored index.
  const bool wraps = current + 1 >= levelCount;
  SetCurrentScene(NextRunnerLevelIndex(current, levelCount));
  return wraps;
}

void AdvanceTransformLevel(int current, int templateCount, int wrap) {
  SetCurrentSceneNumber(NextTemplateIndex(current, templateCount, wrap));
}

int CountRunnerWin() {
  const int count = SaturatingAdd(CurrentSceneText(), 1, kCurrentSceneTextKey);
  SetCurrentSceneText(count);
  return count;
}

// Raises the transform-only count and the count shared with runner wins. The shared one is
// returned because the scene rule works on it.
int CountTransformWin() {
  SetCurrentSceneNoText(SaturatingAdd(CurrentSceneNoText(), 1, kCurrentSceneNoTextKey));
  const int count = SaturatingAdd(CurrentSceneText(), 1, kCurrentSceneTextKey);
  SetCurrentSceneText(count);
  return count;
}

// ---- Hand-card market
namespace {
// The id is appended in decimal, so hand 7 uses "HandCard7". Changing the format would orphan
// statuses already stored.
std::string HandCardKey(int handId) { return kHandCardKeyPrefix + std::to_string(handId); }
}  // namespace

int HandCardStatus(int handId) { return eng::PlayerPrefs::GetInt(HandCardKey(handId), 0); }
void SetHandCardStatus(int handId, int status) {
  eng::PlayerPrefs::SetInt(HandCardKey(handId), status);
}
int HandCardSetup() { return Get(kHandCardSetupKey); }
void SetHandCardSetup(int done) { Set(kHandCardSetupKey, done); }
bool HasSelectedHandId() { return eng::PlayerPrefs::HasKey(kSelectedHandIdKey); }
int SelectedHandId() { return Get(kSelectedHandIdKey); }
void SetSelectedHandId(int handId) { Set(kSelectedHandIdKey, handId); }
int GameOpenCount() { return Get(kGameOpenCountKey); }
int CountGameOpen() {
  const int count = SaturatingAdd(GameOpenCount(), 1, kGameOpenCountKey);
  Set(kGameOpenCountKey, count);
  return count;
}

// ---- Keys and key rewards

int UnlockedKeysAmount() {
  // The clamped value is not written back, so an out-of-range entry warns on each read until the
  // setter replaces it. A stored 5 reads as 3, a stored -1 as 0.
  const int stored = eng::PlayerPrefs::GetInt(kUnlockedKeysAmountKey, kDefaultUnlockedKeys);
  if (stored >= 0 && stored <= kMaxUnlockedKeys) return stored;
  const int clamped = stored < 0 ? 0 : kMaxUnlockedKeys;
  eng::Log::Warn(std::string(kUnlockedKeysAmountKey) + " holds " + std::to_string(stored) +
                 ", read as " + std::to_string(clamped));
  return clamped;
}

// Clamps without a warning, unlike the getter: 4 is stored as 3.
void SetUnlockedKeysAmount(int keys) {
  eng::PlayerPrefs::SetInt(kUnlockedKeysAmountKey,
                           keys < 0 ? 0 : (keys > kMaxUnlockedKeys ? kMaxUnlockedKeys : keys));
}

// ---- Progress board
int BoardKeys() { return UnlockedKeysAmount(); }
void SetBoardKeys(int keys) { SetUnlockedKeysAmount(keys); }

}  // namespace gs::progress

// ---- unlock by percentage
namespace gs::progress {

int UnlockPercentage() { return Get(kUnlockPercentageKey); }
void SetUnlockPercentage(int percent) { Set(kUnlockPercentageKey, percent); }
// The fallback is only returned, not stored, so callers passing different fallbacks get different
// answers while the key is absent.
int CurrentPackIndex(int fallback) { return Get(kCurrentPackIndexKey, fallback); }
void SetCurrentPackIndex(int index) { Set(kCurrentPackIndexKey, index); }

}  // namespace gs::progress

// ---- haptics
namespace gs::progress {

// Any nonzero stored value counts as on; the setter writes only 1 or 0.
bool HapticsEnabled() { return Get(kHapticsEnabledKey, 1) != 0; }
void SetHapticsEnabled(bool on) { Set(kHapticsEnabledKey, on ? 1 : 0); }

}  // namespace gs::progress

// ---- dino swap
namespace gs::progress {

// Stored as given: no wrap rule or counter step here applies to this level, so the caller works
// out the next one.
int SwapLevel() { return Get(kSwapLevelKey); }
void SetSwapLevel(int level) { Set(kSwapLevelKey, level); }
int SelectedCharacter() { return Get(kSelectedCharacterKey); }
void SetSelectedCharacter(int index) { Set(kSelectedCharacterKey, index); }

}  // namespace gs::progress
