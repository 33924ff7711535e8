#pragma once
// An image widget: a replaceable picture tinted by a colour, drawn whole or filled in part
// (horizontally, vertically or radially) by a fill amount.
#include <vector>

#include "platform/core/component.h"
#include "platform/math/math.h"
#include "platform/ui/picture.h"

namespace ff {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Component {
 public:
  PictureHandle sprite;
  Color color{1, 1, 1, 1};
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  bool fillClockwise = true;  // radial fills start at the top and run this way round
  bool raycastTarget = true;  // catches presses, so widgets under it do not get them

  float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);  // clamped to [0, 1]; not a number counts as 0

  // The picture's own size in pixels (zero without a picture).
  Vec2 NaturalSize() const;
  // Sizes its rectangle to the picture's own size.
  void SetNativeSize();
  // The filled part as a polygon in the unit square of the rectangle (0,0 lower left, y up);
  // the whole square for a simple image.
  std::vector<Vec2> FillShape() const;

  void Describe(Inspector& out) const override;

 private:
  float fillAmount_ = 1;
};

}  // namespace ff
