// DGN OLE frames as drawing OLE frames: the same embedded object, draw
// aspect, position and rotation, with the frame's symbology. A frame that
// holds no object brings nothing (it is not drawn out either).
#pragma once

#include "OdGePoint3d.h"
#include "protocol/OdDgnImportPE.h"

namespace TD_DGN_IMPORT
{
template <class Frame> class OdDgOle2FrameImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// The static importers the registration attaches to the two frame classes.
OdDgnImportPE* ole2Frame2dImporter();
OdDgnImportPE* ole2Frame3dImporter();
} // namespace TD_DGN_IMPORT
