/*
 * Free functions that hold no state of their own: they act on the global render settings, the main
 * camera, stored progress and the template registry. A caller picks a level id, turns it into a
 * template, spawns it, then reads its details to set fog and camera. The owner text passed in
 * serves only to mark log lines with the manager that called. Missing objects lead to a log line,
 * a null or false result, or a quiet return, so callers have to check what comes back.
 */
#include "game/runner/level_manager_body.h"

#include "engine/tween/tween.h"
#include "game/core/progress.h"

namespace Gorgostomp::level_manager {

void ApplyFog(const FogColors& colors, int fogColor, OtherFog other) {
  using eng::RenderSettings;
  switch (fogColor) {
    case 1:
      RenderSettings::fog = true;
      RenderSettings::fogColor = colors.night;
      break;
    case 2:
      RenderSettings::fog = true;
      RenderSettings::fogColor = colors.yellowDay;
      break;
    case 3:
    case 4:
      RenderSettings::fog = true;
      RenderSettings::fogColor = colors.greenEvening;
      // Only values 3 and 4 write the density; the other cases keep whatever density is already
      // set.
      RenderSettings::fogDensity = 0.16f;
      break;
    case 5:
      RenderSettings::fog = false;
      break;
    default:
      // The day colour is written in both modes. With Keep, fog that was off stays off and the
      // colour shows only once something turns it on.
      if (other == OtherFog::On) RenderSettings::fog = true;
      RenderSettings::fogColor = colors.day;
      break;
  }
}

const LevelDetails* FindLevelDetails(eng::GameObject* level, std::string_view owner,
                                     std::string_view component) {
  if (!level) return nullptr;
  const LevelDetails* details = level->GetComponent<LevelDetails>();
  if (!details) {
    eng::Log::Warn(std::string(owner) + ": level template \"" + level->name + "\" has no " +
                   std::string(component) + "; sky, fog and camera stay as they are");
  }
  return details;
}

void PlaceMainCamera(std::string_view owner, const CameraPose& pose) {
  eng::Camera* main = eng::Camera::main();
  if (!main) {
    eng::Log::Warn(std::string(owner) + ": no main camera for the level's camera pose");
    return;
  }
  eng::Transform* t = main->transform();
  // These are local values, so the resulting view depends on the camera's parent.
  t->SetLocalPosition(pose.localPosition);
  t->SetLocalEulerAngles(pose.localEulerAngles);
  if (pose.fieldOfView > 0.0f) main->fieldOfView = pose.fieldOfView;
}

void ZoomMainCamera() {
  eng::Camera* main = eng::Camera::main();
  if (!main) return;
  auto get = [main] { return main->fieldOfView; };
  auto set = [main](float v) { main->fieldOfView = v; };
  eng::DOTween::To(get, set, 58.0f, 1.0f).SetTarget(main);
  // The delay equals the first tween's duration, so the move to 70 begins as the move to 58 ends,
  // 1.5 s in all.
  eng::DOTween::To(get, set, 70.0f, 0.5f).SetDelay(1.0f).SetTarget(main);
}

bool MoveMainCameraToPose(const eng::GameObject* pose, std::function<void()> done) {
  eng::Camera* main = eng::Camera::main();
  // On false, done is never called, so the caller must carry on by itself.
  if (!main || !pose) return false;
  eng::Transform* camera = main->transform();
  const eng::Transform* target = pose->transform();
  eng::DOLocalRotate(camera, target->localEulerAngles(), 1.0f, eng::RotateMode::Fast);
  // Both tweens last 1 s but only this one carries the callback, so done runs once. Local values
  // are copied, so the camera matches the pose in the world only if both parents have the same
  // world transform.
  eng::DOLocalMove(camera, target->localPosition(), 1.0f).OnComplete(std::move(done));
  return true;
}

int AddRunToTotalTime(float seconds) {
  // A run of 12.6 s counts as 13, so a stored 100 becomes 113. The add saturates, so a huge total
  // cannot wrap to a negative one.
  const int total = gs::progress::SaturatingAdd(
      gs::progress::TotalTime(), eng::Mathf::RoundToInt(seconds), gs::progress::kTotalTimeKey);
  gs::progress::SetTotalTime(total);
  return total;
}

eng::GameObject* FindLivePlayer() {
  for (eng::GameObject* go : eng::GameObject::FindGameObjectsWithTag("Player")) {
    if (!go->destroyRequested()) return go;
  }
  return nullptr;
}

void PlaceModel(eng::GameObject* model, eng::Transform* parent, std::string_view owner) {
  eng::Transform* t = model->transform();
  if (parent) {
    // The parent is set before the local pose because those values are measured from it.
    t->SetParent(parent);
  } else {
    eng::Log::Warn(std::string(owner) + ": no MainParent; the player model stays where it spawned");
  }
  t->SetLocalScale(eng::Vector3::one());
  t->SetLocalPosition(eng::Vector3::zero());
  t->SetLocalRotation(eng::Quaternion::identity());
}

std::vector<eng::Template> RegisteredTemplates(
    const std::vector<std::string>& ids,
    const std::function<std::string(const std::string&)>& nameOf, std::string_view owner,
    std::string_view kind, std::vector<std::string>& warned) {
  std::vector<eng::Template> out;
  std::vector<std::string> missing;
  for (const std::string& id : ids) {
    eng::Template t = eng::Templates::Find(nameOf(id));
    if (t) {
      out.push_back(std::move(t));
    } else {
      missing.push_back(id);
    }
  }
  // Said once per launch for each set of missing templates, not at every level.
  if (!missing.empty() && missing != warned) {
    eng::Log::Warn(std::string(owner) + ": " + std::to_string(missing.size()) + " " +
                   std::string(kind) + " level templates are not registered (first: \"" +
                   nameOf(missing.front()) + "\"); the run picks among the others");
  }
  // Stored even when empty, so the memory resets once all are found. If "103" is missing twice in
  // a row it is logged once; if it is found in between, it is logged again.
  warned = std::move(missing);
  return out;
}

std::string PickLevelId(const std::vector<std::string>& ids, int index, std::string_view owner,
                        std::string_view indexKey) {
  const int size = static_cast<int>(ids.size());
  // The list must not be empty, since the random pick below indexes it directly. With 20 ids,
  // index 19 takes the last one, while 20 goes to the random pick without a log line.
  if (index >= 0 && index < size) return ids[static_cast<size_t>(index)];
  if (index < 0) {
    eng::Log::Warn(std::string(owner) + ": negative \"" + std::string(indexKey) +
                   "\"; a random level");
  }
  return ids[static_cast<size_t>(eng::Random::Range(0, size))];
}

eng::Template PickLevelTemplate(const std::vector<eng::Template>& prefabs, const std::string& name,
                                std::string_view owner) {
  // With duplicate names the first entry in the list wins.
  for (const eng::Template& t : prefabs) {
    if (t.name == name) return t;
  }
  if (!prefabs.empty()) {
    const eng::Template& pick =
        prefabs[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(prefabs.size())))];
    eng::Log::Warn(std::string(owner) + ": no level template \"" + name + "\"; playing \"" +
                   pick.name + "\" instead");
    return pick;
  }
  // Reached only with an empty list. The result may be an empty template, which the caller must
  // test before spawning.
  eng::Template registered = eng::Templates::Find(name);
  if (!registered) {
    eng::Log::Error(std::string(owner) + ": no level template \"" + name + "\"");
  }
  return registered;
}

}  // namespace Gorgostomp::level_manager
