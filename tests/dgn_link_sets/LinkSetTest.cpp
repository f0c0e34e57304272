#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "levels/DgLinkSet.h"
#include "OdAnsiString.h"

namespace
{
class UrlNode : public OdDgLinkNode
{
public:
  int getType() const override { return 5; }
  OdDgLinkNodePtr copy() const override { return std::make_shared<UrlNode>(*this); }
};

OdDgLinkNodePtr url(const char* name)
{
  auto n = std::make_shared<UrlNode>();
  n->setName(name);
  return n;
}

std::shared_ptr<OdDgFolderLinkNode> folder(const char* name, std::initializer_list<OdDgLinkNodePtr> children = {})
{
  auto f = std::make_shared<OdDgFolderLinkNode>();
  f->setName(name);
  for (const OdDgLinkNodePtr& c : children)
    f->addChild(c);
  return f;
}

OdDgLinkSetXAttribute entry(OdUInt32 id, OdUInt32 parent, OdDgLinkNodePtr node, std::vector<OdUInt32> children = {})
{
  OdDgLinkSetXAttribute x;
  x.id = id;
  x.parentId = parent;
  x.node = std::move(node);
  x.childIds = std::move(children);
  return x;
}

// Names of the tree in pre-order, folders' children in brackets.
std::string shape(const OdDgLinkNodePtr& n, int depth = 0)
{
  if (!n || depth > 20)
    return "!";
  std::string s = std::string(OdAnsiString(n->getName()).c_str());
  if (n->getType() == OdDgLinkNode::kFolder)
  {
    s += "[";
    for (const OdDgLinkNodePtr& c : static_cast<const OdDgFolderLinkNode&>(*n).children())
      s += shape(c, depth + 1) + " ";
    s += "]";
  }
  return s;
}

std::string shapeOf(const OdDgLinkSetImpl& set)
{
  std::string s;
  for (OdUInt32 i = 0; i < set.getLinkCount(); ++i)
    s += shape(set.getLink(i)) + ";";
  return s;
}
} // namespace

TEST(LinkSet, WritesBreadthFirstWithConsecutiveIds)
{
  OdDgLinkSetImpl set;
  set.setName("Set");
  set.addLink(url("a"));
  set.addLink(folder("F", {url("x"), folder("G", {url("y")})}));
  set.addLink(url("m"));
  const std::vector<OdDgLinkSetXAttribute> list = set.saveLinksToXAttributes();
  ASSERT_EQ(list.size(), 7u);
  struct Want
  {
    OdUInt32 id, parent;
    const char* name;
    std::vector<OdUInt32> children;
  };
  const Want want[] = {{1, 0, "Set", {2, 3, 4}}, {2, 1, "a", {}},   {3, 1, "F", {5, 6}}, {4, 1, "m", {}},
                       {5, 3, "x", {}},          {6, 3, "G", {7}}, {7, 6, "y", {}}};
  for (std::size_t i = 0; i < 7; ++i)
  {
    EXPECT_EQ(list[i].id, want[i].id);
    EXPECT_EQ(list[i].parentId, want[i].parent) << i;
    EXPECT_EQ(list[i].node->getName(), OdString(want[i].name));
    EXPECT_EQ(list[i].childIds, want[i].children) << i;
  }

  OdDgLinkSetImpl back;
  back.loadLinksFromXAttributes(list);
  EXPECT_EQ(back.getName(), OdString("Set"));
  EXPECT_EQ(shapeOf(back), "a;F[x G[y ] ];m;");
  EXPECT_FALSE(back.isChanged());
  // Reading again replaces the set instead of appending to it.
  back.loadLinksFromXAttributes(list);
  EXPECT_EQ(shapeOf(back), "a;F[x G[y ] ];m;");
  // The X-attributes' own folder nodes gained no children from the reads.
  EXPECT_EQ(static_cast<const OdDgFolderLinkNode&>(*list[2].node).children().size(), 2u);
}

TEST(LinkSet, ChangesAreSeen)
{
  OdDgLinkSetImpl set;
  set.setName("S");
  set.addLink(folder("F", {url("x")}));
  const auto list = set.saveLinksToXAttributes();
  OdDgLinkSetImpl a;
  a.loadLinksFromXAttributes(list);
  ASSERT_FALSE(a.isChanged());
  a.setName("T");
  EXPECT_TRUE(a.isChanged());
  a.setName("S");
  EXPECT_FALSE(a.isChanged());
  std::static_pointer_cast<OdDgFolderLinkNode>(a.getLink(0))->addChild(url("z"));
  EXPECT_TRUE(a.isChanged());
  OdDgLinkSetImpl b;
  b.loadLinksFromXAttributes(list);
  b.getLink(0)->setName("Renamed");
  EXPECT_TRUE(b.isChanged());
  b.removeLink(5);                           // nothing
  EXPECT_EQ(b.getLinkCount(), 1u);
  b.removeLink(0);
  EXPECT_TRUE(b.isChanged());
  EXPECT_TRUE(b.getLink(0) == nullptr);
}

TEST(LinkSet, DamagedChildListsGiveNoCycleAndNoDuplicate)
{
  // Root 1 names 2 twice and a missing 99; folder 2 names itself, the root
  // and 3; folder 3 names 2 (its parent) and 4; 4 is also named by the root.
  const std::vector<OdDgLinkSetXAttribute> list = {
      entry(1, 0, folder("Root"), {2, 2, 99, 4}),
      entry(2, 1, folder("A"), {2, 1, 3}),
      entry(3, 2, folder("B"), {2, 4}),
      entry(4, 3, url("u")),
      entry(5, 0, nullptr, {1}),               // holds no node: never the root
  };
  OdDgLinkSetImpl set;
  set.loadLinksFromXAttributes(list);
  EXPECT_EQ(set.getName(), OdString("Root"));
  EXPECT_EQ(shapeOf(set), "A[B[u ] ];");
  EXPECT_FALSE(set.isChanged());
  // And it writes back as a proper tree.
  const auto again = set.saveLinksToXAttributes();
  EXPECT_EQ(again.size(), 4u);
  OdDgLinkSetImpl back;
  back.loadLinksFromXAttributes(again);
  EXPECT_EQ(shapeOf(back), "A[B[u ] ];");
}

TEST(LinkSet, NoRootChangesNothing)
{
  OdDgLinkSetImpl set;
  set.setName("Kept");
  set.addLink(url("k"));
  set.loadLinksFromXAttributes({});
  set.loadLinksFromXAttributes({entry(1, 10000, folder("R"), {2}), entry(2, 20000, url("x"))});
  EXPECT_EQ(set.getName(), OdString("Kept"));
  EXPECT_EQ(shapeOf(set), "k;");
}

TEST(LinkSet, ACyclicTreeMadeByACallerWritesAndCopiesFinitely)
{
  auto f = folder("F", {url("x")});
  f->addChild(f);                          // its own child
  OdDgLinkSetImpl set;
  set.setName("S");
  set.addLink(f);
  const auto list = set.saveLinksToXAttributes();
  ASSERT_EQ(list.size(), 4u);              // root, F, x, F again without children
  EXPECT_TRUE(list[3].childIds.empty());
  const OdDgLinkNodePtr copy = odDgDeepCopyLinkNode(f);
  EXPECT_EQ(shape(copy), "F[x F[] ]");
  EXPECT_FALSE(odDgLinkNodesEqual(f, copy));
  EXPECT_TRUE(odDgLinkNodesEqual(url("a"), url("a")));
  EXPECT_FALSE(odDgLinkNodesEqual(url("a"), folder("a")));
  f->clearChildren();                      // the shared pointers' own cycle
}

// A file may nest folders as deep as it has X-attributes. Reading one costs
// no call depth per level: the tree is cut below the deepest nesting real
// files use, and what is read stays unchanged as far as the change test
// sees.
TEST(LinkSet, DeeplyNestedFoldersAreCutWithoutRecursion)
{
  const OdUInt32 depth = 200000;
  std::vector<OdDgLinkSetXAttribute> list;
  list.push_back(entry(1, 0, folder("S"), {2}));
  for (OdUInt32 id = 2; id < depth + 2; ++id)
    list.push_back(entry(id, id - 1, folder("f"), {id + 1}));
  OdDgLinkSetImpl set;
  set.loadLinksFromXAttributes(list);
  ASSERT_EQ(set.getLinkCount(), 1u);
  std::size_t levels = 0;
  for (OdDgLinkNodePtr n = set.getLink(0); n; ++levels)
  {
    const auto& children = static_cast<const OdDgFolderLinkNode&>(*n).children();
    n = children.empty() ? OdDgLinkNodePtr() : children.front();
  }
  EXPECT_EQ(levels, kMaxLinkDepth + 1);
  EXPECT_FALSE(set.isChanged());
}
