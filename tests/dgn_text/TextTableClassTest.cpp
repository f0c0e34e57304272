// The public classes of text styles and fonts over their records: style
// values resolved through parents, override flags marked by setters, the
// rules of adding styles and fonts to their tables, and the font lookups
// with their temporary resource font entries.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include <cstdio>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "cloning/DgCloneFilers.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgElementCopy.h"
#include "rsc/DgFontTable.h"
#include "database/DgHeaderSettings.h"
#include "database/DgHostAppServices.h"
#include "storage/DgIdMapping.h"
#include "module/DgModule.h"
#include "rsc/DgRscFontMap.h"
#include "tables/DgTables.h"
#include "text/DgTextStyle.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "OdGiTextStyle.h"
#include "rsc/RscFont.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextStyleOverrideFlags.h"
#include "text/DgTextTableClasses.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"

namespace
{
using dbtest::codeOf;

class TextTableClass : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgTextStyleTablePtr styles;
  OdDgFontTablePtr fonts;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    styles = db->getTextStyleTable(kDgOpenForWrite);
    fonts = db->getFontTable(kDgOpenForWrite);
    ASSERT_FALSE(styles.isNull());
    ASSERT_FALSE(fonts.isNull());
  }

  OdDgTextStyleTableRecordPtr addStyle(const char* name, OdUInt32 parent = 0)
  {
    OdDgTextStyleTableRecordPtr s = OdDgTextStyleTableRecord::createObject();
    s->setName(OdString(name));
    if (parent)
    {
      CDGTextStyle f = s->fields();
      f.setParentEntryId(parent);
      s->setFields(f);
    }
    const OdDgElementId id = styles->add(s.get());
    EXPECT_FALSE(id.isNull());
    return OdDgTextStyleTableRecord::cast(id.openObject().get());
  }

  OdDgFontTableRecordPtr newFont(const char* name, OdUInt32 type)
  {
    OdDgFontTableRecordPtr f = OdDgFontTableRecord::createObject();
    f->setName(OdString(name));
    f->setType(type);
    return f;
  }

  // A new entry whose stored related font number is `related` (the second
  // word of its own data), as a file would give it.
  OdDgFontTableRecordPtr relatedFont(const char* name, OdUInt32 related)
  {
    OdDgFontTableRecordPtr made = newFont(name, 1);
    OdDgByteArray own = made->ownData();
    for (int i = 0; i < 4; ++i)
      own[4 + i] = static_cast<OdUInt8>(related >> (8 * i));
    OdDgFontTableRecordPtr f = OdDgFontTableRecord::cast(odDgCreateElementFromRecord(odDgRecordWithOwnData(*made, own)).get());
    EXPECT_FALSE(f.isNull());
    f->setType(1);
    return f;
  }
};
} // namespace

TEST_F(TextTableClass, AStyleWithoutParentAnswersItsOwnValuesAndMarksNothing)
{
  OdDgTextStyleTableRecordPtr s = OdDgTextStyleTableRecord::createObject();
  // A new record: the weights are 1, all else 0.
  EXPECT_EQ(1u, s->getUnderlineWeight());
  EXPECT_EQ(1u, s->getBackgroundWeight());
  EXPECT_EQ(0.0, s->getHeight());
  s->setName(OdString("Plain"));
  s->setHeight(2.5);
  s->setWidth(1.5);
  s->setSlant(0.2);
  s->setColorIndex(4);
  s->setUnderlineWeight(3);
  EXPECT_EQ(OdString("Plain"), s->getName());
  EXPECT_EQ(2.5, s->getHeight());
  EXPECT_EQ(1.5, s->getWidth());
  EXPECT_EQ(0.2, s->getSlant());
  EXPECT_EQ(4u, s->getColorIndex());
  EXPECT_TRUE(s->getItalicFlag());
  EXPECT_TRUE(s->getColorFlag());
  // The record's own rule: the underline weight asks for the underline's
  // own symbology.
  EXPECT_TRUE(s->getUnderlineStyleFlag());
  for (unsigned k = 0; k < OdDgTextStyleOverrideFlags::kFlagCount; ++k)
    EXPECT_FALSE(s->getOverrideFlag(k)) << k;
  s->setLineSpacingType(7);
  EXPECT_EQ(3u, s->getLineSpacingType());
  EXPECT_TRUE(s->getItalicFlag());
  // A refused colour keeps the old one.
  s->setBackgroundColor(300);
  EXPECT_EQ(0u, s->getBackgroundColor());
}

TEST_F(TextTableClass, ValuesComeFromParentsUntilAStyleOverridesThem)
{
  OdDgTextStyleTableRecordPtr a = addStyle("A");
  a->setHeight(10.0);
  a->setWidth(8.0);
  a->setUnderlineFlag(true);
  a->setBackgroundColor(5);
  OdDgTextStyleTableRecordPtr b = addStyle("B", a->getEntryId());
  b->setFields([&] {
    CDGTextStyle f = b->fields();
    f.setWidth(99.0); // own value, not overridden: the parent's shows
    return f;
  }());
  OdDgTextStyleTableRecordPtr c = addStyle("C", b->getEntryId());
  EXPECT_EQ(1u, a->getEntryId());
  EXPECT_EQ(2u, b->getEntryId());
  EXPECT_EQ(10.0, b->getHeight());
  EXPECT_EQ(8.0, b->getWidth());
  // Two steps up: C's width is A's whatever B holds.
  EXPECT_EQ(8.0, c->getWidth());
  EXPECT_EQ(10.0, c->getHeight());

  b->setHeight(4.0);
  EXPECT_TRUE(b->getHeightOverrideFlag());
  EXPECT_TRUE(b->getCharacterHeightOverrideFlag()); // the same bit 3
  EXPECT_EQ(4.0, b->getHeight());
  EXPECT_EQ(8.0, b->getWidth());
  EXPECT_EQ(4.0, c->getHeight());

  // Flags are the style's own, whatever the parent says.
  EXPECT_FALSE(b->getUnderlineFlag());
  // Slant on a style with a parent: bits 4 and 15 and the italic flag.
  b->setSlant(0.3);
  EXPECT_TRUE(b->getOverrideFlag(4));
  EXPECT_TRUE(b->getOverrideFlag(15));
  EXPECT_TRUE(b->getItalicFlag());
  // A refused colour: the value stays, the flag is marked all the same.
  b->setBackgroundColor(300);
  EXPECT_TRUE(b->getOverrideFlag(23));
  EXPECT_EQ(0u, b->getBackgroundColor());
  // The parent id changes no flag.
  const OdUInt64 before = b->fields().data().overrideFlags;
  b->setParentTextStyleEntryId(a->getEntryId());
  EXPECT_EQ(before, b->fields().data().overrideFlags);
}

TEST_F(TextTableClass, ParentsThatAreMissingOrLoopEndAtAnOwnValue)
{
  OdDgTextStyleTableRecordPtr a = addStyle("A");
  OdDgTextStyleTableRecordPtr b = addStyle("B", a->getEntryId());
  a->setHeight(3.0);
  EXPECT_EQ(3.0, b->getHeight());
  // A names B and B names A; neither overrides the width.
  a->setParentTextStyleEntryId(b->getEntryId());
  CDGTextStyle fb = b->fields();
  fb.setWidth(7.0);
  b->setFields(fb);
  EXPECT_NO_THROW(a->getWidth());
  EXPECT_NO_THROW(b->getWidth());
  // An erased parent: every getter answers the own values.
  ASSERT_EQ(eOk, a->erase(true));
  EXPECT_EQ(7.0, b->getWidth());
  EXPECT_EQ(0.0, b->getHeight());

  // Setting a parent that names no live style (0 included) is refused in a
  // database; a style outside one takes any id.
  EXPECT_EQ(eInvalidInput, codeOf([&] { b->setParentTextStyleEntryId(0); }));
  EXPECT_EQ(eInvalidInput, codeOf([&] { b->setParentTextStyleEntryId(77); }));
  OdDgTextStyleTableRecordPtr loose = OdDgTextStyleTableRecord::createObject();
  loose->setParentTextStyleEntryId(0);
  loose->setParentTextStyleEntryId(5);
  EXPECT_EQ(5u, loose->getParentTextStyleEntryId());
  // With a parent but no database the resolved getters cannot answer.
  EXPECT_EQ(eInvalidInput, codeOf([&] { loose->getHeight(); }));
  loose->setHeightOverrideFlag(true);
  EXPECT_EQ(0.0, loose->getHeight());
}

TEST_F(TextTableClass, AddingStylesFollowsTheNamingAndNumberingRules)
{
  OdDgTextStyleTableRecordPtr one = addStyle("One");
  addStyle("Two");
  OdDgTextStyleTableRecordPtr three = addStyle("Three");
  addStyle("Four");
  EXPECT_FALSE(styles->getAtEntryId(4).isNull());

  OdDgTextStyleTableRecordPtr dup = OdDgTextStyleTableRecord::createObject();
  dup->setName(OdString("Two"));
  EXPECT_EQ(eDuplicateRecordName, codeOf([&] { styles->add(dup.get()); }));
  OdDgTextStyleTableRecordPtr unnamed = OdDgTextStyleTableRecord::createObject();
  EXPECT_EQ(eEmptyRecordName, codeOf([&] { styles->add(unnamed.get()); }));

  // With 1, 2 and 4 live the next style takes 3.
  const OdDgElementId threeId = three->elementId();
  ASSERT_EQ(eOk, three->erase(true));
  OdDgTextStyleTableRecordPtr five = OdDgTextStyleTableRecord::createObject();
  five->setName(OdString("Five"));
  styles->add(five.get());
  EXPECT_EQ(3u, five->getEntryId());

  // A style named like an erased one takes its identity and entry id.
  const OdDgElementId oneId = one->elementId();
  ASSERT_EQ(eOk, one->erase(true));
  OdDgTextStyleTableRecordPtr again = OdDgTextStyleTableRecord::createObject();
  again->setName(OdString("One"));
  again->setHeight(6.0);
  const OdDgElementId id = styles->add(again.get());
  EXPECT_EQ(oneId, id);
  EXPECT_FALSE(id.isErased());
  // The caller's style is the one added, under the erased one's id.
  EXPECT_EQ(again.get(), id.openObject().get());
  EXPECT_EQ(id, again->elementId());
  OdDgTextStyleTableRecordPtr revived = OdDgTextStyleTableRecord::cast(id.openObject().get());
  EXPECT_EQ(1u, revived->getEntryId());
  EXPECT_EQ(6.0, revived->getHeight());
  EXPECT_EQ(id, styles->getAt(OdString("One")));
  EXPECT_TRUE(styles->getAt(OdString("Three")).isNull());
  EXPECT_EQ(threeId, styles->getAt(OdString("Three"), true));

  // The data check: a parent that is not there, a font above 255 that the
  // font table lacks; resource fonts need no entry.
  auto styleWith = [](const char* name, OdUInt32 font, OdUInt32 parent) {
    OdDgTextStyleTableRecordPtr s = OdDgTextStyleTableRecord::createObject();
    s->setName(OdString(name));
    CDGTextStyle f = s->fields();
    f.setFontEntryId(font);
    f.setParentEntryId(parent);
    s->setFields(f);
    return s;
  };
  EXPECT_EQ(eOk, codeOf([&] { styles->add(styleWith("R", 100, 0).get()); }));
  EXPECT_EQ(eInvalidInput, codeOf([&] { styles->add(styleWith("S", 600, 0).get()); }));
  EXPECT_EQ(eInvalidInput, codeOf([&] { styles->add(styleWith("P", 0, 40).get()); }));
  EXPECT_TRUE(styles->getAt(OdString("S")).isNull());
  EXPECT_EQ(eOk, codeOf([&] { styles->add(styleWith("S", 600, 40).get(), false); }));
  OdDgFontTableRecordPtr shx = newFont("simplex", 1);
  fonts->add(shx.get());
  EXPECT_EQ(eOk, codeOf([&] { styles->add(styleWith("T", shx->getNumber(), 0).get()); }));
}

TEST_F(TextTableClass, FontEntriesTakeNumbersFromTheirTypesRange)
{
  OdDgFontTableRecordPtr shx = newFont("romans", 4);
  fonts->add(shx.get());
  EXPECT_EQ(512u, shx->getNumber());
  // Read back, the type comes from the number.
  EXPECT_EQ(1u, shx->fields()->getType());
  OdDgFontTableRecordPtr tt = newFont("Arial", 2);
  fonts->add(tt.get());
  EXPECT_EQ(1024u, tt->getNumber());
  EXPECT_EQ(2u, tt->fields()->getType());
  EXPECT_FALSE(fonts->isNumberFree(1024));
  EXPECT_TRUE(fonts->isNumberFree(1025));

  // The stored name: a 16-bit byte count, then 16-bit characters.
  const OdDgByteArray own = tt->ownData();
  ASSERT_GE(own.size(), 14u + 10u);
  EXPECT_EQ(10u, own[12] | (own[13] << 8));
  EXPECT_EQ('A', own[14]);

  EXPECT_EQ(eAlreadyInDb, codeOf([&] { fonts->add(newFont("rsc", 5).get()); }));
  EXPECT_EQ(eInvalidInput, codeOf([&] { fonts->add(newFont("none", 0).get()); }));
  // An entry whose type was never set has none, whatever its number: only
  // a record read from a file takes the type its number gives.
  OdDgFontTableRecordPtr untyped = OdDgFontTableRecord::createObject();
  untyped->setName(OdString("untyped"));
  EXPECT_EQ(0u, untyped->getType());
  untyped->setEntryId(600);
  EXPECT_EQ(0u, untyped->getType());
  EXPECT_EQ(eInvalidInput, codeOf([&] { fonts->add(untyped.get()); }));
  OdDgFontTableRecordPtr read =
      OdDgFontTableRecord::cast(odDgCreateElementFromRecord(odDgRecordWithOwnData(*untyped, untyped->ownData())).get());
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(1u, read->getType());
  // A read entry keeps its type when renumbered.
  read->setOpenMode(kDgForWrite);
  read->setEntryId(1500);
  EXPECT_EQ(1u, read->getType());
  EXPECT_EQ(eEmptyRecordName, codeOf([&] { fonts->add(newFont("", 1).get()); }));
  EXPECT_EQ(eDuplicateRecordName, codeOf([&] { fonts->add(newFont("Arial", 2).get()); }));

  // An erased namesake of the same type gives its number; of another type
  // a number of the new type's range.
  const OdDgElementId ttId = tt->elementId(), shxId = shx->elementId();
  ASSERT_EQ(eOk, tt->erase(true));
  EXPECT_TRUE(fonts->isNumberFree(1024));
  OdDgFontTableRecordPtr again = newFont("Arial", 2);
  EXPECT_EQ(ttId, fonts->add(again.get()));
  EXPECT_EQ(1024u, again->getNumber());
  // The caller's entry is the one in the table, under the erased one's id.
  EXPECT_EQ(again.get(), ttId.openObject().get());
  EXPECT_EQ(ttId, fonts->getFont(1024)->elementId());
  ASSERT_EQ(eOk, shx->erase(true));
  OdDgFontTableRecordPtr other = newFont("romans", 2);
  EXPECT_EQ(shxId, fonts->add(other.get()));
  EXPECT_EQ(1025u, other->getNumber());
  EXPECT_EQ(other.get(), shxId.openObject().get());
}

TEST_F(TextTableClass, AFontEntryKeepsItsLinkageTextUnderKey41)
{
  OdDgFontTableRecordPtr tt = newFont("Arial", 2);
  fonts->add(tt.get());
  EXPECT_TRUE(tt->getLinkageText().isEmpty());
  tt->setLinkageText(L"outline note");
  EXPECT_EQ(OdString(L"outline note"), tt->getLinkageText());
  EXPECT_NE(nullptr, tt->findStringLinkage(41));
  // The entry's own fields stay as they were.
  EXPECT_EQ(1024u, tt->getNumber());
  EXPECT_EQ(OdString(L"Arial"), tt->getName());
  tt->setLinkageText(L"");
  EXPECT_TRUE(tt->getLinkageText().isEmpty());
  EXPECT_EQ(nullptr, tt->findStringLinkage(41));
  tt->setOpenMode(kDgForRead);
  EXPECT_EQ(eNotOpenForWrite, codeOf([&] { tt->setLinkageText(L"late"); }));
  EXPECT_TRUE(tt->getLinkageText().isEmpty());
}

// The name, number and related number a font entry answers follow its
// record through every way the record can change: a change of its own,
// a record read over it, another entry's record taken, and none of them
// through the fields handed out to be changed.
TEST_F(TextTableClass, AFontEntryAnswersTheFieldsOfTheRecordItHoldsNow)
{
  OdDgFontTableRecordPtr entry = relatedFont("first", 7);
  entry->setOpenMode(kDgForWrite);
  ASSERT_EQ(eOk, codeOf([&] { entry->setEntryId(600); }));
  EXPECT_EQ(OdString(L"first"), entry->getName());
  EXPECT_EQ(600u, entry->getNumber());
  EXPECT_EQ(7u, entry->getRelatedFontNumber());
  entry->setName(OdString("renamed"));
  EXPECT_EQ(OdString(L"renamed"), entry->getName());
  EXPECT_EQ(600u, entry->getNumber());

  // Fields handed out are the caller's: changing them changes no entry.
  CDGFontPtr handed = entry->fields();
  handed->setName(OdString("elsewhere"));
  handed->setNumber(1);
  EXPECT_EQ(OdString(L"renamed"), entry->getName());
  EXPECT_EQ(600u, entry->getNumber());

  // Another record read over the entry.
  const OdDgFontTableRecordPtr second = relatedFont("second", 9);
  second->setOpenMode(kDgForWrite);
  second->setEntryId(700);
  OdDgByteArray record;
  second->writeRecord(record);
  OdDgRecordKey key;
  key.read(record.data(), record.size(), 0);
  entry->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  EXPECT_EQ(OdString(L"second"), entry->getName());
  EXPECT_EQ(700u, entry->getNumber());
  EXPECT_EQ(9u, entry->getRelatedFontNumber());

  // Another entry's record taken.
  OdDgFontTableRecordPtr third = relatedFont("third", 11);
  third->setOpenMode(kDgForWrite);
  third->setEntryId(800);
  entry->copyRecordFrom(*third);
  EXPECT_EQ(OdString(L"third"), entry->getName());
  EXPECT_EQ(800u, entry->getNumber());
  EXPECT_EQ(11u, entry->getRelatedFontNumber());
  // The one taken from goes on answering its own.
  third->setName(OdString("third renamed"));
  EXPECT_EQ(OdString(L"third"), entry->getName());
  EXPECT_EQ(OdString(L"third renamed"), third->getName());
}

TEST_F(TextTableClass, LookupsSupplyTemporaryResourceFontsAndFallBack)
{
  odDgInitRscFontClass();
  OdDgRscFontMap::releaseInstance();
  OdDgRscFontHost host;
  OdDgRscFontMap::addResourceFonts(&host);
  const OdString fast = host.getFastFontName();

  const OdDgFontTableRecordPtr a = fonts->getFont(127);
  const OdDgFontTableRecordPtr b = fonts->getFont(127);
  ASSERT_FALSE(a.isNull());
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(5u, a->getType());
  EXPECT_EQ(127u, a->getNumber());
  EXPECT_EQ(fast, a->getName());
  EXPECT_TRUE(a->elementId().isNull());
  EXPECT_TRUE(fonts->getFont(8).isNull());
  EXPECT_TRUE(fonts->getFont(300).isNull());
  EXPECT_EQ(eAlreadyInDb, codeOf([&] { fonts->add(a.get()); }));

  // By name: resource fonts win, named as asked.
  OdDgFontTableRecordPtr tt = newFont("char_fast_font", 2);
  fonts->add(tt.get());
  const OdDgFontTableRecordPtr byName = fonts->getFontByName(OdString("char_fast_font"));
  ASSERT_FALSE(byName.isNull());
  EXPECT_EQ(5u, byName->getType());
  EXPECT_EQ(OdString("char_fast_font"), byName->getName());
  OdDgFontTableRecordPtr shx = newFont("simplex", 1);
  fonts->add(shx.get());
  EXPECT_EQ(shx->elementId(), fonts->getFontByName(OdString("simplex"))->elementId());
  EXPECT_TRUE(fonts->getFontByName(OdString("SIMPLEX")).isNull());

  // A live entry wins over the map.
  EXPECT_EQ(shx->elementId(), fonts->getFont(shx->getNumber())->elementId());

  const OdDgFontTableRecordPtr fallback = OdDgFontTable::getFontOrDefault(db.get(), 42, &host);
  ASSERT_FALSE(fallback.isNull());
  EXPECT_EQ(127u, fallback->getNumber());
  EXPECT_TRUE(OdDgFontTable::getFontOrDefault(nullptr, 42).isNull());

  std::vector<OdUInt32> numbers;
  std::vector<OdString> names;
  EXPECT_TRUE(fonts->getRscFonts(numbers, names));
  EXPECT_EQ(std::vector<OdUInt32>{127}, numbers);
  OdDgRscFontMap::releaseInstance();
}

// A new drawing's text settings: the header's active text size and the
// default style both take the host's default text size.
TEST(TextStyleTableSetUp, ANewDrawingTakesTheHostsDefaultTextSize)
{
  OdDgModuleScope module;
  const struct
  {
    double hostSize;
  } cases[] = {{-1.0}, {10.0}, {0.5}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.hostSize);
    OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
    if (c.hostSize > 0.0)
      services->setDefaultTextSize(c.hostSize);
    const double expected = c.hostSize > 0.0 ? c.hostSize : 2500.0;
    OdDgDatabasePtr db = services->createDatabase();
    db->initialize();
    const std::vector<OdUInt8> block = db->headerSettings().getActiveTextStyleData();
    ASSERT_EQ(OdDgTextStyleData::kSize, block.size());
    OdByteReader in(block.data(), block.size());
    OdDgTextStyleData active;
    active.readTextStyleData(in);
    EXPECT_EQ(expected, active.width);
    EXPECT_EQ(expected, active.height);
    OdDgTextStyleTableRecordPtr def = db->getTextStyleTable()->getDefaultStyle();
    ASSERT_FALSE(def.isNull());
    EXPECT_EQ(expected, def->getHeight());
    EXPECT_EQ(expected, def->getWidth());
    EXPECT_TRUE(def->elementId().isNull());
  }
}

// The default style's parameters become the header's active ones; the
// default is a copy that later changes of the style do not reach.
TEST_F(TextTableClass, TheDefaultStyleIsCopiedIntoTheHeader)
{
  OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::createObject();
  style->setName(OdString("Notes"));
  style->setHeight(7.0);
  style->setWidth(6.0);
  style->setBoldFlag(true);
  styles->setDefaultStyle(style.get());
  style->setHeight(1.0);

  const std::vector<OdUInt8> block = db->headerSettings().getActiveTextStyleData();
  ASSERT_EQ(OdDgTextStyleData::kSize, block.size());
  OdByteReader in(block.data(), block.size());
  OdDgTextStyleData active;
  active.readTextStyleData(in);
  EXPECT_EQ(7.0, active.height);
  EXPECT_EQ(6.0, active.width);
  EXPECT_TRUE(active.hasFlag(OdDgTextStyleData::kBold));
  EXPECT_EQ(7.0, styles->getDefaultStyle()->getHeight());
  // Null changes nothing.
  styles->setDefaultStyle(nullptr);
  EXPECT_EQ(7.0, styles->getDefaultStyle()->getHeight());
  EXPECT_EQ(block, db->headerSettings().getActiveTextStyleData());
}

// Opened for write the default style is the default itself: its changes
// are what later requests answer, and the table stores them when it is
// written. Opened for read it is a copy that refuses changes.
TEST_F(TextTableClass, TheDefaultStyleOpenedForWriteTakesItsChangesIntoTheFile)
{
  OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::createObject();
  style->setName(OdString("Notes"));
  style->setHeight(7.0);
  styles->setDefaultStyle(style.get());

  OdDgTextStyleTableRecordPtr read = styles->getDefaultStyle(kDgForRead);
  ASSERT_FALSE(read.isNull());
  EXPECT_THROW(read->setHeight(1.0), OdError);
  EXPECT_EQ(7.0, styles->getDefaultStyle()->getHeight());

  OdDgTextStyleTableRecordPtr open = styles->getDefaultStyle(kDgForWrite);
  ASSERT_FALSE(open.isNull());
  open->setHeight(3.0);
  open->setBoldFlag(true);
  // Read, the default is a copy of the one open for write, its changes
  // included, that cannot change it.
  OdDgTextStyleTableRecordPtr seen = styles->getDefaultStyle();
  EXPECT_EQ(3.0, seen->getHeight());
  EXPECT_TRUE(seen->getBoldFlag());
  EXPECT_NE(open.get(), seen.get());
  EXPECT_THROW(seen->setHeight(5.0), OdError);
  EXPECT_EQ(3.0, open->getHeight());
  EXPECT_EQ(open.get(), styles->getDefaultStyle(kDgForWrite).get());

  const std::string path = "/tmp/vt_dgn_defaultstyle_" + std::to_string(::getpid()) + ".dgn";
  db->writeFile(OdString(path.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path.c_str()));
  std::remove(path.c_str());
  OdDgTextStyleTableRecordPtr kept = back->getTextStyleTable()->getDefaultStyle();
  ASSERT_FALSE(kept.isNull());
  EXPECT_EQ(3.0, kept->getHeight());
  EXPECT_TRUE(kept->getBoldFlag());

  // A new default replaces the one handed out: its later changes are
  // nobody's.
  styles->setDefaultStyle(style.get());
  open->setHeight(9.0);
  EXPECT_EQ(7.0, styles->getDefaultStyle()->getHeight());
}

// An undo gives the table the default it had: a style handed out for
// write before is not stored back over it at the next write.
TEST_F(TextTableClass, AnUndoneDefaultStyleIsNotStoredBackByAStyleHandedOutBefore)
{
  OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::createObject();
  style->setName(OdString("Notes"));
  style->setHeight(7.0);
  styles->setDefaultStyle(style.get());

  db->startTransaction();
  OdDgTextStyleTableRecordPtr open = styles->getDefaultStyle(kDgForWrite);
  ASSERT_FALSE(open.isNull());
  open->setHeight(3.0);
  OdDgByteArray stored;
  styles->writeRecord(stored);
  EXPECT_EQ(3.0, styles->getDefaultStyle()->getHeight());
  db->endTransaction();
  db->undo();

  EXPECT_EQ(7.0, styles->getDefaultStyle()->getHeight());
  EXPECT_NE(open.get(), styles->getDefaultStyle(kDgForWrite).get());
  OdDgByteArray again;
  styles->writeRecord(again);
  EXPECT_EQ(7.0, styles->getDefaultStyle()->getHeight());
}

// Temporary resource font entries belong to no table and have no id, but
// answer the drawing their table belongs to.
TEST_F(TextTableClass, TemporaryResourceFontEntriesAnswerTheirTablesDatabase)
{
  odDgInitRscFontClass();
  OdDgRscFontMap::releaseInstance();
  OdDgRscFontHost host;
  OdDgRscFontMap::addResourceFonts(&host);
  const OdDgFontTableRecordPtr byNumber = fonts->getFont(127);
  const OdDgFontTableRecordPtr byName = fonts->getFontByName(host.getFastFontName());
  for (const OdDgFontTableRecordPtr& f : {byNumber, byName})
  {
    ASSERT_FALSE(f.isNull());
    EXPECT_TRUE(f->elementId().isNull());
    EXPECT_EQ(nullptr, f->database());
    EXPECT_EQ(db.get(), f->recordDatabase());
  }
  OdDgFontTableRecordPtr shx = newFont("simplex", 1);
  fonts->add(shx.get());
  EXPECT_EQ(db.get(), shx->recordDatabase());
  EXPECT_EQ(nullptr, newFont("loose", 1)->recordDatabase());
  OdDgRscFontMap::releaseInstance();
}

// Copying a font entry between databases takes the entry it refers to
// along and makes the copy name that entry's number in the destination.
TEST_F(TextTableClass, AFontEntryCarriesItsRelatedEntryIntoAClone)
{
  OdDgFontTableRecordPtr base = newFont("simplex", 1);
  const OdDgElementId baseId = fonts->add(base.get());
  ASSERT_EQ(512u, base->getNumber());
  OdDgFontTableRecordPtr bold = relatedFont("simplex-bold", 512);
  fonts->add(bold.get());
  EXPECT_EQ(512u, bold->getRelatedFontNumber());

  OdDgDatabasePtr target = services->createDatabase();
  target->initialize();
  OdDgFontTablePtr there = target->getFontTable(kDgOpenForWrite);
  there->add(newFont("filler", 1).get());
  OdDgFontTableRecordPtr baseThere = newFont("simplex", 1);
  const OdDgElementId baseThereId = there->add(baseThere.get());
  ASSERT_EQ(513u, baseThere->getNumber());
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(db.get());
  mapping->setDestinationDatabase(target.get());
  mapping->assign(OdDgIdPair(baseId, baseThereId, true));

  struct Case
  {
    OdUInt32 related;
    bool reported;   // the entry of that number is collected
    OdUInt32 mapped; // the number a copy names afterwards
  };
  // 512 was cloned; 700 names no entry and 0 none at all: both stay.
  const Case cases[] = {{512, true, 513}, {700, false, 700}, {0, false, 0}};
  for (const Case& c : cases)
  {
    OdDgFontTableRecordPtr entry = c.related == 512 ? bold : relatedFont("loose", c.related);
    // A loose entry answers the table's database only through its record.
    entry->setRecordDatabase(db.get());
    OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(OdDgIdMapping::createObject(11).get());
    entry->collectReferences(filer.get());
    EXPECT_EQ(c.reported ? std::vector<OdDgElementId>{baseId} : std::vector<OdDgElementId>{}, filer->queue())
        << c.related;
    OdDgFontTableRecordPtr copy = relatedFont("copy", c.related);
    copy->translateReferences(*mapping);
    EXPECT_EQ(c.mapped, copy->getRelatedFontNumber()) << c.related;
  }
  // Without a database nothing is reported.
  OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(mapping.get());
  relatedFont("no-db", 512)->collectReferences(filer.get());
  EXPECT_TRUE(filer->queue().empty());

  // The element clone follows the report: the related entry is cloned too.
  OdDgDatabasePtr empty = services->createDatabase();
  empty->initialize();
  OdDgCloneIdMap map(empty.get());
  ASSERT_FALSE(odDgWblockClone(*bold, map).isNull());
  EXPECT_FALSE(map.lookup(baseId).isNull());
}

// The default style is in no table, yet a parent it names is found in its
// table's database.
TEST_F(TextTableClass, TheDefaultStyleResolvesItsParentInItsTablesDatabase)
{
  OdDgTextStyleTableRecordPtr parent = addStyle("Parent");
  parent->setHeight(7.0);
  OdDgTextStyleTableRecordPtr child = OdDgTextStyleTableRecord::createObject();
  child->setName(OdString("Child"));
  CDGTextStyle f = child->fields();
  f.setParentEntryId(parent->getEntryId());
  child->setFields(f);
  // Loose, it has nowhere to look its parent up.
  EXPECT_EQ(eInvalidInput, codeOf([&] { child->getHeight(); }));
  styles->setDefaultStyle(child.get());
  const OdDgTextStyleTableRecordPtr def = styles->getDefaultStyle();
  ASSERT_FALSE(def.isNull());
  EXPECT_TRUE(def->elementId().isNull());
  EXPECT_EQ(db.get(), def->recordDatabase());
  EXPECT_DOUBLE_EQ(7.0, def->getHeight());
}

// The Gi text style of a style: values through the parent, switches the
// style's own, the TrueType face or the font file, an SHX big font only.
TEST_F(TextTableClass, AStyleFillsAGiTextStyle)
{
  OdDgFontTableRecordPtr face = newFont("DejaVu Sans", 2);
  fonts->add(face.get());
  OdDgFontTableRecordPtr shx = newFont("bigfont", 1);
  fonts->add(shx.get());
  OdDgTextStyleTableRecordPtr a = addStyle("A");
  a->setFontEntryId(face->getNumber());
  a->setHeight(2.0);
  a->setWidth(3.0);
  a->setSlant(0.2);
  a->setBoldFlag(true);
  a->setUnderlineFlag(true);
  a->setTextDirection(16);
  OdDgTextStyleTableRecordPtr b = addStyle("B", a->getEntryId());
  b->setBigFontEntryId(shx->getNumber());

  OdGiTextStyle inherited;
  inherited.setObliquingAngle(0.7);
  b->getGiTextStyle(inherited);
  EXPECT_EQ(OdString(L"DejaVu Sans"), inherited.typeface());
  EXPECT_TRUE(inherited.fileName().isEmpty());
  EXPECT_FALSE(inherited.isBold());       // B's own switch
  EXPECT_FALSE(inherited.isUnderlined());
  EXPECT_EQ(0.7, inherited.obliquingAngle()); // not italic: left alone
  EXPECT_EQ(OdString(L"bigfont"), inherited.bigFontFileName());
  EXPECT_EQ(2.0, inherited.textSize());
  EXPECT_EQ(1.5, inherited.xScale());
  EXPECT_TRUE(inherited.isUpsideDown());
  EXPECT_FALSE(inherited.isBackward());
  EXPECT_FALSE(inherited.isVertical());
  EXPECT_EQ(OdString(L"B"), inherited.styleName());

  OdGiTextStyle own;
  a->getGiTextStyle(own);
  EXPECT_TRUE(own.isBold());
  EXPECT_TRUE(own.isItalic());             // the slant set the italic flag
  EXPECT_TRUE(own.isUnderlined());
  EXPECT_EQ(0.2, own.obliquingAngle());
  EXPECT_TRUE(own.bigFontFileName().isEmpty());

  // Height 0 keeps the x scale; a combined direction is none of the three;
  // a big font outside the SHX numbers is ignored; a font entry that is
  // no TrueType font is named as the file.
  OdDgTextStyleTableRecordPtr c = addStyle("C");
  c->setFontEntryId(shx->getNumber());
  c->setWidth(3.0);
  c->setTextDirection(36);
  c->setBigFontEntryId(face->getNumber());
  OdGiTextStyle flat;
  flat.setXScale(0.25);
  flat.setBackward(true);
  c->getGiTextStyle(flat);
  EXPECT_EQ(0.25, flat.xScale());
  EXPECT_EQ(OdString(L"bigfont"), flat.fileName());
  EXPECT_TRUE(flat.bigFontFileName().isEmpty());
  EXPECT_FALSE(flat.isBackward());
  EXPECT_FALSE(flat.isVertical());

  // A font number no entry or fallback answers: the fast font.
  OdDgTextStyleTableRecordPtr loose = OdDgTextStyleTableRecord::createObject();
  loose->setName(L"loose");
  OdGiTextStyle fast;
  loose->getGiTextStyle(fast);
  EXPECT_EQ(OdString(L"CHAR_FAST_FONT"), fast.fileName());
}

namespace
{
// Traits that keep the text style a drawable hands over.
class TextStyleKeeper : public OdGiDummySubEntityTraits, public OdGiTextStyleTraits
{
public:
  int given = 0;
  void setTextStyle(const OdGiTextStyle& style) override
  {
    ++given;
    OdGiTextStyleTraits::setTextStyle(style);
  }
};

bool anyWarningHas(const OdDgHostAppServices& services, const wchar_t* part)
{
  for (const OdString& w : services.warnings())
    if (std::wstring(w.c_str()).find(part) != std::wstring::npos)
      return true;
  return false;
}
} // namespace

// Without any font entry to go by (a style of no database, or a database
// without a font table) the Gi style becomes the DGN context's default
// text style whole: nothing of the style, nothing of what it held before.
TEST_F(TextTableClass, AStyleWithoutAnyFontGivesTheDefaultTextStyle)
{
  OdDgTextStyleTableRecordPtr loose = OdDgTextStyleTableRecord::createObject();
  loose->setName(L"loose");
  loose->setHeight(2.0);
  loose->setWidth(3.0);
  loose->setUnderlineFlag(true);
  loose->setTextDirection(16);
  OdGiTextStyle gi;
  gi.setFont(L"Prepared", true, true);
  gi.setXScale(0.25);
  gi.setStyleName(L"before");
  loose->getGiTextStyle(gi);
  EXPECT_EQ(OdString(L"CHAR_FAST_FONT"), gi.fileName());
  EXPECT_TRUE(gi.typeface().isEmpty());
  EXPECT_FALSE(gi.isBold());
  EXPECT_EQ(1.0, gi.textSize());
  EXPECT_EQ(1.0, gi.xScale());
  EXPECT_FALSE(gi.isUnderlined());
  EXPECT_FALSE(gi.isUpsideDown());
  EXPECT_TRUE(gi.styleName().isEmpty());
}

// A font number the table lacks falls back to the substitute (here the
// fast font) and says so to the host; the style's values still apply.
// A big font number outside the SHX numbers is never looked up, even where
// a resource font answers it.
TEST_F(TextTableClass, AMissingFontFallsBackAndTheStyleStillApplies)
{
  odDgInitRscFontClass();
  OdDgRscFontMap::releaseInstance();
  OdDgRscFontHost host;
  OdDgRscFontMap::addResourceFonts(&host);
  ASSERT_FALSE(fonts->getFont(127).isNull());
  services->clearWarnings();

  OdDgTextStyleTableRecordPtr s = addStyle("fallback");
  s->setFontEntryId(2000);
  s->setBigFontEntryId(127);
  s->setHeight(4.0);
  s->setWidth(2.0);
  OdGiTextStyle gi;
  s->getGiTextStyle(gi);
  EXPECT_EQ(host.getFastFontName(), gi.fileName());
  EXPECT_TRUE(gi.bigFontFileName().isEmpty());
  EXPECT_EQ(4.0, gi.textSize());
  EXPECT_EQ(0.5, gi.xScale());
  EXPECT_EQ(OdString(L"fallback"), gi.styleName());
  EXPECT_TRUE(anyWarningHas(*services, L"Font 2000 is not available"));
  OdDgRscFontMap::releaseInstance();
}

// Drawn as a drawable, a style hands its Gi text style, fonts loaded for
// its database, to traits that take one; other traits and no traits get
// the same answer and nothing of it.
TEST_F(TextTableClass, AStyleDrawnAsADrawableHandsOverItsLoadedTextStyle)
{
  OdDgFontTableRecordPtr face = newFont("DejaVu Sans", 2);
  fonts->add(face.get());
  OdDgTextStyleTableRecordPtr s = addStyle("drawn");
  s->setFontEntryId(face->getNumber());
  s->setHeight(2.0);
  s->setWidth(2.0);
  s->setBoldFlag(true);

  TextStyleKeeper keeper;
  const OdUInt32 flags = s->setAttributes(&keeper);
  ASSERT_EQ(1, keeper.given);
  const OdGiTextStyle& gi = keeper.textStyle();
  EXPECT_EQ(OdString(L"DejaVu Sans"), gi.typeface());
  EXPECT_TRUE(gi.isBold());
  EXPECT_EQ(2.0, gi.textSize());
  EXPECT_EQ(OdString(L"drawn"), gi.styleName());
  EXPECT_TRUE(gi.isLoaded());
  EXPECT_FALSE(gi.getFont().isNull());

  OdGiDummySubEntityTraits plain;
  EXPECT_EQ(flags, s->setAttributes(&plain));
  EXPECT_EQ(flags, s->setAttributes(static_cast<OdGiSubEntityTraits*>(nullptr)));

  // A style of no database is not loaded for one.
  OdDgTextStyleTableRecordPtr loose = OdDgTextStyleTableRecord::createObject();
  loose->setName(L"loose");
  TextStyleKeeper looseKeeper;
  EXPECT_EQ(flags, loose->setAttributes(&looseKeeper));
  ASSERT_EQ(1, looseKeeper.given);
  EXPECT_EQ(OdString(L"CHAR_FAST_FONT"), looseKeeper.textStyle().fileName());
  EXPECT_FALSE(looseKeeper.textStyle().isLoaded());
}

// A font file the host cannot find is replaced while the style's fonts are
// loaded, and the host hears of it.
TEST_F(TextTableClass, AStyleFontTheHostCannotFindIsReportedToIt)
{
  OdDgFontTableRecordPtr missing = newFont("no_such_font_anywhere", 1);
  fonts->add(missing.get());
  OdDgTextStyleTableRecordPtr s = addStyle("unfound");
  s->setFontEntryId(missing->getNumber());
  services->clearWarnings();
  TextStyleKeeper keeper;
  s->setAttributes(&keeper);
  ASSERT_EQ(1, keeper.given);
  EXPECT_EQ(OdString(L"no_such_font_anywhere"), keeper.textStyle().fileName());
  EXPECT_TRUE(keeper.textStyle().isFontSubstituted());
  EXPECT_TRUE(anyWarningHas(*services, L"no_such_font_anywhere"));
}

TEST_F(TextTableClass, NewStyleAndFontRecordsCarryTheirTableKindAndFlags)
{
  const OdDgElementPtr made[] = {OdDgTextStyleTableRecord::createObject(), OdDgFontTableRecord::createObject()};
  const struct
  {
    OdUInt32 type;
    OdUInt32 kind;
  } expected[] = {{95, 3}, {95, 2}};
  for (int i = 0; i < 2; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].type, OdUInt32(made[i]->getElementType()));
    EXPECT_EQ(expected[i].kind, made[i]->getElementSubType());
    EXPECT_EQ(0x4400u, made[i]->header().flags & 0x4400u);
    EXPECT_EQ(0x4400u, made[i]->displayHeader().flags & 0x4400u);
  }
  // The font table itself marks only bit 0x400.
  const OdDgElementPtr table = OdDgFontTable::createObject();
  EXPECT_EQ(0x0400u, table->header().flags & 0x4400u);
}

TEST_F(TextTableClass, AStyleCarriesItsFontsAndSecondStyleIntoAClone)
{
  OdDgFontTableRecordPtr base = newFont("simplex", 1);
  const OdDgElementId fontId = fonts->add(base.get());
  ASSERT_EQ(512u, base->getNumber());
  OdDgTextStyleTableRecordPtr linked = addStyle("linked");
  OdDgTextStyleTableRecordPtr style = addStyle("main");
  CDGTextStyle f = style->fields();
  f.setFontEntryId(512);
  f.setBigFontEntryId(512);
  f.setLinkedStyleEntryId(linked->getEntryId());
  style->setFields(f);

  // The font and the second style are reported; a style naming none of
  // them reports nothing.
  OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(OdDgIdMapping::createObject(11).get());
  style->collectReferences(filer.get());
  EXPECT_EQ((std::vector<OdDgElementId>{linked->elementId(), fontId, fontId}), filer->queue());
  OdDgWblockCloneFilerPtr none = OdDgWblockCloneFilerImpl::createObject(OdDgIdMapping::createObject(11).get());
  linked->collectReferences(none.get());
  EXPECT_TRUE(none->queue().empty());

  // A copy names the numbers of the clones in the destination.
  OdDgDatabasePtr target = services->createDatabase();
  target->initialize();
  OdDgFontTablePtr there = target->getFontTable(kDgOpenForWrite);
  there->add(newFont("filler", 1).get());
  OdDgFontTableRecordPtr fontThere = newFont("simplex", 1);
  const OdDgElementId fontThereId = there->add(fontThere.get());
  ASSERT_EQ(513u, fontThere->getNumber());
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(db.get());
  mapping->setDestinationDatabase(target.get());
  mapping->assign(OdDgIdPair(fontId, fontThereId, true));
  OdDgTextStyleTableRecordPtr copy = OdDgTextStyleTableRecord::createObject();
  copy->setFields(style->fields());
  EXPECT_TRUE(copy->translateReferences(*mapping));
  EXPECT_EQ(513u, copy->fields().data().fontEntryId);
  EXPECT_EQ(513u, copy->fields().data().bigFontEntryId);
  // The second style was not cloned: its number stays, and translating
  // again changes nothing.
  EXPECT_EQ(linked->getEntryId(), copy->fields().getLinkedStyleEntryId());
  EXPECT_FALSE(copy->translateReferences(*mapping));

  // The element clone follows the report: the font comes along.
  OdDgDatabasePtr empty = services->createDatabase();
  empty->initialize();
  OdDgCloneIdMap map(empty.get());
  ASSERT_FALSE(odDgWblockClone(*style, map).isNull());
  EXPECT_FALSE(map.lookup(fontId).isNull());
  EXPECT_FALSE(map.lookup(linked->elementId()).isNull());
}

TEST_F(TextTableClass, AStyleScalesWithUnitsAndTransformations)
{
  struct Case
  {
    OdUInt32 spacingType;
    bool factorSpacing;
    double lineSpacing; // after a unit factor of 2
    double charSpacing;
  };
  // A line spacing of type 3 is a plain number, a factor spacing no length.
  const Case cases[] = {{0, false, 2.0, 0.6}, {3, false, 1.0, 0.6}, {2, true, 2.0, 0.3}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.spacingType);
    OdDgTextStyleTableRecordPtr s = OdDgTextStyleTableRecord::createObject();
    CDGTextStyle f = s->fields();
    f.setWidth(1.0);
    f.setHeight(1.5);
    f.setSlant(0.25);
    f.setLineSpacing(1.0);
    f.setCharacterSpacing(0.3);
    f.setTextOffset(0.5, -0.5);
    f.setBackgroundBorder(0.1, 0.2);
    f.setUnderlineOffset(0.05);
    f.setFlags((c.spacingType << 14) | (c.factorSpacing ? OdDgTextStyleData::kFactorSpacing : 0u));
    s->setFields(f);

    ASSERT_EQ(eOk, s->applyUnitScale(2.0));
    const OdDgTextStyleData d = s->fields().data();
    EXPECT_EQ(2.0, d.width);
    EXPECT_EQ(3.0, d.height);
    EXPECT_EQ(0.25, d.slant);
    EXPECT_EQ(c.lineSpacing, d.lineSpacing);
    EXPECT_DOUBLE_EQ(c.charSpacing, d.characterSpacing);
    EXPECT_EQ(1.0, d.textOffsetX);
    EXPECT_EQ(-1.0, d.textOffsetY);
    EXPECT_DOUBLE_EQ(0.4, d.backgroundBorderY);
    EXPECT_DOUBLE_EQ(0.1, d.underlineOffset);

    // x by 2 and y by 3: widths along x, heights along y.
    OdGeMatrix3d m;
    m(0, 0) = 2.0;
    m(1, 1) = 3.0;
    ASSERT_EQ(eOk, s->transformBy(m));
    const OdDgTextStyleData t = s->fields().data();
    EXPECT_EQ(4.0, t.width);
    EXPECT_EQ(9.0, t.height);
    EXPECT_EQ(c.spacingType == 3 ? 1.0 : 6.0, t.lineSpacing);
    EXPECT_DOUBLE_EQ(c.factorSpacing ? 0.3 : 1.2, t.characterSpacing);
    EXPECT_EQ(2.0, t.textOffsetX);
    EXPECT_EQ(-3.0, t.textOffsetY);
    EXPECT_DOUBLE_EQ(0.4, t.backgroundBorderX);
    EXPECT_DOUBLE_EQ(1.2, t.backgroundBorderY);
    EXPECT_EQ(0.25, t.slant);
  }
}

// The default style of a database, as texts without a style of their own
// look it up: none without a database; a copy of the table's default that
// resolves in the database.
TEST_F(TextTableClass, TheDatabasesDefaultStyleIsFoundThroughItsTable)
{
  EXPECT_TRUE(OdDgTextStyleTable::defaultStyleOf(nullptr).isNull());
  OdDgTextStyleTableRecordPtr style = addStyle("Kept");
  style->setHeight(4.0);
  styles->setDefaultStyle(style.get());
  const OdDgTextStyleTableRecordPtr found = OdDgTextStyleTable::defaultStyleOf(db.get());
  ASSERT_FALSE(found.isNull());
  EXPECT_EQ(4.0, found->getHeight());
  EXPECT_EQ(db.get(), found->recordDatabase());
}

namespace
{
// How many of the host's warnings say that font `number` is not available.
std::size_t notAvailableWarnings(const OdDgHostAppServices& services, OdUInt32 number)
{
  const std::wstring said = L"Font " + std::to_wstring(number) + L" is not available";
  std::size_t n = 0;
  for (const OdString& w : services.warnings())
    n += std::wstring(w.c_str()).find(said) != std::wstring::npos;
  return n;
}

// A host whose substitute font is not among the resource fonts (yet).
class LaterSubstituteHost : public OdDgRscFontHost
{
public:
  using OdDgRscFontHost::OdDgRscFontHost;
  OdString getSubstituteFontName() const override { return OdString(L"LATERFONT"); }
};

class FontFallback : public TextTableClass
{
protected:
  void SetUp() override
  {
    TextTableClass::SetUp();
    odDgInitRscFontClass();
    OdDgRscFontMap::releaseInstance();
    const OdDgRscFontHost plain;
    OdDgRscFontMap::addResourceFonts(&plain);
    services->clearWarnings();
  }
  void TearDown() override { OdDgRscFontMap::releaseInstance(); }
};
} // namespace

// A text of a missing font number falls back to the fast font every time,
// and the host hears of each missing number once, however many texts ask.
TEST_F(FontFallback, EachMissingNumberIsWarnedOnceForManyTexts)
{
  struct Case
  {
    const char* what;
    std::vector<OdUInt32> asked;
    std::vector<std::pair<OdUInt32, std::size_t>> warnings;
  };
  std::vector<OdUInt32> twoInTurn;
  for (int i = 0; i < 500; ++i)
  {
    twoInTurn.push_back(42);
    twoInTurn.push_back(2000);
  }
  const Case cases[] = {
      {"one missing number, many texts", std::vector<OdUInt32>(1000, 2000), {{2000, 1}}},
      {"two missing numbers in turn", twoInTurn, {{42, 1}, {2000, 1}}},
      {"a resource font there", std::vector<OdUInt32>(10, 127), {{127, 0}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    db->clearContents();
    db->initialize();
    services->clearWarnings();
    for (OdUInt32 number : c.asked)
    {
      const OdDgFontTableRecordPtr font = OdDgFontTable::getFontOrDefault(db.get(), number);
      ASSERT_FALSE(font.isNull());
      EXPECT_EQ(127u, font->getNumber());
      EXPECT_EQ(CDGFont::kFontTypeRsc, font->getType());
    }
    for (const auto& w : c.warnings)
      EXPECT_EQ(w.second, notAvailableWarnings(*services, w.first)) << w.first;
  }
}

// A font that comes after the first look-up under the substitute's name, as
// a resource font or as a table entry, is the fall-back from then on; the
// number is still warned of once.
TEST_F(FontFallback, ASubstituteAddedAfterTheFirstLookUpIsFoundAfterwards)
{
  struct Case
  {
    const char* what;
    std::function<OdDgElementId()> add;
    OdUInt32 number;
  };
  const Case cases[] = {
      {"a resource font named so",
       [] {
         OdDgRscFontMap::setFontName(5, OdString(L"LATERFONT"));
         return OdDgElementId();
       },
       5},
      {"a table entry named so",
       [this] {
         OdDgFontTableRecordPtr shx = newFont("LATERFONT", 1);
         return fonts->add(shx.get());
       },
       0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    SetUp();
    const LaterSubstituteHost host(services.get());
    for (int i = 0; i < 3; ++i)
    {
      const OdDgFontTableRecordPtr before = OdDgFontTable::getFontOrDefault(db.get(), 2000, &host);
      ASSERT_FALSE(before.isNull());
      EXPECT_EQ(127u, before->getNumber());
    }
    const OdDgElementId added = c.add();
    for (int i = 0; i < 3; ++i)
    {
      const OdDgFontTableRecordPtr after = OdDgFontTable::getFontOrDefault(db.get(), 2000, &host);
      ASSERT_FALSE(after.isNull());
      EXPECT_EQ(OdString(L"LATERFONT"), after->getName());
      if (added.isNull())
        EXPECT_EQ(c.number, after->getNumber());
      else
        EXPECT_EQ(added, after->elementId());
    }
    EXPECT_EQ(1u, notAvailableWarnings(*services, 2000));
    TearDown();
  }
}

// Two drawings open side by side each tell their own host of the missing
// number once.
TEST_F(FontFallback, TwoDatabasesSideBySideAreEachWarnedOnce)
{
  OdDgHostAppServicesPtr otherServices = odDgCreateHostAppServices();
  OdDgDatabasePtr other = otherServices->createDatabase();
  other->initialize();
  for (int i = 0; i < 200; ++i)
    for (OdDgDatabase* d : {db.get(), other.get()})
    {
      const OdDgFontTableRecordPtr font = OdDgFontTable::getFontOrDefault(d, 2000);
      ASSERT_FALSE(font.isNull());
      EXPECT_EQ(127u, font->getNumber());
    }
  EXPECT_EQ(1u, notAvailableWarnings(*services, 2000));
  EXPECT_EQ(1u, notAvailableWarnings(*otherServices, 2000));
}

// Texts drawn on several threads share the remembered fall-back: each gets
// the fast font and the number is warned of once.
TEST_F(FontFallback, LookUpsOnSeveralThreadsWarnOnce)
{
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i)
      {
        const OdDgFontTableRecordPtr font = OdDgFontTable::getFontOrDefault(db.get(), 2000 + (i & 1));
        if (font.isNull() || font->getNumber() != 127)
          ++wrong;
      }
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(0, wrong.load());
  EXPECT_EQ(1u, notAvailableWarnings(*services, 2000));
  EXPECT_EQ(1u, notAvailableWarnings(*services, 2001));
}

// The resource font a missing number fell back to is followed when the
// resource fonts change: a substitute that moves to another number is found
// there, and one that goes gives way to the fast font.
TEST_F(FontFallback, TheResourceFontsChangingIsFollowed)
{
  const LaterSubstituteHost host(services.get());
  OdDgRscFontMap::setFontName(5, OdString(L"LATERFONT"));
  const struct
  {
    const char* what;
    std::function<void()> change;
    OdUInt32 expected;
  } steps[] = {
      {"as loaded", [] {}, 5},
      {"moved to another number",
       [] {
         OdDgRscFontMap::setFontName(5, OdString());
         OdDgRscFontMap::setFontName(9, OdString(L"LATERFONT"));
       },
       9},
      {"gone", [] { OdDgRscFontMap::setFontName(9, OdString()); }, 127},
  };
  for (const auto& step : steps)
  {
    SCOPED_TRACE(step.what);
    step.change();
    for (int i = 0; i < 3; ++i)
    {
      const OdDgFontTableRecordPtr font = OdDgFontTable::getFontOrDefault(db.get(), 2000, &host);
      ASSERT_FALSE(font.isNull());
      EXPECT_EQ(step.expected, font->getNumber());
    }
  }
  EXPECT_EQ(1u, notAvailableWarnings(*services, 2000));
}
