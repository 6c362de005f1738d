/*
 * Exercises the UI system through its public calls: layout rectangles, hit testing, pointer
 * clicks, listener events, widgets, text entry and the draw list. Most tests share a fixture that
 * fixes the screen at 720 x 1280, builds small trees under a canvas and feeds pointer states
 * straight into a UI system, so a whole gesture takes only a few calls. Expected numbers are
 * pixels with the origin at the bottom left. Table tests build a new tree for each case and then
 * destroy or deactivate the old canvas, because a leftover tree would still be hit by the next
 * case. Destruction takes effect only when the engine runs a frame, so each destroy in those loops
 * is followed by one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/ui.h"

namespace eng {
namespace {

// The values a test node is given, with defaults that make a 100 x 100 box centred on its parent.
// Cases name only the fields they change through designated initialisers, which must follow the
// declaration order here, so reordering the fields breaks the tables.
struct Layout {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 pos{};
  Vector2 size{100.0f, 100.0f};
  Vector3 scale{1.0f, 1.0f, 1.0f};
  float rotationZ = 0.0f;
  // Goes to the transform's own local position, separate from the anchored position in pos. The
  // layout table checks that the two add up.
  Vector2 localPos{};
};

// Writes every field, defaults included, so a node's layout depends on the Layout alone and not on
// what a new RectTransform starts with.
void Apply(GameObject* go, const Layout& l) {
  RectTransform* rt = RectTransform::Of(go);
  rt->anchorMin = l.anchorMin;
  rt->anchorMax = l.anchorMax;
  rt->pivot = l.pivot;
  rt->anchoredPosition = l.pos;
  rt->sizeDelta = l.size;
  go->transform()->SetLocalScale(l.scale);
  go->transform()->SetLocalEulerAngles({0.0f, 0.0f, l.rotationZ});
  go->transform()->SetLocalPosition({l.localPos.x, l.localPos.y, 0.0f});
}

// Compares position and size field by field, so a failure shows which one is off. The tolerance is
// absolute, a thousandth of a unit, which leaves room for float rounding in scaled and rotated
// rectangles.
void ExpectRect(const Rect& r, const Rect& e, const std::string& what, float tol = 1e-3f) {
  EXPECT_NEAR(r.x, e.x, tol) << what;
  EXPECT_NEAR(r.y, e.y, tol) << what;
  EXPECT_NEAR(r.width, e.width, tol) << what;
  EXPECT_NEAR(r.height, e.height, tol) << what;
}

// An engine, a UI system and a 720x1280 screen (the reference resolution, so one canvas unit is
// one pixel). The screen is restored afterwards.
class UiTest : public ::testing::Test {
 public:  // the case tables call the helpers through a fixture reference
  void SetUp() override { SetScreen(720, 1280); }
  void TearDown() override {
    Screen::width = savedW_;
    Screen::height = savedH_;
    Screen::safeArea = savedSafe_;
  }
  // Also resets the safe area to the full screen. A test that wants a notch has to set
  // Screen::safeArea after this call, or the call wipes it out.
  static void SetScreen(int w, int h) {
    Screen::width = w;
    Screen::height = h;
    Screen::safeArea = Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
  }

  // The canvas takes its size from the screen, so no Layout is applied to it. The order matters
  // only when several canvases are alive at once.
  GameObject* MakeCanvas(const char* name = "Canvas", int order = 0) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<Canvas>()->sortingOrder = order;
    return go;
  }
  // A null parent gives a root object under no canvas, which the draw list test uses to check that
  // such a graphic is left out.
  GameObject* Node(const char* name, GameObject* parent, const Layout& l = {}) {
    GameObject* go = GameObject::Create(name, parent ? parent->transform() : nullptr);
    Apply(go, l);
    return go;
  }
  Image* MakeImage(const char* name, GameObject* parent, const Layout& l = {}) {
    return Node(name, parent, l)->AddComponent<Image>();
  }
  // A button with a raycast image, counting its clicks.
  Button* MakeButton(const char* name, GameObject* parent, const Layout& l, int* clicks) {
    GameObject* go = Node(name, parent, l);
    go->AddComponent<Image>();
    Button* b = go->AddComponent<Button>();
    // The lambda keeps the pointer, so the counter must outlive any click on the button. With a
    // null pointer nothing is added, which lets the owner test count exactly the listeners it
    // binds itself.
    if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }
  // A full tap as two calls at one point: the press with the pointer down, then the release with
  // it up. The three flags are pressed this frame, released this frame and currently held.
  void Tap(Vector2 p) {
    ui.ProcessPointer(p, true, false, true);
    ui.ProcessPointer(p, false, true, false);
  }

  // Declared before the UI system so that it is constructed first and destroyed last, and so
  // exists for as long as the UI system does.
  Engine engine;
  UISystem ui;

 private:
  // These initialisers run when the fixture is constructed, before SetUp changes the screen, so
  // they capture the values that TearDown must put back. Screen is global state shared with every
  // other test in the binary.
  int savedW_ = Screen::width;
  int savedH_ = Screen::height;
  Rect savedSafe_ = Screen::safeArea;
};

// The middle of the 720 x 1280 screen. A node with the default layout directly under a canvas
// spans x 310 to 410 and y 590 to 690 around it.
const Vector2 kCentre{360.0f, 640.0f};

// ---------------------------------------------------------------------------------------------
// Layout.

TEST_F(UiTest, WorldRectsFollowAnchorsPivotsAndScale) {
  // Each row gives the expected pixel rectangle. Where the anchors are apart, the size is added to
  // the span between them: for the stretched row with insets the width is 720 - 40 = 680, the
  // centre is 360 - 10 = 350, and so the left edge is 350 - 340 = 10.
  struct Case {
    const char* name;
    bool nested;
    Layout parent;
    Layout node;
    Rect expected;
  };
  const Vector2 stretchMin{0, 0}, stretchMax{1, 1};
  const std::vector<Case> cases = {
      {"centred default", false, {}, {}, {310, 590, 100, 100}},
      {"stretch with insets", false, {},
       {.anchorMin = stretchMin, .anchorMax = stretchMax, .pos = {-10, -10}, .size = {-40, -60}},
       {10, 20, 680, 1220}},
      {"bottom-left corner", false, {},
       {.anchorMin = {0, 0}, .anchorMax = {0, 0}, .pivot = {0, 0}, .pos = {5, 6}, .size = {50, 60}},
       {5, 6, 50, 60}},
      {"top-right corner", false, {},
       {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .pivot = {1, 1}, .pos = {-10, -10},
        .size = {100, 50}},
       {610, 1220, 100, 50}},
      {"bottom edge, stretched across", false, {},
       {.anchorMin = {0, 0}, .anchorMax = {1, 0}, .pivot = {0.5f, 0}, .pos = {0, 20},
        .size = {-20, 80}},
       {10, 20, 700, 80}},
      {"top-left of a centred parent", true, {.size = {200, 200}},
       {.anchorMin = {0, 1}, .anchorMax = {0, 1}, .pivot = {0, 1}, .pos = {4, -4},
        .size = {50, 50}},
       {264, 686, 50, 50}},
      {"stretch inside an offset parent", true,
       {.anchorMin = {0, 0}, .anchorMax = {0, 0}, .pivot = {0, 0}, .pos = {100, 200},
        .size = {300, 400}},
       {.anchorMin = stretchMin, .anchorMax = stretchMax, .size = {-20, -20}},
       {110, 210, 280, 380}},
      {"scaled around a centre pivot", false, {}, {.scale = {0.5f, 0.5f, 1}}, {335, 615, 50, 50}},
      {"scaled around a corner pivot", false, {},
       {.anchorMin = {0, 0}, .anchorMax = {0, 0}, .pivot = {0, 0}, .pos = {10, 10},
        .scale = {2, 2, 1}},
       {10, 10, 200, 200}},
      {"parent scale shrinks a corner child towards the parent pivot", true,
       {.size = {200, 200}, .scale = {0.5f, 0.5f, 1}},
       {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .pivot = {1, 1}, .size = {20, 20}},
       {400, 680, 10, 10}},
      {"turned a quarter", false, {}, {.size = {100, 20}, .rotationZ = 90}, {350, 590, 20, 100}},
      {"transform local position adds", false, {}, {.localPos = {10, -5}}, {320, 585, 100, 100}},
  };
  for (const Case& c : cases) {
    GameObject* canvas = MakeCanvas();
    // Cases that are not nested hang the node straight on the canvas and leave c.parent unused.
    GameObject* parent = c.nested ? Node("parent", canvas, c.parent) : canvas;
    GameObject* node = Node("node", parent, c.node);
    ExpectRect(RectTransform::Of(node)->GetWorldRect(), c.expected, c.name);
    Object::Destroy(canvas);
    engine.Frame(1.0 / 60);
  }
}

// The offsets are the distances from the anchor corners to the rectangle's corners, so they must
// read back unchanged whatever the pivot is. The uneven pivot of 0.2, 0.9 would expose a setter
// that assumed a centred one.
TEST_F(UiTest, OffsetSettersMatchUnderAnyPivot) {
  GameObject* canvas = MakeCanvas();
  RectTransform* rt = RectTransform::Of(Node("panel", canvas));
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->pivot = {0.2f, 0.9f};
  rt->SetOffsetMin({10, 20});
  rt->SetOffsetMax({-30, -40});
  EXPECT_EQ(rt->offsetMin(), Vector2(10, 20));
  EXPECT_EQ(rt->offsetMax(), Vector2(-30, -40));
  // The insets leave 720 - 10 - 30 = 680 across and 1280 - 20 - 40 = 1220 up.
  ExpectRect(rt->GetWorldRect(), {10, 20, 680, 1220}, "insets");
  // The local rectangle is measured from the pivot, so it starts at minus pivot times size: -136
  // across and -1098 up.
  ExpectRect(rt->rect(), {-0.2f * 680, -0.9f * 1220, 680, 1220}, "local rect");

  // The anchors still span the full 720 units, so a width of 100 needs a negative size delta of
  // -620. Writing 100 straight into sizeDelta would give 820.
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
  EXPECT_NEAR(rt->rect().width, 100, 1e-3f);
}

TEST_F(UiTest, CanvasScaleFactorFollowsTheScreen) {
  struct Case {
    int w, h;
    float match;
    float expected;
  };
  const std::vector<Case> cases = {
      {720, 1280, 0, 1.0f},    {1080, 1920, 0, 1.5f},   {1080, 1920, 1, 1.5f},
      {1080, 1280, 0, 1.5f},   {1080, 1280, 1, 1.0f},   {1080, 1280, 0.5f, std::sqrt(1.5f)},
      {360, 640, 0.3f, 0.5f},  {1080, 1280, 7, 1.0f},  // match is clamped to 0..1
  };
  Canvas* canvas = MakeCanvas()->GetComponent<Canvas>();
  for (const Case& c : cases) {
    SetScreen(c.w, c.h);
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-5f) << c.w << "x" << c.h << " " << c.match;
  }
  // In this mode the screen size and the match value drop out and the constant is returned as it
  // is.
  canvas->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
  canvas->constantScaleFactor = 2;
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);
}

// Taking the smaller ratio means the canvas never has fewer units than the reference in either
// direction. At 1080 x 2400 the ratios are 1.5 and 1.875, so the factor is 1.5 and the canvas
// measures 720 x 1600 units.
TEST_F(UiTest, ExpandFitsTheWholeReferenceResolutionOnAnyScreenShape) {
  struct Case {
    int w, h;
    float expected;  // the smaller of the two ratios to 720 x 1280
  };
  const std::vector<Case> cases = {
      {720, 1280, 1.0f}, {1080, 2400, 1.5f}, {1280, 720, 0.5625f}, {360, 1280, 0.5f},
  };
  Canvas* canvas = MakeCanvas()->GetComponent<Canvas>();
  canvas->screenMatchMode = Canvas::ScreenMatchMode::Expand;
  canvas->matchWidthOrHeight = 1.0f;  // ignored in this mode
  for (const Case& c : cases) {
    SetScreen(c.w, c.h);
    EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-5f) << c.w << "x" << c.h;
    const Rect r = RectTransform::Of(canvas->gameObject())->rect();
    // The slack absorbs rounding when the screen size is divided by the factor, since one side
    // should come out at exactly the reference length.
    EXPECT_GE(r.width, 720.0f - 1e-3f) << c.w << "x" << c.h;
    EXPECT_GE(r.height, 1280.0f - 1e-3f) << c.w << "x" << c.h;
  }
}

// At 1080 x 1920 the scale factor is 1.5, so local rectangles stay in canvas units while world
// rectangles are in pixels. The centred 100-unit node becomes 150 pixels wide and starts at 540 -
// 75 = 465.
TEST_F(UiTest, LayoutOnA1080x1920ScreenScalesCanvasUnits) {
  SetScreen(1080, 1920);
  GameObject* canvas = MakeCanvas();
  ExpectRect(RectTransform::Of(canvas)->rect(), {-360, -640, 720, 1280}, "canvas rect, units");
  ExpectRect(RectTransform::Of(canvas)->GetWorldRect(), {0, 0, 1080, 1920}, "canvas rect, pixels");
  ExpectRect(RectTransform::Of(Node("centre", canvas))->GetWorldRect(), {465, 885, 150, 150},
             "centred");
  ExpectRect(RectTransform::Of(Node("corner", canvas,
                                    {.anchorMin = {0, 0}, .anchorMax = {0, 0}, .pivot = {0, 0},
                                     .pos = {5, 6}, .size = {50, 60}}))
                 ->GetWorldRect(),
             {7.5f, 9, 75, 90}, "corner");
  GameObject* inset = Node("inset", canvas, {.anchorMin = {0, 0}, .anchorMax = {1, 1},
                                             .size = {-20, -20}});
  ExpectRect(RectTransform::Of(inset)->GetWorldRect(), {15, 15, 1050, 1890}, "stretched inset");
  // A nested canvas lays out as a child and uses its root's scale.
  Canvas* nested = Node("nested", inset)->AddComponent<Canvas>();
  // The nested canvas reports the root's 1.5, and its 100-unit box still measures 150 pixels.
  // Applying a scale of its own on top would multiply the two and give 225.
  EXPECT_FLOAT_EQ(nested->scaleFactor(), 1.5f);
  EXPECT_FALSE(nested->isRootCanvas());
  ExpectRect(RectTransform::Of(nested->gameObject())->GetWorldRect(), {465, 885, 150, 150},
             "nested canvas");
}

TEST_F(UiTest, SafeAreaAnchorsAPanelToTheSafeRect) {
  SetScreen(1080, 1920);
  Screen::safeArea = Rect(0, 90, 1080, 1740);  // a notch on top, a bar below
  GameObject* canvas = MakeCanvas();
  GameObject* safe = Node("safe", canvas);
  // The node starts with a size delta of 100 x 100, so matching the safe rectangle exactly shows
  // that Apply does not let the old size leak into the result.
  SafeArea::Apply(RectTransform::Of(safe));
  ExpectRect(RectTransform::Of(safe)->GetWorldRect(), {0, 90, 1080, 1740}, "safe panel");
  GameObject* top = Node("top bar", safe, {.anchorMin = {0, 1}, .anchorMax = {1, 1},
                                           .pivot = {0.5f, 1}, .size = {0, 100}});
  // The safe area's top edge is at 90 + 1740 = 1830. The bar is 100 units or 150 pixels tall and
  // hangs from that edge, so it starts at 1680.
  ExpectRect(RectTransform::Of(top)->GetWorldRect(), {0, 1680, 1080, 150}, "top bar");

  const int warnings = Log::Count(LogLevel::Warning);
  RectTransform* rt = RectTransform::Of(safe);
  const Vector2 before = rt->anchorMax;
  // A screen width of zero would mean dividing by zero when the anchors are computed. The call is
  // expected to log one warning and leave the anchors as they were.
  SafeArea::Apply(rt, Rect(0, 0, 10, 10), Vector2(0, 1920));
  EXPECT_EQ(Log::Count(LogLevel::Warning), warnings + 1);
  EXPECT_EQ(rt->anchorMax, before);
}

// ---------------------------------------------------------------------------------------------
// Hit testing.

TEST_F(UiTest, TopmostHitIsTheLastDrawn) {
  GameObject* canvas = MakeCanvas();
  Image* a = MakeImage("a", canvas, {.size = {200, 200}});
  Image* b = MakeImage("b", canvas, {.pos = {50, 0}, .size = {200, 200}});
  Image* child = MakeImage("child", a->gameObject(), {.size = {20, 20}});

  EXPECT_EQ(ui.RaycastAll(kCentre + Vector2(25, 0)), (std::vector<Graphic*>{b, a}));
  EXPECT_EQ(ui.RaycastAll(kCentre + Vector2(-90, 0)), (std::vector<Graphic*>{a}));
  // The child is drawn right after its parent, so b (a later sibling of a) still covers it.
  EXPECT_EQ(ui.RaycastAll(kCentre), (std::vector<Graphic*>{b, child, a}));
  // Moving b to the front of the sibling list makes it the first drawn, so it drops to the back of
  // the hits while the child stays above its parent.
  b->transform()->SetAsFirstSibling();
  EXPECT_EQ(ui.RaycastAll(kCentre), (std::vector<Graphic*>{child, a, b}));
  EXPECT_TRUE(ui.RaycastAll({5, 5}).empty());
}

// Each change touches the image, its holder or the canvas, so the table covers conditions on the
// graphic itself and those inherited from above. The holder has no graphic, which keeps the hit
// count at one or zero.
TEST_F(UiTest, OnlyActiveEnabledBlockingTargetsAreHit) {
  struct Case {
    const char* name;
    std::function<void(Image* img, GameObject* holder, GameObject* canvas)> change;
    bool hit;
  };
  const std::vector<Case> cases = {
      {"plain", [](Image*, GameObject*, GameObject*) {}, true},
      {"transparent still blocks", [](Image* i, GameObject*, GameObject*) { i->color.a = 0; },
       true},
      {"no raycast target", [](Image* i, GameObject*, GameObject*) { i->raycastTarget = false; },
       false},
      {"graphic disabled", [](Image* i, GameObject*, GameObject*) { i->SetEnabled(false); },
       false},
      {"object inactive",
       [](Image* i, GameObject*, GameObject*) { i->gameObject()->SetActive(false); }, false},
      {"parent inactive", [](Image*, GameObject* h, GameObject*) { h->SetActive(false); }, false},
      {"group blocks no raycasts",
       [](Image*, GameObject* h, GameObject*) {
         h->AddComponent<CanvasGroup>()->blocksRaycasts = false;
       },
       false},
      {"disabled group does not count",
       [](Image*, GameObject* h, GameObject*) {
         auto* g = h->AddComponent<CanvasGroup>();
         g->blocksRaycasts = false;
         g->SetEnabled(false);
       },
       true},
      {"canvas disabled",
       [](Image*, GameObject*, GameObject* c) { c->GetComponent<Canvas>()->SetEnabled(false); },
       false},
      {"squashed edge-on", [](Image* i, GameObject*, GameObject*) {
         // A quarter turn about the y axis leaves the image with no width on screen, so there is
         // no area to hit. The hit test has to cope with that flattened shape instead of dividing
         // by its zero width.
         i->transform()->SetLocalEulerAngles({0, 90, 0});
       },
       false},
  };
  for (const Case& c : cases) {
    GameObject* canvas = MakeCanvas();
    GameObject* holder = Node("holder", canvas, {.size = {400, 400}});
    Image* img = MakeImage("img", holder);
    c.change(img, holder, canvas);
    EXPECT_EQ(ui.RaycastAll(kCentre).size(), c.hit ? 1u : 0u) << c.name;
    Object::Destroy(canvas);
    engine.Frame(1.0 / 60);
  }
}

// The canvas created first has the higher order, so creation order alone would give the wrong
// answer. Changing the order later must be picked up by the next raycast.
TEST_F(UiTest, CanvasesStackBySortingOrder) {
  GameObject* high = MakeCanvas("high", 5);
  GameObject* low = MakeCanvas("low", 0);
  Image* onHigh = MakeImage("onHigh", high);
  Image* onLow = MakeImage("onLow", low);
  EXPECT_EQ(ui.RaycastAll(kCentre), (std::vector<Graphic*>{onHigh, onLow}));

  low->GetComponent<Canvas>()->sortingOrder = 10;
  EXPECT_EQ(ui.RaycastAll(kCentre), (std::vector<Graphic*>{onLow, onHigh}));

  // A nested canvas draws inline unless it overrides the sorting.
  GameObject* nested = Node("nested", high);
  Canvas* nestedCanvas = nested->AddComponent<Canvas>();
  // This order of 20 has no effect yet. The nested canvas is still drawn at its place inside the
  // canvas of order 5, so the one of order 10 stays in front until overrideSorting is set.
  nestedCanvas->sortingOrder = 20;
  Image* onNested = MakeImage("onNested", nested);
  EXPECT_EQ(ui.RaycastAll(kCentre), (std::vector<Graphic*>{onLow, onNested, onHigh}));
  nestedCanvas->overrideSorting = true;
  EXPECT_EQ(ui.RaycastAll(kCentre), (std::vector<Graphic*>{onNested, onLow, onHigh}));
  // Disabling the root also removes the nested canvas, even though that one is enabled and sorts
  // on its own.
  high->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_EQ(ui.RaycastAll(kCentre), (std::vector<Graphic*>{onLow}));
}

// ---------------------------------------------------------------------------------------------
// Pointer and clicks.

TEST_F(UiTest, ClickNeedsPressAndReleaseOverTheSameButton) {
  GameObject* canvas = MakeCanvas();
  int clicksA = 0, clicksB = 0;
  MakeButton("a", canvas, {.pos = {-100, 0}}, &clicksA);
  MakeButton("b", canvas, {.pos = {100, 0}}, &clicksB);
  const Vector2 onA = kCentre + Vector2(-100, 0), onB = kCentre + Vector2(100, 0);

  ui.ProcessPointer(onA, true, false, true);
  EXPECT_EQ(clicksA, 0) << "nothing fires on the press";
  ui.ProcessPointer(onA, false, true, false);
  EXPECT_EQ(clicksA, 1);

  ui.ProcessPointer(onA, true, false, true);
  // Dragging onto b does not move the press there. Only the button under the initial press can
  // receive the click, and only if the release is over it too.
  ui.ProcessPointer(onB, false, false, true);
  ui.ProcessPointer(onB, false, true, false);
  EXPECT_EQ(clicksA, 1) << "released over another button";
  EXPECT_EQ(clicksB, 0) << "pressed elsewhere";

  ui.ProcessPointer({5, 5}, true, false, true);
  ui.ProcessPointer(onA, false, true, false);
  EXPECT_EQ(clicksA, 1) << "pressed over nothing";

  ui.ProcessPointer(onA, true, false, true);
  ui.ProcessPointer({5, 5}, false, false, true);
  ui.ProcessPointer(onA, false, true, false);
  EXPECT_EQ(clicksA, 2) << "left and came back before the release";

  // Both flags in one call stand for a tap shorter than a frame. The press has to be handled
  // before the release, otherwise the release finds nothing pressed and the tap is lost.
  ui.ProcessPointer(onA, true, true, false);
  EXPECT_EQ(clicksA, 3) << "press and release in one frame";

  ui.ProcessPointer(onA, true, false, true);
  // Not held and not released means the press was cancelled. It must be forgotten here, or the
  // later release over the same button would count as a click.
  ui.ProcessPointer(onA, false, false, false);  // the pointer went away without a release
  ui.ProcessPointer(onA, false, true, false);
  EXPECT_EQ(clicksA, 3);
}

// The panel has no graphic of its own, so only the button's image and whatever a case adds can
// take the tap. The changes receive the fixture because some of them create further images through
// its helpers.
TEST_F(UiTest, BlockedOrLockedButtonsAreNotClicked) {
  struct Case {
    const char* name;
    std::function<void(UiTest& t, Button* b, GameObject* panel, GameObject* canvas)> change;
    bool clicked;
  };
  const std::vector<Case> cases = {
      {"plain", [](UiTest&, Button*, GameObject*, GameObject*) {}, true},
      {"not interactable", [](UiTest&, Button* b, GameObject*, GameObject*) {
         b->interactable = false;
       },
       false},
      {"button disabled", [](UiTest&, Button* b, GameObject*, GameObject*) {
         b->SetEnabled(false);
       },
       false},
      {"group not interactable",
       [](UiTest&, Button*, GameObject* p, GameObject*) {
         p->AddComponent<CanvasGroup>()->interactable = false;
       },
       false},
      {"group blocks no raycasts",
       [](UiTest&, Button*, GameObject* p, GameObject*) {
         p->AddComponent<CanvasGroup>()->blocksRaycasts = false;
       },
       false},
      {"inner group ignores the locked outer one",
       [](UiTest&, Button* b, GameObject* p, GameObject*) {
         p->AddComponent<CanvasGroup>()->interactable = false;
         // The inner group stops the walk up the parents at the button itself, so the locked panel
         // above is never consulted.
         b->gameObject()->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
       },
       true},
      {"image drawn on top",
       [](UiTest& t, Button*, GameObject*, GameObject* c) {
         t.MakeImage("blocker", c, {.size = {400, 400}});
       },
       false},
      {"transparent image on top",
       [](UiTest& t, Button*, GameObject*, GameObject* c) {
         // Full transparency does not let a tap through. Only turning off raycastTarget, as the
         // next case does, makes an image on top ignore the pointer.
         t.MakeImage("blocker", c, {.size = {400, 400}})->color = Color::clear();
       },
       false},
      {"image on top that is no raycast target",
       [](UiTest& t, Button*, GameObject*, GameObject* c) {
         t.MakeImage("overlay", c, {.size = {400, 400}})->raycastTarget = false;
       },
       true},
      {"image underneath",
       [](UiTest& t, Button*, GameObject*, GameObject* c) {
         t.MakeImage("backdrop", c, {.size = {400, 400}})->transform()->SetAsFirstSibling();
       },
       true},
  };
  for (const Case& c : cases) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = Node("panel", canvas, {.size = {300, 300}});
    int clicks = 0;
    Button* b = MakeButton("button", panel, {}, &clicks);
    c.change(*this, b, panel, canvas);
    Tap(kCentre);
    EXPECT_EQ(clicks, c.clicked ? 1 : 0) << c.name;
    Object::Destroy(canvas);
    engine.Frame(1.0 / 60);
  }
}

// A held button looks pressed (smaller, darker) and springs back after the release; the
// click hook runs once per click and never for a press that does not click.
TEST_F(UiTest, AHeldButtonLooksPressedSpringsBackAndCallsTheClickHookOncePerClick) {
  struct Case {
    const char* what;
    bool interactable;
    Vector2 releaseAt;
    bool disableWhileHeld;
    int clicks;
    bool useClickHook = true;
  };
  const Vector2 off{5, 5};
  const std::vector<Case> cases = {
      {"released over the button", true, kCentre, false, 1},
      {"dragged off before the release", true, off, false, 0},
      {"not interactable", false, kCentre, false, 0},
      {"disabled while held", true, kCentre, true, 0},
      {"a button with its own sound", true, kCentre, false, 1, false},
  };
  int hooks = 0;
  // The hook is a static shared by all buttons and captures a local variable by reference. It is
  // cleared at the end of the test because a later click elsewhere would otherwise write to a
  // counter that no longer exists.
  Button::onAnyClick = [&hooks] { ++hooks; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hooks = 0;
    GameObject* canvas = MakeCanvas();
    int clicks = 0;
    // The scale of 2 checks that the pressed look multiplies the button's own scale and later
    // returns to it. With a scale of 1 a button that wrote absolute values would pass as well.
    Button* b = MakeButton("b", canvas, {.scale = {2.0f, 2.0f, 1.0f}}, &clicks);
    b->interactable = c.interactable;
    b->useClickHook = c.useClickHook;
    Image* image = b->gameObject()->GetComponent<Image>();
    // Four different channel values show that the tint multiplies each colour channel and leaves
    // the alpha at 0.75.
    image->color = Color(1.0f, 0.5f, 0.25f, 0.75f);
    Transform* t = b->transform();

    ui.ProcessPointer(kCentre, true, false, true);
    if (c.interactable) {
      EXPECT_TRUE(b->isHeld());
      EXPECT_NEAR(t->localScale().x, 2.0f * Button::kPressedScale, 1e-5f);
      EXPECT_NEAR(image->color.r, Button::kPressedTint, 1e-5f);
      EXPECT_NEAR(image->color.g, 0.5f * Button::kPressedTint, 1e-5f);
      EXPECT_FLOAT_EQ(image->color.a, 0.75f) << "the tint keeps the alpha";
    } else {
      EXPECT_FALSE(b->isHeld());
      EXPECT_FLOAT_EQ(t->localScale().x, 2.0f);
    }
    if (c.disableWhileHeld) {
      // Disabling drops the hold and restores scale and colour at once, with no spring, since a
      // disabled behaviour gets no further updates to animate in. The release that follows must
      // then not click.
      b->SetEnabled(false);
      EXPECT_FLOAT_EQ(t->localScale().x, 2.0f) << "let go at once";
      EXPECT_FLOAT_EQ(image->color.r, 1.0f);
    }
    // A held frame at the release point comes first, so the dragged-off case has the pointer leave
    // the button before it is let go.
    ui.ProcessPointer(c.releaseAt, false, false, true);
    ui.ProcessPointer(c.releaseAt, false, true, false);
    EXPECT_FALSE(b->isHeld());
    EXPECT_FLOAT_EQ(image->color.r, 1.0f) << "the colour comes back on release";
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(hooks, c.useClickHook ? c.clicks : 0);

    // The spring runs on unscaled time, so a paused game still sees it finish.
    Time::timeScale = 0.0f;
    // Thirty frames of a sixtieth make half a second, which must be enough for the scale to settle
    // within the tolerance.
    for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60.0);
    Time::timeScale = 1.0f;
    EXPECT_NEAR(t->localScale().x, 2.0f, 1e-4f);
    EXPECT_NEAR(t->localScale().y, 2.0f, 1e-4f);
    canvas->SetActive(false);  // out of the next case's way
  }
  Button::onAnyClick = nullptr;
}

// The label covers the whole button and is drawn after it, so the text is the topmost hit. The
// click has to travel from the hit graphic up to the button that contains it.
TEST_F(UiTest, TappingAButtonLabelClicksTheButton) {
  GameObject* canvas = MakeCanvas();
  int clicks = 0;
  Button* b = MakeButton("play", canvas, {.size = {200, 80}}, &clicks);
  GameObject* label = Node("label", b->gameObject(), {.anchorMin = {0, 0}, .anchorMax = {1, 1},
                                                      .size = {0, 0}});
  label->AddComponent<Text>()->text = "PLAY";
  Tap(kCentre);
  EXPECT_EQ(clicks, 1);

  // The answer comes from the last processed pointer position, so a call is needed before each
  // query, even with no button pressed.
  ui.ProcessPointer(kCentre, false, false, false);
  EXPECT_TRUE(ui.pointerOverUI());
  ui.ProcessPointer({5, 5}, false, false, false);
  EXPECT_FALSE(ui.pointerOverUI());
}

TEST_F(UiTest, ScaledDownButtonShrinksItsHitArea) {
  GameObject* canvas = MakeCanvas();
  int clicks = 0;
  Button* b = MakeButton("pop", canvas, {.size = {200, 200}}, &clicks);
  // At a tenth of its size the 200-unit button covers only x 350 to 370. The tap at 410 would hit
  // the unscaled rectangle but misses this one, while the tap at 365 hits.
  b->transform()->SetLocalScale({0.1f, 0.1f, 1});  // mid pop-in
  Tap(kCentre + Vector2(50, 0));
  EXPECT_EQ(clicks, 0);
  Tap(kCentre + Vector2(5, 0));
  EXPECT_EQ(clicks, 1);
}

// ---------------------------------------------------------------------------------------------
// Events.

TEST(UiEvent, ListenerRemovingItselfDuringInvoke) {
  ButtonClickedEvent ev;
  std::vector<std::string> calls;
  uint64_t self = 0;
  ev.AddListener([&] { calls.push_back("first"); });
  // The id is known only after AddListener returns, so the lambda captures the variable by
  // reference and reads it when it runs. Captured by value it would still be zero and remove
  // nothing.
  self = ev.AddListener([&] {
    calls.push_back("once");
    ev.RemoveListener(self);
  });
  ev.AddListener([&] { calls.push_back("last"); });
  // Removing the running listener must neither skip the one after it nor destroy the callable
  // while it executes. The first round therefore logs all three names and the second only two.
  ev.Invoke();
  ev.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "once", "last", "first", "last"}));
  EXPECT_EQ(ev.GetListenerCount(), 2);
}

// The second round runs the original listener, which adds 2, and then the listener added in the
// first round, which adds 102. The one added during the second round stays silent, so listeners
// that add listeners cannot keep an Invoke going forever.
TEST(UiEvent, RemovedAndAddedDuringInvoke) {
  UIEvent<int> ev;
  std::vector<int> seen;
  uint64_t later = 0;
  ev.AddListener([&](int v) {
    seen.push_back(v);
    ev.RemoveListener(later);                                 // has not run yet: does not run
    ev.AddListener([&](int w) { seen.push_back(100 + w); });  // waits for the next Invoke
  });
  later = ev.AddListener([&](int v) { seen.push_back(-v); });
  ev.Invoke(1);
  EXPECT_EQ(seen, (std::vector<int>{1}));
  ev.Invoke(2);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 102}));
}

TEST(UiEvent, RemoveAllListenersKeepsPersistentOnes) {
  ButtonClickedEvent ev;
  std::vector<std::string> calls;
  ev.AddListener([&] { calls.push_back("runtime"); });
  // Added after the runtime listener yet called before it, so the order of the two kinds does not
  // depend on when they were added.
  const uint64_t bound = ev.AddPersistentListener([&] { calls.push_back("scene"); });
  ev.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"scene", "runtime"})) << "persistent ones first";
  EXPECT_EQ(ev.GetListenerCount(), 2);
  EXPECT_EQ(ev.GetPersistentEventCount(), 1);

  ev.RemoveAllListeners();
  ev.RemoveListener(bound);  // cannot take a persistent one off
  ev.RemoveListener(12345);  // unknown ids are ignored
  calls.clear();
  ev.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"scene"}));
  EXPECT_EQ(ev.GetListenerCount(), 1);
}

// The clear applies to the round in progress too: the second listener is still waiting when the
// first one runs, and it must not be called even once.
TEST(UiEvent, RemoveAllListenersFromInsideAListener) {
  ButtonClickedEvent ev;
  int after = 0;
  ev.AddListener([&] { ev.RemoveAllListeners(); });
  ev.AddListener([&] { ++after; });
  ev.Invoke();
  ev.Invoke();
  EXPECT_EQ(after, 0);
  EXPECT_EQ(ev.GetListenerCount(), 0);
}

// A screen that counts its clicks; `log` outlives it.
class ClickCounter : public Behaviour {
 public:
  // Has to be set before the first click, since OnClick uses it without a check.
  std::vector<std::string>* log = nullptr;
  void OnClick() { log->push_back(gameObject()->name + " method"); }
};

// Listeners bound to an owner (a member, or a callable, plain or persistent) stop with it: a
// click after the owner is destroyed calls nothing and drops the listener; others still run.
TEST_F(UiTest, AClickAfterTheOwnerIsDestroyedDoesNothing) {
  GameObject* canvas = MakeCanvas();
  Button* button = MakeButton("btn", canvas, {.size = {200, 100}}, nullptr);
  std::vector<std::string> log;
  ClickCounter* owner = Node("screen", canvas)->AddComponent<ClickCounter>();
  owner->log = &log;
  ClickCounter* other = Node("other", canvas)->AddComponent<ClickCounter>();
  other->log = &log;
  button->onClick.AddListener(owner, &ClickCounter::OnClick);
  // The lambda holds a raw pointer to the owner. Passing the owner as the first argument ties the
  // listener to its lifetime, and without that the tap after the destroy would read a dead object.
  button->onClick.AddListener(owner, [owner] { owner->log->push_back("screen lambda"); });
  button->onClick.AddPersistentListener(owner, [owner] { owner->log->push_back("screen bound"); });
  button->onClick.AddListener(other, &ClickCounter::OnClick);
  button->onClick.AddListener([&] { log.push_back("free"); });
  EXPECT_EQ(button->onClick.GetListenerCount(), 5);

  Tap(kCentre);
  // The persistent listener was added third but runs first. The others keep the order in which
  // they were added.
  EXPECT_EQ(log, (std::vector<std::string>{"screen bound", "screen method", "screen lambda",
                                           "other method", "free"}));

  Object::Destroy(owner->gameObject());
  engine.Frame(1.0 / 60.0);  // destroys take effect at the end of the frame
  // The count drops from 5 to 2 before any further click, so listeners whose owner is gone are no
  // longer counted even if no Invoke has run since.
  EXPECT_EQ(button->onClick.GetListenerCount(), 2);
  log.clear();
  Tap(kCentre);
  EXPECT_EQ(log, (std::vector<std::string>{"other method", "free"}));
  EXPECT_EQ(button->onClick.GetPersistentEventCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Clicking by name.

TEST_F(UiTest, ClickButtonByName) {
  struct Case {
    const char* name;
    std::function<void(Button* b, GameObject* panel)> change;
    bool clicked;
  };
  const std::vector<Case> cases = {
      {"active", [](Button*, GameObject*) {}, true},
      {"object inactive", [](Button* b, GameObject*) { b->gameObject()->SetActive(false); },
       false},
      {"parent inactive", [](Button*, GameObject* p) { p->SetActive(false); }, false},
      {"not interactable", [](Button* b, GameObject*) { b->interactable = false; }, false},
      {"group not interactable",
       [](Button*, GameObject* p) { p->AddComponent<CanvasGroup>()->interactable = false; },
       false},
  };
  for (const Case& c : cases) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = Node("panel", canvas);
    int clicks = 0;
    Button* b = MakeButton("BtnNext", panel, {}, &clicks);
    c.change(b, panel);
    const int warnings = Log::Count(LogLevel::Warning);
    EXPECT_EQ(ui.ClickButton("BtnNext"), c.clicked) << c.name;
    EXPECT_EQ(clicks, c.clicked ? 1 : 0) << c.name;
    EXPECT_EQ(Log::Count(LogLevel::Warning), warnings + (c.clicked ? 0 : 1)) << c.name;
    Object::Destroy(canvas);
    engine.Frame(1.0 / 60);
  }
}

TEST_F(UiTest, ClickButtonSkipsAnInactiveTwin) {
  GameObject* canvas = MakeCanvas();
  int hidden = 0, shown = 0;
  // The hidden button is created first, so a search that stopped at the first matching name would
  // find the wrong one.
  MakeButton("Close", canvas, {}, &hidden)->gameObject()->SetActive(false);
  Button* live = MakeButton("Close", canvas, {}, &shown);
  EXPECT_EQ(ui.FindButton("Close"), live);
  EXPECT_TRUE(ui.ClickButton("Close"));
  EXPECT_EQ(hidden, 0);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(ui.FindButton("Nope"), nullptr);
  EXPECT_FALSE(ui.ClickButton("Nope"));
}

// ---------------------------------------------------------------------------------------------
// Widgets.

TEST_F(UiTest, SliderClampsAndRounds) {
  struct Case {
    float min, max;
    bool whole;
    float input, expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases = {
      {0, 1, false, 0.25f, 0.25f}, {0, 1, false, 1.5f, 1},   {0, 1, false, -1, 0},
      {0, 10, true, 3.4f, 3},      {0, 10, true, 3.6f, 4},   {0, 10, true, 11, 10},
      {2, 5, false, nan, 2},       {-5, -1, true, -2.5f, -2},  // halves round to even
  };
  // One slider serves every case, so each starts with the previous range and value. SetValue comes
  // last so that it is judged against the new limits and rounding.
  Slider* s = Node("slider", MakeCanvas())->AddComponent<Slider>();
  for (const Case& c : cases) {
    s->SetMinValue(c.min);
    s->SetMaxValue(c.max);
    s->SetWholeNumbers(c.whole);
    // NaN compares false with everything and can slip through an ordinary clamp, so it is expected
    // to land on the minimum, here 2.
    s->SetValue(c.input);
    EXPECT_FLOAT_EQ(s->value(), c.expected) << c.min << ".." << c.max << " <- " << c.input;
  }
}

TEST_F(UiTest, SliderNotifiesOnlyOnChange) {
  Slider* s = Node("slider", MakeCanvas())->AddComponent<Slider>();
  s->SetMaxValue(10);
  std::vector<float> seen;
  s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  s->SetValue(4);
  s->SetValue(4);
  // Changes the value to 6 silently, which is why 6 is missing from the recorded events although
  // the next step starts from it.
  s->SetValueWithoutNotify(6);
  EXPECT_FLOAT_EQ(s->value(), 6);
  s->SetMaxValue(5);  // re-clamps the value, and says so
  EXPECT_EQ(seen, (std::vector<float>{4, 5}));
  EXPECT_FLOAT_EQ(s->normalizedValue(), 1);
}

// There is no handle, so the pointer's place along the track gives the value directly: x 310 is 50
// of 200 units from the left, or 0.25, and x 410 gives 0.75.
TEST_F(UiTest, DraggingASliderFollowsThePointer) {
  GameObject* canvas = MakeCanvas();
  // A 200-unit track from x 260 to 460, with a fill bar.
  Slider* s = Node("slider", canvas, {.size = {200, 20}})->AddComponent<Slider>();
  s->gameObject()->AddComponent<Image>();
  GameObject* fill = Node("fill", s->gameObject(), {.anchorMin = {0, 0}, .anchorMax = {1, 1},
                                                    .size = {0, 0}});
  s->fillRect = RectTransform::Of(fill);
  std::vector<float> seen;
  s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

  ui.ProcessPointer({310, 640}, true, false, true);
  EXPECT_NEAR(s->value(), 0.25f, 1e-4f) << "a press jumps to the pointer";
  ui.ProcessPointer({410, 650}, false, false, true);
  EXPECT_NEAR(s->value(), 0.75f, 1e-4f);
  EXPECT_NEAR(RectTransform::Of(fill)->anchorMax.x, 0.75f, 1e-4f);
  // The drag belongs to the slider from the press until the release, so a pointer far outside its
  // rectangle still moves it.
  ui.ProcessPointer({900, 900}, false, false, true);
  EXPECT_FLOAT_EQ(s->value(), 1) << "dragging past the end clamps, even off the slider";
  ui.ProcessPointer({900, 900}, false, true, false);
  ui.ProcessPointer({300, 640}, false, false, false);
  EXPECT_FLOAT_EQ(s->value(), 1) << "moving without a press changes nothing";
  EXPECT_EQ(seen.size(), 3u);

  s->SetWholeNumbers(true);
  s->SetMaxValue(10);
  s->direction = Slider::Direction::RightToLeft;
  ui.ProcessPointer({326, 640}, true, false, true);  // a third of the way from the left
  // The pointer is 66 of 200 units from the left, or 0.33. Reversed that is 0.67, which on a range
  // of 0 to 10 gives 6.7 and rounds to 7.
  EXPECT_FLOAT_EQ(s->value(), 7);
  ui.ProcessPointer({326, 640}, false, true, false);

  s->interactable = false;
  ui.ProcessPointer({450, 640}, true, false, true);
  EXPECT_FLOAT_EQ(s->value(), 7);
}

TEST_F(UiTest, GrabbingASliderHandleKeepsTheOffset) {
  GameObject* canvas = MakeCanvas();
  Slider* s = Node("slider", canvas, {.size = {220, 20}})->AddComponent<Slider>();
  s->gameObject()->AddComponent<Image>();
  // The handle slides in an area inset by 10 on each side: x 260..460.
  GameObject* area = Node("area", s->gameObject(), {.anchorMin = {0, 0}, .anchorMax = {1, 1},
                                                    .size = {-20, 0}});
  GameObject* handle = Node("handle", area, {.size = {20, 20}});
  handle->AddComponent<Image>();
  s->handleRect = RectTransform::Of(handle);
  s->SetValue(0.5f);
  ExpectRect(RectTransform::Of(handle)->GetWorldRect(), {350, 630, 20, 20}, "handle at half");

  ui.ProcessPointer({365, 640}, true, false, true);  // 5 right of the handle centre
  // Pressing off the handle's centre must not make it jump. The 5-pixel offset is remembered and
  // taken off during the drag: (405 - 5 - 260) / 200 = 0.7, where ignoring it would give 0.725.
  EXPECT_FLOAT_EQ(s->value(), 0.5f);
  ui.ProcessPointer({405, 640}, false, false, true);
  EXPECT_NEAR(s->value(), 0.7f, 1e-4f);
  ui.ProcessPointer({405, 640}, false, true, false);
}

TEST_F(UiTest, ScrollbarStepsPagesAndDrags) {
  GameObject* canvas = MakeCanvas();
  Scrollbar* bar = Node("bar", canvas, {.size = {200, 20}})->AddComponent<Scrollbar>();
  bar->gameObject()->AddComponent<Image>();
  GameObject* track = Node("track", bar->gameObject(), {.anchorMin = {0, 0},
                                                        .anchorMax = {1, 1}, .size = {0, 0}});
  GameObject* handle = Node("handle", track, {.size = {0, 0}});
  handle->AddComponent<Image>();
  bar->handleRect = RectTransform::Of(handle);
  // The bar positions the handle along its length only. The vertical anchors are stretched by hand
  // so that a handle of zero size still fills the 20-unit height.
  RectTransform::Of(handle)->anchorMin.y = 0;
  RectTransform::Of(handle)->anchorMax.y = 1;
  bar->SetSize(0.25f);
  std::vector<float> seen;
  bar->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

  bar->SetValue(2);
  EXPECT_FLOAT_EQ(bar->value(), 1);
  // Five steps allow the values 0, 0.25, 0.5, 0.75 and 1. An input of 0.3 is 1.2 steps and snaps
  // to 0.25, and 0.26 snaps to the same value and so raises no event.
  bar->SetNumberOfSteps(5);
  bar->SetValue(0.3f);
  EXPECT_FLOAT_EQ(bar->value(), 0.25f);
  bar->SetValue(0.26f);  // the same step: no event
  EXPECT_EQ(seen, (std::vector<float>{1, 0.25f}));
  bar->SetNumberOfSteps(0);
  bar->SetValue(0);
  ExpectRect(RectTransform::Of(handle)->GetWorldRect(), {260, 630, 50, 20}, "handle at start");

  ui.ProcessPointer({280, 640}, true, false, true);  // on the handle, 5 left of its centre
  EXPECT_FLOAT_EQ(bar->value(), 0);
  // The handle takes a quarter of the 200-pixel track and can travel the other 150. The pointer
  // moved 75 pixels from where it was pressed, so the value is 75 / 150 = 0.5.
  ui.ProcessPointer({355, 640}, false, false, true);
  EXPECT_NEAR(bar->value(), 0.5f, 1e-4f);
  ExpectRect(RectTransform::Of(handle)->GetWorldRect(), {335, 630, 50, 20}, "handle follows");
  ui.ProcessPointer({355, 640}, false, true, false);

  // A press on the track beside the handle moves the value by one page instead of jumping to the
  // pointer. The page equals the handle size here, so 0.5 becomes 0.75.
  ui.ProcessPointer({450, 640}, true, false, true);  // on the track past the handle
  EXPECT_NEAR(bar->value(), 0.75f, 1e-4f);
  ui.ProcessPointer({450, 640}, false, true, false);
}

TEST_F(UiTest, ToggleNotifyAndWithoutNotify) {
  GameObject* canvas = MakeCanvas();
  GameObject* go = Node("haptics", canvas);
  go->AddComponent<Image>();
  Toggle* t = go->AddComponent<Toggle>();
  Image* check = MakeImage("check", go, {.size = {20, 20}});
  t->graphic = check;
  std::vector<bool> seen;
  t->onValueChanged.AddListener([&](bool v) { seen.push_back(v); });

  EXPECT_TRUE(t->isOn());
  // The toggle is already on, so this must raise no event.
  t->SetIsOn(true);
  t->SetIsOnWithoutNotify(false);
  EXPECT_FALSE(t->isOn());
  EXPECT_FALSE(check->enabled());
  EXPECT_TRUE(seen.empty());
  t->SetIsOn(true);
  // The check mark covers only x 350 to 370, so the tap at 390 lands on the toggle's own image and
  // flips it from on to off.
  Tap(kCentre + Vector2(30, 0));
  EXPECT_FALSE(t->isOn());
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

// The filter looks at the text so far as well as the new character: a minus counts only at the
// start and a decimal point only once. The sign uses up the limit too, so "-123" with a limit of 2
// leaves "-1".
TEST_F(UiTest, InputFieldFiltersByContentTypeAndLimit) {
  using CT = InputField::ContentType;
  struct Case {
    CT type;
    int limit;
    const char* typed;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {CT::Standard, 4, "abcdef", "abcd"},
      {CT::Standard, 3, "h\xC3\xA9llo", "h\xC3\xA9l"},  // the limit counts characters
      {CT::Standard, 0, "a\nb\tc", "abc"},
      {CT::IntegerNumber, 0, "-12a3-", "-123"},
      {CT::IntegerNumber, 0, "5-", "5"},
      {CT::IntegerNumber, 2, "-123", "-1"},
      {CT::IntegerNumber, 0, "\xEF\xBC\x91", ""},  // a full-width digit is no digit here
      {CT::DecimalNumber, 0, "-1.2.3", "-1.23"},
  };
  GameObject* canvas = MakeCanvas();
  for (const Case& c : cases) {
    InputField* f = Node("field", canvas)->AddComponent<InputField>();
    f->contentType = c.type;
    f->characterLimit = c.limit;
    int changes = 0;
    f->onValueChanged.AddListener([&](const std::string&) { ++changes; });
    f->AppendText(c.typed);
    EXPECT_EQ(f->text(), c.expected) << c.typed;
    // However many characters one AppendText accepts, it raises a single event, and none if all of
    // them are rejected.
    EXPECT_EQ(changes, std::string(c.expected).empty() ? 0 : 1) << c.typed;
    f->AppendText(c.typed);  // full or rejected: typing more changes nothing for these
    // Only limited fields are checked again, because an unlimited one may grow with the second
    // append.
    if (c.limit > 0) {
      EXPECT_EQ(f->text(), c.expected) << c.typed << " again";
    }
  }
}

TEST_F(UiTest, InputFieldEditingAndFocus) {
  GameObject* canvas = MakeCanvas();
  GameObject* go = Node("name", canvas, {.size = {300, 60}});
  go->AddComponent<Image>();
  InputField* f = go->AddComponent<InputField>();
  Text* shown = Node("text", go)->AddComponent<Text>();
  Image* hint = MakeImage("hint", go);
  f->textComponent = shown;
  f->placeholder = hint;
  std::vector<std::string> ended;
  f->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });

  // The hint is the topmost graphic at the centre, so the focus has to reach the input field from
  // a hit on its child.
  Tap(kCentre);
  EXPECT_TRUE(f->isFocused());
  EXPECT_EQ(ui.focusedInputField(), f);
  f->AppendText("h\xC3\xA9");
  EXPECT_EQ(shown->text, "h\xC3\xA9");
  EXPECT_FALSE(hint->enabled());
  // Removes the whole last character, which takes two bytes in UTF-8. Cutting a single byte would
  // leave a broken sequence behind the "h".
  f->Backspace();
  EXPECT_EQ(f->text(), "h");
  Tap({5, 5});  // elsewhere
  EXPECT_FALSE(f->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"h"}));

  f->ActivateInputField();
  // Submitting ends the edit and reports the text even though nothing was typed since the focus
  // came back, hence the second "h".
  f->Submit();
  EXPECT_FALSE(f->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"h", "h"}));

  f->SetText("");
  EXPECT_TRUE(hint->enabled());
  f->interactable = false;
  // A field that is not interactable refuses both text and focus, even when called directly and
  // not through the pointer.
  f->AppendText("x");
  EXPECT_EQ(f->text(), "");
  f->ActivateInputField();
  EXPECT_FALSE(f->isFocused());
}

// Records the focused field's text when its Update runs.
class TextProbe : public Behaviour {
 public:
  Ref<InputField> field;
  std::vector<std::string> seen;
  // Adds one entry per Update, so the length of the list also tells how many updates have run.
  void Update() override { seen.push_back(field->text()); }
};

// Typed text is part of the frame's UI input: behaviours see it in the same frame's Update.
TEST(UiFrame, TypedTextReachesTheFocusedFieldBeforeUpdate) {
  Engine engine;
  auto owned = std::make_unique<ScriptedInput>();
  // The engine takes ownership of the backend in SetBackend, so a raw pointer is kept to script
  // the typing. It must not be used once the engine is gone.
  ScriptedInput* script = owned.get();
  engine.input().SetBackend(std::move(owned));
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* go = GameObject::Create("Name", canvas->transform());
  InputField* field = go->AddComponent<InputField>();
  std::vector<std::string> ended;
  field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
  TextProbe* probe = go->AddComponent<TextProbe>();
  probe->field = field;
  field->ActivateInputField();
  ASSERT_EQ(engine.ui().focusedInputField(), field);

  // The backspace arrives in the middle of the text and takes away the "y", so characters are
  // applied strictly in the order typed and the result is "Rex!".
  script->TypeNow("Rexy\b!");
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"Rex!"}));
  script->TypeNow("o\nlost");  // Return submits; what follows has no field to go to
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(probe->seen.back(), "Rex!o");
  EXPECT_EQ(ended, (std::vector<std::string>{"Rex!o"}));
  EXPECT_FALSE(field->isFocused());
}

TEST_F(UiTest, OneInputFieldHasTheFocus) {
  GameObject* canvas = MakeCanvas();
  InputField* a = Node("a", canvas)->AddComponent<InputField>();
  InputField* b = Node("b", canvas)->AddComponent<InputField>();
  int endedA = 0;
  a->onEndEdit.AddListener([&](const std::string&) { ++endedA; });
  a->ActivateInputField();
  // Moving the focus ends the edit of the previous field, which gets its end event exactly as if
  // the user had tapped elsewhere.
  b->ActivateInputField();
  EXPECT_FALSE(a->isFocused());
  EXPECT_TRUE(b->isFocused());
  EXPECT_EQ(endedA, 1);
  // A field that can no longer be seen must not go on receiving text, so deactivating its object
  // gives up the focus.
  b->gameObject()->SetActive(false);
  EXPECT_EQ(ui.focusedInputField(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Groups and the draw list.

TEST_F(UiTest, CanvasGroupAlphaMultipliesThroughNestedGroups) {
  GameObject* canvas = MakeCanvas();
  GameObject* outer = Node("outer", canvas);
  GameObject* inner = Node("inner", outer);
  Image* img = MakeImage("img", inner);
  img->color = Color(1, 0, 0, 0.8f);
  CanvasGroup* og = outer->AddComponent<CanvasGroup>();
  CanvasGroup* ig = inner->AddComponent<CanvasGroup>();
  og->alpha = 0.5f;
  ig->alpha = 0.5f;

  std::vector<DrawItem> items;
  ui.DrawList(items);
  ASSERT_EQ(items.size(), 1u);
  // The two groups give 0.5 x 0.5 = 0.25, and the image's own alpha of 0.8 brings the drawn value
  // to 0.2. EffectiveAlpha below covers the groups only and stays at 0.25.
  EXPECT_NEAR(items[0].color.a, 0.2f, 1e-5f);
  EXPECT_FLOAT_EQ(items[0].color.r, 1);
  EXPECT_NEAR(EffectiveAlpha(img->gameObject()), 0.25f, 1e-6f);

  // The inner group now cuts off the outer one, leaving 0.5 for the groups and 0.5 x 0.8 = 0.4 for
  // the drawn image.
  ig->ignoreParentGroups = true;
  EXPECT_NEAR(EffectiveAlpha(img->gameObject()), 0.5f, 1e-6f);
  ui.DrawList(items);
  EXPECT_NEAR(items[0].color.a, 0.4f, 1e-5f);

  ig->ignoreParentGroups = false;
  // A disabled group counts as if it were absent, so only the inner one is left, and its alpha of
  // 3 is clamped to 1.
  og->SetEnabled(false);
  ig->alpha = 3;  // read as 1
  EXPECT_NEAR(EffectiveAlpha(img->gameObject()), 1.0f, 1e-6f);

  og->SetEnabled(true);
  og->alpha = 0;
  ui.DrawList(items);
  EXPECT_TRUE(items.empty()) << "a fully faded graphic is not drawn";
  EXPECT_EQ(ui.RaycastAll(kCentre).size(), 1u) << "but still blocks";
}

TEST_F(UiTest, DrawListIsInDrawOrderWithPixelRects) {
  SetScreen(1080, 1920);
  // Created first but with the higher order, so its label must come last in the list, after both
  // images of the base canvas.
  GameObject* top = MakeCanvas("top", 1);
  GameObject* base = MakeCanvas("base", 0);
  Image* back = MakeImage("back", base, {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {0, 0}});
  Text* label = Node("label", top)->AddComponent<Text>();
  label->fontSize = 20;
  Image* needle = MakeImage("needle", base, {.size = {100, 20}, .rotationZ = 90});
  MakeImage("hidden", base)->gameObject()->SetActive(false);
  Node("loose", nullptr)->AddComponent<Image>();  // under no canvas: not drawn

  std::vector<DrawItem> items = {DrawItem{}};  // cleared first
  ui.DrawList(items);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].graphic, back);
  EXPECT_EQ(items[1].graphic, needle);
  EXPECT_EQ(items[2].graphic, label);
  EXPECT_EQ(items[2].kind, GraphicKind::Text);
  EXPECT_EQ(items[2].canvasOrder, 1);
  ExpectRect(items[0].rect, {0, 0, 1080, 1920}, "backdrop");
  // The needle measures 150 x 30 pixels at a scale of 1.5. Turned a quarter it is 30 wide and 150
  // tall around the centre 540, 960, so its bounds start at 525, 885.
  ExpectRect(items[1].rect, {525, 885, 30, 150}, "needle bounds");
  // Turned a quarter counter-clockwise, its bottom-left corner is now bottom-right.
  EXPECT_NEAR(items[1].corners[0].x, 555, 1e-3f);
  EXPECT_NEAR(items[1].corners[0].y, 885, 1e-3f);
  EXPECT_FLOAT_EQ(items[2].pixelScale, 1.5f);
}

TEST_F(UiTest, ImageFillAmountIsClamped) {
  struct Case {
    float input, expected;
  };
  // NaN is treated as empty, so a fill computed from zero divided by zero shows no bar instead of
  // passing NaN on to the drawing.
  const std::vector<Case> cases = {
      {0.5f, 0.5f}, {1.5f, 1}, {-0.2f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  Image* img = MakeImage("bar", MakeCanvas());
  EXPECT_FLOAT_EQ(img->fillAmount(), 1);
  for (const Case& c : cases) {
    img->SetFillAmount(c.input);
    EXPECT_FLOAT_EQ(img->fillAmount(), c.expected) << c.input;
  }
}

}  // namespace
}  // namespace eng
