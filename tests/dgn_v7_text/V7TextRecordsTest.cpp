// V7 texts and text nodes as the reader builds them from files made here.
#include <gtest/gtest.h>

#include <cmath>

#include "V7TextKit.h"
#include "OdCodePage.h"
#include "rsc/DgFontTable.h"
#include "v7io/text/IsffText.h"

namespace
{
using namespace v7text;

I_dgText* onlyText(CIsffRecordsList& list)
{
  std::vector<CRecHeader*> texts;
  collect(&list, 17, texts);
  EXPECT_EQ(texts.size(), 1u);
  return texts.empty() ? nullptr : odIsffInterface<I_dgText>(texts[0]);
}

TEST(V7TextDecoding, StoredFormsGiveTheirCharacters)
{
  const struct
  {
    std::vector<OdUInt8> bytes;
    const wchar_t* text;
  } cases[] = {
    {{0xFF, 0xFD, 0x41, 0x00, 0x42, 0x00}, L"AB"},
    // b[2] is not 0x01: one 16-bit character.
    {{0xFF, 0xFE, 0x41, 0x00}, L"A"},
    // Two bytes only: two 8-bit characters.
    {{0xFF, 0xFE}, L"\u00ff\u00fe"},
    {{'A', 'B', 0, 'C'}, L"AB"},
    // Bytes 0x80-0xFF keep their codes.
    {{'1', 0x81, '"'}, L"1\u0081\""},
    // An odd 16-bit form leaves its last byte out.
    {{0xFF, 0xFD, 0x41, 0x00, 0x42}, L"A"},
    {{}, L""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(odIsffDecodeText(c.bytes.data(), static_cast<OdUInt32>(c.bytes.size()), CP_UNDEFINED),
              OdString(c.text));
}

TEST(V7TextDecoding, MultibyteTextFollowsTheBigFontPage)
{
  // Shift-JIS "あい" after the multibyte mark.
  const std::vector<OdUInt8> sjis = {0xFF, 0xFE, 0x01, 0x00, 0x82, 0xA0, 0x82, 0xA2};
  EXPECT_EQ(odIsffDecodeText(sjis.data(), 8, CP_ANSI_932), OdString(L"\u3042\u3044"));
  // Without a big font the platform's own page reads it (UTF-8 here).
  const std::vector<OdUInt8> utf8 = {0xFF, 0xFE, 0x01, 0x00, 0xE3, 0x81, 0x82};
  EXPECT_EQ(odIsffDecodeText(utf8.data(), 7, CP_UNDEFINED), OdString(L"\u3042"));
  // Font numbers the resource map does not name give no page.
  EXPECT_EQ(odIsffFontCodePage(250), CP_UNDEFINED);
}

TEST(V7TextDecoding, TheBigFontPageComesFromTheFontsFileName)
{
  // A font number named after a big font file, with a folder and without
  // its extension, takes the page the platform gives that file.
  struct Case
  {
    const wchar_t* name;
    OdCodePageId page;
  };
  const Case cases[] = {
      {L"C:\\fonts\\@extfont2.shx", CP_ANSI_932},
      {L"gbenor", CP_ANSI_936},
      {L"fonts/GBEITC.SHX", CP_ANSI_936},
      {L"whgtxt", CP_ANSI_949},
      {L"txt", CP_UNDEFINED},
  };
  for (const Case& c : cases)
  {
    odDgClearRegisteredFontNames();
    ASSERT_EQ(0, odDgRegisterFontName(201, OdString(c.name)));
    EXPECT_EQ(odIsffFontCodePage(201), int(c.page)) << OdString(c.name).toUtf8();
  }
  odDgClearRegisteredFontNames();
}

TEST(V7TextRecords, TwoDimensionalTextReadsEveryField)
{
  V7FileBuilder file(false);
  TextFields fields;
  fields.angle = 90 * 360000;
  fields.text = {'A', 'B', 0, 'C'};
  fields.enterData = {1, 2, 3, 4, 5, 6};
  addText(file, fields);
  addText(file, TextFields()); // the next element still reads
  auto list = readTree(file);
  std::vector<CRecHeader*> texts;
  collect(list.get(), 17, texts);
  ASSERT_EQ(texts.size(), 2u);
  I_dgText* t = odIsffInterface<I_dgText>(texts[0]);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getFont(), 3);
  EXPECT_EQ(t->getJustification(), 7);
  EXPECT_DOUBLE_EQ(t->getLengthMultiplier(), 1000.0);
  EXPECT_DOUBLE_EQ(t->getHeightMultiplier(), 2000.0);
  EXPECT_EQ(t->getOrigin(), OdGePoint3d(100, 200, 0));
  EXPECT_NEAR(t->getRotation()(1, 0), 1.0, 1e-12);
  EXPECT_NEAR(t->getRotation()(0, 0), 0.0, 1e-12);
  EXPECT_EQ(t->getText(), OdString(L"AB"));
  ASSERT_EQ(t->getNumEnterDataFields(), 2);
  IsffEnterDataField f;
  ASSERT_TRUE(t->getEnterDataField(1, f));
  EXPECT_EQ(f.bytes[0], 4);
  EXPECT_EQ(f.bytes[2], 6);
  EXPECT_EQ(f.value(), 0x0504);
  EXPECT_EQ(odIsffInterface<I_dgText>(texts[1])->getText(), OdString(L"AB"));
}

TEST(V7TextRecords, ThreeDimensionalTextTakesItsQuaternion)
{
  V7FileBuilder file(true);
  TextFields fields;
  // A quarter turn about z: (cos 45, 0, 0, sin 45).
  const std::int32_t h = static_cast<std::int32_t>(std::lround(std::sqrt(0.5) * 2147483647.0));
  fields.quaternion = {h, 0, 0, h};
  fields.origin = {1, 2, 3};
  addText(file, fields);
  auto list = readTree(file);
  I_dgText* t = onlyText(*list);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getOrigin(), OdGePoint3d(1, 2, 3));
  EXPECT_NEAR(std::fabs(t->getRotation()(0, 1)), 1.0, 1e-9);
  EXPECT_NEAR(t->getRotation()(2, 2), 1.0, 1e-9);
}

TEST(V7TextRecords, TextOptionsComeFromTheirLinkage)
{
  const struct
  {
    std::vector<std::uint16_t> linkage;
    OdUInt16 flags;
    double distance1, distance2, distance3, angle;
  } cases[] = {
    // Bits 0, 1 and 3: the first value is the second distance, then the angle.
    {textOptionsLinkage(7, 0x000B, {1000, 15 * 360000}), 0x000B, 0.0, 6.0, 0.0, 15.0},
    {textOptionsLinkage(7, 0x0001, {500}), 0x0001, 3.0, 0.0, 0.0, 0.0},
    // An underline distance in a linkage too short for it: no underline.
    {textOptionsLinkage(3, 0x0004, {}), 0x0000, 0.0, 0.0, 0.0, 0.0},
    {textOptionsLinkage(7, 0x0004, {100}), 0x0004, 0.0, 0.0, 0.6, 0.0},
    // Angles above 90 degrees come back below zero.
    {textOptionsLinkage(7, 0x0008, {270 * 360000}), 0x0008, 0.0, 0.0, 0.0, -90.0},
    {textOptionsLinkage(7, 0x0008, {90 * 360000}), 0x0008, 0.0, 0.0, 0.0, 90.0},
  };
  for (const auto& c : cases)
  {
    V7FileBuilder file(false);
    TextFields fields;
    fields.linkages = c.linkage;
    addText(file, fields);
    auto list = readTree(file);
    I_dgText* t = onlyText(*list);
    ASSERT_NE(t, nullptr);
    const DG_TEXT_OPTIONS o = t->getTextOptions();
    EXPECT_EQ(o.flags, c.flags);
    EXPECT_NEAR(o.distance1, c.distance1, 1e-12);
    EXPECT_NEAR(o.distance2, c.distance2, 1e-12);
    EXPECT_NEAR(o.distance3, c.distance3, 1e-12);
    EXPECT_NEAR(o.angle, c.angle, 1e-9);
  }
}

TEST(V7TextRecords, OptionsAndFieldsCanBeSetOnARecord)
{
  CIsffText text;
  EXPECT_EQ(text.getTextOptions().flags, 0);
  DG_TEXT_OPTIONS none;
  text.setTextOptions(none); // flags 0 and no linkage: nothing
  EXPECT_EQ(text.getAttributes().size(), 0u);
  DG_TEXT_OPTIONS o;
  o.flags = 0x0001;
  o.distance1 = 0.25;
  text.setTextOptions(o);
  EXPECT_EQ(text.getAttributes().size(), 1u);
  EXPECT_NE(text.getProperties() & 0x0800, 0);
  EXPECT_DOUBLE_EQ(text.getTextOptions().distance1, 0.25);

  EXPECT_FALSE(text.setNumEnterDataFields(-1));
  EXPECT_TRUE(text.setNumEnterDataFields(1));
  IsffEnterDataField f;
  f.bytes[0] = 9;
  EXPECT_FALSE(text.setEnterDataField(1, f));
  EXPECT_TRUE(text.setEnterDataField(0, f));
  IsffEnterDataField out;
  out.bytes[0] = 77;
  EXPECT_FALSE(text.getEnterDataField(-1, out));
  EXPECT_FALSE(text.getEnterDataField(1, out));
  EXPECT_EQ(out.bytes[0], 77);
  EXPECT_TRUE(text.getEnterDataField(0, out));
  EXPECT_EQ(out.bytes[0], 9);
}

TEST(V7TextRecords, ACountPastTheElementDropsOnlyThatText)
{
  V7FileBuilder file(false);
  TextFields liar;
  liar.storedLength = 200; // the element holds two characters
  addText(file, liar);
  addText(file, TextFields());
  OdUInt32 dropped = 0;
  auto list = readTree(file, &dropped);
  std::vector<CRecHeader*> texts;
  collect(list.get(), 17, texts);
  EXPECT_EQ(texts.size(), 1u);
  EXPECT_EQ(dropped, 1u);
}

TEST(V7TextRecords, TextNodeCollectsExactlyItsComponents)
{
  V7FileBuilder file(false);
  NodeFields nodeFields;
  nodeFields.count = 2;
  nodeFields.number = -3;
  addNode(file, nodeFields);
  TextFields longer;
  longer.text = {'A', 'B', 'C', 'D', 'E'};
  addText(file, TextFields(), 17, true);
  addText(file, longer, 17, true);
  addText(file, TextFields()); // after the node
  auto list = readTree(file);
  ASSERT_EQ(list->getCount(), 3u); // header, node, text
  CRecHeader* node = list->getAt(1);
  ASSERT_EQ(node->getType(), 7);
  I_dgTextNode* n = odIsffInterface<I_dgTextNode>(node);
  ASSERT_NE(n, nullptr);
  ASSERT_NE(node->getRecordsList(), nullptr);
  EXPECT_EQ(node->getRecordsList()->getCount(), 2u);
  EXPECT_EQ(n->getNodeNumber(), -3);
  EXPECT_EQ(n->getMaxLength(), 0x20);
  EXPECT_EQ(n->getMaxUsed(), 5);
  EXPECT_EQ(n->getFont(), 5);
  EXPECT_EQ(n->getJustification(), 2);
  EXPECT_EQ(n->getLineSpacing(), 300);
  EXPECT_EQ(n->getLengthMultiplier(), 400);
  EXPECT_EQ(n->getHeightMultiplier(), 500);
  EXPECT_EQ(n->getOrigin(), OdGePoint3d(7, 8, 0));
  EXPECT_EQ(list->getAt(2)->getType(), 17);
}

TEST(V7TextRecords, NodeWithoutTextsUsesNothing)
{
  CIsffTextNode node;
  EXPECT_EQ(node.getMaxUsed(), 0);
  EXPECT_EQ(node.getMaxLength(), 255);
  EXPECT_EQ(node.getLengthMultiplier(), 1);
  EXPECT_EQ(node.getRotation()(0, 0), 1.0);
}
} // namespace
