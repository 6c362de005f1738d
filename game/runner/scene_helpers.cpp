/*
 * Keeps a scene-load count in the player preferences, runs a timed loading bar, loads the runner
 * scene and draws a five-button level map. The map's path starts at OnEnable, which takes the
 * level from Count, marks and labels the buttons, then hands milestone icons to VuiFor. Both reach
 * a button's parts by child position, so the order of children in the scene matters.
 */
#include "game/runner/scene_helpers.h"

#include "engine/prefs/prefs.h"
#include "engine/resources/resources.h"
#include "game/core/progress.h"
#include "game/runner/scene_rule.h"

namespace Gorgostomp {

namespace {
constexpr const char* kSceneLoadCountKey = "Count";
}  // namespace

int scene_load::ReadCount() {
  return eng::PlayerPrefs::GetInt(kSceneLoadCountKey, 1);
}

void scene_load::CountLoad(int& sceneLoadCount) {
  // With a count of 1, a scene of index 1 changes nothing, while index 0 raises the count to 2 and
  // stores it.
  if (eng::SceneManager::GetActiveScene().buildIndex != sceneLoadCount) {
    ++sceneLoadCount;
    eng::PlayerPrefs::SetInt(kSceneLoadCountKey, sceneLoadCount);
  }
}

void TimedLoadingBar::Start() {
  _time = 0.0f;
  Invoke([this] { LoadGame(); }, second);
}

void TimedLoadingBar::Update() {
  // Also stops a zero second from reaching the division below.
  if (_time >= second) return;
  _time += eng::Time::deltaTime;
  if (eng::Image* fill = fillImage.get()) fill->SetFillAmount(_time / second);
}

void LevelManager::LoadLastScene() {
  eng::SceneManager::LoadScene(gs::kRunnerScene);
}

std::shared_ptr<eng::Sprite> LoadUiSprite(const std::string& path) {
  if (auto sprite = eng::Resources::Load<eng::Sprite>(path)) return sprite;
  // Named as the loaded sprite would be: the last part of the path.
  const size_t slash = path.find_last_of('/');
  return eng::Sprite::Solid(eng::Color::white(), 1, 1,
                            slash == std::string::npos ? path : path.substr(slash + 1));
}

namespace {

eng::GameObject* ChildOf(const eng::GameObject* button, int index) {
  // Null for a missing child is passed straight to Show and SetSprite, which ignore it.
  if (!button || index >= button->transform()->childCount()) return nullptr;
  return button->transform()->GetChild(index)->gameObject();
}

void Show(eng::GameObject* go) {
  if (go) go->SetActive(true);
}

void SetSprite(eng::GameObject* go, const std::string& path) {
  if (!go) return;
  if (auto* image = go->GetComponent<eng::Image>()) image->sprite = LoadUiSprite(path);
}

}  // namespace

int LevelManagerUI::Count() const {
  return gs::progress::CurrentSceneText();
}
const char* LevelManagerUI::CountName() const {
  return gs::progress::kCurrentSceneTextKey;
}

void LevelMapUI::OnEnable() {
  int n = Count();
  // The % below keeps the sign, so a negative n would index outside LevelBtn.
  if (n < 0) {
    eng::Log::Warn(std::string("LevelMapUI: negative \"") + CountName() + "\"; drawing level 1");
    n = 0;
  }
  // For n = 7, current is 2 and base 5: buttons 0 and 1 are completed and the labels read 6 to 10.
  const int current = n % 5;
  const int base = (n / 5) * 5;
  for (int i = 0; i < 5; ++i) {
    eng::GameObject* button = LevelBtn[static_cast<size_t>(i)].get();
    if (!button) continue;
    if (i < current) {
      Show(ChildOf(button, 2));
      button->transform()->SetLocalScale(eng::Vector3::one() * kCompletedScale);
    }
    if (eng::GameObject* label = ChildOf(button, 3)) {
      eng::Text* text = label->GetComponent<eng::Text>();
      if (!text) text = label->GetComponentInChildren<eng::Text>(true);
      if (text) text->text = std::to_string(base + i + 1);
    }
  }
  if (eng::GameObject* button = LevelBtn[static_cast<size_t>(current)].get()) {
    Show(ChildOf(button, 1));
    SetSprite(ChildOf(button, 4), "UI/Select");
    button->transform()->SetLocalScale(eng::Vector3::one() * kCurrentScale);
  }
  if (n <= 2) {
    VuiFor(2, "4");
  } else if (n == 5) {
    VuiFor(5, "6");
  }
  // Separate from the chain above, so n = 5 marks two buttons: 5 % 5 = 0 and 9 % 5 = 4.
  if (n >= 5 && n <= 9) {
    VuiFor(9, "10");
  } else if (n >= 10 && n <= 13) {
    VuiFor(13, "14");
  }
}

// m_LevelNo counts from zero, as n does: 13 picks button 3, labelled 14 when base is 10. Only the
// remainder is used, so the caller must check that the map is showing that group of five.
void LevelMapUI::VuiFor(int m_LevelNo, const std::string& m_UiName) {
  eng::GameObject* button = LevelBtn[static_cast<size_t>(m_LevelNo % 5)].get();
  if (!button) return;
  Show(ChildOf(button, 4));
  eng::GameObject* icon = ChildOf(button, 5);
  Show(icon);
  SetSprite(icon, "UI/" + m_UiName);
}

}  // namespace Gorgostomp
