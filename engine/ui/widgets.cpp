// Graphics, canvas groups and the selectable widgets.
#include <cmath>

#include "engine/ui/ui.h"

namespace eng {

namespace {

// What the canvas groups on an object and its ancestors add up to. The defaults are the neutral
// values, so an object with no group is opaque, interactable and blocks raycasts.
struct GroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// Walks from `go` itself up to the root, multiplying alphas and and-ing the flags. A group of
// alpha 0.5 under another of 0.5 gives 0.25. A null `go` gives the defaults.
GroupState GroupsAbove(const GameObject* go) {
  GroupState s;
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    bool stop = false;
    for (const auto& c : t->gameObject()->components()) {
      const auto* g = dynamic_cast<const CanvasGroup*>(c.get());
      if (!g || !g->enabled()) continue;
      s.alpha *= Mathf::Clamp01(g->alpha);
      s.interactable = s.interactable && g->interactable;
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
      // The stop takes effect only after the whole object is scanned, so every enabled group on it
      // still counts and only its ancestors are cut off.
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) break;
  }
  return s;
}

// Axis 0 is x and 1 is y, the index that AxisRef and Along take.
int AxisOf(Slider::Direction d) {
  return (d == Slider::Direction::LeftToRight || d == Slider::Direction::RightToLeft) ? 0 : 1;
}
// True when the value grows against the axis, that is towards smaller x or smaller y.
bool Reversed(Slider::Direction d) {
  return d == Slider::Direction::RightToLeft || d == Slider::Direction::TopToBottom;
}
int AxisOf(Scrollbar::Direction d) {
  return (d == Scrollbar::Direction::LeftToRight || d == Scrollbar::Direction::RightToLeft) ? 0 : 1;
}
bool Reversed(Scrollbar::Direction d) {
  return d == Scrollbar::Direction::RightToLeft || d == Scrollbar::Direction::TopToBottom;
}

// Returns a reference so that callers can assign one component of an anchor in place.
float& AxisRef(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Along(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

// The point in the local space of `area`'s frame; false when the area is edge-on.
bool LocalPoint(const UiFrame& area, Vector2 screenPos, Vector2& local) {
  Affine2D inv;
  if (!area.toScreen.Invert(inv)) return false;
  local = inv.Apply(screenPos);
  return true;
}

// The centre of `handle` in the local space of `area`.
bool HandleCentreIn(const UiFrame& area, RectTransform* handle, Vector2& local) {
  // Goes through screen space because the handle's frame may differ from the area's; both points
  // then share one space and can be subtracted.
  const UiFrame hf = handle->frame();
  return LocalPoint(area, hf.toScreen.Apply(hf.localRect.center()), local);
}

// The parent of `rt` as a RectTransform (added if missing), or null.
RectTransform* ParentRect(RectTransform* rt) {
  Transform* p = rt->transform()->parent();
  return p ? RectTransform::Of(p->gameObject()) : nullptr;
}

}  // namespace

float EffectiveAlpha(const GameObject* go) { return GroupsAbove(go).alpha; }
bool IsInteractableInHierarchy(const GameObject* go) { return GroupsAbove(go).interactable; }
bool BlocksRaycastsInHierarchy(const GameObject* go) { return GroupsAbove(go).blocksRaycasts; }

// ---------------------------------------------------------------------------------------------

void Image::SetFillAmount(float value) {
  // NaN is stored as 0, so the fill amount stays within 0 to 1.
  fillAmount_ = std::isnan(value) ? 0.0f : Mathf::Clamp01(value);
}

// ---------------------------------------------------------------------------------------------

bool Selectable::IsInteractable() const {
  // The widget's own flag is not enough: one enabled group with interactable off, here or above,
  // turns the widget off, unless a group with ignoreParentGroups lies between them.
  return interactable && isActiveAndEnabled() && IsInteractableInHierarchy(gameObject());
}

void Button::OnPointerDown(Vector2 /*screenPos*/) {
  // A second press while held must not get through: it would record the already shrunken scale and
  // darkened colour as the rest state, and the release would then restore those.
  if (held_ || !IsInteractable()) return;
  if (spring_.IsActive()) spring_.Kill(true);  // a spring still running ends at rest first
  held_ = true;
  Transform* t = transform();
  // Read only after the spring has been finished, otherwise a scale from the middle of the
  // animation would be kept as the rest scale.
  restScale_ = t->localScale();
  t->SetLocalScale(restScale_ * kPressedScale);
  if (auto* image = gameObject()->GetComponent<Image>()) {
    restColor_ = image->color;
    image->color = Color(restColor_.r * kPressedTint, restColor_.g * kPressedTint,
                         restColor_.b * kPressedTint, restColor_.a);
  }
}

void Button::OnPointerUp(Vector2 /*screenPos*/) { Release(true); }

void Button::OnDisable() { Release(false); }

// Undoes OnPointerDown exactly once, whichever of pointer-up or disable comes first; held_ makes
// the later call a no-op. The colour returns at once, while the scale springs back only if asked
// to and the object is still active, and is otherwise set directly.
void Button::Release(bool spring) {
  if (!held_) return;
  held_ = false;
  if (auto* image = gameObject()->GetComponent<Image>()) image->color = restColor_;
  Transform* t = transform();
  if (spring && gameObject()->activeInHierarchy()) {
    spring_ = DOScale(t, restScale_, kReleaseSeconds).SetEase(Ease::OutBack).SetUpdate(true);
  } else {
    t->SetLocalScale(restScale_);
  }
}

// UISystem calls this after OnPointerUp, so the button is already released when listeners run. The
// shared hook fires before the button's own event. UISystem::ClickButton invokes onClick directly
// and so does not pass through the hook.
void Button::OnPointerClick() {
  if (!IsInteractable()) return;
  if (onAnyClick && useClickHook) onAnyClick();
  onClick.Invoke();
}

// ---------------------------------------------------------------------------------------------

void Toggle::SetIsOn(bool value) { Set(value, true); }
void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::Set(bool value, bool notify) {
  const bool changed = isOn_ != value;
  isOn_ = value;
  // Applied even when the value is unchanged, so setting the same value again brings the graphic
  // back in line with it.
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
  if (changed && notify) onValueChanged.Invoke(isOn_);
}

void Toggle::OnPointerClick() {
  if (IsInteractable()) SetIsOn(!isOn_);
}

// ---------------------------------------------------------------------------------------------

void Slider::SetMinValue(float v) {
  min_ = v;
  Set(value_, true);
}

void Slider::SetMaxValue(float v) {
  max_ = v;
  Set(value_, true);
}

void Slider::SetWholeNumbers(bool v) {
  whole_ = v;
  Set(value_, true);
}

float Slider::value() const { return whole_ ? Mathf::Round(value_) : value_; }
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
  // An empty range has no meaningful fraction, so it reads as 0 instead of dividing by a width of
  // about zero.
  if (Mathf::Approximately(min_, max_)) return 0.0f;
  return Mathf::InverseLerp(min_, max_, value());
}

void Slider::SetNormalizedValue(float v) { SetValue(Mathf::Lerp(min_, max_, v)); }

// The single path for value, range and rounding changes. NaN falls back to the minimum. The
// visuals are refreshed even if the value stays the same, because the range may have moved: value
// 5 in 0 to 10 sits at 0.5, and raising the maximum to 20 moves it to 0.25 without an event.
// Listeners run last and see the finished state.
void Slider::Set(float v, bool notify) {
  if (std::isnan(v)) v = min_;
  v = Mathf::Clamp(v, min_, max_);
  if (whole_) v = Mathf::Round(v);
  const bool changed = v != value_;
  value_ = v;
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(value_);
}

// Places the parts through their anchors, on the slider's axis only. At 0.3 the fill spans 0 to
// 0.3 and the handle sits at 0.3; reversed, the fill spans 0.7 to 1 and the handle sits at 0.7. A
// Filled image keeps its anchors and changes its fill amount instead.
void Slider::UpdateVisuals() {
  const int axis = AxisOf(direction);
  const bool rev = Reversed(direction);
  const float nv = normalizedValue();
  if (RectTransform* fill = fillRect.get()) {
    auto* img = fill->GetComponent<Image>();
    if (img && img->type == Image::Type::Filled) {
      img->SetFillAmount(nv);
    } else {
      AxisRef(fill->anchorMin, axis) = rev ? 1.0f - nv : 0.0f;
      AxisRef(fill->anchorMax, axis) = rev ? 1.0f : nv;
    }
  }
  if (RectTransform* handle = handleRect.get()) {
    AxisRef(handle->anchorMin, axis) = rev ? 1.0f - nv : nv;
    AxisRef(handle->anchorMax, axis) = rev ? 1.0f - nv : nv;
  }
}

// The rectangle the pointer is measured against: the handle's parent, else the fill's parent, else
// the slider itself. The anchors set in UpdateVisuals are fractions of that same parent, which
// keeps drag and drawing in step.
RectTransform* Slider::DragArea() {
  if (RectTransform* h = handleRect.get())
    if (RectTransform* p = ParentRect(h)) return p;
  if (RectTransform* f = fillRect.get())
    if (RectTransform* p = ParentRect(f)) return p;
  return RectTransform::Of(gameObject());
}

void Slider::OnPointerDown(Vector2 screenPos) {
  grabOffset_ = Vector2::zero();
  RectTransform* handle = handleRect.get();
  if (handle && handle->ContainsScreenPoint(screenPos)) {
    const UiFrame area = DragArea()->frame();
    Vector2 pointer, centre;
    // Remembers where on the handle the press landed, so that dragging does not snap its centre to
    // the pointer. Pressed at 53 with the centre at 50, the offset is 3, and a drag to 63 puts the
    // centre at 60.
    if (LocalPoint(area, screenPos, pointer) && HandleCentreIn(area, handle, centre))
      grabOffset_ = pointer - centre;
    return;  // grabbing the handle does not move it
  }
  UpdateDrag(screenPos);
}

void Slider::OnDrag(Vector2 screenPos) { UpdateDrag(screenPos); }

void Slider::UpdateDrag(Vector2 screenPos) {
  const UiFrame area = DragArea()->frame();
  Vector2 local;
  if (!LocalPoint(area, screenPos, local)) return;
  const int axis = AxisOf(direction);
  const float length = Along(area.localRect.size(), axis);
  // Written as a negation so that a NaN length is turned away along with zero and negative ones,
  // before the division below.
  if (!(length > 0.0f)) return;
  local -= grabOffset_;
  // For an area that starts at -100 and is 200 long, a local 50 gives (50 + 100) / 200 = 0.75, or
  // 0.25 once reversed.
  float t = Mathf::Clamp01((Along(local, axis) - Along(area.localRect.position(), axis)) / length);
  if (Reversed(direction)) t = 1.0f - t;
  SetNormalizedValue(t);
}

// ---------------------------------------------------------------------------------------------

float Scrollbar::value() const {
  if (steps_ > 1) {
    const float n = static_cast<float>(steps_ - 1);
    return Mathf::Round(value_ * n) / n;
  }
  return value_;
}

void Scrollbar::SetValue(float v) { Set(v, true); }
void Scrollbar::SetValueWithoutNotify(float v) { Set(v, false); }

void Scrollbar::SetSize(float v) {
  size_ = std::isnan(v) ? 0.0f : Mathf::Clamp01(v);
  UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int n) {
  steps_ = n < 0 ? 0 : n;
  Set(value_, true);
}

void Scrollbar::Set(float v, bool notify) {
  // Compares snapped values, not raw ones, so a drag that stays within one step raises no event.
  // With 5 steps, moving from 0.6 to 0.55 reads 0.5 both times.
  const float before = value();
  value_ = std::isnan(v) ? 0.0f : Mathf::Clamp01(v);
  const float now = value();
  UpdateVisuals();
  if (notify && now != before) onValueChanged.Invoke(now);
}

void Scrollbar::UpdateVisuals() {
  RectTransform* handle = handleRect.get();
  if (!handle) return;
  const int axis = AxisOf(direction);
  // The handle covers size_ of the track, so only the remainder is left to move in. With size 0.2
  // and value 1 the movement is 0.8 and the handle spans 0.8 to 1, or 0 to 0.2 when reversed.
  const float movement = value() * (1.0f - size_);
  if (Reversed(direction)) {
    AxisRef(handle->anchorMin, axis) = 1.0f - movement - size_;
    AxisRef(handle->anchorMax, axis) = 1.0f - movement;
  } else {
    AxisRef(handle->anchorMin, axis) = movement;
    AxisRef(handle->anchorMax, axis) = movement + size_;
  }
}

RectTransform* Scrollbar::Track() {
  if (RectTransform* h = handleRect.get())
    if (RectTransform* p = ParentRect(h)) return p;
  return RectTransform::Of(gameObject());
}

void Scrollbar::OnPointerDown(Vector2 screenPos) {
  // Cleared first, so after a press on the bare track a following drag centres the handle on the
  // pointer.
  grabOffset_ = Vector2::zero();
  RectTransform* handle = handleRect.get();
  if (!handle) return;
  const UiFrame track = Track()->frame();
  Vector2 pointer, centre;
  if (!LocalPoint(track, screenPos, pointer) || !HandleCentreIn(track, handle, centre)) return;
  if (handle->ContainsScreenPoint(screenPos)) {
    grabOffset_ = pointer - centre;
    return;
  }
  // A press on the track pages towards the pointer.
  const int axis = AxisOf(direction);
  const bool towardsEnd = Along(pointer, axis) > Along(centre, axis);
  const bool increase = towardsEnd != Reversed(direction);
  // Pages by one handle length from the raw value, so pages smaller than a step add up. With 5
  // steps and size 0.1, a raw 0.5 goes to 0.6, still read as 0.5, and then to 0.7, read as 0.75.
  // SetValue clamps at the ends.
  SetValue(value_ + (increase ? size_ : -size_));
}

void Scrollbar::OnDrag(Vector2 screenPos) {
  const UiFrame track = Track()->frame();
  Vector2 local;
  if (!LocalPoint(track, screenPos, local)) return;
  const int axis = AxisOf(direction);
  const float length = Along(track.localRect.size(), axis);
  const float travel = length * (1.0f - size_);
  // A handle that fills the track has nowhere to go, and the division below would be by zero.
  if (!(travel > 0.0f)) return;
  // Where the handle's lower corner would be, measured from the track's lower edge.
  const float corner = Along(local - grabOffset_, axis) - Along(track.localRect.position(), axis) -
                       length * size_ * 0.5f;
  // With a track of 200 and size 0.2 the travel is 160. A handle centre 100 from the lower edge
  // puts its corner at 100 - 20 = 80, so t is 0.5.
  float t = corner / travel;
  if (Reversed(direction)) t = 1.0f - t;
  SetValue(t);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Decodes one UTF-8 sequence at s[i]; advances i. Bad bytes decode as themselves, one at a time.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 1;
  if (i + static_cast<size_t>(len) > s.size()) len = 1;
  uint32_t cp = len == 1 ? b0 : (len == 2 ? b0 & 0x1Fu : len == 3 ? b0 & 0x0Fu : b0 & 0x07u);
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((b & 0xC0) != 0x80) {
      len = 1;
      cp = b0;
      break;
    }
    cp = (cp << 6) | (b & 0x3Fu);
  }
  i += static_cast<size_t>(len);
  return cp;
}

size_t CountCodepoints(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    NextCodepoint(s, i);
    ++n;
  }
  return n;
}

}  // namespace

// `current` is the text accepted so far, which is what limits a minus sign to the first place and
// allows only one decimal point.
bool InputField::Accepts(uint32_t cp, const std::string& current) const {
  if (cp < 0x20 || cp == 0x7F) return false;  // control characters, newlines included
  const bool digit = cp >= '0' && cp <= '9';
  switch (contentType) {
    case ContentType::Standard:
      return true;
    case ContentType::IntegerNumber:
      return digit || (cp == '-' && current.empty());
    case ContentType::DecimalNumber:
      return digit || (cp == '-' && current.empty()) ||
             (cp == '.' && current.find('.') == std::string::npos);
  }
  return false;
}

// Appends to `current` what the content type and limit let through. Rejected characters are
// skipped without using up the limit, so a decimal field turns "1.2.3" into "1.23". The limit
// counts code points, not bytes; zero or less means none, and text already in `current` is never
// shortened.
std::string InputField::Filtered(std::string current, std::string_view input) const {
  size_t count = CountCodepoints(current);
  for (size_t i = 0; i < input.size();) {
    const size_t start = i;
    const uint32_t cp = NextCodepoint(input, i);
    if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) break;
    if (!Accepts(cp, current)) continue;
    current.append(input.substr(start, i - start));
    ++count;
  }
  return current;
}

// Run after text_ has been replaced. The label and placeholder follow even on a silent change;
// `before` serves only to decide whether listeners are called.
void InputField::Changed(bool notify, const std::string& before) {
  if (Text* t = textComponent.get()) t->text = text_;
  if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
  if (notify && text_ != before) {
    const std::string copy = text_;  // a listener may change the text
    onValueChanged.Invoke(copy);
  }
}

void InputField::SetText(std::string_view value) {
  std::string before = std::move(text_);
  text_ = Filtered({}, value);
  Changed(true, before);
}

void InputField::SetTextWithoutNotify(std::string_view value) {
  std::string before = std::move(text_);
  text_ = Filtered({}, value);
  Changed(false, before);
}

void InputField::AppendText(std::string_view utf8) {
  if (!IsInteractable()) return;
  const std::string before = text_;
  text_ = Filtered(text_, utf8);
  Changed(true, before);
}

void InputField::Backspace() {
  if (!IsInteractable() || text_.empty()) return;
  const std::string before = text_;
  // Steps back over UTF-8 continuation bytes to the lead byte, so a whole code point goes: for 61
  // C3 A9 the cut moves from 2 to 1 and leaves 61.
  size_t cut = text_.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
  text_.erase(cut);
  Changed(true, before);
}

void InputField::Submit() {
  // Deactivating already raises onEndEdit, so returning here keeps a focused field from raising it
  // twice.
  if (focused_) {
    DeactivateInputField();
    return;
  }
  const std::string copy = text_;
  onEndEdit.Invoke(copy);
}

// Keeps at most one field focused per UI system: the previous one is deactivated, raising its
// onEndEdit, before this one is recorded. ProcessText sends typed text to the recorded field.
void InputField::ActivateInputField() {
  if (focused_ || !IsInteractable()) return;
  if (UISystem* ui = UISystem::Current()) {
    if (InputField* other = ui->focused_.get(); other && other != this)
      other->DeactivateInputField();
    ui->focused_ = this;
  }
  focused_ = true;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Focus is dropped in both places before the event, so a listener that calls
  // DeactivateInputField again returns at once.
  focused_ = false;
  if (UISystem* ui = UISystem::Current(); ui && ui->focused_.get() == this) ui->focused_.reset();
  const std::string copy = text_;
  onEndEdit.Invoke(copy);
}

void InputField::OnPointerDown(Vector2 /*screenPos*/) { ActivateInputField(); }

// Drops the focus without raising onEndEdit, unlike DeactivateInputField.
void InputField::OnDisable() {
  focused_ = false;
  if (UISystem* ui = UISystem::Current(); ui && ui->focused_.get() == this) ui->focused_.reset();
}

}  // namespace eng
