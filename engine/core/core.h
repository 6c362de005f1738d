// engine/core: game objects, components, the lifecycle, time, scenes, routines and events.
// This header includes the whole module; each concept has its own header (ref.h, object.h,
// component.h, game_object.h, templates.h, scene.h, world.h, find.h, time.h, routine.h,
// event.h, log.h, settings.h, trace.h).
//
// Contract
// - A GameObject owns its components; its first component is its Transform. Objects are made with
//   GameObject::Create or Instantiate(template) and die with Object::Destroy, which takes effect at
//   the end of the frame (or after a delay). Hold objects across frames only through Ref<T>.
// - Lifecycle, per component: Awake (once, when its object is first active), OnEnable, Start
//   (once, before its first FixedUpdate or Update), FixedUpdate, trigger/collision callbacks,
//   Update, LateUpdate, OnDisable, OnDestroy; OnApplicationPause(bool) when the app pauses.
//   Objects built by a template or a scene builder get Awake/OnEnable only after the whole tree
//   is built, so references set by the builder are in place when Awake runs.
// - Deactivating an object calls OnDisable on its enabled behaviours (and its children's) and
//   stops their routines. Trigger and collision callbacks reach disabled behaviours too.
// - Only behaviours that override Update/FixedUpdate/LateUpdate are called for them: override
//   them as public members.
// - Scenes are built by name through registered builders. LoadScene takes effect at the end of the
//   frame; objects marked DontDestroyOnLoad survive it.
// - Everything here runs on the main thread. MainThread::Post is the only thread-safe entry.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/find.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
