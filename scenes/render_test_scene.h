#pragma once
namespace ff {
// "RenderTestScene": ground, road, wall, crates, a person and zombies made of primitives, rain,
// fire and smoke, a bullet trace and a see-through shield: everything the renderer draws.
void BuildRenderTestScene();
}  // namespace ff
