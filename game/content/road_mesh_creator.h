// game/content: RoadMeshCreator, the road of a level track.
//
// Contract
// - Sits on the track object ("pathWAY") beside its eng::PathCreator. TriggerUpdate() rebuilds
//   the road from the current path into the object's MeshFilter (added when missing) and draws
//   it with a MeshRenderer (added when missing) using roadMaterial, or the shared road material
//   (grey asphalt with white edges and a dashed centre line) when none is set.
// - The mesh is in the track object's local space (eng::BuildRoadMesh), so moving the object
//   moves the road with the path. The texture repeats every metresPerTile along the road.
// - Without a PathCreator it logs one warning and leaves the mesh as it is.
#pragma once

#include <memory>

#include "engine/core/component.h"

namespace eng {
class Material;
class Mesh;
}  // namespace eng

namespace gs::content {

class RoadMeshCreator : public eng::MonoBehaviour {
 public:
  float roadWidth = 6.0f;
  float thickness = 0.15f;
  bool flattenSurface = true;
  float metresPerTile = 4.0f;
  std::shared_ptr<eng::Material> roadMaterial;

  void TriggerUpdate();
  // How many times the mesh has been rebuilt (tests, tools).
  int buildCount() const { return buildCount_; }

  // The material roads get by default (made once).
  static std::shared_ptr<eng::Material> DefaultRoadMaterial();

 private:
  std::shared_ptr<eng::Mesh> mesh_;  // the mesh this component made (rebuilt in place)
  int buildCount_ = 0;
  bool warned_ = false;
};

}  // namespace gs::content
