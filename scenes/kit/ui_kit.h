#pragma once
// Interface building blocks for scene builders: a canvas, panels with their show and hide clips,
// texts, buttons and plain coloured boxes, placed in canvas units (1280 x 720, y up).
#include <functional>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/panel.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"

namespace ff::kit {

SceneObject& MakeCanvas(const std::string& name, int sortingOrder = 0);
// A panel filling its parent (or placed at pos/size when size is non-zero) with a background
// colour (alpha 0: none) and a clip player holding "showpanel" and "hidepanel".
Panel& MakePanel(const std::string& name, SceneObject& parent, Color background, Vec2 pos = {0, 0},
                 Vec2 size = {0, 0});
Text& MakeText(const std::string& name, SceneObject& parent, Vec2 pos, Vec2 size, const std::string& text,
               int fontSize = 24, Color color = {1, 1, 1, 1}, TextAnchor alignment = TextAnchor::MiddleCenter);
// A button with a background and a caption child named "Text".
Button& MakeButton(const std::string& name, SceneObject& parent, Vec2 pos, Vec2 size, const std::string& caption,
                   std::function<void()> onClick, Color background = {0.16f, 0.18f, 0.22f, 0.9f});
Image& MakeBox(const std::string& name, SceneObject& parent, Vec2 pos, Vec2 size, Color color);
// A round picture (a disc with a soft rim) for on-screen sticks and knobs; tint it with the image colour.
PictureHandle DiscPicture(const std::string& name, int size);

}  // namespace ff::kit
