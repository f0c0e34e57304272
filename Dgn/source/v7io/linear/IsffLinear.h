// The records of the linear and conic V7 elements: lines (type 3), line
// strings (4), shapes (6), curves (11), point strings (22), ellipses (15),
// arcs (16) and the headers of complex chains (12) and shapes (14).
//
// Their own data begins at word 18, after the display header:
//   3          start and end point (2 or 3 int32 each)
//   4, 6, 11   vertex count n (signed 16-bit), then n vertices
//   22         vertex count n, n vertices, then n orientations of 4 int32
//   15         primary and secondary semi-axis (D-floats), rotation (2D one
//              int32 angle in 1/360000 degree; 3D four int32 quaternion
//              values over 2147483647), origin (2 or 3 D-floats)
//   16         start angle (int32, 1/360000 degree), sweep angle (sign and
//              magnitude: bit 31 the sign), then as the ellipse
//   12, 14     total words of the components (dropped), component count;
//              the components are the records that follow
// Coordinates, semi-axes and origins are divided by the reader's
// coordinate divisor; vertex linkages (0x51A9) add their deltas / 32767.
#pragma once

#include "OdArray.h"
#include "OdGeMatrix2d.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeQuaternion.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffRecord.h"
#include "v7io/IsffRecordsList.h"

typedef OdArray<OdGePoint3d> IsffPoint3dArray;

// ---------------------------------------------------------------------------
// Interfaces.

class I_dgShape
{
public:
  // OdError(eInvalidIndex) at or past the vertex count.
  virtual const OdGePoint3d& getPoint(OdUInt32 index) const = 0;
  virtual int getNumPoints() const = 0;
  // OdError(eInvalidIndex), nothing changed, at or past the count.
  virtual void setPoint(OdUInt32 index, const OdGePoint3d& point) = 0;
  // New vertices are (0, 0, 0); a negative count empties the list.
  virtual void setNumPoints(int count) = 0;

protected:
  ~I_dgShape() = default;
};

// Angles cross this interface in radians.
class I_dgArc
{
public:
  virtual OdGePoint3d getOrigin() const = 0;
  // The point of the ellipse in direction `angle` from its centre, in the
  // element's own plane (see CIsffArc).
  virtual OdGePoint3d getPointAtAngle(double angle) const = 0;
  virtual double getPrimaryAxis() const = 0;
  virtual double getSecondaryAxis() const = 0;
  // The 3x3 rotation in the upper left of the matrix (no translation).
  virtual const OdGeMatrix3d& getRotation() const = 0;
  virtual double getStartAngle() const = 0;
  // Bit 31 of the stored value is the sign; a sweep that is not 0 reads at
  // least 1e-7 in magnitude.
  virtual double getSweepAngle() const = 0;
  virtual void setOrigin(const OdGePoint3d& origin) = 0;
  virtual void setPrimaryAxis(double value) = 0;
  virtual void setSecondaryAxis(double value) = 0;
  // Takes the upper left 3x3 of `rotation` (row by row).
  virtual void setRotation(const OdGeMatrix3d& rotation) = 0;
  // Stored as radians x 180/pi x 360000 truncated to 32 bits.
  virtual void setStartAngle(double angle) = 0;
  // As the start angle; a negative value as its magnitude with bit 31 set.
  virtual void setSweepAngle(double angle) = 0;

protected:
  ~I_dgArc() = default;
};

// Marks the complex chain and shape headers; their components are their
// record list.
class I_dgComplexShape
{
protected:
  ~I_dgComplexShape() = default;
};

// ---------------------------------------------------------------------------
// Records.

// Line strings, shapes and curves (types 4, 6, 11).
class CIsffShape : public CDispHeader, public I_dgShape
{
public:
  CIsffShape() = default;
  // A record to be written: `type` in the header, `count` vertices (0, 0, 0).
  CIsffShape(OdUInt16 type, int count);

  void* getTypedInterface() override { return static_cast<I_dgShape*>(this); }

  const OdGePoint3d& getPoint(OdUInt32 index) const override;
  int getNumPoints() const override { return static_cast<int>(m_vertices.size()); }
  void setPoint(OdUInt32 index, const OdGePoint3d& point) override;
  void setNumPoints(int count) override;

  IsffPoint3dArray& vertices() { return m_vertices; }
  const IsffPoint3dArray& vertices() const { return m_vertices; }
  // Frees the vertex list once the element made from it holds its own.
  void releaseVertices() { m_vertices = IsffPoint3dArray(); }

private:
  IsffPoint3dArray m_vertices;
};

// Lines (type 3): the same vertex list, two entries.
class CIsffLine : public CIsffShape
{
public:
  CIsffLine();
};

// Point strings of 2D files: one orientation per vertex, its four stored
// values (unscaled) in entries [0][0], [0][1], [1][0], [1][1].
class CIsffPointString2d : public CDispHeader
{
public:
  void* getTypedInterface() override { return static_cast<CIsffPointString2d*>(this); }
  OdArray<OdGePoint2d>& vertices() { return m_vertices; }
  const OdArray<OdGePoint2d>& vertices() const { return m_vertices; }
  OdArray<OdGeMatrix2d>& orientations() { return m_orientations; }
  const OdArray<OdGeMatrix2d>& orientations() const { return m_orientations; }

private:
  OdArray<OdGePoint2d> m_vertices;
  OdArray<OdGeMatrix2d> m_orientations;
};

// Point strings of 3D files: one orientation quaternion per vertex, its
// four stored values (unscaled) in reverse order: the file's fourth value
// is w, its first z.
class CIsffPointString3d : public CDispHeader
{
public:
  void* getTypedInterface() override { return static_cast<CIsffPointString3d*>(this); }
  IsffPoint3dArray& vertices() { return m_vertices; }
  const IsffPoint3dArray& vertices() const { return m_vertices; }
  OdArray<OdGeQuaternion>& orientations() { return m_orientations; }
  const OdArray<OdGeQuaternion>& orientations() const { return m_orientations; }

private:
  IsffPoint3dArray m_vertices;
  OdArray<OdGeQuaternion> m_orientations;
};

// Ellipses (type 15, angles 0) and arcs (type 16).
class CIsffArc : public CDispHeader, public I_dgArc
{
public:
  CIsffArc() = default;
  // A record to be written: `type` in bits 8-14 of the header word, level 1,
  // the deleted bit set until it is placed.
  explicit CIsffArc(OdUInt16 type);

  void* getTypedInterface() override { return static_cast<I_dgArc*>(this); }

  OdGePoint3d getOrigin() const override { return m_origin; }
  // With a, b the semi-axes: t = atan2(a sin angle, b cos angle), the point
  // (a cos t, b sin t) turned by the angle of the rotation's second row
  // (atan2(r[1][0], r[1][1])) about the origin, at the origin's z.
  OdGePoint3d getPointAtAngle(double angle) const override;
  double getPrimaryAxis() const override { return m_primary; }
  double getSecondaryAxis() const override { return m_secondary; }
  const OdGeMatrix3d& getRotation() const override { return m_rotation; }
  double getStartAngle() const override;
  double getSweepAngle() const override;
  void setOrigin(const OdGePoint3d& origin) override { m_origin = origin; }
  void setPrimaryAxis(double value) override { m_primary = value; }
  void setSecondaryAxis(double value) override { m_secondary = value; }
  void setRotation(const OdGeMatrix3d& rotation) override;
  void setStartAngle(double angle) override;
  void setSweepAngle(double angle) override;

  // The stored integers: the start angle in 1/360000 degree, the sweep in
  // sign and magnitude.
  OdInt32 storedStartAngle() const { return m_start; }
  OdUInt32 storedSweepAngle() const { return m_sweep; }
  void setStoredAngles(OdInt32 start, OdUInt32 sweep)
  {
    m_start = start;
    m_sweep = sweep;
  }

private:
  OdInt32 m_start = 0;
  OdUInt32 m_sweep = 0;
  double m_primary = 0.0;
  double m_secondary = 0.0;
  OdGePoint3d m_origin;
  OdGeMatrix3d m_rotation;
};

// Complex chains (type 12) and shapes (type 14): their components are the
// record list. The dispatcher puts one empty database linkage at the head
// of the linkage list when the file gives the element none.
class CIsffComplexShape : public CDispHeader, public I_dgComplexShape, public CIsffRecordsList
{
public:
  void* getTypedInterface() override { return static_cast<CIsffComplexShape*>(this); }
  I_dgRecordsList* getRecordsList() override { return static_cast<CIsffRecordsList*>(this); }
};

// ---------------------------------------------------------------------------
// Parses (the dispatcher calls them at word 2 of the element).

CIsffInStream& readLine(CIsffInStream& in, CIsffLine* record);
CIsffInStream& readLineString(CIsffInStream& in, CIsffShape* record);
CIsffInStream& readPointString2d(CIsffInStream& in, CIsffPointString2d* record);
CIsffInStream& readPointString3d(CIsffInStream& in, CIsffPointString3d* record);
CIsffInStream& readEllipse(CIsffInStream& in, CIsffArc* record);
CIsffInStream& readComplexHeader(CIsffInStream& in, CIsffComplexShape* record);

// The reading operations they share: a rotation (2D: one int32 angle in
// 1/360000 degree; 3D: four int32 quaternion values (w, x, y, z) over
// 2147483647) and a point of two or three D-floats over the divisor (z = 0
// in 2D).
CIsffInStream& readRotation(CIsffInStream& in, OdGeMatrix3d& rotation);
CIsffInStream& readDoublePoint(CIsffInStream& in, OdGePoint3d& point);
