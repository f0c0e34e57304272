// The element import protocol: the run-time class of the importers, the
// filter's rules, the import view, and the way a failing conversion is
// dropped.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../dgn_testkit/LevelDatabaseFixture.h"
#include "DgnImport.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdRxClass.h"
#include "OdVariant.h"
#include "cells/DgSharedCellElements.h"
#include "dimensions/DgDimension.h"
#include "elements/DgRecordOnlyElements.h"
#include "tags/DgTagElements.h"
#include "geometry/DgLinearElements.h"
#include "models/DgViewClasses.h"
#include "text/DgTextElements.h"
#include "text/DgTextTableClasses.h"

using namespace TD_DGN_IMPORT;

namespace
{
// A stored range (low corner, sizes): elements without one draw as hidden.
const OdInt64 kSomeRange[6] = {0, 0, 0, 1000, 1000, 1000};
// The importer family's class for the life of a test.
struct ImporterClassScope
{
  ImporterClassScope() { OdDgnImportPE::rxInit(); }
  ~ImporterClassScope() { OdDgnImportPE::rxUninit(); }
};

class Protocol : public levelfixture::DatabaseTest
{
protected:
  void SetUp() override
  {
    DatabaseTest::SetUp();
    pushImportContext(&importer, false);
  }
  void TearDown() override
  {
    while (importContextDepth() > 0)
      popImportContext();
  }

  DgnImporter importer;

  // A TrueType entry of the font table: such texts draw as texts, not as
  // the strokes of a resource font.
  OdUInt32 trueTypeFont()
  {
    OdSmartPtr<OdDgFontTable> table = db->getFontTable(kDgOpenForWrite);
    OdDgFontTableRecordPtr byName = table->getFontByName(OdString("Arial"));
    if (!byName.isNull())
      return byName->getNumber();
    OdSmartPtr<OdDgFontTableRecord> font = OdDgFontTableRecord::createObject();
    font->setName(OdString("Arial"));
    font->setType(2);
    EXPECT_FALSE(table->add(font.get()).isNull());
    return font->getNumber();
  }
};

int countEntities(const OdDbObjectId& blockId)
{
  OdDbBlockTableRecordPtr block = blockId.safeOpenObject();
  int n = 0;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    ++n;
  return n;
}
} // namespace

TEST(ProtocolClass, OneClassNamedForTheFamilyRegisteredOnce)
{
  // An import module of the same program may hold the class: it gets it
  // back afterwards.
  const bool held = OdDgnImportPE::desc() != nullptr;
  if (held)
    OdDgnImportPE::rxUninit();
  EXPECT_EQ(OdDgnImportPE::desc(), nullptr);
  EXPECT_EQ(levelfixture::errorOf([] { OdDgnImportPE::rxUninit(); }), eNotInitializedYet);
  {
    ImporterClassScope scope;
    ASSERT_NE(OdDgnImportPE::desc(), nullptr);
    EXPECT_EQ(OdDgnImportPE::desc()->name(), OdString("OdDgnImportPE"));
    EXPECT_EQ(OdDgnImportPE::desc()->myParent(), OdRxObject::desc());
    EXPECT_EQ(levelfixture::errorOf([] { OdDgnImportPE::rxInit(); }), eExtendedError);
    // Every importer answers with the family's class, finds itself under
    // it, and counts no references.
    for (OdDgnImportPE* importer : {baseElementImporter(), static_cast<OdDgnImportPE*>(ignoredElementImporter())})
    {
      EXPECT_EQ(importer->isA(), OdDgnImportPE::desc());
      EXPECT_EQ(importer->queryX(OdDgnImportPE::desc()), importer);
      importer->addRef();
      importer->release();
      EXPECT_EQ(importer->numRefs(), 1);
    }
  }
  EXPECT_EQ(OdDgnImportPE::desc(), nullptr);
  if (held)
    OdDgnImportPE::rxInit();
}

namespace
{
enum class Kind
{
  kLine,
  kConstructionLine,
  kText,
  kTextNode,
  kDimension,
  kTag,
  kSharedCell,
  kHiddenSharedCell,
  kNoGraphics
};

enum Switch
{
  kNoSwitch,
  kTextOff,
  kDimensionsOff,
  kTagsOff,
  kConstructionsOff
};

struct FilterCase
{
  const char* name;
  bool importInvisible;
  Kind kind;
  bool invisible;
  bool levelDisplayed;
  bool levelFrozen;
  int mask;  // -1 none, else the level's state in the mask
  Switch viewSwitch;
  bool expected;
};

const FilterCase kFilterCases[] = {
  {"plain", false, Kind::kLine, false, true, false, -1, kNoSwitch, true},
  {"invisible", false, Kind::kLine, true, true, false, -1, kNoSwitch, false},
  {"level off", false, Kind::kLine, false, false, false, -1, kNoSwitch, false},
  {"level frozen", false, Kind::kLine, false, true, true, -1, kNoSwitch, false},
  {"mask off", false, Kind::kLine, false, true, false, 0, kNoSwitch, false},
  {"mask on", false, Kind::kLine, false, true, false, 1, kNoSwitch, true},
  {"construction hidden", false, Kind::kConstructionLine, false, true, false, -1, kConstructionsOff, false},
  {"construction shown", false, Kind::kConstructionLine, false, true, false, -1, kNoSwitch, true},
  {"line with constructions hidden", false, Kind::kLine, false, true, false, -1, kConstructionsOff, true},
  {"text hidden", false, Kind::kText, false, true, false, -1, kTextOff, false},
  {"text node hidden with texts", false, Kind::kTextNode, false, true, false, -1, kTextOff, false},
  {"text with dimensions hidden", false, Kind::kText, false, true, false, -1, kDimensionsOff, true},
  {"dimension hidden", false, Kind::kDimension, false, true, false, -1, kDimensionsOff, false},
  {"tag hidden", false, Kind::kTag, false, true, false, -1, kTagsOff, false},
  {"tag shown", false, Kind::kTag, false, true, false, -1, kTextOff, true},
  {"shared cell displayable", false, Kind::kSharedCell, false, true, false, -1, kNoSwitch, true},
  {"shared cell not displayable", false, Kind::kHiddenSharedCell, false, true, false, -1, kNoSwitch, false},
  {"no graphics", false, Kind::kNoGraphics, false, false, true, 0, kTextOff, true},
  // Importing invisible elements lets everything through.
  {"all in: invisible on frozen level", true, Kind::kLine, true, false, true, 0, kNoSwitch, true},
  {"all in: hidden text", true, Kind::kText, false, true, false, -1, kTextOff, true},
  {"all in: shared cell not displayable", true, Kind::kHiddenSharedCell, false, true, false, -1, kNoSwitch, true},
};
} // namespace

TEST_F(Protocol, FilterRulesInTheirOrder)
{
  for (const FilterCase& c : kFilterCases)
  {
    SCOPED_TRACE(c.name);
    auto level = addLevel((std::string("L ") + c.name).c_str());
    level->setIsDisplayed(c.levelDisplayed);
    level->setFlagBit14(c.levelFrozen);
    ASSERT_EQ((level->getFlagWord() & 0x20) != 0, c.levelDisplayed);
    ASSERT_EQ((level->getFlagWord() & 0x4000) != 0, c.levelFrozen);

    OdDgElementPtr element;
    switch (c.kind)
    {
    case Kind::kLine:
    case Kind::kConstructionLine:
      element = add<OdDgLine3d>();
      break;
    case Kind::kText:
      element = add<OdDgText3d>();
      break;
    case Kind::kTextNode:
      element = add<OdDgTextNode3d>();
      break;
    case Kind::kDimension:
    {
      // A new dimension's record is too short for a database: it stays
      // outside, with no level to resolve.
      OdSmartPtr<OdDgDimension> dimension = OdDgDimSizeArrow::createObject();
      dimension->set3dFlag(true);
      element = dimension;
      break;
    }
    case Kind::kTag:
      element = add<OdDgTagElement>();
      break;
    case Kind::kSharedCell:
    case Kind::kHiddenSharedCell:
      element = add<OdDgSharedCellReference>();
      break;
    case Kind::kNoGraphics:
      element = add<OdDgView>();
      break;
    }
    ASSERT_FALSE(element.isNull());
    if (OdDgGraphicsElement* g = dynamic_cast<OdDgGraphicsElement*>(element.get()))
    {
      ASSERT_EQ(g->setLevelEntryId(level->getEntryId()), eOk);
      if (c.kind != Kind::kDimension)
        ASSERT_EQ(g->getLevelId(), level->elementId());
      if (c.kind == Kind::kConstructionLine)
        ASSERT_EQ(g->setElementClass(2), eOk);
      if (c.invisible)
        ASSERT_EQ(g->setInvisibleFlag(true, false), eOk);
    }
    if (c.kind == Kind::kHiddenSharedCell)
      ASSERT_EQ(OdDgSharedCellReference::cast(element.get())->setClassMap(0), eOk);
    if (c.kind == Kind::kSharedCell || c.kind == Kind::kHiddenSharedCell)
      ASSERT_EQ(OdDgSharedCellReference::cast(element.get())->isDisplayable(), c.kind == Kind::kSharedCell);

    setImportInvisibleElements(c.importInvisible);
    if (c.mask >= 0)
      currentImportContext()->levelMasks.push_back(DgnLevelVisibilityMap{{level->getEntryId(), c.mask == 1}});
    OdDgnImportViewFlags flags;
    flags.setShowText(c.viewSwitch != kTextOff);
    flags.setShowDimensions(c.viewSwitch != kDimensionsOff);
    flags.setShowTags(c.viewSwitch != kTagsOff);
    flags.setShowConstructions(c.viewSwitch != kConstructionsOff);
    DgnViewFlagsScope switches(flags);

    EXPECT_EQ(baseElementImporter()->canImportElement(element.get()), c.expected);
    EXPECT_EQ(ignoredElementImporter()->canImportElement(element.get()), c.expected);
    currentImportContext()->levelMasks.clear();
  }
}

TEST_F(Protocol, ElementsPassWithoutAnImport)
{
  popImportContext();
  auto level = addLevel("Frozen");
  level->setFlagBit14(true);
  auto line = add<OdDgLine3d>();
  ASSERT_EQ(line->setLevelEntryId(level->getEntryId()), eOk);
  ASSERT_EQ(line->setInvisibleFlag(true, false), eOk);
  // Without a context the import-invisible flag reads false: the rules run.
  EXPECT_FALSE(baseElementImporter()->canImportElement(line.get()));
  ASSERT_EQ(line->setInvisibleFlag(false, false), eOk);
  level->setFlagBit14(false);
  EXPECT_TRUE(baseElementImporter()->canImportElement(line.get()));
}

namespace
{
// An importer that appends one entity and then fails.
class FailingImporter : public OdDgnImportPE
{
public:
  int calls = 0;
  void convertElement(OdDgElement*, OdDbBlockTableRecord* owner) override
  {
    ++calls;
    OdDbLinePtr line = OdDbLine::createObject();
    owner->appendOdDbEntity(line.get());
    throw OdError(eInvalidInput);
  }
};
} // namespace

TEST_F(Protocol, FailuresAreDroppedAndKeepWhatWasAppended)
{
  OdDbDatabasePtr drawing = OdDbDatabase::createObject();
  const OdDbObjectId modelSpace = drawing->getModelSpaceId();
  OdDbBlockTableRecordPtr owner = modelSpace.safeOpenObject(OdDb::kForWrite);
  auto line = add<OdDgLine3d>();

  FailingImporter failing;
  EXPECT_NO_THROW(failing.runImport(line.get(), owner.get()));
  EXPECT_EQ(failing.calls, 1);
  EXPECT_EQ(countEntities(modelSpace), 1);

  // A level id that names no level is a broken element: skipped, not the
  // walk, and never converted.
  line->setLevelId(line->elementId());
  EXPECT_EQ(levelfixture::errorOf([&] { failing.canImportElement(line.get()); }), eNotThatKindOfClass);
  EXPECT_NO_THROW(failing.runImport(line.get(), owner.get()));
  EXPECT_EQ(failing.calls, 1);
  // Both contained failures are counted under the element's class, for the
  // run's one warning per class.
  ASSERT_EQ(importer.elementErrors().size(), 1u);
  EXPECT_EQ(importer.elementErrors().begin()->first, OdDgLine3d::desc()->name());
  EXPECT_EQ(importer.elementErrors().begin()->second, 2u);

  // The importer that drops its elements adds nothing, and neither does the
  // generic conversion of an element that is no graphics element.
  auto other = add<OdDgLine3d>();
  ignoredElementImporter()->runImport(other.get(), owner.get());
  auto view = add<OdDgView>();
  baseElementImporter()->runImport(view.get(), owner.get());
  EXPECT_EQ(countEntities(modelSpace), 1);
}

TEST_F(Protocol, ImportViewByIndexOrFirstOrFresh)
{
  auto group = add<OdDgViewGroup>();
  auto first = make<OdDgView>();
  group->add(first.get());
  ASSERT_EQ(first->setIndex(5), eOk);
  auto third = make<OdDgView>();
  group->add(third.get());
  ASSERT_EQ(third->setIndex(3), eOk);

  // No active group (the default model's own is gone): a fresh view
  // outside the database.
  db->eraseElement(db->getActiveViewGroupId());
  ASSERT_TRUE(db->getActiveViewGroupId().isNull());
  auto fresh = chooseImportView(db.get(), 0xFF);
  ASSERT_FALSE(fresh.isNull());
  EXPECT_TRUE(fresh->elementId().isNull());

  db->setActiveViewGroupId(group->elementId());
  struct Case
  {
    OdUInt8 index;
    const OdDgView* expected;  // null: a fresh view
  } cases[] = {{0xFF, first.get()}, {8, first.get()}, {3, third.get()}, {5, first.get()}, {2, nullptr}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(int(c.index));
    auto chosen = chooseImportView(db.get(), c.index);
    ASSERT_FALSE(chosen.isNull());
    if (c.expected)
      EXPECT_EQ(chosen.get(), c.expected);
    else
      EXPECT_TRUE(chosen->elementId().isNull());
  }

  // The model's import view wins whatever the index.
  setCurrentView(third.get());
  EXPECT_EQ(chooseImportView(db.get(), 0xFF).get(), third.get());
  setCurrentView(nullptr);

  // The importer's property, read as a byte.
  EXPECT_EQ(importViewIndex(), 0xFF);
  importer.properties()->putAt(OdString("ImportViewIndex"), OdRxVariant::createObject(OdVariant(OdInt8(3))).get());
  EXPECT_EQ(importViewIndex(), 3);

  // The property holds bytes only: a value of another kind is refused when
  // it is stored, so the index read stays the last byte.
  EXPECT_THROW(importer.properties()->putAt(OdString("ImportViewIndex"),
                                            OdRxVariant::createObject(OdVariant(OdString("3"))).get()),
               OdError);
  EXPECT_EQ(importViewIndex(), 3);
  importer.properties()->putAt(OdString("ImportViewIndex"), OdRxVariant::createObject(OdVariant(OdInt8(-1))).get());
  EXPECT_EQ(importViewIndex(), 0xFF);
}

TEST_F(Protocol, GenericConversionLeavesSwitchesAndPatternBitAsTheyWere)
{
  auto group = add<OdDgViewGroup>();
  auto view = make<OdDgView>();
  group->add(view.get());
  db->setActiveViewGroupId(group->elementId());
  OdDbDatabasePtr drawing = OdDbDatabase::createObject();
  OdDbBlockTableRecordPtr owner = drawing->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  auto text = add<OdDgText3d>();
  ASSERT_EQ(text->setText(OdString("abc")), eOk);
  ASSERT_EQ(text->setCharacterHeight(2.0), eOk);
  ASSERT_EQ(text->setCharacterWidth(2.0), eOk);
  ASSERT_EQ(text->setFontEntryId(trueTypeFont()), eOk);
  ASSERT_EQ(text->setRange(kSomeRange, false), eOk);

  for (bool bit : {false, true})
  {
    view->setViewFlag4(bit);
    const OdUInt32 depth = currentImportContext()->viewFlagsStack.size();
    baseElementImporter()->convertElement(text.get(), owner.get());
    EXPECT_EQ(view->getViewFlag4(), bit);
    EXPECT_EQ(currentImportContext()->viewFlagsStack.size(), depth);
  }
  // The text became an entity each time.
  EXPECT_EQ(countEntities(drawing->getModelSpaceId()), 2);
}
