// The block transfer: clipping, the source and destination formats, the
// raster operations. Clipping and argument checks happen here once; the
// pixel work is done a row at a time by the kernels of raster_rows.cpp.
//
// What a transfer writes: only destination pixels that lie inside the
// destination and whose source pixel lies inside the source. Where the
// source rectangle reaches beyond its bitmap (or the screen), nothing is
// written for those pixels: the destination keeps what it had there.
//
// Damage: onto a presented bitmap, a transfer writes and records only the
// pixels whose value changes (the bounds of them, per call). A plain copy
// onto a presented bitmap is recorded in its source; a later copy of the
// same area copies only what was drawn in the source since, as long as
// nothing else wrote the target meanwhile. A picture copied unchanged to
// the same place in the source again, after the target took the source
// whole, leaves nothing there to copy. The result is the same pixels as a
// whole copy.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/win/gdi.h"
#include "platform/win/raster.h"

namespace win {

namespace {

using raster::Xrgb;

enum class Op { Copy, And, Xor, Black };

bool OpOf(DWORD rop, Op& op) {
  switch (rop) {
    case SRCCOPY: op = Op::Copy; return true;
    case SRCAND: op = Op::And; return true;
    case SRCINVERT: op = Op::Xor; return true;
    case BLACKNESS: op = Op::Black; return true;
    default: return false;
  }
}

// Buffers of the transfers, kept from call to call so that a transfer
// allocates only when it needs more room than any transfer before it. The
// first use takes room for any row of a real screen and any sprite, so
// that no later tick allocates.
struct Scratch {
  std::vector<std::uint32_t> src, dst, row, fresh;
  std::vector<int> cols;
};

Scratch& Buffers() {
  thread_local Scratch s;
  return s;
}

template <class T>
T* Room(std::vector<T>& v, std::size_t n) {
  constexpr std::size_t kFirstRoom = std::size_t(1) << 16;
  if (v.size() < n) v.resize(std::max(n, kFirstRoom));
  return v.data();
}

// Source pixels as a transfer reads them: either 32-bit values in memory
// (colours, or staged monochrome bits 0/1) or a packed monochrome bitmap.
struct Source {
  bool mono = false;
  const Bitmap* bits = nullptr;
  const std::uint32_t* px = nullptr;
  std::ptrdiff_t stride = 0;
  int ox = 0, oy = 0;

  std::uint32_t At(int x, int y) const {
    if (bits) return (bits->Scanline(y)[x >> 3] >> (7 - (x & 7))) & 1u;
    return px[(y - oy) * stride + (x - ox)];
  }
  const std::uint32_t* Row(int x, int y) const { return px + (y - oy) * stride + (x - ox); }
};

// Where a transfer writes, and which source pixel each written pixel takes.
struct Plan {
  IntRect out;  // destination pixels written
  bool identity = true;
  int dx = 0, dy = 0;          // identity: source = destination + (dx, dy)
  const int* cols = nullptr;   // otherwise the source column of each column of out
  long long y0 = 0, h = 1, sy0 = 0, sh = 1;
  bool mirror_y = false;

  int SrcRow(int cy) const {
    if (identity) return cy + dy;
    const long long s = ((2 * (cy - y0) + 1) * sh) / (2 * h);
    return int(mirror_y ? sy0 + sh - 1 - s : sy0 + s);
  }
};

struct Span {
  long long lo, hi;
};

Span Clip(long long lo, long long hi, long long bound) {
  return Span{std::max(lo, 0LL), std::min(hi, bound)};
}

// Source index of destination index t (0-based) when n destination pixels
// take m source pixels, nearest neighbour at pixel centres.
long long MapScaled(long long t, long long n, long long m, long long s0, bool mirror) {
  const long long s = ((2 * t + 1) * m) / (2 * n);
  return mirror ? s0 + m - 1 - s : s0 + s;
}

// Copies the source pixels of rectangle r into memory, as the values that
// Source::At gives, so that the transfer can read them while it writes.
void Stage(const Source& s, const IntRect& r, Source& staged) {
  const int w = r.Width();
  std::uint32_t* buf = Room(Buffers().src, std::size_t(w) * std::size_t(r.Height()));
  for (int y = r.top; y < r.bottom; ++y) {
    std::uint32_t* d = buf + std::size_t(y - r.top) * w;
    if (s.bits) raster::ExpandMono(s.bits->Scanline(y), r.left, d, w, 0, 1);
    else raster::CopyRow(d, s.Row(r.left, y), w);
  }
  staged.mono = s.mono;
  staged.bits = nullptr;
  staged.px = buf;
  staged.stride = w;
  staged.ox = r.left;
  staged.oy = r.top;
}

void ApplyRow(Op op, std::uint32_t* d, const std::uint32_t* s, int n) {
  switch (op) {
    case Op::Copy: raster::CopyRow(d, s, n); break;
    case Op::And: raster::AndRow(d, s, n); break;
    case Op::Xor: raster::XorRow(d, s, n); break;
    case Op::Black: raster::FillRow(d, 0, n); break;
  }
}

// The rows of one transfer onto a presented bitmap, written from their new
// values: the columns of the changes found so far are copied whole, and
// only the margins beside them are searched for further changes. Rows
// before the first change are only compared, never written.
struct ChangedRows {
  int left = 0, right = 0;  // columns of the changes so far; none while left >= right
  int top = -1, bottom = -1;

  void Write(int y, std::uint32_t* d, const std::uint32_t* fresh, int n) {
    if (left >= right) {
      const int first = raster::FirstDiff(d, fresh, n);
      if (first == n) return;
      const int last = first + raster::LastDiff(d + first, fresh + first, n - first);
      raster::CopyRow(d + first, fresh + first, last - first + 1);
      left = first;
      right = last + 1;
      top = y;
      bottom = y + 1;
      return;
    }
    bool changed = raster::CopyRowChanged(d + left, fresh + left, right - left);
    const int first = raster::FirstDiff(d, fresh, left);
    if (first < left) {
      raster::CopyRow(d + first, fresh + first, left - first);
      left = first;
      changed = true;
    }
    const int last = raster::LastDiff(d + right, fresh + right, n - right);
    if (last >= 0) {
      raster::CopyRow(d + right, fresh + right, last + 1);
      right += last + 1;
      changed = true;
    }
    if (changed) bottom = y + 1;
  }
  IntRect Bounds(int x0) const {
    if (left >= right) return IntRect{};
    return IntRect{x0 + left, top, x0 + right, bottom};
  }
};

// A colour destination: a 32-bit bitmap, or the device's pixels staged in
// a buffer of out's size. With changed given, only pixels whose value
// changes are written, and changed becomes their bounds.
void ToColour(Op op, const Plan& p, const Source* src, std::uint32_t* dst, std::ptrdiff_t dst_stride,
              std::uint32_t text, std::uint32_t bk, IntRect* changed = nullptr) {
  const int w = p.out.Width();
  std::uint32_t* fresh = nullptr;
  ChangedRows rows;
  if (changed) {
    if (op != Op::Copy || !src) fresh = Room(Buffers().fresh, std::size_t(w));
    if (!src) raster::FillRow(fresh, 0, w);
  }
  auto write = [&](int cy, std::uint32_t* d, const std::uint32_t* s) {
    if (!changed) {
      ApplyRow(op, d, s, w);
      return;
    }
    const std::uint32_t* now = s;
    if (op == Op::And || op == Op::Xor) {
      raster::CopyRow(fresh, d, w);
      ApplyRow(op, fresh, s, w);
      now = fresh;
    } else if (op == Op::Black) {
      now = fresh;
    }
    rows.Write(cy, d, now, w);
  };
  // Whole rows of equal width on both sides: one block, at memcpy's pace.
  if (!changed && op == Op::Copy && src && p.identity && !src->mono && src->stride == w &&
      dst_stride == w) {
    std::memcpy(dst, src->Row(p.out.left + p.dx, p.out.top + p.dy),
                std::size_t(w) * std::size_t(p.out.Height()) * 4);
    return;
  }
  std::uint32_t* row = (src && (src->mono || !p.identity)) ? Room(Buffers().row, std::size_t(w)) : nullptr;
  for (int cy = p.out.top; cy < p.out.bottom; ++cy) {
    std::uint32_t* d = dst + (cy - p.out.top) * dst_stride;
    if (!src) {
      write(cy, d, nullptr);
      continue;
    }
    const int sy = p.SrcRow(cy);
    const std::uint32_t* s = row;
    if (p.identity) {
      const int sx = p.out.left + p.dx;
      if (src->bits) {
        raster::ExpandMono(src->bits->Scanline(sy), sx, row, w, text, bk);
      } else if (src->mono) {
        const std::uint32_t* b = src->Row(sx, sy);
        for (int i = 0; i < w; ++i) row[i] = b[i] ? bk : text;
      } else {
        s = src->Row(sx, sy);
      }
    } else {
      for (int i = 0; i < w; ++i) {
        const std::uint32_t v = src->At(p.cols[i], sy);
        row[i] = src->mono ? (v ? bk : text) : v;
      }
    }
    write(cy, d, s);
  }
  if (changed) *changed = rows.Bounds(p.out.left);
}

// A monochrome destination: a colour source gives 1 where it equals the
// source DC's background colour, 0 elsewhere; a monochrome source gives its
// own bits.
void ToMono(Op op, const Plan& p, const Source* src, Bitmap& dst, std::uint32_t bk) {
  for (int cy = p.out.top; cy < p.out.bottom; ++cy) {
    std::uint8_t* d = dst.Scanline(cy);
    const int sy = src ? p.SrcRow(cy) : 0;
    for (int cx = p.out.left; cx < p.out.right; ++cx) {
      unsigned bit = 0;
      if (src) {
        const int i = cx - p.out.left;
        const std::uint32_t v = src->At(p.identity ? cx + p.dx : p.cols[i], sy);
        bit = src->mono ? v : ((v & 0xFFFFFFu) == bk);
      }
      const unsigned shift = 7 - (cx & 7);
      const unsigned old = (d[cx >> 3] >> shift) & 1u;
      unsigned now = bit;
      if (op == Op::And) now = old & bit;
      else if (op == Op::Xor) now = old ^ bit;
      d[cx >> 3] = std::uint8_t((d[cx >> 3] & ~(1u << shift)) | (now << shift));
    }
  }
}

// A plain copy from a 32-bit bitmap onto a presented one: where the target
// still holds what the last such copy left there, only what was drawn in
// the source since is written; otherwise all of it, and the copy becomes
// the source's record.
template <class Write>
void CopyOntoPresented(Bitmap& source, const Bitmap& target, const Plan& plan, Write& write) {
  Bitmap::CopyRecord& copied = source.Copied();
  const bool target_holds_source = copied.target == &target && copied.target_id == target.Id() &&
                                   copied.target_writes == target.Writes() && copied.dx == -plan.dx &&
                                   copied.dy == -plan.dy && copied.area.Contains(plan.out);
  if (target_holds_source) {
    for (const IntRect& d : source.Drawn()) write(Intersect(d.Offset(-plan.dx, -plan.dy), plan.out));
    source.Drawn().RemoveInside(plan.out.Offset(plan.dx, plan.dy));
  } else {
    write(plan.out);
    copied = Bitmap::CopyRecord{&target, target.Id(), 0, -plan.dx, -plan.dy, plan.out};
    source.Drawn().Clear();
  }
  copied.target_writes = target.Writes();
  copied.clean = source.Drawn().Empty();
  copied.clean_writes = source.Writes();
}

// A plain copy from another 32-bit bitmap onto one that is not presented.
// When it repeats the last such copy (same source, unchanged since, same
// place) and the presented target took this bitmap whole right after that
// one, the area is back to what the target shows: what was drawn in it
// since need not be copied there again.
template <class Write>
void FillFromBitmap(const Bitmap& source, Bitmap& target, const Plan& plan, Write& write) {
  Bitmap::FillRecord& filled = target.Filled();
  const Bitmap::CopyRecord& copied = target.Copied();
  const bool repeated = filled.source == &source && filled.source_id == source.Id() &&
                        filled.source_writes == source.Writes() && filled.dx == plan.dx &&
                        filled.dy == plan.dy && filled.area == plan.out;
  const bool shown = repeated && copied.target && copied.clean && copied.clean_writes == filled.writes;
  write(plan.out);
  if (shown) target.Drawn().RemoveInside(plan.out);
  filled = Bitmap::FillRecord{&source, source.Id(), source.Writes(), plan.dx, plan.dy, plan.out, target.Writes()};
}

}  // namespace

bool StretchBlt(DC& dst, int x, int y, int w, int h, DC* src, int sx, int sy, int sw, int sh,
                DWORD rop) {
  Op op;
  if (!OpOf(rop, op)) return false;
  Bitmap* dbmp = dst.Selected();
  DeviceSurface* ddev = dbmp ? nullptr : dst.Device();
  if (!dbmp && !ddev) return false;
  // Paletted bitmaps are pictures to draw from, never targets.
  if (dbmp && dbmp->Format() != PixelFormat::Xrgb32 && dbmp->Format() != PixelFormat::Mono1)
    return false;
  const bool needs_src = op != Op::Black;
  Bitmap* sbmp = nullptr;
  DeviceSurface* sdev = nullptr;
  if (needs_src) {
    if (!src) return false;
    sbmp = src->Selected();
    sdev = sbmp ? nullptr : src->Device();
    if (!sbmp && !sdev) return false;
  }

  // A negative extent counts back from the given corner; where the signs of
  // the two extents differ, the copy is mirrored on that axis.
  long long X = x, Y = y, W = w, H = h, SX = sx, SY = sy, SW = sw, SH = sh;
  bool mirror_x = false, mirror_y = false;
  if (W < 0) { X += W; W = -W; mirror_x = !mirror_x; }
  if (H < 0) { Y += H; H = -H; mirror_y = !mirror_y; }
  if (SW < 0) { SX += SW; SW = -SW; mirror_x = !mirror_x; }
  if (SH < 0) { SY += SH; SH = -SH; mirror_y = !mirror_y; }
  if (W == 0 || H == 0) return true;
  if (needs_src && (SW == 0 || SH == 0)) return true;

  const Span dcols = Clip(X, X + W, dst.Width());
  const Span drows = Clip(Y, Y + H, dst.Height());
  if (dcols.lo >= dcols.hi || drows.lo >= drows.hi) return true;

  Plan plan;
  IntRect need;  // source pixels read
  if (!needs_src) {
    plan.out = IntRect{int(dcols.lo), int(drows.lo), int(dcols.hi), int(drows.hi)};
  } else if (W == SW && H == SH && !mirror_x && !mirror_y) {
    // Clip to the source as well, seen from the destination.
    const Span c = Clip(std::max(dcols.lo, X - SX), std::min(dcols.hi, X - SX + src->Width()), dst.Width());
    const Span r = Clip(std::max(drows.lo, Y - SY), std::min(drows.hi, Y - SY + src->Height()), dst.Height());
    if (c.lo >= c.hi || r.lo >= r.hi) return true;
    plan.out = IntRect{int(c.lo), int(r.lo), int(c.hi), int(r.hi)};
    plan.dx = int(SX - X);
    plan.dy = int(SY - Y);
    need = IntRect{plan.out.left + plan.dx, plan.out.top + plan.dy, plan.out.right + plan.dx,
                   plan.out.bottom + plan.dy};
  } else {
    // Scaled: the columns and rows whose source pixel lies in the source
    // form one run each, as the mapping is monotonic.
    const int sw_bound = src->Width(), sh_bound = src->Height();
    std::vector<int>& cols = Buffers().cols;
    Room(cols, std::size_t(dcols.hi - dcols.lo));
    long long c0 = -1, c1 = -1;
    int n = 0;
    for (long long cx = dcols.lo; cx < dcols.hi; ++cx) {
      const long long s = MapScaled(cx - X, W, SW, SX, mirror_x);
      if (s < 0 || s >= sw_bound) continue;
      if (c0 < 0) c0 = cx;
      c1 = cx + 1;
      cols[std::size_t(n++)] = int(s);
    }
    long long r0 = -1, r1 = -1;
    for (long long cy = drows.lo; cy < drows.hi; ++cy) {
      const long long s = MapScaled(cy - Y, H, SH, SY, mirror_y);
      if (s < 0 || s >= sh_bound) continue;
      if (r0 < 0) r0 = cy;
      r1 = cy + 1;
    }
    if (c0 < 0 || r0 < 0) return true;
    plan.out = IntRect{int(c0), int(r0), int(c1), int(r1)};
    plan.identity = false;
    plan.cols = cols.data();
    plan.y0 = Y;
    plan.h = H;
    plan.sy0 = SY;
    plan.sh = SH;
    plan.mirror_y = mirror_y;
    const int first = plan.SrcRow(plan.out.top), last = plan.SrcRow(plan.out.bottom - 1);
    need = IntRect{std::min(cols[0], cols[std::size_t(n - 1)]), std::min(first, last),
                   std::max(cols[0], cols[std::size_t(n - 1)]) + 1, std::max(first, last) + 1};
  }

  // The source: pixels in memory where possible, the device's pixels read
  // into a buffer, a copy where a bitmap is copied onto itself.
  Source source, staged;
  const Source* s = nullptr;
  if (needs_src) {
    if (sdev) {
      std::uint32_t* buf = Room(Buffers().src, std::size_t(need.Width()) * std::size_t(need.Height()));
      sdev->Read(need, buf, need.Width());
      source.px = buf;
      source.stride = need.Width();
      source.ox = need.left;
      source.oy = need.top;
      s = &source;
    } else {
      if (sbmp->Format() == PixelFormat::Mono1) {
        source.mono = true;
        source.bits = sbmp;
      } else {
        const Bitmap* e = sbmp->Expanded();
        source.px = reinterpret_cast<const std::uint32_t*>(e->Scanline(0));
        source.stride = e->Stride() / 4;
      }
      s = &source;
      if (sbmp == dbmp && !Intersect(need, plan.out).Empty()) {
        Stage(source, need, staged);
        s = &staged;
      }
    }
  }

  if (dbmp && dbmp->Format() == PixelFormat::Mono1) {
    // The colour source's own background colour tells which pixels become 1.
    ToMono(op, plan, s, *dbmp, Xrgb((src ? *src : dst).BkColor()));
    dbmp->Wrote(plan.out);
    if (dbmp->TracksChanges()) dbmp->Changes().Add(plan.out);
    dst.NotifyWrite(plan.out);
    return true;
  }
  const std::uint32_t text = Xrgb(dst.TextColor()), bk = Xrgb(dst.BkColor());
  if (!dbmp) {
    const int ow = plan.out.Width();
    std::uint32_t* buf = Room(Buffers().dst, std::size_t(ow) * std::size_t(plan.out.Height()));
    // Only the operations that combine with the destination read it.
    if (op == Op::And || op == Op::Xor) ddev->Read(plan.out, buf, ow);
    ToColour(op, plan, s, buf, ow, text, bk);
    ddev->Write(plan.out, buf, ow);
    dst.NotifyWrite(plan.out);
    return true;
  }

  // Writes the part out of the plan's rectangle.
  auto write = [&](const IntRect& out) {
    if (out.Empty()) return;
    Plan part = plan;
    part.out = out;
    if (!plan.identity) part.cols = plan.cols + (out.left - plan.out.left);
    auto* base = reinterpret_cast<std::uint32_t*>(dbmp->Scanline(out.top)) + out.left;
    IntRect changed;
    ToColour(op, part, s, base, dbmp->Stride() / 4, text, bk, dbmp->TracksChanges() ? &changed : nullptr);
    dbmp->Wrote(out);
    if (dbmp->TracksChanges()) dbmp->Changes().Add(changed);
    dst.NotifyWrite(out);
  };
  // A plain copy from another 32-bit bitmap is recorded on either side.
  const bool plain_copy =
      op == Op::Copy && plan.identity && sbmp && sbmp != dbmp && sbmp->Format() == PixelFormat::Xrgb32;
  if (!plain_copy) write(plan.out);
  else if (dbmp->TracksChanges()) CopyOntoPresented(*sbmp, *dbmp, plan, write);
  else FillFromBitmap(*sbmp, *dbmp, plan, write);
  return true;
}

}  // namespace win
