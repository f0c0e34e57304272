#include <gtest/gtest.h>

#include "elements/DgAttributeLinkage.h"
#include "extensions/DgExtensionClasses.h"
#include "module/DgModule.h"
#include "OdError.h"

namespace
{
class LinkageObjects : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST_F(LinkageObjects, UnregisteredIdsBecomeProxiesThatKeepTheirBytes)
{
  // Header word: user data, 5 words after the first (12 bytes); id 0x7A11.
  const OdDgLinkageBytes raw = {0x05, 0xB0, 0x11, 0x7A, 1, 2, 3, 4, 5, 6, 7, 8};
  OdDgAttributeLinkagePtr l = OdDgAttributeLinkage::createFromRawData(raw.data(), raw.size());
  ASSERT_TRUE(l.get());
  EXPECT_TRUE(l->isKindOf(OdDgAttributeLinkage::desc()));
  EXPECT_EQ(l->isA(), OdDgProxyLinkage::desc());
  EXPECT_EQ(l->getPrimaryId(), 0x7A11);
  OdDgLinkageBytes data;
  l->getData(data);
  EXPECT_EQ(data, OdDgLinkageBytes({1, 2, 3, 4, 5, 6, 7, 8}));
  // Flags 13 and 15 survive with the bytes.
  EXPECT_EQ(l->getHeader(false).word(), 0xB005);
  EXPECT_EQ(l->toRawData(), raw);
  // The size asked for counts the header, raised to a multiple of 8 (the
  // 12 bytes take 16); the bytes as read keep their own header.
  EXPECT_EQ(l->getHeader(true).getSizeInBytes(), 16u);
  EXPECT_EQ(l->storedForm(), raw);
  EXPECT_EQ(l->getHeader(true).word() & 0xA000, 0xA000);

  // A linkage without user data has no primary id; its second word is
  // data and goes back unchanged.
  const OdDgLinkageBytes plain = {0x00, 0x00, 0x0D, 0x00, 0x30, 0x01, 0x03, 0x01};
  OdDgAttributeLinkagePtr p = OdDgAttributeLinkage::createFromRawData(plain.data(), plain.size());
  ASSERT_TRUE(p.get());
  EXPECT_EQ(p->getPrimaryId(), 0);
  EXPECT_EQ(p->toRawData(), plain);

  // Fewer bytes than a header: no linkage at all.
  EXPECT_FALSE(OdDgAttributeLinkage::createFromRawData(raw.data(), 3).get());
  EXPECT_FALSE(OdDgAttributeLinkage::createFromRawData(nullptr, 8).get());
}

// The module's proxy is the one class of linkages none of its creators
// reads: without a running module there is no linkage object at all.
TEST_F(LinkageObjects, WithoutAModuleNoLinkageObjectIsMade)
{
  const OdDgLinkageBytes raw = {0x05, 0xB0, 0x11, 0x7A, 1, 2, 3, 4, 5, 6, 7, 8};
  odDgUninitialize();
  const bool none = OdDgAttributeLinkage::createFromRawData(raw.data(), raw.size()).isNull() &&
                    OdDgAttributeLinkage::createFromRawData(0x7A11, raw.data(), raw.size()).isNull();
  odDgInitialize();
  EXPECT_TRUE(none);
  OdDgAttributeLinkagePtr again = OdDgAttributeLinkage::createFromRawData(0x7A11, raw.data(), raw.size());
  ASSERT_FALSE(again.isNull());
  EXPECT_EQ(again->isA(), OdDgProxyLinkage::desc());
}

TEST_F(LinkageObjects, ProxyForAnIdOnlyAndHeadersOfOtherIds)
{
  OdDgProxyLinkagePtr p = OdDgProxyLinkage::createObject(0x1234);
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(p->getPrimaryId(), 0x1234);
  OdDgLinkageBytes data = {9};
  p->getData(data);
  EXPECT_TRUE(data.empty());
  // The id is set into the header with the user-data flag.
  EXPECT_EQ(p->getHeader(false).getPrimaryId(), 0x1234);
  EXPECT_EQ(p->getHeader(false).word() & 0x1000, 0x1000);

  OdDgAttributeLinkageHeader other(0x8000, 0x5555);
  p->setHeader(other);
  EXPECT_EQ(p->getPrimaryId(), 0x1234);
  EXPECT_TRUE(p->getHeader(false).getFlag15());
  EXPECT_FALSE(p->getHeader(false).getFlag13());

  // Data set later is what the proxy hands out, and the array given stays
  // the caller's.
  OdDgLinkageBytes given = {1, 2, 3, 4};
  p->setData(given);
  given[0] = 99;
  p->getData(data);
  EXPECT_EQ(data, OdDgLinkageBytes({1, 2, 3, 4}));
  EXPECT_EQ(p->getHeader(true).getSizeInBytes(), 8u);
}

// A proxy stands for the id it was made for: a header that names another
// one gives it to the kept header only, which shows where the proxy has no
// id of its own.
TEST_F(LinkageObjects, ProxiesKeepTheirIdAndTheKeptHeaderTakesTheHeadersId)
{
  // The proxies of an id and of none.
  OdDgProxyLinkagePtr fresh = OdDgProxyLinkage::createObject(0x1234);
  ASSERT_FALSE(fresh.isNull());
  EXPECT_EQ(fresh->getPrimaryId(), 0x1234);
  EXPECT_EQ(fresh->getHeader(false).word(), 0x1000);
  OdDgLinkageBytes data = {9};
  fresh->getData(data);
  EXPECT_TRUE(data.empty());
  OdDgProxyLinkagePtr freshNoId = OdDgProxyLinkage::createObject(0);
  ASSERT_FALSE(freshNoId.isNull());
  const struct
  {
    OdDgAttributeLinkagePtr proxy;
    OdUInt16 ownId;
  } proxies[] = {{OdDgAttributeLinkagePtr(fresh.get()), 0x1234}, {OdDgAttributeLinkagePtr(freshNoId.get()), 0}};
  for (const auto& p : proxies)
  {
    SCOPED_TRACE(p.proxy->isA()->name().c_str());
    SCOPED_TRACE(p.ownId);
    struct Case
    {
      OdUInt16 word;
      OdUInt16 id;
      OdUInt16 keptId; // the header's id where the proxy has none of its own
      bool flag13;
      bool flag15;
    } cases[] = {
      {0x3000, 0x5555, 0x5555, true, false},
      {0x8000, 0x7777, 0x5555, false, true}, // no user data: no id named
      {0x1000, 0x0000, 0x5555, false, false}, // id 0 names none
    };
    for (const Case& c : cases)
    {
      p.proxy->setHeader(OdDgAttributeLinkageHeader(c.word, c.id));
      EXPECT_EQ(p.proxy->getPrimaryId(), p.ownId) << std::hex << c.word;
      EXPECT_EQ(p.proxy->getHeader(false).getPrimaryId(), p.ownId ? p.ownId : c.keptId) << std::hex << c.word;
      EXPECT_EQ(p.proxy->getHeader(false).getFlag13(), c.flag13);
      EXPECT_EQ(p.proxy->getHeader(false).getFlag15(), c.flag15);
    }
  }
}

TEST(DgLinkageHeaderObject, SizesKeepTheFlags)
{
  OdDgAttributeLinkageHeader h(0xA000, 0);
  h.setPrimaryId(7);
  EXPECT_EQ(h.word() & 0x1000, 0x1000);
  const struct
  {
    OdUInt32 size;
    OdUInt32 encoded;
  } cases[] = {{4, 8}, {9, 16}, {255, 256}, {512, 512}, {514, 516}, {4000, 4000}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.size);
    h.setSizeInBytes(c.size);
    EXPECT_EQ(h.getSizeInBytes(), c.encoded);
    EXPECT_TRUE(h.getFlag13());
    EXPECT_TRUE(h.getFlag15());
  }
  // A size no header can say is refused, not wrapped.
  EXPECT_THROW(h.setSizeInBytes(0x7FFFFFFF), OdError);
}
