// The real window under Xvfb: the game binary (or, while the app has no windowed mode, this test
// binary running the window loop itself) runs two seconds, takes a screenshot at one second, and
// the PNG has the window's size and shows a picture, not a blank.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "engine/render/render.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/window_loop.h"
#include "engine/ui/ui.h"
#include "tests/support/temp_dir.h"

namespace {

// The variable is both switch and argument: when set, the child test runs and the parent test
// skips, and its value is the path the child writes the screenshot to.
constexpr const char* kChildShotVar = "GS_WINDOW_SMOKE_SHOT";
// The virtual screen has the same 720x1280 size that the test later expects of the PNG. The inner
// quotes keep the screen settings one argument when the shell splits the line.
constexpr const char* kXvfb = "xvfb-run -a -s \"-screen 0 720x1280x24\"";

bool HaveXvfbRun() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// Wraps a string in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and opens it again, so it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A code of -1 means the command did not exit normally, for instance because a signal ended it.
struct Outcome {
  int code = -1;
  std::string output;
};

// Sends stdout and stderr to logFile and reads that file back once the command has ended. The
// command goes to the shell as it is, so callers quote their own paths.
Outcome RunCommand(const std::string& command, const std::string& logFile) {
  Outcome o;
  const int status = std::system((command + " >" + Quote(logFile) + " 2>&1").c_str());
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(logFile);
  std::stringstream ss;
  ss << in.rdbuf();
  o.output = ss.str();
  return o;
}

// The error_code overload does not throw on a failed read but yields an empty path, which the
// caller asserts against.
std::string SelfPath() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

// A small scene with sky, fog, lit primitives of several colours and a HUD.
void BuildSmokeScene() {
  auto sky = eng::Material::Create("Sky", eng::Color(0.25f, 0.5f, 0.9f));
  sky->SetColor("_GroundColor", eng::Color(0.95f, 0.75f, 0.5f));
  eng::RenderSettings::skybox = sky;
  eng::RenderSettings::fog = true;
  eng::RenderSettings::fogColor = eng::Color(0.95f, 0.75f, 0.5f);
  eng::RenderSettings::fogDensity = 0.02f;

  eng::GameObject* cam = eng::GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetPosition({0.0f, 4.0f, -8.0f});
  cam->transform()->SetEulerAngles({20.0f, 0.0f, 0.0f});
  cam->AddComponent<eng::Camera>();
  eng::GameObject::Create("Sun")->AddComponent<eng::Light>()->transform()->SetEulerAngles({50, -30, 0});

  eng::GameObject* road = eng::CreatePrimitive(eng::PrimitiveType::Cube, "Road");
  road->transform()->SetPosition({0.0f, -0.5f, 25.0f});
  road->transform()->SetLocalScale({5.0f, 1.0f, 60.0f});
  road->GetComponent<eng::MeshRenderer>()->material()->color = eng::Color(0.45f, 0.45f, 0.5f);
  const eng::PrimitiveType types[] = {eng::PrimitiveType::Cube, eng::PrimitiveType::Sphere,
                                      eng::PrimitiveType::Capsule, eng::PrimitiveType::Cylinder};
  const eng::Color colors[] = {eng::Color::red(), eng::Color::green(), eng::Color(1, 0.6f, 0),
                               eng::Color(0.6f, 0.2f, 0.9f)};
  for (int i = 0; i < 12; ++i) {
    eng::GameObject* go = eng::CreatePrimitive(types[i % 4]);
    // Three columns at x -1.6, 0 and 1.6, and four rows 5 apart from z = 2. For i = 7 the column
    // is 0 and the row is 2, so z is 12. The division i / 3 must stay an integer one, or the rows
    // would smear into a slope.
    go->transform()->SetPosition({(i % 3 - 1) * 1.6f, 0.5f, 2.0f + static_cast<float>(i / 3) * 5.0f});
    // Shape and colour use the same index, so each shape keeps one colour throughout the grid.
    go->GetComponent<eng::MeshRenderer>()->material()->color = colors[i % 4];
  }
  eng::GameObject* gate = eng::GameObject::Create("GateLabel");
  gate->transform()->SetPosition({0.0f, 2.2f, 4.0f});
  eng::TextMesh* label = gate->AddComponent<eng::TextMesh>();
  label->text = "+3";
  label->fontSize = 14;
  label->color = eng::Color::white();

  eng::GameObject* canvasGo = eng::GameObject::Create("HUD");
  canvasGo->AddComponent<eng::Canvas>();
  eng::GameObject* bar = eng::GameObject::Create("Progress", canvasGo->transform());
  eng::RectTransform* rt = eng::RectTransform::Of(bar);
  rt->anchorMin = rt->anchorMax = {0.5f, 1.0f};
  rt->anchoredPosition = {0.0f, -80.0f};
  rt->sizeDelta = {500.0f, 36.0f};
  eng::Image* fill = bar->AddComponent<eng::Image>();
  fill->type = eng::Image::Type::Filled;
  fill->fillMethod = eng::Image::FillMethod::Horizontal;
  fill->SetFillAmount(0.6f);
  fill->color = eng::Color(0.2f, 0.9f, 0.3f);
  eng::GameObject* title = eng::GameObject::Create("Title", canvasGo->transform());
  eng::RectTransform* trt = eng::RectTransform::Of(title);
  trt->anchorMin = trt->anchorMax = {0.5f, 1.0f};
  trt->anchoredPosition = {0.0f, -160.0f};
  trt->sizeDelta = {600.0f, 90.0f};
  eng::Text* text = title->AddComponent<eng::Text>();
  text->text = "Gorgostomp 42";
  text->fontSize = 64;
  text->alignment = eng::TextAnchor::MiddleCenter;
  text->color = eng::Color::white();
}

// The child half: runs only with the screenshot path in the environment.
TEST(WindowSmokeChild, RunsTheWindowLoopForTheSmokeTest) {
  const char* shot = getenv(kChildShotVar);
  if (!shot) GTEST_SKIP() << "runs only as the child process of WindowSmoke";
  // The engine is constructed before the scene is built, since the scene's objects are created
  // through static calls that take no engine.
  eng::Engine engine;
  BuildSmokeScene();
  eng::WindowLoopOptions options;
  options.seconds = 2.0;
  options.screenshotFile = shot;
  // The shot has to fall before the loop's two seconds are up, or no file would be written.
  options.screenshotAt = 1.0;
  EXPECT_EQ(eng::RunWindowLoop(engine, options), 0);
}

TEST(WindowSmoke, TheRealWindowRunsAndItsScreenshotShowsAPicture) {
  // Both tests live in one binary, so this stops a child from starting children of its own.
  if (getenv(kChildShotVar)) GTEST_SKIP() << "this is the child process";
  if (!HaveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed (apt-get install xvfb xauth)";
  TempDir dir;
  const std::string shot = dir.file("shot.png");
  // Unsetting SDL_VIDEODRIVER keeps an inherited headless driver from replacing the real window,
  // and the dummy audio driver needs no sound device.
  const std::string env = "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ";

  // The game binary, when its windowed mode is in place.
  bool done = false;
  const char* binDir = getenv("GS_TEST_BINARY_DIR");
  const std::string game = binDir ? std::string(binDir) + "/gorgostomp" : std::string();
  if (!game.empty() && std::filesystem::exists(game)) {
    const Outcome o = RunCommand(env + kXvfb + " " + Quote(game) + " --seconds 2 --screenshot " + Quote(shot) +
                              " --at 1 --data-dir " + Quote(dir.file("data")),
                          dir.file("game.log"));
    // Exit 0 settles it. A failure that prints the "not built yet" text falls through to the child
    // process, and any other failure ends the test with the game's output.
    if (o.code == 0) {
      done = true;
    } else if (o.output.find("window is not built yet") == std::string::npos) {
      FAIL() << "gorgostomp exited with " << o.code << ":\n" << o.output;
    }
  }
  // Otherwise this binary runs the same window loop as a child process.
  if (!done) {
    const std::string self = SelfPath();
    ASSERT_FALSE(self.empty());
    // The assignment stands among env's arguments, ahead of xvfb-run, so it reaches the child
    // through its environment. The filter limits the child to the one test that runs the loop.
    const Outcome o = RunCommand(env + kChildShotVar + "=" + Quote(shot) + " " + kXvfb + " " + Quote(self) +
                              " --gtest_filter=WindowSmokeChild.*",
                          dir.file("child.log"));
    ASSERT_EQ(o.code, 0) << o.output;
  }

  std::string error;
  // Exit code 0 alone proves little, because a gtest binary also exits 0 when its test was
  // skipped. The decoded file is the real evidence.
  std::shared_ptr<eng::Sprite> png = eng::Resources::DecodeImageFile(shot, &error);
  ASSERT_TRUE(png) << error;
  EXPECT_EQ(png->width, 720);
  EXPECT_EQ(png->height, 1280);
  std::set<uint32_t> colours;
  // Looking at every seventh pixel both ways gives 103 x 183 = 18849 samples, enough to tell a
  // picture from a blank without visiting each pixel.
  for (int y = 0; y < png->height; y += 7) {
    for (int x = 0; x < png->width; x += 7) {
      // Pixels are four bytes each in row order, so x = 7 in row 0 starts at byte 28. The fourth
      // byte is left out of the colour.
      const size_t i = (static_cast<size_t>(y) * png->width + x) * 4;
      colours.insert(png->pixels[i] << 16 | png->pixels[i + 1] << 8 | png->pixels[i + 2]);
    }
  }
  EXPECT_GT(colours.size(), 50u) << "the screenshot is (nearly) uniform";
  // The size and colour checks above do not end the test when they fail, so a bad picture can be
  // kept for a look as well.
  if (const char* keep = getenv("GS_KEEP_SCREENSHOT")) {
    std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace
