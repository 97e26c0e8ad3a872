// The choice of reading as a function of what the processor answered: each
// answer it depends on is wrong once.
#include <gtest/gtest.h>

#include <cstdint>

#include "portable_reading.hpp"
#include "reading_choice.hpp"

namespace tally {
namespace {

// The answers of a processor that has everything the AVX2 code needs.
constexpr ProcessorAnswers capable{
    .highest_leaf = 7,
    .leaf_1_ecx = (1U << 27) | (1U << 28),
    .xcr0 = 0b111,
    .leaf_7_ebx = (1U << 3) | (1U << 5) | (1U << 8),
};

TEST(ReadingChoice, TheAvx2CodeRunsOnlyWithEveryAnswerItNeeds) {
    EXPECT_TRUE(runs_avx2_code(capable));
    // More of everything changes nothing.
    EXPECT_TRUE(runs_avx2_code({0x20, ~0U, ~std::uint64_t{0}, ~0U}));
    struct Missing {
        const char* name;
        ProcessorAnswers answers;
    };
    const auto without = [](auto change) {
        ProcessorAnswers answers = capable;
        change(answers);
        return answers;
    };
    const Missing cases[] = {
        {"no leaf 7, whatever its register held", without([](ProcessorAnswers& a) { a.highest_leaf = 6; })},
        {"OSXSAVE", without([](ProcessorAnswers& a) { a.leaf_1_ecx &= ~(1U << 27); })},
        {"AVX", without([](ProcessorAnswers& a) { a.leaf_1_ecx &= ~(1U << 28); })},
        {"the SSE registers saved", without([](ProcessorAnswers& a) { a.xcr0 &= ~std::uint64_t{1 << 1}; })},
        {"the AVX registers saved", without([](ProcessorAnswers& a) { a.xcr0 &= ~std::uint64_t{1 << 2}; })},
        {"BMI1", without([](ProcessorAnswers& a) { a.leaf_7_ebx &= ~(1U << 3); })},
        {"AVX2", without([](ProcessorAnswers& a) { a.leaf_7_ebx &= ~(1U << 5); })},
        {"BMI2", without([](ProcessorAnswers& a) { a.leaf_7_ebx &= ~(1U << 8); })},
        {"nothing answered", ProcessorAnswers{}},
    };
    for (const Missing& c : cases) EXPECT_FALSE(runs_avx2_code(c.answers)) << "without " << c.name;
}

TEST(ReadingChoice, ThePortableCodeRunsOnlyWithSsse3AndPopcnt) {
    constexpr std::uint32_t ssse3 = 1U << 9, popcnt = 1U << 23;
    EXPECT_TRUE(runs_portable_code({.highest_leaf = 1, .leaf_1_ecx = ssse3 | popcnt}));
    EXPECT_TRUE(runs_portable_code({0x20, ~0U, ~std::uint64_t{0}, ~0U}));
    EXPECT_FALSE(runs_portable_code({.highest_leaf = 1, .leaf_1_ecx = ssse3}));
    EXPECT_FALSE(runs_portable_code({.highest_leaf = 1, .leaf_1_ecx = popcnt}));
    EXPECT_FALSE(runs_portable_code({.highest_leaf = 0, .leaf_1_ecx = ssse3 | popcnt})) << "no leaf 1";
    EXPECT_FALSE(runs_portable_code(ProcessorAnswers{}));
}

#if defined(__x86_64__)
// This processor gets the AVX2 reading exactly where the compiler's own
// check finds everything the AVX2 code is built for: run under emulated
// processors that each lack one of them, or that stop at leaf 7, it holds the
// query to the decision's inputs.
TEST(ReadingChoice, ThisProcessorGetsEachReadingWhereItRunsItsCode) {
    __builtin_cpu_init();
    const bool runs = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    EXPECT_EQ(avx2_reading_available(), avx2_reading_built() && runs);
    EXPECT_EQ(fastest_reading() == Reading::avx2, avx2_reading_built() && runs);
    const bool portable = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    EXPECT_EQ(portable_reading_available(), portable_reading_built() && portable);
    EXPECT_EQ(fastest_reading() == Reading::portable,
              !(avx2_reading_built() && runs) && portable_reading_built() && portable);
}
#endif

}  // namespace
}  // namespace tally
