// Resource fonts of a DGN input are written out as SHX files into the
// import's private folder; the drawing's own font search must find them
// there, or every output draws those texts in a stand-in font.
#include "RoadRig.h"

#include <sys/stat.h>

#include "HostServices.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "rsc/DgRscFontMap.h"
#include "text/DgTextElements.h"
#include "text/DgTextTableClasses.h"
#include "textstyles/DgnTextStyles.h"

namespace
{
using roadtest::Road;

bool isFile(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A DGN file of one model with one text in the built-in resource font;
// the font's name comes back.
OdString writeResourceFontDgn(const std::string& path)
{
  OdDgModuleScope library;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  const OdDgFontTableRecordPtr font = OdDgFontTable::getFontOrDefault(db.get(), OdDgRscFontMap::kFastFontNumber);
  EXPECT_FALSE(font.isNull());
  if (font.isNull())
    return OdString();
  EXPECT_EQ(5u, font->getType());
  OdSmartPtr<OdDgModel> model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  OdSmartPtr<OdDgText2d> text = OdDgText2d::createObject();
  text->setDatabaseDefaults(db.get(), false);
  EXPECT_EQ(eOk, text->setText(OdString("KERB 12")));
  EXPECT_EQ(eOk, text->setCharacterHeight(2.0));
  EXPECT_EQ(eOk, text->setCharacterWidth(1.5));
  EXPECT_EQ(eOk, text->setFontEntryId(OdDgRscFontMap::kFastFontNumber));
  model->addElement(text.get());
  db->writeFile(OdString(path.c_str()));
  return font->getName();
}

// The "Used Font Files" lines of the converter's font report, by style:
// each style's file and whether the drawing's font search found it.
struct ReportedFont
{
  std::string file;
  bool found = false;
};
std::vector<ReportedFont> reportedFonts(const std::string& log)
{
  std::vector<ReportedFont> fonts;
  std::istringstream in(log.substr(std::min(log.size(), log.find("Used Font Files"))));
  std::string line;
  const std::string key = "Filename :        ";
  while (std::getline(in, line))
    if (line.compare(0, key.size(), key) == 0)
    {
      ReportedFont f;
      f.file = line.substr(key.size());
      std::string next;
      std::getline(in, next);
      f.found = next.find("*** MISSING ***") == std::string::npos;
      fonts.push_back(f);
    }
  return fonts;
}

TEST_F(Road, AResourceFontWrittenByTheImportIsFoundByTheDrawingsFontSearch)
{
  const OdString fontName = writeResourceFontDgn(path("kerbs.dgn"));
  ASSERT_FALSE(fontName.isEmpty());
  const std::string shx = fontName.toUtf8() + ".shx";
  const struct
  {
    const char* output;
    int format;
  } outputs[] = {{"kerbs.dxf", 1014}, {"kerbs.svg", 1016}, {"kerbs.pdf", 1007}, {"kerbs.png", 2001}};
  for (const auto& out : outputs)
  {
    SCOPED_TRACE(out.output);
    const Outcome o = convert(path("kerbs.dgn"), path(out.output), out.format,
                              [](CDrawingConverter& c) { c.SetListViews(); });
    ASSERT_EQ(o.read, 0) << o.log;
    EXPECT_EQ(o.convert, 0) << o.log;
    const std::string folder = TD_DGN_IMPORT::shxFontFolder().toUtf8();
    ASSERT_FALSE(folder.empty()) << o.log;
    EXPECT_TRUE(isFile(folder + shx)) << folder + shx;
    // The run's font search knows the folder, and finds the file inside it.
    const std::vector<OdString>& paths = hostServices().fontPaths();
    EXPECT_NE(std::find(paths.begin(), paths.end(), OdString(folder.c_str())), paths.end());
    EXPECT_EQ(hostServices().findFile(OdString(shx.c_str())).toUtf8(), folder + shx);
    // The drawing's style of the text names the file, and the report of
    // the conversion finds it.
    bool named = false;
    for (const ReportedFont& f : reportedFonts(o.log))
      if (f.file == shx)
      {
        named = true;
        EXPECT_TRUE(f.found) << o.log;
      }
    EXPECT_TRUE(named) << o.log;
  }
}

} // namespace
