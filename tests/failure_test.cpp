// Running out of memory: one line that names the program and the line, then
// an abort.
#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <limits>
#include <new>

#include "failure.hpp"
#include "padded_buffer.hpp"
#include "support/sanitizers.hpp"

namespace tally {
namespace {

// More than any machine can give: all of the address space, less a page. Read
// through a volatile, so that the compiler does not see the size and warn.
volatile std::size_t impossible_size_value = std::numeric_limits<std::size_t>::max() - 4096;
std::size_t impossible_size() { return impossible_size_value; }

// Where an allocation's result goes, so that the compiler cannot leave the
// allocation out.
void* volatile allocated = nullptr;

TEST(OutOfMemory, AFailedAllocationNamesTheProgramAndTheLine) {
    if (testing::address_sanitizer) GTEST_SKIP() << "AddressSanitizer reports the allocation itself";
    set_program_name("kestrel");
    set_failure_line(7);
    std::set_new_handler(fail_out_of_memory);
    EXPECT_EXIT(allocated = ::operator new(impossible_size()), ::testing::KilledBySignal(SIGABRT),
                "^kestrel: line 7: out of memory\n");
    EXPECT_EXIT(allocated = resized<char>(nullptr, impossible_size()), ::testing::KilledBySignal(SIGABRT),
                "^kestrel: line 7: out of memory\n");
    clear_failure_line();
    EXPECT_EXIT(allocated = ::operator new(impossible_size()), ::testing::KilledBySignal(SIGABRT),
                "^kestrel: out of memory\n");
    set_failure_line(18446744073709551615U);
    EXPECT_EXIT(allocated = ::operator new(impossible_size()), ::testing::KilledBySignal(SIGABRT),
                "^kestrel: line 18446744073709551615: out of memory\n");
    std::set_new_handler(nullptr);
    clear_failure_line();
}

}  // namespace
}  // namespace tally
