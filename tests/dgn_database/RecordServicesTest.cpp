#include <gtest/gtest.h>

#include "DgnDatabaseTestKit.h"

TEST(DgnBuiltInLineStyles, CodesOneFourAndSixHaveTheirStrokes)
{
  struct Case
  {
    OdUInt32 code;
    double length;
    std::size_t strokes;
    double firstDash;
  };
  for (const Case& c : {Case{1, 0.04707715704906973, 2, 0.01}, Case{4, 0.10887241879751929, 4, 0.049436209398759645},
                        Case{6, 0.13741099732205414, 6, 0.01}})
  {
    SCOPED_TRACE(c.code);
    const OdDgBuiltInLineStyle* s = odDgBuiltInLineStyle(c.code);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->entryId, c.code);
    EXPECT_TRUE(s->strokePattern);
    EXPECT_FALSE(s->secondSwitch);
    EXPECT_NEAR(s->patternLength, c.length, 1e-15);
    ASSERT_EQ(s->strokes.size(), c.strokes);
    EXPECT_EQ(s->strokes[0].length, c.firstDash);
    // Dashes and gaps take turns; every stroke has the same width.
    for (std::size_t i = 0; i < s->strokes.size(); ++i)
    {
      EXPECT_EQ(s->strokes[i].length < 0, i % 2 == 1);
      EXPECT_EQ(s->strokes[i].width, 0.06179526174844955);
    }
  }
  for (OdUInt32 code : {0u, 2u, 3u, 5u, 7u, 0x7FFFFFFFu})
    EXPECT_EQ(odDgBuiltInLineStyle(code), nullptr);
  EXPECT_EQ(OdDgDatabase::getLineStyleRecord4(), odDgBuiltInLineStyle(4));
}

TEST(DgnTrueColors, IndexesAreHandedOutOnlyWhenAsked)
{
  OdDgTrueColors colors;
  // Absent without adding: 0, which is also the first colour's index.
  EXPECT_EQ(colors.getTrueColorIndex(0xC2112233, false, false), 0u);
  EXPECT_EQ(colors.count(), 0u);
  EXPECT_EQ(colors.getTrueColorIndex(0xC2112233, false, true), 0u);
  EXPECT_EQ(colors.getTrueColorIndex(0xC3445566, false, true), 1u);
  EXPECT_EQ(colors.getTrueColorIndex(0xC3445566, false, true), 1u);
  // The same red, green and blue under another method: found only by RGB.
  EXPECT_EQ(colors.getTrueColorIndex(0xC1445566, true, false), 1u);
  EXPECT_EQ(colors.getTrueColorIndex(0xC1445566, false, true), 2u);
  OdUInt32 value = 7;
  EXPECT_TRUE(colors.getTrueColorValue(2, value));
  EXPECT_EQ(value, 0xC1445566u);
  value = 7;
  EXPECT_FALSE(colors.getTrueColorValue(3, value));
  EXPECT_EQ(value, 7u);
}

TEST(DgnReferenceLinks, TheLastLinkTakesItsModelsEntry)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  const OdDgElementId model = db->modelAt(0)->elementId();
  const OdDgElementId a = db->getLevelTable()->elementId();
  const OdDgElementId b = db->getFontTable()->elementId();
  OdDgReferenceLinks& links = db->referenceLinks();
  links.addReferenceLink(model, OdDgElementId());
  links.addReferenceLink(OdDgElementId(), a);
  EXPECT_FALSE(links.hasReferenceLinks());
  links.addReferenceLink(model, a);
  links.addReferenceLink(model, b);
  links.addReferenceLink(model, a);
  EXPECT_EQ(links.linksOf(model).size(), 2u);
  links.removeReferenceLink(model, a);
  EXPECT_TRUE(links.hasReferenceLinks());
  links.removeReferenceLink(model, b);
  EXPECT_FALSE(links.hasReferenceLinks());
  EXPECT_TRUE(links.linksOf(model).empty());
}
