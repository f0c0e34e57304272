// Raster reference elements (type 90) of V7 files built in code: the header
// with its texts, colour index, sizes, flags and values, then its
// components.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../dgn_testkit/V7FixtureBuilder.h"

namespace v7test
{
inline std::vector<std::uint8_t> textBytes(const std::string& text, std::size_t limit)
{
  // The text, its zero, then filler to limit + 2 bytes when it fits.
  std::vector<std::uint8_t> b(text.begin(), text.end());
  b.push_back(0);
  if (text.size() <= limit)
    b.resize(limit + 2, 0);
  return b;
}

// A raster reference header with `name` as its file name (origin (1000,
// 2000, 0), sizes 500 by 250, the 32-bit value 99) and the given
// components (each: kind, value words).
struct RefComponent
{
  std::uint8_t kind;
  std::vector<std::uint16_t> words;
};

inline void addRasterReference(V7FileBuilder& file, const std::string& name, std::uint16_t flags,
                               std::uint8_t colorIndex, const std::vector<std::uint8_t>& valueA,
                               const std::vector<RefComponent>& components, bool foreignComponent = false,
                               std::uint8_t byteC = 4)
{
  V7FileBuilder::Element e = file.element(90, 3);
  e.range(0, 0, 0, 100, 100, 0).display(0, 0, 0, 0);
  const std::size_t lengthAt = e.size();
  e.int32(0);
  std::vector<std::uint8_t> b = {1, 1};
  for (std::uint8_t c : textBytes(name, 64))
    b.push_back(c);
  b.push_back(byteC);
  b.push_back(colorIndex); // colour index
  e.bytes(b);
  if (b.size() % 2)
    ADD_FAILURE() << "the fixture's file name must give whole words";
  e.int32(99);
  for (double v : {1000.0, 2000.0, 0.0, 500.0, 250.0})
    e.dfloat(v);
  std::vector<std::uint8_t> texts = textBytes("short", 22);
  for (std::uint8_t c : textBytes("a longer text", 40))
    texts.push_back(c);
  e.bytes(texts);
  e.word(flags);
  e.dfloat(0.0);
  e.bytes(valueA);
  e.bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}); // value B: 1.0
  const std::size_t own = e.size() - (lengthAt + 2);
  std::size_t start = e.done();
  std::size_t total = own + 1;
  for (const RefComponent& c : components)
  {
    V7FileBuilder::Element k = file.element(90, 3, 0x80);
    k.range(0, 0, 0, 100, 100, 0).display(0, 0, 0, 0).word(static_cast<std::uint16_t>(c.kind | (1 << 8))).words(c.words);
    total += k.size();
    k.done();
  }
  if (foreignComponent)
  {
    V7FileBuilder::Element k = file.element(3, 3, 0x80);
    k.range(0, 0, 0, 1, 1, 0).display(0, 0, 0, 0).int32(1).int32(2).int32(3).int32(4);
    total += k.size();
    k.done();
  }
  const std::vector<std::uint16_t> w = v7test::int32Words(static_cast<std::int32_t>(total));
  file.allWords()[start + lengthAt] = w[0];
  file.allWords()[start + lengthAt + 1] = w[1];
}

inline const std::vector<std::uint8_t> kOne = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
} // namespace v7test
