#pragma once
// Process-wide values shared by the conversion driver, the vectorization bridge
// and the output devices. The driver and the bridge fill them; the devices read
// them while a view is drawn and written. One conversion thread, no locking.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "DeviceDatabase.h"
#include "DrawRecords.h"

class TRANS_BASE2;

// The one output device of the run; the driver creates it, stores it here and
// deletes it through this pointer.
extern TRANS_BASE2* currentOutputDevice;

// These are the driver's process-wide tables as the devices read them; the
// driver fills these very objects (it defines none of its own):
//   drawingDatabase   - an adapter over the drawing database; empty means "no
//                       database" (the driver keeps the SDK pointer itself
//                       under another name)
//   pdfInputDrawing   - the driver's inputIsPdf
extern std::shared_ptr<DeviceDatabase> drawingDatabase;

// The scale of each paper-space viewport of the current layout, in the
// viewports' order.
extern std::vector<double> viewportScales;

// A line type of the drawing whose pattern holds no shape and no text: the
// upper-cased name, its dash lengths in drawing units (positive a dash,
// negative a gap, 0 a dot), whether it has at most one dash (such a type is
// drawn as a solid line) and whether no dash has a positive length (true too
// for at most one dash).
struct LinetypeDashRecord
{
  std::string name;
  std::vector<double> dashes;
  bool singleDash = false;
  bool noPositiveDash = false;
};
extern std::vector<LinetypeDashRecord> linetypeDashTable;
// Upper-cased names of the line types whose records have no positive dash.
extern std::vector<std::string> dashlessLinetypeNames;
// Upper-cased names of the line types whose pattern holds a shape or a text.
extern std::vector<std::string> complexLinetypeNames;

// True while the driver converts the model space.
extern bool modelSpaceActive;
// The drawing was imported from a PDF file.
extern bool pdfInputDrawing;

// Set by the bridge while it draws the geometry of a text as strokes.
extern bool strokeTextActive;
// Set by the bridge while it draws a wipeout; SetColor reads and clears it.
extern bool forceContrastColor;
// Clip outlines of the paper-space viewports drawn so far.
extern std::vector<std::vector<DrawPoint>> viewportClipPolygons;

// Distinct line classes of the current view, in order of first appearance.
extern std::vector<DrawLineClass> lineClasses;
// Adds the triple unless there; returns its index in lineClasses.
std::size_t RegisterLineClass(bool weighted, int viewport, double lineweight);
// The same, the entry at hint (an index it gave before) tried first: checked
// in place, since the list may have been changed since.
inline std::size_t RegisterLineClass(bool weighted, int viewport, double lineweight, std::size_t hint)
{
  if (hint < lineClasses.size()) {
    const DrawLineClass& entry = lineClasses[hint];
    if (entry.lineweight == lineweight && entry.viewport == viewport && entry.weighted == weighted)
      return hint;
  }
  return RegisterLineClass(weighted, viewport, lineweight);
}

// Room labels handed over by the bridge for the whole run.
extern std::list<DrawRoomLabel> roomLabels;

// Looks a line type record up by name (exact comparison); null when absent.
const LinetypeDashRecord* FindLinetypeDashRecord(const std::string& name);
