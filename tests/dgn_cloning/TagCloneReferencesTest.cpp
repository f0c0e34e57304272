// What a tag names by number: cloned into another database it takes its
// text style along, and a wblock names the target's style and font of
// their names.
#include <gtest/gtest.h>

#include "database/DgDatabase.h"
#include "elements/DgElementCopy.h"
#include "storage/DgIdMapping.h"
#include "tags/DgTagElements.h"
#include "NamedRecordsAcrossFixture.h"

namespace
{
class TagCloneReferences : public NamedRecordsAcrossFixture
{
protected:
  void SetUp() override
  {
    NamedRecordsAcrossFixture::SetUp();
    if (HasFatalFailure())
      return;
    tag = OdDgTagElement::createObject();
    tag->setString(L"T");
    tag->setTextStyleEntryId(notes->getEntryId());
    tag->setFontEntryId(simplex->getNumber());
    tag->setBigFontEntryId(simplex->getNumber());
    source->models().front()->addElement(tag.get());
    ASSERT_EQ(tag->database(), source.get());
  }
  OdDgTagElementPtr tag;
};

TEST_F(TagCloneReferences, AWblockedTagNamesTheTargetsTextStyleOfItsName)
{
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  target->wblockCloneObjects(source.get(), {tag->elementId()}, target->modelAt(0)->elementId(), mapping.get());
  OdDgIdPair pair(tag->elementId());
  ASSERT_TRUE(mapping->lookup(pair));
  OdDgTagElementPtr copy = OdDgTagElement::cast(pair.value.isNull() ? nullptr : pair.value.openObject().get());
  ASSERT_FALSE(copy.isNull());
  ASSERT_EQ(copy->database(), target.get());
  EXPECT_EQ(copy->getTextStyleEntryId(), notesThere->getEntryId());
  // The target still has one "Notes".
  std::size_t notesCount = 0;
  for (const OdDgElementId& id : target->getTextStyleTable()->childIds())
    if (OdDgTextStyleTableRecordPtr s = OdDgTextStyleTableRecord::cast(id.openObject().get()))
      notesCount += s->getName() == OdString("Notes");
  EXPECT_EQ(notesCount, 1u);
  EXPECT_EQ(tag->getTextStyleEntryId(), notes->getEntryId());
}

TEST_F(TagCloneReferences, AWblockedTagNamesTheTargetsFontOfItsName)
{
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  const std::size_t fontsBefore = target->getFontTable()->childIds().size();
  target->wblockCloneObjects(source.get(), {tag->elementId()}, target->modelAt(0)->elementId(), mapping.get());
  OdDgIdPair pair(tag->elementId());
  ASSERT_TRUE(mapping->lookup(pair));
  OdDgTagElementPtr copy = OdDgTagElement::cast(pair.value.isNull() ? nullptr : pair.value.openObject().get());
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(copy->getFontEntryId(), simplexThere->getNumber());
  EXPECT_EQ(copy->getBigFontEntryId(), simplexThere->getNumber());
  // No second "simplex" came along.
  EXPECT_EQ(target->getFontTable()->childIds().size(), fontsBefore);
  EXPECT_EQ(tag->getFontEntryId(), simplex->getNumber());
}

TEST_F(TagCloneReferences, AnElementCloneTakesTheTextStyleAlong)
{
  OdDgCloneIdMap map(target.get());
  OdDgElementPtr clone = odDgWblockClone(*tag, map);
  OdDgTagElementPtr copy = OdDgTagElement::cast(clone.get());
  ASSERT_FALSE(copy.isNull());
  const OdDgElementId styleThere = map.lookup(notes->elementId());
  ASSERT_FALSE(styleThere.isNull());
  EXPECT_EQ(styleThere.database(), target.get());
  // Fonts are left to the translation by name: none comes along here.
  EXPECT_TRUE(map.lookup(simplex->elementId()).isNull());
  // The source keeps its own numbers.
  EXPECT_EQ(tag->getTextStyleEntryId(), notes->getEntryId());
  EXPECT_EQ(tag->getFontEntryId(), simplex->getNumber());
}
} // namespace
