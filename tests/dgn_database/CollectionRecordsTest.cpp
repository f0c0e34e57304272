// Collections of the database: their two member lists (members of the
// database, and elements held while the collection is in none), indexed
// access past the end, and the prototype element table among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "../dgn_testkit/LevelDatabaseFixture.h"
#include "texttables/DgTablePrototype.h"
#include "registry/DgElementTypeTable.h"
#include "OdAnsiString.h"
#include "levels/DgElementTemplateElement.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgLinkSetElement.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "elements/DgRecordOnlyElements.h"
#include "tags/DgTagElements.h"
#include "printstyles/DgPrintStyleTable.h"
#include "cells/DgSharedCellElements.h"
#include "elements/DgNewObject.h"
#include "models/DgViewClasses.h"

namespace
{
using levelfixture::errorOf;

// Holds the desc functions and not their results, so that the classes are asked for inside the
// tests and not while static data is being set up.
struct CollectionCase
{
  OdRxClass* (*collection)();
  OdRxClass* (*member)();
};

// Each collection class with a class it takes as a member. The order matters: the test of the
// membership walk takes the colour books as kCollections[3].
const CollectionCase kCollections[] = {
  {&OdDgNonModelElementCollection::desc, &OdDgLevelTable::desc},
  {&OdDgElementTemplateTable::desc, &OdDgElementTemplate::desc},
  {&OdDgLinkSetTable::desc, &OdDgLinkSet::desc},
  {&OdDgColorBookTable::desc, &OdDgColorBook::desc},
  {&OdDgPrototypeElementTable::desc, &OdDgPrototypeElement::desc},
  {&OdDgPrintStyleTable::desc, &OdDgPrintStyleTableRecord::desc},
  {&OdDgTagDefinitionSetTable::desc, &OdDgTagDefinitionSet::desc},
  {&OdDgSharedCellDefinitionTable::desc, &OdDgSharedCellDefinition::desc},
};

// The collection is made through its class and belongs to no database until bindToDatabase() is
// called.
OdDgNonDBROCollectionPtr made(const CollectionCase& c)
{
  return OdDgNonDBROCollection::cast(c.collection()->create().get());
}

// A new element outside any database, of the class the collection takes.
OdDgElementPtr member(const CollectionCase& c)
{
  return OdDgElement::cast(c.member()->create().get());
}

class CollectionRecords : public levelfixture::DatabaseTest
{
};
} // namespace

// Both lists are asked in every way they offer, and an empty one must answer quietly, except for
// access by index, which raises even for 0.
TEST_F(CollectionRecords, ANewCollectionHasNothingInEitherList)
{
  OdDgElementPtr stranger = add<OdDgLine3d>();
  for (const CollectionCase& c : kCollections)
  {
    SCOPED_TRACE(OdAnsiString(c.collection()->name()).c_str());
    OdDgNonDBROCollectionPtr coll = made(c);
    ASSERT_FALSE(coll.isNull());
    EXPECT_EQ(coll->count(), 0u);
    EXPECT_EQ(coll->getSecondListCount(), 0u);
    // An iterator over nothing is done at once, from either end and with either value of skip.
    for (bool atStart : {true, false})
      for (bool skip : {true, false})
      {
        EXPECT_TRUE(coll->createIterator(atStart, skip)->done());
        EXPECT_TRUE(coll->newSecondListIterator(atStart, skip)->done());
      }
    EXPECT_FALSE(coll->has(stranger->elementId()));
    EXPECT_FALSE(coll->hasSecondListChild(stranger->elementId()));
    EXPECT_FALSE(coll->hasSecondListChild(OdDgElementId()));
    EXPECT_EQ(errorOf([&] { coll->getAt(0); }), eInvalidIndex);
    EXPECT_EQ(errorOf([&] { coll->getSecondListItem(0); }), eInvalidIndex);
    // Nothing is read or written for a collection.
    OdDgByteArray record(8, 1);
    // The buffer arrives with 8 bytes in it and must come back empty, so writeRecord() clears it
    // and does not merely leave it alone.
    coll->writeRecord(record);
    EXPECT_TRUE(record.empty());
  }
}

TEST_F(CollectionRecords, IndexedAccessEndsAtTheLastMember)
{
  OdDgNonDBROCollectionPtr books = db->getColorBookTable();
  ASSERT_FALSE(books.isNull());
  // The table may already hold colour books, so every index below is counted from here. With 2 of
  // them before, the new ones are at 2, 3 and 4, and 5 is the first index that raises.
  const OdUInt32 before = books->count();
  std::vector<OdDgElementId> ids;
  for (int i = 0; i < 3; ++i)
  {
    OdDgElementPtr book = OdDgElement::cast(OdDgColorBook::desc()->create().get());
    books->add(book.get());
    ids.push_back(book->elementId());
  }
  ASSERT_EQ(books->count(), before + 3);
  for (OdUInt32 i = 0; i < 3; ++i)
    EXPECT_EQ(books->getAt(before + i), ids[i]);
  // index, whether it raises
  const struct
  {
    OdUInt32 index;
    // -1 is what errorOf() gives when nothing was raised. The largest unsigned index is among the
    // cases because a bound computed as index + 1 would wrap round to 0 and let it through.
    int error;
  } cases[] = {{before + 2, -1}, {before + 3, eInvalidIndex}, {before + 4, eInvalidIndex}, {~OdUInt32(0), eInvalidIndex}};
  // The element's own list by index is the collection's members.
  const OdDgElement& asElement = *books;
  // Seen as a plain element, the collection must give the same count, the same ids and the same
  // errors as through its own methods.
  EXPECT_EQ(asElement.getFirstListCount(), books->count());
  for (OdUInt32 i = 0; i < 3; ++i)
    EXPECT_EQ(asElement.getFirstListItem(before + i), ids[i]);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(errorOf([&] { books->getAt(c.index); }), c.error);
    EXPECT_EQ(errorOf([&] { asElement.getFirstListItem(c.index); }), c.error);
  }
  const OdUInt32 count = books->count();
  // Removing the last member moves the end: the index before + 2 was valid a moment ago and must
  // raise now.
  books->removeElementId(ids[2]);
  EXPECT_EQ(books->count(), count - 1);
  EXPECT_FALSE(books->has(ids[2]));
  EXPECT_EQ(errorOf([&] { books->getAt(before + 2); }), eInvalidIndex);
}

// An element in no database has no id of its own, so the collection makes one for it. That id
// opens the element, belongs to no database and is known only to the collection's second list.
TEST_F(CollectionRecords, ACollectionInNoDatabaseHoldsElementsUnderIdsOfItsOwn)
{
  for (const CollectionCase& c : kCollections)
  {
    SCOPED_TRACE(OdAnsiString(c.collection()->name()).c_str());
    OdDgNonDBROCollectionPtr coll = made(c);
    OdDgElementPtr a = member(c);
    OdDgElementPtr b = member(c);
    ASSERT_FALSE(a.isNull());
    coll->addNonResident(a.get());
    coll->addNonResident(b.get());
    // Four calls leave two held elements: the repeated one and the null are passed over without an
    // error.
    coll->addNonResident(a.get());   // held already
    coll->addNonResident(nullptr);
    ASSERT_EQ(coll->getSecondListCount(), 2u);
    EXPECT_EQ(coll->count(), 0u);
    const OdDgElementId idA = coll->getSecondListItem(0);
    const OdDgElementId idB = coll->getSecondListItem(1);
    ASSERT_FALSE(idA.isNull());
    EXPECT_NE(idA, idB);
    // The id leads to the very object that was handed in, not to a copy.
    EXPECT_EQ(idA.openObject().get(), a.get());
    EXPECT_EQ(idB.openObject().get(), b.get());
    EXPECT_TRUE(idA.database() == nullptr);
    EXPECT_TRUE(coll->hasSecondListChild(idB));
    EXPECT_FALSE(coll->has(idB));
    EXPECT_EQ(errorOf([&] { coll->getSecondListItem(2); }), eInvalidIndex);
    // The held elements stay outside any database.
    EXPECT_TRUE(a->elementId().isNull());

    std::vector<OdDgElementId> walked;
    for (OdDgElementIteratorPtr it = coll->newSecondListIterator(); !it->done(); it->step())
      walked.push_back(it->item());
    EXPECT_EQ(walked, (std::vector<OdDgElementId>{idA, idB}));
    walked.clear();
    // Going backwards takes false in both places: the iterator has to start at the end and each
    // step has to go towards the front.
    for (OdDgElementIteratorPtr it = coll->newSecondListIterator(false); !it->done(); it->step(false))
      walked.push_back(it->item());
    EXPECT_EQ(walked, (std::vector<OdDgElementId>{idB, idA}));
  }
}

// The same call acts on either list, with different results: a held element loses the id made for
// it, while a member only leaves the list and stays in its database.
TEST_F(CollectionRecords, RemovingAnIdTakesTheFirstMemberElseTheHeldElementElseNothing)
{
  for (const CollectionCase& c : kCollections)
  {
    SCOPED_TRACE(OdAnsiString(c.collection()->name()).c_str());
    // Held elements: the one removed lets its id go, the other keeps its.
    OdDgNonDBROCollectionPtr coll = made(c);
    OdDgElementPtr a = member(c);
    OdDgElementPtr b = member(c);
    coll->addNonResident(a.get());
    coll->addNonResident(b.get());
    const OdDgElementId idA = coll->getSecondListItem(0);
    const OdDgElementId idB = coll->getSecondListItem(1);
    coll->removeElementId(idA);
    ASSERT_EQ(coll->getSecondListCount(), 1u);
    // The other element moves up from index 1 to 0 and keeps its id, so ids stay good across a
    // removal while indices do not.
    EXPECT_EQ(coll->getSecondListItem(0), idB);
    EXPECT_EQ(idB.openObject().get(), b.get());
    EXPECT_FALSE(coll->hasSecondListChild(idA));
    // The id kept of the removed element names an erased nothing.
    EXPECT_TRUE(idA.isErased());
    EXPECT_TRUE(idA.openObject().isNull());
    // An id the collection does not hold changes nothing.
    OdDgNonDBROCollectionPtr other = made(c);
    OdDgElementPtr stranger = member(c);
    other->addNonResident(stranger.get());
    // This id is also the first in its own collection. It must be matched as an id and not by its
    // place, or the element held here would go in its stead.
    coll->removeElementId(other->getSecondListItem(0));
    coll->removeElementId(OdDgElementId());
    EXPECT_EQ(coll->getSecondListCount(), 1u);
    EXPECT_EQ(coll->count(), 0u);
    // Bound to a database, the held element becomes a member: removing it
    // takes it out of the members and leaves the element where it is.
    coll->bindToDatabase(db.get());
    // Only b was still held, so it is the one member after binding.
    ASSERT_EQ(coll->count(), 1u);
    const OdDgElementId member = coll->getAt(0);
    coll->removeElementId(member);
    EXPECT_EQ(coll->count(), 0u);
    // Unlike idA above, the id of a former member stays good and still opens the element.
    EXPECT_FALSE(member.isErased());
    EXPECT_EQ(member.openObject().get(), b.get());
  }
}

// Two refusals and one change of course: a wrong class and an element of a database raise, while a
// collection that has a database itself takes the element as a member at once.
TEST_F(CollectionRecords, HoldingChecksTheClassAndThatTheElementIsInNoDatabase)
{
  OdDgNonDBROCollectionPtr books = OdDgNonDBROCollection::cast(OdDgColorBookTable::desc()->create().get());
  OdDgElementPtr line = make<OdDgLine3d>();
  EXPECT_EQ(errorOf([&] { books->addNonResident(line.get()); }), eNotThatKindOfClass);
  OdDgElementPtr resident = OdDgElement::cast(OdDgColorBook::desc()->create().get());
  db->addElement(resident.get(), 0);
  // This collection belongs to no database, and so may hold only elements that belong to none
  // either.
  EXPECT_EQ(errorOf([&] { books->addNonResident(resident.get()); }), eWrongDatabase);
  // Both refusals have to come before anything is changed, so neither list has grown.
  EXPECT_EQ(books->getSecondListCount(), 0u);
  EXPECT_EQ(books->count(), 0u);

  // A collection of a database makes the element a member there instead.
  OdDgNonDBROCollectionPtr own = db->getColorBookTable();
  const OdUInt32 before = own->count();
  OdDgElementPtr book = OdDgElement::cast(OdDgColorBook::desc()->create().get());
  // The element is in no database yet; the call brings it into the collection's own one, and the
  // second list is not used.
  own->addNonResident(book.get());
  EXPECT_EQ(own->getSecondListCount(), 0u);
  ASSERT_EQ(own->count(), before + 1);
  EXPECT_EQ(book->database(), db.get());
  EXPECT_EQ(own->getAt(before), book->elementId());
}

// Binding empties the second list into the first. The order of adding is kept, the objects stay
// the same, and they now have ids of the database.
TEST_F(CollectionRecords, HeldElementsJoinTheDatabaseTheCollectionIsBoundTo)
{
  OdDgNonDBROCollectionPtr coll = OdDgNonDBROCollection::cast(OdDgPrototypeElementTable::desc()->create().get());
  OdDgElementPtr a = OdDgElement::cast(OdDgPrototypeElement::desc()->create().get());
  OdDgElementPtr b = OdDgElement::cast(OdDgPrototypeElement::desc()->create().get());
  coll->addNonResident(a.get());
  coll->addNonResident(b.get());

  coll->bindToDatabase(db.get());
  EXPECT_EQ(coll->getSecondListCount(), 0u);
  ASSERT_EQ(coll->count(), 2u);
  EXPECT_EQ(a->database(), db.get());
  EXPECT_EQ(coll->getAt(0), a->elementId());
  EXPECT_EQ(coll->getAt(1), b->elementId());
  EXPECT_EQ(coll->getAt(0).openObject().get(), a.get());
  EXPECT_TRUE(coll->has(b->elementId()));
  // Binding again adds nothing twice.
  coll->bindToDatabase(db.get());
  EXPECT_EQ(coll->count(), 2u);
}

// The collection keeps its held elements alive by reference, and every reference it took must be
// given back when it goes.
TEST_F(CollectionRecords, ACollectionGoneLetsGoOfWhatItHeld)
{
  OdDgElementPtr a = OdDgElement::cast(OdDgPrototypeElement::desc()->create().get());
  const long before = a->numRefs();
  {
    OdDgNonDBROCollectionPtr coll = OdDgNonDBROCollection::cast(OdDgPrototypeElementTable::desc()->create().get());
    coll->addNonResident(a.get());
    // Only more than before, so the test does not settle how many references a held element costs.
    EXPECT_GT(a->numRefs(), before);
  }
  EXPECT_EQ(a->numRefs(), before);
}

TEST_F(CollectionRecords, ThePrototypeElementTableIsACollectionUnder107And6)
{
  OdDgElementTypeTable* table = OdDgElementTypeTable::getInstance();
  ASSERT_NE(table, nullptr);
  // The type table leads from element type 107 and subtype 6 to the class, and an object made from
  // the class must report the same pair.
  EXPECT_EQ(table->lookup(107, 6), OdDgPrototypeElementTable::desc());
  OdDgNonDBROCollectionPtr made = OdDgNonDBROCollection::cast(OdDgPrototypeElementTable::desc()->create().get());
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(made->getElementType(), 107);
  EXPECT_EQ(made->getElementSubType(), 6);
  EXPECT_TRUE(made->acceptsChildClass(OdDgPrototypeElement::desc()));
  EXPECT_FALSE(made->acceptsChildClass(OdDgLine3d::desc()));
  // A null class is answered with false and must not be followed.
  EXPECT_FALSE(made->acceptsChildClass(nullptr));

  // The database's table lists the database's prototype elements, the
  // ones it had before and the ones added after.
  OdDgPrototypeElementTablePtr prototypes = db->getPrototypeElementTable();
  ASSERT_FALSE(prototypes.isNull());
  // Asking twice gives the same object, so members added through one pointer are seen through the
  // other.
  EXPECT_EQ(prototypes.get(), db->getPrototypeElementTable().get());
  EXPECT_EQ(prototypes->count(), db->collection(kDgPrototypeElements).size());
  OdDgElementPtr p = OdDgElement::cast(OdDgPrototypeElement::desc()->create().get());
  prototypes->add(p.get());
  EXPECT_TRUE(prototypes->has(p->elementId()));
  // A colour book is refused although it is an element that other collections take: add() goes by
  // the class of this one.
  EXPECT_EQ(errorOf([&] { prototypes->add(make<OdDgColorBook>().get()); }), eNotThatKindOfClass);
}

// The prototype elements real files keep outside their models are the
// members of their databases' prototype element tables, and only they.
TEST_F(CollectionRecords, ThePrototypeTablesOfRealFilesListTheirPrototypes)
{
  std::vector<std::string> paths;
  std::error_code ec;
  // A missing folder sets the error code, which ends its loop without raising, so a partial set of
  // test data still works. Files with ".i.dgn" in their names are left out.
  for (const char* sub : {"/dgn/v8/mspython", "/dgn/v8/tika"})
    for (std::filesystem::directory_iterator it(std::string(VT_TESTDATA) + sub, ec), end; !ec && it != end;
         it.increment(ec))
      if (it->is_regular_file() && it->path().extension() == ".dgn" &&
          it->path().filename().string().find(".i.dgn") == std::string::npos)
        paths.push_back(it->path().string());
  if (paths.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  std::size_t found = 0;
  for (const std::string& path : paths)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr file = services->createDatabase();
    // Not guarded: a file that cannot be read raises here and fails the test.
    file->readFile(OdString(path.c_str()));
    std::vector<OdDgElementId> prototypes;
    // Finds the prototypes by class among all stubs, without using the table that is being
    // checked.
    file->forEachStub([&](OdDgElementStub& s) {
      OdDgElementPtr e = OdDgElementId(&s).openObject();
      if (!e.isNull() && e->isKindOf(OdDgPrototypeElement::desc()))
        prototypes.push_back(OdDgElementId(&s));
    });
    OdDgPrototypeElementTablePtr table = file->getPrototypeElementTable();
    ASSERT_FALSE(table.isNull());
    // Equal counts are needed for the loop below, which looks only from the table to the
    // prototypes. A prototype missing from the table would go unnoticed without this.
    ASSERT_EQ(table->count(), prototypes.size());
    for (OdUInt32 i = 0; i < table->count(); ++i)
    {
      EXPECT_TRUE(std::find(prototypes.begin(), prototypes.end(), table->getAt(i)) != prototypes.end()) << i;
      EXPECT_TRUE(table->getAt(i).openObject()->isKindOf(OdDgPrototypeElement::desc()));
    }
    EXPECT_EQ(errorOf([&] { table->getAt(table->count()); }), eInvalidIndex);
    EXPECT_EQ(table->getSecondListCount(), 0u);
    found += prototypes.size();
  }
  // The corpus holds prototypes (counted from the files' streams).
  EXPECT_GT(found, 0u);
}

// hasChild() compares the first member without asking whether it is erased and skips erased ones
// only after it. With A and C erased, A is still found, B is found and C is not.
TEST_F(CollectionRecords, AMembershipWalkPassesOverErasedMembersAfterTheFirst)
{
  // Members A, B, C of a collection; which are erased, and what the walk
  // finds of each.
  const struct
  {
    bool erased[3];
    bool found[3];
  } cases[] = {
      {{false, false, false}, {true, true, true}},
      {{false, true, false}, {true, false, true}},
      {{true, false, true}, {true, true, false}},
      {{true, true, true}, {true, false, false}},
  };
  for (const auto& c : cases)
  {
    // A new collection for each case, bound before anything is added, so that the books become
    // members of the database and can be erased there.
    OdDgNonDBROCollectionPtr coll = made(kCollections[3]);
    coll->bindToDatabase(db.get());
    // These pointers keep the books alive after they are erased, so their ids can still be asked
    // for.
    std::vector<OdDgElementPtr> books;
    for (int i = 0; i < 3; ++i)
    {
      books.push_back(member(kCollections[3]));
      coll->add(books.back().get());
    }
    // Erasing starts only when all three are members, so A is in first place whether it is erased
    // or not.
    for (int i = 0; i < 3; ++i)
      if (c.erased[i])
        ASSERT_EQ(books[i]->erase(), eOk);
    for (int i = 0; i < 3; ++i)
    {
      SCOPED_TRACE(testing::Message() << "erased " << c.erased[0] << c.erased[1] << c.erased[2] << " member " << i);
      EXPECT_EQ(coll->hasChild(books[i]->elementId()), c.found[i]);
      // Through the element base as generic callers ask.
      const OdDgElement& asElement = *coll;
      // Asked through the base class, the same rule has to apply, including the exception for the
      // first member.
      EXPECT_EQ(asElement.hasChild(books[i]->elementId()), c.found[i]);
      // The member list itself keeps every one.
      EXPECT_TRUE(coll->has(books[i]->elementId()));
    }
    EXPECT_FALSE(coll->hasChild(OdDgElementId()));
  }
  // The held elements' list follows the same walk.
  OdDgNonDBROCollectionPtr held = made(kCollections[3]);
  OdDgElementPtr a = member(kCollections[3]);
  OdDgElementPtr b = member(kCollections[3]);
  OdDgElementPtr c = member(kCollections[3]);
  for (OdDgElement* e : {a.get(), b.get(), c.get()})
    held->addNonResident(e);
  const OdDgElementId idB = held->getSecondListItem(1);
  const OdDgElementId idA = held->getSecondListItem(0);
  // With A gone B is in first place and must still be found, while the id of A must not match
  // anything.
  held->removeElementId(idA);
  EXPECT_TRUE(held->hasSecondListChild(idB));
  EXPECT_FALSE(held->hasSecondListChild(idA));
}

// A collection that goes while somebody else still holds an element it
// held: the element outlives it and no longer answers to the id the
// collection made for it (that id's stub is freed with the collection).
TEST_F(CollectionRecords, ATeardownLetsHeldElementsForgetTheIdsMadeForThem)
{
  for (const CollectionCase& c : kCollections)
  {
    SCOPED_TRACE(OdAnsiString(c.collection()->name()).c_str());
    OdDgElementPtr kept = member(c);
    // This element never takes the id made for it, so the teardown meets both an element that did
    // and one that did not.
    OdDgElementPtr dropped = member(c);
    ASSERT_FALSE(kept.isNull());
    // Counted before the collection exists, to be compared once it is gone.
    const long refs = kept->numRefs();
    {
      OdDgNonDBROCollectionPtr coll = made(c);
      coll->addNonResident(kept.get());
      coll->addNonResident(dropped.get());
      // An element may take the id made for it as its own.
      kept->setElementId(coll->getSecondListItem(0));
      ASSERT_EQ(kept->elementId(), coll->getSecondListItem(0));
    }
    EXPECT_TRUE(kept->elementId().isNull());
    EXPECT_EQ(kept->numRefs(), refs);
  }
}

TEST_F(CollectionRecords, ByNameLookUpAnswersThroughTheCollectionBase)
{
  OdDgSharedCellDefinitionPtr door = OdDgSharedCellDefinition::createObject();
  db->addElement(door.get(), 0);
  door->setName(OdString("DOOR"));
  db->getSharedCellDefinitionTable(kDgOpenForWrite)->add(door.get());
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  ASSERT_FALSE(model.isNull());
  const OdString modelName = model->getName();
  // An empty name would make the look-up by model name meaningless, so the test stops here.
  ASSERT_FALSE(modelName.isEmpty());
  OdDgViewGroupTablePtr groups = db->getViewGroupTable(kDgOpenForWrite);
  OdDgViewGroupPtr group = odDgNewObject<OdDgViewGroup>();
  group->setName(OdString("Plans"));
  groups->add(group.get());
  OdDgNamedViewTablePtr views = db->getNamedViewTable(kDgOpenForWrite);
  OdDgViewPtr view = odDgNewObject<OdDgView>();
  views->add(view.get());
  // The view is named after it joined its table and the view group before. Both must be found, so
  // the look-up has to go by the name a member has now, not by the one it had when it was added.
  view->setName(OdString("North"));

  // Named collections answer by name through the base; the others, whose
  // members carry no name, answer the null id for any name.
  struct Case
  {
    const char* what;
    // A counted pointer, so the collection stays alive until its case has been run.
    OdDgNonDBROCollectionPtr collection;
    OdString name;
    OdDgElementId expected;
  };
  // The last two rows use names that do exist elsewhere in the database. The null id they expect
  // therefore comes from the collection asked, not from an unknown name.
  const Case cases[] = {
      {"shared cell definitions", db->getSharedCellDefinitionTable().get(), OdString("DOOR"), door->elementId()},
      {"shared cell definitions, unknown name", db->getSharedCellDefinitionTable().get(), OdString("WINDOW"),
       OdDgElementId()},
      {"models", db->getModelTable().get(), modelName, model->elementId()},
      {"view groups, letter case aside", groups.get(), OdString("PLANS"), group->elementId()},
      {"named views", views.get(), OdString("North"), view->elementId()},
      {"non-model elements", db->getNonModelElementCollection().get(), OdString("DOOR"), OdDgElementId()},
      {"non-model elements, a model's name", db->getNonModelElementCollection().get(), modelName, OdDgElementId()},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.collection.isNull());
    // The static type is the base class, so the call has to reach the look-up of the actual
    // collection by itself.
    const OdDgNonDBROCollection& base = *c.collection;
    EXPECT_EQ(base.getAt(c.name), c.expected);
  }
}
