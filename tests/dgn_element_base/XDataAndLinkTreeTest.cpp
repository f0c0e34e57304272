#include <gtest/gtest.h>

#include "elements/DgElement.h"
#include "elements/DgElementXData.h"
#include "elements/DgLinkNodes.h"
#include "linkages/DgLinkTree.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgLinearElements.h"
#include "linkages/DgLinkNodeXAttribute.h"

namespace
{
class Token : public OdRxObject
{
};

// Answers a token for the key "APP" and remembers what it was asked.
class RecordingXDataPE : public OdDgElementXDataPE
{
public:
  // The three fields are written before the key is looked at, so a refused key counts as a call
  // too. They are mutable because the interface makes this method const.
  OdRxObjectPtr getXData(const OdDgElement* element, const OdString& key) const override
  {
    lastElement = element;
    lastKey = key;
    ++calls;
    if (key != OdString("APP"))
      return OdRxObjectPtr();
    // Attaching hands the new object's first reference to the smart pointer instead of adding a
    // second one.
    return OdRxObjectPtr(new OdRxObjectImpl<Token>(), kOdRxAttach);
  }
  void setXData(OdDgElement*, const OdRxObject*) const override {}
  mutable const OdDgElement* lastElement = nullptr;
  mutable OdString lastKey;
  mutable int calls = 0;
};

class ElementXData : public ::testing::Test
{
protected:
  // The fixture's own pointer keeps the extension alive while a class refers to it.
  void attach(OdRxClass* cls) { cls->addX(OdDgElementXDataPE::desc(), pe.get()); }
  // Runs while the module and the extension still exist. Both classes are cleared whichever one a
  // test used, so that no later test meets this extension.
  void TearDown() override
  {
    for (OdRxClass* cls : {OdDgElement::desc(), OdDgLine2d::desc()})
      if (cls)
        cls->delX(OdDgElementXDataPE::desc());
  }
  // The element is recognised by the linkage id; the two data bytes are zero and carry nothing.
  void mark(OdDgElement& e)
  {
    const OdUInt8 none[2] = {0, 0};
    ASSERT_EQ(e.addRawLinkage(OdDgElementXDataPE::kMarkerLinkageId, none, sizeof none), eOk);
  }

  // Declared first, so the classes are registered before the two members below create objects, and
  // released last.
  OdDgModuleScope module;
  OdSmartPtr<RecordingXDataPE> pe{new OdRxObjectImpl<RecordingXDataPE>(), kOdRxAttach};
  OdDgElementPtr line = OdDgElement::cast(OdDgLine2d::desc()->create().get());
};
} // namespace

TEST_F(ElementXData, OnlyMarkedElementsAreAskedThroughTheirClassExtension)
{
  ASSERT_TRUE(line.get());
  EXPECT_FALSE(odDgElementXData(nullptr, OdString("APP")));
  // No marker: the extension is never asked.
  attach(OdDgElement::desc());
  EXPECT_FALSE(odDgElementXData(line.get(), OdString("APP")));
  EXPECT_EQ(pe->calls, 0);

  mark(*line);
  OdRxObjectPtr data = odDgElementXData(line.get(), OdString("APP"));
  ASSERT_TRUE(data.get());
  EXPECT_EQ(pe->calls, 1);
  EXPECT_EQ(pe->lastElement, line.get());
  EXPECT_TRUE(pe->lastKey == OdString("APP"));
  // The extension's own answer passes through, also when it has nothing.
  EXPECT_FALSE(odDgElementXData(line.get(), OdString("OTHER")));
  // A count of 2 shows the empty answer came from the extension and not from a check in front of
  // it.
  EXPECT_EQ(pe->calls, 2);
}

TEST_F(ElementXData, AMarkedElementWithoutAnExtensionHasNone)
{
  mark(*line);
  EXPECT_FALSE(odDgElementXData(line.get(), OdString("APP")));
  // An extension on the element's own class serves it as well.
  attach(OdDgLine2d::desc());
  EXPECT_TRUE(odDgElementXData(line.get(), OdString("APP")));
}

TEST_F(ElementXData, TheExtensionClassIsAbstractAndGoesWithTheModule)
{
  ASSERT_NE(OdDgElementXDataPE::desc(), nullptr);
  EXPECT_EQ(OdDgElementXDataPE::desc()->myParent(), OdRxObject::desc());
  try
  {
    OdDgElementXDataPE::desc()->create();
    FAIL() << "an abstract extension made an object";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotApplicable);
  }
}

// ---------------------------------------------------------------------------

namespace
{
// First data byte: the node's kind (1 folder, anything else a link).
class KindCodec : public OdDgLinkNodeXAttributeCodec
{
public:
  // Empty data is refused before the first byte is read, and the node is left as it was.
  bool decode(const OdDgByteArray& data, OdDgLinkNodePtr& node, std::vector<OdInt32>&) const override
  {
    if (data.empty())
      return false;
    if (data[0] == 1)
      node = std::make_shared<OdDgFolderLinkNode>();
    else
      node = std::make_shared<Link>();
    return true;
  }
  OdDgByteArray encode(const OdDgLinkNode& node, const std::vector<OdInt32>&) const override
  {
    return OdDgByteArray{static_cast<OdUInt8>(node.getType())};
  }

private:
  class Link : public OdDgLinkNode
  {
  public:
    int getType() const override { return 2; }
    OdDgLinkNodePtr copy() const override { return std::make_shared<Link>(); }
  };
};

OdDgXAttributePtr linkNode(OdUInt32 id, OdUInt8 kind)
{
  OdDgXAttributePtr x = OdDgDgnLinkNodeXAttribute::createObject();
  x->setXAttributeId(id);
  x->setData(OdDgByteArray{kind});
  return x;
}

// Differs from linkNode in its class alone, so a search that went by handler and number would
// wrongly accept it.
OdDgXAttributePtr proxy(OdUInt32 id, OdUInt8 kind)
{
  OdSmartPtr<OdDgProxyXAttribute> x = OdDgProxyXAttribute::createObject();
  x->setHandlerId(0x56F50000);
  x->setXAttributeId(id);
  x->setData(OdDgByteArray{kind});
  return x;
}

class LinkTree : public ::testing::Test
{
protected:
  // The codec is a member of the fixture, so the registered pointer must be cleared in TearDown
  // before the member is destroyed.
  void SetUp() override { odDgSetLinkNodeXAttributeCodec(&codec); }
  void TearDown() override { odDgSetLinkNodeXAttributeCodec(nullptr); }
  OdDgModuleScope module;
  KindCodec codec;
};
} // namespace

TEST_F(LinkTree, TheRootIsTheFirstLinkNodeNumberedOneThatIsAFolder)
{
  struct Case
  {
    const char* what;
    std::vector<OdDgXAttributePtr> list;
    // Position in the list, counting empty entries too, or -1 when there is no root.
    int expected;
  };
  const Case cases[] = {
    {"nothing", {}, -1},
    {"a folder numbered 1", {linkNode(1, 1)}, 0},
    {"after other ids", {linkNode(2, 1), linkNode(3, 2), linkNode(1, 1)}, 2},
    // Number 1 holding a link is passed over; a later root is found.
    {"a link numbered 1 first", {linkNode(1, 2), linkNode(1, 1)}, 1},
    {"only links numbered 1", {linkNode(1, 2)}, -1},
    // Another class with the same handler and data is no link node.
    {"a proxy is no link node", {proxy(1, 1), linkNode(1, 1)}, 1},
    {"an empty entry is skipped", {OdDgXAttributePtr(), linkNode(1, 1)}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(odDgFindLinkTreeXAttribute(c.list), c.expected) << c.what;
}

TEST_F(LinkTree, DataTheCodecRefusesIsPassedOverAndNoCodecIsAnError)
{
  std::vector<OdDgXAttributePtr> list{linkNode(1, 1)};
  // Entry 0 now fails to decode, so the equal but intact entry 1 is the answer.
  list[0]->setData(OdDgByteArray());
  list.push_back(linkNode(1, 1));
  EXPECT_EQ(odDgFindLinkTreeXAttribute(list), 1);

  odDgSetLinkNodeXAttributeCodec(nullptr);
  try
  {
    odDgFindLinkTreeXAttribute(list);
    FAIL() << "link nodes were read without a codec";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotInitializedYet);
  }
}
