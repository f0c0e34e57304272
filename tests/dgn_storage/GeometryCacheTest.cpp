// Geometry caches (X-attributes 0x57180000): their records, the elements
// they are turned into, and the extension that hands copies of those out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "../dgn_common/DgnV8TestFiles.h"
#include "DgDatabase.h"
#include "DgGeometryCacheConvert.h"
#include "DgGeometryCacheXAttribute.h"
#include "DgHostAppServices.h"
#include "DgModule.h"
#include "DgProxyElements.h"
#include "OdError.h"

namespace
{
// A cache's data, written record by record.
class CacheBytes
{
public:
  // The header word goes in first, so that the bytes form a complete cache even before a record is
  // added.
  explicit CacheBytes(OdUInt16 header = 0x0100) { u16(header); }
  // Returns the object itself so that calls can be chained. Records are stored in call order, and
  // that order decides which traits, level and transform are in force for a later record.
  CacheBytes& record(OdUInt16 type, const std::vector<OdUInt8>& payload)
  {
    u16(type);
    // The size counts its own four bytes and the payload but not the two-byte type. An empty pop
    // record is therefore stored as 14, 0, 4, 0, 0, 0, and a size below 4 cannot be a valid one.
    u32(static_cast<OdUInt32>(payload.size() + 4));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return *this;
  }
  void u16(OdUInt16 v) { put(bytes, v, 2); }
  void u32(OdUInt32 v) { put(bytes, v, 4); }
  // Writes the low n bytes of the value, lowest byte first, whatever the machine's own byte order:
  // 0x0280 with n = 2 gives 0x80, 0x02. Higher bytes are dropped without notice.
  static void put(std::vector<OdUInt8>& out, OdUInt64 v, int n)
  {
    for (int i = 0; i < n; ++i)
      out.push_back(static_cast<OdUInt8>(v >> (8 * i)));
  }
  static void putDouble(std::vector<OdUInt8>& out, double d)
  {
    OdUInt64 v;
    // The bits of the double are copied into an integer, so that put() gives them the same byte
    // order as the other fields.
    std::memcpy(&v, &d, 8);
    put(out, v, 8);
  }
  std::vector<OdUInt8> bytes;
};

// Payload of a line string (record 1) or a shape (record 9). The shape has one more byte in front
// of its vertex count, so the triangle takes 4 + 3 * 24 = 76 bytes as a line string and 77 as a
// shape.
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

// Payload of a push transform: a 3 by 4 matrix stored row by row, with the offsets in the fourth,
// eighth and twelfth places. The twelve doubles make 96 bytes.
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
  // 0x0280 is bit 7 (0x80) plus bit 9 (0x200). The values follow in the order of their bits, so
  // the colour has to be written before the weight.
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
  CacheBytes::put(p, 8, 2);
  CacheBytes::put(p, 4, 2);
  // The level stands behind twelve bytes of fixed words (4 + 4 + 2 + 2).
  CacheBytes::put(p, level, 4);
  return p;
}

// Payload of a body record: transform, kind word, byte count, body bytes and a closing double. The
// kind word decides which cell the body turns into, 1 giving "Smart Solid" and 0 "Smart Surface";
// the translation becomes the cell's origin.
std::vector<OdUInt8> brep(bool solid)
{
  std::vector<OdUInt8> p = translation(1, 2, 3);
  CacheBytes::put(p, solid ? 1 : 0, 4);
  // This count has to match the number of body bytes inserted next, since the closing double is
  // found right behind them.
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
  // Each of the two optional fields takes four bytes when its mask bit is set, so both together
  // move the string by 8.
  std::size_t optional = 0;
  for (int bit : {0, 19})
    optional += (mask >> bit) & 1u ? 4 : 0;
  std::vector<OdUInt8> p{1};
  // The offset of the string from the payload's start. The fixed part is 1 + 4 + 4 + 9 * 8 + 4 * 4
  // = 97 bytes; with both optional fields and a gap of 5 the string starts at 97 + 8 + 5 = 110.
  CacheBytes::put(p, 97 + optional + gap, 4);
  // The string's length in bytes, terminator included: two units give 2 * 3 = 6.
  CacheBytes::put(p, 2 * (units.size() + 1), 4);
  for (double v : {1.0, 2.0, 3.0, 0.0, 0.0, 0.0, -1.0, 2.0, 3.0}) // origin, rotation (x, y, z, -w), width, height
    CacheBytes::putDouble(p, v);
  for (OdUInt32 v : {0u, 5u, 0x22u, mask}) // extra value, font, flags (underline, bold), mask
    CacheBytes::put(p, v, 4);
  if (mask & 1u)
    CacheBytes::put(p, 4, 4);
  if (mask & (1u << 19))
    CacheBytes::put(p, 6, 4);
  // The filler sits between the last optional field and the string. A reader that took the string
  // from where the known fields end, and not from the stored offset, would pick up these bytes as
  // text.
  p.insert(p.end(), gap, 0xAB);
  for (OdUInt16 u : units)
    CacheBytes::put(p, u, 2);
  CacheBytes::put(p, 0, 2);
  return p;
}

// The tests look at the second vertex: its x of 4 shows a translation by 10 as 14 and a scale by
// 2.5 as 10.
const std::vector<OdGePoint3d> kTriangle = {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(0, 2, 0)};

class GeometryCache : public ::testing::Test
{
protected:
  // An extended graphics element carrying `cache`.
  OdDgElementPtr carrying(const CacheBytes& cache)
  {
    // The element is created by itself and put into no database, which is why its units factor can
    // be set directly in the scaling test.
    OdDgElementPtr e = OdDgElement::cast(OdDgExtendedGraphicsElement::desc()->create().get());
    e->addXAttribute(OdDgGeometryCacheXAttribute::kHandlerId, 0, cache.bytes);
    return e;
  }
  static std::vector<OdDgElementPtr> membersOf(const OdDgElementPtr& cell)
  {
    // The cast gives null for an element that is not a cell, and for a null pointer as well. Both
    // come back as an empty list, so a caller's size check fails cleanly, and a recursive walk
    // ends at elements without members.
    const OdDgCellHeaderElement* c = dynamic_cast<const OdDgCellHeaderElement*>(cell.get());
    return c ? c->members(false) : std::vector<OdDgElementPtr>();
  }
  // Builds the cache elements and hands out the cell that holds them. Repeated calls give the same
  // cell, so whatever affects the result has to be set on the element before the first call.
  static OdDgElementPtr built(const OdDgElementPtr& e)
  {
    e->buildGeometryCacheElements(e.get());
    return e->getGeometryCacheCell();
  }

  // As a member of the fixture it is constructed before each test body and destroyed after it, so
  // it outlives every element and pointer the body holds.
  OdDgModuleScope module;
};
} // namespace

// Reads one well-formed cache, then the same cache with damaged ends. A record that can't be
// interpreted still counts as an action; truncation is reported only where the record structure
// itself breaks off.
TEST_F(GeometryCache, RecordsReadIntoTheirKinds)
{
  // This header word differs from the default 0x0100, so a reader that fell back on a default
  // would be noticed.
  CacheBytes c(0x0D02);
  c.record(1, points(kTriangle, false));
  c.record(3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  c.record(13, std::vector<OdUInt8>(50, 0));
  c.record(14, {});
  OdSmartPtr<OdDgGeometryCacheXAttribute> x = OdDgGeometryCacheXAttribute::createObject();
  x->setData(c.bytes);
  EXPECT_EQ(x->getHeaderWord(), 0x0D02);
  ASSERT_EQ(x->getActionCount(), 4u);
  EXPECT_FALSE(x->isTruncated());
  // An index equal to the count is one past the end and answers null instead of throwing.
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
  // The record is framed correctly but holds 50 bytes where a matrix needs 96. That makes the
  // action raw and leaves the cache as a whole untruncated.
  EXPECT_TRUE(push->isRawData());
  EXPECT_TRUE(push->getTransform() == OdGeMatrix3d());
  EXPECT_EQ(x->getAction(3)->getType(), 14u);

  // Data that ends inside a record, or a size below 4: what was read stays.
  struct Case
  {
    const char* what;
    std::vector<OdUInt8> tail;
  };
  // Each tail is put behind the four good records, so the count must stay 4. The third one
  // announces 40 - 4 = 36 payload bytes and brings 2; the fourth has a size that does not even
  // cover its own field.
  const Case cases[] = {
    {"one byte after the last record", {0}},
    {"a record header cut short", {1, 0, 8}},
    {"a payload cut short", {1, 0, 40, 0, 0, 0, 1, 2}},
    {"a size below 4", {14, 0, 3, 0, 0, 0}},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.what);
    std::vector<OdUInt8> data = c.bytes;
    data.insert(data.end(), k.tail.begin(), k.tail.end());
    // The same object is used for every case, which also shows that setData replaces the earlier
    // actions and does not add to them.
    x->setData(data);
    EXPECT_TRUE(x->isTruncated());
    EXPECT_EQ(x->getActionCount(), 4u);
  }
  // One byte is less than the header word, so there is nothing to read. The two bytes further down
  // are a complete cache with no records.
  x->setData({0x00});
  EXPECT_TRUE(x->isTruncated());
  EXPECT_EQ(x->getActionCount(), 0u);
  x->setData({0x00, 0x01});
  EXPECT_FALSE(x->isTruncated());
  EXPECT_EQ(x->getHeaderWord(), 0x0100);
}

// Runs one cache through the conversion and checks each element against the state in force at its
// record. Traits, level and transform stay in force until a later record changes them, so the
// order of the records below is part of the test.
TEST_F(GeometryCache, ActionsBecomeElementsWithTheirTraitsAndTransforms)
{
  CacheBytes c;
  c.record(28, colorAndWeight(5, 3));
  c.record(1, points(kTriangle, false));
  // The translation covers what lies between this push and its pop, here the shape alone, whose
  // second vertex moves from x = 4 to 14.
  c.record(13, translation(10, 0, 0));
  // The level is set inside the pushed transform but is not undone by the pop: the last line
  // string still has level 7.
  c.record(41, levelSection(7));
  c.record(9, points(kTriangle, true));
  c.record(14, {});
  c.record(14, {}); // a pop without its push changes nothing
  c.record(40, colorByLevel());
  // Colour 9 must not show up on the next line string, while weight 4 must. By-level data thus
  // overrides the colour field alone.
  c.record(28, colorAndWeight(9, 4)); // the colour stays by level
  // Three bytes cannot hold a flag and a vertex count. Four drawing records therefore give three
  // members.
  c.record(9, std::vector<OdUInt8>(3, 0)); // raw: passed over
  c.record(1, points(kTriangle, false));
  OdDgElementPtr e = carrying(c);
  ASSERT_TRUE(e->hasGeometryCache());
  // The X-attribute alone makes the element report a cache; the elements are pending until the
  // build, which clears the flag.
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
  // Until a level section comes, an element made from the cache takes the level of the element
  // carrying it.
  const OdUInt32 own = OdDgGraphicsElement::cast(e.get())->getLevelEntryId();
  // One row for each drawing record that gives an element: the line string before the push, the
  // shape inside it, and the line string after the pop. 0xFFFFFFFF is the colour index that stands
  // for by level.
  const Expect expect[] = {
    {&OdDgLineString3d::desc, 5, 3, own, 4.0},
    {&OdDgShape3d::desc, 5, 3, 7, 14.0},
    {&OdDgLineString3d::desc, 0xFFFFFFFFu, 4, 7, 4.0},
  };
  for (std::size_t i = 0; i < m.size(); ++i)
  {
    SCOPED_TRACE(i);
    // Compares the exact class, so an object of a derived class would not pass.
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
  e->removeXAttributes(OdDgGeometryCacheXAttribute::kHandlerId);
  EXPECT_TRUE(e->getGeometryCacheCell().isNull());
  EXPECT_FALSE(e->hasGeometryCache());
}

// Builds the actions through their setters and hands them straight to the conversion tool, without
// stored bytes. The fields that the record layout test leaves out, such as decoration colours,
// offset and slant, are covered here.
TEST_F(GeometryCache, TextActionsBecomeTextsWithTheirFieldsAndTheSymbologyInForce)
{
  // The factory takes the record's type code, so 28 gives a set-traits action and 37 a text
  // action, the same codes the stored records use.
  OdSmartPtr<OdDgSetTraitsDataGeometryCacheAction> traits =
    OdDgSetTraitsDataGeometryCacheAction::cast(createGeometryCacheAction(28).get());
  ASSERT_FALSE(traits.isNull());
  traits->setColorIndex(5);
  traits->setLineWeight(3);
  traits->setLineStyle(2);
  OdSmartPtr<OdDgTextGeometryCacheAction> a = OdDgTextGeometryCacheAction::cast(createGeometryCacheAction(37).get());
  ASSERT_FALSE(a.isNull());
  // A quarter turn about z: w and z are the cosine and sine of half the angle, both sqrt(0.5).
  const OdGeQuaternion quarterTurn(std::sqrt(0.5), 0.0, 0.0, std::sqrt(0.5));
  a->setText(OdString(L"Cached"));
  a->setPosition(OdGePoint3d(1, 2, 3));
  a->setRotation(quarterTurn);
  a->setWidth(2.0);
  a->setHeight(3.0);
  a->setFontNumber(5);
  a->setUnderlineFlag(true);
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
  // The traits stand in front of the text because a text takes the symbology set by the actions
  // before it.
  tool.setSourceElement(source, 0x100, {traits, a}, OdDgElementId());
  const std::vector<OdDgElementPtr> m = membersOf(tool.createCell());
  ASSERT_EQ(m.size(), 1u);
  ASSERT_EQ(m[0]->isA(), OdDgText3d::desc());
  const OdDgText3d& t = dynamic_cast<const OdDgText3d&>(*m[0]);
  EXPECT_EQ(t.getText(), OdString(L"Cached"));
  EXPECT_EQ(t.getOrigin(), OdGePoint3d(1, 2, 3));
  const OdGeQuaternion q = t.getRotation();
  // A quaternion and its negative describe the same rotation, so the parts are compared by
  // magnitude. The product w * z then fixes the direction: +0.5 for this turn, -0.5 for the
  // opposite one.
  EXPECT_NEAR(std::fabs(q.w), std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(std::fabs(q.z), std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(q.w * q.z, 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(t.getTextWidth(), 2.0);
  EXPECT_DOUBLE_EQ(t.getTextHeight(), 3.0);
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
  EXPECT_EQ(t.getUnderlineColor(), 4u);
  EXPECT_EQ(t.getUnderlineLineStyle(), 2u);
  // The underline takes weight 3 from the traits and not the 6 the action gives the text itself.
  // The background's border follows the traits in the same way, with colour 5, style 2 and weight
  // 3.
  EXPECT_EQ(t.getUnderlineWeight(), 3u);
  EXPECT_DOUBLE_EQ(t.getUnderlineOffset(), 0.25);
  EXPECT_EQ(t.getBackgroundFillColor(), 7u);
  EXPECT_EQ(t.getBackgroundBorderColor(), 5u);
  EXPECT_EQ(t.getBackgroundBorderLineStyle(), 2u);
  EXPECT_EQ(t.getBackgroundBorderWeight(), 3u);
  EXPECT_DOUBLE_EQ(t.getSlantAngle(), 0.2);
}

// Checks the stored layout of a text record: optional fields that depend on the mask, a string
// found through its offset, and payloads that are kept raw and expose no text.
TEST_F(GeometryCache, TextRecordsReadTheirFieldsAndFindTheirString)
{
  const OdUInt32 both = 1u | (1u << 19);
  // The raw column is what setData is expected to return, and optional says whether both
  // mask-dependent fields are present.
  const struct
  {
    std::vector<OdUInt8> payload;
    bool raw;
    const wchar_t* text;
    bool optional;
  } cases[] = {
    {textPayload({'A', 'B'}, 0), false, L"AB", false},
    {textPayload({'A', 0, 'B'}, both), false, L"AB", true}, // zero units dropped
    {textPayload({'A', 'B'}, both, 5), false, L"AB", true}, // the string past bytes no reader knows
    {textPayload({'A', 'B'}, 1u << 17), true, L"", false},  // a payload kept as it came
    {std::vector<OdUInt8>(50, 0), true, L"", false},        // short
  };
  // 97 fixed bytes plus 6 for two units and the terminator. This guards the helper that the other
  // cases rely on.
  EXPECT_EQ(cases[0].payload.size(), 103u);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.payload.size());
    OdSmartPtr<OdDgTextGeometryCacheAction> a = OdDgTextGeometryCacheAction::cast(createGeometryCacheAction(37).get());
    ASSERT_FALSE(a.isNull());
    // The return value is true when the payload was kept as raw bytes, so true here is not a sign
    // of success.
    EXPECT_EQ(a->setData(c.payload), c.raw);
    EXPECT_EQ(a->getText(), OdString(c.text));
    if (c.raw)
      continue;
    EXPECT_EQ(a->getPosition(), OdGePoint3d(1, 2, 3));
    // The record stores w with its sign reversed, so the stored -1 reads as 1, the identity
    // rotation.
    EXPECT_DOUBLE_EQ(a->getRotation().w, 1.0);
    EXPECT_DOUBLE_EQ(a->getWidth(), 2.0);
    EXPECT_DOUBLE_EQ(a->getHeight(), 3.0);
    EXPECT_EQ(a->getFontNumber(), 5u);
    EXPECT_TRUE(a->getUnderlineFlag() && a->getBoldFlag() && !a->getOverlineFlag());
    EXPECT_EQ(a->hasUnderlineValue1(), c.optional);
    EXPECT_EQ(a->hasLineWeight(), c.optional);
    // Checks both optional fields at once: 4 * 10 + 6 = 46. If the two were read in swapped order
    // the sum would be 64.
    if (c.optional)
      EXPECT_EQ(a->getUnderlineValue1() * 10 + a->getLineWeight(), 46u);
  }
  // Through a whole cache: the element carrying it shows the text, scaled
  // with the cache.
  CacheBytes c;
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
  scaled->scaleBy(2.0);
  // Scaling applies to the position as well as to the size: (1, 2, 3) becomes (2, 4, 6), and 2 by
  // 3 becomes 4 by 6.
  EXPECT_EQ(scaled->getPosition(), OdGePoint3d(2, 4, 6));
  EXPECT_DOUBLE_EQ(scaled->getWidth(), 4.0);
  EXPECT_DOUBLE_EQ(scaled->getHeight(), 6.0);
}

// Counts the text actions stored in a real file and the texts built from them. Without that file
// in the test data the test is skipped.
TEST_F(GeometryCache, TheTextsOfATableFileBuild)
{
  std::string file;
  // The suffix is 26 characters long and includes the slash, so a longer file name with the same
  // ending does not match. The size test comes first because the subtraction would wrap around on
  // a shorter path.
  for (const std::string& f : dgntest::v8TestFiles())
    if (f.size() >= 26 && f.compare(f.size() - 26, 26, "/ReadTableDetails_Test.dgn") == 0)
      file = f;
  if (file.empty())
    GTEST_SKIP() << "no ReadTableDetails_Test.dgn in the V8 test data";
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(file.c_str()));
  int actions = 0, texts = 0, worded = 0;
  // A std::function is needed because the lambda calls itself for nested cells. The recursion ends
  // where membersOf returns an empty list.
  std::function<void(const OdDgElementPtr&)> count = [&](const OdDgElementPtr& cell) {
    for (const OdDgElementPtr& m : membersOf(cell))
    {
      if (const OdDgText3d* t = dynamic_cast<const OdDgText3d*>(m.get()))
      {
        ++texts;
        // The condition adds 1 for a text that has characters and a positive height, and 0
        // otherwise.
        worded += !t->getText().isEmpty() && t->getTextHeight() > 0.0;
      }
      count(m);
    }
  };
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (e.isNull() || !e->hasGeometryCache())
      return;
    for (const OdSmartPtr<OdDgXAttribute>& x : e->getXAttributeObjects(OdDgGeometryCacheXAttribute::kHandlerId))
    {
      const OdDgGeometryCacheXAttributePtr cache = OdDgGeometryCacheXAttribute::cast(x.get());
      // A failing ASSERT inside the lambda leaves just this call of it; the walk goes on with the
      // next stub.
      ASSERT_FALSE(cache.isNull());
      for (OdUInt32 i = 0; i < cache->getActionCount(); ++i)
        actions += cache->getAction(i)->getType() == 37;
    }
    // Counted once for the element, outside the loop over its X-attributes, so that several
    // attributes would not count the same cell twice.
    count(built(e));
  });
  // Equal totals show that each action gave one text on balance and that none of the texts came
  // out blank or without height.
  EXPECT_EQ(actions, 22);
  EXPECT_EQ(texts, 22);
  EXPECT_EQ(worded, 22);
}

// Covers two things about the built cell: body records become named cells with a B-rep linkage,
// and the units factor changes the built geometry while the stored bytes stay as they were.
TEST_F(GeometryCache, BodiesBecomeSmartSolidCellsAndOutsideUnitsScale)
{
  CacheBytes c;
  c.record(24, brep(true));
  c.record(24, brep(false));
  OdDgElementPtr e = carrying(c);
  const std::vector<OdDgElementPtr> m = membersOf(built(e));
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(OdDgCellHeader3d::cast(m[0].get())->getName(), OdString("Smart Solid"));
  EXPECT_EQ(OdDgCellHeader3d::cast(m[1].get())->getName(), OdString("Smart Surface"));
  EXPECT_TRUE(m[0]->hasLinkage(OdDgBrepLinkage::kPrimaryId));
  EXPECT_EQ(OdDgCellHeader3d::cast(m[0].get())->getOrigin(), OdGePoint3d(1, 2, 3));

  // Outside a model the element's units factor scales the cache; 1 leaves it.
  for (double factor : {1.0, 2.5})
  {
    SCOPED_TRACE(factor);
    CacheBytes line;
    line.record(1, points(kTriangle, false));
    OdDgElementPtr scaled = carrying(line);
    // The factor has to be set before the build, since a cell that has been built is handed out
    // again as it is.
    scaled->setUnitsFactor(factor);
    const std::vector<OdDgElementPtr> parts = membersOf(built(scaled));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_DOUBLE_EQ(OdDgLineString3d::cast(parts[0].get())->getVertexAt(1).x, 4.0 * factor);
    // The stored cache is not scaled.
    const OdSmartPtr<OdDgXAttribute> x = scaled->getXAttributeObjects(OdDgGeometryCacheXAttribute::kHandlerId)[0];
    EXPECT_EQ(x->getData(), line.bytes);
  }
}

// Queries caches through the protocol extension, for an extended element, for a proxy with and
// without its header flag, and for null.
TEST_F(GeometryCache, ExtensionAnswersForProxiesAndExtendedElements)
{
  ASSERT_NE(OdDgProxyElementGraphicsCachePE::desc(), nullptr);
  EXPECT_EQ(OdDgProxyElementGraphicsCachePE::desc()->name(), OdString("OdDgProxyElementGraphicsCachePE"));
  // The class is registered already, as the descriptor above shows, and registering it a second
  // time throws.
  EXPECT_THROW(OdDgProxyElementGraphicsCachePE::rxInit(), OdError);
  CacheBytes c;
  c.record(1, points(kTriangle, false));
  OdDgElementPtr e = carrying(c);
  // The extension is told on each call which element to look at. The object obtained from this
  // element therefore serves the body, the proxies and null further down.
  OdSmartPtr<OdDgProxyElementGraphicsCachePE> pe = OdDgProxyElementGraphicsCachePE::cast(e.get());
  ASSERT_FALSE(pe.isNull());
  EXPECT_TRUE(pe->hasGraphicsCache(e.get()));
  EXPECT_FALSE(pe->cacheHasBRepData(e.get()));
  OdSmartPtr<OdDgCellHeader3d> a = pe->getGraphicsCache(e.get());
  OdSmartPtr<OdDgCellHeader3d> b = pe->getGraphicsCache(e.get());
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  // Each call gives a new copy, apart from the cell the element keeps. Renaming one copy must then
  // leave the other and the kept cell unchanged.
  EXPECT_NE(a.get(), b.get());
  EXPECT_NE(a.get(), e->getGeometryCacheCell().get());
  a->setName(OdString("Changed"));
  EXPECT_EQ(b->getName(), OdString("GraphicsCache"));
  EXPECT_EQ(OdDgCellHeader3d::cast(e->getGeometryCacheCell().get())->getName(), OdString("GraphicsCache"));
  // A null element is answered with false or a null pointer, not with an exception.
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
  rec[4] = 200;
  // Byte 7 is the high byte of the 16-bit word at offset 6, so 0x10 there sets flag 0x1000.
  rec[7] = 0x10;
  rec[8] = rec[12] = 16;
  OdDgElementPtr proxy = odDgCreateElementFromRecord(rec);
  ASSERT_EQ(proxy->isA(), OdDgProxyGraphicsElement::desc());
  ASSERT_FALSE(OdDgProxyElementGraphicsCachePE::cast(proxy.get()).isNull());
  proxy->addXAttribute(OdDgGeometryCacheXAttribute::kHandlerId, 0, c.bytes);
  EXPECT_TRUE(pe->hasGraphicsCache(proxy.get()));
  EXPECT_EQ(membersOf(OdDgElementPtr(pe->getGraphicsCache(proxy.get()))).size(), 1u);
  // The rest of the record and the X-attribute stay the same, so the different answers can come
  // from the flag alone.
  rec[7] = 0;
  OdDgElementPtr plain = odDgCreateElementFromRecord(rec);
  plain->addXAttribute(OdDgGeometryCacheXAttribute::kHandlerId, 0, c.bytes);
  EXPECT_FALSE(pe->hasGraphicsCache(plain.get()));
  EXPECT_TRUE(pe->getGraphicsCache(plain.get()).isNull());
  EXPECT_FALSE(pe->cacheHasBRepData(plain.get()));
}

// Runs over all the V8 test files and demands that each cache found reads without truncation or
// raw actions and builds into a cell.
TEST_F(GeometryCache, EveryCacheOfTheTestFilesBuilds)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no V8 test data";
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int caches = 0, bodies = 0, placed = 0;
  for (const std::string& file : files)
  {
    SCOPED_TRACE(file);
    OdDgDatabasePtr db = services->createDatabase();
    // A file that fails to load with an OdError is passed over, as loading is not what is tested
    // here. An exception of another kind still fails the test.
    try
    {
      db->readFile(OdString(file.c_str()));
    }
    catch (const OdError&)
    {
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
          EXPECT_FALSE(cache->getAction(i)->isRawData()) << "action " << i;
          placed += cache->getAction(i)->getType() == 34;
        }
      }
      const OdDgElementPtr cell = built(e);
      ASSERT_FALSE(cell.isNull());
      // The built cell has to report the same root model as the element it came from.
      EXPECT_EQ(cell->getRootModelId(), e->getRootModelId());
      OdSmartPtr<OdDgProxyElementGraphicsCachePE> pe = OdDgProxyElementGraphicsCachePE::cast(e.get());
      // An element class may have no such extension, so the pointer is tested before the question
      // is asked. The cell has been checked by then either way.
      if (!pe.isNull() && pe->cacheHasBRepData(e.get()))
        ++bodies;
    });
  }
  if (caches == 0)
    GTEST_SKIP() << "no element of the test data carries a geometry cache";
  // Without these two checks the sweep could pass on data that holds no body and no action of type
  // 34.
  EXPECT_GT(bodies, 0);
  EXPECT_GT(placed, 0);
}
