// Paths of a PDF page, already in drawing coordinates, and how they become
// lines, arcs, circles, polylines and hatch loops: cubic segments that are
// circular arcs (within a small tolerance of the usual four-point
// approximation) become bulges, the rest is flattened.
#pragma once

#include <vector>

#include "OdImportSink.h"

struct PdfPathSegment
{
  bool cubic = false;
  OdGePoint2d c1, c2; // control points of a cubic
  OdGePoint2d end;
};

struct PdfSubpath
{
  OdGePoint2d start;
  std::vector<PdfPathSegment> segments;
  bool closed = false;
};

struct PdfPathOptions
{
  bool findArcs = true;     // cubic arcs become bulges; touching runs are joined
  bool optimize = true;     // no empty segments, straight runs and arcs of one circle merged
  double tolerance = 0.002; // drawing units: how far a curve may stray from what stands for it
};

// The bulge of a cubic that is a circular arc within the tolerance, or false.
bool pdfCubicAsArc(const OdGePoint2d& p0, const OdGePoint2d& c1, const OdGePoint2d& c2, const OdGePoint2d& p3,
                   double tolerance, double& bulge);

// Centre and radius of the arc from a to b with that bulge; false for a
// straight segment.
bool pdfBulgeArc(const OdGePoint2d& a, const OdGePoint2d& b, double bulge, OdGePoint2d& center, double& radius);

// One subpath as a polyline of straight and bulged segments.
OdImportPolyline pdfSubpathToPolyline(const PdfSubpath& subpath, const PdfPathOptions& options);

// A stroked path: each run as the simplest primitive that draws it.
void pdfEmitStroke(OdImportSink& sink, const OdImportStyle& style, const std::vector<PdfSubpath>& subpaths,
                   const PdfPathOptions& options);

// A filled path: a solid for a lone three- or four-sided straight loop
// (unless solids are to be hatches), else one hatch of all loops.
void pdfEmitFill(OdImportSink& sink, const OdImportStyle& style, const std::vector<PdfSubpath>& subpaths,
                 const PdfPathOptions& options, bool solidsToHatches);

// Cuts a stroked path to a convex clip polygon (corners in either turning
// direction): what lies outside goes, a subpath that crosses the edge
// becomes open runs, curves that cross it are flattened first.
std::vector<PdfSubpath> pdfClipStroke(const std::vector<PdfSubpath>& subpaths, const std::vector<OdGePoint2d>& clip,
                                      double tolerance);

// Cuts a filled path's loops to a convex clip polygon.
std::vector<PdfSubpath> pdfClipFill(const std::vector<PdfSubpath>& subpaths, const std::vector<OdGePoint2d>& clip,
                                    double tolerance);

// The area a clip leaves visible, in drawing coordinates: polygons that do
// not overlap, holes turning against their outlines. exact: the clip's
// outline is known (a clip path); otherwise only its bounds are, and the
// polygons are those of the clip around it.
struct PdfClipRegion
{
  std::vector<std::vector<OdGePoint2d>> polygons;
  bool exact = false;
};

// The region of a clip path (its subpaths closed, curves flattened, by the
// even-odd or the non-zero rule) inside the region that holds it (none: the
// whole plane).
PdfClipRegion pdfClipRegion(const std::vector<PdfSubpath>& path, bool evenOdd, const PdfClipRegion* parent,
                            double tolerance);

// Cuts a stroked path to a region: what lies outside goes, subpaths that
// cross its edge become open runs of straight segments. Subpaths wholly
// inside come back unchanged.
std::vector<PdfSubpath> pdfClipStrokeToRegion(const std::vector<PdfSubpath>& subpaths, const PdfClipRegion& region,
                                              double tolerance);

// Cuts a filled path (filled by the even-odd or the non-zero rule) to a
// region: loops of straight segments that fill the visible part by the
// even-odd rule. A fill wholly inside comes back unchanged.
std::vector<PdfSubpath> pdfClipFillToRegion(const std::vector<PdfSubpath>& subpaths, bool evenOdd,
                                            const PdfClipRegion& region, double tolerance);
