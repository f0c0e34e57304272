// Multiline style records: the body round-trips byte for byte, profiles are
// replaced on reading, names follow their linkage, and profile operations
// check their pointer before their index.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "linestyles/DgMultilineStyle.h"
#include "OdError.h"

namespace
{
// Turns a thrown OdError into its code, and a normal return into eOk, so one comparison covers
// both outcomes. Other exceptions pass through and fail the test.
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

// A body with every fixed byte patterned, the name set and `profiles` lines.
std::vector<OdUInt8> patternedBody(const std::u16string& name, OdUInt8 profiles)
{
  // The fixed part is 256 bytes and each profile takes 32, so three profiles make 256 + 96 = 352.
  // The name field, bytes 10 to 137, stays zero in the loop below.
  std::vector<OdUInt8> b(CDGMultiLineStyle::kFixedSize + profiles * CDGMultiLineStyle::kProfileSize, 0);
  for (std::size_t i = 0; i < CDGMultiLineStyle::kFixedSize; ++i)
    if (i < 10 || i >= 138)
      b[i] = OdUInt8(0x21 + i * 5);
  // Each unit is stored low byte first. The field holds 64 units and nothing here checks that, so
  // a longer name would overwrite the bytes from 138 on.
  for (std::size_t i = 0; i < name.size(); ++i)
  {
    b[10 + 2 * i] = OdUInt8(name[i]);
    b[11 + 2 * i] = OdUInt8(name[i] >> 8);
  }
  // Must come after the fixed bytes are patterned, since that loop writes to byte 232 as well.
  b[232] = profiles;                                              // the profile count
  // The profile number goes into the value, so profiles that were swapped would not compare equal.
  // Bytes 8 to 11 of each are left zero because the style does not keep them.
  for (std::size_t p = 0; p < profiles; ++p)
    for (std::size_t i = 0; i < 32; ++i)
      if (i < 8 || i >= 12)                                       // the dropped word reads back 0
        b[256 + p * 32 + i] = OdUInt8(0x40 + p + i);
  return b;
}

// Copied byte by byte, because the offset need not suit the alignment of a double. The caller must
// leave 8 bytes from the offset on.
double doubleAt(const std::vector<OdUInt8>& b, std::size_t at)
{
  double d;
  std::memcpy(&d, b.data() + at, sizeof d);
  return d;
}
}

TEST(MultilineStyle, BodyRoundTripsByteIdentical)
{
  for (OdUInt8 profiles : {0, 1, 3})
  {
    const std::vector<OdUInt8> in = patternedBody(u"Road", profiles);
    OdByteReader reader(in.data(), in.size());
    CDGMultiLineStyle style;
    style.readFields(reader);
    // The reader must stop exactly behind the last profile, so the record's size follows from its
    // count.
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(style.profiles().size(), profiles);
    EXPECT_EQ(style.bodyName(), OdString(L"Road"));
    std::vector<OdUInt8> out;
    style.writeFields(out);
    EXPECT_EQ(out, in) << int(profiles);
  }
}

TEST(MultilineStyle, ReadingReplacesTheProfilesHeld)
{
  CDGMultiLineStyle style;
  OdUInt32 index = 0;
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(style.addProfile(&index), eOk);
  EXPECT_EQ(index, 4u);
  const std::vector<OdUInt8> in = patternedBody(u"R", 2);
  OdByteReader reader(in.data(), in.size());
  style.readFields(reader);
  EXPECT_EQ(style.profiles().size(), 2u);
  // The second profile starts at 256 + 32 = 288, and its distance is the first 8 bytes there.
  EXPECT_EQ(style.profiles()[1].distance, doubleAt(in, 256 + 32));
}

TEST(MultilineStyle, TruncatedBodiesAreErrorsAndChangeNothing)
{
  std::vector<OdUInt8> in = patternedBody(u"Cut", 3);
  CDGMultiLineStyle style;
  // A value to lose: if a failed read had already stored something, this would no longer be 77.
  style.setFillColorIndex(77);
  // An empty body, one byte short of the fixed part, and one byte short of the third profile. In
  // the last case the fixed part is complete, but it may still not be taken over.
  for (std::size_t size : {std::size_t(0), std::size_t(255), in.size() - 1})
  {
    OdByteReader reader(in.data(), size);
    EXPECT_EQ(codeOf([&] { style.readFields(reader); }), eEndOfFile) << size;
    // The reader stays at the start too, so a failed read consumes nothing.
    EXPECT_EQ(reader.position(), 0u);
    EXPECT_EQ(style.getFillColorIndex(), 77u);
    EXPECT_TRUE(style.profiles().empty());
  }
}

TEST(MultilineStyle, NamesFollowTheLinkageAndFitTheBody)
{
  // 64 characters in a file: written back with no zero unit after them.
  const std::vector<OdUInt8> in = patternedBody(std::u16string(64, u'N'), 0);
  OdByteReader reader(in.data(), in.size());
  CDGMultiLineStyle style;
  style.readFields(reader);
  EXPECT_EQ(style.bodyName().getLength(), 64);
  EXPECT_EQ(style.getName(), OdString());                // no name linkage: no name
  std::vector<OdUInt8> out;
  style.writeFields(out);
  EXPECT_EQ(out, in);

  style.setName(OdString(std::wstring(70, L'x')));
  // A name that is set is cut to 63 characters, leaving the last of the 64 units as the closing
  // zero. Only a name read from a file may fill the field.
  EXPECT_EQ(style.getName().getLength(), 63);
  out.clear();
  style.writeFields(out);
  // Unit 62 is the last one kept. Unit 63 is put together from its two bytes and must be zero.
  EXPECT_EQ(out[10 + 2 * 62], 'x');
  EXPECT_EQ(out[10 + 2 * 63] | out[11 + 2 * 63] << 8, 0);

  // Characters beyond the BMP are kept or dropped whole.
  std::wstring wide(62, L'a');
  // This character takes two units, so 62 + 2 = 64 would pass the limit of 63. Keeping only its
  // first half would leave a broken pair, so the name ends at 62.
  wide.push_back(wchar_t(0x1F600));
  style.setName(OdString(wide));
  EXPECT_EQ(style.getName().getLength(), 62);

  style.setName(OdString());
  EXPECT_EQ(style.getName(), OdString());
}

TEST(MultilineStyle, ProfileOperationsCheckPointerThenIndex)
{
  CDGMultiLineStyle style;
  OdUInt32 index = 0;
  EXPECT_EQ(style.addProfile(nullptr), eInvalidInput);
  ASSERT_EQ(style.addProfile(&index), eOk);
  double d = 0;
  OdUInt32 v = 0;
  // Both arguments are wrong here, and the code returned shows that the pointer is looked at
  // first.
  EXPECT_EQ(style.getProfileDistance(9, nullptr), eInvalidInput);
  EXPECT_EQ(style.getProfileDistance(9, &d), eInvalidIndex);
  EXPECT_EQ(style.getProfileColorIndex(1, &v), eInvalidIndex);
  EXPECT_EQ(style.setProfileDistance(1, 2.0), eInvalidIndex);
  EXPECT_EQ(style.removeProfile(1), eInvalidIndex);
  EXPECT_EQ(style.getProfileLevelEntryId(0, &v), eOk);
  // A new profile names no level entry and has a line weight of 1.
  EXPECT_EQ(v, 0xFFFFFFFFu);
  EXPECT_EQ(style.getProfileLineWeight(0, &v), eOk);
  EXPECT_EQ(v, 1u);

  // The inherit getters report the inverse of the bit; use only with 1.
  EXPECT_EQ(style.getProfileInheritsColor(0, &v), eOk);
  EXPECT_EQ(v, 1u);
  // Setting a colour also marks it as the profile's own, so the inherit getter goes from 1 to 0.
  ASSERT_EQ(style.setProfileColorIndex(0, 5), eOk);
  EXPECT_EQ(style.getProfileInheritsColor(0, &v), eOk);
  EXPECT_EQ(v, 0u);
  // The 2 counts as "do not use", since only 1 sets the bit. The colour is inherited again.
  ASSERT_EQ(style.setProfileUseColor(0, 2), eOk);
  EXPECT_EQ(style.getProfileInheritsColor(0, &v), eOk);
  EXPECT_EQ(v, 1u);
  ASSERT_EQ(style.setProfileLineStyleEntryId(0, 3), eOk);
  EXPECT_EQ(style.getProfileInheritsLineStyle(0, &v), eOk);
  EXPECT_EQ(v, 0u);
  ASSERT_EQ(style.setProfileLineWeight(0, 4), eOk);
  EXPECT_EQ(style.getProfileInheritsLineWeight(0, &v), eOk);
  EXPECT_EQ(v, 0u);
  // The style and weight setters each added their bit, and the colour bit is gone after the call
  // with 2.
  EXPECT_EQ(style.profiles()[0].symbology().flags, CDGMultiLineStyle::kOwnStyle | CDGMultiLineStyle::kOwnWeight);

  ASSERT_EQ(style.addProfile(&index), eOk);
  ASSERT_EQ(style.setProfileDistance(1, 0.5), eOk);
  // The later profiles move down, so the distance 0.5 set at index 1 is now read at 0.
  ASSERT_EQ(style.removeProfile(0), eOk);
  ASSERT_EQ(style.getProfileDistance(0, &d), eOk);
  EXPECT_EQ(d, 0.5);
}

TEST(MultilineStyle, MoreThan255ProfilesAreRefusedOnWriting)
{
  CDGMultiLineStyle style;
  OdUInt32 index = 0;
  // Adding has no limit of its own. The count is stored in one byte, where 256 would not fit, so
  // the check comes on writing.
  for (int i = 0; i < 256; ++i)
    ASSERT_EQ(style.addProfile(&index), eOk);
  std::vector<OdUInt8> out;
  EXPECT_EQ(codeOf([&] { style.writeFields(out); }), eInvalidInput);
  ASSERT_EQ(style.removeProfile(0), eOk);
  EXPECT_EQ(codeOf([&] { style.writeFields(out); }), eOk);
  EXPECT_EQ(out[232], 255);
  // The vector was not cleared after the refused write, so this size also shows that the refusal
  // came before any byte was added.
  EXPECT_EQ(out.size(), 256u + 255u * 32u);
}

TEST(MultilineStyle, CapAnglesStayInDegreesAndCloningMapsOwnStylesAndColours)
{
  CDGMultiLineStyle style;
  style.setCapAngles(90.0, 45.0);
  // The cap's style is mapped only if this bit marks it as its own. The bit is set by hand here
  // because the fields are written directly.
  style.originCap().flags = CDGMultiLineStyle::kOwnStyle;
  style.originCap().lineStyle = 3;
  style.endCap().colorIndex = 9;                                  // not own: kept
  OdUInt32 index = 0;
  style.addProfile(&index);
  // The setter marks the colour as own, so it will be mapped: 4 + 1000 = 1004.
  style.setProfileColorIndex(0, 4);
  std::vector<OdUInt8> out;
  style.writeFields(out);
  // The angles are written as they were given, with no change to radians.
  EXPECT_EQ(doubleAt(out, 144), 90.0);
  EXPECT_EQ(doubleAt(out, 152), 45.0);

  const std::vector<OdUInt8> in = patternedBody(u"C", 0);
  OdByteReader reader(in.data(), in.size());
  CDGMultiLineStyle loaded;
  loaded.readFields(reader);
  // The patterned body gives this word a value. If it were 0 from the start, the check after the
  // translation would show nothing.
  ASSERT_NE(loaded.storedWord2(), 0u);
  loaded.translateReferences([](OdUInt32 s) { return s + 100; }, [](OdUInt32 c) { return c + 1000; });
  // The word is not mapped but cleared, so a translated style does not carry it along.
  EXPECT_EQ(loaded.storedWord2(), 0u);

  style.translateReferences([](OdUInt32 s) { return s + 100; }, [](OdUInt32 c) { return c + 1000; });
  EXPECT_EQ(style.originCap().lineStyle, 103u);
  EXPECT_EQ(style.endCap().colorIndex, 9u);
  OdUInt32 c = 0;
  style.getProfileColorIndex(0, &c);
  EXPECT_EQ(c, 1004u);
}
