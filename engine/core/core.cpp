/*
 * Runs the object world: game objects with transforms and components, their callbacks,
 * destruction, scene changes and coroutines, plus random numbers and a queue of posted work.
 * Static calls such as Instantiate or Destroy reach the one live World through g_world. New
 * objects wake at once or, inside a build batch, when the outermost batch ends; enabling a
 * behaviour lists it for its phases and queues its Start, and updates reach it only after Start
 * has run. Destroy and LoadScene only record a request, which ProcessDestroys and ProcessSceneLoad
 * carry out. Both compact the phase lists and so must run outside a phase.
 */
#include "engine/core/core.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace eng {

namespace {

World* g_world = nullptr;
std::atomic<bool> g_quit{false};
// Counts the passes of ResumeFixedRoutines, so a fixed wait can tell a later pass from the one it
// began in. It is not reset between worlds, since only the comparison with a recorded pass
// matters.
int64_t g_fixedPass = 0;

struct SceneRegistry {
  struct Entry {
    std::string name;
    std::function<void()> builder;
  };
  std::vector<Entry> scenes;
  std::vector<std::string> buildOrder;
  std::vector<Template> templates;

  const Entry* FindScene(std::string_view name) const {
    for (const auto& e : scenes)
      if (e.name == name) return &e;
    return nullptr;
  }
};

// Registrations made while no world exists wait here; the next world takes them when it is made
// and owns its registry until it ends, so a new engine starts with only what was registered
// since the last one ended.
SceneRegistry& Pending() {
  static SceneRegistry r;
  return r;
}
std::unique_ptr<SceneRegistry> g_worldRegistry;

// Gives the scenes and templates of the running world, or the waiting ones when there is none. It
// is not detail::Registry(), which finds live objects by handle; the World methods below use both.
SceneRegistry& Registry() {
  return g_worldRegistry ? *g_worldRegistry : Pending();
}

// For calls that make no sense without a world; the assert catches misuse in debug builds. Calls
// that can simply do nothing test g_world themselves.
World& CurrentWorld() {
  assert(g_world && "no engine is running");
  return *g_world;
}

}  // namespace

// --- Application, Random, MainThread -------------------------------------------------------

void Application::Quit() {
  g_quit = true;
}
bool Application::quitRequested() {
  return g_quit.load();
}

namespace {
uint32_t g_rng[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x71374491u};

uint32_t Rotl(uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}

// One step of the xoshiro128** generator. The result is taken from the state before it is mixed,
// and the order of the xor lines matters because each one reads words changed by those above it.
uint32_t NextU32() {
  uint32_t* s = g_rng;
  uint32_t result = Rotl(s[1] * 5, 7) * 9;
  uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  return result;
}
}  // namespace

// The same seed gives the same sequence afterwards, for every function of Random, because they all
// draw from this one state.
void Random::InitState(uint32_t seed) {
  // splitmix32 spreads the seed over the whole state.
  uint32_t z = seed;
  for (uint32_t& word : g_rng) {
    z += 0x9E3779B9u;
    uint32_t x = z;
    x = (x ^ (x >> 16)) * 0x85EBCA6Bu;
    x = (x ^ (x >> 13)) * 0xC2B2AE35u;
    word = x ^ (x >> 16);
  }
  // An all-zero state would stay zero through every xor and rotation and yield only zeros, so one
  // bit is forced on.
  if ((g_rng[0] | g_rng[1] | g_rng[2] | g_rng[3]) == 0) g_rng[0] = 1;
}

// Keeps the top 24 bits, which a float holds exactly, and divides by the largest such number, so
// both 0 and 1 can come out.
float Random::value() {
  return static_cast<float>(NextU32() >> 8) / static_cast<float>(0xFFFFFF);
}

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * value();
}

// The upper bound is left out: Range(1, 7) has a span of 6, so the remainder is 0 to 5 and the
// result 1 to 6. An empty or reversed range gives minInclusive and draws no number.
int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  uint32_t span = static_cast<uint32_t>(maxExclusive - minInclusive);
  return minInclusive + static_cast<int>(NextU32() % span);
}

// An even height and an even angle spread points evenly over a sphere's surface. The ring at
// height z has radius sqrt(1 - z * z), so z = 0.6 gives r = 0.8.
Vector3 Random::onUnitSphere() {
  float z = Range(-1.0f, 1.0f);
  float a = Range(0.0f, 2.0f * Mathf::PI);
  // Rounding could push 1 - z * z slightly below zero near the poles, and the square root would
  // then be NaN.
  float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(a), r * std::sin(a), z};
}

// Volume grows with the cube of the radius, so the cube root keeps points from crowding at the
// centre: a draw of 0.125 lands at radius 0.5, which encloses one eighth of the volume.
Vector3 Random::insideUnitSphere() {
  return onUnitSphere() * std::cbrt(value());
}

// Area grows with the square of the radius, hence the square root: a draw of 0.25 gives radius
// 0.5, the circle that holds a quarter of the area.
Vector2 Random::insideUnitCircle() {
  float a = Range(0.0f, 2.0f * Mathf::PI);
  float r = std::sqrt(value());
  return {r * std::cos(a), r * std::sin(a)};
}

Quaternion Random::rotation() {
  return Quaternion::Euler(Range(0.0f, 360.0f), Range(0.0f, 360.0f), Range(0.0f, 360.0f));
}

namespace {
struct PostQueue {
  std::mutex mutex;
  std::vector<std::function<void()>> items;
};
PostQueue& Posted() {
  static PostQueue q;
  return q;
}
}  // namespace

void MainThread::Post(std::function<void()> fn) {
  PostQueue& q = Posted();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.items.push_back(std::move(fn));
}

// Takes the whole queue under the lock and runs it after the lock is released. A function may
// therefore call Post without deadlock, and what it posts waits for the next Drain. Empty
// functions are skipped but still counted in the result.
size_t MainThread::Drain() {
  std::vector<std::function<void()>> batch;
  {
    PostQueue& q = Posted();
    std::lock_guard<std::mutex> lock(q.mutex);
    batch.swap(q.items);
  }
  for (auto& fn : batch) {
    if (fn) fn();
  }
  return batch.size();
}

// --- Object statics ------------------------------------------------------------------------

void Object::Destroy(Object* obj, float delaySeconds) {
  if (!obj || !g_world) return;
  g_world->RequestDestroy(obj, delaySeconds);
}

// Accepts a GameObject or one of its components. The mark goes to the root of the hierarchy, so
// passing a child keeps the whole tree it belongs to.
void Object::DontDestroyOnLoad(Object* obj) {
  if (!obj || !g_world) return;
  GameObject* go = dynamic_cast<GameObject*>(obj);
  if (!go) {
    if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
  }
  if (go) g_world->MarkDontDestroyOnLoad(go);
}

// --- Components ----------------------------------------------------------------------------

Transform* Component::transform() const {
  return gameObject_->transform();
}
const std::string& Component::name() const {
  return gameObject_->name;
}
const std::string& Component::tag() const {
  return gameObject_->tag;
}
bool Component::CompareTag(std::string_view t) const {
  return gameObject_->tag == t;
}

// Setting the value it already has does nothing, so OnEnable and OnDisable follow real changes
// only. Disabling does not stop the behaviour's routines; deactivating its object does.
void Behaviour::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  if (g_world) g_world->OnBehaviourEnabledChanged(this);
}

// The routine runs at once up to its first wait, before this returns. Starting needs a world,
// while the two stop calls below are harmless without one.
Coroutine MonoBehaviour::StartCoroutine(Routine routine) {
  return CurrentWorld().StartRoutine(this, std::move(routine));
}

void MonoBehaviour::StopCoroutine(Coroutine c) {
  if (g_world) g_world->StopRoutine(c);
}

void MonoBehaviour::StopAllCoroutines() {
  if (g_world) g_world->StopRoutinesOf(this);
}

namespace {
// Both parameters are taken by value so that they live in the coroutine frame; references would
// dangle once Invoke has returned and the wait is still going on.
Routine InvokeAfter(std::function<void()> fn, float delay) {
  co_await Wait(delay);
  fn();
}
}  // namespace

Coroutine MonoBehaviour::Invoke(std::function<void()> fn, float delaySeconds) {
  return StartCoroutine(InvokeAfter(std::move(fn), delaySeconds));
}

// --- Transform -----------------------------------------------------------------------------

Vector3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

// Stores the local position that makes position() return p, by undoing the parent chain. Where an
// ancestor has a zero scale on an axis, that axis cannot be recovered and becomes 0.
void Transform::SetPosition(Vector3 p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
}

Quaternion Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

// Since the world rotation is parent * local, the local one is inverse(parent) * world.
// Normalizing both before and after keeps rounding errors from building up over many calls.
void Transform::SetRotation(Quaternion q) {
  localRotation_ =
      (parent_ ? Quaternion::Inverse(parent_->rotation()) * q.normalized() : q.normalized())
          .normalized();
}

// Multiplies the scales axis by axis up to the root, so 2 under a parent of 3 gives 6. Rotations
// between the levels are ignored; localToWorldMatrix() takes them into account.
Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
  return s;
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

// Scales, rotates, then moves, and hands the result to the parent, up to the root. With local
// position x = 1, scale 2 and no rotation, a point at x = 3 goes to 1 + 2 * 3 = 7.
Vector3 Transform::TransformPoint(Vector3 p) const {
  Vector3 out = localPosition_ + localRotation_ * Vector3::Scale(localScale_, p);
  return parent_ ? parent_->TransformPoint(out) : out;
}

// Undoes TransformPoint in the opposite order: the ancestors first, from the root down, then this
// transform's position, rotation and scale. The example above runs back as (7 - 1) / 2 = 3.
Vector3 Transform::InverseTransformPoint(Vector3 p) const {
  Vector3 local = parent_ ? parent_->InverseTransformPoint(p) : p;
  Vector3 d = Quaternion::Inverse(localRotation_) * (local - localPosition_);
  // An axis scaled to zero has lost its coordinate, so 0 stands in for an infinity or NaN.
  auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : 0.0f; };
  return {safeDiv(d.x, localScale_.x), safeDiv(d.y, localScale_.y), safeDiv(d.z, localScale_.z)};
}

Vector3 Transform::TransformVector(Vector3 v) const {
  return localToWorldMatrix().MultiplyVector(v);
}

void Transform::Translate(Vector3 delta, Space relativeTo) {
  if (relativeTo == Space::World) {
    SetPosition(position() + delta);
  } else {
    SetPosition(position() + TransformDirection(delta));
  }
}

void Transform::Rotate(Vector3 eulers, Space relativeTo) {
  Quaternion q = Quaternion::Euler(eulers);
  if (relativeTo == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the World branch multiplies on
    // the left of the world rotation and so turns about the world's axes.
    localRotation_ = (localRotation_ * q).normalized();
  } else {
    SetRotation(q * rotation());
  }
}

void Transform::Rotate(Vector3 axis, float degrees, Space relativeTo) {
  if (relativeTo == Space::Self) {
    localRotation_ = (localRotation_ * Quaternion::AngleAxis(degrees, axis)).normalized();
  } else {
    SetRotation(Quaternion::AngleAxis(degrees, axis) * rotation());
  }
}

// Turns the offset from the point and the orientation by the same rotation, so the object keeps
// facing the point as before. Half a turn about the y axis through the origin moves x = 1 to x =
// -1.
void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
  Quaternion q = Quaternion::AngleAxis(degrees, axis);
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
  Vector3 dir = worldPosition - position();
  // A target closer than about 1e-6 units gives no usable direction, so the rotation stays as it
  // was.
  if (dir.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

// With worldPositionStays the world position, rotation and scale are carried over; otherwise the
// local values stay and now count from the new parent. Null makes the transform a root.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // IsChildOf also counts the transform itself, so this refuses self-parenting too. A cycle would
  // make every walk up the parents, such as root() or position(), run forever.
  if (newParent && newParent->IsChildOf(this)) {
    Log::Error("Transform::SetParent: '" + name() +
               "' cannot become a child of its own descendant");
    return;
  }
  // The world values must be read before the links change, because they are worked out through the
  // old parent.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
    // The new local scale is world scale over parent scale: 6 under a parent of 3 becomes 2. Under
    // a parent axis of zero no quotient exists, so the world value is kept instead.
    auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
    localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
  }
  GameObject* go = gameObject();
  if (parent_) go->sceneId_ = parent_->gameObject()->sceneId_;
  // The new parent may be active where the old one was not, or the reverse, so the object may wake
  // or go to sleep here and run its callbacks.
  if (g_world) g_world->RefreshActive(go);
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    Log::Error("Transform::GetChild: index " + std::to_string(index) + " out of range on '" +
               name() + "'");
    return nullptr;
  }
  return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// The index counts in the list without this transform: in A, B, C, moving A to 1 gives B, A, C.
// Values out of range are clamped, so a large one means last and a negative one first. Roots have
// no order and are left alone.
void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(sib.size())));
  sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(at), this);
}

// Walks a path such as "arm/hand" one name at a time through the direct children, whether active
// or not. If the rest of the path is not found under one match, later siblings of the same name
// are tried.
Transform* Transform::Find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (Transform* c : children_) {
    if (c->name() == head) {
      if (slash == std::string_view::npos) return c;
      if (Transform* deeper = c->Find(path.substr(slash + 1))) return deeper;
    }
  }
  return nullptr;
}

// A transform counts as its own child here, which SetParent relies on.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

void Transform::DetachChildren() {
  // SetParent removes each child from children_, so the loop needs its own copy.
  auto kids = children_;
  for (Transform* c : kids) c->SetParent(nullptr, true);
}

// --- GameObject ----------------------------------------------------------------------------

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject* GameObject::Create(std::string name, Transform* parent) {
  return CurrentWorld().CreateObject(std::move(name), parent);
}

// The owner and the phase bits must be in place before OnComponentAdded, since that may call Awake
// and enter the behaviour into the phase lists at once.
void GameObject::AttachComponent(std::unique_ptr<Component> c, uint8_t phases) {
  c->gameObject_ = this;
  if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->phases_ = phases;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  if (g_world) g_world->OnComponentAdded(this, raw);
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  if (g_world) g_world->RefreshActive(this);
}

void GameObject::ForEachBehaviour(const std::function<void(Behaviour&)>& fn) const {
  // Going by index allows fn to add components, which the loop then reaches as well.
  for (size_t i = 0; i < components_.size(); ++i) {
    if (auto* b = dynamic_cast<Behaviour*>(components_[i].get())) fn(*b);
  }
}

// Finds active objects only. Freeing an object moves the last one into its place in the list, so
// among several of the same name the one returned is not necessarily the oldest.
GameObject* GameObject::Find(std::string_view n) {
  if (!g_world) return nullptr;
  for (const auto& go : g_world->objects())
    if (go->activeInHierarchy() && go->name == n) return go.get();
  return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view t) {
  if (!g_world) return nullptr;
  for (const auto& go : g_world->objects())
    if (go->activeInHierarchy() && go->tag == t) return go.get();
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t) {
  std::vector<GameObject*> out;
  if (!g_world) return out;
  for (const auto& go : g_world->objects())
    if (go->activeInHierarchy() && go->tag == t) out.push_back(go.get());
  return out;
}

// --- Templates and scenes ------------------------------------------------------------------

void Templates::Register(const std::string& name, std::function<GameObject*()> build) {
  auto& list = Registry().templates;
  for (auto& t : list) {
    if (t.name == name) {
      t.build = std::move(build);
      return;
    }
  }
  list.push_back({name, std::move(build)});
}

Template Templates::Find(const std::string& name) {
  for (const auto& t : Registry().templates)
    if (t.name == name) return t;
  return {};
}

std::vector<std::string> Templates::Names() {
  std::vector<std::string> out;
  for (const auto& t : Registry().templates) out.push_back(t.name);
  return out;
}

// Objects made by fn wake together after it returns, so an Awake can count on the whole tree being
// there. Calls may nest; only the outermost one wakes anything.
void BuildTree(const std::function<void()>& fn) {
  World& w = CurrentWorld();
  w.BeginBuild();
  fn();
  w.EndBuild();
}

namespace {
// Builds a template inside a build batch; `place` positions the root before the batch ends
// (and so before anything in the tree wakes).
GameObject* BuildClone(const Template& tmpl, const std::function<void(Transform*)>& place) {
  if (!tmpl) {
    Log::Error("Instantiate: the template '" + tmpl.name + "' is missing");
    return nullptr;
  }
  World& w = CurrentWorld();
  w.BeginBuild();
  GameObject* root = tmpl.build();
  if (root) {
    root->name = tmpl.name + "(Clone)";
    place(root->transform());
  } else {
    Log::Error("Instantiate: the template '" + tmpl.name + "' built nothing");
  }
  // Also reached when the template built nothing: each BeginBuild needs its EndBuild, or no later
  // object would ever wake.
  w.EndBuild();
  return root;
}
}  // namespace

GameObject* Instantiate(const Template& tmpl, Vector3 position, Quaternion rotation,
                        Transform* parent) {
  return BuildClone(tmpl, [&](Transform* t) {
    // The parent goes first, without keeping the world pose, so that the position and rotation set
    // next are world values even under a parent. The clone's scale stays relative to the parent.
    if (parent) t->SetParent(parent, false);
    t->SetPosition(position);
    t->SetRotation(rotation);
  });
}

GameObject* Instantiate(const Template& tmpl, Transform* parent, bool worldPositionStays) {
  return BuildClone(tmpl, [&](Transform* t) {
    if (parent) t->SetParent(parent, worldPositionStays);
  });
}

void SceneManager::Register(const std::string& name, std::function<void()> builder) {
  auto& scenes = Registry().scenes;
  for (auto& e : scenes) {
    if (e.name == name) {
      e.builder = std::move(builder);
      return;
    }
  }
  scenes.push_back({name, std::move(builder)});
}

void SceneManager::SetBuildOrder(const std::vector<std::string>& names) {
  Registry().buildOrder = names;
}

bool SceneManager::HasScene(std::string_view name) {
  return Registry().FindScene(name) != nullptr;
}

// Only notes the name; the running scene stays until ProcessSceneLoad is called. Of several calls
// before that, the last one wins. False means the name is not registered and any earlier request
// still stands.
bool SceneManager::LoadScene(std::string_view name) {
  if (!Registry().FindScene(name)) {
    Log::Error("SceneManager::LoadScene: no scene named '" + std::string(name) + "'");
    return false;
  }
  CurrentWorld().pendingScene = std::string(name);
  return true;
}

bool SceneManager::LoadScene(int buildIndex) {
  const auto& order = Registry().buildOrder;
  if (buildIndex < 0 || buildIndex >= static_cast<int>(order.size())) {
    Log::Error("SceneManager::LoadScene: no scene at build index " + std::to_string(buildIndex));
    return false;
  }
  return LoadScene(order[static_cast<size_t>(buildIndex)]);
}

Scene SceneManager::GetActiveScene() {
  return g_world ? g_world->activeScene : Scene{};
}

int SceneManager::sceneCountInBuildSettings() {
  return static_cast<int>(Registry().buildOrder.size());
}

std::string SceneManager::NameOfBuildIndex(int buildIndex) {
  const auto& order = Registry().buildOrder;
  if (buildIndex < 0 || buildIndex >= static_cast<int>(order.size())) return {};
  return order[static_cast<size_t>(buildIndex)];
}

// --- Routines ------------------------------------------------------------------------------

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    Log::Error("routine ended by an unknown exception");
  }
}

// Records in the task what the routine waits for and which coroutine to resume. Noting the current
// frame, or fixed pass, keeps a wait from ending in the one it began in: even a zero-second wait
// started in frame 10 ends in frame 11 at the earliest.
void detail::WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
  WaitState* w = h.promise().wait;
  assert(w && "a routine must be started with StartCoroutine");
  w->kind = kind;
  w->leaf = h;
  w->afterFrame = kind == WaitKind::Fixed ? g_fixedPass : Time::frameCount;
  w->predicate = std::move(predicate);
  switch (kind) {
    case WaitKind::Seconds:
      w->until = Time::timeAsDouble + amount;
      break;
    case WaitKind::Realtime:
      w->until = Time::realtimeSinceStartup + amount;
      break;
    default:
      w->until = 0.0;
      break;
  }
}

namespace {

// Size classes of 64 bytes; each class keeps an intrusive list of free frames.
constexpr std::size_t kFrameClass = 64;
constexpr std::size_t kFrameClasses = 32;  // frames up to 2 KiB are pooled
struct FreeFrame {
  FreeFrame* next;
};
// One list per thread, so no lock is needed. A frame goes to the list of the thread that frees it.
thread_local constinit FreeFrame* t_freeFrames[kFrameClasses] = {};

}  // namespace

// Rounds up to whole classes: 100 bytes give class 2, a 128-byte block kept in slot 1. Size 0 and
// anything above 2048 bytes bypass the pool.
void* detail::AllocRoutineFrame(std::size_t size) {
  const std::size_t c = (size + kFrameClass - 1) / kFrameClass;
  if (c == 0 || c > kFrameClasses) return ::operator new(size);
  if (FreeFrame* f = t_freeFrames[c - 1]) {
    t_freeFrames[c - 1] = f->next;
    return f;
  }
  return ::operator new(c * kFrameClass);
}

// The size must be the one given to AllocRoutineFrame, since it alone decides the class. The link
// to the next free frame is written into the unused block itself, so the pool needs no memory of
// its own.
void detail::FreeRoutineFrame(void* frame, std::size_t size) noexcept {
  if (!frame) return;
  const std::size_t c = (size + kFrameClass - 1) / kFrameClass;
  if (c == 0 || c > kFrameClasses) {
    ::operator delete(frame);
    return;
  }
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = t_freeFrames[c - 1];
  t_freeFrames[c - 1] = f;
}

// Holds the started routines. A task is reached by pointer while the vector may grow, and
// `iterating` counts the loops in progress, during which ended tasks are only flagged and stay
// where they are.
struct World::Routines {
  struct Task {
    uint32_t id = 0;
    Handle owner;
    Routine::Handle root;
    detail::WaitState wait;
    bool running = false;
    bool cancelled = false;
  };
  std::vector<std::unique_ptr<Task>> tasks;
  std::vector<std::unique_ptr<Task>> spare;  // ended tasks, reused by the next starts
  uint32_t nextId = 1;
  int iterating = 0;

  // Room for `n` routines at once: the lists and the tasks, and a few frames of each pooled
  // size up to 512 bytes (most routines are small).
  void Reserve(size_t n) {
    tasks.reserve(n);
    spare.reserve(n);
    while (spare.size() < n) spare.push_back(std::make_unique<Task>());
    constexpr size_t kFramesPerClass = 8;
    constexpr size_t kLargest = 512;
    void* frames[kFramesPerClass];
    for (size_t size = kFrameClass; size <= kLargest; size += kFrameClass) {
      // All eight are taken before one is given back; freeing each at once would hand out the same
      // block again and leave just one in the pool.
      for (auto& f : frames) f = detail::AllocRoutineFrame(size);
      for (auto& f : frames) detail::FreeRoutineFrame(f, size);
    }
  }

  Task& NewTask() {
    std::unique_ptr<Task> t;
    if (spare.empty()) {
      t = std::make_unique<Task>();
    } else {
      t = std::move(spare.back());
      spare.pop_back();
      *t = Task{};
    }
    tasks.push_back(std::move(t));
    return *tasks.back();
  }

  // Clearing the handle makes a second call harmless, which matters because ~World releases each
  // task left in the list, ended or not.
  static void Release(Task& t) {
    if (t.root) t.root.destroy();
    t.root = {};
  }

  void Resume(Task& t) {
    t.running = true;
    // The leaf is read and the old wait cleared before resuming, because the next co_await
    // overwrites this same state. A wait left at None is not resumed by either pass.
    std::coroutine_handle<> leaf = t.wait.leaf;
    t.wait.kind = WaitKind::None;
    t.wait.predicate = nullptr;
    leaf.resume();
    t.running = false;
    // A routine that stopped itself while running was only flagged by Cancel; its frame can be
    // destroyed now that control is back here.
    if (t.cancelled || t.root.done()) {
      t.cancelled = true;
      Release(t);
    }
  }

  void Compact() {
    if (iterating) return;
    // Ended tasks move to `spare` (keeping the order of the others), so starting routines
    // allocates no task once the pool has grown.
    size_t out = 0;
    for (size_t i = 0; i < tasks.size(); ++i) {
      if (tasks[i]->cancelled) {
        spare.push_back(std::move(tasks[i]));
      } else if (out != i) {
        tasks[out++] = std::move(tasks[i]);
      } else {
        ++out;
      }
    }
    tasks.resize(out);
  }

  // Destroying a coroutine that is running is undefined, so in that case the flag alone is set and
  // Resume does the release.
  void Cancel(Task& t) {
    t.cancelled = true;
    if (!t.running) Release(t);
  }
};

// Runs the routine up to its first wait and returns a handle to it. An inactive owner is refused
// with a warning, and the caller then gets an empty handle. A routine that ends at once still
// yields a handle, and stopping it later finds nothing to do.
Coroutine World::StartRoutine(MonoBehaviour* owner, Routine routine) {
  if (!routine.valid()) return {};
  if (!owner || !owner->gameObject()->activeInHierarchy()) {
    Log::Warn("StartCoroutine: '" + (owner ? owner->name() : std::string("?")) +
              "' is inactive, so the routine was not started");
    return {};
  }
  Routines::Task& t = routines_->NewTask();  // stays put: the list holds it by pointer
  t.id = routines_->nextId++;
  t.owner = owner->handle();
  t.root = routine.release();
  t.root.promise().wait = &t.wait;
  t.wait.leaf = t.root;
  Coroutine handle{t.id};
  ++routines_->iterating;  // the vector may grow while the routine runs
  routines_->Resume(t);
  --routines_->iterating;
  routines_->Compact();
  return handle;
}

void World::StopRoutine(Coroutine c) {
  if (!c) return;
  for (auto& t : routines_->tasks) {
    if (t->id == c.id && !t->cancelled) {
      routines_->Cancel(*t);
      break;
    }
  }
  routines_->Compact();
}

void World::StopRoutinesOf(const MonoBehaviour* owner) {
  for (auto& t : routines_->tasks) {
    if (!t->cancelled && t->owner == owner->handle()) routines_->Cancel(*t);
  }
  routines_->Compact();
}

size_t World::routineCount() const {
  size_t n = 0;
  for (const auto& t : routines_->tasks) n += t->cancelled ? 0 : 1;
  return n;
}

// Resumes routines whose frame, time or predicate wait is over. Routines started during the pass
// lie beyond `n` and are left for the next one, and those whose owner no longer exists are
// cancelled. Fixed waits fall to the default case and belong to ResumeFixedRoutines.
void World::ResumeFrameRoutines() {
  constexpr double kEps = 1e-5;  // float time steps must not cost a frame
  ++routines_->iterating;
  size_t n = routines_->tasks.size();
  for (size_t i = 0; i < n; ++i) {
    Routines::Task& t = *routines_->tasks[i];
    if (t.cancelled) continue;
    if (!detail::Registry().Get(t.owner)) {
      routines_->Cancel(t);
      continue;
    }
    const detail::WaitState& w = t.wait;
    bool later = Time::frameCount > w.afterFrame;
    bool ready = false;
    switch (w.kind) {
      case WaitKind::Frame:
        ready = later;
        break;
      case WaitKind::Seconds:
        // With until = 0.5, a clock that has summed up to 0.499995 is already ready, since
        // 0.500005 >= 0.5.
        ready = later && Time::timeAsDouble + kEps >= w.until;
        break;
      case WaitKind::Realtime:
        ready = later && Time::realtimeSinceStartup + kEps >= w.until;
        break;
      case WaitKind::Until:
        ready = later && (!w.predicate || w.predicate());
        break;
      default:
        break;
    }
    if (ready) routines_->Resume(t);
  }
  --routines_->iterating;
  routines_->Compact();
}

void World::ResumeFixedRoutines() {
  // Raised before the loop, so a wait begun during the last pass or since then is due now, while
  // one begun inside this pass records the new number and waits for the next.
  ++g_fixedPass;
  ++routines_->iterating;
  size_t n = routines_->tasks.size();
  for (size_t i = 0; i < n; ++i) {
    Routines::Task& t = *routines_->tasks[i];
    if (t.cancelled || t.wait.kind != WaitKind::Fixed) continue;
    if (!detail::Registry().Get(t.owner)) {
      routines_->Cancel(t);
      continue;
    }
    if (g_fixedPass > t.wait.afterFrame) routines_->Resume(t);
  }
  --routines_->iterating;
  routines_->Compact();
}

// --- World ---------------------------------------------------------------------------------

World::World() : routines_(std::make_unique<Routines>()) {
  // The lists the frame phases fill start with room for a full scene, so the first destroys,
  // enables and routines of a run do not grow them inside a frame.
  constexpr size_t kRoom = 256;
  for (auto& list : phaseLists_) list.reserve(4 * kRoom);
  startQueue_.reserve(kRoom);
  startBatch_.reserve(kRoom);
  destroys_.reserve(kRoom);
  destroyStack_.reserve(kRoom);
  dueScratch_.reserve(kRoom);
  routines_->Reserve(64);
  assert(!g_world && "only one World may exist at a time");
  // Takes over what was registered so far and leaves an empty list behind; from here on Registry()
  // gives this world's own copy.
  g_worldRegistry = std::make_unique<SceneRegistry>(std::move(Pending()));
  Pending() = SceneRegistry{};
  g_world = this;
  ++structureVersion_;
  g_quit = false;
}

// Objects go first, while g_world is still set, so their OnDestroy can reach the world. The
// registry goes last, after which registrations wait for the next world.
World::~World() {
  DestroyAll();
  for (auto& t : routines_->tasks) Routines::Release(*t);
  routines_->tasks.clear();
  g_world = nullptr;
  ++structureVersion_;
  g_worldRegistry.reset();
}

World* World::Current() {
  return g_world;
}

// Each object gets its Transform as first component and takes the parent's scene, or the active
// one for a root. Inside a build its active flag stays unsettled until EndBuild; outside, it is
// set now, and components added later wake as they are attached.
GameObject* World::CreateObject(std::string name, Transform* parent) {
  ++structureVersion_;
  auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  GameObject* go = owned.get();
  go->worldIndex_ = objects_.size();
  go->sceneId_ = activeScene.handle;
  objects_.push_back(std::move(owned));
  auto t = std::unique_ptr<Transform>(new Transform());
  t->gameObject_ = go;
  go->transform_ = t.get();
  go->components_.push_back(std::move(t));
  if (parent) {
    go->transform_->parent_ = parent;
    parent->children_.push_back(go->transform_);
    go->sceneId_ = parent->gameObject()->sceneId_;
  }
  if (buildDepth_ > 0) {
    go->inBuild_ = true;
    buildCreated_.push_back(go->handle());
  } else {
    go->activeInHierarchy_ =
        go->activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
  }
  return go;
}

void World::BeginBuild() {
  ++buildDepth_;
}

void World::EndBuild() {
  assert(buildDepth_ > 0);
  if (--buildDepth_ > 0) return;
  ++structureVersion_;
  std::vector<Handle> created;
  // The list is taken out first, because an Awake below may run a build of its own and fill
  // buildCreated_ again.
  created.swap(buildCreated_);
  // Parents were created before their children, so one pass in creation order settles the
  // hierarchy flags; then everything active wakes, object by object.
  for (Handle h : created) {
    auto* go = static_cast<GameObject*>(detail::Registry().Get(h));
    if (!go) continue;
    go->inBuild_ = false;
    Transform* p = go->transform_->parent_;
    go->activeInHierarchy_ = go->activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
  }
  for (Handle h : created) {
    auto* go = static_cast<GameObject*>(detail::Registry().Get(h));
    if (go && go->activeInHierarchy_) Wake(go);
  }
}

// Awakes and enables the behaviours of one active object. The loop goes by index because an Awake
// may add components; those wake in OnComponentAdded and are passed over here by their flags.
void World::Wake(GameObject* go) {
  for (size_t i = 0; i < go->components_.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(go->components_[i].get());
    if (!b) continue;
    if (!go->activeInHierarchy_) return;  // an Awake deactivated the object
    if (!b->awoken_) {
      // Set before the call, so that an Awake which toggles `enabled` or the object's active state
      // does not cause a second Awake.
      b->awoken_ = true;
      b->Awake();
    }
    if (b->enabled_ && go->activeInHierarchy_ && !b->callbacksOn_ && !b->destroyRequested())
      EnableCallbacks(b);
  }
}

void World::OnComponentAdded(GameObject* go, Component* c) {
  ++structureVersion_;
  if (go->inBuild_) return;  // woken with its tree
  auto* b = dynamic_cast<Behaviour*>(c);
  if (!b || !go->activeInHierarchy_) return;
  b->awoken_ = true;
  b->Awake();
  if (b->enabled_ && go->activeInHierarchy_ && !b->callbacksOn_) EnableCallbacks(b);
}

void World::RefreshActive(GameObject* go) {
  // Inside a build the flags of new objects settle when the build ends.
  if (go->inBuild_) return;
  Transform* p = go->transform_->parent_;
  SetActiveRecursive(go, !p || p->gameObject()->activeInHierarchy_);
}

// Applies the new state to this object, then goes down through the children, even if nothing
// changed here. Deactivation also stops the routines for good; activating again does not bring
// them back.
void World::SetActiveRecursive(GameObject* go, bool parentActive) {
  bool now = go->activeSelf_ && parentActive;
  if (now != go->activeInHierarchy_) {
    ++structureVersion_;
    go->activeInHierarchy_ = now;
    if (now) {
      Wake(go);
    } else {
      for (size_t i = 0; i < go->components_.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(go->components_[i].get());
        if (!b) continue;
        if (b->callbacksOn_) DisableCallbacks(b);
        if (auto* mb = dynamic_cast<MonoBehaviour*>(b)) StopRoutinesOf(mb);
      }
    }
  }
  // The children are copied first (callbacks may reparent), onto one stack shared by the
  // nested calls, which keeps its capacity: (de)activating allocates nothing once it has grown.
  const size_t from = activeStack_.size();
  const auto& kids = go->transform_->children_;
  activeStack_.insert(activeStack_.end(), kids.begin(), kids.end());
  const size_t to = activeStack_.size();
  for (size_t i = from; i < to; ++i) {
    // The flag is read afresh for each child, since a callback of an earlier one may have switched
    // this object.
    SetActiveRecursive(activeStack_[i]->gameObject(), go->activeInHierarchy_);
  }
  activeStack_.resize(from);
}

void World::OnBehaviourEnabledChanged(Behaviour* b) {
  GameObject* go = b->gameObject();
  if (go->inBuild_) return;  // settles at wake
  if (b->enabled_) {
    if (go->activeInHierarchy_ && !b->callbacksOn_) {
      if (!b->awoken_) {
        b->awoken_ = true;
        b->Awake();
      }
      if (b->enabled_ && !b->callbacksOn_) EnableCallbacks(b);
    }
  } else if (b->callbacksOn_) {
    DisableCallbacks(b);
  }
}

// The flag and lists are set before OnEnable, so an OnEnable that disables the behaviour is undone
// properly, with a matching OnDisable. Start is queued here but runs later, in RunPendingStarts.
void World::EnableCallbacks(Behaviour* b) {
  b->callbacksOn_ = true;
  AddToPhases(b);
  if (!b->started_) QueueStart(b);
  b->OnEnable();
}

void World::DisableCallbacks(Behaviour* b) {
  b->callbacksOn_ = false;
  RemoveFromPhases(b);
  b->OnDisable();
}

void World::QueueStart(Behaviour* b) {
  if (b->startQueued_) return;
  b->startQueued_ = true;
  startQueue_.push_back(b);
}

// Bit 0 stands for FixedUpdate, bit 1 for Update and bit 2 for LateUpdate, so phases_ = 6 enters
// the last two lists. A slot of -1 means not listed. The entry is ready only if Start has already
// run, as when a behaviour is enabled again.
void World::AddToPhases(Behaviour* b) {
  for (int p = 0; p < 3; ++p) {
    if (!(b->phases_ & (1u << p)) || b->phaseSlot_[p] >= 0) continue;
    b->phaseSlot_[p] = static_cast<int>(phaseLists_[p].size());
    phaseLists_[p].push_back({b, b->started_});
  }
}

void World::RemoveFromPhases(Behaviour* b) {
  for (int p = 0; p < 3; ++p) {
    if (b->phaseSlot_[p] < 0) continue;
    // Blanked rather than erased: erasing would shift the entries behind it, upsetting a RunPhase
    // loop in progress and the slots stored in other behaviours.
    phaseLists_[p][static_cast<size_t>(b->phaseSlot_[p])] = {};
    b->phaseSlot_[p] = -1;
    phaseDirty_ = true;
  }
}

void World::MarkStartedInPhases(Behaviour* b) {
  for (int p = 0; p < 3; ++p) {
    if (b->phaseSlot_[p] >= 0) phaseLists_[p][static_cast<size_t>(b->phaseSlot_[p])].ready = true;
  }
}

// Closes the gaps, keeps the order and updates each stored slot: in A, blank, C the slot of C goes
// from 2 to 1. It must not run during a phase, since moved entries could be skipped.
void World::CompactPhases() {
  if (!phaseDirty_) return;
  for (int p = 0; p < 3; ++p) {
    auto& list = phaseLists_[p];
    size_t out = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      if (!list[i].behaviour) continue;
      list[i].behaviour->phaseSlot_[p] = static_cast<int>(out);
      list[out++] = list[i];
    }
    list.resize(out);
  }
  phaseDirty_ = false;
}

void World::RunPendingStarts() {
  // Start may create objects whose Start must also run before the frame goes on.
  // The batch is a member swapped with the queue, so both keep their capacity.
  for (int guard = 0; !startQueue_.empty() && guard < 64; ++guard) {
    startBatch_.swap(startQueue_);
    for (size_t i = 0; i < startBatch_.size(); ++i) {
      Behaviour* b = startBatch_[i];
      b->startQueued_ = false;
      // A behaviour disabled before its turn is dropped from the queue; with started_ still false,
      // the next enable queues it again.
      if (b->started_ || !b->callbacksOn_) continue;
      b->started_ = true;
      MarkStartedInPhases(b);  // its updates are due from the next phase on
      b->Start();
    }
    startBatch_.clear();
  }
}

template <class Fn>
void World::RunPhase(int phase, Fn&& call) {
  // Index, not iterators: a call may append (those wait for the next pass) or clear entries
  // (those are skipped from then on); the list is compacted only outside dispatch.
  auto& list = phaseLists_[phase];
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    // The call may grow the list and leave `e` dangling, so nothing may be read from it
    // afterwards.
    const PhaseEntry& e = list[i];
    if (e.ready) call(e.behaviour);
  }
}

void World::FixedUpdate() {
  RunPhase(0, [](Behaviour* b) { b->FixedUpdate(); });
}

void World::Update() {
  RunPhase(1, [](Behaviour* b) { b->Update(); });
}

void World::LateUpdate() {
  RunPhase(2, [](Behaviour* b) { b->LateUpdate(); });
}

void World::SendApplicationPause(bool paused) {
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* go = objects_[i].get();
    if (!go->activeInHierarchy_) continue;
    for (size_t k = 0; k < go->components_.size(); ++k) {
      auto* b = dynamic_cast<Behaviour*>(go->components_[k].get());
      if (b && b->callbacksOn_) b->OnApplicationPause(paused);
    }
  }
}

// An immediate request flags the object, and later ones are ignored. A delayed one leaves it
// unflagged: at time 10 a delay of 2 is due at 12, and an immediate request may still overtake it.
// The late entry then finds no object and does nothing.
void World::RequestDestroy(Object* obj, float delay) {
  if (!obj || obj->destroyRequested_) return;
  if (dynamic_cast<Transform*>(obj)) {
    Log::Error("Destroy: a Transform cannot be destroyed; destroy its GameObject instead");
    return;
  }
  if (delay <= 0.0f) {
    obj->destroyRequested_ = true;
    ++structureVersion_;
  }
  destroys_.push_back({obj->handle(), Time::timeAsDouble + std::max(0.0f, delay)});
}

void World::MarkDontDestroyOnLoad(GameObject* go) {
  GameObject* root = go->transform_->root()->gameObject();
  // Only the root carries the mark, because a scene change looks at roots alone; the scene id -1
  // goes to the entire tree.
  root->dontDestroyOnLoad_ = true;
  std::vector<Transform*> stack{root->transform_};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->gameObject()->sceneId_ = -1;
    for (Transform* c : t->children_) stack.push_back(c);
  }
}

void World::ProcessDestroys() {
  // `due` borrows the member's buffer, so it keeps its capacity across frames.
  std::vector<Handle> due;
  due.swap(dueScratch_);
  // An OnDestroy may request further destroys, which are handled in the next round of this call.
  // After 16 rounds the rest waits for the next call.
  for (int guard = 0; guard < 16; ++guard) {
    due.clear();
    for (size_t i = 0; i < destroys_.size();) {
      if (destroys_[i].at <= Time::timeAsDouble + 1e-9) {
        due.push_back(destroys_[i].handle);
        // The last entry fills the gap, so `i` stays put to check it. Requests are thus not
        // handled in order: A, B and C, all due, come out as A, C, B.
        destroys_[i] = destroys_.back();
        destroys_.pop_back();
      } else {
        ++i;
      }
    }
    if (due.empty()) break;
    for (Handle h : due) {
      if (Object* obj = detail::Registry().Get(h)) DestroyNow(obj);
    }
  }
  due.clear();
  dueScratch_.swap(due);
  CompactPhases();
}

void World::DestroyNow(Object* obj) {
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    DestroyGameObjectNow(go);
  } else if (auto* c = dynamic_cast<Component*>(obj)) {
    DestroyComponentNow(c);
  }
}

// Works in passes over the whole subtree: first disable everything, then call each OnDestroy, then
// unhook and free. Callbacks can thus still reach other objects of the tree, and each pass looks
// the handles up again to skip what a nested destroy has already freed.
void World::DestroyGameObjectNow(GameObject* go) {
  ++structureVersion_;
  // Collect the subtree's handles, parents first, onto a stack shared with any nested call
  // (an OnDestroy may destroy more), which keeps its capacity: destroying allocates nothing
  // once it has grown. The range is read by index, since a nested call may grow the stack.
  const size_t from = destroyStack_.size();
  destroyStack_.push_back(go->handle());
  for (size_t i = from; i < destroyStack_.size(); ++i) {
    auto* g = static_cast<GameObject*>(detail::Registry().Get(destroyStack_[i]));
    for (Transform* c : g->transform_->children_) destroyStack_.push_back(c->gameObject()->handle());
  }
  const size_t to = destroyStack_.size();
  const auto each = [&](auto&& fn) {
    for (size_t i = from; i < to; ++i) {
      if (auto* g = static_cast<GameObject*>(detail::Registry().Get(destroyStack_[i]))) fn(g);
    }
  };

  each([&](GameObject* g) {
    g->destroyRequested_ = true;
    for (size_t k = 0; k < g->components_.size(); ++k) {
      auto* b = dynamic_cast<Behaviour*>(g->components_[k].get());
      if (!b) continue;
      if (b->callbacksOn_) DisableCallbacks(b);
      if (auto* mb = dynamic_cast<MonoBehaviour*>(b)) StopRoutinesOf(mb);
    }
  });
  each([&](GameObject* g) {
    for (size_t k = 0; k < g->components_.size(); ++k) {
      auto* b = dynamic_cast<Behaviour*>(g->components_[k].get());
      if (b && b->awoken_) b->OnDestroy();
    }
  });
  // Unhook from the parent, then free the whole subtree.
  if (auto* root = static_cast<GameObject*>(detail::Registry().Get(destroyStack_[from]))) {
    if (Transform* p = root->transform_->parent_) {
      auto& sib = p->children_;
      sib.erase(std::remove(sib.begin(), sib.end(), root->transform_), sib.end());
      root->transform_->parent_ = nullptr;
    }
  }
  each([&](GameObject* g) {
    for (auto& c : g->components_) {
      // A callback in the passes above may have enabled a behaviour again, and both the phase
      // lists and the start queue hold raw pointers that must not outlive it.
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) RemoveFromPhases(b);
    }
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(),
                                     [g](Behaviour* b) { return b->gameObject() == g; }),
                      startQueue_.end());
    size_t idx = g->worldIndex_;
    assert(idx < objects_.size() && objects_[idx].get() == g);
    // The last object fills the gap, so removal needs no search or shifting: with five objects,
    // freeing index 1 moves the one at 4 there and sets its worldIndex_ to 1.
    if (idx != objects_.size() - 1) {
      objects_[idx] = std::move(objects_.back());
      objects_[idx]->worldIndex_ = idx;
    }
    objects_.pop_back();  // frees the object and its components
  });
  destroyStack_.resize(from);
}

// Follows the same order as for an object: disable, stop routines, OnDestroy if it ever awoke,
// then drop the raw pointers. Erasing the list entry frees the component, so `c` must not be used
// after that.
void World::DestroyComponentNow(Component* c) {
  ++structureVersion_;
  GameObject* go = c->gameObject();
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    if (b->callbacksOn_) DisableCallbacks(b);
    if (auto* mb = dynamic_cast<MonoBehaviour*>(b)) StopRoutinesOf(mb);
    if (b->awoken_) b->OnDestroy();
    RemoveFromPhases(b);
    startQueue_.erase(std::remove(startQueue_.begin(), startQueue_.end(), b), startQueue_.end());
  }
  auto& list = go->components_;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == c) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
}

bool World::ProcessSceneLoad() {
  if (pendingScene.empty()) return false;
  std::string name;
  // Emptied before any callback runs, so a LoadScene called by an OnDestroy or by the new scene is
  // kept for the next call.
  name.swap(pendingScene);
  const SceneRegistry::Entry* entry = Registry().FindScene(name);
  if (!entry) return false;  // checked when requested; registry changes are programmer errors

  // Unload: every root not marked to survive goes, with its subtree.
  std::vector<Handle> roots;
  for (const auto& go : objects_)
    if (!go->transform_->parent_ && !go->dontDestroyOnLoad_) roots.push_back(go->handle());
  // Handles are gathered first because destroying reorders objects_, and an OnDestroy may already
  // have taken another root with it.
  for (Handle h : roots) {
    if (auto* go = static_cast<GameObject*>(detail::Registry().Get(h))) DestroyGameObjectNow(go);
  }
  // Drops requests for objects that went with the old scene; delayed destroys of surviving objects
  // stay in force.
  destroys_.erase(std::remove_if(destroys_.begin(), destroys_.end(),
                                 [](const PendingDestroy& d) {
                                   return detail::Registry().Get(d.handle) == nullptr;
                                 }),
                  destroys_.end());
  CompactPhases();

  int index = -1;
  const auto& order = Registry().buildOrder;
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == name) index = static_cast<int>(i);
  // Set before the builder runs, so new root objects take the new scene's handle. The index is -1
  // for a scene outside the build order, and the last match if a name is listed twice.
  activeScene = Scene{name, index, nextSceneHandle++};

  std::function<void()> builder = entry->builder;  // the builder may register more scenes
  BeginBuild();
  if (builder) builder();
  EndBuild();
  TraceEvent("scene").Str("name", name).Int("index", index).Emit();
  // By now the scene's active objects have had Awake and OnEnable, but their Start still waits for
  // RunPendingStarts.
  SceneManager::sceneLoaded.Invoke();
  return true;
}

void World::DestroyAll() {
  // Repeats because an OnDestroy may create new objects. Unlike a scene change, this also takes
  // the roots marked to survive loading.
  while (!objects_.empty()) {
    std::vector<Handle> roots;
    for (const auto& go : objects_)
      if (!go->transform_->parent_) roots.push_back(go->handle());
    for (Handle h : roots) {
      if (auto* go = static_cast<GameObject*>(detail::Registry().Get(h))) DestroyGameObjectNow(go);
    }
  }
  destroys_.clear();
  startQueue_.clear();
  CompactPhases();
}

}  // namespace eng
