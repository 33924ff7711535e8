#pragma once
// A group of widgets with an input switch (whether it and its children receive touches), a
// visibility switch (whether it is on screen at all: its object's active switch), an opacity and
// a scale that clips animate ("opacity", "scale"), and the clip player on its own object that
// holds "showpanel" and "hidepanel".
#include <string_view>

#include "platform/animation/animatable.h"
#include "platform/core/component.h"

namespace ff {

class ClipPlayer;

class Panel : public Component, public Animatable {
 public:
  bool InputOn() const { return input_; }
  void SetInput(bool on) { input_ = on; }
  bool Visible() const;
  void SetVisible(bool visible);
  float Opacity() const { return opacity_; }
  void SetOpacity(float opacity);  // clamped to [0, 1]
  float Scale() const;
  void SetScale(float scale);  // uniform, about the pivot of its rectangle

  // The clip player on its own object ("showpanel", "hidepanel"); null when it has none.
  ClipPlayer* Clips() const;

  void SetAnimatedValue(std::string_view property, float value) override;
  void Describe(Inspector& out) const override;

 private:
  bool input_ = true;
  float opacity_ = 1;
};

}  // namespace ff
