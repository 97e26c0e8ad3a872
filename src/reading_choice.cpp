#include "reading_choice.hpp"

#if TALLY_VECTOR_CODE
#include <cpuid.h>
#endif

namespace tally {

namespace {

#if TALLY_VECTOR_CODE
// What TALLY_AVX2 compiles the vector code for: AVX2, BMI1 and BMI2, and the
// 256-bit registers enabled by the system, which then saves them for the
// process (bits 1 and 2 of XCR0, read by XGETBV once CPUID says the system
// has set it up). Three CPUID queries, where the compiler's own check makes
// about ten at every start: in a virtual machine each can cost microseconds,
// which a small deck's run notices.
bool detect_vector_code() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid(1, eax, ebx, ecx, edx);
    if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) return false;
    unsigned xcr0_low = 0, xcr0_high = 0;
    __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
    if ((xcr0_low & 0x6) != 0x6) return false;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    return (ebx & bit_AVX2) != 0 && (ebx & bit_BMI) != 0 && (ebx & bit_BMI2) != 0;
}
#else
bool detect_vector_code() { return false; }
#endif

const bool vector_code_runs_here = detect_vector_code();

}  // namespace

bool vector_reading_built() { return TALLY_VECTOR_CODE != 0; }

bool vector_reading_available() { return vector_code_runs_here; }

Reading fastest_reading() { return vector_code_runs_here ? Reading::vector : Reading::plain; }

}  // namespace tally
