// What a line style record reports to drawing: the attribute bits for each
// kind of traits it is handed and the components or simple dashes those
// traits receive; a DGN drawing context makes no plain line type of them.
#include <gtest/gtest.h>

#include <vector>

#include "database/DgDatabase.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "database/DgHostAppServices.h"
#include "linestyles/DgLineStyleDefRecord.h"
#include "linestyles/DgLineStyleRecord.h"
#include "linestyles/DgLineStyleTable.h"
#include "record/DgRecordView.h"
#include "rsc/DgLineStyleResources.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "LineStyleDefinitionFixture.h"
#include "OdGiLinetype.h"
#include "OdRxObjectImpl.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
class DgTraits : public OdGiDgLinetypeTraits
{
};
class PlainTraits : public OdGiDummySubEntityTraits, public OdGiLinetypeTraits
{
};
class Context : public OdGiContextForDgDatabase
{
};

constexpr OdUInt32 kByCell = 0x20000, kByLevel = 0x40000, kSolid = 0x80000, kDrawing = 0x200000,
                   kLinetype = 0x400000;

class LineStyleDrawing : public lstest::StyleTablesTest
{
protected:

  OdDgElementId addLineCode(const std::vector<std::pair<double, bool>>& strokes)
  {
    OdDgLineStyleDefTableRecordImpl impl;
    impl.setResourceKind(OdDgLineStyleResource::kLineCode);
    auto* code = static_cast<OdDgLineCodeResource*>(impl.resource());
    for (const auto& s : strokes)
    {
      OdDgLineCodeStrokeInfo stroke;
      stroke.setLength(s.first);
      stroke.setDash(s.second);
      code->addStroke(stroke);
    }
    return lstest::addDefinition(*db, *definitions, impl);
  }

  OdDgLineStyleTableRecordPtr addStyle(const char* name, const OdDgElementId& definition)
  {
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
    style->setName(OdString(name));
    db->addElement(style.get(), 0);
    EXPECT_EQ(styles->add(style.get()), eOk);
    style->setDefinitionId(definition);
    style->setFlagBit0(true);
    return style;
  }

  OdDgLineStyleTableRecordPtr standard(int slot)
  {
    return OdDgLineStyleTableRecord::cast(styles->standardStyleId(slot).openObject().get());
  }

  static OdUInt32 flagsWith(const OdDgLineStyleTableRecord& style, OdGiSubEntityTraits* traits)
  {
    // The base bits of an element without display block are the same for
    // every record; only what the style adds is compared.
    return style.setAttributes(traits) & ~OdUInt32(0xFFFF);
  }
};
} // namespace

TEST_F(LineStyleDrawing, AttributeBitsForDgnLinetypeTraits)
{
  const OdDgLineStyleTableRecordPtr dashed = addStyle("Dashed file", addLineCode({{2.0, true}, {1.0, false}}));
  const OdDgLineStyleTableRecordPtr missing = addStyle("No definition", OdDgElementId());
  struct Case
  {
    const char* what;
    OdDgLineStyleTableRecordPtr style;
    OdUInt32 flags;
    std::size_t components;
  };
  const Case cases[] = {
      {"solid", standard(0), kSolid, 0},
      {"by level", standard(8), kByLevel, 0},
      {"by cell", standard(9), kByCell, 0},
      // The table fills the built-in codes itself and clears their drawing flag.
      {"built-in code 2", standard(2), kLinetype, 1},
      {"defined in the file", dashed, kLinetype | kDrawing, 1},
      {"definition missing", missing, kLinetype | kSolid | kDrawing, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.style.isNull());
    DgTraits traits;
    EXPECT_EQ(flagsWith(*c.style, &traits), c.flags);
    EXPECT_EQ(traits.components().size(), c.components);
  }
  DgTraits traits;
  dashed->setAttributes(static_cast<OdGiSubEntityTraits*>(&traits));
  ASSERT_EQ(traits.components().size(), 1u);
  ASSERT_EQ(traits.components()[0].strokes.size(), 2u);
  EXPECT_DOUBLE_EQ(traits.patternLength(), 3.0);
}

TEST_F(LineStyleDrawing, PlainTraitsTakeTheSimpleDashesOfBuiltInCodesOnly)
{
  const OdDgLineStyleTableRecordPtr code3 = standard(3);
  PlainTraits plain;
  EXPECT_EQ(flagsWith(*code3, &plain), kLinetype);
  ASSERT_EQ(plain.linetype().dashes.size(), code3->simpleDashes().size());
  ASSERT_FALSE(plain.linetype().dashes.empty());
  for (std::size_t i = 0; i < plain.linetype().dashes.size(); ++i)
    EXPECT_DOUBLE_EQ(plain.linetype().dashes[i].length, code3->simpleDashes()[i].length);
  EXPECT_DOUBLE_EQ(plain.patternLength(), code3->simplePatternLength());

  // A custom style hands plain traits nothing but reports a line type.
  const OdDgLineStyleTableRecordPtr custom = addStyle("Custom", addLineCode({{2.0, true}, {1.0, false}}));
  PlainTraits untouched;
  EXPECT_EQ(flagsWith(*custom, &untouched), kLinetype | kDrawing);
  EXPECT_TRUE(untouched.linetype().dashes.empty());

  // Traits of neither kind: the same bits, nothing handed over.
  OdGiDummySubEntityTraits other;
  EXPECT_EQ(flagsWith(*code3, &other), kLinetype);
  EXPECT_EQ(flagsWith(*custom, &other), kLinetype | kDrawing);
}

TEST_F(LineStyleDrawing, TheDrawingContextLeavesLineStylesToTheNode)
{
  // A DGN line style is drawn by the line-style node from the components
  // its record hands over; the drawing context makes no plain line type of
  // it for the kit's line typer.
  const OdDgLineStyleTableRecordPtr dashed = addStyle("Dashed file", addLineCode({{2.0, true}, {1.0, false}}));
  OdSmartPtr<Context> ctx(new OdRxObjectImpl<Context>(), kOdRxAttach);
  ctx->setDatabase(db.get());
  auto stub = [](const OdDgElementId& id) { return reinterpret_cast<OdDbStub*>(id.stub()); };
  EXPECT_EQ(ctx->lineType(stub(dashed->elementId())), nullptr);
  EXPECT_EQ(ctx->lineType(stub(styles->standardStyleId(2))), nullptr);
  EXPECT_EQ(ctx->lineType(nullptr), nullptr);

  DgTraits traits;
  dashed->setAttributes(static_cast<OdGiSubEntityTraits*>(&traits));
  ASSERT_EQ(traits.components().size(), 1u);
  std::vector<double> strokes;
  for (const OdGiDgLinetypeStroke& s : traits.components()[0].strokes)
    strokes.push_back((s.flags & OdGiDgLinetypeStroke::kDash) ? s.length : -s.length);
  EXPECT_EQ(strokes, (std::vector<double>{2.0, -1.0}));

  // A changed style hands over its new strokes.
  dashed->setDefinitionId(addLineCode({{5.0, true}, {0.5, false}, {1.0, true}, {0.5, false}}));
  dashed->invalidateCache();
  DgTraits changed;
  dashed->setAttributes(static_cast<OdGiSubEntityTraits*>(&changed));
  ASSERT_EQ(changed.components().size(), 1u);
  strokes.clear();
  for (const OdGiDgLinetypeStroke& s : changed.components()[0].strokes)
    strokes.push_back((s.flags & OdGiDgLinetypeStroke::kDash) ? s.length : -s.length);
  EXPECT_EQ(strokes, (std::vector<double>{5.0, -0.5, 1.0, -0.5}));
}

TEST_F(LineStyleDrawing, RecordsAreFoundByNameAndByEntryNumber)
{
  const OdDgLineStyleTableRecordPtr dashed = addStyle("Dashed by name", addLineCode({{2.0, true}, {1.0, false}}));
  const OdDgLineStyleTableRecordPtr byName = styles->getOrCreateRecord(OdString("Dashed by name"));
  ASSERT_FALSE(byName.isNull());
  EXPECT_EQ(byName->elementId(), dashed->elementId());
  EXPECT_EQ(styles->getAtByEntryId(dashed->getEntryId()), dashed->elementId());
  EXPECT_EQ(styles->getAtByEntryId(2), styles->standardStyleId(2));
  EXPECT_TRUE(styles->getOrCreateRecord(OdString("No style has this name")).isNull());
}

// The standard styles of a table are read from records built once: each
// must be the record its setters make, byte for byte and in what it draws,
// and each table gets records of its own.
TEST_F(LineStyleDrawing, StandardStylesAreTheRecordsTheirSettersMake)
{
  // A record keeps the time it was made at: compared apart.
  const auto withoutTime = [](OdDgByteArray bytes) {
    constexpr std::size_t at = OdDgRecord::kLastModifiedAt;
    if (bytes.size() >= at + sizeof(double))
      std::fill(bytes.begin() + at, bytes.begin() + at + sizeof(double), OdUInt8(0));
    return bytes;
  };
  const double start = OdDgLineStyleTableRecord::createObject()->getLastModifiedTime();
  const OdDgLineStyleTableImpl rows;
  OdDgLineStyleTableRecordPtr firstSolid;
  for (int round = 0; round < 2; ++round)
    for (int slot = 0; slot < OdDgLineStyleTableImpl::kStandardSlots; ++slot)
    {
      SCOPED_TRACE(slot);
      const OdDgLineStyleTableRecordImpl* row = rows.standardRecord(slot);
      OdDgLineStyleTableRecordPtr made = OdDgLineStyleTableRecord::createObject();
      made->setEntryId(row->getEntryId());
      made->setName(row->getName());
      if (row->drawingDataValid())
        made->setDrawingData(*row);
      const OdDgLineStyleTableRecordPtr kept = round == 0 ? standard(slot) : OdDgLineStyleTableRecord::createStandard(slot);
      ASSERT_FALSE(kept.isNull());
      EXPECT_EQ(withoutTime(kept->recordBytes()), withoutTime(made->recordBytes()));
      OdDgByteArray keptRecord, madeRecord;
      kept->writeRecord(keptRecord);
      made->writeRecord(madeRecord);
      EXPECT_EQ(withoutTime(keptRecord), withoutTime(madeRecord));
      // The table made its own when it was set up; a new one is made now.
      if (round == 1)
        EXPECT_GE(kept->getLastModifiedTime(), start);
      EXPECT_LE(kept->getLastModifiedTime(), made->getLastModifiedTime());
      EXPECT_EQ(kept->getName(), row->getName());
      EXPECT_EQ(kept->getEntryId(), row->getEntryId());
      ASSERT_EQ(kept->drawingDataValid(), made->drawingDataValid());
      EXPECT_EQ(kept->drawingFlag(), made->drawingFlag());
      EXPECT_EQ(kept->simplePatternLength(), made->simplePatternLength());
      const auto& keptDashes = kept->simpleDashes();
      const auto& madeDashes = made->simpleDashes();
      ASSERT_EQ(keptDashes.size(), madeDashes.size());
      EXPECT_EQ(keptDashes.empty(), slot == 0 || slot > 7);
      for (std::size_t i = 0; i < keptDashes.size(); ++i)
      {
        EXPECT_EQ(keptDashes[i].length, madeDashes[i].length);
        EXPECT_EQ(keptDashes[i].shapeScale, madeDashes[i].shapeScale);
        EXPECT_EQ(keptDashes[i].flags, madeDashes[i].flags);
      }
      if (slot == 0 && round == 0)
        firstSolid = kept;
      if (slot == 0 && round == 1)
        EXPECT_NE(kept.get(), firstSolid.get());
    }
  // A second asking gives the same id.
  EXPECT_EQ(styles->standardStyleId(3), styles->standardStyleId(3));
}
