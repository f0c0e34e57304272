// The conversions of linear, arc, point string, complex, cone, surface and
// solid records into new V8 elements, and the display header step.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "solids/DgSurfaceSolidAccessor.h"
#include "elements/DgRecordOnlyElements.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "v7io/linear/IsffLinear.h"
#include "v7io/linear/IsffSolids.h"
#include "v7tov8/linear/V7DisplayHeader.h"
#include "v7tov8/linear/V7Linear.h"

using dbtest::codeOf;

namespace
{
// Converts V7 records built in memory and compares the V8 elements with the values put in. Most
// converters need no database and return a free element. The tests of setters, display headers and
// rule classes place elements in a model through addTo, because the result there depends on, or
// must survive in, an owner. Null or mismatched records make a converter throw, and codeOf catches
// the code; a record of the right class but a type number the converter does not handle gives a
// null element instead. The last test runs without the fixture and depends on the element classes
// not being registered.
constexpr double kPi = 3.14159265358979323846;

class V7LinearConvert : public dbtest::FreshDatabase
{
protected:
  // Looks the active model up anew on each call, so tests need not keep a pointer to it.
  OdDgElementPtr model() { return db->getActiveModelId().openObject(); }
  // A new element of `cls` in `owner` (the model or a complex element).
  static OdDgElementPtr addTo(const OdDgElementPtr& owner, OdRxClass* cls)
  {
    OdSmartPtr<OdDgModel> asModel = OdDgModel::cast(owner.get());
    // A null cast means the owner is a complex element, which creates the child itself. A model
    // instead gets an element that is created first and then added.
    if (asModel.isNull())
      return owner->addNewChild(cls);
    OdDgElementPtr e = OdDgElement::cast(cls->create().get());
    asModel->addElement(e.get());
    return e;
  }
};

// The vertices go straight into the record's own array, so the type number and the points can be
// combined freely, even for a type that is no line string.
std::unique_ptr<CIsffShape> shapeRecord(OdUInt16 type, std::initializer_list<OdGePoint3d> points)
{
  std::unique_ptr<CIsffShape> record(new CIsffShape(type, 0));
  for (const OdGePoint3d& p : points)
    record->vertices().push_back(p);
  return record;
}

TEST_F(V7LinearConvert, LineStringKindsIn2dAnd3d)
{
  const struct
  {
    OdUInt16 type;
    // The rows store the functions rather than their results, so each class descriptor is looked
    // up only when its case runs.
    OdRxClass* (*class2d)();
    OdRxClass* (*class3d)();
  } cases[] = {
    {4, &OdDgLineString2d::desc, &OdDgLineString3d::desc},
    {6, &OdDgShape2d::desc, &OdDgShape3d::desc},
    {11, &OdDgCurve2d::desc, &OdDgCurve3d::desc},
    {13, &OdDgConic2d::desc, &OdDgConic3d::desc},
  };
  for (const auto& c : cases)
  {
    // Both conversions get the same 3D points; the z values 7 and 9 must vanish in the 2D element
    // and survive in the 3D one.
    std::unique_ptr<CIsffShape> record = shapeRecord(c.type, {OdGePoint3d(1, 2, 7), OdGePoint3d(3, 4, 9)});
    OdDgElementPtr e2 = odDgV7ConvertLineString2d(record.get());
    ASSERT_FALSE(e2.isNull());
    // isA gives the exact class, so a base or sibling class would fail here. The vertices are then
    // read through the base class that the four kinds share.
    EXPECT_EQ(e2->isA(), c.class2d()) << c.type;
    OdSmartPtr<OdDgMultiVertex2d> m2 = OdDgMultiVertex2d::cast(e2.get());
    ASSERT_EQ(m2->getVerticesCount(), 2u);
    EXPECT_EQ(m2->getVertexAt(0), OdGePoint2d(1, 2));
    EXPECT_EQ(m2->getVertexAt(1), OdGePoint2d(3, 4));
    OdDgElementPtr e3 = odDgV7ConvertLineString3d(record.get());
    ASSERT_FALSE(e3.isNull());
    EXPECT_EQ(e3->isA(), c.class3d()) << c.type;
    OdSmartPtr<OdDgMultiVertex3d> m3 = OdDgMultiVertex3d::cast(e3.get());
    ASSERT_EQ(m3->getVerticesCount(), 2u);
    EXPECT_EQ(m3->getVertexAt(1), OdGePoint3d(3, 4, 9));
  }
  // The class is right but type 3 is none of the four kinds, so the answer is a null element and
  // not an error.
  std::unique_ptr<CIsffShape> other = shapeRecord(3, {OdGePoint3d(), OdGePoint3d()});
  EXPECT_TRUE(odDgV7ConvertLineString2d(other.get()).isNull());
  EXPECT_TRUE(odDgV7ConvertLineString3d(other.get()).isNull());
  EXPECT_EQ(codeOf([] { odDgV7ConvertLineString2d(nullptr); }), eInvalidInput);
  // A record of type 4 that holds no vertex list is no line string.
  CIsffArc notAShape;
  // The high byte of the header word is the type, here 4. Class and type both have to match, and
  // this arc record has only the type.
  notAShape.setHeaderWord(0x0401);
  EXPECT_EQ(codeOf([&] { odDgV7ConvertLineString3d(&notAShape); }), eInvalidInput);
}

TEST_F(V7LinearConvert, ComplexHeadersAreEmpty)
{
  CIsffComplexShape chain;
  // 0x0C is type 12, a complex string, and 0x0E below is type 14, a complex shape. Type 4 is
  // neither and gives a null element.
  chain.setHeaderWord(0x0C01);
  CIsffComplexShape shape;
  shape.setHeaderWord(0x0E01);
  CIsffComplexShape other;
  other.setHeaderWord(0x0401);
  OdDgElementPtr c = odDgV7ConvertComplexHeader(&chain);
  ASSERT_FALSE(c.isNull());
  EXPECT_EQ(c->isA(), OdDgComplexString::desc());
  // The conversion makes the header alone; no components are attached to it.
  EXPECT_TRUE(c->childIds().empty());
  OdDgElementPtr s = odDgV7ConvertComplexHeader(&shape);
  ASSERT_FALSE(s.isNull());
  EXPECT_EQ(s->isA(), OdDgComplexShape::desc());
  EXPECT_TRUE(odDgV7ConvertComplexHeader(&other).isNull());
  EXPECT_EQ(codeOf([] { odDgV7ConvertComplexHeader(nullptr); }), eInvalidInput);
}

TEST_F(V7LinearConvert, Arcs)
{
  CIsffArc record(16);
  record.setOrigin(OdGePoint3d(5, 6, 7));
  record.setPrimaryAxis(3);
  record.setSecondaryAxis(2);
  // Angles are stored in units of 1/360000 degree. The start is 30 degrees. The sweep is sign and
  // magnitude, not two's complement: the top bit makes 60 degrees into -60.
  record.setStoredAngles(360000 * 30, 0x80000000u | (360000u * 60u));
  // 90 degrees about z, as the file holds it.
  OdGeMatrix3d turn;
  turn[0][0] = 0;
  turn[0][1] = -1;
  turn[1][0] = 1;
  turn[1][1] = 0;
  record.setRotation(turn);

  OdSmartPtr<OdDgArc2d> a2 = OdDgArc2d::cast(odDgV7ConvertArc2d(&record).get());
  ASSERT_FALSE(a2.isNull());
  EXPECT_EQ(a2->getOrigin(), OdGePoint2d(5, 6));
  EXPECT_EQ(a2->getPrimaryAxis(), 3.0);
  EXPECT_EQ(a2->getSecondaryAxis(), 2.0);
  // The 2D conversion takes the angle from the matrix as it stands, giving +90 degrees, whereas
  // the 3D conversion below transposes it and gets -90.
  EXPECT_NEAR(a2->getRotationAngle(), kPi / 2, 1e-12);
  EXPECT_NEAR(a2->getStartAngle(), kPi / 6, 1e-12);
  EXPECT_NEAR(a2->getSweepAngle(), -kPi / 3, 1e-12);

  OdSmartPtr<OdDgArc3d> a3 = OdDgArc3d::cast(odDgV7ConvertArc3d(&record).get());
  ASSERT_FALSE(a3.isNull());
  EXPECT_EQ(a3->getOrigin(), OdGePoint3d(5, 6, 7));
  EXPECT_NEAR(a3->getSweepAngle(), -kPi / 3, 1e-12);
  // The file's matrix is the transpose of the V8 rotation: -90 degrees.
  const OdGeQuaternion q = a3->getRotation();
  // A quaternion and its negative describe the same rotation. The test therefore compares the size
  // of w and turns the sign of z by that of w: for -90 degrees about z that gives sqrt(0.5) and
  // -sqrt(0.5).
  EXPECT_NEAR(std::fabs(q.w), std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(q.z * (q.w < 0 ? -1 : 1), -std::sqrt(0.5), 1e-12);
  EXPECT_EQ(codeOf([] { odDgV7ConvertArc2d(nullptr); }), eInvalidInput);
  // Type 16 in a record of the wrong class is refused, as the arc conversion needs the axes and
  // angles that only an arc record has.
  CIsffShape notAnArc(16, 0);
  EXPECT_EQ(codeOf([&] { odDgV7ConvertArc3d(&notAnArc); }), eInvalidInput);
}

TEST_F(V7LinearConvert, PointStrings)
{
  CIsffPointString2d p2;
  p2.vertices().push_back(OdGePoint2d(1, 2));
  p2.vertices().push_back(OdGePoint2d(3, 4));
  OdGeMatrix2d m;
  // A single odd value off the diagonal of the second matrix shows both that orientations stay
  // with their vertex and that row and column are not exchanged.
  m[0][1] = 5;
  p2.orientations().push_back(OdGeMatrix2d());
  p2.orientations().push_back(m);
  OdSmartPtr<OdDgPointString2d> e2 = OdDgPointString2d::cast(odDgV7ConvertPointString2d(&p2).get());
  ASSERT_FALSE(e2.isNull());
  ASSERT_EQ(e2->getVerticesCount(), 2u);
  EXPECT_EQ(e2->getVertexAt(1), OdGePoint2d(3, 4));
  EXPECT_EQ(e2->getOrientationAt(1)[0][1], 5.0);

  CIsffPointString3d p3;
  p3.vertices().push_back(OdGePoint3d(1, 2, 3));
  // The arguments run w, x, y, z, so this quaternion has x = 1 and the rest 0.
  p3.orientations().push_back(OdGeQuaternion(0, 1, 0, 0));
  OdSmartPtr<OdDgPointString3d> e3 = OdDgPointString3d::cast(odDgV7ConvertPointString3d(&p3).get());
  ASSERT_FALSE(e3.isNull());
  ASSERT_EQ(e3->getVerticesCount(), 1u);
  EXPECT_EQ(e3->getVertexAt(0), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(e3->getOrientationAt(0).x, 1.0);

  // No vertices and no orientations is a valid record: it gives an empty point string, not an
  // error.
  CIsffPointString3d none;
  EXPECT_EQ(odDgV7ConvertPointString3d(&none)->isA(), OdDgPointString3d::desc());
}

// Vertices without their orientation fail the conversion.
TEST_F(V7LinearConvert, PointStringsShortOfOrientations)
{
  CIsffPointString2d p2;
  for (int i = 0; i < 3; ++i)
    p2.vertices().push_back(OdGePoint2d(i, i));
  // Two orientations for three vertices: the third vertex is the one that fails.
  p2.orientations().resize(2);
  EXPECT_EQ(codeOf([&] { odDgV7ConvertPointString2d(&p2); }), eInvalidIndex);
  CIsffPointString3d p3;
  p3.vertices().push_back(OdGePoint3d(1, 1, 1));
  EXPECT_EQ(codeOf([&] { odDgV7ConvertPointString3d(&p3); }), eInvalidIndex);
  // The record is used again after the failed call, now with two vertices and one orientation, so
  // a partly filled list fails like an empty one.
  p3.vertices().push_back(OdGePoint3d(2, 2, 2));
  p3.orientations().push_back(OdGeQuaternion(1, 0, 0, 0));
  EXPECT_EQ(codeOf([&] { odDgV7ConvertPointString3d(&p3); }), eInvalidIndex);
  EXPECT_EQ(codeOf([] { odDgV7ConvertPointString2d(nullptr); }), eInvalidInput);
  CIsffShape other(22, 1);
  EXPECT_EQ(codeOf([&] { odDgV7ConvertPointString2d(&other); }), eInvalidInput);
}

TEST_F(V7LinearConvert, Cones)
{
  // The low three bits are the cone type, 3 and 5 here, and only the first word has bit 15 set.
  for (OdUInt16 word : {0x8003, 0x0005})
  {
    CIsffCone3D record;
    record.setConeWord(word);
    record.setFirstCenter(OdGePoint3d(1, 2, 3));
    record.setSecondCenter(OdGePoint3d(4, 5, 6));
    record.setFirstRadius(2.5);
    record.setSecondRadius(1.5);
    OdSmartPtr<OdDgCone> cone = OdDgCone::cast(odDgV7ConvertCone(&record).get());
    ASSERT_FALSE(cone.isNull());
    EXPECT_EQ(cone->getCenter1(), OdGePoint3d(1, 2, 3));
    EXPECT_EQ(cone->getCenter2(), OdGePoint3d(4, 5, 6));
    EXPECT_EQ(cone->getRadius1(), 2.5);
    EXPECT_EQ(cone->getRadius2(), 1.5);
    EXPECT_EQ(cone->getConeType(), word & 7);
    // Bit 15 of the V7 word passes unchanged: set, the cone has no caps.
    EXPECT_EQ(cone->isCapped(), (word & 0x8000) == 0) << word;
    const OdGeQuaternion q = cone->getRotation();
    // The record was given no rotation, so the cone must have the identity, whose w is 1 or -1.
    EXPECT_NEAR(std::fabs(q.w), 1.0, 1e-12);
  }
  EXPECT_EQ(codeOf([] { odDgV7ConvertCone(nullptr); }), eInvalidInput);
}

// A solid of revolution is type 8 in V7 and 1 in V8; surfaces keep theirs.
// The boundary field is the count less one on both sides.
TEST_F(V7LinearConvert, SurfacesAndSolids)
{
  const struct
  {
    bool solid;
    OdUInt8 type;
    OdUInt8 boundary;
    OdUInt8 v8Kind;
  } cases[] = {{true, 8, 2, 1}, {false, 8, 2, 8}, {true, 0, 0, 0}, {false, 3, 255, 3}};
  for (const auto& c : cases)
  {
    CIsffSurface3D record;
    record.setHeaderWord(c.solid ? 0x1301 : 0x1201);
    record.setSurfaceType(c.type);
    record.setBoundaryElementCount(c.boundary);
    // Solid or surface is decided by the argument; the header word is set to agree with it.
    OdDgElementPtr e = odDgV7ConvertSurfaceOrSolid(&record, c.solid);
    ASSERT_FALSE(e.isNull());
    EXPECT_EQ(e->isA(), c.solid ? OdDgSolid::desc() : OdDgSurface::desc());
    const OdDgSurfaceSolidAccessor accessor(e);
    EXPECT_EQ(accessor.body()->getBodyType(), c.v8Kind) << c.solid << " " << int(c.type);
    // The addition is done in int, so the field value 255 means 256 elements and does not wrap to
    // 0.
    EXPECT_EQ(accessor.body()->getBoundaryElementCount(), c.boundary + 1);
  }
  EXPECT_EQ(codeOf([] { odDgV7ConvertSurfaceOrSolid(nullptr, true); }), eInvalidInput);
}

// The setters the surface conversion uses keep their values, cut to the
// width of their fields, and leave the children alone.
TEST_F(V7LinearConvert, SurfaceSettersInTheDatabase)
{
  OdSmartPtr<OdDgSolid> solid = OdDgSolid::cast(addTo(model(), OdDgSolid::desc()).get());
  ASSERT_FALSE(solid.isNull());
  // This child is there only for the count at the end: setting type and boundary must neither
  // remove nor add children.
  OdSmartPtr<OdDgShape3d> profile = OdDgShape3d::cast(solid->addNewChild(OdDgShape3d::desc()).get());
  ASSERT_FALSE(profile.isNull());
  const struct
  {
    OdUInt32 type;
    OdInt32 boundary;
    OdUInt16 typeRead;
  } cases[] = {{1, 4, 1}, {256, 0, 256}, {0x10001, 257, 1}, {0, -5, 0}};
  // The accessor is made once, before any setter runs, so it has to see each later write to the
  // same element.
  const OdDgSurfaceSolidAccessor accessor(OdDgElementPtr(solid.get()));
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(solid->setSolidType(c.type), eOk);
    EXPECT_EQ(solid->setBoundaryElementCount(c.boundary), eOk);
    EXPECT_EQ(accessor.body()->getBodyType(), c.typeRead);
    EXPECT_EQ(solid->getSolidType(), c.typeRead);
    EXPECT_EQ(accessor.body()->getBoundaryElementCount(), c.boundary);
  }
  EXPECT_EQ(solid->childIds().size(), 1u);
}

// Only symbology, properties and range vary between tests; the graphic group is fixed at 77, which
// the header test expects to read back.
std::unique_ptr<CIsffShape> displayRecord(OdUInt16 symbology, OdUInt16 properties, const OdGePoint3d& low,
                                          const OdGePoint3d& high)
{
  std::unique_ptr<CIsffShape> record(new CIsffShape(4, 0));
  record->setSymbology(symbology);
  record->setProperties(properties);
  record->setGraphicGroup(77);
  record->setRange(low, high);
  return record;
}

TEST_F(V7LinearConvert, DisplayHeaderSymbologyGroupBitsAndRange)
{
  // In 0xFF1A the high byte is the color, 255. The low byte 0x1A holds the style in its low three
  // bits, 2, and the weight above them, 0x1A >> 3 = 3. In 0xA003 the low bits are the class, 3,
  // and bits 13 and 15 are set.
  std::unique_ptr<CIsffShape> record = displayRecord(0xFF1A, 0xA003, OdGePoint3d(10.9, -10.9, 5), OdGePoint3d(20.5, 0, 2));
  OdSmartPtr<OdDgLineString3d> e = OdDgLineString3d::cast(addTo(model(), OdDgLineString3d::desc()).get());
  ASSERT_FALSE(e.isNull());
  // False means that no rule class is left to settle; class 3 is not a rule class.
  EXPECT_FALSE(copyDisplayHeader(record.get(), e.get(), false));
  EXPECT_EQ(e->getColorIndex(), 255u);
  EXPECT_EQ(e->getLineWeight(), 3);
  EXPECT_EQ(e->getLineStyleEntryId(), 2);
  EXPECT_EQ(e->getGroupValue(), 77u);
  EXPECT_EQ(e->getElementClass(), 3u);
  // Unlike the U property accessors of surfaces, these number the bits from zero: bit 13 is 0x2000
  // and bit 15 is 0x8000.
  EXPECT_FALSE(e->getPropertyBit12());
  EXPECT_TRUE(e->getPropertyBit13());
  EXPECT_FALSE(e->getPropertyBit14());
  EXPECT_TRUE(e->getPropertyBit15());
  OdInt64 range[6];
  // The first three values are the low corner and the last three the extents, not the high corner.
  e->displayHeader().getRawRange(range);
  // Truncated toward zero; low z above high z swapped.
  EXPECT_EQ(range[0], 10);
  EXPECT_EQ(range[1], -10);
  EXPECT_EQ(range[2], 2);
  // The extent is taken before truncation: 20.5 - 10.9 = 9.6 gives 9, where truncating the corners
  // first would give 20 - 10 = 10. Likewise 0 + 10.9 gives 10 in y, and the swapped z values give
  // 5 - 2 = 3.
  EXPECT_EQ(range[3], 9);
  EXPECT_EQ(range[4], 10);
  EXPECT_EQ(range[5], 3);
}

TEST_F(V7LinearConvert, DisplayHeaderPairsRecordsAndElements)
{
  std::unique_ptr<CIsffShape> record = displayRecord(0, 0, OdGePoint3d(), OdGePoint3d());
  // A record without a display header. It may only be paired with an element that has none either;
  // mixing the two kinds is an error in both directions.
  CIsffUnknown table(0x4201);
  OdDgElementPtr line = odDgV7ConvertLineString3d(record.get());
  OdSmartPtr<OdDgModel> notGraphic = OdDgModel::cast(model().get());
  EXPECT_EQ(codeOf([&] { copyDisplayHeader(record.get(), notGraphic.get(), false); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { copyDisplayHeader(&table, line.get(), false); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { copyDisplayHeader(nullptr, line.get(), false); }), eInvalidInput);
  bool answer = true;
  // With neither side graphic there is nothing to copy, so the call succeeds. The answer starts as
  // true to prove that false really came from the call.
  EXPECT_EQ(codeOf([&] { answer = copyDisplayHeader(&table, notGraphic.get(), false); }), eOk);
  EXPECT_FALSE(answer);
}

// Rule classes stay only below a surface or solid, at any depth.
TEST_F(V7LinearConvert, RuleClassesOutsideSolidsAreDemoted)
{
  struct Case
  {
    const char* where;
    // A function rather than an element, so each row builds its owner only when it runs and shares
    // no new owner with another row.
    std::function<OdDgElementPtr()> owner;
    OdUInt16 v7Class;
    OdUInt32 expected;
  };
  auto in = [](OdDgElementPtr parent, OdRxClass* cls) { return addTo(parent, cls); };
  // Demotion turns class 4 into 0 and class 6 into 2. Class 5 is no rule class and stays, although
  // it has the same bit set, so clearing that bit without looking at the class would be wrong.
  const Case cases[] = {
    {"model, primary rule", [&] { return model(); }, 4, 0},
    {"model, construction rule", [&] { return model(); }, 6, 2},
    {"chain in model", [&] { return in(model(), OdDgComplexString::desc()); }, 4, 0},
    {"solid", [&] { return in(model(), OdDgSolid::desc()); }, 4, 4},
    {"surface", [&] { return in(model(), OdDgSurface::desc()); }, 6, 6},
    {"chain in solid", [&] { return in(in(model(), OdDgSolid::desc()), OdDgComplexString::desc()); }, 4, 4},
    {"model, other class", [&] { return model(); }, 5, 5},
  };
  for (const Case& c : cases)
  {
    std::unique_ptr<CIsffShape> record = displayRecord(0, c.v7Class, OdGePoint3d(), OdGePoint3d());
    OdDgElementPtr owner = c.owner();
    ASSERT_FALSE(owner.isNull()) << c.where;
    // The line is attached before the header is copied, because the immediate form looks at the
    // owners to decide about the class.
    OdDgElementPtr e = addTo(owner, OdDgLine3d::desc());
    ASSERT_FALSE(e.isNull()) << c.where;
    EXPECT_FALSE(copyDisplayHeader(record.get(), e.get(), false)) << c.where;
    EXPECT_EQ(e->getElementClass(), c.expected) << c.where;

    // Deferred: the class stays and the answer says it is pending; the
    // walk after attaching settles it.
    OdDgElementPtr later = addTo(owner, OdDgLine3d::desc());
    const bool pending = copyDisplayHeader(record.get(), later.get(), true);
    // The deferred form does not look at the owners: a rule class is pending even below a solid,
    // where it will be kept in the end.
    EXPECT_EQ(pending, c.v7Class == 4 || c.v7Class == 6) << c.where;
    EXPECT_EQ(later->getElementClass(), c.v7Class) << c.where;
    // Must run after the element is attached, since it climbs from owner to owner. For the chain
    // in a solid, the direct owner is only a complex string, and the solid above it saves the
    // class.
    odDgV7DemoteRuleClass(later.get());
    EXPECT_EQ(later->getElementClass(), c.expected) << c.where;
  }
}
} // namespace

namespace
{
// Outside the DGN module the element classes are not registered.
TEST(V7LinearConvertWithoutModule, ClassesNotRegisteredYet)
{
  // The precondition of the whole test: if the classes were already registered, the calls below
  // would not fail this way.
  ASSERT_EQ(OdDgCone::desc(), nullptr);
  CIsffCone3D cone;
  CIsffArc arc(16);
  std::unique_ptr<CIsffShape> shape = shapeRecord(4, {OdGePoint3d()});
  CIsffSurface3D solid;
  // The records are all of the right class, so the error comes from the missing class registration
  // and not from the argument checks.
  EXPECT_EQ(codeOf([&] { odDgV7ConvertCone(&cone); }), eNotInitializedYet);
  EXPECT_EQ(codeOf([&] { odDgV7ConvertArc2d(&arc); }), eNotInitializedYet);
  EXPECT_EQ(codeOf([&] { odDgV7ConvertLineString3d(shape.get()); }), eNotInitializedYet);
  EXPECT_EQ(codeOf([&] { odDgV7ConvertSurfaceOrSolid(&solid, true); }), eNotInitializedYet);
}
} // namespace
