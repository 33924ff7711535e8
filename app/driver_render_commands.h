#pragma once
namespace ff {
class Driver;
// screenshot (windowed runs only).
void RegisterRenderCommands(Driver& driver);
}  // namespace ff
