// The values and lists a text node keeps in memory for the table cell
// parser: set and read back, shared, carried by copies of the node, and
// without effect on how the node's mark is drawn.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "text/DgTextDraw.h"
#include "text/DgTextElements.h"
#include "text/DgTextEnvironmentCache.h"
#include "TextElementFixtures.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"

namespace
{
// Member order matters: the module scope is built before the services and destroyed after them, so
// the services exist only while the module is up.
class TextNodeAux : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};

using dbtest::codeOf;

// Flattens a recording into one string so that two drawings compare with a single check. Only
// kind, text and points take part. A point (1, 2.5, 0) becomes " 1.000000,2.500000,0.000000";
// std::to_string keeps six decimals, so smaller differences do not show.
std::string primitives(const dgntest::RecordingDraw& draw)
{
  std::string out;
  for (const dgntest::DrawnPrimitive& p : draw.drawn())
  {
    out += p.kind + ":" + p.text;
    for (const OdGePoint3d& q : p.points)
      out += " " + std::to_string(q.x) + "," + std::to_string(q.y) + "," + std::to_string(q.z);
    out += ";";
  }
  return out;
}
} // namespace

TEST_F(TextNodeAux, ValuesAndSharedListsRoundTripAndTravelWithCopies)
{
  OdSmartPtr<OdDgTextNode2d> n = dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(4));
  n->setOpenMode(kDgForWrite);
  EXPECT_EQ(n->getAuxValue1(), 0.0);
  EXPECT_EQ(n->getAuxValue2(), 0.0);
  // A node that was given no lists returns null pointers, not empty lists.
  EXPECT_FALSE(n->getAuxDoubleList());
  EXPECT_FALSE(n->getAuxEntryList());
  n->setAuxValue1(2.5);
  n->setAuxValue2(-7.25);
  auto doubles = std::make_shared<std::vector<double>>(std::vector<double>{1.0, 2.0, 3.0});
  auto entries = std::make_shared<std::vector<OdRxObjectPtr>>();
  entries->push_back(OdRxObjectImpl<OdRxObject>::createObject());
  n->setAuxDoubleList(doubles);
  n->setAuxEntryList(entries);
  EXPECT_EQ(n->getAuxValue1(), 2.5);
  EXPECT_EQ(n->getAuxValue2(), -7.25);
  // The lists are the ones given, shared, not copies.
  EXPECT_EQ(n->getAuxDoubleList().get(), doubles.get());
  EXPECT_EQ(n->getAuxEntryList().get(), entries.get());
  // A new list lets the former one go.
  std::weak_ptr<std::vector<double>> former = doubles;
  // The test's own reference has to go first: while it lives, the weak pointer could not expire
  // whatever the node does.
  doubles.reset();
  n->setAuxDoubleList(std::make_shared<std::vector<double>>(std::vector<double>{9.0}));
  EXPECT_TRUE(former.expired());
  ASSERT_EQ(n->getAuxDoubleList()->size(), 1u);

  // A clone, a copy and a record copy carry them.
  OdSmartPtr<OdDgTextNode2d> copy = OdDgTextNode2d::cast(n->clone().get());
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(copy->getAuxValue1(), 2.5);
  EXPECT_EQ(copy->getAuxValue2(), -7.25);
  // The clone points at the very same list as its source, so a change made through one node's list
  // shows in the other's.
  EXPECT_EQ(copy->getAuxEntryList().get(), entries.get());
  OdSmartPtr<OdDgTextNode2d> other = dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(5));
  other->copyRecordFrom(*n);
  EXPECT_EQ(other->getAuxValue2(), -7.25);
  // 9.0 comes from the replacement list; 1.0 here would mean the first list had survived.
  EXPECT_EQ((*other->getAuxDoubleList())[0], 9.0);

  // Read access only: every setter refuses and nothing changes.
  n->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { n->setAuxValue1(1.0); }), eNotOpenForWrite);
  EXPECT_EQ(codeOf([&] { n->setAuxValue2(1.0); }), eNotOpenForWrite);
  // A null list would clear the stored one if the setter assigned before checking the open mode;
  // the last check below would catch that.
  EXPECT_EQ(codeOf([&] { n->setAuxDoubleList(nullptr); }), eNotOpenForWrite);
  EXPECT_EQ(codeOf([&] { n->setAuxEntryList(nullptr); }), eNotOpenForWrite);
  EXPECT_EQ(n->getAuxValue1(), 2.5);
  EXPECT_TRUE(n->getAuxDoubleList());
}

TEST_F(TextNodeAux, EveryTwoDimensionalNodeOfTheDrawingsKeepsItsValuesAndDrawsItsMarkAsBefore)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  // Without drawings the fixed counts at the end would fail with 0, so the test is skipped
  // instead.
  if (files.empty())
    GTEST_SKIP() << "no V8 test drawings";
  std::map<std::string, int> perFile;
  int nodes = 0, marks = 0;
  dgntest::forEachV8Database(services, [&](const OdDgDatabasePtr& db, const std::string& path) {
    SCOPED_TRACE(path);
    std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(db.get());
    ASSERT_TRUE(tables);
    std::vector<OdDgElementId> ids;
    // Ids are gathered first and elements opened afterwards, so nothing is opened or changed while
    // the stubs are being walked.
    db->forEachStub([&](OdDgElementStub& stub) { ids.push_back(OdDgElementId(&stub)); });
    for (const OdDgElementId& id : ids)
    {
      if (id.isErased())
        continue;
      OdDgElementPtr e = id.openObject();
      OdSmartPtr<OdDgTextNode2d> n = OdDgTextNode2d::cast(e.get());
      if (n.isNull())
        continue;
      ++nodes;
      // The key is the bare file name. With no slash in the path, npos + 1 wraps to 0 and the
      // whole path is used.
      ++perFile[path.substr(path.find_last_of('/') + 1)];
      dgntest::RecordingDraw before;
      // Recorded before any value is set, as the reference for the second drawing below.
      const bool drew = odDgDrawTextNodeMark(*n, tables->environment(nullptr), before.geometry());
      marks += drew;
      // The values are set through n, but its setters refuse until the element is open for write.
      OdDgElementPtr w = db->openForWrite(id);
      ASSERT_FALSE(w.isNull());
      // Values differ from node to node: number 7, met second, gets 7.5 and -2. Both are exact in
      // a double, so the checks below need no tolerance.
      const double v1 = 0.5 + n->getTextNodeNumber(), v2 = -double(nodes);
      n->setAuxValue1(v1);
      n->setAuxValue2(v2);
      auto list = std::make_shared<std::vector<double>>(std::vector<double>{v1, v2});
      n->setAuxDoubleList(list);
      // The node enters its own list, a cycle of references that lasts until the list is taken
      // back. Keep the checks in between as EXPECT: a failing ASSERT would leave the lambda with
      // the cycle intact.
      n->setAuxEntryList(std::make_shared<std::vector<OdRxObjectPtr>>(1, OdRxObjectPtr(n.get())));
      EXPECT_EQ(n->getAuxValue1(), v1);
      EXPECT_EQ(n->getAuxValue2(), v2);
      EXPECT_EQ(n->getAuxDoubleList().get(), list.get());
      dgntest::RecordingDraw after;
      EXPECT_EQ(odDgDrawTextNodeMark(*n, tables->environment(nullptr), after.geometry()), drew);
      EXPECT_EQ(primitives(after), primitives(before));
      // The entry list holds the node itself: let it go before the node.
      n->setAuxEntryList(nullptr);
    }
  });
  // These counts belong to the present set of drawings, 108 in one file and 43 in the rest, and
  // change when drawings are added or removed.
  EXPECT_EQ(nodes, 151);
  EXPECT_EQ(perFile["problem_dims.dgn"], 108);
  // At least one mark must really be drawn, or the comparisons above could all have matched empty
  // recordings.
  EXPECT_GT(marks, 0);
}
