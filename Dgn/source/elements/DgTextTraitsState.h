// The drawing traits a text's drawing pass put aside before its first
// decoration changed them: the colour first (with its draw flags), then the
// line type, line weight and fill type, and a changed and a saved flag for
// each. A text record starts each pass over it (OdDgTextRecord::
// initDrawParameters); only the first value of each trait is kept.
#pragma once

#include "OdCmEntityColor.h"
#include "OdPlatformTypes.h"

class OdDbStub;

struct OdDgTextTraitsState
{
  OdCmEntityColor savedTrueColor;
  OdDbStub* savedLineType = nullptr;
  int savedLineWeight = 0;
  OdUInt32 savedDrawFlags = 0;
  OdUInt32 savedFillType = 0;
  bool colorChanged = false;
  bool lineTypeChanged = false;
  bool weightChanged = false;
  bool fillTypeChanged = false;
  bool colorSaved = false;
  bool lineTypeSaved = false;
  bool weightSaved = false;
  bool fillTypeSaved = false;
};
