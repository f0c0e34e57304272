// The annotation-scale rules, model scale factors, deviation under a model
// transform, level translation, owner search and the guarded traits and
// model-id setters that elements use while they draw.
#include <gtest/gtest.h>

#include <functional>

#include <cmath>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "cells/DgAnnotationCells.h"
#include "cells/DgCellHeaderElements.h"
#include "symbology/DgDrawUtilities.h"
#include "extensions/DgExtensionClasses.h"
#include "linkages/DgLinkageKinds.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "OdGeMatrix3d.h"
#include "OdRxObjectImpl.h"

namespace
{
// Creates the object through its class descriptor. The smart pointer takes its own reference
// before the temporary returned by create() is destroyed.
template <class T> OdSmartPtr<T> make()
{
  return OdSmartPtr<T>(T::desc()->create().get());
}

// `extra`: the drawing data's extra switches (bit 3 switches annotation
// scaling off).
OdGiAuxDataForDgDatabasePtr auxData(double scale, OdUInt8 extra = 0)
{
  OdGiAuxDataForDgDatabasePtr a = OdRxObjectImpl<OdGiAuxDataForDgDatabase>::createObject();
  a->setScale(scale);
  a->setExtraSwitches(extra);
  return a;
}

// Traits that carry drawing data, as a vectorizer's do.
class AuxTraits : public OdGiDummySubEntityTraits
{
public:
  OdGiAuxiliaryDataPtr aux;
  OdGiAuxiliaryData* auxData() const override { return aux.get(); }
};

class AuxDraw : public dgntest::RecordingDraw
{
public:
  // Mutable because subEntityTraits() is const but has to return a reference the caller can
  // change.
  mutable AuxTraits traits;
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
};

class DrawUtilities : public dbtest::FreshDatabase
{
protected:
  OdDgModel* model() { return db->modelAt(0); }
  // An annotative 3D annotation cell of scale `s` in the default model.
  OdSmartPtr<OdDgAnnotationCellHeader3d> annotativeCell(double s)
  {
    // The cell joins the model before it gets its scale, since the scale rules look at the owning
    // model as well. The two checks stop a cell that did not become annotative from passing
    // unnoticed in the tests.
    OdSmartPtr<OdDgAnnotationCellHeader3d> c = make<OdDgAnnotationCellHeader3d>();
    db->addElement(c.get(), 0, db->getDefaultModelId());
    EXPECT_EQ(c->setAnnotationScale(s), eOk);
    EXPECT_TRUE(c->isAnnotative());
    return c;
  }
};
} // namespace

TEST_F(DrawUtilities, DrawAnnotationScaleComesFromTheDrawingData)
{
  ASSERT_NE(model(), nullptr);
  // The cell's own scale is 2, a value that no check below expects, so a result of 2 would reveal
  // that the cell was consulted instead of the drawing data.
  OdSmartPtr<OdDgAnnotationCellHeader3d> t = annotativeCell(2.0);
  // Outside a model, and without drawing data: 1.
  EXPECT_EQ(OdDgGraphicsElement::getDrawAnnotationScale(make<OdDgText3d>().get(), nullptr), 1.0);
  EXPECT_EQ(OdDgGraphicsElement::getDrawAnnotationScale(t.get(), nullptr), 1.0);
  EXPECT_EQ(OdDgGraphicsElement::getDrawAnnotationScale(nullptr, nullptr), 1.0);

  // A scale of 0 or 1e-11 counts as none and gives 1. With 0x8 the 5.0 is ignored, while 0x7 sets
  // only the three lower bits and leaves the scale in force.
  struct Case
  {
    double scale;
    OdUInt8 flags;
    double expected;
  } cases[] = {{3.0, 0, 3.0}, {0.0, 0, 1.0}, {1e-11, 0, 1.0}, {5.0, 0x8, 1.0}, {5.0, 0x7, 5.0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.scale);
    db->setAuxData(auxData(c.scale, c.flags).get());
    EXPECT_EQ(OdDgGraphicsElement::getDrawAnnotationScale(t.get(), nullptr), c.expected);
  }

  // A context's own data wins; a context without data takes the chain's
  // away as well.
  db->setAuxData(auxData(3.0).get());
  AuxDraw draw;
  // The database still offers 3.0, so 6.0 can only have come from the context.
  draw.traits.aux = auxData(6.0);
  EXPECT_EQ(OdDgGraphicsElement::getDrawAnnotationScale(t.get(), &draw), 6.0);
  draw.traits.aux.release();
  // There is no fallback to the database's 3.0 once a context is passed: its missing data means 1.
  EXPECT_EQ(OdDgGraphicsElement::getDrawAnnotationScale(t.get(), &draw), 1.0);
}

TEST_F(DrawUtilities, UsesAnnotationScaleWhenTheScalesDiffer)
{
  // The two scales are compared with a tolerance, so 2.0 and 2.0000000001 are the same. A drawing
  // scale of 0 counts as 1: an own scale of 1 then matches it, and an own scale of 3 does not.
  struct Case
  {
    double own;
    double drawing;
    bool expected;
  } cases[] = {{2.0, 2.0000000001, false}, {2.0, 4.0, true}, {1.0, 0.0, false}, {3.0, 0.0, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.own << " vs " << c.drawing);
    OdSmartPtr<OdDgAnnotationCellHeader3d> t = annotativeCell(c.own);
    db->setAuxData(auxData(c.drawing).get());
    EXPECT_EQ(OdDgGraphicsElement::usesAnnotationScale(t.get(), nullptr), c.expected);
  }
  OdSmartPtr<OdDgAnnotationCellHeader3d> t = annotativeCell(2.0);
  db->setAuxData(auxData(4.0, 0x8).get());
  EXPECT_FALSE(OdDgGraphicsElement::usesAnnotationScale(t.get(), nullptr)); // scaling switched off
  // Missing data is not the same as a scale of 0. The latter would count as 1 and differ from the
  // cell's 2.0, but without data the answer is false whatever the cell's scale.
  db->setAuxData(nullptr);
  EXPECT_FALSE(OdDgGraphicsElement::usesAnnotationScale(t.get(), nullptr)); // no drawing data
  db->setAuxData(auxData(4.0).get());
  EXPECT_TRUE(OdDgGraphicsElement::usesAnnotationScale(t.get(), nullptr));
  // Annotation cells count for the scale, never for the flag test.
  EXPECT_FALSE(OdDgGraphicsElement::hasAnnotationFlag(t.get()));
  // A model that switches annotation off.
  model()->setFlagBit12(true);
  EXPECT_FALSE(OdDgGraphicsElement::usesAnnotationScale(t.get(), nullptr));
  // Clearing the bit and asking again shows that the flag alone caused the false answer, and
  // leaves the model ready for the checks that follow.
  model()->setFlagBit12(false);
  EXPECT_TRUE(OdDgGraphicsElement::usesAnnotationScale(t.get(), nullptr));
  t->setAnnotative(false);
  EXPECT_FALSE(OdDgGraphicsElement::usesAnnotationScale(t.get(), nullptr));
  // A text that is not annotative.
  OdSmartPtr<OdDgText3d> text = make<OdDgText3d>();
  // The text sits in the same model, with drawing data of scale 4 in force, so the false answers
  // come from the text itself and not from its surroundings.
  db->addElement(text.get(), 0, db->getDefaultModelId());
  EXPECT_FALSE(OdDgGraphicsElement::hasAnnotationFlag(text.get()));
  EXPECT_FALSE(OdDgGraphicsElement::usesAnnotationScale(text.get(), nullptr));
  // Lines never draw annotative; null neither.
  OdSmartPtr<OdDgLine3d> line = make<OdDgLine3d>();
  db->addElement(line.get(), 0, db->getDefaultModelId());
  EXPECT_FALSE(OdDgGraphicsElement::usesAnnotationScale(line.get(), nullptr));
  EXPECT_FALSE(OdDgGraphicsElement::hasAnnotationFlag(line.get()));
  EXPECT_FALSE(OdDgGraphicsElement::usesAnnotationScale(nullptr, nullptr));
  EXPECT_FALSE(OdDgGraphicsElement::hasAnnotationFlag(nullptr));
}

TEST_F(DrawUtilities, ModelScaleFactorByFlags)
{
  OdDgModel* m = model();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(getModelScaleFactor(nullptr), 1.0);
  // An object that is not a model counts like null and gives 1.
  EXPECT_EQ(getModelScaleFactor(make<OdDgLine3d>().get()), 1.0);

  m->setAnnotationScale(50.0);
  m->setLineStyleScale(0.0);
  // In this mode the factor is the product of the two scales: 50 × 1 while the line style scale is
  // 0, then 50 × 2 = 100.
  m->setLineStyleScaleTimesAnnotationScale(true);
  EXPECT_EQ(getModelScaleFactor(m), 50.0); // a zero line style scale counts 1
  m->setLineStyleScale(2.0);
  EXPECT_EQ(getModelScaleFactor(m), 100.0);
  m->setLineStyleScaleTimesAnnotationScale(false);
  // In this mode the annotation scale is used by itself, so the line style scale of 2 that is
  // still set has no effect. The other flag is cleared first so that one mode is tested at a time.
  m->setLineStyleScaleIsAnnotationScale(true);
  EXPECT_EQ(getModelScaleFactor(m), 50.0);
  m->setLineStyleScaleIsAnnotationScale(false);
  // With both flags clear the model's own line style scale is the factor, and the annotation scale
  // of 50 is left out.
  EXPECT_EQ(getModelScaleFactor(m), 2.0);
  // Neither bit and no scale: the database's line style scale, else 1.
  m->setLineStyleScale(0.0);
  // The database value is read instead of assumed, and a value within 1e-10 of zero counts as
  // unset.
  const double fromDb = db->getLineStyleScale();
  EXPECT_EQ(getModelScaleFactor(m), std::fabs(fromDb) <= 1e-10 ? 1.0 : fromDb);
}

TEST_F(DrawUtilities, DeviationShrinksWithTheSmallestAxisScale)
{
  // Without a drawing context there is nothing to ask for a deviation, and the result is 1.
  EXPECT_EQ(computeScaledDeviation(nullptr, kOdGiMaxDevForCurve, OdGePoint3d()), 1.0);
  dgntest::RecordingDraw draw;
  draw.setDeviation(0.1);
  EXPECT_DOUBLE_EQ(computeScaledDeviation(&draw, kOdGiMaxDevForCurve, OdGePoint3d()), 0.1);
  // A default matrix is the identity, so only the three axis scales change. The smallest, 0.5,
  // decides: 0.1 × 0.5 = 0.05. The tolerance thus becomes tighter, and the larger factors 2 and 3
  // do not loosen it.
  OdGeMatrix3d scaling;
  scaling.entry[0][0] = 2.0;
  scaling.entry[1][1] = 3.0;
  scaling.entry[2][2] = 0.5;
  draw.geometry().pushModelTransform(scaling);
  EXPECT_DOUBLE_EQ(computeScaledDeviation(&draw, kOdGiMaxDevForCurve, OdGePoint3d()), 0.05);
}

TEST_F(DrawUtilities, LevelsTranslateThroughTheOverrides)
{
  // Ids of other objects serve as levels here, because the translation is a lookup by id.
  const OdDgElementId a = db->getDefaultModelId();
  const OdDgElementId b = db->getActiveViewGroupId();
  OdDgElementId level = a;
  // Without drawing data, or with data that has no overrides, the id comes back unchanged.
  EXPECT_EQ(translateIdForDrawing(level, nullptr), level);
  OdGiAuxDataForDgDatabasePtr aux = auxData(1.0);
  EXPECT_EQ(translateIdForDrawing(level, aux.get()), level);
  OdGiLayerOverridesForDgDatabasePtr overrides = OdRxObjectImpl<OdGiLayerOverridesForDgDatabase>::createObject();
  OdSmartPtr<OdDgLine3d> line = make<OdDgLine3d>();
  const OdDgElementId other = db->addElement(line.get(), 0, a);
  overrides->set(level, other);
  aux->setLayerOverrides(overrides.get());
  EXPECT_EQ(translateIdForDrawing(level, aux.get()), other);
  // The id is a value in the table but not a key, so it is returned as it is.
  EXPECT_EQ(translateIdForDrawing(other, aux.get()), other); // a miss
  (void)b;
}

TEST_F(DrawUtilities, TopOwnerAndModelIdsDownTheTree)
{
  // The tree under test: cell holds member and inner, and inner holds deep, which puts deep two
  // levels below the top.
  OdSmartPtr<OdDgCellHeader3d> cell = make<OdDgCellHeader3d>();
  db->addElement(cell.get(), 0, db->getDefaultModelId());
  OdSmartPtr<OdDgLine3d> member = make<OdDgLine3d>();
  cell->add(member.get());
  OdSmartPtr<OdDgCellHeader3d> inner = make<OdDgCellHeader3d>();
  cell->add(inner.get());
  OdSmartPtr<OdDgLine3d> deep = make<OdDgLine3d>();
  inner->add(deep.get());
  // Nothing here holds a graphics node: no owner is the top owner.
  EXPECT_TRUE(OdDgGraphicsElement::getTopOwnerId(cell.get()).isNull());
  EXPECT_TRUE(OdDgGraphicsElement::getTopOwnerId(deep.get()).isNull());
  EXPECT_TRUE(OdDgGraphicsElement::getTopOwnerId(nullptr).isNull());

  const OdDgElementId someModel = db->getDefaultModelId();
  // This cell is never added to the database, yet it can still be given a model id.
  OdSmartPtr<OdDgCellHeader3d> loose = make<OdDgCellHeader3d>();
  OdDgElement::setModelIdRecursive(cell.get(), OdDgElementId()); // null id: nothing
  OdDgElement::setModelIdRecursive(nullptr, someModel);
  OdDgElement::setModelIdRecursive(cell.get(), someModel);
  // The whole tree is checked, since a walk that stopped at the direct components would miss deep.
  for (OdDgElement* e : {static_cast<OdDgElement*>(cell.get()), static_cast<OdDgElement*>(member.get()),
                         static_cast<OdDgElement*>(inner.get()), static_cast<OdDgElement*>(deep.get())})
    EXPECT_EQ(e->getRootModelId(), someModel);
  OdDgElement::setModelIdRecursive(loose.get(), someModel);
  EXPECT_EQ(loose->getRootModelId(), someModel);
}

TEST_F(DrawUtilities, AComplexComponentTakesItsNewOwnersModelDownItsWholeTree)
{
  OdSmartPtr<OdDgCellHeader3d> outer = make<OdDgCellHeader3d>();
  db->addElement(outer.get(), 0, db->getDefaultModelId());
  // A cell in the database but in no model yet, whose member still names
  // another model (as one brought over from elsewhere does).
  OdSmartPtr<OdDgCellHeader3d> inner = make<OdDgCellHeader3d>();
  // The null owner id puts the cell in the database without giving it a model.
  db->addElement(inner.get(), 0, OdDgElementId());
  OdSmartPtr<OdDgLine3d> deep = make<OdDgLine3d>();
  inner->add(deep.get());
  const OdDgElementId elsewhere = db->getActiveViewGroupId();
  ASSERT_FALSE(elsewhere.isNull());
  // Plants an id that differs from the default model's. The assertion below makes sure it took
  // hold, as otherwise the test could pass without anything being replaced.
  deep->storeModelId(elsewhere);
  ASSERT_EQ(deep->getRootModelId(), elsewhere);

  // Adding the cell to its new owner has to replace the model id in the added cell and also the
  // one already stored in its member. Filling in only the null ids would leave deep pointing
  // elsewhere.
  outer->add(inner.get());
  EXPECT_EQ(inner->getRootModelId(), db->getDefaultModelId());
  EXPECT_EQ(deep->getRootModelId(), db->getDefaultModelId());
}

TEST_F(DrawUtilities, TraitsColourUnlessLocked)
{
  // Null traits are accepted and ignored.
  setTraitsColorUnlessLocked(5, nullptr);
  OdGiDummySubEntityTraits traits;
  traits.setColor(1);
  setTraitsColorUnlessLocked(5, &traits);
  EXPECT_EQ(traits.color(), 5);
  traits.setLockFlags(0x1);
  // Bit 0x1 locks the colour, so the 5 set before remains.
  setTraitsColorUnlessLocked(7, &traits);
  EXPECT_EQ(traits.color(), 5);
  // Bit 0x10 belongs to the layer, so the colour can be set again.
  traits.setLockFlags(0x10);
  setTraitsColorUnlessLocked(7, &traits);
  EXPECT_EQ(traits.color(), 7);
}

TEST_F(DrawUtilities, EachGuardedTraitsSetterHonoursItsOwnLockBitOnly)
{
  // The stub only has to be a recognisable pointer value that the line type and layer checks can
  // compare with.
  OdDbStub* const someStub = reinterpret_cast<OdDbStub*>(db->getDefaultModelId().stub());
  const OdCmEntityColor red(255, 0, 0);
  // Each case pairs a setter with its lock bit and with a test for whether the value arrived.
  struct Case
  {
    const char* what;
    OdUInt32 lock;
    std::function<void(OdGiSubEntityTraits*)> set;
    std::function<bool(const OdGiSubEntityTraits&)> changed;
  } cases[] = {
    {"true colour", 0x1, [&](OdGiSubEntityTraits* t) { setTraitsTrueColorUnlessLocked(red, t); },
     [&](const OdGiSubEntityTraits& t) { return t.trueColor() == red; }},
    {"line weight", 0x2, [](OdGiSubEntityTraits* t) { setTraitsLineWeightUnlessLocked(35, t); },
     [](const OdGiSubEntityTraits& t) { return t.lineWeight() == 35; }},
    {"line type", 0x4, [&](OdGiSubEntityTraits* t) { setTraitsLineTypeUnlessLocked(someStub, t); },
     [&](const OdGiSubEntityTraits& t) { return t.lineType() == someStub; }},
    {"layer", 0x10, [&](OdGiSubEntityTraits* t) { setTraitsLayerUnlessLocked(someStub, t); },
     [&](const OdGiSubEntityTraits& t) { return t.layer() == someStub; }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    c.set(nullptr); // no traits: nothing
    for (OdUInt32 lock : {0x0u, 0x1u, 0x2u, 0x4u, 0x10u})
    {
      // Fresh traits for every combination, so a value set under one lock cannot make the next
      // check pass.
      OdGiDummySubEntityTraits traits;
      traits.setLockFlags(lock);
      c.set(&traits);
      // The value must arrive under every lock except the setter's own. Line weight, for example,
      // changes under 0x0, 0x1, 0x4 and 0x10 and stays as it was under 0x2.
      EXPECT_EQ(c.changed(traits), lock != c.lock) << "lock flags " << lock;
    }
  }
}

namespace
{
// A B-rep linkage's data: kind 4, body mode 2 (a solid), the scale.
std::vector<OdUInt8> brepData(double scale)
{
  // Two little-endian 16-bit words come first, then the eight bytes of the double in the machine's
  // own byte order, 12 bytes in total.
  std::vector<OdUInt8> d = {4, 0, 2, 0};
  const OdUInt8* p = reinterpret_cast<const OdUInt8*>(&scale);
  d.insert(d.end(), p, p + 8);
  return d;
}

// Returns the scale stored in the n-th B-rep linkage, or -1 if there is none there or it is of
// another class. The scales used in these tests are not negative, so -1 cannot be mistaken for
// one.
double brepScaleAt(const OdDgElement& e, std::size_t n)
{
  OdDgAttributeLinkagePtr l = odDgLinkageAt(e, OdDgBrepLinkage::kPrimaryId, n);
  const OdDgBrepLinkage* b = dynamic_cast<const OdDgBrepLinkage*>(l.get());
  return b ? b->getValue() : -1.0;
}
} // namespace

TEST_F(DrawUtilities, BRepCellsRescaleTheirBodyAndTransformation)
{
  OdSmartPtr<OdDgCellHeader3d> solid = make<OdDgCellHeader3d>();
  db->addElement(solid.get(), 0, db->getDefaultModelId());
  const std::vector<OdUInt8> a = brepData(3.0), b = brepData(5.0);
  // Two linkages with different scales, 3 and 5, so that the result tells which one survived.
  ASSERT_EQ(solid->addRawLinkage(OdDgBrepLinkage::kPrimaryId, a.data(), a.size()), eOk);
  ASSERT_EQ(solid->addRawLinkage(OdDgBrepLinkage::kPrimaryId, b.data(), b.size()), eOk);
  // Starts from a units factor unlike the ones passed below, so the change to 0.5 is visible.
  solid->setUnitsFactor(2.0);
  const OdGeMatrix3d before = solid->getTransformation();

  // A factor of 1 leaves the linkages, not the transformation or units.
  applyBRepCellScale(solid.get(), 1.0, 0.5);
  // The last argument becomes the units factor even when the scale is 1, and both linkages stay.
  EXPECT_EQ(solid->linkages().count(OdDgBrepLinkage::kPrimaryId), 2u);
  EXPECT_EQ(solid->getUnitsFactor(), 0.5);
  EXPECT_TRUE(solid->getTransformation().isEqualTo(before * OdGeMatrix3d::scaling(2.0)));

  // Two linkages: the first stays, scaled.
  applyBRepCellScale(solid.get(), 2.0, 0.5);
  ASSERT_EQ(solid->linkages().count(OdDgBrepLinkage::kPrimaryId), 1u);
  // The survivor is the first linkage, 3 × 2 = 6. Had the second one been kept, the value would be
  // 10.
  EXPECT_EQ(brepScaleAt(*solid, 0), 6.0);

  // A stored scale of 0 becomes the factor.
  solid->removeLinkages(OdDgBrepLinkage::kPrimaryId);
  const std::vector<OdUInt8> zero = brepData(0.0);
  ASSERT_EQ(solid->addRawLinkage(OdDgBrepLinkage::kPrimaryId, zero.data(), zero.size()), eOk);
  applyBRepCellScale(solid.get(), 4.0, 1.0);
  EXPECT_EQ(brepScaleAt(*solid, 0), 4.0);
}

TEST_F(DrawUtilities, PlainCellsPassTheScaleToTheirComponents)
{
  // The outer cell has no B-rep linkage, and its component has one, so the call on the outer cell
  // has to be handed down to take effect.
  OdSmartPtr<OdDgCellHeader3d> outer = make<OdDgCellHeader3d>();
  db->addElement(outer.get(), 0, db->getDefaultModelId());
  OdSmartPtr<OdDgCellHeader3d> solid = make<OdDgCellHeader3d>();
  outer->add(solid.get());
  const std::vector<OdUInt8> a = brepData(3.0);
  ASSERT_EQ(solid->addRawLinkage(OdDgBrepLinkage::kPrimaryId, a.data(), a.size()), eOk);
  applyBRepCellScale(outer.get(), 2.0, 0.25);
  EXPECT_EQ(outer->getUnitsFactor(), 1.0); // no body: unchanged
  EXPECT_FALSE(outer->hasLinkage(OdDgBrepLinkage::kPrimaryId));
  // Both arguments reach the component unchanged: its units factor becomes 0.25 and its stored
  // scale 3 × 2 = 6.
  EXPECT_EQ(solid->getUnitsFactor(), 0.25);
  EXPECT_EQ(brepScaleAt(*solid, 0), 6.0);

  // Other kinds are left alone.
  OdSmartPtr<OdDgLine3d> line = make<OdDgLine3d>();
  // A line is neither rescaled nor given a linkage, and a null element is accepted.
  applyBRepCellScale(line.get(), 2.0, 0.25);
  EXPECT_EQ(line->getUnitsFactor(), 1.0);
  EXPECT_FALSE(line->hasLinkage(OdDgBrepLinkage::kPrimaryId));
  applyBRepCellScale(nullptr, 2.0, 0.25);
}
