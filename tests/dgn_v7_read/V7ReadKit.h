// What the V7 reader tests share: the error code of a call, readers over
// fixture bytes, a library read of fixture bytes and the records of a
// tree counted by type.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../dgn_testkit/V7FixtureBuilder.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffLibrary.h"
#include "v7io/IsffRecordsList.h"

namespace v7read
{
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

inline std::unique_ptr<CIsffInStream> readerOf(const std::vector<std::uint8_t>& bytes)
{
  return std::unique_ptr<CIsffInStream>(new CIsffInStream(bytes.data(), bytes.size()));
}

// The tree of fixture bytes read as a stream (as a database's stream read
// does); the list is freed with its holder.
struct Tree
{
  std::unique_ptr<CIsffRecordsList> list;
  CIsffRecordsList* operator->() const { return list.get(); }
};

inline Tree readTree(const std::vector<std::uint8_t>& bytes)
{
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  if (!bytes.empty())
    stream->putBytes(bytes.data(), bytes.size());
  stream->rewind();
  return Tree{std::unique_ptr<CIsffRecordsList>(odIsffLibrary().readStream(OdStreamBufPtr(stream.get())))};
}

// Records of a list by type, at every depth.
inline void countByType(I_dgRecordsList* list, std::map<int, int>& counts)
{
  for (OdUInt32 i = 0; i < list->getCount(); ++i)
  {
    CRecHeader* record = list->getAt(i);
    ++counts[record->getType()];
    if (I_dgRecordsList* inner = record->getRecordsList())
      countByType(inner, counts);
  }
}

// A 2D cell (type 2, level 1) and the words of its components after it:
// display header, component word count (word 18: its 27 words of cell
// data, all zero, and the components), cell data. Its own words to follow
// end with its cell data.
inline std::vector<std::uint16_t> cell2d(const std::vector<std::uint16_t>& components, std::uint16_t level = 1)
{
  std::vector<std::uint16_t> w = {static_cast<std::uint16_t>(0x0200 | level), 0};
  for (int i = 0; i < 6; ++i)
  {
    const std::vector<std::uint16_t> v = v7test::offsetInt32Words(0);
    w.insert(w.end(), v.begin(), v.end());
  }
  w.insert(w.end(), {0, 0, 0, 0});
  w.push_back(static_cast<std::uint16_t>(27 + components.size()));
  w.insert(w.end(), 27, 0);
  w[1] = static_cast<std::uint16_t>(w.size() - 2);
  w.insert(w.end(), components.begin(), components.end());
  return w;
}

// An element of `type` with `words` words after its header, all `fill`.
inline std::vector<std::uint16_t> plain(std::uint16_t type, std::uint16_t words, std::uint16_t flags = 0,
                                        std::uint16_t level = 1, std::uint16_t fill = 0x1234)
{
  std::vector<std::uint16_t> w = {static_cast<std::uint16_t>((type << 8) | level | flags), words};
  w.insert(w.end(), words, fill);
  return w;
}
} // namespace v7read
