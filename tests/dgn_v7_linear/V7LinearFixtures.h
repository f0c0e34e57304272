// What the tests of the linear, solid and B-spline records share: V7
// elements built word by word into a design made in code, read back with
// the file's reader into a record list.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "../dgn_testkit/V7FixtureBuilder.h"
#include "OdError.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffLibrary.h"
#include "v7io/IsffRecordsList.h"

namespace v7lin
{
using Words = std::vector<std::uint16_t>;

inline OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

// Words of values in the file's encodings.
inline Words operator+(Words a, const Words& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Words i32(std::int32_t v) { return v7test::int32Words(v); }
inline Words df(double v) { return v7test::dfloatWords(v); }
inline Words point2(std::int32_t x, std::int32_t y) { return i32(x) + i32(y); }
inline Words point3(std::int32_t x, std::int32_t y, std::int32_t z) { return i32(x) + i32(y) + i32(z); }

// A vertex linkage (0x51A9) of signed 16-bit deltas.
inline Words vertexLinkage(const std::vector<std::int16_t>& deltas)
{
  const std::uint16_t length = static_cast<std::uint16_t>(3 + deltas.size());
  Words w = {static_cast<std::uint16_t>(0x1000 | length), 0x51A9, static_cast<std::uint16_t>(deltas.size()), 0};
  for (std::int16_t d : deltas)
    w.push_back(static_cast<std::uint16_t>(d));
  return w;
}

// A displayable element: range, display header (graphic group 0), its own
// words from word 18 and the linkage words after them.
struct ElementSpec
{
  std::uint16_t type = 0;
  Words own;
  Words linkages;
  std::uint16_t properties = 0;
  std::uint16_t symbology = 0;
  std::uint16_t level = 1;
  std::uint16_t flags = 0;
};

inline void add(v7test::V7FileBuilder& file, const ElementSpec& s)
{
  v7test::V7FileBuilder::Element e = file.element(s.type, s.level, s.flags);
  e.range(0, 0, 0, 0, 0, 0);
  const std::uint16_t index = s.linkages.empty() ? 0 : static_cast<std::uint16_t>(s.own.size() + 2);
  e.display(0, index, static_cast<std::uint16_t>(s.properties | (s.linkages.empty() ? 0 : 0x0800)), s.symbology);
  e.words(s.own);
  e.words(s.linkages);
  e.done();
}
inline void add(v7test::V7FileBuilder& file, std::uint16_t type, const Words& own, const Words& linkages = {},
                std::uint16_t flags = 0)
{
  ElementSpec s;
  s.type = type;
  s.own = own;
  s.linkages = linkages;
  s.flags = flags;
  add(file, s);
}

// The elements of a design without its header, read as a file of the
// given dimension and divisor would read them.
struct ReadResult
{
  std::unique_ptr<CIsffRecordsList> list;
  OdUInt32 dropped = 0;
  OdInt32 counted = 0;
};

inline ReadResult readElements(const v7test::V7FileBuilder& file, bool threeD, double divisor = 1.0)
{
  const std::vector<std::uint8_t> bytes = file.bytes();
  CIsffInStream in(bytes.data(), bytes.size());
  in.set3d(threeD);
  in.setDivisor(divisor);
  ReadResult r;
  r.list.reset(new CIsffRecordsList());
  I_dgLibraryImpl::readRecords(in, -1, r.list.get(), -1, nullptr, false);
  r.dropped = in.droppedElements();
  r.counted = in.recordCount();
  return r;
}

template <class T> T* recordAt(CIsffRecordsList& list, OdUInt32 index)
{
  return dynamic_cast<T*>(list.getAt(index));
}
} // namespace v7lin
