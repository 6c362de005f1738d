// Parsing `gorgostomp notifications ...`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cli.h"

namespace {

using gs::app::Command;
using gs::app::NotificationsOp;
using gs::app::Options;

// args leaves out the program name, which the loop puts in front. op and dataDir are compared only
// for rows with ok true, so in refused rows they are mere fillers.
struct Case {
  std::vector<const char*> args;
  bool ok;
  NotificationsOp op;
  std::string dataDir;
};

TEST(NotificationsCli, TheSubcommandAndItsOptions) {
  const std::vector<Case> cases = {
      {{"notifications", "list"}, true, NotificationsOp::List, ""},
      {{"notifications", "deliver", "--data-dir", "/tmp/d"}, true, NotificationsOp::Deliver, "/tmp/d"},
      {{"notifications", "--data-dir=/x", "list"}, true, NotificationsOp::List, "/x"},
      {{"notifications"}, false, NotificationsOp::None, ""},
      {{"notifications", "list", "deliver"}, false, NotificationsOp::None, ""},
      {{"notifications", "show"}, false, NotificationsOp::None, ""},
      {{"notifications", "list", "--headless"}, false, NotificationsOp::None, ""},
      {{"notifications", "list", "--data-dir", ""}, false, NotificationsOp::None, ""},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"gorgostomp"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Options o;
    std::string error;
    const bool ok = gs::app::ParseArgs(static_cast<int>(argv.size()), argv.data(), o, error);
    SCOPED_TRACE(testing::PrintToString(c.args));
    // The assertion ends the whole test, so after one wrong row neither the later rows nor the
    // --set check below runs.
    ASSERT_EQ(ok, c.ok) << error;
    // A refusal must come with a message. The half-filled Options are not looked at, because
    // nothing here promises what they hold.
    if (!ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(o.command, Command::Notifications);
    EXPECT_EQ(o.notificationsOp, c.op);
    EXPECT_EQ(o.dataDir, c.dataDir);
  }
  Options o;
  std::string error;
  // The count passed to ParseArgs must match this array. The text after '=' becomes the second
  // half of the pair, here "record".
  const char* withSet[] = {"gorgostomp", "notifications", "deliver", "--set", "notifications.poster=record"};
  ASSERT_TRUE(gs::app::ParseArgs(5, withSet, o, error)) << error;
  ASSERT_EQ(o.sets.size(), 1u);
  EXPECT_EQ(o.sets[0].second, "record");
}

}  // namespace
