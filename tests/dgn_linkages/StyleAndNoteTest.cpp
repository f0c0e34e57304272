// Text style data and note linkages.
#include <gtest/gtest.h>

#include "dimensions/DgDimensionStyleLinkages.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "module/DgModule.h"
#include "../dgn_testkit/LinkageBytes.h"
#include "OdAnsiString.h"

using namespace lk;

namespace
{
// Checks how text style data and note linkages pass between stored bytes and objects. Raw bytes go
// through odDgCreateLinkage, which chooses a class by id and content; a cast then shows whether
// the specific class was made or a fallback that keeps the bytes. The expected layouts are spelled
// out byte by byte, so a change of the stored form fails here. The module scope is a fixture
// member, so it exists before a test body makes its first linkage.
class DgStyleAndNote : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST_F(DgStyleAndNote, TextStyleDataReadsThePresentValuesInBitOrder)
{
  OdSmartPtr<OdDgDimensionTextStyleDataLinkageImpl> fresh = OdDgDimensionTextStyleDataLinkageImpl::createObject();
  EXPECT_FALSE(fresh->hasValues());
  Bytes out;
  fresh->getData(out);
  EXPECT_EQ(out, Bytes(12, 0));

  Bytes d;
  put32(d, 0);
  // The mask 0x10001602 announces values 1, 9, 10, 12 and 28. They follow in that order without
  // padding: 4 + 8 + 16 + 2 + 8 = 38 bytes after the three leading words.
  put32(d, (1u << 1) | (1u << 9) | (1u << 10) | (1u << 12) | (1u << 28));
  put32(d, 0);
  put32(d, 77);     // value 1
  putD(d, 0.0);     // value 9
  putD(d, 1.5);     // value 10, first
  putD(d, -2.5);    // value 10, second
  put16(d, 0x1234); // value 12
  put64(d, 0x7FF0000000000001ull); // value 28: raw bits, no check
  const Bytes raw = linkage(0x5801, d);
  OdSmartPtr<OdDgDimensionTextStyleDataLinkageImpl> l =
      OdDgDimensionTextStyleDataLinkageImpl::cast(odDgCreateLinkage(raw.data(), raw.size()).get());
  ASSERT_FALSE(l.isNull());
  EXPECT_TRUE(l->hasValues());
  EXPECT_EQ(l->getInt(1), 77u);
  EXPECT_EQ(l->getDouble(9), 0.0);
  EXPECT_EQ(l->getDouble(10, 1), -2.5);
  EXPECT_EQ(l->getInt(12), 0x1234u);
  EXPECT_EQ(l->getInt(28), 0x7FF0000000000001ull);
  EXPECT_FALSE(l->hasValue(2));
  l->getCanonicalData(out);
  EXPECT_EQ(out, d);

  // Cut short: the generic class keeps the bytes.
  OdDgAttributeLinkagePtr cut = odDgCreateLinkage(raw.data(), 4 + 20);
  // Twenty data bytes hold the three words, value 1 and half the double of value 9, so the mask
  // announces more than is there.
  EXPECT_TRUE(OdDgDimensionTextStyleDataLinkageImpl::cast(cut.get()).isNull());
  EXPECT_EQ(cut->toRawData(), Bytes(raw.begin(), raw.begin() + 24));
  // Value 1 is held as an integer, so the double setter throws instead of converting.
  EXPECT_THROW(l->setDouble(1, 2.0), OdError);
  EXPECT_THROW(l->getInt(30), OdError);
}

TEST_F(DgStyleAndNote, NotesAreExactlyTheirMarker)
{
  OdSmartPtr<OdDgNoteLinkageImpl> fresh = OdDgNoteLinkageImpl::createObject();
  Bytes out;
  fresh->getData(out);
  const Bytes expected = {0x04, 0x00, 0x00, 0x00, 'N',  'o',  't',  'e',  0x00, 0x00, 0x00, 0x00, 0xA8, 0xF1,
                          0x20, 0x00, 0x79, 0xDA, 0x1E, 0x50, 0x30, 0xEC, 0x1E, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(out, expected);
  // The 28 marker bytes behind a four-byte header.
  EXPECT_EQ(odDgLinkageStoredForm(*fresh).size(), 32u);

  struct Case
  {
    const char* label;
    Bytes data;
    bool note;
  } cases[] = {
    {"the marker", expected, true},
    {"first word 5", [&] { Bytes b = expected; b[0] = 5; return b; }(), false},
    {"another tag", [&] { Bytes b = expected; b[4] = 'n'; return b; }(), false},
    {"too long", [&] { Bytes b = expected; b.resize(36, 0); return b; }(), false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    const Bytes raw = linkage(0x562E, c.data);
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
    ASSERT_FALSE(l.isNull());
    EXPECT_EQ(OdDgNoteLinkageImpl::cast(l.get()).isNull(), !c.note);
    EXPECT_EQ(OdAnsiString(l->isA()->name()), OdAnsiString(c.note ? "OdDgNoteLinkage" : "OdDgProxyLinkage"));
    EXPECT_EQ(l->toRawData(), raw);
  }
}

// Unlike getData, setData works on the whole linkage here, header included, and must check it
// before it changes any word.
TEST_F(DgStyleAndNote, ANoteTakesWholeNoteBytesAndRefusesOthersUnchanged)
{
  OdSmartPtr<OdDgNoteLinkageImpl> source = OdDgNoteLinkageImpl::createObject();
  source->setWord(2, 0x01020304);
  Bytes data;
  source->getData(data);
  const Bytes raw = linkage(0x562E, data);

  OdSmartPtr<OdDgNoteLinkageImpl> note = OdDgNoteLinkageImpl::createObject();
  ASSERT_TRUE(note->setData(raw));
  EXPECT_EQ(note->getWord(2), 0x01020304u);
  EXPECT_EQ(note->toRawData(), raw);

  Bytes otherTag = raw;
  // Byte 8 is the 'N' of the tag, after four header bytes and the four of the first word.
  otherTag[8] = 'n';
  Bytes shorter = raw;
  shorter.resize(raw.size() - 4);
  for (const Bytes& bad : {otherTag, shorter, Bytes()})
  {
    // Set anew before each attempt, so a refusal that had overwritten the word would show.
    note->setWord(2, 7);
    EXPECT_FALSE(note->setData(bad));
    EXPECT_EQ(note->getWord(2), 7u);
    EXPECT_EQ(note->getFirstWord(), 4);
  }
}
