// The element type and subtype an element's class answers, against the
// record's own type and subtype, which the readers, writers and clones go
// by.
#include <gtest/gtest.h>

#include <string>

#include "../dgn_load/DgnFixtures.h"
#include "elements/DgElement.h"
#include "elements/DgElementCopy.h"
#include "registry/DgElementTypeTable.h"
#include "module/DgModule.h"
#include "OdAnsiString.h"
#include "cells/DgAssocRegionElements.h"
#include "geometry/DgCurveElement.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMeshElements.h"
#include "levels/DgElementTemplateElement.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgColorBookElement.h"
#include "levels/DgLinkSetElement.h"
#include "elements/DgOwnRecordElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "dimensions/DgDimension.h"
#include "references/DgRasterComponentElements.h"
#include "linestyles/DgTableRecordClasses.h"
#include "printstyles/DgPrintStyleTable.h"
#include "tables/DgTables.h"
#include "text/DgTextElements.h"
#include "text/DgTextTableClasses.h"
#include "module/DgElementKinds.h"

namespace
{
class DgElementAnswers : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

std::string nameOf(const OdRxClass* cls)
{
  return cls ? std::string(OdAnsiString(cls->name()).c_str()) : std::string("(none)");
}

OdDgElementPtr made(OdRxClass* cls)
{
  EXPECT_NE(cls, nullptr);
  if (!cls)
    return OdDgElementPtr();
  return OdDgElement::cast(cls->create().get());
}

struct Row
{
  const char* name;
  OdRxClass* (*desc)();
  int type;
  int column;
  bool untyped;
};

const Row kRows[] = {
#define DG_ABSTRACT_CLASS(Name, Parent)
#define DG_ELEMENT_CLASS(Name, Parent, Type, Column) {#Name, &Name::desc, Type, Column, false},
#define DG_UNTYPED_CLASS(Name, Parent) {#Name, &Name::desc, -1, -1, true},
#include "registry/DgElementClasses.def"
#undef DG_UNTYPED_CLASS
#undef DG_ELEMENT_CLASS
#undef DG_ABSTRACT_CLASS
};
} // namespace

TEST_F(DgElementAnswers, ClassesAnswerTheirPairWithSubtypesFrom128Negative)
{
  const struct
  {
    OdRxClass* (*desc)();
    int type;
    int subtype;
    OdUInt32 recordSubtype;   // what a new record of the class holds
  } cases[] = {
    {&OdDgElementTemplate::desc, 66, -17, 239},
    {&OdDgLinkSet::desc, 66, -18, 238},
    {&OdDgElementIdPath::desc, 66, -19, 237},
    {&OdDgPrintStyleTableRecord::desc, 66, -20, 236},
    {&OdDgReferenceLayout::desc, 66, -21, 235},
    {&OdDgItemTypeLibrary::desc, 39, -18, 238},
    {&OdDgXMLSchemaContainer::desc, 39, -19, 237},
    {&OdDgXMLCustomSchemaContainer::desc, 39, -20, 236},
    {&OdDgECSchema::desc, 39, -21, 235},
    {&OdDgDictionary::desc, 95, -6, 250},
    {&OdDgColorBook::desc, 66, 17, 17},
    {&OdDgLevelTable::desc, 96, 1, 1},
    {&OdDgLevelTableRecord::desc, 95, 1, 1},
    {&OdDgDimNote::desc, 33, 53, 0},
    {&OdDgMeshQuadGrid::desc, 105, 6, 0},
  };
  for (const auto& c : cases)
  {
    OdDgElementPtr e = made(c.desc());
    ASSERT_FALSE(e.isNull());
    SCOPED_TRACE(nameOf(e->isA()));
    EXPECT_EQ(e->getElementType(), c.type);
    EXPECT_EQ(e->getElementSubType(), c.subtype);
    EXPECT_EQ(e->recordType(), c.type);
    // Dimensions and meshes keep their kind in their fields, not in the
    // header's subtype word.
    if (c.type != 33 && c.type != 105)
      EXPECT_EQ(e->recordSubType(), c.recordSubtype);
    // The type table holds the same pair as unsigned numbers.
    EXPECT_EQ(OdDgElementTypeTable::getInstance()->lookup(c.type, static_cast<OdUInt8>(c.subtype)), c.desc());
  }
}

TEST_F(DgElementAnswers, GraphicClassesAnswerTheirSlotNotTheirLevel)
{
  const struct
  {
    OdRxClass* (*desc)();
    int type;
    int subtype;
  } cases[] = {
    {&OdDgLine2d::desc, 3, 0},      {&OdDgLine3d::desc, 3, 1},        {&OdDgCellHeader2d::desc, 2, 0},
    {&OdDgCellHeader3d::desc, 2, 1}, {&OdDgAssocRegion3d::desc, 2, 23}, {&OdDgShape3d::desc, 6, 1},
  };
  for (const auto& c : cases)
  {
    OdDgElementPtr e = made(c.desc());
    ASSERT_FALSE(e.isNull());
    SCOPED_TRACE(nameOf(e->isA()));
    e->setLevelEntryId(9);
    EXPECT_EQ(e->getElementType(), c.type);
    EXPECT_EQ(e->getElementSubType(), c.subtype);
  }
  // Read from a record whose header word (the level for a graphic element)
  // is 9: the record keeps 9, the class still answers its slot.
  OdDgElementPtr line = made(OdDgLine3d::desc());
  OdDgByteArray bytes;
  line->writeRecord(bytes);
  dgtest::putU32(bytes, 16, 9);
  OdDgElementPtr read = odDgCreateElementFromRecord(bytes);
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read->isA(), OdDgLine3d::desc());
  EXPECT_EQ(read->recordSubType(), 9u);
  EXPECT_EQ(read->getElementSubType(), 1);
}

TEST_F(DgElementAnswers, ClassesWithoutAPairAnswerMinusOneTwice)
{
  OdRxClass* classes[] = {OdDgModel::desc(),
                          OdDgSheetModel::desc(),
                          OdDgTextStyleTableRecordEx::desc(),
                          OdDgNonModelElementCollection::desc(),
                          OdDgModelTable::desc(),
                          OdDgViewGroupTable::desc(),
                          OdDgNamedViewTable::desc(),
                          OdDgPrintStyleTable::desc(),
                          OdDgSharedCellDefinitionTable::desc(),
                          OdDgTagDefinitionSetTable::desc(),
                          OdDgElementTemplateTable::desc(),
                          OdDgLinkSetTable::desc(),
                          OdDgColorBookTable::desc()};
  for (OdRxClass* cls : classes)
  {
    OdDgElementPtr e = made(cls);
    ASSERT_FALSE(e.isNull()) << nameOf(cls);
    EXPECT_EQ(e->isA(), cls);
    EXPECT_EQ(e->getElementType(), -1) << nameOf(cls);
    EXPECT_EQ(e->getElementSubType(), -1) << nameOf(cls);
  }
  // The extended text style keeps the record of a text style.
  OdDgElementPtr ex = made(OdDgTextStyleTableRecordEx::desc());
  EXPECT_EQ(ex->recordType(), 95);
  EXPECT_EQ(ex->recordSubType(), 3u);
}

TEST_F(DgElementAnswers, EveryRowAnswersAPairTheTypeTableLeadsBackFrom)
{
  OdDgElementTypeTable* table = OdDgElementTypeTable::getInstance();
  int rows = 0;
  for (const Row& row : kRows)
  {
    SCOPED_TRACE(row.name);
    OdDgElementPtr e = made(row.desc());
    ASSERT_FALSE(e.isNull());
    ++rows;
    if (row.untyped)
    {
      EXPECT_EQ(e->getElementType(), -1);
      EXPECT_EQ(e->getElementSubType(), -1);
      continue;
    }
    EXPECT_EQ(e->getElementType(), row.type);
    const int subtype = e->getElementSubType();
    EXPECT_GE(subtype, -128);
    EXPECT_LE(subtype, 127);
    EXPECT_EQ(subtype < 0, row.column >= 128);
    EXPECT_EQ(table->lookup(e->getElementType(), static_cast<OdUInt8>(subtype)), row.desc());
  }
  EXPECT_EQ(rows, 176);
}

TEST_F(DgElementAnswers, ProxiesAnswerWhatTheirRecordHolds)
{
  const struct
  {
    OdUInt16 flags;
    OdRxClass* (*desc)();
  } cases[] = {{0x0000, &OdDgProxyElement::desc},
               {0x1000, &OdDgProxyGraphicsElement::desc},
               {0x2000, &OdDgComplexProxyElement::desc},
               {0x3000, &OdDgComplexProxyGraphicsElement::desc}};
  for (const auto& c : cases)
  {
    const std::size_t size = 36 + ((c.flags & 0x1000) ? 72 : 0) + 8;
    const OdDgByteArray bytes = dgtest::record(120, c.flags, static_cast<OdUInt32>(size), 0, 200);
    OdDgElementPtr e = odDgCreateElementFromRecord(bytes);
    ASSERT_FALSE(e.isNull());
    EXPECT_EQ(e->isA(), c.desc()) << c.flags;
    EXPECT_EQ(e->getElementType(), 120) << c.flags;
    // The header word as it is, not read as a signed byte.
    EXPECT_EQ(e->getElementSubType(), 200) << c.flags;
    EXPECT_EQ(e->recordType(), 120) << c.flags;
  }
}

TEST_F(DgElementAnswers, ATemplateRecordKeeps239WhenReadWrittenAndCopied)
{
  OdDgElementTemplatePtr source = OdDgElementTemplate::createObject();
  source->setName(OdString("Kept"));
  OdDgByteArray bytes;
  source->writeRecord(bytes);
  ASSERT_GE(bytes.size(), 20u);
  EXPECT_EQ(bytes[16], 239);
  OdDgElementPtr read = odDgCreateElementFromRecord(bytes);
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read->isA(), OdDgElementTemplate::desc());
  EXPECT_EQ(read->recordSubType(), 239u);
  EXPECT_EQ(read->getElementSubType(), -17);
  OdDgByteArray again;
  read->writeRecord(again);
  EXPECT_EQ(again, bytes);
  // A copy takes the record's subtype, not the class's answer.
  OdDgElementTemplatePtr copy = OdDgElementTemplate::createObject();
  odDgCopyElement(*copy, read.get());
  EXPECT_EQ(copy->recordSubType(), 239u);
  OdDgByteArray copied;
  copy->writeRecord(copied);
  EXPECT_EQ(copied, bytes);
}
