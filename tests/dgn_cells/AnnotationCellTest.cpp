// Annotation cells keep their scale in the X-attribute of handler
// 0x57020000, apply a new scale as a scaling about their origin, and draw
// scaled by the model's annotation scale over their own. The annotative
// object extension reaches every annotative class through one interface.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "../dgn_testkit/DgAnnotationDraw.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "elements/DgElement.h"
#include "elements/DgGraphicsElementPE.h"
#include "module/DgModule.h"
#include "elements/DgOverrules.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "cells/DgAnnotationCells.h"
#include "cells/DgCellHeaderElements.h"
#include "detailing/DgDetailingSymbol.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "cells/DgSharedCellElements.h"
#include "dimensions/DgDimensionFamily.h"
#include "texttables/DgTableElement.h"

namespace
{
constexpr OdUInt32 kHandler = 0x57020000;

OdDgByteArray doubleBytes(double v)
{
  OdDgByteArray b(8);
  std::memcpy(b.data(), &v, 8);
  return b;
}

double storedScale(const OdDgElement& e)
{
  const std::vector<OdDgXAttributeEntry> x = e.getXAttributes(kHandler);
  if (x.size() != 1 || x[0].data.size() != 8)
    return -1.0;
  double v;
  std::memcpy(&v, x[0].data.data(), 8);
  return v;
}

// Catches the transformation an annotation cell asks for, so that the test
// sees the scaling whatever the cell's own record does with it.
class CatchTransform : public OdDgTransformOverrule
{
public:
  std::vector<OdGeMatrix3d> seen;
  bool isApplicable(const OdRxObject*) const override { return true; }
  OdResult transformBy(OdDgElement*, const OdGeMatrix3d& m) override
  {
    seen.push_back(m);
    return eOk;
  }
};

class DgAnnotationCells : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdSmartPtr<OdDgAnnotationCellHeader2d> cell = OdRxObjectImpl<OdDgAnnotationCellHeader2d>::createObject();
};
} // namespace

TEST_F(DgAnnotationCells, ANewCellIsNotAnnotativeAndTakesAScaleAsAScaling)
{
  EXPECT_FALSE(cell->isAnnotative());
  EXPECT_EQ(cell->getAnnotationScale(), 1.0);
  EXPECT_FALSE(cell->hasXAttribute(kHandler));

  auto caught = OdRxObjectImpl<CatchTransform>::createObject();
  OdRxOverrule::addOverrule(OdDgAnnotationCellHeader2d::desc(), caught.get());
  OdRxOverrule::setIsOverruling(true);
  const OdResult r = cell->setAnnotationScale(2.0);
  const OdResult again = cell->setAnnotationScale(2.0); // factor 1: no transform
  const OdResult half = cell->setAnnotationScale(1.0);
  OdRxOverrule::setIsOverruling(false);
  OdRxOverrule::removeOverrule(OdDgAnnotationCellHeader2d::desc(), caught.get());

  EXPECT_EQ(r, eOk);
  EXPECT_EQ(again, eOk);
  EXPECT_EQ(half, eOk);
  ASSERT_EQ(caught->seen.size(), 2u);
  const OdGePoint3d origin = cell->getOrigin();
  EXPECT_TRUE(caught->seen[0].isEqualTo(OdGeMatrix3d::scaling(2.0, origin)));
  EXPECT_TRUE(caught->seen[1].isEqualTo(OdGeMatrix3d::scaling(0.5, origin)));
  EXPECT_TRUE(cell->isAnnotative());
  EXPECT_EQ(cell->getAnnotationScale(), 1.0);
  EXPECT_EQ(storedScale(*cell), 1.0);
}

TEST_F(DgAnnotationCells, ScalesThatAreNotAboveZeroChangeNothing)
{
  for (double bad : {0.0, -2.0, double(NAN), double(INFINITY)})
  {
    EXPECT_EQ(cell->setAnnotationScale(bad), eInvalidInput) << bad;
    EXPECT_FALSE(cell->isAnnotative());
    EXPECT_EQ(cell->getAnnotationScale(), 1.0);
    EXPECT_FALSE(cell->hasXAttribute(kHandler));
  }
}

TEST_F(DgAnnotationCells, AStoredScaleIsReadAndSwitchingOffKeepsIt)
{
  cell->addXAttribute(kHandler, 1, doubleBytes(0.5));
  OdSmartPtr<OdDgAnnotationCellHeader2d> read = OdRxObjectImpl<OdDgAnnotationCellHeader2d>::createObject();
  read->copyRecordFrom(*cell);
  EXPECT_TRUE(read->isAnnotative());
  EXPECT_EQ(read->getAnnotationScale(), 0.5);
  read->setAnnotative(false);
  EXPECT_FALSE(read->isAnnotative());
  EXPECT_EQ(read->getAnnotationScale(), 0.5);
  // Not annotative: nothing stored.
  EXPECT_FALSE(read->hasXAttribute(kHandler));
  read->setAnnotative(true);
  EXPECT_EQ(storedScale(*read), 0.5);
}

TEST_F(DgAnnotationCells, UnusableStoredDoublesReadAsZero)
{
  OdUInt64 nanBits = 0x7FF8000000000000ull, tiny = 1;
  for (OdUInt64 bits : {nanBits, tiny})
  {
    OdDgByteArray b(8);
    std::memcpy(b.data(), &bits, 8);
    OdSmartPtr<OdDgAnnotationCellHeader2d> c = OdRxObjectImpl<OdDgAnnotationCellHeader2d>::createObject();
    c->addXAttribute(kHandler, 1, b);
    OdSmartPtr<OdDgAnnotationCellHeader2d> read = OdRxObjectImpl<OdDgAnnotationCellHeader2d>::createObject();
    read->copyRecordFrom(*c);
    EXPECT_TRUE(read->isAnnotative());
    EXPECT_EQ(read->getAnnotationScale(), 0.0);
  }
}

TEST_F(DgAnnotationCells, ACellOpenForReadRefusesEveryChange)
{
  cell->setOpenMode(kDgForRead);
  auto code = [](const std::function<void()>& f) {
    try
    {
      f();
    }
    catch (const OdError& e)
    {
      return e.code();
    }
    return eOk;
  };
  EXPECT_EQ(code([&] { cell->setAnnotationScale(3.0); }), eNotOpenForWrite);
  EXPECT_EQ(code([&] { cell->setAnnotative(true); }), eNotOpenForWrite);
  EXPECT_FALSE(cell->isAnnotative());
  EXPECT_FALSE(cell->hasXAttribute(kHandler));
}

TEST_F(DgAnnotationCells, TheExtensionReachesEachAnnotativeClass)
{
  auto pe = OdDgAnnotativeObjectPE::cast(cell.get());
  ASSERT_FALSE(pe.isNull());
  EXPECT_FALSE(pe->isAnnotative(nullptr));
  EXPECT_EQ(pe->getAnnotationScale(nullptr), 1.0);
  // An annotation cell takes the scale whether or not it is annotative.
  pe->setAnnotationScale(cell.get(), 3.0);
  EXPECT_TRUE(pe->isAnnotative(cell.get()));
  EXPECT_EQ(pe->getAnnotationScale(cell.get()), 3.0);
  pe->setAnnotative(cell.get(), false);
  EXPECT_FALSE(cell->isAnnotative());

  // A text that is not annotative keeps its scale.
  OdSmartPtr<OdDgText2d> text = OdRxObjectImpl<OdDgText2d>::createObject();
  auto textPe = OdDgAnnotativeObjectPE::cast(text.get());
  ASSERT_FALSE(textPe.isNull());
  ASSERT_FALSE(textPe->isAnnotative(text.get()));
  const double before = textPe->getAnnotationScale(text.get());
  textPe->setAnnotationScale(text.get(), before * 2 + 1);
  EXPECT_EQ(textPe->getAnnotationScale(text.get()), before);

  // Other graphic classes are not annotative.
  OdSmartPtr<OdDgLine2d> line = OdRxObjectImpl<OdDgLine2d>::createObject();
  auto linePe = OdDgAnnotativeObjectPE::cast(line.get());
  if (!linePe.isNull())
  {
    EXPECT_FALSE(linePe->isAnnotative(line.get()));
    EXPECT_EQ(linePe->getAnnotationScale(line.get()), 1.0);
    linePe->setAnnotationScale(line.get(), 5.0);
  }
  EXPECT_TRUE(OdDgAnnotativeObjectPE::cast(OdDgModel::desc()->create().get()).get() != nullptr);
}

TEST_F(DgAnnotationCells, DetailingSymbolsAndReferencesAnswerThroughTheirOwnAnnotationValues)
{
  struct Case
  {
    const char* label;
    OdRxClass* cls;
  } symbols[] = {{"title text 2d", OdDgTitleText2d::desc()},         {"section marker 3d", OdDgSectionMarker3d::desc()},
                 {"arrow marker 2d", OdDgArrowMarker2d::desc()},    {"detail marker 3d", OdDgDetailMarker3d::desc()}};
  for (const Case& c : symbols)
  {
    SCOPED_TRACE(c.label);
    ASSERT_NE(c.cls, nullptr);
    OdDgElementPtr e = OdDgElement::cast(c.cls->create().get());
    auto pe = OdDgAnnotativeObjectPE::cast(e.get());
    ASSERT_FALSE(pe.isNull());
    EXPECT_FALSE(pe->isAnnotative(e.get()));
    EXPECT_EQ(pe->getAnnotationScale(e.get()), 1.0);
    // Not annotative: a new scale is not taken.
    pe->setAnnotationScale(e.get(), 4.0);
    EXPECT_FALSE(pe->isAnnotative(e.get()));
    EXPECT_EQ(storedScale(*e), -1.0);
    // Switched on, the symbol takes scales from then on, kept in its own
    // settings: it never carries the annotation-cell X-attribute, which
    // would make it an annotation cell when read back.
    pe->setAnnotative(e.get(), true);
    EXPECT_TRUE(pe->isAnnotative(e.get()));
    pe->setAnnotationScale(e.get(), 4.0);
    EXPECT_EQ(pe->getAnnotationScale(e.get()), 4.0);
    EXPECT_EQ(odDgDetailingSymbolInterfaceOf(e.get())->getAnnotationScale(), 4.0);
    EXPECT_EQ(storedScale(*e), -1.0);
    pe->setAnnotative(e.get(), false);
    EXPECT_FALSE(pe->isAnnotative(e.get()));
    EXPECT_EQ(storedScale(*e), -1.0);
  }

  // A shared cell reference answers through its own accessors: switched on
  // it takes the scale, switched off it does not.
  OdDgElementPtr ref = OdDgElement::cast(OdDgSharedCellReference::desc()->create().get());
  OdDgSharedCellReference* r = dynamic_cast<OdDgSharedCellReference*>(ref.get());
  ASSERT_NE(r, nullptr);
  auto pe = OdDgAnnotativeObjectPE::cast(ref.get());
  ASSERT_FALSE(pe.isNull());
  EXPECT_FALSE(pe->isAnnotative(ref.get()));
  pe->setAnnotationScale(ref.get(), 2.0);
  EXPECT_EQ(pe->getAnnotationScale(ref.get()), 1.0);
  pe->setAnnotative(ref.get(), true);
  EXPECT_EQ(pe->isAnnotative(ref.get()), r->isAnnotative());
  ASSERT_TRUE(r->isAnnotative());
  pe->setAnnotationScale(ref.get(), 2.0);
  EXPECT_EQ(pe->getAnnotationScale(ref.get()), r->getAnnotationScale());
  EXPECT_EQ(r->getAnnotationScale(), 2.0);
}

// Dimensions and tables answer through their own annotation switch and
// scale, and take a new scale only while the switch is on.
TEST_F(DgAnnotationCells, DimensionsAndTablesAnswerThroughTheirOwnAnnotationValues)
{
  OdDgElementPtr dim = OdDgElement::cast(OdDgDimSizeArrow::desc()->create().get());
  OdDgTableElementPtr table = OdDgTableElement::createObject();
  table->insertRow(0);
  table->insertColumn(0);
  table->setAnnotationScaleFlag(false);
  struct Case
  {
    const char* label;
    OdDgElement* element;
    std::function<bool()> ownFlag;
    std::function<double()> ownScale;
  } cases[] = {
      {"dimension", dim.get(), [&] { return OdDgDimension::cast(dim.get())->getUseAnnotationScale(); },
       [&] { return OdDgDimension::cast(dim.get())->getAnnotationScale(); }},
      {"table", table.get(), [&] { return table->getAnnotationScaleFlag(); },
       [&] { return table->getAnnotationScale(); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    auto pe = OdDgAnnotativeObjectPE::cast(c.element);
    ASSERT_FALSE(pe.isNull());
    ASSERT_FALSE(c.ownFlag());
    EXPECT_FALSE(pe->isAnnotative(c.element));
    const double before = c.ownScale();
    EXPECT_EQ(pe->getAnnotationScale(c.element), before);
    // Off: the scale is left alone.
    pe->setAnnotationScale(c.element, before * 2 + 1);
    EXPECT_EQ(c.ownScale(), before);
    pe->setAnnotative(c.element, true);
    EXPECT_TRUE(c.ownFlag());
    EXPECT_TRUE(pe->isAnnotative(c.element));
    pe->setAnnotationScale(c.element, 3.0);
    EXPECT_DOUBLE_EQ(c.ownScale(), 3.0);
    EXPECT_DOUBLE_EQ(pe->getAnnotationScale(c.element), 3.0);
    pe->setAnnotative(c.element, false);
    EXPECT_FALSE(c.ownFlag());
    EXPECT_FALSE(pe->isAnnotative(c.element));
  }
}

TEST_F(DgAnnotationCells, TheExtensionCountsReferencesButNeverDeletesItself)
{
  OdDgAnnotativeObjectPE pe;
  {
    OdSmartPtr<OdDgAnnotativeObjectPE> a(&pe), b(&pe);
    EXPECT_EQ(pe.numRefs(), 2);
  }
  EXPECT_EQ(pe.numRefs(), 0);
  pe.release(); // one release too many changes nothing
  EXPECT_EQ(pe.numRefs(), 0);
  EXPECT_FALSE(pe.isAnnotative(nullptr));
}

namespace
{
class DgAnnotationCellDraw : public DgnV8FilesFixture
{
protected:
  // The first cell of the test drawings with children and an origin off
  // the world origin, as an annotation cell with the same record, in the
  // same model.
  OdSmartPtr<OdDgAnnotationCellHeader2d> annotationCellFrom(OdDgDatabasePtr& keep)
  {
    for (const std::string& path : dgntest::v8TestFiles())
    {
      OdDgDatabasePtr db = services->createDatabase();
      db->readFile(OdString(path));
      OdSmartPtr<OdDgAnnotationCellHeader2d> found;
      db->forEachStub([&](OdDgElementStub& stub) {
        if (!found.isNull())
          return;
        OdDgElementPtr e = OdDgElementId(&stub).openObject();
        OdDgCellHeader2d* c = dynamic_cast<OdDgCellHeader2d*>(e.get());
        if (!c || c->childIds().size() < 2 || c->getOrigin().distanceTo(OdGePoint3d()) < 1.0 ||
            c->getRootModelId().isNull())
          return;
        found = OdRxObjectImpl<OdDgAnnotationCellHeader2d>::createObject();
        found->copyRecordFrom(*c);
        found->storeModelId(c->getRootModelId());
      });
      if (!found.isNull())
      {
        keep = db;
        return found;
      }
    }
    return OdSmartPtr<OdDgAnnotationCellHeader2d>();
  }
};

std::vector<OdGePoint3d> pointsOf(const dgntest::RecordingDraw& d)
{
  std::vector<OdGePoint3d> out;
  for (const dgntest::DrawnPrimitive& p : d.drawn())
    out.insert(out.end(), p.points.begin(), p.points.end());
  return out;
}
} // namespace

TEST_F(DgAnnotationCellDraw, ACellDrawsScaledByTheDrawingsScaleOverItsOwn)
{
  OdDgDatabasePtr db;
  OdSmartPtr<OdDgAnnotationCellHeader2d> cell = annotationCellFrom(db);
  if (cell.isNull())
    GTEST_SKIP() << "no 2D cell with children in the test drawings";
  OdDgModelPtr model = OdDgModel::cast(cell->getRootModelId().openObject().get());
  ASSERT_FALSE(model.isNull());

  dgntest::RecordingDraw plain;
  cell->worldDraw(&plain);
  const std::vector<OdGePoint3d> base = pointsOf(plain);
  ASSERT_FALSE(base.empty());

  cell->addXAttribute(kHandler, 1, doubleBytes(2.0));
  OdSmartPtr<OdDgAnnotationCellHeader2d> stored = OdRxObjectImpl<OdDgAnnotationCellHeader2d>::createObject();
  stored->copyRecordFrom(*cell);
  stored->storeModelId(model->elementId());
  // The drawing's annotation scale counts, not the model's own switch.
  model->setFlagBit6(false);
  const OdGiAuxiliaryDataPtr data = dgntest::annotationDrawingData(4.0);

  OdGePoint3d origin = stored->getOrigin();
  origin.z = 0.0;
  struct Case
  {
    const char* what;
    double cellScale;   // 0: stored as zero, drawn with the whole model scale
    double factor;
  } cases[] = {{"scale 2 in a drawing of 4", 2.0, 2.0}, {"scale 0", 0.0, 4.0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    stored->removeXAttributes(kHandler);
    stored->addXAttribute(kHandler, 1, doubleBytes(c.cellScale));
    OdSmartPtr<OdDgAnnotationCellHeader2d> drawn = OdRxObjectImpl<OdDgAnnotationCellHeader2d>::createObject();
    drawn->copyRecordFrom(*stored);
    drawn->storeModelId(model->elementId());
    dgntest::AnnotationDraw scaled(data.get());
    EXPECT_TRUE(drawn->worldDraw(&scaled));
    const std::vector<OdGePoint3d> points = pointsOf(scaled);
    ASSERT_EQ(points.size(), base.size());
    for (std::size_t i = 0; i < points.size(); ++i)
    {
      const OdGePoint3d expected = origin + (base[i] - origin) * c.factor;
      EXPECT_NEAR(points[i].x, expected.x, 1e-6 * (1.0 + std::fabs(expected.x)));
      EXPECT_NEAR(points[i].y, expected.y, 1e-6 * (1.0 + std::fabs(expected.y)));
    }
    // Measured, there is no drawing: only the drawing data of the cell's
    // database could ask for the scaling, and a copy outside any database
    // has none, whatever the database it came from holds. It measures as
    // the plain cell, around the unscaled drawing.
    db->setAuxData(data.get());
    OdGeExtents3d ext, plainExt;
    const OdResult measured = drawn->getGeomExtents(ext);
    db->setAuxData(nullptr);
    ASSERT_EQ(measured, eOk);
    ASSERT_EQ(drawn->OdDgCellHeader2d::subGetGeomExtents(plainExt), eOk);
    EXPECT_TRUE(ext.minPoint().isEqualTo(plainExt.minPoint()));
    EXPECT_TRUE(ext.maxPoint().isEqualTo(plainExt.maxPoint()));
    for (const OdGePoint3d& p : base)
    {
      const double tol = 1e-6 * (1.0 + p.distanceTo(OdGePoint3d()));
      EXPECT_GE(p.x, ext.minPoint().x - tol);
      EXPECT_LE(p.x, ext.maxPoint().x + tol);
      EXPECT_GE(p.y, ext.minPoint().y - tol);
      EXPECT_LE(p.y, ext.maxPoint().y + tol);
    }
  }

  // A drawing without drawing data, or with annotation scaling switched
  // off, draws the cell as it is, whatever the model's annotation flag.
  model->setFlagBit6(true);
  model->setAnnotationScale(4.0);
  dgntest::RecordingDraw off;
  stored->worldDraw(&off);
  EXPECT_EQ(pointsOf(off).size(), base.size());
  const std::vector<OdGePoint3d> offPoints = pointsOf(off);
  for (std::size_t i = 0; i < base.size(); ++i)
    EXPECT_TRUE(offPoints[i].isEqualTo(base[i]));
  const OdGiAuxiliaryDataPtr switchedOff = dgntest::annotationDrawingData(4.0, 0x8);
  dgntest::AnnotationDraw unscaled(switchedOff.get());
  stored->worldDraw(&unscaled);
  const std::vector<OdGePoint3d> unscaledPoints = pointsOf(unscaled);
  ASSERT_EQ(unscaledPoints.size(), base.size());
  for (std::size_t i = 0; i < base.size(); ++i)
    EXPECT_TRUE(unscaledPoints[i].isEqualTo(base[i]));
}
