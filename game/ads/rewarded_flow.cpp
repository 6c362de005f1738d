#include "game/ads/rewarded_flow.h"

#include <utility>

namespace Morvik {

AdViewer& AdViewer::instance() {
  static AdViewer viewer;
  return viewer;
}

void AdViewer::ShowVideoAdOrCrossPromo(const std::string& source,
                                       std::function<void(bool)> callback) {
  adSource = source;
  ++requests;
  const bool rewarded = overrideAnswer.value_or(false);
  if (callback) callback(rewarded);
}

}  // namespace Morvik
