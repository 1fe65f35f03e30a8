// Memory for large images that are written once, front to back, straight after they are
// allocated (the plan file's image): not zero-filled, and laid on huge pages where the system
// offers them on request.
#pragma once

#include <cstddef>

namespace sc {

// size bytes (at least one), uninitialised; throws std::bad_alloc when there is no memory.
char* allocatePages(size_t size);
// Gives back what allocatePages gave (nullptr is ignored).
void releasePages(char* p);

}  // namespace sc
