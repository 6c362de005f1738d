// game/swap: dino_swap::CharacterSelection (the pair chooser on the start panel) and LoadPlayer
// (the heroes' models per pair).
//
// Contract
// - CharacterSelection: `characters` is the row of preview models (one per pair). Start:
//   m_UnlockNumber = "nextPackIndex" + 1 (clamped to the row's size); with one pair both arrows
//   are hidden; with selectedCharacter 0 the previous arrow is hidden. Only the selected
//   preview is shown.
// - NextCharacter / PreviousCharacter step the selection with wrap-around (mod m_UnlockNumber),
//   slide the old preview out (local x +2 / -2, 0.2 s, then hidden) and the new one in (local
//   x 0, 0.45 s / 0.2 s), and show or hide the arrows as described in each. With one pair they
//   do nothing.
// - StartGame stores selectedCharacter under "selectedCharacter".
// - LoadPlayer holds Dinos (walkers) and Dragons (flyers), one model per pair; Show(i) shows
//   entry i of each and hides the rest (an index out of range logs one line and shows entry 0).
// - Main thread only.
#pragma once

#include <vector>

#include "engine/core/core.h"

namespace dino_swap {

class CharacterSelection : public eng::MonoBehaviour {
 public:
  static constexpr const char* NextPackIndexKey = "nextPackIndex";

  std::vector<eng::Ref<eng::GameObject>> characters;
  eng::Ref<eng::GameObject> nextButton;
  eng::Ref<eng::GameObject> previousButton;
  int selectedCharacter = 0;
  int m_UnlockNumber = 1;

  void Start() override;
  void NextCharacter();
  void PreviousCharacter();
  void StartGame();

 private:
  void Slide(int from, int to, float outX, float inTime);
};

class LoadPlayer : public eng::MonoBehaviour {
 public:
  std::vector<eng::Ref<eng::GameObject>> Dinos;
  std::vector<eng::Ref<eng::GameObject>> Dragons;

  void Show(int pair);
};

}  // namespace dino_swap
