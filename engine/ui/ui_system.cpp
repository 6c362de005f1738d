// The UI system: walks the canvases in draw order for hit tests, pointer handling and drawing.
#include <algorithm>
#include <cmath>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/ui/ui.h"

namespace eng {

namespace {

UISystem* g_current = nullptr;

// One graphic met on the walk, with what its parents decided for it.
struct Visit {
  Graphic* graphic = nullptr;
  UiFrame frame;
  float alpha = 1.0f;          // product of the canvas groups above
  bool blocksRaycasts = true;  // every canvas group above blocks raycasts
  int canvasOrder = 0;
};

struct WalkState {
  float alpha = 1.0f;
  bool blocksRaycasts = true;
};

// A canvas drawn as its own layer: a root canvas, or a nested one with overrideSorting.
struct Layer {
  Canvas* canvas = nullptr;
  int order = 0;
};

// Canvas groups strictly above `go` (the walk applies go's own).
WalkState StateAbove(const GameObject* go) {
  WalkState s;
  const Transform* p = go->transform()->parent();
  if (!p) return s;
  s.alpha = EffectiveAlpha(p->gameObject());
  s.blocksRaycasts = BlocksRaycastsInHierarchy(p->gameObject());
  return s;
}

// What a component is to the walk. A component's type never changes, so the answer is kept per
// dynamic type: the walk asks typeid once per component instead of three dynamic_casts.
enum class UiRole : uint8_t { Other, Canvas, Group, Graphic };
using RoleCache = std::vector<std::pair<const std::type_info*, UiRole>>;

UiRole RoleOf(const Component* comp, RoleCache& cache) {
  const std::type_info* type = &typeid(*comp);
  for (const auto& [t, role] : cache) {
    if (t == type) return role;
  }
  UiRole role = UiRole::Other;
  if (dynamic_cast<const Canvas*>(comp)) {
    role = UiRole::Canvas;
  } else if (dynamic_cast<const CanvasGroup*>(comp)) {
    role = UiRole::Group;
  } else if (dynamic_cast<const Graphic*>(comp)) {
    role = UiRole::Graphic;
  }
  cache.emplace_back(type, role);
  return role;
}

void Walk(const GameObject* go, const UiFrame& frame, WalkState state, bool layerRoot, int order,
          std::vector<Visit>& out, RoleCache& roles) {
  if (!go->activeInHierarchy()) return;
  Graphic* graphic = nullptr;
  bool stopGroups = false;
  WalkState own = state;
  float groupAlpha = 1.0f;
  bool groupBlocks = true;
  for (const auto& c : go->components()) {
    Component* comp = c.get();
    const UiRole role = RoleOf(comp, roles);
    if (role == UiRole::Canvas) {
      auto* canvas = static_cast<Canvas*>(comp);
      if (!layerRoot && (!canvas->enabled() || canvas->overrideSorting)) return;  // its own layer
    } else if (role == UiRole::Group) {
      auto* g = static_cast<CanvasGroup*>(comp);
      if (!g->enabled()) continue;
      groupAlpha *= Mathf::Clamp01(g->alpha);
      groupBlocks = groupBlocks && g->blocksRaycasts;
      stopGroups = stopGroups || g->ignoreParentGroups;
    } else if (role == UiRole::Graphic && !graphic) {
      graphic = static_cast<Graphic*>(comp);
    }
  }
  if (stopGroups) own = WalkState{};
  own.alpha *= groupAlpha;
  own.blocksRaycasts = own.blocksRaycasts && groupBlocks;

  if (graphic && graphic->isActiveAndEnabled()) {
    Visit v;
    v.graphic = graphic;
    v.frame = frame;
    v.alpha = own.alpha;
    v.blocksRaycasts = own.blocksRaycasts;
    v.canvasOrder = order;
    out.push_back(v);
  }
  for (const Transform* child : go->transform()->children()) {
    const GameObject* cg = child->gameObject();
    if (!cg->activeInHierarchy()) continue;
    Walk(cg, ChildUiFrame(frame, cg), own, false, order, out, roles);
  }
}

}  // namespace

// Reused across frames, so the walks allocate only while the UI grows.
struct UISystem::Scratch {
  std::vector<Canvas*> canvases;
  std::vector<Layer> layers;
  std::vector<Visit> visits;
  RoleCache roles;  // grows once per component type the walks meet
  // FindButton's answers: per object name asked, the Buttons on active objects of that name in
  // the world's order, as of `version` (a World::structureVersion() reading).
  struct Named {
    std::string name;
    uint64_t version = 0;
    std::vector<Ref<Button>> buttons;
  };
  std::vector<Named> named;
};

namespace {

// The canvases drawn as their own layers, by sortingOrder (ties in enable order).
void Layers(std::vector<Canvas*>& canvases, std::vector<Layer>& layers) {
  Canvas::EnabledCanvases(canvases);
  layers.clear();
  for (Canvas* c : canvases) {
    if (!c->isActiveAndEnabled()) continue;
    bool root = true;
    bool hidden = false;
    for (const Transform* t = c->transform()->parent(); t; t = t->parent()) {
      if (const Canvas* above = t->gameObject()->GetComponent<Canvas>()) {
        root = false;
        hidden = hidden || !above->enabled();
      }
    }
    if (hidden || (!root && !c->overrideSorting)) continue;
    // Stable insertion: after every layer of the same or a lower order (std::stable_sort
    // would take a temporary buffer from the heap each time).
    Layer layer{c, c->sortingOrder};
    auto at = layers.end();
    while (at != layers.begin() && (at - 1)->order > layer.order) --at;
    layers.insert(at, layer);
  }
}

}  // namespace

// Every enabled graphic under an enabled canvas, in draw order, into scratch_->visits.
void UISystem::CollectVisits() const {
  Scratch& s = *scratch_;
  Layers(s.canvases, s.layers);
  s.visits.clear();
  for (const Layer& layer : s.layers) {
    const GameObject* go = layer.canvas->gameObject();
    Walk(go, ComputeUiFrame(go), StateAbove(go), true, layer.order, s.visits, s.roles);
  }
}

namespace {

bool Hits(const Visit& v, Vector2 screenPos) {
  Affine2D inv;
  return v.frame.toScreen.Invert(inv) && v.frame.localRect.Contains(inv.Apply(screenPos));
}

// The widget that handles a press on `hit`: the nearest enabled Selectable at or above it.
Selectable* HandlerFor(const Graphic* hit) {
  for (const Transform* t = hit->transform(); t; t = t->parent()) {
    for (const auto& c : t->gameObject()->components()) {
      auto* s = dynamic_cast<Selectable*>(c.get());
      if (s && s->isActiveAndEnabled()) return s;
    }
  }
  return nullptr;
}

}  // namespace

UISystem::UISystem() : previous_(g_current), scratch_(std::make_unique<Scratch>()) {
  g_current = this;
}

UISystem::~UISystem() {
  if (g_current == this) g_current = previous_;
}

UISystem* UISystem::Current() { return g_current; }

std::vector<Graphic*> UISystem::RaycastAll(Vector2 screenPos) const {
  CollectVisits();
  std::vector<Graphic*> out;
  const std::vector<Visit>& visits = scratch_->visits;
  for (auto it = visits.rbegin(); it != visits.rend(); ++it) {
    if (it->graphic->raycastTarget && it->blocksRaycasts && Hits(*it, screenPos))
      out.push_back(it->graphic);
  }
  return out;
}

Graphic* UISystem::TopHit(Vector2 screenPos) const {
  CollectVisits();
  const std::vector<Visit>& visits = scratch_->visits;
  for (auto it = visits.rbegin(); it != visits.rend(); ++it) {
    if (it->graphic->raycastTarget && it->blocksRaycasts && Hits(*it, screenPos))
      return it->graphic;
  }
  return nullptr;
}

bool UISystem::pointerOverUI() const {
  if (overUnknown_) {
    pointerOverUI_ = TopHit(lastPos_) != nullptr;
    overUnknown_ = false;
  }
  return pointerOverUI_;
}

void UISystem::ProcessPointer(Vector2 screenPos, bool pressedThisFrame, bool releasedThisFrame,
                              bool held) {
  // An idle pointer (no press, no release, nothing held) changes no widget: skip the hit test,
  // and answer pointerOverUI() from this position when it is asked.
  if (!pressedThisFrame && !releasedThisFrame && !held && !pressed_.get()) {
    lastPos_ = screenPos;
    overUnknown_ = true;
    return;
  }
  Graphic* const top = TopHit(screenPos);
  pointerOverUI_ = top != nullptr;
  overUnknown_ = false;
  Selectable* over = top ? HandlerFor(top) : nullptr;

  if (pressedThisFrame) {
    if (Selectable* old = pressed_.get()) old->OnPointerUp(screenPos);  // a release we missed
    pressed_.reset();
    if (InputField* f = focused_.get(); f && f != over) f->DeactivateInputField();
    if (over && over->IsInteractable()) {
      pressed_ = over;
      over->OnPointerDown(screenPos);
    }
  } else if (Selectable* p = pressed_.get(); p && held && !releasedThisFrame) {
    if (screenPos != lastPos_ && p->IsInteractable()) p->OnDrag(screenPos);
  }

  if (Selectable* p = pressed_.get(); p && (releasedThisFrame || !held)) {
    pressed_.reset();
    p->OnPointerUp(screenPos);
    // A release over the same widget is a click; a pointer that went away without a release
    // cancels the press.
    if (releasedThisFrame) {
      Graphic* const now =
          pressedThisFrame ? top : TopHit(screenPos);  // OnPointerUp may change the layout
      Selectable* under = now ? HandlerFor(now) : nullptr;
      if (under == p && p->IsInteractable()) p->OnPointerClick();
    }
  }
  lastPos_ = screenPos;
}

bool UISystem::ClickButton(std::string_view objectName) {
  for (Button* b : FindObjectsOfType<Button>()) {
    if (b->gameObject()->name != objectName) continue;
    if (!b->IsInteractable()) continue;
    b->onClick.Invoke();
    return true;
  }
  Log::Warn("UISystem::ClickButton: no active, interactable button named '" +
            std::string(objectName) + "'");
  return false;
}

Button* UISystem::FindButton(std::string_view objectName) const {
  // The buttons of a name are listed again only when the world's structure has changed; the
  // lists keep their capacity, so asking in a steady world costs no allocation and no scan.
  constexpr size_t kMaxNames = 64;
  Scratch::Named* entry = nullptr;
  for (Scratch::Named& n : scratch_->named) {
    if (n.name == objectName) {
      entry = &n;
      break;
    }
  }
  if (!entry) {
    if (scratch_->named.size() >= kMaxNames) scratch_->named.clear();
    entry = &scratch_->named.emplace_back();
    entry->name = std::string(objectName);
  }
  const uint64_t version = World::structureVersion();
  if (entry->version != version) {
    entry->buttons.clear();
    if (World* w = World::Current()) {
      for (const auto& go : w->objects()) {
        if (go->destroyRequested() || !go->activeInHierarchy() || go->name != objectName) continue;
        for (const auto& c : go->components()) {
          if (auto* b = detail::ComponentAs<Button>(c.get())) entry->buttons.emplace_back(b);
        }
      }
    }
    entry->version = version;
  }
  Button* fallback = nullptr;
  for (const Ref<Button>& ref : entry->buttons) {
    Button* b = ref.get();
    if (!b || b->gameObject()->name != objectName || !b->isActiveAndEnabled()) continue;
    if (b->IsInteractable()) return b;
    if (!fallback) fallback = b;
  }
  return fallback;
}

void UISystem::DrawList(std::vector<DrawItem>& out) const {
  out.clear();
  CollectVisits();
  for (const Visit& v : scratch_->visits) {
    DrawItem item;
    item.color = v.graphic->color;
    item.color.a *= v.alpha;
    const Rect& r = v.frame.localRect;
    if (!(item.color.a > 0.0f) || !(r.width > 0.0f) || !(r.height > 0.0f)) continue;
    const Affine2D& m = v.frame.toScreen;
    item.graphic = v.graphic;
    item.kind = v.graphic->kind();
    item.canvasOrder = v.canvasOrder;
    item.corners = {m.Apply({r.xMin(), r.yMin()}), m.Apply({r.xMin(), r.yMax()}),
                    m.Apply({r.xMax(), r.yMax()}), m.Apply({r.xMax(), r.yMin()})};
    float x0 = item.corners[0].x, x1 = x0, y0 = item.corners[0].y, y1 = y0;
    for (const Vector2& p : item.corners) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    item.rect = Rect(x0, y0, x1 - x0, y1 - y0);
    item.pixelScale = std::sqrt(std::fabs(m.det()));
    out.push_back(item);
  }
}

void UISystem::ProcessText(std::string_view typed) {
  InputField* field = focused_.get();
  if (!field || typed.empty()) return;
  std::string run;
  for (char ch : typed) {
    if (ch == '\b' || ch == '\n' || ch == '\r') {
      if (!run.empty()) field->AppendText(run);
      run.clear();
      if (ch == '\b') {
        field->Backspace();
      } else {
        field->Submit();
        return;  // the field has lost the focus
      }
    } else {
      run += ch;
    }
  }
  if (!run.empty()) field->AppendText(run);
}

}  // namespace eng
