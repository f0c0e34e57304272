// The page compressor of the 2004 form: what it writes the decompressor
// reads back byte for byte, and it shrinks what repeats.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "OdError.h"
#include "dwg/DwgCompression.h"

namespace {

std::vector<OdUInt8> roundTrip(const std::vector<OdUInt8>& page, std::size_t* compressedSize = nullptr)
{
  const std::vector<OdUInt8> packed = dwgCompressR2004(page.data(), page.size());
  if (compressedSize)
    *compressedSize = packed.size();
  // Room beyond the page: a stream that writes past its page shows as a
  // longer result, not as an error.
  std::vector<OdUInt8> out(page.size() + 64, 0xEE);
  out.resize(dwgDecompressR2004(packed.data(), packed.size(), out.data(), out.size()));
  return out;
}

std::vector<OdUInt8> randomBytes(std::size_t n, unsigned seed, int alphabet)
{
  std::mt19937 random(seed);
  std::vector<OdUInt8> out(n);
  for (OdUInt8& b : out)
    b = static_cast<OdUInt8>(random() % alphabet);
  return out;
}

TEST(DwgCompressR2004, EveryKindOfPageReadsBackTheSame)
{
  std::vector<std::pair<std::string, std::vector<OdUInt8>>> pages;
  pages.push_back({"empty", {}});
  pages.push_back({"four bytes", {1, 2, 3, 4}});
  pages.push_back({"five equal bytes", std::vector<OdUInt8>(5, 7)});
  pages.push_back({"a full page of zeros", std::vector<OdUInt8>(0x7400, 0)});
  pages.push_back({"a full page of noise", randomBytes(0x7400, 1, 256)});
  // Few symbols: many short copies at every distance, literals of 1 to 3
  // and longer between them.
  for (unsigned seed = 0; seed < 20; ++seed)
    pages.push_back({"few symbols " + std::to_string(seed), randomBytes(1000 + seed * 1371, seed, 3 + seed % 5)});
  // Repeats far apart: the far copy form (more than 0x4000 back).
  {
    std::vector<OdUInt8> far = randomBytes(0x7400, 7, 256);
    for (std::size_t k = 0; k < 300; ++k)
      far[0x5000 + k] = far[0x100 + k];
    for (std::size_t k = 0; k < 4; ++k)
      far[0x6000 + k] = far[0x1000 + k];
    pages.push_back({"far repeats", far});
  }
  // Copies of every length up to a long one, each after literal runs of
  // every length.
  {
    std::vector<OdUInt8> mixed;
    const std::vector<OdUInt8> noise = randomBytes(4000, 9, 256);
    std::size_t at = 0;
    for (std::size_t length = 1; length < 300; length += 7)
    {
      mixed.insert(mixed.end(), noise.begin() + at, noise.begin() + at + length % 23);
      at = (at + 23) % 3000;
      mixed.insert(mixed.end(), mixed.begin(), mixed.begin() + std::min(length, mixed.size()));
    }
    pages.push_back({"mixed", mixed});
  }
  for (const auto& [name, page] : pages)
    EXPECT_TRUE(roundTrip(page) == page) << name;
}

TEST(DwgCompressR2004, RepeatsShrink)
{
  std::size_t zeros = 0, text = 0;
  roundTrip(std::vector<OdUInt8>(0x7400, 0), &zeros);
  EXPECT_LT(zeros, 300u);
  std::string words;
  while (words.size() < 0x7000)
    words += "LINE 0 LAYER Walls CONTINUOUS 1.0 0.0 ";
  roundTrip(std::vector<OdUInt8>(words.begin(), words.end()), &text);
  EXPECT_LT(text, words.size() / 10);
  // Noise grows by little more than its run headers.
  std::size_t noise = 0;
  roundTrip(randomBytes(0x7400, 3, 256), &noise);
  EXPECT_LT(noise, 0x7400u + 0x7400u / 64);
}

TEST(DwgCompressR2004, PagesOfOneToThreeBytesAreRefused)
{
  for (std::size_t n = 1; n <= 3; ++n)
  {
    const std::vector<OdUInt8> page(n, 1);
    EXPECT_THROW(dwgCompressR2004(page.data(), page.size()), OdError) << n;
  }
}

} // namespace
