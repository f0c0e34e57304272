// The conversions of lines, ellipses, cells, store components, reference
// orders, cell library headers, design extents, text
// nodes and shared cells into a database, from records built in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgRecordOnlyElements.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMultilineElements.h"
#include "linkages/DgHatchPatternKinds.h"
#include "linestyles/DgTableRecordClasses.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "text/DgTextElements.h"
#include "v7io/cells/IsffCells.h"
#include "v7io/linear/IsffLinear.h"
#include "v7io/references/IsffReferences.h"
#include "v7io/settings/IsffSettings.h"
#include "v7io/tables/IsffTables.h"
#include "v7io/text/IsffText.h"
#include "v7tov8/V7ToV8Converter.h"
#include "v7tov8/cells/V7CellConversions.h"

namespace
{
// Records of the kinds this folder does not read, as far as the
// conversions ask them.
class FakeShape : public CRecHeader, public I_dgShape
{
public:
  explicit FakeShape(std::vector<OdGePoint3d> points) : CRecHeader(0x0301), m_points(std::move(points)) {}
  // The cast matters because the class has two bases: the I_dgShape part can lie at another
  // address than the record. A plain `this` turned into a void pointer would then be read as the
  // wrong object by whoever casts it back to I_dgShape.
  void* getTypedInterface() override { return static_cast<I_dgShape*>(this); }
  // `at` throws on a bad index instead of reading past the end, so asking a one-point shape for
  // its second point ends in an exception.
  const OdGePoint3d& getPoint(OdUInt32 i) const override { return m_points.at(i); }
  int getNumPoints() const override { return static_cast<int>(m_points.size()); }
  void setPoint(OdUInt32 i, const OdGePoint3d& p) override { m_points.at(i) = p; }
  // A negative count becomes zero first; cast directly to an unsigned size it would turn into a
  // huge number. Growing the list adds default points.
  void setNumPoints(int n) override { m_points.resize(static_cast<std::size_t>(std::max(n, 0))); }

private:
  std::vector<OdGePoint3d> m_points;
};

// An arc record whose origin, axes and rotation are open to the tests. Both angles always read as
// zero and their setters drop the value, so it serves for full ellipses but not for partial arcs.
class FakeArc : public CRecHeader, public I_dgArc
{
public:
  FakeArc() : CRecHeader(0x0F01) {}
  void* getTypedInterface() override { return static_cast<I_dgArc*>(this); }
  OdGePoint3d getOrigin() const override { return origin; }
  // A fixed answer that ignores the angle; a conversion that needs real points on the curve cannot
  // be tested with this class.
  OdGePoint3d getPointAtAngle(double) const override { return origin; }
  double getPrimaryAxis() const override { return primary; }
  double getSecondaryAxis() const override { return secondary; }
  const OdGeMatrix3d& getRotation() const override { return rotation; }
  double getStartAngle() const override { return 0.0; }
  double getSweepAngle() const override { return 0.0; }
  void setOrigin(const OdGePoint3d& o) override { origin = o; }
  void setPrimaryAxis(double v) override { primary = v; }
  void setSecondaryAxis(double v) override { secondary = v; }
  void setRotation(const OdGeMatrix3d& m) override { rotation = m; }
  void setStartAngle(double) override {}
  void setSweepAngle(double) override {}

  OdGePoint3d origin;
  double primary = 0.0, secondary = 0.0;
  // Starts as the identity, which the unturned ellipse further down relies on.
  OdGeMatrix3d rotation;
};

// The rotation type a text node hands out, and how one entry of it is set.
typedef std::remove_cv_t<std::remove_reference_t<decltype(std::declval<const I_dgTextNode&>().getRotation())>>
    NodeRotation;
// Two ways to write one entry, so that the text node below compiles whichever type the interface
// uses for its rotation. This one serves a matrix indexed by call; being an exact non-template
// match, it wins over the template when the type is OdGeMatrix3d.
void put(OdGeMatrix3d& m, int row, int col, double v) { m(row, col) = v; }
// Takes the remaining types, which must allow indexing by row and then by column, such as a plain
// 3 x 3 array.
template <class Rows>
void put(Rows& m, int row, int col, double v)
{
  m[row][col] = v;
}

// A text node record backed by public fields, so that a test can set values either directly or
// through the interface. The text options and the used length are not kept: the options setter
// does nothing and both getters return defaults.
class FakeTextNode : public CRecHeader, public I_dgTextNode
{
public:
  FakeTextNode() : CRecHeader(0x0701)
  {
    // The rotation type may be a plain array with no identity of its own, so each entry is
    // written: ones on the diagonal and zeros elsewhere.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        put(rotation, r, c, r == c ? 1.0 : 0.0);
  }
  void* getTypedInterface() override { return static_cast<I_dgTextNode*>(this); }
  OdGePoint3d getOrigin() const override { return origin; }
  OdInt16 getNodeNumber() const override { return number; }
  OdUInt8 getMaxLength() const override { return maxLength; }
  OdUInt8 getMaxUsed() const override { return 0; }
  OdUInt8 getFont() const override { return font; }
  OdUInt8 getJustification() const override { return justification; }
  OdInt32 getLineSpacing() const override { return spacing; }
  OdInt32 getLengthMultiplier() const override { return length; }
  OdInt32 getHeightMultiplier() const override { return height; }
  // Returns a reference, so the member has to be of exactly this type; a converted temporary would
  // be gone once the call returned.
  const NodeRotation& getRotation() const override { return rotation; }
  void setOrigin(const OdGePoint3d& o) override { origin = o; }
  void setNodeNumber(OdInt16 n) override { number = n; }
  void setFont(OdUInt8 f) override { font = f; }
  void setJustification(OdUInt8 j) override { justification = j; }
  void setLineSpacing(OdInt32 s) override { spacing = s; }
  void setLengthMultiplier(OdInt32 v) override { length = v; }
  void setHeightMultiplier(OdInt32 v) override { height = v; }
  void setRotation(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
                   double m22) override
  {
    const double v[9] = {m00, m01, m02, m10, m11, m12, m20, m21, m22};
    // The nine values come row by row: index 5, which is m12, goes to row 5 / 3 = 1 and column 5 %
    // 3 = 2.
    for (int i = 0; i < 9; ++i)
      put(rotation, i / 3, i % 3, v[i]);
  }
  DG_TEXT_OPTIONS getTextOptions() const override { return DG_TEXT_OPTIONS(); }
  void setTextOptions(const DG_TEXT_OPTIONS&) override {}
  void setMaxLength(OdUInt8 l) override { maxLength = l; }

  OdGePoint3d origin;
  OdInt16 number = 0;
  OdUInt8 maxLength = 0, font = 0, justification = 0;
  OdInt32 spacing = 0, length = 0, height = 0;
  NodeRotation rotation;
};

// Gives each test its own database, since the test framework builds a new fixture object per test.
// Nothing that one test converts can be seen by the next.
class V7CellConversion : public ::testing::Test
{
protected:
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
  }
  // The order of these members matters. They are built from the top and destroyed from the bottom,
  // so the module is there before the services are created and outlives both them and the
  // database.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // Null until SetUp has run.
  OdDgDatabasePtr db;
};

// Runs the callable and turns an OdError into its code. A normal return gives eOk, so comparing
// with an error code also fails when nothing was thrown. Exceptions of other types pass through
// and fail the test.
OdResult codeOf(const std::function<void()>& f)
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
} // namespace

TEST_F(V7CellConversion, LinesTakeTheirTwoPoints)
{
  // Lines are read through the shape interface, so a shape of two points serves as the line
  // record. The 2d line drops the z values 3 and 6.
  FakeShape shape({OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6)});
  OdSmartPtr<OdDgLine2d> l2 = odDgV7ConvertLine2d(&shape);
  EXPECT_EQ(OdGePoint2d(1, 2), l2->getStartPoint());
  EXPECT_EQ(OdGePoint2d(4, 5), l2->getEndPoint());
  OdSmartPtr<OdDgLine3d> l3 = odDgV7ConvertLine3d(&shape);
  EXPECT_EQ(OdGePoint3d(1, 2, 3), l3->getStartPoint());
  EXPECT_EQ(OdGePoint3d(4, 5, 6), l3->getEndPoint());
  // A line needs its two points; a record of another kind is refused.
  FakeShape one({OdGePoint3d()});
  // Any standard exception will do here, because the failure can come from the record's own bounds
  // check instead of an OdError with a code.
  EXPECT_THROW(odDgV7ConvertLine2d(&one), std::exception);
  FakeArc arc;
  // The typed interface is a bare void pointer, so the kind of record has to be settled before it
  // is used as a shape. An arc and a null record get the same code.
  EXPECT_EQ(eInvalidInput, codeOf([&] { odDgV7ConvertLine3d(&arc); }));
  EXPECT_EQ(eInvalidInput, codeOf([&] { odDgV7ConvertLine3d(nullptr); }));
}

TEST_F(V7CellConversion, EllipsesTakeOriginAxesAndRotation)
{
  FakeArc arc;
  arc.origin = OdGePoint3d(10, 20, 30);
  arc.primary = 5;
  arc.secondary = 2;
  // A quarter turn counterclockwise about z: the x axis goes to (0, 1). The third row and column
  // keep their identity values.
  arc.rotation(0, 0) = 0;
  arc.rotation(0, 1) = -1;
  arc.rotation(1, 0) = 1;
  arc.rotation(1, 1) = 0;
  OdSmartPtr<OdDgEllipse2d> e2 = odDgV7ConvertEllipse2d(&arc);
  EXPECT_EQ(OdGePoint2d(10, 20), e2->getOrigin());
  EXPECT_EQ(5.0, e2->getPrimaryAxis());
  EXPECT_EQ(2.0, e2->getSecondaryAxis());
  // The 2d angle keeps the sense of the matrix, a positive quarter turn, while the 3d conversion
  // of the same record below turns the other way.
  EXPECT_NEAR(M_PI / 2, e2->getRotationAngle(), 1e-12);
  // With the default rotation the quaternion must be exactly the identity, with w first.
  FakeArc flat;
  flat.primary = flat.secondary = 1;
  OdSmartPtr<OdDgEllipse3d> e3 = odDgV7ConvertEllipse3d(&flat);
  EXPECT_EQ(OdGeQuaternion(1, 0, 0, 0), e3->getRotation());
  // Half of minus 90 degrees is minus 45, so z is about -0.707.
  OdSmartPtr<OdDgEllipse3d> turned = odDgV7ConvertEllipse3d(&arc);
  EXPECT_EQ(OdGePoint3d(10, 20, 30), turned->getOrigin());
  // The quaternion of the transposed matrix: a quarter turn the other way.
  EXPECT_NEAR(-std::sqrt(0.5), turned->getRotation().z, 1e-12);
}

TEST_F(V7CellConversion, CellsTakeOriginTransformationAndName)
{
  CIsffCellInst record;
  record.setName(OdString(L"DOOR"));
  record.setOrigin(OdGePoint3d(100, 200, 300));
  OdGeMatrix3d m;
  // Entries outside the upper left 2 x 2 block are deliberately not zero: if the 2d conversion let
  // 7 or 8 through, the checks on its third column would fail.
  const double v[9] = {2, -1, 7, 1, 2, 8, 9, 9, 3};
  for (int i = 0; i < 9; ++i)
    m(i / 3, i % 3) = v[i];
  record.setTransformation(m);

  OdSmartPtr<OdDgCellHeader2d> c2 = odDgV7ConvertCell2d(&record);
  EXPECT_EQ(OdGePoint2d(100, 200), c2->getOrigin2d());
  // The name comes back filled with blanks to six characters, so DOOR gains two. Code that
  // compares names has to allow for them.
  EXPECT_EQ(OdString(L"DOOR  "), c2->getName());
  // Only the upper left 2 x 2 block is taken. The third column of a 2d matrix is its translation,
  // and it stays zero because the origin is kept separately.
  const OdGeMatrix2d t2 = c2->getTransformation2d();
  EXPECT_EQ(2.0, t2(0, 0));
  EXPECT_EQ(-1.0, t2(0, 1));
  EXPECT_EQ(1.0, t2(1, 0));
  EXPECT_EQ(2.0, t2(1, 1));
  EXPECT_EQ(0.0, t2(0, 2));
  EXPECT_EQ(0.0, t2(1, 2));

  OdSmartPtr<OdDgCellHeader3d> c3 = odDgV7ConvertCell3d(&record);
  EXPECT_EQ(OdGePoint3d(100, 200, 300), c3->getOrigin());
  const OdGeMatrix3d t3 = c3->getTransformation();
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(v[i], t3(i / 3, i % 3)) << i;
  // The fourth column is the translation. It stays zero although the origin is not, so the origin
  // is not applied twice.
  EXPECT_EQ(0.0, t3(0, 3));
}

TEST_F(V7CellConversion, StoreComponentsCopyTheirWordsAndData)
{
  CIsffDgnStoreComponent record;
  record.setSizeWord(5);
  record.setFormWord(0);
  record.setExtWord1(0x64537472);
  record.setExtWord2(0x42526570);
  record.setExtWord3(0);
  record.setExtWord4(9);
  record.setExtDataSize(5);
  OdBinaryData data;
  for (OdUInt8 b : {1, 2, 3, 4, 5})
    data.push_back(b);
  record.setData(data);
  // Trailing bytes are held apart from the data: the converted component must list exactly the
  // five data bytes, with no 0xEE after them.
  OdBinaryData trailing;
  trailing.push_back(0xEE);
  record.setTrailingData(trailing);
  OdSmartPtr<OdDgDgnStoreComponent> c = odDgV7ConvertStoreComponent(&record);
  EXPECT_EQ(0u, c->getFormWord());
  EXPECT_EQ(0x64537472u, c->getExtWord1());
  EXPECT_EQ(0x42526570u, c->getExtWord2());
  EXPECT_EQ(9u, c->getExtWord4());
  EXPECT_EQ(5u, c->getExtDataSize());
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ((std::vector<OdUInt8>{1, 2, 3, 4, 5}), c->getData());
}

TEST_F(V7CellConversion, ReferenceOrdersListTheirFileNumbersUnresolved)
{
  CIsffReferenceOrder record;
  // Out of numerical order on purpose, so that a conversion that sorted the numbers would be
  // noticed.
  for (OdUInt8 n : {3, 1, 2})
    record.appendFileNumber(n);
  OdSmartPtr<OdDgReferenceOrder> order = odDgV7ConvertReferenceOrder(&record);
  ASSERT_EQ(3u, order->getCount());
  const OdUInt8 numbers[3] = {3, 1, 2};
  for (OdUInt32 i = 0; i < 3; ++i)
  {
    EXPECT_EQ(numbers[i], order->getFileNumberAt(i));
    // All bits set marks an entry that has not been tied to an element yet; the conversion knows
    // only the file number.
    EXPECT_EQ(0xFFFFFFFFu, order->getAt(i));
  }
  // Resolving one entry keeps its number and the others.
  order->setAt(1, 0x1234);
  EXPECT_EQ(0x1234u, order->getAt(1));
  EXPECT_EQ(1, order->getFileNumberAt(1));
  EXPECT_EQ(0xFFFFFFFFu, order->getAt(2));
  // Three entries end at index 2, so 3 is the first index refused.
  EXPECT_EQ(eInvalidIndex, codeOf([&] { order->getAt(3); }));
  CIsffDgnStoreComponent other;
  EXPECT_EQ(eInvalidInput, codeOf([&] { odDgV7ConvertReferenceOrder(&other); }));
}

TEST_F(V7CellConversion, CellLibraryHeadersBecomeActiveModels)
{
  CIsffCellHeader a, b;
  a.setName(OdString(L"WIN"));
  a.setDescription(OdString(L"WINDOW"));
  b.setName(OdString(L"DOOR2"));
  // The last argument ends up as flag bit 0 of the model, checked below with one true and one
  // false. Each call makes a new model and leaves it active, so the active model has to be
  // compared before the next header is converted.
  OdDgModelPtr ma = odDgV7ConvertCellLibraryHeader(&a, db.get(), true);
  ASSERT_FALSE(ma.isNull());
  EXPECT_EQ(ma->elementId(), db->getActiveModelId());
  OdDgModelPtr mb = odDgV7ConvertCellLibraryHeader(&b, db.get(), false);
  // The second header takes over as the active model; the first model stays as a separate element.
  EXPECT_EQ(mb->elementId(), db->getActiveModelId());
  EXPECT_NE(ma->elementId(), mb->elementId());
  // The six characters of the name stay, the description loses its blanks.
  EXPECT_EQ(OdString(L"WIN   "), ma->getName());
  EXPECT_EQ(OdString(L"WINDOW"), ma->getDescription());
  EXPECT_EQ(OdString(L"DOOR2 "), mb->getName());
  EXPECT_TRUE(ma->getFlagBit0());
  EXPECT_FALSE(mb->getFlagBit0());
  EXPECT_EQ(2, ma->getType());
  EXPECT_EQ(0, ma->getWorkingUnitKind());
  EXPECT_EQ(0.0, ma->getStoredDouble());
  // A missing database gives a null model here and no error, unlike the shared cell definition,
  // which reports eInvalidInput.
  EXPECT_TRUE(odDgV7ConvertCellLibraryHeader(&a, nullptr, false).isNull());
}

TEST_F(V7CellConversion, TheDesignRangeBecomesTheExtentsInUnitsOfResolution)
{
  // Both corners are multiplied by sub * uor. A single zero factor counts as one, but two zeros
  // give zero. With 10 and 1000 the x value 1 becomes 10000; with 12 and 0 it becomes 12.
  struct Case
  {
    OdInt64 sub, uor;
    OdGePoint3d min, max;
  } cases[] = {
      {10, 1000, OdGePoint3d(10000, 20000, 0), OdGePoint3d(30000, 40000, 0)},
      {0, 1000, OdGePoint3d(1000, 2000, 0), OdGePoint3d(3000, 4000, 0)},
      {12, 0, OdGePoint3d(12, 24, 0), OdGePoint3d(36, 48, 0)},
      {0, 0, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 0)},
  };
  for (const Case& c : cases)
  {
    CIsffSettings settings;
    IsffWorkingUnits units;
    units.subUnitsPerMaster = c.sub;
    units.uorsPerSubUnit = c.uor;
    settings.setWorkingUnits(units);
    IsffSettingsData data;
    // The data is read back after the units are set and only the two vectors are changed, so
    // writing it again keeps the other values the settings held.
    settings.getSettingsData(data);
    data.vectorA = OdGePoint3d(1, 2, 0);
    data.vectorB = OdGePoint3d(3, 4, 0);
    settings.setSettingsData(data);
    // The cases share one database, so each call must overwrite the extents of the case before it.
    odDgV7ConvertDesignFileExtents(&settings, db.get());
    EXPECT_EQ(c.min, db->getExtMin()) << c.sub << " " << c.uor;
    EXPECT_EQ(c.max, db->getExtMax()) << c.sub << " " << c.uor;
  }
  // A design header on another level changes nothing.
  CIsffSettings other(0x0907);
  IsffSettingsData data;
  data.vectorA = OdGePoint3d(5, 5, 5);
  other.setSettingsData(data);
  odDgV7ConvertDesignFileExtents(&other, db.get());
  // These zeros were left by the last case above, so a new case added after it would change what
  // is expected here.
  EXPECT_EQ(OdGePoint3d(0, 0, 0), db->getExtMin());
  // A null settings record is an error, whereas a header on another level is passed over quietly.
  EXPECT_EQ(eInvalidInput, codeOf([&] { odDgV7ConvertDesignFileExtents(nullptr, db.get()); }));
}

TEST_F(V7CellConversion, TextNodesTakeTheirFields)
{
  FakeTextNode node;
  node.origin = OdGePoint3d(7, 8, 9);
  node.number = 12;
  node.maxLength = 40;
  node.justification = 2;
  node.spacing = 3000;
  node.length = 1000;
  node.height = 2000;
  // A turn of 30 degrees about z, chosen so that sine and cosine differ and a swapped or
  // transposed entry shows in the angle.
  const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
  node.setRotation(c30, -s30, 0, s30, c30, 0, 0, 0, 1);
  // The conversion asks the converter nothing: distances stay in units of
  // resolution.
  OdSmartPtr<OdDgTextNode2d> n2 = odDgV7ConvertTextNode2d(nullptr, &node);
  ASSERT_FALSE(n2.isNull());
  EXPECT_EQ(12u, n2->getTextNodeNumber());
  EXPECT_EQ(40, n2->getMaxLength());
  EXPECT_EQ(2, n2->getJustification());
  // Sizes of 0.006 per multiplier unit, in units of resolution like the
  // line spacing and the origin: the model's switch to master units after
  // the walk scales them together.
  EXPECT_NEAR(6.0, n2->getTextWidth(), 1e-12);
  // The length multiplier 1000 times 0.006 gives the width 6, and the height multiplier 2000 gives
  // 12. The line spacing of 3000 passes through unscaled.
  EXPECT_NEAR(12.0, n2->getTextHeight(), 1e-12);
  EXPECT_NEAR(3000.0, n2->getLineSpacing(), 1e-12);
  // The 2d node still answers with a 3d point, but the record's z of 9 is dropped.
  EXPECT_EQ(OdGePoint3d(7, 8, 0), n2->getOrigin());
  EXPECT_NEAR(M_PI / 6, n2->getRotationAngle(), 1e-12);

  OdSmartPtr<OdDgTextNode3d> n3 = odDgV7ConvertTextNode3d(nullptr, &node);
  ASSERT_FALSE(n3.isNull());
  EXPECT_EQ(OdGePoint3d(7, 8, 9), n3->getOrigin());
  const OdGeQuaternion q = n3->getRotation();
  EXPECT_NEAR(std::cos(M_PI / 12), q.w, 1e-12);
  // Half of 30 degrees is 15, and the negative sign is the same reversed sense as for the 3d
  // ellipse. The 2d node above keeps the positive angle.
  EXPECT_NEAR(-std::sin(M_PI / 12), q.z, 1e-12);

  // No record, or a record of another kind: no node, no error.
  EXPECT_TRUE(odDgV7ConvertTextNode2d(nullptr, nullptr).isNull());
  FakeArc arc;
  // Callers have to test for null here, since the line conversions report eInvalidInput for the
  // same mistake.
  EXPECT_TRUE(odDgV7ConvertTextNode3d(nullptr, &arc).isNull());
}

TEST_F(V7CellConversion, SharedCellsNameTheirDefinitionByNameAndDescription)
{
  CIsffSharedCellDef def;
  def.setName(OdString(L"ABC"));
  def.m_description = OdString(L"DEF");
  def.setOrigin(OdGePoint3d(1, 2, 3));
  // The last argument becomes the 3d flag of the definition. The call also enters the definition
  // in the database's table, which the lookup below depends on.
  OdDgSharedCellDefinitionPtr definition = odDgV7ConvertSharedCellDefinition(db.get(), &def, true);
  // Name and description are joined with no separator and no padding. The reference builds its
  // name the same way, and that match is what links the two.
  EXPECT_EQ(OdString(L"ABCDEF"), definition->getName());
  EXPECT_EQ(OdGePoint3d(1, 2, 3), definition->getOrigin());
  EXPECT_TRUE(definition->get3dFormat());
  EXPECT_EQ(definition->elementId(), db->getSharedCellDefinitionTable()->getAt(OdString(L"ABCDEF")));

  CIsffSharedCellInst inst;
  inst.setName(OdString(L"ABC"));
  inst.m_description = OdString(L"DEF");
  inst.m_flags = 0x0045;
  inst.setScaleWord(7);
  IsffAssocPoint origin;
  origin.x = 10;
  origin.y = 20;
  origin.z = 30;
  origin.kind = IsffAssocPoint::kLinear;
  // The origin is given as an association point, and the reference takes its position from the x,
  // y and z of that point.
  inst.setOrigin(origin, 1);
  // A quarter turn combined with a scale of 2, so a conversion that kept only the rotation would
  // lose the 2. The opposite signs would reveal a transposed matrix.
  OdGeMatrix3d m;
  m(0, 0) = 0;
  m(0, 1) = -2;
  m(1, 0) = 2;
  m(1, 1) = 0;
  inst.setTransformation(m);
  OdDgSharedCellReferencePtr reference = odDgV7ConvertSharedCellReference(&inst);
  EXPECT_EQ(OdString(L"ABCDEF"), reference->getDefinitionName());
  EXPECT_EQ(OdGePoint3d(10, 20, 30), reference->getOrigin());
  EXPECT_EQ(-2.0, reference->getTransformation()(0, 1));
  EXPECT_EQ(2.0, reference->getTransformation()(1, 0));
  EXPECT_EQ(7, reference->getScaleWord());
  // Flags 0x45 (bit 6 from the associated origin): bits 0, 2 and 6.
  const bool expected[7] = {true, false, true, false, false, false, true};
  const bool got[7] = {reference->getOverrideBit0(), reference->getOverrideBit1(), reference->getOverrideBit2(),
                       reference->getOverrideBit3(), reference->getOverrideBit4(), reference->getOverrideBit5(),
                       reference->getOverrideBit6()};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(expected[i], got[i]) << i;
  // Placed in the database, it finds its definition by that name.
  OdDgModelPtr model = OdDgModel::cast(db->getActiveModelId().openObject().get());
  model->addElement(reference.get());
  // Stops the test before the next line would use a null definition.
  ASSERT_FALSE(reference->findDefinition().isNull());
  EXPECT_EQ(definition->elementId(), reference->findDefinition()->elementId());

  EXPECT_EQ(eInvalidInput, codeOf([&] { odDgV7ConvertSharedCellDefinition(nullptr, &def, false); }));
  // A definition record is not accepted as an instance, although both carry a name, a description
  // and an origin.
  EXPECT_EQ(eInvalidInput, codeOf([&] { odDgV7ConvertSharedCellReference(&def); }));
}

TEST_F(V7CellConversion, PatternsReplaceOrJoin)
{
  // Makes a complete entry with a linear pattern; the spacing serves as a label by which the
  // checks below tell patterns apart.
  auto linear = [](double spacing) {
    OdDgHatchPatternEntry e;
    e.type = OdDgHatchPatternEntry::kLinear;
    OdSmartPtr<OdDgHatchPattern> pattern = createHatchPattern(OdDgHatchPattern::kLinearPattern);
    odDgPatternValues(pattern.get())->setSpacing(spacing);
    // The entry needs its own reference to the pattern, because the local pointer gives up its
    // reference when the lambda returns.
    e.pattern = OdRxObjectPtr(pattern.get());
    return e;
  };
  // The cast is unchecked and holds because the entries read here were all made by `linear`.
  auto spacingOf = [](const OdDgHatchPatternEntry* e) {
    return odDgPatternValues(static_cast<OdDgHatchPattern*>(e->pattern.get()))->getSpacing();
  };
  // A shape keeps one pattern, a multiline one per pattern it is given.
  OdSmartPtr<OdDgShape2d> shape = OdDgShape2d::createObject();
  OdSmartPtr<OdDgMultiline> multiline = OdDgMultiline::createObject();
  for (double spacing : {1.0, 2.0})
  {
    odDgV7SetHatchPattern(shape.get(), linear(spacing));
    odDgV7SetHatchPattern(multiline.get(), linear(spacing));
  }
  // The second pattern replaced the first on the shape, so only the spacing 2 remains, while the
  // multiline keeps both in the order given.
  ASSERT_EQ(1u, shape->getHatchPatternCount());
  EXPECT_EQ(2.0, spacingOf(shape->getHatchPatternAt(0)));
  ASSERT_EQ(2u, multiline->getHatchPatternCount());
  EXPECT_EQ(1.0, spacingOf(multiline->getHatchPatternAt(0)));
  EXPECT_EQ(2.0, spacingOf(multiline->getHatchPatternAt(1)));
  // The multiline's own setter joins too; the same element seen as any
  // graphics element has the one pattern it is given.
  EXPECT_TRUE(multiline->setHatchPattern(linear(3.0)));
  ASSERT_EQ(3u, multiline->getHatchPatternCount());
  EXPECT_EQ(3.0, spacingOf(multiline->getHatchPatternAt(2)));
  // The type of the pointer picks the setter: called through the base class, the same object that
  // had gathered three patterns is cut back to the new one. Changing a variable's type can
  // therefore change the result.
  OdDgGraphicsElement* asGraphics = multiline.get();
  EXPECT_TRUE(asGraphics->setHatchPattern(linear(4.0)));
  ASSERT_EQ(1u, multiline->getHatchPatternCount());
  EXPECT_EQ(4.0, spacingOf(multiline->getHatchPatternAt(0)));
  // An element that takes no patterns stays as it is.
  OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
  odDgV7SetHatchPattern(line.get(), linear(1.0));
  // The pattern is dropped without an error, so a caller learns of it only from the count.
  EXPECT_EQ(0u, line->getHatchPatternCount());
  // A missing element is refused, unlike an element that merely takes no patterns.
  EXPECT_EQ(eInvalidInput, codeOf([&] { odDgV7SetHatchPattern(nullptr, linear(1.0)); }));
}
