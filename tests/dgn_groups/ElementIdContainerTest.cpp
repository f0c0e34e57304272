// The paged child list: pages, held children made resident, symbology for
// every child, the cached walk by next id and the ids written and read.
#include <gtest/gtest.h>

#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "elements/DgElementRedirection.h"
#include "geometry/DgLinearElements.h"
#include "OdMemoryStream.h"
#include "groups/DgElementIdContainer.h"
#include "storage/DgFiler.h"

namespace
{
// A container of an owner element that takes graphic children only.
class LineList : public OdDgElementIdContainer
{
public:
  LineList(const OdDgElement* owner, OdUInt32 pageSize) : OdDgElementIdContainer(pageSize), m_owner(owner) {}
  const OdDgElement* ownerRecord() const override { return m_owner; }
  bool isClassAllowed(const OdRxClass* cls) const override
  {
    return cls && cls->isDerivedFrom(OdDgGraphicsElement::desc());
  }

private:
  const OdDgElement* m_owner;
};

class ElementIdContainer : public dbtest::FreshModel
{
protected:
  OdSmartPtr<OdDgLine3d> newLine(double y)
  {
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    l->setStartPoint(OdGePoint3d(0, y, 0));
    l->setEndPoint(OdGePoint3d(1, y, 0));
    return l;
  }
  // An owner in the database (a line stands in for any owner kind).
  OdSmartPtr<OdDgLine3d> residentOwner()
  {
    OdSmartPtr<OdDgLine3d> o = newLine(-1);
    model->addElement(o.get());
    return o;
  }
  // `count` new lines at y = 0, 1, ..., appended to `c` in turn.
  std::vector<OdSmartPtr<OdDgLine3d>> appendLines(LineList& c, int count)
  {
    std::vector<OdSmartPtr<OdDgLine3d>> lines;
    for (int i = 0; i < count; ++i)
    {
      lines.push_back(newLine(i));
      c.append(lines.back().get());
    }
    return lines;
  }
  std::vector<OdDgElementId> walk(OdDgElementIdContainer& c)
  {
    std::vector<OdDgElementId> out;
    for (OdDgElementId id = c.nextId(OdDgElementId()); !id.isNull(); id = c.nextId(id))
      out.push_back(id);
    return out;
  }
};
} // namespace

TEST_F(ElementIdContainer, APageSizeOfZeroIsRefusedAndPagesAreFilledInTurn)
{
  EXPECT_EQ(dbtest::codeOf([] { LineList c(nullptr, 0); }), eInvalidInput);
  OdSmartPtr<OdDgLine3d> owner = residentOwner();
  struct Case
  {
    OdUInt32 pageSize, children, pages;
  };
  for (const Case& k : {Case{1, 3, 3}, Case{2, 3, 2}, Case{4, 4, 1}, Case{4, 5, 2}})
  {
    LineList c(owner.get(), k.pageSize);
    for (OdUInt32 i = 0; i < k.children; ++i)
    {
      OdSmartPtr<OdDgLine3d> l = newLine(i);
      const OdDgElementId id = c.append(l.get());
      EXPECT_FALSE(id.isNull());
      EXPECT_EQ(l->ownerId(), owner->elementId());
    }
    EXPECT_EQ(c.count(), k.children);
    EXPECT_EQ(c.pageCount(), k.pages);
    EXPECT_EQ(c.lastPage()->next, nullptr);
    EXPECT_EQ(c.firstPage()->prev, nullptr);
  }
}

TEST_F(ElementIdContainer, EntriesAreCheckedBeforeTheyAreTaken)
{
  OdSmartPtr<OdDgLine3d> owner = residentOwner();
  LineList c(owner.get(), 4);
  EXPECT_EQ(dbtest::codeOf([&] { c.append(nullptr); }), eNullObjectPointer);
  OdDgModelPtr other = OdDgModel::createObject();
  EXPECT_EQ(dbtest::codeOf([&] { c.append(other.get()); }), eIllegalEntityType);
  // A child of another owner.
  OdSmartPtr<OdDgLine3d> owned = newLine(3);
  db->addElement(owned.get(), 0, model->elementId());
  EXPECT_EQ(dbtest::codeOf([&] { c.append(owned.get()); }), eAlreadyInDb);
  // One of this owner is listed as it is.
  OdSmartPtr<OdDgLine3d> mine = newLine(4);
  db->addElement(mine.get(), 0, owner->elementId());
  EXPECT_EQ(c.append(mine.get()), mine->elementId());
  EXPECT_EQ(c.count(), 1u);
}

TEST_F(ElementIdContainer, ChildrenHeldBeforeTheOwnerIsResidentBecomeIds)
{
  OdSmartPtr<OdDgLine3d> owner = newLine(-1);
  LineList c(owner.get(), 2);
  OdSmartPtr<OdDgLine3d> a = newLine(1), b = newLine(2), d = newLine(3);
  EXPECT_TRUE(c.append(a.get()).isNull());
  EXPECT_TRUE(c.append(b.get()).isNull());
  EXPECT_TRUE(c.append(d.get()).isNull());
  EXPECT_FALSE(c.isHoldingIds());
  // No ids to hand out while the children are held.
  OdDgElementIteratorPtr it = c.createIterator();
  EXPECT_EQ(dbtest::codeOf([&] { it->item(); }), eNotApplicable);
  EXPECT_EQ(dbtest::codeOf([&] { c.setColorIndex(3); }), eNotApplicable);
  // A resident element cannot join a list held for a non-resident owner.
  OdSmartPtr<OdDgLine3d> resident = residentOwner();
  EXPECT_EQ(dbtest::codeOf([&] { c.append(resident.get()); }), eOwnerNotInDatabase);

  model->addElement(owner.get());
  c.makeResident();
  EXPECT_TRUE(c.isHoldingIds());
  const std::vector<OdDgElementId> ids = walk(c);
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[0], a->elementId());
  EXPECT_EQ(ids[2], d->elementId());
  EXPECT_EQ(d->ownerId(), owner->elementId());
  // Children added with their owner are not new elements of their own.
  for (const OdDgLine3d* child : {a.get(), b.get(), d.get()})
    EXPECT_FALSE(child->isNewElement());
  // Made resident twice changes nothing; ids of another database are refused.
  c.makeResident();
  OdDgDatabasePtr otherDb = services->createDatabase();
  otherDb->initialize();
  OdSmartPtr<OdDgLine3d> foreignOwner = newLine(8);
  otherDb->modelAt(0)->addElement(foreignOwner.get());
  OdSmartPtr<OdDgLine3d> stranger = newLine(9);
  otherDb->addElement(stranger.get(), 0, foreignOwner->elementId());
  LineList foreign(owner.get(), 2);
  LineList source(foreignOwner.get(), 2);
  source.append(stranger.get());
  OdMemoryStreamPtr stream = OdMemoryStream::create(64);
  OdDgFileFilerPtr out = OdDgFileFiler::createObject(stream.get(), otherDb.get());
  source.writeIds(out.get());
  stream->seek(0, OdDb::kSeekFromStart);
  OdDgFileFilerPtr in = OdDgFileFiler::createObject(stream.get(), otherDb.get());
  foreign.readIds(in.get());
  EXPECT_EQ(dbtest::codeOf([&] { foreign.makeResident(); }), eIllegalReplacement);
  // A non-resident owner with ids listed takes no more.
  OdSmartPtr<OdDgLine3d> loose = newLine(0);
  LineList stale(loose.get(), 2);
  stream->seek(0, OdDb::kSeekFromStart);
  stale.readIds(in.get());
  EXPECT_EQ(dbtest::codeOf([&] { stale.append(newLine(5).get()); }), eNotInDatabase);
}

TEST_F(ElementIdContainer, NextIdWalksPastErasedChildrenAndEndsWithTheNullId)
{
  OdSmartPtr<OdDgLine3d> owner = residentOwner();
  LineList c(owner.get(), 2);
  std::vector<OdSmartPtr<OdDgLine3d>> lines = appendLines(c, 5);
  lines[0]->erase(true);
  lines[1]->erase(true);
  lines[3]->erase(true);
  EXPECT_EQ(c.nextId(OdDgElementId()), lines[2]->elementId());
  EXPECT_EQ(c.nextId(lines[2]->elementId()), lines[4]->elementId());
  EXPECT_TRUE(c.nextId(lines[4]->elementId()).isNull());
  // Any id, not only the last one answered, is found again.
  EXPECT_EQ(c.nextId(lines[0]->elementId()), lines[2]->elementId());
  EXPECT_EQ(walk(c).size(), 2u);
  // Iterators both ways, erased ones included on request.
  std::size_t all = 0;
  for (OdDgElementIteratorPtr it = c.createIterator(false, false); !it->done(); it->step(false, false))
    ++all;
  EXPECT_EQ(all, 5u);
  OdDgElementIteratorPtr last = c.createIterator(false, true);
  EXPECT_EQ(last->item(), lines[4]->elementId());
  OdDgElementIteratorPtr copy = OdDgElementIterator::cast(last->clone().get());
  copy->step(false, true);
  EXPECT_EQ(copy->item(), lines[2]->elementId());
  EXPECT_EQ(last->item(), lines[4]->elementId());
}

TEST_F(ElementIdContainer, SeekFindsTheEntryAnIdOfAnotherDatabaseIsRedirectedTo)
{
  OdSmartPtr<OdDgLine3d> owner = residentOwner();
  LineList c(owner.get(), 2);
  std::vector<OdSmartPtr<OdDgLine3d>> lines = appendLines(c, 3);
  const std::vector<OdDgElementId> ids = walk(c);
  ASSERT_EQ(ids.size(), 3u);
  // An element of another database standing in for the second line (as a
  // referenced file's element for the host's copy), and one of this
  // database standing in for the third.
  OdDgDatabasePtr otherDb = services->createDatabase();
  otherDb->initialize();
  OdSmartPtr<OdDgLine3d> elsewhere = newLine(7);
  otherDb->modelAt(0)->addElement(elsewhere.get());
  const OdDgElementId foreign = elsewhere->elementId();
  OdSmartPtr<OdDgLine3d> sameDb = residentOwner();
  const OdDgElementId local = sameDb->elementId();
  odDgRedirectElementId(foreign, ids[1]);
  odDgRedirectElementId(local, ids[2]);
  const std::vector<OdDgElementId> withForeign = {ids[0], foreign};

  struct
  {
    const char* name;
    OdDgElementIteratorPtr it;
    OdDgElementId sought;
    bool found;
    OdDgElementId at;
  } cases[] = {
    {"pages, redirected id", c.createIterator(), foreign, true, ids[1]},
    {"pages, same database", c.createIterator(), local, false, OdDgElementId()},
    {"pages, own id", c.createIterator(), ids[2], true, ids[2]},
    {"array, redirected id", odDgCreateElementIterator(&ids, true, false), foreign, true, ids[1]},
    {"array, same database", odDgCreateElementIterator(&ids, true, false), local, false, OdDgElementId()},
    {"array holding the redirected id", odDgCreateElementIterator(&withForeign, true, false), ids[1], true, foreign},
  };
  for (auto& t : cases)
  {
    EXPECT_EQ(t.found, t.it->seek(t.sought)) << t.name;
    EXPECT_EQ(!t.found, t.it->done()) << t.name;
    EXPECT_EQ(t.at, t.it->item()) << t.name;
  }
  odDgRedirectElementId(foreign, OdDgElementId());
  odDgRedirectElementId(local, OdDgElementId());
  // Without the redirection the other database's id is no entry of the list.
  EXPECT_FALSE(c.createIterator()->seek(foreign));
}

TEST_F(ElementIdContainer, SymbologyReachesEveryChildErasedOnesIncluded)
{
  OdSmartPtr<OdDgLine3d> owner = residentOwner();
  LineList c(owner.get(), 2);
  std::vector<OdSmartPtr<OdDgLine3d>> lines = appendLines(c, 3);
  lines[1]->erase(true);
  for (auto& l : lines)
    l->setOpenMode(kDgForRead);
  c.clearPropertyBit7(false);
  for (auto& l : lines)
    EXPECT_TRUE(l->getPropertyBit7());
  c.clearPropertyBit7(true);
  c.setColorIndex(0x10005);  // taken as 16 bits
  c.setLineWeight(4);
  for (auto& l : lines)
  {
    EXPECT_FALSE(l->getPropertyBit7());
    EXPECT_EQ(l->getColorIndex(), 5u);
    EXPECT_EQ(l->getLineWeight(), 4);
    // Back in the mode it was in.
    EXPECT_FALSE(l->isWriteEnabled());
  }
  OdSmartPtr<OdDgLine3d> pattern = newLine(7);
  pattern->setColorIndex(9);
  pattern->setLineWeight(2);
  c.setPropertiesFrom(*pattern);
  for (auto& l : lines)
  {
    EXPECT_EQ(l->getColorIndex(), 9u);
    EXPECT_EQ(l->getLineWeight(), 2);
  }
  // A child that is no graphic element stops the walk.
  LineList mixed(owner.get(), 2);
  mixed.append(newLine(1).get());
  OdMemoryStreamPtr stream = OdMemoryStream::create(64);
  OdDgFileFilerPtr f = OdDgFileFiler::createObject(stream.get(), db.get());
  f->writeInt32(2);
  f->writeId(lines[0]->elementId());
  f->writeId(model->elementId());
  stream->seek(0, OdDb::kSeekFromStart);
  mixed.readIds(f.get());
  EXPECT_EQ(dbtest::codeOf([&] { mixed.setColorIndex(12); }), eNotThatKindOfClass);
  EXPECT_EQ(lines[0]->getColorIndex(), 12u);
}

TEST_F(ElementIdContainer, IdsAreWrittenAndReadWithPagesToFit)
{
  OdSmartPtr<OdDgLine3d> owner = residentOwner();
  LineList c(owner.get(), 1);
  std::vector<OdDgElementId> ids;
  for (int i = 0; i < 3; ++i)
  {
    OdSmartPtr<OdDgLine3d> l = newLine(i);
    ids.push_back(c.append(l.get()));
  }
  ASSERT_EQ(c.pageCount(), 3u);
  OdMemoryStreamPtr stream = OdMemoryStream::create(64);
  OdDgFileFilerPtr f = OdDgFileFiler::createObject(stream.get(), db.get());
  c.writeIds(f.get());
  EXPECT_EQ(stream->tell(), 4u + 3u * 8u);
  // Read into a list of another page size, then cut down to one.
  LineList d(owner.get(), 2);
  stream->seek(0, OdDb::kSeekFromStart);
  d.readIds(f.get());
  EXPECT_EQ(d.count(), 3u);
  EXPECT_EQ(d.pageCount(), 2u);
  EXPECT_EQ(walk(d), ids);
  OdMemoryStreamPtr one = OdMemoryStream::create(16);
  OdDgFileFilerPtr g = OdDgFileFiler::createObject(one.get(), db.get());
  g->writeInt32(1);
  g->writeId(ids[1]);
  one->seek(0, OdDb::kSeekFromStart);
  c.readIds(g.get());
  EXPECT_EQ(c.count(), 1u);
  EXPECT_EQ(c.pageCount(), 1u);
  EXPECT_EQ(c.lastPage()->next, nullptr);
  EXPECT_EQ(walk(c), std::vector<OdDgElementId>({ids[1]}));
  // An empty list writes its count only; a count the bytes cannot hold is refused.
  LineList empty(owner.get(), 3);
  OdMemoryStreamPtr zero = OdMemoryStream::create(16);
  OdDgFileFilerPtr z = OdDgFileFiler::createObject(zero.get(), db.get());
  empty.writeIds(z.get());
  EXPECT_EQ(zero->tell(), 4u);
  z->writeInt32(1000000);
  zero->seek(4, OdDb::kSeekFromStart);
  EXPECT_EQ(dbtest::codeOf([&] { c.readIds(z.get()); }), eInvalidInput);
  EXPECT_EQ(c.count(), 1u);
}

TEST_F(ElementIdContainer, PropertiesFromAnotherElementAreColourLevelStyleAndWeightOnly)
{
  OdSmartPtr<OdDgLine3d> owner = residentOwner();
  LineList c(owner.get(), 2);
  std::vector<OdSmartPtr<OdDgLine3d>> lines = appendLines(c, 3);
  for (auto& l : lines)
    ASSERT_EQ(l->setTransparency(0x02000080u, false), eOk);
  OdSmartPtr<OdDgLine3d> pattern = newLine(7);
  model->addElement(pattern.get());
  pattern->setColorIndex(3);
  pattern->setLineWeight(5);
  pattern->setLineStyleEntryId(2);
  pattern->setTransparency(0u, false);
  c.setPropertiesFrom(*pattern);
  for (auto& l : lines)
  {
    EXPECT_EQ(l->getColorIndex(), 3u);
    EXPECT_EQ(l->getLineWeight(), 5);
    EXPECT_EQ(l->getLineStyleEntryId(), 2);
    EXPECT_EQ(l->getLevelEntryId(), pattern->getLevelEntryId());
    // Transparency is no property handed on this way.
    EXPECT_EQ(l->getTransparency(), 0x02000080u);
  }
  // The numbers of another file's tables are refused: the child is already
  // in a database of its own.
  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  OdSmartPtr<OdDgLine3d> stranger = newLine(9);
  stranger->setDatabase(other.get());
  stranger->setColorIndex(6);
  EXPECT_EQ(dbtest::codeOf([&] { c.setPropertiesFrom(*stranger); }), eAlreadyInDb);
  EXPECT_EQ(lines[0]->getColorIndex(), 3u);
}
