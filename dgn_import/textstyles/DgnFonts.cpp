#include "textstyles/DgnTextStyles.h"

#include "OdGiTextStyle.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "rsc/DgRscFontMap.h"
#include "rsc/RscFont.h"
#include "text/DgTextTableClasses.h"

namespace TD_DGN_IMPORT
{
namespace
{
const OdUInt32 kResourceFontType = 5;

// Font files named in a DGN file are looked for where its host services
// look for them, never elsewhere.
class DgnFontSearch : public OdGiContext
{
public:
  explicit DgnFontSearch(const OdDgDatabase* db) : m_db(db) {}
  OdString findFile(const OdString& fileName) const override
  {
    const OdDgHostAppServices* host = m_db ? m_db->appServices() : nullptr;
    if (!host)
      return OdString();
    OdString ext = fileName.getLength() >= 4 ? fileName.right(4) : OdString();
    ext.makeLower();
    const bool trueType = ext == OdString(L".ttf") || ext == OdString(L".ttc") || ext == OdString(L".otf");
    return host->findFile(fileName, m_db, trueType ? OdDgHostAppServices::kTrueTypeFont : OdDgHostAppServices::kSHXFont);
  }

private:
  const OdDgDatabase* m_db;
};

// The shared object of a resource font: every style of the font holds the
// same one, which is what makes two such styles the same.
OdFontPtr resourceFont(const OdDgFontTableRecord* font)
{
  OdRscFontPtr rsc = odDgFindRscFont(font->getName());
  if (rsc.isNull() && OdRscFont::desc())
  {
    const OdRscFontData* data = OdDgRscFontMap::getFontData(font->getNumber());
    if (data && !data->name.isEmpty())
      rsc = getRscFont(*data);
  }
  return OdFontPtr(rsc.get());
}
} // namespace

void loadDgnTextStyleFonts(OdGiTextStyle& style, OdDgDatabase* dgnDb, const OdDgFontTableRecord* font)
{
  if (font && font->getType() == kResourceFontType)
  {
    const OdFontPtr rsc = resourceFont(font);
    if (!rsc.isNull())
    {
      style.setLoadedFont(rsc);
      return;
    }
  }
  const DgnFontSearch search(dgnDb);
  style.loadStyleRec(&search);
}
} // namespace TD_DGN_IMPORT
