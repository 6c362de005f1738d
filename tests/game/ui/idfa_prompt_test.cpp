// The tracking-permission controller and its in-game prompt: what boot does (nothing), which
// prompt kind ShowPrompt picks, and what the prompt's buttons do.
#include "game/ui/panel_idfa_prompt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "game/content/content.h"
#include "game/content/idfa_prompt.h"
#include "game/runner/scene_rule.h"
#include "game/services/firebase_manager.h"
#include "game/services/idfa_access_controller.h"
#include "game/services/tag_manager.h"
#include "tests/support/http_server.h"
#include "tests/support/sim.h"
#include "platform/io/io.h"

namespace {

using Morvik::IDFAAccessController;
using Morvik::PanelIDFAPrompt;

// An instantiated copy carries its template's name with "(Clone)" added, and the searches below
// need that full name.
const std::string kClone = std::string(PanelIDFAPrompt::kTemplateName) + "(Clone)";

class IDFAPrompt : public ::testing::Test {
 protected:
  void SetUp() override {
    // Settings are reached through static calls and outlive a single test, so they are cleared
    // both before and after each one.
    eng::Settings::Clear();
    eng::Settings::Set("remote_config_url", "");
  }
  void TearDown() override {
    // The launch ends first, while the settings it was started with are still in place.
    sim_.reset();
    eng::Settings::Clear();
  }

  // A launch with the prompt's template and an empty scene; analytics on, with "IDFAPopupType"
  // served as `popupType` (or the built-in default when negative).
  void Start(int popupType) {
    if (popupType >= 0) {
      TestResponse r;
      // The number is served as a JSON string, so type 2 gives {"IDFAPopupType": "2"}.
      r.body = "{\"IDFAPopupType\": \"" + std::to_string(popupType) + "\"}";
      r.contentType = "application/json";
      server_.Respond("/config", r);
      // The address must be set before Init below, which starts the fetch.
      eng::Settings::Set("remote_config_url", server_.url("/config"));
    }
    // Only the prompt template and a scene without objects are registered, so nothing else draws a
    // canvas or gets in the way of a click.
    sim_ = std::make_unique<Sim>(SimOptions{.content = [] {
      gs::content::RegisterIDFAPromptTemplate();
      eng::SceneManager::Register("Empty", [] {});
    }});
    ASSERT_TRUE(sim_->LoadScene("Empty"));
    Morvik::FirebaseManager* fm = Morvik::FirebaseManager::GetInstance();
    bool fetched = false;
    fm->StartAttribution = {};
    fm->FetchCompleteCallback = [&fetched] { fetched = true; };
    fm->Init();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The fetch runs in real time while Step advances simulated frames. The loop therefore keeps
    // stepping, with a short sleep each round, and gives up after 20 real seconds instead of a
    // number of frames.
    while (!fetched && std::chrono::steady_clock::now() < giveUp) {
      sim_->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(fetched);
    sim_->Step(2);  // the activation lands
    // The callback refers to the local `fetched`, so it has to be emptied before Start returns.
    fm->FetchCompleteCallback = {};
    if (popupType >= 0) {
      // Proves that the served value arrived; otherwise a test could pass on the built-in default.
      ASSERT_EQ(TagManager::GetIDFAPromptType(), popupType);
    }
  }

  // Returns the logged event names that begin with "IDFA_", in file order. The log holds one JSON
  // object a line. A log that does not exist gives an empty list, the same as one without such
  // events.
  std::vector<std::string> IdfaEvents() {
    std::vector<std::string> out;
    plat::FileWriter::Drain();  // the lines handed to the writer thread
    std::ifstream in(sim_->dataDir() + "/analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      const std::string name = nlohmann::json::parse(line).value("name", "");
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test.
      if (name.rfind("IDFA_", 0) == 0) out.push_back(name);
    }
    return out;
  }
  // Prompt canvases that are drawn now.
  static int PromptsOnScreen() {
    int n = 0;
    // The comparison is a bool and adds 1 for each canvas whose name matches.
    for (eng::Canvas* c : eng::Canvas::EnabledCanvases()) n += c->gameObject()->name == kClone;
    return n;
  }

  TestHttpServer server_;
  std::unique_ptr<Sim> sim_;
};

TEST_F(IDFAPrompt, AFreshBootLogsNoTrackingEvents) {
  // This test skips Start and registers the full content, because it is the real boot path from
  // the loader to the runner that must stay silent.
  sim_ = std::make_unique<Sim>(SimOptions{.content = gs::content::RegisterAll});
  ASSERT_TRUE(sim_->LoadScene(gs::kLoaderScene));
  ASSERT_TRUE(sim_->RunUntil(
      [] { return eng::SceneManager::GetActiveScene().name == gs::kRunnerScene; }, 10.0));
  // One more second in the runner scene lets an event logged shortly after the switch show up too.
  sim_->RunSeconds(1.0);
  plat::FileWriter::Drain();  // the lines handed to the writer thread
  std::ifstream in(sim_->dataDir() + "/analytics.jsonl");
  ASSERT_TRUE(in.good()) << "analytics never started, so the check below would prove nothing";
  EXPECT_TRUE(IdfaEvents().empty());
  EXPECT_EQ(PanelIDFAPrompt::promptObject(), nullptr);
  EXPECT_EQ(PromptsOnScreen(), 0);
}

TEST_F(IDFAPrompt, TheChecksOfThisBuildNeverAsk) {
  Start(-1);
  EXPECT_FALSE(IDFAAccessController::AskIDFAAccessAtTheBeginning());
  EXPECT_FALSE(IDFAAccessController::AskIDFAAccessAtLevel(2));
  EXPECT_FALSE(IDFAAccessController::IsGenerallyEligible());
  EXPECT_TRUE(IDFAAccessController::IOS14OrGreater());
  std::vector<bool> answers;
  // Each answer is appended, so the comparison below checks the number of calls as well as the
  // value. No frame is stepped in between, so the callback must run inside RequestAccess.
  IDFAAccessController::RequestAccess([&answers](bool granted) { answers.push_back(granted); });
  IDFAAccessController::RequestAccess({});  // no callback: nothing to call
  EXPECT_EQ(answers, std::vector<bool>{true});
  IDFAAccessController::ProcessPermission(true);
  IDFAAccessController::ProcessPermission(false);
  // The list is exact: RequestAccess and the eligibility checks above must have logged no event of
  // their own.
  EXPECT_EQ(IdfaEvents(), (std::vector<std::string>{"IDFA_AccessGranted", "IDFA_AccessDenied"}));
}

TEST_F(IDFAPrompt, ShowPromptPicksByTheRemotePopupType) {
  struct Case {
    int type;
    std::vector<std::string> events;
    int prompts;
  };
  // Type 0 only logs the request, and type 2 only draws the in-game prompt. Types 1 and 3 do
  // neither.
  const std::vector<Case> cases = {
      {0, {"IDFA_AccessRequested"}, 0},
      {1, {}, 0},  // the system's custom prompt: none on this platform
      {2, {}, 1},
      {3, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Start(c.type);
    IDFAAccessController::ShowPrompt();
    sim_->Step();
    EXPECT_EQ(IdfaEvents(), c.events);
    EXPECT_EQ(PromptsOnScreen(), c.prompts);
    // Each type needs its own launch with its own log. If the log carried over, the event of type
    // 0 would show up in the rows that expect none.
    sim_.reset();
  }
}

TEST_F(IDFAPrompt, ShowingTwiceLeavesOnePromptWithTheRemoteMessage) {
  Start(2);
  IDFAAccessController::ShowPrompt();
  eng::GameObject* first = PanelIDFAPrompt::promptObject();
  ASSERT_NE(first, nullptr);
  // The Ref turns false once the object is destroyed, so it can still be asked after the frame
  // ends, when the raw pointer `first` can no longer be followed.
  const eng::Ref<eng::GameObject> firstRef(first);
  IDFAAccessController::ShowPrompt();
  eng::GameObject* second = PanelIDFAPrompt::promptObject();
  ASSERT_NE(second, nullptr);
  // Both copies still exist at this point, so different addresses really mean different objects.
  EXPECT_NE(first, second);
  EXPECT_EQ(PromptsOnScreen(), 1) << "the first copy must leave the screen at once";
  sim_->Step();
  EXPECT_EQ(PromptsOnScreen(), 1);
  EXPECT_FALSE(firstRef) << "the first copy is destroyed at the end of the frame";
  EXPECT_TRUE(eng::Ref<eng::GameObject>(second));

  // The controller sits on a child of the canvas, while promptObject returns the canvas object
  // itself.
  eng::Transform* panel = second->transform()->Find("PanelIDFAPrompt");
  ASSERT_NE(panel, nullptr);
  auto* c = panel->gameObject()->GetComponent<PanelIDFAPrompt>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->txtMsg->text, TagManager::VALUE_IDFA_MESSSAGE);
  EXPECT_EQ(c->txtTitle->text, "Play it your way") << "the title keeps its own text";
}

TEST_F(IDFAPrompt, EachButtonClosesThePromptThenLogsItsChoice) {
  struct Case {
    const char* button;
    const char* event;
  };
  for (const Case& c : {Case{"btnNotNow", "IDFA_BtnNotNowPressed"},
                        Case{"btnAllow", "IDFA_BtnAllowPressed"}}) {
    SCOPED_TRACE(c.button);
    Start(2);
    IDFAAccessController::ShowPrompt();
    sim_->Step();
    ASSERT_EQ(PromptsOnScreen(), 1);
    ASSERT_TRUE(sim_->ClickButton(c.button));
    // The prompt has to be off the screen right after the click; the object itself is looked for
    // only after the next frame.
    EXPECT_EQ(PromptsOnScreen(), 0);
    sim_->Step();
    EXPECT_EQ(PanelIDFAPrompt::promptObject(), nullptr);
    EXPECT_EQ(sim_->Find(kClone), nullptr) << "the whole canvas goes, not just the panel";
    EXPECT_EQ(IdfaEvents(), std::vector<std::string>{c.event}) << "no system question follows";
    sim_.reset();
  }
}

}  // namespace
