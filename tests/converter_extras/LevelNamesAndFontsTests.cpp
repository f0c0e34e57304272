#include "ExtrasSupport.h"
#include "FontReport.h"
#include "LevelNames.h"
#include "OdDbHostAppServices.h"
#include "TextConversion.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// A drawing whose layers are all in use (one line on each).
OdDbDatabasePtr drawingWithLayers(std::initializer_list<const char*> names)
{
  OdDbDatabasePtr db = newDrawing();
  for (const char* name : names)
  {
    // The layer is added first because the line is then put on it by name.
    addLayer(db, name);
    OdDbEntityPtr line = OdDbEntity::cast(addLine(db, 0, 0, 1, 1).openObject(OdDb::kForWrite).get());
    line->setLayer(OdString(name));
  }
  return db;
}

TEST(LevelNames, ListsNameTheLayersOfTheirLevels)
{
  // "Level 33" and "Level 100" are here to show that numbers match whole: 3 must not pick up
  // "Level 33".
  OdDbDatabasePtr db = drawingWithLayers({"Level 3", "Design_Level 3", "Walls", "Level 10", "Level 100", "Level 33"});
  addLayer(db, "Unused_Level 3");   // no entity: not in use
  struct Case
  {
    const char* list;
    const char* expected;
  } cases[] = {
      {"3;Walls", "Level 3;Design_Level 3"},
      {"0", "0;Level 10"},
      {"3;3", "Level 3;Design_Level 3;Level 3;Design_Level 3"},
      {"Walls", ""},
  };
  // In "3;Walls" the 3 becomes its two layers and "Walls" adds nothing. A repeated number is
  // mapped again, and "Walls" alone leaves an empty list yet still returns 1.
  for (const Case& c : cases)
  {
    OdString list(c.list);
    EXPECT_EQ(MapLevelNames(db, list), 1) << c.list;
    EXPECT_EQ(odStringToUtf8(list), c.expected) << c.list;
  }
  OdString empty;
  EXPECT_EQ(MapLevelNames(db, empty), 0);
  EXPECT_TRUE(empty.isEmpty());
}

// Finds romans.shx in any case and nothing else; the empty string is what the report takes as a
// missing file.
class OneFontServices : public OdDbHostAppServices
{
public:
  OdString findFile(const OdString& name, OdDbDatabase*, OdDbBaseHostAppServices::FindFileHint) override
  {
    return name.iCompare(OdString("romans.shx")) == 0 ? OdString("/fonts/romans.shx") : OdString();
  }
};

TEST(FontReport, ListsEveryStyleAndMarksMissingFiles)
{
  OdDbDatabasePtr db = newDrawing();
  {
    OdDbTextStyleTableRecordPtr standard = db->getTextStyleStandardId().safeOpenObject(OdDb::kForWrite);
    // Gives the Standard style a font that can be found, so its entry carries no MISSING mark.
    standard->setFileName(OdString("romans.shx"));
  }
  OdDbTextStyleTablePtr table = db->getTextStyleTableId().safeOpenObject(OdDb::kForWrite);
  auto addStyle = [&](const char* name, const char* font, const char* bigFont) {
    OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
    style->setName(OdString(name));
    style->setFileName(OdString(font));
    style->setBigFontFileName(OdString(bigFont));
    table->add(style);
  };
  addStyle("Asian", "txt.shx", "extfont2");
  addStyle("Near", "romans.shx", "extfont2.shx");
  // Closes the table, open for writing until here, before the report reads it.
  table.release();

  OneFontServices services;
  std::ostringstream out;
  int told = 0;
  ReportUsedFonts(db, &services, out, [&] { ++told; });
  // The styles appear as Standard, Asian, Near, which is not alphabetical order. A style without a
  // big font gets no BigFont line.
  EXPECT_EQ(out.str(), "Used Font Files\n===============\n\n"
                       "Font Name:        Standard\nFilename :        romans.shx\n\n\n"
                       "Font Name:        Asian\nFilename :        txt.shx\n   *** MISSING ***   \n"
                       "BigFont Filename: extfont2\n   *** MISSING ***   \n\n"
                       "Font Name:        Near\nFilename :        romans.shx\n\n"
                       "BigFont Filename: extfont2.shx\n   *** MISSING ***   \n\n");
  EXPECT_EQ(told, 1);   // only the whole name "extfont2" counts

  // Without a device to tell, the report only prints.
  std::ostringstream again;
  ReportUsedFonts(db, &services, again);
  EXPECT_EQ(again.str(), out.str());
}
} // namespace
