/*
 * Checks the input layer at three points: the per-poll state that the static Input queries report,
 * the scripted backend with its JSON-lines loader, and the translation of SDL events. Events are
 * queued on a backend, InputSystem::Poll takes in those that are due, and the Input functions then
 * read the result until the next poll. Time is whatever Poll is given, so each edge lands on a
 * known poll. The Input functions take no system argument, so a live InputSystem must exist for
 * them to report anything held.
 */
#include "engine/input/input.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/runtime/runtime.h"
#include "tests/support/temp_dir.h"

using namespace eng;

namespace {

constexpr double kDt = 0.0625;  // exact in binary: poll k happens at exactly k * kDt

class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    // The system takes ownership of the backend; `script` is a borrowed pointer, kept to queue
    // events, and is valid while the system holds that backend.
    auto s = std::make_unique<ScriptedInput>();
    script = s.get();
    input.SetBackend(std::move(s));
    // Poll 0 sets the time origin, so the first Step is poll 1 and already has a full `kDt` behind
    // it.
    input.Poll(0.0);
  }
  // Runs one poll, `kDt` after the last.
  void Step() {
    // Counted up first, so `frame` is the number of the poll just run, and the time is computed
    // from it instead of being summed.
    ++frame;
    input.Poll(frame * kDt);
  }
  Engine engine;
  InputSystem input;
  ScriptedInput* script = nullptr;
  int frame = 0;
};

// Expected state after one poll. `phase` is a filler when `touches` is 0, since there is then no
// touch to compare it with.
struct PointerRow {
  int touches;
  TouchPhase phase;
  bool down, held, up;  // mouse button 0
};

void ExpectRow(const PointerRow& r, int frame) {
  // A fatal assert in a helper leaves only the helper: it keeps GetTouch(0) from running on a
  // wrong count, but the calling test goes on to its next row.
  ASSERT_EQ(Input::touchCount(), r.touches) << "frame " << frame;
  if (r.touches > 0) {
    EXPECT_EQ(Input::GetTouch(0).phase, r.phase) << "frame " << frame;
  }
  EXPECT_EQ(Input::GetMouseButtonDown(0), r.down) << "frame " << frame;
  EXPECT_EQ(Input::GetMouseButton(0), r.held) << "frame " << frame;
  EXPECT_EQ(Input::GetMouseButtonUp(0), r.up) << "frame " << frame;
}

}  // namespace

TEST_F(InputTest, TapBeginsThenEndsWithMouseEdges) {
  script->TapAt(0.1, {360, 200}, 0.05);  // down at poll 2 (0.125), up at poll 3 (0.1875)
  const std::vector<PointerRow> rows = {
      {0, TouchPhase::Began, false, false, false},
      {1, TouchPhase::Began, true, true, false},
      {1, TouchPhase::Ended, false, false, true},
      {0, TouchPhase::Began, false, false, false},
  };
  for (const PointerRow& r : rows) {
    Step();
    ExpectRow(r, frame);
  }
  // The mouse position stays where the finger was lifted.
  EXPECT_EQ(Input::mousePosition(), Vector3(360, 200, 0));
}

TEST_F(InputTest, PressAndReleaseInOnePollStillShowBothFrames) {
  // Down and up both fall before poll 2 at 0.125. Poll 2 shows only the press and the release is
  // held over to poll 3, so code that looks once a frame sees both edges.
  script->TapAt(0.1, {10, 10}, 0.0);
  script->TapAt(0.35, {10, 10}, 0.0);  // a second quick tap nearby counts as a double tap
  const std::vector<PointerRow> rows = {
      {0, TouchPhase::Began, false, false, false}, {1, TouchPhase::Began, true, true, false},
      {1, TouchPhase::Ended, false, false, true},  {0, TouchPhase::Began, false, false, false},
      {0, TouchPhase::Began, false, false, false}, {1, TouchPhase::Began, true, true, false},
  };
  for (const PointerRow& r : rows) {
    Step();
    ExpectRow(r, frame);
  }
  // Read on poll 6 (0.375), where the second tap, made 0.25 s after the first at the same point,
  // has just begun.
  EXPECT_EQ(Input::GetTouch(0).tapCount, 2);
}

TEST_F(InputTest, SwipeMovesEveryFrameWithDeltas) {
  // Down at 0.1, moving until 0.35, from x=100 to x=300.
  script->SwipeAt(0.1, {100, 500}, {300, 500}, 0.25);
  // Began on poll 2 (0.125), Moved on polls 3 to 6, Ended on poll 7. The swipe finishes at 0.35,
  // so poll 6 still shows its last movement and the release waits for the next poll.
  std::vector<TouchPhase> phases;
  float movedX = 0.0f;
  for (int i = 0; i < 8; ++i) {
    Step();
    // Skips the polls before the finger lands and after it has left, when there is no touch to
    // read.
    if (Input::touchCount() == 0) continue;
    const Touch t = Input::GetTouch(0);
    phases.push_back(t.phase);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.deltaPosition.y, 0.0f);
    // The raw position stays at the point of first contact while the finger moves.
    EXPECT_EQ(t.rawPosition, Vector2(100, 500));
    if (t.phase == TouchPhase::Moved) {
      EXPECT_GT(t.deltaPosition.x, 0.0f);
      EXPECT_FLOAT_EQ(t.deltaTime, static_cast<float>(kDt));
      movedX += t.deltaPosition.x;
    }
  }
  const std::vector<TouchPhase> expected = {TouchPhase::Began, TouchPhase::Moved,
                                            TouchPhase::Moved, TouchPhase::Moved,
                                            TouchPhase::Moved, TouchPhase::Ended};
  EXPECT_EQ(phases, expected);
  EXPECT_FLOAT_EQ(movedX, 200.0f) << "the whole swipe shows up as Moved deltas";
}

TEST_F(InputTest, SwipeShorterThanAFrameStillMoves) {
  // The whole swipe falls before poll 2, yet it is spread over three polls: Began with no
  // movement, Moved by 40 - 100 = -60, then Ended.
  script->SwipeAt(0.1, {100, 500}, {40, 500}, 0.01);
  std::vector<std::pair<TouchPhase, float>> seen;
  for (int i = 0; i < 5; ++i) {
    Step();
    if (Input::touchCount() > 0) {
      seen.push_back({Input::GetTouch(0).phase, Input::GetTouch(0).deltaPosition.x});
    }
  }
  const std::vector<std::pair<TouchPhase, float>> expected = {
      {TouchPhase::Began, 0.0f}, {TouchPhase::Moved, -60.0f}, {TouchPhase::Ended, 0.0f}};
  EXPECT_EQ(seen, expected);
}

TEST_F(InputTest, HeldFingerIsStationaryAndOtherFingersLeaveTheMouseAlone) {
  // Due by poll 1 (0.0625), which reports Began; with no movement, poll 2 reports Stationary.
  script->PointerDownAt(0.05, {50, 50}, 1);
  Step();
  Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  // Only finger 0 drives the mouse, so neither the button nor the position reacts to finger 1.
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), Vector3::zero());

  script->PressNow({70, 80});
  Step();
  ASSERT_EQ(Input::touchCount(), 2);
  // The index follows the order of pressing, not the finger id: finger 1 was down first and keeps
  // index 0.
  EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));

  // Losing focus cancels every finger and releases the mouse.
  input.Reset();
  Step();
  // The cancelled touches stay listed for this one poll, so readers can see the phase, and are
  // gone on the next.
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  Step();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, KeyEdgesAndText) {
  script->KeyPressAt(0.1, KeyCode::Space, 0.1);  // down at poll 2, up at poll 4
  struct Row {
    bool down, held, up, any, anyDown;
  };
  // On the release poll only `up` is true: the key no longer counts for anyKey.
  const std::vector<Row> rows = {
      {false, false, false, false, false}, {true, true, false, true, true},
      {false, true, false, true, false},   {false, false, true, false, false},
      {false, false, false, false, false},
  };
  for (const Row& r : rows) {
    Step();
    EXPECT_EQ(Input::GetKeyDown(KeyCode::Space), r.down) << "frame " << frame;
    EXPECT_EQ(Input::GetKey(KeyCode::Space), r.held) << "frame " << frame;
    EXPECT_EQ(Input::GetKeyUp(KeyCode::Space), r.up) << "frame " << frame;
    EXPECT_EQ(Input::anyKey(), r.any) << "frame " << frame;
    EXPECT_EQ(Input::anyKeyDown(), r.anyDown) << "frame " << frame;
  }

  // A repeated down while held is no new press; text and Backspace land in inputString.
  script->KeyDownNow(KeyCode::A);
  script->TypeNow("ab");
  script->KeyDownNow(KeyCode::Backspace);
  Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
  // Text and Backspace are joined in the order they arrived, with Backspace as "\b".
  EXPECT_EQ(Input::inputString(), "ab\b");
  // A was never released, so this second down makes no new edge and the key just stays held.
  script->KeyDownNow(KeyCode::A);
  Step();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
  EXPECT_TRUE(Input::GetKey(KeyCode::A));
  // The string covers one poll only and is empty again when nothing was typed.
  EXPECT_EQ(Input::inputString(), "");
}

TEST_F(InputTest, HorizontalAxisRampsFallsAndSnaps) {
  // Sensitivity and gravity 3 per second: 0.1875 per 1/16 s poll.
  script->KeyDownAt(1 * kDt, KeyCode::RightArrow);
  script->KeyUpAt(7 * kDt, KeyCode::RightArrow);
  script->KeyDownAt(10 * kDt, KeyCode::D);
  script->KeyUpAt(13 * kDt, KeyCode::D);
  script->KeyDownAt(13 * kDt, KeyCode::LeftArrow);  // reversal: snaps to 0 first
  script->KeyUpAt(15 * kDt, KeyCode::LeftArrow);
  struct Row {
    float axis;
    float raw;
  };
  // Poll 6 would reach 0.9375 + 0.1875 = 1.125 and is capped at 1. At poll 13 the reversal drops
  // 1.0 to 0 and then adds one step, giving -0.1875 instead of 0.8125. After the release the value
  // returns to 0 and stays there without overshooting.
  const std::vector<Row> rows = {
      {0.1875f, 1}, {0.375f, 1}, {0.5625f, 1}, {0.75f, 1}, {0.9375f, 1}, {1.0f, 1},  // 1-6
      {0.8125f, 0}, {0.625f, 0}, {0.4375f, 0},                                       // 7-9
      {0.625f, 1},  {0.8125f, 1}, {1.0f, 1},                                         // 10-12
      {-0.1875f, -1}, {-0.375f, -1},                                                 // 13-14
      {-0.1875f, 0}, {0.0f, 0}, {0.0f, 0},                                           // 15-17
  };
  for (const Row& r : rows) {
    Step();
    EXPECT_NEAR(Input::GetAxis("Horizontal"), r.axis, 1e-5) << "poll " << frame;
    // The raw value follows the held keys directly, with no ramp.
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), r.raw) << "poll " << frame;
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
  }
  const int before = Log::Count(LogLevel::Warning);
  EXPECT_EQ(Input::GetAxis("Jump"), 0.0f);
  EXPECT_EQ(Input::GetAxis("Jump"), 0.0f);
  // Two reads of the same name give one warning, so a query made every frame does not flood the
  // log.
  EXPECT_EQ(Log::Count(LogLevel::Warning), before + 1);
}

TEST_F(InputTest, ScriptFileReplays) {
  TempDir dir("gs-input");
  // Also covers what the loader must tolerate: a comment line, a blank line, a CRLF ending and a
  // last line with no newline.
  std::ofstream(dir.file("play.jsonl")) << "# steer, then tap\n"
                                        << "\n"
                                        << R"({"t":0.1,"swipe":[[300,600],[500,600]],"dur":0.1})"
                                        << "\n"
                                        << R"({"t":0.5,"tap":[360,200],"hold":0.1})" << "\n"
                                        << R"({"t":0.7,"key":"Space"})" << "\r\n"
                                        << R"({"t":0.9,"down":[1,2],"finger":2})" << "\n"
                                        << R"({"t":1.0,"text":"hi"})";
  std::string error;
  ASSERT_TRUE(script->LoadFile(dir.file("play.jsonl"), &error)) << error;
  // The time of the last entry, the text at 1.0.
  EXPECT_DOUBLE_EQ(script->endTime(), 1.0);
  bool sawTap = false, sawSpace = false, sawText = false, sawFinger2 = false;
  float swipeDx = 0.0f;
  // 20 polls reach 1.25 s, past the last entry, so nothing may still be pending at the end.
  for (int i = 0; i < 20; ++i) {
    Step();
    for (const Touch& t : Input::touches()) {
      // Filtered by finger, because finger 2 goes down at 0.9 and is not released by the script.
      if (t.phase == TouchPhase::Moved && t.fingerId == 0) swipeDx += t.deltaPosition.x;
      if (t.phase == TouchPhase::Began && t.position == Vector2(360, 200)) sawTap = true;
      if (t.fingerId == 2) sawFinger2 = true;
    }
    // Collected with |= because a key edge and typed text each last for a single poll.
    sawSpace |= Input::GetKeyDown(KeyCode::Space);
    sawText |= Input::inputString() == "hi";
  }
  EXPECT_FLOAT_EQ(swipeDx, 200.0f);
  EXPECT_TRUE(sawTap);
  EXPECT_TRUE(sawSpace);
  EXPECT_TRUE(sawText);
  EXPECT_TRUE(sawFinger2);
  EXPECT_EQ(script->pending(), 0u);
}

TEST(ScriptedInputParse, BadLinesReportTheirNumber) {
  struct Case {
    std::string line;
    std::string problem;
  };
  // Each row pairs one faulty line with a fragment its error must contain. The fields allowed
  // depend on the action: "finger" is known for a tap but is an unknown field for a key.
  const std::vector<Case> cases = {
      {"{\"t\":1,\"tap\":[1,2]", "not valid JSON"},
      {"[1,2]", "expected a JSON object"},
      {R"({"tap":[1,2]})", "\"t\" must be"},
      {R"({"t":-1,"tap":[1,2]})", "\"t\" must be"},
      {R"({"t":1})", "no action"},
      {R"({"t":1,"tap":[1,2],"key":"A"})", "one action per line"},
      {R"({"t":1,"tap":[1]})", "must be a point"},
      {R"({"t":1,"tap":[1,"2"]})", "must be a point"},
      {R"({"t":1,"swipe":[[1,2]],"dur":1})", "\"swipe\" must be"},
      {R"({"t":1,"key":"Spcae"})", "unknown key name \"Spcae\""},
      {R"({"t":1,"tap":[1,2],"hodl":1})", "unknown field \"hodl\""},
      {R"({"t":1,"key":"A","finger":1})", "unknown field \"finger\""},
      {R"({"t":1,"tap":[1,2],"finger":12})", "\"finger\" must be"},
      {R"({"t":1,"swipe":[[1,2],[3,4]],"dur":-2})", "\"dur\" must be"},
      {R"({"t":1,"text":5})", "\"text\" must be a string"},
  };
  for (const Case& c : cases) {
    ScriptedInput s;
    std::string error;
    // The faulty line comes third, after a valid tap and a comment, so comments must count towards
    // the line number. The valid tap must not stay queued either: a load adds everything or
    // nothing.
    const std::string text = "{\"t\":0,\"tap\":[1,1]}\n# comment\n" + c.line + "\n";
    EXPECT_FALSE(s.LoadText(text, "bot.jsonl", &error)) << c.line;
    // rfind with position 0 is a prefix test: the message has to begin with the given name and the
    // line number.
    EXPECT_EQ(error.rfind("bot.jsonl:3: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    EXPECT_EQ(s.pending(), 0u) << "a bad file adds nothing";
  }
  ScriptedInput s;
  std::string error;
  EXPECT_FALSE(s.LoadFile("/nonexistent/script.jsonl", &error));
  EXPECT_NE(error.find("/nonexistent/script.jsonl"), std::string::npos);
}

TEST(KeyCodes, NamesRoundTrip) {
  for (KeyCode k : {KeyCode::Space, KeyCode::A, KeyCode::Z, KeyCode::Alpha0, KeyCode::Alpha9,
                    KeyCode::LeftArrow, KeyCode::Mouse2, KeyCode::Escape, KeyCode::F12}) {
    EXPECT_EQ(KeyCodeFromName(KeyCodeName(k)), k) << KeyCodeName(k);
  }
  // An unknown name maps to None, which lets the script loader report a misspelt key.
  EXPECT_EQ(KeyCodeFromName("Nope"), KeyCode::None);
  // Pins the numeric value, which the round trip alone would not notice changing.
  EXPECT_EQ(static_cast<int>(KeyCode::A), 97);
}

TEST(InputWithoutSystem, ReadsAsNothingHeld) {
  // Needs every InputSystem from earlier tests to have unregistered itself on destruction; if one
  // were still current, the reads below would go to it.
  ASSERT_EQ(InputSystem::Current(), nullptr);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0) << "out of range: a default touch and a log line";
}

TEST(SdlInputBackendTest, MouseDragBecomesFingerZeroWithBottomLeftOrigin) {
  InputSystem input;
  auto backend = std::make_unique<SdlInputBackend>();
  // Borrowed before ownership moves to the system, so that events can be handed to the backend
  // directly.
  SdlInputBackend* sdl = backend.get();
  // The backend needs the height to flip y, and both sizes to scale SDL's normalised finger
  // coordinates.
  sdl->SetWindowSize(720, 1280);
  input.SetBackend(std::move(backend));
  // Takes the event by value, so each call passes a copy and the originals can be altered and sent
  // again.
  auto send = [&](SDL_Event e) { sdl->HandleSdlEvent(&e); };

  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 100;
  // SDL counts y from the top, so row 0 of a 1280-pixel window becomes 1280 - 1 - 0 = 1279.
  down.button.y = 0;
  send(down);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_LEFT;
  send(key);
  key.key.repeat = 1;
  send(key);  // repeats are dropped
  SDL_Event touchMouse = down;
  touchMouse.button.which = SDL_TOUCH_MOUSEID;  // SDL's mouse copy of a touch
  send(touchMouse);
  input.Poll(0.0);
  // One touch, not two: the event marked as a mouse copy of a touch was ignored.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 1279));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::LeftArrow));

  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 150;
  move.motion.y = 10;
  send(move);
  input.Poll(kDt);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // y goes from 1279 to 1269, so moving down the window gives a negative delta.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(50, -10));

  SDL_Event up{};
  up.type = SDL_MOUSEBUTTONUP;
  up.button.button = SDL_BUTTON_LEFT;
  up.button.x = 150;
  up.button.y = 10;
  send(up);
  input.Poll(2 * kDt);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // The released touch is still listed as Ended on the poll before; it takes one more poll to
  // leave.
  input.Poll(3 * kDt);
  ASSERT_EQ(Input::touchCount(), 0);

  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 987654321;
  // SDL gives finger positions as fractions of the window: 0.5 x 720 = 360, and 0.25 x 1280 = 320
  // from the top, which flips to 1279 - 320 = 959.
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.25f;
  send(finger);
  input.Poll(4 * kDt);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0) << "SDL finger ids become small ones";
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(360, 959));
}

// A script path that is not a regular file is one clear error, without blocking on a FIFO or
// throwing from the stream (a directory made the old stream read throw).
TEST(ScriptedInputParse, PathsThatAreNotFilesAreRefusedWithTheReason) {
  TempDir dir("gs-input");
  std::filesystem::create_directory(dir.file("folder"));
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
  // loader that simply opened it would hang the test.
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  // The link's target is never created, so the link exists while the file it names does not.
  std::filesystem::create_symlink(dir.file("nothing"), dir.file("dangling"));
  struct Case {
    std::string name;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"folder", "it is a directory"},
      {"pipe", "it is a FIFO"},
      {"dangling", "it is a link to nothing"},
      {"missing", "No such file"},
  };
  for (const Case& c : cases) {
    // Adds the case name to any failure below, since all the cases share the same checks.
    SCOPED_TRACE(c.name);
    ScriptedInput s;
    std::string error;
    EXPECT_FALSE(s.LoadFile(dir.file(c.name), &error));
    // The message must name the full path as well as the reason.
    EXPECT_NE(error.find(dir.file(c.name)), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(s.pending(), 0u);
  }
}
