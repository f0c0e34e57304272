// Tag sets: their stored fields, the four kinds, ids and look-ups, data
// continued in components, and the table that finds them by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/DgnLoadedElements.h"
#include "database/DgDatabase.h"
#include "elements/DgRecordOnlyElements.h"
#include "ecschemas/DgECSchemaElement.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "itemtypes/DgXMLCustomSchemaContainer.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "storage/DgElementIterator.h"
#include "tables/DgTables.h"
#include "tags/DgTagElements.h"
#include "OdAnsiString.h"
#include "OdByteReader.h"
#include "OdError.h"

namespace
{
using dbtest::codeOf;
using Bytes = std::vector<OdUInt8>;

// Drives tag definition sets through their whole life: building them in memory, filing them in a
// database's table, reading their stored fields, and bringing them back from saved or damaged
// bytes. Tests usually make a set with the fixture's helper, change it through the definition
// handles it gives out, then compare what look-ups answer with what the record stores. Data beyond
// the element's own share lies in component elements, so several tests check both the pieces and
// the joined result. Tests on sample drawings skip when those are absent. Round trips write a
// temporary file and read it into a second database; damage is made by patching record bytes and
// reading them into a new set.
class TagSets : public dbtest::FreshDatabase
{
protected:
  // Returns the same object the table took, so definitions added afterwards go into a set that is
  // already in the database. Long blocks depend on this: a set outside a database keeps its data
  // whole instead of moving the rest into components.
  OdDgTagDefinitionSetPtr addSet(const OdString& name)
  {
    OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::createObject();
    set->setName(name);
    db->getTagDefinitionSetTable(kDgOpenForWrite)->add(set.get());
    return set;
  }
  // Uses EXPECT, since a fatal assertion returns void and cannot stand in a function with a
  // result. After a failed read the caller goes on with whatever the fields hold.
  static OdDgTagDefinitionSet::Fields fieldsOf(const OdDgTagDefinitionSet& set)
  {
    OdDgTagDefinitionSet::Fields f;
    EXPECT_TRUE(set.readFields(f));
    return f;
  }
};

// A set with no definitions and no database still has a readable record: its header words are
// there and both sizes are zero. Its ids will start at 0.
TEST_F(TagSets, AnEmptyNewSetIsStandardWithNoData)
{
  OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::createObject();
  const OdDgTagDefinitionSet::Fields f = fieldsOf(*set);
  EXPECT_EQ(f.word0, 0u);
  EXPECT_EQ(f.kind, 0x74536574u);
  EXPECT_EQ(f.word2, 3969u);
  EXPECT_EQ(f.totalSize, 0u);
  EXPECT_EQ(f.storedSize, 0u);
  EXPECT_EQ(set->getCount(), 0u);
  EXPECT_FALSE(set->isDataUnparsed());
  EXPECT_EQ(set->nextFreeId(), 0);
  // A position past the end throws, unlike a look-up by id, which answers null for an id that is
  // not there.
  EXPECT_EQ(codeOf([&] { set->getByIndex(0); }), eInvalidIndex);
}

// The next id is one more than the largest in use, not a count of definitions given so far. With
// ids 0 and 1 it is 2; once the definition with id 1 is removed it falls back to 1, so that id can
// be given out again.
TEST_F(TagSets, IdsFollowTheLargestAndComeBackWhenItGoes)
{
  OdDgTagDefinitionSetPtr set = addSet(L"title");
  OdDgTagDefinitionPtr a = set->addDefinition(kDgTagString, L"name");
  OdDgTagDefinitionPtr b = set->addDefinition(kDgTagDouble, L"width");
  EXPECT_EQ(a->getId(), 0);
  EXPECT_EQ(b->getId(), 1);
  EXPECT_EQ(set->nextFreeId(), 2);
  EXPECT_TRUE(set->removeDefinition(b.get()));
  // The handle outlives the removal. Removing the same definition twice is answered with false,
  // not with an exception.
  EXPECT_FALSE(set->removeDefinition(b.get()));
  EXPECT_EQ(set->nextFreeId(), 1);
  EXPECT_EQ(set->getCount(), 1u);
  EXPECT_EQ(set->getById(0)->getName(), OdString(L"name"));
  EXPECT_TRUE(set->getById(1).isNull());
}

// Checks that a refused addition throws before it changes the set: after four refusals the count
// is still 1 and the set still standard.
TEST_F(TagSets, AddingRefusesBadTypesDuplicateNamesAndOtherKinds)
{
  OdDgTagDefinitionSetPtr set = addSet(L"s");
  set->addDefinition(kDgTagString, L"a");
  EXPECT_EQ(codeOf([&] { set->addDefinition(0, L"b"); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { set->addDefinition(6, L"b"); }), eInvalidInput);
  // The name alone decides: "a" is held as a string, and asking for it as a short is still a
  // duplicate. The index underneath does accept repeated names, as sets read from files can hold
  // them.
  EXPECT_EQ(codeOf([&] { set->addDefinition(kDgTagShort, L"a"); }), eDuplicateKey);
  // A set mixes no kinds.
  EXPECT_EQ(codeOf([&] { set->addDgnStoreDefinition({1, 2}); }), eNotThatKindOfClass);
  EXPECT_EQ(set->getCount(), 1u);
  EXPECT_TRUE(set->isStandardSet());
  // The first definition fixes the kind. The refusal works in both directions and also between two
  // block kinds, so a store set takes neither a standard definition nor an OLE one.
  OdDgTagDefinitionSetPtr store = addSet(L"store");
  store->addDgnStoreDefinition({1, 2, 3});
  EXPECT_EQ(codeOf([&] { store->addDefinition(kDgTagShort, L"x"); }), eNotThatKindOfClass);
  EXPECT_EQ(codeOf([&] { store->addOleDefinition({1}); }), eNotThatKindOfClass);
}

// Works on the index alone, where ids can be chosen freely. A single entry with id 7 makes 8 the
// next id, so gaps below the largest are not filled.
TEST_F(TagSets, TheLastIdTakenLeavesNoneFree)
{
  OdDgTagDefinitionIndex index;
  index.add(L"a", 7, kDgTagShort);
  EXPECT_EQ(index.nextFreeId(), 8);
  index.add(L"last", 0xFFFF, kDgTagShort);
  // Ids are 16 bits wide, so nothing follows 0xFFFF. The call throws instead of wrapping to 0,
  // even though lower ids are unused.
  EXPECT_EQ(codeOf([&] { index.nextFreeId(); }), eOutOfRange);
  // The argument is a position, not an id: it takes out "last", and the largest id is 7 again.
  index.removeAt(1);
  EXPECT_EQ(index.nextFreeId(), 8);
}

// Names and ids may repeat in the index, and each look-up answers the lowest position that
// matches. Here positions 0, 1 and 2 hold TYPE with id 3, TYPE with id 1, and B with id 3.
TEST_F(TagSets, LookUpsFindTheFirstOfEachKey)
{
  OdDgTagDefinitionIndex index;
  index.add(L"TYPE", 3, kDgTagString);
  index.add(L"TYPE", 1, kDgTagDouble);
  index.add(L"B", 3, kDgTagDouble);
  EXPECT_EQ(index.findByName(L"TYPE"), 0);
  EXPECT_EQ(index.findById(3), 0);
  EXPECT_EQ(index.findByType(kDgTagDouble), 1);
  EXPECT_EQ(index.findByName(L"none"), -1);
  // Removing position 0 moves the others down by one, and the keys it hid come to light: TYPE is
  // now the entry with id 1 at position 0, and id 3 is B at position 1. Look-ups that kept old
  // positions would fail here.
  index.removeAt(0);
  EXPECT_EQ(index.findByName(L"TYPE"), 0);
  EXPECT_EQ(index.findById(3), 1);
  EXPECT_EQ(codeOf([&] { index.removeAt(5); }), eInvalidIndex);

  OdDgTagDefinitionSetPtr set = addSet(L"s");
  set->addDefinition(kDgTagString, L"a");
  set->addDefinition(kDgTagDouble, L"b");
  set->addDefinition(kDgTagDouble, L"c");
  // Two definitions hold doubles; the one added first is returned. Where the index answers -1 for
  // a miss, the set answers a null handle.
  EXPECT_EQ(set->getByType(kDgTagDouble)->getName(), OdString(L"b"));
  EXPECT_TRUE(set->getByType(kDgTagBinary).isNull());
  EXPECT_EQ(set->getByName(L"c")->getId(), 2);
}

// Separates the sizes from the checksum: the sizes count the 15 bytes of the entry, while the
// checksum also runs over the padding byte.
TEST_F(TagSets, AnOddDataSizeIsPaddedButNotCounted)
{
  OdDgTagDefinitionSetPtr set = addSet(L"s");
  set->addDefinition(kDgTagShort, L"ab");   // "ab\0" id "\0" type len flags extra value: 3+2+1+6+1+2 = 15
  const OdDgTagDefinitionSet::Fields f = fieldsOf(*set);
  EXPECT_EQ(f.totalSize, 15u);
  EXPECT_EQ(f.storedSize, 15u);
  // A standard set's data is handed out as definitions, so the raw bytes stay empty. Block sets
  // fill them instead.
  EXPECT_EQ(f.raw.size(), 0u);
  Bytes data;
  // The expected checksum is built from the definition's own encoding. That gives 15 bytes, and
  // the zero pushed behind them makes 16, which is four full 32-bit words.
  OdDgTagDefinition::cast(set->getByIndex(0).get())->writeEntry(data);
  data.push_back(0);
  EXPECT_EQ(f.checksum, odDgXorChecksum32(data));
}

// A handle is not a copy: values set through it reach the stored set with no further call.
// Renaming through it also moves the name look-up, so the old name finds nothing while the id and
// the value stay.
TEST_F(TagSets, DefinitionsHandedOutWriteBackIntoTheSet)
{
  OdDgTagDefinitionSetPtr set = addSet(L"s");
  set->addDefinition(kDgTagInt32, L"n")->setInt(42);
  OdDgTagDefinitionPtr d = set->getById(0);
  d->setName(L"renamed");
  EXPECT_EQ(set->getById(0)->getInt(), 42);
  EXPECT_EQ(set->getByName(L"renamed")->getId(), 0);
  EXPECT_TRUE(set->getByName(L"n").isNull());
}

// Whichever look-up is used, the same object comes back, so two holders cannot overwrite each
// other with stale copies. The test then removes neighbours to show that a handle follows its
// definition and not its position.
TEST_F(TagSets, EveryHandleToADefinitionIsTheSetsOneDefinition)
{
  OdDgTagDefinitionSetPtr set = addSet(L"s");
  set->addDefinition(kDgTagString, L"a");
  set->addDefinition(kDgTagInt32, L"b");
  set->addDefinition(kDgTagInt32, L"c");
  OdDgTagDefinitionPtr byName = set->getByName(L"b");
  OdDgTagDefinitionPtr byId = set->getById(1);
  ASSERT_FALSE(byName.isNull());
  EXPECT_EQ(byName.get(), byId.get());
  EXPECT_EQ(set->getByIndex(1).get(), byName.get());
  // Neither handle loses the other's change.
  byName->setInt(7);
  byId->setPrompt(L"count");
  OdDgTagDefinitionPtr b = OdDgTagDefinition::cast(set->getByIndex(1).get());
  EXPECT_EQ(b->getInt(), 7);
  EXPECT_EQ(b->getPrompt(), OdString(L"count"));

  // A definition removed in front of others leaves their handles on them.
  OdDgTagDefinitionPtr c = set->getByName(L"c");
  OdDgTagDefinitionPtr a = set->getByName(L"a");
  ASSERT_TRUE(set->removeDefinition(a.get()));
  // With "a" gone, "c" has moved from position 2 to 1 and "b" from 1 to 0. A handle that wrote to
  // its old position would now change the wrong entry or run past the end.
  c->setInt(9);
  byName->setInt(8);
  ASSERT_EQ(set->getCount(), 2u);
  EXPECT_EQ(set->getByName(L"b")->getInt(), 8);
  EXPECT_EQ(set->getByName(L"c")->getInt(), 9);
  EXPECT_TRUE(set->removeDefinition(c.get()));
  EXPECT_EQ(set->getCount(), 1u);
  EXPECT_EQ(set->getByIndex(0).get(), byName.get());

  // The removed one keeps its changes to itself.
  a->setString(L"gone");
  EXPECT_EQ(a->getString(), OdString(L"gone"));
  EXPECT_EQ(set->getCount(), 1u);
  EXPECT_EQ(set->getByName(L"b")->getInt(), 8);

  // The stored form is that of a set built with the same values at once.
  OdDgTagDefinitionSetPtr same = addSet(L"t");
  same->addDefinition(kDgTagString, L"a");
  OdDgTagDefinitionPtr d = same->addDefinition(kDgTagInt32, L"b");
  d->setInt(8);
  d->setPrompt(L"count");
  ASSERT_TRUE(same->removeDefinition(same->getByName(L"a").get()));
  const OdDgTagDefinitionSet::Fields f = fieldsOf(*set), g = fieldsOf(*same);
  EXPECT_EQ(f.totalSize, g.totalSize);
  EXPECT_EQ(f.checksum, g.checksum);
}

// Copying replaces the set's data, so the definitions are built anew from the bytes. A handle
// taken earlier still works as an object but is cut off: its 5 reaches neither set, and both keep
// 2.
TEST_F(TagSets, AHandleFromASetReadAgainFromItsBytesNoLongerWritesIntoIt)
{
  OdDgTagDefinitionSetPtr set = addSet(L"s");
  set->addDefinition(kDgTagInt32, L"n")->setInt(1);
  OdDgTagDefinitionPtr old = set->getByName(L"n");
  // Bytes taken over from another set are definitions of their own.
  OdDgTagDefinitionSetPtr other = addSet(L"o");
  other->addDefinition(kDgTagInt32, L"n")->setInt(2);
  set->copyFrom(other.get());
  old->setInt(5);
  EXPECT_EQ(set->getByName(L"n")->getInt(), 2);
  EXPECT_EQ(other->getByName(L"n")->getInt(), 2);
  EXPECT_NE(set->getByName(L"n").get(), old.get());
}

// Block sets hold one definition, reached by position. It has no id to be found by, so asking for
// id 0 answers null although the count is 1.
TEST_F(TagSets, BlockKindsHoldOneDefinitionOfTheirKind)
{
  const struct
  {
    // Each row pairs the call that adds a block with the kind code and the definition class it
    // should lead to, so both kinds run through the same checks.
    std::function<void(OdDgTagDefinitionSet&)> add;
    OdUInt32 kind;
    OdRxClass* (*cls)();
  } cases[] = {
    {[](OdDgTagDefinitionSet& s) { s.addDgnStoreDefinition({1, 2, 3}); }, OdDgTagDefinitionSet::kDgnStoreKind,
     &OdDgTagDefinitionDgnStore::desc},
    {[](OdDgTagDefinitionSet& s) { s.addOleDefinition({4, 5}); }, OdDgTagDefinitionSet::kOleKind,
     &OdDgTagDefinitionDgnOle::desc},
  };
  for (const auto& c : cases)
  {
    OdDgTagDefinitionSetPtr set = addSet(L"k");
    c.add(*set);
    EXPECT_EQ(set->getKind(), c.kind);
    ASSERT_EQ(set->getCount(), 1u);
    EXPECT_TRUE(set->getByIndex(0)->isKindOf(c.cls()));
    EXPECT_TRUE(set->getById(0).isNull());
  }
  OdDgTagDefinitionXmlPtr x = OdDgTagDefinitionXml::createObject();
  x->setXmlText(L"<a/>");
  // The set takes an XML definition in its stored form, not as text, so a loose definition encodes
  // the text first. The set must then hold exactly those bytes and decode them to the same text.
  Bytes stored;
  x->writeToBytes(stored);
  OdDgTagDefinitionSetPtr set = addSet(L"x");
  set->addXmlDefinition(stored);
  EXPECT_EQ(OdDgTagDefinitionXml::cast(set->getByIndex(0).get())->getXmlText(), OdString(L"<a/>"));
  EXPECT_EQ(fieldsOf(*set).raw, stored);
}

// The element itself holds up to 130870 bytes and the rest goes into components. Thus 261740 bytes
// leave 130870 for one component, 200000 leave 69130, and exactly 130870 need no component at all.
TEST_F(TagSets, LongBlocksContinueInComponentsOfOnePieceEach)
{
  const struct
  {
    std::size_t size;
    std::vector<std::size_t> pieces;
  } cases[] = {
    {261740, {130870}},
    {200000, {69130}},
    {130870, {}},
  };
  for (const auto& c : cases)
  {
    OdDgTagDefinitionSetPtr set = addSet(L"big");
    Bytes data(c.size);
    for (std::size_t i = 0; i < data.size(); ++i)
      data[i] = static_cast<OdUInt8>(i * 7);
    // The fill pattern repeats after 256 bytes, and 130870 leaves 54 when divided by 256. Pieces
    // joined in the wrong order or at the wrong place would therefore not match the data.
    set->addDgnStoreDefinition(data);
    const OdDgTagDefinitionSet::Fields f = fieldsOf(*set);
    EXPECT_EQ(f.totalSize, c.size);
    EXPECT_EQ(f.storedSize, std::min<std::size_t>(c.size, 130870));
    std::vector<std::size_t> pieces;
    OdUInt32 form = 0;
    for (const OdDgElementId& id : set->childIds())
    {
      OdSmartPtr<OdDgDgnStoreComponent> piece = OdDgDgnStoreComponent::cast(id.openObject().get());
      ASSERT_FALSE(piece.isNull());
      pieces.push_back(piece->getSizeWord());
      // The form word numbers the pieces from 1, in the order of the child ids.
      EXPECT_EQ(piece->getFormWord(), ++form);
    }
    EXPECT_EQ(pieces, c.pieces) << c.size;
    // Joined again from the element and its components.
    ASSERT_EQ(set->getCount(), 1u);
    // The definition gives the block back in one piece, so callers need not know that it was
    // split.
    EXPECT_EQ(*OdDgTagDefinitionDgnStore::cast(set->getByIndex(0).get())->getData(), data);
  }
}

// Outside a database a long block is kept whole by the set; once the set
// is in a database the part past the element's share is in components.
TEST_F(TagSets, ALongBlockWrittenOutsideADatabaseIsKeptWhole)
{
  // The set belongs to no database yet, so there is nowhere to put component elements.
  OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::createObject();
  set->setName(L"loose");
  Bytes data(200000);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<OdUInt8>(i * 13);
  set->addDgnStoreDefinition(data);
  ASSERT_EQ(set->getCount(), 1u);
  EXPECT_EQ(*OdDgTagDefinitionDgnStore::cast(set->getByIndex(0).get())->getData(), data);
  EXPECT_TRUE(set->childIds().empty());

  // Joining the table is what splits the block. The first 130870 bytes stay in the element and the
  // other 69130 go into one component, without the data being set again.
  db->getTagDefinitionSetTable(kDgOpenForWrite)->add(set.get());
  std::vector<std::size_t> pieces;
  for (const OdDgElementId& id : set->childIds())
  {
    OdSmartPtr<OdDgDgnStoreComponent> piece = OdDgDgnStoreComponent::cast(id.openObject().get());
    ASSERT_FALSE(piece.isNull());
    pieces.push_back(piece->getSizeWord());
  }
  EXPECT_EQ(pieces, std::vector<std::size_t>{69130});
  const OdDgTagDefinitionSet::Fields f = fieldsOf(*set);
  EXPECT_EQ(f.totalSize, 200000u);
  EXPECT_EQ(f.storedSize, 130870u);
  ASSERT_EQ(set->getCount(), 1u);
  // The split changes where the bytes lie but not what the definition answers.
  EXPECT_EQ(*OdDgTagDefinitionDgnStore::cast(set->getByIndex(0).get())->getData(), data);
}

// The raw accessors depend on the unparsed flag. While the set is parsed they report size 0, give
// no iterator and answer a null id to a component offered to them.
TEST_F(TagSets, AnUnparsedSetHandsOutItsBytesAndComponents)
{
  OdDgTagDefinitionSetPtr set = addSet(L"u");
  set->addOleDefinition({1, 2, 3, 4});
  EXPECT_FALSE(set->isDataUnparsed());
  EXPECT_EQ(set->getUnparsedDataSize(), 0);
  EXPECT_TRUE(set->createComponentIterator().isNull());
  EXPECT_TRUE(set->addComponent(OdDgDgnStoreComponent::createObject().get()).isNull());
  // Setting the flag opens the raw side: the bytes of the definition are now handed out as stored,
  // and there is an iterator even though this small set has no components.
  set->setDataUnparsed(true);
  EXPECT_TRUE(set->isDataUnparsed());
  Bytes raw;
  set->getUnparsedData(raw);
  EXPECT_EQ(raw, (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(set->getUnparsedDataSize(), 4);
  EXPECT_FALSE(set->createComponentIterator().isNull());
}

// The name index follows a set that is renamed after it was added, and a refused rename must leave
// that index as it was.
TEST_F(TagSets, TheTableFindsSetsByNameAndFollowsRenames)
{
  OdDgTagDefinitionSetPtr a = addSet(L"first");
  OdDgTagDefinitionSetPtr b = addSet(L"second");
  OdDgTagDefinitionSetTablePtr table = db->getTagDefinitionSetTable();
  EXPECT_EQ(table->getAt(L"first"), a->elementId());
  EXPECT_EQ(table->getAt(L"second"), b->elementId());
  EXPECT_TRUE(table->getAt(L"").isNull());
  // Taking a name another set has makes the index entry point at the set
  // renamed.
  b->setName(L"first");
  EXPECT_EQ(table->getAt(L"first"), b->elementId());
  EXPECT_TRUE(table->getAt(L"second").isNull());
  // The name has 33 characters, which is too long. The throw comes before the index is touched, so
  // the set is still found under its present name.
  EXPECT_EQ(codeOf([&] { b->setName(OdString(L"123456789012345678901234567890123")); }), eStringTooLong);
  EXPECT_EQ(table->getAt(L"first"), b->elementId());
  // The table takes tag sets and the item type and schema containers only.
  EXPECT_TRUE(table->acceptsChildClass(OdDgTagDefinitionSet::desc()));
  EXPECT_TRUE(table->acceptsChildClass(OdDgItemTypeLibrary::desc()));
  EXPECT_TRUE(table->acceptsChildClass(OdDgECSchema::desc()));
  EXPECT_TRUE(table->acceptsChildClass(OdDgXMLCustomSchemaContainer::desc()));
  EXPECT_FALSE(table->acceptsChildClass(OdDgTagElement::desc()));
}

// ---------------------------------------------------------------------------
// The test data

std::string fileNamed(const char* name)
{
  // Compares the end of each path, so a leading slash in the name asks for a whole file name:
  // "/tags.dgn" does not match a file called "oldtags.dgn". The length is tested first because the
  // subtraction would wrap for a shorter path. An empty result tells the caller to skip.
  for (const std::string& path : dbtest::v8TestFiles())
    if (path.size() >= std::strlen(name) && path.compare(path.size() - std::strlen(name), std::string::npos, name) == 0)
      return path;
  return std::string();
}

// The table also holds item type libraries and schema containers. The cast gives null for those,
// and they are left out.
std::vector<OdDgTagDefinitionSetPtr> setsOf(OdDgDatabase* db)
{
  std::vector<OdDgTagDefinitionSetPtr> sets;
  for (const OdDgElementId& id : db->getTagDefinitionSetTable()->members())
  {
    OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::cast(id.openObject().get());
    if (!set.isNull())
      sets.push_back(set);
  }
  return sets;
}

// Every element of type 39 the read made resident (members of the table
// and those a cell library keeps under its own elements), read in the
// set's stored form.
std::vector<OdDgTagDefinitionSet::Fields> storedSetsOf(OdDgDatabase* db)
{
  std::vector<OdDgTagDefinitionSet::Fields> sets;
  // Uses the static reader, which takes a plain element, so a set is found here even if the table
  // does not list it. The type is tested first, and a record whose fields cannot be read is passed
  // over.
  dgntest::forEachLoadedElement(db, [&](const OdDgElementPtr& e) {
    OdDgTagDefinitionSet::Fields f;
    if (e->getElementType() == 39 && OdDgTagDefinitionSet::readFields(*e, f))
      sets.push_back(std::move(f));
  });
  return sets;
}

// Checks a set stored in a drawing instead of one built here. Its ids are 1 and 2, so code must
// not assume that ids start at 0 or match positions.
TEST_F(TagSets, TheTagsDrawingHoldsItsTitleSet)
{
  const std::string path = fileNamed("/tags.dgn");
  if (path.empty())
    GTEST_SKIP() << "test data absent";
  db->readFile(OdString(path.c_str()));
  OdDgTagDefinitionSetPtr title =
      OdDgTagDefinitionSet::cast(db->getTagDefinitionSetTable()->getAt(L"title").openObject().get());
  ASSERT_FALSE(title.isNull());
  const OdDgTagDefinitionSet::Fields f = fieldsOf(*title);
  EXPECT_TRUE(f.complete);
  EXPECT_EQ(f.kind, OdDgTagDefinitionSet::kStandardKind);
  EXPECT_EQ(f.word2, 3969u);
  ASSERT_EQ(title->getCount(), 2u);
  EXPECT_EQ(title->getById(1)->getName(), OdString(L"name"));
  EXPECT_EQ(title->getById(1)->getPrompt(), OdString(L"Designer's Name"));
  EXPECT_EQ(title->getById(2)->getName(), OdString(L"date"));
  EXPECT_EQ(title->getById(2)->getPrompt(), OdString(L"Date Created:"));
  EXPECT_EQ(title->getById(1)->getType(), kDgTagString);
}

// Sets from files may repeat a name, which adding a definition would refuse. Such a set must still
// load in full, and the look-up by name must settle on the first.
TEST_F(TagSets, ProblemDimsHoldsItsSetsWithTheFirstOfRepeatedNames)
{
  const std::string path = fileNamed("/problem_dims.dgn");
  if (path.empty())
    GTEST_SKIP() << "test data absent";
  db->readFile(OdString(path.c_str()));
  const std::vector<OdDgTagDefinitionSetPtr> sets = setsOf(db.get());
  int standard = 0;
  // A set counts when it is standard and its data was read to the end, so one that breaks off
  // lowers the total.
  for (const OdDgTagDefinitionSetPtr& s : sets)
    standard += s->isStandardSet() && fieldsOf(*s).complete;
  EXPECT_EQ(standard, 29);
  const struct
  {
    const wchar_t* set;
    const wchar_t* name;
    int times;
  } repeated[] = {{L"BSC-48-pl", L"TYPE", 2}, {L"sink-pl", L"SINK-XX", 3}};
  for (const auto& r : repeated)
  {
    OdDgTagDefinitionSetPtr set =
        OdDgTagDefinitionSet::cast(db->getTagDefinitionSetTable()->getAt(r.set).openObject().get());
    ASSERT_FALSE(set.isNull());
    int times = 0;
    int first = -1;
    // Walks the positions because the look-up by name would show just the first of the repeats.
    // The position of that first one is kept for the comparison below.
    for (OdUInt32 i = 0; i < set->getCount(); ++i)
      if (OdDgTagDefinition::cast(set->getByIndex(i).get())->getName() == OdString(r.name))
      {
        ++times;
        if (first < 0)
          first = static_cast<int>(i);
      }
    EXPECT_EQ(times, r.times);
    EXPECT_EQ(set->getByName(r.name)->getId(),
              OdDgTagDefinition::cast(set->getByIndex(static_cast<OdUInt32>(first)).get())->getId());
  }
}

// Reads the XML sets of the sample files in their stored form and encodes each again. The result
// must equal the stored bytes in size and content, so loading and saving leave such a set
// unchanged.
TEST_F(TagSets, TheXmlSetsOfTheTestDataArePlainAndWriteBackAsStored)
{
  if (dbtest::v8TestFiles().empty())
    GTEST_SKIP() << "test data absent";
  std::map<std::string, int> perFile;
  int plain = 0;
  std::size_t largest = 0, largestHeld = 0;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& d, const std::string& path) {
    for (const OdDgTagDefinitionSet::Fields& f : storedSetsOf(d.get()))
    {
      if (f.kind != OdDgTagDefinitionSet::kXmlKind)
        continue;
      // Counts under the bare file name, so the result does not depend on where the test data
      // lies.
      ++perFile[path.substr(path.rfind('/') + 1)];
      // A fatal assertion inside the lambda leaves just this call: the remaining sets of the
      // current file go unchecked and the test carries on with its totals.
      ASSERT_EQ(f.definitions.size(), 1u) << path;
      OdDgTagDefinitionXmlPtr x = OdDgTagDefinitionXml::cast(f.definitions[0].get());
      ASSERT_FALSE(x.isNull());
      plain += !x->isCompressed();
      // Written again it is the stored data: the text neither grows nor
      // loses its terminator.
      Bytes again;
      x->writeToBytes(again);
      EXPECT_EQ(again.size(), f.totalSize) << path;
      EXPECT_TRUE(again == f.raw) << path;
      // Both sizes are taken from the same set, so the pair shows how the largest one is divided
      // between the element and its components.
      if (f.totalSize > largest)
      {
        largest = f.totalSize;
        largestHeld = f.storedSize;
      }
    }
  });
  int total = 0;
  for (const auto& p : perFile)
    total += p.second;
  // The per-file counts below add up to this: 12 + 5 + 5 + 3 + 3 + 5 = 33.
  EXPECT_EQ(total, 33);
  EXPECT_EQ(plain, total);
  const std::map<std::string, int> expected{{"AddURLLink_Test.dgn", 12},
                                            {"DisplaySetExample.dgn", 5},
                                            {"ExchangeDataBetweenExcelAndItemType.dgn", 5},
                                            {"GlassColor.dgn", 3},
                                            {"exampleCells.cel", 3},
                                            {"SelectExample.dgn", 5}};
  EXPECT_EQ(perFile, expected);
  // Of these 2606330 bytes the element holds 130870; the other 2475460 lie in components. The byte
  // comparison above therefore also proves that they are joined correctly.
  EXPECT_EQ(largest, 2606330u);
  EXPECT_EQ(largestHeld, 130870u);
}
} // namespace

#include <cstdio>
#include <unistd.h>

namespace
{
// The size is reported in a 16-bit word, so 70000 bytes come back as 4464. Code that needs the
// true length must take it from the data itself, which is complete.
TEST_F(TagSets, TheUnparsedSizeIsTheCountModuloTheWord)
{
  OdDgTagDefinitionSetPtr set = addSet(L"u");
  set->addOleDefinition({1});
  set->setDataUnparsed(true);
  set->setUnparsedData(Bytes(70000, 7));
  EXPECT_EQ(set->getUnparsedDataSize(), 70000 % 65536);
  Bytes raw;
  set->getUnparsedData(raw);
  EXPECT_EQ(raw.size(), 70000u);
}

// Saves one set of three kinds and reads them into another database, so the answers come from the
// file and not from the objects built here.
TEST_F(TagSets, SetsInComponentsAndStandardSetsComeBackFromAFile)
{
  // At 130870 bytes a share this needs two components, the last with 38260 bytes, so the order of
  // the pieces matters when they are joined after loading.
  Bytes data(300000);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<OdUInt8>(i * 13 + 1);
  addSet(L"store")->addDgnStoreDefinition(data);
  OdDgTagDefinitionXmlPtr xml = OdDgTagDefinitionXml::createObject();
  xml->setXmlText(OdString(std::wstring(90000, L'x').c_str()));
  Bytes document;
  xml->writeToBytes(document);
  addSet(L"xml")->addXmlDefinition(document);
  OdDgTagDefinitionSetPtr plain = addSet(L"plain");
  plain->addDefinition(kDgTagString, L"name")->setPrompt(L"Designer's Name");
  plain->addDefinition(kDgTagDouble, L"width")->setDouble(0.5);

  // A save writes the non-model elements the database files.
  for (const OdDgElementId& id : std::vector<OdDgElementId>(db->getTagDefinitionSetTable()->members()))
    db->addNonModelElement(id);
  // The process id keeps test runs going on at the same time from writing to each other's file.
  const std::string path = "/tmp/vt_dgn_tagsets_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(path.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path.c_str()));
  std::remove(path.c_str());
  OdDgTagDefinitionSetTablePtr table = back->getTagDefinitionSetTable();

  OdDgTagDefinitionSetPtr p = OdDgTagDefinitionSet::cast(table->getAt(L"plain").openObject().get());
  ASSERT_FALSE(p.isNull());
  ASSERT_EQ(p->getCount(), 2u);
  EXPECT_EQ(p->getByName(L"name")->getPrompt(), OdString(L"Designer's Name"));
  EXPECT_EQ(p->getByName(L"width")->getDouble(), 0.5);

  OdDgTagDefinitionSetPtr store = OdDgTagDefinitionSet::cast(table->getAt(L"store").openObject().get());
  ASSERT_FALSE(store.isNull());
  // A block whose pieces are not all found is left unparsed, so this shows that the components
  // were read and matched to their set.
  EXPECT_FALSE(store->isDataUnparsed());
  ASSERT_EQ(store->getCount(), 1u);
  EXPECT_EQ(*OdDgTagDefinitionDgnStore::cast(store->getByIndex(0).get())->getData(), data);

  OdDgTagDefinitionSetPtr x = OdDgTagDefinitionSet::cast(table->getAt(L"xml").openObject().get());
  ASSERT_FALSE(x.isNull());
  ASSERT_EQ(x->getCount(), 1u);
  // The length is that of the text alone; the terminator in the stored form is not counted.
  EXPECT_EQ(OdDgTagDefinitionXml::cast(x->getByIndex(0).get())->getXmlText().getLength(), 90000);
}
} // namespace

#include "record/DgElementRecord.h"

namespace
{
// A set's record with its total size word changed.
OdDgTagDefinitionSetPtr withTotalSize(const OdDgTagDefinitionSet& set, OdUInt32 total)
{
  std::vector<OdUInt8> r(set.recordBytes().begin(), set.recordBytes().end());
  // The fields begin behind the display header, with four more bytes in front of them when the
  // element is complex. The total size word lies 16 bytes into the fields.
  const std::size_t at = set.displayHeader().size() + (set.isComplex() ? 4 : 0) + 16;
  // Stored low byte first: 0x7FFFFFFF becomes FF FF FF 7F.
  for (int i = 0; i < 4; ++i)
    r[at + i] = static_cast<OdUInt8>(total >> (8 * i));
  // The key is read from the patched bytes themselves, since reading the record needs it.
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdDgTagDefinitionSetPtr copy = OdDgTagDefinitionSet::createObject();
  copy->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  return copy;
}

// The size word is input and may claim far more than the record has. It is reported as stored,
// while the data taken is limited to the bytes that are there.
TEST_F(TagSets, ASizeWordClaimingMoreThanIsThereAllocatesNothingFromIt)
{
  OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::createObject();
  set->addOleDefinition({1, 2, 3, 4});
  OdDgTagDefinitionSetPtr lying = withTotalSize(*set, 0xFFFFFFF0u);
  OdDgTagDefinitionSet::Fields f;
  ASSERT_TRUE(lying->readFields(f));
  EXPECT_EQ(f.totalSize, 0xFFFFFFF0u);
  // A total above what the element holds looks like a block with more data in components. None
  // exist, so the set counts as unparsed and offers no definition instead of a shortened one.
  EXPECT_TRUE(f.continued);
  EXPECT_EQ(f.raw.size(), 4u);
  EXPECT_TRUE(lying->isDataUnparsed());
  EXPECT_EQ(lying->getCount(), 0u);
  // A standard set reads its entries only as far as the element holds.
  OdDgTagDefinitionSetPtr standard = OdDgTagDefinitionSet::createObject();
  standard->addDefinition(kDgTagShort, L"a");
  // Entries of a standard set can be read one by one, so the single entry is still found despite
  // the claimed size of 2147483647 bytes.
  OdDgTagDefinitionSetPtr longer = withTotalSize(*standard, 0x7FFFFFFFu);
  EXPECT_EQ(longer->getCount(), 1u);
  EXPECT_EQ(longer->getById(0)->getName(), OdString(L"a"));
}
} // namespace

namespace
{
// A set given to the table alone is written by a save and read back, with
// its definitions; the table lists it once among what a save writes.
TEST_F(TagSets, ASetAddedThroughTheTableAloneIsSaved)
{
  OdDgTagDefinitionSetPtr set = addSet(L"title");
  set->addDefinition(kDgTagString, L"name")->setPrompt(L"Designer's Name");
  set->addDefinition(kDgTagString, L"date")->setPrompt(L"Date Created:");
  const std::vector<OdDgElementId> listed = db->nonModelElementIds();
  // The set was given to the table and nowhere else, so this entry comes from the table's own add.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), set->elementId()), 1);
  // Adding the set again lists it no second time.
  db->addNonModelElement(set->elementId());
  EXPECT_EQ(db->nonModelElementIds().size(), listed.size());

  const std::string path = "/tmp/vt_dgn_tagtable_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(path.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path.c_str()));
  std::remove(path.c_str());
  OdDgTagDefinitionSetTablePtr table = back->getTagDefinitionSetTable();
  ASSERT_EQ(table->count(), 1u);
  OdDgTagDefinitionSetPtr read = OdDgTagDefinitionSet::cast(table->getAt(L"title").openObject().get());
  ASSERT_FALSE(read.isNull());
  ASSERT_EQ(read->getCount(), 2u);
  EXPECT_EQ(read->getByName(L"name")->getPrompt(), OdString(L"Designer's Name"));
  EXPECT_EQ(read->getByName(L"date")->getPrompt(), OdString(L"Date Created:"));
}
} // namespace


namespace
{
// A set read from the record of `set` with the bytes after the first run
// of `marker` overwritten by `with`; null when the record lacks the marker.
OdDgTagDefinitionSetPtr damagedCopy(const OdDgTagDefinitionSet& set, const Bytes& marker, const Bytes& with)
{
  Bytes r(set.recordBytes().begin(), set.recordBytes().end());
  const auto at = std::search(r.begin(), r.end(), marker.begin(), marker.end());
  // Also gives null when too few bytes follow the marker, so the overwrite keeps within the record
  // and its length stays the same. An empty marker is found at the very start.
  if (at == r.end() || static_cast<std::size_t>(r.end() - at) < marker.size() + with.size())
    return OdDgTagDefinitionSetPtr();
  std::copy(with.begin(), with.end(), at + static_cast<std::ptrdiff_t>(marker.size()));
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdDgTagDefinitionSetPtr copy = OdDgTagDefinitionSet::createObject();
  copy->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  return copy;
}

std::vector<std::string> tagSetWarnings(const OdDgHostAppServices& services)
{
  std::vector<std::string> out;
  for (const OdString& w : services.warnings())
  {
    // Keeps the warnings that begin with this prefix. Others the load may give are dropped, so
    // they cannot disturb the counts.
    const std::string text = OdAnsiString(w).c_str();
    if (text.rfind("Tag set ", 0) == 0)
      out.push_back(text);
  }
  return out;
}

// A new set carries bits 0x0040 and 0x0400 of the header flag word, and
// neither 0x0080 nor 0x0100.
TEST_F(TagSets, ANewSetCarriesItsHeaderFlags)
{
  OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::createObject();
  // The mask 0x05C0 covers 0x0400, 0x0100, 0x0080 and 0x0040. A result of 0x0440 therefore proves
  // two bits set and the other two clear in one comparison.
  EXPECT_EQ(set->displayHeader().flags & 0x05C0u, 0x0440u);
  EXPECT_EQ(set->header().flags & 0x05C0u, 0x0440u);
}

// A set whose data breaks off in a file keeps what was read before the
// damage, and the load says so; an undamaged file says nothing of its sets.
TEST_F(TagSets, ADamagedSetInAFileKeepsWhatCameBeforeAndIsReported)
{
  // The prompts differ from one another so that a single entry can be found in the record by
  // searching for its text.
  OdDgTagDefinitionSetPtr entries = OdDgTagDefinitionSet::createObject();
  entries->setName(L"entries");
  entries->addDefinition(kDgTagShort, L"first")->setPrompt(L"GOODPROMPT");
  entries->addDefinition(kDgTagShort, L"second")->setPrompt(L"BROKENPROMPT");
  entries->addDefinition(kDgTagShort, L"third")->setPrompt(L"LASTPROMPT");
  OdDgTagDefinitionSetPtr store = OdDgTagDefinitionSet::createObject();
  store->setName(L"store");
  store->addDgnStoreDefinition({1, 2, 3, 4});
  // Each save fills a new database, so the undamaged and the damaged sets, which share their
  // names, do not meet in one table.
  auto save = [&](const std::vector<OdDgTagDefinitionSetPtr>& sets, const std::string& path) {
    OdDgDatabasePtr target = services->createDatabase();
    target->initialize();
    for (const OdDgTagDefinitionSetPtr& s : sets)
    {
      target->getTagDefinitionSetTable(kDgOpenForWrite)->add(s.get());
      target->addNonModelElement(s->elementId());
    }
    target->writeFile(OdString(path.c_str()));
  };
  // Each load gets its own services, because the warnings gather there: a list shared between
  // loads would mix their messages. The services are passed back to the caller, who reads the
  // warnings from them.
  auto readBack = [&](const std::string& path, OdDgHostAppServicesPtr& reader) {
    reader = odDgCreateHostAppServices();
    OdDgDatabasePtr back = reader->createDatabase();
    back->readFile(OdString(path.c_str()));
    std::remove(path.c_str());
    return back;
  };
  const std::string path = "/tmp/vt_dgn_tagdamage_" + std::to_string(getpid()) + ".dgn";

  // The second entry's value type becomes 9; the block set's kind code one
  // of none of the four (the DgnStore code is followed by word 3969).
  const Bytes prompt = {'B', 'R', 'O', 'K', 'E', 'N', 'P', 'R', 'O', 'M', 'P', 'T', 0};
  // An entry's value type comes right after the prompt's terminating zero, which is why the marker
  // includes that zero. The two bytes 9, 0 then replace the type and leave the rest of the entry
  // alone.
  OdDgTagDefinitionSetPtr badEntries = damagedCopy(*entries, prompt, {9, 0});
  ASSERT_FALSE(badEntries.isNull());
  // With nothing to find and nothing to write this is a plain copy. The block below patches the
  // kind code and reads the record into it again.
  OdDgTagDefinitionSetPtr badStore = damagedCopy(*store, {}, {});
  {
    // The kind code itself is overwritten: the bytes before word 3969.
    Bytes r(store->recordBytes().begin(), store->recordBytes().end());
    // The last four bytes are 3969 stored low byte first (0x0F81). Searching for both words
    // together makes a chance match elsewhere in the record less likely.
    const Bytes kindThenWord = {0x72, 0x74, 0x53, 0x64, 0x81, 0x0F, 0, 0};
    const auto at = std::search(r.begin(), r.end(), kindThenWord.begin(), kindThenWord.end());
    ASSERT_NE(at, r.end());
    // Four bytes of 0x11 make the kind code 0x11111111, which the warning must quote later. The
    // word behind it stays as it was.
    std::fill(at, at + 4, 0x11);
    OdDgRecordKey key;
    key.read(r.data(), r.size(), 0);
    badStore->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  }

  {
    // Undamaged: nothing said of the sets, every definition there, the
    // header flags of a new set kept.
    save({entries, store}, path);
    OdDgHostAppServicesPtr reader;
    OdDgDatabasePtr back = readBack(path, reader);
    EXPECT_TRUE(tagSetWarnings(*reader).empty());
    OdDgTagDefinitionSetPtr read =
        OdDgTagDefinitionSet::cast(back->getTagDefinitionSetTable()->getAt(L"entries").openObject().get());
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read->getCount(), 3u);
    EXPECT_EQ(read->header().flags & 0x05C0u, 0x0440u);
  }

  save({badEntries, badStore}, path);
  OdDgHostAppServicesPtr reader;
  OdDgDatabasePtr back = readBack(path, reader);
  OdDgTagDefinitionSetTablePtr table = back->getTagDefinitionSetTable();
  OdDgTagDefinitionSetPtr kept = OdDgTagDefinitionSet::cast(table->getAt(L"entries").openObject().get());
  ASSERT_FALSE(kept.isNull());
  // Reading stops at the second entry. The third is intact but is not kept either, since its place
  // depends on the entry before it.
  ASSERT_EQ(kept->getCount(), 1u);
  EXPECT_EQ(kept->getById(0)->getName(), OdString(L"first"));
  OdDgTagDefinitionSetPtr lost = OdDgTagDefinitionSet::cast(table->getAt(L"store").openObject().get());
  ASSERT_FALSE(lost.isNull());
  // With an unknown kind the data cannot be read at all, yet the set itself loads and is still
  // found by name.
  EXPECT_EQ(lost->getCount(), 0u);

  const std::vector<std::string> said = tagSetWarnings(*reader);
  ASSERT_EQ(said.size(), 2u);
  // Finds the warning for one set by its full opening, colon included. When there is none the
  // result is empty, so the searches below fail instead of passing by accident.
  const auto sayingOf = [&](const std::string& name) {
    for (const std::string& s : said)
      if (s.rfind("Tag set " + name + ":", 0) == 0)
        return s;
    return std::string();
  };
  EXPECT_NE(sayingOf("entries").find("value type"), std::string::npos) << sayingOf("entries");
  EXPECT_NE(sayingOf("entries").find("the 1 definitions before it are kept"), std::string::npos);
  EXPECT_NE(sayingOf("store").find("11111111"), std::string::npos) << sayingOf("store");
  EXPECT_NE(sayingOf("store").find("the 0 definitions"), std::string::npos);
}
} // namespace
