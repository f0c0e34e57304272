#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "cells/DgCellHeaderElements.h"
#include "cloning/DgCloneFilers.h"
#include "record/DgRecordView.h"
#include "database/DgDatabase.h"
#include "elements/DgOverrules.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"
#include "OdRxOverrule.h"
#include "levels/DgLevelClasses.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextTableClasses.h"

namespace
{
using dbtest::codeOf;

class DgnCloneFilers : public ::testing::Test
{
protected:
  void SetUp() override
  {
    source = services->createDatabase();
    source->initialize();
    target = services->createDatabase();
    target->initialize();
    mapping = OdDgIdMapping::createObject();
    mapping->setOriginDatabase(source.get());
    mapping->setDestinationDatabase(target.get());
  }
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr source, target;
  OdDgIdMappingPtr mapping;
};
// Notes each clone operation an element is asked for over an id mapping
// (true for the wblock one) and lets the element's own operation answer.
class CloneCallLog : public OdDgElementOverrule
{
public:
  using OdDgElementOverrule::deepClone;
  using OdDgElementOverrule::wblockClone;
  bool isApplicable(const OdRxObject*) const override { return true; }
  OdDgElementPtr deepClone(const OdDgElement* element, OdDgIdMapping& mapping) override
  {
    calls.push_back({false, element->elementId()});
    return OdDgElementOverrule::deepClone(element, mapping);
  }
  OdDgElementPtr wblockClone(const OdDgElement* element, OdDgIdMapping& mapping) override
  {
    calls.push_back({true, element->elementId()});
    return OdDgElementOverrule::wblockClone(element, mapping);
  }
  std::vector<std::pair<bool, OdDgElementId>> calls;
};

// The log on `classes` while it lives, with overruling on.
struct CloneCallScope
{
  explicit CloneCallScope(std::vector<OdRxClass*> on) : classes(std::move(on))
  {
    log = OdRxObjectImpl<CloneCallLog>::createObject();
    for (OdRxClass* c : classes)
      OdRxOverrule::addOverrule(c, log.get());
    OdRxOverrule::setIsOverruling(true);
  }
  ~CloneCallScope()
  {
    OdRxOverrule::setIsOverruling(false);
    for (OdRxClass* c : classes)
      OdRxOverrule::removeOverrule(c, log.get());
  }
  std::vector<OdRxClass*> classes;
  OdSmartPtr<CloneCallLog> log;
};
} // namespace

TEST_F(DgnCloneFilers, CopyFilersMoveBytesIdsAndDoublesUnchanged)
{
  OdDgXlateFilerPtr f = OdDgXlateFilerImpl::createObject(mapping.get());
  EXPECT_EQ(f->filerType(), OdDgFiler::kCopyFiler);
  EXPECT_EQ(f->idMapping(), mapping.get());
  const OdDgElementId level = source->getLevelTable()->elementId();
  const OdDgElementId other = target->getFontTable()->elementId();
  f->writeIdB(level);
  f->writeIdA(OdDgElementId());
  f->writeIdD(other);                            // ids of any database come back
  f->writeDouble(std::numeric_limits<double>::quiet_NaN());
  f->writeDouble(std::numeric_limits<double>::denorm_min());
  f->seek(0, 0);
  EXPECT_EQ(f->readIdB(), level);
  EXPECT_TRUE(f->readIdA().isNull());
  EXPECT_EQ(f->readIdD(), other);
  EXPECT_TRUE(std::isnan(f->readDouble()));
  EXPECT_EQ(f->readDouble(), std::numeric_limits<double>::denorm_min());
  EXPECT_TRUE(mapping->newIterator()->done());   // the plain filer marks nothing

  // Bytes that name no written id read as the null id, never as memory.
  f->seek(0, 2);
  f->writeInt64(0x7FFFFFFF12345678LL);
  f->seek(-8, 2);
  EXPECT_TRUE(f->readId().isNull());

  EXPECT_EQ(codeOf([&] { f->seek(0, 3); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { f->seek(static_cast<OdInt64>(f->length()) + 1, 0); }), eEndOfFile);
  EXPECT_EQ(codeOf([&] { f->setController(nullptr); }), eNotApplicable);
  EXPECT_EQ(f->controller(), nullptr);
  f->seek(0, 2);
  EXPECT_EQ(codeOf([&] { f->readInt32(); }), eEndOfFile);
}

// The head of a complex element is followed by the count of its live
// descendants at every depth; reading passes over it, so that the element
// reads back whole.
TEST_F(DgnCloneFilers, AComplexHeadCarriesItsDescendantCount)
{
  OdDgElementPtr outer = OdDgElement::cast(OdDgCellHeader3d::desc()->create().get());
  ASSERT_FALSE(source->addElement(outer.get(), 0).isNull());
  OdDgElementPtr inner = OdDgElement::cast(OdDgCellHeader3d::desc()->create().get());
  std::vector<OdDgElementPtr> lines;
  for (int i = 0; i < 5; ++i)
    lines.push_back(OdDgElement::cast(OdDgLine3d::desc()->create().get()));
  for (int i = 0; i < 3; ++i)
    inner->appendChild(lines[i].get());
  outer->appendChild(inner.get());
  outer->appendChild(lines[3].get());
  outer->appendChild(lines[4].get());
  lines[4]->erase(true);
  ASSERT_TRUE(outer->keepsComponents());

  OdDgXlateFilerPtr f = OdDgXlateFilerImpl::createObject(mapping.get());
  const OdDgByteArray& bytes = outer->recordBytes();
  const OdDgByteArray head(bytes.begin(), bytes.begin() + std::min(bytes.size(), OdDgRecord::kHeaderSize));
  outer->writeHeaderFields(f.get(), 7, 9, head);
  const OdUInt64 written = f->tell();
  f->seek(0, 0);
  EXPECT_EQ(f->readInt32(), 7);
  EXPECT_EQ(f->readInt32(), 9);
  const OdInt64 size = f->readInt64();
  ASSERT_EQ(size, static_cast<OdInt64>(head.size()));
  f->seek(size, 1);
  EXPECT_EQ(f->readInt32(), 5);
  EXPECT_EQ(f->tell(), written);

  // A plain element writes no count; both read back to where they end.
  OdDgElementPtr plain = OdDgElement::cast(OdDgLine3d::desc()->create().get());
  const OdDgByteArray& plainBytes = plain->recordBytes();
  const OdDgByteArray plainHead(plainBytes.begin(), plainBytes.begin() + std::min(plainBytes.size(), OdDgRecord::kHeaderSize));
  const struct
  {
    const OdDgElement* element;
    const OdDgByteArray* head;
    std::size_t extra;
  } cases[] = {{outer.get(), &head, 4}, {plain.get(), &plainHead, 0}};
  for (const auto& c : cases)
  {
    OdDgXlateFilerPtr g = OdDgXlateFilerImpl::createObject(mapping.get());
    c.element->writeHeaderFields(g.get(), 1, 2, *c.head);
    EXPECT_EQ(g->tell(), 16 + c.head->size() + c.extra);
    g->seek(0, 0);
    OdUInt32 linkagesAt = 0, endAt = 0;
    OdDgByteArray readHead;
    const_cast<OdDgElement*>(c.element)->readHeaderFields(g.get(), linkagesAt, endAt, readHead);
    EXPECT_EQ(readHead, *c.head);
    EXPECT_EQ(g->tell(), g->length());
  }
}

// The live components copied: to another complex element, which holds the
// copies as its own, or into a list of pieces; the source keeps its own.
TEST_F(DgnCloneFilers, ComponentsAreCopiedToAnotherElementOrIntoPieces)
{
  OdDgElementPtr cell = OdDgElement::cast(OdDgCellHeader3d::desc()->create().get());
  ASSERT_FALSE(source->addElement(cell.get(), 0).isNull());
  std::vector<OdDgElementPtr> lines;
  for (int i = 0; i < 3; ++i)
  {
    lines.push_back(OdDgElement::cast(OdDgLine3d::desc()->create().get()));
    cell->appendChild(lines.back().get());
  }
  lines[1]->erase(true);

  OdDgElementPtr copy = OdDgElement::cast(OdDgCellHeader3d::desc()->create().get());
  cell->copyChildrenTo(*copy);
  const std::vector<OdSmartPtr<OdDgElement>> held = copy->heldChildren();
  ASSERT_EQ(held.size(), 2u);
  for (const OdSmartPtr<OdDgElement>& h : held)
  {
    EXPECT_NE(h.get(), lines[0].get());
    EXPECT_NE(h.get(), lines[2].get());
    EXPECT_TRUE(h->elementId().isNull());
  }
  EXPECT_EQ(cell->childIds().size(), 3u);

  OdDgObjectArray pieces;
  cell->cloneChildrenInto(pieces);
  ASSERT_EQ(pieces.size(), 2u);
  for (const OdRxObjectPtr& p : pieces)
  {
    const OdDgElement* e = dynamic_cast<const OdDgElement*>(p.get());
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->elementId().isNull());
    EXPECT_EQ(e->getElementType(), 3);
  }
}

TEST(DgnIdMappingClasses, IteratorsAreOfTheRegisteredIteratorClassesWhichMakeNone)
{
  {
    OdDgModuleScope module;
    struct
    {
      OdRxClass* cls;
      const char* name;
      OdRxClass* parent;
    } classes[] = {
      {OdDgIdMappingIter::desc(), "OdDgIdMappingIter", OdRxObject::desc()},
      {OdDgIdMappingIterImpl::desc(), "OdDgIdMappingIterImpl", OdDgIdMappingIter::desc()},
    };
    for (const auto& c : classes)
    {
      ASSERT_NE(c.cls, nullptr) << c.name;
      EXPECT_EQ(OdAnsiString(c.cls->name()), OdAnsiString(c.name));
      EXPECT_EQ(c.cls->myParent(), c.parent) << c.name;
      EXPECT_EQ(codeOf([&] { c.cls->create(); }), eNotApplicable) << c.name;
    }
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
    OdDgIdMappingIterPtr it = mapping->newIterator();
    EXPECT_EQ(it->isA(), OdDgIdMappingIterImpl::desc());
    EXPECT_TRUE(it->isKindOf(OdDgIdMappingIter::desc()));
    EXPECT_FALSE(OdDgIdMappingIter::cast(it.get()).isNull());
    EXPECT_EQ(codeOf([] { OdDgIdMappingIter::createObject(); }), eNotApplicable);
  }
  // The module's stop takes both classes away again.
  EXPECT_EQ(OdDgIdMappingIter::desc(), nullptr);
  EXPECT_EQ(OdDgIdMappingIterImpl::desc(), nullptr);
}

TEST_F(DgnCloneFilers, DeepCloneFilerQueuesWhatItFollowsOnce)
{
  OdDgDeepCloneFilerPtr f = OdDgDeepCloneFilerImpl::createObject(mapping.get());
  EXPECT_EQ(f->filerType(), OdDgFiler::kDeepCloneFiler);
  EXPECT_EQ(f->database(), source.get());
  const OdDgElementId font = source->getFontTable()->elementId();
  const OdDgElementId regapps = source->getRegAppTable()->elementId();
  f->writeIdB(font);
  f->writeIdB(font);                             // twice in the queue
  f->writeIdA(regapps);
  f->writeIdC(source->getTextStyleTable()->elementId());   // written, not followed
  f->writeIdB(OdDgElementId());                  // nothing for a null id
  EXPECT_EQ(f->tell(), 40u);
  EXPECT_EQ(f->queue().size(), 3u);
  OdDgIdPair pair(font);
  ASSERT_TRUE(mapping->lookup(pair));
  EXPECT_TRUE(pair.ownerTranslated);
  EXPECT_TRUE(pair.value.isNull());

  OdDgElementId id;
  EXPECT_TRUE(f->nextQueuedId(id));
  EXPECT_EQ(id, font);
  f->rewindQueue();
  EXPECT_TRUE(f->nextQueuedId(id));
  EXPECT_EQ(id, font);

  const OdUInt64 before = target->getStubCount();
  f->cloneQueuedElements();
  EXPECT_EQ(target->getStubCount(), before + 2);     // the font table once, the registered applications
  ASSERT_TRUE(mapping->lookup(pair));
  ASSERT_FALSE(pair.value.isNull());
  EXPECT_EQ(pair.value.database(), target.get());
  EXPECT_TRUE(pair.cloned);
  // A clone that exists is not queued again; its pair keeps its flag.
  f->writeIdB(font);
  EXPECT_EQ(f->queue().size(), 3u);
  EXPECT_FALSE(f->nextQueuedId(id));
}

TEST_F(DgnCloneFilers, WblockCloneFilerMarksFollowsAndQueuesByReferenceKind)
{
  OdDgWblockCloneFilerPtr f = OdDgWblockCloneFilerImpl::createObject(mapping.get());
  EXPECT_EQ(f->filerType(), OdDgFiler::kWblockCloneFiler);
  const OdDgElementId a = source->getFontTable()->elementId();
  const OdDgElementId b = source->getDimStyleTable()->elementId();
  const OdDgElementId d = source->getRegAppTable()->elementId();
  f->writeIdA(a);
  EXPECT_EQ(f->tell(), 8u);
  EXPECT_TRUE(f->queue().empty());
  OdDgIdPair pa(a);
  ASSERT_TRUE(mapping->lookup(pa));
  EXPECT_TRUE(pa.ownerTranslated);
  EXPECT_TRUE(pa.value.isNull());
  f->writeIdB(b);
  f->writeIdD(d);
  EXPECT_EQ(f->tell(), 8u);                       // B and D write nothing
  EXPECT_EQ(f->queue().size(), 2u);
  OdDgIdPair pd(d);
  ASSERT_TRUE(mapping->lookup(pd));
  EXPECT_FALSE(pd.ownerTranslated);
  f->writeIdD(a);                                 // marked only: still queued
  EXPECT_EQ(f->queue().size(), 3u);
  f->cloneQueuedElements();
  for (const OdDgElementId& id : {a, b, d})
  {
    OdDgIdPair p(id);
    ASSERT_TRUE(mapping->lookup(p));
    EXPECT_TRUE(p.cloned);
    EXPECT_EQ(p.value.openObject()->getElementSubType(), id.openObject()->getElementSubType());
    EXPECT_EQ(p.value.openObject()->recordSubType(), id.openObject()->recordSubType());
  }
  EXPECT_EQ(codeOf([] { OdDgWblockCloneFilerImpl::createObject(nullptr); }), eNullObjectPointer);
}

// What a clone filer queued is cloned through each element's own clone
// operation of the filer's kind, once per element, and comes out as the
// database's clone of one element makes it.
TEST_F(DgnCloneFilers, QueuedElementsAreClonedThroughTheirOwnCloneOperation)
{
  OdDgLevelTablePtr levels = source->getLevelTable(kDgOpenForWrite);
  OdDgLevelTableRecordPtr walls = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Walls"), 0).get());
  ASSERT_FALSE(walls.isNull());
  const OdDgElementId level = levels->add(walls.get());
  ASSERT_FALSE(level.isNull());
  walls->addMaterialAssignment({3, OdString("Brick")});
  // A table comes with its records; one of them cloned before stays the
  // clone the table takes.
  const OdDgElementId table = levels->elementId();
  const OdDgElementId textStyles = source->getTextStyleTable()->elementId();
  ASSERT_GE(table.openObject()->childIds().size(), 2u);
  const std::vector<OdDgElementId> queued = {level, table, level, textStyles};
  const std::vector<OdDgElementId> distinct = {level, table, textStyles};

  for (const bool wblock : {false, true})
  {
    SCOPED_TRACE(wblock ? "wblock clone filer" : "deep clone filer");
    OdDgDatabasePtr viaFiler = services->createDatabase(), viaDatabase = services->createDatabase();
    viaFiler->initialize();
    viaDatabase->initialize();
    auto mappingInto = [&](OdDgDatabase* destination) {
      OdDgIdMappingPtr m = OdDgIdMapping::createObject(wblock ? 11 : 8);
      m->setOriginDatabase(source.get());
      m->setDestinationDatabase(destination);
      return m;
    };
    OdDgIdMappingPtr filerMapping = mappingInto(viaFiler.get()), databaseMapping = mappingInto(viaDatabase.get());
    OdDgDeepCloneFilerPtr filer;
    if (wblock)
      filer = OdDgWblockCloneFilerImpl::createObject(filerMapping.get());
    else
      filer = OdDgDeepCloneFilerImpl::createObject(filerMapping.get());
    for (const OdDgElementId& id : queued)
      filer->writeIdB(id);
    ASSERT_EQ(filer->queue(), queued);

    const OdUInt64 filerStubs = viaFiler->getStubCount();
    {
      CloneCallScope scope({OdDgLevelTableRecord::desc(), table.openObject()->isA(), textStyles.openObject()->isA()});
      filer->cloneQueuedElements();
      // Every queued id asked its element, in queue order, for the clone of
      // the filer's kind; the second request for the level made nothing.
      ASSERT_EQ(scope.log->calls.size(), queued.size());
      for (std::size_t i = 0; i < queued.size(); ++i)
      {
        EXPECT_EQ(scope.log->calls[i].first, wblock) << i;
        EXPECT_EQ(scope.log->calls[i].second, queued[i]) << i;
      }
    }
    const OdUInt64 databaseStubs = viaDatabase->getStubCount();
    for (const OdDgElementId& id : distinct)
      viaDatabase->cloneForMapping(id.openObject().get(), databaseMapping.get());
    EXPECT_EQ(viaFiler->getStubCount() - filerStubs, viaDatabase->getStubCount() - databaseStubs);

    for (const OdDgElementId& id : distinct)
    {
      OdDgIdPair byFiler(id), byDatabase(id);
      ASSERT_TRUE(filerMapping->lookup(byFiler));
      ASSERT_TRUE(databaseMapping->lookup(byDatabase));
      EXPECT_TRUE(byFiler.cloned);
      EXPECT_TRUE(byFiler.ownerTranslated);      // the filer's mark outlives the clone
      ASSERT_EQ(byFiler.value.database(), viaFiler.get());
      OdDgElementPtr a = byFiler.value.openObject(), b = byDatabase.value.openObject();
      ASSERT_FALSE(a.isNull());
      ASSERT_FALSE(b.isNull());
      EXPECT_EQ(a->isA(), b->isA());
      EXPECT_EQ(a->isA(), id.openObject()->isA());
      EXPECT_EQ(a->recordBytes(), b->recordBytes());
      ASSERT_EQ(a->childIds().size(), b->childIds().size());
      ASSERT_EQ(a->childIds().size(), id.openObject()->childIds().size());
      for (std::size_t i = 0; i < a->childIds().size(); ++i)
      {
        EXPECT_EQ(a->childIds()[i].database(), viaFiler.get());
        EXPECT_EQ(a->childIds()[i].openObject()->recordBytes(), b->childIds()[i].openObject()->recordBytes());
      }
    }
    // The level's own clone operation carries its run-time state along.
    OdDgIdPair levelPair(level);
    ASSERT_TRUE(filerMapping->lookup(levelPair));
    OdDgLevelTableRecordPtr levelClone = OdDgLevelTableRecord::cast(levelPair.value.openObject().get());
    ASSERT_FALSE(levelClone.isNull());
    ASSERT_EQ(levelClone->getMaterialAssignmentCount(), 1u);
    EXPECT_EQ(levelClone->getMaterialAssignment(0).second, OdString("Brick"));
  }
}

// An element's clone over an id mapping: the clone once, then nothing; the
// element itself when the mapping makes no copies; a refusal without any
// database to clone into.
TEST_F(DgnCloneFilers, AnElementClonesOnceThroughAMapping)
{
  const OdDgElementId fonts = source->getFontTable()->elementId();
  for (const bool wblock : {false, true})
  {
    SCOPED_TRACE(wblock ? "wblock clone" : "deep clone");
    auto cloneOf = [&](OdDgIdMapping& m) {
      OdDgElementPtr e = fonts.openObject();
      return wblock ? e->wblockClone(m) : e->deepClone(m);
    };
    OdDgDatabasePtr into = services->createDatabase();
    into->initialize();
    OdDgIdMappingPtr m = OdDgIdMapping::createObject(11);
    m->setOriginDatabase(source.get());
    m->setDestinationDatabase(into.get());
    OdDgElementPtr clone = cloneOf(*m);
    ASSERT_FALSE(clone.isNull());
    EXPECT_EQ(clone->database(), into.get());
    OdDgIdPair pair(fonts);
    ASSERT_TRUE(m->lookup(pair));
    EXPECT_EQ(pair.value, clone->elementId());
    EXPECT_TRUE(pair.cloned);
    const OdUInt64 stubs = into->getStubCount();
    EXPECT_TRUE(cloneOf(*m).isNull());
    EXPECT_EQ(into->getStubCount(), stubs);

    OdDgIdMappingPtr move = OdDgIdMapping::createObject(6);
    move->setOriginDatabase(source.get());
    move->setDestinationDatabase(into.get());
    OdDgElementPtr itself = cloneOf(*move);
    EXPECT_EQ(itself.get(), fonts.openObject().get());
    EXPECT_EQ(into->getStubCount(), stubs);

    OdDgIdMappingPtr nowhere = OdDgIdMapping::createObject(11);
    EXPECT_EQ(codeOf([&] { cloneOf(*nowhere); }), eNoDatabase);
  }
}

// The clone and translation filers are known by run-time class while the
// module runs: each reports its class, the classes hang below the filer
// interface, and none can be made by name.
TEST_F(DgnCloneFilers, FilersHaveRunTimeClassesWhileTheModuleRuns)
{
  const struct
  {
    OdRxClass* cls;
    const char* name;
    OdRxClass* parent;
  } classes[] = {
    {OdDgFiler::desc(), "OdDgFiler", OdRxObject::desc()},
    {OdDgDeepCloneFiler::desc(), "OdDgDeepCloneFiler", OdDgFiler::desc()},
    {OdDgWblockCloneFiler::desc(), "OdDgWblockCloneFiler", OdDgDeepCloneFiler::desc()},
    {OdDgXlateFilerImpl::desc(), "OdDgXlateFilerImpl", OdDgFiler::desc()},
  };
  for (const auto& c : classes)
  {
    ASSERT_NE(c.cls, nullptr) << c.name;
    EXPECT_EQ(OdAnsiString(c.cls->name()), OdAnsiString(c.name));
    EXPECT_EQ(c.cls->myParent(), c.parent) << c.name;
    EXPECT_THROW(c.cls->create(), OdError) << c.name;   // no pseudo-constructor
  }
  // A second registration is refused and leaves nothing to take back.
  std::vector<std::function<void()>> again;
  EXPECT_THROW(odDgRegisterFilerClasses(again), OdError);
  EXPECT_TRUE(again.empty());
  OdDgWblockCloneFilerPtr wblock = OdDgWblockCloneFilerImpl::createObject(mapping.get());
  EXPECT_EQ(wblock->isA(), OdDgWblockCloneFiler::desc());
  EXPECT_TRUE(wblock->isKindOf(OdDgDeepCloneFiler::desc()));
  EXPECT_TRUE(wblock->isKindOf(OdDgFiler::desc()));
  EXPECT_EQ(OdDgDeepCloneFilerImpl::createObject(mapping.get())->isA(), OdDgDeepCloneFiler::desc());
  EXPECT_EQ(OdDgXlateFilerImpl::createObject(mapping.get())->isA(), OdDgXlateFilerImpl::desc());
  EXPECT_FALSE(OdDgXlateFilerImpl::createObject(mapping.get())->isKindOf(OdDgDeepCloneFiler::desc()));
}

TEST(DgnIdMappingClasses, MappingsAreMadeByTheirRunTimeClassWhileTheModuleRuns)
{
  {
    OdDgModuleScope module;
    ASSERT_NE(OdDgIdMapping::desc(), nullptr);
    ASSERT_NE(OdDgIdMappingImpl::desc(), nullptr);
    EXPECT_EQ(OdAnsiString(OdDgIdMappingImpl::desc()->name()), OdAnsiString("OdDgIdMappingImpl"));
    EXPECT_EQ(OdDgIdMappingImpl::desc()->myParent(), OdDgIdMapping::desc());
    EXPECT_EQ(OdDgIdMapping::desc()->myParent(), OdRxObject::desc());
    struct
    {
      const char* how;
      OdDgIdMappingPtr mapping;
      int context;
    } cases[] = {
      {"createObject()", OdDgIdMapping::createObject(), 8},
      {"createObject(11)", OdDgIdMapping::createObject(11), 11},
      {"by the class OdDgIdMapping", OdDgIdMapping::cast(OdDgIdMapping::desc()->create().get()), 8},
      {"by the class OdDgIdMappingImpl", OdDgIdMapping::cast(OdDgIdMappingImpl::desc()->create().get()), 8},
    };
    for (const auto& c : cases)
    {
      ASSERT_FALSE(c.mapping.isNull()) << c.how;
      EXPECT_EQ(c.mapping->isA(), OdDgIdMappingImpl::desc()) << c.how;
      EXPECT_EQ(c.mapping->cloneContext(), c.context) << c.how;
      // Its iterators are of the iterator's registered implementation class.
      OdDgIdMappingIterPtr it = c.mapping->newIterator();
      ASSERT_NE(OdDgIdMappingIterImpl::desc(), nullptr);
      EXPECT_EQ(it->isA(), OdDgIdMappingIterImpl::desc()) << c.how;
      EXPECT_TRUE(it->isKindOf(OdDgIdMappingIter::desc())) << c.how;
    }
    EXPECT_EQ(OdAnsiString(OdDgIdMappingIterImpl::desc()->name()), OdAnsiString("OdDgIdMappingIterImpl"));
    EXPECT_EQ(OdDgIdMappingIterImpl::desc()->myParent(), OdDgIdMappingIter::desc());
    EXPECT_EQ(OdAnsiString(OdDgIdMappingIter::desc()->name()), OdAnsiString("OdDgIdMappingIter"));
    EXPECT_EQ(OdDgIdMappingIter::desc()->myParent(), OdRxObject::desc());
  }
  // The module takes its classes back when it stops.
  EXPECT_EQ(OdDgIdMappingIter::desc(), nullptr);
  EXPECT_EQ(OdDgIdMappingIterImpl::desc(), nullptr);
  // Without the module there is no class to make one.
  try
  {
    OdDgIdMapping::createObject();
    ADD_FAILURE() << "a mapping without the module";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotInitializedYet);
  }
}

namespace
{
// A 2D line as a file holds it (so that its linkages are written back),
// with a dependency linkage naming `roots` by handle.
OdDgElementPtr lineNaming(OdDgDatabase* db, OdUInt64 handle, const std::vector<OdUInt64>& roots)
{
  const std::vector<OdUInt8> record = dgel::graphicRecord(3, 140, 140, handle);
  OdDgElementPtr line = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  OdDgRecordKey key;
  key.read(record.data(), record.size(), 0);
  line->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  db->addElement(line.get(), handle);
  std::vector<OdUInt8> data(8 + 8 * roots.size(), 0);
  dgel::putU16(data, 0, 10003);
  dgel::putU16(data, 4, static_cast<OdUInt16>(1u << 8));   // element ids, cloned along
  dgel::putU16(data, 6, static_cast<OdUInt16>(roots.size()));
  for (std::size_t i = 0; i < roots.size(); ++i)
    dgel::putI64(data, 8 + 8 * i, static_cast<OdInt64>(roots[i]));
  if (line->addRawLinkage(0x56D0, data.data(), data.size()) != eOk)
    return OdDgElementPtr();
  return line;
}

OdDgElementPtr freshLine()
{
  return OdDgElement::cast(OdDgLine2d::desc()->create().get());
}

OdDgByteArray recordOf(const OdDgElement& e)
{
  OdDgByteArray r;
  e.writeRecord(r);
  return r;
}

// All the bytes a memory filer holds.
std::vector<OdUInt8> contentsOf(OdDgFiler& filer)
{
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(filer.length()));
  filer.seek(0, 0);
  if (!bytes.empty())
    filer.readBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return bytes;
}
} // namespace

// An element writes itself whole into a filer and a copy reads it back,
// byte for byte, also from an odd start (the linkages stay on an even
// position). Only a wblock clone filer hears what the element names; the
// deep clone filer's queue stays empty.
TEST_F(DgnCloneFilers, AnElementWritesItselfWholeIntoAFilerAndACopyReadsItBack)
{
  OdDgElementPtr a = freshLine(), b = freshLine();
  source->addElement(a.get(), 0x7100);
  source->addElement(b.get(), 0x7101);
  OdDgElementPtr owner = lineNaming(source.get(), 0x7200, {0x7100, 0x7101, 0x7999});
  ASSERT_FALSE(owner.isNull());
  const OdDgByteArray record = recordOf(*owner);
  ASSERT_EQ(owner->linkages().linkages(0x56D0).size(), 1u);

  const struct
  {
    int kind;
    OdUInt64 start;
    std::vector<OdDgElementId> queued;
  } cases[] = {
      {OdDgFiler::kCopyFiler, 0, {}},
      {OdDgFiler::kCopyFiler, 1, {}},
      {OdDgFiler::kDeepCloneFiler, 0, {}},
      {OdDgFiler::kWblockCloneFiler, 0, {a->elementId(), b->elementId()}},
      {OdDgFiler::kWblockCloneFiler, 1, {a->elementId(), b->elementId()}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", start " << c.start);
    OdSmartPtr<OdDgMemoryCopyFiler> filer;
    if (c.kind == OdDgFiler::kWblockCloneFiler)
      filer = OdDgWblockCloneFilerImpl::createObject(mapping.get());
    else if (c.kind == OdDgFiler::kDeepCloneFiler)
      filer = OdDgDeepCloneFilerImpl::createObject(mapping.get());
    else
      filer = OdDgMemoryCopyFiler::createObject(source.get());
    ASSERT_EQ(filer->filerType(), c.kind);
    for (OdUInt64 i = 0; i < c.start; ++i)
      filer->writeInt8(7);
    owner->writeElement(filer.get());
    EXPECT_EQ(filer->tell(), filer->length());
    if (auto* clone = dynamic_cast<OdDgDeepCloneFiler*>(filer.get()))
      EXPECT_EQ(clone->queue(), c.queued);
    EXPECT_EQ(recordOf(*owner), record) << "writing changes nothing";

    OdDgElementPtr copy = freshLine();
    filer->seek(static_cast<OdInt64>(c.start), 0);
    ASSERT_EQ(copy->readElement(filer.get()), eOk);
    EXPECT_EQ(recordOf(*copy), record);
    EXPECT_EQ(filer->tell(), filer->length()) << "the filer stands behind the element";

    // A copy of its own database reads its own handle into the head from
    // a wblock clone filer, the source's from any other.
    OdDgElementPtr resident = freshLine();
    target->addElement(resident.get(), 0);
    filer->seek(static_cast<OdInt64>(c.start), 0);
    ASSERT_EQ(resident->readElement(filer.get()), eOk);
    const OdDgByteArray read = recordOf(*resident);
    ASSERT_GE(read.size(), 28u);
    EXPECT_EQ(static_cast<OdUInt64>(dgel::getI64(read, 20)),
              c.kind == OdDgFiler::kWblockCloneFiler ? resident->elementId().getHandle() : 0x7200u);
    EXPECT_EQ(OdDgByteArray(read.begin() + 28, read.end()), OdDgByteArray(record.begin() + 28, record.end()));
  }
}

// Only a deep clone filer carries the owner's id in front of the head: a
// reading element with an id of its own takes it as its owner, a free one
// has nowhere to keep it, and a read that fails keeps the owner it had.
TEST_F(DgnCloneFilers, ADeepCloneFilerCarriesTheOwnerInFrontOfTheHead)
{
  OdDgElementPtr owner = lineNaming(source.get(), 0x7200, {});
  OdDgElementPtr ownerOfOwner = lineNaming(source.get(), 0x7201, {}), other = lineNaming(source.get(), 0x7202, {});
  ASSERT_FALSE(owner.isNull() || ownerOfOwner.isNull() || other.isNull());
  owner->storeOwnerId(ownerOfOwner->elementId());
  for (int kind : {OdDgFiler::kDeepCloneFiler, OdDgFiler::kCopyFiler})
  {
    SCOPED_TRACE(testing::Message() << "kind " << kind);
    const bool deep = kind == OdDgFiler::kDeepCloneFiler;
    OdSmartPtr<OdDgMemoryCopyFiler> filer;
    if (deep)
      filer = OdDgDeepCloneFilerImpl::createObject(mapping.get());
    else
      filer = OdDgMemoryCopyFiler::createObject(source.get());
    owner->writeElement(filer.get());
    const std::vector<OdUInt8> bytes = contentsOf(*filer);

    OdDgElementPtr resident = freshLine();
    source->addElement(resident.get(), 0);
    resident->storeOwnerId(other->elementId());
    filer->seek(0, 0);
    ASSERT_EQ(resident->readElement(filer.get()), eOk);
    EXPECT_EQ(resident->ownerId(), deep ? ownerOfOwner->elementId() : other->elementId());
    EXPECT_EQ(recordOf(*resident), recordOf(*owner));

    OdDgElementPtr free = freshLine();
    filer->seek(0, 0);
    ASSERT_EQ(free->readElement(filer.get()), eOk);
    EXPECT_TRUE(free->ownerId().isNull());

    // Cut behind the owner's id: the head is missing, the owner stays.
    OdSmartPtr<OdDgMemoryCopyFiler> part = deep ? OdSmartPtr<OdDgMemoryCopyFiler>(OdDgDeepCloneFilerImpl::createObject(mapping.get()))
                                                : OdDgMemoryCopyFiler::createObject(source.get());
    part->writeBytes(bytes.data(), 12);
    part->seek(0, 0);
    resident->storeOwnerId(other->elementId());
    EXPECT_NE(resident->readElement(part.get()), eOk);
    EXPECT_EQ(resident->ownerId(), other->elementId());
  }
}

// A filer that ends inside the element: the read answers a failure and
// the reading element keeps its record, wherever the bytes stop.
TEST_F(DgnCloneFilers, AnElementCutShortInItsFilerIsNotTaken)
{
  OdDgElementPtr owner = lineNaming(source.get(), 0x7200, {0x7200});
  ASSERT_FALSE(owner.isNull());
  OdDgWblockCloneFilerPtr whole = OdDgWblockCloneFilerImpl::createObject(mapping.get());
  owner->writeElement(whole.get());
  const std::vector<OdUInt8> bytes = contentsOf(*whole);
  ASSERT_GT(bytes.size(), 100u);
  OdDgElementPtr keeper = lineNaming(target.get(), 0x7300, {});
  ASSERT_FALSE(keeper.isNull());
  const OdDgByteArray kept = recordOf(*keeper);
  for (std::size_t cut = 0; cut < bytes.size(); ++cut)
  {
    OdSmartPtr<OdDgMemoryCopyFiler> part = OdDgMemoryCopyFiler::createObject(source.get());
    if (cut)
      part->writeBytes(bytes.data(), static_cast<OdUInt32>(cut));
    part->seek(0, 0);
    EXPECT_NE(keeper->readElement(part.get()), eOk) << "cut at " << cut;
    EXPECT_EQ(recordOf(*keeper), kept) << "cut at " << cut;
  }
}

// An element's wblock clone into another database copies it through the
// filer it wrote itself into, and brings along what its dependency
// linkages name there; a second clone brings nothing more.
TEST_F(DgnCloneFilers, AWblockCloneBringsTheElementsItsDependencyLinkagesName)
{
  OdDgElementPtr root = freshLine();
  source->addElement(root.get(), 0x7100);
  OdDgElementPtr owner = lineNaming(source.get(), 0x7200, {0x7100});
  ASSERT_FALSE(owner.isNull());
  OdDgElementPtr copy = owner->wblockClone(*mapping);
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(copy->database(), target.get());
  const OdDgByteArray a = recordOf(*copy), b = recordOf(*owner);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(OdDgByteArray(a.begin() + 28, a.end()), OdDgByteArray(b.begin() + 28, b.end()));
  OdDgIdPair pair(root->elementId());
  ASSERT_TRUE(mapping->lookup(pair));
  EXPECT_TRUE(pair.cloned);
  ASSERT_FALSE(pair.value.isNull());
  EXPECT_EQ(pair.value.database(), target.get());
  EXPECT_EQ(pair.value.openObject()->isA(), OdDgLine2d::desc());
  const OdUInt64 stubs = target->getStubCount();
  EXPECT_TRUE(owner->wblockClone(*mapping).isNull());
  EXPECT_EQ(target->getStubCount(), stubs);
}
