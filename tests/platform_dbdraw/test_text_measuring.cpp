// Texts placed by their alignment are measured with the fonts the
// drawing's host services find, in the folders they look in: a centred
// text moves left by half its width in its own font, not in a stand-in.
#include <cmath>
#include <fstream>

#include "DbDrawTestKit.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdFontTable.h"
#include "OdShxFont.h"

using namespace dbdrawtest;

namespace
{
// Host services with one font folder of their own, which the drawing's
// folder (a new drawing has none) does not hold.
class FontFolderServices : public OdDbHostAppServices
{
public:
  std::string folder;
  OdString findFile(const OdString& fileName, OdDbDatabase*, OdDbBaseHostAppServices::FindFileHint) override
  {
    const std::string path = folder + "/" + fileName.toUtf8();
    return std::ifstream(path).good() ? OdString(path.c_str()) : OdString();
  }
};

OdDbObjectId addStyle(OdDbDatabase* pDb, const OdString& name, const OdString& file)
{
  OdDbTextStyleTablePtr styles = pDb->getTextStyleTableId().safeOpenObject(OdDb::kForWrite);
  OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
  style->setName(name);
  style->setFileName(file);
  return styles->add(style);
}

// Where a text of that style, centred on (20, 0), starts.
OdGePoint3d centredStart(OdDbDatabase* pDb, const OdDbObjectId& style, OdDb::TextHorzMode mode)
{
  OdDbTextPtr t = OdDbText::createObject();
  t->setDatabaseDefaults(pDb);
  t->setTextString(L"MMMM WWWW 1111");
  t->setHeight(2);
  t->setTextStyle(style);
  t->setHorizontalMode(mode);
  t->setAlignmentPoint(OdGePoint3d(20, 0, 0));
  OdDbBlockTableRecordPtr ms = pDb->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  ms->appendOdDbEntity(t);
  t->adjustAlignment(pDb);
  return t->position();
}
} // namespace

TEST(DbTextMeasuring, AlignedTextsAreMeasuredWithTheFontTheHostFinds)
{
  const std::string folder = testdata("shx/ezdxf");
  if (!std::ifstream(folder + "/iso3098.shx").good())
    GTEST_SKIP() << "no test data at " << folder;
  odShxInitFontClasses();
  odgiFontTable().addLoader(odShxFontLoader);
  FontFolderServices services;
  services.folder = folder;
  OdDbDatabasePtr db = services.createDatabase();
  ASSERT_FALSE(db.isNull());
  // The same font by the name the host finds, by its whole path, and a
  // name nobody finds (the stand-in).
  const OdDbObjectId byName = addStyle(db, L"ByName", L"iso3098.shx");
  const OdDbObjectId byPath = addStyle(db, L"ByPath", OdString((folder + "/iso3098.shx").c_str()));
  const OdDbObjectId missing = addStyle(db, L"Missing", L"no_such_font.shx");
  for (OdDb::TextHorzMode mode : {OdDb::kTextCenter, OdDb::kTextRight})
  {
    SCOPED_TRACE(int(mode));
    const OdGePoint3d named = centredStart(db, byName, mode);
    const OdGePoint3d pathed = centredStart(db, byPath, mode);
    const OdGePoint3d standIn = centredStart(db, missing, mode);
    EXPECT_LT(named.x, 20.0);
    EXPECT_NEAR(named.x, pathed.x, 1e-9);
    EXPECT_NEAR(named.y, pathed.y, 1e-9);
    // The stand-in's widths are others: had the host's font not been found,
    // the text would start elsewhere.
    EXPECT_GT(std::fabs(named.x - standIn.x), 1e-3);
  }
  odShxUninitFontClasses();
}
