/*
 * Checks the asset loader by writing small text, PNG, WAV and JSON files to disk and loading them
 * back by path. The fixture points the static Resources root at its temporary folder, and helper
 * functions build the file bytes by hand so that single fields can be damaged. The cache, the root
 * folders and the log counter outlive a single test, so tests compare warning counts before and
 * after a load and undo other settings they change. Two further groups run without that root: one
 * for a solid-colour sprite and one for the low-level file reader.
 */
#include "engine/resources/resources.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file, so a load on the next line sees all the bytes. Truncation lets a test replace an earlier
  // file.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Low byte first, as WAV requires: 8000 is 0x1F40 and becomes 40 1F. Put32 keeps the same order.
void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A RIFF/WAVE file. `dataClaim` overrides the data chunk's size field (0 = the true size).
std::string MakeWav(int channels, int rate, int bits, const std::vector<uint8_t>& data,
                    uint16_t format = 1, uint32_t dataClaim = 0, bool extraChunk = false) {
  std::string fmt;
  Put16(fmt, format);
  Put16(fmt, static_cast<uint16_t>(channels));
  Put32(fmt, static_cast<uint32_t>(rate));
  // Bytes per second, then bytes per frame: 8000 Hz stereo at 16 bits gives 32000 and 4.
  Put32(fmt, static_cast<uint32_t>(rate * channels * bits / 8));
  Put16(fmt, static_cast<uint16_t>(channels * bits / 8));
  Put16(fmt, static_cast<uint16_t>(bits));
  std::string body = "WAVE";
  body += "fmt ";
  Put32(body, static_cast<uint32_t>(fmt.size()));
  body += fmt;
  if (extraChunk) {  // an odd-sized chunk the reader must skip, with its pad byte
    body += "LIST";
    Put32(body, 3);
    body += std::string("abc\0", 4);
  }
  body += "data";
  Put32(body, dataClaim ? dataClaim : static_cast<uint32_t>(data.size()));
  body.append(data.begin(), data.end());
  std::string out = "RIFF";
  // The RIFF size counts everything after this field, including the "WAVE" tag that starts the
  // body.
  Put32(out, static_cast<uint32_t>(body.size()));
  return out + body;
}

std::vector<uint8_t> Pcm16(const std::vector<int16_t>& v) {
  std::vector<uint8_t> out;
  for (int16_t s : v) {
    out.push_back(static_cast<uint8_t>(s & 0xFF));
    // The cast to unsigned before the shift keeps the sign out of it: -100 is 0xFF9C and is stored
    // as 9C FF.
    out.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF));
  }
  return out;
}

void WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
  fs::create_directories(fs::path(path).parent_path());
  // The last argument is the row stride, four bytes per pixel. A failed ASSERT leaves this helper
  // only, not the test that called it, and it compiles here because the function returns void.
  ASSERT_NE(stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4), 0);
}

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { Resources::SetRoot(dir.path()); }
  // The root is static and would otherwise keep naming this test's folder, so it is moved to a
  // subfolder that the tests do not create.
  void TearDown() override { Resources::SetRoot(dir.path() + "/gone"); }
  // A running total that the fixture does not reset; take a value before the load and compare the
  // difference.
  int Warnings() const { return Log::Count(LogLevel::Warning); }
  TempDir dir{"gs-resources"};
};

}  // namespace

TEST_F(ResourcesTest, LoadsTextByPathWithoutExtension) {
  WriteFile(dir.file("Ads/AdsGP.json"), R"({"ads":[]})");
  WriteFile(dir.file("notes.txt"), "hello\nworld");
  auto json = Resources::Load<TextAsset>("Ads/AdsGP");
  ASSERT_TRUE(json);
  EXPECT_EQ(json->text, R"({"ads":[]})");
  EXPECT_EQ(json->name, "AdsGP");
  auto txt = Resources::Load<TextAsset>("notes");
  ASSERT_TRUE(txt);
  EXPECT_EQ(txt->text, "hello\nworld");
  // A path with its extension is accepted as it is.
  EXPECT_EQ(Resources::Load<TextAsset>("Ads/AdsGP.json")->text, json->text);
}

TEST_F(ResourcesTest, CacheSharesOneObjectAndUnloadDropsUnused) {
  WriteFile(dir.file("a.txt"), "one");
  auto first = Resources::Load<TextAsset>("a");
  auto second = Resources::Load<TextAsset>("a");
  ASSERT_TRUE(first);
  // Compares addresses, not text: both handles must share one cached object.
  EXPECT_EQ(first.get(), second.get());
  // Changing the file does not change the cached asset.
  WriteFile(dir.file("a.txt"), "two");
  EXPECT_EQ(Resources::Load<TextAsset>("a")->text, "one");
  second.reset();
  Resources::UnloadUnusedAssets();
  EXPECT_EQ(Resources::Load<TextAsset>("a").get(), first.get()) << "still held: kept";
  // Once the last outside handle is released the next unload may drop the entry, and the load
  // after it reads "two" from disk.
  first.reset();
  Resources::UnloadUnusedAssets();
  EXPECT_EQ(Resources::cachedCount(), 0u);
  EXPECT_EQ(Resources::Load<TextAsset>("a")->text, "two");
}

TEST_F(ResourcesTest, BuiltAssetsAreFoundAfterThePackagedOnes) {
  // The built root is static too and TearDown does not restore it, so the test saves it here and
  // puts it back at the end.
  const std::string savedBuilt = Resources::builtRoot();
  WriteFile(dir.file("built/UI/badge.txt"), "built");
  WriteFile(dir.file("built/UI/both.txt"), "built");
  WriteFile(dir.file("UI/both.txt"), "packaged");
  Resources::SetBuiltRoot(dir.file("built"));
  ASSERT_TRUE(Resources::Load<TextAsset>("UI/badge"));
  EXPECT_EQ(Resources::Load<TextAsset>("UI/badge")->text, "built");
  EXPECT_EQ(Resources::Load<TextAsset>("UI/both")->text, "packaged") << "assets/ wins";
  Resources::SetBuiltRoot("");
  // This path was loaded successfully above, so null here also shows that a changed built root
  // stops the earlier result from being served.
  EXPECT_EQ(Resources::Load<TextAsset>("UI/badge"), nullptr);
  Resources::SetBuiltRoot(savedBuilt);
}

TEST_F(ResourcesTest, MissingAssetWarnsOncePerPath) {
  const int before = Warnings();
  EXPECT_EQ(Resources::Load<TextAsset>("nope/missing"), nullptr);
  EXPECT_EQ(Resources::Load<TextAsset>("nope/missing"), nullptr);
  EXPECT_EQ(Resources::Load<Sprite>("nope/missing"), nullptr);  // another type: its own line
  // Three failed loads give two warnings: one for the text path, none for its repeat, one for the
  // same path as a Sprite.
  EXPECT_EQ(Warnings(), before + 2);
  Resources::UnloadUnusedAssets();
  EXPECT_EQ(Resources::Load<TextAsset>("nope/missing"), nullptr);
  // Unloading does not make the loader forget what it has already warned about.
  EXPECT_EQ(Warnings(), before + 2);
}

TEST_F(ResourcesTest, RefusesPathsThatLeaveTheRoot) {
  WriteFile(dir.file("inside/ok.txt"), "ok");
  WriteFile(dir.path() + "-outside.txt", "secret");
  // Names a file that really exists beside the root: for a root folder called X this is
  // "../X-outside". The null result therefore comes from refusing the path, not from a missing
  // file.
  const std::string outside = "../" + fs::path(dir.path()).filename().string() + "-outside";
  struct Case {
    std::string path;
  };
  // Several of these spellings would reach the existing inside/ok file if they were normalised, so
  // they show that odd forms are rejected rather than cleaned up. The paths all differ, so each
  // gets its own warning.
  const std::vector<Case> cases = {
      {outside}, {"inside/../../x"}, {"/etc/passwd"}, {"inside\\ok"}, {""}, {"inside//ok"},
      {"./inside/ok"}, {"inside/"},
  };
  for (const Case& c : cases) {
    const int before = Warnings();
    EXPECT_EQ(Resources::Load<TextAsset>(c.path), nullptr) << c.path;
    EXPECT_EQ(Warnings(), before + 1) << c.path;
  }
  EXPECT_TRUE(Resources::Load<TextAsset>("inside/ok"));
  fs::remove(dir.path() + "-outside.txt");
}

// A run without a renderer reads only the sizes of images; switching back decodes pixels again
// (the cache is emptied both ways, so no pixel-less sprite outlives the switch).
TEST_F(ResourcesTest, SpriteSizesOnlyKeepsTheSizeAndDropsThePixels) {
  WritePng(dir.file("UI/Wide.png"), 3, 1, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255});
  Resources::SetSpriteSizesOnly(true);
  auto sized = Resources::Load<Sprite>("UI/Wide");
  // Switched back before the first ASSERT, since a failing ASSERT returns at once and would leave
  // the static mode on for later tests.
  Resources::SetSpriteSizesOnly(false);
  ASSERT_TRUE(sized);
  EXPECT_EQ(sized->width, 3);
  EXPECT_EQ(sized->height, 1);
  EXPECT_TRUE(sized->pixels.empty());
  // With no pixels stored, a lookup inside the image's bounds still has to return a transparent
  // colour.
  EXPECT_EQ(sized->GetPixel(0, 0).a, 0.0f);

  auto decoded = Resources::Load<Sprite>("UI/Wide");
  ASSERT_TRUE(decoded);
  // The old sprite is still held here, so its address cannot be reused and differing pointers
  // prove a fresh decode.
  EXPECT_NE(decoded, sized);
  ASSERT_EQ(decoded->pixels.size(), 12u);
  EXPECT_EQ(decoded->GetPixel(1, 0).g, 1.0f);
}

TEST_F(ResourcesTest, DecodesPngToRgba) {
  // 2x2: red, green / blue, half-transparent white.
  WritePng(dir.file("UI/Select.png"), 2, 2,
           {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128});
  auto s = Resources::Load<Sprite>("UI/Select");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->name, "Select");
  EXPECT_EQ(s->width, 2);
  EXPECT_EQ(s->height, 2);
  ASSERT_EQ(s->pixels.size(), 16u);
  EXPECT_EQ(s->GetPixel(1, 0).g, 1.0f);
  // The third pixel written is at x 0, y 1, so rows count downwards from the top of the image.
  EXPECT_EQ(s->GetPixel(0, 1).b, 1.0f);
  EXPECT_NEAR(s->GetPixel(1, 1).a, 128 / 255.0f, 1e-6);
  // x 2 is just past the right edge of a two-pixel row; reading outside gives zero alpha.
  EXPECT_EQ(s->GetPixel(2, 0).a, 0.0f);

  // Starts like a PNG signature but has no valid image after it, so the file is found and the
  // decoding fails.
  WriteFile(dir.file("UI/Broken.png"), "\x89PNG not really");
  const int before = Warnings();
  EXPECT_EQ(Resources::Load<Sprite>("UI/Broken"), nullptr);
  EXPECT_EQ(Warnings(), before + 1);
}

TEST(SpriteTest, SolidFillsEveryPixel) {
  auto s = Sprite::Solid(Color(1, 0.5f, 0, 1), 3, 2);
  ASSERT_EQ(s->pixels.size(), 24u);
  // Green 0.5 is stored as a byte: 0.5 * 255 = 127.5, rounded to 128, hence the comparison with
  // 128/255.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_NEAR(s->GetPixel(x, y).g, 128 / 255.0f, 1e-6);
}

TEST_F(ResourcesTest, ReadsWavFormats) {
  // Stereo 16-bit with an odd-sized chunk before the data.
  WriteFile(dir.file("Sounds/Kill.wav"),
            MakeWav(2, 8000, 16, Pcm16({100, -100, 32767, -32768}), 1, 0, true));
  auto clip = Resources::Load<AudioClip>("Sounds/Kill");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name, "Kill");
  EXPECT_EQ(clip->channels, 2);
  EXPECT_EQ(clip->frequency, 8000);
  // A frame is one sample per channel: four samples over two channels make two frames, and the
  // length is frames over frequency.
  EXPECT_EQ(clip->frames(), 2);
  EXPECT_FLOAT_EQ(clip->length, 2.0f / 8000.0f);
  EXPECT_EQ(clip->samples, (std::vector<int16_t>{100, -100, 32767, -32768}));

  // 8-bit unsigned mono, one second.
  WriteFile(dir.file("Sounds/Tone8.wav"), MakeWav(1, 4, 8, {128, 255, 0, 128}));
  auto tone = Resources::Load<AudioClip>("Sounds/Tone8");
  ASSERT_TRUE(tone);
  // Unsigned 8-bit sound is centred on 128 and widened as (value - 128) * 256, so 255 becomes
  // 32512 and 0 becomes -32768.
  EXPECT_EQ(tone->samples, (std::vector<int16_t>{0, 127 * 256, -128 * 256, 0}));
  EXPECT_FLOAT_EQ(tone->length, 1.0f);

  // 32-bit float.
  std::vector<uint8_t> f(8);
  const float vals[2] = {0.5f, -2.0f};
  std::memcpy(f.data(), vals, 8);
  WriteFile(dir.file("Sounds/Float.wav"), MakeWav(1, 100, 32, f, 3));
  auto fl = Resources::Load<AudioClip>("Sounds/Float");
  ASSERT_TRUE(fl);
  // Floats are clamped to -1..1, then scaled by 32767 and rounded: 0.5 gives 16383.5, so 16384,
  // and -2.0 gives -32767.
  EXPECT_EQ(fl->samples, (std::vector<int16_t>{16384, -32767}));

  // A data size bigger than the file (streaming writers): keep what is there.
  WriteFile(dir.file("Sounds/Stream.wav"), MakeWav(1, 10, 16, Pcm16({1, 2, 3}), 1, 0xFFFFFFFF));
  auto st = Resources::Load<AudioClip>("Sounds/Stream");
  ASSERT_TRUE(st);
  EXPECT_EQ(st->frames(), 3);
}

TEST_F(ResourcesTest, CorruptWavGivesNullAndOneWarning) {
  const std::string good = MakeWav(1, 8000, 16, Pcm16({1, 2}));
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string badMagic = good;
  badMagic[0] = 'X';
  std::string zeroChannels = good;
  zeroChannels[22] = 0;  // channel count in the fmt chunk
  std::string hugeFmt = good;
  // These are the two low bytes of the fmt size, turning 16 into 65535.
  hugeFmt[16] = '\xFF';  // fmt size runs past the end of the file
  hugeFmt[17] = '\xFF';
  // Byte 12 is the end of the "WAVE" tag and byte 36 the end of the 16-byte fmt chunk, so the two
  // cut files stop exactly between chunks.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"magic", badMagic},
      {"header_only", good.substr(0, 12)},
      {"channels", zeroChannels},
      {"fmt_size", hugeFmt},
      {"no_data", good.substr(0, 36)},
      {"adpcm", MakeWav(1, 8000, 4, {1, 2}, 2)},
      {"zero_rate", MakeWav(1, 0, 16, Pcm16({1}))},
  };
  for (const Case& c : cases) {
    WriteFile(dir.file(std::string("Bad/") + c.name + ".wav"), c.bytes);
    const int before = Warnings();
    EXPECT_EQ(Resources::Load<AudioClip>(std::string("Bad/") + c.name), nullptr) << c.name;
    EXPECT_EQ(Resources::Load<AudioClip>(std::string("Bad/") + c.name), nullptr) << c.name;
    // Two loads but one warning: a failed file is not reported again on the second try.
    EXPECT_EQ(Warnings(), before + 1) << c.name;
  }
}

TEST_F(ResourcesTest, VideoClipFromFolderWithLazyFrames) {
  WritePng(dir.file("Ads/Game1/Promo/f000.png"), 1, 1, {255, 0, 0, 255});
  WritePng(dir.file("Ads/Game1/Promo/f001.png"), 1, 1, {0, 255, 0, 255});
  WriteFile(dir.file("Ads/Game1/Promo/f002.png"), "broken");
  WriteFile(dir.file("Ads/Game1/Promo/clip.json"),
            R"({"length": 1.5, "frameRate": 2, "frames": ["f000.png", "f001.png", "f002.png"]})");
  auto clip = Resources::Load<VideoClip>("Ads/Game1/Promo");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name, "Promo");
  EXPECT_DOUBLE_EQ(clip->length, 1.5);
  EXPECT_EQ(clip->frameCount(), 3);
  // Frames are read only when asked for: a frame removed now is gone.
  fs::remove(dir.file("Ads/Game1/Promo/f001.png"));
  ASSERT_TRUE(clip->Frame(0));
  EXPECT_EQ(clip->Frame(0)->GetPixel(0, 0).r, 1.0f);
  const int before = Warnings();
  EXPECT_EQ(clip->Frame(2), nullptr);
  EXPECT_EQ(clip->Frame(99), nullptr) << "clamped to the last frame, already warned";
  EXPECT_EQ(clip->Frame(1), nullptr);
  // One warning for the undecodable frame 2 and one for the deleted frame 1; index 99 falls back
  // to frame 2 and adds none.
  EXPECT_EQ(Warnings(), before + 2);

  // A descriptor beside the path, with no frames: a clip of length only.
  WriteFile(dir.file("Ads/Game1/EndCard.json"), R"({"length": 3})");
  auto end = Resources::Load<VideoClip>("Ads/Game1/EndCard");
  ASSERT_TRUE(end);
  // No frame rate is given, so 30 per second applies: 3 * 30 = 90. The count comes from the
  // length, which is why it can be 90 while Frame(0) is null.
  EXPECT_EQ(end->frameCount(), 90);
  EXPECT_EQ(end->Frame(0), nullptr);

  auto all = Resources::LoadAll<VideoClip>("Ads/Game1");
  ASSERT_EQ(all.size(), 1u) << "only clip folders are listed";
  // The listing returns the clip already held above, so LoadAll shares the cache with Load.
  EXPECT_EQ(all[0].get(), clip.get());
}

TEST_F(ResourcesTest, BadVideoDescriptorsAreRefused) {
  // In order: not JSON, not an object, a zero rate, frames that are not a list, a frame outside
  // the clip's folder, a negative length, and neither length nor frames.
  const std::vector<std::string> bodies = {
      "not json", "[1]", R"({"frameRate": 0, "length": 1})", R"({"frames": "f.png"})",
      R"({"frames": ["../f.png"]})", R"({"length": -1})", R"({"frameRate": 30})",
  };
  for (size_t i = 0; i < bodies.size(); ++i) {
    // A separate path per body, because a repeated path would not warn again.
    const std::string path = "Bad/v" + std::to_string(i);
    WriteFile(dir.file(path + ".json"), bodies[i]);
    const int before = Warnings();
    EXPECT_EQ(Resources::Load<VideoClip>(path), nullptr) << bodies[i];
    EXPECT_EQ(Warnings(), before + 1) << bodies[i];
  }
}

TEST_F(ResourcesTest, LoadAllListsOneFolder) {
  WriteFile(dir.file("Levels/b.json"), "2");
  WriteFile(dir.file("Levels/a.txt"), "1");
  WriteFile(dir.file("Levels/skip.bin"), "x");
  WriteFile(dir.file("Levels/sub/c.json"), "3");
  auto all = Resources::LoadAll<TextAsset>("Levels");
  // The .bin file and the subfolder are left out, and the results come back by name although b was
  // written first.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->name, "a");
  EXPECT_EQ(all[1]->name, "b");
}

// Every reader of outside files goes through ReadRegularFile: only a regular file within the
// size cap is read; anything else is refused, by kind, before it is opened.
TEST(FileReadTest, ReadsOnlyRegularFilesWithinTheCap) {
  TempDir dir("gs-file-read");
  WriteFile(dir.file("small.txt"), "hello");
  WriteFile(dir.file("big.txt"), std::string(100, 'x'));
  fs::create_directory(dir.file("folder"));
  // Opening a FIFO for reading normally blocks until a writer appears, so a reader that opened it
  // before checking its kind would hang the test.
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  fs::create_symlink(dir.file("nothing"), dir.file("dangling"));
  fs::create_symlink(dir.file("small.txt"), dir.file("link"));
  struct Case {
    std::string path;
    FileRead result;
    std::string text;    // when Ok
    std::string reason;  // otherwise
  };
  const std::vector<Case> cases = {
      {dir.file("small.txt"), FileRead::Ok, "hello", ""},
      {dir.file("link"), FileRead::Ok, "hello", ""},
      {dir.file("big.txt"), FileRead::TooLarge, "", "larger than 64 bytes"},
      {dir.file("folder"), FileRead::NotAFile, "", "it is a directory"},
      {dir.file("pipe"), FileRead::NotAFile, "", "it is a FIFO"},
      {dir.file("dangling"), FileRead::NotAFile, "", "it is a link to nothing"},
      {dir.file("missing"), FileRead::Missing, "", "No such file"},
      {"/dev/zero", FileRead::NotAFile, "", "it is a character device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Filled beforehand to prove that a refused read clears the output instead of leaving old text
    // in it.
    std::string text = "stale";
    std::string why;
    EXPECT_EQ(ReadRegularFile(c.path, text, 64, &why), c.result);
    EXPECT_EQ(text, c.text);
    if (c.result != FileRead::Ok) {
      EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
  }
}

TEST_F(ResourcesTest, VideoDescriptorThatIsNotAFileIsRefusedWithTheReason) {
  fs::create_directories(dir.file("Clips/folder.json"));
  ASSERT_EQ(::mkfifo(dir.file("Clips/pipe.json").c_str(), 0600), 0);
  for (const char* name : {"folder.json", "pipe.json"}) {
    SCOPED_TRACE(name);
    std::string error;
    // Calls the descriptor reader directly to see its error text, which must hold both the file
    // name and the kind of thing found there.
    EXPECT_EQ(VideoClip::LoadDescriptor(dir.file(std::string("Clips/") + name), &error), nullptr);
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_NE(error.find("it is a"), std::string::npos) << error;
  }
}
