#pragma once
// Whether a player could use a widget at this moment: the widget is enabled, its object active in
// the hierarchy, the widget interactable, and neither its own object's panel nor an ancestor's
// has its input switched off. The frontend, the interface service and the driver all ask this.
#include <string>

namespace ff {

class Component;
class SceneObject;

// "" when a player could use it, otherwise why not ("'Play' is inactive", ...).
std::string WhyUnreachable(const Component& widget);
// The first panel at or above the object whose input is off; null when input reaches it.
const class Panel* BlockingPanel(const SceneObject& object);
// The product of the opacities of the panels at and above the object.
float EffectiveOpacity(const SceneObject& object);

}  // namespace ff
