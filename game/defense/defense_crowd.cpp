/*
 * Moves all dinosaurs of both sides in one loop, finds what they touch, and reuses them through a
 * pool per kind. A fixed step runs Walk, which moves members and caches their x and z, then
 * Contacts, which tests those cached positions against towers, look lines, gates and foes. Removal
 * during a step is only queued by Recycle, because taking a member out moves another into its
 * slot; Flush empties the queue once both passes are done. Start must size the buckets before the
 * first Contacts.
 */
#include "game/defense/defense_crowd.h"

#include <algorithm>
#include <cmath>

#include "engine/prefs/prefs.h"
#include "game/defense/difficulty.h"
#include "game/defense/enemy_spawner.h"
#include "game/defense/game_manager_def.h"
#include "game/defense/gate_script.h"
#include "game/defense/player_controller_spawner.h"
#include "game/defense/player_mover_defense.h"
#include "game/defense/sound_manager_defense.h"

namespace dino_defense {

namespace {

constexpr float kBucket = 1.0f;     // wider than any two contact radii together
constexpr float kFieldStart = -6.0f;  // members live in -4 .. laneEnd + 4
constexpr int kMemberReserve = 2048;
constexpr float kParkX = 1000.0f;  // where pooled dinosaurs wait for their first start

}  // namespace

void DefenseCrowd::Awake() {
  s_current = this;
  levelNo = eng::PlayerPrefs::GetInt(kLevelKey, 0);
  members_.reserve(kMemberReserve);
  recycle_.reserve(kMemberReserve);
  bucketOf_.reserve(kMemberReserve);
  for (int s = 0; s < 2; ++s) sorted_[s].reserve(kMemberReserve);
}

void DefenseCrowd::Start() {
  // The lane is known by now: one bucket a metre from behind the player's tower to past the
  // enemy's (members beyond share the end buckets).
  const int buckets =
      static_cast<int>(std::ceil((enemyBaseEdge + 12.0f - kFieldStart) / kBucket)) + 2;
  // One entry more than there are buckets, because Contacts counts bucket b in entry b + 1. With
  // enemyBaseEdge at 20 this is 38 + 2 = 40 buckets and 41 entries.
  for (int s = 0; s < 2; ++s) bucketStart_[s].assign(static_cast<size_t>(buckets) + 1, 0);
  // A pool that is already full enough gives zero or a negative count, which Reserve ignores.
  for (int k = 0; k < kDinoKinds; ++k) Reserve(k, poolSize[k] - pooled(k));
}

void DefenseCrowd::OnDestroy() {
  // Clears the pointer only if it is still this crowd, so a late teardown cannot hide a newer one.
  if (s_current.get() == this) s_current.reset();
}

void DefenseCrowd::Reserve(int kind, int count) {
  assert(kind >= 0 && kind < kDinoKinds);
  if (!kinds[kind] || count <= 0) return;
  pool_[kind].reserve(pool_[kind].size() + static_cast<size_t>(count) + 64);
  // Each starts (burst included) once while parked out of sight, so taking it from the pool
  // later queues no start; the next step puts it in the pool.
  parked_.reserve(parked_.size() + static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    eng::GameObject* go = eng::Instantiate(kinds[kind], {kParkX, -50.0f, kFieldStart});
    if (!go) return;
    auto* mover = go->GetComponent<PlayerMoverDefense>();
    if (!mover) {
      Store(go, kind);
      continue;
    }
    // Takes the mover out of the member list in case it joined while being created; the parked
    // flag then makes Join refuse it until Unpark.
    Leave(mover);
    mover->parked = true;
    if (mover->destroyParticle) mover->destroyParticle->SetActive(true);
    parked_.push_back(mover);
  }
}

// Called from both Update and FixedUpdate, so whichever comes first fills the pools. The parked
// flag is cleared after storing, so the dinosaur can join once Spawn activates it.
void DefenseCrowd::Unpark() {
  for (const eng::Ref<PlayerMoverDefense>& ref : parked_) {
    PlayerMoverDefense* mover = ref.get();
    if (!mover) continue;
    if (mover->destroyParticle) mover->destroyParticle->SetActive(false);
    Store(mover->gameObject(), mover->kind);
    mover->parked = false;
  }
  parked_.clear();
}

eng::GameObject* DefenseCrowd::Spawn(int kind, eng::Vector3 at, eng::Quaternion rotation) {
  assert(kind >= 0 && kind < kDinoKinds);
  eng::GameObject* go = nullptr;
  // Pool entries whose object has been destroyed read as null and are dropped until a live one
  // turns up or the pool is empty.
  while (!go && !pool_[kind].empty()) {
    go = pool_[kind].back().get();
    pool_[kind].pop_back();
  }
  if (!go) {
    if (!kinds[kind]) return nullptr;
    go = eng::Instantiate(kinds[kind], at, rotation);
    if (!go) return nullptr;
  }
  // Placed and reset before activation, since Join copies the position into the member entry. A
  // dinosaur from the pool still carries the state of its last life.
  go->transform()->SetPositionAndRotation(at, rotation);
  if (auto* mover = go->GetComponent<PlayerMoverDefense>()) mover->Reset();
  go->SetActive(true);
  return go;
}

void DefenseCrowd::Join(PlayerMoverDefense* mover) {
  if (mover->crowdSlot >= 0 || mover->parked) return;
  mover->crowdSlot = static_cast<int>(members_.size());
  eng::Transform* t = mover->transform();
  const eng::Vector3 p = t->position();
  members_.push_back({.mover = mover, .t = t, .x = p.x, .z = p.z});
}

// Removes in constant time by moving the last member into the gap: with 5 members, leaving slot 1
// puts slot 4's member there and updates its crowdSlot. Order is not kept. A mover that is not in
// the list is ignored.
void DefenseCrowd::Leave(PlayerMoverDefense* mover) {
  const int slot = mover->crowdSlot;
  if (slot < 0 || slot >= members() || members_[static_cast<size_t>(slot)].mover != mover) return;
  mover->crowdSlot = -1;
  if (slot != members() - 1) {
    members_[static_cast<size_t>(slot)] = members_.back();
    members_[static_cast<size_t>(slot)].mover->crowdSlot = slot;
  }
  members_.pop_back();
}

// During a step the mover stays in the list, marked as dying so that Walk and Contacts pass over
// it. Outside a step it goes to the pool at once.
void DefenseCrowd::Recycle(PlayerMoverDefense* mover) {
  mover->dying = true;
  mover->contactsOff = true;
  mover->goneAt = -1.0f;  // flushed; never recycled twice
  recycle_.push_back(mover);
  if (!stepping_) Flush();
}

// An object with a kind out of range is switched off but not pooled.
void DefenseCrowd::Store(eng::GameObject* go, int kind) {
  go->SetActive(false);
  if (kind >= 0 && kind < kDinoKinds) pool_[kind].emplace_back(go);
}

void DefenseCrowd::Flush() {
  // Deactivating makes each leave the member list, which is safe only here.
  for (PlayerMoverDefense* mover : recycle_) {
    // Undoes the look of a death, so the next use starts with the body shown and the burst off.
    if (mover->body) mover->body->SetActive(true);
    if (mover->destroyParticle) mover->destroyParticle->SetActive(false);
    Store(mover->gameObject(), mover->kind);
  }
  recycle_.clear();
}

void DefenseCrowd::Update() {
  if (!parked_.empty()) Unpark();
}

void DefenseCrowd::FixedUpdate() {
  if (!parked_.empty()) Unpark();
  stepping_ = true;
  killSounded_ = false;
  gateSounded_ = false;
  const float now = eng::Time::time;
  // After the game ends nobody walks or fights: the living die, and the dying are recycled when
  // their time is up.
  if (GameManager_def::GameOver()) {
    for (Member& m : members_) {
      if (!m.mover->dying) {
        m.mover->Die(false);
      } else if (m.mover->goneAt >= 0.0f && now >= m.mover->goneAt) {
        Recycle(m.mover);
      }
    }
  } else {
    Walk(now, eng::Time::deltaTime);
    Contacts();
  }
  stepping_ = false;
  Flush();
}

void DefenseCrowd::Walk(float now, float dt) {
  // The count is taken once, so a mover that joins during the loop first walks in the next step.
  const size_t n = members_.size();
  for (size_t i = 0; i < n; ++i) {
    Member& m = members_[i];
    PlayerMoverDefense* d = m.mover;
    if (d->dying) {
      if (d->goneAt >= 0.0f && now >= d->goneAt) Recycle(d);
      continue;
    }
    eng::Transform* t = m.t;
    eng::Vector3 p = t->localPosition();
    const eng::Quaternion q = t->localRotation();
    p = p + (q * eng::Vector3::forward()) * (d->speed * dt);
    if (d->sliding) {
      const float u = std::min((now - d->slideStart) / d->slideTime, 1.0f);
      // Ease-out: halfway through the time u is 0.5 and eased is 0.75, so a slide from 2 to 4
      // stands at 3.5. This replaces the x from the forward move.
      const float eased = 1.0f - (1.0f - u) * (1.0f - u);
      p.x = d->slideFrom + (d->slideTo - d->slideFrom) * eased;
      if (u >= 1.0f) d->sliding = false;
    }
    t->SetLocalPosition(p);
    if (d->lookActive && d->lookObject) {
      eng::Vector3 to = d->lookObject->position() - p;
      to.y = 0.0f;
      // A target straight above or at the same spot leaves no direction to face, so the old
      // rotation stays. A new heading steers from the next step on.
      if (to.x * to.x + to.z * to.z > 1e-6f) t->SetLocalRotation(eng::Quaternion::LookRotation(to));
    }
    m.x = p.x;
    m.z = p.z;
    if (p.z < -4.0f || p.z > d->laneEnd + 4.0f) {
      Recycle(d);
      continue;
    }
    // Contacts only subtracts health, so a member beaten in one step dies here in the next.
    // Several foes at once can take it below zero, hence the test for <= 0.
    if (d->health <= 0) {
      d->Die(false);
      continue;
    }
    if (d->contactsOff && now >= d->contactsOnAt) d->contactsOff = false;
  }
}

void DefenseCrowd::Contacts() {
  const int n = members();
  const int buckets = static_cast<int>(bucketStart_[0].size()) - 1;
  bucketOf_.resize(static_cast<size_t>(n));
  for (int s = 0; s < 2; ++s) std::fill(bucketStart_[s].begin(), bucketStart_[s].end(), 0);

  // Bands first (towers, look lines, gates), then bucket the ones still in play by z.
  for (int i = 0; i < n; ++i) {
    // -1 keeps a member out of the foe test; it stays so for those dying, with contacts off, or
    // used up by Bands.
    bucketOf_[static_cast<size_t>(i)] = -1;
    PlayerMoverDefense* d = members_[static_cast<size_t>(i)].mover;
    if (d->dying || d->contactsOff) continue;
    Bands(i);
    if (d->dying) continue;
    const int b = std::clamp(
        static_cast<int>((members_[static_cast<size_t>(i)].z - kFieldStart) / kBucket), 0,
        buckets - 1);
    bucketOf_[static_cast<size_t>(i)] = b;
    ++bucketStart_[d->enemy ? 1 : 0][static_cast<size_t>(b) + 1];
  }
  for (int s = 0; s < 2; ++s) {
    std::vector<int>& start = bucketStart_[s];
    // Turns counts into starts: 2, 1 and 3 members in buckets 0 to 2 are stored as 0, 2, 1, 3 and
    // become 0, 2, 3, 6. The last entry is the side's total.
    for (int b = 0; b < buckets; ++b) start[static_cast<size_t>(b) + 1] += start[static_cast<size_t>(b)];
    sorted_[s].resize(static_cast<size_t>(start[static_cast<size_t>(buckets)]));
  }
  // Counting sort: place each member in its side's bucket (the starts move one slot each).
  for (int i = 0; i < n; ++i) {
    const int b = bucketOf_[static_cast<size_t>(i)];
    if (b < 0) continue;
    const int s = members_[static_cast<size_t>(i)].mover->enemy ? 1 : 0;
    sorted_[s][static_cast<size_t>(bucketStart_[s][static_cast<size_t>(b)]++)] = i;
  }
  // After placing, start[b] is the end of bucket b, and start[b - 1] (0 for b = 0) its start.
  const std::vector<int>& foeEnd = bucketStart_[1];
  for (int pi : sorted_[0]) {
    Member& p = members_[static_cast<size_t>(pi)];
    const int b = bucketOf_[static_cast<size_t>(pi)];
    // Two touching dinosaurs are less than kBucket apart in z, so neighbouring buckets are enough.
    // Radii that add up to more than kBucket would make this miss contacts.
    const int lo = std::max(b - 1, 0);
    const int hi = std::min(b + 1, buckets - 1);
    // With ends 2, 3, 6 for buckets 0 to 2, searching buckets 1 and 2 runs from entry 2 up to but
    // not including 6.
    const int first = lo > 0 ? foeEnd[static_cast<size_t>(lo) - 1] : 0;
    const int last = foeEnd[static_cast<size_t>(hi)];
    for (int k = first; k < last; ++k) {
      Member& e = members_[static_cast<size_t>(sorted_[1][static_cast<size_t>(k)])];
      const float reach = p.mover->radius + e.mover->radius;
      const float dx = p.x - e.x;
      const float dz = p.z - e.z;
      if (dx * dx + dz * dz >= reach * reach) continue;
      if (!killSounded_) {
        killSounded_ = true;
        if (auto* sm = soundManagerDefense::Shared()) sm->PlaySFX(sm->killSfx);
      }
      // Each overlapping pair costs both sides one health per step, for as long as they overlap.
      --p.mover->health;
      --e.mover->health;
    }
  }
}

// The bands across the lane a member `i` (in play, contacts on) may touch.
void DefenseCrowd::Bands(int i) {
  Member& m = members_[static_cast<size_t>(i)];
  PlayerMoverDefense* d = m.mover;
  const float r = d->radius;
  const bool across = std::fabs(m.x) < laneHalfWidth + r;
  if (across) {
    for (const LookBand& line : lookLines) {
      if (line.enemySide != d->enemy || std::fabs(m.z - line.z) >= line.halfDepth + r) continue;
      if (!line.target) continue;
      d->lookActive = true;
      d->lookObject = line.target;
    }
  }
  GameManager_def* gm = GameManager_def::Current();
  if (d->enemy) {
    // The tower is reached when the dinosaur's edge, not its centre, crosses the line. Enemies
    // stop here, so gates act on the player's side alone.
    if (across && m.z - r < playerBaseEdge) {
      if (gm && gm->playerSpawner) gm->playerSpawner->TakeHit();
      d->Die(true);
    }
    return;
  }
  if (across && m.z + r > enemyBaseEdge) {
    if (gm && gm->enemySpawnerRef) gm->enemySpawnerRef->TakeHit();
    d->Die(true);
    return;
  }
  for (const GateBand& band : gates) {
    // Distance from the centre to the gate's rectangle, 0 when within its span. With halfWidth 1
    // and x 1.2 off centre ox is 0.2; if oz is also 0.2, 0.08 is under 0.09 and a radius of 0.3
    // touches.
    const float ox = std::max(std::fabs(m.x - band.x) - band.halfWidth, 0.0f);
    const float oz = std::max(std::fabs(m.z - band.z) - band.halfDepth, 0.0f);
    if (ox * ox + oz * oz >= r * r) continue;
    // Copies start on the gate that made them, so without this test they would multiply again
    // there.
    if (!band.gate || d->fromGate.get() == band.gate->gameObject()) continue;
    Multiply(i, band);
    return;
  }
}

void DefenseCrowd::Multiply(int i, const GateBand& band) {
  PlayerMoverDefense* d = members_[static_cast<size_t>(i)].mover;
  gateScript* gate = band.gate.get();
  ++gate->crossings;
  if (!gateSounded_) {
    gateSounded_ = true;
    if (auto* sm = soundManagerDefense::Shared()) sm->PlaySFX(sm->gateSfx);
  }
  // Copied to locals before the original is recycled and Spawn runs, as new members can make the
  // list move in memory.
  const eng::Vector3 at = members_[static_cast<size_t>(i)].t->position();
  const bool look = d->lookActive;
  eng::Transform* lookAt = d->lookObject.get();
  const int kind = d->kind;
  Recycle(d);
  // The copies replace the original: a gate value of 3 leaves three dinosaurs, not four, and 0
  // leaves none.
  for (int c = 0; c < gate->gateValue; ++c) {
    eng::GameObject* copy = Spawn(kind, at, eng::Quaternion::identity());
    if (!copy) break;
    auto* mover = copy->GetComponent<PlayerMoverDefense>();
    if (!mover) continue;
    // Set after Spawn, because Spawn resets the mover.
    mover->fromGate = gate->gameObject();
    mover->lookActive = look;
    mover->lookObject = lookAt;
    mover->temporaryColliderOff();
    mover->MovementX(at.x + PlayerMoverDefense::CopyOffset(c));
  }
}

}  // namespace dino_defense
