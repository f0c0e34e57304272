#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "SvgPathData.h"

namespace
{
std::string Written(SvgNumberText& numbers, std::int64_t number)
{
  char room[SvgNumberText::kStored + 8];
  return std::string(room, numbers.Put(room, number));
}
} // namespace

// Element numbers counted up in place must read as the numbers themselves:
// across every carry into a new digit, after a jump or a step back (another
// writer took numbers between two elements), and for zero, negative and the
// largest numbers, which are made afresh.
TEST(SvgNumberText, CountedTextIsTheNumber)
{
  const std::vector<std::vector<std::int64_t>> runs = {
    {1, 2, 3, 9, 10, 11},
    {8, 9, 10, 11, 98, 99, 100, 101},
    {999998, 999999, 1000000, 1000001},
    {5, 7, 6, 6, 0, -1, 0, 1, 2},
    {std::numeric_limits<std::int64_t>::max() - 1, std::numeric_limits<std::int64_t>::max(), 3, 4},
    {std::numeric_limits<std::int64_t>::min(), 1, 2},
  };
  for (const auto& run : runs) {
    SvgNumberText numbers;
    for (const std::int64_t n : run)
      EXPECT_EQ(std::to_string(n), Written(numbers, n)) << n;
  }
  // A long run one after another, as a bucket of lines writes them.
  SvgNumberText numbers;
  for (std::int64_t n = 1; n <= 200000; ++n) {
    const std::string text = Written(numbers, n);
    if (text != std::to_string(n)) {
      ADD_FAILURE() << n << ": " << text;
      break;
    }
  }
}
