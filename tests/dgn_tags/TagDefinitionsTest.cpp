// Tag definitions: their defaults and typed values, the tag string form,
// the extra text, the block kinds and the XML document's two stored forms.
#include <gtest/gtest.h>

#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "record/DgChunk.h"
#include "tags/DgTagDefinitions.h"
#include "OdAnsiString.h"
#include "OdByteReader.h"
#include "OdError.h"

namespace
{
using dbtest::codeOf;
using Bytes = std::vector<OdUInt8>;

class TagDefinitions : public dbtest::FreshDatabase
{
};

TEST_F(TagDefinitions, NewDefinitionsHoldTheDefaultsOfTheirType)
{
  OdDgTagDefinitionPtr s = OdDgTagDefinition::createObject(kDgTagString, 4, L"name");
  EXPECT_EQ(s->getType(), kDgTagString);
  EXPECT_EQ(s->getId(), 4);
  EXPECT_EQ(s->getName(), OdString(L"name"));
  EXPECT_TRUE(s->getPrompt().isEmpty());
  EXPECT_TRUE(s->getString().isEmpty());
  EXPECT_TRUE(s->isDisplayed());
  EXPECT_FALSE(s->getFlag02());
  EXPECT_FALSE(s->isConfirm());
  EXPECT_TRUE(s->getFlag08Clear());
  // An empty extra text is one zero byte, not an empty array: the terminator belongs to the stored
  // value.
  EXPECT_EQ(s->getExtraText(), Bytes{0});
  EXPECT_EQ(OdDgTagDefinition::createObject(kDgTagShort, 0, L"a")->getShort(), 0);
  EXPECT_EQ(OdDgTagDefinition::createObject(kDgTagInt32, 0, L"a")->getInt(), 0);
  EXPECT_EQ(OdDgTagDefinition::createObject(kDgTagDouble, 0, L"a")->getDouble(), 0.0);
  EXPECT_EQ(OdDgTagDefinition::createObject(kDgTagBinary, 0, L"a")->getBinarySize(), 0u);
}

TEST_F(TagDefinitions, AnAccessorOfAnotherTypeIsRefusedAndChangesNothing)
{
  // The definition is a short, so the cases below go through the getters and setters of the four
  // other types. The value -3 is neither the default 0 nor the 1 that the setters pass, so a
  // refused call that still wrote something would show.
  OdDgTagDefinitionPtr d = OdDgTagDefinition::createObject(kDgTagShort, 0, L"n");
  d->setShort(-3);
  const struct
  {
    std::function<void()> call;
  } cases[] = {
    {[&] { d->getInt(); }},        {[&] { d->setInt(1); }},        {[&] { d->getString(); }},
    {[&] { d->setString(L"x"); }}, {[&] { d->getDouble(); }},      {[&] { d->setDouble(1); }},
    {[&] { d->getBinarySize(); }}, {[&] { d->setBinaryData({1}); }},
  };
  for (const auto& c : cases)
    EXPECT_EQ(codeOf(c.call), eInvalidInput);
  EXPECT_EQ(d->getShort(), -3);
}

TEST_F(TagDefinitions, ValueLengthCountsCharactersOrBytesOnly)
{
  OdDgTagDefinitionPtr s = OdDgTagDefinition::createObject(kDgTagString, 0, L"n");
  s->setString(L"abc");
  // The terminator is not counted: "abc" gives 3, though its stored form takes a fourth byte.
  EXPECT_EQ(s->getStoredValueLength(), 3u);
  OdDgTagDefinitionPtr b = OdDgTagDefinition::createObject(kDgTagBinary, 0, L"n");
  b->setBinaryData({1, 2, 3, 4, 5});
  EXPECT_EQ(b->getStoredValueLength(), 5u);
  // The two bytes already in the array must be gone afterwards: getBinaryData replaces the content
  // and does not append to it.
  Bytes out{9, 9};
  b->getBinaryData(out);
  EXPECT_EQ(out, (Bytes{1, 2, 3, 4, 5}));
  EXPECT_EQ(OdDgTagDefinition::createObject(kDgTagDouble, 0, L"n")->getStoredValueLength(), 0u);
  // Longer than the length word holds: refused.
  EXPECT_EQ(codeOf([&] { b->setBinaryData(Bytes(0x8000, 1)); }), eInvalidInput);
  // 0x8000 is 32768 bytes, one more than a signed 16-bit number can hold. The refused call leaves
  // the five bytes set before.
  EXPECT_EQ(b->getBinarySize(), 5u);
}

TEST_F(TagDefinitions, TagStringsAreNarrowUnlessACharacterNeedsSixteenBits)
{
  const struct
  {
    const wchar_t* text;
    // The narrow form is one byte a character and a zero byte. One character above 0xFF turns the
    // whole text wide: the mark FF FD, then units of two bytes, low byte first, and a two-byte
    // zero. For U+1F600 the offset 0xF600 splits into 0x3D and 0x200, giving the units D83D and
    // DE00, stored as 3D D8 00 DE.
    Bytes stored;
  } cases[] = {
    {L"", {0}},
    {L"ab", {'a', 'b', 0}},
    {L"\u00e9", {0xE9, 0}},
    {L"a\u0100", {0xFF, 0xFD, 'a', 0, 0x00, 0x01, 0, 0}},
    // Above U+FFFF: a surrogate pair.
    {L"\U0001F600", {0xFF, 0xFD, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}},
  };
  for (const auto& c : cases)
  {
    Bytes out;
    odDgWriteTagString(out, c.text);
    EXPECT_EQ(out, c.stored) << OdAnsiString(OdString(c.text)).c_str();
    OdByteReader in(out.data(), out.size());
    EXPECT_EQ(odDgReadTagString(in), OdString(c.text));
    // Reading must use up the terminator as well, or whatever follows the text in a record would
    // be read from the wrong place.
    EXPECT_TRUE(in.atEnd());
  }
}

// Sixteen-bit units: a high surrogate followed by a low one is one
// character; any other unit, a lone or reversed surrogate among them, is
// one character as it stands; a zero unit ends the text.
TEST_F(TagDefinitions, TagUnitsPairSurrogatesAndKeepLoneOnes)
{
  const struct
  {
    std::vector<OdUInt16> units;
    std::wstring text;
  } cases[] = {
    {{}, L""},
    {{'a', 'b'}, L"ab"},
    {{0xD83D, 0xDE00, 'x'}, L"\U0001F600x"},
    {{0xDE00, 'x'}, std::wstring(1, OdChar(0xDE00)) + L"x"},                // low first: kept
    {{'x', 0xD83D}, std::wstring(L"x") + OdChar(0xD83D)},                   // high last: kept
    {{0xD83D, 0xDE00, 0xDE01}, std::wstring(L"\U0001F600") + OdChar(0xDE01)}, // a pair takes one low only
    {{0xD83D, 0xD83D, 0xDE00}, std::wstring(1, OdChar(0xD83D)) + L"\U0001F600"},
    {{'a', 0, 'b'}, L"a"},
  };
  for (const auto& c : cases)
  {
    Bytes bytes;
    for (OdUInt16 u : c.units)
    {
      bytes.push_back(static_cast<OdUInt8>(u & 0xFF));
      bytes.push_back(static_cast<OdUInt8>(u >> 8));
    }
    // The length passed is a count of units, half the number of bytes.
    EXPECT_EQ(odDgTagUnitsText(bytes.data(), c.units.size()), OdString(c.text)) << c.units.size();
  }
}

// Long texts are read in blocks of units: a pair, a lone surrogate or a
// zero unit at a block's edge, inside a later block or at the very end
// reads as it does anywhere in a short text.
TEST_F(TagDefinitions, TagUnitsReadTheSameAcrossBlockEdges)
{
  const struct
  {
    // The counts put the middle at or next to multiples of 256. With 255 in front, the high
    // surrogate is unit 255 and the low one unit 256, so the pair can only be joined across the
    // edge. With 767 in front, a lone high surrogate is the last unit of a block and of the text,
    // with nothing left to pair it with.
    std::size_t before;   // plain units in front
    std::vector<OdUInt16> middle;
    std::size_t after;    // plain units behind
    std::wstring text;    // what the middle reads as
    bool endsThere;       // the middle holds a zero unit: nothing after it
  } cases[] = {
    {0, {0xD83D, 0xDE00}, 600, L"\U0001F600", false},
    {254, {0xD83D, 0xDE00}, 5, L"\U0001F600", false},
    {255, {0xD83D, 0xDE00}, 5, L"\U0001F600", false},  // the pair straddles the edge
    {256, {0xD83D, 0xDE00}, 256, L"\U0001F600", false},
    {700, {0xD83D, 0xDE00}, 0, L"\U0001F600", false},
    {511, {0xDE00}, 1, std::wstring(1, OdChar(0xDE00)), false},
    {767, {0xD83D}, 0, std::wstring(1, OdChar(0xD83D)), false},
    {512, {'x', 0}, 300, L"x", true},
    {255, {0}, 300, L"", true},
    {1024, {}, 0, L"", false},
    {1000, {}, 0, L"", false},
  };
  for (const auto& c : cases)
  {
    std::vector<OdUInt16> units(c.before, 'a');
    units.insert(units.end(), c.middle.begin(), c.middle.end());
    // The units behind differ from the 'a' in front, and their two bytes differ from each other,
    // so lost, shifted or byte-swapped units change the result.
    units.insert(units.end(), c.after, OdUInt16(0x4E2D));
    Bytes bytes;
    for (OdUInt16 u : units)
    {
      bytes.push_back(static_cast<OdUInt8>(u & 0xFF));
      bytes.push_back(static_cast<OdUInt8>(u >> 8));
    }
    std::wstring expected = std::wstring(c.before, L'a') + c.text;
    // After a zero unit nothing may follow: 512 units, 'x' and a zero give 513 characters, and the
    // 300 units behind are dropped.
    if (!c.endsThere)
      expected += std::wstring(c.after, OdChar(0x4E2D));
    const OdString got = odDgTagUnitsText(bytes.data(), units.size());
    EXPECT_EQ(got, OdString(expected)) << c.before << " " << c.middle.size() << " " << c.after;
    EXPECT_EQ(got.getLength(), static_cast<int>(expected.size())) << c.before;
  }
}

TEST_F(TagDefinitions, TagStringsReadEveryMarkedForm)
{
  const struct
  {
    Bytes stored;
    const wchar_t* text;
    // Where the reader must stand afterwards: just behind the terminator, before the trailing
    // byte. The FF F1 form has a four-byte head, so "ab" ends at 4 + 2 + 1 = 7; the FF FE form has
    // a two-byte mark and wide units, so it ends at 2 + 4 + 2 = 8. An FF that no known mark byte
    // follows is an ordinary character.
    std::size_t end;
  } cases[] = {
    {{0xFF, 0xF1, 0x01, 0x00, 'a', 'b', 0, 'z'}, L"ab", 7},
    {{0xFF, 0xFE, 'a', 0, 'b', 0, 0, 0, 'z'}, L"ab", 8},
    {{0xFF, 0xFD, 0x00, 0x01, 0, 0}, L"\u0100", 6},
    {{0xFF, 0x41, 0}, L"\u00ffA", 3},
    {{0, 'x'}, L"", 1},
  };
  for (const auto& c : cases)
  {
    OdByteReader in(c.stored.data(), c.stored.size());
    EXPECT_EQ(odDgReadTagString(in), OdString(c.text));
    EXPECT_EQ(in.tell(), c.end);
  }
  // A text without its terminator ends the record, not the program.
  const Bytes open{'a', 'b'};
  OdByteReader in(open.data(), open.size());
  // Only a failure is required here; which error code it carries is left open.
  EXPECT_NE(codeOf([&] { odDgReadTagString(in); }), eOk);
}

TEST_F(TagDefinitions, ExtraTextIsKeptWithItsTerminator)
{
  const struct
  {
    Bytes stored;
    // The length includes mark and terminator. Behind FF FE or FF FD the end is a zero unit of two
    // bytes, so the single zero after 0x41 does not end the third text: 2 + 2 + 2 = 6. An FD
    // without FF before it marks nothing, and the second text ends at its first zero byte.
    std::size_t length;
  } cases[] = {
    {{0, 7}, 1},
    {{0x41, 0xFD, 0x42, 0, 7}, 4},
    {{0xFF, 0xFE, 0x41, 0x00, 0x00, 0x00, 7}, 6},
    {{0xFF, 0xFD, 0x00, 0x00, 7}, 4},
    {{0x41, 0, 7}, 2},
  };
  for (const auto& c : cases)
  {
    OdByteReader in(c.stored.data(), c.stored.size());
    const Bytes text = odDgReadTagExtraText(in);
    EXPECT_EQ(text, Bytes(c.stored.begin(), c.stored.begin() + c.length));
    EXPECT_EQ(in.tell(), c.length);
  }
}

TEST_F(TagDefinitions, AnEntryWritesAndReadsItsFlagsAndDefault)
{
  OdDgTagDefinitionPtr d = OdDgTagDefinition::createObject(kDgTagString, 2, L"date");
  d->setPrompt(L"Date Created:");
  d->setString(L"today");
  // Each of the four flags is set to the opposite of its default, so one that is not written or
  // not read back would return to the default and be noticed.
  d->setDisplayed(false);
  d->setFlag02(true);
  d->setConfirm(true);
  d->setFlag08Clear(false);
  d->setExtraText({0x41, 0x42, 0});
  Bytes out;
  d->writeEntry(out);
  OdByteReader in(out.data(), out.size());
  OdDgTagDefinitionPtr back = OdDgTagDefinition::readEntry(in);
  EXPECT_TRUE(in.atEnd());
  EXPECT_EQ(back->getId(), 2);
  EXPECT_EQ(back->getName(), OdString(L"date"));
  EXPECT_EQ(back->getPrompt(), OdString(L"Date Created:"));
  EXPECT_EQ(back->getString(), OdString(L"today"));
  EXPECT_FALSE(back->isDisplayed());
  EXPECT_TRUE(back->getFlag02());
  EXPECT_TRUE(back->isConfirm());
  EXPECT_FALSE(back->getFlag08Clear());
  EXPECT_EQ(back->getExtraText(), (Bytes{0x41, 0x42, 0}));
  Bytes again;
  back->writeEntry(again);
  // Writing the entry again compares all of its bytes, including those that no getter above looks
  // at.
  EXPECT_EQ(again, out);
  // The flags word: 0x01 not displayed, 0x02, 0x04 confirm, 0x08 inverted.
  const std::size_t flagsAt = 5 + 2 + 14 + 2 + 2;
  // The offset is 25: the name with its terminator takes 5 bytes, the id 2, the prompt with its
  // terminator 14, and 4 more come before the flags. All four bits are set, the last because
  // getFlag08Clear is false.
  EXPECT_EQ(out[flagsAt], 0x0F);
}

TEST_F(TagDefinitions, AnEntryOfAnUnknownTypeIsRefused)
{
  Bytes out;
  OdDgTagDefinition::createObject(kDgTagShort, 0, L"a")->writeEntry(out);
  // The type follows the name "a" with its terminator (2 bytes), the id (2) and the empty prompt
  // (1), so its first byte is at 5.
  out[2 + 2 + 1] = 9;
  OdByteReader in(out.data(), out.size());
  EXPECT_EQ(codeOf([&] { OdDgTagDefinition::readEntry(in); }), eDwgObjectImproperlyRead);
}

TEST_F(TagDefinitions, TheKindsAreFourClassesNoneMadeByName)
{
  const struct
  {
    OdRxClass* cls;
    const char* name;
  } cases[] = {
    {OdDgTagDefinition::desc(), "OdDgTagDefinition"},
    {OdDgTagDefinitionDgnStore::desc(), "OdDgTagDefinitionDgnStore"},
    {OdDgTagDefinitionDgnOle::desc(), "OdDgTagDefinitionDgnOle"},
    {OdDgTagDefinitionXml::desc(), "OdDgTagDefinitionXml"},
  };
  for (const auto& c : cases)
  {
    ASSERT_NE(c.cls, nullptr) << c.name;
    EXPECT_EQ(OdAnsiString(c.cls->name()), OdAnsiString(c.name));
    // Each kind derives directly from OdRxObject, so none of them passes isKindOf for another, as
    // the OLE object shows below.
    EXPECT_EQ(c.cls->myParent(), OdRxObject::desc());
    // Without a registered constructor, create() through the class is refused; instances come from
    // each class's own createObject.
    EXPECT_EQ(c.cls->constructor(), nullptr);
    EXPECT_EQ(codeOf([&] { c.cls->create(); }), eNotApplicable);
  }
  OdDgTagDefinitionDgnOlePtr ole = OdDgTagDefinitionDgnOle::createObject();
  EXPECT_TRUE(ole->isKindOf(OdDgTagDefinitionDgnOle::desc()));
  EXPECT_FALSE(ole->isKindOf(OdDgTagDefinitionDgnStore::desc()));
  ole->setOleData(std::make_shared<const Bytes>(Bytes{1, 2, 3}));
  EXPECT_EQ(ole->getDataSize(), 3u);
  EXPECT_EQ(ole->getData(), ole->getOleData());
  OdDgTagDefinitionDgnStorePtr store = OdDgTagDefinitionDgnStore::createObject();
  EXPECT_EQ(store->getDataSize(), 0u);
  store->setData(Bytes{4, 5});
  EXPECT_EQ(*store->getData(), (Bytes{4, 5}));
}

Bytes xmlBytes(const OdString& text, const Bytes& leading, bool compressed)
{
  OdDgTagDefinitionXmlPtr x = OdDgTagDefinitionXml::createObject();
  x->setXmlText(text);
  // With no leading bytes the setter is not called at all, so the object is written as it was
  // created.
  if (!leading.empty())
    x->setLeadingData(std::make_shared<const Bytes>(leading));
  x->setCompressed(compressed);
  Bytes out;
  x->writeToBytes(out);
  return out;
}

TEST_F(TagDefinitions, ThePlainXmlFormCountsItsTerminatorOnce)
{
  const Bytes empty = xmlBytes(OdString(), {7, 8, 9}, false);
  // Three leading bytes, a 20-byte head and the two-byte terminator of the empty text: 25 in all.
  EXPECT_EQ(empty.size(), 3u + 22u);
  const Bytes two = xmlBytes(L"<a", {}, false);
  // Five four-byte numbers, low byte first, precede the text. The first is the form, 1 for plain;
  // the second the total size, 20 + 6 = 26; the fourth the length of the leading data; the fifth
  // the text's size, two characters and the terminator at two bytes each, 6.
  const Bytes expected{1, 0, 0, 0, 26, 0, 0, 0, 18, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, '<', 0, 'a', 0, 0, 0};
  EXPECT_EQ(two, expected);
  OdDgTagDefinitionXmlPtr back = OdDgTagDefinitionXml::createObject();
  back->readFromBytes(two);
  EXPECT_EQ(back->getXmlText(), OdString(L"<a"));
  EXPECT_FALSE(back->isCompressed());
  Bytes again;
  back->writeToBytes(again);
  EXPECT_EQ(again, two);
}

TEST_F(TagDefinitions, TheCompressedXmlFormReadsBackCompressed)
{
  const Bytes packed = xmlBytes(L"<doc/>", {1, 2}, true);
  // Form 2 is the compressed one. Its size field still counts the text unpacked: six characters
  // and a terminator are 14 bytes, and with 2 leading bytes and 20 more that makes 36.
  EXPECT_EQ(packed[0], 2);
  // Total size: L + B + 20 with B the text and its terminator.
  EXPECT_EQ(packed[4], 2 + 14 + 20);
  OdDgTagDefinitionXmlPtr back = OdDgTagDefinitionXml::createObject();
  back->readFromBytes(packed);
  EXPECT_TRUE(back->isCompressed());
  EXPECT_EQ(back->getXmlText(), OdString(L"<doc/>"));
  EXPECT_EQ(*back->getLeadingData(), (Bytes{1, 2}));
  Bytes again;
  back->writeToBytes(again);
  // Only the form and the text are compared after the second writing, not the packed bytes as in
  // the plain form's test.
  EXPECT_EQ(again[0], 2);
  back->readFromBytes(again);
  EXPECT_EQ(back->getXmlText(), OdString(L"<doc/>"));
}

TEST_F(TagDefinitions, AnXmlTextSizePastTheEndCountsTheBytesPresent)
{
  Bytes plain = xmlBytes(L"abc", {}, false);
  plain[16] = 0xFF;   // text size far past the end
  // This cuts off the two-byte terminator as well, leaving six bytes for "abc": the text has to
  // end where the data ends, without a zero unit.
  plain.resize(plain.size() - 2);
  OdDgTagDefinitionXmlPtr back = OdDgTagDefinitionXml::createObject();
  back->readFromBytes(plain);
  EXPECT_EQ(back->getXmlText(), OdString(L"abc"));
}

TEST_F(TagDefinitions, DamagedXmlFormsAreRefusedAndChangeNothing)
{
  OdDgTagDefinitionXmlPtr x = OdDgTagDefinitionXml::createObject();
  x->setXmlText(L"kept");
  Bytes lying = xmlBytes(L"0123456789", {}, true);
  // The ten characters and their terminator take 22 bytes unpacked, so the true size is 42.
  lying[4] = 12;   // states a smaller inner block than the stream holds
  Bytes cut = xmlBytes(L"0123456789", {}, true);
  cut.resize(cut.size() - 4);
  Bytes leading = xmlBytes(L"a", {}, false);
  // Byte 12 starts the length of the leading data; 255 is far more than the 24 bytes of the whole
  // form.
  leading[12] = 0xFF;   // leading data past the end
  // The first case is too short even for the form number; the last states a size of 0x7FFFFFFF
  // with two bytes behind it.
  const Bytes cases[] = {Bytes{1, 0, 0}, lying, cut, leading, Bytes{2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2}};
  for (const Bytes& c : cases)
  {
    EXPECT_EQ(codeOf([&] { x->readFromBytes(c); }), eDwgObjectImproperlyRead);
    // The same object takes every damaged form in turn, so a read that stored its text before
    // finding the damage would lose "kept" here.
    EXPECT_EQ(x->getXmlText(), OdString(L"kept"));
  }
}
} // namespace
