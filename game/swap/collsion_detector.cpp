/*
 * Handles the heroes' contacts through three cooperating triggers. CollsionDetector is the hero's
 * body and owns the count, the growth and the death flag; EndDetector reacts to what lies ahead
 * and starts a lunge or a burst of fire; MoveForward settles what a lunge hits. The last two share
 * Charge, which Lunge sets and a hit or the end of BackToOld clears, and both change the count and
 * size through the body. The count has to go up before Scale runs, because Scale tests the new
 * count.
 */
#include "game/swap/collsion_detector.h"

#include <algorithm>
#include <string>

#include "engine/core/trace.h"
#include "engine/runtime/runtime.h"
#include "engine/tween/tween.h"
#include "game/swap/gm.h"
#include "game/swap/k_enemy.h"
#include "game/swap/sm.h"
#include "game/swap/ui.h"

namespace dino_swap {

namespace {

void Play(std::shared_ptr<eng::AudioClip> SM::*clip) {
  if (SM* sm = SM::Get()) sm->PlaySFX(sm->*clip);
}

void ShowChild(eng::GameObject* go, int index, bool on) {
  eng::Transform* t = go->transform();
  if (index < t->childCount()) t->GetChild(index)->gameObject()->SetActive(on);
}

void ColliderOff(eng::Collider* c) {
  if (c) c->SetEnabled(false);
}

KEnemy* EnemyOf(eng::Collider* other) {
  if (KEnemy* e = other->GetComponent<KEnemy>()) return e;
  return other->GetComponentInParent<KEnemy>();
}

}  // namespace

// ---- CollsionDetector

void CollsionDetector::Start() {
  if (!modelHolder) modelHolder = transform();
  anim = CurrentAnimator();
  if (LevelText) LevelText->text = std::to_string(CollectableCount);
}

// Keeps the cached animator only while its object is active in the scene; otherwise it looks again
// among the active children of modelHolder, so a swap of models is picked up at the next Trigger.
eng::Animator* CollsionDetector::CurrentAnimator() {
  if (anim && anim->gameObject()->activeInHierarchy()) return anim.get();
  if (!modelHolder) return nullptr;
  anim = modelHolder->GetComponentInChildren<eng::Animator>(false);
  return anim.get();
}

void CollsionDetector::Trigger(const char* state) {
  if (eng::Animator* a = CurrentAnimator()) a->SetTrigger(state);
}

void CollsionDetector::OnTriggerEnter(eng::Collider* other) {
  if (!enabled() || dead) return;
  GM* gm = GM::Current();
  if (gm && (gm->GameOver || gm->GameEnd)) return;
  eng::GameObject* go = other->gameObject();
  const std::string& tag = go->tag;
  if (tag == "Gem") {
    Play(&SM::Gem);
    ShowChild(go, 0, false);
    ColliderOff(other);
    ShowChild(go, 1, true);
    if (UI* ui = UI::Current()) ui->IncreasePoints(1);
    return;
  }
  // An item of the other hero's kind matches neither test and is dropped by the Enemy check below,
  // so it keeps its collider and its look.
  const bool bird = tag == "Bird" && Type == 0;
  const bool dino = tag == "Dino" && Type == 1;
  if (bird || dino) {
    Play(bird ? &SM::Colleactable1 : &SM::Colleactable2);
    ColleactableIncreae(1);
    ColliderOff(other);
    if (gm) (bird ? gm->BirdLevel : gm->DinoLevel) = CollectableCount;
    Trigger("Attack");
    // With a starting size of 1.0, pickups alone and a ScaleAmmount of 0.3, the fifth raises the
    // target to 1.3; the tenth adds 0.3 here and 0.3 more in TextureUpdate, giving 1.9; the
    // fifteenth would give 2.2 and is held at 2.0.
    Scale(ScaleAmmount);
    TextureUpdate();
    ShowChild(go, 0, false);
    eng::GameEvent("collect").Str("hero", HeroName()).Int("count", CollectableCount).Emit();
    return;
  }
  if (tag != "Enemy") return;
  KEnemy* enemy = EnemyOf(other);
  if (!enemy) return;
  if (enemy->EnemyType == eEnemyType::Lava && Type == 1) {
    Play(&SM::LavaDead);
    Kill("lava");
  } else if (enemy->EnemyType == eEnemyType::Spike) {
    Play(&SM::SpikeDead);
    Kill("spike");
  }
}

// The flag goes up before the animation, the event and GM::Reset, so a second hazard touched in
// the meantime changes nothing; EndDetector also stops reacting once it is set.
void CollsionDetector::Kill(const char* cause) {
  if (dead) return;
  dead = true;
  Trigger("isDied");
  eng::GameEvent("death").Str("hero", HeroName()).Str("cause", cause).Emit();
  if (GM* gm = GM::Current()) gm->Reset();
}

void CollsionDetector::ColleactableIncreae(int n) {
  CollectableCount += n;
  if (!LevelText) return;
  LevelText->text = std::to_string(CollectableCount);
  if (eng::Transform* parent = LevelText->transform()->parent()) {
    // Finishes a punch still running so that the label is back at its own scale; a new punch
    // started midway would take the swollen size as its rest.
    eng::DOComplete(parent);
    eng::DOPunchScale(parent, {0.01199038f, 0.005194166f, 0.00530899f}, 0.2f, 10, 1.0f);
  }
}

// Records the starting scale and label height once, at the first growth or bounce and before its
// tween starts. Read later, they could hold a size caught mid-tween, and the cap and the label's
// height would be measured from that.
void CollsionDetector::KnowScale() {
  if (scaleKnown_ || !modelHolder) return;
  scaleKnown_ = true;
  targetScale_ = startScale_ = modelHolder->localScale();
  if (LevelText && LevelText->transform()->parent()) {
    labelY_ = LevelText->transform()->parent()->localPosition().y;
  }
}

// Growth depends on where the count lands: an enemy's level that takes it from 8 to 12 passes 10
// without growing the model.
void CollsionDetector::Scale(float amount) {
  if (!(CollectableCount > 1 && CollectableCount % 5 == 0) || !modelHolder) return;
  KnowScale();
  const eng::Vector3 cap = startScale_ * kMaxModelScale;
  targetScale_ = targetScale_ + eng::Vector3::one() * amount;
  targetScale_ = {std::min(targetScale_.x, cap.x), std::min(targetScale_.y, cap.y),
                  std::min(targetScale_.z, cap.z)};
  eng::DOKill(modelHolder.get());
  eng::DOScale(modelHolder.get(), targetScale_, 0.3f).SetEase(eng::Ease::InBounce);
  if (LevelText && LevelText->transform()->parent() && startScale_.y > 0.0f) {
    eng::Transform* holder = LevelText->transform()->parent();
    // The label rises in proportion to the model's height: from 2.0 over a model grown from 1.0 to
    // 1.3, it moves to 2.6.
    eng::DOLocalMoveY(holder, labelY_ * targetScale_.y / startScale_.y, 0.3f);
  }
}

void CollsionDetector::TextureUpdate() {
  if (CollectableCount >= 2 && CollectableCount % 10 == 0) {
    if (GM* gm = GM::Current(); gm && gm->p) gm->p->MaxSpeed += 0.25f;
    Scale(0.3f);
    Play(&SM::Evolve);
    if (EvolveVFX) EvolveVFX->Play();
    return;
  }
  ScaleNormal(0.15f);
}

void CollsionDetector::ScaleNormal(float amount) {
  if (!modelHolder) return;
  KnowScale();
  // A growth tween under way keeps its end: the bounce starts from it.
  eng::Transform* t = modelHolder.get();
  // The bounce may pass the cap for a moment: a model at 2.0 swells to 2.15 and settles back to
  // 2.0.
  const eng::Vector3 rest = targetScale_;
  eng::DOKill(t);
  eng::DOScale(t, rest + eng::Vector3::one() * amount, 0.2f)
      .SetEase(eng::Ease::InBounce)
      .OnComplete([ref = eng::Ref<eng::Transform>(t), rest] {
        if (ref) eng::DOScale(ref.get(), rest, 0.1f);
      });
}

// ---- EndDetector

void EndDetector::Start() {
  if (!c) c = GetComponentInParent<CollsionDetector>();
  if (Laser) Laser->SetActive(false);
}

void EndDetector::OnTriggerEnter(eng::Collider* other) {
  if (!enabled() || !c || c->dead) return;
  eng::GameObject* go = other->gameObject();
  if (go->tag == "Blue") {
    GM* gm = GM::Current();
    eng::Camera* cam = eng::Camera::main();
    if (gm && gm->FianlCamPos && cam) {
      eng::Transform* ct = cam->transform();
      eng::Transform* pose = gm->FianlCamPos.get();
      eng::DOKill(ct);
      // A pose riding with the pair is reached in the pair's space, so it is not left behind.
      if (ct->parent() && ct->parent() == pose->parent()) {
        eng::DOLocalMove(ct, pose->localPosition(), 1.5f);
        eng::DOLocalRotateQuaternion(ct, pose->localRotation(), 1.5f);
      } else {
        eng::DOMove(ct, pose->position(), 1.5f);
        eng::DORotateQuaternion(ct, pose->rotation(), 1.5f);
      }
    }
    return;
  }
  if (go->tag != "Enemy") return;
  KEnemy* enemy = EnemyOf(other);
  if (!enemy) return;
  switch (enemy->EnemyType) {
    case eEnemyType::Tank:
      if (IsWalker()) {
        if (c->CollectableCount >= enemy->PlayerLevel) Lunge();
      } else {
        c->Trigger("Attack");
        Fire();
      }
      break;
    case eEnemyType::Ice:
      if (IsWalker()) {
        Lunge();
      } else {
        c->Trigger("Attack");
        Fire();
      }
      break;
    case eEnemyType::Chopper:
      if (!IsWalker() && c->CollectableCount >= enemy->PlayerLevel) {
        c->ColleactableIncreae(enemy->PlayerLevel);
        c->Scale(0.2f);
        ColliderOff(other);
        enemy->CanShoot = false;
        eng::Ref<eng::GameObject> chopper(enemy->gameObject());
        Invoke([chopper] {
          if (!chopper) return;
          ShowChild(chopper.get(), 0, false);
          ShowChild(chopper.get(), 1, true);
        }, 0.1f);
        eng::GameEvent("collect").Str("hero", c->HeroName()).Int("count", c->CollectableCount).Emit();
        Fire();
      } else {
        // Lunge returns at once without a DinoModel, so a flyer below the chopper's level does
        // nothing here.
        Lunge();
      }
      break;
    default:
      break;
  }
}

// Charge blocks a second lunge and arms MoveForward, which ignores contacts while it is false. The
// box is switched on because an earlier hit may have left it off, and the kill drops a return
// still under way.
void EndDetector::Lunge() {
  if (!DinoModel || Charge) return;
  Charge = true;
  if (auto* box = DinoModel->GetComponent<eng::BoxCollider>()) box->SetEnabled(true);
  eng::Ref<eng::Transform> model = DinoModel;
  eng::DOKill(model.get());
  eng::DOLocalMoveZ(model.get(), 9.37f, 0.3f).SetEase(eng::Ease::InSine).OnComplete([model] {
    if (!model) return;
    if (auto* mover = model->GetComponent<MoveForward>()) mover->BackToOld();
  });
}

void EndDetector::Fire() {
  if (SM* sm = SM::Get()) sm->PlaySFX(sm->DragonFire);
  if (!Laser) return;
  Laser->SetActive(true);
  eng::Ref<eng::GameObject> laser = Laser;
  Invoke([laser] {
    if (laser) laser->SetActive(false);
  }, LaserTime);
}

// ---- MoveForward

void MoveForward::Start() {
  StartPos = transform()->localPosition();
  if (!E) {
    if (eng::Transform* parent = transform()->parent()) {
      for (EndDetector* e : parent->GetComponentsInChildren<EndDetector>(true)) {
        if (e->DinoModel.get() == transform()) E = e;
      }
    }
  }
}

void MoveForward::OnTriggerEnter(eng::Collider* other) {
  if (!E || !E->Charge || other->gameObject()->tag != "Enemy") return;
  KEnemy* enemy = EnemyOf(other);
  if (!enemy) return;
  auto* box = GetComponent<eng::BoxCollider>();
  CollsionDetector* c = E->c.get();
  switch (enemy->EnemyType) {
    case eEnemyType::Tank: {
      Play(&SM::TankHit);
      if (enemy->Anim) enemy->Anim->SetEnabled(false);
      // With the box off, the same lunge cannot strike again; the end of BackToOld or the next
      // Lunge turns it back on.
      if (box) box->SetEnabled(false);
      if (c) {
        c->Trigger("Attack");
        if (!c->HitVFXDino.empty()) {
          if (eng::GameObject* fx =
                  eng::Instantiate(eng::Templates::Find(c->HitVFXDino),
                                   enemy->transform()->position(), eng::Quaternion::identity())) {
            eng::Object::Destroy(fx, 1.0f);
          }
        }
        c->ColleactableIncreae(enemy->PlayerLevel);
        // TextureUpdate is not called for a beaten tank, so a count that lands on 20 grows the
        // model here but brings no evolution.
        c->Scale(0.2f);
        eng::GameEvent("collect").Str("hero", c->HeroName()).Int("count", c->CollectableCount).Emit();
      }
      BackToOldAfter(0.5f);
      ColliderOff(other);
      eng::GameObject* tank = enemy->gameObject();
      ShowChild(tank, 0, false);
      ShowChild(tank, 2, false);
      ShowChild(tank, 1, true);
      enemy->CanShoot = false;
      E->Charge = false;
      break;
    }
    case eEnemyType::Chopper:
      E->Charge = false;
      BackToOldAfter(0.5f);
      if (box) box->SetEnabled(false);
      break;
    case eEnemyType::Ice:
      Play(&SM::Punch);
      E->Charge = false;
      BackToOldAfter(0.5f);
      if (box) box->SetEnabled(false);
      ColliderOff(other);
      // The children are switched the other way round from a tank's: 0 is shown and 1 hidden.
      ShowChild(enemy->gameObject(), 0, true);
      ShowChild(enemy->gameObject(), 1, false);
      break;
    default:
      break;
  }
}

void MoveForward::BackToOldAfter(float seconds) {
  eng::Ref<MoveForward> self(this);
  Invoke([self] {
    if (self) self->BackToOld();
  }, seconds);
}

// A lunge that hits nothing takes 0.3 s out and 0.2 s back, so Charge holds for 0.5 s before Lunge
// can start again. Killing the transform's tweens first keeps an outward move from pulling against
// the return.
void MoveForward::BackToOld() {
  eng::Ref<MoveForward> self(this);
  eng::DOKill(transform());
  eng::DOLocalMove(transform(), StartPos, 0.2f).OnComplete([self] {
    if (!self) return;
    if (auto* box = self->GetComponent<eng::BoxCollider>()) box->SetEnabled(true);
    if (self->E) self->E->Charge = false;
  });
}

}  // namespace dino_swap
