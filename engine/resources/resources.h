// engine/resources: packaged assets loaded by path from the assets folder.
//
// Contract
// - Assets live under one root folder: Resources::SetRoot(dir). Until it is set, the root is the
//   setting "assets_dir" if present, else <source dir>/assets.
// - Resources::Load<T>(path) takes a path relative to the root, with '/' separators and WITHOUT
//   the file extension ("Ads/AdsGP" finds assets/Ads/AdsGP.json). Each type has its extensions:
//     TextAsset  .json, .txt          (the whole file as text)
//     Sprite     .png, .jpg           (decoded to RGBA8, rows from top to bottom)
//     AudioClip  .wav                 (RIFF/WAVE PCM 8/16/24/32-bit or 32-bit float, any rate)
//     ModelAsset .glb, .gltf        (glTF 2.0, see engine/render/model_asset.h)
//     VideoClip  <path>/clip.json, or <path>.json
//                {"length": seconds, "frameRate": n, "frames": ["f000.png", ...]}
//                frames are file names relative to the descriptor's folder, decoded lazily.
//   A path that already ends in one of its type's extensions is accepted as it is.
// - Assets the build makes (the UI art rasterised from assets/ui-src) live under a second root,
//   <build dir>/assets-built, searched after the first: Resources::SetBuiltRoot(dir) moves it
//   ("" turns it off). A file in the first root wins over a built one of the same path.
// - Results are cached per (type, path) and shared: loading twice gives the same object.
//   UnloadUnusedAssets drops the entries nobody else holds. SetRoot empties the cache.
// - A missing or unreadable asset returns nullptr and logs ONE warning per (type, path) for the
//   life of the root, however often it is asked for. A path that could leave the root (a ".."
//   part, an absolute path, a backslash, an empty part) is refused with the same single warning.
// - SetSpriteSizesOnly(true) (for runs without a renderer): image files are read for their
//   width and height only and their sprites hold no pixels (GetPixel answers transparent). It
//   empties the cache, like SetRoot. A file whose header cannot be read is decoded as usual.
// - Sprite::Solid, AudioClip::Create and VideoClip::FromFrames build assets in memory (tests,
//   placeholders); they never touch the cache.
// - Everything is called from the main thread. The file system work of a load (finding the
//   file, listing a folder, reading and decoding) runs on one asset reader thread while the
//   caller waits, so the game thread itself makes no file calls; DecodeImageFile reads there
//   too.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/math/math.h"

namespace eng {

struct ModelAsset;  // engine/render/model_asset.h

struct TextAsset {
  std::string name;  // the last part of the path, without extension
  std::string text;
};

struct Sprite {
  std::string name;
  int width = 0;
  int height = 0;
  float pixelsPerUnit = 100.0f;
  std::vector<uint8_t> pixels;  // RGBA8, width * height * 4 bytes, top row first

  // A plain sprite of one colour (1x1 unless asked otherwise).
  static std::shared_ptr<Sprite> Solid(Color color, int width = 1, int height = 1,
                                       std::string name = "Solid");
  // The colour at (x, y), counted from the top-left; clear black outside the image.
  Color GetPixel(int x, int y) const;
};

struct AudioClip {
  std::string name;
  float length = 0.0f;      // seconds
  int channels = 1;
  int frequency = 44100;    // frames per second
  std::vector<int16_t> samples;  // interleaved, channels values per frame

  int frames() const { return channels > 0 ? static_cast<int>(samples.size()) / channels : 0; }
  // A silent clip of the given size (tests and placeholders).
  static std::shared_ptr<AudioClip> Create(std::string name, int frames, int channels = 1,
                                           int frequency = 44100);
  // Parses a RIFF/WAVE file held in memory. False (and `error` set) on a bad or unsupported file.
  static bool ParseWav(std::string_view bytes, AudioClip& out, std::string* error);
};

// A video: a frame rate, a length and a list of still frames decoded on demand. The decoder keeps
// only a few recent frames in memory.
class VideoClip {
 public:
  std::string name;
  double length = 0.0;      // seconds
  double frameRate = 30.0;  // frames per second
  int width = 0;            // from the descriptor, else the first decoded frame
  int height = 0;

  // Number of frames: the listed frames, or length x frameRate when the clip has none.
  int frameCount() const;
  // The frame's image (index clamped into range); nullptr if the clip has no images or the
  // frame cannot be decoded (one warning per frame).
  std::shared_ptr<const Sprite> Frame(int index) const;

  // A clip over frames already in memory; length = frames / frameRate unless given (> 0).
  static std::shared_ptr<VideoClip> FromFrames(std::string name, double frameRate,
                                               std::vector<std::shared_ptr<Sprite>> frames,
                                               double length = 0.0);
  // Reads a descriptor file (clip.json or <name>.json). nullptr (and `error`) on a bad file.
  static std::shared_ptr<VideoClip> LoadDescriptor(const std::string& file, std::string* error);

 private:
  static constexpr size_t kDecodedKept = 4;
  std::vector<std::string> framePaths_;              // files, for clips read from disk
  std::vector<std::shared_ptr<Sprite>> memFrames_;   // frames, for clips built in memory
  struct Decoded {
    int index = -1;
    std::shared_ptr<Sprite> sprite;
  };
  mutable std::mutex mutex_;
  mutable std::vector<Decoded> decoded_;     // most recent last
  mutable std::vector<bool> failed_;         // frames that would not decode (warned once)
};

class Resources {
 public:
  static void SetRoot(const std::string& dir);
  static void SetSpriteSizesOnly(bool on);
  static std::string root();
  static void SetBuiltRoot(const std::string& dir);
  static std::string builtRoot();

  template <class T>
  static std::shared_ptr<T> Load(std::string_view path);
  // Every asset of the type directly inside `folder` ("" for the root) of the first root,
  // sorted by name. An entry named like an asset that is not a file (a folder "x.json") is
  // tried like the others, so it is warned about and left out.
  template <class T>
  static std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder);

  // Drops cache entries held by nobody else (and forgets misses, without warning again).
  static void UnloadUnusedAssets();
  static size_t cachedCount();

  // Decodes an image file on disk into a sprite; nullptr (and `error`) when it cannot.
  static std::shared_ptr<Sprite> DecodeImageFile(const std::string& file, std::string* error);
  // True if `path` is a relative asset path that stays inside the root.
  static bool IsSafePath(std::string_view path);

 private:
  static std::shared_ptr<TextAsset> LoadText(std::string_view path);
  static std::shared_ptr<Sprite> LoadSprite(std::string_view path);
  static std::shared_ptr<AudioClip> LoadAudio(std::string_view path);
  static std::shared_ptr<VideoClip> LoadVideo(std::string_view path);
  static std::shared_ptr<ModelAsset> LoadModelAsset(std::string_view path);
  static std::vector<std::string> ListFolder(std::string_view folder, const char* const* exts);
};

template <class T>
std::shared_ptr<T> Resources::Load(std::string_view path) {
  if constexpr (std::is_same_v<T, TextAsset>) {
    return LoadText(path);
  } else if constexpr (std::is_same_v<T, Sprite>) {
    return LoadSprite(path);
  } else if constexpr (std::is_same_v<T, AudioClip>) {
    return LoadAudio(path);
  } else if constexpr (std::is_same_v<T, ModelAsset>) {
    return LoadModelAsset(path);
  } else {
    static_assert(std::is_same_v<T, VideoClip>, "Resources::Load: unknown asset type");
    return LoadVideo(path);
  }
}

namespace detail {
extern const char* const kTextExts[];
extern const char* const kSpriteExts[];
extern const char* const kAudioExts[];
extern const char* const kVideoExts[];
extern const char* const kModelExts[];
}  // namespace detail

template <class T>
std::vector<std::shared_ptr<T>> Resources::LoadAll(std::string_view folder) {
  const char* const* exts = nullptr;
  if constexpr (std::is_same_v<T, TextAsset>) exts = detail::kTextExts;
  else if constexpr (std::is_same_v<T, Sprite>) exts = detail::kSpriteExts;
  else if constexpr (std::is_same_v<T, AudioClip>) exts = detail::kAudioExts;
  else if constexpr (std::is_same_v<T, ModelAsset>) exts = detail::kModelExts;
  else exts = detail::kVideoExts;
  std::vector<std::shared_ptr<T>> out;
  for (const std::string& p : ListFolder(folder, exts)) {
    if (auto a = Load<T>(p)) out.push_back(std::move(a));
  }
  return out;
}

}  // namespace eng
