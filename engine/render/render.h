// engine/render: the render model (materials, meshes, cameras, lights, fog, sky, 3D text), the
// renderers (a null one for headless runs, a GL one) and the desktop window. The frame loop
// that drives the window is in engine/runtime/window_loop.h.
//
// Contract
// - The model part needs no GL and works headless: MeshRenderer, Camera, Light and TextMesh are
//   plain components; Camera::main() and the screen/world conversions are pure math.
// - Materials are shared through std::shared_ptr. MeshRenderer::material() gives the renderer its
//   own copy on first use (named "<name> (Instance)") and returns it from then on;
//   sharedMaterial() is the shared one, and changing it changes every renderer that shares it.
// - Camera::main() is the enabled camera (on an active object) tagged "MainCamera" with the
//   highest depth, the first enabled one on ties. The GL renderer draws the enabled camera with
//   the highest depth (a MainCamera-tagged one wins ties), so enabling a camera with a higher
//   depth switches the view. No camera: only the sky (or the clear colour) and the UI are drawn.
// - Lighting is one directional light (the first enabled Light; with none, a default sun from
//   Euler(50, -30, 0)) with wrapped diffuse ((cos + 0.3) / 1.3, so the shadow side is not black),
//   plus a hemisphere ambient: RenderSettings::ambientLight times (1.1, 1.1, 1.15) from above and
//   (0.7, 0.62, 0.5) from below, blended by the normal's height; plus a soft rim on faces seen
//   edge-on that do not face up; plus the material's emission colour when its "_EMISSION"
//   keyword is on. The drawn colour is vertex colour (MeshData::colors) x material colour x
//   texture. Colours are used as given (no gamma conversion).
// - Fog (RenderSettings) uses the distance from the camera: Linear between fogStartDistance and
//   fogEndDistance, Exponential exp(-d*density), ExponentialSquared exp(-(d*density)^2). The sky
//   is not fogged. The sky is a vertical gradient by the view direction's height: the skybox
//   material's colour ("_Color") above, "_GroundColor" (or "_SkyTint") below, the horizon half
//   way; a camera with SolidColor clear flags shows its backgroundColor instead.
// - The GL renderer applies the procedural animation pose (engine/render/pose.h) of an object's
//   Animator at draw time; it never writes a Transform.
// - Renderer::Current() is the newest live renderer (null when none); Engine::Frame renders
//   through it once per frame. Render() draws at most once per engine frame (a second call in
//   the same frame does nothing); RenderNow() always draws. The GL
//   renderer draws the sky, the opaque meshes (one instanced draw per mesh and texture; colour,
//   emission and uv offset/scale are per instance), meshes whose colour alpha is below 1
//   (blended, back to front), the particles (one draw per system), the 3D texts (one draw) and
//   then UISystem::DrawList (one draw per run of items sharing a texture). Meshes outside the
//   view are skipped. Sprite pixels are uploaded once per Sprite object: treat them as fixed.
// - Text uses one font, the setting "render.font" (DejaVu Sans by default; Text::font is not
//   read); glyphs are cached per pixel size, style and code point, and a code point the font
//   lacks (an emoji, say) is drawn as '?'.
// - Window, GLRenderer and SaveScreenshot need SDL video and a GL context; everything fails
//   with one log line and a false/empty result when they are not available, and nothing throws.
// - Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

namespace eng {

class InputSystem;
class VideoPlayer;
struct Sprite;

// ---------------------------------------------------------------------------------------------
// Materials and meshes.

class Material {
 public:
  std::string name = "Material";
  Color color = Color::white();               // "_Color"
  Color emissionColor = Color::black();       // "_EmissionColor", used with "_EMISSION"
  std::shared_ptr<Sprite> mainTexture;        // "_MainTex"; null draws untextured
  Vector2 mainTextureOffset;
  Vector2 mainTextureScale = Vector2::one();

  Material() = default;
  explicit Material(std::string materialName, Color c = Color::white())
      : name(std::move(materialName)), color(c) {}
  static std::shared_ptr<Material> Create(std::string materialName, Color c = Color::white());
  // A copy named "<name> (Instance)", as renderer.material makes.
  static std::shared_ptr<Material> Instantiate(const Material& source);

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  bool emissionEnabled() const { return IsKeywordEnabled("_EMISSION"); }

  // "_Color" and "_EmissionColor" are the fields above; other names are kept in a table (the
  // sky's "_GroundColor"/"_SkyTint"). Getting an unknown name gives black.
  void SetColor(std::string_view property, Color c);
  Color GetColor(std::string_view property) const;
  bool HasProperty(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  float GetFloat(std::string_view property) const;  // 0 when unknown
  // "_MainTex" is mainTextureOffset/Scale; other texture names are accepted and ignored.
  void SetTextureOffset(std::string_view property, Vector2 offset);
  Vector2 GetTextureOffset(std::string_view property) const;
  void SetTextureScale(std::string_view property, Vector2 scale);
  Vector2 GetTextureScale(std::string_view property) const;

 private:
  std::vector<std::string> keywords_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
};

// Values as in the original engine.
enum class PrimitiveType { Sphere = 0, Capsule = 1, Cylinder = 2, Cube = 3, Plane = 4, Quad = 5 };

class Mesh {
 public:
  std::string name = "Mesh";

  // The shared, cached primitive with the original engine's sizes: a unit cube, a sphere of
  // diameter 1, capsule and cylinder 2 high and 1 wide along Y, a 10x10 plane facing +Y, a unit
  // quad facing -Z (seen from a camera in front of it).
  static std::shared_ptr<Mesh> Primitive(PrimitiveType type);
  // A mesh over the data (normals computed when missing or mismatched, uvs zero-filled).
  static std::shared_ptr<Mesh> FromData(MeshData data, std::string meshName = "Mesh");

  const MeshData& data() const { return data_; }
  // Replaces the data (normals and bounds recomputed as in FromData); the GPU copy follows.
  void SetData(MeshData data);
  const Bounds& bounds() const { return bounds_; }
  int vertexCount() const { return static_cast<int>(data_.vertices.size()); }
  int triangleCount() const { return static_cast<int>(data_.indices.size() / 3); }
  // Unique per mesh object; `version` changes with every SetData.
  uint64_t id() const { return id_; }
  uint64_t version() const { return version_; }

  Mesh();

 private:
  MeshData data_;
  Bounds bounds_;
  uint64_t id_ = 0;
  uint64_t version_ = 1;
};

class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Mesh> sharedMesh() const { return mesh; }
};

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

// Draws its object's MeshFilter mesh with its material.
class MeshRenderer : public Behaviour {
 public:
  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;  // accepted, not drawn
  bool receiveShadows = true;                                   // accepted, not drawn

  // This renderer's own copy of the material (made on first call); never null.
  std::shared_ptr<Material> material();
  void SetMaterial(std::shared_ptr<Material> m);
  // The shared material (may be null: drawn with a default white material).
  const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
  void SetSharedMaterial(std::shared_ptr<Material> m);
  bool hasInstancedMaterial() const { return instanced_; }

  void OnEnable() override;
  void OnDisable() override;
  ~MeshRenderer() override;

  // Enabled renderers on active objects, in the order they were enabled.
  static const std::vector<MeshRenderer*>& Enabled();

 private:
  std::shared_ptr<Material> material_;
  bool instanced_ = false;
  bool listed_ = false;
};

// The shared white material primitives start with.
std::shared_ptr<Material> DefaultMaterial();

// Creates an object with a MeshFilter holding the cached primitive and a MeshRenderer whose
// shared material is the one white "Default-Material" (use material() or SetSharedMaterial to
// colour one object). No collider is added: physics is separate.
GameObject* CreatePrimitive(PrimitiveType type, std::string name = "", Transform* parent = nullptr);

// ---------------------------------------------------------------------------------------------
// Cameras, lights and scene settings.

struct Ray {
  Vector3 origin;
  Vector3 direction;  // normalised
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Behaviour {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height in world units
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
  float depth = 0.0f;

  // See the contract: the enabled MainCamera-tagged camera with the highest depth.
  static Camera* main();
  // The camera the renderer draws: the enabled camera with the highest depth.
  static Camera* rendering();
  static const std::vector<Camera*>& allCameras();  // enabled cameras on active objects

  // Screen::width / Screen::height.
  float aspect() const;
  int pixelWidth() const { return Screen::width; }
  int pixelHeight() const { return Screen::height; }

  Matrix4x4 worldToCameraMatrix() const;  // view space looks along +Z
  Matrix4x4 projectionMatrix() const;     // GL clip space
  // Pixels from the bottom-left; z is the distance in front of the camera (negative behind).
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;  // x, y in 0..1
  // `screen.z` is the distance in front of the camera.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  // From the near plane through the pixel.
  Ray ScreenPointToRay(Vector3 screen) const;
  Ray ViewportPointToRay(Vector3 viewport) const;

  void OnEnable() override;
  void OnDisable() override;
  ~Camera() override;

 private:
  bool listed_ = false;
};

enum class LightType { Spot = 0, Directional = 1, Point = 2 };

// A directional light: it shines along its transform's forward.
class Light : public Behaviour {
 public:
  LightType type = LightType::Directional;  // only directional lights are drawn
  Color color = Color::white();
  float intensity = 1.0f;

  void OnEnable() override;
  void OnDisable() override;
  ~Light() override;

  static const std::vector<Light*>& Enabled();

 private:
  bool listed_ = false;
};

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

// Scene-wide look. Values persist until changed (the game sets them per level).
struct RenderSettings {
  static inline bool fog = false;
  static inline Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  static inline FogMode fogMode = FogMode::ExponentialSquared;
  static inline float fogDensity = 0.01f;
  static inline float fogStartDistance = 0.0f;
  static inline float fogEndDistance = 300.0f;
  static inline Color ambientLight{0.212f, 0.227f, 0.259f, 1.0f};
  // Top colour = color, bottom = "_GroundColor" (else "_SkyTint"); null: a default blue sky.
  static inline std::shared_ptr<Material> skybox;

  // The fog factor at a distance: 1 = no fog, 0 = all fog colour (1 when fog is off).
  static float FogFactor(float distance);
  // Back to the defaults above (tests, scene resets).
  static void Reset();
};

// The sky colours the renderer uses now (defaults when there is no skybox).
void SkyColors(Color& top, Color& bottom);

// World-space text in the object's XY plane, read from the -Z side (as a quad). The height of a
// line is characterSize * fontSize / 10 world units (fontSize 0 means 13).
class TextMesh : public Behaviour {
 public:
  enum class Alignment { Left, Center, Right };

  std::string text;
  Color color = Color::white();
  float characterSize = 1.0f;
  int fontSize = 0;
  TextAnchor anchor = TextAnchor::MiddleCenter;
  Alignment alignment = Alignment::Center;
  float lineSpacing = 1.0f;

  void OnEnable() override;
  void OnDisable() override;
  ~TextMesh() override;

  static const std::vector<TextMesh*>& Enabled();

 private:
  bool listed_ = false;
};

// Shows a VideoPlayer's current frame on the Image or RawImage of the same object. (A
// VideoPlayer on the graphic's own object is found without this.)
class VideoSurface : public Component {
 public:
  Ref<VideoPlayer> player;
};

// ---------------------------------------------------------------------------------------------
// Renderers.

class Renderer {
 public:
  virtual ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  static Renderer* Current();

  virtual void Render() = 0;
  virtual int drawCallsLastFrame() const = 0;
  // The last rendered frame, RGBA8, rows from the top. False when there is none.
  virtual bool ReadPixels(std::vector<uint8_t>& /*rgba*/, int& /*w*/, int& /*h*/) { return false; }

 protected:
  Renderer();
};

// Headless: draws nothing, counts nothing.
class NullRenderer : public Renderer {
 public:
  void Render() override {}
  int drawCallsLastFrame() const override { return 0; }
};

class Window;

struct RenderStats {
  int drawCalls = 0;        // last frame, all passes
  int uiDrawCalls = 0;      // last frame, UI pass only
  int instances = 0;        // last frame, mesh instances drawn
  int triangles = 0;        // last frame, mesh triangles drawn (far meshes at their coarser level)
  int64_t glyphUploads = 0;    // since start: glyphs rasterised into the atlas
  int64_t textureUploads = 0;  // since start: sprite and video textures sent to the GPU
  int64_t meshUploads = 0;     // since start
  int atlasResets = 0;
};

// The forward GL renderer. Needs the window's GL context; the window must outlive it.
class GLRenderer : public Renderer {
 public:
  // Detailed meshes are drawn at up to this many levels of detail (full and coarser for far
  // copies), so a mesh takes at most this many instanced draws per pass.
  static constexpr int kDetailLevels = 3;
  explicit GLRenderer(Window& window);
  ~GLRenderer() override;

  // False (after one log line) when the GL setup failed; Render then does nothing.
  bool ok() const;
  void Render() override;
  // Renders even if this engine frame was already rendered (screenshots, tests).
  void RenderNow();
  int drawCallsLastFrame() const override;
  bool ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) override;
  // Waits until the GPU has finished what was submitted (benchmarks).
  void Finish();
  const RenderStats& stats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Writes the last frame of Renderer::Current() as a PNG (rows flipped to top-first). Call it
// between Render and the buffer swap (the window loop does). False, with a log line, on failure.
bool SaveScreenshot(const std::string& path);
// Writes RGBA8 pixels (top row first) as a PNG. False on failure.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h);

// ---------------------------------------------------------------------------------------------
// The desktop window.

struct WindowConfig {
  std::string title = "Gorgostomp";
  int width = 720;
  int height = 1280;
  bool resizable = true;
  bool vsync = true;
  bool hidden = false;
};

// An SDL window with a GL 3.3 core context (GLES 3.0 where that is all there is). One at a time.
class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Initialises SDL video, opens the window and its context. False with `error` set.
  bool Open(const WindowConfig& config, std::string* error);
  void Close();
  bool isOpen() const;
  bool isGles() const;  // the context is OpenGL ES

  // Hands SDL mouse, touch, key and text events to an SdlInputBackend installed in `input`
  // (only when it has no backend yet, so a scripted timeline stays in charge).
  void AttachInput(InputSystem& input);
  // Drains SDL's queue: quit -> Application::Quit(); minimise or focus loss -> the pause
  // handler gets true and shouldRender() turns false; restore or focus gain -> the handler gets
  // false; size change -> Screen::width/height and Screen::safeArea (full window less the
  // setting "screen.safe_area_top" pixels at the top).
  void PumpEvents();
  // Called with true when the window starts keeping the app away, false when it lets it back.
  void SetPauseHandler(std::function<void(bool)> onPause);
  // One event, as PumpEvents handles it (an SDL_Event*, kept out of this header).
  void HandleEvent(const void* sdlEvent);

  void Swap();
  // Sleeps to the next frame deadline of Application::targetFrameRate (when vsync is not
  // honoured, this is what holds the frame rate).
  void WaitForFrameDeadline();

  int drawableWidth() const;
  int drawableHeight() const;
  bool minimized() const;
  bool focused() const;
  // Not minimised and not paused by focus loss.
  bool shouldRender() const;
  bool vsyncOn() const;
  void* sdlWindow() const;  // SDL_Window*

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Tween shortcuts for cameras and materials. Materials are not engine objects: a material tween
// holds its material, so it never writes freed memory; chain .SetTarget(renderer) when the tween
// should stop with the object that shows the material.
inline Tween DOFieldOfView(Camera* c, float fov, float duration) {
  return DOTween::To([c] { return c->fieldOfView; }, [c](float v) { c->fieldOfView = v; }, fov,
                     duration)
      .SetTarget(c);
}
inline Tween DOShakePosition(Camera* c, float duration, float strength = 3, int vibrato = 10,
                             float randomness = 90, bool fadeOut = true) {
  return DOCameraShakePosition(c->transform(), duration, strength, vibrato, randomness, fadeOut);
}
inline Tween DOShakeRotation(Camera* c, float duration, float strength = 90, int vibrato = 10,
                             float randomness = 90, bool fadeOut = true) {
  return DOShakeRotation(c->transform(), duration, strength, vibrato, randomness, fadeOut);
}
inline Tween DOColor(std::shared_ptr<Material> m, Color c, float duration) {
  return DOTween::To([m] { return m->color; }, [m](Color v) { m->color = v; }, c, duration);
}
inline Tween DOFade(std::shared_ptr<Material> m, float alpha, float duration) {
  return DOTween::To([m] { return m->color.a; }, [m](float v) { m->color.a = v; }, alpha,
                     duration);
}
inline Tween DOOffset(std::shared_ptr<Material> m, Vector2 offset, float duration) {
  return DOTween::To([m] { return m->mainTextureOffset; },
                     [m](Vector2 v) { m->mainTextureOffset = v; }, offset, duration);
}

}  // namespace eng
