// Layout: rect transforms, canvas frames and scale factors, the safe area.
#include <algorithm>
#include <cmath>

#include "engine/ui/ui.h"

namespace eng {

// Turns anchors, pivots and transforms into UiFrames: a local rect with its pivot at the origin,
// plus a map to screen pixels. ComputeUiFrame finds the topmost canvas, FrameFrom starts there and
// ChildUiFrame adds one step per level; RectTransform's rect, corner and hit queries all read the
// result. Frames are not cached, so each query walks the parents again and sees current values.
// Canvas supplies the scale factor at the top of that chain and keeps a shared list of enabled
// canvases.
Affine2D Affine2D::operator*(const Affine2D& o) const {
  Affine2D r;
  r.a = a * o.a + c * o.b;
  r.b = b * o.a + d * o.b;
  r.c = a * o.c + c * o.d;
  r.d = b * o.c + d * o.d;
  r.tx = a * o.tx + c * o.ty + tx;
  r.ty = b * o.tx + d * o.ty + ty;
  return r;
}

bool Affine2D::Invert(Affine2D& out) const {
  // Relative test: a rect turned edge-on (to float precision) has no inverse, at any scale.
  const float dt = det();
  // At least |dt| for any matrix and equal to it for a uniform scale, so the ratio measures
  // flatness, not size. An all-zero or NaN matrix also fails the negated comparison. `out` is
  // untouched on failure and must not be this same object, since its fields are written while a to
  // d are still being read.
  const float size = 0.5f * (a * a + b * b + c * c + d * d);
  if (!(std::fabs(dt) > 1e-5f * size)) return false;
  out.a = d / dt;
  out.b = -b / dt;
  out.c = -c / dt;
  out.d = a / dt;
  // Uses the inverse terms just stored: undoing p' = M*p + t gives a translation of -(M^-1 * t).
  out.tx = -(out.a * tx + out.c * ty);
  out.ty = -(out.b * tx + out.d * ty);
  return true;
}

namespace {

Vector2 ScreenSize() {
  return {static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
}

// A root canvas: the full screen in canvas units, scaled back to pixels.
UiFrame CanvasFrame(const Canvas* canvas) {
  const float sf = canvas->scaleFactor();
  const Vector2 screen = ScreenSize();
  const RectTransform* rt = canvas->GetComponent<RectTransform>();
  const Vector2 pivot = rt ? rt->pivot : Vector2{0.5f, 0.5f};
  const Vector2 size = screen / sf;
  UiFrame f;
  f.localRect = Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
  // Moves the pivot to its pixel position so the rect starts at pixel (0,0). With a 1440x2560
  // screen and sf 2, a centred pivot gives a local rect from (-360,-640) and a translation of
  // (720,1280). Only the pivot is taken from the canvas's own RectTransform.
  f.toScreen = Affine2D{sf, 0.0f, 0.0f, sf, pivot.x * screen.x, pivot.y * screen.y};
  return f;
}

}  // namespace

UiFrame ChildUiFrame(const UiFrame& parent, const GameObject* child) {
  const RectTransform* rt = child->GetComponent<RectTransform>();
  const Vector2 aMin = rt ? rt->anchorMin : Vector2{0.0f, 0.0f};
  const Vector2 aMax = rt ? rt->anchorMax : Vector2{1.0f, 1.0f};
  const Vector2 pivot = rt ? rt->pivot : Vector2{0.5f, 0.5f};
  const Vector2 pos = rt ? rt->anchoredPosition : Vector2{};
  const Vector2 delta = rt ? rt->sizeDelta : Vector2{};
  const Rect& p = parent.localRect;

  // With equal anchors the parent term vanishes and sizeDelta is the size itself. Anchors 0 to 1
  // in a 720-wide parent with a delta of -40 give 680.
  const Vector2 size{p.width * (aMax.x - aMin.x) + delta.x, p.height * (aMax.y - aMin.y) + delta.y};
  const Vector2 ref{p.x + p.width * (aMin.x + (aMax.x - aMin.x) * pivot.x),
                    p.y + p.height * (aMin.y + (aMax.y - aMin.y) * pivot.y)};
  const Transform* t = child->transform();
  const Vector3 lp = t->localPosition();
  const Vector2 origin = ref + pos + Vector2{lp.x, lp.y};

  // Scale and rotation around the pivot, projected onto the screen plane.
  const Quaternion q = t->localRotation();
  const Vector3 s = t->localScale();
  // The rotated axes become the map's columns with z dropped: a 60 degree turn about Y halves the
  // width, and 90 degrees makes the map singular, so Invert refuses it.
  const Vector3 ax = q * Vector3{s.x, 0.0f, 0.0f};
  const Vector3 ay = q * Vector3{0.0f, s.y, 0.0f};
  const Affine2D local{ax.x, ax.y, ay.x, ay.y, origin.x, origin.y};

  UiFrame f;
  f.toScreen = parent.toScreen * local;
  f.localRect = Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
  return f;
}

namespace {

// The frame of `go`, laid out from `top` (the topmost canvas above it, or null for the screen)
// down: one step per parent, on the stack, so a hit test or draw walk does not allocate.
UiFrame FrameFrom(const GameObject* go, const GameObject* top) {
  // Ends the recursion. Canvases nested below `top` never reach this branch and are laid out like
  // any other child.
  if (go == top) return CanvasFrame(top->GetComponent<Canvas>());
  const Transform* parent = go->transform()->parent();
  UiFrame above;
  if (parent) {
    above = FrameFrom(parent->gameObject(), top);
  } else {
    const Vector2 screen = ScreenSize();
    above.localRect = Rect(0.0f, 0.0f, screen.x, screen.y);
  }
  return ChildUiFrame(above, go);
}

}  // namespace

UiFrame ComputeUiFrame(const GameObject* go) {
  assert(go);
  const GameObject* top = nullptr;
  for (const Transform* t = go->transform(); t; t = t->parent()) {
    const GameObject* g = t->gameObject();
    // Keeps overwriting up to the root, so the last canvas found, the topmost, wins.
    if (g->GetComponent<Canvas>()) top = g;
  }
  return FrameFrom(go, top);
}

// ---------------------------------------------------------------------------------------------

RectTransform* RectTransform::Of(GameObject* go) {
  if (!go) return nullptr;
  if (auto* rt = go->GetComponent<RectTransform>()) return rt;
  return go->AddComponent<RectTransform>();
}

Vector2 RectTransform::offsetMin() const {
  return anchoredPosition - Vector2::Scale(sizeDelta, pivot);
}

void RectTransform::SetOffsetMin(Vector2 value) {
  const Vector2 offset = value - offsetMin();
  sizeDelta -= offset;
  anchoredPosition += Vector2::Scale(offset, Vector2::one() - pivot);
}

Vector2 RectTransform::offsetMax() const {
  return anchoredPosition + Vector2::Scale(sizeDelta, Vector2::one() - pivot);
}

void RectTransform::SetOffsetMax(Vector2 value) {
  const Vector2 offset = value - offsetMax();
  sizeDelta += offset;
  anchoredPosition += Vector2::Scale(offset, pivot);
}

// Solves ChildUiFrame's size formula for sizeDelta: 400 wide in a 720-wide parent with anchors
// 0.25 to 0.75 stores 40. The result fits the parent's present size; with spread anchors, a later
// parent resize changes it.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const GameObject* parent =
      transform()->parent() ? transform()->parent()->gameObject() : nullptr;
  const Vector2 parentSize = parent ? ComputeUiFrame(parent).localRect.size() : Vector2{};
  if (axis == Axis::Horizontal) {
    sizeDelta.x = size - parentSize.x * (anchorMax.x - anchorMin.x);
  } else {
    sizeDelta.y = size - parentSize.y * (anchorMax.y - anchorMin.y);
  }
}

void RectTransform::Stretch() {
  anchorMin = Vector2::zero();
  anchorMax = Vector2::one();
  anchoredPosition = Vector2::zero();
  sizeDelta = Vector2::zero();
}

Rect RectTransform::rect() const { return frame().localRect; }

std::array<Vector2, 4> RectTransform::GetWorldCorners() const {
  const UiFrame f = frame();
  const Rect& r = f.localRect;
  return {f.toScreen.Apply({r.xMin(), r.yMin()}), f.toScreen.Apply({r.xMin(), r.yMax()}),
          f.toScreen.Apply({r.xMax(), r.yMax()}), f.toScreen.Apply({r.xMax(), r.yMin()})};
}

Rect RectTransform::GetWorldRect() const {
  const std::array<Vector2, 4> c = GetWorldCorners();
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  // Rotation or a negative scale can put any corner at an extreme, so all four are compared.
  for (const Vector2& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool RectTransform::ScreenPointToLocalPoint(Vector2 screenPos, Vector2& local) const {
  Affine2D inv;
  if (!frame().toScreen.Invert(inv)) return false;
  local = inv.Apply(screenPos);
  return true;
}

// Tests in local space, so a rotated rect is matched exactly rather than by its bounds. An edge-on
// rect contains nothing.
bool RectTransform::ContainsScreenPoint(Vector2 screenPos) const {
  const UiFrame f = frame();
  Affine2D inv;
  return f.toScreen.Invert(inv) && f.localRect.Contains(inv.Apply(screenPos));
}

// ---------------------------------------------------------------------------------------------

void SafeArea::Apply(RectTransform* rt) { Apply(rt, Screen::safeArea, ScreenSize()); }

void SafeArea::Apply(RectTransform* rt, Rect safe, Vector2 screen) {
  assert(rt);
  if (!(screen.x > 0.0f) || !(screen.y > 0.0f)) {
    Log::Warn("SafeArea: screen size is not positive; layout left as it was");
    return;
  }
  const float x0 = Mathf::Clamp(safe.xMin(), 0.0f, screen.x);
  const float y0 = Mathf::Clamp(safe.yMin(), 0.0f, screen.y);
  // Clamping from x0 keeps the maximum anchor from falling below the minimum: a safe area wholly
  // off one side collapses to zero width.
  const float x1 = Mathf::Clamp(safe.xMax(), x0, screen.x);
  const float y1 = Mathf::Clamp(safe.yMax(), y0, screen.y);
  // Fractions of the screen need no canvas scale factor, but they fit only if the parent covers
  // the whole screen.
  rt->anchorMin = {x0 / screen.x, y0 / screen.y};
  rt->anchorMax = {x1 / screen.x, y1 / screen.y};
  rt->anchoredPosition = Vector2::zero();
  rt->sizeDelta = Vector2::zero();
}

// ---------------------------------------------------------------------------------------------

namespace {
// Holds handles in enable order, so an entry whose canvas has been destroyed can be recognised.
std::vector<Handle>& CanvasRegistry() {
  static std::vector<Handle> list;
  return list;
}
}  // namespace

float Canvas::scaleFactor() const {
  const Canvas* root = rootCanvas();
  if (root != this) return root->scaleFactor();
  if (scaleMode == ScaleMode::ConstantPixelSize)
    return constantScaleFactor > 0.0f ? constantScaleFactor : 1.0f;
  const Vector2 screen = ScreenSize();
  // Keeps zero, negative and NaN sizes out of the ratios and logarithms; the factor must stay
  // positive because CanvasFrame divides by it.
  if (!(screen.x > 0.0f) || !(screen.y > 0.0f) || !(referenceResolution.x > 0.0f) ||
      !(referenceResolution.y > 0.0f))
    return 1.0f;
  if (screenMatchMode == ScreenMatchMode::Expand)
    return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
  // Blending logarithms treats doubling and halving as equal and opposite: ratios 2 and 0.5 at a
  // match of 0.5 give 1, where a plain average would give 1.25.
  const float logW = std::log2(screen.x / referenceResolution.x);
  const float logH = std::log2(screen.y / referenceResolution.y);
  return std::exp2(Mathf::LerpUnclamped(logW, logH, Mathf::Clamp01(matchWidthOrHeight)));
}

Canvas* Canvas::rootCanvas() const {
  const Canvas* root = this;
  for (const Transform* t = transform()->parent(); t; t = t->parent())
    if (const Canvas* c = t->gameObject()->GetComponent<Canvas>()) root = c;
  return const_cast<Canvas*>(root);
}

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

// Appending means a canvas that is disabled and enabled again moves behind the others in the
// order.
void Canvas::OnEnable() { CanvasRegistry().push_back(handle()); }

void Canvas::OnDisable() { std::erase(CanvasRegistry(), handle()); }

std::vector<Canvas*> Canvas::EnabledCanvases() {
  std::vector<Canvas*> out;
  EnabledCanvases(out);
  return out;
}

void Canvas::EnabledCanvases(std::vector<Canvas*>& out) {
  auto& list = CanvasRegistry();
  out.clear();
  // Collects and prunes in one pass. The cast relies on OnEnable being the only place that adds
  // handles.
  std::erase_if(list, [&](const Handle& h) {
    auto* c = static_cast<Canvas*>(detail::Registry().Get(h));
    if (!c) return true;  // destroyed without being disabled (a world torn down)
    out.push_back(c);
    return false;
  });
}

}  // namespace eng
