// A buffer from malloc that grows with realloc, which keeps its bytes and
// may move them, with padding past its capacity.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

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

// A buffer of `capacity()` bytes from malloc, with `padding` more past them
// that may be read and written: for code that reads whole blocks, the last
// of which may reach past the data, or that marks the end of the data. It
// grows by `resized`, keeping its bytes.
template <std::size_t padding>
class PaddedBuffer {
   public:
    explicit PaddedBuffer(std::size_t capacity)
        : bytes_(resized<char>(nullptr, capacity + padding)), capacity_(capacity) {}

    char* data() const { return bytes_.get(); }
    std::size_t capacity() const { return capacity_; }

    void grow(std::size_t capacity) {
        bytes_.reset(resized(bytes_.release(), capacity + padding));
        capacity_ = capacity;
    }

   private:
    std::unique_ptr<char, FreeBuffer> bytes_;
    std::size_t capacity_;
};

}  // namespace tally
