#include "game/ui/unlock_panel.h"

#include <utility>

#include "engine/core/log.h"

namespace Gorgostomp {

void UnlockItemWithPercentage::Init(std::function<void()> callback) {
  callback_ = std::move(callback);
  if (btnNext) btnNext->onClick.AddListener(this, &UnlockItemWithPercentage::NextCallBack);
}

void UnlockItemWithPercentage::NextCallBack() {
  std::function<void()> done = std::move(callback_);
  callback_ = nullptr;
  eng::Object::Destroy(gameObject());
  if (done) done();
}

void UnlockItemWithPercentage::InitOnPanel(eng::GameObject* panel, std::function<void()> callback) {
  auto* unlock = panel ? panel->GetComponent<UnlockItemWithPercentage>() : nullptr;
  if (!unlock) {
    eng::Log::Warn("UnlockItemWithPercentage: the unlock panel has no panel component; moving on");
    if (callback) callback();
    return;
  }
  unlock->Init(std::move(callback));
}

}  // namespace Gorgostomp
