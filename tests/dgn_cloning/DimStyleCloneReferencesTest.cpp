// The records a dimension style names by number (text style, font, line
// style): reported before a clone and given the destination's numbers after.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "cloning/DgCloneFilers.h"
#include "elements/DgElementCopy.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelRecord.h"
#include "levels/DgLevelTable.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimStyleRecord.h"
#include "dimensions/DgDimStyleRecordBody.h"
#include "linestyles/DgTableRecordClasses.h"
#include "module/DgModule.h"
#include "remapping/DgCloneRemap.h"
#include "storage/DgIdMapping.h"
#include "text/DgTextTableClasses.h"
#include "NamedRecordsAcrossFixture.h"

namespace
{
// Positions in the style's body that the tests write with setU32 and read back with u32. Both
// directions use the same constant, so a wrong position would hit some other field of the body.
constexpr std::size_t kTextStyleAt = 24;
constexpr std::size_t kTextFontAt = 308;
constexpr std::size_t kExtensionLineStyleAt = 400;
constexpr std::size_t kDimLineStyleAt = 320;

// Puts one dimension style into the source database with four numbers set: a text style, a font
// and the same line style twice. The records come from the base fixture, as notes, simplex and
// rail in the source and as notesThere, simplexThere and railThere in the target.
class DimStyleCloneReferences : public NamedRecordsAcrossFixture
{
protected:
  void SetUp() override
  {
    NamedRecordsAcrossFixture::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so it is asked for here before
    // its records are dereferenced.
    if (HasFatalFailure())
      return;
    style = OdDgDimStyleTableRecord::createObject();
    style->setName(OdString("Naming"));
    CDGDimStyle s;
    ASSERT_EQ(s.loadFrom(*style), eOk);
    s.setU32(kTextStyleAt, notes->getEntryId());
    // A font is named by getNumber, while text styles and line styles are named by getEntryId.
    s.setU32(kTextFontAt, simplex->getNumber());
    s.setU32(kExtensionLineStyleAt, rail->getEntryId());
    s.setU32(kDimLineStyleAt, rail->getEntryId());
    ASSERT_EQ(s.storeInto(*style), eOk);
    source->getDimStyleTable(kDgOpenForWrite)->add(style.get());
    ASSERT_EQ(style->database(), source.get());
  }

  // Reads the body afresh from the record, so a call after a translation sees the new numbers. The
  // check is an EXPECT because a fatal assertion cannot stand in a function that returns a value.
  CDGDimStyle values() const
  {
    CDGDimStyle s;
    EXPECT_EQ(s.loadFrom(*style), eOk);
    return s;
  }

  OdDgDimStyleTableRecordPtr style;
};
} // namespace

TEST_F(DimStyleCloneReferences, CollectionReportsTheTextStyleFontAndLineStyle)
{
  // Only presence in the queue is checked, so the order and further entries are free.
  OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(OdDgIdMapping::createObject(11).get());
  style->collectReferences(filer.get());
  const std::vector<OdDgElementId> queue = filer->queue();
  for (const OdDgElementId& expected : {notes->elementId(), simplex->elementId(), rail->elementId()})
    EXPECT_NE(std::find(queue.begin(), queue.end(), expected), queue.end());
  // Without a filer nothing is reported, and nothing fails.
  style->collectReferences(nullptr);
}

TEST_F(DimStyleCloneReferences, TranslationGivesTheDestinationsNumbers)
{
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(source.get());
  mapping->setDestinationDatabase(target.get());
  // The font and the text style were taken along by the clone; the line
  // style is found by its name.
  mapping->assign(OdDgIdPair(simplex->elementId(), simplexThere->elementId(), true));
  mapping->assign(OdDgIdPair(notes->elementId(), notesThere->elementId(), true));
  // The translation rewrites the style in place, so it is opened for writing first.
  style->setOpenMode(kDgForWrite);
  EXPECT_TRUE(odDgTranslateDimStyleReferences(*style, *mapping));
  const CDGDimStyle s = values();
  EXPECT_EQ(s.u32(kTextStyleAt), notesThere->getEntryId());
  EXPECT_EQ(s.u32(kTextFontAt), simplexThere->getNumber());
  EXPECT_EQ(s.u32(kExtensionLineStyleAt), railThere->getEntryId());
  EXPECT_EQ(s.u32(kDimLineStyleAt), railThere->getEntryId());

  // Inside one database every number still names its record: the record
  // keeps its bytes.
  OdDgIdMappingPtr inside = OdDgIdMapping::createObject(11);
  // The style still lies in the source but holds the target's numbers since the first translation,
  // hence the target is both origin and destination here.
  inside->setOriginDatabase(target.get());
  inside->setDestinationDatabase(target.get());
  const auto before = values().body();
  EXPECT_FALSE(odDgTranslateDimStyleReferences(*style, *inside));
  EXPECT_EQ(values().body(), before);
}

TEST_F(DimStyleCloneReferences, AStyleClonedIntoAnotherDatabaseNamesItsLevelAndLineStylesThere)
{
  // The level has one name but two numbers, 300 in the source and 500 in the target, so a number
  // carried over untranslated would show.
  const auto levelIn = [](OdDgDatabase* database, const char* name, OdUInt32 entryId) {
    OdDgLevelTablePtr table = database->getLevelTable(kDgOpenForWrite);
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), entryId).get());
    EXPECT_FALSE(table->add(level.get()).isNull());
  };
  levelIn(source.get(), "Walls", 300);
  levelIn(target.get(), "Walls", 500);
  {
    CDGDimStyle s = values();
    // The body holds the level's number at 44. The clone goes from 300 to the name "Walls" to 500.
    s.setU32(44, 300);
    style->setOpenMode(kDgForWrite);
    ASSERT_EQ(s.storeInto(*style), eOk);
  }
  OdDgCloneIdMap map(target.get());
  OdDgElementPtr clone = odDgWblockClone(*style, map);
  ASSERT_FALSE(clone.isNull());
  OdDgDimStyleTableRecordPtr cloned = OdDgDimStyleTableRecord::cast(clone.get());
  ASSERT_FALSE(cloned.isNull());
  CDGDimStyle s;
  ASSERT_EQ(s.loadFrom(*cloned), eOk);
  EXPECT_EQ(s.u32(44), 500u);
  EXPECT_EQ(s.u32(kExtensionLineStyleAt), railThere->getEntryId());
  EXPECT_EQ(s.u32(kDimLineStyleAt), railThere->getEntryId());
  // The font number names a font of the same name there.
  OdString fontName;
  // Goes from the number in the clone to a name. If no font of the target has that number, the
  // name stays empty and the comparison fails.
  for (const OdDgElementId& id : target->getFontTable()->childIds())
    if (OdDgFontTableRecordPtr f = OdDgFontTableRecord::cast(id.openObject().get()))
      if (f->getNumber() == s.u32(kTextFontAt))
        fontName = f->getName();
  EXPECT_EQ(fontName, OdString("simplex"));
  // The source keeps its own numbers.
  EXPECT_EQ(values().u32(44), 300u);
  EXPECT_EQ(values().u32(kExtensionLineStyleAt), rail->getEntryId());
}
