#include "reading.hpp"

namespace tally {

namespace {

bool detect_vector_code() {
#if TALLY_VECTOR_CODE
    // Every processor with AVX2 has BMI1 and BMI2 too; the check asks for all three.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#else
    return false;
#endif
}

const bool vector_code_runs_here = detect_vector_code();

}  // namespace

Reading active_reading = vector_code_runs_here ? Reading::vector : Reading::plain;

bool vector_reading_built() { return TALLY_VECTOR_CODE != 0; }

bool vector_reading_available() { return vector_code_runs_here; }

void choose_reading(Reading reading) { active_reading = vector_code_runs_here ? reading : Reading::plain; }

}  // namespace tally
