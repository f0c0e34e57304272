// The one entry point through which cells (and shared cell references)
// hand out their boundary clip as the kit's clip boundary, for whoever
// turns them into clipped block references.
#pragma once

#include <functional>
#include <vector>

#include "elements/DgElement.h"
#include "elements/DgModuleOwnedObject.h"
#include "OdGiGeometry.h"

class OdDgCellBoundaryClipPE : public OdDgModuleOwnedObject
{
  RX_DECLARE_MEMBERS(OdDgCellBoundaryClipPE);

public:
  // Cells answer through their own boundary clip; other elements false
  // (boundary untouched).
  virtual bool getClipBoundary(const OdDgElement* element, OdGiClipBoundary& boundary) const;
};
typedef OdSmartPtr<OdDgCellBoundaryClipPE> OdDgCellBoundaryClipPEPtr;

// Registers the extension class and attaches one object to the cell
// classes (and the shared cell reference class); `undo` receives the steps
// that take it back, newest last.
void odDgRegisterCellExtensions(std::vector<std::function<void()>>& undo);
