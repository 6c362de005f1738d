// app/script: the --script FILE input timeline, replayed through the engine's input system.
//
// Contract
// - Load reads the file with eng::ScriptedInput::LoadFile; a bad file fails with its
//   "<path>:<line>: <problem>" message and nothing is played.
// - Attach (with the Engine alive) makes the loaded timeline the backend of the engine's
//   InputSystem, which polls it every frame. Without a loaded script it does nothing.
#pragma once

#include <memory>
#include <string>

namespace eng {
class ScriptedInput;
}

namespace gs::app {

class ScriptPlayer {
 public:
  ScriptPlayer();
  ~ScriptPlayer();
  ScriptPlayer(const ScriptPlayer&) = delete;
  ScriptPlayer& operator=(const ScriptPlayer&) = delete;

  bool Load(const std::string& path, std::string& error);
  void Attach();

 private:
  std::unique_ptr<eng::ScriptedInput> script_;
};

}  // namespace gs::app
