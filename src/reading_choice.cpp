#include "reading_choice.hpp"

#include "portable_reading.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tally {

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Three CPUID queries and an XGETBV, where the compiler's own check makes
// about ten queries at every start: in a virtual machine each can cost
// microseconds, which a small deck's run notices. XGETBV faults where
// OSXSAVE is clear, and leaf 7 is not there below it.
ProcessorAnswers ask_processor() {
    ProcessorAnswers answers;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    answers.highest_leaf = __get_cpuid_max(0, nullptr);
    if (answers.highest_leaf < 1) return answers;
    __cpuid(1, eax, ebx, ecx, edx);
    answers.leaf_1_ecx = ecx;
    if ((ecx & ProcessorAnswers::osxsave) != 0) {
        unsigned xcr0_low = 0, xcr0_high = 0;
        __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
        answers.xcr0 = (std::uint64_t{xcr0_high} << 32) | xcr0_low;
    }
    if (answers.highest_leaf >= 7) {
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        answers.leaf_7_ebx = ebx;
    }
    return answers;
}

const ProcessorAnswers answers_here = ask_processor();
const bool avx2_code_runs_here = TALLY_VECTOR_CODE && runs_avx2_code(answers_here);
const bool portable_code_runs_here = portable_reading_built() && runs_portable_code(answers_here);
#else
const bool avx2_code_runs_here = false;
const bool portable_code_runs_here = portable_reading_built();
#endif

}  // namespace

bool runs_avx2_code(const ProcessorAnswers& answers) {
    using A = ProcessorAnswers;
    const std::uint32_t osxsave_and_avx = A::osxsave | A::avx;
    const std::uint64_t sse_and_avx_state = A::sse_state | A::avx_state;
    const std::uint32_t bmi1_avx2_and_bmi2 = A::bmi1 | A::avx2 | A::bmi2;
    return answers.highest_leaf >= 7 && (answers.leaf_1_ecx & osxsave_and_avx) == osxsave_and_avx &&
           (answers.xcr0 & sse_and_avx_state) == sse_and_avx_state &&
           (answers.leaf_7_ebx & bmi1_avx2_and_bmi2) == bmi1_avx2_and_bmi2;
}

bool runs_portable_code(const ProcessorAnswers& answers) {
    const std::uint32_t ssse3_and_popcnt = ProcessorAnswers::ssse3 | ProcessorAnswers::popcnt;
    return answers.highest_leaf >= 1 && (answers.leaf_1_ecx & ssse3_and_popcnt) == ssse3_and_popcnt;
}

bool avx2_reading_built() { return TALLY_VECTOR_CODE != 0; }

bool avx2_reading_available() { return avx2_code_runs_here; }

bool portable_reading_available() { return portable_code_runs_here; }

Reading fastest_reading() {
    if (avx2_code_runs_here) return Reading::avx2;
    return portable_code_runs_here ? Reading::portable : Reading::plain;
}

}  // namespace tally
