// Part of engine/core: Ref<T>, the generation-checked handle, with the core types forward
// declared. Include this where a header only holds Ref<T> members or passes pointers.
#pragma once

#include "engine/core/object.h"

namespace eng {

class Behaviour;
class Component;
class GameObject;
class MonoBehaviour;
class Transform;

}  // namespace eng
