#include "reading_choice.hpp"

namespace tally {

namespace {

bool detect_vector_code() {
#if TALLY_VECTOR_CODE
    // What TALLY_AVX2 compiles the vector code for.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#else
    return false;
#endif
}

const bool vector_code_runs_here = detect_vector_code();

}  // namespace

bool vector_reading_built() { return TALLY_VECTOR_CODE != 0; }

bool vector_reading_available() { return vector_code_runs_here; }

Reading fastest_reading() { return vector_code_runs_here ? Reading::vector : Reading::plain; }

}  // namespace tally
