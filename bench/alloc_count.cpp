/*
 * Replaces global operator new and delete with versions over malloc and free that count
 * allocations. The count only grows, so a caller takes the difference of two Allocations readings;
 * frees and direct malloc calls leave it alone.
 */
#include "alloc_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The counter and the operators are weak definitions: a benchmark file
// that brings its own counting operators over the same counter replaces
// them, and the count stays right.
#define PELMORA_WEAK __attribute__((weak))

// Relaxed atomic steps are enough: the total stays exact across threads, and no other data is
// ordered by it.
PELMORA_WEAK std::atomic<std::size_t> pelmora_allocations{0};

namespace {
void* Allocate(std::size_t n) {
  pelmora_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like failure, so a zero request asks for one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t n, std::align_val_t a) {
  pelmora_allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t align = static_cast<std::size_t>(a);
  // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become 163 / 64 * 64 = 128.
  const std::size_t size = (n + align - 1) / align * align;
  if (void* p = std::aligned_alloc(align, size ? size : align)) return p;
  throw std::bad_alloc();
}
}  // namespace

namespace bench {
std::size_t Allocations() { return pelmora_allocations.load(std::memory_order_relaxed); }
}  // namespace bench

PELMORA_WEAK void* operator new(std::size_t n) { return Allocate(n); }
PELMORA_WEAK void* operator new[](std::size_t n) { return Allocate(n); }
// Must not throw, so a failed Allocate becomes a null result; the attempt is still counted.
PELMORA_WEAK void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
PELMORA_WEAK void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
PELMORA_WEAK void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
PELMORA_WEAK void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
// One free serves all the forms below, as memory from malloc and aligned_alloc is released alike.
PELMORA_WEAK void operator delete(void* p) noexcept { std::free(p); }
PELMORA_WEAK void operator delete[](void* p) noexcept { std::free(p); }
PELMORA_WEAK void operator delete(void* p, std::size_t) noexcept { std::free(p); }
PELMORA_WEAK void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
PELMORA_WEAK void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
PELMORA_WEAK void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
PELMORA_WEAK void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
PELMORA_WEAK void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
