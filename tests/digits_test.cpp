// Reading digits eight bytes at a time, held to reading them one at a time.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "digits.hpp"
#include "support/decks.hpp"

namespace tally {
namespace {

// Eight bytes a step: for every byte value at every place after digits, with
// any bytes after it, the digits counted before it and their value are those
// that one byte at a time gives.
TEST(EightDigits, CountAndValueAsOneByteAtATime) {
    testing::RandomNumbers next{7};
    for (int place = 0; place <= 8; ++place) {
        for (int byte = 0; byte < 256; ++byte) {
            std::string text(8, '0');
            for (char& digit : text) digit = static_cast<char>('0' + next() % 10);
            if (place < 8) text[static_cast<std::size_t>(place)] = static_cast<char>(byte);
            for (int after = place + 1; after < 8; ++after)
                text[static_cast<std::size_t>(after)] = static_cast<char>(next());
            std::size_t count = 0;
            std::uint64_t value = 0;
            for (; count < 8 && digit_value(text[count]) <= 9; ++count) value = value * 10 + digit_value(text[count]);
            const std::uint64_t values = eight_digit_values(text.data());
            SCOPED_TRACE(::testing::PrintToString(text));
            ASSERT_EQ(not_digits(values) == 0, count == 8);
            ASSERT_EQ(leading_digits(not_digits(values)), count);
            if (count > 0) {
                ASSERT_EQ(digits_value(values, static_cast<unsigned>(count)), value);
            }
        }
    }
}

}  // namespace
}  // namespace tally
