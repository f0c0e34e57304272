// The design file header and the application header: what is read, what
// the interface gives back and what a new or defaulted header holds.
#include "V7SettingsKit.h"

#include <cmath>

#include "v7io/IsffInStream.h"
#include "v7io/IsffRadix50.h"

using namespace v7settings;
using v7test::V7FileBuilder;

namespace
{
// Copies the nine values out from behind the pointer, row by row, so that EXPECT_EQ compares whole
// matrices and prints them when they differ.
std::vector<double> rotationOf(const I_dgViewInfo& v)
{
  return std::vector<double>(v.getRotation(), v.getRotation() + 9);
}
} // namespace

TEST(V7Settings, ViewsOfA2dFileKeepTheUpperLeftBlockOfTheirRotation)
{
  for (bool threeD : {false, true})
  {
    V7FileBuilder file(threeD);
    // Each value is a short sum of powers of two, so the stored floating-point form holds it
    // exactly and the test can compare with EXPECT_EQ.
    const std::vector<double> stored = {0.5, -0.25, 0.125, 0.75, 2.0, -4.0, 8.0, 16.0, 32.0};
    // The mask has its highest and its lowest bit set, so a swapped or lost byte among the eight
    // shows up. View 3 starts at byte 46 + 3 * 118 = 400.
    setView(file, 3, 0x1234, 0x8000000000000005ull, {10, -20, 30}, {400, 500, 600}, stored, threeD);
    ReadList read(file.bytes());
    ASSERT_NE(read.settings(), nullptr);
    I_dgViewInfo* v = read.settings()->getViewInfo(3);
    EXPECT_EQ(v->getFlags(), 0x1234);
    EXPECT_EQ(v->getLevelMask(), 0x8000000000000005ull);
    EXPECT_EQ(v->getOrigin(), OdGePoint3d(10, -20, 30));
    EXPECT_EQ(v->getDelta(), OdGePoint3d(400, 500, 600));
    // A 2D view stores only four doubles, taken from places 0, 1, 3 and 4 of the matrix. The third
    // row and column are filled in as in an identity matrix, so 0.125, -4, 8, 16 and 32 never
    // reach the file.
    const std::vector<double> expect =
      threeD ? stored : std::vector<double>{0.5, -0.25, 0, 0.75, 2.0, 0, 0, 0, 1};
    EXPECT_EQ(rotationOf(*v), expect) << "3D " << threeD;
    // A view the file left zero reads zeros where the file has values.
    const std::vector<double> zero =
      threeD ? std::vector<double>(9, 0.0) : std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(rotationOf(*read.settings()->getViewInfo(8)), zero);
    EXPECT_EQ(read.settings()->is3d(), threeD);
  }
}

TEST(V7Settings, MasterUnitNamesReadTrimmedInLowerCaseAndSubUnitNamesAsStored)
{
  // The unit names differ in treatment: "F " comes back as "f", while the sub unit "i " keeps its
  // blank and two blanks stay two blanks. Code that compares sub unit names has to allow for that
  // padding.
  struct Case
  {
    const char* master;
    const char* sub;
    const char* masterRead;
    const char* subRead;
  } cases[] = {{"FT", "IN", "ft", "IN"}, {"F ", "i ", "f", "i "}, {"' ", "\" ", "'", "\" "}, {"mu", "  ", "mu", "  "},
               {"", "", "", ""}};
  for (const Case& c : cases)
  {
    V7FileBuilder file(false);
    file.setUnits(12, 8000, c.master, c.sub);
    ReadList read(file.bytes());
    ASSERT_NE(read.settings(), nullptr);
    IsffWorkingUnits u;
    read.settings()->getWorkingUnits(u);
    EXPECT_EQ(u.masterUnitName, OdString(c.masterRead)) << c.master;
    EXPECT_EQ(u.subUnitName, OdString(c.subRead)) << c.sub;
    EXPECT_EQ(u.subUnitsPerMaster, 12);
    EXPECT_EQ(u.uorsPerSubUnit, 8000);
  }
}

TEST(V7Settings, GlobalOriginAndSettingsValuesAreRead)
{
  V7FileBuilder file(true);
  // The origin is three doubles from byte 1240, which end at byte 1264, where the fixed part ends
  // and the tail begins.
  file.setDFloatAtByte(kGlobalOriginAt, -2147483648.0);
  file.setDFloatAtByte(kGlobalOriginAt + 8, 1234.5);
  file.setDFloatAtByte(kGlobalOriginAt + 16, -7.25);
  file.setDFloatAtByte(1124, 3.5);           // R0
  file.setInt32AtByte(1172 + 4, -9);         // N1
  file.setByte(1184, 100);                   // B0
  file.setWordAtByte(1188, 0xBEEF);          // W1
  // The raw block is bytes 1202 to 1209, read with the lowest byte first. 0xA7 at the front
  // becomes the low byte and 0x11 at the back the high one, giving 0x11000000000000A7; t0 is that
  // same first byte on its own.
  file.setByte(1202, 0xA7);                  // first byte of the raw block
  file.setByte(1209, 0x11);                  // its last byte
  // Vector A takes three 32-bit integers from byte 1216 and vector B three from byte 1228, so B's
  // z at 1236 runs right up to the global origin at 1240.
  file.setInt32AtByte(1216, 5000);           // vector A x
  file.setInt32AtByte(1228 + 8, -6000);      // vector B z
  file.setWordAtByte(28, 0x0102);            // W0
  file.setInt32AtByte(38, 77);               // header value
  file.setWordAtByte(42, 0x0F0F);            // header flags
  ReadList read(file.bytes());
  I_dgSettings* s = read.settings();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getGlobalOrigin(), OdGePoint3d(-2147483648.0, 1234.5, -7.25));
  IsffSettingsData d;
  s->getSettingsData(d);
  EXPECT_DOUBLE_EQ(d.reals[0], 3.5);
  EXPECT_EQ(d.integers[1], -9);
  EXPECT_EQ(d.bytesB[0], 100);
  EXPECT_EQ(d.word1, 0xBEEF);
  EXPECT_EQ(d.word0, 0x0102);
  EXPECT_EQ(d.rawBlock, 0x11000000000000A7ull);
  EXPECT_EQ(d.t0, 0xA7);
  EXPECT_EQ(d.vectorA, OdGePoint3d(5000, 0, 0));
  EXPECT_EQ(d.vectorB, OdGePoint3d(0, 0, -6000));
  EXPECT_EQ(d.globalOrigin, s->getGlobalOrigin());
  IsffHeaderValue hv;
  s->getHeaderValue(hv);
  EXPECT_EQ(hv.value, 77);
  EXPECT_EQ(hv.flags, 0x0F0F);
  EXPECT_EQ(s->getHeaderLevel(), 8);
}

TEST(V7Settings, TheTailHoldsTheBytesAfterTheFixedPartAndTheLastByteIsSigned)
{
  // 766 words to follow make 1536 bytes, 767 make 1538: 271 and 273 tail
  // bytes before the last one.
  for (int extra : {0, 1})
  {
    V7FileBuilder file(false);
    if (extra)
    {
      file.allWords().push_back(0);
      // Word 1 counts the words that follow the first two, so it has to grow with the added word;
      // otherwise the record would end one word early and the new word would count as the start of
      // the next element.
      file.allWords()[1] = V7FileBuilder::kHeaderWords + 1;
    }
    // Offset of the record's last byte: 4 + 2 * 766 - 1 = 1535, or 1537 with the extra word. The
    // tail runs from 1264 up to but not including it, hence 271 or 273 bytes.
    const std::size_t last = 4 + 2 * (V7FileBuilder::kHeaderWords + extra) - 1;
    file.setByte(CIsffSettings::kFixedBytes, 0x5A);
    file.setByte(last, 0xFE);
    ReadList read(file.bytes());
    CIsffSettings* s = dynamic_cast<CIsffSettings*>(read.list ? read.list->getDesignHeader() : nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->tail().size(), extra ? 273u : 271u);
    EXPECT_EQ(s->tail()[0], 0x5A);
    IsffSettingsData d;
    s->getSettingsData(d);
    // 0xFE is 254 unsigned and -2 as a signed byte; the last byte is reported here and is not
    // counted in the tail.
    EXPECT_EQ(d.t1, -2);
  }
}

TEST(V7Settings, AHeaderEndingWithinItsFixedPartIsNoDesignFileHeader)
{
  // Read directly: the record ends at byte 1264, where its tail would start.
  V7FileBuilder file(false);
  // Cuts the record to 1264 / 2 = 632 words and sets its length to 630 words to follow, so the
  // length agrees with the data and the missing tail is the only reason left to refuse it.
  file.allWords().resize(CIsffSettings::kFixedBytes / 2);
  file.allWords()[1] = static_cast<std::uint16_t>(CIsffSettings::kFixedBytes / 2 - 2);
  const std::vector<std::uint8_t> bytes = file.bytes();
  CIsffInStream in(bytes.data(), bytes.size());
  // The element header has to be read first: the record object is built from its header word, and
  // readSettings continues from there.
  in.readHeader();
  CIsffSettings s(in.header().headerWord());
  EXPECT_EQ(codeOf([&] { readSettings(in, &s); }), eUnknownFileType);
  // Through the library the file is refused.
  EXPECT_NE(codeOf([&] { ReadList read(bytes); }), eOk);
}

TEST(V7Settings, OnlyTheFirstDesignFileHeaderOnLevelEightBecomesOne)
{
  V7FileBuilder file(false);
  // A second header, and one on level 1, later in the file.
  auto second = file.element(9, 8);
  second.words(std::vector<std::uint16_t>(V7FileBuilder::kHeaderWords, 0)).done();
  auto other = file.element(9, 1);
  other.words(std::vector<std::uint16_t>(V7FileBuilder::kHeaderWords, 0)).done();
  ReadList read(file.bytes());
  ASSERT_NE(read.list, nullptr);
  // Counts by interface and not by type and level, so a later type 9 element would be caught
  // wherever it stands in the list if it still answered as settings.
  int headers = 0;
  for (OdUInt32 i = 0; i < read.list->getCount(); ++i)
    if (odIsffInterface<I_dgSettings>(read.list->getAt(i)))
      ++headers;
  EXPECT_EQ(headers, 1);
  EXPECT_EQ(read.list->getDesignHeader(), read.list->getAt(0));
}

TEST(V7Settings, SetAndGetOfTheSettingsBlockAndTheOrigin)
{
  CIsffSettings s;
  IsffSettingsData d;
  d.vectorA.set(1, 2, 3);
  d.vectorB.set(-4, -5, -6);
  d.globalOrigin.set(7, 8, 9);
  d.rawBlock = 0x0102030405060708ull;
  // t0 and the low byte of rawBlock are one stored byte, and t0 wins: the 08 at the end of
  // rawBlock is replaced by FF, the low byte of 0x1FF.
  d.t0 = 0x1FF;  // only its low byte goes into the raw block
  d.word4 = 44;
  s.setSettingsData(d);
  IsffSettingsData back;
  s.getSettingsData(back);
  EXPECT_EQ(back.vectorA, d.vectorA);
  EXPECT_EQ(back.vectorB, d.vectorB);
  EXPECT_EQ(back.globalOrigin, d.globalOrigin);
  EXPECT_EQ(back.rawBlock, 0x01020304050607FFull);
  EXPECT_EQ(back.word4, 44);
  EXPECT_EQ(s.getGlobalOrigin(), OdGePoint3d(7, 8, 9));

  // The origin is one value behind two interfaces: setting it here also changes what
  // getSettingsData returns, just as setSettingsData changed getGlobalOrigin above.
  s.setGlobalOrigin(-1, -2, -3);
  s.getSettingsData(back);
  EXPECT_EQ(s.getGlobalOrigin(), OdGePoint3d(-1, -2, -3));
  EXPECT_EQ(back.globalOrigin, OdGePoint3d(-1, -2, -3));

  IsffWorkingUnits u;
  u.masterUnitName = L"m";
  u.subUnitName = L"mm";
  // The interface takes 64 bits but the record holds 32, so 2^32 + 1000 comes back as 1000 without
  // an error.
  u.subUnitsPerMaster = (OdInt64(1) << 32) + 1000;  // 32 bits are kept
  u.uorsPerSubUnit = 10;
  u.unitsReal = 0.5;
  s.setWorkingUnits(u);
  IsffWorkingUnits got;
  s.getWorkingUnits(got);
  EXPECT_EQ(got.subUnitsPerMaster, 1000);
  EXPECT_EQ(got.masterUnitName, OdString(L"m"));
  EXPECT_DOUBLE_EQ(got.unitsReal, 0.5);

  s.set3d(true);
  EXPECT_TRUE(s.is3d());
  // The header word has the type, 9, in its high byte and the level, 8, in its low one. Bit 0x80
  // marks 3D, and set3d must leave the other bits alone.
  EXPECT_EQ(s.headerWord(), 0x0988);
  s.set3d(false);
  EXPECT_EQ(s.headerWord(), 0x0908);
}

TEST(V7Settings, ANewHeaderCarriesTheTailOfANewFile)
{
  CIsffSettings s;
  ASSERT_EQ(s.tail().size(), 273u);
  // Pairs of tail index and expected byte; index 0 is byte 1264 of the record. These are samples,
  // and the count of 29 non-zero bytes below catches one added or lost anywhere else.
  const std::vector<std::pair<int, int>> set = {{8, 0x01},   {10, 0x57},  {43, 0x7A}, {52, 0x02},
                                                {96, 0xC6},  {174, 0x05}, {182, 0x66}, {268, 0x06}};
  int nonZero = 0;
  for (OdUInt8 b : s.tail())
    nonZero += b != 0;
  EXPECT_EQ(nonZero, 29);
  for (const auto& p : set)
    EXPECT_EQ(s.tail()[p.first], p.second) << p.first;
  // A new header starts with identity rotations, unlike a view left zero in a 3D file, which reads
  // as nine zeros. The extra parentheses keep the macro from splitting the list at its commas.
  EXPECT_EQ(rotationOf(*s.getViewInfo(0)), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  // Nine views: an index past them is refused.
  EXPECT_NE(s.getViewInfo(8), nullptr);
  EXPECT_EQ(codeOf([&] { s.getViewInfo(9); }), eInvalidIndex);
  // 0xFFFF would be -1 as a signed 16-bit number, so this also covers a range check that only
  // looks at the upper end.
  EXPECT_EQ(codeOf([&] { s.getViewInfo(0xFFFF); }), eInvalidIndex);
  IsffWorkingUnits u;
  s.getWorkingUnits(u);
  EXPECT_TRUE(u.masterUnitName.isEmpty());
  // A header built in code has zero sub units per master until they are set, so a caller must not
  // divide by this value unchecked. The defaults for a file that opens with a type 5 element are 1
  // instead.
  EXPECT_EQ(u.subUnitsPerMaster, 0);
}

TEST(V7Settings, AFileOpeningWithAType5OnLevel8GetsTheDefaults)
{
  V7FileBuilder file(false, false);
  auto e = file.element(5, 8, 0x80);
  e.range(0, 0, 0, 0, 0, 0).display(0, 0, 0, 0).words(std::vector<std::uint16_t>(20, 0)).done();
  file.element(3, 1).range(0, 0, 0, 10, 10, 10).display(0, 0, 0, 0).int32(0).int32(0).int32(0).int32(10).int32(10).int32(10).done();
  ReadList read(file.bytes());
  ASSERT_NE(read.settings(), nullptr);
  // The file's own first element has type 5, yet the list answers with a type 9 record on level 8,
  // so callers find a design header here as in an ordinary file.
  CRecHeader* header = read.list->getDesignHeader();
  EXPECT_EQ(header->getType(), 9);
  EXPECT_EQ(header->getLevel(), 8);
  // The builder was made for 2D, but the defaulted header still reads as 3D.
  EXPECT_TRUE(read.settings()->is3d());
  IsffWorkingUnits u;
  read.settings()->getWorkingUnits(u);
  EXPECT_EQ(u.subUnitsPerMaster, 1);
  EXPECT_EQ(u.uorsPerSubUnit, 1);
  EXPECT_TRUE(u.masterUnitName.isEmpty());
  IsffSettingsData d;
  read.settings()->getSettingsData(d);
  EXPECT_EQ(d.reals, (std::array<double, 6>{{0, 0, 1, 1, 1, 1}}));
  EXPECT_EQ(d.integers, (std::array<OdInt32, 3>{{1, 1, 1}}));
  EXPECT_EQ(d.bytesB[0], 100);
  EXPECT_EQ(d.word1, 2);
  EXPECT_EQ(d.vectorA, OdGePoint3d(-1, -1, -1));
  EXPECT_EQ(d.vectorB, OdGePoint3d(1, 1, 1));
  EXPECT_EQ(d.globalOrigin, OdGePoint3d(0, 0, 0));
  EXPECT_EQ(d.t0, 0);
  EXPECT_EQ(d.t1, 0);
}

TEST(V7AppHeader, NamesShowAsRadix50TextAndTooLongNamesKeepTheStoredOne)
{
  CIsffAppHeader h;
  IsffAppHeaderData d;
  h.getData(d);
  // A name is a 32-bit radix-50 value of six characters, and the value 0 decodes to six blanks,
  // not to an empty string.
  EXPECT_EQ(d.name1, OdString(L"      "));
  d.name1 = L"ABC";
  // Seven letters do not fit into six places. setData raises no error and leaves the stored value
  // as it was, here still 0, while the other fields of the same call are taken over.
  d.name2 = L"TOOLONG";
  d.m4 = (OdInt64(1) << 33) + 5;
  d.m13 = L"text";
  h.setData(d);
  IsffAppHeaderData back;
  h.getData(back);
  EXPECT_EQ(back.name1, OdString(L"ABC   "));
  EXPECT_EQ(back.name2, OdString(L"      "));
  EXPECT_EQ(h.nameValue(1), 0u);
  EXPECT_EQ(back.m4, 5);
  EXPECT_EQ(back.m13, OdString(L"text"));
}

TEST(V7AppHeader, TheHeaderIsReadWithItsEntriesNamesAndTail)
{
  V7FileBuilder file(false);
  auto e = file.element(66, 9);
  e.range(0, 0, 0, 0, 0, 0).display(0, 0, 0, 0).dfloat(1.5).dfloat(-2.0);
  // Eight entries of 120 bytes each. The numbers depend on the entry, so a wrong stride shows:
  // entry 5 has 10 + 5 = 15 as its first word, and the last of entry 3's five doubles is 3 * 10 +
  // 4 = 34.
  for (int i = 0; i < 8; ++i)
  {
    e.offsetInt32(i == 2 ? (1 << 22) | (1 << 16) : i).word(static_cast<std::uint16_t>(10 + i)).word(0).dfloat(99.0);
    for (int k = 0; k < 5; ++k)
      e.dfloat(i * 10 + k);
    e.words(std::vector<std::uint16_t>(32, 0));
  }
  OdUInt32 name = 0;
  encodeRadix50(OdString(L"DEF"), name);
  // The fields carry no marks of their own, so these calls must follow the order in which the
  // record is read; one field too many or too few shifts everything after it.
  e.offsetInt32(-3).int32(static_cast<std::int32_t>(name)).dfloat(4.0).int32(0).int32(-8).dfloat(0).dfloat(0).int32(9);
  e.int32(0).dfloat(0).int32(0).words({1, 2, 3, 4}).bytes(field("comment", 50)).words({14, 15}).words({0xAAAA, 0xBBBB});
  e.done();
  ReadList read(file.bytes());
  I_dgAppHeader* app = read.first<I_dgAppHeader>(66, 9);
  ASSERT_NE(app, nullptr);
  IsffAppHeaderData d;
  app->getData(d);
  EXPECT_DOUBLE_EQ(d.m0, 1.5);
  EXPECT_DOUBLE_EQ(d.m1, -2.0);
  EXPECT_EQ(d.entries[2].e0, (1 << 22) | (1 << 16));
  EXPECT_EQ(d.entries[5].e1, 15);
  EXPECT_DOUBLE_EQ(d.entries[3].e3to7[4], 34.0);
  EXPECT_EQ(d.m2, -3);
  EXPECT_EQ(d.name1, OdString(L"DEF   "));
  EXPECT_EQ(d.m4, -8);
  EXPECT_EQ(d.m7, 9);
  EXPECT_EQ(d.m12, 4);
  EXPECT_EQ(d.m13, OdString(L"comment"));
  EXPECT_EQ(d.m15, 15);
  // The four bytes are the two words 0xAAAA and 0xBBBB left after the last known field; they are
  // kept as the tail.
  EXPECT_EQ(dynamic_cast<CIsffAppHeader*>(read.records(66, 9).front())->tail().size(), 4u);
}

TEST(V7Settings, MasterUnitKindsByLabelAndByTwelveSubUnits)
{
  // The label decides first, in any letter case, but it must match exactly: " ft" and "meters"
  // give 0. With an unknown or empty label, 12 sub units per master still mean feet, so "meters"
  // with 12 gives kind 12, the same as "ft".
  struct Case
  {
    const wchar_t* label;
    OdInt64 subPerMaster;
    unsigned kind;
  } cases[] = {{L"cm", 10, 5},  {L"ft", 10, 12}, {L"km", 10, 2},  {L"m", 10, 3},     {L"mi", 10, 10},
               {L"mm", 10, 6},  {L"ui", 10, 16}, {L"um", 10, 7},  {L"yd", 10, 11},   {L"dm", 10, 4},
               {L"in", 10, 13}, {L"sf", 10, 15}, {L"MM", 10, 6},  {L"Ft", 10, 12},   {L"meters", 10, 0},
               {L"meters", 12, 12}, {L"'", 12, 12}, {L"", 12, 12}, {L"", 10, 0},     {L" ft", 10, 0},
               {L"mu", 10, 0},  {L"ft", 12, 12}};
  for (const Case& c : cases)
  {
    IsffWorkingUnits u;
    u.masterUnitName = c.label;
    u.subUnitsPerMaster = c.subPerMaster;
    // Held constant, so that the kind can only vary with the label and the sub units.
    u.uorsPerSubUnit = 1000;
    EXPECT_EQ(odDgV7MasterUnitKind(u), c.kind) << OdString(c.label).c_str() << " " << c.subPerMaster;
  }
}
