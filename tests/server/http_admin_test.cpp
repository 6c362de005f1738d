// The admin token: compared through digests, carried as a bearer header or a cookie, required by
// every admin route, and with none configured the admin routes are off.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "server/http/admin.h"
#include "tests/server/http_fixture.h"

namespace {

// Checks the admin token from the inside out: the SHA-256 digest, the comparison of two tokens,
// and the reading of a token from request headers are called directly, with no server. The last
// two tests then start a LoopbackServer, one with a token and one without, and send real requests
// to the admin routes. Where a write is refused, the store is read directly to show that it kept
// its old values.
TEST(AdminToken, Sha256KnownDigests) {
  struct Case {
    std::string text;
    const char* hex;
  };
  // The last text is 1,000,000 bytes, exactly 15625 blocks of 64, so its padding fills a whole
  // block of its own.
  const std::vector<Case> cases = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first block, so the padding takes two.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // Reports the length on failure, since printing the text could mean a million letters.
  for (const Case& c : cases) EXPECT_EQ(gds::Sha256Hex(c.text), c.hex) << c.text.size();
}

// The near misses are one character short, one too long and one changed in case, so neither a
// prefix nor a loose comparison passes. Two empty strings are equal yet must not match, which
// means an empty token has to be ruled out apart from the comparison.
TEST(AdminToken, MatchesOnlyTheWholeToken) {
  struct Case {
    std::string given;
    std::string token;
    bool match;
  };
  const std::vector<Case> cases = {
      {"s3cret-token", "s3cret-token", true},
      {"s3cret-toke", "s3cret-token", false},
      {"s3cret-token!", "s3cret-token", false},
      {"S3cret-token", "s3cret-token", false},
      {"", "s3cret-token", false},
      {"", "", false},  // no token matches nothing
      {"anything", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gds::TokenMatches(c.given, c.token), c.match) << c.given << " / " << c.token;
  }
}

// The scheme and the cookie name count as much as the token. "xgds_admin=tok" contains the right
// cookie text, so a plain substring search would wrongly let it in, while the same cookie between
// two others has to be found.
TEST(AdminToken, HeaderOrCookieCarriesIt) {
  struct Case {
    const char* name;
    httplib::Headers headers;
    bool admin;
  };
  const std::vector<Case> cases = {
      {"bearer", {{"Authorization", "Bearer tok"}}, true},
      {"cookie", {{"Cookie", "gds_admin=tok"}}, true},
      {"cookie among others", {{"Cookie", "a=1; gds_admin=tok; b=2"}}, true},
      {"nothing", {}, false},
      {"wrong bearer", {{"Authorization", "Bearer tok2"}}, false},
      {"basic scheme", {{"Authorization", "Basic tok"}}, false},
      {"bare token", {{"Authorization", "tok"}}, false},
      {"wrong cookie", {{"Cookie", "gds_admin=nope"}}, false},
      {"cookie of another name", {{"Cookie", "xgds_admin=tok"}}, false},
  };
  for (const Case& c : cases) {
    httplib::Request req;
    req.headers = c.headers;
    EXPECT_EQ(gds::IsAdminRequest(req, "tok"), c.admin) << c.name;
  }
}

TEST(AdminRoutes, NeedTheTokenAndAWrongOneGets401) {
  LoopbackServer s({.adminToken = "right-token"});
  ASSERT_TRUE(s.started());
  const std::map<std::string, std::string> before = {{"k", "v"}};
  // Seeded through the store and not over HTTP, so the refused writes below have a known value to
  // leave alone.
  ASSERT_TRUE(s.server().store().With([&](gds::Store& st) { return st.ReplaceConfig(before); }));

  struct Case {
    const char* name;
    httplib::Headers headers;
    int status;
  };
  const std::vector<Case> cases = {
      {"none", {}, 401},
      {"wrong bearer", {{"Authorization", "Bearer wrong-token"}}, 401},
      {"wrong cookie", {{"Cookie", "gds_admin=wrong-token"}}, 401},
      {"right bearer", {{"Authorization", "Bearer right-token"}}, 200},
      {"right cookie", {{"Cookie", "gds_admin=right-token"}}, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* target : {"/api/v1/remote_config", "/api/v1/dashboard?days=7"}) {
      httplib::Result r = s.Get(target, c.headers);
      ASSERT_TRUE(r);
      EXPECT_EQ(r->status, c.status) << target;
    }
    // Only the refused credentials try to write inside the loop. The rows with the right token
    // just read, so the store still equals `before` until the PUT after the loop.
    if (c.status == 401) {
      httplib::Result w = s.Put("/api/v1/remote_config", R"({"k":"changed"})", c.headers);
      ASSERT_TRUE(w);
      EXPECT_EQ(w->status, 401);
      EXPECT_EQ(s.server().store().With([](gds::Store& st) { return st.ConfigValues(); }), before);
    }
  }
  httplib::Result w = s.Put("/api/v1/remote_config", R"({"k":"changed"})",
                            {{"Authorization", "Bearer right-token"}});
  ASSERT_TRUE(w);
  // Whole division keeps the first digit of the status, so 200 and 204 both give 2 and any success
  // code is accepted.
  EXPECT_EQ(w->status / 100, 2);
  // What the editor wrote is what the game fetches next.
  httplib::Result game = s.Get("/megastompapp/remote_config");
  ASSERT_TRUE(game);
  // Compared as raw text, so the game's document must be compact JSON with no spaces.
  EXPECT_EQ(game->body, R"({"k":"changed"})");
}

// The GET requests carry a bearer header with an empty token, the one value that would equal a
// missing token if the two were simply compared. The answer has to be 503, which tells an operator
// that the routes are switched off, where 401 would suggest a wrong token.
TEST(AdminRoutes, WithoutATokenTheyAreOff) {
  LoopbackServer s;
  ASSERT_TRUE(s.started());
  for (const char* target : {"/dashboard", "/api/v1/dashboard?days=7", "/api/v1/remote_config",
                             "/static/chart.js"}) {
    httplib::Result r = s.Get(target, {{"Authorization", "Bearer "}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503) << target;
    EXPECT_NE(r->body.find("admin token"), std::string::npos);
  }
  httplib::Result w = s.Put("/api/v1/remote_config", R"({"k":"v"})");
  ASSERT_TRUE(w);
  // The PUT sends no credentials at all and still gets 503, so the missing setting is reported
  // ahead of the missing token.
  EXPECT_EQ(w->status, 503);
  // The public routes work as ever.
  httplib::Result health = s.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
}

}  // namespace
