#include <gtest/gtest.h>

#include "elements/DgLinkNodes.h"
#include "module/DgModule.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdError.h"
#include "geometry/DgLinearElements.h"

using namespace dgel;

namespace
{
class UrlNode : public OdDgLinkNode
{
public:
  int getType() const override { return 9; }
  OdDgLinkNodePtr copy() const override { return std::make_shared<UrlNode>(*this); }
};

// A codec of the test's own: kind, name length, name bytes, child count,
// 32-bit child ids. Kind 0xEE marks data that is no link node.
class TestCodec : public OdDgLinkNodeXAttributeCodec
{
public:
  bool decode(const OdDgByteArray& d, OdDgLinkNodePtr& node, std::vector<OdInt32>& ids) const override
  {
    if (d.size() < 3 || d[0] == 0xEE)
      return false;
    const std::size_t nameLen = d[1];
    if (d.size() < 3 + nameLen + 4u * d[2 + nameLen])
      return false;
    node = d[0] == 1 ? OdDgLinkNodePtr(std::make_shared<OdDgFolderLinkNode>()) : std::make_shared<UrlNode>();
    node->setName(OdString(std::string(d.begin() + 2, d.begin() + 2 + static_cast<std::ptrdiff_t>(nameLen)).c_str()));
    ids.clear();
    for (std::size_t i = 0; i < d[2 + nameLen]; ++i)
      ids.push_back(static_cast<OdInt32>(getU32(d, 3 + nameLen + 4 * i)));
    return true;
  }
  OdDgByteArray encode(const OdDgLinkNode& node, const std::vector<OdInt32>& ids) const override
  {
    OdDgByteArray d;
    d.push_back(static_cast<OdUInt8>(node.getType()));
    std::string name;
    for (int i = 0; i < node.getName().getLength(); ++i)
      name.push_back(static_cast<char>(node.getName().getAt(i)));
    d.push_back(static_cast<OdUInt8>(name.size()));
    d.insert(d.end(), name.begin(), name.end());
    d.push_back(static_cast<OdUInt8>(ids.size()));
    for (OdInt32 id : ids)
    {
      d.resize(d.size() + 4);
      putU32(d, d.size() - 4, static_cast<OdUInt32>(id));
    }
    return d;
  }
};

OdDgLinkNodePtr url(const char* name)
{
  auto n = std::make_shared<UrlNode>();
  n->setName(OdString(name));
  return n;
}

std::shared_ptr<OdDgFolderLinkNode> folder(const char* name, std::vector<OdDgLinkNodePtr> children)
{
  auto f = std::make_shared<OdDgFolderLinkNode>();
  f->setName(OdString(name));
  for (auto& c : children)
    f->addChild(c);
  return f;
}

class LinkNodes : public ::testing::Test
{
protected:
  void SetUp() override { odDgSetLinkNodeXAttributeCodec(&codec); }
  void TearDown() override { odDgSetLinkNodeXAttributeCodec(nullptr); }

  OdDgModuleScope module;
  TestCodec codec;
  OdDgElementPtr element = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  // The extension attached to every element class, found through the element.
  OdSmartPtr<OdDgLinkNodeElementPE> pe() const { return OdDgLinkNodeElementPE::cast(element.get()); }
  // Stores one X-attribute as it might come from a file.
  void put(OdInt32 id, const OdDgLinkNode& node, std::vector<OdInt32> children)
  {
    element->addXAttribute(OdDgLinkNodeElementPE::kHandlerId, static_cast<OdUInt32>(id), codec.encode(node, children));
  }
  std::vector<std::pair<OdInt32, std::vector<OdInt32>>> stored() const
  {
    std::vector<std::pair<OdInt32, std::vector<OdInt32>>> out;
    for (const auto& x : odDgReadLinkNodeXAttributes(*element))
      out.emplace_back(x.id, x.childIds);
    return out;
  }
};
} // namespace

TEST_F(LinkNodes, TreesAreWrittenInPreOrderAndReadBack)
{
  OdSmartPtr<OdDgLinkNodeElementPE> ext = pe();
  ASSERT_TRUE(ext.get());
  EXPECT_EQ(ext->getLinkNodeCount(element.get()), 0u);
  ASSERT_EQ(ext->addLinkNode(element.get(), folder("docs", {url("a"), folder("sub", {url("b")})})), eOk);
  ASSERT_EQ(ext->addLinkNode(element.get(), url("c")), eOk);
  EXPECT_EQ(ext->getLinkNodeCount(element.get()), 2u);
  typedef std::vector<OdInt32> Ids;
  EXPECT_EQ(stored(), (std::vector<std::pair<OdInt32, Ids>>{
                        {1, Ids{2, 6}}, {2, Ids{3, 4}}, {3, Ids{}}, {4, Ids{5}}, {5, Ids{}}, {6, Ids{}}}));

  OdDgLinkNodePtr got;
  ASSERT_EQ(ext->getLinkNodeAt(element.get(), 0, got), eOk);
  auto* f = dynamic_cast<OdDgFolderLinkNode*>(got.get());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->getName(), OdString("docs"));
  ASSERT_EQ(f->children().size(), 2u);
  auto* sub = dynamic_cast<OdDgFolderLinkNode*>(f->children()[1].get());
  ASSERT_TRUE(sub);
  ASSERT_EQ(sub->children().size(), 1u);
  EXPECT_EQ(sub->children()[0]->getName(), OdString("b"));

  // Replacing and removing renumber from 1 without gaps.
  ASSERT_EQ(ext->setLinkNodeAt(element.get(), 0, url("x")), eOk);
  EXPECT_EQ(stored(), (std::vector<std::pair<OdInt32, Ids>>{{1, Ids{2, 3}}, {2, Ids{}}, {3, Ids{}}}));
  ASSERT_EQ(ext->removeLinkNodeAt(element.get(), 0), eOk);
  ASSERT_EQ(ext->removeLinkNodeAt(element.get(), 0), eOk);
  // No node left: not even the root stays.
  EXPECT_TRUE(element->getXAttributes(OdDgLinkNodeElementPE::kHandlerId).empty());
}

TEST_F(LinkNodes, ErrorsAndTreesWithoutARoot)
{
  OdSmartPtr<OdDgLinkNodeElementPE> ext = pe();
  ASSERT_TRUE(ext.get());
  OdDgLinkNodePtr got;
  EXPECT_EQ(ext->getLinkNodeAt(nullptr, 0, got), eNullObjectPointer);
  EXPECT_EQ(ext->addLinkNode(nullptr, url("a")), eNullObjectPointer);
  EXPECT_EQ(ext->removeLinkNodeAt(element.get(), 0), eInvalidIndex);
  EXPECT_EQ(ext->getLinkNodeAt(element.get(), 0, got), eInvalidIndex);

  // Id 1 is no folder: no tree, and adding starts a new one.
  put(1, *url("stray"), {});
  put(2, *url("other"), {});
  EXPECT_EQ(ext->getLinkNodeCount(element.get()), 0u);
  EXPECT_EQ(ext->setLinkNodeAt(element.get(), 0, url("y")), eInvalidIndex);
  ASSERT_EQ(ext->addLinkNode(element.get(), url("new")), eOk);
  typedef std::vector<OdInt32> Ids;
  EXPECT_EQ(stored(), (std::vector<std::pair<OdInt32, Ids>>{{1, Ids{2}}, {2, Ids{}}}));
}

TEST_F(LinkNodes, CyclesMissingChildrenAndIdsFromAFile)
{
  OdSmartPtr<OdDgLinkNodeElementPE> ext = pe();
  ASSERT_TRUE(ext.get());
  // Root -> 2 (folder) -> 3 (folder) -> back to 2 and to the root; root
  // also names 9, which has no X-attribute.
  put(1, *folder("Root Folder", {}), {2, 9});
  put(2, *folder("f2", {}), {3});
  put(3, *folder("f3", {}), {2, 1, 3});
  EXPECT_EQ(ext->getLinkNodeCount(element.get()), 2u);
  OdDgLinkNodePtr got;
  ASSERT_EQ(ext->getLinkNodeAt(element.get(), 0, got), eOk);
  auto* f2 = dynamic_cast<OdDgFolderLinkNode*>(got.get());
  ASSERT_TRUE(f2);
  ASSERT_EQ(f2->children().size(), 1u);
  auto* f3 = dynamic_cast<OdDgFolderLinkNode*>(f2->children()[0].get());
  ASSERT_TRUE(f3);
  // 2 and the root are on the path; 3 itself is too.
  EXPECT_TRUE(f3->children().empty());
  OdDgLinkNodePtr missing = url("kept");
  ASSERT_EQ(ext->getLinkNodeAt(element.get(), 1, missing), eOk);
  EXPECT_FALSE(missing);

  // Adding continues after the highest id.
  ASSERT_EQ(ext->addLinkNode(element.get(), folder("n", {url("m")})), eOk);
  const auto s = stored();
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0].second, (std::vector<OdInt32>{2, 9, 4}));
  EXPECT_EQ(s[3].first, 4);
  EXPECT_EQ(s[4].first, 5);
  // A rewrite drops the entry that had no X-attribute.
  ASSERT_EQ(ext->removeLinkNodeAt(element.get(), 2), eOk);
  EXPECT_EQ(ext->getLinkNodeCount(element.get()), 1u);
}

TEST_F(LinkNodes, ForeignDataAndAMissingCodecAreRefused)
{
  element->addXAttribute(OdDgLinkNodeElementPE::kHandlerId, 1, OdDgByteArray{0xEE, 0, 0});
  try
  {
    pe()->getLinkNodeCount(element.get());
    FAIL();
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotThatKindOfClass);
  }
  odDgSetLinkNodeXAttributeCodec(nullptr);
  OdDgElementPtr other = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  try
  {
    pe()->addLinkNode(other.get(), url("a"));
    FAIL();
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotInitializedYet);
  }
  // Nothing was half written.
  EXPECT_TRUE(other->getXAttributes(OdDgLinkNodeElementPE::kHandlerId).empty());
}

TEST_F(LinkNodes, NodesNamedFromManyPlacesAreBuiltOnce)
{
  // Twenty folders, each naming the next three times: as a tree that would
  // be 3^20 nodes.
  put(1, *folder("Root Folder", {}), {2});
  for (OdInt32 id = 2; id < 22; ++id)
    put(id, *folder("f", {}), {id + 1, id + 1, id + 1});
  put(22, *url("leaf"), {});
  OdDgLinkNodePtr got;
  ASSERT_EQ(pe()->getLinkNodeAt(element.get(), 0, got), eOk);
  std::size_t count = 0;
  std::vector<const OdDgLinkNode*> todo{got.get()};
  while (!todo.empty())
  {
    const OdDgLinkNode* n = todo.back();
    todo.pop_back();
    ++count;
    if (auto* f = dynamic_cast<const OdDgFolderLinkNode*>(n))
      for (const auto& c : f->children())
        todo.push_back(c.get());
  }
  EXPECT_EQ(count, 21u);
}

// Appending numbers on from the counter in pre-order, names each new
// X-attribute in its parent's child list, stores a folder as a copy without
// children and any other node itself; the highest id then continues it.
TEST_F(LinkNodes, AppendingNumbersOnFromTheCounterInPreOrder)
{
  std::vector<OdDgLinkNodeXAttributeData> list(1);
  list[0].id = 1;
  list[0].node = folder("Root Folder", {});
  EXPECT_EQ(odDgMaxLinkNodeId({}), 0);
  OdInt32 counter = odDgMaxLinkNodeId(list);
  ASSERT_EQ(counter, 1);

  OdDgLinkNodePtr a = url("a");
  OdDgLinkNodePtr b = url("b");
  odDgAppendLinkNodeXAttributes(folder("docs", {a, folder("inner", {b})}), 0, list, counter);
  odDgAppendLinkNodeXAttributes(url("c"), 0, list, counter);
  // A parent outside the list appends nothing.
  odDgAppendLinkNodeXAttributes(url("lost"), list.size(), list, counter);

  const struct
  {
    OdInt32 id;
    OdInt32 parent;
    const char* name;
    std::vector<OdInt32> children;
  } expected[] = {{1, 0, "Root Folder", {2, 6}}, {2, 1, "docs", {3, 4}}, {3, 2, "a", {}},
                  {4, 2, "inner", {5}},          {5, 4, "b", {}},        {6, 1, "c", {}}};
  ASSERT_EQ(list.size(), std::size(expected));
  for (std::size_t i = 0; i < list.size(); ++i)
  {
    EXPECT_EQ(list[i].id, expected[i].id) << i;
    EXPECT_EQ(list[i].parentId, expected[i].parent) << i;
    EXPECT_EQ(list[i].node->getName(), OdString(expected[i].name)) << i;
    EXPECT_EQ(list[i].childIds, expected[i].children) << i;
    if (auto* f = dynamic_cast<const OdDgFolderLinkNode*>(list[i].node.get()))
      EXPECT_TRUE(f->children().empty()) << i;
  }
  EXPECT_EQ(list[2].node, a);
  EXPECT_EQ(list[4].node, b);
  EXPECT_EQ(counter, 6);
  EXPECT_EQ(odDgMaxLinkNodeId(list), 6);
}

// The one instance the module attaches counts the references to it but
// never frees itself: the module frees it at its stop.
TEST_F(LinkNodes, TheAttachedExtensionCountsReferencesButNeverDeletesItself)
{
  OdDgLinkNodeElementPE* attached = pe().get();
  ASSERT_NE(attached, nullptr);
  const long base = attached->numRefs();
  {
    OdSmartPtr<OdDgLinkNodeElementPE> a = pe(), b = pe();
    EXPECT_EQ(attached->numRefs(), base + 2);
  }
  EXPECT_EQ(attached->numRefs(), base);

  OdDgLinkNodeElementPE loose;
  {
    OdSmartPtr<OdDgLinkNodeElementPE> a(&loose);
    EXPECT_EQ(loose.numRefs(), 1);
  }
  EXPECT_EQ(loose.numRefs(), 0);
  loose.release(); // one release too many changes nothing
  EXPECT_EQ(loose.numRefs(), 0);
  EXPECT_EQ(loose.getLinkNodeCount(element.get()), 0u);
}
