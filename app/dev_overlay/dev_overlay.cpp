/*
 * Draws the developer window over the rendered game frame and tails the trace file for it.
 * FromSettings builds the Config and Install hangs the event, draw and close callbacks on the
 * window loop. From then on open_ steers them: HandleEvent flips it, and Draw starts ImGui on the
 * first frame that finds it set. Impl holds the panel state that has to survive from frame to
 * frame. Its Stop must run while the GL context still exists, hence the close callback.
 */
#include "app/dev_overlay/dev_overlay.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <vector>

#include "app/dev_overlay/haptic_panels.h"
#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/runtime/window_loop.h"
#include "game/core/services.h"
#include "game/services/haptic_controller.h"

namespace gs::app {

bool DevOverlayAllowed(bool debugBuild, bool debugKeys) { return debugBuild || debugKeys; }

bool DevOverlayOpensAtStart(bool allowed, bool openSetting) { return allowed && openSetting; }

// NDEBUG, the macro that also switches assert off, settles this when the file is compiled.
bool IsDebugBuild() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

// ---- trace tail

TraceTail::TraceTail(std::string path, size_t limit) : path_(std::move(path)), limit_(std::max<size_t>(1, limit)) {}

// Collects raw bytes in partial_ and cuts whole lines off its front, so a line caught half written
// waits for its end. With "ab" left over, reading "c", a newline and "d" yields the line "abc" and
// leaves "d".
void TraceTail::Poll() {
  if (path_.empty()) return;
  // The file may not exist yet; a failed open is tried again at the next call.
  if (!in_.is_open()) {
    in_.open(path_, std::ios::binary);
    if (!in_.is_open()) return;
  }
  in_.clear();  // the last read stopped at the end of the file
  char buffer[4096];
  for (;;) {
    in_.read(buffer, sizeof buffer);
    const std::streamsize got = in_.gcount();
    // A short last chunk sets the fail bit although its bytes arrived, so the byte count ends the
    // loop, not the stream state.
    if (got <= 0) break;
    partial_.append(buffer, static_cast<size_t>(got));
  }
  size_t start = 0;
  for (size_t nl = partial_.find('\n'); nl != std::string::npos; nl = partial_.find('\n', start)) {
    lines_.push_back(partial_.substr(start, nl - start));
    // Lines go in one at a time, so dropping one holds the limit, which the constructor keeps at 1
    // or more.
    if (lines_.size() > limit_) lines_.pop_front();
    start = nl + 1;
  }
  partial_.erase(0, start);
}

// ---- the overlay

namespace {

constexpr int kFrameSamples = 240;
constexpr int kPrefsRefreshFrames = 30;

// Auto-repeated key-downs are left out, so holding the key flips the overlay once.
bool IsToggleKey(const SDL_Event& ev) {
  return ev.type == SDL_KEYDOWN && ev.key.repeat == 0 &&
         (ev.key.keysym.sym == SDLK_F1 || ev.key.keysym.sym == SDLK_BACKQUOTE);
}

bool IsMouse(Uint32 type) {
  return type == SDL_MOUSEMOTION || type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP ||
         type == SDL_MOUSEWHEEL;
}

bool IsKeyboard(Uint32 type) {
  return type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_TEXTINPUT || type == SDL_TEXTEDITING;
}

}  // namespace

struct DevOverlay::Impl {
  explicit Impl(const Config& c) : trace(c.traceFile, c.traceLines) {}

  bool started = false;
  TraceTail trace;
  Morvik::PanelHapticTester tester;
  Morvik::PanelHapticMagTester magTester;
  // Ring of frame times in milliseconds; frameAt is the slot to write next.
  std::vector<float> frameMs = std::vector<float>(kFrameSamples, 0.0f);
  int frameAt = 0;
  std::vector<eng::PlayerPrefs::Entry> prefs;
  // Starts at the threshold so that the first drawn prefs panel loads its list at once.
  int prefsAge = kPrefsRefreshFrames;
  // Seconds summed from Draw's dt, the clock for the tester's button lock.
  double realTime = 0.0;

  // Needs the window's GL context to be current, because the SDL backend is handed whichever
  // context is.
  void Start(eng::Window& window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written next to the game
    io.FontGlobalScale = 1.5f;
    ImGui::StyleColorsDark();
    // ScaleAllSizes covers padding and spacing but not text, so it goes together with
    // FontGlobalScale.
    ImGui::GetStyle().ScaleAllSizes(1.5f);
    ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window.sdlWindow()), SDL_GL_GetCurrentContext());
    ImGui_ImplOpenGL3_Init(window.isGles() ? "#version 300 es" : "#version 330 core");
    tester.cNps = Morvik::DefaultClipNPatterns();
    tester.Create();
    // Values go in before magTester.Start(), which writes the labels from them; set later, the
    // labels would still read "0.00".
    for (Morvik::MySlider* s : {&magTester.sliderIntensity, &magTester.sliderSharpness}) s->slider = 0.5f;
    magTester.sliderDuration.maxValue = 3.0f;
    magTester.sliderDuration.slider = 1.0f;
    magTester.sliderDelay.slider = 0.2f;
    magTester.Start();
    started = true;
    eng::Log::Info("dev overlay: ImGui " + std::string(IMGUI_VERSION) + " on " +
                   (window.isGles() ? "GLES 3.0" : "OpenGL 3.3"));
  }

  // Reached from the close callback and again from the destructor; started turns the second call
  // into a no-op.
  void Stop() {
    if (!started) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    started = false;
  }

  // Edits a copy and writes it back through SetSliderValue, so the value and its label change
  // together.
  void DrawSlider(const char* id, Morvik::MySlider& s) {
    ImGui::TextUnformatted(s.Title().c_str());
    float v = s.slider.value_or(0.0f);
    // The value label is the slider's own text ("0.50"; it holds no '%').
    if (ImGui::SliderFloat(id, &v, s.minValue, s.maxValue, s.txtSliderValue.value_or("").c_str())) {
      s.SetSliderValue(v);
    }
  }

  void DrawHaptics() {
    Morvik::HapticController* controller =
        gs::Services::Find() ? &Morvik::HapticController::Shared() : nullptr;
    if (!controller) {
      ImGui::TextUnformatted("no game services in this run");
      return;
    }
    ImGui::Checkbox("HapticEnabled", &controller->HapticEnabled);
    using Type = Morvik::HapticController::Type;
    const struct {
      const char* name;
      Type type;
    } types[] = {{"Light", Type::Light}, {"Medium", Type::Medium}, {"Heavy", Type::Heavy},
                 {"Soft", Type::Soft},   {"Rigid", Type::Rigid},   {"Fail", Type::Fail},
                 {"Success", Type::Success}, {"Warning", Type::Warning}};
    for (size_t i = 0; i < std::size(types); ++i) {
      // Rows of four: no SameLine at 0 and 4, so those buttons start a new row.
      if (i % 4) ImGui::SameLine();
      if (ImGui::Button(types[i].name)) Morvik::HapticController::PlayHaptic(types[i].type);
    }
    if (ImGui::Button("Tap")) Morvik::HapticController::PlayTapHaptic(1.0f);
  }

  void DrawTester() {
    tester.Update(realTime);
    // Button i plays entry i, so the loop stops at the shorter list.
    for (size_t i = 0; i < tester.btns.size() && i < tester.cNps.size(); ++i) {
      if (i % 4) ImGui::SameLine();
      ImGui::BeginDisabled(!tester.btns[i].interactable);
      // A click locks all the buttons inside PleasePlay, so those after it are greyed out in this
      // same frame.
      if (ImGui::Button(tester.btns[i].label.c_str())) tester.PleasePlay(tester.cNps[i], realTime);
      ImGui::EndDisabled();
    }
    ImGui::InputText("pattern", &tester.inputPattern);
    for (char c : {'-', '=', '.'}) {
      const char label[] = {'+', ' ', c, '\0'};
      if (ImGui::Button(label)) tester.AddCharacterToPattern(c);
      // Runs after the last character too, which puts Erase on the same row.
      ImGui::SameLine();
    }
    if (ImGui::Button("Erase")) tester.EraseCharacterFromPattern();
    if (!tester.lastPattern().empty()) ImGui::Text("last pattern: %s", tester.lastPattern().c_str());
  }

  void DrawMagTester(double dt) {
    DrawSlider("##intensity", magTester.sliderIntensity);
    DrawSlider("##sharpness", magTester.sliderSharpness);
    DrawSlider("##duration", magTester.sliderDuration);
    if (magTester.delayVisible()) DrawSlider("##delay", magTester.sliderDelay);
    ImGui::Checkbox("isContinuous", &magTester.isContinuous);
    ImGui::SameLine();
    ImGui::BeginDisabled(magTester.hapticPlaying);
    if (ImGui::Button("PlayHaptic")) magTester.PlayHaptic();
    ImGui::EndDisabled();
    // Comes after the button, so a click takes its first step in the same frame.
    magTester.Update(dt);
    if (magTester.hapticPlaying) {
      ImGui::SameLine();
      ImGui::Text("playing (%d discrete)", magTester.discreteFired());
    }
  }

  void DrawTrace() {
    trace.Poll();
    if (trace.path().empty()) {
      ImGui::TextUnformatted("no trace file: run with --trace FILE");
      return;
    }
    ImGui::BeginChild("trace", ImVec2(0, 260), true, ImGuiWindowFlags_HorizontalScrollbar);
    for (const std::string& line : trace.lines()) ImGui::TextUnformatted(line.c_str());
    // Follows the end only when the view is already there, so someone who scrolled up to read is
    // not pulled down.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
  }

  void DrawPrefs() {
    // Reads on the first draw and then on every 30th, not on each frame.
    if (++prefsAge >= kPrefsRefreshFrames) {
      prefs = eng::PlayerPrefs::All();
      prefsAge = 0;
    }
    ImGui::BeginChild("prefs", ImVec2(0, 220), true);
    for (const auto& e : prefs) ImGui::Text("%s (%c) = %s", e.key.c_str(), e.type, e.value.c_str());
    ImGui::EndChild();
  }

  void DrawFrameTime(double dt) {
    frameMs[static_cast<size_t>(frameAt)] = static_cast<float>(dt * 1000.0);
    frameAt = (frameAt + 1) % kFrameSamples;
    float sum = 0.0f, worst = 0.0f;
    for (float ms : frameMs) {
      sum += ms;
      worst = std::max(worst, ms);
    }
    char caption[64];
    std::snprintf(caption, sizeof caption, "avg %.1f ms, max %.1f ms", static_cast<double>(sum / kFrameSamples),
                  static_cast<double>(worst));
    // frameAt has already moved on to the oldest sample, so as the offset it plots oldest to
    // newest. The scale ends at 33.4 ms unless the ring holds a slower frame: one of 50 ms raises
    // it to 50.
    ImGui::PlotLines("##frame", frameMs.data(), kFrameSamples, frameAt, caption, 0.0f,
                     std::max(33.4f, worst), ImVec2(0, 90));
  }
};

DevOverlay::Config DevOverlay::FromSettings(const std::string& traceFile) {
  Config c;
  c.allowed = DevOverlayAllowed(IsDebugBuild(), eng::Settings::GetBool("debug_keys", false));
  c.openAtStart = DevOverlayOpensAtStart(c.allowed, eng::Settings::GetBool("dev_overlay.open", false));
  int lines = eng::Settings::GetInt("dev_overlay.trace_lines", 200);
  // Checked before the cast to size_t, which would turn a negative number into a huge limit.
  if (lines < 1 || lines > 5000) {
    eng::Log::Warn("dev_overlay.trace_lines " + std::to_string(lines) + " is outside 1..5000; using 200");
    lines = 200;
  }
  c.traceLines = static_cast<size_t>(lines);
  c.traceFile = traceFile;
  return c;
}

// open_ and impl_ read config_, not the moved-from parameter, which works because config_ is
// declared first.
DevOverlay::DevOverlay(Config config)
    : config_(std::move(config)), open_(config_.allowed && config_.openAtStart), impl_(std::make_unique<Impl>(config_)) {}

DevOverlay::~DevOverlay() { Shutdown(); }

// The callbacks capture this, so the overlay must outlive the loop that calls them.
bool DevOverlay::Install(eng::WindowLoopOptions& options) {
  if (!config_.allowed) return false;
  options.onEvent = [this](eng::Window& w, const void* ev) { return HandleEvent(w, ev); };
  options.afterRender = [this](eng::Window& w, double dt) { Draw(w, dt); };
  options.beforeClose = [this] { Shutdown(); };
  return true;
}

bool DevOverlay::HandleEvent(eng::Window& /*window*/, const void* sdlEvent) {
  if (!config_.allowed) return false;
  const SDL_Event& ev = *static_cast<const SDL_Event*>(sdlEvent);
  if (IsToggleKey(ev)) {
    open_ = !open_;
    eng::Log::Info(std::string("dev overlay: ") + (open_ ? "open" : "closed"));
    return true;
  }
  // Between the first toggle and the next Draw there is no ImGui context yet, and the calls below
  // need one.
  if (!impl_->started || !open_) return false;
  ImGui_ImplSDL2_ProcessEvent(&ev);
  const ImGuiIO& io = ImGui::GetIO();
  return (IsMouse(ev.type) && io.WantCaptureMouse) || (IsKeyboard(ev.type) && io.WantCaptureKeyboard);
}

void DevOverlay::Draw(eng::Window& window, double dt) {
  Impl& m = *impl_;
  // Counted before the early return, so a button lock also runs out while the overlay is closed.
  m.realTime += dt;
  if (!open_ || !config_.allowed) return;
  if (!m.started) m.Start(window);
  // The backends supply display size, input and time to ImGui::NewFrame, so they go first.
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  // With no ini file, the position and size apply once per run; later moves by the user stay. A
  // 1080 x 1920 drawable gives a window of 1060 x 1536.
  ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(window.drawableWidth()) - 20.0f,
                                  static_cast<float>(window.drawableHeight()) * 0.8f),
                           ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.9f);
  if (ImGui::Begin("Developer (F1)")) {
    if (ImGui::CollapsingHeader("Haptics", ImGuiTreeNodeFlags_DefaultOpen)) m.DrawHaptics();
    if (ImGui::CollapsingHeader("PanelHapticTester", ImGuiTreeNodeFlags_DefaultOpen)) m.DrawTester();
    if (ImGui::CollapsingHeader("PanelHapticMagTester", ImGuiTreeNodeFlags_DefaultOpen)) m.DrawMagTester(dt);
    if (ImGui::CollapsingHeader("Frame time", ImGuiTreeNodeFlags_DefaultOpen)) m.DrawFrameTime(dt);
    if (ImGui::CollapsingHeader("Trace", ImGuiTreeNodeFlags_DefaultOpen)) m.DrawTrace();
    if (ImGui::CollapsingHeader("Prefs")) m.DrawPrefs();
  }
  // End must pair with Begin even when Begin returns false for a collapsed window.
  ImGui::End();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void DevOverlay::Shutdown() { impl_->Stop(); }

}  // namespace gs::app
