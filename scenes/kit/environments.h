#pragma once
// The three play environments, built from primitives around the field (the field itself, from
// z = 0 to z = 65 between x = -15 and x = 15, stays open for the zombies' paths).
#include "platform/core/scene_object.h"

namespace ff::kit {

SceneObject& BuildRuinedCity(SceneObject* parent);  // broken buildings, rubble, burnt cars
SceneObject& BuildNatureArea(SceneObject* parent);  // grass, trees, rocks, hills
SceneObject& BuildModernCity(SceneObject* parent);  // intact towers with windows, road, lamps, cars

}  // namespace ff::kit
