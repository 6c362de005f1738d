#include "engine/render/model_asset.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/temp_dir.h"

using namespace eng;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Component type codes from the glTF standard; each must agree with the element type of the vector
// handed to the accessor builder.
constexpr int kFloat = 5126, kUByte = 5121, kUShort = 5123, kUInt = 5125;

// Encodes three bytes at a time into four characters and pads the remainder with equals signs. A
// lone "A" (65) gives the six-bit groups 16 and 16, hence "QQ==".
std::string Base64(const std::string& in) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    // The casts to uint8_t matter: where char is signed, a byte above 127 would otherwise
    // sign-extend and corrupt the neighbouring groups.
    uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
    out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], t[v & 63]};
  }
  if (i + 1 == in.size()) {
    uint32_t v = uint8_t(in[i]) << 16;
    out += {t[v >> 18], t[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == in.size()) {
    uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
    out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], '='};
  }
  return out;
}

// A glTF document under construction: one buffer, views and accessors appended to it.
struct Gltf {
  // Holds everything except the "buffers" entry, which is added to a copy on output because its
  // form depends on the container.
  json doc = {{"asset", {{"version", "2.0"}}}};
  // The single binary buffer; view offsets count from its start, so bytes may be appended but not
  // inserted or removed.
  std::string bin;

  // Appends the values as a new buffer view with one accessor over it and returns the accessor's
  // index for use in the JSON. The count is in elements, not components: nine floats of type VEC3
  // have a count of 3. The padding before each view keeps its offset a multiple of four, which
  // satisfies the alignment of all the component types used here.
  template <class T>
  int Accessor(const std::vector<T>& values, int componentType, const char* type, size_t count,
               bool normalized = false) {
    while (bin.size() % 4) bin.push_back('\0');
    const size_t offset = bin.size();
    bin.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
    // Appending to a key that does not exist yet creates the array, so the first call needs no
    // setup.
    doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset},
                                  {"byteLength", values.size() * sizeof(T)}});
    json a = {{"bufferView", doc["bufferViews"].size() - 1}, {"componentType", componentType},
              {"count", count}, {"type", type}};
    if (normalized) a["normalized"] = true;
    doc["accessors"].push_back(a);
    return static_cast<int>(doc["accessors"].size()) - 1;
  }
  // A .gltf with the buffer as a data URI (or `uri` when given).
  std::string Text(const std::string& uri = "") {
    // Works on a copy, so one document can be written several times, with different URIs or in
    // both containers.
    json d = doc;
    d["buffers"] = json::array({{{"byteLength", bin.size()},
                                 {"uri", uri.empty() ? "data:application/octet-stream;base64," + Base64(bin) : uri}}});
    return d.dump();
  }
  // A .glb with the buffer in its BIN chunk.
  std::string Glb() {
    json d = doc;
    d["buffers"] = json::array({{{"byteLength", bin.size()}}});
    std::string js = d.dump();
    while (js.size() % 4) js.push_back(' ');
    // Chunks are padded to four bytes while the buffer's byteLength keeps the true size: the
    // triangle's 36 + 12 + 6 = 54 bytes become a 56-byte chunk.
    std::string b = bin;
    while (b.size() % 4) b.push_back('\0');
    // Copies the integer in host byte order; the format wants little-endian, so this relies on a
    // little-endian machine.
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // A 12-byte file header, then an 8-byte header before each of the two padded chunks.
    const uint32_t total = 12 + 8 + static_cast<uint32_t>(js.size()) + 8 + static_cast<uint32_t>(b.size());
    return "glTF" + u32(2) + u32(total) + u32(static_cast<uint32_t>(js.size())) + "JSON" + js +
           u32(static_cast<uint32_t>(b.size())) + "BIN" + std::string(1, '\0') + b;
  }
};

// A triangle front-facing towards glTF's +Z (counter-clockwise seen from there), red through its
// vertex colours, at node "Head" (translated by (1, 0, 0)) under root node "Body" (up by 2).
Gltf TwoNodeTriangle() {
  Gltf g;
  const int pos = g.Accessor(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}, kFloat, "VEC3", 3);
  // Normalized bytes map 0..255 to 0..1. Only the last vertex has alpha 128, so a test can tell
  // that alpha is read per vertex.
  const int col = g.Accessor(std::vector<uint8_t>{255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 128},
                             kUByte, "VEC4", 3, true);
  const int idx = g.Accessor(std::vector<uint16_t>{0, 1, 2}, kUShort, "SCALAR", 3);
  g.doc["meshes"] = json::array(
      {{{"name", "Tri"},
        {"primitives", json::array({{{"attributes", {{"POSITION", pos}, {"COLOR_0", col}}},
                                     {"indices", idx}, {"material", 0}}})}}});
  g.doc["materials"] = json::array(
      {{{"name", "Skin"},
        {"pbrMetallicRoughness", {{"baseColorFactor", {1.0, 1.0, 0.5, 1.0}}}},
        {"emissiveFactor", {0.0, 0.25, 0.0}}}});
  // Children are given by index: node 1 hangs under node 0, and the scene lists only the root.
  g.doc["nodes"] = json::array({{{"name", "Body"}, {"translation", {0, 2, 0}}, {"children", {1}}},
                                {{"name", "Head"}, {"translation", {1, 0, 0}}, {"mesh", 0}}});
  g.doc["scenes"] = json::array({{{"nodes", {0}}}});
  g.doc["scene"] = 0;
  return g;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  // The temporary stream is flushed and closed at the end of the statement, so the file is
  // complete before a loader opens it.
  std::ofstream(path, std::ios::binary) << bytes;
}

bool Near(Vector3 a, Vector3 b) { return (a - b).magnitude() < 1e-5f; }

// Gives each test a fresh engine and its own temporary folder as the resource root. Warnings are
// read from a running count, so tests compare it before and after a load instead of expecting a
// fixed number.
class ModelAssetTest : public ::testing::Test {
 protected:
  void SetUp() override { Resources::SetRoot(dir.path()); }
  // Moves the root to a subfolder that these tests never create, so later loads do not resolve
  // into this test's folder.
  void TearDown() override { Resources::SetRoot(dir.path() + "/gone"); }
  int Warnings() const { return Log::Count(LogLevel::Warning); }
  Engine engine;
  TempDir dir{"gs-models"};
};

}  // namespace

TEST_F(ModelAssetTest, TextAndBinaryFilesLoadMirroredWithColoursHierarchyAndBounds) {
  Gltf g = TwoNodeTriangle();
  WriteFile(dir.file("models/a.gltf"), g.Text());
  WriteFile(dir.file("models/b.glb"), g.Glb());
  for (const char* path : {"models/a", "models/b"}) {
    SCOPED_TRACE(path);
    const int before = Warnings();
    std::shared_ptr<ModelAsset> m = Resources::Load<ModelAsset>(path);
    ASSERT_TRUE(m);
    EXPECT_EQ(Warnings(), before);
    EXPECT_FALSE(m->standIn);
    // Skips the seven characters of "models/"; the asset is named after the file without folder or
    // extension.
    EXPECT_EQ(m->name, std::string(path).substr(7));
    ASSERT_EQ(m->meshes.size(), 1u);
    ASSERT_EQ(m->materials.size(), 1u);
    const MeshData& d = m->meshes[0]->data();
    ASSERT_EQ(d.vertices.size(), 3u);
    // The source vertex is (1, 0, 0). Mirroring x alone would turn the triangle's face round, so
    // the normal is checked as well.
    EXPECT_TRUE(Near(d.vertices[1], {-1, 0, 0})) << "x is negated";
    EXPECT_TRUE(Near(d.vertices[2], {0, 1, 0}));
    ASSERT_EQ(d.colors.size(), 3u);
    EXPECT_FLOAT_EQ(d.colors[0].r, 1.0f);
    EXPECT_FLOAT_EQ(d.colors[0].g, 0.0f);
    // The alpha byte 128 arrives as 128/255, about 0.502.
    EXPECT_NEAR(d.colors[2].a, 128 / 255.0f, 1e-6);
    // The normal of a triangle facing glTF's +Z still faces +Z: the model's front is kept.
    ASSERT_EQ(d.normals.size(), 3u);
    EXPECT_TRUE(Near(d.normals[0], {0, 0, 1})) << d.normals[0].x << " " << d.normals[0].z;
    EXPECT_FLOAT_EQ(m->materials[0]->color.b, 0.5f);
    EXPECT_TRUE(m->materials[0]->emissionEnabled());
    EXPECT_FLOAT_EQ(m->materials[0]->emissionColor.g, 0.25f);

    ASSERT_EQ(m->nodes.size(), 2u);
    EXPECT_EQ(m->nodes[0].name, "Body");
    EXPECT_EQ(m->nodes[0].parent, -1);
    EXPECT_TRUE(m->nodes[0].meshes.empty());
    EXPECT_EQ(m->nodes[1].name, "Head");
    EXPECT_EQ(m->nodes[1].parent, 0);
    EXPECT_EQ(m->nodes[1].meshes, std::vector<int>{0});
    EXPECT_TRUE(Near(m->nodes[1].position, {-1, 0, 0}));
    // The triangle spans x -1..0, y 0..1 in its node; the nodes move it by (-1, 2, 0).
    EXPECT_TRUE(Near(m->bounds.min(), {-2, 2, 0})) << m->bounds.min().x;
    EXPECT_TRUE(Near(m->bounds.max(), {-1, 3, 0}));
    // Compares pointers: a second load must return the same object, not an equal one.
    EXPECT_EQ(Resources::Load<ModelAsset>(path), m) << "cached";
  }
}

TEST_F(ModelAssetTest, NodeRotationsAndMatricesAreMirroredLikePositions) {
  // glTF: 90 degrees about +Y turns +Z into +X. Mirrored, it must turn +Z into -X.
  const float s = std::sqrt(0.5f);
  Gltf g = TwoNodeTriangle();
  // A quaternion in x, y, z, w order: for 90 degrees the sine and cosine of the 45-degree half
  // angle are both the square root of 0.5.
  g.doc["nodes"][0] = {{"name", "Body"}, {"rotation", {0, s, 0, s}}, {"children", {1}}};
  // Column-major: a translation by (3, 4, 5) and the same 90-degree turn about +Y.
  g.doc["nodes"][1]["matrix"] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 3, 4, 5, 1};
  // glTF does not allow a node to carry both a matrix and a separate translation.
  g.doc["nodes"][1].erase("translation");
  std::string error;
  auto m = ParseModel(g.Text(), "", "r", &error);
  ASSERT_TRUE(m) << error;
  EXPECT_TRUE(Near(m->nodes[0].rotation * Vector3::forward(), {-1, 0, 0}));
  EXPECT_TRUE(Near(m->nodes[1].position, {-3, 4, 5}));
  EXPECT_TRUE(Near(m->nodes[1].rotation * Vector3::forward(), {-1, 0, 0}));
  // The mirroring must go into position and rotation; a negative scale here would mean it had
  // leaked into the decomposed matrix.
  EXPECT_TRUE(Near(m->nodes[1].scale, Vector3::one()));
}

TEST_F(ModelAssetTest, IndexWidthsAndNonIndexedTrianglesAllLoad) {
  struct Case {
    const char* name;
    int componentType;  // 0: no indices
  };
  for (const Case& c : {Case{"uint8", kUByte}, Case{"uint16", kUShort}, Case{"uint32", kUInt},
                        Case{"none", 0}}) {
    SCOPED_TRACE(c.name);
    Gltf g = TwoNodeTriangle();
    // This reference stays usable while accessors are added, because they go into other arrays of
    // the document.
    auto& prim = g.doc["meshes"][0]["primitives"][0];
    // Appends a new accessor and redirects the primitive to it; the original index accessor
    // remains in the document unused.
    if (c.componentType == kUByte) prim["indices"] = g.Accessor(std::vector<uint8_t>{2, 1, 0}, kUByte, "SCALAR", 3);
    if (c.componentType == kUInt) prim["indices"] = g.Accessor(std::vector<uint32_t>{2, 1, 0}, kUInt, "SCALAR", 3);
    // Without indices the three vertices are taken in order, which still makes one triangle.
    if (c.componentType == 0) prim.erase("indices");
    std::string error;
    auto m = ParseModel(g.Glb(), "", "i", &error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->meshes[0]->triangleCount(), 1);
  }
}

// Each broken file gives the stand-in after exactly one warning, and no crash (the engine tests
// also run under ASan and UBSan).
TEST_F(ModelAssetTest, BrokenFilesGiveTheStandInAfterOneWarning) {
  struct Case {
    const char* name;
    std::string file;  // written as models/<name>.gltf or .glb; "" writes nothing
    bool glb;
    const char* why;   // part of the warning
  };
  Gltf good = TwoNodeTriangle();
  const std::string glb = good.Glb();
  // Starts each case from a fresh valid document, so the one edit is the only defect and cases do
  // not affect each other.
  auto edited = [](auto edit) {
    Gltf g = TwoNodeTriangle();
    edit(g);
    return g;
  };
  // Each entry breaks a single rule. For example, an accessor count of 30 needs 30 * 12 = 360
  // bytes from a 36-byte view, and mode 1 turns the primitive into lines, leaving no triangle to
  // load.
  std::vector<Case> cases = {
      {"truncated", glb.substr(0, glb.size() - 20), true, "not a valid glTF"},
      {"garbage", std::string(300, '\x7f'), false, "not a valid glTF"},
      {"empty", "", true, "empty"},
      {"bad_json", R"({"asset": {"version": "2.0"}, "nodes": [)", false, "not a valid glTF"},
      {"accessor_past_end",
       edited([](Gltf& g) { g.doc["accessors"][0]["count"] = 30; }).Text(), false,
       "reads past the end"},
      {"view_past_buffer",
       edited([](Gltf& g) { g.doc["bufferViews"][0]["byteLength"] = 4000; }).Glb(), true,
       "past the end"},
      {"index_out_of_range",
       edited([](Gltf& g) {
         // The mesh has three vertices, so 0 to 2 are the valid indices and 7 must be rejected
         // before it is used for a lookup.
         g.doc["meshes"][0]["primitives"][0]["indices"] =
             g.Accessor(std::vector<uint16_t>{0, 1, 7}, kUShort, "SCALAR", 3);
       }).Text(),
       false, "index 7 is out of range"},
      {"dotdot_uri", edited([](Gltf&) {}).Text("../secret.bin"), false, "leaves the model's folder"},
      {"absolute_uri", edited([](Gltf&) {}).Text("/etc/passwd"), false, "leaves the model's folder"},
      {"http_uri", edited([](Gltf&) {}).Text("http://example.com/a.bin"), false, "not a file name"},
      {"missing_buffer", edited([](Gltf&) {}).Text("gone.bin"), false, "No such file"},
      {"cyclic_nodes", edited([](Gltf& g) { g.doc["nodes"][1]["children"] = {0}; }).Text(), false,
       "reached twice"},
      {"no_triangles", edited([](Gltf& g) { g.doc["meshes"][0]["primitives"][0]["mode"] = 1; }).Text(),
       false, "no triangles"},
      {"float_indices",
       edited([](Gltf& g) { g.doc["accessors"][2]["componentType"] = kFloat; }).Text(), false,
       "component type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = std::string("models/") + c.name;
    // A file is created for every case; the one with empty contents becomes a zero-length file,
    // which fails differently from a missing one.
    WriteFile(dir.file(path + (c.glb ? ".glb" : ".gltf")), c.file);
    const int before = Warnings();
    std::shared_ptr<const ModelAsset> m = LoadModel(path);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->standIn);
    EXPECT_EQ(m->name, c.name);
    EXPECT_EQ(Warnings(), before + 1);
    EXPECT_TRUE(LoadModel(path)->standIn);
    EXPECT_EQ(Warnings(), before + 1) << "one warning per path";
    // The reason is in the line (checked through the parser, which the loader reports).
    std::string error;
    // Reads the same file without the loader, since the warning count alone does not show which
    // check fired.
    ReadModelFile(dir.file(path + (c.glb ? ".glb" : ".gltf")), &error);
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

TEST_F(ModelAssetTest, DirectoriesAndMissingModelsGiveTheStandIn) {
  fs::create_directories(dir.file("models/folder.glb"));
  // Opening a FIFO for reading normally blocks until a writer appears, so a loader that did not
  // check the file type first would hang here instead of failing.
  ASSERT_EQ(mkfifo(dir.file("models/pipe.glb").c_str(), 0600), 0);
  for (const char* path : {"models/folder", "models/pipe", "models/nothing", "../escape"}) {
    SCOPED_TRACE(path);
    const int before = Warnings();
    auto m = LoadModel(path);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->standIn);
    EXPECT_EQ(Warnings(), before + 1);
  }
  std::string error;
  EXPECT_FALSE(ReadModelFile(dir.file("models/pipe.glb"), &error));
  EXPECT_NE(error.find("FIFO"), std::string::npos) << error;
}

TEST_F(ModelAssetTest, ExternalBuffersAreReadFromTheModelsFolderOnly) {
  Gltf g = TwoNodeTriangle();
  WriteFile(dir.file("models/ext/tri.bin"), g.bin);
  WriteFile(dir.file("models/ext/tri.gltf"), g.Text("tri.bin"));
  // A relative path into a subfolder is accepted, because it stays inside the model's folder.
  WriteFile(dir.file("models/ext/sub.gltf"), g.Text("parts/tri.bin"));
  WriteFile(dir.file("models/ext/parts/tri.bin"), g.bin);
  for (const char* path : {"models/ext/tri", "models/ext/sub"}) {
    SCOPED_TRACE(path);
    auto m = LoadModel(path);
    EXPECT_FALSE(m->standIn);
  }
  // From memory without a folder, no file is read at all.
  std::string error;
  // The empty second argument means there is no folder to resolve against, so even a plain file
  // name must be refused.
  EXPECT_FALSE(ParseModel(g.Text("tri.bin"), "", "x", &error));
  EXPECT_NE(error.find("only embedded"), std::string::npos) << error;
}

TEST_F(ModelAssetTest, InstantiateBuildsTheTreeWithSharedMaterials) {
  Gltf g = TwoNodeTriangle();
  // A second primitive on the head: the node then holds one child per mesh.
  auto& prims = g.doc["meshes"][0]["primitives"];
  // The copy uses the same accessors but still becomes a mesh of its own, at index 1.
  prims.push_back(prims[0]);
  std::string error;
  auto m = ParseModel(g.Text(), "", "Dino", &error);
  ASSERT_TRUE(m) << error;
  GameObject* a = InstantiateModel(*m, nullptr);
  // The optional last argument replaces the model's name on the root object.
  GameObject* b = InstantiateModel(*m, nullptr, "Copy");
  EXPECT_EQ(a->name, "Dino");
  EXPECT_EQ(b->name, "Copy");
  Transform* body = a->transform()->Find("Body");
  ASSERT_TRUE(body);
  Transform* head = body->Find("Head");
  ASSERT_TRUE(head);
  // The world position adds up the chain: (0, 2, 0) from the body plus the mirrored (-1, 0, 0) of
  // the head.
  EXPECT_TRUE(Near(head->position(), {-1, 2, 0}));
  // With several meshes the node itself has no renderer; each mesh gets its own child object.
  EXPECT_FALSE(head->gameObject()->GetComponent<MeshRenderer>());
  ASSERT_EQ(head->childCount(), 2);
  auto* r0 = head->GetChild(0)->gameObject()->GetComponent<MeshRenderer>();
  auto* rb = b->transform()->Find("Body")->Find("Head")->GetChild(0)->gameObject()->GetComponent<MeshRenderer>();
  ASSERT_TRUE(r0 && rb);
  // Pointer equality through the shared accessor, which must not give either copy a material of
  // its own.
  EXPECT_EQ(r0->sharedMaterial(), rb->sharedMaterial()) << "copies share materials";
  EXPECT_EQ(head->GetChild(1)->gameObject()->GetComponent<MeshFilter>()->mesh, m->meshes[1]);
}

TEST_F(ModelAssetTest, StandInStandsOnTheGroundAndIsOneMetre) {
  auto m = StandInModel("x");
  EXPECT_TRUE(m->standIn);
  // The box is centred in x and z, but its lowest y is 0, so placing it at ground level leaves
  // nothing buried.
  EXPECT_TRUE(Near(m->bounds.min(), {-0.5f, 0, -0.5f}));
  EXPECT_TRUE(Near(m->bounds.max(), {0.5f, 1, 0.5f}));
  GameObject* go = InstantiateModel(*m, nullptr);
  EXPECT_TRUE(go->transform()->GetChild(0)->gameObject()->GetComponent<MeshRenderer>());
}

// ---------------------------------------------------------------------------------------------
// Drawn: an offscreen window and the GL renderer (skipped where no GL context can be made).

namespace {

// A 2 x 2 quad in glTF's XY plane, counter-clockwise seen from glTF's +Z (its front), red only
// through its vertex colours (the material is white).
Gltf RedQuad() {
  Gltf g;
  const int pos = g.Accessor(std::vector<float>{-1, 0, 0, 1, 0, 0, 1, 2, 0, -1, 2, 0}, kFloat, "VEC3", 4);
  // Three-component float colours, unlike the triangle's normalized four-byte ones, so the other
  // colour layout is covered too.
  const int col = g.Accessor(std::vector<float>{1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}, kFloat, "VEC3", 4);
  // Two triangles sharing the diagonal from corner 0 to corner 2, both with the same winding.
  const int idx = g.Accessor(std::vector<uint32_t>{0, 1, 2, 0, 2, 3}, kUInt, "SCALAR", 6);
  g.doc["meshes"] = json::array(
      {{{"primitives", json::array({{{"attributes", {{"POSITION", pos}, {"COLOR_0", col}}},
                                     {"indices", idx}}})}}});
  g.doc["nodes"] = json::array({{{"name", "Quad"}, {"mesh", 0}}});
  return g;
}

// Sets up an engine and an offscreen window for each drawing test. The render settings are global,
// so they are reset on both sides of a test to keep one test's sky out of the next.
class ModelRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RenderSettings::Reset();
    engine_ = std::make_unique<Engine>();
    std::string why;
    // A skip here bypasses the test body, but GoogleTest still runs the teardown, which must
    // therefore cope with a window that failed to open.
    if (!gl_.Open(120, 200, &why)) GTEST_SKIP() << why;
  }
  void TearDown() override {
    // The window and its renderer are closed while the engine still exists.
    gl_.Close();
    engine_.reset();
    RenderSettings::Reset();
  }
  Color Center() {
    // A fatal assertion cannot be used in a function that returns a value, so a failed read is
    // recorded and the pixel is still returned.
    EXPECT_TRUE(gl_.RenderAndRead());
    return gl_.Px(gl_.width() / 2.0f, gl_.height() / 2.0f);
  }
  std::unique_ptr<Engine> engine_;
  OffscreenGl gl_;
};

}  // namespace

// The glTF front face is drawn for a camera in front of the model (on its +Z side) and culled
// from behind; the vertex colour reaches the screen.
TEST_F(ModelRenderTest, AVertexColouredQuadReadsRedFromTheFrontOnly) {
  // Sky and ground are both blue, so where the quad is culled the centre pixel fails the red test
  // whichever part of the sky is behind it.
  auto sky = Material::Create("Sky", Color(0, 0, 1));
  sky->SetColor("_GroundColor", Color(0, 0, 1));
  RenderSettings::skybox = sky;
  std::string error;
  auto model = ParseModel(RedQuad().Glb(), "", "Quad", &error);
  ASSERT_TRUE(model) << error;
  InstantiateModel(*model, nullptr);
  GameObject* camGo = GameObject::Create("Camera");
  camGo->tag = "MainCamera";
  Camera* cam = camGo->AddComponent<Camera>();
  GameObject* sun = GameObject::Create("Sun");
  Light* light = sun->AddComponent<Light>();
  struct Side {
    const char* name;
    float z, yaw;
    bool red;
  };
  // From z = 4 a yaw of 180 looks towards -Z, and from z = -4 a yaw of 0 looks towards +Z, so both
  // cameras face the quad.
  for (const Side& s : {Side{"front", 4, 180, true}, Side{"back", -4, 0, false}}) {
    SCOPED_TRACE(s.name);
    // Height 1 is the middle of the quad, which spans y from 0 to 2, so it covers the centre
    // pixel.
    cam->transform()->SetPosition({0, 1, s.z});
    cam->transform()->SetEulerAngles({0, s.yaw, 0});
    light->transform()->SetEulerAngles({0, s.yaw, 0});  // lit along the view
    engine_->Frame(1.0 / 64.0);
    const Color c = Center();
    // Wide thresholds leave room for shading while still ruling out the blue background and a
    // white quad that lost its vertex colours.
    const bool red = c.r > 0.5f && c.g < 0.25f && c.b < 0.25f;
    EXPECT_EQ(red, s.red) << c.r << " " << c.g << " " << c.b;
  }
}

// Copies of a model share its meshes: twenty copies of a two-mesh model are two instanced draws
// (plus the sky), whatever their per-object colours.
TEST_F(ModelRenderTest, CopiesOfAModelDrawInstanced) {
  Gltf g = RedQuad();
  auto& prims = g.doc["meshes"][0]["primitives"];
  prims.push_back(prims[0]);
  prims[1].erase("indices");  // a second, different mesh
  prims[1]["attributes"]["POSITION"] =
      g.Accessor(std::vector<float>{-1, 0, 0, 1, 0, 0, 1, 2, 0}, kFloat, "VEC3", 3);
  // The colour accessor has four entries and this mesh only three vertices, so the attribute is
  // dropped to keep the counts equal.
  prims[1]["attributes"].erase("COLOR_0");
  std::string error;
  auto model = ParseModel(g.Text(), "", "Pair", &error);
  ASSERT_TRUE(model) << error;
  ASSERT_EQ(model->meshes.size(), 2u);
  GameObject* camGo = GameObject::Create("Camera");
  camGo->tag = "MainCamera";
  camGo->AddComponent<Camera>();
  camGo->transform()->SetPosition({0, 1, 30});
  camGo->transform()->SetEulerAngles({0, 180, 0});
  for (int i = 0; i < 20; ++i) {
    GameObject* copy = InstantiateModel(*model, nullptr);
    // Five columns and four rows, 2.5 apart: copy 7 is in column 2 and row 1, at (0, -1.5, 0). The
    // camera at z = 30 looks at this grid from its front.
    copy->transform()->SetPosition({static_cast<float>(i % 5) * 2.5f - 5.0f, static_cast<float>(i / 5) * 2.5f - 4.0f, 0});
    if (i % 2) {
      // Goes from the copy's root to the quad node and then to its first mesh child. Every second
      // copy gets a green first mesh, so the draws must batch across different colours.
      copy->transform()->GetChild(0)->GetChild(0)->gameObject()->GetComponent<MeshRenderer>()->material()->color =
          Color::green();
    }
  }
  engine_->Frame(1.0 / 64.0);
  gl_.renderer().RenderNow();
  // Twenty copies of two meshes make 40 instances; the sky adds to the draw calls but not to this
  // count.
  EXPECT_EQ(gl_.renderer().stats().instances, 40);
  EXPECT_EQ(gl_.renderer().stats().drawCalls, 3) << "the sky and one draw per mesh";
}
