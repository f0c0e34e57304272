/*
 * Checks that erasing and replacing elements can be undone without losing a byte of their stored
 * data. Helpers build elements from raw record bytes and move their state through in-memory
 * filers, so that blocks can be compared or damaged by hand. The later tests pass an
 * OdDgUndoRecorder to odDgEraseElement and odDgHandOver, which add their changes to it unless a
 * suspension is active, and undoAll then plays them back. Elements are created through class
 * descriptors, so a module scope has to be alive before the first one is made.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "database/DgDatabase.h"
#include "elements/DgElementUndo.h"
#include "module/DgModule.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "geometry/DgLinearElements.h"
#include "cells/DgSharedCellElements.h"
#include "tags/DgTagElements.h"

using namespace dgel;

namespace
{
// The record key is parsed from the same bytes first, because readRecord takes it along with the
// data. The returned pointer keeps the element alive after the temporary from create() is gone.
OdDgElementPtr loadRecord(OdRxClass* cls, const std::vector<OdUInt8>& r)
{
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdDgElementPtr e = OdDgElement::cast(cls->create().get());
  e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  return e;
}

// Writing leaves the stream position at the end, so the filer is rewound to make reads start at
// the first byte. An empty vector skips the write and yields a filer of length zero.
OdDgFileFilerPtr filerOver(const std::vector<OdUInt8>& bytes)
{
  OdMemoryStreamPtr s = OdMemoryStream::create(1024);
  if (!bytes.empty())
    s->putBytes(bytes.data(), bytes.size());
  OdDgFileFilerPtr f = OdDgFileFiler::createObject(s.get(), nullptr);
  f->rewind();
  return f;
}

// The filer's length after writing is the block size, and the rewind is needed before the same
// bytes can be read back out.
std::vector<OdUInt8> stateOf(const OdDgElement& e)
{
  OdMemoryStreamPtr s = OdMemoryStream::create(1024);
  OdDgFileFilerPtr f = OdDgFileFiler::createObject(s.get(), nullptr);
  odDgWriteAllFields(e, f.get());
  std::vector<OdUInt8> out(static_cast<std::size_t>(f->length()));
  f->rewind();
  f->readBytes(out.data(), static_cast<OdUInt32>(out.size()));
  return out;
}

class DgUndo : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST_F(DgUndo, StateBlocksRestoreRecordAndXAttributes)
{
  std::vector<OdUInt8> r = graphicRecord(3, 120, 108, 9);
  // These two words, at bytes 108 and 110, give the record the single linkage that is counted in
  // the restored element below.
  putU16(r, 108, 0x1005);
  putU16(r, 110, 0x56D4);
  OdDgElementPtr source = loadRecord(OdDgLine2d::desc(), r);
  source->addXAttribute(0x56FF0000, 0, OdDgByteArray{1, 2, 3});
  const std::vector<OdUInt8> block = stateOf(*source);
  // A state block is an 8-byte record size, the record, an 8-byte X-attribute size and the
  // X-attributes. The two size fields account for the two eights in the sum.
  ASSERT_EQ(block.size(), 8 + r.size() + 8 + source->xAttributeSet().size());

  OdDgElementPtr back = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  odDgReadAllFields(*back, filerOver(block).get());
  EXPECT_EQ(back->recordBytes(), r);
  EXPECT_EQ(back->xAttributeSet(), source->xAttributeSet());
  EXPECT_EQ(back->linkages().size(), 1u);

  // A block without X-attributes keeps the reader's own.
  OdDgElementPtr plain = loadRecord(OdDgLine2d::desc(), r);
  // The keeper starts with an X-attribute of its own under another id, so a read that cleared or
  // replaced the set would show up in the comparison.
  OdDgElementPtr keeper = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  keeper->addXAttribute(0x57180000, 0, OdDgByteArray{4});
  const OdDgByteArray kept = keeper->xAttributeSet();
  odDgReadAllFields(*keeper, filerOver(stateOf(*plain)).get());
  EXPECT_EQ(keeper->xAttributeSet(), kept);
}

TEST_F(DgUndo, MalformedStateBlocksChangeNothing)
{
  const std::vector<OdUInt8> r = graphicRecord(3, 108, 108, 9);
  const std::vector<OdUInt8> good = stateOf(*loadRecord(OdDgLine2d::desc(), r));
  // Patches a copy of the good block, so the damage in one case never reaches the next. Offset 0
  // holds the record size and offset 8 + r.size() the X-attribute size.
  auto withSize = [&](std::size_t at, OdInt64 value) {
    std::vector<OdUInt8> b = good;
    putI64(b, at, value);
    return b;
  };
  struct Case
  {
    const char* name;
    std::vector<OdUInt8> block;
  } cases[] = {
      {"empty", {}},
      {"record size past the end", withSize(0, 1000)},
      {"record size negative", withSize(0, -1)},
      {"record shorter than a header", [&] {
         // The 10 bytes announced here are really present in the 26-byte block, so it is refused
         // for the record being too short and not for running past the end.
         std::vector<OdUInt8> b(8 + 10 + 8, 0);
         putI64(b, 0, 10);
         return b;
       }()},
      {"X-attribute size past the end", withSize(8 + r.size(), 1 << 20)},
      {"cut before the X-attribute size", std::vector<OdUInt8>(good.begin(), good.begin() + 8 + r.size() + 3)},
  };
  // The target is built with other arguments than the record inside the blocks, so even a partly
  // applied read would alter its bytes. It is shared by the cases, and the comparison after each
  // throw shows that it is still intact for the next one.
  OdDgElementPtr target = loadRecord(OdDgLine2d::desc(), graphicRecord(3, 116, 116, 5));
  const OdDgByteArray before = target->recordBytes();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(odDgReadAllFields(*target, filerOver(c.block).get()), OdError);
    EXPECT_EQ(target->recordBytes(), before);
  }
}

TEST_F(DgUndo, RecordingSuspensionsAreAlwaysRestored)
{
  OdDgUndoRecorder undo;
  // A restore with no suspension to match throws and leaves recording switched on.
  EXPECT_THROW(undo.restore(), OdError);
  EXPECT_TRUE(undo.isRecording());
  try
  {
    // The suspension ends in its destructor, so stack unwinding after the throw below switches
    // recording back on without an explicit restore.
    OdDgUndoSuspension quiet(undo);
    EXPECT_FALSE(undo.isRecording());
    throw std::runtime_error("an operation failed half way");
  }
  catch (const std::runtime_error&)
  {
  }
  EXPECT_TRUE(undo.isRecording());
  EXPECT_EQ(undo.suspensionDepth(), 0u);

  // A stub on the stack stands in for a database entry. Element and stub are linked both ways by
  // hand: the id points at the stub, and the stub holds the element.
  OdDgElementStub stub;
  OdDgElementPtr e = loadRecord(OdDgLine2d::desc(), graphicRecord(3, 108, 108, 9));
  e->setElementId(OdDgElementId(&stub));
  stub.object = e.get();
  {
    OdDgUndoSuspension quiet(undo);
    // Suspension affects only the recording: the erase itself still succeeds and sets the stub's
    // flag, while the recorder stays empty.
    EXPECT_EQ(odDgEraseElement(*e, true, &undo), eOk);
  }
  EXPECT_EQ(undo.size(), 0u);
  EXPECT_TRUE(stub.hasFlag(OdDgStubFlags::kErased));
  EXPECT_EQ(odDgEraseElement(*e, true, &undo), eOk);       // already erased: nothing recorded
  EXPECT_EQ(undo.size(), 0u);
  // An element without an id has no stub to mark as erased, so the call reports eNoDatabase.
  OdDgElementPtr loose = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  EXPECT_EQ(odDgEraseElement(*loose, true, &undo), eNoDatabase);
  // Locals are destroyed in reverse order, e before stub. Dropping the stub's reference here lets
  // the element go while the stub its id points to still exists.
  stub.object.release();
}

TEST_F(DgUndo, UndoingEraseAndHandOverRestoresTheRecordBytes)
{
  const std::string path = v8Folder() + "/mspython/tags.dgn";
  if (!fileExists(path))
    GTEST_SKIP() << path << " is absent";
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path));
  struct Before
  {
    OdDgElementId id;
    OdDgByteArray record, xattr;
    OdRxClass* cls;
    std::size_t children;
  };
  // Everything to be compared after the undo is copied now, before the first change. Models are
  // left out, so they stay in place throughout.
  std::vector<Before> before;
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (e.get() && !dynamic_cast<OdDgModel*>(e.get()))
      before.push_back(Before{e->elementId(), e->recordBytes(), e->xAttributeSet(), e->isA(), e->childIds().size()});
  });
  ASSERT_FALSE(before.empty());
  // Tags associated with a host: each drops its association when the host
  // goes, a change the same recorder keeps.
  std::vector<OdDgElementId> associated;
  for (const Before& b : before)
    if (OdDgTagElementPtr t = OdDgTagElement::cast(b.id.openObject().get()))
      if (!t->getAssociatedElementId().isNull())
        associated.push_back(b.id);

  OdDgUndoRecorder undo;
  for (const Before& b : before)
  {
    OdDgElementPtr e = b.id.openObject();
    ASSERT_TRUE(e.get());
    // A changed copy takes the element's place, then the element is erased.
    OdDgElementPtr replacement = OdDgElement::cast(b.cls->create().get());
    replacement->copyRecordFrom(*e);
    // The replacement must not carry an id of its own: the hand-over moves the id of e to it,
    // which leaves e with a null id.
    replacement->setElementId(OdDgElementId());
    // The new colour and the emptied X-attributes make the replacement differ from the original,
    // so an undo that brought back the wrong object or data would fail the byte comparison.
    replacement->setColorIndex(200);
    replacement->setXAttributeSet(OdDgByteArray());
    odDgHandOver(*e, *replacement, &undo);
    EXPECT_TRUE(e->elementId().isNull());
    EXPECT_EQ(b.id.openObject().get(), replacement.get());
    ASSERT_EQ(odDgEraseElement(*replacement, true, &undo), eOk);
    EXPECT_TRUE(b.id.isErased());
  }
  // The tags themselves are erased by now, so they are opened with true to reach them.
  for (const OdDgElementId& id : associated)
    EXPECT_TRUE(OdDgTagElement::cast(id.openObject(true).get())->getAssociatedElementId().isNull());
  // Two entries per element, one for the hand-over and one for the erase, plus one for each
  // dropped association. Ten elements with three associated tags would give 23.
  EXPECT_EQ(undo.size(), 2 * before.size() + associated.size());
  undo.undoAll();
  EXPECT_EQ(undo.size(), 0u);
  EXPECT_TRUE(undo.isRecording());
  for (const Before& b : before)
  {
    SCOPED_TRACE(b.id.getHandle());
    EXPECT_FALSE(b.id.isErased());
    OdDgElementPtr e = b.id.openObject();
    ASSERT_TRUE(e.get());
    EXPECT_EQ(e->isA(), b.cls);
    EXPECT_EQ(e->recordBytes(), b.record);
    EXPECT_EQ(e->xAttributeSet(), b.xattr);
    EXPECT_EQ(e->childIds().size(), b.children);
    EXPECT_EQ(e->elementId(), b.id);
  }
  for (const OdDgElementId& id : associated)
    EXPECT_FALSE(OdDgTagElement::cast(id.openObject().get())->getAssociatedElementId().isNull());
}

TEST(DgUndoExtents, UndoneErasesMarkTheOwnersExtentsStale)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgModelPtr model = OdDgModel::createObject();
  // The lines get different owners: one belongs to the model, one to the shared cell definition,
  // and the last has none.
  const OdDgElementId modelId = db->addElement(model.get(), 0x9000);
  OdDgElementPtr def = OdDgElement::cast(OdDgSharedCellDefinition::desc()->create().get());
  const OdDgElementId defId = db->addElement(def.get(), 0x9001);
  OdDgElementPtr inModel = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  OdDgElementPtr inDef = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  OdDgElementPtr loose = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  db->addElement(inModel.get(), 0x9002, modelId);
  db->addElement(inDef.get(), 0x9003, defId);
  db->addElement(loose.get(), 0x9004);

  OdDgUndoRecorder undo;
  ASSERT_EQ(odDgEraseElement(*inModel, true, &undo), eOk);
  ASSERT_EQ(odDgEraseElement(*inDef, true, &undo), eOk);
  ASSERT_EQ(odDgEraseElement(*loose, true, &undo), eOk);
  // The erases may have set these flags already. Clearing them here means that a true value after
  // undoAll comes from the undo.
  model->setContentChanged(false);
  model->setExtentsStale(false);
  undo.undoAll();
  EXPECT_FALSE(inModel->elementId().isErased());
  EXPECT_TRUE(model->isContentChanged());
  EXPECT_TRUE(model->areExtentsStale());
  EXPECT_TRUE(def->areExtentsStale());
  EXPECT_FALSE(loose->areExtentsStale());
  // No owner, or one that does not open: nothing happens.
  odDgInvalidateOwnerExtents(OdDgElementId());
}
