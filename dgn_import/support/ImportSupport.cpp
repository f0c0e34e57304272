// The 2D and 3D adapters of the element importers and the other support
// operations of the model import.
#include "support/DgnImportSupport.h"

#include <cmath>
#include <cstdlib>

#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "OdGeNurbCurve3d.h"
#include "OdGeQuaternion.h"
#include "cells/DgAssocRegionElements.h"
#include "cells/DgCellHeaderElements.h"
#include "detailing/DgDetailingSymbol.h"
#include "cells/DgPolygonLoops.h"
#include "cells/DgSmartSolid.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelTable.h"
#include "levels/DgnLevelMasks.h"
#include "ole/DgOle2Frame.h"
#include "record/DgIntRange.h"
#include "references/DgnReferenceImport.h"
#include "registry/DgnCreatedObjects.h"
#include "storage/DgElementIterator.h"
#include "text/DgTextElements.h"

namespace TD_DGN_IMPORT
{
double workingToMasterUnits(const OdDgModel* model)
{
  if (!model)
    return 1.0;
  const double f = model->getUnitConversionFactor(model->getWorkingUnitKind(), 3);
  return std::isfinite(f) && f > 0.0 ? f : 1.0;
}

namespace
{
constexpr double kZero = 1e-10;

OdGePoint3d flat(const OdGePoint2d& p) { return OdGePoint3d(p.x, p.y, 0.0); }

// The angle between two vectors without sign, 0 when either has no length.
double unsignedAngle(const OdGeVector3d& a, const OdGeVector3d& b)
{
  if (a.length() <= kZero || b.length() <= kZero)
    return 0.0;
  return std::atan2(a.crossProduct(b).length(), a.dotProduct(b));
}

// The angle of the direction (x, y) from the X axis, -pi to pi; 0 for a
// direction without length.
double signedTurn(double x, double y)
{
  if (!(std::hypot(x, y) > kZero) || !std::isfinite(x) || !std::isfinite(y))
    return 0.0;
  return std::atan2(y, x);
}

// The sign stays: a frame turned below the X axis would otherwise be placed
// as its mirror image above it.
double frameTurn(const OdGeMatrix2d& transformation)
{
  return signedTurn(transformation.entry[0][0], transformation.entry[1][0]);
}

double frameTurn(const OdGeMatrix3d& transformation)
{
  return signedTurn(transformation.entry[0][0], transformation.entry[1][0]);
}

OdGeVector3d unitOr(const OdGeVector3d& v, const OdGeVector3d& fallback)
{
  if (v.length() <= kZero)
    return fallback;
  OdGeVector3d n = v;
  return n.normalize();
}

template <class Shape>
void checkVertexIndex(const Shape* shape, OdUInt32 index)
{
  if (!shape)
    throw OdError(eNullPtr);
  if (index >= shape->getVerticesCount())
    throw OdError(eInvalidIndex);
}
} // namespace

OdDgElementId findOwningModel(const OdDgElement* element)
{
  if (!element)
    return OdDgElementId();
  if (element->isKindOf(OdDgModel::desc()))
    return element->elementId();
  OdDgElementId owner = element->ownerId();
  // Owner chains are short; the bound only guards against a damaged file
  // whose owners run in a circle.
  for (int depth = 0; depth < 4096 && !owner.isNull(); ++depth)
  {
    OdDgElementPtr object = owner.openObject();
    if (object.isNull())
      return OdDgElementId();
    if (object->isKindOf(OdDgModel::desc()))
      return owner;
    owner = object->ownerId();
  }
  return OdDgElementId();
}

OdGeMatrix3d quaternionAxes(const OdGeQuaternion& q) { return odDgQuaternionMatrix(q).transpose(); }

void getCurveGeometry(const OdDgCurve2d* curve, OdGeNurbCurve3d& geometry)
{
  if (!curve || !curve->getCurveGeometry(geometry))
    throw OdError(eDegenerateGeometry);
}

void getCurveGeometry(const OdDgCurve3d* curve, OdGeNurbCurve3d& geometry)
{
  if (!curve || !curve->getCurveGeometry(geometry))
    throw OdError(eDegenerateGeometry);
}

OdGePoint3d getOleFramePosition(const OdDgOle2Frame2d* frame)
{
  OdGePoint3d o = frame->getFrameOrigin();
  o.z = 0.0;
  return o;
}

OdGePoint3d getOleFramePosition(const OdDgOle2Frame3d* frame) { return frame->getFrameOrigin(); }

double getOleFrameRotation(const OdDgOle2Frame2d* frame)
{
  return frameTurn(frame->getTransformation2d());
}

double getOleFrameRotation(const OdDgOle2Frame3d* frame) { return frameTurn(frame->getTransformation()); }

OdGeMatrix3d widenTransform2d(const OdGeMatrix2d& m)
{
  OdGeMatrix3d w;
  const unsigned rows[3] = {0, 1, 3};
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 3; ++j)
      w(rows[i], rows[j]) = m(i, j);
  return w;
}

OdGePoint3d getCellOrigin(const OdDgCellHeader2d* cell) { return flat(cell->getOrigin2d()); }
OdGePoint3d getCellOrigin(const OdDgCellHeader3d* cell) { return cell->getOrigin(); }
OdGeMatrix3d getCellTransform(const OdDgCellHeader2d* cell) { return widenTransform2d(cell->getTransformation2d()); }
OdGeMatrix3d getCellTransform(const OdDgCellHeader3d* cell) { return cell->getTransformation(); }

bool isClosedAreaCell(const OdDgCellHeaderElement* cell)
{
  if (!cell || OdDgAssocRegion2d::cast(cell).get() || OdDgAssocRegion3d::cast(cell).get() || cell->isAssocRegion())
    return false;
  // Only the cell's hole bit makes its members one area with holes: a plain
  // cell that happens to hold closed shapes keeps them as they are, filled
  // only where their own fill says so.
  return cell->getPropertyBit15() && OdDgElementHelpers::isClosedAreaElement(*cell, false, true, false);
}

bool isSpecialCell(const OdDgCellHeader2d* cell)
{
  return OdDgDetailingSymbolCellHeader2d::cast(cell).get() || isClosedAreaCell(cell);
}

bool isSpecialCell(const OdDgCellHeader3d* cell)
{
  if (OdDgDetailingSymbolCellHeader3d::cast(cell).get() || isClosedAreaCell(cell))
    return true;
  return odDgBRepEntityPE(cell)->getBRepType(cell) != OdDgBRepEntityPE::eNotBRepEntity;
}

OdGePoint3d getTextNodeOrigin(const OdDgTextNode2d* node)
{
  const OdGePoint3d p = node->getOrigin();
  return OdGePoint3d(p.x, p.y, 0.0);
}
OdGePoint3d getTextNodeOrigin(const OdDgTextNode3d* node) { return node->getOrigin(); }

OdGeVector3d getTextNodeNormal(const OdDgTextNode2d*) { return OdGeVector3d::kZAxis; }
OdGeVector3d getTextNodeNormal(const OdDgTextNode3d* node)
{
  return unitOr(quaternionAxes(node->getOrientation()) * OdGeVector3d::kZAxis, OdGeVector3d::kZAxis);
}

double getTextNodeRotation(const OdDgTextNode2d* node) { return node->getRotation(); }
double getTextNodeRotation(const OdDgTextNode3d* node)
{
  const OdGeMatrix3d rt = quaternionAxes(node->getOrientation());
  const OdGeVector3d n = unitOr(rt * OdGeVector3d::kZAxis, OdGeVector3d::kZAxis);
  const OdGeVector3d d = unitOr(rt * OdGeVector3d::kXAxis, OdGeVector3d::kXAxis);
  const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(n);
  const OdGeVector3d r(plane(0, 0), plane(1, 0), plane(2, 0));
  double angle = unsignedAngle(r, d);
  if (r.crossProduct(d).dotProduct(n) < -kZero)
    angle = 2 * M_PI - angle;
  return angle >= 2 * M_PI ? 0.0 : angle;
}

OdGePoint3d getShapeVertex(const OdDgShape2d* shape, OdUInt32 index)
{
  checkVertexIndex(shape, index);
  return flat(shape->getVertexAt(index));
}
OdGePoint3d getShapeVertex(const OdDgShape3d* shape, OdUInt32 index)
{
  checkVertexIndex(shape, index);
  return shape->getVertexAt(index);
}

double getFirstLineExtraHeight(const OdString& contents, double height)
{
  OdString text = contents;
  const int paragraph = text.find(L"\\P");
  if (paragraph >= 0)
    text = text.left(paragraph);
  double m = 1.0;
  // Every pass drops at least the "\H" it found, so the loop ends.
  for (int at = text.find(L"\\H"); at >= 0; at = text.find(L"\\H"))
  {
    text = text.mid(at + 2);
    const int end = text.find(L';');
    if (end < 0)
    {
      text.empty();
      break;
    }
    // Only relative heights ("2x") raise the line; an absolute height
    // ("\H2.5;") names a size, not a factor of the text's own height.
    if (end > 0 && (text.getAt(end - 1) == L'x' || text.getAt(end - 1) == L'X'))
    {
      const std::wstring number = text.left(end - 1).c_str();
      wchar_t* stop = nullptr;
      const double f = std::wcstod(number.c_str(), &stop);
      if (stop && *stop == L'\0' && !number.empty() && std::isfinite(f) && f > m)
        m = f;
    }
    text = text.mid(end);
  }
  return (m - 1.0) * height;
}

void applyLevelVisibility(const OdDgDatabase* database)
{
  if (!database || !hasLevelMask())
    return;
  OdSmartPtr<OdDgLevelTable> table = const_cast<OdDgDatabase*>(database)->getLevelTable();
  if (table.isNull())
    return;
  // Any referenced model counts, whether it comes as a block or as a
  // separate drawing: its layers follow the attachment's level mask.
  const bool insideReference = getXRefImportDepth() != 0;
  for (const OdDgElementId& id : table->childIds())
  {
    if (id.isErased())
      continue;
    OdDgElementPtr object = id.openObject();
    if (object.isNull())
      continue;
    const OdDgLevelTableRecord* level = OdDgLevelTableRecord::cast(object.get()).get();
    if (!level)
      throw OdError(eNotThatKindOfClass);
    const OdDbObjectId layerId = findCreatedObject(id);
    if (layerId.isNull())
      continue;
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(layerId.openObject(OdDb::kForWrite).get());
    if (layer.isNull())
      throw OdError(eNotThatKindOfClass);
    const OdUInt32 entry = level->getEntryId();
    if (entry == 0 || entry == 64)
      continue;
    const bool off = layer->isOff();
    const bool visible = isLevelVisible(entry, !off);
    if (!off || insideReference)
      layer->setIsOff(!visible);
  }
}
} // namespace TD_DGN_IMPORT
