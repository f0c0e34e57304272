// A text record's own fields through the byte filers: the stored text
// forms, the enter-data fields, the word padding and the conversion
// filers' rotations; the 2D forms' rotation accessors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "elements/DgTextNodeRecord.h"
#include "elements/DgTextRecord.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"
#include "storage/DgFiler.h"

namespace
{
// Font, justification, count, four sizes; then rotation and origin
// (2D: 8 + 16, 3D: 32 + 24) and the enter-data field count.
constexpr std::size_t kCountAt = 6;
// This comes to 66, the offset of the first text byte in the 2D form. The field count is the last
// thing before it, at kText2dAt - 2.
constexpr std::size_t kText2dAt = 4 + 2 + 2 + 32 + 8 + 16 + 2;
// This comes to 98: the quaternion and the third coordinate add 24 + 8 bytes to the 2D form.
constexpr std::size_t kText3dAt = 4 + 2 + 2 + 32 + 32 + 24 + 2;

template <class Filer>
std::vector<OdUInt8> writtenThrough(OdDgTextRecord& record)
{
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  OdSmartPtr<Filer> filer = Filer::createObject(stream.get(), nullptr);
  record.writeFields(*filer);
  std::vector<OdUInt8> out(static_cast<std::size_t>(stream->length()));
  // The position is at the end after writing, so without this the read would start behind the
  // data.
  stream->seek(0, OdDb::kSeekFromStart);
  stream->getBytes(out.data(), out.size());
  return out;
}

// The plain file filer keeps the record's own form, so the result has the 2D or the 3D layout
// depending on how the record was made.
std::vector<OdUInt8> written(OdDgTextRecord& record) { return writtenThrough<OdDgFileFiler>(record); }

// Low byte first, as the filers store it. The caller has to make sure that at + 1 is still inside
// the vector.
OdUInt16 u16At(const std::vector<OdUInt8>& b, std::size_t at)
{
  return static_cast<OdUInt16>(b[at] | (b[at + 1] << 8));
}

// The length is taken from the record's own count at offset 6, which is the same in both forms;
// just the start of the text differs and is passed in.
std::vector<OdUInt8> textBytes(const std::vector<OdUInt8>& b, std::size_t at)
{
  return std::vector<OdUInt8>(b.begin() + at, b.begin() + at + u16At(b, kCountAt));
}

OdDgTextRecord textWith(OdUInt32 font, const OdString& text)
{
  OdDgTextRecord r = OdDgTextRecord::newRecord(false);
  r.setFontEntryId(font);
  // EXPECT is used because ASSERT returns without a value and so does not compile in a function
  // that returns a record.
  EXPECT_EQ(eOk, r.setText(text));
  return r;
}
} // namespace

TEST(DgTextRecordFiler, TheFontAndTheCharactersChooseTheStoredForm)
{
  struct Case
  {
    const char* name;
    OdUInt32 font;
    OdString text;
    std::vector<OdUInt8> stored;
  };
  // 0x3042 does not fit into one byte, so this text cannot take the 8-bit form. The array ends in
  // 0 because the string is built from a bare pointer.
  const OdChar wide[] = {L'a', static_cast<OdChar>(0x3042), 0};
  // The 8-bit form is the four bytes FF FE 01 00 followed by one byte per character. The wide form
  // is FF FE followed by two bytes per character, low byte first. An empty text stores nothing
  // under font 127, but still the four marker bytes under font 1024.
  const Case cases[] = {
      {"empty, resource font", 127, OdString(), {}},
      {"empty, font 1024", 1024, OdString(), {0xFF, 0xFE, 0x01, 0x00}},
      {"8-bit, font 1500", 1500, OdString(L"abc"), {0xFF, 0xFE, 0x01, 0x00, 0x61, 0x62, 0x63}},
      {"wide, font 1500", 1500, OdString(wide), {0xFF, 0xFE, 0x61, 0x00, 0x42, 0x30}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgTextRecord r = textWith(c.font, c.text);
    const std::vector<OdUInt8> out = written(r);
    EXPECT_EQ(c.stored.size(), u16At(out, kCountAt));
    EXPECT_EQ(c.stored, textBytes(out, kText2dAt));
    // No fields: the record then ends on a word.
    EXPECT_EQ(0u, out.size() % 2);
    // For "abc" that is 66 + 7 + 1 = 74: the odd text length brings one padding byte, which the
    // count at offset 6 leaves out.
    EXPECT_EQ(kText2dAt + c.stored.size() + c.stored.size() % 2, out.size());
    // The stored length counts bytes with the marker, not characters: "abc" answers 7.
    EXPECT_EQ(c.stored.size(), r.getStoredTextLength());
  }
}

TEST(DgTextRecordFiler, WhatIsWrittenReadsBackFieldForFieldAndThePaddingIsSkipped)
{
  OdDgTextRecord r = textWith(1500, OdString(L"abcd"));
  r.setJustification(2);
  r.setTextWidth(12.5);
  // A text record takes a negative height and gives it back with its sign.
  r.setTextHeight(-3.0);
  r.setRotationAngle(0.75);
  r.setOrigin(OdGePoint3d(4.0, -5.0, 0.0));
  ASSERT_EQ(eOk, r.addEnterDataField(OdDgTextEditField{1, 2, 7}));
  ASSERT_EQ(eOk, r.addEnterDataField(OdDgTextEditField{3, 2, 1}));
  const std::vector<OdUInt8> out = written(r);
  // 66 fixed, 8 text bytes, 6 field bytes: even, no padding.
  ASSERT_EQ(kText2dAt + 8 + 6, out.size());

  // One field fewer ends on an odd byte: a zero is added.
  OdDgTextRecord odd = r;
  // Index 1 is the second field, so the first one stays and the loop below still has a field to
  // compare.
  ASSERT_EQ(eOk, odd.removeEnterDataField(1));
  const std::vector<OdUInt8> oddOut = written(odd);
  // 66 + 8 + 3 = 77 is odd, hence the one extra byte.
  ASSERT_EQ(kText2dAt + 8 + 3 + 1, oddOut.size());
  EXPECT_EQ(0, oddOut.back());

  for (const std::vector<OdUInt8>* bytes : {&out, &oddOut})
  {
    OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::create(bytes->data(), bytes->size());
    OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), nullptr);
    OdDgTextRecord back(false);
    back.readFields(*filer);
    // The filer must stand behind the padding as well. If it stopped at the last field, whatever
    // follows in the stream would be read one byte too early.
    EXPECT_EQ(bytes->size(), filer->tell());
    EXPECT_EQ(1500u, back.getFontEntryId());
    EXPECT_EQ(2, back.getJustification());
    EXPECT_EQ(12.5, back.getTextWidth());
    EXPECT_EQ(-3.0, back.getTextHeight());
    EXPECT_EQ(0.75, back.getRotationAngle());
    EXPECT_EQ(OdGePoint3d(4.0, -5.0, 0.0), back.getOrigin());
    EXPECT_EQ(OdString(L"abcd"), back.getText());
    EXPECT_EQ(8, back.getStoredTextLength());
    // The address tells which of the two byte vectors is being read, and so which record it has to
    // match.
    const OdDgTextRecord& want = bytes == &out ? r : odd;
    ASSERT_EQ(want.getEnterDataFieldCount(), back.getEnterDataFieldCount());
    for (OdUInt32 i = 0; i < want.getEnterDataFieldCount(); ++i)
    {
      OdDgTextEditField a, b;
      ASSERT_EQ(eOk, want.getEnterDataField(i, &a));
      ASSERT_EQ(eOk, back.getEnterDataField(i, &b));
      EXPECT_EQ(a.startPosition, b.startPosition);
      EXPECT_EQ(a.length, b.length);
      EXPECT_EQ(a.justification, b.justification);
    }
  }
}

TEST(DgTextRecordFiler, FieldsTheStreamCannotHoldAreDroppedAndTheFilerEnds)
{
  OdDgTextRecord r = textWith(1500, OdString(L"ab"));
  std::vector<OdUInt8> bytes = written(r);
  ASSERT_EQ(kText2dAt + 6, bytes.size());
  // Five fields announced (15 bytes), only 14 bytes after the text.
  bytes[kText2dAt - 2] = 5;
  bytes.resize(kText2dAt + 6 + 14, 0x11);
  OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::create(bytes.data(), bytes.size());
  OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), nullptr);
  OdDgTextRecord back(false);
  back.readFields(*filer);
  // The fields are dropped as a whole, although four of them would fit into the 14 bytes. The
  // filer still goes to the end of the stream, and the text read before them is kept.
  EXPECT_EQ(0u, back.getEnterDataFieldCount());
  EXPECT_EQ(bytes.size(), filer->tell());
  EXPECT_EQ(OdString(L"ab"), back.getText());

  // Exactly room for them: they are read.
  bytes.resize(kText2dAt + 6 + 15, 0x22);
  OdSmartPtr<OdFlatMemStream> full = OdFlatMemStream::create(bytes.data(), bytes.size());
  OdDgFileFilerPtr fullFiler = OdDgFileFiler::createObject(full.get(), nullptr);
  OdDgTextRecord five(false);
  five.readFields(*fullFiler);
  EXPECT_EQ(5u, five.getEnterDataFieldCount());
  EXPECT_EQ(bytes.size(), fullFiler->tell());
}

// A text read through the file filer holds its doubles as they were
// stored: negative zero, a subnormal, an infinity, a value that is no
// number and a rotation of four zeros all write back byte for byte, and the
// filer reads its other doubles as it did before.
TEST(DgTextRecordFiler, StoredDoublesReadBackBitForBit)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Three times the smallest subnormal is still subnormal, so it would turn into 0 if the reading
  // flushed such values.
  const double tiny = std::numeric_limits<double>::denorm_min() * 3;
  struct Case
  {
    const char* name;
    double a, b, c, d;
  };
  const Case cases[] = {{"odd values", -0.0, nan, tiny, -inf}, {"zero rotation", 0.0, 0.0, 0.0, 0.0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    for (bool threeD : {false, true})
    {
      OdDgTextRecord r = OdDgTextRecord::newRecord(threeD);
      r.setFontEntryId(1500);
      ASSERT_EQ(eOk, r.setText(OdString(L"ab")));
      ASSERT_EQ(eOk, r.setLengthMultiplier(c.b));
      ASSERT_EQ(eOk, r.setTextWidth(c.c));
      ASSERT_EQ(eOk, r.setTextHeight(c.d));
      if (threeD)
        r.setOrientation(OdGeQuaternion(c.a, c.b, c.c, c.d));
      else
        r.setRotationAngle(c.a);
      // The 2D form stores two coordinates, so z is odd only in the 3D case.
      r.setOrigin(OdGePoint3d(c.a, c.d, threeD ? c.c : 0.0));
      std::vector<OdUInt8> stored = written(r);
      // A double after the fields, for the filer's own reading.
      const std::size_t fieldsSize = stored.size();
      stored.resize(fieldsSize + 8);
      // In the first case this is -0.0. The record reads its own doubles bit for bit, but the
      // filer has to be back in its usual mode afterwards and answer this one as plain 0.0.
      std::memcpy(&stored[fieldsSize], &c.a, 8);
      OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::create(stored.data(), stored.size());
      OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), nullptr);
      OdDgTextRecord back(threeD);
      back.readFields(*filer);
      ASSERT_EQ(fieldsSize, filer->tell());
      EXPECT_FALSE(filer->doublesAsStored());
      const double after = filer->readDouble();
      EXPECT_EQ(0.0, after);
      // -0.0 == 0.0 is true, so the comparison above cannot see the sign; signbit can.
      EXPECT_FALSE(std::signbit(after));
      // A NaN is not equal to itself, so the two values are compared by whether they are NaN.
      EXPECT_TRUE(std::isnan(back.getLengthMultiplier()) == std::isnan(c.b));
      if (threeD && c.a == 0.0 && c.b == 0.0)
        EXPECT_EQ(0.0, back.getOrientation().w) << "no identity put in";
      // The appended double is not part of the record and has to go before the comparison.
      // Comparing bytes rather than doubles also catches a changed NaN or a lost sign of zero.
      stored.resize(fieldsSize);
      EXPECT_EQ(stored, written(back));
    }
  }
}

TEST(DgTextRecordFiler, ConversionFilersWriteThePreparedRotation)
{
  OdDgTextRecord flat = textWith(1500, OdString(L"xyz"));
  flat.setRotationAngle(0.5);
  flat.setOrigin(OdGePoint3d(1.0, 2.0, 0.0));
  const OdGeQuaternion prepared(0.5, 0.5, 0.5, 0.5);
  // The prepared quaternion is kept beside the angle of 0.5 and is what the 2D to 3D filer writes
  // in its place.
  flat.setConversionOrientation(prepared);
  const std::vector<OdUInt8> to3d = writtenThrough<OdDg2dTo3dFiler>(flat);
  // "xyz" takes 4 + 3 = 7 bytes and one for padding, which makes 98 + 8 = 106 in 3D and 66 + 8 =
  // 74 in 2D below.
  ASSERT_EQ(kText3dAt + 8, to3d.size());

  OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::create(to3d.data(), to3d.size());
  OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), nullptr);
  OdDgTextRecord solid(true);
  solid.readFields(*filer);
  EXPECT_EQ(prepared.w, solid.getOrientation().w);
  EXPECT_EQ(prepared.x, solid.getOrientation().x);
  EXPECT_EQ(prepared.z, solid.getOrientation().z);
  EXPECT_EQ(OdGePoint3d(1.0, 2.0, 0.0), solid.getOrigin());
  EXPECT_EQ(OdString(L"xyz"), solid.getText());

  // The angle for the 2D form must be set before writing: 1.25 is taken as given and has nothing
  // to do with the quaternion the record holds.
  solid.setConversionAngle(1.25);
  const std::vector<OdUInt8> to2d = writtenThrough<OdDg3dTo2dFiler>(solid);
  ASSERT_EQ(kText2dAt + 8, to2d.size());
  OdSmartPtr<OdFlatMemStream> back = OdFlatMemStream::create(to2d.data(), to2d.size());
  OdDgFileFilerPtr backFiler = OdDgFileFiler::createObject(back.get(), nullptr);
  OdDgTextRecord again(false);
  again.readFields(*backFiler);
  EXPECT_EQ(1.25, again.getRotationAngle());
  EXPECT_EQ(OdString(L"xyz"), again.getText());
}

TEST(DgTextRecordFiler, AnIndexAtTheCountIsRefusedAndChangesNothing)
{
  OdDgTextRecord r = OdDgTextRecord::newRecord(false);
  ASSERT_EQ(eOk, r.addEnterDataField(OdDgTextEditField{1, 1, 0}));
  // Valid indexes run from 0 to count - 1; with one field, 1 is the first index out of range.
  EXPECT_EQ(eInvalidInput, r.removeEnterDataField(1));
  EXPECT_EQ(1u, r.getEnterDataFieldCount());
}

TEST(DgTextRecordFiler, TheTwoDFormsAnswerTheirRotationAsAnAngle)
{
  OdDgTextRecord text = OdDgTextRecord::newRecord(false);
  // Both pairs of accessors work on one value, so what setRotation stores is also seen through
  // getRotationAngle. 0.625 and -1.5 are exact in binary, which allows comparing for equality.
  EXPECT_EQ(eOk, text.setRotation(0.625));
  EXPECT_EQ(0.625, text.getRotation());
  EXPECT_EQ(0.625, text.getRotationAngle());
  OdDgTextNodeRecord node(false);
  EXPECT_EQ(eOk, node.setRotation(-1.5));
  EXPECT_EQ(-1.5, node.getRotation());
  EXPECT_EQ(-1.5, node.getRotationAngle());
}

// A drawing pass starts its saved traits afresh: the colour is by colour
// with the value 0 and every changed and saved flag is clear, whatever an
// earlier pass left; the other saved values only count once their saved
// flag is set again, and are left as they were.
TEST(DgTextRecordDrawing, TheDrawParametersStartEachPassWithNothingPutAside)
{
  OdDgTextTraitsState state;
  state.savedTrueColor = OdCmEntityColor(OdCmEntityColor::kByLayer);
  int stub = 0;
  // The address of a local int serves as a recognisable pointer value. It is compared later and
  // not followed here.
  state.savedLineType = reinterpret_cast<OdDbStub*>(&stub);
  state.savedLineWeight = 7;
  state.savedDrawFlags = 0x40;
  state.savedFillType = 1;
  // The list holds pointers, so the assignment reaches the flags of the state itself; a list of
  // plain bools would change copies.
  for (bool* flag : {&state.colorChanged, &state.lineTypeChanged, &state.weightChanged, &state.fillTypeChanged,
                     &state.colorSaved, &state.lineTypeSaved, &state.weightSaved, &state.fillTypeSaved})
    *flag = true;

  OdDgTextRecord::initDrawParameters(state);
  EXPECT_EQ(OdCmEntityColor::kByColor, state.savedTrueColor.colorMethod());
  // The top byte C2 is the by-colour method and the lower three bytes are the value 0, so nothing
  // of the by-layer colour set above is left.
  EXPECT_EQ(0xC2000000u, state.savedTrueColor.color());
  for (bool flag : {state.colorChanged, state.lineTypeChanged, state.weightChanged, state.fillTypeChanged,
                    state.colorSaved, state.lineTypeSaved, state.weightSaved, state.fillTypeSaved})
    EXPECT_FALSE(flag);
  // These values survive the start of a pass, so drawing code must look at the saved flag before
  // it uses one of them; otherwise it would restore a trait from an earlier pass.
  EXPECT_EQ(reinterpret_cast<OdDbStub*>(&stub), state.savedLineType);
  EXPECT_EQ(7, state.savedLineWeight);
  EXPECT_EQ(0x40u, state.savedDrawFlags);
  EXPECT_EQ(1u, state.savedFillType);
}
