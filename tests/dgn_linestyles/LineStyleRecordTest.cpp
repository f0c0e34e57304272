// Line style records: the stored form round-trips every field, names fill
// their 128-byte field exactly, and the drawing attributes follow the number.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "linestyles/DgLineStyleRecord.h"
#include "OdError.h"

namespace
{
// Turns a throwing call into a comparable value: the code of a caught OdError, or eOk when nothing
// is thrown. Exceptions of other types pass through to the test framework.
OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

// A stored record with every field set to a distinct pattern.
std::vector<OdUInt8> patternedRecord(const std::u16string& name)
{
  // Zero fill matters for short names, because the name units after the last letter stay 0.
  std::vector<OdUInt8> bytes(OdDgLineStyleTableRecordImpl::kRecordSize, 0);
  // The step of 7 is odd, so the 64 values stay distinct even after wrapping at 256 (byte 12 is
  // 0x65, byte 13 is 0x6C). A field read from the wrong offset therefore gives a different number.
  for (std::size_t i = 0; i < 64; ++i)
    bytes[i] = OdUInt8(0x11 + i * 7);
  // Units are stored low byte first from byte 64; anything past 64 units is dropped.
  for (std::size_t i = 0; i < name.size() && i < 64; ++i)
  {
    bytes[64 + 2 * i] = OdUInt8(name[i]);
    bytes[65 + 2 * i] = OdUInt8(name[i] >> 8);
  }
  return bytes;
}

// Little-endian read. Each byte is widened before its shift, so a top byte of 0x80 or more does
// not land in the sign bit of an int.
OdUInt32 u32At(const std::vector<OdUInt8>& b, std::size_t at)
{
  return OdUInt32(b[at]) | OdUInt32(b[at + 1]) << 8 | OdUInt32(b[at + 2]) << 16 | OdUInt32(b[at + 3]) << 24;
}
}

TEST(LineStyleRecord, StoredRecordRoundTripsByteIdenticalAndFieldsSitAtTheirOffsets)
{
  const std::vector<OdUInt8> in = patternedRecord(u"Border");
  OdByteReader reader(in.data(), in.size());
  OdDgLineStyleTableRecordImpl rec;
  rec.readFields(reader);
  // Reading must consume the whole record, name field included.
  EXPECT_TRUE(reader.atEnd());
  EXPECT_EQ(rec.getName(), OdString(L"Border"));
  EXPECT_EQ(rec.getEntryId(), u32At(in, 60));
  EXPECT_EQ(rec.options(), u32At(in, 32));
  EXPECT_EQ(rec.flags(), OdUInt16(in[12] | in[13] << 8));
  EXPECT_EQ(rec.getDefinitionKind(), OdUInt16(in[56] | in[57] << 8));
  // The handle takes eight bytes, 48 to 55, with the low half first.
  EXPECT_EQ(rec.getDefinitionHandle(), OdUInt64(u32At(in, 48)) | OdUInt64(u32At(in, 52)) << 32);

  std::vector<OdUInt8> out;
  rec.writeFields(out);
  // Comparing all bytes also covers the parts of the record that no getter above looks at.
  EXPECT_EQ(out, in);
  // Six letters, then 58 zero units.
  for (std::size_t i = 64 + 12; i < out.size(); ++i)
    ASSERT_EQ(out[i], 0) << i;
}

TEST(LineStyleRecord, NameOfSixtyFourUnitsHasNoTerminatorAndReadsBackWhole)
{
  // 64 units of two bytes fill the 128-byte field, so the length has to come from the field size
  // and not from a closing zero.
  const std::u16string name(64, u'Q');
  const std::vector<OdUInt8> in = patternedRecord(name);
  OdByteReader reader(in.data(), in.size());
  OdDgLineStyleTableRecordImpl rec;
  rec.readFields(reader);
  EXPECT_EQ(rec.getName().getLength(), 64);
  std::vector<OdUInt8> out;
  rec.writeFields(out);
  EXPECT_EQ(out, in);
}

TEST(LineStyleRecord, NamesBeyondTheBmpUseSurrogatePairsAndCountAsTwoUnits)
{
  OdDgLineStyleTableRecordImpl rec;
  std::wstring name = L"a";
  name.push_back(wchar_t(0x1F600));
  rec.setName(OdString(name));
  std::vector<OdUInt8> out;
  rec.writeFields(out);
  ASSERT_EQ(out.size(), OdDgLineStyleTableRecordImpl::kRecordSize);
  // The letter takes bytes 64 and 65, so the pair starts at 66. 0x1F600 - 0x10000 = 0xF600; its
  // upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
  EXPECT_EQ(out[66] | out[67] << 8, 0xD83D);
  EXPECT_EQ(out[68] | out[69] << 8, 0xDE00);
  OdByteReader reader(out.data(), out.size());
  OdDgLineStyleTableRecordImpl back;
  back.readFields(reader);
  EXPECT_EQ(back.getName(), OdString(name));

  // 63 letters and one pair need 65 units: refused, the old name stays.
  std::wstring tooLong(63, L'x');
  tooLong.push_back(wchar_t(0x1F600));
  EXPECT_EQ(codeOf([&] { rec.setName(OdString(tooLong)); }), eInvalidInput);
  EXPECT_EQ(rec.getName(), OdString(name));
}

TEST(LineStyleRecord, ShortRecordIsAnErrorAndChangesNothing)
{
  std::vector<OdUInt8> in = patternedRecord(u"Rail");
  // Only the last name byte is missing and the 64 bytes before the name are complete, so a reader
  // that stored fields as it went would be caught by the name check below.
  in.resize(in.size() - 1);
  OdByteReader reader(in.data(), in.size());
  OdDgLineStyleTableRecordImpl rec;
  rec.setName(OdString(L"Kept"));
  EXPECT_EQ(codeOf([&] { rec.readFields(reader); }), eEndOfFile);
  EXPECT_EQ(rec.getName(), OdString(L"Kept"));
  // The failed read leaves the position at the start of the record.
  EXPECT_EQ(reader.position(), 0u);
}

TEST(LineStyleRecord, EntryIdAloneReadsWhatTheWholeRecordReads)
{
  // Records as stored and as written for several numbers: the entry id
  // read on its own is the whole record's, and a short record is refused
  // the same way.
  for (const OdUInt32 entryId : {0u, 7u, 33u, 0x7FFFFFFEu, 0x80000001u, 0xFFFFFFFFu})
  {
    std::vector<OdUInt8> stored;
    OdDgLineStyleTableRecordImpl written;
    written.setName(OdString(L"Dash"));
    written.setEntryId(entryId);
    written.writeFields(stored);
    OdByteReader alone(stored.data(), stored.size());
    EXPECT_EQ(OdDgLineStyleTableRecordImpl::readEntryId(alone), entryId);
  }
  const std::vector<OdUInt8> patterned = patternedRecord(u"Border");
  // Two readers over the same bytes, because each keeps its own position.
  OdByteReader whole(patterned.data(), patterned.size()), alone(patterned.data(), patterned.size());
  OdDgLineStyleTableRecordImpl rec;
  rec.readFields(whole);
  EXPECT_EQ(OdDgLineStyleTableRecordImpl::readEntryId(alone), rec.getEntryId());

  std::vector<OdUInt8> cut = patternedRecord(u"Rail");
  cut.resize(cut.size() - 1);
  OdByteReader shortReader(cut.data(), cut.size());
  EXPECT_EQ(codeOf([&] { OdDgLineStyleTableRecordImpl::readEntryId(shortReader); }), eEndOfFile);
  EXPECT_EQ(shortReader.position(), 0u);
}

TEST(LineStyleRecord, UnitsTypeIsMaskedAndOptionBitsAreKept)
{
  std::vector<OdUInt8> in = patternedRecord(u"U");
  in[32] = 0xFC; in[33] = 0xFF; in[34] = 0xFF; in[35] = 0xFF;   // every bit but the units
  OdByteReader reader(in.data(), in.size());
  OdDgLineStyleTableRecordImpl rec;
  rec.readFields(reader);
  // Only the low two bits hold the units: 5 & 3 = 1, which turns 0xFFFFFFFC into 0xFFFFFFFD.
  rec.setUnitsType(5);
  EXPECT_EQ(rec.getUnitsType(), 1u);
  EXPECT_EQ(rec.options(), 0xFFFFFFFDu);
  // Flag 7 is bit 0x80, so the low byte goes from 0xFD to 0x7D and its neighbour, flag 6, stays
  // set.
  rec.setOptionFlag(7, false);
  EXPECT_FALSE(rec.getOptionFlag(7));
  EXPECT_TRUE(rec.getOptionFlag(6));
  rec.setOptionFlag(9, false);                                  // not an option flag
  EXPECT_EQ(rec.options(), 0xFFFFFF7Du);
}

TEST(LineStyleRecord, ReferenceToTheDefinitionOnlyWhenItIsStoredInTheFile)
{
  OdDgLineStyleTableRecordImpl rec;
  rec.setDefinitionHandle(0x4A);
  OdUInt64 handle = 0;
  // Flag bit 0 is still clear here, so the handle is neither reported nor, in the next call,
  // translated.
  EXPECT_FALSE(rec.collectReference(handle));
  rec.translateReference([](OdUInt64) { return OdUInt64(0x99); });
  EXPECT_EQ(rec.getDefinitionHandle(), 0x4Au);

  rec.setFlagBit0(true);
  EXPECT_TRUE(rec.collectReference(handle));
  EXPECT_EQ(handle, 0x4Au);
  rec.translateReference([](OdUInt64) { return OdUInt64(0); });  // unmapped: kept
  EXPECT_EQ(rec.getDefinitionHandle(), 0x4Au);
  // A nonzero answer replaces the handle: 0x4A + 1 = 0x4B.
  rec.translateReference([](OdUInt64 h) { return h + 1; });
  EXPECT_EQ(rec.getDefinitionHandle(), 0x4Bu);
}

TEST(LineStyleRecord, BuiltInEntriesRefuseErasing)
{
  struct Case { OdUInt32 entryId; OdResult expected; };
  // 7 and 8 sit on either side of the limit: 7 is refused, 8 may be erased.
  for (const Case& c : {Case{0, eCannotBeErasedByCaller}, Case{3, eCannotBeErasedByCaller},
                        Case{7, eCannotBeErasedByCaller}, Case{8, eOk}, Case{12, eOk},
                        Case{0x7FFFFFFF, eOk}})
  {
    OdDgLineStyleTableRecordImpl rec;
    rec.setEntryId(c.entryId);
    EXPECT_EQ(rec.checkErase(), c.expected) << c.entryId;
  }
}

TEST(LineStyleRecord, DrawingAttributesFollowTheEntryId)
{
  const OdUInt32 base = 0x1;
  struct Case { OdUInt32 entryId; bool withDashes; OdUInt32 expected; };
  // The base bit has to survive in each result. Entry 3 appears twice: without dashes it gives
  // 0x680001, and with a dash pattern the 0x80000 and 0x200000 bits go, leaving 0x400001.
  for (const Case& c : {Case{0x7FFFFFFF, false, base | 0x40000}, Case{0x7FFFFFFE, false, base | 0x20000},
                        Case{0, false, base | 0x80000}, Case{12, false, base | 0x400000 | 0x200000},
                        Case{3, false, base | 0x480000 | 0x200000}, Case{3, true, base | 0x400000}})
  {
    OdDgLineStyleTableRecordImpl rec;
    rec.setEntryId(c.entryId);
    if (c.withDashes)
      rec.setSimplePattern({OdDgLineStyleSimpleDash{1.0}}, 1.0);   // clears the drawing flag
    EXPECT_EQ(rec.drawingAttributes(base), c.expected) << c.entryId;
  }
}
