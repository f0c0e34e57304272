// The second half of the element class table (poles to meshes) as the
// module registers it, and the teardown of element objects: every class's
// object is taken apart once, with what it holds released.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/DgElement.h"
#include "terrain/DgTerrainElements.h"
#include "registry/DgElementTypeTable.h"
#include "module/DgModule.h"
#include "elements/DgTextRecord.h"
#include "OdAnsiString.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "extensions/DgExtendedGraphicsElement.h"
#include "geometry/DgMeshElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "references/DgRasterComponentElements.h"
#include "references/DgRasterHeaderElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "module/DgElementKinds.h"

namespace
{
struct Row
{
  const char* name;
  OdRxClass* (*desc)();
  int type;
  int column;
};

const Row kConcrete[] = {
#define DG_ABSTRACT_CLASS(Name, Parent)
#define DG_ELEMENT_CLASS(Name, Parent, Type, Column) {#Name, &Name::desc, Type, Column},
#include "registry/DgElementClasses.def"
#undef DG_ELEMENT_CLASS
#undef DG_ABSTRACT_CLASS
};

std::string str(const OdString& s)
{
  return OdAnsiString(s).c_str();
}

class DgElementTable : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// A reactor whose count shows whether the elements that hold it let go.
class HeldReactor : public OdDgElementReactor
{
};
} // namespace

TEST_F(DgElementTable, AbstractBasesMakeNothingAndTheirTypesLeaveGaps)
{
  for (OdRxClass* cls : {OdDgDimension::desc(), OdDgRasterAttachmentComponent::desc(), OdDgMesh::desc()})
  {
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(cls->create().isNull()) << str(cls->name());
  }
  OdDgElementTypeTable* table = OdDgElementTypeTable::getInstance();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->lookup(33, 9), OdDgDimAngleLines::desc());
  EXPECT_EQ(table->lookup(33, 10), OdDgDimAngleLines10::desc());
  EXPECT_EQ(table->lookup(33, 11), OdDgDimRadius::desc());
  EXPECT_EQ(table->lookup(91, 5), OdDgRasterAttachmentComponentColorTable::desc());
  EXPECT_EQ(table->lookup(91, 6), nullptr);
  EXPECT_EQ(table->lookup(91, 7), OdDgRasterAttachmentComponentGeo::desc());
}

TEST_F(DgElementTable, RasterComponentKindsThatShareARecordAnswerTheirOwnClassAndSubtype)
{
  struct Case
  {
    OdRxClass* cls;
    int subtype;
  } cases[] = {{OdDgRasterAttachmentComponentBinary::desc(), 1},
               {OdDgRasterAttachmentComponentContinuous::desc(), 2},
               {OdDgRasterAttachmentComponentRGB::desc(), 3},
               {OdDgRasterAttachmentComponentColorTable::desc(), 5},
               {OdDgRasterAttachmentComponentMask::desc(), 11}};
  for (const Case& c : cases)
  {
    OdRxObjectPtr o = c.cls->create();
    OdDgElementPtr e = OdDgElement::cast(o.get());
    ASSERT_FALSE(e.isNull());
    EXPECT_EQ(e->isA(), c.cls);
    EXPECT_EQ(e->getElementType(), 91);
    EXPECT_EQ(e->getElementSubType(), c.subtype);
    EXPECT_TRUE(e->isKindOf(OdDgRasterAttachmentComponent::desc()));
  }
}

TEST_F(DgElementTable, SupportElementsAreElementsButNoGraphicsElements)
{
  for (OdRxClass* cls : {OdDgBSplinePoles3d::desc(), OdDgBSplineBoundary::desc(), OdDgBSplineKnots::desc(),
                         OdDgBSplineWeights::desc(), OdDgTerrainControlElement::desc(),
                         OdDgRasterAttachmentHeader::desc(), OdDgRasterAttachmentComponentClip::desc()})
  {
    OdRxObjectPtr o = cls->create();
    ASSERT_FALSE(o.isNull());
    EXPECT_TRUE(o->isKindOf(OdDgElement::desc()));
    EXPECT_FALSE(o->isKindOf(OdDgGraphicsElement::desc())) << str(cls->name());
    // Without a display block the element class is the primary one.
    EXPECT_EQ(OdDgElement::cast(o.get())->getElementClass(), 0u);
  }
  for (OdRxClass* cls : {OdDgCone::desc(), OdDgDimAngleAxisY::desc(), OdDgMeshQuadGrid::desc(),
                         OdDgRasterHeader2d::desc(), OdDgExtendedGraphicsElement::desc()})
  {
    OdRxObjectPtr o = cls->create();
    EXPECT_TRUE(o->isKindOf(OdDgGraphicsElement::desc())) << str(cls->name());
  }
}

TEST_F(DgElementTable, EveryConcreteClassIsFoundByItsPairAndMadeWithIt)
{
  OdDgElementTypeTable* table = OdDgElementTypeTable::getInstance();
  for (const Row& row : kConcrete)
  {
    SCOPED_TRACE(row.name);
    OdRxObjectPtr o = row.desc()->create();
    OdDgElementPtr e = OdDgElement::cast(o.get());
    ASSERT_FALSE(e.isNull());
    EXPECT_EQ(e->isA(), row.desc());
    EXPECT_EQ(e->getElementType(), row.type);
    // The loader looks types 106 and 107 up in slot 0 only.
    if (row.type != 106 && row.type != 107)
      EXPECT_EQ(table->lookup(row.type, static_cast<OdUInt32>(row.column)), row.desc());
  }
}

TEST_F(DgElementTable, ReleasingTheLastReferenceTakesEveryElementApartOnce)
{
  // Each object holds one reference to the reactor while it lives; its
  // teardown gives it back exactly once (and a second teardown would show
  // under the sanitizers).
  OdSmartPtr<HeldReactor> reactor(new OdRxObjectImpl<HeldReactor>(), kOdRxAttach);
  for (const Row& row : kConcrete)
  {
    SCOPED_TRACE(row.name);
    OdDgElementPtr e = OdDgElement::cast(row.desc()->create().get());
    ASSERT_FALSE(e.isNull());
    e->addReactor(reactor.get());
    EXPECT_EQ(reactor->numRefs(), 2u);
    EXPECT_EQ(e->numRefs(), 1u);
    e.release();
    EXPECT_EQ(reactor->numRefs(), 1u);
  }
}

TEST_F(DgElementTable, ATextDropsItsFieldsAndPropertiesWithItself)
{
  // A text keeps its unpacked fields beside its record; the last release of
  // the text takes them too (the sanitizers see a leak or a double free).
  OdSmartPtr<OdDgText3d> text = OdDgText3d::createObject();
  ASSERT_FALSE(text.isNull());
  const OdDgTextRecord& fields = text->textRecord();
  EXPECT_EQ(fields.textPropertyBlock().textStyleEntryId, -1);
  OdSmartPtr<HeldReactor> reactor(new OdRxObjectImpl<HeldReactor>(), kOdRxAttach);
  text->addReactor(reactor.get());
  text.release();
  EXPECT_EQ(reactor->numRefs(), 1u);
}
