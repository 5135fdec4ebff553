#pragma once
// Pixels of an X visual: a TrueColor visual of any depth (15, 16, 24, 30,
// 32...) stored in 8, 16, 24 or 32 bits, either byte order, turned into and
// out of the surfaces' 0x00RRGGBB words.
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace backend::qt {

class PixelLayout {
 public:
  // The layout of images of the given visual and depth on this server;
  // nullopt with the reason when it is not TrueColor or cannot be stored.
  static std::optional<PixelLayout> Of(const xcb_setup_t* setup, const xcb_screen_t* screen,
                                       xcb_visualid_t visual, std::uint8_t depth, std::string& why_not);
  // From the parts, for tests: masks of the channels, bits per stored
  // pixel, row padding in bits, most significant byte first or not.
  PixelLayout(std::uint32_t red, std::uint32_t green, std::uint32_t blue, int depth, int bits_per_pixel,
              int scanline_pad, bool msb_first);

  int Depth() const { return m_depth; }
  int BitsPerPixel() const { return m_bpp; }
  // Bytes of one ZPixmap row of w pixels.
  std::size_t Stride(int w) const;

  // n stored pixels of a row into 0x00RRGGBB words, and back. A value
  // read and written again comes back unchanged where a channel has at
  // most 8 bits.
  void ToXrgb(const std::uint8_t* row, std::uint32_t* out, int n) const;
  void FromXrgb(const std::uint32_t* in, std::uint8_t* row, int n) const;

 private:
  enum class Kind { Xrgb32, Generic };
  struct Channel {
    int shift = 0, bits = 0;
    std::vector<std::uint8_t> to8;       // stored value to 8 bits
    std::array<std::uint32_t, 256> from8{};  // 8 bits to the stored bits, in place
  };
  std::uint32_t Load(const std::uint8_t* p) const;
  void Store(std::uint8_t* p, std::uint32_t v) const;

  int m_depth, m_bpp, m_pad;
  bool m_msb;
  std::array<Channel, 3> m_ch;  // red, green, blue
  std::uint32_t m_fill = 0;     // bits of the depth that no channel uses (alpha): set
  Kind m_kind = Kind::Generic;
};

}  // namespace backend::qt
