#include "explode/OdTGDrawObjectForExplode.h"

namespace TD_DGN_IMPORT
{
void OdTGDrawObjectForExplode::text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, double, double,
                                    double, const OdString&)
{
}
void OdTGDrawObjectForExplode::text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdChar*,
                                    OdInt32, bool, const OdGiTextStyle*)
{
}
OdDbObjectId OdTGDrawObjectForExplode::findTextStyle(const OdGiTextStyle&) const
{
  return OdDbObjectId();
}
} // namespace TD_DGN_IMPORT
