// game/runner/transform: Gorgostomp::DTSwipeMenu, the transform mode's copy of SwipeMenu's
// fields. It has no behaviour: nothing reads or writes them.
#pragma once

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "game/runner/transform/dt_hand_card.h"

namespace Gorgostomp {

class DTSwipeMenu : public eng::MonoBehaviour {
 public:
  std::vector<std::string> handCards;
  eng::Ref<eng::Scrollbar> scrollbar;
  eng::Ref<eng::Text> levelNoText;
  eng::Ref<eng::Button> startButton;
  eng::Ref<eng::Button> actionButton;
  float buttonDisabledAlpha = 0.5f;
  eng::Ref<eng::Text> unlockInfoText;
  eng::Ref<eng::Text> scoreText;
  float _scrollPos = 0.0f;
  std::vector<float> _pos;
  eng::Ref<DTHandCard> _selectedCard;
  int _currentLevel = 0;
};

}  // namespace Gorgostomp
