// Named groups: member entries, admission, the stored form in components,
// the display list by priority, drawing, extents and file round trips.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "elements/DgAttributeLinkage.h"
#include "elements/DgElementCopy.h"
#include "geometry/DgLinearElements.h"
#include "groups/DgNamedGroup.h"
#include "linkages/DgDependencyKinds.h"
#include "linkages/DgLinkageKinds.h"
#include "OdGeExtents3d.h"

namespace
{
// The handles that lead to a member, outermost step included. A path of one handle is admitted to
// a group with default switches; longer ones need far references allowed, and a path may also be
// empty.
typedef std::vector<OdUInt64> Path;

// Setting the flags does not clear the entry's default-mode markers, so an entry built here still
// reports default modes even when its low flag bits are set.
OdDgNamedGroupItem item(const Path& path, OdUInt32 flags = 0)
{
  OdDgNamedGroupItem m;
  m.setPath(path);
  m.setFlags(flags);
  return m;
}

// Copies the member paths in list order, so a test can compare a whole list at once. Asking for
// the count loads the members from the components if that has not happened yet.
std::vector<Path> pathsOf(const OdDgNamedGroupHeader& g)
{
  std::vector<Path> out;
  for (OdUInt32 i = 0; i < g.getMemberCount(); ++i)
    out.push_back(g.getMember(i).path());
  return out;
}

// The dependency linkages of an element as objects, in store order.
std::vector<OdDgAttributeLinkagePtr> dependencies(const OdDgElement& e)
{
  std::vector<OdDgAttributeLinkagePtr> out;
  // The objects are rebuilt from the stored bytes, so the class a test can cast them to shows
  // which encoding was really written.
  for (const OdDgLinkageBytes* raw : e.linkages().linkages(0x56D0))
    out.push_back(OdDgAttributeLinkage::createFromRawData(raw->data(), raw->size()));
  return out;
}

// Fixture for tests that need groups inside a database. The helpers put their elements straight
// into the fixture's model, because members are named by handle and saving needs a group that has
// joined.
class NamedGroup : public dbtest::FreshModel
{
protected:
  // Returns a group that is already in the model and can be changed at once. Names need not be
  // unique here: one test makes several groups called "G".
  OdDgNamedGroupHeaderPtr newGroup(const char* name)
  {
    OdDgNamedGroupHeaderPtr g = OdDgNamedGroupHeader::createObject();
    g->setName(OdString(name));
    model->addElement(g.get());
    return g;
  }
  // A line from x = 0 to x = 10 at height y. The height serves as the line's signature: tests
  // recognise it again in drawn points and in extents.
  OdSmartPtr<OdDgLine3d> line(double y, OdInt32 priority = 0)
  {
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    l->setStartPoint(OdGePoint3d(0, y, 0));
    l->setEndPoint(OdGePoint3d(10, y, 0));
    // Priority 0 writes nothing, so such a line keeps the display header it was created with.
    if (priority)
    {
      EXPECT_EQ(l->setDisplayHeaderValue(priority), eOk);
    }
    model->addElement(l.get());
    return l;
  }
  // Meaningful once the element has been added to a database, which is where it gets its handle.
  static OdUInt64 handleOf(const OdDgElement& e) { return e.elementId().getHandle(); }
  std::vector<OdDgElementPtr> components(const OdDgNamedGroupHeader& g)
  {
    std::vector<OdDgElementPtr> out;
    // Saving a changed list replaces its components, so the child ids can still name erased ones.
    // Those and null ids are skipped, leaving the components that hold the current list.
    for (const OdDgElementId& id : g.childIds())
      if (!id.isNull() && !id.isErased())
        out.push_back(id.openObject());
    return out;
  }
  // The group as a file read back holds it.
  OdDgNamedGroupHeaderPtr roundTrip(const OdString& name)
  {
    // The process id in the name keeps test processes running side by side from overwriting each
    // other's file.
    const std::string path = "/tmp/vt_dgn_groups_" + std::to_string(getpid()) + ".dgn";
    db->writeFile(OdString(path.c_str()));
    // Held by the fixture rather than by a local, because the group returned and the elements
    // opened through it later belong to this database. A second call replaces it.
    back = services->createDatabase();
    back->readFile(OdString(path.c_str()));
    std::remove(path.c_str());
    OdDgModel* m = back->modelAt(0);
    // Null when the file has no model or no group of that name, so callers test the result before
    // using it.
    return m ? odDgFindNamedGroup(*m, name) : OdDgNamedGroupHeaderPtr();
  }
  OdDgDatabasePtr back;
};
} // namespace

TEST(NamedGroupItem, StartsEmptyWithDefaultModesAndKeepsOtherFlagBits)
{
  OdDgNamedGroupItem m;
  EXPECT_EQ(m.getPathLength(), 0u);
  EXPECT_EQ(m.getFlags(), 0u);
  EXPECT_TRUE(m.isMode1Default() && m.isMode2Default() && m.isMode3Default());
  // The low eight bits are left clear here so that the mode bits set below stand out in the word.
  m.setFlags(0xFFFFFF00u);
  EXPECT_TRUE(m.isMode1Default());  // the whole word leaves the markers alone
  m.setMode1(7);                    // low two bits only
  m.setMode2(2);
  m.setMode3(1);
  EXPECT_EQ(m.getMode1(), 3u);
  EXPECT_EQ(m.getMode2(), 2u);
  EXPECT_EQ(m.getMode3(), 1u);
  // The modes share the flag word, two bits each from bit 0 up: 3 + 8 + 16 = 0x1B, giving
  // 0xFFFFFF1B. The upper bits are untouched, while setting a mode also ends its default marker.
  EXPECT_EQ(m.getFlags(), 0xFFFFFF00u | 3u | (2u << 2) | (1u << 4));
  EXPECT_FALSE(m.isMode1Default() || m.isMode2Default() || m.isMode3Default());
  // Copies share the path until one is given another.
  m.setPath({1, 2});
  OdDgNamedGroupItem copy = m;
  copy.setPath({9});
  // Filled beforehand with more handles than the entry has, to show that the old contents are
  // replaced and not appended to.
  Path p = {5, 5, 5};
  m.getPath(p);
  EXPECT_EQ(p, Path({1, 2}));
  EXPECT_EQ(copy.path(), Path({9}));
}

TEST_F(NamedGroup, OptionsFlagsAndModesAreKeptInTheirBits)
{
  OdDgNamedGroupHeaderPtr g = newGroup("Doors");
  EXPECT_EQ(g->getElementType(), 110);
  g->setAllowDuplicates(true);
  g->setFlag1(true);
  g->setAllowFarReferences(true);
  g->setFlag3(true);
  g->setFlag4(true);
  g->setFlag5(true);
  // Six switches in bits 0 to 5. Clearing the one at 0x08 must leave its neighbours alone: 0x3F
  // becomes 0x37.
  EXPECT_EQ(g->getFlags(), 0x3Fu);
  g->setFlag3(false);
  EXPECT_EQ(g->getFlags(), 0x37u);
  // Cut to two bits: 5 is binary 101, so 1 is kept and nothing spills into the next mode's bits.
  g->setDefaultMode1(5);
  g->setDefaultMode2(2);
  g->setDefaultMode3(3);
  EXPECT_EQ(g->getModes(), 1u | (2u << 2) | (3u << 4));
  g->setOption2(true);
  EXPECT_FALSE(g->getOption1());
  EXPECT_TRUE(g->getOption2());
  g->setDescription(OdString("All doors"));
  EXPECT_EQ(g->getName(), OdString("Doors"));
  EXPECT_EQ(g->getDescription(), OdString("All doors"));
  // Name and description are stored as string linkages of the element, under 43 and 44, so they
  // can be read without the group's own getters.
  EXPECT_EQ(g->getStringLinkageText(43), OdString("Doors"));
  EXPECT_EQ(g->getStringLinkageText(44), OdString("All doors"));
  // Read access only: every setter refuses.
  g->setOpenMode(kDgForRead);
  EXPECT_EQ(dbtest::codeOf([&] { g->setFlag1(false); }), eNotOpenForWrite);
  EXPECT_EQ(dbtest::codeOf([&] { g->addMember(item({1})); }), eNotOpenForWrite);
  // The refused calls must fail before changing anything, so the flags are still those from above.
  EXPECT_EQ(g->getFlags(), 0x37u);
}

TEST_F(NamedGroup, AdmissionFollowsTheDuplicateAndFarReferenceSwitches)
{
  struct Case
  {
    bool duplicates, far;
    std::vector<Path> offered;
    std::vector<bool> admitted;
  };
  // In the second row {7, 8} fails for its length, not as a duplicate, since far references are
  // off. In the third, {7, 8} passes although {7, 8, 9} is listed, as a shared beginning is no
  // match, and the second empty path counts as a duplicate of the first.
  const Case cases[] = {
      {false, false, {{7}, {7}, {8}}, {true, false, true}},
      {true, false, {{7}, {7}, {7, 8}}, {true, true, false}},
      {false, true, {{7, 8, 9}, {7, 8, 9}, {7, 8}, {}, {}}, {true, false, true, true, false}},
      {true, true, {{}, {}, {1, 2, 3, 4}, {1, 2, 3, 4}}, {true, true, true, true}},
      // Paths of other lengths never match.
      {false, true, {{7}, {7, 7}, {7, 7, 7}}, {true, true, true}},
  };
  for (const Case& c : cases)
  {
    // A new group for each row, so that entries admitted under one pair of switches cannot collide
    // with those of the next.
    OdDgNamedGroupHeaderPtr g = newGroup("G");
    g->setAllowDuplicates(c.duplicates);
    g->setAllowFarReferences(c.far);
    std::size_t count = 0;
    for (std::size_t i = 0; i < c.offered.size(); ++i)
    {
      SCOPED_TRACE(i);
      EXPECT_EQ(g->addMember(item(c.offered[i])), c.admitted[i]);
      // An admitted entry adds one and a refused one zero, so the final count also proves that a
      // refusal leaves no entry behind.
      count += c.admitted[i];
    }
    EXPECT_EQ(g->getMemberCount(), count);
  }
}

TEST_F(NamedGroup, SetGetAndRemoveMembersByIndex)
{
  OdDgNamedGroupHeaderPtr g = newGroup("G");
  // An empty group answers an empty entry.
  EXPECT_EQ(g->getMember(0).getPathLength(), 0u);
  EXPECT_EQ(g->getMember(0).getFlags(), 0u);
  ASSERT_TRUE(g->addMember(item({1}, 5)));
  ASSERT_TRUE(g->addMember(item({2})));
  ASSERT_TRUE(g->addMember(item({3})));
  // Its own path again is admitted, another member's is not.
  EXPECT_TRUE(g->setMember(item({1}, 9), 0));
  // The whole entry is replaced, flags included: 5 gives way to 9.
  EXPECT_EQ(g->getMember(0).getFlags(), 9u);
  // The duplicate check skips the slot being replaced but still sees the others, and {2} sits in
  // slot 1.
  EXPECT_FALSE(g->setMember(item({2}), 0));
  // Index 3 is one past the end of three members. It is refused and does not append.
  EXPECT_FALSE(g->setMember(item({4}), 3));
  EXPECT_FALSE(g->removeMember(3));
  EXPECT_TRUE(g->removeMember(2));
  EXPECT_EQ(pathsOf(*g), std::vector<Path>({{1}, {2}}));
  EXPECT_TRUE(g->removeMember(0));
  EXPECT_EQ(pathsOf(*g), std::vector<Path>({{2}}));
  // A change of members leaves two things to redo: the components to be written and the display
  // list to be rebuilt.
  EXPECT_TRUE(g->areMembersModified());
  EXPECT_TRUE(g->isDisplayListStale());
}

TEST_F(NamedGroup, OneHandleMembersShareOneLinkageInMemberOrder)
{
  OdDgNamedGroupHeaderPtr g = newGroup("G");
  // The handles are out of numeric order, so any sorting on the way to the linkage would show. The
  // middle one carries the largest flag word, to test its storage as a floating-point value.
  for (OdUInt64 h : {0x30u, 0x10u, 0x20u})
    ASSERT_TRUE(g->addMember(item({h}, h == 0x10u ? 0xFFFFFFFFu : 1u)));
  g->saveMembers();
  EXPECT_FALSE(g->areMembersModified());
  const std::vector<OdDgElementPtr> parts = components(*g);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0]->getElementType(), 111);
  const std::vector<OdDgAttributeLinkagePtr> l = dependencies(*parts[0]);
  ASSERT_EQ(l.size(), 1u);
  OdSmartPtr<OdDgDepLinkageElementIdVImpl> one = OdDgDepLinkageElementIdVImpl::cast(l[0].get());
  ASSERT_FALSE(one.isNull());
  EXPECT_EQ(one->getAppId(), 9998);
  EXPECT_EQ(one->getAppValue(), 0);
  EXPECT_EQ(one->getBits8To9(), 2u);
  ASSERT_EQ(one->getCount(), 3u);
  EXPECT_EQ(one->getItemAt(0).elementHandle, 0x30u);
  EXPECT_EQ(one->getItemAt(1).elementHandle, 0x10u);
  EXPECT_EQ(one->getItemAt(2).elementHandle, 0x20u);
  // The flags travel in the linkage's double. A double holds every 32-bit integer exactly, so even
  // 0xFFFFFFFF loses nothing.
  EXPECT_DOUBLE_EQ(one->getItemAt(1).value, 4294967295.0);
  // Saving again with nothing changed leaves the component as it is.
  const OdDgElementId before = g->childIds().front();
  g->saveMembers();
  // The same child id means the component was kept; a rebuild would have put a new element in its
  // place.
  EXPECT_EQ(g->childIds().front(), before);
}

TEST_F(NamedGroup, MixedPathLengthsAreSavedInThreeComponentsAndReadBackGrouped)
{
  OdDgNamedGroupHeaderPtr g = newGroup("Mixed");
  g->setAllowFarReferences(true);
  // Lengths 3, 1, 2, 1, 4, 2: each storage group gets two members, and they are interleaved so
  // that regrouping becomes visible.
  const std::vector<Path> given = {{1, 2, 3}, {5}, {6, 7}, {8}, {9, 10, 11, 12}, {13, 14}};
  for (const Path& p : given)
    ASSERT_TRUE(g->addMember(item(p, 0xFFFFFFFFu)));
  g->saveMembers();
  const std::vector<OdDgElementPtr> parts = components(*g);
  ASSERT_EQ(parts.size(), 3u);
  // Paths of one handle go to the first component, pairs to the second, and the remaining lengths
  // to the third.
  EXPECT_FALSE(OdDgDepLinkageElementIdVImpl::cast(dependencies(*parts[0]).at(0).get()).isNull());
  EXPECT_FALSE(OdDgDepLinkageFarElementIdVImpl::cast(dependencies(*parts[1]).at(0).get()).isNull());
  EXPECT_EQ(dependencies(*parts[2]).size(), 2u);  // one path linkage per member
  OdDgNamedGroupItemArray read;
  OdDgNamedGroupComponentPtr third = OdDgNamedGroupComponent::cast(parts[2].get());
  ASSERT_TRUE(third->getMembers(read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1].path(), Path({9, 10, 11, 12}));

  OdDgNamedGroupHeaderPtr b = roundTrip(OdString("Mixed"));
  ASSERT_FALSE(b.isNull());
  EXPECT_TRUE(b->getAllowFarReferences());
  // Reading follows the components, so the order between lengths is lost while the order within a
  // component stays: {5} still comes before {8}, but {1, 2, 3} moves from first to fifth.
  EXPECT_EQ(pathsOf(*b), std::vector<Path>({{5}, {8}, {6, 7}, {13, 14}, {1, 2, 3}, {9, 10, 11, 12}}));
  for (OdUInt32 i = 0; i < b->getMemberCount(); ++i)
  {
    const OdDgNamedGroupItem m = b->getMember(i);
    EXPECT_EQ(m.getFlags(), 0xFFFFFFFFu);
    // The mode bits inside the flags are all set, yet entries read from a file start with default
    // modes, because loading the flag word does not touch the markers.
    EXPECT_TRUE(m.isMode1Default() && m.isMode2Default() && m.isMode3Default());
  }
}

TEST_F(NamedGroup, AnEmptyPathFirstAmongTheLongPathsDropsNoMember)
{
  OdDgNamedGroupHeaderPtr g = newGroup("Empty first");
  g->setAllowFarReferences(true);
  // The empty path is added first on purpose: a component takes its encoding from the first path
  // of its list, so saving has to put another one in front.
  ASSERT_TRUE(g->addMember(item({})));
  ASSERT_TRUE(g->addMember(item({1, 2, 3})));
  ASSERT_TRUE(g->addMember(item({4, 5, 6})));
  g->saveMembers();
  OdDgNamedGroupHeaderPtr b = roundTrip(OdString("Empty first"));
  ASSERT_FALSE(b.isNull());
  // The long paths come first in their component, the empty one after them.
  EXPECT_EQ(pathsOf(*b), std::vector<Path>({{1, 2, 3}, {4, 5, 6}, {}}));

  // Stored directly, a list led by an empty path holds nothing.
  OdDgNamedGroupComponentPtr c = OdDgNamedGroupComponent::createObject();
  // The call succeeds even though nothing is stored, so the return value alone does not tell that
  // members were written.
  ASSERT_TRUE(c->setMembers({item({}), item({1, 2, 3})}));
  EXPECT_TRUE(dependencies(*c).empty());
  // And a path too short for the chosen encoding is refused before anything changed.
  ASSERT_TRUE(c->setMembers({item({1})}));
  // The first path {1} picks the encoding by one handle, which the empty path cannot supply.
  // Likewise {1, 2} on the next line picks pairs, and {3} has no second handle.
  EXPECT_EQ(dbtest::codeOf([&] { c->setMembers({item({1}), item({})}); }), eInvalidIndex);
  EXPECT_EQ(dbtest::codeOf([&] { c->setMembers({item({1, 2}), item({3})}); }), eInvalidIndex);
  OdDgNamedGroupItemArray kept;
  c->getMembers(kept);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].path(), Path({1}));
}

TEST_F(NamedGroup, OtherRootTypesAddNothingAndOtherApplicationsStillCount)
{
  OdDgNamedGroupHeaderPtr g = newGroup("Foreign");
  // The component is filled by hand before the group is first asked for its members; after that
  // first question the cached list would hide it.
  OdDgElementPtr component = g->addNewChild(OdDgNamedGroupComponent::desc());
  ASSERT_FALSE(component.isNull());
  OdSmartPtr<OdDgDepLinkageElementIdVImpl> one = OdDgDepLinkageElementIdVImpl::createObject();
  // The application id is not used as a filter when members are read, so this linkage still
  // counts.
  one->setAppId(1234);
  OdDgDepElementIdV e;
  e.elementHandle = 0x44;
  // Flags are read by dropping the fraction, not by rounding: 3.9 gives 3.
  e.value = 3.9;  // truncated
  one->append(e);
  ASSERT_EQ(odDgAppendLinkage(*component, *one), eOk);
  // This kind carries handles without values. It is passed over, so 0x55 does not become a member.
  OdSmartPtr<OdDgDepLinkageElementIdImpl> plain = OdDgDepLinkageElementIdImpl::createObject();
  plain->append(0x55);
  ASSERT_EQ(odDgAppendLinkage(*component, *plain), eOk);
  ASSERT_EQ(g->getMemberCount(), 1u);
  EXPECT_EQ(g->getMember(0).path(), Path({0x44}));
  EXPECT_EQ(g->getMember(0).getFlags(), 3u);
  // Loaded once: later changes to the components are not seen.
  plain->append(0x66);
  EXPECT_EQ(g->getMemberCount(), 1u);
}

TEST_F(NamedGroup, TheHeaderRecordKeepsItsReservedWordsAndWritesTheLeadingWordAsZero)
{
  OdDgNamedGroupHeaderPtr g = newGroup("Record");
  g->setAllowDuplicates(true);
  g->setFlag5(true);
  g->setDefaultMode2(3);
  g->setOption1(true);
  // A record of another group with reserved words of its own read in.
  OdDgByteArray record;
  g->writeRecord(record);
  const std::size_t at = 36 + 4;
  // Sixteen bytes come before the reserved words, and 37 words of four bytes follow: 16 + 4 * 37 =
  // 164. The check keeps the writes below inside the buffer.
  ASSERT_GE(record.size(), at + 164);
  record[at] = 0x77;               // the leading word
  record[at + 16 + 4 * 3] = 0x5A;  // reserved word 3
  // The highest byte of the last reserved word, at + 163. Stored low byte first, it reads back as
  // 0xA5000000, which proves that the word is kept at full width up to its end.
  record[at + 16 + 4 * 36 + 3] = 0xA5;
  OdDgNamedGroupHeaderPtr other = OdDgNamedGroupHeader::createObject();
  OdDgRecordKey key;
  key.read(record.data(), record.size(), 0);
  other->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  // 0x01 for duplicates plus 0x20 for the fifth flag.
  EXPECT_EQ(other->getFlags(), 0x21u);
  EXPECT_EQ(other->getDefaultMode2(), 3u);
  EXPECT_TRUE(other->getOption1());
  EXPECT_EQ(other->reservedWords()[3], 0x5Au);
  EXPECT_EQ(other->reservedWords()[36], 0xA5000000u);
  OdDgByteArray again;
  other->writeRecord(again);
  ASSERT_EQ(again.size(), record.size());
  EXPECT_EQ(again[at], 0);
  // The leading word is the one expected difference. With it cleared in the expected bytes, the
  // rest of the record can be compared in full.
  record[at] = 0;
  EXPECT_EQ(again, record);
}

TEST_F(NamedGroup, MembersDrawByAscendingPriorityInMemberOrderWithinOne)
{
  // Two lines share priority 5, to show how ties are settled, and the last has none set.
  OdSmartPtr<OdDgLine3d> a = line(1, 5), b = line(2, -3), c = line(3, 5), d = line(4);
  OdDgNamedGroupHeaderPtr g = newGroup("Order");
  g->setAllowFarReferences(true);
  // The casts give the braced list one element type; pointers from the smart pointers alone would
  // not need them, but the member call takes plain elements either way.
  for (OdDgElement* e : {static_cast<OdDgElement*>(a.get()), static_cast<OdDgElement*>(b.get()),
                         static_cast<OdDgElement*>(c.get()), static_cast<OdDgElement*>(d.get())})
    ASSERT_TRUE(g->addMember(item({handleOf(*e)})));
  // A member in a reference, a handle nothing has and the model itself.
  ASSERT_TRUE(g->addMember(item({handleOf(*a), 1, 2})));
  ASSERT_TRUE(g->addMember(item({0x7FFFFFF})));
  ASSERT_TRUE(g->addMember(item({handleOf(*model)})));
  const OdDgDisplayArray& list = g->displayList();
  // Seven members were admitted but the list has five entries: being a member does not guarantee a
  // place in it.
  ASSERT_EQ(list.size(), 5u);
  EXPECT_FALSE(g->isDisplayListStale());
  dgntest::RecordingDraw draw;
  ASSERT_TRUE(g->worldDraw(&draw));
  std::vector<double> ys;
  for (const dgntest::DrawnPrimitive& p : draw.drawn())
    if (p.kind == "polyline")
      ys.push_back(p.points.at(0).y);
  // Heights in drawing order: b at -3 gives 2, d without a priority gives 4, then a and c, both at
  // 5, give 1 and 3 in the order they were added.
  EXPECT_EQ(ys, std::vector<double>({2, 4, 1, 3}));
  EXPECT_EQ(g->subSetAttributes(nullptr), 3u);
}

TEST_F(NamedGroup, ExtentsMergeTheMembersIntoWhatTheCallerHeld)
{
  OdDgNamedGroupHeaderPtr g = newGroup("Box");
  // Starts as a real box, so that a reset by the group would be noticed. An empty group answers
  // eOk and leaves it alone.
  OdGeExtents3d box(OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2));
  EXPECT_EQ(g->getGeomExtents(box), eOk);
  EXPECT_EQ(box.minPoint(), OdGePoint3d(1, 1, 1));
  EXPECT_EQ(box.maxPoint(), OdGePoint3d(2, 2, 2));
  OdSmartPtr<OdDgLine3d> l = line(5);
  ASSERT_TRUE(g->addMember(item({handleOf(*l)})));
  ASSERT_TRUE(g->addMember(item({handleOf(*model)})));  // measured, though never drawn
  EXPECT_EQ(g->getGeomExtents(box), eOk);
  // The line spans x from 0 to 10 at y = 5, so it widens the box held before, 1 to 2, on both
  // sides in x and upwards in y.
  EXPECT_EQ(box.minPoint().x, 0.0);
  EXPECT_EQ(box.maxPoint().x, 10.0);
  EXPECT_EQ(box.maxPoint().y, 5.0);
  // A default box is invalid until something is added to it, so this shows that the group does not
  // rely on a valid starting box.
  OdGeExtents3d fresh;
  EXPECT_EQ(g->getGeomExtents(fresh), eOk);
  EXPECT_TRUE(fresh.isValidExtents());
}

TEST_F(NamedGroup, AGroupHoldingItselfDrawsAndMeasuresOnce)
{
  OdSmartPtr<OdDgLine3d> l = line(7);
  OdDgNamedGroupHeaderPtr outer = newGroup("Outer");
  OdDgNamedGroupHeaderPtr inner = newGroup("Inner");
  ASSERT_TRUE(outer->addMember(item({handleOf(*outer)})));
  ASSERT_TRUE(outer->addMember(item({handleOf(*inner)})));
  // Closes a second cycle, outer to inner and back, besides outer holding itself. Drawing and
  // measuring must notice a group already being visited, or they would recurse without end.
  ASSERT_TRUE(inner->addMember(item({handleOf(*outer)})));
  ASSERT_TRUE(inner->addMember(item({handleOf(*l)})));
  dgntest::RecordingDraw draw;
  ASSERT_TRUE(outer->worldDraw(&draw));
  EXPECT_EQ(draw.count("polyline"), 1u);
  OdGeExtents3d box;
  EXPECT_EQ(outer->getGeomExtents(box), eOk);
  EXPECT_EQ(box.maxPoint().y, 7.0);
  // And so does the file read back.
  OdDgNamedGroupHeaderPtr b = roundTrip(OdString("Outer"));
  ASSERT_FALSE(b.isNull());
  // The entry naming the group itself is stored and read like any other; the cycle is dealt with
  // while drawing, not by dropping members.
  ASSERT_EQ(b->getMemberCount(), 2u);
  dgntest::RecordingDraw again;
  ASSERT_TRUE(b->worldDraw(&again));
  EXPECT_EQ(again.count("polyline"), 1u);
}

TEST_F(NamedGroup, NameDescriptionOptionsAndMembersSurviveAFile)
{
  OdSmartPtr<OdDgLine3d> a = line(1), c = line(3);
  OdDgNamedGroupHeaderPtr g = newGroup("Doors");
  g->setDescription(OdString("Front and back"));
  g->setAllowDuplicates(true);
  g->setOption2(true);
  g->setDefaultMode3(2);
  ASSERT_TRUE(g->addMember(item({handleOf(*c)}, 0x12)));
  ASSERT_TRUE(g->addMember(item({handleOf(*a)}, 0x34)));
  // The same element twice, which needs duplicates allowed. The differing flags tell the two
  // entries apart after reading.
  ASSERT_TRUE(g->addMember(item({handleOf(*a)}, 0x56)));
  OdDgNamedGroupHeaderPtr b = roundTrip(OdString("Doors"));
  ASSERT_FALSE(b.isNull());
  EXPECT_EQ(b->getDescription(), OdString("Front and back"));
  EXPECT_TRUE(b->getAllowDuplicates());
  EXPECT_TRUE(b->getOption2());
  EXPECT_EQ(b->getDefaultMode3(), 2u);
  ASSERT_EQ(b->getMemberCount(), 3u);
  EXPECT_EQ(b->getMember(0).getFlags(), 0x12u);
  EXPECT_EQ(b->getMember(2).getFlags(), 0x56u);
  // The members name the same elements in the file read back.
  const std::vector<OdDgElementId> local = odDgNamedGroupLocalMembers(*b);
  // One id per entry: the element listed twice is not merged into one.
  ASSERT_EQ(local.size(), 3u);
  OdSmartPtr<OdDgLine3d> first = OdDgLine3d::cast(local[0].openObject().get());
  ASSERT_FALSE(first.isNull());
  // Height 3 belongs to c, which was added first although it was created second, so member order
  // has survived and not element order.
  EXPECT_EQ(first->getStartPoint().y, 3.0);
  // Changing the list read back replaces its components.
  OdDgNamedGroupHeaderPtr w = OdDgNamedGroupHeader::cast(back->openForWrite(b->elementId()).get());
  ASSERT_FALSE(w.isNull());
  ASSERT_TRUE(w->removeMember(0));
  w->saveMembers();
  std::size_t live = 0;
  for (const OdDgElementId& id : w->childIds())
    live += !id.isNull() && !id.isErased();
  // The two entries left have one handle each and fit one component. The component read from the
  // file must be erased, or a later load would find its members again.
  EXPECT_EQ(live, 1u);
}

TEST_F(NamedGroup, SavingAGroupOpenForReadLeavesItOpenForRead)
{
  OdSmartPtr<OdDgLine3d> l = line(2);
  OdDgNamedGroupHeaderPtr g = newGroup("Read");
  ASSERT_TRUE(g->addMember(item({handleOf(*l)})));
  g->setOpenMode(kDgForRead);
  // Saving has to write a component although the group is open for read, so write access is taken
  // for that step and given back afterwards.
  g->prepareForSave();
  EXPECT_FALSE(g->areMembersModified());
  EXPECT_FALSE(g->isWriteEnabled());
  EXPECT_EQ(components(*g).size(), 1u);
  // Outside a database nothing can be built: the list stays to be saved.
  OdDgNamedGroupHeaderPtr loose = OdDgNamedGroupHeader::createObject();
  ASSERT_TRUE(loose->addMember(item({1})));
  loose->prepareForSave();
  // The modified mark must survive a save that could not write, or the members would be lost
  // without notice once the group joins a database.
  EXPECT_TRUE(loose->areMembersModified());
  EXPECT_TRUE(loose->childIds().empty());
}

TEST_F(NamedGroup, ADamagedMemberLinkageIsReportedOnceAndKeepsWhatWasReadBeforeIt)
{
  OdDgNamedGroupHeaderPtr g = newGroup("Damaged");
  // Children are read in the order they were added, so the sound component comes before the
  // damaged one.
  OdDgElementPtr good = g->addNewChild(OdDgNamedGroupComponent::desc());
  OdDgElementPtr bad = g->addNewChild(OdDgNamedGroupComponent::desc());
  ASSERT_FALSE(good.isNull() || bad.isNull());
  OdSmartPtr<OdDgDepLinkageElementIdVImpl> one = OdDgDepLinkageElementIdVImpl::createObject();
  OdDgDepElementIdV e;
  e.elementHandle = 0x21;
  one->append(e);
  ASSERT_EQ(odDgAppendLinkage(*good, *one), eOk);
  // A dependency linkage cut short: its count says 200 entries, its bytes hold none.
  const OdUInt8 cut[] = {0x0E, 0x27, 0, 0, 0x00, 0x05, 200, 0};
  // Added as raw bytes because a linkage object would write a count that matches its entries.
  ASSERT_EQ(bad->addRawLinkage(0x56D0, cut, sizeof(cut)), eOk);
  // Members are loaded on first use, so even a plain count can raise the error of a damaged
  // component.
  const OdResult first = dbtest::codeOf([&] { g->getMemberCount(); });
  EXPECT_EQ(first, eNotThatKindOfClass) << "first " << first;
  // Loaded once: what was read stays, and nothing is raised again.
  EXPECT_EQ(dbtest::codeOf([&] { g->getMemberCount(); }), eOk);
  ASSERT_GE(g->getMemberCount(), 1u);
  EXPECT_EQ(g->getMember(0).path(), Path({0x21}));
  // The list counts as loaded despite the failure. This is what keeps later calls, drawing
  // included, from reading the damaged bytes again.
  EXPECT_TRUE(g->areMembersLoaded());
  dgntest::RecordingDraw draw;
  EXPECT_TRUE(g->worldDraw(&draw));
}

TEST_F(NamedGroup, AGroupOnlyBoundToADatabaseKeepsItsListToBeSaved)
{
  OdDgNamedGroupHeaderPtr bound = OdDgNamedGroupHeader::createObject();
  // This ties the group to a database without making it an element there: it has no id yet that a
  // component could name as its owner.
  bound->setDatabase(db.get());
  ASSERT_TRUE(bound->addMember(item({1})));
  bound->saveMembers();
  // Saving too early raises nothing, so the modified mark is how a caller can tell that the list
  // is still waiting.
  EXPECT_TRUE(bound->areMembersModified());
  EXPECT_TRUE(bound->childIds().empty());
  // Its display list needs the group's own id: it stays empty and stale.
  OdDgNamedGroupHeaderPtr loose = OdDgNamedGroupHeader::createObject();
  ASSERT_TRUE(loose->addMember(item({1})));
  EXPECT_TRUE(loose->displayList().empty());
  EXPECT_TRUE(loose->isDisplayListStale());
  // Once it joins, the list is written into a component.
  model->addElement(bound.get());
  bound->saveMembers();
  EXPECT_FALSE(bound->areMembersModified());
  EXPECT_EQ(components(*bound).size(), 1u);
  EXPECT_EQ(bound->getMember(0).path(), Path({1}));
}

TEST_F(NamedGroup, ACopyWritesTheChangedMembersIntoComponentsFirst)
{
  OdSmartPtr<OdDgLine3d> l = line(2);
  OdDgNamedGroupHeaderPtr g = newGroup("Copied");
  ASSERT_TRUE(g->addMember(item({handleOf(*l)}, 7)));
  ASSERT_TRUE(g->areMembersModified());
  // Until now the member exists in memory alone, where a copy made from stored components would
  // miss it.
  EXPECT_TRUE(components(*g).empty());
  OdDgNamedGroupHeaderPtr copy = OdDgNamedGroupHeader::createObject();
  odDgCopyElement(*copy, g.get());
  // Copying also changes the source: its pending members are written into a component of its own
  // before the copy is made.
  EXPECT_FALSE(g->areMembersModified());
  ASSERT_EQ(components(*g).size(), 1u);
  OdDgNamedGroupItemArray stored;
  ASSERT_TRUE(OdDgNamedGroupComponent::cast(components(*g)[0].get())->getMembers(stored));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].getFlags(), 7u);
}
