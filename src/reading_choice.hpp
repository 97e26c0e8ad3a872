// The three ways of reading the input: the AVX2 code where this build has it
// and the processor runs it; else the portable code, with what every
// processor of the target has (on x86 it asks for SSSE3 and POPCNT too);
// else the plain code, which every machine runs and which the other two are
// held to. A run chooses once, with fastest_reading, and hands its choice to
// the line reader and to count_matches.
#pragma once

#include <cstdint>

namespace tally {

enum class Reading { plain, portable, avx2 };

// What an x86 processor answered to the questions that decide whether the
// AVX2 code and the portable code can run on it. A question that may not be
// asked is not, and its answer is left 0.
struct ProcessorAnswers {
    std::uint32_t highest_leaf = 0;  // CPUID leaf 0, EAX
    std::uint32_t leaf_1_ecx = 0;    // CPUID leaf 1, ECX
    // XGETBV 0, which exists only where OSXSAVE is set: the registers whose
    // state the system saves.
    std::uint64_t xcr0 = 0;
    std::uint32_t leaf_7_ebx = 0;  // CPUID leaf 7, subleaf 0, EBX, there only from a highest leaf of 7

    // The bits the portable code needs, of leaf_1_ecx.
    static constexpr std::uint32_t ssse3 = 1U << 9, popcnt = 1U << 23;
    // The bits the AVX2 code needs.
    static constexpr std::uint32_t osxsave = 1U << 27, avx = 1U << 28;              // of leaf_1_ecx
    static constexpr std::uint64_t sse_state = 1U << 1, avx_state = 1U << 2;        // of xcr0
    static constexpr std::uint32_t bmi1 = 1U << 3, avx2 = 1U << 5, bmi2 = 1U << 8;  // of leaf_7_ebx
};

// Whether a processor that gave `answers` runs what the AVX2 code is built
// for (TALLY_AVX2): AVX2, BMI1 and BMI2, with the system saving the 256-bit
// registers.
bool runs_avx2_code(const ProcessorAnswers& answers);
// Whether it runs what the portable code asks for on x86: SSSE3 and POPCNT.
bool runs_portable_code(const ProcessorAnswers& answers);

// Whether this build has the AVX2 code, and whether this build and this
// processor can run it.
bool avx2_reading_built();
bool avx2_reading_available();
// Whether this build and this processor run the portable code
// (portable_reading_built): every processor but an x86 without SSSE3 or
// POPCNT.
bool portable_reading_available();

// The AVX2 reading where it is available, else the portable one where it
// is, else the plain one.
Reading fastest_reading();

}  // namespace tally
