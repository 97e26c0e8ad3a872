// Micro-benchmarks of the inner pieces of a card line's evaluation.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "number_set.hpp"
#include "random.hpp"
#include "count_matches.hpp"
#include "sort_numbers.hpp"
#include "text.hpp"

namespace {

bench::RandomNumbers next_random{88172645463325252ULL};

// The match count of `line` with the reading a run would use, and a table of
// small numbers kept from call to call, as a run keeps it from line to line.
std::uint64_t count_matches(const std::string& line) {
    static tally::SmallNumberTable small_numbers;
    return tally::count_matches(line, small_numbers, tally::fastest_reading());
}

const std::string typical_line =
    "Card  42: 97 91 54 81 13 69 84 95 52 86 | 95 95 56 40 72 53 58 35 53 88 27 66 46 50 63 47 23 90 28 49 51 98 29 "
    "93 48\n";

void utf8_check(benchmark::State& state_of_run, const std::string& line) {
    for (auto _ : state_of_run) benchmark::DoNotOptimize(tally::find_utf8_error(line));
    state_of_run.SetBytesProcessed(static_cast<std::int64_t>(state_of_run.iterations() * line.size()));
}

void BM_utf8_ascii_line(benchmark::State& s) { utf8_check(s, typical_line); }
void BM_utf8_non_ascii_line(benchmark::State& s) {
    utf8_check(s, "Karte \xc3\xa9t\xc3\xa9 \xe2\x82\xac: 1\xc2\xa0" "2\xe3\x80\x80" "3 | 3 \xf0\x9f\x83\x8f 2 1\n");
}
BENCHMARK(BM_utf8_ascii_line);
BENCHMARK(BM_utf8_non_ascii_line);

void BM_trim(benchmark::State& s) {
    const std::string line = "  " + typical_line.substr(0, typical_line.size() - 1) + " \r\n";
    for (auto _ : s) benchmark::DoNotOptimize(tally::trim(line));
}
BENCHMARK(BM_trim);

void BM_count_matches_typical(benchmark::State& s) {
    const std::string line{tally::trim(typical_line)};
    for (auto _ : s) benchmark::DoNotOptimize(count_matches(line));
}
BENCHMARK(BM_count_matches_typical);

// Lines like those of a typical deck, each different, so that the branch
// predictor cannot learn one line by heart: numbers 1-99 in two columns.
std::vector<std::string> varied_lines(std::size_t count) {
    std::vector<std::string> lines;
    for (std::size_t card = 1; card <= count; ++card) {
        std::string line = "Card " + std::to_string(card) + ":";
        for (int i = 0; i < 35; ++i) {
            const std::uint64_t number = 1 + next_random() % 99;
            line += number < 10 ? "  " : " ";
            line += std::to_string(number);
            if (i == 9) line += " |";
        }
        lines.push_back(line);
    }
    return lines;
}

void BM_count_matches_varied(benchmark::State& s) {
    const std::vector<std::string> lines = varied_lines(4096);
    std::size_t next = 0;
    for (auto _ : s) {
        benchmark::DoNotOptimize(count_matches(lines[next]));
        next = (next + 1) % lines.size();
    }
}
BENCHMARK(BM_count_matches_varied);

// `count` random numbers from `low` to `low + range - 1`, each after a space.
std::string random_part(std::size_t count, std::uint64_t low, std::uint64_t range) {
    std::string part;
    for (std::size_t i = 0; i < count; ++i) part.append(" ").append(std::to_string(low + next_random() % range));
    return part;
}

// A card line with `count` numbers on each side, all at least `low`.
std::string wide_line(std::size_t count, std::uint64_t low, std::uint64_t range) {
    return "W:" + random_part(count, low, range) + " |" + random_part(count, low, range);
}

// The whole evaluation per number, with large numbers on both sides: the
// lookup changes from hashing to sorting past 32 winning numbers.
void BM_count_matches_large_numbers(benchmark::State& s) {
    const auto count = static_cast<std::size_t>(s.range(0));
    const std::string line = wide_line(count, 1000, 9000);
    for (auto _ : s) benchmark::DoNotOptimize(count_matches(line));
    s.SetItemsProcessed(static_cast<std::int64_t>(s.iterations() * 2 * count));
}
BENCHMARK(BM_count_matches_large_numbers)->DenseRange(8, 64, 8)->Arg(128)->Arg(2000)->Arg(20000)->Arg(200000)->Arg(2000000);

// A line whose own numbers are its winning numbers, so that every lookup
// matches. In a run such a line ends it (its points overflow), so only here
// can the cost per number be seen at 2,000 numbers without start-up in it.
void BM_count_matches_all_match(benchmark::State& s) {
    const auto count = static_cast<std::size_t>(s.range(0));
    const std::string winning = random_part(count, 256, std::uint64_t{1} << 60);
    const std::string line = "W:" + winning + " |" + winning;
    for (auto _ : s) benchmark::DoNotOptimize(count_matches(line));
    s.SetItemsProcessed(static_cast<std::int64_t>(s.iterations() * 2 * count));
}
BENCHMARK(BM_count_matches_all_match)->Arg(2000)->Arg(20000)->Arg(200000)->Arg(2000000);

// The program's own pieces for large numbers: the hashed set of up to 32
// winning numbers, with every own number looked up in it, and the sort of
// the lists that take over past 32.
std::vector<std::uint64_t> random_numbers(std::size_t count) {
    std::vector<std::uint64_t> numbers(count);
    for (auto& number : numbers) number = 1000 + next_random() % (std::uint64_t{1} << 40);
    return numbers;
}

void BM_number_set_lookup(benchmark::State& s) {
    const auto winning = random_numbers(static_cast<std::size_t>(s.range(0)));
    auto own = random_numbers(64);
    // Half of the own numbers are winning numbers.
    for (std::size_t i = 0; i < own.size(); i += 2) own[i] = winning[i % winning.size()];
    tally::NumberSet set;
    for (const std::uint64_t number : winning) set.insert(number);
    for (auto _ : s) {
        std::uint64_t matches = 0;
        for (const std::uint64_t number : own) matches += set.contains(number) ? 1 : 0;
        benchmark::DoNotOptimize(matches);
    }
    s.SetItemsProcessed(static_cast<std::int64_t>(s.iterations() * own.size()));
}
BENCHMARK(BM_number_set_lookup)->Arg(1)->Arg(8)->Arg(16)->Arg(32);

void BM_sort_numbers(benchmark::State& s) {
    const auto input = random_numbers(static_cast<std::size_t>(s.range(0)));
    std::vector<std::uint64_t> numbers;
    for (auto _ : s) {
        numbers = input;
        tally::sort_numbers(numbers);
        benchmark::DoNotOptimize(numbers.data());
    }
    s.SetItemsProcessed(static_cast<std::int64_t>(s.iterations() * s.range(0)));
}
BENCHMARK(BM_sort_numbers)->RangeMultiplier(8)->Range(64, 2 << 20);

}  // namespace

BENCHMARK_MAIN();
