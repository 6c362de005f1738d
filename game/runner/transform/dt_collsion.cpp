#include "game/runner/transform/dt_collsion.h"

namespace Gorgostomp {

void DTCollsion::Start() {}
void DTCollsion::Update() {}
void DTCollsion::OnDestroy() {}
void DTCollsion::OnTriggerEnter(eng::Collider* /*other*/) {}
void DTCollsion::OnCollisionEnter(const eng::Collision& /*collision*/) {}
void DTCollsion::EvolveSystem(int /*ModelNo*/, int /*ChildNo*/) {}
void DTCollsion::CheckTapPower() {}
int DTCollsion::CountLimitFor(float /*fill*/, int current) { return current; }
eng::Routine DTCollsion::DeathRoutine(float /*time*/) { co_return; }
void DTCollsion::DeathAnim() {}
void DTCollsion::Eat() {}
void DTCollsion::PlusPopUp() {}
void DTCollsion::MinusPopUp(const std::string& /*text*/) {}
void DTCollsion::ScaleNormal(float /*ammount*/) {}
void DTCollsion::IdleToRun() {}
void DTCollsion::RunToIdle() {}
void DTCollsion::DisableAnimator() {}
void DTCollsion::CamShake() {}
eng::GameObject* DTCollsion::CurrentModel() const { return nullptr; }
eng::Animator* DTCollsion::CurrentAnimator() const { return nullptr; }
void DTCollsion::Death(std::string_view /*cause*/) {}
void DTCollsion::FailAtOnce(std::string_view /*cause*/) {}
void DTCollsion::WaterTouch() {}
void DTCollsion::Finish(eng::Collider* /*finish*/) {}
void DTCollsion::BossGrab(eng::Collider* /*other*/) {}
void DTCollsion::PowerTaps() {}

}  // namespace Gorgostomp
