// Video clips: the JSON descriptor and lazily decoded frames.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>

#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"

namespace eng {

// Picks the first source that has something: frames in memory, then listed files, then an estimate
// from length and rate. A clip with no frames, 2.5 s long at 30 frames per second, reports 75.
int VideoClip::frameCount() const {
  if (!memFrames_.empty()) return static_cast<int>(memFrames_.size());
  if (!framePaths_.empty()) return static_cast<int>(framePaths_.size());
  // Written as negated comparisons so that a NaN length or rate also ends here with 0.
  if (!(length > 0.0) || !(frameRate > 0.0)) return 0;
  // Bounded before the cast: a descriptor may claim any length.
  const double frames = std::ceil(length * frameRate - 1e-9);
  // This is 16777216, well inside the range of int, so the cast below cannot overflow.
  constexpr double kMaxFrames = 1 << 24;
  // The 1e-9 taken off above keeps a rounding excess such as 75.0000000001 from becoming 76. It
  // can also bring a tiny positive length down to 0, which is raised to 1 here.
  return std::max(1, static_cast<int>(std::min(frames, kMaxFrames)));
}

// An index out of range is clamped to the first or last frame. Frames in memory are returned
// without the lock; files go through a cache kept in order of use, oldest first. Null means no
// frames, a null entry in memory or a file that could not be decoded.
std::shared_ptr<const Sprite> VideoClip::Frame(int index) const {
  if (!memFrames_.empty()) {
    index = std::clamp(index, 0, static_cast<int>(memFrames_.size()) - 1);
    return memFrames_[static_cast<size_t>(index)];
  }
  if (framePaths_.empty()) return nullptr;
  index = std::clamp(index, 0, static_cast<int>(framePaths_.size()) - 1);
  // Held during the decode as well, so two threads asking for the same frame do not both decode
  // it.
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < decoded_.size(); ++i) {
    if (decoded_[i].index == index) {
      // Copied out before the erase, which would invalidate a reference. Going to the back marks
      // the frame as the latest used: a hit on 4 turns [4, 5, 6] into [5, 6, 4].
      Decoded d = decoded_[i];
      decoded_.erase(decoded_.begin() + static_cast<std::ptrdiff_t>(i));
      decoded_.push_back(d);
      return d.sprite;
    }
  }
  if (failed_.size() != framePaths_.size()) failed_.assign(framePaths_.size(), false);
  if (failed_[static_cast<size_t>(index)]) return nullptr;
  std::string error;
  auto sprite = Resources::DecodeImageFile(framePaths_[static_cast<size_t>(index)], &error);
  if (!sprite) {
    // Remembering the failure means one attempt and one warning per frame, not one on each
    // request.
    failed_[static_cast<size_t>(index)] = true;
    Log::Warn("VideoClip \"" + name + "\": frame " + std::to_string(index) + ": " + error);
    return nullptr;
  }
  sprite->name = name + "#" + std::to_string(index);
  decoded_.push_back({index, sprite});
  // Drops the frame unused for longest. A caller still holding its pointer keeps that sprite
  // alive.
  if (decoded_.size() > kDecodedKept) decoded_.erase(decoded_.begin());
  return sprite;
}

// Replaces a rate that is not above zero with 30 and takes the clip's size from the first frame.
// Without frames, or with a null first one, width and height keep their defaults.
std::shared_ptr<VideoClip> VideoClip::FromFrames(std::string name, double frameRate,
                                                 std::vector<std::shared_ptr<Sprite>> frames,
                                                 double length) {
  auto clip = std::make_shared<VideoClip>();
  clip->name = std::move(name);
  clip->frameRate = frameRate > 0.0 ? frameRate : 30.0;
  clip->memFrames_ = std::move(frames);
  // Reads the rate and the frame list set just above, so it must follow them: 60 frames at 30 per
  // second give 2 seconds.
  clip->length = length > 0.0 ? length : clip->memFrames_.size() / clip->frameRate;
  if (!clip->memFrames_.empty() && clip->memFrames_.front()) {
    clip->width = clip->memFrames_.front()->width;
    clip->height = clip->memFrames_.front()->height;
  }
  return clip;
}

namespace {
// A descriptor lists frame names and two numbers; a larger file is not one.
constexpr std::uintmax_t kMaxDescriptorBytes = 16u * 1024u * 1024u;
}  // namespace

// Reads and checks the descriptor without decoding an image. The first problem found drops the
// half-built clip, returns null and fills error when the caller passed one.
std::shared_ptr<VideoClip> VideoClip::LoadDescriptor(const std::string& file, std::string* error) {
  auto fail = [error](const std::string& m) -> std::shared_ptr<VideoClip> {
    if (error) *error = m;
    return nullptr;
  };
  std::string text;
  std::string why;
  if (ReadRegularFile(file, text, kMaxDescriptorBytes, &why) != FileRead::Ok) return fail(ReadError(file, why));
  nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return fail(file + " is not valid JSON");
  if (!j.is_object()) return fail(file + " is not a JSON object");

  auto clip = std::make_shared<VideoClip>();
  if (j.contains("frameRate")) {
    const auto& fr = j["frameRate"];
    // The type test comes first because get<double>() throws on a value that is not a number.
    if (!fr.is_number() || !(fr.get<double>() > 0.0) || fr.get<double>() > 1000.0) {
      return fail(file + ": \"frameRate\" must be a number in (0, 1000]");
    }
    clip->frameRate = fr.get<double>();
  }
  const std::string folder = std::filesystem::path(file).parent_path().string();
  if (j.contains("frames")) {
    const auto& frames = j["frames"];
    if (!frames.is_array()) return fail(file + ": \"frames\" must be an array of file names");
    for (const auto& f : frames) {
      if (!f.is_string() || !Resources::IsSafePath(f.get<std::string>())) {
        return fail(file + ": every frame must be a relative file name inside the clip folder");
      }
      clip->framePaths_.push_back(folder + "/" + f.get<std::string>());
    }
  }
  if (j.contains("length")) {
    const auto& len = j["length"];
    if (!len.is_number() || !(len.get<double>() >= 0.0) || !std::isfinite(len.get<double>())) {
      return fail(file + ": \"length\" must be a number of seconds >= 0");
    }
    clip->length = len.get<double>();
  } else if (!clip->framePaths_.empty()) {
    // With the rate already read, 45 frames at 30 per second last 1.5 seconds.
    clip->length = clip->framePaths_.size() / clip->frameRate;
  } else {
    return fail(file + ": needs \"length\" or \"frames\"");
  }
  for (const char* key : {"width", "height"}) {
    if (!j.contains(key)) continue;
    // A value written as 640.0 is refused too, since the parser stores it as floating point.
    if (!j[key].is_number_integer() || j[key].get<int>() < 0) {
      return fail(file + ": \"" + key + "\" must be a whole number >= 0");
    }
    (key[0] == 'w' ? clip->width : clip->height) = j[key].get<int>();
  }
  return clip;
}

}  // namespace eng
