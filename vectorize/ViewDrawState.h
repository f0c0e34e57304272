#pragma once
// The drawing state the view walk, the geometry sink and the dump object share
// while one conversion runs: the current line type and width, fill and circle
// switches, pending images and probes, colours last sent and the per-viewport
// entity extents. One conversion thread; nothing locks it.

#include <string>
#include <vector>

#include "OdGeExtents3d.h"
#include "OdString.h"

struct ViewDrawState
{
  // Line type and width handed to the device.
  OdString lineTypeName;
  double lineTypeScale = 0.0;
  bool lineTypeContinuous = false;
  bool lineTypeComplex = false;
  double lineWidth = 0.0;
  int widthIsOwn = 0;            // 1: the drawable's own constant width; 0: from a line weight
  bool ownWidthSet = false;
  bool ownWidthCarry = false;

  // Switches for the next primitives.
  bool closedPath = false;
  bool fillOn = false;
  bool fillOffOnce = false;
  bool hatchPending = false;
  double circleRadius = 0.0;
  bool circlePending = false;
  bool drawingText = false;
  bool drawingTable = false;
  bool drawingViewport = false;
  bool wipeoutFlag = false;
  bool wipeoutPending = false;
  std::string pendingImageFile;
  long pendingImageWidth = 0;
  long pendingImageHeight = 0;
  bool skipNextFrame = false;
  int contourType = 0;           // hatch loop kind of the next polyline: 0 none, 1 outer, 2 hole
  bool probeArmed = false;
  OdGeExtents3d probeExtents;
  bool noColorChange = false;

  // Colour last sent to the device.
  int lastColorIndex = 0;
  unsigned lastTrueColor = 0;
  bool lastWasTrueColor = false;
  bool colorForced = true;

  // Identity of the drawable being walked.
  std::string entityDxfName;
  std::string entityHandle;
  std::string hatchHandle;
  // One entry per loop polygon a solid hatch draws: each loop takes one off
  // and carries the hatch's handle; the last one ends the hatch.
  std::vector<std::string> hatchHandleQueue;
  OdString currentLayerName;

  // Text.
  bool forceStroke = false;
  std::string forcedFontFile;
  std::string forcedBigFontFile;
  bool roomLabelFlag = false;
  OdString roomLabelText;
  std::string defaultFontName = "Arial";
  std::string defaultItalicFontName = "Arial Italic";
  bool dgnInput = false;
  // The drawing was imported from a DWF file: every drawn entity counts
  // towards the entity extents, in any space.
  bool dwfInput = false;
  // Added to a raster image's own brightness (the brightness option).
  double imageBrightness = 0.0;

  // Viewports and extents.
  int currentSpace = -1;
  int lastViewportId = -1;
  int extentsDepth = -1;
  std::vector<OdGeExtents3d> entityExtents;
  std::vector<bool> entityExtentsSet;
  // The world window of the named view being drawn: drawing-level entities
  // wholly outside it are left out. Set by the converter around one view's
  // drawing (not reset with the view's other state, which drawing resets).
  OdGeExtents3d namedViewWindow;
  std::vector<OdGeExtents3d> viewportExtentsList;

  // Style of the enclosing block reference.
  int blockLineWeight = 0;
  int blockOnLayerZero = 0;
  int blockColorIndex = 256;
  bool blockVisible = true;
  // Blocks the run leaves out (the ignore-blocks option), compared ignoring
  // case; set for each conversion by the driver.
  std::vector<std::string> excludedBlockNames;
  OdString blockLineType;

  // Back to the start of a conversion: what a new device starts from.
  void resetForDevice();
  // Back to the start of a view: nothing one view set may leak into the next.
  void resetForView();
};

// The one record of the run.
ViewDrawState& viewDrawState();

// Line type state.
void ResetLineType();
// 1 when the line type table of the view set-up knows the name as a dashed
// line type (more than one dash), which the device then draws; 0 otherwise
// (the state then says continuous, complex or the plain name).
int SetLineType(const OdString& name, double scale);

// Merges a box into the extents of the viewport being drawn.
void AddEntityExtents(const OdGeExtents3d& box);
