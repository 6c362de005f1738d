/*
 * Plays a clip by advancing a clock and deriving the frame index from it. Source resolves the clip
 * or url, Prepare stores the result in prepared_, and Update moves time_, which frame() converts.
 * Prepare and Play only mark their events as pending; Update delivers them, so handlers run there
 * and not inside those calls. isPrepared compares prepared_ with the present clip or url, so
 * changing the source un-prepares the player until Play or Update prepares it again.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/anim/anim.h"

namespace eng {

uint64_t VideoPlayerEvent::Add(std::function<void(VideoPlayer*)> fn) {
  // Ids rise from 1 and are not reused, so removing an old id cannot hit a newer handler.
  const uint64_t id = next_++;
  handlers_.push_back({id, std::move(fn)});
  return id;
}

void VideoPlayerEvent::Remove(uint64_t id) {
  handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                 [id](const Handler& h) { return h.id == id; }),
                  handlers_.end());
}

void VideoPlayerEvent::Invoke(VideoPlayer* player) {
  // The copy keeps the loop and the running function valid when a handler changes handlers_.
  // Checking the live list before each call skips handlers removed earlier in the same round.
  const std::vector<Handler> snapshot = handlers_;
  for (const Handler& h : snapshot) {
    const bool stillThere = std::any_of(handlers_.begin(), handlers_.end(),
                                        [&](const Handler& x) { return x.id == h.id; });
    if (stillThere && h.fn) h.fn(player);
  }
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<VideoClip> VideoPlayer::Source() {
  if (clip) return clip;
  if (url.empty()) return nullptr;
  if (prepared_ && preparedUrl_ == url) return prepared_;
  std::error_code ec;
  std::string file = url;
  // With the error code, a failed check does not throw; the url is then taken as the descriptor
  // file itself.
  if (std::filesystem::is_directory(url, ec)) file = url + "/clip.json";
  std::string error;
  auto loaded = VideoClip::LoadDescriptor(file, &error);
  if (!loaded) {
    // Warns once for repeated failures of the same url, so retrying does not flood the log.
    if (lastUrlWarned_ != url) {
      Log::Warn("VideoPlayer \"" + name() + "\": cannot open \"" + url + "\": " + error);
      lastUrlWarned_ = url;
    }
    return nullptr;
  }
  // Names the clip after its folder: "videos/intro" loads "videos/intro/clip.json" and is named
  // "intro".
  loaded->name = std::filesystem::path(file).parent_path().filename().string();
  return loaded;
}

void VideoPlayer::Prepare() {
  if (isPrepared()) {
    prepareEventPending_ = true;  // the original reports completion again
    return;
  }
  std::shared_ptr<VideoClip> src = Source();
  if (!src) return;
  prepared_ = std::move(src);
  // Left empty for a clip, so once `clip` is null, the old source cannot pass for the one at
  // `url`.
  preparedUrl_ = clip ? std::string() : url;
  prepareEventPending_ = true;
}

bool VideoPlayer::isPrepared() const {
  if (!prepared_) return false;
  if (clip) return prepared_ == clip;
  return !url.empty() && preparedUrl_ == url;
}

void VideoPlayer::Play() {
  if (!isPrepared()) {
    Prepare();
    if (!isPrepared()) return;
    // A newly prepared source starts at 0, even if SetTime was called before.
    time_ = 0.0;
  }
  if (playing_) return;
  if (!paused_ && time_ >= length()) time_ = 0.0;  // played to the end before: start over
  playing_ = true;
  paused_ = false;
  startedEventPending_ = true;
}

void VideoPlayer::Pause() {
  if (!playing_) return;
  playing_ = false;
  paused_ = true;
}

void VideoPlayer::Stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0.0;
  prepared_.reset();
  preparedUrl_.clear();
  // Events still waiting are dropped, so stopping before the next Update means they are not
  // delivered.
  prepareEventPending_ = false;
  startedEventPending_ = false;
  frameHold_.reset();
}

void VideoPlayer::SetTime(double seconds) {
  time_ = std::clamp(seconds, 0.0, std::max(0.0, length()));
}

int64_t VideoPlayer::frame() const {
  if (!isPrepared()) return -1;
  const int64_t count = static_cast<int64_t>(frameCount());
  if (count <= 0) return 0;
  // The small offset corrects rounding: 0.29 s at 100 frames per second computes as
  // 28.999999999999996, which would otherwise floor to 28.
  const auto f = static_cast<int64_t>(std::floor(time_ * frameRate() + 1e-9));
  // At the very end the index equals the count: 2 s at 30 frames per second gives 60, clamped to
  // 59.
  return std::clamp<int64_t>(f, 0, count - 1);
}

uint64_t VideoPlayer::frameCount() const {
  // A clip answers before it is prepared; a url has no values until Prepare has loaded it.
  const VideoClip* c = clip ? clip.get() : prepared_.get();
  return c ? static_cast<uint64_t>(c->frameCount()) : 0;
}

double VideoPlayer::length() const {
  const VideoClip* c = clip ? clip.get() : prepared_.get();
  return c ? c->length : 0.0;
}

double VideoPlayer::frameRate() const {
  const VideoClip* c = clip ? clip.get() : prepared_.get();
  return c ? c->frameRate : 0.0;
}

std::shared_ptr<const Sprite> VideoPlayer::currentFrame() const {
  if (!isPrepared()) return nullptr;
  return prepared_->Frame(static_cast<int>(frame()));
}

const std::vector<uint8_t>* VideoPlayer::currentFramePixels() const {
  // The returned pointer relies on this hold, which the next call replaces and Stop releases.
  frameHold_ = currentFrame();
  return frameHold_ ? &frameHold_->pixels : nullptr;
}

void VideoPlayer::OnEnable() {
  if (playOnAwake) Play();
}

void VideoPlayer::OnDisable() {
  // Playback stops with the component; what was prepared stays prepared.
  playing_ = false;
  paused_ = false;
  time_ = 0.0;
}

void VideoPlayer::Update() {
  if (playing_ && !isPrepared()) {
    // The clip or url was changed while playing: switch to the new source from its start.
    Prepare();
    time_ = 0.0;
    if (!isPrepared()) {
      playing_ = false;
      return;
    }
  }
  if (prepareEventPending_ && isPrepared()) {
    // Cleared before the handlers run, so a Prepare call inside one raises a new event for the
    // next Update.
    prepareEventPending_ = false;
    prepareCompleted.Invoke(this);
  }
  if (startedEventPending_ && playing_) {
    startedEventPending_ = false;
    started.Invoke(this);
  }
  // Tested after the events because a handler may have paused or stopped the player.
  if (!playing_) return;
  const float dt = timeUpdateMode == VideoTimeUpdateMode::GameTime ? Time::deltaTime
                                                                    : Time::unscaledDeltaTime;
  time_ += static_cast<double>(dt) * std::max(0.0f, playbackSpeed);
  const double len = length();
  if (time_ < len) return;
  if (isLooping && len > 0.0) {
    // With a length of 2, time 4.5 wraps to 0.5, and the event below still runs once. A clip of
    // zero length takes the other branch, as fmod by zero gives NaN.
    time_ = std::fmod(time_, len);
  } else {
    time_ = len;
    playing_ = false;
  }
  // Runs after the state is settled, so a handler that calls Play on a finished player restarts it
  // from 0.
  loopPointReached.Invoke(this);
}

}  // namespace eng
