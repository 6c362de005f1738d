// app/gallery_scene: "Gallery", a developer scene that shows every model under assets/models.
//
// Pages of up to four models of one folder (dinos, bosses, transform, props, ...; folders and
// models in name order), two by two, turned three-quarters towards the camera and labelled.
// Models of a page keep their relative sizes (one scale for the page, from its largest model),
// so the evolution stages of a skin read side by side. The scene shows page k during second k
// of unscaled time (then starts over) and logs "gallery: N pages" once when it is built; the
// gallery tool (tools/gallery) takes one screenshot per page. Reachable with --scene Gallery
// only.
#pragma once

namespace gs::app {

inline constexpr const char* kGallerySceneName = "Gallery";
inline constexpr int kGalleryModelsPerPage = 4;
inline constexpr float kGallerySecondsPerPage = 1.0f;

// Registers the scene builder with eng::SceneManager.
void RegisterGalleryScene();

}  // namespace gs::app
