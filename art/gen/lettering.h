#pragma once
// A small hand-made bold sans-serif alphabet for the built-in picture: caps
// and ascenders 15 pixels tall, x-height 11, descenders 4 below the baseline.
#include <string_view>
#include <utility>
#include <vector>

namespace artgen {

constexpr int kLetterHeight = 19;  // from the cap line to the descender's foot
constexpr int kLetterSpacing = 2;

struct Glyph {
  char ch;
  int top;                             // first inked row below the cap line
  std::vector<std::string_view> rows;  // '#' inked, '.' clear; all of one width
  int width() const { return rows.empty() ? 0 : int(rows.front().size()); }
};

// The glyph for ch, or nullptr when the alphabet lacks it.
const Glyph* find_glyph(char ch);

// Width in pixels of a line set in this alphabet; throws on a missing glyph.
int text_width(std::string_view text);

// The inked pixels (x, y) of a line whose first glyph starts at column left
// and whose cap line is row top; throws on a missing glyph.
std::vector<std::pair<int, int>> text_pixels(std::string_view text, int left, int top);

}  // namespace artgen
