#include "database/DgHostFontSearch.h"

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"

OdString OdDgHostFontSearch::findFile(const OdString& fileName) const
{
  const OdDgHostAppServices* host = m_db->appServices();
  if (!host)
    return OdString();
  const OdString ext = fileName.getLength() >= 4 ? fileName.right(4) : OdString();
  const bool trueType =
    !ext.iCompare(OdString(L".ttf")) || !ext.iCompare(OdString(L".ttc")) || !ext.iCompare(OdString(L".otf"));
  return host->findFile(fileName, m_db, trueType ? OdDgHostAppServices::kTrueTypeFont : OdDgHostAppServices::kSHXFont);
}

void OdDgHostFontSearch::reportWarning(const OdString& message) const
{
  if (OdDgHostAppServices* host = m_db->appServices())
    host->warning(message);
  else
    OdGiContext::reportWarning(message);
}
