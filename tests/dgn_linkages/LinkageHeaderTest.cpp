// The 4-byte linkage header as an object: the flag bits, the two size
// forms, the header-only form without an id, and the 32-bit value read
// from and written to a file.
#include <gtest/gtest.h>

#include "elements/DgAttributeLinkage.h"
#include "OdError.h"

TEST(DgLinkageHeaderValue, FileValuesDecodeToIdAndSize)
{
  const struct
  {
    OdUInt32 value;
    OdUInt16 id;
    OdUInt32 size;
    bool userData;
    bool exponentForm;
  } cases[] = {
      {0x56D41003, 0x56D4, 8, true, false},
      // No user data: 8 bytes under id 0, whatever the second word holds.
      {0x12340000, 0, 8, false, false},
      {0x56D25140, 0x56D2, 256, true, true},  // exponent 1, mantissa 64
      {0x00411005, 0x0041, 12, true, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.value);
    OdDgAttributeLinkageHeader h;
    h.setHeaderWord(c.value);
    EXPECT_EQ(h.getHeaderWord(), c.value);
    EXPECT_EQ(h.getPrimaryId(), c.id);
    EXPECT_EQ(h.storedId(), static_cast<OdUInt16>(c.value >> 16));
    EXPECT_EQ(h.getSizeInBytes(), c.size);
    EXPECT_EQ(h.getUserDataFlag(), c.userData);
    EXPECT_EQ(h.getSizeExponentFlag(), c.exponentForm);
  }
}

TEST(DgLinkageHeaderValue, SettersOfIdSizeAndFields)
{
  // A new header is a user-data header of id 0 whose size decodes to 2.
  OdDgAttributeLinkageHeader fresh;
  EXPECT_EQ(fresh.getHeaderWord(), 0x1000u);
  EXPECT_EQ(fresh.getSizeInBytes(), 2u);
  EXPECT_EQ(OdDgAttributeLinkage::headerSize(), 4u);

  OdDgAttributeLinkageHeader h = OdDgAttributeLinkageHeader::constructWithIdAndSize(0x56D2, 256);
  EXPECT_EQ(h.getPrimaryId(), 0x56D2);
  EXPECT_TRUE(h.getSizeExponentFlag());
  EXPECT_EQ(h.getExponent(), 1);
  EXPECT_EQ(h.getMantissa(), 64);
  EXPECT_EQ(h.getSizeInBytes(), 256u);
  // Back to the words form: the exponent flag and field are cleared.
  h.setIdAndSize(0x56D2, 8);
  EXPECT_FALSE(h.getSizeExponentFlag());
  EXPECT_EQ(h.getExponent(), 0);
  EXPECT_EQ(h.getMantissa(), 3);

  // Id 0 clears the user-data flag: from then on the size is the 8 bytes of
  // the header-only form, and a size set keeps the count 0.
  h.setFlag15(true);
  h.setPrimaryId(0);
  EXPECT_FALSE(h.getUserDataFlag());
  EXPECT_EQ(h.getSizeInBytes(), 8u);
  h.setSizeInBytes(40);
  EXPECT_EQ(h.getMantissa(), 0);
  EXPECT_EQ(h.getSizeInBytes(), 8u);
  EXPECT_TRUE(h.getFlag15());

  // The field setters take only their own bits.
  OdDgAttributeLinkageHeader f(0xA000, 7);
  f.setMantissa(0x1FF);
  f.setExponent(0x13);
  EXPECT_EQ(f.word(), 0xA3FF);
  f.setSizeExponentFlag(true);
  f.setUserDataFlag(true);
  EXPECT_EQ(f.word(), 0xF3FF);
  EXPECT_EQ(f.getSizeInBytes(), 255u * (2u << 3));
}

TEST(DgLinkageHeaderValue, SizesEncodeAsStoredLinkagesSayThem)
{
  // Below 256 bytes the size goes up to a multiple of 8; from 256 on the
  // smallest exponent whose count fits in 8 bits. The decoded size is never
  // below the one asked for.
  const struct
  {
    OdUInt32 size;
    int exponent; // -1: the words form
    OdUInt8 mantissa;
    OdUInt32 decoded;
  } cases[] = {
      {0, -1, 3, 8},     {1, -1, 3, 8},      {8, -1, 3, 8},        {12, -1, 7, 16},
      {16, -1, 7, 16},   {249, -1, 127, 256}, {255, -1, 127, 256}, {256, 1, 64, 256},
      {1020, 1, 255, 1020}, {1021, 2, 128, 1024}, {255u << 16, 15, 255, 255u << 16},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.size);
    OdDgAttributeLinkageHeader h = OdDgAttributeLinkageHeader::constructWithIdAndSize(0x56D4, 4000);
    h.setFlag13(true);
    h.setSizeInBytes(c.size);
    EXPECT_EQ(h.getSizeExponentFlag(), c.exponent >= 0);
    EXPECT_EQ(h.getExponent(), c.exponent >= 0 ? c.exponent : 0);
    EXPECT_EQ(h.getMantissa(), c.mantissa);
    EXPECT_EQ(h.getSizeInBytes(), c.decoded);
    EXPECT_GE(h.getSizeInBytes(), c.size);
    EXPECT_EQ(h.getPrimaryId(), 0x56D4);
    EXPECT_TRUE(h.getFlag13());
  }
  OdDgAttributeLinkageHeader h;
  EXPECT_THROW(h.setSizeInBytes((255u << 16) + 1), OdError);
  EXPECT_EQ(h.getHeaderWord(), 0x1000u);
}
