/*
 * Reduces the colours of several pictures to one shared 256-entry table, then turns a picture into
 * table indices and a mask. make_palette counts the distinct opaque colours, splits them into at
 * most 255 boxes by median cut and refines the box means by k-means. index_picture looks up opaque
 * pixels with nearest, which rounds and weighs colours as the fitting does. Both use opaque_at, so
 * fitting and indexing agree on which pixels count.
 */
#include "quantise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace artgen {

namespace {

constexpr float kWeight[3] = {2, 4, 3};  // rough perceptual weights of r, g, b

struct Sample {
  std::array<float, 3> c;
  float count;
};

// Clamps and rounds to whole steps, so 0.5 becomes 127.5 and then 128; whole numbers let equal
// colours match as map keys.
std::array<float, 3> to_array(Rgb c) {
  auto q = [](float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
  return {q(c.r), q(c.g), q(c.b)};
}

// Weighted squared distance; no root is needed because results are only compared.
float distance(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  float d = 0;
  for (int k = 0; k < 3; ++k) d += kWeight[k] * (a[k] - b[k]) * (a[k] - b[k]);
  return d;
}

// The border test comes first, so the outermost rows and columns never count as opaque, whatever
// their coverage.
bool opaque_at(const CoverageImage& img, int x, int y) {
  return x > 0 && y > 0 && x < img.width - 1 && y < img.height - 1 && img.coverage_at(x, y) >= kOpaque;
}

struct Box {
  std::vector<Sample> samples;
  float error = 0;
  int axis = 0;
};

// Sets error to the weighted squared deviation from the mean, summed over pixels, and axis to the
// channel with the largest share. Green values 10 and 20, one pixel each, give 500 - 30 * 30 / 2 =
// 50, times weight 4 = 200. The box must not be empty, since n divides.
void measure(Box& box) {
  std::array<double, 3> sum{}, sq{};
  double n = 0;
  for (const Sample& s : box.samples) {
    for (int k = 0; k < 3; ++k) {
      sum[k] += s.c[k] * s.count;
      sq[k] += double(s.c[k]) * s.c[k] * s.count;
    }
    n += s.count;
  }
  box.error = 0;
  double best = -1;
  for (int k = 0; k < 3; ++k) {
    const double var = (sq[k] - sum[k] * sum[k] / n) * kWeight[k];
    box.error += float(var);
    if (var > best) {
      best = var;
      box.axis = k;
    }
  }
  // A single colour cannot be split, so a rounding residue must not get its box chosen.
  if (box.samples.size() < 2) box.error = 0;
}

std::array<float, 3> mean(const std::vector<Sample>& samples) {
  std::array<double, 3> sum{};
  double n = 0;
  for (const Sample& s : samples) {
    for (int k = 0; k < 3; ++k) sum[k] += s.c[k] * s.count;
    n += s.count;
  }
  return {float(sum[0] / n), float(sum[1] / n), float(sum[2] / n)};
}

}  // namespace

Palette make_palette(const std::vector<const CoverageImage*>& images) {
  constexpr std::size_t kColours = 255;  // besides black at entry 0
  std::map<std::array<float, 3>, float> counts;
  for (const CoverageImage* img : images)
    for (int y = 0; y < img->height; ++y)
      for (int x = 0; x < img->width; ++x)
        if (opaque_at(*img, x, y)) counts[to_array(img->colour_at(x, y))] += 1;

  std::vector<Sample> all;
  for (auto& [c, n] : counts) all.push_back({c, n});
  std::vector<std::array<float, 3>> centres;
  if (!all.empty()) {
    std::vector<Box> boxes(1);
    boxes[0].samples = all;
    measure(boxes[0]);
    while (boxes.size() < kColours) {
      auto worst = std::max_element(boxes.begin(), boxes.end(),
                                    [](const Box& a, const Box& b) { return a.error < b.error; });
      if (worst->error <= 0) break;
      Box& box = *worst;
      const int axis = box.axis;
      std::sort(box.samples.begin(), box.samples.end(),
                [axis](const Sample& a, const Sample& b) { return a.c[axis] < b.c[axis]; });
      float total = 0, half = 0;
      for (const Sample& s : box.samples) total += s.count;
      std::size_t cut = 1;
      // Cuts near the weighted median but leaves at least one sample on each side. Pixel counts 5,
      // 1, 1, 1 stop at cut 1, as 5 >= 8 / 2; counts 1, 1, 6 run to the limit, cut 2.
      for (; cut < box.samples.size() - 1; ++cut) {
        half += box.samples[cut - 1].count;
        if (half >= total / 2) break;
      }
      Box other;
      other.samples.assign(box.samples.begin() + long(cut), box.samples.end());
      box.samples.resize(cut);
      measure(box);
      measure(other);
      // box refers into boxes, so it must not be used after this push_back, which may reallocate.
      boxes.push_back(std::move(other));
    }
    for (const Box& b : boxes) centres.push_back(mean(b.samples));
    // A few rounds of k-means tighten the fit.
    for (int round = 0; round < 6; ++round) {
      // Each colour joins its nearest centre, the lower index on a tie; a centre that attracts
      // none stays where it was.
      std::vector<std::vector<Sample>> groups(centres.size());
      for (const Sample& s : all) {
        std::size_t best = 0;
        float bd = distance(s.c, centres[0]);
        for (std::size_t i = 1; i < centres.size(); ++i) {
          const float d = distance(s.c, centres[i]);
          if (d < bd) {
            bd = d;
            best = i;
          }
        }
        groups[best].push_back(s);
      }
      for (std::size_t i = 0; i < centres.size(); ++i)
        if (!groups[i].empty()) centres[i] = mean(groups[i]);
    }
    std::sort(centres.begin(), centres.end(), [](const auto& a, const auto& b) {
      return a[0] + a[1] + a[2] < b[0] + b[1] + b[2];
    });
  }
  Palette palette(256);
  for (std::size_t i = 0; i < centres.size(); ++i)
    palette[i + 1] = {std::uint8_t(std::lround(centres[i][0])), std::uint8_t(std::lround(centres[i][1])),
                      std::uint8_t(std::lround(centres[i][2]))};
  // Unused entries: a grey ramp, so the table holds no accidental duplicates of black.
  for (std::size_t i = centres.size() + 1; i < 256; ++i) {
    const auto v = std::uint8_t(i);
    palette[i] = {v, v, v};
  }
  return palette;
}

// Ties go to the lowest index, so pure black gets entry 0 even if a later entry is black too.
int nearest(const Palette& palette, Rgb c) {
  const auto a = to_array(c);
  int best = 0;
  float bd = 1e30f;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const std::array<float, 3> p = {float(palette[i].r), float(palette[i].g), float(palette[i].b)};
    const float d = distance(a, p);
    if (d < bd) {
      bd = d;
      best = int(i);
    }
  }
  return best;
}

MaskedPicture index_picture(const CoverageImage& image, const Palette& palette) {
  MaskedPicture out{Indexed(image.width, image.height, 0), Indexed(image.width, image.height, 1)};
  std::map<std::array<float, 3>, int> cache;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      if (!opaque_at(image, x, y)) continue;
      const auto key = to_array(image.colour_at(x, y));
      auto it = cache.find(key);
      // nearest rounds the colour just as the key does, so the cached index is exact and the table
      // is searched once per distinct colour.
      if (it == cache.end()) it = cache.emplace(key, nearest(palette, image.colour_at(x, y))).first;
      out.picture.at(x, y) = std::uint8_t(it->second);
      out.mask.at(x, y) = 0;
    }
  return out;
}

Palette mask_palette() { return {{0, 0, 0}, {255, 255, 255}}; }

}  // namespace artgen
