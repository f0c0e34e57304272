// What shared cells work out again when they are written: a changed
// reference takes its definition's class map, range and flags, and a
// change of a definition's display order can be undone with its child list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <functional>
#include <pthread.h>
#include <vector>

#include "../dgn_testkit/DgSharedCellBuild.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "storage/DgIdMapping.h"
#include "module/DgModule.h"
#include "linkages/DgValueLinkages.h"
#include "cells/DgSharedCellRecord.h"
#include "tables/DgTables.h"
#include "storage/DgUndoFiler.h"
#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"
#include "cells/DgSharedCellElements.h"

namespace
{
typedef OdDgSharedCellReferenceRecord Rec;

class SharedCellSave : public ::testing::Test
{
protected:
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = db->modelAt(0);
  }

  OdSmartPtr<OdDgLine3d> line(const OdGePoint3d& a, const OdGePoint3d& b, OdUInt32 cls = 0)
  {
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    l->setStartPoint(a);
    l->setEndPoint(b);
    if (cls)
      l->setElementClass(cls);
    return l;
  }

  OdDgSharedCellDefinitionPtr definition(const OdString& name)
  {
    OdDgSharedCellDefinitionPtr def = dgntest::addSharedCellDefinition(*db, name);
    return def;
  }

  OdDgSharedCellReferencePtr reference(const OdString& name)
  {
    OdDgSharedCellReferencePtr ref = dgntest::addSharedCellReference(*db, *model, name);
    return ref;
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModel* model = nullptr;
};

double readDouble(const OdDgByteArray& b, std::size_t at)
{
  double v;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}

OdUInt16 readU16(const OdDgByteArray& b, std::size_t at) { return static_cast<OdUInt16>(b[at] | (b[at + 1] << 8)); }

OdGePoint3d readPoint(const OdDgByteArray& b, std::size_t at)
{
  return OdGePoint3d(readDouble(b, at), readDouble(b, at + 8), readDouble(b, at + 16));
}

std::vector<OdUInt8> flagData(const OdDgElement& e)
{
  std::vector<OdUInt8> out;
  for (const OdDgLinkageBytes* raw : e.linkages().linkages(OdDgSharedCellFlagsLinkageImpl::kPrimaryId))
    out.insert(out.end(), raw->begin() + 4, raw->end());
  return out;
}
} // namespace

TEST_F(SharedCellSave, AChangedReferenceIsWrittenWithItsDefinitionsClassMapRangeAndFlags)
{
  OdDgSharedCellDefinitionPtr def = definition("BOX");
  def->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 2, 0)).get());
  def->add(line(OdGePoint3d(-1, 0, 0), OdGePoint3d(0, 3, 1), 3).get());   // class 3
  ASSERT_EQ(def->setAnnotative(true), eOk);
  OdDgSharedCellReferencePtr ref = reference("BOX");
  ASSERT_EQ(ref->setOrigin(OdGePoint3d(100, 0, 0)), eOk);
  // The stored fields say otherwise until the reference is written.
  ASSERT_EQ(ref->getStoredClassMap(), 1u);
  ASSERT_FALSE(ref->hasLinkage(OdDgSharedCellFlagsLinkageImpl::kPrimaryId));

  OdDgByteArray bytes;
  ref->writeRecord(bytes);
  const std::size_t at = Rec::kFieldsAt;
  ASSERT_GE(bytes.size(), at + Rec::kSize);
  EXPECT_EQ(readU16(bytes, at + 6), (1u << 0) | (1u << 3));
  // The definition's own range, not the placed one.
  EXPECT_TRUE(readPoint(bytes, at + 8).isEqualTo(OdGePoint3d(-1, 0, 0)));
  EXPECT_TRUE(readPoint(bytes, at + 32).isEqualTo(OdGePoint3d(4, 3, 1)));
  EXPECT_EQ(readPoint(bytes, at + 128).x, 100.0);
  EXPECT_EQ(flagData(*ref), flagData(*def));
  EXPECT_FALSE(flagData(*ref).empty());

  // The definition loses its flags: so does the reference at its next write.
  ASSERT_EQ(def->setAnnotative(false), eOk);
  ref->setModified(true);
  ref->writeRecord(bytes);
  EXPECT_FALSE(ref->hasLinkage(OdDgSharedCellFlagsLinkageImpl::kPrimaryId));
}

// A definition carrying two flags linkages gives a new reference one: a
// copy of its last.
TEST_F(SharedCellSave, ANewReferenceEndsWithTheDefinitionsLastFlagsLinkage)
{
  OdDgSharedCellDefinitionPtr def = definition("TWO");
  def->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 2, 0)).get());
  const OdUInt8 first[] = {1, 0, 0, 0}, last[] = {2, 0, 0, 0};
  def->addRawLinkage(OdDgSharedCellFlagsLinkageImpl::kPrimaryId, first, sizeof first);
  def->addRawLinkage(OdDgSharedCellFlagsLinkageImpl::kPrimaryId, last, sizeof last);
  ASSERT_EQ(def->linkages().linkages(OdDgSharedCellFlagsLinkageImpl::kPrimaryId).size(), 2u);
  OdDgSharedCellReferencePtr ref = reference("TWO");
  ASSERT_EQ(ref->setOrigin(OdGePoint3d(10, 0, 0)), eOk);
  OdDgByteArray bytes;
  ref->writeRecord(bytes);
  ASSERT_EQ(ref->linkages().linkages(OdDgSharedCellFlagsLinkageImpl::kPrimaryId).size(), 1u);
  const OdDgLinkageBytes* kept = ref->linkages().linkages(OdDgSharedCellFlagsLinkageImpl::kPrimaryId)[0];
  const OdDgLinkageBytes* wanted = def->linkages().linkages(OdDgSharedCellFlagsLinkageImpl::kPrimaryId)[1];
  EXPECT_EQ(*kept, *wanted);
}

TEST_F(SharedCellSave, UneditedOrUnresolvedReferencesKeepTheirStoredFields)
{
  OdDgSharedCellDefinitionPtr def = definition("ONE");
  def->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)).get());
  struct Case
  {
    const char* name;
    bool modified;
  };
  // An unedited reference naming a definition, and an edited one naming
  // none, both write the range and class map they hold.
  for (const Case& c : {Case{"ONE", false}, Case{"NONE", true}})
  {
    SCOPED_TRACE(c.name);
    OdDgSharedCellReferencePtr ref = reference(c.name);
    ASSERT_EQ(ref->setClassMap(0x20), eOk);
    ref->setModified(c.modified);
    OdDgByteArray bytes;
    ref->writeRecord(bytes);
    const std::size_t at = Rec::kFieldsAt;
    ASSERT_GE(bytes.size(), at + Rec::kSize);
    EXPECT_EQ(readU16(bytes, at + 6), 0x20);
    EXPECT_EQ(readDouble(bytes, at + 8), 1e20);
    EXPECT_EQ(readDouble(bytes, at + 32), -1e20);
  }
}

// A reference made in code and let go before the save is closed then,
// which clears its change mark: the save still writes it with what its
// definition gives, as read back from the file.
TEST_F(SharedCellSave, AReferenceLetGoBeforeTheSaveIsWrittenWithItsDefinitionsFields)
{
  OdDgSharedCellDefinitionPtr def = definition("BOX");
  def->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 2, 0)).get());
  def->add(line(OdGePoint3d(-1, 0, 0), OdGePoint3d(0, 3, 1), 3).get());   // class 3
  ASSERT_EQ(def->setAnnotative(true), eOk);
  OdDgSharedCellReferencePtr ref = reference("BOX");
  ASSERT_EQ(ref->setOrigin(OdGePoint3d(100, 0, 0)), eOk);
  const OdDgElementId id = ref->elementId();
  const OdUInt64 handle = id.getHandle();
  ref.release();
  ASSERT_FALSE(OdDgElementPtr(id.openObject())->isModified());

  const std::string path = ::testing::TempDir() + "shared-cell-let-go.dgn";
  db->writeFile(OdString(path));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path));
  std::remove(path.c_str());
  OdDgSharedCellReferencePtr read = OdDgSharedCellReference::cast(back->getElementId(handle).openObject().get());
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read->getStoredClassMap(), (1u << 0) | (1u << 3));
  EXPECT_EQ(flagData(*read), flagData(*def));
  EXPECT_FALSE(flagData(*read).empty());
  // Unedited, it goes out as it was read: the definition's own range.
  OdDgByteArray bytes;
  read->writeRecord(bytes);
  const std::size_t at = Rec::kFieldsAt;
  ASSERT_GE(bytes.size(), at + Rec::kSize);
  EXPECT_TRUE(readPoint(bytes, at + 8).isEqualTo(OdGePoint3d(-1, 0, 0)));
  EXPECT_TRUE(readPoint(bytes, at + 32).isEqualTo(OdGePoint3d(4, 3, 1)));
  EXPECT_EQ(readPoint(bytes, at + 128).x, 100.0);
}

TEST_F(SharedCellSave, UndoingADisplayOrderChangeReadsTheChildListBack)
{
  OdDgSharedCellDefinitionPtr def = definition("ORDER");
  for (int i = 0; i < 3; ++i)
    def->add(line(OdGePoint3d(i, 0, 0), OdGePoint3d(i, 1, 0)).get());
  const std::vector<OdDgElementId> before = def->childIds();
  OdDgUndoFiler* undo = db->undoFiler(true);
  ASSERT_NE(undo, nullptr);
  undo->setHasRecords(true);
  ASSERT_TRUE(def->changeDisplayOrder({before[0]}, OdDgElementId(), 3));

  undo->seek(undo->lastRecordStart(), 0);
  const OdDgUndoFiler::RecordHead head = undo->readRecordHead();
  EXPECT_EQ(head.object, def->elementId());
  EXPECT_FALSE(head.full);
  EXPECT_EQ(undo->readClass(), def->isA());
  const OdInt16 opcode = undo->readInt16();
  ASSERT_EQ(opcode, OdDgSharedCellDefinition::kUndoChildList);
  // The list as it was comes back whatever the list holds meanwhile.
  def->removeChildId(before[1]);
  ASSERT_EQ(def->applyPartialUndo(undo, opcode), eOk);
  EXPECT_EQ(def->childIds(), before);

  // Modes that do nothing and empty lists write nothing more than the
  // write check does; an empty list not even that.
  const OdInt32 last = undo->lastRecordStart();
  EXPECT_FALSE(def->changeDisplayOrder({}, OdDgElementId(), 3));
  EXPECT_EQ(undo->lastRecordStart(), last);
}

TEST_F(SharedCellSave, DamagedChildListRecordsOfADefinition)
{
  OdDgSharedCellDefinitionPtr def = definition("DAMAGE");
  def->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)).get());
  def->add(line(OdGePoint3d(0, 1, 0), OdGePoint3d(1, 1, 0)).get());
  const std::vector<OdDgElementId> before = def->childIds();
  // Counts the record cannot hold change nothing.
  for (OdInt32 count : {-1, 2, 0x7FFFFFFF})
  {
    SCOPED_TRACE(count);
    OdDgUndoFilerPtr f = OdDgUndoFiler::createForWriting(db.get());
    f->writeInt32(count);
    f->writeInt64(0);
    f->seek(0, 0);
    EXPECT_EQ(def->applyPartialUndo(f.get(), OdDgSharedCellDefinition::kUndoChildList), eInvalidInput);
    EXPECT_EQ(def->childIds(), before);
  }
  // A handle that names no element any more is passed over.
  OdDgUndoFilerPtr f = OdDgUndoFiler::createForWriting(db.get());
  f->writeInt32(3);
  f->writeId(before[1]);
  f->writeInt64(0x7654321);
  f->writeId(before[0]);
  f->seek(0, 0);
  ASSERT_EQ(def->applyPartialUndo(f.get(), OdDgSharedCellDefinition::kUndoChildList), eOk);
  EXPECT_EQ(def->childIds(), (std::vector<OdDgElementId>{before[1], before[0]}));
}

TEST_F(SharedCellSave, ReferencesCopiedIntoAnotherDatabaseTakeTheirDefinitionAlong)
{
  OdDgSharedCellDefinitionPtr def = definition("BOX");
  def->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0)).get());
  // A definition holding a reference to another one: both come along.
  OdDgSharedCellDefinitionPtr inner = definition("INNER");
  inner->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 3, 0)).get());
  OdDgSharedCellReferencePtr nested = OdDgSharedCellReference::createObject();
  def->add(nested.get());
  nested->setDefinitionName("INNER");
  OdDgSharedCellReferencePtr ref = reference("BOX");

  // The reference copied in and the definition the copy finds.
  const auto copyInto = [&](OdDgDatabase* target, OdDgIdMapping* mapping, const OdDgElementId& source,
                            int mode) -> OdDgSharedCellReferencePtr {
    target->wblockCloneObjects(db.get(), {source}, target->modelAt(0)->elementId(), mapping, mode);
    OdDgIdPair pair(source);
    if (!mapping->lookup(pair))
      return OdDgSharedCellReferencePtr();
    OdDgElementPtr cloned = pair.value.openObject();
    return OdDgSharedCellReferencePtr(dynamic_cast<OdDgSharedCellReference*>(cloned.get()));
  };

  // Into a database without such definitions: they come in under their
  // own names, and the copy draws what the source drew.
  {
    OdDgDatabasePtr target = services->createDatabase();
    target->initialize();
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
    OdDgSharedCellReferencePtr copy = copyInto(target.get(), mapping.get(), ref->elementId(), 1);
    ASSERT_FALSE(copy.isNull());
    OdDgSharedCellDefinitionPtr found = copy->findDefinition();
    ASSERT_FALSE(found.isNull());
    EXPECT_EQ(found->database(), target.get());
    EXPECT_EQ(found->getName(), OdString("BOX"));
    EXPECT_EQ(target->getSharedCellDefinitionTable()->getAt("BOX"), found->elementId());
    const OdDgElementId innerCopy = target->getSharedCellDefinitionTable()->getAt("INNER");
    ASSERT_FALSE(innerCopy.isNull());
    EXPECT_NE(innerCopy, inner->elementId());
    OdGeExtents3d ext;
    ASSERT_EQ(copy->getGeomExtents(ext), eOk);
    EXPECT_TRUE(ext.maxPoint().isEqualTo(OdGePoint3d(2, 3, 0)));
  }

  // Into a database holding another definition of that name, both kept
  // under it: the copied reference holds on to the copy and is not listed
  // with the other.
  {
    OdDgDatabasePtr target = services->createDatabase();
    target->initialize();
    OdDgSharedCellDefinitionPtr taken = OdDgSharedCellDefinition::createObject();
    target->addElement(taken.get(), 0);
    taken->setName("BOX");
    target->getSharedCellDefinitionTable()->add(taken.get());
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
    OdDgSharedCellReferencePtr copy = copyInto(target.get(), mapping.get(), ref->elementId(), 1);
    ASSERT_FALSE(copy.isNull());
    OdDgSharedCellDefinitionPtr found = copy->findDefinition();
    ASSERT_FALSE(found.isNull());
    EXPECT_NE(found->elementId(), taken->elementId());
    EXPECT_EQ(found->childIds().size(), 2u);
    EXPECT_EQ(found->referenceIds().count(copy->elementId()), 1u);
    EXPECT_EQ(taken->referenceIds().count(copy->elementId()), 0u);
  }

  // Into a database holding another definition of that name, with names
  // of copies made unique: the copy comes in under a name of its own and
  // the copied reference follows it.
  OdDgDatabasePtr target = services->createDatabase();
  target->initialize();
  OdDgSharedCellDefinitionPtr taken = OdDgSharedCellDefinition::createObject();
  target->addElement(taken.get(), 0);
  taken->setName("BOX");
  target->getSharedCellDefinitionTable()->add(taken.get());
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  OdDgSharedCellReferencePtr copy = copyInto(target.get(), mapping.get(), ref->elementId(), 3);
  ASSERT_FALSE(copy.isNull());
  OdDgSharedCellDefinitionPtr found = copy->findDefinition();
  ASSERT_FALSE(found.isNull());
  EXPECT_NE(found->elementId(), taken->elementId());
  EXPECT_NE(found->getName(), OdString("BOX"));
  EXPECT_EQ(found->childIds().size(), 2u);
  EXPECT_EQ(copy->getDefinitionName(), found->getName());
  EXPECT_EQ(target->getSharedCellDefinitionTable()->getAt(found->getName()), found->elementId());
  EXPECT_EQ(found->referenceIds().count(copy->elementId()), 1u);
  // The source keeps its own.
  EXPECT_EQ(ref->getDefinitionName(), OdString("BOX"));
  EXPECT_EQ(ref->findDefinition()->elementId(), def->elementId());

  // A second copy with the same mapping finds the definition copied before.
  OdDgSharedCellReferencePtr again = reference("BOX");
  OdDgSharedCellReferencePtr copy2 = copyInto(target.get(), mapping.get(), again->elementId(), 3);
  ASSERT_FALSE(copy2.isNull());
  ASSERT_FALSE(copy2->findDefinition().isNull());
  EXPECT_EQ(copy2->findDefinition()->elementId(), found->elementId());
}

TEST_F(SharedCellSave, MovingADefinitionsOriginMakesWhatItKeepsStale)
{
  OdDgSharedCellDefinitionPtr def = definition("MOVE");
  def->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)).get());
  OdGeExtents3d ext;
  ASSERT_EQ(def->getGeomExtents(ext), eOk);
  def->setExtentsStale(false);
  ASSERT_EQ(def->setOrigin(OdGePoint3d(5, 5, 0)), eOk);
  EXPECT_TRUE(def->areExtentsStale());
  EXPECT_TRUE(def->getOrigin().isEqualTo(OdGePoint3d(5, 5, 0)));
  // Refused without write access, and then nothing goes stale.
  def->setExtentsStale(false);
  def->setOpenMode(kDgForRead);
  EXPECT_THROW(def->setOrigin(OdGePoint3d(1, 1, 0)), OdError);
  EXPECT_FALSE(def->areExtentsStale());
  def->setOpenMode(kDgForWrite);
}

TEST_F(SharedCellSave, TheClassMapRefreshResolvesByNamePastADeadOwnLink)
{
  OdDgSharedCellDefinitionPtr a = definition("A");
  a->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), 2).get());
  OdDgSharedCellReferencePtr r = reference("A");
  // The reference's own link names something that is no definition: the
  // name is not tried by the lookup...
  ASSERT_EQ(r->linkDefinitionByHandle(model->elementId()), eOk);
  EXPECT_TRUE(r->findDefinition().isNull());
  // ...but the class map takes the definition of the name, and from then
  // on the lookup answers it too.
  EXPECT_EQ(r->getClassMap(), (1u << 0) | (1u << 2));
  ASSERT_FALSE(r->findDefinition().isNull());
  EXPECT_EQ(r->findDefinition()->elementId(), a->elementId());
}

// A cell holding a shared cell instance takes the classes of the instance's
// definition into its own class map.
TEST_F(SharedCellSave, ACellsClassMapTakesTheClassesOfItsInstancesDefinition)
{
  OdDgSharedCellDefinitionPtr a = definition("INNER");
  a->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), 3).get());
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  db->addElement(cell.get(), 0, model->elementId());
  cell->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0), 1).get());
  EXPECT_EQ(cell->computeClassMap(), (1u << 0) | (1u << 1));
  OdDgSharedCellReferencePtr ref = OdDgSharedCellReference::createObject();
  ASSERT_EQ(ref->setElementClass(4), eOk);
  cell->add(ref.get());
  ref->setDefinitionName("INNER");
  EXPECT_EQ(cell->computeClassMap(), (1u << 0) | (1u << 1) | (1u << 3) | (1u << 4));
}

// Runs `work` on a thread of its own with a stack of `bytes`: a recursion
// as deep as its input overflows it and the program stops.
void onSmallStack(std::size_t bytes, const std::function<void()>& work)
{
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&work)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST_F(SharedCellSave, AChainOfDefinitionsThousandsDeepClonesWithoutRecursingAsDeep)
{
  // D0 holds a reference to D1, D1 to D2, … : each definition's clone
  // queues the next one.
  const int depth = 20000;
  std::vector<OdDgElementId> defs;
  for (int i = 0; i < depth; ++i)
  {
    OdDgSharedCellDefinitionPtr def = definition(OdString(("D" + std::to_string(i)).c_str()));
    def->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(i + 1, 0, 0)).get());
    if (i + 1 < depth)
    {
      OdDgSharedCellReferencePtr nested = OdDgSharedCellReference::createObject();
      def->add(nested.get());
      nested->setDefinitionName(OdString(("D" + std::to_string(i + 1)).c_str()));
    }
    defs.push_back(def->elementId());
  }
  OdDgSharedCellReferencePtr ref = reference("D0");
  OdDgDatabasePtr target = services->createDatabase();
  target->initialize();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  mapping->setOriginDatabase(db.get());
  mapping->setDestinationDatabase(target.get());
  OdDgElementPtr copy;
  onSmallStack(1024 * 1024, [&] { copy = ref->wblockClone(*mapping); });
  ASSERT_FALSE(copy.isNull());
  for (int i = 0; i < depth; ++i)
  {
    OdDgIdPair pair(defs[i]);
    ASSERT_TRUE(mapping->lookup(pair)) << i;
    ASSERT_TRUE(pair.cloned) << i;
    ASSERT_EQ(pair.value.database(), target.get()) << i;
  }
}

TEST_F(SharedCellSave, AReferencesOwnWblockCloneCarriesTheDefinitionsAlongDepthFirst)
{
  // BOX holds a line and two references to INNER; INNER holds a line.
  OdDgSharedCellDefinitionPtr def = definition("BOX");
  def->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0)).get());
  OdDgSharedCellDefinitionPtr inner = definition("INNER");
  inner->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 3, 0)).get());
  for (int i = 0; i < 2; ++i)
  {
    OdDgSharedCellReferencePtr nested = OdDgSharedCellReference::createObject();
    def->add(nested.get());
    nested->setDefinitionName("INNER");
  }
  OdDgSharedCellReferencePtr ref = reference("BOX");

  // Into another database: the reference's clone queues its definition,
  // whose own clone queues INNER; each is cloned once.
  OdDgDatabasePtr target = services->createDatabase();
  target->initialize();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  mapping->setOriginDatabase(db.get());
  mapping->setDestinationDatabase(target.get());
  OdDgElementPtr copy = ref->wblockClone(*mapping);
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(copy->database(), target.get());
  std::vector<OdDgElementId> copies;
  for (const OdDgElementId& source : {def->elementId(), inner->elementId()})
  {
    OdDgIdPair pair(source);
    ASSERT_TRUE(mapping->lookup(pair));
    EXPECT_TRUE(pair.cloned);
    ASSERT_FALSE(pair.value.isNull());
    EXPECT_EQ(pair.value.database(), target.get());
    OdDgSharedCellDefinitionPtr cloned = OdDgSharedCellDefinition::cast(pair.value.openObject().get());
    ASSERT_FALSE(cloned.isNull());
    copies.push_back(pair.value);
  }
  // Depth first: the definition the reference names before the one the
  // definition names, both after the reference.
  EXPECT_LT(copy->elementId().getHandle(), copies[0].getHandle());
  EXPECT_LT(copies[0].getHandle(), copies[1].getHandle());
  // Asked again, the clone exists: nothing more is made.
  const OdUInt64 next = target->getHandleSeed();
  EXPECT_TRUE(ref->wblockClone(*mapping).isNull());
  EXPECT_EQ(target->getHandleSeed(), next);

  // Within one database a deep clone copies the reference alone: its
  // definitions serve the copy where they are.
  OdDgIdMappingPtr same = OdDgIdMapping::createObject();
  same->setOriginDatabase(db.get());
  same->setDestinationDatabase(db.get());
  OdDgElementPtr deep = ref->deepClone(*same);
  ASSERT_FALSE(deep.isNull());
  OdDgIdPair pair(def->elementId());
  EXPECT_FALSE(same->lookup(pair) && !pair.value.isNull());
}

namespace
{
OdDgDatabasePtr saveAndRead(OdDgHostAppServices& services, OdDgDatabase& db, const char* name)
{
  const std::string path = ::testing::TempDir() + name;
  db.writeFile(OdString(path));
  OdDgDatabasePtr back = services.createDatabase();
  back->readFile(OdString(path));
  std::remove(path.c_str());
  return back;
}

template <class T> OdSmartPtr<T> byHandle(OdDgDatabase& db, OdUInt64 handle, OdDgOpenMode mode = kDgForRead)
{
  return T::cast(db.getElementId(handle).openObject(mode).get());
}
} // namespace

// A definition read from a file whose element is then moved and given
// another class: the next save writes the definition with the range it
// shows now, and its reference, though nobody touched it, with that range,
// the class map the definition now gives and the definition's flags.
TEST_F(SharedCellSave, ASaveWritesWhatAChangedDefinitionShowsIntoItAndItsReferences)
{
  OdDgSharedCellDefinitionPtr def = definition("BOX");
  def->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 2, 0)).get());
  OdDgSharedCellReferencePtr ref = reference("BOX");
  ASSERT_EQ(ref->setOrigin(OdGePoint3d(100, 0, 0)), eOk);
  const OdUInt64 defHandle = def->elementId().getHandle(), refHandle = ref->elementId().getHandle();
  const OdUInt64 lineHandle = def->childIds()[0].getHandle();
  def.release();
  ref.release();

  OdDgDatabasePtr first = saveAndRead(*services, *db, "shared-cell-first.dgn");
  {
    OdDgSharedCellReferencePtr r = byHandle<OdDgSharedCellReference>(*first, refHandle);
    ASSERT_FALSE(r.isNull());
    ASSERT_EQ(r->getStoredClassMap(), 1u);
    ASSERT_FALSE(r->hasLinkage(OdDgSharedCellFlagsLinkageImpl::kPrimaryId));
    OdDgSharedCellDefinitionPtr d = byHandle<OdDgSharedCellDefinition>(*first, defHandle, kDgForWrite);
    ASSERT_FALSE(d.isNull());
    ASSERT_TRUE(d->getRangeHigh().isEqualTo(OdGePoint3d(4, 2, 0)));
    ASSERT_EQ(d->setAnnotative(true), eOk);
    OdSmartPtr<OdDgLine3d> l = byHandle<OdDgLine3d>(*first, lineHandle, kDgForWrite);
    ASSERT_FALSE(l.isNull());
    ASSERT_EQ(l->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0))), eOk);
    l->setElementClass(3);
  }

  OdDgDatabasePtr second = saveAndRead(*services, *first, "shared-cell-second.dgn");
  OdDgSharedCellDefinitionPtr d = byHandle<OdDgSharedCellDefinition>(*second, defHandle);
  OdDgSharedCellReferencePtr r = byHandle<OdDgSharedCellReference>(*second, refHandle);
  ASSERT_FALSE(d.isNull());
  ASSERT_FALSE(r.isNull());
  for (const OdDgElement* e : {static_cast<const OdDgElement*>(d.get()), static_cast<const OdDgElement*>(r.get())})
  {
    const bool isDef = e == d.get();
    SCOPED_TRACE(isDef ? "definition" : "reference");
    OdDgByteArray bytes;
    e->writeRecord(bytes);
    const std::size_t at = isDef ? OdDgSharedCellDefinitionRecord::kFieldsAt + 4 : Rec::kFieldsAt + 8;
    ASSERT_GE(bytes.size(), at + 48);
    EXPECT_TRUE(readPoint(bytes, at).isEqualTo(OdGePoint3d(10, 0, 0)));
    EXPECT_TRUE(readPoint(bytes, at + 24).isEqualTo(OdGePoint3d(14, 2, 0)));
  }
  EXPECT_EQ(r->getStoredClassMap(), (1u << 0) | (1u << 3));
  EXPECT_FALSE(flagData(*r).empty());
  EXPECT_EQ(flagData(*r), flagData(*d));
  EXPECT_EQ(r->getOrigin().x, 100.0);

  // Saved again untouched, both keep what the file holds.
  OdDgByteArray defBefore, refBefore;
  d->writeRecord(defBefore);
  r->writeRecord(refBefore);
  d.release();
  r.release();
  OdDgDatabasePtr third = saveAndRead(*services, *second, "shared-cell-third.dgn");
  OdDgByteArray defAfter, refAfter;
  byHandle<OdDgSharedCellDefinition>(*third, defHandle)->writeRecord(defAfter);
  byHandle<OdDgSharedCellReference>(*third, refHandle)->writeRecord(refAfter);
  EXPECT_EQ(defAfter, defBefore);
  EXPECT_EQ(refAfter, refBefore);
}

// A reference read from a file and changed there takes its definition's
// last flags linkage when it is written, as a new one does.
TEST_F(SharedCellSave, AChangedReferenceReadFromAFileTakesItsDefinitionsLastFlagsLinkage)
{
  OdDgSharedCellDefinitionPtr def = definition("READ");
  def->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 2, 0)).get());
  OdDgSharedCellReferencePtr ref = reference("READ");
  ASSERT_EQ(ref->setOrigin(OdGePoint3d(20, 0, 0)), eOk);
  const OdUInt64 defHandle = def->elementId().getHandle(), refHandle = ref->elementId().getHandle();
  def.release();
  ref.release();

  OdDgDatabasePtr read = saveAndRead(*services, *db, "shared-cell-flags-read.dgn");
  OdDgSharedCellDefinitionPtr d = byHandle<OdDgSharedCellDefinition>(*read, defHandle, kDgForWrite);
  OdDgSharedCellReferencePtr r = byHandle<OdDgSharedCellReference>(*read, refHandle, kDgForWrite);
  ASSERT_FALSE(d.isNull());
  ASSERT_FALSE(r.isNull());
  // Measured by the save: the reference holds a range of its own now.
  ASSERT_TRUE(r->referenceRecord().hasValidRange());
  ASSERT_FALSE(r->hasLinkage(OdDgSharedCellFlagsLinkageImpl::kPrimaryId));
  const OdUInt8 first[] = {1, 0, 0, 0}, last[] = {2, 0, 0, 0};
  d->addRawLinkage(OdDgSharedCellFlagsLinkageImpl::kPrimaryId, first, sizeof first);
  d->addRawLinkage(OdDgSharedCellFlagsLinkageImpl::kPrimaryId, last, sizeof last);
  ASSERT_EQ(r->setOrigin(OdGePoint3d(30, 0, 0)), eOk);

  OdDgByteArray bytes;
  r->writeRecord(bytes);
  const std::vector<const OdDgLinkageBytes*> kept = r->linkages().linkages(OdDgSharedCellFlagsLinkageImpl::kPrimaryId);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(*kept[0], *d->linkages().linkages(OdDgSharedCellFlagsLinkageImpl::kPrimaryId)[1]);
  // Its own measured range stays.
  EXPECT_TRUE(r->referenceRecord().hasValidRange());
}
