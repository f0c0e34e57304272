// Thickness and infinite-line linkages: read, written, and kept as stored
// until edited.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "linkages/DgValueLinkages.h"
#include "extensions/DgExtensionClasses.h"
#include "../dgn_testkit/LinkageBytes.h"
#include "OdAnsiString.h"

using namespace lk;

namespace
{
// Checks the linkages that carry plain values: thickness, infinite lines, attach paths, annotation
// scale, indentation, clips, OLE words and shared cell flags. Most tests lay out raw bytes, let
// odDgCreateLinkage build an object, read it through its class and compare toRawData with the
// input. The pointer from the factory and the cast one share one object, so an edit through the
// second shows in the bytes of the first. Data that does not fit its class must come back as an
// object that keeps the bytes. The last test repeats the round trip over real drawings when they
// are present.
class DgValueLinkages : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// Data without the four header bytes, which linkage() puts in front. The first word is one the
// thickness class does not interpret, so a test can fill it with a pattern and see whether it
// survives.
Bytes thicknessData(OdUInt32 skipped, double t)
{
  Bytes d;
  put32(d, skipped);
  putD(d, t);
  return d;
}
} // namespace

// Reading and storing are separate matters here: a value that is not finite reads as 0.0, yet the
// bytes stay as they came until setThickness is called.
TEST_F(DgValueLinkages, ThicknessReadsItsDoubleAndWritesZeroBeforeItOnceEdited)
{
  const struct
  {
    double stored;
    double read;
  } cases[] = {{2.5, 2.5},
               {-0.125, -0.125},
               {std::numeric_limits<double>::infinity(), 0.0},
               {std::numeric_limits<double>::quiet_NaN(), 0.0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.stored);
    const Bytes raw = linkage(0x56D4, thicknessData(0xDEADBEEF, c.stored));
    ASSERT_EQ(raw.size(), 16u);
    // The low header byte is half the size less one: 16 / 2 - 1 = 7.
    EXPECT_EQ(raw[0], 0x07);
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
    OdSmartPtr<OdDgThicknessLinkageImpl> t = OdDgThicknessLinkageImpl::cast(l.get());
    ASSERT_FALSE(t.isNull());
    EXPECT_EQ(OdAnsiString(l->isA()->name()), OdAnsiString("OdDgThicknessLinkage"));
    EXPECT_EQ(t->getThickness(), c.read);
    // Unedited: the stored bytes, the skipped word included.
    EXPECT_EQ(l->toRawData(), raw);
    t->setThickness(4.0);
    const Bytes edited = l->toRawData();
    ASSERT_EQ(edited.size(), 16u);
    // The first edit gives up the stored bytes, so the 0xDEADBEEF of the skipped word turns into
    // zero.
    EXPECT_EQ(get32(edited, 4), 0u);
    EXPECT_EQ(getD(edited, 8), 4.0);
  }
  // A new object: 16 bytes under header word 0x1007.
  OdSmartPtr<OdDgThicknessLinkageImpl> made = OdDgThicknessLinkageImpl::createObject();
  EXPECT_EQ(made->getHeader(true).word(), 0x1007);
  const Bytes fresh = made->toRawData();
  ASSERT_EQ(fresh.size(), 16u);
  EXPECT_EQ(getD(fresh, 8), 0.0);
  // Too short for the double: no thickness object, the bytes are kept.
  const Bytes shortRaw = {0x05, 0x10, 0xD4, 0x56, 0, 0, 0, 0, 1, 2, 3, 4};
  // The header states (5 + 1) * 2 = 12 bytes, so after the skipped word only four of the double's
  // eight bytes are left.
  OdDgAttributeLinkagePtr l = odDgCreateLinkage(shortRaw.data(), shortRaw.size());
  ASSERT_FALSE(l.isNull());
  EXPECT_TRUE(OdDgThicknessLinkageImpl::cast(l.get()).isNull());
  EXPECT_EQ(l->toRawData(), shortRaw);
}

// The mode is a signed number kept in one 32-bit word, and flags in the header that have nothing
// to do with the mode must outlive reading and writing.
TEST_F(DgValueLinkages, InfiniteLineModeAndHeaderFlags)
{
  OdSmartPtr<OdDgInfiniteLineLinkageImpl> fresh = OdDgInfiniteLineLinkageImpl::createObject();
  EXPECT_EQ(fresh->getMode(), 3);
  Bytes raw = fresh->toRawData();
  ASSERT_EQ(raw.size(), 8u);
  EXPECT_EQ(get32(raw, 4), 3u);
  fresh->setMode(-1);
  // A negative mode is stored as its two's complement bits, with no clamping to known modes.
  EXPECT_EQ(get32(fresh->toRawData(), 4), 0xFFFFFFFFu);

  Bytes data;
  put32(data, 1);
  Bytes flagged = linkage(0x56E9, data);
  // The header word is little-endian, so bit 13 of the word is bit 5 of its second byte, which
  // goes from 0x10 to 0x30.
  flagged[1] |= 0x20; // flag 13
  OdDgAttributeLinkagePtr l = odDgCreateLinkage(flagged.data(), flagged.size());
  OdSmartPtr<OdDgInfiniteLineLinkageImpl> m = OdDgInfiniteLineLinkageImpl::cast(l.get());
  ASSERT_FALSE(m.isNull());
  EXPECT_EQ(m->getMode(), 1);
  EXPECT_TRUE(l->getHeader(true).word() & 0x2000);
  EXPECT_EQ(l->toRawData(), flagged);
  // An edit reaches the element.
  OdDgElementPtr e = OdDgElementPtr(OdDgApplicationData::desc()->create().get());
  ASSERT_EQ(odDgAppendLinkage(*e, *m), eOk);
  // Changed after the append, so the mode 2 read back below must have come from the store at index
  // 0 and not from the append.
  m->setMode(2);
  ASSERT_EQ(odDgStoreLinkage(*e, 0, *m), eOk);
  OdSmartPtr<OdDgInfiniteLineLinkageImpl> back =
      OdDgInfiniteLineLinkageImpl::cast(odDgLinkageAt(*e, 0x56E9, 0).get());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->getMode(), 2);
}

// Data are two words, a count and then that many 64-bit ids. Indexes past the end are harmless:
// reads give 0, and changes do nothing.
TEST_F(DgValueLinkages, ReferenceAttachPathsReadTheirIdsAndDamagedOnesBecomeProxies)
{
  OdSmartPtr<OdDgReferenceAttachPathLinkageImpl> fresh = OdDgReferenceAttachPathLinkageImpl::createObject();
  EXPECT_EQ(fresh->getFirstValue(), 0);
  EXPECT_EQ(fresh->getSecondValue(), 1);
  fresh->addId(0x1234);
  fresh->addId(0x56789ABCDEull);
  const Bytes raw = fresh->toRawData();
  ASSERT_EQ(raw.size(), 32u); // 4 + 12 + 16, already whole 8 bytes
  // The count sits at byte 12, after the header and the two leading words.
  EXPECT_EQ(get32(raw, 12), 2u);

  Bytes data;
  put32(data, 7);
  put32(data, 1);
  put32(data, 3);
  for (OdUInt64 id : {10ull, 20ull, 30ull})
    put64(data, id);
  const Bytes stored = linkage(0x56F1, data); // zero fill to 48 bytes
  OdDgAttributeLinkagePtr l = odDgCreateLinkage(stored.data(), stored.size());
  OdSmartPtr<OdDgReferenceAttachPathLinkageImpl> p = OdDgReferenceAttachPathLinkageImpl::cast(l.get());
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(OdAnsiString(l->isA()->name()), OdAnsiString("OdDgReferenceAttachPathLinkage"));
  EXPECT_EQ(p->getFirstValue(), 7);
  ASSERT_EQ(p->getCount(), 3u);
  EXPECT_EQ(p->getId(2), 30u);
  // One past the last id reads as 0, so a caller cannot tell a missing id from a stored zero
  // without getCount.
  EXPECT_EQ(p->getId(3), 0u);
  EXPECT_EQ(l->toRawData(), stored);
  // setId takes the id first and the index second. Index 5 and, below, index 7 lie past the three
  // ids, so neither call may change the bytes.
  p->setId(99, 5);
  p->removeId(7);
  EXPECT_EQ(l->toRawData(), stored);
  // Removal closes the gap: 10, 20, 30 becomes 20, 30, and the id set at index 0 then replaces 20,
  // giving 25, 30.
  p->removeId(0);
  p->setId(25, 0);
  EXPECT_EQ(p->getCount(), 2u);
  EXPECT_EQ(p->getId(0), 25u);
  EXPECT_EQ(p->getId(1), 30u);

  // A count the bytes cannot hold: a proxy with every byte.
  Bytes bad;
  put32(bad, 0);
  put32(bad, 1);
  // Claims 268,435,456 ids where eight bytes follow. The count has to be held against the bytes
  // present before it is used as a size.
  put32(bad, 0x10000000);
  put64(bad, 5);
  const Bytes damaged = linkage(0x56F1, bad);
  OdDgAttributeLinkagePtr proxy = odDgCreateLinkage(damaged.data(), damaged.size());
  ASSERT_FALSE(proxy.isNull());
  EXPECT_TRUE(OdDgReferenceAttachPathLinkageImpl::cast(proxy.get()).isNull());
  EXPECT_EQ(OdAnsiString(proxy->isA()->name()), OdAnsiString("OdDgProxyLinkage"));
  EXPECT_EQ(proxy->toRawData(), damaged);
}

// A creator that cannot make its object at all (here its class is not
// registered) leaves the linkage to the factory's proxy, every byte kept,
// instead of failing the read of the element that holds it.
TEST_F(DgValueLinkages, AnAttachPathWhoseClassIsNotRegisteredBecomesAProxy)
{
  Bytes data;
  put32(data, 0);
  put32(data, 1);
  put32(data, 2);
  put64(data, 7);
  put64(data, 9);
  const Bytes stored = linkage(0x56F1, data);
  // Takes the registered class away while the module stays up, so the creator for this id fails
  // although the bytes are well formed.
  OdDgReferenceAttachPathLinkage::rxUninit();
  OdDgAttributeLinkagePtr l;
  // An EXPECT and not an ASSERT: the test must go on to the rxInit below even if the call throws,
  // or the class would stay unregistered for what follows.
  EXPECT_NO_THROW(l = odDgCreateLinkage(stored.data(), stored.size()));
  OdDgReferenceAttachPathLinkage::rxInit();
  ASSERT_FALSE(l.isNull());
  EXPECT_EQ(OdAnsiString(l->isA()->name()), OdAnsiString("OdDgProxyLinkage"));
  EXPECT_EQ(l->getPrimaryId(), 0x56F1);
  EXPECT_EQ(l->toRawData(), stored);
  // Registered again, the same bytes make the class.
  OdDgAttributeLinkagePtr again = odDgCreateLinkage(stored.data(), stored.size());
  ASSERT_FALSE(OdDgReferenceAttachPathLinkageImpl::cast(again.get()).isNull());
  EXPECT_EQ(OdDgReferenceAttachPathLinkageImpl::cast(again.get())->getId(1), 9u);
}

// Data are a word, the scale and a second double. Both doubles are required, and the word and
// second double pass through edits of the scale.
TEST_F(DgValueLinkages, TextAnnotationScaleAndDamagedAnnotationsAsProxies)
{
  const Bytes fresh = OdDgTextAnnotationLinkageImpl::createObject()->toRawData();
  // Four header bytes, the word and two doubles: 4 + 4 + 8 + 8 = 24. A new object starts with
  // scale 1.0, not 0.
  ASSERT_EQ(fresh.size(), 24u);
  EXPECT_EQ(get32(fresh, 4), 0u);
  EXPECT_EQ(getD(fresh, 8), 1.0);
  EXPECT_EQ(getD(fresh, 16), 0.0);

  const struct
  {
    double stored;
    double read;
  } cases[] = {{2.0, 2.0}, {std::numeric_limits<double>::infinity(), 0.0}};
  for (const auto& c : cases)
  {
    Bytes data;
    put32(data, 5);
    putD(data, c.stored);
    putD(data, 0.75);
    const Bytes raw = linkage(0x56F3, data);
    ASSERT_EQ(raw[0], 0x0B);
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
    OdSmartPtr<OdDgTextAnnotationLinkageImpl> a = OdDgTextAnnotationLinkageImpl::cast(l.get());
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a->getScale(), c.read);
    EXPECT_EQ(l->toRawData(), raw);
    // The values around the scale go back as read.
    a->setScale(3.0);
    const Bytes edited = l->toRawData();
    // Here the leading word outlives an edit, unlike the skipped word of a thickness linkage,
    // which is written as zero.
    EXPECT_EQ(get32(edited, 4), 5u);
    EXPECT_EQ(getD(edited, 8), 3.0);
    EXPECT_EQ(getD(edited, 16), 0.75);
  }
  // Sixteen bytes: a proxy holding them all.
  const Bytes shortRaw = {0x07, 0x10, 0xF3, 0x56, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  // These bytes hold the word and a complete scale of 1.0 but end before the second double, so a
  // readable scale alone is not enough for the class.
  OdDgAttributeLinkagePtr p = odDgCreateLinkage(shortRaw.data(), shortRaw.size());
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(OdAnsiString(p->isA()->name()), OdAnsiString("OdDgProxyLinkage"));
  EXPECT_EQ(p->toRawData(), shortRaw);
}

// A linkage of an id no class reads is a proxy that keeps its bytes; data
// given to it replace them, under the id it was made for.
TEST_F(DgValueLinkages, AProxyTakesTheDataItIsGiven)
{
  const Bytes raw = linkage(0x7A5C, Bytes{9, 8, 7, 6});
  OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
  OdDgProxyLinkagePtr proxy = OdDgProxyLinkage::cast(l.get());
  ASSERT_FALSE(proxy.isNull());
  EXPECT_EQ(l->toRawData(), raw);

  const OdDgLinkageBytes given = {1, 2, 3, 4};
  // setData of a proxy takes the data alone, without a header; the header is formed again from the
  // kept id, as the last check of this test shows.
  proxy->setData(given);
  OdDgLinkageBytes back;
  proxy->getData(back);
  EXPECT_EQ(back, given);
  EXPECT_EQ(proxy->getPrimaryId(), 0x7A5C);
  EXPECT_EQ(l->toRawData(), linkage(0x7A5C, Bytes(given.begin(), given.end())));
}

// The doubles from byte 32 on are either the tab stops or, when there are none, one single value.
// The count at byte 24 tells which, so a count of 0 still goes with eight bytes.
TEST_F(DgValueLinkages, TextIndentationTabsAndTheValueInTheirPlace)
{
  OdSmartPtr<OdDgTextIndentationLinkageImpl> fresh = OdDgTextIndentationLinkageImpl::createObject();
  Bytes raw = fresh->toRawData();
  // Header, word, two doubles, count, word and the single value: 4 + 4 + 16 + 4 + 4 + 8 = 40.
  ASSERT_EQ(raw.size(), 40u);
  EXPECT_EQ(get32(raw, 24), 0u);
  EXPECT_EQ(getD(raw, 32), 1.0);

  for (double t : {1.0, 2.0, 4.5})
    fresh->addTab(t);
  fresh->setFirstIndent(0.5);
  raw = fresh->toRawData();
  // Three stops take the place of the single value: 32 + 3 * 8 = 56. Were the value kept beside
  // them, the size would be 64.
  ASSERT_EQ(raw.size(), 56u);
  EXPECT_EQ(get32(raw, 24), 3u);
  EXPECT_EQ(getD(raw, 8), 0.5);
  // The first stop happens to equal the default single value, so this line alone does not tell
  // them apart; the size above and the last stop below do.
  EXPECT_EQ(getD(raw, 32), 1.0);
  EXPECT_EQ(getD(raw, 48), 4.5);
  OdSmartPtr<OdDgTextIndentationLinkageImpl> back =
      OdDgTextIndentationLinkageImpl::cast(odDgCreateLinkage(raw.data(), raw.size()).get());
  ASSERT_FALSE(back.isNull());
  ASSERT_EQ(back->getTabCount(), 3u);
  EXPECT_EQ(back->getTab(2), 4.5);
  EXPECT_EQ(back->getTab(3), 0.0);
  // setTab takes the index first, the reverse of setId on attach paths. Index 7 is past the three
  // stops, so both calls leave the bytes alone.
  back->setTab(7, 9.0);
  back->removeTab(7);
  EXPECT_EQ(back->toRawData(), raw);
  // Taking the last stops out puts the single value back.
  back->removeTab(0);
  back->removeTab(0);
  // One stop, 4.5, is left at this point. It becomes 6.0 and is then removed, which empties the
  // list.
  back->setTab(0, 6.0);
  back->removeTab(0);
  EXPECT_EQ(back->toRawData().size(), 40u);

  // A stop count past the bytes: no indentation object, the bytes kept.
  Bytes bad;
  put32(bad, 0);
  putD(bad, 0.0);
  putD(bad, 0.0);
  // Times eight bytes this is 2 to the power 33, which is 0 in 32-bit arithmetic. A size check
  // done in 32 bits would let this count pass.
  put32(bad, 0x40000000);
  put32(bad, 0);
  putD(bad, 1.0);
  const Bytes damaged = linkage(0x5810, bad);
  OdDgAttributeLinkagePtr l = odDgCreateLinkage(damaged.data(), damaged.size());
  ASSERT_FALSE(l.isNull());
  EXPECT_TRUE(OdDgTextIndentationLinkageImpl::cast(l.get()).isNull());
  EXPECT_EQ(l->toRawData(), damaged);
}

// The fixed part is 120 bytes: a 3 by 3 matrix from byte 0, the offset point from 72, further
// values from 96 and the vertex count at 116. The vertices follow, 16 bytes each. The offsets in
// the checks add 4 for the header.
TEST_F(DgValueLinkages, BoundaryClipsKeepTheirPlacementAndVertices)
{
  OdSmartPtr<OdDgBoundaryClipLinkageImpl> clip = OdDgBoundaryClipLinkageImpl::createObject();
  Bytes raw = odDgLinkageStoredForm(*clip);
  ASSERT_EQ(raw.size(), 128u); // 120 data bytes, header word 0x103F
  EXPECT_EQ(raw[0], 0x3F);
  EXPECT_EQ(getD(raw, 4), 1.0);
  // The matrix is stored as nine doubles, so element (1, 1) is the fifth, at 4 * 8 = 32. With the
  // 1.0 at byte 0 it shows that a new clip starts from the identity.
  EXPECT_EQ(getD(raw, 4 + 32), 1.0);
  EXPECT_EQ(getD(raw, 4 + 96), 1e300);
  EXPECT_EQ(get32(raw, 4 + 116), 0u);

  OdGeMatrix2d m;
  m(0, 2) = 5.0;
  clip->setTransformation(m);
  clip->setOffsetPoint(OdGePoint3d(1, 2, 3));
  for (int i = 0; i < 9; ++i)
    clip->addPoint(OdGePoint2d(i, i == 4 ? 2e100 : -i));
  raw = odDgLinkageStoredForm(*clip);
  // 264 data bytes: 268 in all, in units of 4 (count 67, exponent 1).
  ASSERT_EQ(raw.size(), 268u);
  // With units of 4 the low byte is the plain count, 67 * 4 = 268, not half the size less one as
  // in the shorter linkages, which would be 133 here.
  EXPECT_EQ(raw[0], 67);
  EXPECT_EQ(raw[1], 0x51);
  OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
  OdSmartPtr<OdDgBoundaryClipLinkageImpl> back = OdDgBoundaryClipLinkageImpl::cast(l.get());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->getTransformation()(0, 2), 5.0);
  EXPECT_EQ(back->getOffsetPoint().y, 2.0);
  ASSERT_EQ(back->getPointsCount(), 9u);
  EXPECT_EQ(back->getPointAt(4).y, 2e100);
  // There are nine vertices, so index 9 is one past the end and reads as the origin; removing or
  // setting it below changes nothing.
  EXPECT_EQ(back->getPointAt(9).x, 0.0);
  EXPECT_EQ(l->toRawData(), raw);
  back->removePointAt(9);
  back->setPointAt(9, OdGePoint2d(7, 7));
  EXPECT_EQ(l->toRawData(), raw);
  back->removePointAt(0);
  // The vertices move down by one, so the former second vertex (1, -1) is now the first.
  EXPECT_EQ(back->getPointAt(0).x, 1.0);
  EXPECT_EQ(back->getPointsCount(), 8u);

  // A vertex count past the bytes: no clip object, the bytes kept.
  Bytes bad(120, 0);
  // The count becomes 0x00FFFFFF, or 16,777,215 vertices, in data that end right after the count.
  bad[116] = 0xFF;
  bad[117] = 0xFF;
  bad[118] = 0xFF;
  const Bytes damaged = linkage(0x56DC, bad);
  OdDgAttributeLinkagePtr d = odDgCreateLinkage(damaged.data(), damaged.size());
  ASSERT_FALSE(d.isNull());
  EXPECT_TRUE(OdDgBoundaryClipLinkageImpl::cast(d.get()).isNull());
  EXPECT_EQ(d->toRawData(), damaged);
}

// The stored form has 17 words, 4 + 17 * 4 = 72 bytes with the header. Words missing from a short
// linkage are no error; they take the defaults a new object has.
TEST_F(DgValueLinkages, OleLinkagesReadAsFarAsTheyReachAndCarryTheRest)
{
  OdSmartPtr<OdDgOleLinkageImpl> fresh = OdDgOleLinkageImpl::createObject();
  Bytes raw = odDgLinkageStoredForm(*fresh);
  ASSERT_EQ(raw.size(), 72u);
  const OdUInt32 defaults[] = {2, 0, 1, 1, 1, 3, 2};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(get32(raw, 4 + 4 * i), defaults[i]) << i;
  fresh->setOleFlag0(false);
  // Flags share the seventh word, at byte 28, whose default is 2, that is bit 1. Clearing bit 0
  // must leave that bit set, and setting bit 7 then gives 0x82.
  EXPECT_TRUE(fresh->getOleFlag1());
  EXPECT_EQ(get32(fresh->toRawData(), 28), 2u);
  fresh->setOleFlag7(true);
  EXPECT_EQ(get32(fresh->toRawData(), 28), 0x82u);

  // Shorter linkages: the words they hold, defaults for the rest.
  const struct
  {
    std::size_t words;
    OdInt32 word4, word6;
    bool flag1;
  } cases[] = {{3, 1, 3, true}, {7, 40, 60, false}, {17, 40, 60, false}};
  // With three words, word 4, word 6 and the flags come from the defaults 1, 3 and 2, so flag 1 is
  // set. From seven words on the stored 40, 60 and 0x100 are used, and bit 1 of 0x100 is clear.
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.words);
    Bytes data;
    for (std::size_t i = 0; i < c.words; ++i)
      put32(data, static_cast<OdUInt32>(i < 6 ? 10 * (i + 1) : (i == 6 ? 0x100 : 0xABC0 + i)));
    Bytes whole = data;
    // The header is made by hand: the id 0xB01E in little-endian order, then half the size less
    // one. Three words give 16 bytes and a low byte of 7.
    whole.insert(whole.begin(), {0, 0, 0x1E, 0xB0});
    whole[0] = static_cast<OdUInt8>(whole.size() / 2 - 1);
    whole[1] = 0x10;
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(whole.data(), whole.size());
    OdSmartPtr<OdDgOleLinkageImpl> o = OdDgOleLinkageImpl::cast(l.get());
    ASSERT_FALSE(o.isNull());
    EXPECT_EQ(o->getOleWord3(), 30);
    EXPECT_EQ(o->getOleWord4(), c.word4);
    EXPECT_EQ(o->getOleWord6(), c.word6);
    EXPECT_EQ(o->getOleFlag1(), c.flag1);
    EXPECT_EQ(l->toRawData(), whole);
    // Edited, the whole form: the reserved words as read (or zero).
    o->setOleWord5(-5);
    const Bytes edited = o->toRawData();
    ASSERT_GE(edited.size(), 72u);
    // Word 5 is the fifth word, at 4 + 4 * 4 = 20. An edit makes even a 16-byte linkage grow to
    // the whole 72 bytes.
    EXPECT_EQ(get32(edited, 20), 0xFFFFFFFBu);
    // The eighth word has no accessor in this test. When the linkage had it, the value read,
    // 0xABC7, must return; shorter linkages get zero there.
    EXPECT_EQ(get32(edited, 4 + 28), c.words == 17 ? 0xABC7u : 0u);
  }
}

// Code that knows just the registered class and code that uses the Impl class must see one state,
// not two copies of it.
TEST_F(DgValueLinkages, AReadOleLinkageAnswersAndChangesAsOneThroughItsRegisteredClass)
{
  // Seven words: word 3 is 30, the flag word has bits 0, 5 and 7.
  Bytes data;
  for (OdUInt32 w : {10u, 20u, 30u, 40u, 50u, 60u, 0xA1u})
    put32(data, w);
  const Bytes raw = linkage(0xB01E, data);
  OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
  ASSERT_FALSE(OdDgOleLinkageImpl::cast(l.get()).isNull());
  OdSmartPtr<OdDgOleLinkage> ole = OdDgOleLinkage::cast(l.get());
  ASSERT_FALSE(ole.isNull());
  // getWord counts from 0, while the names of the getOleWord accessors count from 1: getWord(2) is
  // getOleWord3.
  EXPECT_EQ(ole->getWord(2), 30u);
  EXPECT_EQ(ole->getFlagWord(), 0xA1u);
  const struct
  {
    // Pointers to the getters let one loop compare each flag with its bit in 0xA1; on a mismatch
    // the index in the table is printed.
    bool (OdDgOleLinkage::*get)() const;
    bool expected;
  } flags[] = {{&OdDgOleLinkage::getOleFlag0, true},  {&OdDgOleLinkage::getOleFlag1, false},
               {&OdDgOleLinkage::getOleFlag2, false}, {&OdDgOleLinkage::getOleFlag5, true},
               {&OdDgOleLinkage::getOleFlag6, false}, {&OdDgOleLinkage::getOleFlag7, true}};
  for (const auto& f : flags)
    EXPECT_EQ((ole.get()->*f.get)(), f.expected) << (&f - flags);
  EXPECT_EQ(l->toRawData(), raw);
  // A change through the registered class reaches the stored form, and the
  // kind's own accessors see it.
  ole->setOleFlag6(true);
  ole->setOleFlag0(false);
  EXPECT_TRUE(OdDgOleLinkageImpl::cast(l.get())->getOleFlag6());
  const Bytes edited = l->toRawData();
  ASSERT_GE(edited.size(), 32u);
  // 0xA1 with bit 6 set is 0xE1, and with bit 0 cleared 0xE0. Bits 5 and 7 are untouched.
  EXPECT_EQ(get32(edited, 28), 0xE0u);
  EXPECT_EQ(get32(edited, 12), 30u);
}

// The class interprets bit 2 alone but keeps the whole word. Empty means that the entire word is
// zero, so a word of 1 has no flag and is still not empty.
TEST_F(DgValueLinkages, SharedCellFlagsReadBitTwoOverAWordThatPassesThrough)
{
  const struct
  {
    OdUInt32 word;
    bool flag, empty;
  } cases[] = {{4, true, false}, {0, false, true}, {1, false, false}, {0xFFFFFFFB, false, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.word);
    Bytes data;
    put32(data, c.word);
    const Bytes raw = linkage(0x56EA, data);
    ASSERT_EQ(raw.size(), 8u);
    // The first four bytes read as one little-endian word: the id in the high half, the header
    // word 0x1003 in the low half, where (3 + 1) * 2 = 8 bytes.
    ASSERT_EQ(get32(raw, 0), 0x56EA1003u);
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
    OdSmartPtr<OdDgSharedCellFlagsLinkageImpl> f = OdDgSharedCellFlagsLinkageImpl::cast(l.get());
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(OdAnsiString(l->isA()->name()), OdAnsiString("OdDgSharedCellFlagsLinkage"));
    EXPECT_EQ(f->getFlag(), c.flag);
    EXPECT_EQ(f->isEmpty(), c.empty);
    EXPECT_EQ(l->toRawData(), raw);
  }

  // Setting and clearing bit 2 keeps the other bits.
  Bytes one;
  put32(one, 1);
  const Bytes raw = linkage(0x56EA, one);
  OdSmartPtr<OdDgSharedCellFlagsLinkageImpl> l = OdDgSharedCellFlagsLinkageImpl::createObject();
  EXPECT_TRUE(l->isEmpty());
  // This setData takes the whole linkage with its header, as for notes, not the bare data a proxy
  // takes.
  l->setData(raw.data(), raw.size());
  l->setFlag(true);
  EXPECT_EQ(l->getFlagWord(), 5u);
  l->setFlag(false);
  EXPECT_EQ(l->getFlagWord(), 1u);
  Bytes data;
  l->getData(data);
  EXPECT_EQ(data, one);
  EXPECT_EQ(l->getHeader(true).getSizeInBytes(), 8u);
  EXPECT_EQ(l->getHeader(true).getPrimaryId(), 0x56EA);
  EXPECT_EQ(l->getPrimaryId(), 0x56EA);
  // Just the flag bits 13 and 15 are taken over. The header passed has zero in its size bits, yet
  // the stored word is 0x1003 | 0xA000 = 0xB003, so the size stays right.
  l->copyHeaderFlags(OdDgAttributeLinkageHeader(0xA000));
  EXPECT_EQ(l->getHeader(false).word() & 0xA000, 0xA000);
  EXPECT_EQ(get32(l->toRawData(), 0), 0x56EAB003u);

  // Too short for the flag word: setData refuses after taking the header
  // word, and the factory keeps such a linkage with its bytes.
  const Bytes shortRaw = {0x02, 0x30, 0xEA, 0x56, 4, 0};
  OdSmartPtr<OdDgSharedCellFlagsLinkageImpl> s = OdDgSharedCellFlagsLinkageImpl::createObject();
  // Caught by hand so that the error code can be compared too.
  try
  {
    s->setData(shortRaw.data(), shortRaw.size());
    ADD_FAILURE() << "six bytes read as a flag word";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eEndOfFile);
  }
  // Flag 13 comes from the header word 0x3002, so the object is partly changed after the throw:
  // the header is new, the flag word still zero. A caller cannot take a failed setData as having
  // had no effect.
  EXPECT_TRUE(s->getHeader(false).getFlag13());
  EXPECT_TRUE(s->isEmpty());
  OdDgAttributeLinkagePtr kept = odDgCreateLinkage(shortRaw.data(), shortRaw.size());
  ASSERT_FALSE(kept.isNull());
  EXPECT_TRUE(OdDgSharedCellFlagsLinkageImpl::cast(kept.get()).isNull());
  EXPECT_EQ(kept->toRawData(), shortRaw);
}

// Uses TEST and a suite name of its own because the fixture would start the module, and GoogleTest
// does not let TEST and TEST_F share a suite. No module scope may be alive while this runs.
TEST(DgValueLinkagesWithoutModule, SharedCellFlagsNeedTheModule)
{
  try
  {
    OdDgSharedCellFlagsLinkageImpl::createObject();
    ADD_FAILURE() << "flags linkage made without the module";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotInitializedYet);
  }
}

// Each linkage of the listed ids found in the test drawings must build its specific class, so a
// proxy counts as a failure here, and must give back its bytes unedited.
TEST_F(DgValueLinkages, CorpusValueLinkagesBuildTheirClassAndComeBack)
{
  // The drawings are optional test data; without them the test is skipped, since the count check
  // at its end could not hold.
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int thickness = 0, infinite = 0, paths = 0, annotations = 0, indentations = 0, clips = 0, ole = 0, cellFlags = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull())
        return;
      for (OdUInt16 id : {OdUInt16(0x56D4), OdUInt16(0x56E9), OdUInt16(0x56F1), OdUInt16(0x56F3), OdUInt16(0x5810),
                          OdUInt16(0x56DC), OdUInt16(0xB01E), OdUInt16(0x56EA)})
        for (const OdDgLinkageBytes* raw : e->linkages().linkages(id))
        {
          OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw->data(), raw->size());
          // A failed ASSERT returns from the lambda, not from the test, so the walk goes on with
          // the next stub.
          ASSERT_FALSE(l.isNull());
          EXPECT_EQ(l->toRawData(), *raw);
          if (id == 0x56D4)
          {
            EXPECT_FALSE(OdDgThicknessLinkageImpl::cast(l.get()).isNull());
            ++thickness;
          }
          else if (id == 0x56E9)
          {
            EXPECT_FALSE(OdDgInfiniteLineLinkageImpl::cast(l.get()).isNull());
            ++infinite;
          }
          else if (id == 0x56F1)
          {
            EXPECT_FALSE(OdDgReferenceAttachPathLinkageImpl::cast(l.get()).isNull());
            ++paths;
          }
          else if (id == 0x56F3)
          {
            EXPECT_FALSE(OdDgTextAnnotationLinkageImpl::cast(l.get()).isNull());
            ++annotations;
          }
          else if (id == 0x5810)
          {
            EXPECT_FALSE(OdDgTextIndentationLinkageImpl::cast(l.get()).isNull());
            ++indentations;
          }
          else if (id == 0x56DC)
          {
            EXPECT_FALSE(OdDgBoundaryClipLinkageImpl::cast(l.get()).isNull());
            ++clips;
          }
          else if (id == 0x56EA)
          {
            EXPECT_FALSE(OdDgSharedCellFlagsLinkageImpl::cast(l.get()).isNull());
            ++cellFlags;
          }
          else
          {
            // The last branch stands for 0xB01E. An id added to the list above needs a branch of
            // its own, or it would be checked as an OLE linkage.
            EXPECT_FALSE(OdDgOleLinkageImpl::cast(l.get()).isNull());
            ++ole;
          }
        }
    });
  }
  std::printf("  thickness %d, infinite line %d, reference paths %d, text annotation %d, indentation %d, clips %d, OLE %d, "
              "shared cell flags %d\n",
              thickness, infinite, paths, annotations, indentations, clips, ole, cellFlags);
  // Guards against a walk that finds nothing and so passes. The other kinds may be absent from the
  // drawings, and their counts are just printed.
  EXPECT_GT(paths, 0);
}
