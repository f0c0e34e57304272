// The walks over a record tree: file order, components below their owners,
// the conversion's bookkeeping of each element (levels, associations, tags,
// reference orders, OLE frames, rule classes), what is dropped and reported,
// and the same database from the calling thread and from workers. The
// trees are built here; the elements come from a conversion of the test's
// own, so that the walks are seen apart from the kinds.
#include <gtest/gtest.h>
#include <atomic>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/ThreadPoolSwap.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "record/DgRecordView.h"
#include "OdRxDynamicLinker.h"
#include "OdRxThreadPoolService.h"
#include "cells/DgCellHeaderElements.h"
#include "ole/DgOle2Frame.h"
#include "database/DgDatabaseReactor.h"
#include "database/DgV7Module.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "elements/DgRecordOnlyElements.h"
#include "solids/DgSurfaceSolid.h"
#include "tags/DgTagElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "text/DgTextElements.h"
#include "v7io/Dgn7IOModule.h"
#include "v7io/IsffRecordsList.h"
#include "v7io/linear/IsffLinear.h"
#include "v7tov8/V7ConversionTable.h"
#include "v7tov8/V7ToV8Converter.h"
#include "references/DgReferenceAttachment.h"

namespace
{
OdUInt16 wordOf(int type, int level) { return static_cast<OdUInt16>(((type & 0x7F) << 8) | (level & 0x3F)); }

// A displayable record of any type, with components once it is given some.
class Rec : public CDispHeader, public CIsffRecordsList
{
public:
  Rec(int type, int level, int x = 0, OdUInt32 association = 0, OdUInt16 elementClass = 0)
    : CDispHeader(wordOf(type, level)), m_association(association)
  {
    setRange(OdGePoint3d(x, 0, 0), OdGePoint3d(x + 1, 1, 0));
    setProperties(elementClass);
  }
  I_dgRecordsList* getRecordsList() override { return m_complex ? static_cast<CIsffRecordsList*>(this) : nullptr; }
  bool getAssocId(OdUInt32& id) const override
  {
    if (m_association == 0)
      return false;
    id = m_association;
    return true;
  }
  Rec* add(Rec* child)
  {
    appendRecord(child);
    m_complex = true;
    return child;
  }

private:
  OdUInt32 m_association;
  bool m_complex = false;
};

// A record with a range and no display header (reference orders and the
// design header are such records).
class PlainRec : public CElHeader
{
public:
  PlainRec(int type, int level)
    : CElHeader(wordOf(type, level))
  {
  }
};

// The test's conversion: one V8 element per type, placed by the record's
// range; type 22 fails, as a record whose bytes say too little would.
OdDgElementPtr testConversion(int type, OdDgV7ConversionCall& call)
{
  OdGePoint3d low, high;
  if (I_dgElemHeader* e = call.record->getElemHeader())
    e->getRange(low, high);
  switch (type)
  {
  case 3:
    if (call.is3d)
    {
      OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
      line->setStartPoint(low);
      line->setEndPoint(high);
      return OdDgElementPtr(line.get());
    }
    else
    {
      OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
      line->setStartPoint(OdGePoint2d(low.x, low.y));
      line->setEndPoint(OdGePoint2d(high.x, high.y));
      return OdDgElementPtr(line.get());
    }
  case 2:
  {
    OdDgElementPtr cell = call.is3d ? OdDgElementPtr(OdDgCellHeader3d::createObject().get())
                                    : OdDgElementPtr(OdDgCellHeader2d::createObject().get());
    // Level 10 stands for a cell that embeds an OLE object.
    if (call.record->getLevel() == 10)
    {
      const OdUInt8 data[4] = {1, 2, 3, 4};
      cell->addRawLinkage(0xB01E, data, sizeof data);
    }
    return cell;
  }
  case 12:
    return OdDgElementPtr(OdDgComplexString::createObject().get());
  case 17:
    return call.is3d ? OdDgElementPtr(OdDgText3d::createObject().get()) : OdDgElementPtr(OdDgText2d::createObject().get());
  case 19:
    return OdDgElementPtr(OdDgSolid::createObject().get());
  case 22:
    throw OdError(eInvalidInput);
  case 33:
  {
    OdSmartPtr<OdDgDimension> dim = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
    EDimension record = dim->dimensionRecord();
    dim->setDimensionRecord(record);
    return OdDgElementPtr(dim.get());
  }
  case 37:
    return OdDgElementPtr(OdDgTagElement::createObject().get());
  case 66:
  {
    OdSmartPtr<OdDgReferenceOrder> order = OdDgReferenceOrder::createObject();
    order->addEntry(1, 1);
    return OdDgElementPtr(order.get());
  }
  case 100:
  {
    // Places itself, as the reference attachment conversion does.
    OdDgElementPtr attachment = OdDgElement::cast(OdDgReferenceAttachmentHeader::desc()->create());
    OdDgModel* model = OdDgModel::cast(call.owner).get();
    if (!model)
      return OdDgElementPtr();
    model->addElement(attachment.get());
    call.fileNumber = static_cast<OdUInt8>(1 + low.x);
    return attachment;
  }
  default:
    return OdDgElementPtr();
  }
}

class Warnings : public OdDgHostAppServices
{
public:
  std::vector<std::string> texts;
  void warning(const OdString& message) override { texts.push_back(OdAnsiString(message).c_str()); }
};

class V7Walk : public ::testing::Test
{
protected:
  void SetUp() override
  {
    module = dynamic_cast<OdDgn7IOModuleImpl*>(odDgLoadV7Module());
    ASSERT_NE(module, nullptr);
  }
  OdDgDatabasePtr newDatabase()
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->initialize();
    return db;
  }

  // Converts the tree into a new database on the road asked for (threads
  // < 0: sequential), with a fresh converter and tag list.
  struct Result
  {
    OdDgDatabasePtr db;
    OdDgModelPtr model;
    std::vector<OdUInt32> associations;
    OdUInt32 referenceOrders = 0, referenceAttachments = 0, tags = 0, moduleTags = 0, solids = 0;
    std::vector<std::string> warnings;
  };
  Result convert(CIsffRecordsList& root, int threads, bool recordsGo = false, OdDgDatabaseReactor* reactor = nullptr)
  {
    Result r;
    services->texts.clear();
    r.db = newDatabase();
    if (reactor)
      r.db->addReactor(reactor);
    r.model = OdDgModel::cast(r.db->openForWrite(r.db->getActiveModelId()));
    r.model->setFlagBit0(false);
    OdDgDgnV7ToV8Converter converter(&root);
    converter.setConversionFunction(&testConversion);
    converter.setRecordsGoOnceMade(recordsGo);
    module->tagElementList().clear();
    if (threads < 0)
      OdDgDgnV7ToV8Converter::convertRecordList(module, r.db.get(), &converter, &root, r.model.get());
    else
    {
      module->setConversionThreads(threads);
      OdDgDgnV7ToV8Converter::convertRecordListMt(module, r.db.get(), &converter, &root, r.model.get());
    }
    for (OdUInt32 id = 1; id < 20; ++id)
      if (!converter.findAssociation(id).isNull())
        r.associations.push_back(id);
    r.referenceOrders = converter.getReferenceOrderCount();
    r.referenceAttachments = converter.getReferenceAttachmentCount();
    r.tags = converter.getTagCount();
    r.moduleTags = static_cast<OdUInt32>(module->tagElementList().size());
    r.solids = static_cast<OdUInt32>(converter.solidsAndSurfaces().size());
    r.warnings = services->texts;
    module->tagElementList().clear();
    if (reactor)
      r.db->removeReactor(reactor);
    return r;
  }

  static void dump(std::ostringstream& out, const OdDgElementId& id, int depth)
  {
    OdDgElementPtr e = id.openObject();
    if (e.isNull() || id.isErased())
      return;
    out << std::string(depth, ' ') << OdAnsiString(e->isA()->name()).c_str() << " h" << id.getHandle();
    if (OdDgGraphicsElement::cast(e).get())
      out << " level " << e->getLevelEntryId() << " class " << e->getElementClass();
    // The record as it stands, but for the copy of the handle in its head
    // (the id's handle is compared; the copy follows only some changes)
    // and the time of the last change.
    const OdDgByteArray& bytes = e->recordBytes();
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (i < OdDgRecord::kElementIdAt || i >= OdDgRecord::kLastModifiedAt + 8)
        out << ' ' << int(bytes[i]);
    out << '\n';
    for (const OdDgElementId& child : e->childIds())
      dump(out, child, depth + 1);
  }
  static std::string dump(const Result& r)
  {
    std::ostringstream out;
    for (const OdDgElementId& id : r.model->graphicElementIds())
      dump(out, id, 0);
    for (const OdDgElementId& id : r.model->controlElementIds())
      dump(out, id, 0);
    return out.str();
  }

  // A tree with something of everything the walks decide.
  void buildTree(CIsffRecordsList& root)
  {
    root.appendRecord(new Rec(3, 0, 1));                 // level 0 -> 64
    Rec* cell = new Rec(2, 5, 2, 7);
    root.appendRecord(cell);
    cell->add(new Rec(3, 5, 3, 0, 4));                   // rule class outside a solid
    cell->add(new Rec(17, 6, 4));
    cell->add(new Rec(2, 6, 5))->add(new Rec(3, 7, 6));
    Rec* chain = new Rec(12, 8, 7);
    root.appendRecord(chain);
    chain->add(new Rec(3, 8, 8));
    chain->add(new Rec(3, 8, 9));
    Rec* solid = new Rec(19, 9, 10);
    root.appendRecord(solid);
    solid->add(new Rec(3, 9, 11, 0, 4));                 // keeps its rule class
    Rec* failing = new Rec(22, 9, 12);
    root.appendRecord(failing);
    failing->add(new Rec(3, 9, 13));                     // goes with its owner
    Rec* line = new Rec(3, 10, 14, 9);
    root.appendRecord(line);
    line->add(new Rec(3, 10, 15));                       // a line takes no components
    root.appendRecord(new Rec(3, 11, 16, 7));            // association id used twice
    root.appendRecord(new Rec(33, 12, 17, 9));           // a dimension too
    root.appendRecord(new Rec(37, 13, 18));
    root.appendRecord(new Rec(2, 10, 19));               // an OLE cell
    root.appendRecord(new Rec(5, 9, 2));                 // a reference attachment
    root.appendRecord(new Rec(5, 1, 3));                 // a colour table gives nothing
    root.appendRecord(new Rec(66, 5, 4));                // another attachment
    root.appendRecord(new PlainRec(66, 25));             // a reference order
    root.appendRecord(new PlainRec(66, 24));             // a tag set gives nothing
    root.appendRecord(new Rec(20, 1, 20));               // not a convertible type
    root.appendRecord(new Rec(3, 14, 21));
  }

  OdDgModuleScope scope;
  OdSmartPtr<Warnings> services = OdSmartPtr<Warnings>(new OdRxObjectImpl<Warnings>(), kOdRxAttach);
  OdDgn7IOModuleImpl* module = nullptr;
};

TEST_F(V7Walk, EveryRecordReachesItsOwnerInFileOrder)
{
  CIsffRecordsList root;
  buildTree(root);
  const Result r = convert(root, -1);
  std::vector<std::string> top;
  for (const OdDgElementId& id : r.model->graphicElementIds())
    top.push_back(OdAnsiString(id.openObject()->isA()->name()).c_str());
  const std::vector<std::string> expected = {"OdDgLine2d", "OdDgCellHeader2d", "OdDgComplexString", "OdDgSolid",
                                             "OdDgLine2d", "OdDgLine2d", "OdDgDimSizeArrow", "OdDgTagElement",
                                             "OdDgOle2Frame2d", "OdDgLine2d"};
  EXPECT_EQ(top, expected);
  // Components below their owners, to any depth.
  OdDgElementPtr cell = r.model->graphicElementIds()[1].openObject();
  ASSERT_EQ(cell->childIds().size(), 3u);
  EXPECT_EQ(cell->childIds()[2].openObject()->childIds().size(), 1u);
  EXPECT_EQ(r.model->graphicElementIds()[2].openObject()->childIds().size(), 2u);
  EXPECT_EQ(r.model->graphicElementIds()[4].openObject()->childIds().size(), 0u);
  // Two attachments and the order among the control elements.
  EXPECT_EQ(r.referenceAttachments, 2u);
  EXPECT_EQ(r.referenceOrders, 1u);
  EXPECT_EQ(r.tags, 1u);
  EXPECT_EQ(r.moduleTags, 1u);
  EXPECT_EQ(r.solids, 1u);
}

TEST_F(V7Walk, LevelsRuleClassesAndAssociationsFollowTheRecords)
{
  CIsffRecordsList root;
  buildTree(root);
  for (int threads : {-1, 2})
  {
    const Result r = convert(root, threads);
    const std::vector<OdDgElementId>& top = r.model->graphicElementIds();
    EXPECT_EQ(top[0].openObject()->getLevelEntryId(), 64u) << threads;
    EXPECT_EQ(top[1].openObject()->getLevelEntryId(), 5u) << threads;
    // The rule line of the cell became a primary line; the solid's stays.
    EXPECT_EQ(top[1].openObject()->childIds()[0].openObject()->getElementClass(), 0u) << threads;
    EXPECT_EQ(top[3].openObject()->childIds()[0].openObject()->getElementClass(), 4u) << threads;
    // Ids 7 and 9 went to the first element that carried them; the second
    // carriers, a dimension among them, stay, unassociated and reported.
    EXPECT_EQ(r.associations, (std::vector<OdUInt32>{7, 9})) << threads;
    EXPECT_FALSE(top[6].isErased()) << threads;
    int twice = 0, dropped = 0;
    for (const std::string& w : r.warnings)
    {
      EXPECT_EQ(w.rfind("V7-V8 converter: ", 0), 0u) << w;
      twice += w.find("used twice") != std::string::npos;
      dropped += w.find("dropped") != std::string::npos;
    }
    EXPECT_EQ(twice, 2) << threads;
    EXPECT_EQ(dropped, 1) << threads;
  }
}

TEST_F(V7Walk, AnOleCellBecomesAFrameWithTheCellsPlace)
{
  CIsffRecordsList root;
  root.appendRecord(new Rec(3, 1, 0));
  Rec* ole = new Rec(2, 10, 1);
  root.appendRecord(ole);
  ole->add(new Rec(3, 1, 2));
  for (int threads : {-1, 1})
  {
    const Result r = convert(root, threads);
    ASSERT_EQ(r.model->graphicElementIds().size(), 2u) << threads;
    OdDgElementPtr frame = r.model->graphicElementIds()[1].openObject();
    EXPECT_TRUE(frame->isKindOf(OdDgOle2Frame2d::desc())) << threads;
    EXPECT_EQ(frame->elementId(), r.model->graphicElementIds()[1]) << threads;
    EXPECT_TRUE(frame->hasLinkage(0xB01E)) << threads;
    EXPECT_EQ(frame->childIds().size(), 1u) << threads;
    EXPECT_EQ(frame->ownerId(), r.model->elementId()) << threads;
  }
}

TEST_F(V7Walk, AnOleCellBecomesAFrameOfTheCellsDimension)
{
  const OdUInt8 data[4] = {1, 2, 3, 4};
  const struct
  {
    OdDgElementPtr cell;
    OdRxClass* frame;
  } cases[] = {{OdDgElementPtr(OdDgCellHeader2d::createObject().get()), OdDgOle2Frame2d::desc()},
               {OdDgElementPtr(OdDgCellHeader3d::createObject().get()), OdDgOle2Frame3d::desc()}};
  for (const auto& c : cases)
  {
    // The level word of the header has nothing to do with the dimension.
    c.cell->setLevelEntryId(5);
    ASSERT_EQ(c.cell->addRawLinkage(0xB01E, data, sizeof data), eOk);
    OdDgElementPtr frame = odDgV7ReplaceOleCell(c.cell.get());
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame->isA(), c.frame);
    EXPECT_TRUE(frame->hasLinkage(0xB01E));
  }
}

TEST_F(V7Walk, BothRoadsGiveTheSameDatabaseOnAnyNumberOfWorkers)
{
  CIsffRecordsList root;
  buildTree(root);
  const Result sequential = convert(root, -1);
  const std::string expected = dump(sequential);
  for (int threads : {0, 1, 2, 8})
  {
    const Result r = convert(root, threads);
    EXPECT_EQ(dump(r), expected) << threads << " workers";
    EXPECT_EQ(r.associations, sequential.associations) << threads;
    EXPECT_EQ(r.warnings, sequential.warnings) << threads;
    EXPECT_EQ(r.moduleTags, sequential.moduleTags) << threads;
  }
}

// What the database tells its reactors while a walk converts, as text:
// every event names its element's handle, and a change tells what the
// element then carries (its class, level, colour and record).
class NotificationLog : public OdDgDatabaseReactor
{
public:
  struct Event
  {
    std::string kind;
    OdUInt64 handle;
    std::string carried;
    bool operator==(const Event& o) const { return kind == o.kind && handle == o.handle && carried == o.carried; }
  };
  std::vector<Event> events;

  void elementAppended(const OdDgDatabase*, const OdDgElement* e) override { add("appended", e, false); }
  void elementOpenedForModify(const OdDgDatabase*, const OdDgElement* e) override { add("opened", e, false); }
  void elementModified(const OdDgDatabase*, const OdDgElement* e) override { add("modified", e, true); }
  void elementErased(const OdDgDatabase*, const OdDgElement* e, bool erased) override
  {
    add(erased ? "erased" : "unerased", e, false);
  }
  void addRef() override {}
  void release() override {}

  static std::string carriedBy(const OdDgElement* e)
  {
    std::ostringstream out;
    out << OdAnsiString(e->isA()->name()).c_str();
    if (const OdDgGraphicsElement* g = dynamic_cast<const OdDgGraphicsElement*>(e))
      out << " level " << g->getLevelEntryId() << " colour " << g->getColorIndex() << " class "
          << g->getElementClass();
    // The record but for its handle copy and the time of its last change.
    const OdDgByteArray& bytes = e->recordBytes();
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (i < OdDgRecord::kElementIdAt || i >= OdDgRecord::kLastModifiedAt + 8)
        out << ' ' << int(bytes[i]);
    return out.str();
  }
  // The handles in the order of their first event of `kind`.
  std::vector<OdUInt64> firstOf(const std::string& kind) const
  {
    std::vector<OdUInt64> order;
    for (const Event& e : events)
      if (e.kind == kind && std::find(order.begin(), order.end(), e.handle) == order.end())
        order.push_back(e.handle);
    return order;
  }
  std::size_t indexOfFirst(const std::string& kind, OdUInt64 handle) const
  {
    for (std::size_t i = 0; i < events.size(); ++i)
      if (events[i].kind == kind && events[i].handle == handle)
        return i;
    return events.size();
  }

private:
  void add(const char* kind, const OdDgElement* e, bool carried)
  {
    events.push_back({kind, e->elementId().getHandle(), carried ? carriedBy(e) : std::string()});
  }
};

// Both roads tell the database's reactors of the same elements carrying the
// same content; each road in an order of its own that the file fixes, not
// the workers: appends in file order; a change carries the element as
// converted (level, display header, linkages), never a half-made one.
TEST_F(V7Walk, TheDatabaseTellsOfEachElementAsConvertedInAnOrderTheFileFixes)
{
  CIsffRecordsList root;
  Rec* first = new Rec(3, 3, 1);
  root.appendRecord(first);
  Rec* chain = new Rec(12, 4, 2, 5);
  root.appendRecord(chain);
  chain->add(new Rec(3, 4, 3));
  chain->add(new Rec(3, 6, 4));
  Rec* cell = new Rec(2, 7, 5);
  root.appendRecord(cell);
  cell->add(new Rec(17, 8, 6));
  root.appendRecord(new Rec(3, 0, 7, 0, 4));
  for (Rec* r : {first, chain, cell})
    r->setSymbology(static_cast<OdUInt16>(0x0900 | r->getLevel()));

  NotificationLog sequential;
  const Result s = convert(root, -1, false, &sequential);
  // File order: line, chain, its two lines, cell, its text, line.
  const std::vector<OdUInt64> appended = sequential.firstOf("appended");
  ASSERT_EQ(appended.size(), 7u);
  const auto handleOf = [&](std::size_t n) { return appended[n]; };
  std::vector<OdUInt64> expectedAppends;
  {
    const std::vector<OdDgElementId>& top = s.model->graphicElementIds();
    ASSERT_EQ(top.size(), 4u);
    expectedAppends.push_back(top[0].getHandle());
    expectedAppends.push_back(top[1].getHandle());
    for (const OdDgElementId& id : top[1].openObject()->childIds())
      expectedAppends.push_back(id.getHandle());
    expectedAppends.push_back(top[2].getHandle());
    for (const OdDgElementId& id : top[2].openObject()->childIds())
      expectedAppends.push_back(id.getHandle());
    expectedAppends.push_back(top[3].getHandle());
  }
  EXPECT_EQ(appended, expectedAppends);
  // The sequential road closes each element once its components are in:
  // components before their owner, each top-level element before the
  // next one is appended.
  EXPECT_EQ(sequential.firstOf("modified"),
            (std::vector<OdUInt64>{handleOf(0), handleOf(2), handleOf(3), handleOf(1), handleOf(5), handleOf(4),
                                   handleOf(6)}));
  EXPECT_LT(sequential.indexOfFirst("modified", handleOf(1)), sequential.indexOfFirst("appended", handleOf(4)));

  const auto finalState = [](const Result& r) {
    std::map<OdUInt64, std::string> state;
    std::vector<OdDgElementId> ids = r.model->graphicElementIds();
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
      OdDgElementPtr e = ids[i].openObject();
      state[ids[i].getHandle()] = NotificationLog::carriedBy(e.get());
      for (const OdDgElementId& child : e->childIds())
        ids.push_back(child);
    }
    return state;
  };
  const auto carriesFinalState = [&](const NotificationLog& log, const Result& r, int threads) {
    const std::map<OdUInt64, std::string> state = finalState(r);
    EXPECT_EQ(state.size(), 7u) << threads;
    for (const NotificationLog::Event& e : log.events)
      if (e.kind == "modified")
        EXPECT_EQ(e.carried, state.at(e.handle)) << threads << " h" << e.handle;
  };
  carriesFinalState(sequential, s, -1);

  std::vector<NotificationLog::Event> onWorkers;
  for (int threads : {0, 1, 2, 8})
  {
    NotificationLog workers;
    const Result w = convert(root, threads, false, &workers);
    EXPECT_EQ(workers.firstOf("appended"), appended) << threads;
    EXPECT_EQ(workers.firstOf("modified"), appended) << threads;
    // The worker road closes the run's elements once all are attached, in
    // file order.
    EXPECT_LT(workers.indexOfFirst("appended", handleOf(6)), workers.indexOfFirst("modified", handleOf(0)))
      << threads;
    carriesFinalState(workers, w, threads);
    EXPECT_EQ(finalState(w), finalState(s)) << threads;
    if (onWorkers.empty())
      onWorkers = workers.events;
    else
      EXPECT_TRUE(workers.events == onWorkers) << threads;
  }
}

// A file longer than one run of the worker road: cells with components,
// chains and a failing record on both sides of every run's end.
void buildManyRuns(CIsffRecordsList& root)
{
  for (int i = 0; i < 40000; ++i)
  {
    if (i % 997 == 0)
    {
      Rec* cell = new Rec(2, 5, i, 0);
      root.appendRecord(cell);
      for (int k = 0; k < 40; ++k)
        cell->add(new Rec(3, 5, i + k));
    }
    else if (i % 331 == 0)
      root.appendRecord(new Rec(22, 1, i));
    else if (i % 89 == 0)
    {
      Rec* chain = new Rec(12, 8, i);
      root.appendRecord(chain);
      chain->add(new Rec(3, 8, i));
      chain->add(new Rec(3, 8, i + 1));
    }
    else
      root.appendRecord(new Rec(3, 1 + i % 7, i));
  }
}

// The database over many runs is as the sequential road makes it.
TEST_F(V7Walk, BothRoadsAgreeOverManyRunsOfRecords)
{
  CIsffRecordsList root;
  buildManyRuns(root);
  const Result sequential = convert(root, -1);
  const Result workers = convert(root, 4);
  EXPECT_EQ(dump(workers), dump(sequential));
  EXPECT_EQ(workers.warnings, sequential.warnings);
  EXPECT_EQ(workers.model->graphicElementIds().size(), sequential.model->graphicElementIds().size());
  EXPECT_GT(sequential.model->graphicElementIds().size(), 39000u);
}

// The thread pool service that counts the queues asked of it and hands the
// work to the real service.
class CountingThreadPool : public OdRxThreadPoolService
{
public:
  static std::atomic<int> queues;

  CountingThreadPool() : m_pool(odrxCreateThreadPoolModule(OD_THREAD_POOL_SERVICE_NAME)) {}
  ~CountingThreadPool() override { m_pool->deleteModule(); }
  int numCPUs() const override { return pool()->numCPUs(); }
  OdApcQueuePtr newQueue(OdUInt32 flags, int numThreads, OdUInt32 queueFlags) override
  {
    ++queues;
    return pool()->newQueue(flags, numThreads, queueFlags);
  }
  void initApp() override {}
  void uninitApp() override {}

private:
  OdRxThreadPoolService* pool() const { return dynamic_cast<OdRxThreadPoolService*>(m_pool); }
  OdRxModule* m_pool;
};
std::atomic<int> CountingThreadPool::queues{0};

// The runs of one walk share one queue of workers: a queue per run started
// and joined a new set of threads for every run.
TEST_F(V7Walk, TheRunsOfAWalkShareOneQueueOfWorkers)
{
  CIsffRecordsList root;
  buildManyRuns(root);
  const std::string expected = dump(convert(root, -1));
  dgntest::ScopedThreadPoolModule counting([](const OdString& name) -> OdRxModule* {
    return OdRxStaticModule<CountingThreadPool, OdRxThreadPoolService>::createModule(name);
  });
  CountingThreadPool::queues = 0;
  EXPECT_EQ(dump(convert(root, 4)), expected);
  EXPECT_EQ(CountingThreadPool::queues.load(), 1);
  // A second walk asks for a queue of its own.
  EXPECT_EQ(dump(convert(root, 2)), expected);
  EXPECT_EQ(CountingThreadPool::queues.load(), 2);
}

TEST_F(V7Walk, WithoutThreadPoolTheWorkersWorkOnTheCallingThread)
{
  CIsffRecordsList root;
  buildTree(root);
  const std::string expected = dump(convert(root, -1));
  dgntest::ScopedThreadPoolModule none([](const OdString&) -> OdRxModule* { return nullptr; });
  EXPECT_EQ(dump(convert(root, 4)), expected);
}

// A module of the pool's name that is no thread pool is a broken
// installation, not a missing one: the walk stops and names the class it
// found instead of converting on the calling thread.
class NotAThreadPool : public OdRxModule
{
public:
  void initApp() override {}
  void uninitApp() override {}
};

TEST_F(V7Walk, AModuleOfThePoolsNameThatIsNoPoolStopsTheWalk)
{
  CIsffRecordsList root;
  buildTree(root);
  dgntest::ScopedThreadPoolModule notAPool(&OdRxStaticModule<NotAThreadPool>::createModule);
  try
  {
    convert(root, 4);
    ADD_FAILURE() << "the walk ran without a thread pool";
  }
  catch (const OdError_NotThatKindOfClass& e)
  {
    EXPECT_EQ(e.code(), eNotThatKindOfClass);
    EXPECT_EQ(e.toClass(), OdRxThreadPoolService::desc());
  }
}

TEST_F(V7Walk, AnOwnerThatTakesNoComponentsGetsNone)
{
  CIsffRecordsList root;
  Rec* line = new Rec(3, 1, 0);
  root.appendRecord(line);
  line->add(new Rec(3, 1, 1));
  OdDgDatabasePtr db = newDatabase();
  OdDgDgnV7ToV8Converter converter(&root);
  converter.setConversionFunction(&testConversion);
  OdSmartPtr<OdDgLine2d> owner = OdDgLine2d::createObject();
  OdDgDgnV7ToV8Converter::convertRecordList(module, db.get(), &converter, &root, owner.get());
  EXPECT_TRUE(owner->childIds().empty());
  EXPECT_EQ(dbtest::codeOf([&] { OdDgDgnV7ToV8Converter::convertRecordList(module, db.get(), &converter, nullptr,
                                                                            owner.get()); }),
            eInvalidInput);
  OdDgModelPtr model = OdDgModel::cast(db->openForWrite(db->getActiveModelId()));
  EXPECT_EQ(dbtest::codeOf([&] { OdDgDgnV7ToV8Converter::convertRecordListMt(module, db.get(), &converter, nullptr,
                                                                              model.get()); }),
            eInvalidInput);
}
// The workers free a line string's vertices once its element holds them,
// unless the record can be looked up again through an association id: its
// own, or its owner's (an association's key point reads the components).
TEST_F(V7Walk, WorkersLetGoOfVerticesOnlyWhereNoAssociationReadsThemAgain)
{
  const auto lineString = [](double x, OdUInt32 association) {
    CIsffShape* s = new CIsffShape(4, 3);
    for (OdUInt32 i = 0; i < 3; ++i)
      s->setPoint(i, OdGePoint3d(x + i, i * 2.0, 0));
    if (association != 0)
      s->setAssocId(association);
    return s;
  };
  for (int threads : {-1, 0, 2})
  {
    CIsffRecordsList root;
    CIsffShape* plain = lineString(0, 0);
    CIsffShape* associated = lineString(10, 5);
    CIsffComplexShape* chain = new CIsffComplexShape();
    chain->setHeaderWord(wordOf(12, 1));
    chain->setAssocId(6);
    CIsffShape* member = lineString(20, 0);
    chain->appendRecord(member);
    root.appendRecord(plain);
    root.appendRecord(associated);
    root.appendRecord(chain);

    OdDgDatabasePtr db = newDatabase();
    OdDgModelPtr model = OdDgModel::cast(db->openForWrite(db->getActiveModelId()));
    model->setFlagBit0(false);
    OdDgDgnV7ToV8Converter converter(&root);
    if (threads < 0)
      OdDgDgnV7ToV8Converter::convertRecordList(module, db.get(), &converter, &root, model.get());
    else
    {
      module->setConversionThreads(threads);
      OdDgDgnV7ToV8Converter::convertRecordListMt(module, db.get(), &converter, &root, model.get());
    }
    // The sequential road (element data read apart from a file) keeps them all.
    EXPECT_EQ(plain->getNumPoints(), threads < 0 ? 3 : 0) << threads;
    EXPECT_EQ(associated->getNumPoints(), 3) << threads;
    EXPECT_EQ(member->getNumPoints(), 3) << threads;
    // The element made from the freed record has every vertex.
    bool found = false;
    for (const OdDgElementId& id : model->graphicElementIds())
    {
      OdSmartPtr<OdDgLineString2d> ls = OdDgLineString2d::cast(id.openObject());
      if (ls.isNull() || ls->getVerticesCount() != 3 || ls->getVertexAt(0).x != 0.0)
        continue;
      found = true;
      EXPECT_EQ(ls->getVertexAt(2), OdGePoint2d(2, 4)) << threads;
    }
    EXPECT_TRUE(found) << threads;
  }
}

// Where the read lets its records go after the conversion, the worker road
// deletes each record nothing reads again as soon as its element is made,
// leaving its place empty; what the later steps read (records under an
// association id, their owners' components, dimensions, tags, records with
// components) stays, and the database is the one the sequential road makes.
TEST_F(V7Walk, ARecordNothingReadsAgainGoesOnceItsElementIsMade)
{
  const auto build = [this](CIsffRecordsList& root) {
    buildTree(root);
    for (int i = 0; i < 30; ++i)
      root.appendRecord(new Rec(i % 2 ? 17 : 3, 2, 100 + i, i % 10 == 0 ? 11 + i / 10 : 0));
  };
  const auto places = [](CIsffRecordsList& list) {
    std::vector<CRecHeader*> out;
    for (OdUInt32 i = 0; i < list.getCount(); ++i)
      out.push_back(list.getAt(i));
    return out;
  };
  CIsffRecordsList sequentialRoot;
  build(sequentialRoot);
  const Result sequential = convert(sequentialRoot, -1, true);
  const std::string expected = dump(sequential);
  for (int threads : {0, 2})
    for (bool recordsGo : {false, true})
    {
      SCOPED_TRACE(testing::Message() << threads << " workers, records go " << recordsGo);
      CIsffRecordsList root;
      build(root);
      const std::vector<CRecHeader*> before = places(root);
      // What each place is, read before the walk may delete it.
      std::vector<bool> kept(before.size());
      for (std::size_t i = 0; i < before.size(); ++i)
      {
        const int type = before[i]->getType();
        I_dgRecordsList* components = before[i]->getRecordsList();
        kept[i] = odDgV7AssociationId(before[i]) != 0 || type == 33 || type == 37 ||
                  (components && components->getCount() > 0) || !odDgV7RecordGoesOnceMade(before[i]);
      }
      Rec* chain = dynamic_cast<Rec*>(before[2]);
      ASSERT_NE(chain, nullptr);
      ASSERT_EQ(chain->getType(), 12);
      const Result r = convert(root, threads, recordsGo);
      EXPECT_EQ(dump(r), expected);
      EXPECT_EQ(r.associations, sequential.associations);
      EXPECT_EQ(r.warnings, sequential.warnings);
      const std::vector<CRecHeader*> after = places(root);
      ASSERT_EQ(after.size(), before.size());
      std::size_t gone = 0;
      for (std::size_t i = 0; i < after.size(); ++i)
      {
        if (kept[i] || !recordsGo)
          EXPECT_EQ(after[i], before[i]) << "place " << i;
        gone += after[i] == nullptr ? 1 : 0;
      }
      // Of the root's places: the 27 added lines and texts without an id,
      // the two plain lines of the tree and its OLE cell, which has no
      // components. The components of the chain, which carries no id, go
      // too, and the chain stays.
      EXPECT_EQ(gone, recordsGo ? 30u : 0u);
      EXPECT_EQ(chain->getAt(0) == nullptr && chain->getAt(1) == nullptr, recordsGo);
      // The sequential road (element data read apart from a file) keeps every record.
      for (CRecHeader* record : places(sequentialRoot))
        EXPECT_NE(record, nullptr);
    }
}

// A record is deleted only from the place that holds it, and the list's
// members that named it name nothing afterwards.
TEST(V7RecordsList, DeletesARecordOnlyFromItsOwnPlace)
{
  CIsffRecordsList list;
  Rec* first = new Rec(3, 1, 0);
  Rec* colors = new Rec(5, 1, 1);
  Rec* tagSet = new Rec(66, 24, 2);
  list.appendRecord(first);
  list.appendRecord(colors);
  list.appendRecord(tagSet);
  list.setColorMap(colors);
  list.addTagSet(tagSet);
  Rec outside(3, 1, 5);
  const struct
  {
    OdUInt32 index;
    CRecHeader* record;
    bool deleted;
  } cases[] = {{0, colors, false}, {3, first, false}, {0, nullptr, false}, {1, &outside, false},
               {1, colors, true},  {1, colors, false}, {2, tagSet, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(list.deleteRecordAt(c.index, c.record), c.deleted);
  }
  ASSERT_EQ(list.getCount(), 3u);
  EXPECT_EQ(list.getAt(0), first);
  EXPECT_EQ(list.getAt(1), nullptr);
  EXPECT_EQ(list.getAt(2), nullptr);
  EXPECT_EQ(list.getColorMap(), nullptr);
  EXPECT_TRUE(list.tagSets().empty());
}
} // namespace
