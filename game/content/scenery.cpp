// The landscape beside the road: a seeded plan of props in bands beside the track, then one
// model copy per prop.
#include "game/content/scenery.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/model_asset.h"

namespace gs::content {

namespace {

using eng::Quaternion;
using eng::Vector3;

enum Model : int {
  kTree1,
  kTree2,
  kTree3,
  kBoulder1,
  kBoulder2,
  kBoulder3,
  kBush,
  kFlowers,
  kFence,
  kSignpost,
  kCloud1,
  kCloud2
};

// Each model's radius on the ground at scale 1 (a tree's crown, not its trunk: the crown is what
// would hang over the road).
constexpr std::array<float, kSceneryModels.size()> kRadius = {1.25f, 1.0f, 1.75f, 0.9f, 1.1f, 0.6f,
                                                              0.8f,  0.8f, 1.0f,  0.7f, 0.0f, 0.0f};
// And its height at scale 1.
constexpr std::array<float, kSceneryModels.size()> kHeight = {
    3.7f, 3.6f, 3.3f, 1.05f, 0.8f, 1.75f, 0.95f, 0.65f, 0.95f, 1.65f, 0.0f, 0.0f};

// A small deterministic generator (splitmix64), seeded from the level's id.
class Rng {
 public:
  explicit Rng(std::string_view seed) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (char c : seed) {
      h ^= static_cast<uint8_t>(c);
      h *= 1099511628211ull;
    }
    state_ = h;
  }
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  float Unit() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }
  float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
  bool Chance(float p) { return Unit() < p; }

 private:
  uint64_t state_ = 0;
};

// A weighted choice of model.
struct Pick {
  int model;
  float weight;
};
int Choose(Rng& rng, const std::vector<Pick>& picks) {
  float total = 0.0f;
  for (const Pick& p : picks) total += p.weight;
  float r = rng.Unit() * total;
  for (const Pick& p : picks) {
    if (r < p.weight) return p.model;
    r -= p.weight;
  }
  return picks.front().model;
}

// A band of ground props beside the road: offsets past the road's edge, the mean spacing along
// the track, the mix and the size range.
struct Band {
  float inner, outer;
  float spacing;
  std::vector<Pick> mix;
  float minScale, maxScale;
};

float Horizontal(Vector3 a, Vector3 b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// The track sampled every metre: where the player can be, and its frame there.
struct Sample {
  float distance;
  Vector3 point, forward, right;
};

class Planner {
 public:
  explicit Planner(const SceneryInput& in)
      : in_(in), path_(*in.path), rng_(in.seed), halfRoad_(in.roadWidth * 0.5f) {
    length_ = path_.length();
    finish_ = in.finishDistance > 0.0f ? std::min(in.finishDistance, length_) : length_;
    for (float d = 0.0f; d < length_; d += 1.0f) samples_.push_back(At(d));
    samples_.push_back(At(length_));
  }

  std::vector<SceneryProp> Run() {
    // Near the road: low plants and stones with a few small trees, close together.
    const Band near{.inner = kSceneryRoadClearance,
                    .outer = 5.0f,
                    .spacing = 3.2f,
                    .mix = {{kBush, 3},
                            {kFlowers, 3},
                            {kTree1, 1.5f},
                            {kTree2, 1},
                            {kBoulder1, 1.2f},
                            {kBoulder2, 0.8f}},
                    .minScale = 0.7f,
                    .maxScale = 1.1f};
    // Further out: mostly trees of every kind.
    const Band middle{.inner = 5.0f,
                      .outer = 12.0f,
                      .spacing = 4.5f,
                      .mix = {{kTree1, 3},
                              {kTree2, 3},
                              {kTree3, 2},
                              {kBoulder1, 1},
                              {kBoulder3, 0.8f},
                              {kBush, 1.5f}},
                      .minScale = 0.9f,
                      .maxScale = 1.4f};
    // Towards the horizon: big trees and rocks, spread thin.
    const Band far{.inner = 12.0f,
                   .outer = kSceneryReach,
                   .spacing = 6.5f,
                   .mix = {{kTree1, 3}, {kTree2, 4}, {kTree3, 2}, {kBoulder2, 1}, {kBoulder3, 1}},
                   .minScale = 1.1f,
                   .maxScale = 1.8f};
    Roadside();
    for (const Band* band : {&near, &middle, &far}) {
      for (float side : {-1.0f, 1.0f}) Fill(*band, side);
    }
    Clouds();
    return std::move(props_);
  }

 private:
  Sample At(float d) const {
    const auto stop = eng::EndOfPathInstruction::Stop;
    Vector3 forward = path_.GetDirectionAtDistance(d, stop);
    forward.y = 0.0f;
    forward = forward.sqrMagnitude() > 1e-6f ? forward.normalized() : Vector3::forward();
    // Left-handed, +Y up: the right of a forward (x, z) is (z, -x).
    return {d, path_.GetPointAtDistance(d, stop), forward, Vector3{forward.z, 0.0f, -forward.x}};
  }

  bool InEndZone(float d) const { return d >= finish_ - kEndZoneBefore; }

  // How far `p` lies past the road's edge, from the nearest point of the track or of its
  // straight continuation beyond the end; `along` gets where along the track that is.
  float FromEdge(Vector3 p, float& along) const {
    const Vector3 nearest = path_.GetClosestPointOnPath(p);
    float fromEdge = Horizontal(p, nearest) - halfRoad_;
    along = path_.GetClosestDistanceAlongPath(p);
    const Sample& end = samples_.back();
    const Vector3 rel{p.x - end.point.x, 0.0f, p.z - end.point.z};
    const float beyond = Vector3::Dot(rel, end.forward);
    if (beyond > 0.0f) {
      const float fromLine = std::fabs(Vector3::Dot(rel, end.right)) - halfRoad_;
      if (fromLine < fromEdge) {
        fromEdge = fromLine;
        along = length_ + beyond;
      }
    }
    return fromEdge;
  }

  // Whether a ground prop of `radius` and `height` may stand at `p` (see the contract).
  bool Clear(Vector3 p, float radius, float height) const {
    float along = 0.0f;
    const float fromEdge = FromEdge(p, along) - radius;
    if (fromEdge < kSceneryRoadClearance || fromEdge > kSceneryReach) return false;
    // Past the finish the knock-away camera flies low beside the road: even flowers would fill
    // its view there.
    const bool low = height <= kEndZoneLowHeight && along < finish_;
    if (InEndZone(along) && fromEdge < kEndZoneClearance && !low) return false;
    const float corridor = halfRoad_ + kSceneryRoadClearance + radius;
    for (const Sample& s : samples_) {
      const Vector3 rel{p.x - s.point.x, 0.0f, p.z - s.point.z};
      if (rel.sqrMagnitude() > 400.0f) continue;
      const float ahead = Vector3::Dot(rel, s.forward);
      if (ahead < -kChaseCorridorBehind || ahead > 2.0f) continue;
      if (std::fabs(Vector3::Dot(rel, s.right)) < corridor) return false;
    }
    for (const SceneryProp& other : props_) {
      if (other.cloud) continue;
      if (Horizontal(p, other.position) < radius + other.radius) return false;
    }
    return true;
  }

  void Add(int model, Vector3 p, float yaw, float scale) {
    props_.push_back({.model = model,
                      .position = {p.x, in_.groundY, p.z},
                      .yaw = yaw,
                      .scale = scale,
                      .radius = kRadius[static_cast<size_t>(model)] * scale});
  }

  static float YawOf(Vector3 direction) {
    return std::atan2(direction.x, direction.z) * 57.2957795f;
  }

  // The signpost by the start, facing the player, and a few fence runs along the near band.
  void Roadside() {
    const float side = rng_.Chance(0.5f) ? 1.0f : -1.0f;
    if (length_ > 8.0f) {
      const Sample s = At(6.0f);
      const float radius = kRadius[kSignpost];
      const Vector3 p =
          s.point + s.right * (side * (halfRoad_ + kSceneryRoadClearance + radius + 0.3f));
      // Its front (+Z) towards the oncoming player, turned a little towards the road.
      if (Clear(p, radius, kHeight[kSignpost] * 1.2f))
        Add(kSignpost, p, YawOf(s.forward * -1.0f) - side * 25.0f, 1.2f);
    }
    const int runs = std::max(1, static_cast<int>(finish_ / 60.0f));
    for (int r = 0; r < runs; ++r) {
      const float start = r == 0 ? 10.0f : rng_.Range(0.2f, 0.8f) * finish_;
      const float runSide = r == 0 ? -side : (rng_.Chance(0.5f) ? 1.0f : -1.0f);
      const int segments = 3 + static_cast<int>(rng_.Next() % 4);
      const float offset = halfRoad_ + kSceneryRoadClearance + 1.3f;
      for (int i = 0; i < segments; ++i) {
        const float d = start + 2.0f * static_cast<float>(i) + 1.0f;
        if (d > length_ || InEndZone(d)) break;
        const Sample s = At(d);
        const Vector3 p = s.point + s.right * (runSide * offset);
        // The segment runs along its x: turn it to lie along the track.
        if (Clear(p, 0.3f, kHeight[kFence])) {
          props_.push_back({.model = kFence,
                            .position = {p.x, in_.groundY, p.z},
                            .yaw = YawOf(s.forward) + 90.0f,
                            .scale = 1.0f,
                            .radius = 0.3f});
        }
      }
    }
  }

  void Fill(const Band& band, float side) {
    for (float d = rng_.Range(0.0f, band.spacing); d < length_ + kSceneryBeyondEnd;
         d += band.spacing * rng_.Range(0.6f, 1.4f)) {
      const int model = Choose(rng_, band.mix);
      const float scale = rng_.Range(band.minScale, band.maxScale);
      const float radius = kRadius[static_cast<size_t>(model)] * scale;
      const float out = rng_.Range(band.inner, band.outer);
      const float yaw = rng_.Range(0.0f, 360.0f);
      const Sample s = At(std::min(d, length_));
      const float beyond = std::max(0.0f, d - length_);
      const Vector3 p =
          s.point + s.forward * beyond + s.right * (side * (halfRoad_ + out + radius));
      if (Clear(p, radius, kHeight[static_cast<size_t>(model)] * scale)) {
        Add(model, p, yaw, scale);
      }
    }
  }

  // Clouds high up along the track, off to either side, not overlapping the road's sky.
  void Clouds() {
    for (float d = rng_.Range(0.0f, 10.0f); d < length_ + kSceneryBeyondEnd;
         d += rng_.Range(14.0f, 24.0f)) {
      const Sample s = At(std::min(d, length_));
      const float beyond = std::max(0.0f, d - length_);
      const float side = rng_.Chance(0.5f) ? 1.0f : -1.0f;
      const Vector3 p = s.point + s.forward * beyond +
                        s.right * (side * (halfRoad_ + rng_.Range(6.0f, kSceneryReach)));
      props_.push_back({.model = rng_.Chance(0.5f) ? kCloud1 : kCloud2,
                        .position = {p.x, in_.groundY + rng_.Range(13.0f, 19.0f), p.z},
                        .yaw = YawOf(s.forward) + rng_.Range(-30.0f, 30.0f),
                        .scale = rng_.Range(2.2f, 3.6f),
                        .cloud = true});
    }
  }

  const SceneryInput& in_;
  const eng::VertexPath& path_;
  Rng rng_;
  float halfRoad_;
  float length_ = 0.0f;
  float finish_ = 0.0f;
  std::vector<Sample> samples_;
  std::vector<SceneryProp> props_;
};

}  // namespace

float SceneryModelRadius(int model) {
  return kRadius[static_cast<size_t>(model)];
}

float SceneryModelHeight(int model) {
  return kHeight[static_cast<size_t>(model)];
}

std::vector<SceneryProp> PlanScenery(const SceneryInput& input) {
  if (!input.path || input.path->length() <= 0.0f) return {};
  return Planner(input).Run();
}

eng::GameObject* BuildScenery(eng::Transform* parent, const SceneryInput& input) {
  eng::GameObject* root = eng::GameObject::Create("Scenery", parent);
  std::array<std::shared_ptr<const eng::ModelAsset>, kSceneryModels.size()> models;
  for (const SceneryProp& prop : PlanScenery(input)) {
    auto& model = models[static_cast<size_t>(prop.model)];
    if (!model) {
      model = eng::LoadModel("models/props/" + std::string(kSceneryModels[prop.model]));
    }
    eng::GameObject* go = eng::InstantiateModel(*model, root->transform());
    eng::Transform* t = go->transform();
    t->SetLocalPosition(prop.position);
    t->SetLocalRotation(Quaternion::Euler(0.0f, prop.yaw, 0.0f));
    t->SetLocalScale(Vector3::one() * prop.scale);
  }
  return root;
}

}  // namespace gs::content
