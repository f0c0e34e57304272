#include "DrawingCompare.h"

#include <unordered_set>
#include <vector>

#include "DatabaseOperations.h"
#include "DrawingDatabaseRoutines.h"
#include "MessageLog.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "OdGePoint3d.h"

namespace
{
struct ResultLayer
{
  const char* name;
  OdInt16 colorIndex;
};
// The order is the one the ids are kept in below.
const ResultLayer kResultLayers[] = {
    {"Unchanged", 1}, {"Deleted", 6}, {"Added", 3}, {"Changed Compare File", 4}, {"Changed New File", 5},
};
enum
{
  kUnchanged,
  kDeleted,
  kAdded,
  kChangedOld,
  kChangedNew,
  kLayerCount
};

// Values compare exactly: a compare reports any edit, however small.
bool samePoint(const OdGePoint3d& a, const OdGePoint3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool sameVector(const OdGeVector3d& a, const OdGeVector3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

std::vector<OdUInt64> modelSpaceHandles(OdDbDatabase* pDb)
{
  std::vector<OdUInt64> handles;
  OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject(OdDb::kForRead);
  for (OdDbObjectIteratorPtr it = pModel->newIterator(); !it->done(); it->step())
    handles.push_back(OdUInt64(it->objectId().handle()));
  return handles;
}

OdDbEntityPtr openEntity(OdDbDatabase* pDb, OdUInt64 handle, OdDb::OpenMode mode)
{
  OdDbObjectId id = pDb->getOdDbObjectId(OdDbHandle(handle));
  return OdDbEntity::cast(id.openObject(mode).get());
}

void placeOnLayer(OdDbEntity* pEntity, const OdDbObjectId& layerId)
{
  pEntity->setLayer(layerId);
  pEntity->setColorIndex(256); // by layer
}

OdDbObjectIdArray vertexPositionsIds(const OdDbPolylineBase* p) { return p->vertexIds(); }

int compareVertices(const OdDbPolylineBase* pNew, const OdDbPolylineBase* pOld)
{
  OdDbObjectIdArray a = vertexPositionsIds(pNew), b = vertexPositionsIds(pOld);
  if (a.size() != b.size())
    return kCompareGeometry;
  for (unsigned i = 0; i < a.size(); ++i)
  {
    OdDbVertexPtr va = OdDbVertex::cast(a[i].openObject().get());
    OdDbVertexPtr vb = OdDbVertex::cast(b[i].openObject().get());
    if (va.isNull() != vb.isNull())
      return kCompareGeometry;
    if (!va.isNull() && !samePoint(va->position(), vb->position()))
      return kCompareGeometry;
  }
  return kCompareEqual;
}

// Copies the entities from the compare drawing into the new drawing's model
// space and puts every copy on the layer.
void copyOver(OdDbDatabase* pCompareDb, OdDbDatabase* pNewDb, const OdDbObjectIdArray& ids,
              const OdDbObjectId& layerId)
{
  if (ids.empty() || OdDbEntity::cast(ids[0].openObject().get()).isNull())
    return;
  OdDbIdMapping mapping;
  mapping.setDestDb(pNewDb);
  pCompareDb->wblockCloneObjects(ids, pNewDb->getModelSpaceId(), mapping, OdDb::kDrcIgnore, false);
  for (const OdDbObjectId& id : ids)
  {
    OdDbIdMapping::IdPair pair{id, OdDbObjectId()};
    if (!mapping.compute(pair))
      continue;
    OdDbEntityPtr pCopy = OdDbEntity::cast(pair.value.openObject(OdDb::kForWrite).get());
    if (!pCopy.isNull())
      placeOnLayer(pCopy, layerId);
  }
}
} // namespace

OdString compareTextStyleName(OdDbDatabase* pDb, const OdDbObjectId& styleId)
{
  // A style that cannot be read compares as no name: the comparison of one
  // pair of texts must not end the comparison of the drawings.
  try
  {
    return getTextStyleName(pDb, styleId);
  }
  catch (const OdError&)
  {
    return OdString();
  }
}

int CompareCommonProperties(const OdDbEntity* pNew, const OdDbEntity* pOld)
{
  if (pNew->layer().iCompare(pOld->layer()) != 0)
    return kCompareLayer;
  if (pNew->colorIndex() != pOld->colorIndex())
    return kCompareColor;
  if (pNew->lineWeight() != pOld->lineWeight())
    return kCompareLineWeight;
  if (pNew->linetype().iCompare(pOld->linetype()) != 0)
    return kCompareLinetype;
  return kCompareEqual;
}

int CompareLines(const OdDbLine* pNew, const OdDbLine* pOld)
{
  if (!samePoint(pNew->startPoint(), pOld->startPoint()) || !samePoint(pNew->endPoint(), pOld->endPoint()))
    return kCompareGeometry;
  return kCompareEqual;
}

int CompareCircles(const OdDbCircle* pNew, const OdDbCircle* pOld)
{
  if (!samePoint(pNew->center(), pOld->center()))
    return kCompareGeometry;
  if (pNew->radius() != pOld->radius())
    return kCompareRadius;
  return kCompareEqual;
}

int CompareArcs(const OdDbArc* pNew, const OdDbArc* pOld)
{
  if (!samePoint(pNew->center(), pOld->center()))
    return kCompareGeometry;
  if (pNew->radius() != pOld->radius())
    return kCompareRadius;
  if (pNew->startAngle() != pOld->startAngle() || pNew->endAngle() != pOld->endAngle())
    return kCompareAngle;
  return kCompareEqual;
}

int CompareEllipses(const OdDbEllipse* pNew, const OdDbEllipse* pOld)
{
  if (!samePoint(pNew->center(), pOld->center()))
    return kCompareGeometry;
  if (!sameVector(pNew->majorAxis(), pOld->majorAxis()) || !sameVector(pNew->minorAxis(), pOld->minorAxis()))
    return kCompareRadius;
  if (pNew->startAngle() != pOld->startAngle() || pNew->endAngle() != pOld->endAngle())
    return kCompareAngle;
  return kCompareEqual;
}

int Compare2dPolylines(const OdDb2dPolyline* pNew, const OdDb2dPolyline* pOld)
{
  if (pNew->defaultStartWidth() != pOld->defaultStartWidth() || pNew->defaultEndWidth() != pOld->defaultEndWidth())
    return kCompareLineWeight;
  if (pNew->isClosed() != pOld->isClosed())
    return kCompareShape;
  return compareVertices(pNew, pOld);
}

int Compare3dPolylines(const OdDb3dPolyline* pNew, const OdDb3dPolyline* pOld)
{
  if (pNew->isClosed() != pOld->isClosed())
    return kCompareShape;
  return compareVertices(pNew, pOld);
}

int ComparePolylines(const OdDbPolyline* pNew, const OdDbPolyline* pOld)
{
  if (pNew->isClosed() != pOld->isClosed() || pNew->hasWidth() != pOld->hasWidth() ||
      pNew->hasBulges() != pOld->hasBulges() || pNew->elevation() != pOld->elevation())
    return kCompareShape;
  if (pNew->numVerts() != pOld->numVerts())
    return kCompareGeometry;
  for (unsigned i = 0; i < pNew->numVerts(); ++i)
  {
    OdGePoint2d a, b;
    pNew->getPointAt(i, a);
    pOld->getPointAt(i, b);
    if (a.x != b.x || a.y != b.y)
      return kCompareGeometry;
    OdDbPolyline::SegType type = pNew->segType(i);
    if (type != pOld->segType(i))
      return kCompareShape;
    if (type == OdDbPolyline::kArc && pNew->getBulgeAt(i) != pOld->getBulgeAt(i))
      return kCompareShape;
  }
  return kCompareEqual;
}

int CompareSplines(const OdDbSpline* pNew, const OdDbSpline* pOld)
{
  int degreeA = 0, degreeB = 0;
  bool rationalA = false, rationalB = false, closedA = false, closedB = false, periodicA = false, periodicB = false;
  OdGePoint3dArray pointsA, pointsB;
  OdGeDoubleArray knotsA, knotsB, weightsA, weightsB;
  double pointTolA = 0, pointTolB = 0, knotTolA = 0, knotTolB = 0;
  pNew->getNurbsData(degreeA, rationalA, closedA, periodicA, pointsA, knotsA, weightsA, pointTolA, knotTolA);
  pOld->getNurbsData(degreeB, rationalB, closedB, periodicB, pointsB, knotsB, weightsB, pointTolB, knotTolB);
  if (degreeA != degreeB || rationalA != rationalB || closedA != closedB || periodicA != periodicB ||
      pointTolA != pointTolB || knotTolA != knotTolB)
    return kCompareShape;
  if (pointsA.size() != pointsB.size() || knotsA.size() != knotsB.size() || weightsA.size() != weightsB.size())
    return kCompareGeometry;
  for (unsigned i = 0; i < pointsA.size(); ++i)
    if (!pointsA[i].isEqualTo(pointsB[i]))
      return kCompareGeometry;
  for (unsigned i = 0; i < knotsA.size(); ++i)
    if (knotsA[i] != knotsB[i])
      return kCompareGeometry;
  if (rationalA)
    for (unsigned i = 0; i < weightsA.size(); ++i)
      if (weightsA[i] != weightsB[i])
        return kCompareGeometry;
  return kCompareEqual;
}

int CompareTexts(const OdDbText* pNew, OdDbDatabase* pNewDb, const OdDbText* pOld, OdDbDatabase* pOldDb)
{
  if (!samePoint(pNew->position(), pOld->position()))
    return kCompareGeometry;
  if (compareTextStyleName(pNewDb, pNew->textStyle()).iCompare(compareTextStyleName(pOldDb, pOld->textStyle())) != 0)
    return kCompareTextStyle;
  if (pNew->textString().iCompare(pOld->textString()) != 0)
    return kCompareText;
  return kCompareEqual;
}

int CompareMTexts(const OdDbMText* pNew, OdDbDatabase* pNewDb, const OdDbMText* pOld, OdDbDatabase* pOldDb)
{
  if (!samePoint(pNew->location(), pOld->location()))
    return kCompareGeometry;
  if (compareTextStyleName(pNewDb, pNew->textStyle()).iCompare(compareTextStyleName(pOldDb, pOld->textStyle())) != 0)
    return kCompareTextStyle;
  if (pNew->contents().iCompare(pOld->contents()) != 0)
    return kCompareText;
  return kCompareEqual;
}

namespace
{
// The class-specific comparison; true with the code when the class is one
// the compare knows.
bool compareByClass(OdDbEntity* pNew, OdDbDatabase* pNewDb, OdDbEntity* pOld, OdDbDatabase* pOldDb, int& code)
{
  OdRxClass* pClass = pNew->isA();
  if (pClass == OdDbLine::desc())
    code = CompareLines(OdDbLine::cast(pNew).get(), OdDbLine::cast(pOld).get());
  else if (pClass == OdDbCircle::desc())
    code = CompareCircles(OdDbCircle::cast(pNew).get(), OdDbCircle::cast(pOld).get());
  else if (pClass == OdDbArc::desc())
    code = CompareArcs(OdDbArc::cast(pNew).get(), OdDbArc::cast(pOld).get());
  else if (pClass == OdDbEllipse::desc())
    code = CompareEllipses(OdDbEllipse::cast(pNew).get(), OdDbEllipse::cast(pOld).get());
  else if (pClass == OdDb2dPolyline::desc())
    code = Compare2dPolylines(OdDb2dPolyline::cast(pNew).get(), OdDb2dPolyline::cast(pOld).get());
  else if (pClass == OdDb3dPolyline::desc())
    code = Compare3dPolylines(OdDb3dPolyline::cast(pNew).get(), OdDb3dPolyline::cast(pOld).get());
  else if (pClass == OdDbPolyline::desc())
    code = ComparePolylines(OdDbPolyline::cast(pNew).get(), OdDbPolyline::cast(pOld).get());
  else if (pClass == OdDbSpline::desc())
    code = CompareSplines(OdDbSpline::cast(pNew).get(), OdDbSpline::cast(pOld).get());
  else if (pClass == OdDbText::desc())
    code = CompareTexts(OdDbText::cast(pNew).get(), pNewDb, OdDbText::cast(pOld).get(), pOldDb);
  else if (pClass == OdDbMText::desc())
    code = CompareMTexts(OdDbMText::cast(pNew).get(), pNewDb, OdDbMText::cast(pOld).get(), pOldDb);
  else
    return false;
  return true;
}
} // namespace

namespace
{
int compareDrawings(OdDbDatabase* pCompareDb, OdDbDatabase* pNewDb)
{
  if (pCompareDb == nullptr || pNewDb == nullptr)
  {
    // A compare that was asked for and cannot run must not pass as done.
    logMessage("Compare File could not be read. Aborting Compare.");
    return -1;
  }
  OdDbObjectId layers[kLayerCount];
  for (int i = 0; i < kLayerCount; ++i)
  {
    layers[i] = GetLayerId(pNewDb, OdString(kResultLayers[i].name));
    if (layers[i].isNull())
    {
      logMessage("Unable to create layers in new file");
      return -2020;
    }
  }
  for (int i = 0; i < kLayerCount; ++i)
  {
    OdDbLayerTableRecordPtr pLayer = layers[i].safeOpenObject(OdDb::kForWrite);
    OdCmEntityColor color;
    color.setColorIndex(kResultLayers[i].colorIndex);
    pLayer->setColor(color);
  }

  const std::vector<OdUInt64> newHandles = modelSpaceHandles(pNewDb);
  const std::vector<OdUInt64> oldHandles = modelSpaceHandles(pCompareDb);
  const std::unordered_set<OdUInt64> newSet(newHandles.begin(), newHandles.end());
  const std::unordered_set<OdUInt64> oldSet(oldHandles.begin(), oldHandles.end());

  OdDbObjectIdArray deletedIds, changedIds;
  for (OdUInt64 handle : oldHandles)
  {
    if (newSet.count(handle))
      continue;
    OdDbObjectId id = pCompareDb->getOdDbObjectId(OdDbHandle(handle));
    if (!id.isNull())
      deletedIds.push_back(id);
  }

  for (OdUInt64 handle : newHandles)
  {
    if (!oldSet.count(handle))
    {
      OdDbEntityPtr pEntity = openEntity(pNewDb, handle, OdDb::kForWrite);
      if (!pEntity.isNull())
        placeOnLayer(pEntity, layers[kAdded]);
      continue;
    }
    OdDbEntityPtr pNew = openEntity(pNewDb, handle, OdDb::kForWrite);
    OdDbEntityPtr pOld = openEntity(pCompareDb, handle, OdDb::kForRead);
    if (pNew.isNull() || pOld.isNull())
      continue;
    int code = CompareCommonProperties(pNew, pOld);
    if (code == kCompareEqual)
    {
      if (pNew->isA() != pOld->isA())
      {
        logMessage("Files are not versions of one another. Aborting Compare.");
        return -1;
      }
      if (!compareByClass(pNew, pNewDb, pOld, pCompareDb, code))
      {
        printMessageWide("WARNING: Unsupported entity type in Compare", pNew->isA()->name().c_str());
        code = kCompareEqual;
      }
    }
    if (code != kCompareEqual)
    {
      placeOnLayer(pNew, layers[kChangedNew]);
      changedIds.push_back(pOld->objectId());
    }
    else
      placeOnLayer(pNew, layers[kUnchanged]);
  }

  copyOver(pCompareDb, pNewDb, deletedIds, layers[kDeleted]);
  copyOver(pCompareDb, pNewDb, changedIds, layers[kChangedOld]);
  return 0;
}
} // namespace

int CompareDrawings(OdDbDatabase* pCompareDb, OdDbDatabase* pNewDb)
{
  try
  {
    return compareDrawings(pCompareDb, pNewDb);
  }
  catch (const OdError& error)
  {
    logMessageOdString("Error in Compare", error.description());
    return -1;
  }
}
