#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "OdCmEntityColor.h"
#include "DbLineWeights.h"
#include "OdDbDatabase.h"
#include "OdDbFiler.h"
#include "OdError.h"
#include "dwg/DwgDrawing.h"
#include "OdByteReader.h"
#include "dwg/DwgStreams.h"

namespace {

// The fixed object types and the DXF names of their records. Types from 500
// on are classes of the file's class list.
struct FixedType
{
  int type;
  const char* dxfName;
  bool entity;
};

const FixedType kFixedTypes[] = {
  {0x01, "TEXT", true},          {0x02, "ATTRIB", true},        {0x03, "ATTDEF", true},
  {0x04, "BLOCK", true},         {0x05, "ENDBLK", true},        {0x06, "SEQEND", true},
  {0x07, "INSERT", true},        {0x08, "INSERT", true},        {0x0A, "VERTEX", true},
  {0x0B, "VERTEX", true},        {0x0C, "VERTEX", true},        {0x0D, "VERTEX", true},
  {0x0E, "VERTEX", true},        {0x0F, "POLYLINE", true},      {0x10, "POLYLINE", true},
  {0x11, "ARC", true},           {0x12, "CIRCLE", true},        {0x13, "LINE", true},
  {0x14, "DIMENSION", true},     {0x15, "DIMENSION", true},     {0x16, "DIMENSION", true},
  {0x17, "DIMENSION", true},     {0x18, "DIMENSION", true},     {0x19, "DIMENSION", true},
  {0x1A, "DIMENSION", true},     {0x1B, "POINT", true},         {0x1C, "3DFACE", true},
  {0x1D, "POLYLINE", true},      {0x1E, "POLYLINE", true},      {0x1F, "SOLID", true},
  {0x20, "TRACE", true},         {0x21, "SHAPE", true},         {0x22, "VIEWPORT", true},
  {0x23, "ELLIPSE", true},       {0x24, "SPLINE", true},        {0x25, "REGION", true},
  {0x26, "3DSOLID", true},       {0x27, "BODY", true},          {0x28, "RAY", true},
  {0x29, "XLINE", true},         {0x2A, "DICTIONARY", false},   {0x2B, "OLEFRAME", true},
  {0x2C, "MTEXT", true},         {0x2D, "LEADER", true},        {0x2E, "TOLERANCE", true},
  {0x2F, "MLINE", true},         {0x30, "BLOCK_CONTROL", false}, {0x31, "BLOCK_RECORD", false},
  {0x32, "LAYER_CONTROL", false}, {0x33, "LAYER", false},       {0x34, "STYLE_CONTROL", false},
  {0x35, "STYLE", false},        {0x38, "LTYPE_CONTROL", false}, {0x39, "LTYPE", false},
  {0x3C, "VIEW_CONTROL", false}, {0x3D, "VIEW", false},         {0x3E, "UCS_CONTROL", false},
  {0x3F, "UCS", false},          {0x40, "VPORT_CONTROL", false}, {0x41, "VPORT", false},
  {0x42, "APPID_CONTROL", false}, {0x43, "APPID", false},       {0x44, "DIMSTYLE_CONTROL", false},
  {0x45, "DIMSTYLE", false},     {0x46, "VX_CONTROL", false},   {0x47, "VX_TABLE_RECORD", false},
  {0x48, "GROUP", false},        {0x49, "MLINESTYLE", false},   {0x4A, "OLE2FRAME", true},
  {0x4B, "DUMMY", false},        {0x4C, "LONG_TRANSACTION", false}, {0x4D, "LWPOLYLINE", true},
  {0x4E, "HATCH", true},         {0x4F, "XRECORD", false},      {0x50, "ACDBPLACEHOLDER", false},
  {0x51, "VBA_PROJECT", false},  {0x52, "LAYOUT", false},
  {498, "ACAD_PROXY_ENTITY", true}, {499, "ACAD_PROXY_OBJECT", false},
};

const FixedType* fixedType(int type)
{
  for (const FixedType& t : kFixedTypes)
    if (t.type == type)
      return &t;
  return nullptr;
}

// The shortest text that reads back as the same double, as DXF values are
// kept.
std::string number(double value)
{
  return dwgNumber(value);
}

// Line weights are stored as an index into the standard weights; 29-31
// are the by-layer, by-block and default values.
int lineWeightOf(int index)
{
  if (index >= 0 && index < kDbLineWeightCount)
    return kDbLineWeights[index];
  if (index == 29)
    return -1;
  if (index == 30)
    return -2;
  return -3;
}

// The three readers of one object: data, texts (the same reader before
// 2007) and references.
struct Streams
{
  DwgBitReader data;
  DwgBitReader stringStream;
  DwgBitReader handles;
  DwgBitReader* strings;                           // &data before 2007, else &stringStream
  DwgVersion version;
  OdCodePageId codePage;
  OdUInt64 handle;
  DwgObject* object;
  const std::vector<DwgClass>* classes = nullptr;
  // Where an entity's drawing instructions lie in its data (bits, bytes).
  OdUInt64 graphicsBit = 0;
  OdUInt64 graphicsSize = 0;

  bool atLeast(DwgVersion v) const { return version >= v; }
  OdString text() { return strings->readT(codePage); }
  OdUInt64 ref() { return handles.readH().absolute(handle); }
  void group(int code, const std::string& value) { object->groups.push_back({code, value}); }
  void group(int code, double value) { group(code, number(value)); }
  void groupInt(int code, long long value) { group(code, std::to_string(value)); }
  void groupText(int code, const OdString& value) { group(code, value.toUtf8()); }
  void point(int code, const OdGePoint3d& p)
  {
    group(code, p.x);
    group(code + 10, p.y);
    group(code + 20, p.z);
  }
  void point(int code, const OdGePoint2d& p)
  {
    group(code, p.x);
    group(code + 10, p.y);
  }
  void vector(int code, const OdGeVector3d& v)
  {
    group(code, v.x);
    group(code + 10, v.y);
    group(code + 20, v.z);
  }
  // Thickness and extrusion, which most simple entities end with.
  void thicknessAndExtrusion()
  {
    const double thickness = data.readBT();
    const OdGeVector3d extrusion = data.readBE();
    if (thickness != 0.0)
      group(39, thickness);
    vector(210, extrusion);
  }
};

int readText(Streams& s, bool isAttribute)
{
  double elevation = 0.0;
  OdGePoint2d insertion, alignment;
  double oblique = 0.0, rotation = 0.0, height = 0.0, widthFactor = 1.0;
  int generation = 0, hAlign = 0, vAlign = 0;
  OdGeVector3d extrusion(0, 0, 1);
  double thickness = 0.0;
  if (!s.atLeast(DwgVersion::kR2000))
  {
    elevation = s.data.readBD();
    insertion = s.data.read2RD();
    alignment = s.data.read2RD();
    extrusion = OdGeVector3d(s.data.read3BD().asVector());
    thickness = s.data.readBD();
    oblique = s.data.readBD();
    rotation = s.data.readBD();
    height = s.data.readBD();
    widthFactor = s.data.readBD();
    s.object->text = s.text();
    generation = s.data.readBS();
    hAlign = s.data.readBS();
    vAlign = s.data.readBS();
  }
  else
  {
    // A flag byte leaves out the values that have their defaults.
    const OdUInt8 flags = s.data.readRC();
    if (!(flags & 0x01))
      elevation = s.data.readRD();
    insertion = s.data.read2RD();
    alignment = insertion;
    if (!(flags & 0x02))
      alignment = s.data.read2DD(insertion);
    extrusion = s.data.readBE();
    thickness = s.data.readBT();
    if (!(flags & 0x04))
      oblique = s.data.readRD();
    if (!(flags & 0x08))
      rotation = s.data.readRD();
    height = s.data.readRD();
    if (!(flags & 0x10))
      widthFactor = s.data.readRD();
    s.object->text = s.text();
    if (!(flags & 0x20))
      generation = s.data.readBS();
    if (!(flags & 0x40))
      hAlign = s.data.readBS();
    if (!(flags & 0x80))
      vAlign = s.data.readBS();
  }
  if (thickness != 0.0)
    s.group(39, thickness);
  s.point(10, OdGePoint3d(insertion.x, insertion.y, elevation));
  s.group(40, height);
  s.groupText(1, s.object->text);
  if (rotation != 0.0)
    s.group(50, rotation * 180.0 / M_PI);
  if (widthFactor != 1.0)
    s.group(41, widthFactor);
  if (oblique != 0.0)
    s.group(51, oblique * 180.0 / M_PI);
  if (generation != 0)
    s.groupInt(71, generation);
  if (hAlign != 0)
    s.groupInt(72, hAlign);
  if (hAlign != 0 || vAlign != 0)
    s.point(11, OdGePoint3d(alignment.x, alignment.y, elevation));
  s.vector(210, extrusion);
  if (!isAttribute && vAlign != 0)
    s.groupInt(73, vAlign);
  return vAlign;
}

// False for a multi-line attribute (2018), whose embedded MText this reader
// leaves in the stored bytes.
bool readAttributeTail(Streams& s, bool definition)
{
  if (s.atLeast(DwgVersion::kR2010))
    s.data.readRC();                                // version
  if (s.atLeast(DwgVersion::kR2018))
  {
    const OdUInt8 kind = s.data.readRC();
    if (kind > 1)
      return false;
  }
  const OdString tag = s.text();
  s.data.readBS();                                  // field length
  const OdUInt8 flags = s.data.readRC();
  if (s.atLeast(DwgVersion::kR2007))
    s.data.readB();                                 // lock position
  s.groupText(2, tag);
  s.groupInt(70, flags);
  s.object->name = tag;
  if (definition)
  {
    if (s.atLeast(DwgVersion::kR2010))
      s.data.readRC();
    s.groupText(3, s.text());
  }
  return true;
}

void readLine(Streams& s)
{
  OdGePoint3d start, end;
  if (!s.atLeast(DwgVersion::kR2000))
  {
    start = s.data.read3BD();
    end = s.data.read3BD();
  }
  else
  {
    const bool flat = s.data.readB();
    start.x = s.data.readRD();
    end.x = s.data.readDD(start.x);
    start.y = s.data.readRD();
    end.y = s.data.readDD(start.y);
    if (!flat)
    {
      start.z = s.data.readRD();
      end.z = s.data.readDD(start.z);
    }
  }
  s.point(10, start);
  s.point(11, end);
  s.thicknessAndExtrusion();
}

void readInsert(Streams& s, bool multiple)
{
  const OdGePoint3d insertion = s.data.read3BD();
  OdGePoint3d scale(1, 1, 1);
  if (!s.atLeast(DwgVersion::kR2000))
  {
    scale = s.data.read3BD();
  }
  else
  {
    switch (s.data.readBB())
    {
    case 3: break;
    case 1:
      scale.y = s.data.readDD(1.0);
      scale.z = s.data.readDD(1.0);
      break;
    case 2: scale.x = scale.y = scale.z = s.data.readRD(); break;
    default:
      scale.x = s.data.readRD();
      scale.y = s.data.readDD(scale.x);
      scale.z = s.data.readDD(scale.x);
      break;
    }
  }
  const double rotation = s.data.readBD();
  const OdGeVector3d extrusion(s.data.read3BD().asVector());
  const bool hasAttributes = s.data.readB();
  OdUInt32 owned = 0;
  if (s.atLeast(DwgVersion::kR2004) && hasAttributes)
  {
    owned = static_cast<OdUInt32>(s.data.readBL());
    if (owned > s.handles.bitsRemaining() / 8)
      throw OdError(eDwgObjectImproperlyRead, OdString("insert owns more attributes than it holds handles"));
  }
  int columns = 1, rows = 1;
  double columnSpacing = 0, rowSpacing = 0;
  if (multiple)
  {
    columns = static_cast<OdUInt16>(s.data.readBS());
    rows = static_cast<OdUInt16>(s.data.readBS());
    columnSpacing = s.data.readBD();
    rowSpacing = s.data.readBD();
  }
  const OdUInt64 block = s.ref();
  s.object->references.push_back(block);
  if (hasAttributes)
  {
    if (!s.atLeast(DwgVersion::kR2004))
    {
      s.object->references.push_back(s.ref());
      s.object->references.push_back(s.ref());
    }
    else
    {
      for (OdUInt32 i = 0; i < owned; ++i)
        s.object->references.push_back(s.ref());
    }
    s.object->references.push_back(s.ref());       // the closing SEQEND
  }
  if (hasAttributes)
    s.groupInt(66, 1);
  s.group(2, std::string());                        // the block name is filled from the block reference
  s.point(10, insertion);
  if (scale.x != 1.0) s.group(41, scale.x);
  if (scale.y != 1.0) s.group(42, scale.y);
  if (scale.z != 1.0) s.group(43, scale.z);
  if (rotation != 0.0) s.group(50, rotation * 180.0 / M_PI);
  if (multiple)
  {
    s.groupInt(70, columns);
    s.groupInt(71, rows);
    s.group(44, columnSpacing);
    s.group(45, rowSpacing);
  }
  s.vector(210, extrusion);
}

void readLwPolyline(Streams& s)
{
  const int flags = static_cast<OdUInt16>(s.data.readBS());
  double constantWidth = 0, elevation = 0, thickness = 0;
  OdGeVector3d normal(0, 0, 1);
  if (flags & 4) constantWidth = s.data.readBD();
  if (flags & 8) elevation = s.data.readBD();
  if (flags & 2) thickness = s.data.readBD();
  if (flags & 1) normal = OdGeVector3d(s.data.read3BD().asVector());
  const OdUInt32 count = static_cast<OdUInt32>(s.data.readBL());
  const OdUInt32 bulges = (flags & 16) ? static_cast<OdUInt32>(s.data.readBL()) : 0;
  const OdUInt32 ids = (s.atLeast(DwgVersion::kR2010) && (flags & 1024)) ? static_cast<OdUInt32>(s.data.readBL()) : 0;
  const OdUInt32 widths = (flags & 32) ? static_cast<OdUInt32>(s.data.readBL()) : 0;
  // Each point takes at least two bits, each bulge or width at least two:
  // counts beyond that are damage, not a reason to allocate.
  const OdUInt64 left = s.data.bitsRemaining();
  if (count > left / 4 || bulges > left / 2 || ids > left / 2 || widths > left / 4)
    throw OdError(eDwgObjectImproperlyRead, OdString("polyline counts exceed its data"));
  std::vector<OdGePoint2d> points(count);
  for (OdUInt32 i = 0; i < count; ++i)
  {
    if (!s.atLeast(DwgVersion::kR2000) || i == 0)
      points[i] = s.data.read2RD();
    else
      points[i] = s.data.read2DD(points[i - 1]);
  }
  std::vector<double> bulge(bulges);
  for (auto& b : bulge)
    b = s.data.readBD();
  for (OdUInt32 i = 0; i < ids; ++i)
    s.data.readBL();
  std::vector<std::pair<double, double>> width(widths);
  for (auto& w : width)
  {
    w.first = s.data.readBD();
    w.second = s.data.readBD();
  }
  s.groupInt(90, count);
  s.groupInt(70, ((flags & 512) ? 1 : 0) | ((flags & 256) ? 128 : 0));
  if (flags & 4) s.group(43, constantWidth);
  if (flags & 8) s.group(38, elevation);
  if (flags & 2) s.group(39, thickness);
  for (OdUInt32 i = 0; i < count; ++i)
  {
    s.point(10, points[i]);
    if (i < widths)
    {
      s.group(40, width[i].first);
      s.group(41, width[i].second);
    }
    if (i < bulges && bulge[i] != 0.0)
      s.group(42, bulge[i]);
  }
  s.vector(210, normal);
}

void readTableEntryCommon(Streams& s)
{
  s.object->name = s.text();
  s.data.readB();                                   // referenced
  // From 2007 on the xref index is no longer stored with each record.
  if (!s.atLeast(DwgVersion::kR2007))
    s.data.readBS();                                // xref index + 1
  s.data.readB();                                   // depends on an xref
  s.groupText(2, s.object->name);
}

void readLayer(Streams& s)
{
  readTableEntryCommon(s);
  int flags = 0;
  bool off = false;
  int lineWeight = -3;
  bool plot = true;
  if (!s.atLeast(DwgVersion::kR2000))
  {
    if (s.data.readB()) flags |= 1;                 // frozen
    off = !s.data.readB();
    if (s.data.readB()) flags |= 2;                 // frozen in new viewports
    if (s.data.readB()) flags |= 4;                 // locked
  }
  else
  {
    const int bits = static_cast<OdUInt16>(s.data.readBS());
    if (bits & 1) flags |= 1;
    off = (bits & 2) != 0;
    if (bits & 4) flags |= 2;
    if (bits & 8) flags |= 4;
    plot = (bits & 16) != 0;
    lineWeight = lineWeightOf((bits >> 5) & 0x1F);
  }
  const DwgColor color = s.data.readCMC(s.codePage, s.strings);
  s.groupInt(70, flags);
  const int index = color.index == 0 ? 7 : std::abs(static_cast<int>(color.index));
  s.groupInt(62, (off || color.index < 0) ? -index : index);
  if (color.hasRgb)
    s.groupInt(420, color.rgb);
  if (!plot)
    s.groupInt(290, 0);
  s.object->lineWeight = lineWeight;
  s.ref();                                          // xref block
  if (s.atLeast(DwgVersion::kR2000))
    s.ref();                                        // plot style
  if (s.atLeast(DwgVersion::kR2007))
    s.ref();                                        // material
  s.object->linetype = s.ref();
}

// The camera both named views and viewport records store in the same
// order; the second size is a width for views and an aspect for viewports.
struct ViewCamera
{
  double height = 0.0, widthOrAspect = 0.0, twist = 0.0, lens = 0.0, front = 0.0, back = 0.0;
  OdGePoint2d center;
  OdGePoint3d target, direction;
  int viewMode = 0, renderMode = 0;
};

ViewCamera readViewCamera(Streams& s)
{
  ViewCamera c;
  c.height = s.data.readBD();
  c.widthOrAspect = s.data.readBD();
  c.center = s.data.read2RD();
  c.target = s.data.read3BD();
  c.direction = s.data.read3BD();
  c.twist = s.data.readBD();
  c.lens = s.data.readBD();
  c.front = s.data.readBD();
  c.back = s.data.readBD();
  for (int bit = 0; bit < 4; ++bit)
    c.viewMode |= s.data.readB() ? (1 << bit) : 0;
  if (s.atLeast(DwgVersion::kR2000))
    c.renderMode = s.data.readRC();
  if (s.atLeast(DwgVersion::kR2007))
  {
    s.data.readB();                                 // default lights
    s.data.readRC();                                // lighting type
    s.data.readBD();                                // brightness
    s.data.readBD();                                // contrast
    s.data.readCMC(s.codePage, s.strings);          // ambient colour
  }
  return c;
}

// A named view: its frame, camera and flags (the rest stays as stored).
void readView(Streams& s)
{
  readTableEntryCommon(s);
  const ViewCamera c = readViewCamera(s);
  const bool paper = s.data.readB();
  s.groupInt(70, paper ? 1 : 0);
  s.group(40, c.height);
  s.point(10, c.center);
  s.group(41, c.widthOrAspect);
  s.point(11, c.direction);
  s.point(12, c.target);
  s.group(42, c.lens);
  s.group(43, c.front);
  s.group(44, c.back);
  s.group(50, c.twist * 180.0 / M_PI);
  s.groupInt(71, c.viewMode);
  s.groupInt(281, c.renderMode);
}

// A viewport configuration record ("*Active" is the current model view):
// its frame, camera and place on the screen; grid and snap settings stay
// as stored.
void readViewportRecord(Streams& s)
{
  readTableEntryCommon(s);
  const ViewCamera c = readViewCamera(s);
  const OdGePoint2d lowerLeft = s.data.read2RD();
  const OdGePoint2d upperRight = s.data.read2RD();
  // UCS follow is stored apart from the four view mode bits; in the view
  // mode it is bit 3 (8).
  const int viewMode = c.viewMode | (s.data.readB() ? 8 : 0);
  s.point(10, lowerLeft);
  s.point(11, upperRight);
  s.point(12, c.center);
  s.point(16, c.direction);
  s.point(17, c.target);
  s.group(40, c.height);
  s.group(41, c.widthOrAspect);
  s.group(42, c.lens);
  s.group(43, c.front);
  s.group(44, c.back);
  s.group(51, c.twist * 180.0 / M_PI);
  s.groupInt(71, viewMode);
  s.groupInt(281, c.renderMode);
}

// A hard reference as DXF writes it: the handle in hexadecimal, "0" for none.
void handleGroup(Streams& s, int code, OdUInt64 handle)
{
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(handle));
  s.group(code, buffer);
  if (handle)
    s.object->references.push_back(handle);
}

// A named coordinate system: its origin and axes, and from 2000 on the
// elevation, orthographic kind and base system.
void readUcs(Streams& s)
{
  readTableEntryCommon(s);
  s.point(10, s.data.read3BD());
  s.point(11, s.data.read3BD());
  s.point(12, s.data.read3BD());
  if (!s.atLeast(DwgVersion::kR2000))
  {
    s.ref();                                        // xref block
    return;
  }
  const double elevation = s.data.readBD();
  const int viewType = s.data.readBS();
  const int orthographic = s.data.readBS();
  s.groupInt(79, viewType);
  s.group(146, elevation);
  s.groupInt(71, orthographic);
  s.ref();                                          // xref block
  const OdUInt64 base = s.ref();
  s.ref();                                          // named system it was made from
  if (base)
    handleGroup(s, 346, base);
}

// A dimension style: every variable under the group code DXF gives it, so
// that a copy keeps the style and dimensions drawn from it look the same.
void readDimStyle(Streams& s)
{
  readTableEntryCommon(s);
  auto flag = [&](int code) { s.groupInt(code, s.data.readB() ? 1 : 0); };
  auto real = [&](int code) { s.group(code, s.data.readBD()); };
  auto shortInt = [&](int code) { s.groupInt(code, s.data.readBS()); };
  auto byte = [&](int code) { s.groupInt(code, s.data.readRC()); };
  auto color = [&](int code) {
    // DXF keeps only an index here, so a true colour becomes its nearest.
    const DwgColor c = s.data.readCMC(s.codePage, s.strings);
    s.groupInt(code, c.hasRgb ? OdCmEntityColor::lookUpACI((c.rgb >> 16) & 0xFF, (c.rgb >> 8) & 0xFF, c.rgb & 0xFF)
                              : c.index);
  };
  if (!s.atLeast(DwgVersion::kR2000))
  {
    for (int code : {71, 72, 73, 74, 75, 76, 170, 172, 173, 174, 175})
      flag(code);
    byte(171);                                      // alternate decimals
    byte(78);                                       // zero suppression
    flag(281);
    flag(282);
    byte(283);                                      // tolerance alignment
    byte(280);                                      // text justification
    byte(287);                                      // fit
    flag(288);
    byte(284);
    byte(285);
    byte(286);
    byte(77);                                       // text above the line
    for (int code : {270, 275, 271, 272, 273, 274})
      shortInt(code);
    for (int code : {40, 41, 42, 43, 44, 45, 46, 47, 48, 140, 141, 142, 143, 144, 145, 146, 147})
      real(code);
    s.groupText(3, s.text());
    s.groupText(4, s.text());
    // Arrow blocks were still named in the record itself.
    for (int code : {5, 6, 7})
      s.groupText(code, s.text());
    for (int code : {176, 177, 178})
      shortInt(code);
    s.ref();                                        // xref block
    handleGroup(s, 340, s.ref());
    return;
  }
  s.groupText(3, s.text());
  s.groupText(4, s.text());
  for (int code : {40, 41, 42, 43, 44, 45, 46, 47, 48})
    real(code);
  if (s.atLeast(DwgVersion::kR2007))
  {
    real(49);                                       // fixed extension line length
    s.group(50, s.data.readBD() * 180.0 / M_PI);    // jog angle
    shortInt(69);                                   // text fill
    s.data.readCMC(s.codePage, s.strings);          // text fill colour
  }
  for (int code : {71, 72, 73, 74, 75, 76})
    flag(code);
  for (int code : {77, 78, 79})
    shortInt(code);
  if (s.atLeast(DwgVersion::kR2007))
    shortInt(90);                                   // arc length symbol
  for (int code : {140, 141, 142, 143, 144, 145, 146, 147, 148})
    real(code);
  flag(170);
  shortInt(171);
  for (int code : {172, 173, 174, 175})
    flag(code);
  for (int code : {176, 177, 178})
    color(code);
  for (int code : {179, 271, 272, 273, 274, 275, 276, 277, 278, 279, 280})
    shortInt(code);
  flag(281);
  flag(282);
  for (int code : {283, 284, 285, 286})
    shortInt(code);
  flag(288);
  shortInt(289);
  if (s.atLeast(DwgVersion::kR2007))
    flag(290);                                      // fixed extension lines on
  if (s.atLeast(DwgVersion::kR2010))
  {
    flag(294);                                      // text direction
    s.data.readBD();                                // alternate and main sub-unit factors and suffixes
    s.text();
    s.data.readBD();
    s.text();
  }
  shortInt(371);
  shortInt(372);
  s.data.readB();                                   // kept by the style's flags
  s.ref();                                          // xref block
  for (int code : {340, 341, 342, 343, 344})
    handleGroup(s, code, s.ref());
  if (s.atLeast(DwgVersion::kR2007))
    for (int code : {345, 346, 347})
      handleGroup(s, code, s.ref());
}

void readBlockHeader(Streams& s)
{
  readTableEntryCommon(s);
  int flags = 0;
  if (s.data.readB()) flags |= 1;                   // anonymous
  if (s.data.readB()) flags |= 2;                   // has attribute definitions
  if (s.data.readB()) flags |= 4;                   // external reference
  if (s.data.readB()) flags |= 8;                   // overlaid
  if (s.atLeast(DwgVersion::kR2000))
    s.data.readB();                                 // loaded
  if (s.atLeast(DwgVersion::kR2004))
    s.data.readBL();                                // owned entities
  const OdGePoint3d base = s.data.read3BD();
  const OdString path = s.text();
  s.groupInt(70, flags);
  s.point(10, base);
  if (!path.isEmpty())
    s.groupText(1, path);
}

void readTextStyle(Streams& s)
{
  readTableEntryCommon(s);
  int flags = 0;
  if (s.data.readB()) flags |= 1;                   // shape file
  if (s.data.readB()) flags |= 4;                   // vertical
  const double fixedHeight = s.data.readBD();
  const double widthFactor = s.data.readBD();
  const double oblique = s.data.readBD();
  const int generation = s.data.readRC();
  const double lastHeight = s.data.readBD();
  const OdString font = s.text();
  const OdString bigFont = s.text();
  s.groupInt(70, flags);
  s.group(40, fixedHeight);
  s.group(41, widthFactor);
  s.group(50, oblique * 180.0 / M_PI);
  s.groupInt(71, generation);
  s.group(42, lastHeight);
  s.groupText(3, font);
  s.groupText(4, bigFont);
}

void readLinetype(Streams& s)
{
  readTableEntryCommon(s);
  const OdString description = s.text();
  const double length = s.data.readBD();
  const int alignment = s.data.readRC();
  const int dashes = s.data.readRC();
  s.groupInt(70, 0);
  s.groupText(3, description);
  s.groupInt(72, alignment);
  s.groupInt(73, dashes);
  s.group(40, length);
  for (int i = 0; i < dashes; ++i)
  {
    const double dash = s.data.readBD();
    s.data.readBS();                                // shape number or text index
    s.data.readRD();                                // offsets of a shape or text
    s.data.readRD();
    s.data.readBD();                                // scale
    s.data.readBD();                                // rotation
    s.data.readBS();                                // shape flags
    s.group(49, dash);
    s.groupInt(74, 0);
  }
}

void readPolyline(Streams& s, int type)
{
  int flags = 0;
  double startWidth = 0, endWidth = 0, thickness = 0, elevation = 0;
  OdGeVector3d extrusion(0, 0, 1);
  std::vector<DwgGroup> counts;
  if (type == 0x0F)
  {
    flags = static_cast<OdUInt16>(s.data.readBS());
    s.groupInt(75, s.data.readBS());                // curve type
    startWidth = s.data.readBD();
    endWidth = s.data.readBD();
    thickness = s.data.readBT();
    elevation = s.data.readBD();
    extrusion = s.data.readBE();
  }
  else if (type == 0x1D)
  {
    flags = 64;                                     // a polyface mesh
    counts.push_back({71, std::to_string(s.data.readBS())});
    counts.push_back({72, std::to_string(s.data.readBS())});
  }
  else if (type == 0x1E)
  {
    flags = 16 | static_cast<OdUInt16>(s.data.readBS());
    const int curve = s.data.readBS();
    for (int code = 71; code <= 74; ++code)
      counts.push_back({code, std::to_string(s.data.readBS())});
    counts.push_back({75, std::to_string(curve)});
  }
  else
  {
    // 3D polylines keep spline and closed flags in two bytes; DXF has one
    // word with bit 8 for 3D.
    const int spline = s.data.readRC();
    const int closed = s.data.readRC();
    flags = 8 | ((closed & 1) ? 1 : 0) | ((spline & 3) ? 4 : 0);
  }
  OdUInt32 owned = 0;
  if (s.atLeast(DwgVersion::kR2004))
  {
    owned = static_cast<OdUInt32>(s.data.readBL());
    if (owned > s.handles.bitsRemaining() / 8)
      throw OdError(eDwgObjectImproperlyRead, OdString("polyline owns more vertices than it holds handles"));
  }
  if (!s.atLeast(DwgVersion::kR2004))
  {
    s.object->references.push_back(s.ref());       // first vertex
    s.object->references.push_back(s.ref());       // last vertex
  }
  else
  {
    for (OdUInt32 i = 0; i < owned; ++i)
      s.object->references.push_back(s.ref());
  }
  s.object->references.push_back(s.ref());         // the closing SEQEND
  s.groupInt(66, 1);
  s.point(10, OdGePoint3d(0, 0, elevation));
  if (thickness != 0.0) s.group(39, thickness);
  s.groupInt(70, flags);
  for (const DwgGroup& g : counts)
    s.group(g.code, g.value);
  if (startWidth != 0.0) s.group(40, startWidth);
  if (endWidth != 0.0) s.group(41, endWidth);
  s.vector(210, extrusion);
}

void readBlockBegin(Streams& s)
{
  s.object->name = s.text();
  s.groupText(2, s.object->name);
}

void readCircleLike(Streams& s, bool arc)
{
  const OdGePoint3d center = s.data.read3BD();
  const double radius = s.data.readBD();
  s.point(10, center);
  s.group(40, radius);
  s.thicknessAndExtrusion();
  if (arc)
  {
    s.group(50, s.data.readBD() * 180.0 / M_PI);
    s.group(51, s.data.readBD() * 180.0 / M_PI);
  }
}

void readPoint(Streams& s)
{
  OdGePoint3d p;
  p.x = s.data.readBD();
  p.y = s.data.readBD();
  p.z = s.data.readBD();
  s.point(10, p);
  s.thicknessAndExtrusion();
  const double angle = s.data.readBD();
  if (angle != 0.0)
    s.group(50, angle * 180.0 / M_PI);
}

void readEllipse(Streams& s)
{
  s.point(10, s.data.read3BD());
  s.point(11, s.data.read3BD());
  s.point(210, s.data.read3BD());
  s.group(40, s.data.readBD());
  s.group(41, s.data.readBD());
  s.group(42, s.data.readBD());
}

void readSolid(Streams& s)
{
  const double thickness = s.data.readBT();
  const double elevation = s.data.readBD();
  for (int i = 0; i < 4; ++i)
  {
    const OdGePoint2d c = s.data.read2RD();
    s.point(10 + i, OdGePoint3d(c.x, c.y, elevation));
  }
  if (thickness != 0.0)
    s.group(39, thickness);
  s.vector(210, s.data.readBE());
}

void readMText(Streams& s)
{
  s.point(10, s.data.read3BD());
  s.point(210, s.data.read3BD());
  s.point(11, s.data.read3BD());
  s.group(41, s.data.readBD());                     // reference width
  if (s.atLeast(DwgVersion::kR2007))
    s.data.readBD();                                // reference height
  s.group(40, s.data.readBD());
  s.groupInt(71, s.data.readBS());
  s.groupInt(72, s.data.readBS());
  s.data.readBD();
  s.data.readBD();
  s.object->text = s.text();
  s.groupText(1, s.object->text);
  s.object->references.push_back(s.ref());         // text style
}

// A shape: where and how it is drawn, and its number in the shape file of
// its style (the style is its one reference). DXF names shapes instead; the
// name is looked up once the drawing's styles are known, "#" and the number
// stand for it until then.
void readShape(Streams& s)
{
  const OdGePoint3d at = s.data.read3BD();
  const double size = s.data.readBD();
  const double rotation = s.data.readBD();
  const double widthFactor = s.data.readBD();
  const double oblique = s.data.readBD();
  const double thickness = s.data.readBD();
  const int number = static_cast<OdUInt16>(s.data.readBS());
  const OdGeVector3d extrusion(s.data.read3BD().asVector());
  s.object->references.push_back(s.ref());         // the style of its shape file
  if (thickness != 0.0)
    s.group(39, thickness);
  s.point(10, at);
  s.group(40, size);
  s.group(2, "#" + std::to_string(number));
  if (rotation != 0.0)
    s.group(50, rotation * 180.0 / M_PI);
  if (widthFactor != 1.0)
    s.group(41, widthFactor);
  if (oblique != 0.0)
    s.group(51, oblique * 180.0 / M_PI);
  s.vector(210, extrusion);
}

void hexGroups(Streams& s, int code, const std::string& bytes);

// An embedded object's frame: its kind and tiling, then the data as stored
// (a header with the frame's four corners, then the object). DXF gives the
// upper-left and lower-right corners apart; they are taken from the header.
void readOle2Frame(Streams& s)
{
  const int flags = static_cast<OdUInt16>(s.data.readBS());
  int mode = 0;
  if (s.atLeast(DwgVersion::kR2000))
    mode = static_cast<OdUInt16>(s.data.readBS());
  const OdInt32 size = s.data.readBL();
  if (size < 0 || static_cast<OdUInt64>(size) * 8 > s.data.bitsRemaining())
    throw OdError(eDwgObjectImproperlyRead, OdString("embedded object larger than its frame"));
  const std::string bytes = s.data.readBytes(static_cast<std::size_t>(size));
  int unknown = 0;
  if (s.atLeast(DwgVersion::kR2000))
    unknown = s.data.readRC();
  s.groupInt(70, 2);                                // the object linking version
  s.group(3, std::string("OLE"));
  OdGePoint3d upperLeft, lowerRight;
  if (bytes.size() >= 2 + 4 * 24 && static_cast<unsigned char>(bytes[0]) == 0x80 &&
      static_cast<unsigned char>(bytes[1]) == 0x55)
  {
    OdByteReader in(bytes.data() + 2, 4 * 24);
    OdGePoint3d corners[4];
    for (OdGePoint3d& c : corners)
    {
      c.x = in.readDouble();
      c.y = in.readDouble();
      c.z = in.readDouble();
    }
    upperLeft = corners[0];
    lowerRight = corners[2];
  }
  s.point(10, upperLeft);
  s.point(11, lowerRight);
  s.groupInt(71, flags);
  s.groupInt(72, mode);
  s.groupInt(73, unknown);
  s.groupInt(90, size);
  hexGroups(s, 310, bytes);
  s.group(1, std::string("OLE"));
}

void readVertex2d(Streams& s)
{
  const int flags = s.data.readRC();
  s.point(10, s.data.read3BD());
  double start = s.data.readBD();
  double end = start;
  if (start < 0)
    end = start = -start;
  else
    end = s.data.readBD();
  const double bulge = s.data.readBD();
  s.groupInt(70, flags);
  if (start != 0.0) s.group(40, start);
  if (end != 0.0) s.group(41, end);
  if (bulge != 0.0) s.group(42, bulge);
}

void readDictionary(Streams& s)
{
  const OdUInt32 count = static_cast<OdUInt32>(s.data.readBL());
  if (s.version == DwgVersion::kR14)
    s.data.readRC();
  if (s.atLeast(DwgVersion::kR2000))
  {
    s.groupInt(281, s.data.readBS());               // cloning
    s.groupInt(280, s.data.readRC());               // hard owner
  }
  // Each entry needs a text and a handle of a byte at least.
  if (count > s.handles.bitsRemaining() / 8)
    throw OdError(eDwgObjectImproperlyRead, OdString("dictionary has more entries than handles"));
  std::vector<OdString> names;
  for (OdUInt32 i = 0; i < count; ++i)
    names.push_back(s.text());
  for (OdUInt32 i = 0; i < count; ++i)
  {
    const OdUInt64 entry = s.ref();
    s.object->dictionaryEntries.emplace_back(names[i], entry);
    s.object->references.push_back(entry);
  }
}

void readControl(Streams& s, int type)
{
  const OdUInt32 count = static_cast<OdUInt32>(s.data.readBL());
  if (count > s.handles.bitsRemaining() / 8)
    throw OdError(eDwgObjectImproperlyRead, OdString("table has more entries than handles"));
  for (OdUInt32 i = 0; i < count; ++i)
    s.object->references.push_back(s.ref());
  // The block table also names model and paper space, the line type table
  // ByLayer and ByBlock, outside its count.
  if (type == 0x30 || type == 0x38)
  {
    s.object->references.push_back(s.ref());
    s.object->references.push_back(s.ref());
  }
  s.groupInt(70, count);
}

// The data every object starts with, then the entity's drawing properties
// and the references common to all objects.
void readCommon(Streams& s, bool entity, OdUInt64 r13BitSizeBase, OdUInt64& handleStreamStart)
{
  DwgObject& o = *s.object;
  const bool r13 = !s.atLeast(DwgVersion::kR2000);
  bool byLayerLinetype = false;
  bool noLinks = true;
  if (entity)
  {
    if (s.data.readB())
    {
      // Drawing instructions of the entity: skipped here, taken later only
      // for an entity that is not decoded (they are all it can show then).
      const OdUInt64 size = s.atLeast(DwgVersion::kR2010) ? s.data.readBLL()
                                                          : static_cast<OdUInt32>(s.data.readRL());
      if (size > s.data.bitsRemaining() / 8)
        throw OdError(eDwgObjectImproperlyRead, OdString("entity graphics larger than the entity"));
      s.graphicsBit = s.data.bitPosition();
      s.graphicsSize = size;
      s.data.skipBits(size * 8);
    }
    if (r13)
      handleStreamStart = r13BitSizeBase + static_cast<OdUInt32>(s.data.readRL());
    o.entityMode = s.data.readBB();
  }
  else if (r13)
  {
    handleStreamStart = r13BitSizeBase + static_cast<OdUInt32>(s.data.readRL());
  }
  const OdUInt32 reactors = static_cast<OdUInt32>(s.data.readBL());
  bool noXdictionary = false;
  if (s.atLeast(DwgVersion::kR2004))
    noXdictionary = s.data.readB();
  if (s.atLeast(DwgVersion::kR2013))
    s.data.readB();                                 // binary data follows the object (not kept)
  int plotStyleFlags = 0, materialFlags = 0;
  bool fullVisualStyle = false, faceVisualStyle = false, edgeVisualStyle = false;
  if (entity)
  {
    if (r13)
      byLayerLinetype = s.data.readB();
    if (!s.atLeast(DwgVersion::kR2004))
      noLinks = s.data.readB();
    o.color = s.data.readENC();
    o.linetypeScale = s.data.readBD();
    if (!r13)
    {
      o.linetypeFlags = s.data.readBB();
      plotStyleFlags = s.data.readBB();
    }
    else
    {
      o.linetypeFlags = byLayerLinetype ? 0 : 3;
    }
    if (s.atLeast(DwgVersion::kR2007))
    {
      materialFlags = s.data.readBB();
      s.data.readRC();                              // shadow flags
    }
    if (s.atLeast(DwgVersion::kR2010))
    {
      fullVisualStyle = s.data.readB();
      faceVisualStyle = s.data.readB();
      edgeVisualStyle = s.data.readB();
    }
    o.invisible = (s.data.readBS() & 1) != 0;
    if (!r13)
    {
      o.lineWeight = lineWeightOf(s.data.readRC());
    }
  }
  // References, at the start of the handle stream.
  if (reactors > s.handles.bitsRemaining() / 8)
    throw OdError(eDwgObjectImproperlyRead, OdString("more reactors than handles"));
  if (r13 && handleStreamStart != 0)
    s.handles.seekBit(handleStreamStart);
  if (!entity || o.entityMode == 0)
    o.owner = s.ref();
  for (OdUInt32 i = 0; i < reactors; ++i)
    o.reactors.push_back(s.ref());
  if (!noXdictionary)
    o.xdictionary = s.ref();
  if (!entity)
    return;
  if (r13)
  {
    o.layer = s.ref();
    if (!byLayerLinetype)
      o.linetype = s.ref();
  }
  if (!noLinks)
  {
    o.previous = s.ref();
    o.next = s.ref();
  }
  if (o.color.hasBookReference)
    s.ref();
  if (!r13)
  {
    o.layer = s.ref();
    if (o.linetypeFlags == 3)
      o.linetype = s.ref();
  }
  if (materialFlags == 3)
    o.material = s.ref();
  if (plotStyleFlags == 3)
    s.ref();
  if (fullVisualStyle) s.ref();
  if (faceVisualStyle) s.ref();
  if (edgeVisualStyle) s.ref();
}

// Decodes the own data of the kinds this reader knows; false for the rest.
void read3dFace(Streams& s)
{
  OdGePoint3d c[4];
  int invisible = 0;
  if (!s.atLeast(DwgVersion::kR2000))
  {
    for (OdGePoint3d& p : c)
      p = s.data.read3BD();
    invisible = s.data.readBS();
  }
  else
  {
    const bool noFlags = s.data.readB();
    const bool flat = s.data.readB();
    c[0].x = s.data.readRD();
    c[0].y = s.data.readRD();
    if (!flat)
      c[0].z = s.data.readRD();
    for (int i = 1; i < 4; ++i)
    {
      c[i].x = s.data.readDD(c[i - 1].x);
      c[i].y = s.data.readDD(c[i - 1].y);
      c[i].z = s.data.readDD(c[i - 1].z);
    }
    if (!noFlags)
      invisible = s.data.readBS();
  }
  for (int i = 0; i < 4; ++i)
    s.point(10 + i, c[i]);
  if (invisible)
    s.groupInt(70, invisible);
}

void readXline(Streams& s)
{
  s.point(10, s.data.read3BD());
  s.point(11, s.data.read3BD());
}

void readSpline(Streams& s)
{
  int scenario;
  scenario = s.data.readBL();
  if (s.atLeast(DwgVersion::kR2013))
  {
    // 2013 added the spline's method flags and knot parameterization; the
    // kind stays first, and a spline made by fitting keeps its fit data
    // (the control data that follows it is left in the stored bytes).
    const OdUInt32 method = static_cast<OdUInt32>(s.data.readBL());
    s.data.readBL();
    if (method & 1)
      scenario = 2;
  }
  const int degree = s.data.readBL();
  if (scenario != 1 && scenario != 2)
    throw OdError(eDwgObjectImproperlyRead, OdString("spline of an unknown kind"));
  int flags = 8;                                    // planar is not known; DXF's "spline" bit
  std::vector<OdGePoint3d> points;
  std::vector<double> knots, weights;
  if (scenario == 2)
  {
    const double tolerance = s.data.readBD();
    const OdGePoint3d startTangent = s.data.read3BD();
    const OdGePoint3d endTangent = s.data.read3BD();
    const OdUInt32 count = static_cast<OdUInt32>(s.data.readBL());
    if (count > s.data.bitsRemaining() / 6)
      throw OdError(eDwgObjectImproperlyRead, OdString("spline counts exceed its data"));
    for (OdUInt32 i = 0; i < count; ++i)
      points.push_back(s.data.read3BD());
    s.groupInt(70, flags);
    s.groupInt(71, degree);
    s.groupInt(72, 0);
    s.groupInt(73, 0);
    s.groupInt(74, count);
    s.group(44, tolerance);
    s.point(12, startTangent);
    s.point(13, endTangent);
    for (const OdGePoint3d& p : points)
      s.point(11, p);
    return;
  }
  const bool rational = s.data.readB();
  const bool closed = s.data.readB();
  const bool periodic = s.data.readB();
  const double knotTolerance = s.data.readBD();
  const double controlTolerance = s.data.readBD();
  const OdUInt32 knotCount = static_cast<OdUInt32>(s.data.readBL());
  const OdUInt32 controlCount = static_cast<OdUInt32>(s.data.readBL());
  const bool weighted = s.data.readB();
  if (knotCount > s.data.bitsRemaining() / 2 || controlCount > s.data.bitsRemaining() / 6)
    throw OdError(eDwgObjectImproperlyRead, OdString("spline counts exceed its data"));
  for (OdUInt32 i = 0; i < knotCount; ++i)
    knots.push_back(s.data.readBD());
  for (OdUInt32 i = 0; i < controlCount; ++i)
  {
    points.push_back(s.data.read3BD());
    if (weighted)
      weights.push_back(s.data.readBD());
  }
  flags |= (closed ? 1 : 0) | (periodic ? 2 : 0) | (rational ? 4 : 0);
  s.groupInt(70, flags);
  s.groupInt(71, degree);
  s.groupInt(72, knotCount);
  s.groupInt(73, controlCount);
  s.groupInt(74, 0);
  s.group(42, knotTolerance);
  s.group(43, controlTolerance);
  for (double k : knots)
    s.group(40, k);
  for (double w : weights)
    s.group(41, w);
  for (const OdGePoint3d& p : points)
    s.point(10, p);
}

// Arc length dimensions are a class; they share the data of the others.
const int kArcDimensionType = -1;

// Dimensions: the data all kinds share, then their own points; the block
// that draws them is named by the second of their references.
void readDimension(Streams& s, int type)
{
  if (s.atLeast(DwgVersion::kR2010))
    s.data.readRC();                                // version
  const OdGePoint3d extrusion = s.data.read3BD();
  const OdGePoint2d textMid = s.data.read2RD();
  const double elevation = s.data.readBD();
  const int flags1 = s.data.readRC();
  const OdString userText = s.text();
  const double textRotation = s.data.readBD();
  const double horizontal = s.data.readBD();
  s.data.read3BD();                                 // insertion scale
  s.data.readBD();                                  // insertion rotation
  int attachment = 5;
  double measurement = -1.0;
  if (s.atLeast(DwgVersion::kR2000))
  {
    attachment = s.data.readBS();
    s.data.readBS();                                // line spacing style
    s.data.readBD();                                // line spacing factor
    measurement = s.data.readBD();
  }
  bool flipFirst = false, flipSecond = false;
  if (s.atLeast(DwgVersion::kR2007))
  {
    s.data.readB();
    flipFirst = s.data.readB();                     // flipped arrows
    flipSecond = s.data.readB();
  }
  const OdGePoint2d clonePoint = s.data.read2RD();
  std::vector<DwgGroup> own;
  auto point = [&](int code, const OdGePoint3d& p) {
    own.push_back({code, number(p.x)});
    own.push_back({code + 10, number(p.y)});
    own.push_back({code + 20, number(p.z)});
  };
  OdGePoint3d definition;
  int kind = 0;
  const char* marker = nullptr;
  const char* marker2 = nullptr;
  switch (type)
  {
  case 0x14:
  {
    definition = s.data.read3BD();
    point(13, s.data.read3BD());
    point(14, s.data.read3BD());
    const int flags2 = s.data.readRC();
    kind = 6 | ((flags2 & 1) ? 64 : 0);
    marker = "AcDbOrdinateDimension";
    break;
  }
  case 0x15:
  case 0x16:
  {
    point(13, s.data.read3BD());
    point(14, s.data.read3BD());
    definition = s.data.read3BD();
    const double extensionRotation = s.data.readBD();
    if (type == 0x15)
      own.push_back({50, number(s.data.readBD() * 180.0 / M_PI)});
    own.push_back({52, number(extensionRotation * 180.0 / M_PI)});
    kind = type == 0x15 ? 0 : 1;
    marker = "AcDbAlignedDimension";
    marker2 = type == 0x15 ? "AcDbRotatedDimension" : nullptr;
    break;
  }
  case 0x17:
    definition = s.data.read3BD();
    point(13, s.data.read3BD());
    point(14, s.data.read3BD());
    point(15, s.data.read3BD());
    kind = 5;
    marker = "AcDb3PointAngularDimension";
    break;
  case 0x18:
  {
    const OdGePoint2d arcPoint = s.data.read2RD();
    point(13, s.data.read3BD());
    point(14, s.data.read3BD());
    point(15, s.data.read3BD());
    definition = s.data.read3BD();
    point(16, OdGePoint3d(arcPoint.x, arcPoint.y, elevation));
    kind = 2;
    marker = "AcDb2LineAngularDimension";
    break;
  }
  case kArcDimensionType:
  {
    // An arc's length: its extension lines' origins, the arc's centre, the
    // part of the arc measured (radians) and the leader of a partial one.
    definition = s.data.read3BD();
    point(13, s.data.read3BD());
    point(14, s.data.read3BD());
    point(15, s.data.read3BD());
    const bool partial = s.data.readB();
    const double start = s.data.readBD();
    const double end = s.data.readBD();
    const bool leader = s.data.readB();
    own.push_back({70, partial ? "1" : "0"});
    own.push_back({40, number(start)});
    own.push_back({41, number(end)});
    own.push_back({71, leader ? "1" : "0"});
    point(16, s.data.read3BD());
    point(17, s.data.read3BD());
    kind = 5;
    marker = "AcDbArcDimension";
    break;
  }
  default:
    definition = s.data.read3BD();
    point(15, s.data.read3BD());
    own.push_back({40, number(s.data.readBD())});
    kind = type == 0x19 ? 4 : 3;
    marker = type == 0x19 ? "AcDbRadialDimension" : "AcDbDiametricDimension";
    break;
  }
  // Bit 0 of the first flags says the text stands where the style puts
  // it; a text the user placed is bit 128 of the kind.
  if (!(flags1 & 1))
    kind |= 128;
  kind |= 32;                                       // the block is this dimension's own
  const OdUInt64 style = s.ref();
  const OdUInt64 block = s.ref();
  s.object->references.push_back(block);
  s.object->references.push_back(style);
  s.group(2, std::string());                        // the block's name, filled on output
  s.point(10, definition);
  s.point(11, OdGePoint3d(textMid.x, textMid.y, elevation));
  s.point(12, OdGePoint3d(clonePoint.x, clonePoint.y, 0.0));
  s.groupInt(70, kind);
  s.groupInt(71, attachment);
  if (measurement >= 0.0)
    s.group(42, measurement);
  if (!userText.isEmpty())
    s.groupText(1, userText);
  if (textRotation != 0.0)
    s.group(53, textRotation * 180.0 / M_PI);
  if (horizontal != 0.0)
    s.group(51, horizontal * 180.0 / M_PI);
  s.point(210, extrusion);
  if (flipFirst)
    s.groupInt(74, 1);
  if (flipSecond)
    s.groupInt(75, 1);
  s.group(3, std::string());                        // the style's name, filled on output
  s.group(100, std::string(marker));
  for (const DwgGroup& g : own)
  {
    if (marker2 && g.code == 50)
      s.group(100, std::string(marker2));
    s.object->groups.push_back(g);
  }
}

void readViewport(Streams& s)
{
  const OdGePoint3d center = s.data.read3BD();
  const double width = s.data.readBD();
  const double height = s.data.readBD();
  s.point(10, center);
  s.group(40, width);
  s.group(41, height);
  if (!s.atLeast(DwgVersion::kR2000))
    return;                                         // the rest lives in extended data there
  const OdGePoint3d target = s.data.read3BD();
  const OdGePoint3d direction = s.data.read3BD();
  const double twist = s.data.readBD();
  const double viewHeight = s.data.readBD();
  const double lens = s.data.readBD();
  const double frontClip = s.data.readBD();
  const double backClip = s.data.readBD();
  const double snapAngle = s.data.readBD();
  const OdGePoint2d viewCenter = s.data.read2RD();
  const OdGePoint2d snapBase = s.data.read2RD();
  const OdGePoint2d snapSpacing = s.data.read2RD();
  const OdGePoint2d gridSpacing = s.data.read2RD();
  const int circleZoom = s.data.readBS();
  if (s.atLeast(DwgVersion::kR2007))
    s.data.readBS();                                // major grid lines
  const OdUInt32 frozen = static_cast<OdUInt32>(s.data.readBL());
  const OdUInt32 status = static_cast<OdUInt32>(s.data.readBL());
  const OdString styleSheet = s.text();
  const int renderMode = s.data.readRC();
  s.data.readB();                                   // UCS at origin
  const bool ucsPerViewport = s.data.readB();
  const OdGePoint3d ucsOrigin = s.data.read3BD();
  const OdGePoint3d ucsX = s.data.read3BD();
  const OdGePoint3d ucsY = s.data.read3BD();
  const double ucsElevation = s.data.readBD();
  const int orthoType = s.data.readBS();
  if (frozen > s.handles.bitsRemaining() / 8)
    throw OdError(eDwgObjectImproperlyRead, OdString("viewport freezes more layers than it holds handles"));
  for (OdUInt32 i = 0; i < frozen; ++i)
    s.object->references.push_back(s.ref());
  s.point(12, viewCenter);
  s.point(13, snapBase);
  s.point(14, snapSpacing);
  s.point(15, gridSpacing);
  s.point(16, direction);
  s.point(17, target);
  s.group(42, lens);
  s.group(43, frontClip);
  s.group(44, backClip);
  s.group(45, viewHeight);
  s.group(50, snapAngle * 180.0 / M_PI);
  s.group(51, twist * 180.0 / M_PI);
  s.groupInt(72, circleZoom);
  s.groupInt(90, status);
  s.groupText(1, styleSheet);
  s.groupInt(281, renderMode);
  s.groupInt(71, ucsPerViewport ? 1 : 0);
  s.point(110, ucsOrigin);
  s.point(111, ucsX);
  s.point(112, ucsY);
  s.groupInt(79, orthoType);
  s.group(146, ucsElevation);
}

void readHatch(Streams& s)
{
  std::vector<DwgGroup> gradient;
  auto add = [](std::vector<DwgGroup>& to, int code, const std::string& value) { to.push_back({code, value}); };
  if (s.atLeast(DwgVersion::kR2004))
  {
    const OdUInt32 isGradient = static_cast<OdUInt32>(s.data.readBL());
    const OdUInt32 reserved = static_cast<OdUInt32>(s.data.readBL());
    const double angle = s.data.readBD();
    const double shift = s.data.readBD();
    const OdUInt32 singleColor = static_cast<OdUInt32>(s.data.readBL());
    const double tint = s.data.readBD();
    const OdUInt32 colors = static_cast<OdUInt32>(s.data.readBL());
    if (colors > s.data.bitsRemaining() / 8)
      throw OdError(eDwgObjectImproperlyRead, OdString("hatch has more gradient colours than data"));
    if (isGradient)
    {
      add(gradient, 450, "1");
      add(gradient, 451, std::to_string(reserved));
      add(gradient, 452, std::to_string(singleColor));
      add(gradient, 453, std::to_string(colors));
    }
    for (OdUInt32 i = 0; i < colors; ++i)
    {
      const double value = s.data.readBD();
      s.data.readBS();
      const OdUInt32 rgb = static_cast<OdUInt32>(s.data.readBL());
      s.data.readRC();
      if (isGradient)
      {
        add(gradient, 463, number(value));
        add(gradient, 421, std::to_string(rgb & 0xFFFFFF));
      }
    }
    const OdString name = s.text();
    if (isGradient)
    {
      add(gradient, 460, number(angle));
      add(gradient, 461, number(shift));
      add(gradient, 462, number(tint));
      gradient.push_back({470, name.toUtf8()});
    }
  }
  const double elevation = s.data.readBD();
  const OdGePoint3d extrusion = s.data.read3BD();
  const OdString pattern = s.text();
  const bool solid = s.data.readB();
  const bool associative = s.data.readB();
  const OdUInt32 paths = static_cast<OdUInt32>(s.data.readBL());
  if (paths > s.data.bitsRemaining() / 4)
    throw OdError(eDwgObjectImproperlyRead, OdString("hatch has more boundary paths than data"));
  s.point(10, OdGePoint3d(0, 0, elevation));
  s.point(210, extrusion);
  s.groupText(2, pattern);
  s.groupInt(70, solid ? 1 : 0);
  s.groupInt(71, associative ? 1 : 0);
  s.groupInt(91, paths);
  bool derived = false;
  std::vector<OdUInt32> boundaryCounts;
  auto checkCount = [&](OdUInt32 n, unsigned bitsEach) {
    if (n > s.data.bitsRemaining() / bitsEach)
      throw OdError(eDwgObjectImproperlyRead, OdString("hatch counts exceed its data"));
  };
  for (OdUInt32 p = 0; p < paths; ++p)
  {
    const OdUInt32 flags = static_cast<OdUInt32>(s.data.readBL());
    derived = derived || (flags & 4);
    s.groupInt(92, flags);
    if (!(flags & 2))
    {
      const OdUInt32 edges = static_cast<OdUInt32>(s.data.readBL());
      checkCount(edges, 8);
      s.groupInt(93, edges);
      for (OdUInt32 e = 0; e < edges; ++e)
      {
        const int kind = s.data.readRC();
        s.groupInt(72, kind);
        switch (kind)
        {
        case 1:
          s.point(10, s.data.read2RD());
          s.point(11, s.data.read2RD());
          break;
        case 2:
        {
          s.point(10, s.data.read2RD());
          s.group(40, s.data.readBD());
          s.group(50, s.data.readBD() * 180.0 / M_PI);
          s.group(51, s.data.readBD() * 180.0 / M_PI);
          s.groupInt(73, s.data.readB() ? 1 : 0);
          break;
        }
        case 3:
        {
          s.point(10, s.data.read2RD());
          s.point(11, s.data.read2RD());
          s.group(40, s.data.readBD());
          s.group(50, s.data.readBD() * 180.0 / M_PI);
          s.group(51, s.data.readBD() * 180.0 / M_PI);
          s.groupInt(73, s.data.readB() ? 1 : 0);
          break;
        }
        case 4:
        {
          const int degree = s.data.readBL();
          const bool rational = s.data.readB();
          const bool periodic = s.data.readB();
          const OdUInt32 knots = static_cast<OdUInt32>(s.data.readBL());
          const OdUInt32 controls = static_cast<OdUInt32>(s.data.readBL());
          checkCount(knots, 2);
          checkCount(controls, 128);
          s.groupInt(94, degree);
          s.groupInt(73, rational ? 1 : 0);
          s.groupInt(74, periodic ? 1 : 0);
          s.groupInt(95, knots);
          s.groupInt(96, controls);
          for (OdUInt32 k = 0; k < knots; ++k)
            s.group(40, s.data.readBD());
          for (OdUInt32 c = 0; c < controls; ++c)
          {
            s.point(10, s.data.read2RD());
            if (rational)
              s.group(42, s.data.readBD());
          }
          if (s.atLeast(DwgVersion::kR2010))
          {
            const OdUInt32 fits = static_cast<OdUInt32>(s.data.readBL());
            checkCount(fits, 128);
            s.groupInt(97, fits);
            for (OdUInt32 f = 0; f < fits; ++f)
              s.point(11, s.data.read2RD());
            if (fits)
            {
              s.point(12, s.data.read2RD());
              s.point(13, s.data.read2RD());
            }
          }
          break;
        }
        default:
          throw OdError(eDwgObjectImproperlyRead, OdString("hatch edge of an unknown kind"));
        }
      }
    }
    else
    {
      const bool bulges = s.data.readB();
      const bool closed = s.data.readB();
      const OdUInt32 vertices = static_cast<OdUInt32>(s.data.readBL());
      checkCount(vertices, 128);
      s.groupInt(72, bulges ? 1 : 0);
      s.groupInt(73, closed ? 1 : 0);
      s.groupInt(93, vertices);
      for (OdUInt32 v = 0; v < vertices; ++v)
      {
        s.point(10, s.data.read2RD());
        if (bulges)
          s.group(42, s.data.readBD());
      }
    }
    const OdUInt32 boundary = static_cast<OdUInt32>(s.data.readBL());
    checkCount(boundary, 1);
    boundaryCounts.push_back(boundary);
    // The boundary objects' handles follow in the handle stream; DXF puts
    // them after each path, so they are filled in on output.
    s.groupInt(97, boundary);
    for (OdUInt32 b = 0; b < boundary; ++b)
      s.group(330, std::string());
  }
  s.groupInt(75, s.data.readBS());
  s.groupInt(76, s.data.readBS());
  if (!solid)
  {
    s.group(52, s.data.readBD() * 180.0 / M_PI);
    s.group(41, s.data.readBD());
    s.groupInt(77, s.data.readB() ? 1 : 0);
    const int lines = static_cast<OdUInt16>(s.data.readBS());
    checkCount(static_cast<OdUInt32>(lines), 10);
    s.groupInt(78, lines);
    for (int l = 0; l < lines; ++l)
    {
      s.group(53, s.data.readBD() * 180.0 / M_PI);
      const OdGePoint2d base = s.data.read2BD();
      const OdGePoint2d offset = s.data.read2BD();
      s.group(43, base.x);
      s.group(44, base.y);
      s.group(45, offset.x);
      s.group(46, offset.y);
      const int dashes = static_cast<OdUInt16>(s.data.readBS());
      checkCount(static_cast<OdUInt32>(dashes), 2);
      s.groupInt(79, dashes);
      for (int d = 0; d < dashes; ++d)
        s.group(49, s.data.readBD());
    }
  }
  if (derived)
    s.group(47, s.data.readBD());
  const OdUInt32 seeds = static_cast<OdUInt32>(s.data.readBL());
  checkCount(seeds, 128);
  s.groupInt(98, seeds);
  for (OdUInt32 i = 0; i < seeds; ++i)
    s.point(10, s.data.read2RD());
  for (const DwgGroup& g : gradient)
    s.object->groups.push_back(g);
  // Boundary object handles, in path order.
  for (DwgGroup& g : s.object->groups)
    if (g.code == 330 && g.value.empty())
    {
      char buffer[24];
      std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(s.ref()));
      g.value = buffer;
    }
}

void readTolerance(Streams& s)
{
  if (!s.atLeast(DwgVersion::kR2000))
  {
    s.data.readBS();
    s.data.readBD();                                // text height
    s.data.readBD();                                // gap
  }
  const OdGePoint3d insertion = s.data.read3BD();
  const OdGePoint3d direction = s.data.read3BD();
  const OdGePoint3d extrusion = s.data.read3BD();
  const OdString text = s.text();
  s.object->references.push_back(s.ref());         // dimension style
  s.object->text = text;
  s.group(3, std::string());                        // the style's name, filled on output
  s.point(10, insertion);
  s.groupText(1, text);
  s.point(210, extrusion);
  s.point(11, direction);
}

void readLeader(Streams& s)
{
  s.data.readB();
  const int annotationType = s.data.readBS();
  const int pathType = s.data.readBS();
  const OdUInt32 count = static_cast<OdUInt32>(s.data.readBL());
  if (count > s.data.bitsRemaining() / 6)
    throw OdError(eDwgObjectImproperlyRead, OdString("leader has more points than data"));
  std::vector<OdGePoint3d> points(count);
  for (OdGePoint3d& p : points)
    p = s.data.read3BD();
  s.data.read3BD();                                 // end point projection
  const OdGePoint3d extrusion = s.data.read3BD();
  const OdGePoint3d direction = s.data.read3BD();
  OdGePoint3d blockOffset, annotationOffset;
  if (s.atLeast(DwgVersion::kR14))
  {
    blockOffset = s.data.read3BD();
    annotationOffset = s.data.read3BD();
  }
  if (!s.atLeast(DwgVersion::kR2000))
    s.data.readBD();                                // gap
  // From 2010 on the annotation's box is not stored (it is the annotation's
  // own); the flags and the three values after them remain.
  double boxHeight = 0.0, boxWidth = 0.0;
  if (!s.atLeast(DwgVersion::kR2010))
  {
    boxHeight = s.data.readBD();
    boxWidth = s.data.readBD();
  }
  const bool hookOnX = s.data.readB();
  const bool arrowhead = s.data.readB();
  if (!s.atLeast(DwgVersion::kR2000))
  {
    s.data.readBS();
    s.data.readBD();
    s.data.readB();
    s.data.readB();
    s.data.readBS();
    s.data.readBS();
    s.data.readB();
    s.data.readB();
  }
  else
  {
    s.data.readBS();
    s.data.readB();
    s.data.readB();
  }
  const OdUInt64 annotation = s.ref();
  const OdUInt64 style = s.ref();
  s.object->references.push_back(style);
  s.group(3, std::string());                        // the style's name, filled on output
  s.groupInt(71, arrowhead ? 1 : 0);
  s.groupInt(72, pathType);
  s.groupInt(73, annotationType);
  s.groupInt(74, hookOnX ? 1 : 0);
  s.groupInt(75, 0);
  if (!s.atLeast(DwgVersion::kR2010))
  {
    s.group(40, boxHeight);
    s.group(41, boxWidth);
  }
  s.groupInt(76, count);
  for (const OdGePoint3d& p : points)
    s.point(10, p);
  if (annotation)
  {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(annotation));
    s.group(340, buffer);
  }
  s.point(210, extrusion);
  s.point(211, direction);
  s.point(212, blockOffset);
  s.point(213, annotationOffset);
}

// A layout: its plot settings, then the layout itself; the paper space
// block it shows is its first reference.
void readLayout(Streams& s)
{
  const OdString pageSetup = s.text();
  const OdString printer = s.text();
  const int plotFlags = s.data.readBS();
  double margins[4];
  for (double& m : margins)
    m = s.data.readBD();
  const double paperWidth = s.data.readBD();
  const double paperHeight = s.data.readBD();
  const OdString paperSize = s.text();
  const OdGePoint2d plotOrigin = s.data.read2BD();
  const int paperUnits = s.data.readBS();
  const int rotation = s.data.readBS();
  const int plotType = s.data.readBS();
  const OdGePoint2d windowMin = s.data.read2BD();
  const OdGePoint2d windowMax = s.data.read2BD();
  OdString plotView;
  if (!s.atLeast(DwgVersion::kR2004))
    plotView = s.text();
  const double numerator = s.data.readBD();
  const double denominator = s.data.readBD();
  const OdString styleSheet = s.text();
  const int scaleType = s.data.readBS();
  const double scaleFactor = s.data.readBD();
  const OdGePoint2d imageOrigin = s.data.read2BD();
  if (s.atLeast(DwgVersion::kR2004))
  {
    s.data.readBS();                                // shade plot mode
    s.data.readBS();                                // shade plot resolution
    s.data.readBS();                                // shade plot dpi
  }
  const OdString name = s.text();
  const int tabOrder = s.data.readBS();
  const int flags = s.data.readBS();
  const OdGePoint3d ucsOrigin = s.data.read3BD();
  const OdGePoint2d limMin = s.data.read2RD();
  const OdGePoint2d limMax = s.data.read2RD();
  const OdGePoint3d insBase = s.data.read3BD();
  const OdGePoint3d xAxis = s.data.read3BD();
  const OdGePoint3d yAxis = s.data.read3BD();
  const double elevation = s.data.readBD();
  const int orthoView = s.data.readBS();
  const OdGePoint3d extMin = s.data.read3BD();
  const OdGePoint3d extMax = s.data.read3BD();
  if (s.atLeast(DwgVersion::kR2004))
    s.data.readBL();                                // viewports
  if (s.atLeast(DwgVersion::kR2004))
    s.ref();                                        // plot view
  if (s.atLeast(DwgVersion::kR2007))
    s.ref();                                        // visual style
  const OdUInt64 block = s.ref();
  s.object->references.push_back(block);
  s.object->name = name;

  s.groupText(1, pageSetup);
  s.groupText(2, printer);
  s.groupText(4, paperSize);
  s.groupText(6, plotView);
  for (int i = 0; i < 4; ++i)
    s.group(40 + i, margins[i]);
  s.group(44, paperWidth);
  s.group(45, paperHeight);
  s.group(46, plotOrigin.x);
  s.group(47, plotOrigin.y);
  s.group(48, windowMin.x);
  s.group(49, windowMin.y);
  s.group(140, windowMax.x);
  s.group(141, windowMax.y);
  s.group(142, numerator);
  s.group(143, denominator);
  s.groupInt(70, plotFlags);
  s.groupInt(72, paperUnits);
  s.groupInt(73, rotation);
  s.groupInt(74, plotType);
  s.groupText(7, styleSheet);
  s.groupInt(75, scaleType);
  s.group(147, scaleFactor);
  s.group(148, imageOrigin.x);
  s.group(149, imageOrigin.y);
  s.group(100, std::string("AcDbLayout"));
  s.groupText(1, name);
  s.groupInt(70, flags);
  s.groupInt(71, tabOrder);
  s.point(10, limMin);
  s.point(11, limMax);
  s.point(12, insBase);
  s.point(14, extMin);
  s.point(15, extMax);
  s.group(146, elevation);
  s.point(13, ucsOrigin);
  s.point(16, xAxis);
  s.point(17, yAxis);
  s.groupInt(76, orthoView);
  s.group(330, std::string());                      // the block's handle, filled on output
}

// Raster images and wipeouts: where the image lies, how it shows, its
// clip boundary; the image definition is the first reference.
void readImage(Streams& s)
{
  const int version = s.data.readBL();
  const OdGePoint3d insertion = s.data.read3BD();
  const OdGePoint3d u = s.data.read3BD();
  const OdGePoint3d v = s.data.read3BD();
  const OdGePoint2d size = s.data.read2RD();
  const int display = s.data.readBS();
  const bool clipping = s.data.readB();
  const int brightness = s.data.readRC();
  const int contrast = s.data.readRC();
  const int fade = s.data.readRC();
  if (s.atLeast(DwgVersion::kR2010))
    s.data.readB();                                 // clip inverted
  const int boundaryType = s.data.readBS();
  std::vector<OdGePoint2d> boundary;
  if (boundaryType == 1)
  {
    boundary.push_back(s.data.read2RD());
    boundary.push_back(s.data.read2RD());
  }
  else
  {
    const OdUInt32 count = static_cast<OdUInt32>(s.data.readBL());
    if (count > s.data.bitsRemaining() / 128)
      throw OdError(eDwgObjectImproperlyRead, OdString("image clip boundary larger than its data"));
    for (OdUInt32 i = 0; i < count; ++i)
      boundary.push_back(s.data.read2RD());
  }
  const OdUInt64 definition = s.ref();
  const OdUInt64 reactor = s.ref();
  char buffer[24];
  s.groupInt(90, version);
  s.point(10, insertion);
  s.point(11, u);
  s.point(12, v);
  s.point(13, size);
  std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(definition));
  s.group(340, buffer);
  s.groupInt(70, display);
  s.groupInt(280, clipping ? 1 : 0);
  s.groupInt(281, brightness);
  s.groupInt(282, contrast);
  s.groupInt(283, fade);
  std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(reactor));
  s.group(360, buffer);
  s.groupInt(71, boundaryType);
  s.groupInt(91, static_cast<long long>(boundary.size()));
  for (const OdGePoint2d& p : boundary)
    s.point(14, p);
}

void readImageDefinition(Streams& s)
{
  const int version = s.data.readBL();
  const OdGePoint2d size = s.data.read2RD();
  const OdString path = s.text();
  const bool loaded = s.data.readB();
  const int units = s.data.readRC();
  const OdGePoint2d pixel = s.data.read2RD();
  s.groupInt(90, version);
  s.groupText(1, path);
  s.point(10, size);
  s.point(11, pixel);
  s.groupInt(280, loaded ? 1 : 0);
  s.groupInt(281, units);
}

// How an extended record stores a value of a DXF group code.
enum class XrecordValue { kText, kReal, kPoint, kShort, kLong, kLong64, kChar, kBinary, kHandle, kUnknown };

XrecordValue xrecordValueOf(int code)
{
  if ((code >= 0 && code <= 9) || (code >= 100 && code <= 109) || (code >= 300 && code <= 309) ||
      (code >= 410 && code <= 419) || (code >= 430 && code <= 439) || (code >= 470 && code <= 479) ||
      code == 999 || (code >= 1000 && code <= 1003))
    return XrecordValue::kText;
  if ((code >= 10 && code <= 17) || (code >= 1010 && code <= 1013))
    return XrecordValue::kPoint;
  if ((code >= 18 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
      (code >= 460 && code <= 469) || (code >= 1014 && code <= 1059))
    return XrecordValue::kReal;
  if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) || (code >= 270 && code <= 279) ||
      (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 1060 && code <= 1070))
    return XrecordValue::kShort;
  if ((code >= 90 && code <= 99) || (code >= 420 && code <= 429) || (code >= 440 && code <= 459) || code == 1071)
    return XrecordValue::kLong;
  if (code >= 160 && code <= 169)
    return XrecordValue::kLong64;
  if ((code >= 280 && code <= 299))
    return XrecordValue::kChar;
  if ((code >= 310 && code <= 319) || code == 1004)
    return XrecordValue::kBinary;
  if ((code >= 320 && code <= 369) || (code >= 390 && code <= 399) || (code >= 480 && code <= 481) || code == 1005)
    return XrecordValue::kHandle;
  return XrecordValue::kUnknown;
}

// An extended record: its data as DXF groups (after a 280 cloning flag),
// stored as (code, value) pairs in a block of bytes of its own.
void readXrecord(Streams& s)
{
  const OdUInt32 size = static_cast<OdUInt32>(s.data.readBL());
  const std::string bytes = s.data.readBytes(size);  // checked against what remains first
  std::vector<DwgGroup> data;
  OdByteReader in(bytes.data(), bytes.size());
  char buffer[40];
  while (!in.atEnd())
  {
    const int code = in.readI16();
    switch (xrecordValueOf(code))
    {
    case XrecordValue::kText:
      if (s.atLeast(DwgVersion::kR2007))
      {
        const OdUInt16 length = in.readU16();
        in.requireCount(length, 2);
        std::wstring text;
        for (OdUInt16 i = 0; i < length; ++i)
          text.push_back(static_cast<wchar_t>(in.readU16()));
        data.push_back({code, OdString(text).toUtf8()});
      }
      else
      {
        const OdUInt16 length = in.readU16();
        in.readU8();                                 // code page
        data.push_back({code, dwgNarrowText(in.readFixedString(length), s.codePage).toUtf8()});
      }
      break;
    case XrecordValue::kPoint:
      for (int axis = 0; axis < 3; ++axis)
        data.push_back({code + axis * 10, number(in.readDouble())});
      break;
    case XrecordValue::kReal: data.push_back({code, number(in.readDouble())}); break;
    case XrecordValue::kShort: data.push_back({code, std::to_string(in.readI16())}); break;
    case XrecordValue::kLong: data.push_back({code, std::to_string(in.readI32())}); break;
    case XrecordValue::kLong64: data.push_back({code, std::to_string(static_cast<long long>(in.readU64()))}); break;
    case XrecordValue::kChar: data.push_back({code, std::to_string(static_cast<int>(in.readU8()))}); break;
    case XrecordValue::kBinary:
    {
      const OdUInt8 length = in.readU8();
      static const char* const kHex = "0123456789ABCDEF";
      std::string hex;
      for (OdUInt8 i = 0; i < length; ++i)
      {
        const OdUInt8 b = in.readU8();
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
      }
      data.push_back({code, hex});
      break;
    }
    case XrecordValue::kHandle:
    {
      const OdUInt64 value = in.readU64();
      std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(value));
      data.push_back({code, buffer});
      break;
    }
    default:
      throw OdError(eDwgObjectImproperlyRead, OdString("extended record value of an unknown kind"));
    }
  }
  const int cloning = s.atLeast(DwgVersion::kR2000) ? s.data.readBS() : 1;
  s.groupInt(280, cloning);
  for (const DwgGroup& g : data)
    s.object->groups.push_back(g);
}

// A group: its description, whether it is named and selectable, and its
// members (as the handles DXF lists them with).
void readGroup(Streams& s)
{
  const OdString description = s.text();
  const int unnamed = s.data.readBS();
  const int selectable = s.data.readBS();
  const OdUInt32 count = static_cast<OdUInt32>(s.data.readBL());
  if (count > s.handles.bitsRemaining() / 8)
    throw OdError(eDwgObjectImproperlyRead, OdString("group has more members than handles"));
  s.groupText(300, description);
  s.groupInt(70, unnamed);
  s.groupInt(71, selectable);
  for (OdUInt32 i = 0; i < count; ++i)
  {
    char hex[24];
    std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(s.ref()));
    s.group(340, std::string(hex));
  }
}

// A multiline style: its fill, caps and lines. A line's type is an index
// into the line type table before 2018 (kept as "#index" for the database
// side to name) and a reference from then on.
void readMlineStyle(Streams& s)
{
  const OdString name = s.text();
  const OdString description = s.text();
  const int flags = static_cast<OdUInt16>(s.data.readBS());
  const DwgColor fill = s.data.readCMC(s.codePage, s.strings);
  const double start = s.data.readBD();
  const double end = s.data.readBD();
  const int lines = s.data.readRC();
  s.object->name = name;
  s.groupText(2, name);
  s.groupInt(70, flags);
  s.groupText(3, description);
  s.groupInt(62, fill.index);
  s.group(51, start * 180.0 / M_PI);
  s.group(52, end * 180.0 / M_PI);
  s.groupInt(71, lines);
  for (int i = 0; i < lines; ++i)
  {
    const double offset = s.data.readBD();
    const DwgColor color = s.data.readCMC(s.codePage, s.strings);
    s.group(49, offset);
    s.groupInt(62, color.index);
    if (s.atLeast(DwgVersion::kR2018))
    {
      s.group(6, std::string("@") + std::to_string(s.ref()));
      continue;
    }
    const int index = static_cast<OdUInt16>(s.data.readBS());
    s.group(6, index == 32767 ? std::string("ByLayer")
               : index == 32766 ? std::string("ByBlock")
                                : "#" + std::to_string(index));
  }
}

void readMline(Streams& s)
{
  const double scale = s.data.readBD();
  const int justification = s.data.readRC();
  const OdGePoint3d base = s.data.read3BD();
  const OdGePoint3d extrusion = s.data.read3BD();
  const int openClosed = s.data.readBS();
  const int lines = s.data.readRC();
  const int vertices = static_cast<OdUInt16>(s.data.readBS());
  if (vertices > 0 && OdUInt64(vertices) * (18 + OdUInt64(lines) * 4) > s.data.bitsRemaining())
    throw OdError(eDwgObjectImproperlyRead, OdString("multiline counts exceed its data"));
  std::vector<DwgGroup> own;
  auto point = [&](int code, const OdGePoint3d& p) {
    own.push_back({code, number(p.x)});
    own.push_back({code + 10, number(p.y)});
    own.push_back({code + 20, number(p.z)});
  };
  for (int v = 0; v < vertices; ++v)
  {
    point(11, s.data.read3BD());
    point(12, s.data.read3BD());
    point(13, s.data.read3BD());
    for (int l = 0; l < lines; ++l)
    {
      const int parameters = static_cast<OdUInt16>(s.data.readBS());
      if (OdUInt64(parameters) * 2 > s.data.bitsRemaining())
        throw OdError(eDwgObjectImproperlyRead, OdString("multiline counts exceed its data"));
      own.push_back({74, std::to_string(parameters)});
      for (int i = 0; i < parameters; ++i)
        own.push_back({41, number(s.data.readBD())});
      const int fills = static_cast<OdUInt16>(s.data.readBS());
      if (OdUInt64(fills) * 2 > s.data.bitsRemaining())
        throw OdError(eDwgObjectImproperlyRead, OdString("multiline counts exceed its data"));
      own.push_back({75, std::to_string(fills)});
      for (int i = 0; i < fills; ++i)
        own.push_back({42, number(s.data.readBD())});
    }
  }
  const OdUInt64 style = s.ref();
  s.object->references.push_back(style);
  s.group(2, std::string());                        // the style's name, filled on output
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(style));
  s.group(340, buffer);
  s.group(40, scale);
  s.groupInt(70, justification);
  s.groupInt(71, (vertices > 0 ? 1 : 0) | (openClosed == 3 ? 2 : 0));
  s.groupInt(72, vertices);
  s.groupInt(73, lines);
  s.point(10, base);
  s.point(210, extrusion);
  for (const DwgGroup& g : own)
    s.object->groups.push_back(g);
}

// A colour as the 32-bit value DXF writes for multileader styles: the
// method in the top byte, then an index or the red, green and blue.
long long rawColor(const DwgColor& c)
{
  OdUInt32 raw;
  if (c.hasRgb)
    raw = 0xC2000000u | (c.rgb & 0xFFFFFF);
  else if (c.index == 256)
    raw = 0xC0000000u;
  else if (c.index == 0)
    raw = 0xC1000000u;
  else
    raw = 0xC3000000u | (static_cast<OdUInt32>(c.index) & 0xFF);
  return static_cast<OdInt32>(raw);
}

// A multileader style: how its leaders, landing, text and block look.
void readMLeaderStyle(Streams& s)
{
  auto flag = [&](int code) { s.groupInt(code, s.data.readB() ? 1 : 0); };
  auto real = [&](int code) { s.group(code, s.data.readBD()); };
  auto shortInt = [&](int code) { s.groupInt(code, s.data.readBS()); };
  auto color = [&](int code) { s.groupInt(code, rawColor(s.data.readCMC(s.codePage, s.strings))); };
  auto handle = [&](int code) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(s.ref()));
    s.group(code, buffer);
  };
  if (s.atLeast(DwgVersion::kR2010))
    shortInt(179);                                  // version of the record
  for (int code : {170, 171, 172})
    shortInt(code);
  s.groupInt(90, s.data.readBL());                  // most leader points
  real(40);
  real(41);
  shortInt(173);
  color(91);
  handle(340);                                      // leader line type
  s.groupInt(92, s.data.readBL());                  // leader line weight
  flag(290);
  real(42);
  flag(291);
  real(43);
  const OdString description = s.text();
  s.groupText(3, description);
  handle(341);                                      // arrow head block
  real(44);
  s.groupText(300, s.text());                       // default text
  handle(342);                                      // text style
  for (int code : {174, 178, 175, 176})
    shortInt(code);
  color(93);
  real(45);
  flag(292);
  flag(297);
  real(46);
  handle(343);                                      // content block
  color(94);
  const OdGePoint3d blockScale = s.data.read3BD();
  s.group(47, blockScale.x);
  s.group(49, blockScale.y);
  s.group(140, blockScale.z);
  flag(293);
  real(141);
  flag(294);
  shortInt(177);
  real(142);
  flag(296);                                        // annotative, then the changed-property flag
  flag(295);
  real(143);
  if (s.atLeast(DwgVersion::kR2010))
    for (int code : {271, 272, 273})
      shortInt(code);
  if (s.atLeast(DwgVersion::kR2013))
    flag(298);
}

// A multileader: its annotation context (leader roots with their lines,
// then its text or block content), then the properties it takes from or
// overrides in its style. Groups follow the order DXF keeps them in.
void readMLeader(Streams& s)
{
  DwgBitReader& d = s.data;
  // Every count is held against what the object still has: an item takes
  // at least minBits bits.
  auto count = [&](unsigned minBits) {
    const OdInt32 n = d.readBL();
    if (n < 0 || static_cast<OdUInt64>(n) * minBits > d.bitsRemaining())
      throw OdError(eDwgObjectImproperlyRead, OdString("multileader count exceeds its data"));
    return n;
  };
  auto flag = [&](int code) { s.groupInt(code, d.readB() ? 1 : 0); };
  auto real = [&](int code) { s.group(code, d.readBD()); };
  auto shortInt = [&](int code) { s.groupInt(code, d.readBS()); };
  auto longInt = [&](int code) { s.groupInt(code, d.readBL()); };
  auto color = [&](int code) { s.groupInt(code, rawColor(d.readCMC(s.codePage, s.strings))); };
  // Null references are left out, as DXF leaves them.
  auto handle = [&](int code) {
    const OdUInt64 h = s.ref();
    if (h)
      handleGroup(s, code, h);
  };
  const bool r2010 = s.atLeast(DwgVersion::kR2010);

  if (r2010)
    s.groupInt(270, d.readBS());
  s.group(300, std::string("CONTEXT_DATA{"));
  // The roots come first in the file but last in DXF: read them aside.
  std::vector<DwgGroup> roots;
  {
    std::vector<DwgGroup>& own = s.object->groups;
    std::vector<DwgGroup> kept;
    kept.swap(own);
    const OdInt32 rootCount = count(8);
    for (OdInt32 r = 0; r < rootCount; ++r)
    {
      s.group(302, std::string("LEADER{"));
      flag(290);
      flag(291);
      s.point(10, d.read3BD());
      s.vector(11, OdGeVector3d(d.read3BD().asVector()));
      const OdInt32 breaks = count(12);
      for (OdInt32 b = 0; b < breaks; ++b)
      {
        s.point(12, d.read3BD());
        s.point(13, d.read3BD());
      }
      longInt(90);
      real(40);
      const OdInt32 lines = count(8);
      for (OdInt32 l = 0; l < lines; ++l)
      {
        s.group(304, std::string("LEADER_LINE{"));
        const OdInt32 points = count(6);
        for (OdInt32 p = 0; p < points; ++p)
          s.point(10, d.read3BD());
        const OdInt32 breakInfo = count(4);
        for (OdInt32 b = 0; b < breakInfo; ++b)
        {
          longInt(90);
          const OdInt32 pairs = count(12);
          for (OdInt32 q = 0; q < pairs; ++q)
          {
            s.point(11, d.read3BD());
            s.point(12, d.read3BD());
          }
        }
        longInt(91);
        if (r2010)
        {
          shortInt(170);
          color(92);
          handle(340);
          longInt(171);
          real(40);
          handle(341);
          longInt(93);
        }
        s.group(305, std::string("}"));
      }
      if (r2010)
        shortInt(271);
      s.group(303, std::string("}"));
    }
    roots.swap(own);
    own.swap(kept);
  }
  real(40);
  s.point(10, d.read3BD());
  real(41);
  real(140);
  real(145);
  for (int code : {174, 175, 176, 177})
    shortInt(code);
  const bool hasText = d.readB();
  s.groupInt(290, hasText ? 1 : 0);
  if (hasText)
  {
    s.groupText(304, s.text());
    s.vector(11, OdGeVector3d(d.read3BD().asVector()));
    handle(340);
    s.point(12, d.read3BD());
    s.vector(13, OdGeVector3d(d.read3BD().asVector()));
    for (int code : {42, 43, 44, 45})
      real(code);
    shortInt(170);
    color(90);
    shortInt(171);
    shortInt(172);
    color(91);
    real(141);
    longInt(92);
    flag(291);
    flag(292);
    shortInt(173);
    flag(293);
    real(142);
    real(143);
    flag(294);
    const OdInt32 columns = count(2);
    for (OdInt32 c = 0; c < columns; ++c)
      real(144);
    flag(295);
  }
  // With text content this bit has no known use; it is kept as it stands.
  const bool blockBit = d.readB();
  s.groupInt(296, blockBit ? 1 : 0);
  if (blockBit && !hasText)
  {
    handle(341);
    s.vector(14, OdGeVector3d(d.read3BD().asVector()));
    s.point(15, d.read3BD());
    s.point(16, d.read3BD());
    real(46);
    color(93);
    for (int k = 0; k < 16; ++k)
      real(47);
  }
  s.point(110, d.read3BD());
  s.vector(111, OdGeVector3d(d.read3BD().asVector()));
  s.vector(112, OdGeVector3d(d.read3BD().asVector()));
  flag(297);
  for (const DwgGroup& g : roots)
    s.object->groups.push_back(g);
  if (r2010)
  {
    shortInt(272);
    shortInt(273);
  }
  s.group(301, std::string("}"));

  handle(340);
  longInt(90);
  shortInt(170);
  color(91);
  handle(341);
  longInt(171);
  flag(290);
  flag(291);
  real(41);
  handle(342);
  real(42);
  shortInt(172);
  handle(343);
  shortInt(173);
  shortInt(95);
  shortInt(174);
  shortInt(175);
  color(92);
  flag(292);
  handle(344);
  color(93);
  s.point(10, d.read3BD());
  real(43);
  shortInt(176);
  flag(293);
  if (!r2010)
  {
    const OdInt32 arrows = count(1);
    for (OdInt32 a = 0; a < arrows; ++a)
    {
      flag(94);
      handle(345);
    }
  }
  const OdInt32 labels = count(4);
  for (OdInt32 l = 0; l < labels; ++l)
  {
    handle(330);
    s.groupText(302, s.text());
    shortInt(177);
    real(44);
  }
  flag(294);
  shortInt(178);
  shortInt(179);
  real(45);
  if (r2010)
    for (int code : {271, 272, 273})
      shortInt(code);
  if (s.atLeast(DwgVersion::kR2013))
    flag(295);
}

// A cell value of 2007 and later, as DXF keeps it between CELL_VALUE and
// ACVALUE_END: its flags and kind, the value itself, its unit, format and
// the text it shows.
void readTableValue(Streams& s)
{
  DwgBitReader& d = s.data;
  const OdInt32 flags = d.readBL();
  const OdInt32 kind = d.readBL();
  s.group(301, std::string("CELL_VALUE"));
  s.groupInt(93, flags);
  s.groupInt(90, kind);
  if (!(flags & 0x01))
  {
    // Numbers are stored as themselves, every other kind as its size in
    // bytes and the bytes (texts in UTF-16 with their closing zero).
    switch (kind)
    {
    case 0: d.readBL(); break;
    case 1: s.groupInt(91, d.readBL()); break;
    case 2: s.group(140, d.readBD()); break;
    case 64: break;                                 // an object, by its handle
    case 4:
    case 8:
    case 16:
    case 32:
    case 128:
    case 256:
    case 512:
    {
      const OdInt32 size = d.readBL();
      if (size < 0 || static_cast<OdUInt64>(size) * 8 > d.bitsRemaining())
        throw OdError(eDwgObjectImproperlyRead, OdString("table value larger than its data"));
      const std::string bytes = d.readBytes(static_cast<std::size_t>(size));
      if (kind == 4)
      {
        std::wstring text;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        {
          const wchar_t c = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                                 (static_cast<unsigned char>(bytes[i + 1]) << 8));
          if (c == 0)
            break;
          text.push_back(c);
        }
        if (!text.empty())
          s.groupText(1, OdString(text));
      }
      else if ((kind == 16 || kind == 32) && bytes.size() >= (kind == 16 ? 16u : 24u))
      {
        OdByteReader in(bytes.data(), bytes.size());
        for (int axis = 0; axis < (kind == 16 ? 2 : 3); ++axis)
          s.group(11 + 10 * axis, in.readDouble());
      }
      else
        s.groupInt(92, size);
      break;
    }
    default:
      throw OdError(eDwgObjectImproperlyRead, OdString("table value of an unknown kind"));
    }
  }
  s.groupInt(94, d.readBL());
  s.groupText(300, s.text());
  s.groupText(302, s.text());
  s.group(304, std::string("ACVALUE_END"));
}

// A table of 2000 to 2007: the block reference it draws as (its anonymous
// block holds the drawn cells), then rows, columns and every cell with its
// text or block, then the overrides of its style. Groups follow DXF.
void readTable(Streams& s)
{
  DwgBitReader& d = s.data;
  readInsert(s, false);
  auto count = [&](unsigned minBits) {
    const OdInt32 n = d.readBL();
    if (n < 0 || static_cast<OdUInt64>(n) * minBits > d.bitsRemaining())
      throw OdError(eDwgObjectImproperlyRead, OdString("table count exceeds its data"));
    return n;
  };
  // Tables keep their colours in the full form of 2004 (index, method and
  // value, names) in every version.
  auto color = [&](int code) {
    int index = d.readBS();
    const OdUInt32 value = static_cast<OdUInt32>(d.readBL());
    const OdUInt8 flags = d.readRC();
    if (flags & 1)
      s.text();
    if (flags & 2)
      s.text();
    switch (value >> 24)
    {
    case 0xC0: index = 256; break;
    case 0xC1: index = 0; break;
    case 0xC3: index = static_cast<int>(value & 0xFF); break;
    default: break;
    }
    s.groupInt(code, index);
  };
  auto ref = [&](int code) { handleGroup(s, code, s.ref()); };

  const int valueFlags = static_cast<OdUInt16>(d.readBS());
  const OdGePoint3d direction = d.read3BD();
  const OdInt32 columns = count(2);
  const OdInt32 rows = count(2);
  if (static_cast<OdUInt64>(columns) * static_cast<OdUInt64>(rows) * 12 > d.bitsRemaining())
    throw OdError(eDwgObjectImproperlyRead, OdString("table cells exceed its data"));
  ref(342);                                         // table style
  handleGroup(s, 343, s.object->references.front());
  s.vector(11, direction.asVector());
  s.groupInt(90, valueFlags);
  s.groupInt(91, rows);
  s.groupInt(92, columns);
  std::vector<double> widths(static_cast<std::size_t>(columns)), heights(static_cast<std::size_t>(rows));
  for (double& w : widths)
    w = d.readBD();
  for (double& h : heights)
    h = d.readBD();
  // The table-wide override flags come after the cells in the file but
  // before them in DXF.
  std::vector<DwgGroup> cells;
  cells.swap(s.object->groups);
  for (OdInt32 cell = 0; cell < rows * columns; ++cell)
  {
    const int kind = static_cast<OdUInt16>(d.readBS());
    s.groupInt(171, kind);
    s.groupInt(172, d.readRC());
    s.groupInt(173, d.readB() ? 1 : 0);
    s.groupInt(174, d.readB() ? 1 : 0);
    s.groupInt(175, d.readBL());
    s.groupInt(176, d.readBL());
    const double rotation = d.readBD();
    // The groups that follow the rotation: a text or block, then the
    // cell's overrides of its style.
    std::vector<DwgGroup> own;
    own.swap(s.object->groups);
    if (kind == 1)
    {
      if (!s.atLeast(DwgVersion::kR2007))
        s.groupText(1, s.text());
      const OdUInt64 field = s.ref();
      if (field)
        handleGroup(s, 344, field);
    }
    else if (kind == 2)
    {
      handleGroup(s, 340, s.ref());
      s.group(144, d.readBD());
      if (d.readB())
      {
        const int attributes = static_cast<OdUInt16>(d.readBS());
        if (static_cast<OdUInt64>(attributes) * 3 > d.bitsRemaining())
          throw OdError(eDwgObjectImproperlyRead, OdString("table cell attributes exceed its data"));
        s.groupInt(179, attributes);
        for (int a = 0; a < attributes; ++a)
        {
          handleGroup(s, 331, s.ref());
          d.readBS();                               // its index
          s.groupText(300, s.text());
        }
      }
      else
        s.groupInt(179, 0);
    }
    OdInt32 overrides = 0;
    int virtualEdges = 0;
    if (d.readB())
    {
      overrides = d.readBL();
      virtualEdges = d.readRC();
      if (overrides & 0x01) s.groupInt(170, d.readBS());
      if (overrides & 0x02) s.groupInt(283, d.readB() ? 1 : 0);
      if (overrides & 0x04) color(63);
      if (overrides & 0x08) color(64);
      if (overrides & 0x10) handleGroup(s, 7, s.ref());
      if (overrides & 0x20) s.group(140, d.readBD());
      // Each edge: colour, weight, visibility.
      static const int kEdges[4][6] = {{0x40, 0x400, 0x4000, 69, 279, 289},
                                       {0x80, 0x800, 0x8000, 65, 275, 285},
                                       {0x100, 0x1000, 0x10000, 66, 276, 286},
                                       {0x200, 0x2000, 0x20000, 68, 278, 288}};
      for (const auto& e : kEdges)
      {
        if (overrides & e[0]) color(e[3]);
        if (overrides & e[1]) s.groupInt(e[4], d.readBS());
        if (overrides & e[2]) s.groupInt(e[5], d.readBS());
      }
    }
    std::vector<DwgGroup> after;
    after.swap(s.object->groups);
    s.object->groups.swap(own);
    // 2007 and later files keep all 32 bits of the flags (and DXF follows
    // with 91); before, DXF keeps the low 16 in 177.
    if (s.atLeast(DwgVersion::kR2007))
      s.groupInt(91, overrides);
    else
      s.groupInt(177, static_cast<OdInt16>(overrides & 0xFFFF));
    s.groupInt(178, virtualEdges);
    s.group(145, rotation * 180.0 / M_PI);
    for (const DwgGroup& g : after)
      s.object->groups.push_back(g);
    if (s.atLeast(DwgVersion::kR2007))
    {
      s.groupInt(92, d.readBL());
      readTableValue(s);
    }
  }
  std::vector<DwgGroup> cellGroups;
  cellGroups.swap(s.object->groups);
  s.object->groups.swap(cells);
  // Overrides of the table as a whole, of its borders' colours, weights and
  // visibility.
  std::vector<DwgGroup> tail;
  OdInt32 tableOverrides = 0, colorOverrides = 0, weightOverrides = 0, visibilityOverrides = 0;
  {
    std::vector<DwgGroup> own;
    own.swap(s.object->groups);
    if (d.readB())
    {
      tableOverrides = d.readBL();
      if (tableOverrides & 0x0001) s.groupInt(280, d.readB() ? 1 : 0);
      if (tableOverrides & 0x0002) s.groupInt(281, d.readB() ? 1 : 0);
      if (tableOverrides & 0x0004) s.groupInt(70, d.readBS());
      if (tableOverrides & 0x0008) s.group(40, d.readBD());
      if (tableOverrides & 0x0010) s.group(41, d.readBD());
      for (int bit = 0x0020; bit <= 0x0080; bit <<= 1)
        if (tableOverrides & bit) color(64);
      for (int bit = 0x0100; bit <= 0x0400; bit <<= 1)
        if (tableOverrides & bit) s.groupInt(283, d.readB() ? 1 : 0);
      for (int bit = 0x0800; bit <= 0x2000; bit <<= 1)
        if (tableOverrides & bit) color(63);
      for (int bit = 0x4000; bit <= 0x10000; bit <<= 1)
        if (tableOverrides & bit) s.groupInt(170, d.readBS());
      for (int bit = 0x20000; bit <= 0x80000; bit <<= 1)
        if (tableOverrides & bit) handleGroup(s, 7, s.ref());
      for (int bit = 0x100000; bit <= 0x400000; bit <<= 1)
        if (tableOverrides & bit) s.group(140, d.readBD());
    }
    if (d.readB())
    {
      colorOverrides = d.readBL();
      for (int bit = 0; bit < 18; ++bit)
        if (colorOverrides & (1 << bit)) color(63 + bit % 6);
    }
    if (d.readB())
    {
      weightOverrides = d.readBL();
      for (int bit = 0; bit < 18; ++bit)
        if (weightOverrides & (1 << bit)) s.groupInt(274 + bit % 6, d.readBS());
    }
    if (d.readB())
    {
      visibilityOverrides = d.readBL();
      for (int bit = 0; bit < 18; ++bit)
        if (visibilityOverrides & (1 << bit)) s.groupInt(284 + bit % 6, d.readBS());
    }
    tail.swap(s.object->groups);
    s.object->groups.swap(own);
  }
  s.groupInt(93, tableOverrides);
  s.groupInt(94, colorOverrides);
  s.groupInt(95, weightOverrides);
  s.groupInt(96, visibilityOverrides);
  for (const DwgGroup& g : tail)
    s.object->groups.push_back(g);
  for (double w : heights)
    s.group(141, w);
  for (double w : widths)
    s.group(142, w);
  for (const DwgGroup& g : cellGroups)
    s.object->groups.push_back(g);
}

// Tables of 2010 and later keep their content as the table content object
// does: columns, rows and cells (each with its values, formats and drawn
// size), then the merged ranges. This is read into the groups DXF gives the
// table entity: rows, columns, their sizes and every cell with its value.
void readTableContent(Streams& s)
{
  DwgBitReader& d = s.data;
  readInsert(s, false);
  auto count = [&](unsigned minBits) {
    const OdInt32 n = d.readBL();
    if (n < 0 || static_cast<OdUInt64>(n) * minBits > d.bitsRemaining())
      throw OdError(eDwgObjectImproperlyRead, OdString("table count exceeds its data"));
    return n;
  };
  auto skipColor = [&]() {
    d.readBS();
    d.readBL();
    const OdUInt8 flags = d.readRC();
    if (flags & 1)
      s.text();
    if (flags & 2)
      s.text();
  };
  // A value kept aside as its groups (the value of a cell goes to DXF).
  auto value = [&](std::vector<DwgGroup>* into) {
    std::vector<DwgGroup> own;
    own.swap(s.object->groups);
    readTableValue(s);
    if (into)
      into->swap(s.object->groups);
    s.object->groups.swap(own);
  };
  auto dataMap = [&]() {
    const OdInt32 n = count(4);
    for (OdInt32 i = 0; i < n; ++i)
    {
      s.text();                                     // its key
      value(nullptr);
    }
  };
  // How a content is shown; returns its rotation.
  auto contentFormat = [&]() {
    d.readBL();                                     // overridden properties
    d.readBL();                                     // properties
    d.readBL();                                     // value kind
    d.readBL();                                     // unit
    s.text();                                       // value format
    const double rotation = d.readBD();
    d.readBD();                                     // block scale
    d.readBL();                                     // alignment
    skipColor();
    d.readBD();                                     // text height
    return rotation;
  };
  auto tableFormat = [&]() {
    d.readBL();                                     // kind
    if (d.readBS() == 0)
      return;
    d.readBL();                                     // overridden properties
    d.readBL();                                     // merge flags
    skipColor();                                    // background
    d.readBL();                                     // content layout
    contentFormat();
    if (d.readBS() & 1)
      for (int k = 0; k < 6; ++k)
        d.readBD();                                 // margins
    const OdInt32 borders = count(8);
    for (OdInt32 b = 0; b < borders; ++b)
    {
      d.readBL();                                   // edge
      d.readBL();                                   // overridden properties
      d.readBL();                                   // kind
      skipColor();
      d.readBL();                                   // weight
      d.readBL();                                   // visibility
      d.readBD();                                   // spacing of double lines
    }
  };

  d.readRC();                                       // version of the content
  d.readBL();
  if (s.atLeast(DwgVersion::kR2013))
    d.readBL();
  else
    d.readB();
  s.text();                                         // name and description of its data
  s.text();
  const OdInt32 columns = count(8);
  std::vector<double> widths;
  for (OdInt32 c = 0; c < columns; ++c)
  {
    s.text();                                       // name
    d.readBL();                                     // custom data
    dataMap();
    tableFormat();
    d.readBL();                                     // cell style
    widths.push_back(d.readBD());
  }
  const OdInt32 rows = count(8);
  if (static_cast<OdUInt64>(rows) * static_cast<OdUInt64>(columns) * 16 > d.bitsRemaining())
    throw OdError(eDwgObjectImproperlyRead, OdString("table cells exceed its data"));
  struct Cell
  {
    int kind = 1;
    double rotation = 0;
    std::vector<DwgGroup> value;
  };
  std::vector<Cell> cells;
  std::vector<double> heights;
  for (OdInt32 r = 0; r < rows; ++r)
  {
    const OdInt32 n = count(16);
    if (n != columns)
      throw OdError(eDwgObjectImproperlyRead, OdString("table row of another width than its columns"));
    for (OdInt32 c = 0; c < n; ++c)
    {
      Cell cell;
      d.readBL();                                   // state
      s.text();                                     // tooltip
      d.readBL();                                   // custom data
      dataMap();
      if (d.readBL() != 0)
      {
        d.readBL();
        d.readBL();
        d.readBL();
      }
      const OdInt32 contents = count(4);
      for (OdInt32 k = 0; k < contents; ++k)
      {
        const OdInt32 kind = d.readBL();
        std::vector<DwgGroup> groups;
        if (kind == 1)
          value(&groups);
        else if (kind == 4)
          cell.kind = 2;                            // a block (its reference is not kept)
        const OdInt32 attributes = count(4);
        for (OdInt32 a = 0; a < attributes; ++a)
        {
          s.text();
          d.readBL();
        }
        if (d.readBS() != 0)
        {
          const double rotation = contentFormat();
          if (k == 0)
            cell.rotation = rotation;
        }
        if (k == 0 && kind == 1)
          cell.value.swap(groups);
      }
      tableFormat();
      d.readBL();
      if (d.readBL() != 0)
      {
        // The drawn size of the cell and of each of its contents.
        d.readBL();
        d.readBD();
        d.readBD();
        const OdInt32 drawn = count(8);
        for (OdInt32 k = 0; k < drawn; ++k)
        {
          for (int q = 0; q < 10; ++q)
            d.readBD();
          d.readBL();
        }
      }
      cells.push_back(std::move(cell));
    }
    d.readBL();                                     // custom data
    dataMap();
    tableFormat();
    d.readBL();                                     // cell style
    heights.push_back(d.readBD());
  }
  d.readBL();                                       // fields
  tableFormat();
  // Merged ranges: top row, left column, bottom row, right column.
  std::vector<std::pair<int, int>> spans(cells.size(), {1, 1});
  std::vector<bool> covered(cells.size(), false);
  const OdInt32 merged = count(8);
  for (OdInt32 m = 0; m < merged; ++m)
  {
    const OdInt32 top = d.readBL(), left = d.readBL(), bottom = d.readBL(), right = d.readBL();
    if (top < 0 || left < 0 || bottom < top || right < left || bottom >= rows || right >= columns)
      continue;
    spans[static_cast<std::size_t>(top * columns + left)] = {right - left + 1, bottom - top + 1};
    for (OdInt32 r = top; r <= bottom; ++r)
      for (OdInt32 c = left; c <= right; ++c)
        if (r != top || c != left)
          covered[static_cast<std::size_t>(r * columns + c)] = true;
  }
  // The references of the content are not read one by one: the table's
  // style is the last of them.
  OdUInt64 style = 0;
  while (s.handles.bitsRemaining() >= 8)
    style = s.ref();
  s.groupInt(280, 0);
  handleGroup(s, 342, style);
  handleGroup(s, 343, s.object->references.front());
  s.groupInt(91, rows);
  s.groupInt(92, columns);
  for (double h : heights)
    s.group(141, h);
  for (double w : widths)
    s.group(142, w);
  for (std::size_t i = 0; i < cells.size(); ++i)
  {
    const Cell& cell = cells[i];
    s.groupInt(171, cell.kind);
    s.groupInt(172, 0);
    s.groupInt(173, covered[i] ? 1 : 0);
    s.groupInt(174, 0);
    s.groupInt(175, spans[i].first);
    s.groupInt(176, spans[i].second);
    s.groupInt(91, 0);
    s.groupInt(178, 0);
    s.group(145, cell.rotation * 180.0 / M_PI);
    s.groupInt(92, 0);
    if (cell.value.empty())
    {
      s.group(301, std::string("CELL_VALUE"));
      s.groupInt(93, 1);
      s.groupInt(90, 0);
      s.groupInt(94, 0);
      s.group(300, std::string());
      s.group(302, std::string());
      s.group(304, std::string("ACVALUE_END"));
    }
    for (const DwgGroup& g : cell.value)
      s.object->groups.push_back(g);
  }
}

bool readClassBody(Streams& s, const std::string& dxfName)
{
  if (dxfName == "ACAD_TABLE")
  {
    if (s.atLeast(DwgVersion::kR2010))
      readTableContent(s);
    else
      readTable(s);
    return true;
  }

  if (dxfName == "MULTILEADER")
  {
    readMLeader(s);
    return true;
  }
  if (dxfName == "ARC_DIMENSION")
  {
    readDimension(s, kArcDimensionType);
    return true;
  }
  if (dxfName == "MLEADERSTYLE")
  {
    readMLeaderStyle(s);
    return true;
  }
  if (dxfName == "LWPOLYLINE")
  {
    // R14 and R13 files keep light-weight polylines as a class.
    readLwPolyline(s);
    return true;
  }
  if (dxfName == "HELIX")
  {
    // A spline with the helix it was made from.
    readSpline(s);
    const int major = s.data.readBL();
    const int maintenance = s.data.readBL();
    const OdGePoint3d axisBase = s.data.read3BD();
    const OdGePoint3d start = s.data.read3BD();
    const OdGePoint3d axis = s.data.read3BD();
    const double radius = s.data.readBD();
    const double turns = s.data.readBD();
    const double turnHeight = s.data.readBD();
    const bool handedness = s.data.readB();
    const int constraint = s.data.readRC();
    s.group(100, std::string("AcDbHelix"));
    s.groupInt(90, major);
    s.groupInt(91, maintenance);
    s.point(10, axisBase);
    s.point(11, start);
    s.point(12, axis);
    s.group(40, radius);
    s.group(41, turns);
    s.group(42, turnHeight);
    s.groupInt(290, handedness ? 1 : 0);
    s.groupInt(280, constraint);
    return true;
  }
  if (dxfName == "DICTIONARYVAR")
  {
    s.groupInt(280, s.data.readRC());
    s.groupText(1, s.text());
    return true;
  }
  if (dxfName == "IMAGE" || dxfName == "WIPEOUT")
  {
    readImage(s);
    return true;
  }
  if (dxfName == "IMAGEDEF")
  {
    readImageDefinition(s);
    return true;
  }
  if (dxfName == "HATCH")
  {
    readHatch(s);
    return true;
  }
  if (dxfName == "LAYOUT")
  {
    readLayout(s);
    return true;
  }
  if (dxfName == "ACDBPLACEHOLDER")
    return true;                                    // no data of its own
  if (dxfName == "XRECORD")
  {
    readXrecord(s);
    return true;
  }
  if (dxfName == "ACDBDICTIONARYWDFLT")
  {
    readDictionary(s);
    s.object->references.push_back(s.ref());       // the default entry
    return true;
  }
  return false;
}

// Bytes as the hex texts of DXF binary groups, 127 bytes a group.
void hexGroups(Streams& s, int code, const std::string& bytes)
{
  static const char* const kHex = "0123456789ABCDEF";
  for (std::size_t at = 0; at < bytes.size(); at += 127)
  {
    std::string chunk;
    for (std::size_t i = at; i < bytes.size() && i < at + 127; ++i)
    {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      chunk += kHex[c >> 4];
      chunk += kHex[c & 15];
    }
    s.group(code, chunk);
  }
}

// A proxy whose data is a DXF record (see dwgDxfProxyData) becomes that
// record again, of the kind its class names: a fixed type or a class of the
// file, an entity for an entity proxy. Anything else stays the proxy.
void restoreDxfRecord(Streams& s, OdInt32 classId, bool entity, const std::string& data)
{
  std::string kind;
  if (const FixedType* fixed = classId < 498 ? fixedType(classId) : nullptr)
  {
    if (fixed->entity == entity)
      kind = fixed->dxfName;
  }
  else if (s.classes)
  {
    for (const DwgClass& c : *s.classes)
      if (c.number == classId && c.isEntity == entity)
        kind = c.dxfName.toUtf8();
  }
  std::vector<DwgGroup> groups;
  if (kind.empty() || !dwgReadDxfProxyData(data, groups))
    return;
  s.object->dxfName = kind;
  s.object->groups = std::move(groups);
  s.object->fromDxfData = true;
}

// A proxy as DXF keeps it: the class it stands for, its drawing
// instructions (entities), its data as bits and the objects it refers to.
void readProxy(Streams& s, int type)
{
  const OdInt32 classId = s.data.readBL();
  OdUInt32 format = 0;
  if (s.atLeast(DwgVersion::kR2018))
  {
    const OdUInt32 version = static_cast<OdUInt32>(s.data.readBL());
    const OdUInt32 maintenance = static_cast<OdUInt32>(s.data.readBL());
    format = (maintenance << 16) | (version & 0xFFFF);
  }
  else if (s.atLeast(DwgVersion::kR2000))
    format = static_cast<OdUInt32>(s.data.readBL());
  const bool fromDxf = s.atLeast(DwgVersion::kR2000) && s.data.readB();
  s.groupInt(90, type);
  s.groupInt(91, classId);
  if (type == 498 && s.graphicsSize != 0)
  {
    DwgBitReader graphics = s.data;
    graphics.seekBit(s.graphicsBit);
    s.groupInt(92, static_cast<long long>(s.graphicsSize));
    hexGroups(s, 310, graphics.readBytes(static_cast<std::size_t>(s.graphicsSize)));
  }
  // The data runs to the texts of 2007 and later files (or to their flag
  // when there are none), else to the references.
  OdUInt64 end = s.data.bitLimit();
  if (s.atLeast(DwgVersion::kR2007) && s.strings == &s.stringStream)
    end = s.stringStream.bitLimit() == s.data.bitLimit() ? end - 1 : s.stringStream.bitPosition();
  const OdUInt64 bits = end > s.data.bitPosition() ? end - s.data.bitPosition() : 0;
  std::string data;
  data.reserve(static_cast<std::size_t>((bits + 7) / 8));
  for (OdUInt64 left = bits; left > 0;)
  {
    const unsigned n = left >= 8 ? 8 : static_cast<unsigned>(left);
    OdUInt32 value = 0;
    for (unsigned k = 0; k < n; ++k)
      value = (value << 1) | (s.data.readB() ? 1u : 0u);
    data.push_back(static_cast<char>(value << (8 - n)));
    left -= n;
  }
  s.groupInt(93, static_cast<long long>(bits));
  hexGroups(s, 310, data);
  if (s.atLeast(DwgVersion::kR2007) && s.strings == &s.stringStream && s.stringStream.bitsRemaining() > 0)
  {
    // Its texts, from the string stream.
    const OdUInt64 stringBits = s.stringStream.bitsRemaining();
    std::string strings;
    strings.reserve(static_cast<std::size_t>((stringBits + 7) / 8));
    for (OdUInt64 left = stringBits; left > 0;)
    {
      const unsigned n = left >= 8 ? 8 : static_cast<unsigned>(left);
      OdUInt32 value = 0;
      for (unsigned k = 0; k < n; ++k)
        value = (value << 1) | (s.stringStream.readB() ? 1u : 0u);
      strings.push_back(static_cast<char>(value << (8 - n)));
      left -= n;
    }
    s.groupInt(161, static_cast<long long>(stringBits));
    hexGroups(s, 310, strings);
  }
  // The references it names, each by its kind.
  while (s.handles.bitsRemaining() >= 8)
  {
    const DwgHandleRef h = s.handles.readH();
    static const int kCodes[] = {330, 330, 350, 360, 330, 340};
    const int code = h.code < 6 ? kCodes[h.code] : 330;
    handleGroup(s, code, h.absolute(s.handle));
  }
  s.groupInt(94, 0);
  if (s.atLeast(DwgVersion::kR2000))
  {
    s.groupInt(95, format);
    s.groupInt(70, fromDxf ? 1 : 0);
  }
  if (fromDxf)
    restoreDxfRecord(s, classId, type == 498, data);
}

bool readBody(Streams& s, int type)
{
  if (type >= 500 || type == 0x52)
    return readClassBody(s, s.object->dxfName);
  switch (type)
  {
  case 0x01: readText(s, false); s.object->references.push_back(s.ref()); return true;
  case 0x02:
  case 0x03:
  {
    // Attributes keep their vertical alignment in their own part (74).
    const int vAlign = readText(s, true);
    if (!readAttributeTail(s, type == 0x03))
    {
      s.object->groups.clear();
      return false;
    }
    if (vAlign != 0)
      s.groupInt(74, vAlign);
  }
    s.object->references.push_back(s.ref());
    return true;
  case 0x04: readBlockBegin(s); return true;
  case 0x05:
  case 0x06:
  case 0x50: return true;                           // no data of their own
  case 0x07: readInsert(s, false); return true;
  case 0x08: readInsert(s, true); return true;
  case 0x0A: readVertex2d(s); return true;
  case 0x0B:
  case 0x0C:
  case 0x0D:
    s.groupInt(70, s.data.readRC());
    s.point(10, s.data.read3BD());
    return true;
  case 0x14: case 0x15: case 0x16: case 0x17: case 0x18: case 0x19: case 0x1A:
    readDimension(s, type);
    return true;
  case 0x1C: read3dFace(s); return true;
  case 0x21: readShape(s); return true;
  case 0x4A: readOle2Frame(s); return true;
  case 0x4E: readHatch(s); return true;
  case 0x2D: readLeader(s); return true;
  case 0x2F: readMline(s); return true;
  case 0x49: readMlineStyle(s); return true;
  case 0x48: readGroup(s); return true;
  case 0x4F: readXrecord(s); return true;
  case 0x2E: readTolerance(s); return true;
  case 0x22: readViewport(s); return true;
  case 0x24: readSpline(s); return true;
  case 0x28:
  case 0x29: readXline(s); return true;
  case 0x11: readCircleLike(s, true); return true;
  case 0x12: readCircleLike(s, false); return true;
  case 0x13: readLine(s); return true;
  case 0x1B: readPoint(s); return true;
  case 0x1F:
  case 0x20: readSolid(s); return true;
  case 0x23: readEllipse(s); return true;
  case 0x2A: readDictionary(s); return true;
  case 0x2C: readMText(s); return true;
  case 0x30: case 0x32: case 0x34: case 0x38: case 0x3C: case 0x3E: case 0x40: case 0x42: case 0x44:
    readControl(s, type);
    return true;
  case 0x0E:
    // A face of a polyface mesh: its corners as vertex numbers.
    s.groupInt(70, 128);
    s.point(10, OdGePoint3d());
    for (int code = 71; code <= 74; ++code)
      s.groupInt(code, s.data.readBS());
    return true;
  case 0x0F:
  case 0x10:
  case 0x1D:
  case 0x1E: readPolyline(s, type); return true;
  case 0x31: readBlockHeader(s); return true;
  case 0x33: readLayer(s); return true;
  case 0x35: readTextStyle(s); return true;
  case 0x39: readLinetype(s); return true;
  case 0x3D: readView(s); return true;
  case 0x41: readViewportRecord(s); return true;
  case 0x3F: readUcs(s); return true;
  case 0x45: readDimStyle(s); return true;
  case 0x43:
    // Application names: the name is all they hold.
    readTableEntryCommon(s);
    return true;
  case 0x4D: readLwPolyline(s); return true;
  case 498:
  case 499: readProxy(s, type); return true;
  default: return false;
  }
}

// One application's extended data, as DXF groups 1000 and up. A block that
// does not parse is dropped whole (the object itself is still read).
void readExtendedData(DwgObject& object, OdUInt64 application, const std::string& bytes, DwgVersion version,
                      OdCodePageId codePage)
{
  std::vector<DwgGroup> groups;
  try
  {
    OdByteReader in(bytes.data(), bytes.size());
    char buffer[40];
    while (!in.atEnd())
    {
      const OdUInt8 code = in.readU8();
      switch (code)
      {
      case 0:
      {
        if (version >= DwgVersion::kR2007)
        {
          const OdUInt16 length = in.readU16();
          in.requireCount(length, 2);
          std::wstring text;
          for (OdUInt16 i = 0; i < length; ++i)
            text.push_back(static_cast<wchar_t>(in.readU16()));
          groups.push_back({1000, OdString(text).toUtf8()});
        }
        else
        {
          const OdUInt8 length = in.readU8();
          in.readU16();                             // code page
          groups.push_back({1000, dwgNarrowText(in.readFixedString(length), codePage).toUtf8()});
        }
        break;
      }
      case 2: groups.push_back({1002, in.readU8() ? "}" : "{"}); break;
      case 3:
      case 5:
      {
        // Handles are stored most significant byte first.
        OdUInt64 value = 0;
        for (int i = 0; i < 8; ++i)
          value = (value << 8) | in.readU8();
        std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(value));
        groups.push_back({code == 3 ? 1003 : 1005, buffer});
        break;
      }
      case 4:
      {
        const OdUInt8 length = in.readU8();
        static const char* const kHex = "0123456789ABCDEF";
        std::string hex;
        for (OdUInt8 i = 0; i < length; ++i)
        {
          const OdUInt8 b = in.readU8();
          hex += kHex[b >> 4];
          hex += kHex[b & 15];
        }
        groups.push_back({1004, hex});
        break;
      }
      case 10: case 11: case 12: case 13:
        for (int axis = 0; axis < 3; ++axis)
          groups.push_back({1000 + code + axis * 10, dwgNumber(in.readDouble())});
        break;
      case 40: case 41: case 42: groups.push_back({1000 + code, dwgNumber(in.readDouble())}); break;
      case 70: groups.push_back({1070, std::to_string(in.readI16())}); break;
      case 71: groups.push_back({1071, std::to_string(in.readI32())}); break;
      default:
        throw OdError(eDwgObjectImproperlyRead, OdString("extended data of an unknown kind"));
      }
    }
  }
  catch (const OdError&)
  {
    return;
  }
  object.extendedData.emplace_back(application, std::move(groups));
}

} // namespace

std::string dwgDxfProxyData(const std::vector<DwgGroup>& groups)
{
  std::string bytes(4, '\0');
  for (const DwgGroup& g : groups)
  {
    bytes.push_back(static_cast<char>(g.code & 0xFF));
    bytes.push_back(static_cast<char>((g.code >> 8) & 0xFF));
    bytes.append(g.value.c_str());                 // a value holds no zero byte
    bytes.push_back('\0');
  }
  const OdUInt32 size = static_cast<OdUInt32>(bytes.size() - 4);
  for (int k = 0; k < 4; ++k)
    bytes[k] = static_cast<char>((size >> (8 * k)) & 0xFF);
  return bytes;
}

bool dwgReadDxfProxyData(const std::string& bytes, std::vector<DwgGroup>& groups)
{
  groups.clear();
  try
  {
    OdByteReader all(bytes.data(), bytes.size());
    const OdUInt32 size = all.readU32();
    if (!all.canRead(size))
      return false;
    OdByteReader in = all.subReader(size);
    while (!in.atEnd())
    {
      const int code = static_cast<OdInt16>(in.readU16());
      std::string value = in.readCString();
      // A record's own groups: neither the start of another record (0)
      // nor extended data (1000 on), which go apart.
      if (code <= 0 || code >= 1000)
        throw OdError(eInvalidInput);
      groups.push_back({code, std::move(value)});
    }
  }
  catch (const OdError&)
  {
    groups.clear();
    return false;
  }
  return true;
}

std::string dwgNumber(double value)
{
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

DwgObject DwgDrawing::readObject(const std::vector<OdUInt8>& objects, OdUInt64 offset, DwgVersion version,
                                 OdCodePageId codePage, const std::vector<DwgClass>& classes)
{
  if (offset >= objects.size())
    throw OdError(eEndOfFile, OdString("object offset beyond its section"));
  DwgBitReader head(objects.data() + offset, objects.size() - static_cast<std::size_t>(offset), version);
  const OdUInt32 size = head.readMS();
  OdUInt64 handleBits = 0;
  if (version >= DwgVersion::kR2010)
    handleBits = head.readUMC();
  const std::size_t start = static_cast<std::size_t>(offset + head.bitPosition() / 8);
  if (size > objects.size() - start)
    throw OdError(eEndOfFile, OdString("object larger than what remains of its section"));
  DwgObject object;
  object.data.assign(reinterpret_cast<const char*>(objects.data() + start), size);
  object.handleBits = handleBits;
  Streams s{DwgBitReader(objects.data() + start, size, version), DwgBitReader(), DwgBitReader(),
            nullptr, version, codePage, 0, &object};
  s.strings = &s.data;
  s.classes = &classes;
  object.type = s.data.readOT();
  OdUInt64 handleStart = 0;
  if (version >= DwgVersion::kR2010)
  {
    if (handleBits > OdUInt64(size) * 8)
      throw OdError(eDwgObjectImproperlyRead, OdString("object handle stream larger than the object"));
    handleStart = OdUInt64(size) * 8 - handleBits;
  }
  else if (version >= DwgVersion::kR2000)
  {
    handleStart = static_cast<OdUInt32>(s.data.readRL());
    if (handleStart > OdUInt64(size) * 8)
      throw OdError(eDwgObjectImproperlyRead, OdString("object data size larger than the object"));
  }
  const DwgHandleRef own = s.data.readH();
  object.handle = own.value;
  s.handle = own.value;
  // Extended data: blocks of (size, application, bytes) until a zero size.
  for (;;)
  {
    const OdUInt16 eedSize = static_cast<OdUInt16>(s.data.readBS());
    if (eedSize == 0)
      break;
    const OdUInt64 application = s.data.readH().value;
    const std::string bytes = s.data.readBytes(eedSize);
    readExtendedData(object, application, bytes, version, codePage);
  }
  const FixedType* fixed = fixedType(object.type);
  const DwgClass* cls = nullptr;
  if (object.type >= 500)
  {
    // Classes are numbered from 500 in list order; look there first.
    const std::size_t index = object.type - 500;
    if (index < classes.size() && classes[index].number == object.type)
      cls = &classes[index];
    for (std::size_t i = 0; !cls && i < classes.size(); ++i)
      if (classes[i].number == object.type)
        cls = &classes[i];
  }
  if (fixed)
  {
    object.dxfName = fixed->dxfName;
    object.isEntity = fixed->entity;
  }
  else if (cls)
  {
    object.dxfName = cls->dxfName.toUtf8();
    object.isEntity = cls->isEntity;
  }
  else
  {
    object.dxfName = "UNKNOWN";
  }
  // The handle stream: from 2000 on its start is known up front; R13 and
  // R14 give it after the common data (readCommon seeks there).
  s.handles = s.data;
  if (handleStart != 0)
  {
    s.handles.seekBit(handleStart);
    s.data.setBitLimit(std::max(handleStart, s.data.bitPosition()));
  }
  if (!object.isEntity && !fixed && !cls)
    return object;
  OdUInt64 r13HandleStart = 0;
  try
  {
    if (version >= DwgVersion::kR2007)
    {
      s.stringStream = dwgStringStream(s.data, handleStart);
      s.strings = &s.stringStream;
    }
    readCommon(s, object.isEntity, 0, r13HandleStart);
    if (version < DwgVersion::kR2000)
      s.data.setBitLimit(std::max(r13HandleStart, s.data.bitPosition()));
    object.decoded = readBody(s, object.type);
  }
  catch (const OdError& error)
  {
    // The handle and kind are known; what could not be read stays in the
    // stored bytes and the object is kept as a proxy of its class.
    object.problem = error.description().toUtf8();
    object.groups.clear();
    object.references.clear();
    object.dictionaryEntries.clear();
    object.decoded = false;
    object.bodyError = true;
  }
  if (!object.decoded && s.graphicsSize != 0)
  {
    // The size was checked against the entity when it was read.
    DwgBitReader graphics(objects.data() + start, size, version);
    graphics.seekBit(s.graphicsBit);
    object.graphics = graphics.readBytes(static_cast<std::size_t>(s.graphicsSize));
  }
  return object;
}

// ---------------------------------------------------------------------------
// Objects whose classes file their own fields

namespace {

// The rest of an object's stored data, past its common data, handed to
// OdDbObject::loadOwnFields.
class OwnFieldsIn : public OdDbDwgFiler
{
public:
  OwnFieldsIn(Streams& s, OdDbDatabase* pDb, OdDbAuditInfo* pAudit) : m_s(s), m_pDb(pDb), m_pAudit(pAudit) {}

  OdDbDatabase* database() const override { return m_pDb; }
  OdDbAuditInfo* auditInfo() const override { return m_pAudit; }
  OdUInt64 bitsRemaining() const override { return m_s.data.bitsRemaining(); }

  bool rdBool() override { return m_s.data.readB(); }
  OdInt16 rdInt16() override { return m_s.data.readBS(); }
  OdInt32 rdInt32() override { return m_s.data.readBL(); }
  double rdDouble() override { return m_s.data.readBD(); }
  OdString rdString() override { return m_s.text(); }
  void rdBytes(void* pBytes, OdUInt32 size) override
  {
    const std::string bytes = m_s.data.readBytes(size);
    if (size)
      std::memcpy(pBytes, bytes.data(), size);
  }
  OdDbObjectId rdHardPointerId() override { return id(); }
  OdDbObjectId rdSoftPointerId() override { return id(); }
  OdDbObjectId rdHardOwnershipId() override { return id(); }

  void wrBool(bool) override { throw OdError(eNotApplicable); }
  void wrInt16(OdInt16) override { throw OdError(eNotApplicable); }
  void wrInt32(OdInt32) override { throw OdError(eNotApplicable); }
  void wrDouble(double) override { throw OdError(eNotApplicable); }
  void wrString(const OdString&) override { throw OdError(eNotApplicable); }
  void wrBytes(const void*, OdUInt32) override { throw OdError(eNotApplicable); }
  void wrHardPointerId(const OdDbObjectId&) override { throw OdError(eNotApplicable); }
  void wrSoftPointerId(const OdDbObjectId&) override { throw OdError(eNotApplicable); }
  void wrHardOwnershipId(const OdDbObjectId&) override { throw OdError(eNotApplicable); }

private:
  OdDbObjectId id()
  {
    const OdUInt64 handle = m_s.ref();
    return handle && m_pDb ? m_pDb->getOdDbObjectId(OdDbHandle(handle), true) : OdDbObjectId();
  }

  Streams& m_s;
  OdDbDatabase* m_pDb;
  OdDbAuditInfo* m_pAudit;
};

} // namespace

OdResult dwgReadOwnFields(const DwgObject& object, DwgVersion version, OdCodePageId codePage, OdDbDatabase* pDb,
                          OdDbObject* pTarget, OdDbAuditInfo* pAudit)
{
  const std::string& stored = object.data;
  const OdUInt8* bytes = reinterpret_cast<const OdUInt8*>(stored.data());
  const OdUInt64 size = stored.size();
  DwgObject scratch;
  Streams s{DwgBitReader(bytes, stored.size(), version), DwgBitReader(), DwgBitReader(), nullptr, version, codePage, 0,
            &scratch};
  s.strings = &s.data;
  // The same framing as readObject: type, where the handles start, the
  // object's own handle and its extended data (already taken by the
  // object's proxy).
  s.data.readOT();
  OdUInt64 handleStart = 0;
  if (version >= DwgVersion::kR2010)
  {
    if (object.handleBits > size * 8)
      return eDwgObjectImproperlyRead;
    handleStart = size * 8 - object.handleBits;
  }
  else if (version >= DwgVersion::kR2000)
  {
    handleStart = static_cast<OdUInt32>(s.data.readRL());
    if (handleStart > size * 8)
      return eDwgObjectImproperlyRead;
  }
  s.handle = s.data.readH().value;
  for (;;)
  {
    const OdUInt16 eedSize = static_cast<OdUInt16>(s.data.readBS());
    if (eedSize == 0)
      break;
    s.data.readH();
    s.data.skipBits(OdUInt64(eedSize) * 8);
  }
  s.handles = s.data;
  if (handleStart != 0)
  {
    s.handles.seekBit(handleStart);
    s.data.setBitLimit(std::max(handleStart, s.data.bitPosition()));
  }
  if (version >= DwgVersion::kR2007)
  {
    s.stringStream = dwgStringStream(s.data, handleStart);
    s.strings = &s.stringStream;
  }
  OdUInt64 r13HandleStart = 0;
  readCommon(s, false, 0, r13HandleStart);
  if (version < DwgVersion::kR2000)
    s.data.setBitLimit(std::max(r13HandleStart, s.data.bitPosition()));
  OwnFieldsIn filer(s, pDb, pAudit);
  return pTarget->loadOwnFields(&filer);
}
