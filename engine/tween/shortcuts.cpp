// Transform shortcuts over the generic tween core. Each lambda holds the raw Transform*, which is
// safe: a tween never calls its getter or setter once its target (the transform) is destroyed.
#include <string>

#include "engine/tween/tween.h"

namespace eng {

namespace {

// Guards the shortcuts below: on null it logs the name given in what and returns false, and the
// shortcut hands back an empty Tween. It must come before any getter is built, because the lambdas
// use the pointer without testing it.
bool Check(const Transform* t, const char* what) {
  if (t) return true;
  Log::Warn(std::string(what) + " on a null transform; no tween made");
  return false;
}

// A float tween on one axis of a Vector3 property; the other axes are read fresh every write.
// The accessors are template arguments so the lambdas capture only the transform.
using Vec3Get = Vector3 (Transform::*)() const;
using Vec3Set = void (Transform::*)(Vector3);

// Tweens a single number while the setter still writes a whole vector. Since the other two
// components come from the transform at that moment, an X tween and a Y tween can run together on
// one transform without undoing each other's work.
template <Vec3Get Get, Vec3Set Set, int A>
Tween Axis(Transform* t, float end, float duration) {
  return DOTween::To([t] { return (t->*Get)()[A]; },
                     [t](float v) {
                       Vector3 p = (t->*Get)();
                       p[A] = v;
                       (t->*Set)(p);
                     },
                     end, duration)
      .SetTarget(t);
}

// Turns an axis known at run time into the template argument that Axis needs. Any value other than
// 0 or 1 is taken as Z, so callers pass 0, 1 or 2.
template <Vec3Get Get, Vec3Set Set>
Tween AxisOf(Transform* t, int axis, float end, float duration) {
  if (axis == 0) return Axis<Get, Set, 0>(t, end, duration);
  if (axis == 1) return Axis<Get, Set, 1>(t, end, duration);
  return Axis<Get, Set, 2>(t, end, duration);
}

// Shared by the six single-axis moves; local chooses which pair of accessors is compiled in. It
// does not test t, so the caller runs Check first. The target has already been set inside Axis,
// which leaves just the snapping option to add.
Tween Move(Transform* t, int axis, float end, float duration, bool snapping, bool local) {
  Tween tw = local ? AxisOf<&Transform::localPosition, &Transform::SetLocalPosition>(t, axis, end,
                                                                                     duration)
                   : AxisOf<&Transform::position, &Transform::SetPosition>(t, axis, end, duration);
  return tw.SetOptions(snapping);
}

// Like Move but for scale, which has one pair of accessors and no snapping. The caller has already
// checked t.
Tween Scale(Transform* t, int axis, float end, float duration) {
  return AxisOf<&Transform::localScale, &Transform::SetLocalScale>(t, axis, end, duration);
}

// The jump, shake and punch builders take a wrapped getter and setter rather than plain lambdas.
// This and the helpers after it make those pairs for the local position, angles and scale, so each
// pair is written once.
detail::Getter LocalPositionGetter(Transform* t) {
  return detail::MakeGetter<Vector3>([t] { return t->localPosition(); });
}
detail::Setter LocalPositionSetter(Transform* t) {
  return detail::MakeSetter<Vector3>([t](Vector3 v) { t->SetLocalPosition(v); });
}
// Presents the rotation as three angles, so the Vector3 shake and punch builders can work on it.
detail::Getter LocalEulerGetter(Transform* t) {
  return detail::MakeGetter<Vector3>([t] { return t->localEulerAngles(); });
}
detail::Setter LocalEulerSetter(Transform* t) {
  // The transform is written through a quaternion, so the angles are converted back on each write.
  return detail::MakeSetter<Vector3>([t](Vector3 v) { t->SetLocalRotation(Quaternion::Euler(v)); });
}
detail::Getter LocalScaleGetter(Transform* t) {
  return detail::MakeGetter<Vector3>([t] { return t->localScale(); });
}
detail::Setter LocalScaleSetter(Transform* t) {
  return detail::MakeSetter<Vector3>([t](Vector3 v) { t->SetLocalScale(v); });
}

// Spreads one number over three axes: 0.5 becomes {0.5, 0.5, 0.5}. It serves uniform scaling and
// the shakes that take a single strength.
Vector3 Uniform(float s) {
  return {s, s, s};
}

}  // namespace

// Drives the world position as one vector, so it writes all three axes on each update and competes
// with a single-axis move running on the same transform. SetTarget ties the tween to the transform
// whose pointer the lambdas hold; a tween built without a target would lack that tie.
Tween DOMove(Transform* t, Vector3 end, float duration, bool snapping) {
  if (!Check(t, "DOMove")) return {};
  return DOTween::To([t] { return t->position(); }, [t](Vector3 v) { t->SetPosition(v); }, end,
                     duration)
      .SetOptions(snapping)
      .SetTarget(t);
}
// The condition is evaluated first, so Move does not run for a null transform. The last argument,
// false, selects the world position.
Tween DOMoveX(Transform* t, float end, float duration, bool snapping) {
  return Check(t, "DOMoveX") ? Move(t, 0, end, duration, snapping, false) : Tween();
}
Tween DOMoveY(Transform* t, float end, float duration, bool snapping) {
  return Check(t, "DOMoveY") ? Move(t, 1, end, duration, snapping, false) : Tween();
}
Tween DOMoveZ(Transform* t, float end, float duration, bool snapping) {
  return Check(t, "DOMoveZ") ? Move(t, 2, end, duration, snapping, false) : Tween();
}

// Works like DOMove but on the position relative to the parent.
Tween DOLocalMove(Transform* t, Vector3 end, float duration, bool snapping) {
  if (!Check(t, "DOLocalMove")) return {};
  return DOTween::To([t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); },
                     end, duration)
      .SetOptions(snapping)
      .SetTarget(t);
}
// The final true selects the local accessors; otherwise this matches DOMoveX.
Tween DOLocalMoveX(Transform* t, float end, float duration, bool snapping) {
  return Check(t, "DOLocalMoveX") ? Move(t, 0, end, duration, snapping, true) : Tween();
}
Tween DOLocalMoveY(Transform* t, float end, float duration, bool snapping) {
  return Check(t, "DOLocalMoveY") ? Move(t, 1, end, duration, snapping, true) : Tween();
}
Tween DOLocalMoveZ(Transform* t, float end, float duration, bool snapping) {
  return Check(t, "DOLocalMoveZ") ? Move(t, 2, end, duration, snapping, true) : Tween();
}

// Takes the end as angles but reads and writes quaternions. The angles and the mode go to the
// builder unconverted, since one orientation can be written as several sets of angles, 0 and 360
// degrees being the simplest case.
Tween DORotate(Transform* t, Vector3 endEuler, float duration, RotateMode mode) {
  if (!Check(t, "DORotate")) return {};
  return detail::MakeRotateTween(
             detail::MakeGetter<Quaternion>([t] { return t->rotation(); }),
             detail::MakeSetter<Quaternion>([t](Quaternion q) { t->SetRotation(q); }), endEuler,
             duration, mode)
      .SetTarget(t);
}
// The end is already a quaternion, so there is no mode to choose and the generic tween is enough.
Tween DORotateQuaternion(Transform* t, Quaternion end, float duration) {
  if (!Check(t, "DORotateQuaternion")) return {};
  return DOTween::To([t] { return t->rotation(); }, [t](Quaternion q) { t->SetRotation(q); }, end,
                     duration)
      .SetTarget(t);
}
// Same as DORotate, with the rotation relative to the parent.
Tween DOLocalRotate(Transform* t, Vector3 endEuler, float duration, RotateMode mode) {
  if (!Check(t, "DOLocalRotate")) return {};
  return detail::MakeRotateTween(
             detail::MakeGetter<Quaternion>([t] { return t->localRotation(); }),
             detail::MakeSetter<Quaternion>([t](Quaternion q) { t->SetLocalRotation(q); }),
             endEuler, duration, mode)
      .SetTarget(t);
}
// The local counterpart of DORotateQuaternion, again through the generic tween.
Tween DOLocalRotateQuaternion(Transform* t, Quaternion end, float duration) {
  if (!Check(t, "DOLocalRotateQuaternion")) return {};
  return DOTween::To([t] { return t->localRotation(); },
                     [t](Quaternion q) { t->SetLocalRotation(q); }, end, duration)
      .SetTarget(t);
}
// Turns the world rotation. Here t is passed to the builder as an argument, and no SetTarget is
// chained as it is in the other rotation shortcuts.
Tween DOLookAt(Transform* t, Vector3 towards, float duration, Vector3 up) {
  if (!Check(t, "DOLookAt")) return {};
  return detail::MakeLookAtTween(
      detail::MakeGetter<Quaternion>([t] { return t->rotation(); }),
      detail::MakeSetter<Quaternion>([t](Quaternion q) { t->SetRotation(q); }), t, towards, up,
      duration);
}

Tween DOScale(Transform* t, Vector3 end, float duration) {
  if (!Check(t, "DOScale")) return {};
  return DOTween::To([t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, end,
                     duration)
      .SetTarget(t);
}
// Leaves the null check to the Vector3 overload, so a null transform is reported once, as DOScale.
Tween DOScale(Transform* t, float end, float duration) {
  return DOScale(t, Uniform(end), duration);
}
// Leaves Y and Z alone, so it can run beside the other two single-axis scales.
Tween DOScaleX(Transform* t, float end, float duration) {
  if (!Check(t, "DOScaleX")) return {};
  return Scale(t, 0, end, duration);
}
Tween DOScaleY(Transform* t, float end, float duration) {
  if (!Check(t, "DOScaleY")) return {};
  return Scale(t, 1, end, duration);
}
Tween DOScaleZ(Transform* t, float end, float duration) {
  if (!Check(t, "DOScaleZ")) return {};
  return Scale(t, 2, end, duration);
}

// Moves the world position to end by way of the jump builder. power and numJumps are passed on as
// given, with no range check here.
Tween DOJump(Transform* t, Vector3 end, float power, int numJumps, float duration, bool snapping) {
  if (!Check(t, "DOJump")) return {};
  return detail::MakeJumpTween(detail::MakeGetter<Vector3>([t] { return t->position(); }),
                               detail::MakeSetter<Vector3>([t](Vector3 v) { t->SetPosition(v); }),
                               end, power, numJumps, duration)
      .SetOptions(snapping)
      .SetTarget(t);
}
// The same jump on the local position, using the shared accessor pair.
Tween DOLocalJump(Transform* t, Vector3 end, float power, int numJumps, float duration,
                  bool snapping) {
  if (!Check(t, "DOLocalJump")) return {};
  return detail::MakeJumpTween(LocalPositionGetter(t), LocalPositionSetter(t), end, power, numJumps,
                               duration)
      .SetOptions(snapping)
      .SetTarget(t);
}

// Shakes the local position, though the name does not say so, which means the motion follows the
// parent's axes. The two flags before fadeOut are both false here, while the Vector3 overloads
// pass false and true; keep that difference when copying a call.
Tween DOShakePosition(Transform* t, float duration, float strength, int vibrato, float randomness,
                      bool snapping, bool fadeOut) {
  if (!Check(t, "DOShakePosition")) return {};
  return detail::MakeShakeTween(LocalPositionGetter(t), LocalPositionSetter(t), duration,
                                Uniform(strength), vibrato, randomness, false, false, fadeOut,
                                nullptr)
      .SetOptions(snapping)
      .SetTarget(t);
}
// Takes a strength for each axis, so {1, 0, 0} gives Y and Z no strength. The second flag is true
// here, unlike in the overload with a single strength.
Tween DOShakePosition(Transform* t, float duration, Vector3 strength, int vibrato, float randomness,
                      bool snapping, bool fadeOut) {
  if (!Check(t, "DOShakePosition")) return {};
  return detail::MakeShakeTween(LocalPositionGetter(t), LocalPositionSetter(t), duration, strength,
                                vibrato, randomness, false, true, fadeOut, nullptr)
      .SetOptions(snapping)
      .SetTarget(t);
}
// Shakes the local angles through the Euler pair. There is no snapping parameter, so no SetOptions
// call is made.
Tween DOShakeRotation(Transform* t, float duration, float strength, int vibrato, float randomness,
                      bool fadeOut) {
  if (!Check(t, "DOShakeRotation")) return {};
  return detail::MakeShakeTween(LocalEulerGetter(t), LocalEulerSetter(t), duration,
                                Uniform(strength), vibrato, randomness, false, false, fadeOut,
                                nullptr)
      .SetTarget(t);
}
// Per-axis strength for the angles, with the same flags as the Vector3 position shake.
Tween DOShakeRotation(Transform* t, float duration, Vector3 strength, int vibrato, float randomness,
                      bool fadeOut) {
  if (!Check(t, "DOShakeRotation")) return {};
  return detail::MakeShakeTween(LocalEulerGetter(t), LocalEulerSetter(t), duration, strength,
                                vibrato, randomness, false, true, fadeOut, nullptr)
      .SetTarget(t);
}
// One strength for all three axes of the local scale, with both flags false.
Tween DOShakeScale(Transform* t, float duration, float strength, int vibrato, float randomness,
                   bool fadeOut) {
  if (!Check(t, "DOShakeScale")) return {};
  return detail::MakeShakeTween(LocalScaleGetter(t), LocalScaleSetter(t), duration,
                                Uniform(strength), vibrato, randomness, false, false, fadeOut,
                                nullptr)
      .SetTarget(t);
}
// Per-axis strength for the scale, with the second flag true.
Tween DOShakeScale(Transform* t, float duration, Vector3 strength, int vibrato, float randomness,
                   bool fadeOut) {
  if (!Check(t, "DOShakeScale")) return {};
  return detail::MakeShakeTween(LocalScaleGetter(t), LocalScaleSetter(t), duration, strength,
                                vibrato, randomness, false, true, fadeOut, nullptr)
      .SetTarget(t);
}
// Differs from DOShakePosition in three ways: the first flag is true, the transform goes in as the
// last argument where the others pass nullptr, and neither SetOptions nor SetTarget is chained.
Tween DOCameraShakePosition(Transform* cameraTransform, float duration, float strength, int vibrato,
                            float randomness, bool fadeOut) {
  Transform* t = cameraTransform;
  if (!Check(t, "DOCameraShakePosition")) return {};
  return detail::MakeShakeTween(LocalPositionGetter(t), LocalPositionSetter(t), duration,
                                Uniform(strength), vibrato, randomness, true, false, fadeOut, t);
}
// Passes false and true like the other Vector3 shakes, so the first flag is not the same as in the
// camera overload above. The transform is again the last argument.
Tween DOCameraShakePosition(Transform* cameraTransform, float duration, Vector3 strength,
                            int vibrato, float randomness, bool fadeOut) {
  Transform* t = cameraTransform;
  if (!Check(t, "DOCameraShakePosition")) return {};
  return detail::MakeShakeTween(LocalPositionGetter(t), LocalPositionSetter(t), duration, strength,
                                vibrato, randomness, false, true, fadeOut, t);
}

// Punches the local position. The builder takes punch before duration, the reverse of the shake
// builder, where duration comes ahead of strength.
Tween DOPunchPosition(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity,
                      bool snapping) {
  if (!Check(t, "DOPunchPosition")) return {};
  return detail::MakePunchTween(LocalPositionGetter(t), LocalPositionSetter(t), punch, duration,
                                vibrato, elasticity)
      .SetOptions(snapping)
      .SetTarget(t);
}
// Uses the scale pair; snapping is not offered, so the target is all that is set afterwards.
Tween DOPunchScale(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
  if (!Check(t, "DOPunchScale")) return {};
  return detail::MakePunchTween(LocalScaleGetter(t), LocalScaleSetter(t), punch, duration, vibrato,
                                elasticity)
      .SetTarget(t);
}
// punch is a set of angles applied through the Euler pair, so each update reaches the transform as
// a quaternion.
Tween DOPunchRotation(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
  if (!Check(t, "DOPunchRotation")) return {};
  return detail::MakePunchTween(LocalEulerGetter(t), LocalEulerSetter(t), punch, duration, vibrato,
                                elasticity)
      .SetTarget(t);
}

}  // namespace eng
