// game/runner: the bodies the two level managers (GameManager and the transform runner's
// DTGameManager) share: the level look (sky, fog, camera), the zoom and closing camera moves,
// the run-time total, the list of registered level templates and the pick of the level template.
//
// Contract
// - SkyFor(manager, sky): the manager's sky material for a level's sky value (1 nightSkyMat,
//   2 orangeSkyMat, 3 GreenSkyMat, 4 SkyGreenSkyMat, 5 SkyBlueMat, 6 SkyGradient, anything else
//   normalSkyMat).
// - ApplyFog(manager, fogColor, otherValues): 1 fog on, coloNight; 2 fog on, colorYellowDay;
//   3/4 fog on, ColorGreenEvening, density 0.16; 5 fog off; anything else the colour coloDay and
//   fog on (OtherFog::On) or as it was (OtherFog::Keep).
// - FindLevelDetails: the LevelDetails on the spawned level, or null (null level: quietly; no
//   component: one warning naming the owner and the expected component).
// - PlaceMainCamera: the main camera at once to the pose's local position and angles (and field
//   of view when above 0); no main camera is logged.
// - ZoomMainCamera: the main camera's field of view tweens to 58 over 1 s, then to 70 over 0.5 s.
// - MoveMainCameraToPose: the main camera turns and moves to the pose's local pose over 1 s and
//   `done` runs at the end; false (nothing moves) without a main camera or a pose.
// - AddRunToTotalTime: "TotalTime" += the run's seconds rounded (saturating); returns the total.
// - RegisteredTemplates: the registered templates named nameOf(id) for ids in order, the missing
//   ones left out; a new set of missing ones is logged once (`warned` keeps the last set).
// - PickLevelId / PickLevelTemplate: the id at `index` while in range, else a random one (a
//   negative index is logged); the first template named `name`, else a random one of them
//   (logged), else the registered template of that name (logged when missing).
// - FindLivePlayer: the object tagged "Player" that is not on its way out (a replaced model
//   still reads as active until the end of the frame), or null.
// - PlaceModel: the spawned player model goes under `parent` at scale 1 and zero local pose
//   (without a parent it stays where it spawned, logged with the owner's name).
// - Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/templates.h"
#include "engine/render/render.h"
#include "game/runner/level_details.h"

namespace Gorgostomp::level_manager {

template <class Manager>
std::shared_ptr<eng::Material> SkyFor(const Manager& m, int sky) {
  switch (sky) {
    case 1:
      return m.nightSkyMat;
    case 2:
      return m.orangeSkyMat;
    case 3:
      return m.GreenSkyMat;
    case 4:
      return m.SkyGreenSkyMat;
    case 5:
      return m.SkyBlueMat;
    case 6:
      return m.SkyGradient;
    default:
      return m.normalSkyMat;
  }
}

// What a fog value outside 1..5 does to fog on/off.
enum class OtherFog { On, Keep };

struct FogColors {
  eng::Color night, yellowDay, greenEvening, day;
};

void ApplyFog(const FogColors& colors, int fogColor, OtherFog other);

template <class Manager>
void ApplyFog(const Manager& m, int fogColor, OtherFog other) {
  ApplyFog(FogColors{.night = m.coloNight,
                     .yellowDay = m.colorYellowDay,
                     .greenEvening = m.ColorGreenEvening,
                     .day = m.coloDay},
           fogColor, other);
}

const LevelDetails* FindLevelDetails(eng::GameObject* level, std::string_view owner,
                                     std::string_view component);

struct CameraPose {
  eng::Vector3 localPosition;
  eng::Vector3 localEulerAngles;
  float fieldOfView = 0.0f;  // 0 keeps the camera's own
};

void PlaceMainCamera(std::string_view owner, const CameraPose& pose);

void ZoomMainCamera();

bool MoveMainCameraToPose(const eng::GameObject* pose, std::function<void()> done);

int AddRunToTotalTime(float seconds);

eng::GameObject* FindLivePlayer();

void PlaceModel(eng::GameObject* model, eng::Transform* parent, std::string_view owner);

std::vector<eng::Template> RegisteredTemplates(
    const std::vector<std::string>& ids,
    const std::function<std::string(const std::string&)>& nameOf, std::string_view owner,
    std::string_view kind, std::vector<std::string>& warned);

std::string PickLevelId(const std::vector<std::string>& ids, int index, std::string_view owner,
                        std::string_view indexKey);

eng::Template PickLevelTemplate(const std::vector<eng::Template>& prefabs, const std::string& name,
                                std::string_view owner);

}  // namespace Gorgostomp::level_manager
