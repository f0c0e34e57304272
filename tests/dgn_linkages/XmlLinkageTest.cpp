// XML linkages: two texts in their length-prefixed form, kept as stored
// until edited.
#include <gtest/gtest.h>

#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "module/DgModule.h"
#include "linkages/DgXmlLinkage.h"
#include "../dgn_testkit/LinkageBytes.h"

using namespace lk;

namespace
{
// Checks XML linkages from both directions: a new object is edited and its data written out, and
// hand-built raw bytes are read through the factory and compared with what comes back. The helpers
// build the data as leading words followed by two length-prefixed byte runs, and read goes through
// odDgCreateLinkage before casting to the XML class. Unedited linkages must give back their exact
// stored bytes, even when these don't form a valid XML linkage.
class DgXmlLinkage : public ::testing::Test
{
protected:
  // The test framework builds a new fixture for each test, so this scope is entered before each
  // body and left after it.
  OdDgModuleScope module;
};

// The result must hold its own reference, because the local linkage pointer is released on return.
OdSmartPtr<OdDgXmlLinkageImpl> read(const Bytes& raw)
{
  OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
  OdSmartPtr<OdDgXmlLinkageImpl> x = OdDgXmlLinkageImpl::cast(l.get());
  EXPECT_FALSE(x.isNull());
  return x;
}

// Lengths count bytes, not characters, and no padding is added. With six words, the first length
// lies at byte 24 and its text at byte 28.
Bytes xmlData(std::initializer_list<OdUInt32> words, const Bytes& first, const Bytes& second)
{
  Bytes d;
  for (OdUInt32 w : words)
    put32(d, w);
  put32(d, static_cast<OdUInt32>(first.size()));
  d.insert(d.end(), first.begin(), first.end());
  put32(d, static_cast<OdUInt32>(second.size()));
  d.insert(d.end(), second.begin(), second.end());
  return d;
}
} // namespace

TEST_F(DgXmlLinkage, NewLinkagesWriteTheirLengthWordsAndPadding)
{
  OdSmartPtr<OdDgXmlLinkageImpl> x = OdDgXmlLinkageImpl::createObject();
  Bytes data;
  x->getData(data);
  Bytes want;
  // Six leading words and two zero text lengths make 32 bytes.
  for (OdUInt32 w : {1u, 0u, 20u, 1u, 20u, 12u, 0u, 0u})
    put32(want, w);
  EXPECT_EQ(data, want);
  EXPECT_EQ(x->getPrimaryId(), 0x56E3);

  x->setFirstText(OdString("ab"));
  x->getData(data);
  // Two characters take 4 bytes, so 32 grows to 36 and is padded to 40. The word at byte 8 rises
  // from 20 to 24 with the text, leaving the padding out.
  ASSERT_EQ(data.size(), 40u);
  EXPECT_EQ(get32(data, 8), 24u);
  EXPECT_EQ(Bytes(data.begin() + 28, data.begin() + 32), Bytes({'a', 0, 'b', 0}));

  // A character past 16 bits goes as its low unit.
  x->setSecondText(OdString(std::wstring(1, static_cast<wchar_t>(0x1F600))));
  OdSmartPtr<OdDgXmlLinkageImpl> back = read(x->toRawData());
  EXPECT_EQ(back->getFirstText(), OdString("ab"));
  EXPECT_EQ(back->getSecondText().getAt(0), static_cast<OdChar>(0xF600));
}

TEST_F(DgXmlLinkage, StoredLinkagesReadTheirTextsWhateverTheirLengthWords)
{
  // Odd lengths drop their last byte; other length words read the same.
  const Bytes raw = linkage(0x56E3, xmlData({7, 7, 7, 7, 7, 7}, {'x', 0, 'y', 0, 'z'}, {'q', 0}));
  OdSmartPtr<OdDgXmlLinkageImpl> x = read(raw);
  EXPECT_EQ(x->getFirstText(), OdString("xy"));
  EXPECT_EQ(x->getSecondText(), OdString("q"));
  EXPECT_EQ(x->toRawData(), raw);
  // Setting an equal text must not count as an edit, or the odd lengths and the 7s would be
  // rewritten.
  x->setSecondText(OdString("q"));
  EXPECT_EQ(x->toRawData(), raw);
  x->setSecondText(OdString("r"));
  EXPECT_NE(x->toRawData(), raw);
  // Rewriting for the second text must carry the untouched first one over.
  EXPECT_EQ(read(x->toRawData())->getFirstText(), OdString("xy"));

  // A text length past the linkage: no XML object, the bytes are kept.
  Bytes cut = xmlData({1, 0, 20, 1, 20, 12}, {}, {});
  // Byte 24 is the low byte of the first length, which now claims 64 bytes where only the 4-byte
  // second length follows.
  cut[24] = 0x40;
  const Bytes bad = linkage(0x56E3, cut);
  OdDgAttributeLinkagePtr l = odDgCreateLinkage(bad.data(), bad.size());
  ASSERT_FALSE(l.isNull());
  EXPECT_TRUE(OdDgXmlLinkageImpl::cast(l.get()).isNull());
  EXPECT_EQ(l->toRawData(), bad);
}

// The kind's creator is the one the linkage factory runs for its id: the
// same linkage from the creator and from the factory, and a malformed one
// kept with its bytes by both.
TEST_F(DgXmlLinkage, TheNamedCreatorReadsWhatTheFactoryReads)
{
  OdDgLinkageCreatorRegistry* reg = OdDgLinkageCreatorRegistry::getInstance();
  ASSERT_NE(reg, nullptr);
  EXPECT_EQ(reg->lookup(0x56E3), &createXmlLinkage);

  Bytes cut = xmlData({1, 0, 20, 1, 20, 12}, {}, {});
  cut[24] = 0x40;
  const Bytes cases[] = {linkage(0x56E3, xmlData({1, 0, 24, 1, 24, 16}, {'a', 0, 'b', 0}, {})),
                         linkage(0x56E3, xmlData({9, 9, 9, 9, 9, 9}, {'p', 0}, {'q', 0, 'r', 0})),
                         linkage(0x56E3, cut)};
  for (const Bytes& raw : cases)
  {
    OdDgAttributeLinkagePtr made = createXmlLinkage(0x56E3, raw.data(), raw.size());
    OdDgAttributeLinkagePtr viaFactory = odDgCreateLinkage(raw.data(), raw.size());
    ASSERT_FALSE(made.isNull());
    ASSERT_FALSE(viaFactory.isNull());
    EXPECT_EQ(made->toRawData(), raw);
    OdSmartPtr<OdDgXmlLinkageImpl> a = OdDgXmlLinkageImpl::cast(made.get());
    OdSmartPtr<OdDgXmlLinkageImpl> b = OdDgXmlLinkageImpl::cast(viaFactory.get());
    // The malformed case must fail the cast on both paths; it has no texts to compare.
    ASSERT_EQ(a.isNull(), b.isNull());
    if (a.isNull())
      continue;
    EXPECT_EQ(a->getFirstText(), b->getFirstText());
    EXPECT_EQ(a->getSecondText(), b->getSecondText());
  }
  // The loop only compares the two paths with each other, so fixed expected texts catch a mistake
  // they share.
  OdSmartPtr<OdDgXmlLinkageImpl> first = OdDgXmlLinkageImpl::cast(
      createXmlLinkage(0x56E3, cases[0].data(), cases[0].size()).get());
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first->getFirstText(), OdString("ab"));
  OdSmartPtr<OdDgXmlLinkageImpl> second = OdDgXmlLinkageImpl::cast(
      createXmlLinkage(0x56E3, cases[1].data(), cases[1].size()).get());
  ASSERT_FALSE(second.isNull());
  EXPECT_EQ(second->getSecondText(), OdString("qr"));
  EXPECT_TRUE(OdDgXmlLinkageImpl::cast(createXmlLinkage(0x56E3, cases[2].data(), cases[2].size()).get()).isNull());
}
