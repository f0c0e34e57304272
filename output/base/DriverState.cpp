/*
 * Holds the run's shared state and two lookups over it. RegisterLineClass turns a weighted,
 * viewport and lineweight triple into an index by searching lineClasses and appending when nothing
 * matches, while FindLinetypeDashRecord scans the dash table from the front.
 */
#include "DriverState.h"

#include "TRANS_BASE2.h"

TRANS_BASE2* currentOutputDevice = nullptr;
std::shared_ptr<DeviceDatabase> drawingDatabase;
std::vector<double> viewportScales;
std::vector<LinetypeDashRecord> linetypeDashTable;
std::vector<std::string> dashlessLinetypeNames;
std::vector<std::string> complexLinetypeNames;
bool modelSpaceActive = false;
bool pdfInputDrawing = false;
bool strokeTextActive = false;
bool forceContrastColor = false;
std::vector<std::vector<DrawPoint>> viewportClipPolygons;
std::vector<DrawLineClass> lineClasses;
std::list<DrawRoomLabel> roomLabels;

std::size_t RegisterLineClass(bool weighted, int viewport, double lineweight)
{
  // Shapes in a row nearly always repeat the triple met last: it is tried
  // first (the list may have been changed since, so it is checked in place).
  static size_t lastFound = 0;
  // Lineweights are compared exactly, so 0.25 and 0.2500001 make two classes.
  auto same = [&](const DrawLineClass& entry) {
    return entry.lineweight == lineweight && entry.viewport == viewport && entry.weighted == weighted;
  };
  if (lastFound < lineClasses.size() && same(lineClasses[lastFound]))
    return lastFound;
  for (size_t i = 0; i < lineClasses.size(); ++i) {
    if (same(lineClasses[i])) {
      lastFound = i;
      return i;
    }
  }
  // The size before push_back is the new entry's index: with three classes held, the fourth gets
  // 3.
  lastFound = lineClasses.size();
  DrawLineClass entry;
  entry.lineweight = lineweight;
  entry.viewport = viewport;
  entry.weighted = weighted;
  lineClasses.push_back(entry);
  return lastFound;
}

// The result points into linetypeDashTable, so a change to that vector can invalidate it.
const LinetypeDashRecord* FindLinetypeDashRecord(const std::string& name)
{
  for (const LinetypeDashRecord& pattern : linetypeDashTable) {
    if (pattern.name == name)
      return &pattern;
  }
  return nullptr;
}
