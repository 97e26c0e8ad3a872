// Buffers from malloc that grow with realloc: a large block is moved by
// remapping its pages, not by copying them, so growing never holds two
// copies of it.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "failure.hpp"

namespace tally {

struct FreeBuffer {
    void operator()(void* buffer) const { std::free(buffer); }
};

// `buffer` (or nothing) resized to `size` bytes. Running out of memory is not
// one of the run's checked failures: it ends the process the way any other
// allocation failure does, with fail_out_of_memory.
template <typename Element>
Element* resized(Element* buffer, std::size_t size) {
    void* const grown = std::realloc(buffer, size);
    if (grown == nullptr) fail_out_of_memory();
    return static_cast<Element*>(grown);
}

}  // namespace tally
