#include "cells/DgMaterialCallback.h"

#include <algorithm>
#include <cmath>

#include "database/DgDatabase.h"
#include "OdGiGeometry.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

OdDgMaterialCallback::OdDgMaterialCallback(OdDgDatabase* database, const OdDgElementId& modelId,
                                           const OdGiCommonDraw* drawContext, double mappingScale)
  : m_database(database), m_modelId(modelId), m_mappingScale(mappingScale), m_drawContext(drawContext)
{
}

bool OdDgMaterialCallback::getMapperByName(const OdString& name, const OdBrFace* face, OdGeMatrix3d& transform,
                                           OdUInt8& b1, OdUInt8& b2, OdUInt8& b3)
{
  if (name.isEmpty() || !face || !m_database)
    return false;
  const OdDgElementId tableId = m_database->getMaterialTableId();
  if (tableId.isNull())
    return false;
  OdDgElementPtr table = tableId.openObject();
  if (table.isNull())
    return false;
  for (const OdDgElementId& id : table->childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr record = id.openObject();
    if (record.isNull() || !record->isKindOf(OdDgMaterialTableRecord::desc()))
      continue;
    if (static_cast<const OdDgMaterialTableRecord*>(record.get())->getName() == name)
      return getMapper(id.getHandle(), face, transform, b1, b2, b3);
  }
  return false;
}

bool OdDgMaterialCallback::getMapper(OdUInt64 handle, const OdBrFace* face, OdGeMatrix3d&, OdUInt8&, OdUInt8&,
                                     OdUInt8&)
{
  if (handle == 0 || !face || !m_database)
    return false;
  const OdDgElementId id = m_database->getElementId(handle);
  if (id.isNull() || id.isErased())
    return false;
  OdDgElementPtr material = id.openObject();
  if (material.isNull() || !material->isKindOf(OdDgMaterialTableRecord::desc()))
    return false;
  // The face's surface and edges come from the modeler, which is not
  // present: no face reaches here with geometry to map onto.
  return false;
}

int OdDgMaterialCallback::getFaceMaterial(OdUInt32 faceIndex, OdUInt64& handle) const
{
  const auto it = m_faceMaterials.find(faceIndex);
  if (it == m_faceMaterials.end())
    return 0;
  handle = it->second;
  return 1;
}

void OdDgMaterialCallback::setFaceMaterials(const std::map<OdUInt32, OdUInt64>& faceMaterials)
{
  m_faceMaterials = faceMaterials;
}

std::map<OdUInt32, OdUInt64> odDgFaceMaterialMap(const std::vector<OdDgFaceMaterialAssignment>& assignments)
{
  std::map<OdUInt32, OdUInt64> out;
  for (const OdDgFaceMaterialAssignment& a : assignments)
    for (OdUInt32 face : a.second)
      out.emplace(face, a.first);
  return out;
}

bool odDgMaterialFaceAxes(const OdGeVector3d& normal, OdGeVector3d& u, OdGeVector3d& v, OdGeVector3d& n)
{
  if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z) || normal.isZeroLength())
    return false;
  OdGeVector3d nn = normal;
  nn.normalize();
  const double limit = 1.0 / 64.0;
  OdGeVector3d uu = (std::fabs(nn.x) < limit && std::fabs(nn.y) < limit) ? OdGeVector3d(nn.z, 0.0, -nn.x)
                                                                         : OdGeVector3d(-nn.y, nn.x, 0.0);
  uu.normalize();
  OdGeVector3d vv = nn.crossProduct(uu);
  vv.normalize();
  u = uu;
  v = vv;
  n = nn;
  return true;
}

OdGeMatrix3d odDgMaterialPointTransform(const OdGeMatrix3d& m)
{
  double scale = 0.0;
  for (int c = 0; c < 3; ++c)
    scale = std::max(scale, std::sqrt(m(0, c) * m(0, c) + m(1, c) * m(1, c) + m(2, c) * m(2, c)));
  return OdGeMatrix3d::translation(OdGeVector3d(m(0, 3), m(1, 3), m(2, 3))) * OdGeMatrix3d::scaling(scale);
}
