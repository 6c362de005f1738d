// platform/ads internal: the ad network's on-screen parts (the full-screen ad overlay and the
// banner strip) and the creatives they show. Only platform/ads/*.cpp include this.
//
// - A creative is assets/adnetwork/<id>/creative.json {id, title, storeLink, rating, video,
//   icon}; video and icon are resource names inside the creative's folder. LoadCreative answers
//   false (the caller warns once and shows the plain card) when the file is missing or bad.
// - The overlay is one root canvas (sortingOrder kOverlaySortingOrder) under a given parent
//   (the network's DontDestroyOnLoad host), so it lives across scene loads. A full-screen
//   blocker under everything takes every touch. Update(view) redraws the countdown and the
//   close button from the network's view of the ad; the buttons call back into the network.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "platform/ads/ads.h"

namespace eng {
class VideoClip;
struct Sprite;
}  // namespace eng

namespace plat::ads::detail {

inline constexpr int kOverlaySortingOrder = 30000;
inline constexpr int kBannerSortingOrder = 29000;

struct Creative {
  std::string id;
  std::string title;
  std::string storeLink;
  double rating = 0.0;
  std::shared_ptr<eng::VideoClip> video;  // may be null (a still card with the icon)
  std::shared_ptr<eng::Sprite> icon;      // may be null
};

// Reads assets/adnetwork/<id>/creative.json; false (with `error`) when it is missing or bad.
bool LoadCreative(const std::string& id, Creative& out, std::string* error);

struct OverlayCallbacks {
  std::function<void()> close;  // the close button
  std::function<void()> click;  // the install button or a tap on the creative
};

// Builds the overlay under `parent`; `creative` null gives the plain card.
eng::GameObject* BuildOverlay(eng::Transform* parent, Format format, const Creative* creative,
                              OverlayCallbacks callbacks);
// Redraws the countdown and the close button.
void UpdateOverlay(eng::GameObject* overlay, const OnScreen& view);

// A strip at the top or bottom with the creative's icon and title (plain when null).
eng::GameObject* BuildBanner(eng::Transform* parent, BannerPosition position,
                             const Creative* creative, std::function<void()> click);

}  // namespace plat::ads::detail
