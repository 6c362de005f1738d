/*
 * Settles a gate's multiplier once at Start, from its base value and the stored level, then
 * rewrites the label to match.
 */
#include "game/defense/gate_script.h"

#include <cstdlib>
#include <string>

#include "engine/prefs/prefs.h"
#include "game/defense/difficulty.h"

namespace dino_defense {

void gateScript::Start() {
  int base = baseValue;
  if (base <= 0 && textValue) {
    // The label holds the printed value, maybe behind an "x".
    const std::string& t = textValue->text;
    const size_t digit = t.find_first_of("0123456789");
    // For "x3" the digit is at index 1 and atoi reads 3; no digit gives 0.
    base = digit == std::string::npos ? 0 : std::atoi(t.c_str() + digit);
  }
  if (base <= 0) {
    eng::Log::Warn("gateScript: gate '" + name() + "' has no value; it copies once");
    base = 1;
  }
  gateValue = GateValue(base, eng::PlayerPrefs::GetInt(kLevelKey, 0));
  if (textValue) textValue->text = "x" + std::to_string(gateValue);
}

}  // namespace dino_defense
