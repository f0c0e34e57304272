#include "explode/OdTGDrawObjectForExplode.h"

namespace TD_DGN_IMPORT
{
bool DgModelerTessellationSettings::operator==(const DgModelerTessellationSettings& o) const
{
  return count == o.count && value1 == o.value1 && value2 == o.value2 && value3 == o.value3 &&
         value4 == o.value4 && value5 == o.value5 && value6 == o.value6 && switch1 == o.switch1 &&
         switch2 == o.switch2 && switch3 == o.switch3;
}

OdTGDrawObjectForExplode::OdTGDrawObjectForExplode() {}
OdTGDrawObjectForExplode::~OdTGDrawObjectForExplode() {}
OdResult OdTGDrawObjectForExplode::explodeElement(OdDgGraphicsElement*, OdDgDatabase*, OdDbDatabase*,
                                                  OdRxObjectPtrArray&)
{
  return eCannotExplodeEntity;
}
OdResult OdTGDrawObjectForExplode::explodeDimensionPart(OdDgElement*, OdUInt32, OdDgDatabase*, OdDbDatabase*,
                                                        OdRxObjectPtrArray&)
{
  return eCannotExplodeEntity;
}
void OdTGDrawObjectForExplode::beginElement(const OdGiDrawable*) {}
void OdTGDrawObjectForExplode::endElement() {}
void OdTGDrawObjectForExplode::collectEntities(OdRxObjectPtrArray&) const {}
void OdTGDrawObjectForExplode::addEntity(OdDbEntity*, bool) {}
void OdTGDrawObjectForExplode::applyTraitsToEntity(OdDbEntity*) const {}
OdResult OdTGDrawObjectForExplode::explodeEntity(OdDbEntity*, OdRxObjectPtrArray&) const
{
  return eNullObjectPointer;
}
OdGeMatrix3d OdTGDrawObjectForExplode::uniformScaleRepair(const OdGeMatrix3d& xform) const
{
  return xform;
}
double OdTGDrawObjectForExplode::deviation(OdGiDeviationType, const OdGePoint3d&) const
{
  return m_deviation;
}
void OdTGDrawObjectForExplode::pushClipBoundary(OdGiClipBoundary* b)
{
  OdGiBaseVectorizer::pushClipBoundary(b);
}
void OdTGDrawObjectForExplode::pushClipBoundary(OdGiClipBoundary* b, OdGiAbstractClipBoundary* i)
{
  OdGiBaseVectorizer::pushClipBoundary(b, i);
}
void OdTGDrawObjectForExplode::popClipBoundary()
{
  OdGiBaseVectorizer::popClipBoundary();
}
void OdTGDrawObjectForExplode::draw(const OdGiDrawable* d)
{
  OdGiBaseVectorizer::draw(d);
}
void OdTGDrawObjectForExplode::circularArcProc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&,
                                               OdGiArcType, const OdGeVector3d*)
{
}
OdCmEntityColor convertTraitsColor(const OdCmEntityColor& c, const OdDgDatabase*)
{
  return c;
}
} // namespace TD_DGN_IMPORT
