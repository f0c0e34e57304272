// The extents of what a view really shows: a calculator that leaves out
// drawables that are invisible or lie on a level that is off or frozen,
// with everything they hold, and counts viewport-dependent geometry too.
// Made for one measurement and dropped afterwards.
#pragma once

#include <map>

#include "OdGiBaseVectorizer.h"

class OdDgGiExtCalcSkipInvisible : public OdGiExtCalc
{
public:
  // Levels are DGN level records: off and frozen are read from the level
  // (the host's level display choice included) as well as from the
  // drawing context.
  bool isLayerDrawn(OdDbStub* layerId) const override;

protected:
  bool needDraw(OdUInt32 attributeFlags) const override { return isDrawableVisible(attributeFlags); }

private:
  // Asked for every primitive: each level's answer is kept for the
  // measurement, during which no level changes.
  mutable std::map<OdDbStub*, bool> m_levelShown;
};
