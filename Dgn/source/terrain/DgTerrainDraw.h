// The drawing of a terrain element: the world drawing that ties the control
// element, the terrain's transformation and its fourteen options together,
// the symbology frame every option is drawn in, and the drawing of each
// feature (triangles, source lines, points, flow arrows, contours). The
// control element draws nothing itself; everything here reads it through
// its public interface.
#pragma once

#include <functional>

#include "elements/DgElement.h"
#include "OdCmEntityColor.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGiTextStyle.h"
#include "terrain/DgTerrain.h"
#include "terrain/DgTerrainControlElement.h"

class OdGiContextForDgDatabase;
class OdDgTextStyleTableRecord;

// The traits one option drawing changes and gives back afterwards.
struct OdDgTerrainSavedTraits
{
  OdDbStub* layer = nullptr;
  OdCmEntityColor trueColor = OdCmEntityColor(OdCmEntityColor::kByColor);
  OdDbStub* lineType = nullptr;
  OdInt32 lineWeight = -2;
  OdGiTransparency transparency = OdGiTransparency::alpha(255);
  // Filled only by the triangle material mapping, which hands it to the
  // traits; saving and restoring leave it alone.
  OdGiMapper mapper;
};

// The DGN context of a drawing (through its context, else its traits);
// null for a drawing of another kind.
OdGiContextForDgDatabase* odDgTerrainDgnContext(OdGiWorldDraw* wd);
// The element of `id` open for read, checked against `cls`; null for a
// null or erased id. OdError(eNotThatKindOfClass) for another class.
OdDgElementPtr odDgTerrainOpenChecked(const OdDgElementId& id, const OdRxClass* cls);

// The option symbology frame and the resolutions its options use.
namespace OdDgTerrainDrawOps
{
void saveTraits(OdGiWorldDraw* wd, OdDgTerrainSavedTraits& saved);
void restoreTraits(OdGiWorldDraw* wd, const OdDgTerrainSavedTraits& saved);
// Sets the option's level, colour, line style, weight and transparency on
// the traits; `draw` becomes false when the option's level is not shown.
// Nothing changes without a database, traits or a DGN drawing context.
void applyOptionSymbology(const OdDgTerrain& terrain, OdGiWorldDraw* wd, const OdDgTerrainOptions& option,
                          bool& draw);
// The four resolutions: each answers the traits' value as it was before
// and changes nothing without a DGN drawing context.
OdCmEntityColor applyColorIndex(OdGiContextForDgDatabase* context, OdUInt32 colorIndex,
                                const OdDgElement* level, OdGiSubEntityTraits& traits,
                                OdDgDatabase* db);
OdCmEntityColor applySecondaryColorIndex(OdGiContextForDgDatabase* context, OdUInt32 colorIndex,
                                         const OdDgElement* level, OdGiSubEntityTraits& traits,
                                         OdDgDatabase* db);
OdDbStub* applyLineStyle(OdGiContextForDgDatabase* context, OdInt32 entryId, const OdDgElement* level,
                         OdGiSubEntityTraits& traits);
OdInt32 applyLineWeight(OdGiContextForDgDatabase* context, OdUInt32 weight, const OdDgElement* level,
                        OdGiSubEntityTraits& traits);

} // namespace OdDgTerrainDrawOps

// The control element a terrain names, open for read; null without one.
// OdError(eNotThatKindOfClass) for an element of another class.
OdDgTerrainControlElementPtr odDgTerrainOpenControl(const OdDgTerrain& terrain);
// UORs to working units of the terrain's model (its own, else the active
// one); 1 without a model.
double odDgTerrainUnitsScale(const OdDgTerrain& terrain);

// One drawing of one terrain: what the feature drawings share.
class OdDgTerrainDrawing
{
public:
  OdDgTerrainDrawing(const OdDgTerrain& terrain, const OdDgTerrainControlElement& control, OdGiWorldDraw* wd);

  // Every option in the fixed order.
  void drawAll();

  // Option 1: the visible triangles as one shell.
  void drawTriangles(const OdGePoint3dArray& vertices, const OdGeVector3dArray& normals);
  OdDbStub* applyTriangleMaterial(OdUInt64 materialHandle, OdDgTerrainSavedTraits& saved);
  void restoreTriangleMaterial(OdDbStub* material);
  // Options 9 to 14: each feature (or the boundary) one polyline.
  void drawSourceFeatures(OdUInt32 code, const OdGePoint3dArray& vertices);

  // Options 2, 3, 4 and 8.
  void drawPointFeature(OdUInt32 code, const OdGePoint3dArray& vertices);
  void drawPointDots(const OdGePoint3dArray& points);
  void drawPointCells(const OdGePoint3dArray& points, const OdString& cellName, double size);
  void drawPointCharacters(const OdGePoint3dArray& points, OdUInt32 character, OdUInt32 textStyleEntryId, double size);
  void drawElevationLabels(const OdGePoint3dArray& points, OdUInt32 textStyleEntryId, const OdString& prefix,
                           const OdString& suffix, double size);
  // The kit style for a DGN text style at `size`, with the offset its
  // line offset and sub- or superscript ask for.
  void makeGiTextStyle(OdGiTextStyle& style, const OdDgTextStyleTableRecord& record, OdGeVector3d& offset,
                       double size) const;
  // The text with the background box, underline and overline lines the
  // DGN style asks for.
  void drawStyledText(const OdString& text, const OdGePoint3d& position, const OdGeVector3d& direction,
                      const OdGeVector3d& normal, OdGiTextStyle& style, double size,
                      const OdDgTextStyleTableRecord& record, const OdDgElement* level);

  // Option 5.
  void drawFlowArrows();
  void drawFlowArrowLines(double size);
  void drawFlowArrowCharacters(OdUInt32 character, double size);
  void drawFlowArrowCells(const OdString& cellName, double size);

  // Options 6 (minor) and 7 (major).
  void drawContours(const OdGePoint3dArray& vertices, bool major);
  void drawContourPolyline(const OdGePoint3dArray& points, bool label, OdUInt32 precision, OdUInt32 textStyleEntryId,
                           bool depression, double textInterval, OdUInt32 depressionColor,
                           OdInt32 depressionLineStyle, OdUInt32 depressionWeight);
  void drawSmoothedContour(const OdGeNurbCurve3d& curve, bool depression, OdUInt32 depressionColor,
                           OdInt32 depressionLineStyle, OdUInt32 depressionWeight);
  // Splits a contour into drawn stretches, cut every `textInterval` of
  // drawn length by a gap of `gapLength` that a label fills; a label at the
  // end of each stretch a gap follows, with the direction of its last
  // segment.
  static void splitContourForLabels(const OdGePoint3dArray& points, OdArray<OdGePoint3dArray>& stretches,
                                    OdGePoint3dArray& labelPositions, OdGeVector3dArray& labelDirections,
                                    double textInterval, double gapLength);
  // The B-spline through the contour's points as control points (degree
  // factor + 2 at most), periodic for a closed contour.
  static OdGeNurbCurve3d splineSmoothContour(const OdGePoint3dArray& points, OdUInt32 factor);
  // The curve through the contour's points with tangents shortened at
  // sharp turns. OdError_InvalidIndex for fewer than two distinct points.
  static OdGeNurbCurve3d fitSmoothContour(const OdGePoint3dArray& points, OdUInt32 factor);

  const OdGeMatrix3d& transformation() const { return m_transformation; }
  double unitsScale() const { return m_unitsScale; }

private:
  // The text style of `entryId`, else the table's default; null when
  // neither exists.
  OdSmartPtr<OdDgTextStyleTableRecord> textStyleOf(OdUInt32 entryId) const;
  // The level that is the traits' current layer, open for read.
  OdDgElementPtr traitsLevel() const;
  // The terrain's own level as the drawing maps it.
  OdDgElementPtr ownLevel() const;
  // The width of `text` in `style`: with a DGN drawing context the advance
  // of its characters in the style's font, as the text drawing places
  // them; without one (or without a font) the record's width for each
  // character.
  double textWidth(const OdGiTextStyle& style, const OdDgTextStyleTableRecord& record, double size,
                   const OdString& text) const;
  // Texts at the points in one DGN text style (its colour on the traits
  // meanwhile): `textAt` gives each point's text, centred on the point when
  // `centred`, else at the style's offset from it.
  void drawPointTexts(const OdGePoint3dArray& points, OdUInt32 textStyleEntryId, double size,
                      const std::function<OdString(const OdGePoint3d&)>& textAt, bool centred);
  // A bad index in the file's data: one warning per drawing.
  void warnOnce(const char* what);
  // Runs `body` inside the frame of the option of `code` when it is on
  // and its level is shown.
  void inOptionFrame(const OdDgTerrainOptions& option, const std::function<void()>& body);
  // Each drawable triangle with its vertices, for the flow arrows: the
  // centroid, descent direction and normal of every sloping one.
  void forEachSlopingTriangle(const std::function<void(const OdGePoint3d& g, const OdGeVector3d& d,
                                                       const OdGeVector3d& e, const OdGeVector3d& n)>& body) const;

  const OdDgTerrain& m_terrain;
  const OdDgTerrainControlElement& m_control;
  OdGiWorldDraw* m_wd;
  OdGeMatrix3d m_transformation;
  double m_unitsScale = 1.0;
  OdDgTerrainSavedTraits* m_saved = nullptr;
  bool m_warned = false;
};

// The contour label of an elevation: "%8.<precision>f" trimmed, a leading
// 0 dropped ("0.50" reads ".50"); the precision is clamped to 0 to 15.
OdString odDgTerrainContourLabel(double elevation, OdUInt32 precision);
// A point's elevation label: its z written "%.5f".
OdString odDgTerrainPointLabel(double z);
// The contours of the control element in the transformed space, one
// depression flag per contour; none for an interval that is not a positive
// length.
void odDgTerrainContoursOf(const OdDgTerrainControlElement& control, const OdGePoint3dArray& vertices, bool major,
                           double interval, double majorInterval, OdDgTerrainPolylineArray& contours,
                           OdDgTerrainFlagArray& depressions);
