#include "platform/render/mesh.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace ff {
namespace {

struct PrimitiveCase {
  std::string name;
  std::function<Mesh()> make;
  Vec3 boundsMin, boundsMax;
};

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, HasTheNamedSizeUnitNormalsAndOutwardWinding) {
  const PrimitiveCase& c = GetParam();
  Mesh m = c.make();
  ASSERT_FALSE(m.Empty());
  const MeshData& d = *m.Data();
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(m.BoundsMin()[axis], c.boundsMin[axis], 1e-4f) << c.name << " axis " << axis;
    EXPECT_NEAR(m.BoundsMax()[axis], c.boundsMax[axis], 1e-4f) << c.name << " axis " << axis;
  }
  for (const Vertex& v : d.vertices) EXPECT_NEAR(glm::length(v.normal), 1, 1e-3f) << c.name;
  const Vec3 centre = (c.boundsMin + c.boundsMax) * 0.5f;
  int outward = 0, faces = 0;
  for (size_t i = 0; i < d.indices.size(); i += 3) {
    ASSERT_LT(d.indices[i + 2], d.vertices.size());
    const Vec3 a = d.vertices[d.indices[i]].position, b = d.vertices[d.indices[i + 1]].position,
               e = d.vertices[d.indices[i + 2]].position;
    Vec3 n = glm::cross(b - a, e - a);
    if (glm::length(n) < 1e-7f) continue;  // pole slivers
    ++faces;
    // Closed solids: every face looks away from the centre.
    if (glm::dot(n, (a + b + e) / 3.0f - centre) > 0) ++outward;
  }
  EXPECT_GT(faces, 0);
  if (c.name != "plane" && c.name != "quad") {
    EXPECT_EQ(outward, faces) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Mesh, PrimitiveTest,
    ::testing::Values(
        PrimitiveCase{"box",
                      [] {
                        return Mesh::Box({2, 1, 4});
                      },
                      {-1, -0.5f, -2},
                      {1, 0.5f, 2}},
        PrimitiveCase{
            "sphere", [] { return Mesh::Sphere(0.5f); }, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        PrimitiveCase{
            "capsule", [] { return Mesh::Capsule(0.5f, 2); }, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        PrimitiveCase{"cylinder",
                      [] { return Mesh::Cylinder(0.25f, 3); },
                      {-0.25f, -1.5f, -0.25f},
                      {0.25f, 1.5f, 0.25f}},
        PrimitiveCase{"cone", [] { return Mesh::Cone(1, 2); }, {-1, -1, -1}, {1, 1, 1}},
        PrimitiveCase{"plane",
                      [] {
                        return Mesh::Plane({4, 6});
                      },
                      {-2, 0, -3},
                      {2, 0, 3}},
        PrimitiveCase{"quad",
                      [] {
                        return Mesh::Quad({1, 2});
                      },
                      {-0.5f, -1, 0},
                      {0.5f, 1, 0}}),
    [](const auto& info) { return info.param.name; });

TEST(Mesh, PlaneAndQuadFaceTheWayTheySay) {
  for (auto [mesh, normal] :
       {std::pair{Mesh::Plane(), Vec3{0, 1, 0}}, std::pair{Mesh::Quad(), Vec3{0, 0, -1}}}) {
    const MeshData& d = *mesh.Data();
    for (size_t i = 0; i < d.indices.size(); i += 3) {
      Vec3 a = d.vertices[d.indices[i]].position, b = d.vertices[d.indices[i + 1]].position,
           c = d.vertices[d.indices[i + 2]].position;
      EXPECT_GT(glm::dot(glm::cross(b - a, c - a), normal), 0);
    }
  }
}

TEST(Mesh, EqualPrimitivesShareOneMeshAndOthersHaveTheirOwn) {
  Mesh a = Mesh::Box(), b = Mesh::Box();
  Mesh copy = a;
  EXPECT_EQ(a.Id(), b.Id());  // drawn together
  EXPECT_EQ(a.Id(), copy.Id());
  EXPECT_NE(Mesh::Box({1, 2, 1}).Id(), a.Id());
  EXPECT_NE(Mesh::Sphere(0.5f).Id(), Mesh::Cylinder(0.5f).Id());
  std::vector<Vertex> v(3);
  EXPECT_NE(Mesh::FromData(v, {0, 1, 2}).Id(), Mesh::FromData(v, {0, 1, 2}).Id());
  EXPECT_EQ(Mesh{}.Id(), 0u);
  EXPECT_TRUE(Mesh{}.Empty());
}

TEST(Mesh, BadIndicesGiveAnEmptyMesh) {
  std::vector<Vertex> v(3);
  EXPECT_TRUE(Mesh::FromData(v, {0, 1, 7}).Empty());
  EXPECT_FALSE(Mesh::FromData(v, {0, 1, 2}).Empty());
}

TEST(Mesh, CombineMovesPartsAndTintsThem) {
  Mat4 right = glm::translate(Mat4{1}, Vec3{10, 0, 0});
  Mat4 tall = glm::scale(Mat4{1}, Vec3{1, 4, 1});
  Mesh m = Mesh::Combine({{Mesh::Box(), right, {1, 0, 0, 1}}, {Mesh::Box(), tall, {0, 1, 0, 1}}});
  EXPECT_EQ(m.VertexCount(), 2 * Mesh::Box().VertexCount());
  EXPECT_NEAR(m.BoundsMax().x, 10.5f, 1e-4f);
  EXPECT_NEAR(m.BoundsMax().y, 2.0f, 1e-4f);
  EXPECT_NEAR(m.BoundsMin().x, -0.5f, 1e-4f);
  const auto& v = m.Data()->vertices;
  EXPECT_EQ(v.front().color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(v.back().color, (Color{0, 1, 0, 1}));
  for (const Vertex& vert : v) EXPECT_NEAR(glm::length(vert.normal), 1, 1e-4f);
}

TEST(Mesh, WithColorPaintsEveryVertexAndLeavesTheOriginal) {
  Mesh base = Mesh::Sphere();
  Mesh red = base.WithColor({1, 0, 0, 1});
  for (const Vertex& v : red.Data()->vertices) EXPECT_EQ(v.color, (Color{1, 0, 0, 1}));
  for (const Vertex& v : base.Data()->vertices) EXPECT_EQ(v.color, Color{});
}

// A primitive's vertices are made when first read, once for every copy and thread, and its id
// is the one it got when asked for: draws sort by id, so their order can't depend on when (or
// whether) the vertices were made.
TEST(Mesh, APrimitiveIsMadeOnceWhenFirstReadAndKeepsTheIdOfItsRequest) {
  const Mesh sphere = Mesh::Sphere(0.3141f, 7, 5);  // a shape no other test asks for
  std::vector<Vertex> v(3);
  const Mesh later = Mesh::FromData(v, {0, 1, 2});
  EXPECT_LT(sphere.Id(), later.Id());
  std::vector<const MeshData*> seen(4);
  std::vector<std::thread> readers;
  for (size_t i = 0; i < seen.size(); ++i)
    readers.emplace_back([&seen, i, copy = sphere] { seen[i] = copy.Data(); });
  for (std::thread& t : readers) t.join();
  for (const MeshData* d : seen) EXPECT_EQ(d, sphere.Data());
  EXPECT_EQ(Mesh::Sphere(0.3141f, 7, 5).Data(), sphere.Data());
  EXPECT_EQ(sphere.Data()->id, sphere.Id());
  EXPECT_EQ(sphere.VertexCount(), 8u * 6u);
  EXPECT_EQ(sphere.TriangleCount(), 7u * 5u * 2u);
  EXPECT_NEAR(sphere.BoundsMax().y, 0.3141f, 1e-6f);
}

TEST(Mesh, ASphereDrawnSmallTakesACoarserLevelThatStaysWithinHalfAPixel) {
  const float radius = 0.2718f;  // a size no other test asks for
  const Mesh sphere = Mesh::Sphere(radius, 16, 10);
  EXPECT_EQ(&sphere.ForPixelsPerUnit(1e6f), &sphere) << "drawn large it is itself";
  // From large to tiny the level only gets coarser, never below six segments and three rings.
  size_t last = sphere.TriangleCount();
  for (float pixelsPerUnit : {400.0f, 100.0f, 50.0f, 20.0f, 10.0f, 5.0f, 1.0f, 0.01f}) {
    const Mesh& level = sphere.ForPixelsPerUnit(pixelsPerUnit);
    ASSERT_FALSE(level.Empty()) << pixelsPerUnit;
    EXPECT_LE(level.TriangleCount(), last) << pixelsPerUnit;
    last = level.TriangleCount();
    // A coarser level is taken only where none of its facets lies more than half a pixel inside
    // the true sphere (each facet's plane is at least radius - half a pixel from the centre;
    // facets squeezed to a point at the poles aside).
    if (&level == &sphere) continue;
    const MeshData& d = *level.Data();
    for (size_t i = 0; i + 2 < d.indices.size(); i += 3) {
      const Vec3 a = d.vertices[d.indices[i]].position, b = d.vertices[d.indices[i + 1]].position,
                 c = d.vertices[d.indices[i + 2]].position;
      const Vec3 n = glm::cross(b - a, c - a);
      if (glm::length(n) < 1e-9f) continue;
      EXPECT_GE(std::abs(glm::dot(glm::normalize(n), a)), radius - 0.5f / pixelsPerUnit)
          << pixelsPerUnit << " facet " << i / 3;
    }
  }
  EXPECT_LT(last, sphere.TriangleCount()) << "drawn tiny it is coarser";
  EXPECT_EQ(last, 6u * 3u * 2u) << "the coarsest level has six segments and three rings";
  // A sphere already coarse in one direction keeps that; only the other is halved (10, 5, then 3
  // rings), and each level is taken by the facets it really has.
  const Mesh thin = Mesh::Sphere(0.2718f, 4, 10);
  const Mesh& thinLevel = thin.ForPixelsPerUnit(0.01f);
  EXPECT_EQ(thinLevel.TriangleCount(), 4u * 3u * 2u);
  const float fourSegmentError = (1 - std::cos(std::numbers::pi_v<float> / 4)) +
                                 (1 - std::cos(std::numbers::pi_v<float> / 10));
  const float justAbove = 0.5f / (0.2718f * fourSegmentError) * 1.01f;
  EXPECT_EQ(&thin.ForPixelsPerUnit(justAbove), &thin) << "four segments err more than six";
  // Shapes without levels are themselves at every size.
  const Mesh box = Mesh::Box(Vec3{0.2718f});
  EXPECT_EQ(&box.ForPixelsPerUnit(0.01f), &box);
}

}  // namespace
}  // namespace ff
