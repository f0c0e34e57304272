// Cell, shared cell and store component elements built word by word for
// the tests of this folder, and the reading of a built file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../dgn_testkit/V7FixtureBuilder.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffLibrary.h"
#include "v7io/IsffRecordsList.h"

namespace v7cells
{
// Radix-50 of up to six characters, right-padded with blanks: the high
// half holds characters 1-3.
inline std::uint32_t r50(const std::string& text)
{
  auto code = [](char c) -> std::uint32_t {
    if (c >= 'A' && c <= 'Z')
      return std::uint32_t(c - 'A' + 1);
    if (c >= '0' && c <= '9')
      return std::uint32_t(c - '0' + 30);
    if (c == '$')
      return 27;
    if (c == '.')
      return 28;
    if (c == '_')
      return 29;
    return 0;
  };
  std::string t = text;
  t.resize(6, ' ');
  auto half = [&](int at) { return code(t[at]) * 1600 + code(t[at + 1]) * 40 + code(t[at + 2]); };
  return (half(0) << 16) | half(3);
}

// A native int32: the low word first.
inline std::vector<std::uint16_t> nativeWords(std::int32_t v)
{
  const std::uint32_t u = static_cast<std::uint32_t>(v);
  return {static_cast<std::uint16_t>(u & 0xFFFF), static_cast<std::uint16_t>(u >> 16)};
}

// The words of a D-float matrix field of 72 bytes: nine values (3D) or the
// four of the 2x2 block followed by 40 zero bytes (2D).
inline std::vector<std::uint16_t> dfloatMatrix(const std::vector<double>& values, bool threeD)
{
  std::vector<std::uint16_t> w;
  for (double v : values)
  {
    const std::vector<std::uint16_t> d = v7test::dfloatWords(v);
    w.insert(w.end(), d.begin(), d.end());
  }
  if (!threeD)
    w.resize(w.size() + 20, 0);
  return w;
}

// The six name bytes and a zero-ended description, as words.
inline std::vector<std::uint16_t> nameAndDescription(const std::vector<std::uint8_t>& name6, const std::string& description)
{
  std::vector<std::uint8_t> b = name6;
  b.resize(6, 0);
  for (char c : description)
    b.push_back(static_cast<std::uint8_t>(c));
  b.push_back(0);
  if (b.size() % 2)
    b.push_back(0);
  std::vector<std::uint16_t> w;
  for (std::size_t i = 0; i < b.size(); i += 2)
    w.push_back(static_cast<std::uint16_t>(b[i] | (b[i + 1] << 8)));
  return w;
}

inline std::vector<std::uint8_t> bytesOf(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

// A line (type 3) of two points: 2D or 3D coordinates by the file.
inline void line(v7test::V7FileBuilder& file, bool threeD, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                 std::int32_t y1, std::uint16_t level = 1)
{
  auto e = file.element(3, level);
  e.range(x0, y0, 0, x1, y1, 0).display(0, 0, 0, 0);
  e.int32(x0).int32(y0);
  if (threeD)
    e.int32(0);
  e.int32(x1).int32(y1);
  if (threeD)
    e.int32(0);
  e.done();
}

// Word 18 of a complex element at `at`: the words from word 19 to the end
// of the file's words so far, that is to the end of its last component.
inline void closeComponents(v7test::V7FileBuilder& file, std::size_t at)
{
  file.allWords()[at + 18] = static_cast<std::uint16_t>(file.allWords().size() - (at + 19));
}

// The records of a built file, read by the dispatcher.
struct ReadFile
{
  std::vector<std::uint8_t> bytes;
  std::unique_ptr<CIsffInStream> in;
  CIsffRecordsList list;

  explicit ReadFile(const v7test::V7FileBuilder& file)
    : bytes(file.bytes())
  {
    in.reset(new CIsffInStream(bytes.data(), bytes.size()));
    I_dgLibraryImpl::readRecords(*in, -1, &list, -1, nullptr, true);
  }
  // The record at `index` of the root list (index 0 is the design header).
  template <class T>
  T* at(unsigned index)
  {
    return dynamic_cast<T*>(list.getAt(index));
  }
};
} // namespace v7cells
