/*
 * Builds a scene that leafs through the models on disk, one page at a time. BuildGallery sets up
 * camera and light, scans the model folders once through Pages() and hands the list to a
 * GalleryPager. The pager's Update derives the page from unscaled time and, when it changes,
 * destroys the old page's objects and builds the new ones under a fresh root. Model files are
 * loaded only when their page is built.
 */
#include "app/gallery_scene.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/model_asset.h"
#include "engine/render/render.h"
#include "engine/resources/resources.h"

namespace gs::app {

namespace {

struct GalleryPage {
  std::string folder;
  std::vector<std::string> models;  // asset paths, "models/<folder>/<name>"
};

// The folders under <assets>/models and the models in each, in name order, cut into pages.
std::vector<GalleryPage> Pages() {
  namespace fs = std::filesystem;
  std::vector<GalleryPage> pages;
  std::vector<std::string> folders;
  std::error_code ec;
  const fs::path root = fs::path(eng::Resources::root()) / "models";
  // The error_code overloads do not throw for a missing or unreadable folder; the loop just ends,
  // and without a models folder there are no pages.
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec)) folders.push_back(it->path().filename().string());
  }
  std::sort(folders.begin(), folders.end());
  for (const std::string& folder : folders) {
    std::vector<std::string> names;
    for (fs::directory_iterator it(root / folder, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path p = it->path();
      if (it->is_regular_file(ec) && (p.extension() == ".glb" || p.extension() == ".gltf")) {
        names.push_back(p.stem().string());
      }
    }
    std::sort(names.begin(), names.end());
    // A model present as both .glb and .gltf has the same stem twice and is listed once; unique
    // relies on the sort before it.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // Ten names make pages of 4, 4 and 2; a folder without models makes none.
    for (size_t i = 0; i < names.size(); i += kGalleryModelsPerPage) {
      GalleryPage page{.folder = folder};
      for (size_t j = i; j < std::min(names.size(), i + kGalleryModelsPerPage); ++j) {
        page.models.push_back("models/" + folder + "/" + names[j]);
      }
      pages.push_back(std::move(page));
    }
  }
  return pages;
}

// Shows page k during second k of unscaled time.
class GalleryPager : public eng::Behaviour {
 public:
  std::vector<GalleryPage> pages;

  void Update() override {
    if (pages.empty()) return;
    // With 3 pages at 4.2 s, 4 % 3 shows page 1.
    const int page = static_cast<int>(eng::Time::unscaledTime / kGallerySecondsPerPage) %
                     static_cast<int>(pages.size());
    // Without this check the page would be rebuilt on each frame.
    if (page == shown_) return;
    shown_ = page;
    if (root_) eng::Object::Destroy(root_.get());
    root_ = Build(pages[static_cast<size_t>(page)]);
  }

 private:
  static eng::GameObject* Build(const GalleryPage& page) {
    eng::GameObject* root = eng::GameObject::Create("Page " + page.folder);
    std::vector<std::shared_ptr<const eng::ModelAsset>> models;
    // The floor keeps the scale finite when the bounds are empty.
    float largest = 0.1f;
    for (const std::string& path : page.models) {
      models.push_back(eng::LoadModel(path));
      // All models are measured before any is placed, because they share the one scale: a largest
      // side of 3.2 gives 0.5.
      const eng::Vector3 size = models.back()->bounds.size();
      largest = std::max({largest, size.x, size.y, size.z});
    }
    // Cells 2 m apart across and 3 m down; the page's largest model is 1.6 m on its longest side.
    const float scale = 1.6f / largest;
    for (size_t i = 0; i < models.size(); ++i) {
      // Indexes 0 and 1 fill the upper row from left to right, 2 and 3 the lower one. More than
      // four models per page would overlap here.
      const float x = (i % 2 == 0) ? -1.0f : 1.0f;
      const float y = (i < 2) ? 1.6f : -1.4f;
      eng::GameObject* cell = eng::GameObject::Create(models[i]->name, root->transform());
      cell->transform()->SetLocalPosition({x, y, 0.0f});
      eng::GameObject* model = eng::InstantiateModel(*models[i], cell->transform());
      // Feet on the cell's floor, centred on the cell, turned three-quarters to the camera.
      const eng::Bounds& b = models[i]->bounds;
      model->transform()->SetLocalScale(eng::Vector3::one() * scale);
      model->transform()->SetLocalRotation(eng::Quaternion::Euler(0.0f, 145.0f, 0.0f));
      // The bounds are in the model's own space, so the centre is turned and scaled as the model
      // is before it is subtracted. The turn is about Y and leaves heights alone, so min().y needs
      // only the scale: -0.4 at scale 0.5 lifts the model by 0.2.
      const eng::Vector3 c = model->transform()->localRotation() * b.center * scale;
      model->transform()->SetLocalPosition({-c.x, -b.min().y * scale, -c.z});
      eng::GameObject* label = eng::GameObject::Create("Label", cell->transform());
      // Below the cell's floor and 1 unit nearer the camera, which looks from -Z, so the model
      // does not cover it.
      label->transform()->SetLocalPosition({0.0f, -0.25f, -1.0f});
      auto* text = label->AddComponent<eng::TextMesh>();
      text->text = models[i]->name;
      text->characterSize = 0.035f;
      text->fontSize = 48;
      text->color = eng::Color(0.1f, 0.12f, 0.2f);
    }
    return root;
  }

  // -1 matches no page, so the first Update builds page 0.
  int shown_ = -1;
  eng::Ref<eng::GameObject> root_;
};

void BuildGallery() {
  eng::GameObject* cam = eng::GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  auto* camera = cam->AddComponent<eng::Camera>();
  camera->clearFlags = eng::CameraClearFlags::SolidColor;
  camera->backgroundColor = eng::Color(0.86f, 0.9f, 0.96f, 1.0f);
  camera->fieldOfView = 40.0f;
  // Looking at the pages from their front (-Z).
  cam->transform()->SetPosition({0.0f, 1.3f, -9.5f});
  eng::GameObject* sun = eng::GameObject::Create("Sun");
  sun->transform()->SetRotation(eng::Quaternion::Euler(40.0f, 30.0f, 0.0f));
  sun->AddComponent<eng::Light>();
  eng::RenderSettings::fog = false;

  auto* pager = eng::GameObject::Create("Gallery")->AddComponent<GalleryPager>();
  pager->pages = Pages();
  eng::Log::Info("gallery: " + std::to_string(pager->pages.size()) + " pages");
}

}  // namespace

// Has to run before the scene is asked for by name.
void RegisterGalleryScene() {
  eng::SceneManager::Register(kGallerySceneName, BuildGallery);
}

}  // namespace gs::app
