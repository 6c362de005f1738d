/*
 * Loads an input timeline from a file, then hands it to the engine's current input system; Load
 * must succeed before Attach has any effect.
 */
#include "app/script.h"

#include "engine/core/core.h"
#include "engine/input/input.h"

namespace gs::app {

// Defined here because unique_ptr needs the complete ScriptedInput to destroy it.
ScriptPlayer::ScriptPlayer() = default;
ScriptPlayer::~ScriptPlayer() = default;

bool ScriptPlayer::Load(const std::string& path, std::string& error) {
  auto script = std::make_unique<eng::ScriptedInput>();
  std::string why;
  if (!script->LoadFile(path, &why)) {
    error = "bad script file: " + (why.empty() ? path : why);
    return false;
  }
  script_ = std::move(script);
  return true;
}

void ScriptPlayer::Attach() {
  if (!script_) return;
  eng::InputSystem* input = eng::InputSystem::Current();
  if (!input) {
    eng::Log::Error("--script: the engine has no input system; the script is not played");
    return;
  }
  // The move empties script_, so a second Attach returns early.
  input->SetBackend(std::move(script_));
}

}  // namespace gs::app
