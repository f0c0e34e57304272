// The "ZO_VorOz" module: DWG and DXF references of DGN files and
// drawing-style XData on DGN elements. The DGN library only declares the
// two extensions (OdDgDwgReferenceAttachmentPE on the reference attachment
// class, OdDgElementXDataPE on the element class); while this module is
// started it attaches its implementations of them, which forward every call
// to the module's operations below. The program lists the module in its
// static module table; nothing on the converter's road loads it, so there
// DWG and DXF attachments stay unloadable and elements report no XData.
#pragma once

#include "OdDbDatabase.h"
#include "OdGeExtents3d.h"
#include "OdResBuf.h"
#include "OdRxModule.h"
#include "OdString.h"

class OdDgDatabase;
class OdDgElement;
class OdDgLevelTable;
class OdGiCommonDraw;

extern const OdChar* const kOdDwgDbModuleName;

class OdDwgDbModule : public OdRxModule
{
  RX_DECLARE_MEMBERS(OdDwgDbModule);

public:
  // The element's XData of the application (all of it for the empty name),
  // read from its first linkage 22244; null when it has none.
  virtual OdResBufPtr getXData(const OdDgElement* element, const OdString& appName) = 0;
  // Merges the chain into the element's XData by application and writes it
  // back as one linkage 22244; a null chain removes the element's XData.
  virtual void setXData(OdDgElement* element, const OdResBuf* chain) = 0;
  // Reads the drawing file through the DGN database's drawing-side host
  // services; null without them. A failed read throws the platform's error.
  virtual OdDbDatabasePtr loadReferencedDrawing(OdDgDatabase* dgn, const OdString& path, int shareMode,
                                                bool multiThreaded) = 0;
  // drawReferencedDrawing of model space with line weights shown.
  virtual bool drawReferencedModelSpace(OdDgDatabase* dgn, OdRxObject* drawing, OdGiCommonDraw* target) = 0;
  // Extends `extents` by the drawing's current space (the unit box when
  // that is empty); unchanged when `drawing` is no drawing database.
  virtual void extendByDrawingExtents(OdRxObject* drawing, OdGeExtents3d& extents) = 0;
  // Metres per unit of the drawing's insertion units; 1 when unknown.
  virtual double getDrawingUnitsFactor(OdDgDatabase* dgn, OdRxObject* drawing) = 0;
  // Adds one level per layer of the drawing to the level table.
  virtual void importLayersAsLevels(OdRxObject* drawing, OdDgLevelTable* levels) = 0;
  // Draws the drawing's layout (model space for the empty name) into the
  // target through the module's drawing device; false when the drawing
  // cannot be drawn (no drawing-side services, no drawing database).
  virtual bool drawReferencedDrawing(OdDgDatabase* dgn, OdRxObject* drawing, const OdString& layoutName,
                                     bool lineWeightDisplay, OdGiCommonDraw* target) = 0;
  // Writes the levels' state back onto the drawing's layers of their names.
  virtual void applyLevelsToLayers(OdRxObject* drawing, OdDgLevelTable* levels) = 0;
};
typedef OdSmartPtr<OdDwgDbModule> OdDwgDbModulePtr;

// The module loaded by name (silently), null when it cannot be loaded;
// OdError(eNotThatKindOfClass) when the module of that name is another.
OdDwgDbModulePtr odDwgDbLoadModule();

// The creator of the module table.
OdRxModule* odDwgDbCreateModule(const OdString& moduleName);
