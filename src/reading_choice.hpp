// The two ways of reading the input: the AVX2 code where this build has it
// and the processor runs it, else the plain code that every machine runs and
// that the vector code is held to. A run chooses once, with fastest_reading,
// and hands its choice to the line reader and to count_matches.
#pragma once

#include <cstdint>

namespace tally {

enum class Reading { plain, vector };

// What an x86-64 processor answered to the questions that decide whether the
// vector code can run on it. A question that may not be asked is not, and
// its answer is left 0.
struct ProcessorAnswers {
    std::uint32_t highest_leaf = 0;  // CPUID leaf 0, EAX
    std::uint32_t leaf_1_ecx = 0;    // CPUID leaf 1, ECX: OSXSAVE (bit 27), AVX (bit 28)
    // XGETBV 0, which exists only where OSXSAVE is set: the registers whose
    // state the system saves, the SSE (bit 1) and the 256-bit AVX (bit 2) ones.
    std::uint64_t xcr0 = 0;
    // CPUID leaf 7, subleaf 0, EBX, there only where the highest leaf is 7
    // or more: BMI1 (bit 3), AVX2 (bit 5), BMI2 (bit 8).
    std::uint32_t leaf_7_ebx = 0;
};

// Whether a processor that gave `answers` runs what the vector code is built
// for (TALLY_AVX2): AVX2, BMI1 and BMI2, with the system saving the 256-bit
// registers.
bool runs_vector_code(const ProcessorAnswers& answers);

// Whether this build has the vector code, and whether this build and this
// processor can run it.
bool vector_reading_built();
bool vector_reading_available();

// The vector reading where it is available, else the plain one.
Reading fastest_reading();

}  // namespace tally
