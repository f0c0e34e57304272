// Clones within and between DGN databases: what elements name is reported
// and mapped, the passes run in their order and tell the reactors, clones
// find their place, and handles that did not come along are not carried
// into a database they do not belong to.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <unistd.h>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "registry/DgRegistryClasses.h"
#include "cloning/DgCloneFilers.h"
#include "remapping/DgCloneRemap.h"
#include "linkages/DgHatchPatternKinds.h"
#include "linkages/DgValueLinkages.h"
#include "geometry/DgColorTableElement.h"
#include "database/DgHostAppServices.h"
#include "storage/DgIdMapping.h"
#include "module/DgModule.h"
#include "OdAnsiString.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgMultilineStyle.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextTableClasses.h"
#include "dimensions/DgDimStyleRecord.h"
#include "database/DgRxEvent.h"
#include "record/DgXAttributes.h"
#include "extensions/DgExtensionClasses.h"
#include "extensions/DgNamedControls.h"
#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelMaskGroupElement.h"
#include "geometry/DgLinearElements.h"
#include "references/DgRasterComponentElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "models/DgViewClasses.h"
#include "elements/DgElementCopy.h"
#include "references/DgReferenceAttachment.h"
#include "geometry/DgMultilineElements.h"

namespace
{
// Turns an outcome into a value: the code of the OdError that f throws, or eOk when f returns.
// Success and refusal can then stand in one table of cases and be compared by one EXPECT_EQ.
// Another type of exception is not caught here and ends the test as a failure.
OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

// Keeps the order of the notifications as well as their number, because each override appends its
// own name to one list. The arguments are dropped, so the log does not tell which database or
// mapping an event was about. Tests that look at a second operation clear the log first.
struct CloneLog : OdDgRxEventReactor
{
  std::vector<std::string> log;
  void wblockStarting(OdDgDatabase*, OdDgIdMapping*) override { log.push_back("wblockStarting"); }
  void cloneStarting(OdDgDatabase*, OdDgIdMapping*) override { log.push_back("cloneStarting"); }
  void translationStarting(OdDgIdMapping*) override { log.push_back("translationStarting"); }
  void cloneAborted(OdDgIdMapping*) override { log.push_back("cloneAborted"); }
  void cloneEnded(OdDgIdMapping*) override { log.push_back("cloneEnded"); }
};
using Log = std::vector<std::string>;

// Writes the low byte first: 10003, which is 0x2713, becomes 0x13 0x27. The vector must already
// reach at + 2 bytes, since indexing does not grow it.
void putU16(std::vector<OdUInt8>& b, std::size_t at, OdUInt16 v)
{
  b[at] = static_cast<OdUInt8>(v);
  b[at + 1] = static_cast<OdUInt8>(v >> 8);
}
// Same byte order as putU16, over eight bytes: byte i takes the bits from 8 * i up. getU64 below
// is the inverse.
void putU64(std::vector<OdUInt8>& b, std::size_t at, OdUInt64 v)
{
  for (int i = 0; i < 8; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<OdUInt8>(v >> (8 * i));
}
// Reads back what putU64 wrote. It starts at the highest byte, at + 7, and shifts each lower one
// in behind it, so 2C 01 followed by six zero bytes gives 0x012C, or 300. The caller has to make
// sure that at + 8 bytes exist.
OdUInt64 getU64(const OdDgLinkageBytes& b, std::size_t at)
{
  OdUInt64 v = 0;
  for (int i = 7; i >= 0; --i)
    v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

// Dependency linkage data (after its header): element-id roots.
std::vector<OdUInt8> dependencyOn(const std::vector<OdUInt64>& handles)
{
  // An 8-byte head and 8 bytes for each handle, so two handles give 24 bytes. Offsets count from
  // the start of this data. In a stored linkage the header stands in front, which moves everything
  // by 4: the first handle is written at 8 here and read at 12 by the tests.
  std::vector<OdUInt8> d(8 + 8 * handles.size(), 0);
  putU16(d, 0, 10003);
  // Bits 8 and 9 of this word are the option and the four bits from 10 up are the root type. The
  // option must not be 0 here, because a dependency linkage with option 0 does not travel with a
  // clone and there would be nothing to check.
  putU16(d, 4, 1 << 8);            // option 1, root type 0 (element ids)
  putU16(d, 6, static_cast<OdUInt16>(handles.size()));
  for (std::size_t i = 0; i < handles.size(); ++i)
    putU64(d, 8 + 8 * i, handles[i]);
  return d;
}

// Reference attach path linkage data: two values, a count, the handles.
std::vector<OdUInt8> attachPath(const std::vector<OdUInt64>& handles)
{
  // The first eight bytes stay zero, the count stands at 8 and the handles begin at 12. With the
  // 4-byte header of a stored linkage in front, the first handle is then read at 16.
  std::vector<OdUInt8> d(12 + 8 * handles.size(), 0);
  // The count is written as one byte, so this helper describes paths of at most 255 handles.
  d[8] = static_cast<OdUInt8>(handles.size());
  for (std::size_t i = 0; i < handles.size(); ++i)
    putU64(d, 12 + 8 * i, handles[i]);
  return d;
}

// Gives each test two freshly initialized databases under one set of host services, plus helpers
// that fill them. gtest builds a new fixture object per test, so handles, entry ids and palettes
// changed by one test do not reach the next.
class Cloning : public ::testing::Test
{
protected:
  void SetUp() override
  {
    source = services->createDatabase();
    source->initialize();
    target = services->createDatabase();
    target->initialize();
    // The helpers and many tests take modelAt(0) without checking it. A fatal failure in SetUp
    // keeps the test body from running, so the bodies may rely on a first model in both databases.
    ASSERT_GT(source->numModels(), 0u);
    ASSERT_GT(target->numModels(), 0u);
  }
  void TearDown() override
  {
    // The reactor is set only in tests that called listen(). It has to be taken off the event
    // object while the fixture's members still exist, and TearDown runs before they are destroyed.
    if (reactor.get())
      odDgRxEvent()->removeReactor(reactor.get());
  }
  // Called at the start of the tests that compare the event log. Events fired before this call are
  // not recorded.
  void listen()
  {
    // OdRxObjectImpl supplies the reference counting that CloneLog itself leaves open. The new
    // object already carries one reference, and kOdRxAttach takes that one over instead of adding
    // a second, which would keep the object from being freed.
    reactor = OdSmartPtr<CloneLog>(new OdRxObjectImpl<CloneLog>(), kOdRxAttach);
    odDgRxEvent()->addReactor(reactor.get());
  }
  // A line in the first model of `db`.
  OdDgElementPtr lineIn(OdDgDatabase* db)
  {
    // The line gets no geometry. The tests that use it care about its identity, its owner, its
    // handle and what is attached to it.
    OdDgModel* model = db->modelAt(0);
    OdDgElementPtr line = OdDgElement::cast(OdDgLine3d::desc()->create().get());
    const OdDgElementId id = db->addElement(line.get(), 0, model->elementId());
    // The link between model and element has two sides: addElement was given the model as owner,
    // and the model has to list the id as well. Tests count this list before and after a clone to
    // see whether a copy was placed.
    model->graphicElementIds().push_back(id);
    return line;
  }
  // The two clones that copy `copied` from the source into the target: a
  // wblock into `owner`, and the element clone. Each answers the copy of
  // `sought` (null when it made none).
  struct Way
  {
    // Shown through SCOPED_TRACE, so that a failure inside the loop tells which of the two clones
    // it came from.
    const char* name;
    // The clone runs when this is called, not when the list of ways is built. The two ways
    // therefore run one after the other against the same target, and the second meets whatever the
    // first left there.
    std::function<OdDgElementId()> copy;
  };
  // The lambdas hold pointers to the copied element and to the owner, and use the fixture through
  // this. All three must still exist when copy is called. The sought id is held by value.
  std::vector<Way> bothWays(const OdDgElement& copied, OdDgElement* owner, const OdDgElementId& sought)
  {
    // A pointer is taken because [=] would capture the reference parameter by copying the element
    // it refers to.
    const OdDgElement* from = &copied;
    return {
      {"wblock clone",
       [=] {
         // A new mapping for each call, so the lookup below can find only pairs made by this very
         // clone.
         OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
         target->wblockCloneObjects(source.get(), {from->elementId()}, owner, mapping.get());
         // The pair goes in with just its key. A successful lookup fills in the rest, and the
         // copy's id is then in value.
         OdDgIdPair pair(sought);
         return mapping->lookup(pair) ? pair.value : OdDgElementId();
       }},
      {"element clone",
       [=] {
         // This way uses neither an owner nor an OdDgIdMapping: the map is bound to the target
         // database and is itself asked for the copy afterwards.
         OdDgCloneIdMap map(target.get());
         odDgWblockClone(*from, map);
         return map.lookup(sought);
       }},
    };
  }
  // A named level filter with `entry` in the filter table of `db`.
  static OdDgLevelFilterTableRecordPtr filterIn(OdDgDatabase* db, const char* name, OdUInt32 entry)
  {
    // Name and entry id are set before the record joins its table. The tests rely on the number
    // they ask for, 21 or 37 for instance, being the one the record keeps.
    OdDgLevelFilterTableRecordPtr f = OdDgLevelFilterTableRecord::createObject();
    f->setName(OdString(name));
    f->setEntryId(entry);
    db->addElement(f.get(), 0);
    odDgAppendTableRecord(db->getLevelFilterTableId().openObject().get(), f.get());
    return f;
  }
  // A reference attachment in the first model of `db`, with a level table
  // of its own in `levels`.
  OdDgElementPtr attachmentIn(OdDgDatabase* db, OdDgElementPtr& levels)
  {
    OdDgModel* model = db->modelAt(0);
    OdDgElementPtr attachment = OdDgElement::cast(OdDgReferenceAttachmentHeader::desc()->create().get());
    model->graphicElementIds().push_back(db->addElement(attachment.get(), 0, model->elementId()));
    // The level table is requested by the attachment's id, so the attachment must have been added
    // to the database first. The table comes back through the parameter.
    db->getOrCreateReferenceLevelTable(attachment->elementId(), levels);
    return attachment;
  }
  // The caller chooses both name and number. That lets a test give one name different numbers in
  // the two databases, or one number different names, which is what tells mapping by name from
  // copying the number.
  OdDgElementId levelIn(OdDgDatabase* db, const char* name, OdUInt32 entryId)
  {
    OdDgLevelTablePtr table = db->getLevelTable(kDgOpenForWrite);
    // This smart pointer keeps the new record alive while the cast pointer made from it is handed
    // to add().
    OdDgElementPtr level = odDgCreateLevelRecord(OdString(name), entryId);
    return table->add(OdDgLevelTableRecord::cast(level.get()).get());
  }

  // Declared first, so it is constructed before the services and the databases and destroyed after
  // them, members being destroyed in reverse order of declaration. Moving it further down would
  // change that.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr source, target;
  OdSmartPtr<CloneLog> reactor;
};
} // namespace

TEST_F(Cloning, CollectionReportsWhatEntryIdsAndHandlesNameExceptReservedValues)
{
  const OdDgElementId walls = levelIn(source.get(), "Walls", 300);
  // The argument is the clone context. 11 is also what a wblock gives to a mapping created without
  // one, as the test of the pass order checks.
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  // Uses a new filer for each question, so the answer holds what this one collect call reported
  // and nothing from earlier ones.
  auto queued = [&](const std::function<void(OdDgFiler*)>& collect) {
    OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(mapping.get());
    collect(filer.get());
    return filer->queue();
  };
  OdDgDatabase* db = source.get();
  using Ids = std::vector<OdDgElementId>;
  // Four cases of one function: number 300 exists and its record is queued, 301 exists nowhere,
  // and a missing filer or a missing database ends the call quietly. In the third line the lambda
  // ignores its filer and passes null, so the empty queue shows that the call returned without
  // reporting elsewhere.
  EXPECT_EQ(queued([&](OdDgFiler* f) { OdDgDatabase::collectLevelForClone(300, db, f); }), Ids{walls});
  EXPECT_EQ(queued([&](OdDgFiler* f) { OdDgDatabase::collectLevelForClone(301, db, f); }), Ids{});
  EXPECT_EQ(queued([&](OdDgFiler*) { OdDgDatabase::collectLevelForClone(300, db, nullptr); }), Ids{});
  EXPECT_EQ(queued([&](OdDgFiler* f) { OdDgDatabase::collectLevelForClone(300, nullptr, f); }), Ids{});
  // Built-in line codes, by-cell and by-level name no record; other values
  // (the high bit set included) are looked up and here find none.
  for (OdUInt32 style : {0u, 7u, 0x7FFFFFFEu, 0x7FFFFFFFu, 8u, 0x80000000u})
    EXPECT_EQ(queued([&](OdDgFiler* f) { OdDgDatabase::collectLineStyleForClone(style, db, f); }), Ids{}) << style;
  // Number 0 of fonts and styles names nothing.
  EXPECT_EQ(queued([&](OdDgFiler* f) {
              // The four calls share one filer, so a report by any one of them would already make
              // the comparison fail.
              OdDgDatabase::collectFontForClone(0, db, f);
              OdDgDatabase::collectTextStyleForClone(0, db, f);
              OdDgDatabase::collectDimStyleForClone(0, db, f);
              OdDgDatabase::collectMultilineStyleForClone(0, db, f);
            }),
            Ids{});

  OdDgElementPtr line = lineIn(source.get());
  const OdUInt64 h = line->elementId().getHandle();
  OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(mapping.get());
  // Without a database and a filer the handle alone decides the answer: a nonzero one counts as a
  // reference and gives true, 0 gives false. With a database the handle must also lead to an
  // element, which the large value below does not.
  EXPECT_TRUE(OdDgDatabase::collectElementByHandle(5, nullptr, nullptr));
  EXPECT_FALSE(OdDgDatabase::collectElementByHandle(0, nullptr, nullptr));
  EXPECT_FALSE(OdDgDatabase::collectElementByHandle(0, db, filer.get()));
  EXPECT_FALSE(OdDgDatabase::collectElementByHandle(0x7FFFFFFF0ull, db, filer.get()));
  // The two refused calls used this same filer. Checking it here makes sure that the single entry
  // expected below comes from the last call.
  EXPECT_TRUE(filer->queue().empty());
  EXPECT_TRUE(OdDgDatabase::collectElementByHandle(h, db, filer.get()));
  EXPECT_EQ(filer->queue(), Ids{line->elementId()});
}

TEST_F(Cloning, EntryIdsMapToTheirClonesAndStayWhenNotCloned)
{
  // The same name under two numbers, 300 in the source and 500 in the target, so a mapped answer
  // cannot be mistaken for the number carried over.
  const OdDgElementId walls = levelIn(source.get(), "Walls", 300);
  const OdDgElementId there = levelIn(target.get(), "Walls", 500);
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(source.get());
  mapping->setDestinationDatabase(target.get());
  EXPECT_EQ(OdDgDatabase::remapLevelEntryId(300, mapping.get()), 300u);    // not cloned
  // The pair is entered by hand, so no clone runs. The remap then goes from 300 to the source's
  // record, from there through the pair to the target's record, and answers that record's number,
  // 500.
  mapping->assign(OdDgIdPair(walls, there, true));
  EXPECT_EQ(OdDgDatabase::remapLevelEntryId(300, mapping.get()), 500u);
  EXPECT_EQ(OdDgDatabase::remapLevelEntryId(999, mapping.get()), 999u);    // no such level
  // Without a mapping there is nothing to look in, and the number comes back as it went in.
  EXPECT_EQ(OdDgDatabase::remapLevelEntryId(300, nullptr), 300u);
  // A pair that names a record of another kind is a broken mapping.
  mapping->assign(OdDgIdPair(walls, target->getFontTableId(), true));
  // The new pair has replaced the earlier one for the same key. The number still leads to a level
  // in the source, but its partner is a font table, so the remap throws instead of answering with
  // some number.
  EXPECT_EQ(codeOf([&] { OdDgDatabase::remapLevelEntryId(300, mapping.get()); }), eNotThatKindOfClass);

  // Handles: the clone's handle; unmapped ones stay, or become 0 on demand.
  OdDgElementPtr line = lineIn(source.get());
  // Not a clone at all, just another line in the target. The pair assigned further down is what
  // makes it stand for the source's line.
  OdDgElementPtr copy = lineIn(target.get());
  const OdUInt64 h = line->elementId().getHandle();
  // The last argument matters for handles without a pair: false gives the handle back, true gives
  // 0. Once the pair exists, the copy's handle is the answer.
  EXPECT_EQ(source->remapElementHandle(h, mapping.get(), false), h);
  EXPECT_EQ(source->remapElementHandle(h, mapping.get(), true), 0u);
  mapping->assign(OdDgIdPair(line->elementId(), copy->elementId(), true));
  EXPECT_EQ(source->remapElementHandle(h, mapping.get(), true), copy->elementId().getHandle());
}

// A model added through the model table is found by its entry id like the
// file's own models, so references to it follow its clone.
TEST_F(Cloning, ModelEntryIdsOfModelsInTheModelTableMapToTheirClones)
{
  // The model joins through the model table instead of being one that the database set up itself.
  // Its entry id is set first because the lookups below go by that number.
  auto tableModel = [](OdDgDatabase* db, OdUInt32 entryId) {
    OdDgModelPtr m = OdDgModel::createObject();
    m->setEntryId(entryId);
    db->addElement(m.get(), 0);
    db->getModelTable()->add(m->elementId());
    return m;
  };
  OdDgModelPtr added = tableModel(source.get(), 7);
  OdDgModelPtr clone = tableModel(target.get(), 9);
  // The remap starts from a number, so the source has to find the added model by it. Without this
  // the unchanged 7 expected below would also come out for a model that is not found.
  ASSERT_EQ(source->findByEntryId(7), added.get());
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(source.get());
  mapping->setDestinationDatabase(target.get());
  EXPECT_EQ(OdDgDatabase::remapModelEntryId(7, mapping.get()), 7u);    // not cloned
  mapping->assign(OdDgIdPair(added->elementId(), clone->elementId(), true));
  EXPECT_EQ(OdDgDatabase::remapModelEntryId(7, mapping.get()), 9u);
  EXPECT_EQ(OdDgDatabase::remapModelEntryId(8, mapping.get()), 8u);    // no such model
}

TEST_F(Cloning, PaletteColoursMapToTheNearestAndSpecialValuesStay)
{
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(source.get());
  mapping->setDestinationDatabase(target.get());
  // Fills the mapping's 256 entries from the palettes as they are now. The map is not live: after
  // a palette has changed it must be built again, as is done at the end of this test.
  OdDgDatabase::buildCloneColorMap(mapping.get());
  // Same palette on both sides: each index maps to the first index of its colour.
  const std::vector<OdUInt32> palette = OdDgColorTable::currentPalette(source.get());
  ASSERT_EQ(palette.size(), 256u);
  ASSERT_EQ(mapping->colorMap().size(), 256u);
  for (OdUInt32 i = 0; i < 256; ++i)
  {
    // A palette may hold one colour several times. If indexes 4 and 9 had the same colour, both
    // would have to map to 4.
    const OdUInt32 first =
        static_cast<OdUInt32>(std::find(palette.begin(), palette.end(), palette[i]) - palette.begin());
    EXPECT_EQ(mapping->colorMap()[i], first) << i;
  }
  // A palette index follows the map, while the host allows it.
  mapping->colorMap()[3] = 40;
  EXPECT_EQ(OdDgDatabase::remapColorIndex(3, mapping.get()), 40u);
  // With the host's flag off, the index comes back without a look at the map. The flag sits in the
  // services object shared by this test's databases, so it is switched on again before the
  // remaining checks.
  services->setFlagSetting2(false);
  EXPECT_EQ(OdDgDatabase::remapColorIndex(3, mapping.get()), 3u);
  services->setFlagSetting2(true);
  // These two values lie outside the 256 entries of the map and must come back before it is
  // indexed.
  for (OdUInt32 special : {0xFFFFFFFEu, 0xFFFFFFFFu})
    EXPECT_EQ(OdDgDatabase::remapColorIndex(special, mapping.get()), special);
  // A true colour is carried by value into the destination's table.
  const OdUInt32 rgb = 0x123456;
  const OdUInt32 mine = OdDgColorTable::getColorIndexByRGB(source.get(), rgb);
  // Indexes from 256 up stand for colours outside the palette. A smaller index would be sent
  // through the palette map, and the value-carrying path would go unchecked.
  ASSERT_GE(mine, 256u);
  const OdUInt32 theirs = OdDgDatabase::remapColorIndex(mine, mapping.get());
  ASSERT_GE(theirs, 256u);
  // The colours are compared and not the indexes, because each database numbers such colours in
  // its own table.
  EXPECT_EQ(OdDgColorTable::lookupRGB(target.get(), theirs), rgb);

  // Palettes that differ: the nearest colour by weighted distance.
  OdSmartPtr<OdDgColorTable> table = target->getColorTable(kDgOpenForWrite);
  ASSERT_FALSE(table.isNull());
  // Black everywhere except at 5 and 9. A colour from the source therefore has three distinct
  // candidates, and black is found first at index 0.
  std::vector<OdUInt32> other(256, 0x000000);
  other[5] = 0x0000FE;   // near pure red (red in the low byte)
  other[9] = 0xFF0000;   // pure blue
  table->setPalette(other);
  std::vector<OdUInt32> red(256, 0);
  OdSmartPtr<OdDgColorTable> sourceTable = source->getColorTable(kDgOpenForWrite);
  // Index 1 is pure red and differs from entry 5 of the target by 1 in the red channel. Index 2 is
  // blue 240 and lies 15 from the pure blue at entry 9 but 240 from black. Index 0 is black and
  // has an exact match at 0.
  red[1] = 0x0000FF;
  red[2] = 0xF00000;
  sourceTable->setPalette(red);
  OdDgDatabase::buildCloneColorMap(mapping.get());
  EXPECT_EQ(mapping->colorMap()[1], 5u);
  EXPECT_EQ(mapping->colorMap()[2], 9u);
  EXPECT_EQ(mapping->colorMap()[0], 0u);
}

TEST_F(Cloning, ContainsCloneIdComparesIds)
{
  // Both lines are of the same kind and in the same database, so the id is what tells them apart.
  OdDgElementPtr a = lineIn(source.get()), b = lineIn(source.get());
  const std::vector<OdDgElementId> ids{a->elementId()};
  EXPECT_TRUE(OdDgDatabase::containsCloneId(ids, a.get()));
  EXPECT_FALSE(OdDgDatabase::containsCloneId(ids, b.get()));
  // No element is in no list: a null pointer answers false instead of being dereferenced.
  EXPECT_FALSE(OdDgDatabase::containsCloneId(ids, nullptr));
}

TEST_F(Cloning, WblockCloneRunsItsPassesInOrderAndStartsOncePerMapping)
{
  listen();
  OdDgModel* model = target->modelAt(0);
  OdDgElementPtr first = lineIn(source.get()), second = lineIn(source.get());
  // Created without a context on purpose. The wblock sets it to 11, which is checked below.
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  // Taken before the first call. Both that call, which must not place anything, and the finishing
  // one are measured against it.
  const std::size_t before = model->graphicElementIds().size();
  // Deferred: the clones exist, unplaced; the transaction stays open.
  target->wblockCloneObjects(source.get(), {first->elementId()}, model->elementId(), mapping.get(), 1, true);
  // Cloning has begun but nothing has been translated, so the two later events are still missing.
  // They arrive with the finishing call.
  EXPECT_EQ(reactor->log, (Log{"cloneStarting", "wblockStarting"}));
  EXPECT_EQ(mapping->cloneContext(), 11);
  EXPECT_EQ(target->activeTransactionCount(), 1u);
  EXPECT_EQ(model->graphicElementIds().size(), before);
  // The source's model was paired with the new owner before cloning.
  OdDgIdPair owner(source->modelAt(0)->elementId());
  ASSERT_TRUE(mapping->lookup(owner));
  EXPECT_EQ(owner.value, model->elementId());
  EXPECT_FALSE(owner.cloned);
  EXPECT_TRUE(owner.ownerTranslated);

  // The finishing call places both clones and closes the one transaction.
  reactor->log.clear();
  // The deferral argument is left at its default, so this call also finishes what the first one
  // began. The mapping has already started, hence there is no second pair of starting events.
  target->wblockCloneObjects(source.get(), {second->elementId()}, model->elementId(), mapping.get());
  EXPECT_EQ(reactor->log, (Log{"translationStarting", "cloneEnded"}));
  EXPECT_EQ(target->activeTransactionCount(), 0u);
  // Two more and not one: the clone of the first line was waiting unplaced in the mapping and is
  // placed together with the second.
  ASSERT_EQ(model->graphicElementIds().size(), before + 2);
  for (const OdDgElementPtr& e : {first, second})
  {
    OdDgIdPair pair(e->elementId());
    ASSERT_TRUE(mapping->lookup(pair));
    EXPECT_TRUE(pair.cloned);
    EXPECT_TRUE(pair.ownerTranslated);
    EXPECT_EQ(pair.value.database(), target.get());
    OdDgElementPtr clone = pair.value.openObject();
    EXPECT_EQ(clone->ownerId(), model->elementId());
    EXPECT_TRUE(clone->recordFlags() & OdDgRecordFlags::kCloneMark);
  }

  // Another finished call with the same mapping opens its own transaction
  // again and closes it: none is left open, none ended twice.
  reactor->log.clear();
  OdDgElementPtr third = lineIn(source.get());
  target->wblockCloneObjects(source.get(), {third->elementId()}, model->elementId(), mapping.get());
  EXPECT_EQ(reactor->log, (Log{"translationStarting", "cloneEnded"}));
  EXPECT_EQ(target->activeTransactionCount(), 0u);

  // A source other than the mapping's: refused before anything starts.
  reactor->log.clear();
  // The mapping remembers the source of its first call. The id list is empty, so the refusal can
  // only be about the database passed as source.
  EXPECT_EQ(codeOf([&] { target->wblockCloneObjects(target.get(), {}, model->elementId(), mapping.get()); }),
            eWrongDatabase);
  // No cloneAborted either, since there was no cloneStarting to match it.
  EXPECT_TRUE(reactor->log.empty());
}

// Called on the source, a deep clone lands in an owner of another database
// under the rules of that database's clone.
TEST_F(Cloning, ADeepCloneCalledOnTheSourceFillsAnOwnerOfAnotherDatabase)
{
  OdDgModel* model = target->modelAt(0);
  OdDgElementPtr line = lineIn(source.get());
  // One success and four refusals of the same call. Modes 0 and 6 lie on either side of 1 to 5,
  // the modes that the other tests pass.
  const struct
  {
    const char* what;
    OdDgElement* owner;
    int mode;
    OdResult code;
  } cases[] = {{"a model of the destination", model, 1, eOk},
               {"mode 0", model, 0, eInvalidInput},
               {"mode 6", model, 6, eInvalidInput},
               {"an owner outside the destination", source->modelAt(0), 1, eWrongDatabase},
               {"no owner", nullptr, 1, eOwnerNotSet}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
    // The destination must be set before the call. It is what sends a clone started on the source
    // into the other database, and what the owner in each case is held against.
    mapping->setDestinationDatabase(target.get());
    const std::size_t before = model->graphicElementIds().size();
    EXPECT_EQ(c.code, codeOf([&] { source->deepCloneObjects({line->elementId()}, c.owner, mapping.get(), c.mode); }));
    OdDgIdPair pair(line->elementId());
    // The lookup alone would not do: a pair may exist without a copy behind it, so it must also be
    // marked cloned and have a value.
    const bool copied = mapping->lookup(pair) && pair.cloned && !pair.value.isNull();
    // Works in both directions: a success must have made a copy, and a refused call must not have
    // left one in the mapping.
    EXPECT_EQ(c.code == eOk, copied);
    EXPECT_EQ(before + (c.code == eOk ? 1u : 0u), model->graphicElementIds().size());
    if (copied)
    {
      EXPECT_EQ(target.get(), pair.value.database());
      EXPECT_EQ(model->elementId(), pair.value.openObject()->ownerId());
    }
  }
}

TEST_F(Cloning, AFailedCloneAbortsItsTransactionAndTellsTheReactors)
{
  listen();
  OdDgModel* model = target->modelAt(0);
  OdDgElementPtr line = lineIn(source.get());
  // Lives in the target although it is passed along as if it came from the source. It stands
  // second in the list, so the line before it has been cloned by the time the error is found.
  OdDgElementPtr stranger = lineIn(target.get());
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  const std::size_t before = model->graphicElementIds().size();
  EXPECT_EQ(codeOf([&] {
              target->wblockCloneObjects(source.get(), {line->elementId(), stranger->elementId()},
                                         model->elementId(), mapping.get());
            }),
            eWrongDatabase);
  // The abort comes where translationStarting would otherwise stand. Reactors that heard a start
  // therefore hear an end as well.
  EXPECT_EQ(reactor->log, (Log{"cloneStarting", "wblockStarting", "cloneAborted"}));
  EXPECT_EQ(target->activeTransactionCount(), 0u);
  EXPECT_EQ(model->graphicElementIds().size(), before);
  OdDgIdPair pair(line->elementId());
  ASSERT_TRUE(mapping->lookup(pair));
  // The mapping still holds the pair after the abort, but its value is an erased element. Code
  // that reads a mapping after a failure has to look at isErased() and not just at the lookup's
  // answer.
  EXPECT_TRUE(pair.value.isErased());
  // The same mapping clones again, in a transaction of its own.
  target->wblockCloneObjects(source.get(), {line->elementId()}, model->elementId(), mapping.get());
  // The pair left by the failed call does not count as a finished clone: the line is cloned anew
  // and this time reaches the model.
  EXPECT_EQ(target->activeTransactionCount(), 0u);
  EXPECT_EQ(model->graphicElementIds().size(), before + 1);
}

TEST_F(Cloning, DeepCloneWithDeferredTranslationFinishesOnTheNextCall)
{
  listen();
  OdDgModel* model = source->modelAt(0);
  OdDgElementPtr line = lineIn(source.get());
  // The original line is already in the list and counted here, as source and destination are the
  // same model.
  const std::size_t before = model->graphicElementIds().size();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  // The final argument true puts off the translation. As with the deferred wblock, the clone
  // exists, the model does not list it yet and one transaction stays open.
  source->deepCloneInDatabase(source.get(), {line->elementId()}, model->elementId(), mapping.get(), true);
  // A plain deep clone is not announced as a wblock, so one event stands here where the wblock
  // logs two.
  EXPECT_EQ(reactor->log, (Log{"cloneStarting"}));
  EXPECT_EQ(source->activeTransactionCount(), 1u);
  EXPECT_EQ(mapping->originDatabase(), source.get());
  // The next call with the same mapping: the element is not cloned twice.
  source->deepCloneInDatabase(source.get(), {line->elementId()}, model->elementId(), mapping.get(), false);
  EXPECT_EQ(reactor->log, (Log{"cloneStarting", "translationStarting", "cloneEnded"}));
  EXPECT_EQ(source->activeTransactionCount(), 0u);
  // One more and not two, although the line was passed twice: the second call found it in the
  // mapping and just placed the clone that was waiting.
  ASSERT_EQ(model->graphicElementIds().size(), before + 1);
  OdDgIdPair pair(line->elementId());
  ASSERT_TRUE(mapping->lookup(pair));
  EXPECT_EQ(model->graphicElementIds().back(), pair.value);
  EXPECT_TRUE(pair.value.openObject()->recordFlags() & OdDgRecordFlags::kCloneMark);

  // Refusals come before anything starts.
  reactor->log.clear();
  // A mapping without any history, so that the next two refusals can only come from the owner:
  // first a null one, then one that lies in another database.
  OdDgIdMappingPtr fresh = OdDgIdMapping::createObject();
  const std::vector<OdDgElementId> ids{line->elementId()};
  EXPECT_EQ(codeOf([&] { source->deepCloneInDatabase(source.get(), ids, OdDgElementId(), fresh.get(), false); }),
            eOwnerNotSet);
  EXPECT_EQ(codeOf([&] {
              source->deepCloneInDatabase(source.get(), ids, target->modelAt(0)->elementId(), fresh.get(), false);
            }),
            eWrongDatabase);
  // Here the owner fits the database. What does not fit are the ids and the mapping, both of which
  // belong to the source.
  EXPECT_EQ(codeOf([&] { target->deepCloneInDatabase(target.get(), ids, target->modelAt(0)->elementId(),
                                                     mapping.get(), false); }),
            eWrongDatabase);
  EXPECT_TRUE(reactor->log.empty());
}

TEST_F(Cloning, UnmappedHandlesInLinkagesAreClearedInAnotherDatabase)
{
  // A line depending on one element that comes along and one that does not,
  // with an attach path through an element that does not come along.
  OdDgElementPtr along = lineIn(source.get());
  OdDgElementPtr left = lineIn(source.get());
  OdDgElementPtr line = lineIn(source.get());
  const OdUInt64 hAlong = along->elementId().getHandle(), hLeft = left->elementId().getHandle();
  // The order matters for the offsets checked below: the handle that comes along is stored first
  // and the one left behind second.
  const std::vector<OdUInt8> dep = dependencyOn({hAlong, hLeft});
  const std::vector<OdUInt8> path = attachPath({hLeft});
  ASSERT_EQ(line->addRawLinkage(0x56D0, dep.data(), dep.size()), eOk);
  ASSERT_EQ(line->addRawLinkage(0x56F1, path.data(), path.size()), eOk);

  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  // The second line is not listed, and neither linkage brings it along: both of its handles are
  // found without a partner when the clone is translated.
  target->wblockCloneObjects(source.get(), {along->elementId(), line->elementId()},
                             target->modelAt(0)->elementId(), mapping.get());
  OdDgIdPair alongPair(along->elementId()), linePair(line->elementId());
  ASSERT_TRUE(mapping->lookup(alongPair));
  ASSERT_TRUE(mapping->lookup(linePair));
  OdDgElementPtr clone = linePair.value.openObject();
  // The linkages themselves survive with their count unchanged. What is cleared is the handle
  // inside them, so the bytes can be read at fixed places.
  ASSERT_EQ(clone->linkages().count(0x56D0), 1u);
  ASSERT_EQ(clone->linkages().count(0x56F1), 1u);
  // The dependency handles stand at 12 and 20: 4 bytes of header, 8 of head, then 8 per handle.
  // The attach path has a head of 12 bytes, which puts its one handle at 16.
  const OdDgLinkageBytes& d = *clone->linkages().linkages(0x56D0)[0];
  EXPECT_EQ(getU64(d, 12), alongPair.value.getHandle());
  EXPECT_EQ(getU64(d, 20), 0u);
  EXPECT_EQ(getU64(*clone->linkages().linkages(0x56F1)[0], 16), 0u);
  // The source keeps its handles.
  EXPECT_EQ(getU64(*line->linkages().linkages(0x56D0)[0], 20), hLeft);

  // Inside one database the same handles still name what they named.
  OdDgIdMappingPtr inner = OdDgIdMapping::createObject();
  // Origin and destination are the same database. That is what decides between keeping and
  // clearing a handle without a partner, as this mapping holds no pairs.
  inner->setOriginDatabase(source.get());
  inner->setDestinationDatabase(source.get());
  OdDgElementPtr copy = lineIn(source.get());
  ASSERT_EQ(copy->addRawLinkage(0x56D0, dep.data(), dep.size()), eOk);
  // False means that nothing was changed. Neither handle has a pair here, and inside one database
  // that is no reason to touch them.
  EXPECT_FALSE(copy->translateDependencyReferences(*inner));
  EXPECT_EQ(getU64(*copy->linkages().linkages(0x56D0)[0], 20), hLeft);
}

TEST_F(Cloning, ClonesWithoutATranslatedOwnerGoWhereTheirKindBelongs)
{
  // Into the destination's non-model collection (an owner outside the
  // database): a graphic element of a model goes to the active model, a
  // table record into the table of its kind.
  OdDgElementPtr line = lineIn(source.get());
  const OdDgElementId walls = levelIn(source.get(), "Walls", 300);
  // The answer is null both when the target has no active model and when the id leads to something
  // else, so the single assertion below covers the two cases.
  OdDgModel* active = target->getActiveModelId().isNull()
                          ? nullptr
                          : dynamic_cast<OdDgModel*>(target->getActiveModelId().openObject().get());
  ASSERT_NE(active, nullptr);
  const std::size_t before = active->graphicElementIds().size();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  OdDgElementPtr collection = target->getNonModelElementCollection();
  // The two elements are of different kinds and go in with the same owner, so where each one lands
  // depends on the element and not on the call.
  target->wblockCloneObjects(source.get(), {line->elementId(), walls}, collection.get(), mapping.get());
  OdDgIdPair linePair(line->elementId()), levelPair(walls);
  ASSERT_TRUE(mapping->lookup(linePair));
  ASSERT_TRUE(mapping->lookup(levelPair));
  ASSERT_EQ(active->graphicElementIds().size(), before + 1);
  EXPECT_EQ(active->graphicElementIds().back(), linePair.value);
  // Looked up by name in the target's own level table. Finding the pair's value there shows that
  // the record was put in and not merely created.
  EXPECT_EQ(odDgTableGetAt(target->getLevelTable().get(), OdString("Walls")), levelPair.value);
  EXPECT_TRUE(linePair.ownerTranslated);
  EXPECT_TRUE(levelPair.ownerTranslated);
}

// Entry ids do not carry over between databases, level names do: a level
// mask copied with its view shows in the destination the levels whose
// names it showed in the source, and the levels without a namesake.
TEST_F(Cloning, ACopiedLevelMaskShowsLevelsByTheirNames)
{
  levelIn(source.get(), "A", 300);
  levelIn(source.get(), "B", 301);
  levelIn(source.get(), "C", 302);
  OdDgViewPtr view = OdDgView::createObject();
  source->addElement(view.get(), 0);
  OdSmartPtr<OdDgLevelMask> mask = OdDgLevelMask::createObject();
  // The mask becomes part of the view. The tests copy the view and then ask for the mask, so the
  // mask must be reached through it.
  view->add(mask.get());
  // A is hidden, B is shown and C is hidden. The mask is told so by the source's numbers 300, 301
  // and 302.
  mask->setLevelIsVisible(300, false);
  mask->setLevelIsVisible(301, true);
  mask->setLevelIsVisible(302, false);
  // The destination gives the numbers to other names.
  const OdDgElementId b = levelIn(target.get(), "B", 300);
  const OdDgElementId a = levelIn(target.get(), "A", 301);
  const OdDgElementId d = levelIn(target.get(), "D", 302);
  ASSERT_FALSE(a.isNull() || b.isNull() || d.isNull());

  const std::vector<Way> ways = bothWays(*view, target->getNonModelElementCollection().get(), mask->elementId());
  for (const Way& way : ways)
  {
    SCOPED_TRACE(way.name);
    const OdDgElementId copied = way.copy();
    // A way that made no copy answers a null id. It is turned into a null pointer here, so that
    // the assertion reports it and nothing is opened through it.
    OdSmartPtr<OdDgLevelMask> there = OdDgLevelMask::cast(copied.isNull() ? nullptr : copied.openObject().get());
    ASSERT_FALSE(there.isNull());
    ASSERT_EQ(there->database(), target.get());
    // State 2 is hidden and 1 is shown. A follows its namesake and is hidden, B is shown, and D
    // has no namesake in the source and is therefore shown.
    EXPECT_EQ(there->getLevelIsVisible(a), 2u);
    EXPECT_EQ(there->getLevelIsVisible(b), 1u);
    EXPECT_EQ(there->getLevelIsVisible(d), 1u);
  }
}

// A copy whose bits already answer right for every level still takes its
// states by level name in the destination: each level of the destination
// is set, so the copy keeps answering by name where the destination knows
// names for masks.
TEST_F(Cloning, ACopiedLevelMaskTakesEveryLevelByNameEvenWhereItsBitsAgree)
{
  levelIn(source.get(), "A", 300);
  OdDgViewPtr view = OdDgView::createObject();
  source->addElement(view.get(), 0);
  OdSmartPtr<OdDgLevelMask> mask = OdDgLevelMask::createObject();
  view->add(mask.get());
  // A has the same number on both sides, so the copied bits would already be right for it. B
  // exists in the target alone.
  levelIn(target.get(), "A", 300);
  levelIn(target.get(), "B", 301);
  // The destination's masks already name levels by name.
  OdDgLevelMaskIndexTableRecordPtr indexed = OdDgLevelMaskIndexTableRecord::createObject();
  indexed->setName(OdString("A"));
  indexed->setIndex(1);
  // With this record in the index table the target knows a name for masks, which is the condition
  // under which the copy has to answer by name.
  ASSERT_EQ(target->getLevelMaskIndexTable(kDgOpenForWrite)->addIndexRecord(indexed.get()), eOk);

  for (const Way& way : bothWays(*view, target->getNonModelElementCollection().get(), mask->elementId()))
  {
    SCOPED_TRACE(way.name);
    const OdDgElementId copied = way.copy();
    OdSmartPtr<OdDgLevelMask> there = OdDgLevelMask::cast(copied.isNull() ? nullptr : copied.openObject().get());
    ASSERT_FALSE(there.isNull());
    std::map<std::string, OdUInt32> states;
    OdString name;
    OdUInt32 state = 0;
    // Reads the entries in order until there are no more or a name is empty. The limit of 8 ends
    // the loop in any case, and two entries are enough for the checks.
    for (OdUInt32 k = 0; k < 8 && there->getLevelEntryAt(k, name, state) && !name.isEmpty(); ++k)
      states[std::string(OdAnsiString(name).c_str())] = state;
    // A level without an entry reads as 0 here, because operator[] adds a zero for a missing key.
    // It then fails against 1 instead of passing unnoticed.
    EXPECT_EQ(states["A"], 1u);
    EXPECT_EQ(states["B"], 1u);
  }
}

// A mask of a level-mask group names its attachment by handle only (its
// group is no attachment): copied, it takes its levels by name from that
// attachment's levels in the destination, not from the file's own.
TEST_F(Cloning, ACopiedGroupMaskTakesTheLevelsOfTheAttachmentItsHandleNames)
{
  OdDgElementPtr referenceLevels;
  // The attachment exists in the target from the start and is not copied. The mask in the source
  // will name it by its handle value alone.
  OdDgElementPtr attachment = attachmentIn(target.get(), referenceLevels);
  const OdDgElementId attachmentId = attachment->elementId();
  OdDgLevelTablePtr levels = OdDgLevelTable::cast(referenceLevels.get());
  ASSERT_FALSE(levels.isNull());
  // The attachment's levels are numbered as the file's own are not.
  const OdDgElementId hiddenThere = levels->add(
      OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Rails"), 300).get()).get());
  const OdDgElementId shownThere = levels->add(
      OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Poles"), 301).get()).get());
  ASSERT_FALSE(hiddenThere.isNull() || shownThere.isNull());
  // Makes sure that number 300 means a level of the attachment and nothing in the file's own
  // table, so the two tables cannot be confused in the result.
  ASSERT_TRUE(target->getLevelTable()->getAt(300).isNull());

  levelIn(source.get(), "Rails", 400);
  levelIn(source.get(), "Poles", 401);
  OdDgReferenceAttachmentLevelMaskGroupPtr group = OdDgReferenceAttachmentLevelMaskGroup::createObject();
  source->addElement(group.get(), 0);
  // Group and mask both get the handle, but the mask is the one that is asked for it in the copy.
  group->setReferenceAttachHandle(attachmentId.getHandle());
  OdSmartPtr<OdDgLevelMask> mask = OdDgLevelMask::createObject();
  group->add(mask.get());
  mask->setLevelTableHandle(attachmentId.getHandle());
  // 400 is Rails in the source, so Rails is hidden and Poles is left as it was. In the target
  // these names have the numbers 300 and 301, and the state must cross by name.
  mask->setLevelIsVisible(400, false);
  // The precondition of this case: the mask has no attachment id to offer, so its handle is the
  // one way to the attachment's levels.
  ASSERT_EQ(OdDgElementId(), mask->getReferenceAttachId());

  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  target->wblockCloneObjects(source.get(), {group->elementId()}, target->getNonModelElementCollection().get(),
                             mapping.get());
  OdDgIdPair pair(mask->elementId());
  ASSERT_TRUE(mapping->lookup(pair));
  OdSmartPtr<OdDgLevelMask> there = OdDgLevelMask::cast(pair.value.isNull() ? nullptr : pair.value.openObject().get());
  ASSERT_FALSE(there.isNull());
  // No pair exists for this handle, so it comes through unchanged and still leads to the
  // attachment in the target.
  EXPECT_EQ(attachmentId.getHandle(), there->getLevelTableHandle());
  // Rails was hidden in the source and reads 2, Poles was not and reads 1.
  EXPECT_EQ(2u, there->getLevelIsVisible(hiddenThere));
  EXPECT_EQ(1u, there->getLevelIsVisible(shownThere));
}

// A multiline names the levels and line styles of its caps and lines by
// number; copied into another database by either clone, it names the
// destination's records of the same names.
TEST_F(Cloning, ACopiedMultilineNamesTheDestinationsLevelsAndLineStyles)
{
  // If the number were copied as it is, the clone's caps would lie on Doors, which holds 300 in
  // the target. The level meant is Caps, which has 500 there.
  levelIn(source.get(), "Caps", 300);
  levelIn(target.get(), "Doors", 300);
  levelIn(target.get(), "Caps", 500);
  auto styleIn = [](OdDgDatabase* db, const char* name) {
    OdDgLineStyleTablePtr table = db->getLineStyleTable(kDgOpenForWrite);
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
    style->setName(OdString(name));
    db->addElement(style.get(), 0);
    EXPECT_EQ(table->add(style.get()), eOk);
    // The number is the one the table gave the style, and it depends on which styles came before.
    // That is why Fence goes into the target first: Rail then gets different numbers on the two
    // sides.
    return style->getEntryId();
  };
  const OdUInt32 rail = styleIn(source.get(), "Rail");
  styleIn(target.get(), "Fence");
  const OdUInt32 railThere = styleIn(target.get(), "Rail");
  ASSERT_NE(rail, railThere);

  OdDgModel* model = source->modelAt(0);
  OdSmartPtr<OdDgMultiline> ml = OdDgMultiline::createObject();
  model->graphicElementIds().push_back(source->addElement(ml.get(), 0, model->elementId()));
  OdDgMultilinePoint a, b;
  b.point = OdGePoint3d(10, 0, 0);
  ml->addPoint(a);
  ml->addPoint(b);
  OdDgMultilineSymbology cap;
  // Bit 16 says that the symbology has a line style of its own. In the test of multiline styles
  // below, a profile with this bit clear keeps its number untranslated.
  cap.flags = 1u << 16;
  cap.lineStyle = rail;
  cap.levelEntryId = 300;
  ASSERT_EQ(ml->setOriginCapSymbology(cap), eOk);
  OdDgMultilineProfile profile;
  // The profile takes the same symbology as the cap, so one set of expected numbers serves for
  // both places.
  profile.symbology() = cap;
  ml->addProfile(profile);

  const std::vector<Way> ways = bothWays(*ml, target->modelAt(0), ml->elementId());
  for (const Way& way : ways)
  {
    SCOPED_TRACE(way.name);
    const OdDgElementId copied = way.copy();
    OdSmartPtr<OdDgMultiline> there = OdDgMultiline::cast(copied.isNull() ? nullptr : copied.openObject().get());
    ASSERT_FALSE(there.isNull());
    const OdDgMultilineData d = there->data();
    EXPECT_EQ(d.originCap.levelEntryId, 500u);
    EXPECT_EQ(d.originCap.lineStyle, railThere);
    ASSERT_EQ(d.profiles.size(), 1u);
    EXPECT_EQ(d.profiles[0].symbology().levelEntryId, 500u);
    EXPECT_EQ(d.profiles[0].symbology().lineStyle, railThere);
  }
  // The translation worked on the copy: the original still names its level by the source's number,
  // after both ways have run.
  EXPECT_EQ(ml->data().originCap.levelEntryId, 300u);
}

// A mask's attachment handle names the copy of its element where that was
// copied in the same operation; a handle of an element left behind stays.
TEST_F(Cloning, ACopiedLevelMaskNamesTheCopyOfItsAttachment)
{
  OdDgElementPtr attached = lineIn(source.get());
  OdDgElementPtr left = lineIn(source.get());
  // The destination hands out other handles than the source did.
  for (int i = 0; i < 3; ++i)
    lineIn(target.get());
  struct Case
  {
    OdDgElement* named;
    bool copied;
  };
  // The attached line is copied in both rounds. What differs is which of the two lines the mask
  // names, the copied one or the one left behind.
  for (const Case& c : {Case{attached.get(), true}, Case{left.get(), false}})
  {
    SCOPED_TRACE(c.copied);
    OdDgViewPtr view = OdDgView::createObject();
    source->addElement(view.get(), 0);
    OdSmartPtr<OdDgLevelMask> mask = OdDgLevelMask::createObject();
    view->add(mask.get());
    mask->setLevelTableHandle(c.named->elementId().getHandle());
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
    target->wblockCloneObjects(source.get(), {attached->elementId(), view->elementId()},
                               target->getNonModelElementCollection().get(), mapping.get());
    OdDgIdPair maskPair(mask->elementId()), linePair(attached->elementId());
    ASSERT_TRUE(mapping->lookup(maskPair));
    ASSERT_TRUE(mapping->lookup(linePair));
    OdSmartPtr<OdDgLevelMask> there = OdDgLevelMask::cast(maskPair.value.openObject().get());
    ASSERT_FALSE(there.isNull());
    // Without different handles on the two sides, an untranslated handle would pass for a
    // translated one.
    ASSERT_NE(linePair.value.getHandle(), attached->elementId().getHandle());
    EXPECT_EQ(there->getLevelTableHandle(),
              c.copied ? linePair.value.getHandle() : c.named->elementId().getHandle());
  }
}

TEST_F(Cloning, ARasterAttachmentNeverSurvivesAWblockClone)
{
  OdDgModel* model = source->modelAt(0);
  OdDgElementPtr raster = OdDgElement::cast(OdDgRasterAttachmentHeader::desc()->create().get());
  const OdDgElementId id = source->addElement(raster.get(), 0, model->elementId());
  model->graphicElementIds().push_back(id);
  OdDgModel* destination = target->modelAt(0);
  const std::size_t before = destination->graphicElementIds().size();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  target->wblockCloneObjects(source.get(), {id}, destination->elementId(), mapping.get());
  OdDgIdPair pair(id);
  // The attachment does get a pair, so callers that look it up find something. It is not marked as
  // cloned, its value is erased and the destination model's list has not grown.
  ASSERT_TRUE(mapping->lookup(pair));
  EXPECT_FALSE(pair.cloned);
  EXPECT_TRUE(pair.value.isErased());
  EXPECT_EQ(destination->graphicElementIds().size(), before);
}

TEST_F(Cloning, FiringWithoutTheModuleDoesNothing)
{
  listen();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  // Both notifications are fired directly, with no clone running, and reach the registered reactor
  // in the order of the calls.
  OdDgRxEventImpl::fireCloneEnded(mapping.get());
  OdDgRxEventImpl::fireCloneAborted(mapping.get());
  EXPECT_EQ(reactor->log, (Log{"cloneEnded", "cloneAborted"}));
}

TEST_F(Cloning, TemplateIdsAndTemplateHeadersNameTheTemplatesClone)
{
  // The template id X-attribute holds the handle after a 5-byte head; the
  // header holds it last, after its counted name.
  auto idData = [](OdUInt32 h) {
    // The handle follows the five bytes of the head, low byte first, so it starts at offset 5 and
    // the data is 9 bytes long.
    return OdDgByteArray{0, 0, 1, 1, 0x15, static_cast<OdUInt8>(h), static_cast<OdUInt8>(h >> 8),
                         static_cast<OdUInt8>(h >> 16), static_cast<OdUInt8>(h >> 24)};
  };
  auto headerData = [](OdUInt32 h) {
    OdSmartPtr<OdDgTemplateHeaderXAttribute> x =
      OdDgTemplateHeaderXAttribute::cast(OdDgTemplateHeaderXAttribute::desc()->create().get());
    // The length of this name is part of the offset in the table below: the 2 * 5 there are the
    // five characters of the name at two bytes each. Another name would need another offset.
    x->setTemplateName(OdString("Walls"));
    x->setTemplateValue3(h);
    return OdDgByteArray(x->getData().begin(), x->getData().end());
  };
  const struct
  {
    OdUInt32 handler;
    std::function<OdDgByteArray(OdUInt32)> data;
    // Where the handle starts: 5 for the id data, and 16 + 4 + 10 + 1 = 31 for the header data.
    // The handle takes the last four bytes, so the sizes checked below are 9 and 35.
    std::size_t idAt;
  } cases[] = {{0x583B0004u, idData, 5}, {0x583B0001u, headerData, 4 * 4 + 4 + 2 * 5 + 1}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.handler);
    OdDgElementPtr templ = lineIn(source.get());
    OdDgElementPtr line = lineIn(source.get());
    // These attributes store four bytes, so the handle is cut to 32 bits. The handles made in this
    // test are expected to fit.
    const OdUInt32 h = static_cast<OdUInt32>(templ->elementId().getHandle());
    const OdDgByteArray data = c.data(h);
    ASSERT_EQ(data.size(), c.idAt + 4);
    line->addXAttribute(c.handler, 0, data);
    // Make the destination's handles differ from the source's.
    for (int i = 0; i < 5; ++i)
      lineIn(target.get());
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
    target->wblockCloneObjects(source.get(), {templ->elementId(), line->elementId()},
                               target->modelAt(0)->elementId(), mapping.get());
    OdDgIdPair templPair(templ->elementId()), linePair(line->elementId());
    ASSERT_TRUE(mapping->lookup(templPair));
    ASSERT_TRUE(mapping->lookup(linePair));
    // If both handles were equal, data copied without translation would look right.
    ASSERT_NE(templPair.value.getHandle(), templ->elementId().getHandle());
    const std::vector<OdDgXAttributeEntry> xa = linePair.value.openObject()->getXAttributes(c.handler);
    ASSERT_EQ(xa.size(), 1u);
    ASSERT_EQ(xa[0].data.size(), data.size());
    const std::size_t at = c.idAt;
    // The bytes are joined low first. The top one is widened to an unsigned value before the
    // shift, since as a plain int a byte of 0x80 or more would run into the sign bit.
    const OdUInt32 id = xa[0].data[at] | (xa[0].data[at + 1] << 8) | (xa[0].data[at + 2] << 16) |
                        (OdUInt32(xa[0].data[at + 3]) << 24);
    EXPECT_EQ(id, templPair.value.getHandle());
    // Everything before the handle stays as it was.
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(at), xa[0].data.begin()));
    // The source's attribute must be as it was: the clone's copy of the data was changed and not
    // shared bytes.
    EXPECT_EQ(line->getXAttributes(c.handler)[0].data, data);
    // The clone's X-attribute set names the clone as its owner.
    const OdDgByteArray& set = linePair.value.openObject()->xAttributeSet();
    OdDgRawXAttributeSet parsed;
    ASSERT_TRUE(parsed.parse(set.data(), set.size()));
    // The raw set also records whose it is. Copied as it stands it would still name the source's
    // element, so this field has to be rewritten for the clone.
    EXPECT_EQ(parsed.ownerHandle(), linePair.value.getHandle());
  }
}

TEST_F(Cloning, NamedColourBooksFollowTheNameConflictMode)
{
  auto bookIn = [](OdDgDatabase* db, const char* name) {
    OdSmartPtr<OdDgColorBook> book = OdDgColorBook::createObject();
    book->setName(OdString(name));
    db->addElement(book.get(), 0);
    return book->elementId();
  };
  auto names = [](OdDgDatabase* db) {
    std::vector<std::string> out;
    OdDgColorBookTablePtr books = db->getColorBookTable();
    // Sorted and without erased books, so the expected lists do not depend on the order of
    // placement. The mangled names come first because '$' sorts before 'P'.
    for (const OdDgElementId& id : books->members())
      if (!id.isErased())
        out.push_back(OdAnsiString(OdDgColorBook::cast(id.openObject().get())->getName()).c_str());
    std::sort(out.begin(), out.end());
    return out;
  };
  const OdDgElementId paint = bookIn(source.get(), "Paint");
  const OdDgElementId mangled = bookIn(source.get(), "$3$Paint");
  const struct
  {
    int mode;
    OdDgElementId what;
    // The names in the target after the second clone, in sorted order. A name that stands twice
    // means two separate books.
    std::vector<std::string> after;
    // True where the pair ends up naming the book that was there before instead of a new one.
    bool replaced;
  } cases[] = {
      {1, paint, {"$3$Paint", "Paint", "Paint"}, false},   // both stay
      {2, paint, {"$3$Paint", "Paint"}, true},             // the existing book takes the clone's contents
      {4, paint, {"$0$Paint", "$3$Paint", "Paint"}, false},
      {5, mangled, {"$3$Paint", "Paint"}, true},           // stripped to a name that is taken: replaced
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mode);
    // A database of its own for each case, because every mode leaves different names behind.
    OdDgDatabasePtr into = services->createDatabase();
    into->initialize();
    OdDgIdMappingPtr first = OdDgIdMapping::createObject(11);
    OdDgElementPtr collection = into->getNonModelElementCollection();
    // Sets the scene: into an empty database both books go in under their own names. The second
    // clone of a book then meets a name that is taken.
    into->wblockCloneObjects(source.get(), {paint, mangled}, collection.get(), first.get());
    ASSERT_EQ(names(into.get()), (std::vector<std::string>{"$3$Paint", "Paint"}));
    OdDgIdPair held(paint);
    ASSERT_TRUE(first->lookup(held));

    // A second mapping is needed. In the first one these books are already paired with their
    // clones and would not be cloned again.
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
    into->wblockCloneObjects(source.get(), {c.what}, collection.get(), mapping.get(), c.mode);
    EXPECT_EQ(names(into.get()), c.after);
    OdDgIdPair pair(c.what);
    ASSERT_TRUE(mapping->lookup(pair));
    // held.value is the Paint placed by the first clone. In mode 5 the book copied is the mangled
    // one, yet the pair must name that same Paint, since its stripped name leads there.
    EXPECT_EQ(pair.value == held.value, c.replaced);
    // A pair that was led to an existing book is not primary, one that got a book of its own is.
    EXPECT_EQ(pair.primary, !c.replaced);
  }
}

// Clones placed earlier in the same operation count as taken names: two
// books of one name cloned together are mangled to two different names.
TEST_F(Cloning, ClonesOfOneOperationDoNotShareAMangledName)
{
  std::vector<OdDgElementId> books;
  for (int i = 0; i < 2; ++i)
  {
    OdSmartPtr<OdDgColorBook> book = OdDgColorBook::createObject();
    book->setName(OdString("Paint"));
    source->addElement(book.get(), 0);
    books.push_back(book->elementId());
  }
  OdDgDatabasePtr into = services->createDatabase();
  into->initialize();
  OdSmartPtr<OdDgColorBook> held = OdDgColorBook::createObject();
  held->setName(OdString("Paint"));
  into->addElement(held.get(), 0);
  // Puts the held book among the non-model elements, the collection into which the clones are
  // going, so that its name is one they have to avoid.
  into->addNonModelElement(held->elementId());
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  OdDgElementPtr collection = into->getNonModelElementCollection();
  into->wblockCloneObjects(source.get(), books, collection.get(), mapping.get(), 4);
  std::vector<std::string> names;
  OdDgColorBookTablePtr table = into->getColorBookTable();
  for (const OdDgElementId& id : table->members())
    if (!id.isErased())
      names.push_back(OdAnsiString(OdDgColorBook::cast(id.openObject().get())->getName()).c_str());
  std::sort(names.begin(), names.end());
  // The first clone finds Paint taken and becomes $0$Paint. The second finds both of these taken
  // and moves on to $1$Paint.
  EXPECT_EQ(names, (std::vector<std::string>{"$0$Paint", "$1$Paint", "Paint"}));
}

TEST_F(Cloning, TheCloneScaleFactorIsTheRatioOfTheModelsWorkingUnits)
{
  OdDgModel* from = source->modelAt(0);
  OdDgModel* to = target->modelAt(0);
  // Target units over source units: if one working unit were 1000 UORs in the target and 100 in
  // the source, the factor would be 10.
  const double ratio = to->convertWorkingUnitsToUORs(1.0) / from->convertWorkingUnitsToUORs(1.0);

  OdDgElementPtr line = lineIn(source.get());
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  target->wblockCloneObjects(source.get(), {line->elementId()}, to->elementId(), mapping.get());
  OdDgIdPair pair(line->elementId());
  ASSERT_TRUE(mapping->lookup(pair));
  // Asked with the id of the clone, not of its source. The id of the original line answers 1.0
  // below, although it is a key of the same mapping.
  EXPECT_DOUBLE_EQ(OdDgDatabase::getCloneScaleFactor(pair.value, mapping.get()), ratio);
  // Not a clone of this mapping, or no mapping: no scaling.
  EXPECT_EQ(OdDgDatabase::getCloneScaleFactor(line->elementId(), mapping.get()), 1.0);
  EXPECT_EQ(OdDgDatabase::getCloneScaleFactor(pair.value, nullptr), 1.0);
}

namespace
{
// Linkages by primary id; dependency linkages whose option is 0 do not
// travel with clones and are left out.
std::map<OdUInt16, std::size_t> travellingLinkages(const OdDgElement& e)
{
  std::map<OdUInt16, std::size_t> out;
  for (const auto& l : e.linkages().store())
  {
    // Bytes 8 and 9 are the word that dependencyOn writes at its offset 4, moved by the 4-byte
    // header. The mask 0x0300 cuts out the option: 0x0100 is counted, 0x0000 is passed over. A
    // linkage too short to hold the word is counted.
    if (l.first == 0x56D0 && l.second.size() >= 10 && ((l.second[8] | (l.second[9] << 8)) & 0x0300) == 0)
      continue;
    // Counts for each id, so a lost or doubled linkage shows while a different order does not.
    ++out[l.first];
  }
  return out;
}
} // namespace

TEST_F(Cloning, EveryElementOfRealFilesClonesIntoAnotherDatabaseWithItsLinkagesAndXAttributes)
{
  for (const char* name : {"tags.dgn", "problem_dims.dgn"})
  {
    SCOPED_TRACE(name);
    const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/" + name;
    // A skip leaves the whole test, not just this round of the loop: if the first file is not
    // there, the second is not tried.
    if (access(path.c_str(), R_OK) != 0)
      GTEST_SKIP() << "no DGN V8 test data";
    OdDgDatabasePtr file = services->createDatabase();
    file->readFile(OdString(path.c_str()));
    OdDgDatabasePtr into = services->createDatabase();
    into->initialize();
    std::size_t cloned = 0;
    for (OdUInt32 m = 0; m < file->numModels(); ++m)
    {
      std::vector<OdDgElementId> ids;
      for (const OdDgElementId& id : file->modelAt(m)->graphicElementIds())
        if (!id.isErased())
          ids.push_back(id);
      // Each model gets its own mapping and transaction, but they all go into the target's first
      // model. The later ones therefore meet the elements and table records that the earlier ones
      // brought.
      OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
      into->wblockCloneObjects(file.get(), ids, into->modelAt(0)->elementId(), mapping.get());
      EXPECT_EQ(into->activeTransactionCount(), 0u);
      for (OdDgIdMappingIterPtr it = mapping->newIterator(); !it->done(); it->next())
      {
        OdDgIdPair pair;
        it->getPair(pair);
        // Pairs that just lead to something already there, such as the one for the owning model,
        // have no copy to compare.
        if (!pair.cloned)
          continue;
        ++cloned;
        ASSERT_EQ(pair.value.database(), into.get());
        ASSERT_FALSE(pair.value.isErased());
        OdDgElementPtr from = pair.key.openObject(), to = pair.value.openObject();
        ASSERT_FALSE(to.isNull());
        EXPECT_EQ(travellingLinkages(*to), travellingLinkages(*from));
        OdDgRawXAttributeSet a, b;
        // The two results are compared with each other and not with true, so that a set which does
        // not parse in the source, an empty one for instance, is allowed to be the same in the
        // clone.
        ASSERT_EQ(a.parse(from->xAttributeSet().data(), from->xAttributeSet().size()),
                  b.parse(to->xAttributeSet().data(), to->xAttributeSet().size()));
        EXPECT_EQ(b.entries().size(), a.entries().size());
        // The set names its own element, not the source.
        if (!to->xAttributeSet().empty())
          EXPECT_EQ(b.ownerHandle(), pair.value.getHandle());
        // Every handle the dependency linkages keep names an element here.
        for (const OdDgLinkageBytes* l : to->linkages().linkages(0x56D0))
          if (l->size() >= 12 && ((((*l)[8] | ((*l)[9] << 8)) >> 10) & 0xF) == 0)
            for (std::size_t at = 12; at + 8 <= l->size(); at += 8)
            {
              // Reached for linkages whose root type, four bits from bit 10 up, is 0, which means
              // element ids. A 0 stands for a handle that was cleared because its element did not
              // come along.
              const OdUInt64 h = getU64(*l, at);
              EXPECT_TRUE(h == 0 || !into->getElementId(h).isNull()) << std::hex << h;
            }
      }
    }
    // The checks above run once per cloned pair, so without this a run that cloned nothing would
    // pass.
    EXPECT_GT(cloned, 0u);
  }
}

TEST_F(Cloning, LineStylesAreRenamedOnlyWithFlagBitZero)
{
  auto styleIn = [](OdDgDatabase* db, const char* name, bool bit0) {
    OdDgLineStyleTablePtr table = db->getLineStyleTable(kDgOpenForWrite);
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
    style->setName(OdString(name));
    style->setFlagBit0(bit0);
    db->addElement(style.get(), 0);
    EXPECT_EQ(table->add(style.get()), eOk);
    return style->elementId();
  };
  const struct
  {
    // Whether the source's style carries the flag. The cases show that renaming takes both the
    // flag and mode 4: the flag in mode 1 does not do it, nor does mode 4 without the flag.
    bool bit0;
    int mode;
    const char* placedAs;   // empty: the pair names the destination's own "Rail"
  } cases[] = {{true, 4, "$0$Rail"}, {false, 4, ""}, {true, 1, ""}, {false, 3, ""}};
  for (const auto& c : cases)
  {
    // One number for both values: mode 4 with the flag shows as 41, without it as 40.
    SCOPED_TRACE(c.mode * 10 + c.bit0);
    OdDgDatabasePtr from = services->createDatabase();
    from->initialize();
    const OdDgElementId rail = styleIn(from.get(), "Rail", c.bit0);
    // The style that already has the name in the target. The unrenamed cases expect the pair to
    // name this one.
    const OdDgElementId theirs = styleIn(target.get(), "Rail", false);
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
    OdDgLineStyleTablePtr table = target->getLineStyleTable(kDgOpenForWrite);
    target->wblockCloneObjects(from.get(), {rail}, table->elementId(), mapping.get(), c.mode);
    OdDgIdPair pair(rail);
    ASSERT_TRUE(mapping->lookup(pair));
    if (*c.placedAs)
    {
      EXPECT_EQ(table->getAt(OdString(c.placedAs)), pair.value);
      EXPECT_EQ(std::string(OdAnsiString(OdDgLineStyleTableRecord::cast(pair.value.openObject().get())->getName()).c_str()),
                c.placedAs);
    }
    else
      EXPECT_EQ(pair.value, theirs);
    // The style elements of the clone name it by entry id; it maps to the
    // placed style's number.
    const OdUInt32 entry = OdDgLineStyleTableRecord::cast(rail.openObject().get())->getEntryId();
    // Holds for both outcomes, because the number is read from whatever record the pair names: the
    // renamed style or the target's own.
    EXPECT_EQ(OdDgDatabase::remapLineStyleEntryId(entry, mapping.get()),
              OdDgLineStyleTableRecord::cast(pair.value.openObject().get())->getEntryId());
    // The target is shared by the cases, unlike the source. Its Rail, and the renamed copy where
    // there is one, must be gone before the next case adds a Rail and asks for the same names.
    target->eraseElement(theirs);
    if (*c.placedAs)
      target->eraseElement(pair.value);
  }
}

TEST_F(Cloning, AViewGoesIntoTheActiveModelsViewGroupWhereItsIndexIsFreeOrInModeTwo)
{
  const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/tika/testDGN8.dgn";
  if (access(path.c_str(), R_OK) != 0)
    GTEST_SKIP() << "no DGN V8 test data";
  // Reading one file several times gives databases with the same models and view indexes but
  // separate elements, which is how the copied view is certain to find its index taken.
  auto read = [&] {
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path.c_str()));
    return db;
  };
  // A view of the view group of the file's active model, and the view of
  // the same index in a second copy of the file.
  auto activeView = [](OdDgDatabase* db) {
    OdDgElementPtr active = db->getActiveModelId().openObject();
    const OdDgModel* model = dynamic_cast<const OdDgModel*>(active.get());
    // Takes the first view of the first group that belongs to the active model and is not empty.
    // If there is none, the answer is a null id, which the assertions below catch.
    if (model)
      for (const OdDgElementId& g : db->getViewGroupTable()->members())
        if (OdDgViewGroupPtr group = OdDgViewGroup::cast(g.openObject().get()))
          if (group->getModelIndex() == static_cast<OdInt32>(model->getEntryId()) && !group->getViewIds().empty())
            return group->getViewIds().front();
    return OdDgElementId();
  };
  OdDgDatabasePtr from = read();
  const OdDgElementId viewId = activeView(from.get());
  ASSERT_FALSE(viewId.isNull());
  for (int mode : {1, 2})
  {
    SCOPED_TRACE(mode);
    OdDgDatabasePtr into = read();
    const OdDgElementId theirs = activeView(into.get());
    ASSERT_FALSE(theirs.isNull());
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
    OdDgElementPtr collection = into->getNonModelElementCollection();
    into->wblockCloneObjects(from.get(), {viewId}, collection.get(), mapping.get(), mode);
    OdDgIdPair pair(viewId);
    ASSERT_TRUE(mapping->lookup(pair));
    // True in either mode: the owner has been dealt with even where the view found no place and
    // was dropped.
    EXPECT_TRUE(pair.ownerTranslated);
    if (mode == 2)
      EXPECT_EQ(pair.value, theirs);            // the view there took the clone's contents
    else
      EXPECT_TRUE(pair.value.isErased());       // unplaced: discarded after translation
    // Whichever way the copy went, the view that was there keeps its identity and stays the first
    // one of its group. In mode 2 its contents change, not its id.
    EXPECT_FALSE(theirs.isErased());
    EXPECT_EQ(activeView(into.get()), theirs);
  }
}

// A copied view whose model index needs no change is still listed by the
// model it shows in its new database: a named view itself, a view of a
// group through its group.
TEST_F(Cloning, ATranslatedViewIsListedByTheModelItShowsWhenItsIndexStays)
{
  OdDgModel* model = target->modelAt(0);
  const OdInt32 entry = static_cast<OdInt32>(model->getEntryId());
  ASSERT_NE(nullptr, source->modelAt(0));
  // The same number on both sides is the point of this test: the index needs no change, so the
  // listing must not depend on one.
  ASSERT_EQ(entry, static_cast<OdInt32>(source->modelAt(0)->getEntryId()));
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(source.get());
  auto holds = [](const std::vector<OdDgElementId>& ids, const OdDgElementId& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };

  // Copies come into the database before any table has taken them.
  OdDgViewPtr named = OdDgView::createObject();
  // This flag is what makes the view a named one, as the assertion after the next lines confirms.
  // The other view below goes without it.
  named->setViewFlagB(15, true);
  named->setModelIndex(entry);
  target->addElement(named.get(), 0);
  ASSERT_TRUE(named->isNamedView());
  // Being in the database is not enough to be listed. The listing found after translateReferences
  // is therefore its doing.
  ASSERT_FALSE(holds(model->namedViewIds(), named->elementId()));
  named->translateReferences(*mapping);
  EXPECT_EQ(entry, named->getModelIndex());
  EXPECT_TRUE(holds(model->namedViewIds(), named->elementId()));

  OdDgViewGroupPtr group = OdDgViewGroup::createObject();
  target->addElement(group.get(), 0);
  OdDgViewPtr view = OdDgView::createObject();
  // Gives the view its owner. Through it the translation finds the group, and the group is what
  // the model lists.
  group->add(view.get());
  view->setModelIndex(entry);
  ASSERT_EQ(group->elementId(), view->ownerId());
  ASSERT_FALSE(holds(model->viewGroupIds(), group->elementId()));
  view->translateReferences(*mapping);
  EXPECT_EQ(entry, view->getModelIndex());
  // The model lists the id of the group here and not that of the view, which must not turn up
  // among the named views either.
  EXPECT_TRUE(holds(model->viewGroupIds(), group->elementId()));
  EXPECT_FALSE(holds(model->namedViewIds(), view->elementId()));
}

TEST_F(Cloning, LinkageObjectsReportAndMapTheirReferences)
{
  OdDgElementPtr along = lineIn(source.get()), left = lineIn(source.get()), copy = lineIn(target.get());
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(source.get());
  mapping->setDestinationDatabase(target.get());
  // Of the two source lines only this one gets a partner, so a single linkage shows both the
  // mapped and the unmapped case.
  mapping->assign(OdDgIdPair(along->elementId(), copy->elementId(), true));
  using Ids = std::vector<OdDgElementId>;

  OdSmartPtr<OdDgReferenceAttachPathLinkageImpl> path = OdDgReferenceAttachPathLinkageImpl::createObject();
  path->addId(along->elementId().getHandle());
  path->addId(left->elementId().getHandle());
  // The filer of a clone that has made nothing yet queues what it is told.
  OdDgIdMappingPtr fresh = OdDgIdMapping::createObject(11);
  OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(fresh.get());
  odDgCollectPathLinkageReferences(path.get(), source.get(), filer.get());
  EXPECT_EQ(filer->queue(), (Ids{along->elementId(), left->elementId()}));
  // True because the linkage was changed: one handle was replaced and the other set to 0. The path
  // keeps its length, so positions within it still hold.
  EXPECT_TRUE(odDgTranslatePathLinkageReferences(path.get(), *mapping));
  EXPECT_EQ(path->getId(0), copy->elementId().getHandle());
  EXPECT_EQ(path->getId(1), 0u);                 // not taken along: cleared in another database
  // Inside one database an unmapped handle still names its element.
  OdSmartPtr<OdDgReferenceAttachPathLinkageImpl> inner = OdDgReferenceAttachPathLinkageImpl::createObject();
  inner->addId(left->elementId().getHandle());
  OdDgIdMappingPtr same = OdDgIdMapping::createObject();
  same->setOriginDatabase(source.get());
  same->setDestinationDatabase(source.get());
  // False and unchanged, for the same handle that was cleared above. The difference lies in the
  // two databases being one.
  EXPECT_FALSE(odDgTranslatePathLinkageReferences(inner.get(), *same));
  EXPECT_EQ(inner->getId(0), left->elementId().getHandle());

  // A symbol pattern reports its line style and its symbol cell; objects of
  // other kinds report and change nothing.
  OdDgLineStyleTablePtr styles = source->getLineStyleTable(kDgOpenForWrite);
  OdDgLineStyleTableRecordPtr rail = OdDgLineStyleTableRecord::createObject();
  rail->setName(OdString("Rail"));
  source->addElement(rail.get(), 0);
  ASSERT_EQ(styles->add(rail.get()), eOk);
  OdSmartPtr<OdDgHatchPattern> symbol = createHatchPattern(OdDgHatchPattern::kSymbolPattern);
  odDgPatternValues(symbol.get())->setLineStyle(static_cast<OdInt32>(rail->getEntryId()));
  odDgPatternValues(symbol.get())->setSymbolCellHandle(left->elementId().getHandle());
  OdDgWblockCloneFilerPtr patternFiler = OdDgWblockCloneFilerImpl::createObject(fresh.get());
  odDgCollectHatchPatternReferences(symbol.get(), source.get(), patternFiler.get());
  // This call and the next hand each collector an object of the other's kind. They use the same
  // filer, so the two entries expected below must both come from the first call.
  odDgCollectHatchPatternReferences(path.get(), source.get(), patternFiler.get());
  odDgCollectPathLinkageReferences(symbol.get(), source.get(), patternFiler.get());
  EXPECT_EQ(patternFiler->queue(), (Ids{rail->elementId(), left->elementId()}));
  EXPECT_FALSE(odDgTranslatePathLinkageReferences(symbol.get(), *mapping));
  EXPECT_FALSE(odDgTranslateNoReferences());
}

TEST_F(Cloning, ACellOfALineStyleDefinitionJoinsTheDefinitionTable)
{
  OdDgElementPtr defs = source->getLineStyleDefTable(kDgOpenForWrite);
  ASSERT_FALSE(defs.isNull());
  OdDgElementPtr cell = OdDgElement::cast(OdDgCellHeader2d::desc()->create().get());
  const OdDgElementId cellId = source->addElement(cell.get(), 0, defs->elementId());
  // As with a model and its elements, both sides are needed: the cell names the table as its
  // owner, and the table lists the cell among its children.
  defs->appendChildId(cellId);
  OdDgModel* active = dynamic_cast<OdDgModel*>(target->getActiveModelId().openObject().get());
  ASSERT_NE(active, nullptr);
  const std::size_t before = active->graphicElementIds().size();

  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  OdDgElementPtr collection = target->getNonModelElementCollection();
  // The cell is a graphic element, and those of a model would go to the active model from here.
  // This one belongs to the definition table in the source, which leads it into the target's table
  // of the same kind.
  target->wblockCloneObjects(source.get(), {cellId}, collection.get(), mapping.get());
  OdDgIdPair pair(cellId);
  ASSERT_TRUE(mapping->lookup(pair));
  OdDgElementPtr theirs = target->getLineStyleDefTable();
  ASSERT_FALSE(theirs.isNull());
  const std::vector<OdDgElementId>& cells = theirs->childIds();
  EXPECT_NE(std::find(cells.begin(), cells.end(), pair.value), cells.end());
  EXPECT_EQ(pair.value.openObject()->ownerId(), theirs->elementId());
  // Guards against the other possible place: the cell must not be listed by the active model as
  // well.
  EXPECT_EQ(active->graphicElementIds().size(), before);
}

TEST_F(Cloning, AReferenceLevelTableFollowsItsAttachmentOrIsDiscarded)
{
  OdDgElementPtr table;
  OdDgElementPtr attachment = attachmentIn(source.get(), table);
  const OdDgElementId attachmentId = attachment->elementId();
  ASSERT_FALSE(table.isNull());
  for (bool withAttachment : {true, false})
  {
    SCOPED_TRACE(withAttachment);
    OdDgDatabasePtr into = services->createDatabase();
    into->initialize();
    std::vector<OdDgElementId> ids{table->elementId()};
    // Puts the attachment ahead of its table in the list. In the second round the table travels
    // alone.
    if (withAttachment)
      ids.insert(ids.begin(), attachmentId);
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
    OdDgElementPtr collection = into->getNonModelElementCollection();
    into->wblockCloneObjects(source.get(), ids, collection.get(), mapping.get());
    OdDgIdPair tablePair(table->elementId());
    ASSERT_TRUE(mapping->lookup(tablePair));
    if (withAttachment)
    {
      OdDgIdPair attachmentPair(attachmentId);
      ASSERT_TRUE(mapping->lookup(attachmentPair));
      // Asked with the id of the attachment's copy. The table must be registered under that one,
      // as the source's id means nothing in this database.
      OdDgElementPtr registered = into->getReferenceLevelTable(attachmentPair.value);
      ASSERT_FALSE(registered.isNull());
      EXPECT_EQ(registered->elementId(), tablePair.value);
      EXPECT_FALSE(tablePair.value.isErased());
    }
    else
      EXPECT_TRUE(tablePair.value.isErased());   // no attachment to belong to
  }
}

TEST_F(Cloning, AnOwnerTranslatedIntoAThirdDatabaseAbortsThePlacement)
{
  listen();
  OdDgElementPtr line = lineIn(source.get());
  OdDgModel* model = target->modelAt(0);
  const std::size_t before = model->graphicElementIds().size();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  // Deferred, so that a clone waits unplaced in an open transaction while the mapping is altered
  // below.
  target->wblockCloneObjects(source.get(), {line->elementId()}, model->elementId(), mapping.get(), 1, true);
  // The source's model now stands for a model of yet another database.
  OdDgDatabasePtr third = services->createDatabase();
  third->initialize();
  // Replaces the pair that the first call made for the source's model. The waiting clone looks for
  // its owner through this pair and is now led out of the target.
  mapping->assign(OdDgIdPair(source->modelAt(0)->elementId(), third->modelAt(0)->elementId(), false, true));
  reactor->log.clear();
  // An empty list: this call has nothing to clone and just finishes. The error can thus only come
  // from placing the clone of the first call.
  EXPECT_EQ(codeOf([&] { target->wblockCloneObjects(source.get(), {}, model->elementId(), mapping.get()); }),
            eInvalidOwnerObject);
  EXPECT_EQ(reactor->log, (Log{"translationStarting", "cloneAborted"}));
  // The transaction opened by the first call is the one that the failure of the second takes back.
  // None stays open.
  EXPECT_EQ(target->activeTransactionCount(), 0u);
  EXPECT_EQ(model->graphicElementIds().size(), before);
  EXPECT_EQ(third->modelAt(0)->graphicElementIds().size(), 0u);
}

TEST_F(Cloning, ClonesAnAbortedCallTookBackAreNotPlacedLater)
{
  OdDgElementPtr first = lineIn(source.get()), second = lineIn(source.get());
  OdDgElementPtr stranger = lineIn(target.get());
  OdDgModel* model = target->modelAt(0);
  const std::size_t before = model->graphicElementIds().size();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  // As in the test of the failed clone, the first line has been copied when the element from the
  // wrong database stops the call, and the abort erases that copy.
  EXPECT_EQ(codeOf([&] {
              target->wblockCloneObjects(source.get(), {first->elementId(), stranger->elementId()},
                                         model->elementId(), mapping.get());
            }),
            eWrongDatabase);
  // The next call clones only the second line; the first's clone, taken
  // back by the abort, stays out of the model.
  target->wblockCloneObjects(source.get(), {second->elementId()}, model->elementId(), mapping.get());
  // The mapping still holds the erased clone from the failed call. Placing whatever it contains
  // would add two, so erased values have to be passed over.
  ASSERT_EQ(model->graphicElementIds().size(), before + 1);
  OdDgIdPair firstPair(first->elementId()), secondPair(second->elementId());
  ASSERT_TRUE(mapping->lookup(firstPair));
  ASSERT_TRUE(mapping->lookup(secondPair));
  EXPECT_TRUE(firstPair.value.isErased());
  EXPECT_EQ(model->graphicElementIds().back(), secondPair.value);
}

TEST_F(Cloning, AMultilineStyleClonedElsewhereNamesTheDestinationsLineStyles)
{
  // Source: "Fence" gets the first free number; the destination has a
  // style of its own first, so its "Fence" takes another number.
  auto styleIn = [](OdDgDatabase* db, const char* name) {
    OdDgLineStyleTablePtr table = db->getLineStyleTable(kDgOpenForWrite);
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
    style->setName(OdString(name));
    db->addElement(style.get(), 0);
    EXPECT_EQ(table->add(style.get()), eOk);
    return style->getEntryId();
  };
  const OdUInt32 fenceInSource = styleIn(source.get(), "Fence");
  styleIn(target.get(), "Wall");
  const OdUInt32 fenceInTarget = styleIn(target.get(), "Fence");
  // With equal numbers a copied number and a translated one would look alike.
  ASSERT_NE(fenceInSource, fenceInTarget);

  OdDgMultilineStyleTableRecordPtr style = OdDgMultilineStyleTableRecord::createObject();
  source->addElement(style.get(), 0);
  style->setName(OdString("Road"));
  OdDgMultilineProfile own;
  own.symbology().lineStyle = fenceInSource;
  // Marks the line style as the profile's own. The second profile has the same number but not this
  // flag, so the two differ in this one point.
  own.symbology().flags = CDGMultiLineStyle::kOwnStyle;
  style->addProfile(own);
  OdDgMultilineProfile inherits;                    // bit 16 clear: the element's own style applies
  inherits.symbology().lineStyle = fenceInSource;
  style->addProfile(inherits);
  odDgAppendTableRecord(source->getMultilineStyleTable(kDgOpenForWrite).get(), style.get());

  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  OdDgMultilineStyleTablePtr table = target->getMultilineStyleTable(kDgOpenForWrite);
  // Fence is not in the list of ids. The style reaches it through its profile, and in mode 1 the
  // name leads to the Fence that the target already has.
  target->wblockCloneObjects(source.get(), {style->elementId()}, table->elementId(), mapping.get(), 1);
  OdDgIdPair pair(style->elementId());
  ASSERT_TRUE(mapping->lookup(pair));
  OdDgMultilineStyleTableRecordPtr clone = OdDgMultilineStyleTableRecord::cast(pair.value.openObject().get());
  ASSERT_FALSE(clone.isNull());
  ASSERT_EQ(clone->getProfilesCount(), 2u);
  OdDgMultilineProfile p;
  clone->getProfile(0, p);
  // The first profile follows Fence to its number in the target. The second has no style of its
  // own, so its number is carried along as plain data and stays the source's.
  EXPECT_EQ(p.symbology().lineStyle, fenceInTarget);
  clone->getProfile(1, p);
  EXPECT_EQ(p.symbology().lineStyle, fenceInSource);
  EXPECT_EQ(clone->fields().storedWord2(), 0u);
}

TEST_F(Cloning, EveryNumberedRecordKindIsReportedAndMapsToItsClonesNumber)
{
  using Collect = void (*)(OdUInt32, OdDgDatabase*, OdDgFiler*);
  using Remap = OdUInt32 (*)(OdUInt32, const OdDgIdMapping*);
  using TableOf = OdDgElementId (OdDgDatabase::*)() const;
  const struct
  {
    const char* kind;
    // The class has two uses: it creates the records, and it is the class the error must name when
    // a pair leads to something else.
    const OdRxClass* cls;
    // A pointer to a member function, called on the source and on the target in turn, so one
    // helper can fill the table of any kind listed here.
    TableOf table;
    Collect collect;
    Remap remap;
  } kinds[] = {
    {"level filter", OdDgLevelFilterTableRecord::desc(), &OdDgDatabase::getLevelFilterTableId,
     &OdDgDatabase::collectLevelFilterForClone, &OdDgDatabase::remapLevelFilterEntryId},
    {"font", OdDgFontTableRecord::desc(), &OdDgDatabase::getFontTableId, &OdDgDatabase::collectFontForClone,
     &OdDgDatabase::remapFontEntryId},
    {"text style", OdDgTextStyleTableRecord::desc(), &OdDgDatabase::getTextStyleTableId,
     &OdDgDatabase::collectTextStyleForClone, &OdDgDatabase::remapTextStyleEntryId},
    {"dimension style", OdDgDimStyleTableRecord::desc(), &OdDgDatabase::getDimStyleTableId,
     &OdDgDatabase::collectDimStyleForClone, &OdDgDatabase::remapDimStyleEntryId},
    {"line style", OdDgLineStyleTableRecord::desc(), &OdDgDatabase::getLineStyleTableId,
     &OdDgDatabase::collectLineStyleForClone, &OdDgDatabase::remapLineStyleEntryId},
  };
  // A named record of the kind in the table of `db`, asked to take `entry`.
  auto recordIn = [](OdDgDatabase* db, const OdRxClass* cls, TableOf table, const char* name, OdUInt32 entry) {
    OdDgElementPtr made = OdDgElement::cast(cls->create().get());
    OdDgTableRecord* record = dynamic_cast<OdDgTableRecord*>(made.get());
    // The non-fatal form, followed by a return of its own: the fatal assertions return without a
    // value and cannot be used in a lambda that answers an id.
    EXPECT_NE(record, nullptr);
    if (!record)
      return OdDgElementId();
    record->setName(OdString(name));
    record->setEntryId(entry);
    db->addElement(made.get(), 0);
    odDgAppendTableRecord((db->*table)().openObject().get(), made.get());
    return made->elementId();
  };
  auto entryOf = [](const OdDgElementId& id) {
    OdDgElementPtr e = id.openObject();
    return dynamic_cast<OdDgTableRecord*>(e.get())->getEntryId();
  };
  // Belongs to none of the classes in the table, so one element serves as the wrong partner for
  // each kind.
  OdDgElementPtr line = lineIn(target.get());
  for (const auto& k : kinds)
  {
    SCOPED_TRACE(k.kind);
    const OdDgElementId mine = recordIn(source.get(), k.cls, k.table, "Mine", 21);
    const OdDgElementId theirs = recordIn(target.get(), k.cls, k.table, "Theirs", 37);
    ASSERT_FALSE(mine.isNull() || theirs.isNull());
    // The numbers are read back because a table might give out others. The checks below need them
    // to exist and to differ.
    const OdUInt32 mineEntry = entryOf(mine), theirsEntry = entryOf(theirs);
    ASSERT_EQ(mineEntry, 21u);
    ASSERT_EQ(theirsEntry, 37u);

    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
    auto queued = [&](OdUInt32 entry, OdDgDatabase* db, bool withFiler) {
      // The filer is made even when the collect call gets null instead. The empty queue then shows
      // that nothing was reported.
      OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(mapping.get());
      k.collect(entry, db, withFiler ? filer.get() : nullptr);
      return filer->queue();
    };
    using Ids = std::vector<OdDgElementId>;
    EXPECT_EQ(queued(mineEntry, source.get(), true), Ids{mine});
    EXPECT_EQ(queued(mineEntry + 1000, source.get(), true), Ids{});
    EXPECT_EQ(queued(mineEntry, nullptr, true), Ids{});
    EXPECT_EQ(queued(mineEntry, source.get(), false), Ids{});

    mapping->setOriginDatabase(source.get());
    mapping->setDestinationDatabase(target.get());
    EXPECT_EQ(k.remap(mineEntry, mapping.get()), mineEntry);   // not cloned
    // A pair may exist without a value. It is treated like no pair: the number stays, and no
    // record is opened through the null id.
    mapping->assign(OdDgIdPair(mine, OdDgElementId(), false));
    EXPECT_EQ(k.remap(mineEntry, mapping.get()), mineEntry);   // paired with nothing
    mapping->assign(OdDgIdPair(mine, theirs, true));
    EXPECT_EQ(k.remap(mineEntry, mapping.get()), theirsEntry);
    EXPECT_EQ(k.remap(mineEntry + 1000, mapping.get()), mineEntry + 1000);
    EXPECT_EQ(k.remap(mineEntry, nullptr), mineEntry);
    // A pair naming an element of another class is a broken mapping; the
    // error names both classes.
    mapping->assign(OdDgIdPair(mine, line->elementId(), true));
    // codeOf would give the code alone. The typed catch is needed to read the two classes out of
    // the error.
    try
    {
      k.remap(mineEntry, mapping.get());
      ADD_FAILURE() << "no error";
    }
    catch (const OdError_NotThatKindOfClass& e)
    {
      EXPECT_EQ(e.code(), eNotThatKindOfClass);
      // The first is the class of the element that was found, here the line's. The second is the
      // class the number called for.
      EXPECT_EQ(e.fromClass(), line->isA());
      EXPECT_EQ(e.toClass(), k.cls);
    }
  }
}

TEST_F(Cloning, LineStyleNumbersWithTheHighBitSetAreLookedUp)
{
  // 8 is the first number past the built-in codes 0 to 7. 0x80000000 would be negative as a signed
  // number, so a signed comparison with the built-in range would wrongly pass it over.
  for (OdUInt32 entry : {8u, 0x80000000u})
  {
    SCOPED_TRACE(entry);
    OdDgDatabasePtr db = services->createDatabase();
    db->initialize();
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
    style->setName(OdString("High"));
    style->setEntryId(entry);
    db->addElement(style.get(), 0);
    odDgAppendTableRecord(db->getLineStyleTable(kDgOpenForWrite).get(), style.get());
    // The table must have left the number as it was, or the lookup below would be asking for
    // another one.
    ASSERT_EQ(style->getEntryId(), entry);
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
    OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(mapping.get());
    OdDgDatabase::collectLineStyleForClone(entry, db.get(), filer.get());
    EXPECT_EQ(filer->queue(), std::vector<OdDgElementId>{style->elementId()});
  }
}

TEST_F(Cloning, TheNamePrefixIsTheSourceFilesNameWithoutFolderAndLastExtension)
{
  const struct
  {
    const wchar_t* file;
    const char* prefix;
  } cases[] = {
    {L"C:\\dgn\\site.v8.dgn", "site.v8"}, {L"/home/plans/floor.dgn", "floor"},
    {L"plain", "plain"},                  {L"C:/mixed\\dir/name.dgn", "name"},
    {L"", ""},
  };
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  // Without an origin database there is no file name to read, and the answer is an empty string
  // and no error.
  EXPECT_TRUE(OdDgDatabase::cloneNamePrefix(mapping.get()).isEmpty());   // no source yet
  mapping->setOriginDatabase(source.get());
  for (const auto& c : cases)
  {
    // One mapping serves for all cases, so the prefix has to be taken from the file name as it is
    // at the time of the call.
    source->setFilename(OdString(c.file));
    EXPECT_EQ(std::string(OdAnsiString(OdDgDatabase::cloneNamePrefix(mapping.get())).c_str()), c.prefix);
  }
}

TEST_F(Cloning, AWblockIntoTheNonModelCollectionOfItsOwnDatabaseIsHeardAsOne)
{
  listen();
  OdDgElementPtr line = lineIn(target.get());
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  OdDgElementPtr collection = target->getNonModelElementCollection();
  target->wblockCloneObjects(target.get(), {line->elementId()}, collection.get(), mapping.get());
  // The full sequence of a wblock, including wblockStarting, although nothing leaves the database.
  // A deep clone within one database does not log that event.
  EXPECT_EQ(reactor->log, (Log{"cloneStarting", "wblockStarting", "translationStarting", "cloneEnded"}));
  // The colour map is built here too, even though source and destination share one palette.
  EXPECT_EQ(mapping->colorMap().size(), 256u);
  EXPECT_EQ(target->activeTransactionCount(), 0u);
  OdDgIdPair pair(line->elementId());
  ASSERT_TRUE(mapping->lookup(pair));
  // A real second element and not the line paired with itself.
  EXPECT_NE(pair.value, line->elementId());
  // A second call with the same mapping starts nothing anew.
  reactor->log.clear();
  OdDgElementPtr another = lineIn(target.get());
  target->wblockCloneObjects(target.get(), {another->elementId()}, collection.get(), mapping.get());
  // Both starting events belong to the first use of a mapping. Translation and end are told again,
  // once for each finished call.
  EXPECT_EQ(reactor->log, (Log{"translationStarting", "cloneEnded"}));
}

TEST_F(Cloning, KindPlacementsTakeTheirCollectionsWayIn)
{
  // The active model takes a clone into the list of its kind and owns it.
  OdDgModel* active = dynamic_cast<OdDgModel*>(target->getActiveModelId().openObject().get());
  ASSERT_NE(active, nullptr);
  OdDgElementPtr line = OdDgElement::cast(OdDgLine3d::desc()->create().get());
  // Added without an owner, the state in which a clone waits for its place. The placement
  // functions below are called directly, without a clone operation around them.
  target->addElement(line.get(), 0);
  ASSERT_TRUE(target->placeCloneInActiveModel(line.get()));
  EXPECT_EQ(active->graphicElementIds().back(), line->elementId());
  EXPECT_EQ(line->ownerId(), active->elementId());
  // The owner is recorded in the element and in the stub behind its id. Both must name the model,
  // or code that goes by the stub would see another owner.
  EXPECT_EQ(line->elementId().stub()->owner, active->elementId().stub());
  // A read-only model takes nothing; the clone stays unplaced.
  active->setReadOnly(true);
  ASSERT_TRUE(active->isReadOnly());
  OdDgElementPtr refused = OdDgElement::cast(OdDgLine3d::desc()->create().get());
  target->addElement(refused.get(), 0);
  const std::size_t listed = active->graphicElementIds().size();
  // Only the failure is fixed here, not its code. What counts is that neither side was half done:
  // the list has not grown and the element has no owner.
  EXPECT_NE(codeOf([&] { target->placeCloneInActiveModel(refused.get()); }), eOk);
  EXPECT_EQ(active->graphicElementIds().size(), listed);
  EXPECT_TRUE(refused->ownerId().isNull());
  active->setReadOnly(false);

  // The line style definition table takes cells of either dimension and
  // nothing else.
  OdDgElementPtr defs = target->getLineStyleDefTable();
  ASSERT_FALSE(defs.isNull());
  for (const OdRxClass* cls : {OdDgCellHeader2d::desc(), OdDgCellHeader3d::desc()})
  {
    OdDgElementPtr cell = OdDgElement::cast(cls->create().get());
    target->addElement(cell.get(), 0);
    ASSERT_TRUE(target->placeLineStyleComponentCell(cell.get()));
    // The new cell goes to the end of the table's children, and the table becomes its owner, for a
    // 2d cell just as for a 3d one.
    EXPECT_EQ(defs->childIds().back(), cell->elementId());
    EXPECT_EQ(cell->ownerId(), defs->elementId());
  }
  const std::size_t cells = defs->childIds().size();
  OdDgElementPtr stray = OdDgElement::cast(OdDgLine3d::desc()->create().get());
  target->addElement(stray.get(), 0);
  // The kind is checked before the list is touched: the line is refused and the number of children
  // stays the same.
  EXPECT_EQ(codeOf([&] { target->placeLineStyleComponentCell(stray.get()); }), eNotThatKindOfClass);
  EXPECT_EQ(defs->childIds().size(), cells);
  OdDgIdPair pair(stray->elementId(), stray->elementId(), true);
  // The same refusal from another placement function: a line is not of a kind that it takes. The
  // pair names the line itself, as nothing was cloned here.
  EXPECT_EQ(codeOf([&] { target->placePrototypeElement(stray.get(), pair); }), eNotThatKindOfClass);
}

// A level filter names the filter it is linked to by entry id: a clone
// reports the linked filter and afterwards names its clone's entry id.
TEST_F(Cloning, ALevelFilterReportsItsLinkedFilterAndNamesItsClone)
{
  OdDgLevelFilterTableRecordPtr base = filterIn(source.get(), "Base", 21);
  OdDgLevelFilterTableRecordPtr linked = filterIn(source.get(), "Linked", 22);
  OdDgLevelFilterTableRecordPtr alone = filterIn(source.get(), "Alone", 23);
  // The link is a bare number, 21, the entry id of Base within this database. In another database
  // the same number may belong to a different filter or to none.
  linked->setLinkedFilterEntryId(21);
  OdDgLevelFilterTableRecordPtr theirs = filterIn(target.get(), "Theirs", 37);

  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  const struct
  {
    // A reference to the smart pointers above, which outlive the table.
    const OdDgLevelFilterTableRecordPtr& filter;
    std::vector<OdDgElementId> reported;
  } cases[] = {{linked, {base->elementId()}}, {alone, {}}};
  for (const auto& c : cases)
  {
    OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(mapping.get());
    c.filter->collectReferences(filer.get());
    EXPECT_EQ(filer->queue(), c.reported);
  }
  // Must return quietly, although this filter does have something to report.
  linked->collectReferences(nullptr);   // no filer: nothing to report to

  mapping->setOriginDatabase(source.get());
  mapping->setDestinationDatabase(target.get());
  // Not cloned: the link stays; cloned: it names the clone's entry id.
  EXPECT_FALSE(linked->translateReferences(*mapping));
  EXPECT_EQ(linked->getLinkedFilterEntryId(), 21u);
  EXPECT_FALSE(alone->translateReferences(*mapping));
  // The number of a filter that is linked to none. It must come through as it is and not be looked
  // up as an entry id.
  EXPECT_EQ(alone->getLinkedFilterEntryId(), 0xFFFFFFFFu);
  mapping->assign(OdDgIdPair(base->elementId(), theirs->elementId(), true));
  EXPECT_TRUE(linked->translateReferences(*mapping));
  // From 21 to Base in the source, through the pair to the filter in the target, and to that one's
  // number, 37.
  EXPECT_EQ(linked->getLinkedFilterEntryId(), 37u);
}

// Wblocked into a database that holds a filter of the linked filter's name,
// the copy gives way to that filter, and the linked copy names it.
TEST_F(Cloning, AWblockedLevelFilterNamesTheFilterItsLinkedFilterBecame)
{
  OdDgLevelFilterTableRecordPtr base = filterIn(source.get(), "Base", 21);
  OdDgLevelFilterTableRecordPtr linked = filterIn(source.get(), "Linked", 22);
  linked->setLinkedFilterEntryId(21);
  // Holds the name of the linked filter under another number, so in mode 1 the pair for Base will
  // name this record.
  filterIn(target.get(), "Base", 37);
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  target->wblockCloneObjects(source.get(), {base->elementId(), linked->elementId()}, target->getLevelFilterTableId(),
                             mapping.get(), 1);
  OdDgIdPair l(linked->elementId());
  ASSERT_TRUE(mapping->lookup(l));
  OdDgLevelFilterTableRecordPtr copy = OdDgLevelFilterTableRecord::cast(l.value.openObject().get());
  ASSERT_FALSE(copy.isNull());
  ASSERT_EQ(copy->database(), target.get());
  // 37 is the number of the filter that was in the target before. The link follows the pair's
  // value, whether that is a new copy or an existing record.
  EXPECT_EQ(copy->getLinkedFilterEntryId(), 37u);
  // The source's filter keeps its own link, so the copy was translated and not the original.
  EXPECT_EQ(linked->getLinkedFilterEntryId(), 21u);
}
