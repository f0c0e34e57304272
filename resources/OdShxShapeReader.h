// OdShxShapeReader: the interpreter of SHX shape definitions. Runs the pen
// program of one character (and the subshapes it calls) and produces its
// geometry in shape units: runs of connected points, circular arcs, circles,
// the pen's end point and the box of what was drawn.
#pragma once

#include <cstddef>
#include <vector>

#include "OdByteReader.h"
#include "OdFont.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdPlatformTypes.h"

class OdShxFont;
class OdShxGlyph;

class OdShxShapeReader
{
public:
  // Subshapes may nest this deep below the character itself.
  static const int kMaxDepth = 3;
  // Bytes one character may read, subshapes and skipped names included.
  // Subshape calls multiply: without a budget a small hostile font could
  // demand billions of commands (and as many vertices) for one character.
  static const long kByteBudget = 1L << 20;
  // Pushed pen positions kept at most; pushes beyond it are ignored.
  static const std::size_t kMaxStack = 1024;

  OdShxShapeReader(const OdUInt8* data, std::size_t size, bool boxIncludesPenUp);

  // Runs the shape of `code` of `font` from the current state. 0, or
  // kShxShapeFailed when the shape (or a subshape) is missing, nests too deep
  // or runs out of its byte budget. A definition that runs off the end of
  // the data throws OdError_InvalidIndex. endPoint receives the pen position.
  int drawShape(const OdShxFont& font, OdUInt16 code, OdGePoint2d& endPoint, bool skipVertical);

  // Consumes one command without drawing it.
  void skipCommand();

  // State, set by the caller before drawShape and read after it.
  double xScale = 1.0;
  double yScale = 1.0;
  OdGePoint2d current;
  bool penDown = true;
  std::vector<OdGePoint2d>* positionStack = nullptr;   // shared with the text state
  bool boxOn = true;
  bool collect = true;
  bool boxIncludesPenUp = false;
  bool drawn = false;
  OdGePoint2d boxMin;
  OdGePoint2d boxMax;
  OdShxTextParams params;
  OdUInt32 fontKind = 0;
  OdShxGlyph* output = nullptr;
  bool outputOn = false;
  int depth = 0;
  // The shape pushed or popped pen positions: its geometry depends on the
  // characters around it, so its glyph must not be cached.
  bool usedStack = false;

  // Empties the box (minimum above maximum), ready to grow.
  void setBoxEmpty();

private:
  OdUInt8 readByte();
  OdInt8 readSigned() { return OdInt8(readByte()); }
  bool penCounts() const { return penDown || boxIncludesPenUp; }
  void addToBox(const OdGePoint2d& p);
  void moveTo(const OdGePoint2d& p);
  void lineTo(const OdGePoint2d& p);
  void flush();
  void arc(const OdGePoint2d& center, double startAngle, double endAngle, double radius);
  void octantArc(int startOffset, int endOffset, int radius, OdInt8 octant);
  void ellipseArc(const OdGePoint2d& center, double rx, double ry, double fromAngle, double toAngle);
  void bulgeArc(double dx, double dy, OdInt8 bulge);
  void pop(std::size_t lastStackSize);
  int runShape(const OdShxFont& font, OdUInt16 code, OdGePoint2d& endPoint, bool skipVertical);
  int subshape(const OdShxFont& font);
  int companionSubshape(const OdShxFont& font, OdUInt16 number);

  OdByteReader m_in;
  std::vector<OdGePoint3d> m_run;
  std::vector<OdGePoint2d> m_ownStack;
  long m_budgetStore = kByteBudget;
  long* m_budget = &m_budgetStore;   // shared with a companion reader
};
