// The reactor a raster frame keeps on each of its clip loops, the
// database a frame works with and the scale of its stored levels.
#pragma once

#include "elements/DgElement.h"
#include "elements/DgElementReactor.h"

// Tells the frame whose id it holds that its clip loop changed: the frame
// writes its clips anew at the save, its attachment rebuilds its clip
// components, and the graphics model that draws the frame draws it again.
// A null frame id does nothing.
class OdDgResterFrameClipItemReactor : public OdDgElementReactor
{
public:
  OdDgElementId getFrameId() const { return m_frameId; }
  void setFrameId(const OdDgElementId& id) { m_frameId = id; }
  // OdError(eNotThatKindOfClass) when the id names no raster frame.
  void modified(const OdDgElement* element) override;

private:
  OdDgElementId m_frameId;
};

// The reactor of `frameId` on the element, made and added when it has
// none; null for a null element id.
OdSmartPtr<OdDgResterFrameClipItemReactor> odDgAttachClipItemReactor(const OdDgElementId& elementId,
                                                                    const OdDgElementId& frameId);

// The frame's database: its id's once it is resident, else the one it
// keeps.
inline OdDgDatabase* odDgRasterFrameDatabase(const OdDgElement& frame)
{
  const OdDgElementId id = frame.elementId();
  if (id.database() && id.getHandle() != 0)
    return id.database();
  return frame.database();
}

// A fraction 0 to 1 as the frame stores it, 0 to 255: the floor of
// fraction x 255, one more from a remainder of one half; values outside
// are brought within, a value that is no number gives 0.
OdUInt8 odDgRasterFrameLevel(double fraction);
