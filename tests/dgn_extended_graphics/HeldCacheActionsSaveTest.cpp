// Geometry cache actions held by elements that are not extended graphics
// elements: their edits reach the saved file, and elements whose actions
// were only read keep their stored bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "../dgn_testkit/UnsavedTables.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "extensions/DgExtendedGraphicsElement.h"
#include "extensions/DgGeometryCacheXAttribute.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "OdError.h"

namespace
{
typedef OdSmartPtr<OdDgPolyline3dGeometryCacheAction> LinePtr;

// The process id keeps test programs running at the same time apart, and the counter keeps calls
// within one program apart. It is raised before use, so the first call with tag "rt" gives a name
// ending in _rt1.dgn.
std::string tempFile(const char* tag)
{
  static int n = 0;
  return "/tmp/vt_dgn_heldcache_" + std::to_string(::getpid()) + "_" + tag + std::to_string(++n) + ".dgn";
}

// Sends a database through a real file: write, read into a new database, delete the file. The
// source database is left open, so a test can edit it and save it again. A failing write or read
// throws out of here and ends the calling test.
OdDgDatabasePtr saveAndRead(OdDgHostAppServices* services, OdDgDatabase* from)
{
  const std::string path = tempFile("rt");
  from->writeFile(OdString(path.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path.c_str()));
  // The path is gone before a test opens an element of the returned database, so nothing later may
  // depend on finding the file by name.
  std::remove(path.c_str());
  return back;
}

// Gives the x values in vertex order. An action of another kind fails the cast and yields an empty
// list, so a comparison with expected values fails instead of following a null pointer.
std::vector<double> xsOf(const OdDgGeometryCacheActionPtr& action)
{
  std::vector<double> xs;
  LinePtr a = OdDgPolyline3dGeometryCacheAction::cast(action.get());
  if (!a.isNull())
    for (OdUInt32 i = 0; i < a->getVertexCount(); ++i)
      xs.push_back(a->getVertexAt(i).x);
  return xs;
}

// Keeps the element's own bytes apart from its X-attributes, so that a test can tell which of the
// two a save has changed.
struct Record
{
  OdDgByteArray bytes;
  OdDgByteArray xattributes;
  bool operator==(const Record& o) const { return bytes == o.bytes && xattributes == o.xattributes; }
};

// Takes a snapshot of the elements, keyed by handle. Two snapshots are equal only when they hold
// the same handles with equal bytes; the order in which the stubs are visited does not matter.
// Models and stubs that open to nothing are left out.
std::map<OdUInt64, Record> records(OdDgDatabase* db)
{
  std::map<OdUInt64, Record> out;
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (e.isNull() || dynamic_cast<OdDgModel*>(e.get()))
      return;
    out[stub.handle] = Record{e->recordBytes(), e->xAttributeSet()};
  });
  return out;
}

// Walks every stub, since the handle is all that identifies an element across two databases. The
// result is null when the handle is absent or its element cannot be opened, so callers test it
// before use.
OdDgElementPtr byHandle(OdDgDatabase* db, OdUInt64 handle)
{
  OdDgElementPtr found;
  db->forEachStub([&](OdDgElementStub& stub) {
    if (stub.handle == handle)
      found = OdDgElementId(&stub).openObject();
  });
  return found;
}

// Members are built in the order they are declared and destroyed in reverse, so the module is up
// before the services are created and outlives them. Keep that order.
class HeldCacheActions : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};
} // namespace

TEST_F(HeldCacheActions, EditsOfALineElementsCacheReachTheFileAndAReadCacheStaysAsStored)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  ASSERT_FALSE(model.isNull());
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  {
    // The cache is turned into raw bytes and attached through the general X-attribute call, so the
    // line starts from stored data and shares no action objects with the test.
    OdSmartPtr<OdDgGeometryCacheXAttribute> cache = OdDgGeometryCacheXAttribute::createObject();
    // Checked again after the edited cache has been saved: rewriting the actions must not lose
    // this word.
    cache->setHeaderWord(0x0D01);
    // Makes two actions, with x values 0, 1, 2 and 5, 6. The first inner list spells out its type
    // so that the type of the outer list can be deduced.
    for (std::initializer_list<double> xs : {std::initializer_list<double>{0, 1, 2}, {5, 6}})
    {
      LinePtr a = OdDgPolyline3dGeometryCacheAction::cast(createGeometryCacheAction(1).get());
      for (double x : xs)
        a->addVertex(OdGePoint3d(x, 2 * x, 0));
      cache->addAction(OdDgGeometryCacheActionPtr(a.get()));
    }
    std::vector<OdUInt8> raw;
    cache->writeData(raw);
    line->addXAttribute(OdDgGeometryCacheXAttribute::kHandlerId, 0, raw);
  }
  model->addElement(line.get());
  ASSERT_TRUE(line->hasGeometryCache());
  // One trip through a file comes first, so that the cache examined from here on is one that was
  // read and not one built in memory.
  OdDgDatabasePtr first = saveAndRead(services.get(), db.get());
  OdDgModelPtr readModel = OdDgModel::cast(first->getDefaultModelId().openObject().get());
  ASSERT_FALSE(readModel.isNull());
  ASSERT_EQ(readModel->graphicElementIds().size(), 1u);
  OdDgElementPtr read = readModel->graphicElementIds()[0].openObject();
  ASSERT_FALSE(read.isNull());
  // Finds the same line in the databases read back later.
  const OdUInt64 handle = read->elementId().getHandle();
  ASSERT_TRUE(read->hasGeometryCache());

  // Actions read but not edited: the next file holds every record as it was.
  ASSERT_EQ(read->getGeometryCacheActions().size(), 2u);
  // Taken after the actions were read and before any edit, so it serves both as the expected
  // result of the unedited save and as the base for the final comparison.
  const std::map<OdUInt64, Record> before = records(first.get());
  OdDgDatabasePtr unedited = saveAndRead(services.get(), first.get());
  EXPECT_TRUE(before == records(unedited.get()));

  // A setter of an action, and an action edited and marked modified.
  const std::vector<OdDgGeometryCacheActionPtr> actions = read->getGeometryCacheActions();
  // No explicit mark here: the setter is relied on to mark the action. Replacing the vertex at
  // index 1 turns x values 0, 1, 2 into 0, 9, 2.
  OdDgPolyline3dGeometryCacheAction::cast(actions[0].get())->setPoint(1, OdGePoint3d(9, 18, 0));
  OdDgPolyline3dGeometryCacheAction::cast(actions[1].get())->addVertex(OdGePoint3d(7, 14, 0));
  // Here the mark is set by hand after the vertex was appended. The expected x values become 5, 6,
  // 7.
  actions[1]->setModified(true);

  OdDgDatabasePtr second = saveAndRead(services.get(), first.get());
  OdDgElementPtr again = byHandle(second.get(), handle);
  ASSERT_FALSE(again.isNull());
  const std::vector<OdDgGeometryCacheActionPtr> back = again->getGeometryCacheActions();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(xsOf(back[0]), (std::vector<double>{0, 9, 2}));
  EXPECT_EQ(xsOf(back[1]), (std::vector<double>{5, 6, 7}));
  // The edited cache must still be a single X-attribute: a save that added a second one beside the
  // old would give a size of 2.
  const std::vector<OdSmartPtr<OdDgXAttribute>> stored = again->getXAttributeObjects(OdDgGeometryCacheXAttribute::kHandlerId);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(OdDgGeometryCacheXAttribute::cast(stored[0].get())->getHeaderWord(), 0x0D01);
  // The save left the edited database with what it wrote.
  for (const OdDgGeometryCacheActionPtr& a : read->getGeometryCacheActions())
    EXPECT_FALSE(a->isModified());
  // The edits stay with the database: saved once more, it writes them again.
  OdDgDatabasePtr third = saveAndRead(services.get(), first.get());
  OdDgElementPtr thirdLine = byHandle(third.get(), handle);
  ASSERT_FALSE(thirdLine.isNull());
  ASSERT_EQ(thirdLine->getGeometryCacheActions().size(), 2u);
  EXPECT_EQ(xsOf(thirdLine->getGeometryCacheActions()[0]), (std::vector<double>{0, 9, 2}));
  EXPECT_EQ(xsOf(thirdLine->getGeometryCacheActions()[1]), (std::vector<double>{5, 6, 7}));
  // Only the edited element's X-attributes changed.
  std::map<OdUInt64, Record> after = records(second.get());
  // A copy, because the edited line is erased from it below while the snapshot itself stays whole.
  std::map<OdUInt64, Record> expected = before;
  // Needed before the lookup that follows, as operator[] would insert an empty record for a
  // missing handle and the inequality would then pass for the wrong reason.
  ASSERT_EQ(after.count(handle), 1u);
  EXPECT_NE(after[handle].xattributes, expected[handle].xattributes);
  after.erase(handle);
  expected.erase(handle);
  EXPECT_TRUE(expected == after);
}

TEST_F(HeldCacheActions, AnEditedActionOfADrawingsElementReachesTheFileAndNothingElseMoves)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no V8 test data";
  // Counts files in which an element was edited, not files opened. It ends the loop at three and
  // decides at the end whether the test is reported as skipped.
  int edited = 0;
  for (const std::string& file : files)
  {
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(file.c_str()));
    }
    catch (const OdError&)
    {
      // A drawing the reader refuses is passed over, so only readable ones take part.
      continue;
    }
    // The first element of another kind than the extended graphics element
    // with an action that scaling changes; every other cache is read too.
    OdUInt64 handle = 0;
    std::size_t index = 0;
    std::vector<OdUInt8> want;
    db->forEachStub([&](OdDgElementStub& stub) {
      // The actions are fetched before the test for an already chosen element. Later caches are
      // thus read as well, and the save has to cope with many caches that were read but not
      // edited.
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull() || !e->hasGeometryCache())
        return;
      const std::vector<OdDgGeometryCacheActionPtr> actions = e->getGeometryCacheActions();
      if (handle || dynamic_cast<OdDgExtendedGraphicsElement*>(e.get()))
        return;
      for (std::size_t i = 0; i < actions.size(); ++i)
      {
        // Scaling may leave the bytes of an action as they were, and such an action could not show
        // whether an edit was saved. Comparing before and after finds the first one that really
        // changed.
        const std::vector<OdUInt8> was = actions[i]->getData();
        actions[i]->scaleBy(2.0);
        if (actions[i]->getData() == was)
          continue;
        actions[i]->setModified(true);
        // A handle other than 0 also serves as the sign that an element has been chosen. The
        // return below ends only this stub's call; the walk goes on and later stubs leave early.
        handle = stub.handle;
        index = i;
        want = actions[i]->getData();
        return;
      }
    });
    if (!handle)
      continue;
    SCOPED_TRACE(file);
    ++edited;
    // The edit is already made at this point, which does no harm because the edited handle is
    // removed from both sides before they are compared.
    const std::map<OdUInt64, Record> before = records(db.get());
    // An active model without a view group is saved with one made for it,
    // which the header then names.
    const bool groupMade = !db->getActiveModelId().isNull() && db->findActiveModelViewGroupId().isNull();
    const OdUInt64 headerHandle = db->getDesignFileHeaderId().getHandle();
    OdDgDatabasePtr back = saveAndRead(services.get(), db.get());
    OdDgElementPtr again = byHandle(back.get(), handle);
    ASSERT_FALSE(again.isNull());
    const std::vector<OdDgGeometryCacheActionPtr> actions = again->getGeometryCacheActions();
    // Guards the index below, which was found in the source database.
    ASSERT_GT(actions.size(), index);
    EXPECT_EQ(actions[index]->getData(), want);
    std::map<OdUInt64, Record> after = records(back.get());
    std::map<OdUInt64, Record> expected = before;
    after.erase(handle);
    expected.erase(handle);
    // Tables without records, linkages or X-attributes are not saved.
    for (OdUInt64 table : dgntest::unsavedTables(db.get()))
    {
      EXPECT_EQ(after.count(table), 0u);
      expected.erase(table);
    }
    if (groupMade)
    {
      // Counts the records that exist only after the save, grouped by the byte at offset 4, with
      // -1 for a record too short to have one. The expected counts add up to 17 new records.
      std::map<int, int> added;
      for (auto it = after.begin(); it != after.end();)
        if (!expected.count(it->first))
        {
          ++added[it->second.bytes.size() > 4 ? it->second.bytes[4] : -1];
          // Erasing returns the next position, so the iterator is advanced by hand only in the
          // other branch.
          it = after.erase(it);
        }
        else
          ++it;
      EXPECT_EQ(added, (std::map<int, int>{{97, 1}, {98, 8}, {99, 8}}));
      // The header is left out on both sides because it now names the new view group and cannot
      // match its earlier bytes.
      after.erase(headerHandle);
      expected.erase(headerHandle);
    }
    EXPECT_TRUE(expected == after);
    if (edited == 3)
      break;
  }
  if (edited == 0)
    GTEST_SKIP() << "no element of the test data but extended graphics carries a geometry cache";
}

// A new element keeps the handle its database gave it in the file, and its
// X-attributes come back with it whether they were added before or after it
// joined the model (before, the record named handle 0: the element came back
// under another handle and lost what was added after joining).
TEST_F(HeldCacheActions, ANewElementKeepsItsHandleAndItsXAttributesOverASave)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  ASSERT_FALSE(model.isNull());
  // Each case has its own handler id, so a line that came back with the other line's X-attribute
  // would fail.
  struct Case
  {
    OdUInt32 handler;
    bool beforeJoining;
  } cases[] = {{0x12340000u, true}, {0x12350000u, false}};
  std::vector<OdUInt64> handles;
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    if (c.beforeJoining)
      line->addXAttribute(c.handler, 0, OdDgByteArray{1, 2, 3, 4});
    model->addElement(line.get());
    if (!c.beforeJoining)
      line->addXAttribute(c.handler, 0, OdDgByteArray{5, 6, 7, 8});
    // Read once the line has joined the model, because the handle comes from the database.
    handles.push_back(line->elementId().getHandle());
  }
  OdDgDatabasePtr back = saveAndRead(services.get(), db.get());
  for (std::size_t i = 0; i < handles.size(); ++i)
  {
    SCOPED_TRACE(cases[i].beforeJoining ? "added before joining" : "added after joining");
    OdDgElementPtr read = byHandle(back.get(), handles[i]);
    ASSERT_FALSE(read.isNull());
    // Checks that the X-attribute is present under its handler; the four bytes themselves are not
    // compared.
    EXPECT_TRUE(read->hasXAttribute(cases[i].handler));
  }
}
