// Part of engine/core (the whole module: "engine/core/core.h"): the World, which owns every object
// and runs the lifecycle (engine use).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"

namespace eng {

// The world: owns the objects and runs their lifecycle. One exists while an Engine runs;
// game code never touches it directly.

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* Current();

  // Frame phases, called by the engine runtime in this order.
  void RunPendingStarts();
  void FixedUpdate();
  void ResumeFixedRoutines();
  void Update();
  void ResumeFrameRoutines();
  void LateUpdate();
  void ProcessDestroys();
  bool ProcessSceneLoad();  // true when a scene was loaded
  void SendApplicationPause(bool paused);
  // Destroys every object now (shutdown and tests).
  void DestroyAll();

  // Object management used by GameObject, Component and the statics above.
  GameObject* CreateObject(std::string name, Transform* parent);
  void RequestDestroy(Object* obj, float delay);
  void MarkDontDestroyOnLoad(GameObject* go);
  void OnComponentAdded(GameObject* go, Component* c);
  void RefreshActive(GameObject* go);
  void OnBehaviourEnabledChanged(Behaviour* b);
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  size_t objectCount() const { return objects_.size(); }
  // Bumped whenever what the finds over the world see may change: an object made, destroyed,
  // marked for destruction or (de)activated, a component added or removed, a world made or
  // ended. Two equal readings mean the same objects, components and active flags in the same
  // order (names are not tracked). Lets callers keep the result of a find across frames.
  static uint64_t structureVersion() { return structureVersion_; }

  // Construction batches: objects created inside wake together when the outermost ends.
  void BeginBuild();
  void EndBuild();

  // Routines.
  Coroutine StartRoutine(MonoBehaviour* owner, Routine routine);
  void StopRoutine(Coroutine c);
  void StopRoutinesOf(const MonoBehaviour* owner);
  size_t routineCount() const;

  // Scenes.
  Scene activeScene;
  std::string pendingScene;   // empty when none
  int nextSceneHandle = 1;

 private:
  struct Routines;
  void Wake(GameObject* go);
  void SetActiveRecursive(GameObject* go, bool parentActive);
  void EnableCallbacks(Behaviour* b);
  void DisableCallbacks(Behaviour* b);
  void QueueStart(Behaviour* b);
  void AddToPhases(Behaviour* b);
  void RemoveFromPhases(Behaviour* b);
  void MarkStartedInPhases(Behaviour* b);
  void DestroyNow(Object* obj);
  void DestroyGameObjectNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void CompactPhases();
  template <class Fn> void RunPhase(int phase, Fn&& call);

  std::vector<std::unique_ptr<GameObject>> objects_;
  // One dense list per phase, in the order the behaviours were enabled. An entry is called
  // only when `ready` (started and still listed); removal clears the entry (a tombstone) and
  // CompactPhases closes the gaps at known points, keeping the order.
  struct PhaseEntry {
    Behaviour* behaviour = nullptr;
    bool ready = false;
  };
  std::vector<PhaseEntry> phaseLists_[3];
  bool phaseDirty_ = false;
  std::vector<Behaviour*> startQueue_;
  std::vector<Behaviour*> startBatch_;  // RunPendingStarts' batch, swapped with the queue
  std::vector<Handle> destroyStack_;    // DestroyGameObjectNow's subtrees, nested calls on top
  std::vector<Handle> dueScratch_;      // ProcessDestroys' due list, kept for its capacity
  int buildDepth_ = 0;
  std::vector<Handle> buildCreated_;   // objects created in the current build batch
  std::vector<Transform*> activeStack_;  // SetActiveRecursive's copies of the children
  struct PendingDestroy {
    Handle handle;
    double at = 0.0;
  };
  std::vector<PendingDestroy> destroys_;
  std::unique_ptr<Routines> routines_;
  static inline constinit uint64_t structureVersion_ = 1;
};

}  // namespace eng
