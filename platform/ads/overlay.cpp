#include "platform/ads/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/anim/anim.h"
#include "engine/core/game_object.h"
#include "engine/resources/resources.h"
#include "engine/ui/ui.h"

namespace plat::ads::detail {

bool LoadCreative(const std::string& id, Creative& out, std::string* error) {
  const std::string folder = "adnetwork/" + id;
  auto text = eng::Resources::Load<eng::TextAsset>(folder + "/creative");
  if (!text) {
    if (error) *error = "no " + folder + "/creative.json";
    return false;
  }
  nlohmann::json j = nlohmann::json::parse(text->text, nullptr, false);
  if (!j.is_object() || !j.value("title", nlohmann::json()).is_string() ||
      !j.value("storeLink", nlohmann::json()).is_string()) {
    if (error) *error = folder + "/creative.json is not an object with a title and a storeLink";
    return false;
  }
  Creative c;
  c.id = j.value("id", id);
  if (!j["id"].is_string()) c.id = id;
  c.title = j["title"].get<std::string>();
  c.storeLink = j["storeLink"].get<std::string>();
  if (j.contains("rating") && j["rating"].is_number()) {
    c.rating = std::clamp(j["rating"].get<double>(), 0.0, 5.0);
  }
  if (j.contains("video") && j["video"].is_string()) {
    c.video = eng::Resources::Load<eng::VideoClip>(folder + "/" + j["video"].get<std::string>());
  }
  if (j.contains("icon") && j["icon"].is_string()) {
    c.icon = eng::Resources::Load<eng::Sprite>(folder + "/" + j["icon"].get<std::string>());
  }
  out = std::move(c);
  return true;
}

namespace {

eng::RectTransform* Place(eng::GameObject* go, eng::Vector2 anchor, eng::Vector2 position,
                          eng::Vector2 size) {
  eng::RectTransform* rt = eng::RectTransform::Of(go);
  rt->anchorMin = anchor;
  rt->anchorMax = anchor;
  rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return rt;
}

eng::Image* Box(const std::string& name, eng::Transform* parent, eng::Vector2 anchor,
                eng::Vector2 position, eng::Vector2 size, eng::Color color,
                bool raycastTarget = false) {
  eng::GameObject* go = eng::GameObject::Create(name, parent);
  Place(go, anchor, position, size);
  auto* image = go->AddComponent<eng::Image>();
  image->color = color;
  image->raycastTarget = raycastTarget;
  return image;
}

eng::Text* Label(const std::string& name, eng::Transform* parent, const std::string& text,
                 eng::Vector2 anchor, eng::Vector2 position, eng::Vector2 size, int fontSize,
                 eng::TextAnchor align, bool bold, eng::Color color = eng::Color::white()) {
  eng::GameObject* go = eng::GameObject::Create(name, parent);
  Place(go, anchor, position, size);
  auto* label = go->AddComponent<eng::Text>();
  label->text = text;
  label->fontSize = fontSize;
  label->fontStyle = bold ? eng::FontStyle::Bold : eng::FontStyle::Normal;
  label->alignment = align;
  label->color = color;
  label->raycastTarget = false;
  label->outline = false;
  return label;
}

eng::Button* MakeButton(const std::string& name, eng::Transform* parent, eng::Vector2 anchor,
                        eng::Vector2 position, eng::Vector2 size, eng::Color color,
                        std::function<void()> onClick) {
  eng::Image* image = Box(name, parent, anchor, position, size, color, true);
  auto* button = image->gameObject()->AddComponent<eng::Button>();
  button->useClickHook = false;  // the ad makes no game sound
  button->onClick.AddListener([fn = std::move(onClick)] {
    if (fn) fn();
  });
  return button;
}

const eng::Vector2 kTopLeft{0.0f, 1.0f}, kTopRight{1.0f, 1.0f}, kTop{0.5f, 1.0f};
const eng::Vector2 kCentre{0.5f, 0.5f}, kBottom{0.5f, 0.0f};

}  // namespace

eng::GameObject* BuildOverlay(eng::Transform* parent, Format format, const Creative* creative,
                              OverlayCallbacks callbacks) {
  eng::GameObject* root = eng::GameObject::Create(kOverlayName, parent);
  eng::RectTransform::Of(root)->Stretch();
  auto* canvas = root->AddComponent<eng::Canvas>();
  canvas->sortingOrder = kOverlaySortingOrder;
  canvas->referenceResolution = {720.0f, 1280.0f};
  canvas->matchWidthOrHeight = 0.5f;
  eng::Transform* t = root->transform();

  // Takes every touch that misses the ad's own buttons.
  eng::Image* blocker = Box("Blocker", t, kCentre, {}, {}, {0.02f, 0.02f, 0.05f, 1.0f}, true);
  eng::RectTransform::Of(blocker->gameObject())->Stretch();

  // The creative: its video (or its icon, or a plain card) in the middle; a tap clicks.
  eng::Button* media = MakeButton("AdCreative", t, kCentre, {0.0f, 90.0f}, {640.0f, 1000.0f},
                                  eng::Color::white(), callbacks.click);
  media->gameObject()->GetComponent<eng::Image>()->SetEnabled(false);
  if (creative && creative->video) {
    auto* raw = media->gameObject()->AddComponent<eng::RawImage>();
    raw->raycastTarget = true;
    auto* player = media->gameObject()->AddComponent<eng::VideoPlayer>();
    player->clip = creative->video;
    player->isLooping = true;
    player->timeUpdateMode = eng::VideoTimeUpdateMode::UnscaledGameTime;
    player->Play();
  } else {
    eng::Image* card = media->gameObject()->GetComponent<eng::Image>();
    card->SetEnabled(true);
    card->color = {0.16f, 0.45f, 0.95f, 1.0f};
    if (creative && creative->icon) {
      eng::Image* icon = Box("AdIconLarge", media->transform(), kCentre, {0.0f, 80.0f},
                             {320.0f, 320.0f}, eng::Color::white());
      icon->sprite = creative->icon;
    }
    Label("AdCardTitle", media->transform(), creative ? creative->title : "Sponsored",
          kCentre, {0.0f, -180.0f}, {600.0f, 90.0f}, 48, eng::TextAnchor::MiddleCenter, true);
  }

  Label("AdBadge", t, "Ad", kTopLeft, {60.0f, -50.0f}, {80.0f, 44.0f}, 26,
        eng::TextAnchor::MiddleCenter, true, {1.0f, 0.85f, 0.2f, 1.0f});
  Label("AdCountdown", t, "", kTop, {0.0f, -50.0f}, {420.0f, 50.0f}, 30,
        eng::TextAnchor::MiddleCenter, true);
  eng::Button* close = MakeButton(kCloseButtonName, t, kTopRight, {-60.0f, -50.0f},
                                  {76.0f, 76.0f}, {0.0f, 0.0f, 0.0f, 0.6f}, callbacks.close);
  Label("Label", close->transform(), "X", kCentre, {}, {76.0f, 76.0f}, 36,
        eng::TextAnchor::MiddleCenter, true);
  if (format == Format::Interstitial) close->gameObject()->SetActive(false);

  // The install card.
  eng::Image* card = Box("AdInstallCard", t, kBottom, {0.0f, 110.0f}, {680.0f, 180.0f},
                         {1.0f, 1.0f, 1.0f, 1.0f}, true);
  eng::Transform* ct = card->transform();
  eng::Image* icon = Box("AdIcon", ct, {0.0f, 0.5f}, {90.0f, 0.0f}, {140.0f, 140.0f},
                         {0.85f, 0.88f, 0.95f, 1.0f});
  if (creative && creative->icon) {
    icon->sprite = creative->icon;
    icon->color = eng::Color::white();
  }
  Label("AdTitle", ct, creative ? creative->title : "Sponsored", {0.0f, 0.5f},
        {330.0f, 30.0f}, {330.0f, 56.0f}, 32, eng::TextAnchor::MiddleLeft, true,
        {0.1f, 0.1f, 0.15f, 1.0f});
  char rating[32];
  std::snprintf(rating, sizeof rating, "%.1f / 5", creative ? creative->rating : 0.0);
  Label("AdRating", ct, creative ? rating : "", {0.0f, 0.5f}, {330.0f, -28.0f},
        {330.0f, 44.0f}, 26, eng::TextAnchor::MiddleLeft, false, {0.35f, 0.35f, 0.4f, 1.0f});
  eng::Button* install = MakeButton(kInstallButtonName, ct, {1.0f, 0.5f}, {-110.0f, 0.0f},
                                    {180.0f, 84.0f}, {0.1f, 0.75f, 0.35f, 1.0f},
                                    callbacks.click);
  Label("Label", install->transform(), "INSTALL", kCentre, {}, {180.0f, 84.0f}, 30,
        eng::TextAnchor::MiddleCenter, true);
  return root;
}

void UpdateOverlay(eng::GameObject* overlay, const OnScreen& view) {
  if (!overlay) return;
  eng::Transform* t = overlay->transform();
  if (eng::Transform* c = t->Find("AdCountdown")) {
    auto* text = c->gameObject()->GetComponent<eng::Text>();
    const int secs = static_cast<int>(std::ceil(view.secondsLeft - 1e-9));
    if (view.format == Format::Rewarded) {
      text->text = view.rewardEarned ? "Reward granted" : "Reward in " + std::to_string(secs) + " s";
    } else {
      text->text = view.closable ? "" : "Skip in " + std::to_string(secs);
    }
  }
  if (eng::Transform* c = t->Find(kCloseButtonName)) {
    if (view.format == Format::Interstitial && view.closable && !c->gameObject()->activeSelf()) {
      c->gameObject()->SetActive(true);
    }
    if (auto* image = c->gameObject()->GetComponent<eng::Image>()) {
      const bool bright = view.format != Format::Rewarded || view.rewardEarned;
      image->color = bright ? eng::Color{0.0f, 0.0f, 0.0f, 0.75f}
                            : eng::Color{0.0f, 0.0f, 0.0f, 0.35f};
    }
  }
}

eng::GameObject* BuildBanner(eng::Transform* parent, BannerPosition position,
                             const Creative* creative, std::function<void()> click) {
  eng::GameObject* root = eng::GameObject::Create("AdNetworkBanner", parent);
  eng::RectTransform::Of(root)->Stretch();
  auto* canvas = root->AddComponent<eng::Canvas>();
  canvas->sortingOrder = kBannerSortingOrder;
  canvas->referenceResolution = {720.0f, 1280.0f};
  const bool top = position == BannerPosition::TopCenter;
  eng::Button* strip = MakeButton("AdBannerStrip", root->transform(),
                                  top ? kTop : kBottom, {0.0f, top ? -50.0f : 50.0f},
                                  {720.0f, 100.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, std::move(click));
  eng::Transform* st = strip->transform();
  eng::Image* icon = Box("AdIcon", st, {0.0f, 0.5f}, {55.0f, 0.0f}, {80.0f, 80.0f},
                         {0.85f, 0.88f, 0.95f, 1.0f});
  if (creative && creative->icon) {
    icon->sprite = creative->icon;
    icon->color = eng::Color::white();
  }
  Label("AdTitle", st, creative ? creative->title : "Sponsored", {0.0f, 0.5f}, {330.0f, 0.0f},
        {420.0f, 60.0f}, 30, eng::TextAnchor::MiddleLeft, true, {0.1f, 0.1f, 0.15f, 1.0f});
  Label("AdBadge", st, "Ad", {1.0f, 0.5f}, {-50.0f, 0.0f}, {60.0f, 40.0f}, 22,
        eng::TextAnchor::MiddleCenter, true, {0.9f, 0.6f, 0.0f, 1.0f});
  return root;
}

}  // namespace plat::ads::detail
