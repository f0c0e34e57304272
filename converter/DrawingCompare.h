#pragma once
// Drawing compare: marks up a drawing (the new file) against an earlier
// version of it (the compare file). Model-space entities are matched by
// handle; each entity of the new file goes on "Unchanged", "Added" or
// "Changed New File", and copies of the compare file's deleted and changed
// entities come over on "Deleted" and "Changed Compare File".

#include "OdDbDatabase.h"

class OdDbEntity;
class OdDbLine;
class OdDbCircle;
class OdDbArc;
class OdDbEllipse;
class OdDb2dPolyline;
class OdDb3dPolyline;
class OdDbPolyline;
class OdDbSpline;
class OdDbText;
class OdDbMText;

// Difference codes of one pair: 0 equal, else the first property found
// different.
enum CompareDifference
{
  kCompareEqual = 0,
  kCompareLayer = 1,
  kCompareColor = 2,
  kCompareGeometry = 3,
  kCompareText = 4,
  kCompareRadius = 5,
  kCompareLineWeight = 6,
  kCompareLinetype = 7,
  kCompareTextStyle = 8,
  kCompareAngle = 9,
  kCompareShape = 10,
};

// 0 when done; -2020 when a result layer could not be made; -1 when one
// handle names entities of two classes (the files are not versions of one
// another) or when there is no compare drawing. The compare drawing is only
// read.
int CompareDrawings(OdDbDatabase* pCompareDb, OdDbDatabase* pNewDb);

// The common properties (layer, colour, line weight, line type): 0 or the
// code of the first that differs.
int CompareCommonProperties(const OdDbEntity* pNew, const OdDbEntity* pOld);

int CompareLines(const OdDbLine* pNew, const OdDbLine* pOld);
int CompareCircles(const OdDbCircle* pNew, const OdDbCircle* pOld);
int CompareArcs(const OdDbArc* pNew, const OdDbArc* pOld);
int CompareEllipses(const OdDbEllipse* pNew, const OdDbEllipse* pOld);
int Compare2dPolylines(const OdDb2dPolyline* pNew, const OdDb2dPolyline* pOld);
int Compare3dPolylines(const OdDb3dPolyline* pNew, const OdDb3dPolyline* pOld);
int ComparePolylines(const OdDbPolyline* pNew, const OdDbPolyline* pOld);
int CompareSplines(const OdDbSpline* pNew, const OdDbSpline* pOld);
int CompareTexts(const OdDbText* pNew, OdDbDatabase* pNewDb, const OdDbText* pOld, OdDbDatabase* pOldDb);
int CompareMTexts(const OdDbMText* pNew, OdDbDatabase* pNewDb, const OdDbMText* pOld, OdDbDatabase* pOldDb);

// The name of an entity's text style, as the shared routine resolves it (the
// first text style of the drawing when the id is null or names no text
// style). Empty when nothing opens.
OdString compareTextStyleName(OdDbDatabase* pDb, const OdDbObjectId& styleId);
