#pragma once
// Triangle models, lit and drawn depth-tested into a Surface under an
// orthographic view that fits the model to the surface.
#include <functional>
#include <vector>

#include "surface.h"
#include "vec.h"

namespace artgen {

// Base colour at a model-space point with the outward normal seen there.
using Material = std::function<Rgb(Vec3 point, Vec3 normal)>;

struct Vertex {
  Vec3 p;
  Vec3 n;
};

struct Triangle {
  Vertex v[3];
  int material;
};

class Model {
 public:
  // shine: strength of the highlight, 0 for matt fabric.
  int add_material(Material m, float shine = 0.2f);

  // Joins consecutive closed rings (all of one point count) into a smooth
  // skin; caps closes both ends flat.
  void loft(const std::vector<std::vector<Vec3>>& rings, int material, bool caps = true);
  void triangle(Vec3 a, Vec3 b, Vec3 c, int material);

  const std::vector<Triangle>& triangles() const { return m_triangles; }
  const Material& material(int i) const { return m_materials[std::size_t(i)].paint; }
  float shine(int i) const { return m_materials[std::size_t(i)].shine; }

 private:
  struct Entry {
    Material paint;
    float shine;
  };
  std::vector<Entry> m_materials;
  std::vector<Triangle> m_triangles;
};

struct Camera {
  Mat3 rotation;      // model to view: x right, y up, z toward the viewer
  float margin = 2;   // pixels kept clear on every side
  Vec3 light = normalise({-0.45f, 0.75f, 0.6f});
  float ambient = 0.42f;
};

// Draws the model scaled to fit the surface, centred.
void render(const Model& model, const Camera& camera, Surface& surface);

}  // namespace artgen
