// DGN OLE frames as drawing OLE frames: the same embedded object, draw
// aspect, position and rotation, with the frame's symbology. A frame that
// holds no object brings nothing (it is not drawn out either).
#pragma once

#include "OdGePoint3d.h"
#include "protocol/OdDgnImportPE.h"

class OdGeMatrix2d;
class OdGeMatrix3d;
class OdDgOle2Frame2d;
class OdDgOle2Frame3d;

namespace TD_DGN_IMPORT
{
// The turn of the frame's X direction about Z, in radians from -pi to pi:
// the sign stays, so that a frame turned below the X axis is not mirrored
// above it. 3D: the direction projected onto XY; 0 when the projection is
// shorter than 1e-10.
double getOle2FrameRotation2d(const OdGeMatrix2d& transformation);
double getOle2FrameRotation3d(const OdGeMatrix3d& transformation);
double getOle2FrameRotation2d(const OdDgOle2Frame2d* frame);
double getOle2FrameRotation3d(const OdDgOle2Frame3d* frame);
// The frame's lower-left corner (2D with z = 0).
OdGePoint3d getOle2FrameOrigin2d(const OdDgOle2Frame2d* frame);
OdGePoint3d getOle2FrameOrigin3d(const OdDgOle2Frame3d* frame);

template <class Frame> class OdDgOle2FrameImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// The static importers the registration attaches to the two frame classes.
OdDgnImportPE* ole2Frame2dImporter();
OdDgnImportPE* ole2Frame3dImporter();
} // namespace TD_DGN_IMPORT
