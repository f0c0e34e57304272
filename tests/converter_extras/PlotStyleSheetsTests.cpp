// The plot style table named for a run becomes every layout's current style
// sheet; a table that cannot be found or taken leaves the layouts as they
// were and the run goes on.
#include <gtest/gtest.h>

#include <fstream>

#include "ExtrasSupport.h"
#include "HostServices.h"
#include "OdAnsiString.h"
#include "OdDbDictionary.h"
#include "PlotStyleSheets.h"

namespace
{
std::vector<std::string> styleSheetsOfLayouts(OdDbDatabase* pDb)
{
  std::vector<std::string> sheets;
  OdDbDictionaryPtr layouts = OdDbDictionary::cast(pDb->getLayoutDictionaryId().openObject().get());
  for (OdDbDictionaryIteratorPtr it = layouts->newIterator(); !it->done(); it->next())
  {
    OdDbPlotSettingsPtr layout = OdDbPlotSettings::cast(it->getObject().get());
    sheets.push_back(layout.isNull() ? "?" : std::string(OdAnsiString(layout->getCurrentStyleSheet()).c_str()));
  }
  return sheets;
}

TEST(PlotStyleSheets, EveryLayoutTakesTheTableFoundBesideTheDrawing)
{
  ScratchFolder dir;
  {
    std::ofstream(dir.file("pens.ctb")) << "table";
  }
  OdDbDatabasePtr db = newDrawing();
  const std::vector<std::string> before = styleSheetsOfLayouts(db.get());
  ASSERT_GE(before.size(), 2u) << "model and at least one paper layout";

  MyServices& services = hostServices();
  services.setDrawingFolder(OdString(dir.file("").c_str()));
  EXPECT_EQ(applyPlotStyleSheet(db.get(), services, OdString("pens.ctb")), int(before.size()));
  for (const std::string& sheet : styleSheetsOfLayouts(db.get()))
    EXPECT_EQ(sheet, "pens.ctb");

  // Not a style sheet, or nowhere to be found: nothing changes.
  OdDbDatabasePtr other = newDrawing();
  EXPECT_EQ(applyPlotStyleSheet(other.get(), services, OdString("pens.txt")), 0);
  EXPECT_EQ(applyPlotStyleSheet(other.get(), services, OdString("absent.ctb")), 0);
  EXPECT_EQ(applyPlotStyleSheet(other.get(), services, OdString()), 0);
  EXPECT_EQ(styleSheetsOfLayouts(other.get()), styleSheetsOfLayouts(newDrawing().get()));
  services.clear();
}
} // namespace
