// The link-node X-attribute as an object: made by the handler registry for
// its handler id, holding a node, its parent id and its child ids, keeping
// the stored bytes until a setter runs and writing every edit back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/DgElement.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "geometry/DgLinearElements.h"
#include "linkages/DgLinkNodeXAttribute.h"
#include "linkages/DgLinkNodeXml.h"
#include "elements/DgLinkNodes.h"
#include "module/DgModule.h"

namespace
{
// Keeps the module up for the length of a test. No codec of the test's own is registered, so the
// element test at the end works with the XML form of the nodes.
class DgLinkNodeXAttributeObject : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// Turns XML text into the bytes an X-attribute stores. The check is an EXPECT because an ASSERT
// cannot be used in a function that returns a value; a failure is recorded and the test goes on.
std::vector<OdUInt8> stored(const std::string& xml)
{
  std::vector<OdUInt8> data;
  EXPECT_TRUE(odDgWriteXmlXAttributeText(OdString(xml.c_str()), data));
  return data;
}

// Goes through the registry like data from a file, so the cast also checks that the handler id
// yields this class. The X-attribute id is 5 for objects made here.
OdDgDgnLinkNodeXAttributePtr fromData(const std::vector<OdUInt8>& data)
{
  OdDgXAttributePtr x = odDgCreateXAttribute(0x56F50000, 5, data.data(), data.size());
  OdDgDgnLinkNodeXAttributePtr node = OdDgDgnLinkNodeXAttribute::cast(x.get());
  EXPECT_FALSE(node.isNull());
  return node;
}

// A folder with parent 1 and children 3 and 4. The tests below start from these values, so a
// change here shifts their expected lists.
const char* const kFolder = "<DgnLinkNode><NodeData><Name>Links</Name><NodeType>Branch</NodeType>"
                            "<Handler>LinkFolder</Handler><ParentAttrID>1</ParentAttrID>"
                            "<ChildList><AttrID>3</AttrID><AttrID>4</AttrID></ChildList></NodeData>"
                            "<HandlerData/></DgnLinkNode>";

std::vector<OdInt32> childIds(const OdDgDgnLinkNodeXAttribute& x)
{
  std::vector<OdInt32> ids;
  for (OdUInt32 i = 0; i < x.getChildCount(); ++i)
    ids.push_back(x.getChildAttrId(i));
  return ids;
}
} // namespace

TEST_F(DgLinkNodeXAttributeObject, NewObjectHoldsAValidUnknownLeafAndWritesItsDocument)
{
  OdDgDgnLinkNodeXAttributePtr x = OdDgDgnLinkNodeXAttribute::createObject();
  EXPECT_EQ(x->getHandlerId(), 0x56F50000u);
  ASSERT_TRUE(x->getLinkNode());
  EXPECT_EQ(x->getLinkNode()->getType(), kDgLinkUnknown);
  EXPECT_TRUE(odDgLinkNodeIsValid(*x->getLinkNode()));
  EXPECT_FALSE(x->isBranch());
  EXPECT_EQ(x->getParentAttrId(), 0);
  EXPECT_EQ(x->getChildCount(), 0u);
  // No data was ever set, yet getData gives a full document. The parts are searched one by one, so
  // neither their order nor other content is fixed by this test.
  const std::string text = odDgReadXmlXAttributeText(x->getData()).toUtf8();
  for (const char* part : {"<Handler></Handler>", "<NodeType>Leaf</NodeType>", "<ParentAttrID>0</ParentAttrID>",
                           "<ValidFlag>true</ValidFlag>", "<HandlerData/>"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

TEST_F(DgLinkNodeXAttributeObject, StoredFolderReadsWholeAndKeepsItsBytes)
{
  const std::vector<OdUInt8> data = stored(kFolder);
  OdDgDgnLinkNodeXAttributePtr x = fromData(data);
  EXPECT_EQ(x->getXAttributeId(), 5u);
  EXPECT_TRUE(x->isBranch());
  EXPECT_EQ(x->getLinkNode()->getName(), OdString("Links"));
  EXPECT_EQ(x->getParentAttrId(), 1);
  EXPECT_EQ(childIds(*x), (std::vector<OdInt32>{3, 4}));
  // Reading alone must not rewrite the document: no setter has run, so the bytes come back exactly
  // as given.
  EXPECT_EQ(x->getData(), data);
  // The same data read again replace the children, never add to them.
  x->setData(data);
  EXPECT_EQ(childIds(*x), (std::vector<OdInt32>{3, 4}));
}

TEST_F(DgLinkNodeXAttributeObject, ChildIdEditsFollowTheirIndexRulesAndPersist)
{
  OdDgDgnLinkNodeXAttributePtr x = fromData(stored(kFolder));
  // The steps build on each other, so their order matters: {3, 4} grows to {3, 4, 9}, index 0
  // becomes 7, and deleting index 1 removes the 4. Index 3 in a list of three and index 2 in a
  // list of two are just past the end and change nothing.
  const struct
  {
    const char* what;
    void (*edit)(OdDgDgnLinkNodeXAttribute&);
    std::vector<OdInt32> ids;
  } steps[] = {
      {"add", [](OdDgDgnLinkNodeXAttribute& n) { n.addChildAttrId(9); }, {3, 4, 9}},
      {"set", [](OdDgDgnLinkNodeXAttribute& n) { n.setChildAttrId(0, 7); }, {7, 4, 9}},
      {"set past the end", [](OdDgDgnLinkNodeXAttribute& n) { n.setChildAttrId(3, 1); }, {7, 4, 9}},
      {"delete", [](OdDgDgnLinkNodeXAttribute& n) { n.deleteChildAttrId(1); }, {7, 9}},
      {"delete past the end", [](OdDgDgnLinkNodeXAttribute& n) { n.deleteChildAttrId(2); }, {7, 9}},
  };
  for (const auto& s : steps)
  {
    SCOPED_TRACE(s.what);
    s.edit(*x);
    EXPECT_EQ(childIds(*x), s.ids);
    // A second object built from the bytes shows that the edit reached the stored data at once,
    // without a call to writeData.
    EXPECT_EQ(childIds(*fromData(x->getData())), s.ids);
  }
  // Two ids are left, so index 2 is past the end and reads as 0 instead of failing.
  EXPECT_EQ(x->getChildAttrId(2), 0);
  x->setParentAttrId(12);
  OdDgDgnLinkNodeXAttributePtr again = fromData(x->getData());
  EXPECT_EQ(again->getParentAttrId(), 12);
  // Changing the parent rewrites the document, and the rewrite has to carry the folder kind and
  // the name along.
  EXPECT_TRUE(again->isBranch());
  EXPECT_EQ(again->getLinkNode()->getName(), OdString("Links"));
}

TEST_F(DgLinkNodeXAttributeObject, NodeIsSharedAndItsEditsReachTheDataOnWriting)
{
  OdDgDgnLinkNodeXAttributePtr x = OdDgDgnLinkNodeXAttribute::createObject();
  auto url = std::make_shared<OdDgURLLinkNode>();
  url->setName(OdString("site"));
  url->setUrl(OdString("http://example.org/a"));
  x->setLinkNode(url);
  // The object holds the very node it was given, not a copy, so later edits of `url` are edits of
  // the held node.
  EXPECT_EQ(x->getLinkNode().get(), url.get());
  // setLinkNode has already written the data, so the URL is there without writeData. The dynamic
  // cast gives null if the node came back as another type.
  auto back = std::dynamic_pointer_cast<OdDgURLLinkNode>(fromData(x->getData())->getLinkNode());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getUrl(), OdString("http://example.org/a"));

  // An edit through the shared node shows at once and is stored by writeData.
  std::static_pointer_cast<OdDgURLLinkNode>(x->getLinkNode())->setUrl(OdString("http://example.org/b"));
  EXPECT_EQ(url->getUrl(), OdString("http://example.org/b"));
  // The edit went to the node and not through a setter of the X-attribute, so this call is what
  // brings the data up to date.
  x->writeData();
  back = std::dynamic_pointer_cast<OdDgURLLinkNode>(fromData(x->getData())->getLinkNode());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getUrl(), OdString("http://example.org/b"));
}

TEST_F(DgLinkNodeXAttributeObject, DocumentsThatBuildNoNodeKeepTheNodeHeld)
{
  OdDgDgnLinkNodeXAttributePtr x = fromData(stored(kFolder));
  const auto held = x->getLinkNode();
  // No "ParentAttrID": no node is built.
  x->setData(stored("<DgnLinkNode><NodeData><Name>n</Name><Handler>URLLink</Handler></NodeData>"
                    "<HandlerData/></DgnLinkNode>"));
  // Compares pointers: the folder node itself is still held, not an equal one built anew.
  EXPECT_EQ(x->getLinkNode(), held);
  // Text that does not parse changes nothing.
  x->setData(stored("<DgnLinkNode><NodeData>"));
  EXPECT_EQ(x->getLinkNode(), held);
  EXPECT_TRUE(x->isBranch());
  // Text set directly is read like stored data.
  ASSERT_TRUE(x->setXmlString(OdString("<DgnLinkNode><NodeData><Name>u</Name><Handler>URLLink</Handler>"
                                       "<ParentAttrID>2</ParentAttrID><ValidFlag>TRUE</ValidFlag></NodeData>"
                                       "<HandlerData><URLLink><URL>x</URL></URLLink></HandlerData>"
                                       "</DgnLinkNode>")));
  ASSERT_EQ(x->getLinkNode()->getType(), kDgLinkUrl);
  // The flag text is matched by case: "TRUE" does not make the node valid, while the documents
  // written here use "true".
  EXPECT_FALSE(odDgLinkNodeIsValid(*x->getLinkNode()));
  EXPECT_EQ(x->getParentAttrId(), 2);
  // The folder's children 3 and 4 are gone, because a document that does build a node replaces the
  // child list too.
  EXPECT_EQ(x->getChildCount(), 0u);
}

namespace
{
OdDgLinkNodePtr urlNode(const char* name)
{
  auto n = std::make_shared<OdDgURLLinkNode>();
  n->setName(OdString(name));
  n->setUrl(OdString("http://example.org/"));
  return n;
}
} // namespace

// The element side writes each node with its parent's X-attribute id, and a
// node added later leaves the nodes already stored byte for byte as they
// were, down to what this system does not interpret.
TEST_F(DgLinkNodeXAttributeObject, ElementLinkNodesNameTheirParentsAndKeepUntouchedNodes)
{
  OdDgElementPtr element = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  OdSmartPtr<OdDgLinkNodeElementPE> pe = OdDgLinkNodeElementPE::cast(element.get());
  ASSERT_FALSE(pe.isNull());
  auto docs = std::make_shared<OdDgFolderLinkNode>();
  docs->setName(OdString("docs"));
  docs->addChild(urlNode("a"));
  // The element has no nodes yet, so adding also creates the root: the root gets id 1, "docs" 2
  // and "a" 3. The root's parent is 0.
  ASSERT_EQ(pe->addLinkNode(element.get(), docs), eOk);

  const struct
  {
    OdInt32 id;
    OdInt32 parent;
  } expected[] = {{1, 0}, {2, 1}, {3, 2}};
  auto list = odDgReadLinkNodeXAttributes(*element);
  ASSERT_EQ(list.size(), 3u);
  for (std::size_t i = 0; i < list.size(); ++i)
  {
    EXPECT_EQ(list[i].id, expected[i].id);
    EXPECT_EQ(list[i].parentId, expected[i].parent) << list[i].id;
  }

  // A stored leaf with data a newer writer added (an element this system
  // does not interpret) stays exactly as stored when another node comes.
  const std::string leaf = "<DgnLinkNode><NodeData><Name>a</Name><NodeType>Leaf</NodeType><Handler>URLLink</Handler>"
                           "<ParentAttrID>2</ParentAttrID><ValidFlag>true</ValidFlag><Extra>7</Extra></NodeData>"
                           "<HandlerData><URLLink><URL>u</URL></URLLink></HandlerData></DgnLinkNode>";
  const std::vector<OdUInt8> leafData = stored(leaf);
  // `list` was read before this and holds its own bytes, so the nodes can be put back under their
  // old ids. Node 3 alone gets the prepared leaf in place of its stored bytes.
  element->removeXAttributes(OdDgLinkNodeElementPE::kHandlerId);
  for (const auto& x : list)
    element->addXAttribute(OdDgLinkNodeElementPE::kHandlerId, static_cast<OdUInt32>(x.id),
                           x.id == 3 ? OdDgByteArray(leafData.begin(), leafData.end()) : x.stored);
  ASSERT_EQ(pe->addLinkNode(element.get(), urlNode("b")), eOk);
  list = odDgReadLinkNodeXAttributes(*element);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[2].id, 3);
  // Had the leaf been decoded and encoded again, its Extra element would be lost and the bytes
  // would differ.
  EXPECT_EQ(list[2].stored, OdDgByteArray(leafData.begin(), leafData.end()));
  EXPECT_EQ(list[3].id, 4);
  EXPECT_EQ(list[3].parentId, 1);
  // "b" continues after the highest id, 3, and hangs under the root. The root does change, since
  // its child list has to name the new node.
  EXPECT_EQ(list[0].childIds, (std::vector<OdInt32>{2, 4}));
  // Counts the nodes directly under the root, "docs" and "b"; neither the root nor the nested "a"
  // is included.
  EXPECT_EQ(pe->getLinkNodeCount(element.get()), 2u);
}
