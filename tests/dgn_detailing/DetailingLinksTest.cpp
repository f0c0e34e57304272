// A detailing symbol's links and settings in its X-attributes: the link
// tree as written, what loading makes of damaged trees, when the settings
// are written again, and write -> read round trips through a file.
#include "DetailingFixture.h"

#include <string>
#include <vector>

#include "OdError.h"
#include "elements/DgLinkNodes.h"
#include "extensions/DgXAttributesClip.h"
#include "linkages/DgLinkNodeXAttribute.h"
#include "linkages/DgLinkNodeXml.h"

namespace
{
typedef OdDgDetailingSymbolImpl Part;
constexpr OdUInt32 kLinks = 0x56F50000;
constexpr OdUInt32 kSettings = 0x57000000;

// Each character is cut down to one byte, which is enough for the plain names used here. A null
// string gives an empty one.
std::string narrow(const OdString& s)
{
  std::string out;
  for (const OdChar* p = s.c_str(); p && *p; ++p)
    out += static_cast<char>(*p);
  return out;
}

OdDgLinkNodePtr fileLink(const char* name)
{
  auto f = std::make_shared<OdDgFileLinkNode>();
  f->setName(OdString(name));
  f->setFileName(OdString(name) + OdString(".dgn"));
  return f;
}
std::shared_ptr<OdDgFolderLinkNode> folderLink(const char* name, const std::vector<OdDgLinkNodePtr>& children)
{
  auto f = std::make_shared<OdDgFolderLinkNode>();
  f->setName(OdString(name));
  for (const OdDgLinkNodePtr& c : children)
    f->addChild(c);
  return f;
}

// One stored link node in a form that is easy to compare. Nodes refer to each other by id: the
// root has the parent 0, and the order of the child ids is the order of the links.
struct Stored
{
  OdInt32 id, parent;
  std::vector<OdInt32> children;
  OdString name;
};

class DetailingLinks : public dettest::Fixture
{
protected:
  // The numbers are the kinds the part itself uses; anything but 1, 2 and 3 gives a detail marker.
  // The symbol is in the model when it is returned, still without links or settings of its own
  // choosing.
  OdDgElementPtr symbol(int kind)
  {
    OdDgElementPtr e = kind == 1   ? OdDgElementPtr(OdDgSectionMarker2d::createObject())
                       : kind == 2 ? OdDgElementPtr(OdDgTitleText2d::createObject())
                       : kind == 3 ? OdDgElementPtr(OdDgArrowMarker2d::createObject())
                                   : OdDgElementPtr(OdDgDetailMarker2d::createObject());
    e->setOpenMode(kDgForWrite);
    model->addElement(e.get());
    return e;
  }
  // The link-node X-attributes in set order.
  static std::vector<Stored> stored(const OdDgElement& e)
  {
    std::vector<Stored> out;
    for (const OdDgXAttributePtr& x : e.getXAttributeObjects(kLinks))
    {
      // Entries of another class are passed over, so the result may be shorter than the attribute
      // list.
      auto* l = dynamic_cast<OdDgDgnLinkNodeXAttribute*>(x.get());
      if (!l)
        continue;
      Stored s{static_cast<OdInt32>(l->getXAttributeId()), l->getParentAttrId(), {},
               l->getLinkNode() ? l->getLinkNode()->getName() : OdString()};
      for (OdUInt32 i = 0; i < l->getChildCount(); ++i)
        s.children.push_back(l->getChildAttrId(i));
      out.push_back(s);
    }
    return out;
  }
  // The ids go in exactly as given and nothing checks that they fit together. That is how the
  // tests build trees that name missing nodes, or themselves.
  static void addNode(OdDgElement& e, OdInt32 id, OdInt32 parent, const OdDgLinkNodePtr& node,
                      const std::vector<OdInt32>& children)
  {
    OdDgDgnLinkNodeXAttributePtr x = OdDgDgnLinkNodeXAttribute::createObject();
    x->setXAttributeId(static_cast<OdUInt32>(id));
    x->setParentAttrId(parent);
    x->setLinkNode(node);
    for (OdInt32 c : children)
      x->addChildAttrId(c);
    e.addXAttribute(*x);
  }
  // Shows the top links with the direct children of a folder in braces. It goes one level deep: a
  // folder inside a folder appears by name alone, so a test that cares about its contents has to
  // look inside.
  static std::vector<std::string> names(const Part& part)
  {
    std::vector<std::string> out;
    for (OdUInt32 i = 0; i < part.getLinkCount(); ++i)
    {
      OdDgLinkNodePtr l = part.getLink(i);
      std::string n = narrow(l->getName());
      if (auto* f = dynamic_cast<OdDgFolderLinkNode*>(l.get()))
      {
        n += "{";
        for (OdUInt32 j = 0; j < f->getChildCount(); ++j)
          n += std::string(j ? "," : "") + narrow(f->getChild(j)->getName());
        n += "}";
      }
      out.push_back(n);
    }
    return out;
  }
};
} // namespace

TEST_F(DetailingLinks, TheTreeIsWrittenRootFirstAndFoldersBreadthFirst)
{
  OdDgElementPtr e = symbol(4);
  Part* part = odDgDetailingSymbolOf(e.get());
  part->addLink(fileLink("a"));
  // The inner folder stands between two files so that the numbering tells breadth first from depth
  // first: c gets its id before d, the child of g.
  part->addLink(folderLink("f", {fileLink("b"), folderLink("g", {fileLink("d")}), fileLink("c")}));
  part->addLink(fileLink("e"));
  ASSERT_EQ(3u, part->getLinkCount());
  EXPECT_TRUE(part->saveToXAttributes());
  const std::vector<Stored> s = stored(*e);
  ASSERT_EQ(8u, s.size());
  // The ids count up level by level: the nameless root is 1, its links are 2 to 4, the children of
  // f are 5 to 7, and d comes last as 8.
  const struct
  {
    OdInt32 id, parent;
    std::vector<OdInt32> children;
    const char* name;
  } want[] = {{1, 0, {2, 3, 4}, ""}, {2, 1, {}, "a"}, {3, 1, {5, 6, 7}, "f"}, {4, 1, {}, "e"},
              {5, 3, {}, "b"},       {6, 3, {8}, "g"},  {7, 3, {}, "c"},       {8, 6, {}, "d"}};
  for (std::size_t i = 0; i < s.size(); ++i)
  {
    EXPECT_EQ(want[i].id, s[i].id) << i;
    EXPECT_EQ(want[i].parent, s[i].parent) << i;
    EXPECT_EQ(want[i].children, s[i].children) << i;
    EXPECT_EQ(std::string(want[i].name), narrow(s[i].name)) << i;
  }

  // Read back by a fresh part: the same links; nothing differs, so saving
  // again leaves the X-attributes as they are.
  Part again(dynamic_cast<OdDgCellHeaderElement*>(e.get()), Part::kDetailMarker);
  // Loading needs no link objects from the first part; the tree is rebuilt from the stored ids
  // alone.
  again.loadFromXAttributes();
  EXPECT_EQ((std::vector<std::string>{"a", "f{b,g,c}", "e"}), names(again));
  // The contents of g are checked by hand because names() does not descend that far.
  auto* g = dynamic_cast<OdDgFolderLinkNode*>(
      dynamic_cast<OdDgFolderLinkNode*>(again.getLink(1).get())->getChild(1).get());
  ASSERT_NE(nullptr, g);
  ASSERT_EQ(1u, g->getChildCount());
  EXPECT_EQ("d", narrow(g->getChild(0)->getName()));
  // The bytes are kept so that the refused save can be seen to have touched nothing.
  const OdDgByteArray before = e->xAttributeSet();
  EXPECT_FALSE(again.linkTree().changed());
  EXPECT_FALSE(again.saveToXAttributes());
  EXPECT_EQ(before, e->xAttributeSet());
  // A second load replaces the lists instead of adding to them.
  again.loadFromXAttributes();
  EXPECT_EQ(3u, again.getLinkCount());
  // The tree keeps a second list, the links as they were stored, and that one must not grow
  // either.
  EXPECT_EQ(3u, again.linkTree().storedLinks().size());

  // An edit of the links alone rewrites the whole tree.
  again.removeLink(3);
  // Index 3 is one past the end of three links and is ignored.
  EXPECT_EQ(3u, again.getLinkCount());
  again.removeLink(0);
  EXPECT_EQ((std::vector<std::string>{"f{b,g,c}", "e"}), names(again));
  EXPECT_TRUE(again.saveToXAttributes());
  const std::vector<Stored> after = stored(*e);
  // Without a there are seven nodes, numbered anew from 1: f moves up to 2 and e to 3, so the
  // children of f become 4 to 6.
  ASSERT_EQ(7u, after.size());
  EXPECT_EQ((std::vector<OdInt32>{2, 3}), after[0].children);
  EXPECT_EQ((std::vector<OdInt32>{4, 5, 6}), after[1].children);
  // Removing every link leaves an empty root.
  again.removeLink(0);
  // The first removal moves e to the front, hence the same index twice.
  again.removeLink(0);
  EXPECT_TRUE(again.saveToXAttributes());
  // The root is written even without links, so an emptied tree differs from a symbol that was
  // never saved.
  ASSERT_EQ(1u, stored(*e).size());
  EXPECT_TRUE(stored(*e)[0].children.empty());
}

TEST_F(DetailingLinks, DamagedTreesLoadWhatTheyCanAndEnd)
{
  // One row of a tree as addNode() takes it; the child ids need not belong to any row.
  struct Node
  {
    OdInt32 id, parent;
    bool folder;
    const char* name;
    std::vector<OdInt32> children;
  };
  // The root is the node with the smallest parent id below 10000: in the third row node 7 with the
  // parent 0 wins over node 1 with the parent 5, so b loads and a does not. From there each child
  // id is looked up, the first match is taken, and a node already used is not entered again. That
  // last rule is what ends the loops.
  const struct
  {
    const char* what;
    std::vector<Node> nodes;
    std::vector<std::string> links;
  } cases[] = {
      {"parents of 10000 and more name no root",
       {{1, 10000, true, "r", {2}}, {2, 10001, false, "a", {}}},
       {}},
      {"a missing child id is passed over",
       {{1, 0, true, "", {2, 9, 3}}, {2, 1, false, "a", {}}, {3, 1, false, "b", {}}},
       {"a", "b"}},
      {"the smallest parent id is the root",
       {{1, 5, true, "x", {2}}, {7, 0, true, "", {3}}, {2, 1, false, "a", {}}, {3, 7, false, "b", {}}},
       {"b"}},
      {"the first of equal ids is taken",
       {{1, 0, true, "", {2}}, {2, 1, false, "first", {}}, {2, 1, false, "second", {}}},
       {"first"}},
      {"a folder naming itself and the root",
       {{1, 0, true, "", {2}}, {2, 1, true, "f", {2, 1, 3}}, {3, 2, false, "a", {}}},
       {"f{a}"}},
      {"two folders naming each other",
       {{1, 0, true, "", {2}}, {2, 1, true, "f", {3}}, {3, 2, true, "g", {2, 4}}, {4, 3, false, "a", {}}},
       {"f{g}"}},
      {"the root naming itself",
       {{1, 0, true, "", {1, 2}}, {2, 1, false, "a", {}}},
       {"a"}},
      {"one node named twice by the root",
       {{1, 0, true, "", {2, 2}}, {2, 1, false, "a", {}}},
       {"a"}},
  };
  for (const auto& c : cases)
  {
    OdDgElementPtr e = symbol(3);
    for (const Node& n : c.nodes)
      addNode(*e, n.id, n.parent,
              n.folder ? OdDgLinkNodePtr(folderLink(n.name, {})) : fileLink(n.name), n.children);
    Part part(dynamic_cast<OdDgCellHeaderElement*>(e.get()), Part::kArrowMarker);
    part.loadFromXAttributes();
    EXPECT_EQ(c.links, names(part)) << c.what;
    // Links lost while loading do not count as an edit, so a mere load gives no reason to write
    // the tree again.
    EXPECT_FALSE(part.linkTree().changed()) << c.what;
  }
  // The folders of the mutual case: g holds a, not f again.
  OdDgElementPtr e = symbol(3);
  addNode(*e, 1, 0, folderLink("", {}), {2});
  addNode(*e, 2, 1, folderLink("f", {}), {3});
  addNode(*e, 3, 2, folderLink("g", {}), {2, 4});
  addNode(*e, 4, 3, fileLink("a"), {});
  Part part(dynamic_cast<OdDgCellHeaderElement*>(e.get()), Part::kArrowMarker);
  part.loadFromXAttributes();
  auto* f = dynamic_cast<OdDgFolderLinkNode*>(part.getLink(0).get());
  ASSERT_NE(nullptr, f);
  auto* g = dynamic_cast<OdDgFolderLinkNode*>(f->getChild(0).get());
  ASSERT_NE(nullptr, g);
  // The way back from g to f is dropped, while the file named after it still loads.
  ASSERT_EQ(1u, g->getChildCount());
  EXPECT_EQ("a", narrow(g->getChild(0)->getName()));
}

TEST_F(DetailingLinks, ALinkTreeHoldingItselfIsWrittenOnce)
{
  OdDgElementPtr e = symbol(1);
  Part* part = odDgDetailingSymbolOf(e.get());
  auto f = folderLink("f", {fileLink("a")});
  // The folder now holds a shared pointer to itself, in memory and not just by id.
  f->addChild(f);
  part->addLink(f);
  EXPECT_TRUE(part->saveToXAttributes());
  const std::vector<Stored> s = stored(*e);
  // Root, f, a and f once more as a node without its children walked.
  ASSERT_EQ(4u, s.size());
  // The root is 1 and f is 2, so a and the second mention of f are 3 and 4. That second mention
  // gets a node of its own but no children, which ends the walk.
  EXPECT_EQ((std::vector<OdInt32>{3, 4}), s[1].children);
  EXPECT_TRUE(s[3].children.empty());
  // The folder would otherwise keep itself alive through its own pointer and never be freed.
  f->clearChildren();
}

TEST_F(DetailingLinks, SettingsAreWrittenOnlyWhenTheKindKeepsWhatChanged)
{
  enum Change
  {
    kSize,
    kFlipped,
    kRadius
  };
  // A title text keeps none of the three values, a section marker the size, an arrow marker the
  // size and the side, and a detail marker the size and the radius. A change of a value the kind
  // does not keep must leave the stored settings as they are.
  const struct
  {
    int kind;
    Change change;
    bool written;
  } cases[] = {{2, kSize, false},   {2, kFlipped, false}, {2, kRadius, false}, {1, kSize, true},
               {1, kFlipped, false}, {1, kRadius, false}, {3, kSize, true},    {3, kFlipped, true},
               {3, kRadius, false},  {4, kSize, true},    {4, kFlipped, false}, {4, kRadius, true}};
  for (const auto& c : cases)
  {
    OdDgElementPtr e = symbol(c.kind);
    auto* cell = dynamic_cast<OdDgCellHeaderElement*>(e.get());
    {
      // Nothing loaded: the first save writes.
      Part first(cell, static_cast<OdUInt32>(c.kind));
      // A part that has not loaded anything writes on its first save even though no value was
      // changed. This gives the comparison below its starting point.
      EXPECT_TRUE(first.saveToXAttributes()) << c.kind;
    }
    Part part(cell, static_cast<OdUInt32>(c.kind));
    // A new part starts from what is stored, so the one change made next is the sole difference.
    part.loadFromXAttributes();
    const std::vector<OdDgXAttributeEntry> before = e->getXAttributes(kSettings);
    ASSERT_EQ(2u, before.size()) << c.kind;
    if (c.change == kSize)
      part.storeSizeFactor(3.0);
    else if (c.change == kFlipped)
      part.storeFlipSide(true);
    else
      part.storeDetailAreaRadius(7.0);
    // The stored bytes are compared instead of the result, since they are what a later load gets
    // to see.
    part.saveToXAttributes();
    const std::vector<OdDgXAttributeEntry> after = e->getXAttributes(kSettings);
    ASSERT_EQ(2u, after.size()) << c.kind;
    // The settings take two entries, and a change in either one counts as written.
    const bool differs = before[0].data != after[0].data || before[1].data != after[1].data;
    EXPECT_EQ(c.written, differs) << "kind " << c.kind << " change " << c.change;
    // The marker X-attribute is there once whatever happened.
    EXPECT_EQ(1u, e->getXAttributes(0x56EC0000).size()) << c.kind;
    // What a fresh load sees of the change.
    Part read(cell, static_cast<OdUInt32>(c.kind));
    read.loadFromXAttributes();
    if (c.change == kRadius)
    {
      // The other kinds load 0.0 although 7.0 was put into the part before saving, because their
      // settings have no place for a radius.
      EXPECT_DOUBLE_EQ(c.kind == 4 ? 7.0 : 0.0, read.getDetailAreaRadius()) << c.kind;
    }
  }
}

TEST_F(DetailingLinks, ASizeXAttributeWithoutItsValueLoadsZero)
{
  OdDgElementPtr e = symbol(1);
  OdDgDetailingSymbolXAttributePtr x = OdDgDetailingSymbolXAttribute::createObject();
  x->setDetailingKind(1);
  x->setKind1Double(4.0);
  // The 4.0 is set but marked as absent, so loading has to give zero, neither the 4.0 nor some
  // default size.
  x->setHasSymbolValue(false);
  e->addXAttribute(*x);
  Part part(dynamic_cast<OdDgCellHeaderElement*>(e.get()), Part::kSectionMarker);
  part.loadFromXAttributes();
  EXPECT_DOUBLE_EQ(0.0, part.getBubbleSizeFactor());
}

TEST_F(DetailingLinks, LinksAndSettingsSurviveAFileRoundTrip)
{
  const struct
  {
    int kind;
    bool threeD;
  } cases[] = {{1, false}, {3, false}, {4, false}, {4, true}, {2, true}};
  // The fixture is set up anew for each row, because the search in the file that was read back
  // takes any detailing symbol it meets and must not find one of an earlier row.
  for (const auto& c : cases)
  {
    // One symbol per database.
    SetUp();
    // symbol() makes 2D elements, so the 3D ones are created here; a null pointer sends the row to
    // symbol() instead.
    OdDgElementPtr e = c.threeD ? (c.kind == 4 ? OdDgElementPtr(OdDgDetailMarker3d::createObject())
                                               : OdDgElementPtr(OdDgTitleText3d::createObject()))
                                : OdDgElementPtr();
    if (e.isNull())
      e = symbol(c.kind);
    else
    {
      e->setOpenMode(kDgForWrite);
      model->addElement(e.get());
    }
    Part* part = odDgDetailingSymbolOf(e.get());
    part->addLink(fileLink("plan"));
    part->addLink(folderLink("sheets", {fileLink("s1"), fileLink("s2")}));
    // Title texts keep no size, so none is set or expected for kind 2.
    if (c.kind != 2)
    {
      ASSERT_EQ(eOk, part->setBubbleSizeFactor(1.5));
    }
    if (c.kind == 4)
    {
      ASSERT_EQ(eOk, part->setDetailAreaRadius(40.0));
    }
    if (c.kind == 3)
    {
      ASSERT_EQ(eOk, part->setFlipSide(true));
    }
    // The mark is set just before writing so that the check on the symbol read back means
    // something: it must come back without it.
    part->setNeedsUpdate(true);
    // The test does not save the part itself; writing the file has to bring the links and settings
    // into the X-attributes.
    OdDgDatabasePtr read = saveAndRead("links");
    OdDgElementPtr back;
    for (const OdDgElementId& g : read->models().front()->graphicElementIds())
    {
      OdDgElementPtr candidate = g.openObject();
      if (!candidate.isNull() && odDgDetailingSymbolOf(candidate.get()))
        back = candidate;
    }
    ASSERT_FALSE(back.isNull()) << c.kind;
    Part* got = odDgDetailingSymbolOf(back.get());
    ASSERT_NE(nullptr, got) << c.kind;
    EXPECT_EQ((std::vector<std::string>{"plan", "sheets{s1,s2}"}), names(*got)) << c.kind;
    if (c.kind != 2)
    {
      EXPECT_DOUBLE_EQ(1.5, got->getBubbleSizeFactor()) << c.kind;
    }
    if (c.kind == 4)
    {
      EXPECT_DOUBLE_EQ(40.0, got->getDetailAreaRadius()) << c.kind;
    }
    if (c.kind == 3)
    {
      EXPECT_TRUE(got->getFlipSide());
    }
    EXPECT_FALSE(got->needsUpdate()) << c.kind;
    // Reading the links in from the file must not look like an edit, or each opened drawing would
    // want to be written again.
    EXPECT_FALSE(got->linkTree().changed()) << c.kind;
    // The source element is compared as well: writing has stored the links on it, one node each
    // for the root, plan, sheets, s1 and s2.
    EXPECT_EQ(e->getXAttributes(kLinks).size(), back->getXAttributes(kLinks).size()) << c.kind;
  }
}

TEST_F(DetailingLinks, AnUndoReadsThePartAgainAndAsksForAnUpdate)
{
  OdDgElementPtr e = symbol(4);
  Part* part = odDgDetailingSymbolOf(e.get());
  ASSERT_EQ(eOk, part->setDetailAreaRadius(30.0));
  part->addLink(fileLink("before"));
  // The radius and the link must be in the X-attributes before the transaction starts, since those
  // are what the undo brings back.
  part->saveToXAttributes();
  db->startTransaction();
  e->setOpenMode(kDgForWrite);
  // A change of the record keeps the state before it for undo.
  auto& cell = dynamic_cast<OdDgCellHeaderElement&>(*e);
  ASSERT_EQ(eOk, cell.OdDgCellHeaderElement::setOrigin(OdGePoint3d(5, 5, 0)));
  // The part is asked for again after the record has changed, so the edits go to the one the
  // element has now.
  part = odDgDetailingSymbolOf(e.get());
  ASSERT_EQ(eOk, part->setDetailAreaRadius(50.0));
  part->removeLink(0);
  part->saveToXAttributes();
  db->endTransaction();
  // The mark is clear before the undo, so finding it set afterwards must be the work of the undo.
  EXPECT_FALSE(odDgDetailingSymbolOf(e.get())->needsUpdate());
  db->undo();
  // The element is opened again by its id, so that the part is the one belonging to the state
  // after the undo.
  OdDgElementPtr now = e->elementId().openObject();
  Part* back = odDgDetailingSymbolOf(now.get());
  EXPECT_DOUBLE_EQ(30.0, back->getDetailAreaRadius());
  EXPECT_EQ((std::vector<std::string>{"before"}), names(*back));
  // The values are back, but what was drawn from them may not match, so the symbol asks for an
  // update.
  EXPECT_TRUE(back->needsUpdate());
}

TEST_F(DetailingLinks, ARefusedLinkTreeLeavesTheXAttributesAsTheyWere)
{
  OdDgElementPtr e = symbol(3);
  auto* cell = dynamic_cast<OdDgCellHeaderElement*>(e.get());
  EXPECT_FALSE(cell->isPlainCell());
  // A stored set the element cannot take apart: nothing is written over
  // it.
  const OdDgByteArray damaged{0x07, 0x00, 0x01};
  // The damaged bytes replace the whole stored set, so saving meets them as soon as it has to take
  // the set apart.
  e->setXAttributeSet(damaged);
  Part part(cell, Part::kArrowMarker);
  part.addLink(fileLink("a"));
  // The refusal arrives as an exception and not as a false result, which would mean that there was
  // nothing to write.
  bool refused = false;
  try
  {
    part.saveToXAttributes();
  }
  catch (const OdError&)
  {
    refused = true;
  }
  EXPECT_TRUE(refused);
  EXPECT_EQ(damaged, e->xAttributeSet());
  // The links are still there for a later save.
  EXPECT_EQ(1u, part.getLinkCount());
  // The failed save must not mark the tree as stored; otherwise the next save would see no change
  // and the link would be lost.
  EXPECT_TRUE(part.linkTree().changed());
}
