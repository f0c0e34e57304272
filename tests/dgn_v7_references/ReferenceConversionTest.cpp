// V7 reference attachments converted into V8 attachments: names, placement,
// option flags, the clip boundary with its loop marker, a level mask per
// view, the V7 level symbology on the attachment's level table, the records
// refused, the registration by file number that the reference orders
// resolve, and a V8 file written and read back with the attachments. The
// V7 records are made here.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "OdAnsiString.h"
#include "OdError.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "database/DgV7Module.h"
#include "elements/DgRecordOnlyElements.h"
#include "levels/DgLevelClasses.h"
#include "module/DgModule.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceRecord.h"
#include "v7io/Dgn7IOModule.h"
#include "v7io/IsffRecordsList.h"
#include "v7io/references/IsffReferences.h"
#include "v7tov8/V7ToV8Converter.h"
#include "v7tov8/references/V7References.h"

namespace fs = std::filesystem;

namespace
{
// The high byte of a header word is the type, the low six bits the level: 0x0509 is type 5 on
// level 9, 0x4205 is type 66 (0x42) on level 5. The converter accepts both as attachments.
constexpr OdUInt16 kType5Level9 = 0x0509;
constexpr OdUInt16 kType66Level5 = 0x4205;
// The lowest 32-bit integer, held exactly by a double, so the clip point test can compare it with
// ==.
constexpr double kMin32 = -2147483648.0;

// Host services that keep the warnings and find referenced files in one
// folder the test names.
class Services : public OdDgHostAppServices
{
public:
  // Kept in the order they arrive; the test of refused levels compares them as an ordered list.
  std::vector<std::string> warnings;
  fs::path folder;
  void warning(const OdString& message) override { warnings.push_back(OdAnsiString(message).c_str()); }
  OdString findFile(const OdString& fileName, const OdDgDatabase* database, FindFileHint hint) const override
  {
    // With no folder set, or for another kind of file, the base class does the search, so tests
    // that leave the folder empty get the ordinary lookup.
    if (hint == kReferenceFile && !folder.empty())
    {
      const fs::path p = folder / fileName.toUtf8();
      // A file that is not in the folder falls through to the base class and is not reported as
      // found.
      if (fs::exists(p))
        return OdString(p.string().c_str());
    }
    return OdDgHostAppServices::findFile(fileName, database, hint);
  }
};

// A V7 attachment record with what a test sets; everything else as a
// record read from a file starts (zero masks, no clip points).
std::unique_ptr<CIsffReference> reference(const char* fileName, OdUInt8 fileNumber = 1,
                                          OdUInt16 headerWord = kType5Level9)
{
  // The header word is stored as given, so a test can make a record of a level the converter
  // refuses.
  std::unique_ptr<CIsffReference> r(new CIsffReference(headerWord));
  r->setFileName(OdString(fileName));
  r->setFileNumber(fileNumber);
  // 1.0 is a scale the V8 setter accepts; it refuses 0.0, as the last test checks.
  r->setScale(1.0);
  return r;
}

// Gives each test the V7 module, a new database and its active model open for write. Tests fill a
// CIsffReference, pass it through convert() and look at the V8 attachment, which by then is
// already in the model.
class V7References : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The cast to the implementation class is needed for setConversionThreads and for the
    // converter's static functions. A null here ends SetUp, and the test body is then not run.
    module = dynamic_cast<OdDgn7IOModuleImpl*>(odDgLoadV7Module());
    ASSERT_NE(module, nullptr);
    db = services->createDatabase();
    db->initialize();
    // Open for write because the conversion adds the attachment to this model's control elements.
    model = OdDgModel::cast(db->openForWrite(db->getActiveModelId()));
    ASSERT_FALSE(model.isNull());
  }

  // Returns null if the result is not an attachment header. An OdError from the converter passes
  // through to the test, so tests of refusals call the converter directly.
  OdDgReferenceAttachmentHeaderPtr convert(CIsffReference& record, OdUInt8* fileNumber = nullptr)
  {
    OdUInt8 number = 0;
    OdDgElementPtr e = odDgV7ConvertReferenceAttachment(&record, OdDgElementPtr(model.get()), number);
    if (fileNumber)
      *fileNumber = number;
    return OdDgReferenceAttachmentHeader::cast(e.get());
  }

  // Picks the level masks out of the attachment's children, keeping the child order and skipping
  // children of other classes. The mask test relies on that order: entry v is the mask of view v.
  static std::vector<OdDgLevelMaskPtr> masks(const OdDgReferenceAttachmentHeader& a)
  {
    std::vector<OdDgLevelMaskPtr> out;
    for (const OdDgElementId& id : a.childIds())
      if (OdDgLevelMaskPtr m = OdDgLevelMask::cast(id.openObject().get()))
        out.push_back(m);
    return out;
  }

  // Members are destroyed in reverse order, so the scope declared first goes last, after the
  // model, the database and the services have been released. Keep it above them.
  OdDgModuleScope scope;
  OdDgn7IOModuleImpl* module = nullptr;
  // kOdRxAttach takes over the reference the new object starts with; adding another would leave
  // the services never freed.
  OdSmartPtr<Services> services = OdSmartPtr<Services>(new OdRxObjectImpl<Services>(), kOdRxAttach);
  OdDgDatabasePtr db;
  OdDgModelPtr model;
};
} // namespace

TEST_F(V7References, FileNamesKeepTheirFoldersInTheFullName)
{
  struct Case
  {
    const char* stored;
    const char* fileName;
    const char* fullName;
  };
  // The name is split after its last backslash. Without a backslash the full name stays empty, and
  // a forward slash does not count: "dir/base.dgn" stays whole. A path ending in a backslash
  // leaves an empty file name and is still converted.
  const Case cases[] = {
    {"C:\\dgn\\base.dgn", "base.dgn", "C:\\dgn\\base.dgn"},
    {"base.dgn", "base.dgn", ""},
    {"dir/base.dgn", "dir/base.dgn", ""},
    {"\\\\server\\share\\", "", "\\\\server\\share\\"},
  };
  for (const Case& c : cases)
  {
    std::unique_ptr<CIsffReference> r = reference(c.stored);
    OdDgReferenceAttachmentHeaderPtr a = convert(*r);
    ASSERT_FALSE(a.isNull()) << c.stored;
    EXPECT_EQ(a->getFileName(), OdString(c.fileName)) << c.stored;
    EXPECT_EQ(a->getFullFileName(), OdString(c.fullName)) << c.stored;
  }
}

TEST_F(V7References, NamesPlacementAndFlagsAreCarriedOver)
{
  struct Case
  {
    bool optionA, optionB;
    OdUInt16 headerWord;
    OdUInt8 fileNumber;
  };
  // The two flags go through their four combinations, so one stored in the other's place shows.
  // Number 200 needs all eight bits of the byte, and number 0 is still handed back, although the
  // converter does not register it.
  const Case cases[] = {{false, false, kType5Level9, 1}, {true, false, kType66Level5, 7},
                        {false, true, kType5Level9, 200}, {true, true, kType66Level5, 0}};
  for (const Case& c : cases)
  {
    std::unique_ptr<CIsffReference> r = reference("plan.dgn", c.fileNumber, c.headerWord);
    r->setDescription(OdString("the site plan"));
    r->setLogicalName(OdString("SITE"));
    r->setMasterOrigin(OdGePoint3d(100, 200, 300));
    r->setReferenceOrigin(OdGePoint3d(-1, -2, -3));
    // Nine different values, row by row, so a transposed copy shows: element (0,1) must be 2 and
    // (1,0) must be 4.
    const double m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    r->setTransformation(m);
    r->setScale(2.5);
    r->setOptionAFlag(c.optionA);
    r->setOptionBFlag(c.optionB);
    OdUInt8 number = 99;
    OdDgReferenceAttachmentHeaderPtr a = convert(*r, &number);
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(number, c.fileNumber);
    EXPECT_EQ(a->getDescription(), OdString("the site plan"));
    EXPECT_EQ(a->getLogicalName(), OdString("SITE"));
    EXPECT_EQ(a->getMasterOrigin(), OdGePoint3d(100, 200, 300));
    EXPECT_EQ(a->getReferenceOrigin(), OdGePoint3d(-1, -2, -3));
    const OdGeMatrix3d t = a->getTransformation();
    // The 3x3 part fills the upper left of the 4x4 matrix; the last row and column must stay those
    // of the identity, with no translation mixed in from the origins.
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 4; ++col)
        EXPECT_EQ(t(row, col), row < 3 && col < 3 ? m[row * 3 + col] : (row == col ? 1.0 : 0.0)) << row << col;
    EXPECT_EQ(a->getScale(), 2.5);
    EXPECT_EQ(a->getAttachmentFlagA(), c.optionA);
    EXPECT_EQ(a->getAttachmentFlagB(), c.optionB);
    // The record says the same as the accessors: bit 0 of the first flag
    // word, bit 1 (displayed) of the second.
    OdDgReferenceAttachment record(*a);
    ASSERT_TRUE(record.isValid());
    EXPECT_EQ(record.getFlag1Bit(0), c.optionA);
    EXPECT_EQ(record.getDisplayFlag(), c.optionB);
    // In the model, among its control elements.
    EXPECT_EQ(a->ownerId(), model->elementId());
  }
}

TEST_F(V7References, ClipPointsAtTheLowestCoordinatesBecomeTheLoopMarker)
{
  const double marker = std::numeric_limits<double>::max();
  struct Case
  {
    OdGePoint2d v7, v8;
  };
  // Only a point with both coordinates at the lowest value is a marker. The last two cases have
  // just one there and must come through unchanged, so a test of x or y alone would fail.
  const Case cases[] = {
    {OdGePoint2d(1, 2), OdGePoint2d(1, 2)},
    {OdGePoint2d(10, -20), OdGePoint2d(10, -20)},
    {OdGePoint2d(kMin32, kMin32), OdGePoint2d(marker, marker)},
    {OdGePoint2d(kMin32, 0), OdGePoint2d(kMin32, 0)},
    {OdGePoint2d(0, kMin32), OdGePoint2d(0, kMin32)},
  };
  std::unique_ptr<CIsffReference> r = reference("clip.dgn");
  // The count comes first and makes room for the points that are then set by index.
  r->setClipPointCount(5);
  for (OdUInt32 i = 0; i < 5; ++i)
    r->setClipPoint(i, cases[i].v7);
  OdDgReferenceAttachmentHeaderPtr a = convert(*r);
  ASSERT_FALSE(a.isNull());
  ASSERT_EQ(a->getClipPointsCount(), 5u);
  for (OdUInt32 i = 0; i < 5; ++i)
    EXPECT_EQ(a->getClipPoint(i), cases[i].v8) << i;

  std::unique_ptr<CIsffReference> none = reference("whole.dgn");
  OdDgReferenceAttachmentHeaderPtr b = convert(*none);
  EXPECT_EQ(b->getClipPointsCount(), 0u);
}

TEST_F(V7References, EachViewGetsAMaskOfTheLevelsItsBitsShow)
{
  // Bit n-1 stands for level n, so 0x5 shows levels 1 and 3, and 1 << 62 only level 63. Bit 63
  // belongs to no level: view 4, with that bit alone, shows as little as view 2, and view 6,
  // without it, as much as view 1.
  const OdUInt64 bits[8] = {0x1, ~0ull, 0, 1ull << 62, 0x8000000000000000ull, 0x5, 0x7FFFFFFFFFFFFFFFull, 0x2};
  std::unique_ptr<CIsffReference> r = reference("masks.dgn");
  for (OdUInt32 v = 0; v < 8; ++v)
    r->setViewLevelMask(v, bits[v]);
  OdDgReferenceAttachmentHeaderPtr a = convert(*r);
  ASSERT_FALSE(a.isNull());
  const std::vector<OdDgLevelMaskPtr> found = masks(*a);
  // A view whose bits are all zero gets its mask too.
  ASSERT_EQ(found.size(), 8u);
  for (OdUInt32 v = 0; v < 8; ++v)
  {
    EXPECT_EQ(found[v]->getViewIndex(), v);
    // The mask names its attachment by element id, besides being its child.
    EXPECT_EQ(found[v]->getReferenceAttachId(), a->elementId()) << v;
    for (OdUInt32 level = 1; level <= 63; ++level)
      EXPECT_EQ(found[v]->getLevelIsVisibleByEntryId(level), ((bits[v] >> (level - 1)) & 1u) != 0)
          << "view " << v << " level " << level;
  }
}

TEST_F(V7References, TheLevelTableTakesTheV7SymbologyOnSixtyThreeLevels)
{
  struct Case
  {
    OdUInt32 index;
    OdUInt16 word;
    OdUInt32 color, weight, style;
  };
  // The high byte is the colour, bits 3-7 the weight and bits 0-2 the style. 0x0A1B gives colour
  // 0x0A = 10, and 0x1B = 00011 011 gives weight 3 and style 3. The index counts from 0, so index
  // 62 is level 63.
  const Case cases[] = {{0, 0x0A1B, 10, 3, 3}, {1, 0, 0, 0, 0}, {30, 0xFFFF, 255, 31, 7}, {62, 0x0107, 1, 0, 7}};
  struct Flags
  {
    bool color, weight, style;
  };
  // Between them the two sets have each flag once on and once off, and in each set the weight
  // differs from the other two, so a flag swapped with the weight shows.
  const Flags flags[] = {{true, false, true}, {false, true, false}};
  for (const Flags& f : flags)
  {
    std::unique_ptr<CIsffReference> r = reference("levels.dgn");
    r->setLevelSymbologyFlags(f.color, f.weight, f.style);
    for (const Case& c : cases)
      r->setLevelSymbology(c.index, c.word);
    OdDgReferenceAttachmentHeaderPtr a = convert(*r);
    ASSERT_FALSE(a.isNull());
    OdSmartPtr<OdDgLevelTable> table = a->getLevelTable(kDgForRead);
    ASSERT_FALSE(table.isNull());
    // The attachment has a level table of its own, apart from the one of the database.
    EXPECT_NE(table->elementId(), db->getLevelTable()->elementId());
    EXPECT_TRUE(table->isReferenceLevelTable());
    EXPECT_EQ(table->getLevelCount(), 63u);
    // The three flags belong to the whole attachment, so they must reach the levels that were
    // given no symbology word as well.
    for (OdUInt32 n = 1; n <= 63; ++n)
    {
      OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(table->getAt(n).openObject().get());
      ASSERT_FALSE(level.isNull()) << n;
      EXPECT_EQ(level->getName(), OdString().format(L"Level %u", n));
      EXPECT_TRUE(level->getIsDisplayed()) << n;
      EXPECT_TRUE(level->getIsPlotted()) << n;
      EXPECT_FALSE(level->getFlagBit14()) << n;
      EXPECT_FALSE(level->getFlagBit10()) << n;
      EXPECT_EQ(level->getUseOverrideColor(), f.color) << n;
      EXPECT_EQ(level->getUseOverrideLineWeight(), f.weight) << n;
      EXPECT_EQ(level->getUseOverrideLineStyle(), f.style) << n;
    }
    // The values are stored whether or not their override is in use: in the second set colour is
    // off, yet level 1 still holds colour 10.
    for (const Case& c : cases)
    {
      OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(table->getAt(c.index + 1).openObject().get());
      ASSERT_FALSE(level.isNull());
      EXPECT_EQ(level->getOverrideColorIndex(), c.color) << c.word;
      EXPECT_EQ(level->getOverrideLineWeight(), c.weight) << c.word;
      EXPECT_EQ(level->getOverrideLineStyleEntryId(), c.style) << c.word;
    }
    // The master file's levels are not touched.
    EXPECT_TRUE(db->getLevelTable()->getAt(OdString("Level 1")).isNull() ||
                db->getLevelTable()->getAt(OdString("Level 1")) != table->getAt(1));
  }
}

TEST_F(V7References, RecordsOfOtherLevelsOrKindsAreRefusedBeforeAnythingIsMade)
{
  const std::size_t before = model->controlElementIds().size();
  OdUInt8 number = 0;
  struct Case
  {
    CRecHeader* record;
    const char* what;
  };
  // These two are CIsffReference objects of type 5, so it is their level that gets them refused:
  // the class alone is not enough.
  std::unique_ptr<CIsffReference> level8(new CIsffReference(0x0508));
  std::unique_ptr<CIsffReference> level0(new CIsffReference(0x0500));
  CIsffReferenceOrder order(0x4209);  // level 9, yet no attachment
  const Case cases[] = {{nullptr, "null"}, {level8.get(), "type 5 level 8"}, {level0.get(), "type 5 level 0"},
                        {&order, "no attachment"}};
  for (const Case& c : cases)
  {
    try
    {
      // Coming back from this call is the failure. An exception other than OdError is not caught
      // here and fails the test as well.
      odDgV7ConvertReferenceAttachment(c.record, OdDgElementPtr(model.get()), number);
      ADD_FAILURE() << c.what << " was converted";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eInvalidInput) << c.what;
    }
  }
  EXPECT_EQ(model->controlElementIds().size(), before);

  // An owner that takes no components: the attachment is not placed.
  std::unique_ptr<CIsffReference> r = reference("lost.dgn");
  // A level table stands in for the model as owner; the record itself is a valid one, so the error
  // can only come from placing it.
  OdDgElementPtr table = db->getLevelTable();
  EXPECT_THROW(odDgV7ConvertReferenceAttachment(r.get(), table, number), OdError);
  EXPECT_EQ(model->controlElementIds().size(), before);
}

TEST_F(V7References, ALevelTheTableRefusesIsLeftOutWithAWarning)
{
  // The referenced file is there: its levels are copied into the table the
  // host keeps for the attachment. Its level of entry id 1 is named
  // "Level 3", so that the new level 3 finds its name taken.
  services->folder = fs::temp_directory_path() / ("vt_v7refs_" + std::to_string(::getpid()));
  // The process id in the folder name keeps test processes running at the same time out of each
  // other's files.
  fs::create_directories(services->folder);
  {
    OdDgDatabasePtr referenced = services->createDatabase();
    referenced->initialize();
    OdSmartPtr<OdDgLevelTable> levels = referenced->getLevelTable(kDgOpenForWrite);
    // Entry 1 is named "Level 3" and entry 2 "Level 40", so two names are taken by levels on other
    // entry ids.
    for (OdUInt32 entry : {1u, 2u})
    {
      OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::createObject();
      level->setName(OdString().format(L"Level %u", entry == 1 ? 3u : 40u));
      level->setEntryId(entry);
      levels->add(level.get(), true);
    }
    referenced->writeFile(OdString((services->folder / "site.dgn").string().c_str()));
  }
  // The folder in the stored name need not exist: findFile looks in the test folder, where
  // site.dgn has just been written.
  std::unique_ptr<CIsffReference> r = reference("C:\\plans\\site.dgn");
  r->setLevelSymbology(0, 0x0A1B);
  OdDgReferenceAttachmentHeaderPtr a = convert(*r);
  // Removed before the first assertion, so a failing one leaves nothing behind. The levels have
  // been copied by now; the checks below do not need the file.
  fs::remove_all(services->folder);
  ASSERT_FALSE(a.isNull());
  OdSmartPtr<OdDgLevelTable> table = a->getLevelTable(kDgForRead);
  ASSERT_FALSE(table.isNull());
  // The copied level of entry id 1 keeps its name and takes the overrides.
  OdDgLevelTableRecordPtr first = OdDgLevelTableRecord::cast(table->getAt(1).openObject().get());
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first->getName(), OdString("Level 3"));
  EXPECT_EQ(first->getOverrideColorIndex(), 10u);
  // Levels 3 and 40 are refused, each with a warning; the others are
  // there, each on the entry id of its V7 level.
  EXPECT_TRUE(table->getAt(3).isNull());
  // Entry id 40 is empty although the name "Level 40" is in the table: the name leads to entry 2,
  // the copied level.
  EXPECT_TRUE(table->getAt(40).isNull());
  EXPECT_EQ(table->getAt(OdString("Level 40")), table->getAt(2));
  // The neighbours of the refused levels and the last one: a refusal must neither stop the loop
  // nor shift the entry ids after it.
  for (OdUInt32 n : {4u, 39u, 41u, 63u})
  {
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(table->getAt(n).openObject().get());
    ASSERT_FALSE(level.isNull()) << n;
    EXPECT_EQ(level->getName(), OdString().format(L"Level %u", n));
  }
  std::vector<std::string> refused;
  // Keeps the warnings that begin with the converter's level text and cuts them before " of the",
  // so the comparison rests on the level numbers and their order, not on the rest of the wording.
  for (const std::string& w : services->warnings)
    if (w.find("V7-V8 converter: level ") == 0)
      refused.push_back(w.substr(0, w.find(" of the")));
  EXPECT_EQ(refused, (std::vector<std::string>{"V7-V8 converter: level 3", "V7-V8 converter: level 40"}));
  // The attachment itself is whole.
  EXPECT_EQ(masks(*a).size(), 8u);
}

// Runs the same records through convertRecordList (threads -1) and convertRecordListMt with two
// threads; both must leave the same order of elements, the same registrations and the same
// resolved handles.
TEST_F(V7References, ReferenceOrdersFindTheConvertedAttachmentsOnBothRoads)
{
  for (int threads : {-1, 2})
  {
    // A new database and model for each pass, or the attachments of the first would be counted in
    // the second.
    db = services->createDatabase();
    db->initialize();
    model = OdDgModel::cast(db->openForWrite(db->getActiveModelId()));
    CIsffRecordsList root;
    // release() is needed because the list keeps the bare pointer; otherwise the temporary
    // unique_ptr would delete the record at the end of the statement.
    root.appendRecord(reference("a.dgn", 3).release());
    root.appendRecord(reference("b.dgn", 4, kType66Level5).release());
    root.appendRecord(reference("c.dgn", 0).release());
    CIsffReferenceOrder* order = new CIsffReferenceOrder();
    // File numbers in the reverse of the order the attachments were appended, so handles filled in
    // by position would come out wrong.
    order->appendFileNumber(4);
    order->appendFileNumber(3);
    root.appendRecord(order);
    OdDgDgnV7ToV8Converter converter(&root);
    if (threads < 0)
      OdDgDgnV7ToV8Converter::convertRecordList(module, db.get(), &converter, &root, model.get());
    else
    {
      module->setConversionThreads(threads);
      OdDgDgnV7ToV8Converter::convertRecordListMt(module, db.get(), &converter, &root, model.get());
    }
    // File number 0 is not registered.
    ASSERT_EQ(converter.getReferenceAttachmentCount(), 2u) << threads;
    // Has to follow the conversion: the order names file numbers, and these can be looked up only
    // once the attachments have been registered.
    OdDgDgnV7ToV8Converter::resolveReferenceOrders(module, &converter, db.get());
    std::vector<OdDgReferenceAttachmentHeaderPtr> attachments;
    OdSmartPtr<OdDgReferenceOrder> converted;
    for (const OdDgElementId& id : model->controlElementIds())
    {
      OdDgElementPtr e = id.openObject();
      if (OdDgReferenceAttachmentHeaderPtr a = OdDgReferenceAttachmentHeader::cast(e.get()))
        attachments.push_back(a);
      else if (OdDgReferenceOrder::cast(e.get()).get())
        converted = OdDgReferenceOrder::cast(e.get());
    }
    // c.dgn, with file number 0, is converted and placed like the others; it is only missing from
    // the registration.
    ASSERT_EQ(attachments.size(), 3u) << threads;
    EXPECT_EQ(attachments[0]->getFileName(), OdString("a.dgn"));
    EXPECT_EQ(attachments[1]->getFileName(), OdString("b.dgn"));
    ASSERT_FALSE(converted.isNull()) << threads;
    ASSERT_EQ(converted->getCount(), 2u);
    // The order's first number, 4, is b.dgn, the second attachment; its second, 3, is a.dgn, the
    // first. The entries are element handles by now.
    EXPECT_EQ(converted->getAt(0), attachments[1]->elementId().getHandle()) << threads;
    EXPECT_EQ(converted->getAt(1), attachments[0]->elementId().getHandle()) << threads;
  }
}

TEST_F(V7References, AttachmentsComeBackFromASavedFileWithTheirMasksAndLevels)
{
  std::unique_ptr<CIsffReference> r = reference("C:\\dgn\\base.dgn", 5);
  // 0x3 shows levels 1 and 2, so level 3 is the first hidden one checked after reading.
  r->setViewLevelMask(0, 0x3);
  // Index 1 is level 2; the colour 10 of this word is looked for there in the file read back.
  r->setLevelSymbology(1, 0x0A1B);
  r->setClipPointCount(2);
  r->setClipPoint(0, OdGePoint2d(1, 2));
  r->setClipPoint(1, OdGePoint2d(kMin32, kMin32));
  OdDgReferenceAttachmentHeaderPtr a = convert(*r);
  ASSERT_FALSE(a.isNull());
  const fs::path path = fs::temp_directory_path() / ("vt_v7refs_saved_" + std::to_string(::getpid()) + ".dgn");
  db->writeFile(OdString(path.string().c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path.string().c_str()));
  fs::remove(path);

  OdDgModelPtr m = OdDgModel::cast(back->getActiveModelId().openObject());
  ASSERT_FALSE(m.isNull());
  OdDgReferenceAttachmentHeaderPtr again;
  // The model was given one attachment, so the last one found is that one.
  for (const OdDgElementId& id : m->controlElementIds())
    if (OdDgReferenceAttachmentHeaderPtr x = OdDgReferenceAttachmentHeader::cast(id.openObject().get()))
      again = x;
  ASSERT_FALSE(again.isNull());
  EXPECT_EQ(again->getFileName(), OdString("base.dgn"));
  EXPECT_EQ(again->getFullFileName(), OdString("C:\\dgn\\base.dgn"));
  ASSERT_EQ(again->getClipPointsCount(), 2u);
  // The marker must survive the file as the largest double, not turn back into the V7 value.
  EXPECT_EQ(again->getClipPoint(1).x, std::numeric_limits<double>::max());
  const std::vector<OdDgLevelMaskPtr> found = masks(*again);
  ASSERT_EQ(found.size(), 8u);
  EXPECT_TRUE(found[0]->getLevelIsVisibleByEntryId(2));
  EXPECT_FALSE(found[0]->getLevelIsVisibleByEntryId(3));
  // The level table made for the attachment names it by its owner handle.
  OdSmartPtr<OdDgLevelTable> table = again->getLevelTable(kDgForRead);
  ASSERT_FALSE(table.isNull());
  EXPECT_EQ(table->getLevelCount(), 63u);
  OdDgLevelTableRecordPtr level2 = OdDgLevelTableRecord::cast(table->getAt(2).openObject().get());
  ASSERT_FALSE(level2.isNull());
  EXPECT_EQ(level2->getOverrideColorIndex(), 10u);
  // The file now holds two level tables. The database must still take its own as the main one and
  // not the attachment's.
  EXPECT_EQ(back->getLevelTableId(), back->getLevelTable()->elementId());
  EXPECT_NE(table->elementId(), back->getLevelTableId());
}

// Works on an attachment that is in no database, so what it checks rests on the element's own
// stored data.
TEST_F(V7References, ANewAttachmentHoldsItsFixedPartFromTheStart)
{
  OdDgReferenceAttachmentHeaderPtr a = OdDgReferenceAttachmentHeader::createObject();
  // The defaults of a new attachment, stored before anything is set, so
  // that one saved untouched writes its fields.
  EXPECT_TRUE(OdDgReferenceAttachment(*a).isValid());
  // The starting scale is 0.0, a value setScale refuses below, so it cannot be set back once
  // changed.
  EXPECT_EQ(a->getScale(), 0.0);
  EXPECT_TRUE(a->getTransformation().isEqualTo(OdGeMatrix3d()));
  EXPECT_EQ(a->getClipPointsCount(), 0u);
  EXPECT_TRUE(a->isComplex());
  a->setFileName(OdString("kept.dgn"));
  a->setMasterOrigin(OdGePoint3d(1, 2, 3));
  EXPECT_TRUE(OdDgReferenceAttachment(*a).isValid());
  // Setting a name and an origin must leave the element complex and its fixed part readable.
  EXPECT_TRUE(a->isComplex());
  EXPECT_EQ(a->getFileName(), OdString("kept.dgn"));
  EXPECT_EQ(a->getMasterOrigin(), OdGePoint3d(1, 2, 3));

  struct ScaleCase
  {
    double scale;
    OdResult result;
    double stored;
  };
  // The cases run in order on one attachment, and a refused scale leaves the last accepted one:
  // after 2.0, the three refusals still read 2.0 until 0.5 replaces it.
  const ScaleCase scales[] = {{2.0, eOk, 2.0}, {0.0, eInvalidInput, 2.0}, {-1.0, eInvalidInput, 2.0},
                              {std::numeric_limits<double>::infinity(), eInvalidInput, 2.0}, {0.5, eOk, 0.5}};
  for (const ScaleCase& c : scales)
  {
    EXPECT_EQ(a->setScale(c.scale), c.result) << c.scale;
    EXPECT_EQ(a->getScale(), c.stored) << c.scale;
  }

  // 65536 is one more than sixteen bits can count; it is refused, not cut down to 0.
  EXPECT_EQ(a->setClipPointsCount(65536), eInvalidInput);
  EXPECT_EQ(a->setClipPointsCount(3), eOk);
  // Points made by raising the count start at the origin until they are set.
  EXPECT_EQ(a->getClipPoint(2), OdGePoint2d(0, 0));
  a->setClipPoint(2, OdGePoint2d(7, 8));
  EXPECT_EQ(a->getClipPoint(2), OdGePoint2d(7, 8));
  // With three points the last index is 2, so 3 is the first that must throw, for reading and for
  // writing alike.
  EXPECT_THROW(a->getClipPoint(3), OdError);
  EXPECT_THROW(a->setClipPoint(3, OdGePoint2d()), OdError);
  EXPECT_EQ(a->setClipPointsCount(0), eOk);
  EXPECT_EQ(a->getClipPointsCount(), 0u);
  // Growing the clip points to three and dropping them again changes the size of the stored data;
  // the origin and the file name must come through that unchanged.
  EXPECT_EQ(a->getMasterOrigin(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(a->getFileName(), OdString("kept.dgn"));

  // A mask needs the attachment in a database; none outside one has a
  // level table.
  OdSmartPtr<OdDgLevelMask> mask = OdDgLevelMask::createObject();
  EXPECT_THROW(a->addLevelMask(mask.get()), OdError);
  EXPECT_THROW(a->addLevelMask(nullptr), OdError);
  // Asking for the level table outside a database gives null, even for write, where adding a mask
  // throws.
  EXPECT_TRUE(a->getLevelTable(kDgForWrite).isNull());

}
