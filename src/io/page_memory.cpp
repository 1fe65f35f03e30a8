#include "io/page_memory.h"

#if __has_include(<sys/mman.h>)
#include <stdlib.h>
#include <sys/mman.h>
#endif

#include <cstdlib>
#include <new>

namespace sc {
namespace {

// A long image faults in 2 MiB at a time instead of 4 KiB.
constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

char* allocatePages(size_t size) {
  void* p = nullptr;
#ifdef MADV_HUGEPAGE
  if (size >= kHugePage) {
    // Only the whole huge pages: the rest stays on small pages, so that no more than the
    // image is ever cleared.
    if (::posix_memalign(&p, kHugePage, size) != 0) p = nullptr;
    if (p != nullptr) ::madvise(p, size / kHugePage * kHugePage, MADV_HUGEPAGE);
  }
#endif
  if (p == nullptr) p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<char*>(p);
}

void releasePages(char* p) {
  std::free(p);
}

}  // namespace sc
