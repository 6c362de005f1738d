// modelgen: builds the game's models from the recipes in tools/modelgen/recipes and writes them
// as binary glTF 2.0 (.glb) under assets/models (docs/models.md, "Recipes").
//
//   modelgen <recipes> <models>             writes every model of every recipe
//   modelgen --check <recipes> <models>     exits 1 if a model there is missing, differs from its
//                                           recipe or does not parse back as a valid model
//   modelgen --preview <recipes> <dir> [s]  renders front, side, back and three-quarter views of
//                                           each model (whose file name contains s) to PNG
//   modelgen --sheet <recipes> <file.png>   one contact sheet of every model (docs/models.png)
//
// A recipe is a JSON file that makes one family of models: "versions" models (the evolution
// stages of a skin, the variants of a form) from one list of shapes. The output is a pure
// function of the recipe: same recipe, same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_INCLUDE_JSON
#include <tiny_gltf.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "tools/modelgen/field.h"
#include "tools/modelgen/mesher.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace modelgen;

namespace {

// Limit for one model, body and glow together. Validate compares it with the triangles read back
// from the finished file, not with the mesh in memory.
constexpr int kMaxTriangles = 6500;
// 10 MiB (10485760 bytes) for the generated models together. Run adds up sizes when writing and
// when checking, so a run narrowed by a filter measures just the models it matched.
constexpr uintmax_t kMaxTotalBytes = 10u * 1024u * 1024u;

// ---------------------------------------------------------------------------------------------
// Recipes.

struct RecipeError {
  std::string message;
};

// The sRGB transfer curve, decoding: a short linear piece near black, then a power curve. Recipe
// colours pass through it once, so blending, vertex colours and lighting work on linear values.
// For example, #808080 is 128/255 = 0.502 and becomes about 0.216.
float SrgbToLinear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float LinearToSrgb(float c) {
  // Lit colour plus emissive can exceed 1. Without the clamp the caller's conversion to a byte
  // would go out of range.
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// Takes exactly "#rrggbb" and returns linear colour. The pairs start at offsets 1, 3 and 5, after
// the hash.
Rgb ParseHex(const std::string& s) {
  if (s.size() != 7 || s[0] != '#') throw RecipeError{"bad colour \"" + s + "\""};
  auto byte = [&](int at) {
    return static_cast<float>(std::stoi(s.substr(static_cast<size_t>(at), 2), nullptr, 16)) /
           255.0f;
  };
  return {SrgbToLinear(byte(1)), SrgbToLinear(byte(3)), SrgbToLinear(byte(5))};
}

// A single number stands for the same value on all three axes, so a size of 0.2 reads as {0.2,
// 0.2, 0.2}. The text in `what` only names the field in the error.
Vec3 ParseVec3(const json& j, const char* what) {
  if (j.is_number()) {
    const float f = j.get<float>();
    return {f, f, f};
  }
  if (!j.is_array() || j.size() != 3) throw RecipeError{std::string("bad vector ") + what};
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// The object as it reads for one version: every "key@v": [v1, v2, ...] becomes "key" with the
// entry of that version (the last entry serves the versions beyond the list).
json ForVersion(const json& in, int version) {
  // Expands one level only. Nested objects keep their "@v" keys, which is why BuildModel calls
  // this again for the colours, for each group and for each shape.
  json out = json::object();
  for (auto it = in.begin(); it != in.end(); ++it) {
    const std::string& key = it.key();
    if (key.size() > 2 && key.compare(key.size() - 2, 2, "@v") == 0) {
      if (!it->is_array() || it->empty()) throw RecipeError{"\"" + key + "\" needs a list"};
      // Versions count from 1 and the index is capped at the last entry. With "radius@v": [0.1,
      // 0.2], version 1 gives 0.1, version 2 gives 0.2, and version 3 has min(2, 1) = 1 and also
      // gives 0.2.
      const size_t i = std::min(static_cast<size_t>(version - 1), it->size() - 1);
      // Overwrites a plain "key" read earlier, while the contains test below stops a plain one
      // read later from replacing this. The versioned value therefore wins in either order.
      out[key.substr(0, key.size() - 2)] = (*it)[i];
    } else if (!out.contains(key)) {
      out[key] = *it;
    }
  }
  return out;
}

// A named transform that shapes can share: scale about the pivot, then shift by the offset. The
// defaults change nothing, so BuildModel uses a default Group for a shape that names none.
struct Group {
  Vec3 pivot, scale{1, 1, 1}, offset;
};

struct Model {
  std::string file;  // relative to the models folder
  std::string name;
  // Cells along the long side of the body's bounds. MeshModel derives the grids of the hard parts
  // from the resulting cell size too.
  int cells = 56;
  // Multiplies the detail of each part's own shape, refining or coarsening all hard parts at once.
  float partDetail = 1.0f;
  bool ground = true;
  // The shapes meshed as one blended surface, plus the paints that colour it.
  Field body;
  std::vector<Shape> parts;  // hard parts, one mesh each
};

struct Recipe {
  std::string path;
  // The complete document with any include already merged in; the "@v" keys are still there until
  // BuildModel picks a version.
  json doc;
  int versions = 1;
  bool replaced = false;  // an artist's file stands in the recipe's place
};

// A leading '#' means a literal colour, and other text is looked up in the palette of the version
// being built. An unknown name is an error rather than a default colour.
Rgb ColourOf(const json& j, const std::map<std::string, Rgb>& palette) {
  const std::string s = j.get<std::string>();
  if (!s.empty() && s[0] == '#') return ParseHex(s);
  const auto it = palette.find(s);
  if (it == palette.end()) throw RecipeError{"unknown colour \"" + s + "\""};
  return it->second;
}

// Turns one version of a recipe into placed shapes: resolve the "@v" keys, read palette and
// groups, then sort each shape into paints, body or hard parts. Palette and groups must be read
// before the shapes, which refer to them by name. Throws RecipeError for bad content and a json
// exception for a missing key or a wrong type.
Model BuildModel(const Recipe& recipe, int version) {
  const json r = ForVersion(recipe.doc, version);
  Model m;
  // "output" is required. Its first "{v}" becomes the version number, so "a{v}.glb" gives a2.glb
  // for version 2; the model's name is the file name without folder and extension.
  std::string file = r.at("output").get<std::string>();
  if (const size_t at = file.find("{v}"); at != std::string::npos)
    file.replace(at, 3, std::to_string(version));
  m.file = file;
  m.name = fs::path(file).stem().string();
  m.cells = r.value("grid", 56);
  m.partDetail = r.value("part_detail", 1.0f);
  m.ground = r.value("ground", true);
  const float scale = r.value("scale", 1.0f);

  std::map<std::string, Rgb> palette;
  if (r.contains("colours")) {
    const json colours = ForVersion(r["colours"], version);
    for (auto it = colours.begin(); it != colours.end(); ++it)
      palette[it.key()] = ParseHex(it->get<std::string>());
  }
  std::map<std::string, Group> groups;
  if (r.contains("groups"))
    for (auto it = r["groups"].begin(); it != r["groups"].end(); ++it) {
      const json g = ForVersion(*it, version);
      groups[it.key()] = {ParseVec3(g.value("pivot", json::array({0, 0, 0})), "pivot"),
                          ParseVec3(g.value("scale", json(1.0)), "scale"),
                          ParseVec3(g.value("offset", json::array({0, 0, 0})), "offset")};
    }

  for (const json& raw : r.at("shapes")) {
    const json s = ForVersion(raw, version);
    if (s.contains("in")) {
      // "in" lists the versions that have this shape; without it the shape is in every version.
      const auto in = s["in"].get<std::vector<int>>();
      if (std::find(in.begin(), in.end(), version) == in.end()) continue;
    }
    Shape shape;
    const std::string type = s.at("type").get<std::string>();
    if (type == "ellipsoid") shape.type = ShapeType::Ellipsoid;
    else if (type == "capsule" || type == "cone") shape.type = ShapeType::Capsule;
    else if (type == "box") shape.type = ShapeType::Box;
    else if (type == "torus") shape.type = ShapeType::Torus;
    else throw RecipeError{"unknown shape type \"" + type + "\""};
    shape.op = s.value("op", std::string("add")) == "paint" ? ShapeOp::Paint : ShapeOp::Add;
    if (s.contains("centre")) shape.centre = ParseVec3(s["centre"], "centre");
    if (s.contains("size")) shape.size = ParseVec3(s["size"], "size");
    if (s.contains("a")) shape.a = ParseVec3(s["a"], "a");
    if (s.contains("b")) shape.b = ParseVec3(s["b"], "b");
    shape.radius = s.value("radius", 0.1f);
    // Without "radius_b" both ends get the same radius, a plain capsule. "cone" maps to the same
    // shape type, so the taper comes from the two radii alone.
    shape.radiusB = s.value("radius_b", shape.radius);
    // For a torus the second radius is the thickness of the ring, read from "tube"; this replaces
    // whatever the line above set.
    if (shape.type == ShapeType::Torus) shape.radiusB = s.value("tube", 0.03f);
    shape.round = s.value("round", 0.0f);
    shape.blend = s.value("blend", 0.0f);
    shape.glow = s.value("glow", false);
    shape.soft = s.value("soft", 0.015f);
    shape.detail = s.value("detail", 1.0f);
    shape.colour = s.contains("colour") ? ColourOf(s["colour"], palette) : Rgb{};
    const Vec3 euler = s.contains("rotate") ? ParseVec3(s["rotate"], "rotate") : Vec3{};
    // Enlarges the shape where it stands: size, radii and rounding scale, while the centre, the
    // end points, the blend and the softness stay as written.
    const float grow = s.value("grow", 1.0f);
    shape.size = shape.size * grow;
    shape.radius *= grow;
    shape.radiusB *= grow;
    shape.round *= grow;

    // Euler angles travel beside each copy because the mirrored twin needs its own rotation, built
    // later in the placing loop.
    std::vector<std::pair<Shape, Vec3>> copies{{shape, euler}};
    if (s.value("mirror", std::string()) == "x") {
      Shape twin = shape;
      twin.centre.x = -twin.centre.x;
      twin.a.x = -twin.a.x;
      twin.b.x = -twin.b.x;
      // A reflection in x = 0 keeps the turn about x and reverses those about y and z. A shape at
      // x = 0.3 rotated {20, 30, 10} gets a twin at x = -0.3 rotated {20, -30, -10}. Both copies
      // are placed by the group afterwards, so mirroring happens in the group's unscaled space.
      copies.push_back({twin, {euler.x, -euler.y, -euler.z}});
    }
    Group g;
    if (s.contains("group")) {
      const auto it = groups.find(s["group"].get<std::string>());
      if (it == groups.end()) throw RecipeError{"unknown group " + s["group"].dump()};
      g = it->second;
    }
    // Radii, blend and softness are single numbers that cannot stretch per axis, so they take the
    // geometric mean of the group scale. A group scale of {1, 8, 1} multiplies them by 2, the cube
    // root of 8, and then by the model scale.
    const float gMean = std::cbrt(g.scale.x * g.scale.y * g.scale.z) * scale;
    // Group first, model scale last, so pivot and offset are in unscaled recipe units. With pivot
    // y = 1, group scale 2, offset 0.1 and model scale 0.5, a point at y = 1.5 goes to (1 + 1 +
    // 0.1) * 0.5 = 1.05.
    auto place = [&](Vec3 p) { return (g.pivot + Mul(p - g.pivot, g.scale) + g.offset) * scale; };
    for (auto& [c, e] : copies) {
      c.rot = EulerDegrees(e);
      c.centre = place(c.centre);
      c.a = place(c.a);
      c.b = place(c.b);
      c.size = Mul(c.size, g.scale) * scale;
      c.radius *= gMean;
      c.radiusB *= gMean;
      c.round *= gMean;
      c.blend *= gMean;
      c.soft *= gMean;
      // Paints never become geometry here. An added shape joins the body when it has a blend, or
      // when the body is still empty and needs a first shape; otherwise it becomes a hard part
      // with a mesh of its own. The order of shapes in a recipe therefore matters.
      if (c.op == ShapeOp::Paint) m.body.paints.push_back(c);
      else if (c.blend > 0 || m.body.shapes.empty()) m.body.shapes.push_back(c);
      else m.parts.push_back(c);
    }
  }
  // MeshModel takes its bounds and its cell size from the body shapes, so there must be at least
  // one. Paints alone do not count.
  if (m.body.shapes.empty()) throw RecipeError{"no shapes"};
  return m;
}

// ---------------------------------------------------------------------------------------------
// Meshing.

struct Built {
  Mesh main, glow;
  Rgb glowColour{0, 0, 0};
};

// Meshes the body as one field and each hard part on a grid of its own, then merges the results
// into the main or the glow mesh. Parts are appended, not joined to the body surface, so they may
// overlap it.
Built MeshModel(const Model& m) {
  // Starts inverted, so the first shape's bounds replace both corners. Paints are left out because
  // they add no surface.
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (const Shape& s : m.body.shapes) {
    Vec3 a, b;
    ShapeBounds(s, a, b);
    lo = {std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
    hi = {std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
  }
  Built out;
  const Field& body = m.body;
  out.main = SurfaceNets([&](Vec3 p) { return body.Distance(p); },
                         [&](Vec3 p) { return body.Colour(p); }, lo, hi, m.cells);
  const Vec3 e = hi - lo;
  // The edge length of a body cell, used below so that parts get about the same triangle size as
  // the body.
  const float bodyCell = std::max({e.x, e.y, e.z}) / static_cast<float>(m.cells);
  for (const Shape& s : m.parts) {
    Vec3 a, b;
    ShapeBounds(s, a, b);
    const Vec3 pe = b - a;
    const float detail = m.partDetail * s.detail;
    // Gives a part as many cells as its long side spans body cells, times the detail, kept between
    // 4 and 20. With a body cell of 0.025 and detail 1, a part 0.2 long gets 8 cells; one of 0.05
    // would get 2 and is raised to 4; one of 0.6 would get 24 and is cut to 20.
    const int cells = std::clamp(
        static_cast<int>(std::lround(std::max({pe.x, pe.y, pe.z}) / bodyCell * detail)), 4, 20);
    const Rgb c = s.colour;
    ::modelgen::Mesh part = SurfaceNets([&](Vec3 p) { return ShapeDistance(s, p); },
                                        [&](Vec3) { return c; }, a, b, cells);
    if (s.glow) {
      // All glowing parts share one material, so the first one decides the emissive colour. Later
      // ones keep their own vertex colours but emit this one.
      if (out.glow.positions.empty()) out.glowColour = c;
      out.glow.Append(part);
    } else {
      out.main.Append(part);
    }
  }
  if (m.ground) {
    // The lowest point is taken over both meshes and both move by the same amount. Grounding them
    // separately would shift glowing parts against the body. Validate checks the result after the
    // file is read back.
    float minY = 1e9f;
    for (const Vec3& p : out.main.positions) minY = std::min(minY, p.y);
    for (const Vec3& p : out.glow.positions) minY = std::min(minY, p.y);
    for (Vec3& p : out.main.positions) p.y -= minY;
    for (Vec3& p : out.glow.positions) p.y -= minY;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Binary glTF.

class GlbWriter {
 public:
  json doc = json::object();
  std::vector<uint8_t> bin;

  // Pads before appending so that each view starts on a 4-byte boundary, as the float and 32-bit
  // index data need. Returns the index of the new view.
  int View(const void* data, size_t bytes, int target) {
    while (bin.size() % 4) bin.push_back(0);
    const size_t offset = bin.size();
    const auto* p = static_cast<const uint8_t*>(data);
    bin.insert(bin.end(), p, p + bytes);
    doc["bufferViews"].push_back(
        {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}, {"target", target}});
    return static_cast<int>(doc["bufferViews"].size()) - 1;
  }
  // Describes how to read a view that is already stored, starting at its first byte. `mn` and `mx`
  // are written only when given; glTF requires them for POSITION.
  int Accessor(int view, int componentType, size_t count, const char* type, bool normalised,
               const json& mn = nullptr, const json& mx = nullptr) {
    json a = {{"bufferView", view}, {"componentType", componentType}, {"count", count},
              {"type", type}};
    if (normalised) a["normalized"] = true;
    if (!mn.is_null()) a["min"] = mn;
    if (!mx.is_null()) a["max"] = mx;
    doc["accessors"].push_back(a);
    return static_cast<int>(doc["accessors"].size()) - 1;
  }

  // Packs one mesh into separate position, normal, colour and index views and returns the
  // primitive that ties them together. `material` must match the place of that material in the
  // list WriteGlb builds.
  json Primitive(const ::modelgen::Mesh& mesh, int material) {
    std::vector<float> pos, nrm;
    std::vector<uint8_t> col;
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
      const Vec3 p = mesh.positions[i], n = mesh.normals[i];
      const Rgb c = mesh.colours[i];
      pos.insert(pos.end(), {p.x, p.y, p.z});
      nrm.insert(nrm.end(), {n.x, n.y, n.z});
      // Rounds to the nearest of 256 steps, so 0.5 gives 127.5 and is stored as 128. The values
      // stay linear, which is how glTF reads COLOR_0, and the fixed alpha makes each colour four
      // bytes.
      auto b = [](float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.f, 1.f) * 255)); };
      col.insert(col.end(), {b(c.r), b(c.g), b(c.b), 255});
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const size_t n = mesh.positions.size();
    const int posA = Accessor(View(pos.data(), pos.size() * 4, 34962), 5126, n, "VEC3", false,
                              json::array({lo.x, lo.y, lo.z}), json::array({hi.x, hi.y, hi.z}));
    const int nrmA = Accessor(View(nrm.data(), nrm.size() * 4, 34962), 5126, n, "VEC3", false);
    const int colA = Accessor(View(col.data(), col.size(), 34962), 5121, n, "VEC4", true);
    int idxA;
    // At most 65535 vertices means a highest index of 65534, so 16 bits suffice and the value
    // 65535, which glTF reserves for primitive restart, never appears. Larger meshes use 32-bit
    // indices.
    if (n < 65536) {
      std::vector<uint16_t> idx(mesh.indices.begin(), mesh.indices.end());
      idxA = Accessor(View(idx.data(), idx.size() * 2, 34963), 5123, idx.size(), "SCALAR", false);
    } else {
      idxA = Accessor(View(mesh.indices.data(), mesh.indices.size() * 4, 34963), 5125,
                      mesh.indices.size(), "SCALAR", false);
    }
    return {{"attributes", {{"POSITION", posA}, {"NORMAL", nrmA}, {"COLOR_0", colA}}},
            {"indices", idxA},
            {"material", material},
            {"mode", 4}};
  }

  std::vector<uint8_t> Finish() {
    while (bin.size() % 4) bin.push_back(0);
    // Written after the padding, so the declared length equals the length of the binary chunk.
    doc["buffers"] = json::array({{{"byteLength", bin.size()}}});
    // The JSON chunk is padded with spaces and the binary one with zeros, as the GLB container
    // demands. The lengths below are taken after padding.
    std::string text = doc.dump();
    while (text.size() % 4) text.push_back(' ');
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
      // Low byte first whatever the host's byte order: the version 2 is written as 02 00 00 00.
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    u32(0x46546C67);  // "glTF"
    u32(2);
    // Length of the whole file: the 12-byte header, then two chunks with 8 bytes of length and
    // type each.
    u32(static_cast<uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
    u32(static_cast<uint32_t>(text.size()));
    u32(0x4E4F534A);  // "JSON"
    out.insert(out.end(), text.begin(), text.end());
    u32(static_cast<uint32_t>(bin.size()));
    u32(0x004E4942);  // "BIN\0"
    out.insert(out.end(), bin.begin(), bin.end());
    return out;
  }
};

// One scene, one node and one mesh with one or two primitives. The output depends only on the
// arguments and holds no time or path, which lets --check compare bytes.
std::vector<uint8_t> WriteGlb(const Model& m, const Built& b) {
  GlbWriter w;
  w.doc["asset"] = {{"version", "2.0"}, {"generator", "Gorgostomp modelgen"}};
  w.doc["scene"] = 0;
  w.doc["scenes"] = json::array({{{"nodes", json::array({0})}}});
  w.doc["nodes"] = json::array({{{"name", m.name}, {"mesh", 0}}});
  json materials = json::array({{{"name", "Body"},
                                 {"pbrMetallicRoughness",
                                  {{"baseColorFactor", {1, 1, 1, 1}},
                                   {"metallicFactor", 0},
                                   {"roughnessFactor", 0.8}}}}});
  json primitives = json::array({w.Primitive(b.main, 0)});
  // An empty glow mesh gets neither a material nor a primitive. When there is one, Body is
  // material 0 and Glow is material 1, matching the numbers passed to Primitive.
  if (!b.glow.positions.empty()) {
    materials.push_back({{"name", "Glow"},
                         {"pbrMetallicRoughness",
                          {{"baseColorFactor", {1, 1, 1, 1}},
                           {"metallicFactor", 0},
                           {"roughnessFactor", 0.8}}},
                         {"emissiveFactor",
                          {b.glowColour.r, b.glowColour.g, b.glowColour.b}}});
    primitives.push_back(w.Primitive(b.glow, 1));
  }
  w.doc["materials"] = materials;
  w.doc["meshes"] = json::array({{{"name", m.name}, {"primitives", primitives}}});
  return w.Finish();
}

// ---------------------------------------------------------------------------------------------
// Reading back (tinygltf) for the check and the preview.

struct Loaded {
  std::vector<Vec3> pos, nrm;
  std::vector<Rgb> col;
  std::vector<uint32_t> idx;
  std::vector<Rgb> emissive;  // per vertex: the primitive's emissive factor
};

// Returns a pointer into the buffers of `g`, so it is valid only while `g` lives; ReadGlb copies
// everything out. T must match the accessor's component type, and elements are read as tightly
// packed, the layout GlbWriter writes.
template <typename T>
const T* AccessorData(const tinygltf::Model& g, int accessor, size_t& count) {
  const auto& a = g.accessors[static_cast<size_t>(accessor)];
  const auto& v = g.bufferViews[static_cast<size_t>(a.bufferView)];
  count = a.count;
  return reinterpret_cast<const T*>(g.buffers[static_cast<size_t>(v.buffer)].data.data() +
                                    v.byteOffset + a.byteOffset);
}

// Parses a .glb and checks it is a model of ours; the error names what is wrong.
std::optional<Loaded> ReadGlb(const std::vector<uint8_t>& bytes, std::string& error) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model g;
  std::string warn;
  if (!loader.LoadBinaryFromMemory(&g, &error, &warn, bytes.data(),
                                   static_cast<unsigned int>(bytes.size()))) {
    if (error.empty()) error = "not a glTF file";
    return std::nullopt;
  }
  if (g.meshes.empty()) {
    error = "no mesh";
    return std::nullopt;
  }
  Loaded out;
  // Only the first mesh is read, which is where WriteGlb puts every primitive.
  for (const auto& prim : g.meshes[0].primitives) {
    for (const char* attr : {"POSITION", "NORMAL", "COLOR_0"}) {
      if (!prim.attributes.count(attr)) {
        error = std::string("no ") + attr;
        return std::nullopt;
      }
    }
    const auto& ca = g.accessors[static_cast<size_t>(prim.attributes.at("COLOR_0"))];
    if (ca.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE || !ca.normalized ||
        ca.type != TINYGLTF_TYPE_VEC4) {
      error = "COLOR_0 is not normalised unsigned-byte VEC4";
      return std::nullopt;
    }
    size_t n = 0, nn = 0, nc = 0, ni = 0;
    const float* p = AccessorData<float>(g, prim.attributes.at("POSITION"), n);
    const float* q = AccessorData<float>(g, prim.attributes.at("NORMAL"), nn);
    const uint8_t* c = AccessorData<uint8_t>(g, prim.attributes.at("COLOR_0"), nc);
    if (nn != n || nc != n || prim.indices < 0) {
      error = "attribute counts differ";
      return std::nullopt;
    }
    // Stays black when the primitive has no material, so it adds nothing in the preview.
    Rgb em{0, 0, 0};
    if (prim.material >= 0) {
      const auto& ef = g.materials[static_cast<size_t>(prim.material)].emissiveFactor;
      if (ef.size() == 3)
        em = {static_cast<float>(ef[0]), static_cast<float>(ef[1]), static_cast<float>(ef[2])};
    }
    // Indices in a file count from zero within each primitive. Adding the number of vertices
    // already read moves them into the merged list: after a body of 1000 vertices, index 3 of the
    // glow primitive becomes 1003.
    const auto base = static_cast<uint32_t>(out.pos.size());
    for (size_t i = 0; i < n; ++i) {
      out.pos.push_back({p[3 * i], p[3 * i + 1], p[3 * i + 2]});
      out.nrm.push_back({q[3 * i], q[3 * i + 1], q[3 * i + 2]});
      out.col.push_back({c[4 * i] / 255.f, c[4 * i + 1] / 255.f, c[4 * i + 2] / 255.f});
      out.emissive.push_back(em);
    }
    const auto& ia = g.accessors[static_cast<size_t>(prim.indices)];
    if (ia.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
      const uint16_t* ix = AccessorData<uint16_t>(g, prim.indices, ni);
      for (size_t i = 0; i < ni; ++i) out.idx.push_back(base + ix[i]);
    } else {
      const uint32_t* ix = AccessorData<uint32_t>(g, prim.indices, ni);
      for (size_t i = 0; i < ni; ++i) out.idx.push_back(base + ix[i]);
    }
    // Checks just the indices this primitive added, after its vertices are in. Validate and
    // RenderView index the arrays without a check and rely on this.
    for (size_t i = out.idx.size() - ni; i < out.idx.size(); ++i) {
      if (out.idx[i] >= out.pos.size()) {
        error = "index out of range";
        return std::nullopt;
      }
    }
  }
  if (out.idx.size() % 3 != 0 || out.idx.empty()) {
    error = "no triangles";
    return std::nullopt;
  }
  return out;
}

// The model's own rules: size, winding, feet on the ground.
std::string Validate(const Loaded& m, bool ground) {
  const size_t tris = m.idx.size() / 3;
  if (tris > kMaxTriangles) return std::to_string(tris) + " triangles (at most " +
                                   std::to_string(kMaxTriangles) + ")";
  size_t agree = 0;
  for (size_t t = 0; t < tris; ++t) {
    const Vec3 a = m.pos[m.idx[3 * t]], b = m.pos[m.idx[3 * t + 1]], c = m.pos[m.idx[3 * t + 2]];
    const Vec3 n = m.nrm[m.idx[3 * t]] + m.nrm[m.idx[3 * t + 1]] + m.nrm[m.idx[3 * t + 2]];
    // Compares the face normal given by the winding with the sum of the vertex normals. Triangles
    // without area give 0 and count as agreeing.
    if (Dot(Cross(b - a, c - a), n) >= 0) ++agree;
  }
  // Integer form of "less than 97 percent": of 1000 triangles at least 970 must agree, which
  // leaves room for a few slivers with odd normals.
  if (agree * 100 < tris * 97) return "triangles do not wind counter-clockwise seen from outside";
  float minY = 1e9f;
  for (const Vec3& p : m.pos) minY = std::min(minY, p.y);
  // MeshModel moves the lowest vertex to 0, so the tolerance of 0.001 only has to absorb rounding.
  // Models with "ground": false skip this.
  if (ground && std::abs(minY) > 1e-3f) return "the feet are not on y = 0";
  return {};
}

// ---------------------------------------------------------------------------------------------
// Preview: an orthographic software rasteriser.

void RenderView(const Loaded& m, float yawDeg, float pitchDeg, Vec3 centre, float radius,
                int size, std::vector<uint8_t>& rgb, int stride, int x0, int y0 = 0) {
  const float yaw = yawDeg * 3.14159265f / 180, pitch = pitchDeg * 3.14159265f / 180;
  // Direction from the model to the camera. Yaw 0 looks at the side facing +z, yaw 90 at the side
  // facing +x, and a positive pitch looks down from above.
  const Vec3 toCam{std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
  const Vec3 fwd = toCam * -1.0f;
  // Needs a view that is not straight up or down, where the cross product with the y axis would
  // vanish. The callers stay at a pitch of 20 degrees or less.
  const Vec3 right = Normalised(Cross(fwd, {0, 1, 0}));
  const Vec3 up = Cross(right, fwd);
  // The light moves with the camera, from the viewer's upper left, so every view is lit alike.
  const Vec3 light = Normalised(toCam + right * -0.5f + up * 0.8f);
  std::vector<float> z(static_cast<size_t>(size * size), 1e9f);
  // Pixels per unit, with a margin of 5 percent around the bounding sphere. A tile of 256 and a
  // radius of 1 give 128 / 1.05, about 122 pixels per unit.
  const float s = static_cast<float>(size) * 0.5f / (radius * 1.05f);
  auto proj = [&](Vec3 p) {
    const Vec3 d = p - centre;
    // x and y are pixels within the tile, with y flipped to point down; z is the distance along
    // the view, smaller being nearer.
    return Vec3{size * 0.5f + Dot(d, right) * s, size * 0.5f - Dot(d, up) * s, Dot(d, fwd)};
  };
  for (size_t t = 0; t + 2 < m.idx.size(); t += 3) {
    const uint32_t i[3] = {m.idx[t], m.idx[t + 1], m.idx[t + 2]};
    const Vec3 a = proj(m.pos[i[0]]), b = proj(m.pos[i[1]]), c = proj(m.pos[i[2]]);
    // Screen y points down, so a counter-clockwise front face has a negative area here.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    // Drops back faces, and also triangles seen edge-on, whose zero area would be a divisor below.
    if (area >= 0) continue;
    // The pixel range is clamped to the tile, which keeps a triangle from spilling into
    // neighbouring tiles or outside the depth buffer.
    const int xa = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int xb = std::min(size - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int ya = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int yb = std::min(size - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = ya; y <= yb; ++y)
      for (int x = xa; x <= xb; ++x) {
        const float px = x + 0.5f, py = y + 0.5f;
        // Barycentric weights at the pixel centre. The edge products and the area are both
        // negative inside a front face, so the quotients come out positive there.
        const float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
        const float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
        const float w2 = 1 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        const float depth = a.z * w0 + b.z * w1 + c.z * w2;
        float& zz = z[static_cast<size_t>(y * size + x)];
        if (depth >= zz) continue;
        zz = depth;
        const Vec3 n = Normalised(m.nrm[i[0]] * w0 + m.nrm[i[1]] * w1 + m.nrm[i[2]] * w2);
        const Rgb col = {m.col[i[0]].r * w0 + m.col[i[1]].r * w1 + m.col[i[2]].r * w2,
                         m.col[i[0]].g * w0 + m.col[i[1]].g * w1 + m.col[i[2]].g * w2,
                         m.col[i[0]].b * w0 + m.col[i[1]].b * w1 + m.col[i[2]].b * w2};
        // The three corners belong to one primitive and share its emissive factor, so there is
        // nothing to interpolate.
        const Rgb em = m.emissive[i[0]];
        // The ambient share of 0.35 keeps surfaces facing away from the light visible. Full light
        // gives 1.1, and LinearToSrgb clamps the excess.
        const float lit = 0.35f + 0.75f * std::max(0.0f, Dot(n, light));
        uint8_t* px8 = &rgb[(static_cast<size_t>(y0 + y) * stride + x0 + x) * 3];
        px8[0] = static_cast<uint8_t>(LinearToSrgb(col.r * lit + em.r) * 255);
        px8[1] = static_cast<uint8_t>(LinearToSrgb(col.g * lit + em.g) * 255);
        px8[2] = static_cast<uint8_t>(LinearToSrgb(col.b * lit + em.b) * 255);
      }
  }
}

void BoundsOf(const Loaded& m, Vec3& lo, Vec3& hi) {
  lo = {1e9f, 1e9f, 1e9f};
  hi = {-1e9f, -1e9f, -1e9f};
  for (const Vec3& p : m.pos) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
}

// A sky gradient behind the views, `tile` pixels high per row of tiles.
void Sky(std::vector<uint8_t>& rgb, int width, int height, int tile) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      const int t = y % tile;
      p[0] = static_cast<uint8_t>(150 + t * 60 / tile);
      p[1] = static_cast<uint8_t>(190 + t * 40 / tile);
      p[2] = 225;
    }
}

// One picture of many models seen three-quarter from the front, each scaled to its tile.
bool Sheet(const std::vector<Loaded>& models, const fs::path& out) {
  constexpr int kTile = 160, kColumns = 9;
  // Rounds up so that a partly filled last row still gets its space: 10 models make (10 + 8) / 9 =
  // 2 rows.
  const int rows = (static_cast<int>(models.size()) + kColumns - 1) / kColumns;
  const int width = kTile * kColumns, height = kTile * rows;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  Sky(rgb, width, height, kTile);
  for (size_t i = 0; i < models.size(); ++i) {
    Vec3 lo, hi;
    BoundsOf(models[i], lo, hi);
    const int col = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
    // Half the diagonal of the bounding box is the radius of a sphere around the whole model, so
    // it fits its tile from any angle. Small and large models therefore appear at similar size.
    RenderView(models[i], 35, 20, (lo + hi) * 0.5f, Length(hi - lo) * 0.5f, kTile, rgb, width,
               col * kTile, row * kTile);
  }
  return stbi_write_png(out.string().c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

bool Preview(const Loaded& m, const std::string& label, const fs::path& out) {
  Vec3 lo, hi;
  BoundsOf(m, lo, hi);
  const Vec3 centre = (lo + hi) * 0.5f;
  const float radius = Length(hi - lo) * 0.5f;
  constexpr int kSize = 256, kViews = 4;
  std::vector<uint8_t> rgb(static_cast<size_t>(kSize * kSize * kViews) * 3);
  Sky(rgb, kSize * kViews, kSize, kSize);
  // Yaw and pitch of each view in degrees: front, side, back and three-quarter, placed from left
  // to right.
  const float views[kViews][2] = {{0, 5}, {90, 5}, {180, 15}, {35, 20}};
  for (int v = 0; v < kViews; ++v)
    RenderView(m, views[v][0], views[v][1], centre, radius, kSize, rgb, kSize * kViews, v * kSize);
  std::printf("%s: %zu triangles, %.2f x %.2f x %.2f m\n", label.c_str(), m.idx.size() / 3,
              hi.x - lo.x, hi.y - lo.y, hi.z - lo.z);
  return stbi_write_png(out.string().c_str(), kSize * kViews, kSize, 3, rgb.data(),
                        kSize * kViews * 3) != 0;
}

// ---------------------------------------------------------------------------------------------

std::vector<Recipe> LoadRecipes(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  // Directory iteration has no fixed order. Sorting keeps the messages and the places on the
  // contact sheet the same from run to run.
  std::sort(files.begin(), files.end());
  std::vector<Recipe> out;
  for (const fs::path& f : files) {
    std::ifstream in(f);
    Recipe r;
    r.path = f.string();
    try {
      // The last argument lets recipes contain comments; the one before it makes bad JSON throw,
      // so the path can be added to the message.
      r.doc = json::parse(in, nullptr, true, true);
    } catch (const json::exception& e) {
      throw RecipeError{r.path + ": " + e.what()};
    }
    // A shared base (no output of its own) is only included by others.
    if (!r.doc.contains("output") && !r.doc.contains("output@v")) continue;
    // "include": a base recipe (a path from the recipes folder) whose shapes come first and
    // whose colours, groups and other settings hold unless this recipe sets them.
    if (r.doc.contains("include")) {
      // The path counts from the recipes folder, not from the folder of the including file.
      const fs::path basePath = dir / r.doc["include"].get<std::string>();
      std::ifstream baseIn(basePath);
      if (!baseIn) throw RecipeError{r.path + ": cannot read " + basePath.string()};
      json base;
      try {
        base = json::parse(baseIn, nullptr, true, true);
      } catch (const json::exception& e) {
        throw RecipeError{basePath.string() + ": " + e.what()};
      }
      // Starts from the base and lays this recipe over it. Removal comes before the recipe's own
      // shapes are appended, so "remove" can only drop base shapes.
      json merged = base;
      // "remove": the ids of base shapes this recipe leaves out.
      if (r.doc.contains("remove")) {
        const auto gone = r.doc["remove"].get<std::vector<std::string>>();
        json kept = json::array();
        for (const json& s : merged["shapes"])
          if (std::find(gone.begin(), gone.end(), s.value("id", std::string())) == gone.end())
            kept.push_back(s);
        merged["shapes"] = kept;
      }
      for (auto it = r.doc.begin(); it != r.doc.end(); ++it) {
        if (it.key() == "remove") continue;
        if (it.key() == "shapes") {
          for (const json& s : *it) merged["shapes"].push_back(s);
        } else if ((it.key() == "colours" || it.key() == "groups") && merged.contains(it.key())) {
          // Merged entry by entry: if the base has colours "skin" and "eye" and the recipe sets
          // only "eye", "skin" still comes from the base. An entry with the same name is replaced
          // whole.
          for (auto g = it->begin(); g != it->end(); ++g) merged[it.key()][g.key()] = *g;
        } else {
          merged[it.key()] = *it;
        }
      }
      // Includes go one level deep; an "include" in the base is not followed.
      merged.erase("include");
      r.doc = std::move(merged);
    }
    r.versions = r.doc.value("versions", 1);
    r.replaced = r.doc.value("replaced", false);
    out.push_back(std::move(r));
  }
  return out;
}

// A file that cannot be opened yields no bytes rather than an error. Run's check relies on this to
// report a missing model.
std::vector<uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Geometry equal within a tolerance (another compiler may round the last bits differently).
bool Close(const Loaded& a, const Loaded& b) {
  // Vertices are compared by position in the list, so count and indices must match exactly before
  // the tolerances apply.
  if (a.pos.size() != b.pos.size() || a.idx != b.idx) return false;
  for (size_t i = 0; i < a.pos.size(); ++i) {
    if (Length(a.pos[i] - b.pos[i]) > 1e-3f) return false;
    // Summed over the three channels. One byte step is 1/255, about 0.004, so the limit allows
    // some 12 steps in total.
    if (std::abs(a.col[i].r - b.col[i].r) + std::abs(a.col[i].g - b.col[i].g) +
            std::abs(a.col[i].b - b.col[i].b) > 0.05f)
      return false;
  }
  return true;
}

// Loads the recipes, then takes each version through BuildModel, MeshModel and WriteGlb, reads the
// bytes back and validates them before the mode decides what happens to them. A recipe that cannot
// be built or a model that cannot be written stops the run at once. Other problems are counted, so
// one run reports them all. Returns 0 for success, 1 for failures and 2 for wrong usage.
int Run(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const bool check = mode == "--check", preview = mode == "--preview", sheet = mode == "--sheet";
  const int first = (check || preview || sheet) ? 2 : 1;
  if (argc < first + 2) {
    std::fprintf(stderr,
                 "usage: modelgen [--check | --preview | --sheet] <recipes folder> <models folder or sheet.png> [filter]\n");
    return 2;
  }
  const fs::path recipes = argv[first], models = argv[first + 1];
  const std::string filter = argc > first + 2 ? argv[first + 2] : "";
  int failures = 0, written = 0;
  std::vector<Loaded> sheetModels;
  uintmax_t total = 0;
  for (const Recipe& recipe : LoadRecipes(recipes)) {
    for (int v = 1; v <= recipe.versions; ++v) {
      Model model;
      try {
        model = BuildModel(recipe, v);
      } catch (const RecipeError& e) {
        std::fprintf(stderr, "modelgen: %s (version %d): %s\n", recipe.path.c_str(), v,
                     e.message.c_str());
        return 1;
      } catch (const json::exception& e) {
        std::fprintf(stderr, "modelgen: %s (version %d): %s\n", recipe.path.c_str(), v, e.what());
        return 1;
      }
      const fs::path target = models / model.file;
      // The file name is known only once the model is built, so a broken recipe stops the run even
      // if the filter would have skipped it.
      if (!filter.empty() && model.file.find(filter) == std::string::npos) continue;
      if (recipe.replaced) {
        // An artist's model: only its validity is checked.
        std::string error;
        const auto loaded = ReadGlb(ReadFile(target), error);
        if (check && !loaded) {
          std::fprintf(stderr, "modelgen: %s: %s\n", target.string().c_str(), error.c_str());
          ++failures;
        }
        // Leaves before any generating or writing in every mode, so the artist's file is never
        // overwritten, and its size is not added to the total.
        continue;
      }
      const std::vector<uint8_t> bytes = WriteGlb(model, MeshModel(model));
      std::string error;
      // Checks the finished bytes rather than the mesh in memory, so mistakes in the writer are
      // found as well.
      const auto loaded = ReadGlb(bytes, error);
      if (loaded) error = Validate(*loaded, model.ground);
      if (!error.empty()) {
        std::fprintf(stderr, "modelgen: %s: %s\n", model.file.c_str(), error.c_str());
        ++failures;
        // Outside preview a failing model is neither written nor compared. Even a preview needs
        // data that could be read, so past this line `loaded` holds a value.
        if (!preview || !loaded) continue;  // a preview still shows what is wrong
      }
      if (sheet) {
        sheetModels.push_back(*loaded);
      } else if (preview) {
        fs::create_directories(models);
        if (!Preview(*loaded, model.file, models / (model.name + ".png"))) ++failures;
      } else if (check) {
        total += bytes.size();
        const std::vector<uint8_t> committed = ReadFile(target);
        // Equal bytes settle it cheaply. Only when they differ is the stored file parsed and
        // compared with tolerances.
        if (committed == bytes) continue;
        if (committed.empty()) {
          std::fprintf(stderr, "modelgen: %s is missing (run the models target)\n",
                       target.string().c_str());
          ++failures;
          continue;
        }
        std::string readError;
        const auto old = ReadGlb(committed, readError);
        if (!old || !Close(*old, *loaded)) {
          std::fprintf(stderr, "modelgen: %s differs from its recipe %s (run the models target)\n",
                       target.string().c_str(), recipe.path.c_str());
          ++failures;
        }
      } else {
        // The recipe's output may name subfolders that do not exist yet.
        fs::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Also catches a file that could not be opened, since the stream is then already in a
        // failed state.
        if (!out) {
          std::fprintf(stderr, "modelgen: cannot write %s\n", target.string().c_str());
          return 1;
        }
        ++written;
        total += bytes.size();
        std::printf("%s: %d triangles, %zu bytes\n", model.file.c_str(),
                    loaded->idx.size() > 0 ? static_cast<int>(loaded->idx.size() / 3) : 0,
                    bytes.size());
      }
    }
  }
  // In this mode the second path is the PNG file itself, not a folder, and it is written once
  // after all models are collected.
  if (sheet && !Sheet(sheetModels, models)) {
    std::fprintf(stderr, "modelgen: cannot write %s\n", models.string().c_str());
    ++failures;
  }
  if (total > kMaxTotalBytes) {
    std::fprintf(stderr, "modelgen: the models take %ju bytes (at most %ju)\n", total,
                 kMaxTotalBytes);
    ++failures;
  }
  if (!check && !preview && !sheet) std::printf("modelgen: wrote %d models, %ju bytes\n", written, total);
  return failures == 0 ? 0 : 1;
}

}  // namespace

// Catches what Run lets through, such as errors from LoadRecipes or from the file system, and
// turns them into a message and exit code 1.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const RecipeError& e) {
    std::fprintf(stderr, "modelgen: %s\n", e.message.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "modelgen: %s\n", e.what());
    return 1;
  }
}
