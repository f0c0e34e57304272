// Linkage areas built word by word and split by the reader, for the tests
// of the linkage reader, writer and conversion.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "../dgn_testkit/V7FixtureBuilder.h"
#include "v7io/IsffInStream.h"
#include "v7io/linkages/IsffLinkages.h"

namespace v7link
{
typedef std::vector<std::uint16_t> Words;

// A native int32 (least significant byte first) as two words.
inline Words nativeWords(std::int32_t v)
{
  const std::uint32_t u = static_cast<std::uint32_t>(v);
  return {static_cast<std::uint16_t>(u & 0xFFFF), static_cast<std::uint16_t>(u >> 16)};
}

// Words joined in order.
inline Words join(std::initializer_list<Words> parts)
{
  Words out;
  for (const Words& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A user linkage of `id` whose length byte counts the content words given
// (padded with zero words to `totalWords` when that is larger).
inline Words userLinkage(std::uint16_t id, const Words& content, std::size_t totalWords = 0)
{
  std::size_t words = 2 + content.size();
  if (totalWords > words)
    words = totalWords;
  Words out = {static_cast<std::uint16_t>(0x1000 | (words - 1)), id};
  out.insert(out.end(), content.begin(), content.end());
  out.resize(words, 0);
  return out;
}

inline std::vector<OdUInt8> bytesOf(const Words& words)
{
  std::vector<OdUInt8> b;
  for (std::uint16_t w : words)
  {
    b.push_back(static_cast<OdUInt8>(w & 0xFF));
    b.push_back(static_cast<OdUInt8>(w >> 8));
  }
  return b;
}

// The linkages of an area, owned until the end of the test.
struct Split
{
  CBaseAttribArray list;
  explicit Split(const Words& area, bool threeD = false, double divisor = 1.0)
  {
    const std::vector<OdUInt8> b = bytesOf(area);
    CIsffInStream in(b.data(), b.size());
    in.set3d(threeD);
    in.setDivisor(divisor);
    readLinkages(in, list, in.length());
  }
  ~Split() { freeLinkages(list); }
  Split(const Split&) = delete;
  Split& operator=(const Split&) = delete;
  std::size_t size() const { return list.size(); }
  template <class T> T* at(std::size_t i) const { return i < list.size() ? dynamic_cast<T*>(list[i]) : nullptr; }
};

// The words a list writes.
inline Words written(const CBaseAttribArray& list, bool threeD = false, double scale = 1.0)
{
  IsffLinkageWriter out(threeD, scale);
  writeLinkages(out, list);
  Words w;
  for (std::size_t i = 0; i + 1 < out.bytes().size(); i += 2)
    w.push_back(static_cast<std::uint16_t>(out.bytes()[i] | (out.bytes()[i + 1] << 8)));
  return w;
}
} // namespace v7link
