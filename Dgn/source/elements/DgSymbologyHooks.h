// What the element base's drawing asks of the kinds: a colour index, line
// style or weight value made concrete through the level and colour table
// records, and the line type a line style record draws with. The symbology
// kind fills this table at module start-up; without it no value resolves
// (false). An element's hatch patterns are drawn through the element hooks.
#pragma once

#include "OdCmEntityColor.h"
#include "OdPlatformTypes.h"

class OdDgDatabase;
class OdDgElement;
class OdGiLinetype;
class OdGiWorldDraw;

struct OdDgSymbologyHooks
{
  bool (*resolveColor)(OdUInt32 colorIndex, OdCmEntityColor& out, const OdDgElement* level, bool parentCell,
                       const OdDgDatabase* database) = nullptr;
  bool (*resolveLineStyle)(OdInt32 style, OdInt32& entryId, const OdDgElement* level, bool levelSwitch) = nullptr;
  bool (*resolveLineWeight)(OdInt32 weight, OdInt32& out, const OdDgElement* level, bool levelSwitch) = nullptr;
  // The line type of a line style record; false for another element or a
  // style that draws continuous.
  bool (*lineStyleLinetype)(const OdDgElement& element, OdGiLinetype& out) = nullptr;
};

// The table in force, null before the kind registers (and after it
// withdraws); the table must outlive its registration.
const OdDgSymbologyHooks* odDgSymbologyHooks();
void odDgSetSymbologyHooks(const OdDgSymbologyHooks* hooks);
