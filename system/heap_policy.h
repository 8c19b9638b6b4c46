// How the C library's heap serves the few long texts a run holds.
#pragma once

// std
#include <cstddef>
#include <cstdint>

namespace makro {

// Makes buffers of any size come from the heap and stay there when freed,
// so the next long text reuses the pages of the last instead of faulting in
// fresh ones (by default each one is mapped anew and unmapped when freed).
// A run holds a long text in a few buffers of about its size, one after the
// other, so this costs no memory and saves tens of thousands of page faults
// on a text of 64 MiB. Threads share the one heap. Call it first thing in
// main; a no-op where the C library has no such settings.
void KeepLongTextsInHeap();

// Gives the free memory of the heap back to the system: what a run is done
// with before it writes its output, so that the output file's pages in the
// system's cache take up memory just left instead of fresh memory, which
// costs far more to hand out on a busy machine (it must be found, cleared,
// and on a virtual machine often backed anew). The heap keeps its blocks; a
// no-op where the C library cannot.
void GiveFreedHeapBack();

// The size of a transparent huge page on x86-64 and on 4 KiB-page arm64.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// A range of addresses: `size` bytes from `begin`.
struct AddressRange {
  std::uintptr_t begin = 0;
  std::size_t size = 0;

  friend bool operator==(const AddressRange&, const AddressRange&) = default;
};

// The whole huge pages within the `size` bytes from `block`: from the first
// huge-page boundary at or after `block` to the last one at or before its
// end. Empty (size 0) when no whole huge page fits.
//   block 1 MiB, size 6 MiB -> begin 2 MiB, size 4 MiB
[[nodiscard]] AddressRange HugePageInterior(std::uintptr_t block, std::size_t size);

// Asks the kernel to back the whole huge pages within the `size` bytes at
// `block` with huge pages when they are first touched, so that a long text
// costs one page fault per 2 MiB instead of one per 4 KiB. Only advice: the
// bytes stay as they are, and where the kernel has no huge pages nothing
// changes. The memory around the block is never advised.
void AdviseHugePages(void* block, std::size_t size);

// Blocks of at least this size from the plain global operator new get the
// advice when linked with makro_huge_pages: every long text, and none of
// the many small strings and tables around it.
inline constexpr std::size_t kLongBlockBytes = kHugePageBytes;

}  // namespace makro
