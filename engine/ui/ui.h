// engine/ui: the UI widget model. Rect transforms, canvases, graphics, selectable widgets, canvas
// groups, hit testing and pointer handling. Nothing here draws: the renderer reads
// UISystem::DrawList and needs nothing else.
//
// Contract
// - Screen positions are pixels with the origin at the bottom-left, like mouse and touch
//   positions. Layout values (anchoredPosition, sizeDelta, offsets) are canvas units. A root
//   canvas covers the screen: its rect is Screen::width x Screen::height divided by its scale
//   factor, and its units are multiplied back by that factor on the way to pixels.
// - Layout of one object inside its parent's rect P: size = P.size * (anchorMax - anchorMin) +
//   sizeDelta; the pivot sits at P.min + P.size * lerp(anchorMin, anchorMax, pivot) +
//   anchoredPosition (+ the Transform's localPosition.xy). The Transform's localScale and
//   localRotation act around the pivot and carry over to every child. The projection is
//   orthographic: a turn about X or Y narrows the rect, as an overlay shows it.
// - An object without a RectTransform lays out as a stretched one: it fills its parent.
//   Graphics and widgets work without one; RectTransform::Of adds one on demand.
// - Draw order: root canvases (and nested canvases with overrideSorting) by sortingOrder, lowest
//   first, ties in the order the canvases were enabled; inside a canvas depth-first, a parent
//   before its children, children in sibling order. The last drawn is the topmost for hits.
//   Objects that are inactive, under a disabled Canvas, or outside any canvas are not drawn.
// - A hit needs an active, enabled Graphic with raycastTarget, not under a CanvasGroup that
//   blocks no raycasts, whose rect contains the point. Transparent graphics still block.
// - The press goes to the nearest enabled Selectable at or above the topmost hit, and only if it
//   is interactable (its own flag and every CanvasGroup above it). A click is a press and a
//   release over the same Selectable; a Button's onClick fires on the release. Slider and
//   Scrollbar follow the pointer while it is held.
// - UIEvent runs listeners in the order added, persistent (scene-bound) ones first. Removing a
//   listener during Invoke is safe: one that has not run yet does not run. Listeners added
//   during Invoke first run on the next Invoke. RemoveAllListeners keeps persistent listeners.
//   A listener added with an owner (AddListener(this, &T::Method), or AddListener(this, fn)) is
//   skipped and dropped once that engine object is destroyed.
// - A Button shows that it is held: while pressed its object is scaled by kPressedScale and
//   its own Image (on the same object) is darkened by kPressedTint; on release (or when it is
//   disabled) the colour comes back at once and the scale springs back to where it was over
//   kReleaseSeconds of unscaled time. Every click of an interactable Button calls the hook
//   Button::onAnyClick (when set) once, before onClick, unless the button's useClickHook is off.
// - A Sliced Image with a non-zero `border` (sprite pixels) draws as
//   nine pieces: the corners keep their size (one sprite pixel per canvas unit, shrunk when the
//   rect is too small), the edges and the centre stretch.
// - Text draws with an outline of `outlineWidth` canvas units in `outlineColor` behind the
//   glyphs when `outline` is on (the default), so a label reads over any background.
// - Values are clamped: Image fill amount to 0..1, Slider value to its range (rounded with
//   wholeNumbers), Scrollbar value and size to 0..1, CanvasGroup alpha (when read) to 0..1.
// - Everything runs on the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/tween/tween.h"

namespace eng {

struct Sprite;     // engine/resources
struct Texture2D;  // engine/resources

class Button;
class Canvas;
class Graphic;
class InputField;
class RectTransform;
class Selectable;

// ---------------------------------------------------------------------------------------------
// Events.

template <class... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // Returns an id for RemoveListener.
  uint64_t AddListener(Listener fn) { return Add(std::move(fn), false, false, {}); }
  // A member of an engine object, or a callable bound to one: skipped and dropped once the
  // owner is destroyed, so it needs no guard of its own.
  template <class T, class Method>
    requires std::is_member_function_pointer_v<Method>
  uint64_t AddListener(T* owner, Method method) {
    return Add(Bind(owner, method), false, true, OwnerOf(owner));
  }
  template <class Fn>
    requires(!std::is_member_function_pointer_v<Fn>)
  uint64_t AddListener(const Object* owner, Fn fn) {
    return Add(Listener(std::move(fn)), false, true, OwnerOf(owner));
  }
  // A binding made by a scene or template builder; RemoveAllListeners leaves it in place and
  // RemoveListener cannot take it off.
  uint64_t AddPersistentListener(Listener fn) { return Add(std::move(fn), true, false, {}); }
  template <class T, class Method>
    requires std::is_member_function_pointer_v<Method>
  uint64_t AddPersistentListener(T* owner, Method method) {
    return Add(Bind(owner, method), true, true, OwnerOf(owner));
  }
  template <class Fn>
    requires(!std::is_member_function_pointer_v<Fn>)
  uint64_t AddPersistentListener(const Object* owner, Fn fn) {
    return Add(Listener(std::move(fn)), true, true, OwnerOf(owner));
  }
  void RemoveListener(uint64_t id) {
    for (Entry& e : entries_)
      if (e.live && !e.persistent && e.id == id) Kill(e);
    Tidy();
  }
  void RemoveAllListeners() {
    for (Entry& e : entries_)
      if (e.live && !e.persistent) Kill(e);
    Tidy();
  }
  void Invoke(Args... args) {
    ++depth_;
    const size_t n = entries_.size();  // listeners added now wait for the next Invoke
    for (int pass = 0; pass < 2; ++pass) {
      const bool persistent = pass == 0;
      for (size_t i = 0; i < n; ++i) {
        if (!entries_[i].live || entries_[i].persistent != persistent) continue;
        if (OwnerGone(entries_[i])) {
          Kill(entries_[i]);
          continue;
        }
        std::shared_ptr<Listener> fn = entries_[i].fn;  // the vector may grow during the call
        (*fn)(args...);
      }
    }
    --depth_;
    Tidy();
  }
  int GetListenerCount() const {
    int c = 0;
    for (const Entry& e : entries_) c += (e.live && !OwnerGone(e)) ? 1 : 0;
    return c;
  }
  int GetPersistentEventCount() const {
    int c = 0;
    for (const Entry& e : entries_) c += (e.live && e.persistent && !OwnerGone(e)) ? 1 : 0;
    return c;
  }

 private:
  struct Entry {
    uint64_t id = 0;
    bool persistent = false;
    bool live = true;
    bool owned = false;  // bound to `owner`
    Handle owner;
    std::shared_ptr<Listener> fn;
  };
  static Handle OwnerOf(const Object* owner) {
    assert(owner && "a listener bound to an owner needs one");
    return owner ? owner->handle() : Handle{};
  }
  template <class T, class Method>
  static Listener Bind(T* owner, Method method) {
    static_assert(std::is_base_of_v<Object, T>, "the owner must be an engine object");
    return [owner, method](Args... args) { (owner->*method)(args...); };
  }
  static bool OwnerGone(const Entry& e) {
    return e.owned && detail::Registry().Get(e.owner) == nullptr;
  }
  uint64_t Add(Listener fn, bool persistent, bool owned, Handle owner) {
    Entry e;
    e.id = nextId_++;
    e.persistent = persistent;
    e.owned = owned;
    e.owner = owner;
    e.fn = std::make_shared<Listener>(std::move(fn));
    entries_.push_back(std::move(e));
    return entries_.back().id;
  }
  void Kill(Entry& e) {
    e.live = false;
    dirty_ = true;
  }
  // Drops dead entries once no Invoke is walking the list.
  void Tidy() {
    if (depth_ > 0 || !dirty_) return;
    std::erase_if(entries_, [](const Entry& e) { return !e.live; });
    dirty_ = false;
  }

  std::vector<Entry> entries_;
  uint64_t nextId_ = 1;
  int depth_ = 0;
  bool dirty_ = false;
};

using ButtonClickedEvent = UIEvent<>;
using ToggleEvent = UIEvent<bool>;
using SliderEvent = UIEvent<float>;
using ScrollEvent = UIEvent<float>;
using InputFieldEvent = UIEvent<const std::string&>;

// ---------------------------------------------------------------------------------------------
// Layout.

// A 2D affine map: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2D {
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

  Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  float det() const { return a * d - b * c; }
  // this after o (o is applied first).
  Affine2D operator*(const Affine2D& o) const;
  // False when the map is (nearly) singular, e.g. a rect turned edge-on.
  bool Invert(Affine2D& out) const;
};

// Where an object's rect is: its local rect (the pivot at the origin, canvas units) and the map
// from that local space to screen pixels.
struct UiFrame {
  Affine2D toScreen;
  Rect localRect;
};

// The frame of any object, computed through its parents up to the topmost Canvas. Without a
// canvas above it, the object's top ancestor lays out in a full-screen rect at scale 1.
UiFrame ComputeUiFrame(const GameObject* go);
// The frame of `child` inside a parent whose frame is `parent` (one layout step).
UiFrame ChildUiFrame(const UiFrame& parent, const GameObject* child);

class RectTransform : public Component {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };

  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100.0f, 100.0f};

  // The object's RectTransform, added if missing. Null for a null object.
  static RectTransform* Of(GameObject* go);

  // Lower-left and upper-right corners relative to the anchors.
  Vector2 offsetMin() const;
  void SetOffsetMin(Vector2 value);
  Vector2 offsetMax() const;
  void SetOffsetMax(Vector2 value);
  // Makes the size along `axis` equal `size`, keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors (0,0)-(1,1) and zero offsets: fills the parent.
  void Stretch();

  // The rect in local space (the pivot at the origin), canvas units.
  Rect rect() const;
  // The screen-space bounds in pixels (exact unless rotated).
  Rect GetWorldRect() const;
  // Bottom-left, top-left, top-right, bottom-right, in screen pixels.
  std::array<Vector2, 4> GetWorldCorners() const;
  bool ContainsScreenPoint(Vector2 screenPos) const;
  // The point in local space (pivot at the origin); false when the rect is edge-on.
  bool ScreenPointToLocalPoint(Vector2 screenPos, Vector2& local) const;
  UiFrame frame() const { return ComputeUiFrame(gameObject()); }
};

// The device's safe area (Screen::safeArea, pixels) as anchors.
struct SafeArea {
  // Anchors `rt` (a child of a full-screen canvas) to the safe area with zero offsets.
  static void Apply(RectTransform* rt);
  // The same with explicit values; a bad screen size logs a warning and changes nothing.
  static void Apply(RectTransform* rt, Rect safeAreaPixels, Vector2 screenPixels);
};

// ---------------------------------------------------------------------------------------------
// Canvases and groups.

// A screen-space overlay canvas with a built-in canvas scaler.
class Canvas : public Behaviour {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  // MatchWidthOrHeight blends by matchWidthOrHeight; Expand takes the smaller of the two
  // ratios, so the whole reference resolution fits on any screen shape.
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

  int sortingOrder = 0;
  // For a canvas under another canvas: draw as its own layer at sortingOrder.
  bool overrideSorting = false;
  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{720.0f, 1280.0f};
  float matchWidthOrHeight = 0.0f;  // 0 matches width, 1 height, in between blends (log scale)
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float constantScaleFactor = 1.0f;

  // Pixels per canvas unit, from Screen::width/height; a nested canvas uses its root's.
  float scaleFactor() const;
  bool isRootCanvas() const;
  // The topmost canvas at or above this one.
  Canvas* rootCanvas() const;

  void OnEnable() override;
  void OnDisable() override;

  // Enabled canvases on active objects, in the order they were enabled. The second form
  // clears `out` and fills it, so a caller that keeps `out` does not allocate.
  static std::vector<Canvas*> EnabledCanvases();
  static void EnabledCanvases(std::vector<Canvas*>& out);
};

// Fades and locks a subtree. Groups multiply down the hierarchy until one ignores its parents.
class CanvasGroup : public Behaviour {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// Product of the alphas of the enabled groups at and above `go`.
float EffectiveAlpha(const GameObject* go);
// False when an enabled group at or above `go` is not interactable.
bool IsInteractableInHierarchy(const GameObject* go);
// False when an enabled group at or above `go` does not block raycasts.
bool BlocksRaycastsInHierarchy(const GameObject* go);

// ---------------------------------------------------------------------------------------------
// Graphics.

enum class GraphicKind { Image, Text, RawImage };

class Graphic : public Behaviour {
 public:
  Color color = Color::white();
  bool raycastTarget = true;

  virtual GraphicKind kind() const = 0;
  RectTransform* rectTransform() const { return RectTransform::Of(gameObject()); }
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
  // fillOrigin values, per fill method.
  enum OriginHorizontal { OriginLeft = 0, OriginRight = 1 };
  enum OriginVertical { OriginBottom = 0, OriginTop = 1 };
  enum Origin90 { Origin90BottomLeft = 0, Origin90TopLeft, Origin90TopRight, Origin90BottomRight };
  enum Origin180 { Origin180Bottom = 0, Origin180Left, Origin180Top, Origin180Right };
  enum Origin360 { Origin360Bottom = 0, Origin360Right, Origin360Top, Origin360Left };

  std::shared_ptr<Sprite> sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool fillCenter = true;
  bool preserveAspect = false;
  // Sliced: the sprite's unstretched margins, in sprite pixels.
  struct Border {
    float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;
    bool any() const { return left > 0.0f || bottom > 0.0f || right > 0.0f || top > 0.0f; }
  };
  Border border;

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float value);  // clamped to 0..1; NaN reads as 0

  GraphicKind kind() const override { return GraphicKind::Image; }

 private:
  float fillAmount_ = 1.0f;
};

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic {
 public:
  std::string text;
  std::string font;  // empty: the default font
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1.0f;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  // A dark rim around every glyph, in canvas units (scaled like the font size).
  bool outline = true;
  Color outlineColor{0.08f, 0.06f, 0.12f, 1.0f};
  float outlineWidth = 2.5f;

  GraphicKind kind() const override { return GraphicKind::Text; }
};

// Shows a texture (e.g. a video frame) with a uv window.
class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture2D> texture;
  Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};

  GraphicKind kind() const override { return GraphicKind::RawImage; }
};

// ---------------------------------------------------------------------------------------------
// Selectable widgets.

class Selectable : public Behaviour {
 public:
  bool interactable = true;

  // Its own flag, enabled on an active object, and every canvas group above allows it.
  bool IsInteractable() const;

  // Pointer hooks, called by UISystem on the pressed widget (screen pixels).
  virtual void OnPointerDown(Vector2 /*screenPos*/) {}
  virtual void OnDrag(Vector2 /*screenPos*/) {}
  virtual void OnPointerUp(Vector2 /*screenPos*/) {}
  virtual void OnPointerClick() {}
};

class Button : public Selectable {
 public:
  static constexpr float kPressedScale = 0.92f;
  static constexpr float kPressedTint = 0.8f;
  static constexpr float kReleaseSeconds = 0.18f;

  // Called once per click of any interactable button (the game plays its button sound here).
  // Set once at start-up; empty: nothing.
  static inline std::function<void()> onAnyClick;

  ButtonClickedEvent onClick;
  // Off for a button that makes its own sound.
  bool useClickHook = true;

  bool isHeld() const { return held_; }

  void OnPointerDown(Vector2 screenPos) override;
  void OnPointerUp(Vector2 screenPos) override;
  void OnPointerClick() override;  // the hook, then onClick, when interactable
  void OnDisable() override;       // lets go of a held look at once

 private:
  void Release(bool spring);
  bool held_ = false;
  Vector3 restScale_ = Vector3::one();
  Color restColor_ = Color::white();
  Tween spring_;
};

class Toggle : public Selectable {
 public:
  ToggleEvent onValueChanged;
  Ref<Graphic> graphic;  // the check mark, enabled while the toggle is on

  bool isOn() const { return isOn_; }
  void SetIsOn(bool value);  // notifies when the value changes
  void SetIsOnWithoutNotify(bool value);

  void OnPointerClick() override;  // flips the value

 private:
  void Set(bool value, bool notify);
  bool isOn_ = true;
};

class Slider : public Selectable {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Direction direction = Direction::LeftToRight;
  Ref<RectTransform> fillRect;    // its anchors (or a Filled image's amount) follow the value
  Ref<RectTransform> handleRect;  // its anchors follow the value; its parent is the drag area
  SliderEvent onValueChanged;

  float minValue() const { return min_; }
  void SetMinValue(float v);  // re-clamps the value (and notifies if that changes it)
  float maxValue() const { return max_; }
  void SetMaxValue(float v);
  bool wholeNumbers() const { return whole_; }
  void SetWholeNumbers(bool v);
  float value() const;
  void SetValue(float v);  // clamped; notifies when the value changes
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float v);

  // Pressing off the handle jumps to the pointer; pressing on it keeps the grab offset.
  void OnPointerDown(Vector2 screenPos) override;
  void OnDrag(Vector2 screenPos) override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  void UpdateDrag(Vector2 screenPos);
  RectTransform* DragArea();
  float min_ = 0.0f;
  float max_ = 1.0f;
  float value_ = 0.0f;
  bool whole_ = false;
  Vector2 grabOffset_;  // drag-area units, pointer minus handle centre
};

class Scrollbar : public Selectable {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Direction direction = Direction::LeftToRight;
  Ref<RectTransform> handleRect;  // its anchors follow value and size; its parent is the track
  ScrollEvent onValueChanged;

  // With numberOfSteps > 1 the value reads snapped to one of that many steps.
  float value() const;
  void SetValue(float v);  // clamped to 0..1; notifies when value() changes
  void SetValueWithoutNotify(float v);
  float size() const { return size_; }
  void SetSize(float v);  // clamped to 0..1
  int numberOfSteps() const { return steps_; }
  void SetNumberOfSteps(int n);  // 0 or 1: continuous

  // A press on the handle grabs it; a press on the track moves the value one page (size)
  // towards the pointer. Dragging moves the handle with the pointer.
  void OnPointerDown(Vector2 screenPos) override;
  void OnDrag(Vector2 screenPos) override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  RectTransform* Track();
  float value_ = 0.0f;
  float size_ = 0.2f;
  int steps_ = 0;
  Vector2 grabOffset_;
};

// A single-line text field. Typed text arrives through AppendText, Backspace and Submit (the
// input module routes characters to UISystem::focusedInputField()).
class InputField : public Selectable {
 public:
  enum class ContentType { Standard, IntegerNumber, DecimalNumber };

  int characterLimit = 0;  // in characters (code points); 0: no limit
  ContentType contentType = ContentType::Standard;
  Ref<Text> textComponent;  // shows the text
  Ref<Graphic> placeholder;  // enabled while the text is empty
  InputFieldEvent onValueChanged;
  InputFieldEvent onEndEdit;

  const std::string& text() const { return text_; }
  // Filtered by the content type and cut to the limit, as if typed; notifies on change.
  void SetText(std::string_view value);
  void SetTextWithoutNotify(std::string_view value);

  // Appends what passes the content type and the limit (control characters never do);
  // ignored when not interactable. Notifies once if the text changed.
  void AppendText(std::string_view utf8);
  // Removes the last character.
  void Backspace();
  // Ends the edit: onEndEdit with the text, and the field loses focus.
  void Submit();

  bool isFocused() const { return focused_; }
  void ActivateInputField();    // takes the focus (from any other field) when interactable
  void DeactivateInputField();  // drops the focus with onEndEdit; nothing when not focused

  void OnPointerDown(Vector2 screenPos) override;
  void OnDisable() override;  // drops the focus quietly

 private:
  bool Accepts(uint32_t codepoint, const std::string& current) const;
  std::string Filtered(std::string current, std::string_view input) const;
  void Changed(bool notify, const std::string& before);
  std::string text_;
  bool focused_ = false;
};

// ---------------------------------------------------------------------------------------------
// The UI system: hit tests, pointer handling and the draw list.

struct DrawItem {
  const Graphic* graphic = nullptr;
  Rect rect;          // screen pixels (bounds; exact unless rotated)
  Color color;        // the graphic's colour, alpha multiplied through its canvas groups
  int canvasOrder = 0;
  GraphicKind kind = GraphicKind::Image;
  std::array<Vector2, 4> corners{};  // bottom-left, top-left, top-right, bottom-right, pixels
  float pixelScale = 1.0f;           // pixels per layout unit here: text pixels = fontSize * this
};

class UISystem {
 public:
  // The newest UISystem is Current(); destroying it restores the one before.
  UISystem();
  ~UISystem();
  UISystem(const UISystem&) = delete;
  UISystem& operator=(const UISystem&) = delete;

  static UISystem* Current();

  // Raycast targets under the point, topmost first.
  std::vector<Graphic*> RaycastAll(Vector2 screenPos) const;

  // Once per frame, from the input state (pixels, origin bottom-left). A press and a release
  // in the same frame make a click. An idle pointer (no press, no release, not held, no
  // widget pressed) is not hit-tested. After the first frames it allocates nothing.
  void ProcessPointer(Vector2 screenPos, bool pressedThisFrame, bool releasedThisFrame, bool held);
  // Once per frame: this frame's typed text goes to the focused InputField ('\b' deletes a
  // character, '\n' or '\r' submits and ends the focus; the rest of the text is then dropped).
  void ProcessText(std::string_view typed);
  // The last ProcessPointer position was over a raycast target (for an idle pointer, hit-tested
  // when first asked after that call).
  bool pointerOverUI() const;
  // The widget that took the current press, or null.
  Selectable* pressedSelectable() const { return pressed_.get(); }
  InputField* focusedInputField() const { return focused_.get(); }

  // Invokes onClick of an active, interactable Button on an object with this name. False, with
  // a warning, when there is none.
  bool ClickButton(std::string_view objectName);
  // An active, enabled Button on an object with this name (an interactable one if any).
  Button* FindButton(std::string_view objectName) const;

  // Clears `out` and fills it with the visible graphics in draw order.
  void DrawList(std::vector<DrawItem>& out) const;

 private:
  friend class InputField;
  struct Scratch;  // the walk's buffers, kept between frames
  // Fills scratch_ with every visible graphic in draw order.
  void CollectVisits() const;
  // The topmost raycast target under the point, or null.
  Graphic* TopHit(Vector2 screenPos) const;

  UISystem* previous_ = nullptr;
  std::unique_ptr<Scratch> scratch_;
  Ref<Selectable> pressed_;
  Ref<InputField> focused_;
  Vector2 lastPos_;
  mutable bool pointerOverUI_ = false;
  mutable bool overUnknown_ = false;  // pointerOverUI_ is still to be hit-tested at lastPos_
};

// Tween shortcuts for widgets. Each tween targets its widget, so it stops when the widget dies.
inline Tween DOFade(Graphic* g, float alpha, float duration) {
  return DOTween::To([g] { return g->color.a; }, [g](float v) { g->color.a = v; }, alpha, duration)
      .SetTarget(g);
}
inline Tween DOColor(Graphic* g, Color c, float duration) {
  return DOTween::To([g] { return g->color; }, [g](Color v) { g->color = v; }, c, duration)
      .SetTarget(g);
}
inline Tween DOFade(CanvasGroup* cg, float alpha, float duration) {
  return DOTween::To([cg] { return cg->alpha; }, [cg](float v) { cg->alpha = v; }, alpha,
                     duration)
      .SetTarget(cg);
}
inline Tween DOFillAmount(Image* i, float fill, float duration) {
  return DOTween::To([i] { return i->fillAmount(); }, [i](float v) { i->SetFillAmount(v); }, fill,
                     duration)
      .SetTarget(i);
}
inline Tween DOAnchorPos(RectTransform* r, Vector2 p, float duration, bool snap = false) {
  return DOTween::To([r] { return r->anchoredPosition; },
                     [r](Vector2 v) { r->anchoredPosition = v; }, p, duration)
      .SetOptions(snap)
      .SetTarget(r);
}
inline Tween DOAnchorPosX(RectTransform* r, float x, float duration, bool snap = false) {
  return DOTween::To([r] { return r->anchoredPosition.x; },
                     [r](float v) { r->anchoredPosition.x = v; }, x, duration)
      .SetOptions(snap)
      .SetTarget(r);
}
inline Tween DOAnchorPosY(RectTransform* r, float y, float duration, bool snap = false) {
  return DOTween::To([r] { return r->anchoredPosition.y; },
                     [r](float v) { r->anchoredPosition.y = v; }, y, duration)
      .SetOptions(snap)
      .SetTarget(r);
}
inline Tween DOAnchorPos3D(RectTransform* r, Vector3 p, float duration, bool snap = false) {
  return DOTween::To(
             [r] {
               return Vector3(r->anchoredPosition.x, r->anchoredPosition.y,
                              r->transform()->localPosition().z);
             },
             [r](Vector3 v) {
               r->anchoredPosition = {v.x, v.y};
               Vector3 l = r->transform()->localPosition();
               l.z = v.z;
               r->transform()->SetLocalPosition(l);
             },
             p, duration)
      .SetOptions(snap)
      .SetTarget(r);
}
inline Tween DOSizeDelta(RectTransform* r, Vector2 size, float duration, bool snap = false) {
  return DOTween::To([r] { return r->sizeDelta; }, [r](Vector2 v) { r->sizeDelta = v; }, size,
                     duration)
      .SetOptions(snap)
      .SetTarget(r);
}

}  // namespace eng
