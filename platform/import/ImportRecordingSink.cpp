/*
 * Stores the calls of an import as plain data. Primitives and block insertions go through push,
 * which appends a record marked with its kind, style and the block then open; the calling method
 * fills in the fields that kind uses. Layers, views and block names go to lists of their own, so
 * their order relative to the records is not kept. The queries scan the records anew on each call.
 */
#include "OdImportRecordingSink.h"

#include "OdRxObjectImpl.h"

OdSmartPtr<OdImportRecordingSink> OdImportRecordingSink::createObject()
{
  // Attaching takes over the reference the new object starts with; adding another would keep the
  // object from ever being freed.
  return OdSmartPtr<OdImportRecordingSink>(
    static_cast<OdImportRecordingSink*>(new OdRxObjectImpl<OdImportRecordingSink>), kOdRxAttach);
}

size_t OdImportRecordingSink::count(Kind kind) const
{
  size_t n = 0;
  for (const Record& r : records)
    n += r.kind == kind ? 1 : 0;
  return n;
}

const char* OdImportRecordingSink::kindName(Kind kind)
{
  switch (kind)
  {
  case kLine: return "line";
  case kPolyline: return "polyline";
  case kArc: return "arc";
  case kCircle: return "circle";
  case kEllipse: return "ellipse";
  case kSolid: return "solid";
  case kHatch: return "hatch";
  case kText: return "text";
  case kImage: return "image";
  case kInsert: return "insert";
  }
  // Reached only by a value outside the enumeration, as each Kind has its case above.
  return "?";
}

std::map<std::string, size_t> OdImportRecordingSink::countsByKind() const
{
  std::map<std::string, size_t> counts;
  for (const Record& r : records)
    ++counts[kindName(r.kind)];
  return counts;
}

std::vector<std::string> OdImportRecordingSink::texts() const
{
  std::vector<std::string> out;
  for (const Record& r : records)
    if (r.kind == kText)
      out.push_back(r.text.text);
  return out;
}

// The returned reference holds only until the next push, because a growing vector may move its
// records. Callers fill it at once. Fields they leave alone keep the defaults of Record.
OdImportRecordingSink::Record& OdImportRecordingSink::push(Kind kind, const OdImportStyle& style)
{
  records.emplace_back();
  Record& r = records.back();
  r.kind = kind;
  r.style = style;
  // Copied by value, so the record keeps its block name after endBlock clears the current one.
  r.block = m_currentBlock;
  return r;
}

void OdImportRecordingSink::setLayoutSize(double widthMm, double heightMm)
{
  layoutWidthMm = widthMm;
  layoutHeightMm = heightMm;
}

void OdImportRecordingSink::addLayer(const std::string& name, bool visible, const OdImportColor& color)
{
  layers.push_back(Layer{name, visible, color});
}

void OdImportRecordingSink::addView(const std::string& name, const OdGePoint2d& lowerLeft,
                                    const OdGePoint2d& upperRight)
{
  views.push_back(View{name, lowerLeft, upperRight});
}

void OdImportRecordingSink::addLine(const OdImportStyle& style, const OdGePoint2d& start, const OdGePoint2d& end)
{
  push(kLine, style).points = {start, end};
}

void OdImportRecordingSink::addPolyline(const OdImportStyle& style, const OdImportPolyline& polyline)
{
  push(kPolyline, style).polyline = polyline;
}

void OdImportRecordingSink::addArc(const OdImportStyle& style, const OdGePoint2d& center, double radius,
                                   double startAngle, double endAngle)
{
  Record& r = push(kArc, style);
  r.center = center;
  r.radius = radius;
  r.startAngle = startAngle;
  r.endAngle = endAngle;
}

void OdImportRecordingSink::addCircle(const OdImportStyle& style, const OdGePoint2d& center, double radius)
{
  Record& r = push(kCircle, style);
  r.center = center;
  r.radius = radius;
}

// Shares fields with arcs: a ratio of 0.5 lands in radius, and the start and end parameters land
// in the angles. Check kind before reading radius as a length.
void OdImportRecordingSink::addEllipse(const OdImportStyle& style, const OdGePoint2d& center,
                                       const OdGeVector2d& majorAxis, double radiusRatio, double startParam,
                                       double endParam)
{
  Record& r = push(kEllipse, style);
  r.center = center;
  r.majorAxis = majorAxis;
  r.radius = radiusRatio;
  r.startAngle = startParam;
  r.endAngle = endParam;
}

void OdImportRecordingSink::addSolid(const OdImportStyle& style, const std::vector<OdGePoint2d>& corners)
{
  push(kSolid, style).points = corners;
}

void OdImportRecordingSink::addHatch(const OdImportStyle& style, const std::vector<OdImportPolyline>& loops)
{
  push(kHatch, style).loops = loops;
}

void OdImportRecordingSink::addText(const OdImportStyle& style, const OdImportText& text)
{
  push(kText, style).text = text;
}

void OdImportRecordingSink::addImage(const OdImportStyle& style, const OdImportImage& image)
{
  push(kImage, style).image = image;
}

// Only one block is open at a time: a second begin replaces the current name, and endBlock then
// returns to no block. The list of names keeps repeats.
void OdImportRecordingSink::beginBlock(const std::string& name)
{
  blocks.push_back(name);
  m_currentBlock = name;
}

void OdImportRecordingSink::endBlock()
{
  m_currentBlock.clear();
}

// The record's block is where the insert is placed, and insertedBlock is what it places. The name
// is not checked against blocks. A scale of 2 is found in radius and the rotation in endAngle;
// startAngle stays 0.
void OdImportRecordingSink::insertBlock(const std::string& name, const OdGePoint2d& position, double scale,
                                        double rotation)
{
  // The call brings no style, so the record gets a default one.
  Record& r = push(kInsert, OdImportStyle());
  r.insertedBlock = name;
  r.points = {position};
  r.radius = scale;
  r.endAngle = rotation;
}
