#include "game/ads/rewarded_flow.h"

#include <utility>

#include "game/core/services.h"

namespace Morvik {

AdViewer& AdViewer::instance() {
  return gs::Services::Current().adViewer();
}

void AdViewer::ShowVideoAdOrCrossPromo(const std::string& source,
                                       std::function<void(bool)> callback) {
  adSource = source;
  ++requests;
  const bool rewarded = overrideAnswer.value_or(false);
  if (callback) callback(rewarded);
}

}  // namespace Morvik
