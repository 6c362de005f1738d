/*
 * Checks the static plat::Device queries and link opening on Linux. Inputs come from three places:
 * eng::Settings keys, which win over the system's answer, environment variables changed through
 * ScopedEnv, and files laid out in a TempDir. Results are judged by return value, by the change in
 * the warning count, and for links by the trace file or by a fake xdg-open placed on PATH.
 * Settings, environment and the data path are shared by the whole process, so the fixture clears
 * the first, ScopedEnv's destructor restores the second, and the last test puts the third back
 * itself.
 */
#include "platform/device/device.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Returns an empty string when the file cannot be opened, the same as for an empty file. The
// polling loop and the /etc/machine-id check below depend on getting no exception here.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<nlohmann::json> TraceLines(const std::string& path, const std::string& kind) {
  std::vector<nlohmann::json> out;
  std::ifstream in(path);
  std::string line;
  // A line that is not JSON makes parse throw, and one without a kind makes at throw, so a damaged
  // trace fails the test instead of being skipped over.
  while (std::getline(in, line)) {
    nlohmann::json j = nlohmann::json::parse(line);
    if (j.at("kind") == kind) out.push_back(j);
  }
  return out;
}

// Saves and restores the environment variables a test changes.
class ScopedEnv {
 public:
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      // An empty optional means the variable did not exist, so it is removed; setting it to an
      // empty string would leave a different environment behind.
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  void Set(const std::string& name, const char* value) {
    // Only the first change of a name records the old value. If LANG is set to en_GB.UTF-8 and
    // then to C, saved_ still holds what was there before the test.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      setenv(name.c_str(), value, 1);
    } else {
      unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::Settings::Clear(); }
  void TearDown() override { eng::Settings::Clear(); }
};

TEST_F(DeviceTest, OpenUrlAcceptsOnlyWebAndStoreLinks) {
  struct Case {
    std::string url;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"http://example.com", true},
      {"https://example.com/path?a=1&b=%20", true},
      {"HTTPS://EXAMPLE.COM/", true},
      {"market://details?id=com.morvik.other", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/file", false},
      {"mailto:someone@example.com", false},
      {"http://exa mple.com", false},
      {"https://example.com/\nInjected: yes", false},
      {"https://example.com/\t", false},
      {" http://example.com", false},
      {"http://", false},
      {"--help", false},
      {"", false},
  };
  TempDir dir;
  eng::Settings::Set("device.open_url", "log");
  ASSERT_TRUE(eng::Trace::Open(dir.file("trace.jsonl")));
  std::vector<std::string> acceptedUrls;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(plat::Device::IsOpenableURL(c.url), c.accepted);
    // The baseline is taken after IsOpenableURL, so the difference belongs to OpenURL alone: no
    // warning for an accepted link, exactly one for a refused one.
    const int warnings = eng::Log::Count(eng::LogLevel::Warning);
    EXPECT_EQ(plat::Device::OpenURL(c.url), c.accepted);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings + (c.accepted ? 0 : 1));
    if (c.accepted) acceptedUrls.push_back(c.url);
  }
  eng::Trace::Close();
  std::vector<std::string> traced;
  for (const nlohmann::json& j : TraceLines(dir.file("trace.jsonl"), "open_url")) {
    traced.push_back(j.at("url").get<std::string>());
  }
  EXPECT_EQ(traced, acceptedUrls);
}

// Every thread's child processes, zombies included.
std::vector<std::string> ChildProcesses() {
  std::vector<std::string> children;
  // Linux lists a child under the thread that created it, so reading only the calling thread's
  // entry would miss an opener started from a helper thread.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::istringstream list(ReadFile(task.path().string() + "/children"));
    std::string pid;
    while (list >> pid) children.push_back(pid);
  }
  return children;
}

TEST_F(DeviceTest, OpenUrlPassesTheUrlToXdgOpenWithoutAShellAndReapsIt) {
  // Without this file ReadFile would return nothing, ChildProcesses would report no children, and
  // the zombie check at the end would pass without testing anything.
  if (!std::filesystem::exists("/proc/self/task/" + std::to_string(gettid()) + "/children")) {
    GTEST_SKIP() << "this kernel does not list child processes";
  }
  TempDir dir;
  const std::string out = dir.file("opened.txt");
  // The fake opener lists its open descriptors first and writes the URL last, so once the URL can
  // be read the listing is complete. printf '%s' adds no newline, which lets the output be
  // compared with the URL directly.
  WriteFile(dir.file("xdg-open"),
            "#!/bin/sh\nls -l /proc/$$/fd > \"$GS_FAKE_OPEN_OUT.fds\"\n"
            "printf '%s' \"$1\" > \"$GS_FAKE_OPEN_OUT\"\n");
  // A file the game holds open (like its database) must not leak into the opener.
  const std::string secret = dir.file("held-open.db");
  // Opened without O_CLOEXEC, so a plain fork and exec would hand this descriptor to the child and
  // it would show up in the script's listing.
  const int held = ::open(secret.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(held, 0);
  std::filesystem::permissions(dir.file("xdg-open"), std::filesystem::perms::owner_all);
  ScopedEnv env;
  // The temporary folder goes first so the fake is found before a real xdg-open; the old PATH
  // stays behind it because the script needs ls.
  env.Set("PATH", (dir.path() + ":" + std::getenv("PATH")).c_str());
  env.Set("GS_FAKE_OPEN_OUT", out.c_str());

  // Shell syntax that would run a command if the URL ever went through a shell.
  const std::string url = "https://example.com/?q=$(touch%20" + dir.file("pwned") + ")&x=`id`;y";
  ASSERT_TRUE(plat::Device::IsOpenableURL(url));
  ASSERT_TRUE(plat::Device::OpenURL(url));

  // Wait (generously) for the fake opener to run and be reaped.
  for (int i = 0; i < 2000 && (ReadFile(out) != url || !ChildProcesses().empty()); ++i) {
    // At most 2000 waits of 10 ms, about 20 seconds. The loop needs both conditions, since the URL
    // is written while the script is still running and therefore still a child.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(ReadFile(out), url);
  EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
  EXPECT_THAT(ReadFile(out + ".fds"), Not(HasSubstr("held-open.db")));
  ::close(held);
  EXPECT_TRUE(ChildProcesses().empty()) << "xdg-open was left as a zombie";
}

TEST_F(DeviceTest, OpenUrlFailsCleanlyWithoutXdgOpen) {
  TempDir dir;
  ScopedEnv env;
  env.Set("PATH", dir.path().c_str());  // nothing in it
  const int warnings = eng::Log::Count(eng::LogLevel::Warning);
  EXPECT_FALSE(plat::Device::OpenURL("https://example.com/"));
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings + 1);
}

TEST_F(DeviceTest, LanguageNamesComeFromTheLocale) {
  // The encoding after the dot and the modifier after @ do not affect the result, and both _ and -
  // separate the parts. Chinese depends on what follows: zh alone stays Chinese, CN gives
  // ChineseSimplified, TW or Hant gives ChineseTraditional. C, POSIX and an empty locale mean
  // English, while an unrecognised language gives Unknown.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"en_US.UTF-8", "English"},   {"en_GB", "English"},
      {"de_DE.UTF-8", "German"},    {"de", "German"},
      {"fr_FR@euro", "French"},     {"es_MX.UTF-8", "Spanish"},
      {"pt_BR.UTF-8", "Portuguese"}, {"ru_RU.KOI8-R", "Russian"},
      {"ja_JP.eucJP", "Japanese"},  {"ko_KR.UTF-8", "Korean"},
      {"it_IT", "Italian"},         {"tr_TR.UTF-8", "Turkish"},
      {"ar_EG.UTF-8", "Arabic"},    {"nb_NO.UTF-8", "Norwegian"},
      {"sr_RS@latin", "SerboCroatian"}, {"zh", "Chinese"},
      {"zh_CN.UTF-8", "ChineseSimplified"}, {"zh_TW.Big5", "ChineseTraditional"},
      {"zh-Hant-HK", "ChineseTraditional"}, {"C", "English"},
      {"C.UTF-8", "English"},       {"POSIX", "English"},
      {"", "English"},              {"xx_YY.UTF-8", "Unknown"},
  };
  for (const auto& [locale, name] : cases) {
    EXPECT_EQ(plat::Device::LanguageFromLocale(locale), name) << locale;
  }
}

TEST_F(DeviceTest, SystemLanguageReadsLcAllThenLcMessagesThenLang) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {nullptr, nullptr, "de_DE.UTF-8", "German"},
      {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "French"},
      {"ja_JP.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "Japanese"},
      {"", "", "it_IT.UTF-8", "Italian"},  // empty counts as unset
      {nullptr, nullptr, nullptr, "English"},
  };
  ScopedEnv env;
  for (const Case& c : cases) {
    // All three variables are written on each pass, nulls included, so a value from the previous
    // row or the machine running the test cannot decide the result.
    env.Set("LC_ALL", c.lcAll);
    env.Set("LC_MESSAGES", c.lcMessages);
    env.Set("LANG", c.lang);
    EXPECT_EQ(plat::Device::SystemLanguage(), c.expected) << c.expected;
  }
  // The last row left all three variables unset, which gives English, so Spanish can only come
  // from the setting.
  eng::Settings::Set("device.language", "Spanish");
  EXPECT_EQ(plat::Device::SystemLanguage(), "Spanish");
}

TEST_F(DeviceTest, CountryCodeIsTheOverrideElseTheLocaleTerritoryElseEmpty) {
  // The territory is upper-cased (pt_br gives BR), may be numeric (419), and is found after a
  // script part (zh-Hans-CN gives CN). A locale without one gives an empty string, not a guess
  // from the language.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"en_US.UTF-8", "US"}, {"pt_br", "BR"},   {"de_DE@euro", "DE"}, {"es_419.UTF-8", "419"},
      {"zh-Hans-CN", "CN"},  {"en", ""},        {"C.UTF-8", ""},      {"", ""},
  };
  for (const auto& [locale, country] : cases) {
    EXPECT_EQ(plat::Device::CountryFromLocale(locale), country) << locale;
  }
  ScopedEnv env;
  env.Set("LC_ALL", nullptr);
  env.Set("LC_MESSAGES", nullptr);
  env.Set("LANG", "en_GB.UTF-8");
  EXPECT_EQ(plat::Device::CountryCode(), "GB");
  env.Set("LANG", "C");
  EXPECT_EQ(plat::Device::CountryCode(), "");
  eng::Settings::Set("device.country", "JP");
  EXPECT_EQ(plat::Device::CountryCode(), "JP");
}

TEST_F(DeviceTest, UniqueIdentifierIsStableHexAndOverridable) {
  const std::string id = plat::Device::UniqueIdentifier();
  EXPECT_THAT(id, MatchesRegex("[0-9a-f]{32}"));
  EXPECT_EQ(plat::Device::UniqueIdentifier(), id);
  if (auto raw = ReadFile("/etc/machine-id"); !raw.empty()) {
    EXPECT_THAT(raw, Not(HasSubstr(id.substr(0, 12))));
  }
  eng::Settings::Set("device.unique_id", "fixed-test-device");
  EXPECT_EQ(plat::Device::UniqueIdentifier(), "fixed-test-device");
}

TEST_F(DeviceTest, IdentifierIsAHashOfTheFirstUsableMachineIdFile) {
  TempDir dir;
  const std::string raw = "5f1c2a7e9b3d4c6a8e0f1b2c3d4e5f60";
  WriteFile(dir.file("empty-id"), " \n");
  WriteFile(dir.file("machine-id"), raw + "\n");
  WriteFile(dir.file("other-id"), "00000000000000000000000000000001\n");
  const std::string missing = dir.file("no-such-file");

  // The missing file and the one holding only whitespace are passed over, so the id comes from the
  // third path.
  const std::string id = plat::Device::IdentifierFrom({missing, dir.file("empty-id"),
                                                       dir.file("machine-id")}, dir.path());
  EXPECT_THAT(id, MatchesRegex("[0-9a-f]{32}"));
  EXPECT_NE(id, raw);
  EXPECT_EQ(plat::Device::IdentifierFrom({dir.file("machine-id")}, ""), id);
  EXPECT_NE(plat::Device::IdentifierFrom({dir.file("other-id")}, ""), id);
  // A random id is stored only as a fallback, so nothing is written when a machine id was found.
  EXPECT_FALSE(std::filesystem::exists(dir.file("device_id")));
}

TEST_F(DeviceTest, WithoutAMachineIdARandomIdIsKeptInTheDataFolder) {
  TempDir dir;
  const std::vector<std::string> none = {dir.file("no-machine-id")};
  const std::string first = plat::Device::IdentifierFrom(none, dir.path());
  EXPECT_THAT(first, MatchesRegex("[0-9a-f]{32}"));
  EXPECT_EQ(ReadFile(dir.file("device_id")), first + "\n");
  EXPECT_EQ(plat::Device::IdentifierFrom(none, dir.path()), first);  // next launch

  WriteFile(dir.file("device_id"), "garbage");
  const std::string replaced = plat::Device::IdentifierFrom(none, dir.path());
  EXPECT_THAT(replaced, MatchesRegex("[0-9a-f]{32}"));
  EXPECT_EQ(ReadFile(dir.file("device_id")), replaced + "\n");

  // No folder at all: still an id, though only for this run.
  EXPECT_NE(plat::Device::IdentifierFrom(none, ""), plat::Device::IdentifierFrom(none, ""));
}

TEST_F(DeviceTest, ReachabilityOverride) {
  using R = plat::NetworkReachability;
  const std::vector<std::pair<std::string, R>> cases = {
      {"none", R::NotReachable},
      {"carrier", R::ReachableViaCarrierDataNetwork},
      {"lan", R::ReachableViaLocalAreaNetwork},
  };
  for (const auto& [value, expected] : cases) {
    eng::Settings::Set("device.reachability", value);
    EXPECT_EQ(plat::Device::Reachability(), expected) << value;
  }
  eng::Settings::Set("device.reachability", "wifi");
  const int warnings = eng::Log::Count(eng::LogLevel::Warning);
  const R fromSystem = plat::Device::Reachability();
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings + 1);
  EXPECT_NE(fromSystem, R::ReachableViaCarrierDataNetwork);  // a desktop has no carrier
}

TEST_F(DeviceTest, DescriptionsComeFromTheSystemUnlessOverridden) {
  EXPECT_THAT(plat::Device::OperatingSystem(), StartsWith("Linux "));
  EXPECT_FALSE(plat::Device::DeviceModel().empty());
  EXPECT_FALSE(plat::Device::ProcessorType().empty());
  EXPECT_EQ(plat::Device::AppVersion(), "1.0.0");
  EXPECT_EQ(plat::Device::PackageIdentifier(), "com.morvik.gorgostomp");

  const std::vector<std::pair<std::string, std::string (*)()>> overrides = {
      {"device.os", &plat::Device::OperatingSystem},
      {"device.model", &plat::Device::DeviceModel},
      {"device.processor", &plat::Device::ProcessorType},
      {"app.version", &plat::Device::AppVersion},
      {"app.identifier", &plat::Device::PackageIdentifier},
  };
  for (const auto& [key, read] : overrides) {
    // The getters already ran above with no setting in place, so this also requires the settings
    // to be consulted on later calls, not just the first.
    eng::Settings::Set(key, "value of " + key);
    EXPECT_EQ(read(), "value of " + key);
  }
}

TEST_F(DeviceTest, PersistentDataPathIsWhatTheAppSet) {
  // TearDown does not restore this path, so the test does. The check is an EXPECT, so a mismatch
  // still lets the restoring call run.
  const std::string before = plat::Device::PersistentDataPath();
  plat::Device::SetPersistentDataPath("/tmp/some-data-dir");
  EXPECT_EQ(plat::Device::PersistentDataPath(), "/tmp/some-data-dir");
  plat::Device::SetPersistentDataPath(before);
}

}  // namespace
