// The UI pass drawn for real (offscreen GL, pixels read back): label outlines and 9-slice images.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/render.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/ui.h"
#include "tests/support/offscreen_gl.h"

using namespace eng;

namespace {

constexpr int kW = 360;
constexpr int kH = 640;

float Diff(Color a, Color b) {
  return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

// A camera clearing to grey, a 360 x 640 canvas (one unit per pixel) and the frame read back.
class UiRenderTest : public ::testing::Test {
 protected:
  static constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};

  void SetUp() override {
    engine_ = std::make_unique<Engine>();
    std::string why;
    if (!gl_.Open(kW, kH, &why)) GTEST_SKIP() << why;
    GameObject* cam = GameObject::Create("Camera");
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = kGrey;
    GameObject* canvas = GameObject::Create("Canvas");
    canvas_ = canvas->AddComponent<Canvas>();
    canvas_->referenceResolution = {static_cast<float>(kW), static_cast<float>(kH)};
  }
  void TearDown() override {
    gl_.Close();
    engine_.reset();
  }

  GameObject* Child(const std::string& name, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create(name, canvas_->transform());
    RectTransform* rt = RectTransform::Of(go);
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go;
  }
  void Frame() {
    engine_->Frame(1.0 / 64.0);
    ASSERT_TRUE(gl_.Read());
  }
  // Engine screen coordinates, origin bottom-left.
  Color Px(int x, int y) const { return gl_.Px(static_cast<float>(x), static_cast<float>(y)); }

  Canvas* canvas_ = nullptr;
  std::unique_ptr<Engine> engine_;
  OffscreenGl gl_;
};

// White "I" bars on grey: with an outline, every run of white ink along a row is bordered on
// both sides by outline-coloured pixels; without one, the ink meets the grey directly.
TEST_F(UiRenderTest, LabelsHaveAnOutlineOfTheirOwnColourAroundTheInk) {
  struct Case {
    const char* what;
    bool outline;
    Color outlineColor;
    float width;
  };
  const std::vector<Case> cases = {
      {"the default dark outline", true, Color(0.08f, 0.06f, 0.12f, 1.0f), 3.0f},
      {"a red outline", true, Color::red(), 3.0f},
      {"a wide outline", true, Color::black(), 6.0f},
      {"no outline", false, Color::black(), 3.0f},
  };
  Text* text = Child("Label", {0, 0}, {300, 120})->AddComponent<Text>();
  text->text = "I I I";
  text->fontSize = 80;
  text->fontStyle = FontStyle::Bold;
  text->alignment = TextAnchor::MiddleCenter;
  text->color = Color::white();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    text->outline = c.outline;
    if (&c != &cases.front()) text->outlineColor = c.outlineColor;  // the first keeps the default
    text->outlineWidth = c.width;
    Frame();
    const int y = kH / 2;
    int inkRuns = 0, rimmedSides = 0, maxRim = 0;
    for (int x = 1; x < kW - 1; ++x) {
      const bool ink = Diff(Px(x, y), Color::white()) < 0.05f;
      const bool prevInk = Diff(Px(x - 1, y), Color::white()) < 0.05f;
      if (!ink || prevInk) continue;
      ++inkRuns;
      int end = x;
      while (end + 1 < kW && Diff(Px(end + 1, y), Color::white()) < 0.05f) ++end;
      // Count outline-coloured pixels just left of the run and just right of it.
      for (int side : {-1, +1}) {
        int rim = 0;
        for (int k = 1; k <= 10; ++k) {
          const int px = side < 0 ? x - k : end + k;
          if (Diff(Px(px, y), c.outlineColor) < 0.15f) ++rim;
        }
        if (rim > 0) ++rimmedSides;
        maxRim = std::max(maxRim, rim);
      }
      x = end;
    }
    EXPECT_EQ(inkRuns, 3) << "three bars are drawn";
    if (c.outline) {
      EXPECT_EQ(rimmedSides, 2 * inkRuns) << "every bar has a rim on both sides";
      EXPECT_GE(maxRim, static_cast<int>(c.width) - 1);
      EXPECT_LE(maxRim, static_cast<int>(c.width) + 1);
    } else {
      EXPECT_EQ(rimmedSides, 0);
    }
  }
}

// A 30 x 30 sprite: 10-pixel red corners, green edges, a blue centre. Sliced with 10-pixel
// borders it keeps 10-pixel corners at any size; Simple stretches them with the rect.
TEST_F(UiRenderTest, SlicedImagesKeepTheirCornersAndStretchTheirMiddle) {
  auto sprite = std::make_shared<Sprite>();
  sprite->width = 30;
  sprite->height = 30;
  sprite->pixels.resize(30 * 30 * 4);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) {
      const bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
      const Color c = edgeX && edgeY ? Color::red() : (edgeX || edgeY ? Color::green() : Color::blue());
      uint8_t* p = &sprite->pixels[static_cast<size_t>(y * 30 + x) * 4];
      p[0] = static_cast<uint8_t>(c.r * 255);
      p[1] = static_cast<uint8_t>(c.g * 255);
      p[2] = static_cast<uint8_t>(c.b * 255);
      p[3] = 255;
    }
  }
  Image* image = Child("Panel", {0, 0}, {240, 120})->AddComponent<Image>();
  image->sprite = sprite;
  image->border = {10.0f, 10.0f, 10.0f, 10.0f};
  // The rect's corners in screen pixels: x 60..300, y 260..380.
  struct Probe {
    int x, y;
    Color sliced, simple;
  };
  const std::vector<Probe> probes = {
      {64, 264, Color::red(), Color::red()},      // inside both kinds of corner
      {100, 264, Color::green(), Color::red()},   // past the sliced corner, in the stretched one
      {64, 320, Color::green(), Color::green()},  // the left edge
      {180, 320, Color::blue(), Color::blue()},   // the centre
      {296, 376, Color::red(), Color::red()},     // the top-right corner
      {260, 376, Color::green(), Color::red()},
  };
  for (Image::Type type : {Image::Type::Sliced, Image::Type::Simple}) {
    image->type = type;
    Frame();
    for (const Probe& p : probes) {
      const Color want = type == Image::Type::Sliced ? p.sliced : p.simple;
      EXPECT_LT(Diff(Px(p.x, p.y), want), 0.1f)
          << (type == Image::Type::Sliced ? "sliced" : "simple") << " at " << p.x << "," << p.y;
    }
  }

  // A rect smaller than the two borders: the corners shrink evenly and meet in the middle.
  RectTransform::Of(image->gameObject())->sizeDelta = {10, 10};
  image->type = Image::Type::Sliced;
  Frame();
  for (auto [x, y] : {std::pair{177, 317}, std::pair{183, 323}})
    EXPECT_LT(Diff(Px(x, y), Color::red()), 0.1f) << x << "," << y;
}

}  // namespace
