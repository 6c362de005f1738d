// game/core: the player's progress in the preference store, and every rule over it.
//
// Contract
// - Typed accessors for the keys several parts of the game share (default 0 for every one):
//   "current_scene" (runner template index), "current_scene_text" (levels completed in both
//   runner modes; the level shown to the player is this + 1), "current_scene_number"
//   (transform template index), "current_scene_no_text" (transform levels completed),
//   "LifeTimeScore" (coin balance), "TotalCoinsCount", "TotalTime", "nextPackIndex",
//   "DomainId", "CrossPromoAdCounter", "AdCounter", "IntAdCounter" (interstitial reads
//   default to its start value 100000 only where the caller says so). No other file spells
//   these keys; the k*Key names are for log lines and tests.
// - The scene rule works on "current_scene_text". After a won runner level the count has
//   already been raised by one; with k = count + 1: k a multiple of 4 -> the boss fight, else k
//   a multiple of 3 -> the transform runner, else the next runner level. After a won transform
//   level (count raised): count + 1 a multiple of 4 -> the boss fight, else the runner with its
//   template index unchanged. After a boss fight: the next runner level. A lost runner level
//   reloads the runner. These functions are pure.
// - Template wrap: the next index is current + 1, or `wrap` once that reaches the template
//   count. The runner wraps to 2 at the number of its level templates; the transform runner's
//   wrap value depends on the button that ends its level (0 or 2).
// - Counter steps: CountRunnerWin adds 1 to "current_scene_text"; CountTransformWin adds 1 to
//   "current_scene_no_text" and then to "current_scene_text". Both return the new
//   "current_scene_text". Each step saturates (see below).
// - Coin and counter arithmetic saturates: SaturatingAdd and SaturatingMultiply return the exact
//   result clamped to [0, INT_MAX], so a balance or counter never wraps and never goes
//   negative. When the result is clamped and `what` is given, one warning line names it and the
//   amount lost. Every coin and counter addition in the game goes through them.
// - Main thread only (the preference store's rule).
#pragma once

namespace gs::progress {

inline constexpr const char* kCurrentSceneKey = "current_scene";
inline constexpr const char* kCurrentSceneTextKey = "current_scene_text";
inline constexpr const char* kCurrentSceneNumberKey = "current_scene_number";
inline constexpr const char* kCurrentSceneNoTextKey = "current_scene_no_text";
inline constexpr const char* kBalanceKey = "LifeTimeScore";
inline constexpr const char* kTotalCoinsCountKey = "TotalCoinsCount";
inline constexpr const char* kTotalTimeKey = "TotalTime";
inline constexpr const char* kNextPackIndexKey = "nextPackIndex";
inline constexpr const char* kDomainIdKey = "DomainId";
inline constexpr const char* kCrossPromoAdCounterKey = "CrossPromoAdCounter";
inline constexpr const char* kAdCounterKey = "AdCounter";
inline constexpr const char* kIntAdCounterKey = "IntAdCounter";

// ---- Coin and counter arithmetic.
int SaturatingAdd(int a, int b, const char* what = nullptr);
int SaturatingMultiply(int a, int b, const char* what = nullptr);

// ---- Keys.
int CurrentScene();
void SetCurrentScene(int index);
int CurrentSceneText();
void SetCurrentSceneText(int count);
int CurrentSceneNumber();
void SetCurrentSceneNumber(int index);
int CurrentSceneNoText();
void SetCurrentSceneNoText(int count);

int Balance();
void SetBalance(int coins);
int TotalCoinsCount();
void SetTotalCoinsCount(int coins);
int TotalTime();
void SetTotalTime(int seconds);
int NextPackIndex();
void SetNextPackIndex(int index);

bool HasDomainId();
int DomainId();
void SetDomainId(int id);

int CrossPromoAdCounter(int fallback = 0);
void SetCrossPromoAdCounter(int count);
int AdCounter(int fallback = 0);
void SetAdCounter(int count);
int IntAdCounter(int fallback = 0);
void SetIntAdCounter(int count);

// ---- The scene rule.
enum class SceneStep {
  NextRunnerLevel,  // advance "current_scene", then load the runner scene
  Runner,           // load the runner scene with the counters as they are
  Transform,        // load the transform runner
  Boss,             // load the boss fight
};

SceneStep NextSceneAfterRunnerWin(int currentSceneText);
SceneStep NextSceneAfterTransformWin(int currentSceneText);
SceneStep NextSceneAfterBossWin();
SceneStep NextSceneAfterRunnerLoss();
// "next_runner_level", "runner", "transform", "boss" (trace and test output).
const char* StepName(SceneStep step);

// ---- Template wrap.
int NextTemplateIndex(int current, int templateCount, int wrap);
// The runner's next template index: current + 1, or 2 once that reaches levelCount.
int NextRunnerLevelIndex(int current, int levelCount);
// Stores "current_scene" = NextRunnerLevelIndex(current, levelCount); true when it wrapped.
bool AdvanceRunnerLevel(int current, int levelCount);
// Stores "current_scene_number" = NextTemplateIndex(current, templateCount, wrap).
void AdvanceTransformLevel(int current, int templateCount, int wrap);

// ---- Counter steps.
int CountRunnerWin();
int CountTransformWin();

// ---- Hand-card market
// "HandCard<id>" (1 unlocked, 0 locked; default 0), "HandCardSetup" (1 once the first-visit
// states were written), "SelectedHandId" (the chosen hand; absent until one is chosen), and
// "GameOpenCount": how many times the game was opened (CountGameOpen, once per launch when
// loading completes; saturating). Returns the new count.
inline constexpr const char* kHandCardKeyPrefix = "HandCard";
inline constexpr const char* kHandCardSetupKey = "HandCardSetup";
inline constexpr const char* kSelectedHandIdKey = "SelectedHandId";
inline constexpr const char* kGameOpenCountKey = "GameOpenCount";
int HandCardStatus(int handId);
void SetHandCardStatus(int handId, int status);
int HandCardSetup();
void SetHandCardSetup(int done);
bool HasSelectedHandId();
int SelectedHandId();
void SetSelectedHandId(int handId);
int GameOpenCount();
int CountGameOpen();
// ---- Keys and key rewards
// "puzzleGameUnlockedKeysAmount", the progress board's key count: absent reads as 2; a stored
// value outside 0..kMaxUnlockedKeys reads clamped into it (one warning). The setter clamps too.
inline constexpr const char* kUnlockedKeysAmountKey = "puzzleGameUnlockedKeysAmount";
inline constexpr int kMaxUnlockedKeys = 3;
inline constexpr int kDefaultUnlockedKeys = 2;
int UnlockedKeysAmount();
void SetUnlockedKeysAmount(int keys);

// ---- Progress board
// The board's keys: the same count as UnlockedKeysAmount / SetUnlockedKeysAmount.
int BoardKeys();
void SetBoardKeys(int keys);

}  // namespace gs::progress

// ---- unlock by percentage
namespace gs::progress {

inline constexpr const char* kUnlockPercentageKey = "unlockPercentage";
inline constexpr const char* kCurrentPackIndexKey = "currentPackIndex";

// The percentage of the reward item being filled (absent reads 0); one value for both modes'
// unlock panels.
int UnlockPercentage();
void SetUnlockPercentage(int percent);
// The main unlock panel's item index; `fallback` when the key is absent.
int CurrentPackIndex(int fallback);
void SetCurrentPackIndex(int index);

}  // namespace gs::progress

// ---- haptics
namespace gs::progress {

inline constexpr const char* kHapticsEnabledKey = "HapticsEnabled";

// The player's haptics toggle: 1 on (also when absent), 0 off.
bool HapticsEnabled();
void SetHapticsEnabled(bool on);

}  // namespace gs::progress

// ---- dino swap
namespace gs::progress {

// The swap runner keeps its own level number. It does not share the runner's "current_scene"
// and "current_scene_text", so playing it never moves the runner's progress.
inline constexpr const char* kSwapLevelKey = "current_scene_swap";
inline constexpr const char* kSelectedCharacterKey = "selectedCharacter";

// The swap runner's level number (absent reads 0); the level shown is this + 1.
int SwapLevel();
void SetSwapLevel(int level);
int SelectedCharacter();
void SetSelectedCharacter(int index);

}  // namespace gs::progress
