#pragma once
// Baked navigation meshes kept in a folder, so that a scene baked once is not baked again at the
// next start (Recast's rasterising and region building are most of a play scene's start-up).
// An entry is found only by the bake's whole input, compared byte for byte (the file name is
// just its hash), and its mesh carries a checksum: a damaged or foreign file is ignored, never
// used. What Recast would bake from the same input is what the entry holds, bit for bit. The
// folder keeps the kMaxEntries entries used last.
#include <cstdint>
#include <string>
#include <vector>

namespace ff {

using Bytes = std::vector<unsigned char>;

class NavBakeCache {
 public:
  static constexpr size_t kMaxEntries = 16;

  explicit NavBakeCache(std::string folder) : folder_(std::move(folder)) {}

  // The mesh data stored for exactly this input; empty when there is none (or it is damaged).
  Bytes Find(const Bytes& input) const;
  // Keeps mesh data for input, dropping the entries used longest ago beyond kMaxEntries; false
  // when the folder can't be written (the bake still counts).
  bool Store(const Bytes& input, const unsigned char* mesh, size_t meshSize) const;
  // The file an input's entry lives in.
  std::string FileFor(const Bytes& input) const;

 private:
  void DropOldEntries() const;
  std::string folder_;
};

// 64-bit FNV-1a.
uint64_t HashBytes(const unsigned char* data, size_t size, uint64_t seed = 14695981039346656037ull);

}  // namespace ff
