// Geometry caches (X-attributes 0x57180000): their records, the elements
// they are turned into, and the extension that hands copies of those out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "extensions/DgGeometryCacheConvert.h"
#include "extensions/DgGeometryCacheXAttribute.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "storage/DgProxyElements.h"
#include "cells/DgProxyGraphicsCache.h"
#include "cells/DgSmartSolid.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "OdGiBaseVectorizer.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgComplexElements.h"
#include "extensions/DgExtendedGraphicsElement.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "solids/DgSurfaceSolid.h"

namespace
{
// A cache's data, written record by record.
class CacheBytes
{
public:
  // The two header bytes go in before any record, since a reader takes the first word of the data
  // as the header. The default 0x0100 is stored as 00 01. The value matters beyond being read
  // back: the conics test gets different elements from the same records under 0x00FF and 0x0100,
  // so a test that changes it may change what the cache is turned into.
  explicit CacheBytes(OdUInt16 header = 0x0100) { u16(header); }
  // A record is a two-byte type, a four-byte size and the payload. The nested record runs inside
  // hatch payloads are built with the same method, after the header has been cleared away.
  CacheBytes& record(OdUInt16 type, const std::vector<OdUInt8>& payload)
  {
    u16(type);
    // The size counts its own four bytes but not the type before it: an empty payload gives 4 and
    // the 50-byte one used below gives 54. That is why the tests treat a stored size of 3 as
    // impossible rather than as a short record.
    u32(static_cast<OdUInt32>(payload.size() + 4));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return *this;
  }
  void u16(OdUInt16 v) { put(bytes, v, 2); }
  void u32(OdUInt32 v) { put(bytes, v, 4); }
  // Bytes are taken off by shifting, lowest first, so the layout does not depend on the byte order
  // of the machine running the tests: put(p, 0x0280, 2) appends 80 02. Bits above the n bytes are
  // dropped, and n must not exceed 8, since a shift by 64 or more is undefined.
  static void put(std::vector<OdUInt8>& out, OdUInt64 v, int n)
  {
    for (int i = 0; i < n; ++i)
      out.push_back(static_cast<OdUInt8>(v >> (8 * i)));
  }
  static void putDouble(std::vector<OdUInt8>& out, double d)
  {
    OdUInt64 v;
    // The bit pattern is copied rather than converted, so a NaN or a negative zero reaches the
    // payload unchanged. The copy also avoids reading a double through a pointer to an integer,
    // which the language does not allow.
    std::memcpy(&v, &d, 8);
    put(out, v, 8);
  }
  // Public so that helpers can read the finished data, damage a copy of it, or clear the header
  // word to be left with a bare run of records, as nested records need.
  std::vector<OdUInt8> bytes;
};

// Payload of a 3D run: for a polygon one leading byte of 1, its filled flag, then a four-byte
// count and three doubles for each point. The triangle gives 4 + 3 * 24 = 76 bytes as a polyline
// and 77 as a polygon.
std::vector<OdUInt8> points(const std::vector<OdGePoint3d>& pts, bool polygon)
{
  std::vector<OdUInt8> p;
  if (polygon)
    p.push_back(1);
  CacheBytes::put(p, pts.size(), 4);
  for (const OdGePoint3d& q : pts)
  {
    CacheBytes::putDouble(p, q.x);
    CacheBytes::putDouble(p, q.y);
    CacheBytes::putDouble(p, q.z);
  }
  return p;
}

// Three rows of four doubles, with the offset as the last value of each row (places 3, 7 and 11),
// 96 bytes in all. The same matrix form serves push transforms, bodies and the whole-matrix
// placements, so a change here reaches all of those tests.
std::vector<OdUInt8> translation(double x, double y, double z)
{
  std::vector<OdUInt8> p;
  const double m[12] = {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z};
  for (double v : m)
    CacheBytes::putDouble(p, v);
  return p;
}

// Set traits with a colour index (mask bit 7) and a line weight (bit 9).
std::vector<OdUInt8> colorAndWeight(OdUInt32 color, OdUInt32 weight)
{
  std::vector<OdUInt8> p;
  // 0x0280 is bit 7 (0x0080) and bit 9 (0x0200). The mask says which values follow, and the colour
  // is stored ahead of the weight; swapping the two puts would give each the other's number
  // without making the payload unreadable.
  CacheBytes::put(p, 0x0280, 2);
  CacheBytes::put(p, color, 4);
  CacheBytes::put(p, weight, 4);
  return p;
}

// By-level data (item bit 1) with the colour bit.
std::vector<OdUInt8> colorByLevel()
{
  std::vector<OdUInt8> p;
  CacheBytes::put(p, 2, 4);
  CacheBytes::put(p, 1, 4);
  return p;
}

// A level section in its integer form.
std::vector<OdUInt8> levelSection(OdUInt32 level)
{
  std::vector<OdUInt8> p;
  CacheBytes::put(p, 0, 4);
  CacheBytes::put(p, 0x59190000, 4);
  // A section's own data starts with a two-byte kind and a two-byte length: here kind 8 with the 4
  // bytes of the level. The data section written further down uses the same layout with kind 3 and
  // a length of 5.
  CacheBytes::put(p, 8, 2);
  CacheBytes::put(p, 4, 2);
  CacheBytes::put(p, level, 4);
  return p;
}

// Payload of a body: the 96-byte placement, a word that is 1 for a solid and 0 for a surface, the
// byte count, the bytes themselves and a closing double. With the three bytes 7, 8, 9 that makes
// 96 + 4 + 4 + 3 + 8 = 115 bytes.
std::vector<OdUInt8> brep(bool solid)
{
  std::vector<OdUInt8> p = translation(1, 2, 3);
  CacheBytes::put(p, solid ? 1 : 0, 4);
  CacheBytes::put(p, 3, 4);
  p.insert(p.end(), {7, 8, 9});
  CacheBytes::putDouble(p, 0.5);
  return p;
}

// A text action's payload: the fixed part, an underline colour and a line
// weight when `mask` has bits 0 and 19, `gap` bytes no reader knows, then
// the string's code units and their terminator.
std::vector<OdUInt8> textPayload(const std::vector<OdUInt16>& units, OdUInt32 mask, std::size_t gap = 0)
{
  std::size_t optional = 0;
  for (int bit : {0, 19})
    optional += (mask >> bit) & 1u ? 4 : 0;
  std::vector<OdUInt8> p{1};
  // The string's offset is counted from the start of the payload. The fixed part is 1 + 4 + 4 + 9
  // * 8 + 4 * 4 = 97 bytes, so without optional values or a gap the string starts at 97; with both
  // optional values and a gap of 5 it starts at 110.
  CacheBytes::put(p, 97 + optional + gap, 4);
  // The length is in bytes and includes the two-byte terminator: "AB" gives 2 * 3 = 6, which makes
  // the plain payload 97 + 6 = 103 bytes long.
  CacheBytes::put(p, 2 * (units.size() + 1), 4);
  for (double v : {1.0, 2.0, 3.0, 0.0, 0.0, 0.0, -1.0, 2.0, 3.0}) // origin, rotation (x, y, z, -w), width, height
    CacheBytes::putDouble(p, v);
  for (OdUInt32 v : {0u, 5u, 0x22u, mask}) // extra value, font, flags (underline, bold), mask
    CacheBytes::put(p, v, 4);
  // Optional values follow the mask in the order of their bits, so the underline colour (bit 0,
  // value 4) must be written before the line weight (bit 19, value 6).
  if (mask & 1u)
    CacheBytes::put(p, 4, 4);
  if (mask & (1u << 19))
    CacheBytes::put(p, 6, 4);
  // The filler is neither zero nor a plausible character, so a reader that looked for the string
  // right after the values it knows, instead of at the stored offset, would return the wrong text.
  p.insert(p.end(), gap, 0xAB);
  for (OdUInt16 u : units)
    CacheBytes::put(p, u, 2);
  CacheBytes::put(p, 0, 2);
  return p;
}

// The shared test shape covers x 0 to 4 and y 0 to 2 in the plane z = 0. Its second vertex, (4, 0,
// 0), is the one the tests look at to see a move or a scale: 14 after a shift of 10, and 10 after
// a factor of 2.5.
const std::vector<OdGePoint3d> kTriangle = {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(0, 2, 0)};

// googletest makes a new fixture object for each test, so the module is set up afresh each time
// and a test can register or convert without leaving anything for the next one.
class GeometryCache : public ::testing::Test
{
protected:
  // An extended graphics element carrying `cache`.
  OdDgElementPtr carrying(const CacheBytes& cache)
  {
    // The element belongs to no database. Tests that need a level, a model or a host add one to a
    // database themselves before its cache is converted.
    OdDgElementPtr e = OdDgElement::cast(OdDgExtendedGraphicsElement::desc()->create().get());
    e->addXAttribute(OdDgGeometryCacheXAttribute::kHandlerId, 0, cache.bytes);
    return e;
  }
  static std::vector<OdDgElementPtr> membersOf(const OdDgElementPtr& cell)
  {
    // A null pointer and an element that is not a cell both give an empty list, since the cast
    // then yields null. Recursive callers rely on this: it is what ends their descent at lines,
    // shapes and texts.
    const OdDgCellHeaderElement* c = dynamic_cast<const OdDgCellHeaderElement*>(cell.get());
    return c ? c->members(false) : std::vector<OdDgElementPtr>();
  }
  // Builds with the element as its own source and then reads the cell it holds. The cell stays
  // with the element, so a second call gives back the same pointer; anything that should affect
  // the conversion, such as the units factor, has to be set before the first call.
  static OdDgElementPtr built(const OdDgElementPtr& e)
  {
    e->buildGeometryCacheElements(e.get());
    return e->getGeometryCacheCell();
  }

  // A fixture member outlives the body of the test, so the elements and databases held by a test's
  // local pointers are released before the module is.
  OdDgModuleScope module;
};
} // namespace

TEST_F(GeometryCache, RecordsReadIntoTheirKinds)
{
  CacheBytes c(0x0D02);
  c.record(1, points(kTriangle, false));
  // The ten bytes belong to a type without a class of its own. They are all different, so a loss
  // or a change of order in the kept payload would show.
  c.record(3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  c.record(13, std::vector<OdUInt8>(50, 0));
  c.record(14, {});
  OdSmartPtr<OdDgGeometryCacheXAttribute> x = OdDgGeometryCacheXAttribute::createObject();
  // Unlike a read, setting the data replaces what the object held: the repeated calls below leave
  // four actions each time instead of adding four more. Broken data is reported by the truncated
  // mark here, not by an exception.
  x->setData(c.bytes);
  EXPECT_EQ(x->getHeaderWord(), 0x0D02);
  ASSERT_EQ(x->getActionCount(), 4u);
  EXPECT_FALSE(x->isTruncated());
  // An index equal to the count gives null instead of an error, so a caller has to test the
  // pointer or stay below the count.
  EXPECT_EQ(x->getAction(4), nullptr);
  const OdDgPolyline3dGeometryCacheAction* line =
      dynamic_cast<const OdDgPolyline3dGeometryCacheAction*>(x->getAction(0).get());
  ASSERT_TRUE(line);
  EXPECT_EQ(line->getVertexCount(), 3u);
  EXPECT_EQ(line->getVertexAt(1), OdGePoint3d(4, 0, 0));
  EXPECT_FALSE(line->isRawData());
  EXPECT_FALSE(line->isModified());
  // An unlisted code keeps its code and bytes.
  EXPECT_TRUE(x->getAction(1)->isKindOf(OdDgProxyGeometryCacheAction::desc()));
  EXPECT_EQ(x->getAction(1)->getType(), 3u);
  EXPECT_EQ(x->getAction(1)->getRawPayload().size(), 10u);
  // A push transform of 50 bytes is kept raw, its matrix the identity.
  const OdDgPushTransformGeometryCacheAction* push =
      dynamic_cast<const OdDgPushTransformGeometryCacheAction*>(x->getAction(2).get());
  ASSERT_TRUE(push);
  EXPECT_TRUE(push->isRawData());
  EXPECT_TRUE(push->getTransform() == OdGeMatrix3d());
  EXPECT_EQ(x->getAction(3)->getType(), 14u);

  // Data that ends inside a record, or a size below 4: what was read stays.
  struct Case
  {
    const char* what;
    std::vector<OdUInt8> tail;
  };
  // The breaks traced: {1, 0, 8} has the type and one of four size bytes; {1, 0, 40, 0, 0, 0, 1,
  // 2} announces 40 - 4 = 36 payload bytes and brings two; {14, 0, 3, 0, 0, 0} gives a size
  // smaller than the size field itself.
  const Case cases[] = {
    {"one byte after the last record", {0}},
    {"a record header cut short", {1, 0, 8}},
    {"a payload cut short", {1, 0, 40, 0, 0, 0, 1, 2}},
    {"a size below 4", {14, 0, 3, 0, 0, 0}},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.what);
    // Each case starts from a copy of the sound data, so its tail is the only thing wrong with it
    // and the four records before it must still be found.
    std::vector<OdUInt8> data = c.bytes;
    data.insert(data.end(), k.tail.begin(), k.tail.end());
    x->setData(data);
    EXPECT_TRUE(x->isTruncated());
    EXPECT_EQ(x->getActionCount(), 4u);
  }
  // One byte cannot hold the header word, so the cache counts as cut short with no actions. The
  // two bytes of the next call are a complete cache: a header with no records after it is not an
  // error.
  x->setData({0x00});
  EXPECT_TRUE(x->isTruncated());
  EXPECT_EQ(x->getActionCount(), 0u);
  x->setData({0x00, 0x01});
  EXPECT_FALSE(x->isTruncated());
  EXPECT_EQ(x->getHeaderWord(), 0x0100);
}

namespace
{
// The X-attribute's read and the registry's service are given OdBinaryData, while the payload
// helpers work on a standard vector, so the bytes are copied over one by one.
OdBinaryData binary(const std::vector<OdUInt8>& bytes)
{
  OdBinaryData out;
  for (OdUInt8 b : bytes)
    out.push_back(b);
  return out;
}
} // namespace

// A read whose data breaks off raises its error to the one who reads,
// through the X-attribute itself and through the registry's service; the
// actions before the break stay with the object, and a read appends.
TEST_F(GeometryCache, AReadThatBreaksOffRaisesItsErrorAndKeepsWhatCameBefore)
{
  CacheBytes c(0x0D02);
  c.record(1, points(kTriangle, false));
  c.record(9, points(kTriangle, true));
  struct Case
  {
    const char* what;
    std::vector<OdUInt8> tail;
    OdResult code;
  };
  // The error tells the kinds of damage apart: running out of bytes is eEndOfFile, an impossible
  // size is eInvalidInput, and a flag record without its flag is eInvalidIndex. In the last case
  // the size of 4 is valid and the record complete; only its payload is empty.
  const Case cases[] = {
    {"one byte after the last record", {0}, eEndOfFile},
    {"a record header cut short", {1, 0, 8}, eEndOfFile},
    {"a payload cut short", {1, 0, 40, 0, 0, 0, 1, 2}, eEndOfFile},
    {"a size below 4", {14, 0, 3, 0, 0, 0}, eInvalidInput},
    {"an empty payload of a flag kind", {16, 0, 4, 0, 0, 0}, eInvalidIndex},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.what);
    std::vector<OdUInt8> data = c.bytes;
    data.insert(data.end(), k.tail.begin(), k.tail.end());
    // A new object for each case, because a read adds to the actions already there and the count
    // of two would otherwise grow from case to case.
    OdSmartPtr<OdDgGeometryCacheXAttribute> x = OdDgGeometryCacheXAttribute::createObject();
    try
    {
      x->readData(binary(data));
      // Reached only when the read returned normally. Without this line a read that raised nothing
      // would pass the case unnoticed, since the catch block would simply be skipped.
      ADD_FAILURE() << "no error";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), k.code);
    }
    // The object existed before the read, so it keeps the header and the two sound actions after
    // the error has left the call. A caller that wants the usable part can catch the error and go
    // on with the object.
    EXPECT_EQ(x->getHeaderWord(), 0x0D02);
    ASSERT_EQ(x->getActionCount(), 2u);
    EXPECT_EQ(x->getAction(1)->getType(), 9u);
    try
    {
      // Here the object is made inside the call, so after the error there is nothing to hand out,
      // and the code is all that can be compared.
      OdDgXAttribute::createFromRawData(OdDgGeometryCacheXAttribute::kHandlerId, 0, binary(data));
      ADD_FAILURE() << "no error from the registry's service";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), k.code);
    }
  }
  // Data ending inside the header word.
  OdSmartPtr<OdDgGeometryCacheXAttribute> x = OdDgGeometryCacheXAttribute::createObject();
  try
  {
    x->readData(binary({0x01}));
    ADD_FAILURE() << "no error";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eEndOfFile);
  }
  EXPECT_EQ(x->getActionCount(), 0u);
  // Sound data reads without error, and a second read appends.
  x->readData(binary(c.bytes));
  x->readData(binary(c.bytes));
  ASSERT_EQ(x->getActionCount(), 4u);
  EXPECT_EQ(x->getAction(2)->getType(), 1u);
  // Being read from data does not mark an action as changed; only a later edit does.
  EXPECT_FALSE(x->getAction(3)->isModified());
  const OdDgXAttributePtr made =
    OdDgXAttribute::createFromRawData(OdDgGeometryCacheXAttribute::kHandlerId, 7, binary(c.bytes));
  const OdDgGeometryCacheXAttributePtr cache = OdDgGeometryCacheXAttribute::cast(made.get());
  ASSERT_FALSE(cache.isNull());
  EXPECT_EQ(cache->getXAttributeId(), 7u);
  EXPECT_EQ(cache->getActionCount(), 2u);
}

// Traits, transform and level act as a running state: a record changes them, and the geometry
// records after it take what is in force at that point. The order of the records is therefore part
// of what is tested.
TEST_F(GeometryCache, ActionsBecomeElementsWithTheirTraitsAndTransforms)
{
  CacheBytes c;
  c.record(28, colorAndWeight(5, 3));
  c.record(1, points(kTriangle, false));
  c.record(13, translation(10, 0, 0));
  c.record(41, levelSection(7));
  c.record(9, points(kTriangle, true));
  c.record(14, {});
  c.record(14, {}); // a pop without its push changes nothing
  c.record(40, colorByLevel());
  c.record(28, colorAndWeight(9, 4)); // the colour stays by level
  c.record(9, std::vector<OdUInt8>(3, 0)); // raw: passed over
  c.record(1, points(kTriangle, false));
  OdDgElementPtr e = carrying(c);
  ASSERT_TRUE(e->hasGeometryCache());
  EXPECT_TRUE(e->isGeometryCachePending());
  const OdDgElementPtr cell = built(e);
  ASSERT_FALSE(cell.isNull());
  EXPECT_FALSE(e->isGeometryCachePending());
  ASSERT_TRUE(cell->isKindOf(OdDgCellHeader3d::desc()));
  EXPECT_EQ(OdDgCellHeader3d::cast(cell.get())->getName(), OdString("GraphicsCache"));
  const std::vector<OdDgElementPtr> m = membersOf(cell);
  ASSERT_EQ(m.size(), 3u);
  struct Expect
  {
    OdRxClass* (*cls)();
    OdUInt32 color;
    OdInt32 weight;
    OdUInt32 level;
    double x1;
  };
  const OdUInt32 own = OdDgGraphicsElement::cast(e.get())->getLevelEntryId();
  // Row by row: the first line has the traits and the element's own level; the polygon has the
  // pushed shift, 4 + 10 = 14, and level 7; after the pop the last line is back at x = 4 but still
  // on level 7, since a pop undoes only the transform. Its colour stays by level although the
  // record names 9, while weight 4 from that same record is taken.
  const Expect expect[] = {
    {&OdDgLineString3d::desc, 5, 3, own, 4.0},
    {&OdDgShape3d::desc, 5, 3, 7, 14.0},
    {&OdDgLineString3d::desc, 0xFFFFFFFFu, 4, 7, 4.0},
  };
  for (std::size_t i = 0; i < m.size(); ++i)
  {
    SCOPED_TRACE(i);
    // Compares the exact class. A test with isKindOf would also accept a class derived from the
    // expected one.
    EXPECT_EQ(m[i]->isA(), expect[i].cls());
    const OdDgGraphicsElement* g = dynamic_cast<const OdDgGraphicsElement*>(m[i].get());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->getColorIndex(), expect[i].color);
    EXPECT_EQ(g->getLineWeight(), expect[i].weight);
    EXPECT_EQ(g->getLevelEntryId(), expect[i].level);
    const OdDgMultiVertex3d* v = dynamic_cast<const OdDgMultiVertex3d*>(m[i].get());
    ASSERT_TRUE(v);
    EXPECT_EQ(v->getVerticesCount(), 3u);
    EXPECT_DOUBLE_EQ(v->getVertexAt(1).x, expect[i].x1);
  }
  // Built once: asking again hands out the same cell; a new cache drops it.
  EXPECT_EQ(built(e).get(), cell.get());
  // Removing the attribute also drops the cell built from it, so the element does not go on
  // showing geometry whose source is gone.
  e->removeXAttributes(OdDgGeometryCacheXAttribute::kHandlerId);
  EXPECT_TRUE(e->getGeometryCacheCell().isNull());
  EXPECT_FALSE(e->hasGeometryCache());
}

TEST_F(GeometryCache, TextActionsBecomeTextsWithTheirFieldsAndTheSymbologyInForce)
{
  // The actions are made and filled through setters and given straight to the conversion tool, so
  // this test does not depend on how text and traits payloads are read.
  OdSmartPtr<OdDgSetTraitsDataGeometryCacheAction> traits =
    OdDgSetTraitsDataGeometryCacheAction::cast(createGeometryCacheAction(28).get());
  ASSERT_FALSE(traits.isNull());
  traits->setColorIndex(5);
  traits->setLineWeight(3);
  traits->setLineStyle(2);
  OdSmartPtr<OdDgTextGeometryCacheAction> a = OdDgTextGeometryCacheAction::cast(createGeometryCacheAction(37).get());
  ASSERT_FALSE(a.isNull());
  // Half of the 90 degree angle goes into the quaternion: w = cos 45 and z = sin 45, both the
  // square root of 0.5, for a quarter turn about z.
  const OdGeQuaternion quarterTurn(std::sqrt(0.5), 0.0, 0.0, std::sqrt(0.5));
  a->setText(OdString(L"Cached"));
  a->setOrigin(OdGePoint3d(1, 2, 3));
  a->setRotation(quarterTurn);
  a->setWidth(2.0);
  a->setHeight(3.0);
  a->setFontEntryId(5);
  a->setUnderlined(true);
  a->setBoldFlag(true);
  // The decoration flags keep the style and the background with the text.
  a->setUnderlineSymbologyFlag(true);
  a->setBackgroundFlag(true);
  a->setUnderlineValue1(4); // the underline's colour alone: style and weight are the text's
  a->setUnderlineOffset(0.25);
  a->setBackgroundValue1(7); // the background's fill colour alone
  a->setSlantAngle(0.2);
  a->setLineWeight(6);
  OdDgElementPtr source = OdDgElement::cast(OdDgExtendedGraphicsElement::desc()->create().get());
  OdDgConvertDgnCacheToDgElementsTool tool;
  // The traits action has to stand before the text in the list, because the symbology in force is
  // whatever earlier actions have set. The 0x100 is the same value that a cache's header word has
  // by default in these tests.
  tool.setSourceElement(source, 0x100, {traits, a}, OdDgElementId());
  const std::vector<OdDgElementPtr> m = membersOf(tool.createCell());
  ASSERT_EQ(m.size(), 1u);
  ASSERT_EQ(m[0]->isA(), OdDgText3d::desc());
  const OdDgText3d& t = dynamic_cast<const OdDgText3d&>(*m[0]);
  EXPECT_EQ(t.getText(), OdString(L"Cached"));
  EXPECT_EQ(t.getOrigin(), OdGePoint3d(1, 2, 3));
  const OdGeQuaternion q = t.getRotation();
  // A quaternion and its negative mean the same rotation, so w and z are compared by size. Their
  // product settles the direction: both signs flipped still give 0.5, while a turn the other way
  // gives -0.5.
  EXPECT_NEAR(std::fabs(q.w), std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(std::fabs(q.z), std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(q.w * q.z, 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(t.getCharacterWidth(), 2.0);
  EXPECT_DOUBLE_EQ(t.getCharacterHeight(), 3.0);
  EXPECT_EQ(t.getFontEntryId(), 5u);
  EXPECT_EQ(t.getColorIndex(), 5u);
  EXPECT_EQ(t.getLineWeight(), 6); // the action's weight replaces the traits'
  EXPECT_EQ(t.getLineStyleEntryId(), 2);
  EXPECT_TRUE(t.getUnderlineFlag());
  EXPECT_FALSE(t.getOverlineFlag());
  EXPECT_TRUE(t.getBoldFlag());
  EXPECT_TRUE(t.getUnderlineStyleFlag());
  EXPECT_FALSE(t.getOverlineStyleFlag());
  EXPECT_TRUE(t.getBackgroundFlag());
  // Only the colour 4 was given to the underline. Its line style 2 and weight 3 come from the
  // traits, so the weight of 6 given to the text does not reach the underline. The background
  // border takes colour 5, style 2 and weight 3 from the traits in the same way.
  EXPECT_EQ(t.getUnderlineColor(), 4u);
  EXPECT_EQ(t.getUnderlineLineStyle(), 2u);
  EXPECT_EQ(t.getUnderlineWeight(), 3u);
  EXPECT_DOUBLE_EQ(t.getUnderlineOffset(), 0.25);
  EXPECT_EQ(t.getBackgroundFillColor(), 7u);
  EXPECT_EQ(t.getBackgroundBorderColor(), 5u);
  EXPECT_EQ(t.getBackgroundBorderLineStyle(), 2u);
  EXPECT_EQ(t.getBackgroundBorderWeight(), 3u);
  EXPECT_DOUBLE_EQ(t.getSlantAngle(), 0.2);
}

TEST_F(GeometryCache, TextRecordsReadTheirFieldsAndFindTheirString)
{
  const OdUInt32 both = 1u | (1u << 19);
  // The string's offset pointing past the payload's end.
  std::vector<OdUInt8> offsetPastEnd = textPayload({'A', 'B'}, 0);
  // Byte 0 is the leading single byte, so byte 1 is the low byte of the offset. The offset goes
  // from 97 (0x61) to 240 (0xF0), well past the end of a payload of 103 bytes.
  offsetPastEnd[1] = 0xF0;
  // The cases split on how far a read gets. A string found through its offset is accepted. With
  // bit 17 set the payload is read to its end and still kept raw. A bad offset stops after the
  // fixed part, so the string stays empty. Fifty bytes are too few even for the 97 of the fixed
  // part, so nothing of it is taken.
  const struct
  {
    std::vector<OdUInt8> payload;
    bool raw;
    const wchar_t* text;
    bool optional;
    bool fixedRead; // the fixed part was read, whatever became of the rest
  } cases[] = {
    {textPayload({'A', 'B'}, 0), false, L"AB", false, true},
    {textPayload({'A', 0, 'B'}, both), false, L"AB", true, true}, // zero units dropped
    {textPayload({'A', 'B'}, both, 5), false, L"AB", true, true}, // the string past bytes no reader knows
    // A payload not accepted is read whole and kept as it came.
    {textPayload({'A', 'B'}, (1u << 17) | both), true, L"AB", true, true},
    // A failed read keeps what it read before the failure.
    {offsetPastEnd, true, L"", false, true},
    {std::vector<OdUInt8>(50, 0), true, L"", false, false}, // short
  };
  EXPECT_EQ(cases[0].payload.size(), 103u);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.payload.size());
    OdSmartPtr<OdDgTextGeometryCacheAction> a = OdDgTextGeometryCacheAction::cast(createGeometryCacheAction(37).get());
    ASSERT_FALSE(a.isNull());
    // The return value is true when the payload could not be accepted and is kept raw, so false is
    // the good result.
    EXPECT_EQ(a->setData(c.payload), c.raw);
    EXPECT_EQ(a->getText(), OdString(c.text));
    if (c.raw)
    {
      EXPECT_EQ(a->getData(), c.payload) << "a raw action writes its payload back unchanged";
    }
    if (!c.fixedRead)
      continue;
    EXPECT_EQ(a->getOrigin(), OdGePoint3d(1, 2, 3));
    // The stored fourth rotation value is -1 and stands for -w, so reading must turn the sign
    // round to give 1.
    EXPECT_DOUBLE_EQ(a->getRotation().w, 1.0);
    EXPECT_DOUBLE_EQ(a->getWidth(), 2.0);
    EXPECT_DOUBLE_EQ(a->getHeight(), 3.0);
    EXPECT_EQ(a->getFontEntryId(), 5u);
    // The flags word 0x22 has two bits set, one for underlining and one for bold; the overline
    // must stay off.
    EXPECT_TRUE(a->isUnderlined() && a->getBoldFlag() && !a->isOverlined());
    EXPECT_EQ(a->hasUnderlineValue1(), c.optional);
    EXPECT_EQ(a->hasLineWeight(), c.optional);
    if (c.optional)
      EXPECT_EQ(a->getUnderlineValue1() * 10 + a->getLineWeight(), 46u);
  }
  // Through a whole cache: the element carrying it shows the text, scaled
  // with the cache.
  CacheBytes c;
  // The same payload goes through the complete path here, from record to X-attribute to action to
  // element, where the loop above tested the action alone.
  c.record(37, textPayload({'A', 'B'}, both));
  OdDgElementPtr e = carrying(c);
  const std::vector<OdDgElementPtr> m = membersOf(built(e));
  ASSERT_EQ(m.size(), 1u);
  const OdDgText3d* t = dynamic_cast<const OdDgText3d*>(m[0].get());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->getText(), OdString(L"AB"));
  EXPECT_EQ(t->getFontEntryId(), 5u);
  EXPECT_EQ(t->getLineWeight(), 6);
  OdSmartPtr<OdDgTextGeometryCacheAction> scaled = OdDgTextGeometryCacheAction::cast(createGeometryCacheAction(37).get());
  scaled->setData(textPayload({'A'}, 0));
  // Scaling acts on the origin as well as on the sizes: (1, 2, 3) becomes (2, 4, 6), width 2
  // becomes 4 and height 3 becomes 6. Scaling the sizes alone would leave the text in the wrong
  // place.
  scaled->scaleBy(2.0);
  EXPECT_EQ(scaled->getOrigin(), OdGePoint3d(2, 4, 6));
  EXPECT_DOUBLE_EQ(scaled->getWidth(), 4.0);
  EXPECT_DOUBLE_EQ(scaled->getHeight(), 6.0);
}

TEST_F(GeometryCache, TheTextsOfATableFileBuild)
{
  std::string file;
  // The name is matched at the end of the path, with its slash, so a longer file name that merely
  // ends the same way is not taken. The length is tested first because size() - 26 would wrap
  // round for a shorter path. If several paths match, the last one is used.
  for (const std::string& f : dgntest::v8TestFiles())
    if (f.size() >= 26 && f.compare(f.size() - 26, 26, "/ReadTableDetails_Test.dgn") == 0)
      file = f;
  if (file.empty())
    GTEST_SKIP() << "no ReadTableDetails_Test.dgn in the V8 test data";
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(file.c_str()));
  int actions = 0, texts = 0, worded = 0;
  // Held in a std::function because the lambda calls itself to look inside nested cells; the
  // descent ends where membersOf returns an empty list.
  std::function<void(const OdDgElementPtr&)> count = [&](const OdDgElementPtr& cell) {
    for (const OdDgElementPtr& m : membersOf(cell))
    {
      if (const OdDgText3d* t = dynamic_cast<const OdDgText3d*>(m.get()))
      {
        ++texts;
        // The condition counts as 0 or 1, so a text that has no characters or no height shows up
        // as a difference between the two counters.
        worded += !t->getText().isEmpty() && t->getCharacterHeight() > 0.0;
      }
      count(m);
    }
  };
  // A return in this callback leaves only the element at hand. That goes for the fatal assertions
  // too: a failed one is recorded but ends just this call, and the remaining elements are still
  // visited.
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (e.isNull() || !e->hasGeometryCache())
      return;
    for (const OdSmartPtr<OdDgXAttribute>& x : e->getXAttributeObjects(OdDgGeometryCacheXAttribute::kHandlerId))
    {
      const OdDgGeometryCacheXAttributePtr cache = OdDgGeometryCacheXAttribute::cast(x.get());
      ASSERT_FALSE(cache.isNull());
      for (OdUInt32 i = 0; i < cache->getActionCount(); ++i)
        if (cache->getAction(i)->getType() == 37)
        {
          ++actions;
          // Written from its fields, the text is the record it was read from.
          EXPECT_FALSE(cache->getAction(i)->isRawData());
          // The data is written from the fields and the raw payload is what was read, so equality
          // shows that no byte was lost on the way. The check for a raw action comes first,
          // because a raw action returns its kept bytes and the comparison would prove nothing.
          EXPECT_EQ(cache->getAction(i)->getData(), cache->getAction(i)->getRawPayload());
        }
    }
    count(built(e));
  });
  // Three equal counts show that each text action of the file gave one text, none was dropped in
  // the conversion, and none came out empty or without height.
  EXPECT_EQ(actions, 22);
  EXPECT_EQ(texts, 22);
  EXPECT_EQ(worded, 22);
}

TEST_F(GeometryCache, BodiesBecomeSmartSolidCellsAndOutsideUnitsScale)
{
  // Two bodies that differ only in their solid word, so the cell names "Smart Solid" and "Smart
  // Surface" can come from nothing else.
  CacheBytes c;
  c.record(24, brep(true));
  c.record(24, brep(false));
  OdDgElementPtr e = carrying(c);
  const std::vector<OdDgElementPtr> m = membersOf(built(e));
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(OdDgCellHeader3d::cast(m[0].get())->getName(), OdString("Smart Solid"));
  EXPECT_EQ(OdDgCellHeader3d::cast(m[1].get())->getName(), OdString("Smart Surface"));
  EXPECT_TRUE(m[0]->hasLinkage(OdDgBrepLinkage::kPrimaryId));
  // The origin of the cell is the offset of the body's placement, (1, 2, 3).
  EXPECT_EQ(OdDgCellHeader3d::cast(m[0].get())->getOrigin(), OdGePoint3d(1, 2, 3));
  // The body's bytes are in the cell's store, as in a smart solid of a file.
  for (const OdDgElementPtr& body : m)
  {
    std::vector<OdUInt8> bytes;
    ASSERT_TRUE(odDgGetRecordBRepBytes(*body, bytes));
    EXPECT_EQ(bytes, (std::vector<OdUInt8>{7, 8, 9}));
  }
  ASSERT_FALSE(odDgBRepEntityPE(m[0].get()).isNull());
  EXPECT_EQ(odDgBRepEntityPE(m[0].get())->getBRepType(m[0].get()), OdDgBRepEntityPE::eSmartSolid);

  // A body without bytes leaves a plain named cell: no B-rep linkage, no
  // store, so nothing takes it for a smart solid.
  {
    // The bytes are never set on this action, and that is its only lack: it has a placement and a
    // kind, so the name and the origin of the cell must still be right.
    OdSmartPtr<OdDgBrepGeometryCacheAction> empty = OdDgBrepGeometryCacheAction::cast(createGeometryCacheAction(24).get());
    ASSERT_FALSE(empty.isNull());
    empty->setSolid(true);
    empty->setTransformation(OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3)));
    OdDgElementPtr source = OdDgElement::cast(OdDgExtendedGraphicsElement::desc()->create().get());
    OdDgConvertDgnCacheToDgElementsTool tool;
    tool.setSourceElement(source, 0x100, {empty}, OdDgElementId());
    const std::vector<OdDgElementPtr> cells = membersOf(tool.createCell());
    ASSERT_EQ(cells.size(), 1u);
    // The cast returns a temporary pointer that is gone at the end of the line. The raw pointer
    // kept here stays good only because the list of cells still holds the element; do not let that
    // list go out of scope first.
    const OdDgCellHeader3d* cell = OdDgCellHeader3d::cast(cells[0].get()).get();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->getName(), OdString("Smart Solid"));
    EXPECT_FALSE(cells[0]->hasLinkage(OdDgBrepLinkage::kPrimaryId));
    std::vector<OdUInt8> bytes;
    EXPECT_FALSE(odDgGetRecordBRepBytes(*cells[0], bytes));
    EXPECT_TRUE(cell->members(true).empty());
    EXPECT_EQ(cell->getOrigin(), OdGePoint3d(1, 2, 3));
  }

  // Outside a model the element's units factor scales the cache; 1 leaves it.
  for (double factor : {1.0, 2.5})
  {
    SCOPED_TRACE(factor);
    CacheBytes line;
    line.record(1, points(kTriangle, false));
    OdDgElementPtr scaled = carrying(line);
    // The factor is set before the cell is built, since a cell that exists already is handed out
    // as it is. With 2.5 the vertex at 4 comes out at 10.
    scaled->setUnitsFactor(factor);
    const std::vector<OdDgElementPtr> parts = membersOf(built(scaled));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_DOUBLE_EQ(OdDgLineString3d::cast(parts[0].get())->getVertexAt(1).x, 4.0 * factor);
    // The stored cache is not scaled.
    const OdSmartPtr<OdDgXAttribute> x = scaled->getXAttributeObjects(OdDgGeometryCacheXAttribute::kHandlerId)[0];
    EXPECT_EQ(x->getData(), line.bytes);
  }
}

TEST_F(GeometryCache, ExtensionAnswersForProxiesAndExtendedElements)
{
  ASSERT_NE(OdDgProxyElementGraphicsCachePE::desc(), nullptr);
  EXPECT_EQ(OdDgProxyElementGraphicsCachePE::desc()->name(), OdString("OdDgProxyElementGraphicsCachePE"));
  // The fixture's module scope has registered the class already, so a second registration must
  // raise an error instead of replacing the first.
  EXPECT_THROW(OdDgProxyElementGraphicsCachePE::rxInit(), OdError);
  CacheBytes c;
  c.record(1, points(kTriangle, false));
  OdDgElementPtr e = carrying(c);
  // The extension is looked up through one element but answers for whichever element is passed to
  // it. The one object got here therefore also serves the solid and the proxies further down.
  OdSmartPtr<OdDgProxyElementGraphicsCachePE> pe = OdDgProxyElementGraphicsCachePE::cast(e.get());
  ASSERT_FALSE(pe.isNull());
  EXPECT_TRUE(pe->hasGraphicsCache(e.get()));
  EXPECT_FALSE(pe->cacheHasBRepData(e.get()));
  // Each call returns a new copy that belongs to the caller. Three cells exist here, two copies
  // and the element's own, and renaming one must not show in the other two.
  OdSmartPtr<OdDgCellHeader3d> a = pe->getGraphicsCache(e.get());
  OdSmartPtr<OdDgCellHeader3d> b = pe->getGraphicsCache(e.get());
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  EXPECT_NE(a.get(), b.get());
  EXPECT_NE(a.get(), e->getGeometryCacheCell().get());
  a->setName(OdString("Changed"));
  EXPECT_EQ(b->getName(), OdString("GraphicsCache"));
  EXPECT_EQ(OdDgCellHeader3d::cast(e->getGeometryCacheCell().get())->getName(), OdString("GraphicsCache"));
  // A null element is answered with false or a null cell, so a caller need not test the element
  // first.
  EXPECT_FALSE(pe->hasGraphicsCache(nullptr));
  EXPECT_TRUE(pe->getGraphicsCache(nullptr).isNull());
  EXPECT_FALSE(pe->cacheHasBRepData(nullptr));

  CacheBytes body;
  body.record(24, brep(true));
  OdDgElementPtr solid = carrying(body);
  EXPECT_TRUE(pe->cacheHasBRepData(solid.get()));

  // A proxy graphic element is asked the same way; without the header's
  // flag 0x1000 no X-attribute makes a cache.
  std::vector<OdUInt8> rec(36, 0);
  // A record built by hand. Byte 7 is the upper half of the flags word, so 0x10 there means
  // 0x1000. The 16 put in bytes 8 and 12 agrees with the length of the record: 4 + 2 * 16 = 36.
  rec[4] = 200;
  rec[7] = 0x10;
  rec[8] = rec[12] = 16;
  OdDgElementPtr proxy = odDgCreateElementFromRecord(rec);
  ASSERT_EQ(proxy->isA(), OdDgProxyGraphicsElement::desc());
  ASSERT_FALSE(OdDgProxyElementGraphicsCachePE::cast(proxy.get()).isNull());
  proxy->addXAttribute(OdDgGeometryCacheXAttribute::kHandlerId, 0, c.bytes);
  EXPECT_TRUE(pe->hasGraphicsCache(proxy.get()));
  EXPECT_EQ(membersOf(OdDgElementPtr(pe->getGraphicsCache(proxy.get()))).size(), 1u);
  // The same record with the flag taken out. The attribute is attached exactly as before, so the
  // flag alone decides whether it counts as a cache.
  rec[7] = 0;
  OdDgElementPtr plain = odDgCreateElementFromRecord(rec);
  plain->addXAttribute(OdDgGeometryCacheXAttribute::kHandlerId, 0, c.bytes);
  EXPECT_FALSE(pe->hasGraphicsCache(plain.get()));
  EXPECT_TRUE(pe->getGraphicsCache(plain.get()).isNull());
  EXPECT_FALSE(pe->cacheHasBRepData(plain.get()));
}

namespace
{
// An unknown graphic record (type 200) with its display block and four own
// bytes (a complex one's component count, 0); `flags` adds the complex
// flag, `properties` the block's word.
OdDgElementPtr unknownGraphic(OdUInt16 flags, OdUInt16 properties)
{
  // The length agrees with the 54 stored below, 4 + 2 * 54 = 112, and the last four bytes, from
  // 108 on, are the element's own. Changing the size means changing both.
  std::vector<OdUInt8> rec(112, 0);
  rec[4] = 200;
  rec[6] = static_cast<OdUInt8>(flags);
  // The flag 0x1000 is always added, since without it an X-attribute would not be taken for a
  // cache. A complex record with flags 0x2000 therefore stores 0x30 in this byte.
  rec[7] = static_cast<OdUInt8>((flags | 0x1000) >> 8);
  rec[8] = rec[12] = 54;
  // The properties word goes in low byte first; 0x0080, the value that makes a simple proxy
  // invisible, puts 80 in byte 44 and 00 in byte 45.
  rec[44] = static_cast<OdUInt8>(properties);
  rec[45] = static_cast<OdUInt8>(properties >> 8);
  if (!(flags & 0x2000))
  {
    // Only a simple record gets values here. In a complex one these bytes are the component count,
    // and anything but 0 would announce parts that the record does not bring.
    rec[108] = 7;
    rec[109] = 9;
  }
  return odDgCreateElementFromRecord(rec);
}
} // namespace

TEST_F(GeometryCache, ProxiesDrawAndMeasureTheirCacheAndNothingWithout)
{
  CacheBytes c;
  c.record(1, points(kTriangle, false));
  struct Case
  {
    OdUInt16 flags;
    OdUInt16 properties;
    OdUInt32 attributes;          // with the cache
  } cases[] = {
    {0x0000, 0x0000, 0x01},
    {0x0000, 0x0080, 0x11},       // invisible
    {0x2000, 0x0000, 0x01},
    {0x2000, 0x0080, 0x01},       // a complex proxy leaves visibility to its parts
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(testing::Message() << "flags " << k.flags << " properties " << k.properties);
    OdDgElementPtr proxy = unknownGraphic(k.flags, k.properties);
    ASSERT_EQ(proxy->isA(), k.flags ? OdDgComplexProxyGraphicsElement::desc() : OdDgProxyGraphicsElement::desc());
    OdGeExtents3d ext;
    // The attributes are asked for before and after the cache is attached, with no traits object
    // to fill; the call has to accept null and still return its flags. Without a cache that is 0.
    EXPECT_EQ(proxy->setAttributes(static_cast<OdGiSubEntityTraits*>(nullptr)), 0u);
    EXPECT_EQ(proxy->getGeomExtents(ext), eInvalidExtents);
    EXPECT_EQ(proxy->getGeomExtentsForView(OdDgElementId(), ext), eInvalidExtents);
    {
      // Drawing is tried as well as asking for extents, because the two are separate ways into the
      // element. The calculator has extents to report only if something was drawn into it.
      OdGiExtCalc calc;
      calc.draw(proxy.get());
      EXPECT_FALSE(calc.getExtents(ext));
    }
    proxy->addXAttribute(OdDgGeometryCacheXAttribute::kHandlerId, 0, c.bytes);
    EXPECT_EQ(proxy->setAttributes(static_cast<OdGiSubEntityTraits*>(nullptr)), k.attributes);
    // An invisible proxy is checked only for its flag, 0x10 on top of 0x01; what it covers is left
    // open here.
    if (k.attributes & 0x10)
      continue;
    // What the cache's triangle covers, whatever the stored range says.
    ASSERT_EQ(proxy->getGeomExtents(ext), eOk);
    EXPECT_EQ(ext.minPoint(), OdGePoint3d(0, 0, 0));
    EXPECT_EQ(ext.maxPoint(), OdGePoint3d(4, 2, 0));
  }
}

TEST_F(GeometryCache, ExtendedElementsDrawMeasureAndExplodeAsTheirCell)
{
  CacheBytes c;
  c.record(1, points(kTriangle, false));
  c.record(13, translation(0, 0, 5));
  c.record(9, points(kTriangle, true));
  OdDgElementPtr e = carrying(c);
  {
    dgntest::RecordingDraw draw;
    EXPECT_TRUE(e->worldDraw(&draw));
    // The line string, then the unfilled shape's outline moved up.
    ASSERT_EQ(draw.count("polyline"), 2u);
    // The transform pushed between the two records must reach the second one only: the line string
    // stays at z = 0 and the shape is drawn at z = 5.
    EXPECT_DOUBLE_EQ(draw.drawn()[0].points[0].z, 0.0);
    EXPECT_DOUBLE_EQ(draw.drawn()[1].points[0].z, 5.0);
  }
  OdGeExtents3d ext;
  ASSERT_EQ(e->getGeomExtents(ext), eOk);
  EXPECT_EQ(ext.minPoint(), OdGePoint3d(0, 0, 0));
  // The extents join both parts, so z runs from 0, the line string, to 5, the raised shape.
  EXPECT_EQ(ext.maxPoint(), OdGePoint3d(4, 2, 5));
  OdDgObjectArray pieces;
  ASSERT_EQ(e->explodeGeometry(pieces), eOk);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_TRUE(pieces[0]->isKindOf(OdDgLineString3d::desc()));
  EXPECT_TRUE(pieces[1]->isKindOf(OdDgShape3d::desc()));
  // An exploded piece has the cache's transform in its own vertices. It stands in the right place
  // without the cell it came from.
  EXPECT_DOUBLE_EQ(OdDgShape3d::cast(pieces[1].get())->getVertexAt(0).z, 5.0);

  // Without a cache there is nothing to draw, measure or explode.
  OdDgElementPtr bare = OdDgElement::cast(OdDgExtendedGraphicsElement::desc()->create().get());
  dgntest::RecordingDraw draw;
  EXPECT_FALSE(bare->worldDraw(&draw));
  EXPECT_TRUE(draw.drawn().empty());
  EXPECT_EQ(bare->getGeomExtents(ext), eInvalidExtents);
  OdDgObjectArray none;
  EXPECT_EQ(bare->explodeGeometry(none), eCannotExplodeEntity);
  EXPECT_TRUE(none.empty());
}

// Drawing builds the cell once; an outdated cache is built again at the
// next draw, and one declared current keeps the cell it has.
TEST_F(GeometryCache, AnOutdatedCacheIsBuiltAgainWhenNextDrawn)
{
  CacheBytes c;
  c.record(1, points(kTriangle, false));
  OdDgElementPtr proxy = unknownGraphic(0, 0);
  // Without a cache there is nothing to draw, and the proxy is done.
  EXPECT_FALSE(proxy->drawGeometryCache(proxy.get(), nullptr));
  EXPECT_TRUE(proxy->worldDraw(nullptr));
  proxy->addXAttribute(OdDgGeometryCacheXAttribute::kHandlerId, 0, c.bytes);
  // The steps build on each other and cannot be put in another order. The first draw builds; the
  // second finds nothing pending; declaring the cache outdated makes the next draw build a new
  // cell; declaring it current leaves that new cell in place.
  struct Step
  {
    const char* name;
    int outdated;     // -1: leave, 0: declare current, 1: declare outdated
    bool pending;     // still to be built before the draw
    bool sameCell;    // the draw keeps the cell of the step before
  } steps[] = {
      {"first draw builds", -1, true, false},
      {"drawn again as built", -1, false, true},
      {"outdated: built again", 1, true, false},
      {"declared current: kept", 0, false, true},
  };
  // This pointer keeps the cell of the step before alive while the next draw runs. Without it a
  // rebuilt cell could be given the address of the old one, and the comparison of addresses would
  // call them the same. Null at first, so the first draw counts as a new cell.
  OdDgElementPtr before;
  for (const Step& s : steps)
  {
    SCOPED_TRACE(s.name);
    if (s.outdated >= 0)
      proxy->setGeometryCacheOutdated(s.outdated == 1);
    // Asked before the draw, because the draw builds the cell and so clears the pending state.
    EXPECT_EQ(proxy->isGeometryCachePending(), s.pending);
    // The proxy's own drawing draws the cell, which draws the triangle.
    dgntest::RecordingDraw draw;
    EXPECT_TRUE(proxy->worldDraw(&draw));
    EXPECT_FALSE(draw.drawn().empty());
    const OdDgElementPtr cell = proxy->getGeometryCacheCell();
    ASSERT_FALSE(cell.isNull());
    EXPECT_EQ(cell.get() == before.get(), s.sameCell);
    before = cell;
  }
  // Nothing to draw into: the cell is there but nothing took it.
  EXPECT_FALSE(proxy->drawGeometryCache(proxy.get(), nullptr));
  // Declared current without a cell, the cache is still built when asked.
  proxy->setGeometryCacheOutdated(true);
  proxy->setGeometryCacheOutdated(false);
  EXPECT_TRUE(proxy->isGeometryCachePending());
}

TEST_F(GeometryCache, SimpleProxyWithACacheIsDrawnOnItsLevelInADatabase)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgElementId levelId;
  OdUInt32 entry = 0;
  // Both the id and the number of a level are kept: the proxy is given the number, while the layer
  // that reaches the traits is compared with the id.
  odDgForEachLevelRecord(db->getLevelTableId(), [&](const OdDgElementId& id, OdUInt32 number) {
    levelId = id;
    entry = number;
    return false;
  });
  ASSERT_FALSE(levelId.isNull());
  CacheBytes c;
  c.record(1, points(kTriangle, false));
  for (OdUInt16 flags : {0x0000, 0x2000})
  {
    SCOPED_TRACE(flags);
    OdDgElementPtr proxy = unknownGraphic(flags, 0);
    proxy->setOpenMode(kDgForWrite);
    proxy->setLevelEntryId(entry);
    proxy->addXAttribute(OdDgGeometryCacheXAttribute::kHandlerId, 0, c.bytes);
    OdGiDummyTraitsOf<OdGiSubEntityTraits> outside;
    // Before it joins a database the proxy knows only its level's number, which nothing can turn
    // into a layer. The call must still succeed with the usual flag and leave the layer unset. The
    // same call after addElement finds the layer.
    EXPECT_EQ(proxy->setAttributes(&outside), 0x01u);
    EXPECT_EQ(outside.layer(), nullptr);
    db->addElement(proxy.get(), 0);
    OdGiDummyTraitsOf<OdGiSubEntityTraits> traits;
    EXPECT_EQ(proxy->setAttributes(&traits), 0x01u);
    // A complex proxy leaves the symbology to its parts.
    EXPECT_EQ(traits.layer(), flags ? nullptr : reinterpret_cast<OdDbStub*>(levelId.stub()));
  }
}

TEST_F(GeometryCache, ClonedGraphicProxyDrawsItsOwnCopyOfTheCacheCell)
{
  CacheBytes c;
  c.record(1, points(kTriangle, false));
  OdDgElementPtr proxy = unknownGraphic(0, 0);
  proxy->addXAttribute(OdDgGeometryCacheXAttribute::kHandlerId, 0, c.bytes);
  OdDgProxyGraphicsElement* typed = dynamic_cast<OdDgProxyGraphicsElement*>(proxy.get());
  ASSERT_TRUE(typed);
  OdDgElementPtr copy = typed->clone();
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(copy->isA(), OdDgProxyGraphicsElement::desc());
  OdDgProxyGraphicsElement* copied = dynamic_cast<OdDgProxyGraphicsElement*>(copy.get());
  // The proxy's own data is the part of the record behind the display block, 112 - 108 = 4 bytes,
  // and the copy has to bring it along.
  EXPECT_EQ(copied->getData(), typed->getData());
  EXPECT_EQ(copied->getData().size(), 4u);
  // The clone holds a cell already, without building one.
  EXPECT_FALSE(copy->isGeometryCachePending());
  OdSmartPtr<OdDgCellHeader3d> mine = OdDgCellHeader3d::cast(copy->getGeometryCacheCell().get());
  OdSmartPtr<OdDgCellHeader3d> theirs = OdDgCellHeader3d::cast(proxy->getGeometryCacheCell().get());
  ASSERT_FALSE(mine.isNull());
  ASSERT_FALSE(theirs.isNull());
  // Two different cells with equally many members: a copy of the contents, not a second reference.
  // The renaming below would show a shared cell at once.
  EXPECT_NE(mine.get(), theirs.get());
  EXPECT_EQ(membersOf(OdDgElementPtr(mine)).size(), membersOf(OdDgElementPtr(theirs)).size());
  mine->setName(OdString("Changed"));
  EXPECT_EQ(theirs->getName(), OdString("GraphicsCache"));
  // Without a cache there is no cell to copy.
  OdDgElementPtr bare = dynamic_cast<OdDgProxyGraphicsElement*>(unknownGraphic(0, 0).get())->clone();
  EXPECT_TRUE(bare->getGeometryCacheCell().isNull());
}

TEST_F(GeometryCache, EveryCacheOfTheTestFilesBuildsAndWritesBackAsItCame)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no V8 test data";
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // These counters guard the test itself. The checks on single actions pass trivially when a file
  // has no such action, so at the end there must have been at least one body, one placement (type
  // 34) and one text (type 37).
  int caches = 0, bodies = 0, placed = 0, texts = 0;
  for (const std::string& file : files)
  {
    SCOPED_TRACE(file);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(file.c_str()));
    }
    catch (const OdError&)
    {
      // A file that cannot be opened is passed over, since this test is about caches and not about
      // reading files. Only OdError is caught; any other exception still fails the test.
      continue;
    }
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull() || !e->hasGeometryCache())
        return;
      ++caches;
      for (const OdSmartPtr<OdDgXAttribute>& x : e->getXAttributeObjects(OdDgGeometryCacheXAttribute::kHandlerId))
      {
        const OdDgGeometryCacheXAttributePtr cache = OdDgGeometryCacheXAttribute::cast(x.get());
        ASSERT_FALSE(cache.isNull());
        EXPECT_FALSE(cache->isTruncated());
        for (OdUInt32 i = 0; i < cache->getActionCount(); ++i)
        {
          const OdDgGeometryCacheActionPtr a = cache->getAction(i);
          // Needed for the comparison below: a raw action returns the bytes it kept, which would
          // match whatever the reader had made of them.
          EXPECT_FALSE(a->isRawData()) << "action " << i;
          placed += a->getType() == 34;
          texts += a->getType() == 37;
          // Every action writes back the bytes it was read from.
          EXPECT_EQ(a->getData(), a->getRawPayload()) << "action " << i << " of kind " << a->getType();
        }
        std::vector<OdUInt8> written;
        // The cache is also written as a whole, because the header word and the record sizes are
        // not part of what the single actions return.
        cache->writeData(written);
        EXPECT_EQ(written, cache->getData());
      }
      const OdDgElementPtr cell = built(e);
      ASSERT_FALSE(cell.isNull());
      // The cell takes the model of the element that carries the cache, not one chosen separately.
      EXPECT_EQ(cell->getRootModelId(), e->getRootModelId());
      OdSmartPtr<OdDgProxyElementGraphicsCachePE> pe = OdDgProxyElementGraphicsCachePE::cast(e.get());
      // The extension may be missing for an element that has a cache, so the pointer is tested
      // before it is asked.
      if (!pe.isNull() && pe->cacheHasBRepData(e.get()))
        ++bodies;
    });
  }
  // Without this the three checks after it would fail on a set of files that merely has no caches.
  // Skipping keeps that apart from a real loss of bodies or texts.
  if (caches == 0)
    GTEST_SKIP() << "no element of the test data carries a geometry cache";
  EXPECT_GT(bodies, 0);
  EXPECT_GT(placed, 0);
  EXPECT_GT(texts, 0);
}

namespace
{
// Appends to the payload handed in and returns it. The payload comes by value, so `p =
// doubles({...}, p)` extends p, and a call without a second argument starts a new one.
std::vector<OdUInt8> doubles(std::initializer_list<double> values, std::vector<OdUInt8> p = {})
{
  for (double v : values)
    CacheBytes::putDouble(p, v);
  return p;
}

std::vector<OdUInt8> words(std::initializer_list<OdUInt32> values, std::vector<OdUInt8> p = {})
{
  for (OdUInt32 v : values)
    CacheBytes::put(p, v, 4);
  return p;
}

// Takes the left side by value, so a chain of additions grows one copy and leaves the named
// payloads as they were. It lives in the unnamed namespace and so is known only in this
// translation unit.
std::vector<OdUInt8> operator+(std::vector<OdUInt8> a, const std::vector<OdUInt8>& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A text action's payload with the given optional values (already in
// stored order) and string.
std::vector<OdUInt8> textWith(OdUInt32 mask, const std::vector<OdUInt8>& optional, const std::vector<OdUInt16>& units)
{
  std::vector<OdUInt8> p{1};
  CacheBytes::put(p, 97 + optional.size(), 4);
  CacheBytes::put(p, 2 * (units.size() + 1), 4);
  // The rotation stores z = 0.6 and -w = -0.8, a proper unit quaternion (0.36 + 0.64 = 1) that is
  // not the identity, so a lost sign or a swapped place would change the bytes written back.
  p = doubles({5.0, -6.0, 0.5, 0.0, 0.0, 0.6, -0.8, 2.5, 1.25}, p); // origin, rotation (x y z -w), width, height
  p = words({7, 3, 0x7FF, mask}, p);
  p = p + optional;
  for (OdUInt16 u : units)
    CacheBytes::put(p, u, 2);
  CacheBytes::put(p, 0, 2);
  return p;
}

// Reads a payload into a new action and then clears the changed mark, because a new action starts
// out marked. A later isModified therefore tells only what the test itself did to the action.
OdDgGeometryCacheActionPtr readAction(OdUInt16 type, const std::vector<OdUInt8>& payload)
{
  OdDgGeometryCacheActionPtr a = createGeometryCacheAction(type);
  a->setData(payload);
  a->setModified(false);
  return a;
}

// The cast gives null when the class does not fit the type number, so the two have to be chosen
// together; most callers use the result without testing it.
template <class T> OdSmartPtr<T> newAction(OdUInt16 type)
{
  return T::cast(createGeometryCacheAction(type).get());
}
} // namespace

namespace
{
// A hatch action's payload: three points, the values of `presence` among
// bits 0 to 3 (doubles 0.5, 0.25, 0.75, 0.125), 14 (two lines: two dashes, none) and
// 22 (a direction), `surplus` bytes past them, and as nested records a
// polyline and an unlisted kind when `nested`.
std::vector<OdUInt8> hatch(OdUInt32 presence, const std::vector<OdUInt8>& surplus, bool nested)
{
  // The optional values are stored in the order of their presence bits, so these blocks must stay
  // in ascending order. Their total size is needed before the presence word can be written, which
  // is why they are gathered apart.
  std::vector<OdUInt8> values;
  if (presence & 1u)
    values = doubles({0.5}, values);
  if (presence & 2u)
    values = doubles({0.25}, values);
  if (presence & 4u)
    values = doubles({0.75}, values);
  if (presence & 8u)
    values = doubles({0.125}, values);
  if (presence & 0x4000u)
  {
    CacheBytes::put(values, 2, 2);
    values = doubles({0.5, 1, 2, 0, 3}, values);
    CacheBytes::put(values, 2, 2);
    // One call covers the end of one line and the start of the next: 4 and -1 are the two dashes
    // announced for the first line, and the five values after them open the second line, whose
    // dash count of 0 follows.
    values = doubles({4, -1, 1.0, 0, 0, 0, 1}, values);
    CacheBytes::put(values, 0, 2);
  }
  if (presence & 0x400000u)
    values = doubles({0, 1, 0}, values);
  std::vector<OdUInt8> p = doubles({0, 0, 0, 10, 0, 0, 10, 10, 0});
  // The length word is the size of the values less 4, the surplus included. With the direction
  // alone that is 24 - 4 = 20; with no values it wraps to 0xFFFFFFFC, and a reader has to accept
  // that as an empty block.
  p = words({static_cast<OdUInt32>(values.size() + surplus.size() - 4), presence}, p) + values + surplus;
  CacheBytes records;
  // Nested records follow each other without a header word of their own, so the two bytes written
  // by the constructor are removed first.
  records.bytes.clear();
  if (nested)
  {
    records.record(1, points(kTriangle, false));
    records.record(45, {1, 2, 3});
  }
  return words({static_cast<OdUInt32>(records.bytes.size())}, p) + records.bytes;
}
} // namespace

TEST_F(GeometryCache, RecordsWriteBackByteForByte)
{
  const std::vector<OdUInt8> levelBegin = levelSection(9);
  std::vector<OdUInt8> sectionOf98 = levelBegin;
  sectionOf98[0] = 98; // 10 + the polyline's 76 + 6 + the end's 6
  const std::vector<OdUInt8> line = points(kTriangle, false);
  std::vector<OdUInt8> filled2 = points(kTriangle, true);
  // A filled byte of 2 instead of the usual 1 must come back as 2. Writing it as a plain flag
  // would change the record.
  filled2[0] = 2;
  const std::vector<OdUInt8> modifierBlock = [] {
    std::vector<OdUInt8> p;
    CacheBytes::put(p, 0x8000 | 0x0080, 2);
    CacheBytes::put(p, 3, 4);
    // The length of the block does not count its own two bytes: a mask of 4, then 8 + 8 + 32 of
    // doubles, then 8 for the component list, 60 in all. The list word 0x15 is binary 10101, which
    // is where components 0, 2 and 4 come from.
    CacheBytes::put(p, 4 + 8 + 8 + 32 + 8, 2);
    CacheBytes::put(p, 0x40000000u | 0x1000 | 0x800 | 0x200 | 0x40 | 0x1, 4);
    p = doubles({2.0, 0.25, 0.5, 0.5, 0.5, 0.5}, p);
    return words({0x15, 1}, p); // components 0, 2 and 4 as a list
  }();
  const std::vector<OdUInt8> allTraits = [] {
    std::vector<OdUInt8> p;
    // 0x7FC0 sets the nine bits from 6 to 14, and nine values follow: four words, a double, a
    // word, an eight-byte number and two more words. With the mask that is 2 + 16 + 8 + 4 + 8 + 8
    // = 46 bytes.
    CacheBytes::put(p, 0x7FC0, 2);
    p = words({1, 2, 3, 4}, p);
    p = doubles({0.25}, p);
    p = words({6}, p);
    CacheBytes::put(p, 0x1234567890ull, 8);
    return words({0xFFFFFFF0u, 0x00336699}, p);
  }();
  const std::vector<OdUInt8> gradient = [] {
    std::vector<OdUInt8> p = words({3});
    // This length counts its own two bytes as well: 2 + 24 for three doubles + 8 for four short
    // values + 2 * 16 for the two keys = 66. The 0xF at the end lies outside it and belongs to the
    // by-level item, the second bit of the leading 3.
    CacheBytes::put(p, 66, 2);
    p = doubles({0.5, 0.75, 0.125}, p);
    for (OdUInt32 v : {2u, 4u, 1u, 0u})
      CacheBytes::put(p, v, 2);
    p = doubles({0.0}, p);
    p = words({0x00112233, 0}, p);
    p = doubles({1.0}, p);
    return words({0x00445566, 0, 0xF}, p);
  }();
  const std::vector<OdUInt8> allText =
    textWith(0xDFFFF,
             words({1, 2, 3}) + doubles({0.5}) + words({4, 5, 6}) + doubles({0.75}) + words({7, 8, 9, 10}) +
               doubles({0.1, 0.2}) + std::vector<OdUInt8>{1} + doubles({1.5}) + words({11}) + doubles({0.3}) +
               doubles({0.4, 0.6}) + words({12}),
             {'T', 'e', 'x', 't', 0x263A});
  // The placements (type 34) come in three accepted sizes: an origin in 28 bytes, an origin with a
  // quaternion in 60 and a whole matrix in 100. The fourth, with 40 bytes, fits none of them and
  // must come back as it is. Several other groups also end with a payload of a wrong size for the
  // same reason.
  const struct
  {
    const char* what;
    std::vector<std::pair<OdUInt16, std::vector<OdUInt8>>> records;
  } cases[] = {
    {"3D runs", {{1, line}, {9, filled2}}},
    {"2D runs",
     {{2, doubles({-3.5}) + words({1}) + doubles({1, 2})},
      {10, std::vector<OdUInt8>{0} + doubles({4}) + words({1}) + doubles({3, 4})}}},
    {"kept bytes", {{3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {13, std::vector<OdUInt8>(50, 0)}, {14, {1, 2, 3}}, {0, {9}}}},
    {"transforms", {{13, translation(1, 2, 3)}, {14, {}}}},
    {"placements",
     {{34, words({7}) + doubles({1, 2, 3})},
      {34, words({7}) + doubles({1, 2, 3, 0.5, 0.5, 0.5, 0.5})},
      {34, words({7}) + translation(4, 5, 6)},
      {34, std::vector<OdUInt8>(40, 1)}}},
    {"a level section", {{41, sectionOf98}, {1, line}, {44, {}}}},
    {"a data section", {{41, words({0, 0x59190000}) + std::vector<OdUInt8>{3, 0, 5, 0, 1, 2, 3, 4, 5}}}},
    {"bodies", {{24, brep(true)}, {24, brep(false)}, {24, translation(0, 0, 0) + words({1, 0})}}},
    {"traits", {{28, colorAndWeight(5, 2)}, {28, allTraits}, {28, modifierBlock}, {28, {0x80, 0x00}}}},
    {"by level and gradients", {{40, colorByLevel()}, {40, gradient}, {40, words({1}) + std::vector<OdUInt8>{0, 0}}, {40, words({4})}}},
    {"texts", {{37, textWith(0, {}, {'A', 'B'})}, {37, allText}, {37, textWith(1u << 17, {}, {'A'})}}},
    {"conics",
     {{5, doubles({1, 2, 3, 0.5, 0.5, 0.5, 0.5, 4, 2, 0.25, 1.5})},
      {6, doubles({1, 2, 0.75, 4, 2, 0.25, 1.5, -2})},
      {7, doubles({1, 2, 3, 0.5, 0.5, 0.5, 0.5, 4, 2}) + std::vector<OdUInt8>{9}},
      {8, doubles({1, 2, 0.75, 4, 2}) + std::vector<OdUInt8>{7} + doubles({-2})},
      {6, std::vector<OdUInt8>(20, 3)}}},
    {"solids",
     {{11, doubles({1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 5, 2, 1}) + std::vector<OdUInt8>{2}},
      {12, doubles({1, 0, 0, 0, 1, 0, 1, 2, 3, 4, 1, 3}) + std::vector<OdUInt8>{0}},
      {30, doubles({1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 5, 2, 3, 1, 1.5}) + std::vector<OdUInt8>{1}},
      {31, doubles({1, 0, 0, 0, 1, 0, 1, 2, 3, 4, 2, -1, 2})},
      {11, std::vector<OdUInt8>(112, 0x40)}}},
    {"swept solids",
     {{17, doubles({0, 0, 2}) + std::vector<OdUInt8>{1}},
      {18, doubles({1, 0, 0, 0, 0, 1, 1, 2, 3, 1, 1, 0, 1, 0, 1.5}) + std::vector<OdUInt8>{0}},
      {17, doubles({0, 0, 2})}}},
    {"hatches", {{49, hatch(0x4003, {}, true)}, {49, hatch(0x800000 | 0x400000, {}, false)}}},
    {"brackets", {{16, {0}}, {21, {1}}, {20, {}}, {22, {}}, {23, {}}, {19, {}}, {35, {}}, {36, {}}}},
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.what);
    CacheBytes c(0x0D02);
    for (const auto& r : k.records)
      c.record(r.first, r.second);
    OdSmartPtr<OdDgGeometryCacheXAttribute> x = OdDgGeometryCacheXAttribute::createObject();
    x->setData(c.bytes);
    ASSERT_FALSE(x->isTruncated());
    ASSERT_EQ(x->getActionCount(), k.records.size());
    for (OdUInt32 i = 0; i < x->getActionCount(); ++i)
    {
      // Compared one by one first, so a failure names the record at fault; the comparison of the
      // whole cache after the loop adds the header, the types and the sizes.
      EXPECT_EQ(x->getAction(i)->getData(), k.records[i].second) << "record " << i;
      EXPECT_FALSE(x->getAction(i)->isModified());
    }
    std::vector<OdUInt8> written;
    x->writeData(written);
    EXPECT_EQ(written, c.bytes);
  }
}

TEST_F(GeometryCache, ActionsWriteTheirFields)
{
  // New actions, and actions changed through their setters, write their
  // fields; the sizes are those of the payloads written.
  OdSmartPtr<OdDgSetTraitsDataGeometryCacheAction> traits = newAction<OdDgSetTraitsDataGeometryCacheAction>(28);
  traits->setColorIndex(5);
  OdSmartPtr<OdDgSetTraitsDataGeometryCacheAction> scaled = newAction<OdDgSetTraitsDataGeometryCacheAction>(28);
  scaled->setLineStyleScale(1.0);
  // The data is taken while the scale is still 1 and before the next line changes it. It is the
  // empty mask 00 00: a scale of 1 is the same as none and is not stored. The same action then
  // writes a block of 4 + 8 = 12 bytes for a scale of 2.
  const std::vector<OdUInt8> unscaled = scaled->getData();
  scaled->setLineStyleScale(2.0);
  OdSmartPtr<OdDgTextGeometryCacheAction> text = newAction<OdDgTextGeometryCacheAction>(37);
  text->setText(OdString(L"AB"));
  text->setOrigin(OdGePoint3d(1, 2, 3));
  text->setWidth(2.0);
  text->setHeight(3.0);
  text->setFontEntryId(5);
  text->setUnderlined(true);
  text->setBoldFlag(true);
  text->setLineWeight(6);
  OdSmartPtr<OdDgExtraDataSectionBeginGeometryCacheAction> block =
    newAction<OdDgExtraDataSectionBeginGeometryCacheAction>(41);
  block->setDataBlock({1, 2, 3, 4, 5});
  block->setValueKind(3);
  OdSmartPtr<OdDgByLevelOrGradientDataGeometryCacheAction> fill =
    newAction<OdDgByLevelOrGradientDataGeometryCacheAction>(40);
  OdDgGradientFill g;
  g.setAngle(0.5);
  g.setWhiteIntensity(0.75);
  g.setShift(0.125);
  g.setType(4);
  g.setInvertFlag(true);
  g.setKeys({{0.0, 0x0000FF}, {1.0, 0xFF0000}});
  fill->setGradient(g);
  fill->setHasByLevelFlags(true);
  fill->setColorByLevel(true);
  OdSmartPtr<OdDgBrepGeometryCacheAction> body = newAction<OdDgBrepGeometryCacheAction>(24);
  body->setBrepData(std::vector<OdUInt8>(10, 0xEE));
  body->setSolid(true);

  // Mostly new actions straight from the factory, so the expected bytes record the default fields.
  // A changed default would silently alter what new caches contain, and it shows here.
  const struct
  {
    const char* what;
    OdDgGeometryCacheActionPtr action;
    std::vector<OdUInt8> expected;
  } cases[] = {
    {"a new 3D polyline", createGeometryCacheAction(1), words({0})},
    {"a new 2D polygon", createGeometryCacheAction(10), std::vector<OdUInt8>{1} + doubles({0.0}) + words({0})},
    {"a new 2D arc: half a sweep", createGeometryCacheAction(6), doubles({0, 0, 0, 1, 1, 0, M_PI, 0})},
    {"a new 3D arc: the identity frame", createGeometryCacheAction(5),
     doubles({0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 2 * M_PI})},
    {"a new 3D ellipse", createGeometryCacheAction(7), doubles({0, 0, 0, 1, 0, 0, 0, 1, 1}) + std::vector<OdUInt8>{1}},
    {"a new 2D ellipse", createGeometryCacheAction(8), doubles({0, 0, 0, 1, 1}) + std::vector<OdUInt8>{0} + doubles({0})},
    {"a new begin solid", createGeometryCacheAction(16), {1}},
    {"a new level section", createGeometryCacheAction(41), words({0, 0x59190000}) + std::vector<OdUInt8>{8, 0, 4, 0} + words({0})},
    {"a new placement", createGeometryCacheAction(34), words({0}) + doubles({0, 0, 0})},
    {"the colour index alone", traits, std::vector<OdUInt8>{0x80, 0x00} + words({5})},
    {"a line-style scale of 1 adds nothing", scaled, std::vector<OdUInt8>{0x00, 0x80, 12, 0} + words({1}) + doubles({2.0})},
    {"a text with its weight", text, textPayload({'A', 'B'}, 1u << 19) },
    {"a data section", block, words({0, 0x59190000}) + std::vector<OdUInt8>{3, 0, 5, 0, 1, 2, 3, 4, 5}},
    {"a gradient and the colour by level", fill,
     words({3}) + std::vector<OdUInt8>{66, 0} + doubles({0.5, 0.75, 0.125}) + std::vector<OdUInt8>{2, 0, 4, 0, 1, 0, 0, 0} +
       doubles({0.0}) + words({0x0000FF, 0}) + doubles({1.0}) + words({0x00FF00, 0, 1})},
    {"a body", body, translation(0, 0, 0) + words({1, 10}) + std::vector<OdUInt8>(10, 0xEE) + doubles({0.0})},
  };
  EXPECT_EQ(unscaled, std::vector<OdUInt8>({0x00, 0x00}));
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // A new action counts as changed from the start, since it was never read from anything. That
    // is why readAction has to clear the mark.
    EXPECT_TRUE(c.action->isModified());
    EXPECT_EQ(c.action->getData(), c.expected);
    // The size is asked for separately because it must agree with what is really written; a
    // record's size field that disagreed would put the reader out of step with the following
    // records.
    EXPECT_EQ(c.action->getDataSize(), c.expected.size());
  }
  // The kind that closes a section is the exception: it has no fields to write and starts
  // unmarked.
  EXPECT_FALSE(createGeometryCacheAction(44)->isModified());
}

TEST_F(GeometryCache, AShortVertexRunKeepsWhatItReadAndItsBytes)
{
  // Three points announced, two there: raw, the two points, the filled
  // byte and the depth as read; written back unchanged.
  const std::vector<OdUInt8> polygon2d =
    std::vector<OdUInt8>{1} + doubles({-3.5}) + words({3}) + doubles({1, 2, 3, 4});
  OdSmartPtr<OdDgPolygon2dGeometryCacheAction> a =
    OdDgPolygon2dGeometryCacheAction::cast(readAction(10, polygon2d).get());
  ASSERT_FALSE(a.isNull());
  EXPECT_TRUE(a->isRawData());
  ASSERT_EQ(a->getPointCount(), 2u);
  EXPECT_EQ(a->getPoint(1), OdGePoint2d(3, 4));
  EXPECT_TRUE(a->getFilledFlag());
  EXPECT_DOUBLE_EQ(a->getDepth(), -3.5);
  EXPECT_EQ(a->getData(), polygon2d);

  // A count no payload could hold reads the points there are, and no more.
  const std::vector<OdUInt8> huge = words({0xFFFFFFF0u}) + doubles({1, 2, 3, 4, 5, 6, 7});
  OdSmartPtr<OdDgPolyline3dGeometryCacheAction> b =
    OdDgPolyline3dGeometryCacheAction::cast(readAction(1, huge).get());
  EXPECT_TRUE(b->isRawData());
  EXPECT_EQ(b->getPointCount(), 2u);
  EXPECT_EQ(b->getData(), huge);

  // A later good read starts afresh.
  EXPECT_FALSE(b->setData(words({1}) + doubles({7, 8, 9})));
  ASSERT_EQ(b->getPointCount(), 1u);
  EXPECT_EQ(b->getPoint(0), OdGePoint3d(7, 8, 9));
}

TEST_F(GeometryCache, ActionsMoveWithTheElement)
{
  const OdGeMatrix3d shift = OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3));
  const OdGeMatrix3d twice = OdGeMatrix3d::scaling(2.0);
  const OdGeMatrix3d quarter = OdGeMatrix3d::rotation(M_PI / 2, OdGeVector3d::kZAxis);
  const auto near = [](double a, double b) { return std::fabs(a - b) < 1e-9; };

  // 2D runs move in their plane and keep their depth.
  OdSmartPtr<OdDgPolyline2dGeometryCacheAction> run =
    OdDgPolyline2dGeometryCacheAction::cast(readAction(2, doubles({-3.5}) + words({1}) + doubles({1, 2})).get());
  // scaleBy leaves the changed mark alone while transformBy sets it. The point goes from (1, 2) to
  // (2, 4) and then, moved by (1, 2), to (3, 6). The shift's z of 3 has no place in a 2D run, so
  // the depth stays at -3.5.
  run->scaleBy(2.0);
  EXPECT_FALSE(run->isModified());
  run->transformBy(shift);
  EXPECT_TRUE(run->isModified());
  EXPECT_EQ(run->getVertexAt(0), OdGePoint2d(3, 6));
  EXPECT_DOUBLE_EQ(run->getDepth(), -3.5);

  // A text scaled by 2 doubles its sizes and keeps its rotation; turned, it
  // turns its rotation.
  OdSmartPtr<OdDgTextGeometryCacheAction> text =
    OdDgTextGeometryCacheAction::cast(readAction(37, textPayload({'A'}, 0)).get());
  // The matrix holds a scale, and the action has to split it: the factor goes into width and
  // height, and the rotation must stay a pure rotation. Otherwise the size would count twice when
  // the text is drawn.
  text->transformBy(twice);
  EXPECT_TRUE(text->isModified());
  EXPECT_EQ(text->getOrigin(), OdGePoint3d(2, 4, 6));
  EXPECT_DOUBLE_EQ(text->getWidth(), 4.0);
  EXPECT_DOUBLE_EQ(text->getHeight(), 6.0);
  EXPECT_NEAR(text->getRotation().w, 1.0, 1e-12);
  text->transformBy(quarter);
  const OdGeMatrix3d turned = text->getRotation().getMatrix();
  EXPECT_TRUE(near(turned[0][0], 0.0) && near(turned[0][1], 1.0)) << "the text's x axis is the rotation's first row";
  EXPECT_DOUBLE_EQ(text->getWidth(), 4.0);

  // 2D arcs: a quarter turn adds to the rotation angle; a scale doubles
  // centre and radii, never the angles.
  OdSmartPtr<OdDgArc2dGeometryCacheAction> arc =
    OdDgArc2dGeometryCacheAction::cast(readAction(6, doubles({1, 0, 0, 4, 2, 0.25, 1.5, -2})).get());
  // The centre turns from (1, 0) to (0, 1) and the quarter turn is added to the rotation angle of
  // 0. The start and sweep angles are measured from the arc's own axis, so turning them as well
  // would rotate the arc twice.
  arc->transformBy(quarter);
  EXPECT_NEAR(arc->getRotationAngle(), M_PI / 2, 1e-12);
  EXPECT_NEAR(arc->getCenter().x, 0.0, 1e-12);
  EXPECT_NEAR(arc->getCenter().y, 1.0, 1e-12);
  arc->transformBy(twice);
  EXPECT_NEAR(arc->getPrimaryRadius(), 8.0, 1e-12);
  EXPECT_NEAR(arc->getSecondaryRadius(), 4.0, 1e-12);
  EXPECT_DOUBLE_EQ(arc->getStartAngle(), 0.25);
  EXPECT_DOUBLE_EQ(arc->getSweepAngle(), 1.5);
  EXPECT_DOUBLE_EQ(arc->getDepth(), -2.0);

  // 3D conics turn their frames; the ellipse keeps its as a quaternion.
  OdSmartPtr<OdDgArc3dGeometryCacheAction> arc3 = OdDgArc3dGeometryCacheAction::cast(createGeometryCacheAction(5).get());
  arc3->setPrimaryRadius(3.0);
  // Turn and scale arrive in one matrix here, and the action has to separate them: the direction
  // only turns, and the factor of 2 takes the radius from 3 to 6.
  arc3->transformBy(quarter * twice);
  EXPECT_NEAR(arc3->getOrientation()[1][0], 1.0, 1e-12) << "the primary direction turns to y";
  EXPECT_NEAR(arc3->getPrimaryRadius(), 6.0, 1e-12);
  OdSmartPtr<OdDgEllipse3dGeometryCacheAction> ellipse =
    OdDgEllipse3dGeometryCacheAction::cast(createGeometryCacheAction(7).get());
  ellipse->setCenter(OdGePoint3d(1, 0, 0));
  ellipse->transformBy(quarter);
  EXPECT_EQ(ellipse->getCenter(), OdGePoint3d(0, 1, 0));
  const std::vector<OdUInt8> stored = ellipse->getData();
  // 73 bytes are three doubles of centre, four of the quaternion, two radii and one closing byte:
  // 24 + 32 + 16 + 1. The quaternion therefore starts at byte 24.
  ASSERT_EQ(stored.size(), 73u);
  double q[4];
  std::memcpy(q, stored.data() + 24, sizeof q);
  const double halfRoot = std::sqrt(0.5);
  EXPECT_TRUE(near(q[0], halfRoot) && near(q[1], 0) && near(q[2], 0) && near(q[3], -halfRoot))
    << "stored as the quaternion of the transposed frame";

  // Bodies are placed after their own placement; placements in their
  // whole-matrix form likewise; an origin form moves its origin.
  OdSmartPtr<OdDgBrepGeometryCacheAction> body = OdDgBrepGeometryCacheAction::cast(readAction(24, brep(true)).get());
  body->transformBy(twice);
  // The new matrix is applied after the body's own placement, so the offset is scaled too: moving
  // by (1, 2, 3) and then doubling is the same as doubling and then moving by (2, 4, 6). The
  // body's bytes are not touched; only the placement changes.
  EXPECT_TRUE(body->getTransformation() == OdGeMatrix3d::translation(OdGeVector3d(2, 4, 6)) * twice);
  EXPECT_EQ(body->getBrepData(), std::vector<OdUInt8>({7, 8, 9}));
  OdSmartPtr<OdDgOriginAndRotationGeometryCacheAction> placed =
    OdDgOriginAndRotationGeometryCacheAction::cast(readAction(34, words({0}) + doubles({1, 2, 3})).get());
  placed->transformBy(shift);
  EXPECT_EQ(placed->getOrigin(), OdGePoint3d(2, 4, 6));
  // Setting a whole matrix switches the placement from its origin form to its matrix form, and the
  // payload grows to 4 + 96 = 100 bytes.
  placed->setTransform(OdGeMatrix3d());
  placed->transformBy(shift);
  EXPECT_EQ(placed->getData().size(), 100u);
  EXPECT_TRUE(placed->placement() == shift);

  // Kinds without geometry stay as they are.
  OdDgGeometryCacheActionPtr push = readAction(13, translation(1, 2, 3));
  // A push transform holds a matrix but places nothing itself, so moving the element leaves it
  // unchanged and unmarked.
  push->transformBy(twice);
  EXPECT_FALSE(push->isModified());
  EXPECT_EQ(push->getData(), translation(1, 2, 3));
}

TEST_F(GeometryCache, ConicsBecomeArcsAndEllipses)
{
  // Fill type 3 (mask bit 6) keeps arcs from the newer caches, never
  // ellipses.
  std::vector<OdUInt8> fill3;
  CacheBytes::put(fill3, 0x0040, 2);
  CacheBytes::put(fill3, 3, 4);
  const struct
  {
    OdUInt16 version;
    bool fill3;
    int arcs, ellipses;
  } cases[] = {{0x0100, false, 2, 2}, {0x0100, true, 0, 2}, {0x00FF, true, 2, 2}};
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.version * 10 + k.fill3);
    CacheBytes c(k.version);
    if (k.fill3)
      c.record(28, fill3);
    c.record(6, doubles({1, 2, M_PI / 2, 4, 2, 0.25, 1.5, -3.7}));
    c.record(5, doubles({1, 2, 3, 1, 0, 0, 0, 4, 2, 0.25, 1.5}));
    c.record(8, doubles({1, 2, 0.0, 4, 2}) + std::vector<OdUInt8>{0} + doubles({2.9}));
    c.record(7, doubles({1, 2, 3, 1, 0, 0, 0, 4, 2}) + std::vector<OdUInt8>{1});
    // The carrying element is a temporary and is gone after this line. The members stay valid
    // because the list holds counted pointers to them.
    const std::vector<OdDgElementPtr> m = membersOf(built(carrying(c)));
    int arcs = 0, ellipses = 0;
    for (const OdDgElementPtr& e : m)
    {
      if (const OdDgArc3d* a = dynamic_cast<const OdDgArc3d*>(e.get()))
      {
        ++arcs;
        EXPECT_DOUBLE_EQ(a->getPrimaryAxis(), 4.0);
        EXPECT_DOUBLE_EQ(a->getSecondaryAxis(), 2.0);
        EXPECT_DOUBLE_EQ(a->getStartAngle(), 0.25);
        EXPECT_DOUBLE_EQ(a->getSweepAngle(), 1.5);
        // The records are converted in order, so the first arc is the 2D one. It has no z to
        // compare, and its depth of -3.7 becomes -3, cut towards zero and not rounded down to -4.
        if (arcs == 1)
        {
          EXPECT_EQ(a->getOrigin(), OdGePoint3d(1, 2, 0));
          EXPECT_EQ(a->getDisplayHeaderValue(), -3) << "the depth, truncated";
          const OdGeMatrix3d r = a->getRotation().getMatrix();
          EXPECT_NEAR(r[0][1], 1.0, 1e-12) << "the primary axis turned a quarter";
        }
        else
          EXPECT_EQ(a->getOrigin(), OdGePoint3d(1, 2, 3));
      }
      if (const OdDgEllipse3d* e3 = dynamic_cast<const OdDgEllipse3d*>(e.get()))
      {
        ++ellipses;
        EXPECT_DOUBLE_EQ(e3->getPrimaryAxis(), 4.0);
        // The same order applies to the ellipses: the 2D one at (1, 2) comes first, and its depth
        // of 2.9 is cut to 2.
        EXPECT_EQ(e3->getOrigin(), ellipses == 1 ? OdGePoint3d(1, 2, 0) : OdGePoint3d(1, 2, 3));
        if (ellipses == 1)
        {
          EXPECT_EQ(e3->getDisplayHeaderValue(), 2);
        }
      }
    }
    EXPECT_EQ(arcs, k.arcs);
    EXPECT_EQ(ellipses, k.ellipses);
  }
}

// A 2D action's depth is any double of the cache; the priority it becomes
// is a 32-bit word. Depths beyond the word are stored at its ends and a NaN
// as the default priority, for every 2D kind (the stored word, since the
// display header value reads priorities past ten million as 0).
TEST_F(GeometryCache, DepthsBeyondAPriorityAreStoredAtItsEnds)
{
  // Converting a double outside the range of an integer is undefined in C++, so the limits have to
  // be applied before the conversion. A NaN compares false with any limit and needs a case of its
  // own. The lowest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit
  // int.
  const struct
  {
    double depth;
    OdInt32 priority;
  } cases[] = {{1e12, 2147483647}, {-1e12, -2147483647 - 1}, {std::nan(""), 0}, {-3.7, -3}};
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.depth);
    // Depth, a count of 3 and three 2D points. The polygon record uses the same bytes behind its
    // filled byte.
    const std::vector<OdUInt8> run = doubles({k.depth}) + std::vector<OdUInt8>{3, 0, 0, 0} +
                                     doubles({0, 0, 4, 0, 0, 2});
    CacheBytes c;
    c.record(2, run);                                  // line string
    c.record(10, std::vector<OdUInt8>{0} + run);       // polygon
    c.record(6, doubles({1, 2, 0, 4, 2, 0.25, 1.5, k.depth}));  // arc
    c.record(8, doubles({1, 2, 0, 4, 2}) + std::vector<OdUInt8>{0} + doubles({k.depth})); // ellipse
    const std::vector<OdDgElementPtr> m = membersOf(built(carrying(c)));
    ASSERT_EQ(m.size(), 4u);
    for (const OdDgElementPtr& e : m)
    {
      const OdDgGraphicsElement* g = dynamic_cast<const OdDgGraphicsElement*>(e.get());
      ASSERT_TRUE(g);
      EXPECT_EQ(g->displayHeader().getPriority(), k.priority) << "element type " << e->getElementType();
    }
  }
}

TEST_F(GeometryCache, FlagBracketsReadOneByteAndAnEmptyOneEndsTheCache)
{
  // One byte is the whole payload of this kind. The 0x05 behind it is ignored, does not make the
  // action raw, and is not written back.
  OdSmartPtr<OdDgBeginSolidGeometryCacheAction> solid =
    OdDgBeginSolidGeometryCacheAction::cast(readAction(16, {0x00, 0x05}).get());
  EXPECT_FALSE(solid->isSolid());
  EXPECT_FALSE(solid->isRawData());
  EXPECT_EQ(solid->getData(), std::vector<OdUInt8>({0}));
  OdSmartPtr<OdDgBeginComplexGeometryCacheAction> complex =
    OdDgBeginComplexGeometryCacheAction::cast(readAction(21, {0x07}).get());
  EXPECT_TRUE(complex->getComplexFlag());
  EXPECT_EQ(complex->getDataSize(), 1u);
  for (OdUInt16 type : {16, 21})
  {
    SCOPED_TRACE(type);
    CacheBytes c;
    c.record(1, points(kTriangle, false));
    // An empty flag record stands between two good polylines. The reading stops there, so the
    // second polyline is lost although its bytes are sound, and only one action remains.
    c.record(type, {});
    c.record(1, points(kTriangle, false));
    OdSmartPtr<OdDgGeometryCacheXAttribute> x = OdDgGeometryCacheXAttribute::createObject();
    x->setData(c.bytes);
    EXPECT_TRUE(x->isTruncated());
    EXPECT_EQ(x->getActionCount(), 1u);
  }
}

namespace
{
// A B-spline curve action's payload: header byte 0, header integer 3,
// header short 1, header integer 2 0; poles stored as given.
std::vector<OdUInt8> bspline(OdInt16 rational, OdInt32 order, OdUInt8 closed, const std::vector<OdGePoint3d>& poles,
                             OdInt32 storedKnots, const std::vector<double>& knots, const std::vector<double>& weights)
{
  // The fixed part takes 26 bytes, up to and including the 0 after the two counts. Then come the
  // poles, the knots and the weights, in that order. The stored knot count is passed in separately
  // from the knots, so that a test can make the two disagree.
  std::vector<OdUInt8> p{0};
  CacheBytes::put(p, 3, 4);
  CacheBytes::put(p, static_cast<OdUInt16>(rational), 2);
  CacheBytes::put(p, 1, 2);
  CacheBytes::put(p, static_cast<OdUInt32>(order), 4);
  p.push_back(closed);
  p = words({static_cast<OdUInt32>(poles.size()), static_cast<OdUInt32>(storedKnots), 0}, p);
  for (const OdGePoint3d& q : poles)
    p = doubles({q.x, q.y, q.z}, p);
  for (double k : knots)
    p = doubles({k}, p);
  for (double w : weights)
    p = doubles({w}, p);
  return p;
}
} // namespace

TEST_F(GeometryCache, BSplineCurvesReadAndWriteTheirDefinition)
{
  const std::vector<OdGePoint3d> four = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(2, 1, 0),
                                         OdGePoint3d(3, 0, 0)};
  const std::vector<OdGePoint3d> five = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(2, 1, 0),
                                         OdGePoint3d(3, 0, 0), OdGePoint3d(1, -1, 0)};
  const std::vector<double> clamped = {0, 0, 0, 0, 1, 1, 1, 1};
  const std::vector<double> ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  // The knot count follows from the curve: 4 poles of order 4 take 4 + 4 = 8 when open, and 5
  // poles of order 3 take 5 + 6 - 1 = 10 when closed. What is written as the stored count is the
  // number of knots less twice the order: 8 - 8 = 0, 10 - 6 = 4, and 0 - 6 = -6 for a curve with
  // no poles.
  const struct
  {
    const char* what;
    std::vector<OdUInt8> payload;
    bool raw, rational, closed;
    std::size_t poles, knots;
    std::vector<OdUInt8> written; // empty: the payload itself
  } cases[] = {
    {"no poles, stored count -6", bspline(1, 3, 0, {}, -6, {}, {}), false, true, false, 0, 0, {}},
    {"an open curve takes poles + order knots", bspline(0, 4, 0, four, 0, clamped, {}), false, false, false, 4, 8, {}},
    {"a closed curve takes poles + 2 order - 1", bspline(0, 3, 1, five, 0, ten, {}), false, false, true, 5, 10,
     bspline(0, 3, 1, five, 4, ten, {})},
    {"a weighted pole", bspline(1, 2, 0, {OdGePoint3d(2, 4, 6), OdGePoint3d(1, 1, 1)}, 0, {0, 0, 1, 1}, {2, 1}), false,
     true, false, 2, 4, {}},
    {"-1 is not rational, 5 is closed", bspline(-1, 3, 5, five, 0, ten, {}), false, false, true, 5, 10,
     bspline(0, 3, 1, five, 4, ten, {})},
    {"cut inside the knots", bspline(0, 4, 0, four, 0, {0, 0, 0}, {}), true, false, false, 0, 0, {}},
    {"more knots than bytes", bspline(0, 4, 0, {}, 0x7FFFFFF0, {}, {}), true, false, false, 0, 0, {}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgBSplineCurve3dGeometryCacheAction> a =
      OdDgBSplineCurve3dGeometryCacheAction::cast(readAction(26, c.payload).get());
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a->isRawData(), c.raw);
    EXPECT_EQ(a->isRational(), c.rational);
    EXPECT_EQ(a->isClosed(), c.closed);
    EXPECT_EQ(a->getPoles().size(), c.poles);
    EXPECT_EQ(static_cast<std::size_t>(a->getKnots().length()), c.knots);
    EXPECT_DOUBLE_EQ(a->getKnots().tolerance(), 1e-9);
    // Where the written bytes are left empty in the table, the payload itself is expected. The two
    // closed curves differ: the count goes from 0 to 4, and loose values are brought into form, -1
    // to 0 for rational and 5 to 1 for closed.
    EXPECT_EQ(a->getData(), c.written.empty() ? c.payload : c.written);
  }
  // The weighted pole reads unweighted, and a new action writes what it
  // reads back.
  OdSmartPtr<OdDgBSplineCurve3dGeometryCacheAction> weighted =
    OdDgBSplineCurve3dGeometryCacheAction::cast(readAction(26, cases[3].payload).get());
  // Poles are stored multiplied by their weight: (2, 4, 6) with weight 2 is the point (1, 2, 3).
  // The case above has shown that writing multiplies again. A move acts on the real point;
  // shifting the stored one by 1 would move the curve by only half of that.
  EXPECT_EQ(weighted->getPoles()[0], OdGePoint3d(1, 2, 3));
  weighted->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0)));
  EXPECT_TRUE(weighted->isModified());
  EXPECT_EQ(weighted->getPoles()[0], OdGePoint3d(2, 2, 3));
  EXPECT_EQ(createGeometryCacheAction(26)->getData(), cases[0].payload);
  // Knots given at another tolerance are held at the cache's.
  OdGeDoubleArray loose;
  for (double k : {0.0, 0.0, 1.0, 1.0})
    loose.push_back(k);
  // The knots are given with a tolerance of 1e-3 but must be held at 1e-9. Taking over the looser
  // one could merge knots that the cache keeps apart.
  weighted->setKnots(OdGeKnotVector(loose, 1e-3));
  EXPECT_EQ(weighted->getKnots().length(), 4);
  EXPECT_DOUBLE_EQ(weighted->getKnots().tolerance(), 1e-9);
  EXPECT_DOUBLE_EQ(weighted->getKnots()[2], 1.0);
  // A weight of 0 leaves its pole as stored, never infinite.
  OdSmartPtr<OdDgBSplineCurve3dGeometryCacheAction> zero = OdDgBSplineCurve3dGeometryCacheAction::cast(
    readAction(26, bspline(1, 2, 0, {OdGePoint3d(2, 4, 6), OdGePoint3d(1, 1, 1)}, 0, {0, 0, 1, 1}, {0, 1})).get());
  EXPECT_FALSE(zero->isRawData());
  EXPECT_EQ(zero->getPoles()[0], OdGePoint3d(2, 4, 6));
  // A rational curve short of weights cannot be written.
  OdSmartPtr<OdDgBSplineCurve3dGeometryCacheAction> bare =
    OdDgBSplineCurve3dGeometryCacheAction::cast(createGeometryCacheAction(26).get());
  // A new action starts as rational, and this call gives it four poles but no weights. Writing has
  // to stop with an error, since a payload without them would be read back as cut short.
  bare->setPoles(four);
  try
  {
    bare->getData();
    ADD_FAILURE() << "written without weights";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidIndex);
  }
}

TEST_F(GeometryCache, GroupsBecomeComplexElementsAndRegions)
{
  const std::vector<OdUInt8> line = points(kTriangle, false);
  const std::vector<OdUInt8> square =
    points({OdGePoint3d(0, 0, 0), OdGePoint3d(9, 0, 0), OdGePoint3d(9, 9, 0), OdGePoint3d(0, 9, 0)}, true);
  const std::vector<OdUInt8> curve =
    bspline(0, 4, 0, {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(2, 1, 0), OdGePoint3d(3, 0, 0)}, 0,
            {0, 0, 0, 0, 1, 1, 1, 1}, {});
  const auto kind = [](const OdDgElementPtr& e) -> std::string {
    if (dynamic_cast<const OdDgComplexString*>(e.get()))
      return "string";
    if (dynamic_cast<const OdDgComplexShape*>(e.get()))
      return "complex shape";
    if (dynamic_cast<const OdDgCellHeader3d*>(e.get()))
      return "cell";
    if (dynamic_cast<const OdDgBSplineCurve3d*>(e.get()))
      return "curve";
    if (dynamic_cast<const OdDgShape3d*>(e.get()))
      return "shape";
    if (dynamic_cast<const OdDgLineString3d*>(e.get()))
      return "line";
    return "other";
  };
  // Each element as kind, its own members in brackets, a hole marked '*'.
  std::function<std::string(const OdDgElementPtr&)> describe = [&](const OdDgElementPtr& e) {
    std::string out = kind(e);
    // Cells give bit 15 a meaning of their own.
    if (const OdDgGraphicsElement* g = dynamic_cast<const OdDgGraphicsElement*>(e.get()))
      if (g->getPropertyBit15() && !dynamic_cast<const OdDgCellHeader3d*>(g))
        out += "*";
    std::vector<OdDgElementPtr> members;
    // Chains and cells list their members through different calls, so the kind has to be found out
    // first. An element that is neither gives an empty list and ends the recursion.
    if (const OdDgComplexCurve* chain = dynamic_cast<const OdDgComplexCurve*>(e.get()))
      members = chain->getMembers(false);
    else
      members = membersOf(e);
    if (!members.empty())
    {
      out += "(";
      for (std::size_t i = 0; i < members.size(); ++i)
        out += (i ? " " : "") + describe(members[i]);
      out += ")";
    }
    return out;
  };
  // Types 20 and 21 open a group, 22 closes it, and 23 stands between the loops of a region. One
  // curve in a loop is used as it is, several are first joined into a complex shape. A group that
  // is never closed ends with the cache, and its curves are still joined.
  const struct
  {
    const char* what;
    std::vector<std::pair<OdUInt16, std::vector<OdUInt8>>> records;
    const char* expected;
  } cases[] = {
    {"a complex string", {{20, {}}, {1, line}, {26, curve}, {22, {}}, {1, line}}, "cell(string(line curve) line)"},
    {"a complex shape", {{21, {1}}, {1, line}, {1, line}, {22, {}}}, "cell(complex shape(line line))"},
    {"a region with a hole", {{21, {1}}, {9, square}, {23, {}}, {9, square}, {22, {}}},
     "cell(cell(shape shape*))"},
    {"an outer boundary of two pieces", {{21, {1}}, {1, line}, {1, line}, {23, {}}, {9, square}, {22, {}}},
     "cell(cell(complex shape(line line) shape*))"},
    {"a group without its end", {{20, {}}, {1, line}, {1, line}}, "cell(string(line line))"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    CacheBytes bytes;
    for (const auto& r : c.records)
      bytes.record(r.first, r.second);
    EXPECT_EQ(describe(built(carrying(bytes))), c.expected);
  }
}

TEST_F(GeometryCache, PrimitiveSolidsKeepTheirFramesAndMeasureThemAgain)
{
  // The capped byte: the cone keeps it as it came, the others a flag.
  OdSmartPtr<OdDgConeGeometryCacheAction> cone = OdDgConeGeometryCacheAction::cast(
    readAction(11, doubles({1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 5, 2, 1}) + std::vector<OdUInt8>{2}).get());
  // The byte of 2 is not taken for capped in a cone and is written back as 2. The torus, given the
  // same byte, reads it as capped and writes 1. Handling the two kinds alike would change either
  // the shape or the stored record.
  EXPECT_FALSE(cone->isCapped());
  EXPECT_EQ(cone->getData().back(), 2);
  OdDgGeometryCacheActionPtr torus =
    readAction(12, doubles({1, 0, 0, 0, 1, 0, 1, 2, 3, 4, 1, 3}) + std::vector<OdUInt8>{2});
  EXPECT_TRUE(OdDgTorusGeometryCacheAction::cast(torus.get())->isCapped());
  EXPECT_EQ(torus->getData().back(), 1);
  // A cone one byte short is raw with the defaults.
  OdSmartPtr<OdDgConeGeometryCacheAction> shortCone =
    OdDgConeGeometryCacheAction::cast(readAction(11, std::vector<OdUInt8>(112, 0x40)).get());
  // A complete cone takes 14 doubles and one byte, 113 in all. With 112 nothing is read into the
  // fields, so the getters answer with the defaults while the kept bytes are written back.
  EXPECT_TRUE(shortCone->isRawData());
  EXPECT_EQ(shortCone->getDataSize(), 112u);
  EXPECT_EQ(shortCone->getTopCenter(), OdGePoint3d(0, 0, 1));
  EXPECT_DOUBLE_EQ(shortCone->getBaseRadius(), 1.0);
  // A sphere payload of 110 bytes writes back its 104.
  std::vector<OdUInt8> sphere = doubles({1, 0, 0, 0, 1, 0, 1, 2, 3, 4, 2, -1, 2});
  // Thirteen doubles make 104 bytes. The six added ones do not make the sphere raw, so they are
  // missing when it writes itself from its fields.
  sphere.resize(110, 0);
  EXPECT_EQ(readAction(31, sphere)->getData().size(), 104u);
  // New actions' defaults.
  OdSmartPtr<OdDgTorusGeometryCacheAction> newTorus = OdDgTorusGeometryCacheAction::cast(createGeometryCacheAction(12).get());
  EXPECT_TRUE(newTorus->isCapped());
  EXPECT_DOUBLE_EQ(newTorus->getMinorRadius(), 0.5);
  OdSmartPtr<OdDgSphereGeometryCacheAction> newSphere = OdDgSphereGeometryCacheAction::cast(createGeometryCacheAction(31).get());
  EXPECT_DOUBLE_EQ(newSphere->getStartAngle(), -M_PI / 2);
  EXPECT_DOUBLE_EQ(newSphere->getSweepAngle(), M_PI);

  // A uniform scale of 2 doubles radii, sizes and centres and leaves the
  // directions twice as long; scaleBy leaves the directions and the mark.
  const OdGeMatrix3d twice = OdGeMatrix3d::scaling(2.0);
  OdSmartPtr<OdDgSlabSolidGeometryCacheAction> slab = OdDgSlabSolidGeometryCacheAction::cast(
    readAction(30, doubles({1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 5, 2, 3, 1, 1.5}) + std::vector<OdUInt8>{1}).get());
  // The slab's numbers step by step: the top centre goes from z = 5 to 10 to 20, the base from 2
  // by 3 to 4 by 6 and then 8 wide, and the top depth from 1.5 to 3 to 6. Only the second step,
  // transformBy, stretches the axis to (2, 0, 0) and sets the changed mark.
  slab->scaleBy(2.0);
  EXPECT_FALSE(slab->isModified());
  EXPECT_EQ(slab->getXAxis(), OdGeVector3d(1, 0, 0));
  EXPECT_EQ(slab->getTopCenter(), OdGePoint3d(0, 0, 10));
  EXPECT_DOUBLE_EQ(slab->getBaseYSize(), 6.0);
  slab->transformBy(twice);
  EXPECT_TRUE(slab->isModified());
  EXPECT_EQ(slab->getXAxis(), OdGeVector3d(2, 0, 0));
  EXPECT_NEAR(slab->getBaseXSize(), 8.0, 1e-12);
  EXPECT_NEAR(slab->getTopYSize(), 6.0, 1e-12);
  EXPECT_EQ(slab->getTopCenter(), OdGePoint3d(0, 0, 20));
  cone->transformBy(twice);
  EXPECT_NEAR(cone->getBaseRadius(), 4.0, 1e-12);
  EXPECT_NEAR(cone->getTopRadius(), 2.0, 1e-12);
  // This is the same object as the torus above, seen through its own class, and it was not scaled
  // before: 4 becomes 8 and 1 becomes 2. The sweep is an angle and keeps its value.
  OdSmartPtr<OdDgTorusGeometryCacheAction> t = OdDgTorusGeometryCacheAction::cast(torus.get());
  t->transformBy(twice);
  EXPECT_NEAR(t->getMajorRadius(), 8.0, 1e-12);
  EXPECT_NEAR(t->getMinorRadius(), 2.0, 1e-12);
  EXPECT_DOUBLE_EQ(t->getSweepAngle(), 3.0);
  OdSmartPtr<OdDgSphereGeometryCacheAction> s = OdDgSphereGeometryCacheAction::cast(readAction(31, sphere).get());
  s->transformBy(twice);
  EXPECT_EQ(s->getCenter(), OdGePoint3d(2, 4, 6));
  EXPECT_NEAR(s->getRadius(), 8.0, 1e-12);
  EXPECT_NEAR(s->getSecondaryRadius(), 4.0, 1e-12);

  // A cone action becomes a cone: type 2 for equal radii (within 1e-10),
  // a surface when not capped.
  const struct
  {
    double top;
    OdUInt8 capped;
    OdUInt16 type;
  } cones[] = {{1.0, 1, 4}, {2.0 + 1e-11, 0, 2}};
  // The base radius is 2 in both cases. A top radius of 1 makes type 4; 2 + 1e-11 is equal within
  // the tolerance and makes type 2. Comparing exactly would miss the second.
  for (const auto& k : cones)
  {
    SCOPED_TRACE(k.type);
    CacheBytes c;
    // The axes are (0, 1, 0) and (-1, 0, 0), turned a quarter against the world, so a transposed
    // rotation would show. Their cross product is (0, 0, 1), the normal checked below.
    c.record(11, doubles({0, 1, 0, -1, 0, 0, 0, 0, 0, 0, 0, 5, 2, k.top}) + std::vector<OdUInt8>{k.capped});
    const std::vector<OdDgElementPtr> m = membersOf(built(carrying(c)));
    ASSERT_EQ(m.size(), 1u);
    const OdDgCone* made = dynamic_cast<const OdDgCone*>(m[0].get());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getConeType(), k.type);
    EXPECT_EQ(made->getSurfaceFlag(), k.capped == 0);
    EXPECT_EQ(made->getCenter2(), OdGePoint3d(0, 0, 5));
    EXPECT_DOUBLE_EQ(made->getRadius1(), 2.0);
    const OdGeMatrix3d r = made->getRotation().getMatrix();
    EXPECT_NEAR(r[0][1], 1.0, 1e-12) << "the first row is the cone's x direction";
    EXPECT_NEAR(r[2][2], 1.0, 1e-12) << "the last row its normal";
  }
}

TEST_F(GeometryCache, SweptSolidsAndHatchesKeepTheirValues)
{
  // Swept solids: the capped byte read as a flag, the raw form with the
  // defaults, the scale and the turn.
  OdSmartPtr<OdDgBeginExtrusionSolidGeometryCacheAction> extrusion = OdDgBeginExtrusionSolidGeometryCacheAction::cast(
    readAction(17, doubles({0, 0, 2}) + std::vector<OdUInt8>{7}).get());
  EXPECT_TRUE(extrusion->isCapped());
  EXPECT_EQ(extrusion->getData().back(), 1);
  extrusion->scaleBy(3.0);
  EXPECT_EQ(extrusion->getExtrusionVector(), OdGeVector3d(0, 0, 6));
  // The closing byte is missing, so the whole payload is kept raw and the vector is the default
  // (0, 0, 1), not the (0, 0, 2) that stands in the bytes.
  OdDgGeometryCacheActionPtr shortExtrusion = readAction(17, doubles({0, 0, 2}));
  EXPECT_TRUE(shortExtrusion->isRawData());
  EXPECT_EQ(OdDgBeginExtrusionSolidGeometryCacheAction::cast(shortExtrusion.get())->getExtrusionVector(),
            OdGeVector3d(0, 0, 1));
  OdSmartPtr<OdDgBeginRevolutionSolidGeometryCacheAction> revolution =
    OdDgBeginRevolutionSolidGeometryCacheAction::cast(createGeometryCacheAction(18).get());
  EXPECT_DOUBLE_EQ(revolution->getSweepAngle(), M_PI);
  EXPECT_TRUE(revolution->isCapped());
  // The turn acts on the axes only. The sweep and the first parameter are not directions and must
  // come through unchanged.
  revolution->transformBy(OdGeMatrix3d::rotation(M_PI / 2, OdGeVector3d::kZAxis));
  EXPECT_TRUE(revolution->getXAxis().isEqualTo(OdGeVector3d(0, 1, 0)));
  EXPECT_DOUBLE_EQ(revolution->getSweepAngle(), M_PI);
  EXPECT_DOUBLE_EQ(revolution->getFirstParameter(), 1.0);

  // Hatches: a new one, the length of a block without values, values past
  // those known dropped on writing, the line block's size.
  const std::vector<OdUInt8> fresh = createGeometryCacheAction(49)->getData();
  // A new hatch has three points, a presence word with the direction bit alone, that direction,
  // and an empty run of nested records: 72 + 8 + 24 + 4 = 108 bytes. The length word is 24 - 4 =
  // 20.
  EXPECT_EQ(fresh, doubles({0, 0, 0, 0, 0, 0, 1, 1, 0}) + words({20, 0x400000}) + doubles({1, 0, 0}) + words({0}));
  EXPECT_EQ(fresh.size(), 108u);
  EXPECT_EQ(createGeometryCacheAction(49)->getDataSize(), 108u);
  const std::vector<OdUInt8> bare = readAction(49, hatch(0, {}, false))->getData();
  // The length word stands behind the three points, at byte 72. With no values it is 0 - 4, stored
  // as 0xFFFFFFFC.
  EXPECT_EQ(std::vector<OdUInt8>(bare.begin() + 72, bare.begin() + 76), words({0xFFFFFFFCu}));
  OdSmartPtr<OdDgHatchPatternGeometryCacheAction> surplus =
    OdDgHatchPatternGeometryCacheAction::cast(readAction(49, hatch(0x4003, {9, 9, 9, 9, 9}, true)).get());
  EXPECT_FALSE(surplus->isRawData());
  // The five unknown bytes are covered by the length word, so the reader can step over them to the
  // nested records. They are not kept: what is written equals the same hatch made without them.
  EXPECT_EQ(surplus->getData(), hatch(0x4003, {}, true));
  EXPECT_DOUBLE_EQ(surplus->getFirstAngle(), 0.25);
  ASSERT_EQ(surplus->getHatchLineCount(), 2u);
  EXPECT_EQ(surplus->getHatchLine(0).dashes.size(), 2u);
  // The line block is a count of 2 bytes, then 40 + 2 + 16 for the line with two dashes and 40 + 2
  // for the one without: 102.
  EXPECT_EQ(hatch(0x4000, {}, false).size() - hatch(0, {}, false).size(), 102u);
  // The nested records are actions of their kinds; an unlisted one a proxy.
  ASSERT_EQ(surplus->getNestedActionCount(), 2u);
  EXPECT_TRUE(surplus->getNestedAction(0)->isKindOf(OdDgPolyline3dGeometryCacheAction::desc()));
  EXPECT_TRUE(surplus->getNestedAction(1)->isKindOf(OdDgProxyGeometryCacheAction::desc()));
  // Scaling doubles lengths and the nested geometry, not angles; moving
  // moves only the nested geometry.
  surplus->scaleBy(2.0);
  EXPECT_DOUBLE_EQ(surplus->getFirstSpacing(), 1.0);
  EXPECT_DOUBLE_EQ(surplus->getFirstAngle(), 0.25);
  EXPECT_DOUBLE_EQ(surplus->getHatchLine(0).dashes[0], 8.0);
  EXPECT_EQ(surplus->getPoint2(), OdGePoint3d(20, 0, 0));
  surplus->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0)));
  EXPECT_EQ(surplus->getPoint2(), OdGePoint3d(20, 0, 0));
  const OdDgPolyline3dGeometryCacheAction* nestedLine =
    dynamic_cast<const OdDgPolyline3dGeometryCacheAction*>(surplus->getNestedAction(0).get());
  ASSERT_TRUE(nestedLine);
  // The nested vertex has followed both steps, 4 * 2 + 1 = 9, while the second point of the hatch
  // was scaled to 20 and then not moved.
  EXPECT_EQ(nestedLine->getVertexAt(1), OdGePoint3d(9, 0, 0));
  // A line added without bit 14 is not written.
  OdSmartPtr<OdDgHatchPatternGeometryCacheAction> added =
    OdDgHatchPatternGeometryCacheAction::cast(createGeometryCacheAction(49).get());
  // The presence word decides what is written, not the list of lines. The line is held and
  // counted, yet the bytes equal those of an untouched hatch.
  added->addHatchLine(DWGHatchLine());
  EXPECT_EQ(added->getHatchLineCount(), 1u);
  EXPECT_EQ(added->getData(), fresh);

  // Bad hatches are raw with the defaults: cut inside the nested records,
  // a nested size below 4, hatches nested deeper than any writer makes.
  std::vector<OdUInt8> cut = hatch(0x4003, {}, true);
  cut.resize(cut.size() - 2);
  std::vector<OdUInt8> tiny = hatch(0, {}, false);
  tiny.resize(tiny.size() - 4);
  // The nested length of 0 is taken off the end and replaced by 6, followed by a record of exactly
  // six bytes whose size field says 3. The outer length is right, so only the inner size can be
  // the reason for refusing it.
  tiny = tiny + words({6}) + std::vector<OdUInt8>{1, 0, 3, 0, 0, 0};
  std::vector<OdUInt8> deep = hatch(0, {}, false);
  // Each round takes the empty nested length off an outer hatch and puts the previous hatch in as
  // its only nested record. After 40 rounds there are 41 hatches inside one another, which a
  // reader without a depth limit would follow by recursion.
  for (int level = 0; level < 40; ++level)
  {
    std::vector<OdUInt8> outer = hatch(0, {}, false);
    outer.resize(outer.size() - 4);
    CacheBytes record;
    record.bytes.clear();
    record.record(49, deep);
    deep = outer + words({static_cast<OdUInt32>(record.bytes.size())}) + record.bytes;
  }
  for (const std::vector<OdUInt8>* bad : {&cut, &tiny})
  {
    OdSmartPtr<OdDgHatchPatternGeometryCacheAction> h =
      OdDgHatchPatternGeometryCacheAction::cast(readAction(49, *bad).get());
    EXPECT_TRUE(h->isRawData());
    EXPECT_EQ(h->getNestedActionCount(), 0u);
    EXPECT_EQ(h->getPresenceWord(), 0x400000u);
    EXPECT_EQ(h->getData(), *bad);
  }
  OdDgGeometryCacheActionPtr nestedDeep = readAction(49, deep);
  EXPECT_EQ(nestedDeep->getData(), deep) << "the deepest levels are kept as their bytes";
  int levels = 0;
  // Steps inwards and counts the hatches that were read as such, until one is raw or has nothing
  // nested. The result must lie between the bounds below: the outer levels are readable, and
  // somewhere before the fortieth the reader stops and keeps bytes.
  for (OdDgGeometryCacheActionPtr h = nestedDeep; !h.isNull() && !h->isRawData(); ++levels)
    h = OdDgHatchPatternGeometryCacheAction::cast(h.get())->getNestedAction(0);
  EXPECT_GT(levels, 1);
  EXPECT_LT(levels, 40);
}

TEST_F(GeometryCache, HatchActionsPatternTheElementMadeBeforeThem)
{
  const std::vector<OdUInt8> square =
    points({OdGePoint3d(0, 0, 0), OdGePoint3d(9, 0, 0), OdGePoint3d(9, 9, 0), OdGePoint3d(0, 9, 0)}, true);
  // The presence word picks the pattern: 0x3 gives one spacing and angle, 0xF adds a second pair,
  // and 0x4003 brings line definitions, which win over the pair. Bit 5 in 0x23 suppresses the
  // pattern although spacing and angle are there.
  const struct
  {
    const char* what;
    OdUInt32 presence;
    bool shapeFirst;
    int patterns;
    OdDgHatchPatternEntry::Type type;
  } cases[] = {
    {"a linear hatch", 0x3, true, 1, OdDgHatchPatternEntry::kLinear},
    {"a cross hatch", 0xF, true, 1, OdDgHatchPatternEntry::kCross},
    {"DWG-style lines", 0x4003, true, 1, OdDgHatchPatternEntry::kDWG},
    {"no pattern (bit 5)", 0x23, true, 0, OdDgHatchPatternEntry::kLinear},
    {"after nothing", 0x3, false, 0, OdDgHatchPatternEntry::kLinear},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    CacheBytes bytes; // the newer rules: the polygon is a shape
    // The hatch makes no element of its own but adds to the one converted last. The square
    // therefore has to come first, and without it the cell stays empty.
    if (c.shapeFirst)
      bytes.record(9, square);
    bytes.record(49, hatch(c.presence, {}, false));
    const std::vector<OdDgElementPtr> m = membersOf(built(carrying(bytes)));
    ASSERT_EQ(m.size(), c.shapeFirst ? 1u : 0u);
    if (!c.shapeFirst)
      continue;
    const OdDgGraphicsElement* shape = dynamic_cast<const OdDgGraphicsElement*>(m[0].get());
    ASSERT_TRUE(shape);
    ASSERT_EQ(shape->getHatchPatternCount(), static_cast<std::size_t>(c.patterns));
    if (!c.patterns)
      continue;
    const OdDgHatchPatternEntry* entry = shape->getHatchPatternAt(0);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type, c.type);
    const OdDgHatchPattern* pattern = dynamic_cast<const OdDgHatchPattern*>(entry->pattern.get());
    ASSERT_TRUE(pattern);
    if (c.type == OdDgHatchPatternEntry::kDWG)
      EXPECT_EQ(pattern->getDwgHatchLines().size(), 2u);
    else
    {
      EXPECT_DOUBLE_EQ(pattern->getSpacing(0), 0.5);
      // These are the values that the payload helper writes for bits 0 and 1, 0.5 and 0.25; the
      // cross hatch takes its second pair, 0.75 and 0.125, from bits 2 and 3.
      EXPECT_DOUBLE_EQ(pattern->getAngle(0), 0.25);
    }
    if (c.type == OdDgHatchPatternEntry::kCross)
    {
      EXPECT_DOUBLE_EQ(pattern->getSpacing(1), 0.75);
      EXPECT_DOUBLE_EQ(pattern->getAngle(1), 0.125);
    }
  }
}

TEST_F(GeometryCache, TraitsTransparencyStaysWithTheAction)
{
  // Whatever transparency a traits action holds, the elements made after
  // it keep a new element's own; the action keeps the value and writes it
  // back.
  OdSmartPtr<OdDgLineString3d> fresh = OdDgLineString3d::createObject();
  for (double transparency : {0.0, 0.6, 1.0, -0.5, 2.0})
  {
    SCOPED_TRACE(transparency);
    std::vector<OdUInt8> traits;
    // Bit 11 alone, with one double behind it. The values tried include some below 0 and above 1;
    // they must be written back as they came and not brought into range.
    CacheBytes::put(traits, 0x0800, 2);
    traits = doubles({transparency}, traits);
    OdDgGeometryCacheActionPtr action = readAction(28, traits);
    EXPECT_EQ(action->getData(), traits);
    CacheBytes bytes;
    bytes.record(28, traits);
    bytes.record(1, points(kTriangle, false));
    const std::vector<OdDgElementPtr> m = membersOf(built(carrying(bytes)));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]->getTransparency(), fresh->getTransparency());
  }
}

// Runs of points become line strings and shapes holding every point in
// order; a run past the vertex limit keeps its first points, as many as an
// element holds.
TEST_F(GeometryCache, LongRunsKeepTheirPointsUpToTheVertexLimit)
{
  // The three lengths lie well below, below and above the limit. The longest, 5456 + 100 points,
  // must come out as one element with its first 5456 points, not as two elements and not as none.
  const std::size_t limit = 5456;
  for (const std::size_t count : {std::size_t(3), std::size_t(2000), limit + 100})
    for (const OdUInt32 kind : {1u, 9u})
    {
      OdDgGeometryCacheActionPtr run = createGeometryCacheAction(kind);
      for (std::size_t i = 0; i < count; ++i)
      {
        // The x coordinate is the place in the run and y repeats every seven points, so a point
        // that was skipped, doubled or moved changes the coordinates found at the places sampled
        // below.
        const OdGePoint3d p(double(i), double(i % 7), 1.0);
        if (kind == 1)
          OdDgPolyline3dGeometryCacheAction::cast(run.get())->addVertex(p);
        else
          OdDgPolygon3dGeometryCacheAction::cast(run.get())->addVertex(p);
      }
      OdDgElementPtr source = OdDgElement::cast(OdDgExtendedGraphicsElement::desc()->create().get());
      OdDgConvertDgnCacheToDgElementsTool tool;
      tool.setSourceElement(source, 0x100, {run}, OdDgElementId());
      const std::vector<OdDgElementPtr> m = membersOf(tool.createCell());
      ASSERT_EQ(m.size(), 1u) << count << " " << kind;
      const OdDgMultiVertex3d* made = dynamic_cast<const OdDgMultiVertex3d*>(m[0].get());
      ASSERT_NE(made, nullptr);
      const std::vector<OdGePoint3d> held = made->getVertices3d();
      ASSERT_EQ(held.size(), std::min(count, limit)) << count << " " << kind;
      // A stride of 97 keeps the check short, and the last point is compared on its own because
      // the stride may step over it. At the limit that is point 5455, with y = 5455 % 7 = 2.
      for (std::size_t i = 0; i < held.size(); i += 97)
        EXPECT_EQ(held[i], OdGePoint3d(double(i), double(i % 7), 1.0)) << i;
      EXPECT_EQ(held.back(), OdGePoint3d(double(held.size() - 1), double((held.size() - 1) % 7), 1.0));
    }
}

namespace
{
// The points a body's children are drawn through, each child's own.
std::vector<std::vector<OdGePoint3d>> strokesOf(const OdDgElement& body)
{
  std::vector<std::vector<OdGePoint3d>> out;
  for (const OdDgElementPtr& child : body.heldChildren())
  {
    OdGePoint3dArray pts;
    if (const OdDgArc3d* arc = dynamic_cast<const OdDgArc3d*>(child.get()))
      arc->getStrokePoints(pts, 1e-3);
    else if (const OdDgEllipse3d* ellipse = dynamic_cast<const OdDgEllipse3d*>(child.get()))
      ellipse->getStrokePoints(pts, 1e-3);
    else if (const OdDgLine3d* line = dynamic_cast<const OdDgLine3d*>(child.get()))
      pts = {line->getStartPoint(), line->getEndPoint()};
    else if (const OdDgMultiVertex3d* v = dynamic_cast<const OdDgMultiVertex3d*>(child.get()))
      for (OdUInt32 i = 0; i < v->getVerticesCount(); ++i)
        pts.push_back(v->getVertexAt(i));
    // One entry is added for each child, even for a kind not listed above, whose entry is then
    // empty. The place in the result is therefore the place of the child, and the tests index it
    // that way.
    out.emplace_back(pts.begin(), pts.end());
  }
  return out;
}

// The element class tells the parts of a body apart: in the results below the profiles have 0 and
// the rules joining them have 4, with the profiles first.
std::vector<OdUInt32> classesOf(const OdDgElement& body)
{
  std::vector<OdUInt32> out;
  for (const OdDgElementPtr& child : body.heldChildren())
    out.push_back(OdDgGraphicsElement::cast(child.get())->getElementClass());
  return out;
}
} // namespace

TEST_F(GeometryCache, SlabsSpheresAndToriBecomeBodiesOfProfilesAndRules)
{
  CacheBytes c;
  c.record(28, colorAndWeight(5, 3));
  // Slab: axes x and y, base at the origin 4 by 2, top at z 5 2 by 1, capped.
  c.record(30, doubles({1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 5, 4, 2, 2, 1}) + std::vector<OdUInt8>{1});
  // Sphere of radius 3 about (1, 2, 3) with zero axes: placed with x and z.
  c.record(31, doubles({0, 0, 0, 0, 0, 0, 1, 2, 3, 3, 3, -M_PI / 2, M_PI}));
  // The push comes after the sphere, so it moves only the torus: its centre goes from (1, 1, 1) to
  // (1, 1, 11).
  c.record(13, translation(0, 0, 10));
  // Torus about (1, 1, 1), axis along world x (its axes y and z), radii 4
  // and 1, a quarter turn, not capped.
  c.record(12, doubles({0, 1, 0, 0, 0, 1, 1, 1, 1, 4, 1, M_PI / 2}) + std::vector<OdUInt8>{0});
  const std::vector<OdDgElementPtr> m = membersOf(built(carrying(c)));
  ASSERT_EQ(m.size(), 3u);

  ASSERT_TRUE(m[0]->isKindOf(OdDgSolid::desc()));
  const OdDgSolid& slab = *OdDgSolid::cast(m[0].get());
  EXPECT_EQ(slab.getSolidType(), 0u);
  EXPECT_EQ(slab.getColorIndex(), 5u);
  EXPECT_EQ(classesOf(slab), (std::vector<OdUInt32>{0, 0, 4, 4, 4, 4}));
  const std::vector<std::vector<OdGePoint3d>> box = strokesOf(slab);
  ASSERT_EQ(box.size(), 6u);
  ASSERT_EQ(box[0].size(), 5u);
  // The sizes are full widths, so the base of 4 by 2 runs from (-2, -1) to (2, 1) about its
  // centre. Four corners and the first one repeated make the five points.
  EXPECT_EQ(box[0][0], OdGePoint3d(-2, -1, 0));
  EXPECT_EQ(box[0][2], OdGePoint3d(2, 1, 0));
  EXPECT_EQ(box[0][4], box[0][0]);
  EXPECT_EQ(box[1][2], OdGePoint3d(1, 0.5, 5));
  for (int i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    // Rule i joins corner i of the base to corner i of the top, so the two profiles must run the
    // same way round from matching corners, or the edges would cross.
    EXPECT_EQ(box[2 + i][0], box[0][i]);
    EXPECT_EQ(box[2 + i][1], box[1][i]);
  }

  ASSERT_TRUE(m[1]->isKindOf(OdDgSurface::desc()));
  const OdDgSurface& sphere = *OdDgSurface::cast(m[1].get());
  EXPECT_EQ(sphere.getSurfaceType(), 8u);
  EXPECT_EQ(classesOf(sphere), (std::vector<OdUInt32>{0, 0, 4, 4, 4, 4, 4, 4}));
  const std::vector<std::vector<OdGePoint3d>> globe = strokesOf(sphere);
  ASSERT_EQ(globe.size(), 8u);
  for (std::size_t i = 0; i < globe.size(); ++i)
  {
    SCOPED_TRACE(i);
    // The parallels at the poles (2 and 4) are points.
    if (i != 2 && i != 4)
      ASSERT_FALSE(globe[i].empty());
    for (const OdGePoint3d& p : globe[i])
      EXPECT_NEAR(p.distanceTo(OdGePoint3d(1, 2, 3)), 3.0, 1e-9);
  }
  // The meridian runs from pole to pole along the third axis, x cross z
  // (world -y); the middle parallel is the equator between them.
  EXPECT_TRUE(globe[0].front().isEqualTo(OdGePoint3d(1, -1, 3)));
  EXPECT_TRUE(globe[0].back().isEqualTo(OdGePoint3d(1, 5, 3)));
  for (const OdGePoint3d& p : globe[3])
    EXPECT_NEAR(p.y, 2.0, 1e-9);

  ASSERT_TRUE(m[2]->isKindOf(OdDgSurface::desc()));
  const OdDgSurface& torus = *OdDgSurface::cast(m[2].get());
  EXPECT_EQ(torus.getSurfaceType(), 8u);
  EXPECT_EQ(classesOf(torus), (std::vector<OdUInt32>{0, 0, 4, 4, 4, 4, 4, 4, 4}));
  EXPECT_TRUE(torus.heldChildren()[0]->isKindOf(OdDgEllipse3d::desc()));
  EXPECT_TRUE(torus.heldChildren()[1]->isKindOf(OdDgEllipse3d::desc()));
  const std::vector<std::vector<OdGePoint3d>> ring = strokesOf(torus);
  ASSERT_EQ(ring.size(), 9u);
  // Every point lies on the tube: radius 1 about the circle of radius 4
  // about the world x axis through (1, 1, 11), within the quarter turn.
  for (std::size_t i = 0; i < ring.size(); ++i)
  {
    SCOPED_TRACE(i);
    ASSERT_FALSE(ring[i].empty());
    for (const OdGePoint3d& p : ring[i])
    {
      const double along = p.x - 1.0, y = p.y - 1.0, z = p.z - 11.0;
      const double fromAxis = std::sqrt(y * y + z * z);
      // The equation of the tube: the distance from the circle of radius 4, taken across and along
      // the axis, is the minor radius 1. The two signs checked after it keep the points within the
      // quarter from +y to +z.
      EXPECT_NEAR((fromAxis - 4.0) * (fromAxis - 4.0) + along * along, 1.0, 1e-9);
      EXPECT_GE(y, -1e-9);
      EXPECT_GE(z, -1e-9);
    }
  }
  // The start section is centred on the first axis, the end one a quarter
  // turn on.
  EXPECT_TRUE(OdDgEllipse3d::cast(torus.heldChildren()[0].get())->getOrigin().isEqualTo(OdGePoint3d(1, 5, 11)));
  EXPECT_TRUE(OdDgEllipse3d::cast(torus.heldChildren()[1].get())->getOrigin().isEqualTo(OdGePoint3d(1, 1, 15)));
}

namespace
{
// Collects the messages instead of showing them, so a test can check how many there were and what
// they said.
class WarningHost : public OdDgHostAppServices
{
public:
  std::vector<std::string> warnings;
  void warning(const OdString& message) override { warnings.push_back(message.toUtf8()); }
};
} // namespace

// A cache whose data breaks off converts what came before the break and
// says so; a sound one says nothing.
TEST_F(GeometryCache, ACacheCutShortKeepsItsFirstActionsAndWarns)
{
  // OdRxObjectImpl supplies the reference counting. The new object starts with a count of one,
  // which kOdRxAttach takes over; counting it again would keep the host alive for good.
  OdSmartPtr<WarningHost> host(new OdRxObjectImpl<WarningHost>(), kOdRxAttach);
  OdDgDatabasePtr db = host->createDatabase();
  db->initialize();
  CacheBytes c;
  c.record(1, points(kTriangle, false));
  c.record(9, points(kTriangle, true));
  for (bool cut : {false, true})
  {
    SCOPED_TRACE(cut);
    host->warnings.clear();
    std::vector<OdUInt8> data = c.bytes;
    if (cut)
      data.resize(data.size() - 5);
    OdDgElementPtr e = OdDgElement::cast(OdDgExtendedGraphicsElement::desc()->create().get());
    // The element joins the database before its cache is converted, because the warning has to
    // reach the host that belongs to that database.
    db->addElement(e.get(), 0);
    e->addXAttribute(OdDgGeometryCacheXAttribute::kHandlerId, 0, data);
    const std::vector<OdDgElementPtr> m = membersOf(built(e));
    ASSERT_EQ(m.size(), cut ? 1u : 2u);
    EXPECT_TRUE(m[0]->isKindOf(OdDgLineString3d::desc()));
    if (!cut)
    {
      EXPECT_TRUE(host->warnings.empty());
      continue;
    }
    ASSERT_EQ(host->warnings.size(), 1u);
    // The message counts the actions that were read, so the number here goes with the one member
    // found above.
    EXPECT_NE(host->warnings[0].find("breaks off after action 1:"), std::string::npos) << host->warnings[0];
  }
}

// Begin-solid, extrusion and revolution groups make one surface or solid
// of the group's curves; a group that cannot is converted curve by curve.
TEST_F(GeometryCache, SolidGroupsBecomeBodiesOrFallBackToTheirCurves)
{
  // Three corners, with the first repeated to close the run. The repeated point gets no rule of
  // its own, which is why a body made from two of these has three rules.
  const std::vector<OdGePoint3d> square = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0),
                                           OdGePoint3d(0, 0, 0)};
  std::vector<OdGePoint3d> raised;
  for (const OdGePoint3d& p : square)
    raised.push_back(p + OdGeVector3d(0, 0, 2));
  const std::vector<OdGePoint3d> edge = {OdGePoint3d(1, 0, 0), OdGePoint3d(1, 0, 2)};
  const std::vector<OdGePoint3d> other = {OdGePoint3d(2, 0, 0), OdGePoint3d(2, 0, 2)};
  const std::vector<OdGePoint3d> third = {OdGePoint3d(3, 0, 0), OdGePoint3d(3, 0, 2)};
  // The first two directions are x and z, and the last values are the angle and the capped byte;
  // only these two vary between the cases. The same frame is used for the geometry check at the
  // end.
  const auto revolution = [](double angle, OdUInt8 capped) {
    return doubles({1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, -1, 0, angle}) + std::vector<OdUInt8>{capped};
  };
  const std::vector<OdUInt8> on{1}, off{0};
  struct Case
  {
    const char* what;
    std::vector<std::pair<OdUInt16, std::vector<OdUInt8>>> records;
    // The class expected for each member of the cell. Where the group becomes a body there is one
    // entry; where it falls back there is one for each element that its curves and the records
    // after it give.
    std::vector<OdRxClass* (*)()> made;
    std::vector<OdUInt32> classes; // of the body's children, when one is made
  };
  const Case cases[] = {
    {"two shapes: a solid of two profiles and three rule lines",
     {{16, on}, {9, points(square, true)}, {9, points(raised, true)}, {19, {}}},
     {&OdDgSolid::desc},
     {0, 0, 4, 4, 4}},
    {"one complex group of two curves: two profiles of one curve",
     {{16, off}, {21, {0}}, {1, points(edge, false)}, {1, points(other, false)}, {22, {}}, {19, {}}},
     {&OdDgSurface::desc},
     {0, 0, 4, 4}},
    {"one complex group of three curves: converted again, a complex shape",
     {{16, on}, {21, {0}}, {1, points(edge, false)}, {1, points(other, false)}, {1, points(third, false)}, {22, {}},
      {19, {}}},
     {&OdDgComplexShape::desc},
     {}},
    {"an extrusion: the profile and its moved copy joined by rule lines",
     {{17, doubles({0, 0, 3}) + on}, {1, points(edge, false)}, {19, {}}},
     {&OdDgSolid::desc},
     {0, 0, 4, 4}},
    {"a quarter revolution: the profile, its turned copy and rule arcs",
     {{18, revolution(M_PI / 2, 0)}, {1, points(edge, false)}, {19, {}}},
     {&OdDgSurface::desc},
     {0, 0, 4, 4}},
    {"a revolution without a turn: its curve alone",
     {{18, revolution(0.0, 1)}, {1, points(edge, false)}, {19, {}}},
     {&OdDgLineString3d::desc},
     {}},
    {"a nested group's curves are dropped from the outer profile",
     {{17, doubles({0, 0, 3}) + on}, {1, points(edge, false)}, {16, on}, {1, points(other, false)}, {19, {}},
      {19, {}}},
     {&OdDgSolid::desc},
     {0, 0, 4, 4}},
    {"profiles whose curves differ in kind: the curves alone, and what follows still converts",
     {{16, on}, {9, points(square, true)}, {1, points(raised, false)}, {19, {}}, {1, points(third, false)}},
     {&OdDgShape3d::desc, &OdDgLineString3d::desc, &OdDgLineString3d::desc},
     {}},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.what);
    CacheBytes bytes;
    for (const auto& r : k.records)
      bytes.record(r.first, r.second);
    const std::vector<OdDgElementPtr> m = membersOf(built(carrying(bytes)));
    ASSERT_EQ(m.size(), k.made.size());
    for (std::size_t i = 0; i < m.size(); ++i)
      EXPECT_EQ(m[i]->isA(), k.made[i]());
    // An empty list marks a case that makes no body. The elements found there are curves, so there
    // are no profiles or rules to compare.
    if (!k.classes.empty())
      EXPECT_EQ(classesOf(*m[0]), k.classes);
  }

  // The geometry: the extrusion's copy is the profile moved by the vector,
  // under the transform in force; the revolution's rule arcs turn the
  // profile's ends about the axis x cross z (world -y) through the centre.
  CacheBytes extrusion;
  extrusion.record(13, translation(10, 0, 0));
  extrusion.record(17, doubles({0, 0, 3}) + on);
  extrusion.record(1, points(edge, false));
  extrusion.record(19, {});
  const std::vector<OdDgElementPtr> ex = membersOf(built(carrying(extrusion)));
  ASSERT_EQ(ex.size(), 1u);
  const std::vector<std::vector<OdGePoint3d>> e = strokesOf(*ex[0]);
  ASSERT_EQ(e.size(), 4u);
  // The edge at x = 1 is moved by the pushed 10 to x = 11, and its copy lies 3 higher, from z = 3
  // to 5. The rule joins the two lower ends. Shift and extrusion vector must both be applied, and
  // each only once.
  EXPECT_EQ(e[0], (std::vector<OdGePoint3d>{OdGePoint3d(11, 0, 0), OdGePoint3d(11, 0, 2)}));
  EXPECT_EQ(e[1], (std::vector<OdGePoint3d>{OdGePoint3d(11, 0, 3), OdGePoint3d(11, 0, 5)}));
  EXPECT_EQ(e[2], (std::vector<OdGePoint3d>{OdGePoint3d(11, 0, 0), OdGePoint3d(11, 0, 3)}));
  EXPECT_EQ(OdDgSolid::cast(ex[0].get())->getBoundaryElementCount(), 1);

  CacheBytes turn;
  turn.record(18, revolution(M_PI / 2, 1));
  turn.record(1, points(edge, false));
  turn.record(19, {});
  const std::vector<OdDgElementPtr> tm = membersOf(built(carrying(turn)));
  ASSERT_EQ(tm.size(), 1u);
  ASSERT_TRUE(tm[0]->isKindOf(OdDgSolid::desc()));
  EXPECT_EQ(OdDgSolid::cast(tm[0].get())->getSolidType(), 1u);
  const std::vector<std::vector<OdGePoint3d>> t = strokesOf(*tm[0]);
  ASSERT_EQ(t.size(), 4u);
  // A quarter turn about -y through the origin takes (x, 0, z) to
  // (-z, 0, x).
  ASSERT_EQ(t[1].size(), 2u);
  // With (x, 0, z) going to (-z, 0, x), the profile's ends (1, 0, 0) and (1, 0, 2) land on (0, 0,
  // 1) and (-2, 0, 1).
  EXPECT_TRUE(t[1][0].isEqualTo(OdGePoint3d(0, 0, 1)));
  EXPECT_TRUE(t[1][1].isEqualTo(OdGePoint3d(-2, 0, 1)));
  for (std::size_t i = 2; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    ASSERT_GE(t[i].size(), 2u);
    // The first two strokes are the profile and its turned copy, so rule i starts at point i - 2
    // of the one and ends at the same point of the other.
    EXPECT_TRUE(t[i].front().isEqualTo(t[0][i - 2]));
    EXPECT_TRUE(t[i].back().isEqualTo(t[1][i - 2]));
    for (const OdGePoint3d& p : t[i])
      EXPECT_NEAR(p.y, 0.0, 1e-9);
  }
}

// New traits actions name no material, and a new fill item switches
// gradients off until a gradient is given.
TEST_F(GeometryCache, NewTraitsAndFillActionsStartWithoutMaterialOrGradient)
{
  OdSmartPtr<OdDgSetTraitsDataGeometryCacheAction> traits = newAction<OdDgSetTraitsDataGeometryCacheAction>(28);
  ASSERT_FALSE(traits.isNull());
  EXPECT_FALSE(traits->hasMaterial());
  EXPECT_EQ(traits->getMaterial(), 0u);

  OdSmartPtr<OdDgByLevelOrGradientDataGeometryCacheAction> fill =
    newAction<OdDgByLevelOrGradientDataGeometryCacheAction>(40);
  ASSERT_FALSE(fill.isNull());
  EXPECT_TRUE(fill->isNoGradient());
  fill->setHasFillItem(true);
  // The item mask with the fill item, then a gradient length of 0: off.
  EXPECT_EQ(fill->getData(), (std::vector<OdUInt8>{1, 0, 0, 0, 0, 0}));
  fill->setGradient(OdDgGradientFill());
  EXPECT_FALSE(fill->isNoGradient());
  EXPECT_GT(fill->getData().size(), 6u);
}

// A body's cell scales B-rep units to design units by the default model's
// solid extent: 1000 units make one design unit at an extent of 1000, and
// an extent that is not set stands for 2^32 - 1.
TEST_F(GeometryCache, BodiesScaleByTheDefaultModelsSolidExtent)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  // The pointer opened for write is kept to the end of the test, so the model can be changed again
  // in each round of the loop.
  OdDgElementPtr opened = db->getDefaultModelId().openObject(kDgForWrite);
  OdDgModel* model = dynamic_cast<OdDgModel*>(opened.get());
  ASSERT_NE(model, nullptr);
  CacheBytes c;
  c.record(24, brep(true));
  std::map<double, double> scaleAt;
  for (double extent : {1000.0, 0.0, 2000.0})
  {
    SCOPED_TRACE(extent);
    // The extent is set before the element is converted, and each round uses a new element, since
    // a cell that has been built would not follow a later change.
    model->setSolidSize(extent);
    OdDgElementPtr e = OdDgElement::cast(OdDgExtendedGraphicsElement::desc()->create().get());
    db->addElement(e.get(), 0);
    e->addXAttribute(OdDgGeometryCacheXAttribute::kHandlerId, 0, c.bytes);
    const std::vector<OdDgElementPtr> m = membersOf(built(e));
    ASSERT_EQ(m.size(), 1u);
    const OdGeMatrix3d t = OdDgCellHeader3d::cast(m[0].get())->getTransformation();
    // The length of the first matrix column is the scale along x, however the cell may be turned.
    scaleAt[extent] = OdGeVector3d(t[0][0], t[1][0], t[2][0]).length();
  }
  EXPECT_NEAR(scaleAt[1000.0], 1.0, 1e-12);
  // The scale is 1000 divided by the extent, here about 2.3e-7. The tolerance has to be far below
  // that value, or a scale of 0 would pass as well. An extent of 2000 gives 0.5, hence the ratio
  // of 2 that follows.
  EXPECT_NEAR(scaleAt[0.0], 1000.0 / 4294967295.0, 1e-18);
  EXPECT_NEAR(scaleAt[1000.0] / scaleAt[2000.0], 2.0, 1e-12);
}

// An element of the database in no model converts its cache for the
// database's default model, whichever model is shown.
TEST_F(GeometryCache, OutsideAModelTheDefaultModelTakesTheCell)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  CacheBytes c;
  c.record(1, points(kTriangle, false));
  for (bool shown : {true, false})
  {
    SCOPED_TRACE(shown ? "the default model shown" : "no model shown");
    // The model shown is switched between the default one and none, and the result must be the
    // same both times: the conversion may not lean on the active model.
    db->setActiveModelId(shown ? db->getDefaultModelId() : OdDgElementId());
    OdDgElementPtr e = OdDgElement::cast(OdDgExtendedGraphicsElement::desc()->create().get());
    db->addElement(e.get(), 0);
    // The condition the test depends on. Had adding the element given it a model, the cell would
    // take that one and the fallback would not be tried.
    ASSERT_TRUE(e->getRootModelId().isNull());
    e->addXAttribute(OdDgGeometryCacheXAttribute::kHandlerId, 0, c.bytes);
    const OdDgElementPtr cell = built(e);
    ASSERT_FALSE(cell.isNull());
    EXPECT_EQ(cell->getRootModelId(), db->getDefaultModelId());
    const std::vector<OdDgElementPtr> m = membersOf(cell);
    ASSERT_EQ(m.size(), 1u);
    // The members are checked as well as the cell, since each has to know its model when it is
    // used on its own.
    EXPECT_EQ(m[0]->getRootModelId(), db->getDefaultModelId());
  }
}

// Every cell the cache gives, the outer one and those of regions with
// holes, hands the draw option to its grouped-hole drawing; a cell made
// otherwise does not.
TEST_F(GeometryCache, CellsTheCacheGivesDrawTheirHolesWithTheDrawOption)
{
  CacheBytes bytes;
  bytes.record(21, {1});
  bytes.record(9, points(kTriangle, true));
  bytes.record(23, {});
  bytes.record(9, points(kTriangle, true));
  bytes.record(22, {});
  // The cell is held here after the element that carried the cache is gone, and the region below
  // is reached through the cell's member list, which holds it in turn.
  const OdDgElementPtr outer = built(carrying(bytes));
  const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(outer.get());
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->getGroupedHoleDrawOption());
  const std::vector<OdDgElementPtr> m = membersOf(outer);
  ASSERT_EQ(m.size(), 1u);
  const OdDgCellHeaderElement* region = dynamic_cast<const OdDgCellHeaderElement*>(m[0].get());
  ASSERT_TRUE(region);
  EXPECT_TRUE(region->getGroupedHoleDrawOption());

  // The counter-check: an ordinary cell starts with the option off, so the conversion must have
  // switched it on for the two cells above.
  OdSmartPtr<OdDgCellHeader3d> plain = OdDgCellHeader3d::createObject();
  EXPECT_FALSE(plain->getGroupedHoleDrawOption());
}
