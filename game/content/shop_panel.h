// game/content: the skin shop's scene pieces: the panel the HUD's shop button opens, its item
// button and the 3D preview rig.
//
// Contract
// - BuildPanelShop() makes the full-screen panel (a PanelShop with every reference set): a
//   backdrop around the preview window, the title, the coin count, the close button, the two
//   evolution pictures, the buy area (price and video buttons) or "selected", and the row of
//   seven item buttons. Its templates are ShopItemButton() and ShopPreviewRig().
// - ShopPreviewRig(): a RenderTextManager far below the level (y = -400) with its turning
//   holder and a camera of its own that draws above the level's (depth 50) on a plain sky
//   colour, framed so the model stands inside the panel's window.
#pragma once

#include "engine/core/core.h"

namespace gs::content {

eng::GameObject* BuildPanelShop();
eng::GameObject* ShopItemButton();
eng::GameObject* ShopPreviewRig();

}  // namespace gs::content
