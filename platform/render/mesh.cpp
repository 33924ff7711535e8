#include "platform/render/mesh.h"

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace ff {
namespace {
std::atomic<uint64_t> gNextMeshId{1};
constexpr float kPi = std::numbers::pi_v<float>;

// Every triangle is wound so that its face normal, taken as cross(b - a, c - a), points the way
// its vertex normals do; builders then need not care about winding.
void FixWinding(const std::vector<Vertex>& v, std::vector<uint32_t>& idx) {
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    const Vertex& a = v[idx[i]];
    const Vertex& b = v[idx[i + 1]];
    const Vertex& c = v[idx[i + 2]];
    Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::dot(face, a.normal + b.normal + c.normal) < 0) std::swap(idx[i + 1], idx[i + 2]);
  }
}

// A grid of (cols + 1) x (rows + 1) vertices from a surface function; u, v run 0..1.
template <class F>
void Grid(std::vector<Vertex>& out, std::vector<uint32_t>& idx, int cols, int rows, F surface) {
  auto base = static_cast<uint32_t>(out.size());
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c) {
      Vertex vert;
      float u = static_cast<float>(c) / cols, v = static_cast<float>(r) / rows;
      surface(u, v, vert);
      vert.uv = {u, v};
      out.push_back(vert);
    }
  auto at = [&](int c, int r) { return base + static_cast<uint32_t>(r * (cols + 1) + c); };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      idx.insert(idx.end(), {at(c, r), at(c + 1, r), at(c + 1, r + 1)});
      idx.insert(idx.end(), {at(c, r), at(c + 1, r + 1), at(c, r + 1)});
    }
}

// A flat disc at height y facing up (or down).
void Disc(std::vector<Vertex>& out, std::vector<uint32_t>& idx, float radius, float y, bool up,
          int segments) {
  auto centre = static_cast<uint32_t>(out.size());
  Vec3 n{0, up ? 1.0f : -1.0f, 0};
  out.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * kPi * i / segments;
    out.push_back({{radius * std::cos(a), y, radius * std::sin(a)},
                   n,
                   {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
  }
  for (int i = 0; i < segments; ++i)
    idx.insert(idx.end(), {centre, centre + 1 + i, centre + 2 + i});
}
}  // namespace

namespace {
// The triangles, their winding fixed, and their bounds (not the id); false, leaving data as it
// was, for a broken index list.
bool Fill(MeshData& data, std::vector<Vertex> vertices, std::vector<uint32_t> indices) {
  indices.resize(indices.size() - indices.size() % 3);
  for (uint32_t i : indices)
    if (i >= vertices.size()) return false;
  FixWinding(vertices, indices);
  if (!vertices.empty()) {
    data.boundsMin = data.boundsMax = vertices[0].position;
    for (const Vertex& v : vertices) {
      data.boundsMin = glm::min(data.boundsMin, v.position);
      data.boundsMax = glm::max(data.boundsMax, v.position);
    }
  }
  data.vertices = std::move(vertices);
  data.indices = std::move(indices);
  return true;
}
}  // namespace

const MeshData* Mesh::Source::Make() const {
  std::call_once(once, [this] {
    if (make) make(data);
    made.store(true, std::memory_order_release);
  });
  return &data;
}

Mesh Mesh::FromData(std::vector<Vertex> vertices, std::vector<uint32_t> indices) {
  auto source = std::make_shared<Source>();
  // A broken index list draws nothing rather than garbage.
  if (!Fill(source->data, std::move(vertices), std::move(indices))) return {};
  source->data.id = gNextMeshId++;
  source->made.store(true, std::memory_order_release);
  Mesh m;
  m.data_ = std::move(source);
  return m;
}

// Primitives of equal shape share one mesh, so the renderer draws all their copies in one go.
// Bounded, since scenery may ask for many one-off sizes. The id is taken now, as a mesh made at
// once would take it, so that draw order does not depend on when the data is made.
Mesh Mesh::Shared(std::array<float, 6> key, std::function<void(MeshData&)> make) {
  static std::map<std::array<float, 6>, Mesh> cache;
  constexpr size_t kMaxShared = 4096;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  auto source = std::make_shared<Source>();
  source->make = std::move(make);
  source->key = key;
  source->data.id = gNextMeshId++;
  Mesh m;
  m.data_ = std::move(source);
  if (cache.size() < kMaxShared) cache.emplace(key, m);
  return m;
}

// A sphere drawn small needs fewer facets: each level halves the segments and rings (down to
// six and three). A level of s segments and r rings lies within radius * ((1 - cos(pi / s)) +
// (1 - cos(pi / 2r))) of the true surface, so it is drawn once that is under half a pixel.
void Mesh::Source::MakeCoarser() const {
  if (key[0] != 1) return;
  const float radius = key[1];
  const int segments = std::max(3, static_cast<int>(key[2]));
  const int rings = std::max(2, static_cast<int>(key[3]));
  // Never finer than this level in either direction (a sphere of four segments keeps four).
  const int coarseSegments = std::min(segments, std::max(6, segments / 2));
  const int coarseRings = std::min(rings, std::max(3, rings / 2));
  if ((coarseSegments == segments && coarseRings == rings) || radius <= 0) return;
  const float error = (1 - std::cos(kPi / static_cast<float>(coarseSegments))) +
                      (1 - std::cos(kPi / (2.0f * static_cast<float>(coarseRings))));
  coarser = std::make_unique<Mesh>(Sphere(radius, coarseSegments, coarseRings));
  coarserBelow = 0.5f / (radius * error);
}

const Mesh& Mesh::ForPixelsPerUnit(float pixelsPerUnit) const {
  const Mesh* m = this;
  while (m->data_) {
    const Source& s = *m->data_;
    std::call_once(s.coarserOnce, [&s] { s.MakeCoarser(); });
    if (!s.coarser || !(pixelsPerUnit < s.coarserBelow)) break;
    m = s.coarser.get();
  }
  return *m;
}

Mesh Mesh::Box(Vec3 size) {
  return Shared({0, size.x, size.y, size.z, 0, 0}, [=](MeshData& data) mutable {
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    Vec3 h = size * 0.5f;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
      // Two axes spanning the face.
      Vec3 a = std::abs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
      Vec3 b = glm::cross(n, a);
      auto base = static_cast<uint32_t>(v.size());
      const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (auto& c : corners) {
        Vec3 p = (n + a * c[0] + b * c[1]) * h;
        // Texture coordinates in metres, so procedural textures keep their scale on long boxes.
        Vec3 s = glm::abs(a * c[0] * h + b * c[1] * h);
        float u =
            c[0] < 0 ? 0 : (std::abs(a.x) * s.x + std::abs(a.y) * s.y + std::abs(a.z) * s.z) * 2;
        float w =
            c[1] < 0 ? 0 : (std::abs(b.x) * s.x + std::abs(b.y) * s.y + std::abs(b.z) * s.z) * 2;
        v.push_back({p, n, {u, w}});
      }
      idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    Fill(data, std::move(v), std::move(idx));
  });
}

Mesh Mesh::Sphere(float radius, int segments, int rings) {
  return Shared({1, radius, float(segments), float(rings), 0, 0}, [=](MeshData& data) mutable {
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    Grid(v, idx, std::max(3, segments), std::max(2, rings), [&](float u, float t, Vertex& out) {
      float theta = u * 2 * kPi, phi = t * kPi;
      Vec3 n{std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
      out.position = n * radius;
      out.normal = n;
    });
    Fill(data, std::move(v), std::move(idx));
  });
}

Mesh Mesh::Capsule(float radius, float height, int segments) {
  return Shared({2, radius, height, float(segments), 0, 0}, [=](MeshData& data) mutable {
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    segments = std::max(3, segments);
    const float half = std::max(0.0f, height * 0.5f - radius);  // half length of the straight part
    const int capRings = std::max(2, segments / 4);
    const int rows = capRings * 2 + 1;
    Grid(v, idx, segments, rows, [&](float u, float t, Vertex& out) {
      float theta = u * 2 * kPi;
      int r = static_cast<int>(std::lround(t * rows));
      float phi, yOffset;
      if (r <= capRings) {  // bottom cap, phi from 0 (bottom pole) to pi/2
        phi = kPi * 0.5f * r / capRings;
        yOffset = -half;
      } else {  // top cap
        phi = kPi * 0.5f + kPi * 0.5f * (r - capRings - 1) / capRings;
        yOffset = half;
      }
      Vec3 n{std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
      out.position = n * radius + Vec3{0, yOffset, 0};
      out.normal = n;
    });
    Fill(data, std::move(v), std::move(idx));
  });
}

Mesh Mesh::Cylinder(float radius, float height, int segments) {
  return Shared({3, radius, height, float(segments), 0, 0}, [=](MeshData& data) mutable {
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    segments = std::max(3, segments);
    const float h = height * 0.5f;
    Grid(v, idx, segments, 1, [&](float u, float t, Vertex& out) {
      float a = u * 2 * kPi;
      out.normal = {std::cos(a), 0, std::sin(a)};
      out.position = {radius * std::cos(a), -h + t * height, radius * std::sin(a)};
    });
    Disc(v, idx, radius, h, true, segments);
    Disc(v, idx, radius, -h, false, segments);
    Fill(data, std::move(v), std::move(idx));
  });
}

Mesh Mesh::Cone(float radius, float height, int segments) {
  return Shared({4, radius, height, float(segments), 0, 0}, [=](MeshData& data) mutable {
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    segments = std::max(3, segments);
    const float h = height * 0.5f;
    const float slope = radius / std::max(height, 1e-4f);
    Grid(v, idx, segments, 1, [&](float u, float t, Vertex& out) {
      float a = u * 2 * kPi;
      out.normal = glm::normalize(Vec3{std::cos(a), slope, std::sin(a)});
      float r = radius * (1 - t);
      out.position = {r * std::cos(a), -h + t * height, r * std::sin(a)};
    });
    Disc(v, idx, radius, -h, false, segments);
    Fill(data, std::move(v), std::move(idx));
  });
}

Mesh Mesh::Plane(Vec2 size, Vec2 uvRepeat) {
  return Shared({5, size.x, size.y, uvRepeat.x, uvRepeat.y, 0}, [=](MeshData& data) mutable {
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    Grid(v, idx, 1, 1, [&](float u, float t, Vertex& out) {
      out.position = {(u - 0.5f) * size.x, 0, (t - 0.5f) * size.y};
      out.normal = {0, 1, 0};
    });
    for (Vertex& vert : v) vert.uv *= uvRepeat;
    Fill(data, std::move(v), std::move(idx));
  });
}

Mesh Mesh::Quad(Vec2 size) {
  return Shared({6, size.x, size.y, 0, 0, 0}, [=](MeshData& data) mutable {
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    Grid(v, idx, 1, 1, [&](float u, float t, Vertex& out) {
      out.position = {(u - 0.5f) * size.x, (t - 0.5f) * size.y, 0};
      out.normal = {0, 0, -1};
    });
    Fill(data, std::move(v), std::move(idx));
  });
}

Mesh Mesh::WithColor(Color c) const {
  if (!data_) return {};
  std::vector<Vertex> v = Data()->vertices;
  for (Vertex& vert : v) vert.color = c;
  return FromData(std::move(v), Data()->indices);
}

Mesh Mesh::Combine(const std::vector<MeshPart>& parts) {
  std::vector<Vertex> v;
  std::vector<uint32_t> idx;
  for (const MeshPart& p : parts) {
    if (p.mesh.Empty()) continue;
    auto base = static_cast<uint32_t>(v.size());
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(p.transform)));
    for (Vertex vert : p.mesh.Data()->vertices) {
      vert.position = Vec3(p.transform * Vec4(vert.position, 1));
      vert.normal = math::Normalized(normalMatrix * vert.normal);
      vert.color = {vert.color.r * p.color.r, vert.color.g * p.color.g, vert.color.b * p.color.b,
                    vert.color.a * p.color.a};
      v.push_back(vert);
    }
    for (uint32_t i : p.mesh.Data()->indices) idx.push_back(base + i);
  }
  return FromData(std::move(v), std::move(idx));
}

}  // namespace ff
