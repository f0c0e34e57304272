// Symbol patterns as drawing hatches. A DGN symbol pattern repeats a shared
// cell definition on a grid; a drawing hatch repeats families of parallel
// dashed lines. The converter here turns every straight piece of the cell
// into one family whose lines repeat exactly with the grid: the family's
// lines run through the same place of every tile they cross, so the
// hatch draws the symbols with the drawing's own hatch machinery. Curves
// are sampled into short pieces first; end points that snapping moved are
// carried on to the next piece of the same polyline, so that outlines stay
// closed.
//
// All lengths of the families are in tile units: one unit is the larger of
// the tile's width and height (`unitScale` cell units).
#pragma once

#include "OdArray.h"
#include "OdGePoint2d.h"
#include "OdGiBaseVectorizer.h"
#include "OdString.h"
#include "context/DgnImportContext.h"
#include "elements/DgGiContextForDgDatabase.h"

class OdDgSharedCellDefinition;

namespace TD_DGN_IMPORT
{
class OdDgnImportSymbolToHatchConverter : public OdGiBaseVectorizer,
                                          public OdGiContextForDgDatabase,
                                          public OdGiGeometrySimplifier
{
public:
  static constexpr OdUInt32 kStandardDisplay = 2;
  // What the import passes to convert.
  static constexpr double kSnapTolerance = 0.01;
  static constexpr OdUInt32 kSearchLimit = 300;
  static constexpr OdUInt32 kMinSearchCount = 5;
  static constexpr OdInt32 kSamplesPerCurve = 12;
  // The drawing's hatch holds no more families than this; a cell with more
  // pieces cannot be a hatch pattern.
  static constexpr unsigned kMaxPatternLines = 4096;
  // The lattice search of one piece looks at no more candidates than this
  // (a steep piece in a flat tile would otherwise ask for billions).
  static constexpr OdUInt32 kMaxLatticeCandidates = 32768;
  // A family whose lines cross a tile more often than this is too dense to
  // draw or to store usefully.
  static constexpr double kMaxLinesPerTile = 10000.0;
  // The dominant colour when no single colour dominates.
  static constexpr OdInt32 kNoDominantColor = -2;

  OdDgnImportSymbolToHatchConverter();
  ~OdDgnImportSymbolToHatchConverter() override;

  // The cell's linework as families of one tile of the cell's extents and
  // the two gaps. False for a cell without extents, a tile of no width or
  // height, or linework beyond the budgets above (see problem()).
  bool convert(const OdDgSharedCellDefinition* cell, double tolerance, OdUInt32 searchLimit,
               OdUInt32 minSearchCount, OdInt32 samplesPerCurve, double gapX, double gapY);

  // The tile alone, for linework that does not come from a cell: the low
  // corner of the linework and the tile's size in linework units. False
  // for a size within 1e-8 of zero.
  bool setTile(const OdGePoint2d& low, double width, double height, double tolerance = kSnapTolerance,
               OdUInt32 searchLimit = kSearchLimit, OdUInt32 minSearchCount = kMinSearchCount,
               OdInt32 samplesPerCurve = kSamplesPerCurve);
  // A polyline in linework units: one family per piece.
  void addPolyline(OdInt32 numPoints, const OdGePoint3d* points);
  // One piece in tile units (the tile's low corner at the origin).
  void addSegment(const OdGePoint2d& from, const OdGePoint2d& to);

  const OdArray<OdHatchPatternLine>& lines() const { return m_lines; }
  double unitScale() const { return m_unitScale; }
  OdInt32 colorIndex() const { return m_colorIndex; }
  double tileWidth() const { return m_tileWidth; }
  double tileHeight() const { return m_tileHeight; }
  // What a budget cut short or refused; empty when nothing was.
  const OdString& problem() const { return m_problem; }

  // What the object reports to what it draws.
  OdGiRegenType regenType() const override { return OdGiRegenType(kStandardDisplay); }
  OdGiRegenType conveyorRegenType() const override { return OdGiRegenType(kStandardDisplay); }

  // The pattern shows its symbols wherever the element is shown: the
  // levels of the cell's pieces do not hide them.
  bool isLayerDrawn(OdDbStub* layerId) const override;

  // Curves are sampled by point count, not by deviation: a symbol is small
  // and every sample costs a family.
  void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                  const OdGeVector3d* pExtrusion = nullptr) override;
  void circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint, const OdGePoint3d& thirdPoint,
                  const OdGeVector3d* pExtrusion = nullptr) override;
  void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                       const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType = kOdGiArcSimple,
                       const OdGeVector3d* pExtrusion = nullptr) override;
  void circularArcProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint, const OdGePoint3d& thirdPoint,
                       OdGiArcType arcType = kOdGiArcSimple, const OdGeVector3d* pExtrusion = nullptr) override;
  void ellipArcProc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides = nullptr,
                    OdGiArcType arcType = kOdGiArcSimple, const OdGeVector3d* pExtrusion = nullptr) override;
  void nurbsProc(const OdGeNurbCurve3d& nurbsCurve) override;
  // Everything else arrives here; a polygon's closing side is not added.
  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
  void polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal = nullptr) override;

private:
  void addSamples(const OdGeCurve3d& curve);
  void emit(double angle, const OdGePoint2d& base, const OdGeVector2d& offset, std::vector<double> dashes);
  void addLatticeSegment(const OdGePoint2d& from, const OdGePoint2d& to, double length, double theta);
  void remap(const OdGePoint2d& from, const OdGePoint2d& to);
  void refuse(const OdString& why);

  double m_tileWidth = 0.0;
  double m_tileHeight = 0.0;
  double m_diagonalAngle = 0.0;
  double m_unitScale = 0.0;
  double m_snapTolerance = 0.0;
  OdUInt32 m_searchLimit = 0;
  OdUInt32 m_minSearchCount = 0;
  OdInt32 m_samplesPerCurve = 0;
  OdGePoint2d m_tileOrigin;
  OdArray<OdHatchPatternLine> m_lines;
  OdArray<OdGePoint2d> m_remapFrom;
  OdArray<OdGePoint2d> m_remapTo;
  OdInt32 m_colorIndex = kNoDominantColor;
  bool m_refused = false;
  bool m_searchCut = false;
  OdString m_problem;
};
} // namespace TD_DGN_IMPORT
