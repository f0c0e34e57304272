// Small SHX files built from their byte layouts, a memory stream over them,
// and a geometry sink that records what a font draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "OdGiGeometry.h"
#include "OdMemoryStream.h"
#include "OdShxFont.h"

namespace shx
{
typedef std::vector<std::uint8_t> Bytes;

inline void u16(Bytes& b, unsigned v)
{
  b.push_back(std::uint8_t(v & 0xFF));
  b.push_back(std::uint8_t((v >> 8) & 0xFF));
}

inline void u32(Bytes& b, std::uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    b.push_back(std::uint8_t((v >> (8 * i)) & 0xFF));
}

inline void text(Bytes& b, const std::string& s)
{
  b.insert(b.end(), s.begin(), s.end());
}

// One shape: its code, its name and its program (without the name).
struct Shape
{
  unsigned code;
  std::string name;
  Bytes program;
};

inline Bytes definition(const Shape& s)
{
  Bytes d;
  text(d, s.name);
  d.push_back(0);
  d.insert(d.end(), s.program.begin(), s.program.end());
  return d;
}

// The information record of code 0: name, above, below, modes.
inline Shape info(const std::string& name, std::uint8_t above, std::uint8_t below, std::uint8_t modes)
{
  return Shape{0, name, Bytes{above, below, modes}};
}

inline Bytes header(const std::string& words)
{
  Bytes b;
  text(b, words);
  b.push_back(0x1A);
  return b;
}

inline Bytes shapeFont(const std::vector<Shape>& shapes, const std::string& head = "StrokeFont shapes 1.0\r\n")
{
  Bytes b = header(head);
  u16(b, shapes.empty() ? 0 : shapes.front().code);
  u16(b, shapes.empty() ? 0 : shapes.back().code);
  u16(b, unsigned(shapes.size()));
  std::vector<Bytes> defs;
  for (const Shape& s : shapes)
  {
    defs.push_back(definition(s));
    u16(b, s.code);
    u16(b, unsigned(defs.back().size()));
  }
  for (const Bytes& d : defs)
    b.insert(b.end(), d.begin(), d.end());
  return b;
}

inline Bytes unifont(const std::vector<Shape>& shapes)
{
  Bytes b = header("StrokeFont unifont 1.0\r\n");
  u16(b, unsigned(shapes.size()));
  for (const Shape& s : shapes)
  {
    const Bytes d = definition(s);
    u16(b, s.code);
    u16(b, unsigned(d.size()));
    b.insert(b.end(), d.begin(), d.end());
  }
  return b;
}

struct Range
{
  unsigned first, last;
};

// A big font: escape ranges, then the index with absolute offsets, then the
// data area opening with the information record (name and five bytes).
inline Bytes bigFont(const std::vector<Shape>& shapes, const std::vector<Range>& ranges, const Bytes& infoBytes)
{
  Bytes b = header("StrokeFont bigfont 1.0\r\n");
  u16(b, 0);
  u16(b, unsigned(shapes.size()));
  u16(b, unsigned(ranges.size()));
  for (const Range& r : ranges)
  {
    u16(b, r.first);
    u16(b, r.last);
  }
  const std::uint32_t dataStart = std::uint32_t(b.size() + 8 * shapes.size());
  Bytes data;
  text(data, "bigtest");
  data.push_back(0);
  data.insert(data.end(), infoBytes.begin(), infoBytes.end());
  for (const Shape& s : shapes)
  {
    const Bytes d = definition(s);
    u16(b, s.code);
    u16(b, unsigned(d.size()));
    u32(b, dataStart + std::uint32_t(data.size()));
    data.insert(data.end(), d.begin(), d.end());
  }
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

inline OdStreamBufPtr stream(const Bytes& b)
{
  OdSmartPtr<OdMemoryStream> s = OdMemoryStream::create();
  if (!b.empty())
    s->putBytes(b.data(), b.size());
  s->rewind();
  return OdStreamBufPtr(s.get());
}

inline OdShxFontPtr load(const Bytes& b)
{
  OdStreamBufPtr s = stream(b);
  OdFontPtr f = odShxLoadFont(s.get());
  return OdShxFontPtr(static_cast<OdShxFont*>(f.get()));
}

// Records every primitive a font draws.
class Recorder : public OdGiGeometry
{
public:
  std::vector<std::vector<OdGePoint3d>> polylines;
  std::vector<std::vector<OdGePoint3d>> arcs;     // start, middle, end
  std::vector<std::pair<OdGePoint3d, double>> circles;
  bool normalsAreZ = true;

  void polyline(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d* pNormal, const OdGeVector3d*,
                OdGiSelectionMarker marker) override
  {
    polylines.emplace_back(pts, pts + n);
    if (!pNormal || *pNormal != OdGeVector3d::kZAxis || marker != -1)
      normalsAreZ = false;
  }
  void circularArc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGiArcType,
                   const OdGeVector3d*) override
  {
    arcs.push_back({a, b, c});
  }
  void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal, const OdGeVector3d*) override
  {
    circles.emplace_back(center, radius);
    if (normal != OdGeVector3d::kZAxis)
      normalsAreZ = false;
  }
};

class Context : public OdGiCommonDraw
{
public:
  explicit Context(OdGiRegenType type) : m_type(type) {}
  OdGiGeometry& rawGeometry() const override { return recorder; }
  OdGiRegenType regenType() const override { return m_type; }
  mutable Recorder recorder;

private:
  OdGiRegenType m_type;
};
} // namespace shx
