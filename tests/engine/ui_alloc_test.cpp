// The UI system's per-frame pass (pointer, typed text, draw list) allocates nothing once its
// buffers have grown to the scene. Allocations are counted by a replaced global operator new
// that counts only while g_counting is set; everything else in this binary passes through.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/runtime/runtime.h"
#include "engine/ui/ui.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocs{0};
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// The nothrow and array forms too: a sanitizer runtime supplies its own, which would not pair
// with the deletes above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (g_counting.load(std::memory_order_relaxed)) g_allocs.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace eng {
namespace {

GameObject* Panel(const char* name, GameObject* parent, Vector2 pos, Vector2 size) {
  GameObject* go = GameObject::Create(name, parent ? parent->transform() : nullptr);
  RectTransform* rt = RectTransform::Of(go);
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return go;
}

// A screen of the kind the game shows: two canvases (one a nested layer of its own), a canvas
// group, buttons with labels, a slider track; the pointer does the same thing every frame.
TEST(UiAllocations, ASteadyFrameAllocatesNothing) {
  struct Case {
    const char* name;
    Vector2 at;
    Vector2 step;  // moved by this each frame
    bool held;     // pressed on the first frame, held afterwards
  };
  const Case cases[] = {
      {"idle over a button", {360, 640}, {0, 0}, false},
      {"idle off the UI", {5, 5}, {0, 0}, false},
      {"moving, nothing pressed", {300, 600}, {1, 1}, false},
      {"held on empty screen, dragging", {5, 5}, {1, 0}, true},
  };
  const int savedW = Screen::width, savedH = Screen::height;
  Screen::width = 720;
  Screen::height = 1280;
  for (const Case& c : cases) {
    Engine engine;
    UISystem ui;
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* group = Panel("group", canvas, {0, 0}, {600, 900});
    group->AddComponent<CanvasGroup>()->alpha = 0.8f;
    for (int i = 0; i < 4; ++i) {
      GameObject* b = Panel("button", group, {0, -300.0f + 150.0f * i}, {300, 100});
      b->AddComponent<Image>();
      b->AddComponent<Button>();
      Panel("label", b, {0, 0}, {280, 80})->AddComponent<Text>()->text = "PLAY";
    }
    GameObject* popup = Panel("popup", canvas, {0, 400}, {400, 200});
    Canvas* layer = popup->AddComponent<Canvas>();
    layer->overrideSorting = true;
    layer->sortingOrder = 5;
    popup->AddComponent<Image>();
    Panel("track", popup, {0, 0}, {300, 20})->AddComponent<Image>()->raycastTarget = false;

    std::vector<DrawItem> items;
    Vector2 p = c.at;
    const auto frame = [&](bool first) {
      ui.ProcessPointer(p, c.held && first, false, c.held);
      ui.ProcessText("");
      (void)ui.pointerOverUI();
      ui.DrawList(items);
      p = p + c.step;
    };
    frame(true);  // the buffers grow to the scene
    frame(false);
    g_allocs.store(0);
    g_counting.store(true);
    for (int i = 0; i < 10; ++i) frame(false);
    g_counting.store(false);
    EXPECT_EQ(g_allocs.load(), 0) << c.name;
    EXPECT_FALSE(items.empty()) << c.name << ": the scene is drawn";
  }
  Screen::width = savedW;
  Screen::height = savedH;
}

}  // namespace
}  // namespace eng
