#pragma once
// A picture for images and the immediate-mode interface: a name, a size and RGBA pixels made in
// code (row 0 is the top row). Pictures are shared, immutable values; the frontend uploads each
// once, keyed by Id(). A picture made from a pixel function makes its pixels when they are first
// read: a run without a window never reads them (nor holds them).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/math/math.h"

namespace ff {

class Picture;
using PictureHandle = std::shared_ptr<const Picture>;

class Picture {
 public:
  // rgba holds width * height * 4 bytes; a shorter or longer buffer is cut or padded with clear
  // pixels, and negative sizes count as 0.
  Picture(std::string name, int width, int height, std::vector<uint8_t> rgba);
  // Pixels from pixel(x, y) when first read; pixel must depend on its arguments alone.
  Picture(std::string name, int width, int height, std::function<Color(int x, int y)> pixel);

  static PictureHandle Solid(std::string name, int width, int height, Color color);
  static PictureHandle Make(std::string name, int width, int height,
                            const std::function<Color(int x, int y)>& pixel);

  const std::string& Name() const { return name_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  Vec2 Size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  const std::vector<uint8_t>& Pixels() const;
  Color PixelAt(int x, int y) const;   // clear outside the picture
  uint64_t Id() const { return id_; }  // unique within the process

 private:
  std::string name_;
  int width_ = 0;
  int height_ = 0;
  mutable std::once_flag made_;
  mutable std::function<Color(int x, int y)> pixel_;  // until the pixels are made
  mutable std::vector<uint8_t> pixels_;
  uint64_t id_ = 0;
};

}  // namespace ff
