#pragma once
// Small edits of a drawing database that several features share: a layer
// by name (made when missing), a block with one reference in model space,
// and a text style. Errors of the database (OdError) reach the caller.

#include "OdDbDatabase.h"
#include "OdDbObjectId.h"
#include "OdString.h"

class OdDbBlockTableRecord;
typedef OdSmartPtr<OdDbBlockTableRecord> OdDbBlockTableRecordPtr;

// The layer of that name; a new one (colour 7, continuous) when the table
// has none. A null id for an empty name or a null database.
OdDbObjectId CreateLayerIfMissing(OdDbDatabase* pDb, const char* layerName);
OdDbObjectId CreateLayerIfMissing(OdDbDatabase* pDb, const OdString& layerName);

// The same, but an existing layer is found without opening the table for
// writing. A null database stands for the converter's drawing (see
// setCurrentDrawingDatabase); without one the id is null.
OdDbObjectId GetLayerId(OdDbDatabase* pDb, const OdString& layerName);

// The drawing GetLayerId works on when it is given no database; the
// converter sets it while it holds a drawing and clears it on release.
void setCurrentDrawingDatabase(OdDbDatabase* pDb);
OdDbDatabase* currentDrawingDatabase();

// A block of that name with a reference to it at (x, y) in model space, on
// a layer named like the block. An existing block is handed back as it is
// and no reference is added.
void AddBlockWithReference(OdDbDatabase* pDb, const OdString& blockName, OdDbBlockTableRecordPtr& pBlock, double x,
                           double y, double rotation);
void AddBlock(OdDbDatabase* pDb, const OdString& blockName, OdDbBlockTableRecordPtr& pBlock);

// A new text style; OdError for a name in use or a prior size that is not
// positive.
OdDbObjectId CreateTextStyle(OdDbDatabase* pDb, const OdString& styleName, const OdString& fontFile, double textSize,
                             double widthFactor, double priorSize, double obliquingAngle);
