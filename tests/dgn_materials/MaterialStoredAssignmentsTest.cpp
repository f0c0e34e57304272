// The material assignments as the design file header stores them: the
// item forms written and read, a save and a read of a database, and the
// assignments of the test drawings.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgOwnRecordElements.h"
#include "extensions/DgXAttributeCreation.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgMaterialAssignmentPE.h"
#include "materials/DgMaterialTableExtData.h"
#include "module/DgModule.h"
#include "OdRxObjectImpl.h"
#include "tables/DgTables.h"

namespace
{
// Checks that material assignments survive the trip from fields to stored XML, to a saved database
// and back, and that levels and lookups then agree with them. One test works on the X-attribute
// record and the store alone, feeding them built and hand-written XML. Three tests fill the store
// of a fresh database, two of them through a save and a read, and compare it with the level
// records. The last walks the test drawings, holding their counts, names and bytes against fixed
// expectations. The fixture owns the services and one initialized database, and the save helper
// hands back a second one.
typedef OdDgMaterialTableExtXAttribute X;
typedef OdDgLevelMaterialAssignmentData LevelData;
// The record factory and the header queries both use this id, so a record made in a test is of the
// kind a drawing's header is searched for.
constexpr OdUInt32 kHandler = 0x570A0000;

// The text goes through a source object's bytes and then the factory, so the result was parsed
// from stored data, not just handed the string. Callers check the result for null, since the cast
// gives null for another class.
OdSmartPtr<X> fromXml(const std::wstring& xml)
{
  OdSmartPtr<X> source = X::createObject();
  EXPECT_TRUE(source->setXmlString(OdString(xml.c_str())));
  OdDgXAttributePtr made = odDgCreateXAttribute(kHandler, 0, source->getData().data(), source->getData().size());
  return X::cast(made.get());
}

// Rebuilds a record from nothing but its bytes, so whatever the writer left out is missing in the
// copy.
OdSmartPtr<X> again(const OdSmartPtr<X>& x)
{
  OdDgXAttributePtr made = odDgCreateXAttribute(kHandler, 0, x->getData().data(), x->getData().size());
  return X::cast(made.get());
}

std::wstring xmlOf(const X& x) { return x.getXmlString().toStdWString(); }

class StoredAssignments : public ::testing::Test
{
protected:
  // Members are destroyed in reverse order: the database pointer goes first, then the services,
  // then the module. Keep this order when adding members that hold library objects.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
  }
  OdDgElementId addLevel(OdDgDatabase& d, const char* name)
  {
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), 0).get());
    return d.getLevelTable(kDgOpenForWrite)->add(level.get());
  }
  // The id is read from the record after the add, because joining the table is what gives it one.
  // A second material of the same name would take over the first one's id.
  OdDgElementId addMaterial(OdDgDatabase& d, const char* name)
  {
    OdSmartPtr<OdDgMaterialTableRecord> m = OdDgMaterialTableRecord::createObject();
    m->setName(OdString(name));
    d.getMaterialTable(kDgOpenForWrite)->add(m.get());
    return m->elementId();
  }
  // The tag and the process id keep test runs in parallel off each other's files. The drawing is
  // removed once it is read, and the file beside it is found by cutting the four characters of
  // ".dgn" from the path, so a change of extension has to keep that length in step.
  OdDgDatabasePtr saveAndRead(OdDgDatabase& d, const char* tag)
  {
    const std::string path = "/tmp/vt_dgn_stored_assign_" + std::string(tag) + "_" + std::to_string(getpid()) + ".dgn";
    d.writeFile(OdString(path.c_str()));
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(path.c_str()));
    std::remove(path.c_str());
    // The material assignment file the save wrote beside it.
    std::remove((path.substr(0, path.size() - 4) + ".mat").c_str());
    return back;
  }
  // Counts X-attributes on the header, not the assignments inside them: a record holding six
  // assignments counts as one.
  static std::size_t storedCount(OdDgDatabase& d)
  {
    return d.getDesignFileHeaderId().openObject()->getXAttributes(kHandler).size();
  }
};
} // namespace

TEST_F(StoredAssignments, HandlesMasksAndColoursWriteTheFilesFormsAndReadBoth)
{
  // The last two values are 2^31 and 2^32. They must come out as plain unsigned decimals, neither
  // turned negative nor cut to 32 bits.
  const struct
  {
    OdUInt64 handle;
    const wchar_t* written;
  } handles[] = {{978, L"id=\"978\""}, {2147483648ull, L"id=\"2147483648\""}, {4294967296ull, L"id=\"4294967296\""}};
  for (const auto& h : handles)
  {
    SCOPED_TRACE(h.handle);
    OdSmartPtr<X> x = X::createObject();
    OdDgMaterialAssignment a;
    a.setMaterialHandle(h.handle);
    a.setMaterialName(OdString("Concrete gray"));
    LevelData d;
    d.setLevelName(OdString("Level 1"));
    // Each mask covers 32 colour indices, so 31 and 32 sit on either side of a boundary: 31 is the
    // top bit of cMsk0 and 32 the lowest bit of cMsk1.
    d.setColorIndexAssigned(31, true);
    d.setColorIndexAssigned(32, true);
    d.setTrueColorAssigned(0x563412, true);
    a.addLevelMaterialAssignment(d);
    x->addMaterialAssignment(a);
    const std::wstring xml = xmlOf(*x);
    EXPECT_NE(xml.find(h.written), std::wstring::npos) << x->getXmlString().c_str();
    // Bit 31 alone is 2147483648, which a signed 32-bit number shows as -2147483648. Masks are
    // written signed, unlike the handle.
    EXPECT_NE(xml.find(L"cMsk0=\"-2147483648\""), std::wstring::npos) << x->getXmlString().c_str();
    EXPECT_NE(xml.find(L"cMsk1=\"1\""), std::wstring::npos);
    EXPECT_EQ(xml.find(L"cMsk2"), std::wstring::npos);        // zero masks are not written
    // The colour is written as hexadecimal bytes, lowest first: 0x563412 gives 12, then 34, then
    // 56.
    EXPECT_NE(xml.find(L"12,34,56"), std::wstring::npos);
    EXPECT_NE(xml.find(L"Concrete gray"), std::wstring::npos);
    // Groups always written, empty or not.
    EXPECT_NE(xml.find(L"rendering_parameters"), std::wstring::npos);
    EXPECT_NE(xml.find(L"paletteList"), std::wstring::npos);
    OdSmartPtr<X> back = again(x);
    ASSERT_EQ(back->getMaterialAssignmentCount(), 1u);
    const OdDgMaterialAssignment b = back->getMaterialAssignment(0);
    EXPECT_EQ(b.getMaterialHandle(), h.handle);
    EXPECT_EQ(b.getMaterialName(), OdString("Concrete gray"));
    const LevelData l = b.getLevelMaterialAssignment(0);
    EXPECT_EQ(l.getLevelName(), OdString("Level 1"));
    EXPECT_TRUE(l.isColorIndexAssigned(31));
    EXPECT_TRUE(l.isColorIndexAssigned(32));
    // The neighbour of a flagged index must stay clear, which a mask shifted by one bit or read as
    // all ones would fail.
    EXPECT_FALSE(l.isColorIndexAssigned(33));
    EXPECT_TRUE(l.isTrueColorAssigned(0x563412));
  }

  // The signed forms the files write, escaped names, two records of one
  // level, an unreadable colour and a text that is no number.
  OdSmartPtr<X> x = fromXml(
      L"<MaterialTable><name>T</name><assignments>"
      L"<assign id=\"-2147483648\" materialName=\"Concrete\\U+0020gray\">"
      L"<lev cMsk0=\"-2147483648\" cMsk7=\"x\">Level\\U+00201<rgb>zz</rgb><rgb>12,34,56</rgb></lev>"
      L"<lev cMsk1=\"4294967295\">Level\\U+00201</lev></assign></assignments>"
      L"<other k=\"v\"/><more>t</more></MaterialTable>");
  ASSERT_FALSE(x.isNull());
  ASSERT_EQ(x->getMaterialAssignmentCount(), 1u);
  const OdDgMaterialAssignment a = x->getMaterialAssignment(0);
  // The negative id is taken as 32 bits without its sign: -2147483648 gives 2147483648, not a
  // 64-bit value with all its upper bits set.
  EXPECT_EQ(a.getMaterialHandle(), 2147483648ull);
  EXPECT_EQ(a.getMaterialName(), OdString("Concrete gray"));
  // Both lev elements name Level 1 once unescaped, so they merge into one entry that holds the
  // first one's bit 31 and the second one's whole cMsk1.
  ASSERT_EQ(a.getLevelMaterialAssignmentCount(), 1u);
  const LevelData l = a.getLevelMaterialAssignment(0);
  EXPECT_EQ(l.getLevelName(), OdString("Level 1"));
  EXPECT_TRUE(l.isColorIndexAssigned(31));
  // 4294967295 has all 32 bits set, and in cMsk1 those are the indices 32 to 63.
  for (OdUInt32 c = 32; c < 64; ++c)
    EXPECT_TRUE(l.isColorIndexAssigned(c)) << c;
  // Index 224 is 7 * 32, the lowest bit of cMsk7. Its text "x" is no number and flags nothing.
  EXPECT_FALSE(l.isColorIndexAssigned(224));
  // The unreadable "zz" is dropped without taking the good colour after it along.
  ASSERT_EQ(l.getTrueColorCount(), 1u);
  EXPECT_EQ(l.getTrueColor(0), 0x563412u);

  // The unsigned form of a mask with its top bit, as records written
  // earlier hold it, reads the same colour.
  {
    OdSmartPtr<X> older = fromXml(
        L"<MaterialTable><name>T</name><assignments><assign id=\"5\" materialName=\"M\">"
        L"<lev cMsk0=\"2147483648\">L</lev></assign></assignments></MaterialTable>");
    ASSERT_FALSE(older.isNull());
    ASSERT_EQ(older->getMaterialAssignmentCount(), 1u);
    const LevelData o = older->getMaterialAssignment(0).getLevelMaterialAssignment(0);
    EXPECT_TRUE(o.isColorIndexAssigned(31));
    for (OdUInt32 c = 0; c < 31; ++c)
      EXPECT_FALSE(o.isColorIndexAssigned(c)) << c;
  }

  // Items the store does not know go back after the assignments, in order.
  OdDgMaterialTableExtDataPtr holder(new OdRxObjectImpl<OdDgMaterialTableExtData>(), kOdRxAttach);
  OdDgMaterialTableExtData& store = *holder;
  store.readFromXAttribute(x.get());
  // Reading is not an edit: the flag must stay down after the store is filled from a record.
  EXPECT_FALSE(store.isChanged());
  OdDgMaterialTableExtXAttributePtr written;
  store.writeToXAttribute(written);
  ASSERT_FALSE(written.isNull());
  const std::wstring xml = xmlOf(*written);
  const std::size_t end = xml.find(L"</assignments>"), other = xml.find(L"<other"), more = xml.find(L"<more");
  ASSERT_NE(end, std::wstring::npos);
  EXPECT_LT(end, other);
  EXPECT_LT(other, more);
  EXPECT_EQ(written->getName(), OdString("T"));
  // Anything but the material table X-attribute leaves the store alone.
  store.readFromXAttribute(nullptr);
  EXPECT_EQ(store.getMaterialAssignmentCount(), 1u);
  // Text that is no XML reads as nothing: the store ends up empty.
  const std::string junk = "<MaterialTable><assignments><assign id=";
  OdDgXAttributePtr broken = odDgCreateXAttribute(kHandler, 0, reinterpret_cast<const OdUInt8*>(junk.data()), junk.size());
  // The class does not depend on readable content: broken bytes still make a material table
  // record. That is how the store comes to see them, and why it is emptied here rather than left
  // alone as with null.
  ASSERT_FALSE(X::cast(broken.get()).isNull());
  store.readFromXAttribute(broken.get());
  EXPECT_TRUE(store.isEmpty());
  // An empty store writes nothing.
  OdDgMaterialTableExtDataPtr empty(new OdRxObjectImpl<OdDgMaterialTableExtData>(), kOdRxAttach);
  // The pointer still holds the record written above, so the null checked next shows that an empty
  // store clears its output instead of just returning.
  empty->writeToXAttribute(written);
  EXPECT_TRUE(written.isNull());
}

TEST_F(StoredAssignments, ASaveAndAReadKeepTheAssignmentsAndTheLevelsHearOfThem)
{
  addLevel(*db, "Walls");
  const OdDgElementId brick = addMaterial(*db, "Brick");
  OdDgMaterialTableExtData* store = OdDgMaterialTableExtData::of(db.get());
  OdDgMaterialAssignment a;
  a.setMaterialHandle(brick.getHandle());
  a.setMaterialName(OdString("Brick"));
  LevelData d;
  d.setLevelName(OdString("Walls"));
  d.setColorIndexAssigned(14, true);
  d.setTrueColorAssigned(0x0000FF, true);
  a.addLevelMaterialAssignment(d);
  // No level called Gone is ever added, so this entry has nothing to resolve to on reading.
  LevelData gone;
  gone.setLevelName(OdString("Gone"));
  gone.setColorIndexAssigned(2, true);
  a.addLevelMaterialAssignment(gone);
  store->addMaterialAssignment(a);
  EXPECT_TRUE(store->isChanged());

  OdDgDatabasePtr back = saveAndRead(*db, "round");
  EXPECT_EQ(storedCount(*back), 1u);
  OdDgMaterialTableExtData* read = OdDgMaterialTableExtData::of(back.get());
  ASSERT_EQ(read->getMaterialAssignmentCount(), 1u);
  const OdDgElementId walls = back->getLevelTable()->getAt(OdString("Walls"));
  const OdDgElementId brickBack = back->getMaterialTable()->getAt(OdString("Brick"));
  ASSERT_FALSE(brickBack.isNull());
  // Ids belong to their database, so the answer is compared with Brick as found in the database
  // read back, not with the id from before the save.
  EXPECT_EQ(read->getMaterialByColorIndex(walls, 14), brickBack);
  EXPECT_EQ(read->getMaterialByTrueColor(walls, 0x0000FF), brickBack);
  // The level of the read holds the colour as its own.
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(walls.openObject().get());
  // One entry, although two colours were stored for Walls: the level hears of colour index 14 but
  // not of the true colour.
  ASSERT_EQ(level->getMaterialAssignmentCount(), 1u);
  EXPECT_EQ(level->getMaterialAssignment(0), std::make_pair(OdInt32(14), OdString("Brick")));
  // A level that is not there stays with its assignment.
  EXPECT_EQ(read->getMaterialAssignment(0u).getLevelMaterialAssignment(1).getLevelName(), OdString("Gone"));
  // Telling the levels during a read must not mark the store as edited.
  EXPECT_FALSE(read->isChanged());

  // Emptied, the store writes nothing and a save removes the old one.
  read->deleteMaterialAssignment(0u);
  EXPECT_TRUE(read->isEmpty());
  // The database saved here was itself read with one stored record, so a count of zero means the
  // save took that record away.
  OdDgDatabasePtr third = saveAndRead(*back, "emptied");
  EXPECT_EQ(storedCount(*third), 0u);
  EXPECT_EQ(OdDgMaterialTableExtData::of(third.get())->getMaterialAssignmentCount(), 0u);
}

// After a read the levels hear of every colour index a stored assignment
// flags, by the material's name, also when its handle finds no material
// (one a palette would bring): the lookups stay empty for it.
TEST_F(StoredAssignments, AfterAReadTheLevelsHearOfAssignmentsWhateverTheirHandle)
{
  addLevel(*db, "Walls");
  addLevel(*db, "Floor");
  OdDgMaterialTableExtData* store = OdDgMaterialTableExtData::of(db.get());
  // No material is added in this test, so neither handle can resolve: zero is a null handle, and
  // the other is far above those in use.
  const struct
  {
    const char* material;
    OdUInt64 handle;   // no element has these
    const char* level;
    std::vector<OdUInt32> colours;
  } stored[] = {{"Marble", 0, "Walls", {5, 7}}, {"Granite", 0xFFFFF0, "Floor", {3}}};
  for (const auto& c : stored)
  {
    OdDgMaterialAssignment a;
    a.setMaterialName(OdString(c.material));
    a.setMaterialHandle(c.handle);
    LevelData d;
    d.setLevelName(OdString(c.level));
    for (const OdUInt32 colour : c.colours)
      d.setColorIndexAssigned(colour, true);
    a.addLevelMaterialAssignment(d);
    store->addMaterialAssignment(a);
  }
  OdDgDatabasePtr back = saveAndRead(*db, "unresolved");
  OdDgMaterialTableExtData* read = OdDgMaterialTableExtData::of(back.get());
  ASSERT_EQ(read->getMaterialAssignmentCount(), 2u);
  EXPECT_FALSE(read->isChanged());
  for (const auto& c : stored)
  {
    SCOPED_TRACE(c.material);
    const OdDgElementId levelId = back->getLevelTable()->getAt(OdString(c.level));
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(levelId.openObject().get());
    ASSERT_FALSE(level.isNull());
    // Walls must hold two entries, for 5 and 7, and Floor one, for 3. An extra or repeated telling
    // would show here.
    ASSERT_EQ(level->getMaterialAssignmentCount(), c.colours.size());
    for (OdUInt32 i = 0; i < c.colours.size(); ++i)
    {
      EXPECT_EQ(level->getMaterialAssignment(i),
                std::make_pair(static_cast<OdInt32>(c.colours[i]), OdString(c.material)));
      // The level knows the material by name, while the lookup has to find an element through the
      // handle and so answers null.
      EXPECT_TRUE(read->getMaterialByColorIndex(levelId, c.colours[i]).isNull());
    }
  }
}

// The levels are only told what an assignment flags: a colour the level
// holds for the material by itself stays when the store is applied again.
TEST_F(StoredAssignments, ApplyingAgainTellsTheLevelsOnlyTheFlaggedColours)
{
  const OdDgElementId walls = addLevel(*db, "Walls");
  const OdDgElementId brick = addMaterial(*db, "Brick");
  OdDgMaterialTableExtData* store = OdDgMaterialTableExtData::of(db.get());
  OdDgMaterialAssignment a;
  a.setMaterialName(OdString("Brick"));
  a.setMaterialHandle(brick.getHandle());
  LevelData d;
  d.setLevelName(OdString("Walls"));
  d.setColorIndexAssigned(14, true);
  a.addLevelMaterialAssignment(d);
  store->addMaterialAssignment(a);
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(walls.openObject().get());
  ASSERT_FALSE(level.isNull());
  // Colour 9 is given to the level directly and never enters the store, which sets it apart from
  // the flagged 14.
  level->tellColorMaterial(9, OdString("Brick"), true);
  // Two entries already: adding the assignment to the store told the level of 14 before anything
  // is applied explicitly.
  ASSERT_EQ(level->getMaterialAssignmentCount(), 2u);
  // The flag is compared with its earlier value, as the add above may have set it; applying must
  // leave it as it was.
  const bool changed = store->isChanged();
  OdDgMaterialAssignmentElementPE::applyStoredAssignments(*db);
  EXPECT_EQ(store->isChanged(), changed);
  // A map makes the comparison independent of the order in which the level lists its colours.
  std::map<OdInt32, OdString> held;
  for (OdUInt32 i = 0; i < level->getMaterialAssignmentCount(); ++i)
    held.insert(level->getMaterialAssignment(i));
  EXPECT_EQ(held, (std::map<OdInt32, OdString>{{9, OdString("Brick")}, {14, OdString("Brick")}}));
  EXPECT_EQ(store->getMaterialByColorIndex(walls, 14), brick);
  // The lookup answers from the store alone, so the level's own colour 9 finds nothing.
  EXPECT_TRUE(store->getMaterialByColorIndex(walls, 9).isNull());
}

// The drawings' stored assignments: where they are, how many, and what
// they give a level and colour.
TEST_F(StoredAssignments, TheDrawingsAssignmentsAreReadAndAnswerLookups)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no V8 test data";
  int attributes = 0, files = 0, blankNames = 0;
  std::map<std::string, std::vector<OdUInt32>> counts;   // file name -> assignments per X-attribute
  std::map<std::string, int> rgbAssignments;
  bool checkedLevel2 = false;
  // A failed ASSERT inside this callback leaves only the callback, so the totals at the end are
  // still compared and may fail as a consequence.
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& read, const std::string& path) {
    // Without a slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole path is the
    // name.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    OdDgElementPtr header = read->getDesignFileHeaderId().openObject();
    if (header.isNull())
      return;
    const std::vector<OdDgXAttributePtr> stored = header->getXAttributeObjects(kHandler);
    if (stored.empty())
      return;
    ++files;
    for (const OdDgXAttributePtr& x : stored)
    {
      // The raw pointer outlives the smart pointer returned by the cast; the list of stored
      // records is what keeps the object alive.
      const X* table = X::cast(x.get()).get();
      ASSERT_NE(table, nullptr) << name;
      ++attributes;
      counts[name].push_back(table->getMaterialAssignmentCount());
      // The drawings write material names unescaped (a blank stays a
      // blank), and so does the writer: each name reads back from its own
      // attribute text in the stored record and in one written again from
      // the fields.
      if (table->getMaterialAssignmentCount() != 0)
      {
        // The copy is built from the bytes so that setting an assignment on it leaves the header's
        // own record untouched for the byte comparison below.
        OdSmartPtr<X> rewritten = X::cast(
          odDgCreateXAttribute(kHandler, 0, table->getData().data(), table->getData().size()).get());
        ASSERT_FALSE(rewritten.isNull()) << name;
        rewritten->setMaterialAssignment(0, rewritten->getMaterialAssignment(0));
        for (OdUInt32 i = 0; i < table->getMaterialAssignmentCount(); ++i)
        {
          const std::wstring material = table->getMaterialAssignment(i).getMaterialName().toStdWString();
          const std::wstring attribute = L"materialName=\"" + material + L"\"";
          EXPECT_NE(xmlOf(*table).find(attribute), std::wstring::npos) << name << " " << i;
          EXPECT_NE(xmlOf(*rewritten).find(attribute), std::wstring::npos) << name << " " << i;
          if (material.find(L' ') != std::wstring::npos)
            ++blankNames;
        }
      }
      // Counts level entries that have true colours, not the colours: an entry with three of them
      // adds one.
      for (OdUInt32 i = 0; i < table->getMaterialAssignmentCount(); ++i)
        for (OdUInt32 k = 0; k < table->getMaterialAssignment(i).getLevelMaterialAssignmentCount(); ++k)
          if (table->getMaterialAssignment(i).getLevelMaterialAssignment(k).getTrueColorCount())
            ++rgbAssignments[name];
    }
    // Unedited, a save keeps every one of them byte for byte, in order.
    OdDgDatabasePtr back = saveAndRead(*read, "corpus");
    const std::vector<OdDgXAttributeEntry> before = header->getXAttributes(kHandler);
    const std::vector<OdDgXAttributeEntry> after =
        back->getDesignFileHeaderId().openObject()->getXAttributes(kHandler);
    // Fatal on purpose, since the loop below indexes both lists by the length of the first.
    ASSERT_EQ(after.size(), before.size()) << name;
    for (std::size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(after[i].data, before[i].data) << name << " " << i;
    EXPECT_FALSE(OdDgMaterialTableExtData::of(back.get())->isChanged()) << name;
    // The store holds the first one's assignments.
    OdDgMaterialTableExtData* store = OdDgMaterialTableExtData::of(read.get());
    // Where a header has several records, the others do not add to the store: with 6 and 4
    // assignments it holds 6, not 10.
    EXPECT_EQ(store->getMaterialAssignmentCount(), X::cast(stored.front().get())->getMaterialAssignmentCount()) << name;
    if (name == "DgnMaterials_081107.dgn")
    {
      std::vector<OdString> levels;
      // Goes through all records of the header, not just the first one, which is the only one the
      // store would show.
      for (const OdDgXAttributePtr& x : stored)
        for (OdUInt32 i = 0; i < X::cast(x.get())->getMaterialAssignmentCount(); ++i)
        {
          const OdDgMaterialAssignment a = X::cast(x.get())->getMaterialAssignment(i);
          for (OdUInt32 k = 0; k < a.getLevelMaterialAssignmentCount(); ++k)
            levels.push_back(a.getLevelMaterialAssignment(k).getLevelName());
        }
      // Level names made of asterisks must come through as they are stored, not resolved or
      // dropped.
      EXPECT_NE(std::find(levels.begin(), levels.end(), OdString("*")), levels.end());
      EXPECT_NE(std::find(levels.begin(), levels.end(), OdString("**e*el*")), levels.end());
      const OdDgElementId level2 = read->getLevelTable()->getAt(OdString("Level2"));
      ASSERT_FALSE(level2.isNull());
      const OdDgElementId material = store->getMaterialByColorIndex(level2, 14);
      ASSERT_FALSE(material.isNull());
      OdDgElementPtr record = material.openObject();
      ASSERT_TRUE(OdDgMaterialTableRecord::cast(record.get()).get());
      EXPECT_EQ(OdDgMaterialTableRecord::cast(record.get())->getName(), OdString("DgnLib Material 4"));
      // Set only once every ASSERT above has passed. If the drawing is missing from the test data,
      // this block never runs, and the check at the end reports it.
      checkedLevel2 = true;
    }
  });
  RecordProperty("stored_material_assignments", attributes);
  // One more record than there are files: the drawing with 6 and 4 assignments has two, the other
  // nineteen have one each.
  EXPECT_EQ(attributes, 21);
  EXPECT_GT(blankNames, 0);
  EXPECT_EQ(files, 20);
  EXPECT_EQ(counts["DgnMaterials_081107.dgn"], (std::vector<OdUInt32>{6, 4}));
  EXPECT_EQ(counts["DgnMaterials_080904.dgn"].size(), 1u);
  // The size check above does not stop the test, so this guard keeps the index off an empty list.
  // Asking the map for an unknown name creates such a list.
  if (!counts["DgnMaterials_080904.dgn"].empty())
    EXPECT_EQ(counts["DgnMaterials_080904.dgn"][0], 4u);
  EXPECT_EQ(rgbAssignments["Dgn081109RGBMaterialAssignment.dgn"], 2);
  EXPECT_TRUE(checkedLevel2);
}
