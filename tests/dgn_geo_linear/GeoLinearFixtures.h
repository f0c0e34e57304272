// What the tests of lines and multi-vertex elements share: the module, new
// elements of a kind with vertices, and the round trip of an element
// through its record bytes.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "OdError.h"

namespace geolin
{
class Fixture : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

template <class T> OdSmartPtr<T> make() { return OdSmartPtr<T>(T::desc()->create().get()); }

template <class T, class P> OdSmartPtr<T> withVertices(const std::vector<P>& points)
{
  OdSmartPtr<T> e = make<T>();
  for (const P& p : points)
    EXPECT_EQ(e->addVertex(p), eOk);
  return e;
}

inline OdDgByteArray bytesOf(const OdDgElement& e)
{
  OdDgByteArray r;
  e.writeRecord(r);
  return r;
}

// A new element of `cls` read from `record` as a file would hand it over.
inline OdDgElementPtr loadRecord(OdRxClass* cls, const OdDgByteArray& record)
{
  OdDgRecordKey key;
  key.read(record.data(), record.size(), 0);
  OdDgElementPtr e = OdDgElement::cast(cls->create().get());
  e->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  e->setOpenMode(kDgForWrite);
  return e;
}

inline void putU32(OdDgByteArray& b, std::size_t at, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<OdUInt8>(v >> (8 * i));
}
inline OdUInt32 getU32(const OdDgByteArray& b, std::size_t at)
{
  OdUInt32 v = 0;
  for (int i = 0; i < 4; ++i)
    v |= static_cast<OdUInt32>(b[at + i]) << (8 * i);
  return v;
}

// Where the own fields of a graphic record start: header and display block.
constexpr std::size_t kFieldsAt = 36 + 72;

template <class F> OdResult errorOf(F f)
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
} // namespace geolin
