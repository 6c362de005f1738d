// The real binary on the tracking prompt's developer scene: the bot gets past it with Not Now.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_binary.h"

namespace {

TEST(IDFAPromptBinary, TheBotClosesThePromptWithNotNow) {
  const std::string binary = GameBinary();
  if (binary.empty()) GTEST_SKIP() << "the game binary is not built";
  GameRun run(binary);
  const gs::testing::Trace trace = run.Play(6.0, {}, {"--scene", "IDFAPrompt"});
  EXPECT_EQ(run.exitCode(), 0) << run.output();
  const std::vector<gs::testing::Json> closed = trace.Game("idfa_prompt_closed");
  ASSERT_EQ(closed.size(), 1u) << run.output();
  EXPECT_EQ(closed[0].value("button", ""), "not_now");
}

}  // namespace
