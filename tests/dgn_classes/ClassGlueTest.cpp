#include <gtest/gtest.h>

#include "elements/DgElement.h"
#include "registry/DgElementTypeTable.h"
#include "module/DgModule.h"
#include "OdAnsiString.h"
#include "cells/DgAssocRegionElements.h"
#include "geometry/DgCurveElement.h"
#include "levels/DgElementTemplateElement.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "references/DgRasterComponentElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "solids/DgSurfaceSolid.h"
#include "linestyles/DgTableRecordClasses.h"
#include "tables/DgTables.h"
#include "text/DgTextTableClasses.h"
#include "module/DgElementKinds.h"
#include "OdError.h"
#include "OdRxDictionary.h"

namespace
{
class DgClassGlue : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

std::string nameOf(OdRxClass* cls)
{
  return cls ? std::string(OdAnsiString(cls->name()).c_str()) : std::string();
}
} // namespace

namespace
{
struct Row
{
  const char* name;
  OdRxClass* (*desc)();
  OdRxClass* (*parent)();
  int type;                 // -1 for the abstract bases, -2 without a type
  int column;
};

// The table the registration expands, as rows to loop over.
const Row kRows[] = {
#define DG_ABSTRACT_CLASS(Name, Parent) {#Name, &Name::desc, &Parent::desc, -1, -1},
#define DG_ELEMENT_CLASS(Name, Parent, Type, Column) {#Name, &Name::desc, &Parent::desc, Type, Column},
#define DG_UNTYPED_CLASS(Name, Parent) {#Name, &Name::desc, &Parent::desc, -2, -2},
#include "registry/DgElementClasses.def"
#undef DG_UNTYPED_CLASS
#undef DG_ELEMENT_CLASS
#undef DG_ABSTRACT_CLASS
};
} // namespace

TEST_F(DgClassGlue, EveryConcreteClassIsFoundUnderItsPairAndMakesElementsOfItsType)
{
  int classes = 0;
  for (const Row& row : kRows)
  {
    if (row.type < 0)
      continue;
    SCOPED_TRACE(row.name);
    ++classes;
    OdRxClass* cls = row.desc();
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(nameOf(cls), row.name);
    EXPECT_TRUE(cls->isDerivedFrom(row.parent()));
    EXPECT_EQ(OdDgElementTypeTable::getInstance()->lookup(row.type, static_cast<OdUInt32>(row.column)), cls);
    OdRxObjectPtr made = cls->create();
    OdDgElementPtr e = OdDgElement::cast(made.get());
    ASSERT_TRUE(e.get());
    EXPECT_EQ(e->isA(), cls);
    EXPECT_EQ(e->getElementType(), row.type);
    const bool graphic = e->isKindOf(OdDgGraphicsElement::desc());
    // Poles components carry a display block, as the stored ones do: it says
    // whether their poles are 2D or 3D.
    EXPECT_EQ(e->displayHeader().hasDisplayBlock(), graphic || row.type == 21);
    // The head of a new element written and read back gives the same slot
    // (types 33, 91 and 105 keep their kind in fields after the head).
    OdDgByteArray bytes;
    e->writeRecord(bytes);
    // A collection (the prototype element table) writes no record at all.
    if (OdDgNonDBROCollection::cast(e.get()))
    {
      EXPECT_TRUE(bytes.empty());
      continue;
    }
    if (row.type == 33 || row.type == 91 || row.type == 105)
      continue;
    OdDgRecordKey key;
    key.read(bytes.data(), bytes.size(), 0);
    EXPECT_EQ(key.header.type, row.type);
    if (graphic)
    {
      // A 3D region is a 3D cell whatever its slot.
      const bool threeD = row.column == 1 || cls == OdDgAssocRegion3d::desc();
      EXPECT_EQ(odDgElementColumn(row.type, key.subtype, key.threeD),
                odDgElementColumn(row.type, static_cast<OdUInt32>(row.column), threeD));
    }
  }
  EXPECT_EQ(classes, 173);
}

TEST_F(DgClassGlue, AbstractBasesMakeNothingAndAreNotInTheTypeTable)
{
  int bases = 0;
  for (const Row& row : kRows)
  {
    if (row.type != -1)
      continue;
    SCOPED_TRACE(row.name);
    ++bases;
    ASSERT_NE(row.desc(), nullptr);
    EXPECT_EQ(nameOf(row.desc()), row.name);
    EXPECT_TRUE(row.desc()->isDerivedFrom(row.parent()));
    EXPECT_TRUE(row.desc()->create().isNull());
  }
  EXPECT_EQ(bases, 13);
}

TEST_F(DgClassGlue, ClassesWithoutATypeMakeObjectsButStayOutOfTheTypeTable)
{
  int untyped = 0;
  for (const Row& row : kRows)
  {
    if (row.type != -2)
      continue;
    SCOPED_TRACE(row.name);
    ++untyped;
    ASSERT_NE(row.desc(), nullptr);
    EXPECT_TRUE(row.desc()->isDerivedFrom(row.parent()));
    OdRxObjectPtr made = row.desc()->create();
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made->isA(), row.desc());
    EXPECT_EQ(made->numRefs(), 1);
    // No pair of the type table names the class.
    for (int type = 0; type < 128; ++type)
      for (OdUInt32 column = 0; column < 256; ++column)
        ASSERT_NE(OdDgElementTypeTable::getInstance()->lookup(type, column), row.desc());
  }
  EXPECT_EQ(untyped, 3);
}

TEST_F(DgClassGlue, TablesRecordsAndModelsAnswerForTheirBases)
{
  const struct
  {
    OdRxClass* (*made)();
    OdRxClass* (*asked)();
  } cases[] = {
      {&OdDgLevelTableRecord::desc, &OdDgTableRecord::desc},
      {&OdDgMaterialTableRecord::desc, &OdDgTableRecord::desc},
      {&OdDgLevelTable::desc, &OdDgTable::desc},
      {&OdDgRegAppTable::desc, &OdDgTable::desc},
      {&OdDgElementTemplate::desc, &OdDgApplicationData::desc},
      {&OdDgSheetModel::desc, &OdDgModel::desc},
      {&OdDgXMLSchemaContainer::desc, &OdDgItemTypeLibrary::desc},
      {&OdDgTextStyleTableRecordEx::desc, &OdDgTextStyleTableRecord::desc},
      {&OdDgTextStyleTableRecordEx::desc, &OdDgTableRecord::desc},
      {&OdDgInternalPlotStyle::desc, &OdDgElement::desc},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(nameOf(c.made()));
    OdRxObjectPtr o = c.made()->create();
    ASSERT_FALSE(o.isNull());
    OdRxObjectPtr answer(o->queryX(c.asked()), kOdRxAttach);
    EXPECT_EQ(answer.get(), o.get());
  }
  // Tables are no table records, and the other way round.
  OdRxObjectPtr table = OdDgLevelTable::desc()->create();
  OdRxObjectPtr none(table->queryX(OdDgTableRecord::desc()), kOdRxAttach);
  EXPECT_TRUE(none.isNull());
  // A plot style counts for itself, not through any record.
  OdRxObjectPtr style = OdDgInternalPlotStyle::desc()->create();
  EXPECT_EQ(style->numRefs(), 1);
  {
    OdRxObjectPtr second = style;
    EXPECT_EQ(style->numRefs(), 2);
  }
  EXPECT_EQ(style->numRefs(), 1);
}

TEST_F(DgClassGlue, QueriesClimbTheParentChainOnly)
{
  OdDgElementPtr shape = OdDgElement::cast(OdDgShape3d::desc()->create().get());
  EXPECT_TRUE(shape->isKindOf(OdDgMultiVertex3d::desc()));
  EXPECT_TRUE(shape->isKindOf(OdDgCurveElement3d::desc()));
  EXPECT_TRUE(shape->isKindOf(OdDgGraphicsElement::desc()));
  EXPECT_FALSE(shape->isKindOf(OdDgMultiVertex2d::desc()));
  OdRxObjectPtr asVertices(shape->queryX(OdDgMultiVertex3d::desc()), kOdRxAttach);
  EXPECT_EQ(asVertices.get(), shape.get());
  OdRxObjectPtr none(shape->queryX(nullptr), kOdRxAttach);
  EXPECT_TRUE(none.isNull());

  OdDgElementPtr dim = OdDgElement::cast(OdDgDimSizeArrow::desc()->create().get());
  EXPECT_TRUE(dim->isKindOf(OdDgDimension::desc()));
  EXPECT_TRUE(dim->isKindOf(OdDgGraphicsElement::desc()));
  EXPECT_FALSE(dim->isKindOf(OdDgText2d::desc()));
  // Components are elements but not graphic elements.
  OdDgElementPtr poles = OdDgElement::cast(OdDgBSplinePoles2d::desc()->create().get());
  EXPECT_FALSE(poles->isKindOf(OdDgGraphicsElement::desc()));
  EXPECT_TRUE(poles->displayHeader().hasDisplayBlock());
  OdDgElementPtr knots = OdDgElement::cast(OdDgBSplineKnots::desc()->create().get());
  EXPECT_FALSE(knots->isKindOf(OdDgGraphicsElement::desc()));
  EXPECT_FALSE(knots->displayHeader().hasDisplayBlock());
  OdDgElementPtr binary = OdDgElement::cast(OdDgRasterAttachmentComponentBinary::desc()->create().get());
  EXPECT_TRUE(binary->isKindOf(OdDgRasterAttachmentComponent::desc()));
  OdDgElementPtr path = OdDgElement::cast(OdDgElementIdPath::desc()->create().get());
  EXPECT_TRUE(path->isKindOf(OdDgApplicationData::desc()));
}

TEST_F(DgClassGlue, NewElementsCarryTheirDimension)
{
  OdDgElementPtr s2 = OdDgElement::cast(OdDgShape2d::desc()->create().get());
  OdDgElementPtr s3 = OdDgElement::cast(OdDgShape3d::desc()->create().get());
  EXPECT_EQ(s2->getElementType(), 6);
  EXPECT_EQ(s3->getElementType(), 6);
  EXPECT_FALSE(s2->displayHeader().getPropertyBit(11));
  EXPECT_TRUE(s3->displayHeader().getPropertyBit(11));
  EXPECT_EQ(s3->getElementClass(), 0u);
  EXPECT_EQ(s3->getLevelEntryId(), 64u);
  EXPECT_TRUE(s3->isNewElement());
  EXPECT_EQ(s3->openMode(), kDgForWrite);
  // A new element's range is not set yet: no extents from a kind that
  // answers with its stored range.
  OdDgElementPtr solid = OdDgElement::cast(OdDgSolid::desc()->create().get());
  OdGeExtents3d ext;
  EXPECT_EQ(solid->getGeomExtents(ext), eInvalidExtents);
}

namespace
{
OdResult codeOf(void (*f)())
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

// The entry of the type table comes and goes with the class's own
// registration, so a class registered again is found under its new
// descriptor, not the deleted one.
TEST_F(DgClassGlue, AnElementClassRegisteredAgainIsEnteredAgainUnderItsPair)
{
  struct Case
  {
    const char* name;
    OdRxClass* (*desc)();
    void (*init)();
    void (*uninit)();
    void (*create)();
    int type;
    OdUInt32 column;
  };
  const Case cases[] = {
    {"OdDgLine2d", &OdDgLine2d::desc, static_cast<void (*)()>(&OdDgLine2d::rxInit), &OdDgLine2d::rxUninit,
     [] { ASSERT_FALSE(OdDgLine2d::createObject().isNull()); }, 3, 0},
    {"OdDgElementTemplate", &OdDgElementTemplate::desc, static_cast<void (*)()>(&OdDgElementTemplate::rxInit),
     &OdDgElementTemplate::rxUninit, [] { ASSERT_FALSE(OdDgElementTemplate::createObject().isNull()); }, 66, 239},
  };
  OdDgElementTypeTable* table = OdDgElementTypeTable::getInstance();
  ASSERT_NE(table, nullptr);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdRxClass* first = c.desc();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(table->lookup(c.type, c.column), first);
    // A second registration is refused and keeps the first descriptor and
    // its entry.
    EXPECT_EQ(codeOf(c.init), eExtendedError);
    EXPECT_EQ(c.desc(), first);
    EXPECT_EQ(table->lookup(c.type, c.column), first);

    c.uninit();
    EXPECT_EQ(c.desc(), nullptr);
    EXPECT_EQ(table->lookup(c.type, c.column), nullptr);
    EXPECT_TRUE(odrxClassDictionary()->getAt(OdString(c.name)).isNull());
    EXPECT_EQ(codeOf(c.uninit), eNotInitializedYet);
    // An unregistered class makes no object.
    EXPECT_EQ(codeOf(c.create), eNotInitializedYet);

    c.init();
    EXPECT_EQ(codeOf(c.create), eOk);
    OdRxClass* again = c.desc();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(table->lookup(c.type, c.column), again);
    OdRxObjectPtr made = again->create();
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made->isA(), again);
  }
}

// Leaving takes out only an entry that still names the leaving class.
TEST_F(DgClassGlue, LeavingKeepsAPairAnotherClassHasTaken)
{
  OdDgElementTypeTable* table = OdDgElementTypeTable::getInstance();
  ASSERT_NE(table, nullptr);
  OdRxClass* line = OdDgLine2d::desc();
  odDgEnterElementClass(3, 0, OdDgLine3d::desc());
  odDgLeaveElementClass(3, 0, line);
  EXPECT_EQ(table->lookup(3, 0), OdDgLine3d::desc());
  odDgLeaveElementClass(3, 0, OdDgLine3d::desc());
  EXPECT_EQ(table->lookup(3, 0), nullptr);
  odDgEnterElementClass(3, 0, line);
  EXPECT_EQ(table->lookup(3, 0), line);
  // Type 0xFFFF is no pair of the table.
  odDgEnterElementClass(0xFFFF, 0xFF, line);
  EXPECT_EQ(table->lookup(0xFFFF, 0xFF), nullptr);
}

