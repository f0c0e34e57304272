// The bit mask family of id 0x56D3: the creator picks the white-space class
// by the mask type, both classes read and write their stored form.
#include <gtest/gtest.h>

#include <cstdio>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "linkages/DgBitMaskLinkages.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "../dgn_testkit/LinkageBytes.h"
#include "OdAnsiString.h"

using namespace lk;

namespace
{
// gtest builds a new fixture for each test, so every test body runs with its own module scope.
class DgBitMask : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// Builds the data that follows the 4-byte linkage header: mask type, bit count and word count as
// 32-bit values, then the packed bits as given. The counts are not checked against the bits, which
// lets a test store counts that disagree with the bytes. In a whole linkage the type is at offset
// 4, the bit count at 8, the word count at 12 and the bits from 16.
Bytes maskData(OdUInt32 type, OdUInt32 bits, OdUInt32 words, const Bytes& packed)
{
  Bytes d;
  put32(d, type);
  put32(d, bits);
  put32(d, words);
  d.insert(d.end(), packed.begin(), packed.end());
  return d;
}
} // namespace

TEST_F(DgBitMask, TheCreatorChoosesTheClassByTheLowByteOfTheMaskType)
{
  const struct
  {
    // 0x106 has the low byte 6 and so counts as white space, although the whole value is not 6.
    OdUInt32 type;
    bool whiteSpace;
  } cases[] = {{6, true}, {5, false}, {7, false}, {0x106, true}, {0, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.type);
    // Eight bits in one 16-bit word are well formed for either class, so only the mask type
    // decides the outcome.
    const Bytes raw = linkage(0x56D3, maskData(c.type, 8, 1, {0x18, 0}));
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
    ASSERT_FALSE(l.isNull());
    EXPECT_EQ(OdAnsiString(l->isA()->name()),
              OdAnsiString(c.whiteSpace ? "OdDgTextWhiteSpaceLinkage" : "OdDgBitMaskLinkage"));
    // Exactly one of the two casts may succeed: a white-space linkage must not also pass as a
    // plain bit mask.
    EXPECT_EQ(!OdDgTextWhiteSpaceLinkageImpl::cast(l.get()).isNull(), c.whiteSpace);
    EXPECT_EQ(!OdDgBitMaskLinkageImpl::cast(l.get()).isNull(), !c.whiteSpace);
    // Unedited, either gives back the stored bytes.
    EXPECT_EQ(l->toRawData(), raw);
  }
}

TEST_F(DgBitMask, WhiteSpaceCodesPackTwoBitsEachAndReadBack)
{
  OdSmartPtr<OdDgTextWhiteSpaceLinkageImpl> w = OdDgTextWhiteSpaceLinkageImpl::createObject();
  for (OdUInt32 c : {0u, 2u, 1u, 0u})
    w->addCode(c);
  // Code 0 prints as \t, 1 as \p and 2 as \n.
  EXPECT_EQ(w->toString(), OdString(L"\\t\\n\\p\\t"));
  const Bytes raw = w->toRawData();
  // The 4-byte header, 12 bytes of counts and one 2-byte word make 18 bytes, rounded up to a
  // multiple of 8.
  ASSERT_EQ(raw.size(), 24u);
  EXPECT_EQ(get32(raw, 4), 6u);
  EXPECT_EQ(get32(raw, 8), 8u);
  EXPECT_EQ(get32(raw, 12), 1u);
  // The first code takes the lowest bits: 0 + (2 << 2) + (1 << 4) + (0 << 6) = 0x18.
  EXPECT_EQ(raw[16], 0x18);
  // Byte 17 is the unused high half of the word; 18 to 23 are fill.
  for (std::size_t i = 17; i < 24; ++i)
    EXPECT_EQ(raw[i], 0);
  OdSmartPtr<OdDgTextWhiteSpaceLinkageImpl> back =
      OdDgTextWhiteSpaceLinkageImpl::cast(odDgCreateLinkage(raw.data(), raw.size()).get());
  ASSERT_FALSE(back.isNull());
  ASSERT_EQ(back->getCount(), 4u);
  EXPECT_EQ(back->getCode(1), 2u);
  EXPECT_EQ(back->getCode(2), 1u);
  // Reading past the last code gives 0 and does not throw, so a caller needs getCount() to tell
  // this from a stored 0.
  EXPECT_EQ(back->getCode(9), 0u);

  // Seventeen codes: bit count 34, three words, five bytes padded to 8.
  OdSmartPtr<OdDgTextWhiteSpaceLinkageImpl> many = OdDgTextWhiteSpaceLinkageImpl::createObject();
  for (OdUInt32 i = 0; i < 17; ++i)
    many->addCode(i % 3);
  const Bytes big = many->toRawData();
  EXPECT_EQ(get32(big, 8), 34u);
  EXPECT_EQ(get32(big, 12), 3u);
  EXPECT_EQ(big.size(), 24u);
  OdSmartPtr<OdDgTextWhiteSpaceLinkageImpl> again =
      OdDgTextWhiteSpaceLinkageImpl::cast(odDgCreateLinkage(big.data(), big.size()).get());
  ASSERT_FALSE(again.isNull());
  ASSERT_EQ(again->getCount(), 17u);
  // The seventeenth code occupies bits 32 and 33, so this also covers a code in the fifth packed
  // byte.
  for (OdUInt32 i = 0; i < 17; ++i)
    EXPECT_EQ(again->getCode(i), i % 3);

  // Index edits: out of range changes nothing; code 3 reads, writes as 0.
  again->setCode(3, 0);
  // The code comes first and the index second: this would put code 1 at index 40, beyond the 17
  // codes.
  again->setCode(1, 40);
  again->removeCode(40);
  again->removeCode(1);
  EXPECT_EQ(again->getCount(), 16u);
  EXPECT_EQ(again->getCode(0), 3u);
  const Bytes edited = again->toRawData();
  // The low two bits of the first packed byte are code 0, which still reads as 3 in memory.
  EXPECT_EQ(edited[16] & 3, 0);
}

TEST_F(DgBitMask, OddBitCountsAndUnheldCountsAreHandled)
{
  // A bit count of 7 gives three codes.
  const Bytes seven = linkage(0x56D3, maskData(6, 7, 1, {0x24, 0}));
  OdSmartPtr<OdDgTextWhiteSpaceLinkageImpl> w =
      OdDgTextWhiteSpaceLinkageImpl::cast(odDgCreateLinkage(seven.data(), seven.size()).get());
  ASSERT_FALSE(w.isNull());
  // The count is 7 / 2 rounded down, so the odd last bit is dropped. 0x24 holds 0, 1 and 2 from
  // the lowest bits up.
  EXPECT_EQ(w->getCount(), 3u);
  EXPECT_EQ(w->getCode(1), 1u);
  EXPECT_EQ(w->getCode(2), 2u);

  // Bits or words beyond the bytes: no white-space object, no allocation
  // of the count; the linkage keeps its bytes.
  for (const Bytes& data : {maskData(6, 400, 1, {0, 0}), maskData(6, 8, 0x7FFFFFFF, {0, 0}),
                            maskData(3, 8, 0x7FFFFFFF, {0, 0})})
  {
    // 400 bits would need 50 bytes where two are present. The third case has type 3, so the word
    // count is also tried outside the white-space type.
    const Bytes raw = linkage(0x56D3, data);
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
    ASSERT_FALSE(l.isNull());
    EXPECT_TRUE(OdDgTextWhiteSpaceLinkageImpl::cast(l.get()).isNull());
    EXPECT_EQ(l->toRawData(), raw);
  }
}

TEST_F(DgBitMask, BitMasksKeepTheirBitsAndWriteWholeWords)
{
  OdSmartPtr<OdDgBitMaskLinkageImpl> m = OdDgBitMaskLinkageImpl::createObject();
  m->setMaskType(5);
  // Twenty bits need two 16-bit words, so the three bytes set below are written as four.
  m->setBitCount(20);
  OdBinaryData bits;
  bits.push_back(0xAB);
  bits.push_back(0xCD);
  bits.push_back(0xEF);
  m->setBits(bits);
  const Bytes raw = m->toRawData();
  ASSERT_EQ(raw.size(), 24u);
  EXPECT_EQ(get32(raw, 4), 5u);
  EXPECT_EQ(get32(raw, 8), 20u);
  EXPECT_EQ(get32(raw, 12), 2u);
  // The whole third byte is kept, although only its low four bits lie within the bit count of 20.
  EXPECT_EQ(raw[18], 0xEF);
  OdSmartPtr<OdDgBitMaskLinkageImpl> back =
      OdDgBitMaskLinkageImpl::cast(odDgCreateLinkage(raw.data(), raw.size()).get());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->getMaskType(), 5u);
  EXPECT_EQ(back->getBitCount(), 20u);
  // The size read back follows the stored words, not the three bytes first set; the added byte is
  // zero.
  ASSERT_EQ(back->getBits().size(), 4u);
  EXPECT_EQ(back->getBits()[2], 0xEF);
  EXPECT_EQ(back->getBits()[3], 0);

  // An edit reaches the element through store-back.
  OdDgElementPtr e = OdDgElementPtr(OdDgApplicationData::desc()->create().get());
  ASSERT_EQ(odDgAppendLinkage(*e, *back), eOk);
  // The type is changed after the append, so the element is only expected to show 9 once
  // odDgStoreLinkage has run. The low byte of 9 is not 6, so the linkage read back is still a
  // plain bit mask.
  back->setMaskType(9);
  ASSERT_EQ(odDgStoreLinkage(*e, 0, *back), eOk);
  OdSmartPtr<OdDgBitMaskLinkageImpl> stored = OdDgBitMaskLinkageImpl::cast(odDgLinkageAt(*e, 0x56D3, 0).get());
  ASSERT_FALSE(stored.isNull());
  EXPECT_EQ(stored->getMaskType(), 9u);
}

TEST_F(DgBitMask, CorpusBitMasksBuildTheirClassAndKeepTheirBytes)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int whiteSpace = 0, masks = 0, other = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull())
        return;
      for (const OdDgLinkageBytes* raw : e->linkages().linkages(0x56D3))
      {
        OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw->data(), raw->size());
        // A failed ASSERT leaves only this lambda, that is, the current element; the walk itself
        // is not ended by it.
        ASSERT_FALSE(l.isNull());
        EXPECT_EQ(l->toRawData(), *raw);
        // Byte 4 is the low byte of the mask type, read straight from the stored bytes so that the
        // class is checked independently of the typed object. The size test guards linkages that
        // hold nothing but a header.
        const bool six = raw->size() > 4 && (*raw)[4] == 6;
        if (!OdDgTextWhiteSpaceLinkageImpl::cast(l.get()).isNull())
        {
          EXPECT_TRUE(six);
          ++whiteSpace;
        }
        else if (!OdDgBitMaskLinkageImpl::cast(l.get()).isNull())
        {
          EXPECT_FALSE(six);
          ++masks;
        }
        else
          ++other;
      }
    });
  }
  std::printf("  0x56D3 linkages: white space %d, bit masks %d, other %d\n", whiteSpace, masks, other);
  // Every linkage of this id in the drawings must get one of the two typed classes; one left with
  // another class fails here, even though its bytes were kept.
  EXPECT_EQ(other, 0);
}
