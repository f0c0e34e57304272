// The four stored forms of a text string: how each is read, which one a
// text is written in, and that nothing is cut or read past its bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "elements/DgTextStoredText.h"

namespace
{
OdString decode(const std::vector<OdUInt8>& b, OdUInt32 font, OdCodePageId cp = CP_UNDEFINED)
{
  return odDgDecodeStoredText(b.data(), b.size(), font, cp);
}

std::vector<OdUInt8> encode(const OdString& text, OdUInt32 font, OdCodePageId cp = CP_UNDEFINED)
{
  std::vector<OdUInt8> out{0xAA};
  EXPECT_EQ(eOk, odDgEncodeStoredText(text, font, cp, out));
  return out;
}
} // namespace

TEST(StoredText, EachFormReadsAsItsMarkSays)
{
  struct Case
  {
    std::vector<OdUInt8> bytes;
    OdUInt32 font;
    OdCodePageId cp;
    const wchar_t* text;
    OdDgStoredTextForm form;
  };
  const Case cases[] = {
      {{0x41, 0x42}, 3, CP_UNDEFINED, L"AB", OdDgStoredTextForm::kPlain8Bit},
      {{0x41, 0x42}, 300, CP_ANSI_1252, L"AB", OdDgStoredTextForm::kPlain8Bit},
      // The zero byte ends an 8-bit text.
      {{0x41, 0x00, 0x42}, 3, CP_UNDEFINED, L"A", OdDgStoredTextForm::kPlain8Bit},
      // Resource fonts take the byte as the character code, other fonts
      // go through the code page.
      {{0xC6}, 3, CP_ANSI_1251, L"\u00C6", OdDgStoredTextForm::kPlain8Bit},
      {{0xC6}, 600, CP_ANSI_1251, L"\u0416", OdDgStoredTextForm::kPlain8Bit},
      {{0xFF, 0xFE, 0x01, 0x00, 0x41, 0x42}, 1500, CP_ANSI_1252, L"AB", OdDgStoredTextForm::kMarked8Bit},
      {{0xFF, 0xFE, 0x01, 0x00, 0xE9}, 1500, CP_ANSI_1252, L"\u00E9", OdDgStoredTextForm::kMarked8Bit},
      {{0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00}, 1500, CP_UNDEFINED, L"AB", OdDgStoredTextForm::kWide},
      // An odd last byte belongs to no unit.
      {{0xFF, 0xFE, 0x41, 0x00, 0x42}, 1500, CP_UNDEFINED, L"A", OdDgStoredTextForm::kWide},
      {{0xFF, 0xFE}, 1500, CP_UNDEFINED, L"", OdDgStoredTextForm::kWide},
      {{0xFF}, 3, CP_UNDEFINED, L"\u00FF", OdDgStoredTextForm::kPlain8Bit},
      {{0xFF, 0xFD, 0x41, 0x00}, 1500, CP_UNDEFINED, L"A", OdDgStoredTextForm::kMappedWide},
      {{0xFF, 0xFD, 0x2C, 0x67}, 600, CP_UNDEFINED, L"\u672C", OdDgStoredTextForm::kMappedWide},
      // A surrogate pair comes back as one character.
      {{0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}, 1500, CP_UNDEFINED, L"\U0001F600", OdDgStoredTextForm::kWide},
      {{0xFF, 0x41}, 3, CP_UNDEFINED, L"\u00FF\u0041", OdDgStoredTextForm::kPlain8Bit},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "font " << c.font << " bytes " << c.bytes.size());
    EXPECT_EQ(c.form, odDgStoredTextForm(c.bytes.data(), c.bytes.size()));
    EXPECT_EQ(OdString(c.text), decode(c.bytes, c.font, c.cp));
  }
  EXPECT_TRUE(odDgDecodeStoredText(nullptr, 0, 3, CP_UNDEFINED).isEmpty());
}

TEST(StoredText, FontAndCharactersChooseTheForm)
{
  // Resource and SHX fonts: plain bytes while the code page holds every
  // character, else the mapped wide form.
  EXPECT_TRUE(encode(L"", 127).empty());
  EXPECT_EQ((std::vector<OdUInt8>{0x61, 0x62, 0x63}), encode(L"abc", 127));
  EXPECT_EQ((std::vector<OdUInt8>{0xE9}), encode(L"\u00E9", 600, CP_ANSI_1252));
  EXPECT_EQ((std::vector<OdUInt8>{0xFF, 0xFD, 0x16, 0x04}), encode(L"\u0416", 600, CP_ANSI_1252));
  // TrueType fonts: the marked form below 256, the wide form above.
  EXPECT_EQ((std::vector<OdUInt8>{0xFF, 0xFE, 0x01, 0x00}), encode(L"", 1024));
  EXPECT_EQ((std::vector<OdUInt8>{0xFF, 0xFE, 0x01, 0x00, 0x61, 0x62, 0x63}), encode(L"abc", 1500));
  EXPECT_EQ((std::vector<OdUInt8>{0xFF, 0xFE, 0x61, 0x00, 0x16, 0x04}), encode(L"a\u0416", 1500));
}

TEST(StoredText, WhatIsWrittenReadsBackWhole)
{
  const wchar_t* texts[] = {L"plain", L"\u00E9t\u00E9", L"\u0416\u0418\u0412", L"\u672C\u65E5", L"a\U0001F600b",
                            L"\u00FF\u00FE"};
  const OdUInt32 fonts[] = {3, 127, 600, 1024, 1500};
  const OdCodePageId pages[] = {CP_UNDEFINED, CP_ANSI_1252, CP_ANSI_1251};
  for (const wchar_t* t : texts)
    for (OdUInt32 font : fonts)
      for (OdCodePageId cp : pages)
      {
        SCOPED_TRACE(testing::Message() << "font " << font << " page " << int(cp));
        const std::vector<OdUInt8> bytes = encode(t, font, cp);
        EXPECT_EQ(OdString(t), decode(bytes, font, cp));
      }
}

TEST(StoredText, ATextTooLongForTheRecordIsRefusedWhole)
{
  // 32767 wide characters need 65536 bytes with their mark: one too many.
  const OdString tooLong(std::wstring(32767, L'\u0416').c_str());
  std::vector<OdUInt8> out{1, 2, 3};
  EXPECT_EQ(eInvalidInput, odDgEncodeStoredText(tooLong, 1500, CP_UNDEFINED, out));
  EXPECT_EQ((std::vector<OdUInt8>{1, 2, 3}), out);
  const OdString fits(std::wstring(32766, L'\u0416').c_str());
  ASSERT_EQ(eOk, odDgEncodeStoredText(fits, 1500, CP_UNDEFINED, out));
  EXPECT_EQ(65534u, out.size());
  const OdString plain(std::wstring(65536, L'a').c_str());
  EXPECT_EQ(eInvalidInput, odDgEncodeStoredText(plain, 127, CP_UNDEFINED, out));
}

TEST(StoredText, AWideFormReadStaysWide)
{
  std::vector<OdUInt8> out;
  ASSERT_EQ(eOk, odDgEncodeStoredText(L"ab", 1500, CP_UNDEFINED, OdDgStoredTextForm::kWide, out));
  EXPECT_EQ((std::vector<OdUInt8>{0xFF, 0xFE, 0x61, 0x00, 0x62, 0x00}), out);
  ASSERT_EQ(eOk, odDgEncodeStoredText(L"ab", 127, CP_UNDEFINED, OdDgStoredTextForm::kMappedWide, out));
  EXPECT_EQ((std::vector<OdUInt8>{0xFF, 0xFD, 0x61, 0x00, 0x62, 0x00}), out);
  // An 8-bit form read gives way where the characters need more.
  ASSERT_EQ(eOk, odDgEncodeStoredText(L"a\u0416", 1500, CP_UNDEFINED, OdDgStoredTextForm::kMarked8Bit, out));
  EXPECT_EQ((std::vector<OdUInt8>{0xFF, 0xFE, 0x61, 0x00, 0x16, 0x04}), out);
}

TEST(StoredText, BigFontCodesMapThroughTheirCodePage)
{
  // The character U+3042 is 0x82A0 in the Japanese double-byte page.
  const std::vector<OdUInt8> stored{0xFF, 0xFD, 0x41, 0x00, 0xA0, 0x82, 0x42, 0x00};
  const OdString mapped = odDgDecodeBigFontCodes(stored.data(), stored.size(), nullptr, CP_ANSI_932);
  EXPECT_EQ(OdString(L"A\u3042B"), mapped);
  EXPECT_EQ((std::vector<OdUInt16>{0x41, 0x82A0, 0x42}), odDgEncodeBigFontCodes(mapped, nullptr, CP_ANSI_932));
  // A code the font draws itself stays as it is, both ways.
  auto has = [](OdUInt32 c) { return c == 0x82A0 || c == 0x3042; };
  EXPECT_EQ(OdString(L"A\u82A0B"), odDgDecodeBigFontCodes(stored.data(), stored.size(), has, CP_ANSI_932));
  EXPECT_EQ((std::vector<OdUInt16>{0x41, 0x3042, 0x42}), odDgEncodeBigFontCodes(L"A\u3042B", has, CP_ANSI_932));
  // Codes the page does not know, and pages without double bytes, keep
  // the code; an odd last byte is ignored.
  const std::vector<OdUInt8> odd{0xFF, 0xFD, 0xFF, 0xFF, 0x41};
  EXPECT_EQ(OdString(L"\uFFFF"), odDgDecodeBigFontCodes(odd.data(), odd.size(), nullptr, CP_ANSI_932));
  EXPECT_TRUE(odDgDecodeBigFontCodes(nullptr, 0, nullptr, CP_ANSI_932).isEmpty());
}

TEST(StoredText, OnlyTheMappedWideFormGoesThroughABigFontMapping)
{
  OdDgBigFontMapping japanese;
  japanese.codePage = CP_ANSI_932;
  const OdDgBigFontMapping none;
  struct Case
  {
    std::vector<OdUInt8> bytes;
    const OdDgBigFontMapping* mapping;
    const wchar_t* text;
  } cases[] = {
      {{0xFF, 0xFD, 0x41, 0x00, 0xA0, 0x82}, &japanese, L"A\u3042"},
      {{0xFF, 0xFD, 0x41, 0x00, 0xA0, 0x82}, &none, L"A\x82A0"},
      {{0xFF, 0xFD, 0x41, 0x00, 0xA0, 0x82}, nullptr, L"A\x82A0"},
      // The wide form holds characters, never big-font codes.
      {{0xFF, 0xFE, 0x41, 0x00, 0xA0, 0x82}, &japanese, L"A\x82A0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OdString(c.text), odDgDecodeStoredText(c.bytes.data(), c.bytes.size(), 600, CP_UNDEFINED, c.mapping))
        << c.text;

  // Writing: a text an SHX font cannot hold in one byte a character takes
  // the mapped form with the page's codes, and reads back whole.
  std::vector<OdUInt8> out;
  ASSERT_EQ(eOk, odDgEncodeStoredText(L"A\u3042", 600, CP_UNDEFINED, out, &japanese));
  EXPECT_EQ((std::vector<OdUInt8>{0xFF, 0xFD, 0x41, 0x00, 0xA0, 0x82}), out);
  EXPECT_EQ(OdString(L"A\u3042"), odDgDecodeStoredText(out.data(), out.size(), 600, CP_UNDEFINED, &japanese));
  ASSERT_EQ(eOk, odDgEncodeStoredText(L"A\u3042", 600, CP_UNDEFINED, OdDgStoredTextForm::kMappedWide, out, &japanese));
  EXPECT_EQ((std::vector<OdUInt8>{0xFF, 0xFD, 0x41, 0x00, 0xA0, 0x82}), out);
  // TrueType fonts never take the mapped form.
  ASSERT_EQ(eOk, odDgEncodeStoredText(L"A\u3042", 1500, CP_UNDEFINED, out, &japanese));
  EXPECT_EQ((std::vector<OdUInt8>{0xFF, 0xFE, 0x41, 0x00, 0x42, 0x30}), out);
}

#include "TextElementFixtures.h"
#include "module/DgModule.h"

namespace
{
// The stored text of a 2D record's fields: its byte count and its bytes.
std::vector<OdUInt8> storedText(const std::vector<OdUInt8>& fields)
{
  const std::size_t count = fields[6] | (fields[7] << 8);
  return std::vector<OdUInt8>(fields.begin() + 66, fields.begin() + 66 + count);
}

// A 2D text read from a file: the string stored as the font `writtenWith`
// stores it, under the font number `readAs`.
OdDgTextRecord readText(const OdString& text, OdUInt32 writtenWith, OdUInt32 readAs)
{
  OdDgTextRecord fields = dgtext::textFields(L"");
  fields.setFontEntryId(writtenWith);
  EXPECT_EQ(eOk, fields.setText(text));
  std::vector<OdUInt8> r = dgtext::recordOf(17, fields, 0x51);
  for (int i = 0; i < 4; ++i)
    r[OdDgTextRecord::kFieldsAt + i] = static_cast<OdUInt8>(readAs >> (8 * i));
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdSmartPtr<OdDgText2d> e = OdDgText2d::createObject();
  e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  OdDgTextRecord read;
  EXPECT_TRUE(read.read(*e));
  return read;
}
class StoredTextRecord : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST_F(StoredTextRecord, ANewOrChangedTextTakesTheFormOfItsFontAndTheTextAsReadKeepsItsBytes)
{
  const std::vector<OdUInt8> plain{0x61, 0x62, 0x63};
  const std::vector<OdUInt8> marked{0xFF, 0xFE, 0x01, 0x00, 0x61, 0x62, 0x63};
  // A new text of a TrueType font number.
  OdDgTextRecord fresh = OdDgTextRecord::newRecord(false);
  fresh.setFontEntryId(1024);
  EXPECT_EQ((std::vector<OdUInt8>{0xFF, 0xFE, 0x01, 0x00}), storedText(fresh.toBytes()));
  fresh.setFontEntryId(1500);
  ASSERT_EQ(eOk, fresh.setText(L"abc"));
  EXPECT_EQ(marked, storedText(fresh.toBytes()));
  ASSERT_EQ(eOk, fresh.setText(L"a\u0416"));
  EXPECT_EQ((std::vector<OdUInt8>{0xFF, 0xFE, 0x61, 0x00, 0x16, 0x04}), storedText(fresh.toBytes()));

  // Read in plain bytes under a font number of 1024 and above: kept while
  // neither the string nor the font changes, the same string set again
  // included.
  OdDgTextRecord read = readText(L"abc", 127, 1500);
  ASSERT_EQ(OdString(L"abc"), read.getText());
  EXPECT_EQ(plain, storedText(read.toBytes()));
  ASSERT_EQ(eOk, read.setText(L"abc"));
  EXPECT_EQ(plain, storedText(read.toBytes()));
  // Another string, or another font, is stored as the font calls for.
  OdDgTextRecord changed = read;
  ASSERT_EQ(eOk, changed.setText(L"abd"));
  EXPECT_EQ((std::vector<OdUInt8>{0xFF, 0xFE, 0x01, 0x00, 0x61, 0x62, 0x64}), storedText(changed.toBytes()));
  OdDgTextRecord refont = read;
  refont.setFontEntryId(1600);
  EXPECT_EQ(marked, storedText(refont.toBytes()));
  // A wide form read under a resource font number stays while the string
  // does, and gives way to the plain form once it changes.
  OdDgTextRecord wide = readText(L"ab", 1500, 127);
  ASSERT_EQ(OdDgStoredTextForm::kMarked8Bit, wide.readForm());
  wide = readText(L"a\u0416", 1500, 127);
  ASSERT_EQ(OdDgStoredTextForm::kWide, wide.readForm());
  EXPECT_EQ((std::vector<OdUInt8>{0xFF, 0xFE, 0x61, 0x00, 0x16, 0x04}), storedText(wide.toBytes()));
  ASSERT_EQ(eOk, wide.setText(L"xy"));
  EXPECT_EQ((std::vector<OdUInt8>{0x78, 0x79}), storedText(wide.toBytes()));
}

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "text/DgTextTableClasses.h"
#include "OdMemoryStream.h"
#include "storage/DgFiler.h"

// A text that names no code page of its own reads and writes its 8-bit
// forms in the page the platform gives its font's name: the Shift-JIS
// bytes of a text in a Japanese big font are its characters.
TEST_F(StoredTextRecord, AnEightBitTextWithoutItsOwnCodePageTakesThePageOfItsFontsName)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  ASSERT_GT(db->numModels(), 0u);
  OdDgModel* model = db->modelAt(0);
  const auto font = [&](const char* name) {
    OdDgFontTableRecordPtr f = OdDgFontTableRecord::createObject();
    f->setName(OdString(name));
    f->setType(1);
    db->getFontTable(kDgOpenForWrite)->add(f.get());
    return f->getNumber();
  };
  const OdUInt32 big = font("bigfont");
  const OdUInt32 plainShx = font("romans");
  ASSERT_GT(big, 255u);
  ASSERT_GT(plainShx, 255u);
  // The plain form: one byte for 'A', two for U+3042 in page 932.
  const std::vector<OdUInt8> sjis{0x41, 0x82, 0xA0};
  const auto textIn = [&](OdUInt32 number) {
    // Written as three plain bytes, which then become those above.
    OdDgTextRecord fields = dgtext::textFields(L"");
    fields.setFontEntryId(127);
    EXPECT_EQ(eOk, fields.setText(L"abc"));
    std::vector<OdUInt8> r = dgtext::recordOf(17, fields, 0);
    EXPECT_EQ((std::vector<OdUInt8>{0x61, 0x62, 0x63}), storedText(fields.toBytes()));
    std::copy(sjis.begin(), sjis.end(), r.begin() + OdDgTextRecord::kFieldsAt + 66);
    for (int i = 0; i < 4; ++i)
      r[OdDgTextRecord::kFieldsAt + i] = static_cast<OdUInt8>(number >> (8 * i));
    OdDgRecordKey key;
    key.read(r.data(), r.size(), 0);
    OdSmartPtr<OdDgText2d> e = OdDgText2d::createObject();
    e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
    model->graphicElementIds().push_back(db->addElement(e.get(), 0, model->elementId()));
    return e;
  };
  OdSmartPtr<OdDgText2d> japanese = textIn(big);
  EXPECT_EQ(OdString(L"A\u3042"), japanese->getText());
  // Another font name gives no page: the bytes read as no page reads them.
  OdSmartPtr<OdDgText2d> latin = textIn(plainShx);
  EXPECT_EQ(odDgDecodeStoredText(sjis.data(), sjis.size(), plainShx, CP_UNDEFINED), latin->getText());
  EXPECT_NE(OdString(L"A\u3042"), latin->getText());
  // A new string in the big font is written in its page, one byte for
  // each character where the page has one (half-width katakana).
  japanese->setOpenMode(kDgForWrite);
  ASSERT_EQ(eOk, japanese->setText(L"A\uFF71"));
  EXPECT_EQ(OdString(L"A\uFF71"), japanese->getText());
  OdDgTextRecord stored;
  ASSERT_TRUE(stored.read(*japanese));
  EXPECT_EQ((std::vector<OdUInt8>{0x41, 0xB1}), stored.getStoredTextBytes());
}

// The fields an element stores are the ones the filer writes: what
// follows the text as read (its padding byte) and a value that is no number
// come back as they were, and a changed length pads with a zero.
TEST_F(StoredTextRecord, AnElementsTextFieldsAreStoredAsTheFilerWritesThem)
{
  OdDgTextRecord fields = dgtext::textFields(L"");
  fields.setFontEntryId(127);
  ASSERT_EQ(eOk, fields.setText(L"abc"));
  std::vector<OdUInt8> r = dgtext::recordOf(17, fields, 0x51);
  // 66 fixed bytes and 3 of text: one byte to the word, here not a zero.
  ASSERT_EQ(OdDgTextRecord::kFieldsAt + 70, r.size());
  r.back() = 0x5A;
  // The text width (after font, justification, count and two multipliers).
  const std::size_t widthAt = OdDgTextRecord::kFieldsAt + 4 + 2 + 2 + 8 + 8;
  const double notANumber = std::nan("");
  std::memcpy(&r[widthAt], &notANumber, 8);
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdSmartPtr<OdDgText2d> e = OdDgText2d::createObject();
  e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  OdDgTextRecord read;
  ASSERT_TRUE(read.read(*e));
  const auto throughFiler = [](OdDgTextRecord record) {
    OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
    OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), nullptr);
    record.writeFields(*filer);
    std::vector<OdUInt8> out(static_cast<std::size_t>(stream->length()));
    stream->seek(0, OdDb::kSeekFromStart);
    stream->getBytes(out.data(), out.size());
    return out;
  };
  const std::vector<OdUInt8> stored(r.begin() + OdDgTextRecord::kFieldsAt, r.end());
  EXPECT_EQ(stored, throughFiler(read));
  EXPECT_EQ(stored, read.toBytes());
  // Another length ends on a word with a zero.
  OdDgTextRecord longer = read;
  ASSERT_EQ(eOk, longer.setText(L"abcde"));
  const std::vector<OdUInt8> out = longer.toBytes();
  EXPECT_EQ(throughFiler(longer), out);
  ASSERT_EQ(72u, out.size());
  EXPECT_EQ(0, out.back());
}
