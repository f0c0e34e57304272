// EC relationship X-attributes and their nodes, by hand-made records (the
// test drawings hold none).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/DgElement.h"
#include "geometry/DgLinearElements.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "module/DgModule.h"
#include "extensions/DgXAttributesRelationship.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;
typedef OdDgRelationshipNode N;
typedef OdDgECRelationshipXAttribute R;

class DgRelationship : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

OdSmartPtr<R> made(const Bytes& data)
{
  OdDgXAttributePtr x = odDgCreateXAttribute(R::kHandlerId, 1, data.data(), data.size());
  OdSmartPtr<R> r = R::cast(x.get());
  EXPECT_FALSE(r.isNull());
  return r;
}

void append(Bytes& out, const Bytes& more)
{
  out.insert(out.end(), more.begin(), more.end());
}

// N, the flags, header code 1 (no header).
Bytes head(OdUInt32 count, OdUInt16 flags)
{
  return {static_cast<OdUInt8>(count), static_cast<OdUInt8>(count >> 8), static_cast<OdUInt8>(count >> 16),
          static_cast<OdUInt8>(count >> 24), static_cast<OdUInt8>(flags), static_cast<OdUInt8>(flags >> 8), 1, 0,
          0, 0};
}

const Bytes kElementIdNode = {0x15, 0x01, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00};
} // namespace

TEST_F(DgRelationship, NodesReadTheirKindsOrBecomeProxies)
{
  OdDgRelationshipNodePtr n = N::createNodeFromData(0, kElementIdNode, false);
  ASSERT_EQ(n->getNodeType(), 1u);
  EXPECT_EQ(static_cast<OdDgRelationshipElementIdNode&>(*n).getElementId(), 1u);
  EXPECT_TRUE(n->getCompactIds());
  EXPECT_EQ(n->getFirstText(), OdString("A"));
  EXPECT_EQ(n->getBinaryData(0), kElementIdNode);

  // Number form without bit 3, trailing bytes, a wrong marker, an unknown
  // kind: proxies holding the bytes.
  Bytes longer = kElementIdNode;
  longer.push_back(7);
  Bytes badMarker = {0x67, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0};
  struct Case
  {
    Bytes bytes;
    OdUInt16 flags;
  } proxies[] = {{kElementIdNode, 0x80}, {longer, 0}, {badMarker, 0}, {{0x07, 1, 2}, 0}};
  for (const Case& c : proxies)
  {
    OdDgRelationshipNodePtr p = N::createNodeFromData(c.flags, c.bytes, false);
    ASSERT_EQ(p->getNodeType(), 0u);
    EXPECT_EQ(p->getBinaryData(0), c.bytes);
    EXPECT_EQ(static_cast<OdDgRelationshipProxyNode&>(*p).getNodeCount(), 1u);
    EXPECT_FALSE(p->isTextForm());
  }
  OdDgRelationshipNodePtr trailing = N::createNodeFromData(0, longer, true);
  ASSERT_EQ(trailing->getNodeType(), 1u);
  EXPECT_EQ(trailing->getBinaryData(0).size(), 9u);
  EXPECT_TRUE(N::createNodeFromData(0, Bytes(), true).isNull());
  EXPECT_TRUE(N::createNode(5, 0).isNull());
  EXPECT_TRUE(N::createNode(1, 0x80)->isNumberForm());
}

TEST_F(DgRelationship, IdKindsChooseTheirIdWidthAndWriteTheirForms)
{
  OdSmartPtr<OdDgRelationshipElementIdNode> e = OdDgRelationshipElementIdNode::createObject();
  e->setElementId(0x100000000ULL);
  EXPECT_EQ(e->getBinaryData(0)[0], 0x05);
  EXPECT_EQ(e->getBinaryData(0).size(), 1u + 8 + 2);
  e->setElementId(0x80000000ULL);
  EXPECT_EQ(N::createNodeFromData(0, e->getBinaryData(0), false)->getBinaryData(0), e->getBinaryData(0));

  OdSmartPtr<OdDgRelationshipFarElementIdNode> far = OdDgRelationshipFarElementIdNode::createObject();
  far->setFirstId(3);
  far->setSecondId(0x1FFFFFFFFULL);
  far->setExtraNumber(9);
  const Bytes fb = far->getBinaryData(0);
  EXPECT_EQ(fb[0], 0x94);
  OdDgRelationshipNodePtr back = N::createNodeFromData(0, fb, false);
  ASSERT_EQ(back->getNodeType(), 3u);
  EXPECT_EQ(static_cast<OdDgRelationshipFarElementIdNode&>(*back).getSecondId(), 0x1FFFFFFFFULL);

  // Every kind in both forms, with value and second text.
  for (OdUInt16 flags : {OdUInt16(0x0A), OdUInt16(0x8A)})
    for (OdUInt32 type = 1; type <= 4; ++type)
    {
      SCOPED_TRACE(type);
      OdDgRelationshipNodePtr node = N::createNode(type, flags);
      node->setFirstText(OdString("first"));
      node->setSecondText(OdString("abc"));
      node->setNumber(77);
      node->setValue(0x123456789ULL);
      node->setNumberText(OdString("n"));
      const Bytes b = node->getBinaryData(flags);
      OdDgRelationshipNodePtr again = N::createNodeFromData(flags, b, false);
      ASSERT_EQ(again->getNodeType(), type);
      EXPECT_EQ(again->getValue(), 0x123456789ULL);
      if (flags & 0x80)
      {
        EXPECT_EQ(again->getNumber(), 77u);
        EXPECT_EQ(again->getNumberText(), OdString("n"));
      }
      else
        EXPECT_EQ(again->getSecondText(), OdString("abc"));
      EXPECT_EQ(again->getBinaryData(flags), b);
    }
}

TEST_F(DgRelationship, XAttributesReadHeadersAndNodeSectionsAndWriteThemBack)
{
  const Bytes bare = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  OdSmartPtr<R> b = made(bare);
  EXPECT_EQ(b->getHeaderCode(), 1u);
  b->writeData();
  EXPECT_EQ(b->getData(), bare);

  OdSmartPtr<R> x = R::createObject();
  x->setHasHeaderValue(true);
  x->setFirstText(OdString("T"));
  x->setHeaderValue(0xFFFFFFFFu);
  const Bytes d = x->getData();
  // N, flags, code, mark, "T", two numbers, then the value's tag.
  const std::size_t tagAt = 4 + 2 + 4 + 4 + 4 + 8;
  ASSERT_GT(d.size(), tagAt + 5);
  EXPECT_EQ(Bytes(d.begin() + tagAt, d.begin() + tagAt + 5), Bytes({0x15, 0xFF, 0xFF, 0xFF, 0xFF}));
  x->setHeaderValue(0x100000000ULL);
  EXPECT_EQ(x->getData()[tagAt], 0x05);
  OdSmartPtr<R> xb = made(x->getData());
  EXPECT_EQ(xb->getHeaderValue(), 0x100000000ULL);
  EXPECT_EQ(xb->getFirstText(), OdString("T"));
  EXPECT_FALSE(xb->getHeaderFlag());
  const std::size_t withValue = x->getData().size();
  x->setHasHeaderValue(false);
  EXPECT_EQ(x->getData().size(), withValue - 9);

  // A header flag byte 0 reads as true and goes back as FF.
  Bytes flag = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0, 0};
  OdSmartPtr<R> f = made(flag);
  EXPECT_TRUE(f->getHeaderFlag());
  f->writeData();
  EXPECT_EQ(f->getData()[26], 0xFF);

  // One node of an unknown kind: a proxy, written back the same.
  Bytes one = head(1, 0);
  append(one, {0x07, 1, 2, 3});
  OdSmartPtr<R> o = made(one);
  ASSERT_EQ(o->getNodeCount(), 1u);
  EXPECT_EQ(o->getNode(0)->getNodeType(), 0u);
  o->writeData();
  EXPECT_EQ(o->getData(), one);

  // Three nodes without sizes, the third unknown: one proxy for all.
  Bytes three = head(3, 0);
  append(three, kElementIdNode);
  append(three, kElementIdNode);
  append(three, {0x07, 9});
  OdSmartPtr<R> t = made(three);
  ASSERT_EQ(t->getNodeCount(), 1u);
  EXPECT_EQ(static_cast<OdDgRelationshipProxyNode&>(*t->getNode(0)).getNodeCount(), 3u);
  t->writeData();
  EXPECT_EQ(t->getData(), three);
  // Two readable nodes without sizes read one after the other.
  Bytes two = head(2, 0);
  append(two, kElementIdNode);
  append(two, kElementIdNode);
  OdSmartPtr<R> tw = made(two);
  ASSERT_EQ(tw->getNodeCount(), 2u);
  EXPECT_EQ(tw->getNode(1)->getNodeType(), 1u);
  // A count past the nodes there are keeps the block as one proxy.
  Bytes short2 = head(5, 0);
  append(short2, kElementIdNode);
  OdSmartPtr<R> sh = made(short2);
  ASSERT_EQ(sh->getNodeCount(), 1u);
  sh->writeData();
  EXPECT_EQ(sh->getData(), short2);

  // Sizes before each node.
  Bytes sized = head(2, 0x10);
  for (int i = 0; i < 2; ++i)
  {
    append(sized, {13, 0, 0, 0});
    append(sized, kElementIdNode);
  }
  OdSmartPtr<R> s = made(sized);
  ASSERT_EQ(s->getNodeCount(), 2u);
  s->writeData();
  EXPECT_EQ(s->getData(), sized);
  EXPECT_TRUE(s->getNode(5).isNull());
  s->deleteNode(5);
  EXPECT_EQ(s->getNodeCount(), 2u);

  // Sizes below 4, counts past the data and cut data leave the object
  // unread, keeping its bytes.
  Bytes tiny = head(1, 0x10);
  append(tiny, {2, 0, 0, 0});
  Bytes many = head(0x7FFFFFFF, 0x10);
  append(many, {13, 0, 0, 0});
  for (const Bytes& bad : {tiny, many, Bytes(sized.begin(), sized.end() - 3), Bytes{1, 0}})
  {
    OdSmartPtr<R> r = made(bad);
    EXPECT_FALSE(r->isReadable());
    EXPECT_EQ(r->getNodeCount(), 0u);
    EXPECT_EQ(r->getData(), bad);
  }
}

TEST_F(DgRelationship, NodeTextsAreSixteenBitUnitsEndedByAZeroUnit)
{
  OdSmartPtr<OdDgRelationshipElementIdNode> e = OdDgRelationshipElementIdNode::createObject();
  e->setElementId(1);
  EXPECT_EQ(e->getBinaryData(0), Bytes({0x15, 1, 0, 0, 0, 0, 0}));
  e->setFirstText(OdString("abc"));
  EXPECT_EQ(e->getBinaryData(0), Bytes({0x15, 1, 0, 0, 0, 0x61, 0, 0x62, 0, 0x63, 0, 0, 0}));
  // A character past 16 bits goes as its low 16 bits.
  e->setFirstText(OdString(std::wstring(1, static_cast<wchar_t>(0x1F600))));
  EXPECT_EQ(e->getBinaryData(0), Bytes({0x15, 1, 0, 0, 0, 0x00, 0xF6, 0, 0}));

  // Two units of a surrogate pair stay two characters.
  OdDgRelationshipNodePtr pair =
    N::createNodeFromData(0, Bytes{0x15, 1, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}, false);
  ASSERT_EQ(pair->getNodeType(), 1u);
  ASSERT_EQ(pair->getFirstText().getLength(), 2);
  EXPECT_EQ(static_cast<OdUInt32>(pair->getFirstText().getAt(0)), 0xD83Du);
  EXPECT_EQ(static_cast<OdUInt32>(pair->getFirstText().getAt(1)), 0xDE00u);

  // A text the data end inside (with or without an odd byte) does not read,
  // even where trailing bytes are allowed: the node is a proxy.
  const Bytes unended[] = {{0x15, 1, 0, 0, 0, 0x41, 0}, {0x15, 1, 0, 0, 0, 0x41, 0, 0}};
  for (const Bytes& b : unended)
  {
    OdDgRelationshipNodePtr p = N::createNodeFromData(0, b, true);
    ASSERT_EQ(p->getNodeType(), 0u);
    EXPECT_EQ(p->getBinaryData(0), b);
  }
}

// What an element stores of a relationship X-attribute handed to it is what
// the object holds then: a node changed through getNode goes in with its
// change, through both ways of storing objects, while an object left as read,
// and one whose data did not read, give back the bytes they came from.
TEST_F(DgRelationship, ElementsStoreTheNodesAsTheyAreWhenHandedTheObject)
{
  Bytes sized = head(2, 0x10);
  for (int i = 0; i < 2; ++i)
  {
    append(sized, {13, 0, 0, 0});
    append(sized, kElementIdNode);
  }
  // A text with no zero unit ends at the end of the data: read, but written
  // with its zero unit, so only the bytes as read keep its form.
  Bytes open = head(1, 0);
  append(open, {0x15, 0x01, 0x00, 0x00, 0x00, 0x41, 0x00});
  const Bytes cut = {1, 0};

  auto stored = [](const OdDgElement& e) {
    const std::vector<OdDgXAttributeEntry> entries = e.getXAttributes(R::kHandlerId);
    EXPECT_EQ(entries.size(), 1u);
    return entries.empty() ? Bytes() : Bytes(entries[0].data.begin(), entries[0].data.end());
  };
  auto objectOf = [](const OdDgElement& e) {
    const std::vector<OdDgXAttributePtr> back = e.getXAttributeObjects(R::kHandlerId);
    EXPECT_EQ(back.size(), 1u);
    return back.empty() ? OdSmartPtr<R>() : R::cast(back[0].get());
  };

  for (const Bytes& asRead : {sized, open, cut})
  {
    OdDgElementPtr e = OdDgElement::cast(OdDgLine3d::desc()->create().get());
    ASSERT_FALSE(e.isNull());
    e->addXAttribute(R::kHandlerId, 1, OdDgByteArray(asRead.begin(), asRead.end()));
    OdSmartPtr<R> r = objectOf(*e);
    ASSERT_FALSE(r.isNull());
    e->setXAttributes(R::kHandlerId, {OdDgXAttributePtr(r.get())});
    EXPECT_EQ(stored(*e), asRead);
  }

  OdDgElementPtr e = OdDgElement::cast(OdDgLine3d::desc()->create().get());
  e->addXAttribute(R::kHandlerId, 1, OdDgByteArray(sized.begin(), sized.end()));
  OdSmartPtr<R> r = objectOf(*e);
  ASSERT_FALSE(r.isNull());
  OdSmartPtr<OdDgRelationshipElementIdNode> node = OdDgRelationshipElementIdNode::cast(r->getNode(1).get());
  ASSERT_FALSE(node.isNull());
  node->setElementId(0x1234);
  node->setFirstText(OdString("Wall"));

  e->setXAttributes(R::kHandlerId, {OdDgXAttributePtr(r.get())});
  OdDgElementPtr other = OdDgElement::cast(OdDgLine3d::desc()->create().get());
  other->addXAttribute(*r);
  for (const OdDgElement* holder : {e.get(), other.get()})
  {
    EXPECT_NE(stored(*holder), sized);
    OdSmartPtr<R> again = objectOf(*holder);
    ASSERT_FALSE(again.isNull());
    ASSERT_EQ(again->getNodeCount(), 2u);
    OdSmartPtr<OdDgRelationshipElementIdNode> changed =
        OdDgRelationshipElementIdNode::cast(again->getNode(1).get());
    ASSERT_FALSE(changed.isNull());
    EXPECT_EQ(changed->getElementId(), 0x1234u);
    EXPECT_EQ(changed->getFirstText(), OdString("Wall"));
    OdSmartPtr<OdDgRelationshipElementIdNode> first =
        OdDgRelationshipElementIdNode::cast(again->getNode(0).get());
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->getElementId(), 1u);
  }
}
