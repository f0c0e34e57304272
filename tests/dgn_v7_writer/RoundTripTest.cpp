// Records written as a V7 design and read back: the values of each kind
// survive, the framing of the file is what the reader expects.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "OdAnsiString.h"
#include "OdError.h"
#include "WriterKit.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffLibrary.h"
#include "v7io/IsffRecordsList.h"
#include "v7io/linear/IsffLinear.h"
#include "v7io/linear/IsffSolids.h"
#include "v7io/settings/IsffSettings.h"
#include "v7io/tables/IsffTables.h"
#include "v7io/text/IsffText.h"
#include "v7io/writer/IsffOutStream.h"
#include "v7io/writer/IsffRecordWriter.h"

namespace
{
using v7writer::design;
using v7writer::readBack;

template <class Record>
Record* add(CIsffRecordsList& list, Record* record)
{
  // The writer passes over records marked deleted, so the mark is set the other way before the
  // record goes in.
  record->setUndeleted(true);
  list.appendRecord(record);
  return record;
}

// Matching is by dynamic_cast over the list's own records, without going down into their component
// lists. n counts the matches down: nth<CIsffLine>(list, 1) passes one line over and gives the
// next. With too few matches the result is null, so a caller asserts before using it.
template <class Record>
Record* nth(CIsffRecordsList& list, int n = 0)
{
  for (OdUInt32 i = 0; i < list.getCount(); ++i)
    if (Record* r = dynamic_cast<Record*>(list.getAt(i)))
      if (n-- == 0)
        return r;
  return nullptr;
}

// A 2D design with the records of every kind the writer knows here.
void fill(CIsffRecordsList& list, bool threeD)
{
  // Both words hold type 9 in the high byte and level 8 in the low six bits; 0x09C8 also has bit
  // 7, the 3D flag that is3d() is checked against after reading.
  CIsffSettings* settings = add(list, new CIsffSettings(threeD ? 0x09C8 : 0x0908));
  settings->setDefaults(settings->headerWord());
  IsffWorkingUnits units;
  units.masterUnitName = L"ft";
  units.subUnitName = L"in";
  units.subUnitsPerMaster = 12;
  units.uorsPerSubUnit = 8000;
  settings->setWorkingUnits(units);
  settings->setGlobalOrigin(-1000.0, 2000.0, 0.0);

  CIsffLine* line = add(list, new CIsffLine());
  line->setHeaderWord(0x0301);
  line->vertices()[0] = OdGePoint3d(-10, 20, threeD ? 5 : 0);
  line->vertices()[1] = OdGePoint3d(30, -40, 0);
  line->setSymbology(0x2A13);
  line->setProperties(0x0002);

  CIsffShape* string = add(list, new CIsffShape(4, 3));
  string->vertices()[0] = OdGePoint3d(1, 2, 0);
  string->vertices()[1] = OdGePoint3d(3, 4, 0);
  string->vertices()[2] = OdGePoint3d(5, -6, 0);

  CIsffArc* arc = add(list, new CIsffArc(16));
  // Angles are whole numbers of 1/360000 degree: 90 degrees is 32400000. The sweep keeps its sign
  // in bit 31 beside the magnitude, 16200000 for 45 degrees, and not in two's complement, so it
  // has to be handled as unsigned.
  arc->setStoredAngles(90 * 360000, 0x80000000u | (45 * 360000));
  arc->setPrimaryAxis(100.0);
  arc->setSecondaryAxis(50.0);
  arc->setRotation(OdGeMatrix3d::rotation(M_PI / 6, OdGeVector3d::kZAxis));
  arc->setOrigin(OdGePoint3d(7, 8, 0));

  CIsffComplexShape* chain = add(list, new CIsffComplexShape());
  chain->setHeaderWord(0x0C01);
  for (int i = 0; i < 2; ++i)
  {
    // The parts go into the chain and not into the list, from (0,0) to (1,0) and from (1,0) to
    // (2,0). Their header word lacks bit 7, the component mark, which has to come from the
    // nesting.
    CIsffLine* part = new CIsffLine();
    part->setHeaderWord(0x0301);
    part->vertices()[0] = OdGePoint3d(i, 0, 0);
    part->vertices()[1] = OdGePoint3d(i + 1, 0, 0);
    chain->appendRecord(part);
  }

  CIsffColorMap* colors = add(list, new CIsffColorMap(0x0501));
  const OdUInt8 rgb[6] = {255, 242, 214, 1, 2, 3};
  // Two colours from index 90 on, three bytes each, so they land at bytes 270 to 275 of the table.
  colors->setColors(90, 2, rgb);

  CIsffLevelSymbology* symbology = add(list, new CIsffLevelSymbology(0x0A00));
  symbology->setSymbology(5, 0x1234);
  symbology->setFlag17(true);
}
} // namespace

TEST(V7RoundTrip, RecordsOfTheWrittenKindsReadBackWithTheirValues)
{
  for (bool threeD : {false, true})
  {
    CIsffRecordsList list;
    fill(list, threeD);
    const std::vector<OdUInt8> bytes = odIsffWriteDesign(&list);
    ASSERT_EQ(bytes.size() % 512, 0u);
    OdUInt32 dropped = 0;
    std::unique_ptr<CIsffRecordsList> back = readBack(bytes, dropped);
    EXPECT_EQ(dropped, 0u);

    CIsffSettings* settings = nth<CIsffSettings>(*back);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->is3d(), threeD);
    IsffWorkingUnits units;
    settings->getWorkingUnits(units);
    EXPECT_EQ(units.subUnitsPerMaster, 12);
    EXPECT_EQ(units.uorsPerSubUnit, 8000);
    EXPECT_EQ(units.masterUnitName, OdString(L"ft"));
    EXPECT_EQ(units.subUnitName, OdString(L"in"));
    EXPECT_EQ(settings->getGlobalOrigin(), OdGePoint3d(-1000.0, 2000.0, 0.0));

    // Lines: the first one is the line itself, the next two the chain's.
    CIsffLine* line = nth<CIsffLine>(*back);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->vertices()[0], OdGePoint3d(-10, 20, threeD ? 5 : 0));
    EXPECT_EQ(line->vertices()[1], OdGePoint3d(30, -40, 0));
    EXPECT_EQ(line->getSymbology(), 0x2A13);
    EXPECT_EQ(line->getProperties(), 0x0002);

    CIsffShape* string = nullptr;
    // CIsffShape serves type 6 as well as type 4, so nth() could not tell the line string from a
    // shape. The type is compared first, and the loop ends at the first match.
    for (OdUInt32 i = 0; i < back->getCount() && !string; ++i)
      if (back->getAt(i)->getType() == 4)
        string = dynamic_cast<CIsffShape*>(back->getAt(i));
    ASSERT_NE(string, nullptr);
    ASSERT_EQ(string->vertices().size(), 3u);
    EXPECT_EQ(string->vertices()[2], OdGePoint3d(5, -6, 0));

    CIsffArc* arc = nth<CIsffArc>(*back);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->storedStartAngle(), 90 * 360000);
    EXPECT_EQ(arc->storedSweepAngle(), 0x80000000u | (45 * 360000));
    EXPECT_DOUBLE_EQ(arc->getPrimaryAxis(), 100.0);
    EXPECT_DOUBLE_EQ(arc->getSecondaryAxis(), 50.0);
    EXPECT_EQ(arc->getOrigin(), OdGePoint3d(7, 8, 0));
    // The file holds the rotation rounded and in another form than nine doubles, so the elements
    // are compared within 1e-7.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(arc->getRotation()(i, j), OdGeMatrix3d::rotation(M_PI / 6, OdGeVector3d::kZAxis)(i, j), 1e-7);

    CIsffComplexShape* chain = nth<CIsffComplexShape>(*back);
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->getCount(), 2u);
    const CIsffLine* second = dynamic_cast<const CIsffLine*>(chain->getAt(1));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isComplexFlag());
    EXPECT_EQ(second->vertices()[1], OdGePoint3d(2, 0, 0));

    CIsffColorMap* colors = nth<CIsffColorMap>(*back);
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(colors->getColorsForRead()[270], 255);
    EXPECT_EQ(colors->getColorsForRead()[271], 242);
    EXPECT_EQ(colors->getColorsForRead()[275], 3);
    // fill() sets no name. The trailing blanks belong to the value compared.
    EXPECT_EQ(colors->getName(), OdString(L"user attached from dialog                                       "));

    CIsffLevelSymbology* symbology = nth<CIsffLevelSymbology>(*back);
    ASSERT_NE(symbology, nullptr);
    EXPECT_EQ(symbology->getSymbology(5), 0x1234);
    EXPECT_TRUE(symbology->getFlag17());

    // Written again, the design gives the same bytes; in 3D the arc's
    // stored quaternion, not quite of unit length, may move by one unit.
    const std::vector<OdUInt8> again = odIsffWriteDesign(back.get());
    ASSERT_EQ(again.size(), bytes.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
      differing += again[i] != bytes[i];
    // Bytes are counted, not values: a 32-bit component of the quaternion that moves by one unit
    // changes one byte, or up to four when the step carries. In 2D not a byte may move.
    EXPECT_LE(differing, threeD ? 4u : 0u);
    OdUInt32 droppedAgain = 0;
    // The third list is held against the second, not against the values of fill(), so the tighter
    // 1e-8 measures what one more pass adds.
    std::unique_ptr<CIsffRecordsList> third = readBack(again, droppedAgain);
    CIsffArc* arcAgain = nth<CIsffArc>(*third);
    ASSERT_NE(arcAgain, nullptr);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(arcAgain->getRotation()(i, j), arc->getRotation()(i, j), 1e-8);
  }
}

TEST(V7RoundTrip, ALineAloneMakesTheSmallestDesign)
{
  CIsffRecordsList list;
  CIsffLine* line = add(list, new CIsffLine());
  line->setHeaderWord(0x0301);
  line->vertices()[0] = OdGePoint3d(1, 2, 0);
  line->vertices()[1] = OdGePoint3d(3, 4, 0);
  const std::vector<OdUInt8> b = odIsffWriteDesign(&list);
  // The line takes 52 bytes: 36 of headers and two vertices of two 32-bit coordinates each. The
  // end mark follows, and the rest of the one block is filling.
  ASSERT_EQ(b.size(), 512u);
  // `at` is a byte offset, not a word index; the low byte comes first.
  auto word = [&](std::size_t at) { return static_cast<OdUInt16>(b[at] | (b[at + 1] << 8)); };
  EXPECT_EQ(word(0) & 0x80, 0);
  // The words that follow the first two: 52 bytes are 26 words, less 2.
  EXPECT_EQ(word(2), 24);
  // The attribute index points at the element's end.
  EXPECT_EQ(word(30), 10);
  // The index above counts words from byte 32, and 32 + 2 * 10 = 52. With no attributes the end
  // mark stands there, directly after the element.
  EXPECT_EQ(word(52), 0xFFFF);
}

TEST(V7RoundTrip, TextsReadBackWithEveryCharacter)
{
  // Narrow texts go one byte a character; any character from 256 on, a
  // first character 0xFF or a control character makes the 16-bit form,
  // which must not read back as another form (U+0001 first would spell the
  // multibyte marker under FF FE).
  const wchar_t* const texts[] = {L"PLAN 1:50", L"\u00e9t\u00e9 \u00ff", L"\u00ffA", L"\u4e2d\u6587",
                                  L"\u0001\u4e2d", L"\u0001A\u0100", L"A\u0001"};
  // The second text stays narrow although it holds 0xFF, because that character is not the first.
  for (const wchar_t* value : texts)
  {
    CIsffRecordsList list;
    CIsffSettings* settings = add(list, new CIsffSettings(0x0908));
    settings->setDefaults(settings->headerWord());
    CIsffText* text = add(list, new CIsffText());
    text->setHeaderWord(0x1101);
    text->setText(value);
    text->setOrigin(OdGePoint3d(1, 2, 0));
    std::vector<OdUInt8> bytes;
    try
    {
      bytes = odIsffWriteDesign(&list);
    }
    catch (const OdError& e)
    {
      FAIL() << OdAnsiString(e.description()).c_str();
    }
    OdUInt32 dropped = 0;
    std::unique_ptr<CIsffRecordsList> back = readBack(bytes, dropped);
    EXPECT_EQ(dropped, 0u);
    CIsffText* read = nth<CIsffText>(*back);
    ASSERT_NE(read, nullptr);
    // The length printed on a failure tells a text cut short or lengthened from one with a wrong
    // character.
    EXPECT_EQ(read->getText(), OdString(value)) << read->getText().getLength();
  }
}
