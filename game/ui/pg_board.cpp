/*
 * Runs one board from enabling to closing: it deals the rewards, spawns the chests, spends keys,
 * pays coins and plays the animations. OnEnable leads to InitializeAgain, which resets the deal
 * and then starts PopBackground, and the chests are spawned at the end of that routine. A tap
 * settles the deal, the key and the balance at once in OnClickedItemBtnClicked; OpenSequence and
 * CoinFly then only show what has already been stored. The key count exists twice, in the progress
 * store and as numberOfUnlockedKeys, so code that changes one has to bring the other into line
 * before loadUnlockedKeys redraws. The routines hold Refs and test them again after waiting,
 * because the board or a chest can be destroyed in the meantime.
 */
#include "game/ui/pg_board.h"

#include <algorithm>
#include <charconv>

#include "engine/core/core.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/ads/rewarded_flow.h"
#include "game/content/ui_build.h"
#include "game/core/progress.h"
#include "game/core/services.h"
#include "game/runner/storage_manager.h"
#include "game/services/logger.h"

namespace Gorgostomp {

namespace {

// Serves both as the length of the key's tween and as the wait in OpenSequence, so the copy is
// destroyed just as it reaches the chest.
constexpr float kKeyFlySeconds = 0.5f;
constexpr float kStepSeconds = 0.2f;
constexpr int kFlyingCoins = 10;

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
// Switches the whole object that carries the component, not just the component, and skips an empty
// Ref, so a template may leave a part out.
template <class T>
void Show(const eng::Ref<T>& part, bool on) {
  if (part) part->gameObject()->SetActive(on);
}

void SetSprite(eng::Image* image, const std::string& sprite) {
  if (image) gs::content::ui::Skin(image, sprite);
}

// The centre of a rect, in the local space of `space` (centre anchored).
eng::Vector2 LocalCentre(eng::RectTransform* space, eng::RectTransform* of) {
  // Stays at (0, 0), the centre of `space`, when either rect is missing.
  eng::Vector2 local{0.0f, 0.0f};
  if (space && of) space->ScreenPointToLocalPoint(of->GetWorldRect().center(), local);
  return local;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Key store

int PGBoard::getUnlockedKeysAmount() {
  return gs::progress::BoardKeys();
}

// Stores before raising the event, so a handler that reads the count gets the new one. The event
// is raised even when the clamped value equals the old one.
void PGBoard::setUnlockedKeysAmount(int amount) {
  gs::progress::SetBoardKeys(std::clamp(amount, 0, kMaxKeys));
  OnUpdateKey.Invoke();
}

// With 2 keys held, adding 3 gives 5 and stores 3. A negative sum is raised to 0 by the clamp in
// setUnlockedKeysAmount.
void PGBoard::addUnlockedKeysAmount(int amount) {
  setUnlockedKeysAmount(std::min(gs::progress::SaturatingAdd(getUnlockedKeysAmount(), amount),
                                 kMaxKeys));
}

bool PGBoard::isUnlockedKeysFulled() {
  return getUnlockedKeysAmount() == kMaxKeys;
}

// ---------------------------------------------------------------------------------------------
// Opening

void PGBoard::Awake() {
  if (!Instance) Instance = eng::Ref<PGBoard>(this);
  // Iterates over a copy, so a handler may add or remove entries in onOpenClose without
  // invalidating the loop.
  for (const auto& handler : std::vector(onOpenClose)) handler(true);
}

void PGBoard::OnDestroy() {
  // A second board never became Instance, so its end must not clear the reference to the first.
  if (Instance.get() == this) Instance = {};
  // Close has already told the handlers and set closed_. This branch covers a board destroyed by
  // another route, so that they still get exactly one false.
  if (!closed_) {
    closed_ = true;
    for (const auto& handler : std::vector(onOpenClose)) handler(false);
  }
}

// Enabling the object again starts a completely new deal, not a continuation of the old one.
void PGBoard::OnEnable() {
  InitializeAgain();
}

// Reads the constant table, not the shuffled deal, so the label shows the same top prize, 180, at
// every opening.
int PGBoard::maxReward() const {
  int best = 0;
  for (const auto& row : puzzleGameItemsArray) best = std::max(best, row[1]);
  return best;
}

// The seed must not be 0: Draw multiplies the state, so a zero state would stay zero and every
// draw would return 0.
void PGBoard::InitializeAgain() {
  // A fresh stream for every opening, seeded from the engine's generator.
  rnd = static_cast<uint32_t>(eng::Random::Range(1, 0x7ffffffe));
  // The chests of an earlier deal go first; left in the list, they would shift the positions that
  // loadAdIconOnChestButton matches with collectedItemsArray.
  for (auto& chest : itemBtn)
    if (chest) eng::Object::Destroy(chest->gameObject());
  itemBtn.clear();
  Show(unlockDragonBtn, false);
  if (lblReward) lblReward->text = std::to_string(maxReward()) + " Gems";
  // Has to precede loadUnlockedKeys, which chooses between the key slots and the video button from
  // this cached count.
  numberOfUnlockedKeys = getUnlockedKeysAmount();
  canItemOpenNow = true;
  updateCoinCounter();
  // Clears the dealt flags before loadUnlockedKeys tests them; flags left from a finished board
  // would show the all-opened button straight away.
  loadAllData();
  StartCoroutine(PopBackground());
  loadUnlockedKeys();
  if (lblNoAd) lblNoAd->gameObject()->SetActive(false);
}

// The product is taken in 64 bits because a 31-bit state times 48271 does not fit in 32. From
// state 1 the next state is 48271, and Draw(9) returns 48271 % 9 = 4. n must be positive.
int PGBoard::Draw(int n) {
  // minstd: small, repeatable from its seed, independent of every other stream.
  rnd = static_cast<uint32_t>((static_cast<uint64_t>(rnd) * 48271u) % 2147483647u);
  return static_cast<int>(rnd % static_cast<uint32_t>(n));
}

void PGBoard::loadAllData() {
  for (int i = 0; i < kChests; ++i) {
    itemsArray[i] = {puzzleGameItemsArray[i][0], puzzleGameItemsArray[i][1], 0, 0};
    // The third column is the one tested elsewhere: -1 means closed, 1 means opened.
    collectedItemsArray[i] = {-1, -1, -1};
  }
  ShuffleItem();
}

// Swaps amounts only, and a == b changes nothing, so each deal is a permutation of the same nine
// amounts and a fully opened board pays 590 in total.
void PGBoard::ShuffleItem() {
  for (int n = 0; n < kChests; ++n) {
    const int a = Draw(kChests);
    const int b = Draw(kChests);
    std::swap(itemsArray[a][1], itemsArray[b][1]);
  }
}

// The three tweens of 0.15 s add up to the 0.45 s wait, so the chests are spawned into a grid that
// has settled at full size.
eng::Routine PGBoard::PopBackground() {
  if (imgItemsBackBg) {
    eng::Transform* bg = imgItemsBackBg.get();
    bg->SetLocalScale({0.2f, 0.2f, 1.0f});
    eng::Sequence pop = eng::DOTween::Sequence();
    pop.Append(eng::DOScale(bg, {1.2f, 1.2f, 1.0f}, 0.15f))
        .Append(eng::DOScale(bg, {0.8f, 0.8f, 1.0f}, 0.15f))
        .Append(eng::DOScale(bg, {1.0f, 1.0f, 1.0f}, 0.15f))
        .SetUpdate(true)
        .SetTarget(bg->gameObject());
    co_await eng::WaitRealtime(0.45f);
    // Sets the exact final scale, whatever frame the last tween has reached when the wait ends.
    if (imgItemsBackBg) imgItemsBackBg->SetLocalScale(eng::Vector3::one());
  }
  loadAllItems();
  // Repeated here because the call made through loadUnlockedKeys during InitializeAgain can run
  // while itemBtn is still empty.
  loadAdIconOnChestButton();
}

void PGBoard::loadAllItems() {
  eng::Transform* grid = imgItemsBackBg ? imgItemsBackBg.get() : transform();
  int closed = 0;
  for (int index = 0; index < kChests; ++index) {
    eng::GameObject* go = eng::Instantiate(eng::Templates::Find(btnItems), grid, false);
    if (!go) return;  // logged by Instantiate
    go->SetActive(true);
    // The name is the chest's only record of its grid position; ButtonReward::index reads it back
    // on a tap, so renaming the object breaks the button.
    go->name = std::to_string(index);
    const eng::Vector3 p = GetItemPosition(index);
    eng::RectTransform::Of(go)->anchoredPosition = {p.x, p.y};
    auto* chest = go->GetComponent<ButtonReward>();
    if (!chest) continue;
    itemBtn.emplace_back(chest);
    eng::Ref<PGBoard> self(this);
    if (chest->button) {
      eng::Ref<ButtonReward> ref(chest);
      // Captures Refs, not raw pointers, so a click that arrives after the board or the chest is
      // gone does nothing.
      chest->button->onClick.AddListener(this, [self, ref] {
        if (self && ref) self->OnClickedItemBtnClicked(ref.get());
      });
    }
    if (collectedItemsArray[index][2] == -1) {
      Show(chest->imgLocked, true);
      Show(chest->imgUnLocked, false);
      // Staggers the entrance: chest 0 starts at once, chest 8 after 0.4 s.
      chest->LoadAnimation(index * 0.05f);
      ++closed;
      // The growing delay, 0.08 s for the first closed chest and 0.72 s for the ninth, makes the
      // pulse travel across the grid.
      StartCoroutine(Breathe(eng::Ref<ButtonReward>(chest), 0.08f * closed));
    } else {
      Show(chest->coinImage, true);
      Show(chest->lblAMount, true);
      if (chest->lblAMount) chest->lblAMount->text = std::to_string(collectedItemsArray[index][1]);
    }
  }
}

// Repeats a 2.8 s cycle: 2 s of rest, 0.4 s shrinking, 0.4 s growing back. It ends once
// OpenSequence has hidden imgLocked, or when the chest is destroyed.
eng::Routine PGBoard::Breathe(eng::Ref<ButtonReward> chest, float delay) {
  co_await eng::WaitRealtime(delay);
  while (chest && chest->imgLocked && chest->imgLocked->gameObject()->activeSelf()) {
    co_await eng::WaitRealtime(2.0f);
    if (!chest || !chest->imgLocked) co_return;
    eng::Transform* t = chest->imgLocked->transform();
    eng::DOScale(t, {0.9f, 0.9f, 1.0f}, 0.4f).SetUpdate(true).SetTarget(t->gameObject());
    co_await eng::WaitRealtime(0.4f);
    if (!chest || !chest->imgLocked) co_return;
    eng::DOScale(t, {1.0f, 1.0f, 1.0f}, 0.4f).SetUpdate(true).SetTarget(t->gameObject());
    co_await eng::WaitRealtime(0.4f);
  }
}

// Column and row are counted from the middle cell. With a chestHeight of 160 the spacing is 180
// across and 175 down, so index 0 lies at (-180, 175), index 4 at (0, 0) and index 5 at (180, 0).
eng::Vector3 PGBoard::GetItemPosition(int index) const {
  const float h = chestHeight;
  return {(h + 20.0f) * static_cast<float>(index % 3 - 1),
          (h + 15.0f) * static_cast<float>(1 - index / 3), 0.0f};
}

// ---------------------------------------------------------------------------------------------
// Keys display

void PGBoard::loadAdIconOnChestButton() {
  const bool noKeys = getUnlockedKeysAmount() <= 0;
  // Position i in itemBtn is taken as grid index i, so the list must stay in spawn order.
  for (int i = 0; i < static_cast<int>(itemBtn.size()); ++i) {
    const auto& chest = itemBtn[i];
    if (!chest) continue;
    const bool closed = collectedItemsArray[i][2] == -1;
    Show(chest->imgAdIcon, closed && noKeys);
  }
}

// Keys fill the slots from the first: with 2 left, Keyplace1 and Keyplace2 get keyActive and
// Keyplace3 gets keyDeActive. A slot or key that is not found by name is skipped.
void PGBoard::CheckKeyLeft() {
  loadAdIconOnChestButton();
  if (!KeyHolder) return;
  for (int n = 1; n <= kMaxKeys; ++n) {
    eng::Transform* slot = KeyHolder->transform()->Find("Keyplace" + std::to_string(n));
    eng::Transform* key = slot ? slot->Find("key") : nullptr;
    if (!key) continue;
    SetSprite(key->gameObject()->GetComponent<eng::Image>(),
              n <= numberOfUnlockedKeys ? keyActive : keyDeActive);
    key->gameObject()->SetActive(true);
  }
}

void PGBoard::loadUnlockedKeys() {
  CheckKeyLeft();
  const bool keys = numberOfUnlockedKeys > 0;
  Show(adWatchBtn, !keys);
  Show(tapToOpen, keys);
  SetActive(KeyHolder, keys);
  // Must come last, because it overrides the key-dependent choice made just above.
  if (isCollectCompleted()) {
    Show(tapToOpen, false);
    Show(adWatchBtn, false);
    SetActive(KeyHolder, false);
    Show(unlockDragonBtn, true);
  }
}

// Tests the dealt flags in itemsArray, which are set at the tap, so it turns true before the last
// chest's animation has played.
bool PGBoard::isCollectCompleted() const {
  for (const auto& row : itemsArray)
    if (row[2] == 0) return false;
  return true;
}

// Also returns 0 when nothing is left, so a caller has to rule that out with isCollectCompleted
// first.
int PGBoard::currentCollectableItemsIndex() const {
  for (int i = 0; i < kChests; ++i)
    if (itemsArray[i][2] == 0) return i;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Opening a chest

void PGBoard::OnClickedItemBtnClicked(ButtonReward* button) {
  if (!button) return;
  const int index = button->index();
  if (index < 0 || index >= kChests) {
    eng::Log::Warn("PGBoard: a chest button without a grid index; tap ignored");
    return;
  }
  if (collectedItemsArray[index][2] == 1 || !canItemOpenNow) return;
  if (numberOfUnlockedKeys < 1) {
    watchAds();
    return;
  }
  if (isCollectCompleted()) return;  // nine chests, nine deals: nothing is left to deal
  // Blocks further taps until OpenSequence lifts it, 0.5 s later, when the key has landed.
  canItemOpenNow = false;
  // The order of taps decides the prize, not the chest chosen. If the shuffled amounts begin 70,
  // 20, the first chest tapped pays 70 wherever it stands, and the second pays 20.
  const int r = currentCollectableItemsIndex();
  itemsArray[r][2] = 1;
  collectedItemsArray[index] = {itemsArray[r][0], itemsArray[r][1], 1};
  const int amount = itemsArray[r][1];

  // The key is spent and the coins are paid in one frame (one prefs commit).
  numberOfUnlockedKeys = std::max(0, numberOfUnlockedKeys - 1);
  setUnlockedKeysAmount(numberOfUnlockedKeys);
  StorageManager::AddTotalCoin(amount, "chest");
  eng::GameEvent("chest_opened").Int("index", index).Int("amount", amount).Emit();
  // Redraws after the count has dropped, so the spent key's slot is already empty, or the whole
  // row hidden, when the flying copy sets off.
  loadUnlockedKeys();
  StartCoroutine(OpenSequence(eng::Ref<ButtonReward>(button), amount));
}

eng::Routine PGBoard::OpenSequence(eng::Ref<ButtonReward> chest, int amount) {
  // The key just spent flies from its slot to the chest.
  eng::Ref<eng::GameObject> flyingKey;
  eng::RectTransform* self = eng::RectTransform::Of(gameObject());
  if (KeyHolder && chest) {
    // The count has already been lowered, so the spent key sat one slot further: going from 3 keys
    // to 2, the copy starts at Keyplace3.
    eng::Transform* slot =
        KeyHolder->transform()->Find("Keyplace" + std::to_string(numberOfUnlockedKeys + 1));
    eng::Transform* key = slot ? slot->Find("key") : nullptr;
    if (key) {
      eng::GameObject* copy = eng::Instantiate(eng::Templates::Find("PgBoardKeyIcon"),
                                               transform(), false);
      if (copy) {
        eng::RectTransform* rt = eng::RectTransform::Of(copy);
        rt->anchoredPosition = LocalCentre(self, eng::RectTransform::Of(key->gameObject()));
        // The slot row hides when the last key goes; the copy shows it leave all the same.
        eng::DOAnchorPos(rt, LocalCentre(self, eng::RectTransform::Of(chest->gameObject())),
                         kKeyFlySeconds)
            .SetUpdate(true)
            .SetTarget(copy);
        flyingKey = eng::Ref<eng::GameObject>(copy);
      }
    }
  }
  // Waits even when no copy was made, so the chest opens at the same pace either way.
  co_await eng::WaitRealtime(kKeyFlySeconds);
  if (flyingKey) eng::Object::Destroy(flyingKey.get());
  // Released before the chest is tested; returning first would leave the board refusing taps if
  // this chest had been destroyed.
  canItemOpenNow = true;
  if (!chest) co_return;
  Show(chest->imgLocked, false);
  Show(chest->imgUnLocked, true);
  addImageExplosion(chest.get());
  co_await eng::WaitRealtime(kStepSeconds);
  if (!chest) co_return;
  Show(chest->coinImage, true);
  Show(chest->lblAMount, true);
  Show(chest->imgUnLocked, false);
  Show(chest->imgAdIcon, false);
  if (chest->lblAMount) chest->lblAMount->text = std::to_string(amount);
  if (chest->chest) SetSprite(chest->chest->GetComponent<eng::Image>(), spritePuzzleGameSlot);
  if (chest->coinImage) {
    eng::Transform* coin = chest->coinImage->transform();
    // Remembers the resting place, so the bob ends exactly where it began.
    const eng::Vector3 at = coin->localPosition();
    eng::Sequence bob = eng::DOTween::Sequence();
    bob.Append(eng::DOLocalMove(coin, at + eng::Vector3(0.0f, 20.0f, 0.0f), 0.2f)
                   .SetEase(eng::Ease::Linear))
        .Append(eng::DOLocalMove(coin, at, 0.2f).SetEase(eng::Ease::Linear))
        .SetUpdate(true)
        .SetTarget(coin->gameObject());
  }
  // Starts about 0.7 s after the tap, while other chests can already be opened again, so two
  // flights may overlap.
  StartCoroutine(CoinFly(LocalCentre(self, eng::RectTransform::Of(chest->gameObject())),
                         kFlyingCoins));
}

// The star grows to three times its size in 0.3 s and is destroyed when that tween completes; the
// fade takes only 0.2 s, so it has ended by then.
void PGBoard::addImageExplosion(ButtonReward* btn) {
  if (!btn) return;
  eng::GameObject* blast = eng::GameObject::Create("ImgBlast");
  eng::RectTransform* rt = eng::RectTransform::Of(blast);
  blast->transform()->SetParent(btn->transform(), false);
  rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
  rt->sizeDelta = {chestHeight * 0.6f, chestHeight * 0.6f};
  auto* image = blast->AddComponent<eng::Image>();
  SetSprite(image, spriteStarBlast);
  // The blast grows from 96 to 288 units, wider than a 160-unit chest, and would otherwise catch
  // taps meant for the neighbouring buttons.
  image->raycastTarget = false;
  eng::Ref<eng::GameObject> ref(blast);
  eng::DOScale(blast->transform(), {3.0f, 3.0f, 1.0f}, 0.3f)
      .SetUpdate(true)
      .SetTarget(blast)
      .OnComplete([ref] {
        if (ref) eng::Object::Destroy(ref.get());
      });
  eng::DOFade(image, 0.7f, 0.2f).SetUpdate(true).SetTarget(blast);
}

eng::Routine PGBoard::CoinFly(eng::Vector2 from, int count) {
  // The close button stays hidden during the flight; updateCoinCounter at the end brings it back.
  Show(crossBtn, false);
  totalRemove = std::min(count, kFlyingCoins);
  eng::RectTransform* self = eng::RectTransform::Of(gameObject());
  const eng::Vector2 to = LocalCentre(self, CoinImage.get());
  const float w = static_cast<float>(eng::Screen::width), h = static_cast<float>(eng::Screen::height);
  // Scales the scatter with the screen: 640 x 1136 gives up to 100 sideways and 200 up or down,
  // and 1280 x 2272 gives 200 and 400.
  const int dx = static_cast<int>(w / 640.0f * 100.0f), dy = static_cast<int>(h / 1136.0f * 200.0f);
  std::vector<eng::Ref<eng::GameObject>> coins;
  for (int i = 0; i <= totalRemove; ++i) {
    eng::GameObject* coin = eng::Instantiate(eng::Templates::Find(resourceSprite), transform(), false);
    if (coin) {
      eng::RectTransform* rt = eng::RectTransform::Of(coin);
      rt->anchoredPosition = from;
      const eng::Vector2 scatter{
          from.x + static_cast<float>(dx > 0 ? eng::Random::Range(-dx, dx) : 0),
          from.y + static_cast<float>(dy > 0 ? eng::Random::Range(-dy, dy) : 0)};
      eng::Sequence path = eng::DOTween::Sequence();
      // The coin spreads out for 0.5 s, then flies to the counter for 1 s. The two inserted half
      // turns run during the first second of that path.
      path.Append(eng::DOAnchorPos(rt, scatter, 0.5f).SetEase(eng::Ease::Linear))
          .Append(eng::DOAnchorPos(rt, to, 1.0f))
          .Insert(0.0f, eng::DOLocalRotate(coin->transform(), {0.0f, 180.0f, 0.0f}, 0.5f))
          .Insert(0.5f, eng::DOLocalRotate(coin->transform(), {0.0f, 360.0f, 0.0f}, 0.5f,
                                           eng::RotateMode::FastBeyond360))
          .SetUpdate(true)
          .SetTarget(coin);
      coins.emplace_back(coin);
    }
    co_await eng::WaitRealtime(0.05f);
  }
  // Longer than the 1.5 s path, so even the coin spawned last has arrived before they are all
  // destroyed.
  co_await eng::WaitRealtime(2.0f);
  for (auto& coin : coins)
    if (coin) eng::Object::Destroy(coin.get());
  updateCoinCounter();
}

// Serves both the opening and the end of a coin flight, which is why it also shows the close
// button.
void PGBoard::updateCoinCounter() {
  Show(crossBtn, true);
  if (txtResCount) txtResCount->text = std::to_string(StorageManager::GetTotalCoin());
}

// ---------------------------------------------------------------------------------------------
// Keys by video

void PGBoard::watchAds() {
  if (videoPending_) return;  // one request at a time; its answer comes later
  // Set before the request goes out, so that an answer arriving within the call itself is not
  // overwritten afterwards.
  videoPending_ = true;
  if (adWatchBtn) adWatchBtn->interactable = false;
  eng::Ref<PGBoard> self(this);
  Morvik::AdViewer::instance().ShowVideoAdOrCrossPromo(
      [self](bool completed) {
        eng::GameEvent("board_keys_video").Str("result", completed ? "earned" : "refused").Emit();
        if (self) {
          self->provideContentForViewAdd(completed);
        } else if (completed) {
          // The board closed while the video played: the keys are the player's all the same.
          addUnlockedKeysAmount(kMaxKeys);
        }
      },
      "PGBoard");
}

void PGBoard::provideContentForViewAdd(bool completed) {
  // Cleared for either result, so the player can ask again after a refusal.
  videoPending_ = false;
  if (adWatchBtn) adWatchBtn->interactable = true;
  if (!completed) {
    adNotAvailable(1.0f);
    return;
  }
  Morvik::Logger::LogEvent("PGBoardInternationalAdComplete");
  addUnlockedKeysAmount(kMaxKeys);
  // The store call changes only the saved count; without this copy the next tap would still find
  // no keys and ask for another video.
  numberOfUnlockedKeys = getUnlockedKeysAmount();
  loadUnlockedKeys();
}

void PGBoard::adNotAvailable(float waitTime) {
  StartCoroutine(NoAdNote(waitTime));
}

eng::Routine PGBoard::NoAdNote(float waitTime) {
  Show(lblNoAd, true);
  co_await eng::WaitRealtime(waitTime);
  Show(lblNoAd, false);
}

// ---------------------------------------------------------------------------------------------
// Closing

void PGBoard::Close() {
  if (closed_) return;
  // Set before the handlers run, so a handler that closes the board again returns early and
  // OnDestroy does not announce the closing twice.
  closed_ = true;
  for (const auto& handler : std::vector(onOpenClose)) handler(false);
  eng::Object::Destroy(gameObject());
}

void PGBoard::crossCallBack() { Close(); }
void PGBoard::btnPlusCallBack() { Close(); }

// ---------------------------------------------------------------------------------------------
// ButtonReward

int ButtonReward::index() const {
  const std::string& name = gameObject()->name;
  int value = -1;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
  // The whole name must be a number: "7" gives 7, while "7x" or an empty name gives -1. "-3"
  // parses as -3, so callers still need their own range check.
  return ec == std::errc() && end == name.data() + name.size() ? value : -1;
}

void ButtonReward::Start() {
  // The first chest has a delay of 0, so Pop may already have shown it when Start runs; popped_
  // keeps Start from hiding it again.
  if (chest && !popped_) chest->SetActive(false);
}

void ButtonReward::LoadAnimation(float delay) {
  StartCoroutine(Pop(delay));
}

eng::Routine ButtonReward::Pop(float delay) {
  co_await eng::WaitRealtime(delay);
  popped_ = true;
  if (chest) chest->SetActive(true);
  if (imgLocked) {
    eng::Transform* t = imgLocked->transform();
    t->SetLocalRotation(eng::Quaternion::identity());
    // FastBeyond360 makes this a full turn; the default mode takes the shortest way, and 0 and 360
    // degrees are the same orientation.
    eng::DOLocalRotate(t, {0.0f, 360.0f, 0.0f}, 0.3f, eng::RotateMode::FastBeyond360)
        .SetUpdate(true)
        .SetTarget(t->gameObject());
  }
}

// ---------------------------------------------------------------------------------------------
// PanelClaimProduct

void PanelClaimProduct::Start() {
  if (rawImageIconRect) rawImageIconRect->transform()->SetLocalScale({0.1f, 0.1f, 1.0f});
  // Moves the panel behind its siblings in order, which draws it on top of them.
  transform()->SetAsLastSibling();
  eng::Ref<eng::GameObject> self(gameObject());
  // Claiming only deactivates the panel; the object stays alive and could be shown again.
  if (btnClaim) btnClaim->onClick.AddListener(this, [self] {
      if (self) self->SetActive(false);
    });
  if (rawImageIconRect) {
    eng::DOScale(rawImageIconRect->transform(), 1.0f, 1.0f)
        .SetUpdate(true)
        .SetTarget(rawImageIconRect->gameObject());
  }
}

// ---------------------------------------------------------------------------------------------
// Loader

PgBoardLoader& PgBoardLoader::instance() {
  return gs::Services::Current().pgBoardLoader();
}

eng::GameObject* PgBoardLoader::OpenPgBoard(eng::GameObject* parent) {
  // Raised before any return, so it also counts calls that get the board already open and calls
  // that fail for want of a template.
  ++openCount;
  if (PGBoard::Instance) return PGBoard::Instance->gameObject();
  eng::Template tmpl = eng::Templates::Find(so.pgBoardPrefab);
  if (!tmpl) {
    eng::Log::Warn("PgBoardLoader: no template \"" + so.pgBoardPrefab + "\"; no board opened");
    return nullptr;
  }
  eng::GameObject* board = eng::Instantiate(tmpl, parent ? parent->transform() : nullptr, false);
  // Without a parent canvas the board brings its own, above the HUD.
  if (board && !parent) board->AddComponent<eng::Canvas>()->sortingOrder = 20;
  return board;
}

eng::GameObject* PgBoardLoader::GetKeyIconPrefab(eng::Transform* parent) {
  eng::Template tmpl = eng::Templates::Find(so.keyIconPrefab);
  if (!tmpl) {
    eng::Log::Warn("PgBoardLoader: no template \"" + so.keyIconPrefab + "\"");
    return nullptr;
  }
  return eng::Instantiate(tmpl, parent, false);
}

}  // namespace Gorgostomp
