/*
 * Collects triangles with per-corner normals and draws them as shaded samples on a Surface. Model
 * grows by loft, which skins a row of rings, and by triangle, which adds single flat faces; each
 * triangle carries the index that add_material returned. render first measures the rotated model
 * to find a scale and offset, then walks the triangles again, testing depth and shading sample by
 * sample. Neither step depends on the winding of the triangles, because weights are divided by
 * signed area and normals are turned towards the viewer.
 */
#include "mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace artgen {

// Materials are only ever appended, so an index handed out earlier stays valid.
int Model::add_material(Material m, float shine) {
  m_materials.push_back({std::move(m), shine});
  return int(m_materials.size()) - 1;
}

void Model::triangle(Vec3 a, Vec3 b, Vec3 c, int material) {
  const Vec3 n = normalise(cross(b - a, c - a));
  m_triangles.push_back({{{a, n}, {b, n}, {c, n}}, material});
}

void Model::loft(const std::vector<std::vector<Vec3>>& rings, int material, bool caps) {
  const std::size_t count = rings.size();
  if (count < 2) return;
  // The first ring sets the point count for all; a shorter ring would be read past its end. A
  // wheel of 7 rings of 24 points gives 288 skin triangles and 48 for the caps.
  const std::size_t k = rings.front().size();
  // Smooth normals from the grid's neighbours, turned away from the ring's centre.
  std::vector<std::vector<Vec3>> normals(count, std::vector<Vec3>(k));
  for (std::size_t i = 0; i < count; ++i) {
    Vec3 centre;
    for (Vec3 p : rings[i]) centre = centre + p * (1.0f / float(k));
    for (std::size_t j = 0; j < k; ++j) {
      // The end rings have a neighbour on one side only, so the clamped index makes the difference
      // one-sided there.
      const Vec3 along = rings[std::min(i + 1, count - 1)][j] - rings[i > 0 ? i - 1 : 0][j];
      const Vec3 around = rings[i][(j + 1) % k] - rings[i][(j + k - 1) % k];
      Vec3 n = normalise(cross(along, around));
      if (dot(n, rings[i][j] - centre) < 0) n = n * -1.0f;
      normals[i][j] = n;
    }
  }
  for (std::size_t i = 0; i + 1 < count; ++i)
    for (std::size_t j = 0; j < k; ++j) {
      const std::size_t j2 = (j + 1) % k;
      const Vertex a{rings[i][j], normals[i][j]}, b{rings[i][j2], normals[i][j2]};
      const Vertex c{rings[i + 1][j2], normals[i + 1][j2]}, d{rings[i + 1][j], normals[i + 1][j]};
      m_triangles.push_back({{a, b, c}, material});
      m_triangles.push_back({{a, c, d}, material});
    }
  if (!caps) return;
  for (std::size_t end : {std::size_t(0), count - 1}) {
    Vec3 centre;
    for (Vec3 p : rings[end]) centre = centre + p * (1.0f / float(k));
    // The caps go through triangle for flat normals, which keeps the rim a crisp edge.
    for (std::size_t j = 0; j < k; ++j) triangle(centre, rings[end][j], rings[end][(j + 1) % k], material);
  }
}

void render(const Model& model, const Camera& camera, Surface& surface) {
  const auto& tris = model.triangles();
  if (tris.empty()) return;
  float min_x = std::numeric_limits<float>::max(), max_x = -min_x, min_y = min_x, max_y = -min_x;
  for (const Triangle& t : tris)
    for (const Vertex& v : t.v) {
      const Vec3 q = camera.rotation * v.p;
      min_x = std::min(min_x, q.x);
      max_x = std::max(max_x, q.x);
      min_y = std::min(min_y, q.y);
      max_y = std::max(max_y, q.y);
    }
  const float avail_w = surface.width() - 2 * camera.margin, avail_h = surface.height() - 2 * camera.margin;
  // The smaller ratio makes the model fit both ways. With 96 by 56 pixels free, a model 12 by 4
  // units gets 8 pixels per unit, then multiplied up to samples. The model needs some extent in
  // both directions, or this divides by zero.
  const float scale = std::min(avail_w / (max_x - min_x), avail_h / (max_y - min_y)) * Surface::kSamples;
  const float off_x = (surface.samples_wide() - (max_x - min_x) * scale) / 2;
  const float off_y = (surface.samples_high() - (max_y - min_y) * scale) / 2;
  // The view is orthographic, so the direction to the viewer is the same everywhere and one half
  // vector serves every sample.
  const Vec3 half = normalise(camera.light + Vec3{0, 0, 1});

  for (const Triangle& t : tris) {
    Vec3 s[3];
    for (int i = 0; i < 3; ++i) {
      const Vec3 q = camera.rotation * t.v[i].p;
      // View y grows upwards and sample rows downwards, hence max_y - q.y. Depth stays unscaled,
      // as it is only compared.
      s[i] = {(q.x - min_x) * scale + off_x, (max_y - q.y) * scale + off_y, q.z};
    }
    const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
    // A triangle seen edge on covers nothing and would divide by zero in the weights.
    if (std::fabs(area) < 1e-9f) continue;
    const int x0 = std::max(0, int(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
    const int x1 = std::min(surface.samples_wide() - 1, int(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
    const int y0 = std::max(0, int(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
    const int y1 = std::min(surface.samples_high() - 1, int(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
    for (int sy = y0; sy <= y1; ++sy)
      for (int sx = x0; sx <= x1; ++sx) {
        const float px = sx + 0.5f, py = sy + 0.5f;
        float w[3];
        for (int i = 0; i < 3; ++i) {
          const Vec3& a = s[(i + 1) % 3];
          const Vec3& b = s[(i + 2) % 3];
          // Each weight belongs to the corner opposite the edge a to b. Dividing by the signed
          // area makes all three positive inside for either winding.
          w[i] = ((b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y)) / area;
        }
        if (w[0] < 0 || w[1] < 0 || w[2] < 0) continue;
        const float z = w[0] * s[0].z + w[1] * s[1].z + w[2] * s[2].z;
        if (!surface.depth_test(sx, sy, z)) continue;
        const Vec3 p = t.v[0].p * w[0] + t.v[1].p * w[1] + t.v[2].p * w[2];
        Vec3 n = normalise(t.v[0].n * w[0] + t.v[1].n * w[1] + t.v[2].n * w[2]);
        Vec3 nv = camera.rotation * n;
        if (nv.z < 0) {  // the side turned to the viewer of a thin part
          nv = nv * -1.0f;
          // n is turned along with nv, so the material also sees the side that faces the viewer.
          n = n * -1.0f;
        }
        const Rgb base = model.material(t.material)(p, n);
        const float diffuse = std::max(0.0f, dot(nv, camera.light));
        const float highlight = model.shine(t.material) * std::pow(std::max(0.0f, dot(nv, half)), 28.0f);
        // Surfaces facing the viewer keep full brightness and those seen edge on drop to 0.8.
        const float rim = 0.8f + 0.2f * nv.z;
        Rgb c = base * ((camera.ambient + (1 - camera.ambient) * diffuse) * rim) + Rgb{highlight, highlight, highlight};
        c = {std::min(c.r, 1.0f), std::min(c.g, 1.0f), std::min(c.b, 1.0f)};
        surface.set_sample(sx, sy, c);
      }
  }
}

}  // namespace artgen
