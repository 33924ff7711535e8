#pragma once
// Meshes made in code: triangle lists with normals, texture coordinates and per-vertex colours.
// A Mesh is a cheap shared handle to immutable data, so one primitive serves every renderer that
// shows it; the renderer uploads each distinct mesh once, keyed by its id.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/math/math.h"

namespace ff {

struct Vertex {
  Vec3 position{0};
  Vec3 normal{0, 1, 0};
  Vec2 uv{0};
  Color color{};  // multiplied with the renderer's colour
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;  // triangles, clockwise seen from the front (left-handed)
  Vec3 boundsMin{0}, boundsMax{0};
  uint64_t id = 0;  // unique per distinct data
};

struct MeshPart;

class Mesh {
 public:
  Mesh() = default;
  // Builds a mesh from triangles; computes the bounds and gives it a fresh id.
  static Mesh FromData(std::vector<Vertex> vertices, std::vector<uint32_t> indices);

  // Primitives centred on the origin (size and axes as named; Y is the long axis).
  static Mesh Box(Vec3 size = Vec3{1});
  static Mesh Sphere(float radius = 0.5f, int segments = 16, int rings = 10);
  static Mesh Capsule(float radius = 0.5f, float height = 2, int segments = 16);
  static Mesh Cylinder(float radius = 0.5f, float height = 2, int segments = 16);
  static Mesh Cone(float radius = 0.5f, float height = 1, int segments = 16);  // apex up
  static Mesh Plane(Vec2 size = Vec2{10}, Vec2 uvRepeat = Vec2{1});            // XZ, facing up
  static Mesh Quad(Vec2 size = Vec2{1});  // XY, facing -Z (towards a camera looking along +Z)

  // A copy whose vertices all carry colour c.
  Mesh WithColor(Color c) const;
  // The vertices of every part moved by its matrix, in one mesh (fewer draws for static scenery).
  static Mesh Combine(const std::vector<MeshPart>& parts);

  bool Empty() const {
    const MeshData* d = Data();
    return !d || d->indices.empty();
  }
  explicit operator bool() const { return !Empty(); }
  // A primitive's vertices are made when first asked for (a headless run never draws them).
  const MeshData* Data() const {
    if (!data_) return nullptr;
    return data_->made.load(std::memory_order_acquire) ? &data_->data : data_->Make();
  }
  uint64_t Id() const { return data_ ? data_->data.id : 0; }  // known before the data is made
  size_t VertexCount() const { return data_ ? Data()->vertices.size() : 0; }
  size_t TriangleCount() const { return data_ ? Data()->indices.size() / 3 : 0; }
  Vec3 BoundsMin() const { return data_ ? Data()->boundsMin : Vec3{0}; }
  Vec3 BoundsMax() const { return data_ ? Data()->boundsMax : Vec3{0}; }

  // The mesh to draw for this shape when one unit of its own length spans pixelsPerUnit pixels
  // on screen: the coarsest level of detail whose facets stay within half a pixel of the true
  // shape (this mesh itself when drawn large, or when it has no coarser level). Spheres have
  // coarser levels down to six segments and three rings; other meshes have none.
  const Mesh& ForPixelsPerUnit(float pixelsPerUnit) const;

 private:
  // The data, or until it is first needed, what makes it (then it is left as it is).
  struct Source {
    mutable MeshData data;
    mutable std::atomic<bool> made{false};
    mutable std::once_flag once;
    std::function<void(MeshData&)> make;
    const MeshData* Make() const;
    std::array<float, 6> key{};  // the primitive's shape, which its coarser level is made from
    mutable std::once_flag coarserOnce;
    mutable std::unique_ptr<Mesh> coarser;  // none: this is the coarsest
    mutable float coarserBelow = 0;         // pixels per unit under which coarser is drawn
    void MakeCoarser() const;
  };
  // The one mesh of this shape (key), made by make when first needed.
  static Mesh Shared(std::array<float, 6> key, std::function<void(MeshData&)> make);
  std::shared_ptr<const Source> data_;
};

struct MeshPart {
  Mesh mesh;
  Mat4 transform{1};
  Color color{};  // multiplies the part's vertex colours
};

}  // namespace ff
