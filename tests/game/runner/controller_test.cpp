// The runner's steering (touch and keyboard) and the camera's closing move, with the engine's
// input system fed by scripted fingers and keys.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "game/runner/camera_controller.h"
#include "game/runner/controller.h"
#include "tests/support/sim.h"

namespace {

using eng::Vector2;
using eng::Vector3;
using Gorgostomp::Controller;
using Gorgostomp::ControllerTypes;

// The sideways offset a frame's horizontal finger move gives at the default sensitivity.
float OffsetChange(float dx, double dt) {
  // The move counts as a share of the screen width, then as a speed. On a 720 wide screen at 60
  // frames a second, 20 units to the right give -0.06 * 20 / 720 * 60 = -0.1. The minus sign is
  // what makes a move to the right lower the offset.
  return -0.06f * dx / static_cast<float>(eng::Screen::width) / static_cast<float>(dt);
}

// Angles above 180 are read as negative turns, so 350 comes out as -10 and a tilt to either side
// compares directly with plus or minus 10.
float TiltOf(const eng::Transform* visual) {
  float y = visual->localEulerAngles().y;
  if (y > 180.0f) y -= 360.0f;
  return y;
}

// Builds the rig, child and visual chain that the controller steers: the offset goes to the
// child's local z, the tilt to the visual's y angle. Press and Move share `finger`, so a test
// gives only the change and the position adds up.
class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the controller exists, because its first frame in the editor switches it to the
    // keyboard and the touch tests would then steer nothing.
    eng::Application::isEditor = false;
    rig = eng::GameObject::Create("PlayerRig");
    child = eng::GameObject::Create("PlayerChild", rig->transform())->transform();
    // x and y are not zero, so a steering write that reset them would show.
    child->SetLocalPosition({0.25f, 0.5f, 0.0f});
    visual = eng::GameObject::Create("PlayerVisual", child)->transform();
    controller = rig->AddComponent<Controller>();
    controller->_controllerTypes = ControllerTypes::Mobile;
    controller->_playerChild = child;
    controller->_playerVisual = visual;
    // The first frame runs only after the mode and both targets are set, so the controller starts
    // with them in place.
    sim.Step();
  }
  // The flag is static and outlives the fixture; the editor test leaves it true.
  void TearDown() override { eng::Application::isEditor = false; }

  // Puts finger 0 down at `x` and lets the Began frame pass.
  void Press(float x) {
    finger = {x, 400.0f};
    sim.input().PressNow(finger);
    sim.Step();
  }
  // One frame in which the finger moves by (dx, dy).
  void Move(float dx, float dy = 0.0f) {
    // Relative to the last position: Move(20) and then Move(-20) bring the finger back to where it
    // was pressed.
    finger = finger + Vector2(dx, dy);
    sim.input().MoveNow(finger);
    sim.Step();
  }
  void Settle() { sim.RunSeconds(0.3); }  // longer than a tilt tween

  Sim sim;
  eng::GameObject* rig = nullptr;
  eng::Transform* child = nullptr;
  eng::Transform* visual = nullptr;
  Controller* controller = nullptr;
  Vector2 finger;
};

TEST_F(ControllerTest, ASwipeMovesTheOffsetAgainstTheFingerAndTiltsTowardIt) {
  Press(360.0f);
  EXPECT_TRUE(controller->_isTouching);
  Move(20.0f);
  const float expected = OffsetChange(20.0f, sim.dt());
  EXPECT_NEAR(controller->_positionX, expected, 1e-4f);
  EXPECT_NEAR(child->localPosition().z, expected, 1e-4f);
  EXPECT_NEAR(child->localPosition().x, 0.25f, 1e-6f);  // only the sideways axis moves
  EXPECT_NEAR(child->localPosition().y, 0.5f, 1e-6f);
  Settle();
  // The tilt has a fixed size. This 20 unit move and the 30 unit moves of other tests all end at
  // 10 degrees; only the direction sets the sign.
  EXPECT_NEAR(TiltOf(visual), 10.0f, 0.01f);

  Move(-20.0f);
  // The first move back cancels the opening swipe, the second goes as far to the other side: e,
  // then 0, then -e.
  Move(-20.0f);
  Settle();
  EXPECT_NEAR(controller->_positionX, -expected, 1e-4f);
  EXPECT_NEAR(TiltOf(visual), -10.0f, 0.01f);

  sim.input().ReleaseNow(finger);
  sim.Step();
  EXPECT_FALSE(controller->_isTouching);
  Settle();
  EXPECT_NEAR(TiltOf(visual), 0.0f, 0.01f);
  EXPECT_NEAR(controller->_positionX, -expected, 1e-4f);  // letting go keeps the offset
}

TEST_F(ControllerTest, ALongFastSwipeStopsAtTheRangeBothWays) {
  struct Case {
    const char* name;
    float startX;
    float dx;
    float expected;
  };
  // One controller serves both cases, so the order matters. The left swipe starts at -2 and adds 3
  // * 1.5 = 4.5, which would be 2.5 without the limit and so reaches 2.
  const std::vector<Case> cases = {
      {"right", 20.0f, 300.0f, -2.0f},  // then left from -2
      {"left", 700.0f, -300.0f, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Press(c.startX);
    for (int i = 0; i < 3; ++i) Move(c.dx);  // 1.5 m a frame: far past the range
    EXPECT_FLOAT_EQ(controller->_positionX, c.expected);
    EXPECT_FLOAT_EQ(child->localPosition().z, c.expected);
    sim.input().ReleaseNow(finger);
    // Lets the release pass before the next case puts the finger down again.
    sim.Step(2);
  }
}

// A resting finger is not the same as a move with dx = 0: resting keeps the last tilt, while a
// purely vertical move, in the next test, sends it back to zero.
TEST_F(ControllerTest, AStationaryFingerKeepsTheOffsetAndTheTilt) {
  Press(360.0f);
  Move(30.0f);
  Settle();  // the finger rests all this time
  const float offset = controller->_positionX;
  ASSERT_NEAR(TiltOf(visual), 10.0f, 0.01f);
  sim.Step(20);
  EXPECT_FLOAT_EQ(controller->_positionX, offset);
  EXPECT_NEAR(TiltOf(visual), 10.0f, 0.01f);
  EXPECT_TRUE(controller->_isTouching);
}

TEST_F(ControllerTest, ASmallMoveShiftsTheOffsetButLeavesTheTilt) {
  Press(360.0f);
  Move(-30.0f);
  Settle();
  ASSERT_NEAR(TiltOf(visual), -10.0f, 0.01f);
  const float before = controller->_positionX;
  // Too short to flip the tilt to the right, yet the offset still takes the full change: the tilt
  // has a threshold and the offset has none.
  Move(1.5f);
  Settle();
  EXPECT_NEAR(controller->_positionX, before + OffsetChange(1.5f, sim.dt()), 1e-5f);
  EXPECT_NEAR(TiltOf(visual), -10.0f, 0.01f);

  // A move straight up has dx = 0 exactly: the tilt goes back to zero.
  Move(0.0f, 25.0f);
  Settle();
  EXPECT_NEAR(TiltOf(visual), 0.0f, 0.01f);
  EXPECT_NEAR(controller->_positionX, before + OffsetChange(1.5f, sim.dt()), 1e-5f);
}

TEST_F(ControllerTest, TheKeyboardSteersLikeASwipeAndIsClamped) {
  controller->_controllerTypes = ControllerTypes::Keyboard;
  sim.input().KeyDownNow(eng::KeyCode::RightArrow);
  // Long enough for the tilt to finish; the limit is only checked after the longer hold below.
  sim.RunSeconds(0.2);
  EXPECT_LT(child->localPosition().z, 0.0f);  // right lowers the offset, as a swipe does
  EXPECT_NEAR(TiltOf(visual), 10.0f, 0.01f);
  sim.RunSeconds(1.5);
  EXPECT_FLOAT_EQ(child->localPosition().z, -2.0f);
  sim.input().KeyUpNow(eng::KeyCode::RightArrow);
  sim.RunSeconds(1.0);  // the axis falls back to exactly 0
  EXPECT_NEAR(TiltOf(visual), 0.0f, 0.01f);

  sim.input().KeyDownNow(eng::KeyCode::A);
  // A steers left. The offset has to cross the whole range, from -2 to 2, within this hold.
  sim.RunSeconds(2.0);
  EXPECT_FLOAT_EQ(child->localPosition().z, 2.0f);
  EXPECT_NEAR(TiltOf(visual), -10.0f, 0.01f);
}

TEST_F(ControllerTest, TheEditorForcesTheKeyboardAndOurBuildsKeepTheSceneChoice) {
  for (bool editor : {false, true}) {
    SCOPED_TRACE(editor ? "editor" : "player");
    eng::Application::isEditor = editor;
    // A new controller for each pass, made after the flag is set and given Mobile before its first
    // frame, so that frame alone decides whether the choice is replaced.
    auto* c = eng::GameObject::Create("Rig2")->AddComponent<Controller>();
    c->_controllerTypes = ControllerTypes::Mobile;
    sim.Step();
    EXPECT_EQ(c->_controllerTypes, editor ? ControllerTypes::Keyboard : ControllerTypes::Mobile);
  }
}

TEST_F(ControllerTest, WithoutTheSteeredObjectsNothingBreaks) {
  // Only the controller's references are cleared. The objects live on, so `child` can still be
  // read at the end to show that nothing moved it.
  controller->_playerChild = nullptr;
  controller->_playerVisual = nullptr;
  Press(360.0f);
  Move(40.0f);
  // The offset is still worked out from the finger with no child to apply it to.
  EXPECT_NEAR(controller->_positionX, OffsetChange(40.0f, sim.dt()), 1e-4f);
  controller->_controllerTypes = ControllerTypes::Keyboard;
  sim.input().KeyDownNow(eng::KeyCode::LeftArrow);
  sim.RunSeconds(0.3);
  EXPECT_FLOAT_EQ(child->localPosition().z, 0.0f);
}

TEST(CameraControllerTest, TheClosingMoveReachesTheFinalPoseInHalfASecond) {
  Sim sim;
  auto* cam = eng::GameObject::Create("Main Camera")->AddComponent<Gorgostomp::CameraController>();
  cam->transform()->SetPosition({0.0f, 5.0f, -10.0f});
  cam->MoveTioFinalCamPos();  // no final pose: stays
  sim.RunSeconds(0.6);
  EXPECT_NEAR((cam->transform()->position() - Vector3(0.0f, 5.0f, -10.0f)).magnitude(), 0.0f,
              1e-5f);

  eng::Transform* pose = eng::GameObject::Create("FinalCamPos")->transform();
  pose->SetPosition({6.0f, 3.0f, 2.0f});
  pose->SetEulerAngles({10.0f, -100.0f, 0.0f});
  cam->_camFinalPos = pose;
  cam->MoveTioFinalCamPos();
  sim.RunSeconds(0.25);
  // Halfway through, the camera must still be on its way; a jump straight to the pose would pass
  // the final checks but fail here.
  EXPECT_GT((cam->transform()->position() - pose->position()).magnitude(), 0.1f);
  sim.RunSeconds(0.35);
  EXPECT_NEAR((cam->transform()->position() - pose->position()).magnitude(), 0.0f, 1e-4f);
  // Compares the angle between the rotations, not Euler values, since -100 and 260 degrees are the
  // same turn.
  EXPECT_NEAR(eng::Quaternion::Angle(cam->transform()->rotation(), pose->rotation()), 0.0f, 0.05f);
}

}  // namespace
