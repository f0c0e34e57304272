// Helpers of the mesh tests: a database to hold meshes and their tables,
// and readers of table records that go by the bytes alone (the oracles do
// not use the code under test).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "OdError.h"

namespace meshtest
{
inline OdUInt32 u32(const OdDgByteArray& b, std::size_t at)
{
  OdUInt32 v = 0;
  for (int i = 0; i < 4; ++i)
    v |= static_cast<OdUInt32>(b.at(at + static_cast<std::size_t>(i))) << (8 * i);
  return v;
}
inline OdInt32 i32(const OdDgByteArray& b, std::size_t at) { return static_cast<OdInt32>(u32(b, at)); }
inline double f64(const OdDgByteArray& b, std::size_t at)
{
  double v;
  OdUInt8 raw[8];
  for (int i = 0; i < 8; ++i)
    raw[i] = b.at(at + static_cast<std::size_t>(i));
  std::memcpy(&v, raw, 8);
  return v;
}
inline int rawType(const OdDgByteArray& b) { return static_cast<int>(b.at(4) | (b.at(5) << 8)); }
inline bool rawGraphic(const OdDgByteArray& b) { return (b.at(7) & 0x10) != 0; }
inline bool rawComplex(const OdDgByteArray& b) { return (b.at(7) & 0x20) != 0; }
// Where the fields after the head (and a complex record's count) start.
inline std::size_t rawFields(const OdDgByteArray& b)
{
  return 36 + (rawGraphic(b) ? 72 : 0) + (rawComplex(b) ? 4 : 0);
}

// A matrix header as its bytes hold it.
struct RawHeader
{
  OdInt32 valuesPerItem, itemsPerRow, tableType, word4, word5;
  OdUInt32 childCount;
};
inline RawHeader rawHeader(const OdDgByteArray& b)
{
  const std::size_t w = rawFields(b) + 72;
  return RawHeader{i32(b, w), i32(b, w + 4), i32(b, w + 8), i32(b, w + 12), i32(b, w + 16), u32(b, 36)};
}
// A data element: count, value word, flags, then the values.
struct RawData
{
  OdUInt32 count, valueWord, flags;
  std::vector<double> doubles;
  std::vector<OdInt32> ints;
};
inline RawData rawData(const OdDgByteArray& b)
{
  const std::size_t at = rawFields(b) + 72;
  RawData d{u32(b, at), u32(b, at + 4), u32(b, at + 8), {}, {}};
  const bool isDouble = rawType(b) == 103;
  for (OdUInt32 i = 0; i < d.count; ++i)
  {
    if (isDouble)
      d.doubles.push_back(f64(b, at + 16 + 8 * i));
    else
      d.ints.push_back(i32(b, at + 16 + 4 * i));
  }
  return d;
}

// The children of an element that open, in order.
inline std::vector<OdDgElementPtr> children(const OdDgElement& e)
{
  std::vector<OdDgElementPtr> out;
  for (const OdDgElementId& id : e.childIds())
  {
    OdDgElementPtr c = id.openObject();
    if (!c.isNull())
      out.push_back(c);
  }
  return out;
}

// The first header child of the table type, or null.
inline OdDgElementPtr tableHeader(const OdDgElement& mesh, int tableType)
{
  for (const OdDgElementPtr& c : children(mesh))
    if (rawType(c->recordBytes()) == 101 && rawHeader(c->recordBytes()).tableType == tableType)
      return c;
  return OdDgElementPtr();
}

// Patches a 32-bit word of an element's record.
inline void patchU32(OdDgElement& e, std::size_t at, OdUInt32 v)
{
  OdUInt8 b[4];
  for (int i = 0; i < 4; ++i)
    b[i] = static_cast<OdUInt8>(v >> (8 * i));
  ASSERT_TRUE(e.patchRecord(at, b, 4));
}

// Expects an OdError of the code from the statement.
#define EXPECT_OD_ERROR(statement, expectedCode)                                                                    \
  do                                                                                                         \
  {                                                                                                          \
    try                                                                                                      \
    {                                                                                                        \
      statement;                                                                                             \
      ADD_FAILURE() << "no error from " #statement;                                                          \
    }                                                                                                        \
    catch (const OdError& err)                                                                               \
    {                                                                                                        \
      EXPECT_EQ(err.code(), expectedCode) << #statement;                                                             \
    }                                                                                                        \
  } while (0)

// A database to hold meshes; the module runs while it lives.
class MeshDb : public ::testing::Test
{
protected:
  template <class T> OdSmartPtr<T> add()
  {
    OdSmartPtr<T> mesh = T::createObject();
    db->addElement(mesh.get(), 0);
    return mesh;
  }
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
};
} // namespace meshtest
