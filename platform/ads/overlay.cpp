/*
 * Builds the ad screens out of plain UI objects and keeps the full-screen one up to date.
 * LoadCreative turns a creative's JSON and media into a Creative, and BuildOverlay or BuildBanner
 * lays that out under its own canvas; both accept a null creative and draw a generic "Sponsored"
 * version. No timing or ad state is kept here: the caller passes a fresh OnScreen to
 * UpdateOverlay, which finds the objects by the names BuildOverlay gave them and sets text,
 * progress, visibility and scale. Presses go back through the callbacks, so closing the overlay or
 * opening a link is up to the caller. Names used in a build function and in UpdateOverlay must
 * therefore change together.
 */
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

// Fills a local Creative and moves it into out only at the end, so on a false return out is
// untouched. The title and storeLink are required; rating, video and icon are optional and do not
// fail the load. The error pointer may be null.
bool LoadCreative(const std::string& id, Creative& out, std::string* error) {
  const std::string folder = "adnetwork/" + id;
  auto text = eng::Resources::Load<eng::TextAsset>(folder + "/creative");
  if (!text) {
    if (error) *error = "no " + folder + "/creative.json";
    return false;
  }
  // The last argument turns parse exceptions off: broken JSON gives a discarded value, which fails
  // is_object. That test must stay first, because value() throws on anything that is not an
  // object. A missing title becomes a null value and fails is_string, so past this check both
  // strings can be read directly.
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
    // A rating outside the five-star scale is pulled to its nearest end, so 7 becomes 5.0 and -1
    // becomes 0.0, which BuildOverlay then treats as no rating.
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

// Both anchors sit on one point, so sizeDelta is the real size, and the centred pivot makes
// position the centre of the box rather than a corner. The badge at {62, -58} from the top left,
// 68 x 44 in size, covers 28 to 96 across and 36 to 80 down.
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

// Boxes ignore touches unless asked, so that decoration laid over a button does not swallow its
// taps.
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
  // The wrapper lets a caller pass an empty callback: a press then does nothing, where calling an
  // empty std::function would throw.
  button->onClick.AddListener([fn = std::move(onClick)] {
    if (fn) fn();
  });
  return button;
}

// Anchors are fractions of the parent with y pointing up, so offsets down from a top anchor and
// left from a right one are negative.
const eng::Vector2 kTopLeft{0.0f, 1.0f}, kTopRight{1.0f, 1.0f}, kTop{0.5f, 1.0f};
const eng::Vector2 kCentre{0.5f, 0.5f}, kBottom{0.5f, 0.0f};

}  // namespace

namespace {

// The overlay's art (rasterised from assets/ui-src/adnetwork); null when the build made none,
// and the image then draws as a plain rectangle of its colour.
std::shared_ptr<eng::Sprite> Art(const std::string& name) {
  return eng::Resources::Load<eng::Sprite>("UI/adnetwork/" + name);
}

// Leaves the sprite null when the art is absent, and callers test image->sprite afterwards to pick
// a fallback colour. Slicing is set only with a sprite; the border keeps the corners from
// stretching with the box.
eng::Image* Skin(eng::Image* image, const std::string& sprite, float border = 0.0f) {
  image->sprite = Art(sprite);
  if (image->sprite && border > 0.0f) {
    image->type = eng::Image::Type::Sliced;
    image->border = {border, border, border, border};
  }
  return image;
}

void Stretch(eng::GameObject* go) { eng::RectTransform::Of(go)->Stretch(); }

// The part of a w x h video that covers the screen without stretching (centred, cropped).
eng::Rect CoverUv(int w, int h) {
  const float screen = eng::Screen::height > 0
                           ? static_cast<float>(eng::Screen::width) / eng::Screen::height
                           : 0.0f;
  if (w <= 0 || h <= 0 || screen <= 0.0f) return {0.0f, 0.0f, 1.0f, 1.0f};
  const float video = static_cast<float>(w) / h;
  if (screen < video) {  // a taller screen: crop the sides
    const float k = screen / video;
    return {(1.0f - k) / 2.0f, 0.0f, k, 1.0f};
  }
  const float k = video / screen;  // a wider screen: crop top and bottom
  return {0.0f, (1.0f - k) / 2.0f, 1.0f, k};
}

const eng::Color kInk{0.11f, 0.12f, 0.16f, 1.0f};
const eng::Color kGreyInk{0.45f, 0.47f, 0.53f, 1.0f};
constexpr float kCardHeight = 210.0f;

}  // namespace

// Creates the layers from back to front: blocker, creative, top bar, then install card. The
// countdown text is empty and the progress bar at zero until the first UpdateOverlay. The click
// callback goes to both the creative and the install button, so it is copied and must not be moved
// into the first one.
eng::GameObject* BuildOverlay(eng::Transform* parent, Format format, const Creative* creative,
                              OverlayCallbacks callbacks) {
  eng::GameObject* root = eng::GameObject::Create(kOverlayName, parent);
  Stretch(root);
  auto* canvas = root->AddComponent<eng::Canvas>();
  canvas->sortingOrder = kOverlaySortingOrder;
  // Every size and offset below is in units of this 720 x 1280 layout, not in screen pixels.
  canvas->referenceResolution = {720.0f, 1280.0f};
  canvas->matchWidthOrHeight = 0.5f;
  eng::Transform* t = root->transform();

  // Takes every touch that misses the ad's own buttons.
  eng::Image* blocker = Box("Blocker", t, kCentre, {}, {}, {0.0f, 0.0f, 0.0f, 1.0f}, true);
  // Stretch makes the box fill its parent, which is why such boxes are made with an empty position
  // and size.
  Stretch(blocker->gameObject());

  // The creative fills the screen; a tap on it is a click.
  eng::Button* media = MakeButton("AdCreative", t, kCentre, {}, {}, eng::Color::white(),
                                  callbacks.click);
  Stretch(media->gameObject());
  eng::Image* mediaImage = media->gameObject()->GetComponent<eng::Image>();
  if (creative && creative->video) {
    // The video on a child: one graphic per object, and the button above takes its taps.
    mediaImage->color = {0.0f, 0.0f, 0.0f, 1.0f};
    eng::GameObject* video = eng::GameObject::Create("AdVideo", media->transform());
    Stretch(video);
    auto* raw = video->AddComponent<eng::RawImage>();
    raw->raycastTarget = true;
    raw->uvRect = CoverUv(creative->video->width, creative->video->height);
    auto* player = video->AddComponent<eng::VideoPlayer>();
    player->clip = creative->video;
    // The clip may be shorter than the countdown, so it repeats until the overlay goes away.
    player->isLooping = true;
    // Keeps the video running with the ad's own unscaled clock when the game is slowed or paused.
    player->timeUpdateMode = eng::VideoTimeUpdateMode::UnscaledGameTime;
    player->Play();
  } else {
    // The plain card: a bright field with the icon (when there is one) and the name.
    mediaImage->color = {0.24f, 0.48f, 1.0f, 1.0f};
    Skin(Box("AdGlow", media->transform(), kCentre, {0.0f, 120.0f}, {520.0f, 520.0f},
             {1.0f, 1.0f, 1.0f, 0.14f}), "card", 40.0f);
    if (creative && creative->icon) {
      eng::Image* icon = Box("AdIconLarge", media->transform(), kCentre, {0.0f, 150.0f},
                             {300.0f, 300.0f}, eng::Color::white());
      icon->sprite = creative->icon;
    }
    // With an icon, whose box spans 0 to 300 above the centre, the title sits at -60 and its
    // 90-unit box starts 15 below it. Without one it moves up to 60 to fill the gap.
    eng::Text* title = Label("AdCardTitle", media->transform(),
                             creative ? creative->title : "Sponsored", kCentre,
                             {0.0f, creative && creative->icon ? -60.0f : 60.0f},
                             {640.0f, 90.0f}, 56, eng::TextAnchor::MiddleCenter, true);
    title->outline = true;
    title->outlineWidth = 3.0f;
    title->outlineColor = {0.08f, 0.18f, 0.5f, 1.0f};
  }

  // The top bar: a dark fade, the badge, the countdown and the close button.
  eng::Image* shade = Box("AdShade", t, kTop, {0.0f, -100.0f}, {0.0f, 200.0f},
                          {0.0f, 0.0f, 0.0f, 0.5f});
  Skin(shade, "shade");
  // The colour tints the sprite, so the half-black meant for the plain rectangle has to become
  // white for the art to show as drawn.
  if (shade->sprite) shade->color = eng::Color::white();
  eng::RectTransform* shadeRt = eng::RectTransform::Of(shade->gameObject());
  // Spreading the anchors over the parent's width makes a sizeDelta width of 0 mean full width;
  // the height stays 200. The progress track below does the same.
  shadeRt->anchorMin = {0.0f, 1.0f};
  shadeRt->anchorMax = {1.0f, 1.0f};
  // Only rewarded ads get the bar. UpdateOverlay looks it up and skips it when it is not found.
  if (format == Format::Rewarded) {
    eng::Image* track = Box("AdProgressTrack", t, kTop, {0.0f, -4.0f}, {0.0f, 8.0f},
                            {1.0f, 1.0f, 1.0f, 0.25f});
    eng::RectTransform* trackRt = eng::RectTransform::Of(track->gameObject());
    trackRt->anchorMin = {0.0f, 1.0f};
    trackRt->anchorMax = {1.0f, 1.0f};
    eng::Image* fill = Box("AdProgress", track->transform(), kCentre, {}, {},
                           {1.0f, 0.79f, 0.2f, 1.0f});
    Stretch(fill->gameObject());
    fill->type = eng::Image::Type::Filled;
    fill->fillMethod = eng::Image::FillMethod::Horizontal;
    fill->fillOrigin = eng::Image::OriginLeft;
    fill->SetFillAmount(0.0f);
  }
  eng::Image* badge = Skin(Box("AdBadge", t, kTopLeft, {62.0f, -58.0f}, {68.0f, 44.0f},
                               eng::Color::white()), "badge", 16.0f);
  if (!badge->sprite) badge->color = {1.0f, 0.79f, 0.2f, 1.0f};
  Label("Label", badge->transform(), "Ad", kCentre, {0.0f, 1.0f}, {68.0f, 44.0f}, 28,
        eng::TextAnchor::MiddleCenter, true, {0.23f, 0.16f, 0.0f, 1.0f});
  eng::Image* chip = Skin(Box("AdCountdownChip", t, kTopLeft, {264.0f, -58.0f},
                              {300.0f, 60.0f}, eng::Color::white()), "chip", 30.0f);
  if (!chip->sprite) chip->color = {0.0f, 0.0f, 0.0f, 0.55f};
  Label("AdCountdown", chip->transform(), "", kCentre, {}, {300.0f, 60.0f}, 28,
        eng::TextAnchor::MiddleCenter, true);
  eng::Button* close = MakeButton(kCloseButtonName, t, kTopRight, {-62.0f, -58.0f},
                                  {84.0f, 84.0f}, eng::Color::white(), callbacks.close);
  eng::Image* closeImage = Skin(close->gameObject()->GetComponent<eng::Image>(), "close");
  if (!closeImage->sprite) {
    closeImage->color = {0.0f, 0.0f, 0.0f, 0.6f};
    Label("Label", close->transform(), "X", kCentre, {}, {84.0f, 84.0f}, 40,
          eng::TextAnchor::MiddleCenter, true);
  }
  // An interstitial starts with no way to close it; UpdateOverlay activates the button once the
  // view says closable. A rewarded ad's button can be pressed from the start.
  if (format == Format::Interstitial) close->gameObject()->SetActive(false);

  // The install card.
  eng::Image* card = Skin(Box("AdInstallCard", t, kBottom, {0.0f, 40.0f + kCardHeight / 2},
                              {672.0f, kCardHeight}, eng::Color::white(), true),
                          "card", 40.0f);
  eng::Transform* ct = card->transform();
  eng::Image* icon = Box("AdIcon", ct, {0.0f, 0.5f}, {96.0f, 0.0f}, {140.0f, 140.0f},
                         {0.86f, 0.89f, 0.96f, 1.0f});
  if (!creative || !creative->icon) Skin(icon, "card", 40.0f);
  if (creative && creative->icon) {
    icon->sprite = creative->icon;
    icon->color = eng::Color::white();
    // The rim is added only when its art exists; a white box without a sprite would cover the
    // icon.
    if (auto rim = Art("icon_mask")) {
      Box("AdIconRim", icon->transform(), kCentre, {}, {140.0f, 140.0f}, eng::Color::white())
          ->sprite = rim;
    }
  }
  const double rating = creative ? creative->rating : 0.0;
  // Positions are centres, so 184 is the left edge of the text column and 130 is half its width.
  // The column ends at 444, 12 units short of the install button, whose left edge is at 456 on the
  // 672-wide card.
  eng::Text* title = Label("AdTitle", ct, creative ? creative->title : "Sponsored",
                           {0.0f, 0.5f}, {184.0f + 130.0f, 46.0f}, {260.0f, 50.0f}, 32,
                           eng::TextAnchor::MiddleLeft, true, kInk);
  // A long name gets smaller type to stay on one line (bold glyphs are about 0.62 em wide).
  const float em = 260.0f / (0.62f * static_cast<float>(std::max<size_t>(1, title->text.size())));
  // A 10-character title works out at 41 and is capped at 32, a 16-character one gets 26, and from
  // 20 characters on the floor of 20 holds. The max with 1 above keeps an empty title from
  // dividing by zero.
  title->fontSize = std::clamp(static_cast<int>(em), 20, 32);
  // A rating of zero, which is also what a null creative gives, leaves out the stars and the
  // number.
  if (rating > 0.0) {
    for (int i = 0; i < 5; ++i) {
      // There are no half stars: one fills from three quarters up, so 4.7 shows four full stars
      // and 4.8 shows five, while the number beside them stays exact to one decimal.
      const bool full = rating >= i + 0.75;
      eng::Image* star = Box("AdStar" + std::to_string(i), ct, {0.0f, 0.5f},
                             {198.0f + i * 32.0f, 0.0f}, {30.0f, 30.0f},
                             full ? eng::Color{1.0f, 0.7f, 0.0f, 1.0f}
                                  : eng::Color{0.85f, 0.86f, 0.89f, 1.0f});
      Skin(star, full ? "star" : "star_empty");
      if (star->sprite) star->color = eng::Color::white();
    }
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", rating);
    Label("AdRating", ct, text, {0.0f, 0.5f}, {380.0f + 30.0f, 0.0f}, {60.0f, 36.0f}, 24,
          eng::TextAnchor::MiddleLeft, true, kGreyInk);
  }
  Label("AdStore", ct, "Free on Google Play", {0.0f, 0.5f}, {184.0f + 130.0f, -46.0f},
        {260.0f, 36.0f}, 22, eng::TextAnchor::MiddleLeft, false, kGreyInk);
  eng::Button* install = MakeButton(kInstallButtonName, ct, {1.0f, 0.5f}, {-118.0f, 0.0f},
                                    {196.0f, 92.0f}, eng::Color::white(), callbacks.click);
  eng::Image* installImage = Skin(install->gameObject()->GetComponent<eng::Image>(), "install",
                                  40.0f);
  if (!installImage->sprite) installImage->color = {0.12f, 0.77f, 0.39f, 1.0f};
  eng::Text* caption = Label("Label", install->transform(), "INSTALL", kCentre, {0.0f, 3.0f},
                             {196.0f, 92.0f}, 32, eng::TextAnchor::MiddleCenter, true);
  caption->outline = true;
  caption->outlineWidth = 2.0f;
  caption->outlineColor = {0.04f, 0.42f, 0.2f, 1.0f};
  return root;
}

// Does nothing for a null overlay. Everything is worked out from the view, so calls may come at
// any rate and a repeated call with the same view gives the same picture.
void UpdateOverlay(eng::GameObject* overlay, const OnScreen& view) {
  if (!overlay) return;
  eng::Transform* t = overlay->transform();
  if (eng::Transform* chip = t->Find("AdCountdownChip")) {
    eng::Text* text = chip->Find("AdCountdown")->gameObject()->GetComponent<eng::Text>();
    // Rounds up so the count reaches 0 only when the time is over: 14.2 shows 15. The small
    // subtraction keeps floating-point noise from adding a second, so 3.0000001 shows 3 and not 4.
    const int secs = static_cast<int>(std::ceil(view.secondsLeft - 1e-6));
    if (view.format == Format::Rewarded) {
      text->text = view.rewardEarned ? "Reward granted" : "Reward in " + std::to_string(secs) + " s";
    } else {
      text->text = "Skip in " + std::to_string(secs);
    }
    // An interstitial's chip goes away as soon as the ad can be closed; a rewarded one stays to
    // show that the reward is granted.
    chip->gameObject()->SetActive(view.format == Format::Rewarded || !view.closable);
  }
  if (eng::Transform* bar = t->Find("AdProgressTrack/AdProgress")) {
    // The full length is not passed in, so it is rebuilt from its two parts: 6 s elapsed and 9 s
    // left fill 6/15 = 0.4 of the bar. An earned reward or a zero total shows it full, which also
    // avoids dividing by zero.
    const double total = view.elapsed + view.secondsLeft;
    bar->gameObject()->GetComponent<eng::Image>()->SetFillAmount(
        view.rewardEarned || total <= 0.0 ? 1.0f : static_cast<float>(view.elapsed / total));
  }
  if (eng::Transform* c = t->Find(kCloseButtonName)) {
    // The button is only ever switched on here, never off again.
    if (view.format == Format::Interstitial && view.closable && !c->gameObject()->activeSelf()) {
      c->gameObject()->SetActive(true);
    }
    // Rewarded: there from the start, dim until the reward is earned.
    if (auto* group = c->gameObject()->GetComponent<eng::CanvasGroup>()) {
      group->alpha = view.format != Format::Rewarded || view.rewardEarned ? 1.0f : 0.45f;
    } else {
      auto* added = c->gameObject()->AddComponent<eng::CanvasGroup>();
      added->alpha = view.format != Format::Rewarded || view.rewardEarned ? 1.0f : 0.45f;
    }
  }
  // The install button breathes, as store buttons on ads do.
  if (eng::Transform* b = t->Find("AdInstallCard/" + std::string(kInstallButtonName))) {
    auto* button = b->gameObject()->GetComponent<eng::Button>();
    if (button && !button->isHeld()) {
      // Swings the scale between 0.965 and 1.035 at 0.9 cycles a second, about 1.1 s each. The
      // phase comes from the elapsed time, so nothing is stored between calls. While the button is
      // held its scale is left alone.
      const float s = 1.0f + 0.035f * static_cast<float>(std::sin(view.elapsed * 2.0 * 3.14159265 * 0.9));
      b->SetLocalScale({s, s, 1.0f});
    }
  }
}

// Makes a strip with its own canvas, separate from the overlay's. Showing and hiding it is left to
// the caller through the returned root. The icon and labels take no touches, so a tap anywhere on
// the strip reaches its button.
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
  } else {
    Skin(icon, "card", 40.0f);
  }
  Label("AdTitle", st, creative ? creative->title : "Sponsored", {0.0f, 0.5f}, {330.0f, 0.0f},
        {420.0f, 60.0f}, 30, eng::TextAnchor::MiddleLeft, true, {0.1f, 0.1f, 0.15f, 1.0f});
  Label("AdBadge", st, "Ad", {1.0f, 0.5f}, {-50.0f, 0.0f}, {60.0f, 40.0f}, 22,
        eng::TextAnchor::MiddleCenter, true, {0.9f, 0.6f, 0.0f, 1.0f});
  return root;
}

}  // namespace plat::ads::detail
