// The receiving side of the PDF and DWF importers: everything a page or a
// sheet turns into, as a short list of calls. The importers decide what a
// file means; a sink only stores it. The drawing database's sink builds
// entities; the recording sink (OdImportRecordingSink.h) keeps the calls for
// tests, fuzzing and inspection.
//
// Coordinates are drawing units on the XY plane, y pointing up. Every
// primitive carries its style (layer, colour, line weight) so that a sink
// keeps no drawing state of its own.
#ifndef OD_IMPORT_SINK_H
#define OD_IMPORT_SINK_H

#include <string>
#include <vector>

#include "OdGePoint2d.h"
#include "OdGeVector2d.h"
#include "OdPlatformTypes.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"

struct OdImportColor
{
  enum Kind
  {
    kByLayer = 0,
    kIndex = 1, // a colour index kept as such (0..255)
    kRgb = 2
  };
  Kind kind = kByLayer;
  OdUInt8 index = 0;
  OdUInt8 red = 0;
  OdUInt8 green = 0;
  OdUInt8 blue = 0;

  static OdImportColor byLayer() { return OdImportColor(); }
  static OdImportColor fromIndex(OdUInt8 i)
  {
    OdImportColor c;
    c.kind = kIndex;
    c.index = i;
    return c;
  }
  static OdImportColor fromRgb(OdUInt8 r, OdUInt8 g, OdUInt8 b)
  {
    OdImportColor c;
    c.kind = kRgb;
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
  }
  bool operator==(const OdImportColor& o) const
  {
    return kind == o.kind && (kind != kIndex || index == o.index) &&
           (kind != kRgb || (red == o.red && green == o.green && blue == o.blue));
  }
};

// What every primitive is drawn with. An empty layer name is the drawing's
// default layer; a negative line weight is the default weight.
struct OdImportStyle
{
  std::string layer;       // UTF-8
  OdImportColor color;
  double lineWeightMm = -1.0;
  std::string linePattern; // empty: continuous
};

// One vertex of a polyline or a hatch loop. The bulge is tan(angle / 4) of
// the arc that leaves this vertex (0 for a straight segment, positive
// counterclockwise); widths apply to the segment that leaves it.
struct OdImportVertex
{
  OdGePoint2d point;
  double bulge = 0.0;
  double startWidth = 0.0;
  double endWidth = 0.0;
};

struct OdImportPolyline
{
  std::vector<OdImportVertex> vertices;
  bool closed = false;
};

struct OdImportText
{
  OdGePoint2d position;     // start of the base line
  double height = 0.0;      // drawing units
  double rotation = 0.0;    // radians, counterclockwise
  double widthFactor = 1.0;
  double oblique = 0.0;     // radians
  std::string text;         // UTF-8
  std::string fontName;     // family or file name as the file names it
  bool bold = false;
  bool italic = false;
};

// A raster image: pixels as 8-bit RGBA rows, the top row first, placed with
// its bottom-left corner at origin and its edges along u (the width) and v
// (the height). Encoded images (PNG, JPEG) that are passed on as they are
// carry their bytes in `encoded` with `format` naming the encoding, and
// `rgba` stays empty.
struct OdImportImage
{
  OdGePoint2d origin;
  OdGeVector2d u;
  OdGeVector2d v;
  OdUInt32 width = 0;
  OdUInt32 height = 0;
  std::vector<OdUInt8> rgba;
  std::string format;       // "rgba", "png", "jpeg"
  std::vector<OdUInt8> encoded;
};

class OdImportSink : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdImportSink)

public:
  // The paper of the layout the import fills, in millimetres.
  virtual void setLayoutSize(double widthMm, double heightMm) = 0;
  // A layer that primitives name; announced once, before its first use.
  virtual void addLayer(const std::string& name, bool visible, const OdImportColor& color) = 0;
  // A named view of the drawing: the window between two corners.
  virtual void addView(const std::string& name, const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight) = 0;

  virtual void addLine(const OdImportStyle& style, const OdGePoint2d& start, const OdGePoint2d& end) = 0;
  virtual void addPolyline(const OdImportStyle& style, const OdImportPolyline& polyline) = 0;
  // Angles in radians, counterclockwise from the x axis; a full circle has
  // start 0 and end 2 pi.
  virtual void addArc(const OdImportStyle& style, const OdGePoint2d& center, double radius, double startAngle,
                      double endAngle) = 0;
  virtual void addCircle(const OdImportStyle& style, const OdGePoint2d& center, double radius) = 0;
  // An elliptical arc: major axis from the centre, ratio minor / major,
  // parameters in radians.
  virtual void addEllipse(const OdImportStyle& style, const OdGePoint2d& center, const OdGeVector2d& majorAxis,
                          double radiusRatio, double startParam, double endParam) = 0;
  // A filled triangle or quadrilateral (three or four corners in order).
  virtual void addSolid(const OdImportStyle& style, const std::vector<OdGePoint2d>& corners) = 0;
  // A solid-filled area; loops of the even-odd rule (holes are loops inside
  // loops).
  virtual void addHatch(const OdImportStyle& style, const std::vector<OdImportPolyline>& loops) = 0;
  virtual void addText(const OdImportStyle& style, const OdImportText& text) = 0;
  virtual void addImage(const OdImportStyle& style, const OdImportImage& image) = 0;

  // Primitives between beginBlock and endBlock go into a block of that name
  // instead of the layout; insertBlock then places it.
  virtual void beginBlock(const std::string& name) = 0;
  virtual void endBlock() = 0;
  virtual void insertBlock(const std::string& name, const OdGePoint2d& position, double scale, double rotation) = 0;

  // The import is over (also after a failure): a sink that keeps totals
  // settles them here.
  virtual void finish() {}
};
typedef OdSmartPtr<OdImportSink> OdImportSinkPtr;

#endif // OD_IMPORT_SINK_H
