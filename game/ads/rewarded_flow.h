// game/ads: Morvik::AdViewer, the one entry point for rewarded videos.
//
// Contract (this issue: the answer the level-end screens need; the ads issue makes it real)
// - instance() is the launch's object, owned by gs::Services; a new launch starts with a fresh
//   one (no source, no override, no requests).
// - ShowVideoAdOrCrossPromo(source, callback): remembers the source and answers the callback
//   exactly once. No video exists yet, so it answers false at once (inside the call). A null
//   callback is allowed. overrideAnswer, when set, is answered instead (for the bot and tests
//   that need an earned video).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace Morvik {

class AdViewer {
 public:
  static AdViewer& instance();

  void ShowVideoAdOrCrossPromo(const std::string& source, std::function<void(bool)> callback);

  std::string adSource;
  std::optional<bool> overrideAnswer;
  int requests = 0;
};

}  // namespace Morvik
