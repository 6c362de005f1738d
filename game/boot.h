// game/boot: the service start-up calls of a launch, in the order the game loader makes them.
//
// Contract
// - ServiceBootOnCreate(): what the loader does when it is created, after it has made sure the
//   player has a domain number: UserStats::SetUserStatus() (session counter, "first_open" on the
//   first launch, the event vault).
// - ServiceBootOnStart(): the services of the loader's first start-up stage that exist so far:
//   FirebaseManager::Init() (skipped when eng::Application::isEditor), then
//   Networking::SetGameStatus() (session-activity and current-status reports). The loader puts
//   its other services between these two calls.
// - RunServiceBoot(): both, in that order, once per launch. Until the loader exists the app calls
//   it right after the first scene has loaded and before the first frame; the reports then go to
//   the setting server_url while the frames run. The Firebase answer arrives a frame later.
// - Main thread only; needs a live Engine (prefs open).
#pragma once

namespace gs {

void ServiceBootOnCreate();
void ServiceBootOnStart();
void RunServiceBoot();

}  // namespace gs
