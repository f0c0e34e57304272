// Geometry-cache actions: the steps of a cached drawing (set traits, text,
// by-level or gradient data, geometry). Each action carries a modified mark
// (set in a new action, cleared when the cache reader fills one) and, for
// the kinds here, presence words whose bits say which optional values
// count: clearing a bit keeps the value, and a value setter sets its bit.
// Setters mark the action modified.
//
// In the cache each action is one record: a 16-bit type code, a 32-bit
// size that counts itself and the payload, then the payload. Kinds that
// read their payload keep it as read only when it does not parse (the raw
// form, written back byte for byte); structural kinds and kinds read by
// no class here always keep it as they got it.
#pragma once

#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

#include "extensions/DgDwgHatchLine.h"
#include "database/DgElementId.h"
#include "extensions/DgExtensionBase.h"
#include "elements/DgGradientFill.h"
#include "geometry/DgMeshRecords.h"
#include "OdArray.h"
#include "OdGeDoubleArray.h"
#include "OdGePoint2dArray.h"
#include "OdGePoint3dArray.h"
#include "OdGeKnotVector.h"
#include "OdGeMatrix3d.h"
#include "OdGiDgLinetypeModifiers.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeQuaternion.h"
#include "OdGeVector3d.h"
#include "OdString.h"

class OdByteReader;

class OdDgGeometryCacheAction : public OdDgExtensionObject
{
  RX_DECLARE_MEMBERS(OdDgGeometryCacheAction);

public:
  // The kind's type code in the cache.
  OdUInt32 getTypeCode() const { return m_classValue; }
  OdUInt32 getType() const { return m_classValue; }
  bool isModified() const { return m_modified; }
  // Marking the action modified tells its owner, when it has one and it is
  // an extended graphics element, that the elements made from its cache
  // are stale. The setters of the kinds mark the action without telling.
  void setModified(bool modified);
  // The element whose cache holds the action; null when it has none.
  OdDgElementId getElementId() const { return m_ownerId; }
  void setElementId(const OdDgElementId& owner) { m_ownerId = owner; }
  // Takes one record's payload; answers the raw flag: true when the kind
  // reads its payload and this one did not read (short, or values the
  // kind does not accept). Its fields are then the kind's defaults.
  bool setData(const std::vector<OdUInt8>& payload);
  bool isRawData() const { return m_raw; }
  // The payload as it was given.
  const std::vector<OdUInt8>& getRawPayload() const { return m_payload; }
  // The payload to write: the bytes as they came when the action is raw or
  // its kind keeps them as they are, else its fields in the kind's order.
  std::vector<OdUInt8> getData() const;
  // The length getData gives; 0 for the structural markers, which count
  // for nothing in the length of a section whatever bytes they keep.
  OdUInt32 getDataSize() const;
  // Multiplies the distances the kind holds by `factor` (the element was
  // scaled); the modified mark stays.
  virtual void scaleBy(double) {}
  // Moves the points, vectors and frames the kind holds and marks the
  // action; kinds without geometry (markers, transforms, symbology) stay.
  virtual void transformBy(const OdGeMatrix3d&) {}

protected:
  // Kinds that read their payload answer true, read it in readPayload,
  // which throws OdError for bytes it cannot take, and write it again in
  // writePayload.
  virtual bool parsesPayload() const { return false; }
  virtual void readPayload(OdByteReader&) {}
  virtual void writePayload(std::vector<OdUInt8>&) const {}
  // Whether bytes readPayload cannot take leave the action raw; kinds that
  // answer false let the error end the reading of the cache.
  virtual bool rawOnFailure() const { return true; }
  // Back to the kind's defaults, before a read and after a failed one.
  virtual void resetFields() {}
  // Kinds that answer true keep what they read before a failure (their
  // getters report it); the others go back to their defaults.
  virtual bool keepsFieldsOnFailure() const { return false; }
  // Called by readPayload for a payload it read whole but does not accept:
  // the action is held raw and written back unchanged.
  void holdRaw() { m_holdRaw = true; }
  static void scaleTranslation(OdGeMatrix3d& m, double factor)
  {
    for (int row = 0; row < 3; ++row)
      m[row][3] *= factor;
  }

  void mark() { m_modified = true; }
  // The list edits of the kinds: an index out of range changes nothing
  // and leaves the mark.
  template <class T> void setAt(std::vector<T>& list, OdUInt32 index, const T& value)
  {
    if (index >= list.size())
      return;
    list[index] = value;
    mark();
  }
  template <class T> void removeAt(std::vector<T>& list, OdUInt32 index)
  {
    if (index >= list.size())
      return;
    list.erase(list.begin() + index);
    mark();
  }
  static bool bitOf(OdUInt32 word, int n) { return ((word >> n) & 1u) != 0; }
  static void setBitOf(OdUInt32& word, int n, bool on) { word = on ? (word | (1u << n)) : (word & ~(1u << n)); }
  bool m_modified = true;
  bool m_raw = false;
  bool m_holdRaw = false;
  std::vector<OdUInt8> m_payload;
  OdDgElementId m_ownerId;
};
typedef OdSmartPtr<OdDgGeometryCacheAction> OdDgGeometryCacheActionPtr;

// A new action of the kind with that type code, with the kind's defaults;
// a proxy that keeps the code for codes no kind has.
OdDgGeometryCacheActionPtr createGeometryCacheAction(OdUInt16 type);

// Kinds no class reads: the code they were read with and their bytes.
class OdDgProxyGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgProxyGeometryCacheAction);

public:
  void setType(OdUInt32 type) { m_classValue = type; }
};

// Types 1, 9 (3D) and 2, 10 (2D): a run of vertices; polygons lead with a
// filled byte, 2D runs carry a depth (the display priority of what is made
// of them) before the count.
void transformCachePoints(std::vector<OdGePoint3d>& points, const OdGeMatrix3d& m);
void transformCachePoints(OdGePoint3dArray& points, const OdGeMatrix3d& m);
// 2D points move in their plane: the z the transform gives is dropped.
void transformCachePoints(std::vector<OdGePoint2d>& points, const OdGeMatrix3d& m);

template <class Point> struct OdDgCacheVertexRun
{
  std::vector<Point> points;
  OdUInt8 filled = 1;
  double depth = 0.0;
  void read(OdByteReader& r, bool polygon, bool twoD);
  void write(std::vector<OdUInt8>& out, bool polygon, bool twoD) const;
  void scale(double factor)
  {
    for (Point& p : points)
      p.scaleBy(factor);
  }
  void transform(const OdGeMatrix3d& m) { transformCachePoints(points, m); }
};

#define DG_CACHE_VERTEX_ACTION(Name, Code, Point, Polygon, TwoD)                                   \
  class Name : public OdDgGeometryCacheAction                                                      \
  {                                                                                                \
    RX_DECLARE_MEMBERS(Name);                                                                      \
                                                                                                   \
  public:                                                                                          \
    Name() { setClassValue(Code); }                                                                \
    OdUInt32 getVertexCount() const { return static_cast<OdUInt32>(m_run.points.size()); }        \
    Point getVertexAt(OdUInt32 i) const { return i < m_run.points.size() ? m_run.points[i] : Point(); } \
    void addVertex(const Point& p)                                                                 \
    {                                                                                              \
      m_run.points.push_back(p);                                                                   \
      mark();                                                                                      \
    }                                                                                              \
    OdUInt32 getPointCount() const { return getVertexCount(); }                                    \
    Point getPoint(OdUInt32 i) const { return getVertexAt(i); }                                    \
    void addPoint(const Point& p) { addVertex(p); }                                                \
    void setPoint(OdUInt32 i, const Point& p)                                                      \
    {                                                                                              \
      if (i >= m_run.points.size())                                                                \
        return;                                                                                    \
      m_run.points[i] = p;                                                                         \
      mark();                                                                                      \
    }                                                                                              \
    void removePoint(OdUInt32 i)                                                                   \
    {                                                                                              \
      if (i >= m_run.points.size())                                                                \
        return;                                                                                    \
      m_run.points.erase(m_run.points.begin() + i);                                                \
      mark();                                                                                      \
    }                                                                                              \
    /* Only the 2D kinds store a depth. */                                                         \
    template <bool D = TwoD, class = std::enable_if_t<D>> void setDepth(double depth)              \
    {                                                                                              \
      m_run.depth = depth;                                                                         \
      mark();                                                                                      \
    }                                                                                              \
    bool getFilledFlag() const { return m_run.filled != 0; }                                       \
    double getDepth() const { return m_run.depth; }                                                \
    void scaleBy(double factor) override { m_run.scale(factor); }                                  \
    void transformBy(const OdGeMatrix3d& m) override                                               \
    {                                                                                              \
      m_run.transform(m);                                                                          \
      mark();                                                                                      \
    }                                                                                              \
                                                                                                   \
  protected:                                                                                       \
    bool parsesPayload() const override { return true; }                                           \
    void readPayload(OdByteReader& r) override { m_run.read(r, Polygon, TwoD); }                   \
    void writePayload(std::vector<OdUInt8>& out) const override { m_run.write(out, Polygon, TwoD); } \
    void resetFields() override { m_run = OdDgCacheVertexRun<Point>(); }                           \
    bool keepsFieldsOnFailure() const override { return true; }                                    \
                                                                                                   \
  private:                                                                                         \
    OdDgCacheVertexRun<Point> m_run;                                                               \
  };
DG_CACHE_VERTEX_ACTION(OdDgPolyline3dGeometryCacheAction, 1, OdGePoint3d, false, false)
DG_CACHE_VERTEX_ACTION(OdDgPolyline2dGeometryCacheAction, 2, OdGePoint2d, false, true)
DG_CACHE_VERTEX_ACTION(OdDgPolygon3dGeometryCacheAction, 9, OdGePoint3d, true, false)
DG_CACHE_VERTEX_ACTION(OdDgPolygon2dGeometryCacheAction, 10, OdGePoint2d, true, true)
#undef DG_CACHE_VERTEX_ACTION

// A field with its getter and a setter that marks the action.
#define DG_CACHE_FIELD(Name, Type)                                                                 \
  Type get##Name() const { return m_##Name; }                                                      \
  void set##Name(const Type& value)                                                                \
  {                                                                                                \
    m_##Name = value;                                                                              \
    mark();                                                                                        \
  }

// Types 16 (begin solid: solid or surface) and 21 (begin complex): one
// flag byte, written back as 0 or 1. An empty payload ends the reading of
// the cache (OdError eInvalidIndex).
#define DG_CACHE_FLAG_ACTION(Name, Code, Get, Set)                                                 \
  class Name : public OdDgGeometryCacheAction                                                      \
  {                                                                                                \
    RX_DECLARE_MEMBERS(Name);                                                                      \
                                                                                                   \
  public:                                                                                          \
    Name() { setClassValue(Code); }                                                                \
    bool Get() const { return m_flag; }                                                            \
    void Set(bool on)                                                                              \
    {                                                                                              \
      m_flag = on;                                                                                 \
      mark();                                                                                      \
    }                                                                                              \
                                                                                                   \
  protected:                                                                                       \
    bool parsesPayload() const override { return true; }                                           \
    bool rawOnFailure() const override { return false; }                                           \
    void readPayload(OdByteReader& r) override { m_flag = readCacheFlag(r); }                      \
    void writePayload(std::vector<OdUInt8>& out) const override { out.push_back(m_flag ? 1 : 0); } \
    void resetFields() override { m_flag = true; }                                                 \
                                                                                                   \
  private:                                                                                         \
    bool m_flag = true;                                                                            \
  };
bool readCacheFlag(OdByteReader& r);
DG_CACHE_FLAG_ACTION(OdDgBeginSolidGeometryCacheAction, 16, isSolid, setSolid)
DG_CACHE_FLAG_ACTION(OdDgBeginComplexGeometryCacheAction, 21, getComplexFlag, setComplexFlag)
#undef DG_CACHE_FLAG_ACTION

// Types 5 to 8: conic curves. The 3D arc keeps its frame as a matrix
// whose columns are the primary and secondary directions and the normal;
// it is stored as the quaternion of the transposed matrix. The 3D ellipse
// keeps that quaternion (w x y z) as stored. 2D kinds turn their primary
// axis by the rotation angle about z and carry a depth, no coordinate.
// Angles and depths never scale or move; the filled byte of the ellipses is
// kept as it came.
class OdDgArc3dGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgArc3dGeometryCacheAction);

public:
  OdDgArc3dGeometryCacheAction() { setClassValue(5); }
  DG_CACHE_FIELD(Center, OdGePoint3d)
  DG_CACHE_FIELD(Orientation, OdGeMatrix3d)
  DG_CACHE_FIELD(PrimaryRadius, double)
  DG_CACHE_FIELD(SecondaryRadius, double)
  DG_CACHE_FIELD(StartAngle, double)
  DG_CACHE_FIELD(SweepAngle, double)
  void scaleBy(double factor) override;
  void transformBy(const OdGeMatrix3d& m) override;

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void writePayload(std::vector<OdUInt8>& out) const override;
  void resetFields() override;

private:
  OdGePoint3d m_Center;
  OdGeMatrix3d m_Orientation;
  double m_PrimaryRadius = 1.0;
  double m_SecondaryRadius = 1.0;
  double m_StartAngle = 0.0;
  double m_SweepAngle = 6.283185307179586;
};

class OdDgArc2dGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgArc2dGeometryCacheAction);

public:
  OdDgArc2dGeometryCacheAction() { setClassValue(6); }
  DG_CACHE_FIELD(Center, OdGePoint2d)
  DG_CACHE_FIELD(RotationAngle, double)
  DG_CACHE_FIELD(PrimaryRadius, double)
  DG_CACHE_FIELD(SecondaryRadius, double)
  DG_CACHE_FIELD(StartAngle, double)
  DG_CACHE_FIELD(SweepAngle, double)
  DG_CACHE_FIELD(Depth, double)
  void scaleBy(double factor) override;
  void transformBy(const OdGeMatrix3d& m) override;

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void writePayload(std::vector<OdUInt8>& out) const override;
  // A payload that did not read leaves a full sweep, not the half sweep of
  // a new action.
  void resetFields() override;

private:
  OdGePoint2d m_Center;
  double m_RotationAngle = 0.0;
  double m_PrimaryRadius = 1.0;
  double m_SecondaryRadius = 1.0;
  double m_StartAngle = 0.0;
  double m_SweepAngle = 3.141592653589793;
  double m_Depth = 0.0;
};

class OdDgEllipse3dGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgEllipse3dGeometryCacheAction);

public:
  OdDgEllipse3dGeometryCacheAction() { setClassValue(7); }
  DG_CACHE_FIELD(Center, OdGePoint3d)
  DG_CACHE_FIELD(Rotation, OdGeQuaternion)
  DG_CACHE_FIELD(PrimaryRadius, double)
  DG_CACHE_FIELD(SecondaryRadius, double)
  OdUInt8 getFilledByte() const { return m_filled; }
  void scaleBy(double factor) override;
  void transformBy(const OdGeMatrix3d& m) override;

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void writePayload(std::vector<OdUInt8>& out) const override;
  void resetFields() override;

private:
  OdGePoint3d m_Center;
  OdGeQuaternion m_Rotation;
  double m_PrimaryRadius = 1.0;
  double m_SecondaryRadius = 1.0;
  OdUInt8 m_filled = 1;
};

class OdDgEllipse2dGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgEllipse2dGeometryCacheAction);

public:
  OdDgEllipse2dGeometryCacheAction() { setClassValue(8); }
  DG_CACHE_FIELD(Center, OdGePoint2d)
  DG_CACHE_FIELD(RotationAngle, double)
  DG_CACHE_FIELD(PrimaryRadius, double)
  DG_CACHE_FIELD(SecondaryRadius, double)
  DG_CACHE_FIELD(Depth, double)
  OdUInt8 getFilledByte() const { return m_filled; }
  void scaleBy(double factor) override;
  void transformBy(const OdGeMatrix3d& m) override;

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void writePayload(std::vector<OdUInt8>& out) const override;
  void resetFields() override;

private:
  OdGePoint2d m_Center;
  double m_RotationAngle = 0.0;
  double m_PrimaryRadius = 1.0;
  double m_SecondaryRadius = 1.0;
  double m_Depth = 0.0;
  OdUInt8 m_filled = 0;
};

// Types 11 (cone), 12 (torus), 30 (slab) and 31 (sphere): primitive
// solids by a frame of two directions (never normalised) and a few
// lengths. Transforming carries reference points through the matrix and
// measures the lengths again. The cone keeps its capped byte as it came
// (capped only when 1); the torus and slab keep a flag.
class OdDgConeGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgConeGeometryCacheAction);

public:
  OdDgConeGeometryCacheAction() { setClassValue(11); }
  DG_CACHE_FIELD(XAxis, OdGeVector3d)
  DG_CACHE_FIELD(YAxis, OdGeVector3d)
  DG_CACHE_FIELD(BaseCenter, OdGePoint3d)
  DG_CACHE_FIELD(TopCenter, OdGePoint3d)
  DG_CACHE_FIELD(BaseRadius, double)
  DG_CACHE_FIELD(TopRadius, double)
  bool isCapped() const { return m_capped == 1; }
  void setCapped(bool on)
  {
    m_capped = on ? 1 : 0;
    mark();
  }
  void scaleBy(double factor) override;
  void transformBy(const OdGeMatrix3d& m) override;

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void writePayload(std::vector<OdUInt8>& out) const override;
  void resetFields() override;

private:
  OdGeVector3d m_XAxis = OdGeVector3d::kXAxis;
  OdGeVector3d m_YAxis = OdGeVector3d::kYAxis;
  OdGePoint3d m_BaseCenter;
  OdGePoint3d m_TopCenter = OdGePoint3d(0, 0, 1);
  double m_BaseRadius = 1.0;
  double m_TopRadius = 1.0;
  OdUInt8 m_capped = 0;
};

class OdDgTorusGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgTorusGeometryCacheAction);

public:
  OdDgTorusGeometryCacheAction() { setClassValue(12); }
  DG_CACHE_FIELD(XAxis, OdGeVector3d)
  DG_CACHE_FIELD(YAxis, OdGeVector3d)
  DG_CACHE_FIELD(Center, OdGePoint3d)
  DG_CACHE_FIELD(MajorRadius, double)
  DG_CACHE_FIELD(MinorRadius, double)
  DG_CACHE_FIELD(SweepAngle, double)
  bool isCapped() const { return m_Capped; }
  void setCapped(bool on)
  {
    m_Capped = on;
    mark();
  }
  void scaleBy(double factor) override;
  void transformBy(const OdGeMatrix3d& m) override;

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void writePayload(std::vector<OdUInt8>& out) const override;
  void resetFields() override;

private:
  OdGeVector3d m_XAxis = OdGeVector3d::kXAxis;
  OdGeVector3d m_YAxis = OdGeVector3d::kYAxis;
  OdGePoint3d m_Center;
  double m_MajorRadius = 1.0;
  double m_MinorRadius = 0.5;
  double m_SweepAngle = 6.283185307179586;
  bool m_Capped = true;
};

class OdDgSlabSolidGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgSlabSolidGeometryCacheAction);

public:
  OdDgSlabSolidGeometryCacheAction() { setClassValue(30); }
  DG_CACHE_FIELD(XAxis, OdGeVector3d)
  DG_CACHE_FIELD(YAxis, OdGeVector3d)
  DG_CACHE_FIELD(BaseCenter, OdGePoint3d)
  DG_CACHE_FIELD(TopCenter, OdGePoint3d)
  DG_CACHE_FIELD(BaseXSize, double)
  DG_CACHE_FIELD(BaseYSize, double)
  DG_CACHE_FIELD(TopXSize, double)
  DG_CACHE_FIELD(TopYSize, double)
  bool isCapped() const { return m_Capped; }
  void setCapped(bool on)
  {
    m_Capped = on;
    mark();
  }
  void scaleBy(double factor) override;
  void transformBy(const OdGeMatrix3d& m) override;

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void writePayload(std::vector<OdUInt8>& out) const override;
  void resetFields() override;

private:
  OdGeVector3d m_XAxis = OdGeVector3d::kXAxis;
  OdGeVector3d m_YAxis = OdGeVector3d::kYAxis;
  OdGePoint3d m_BaseCenter;
  OdGePoint3d m_TopCenter = OdGePoint3d(0, 0, 1);
  double m_BaseXSize = 1.0;
  double m_BaseYSize = 1.0;
  double m_TopXSize = 1.0;
  double m_TopYSize = 1.0;
  bool m_Capped = true;
};

class OdDgSphereGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgSphereGeometryCacheAction);

public:
  OdDgSphereGeometryCacheAction() { setClassValue(31); }
  DG_CACHE_FIELD(XAxis, OdGeVector3d)
  DG_CACHE_FIELD(YAxis, OdGeVector3d)
  DG_CACHE_FIELD(Center, OdGePoint3d)
  DG_CACHE_FIELD(Radius, double)
  DG_CACHE_FIELD(SecondaryRadius, double)
  DG_CACHE_FIELD(StartAngle, double)
  DG_CACHE_FIELD(SweepAngle, double)
  void scaleBy(double factor) override;
  void transformBy(const OdGeMatrix3d& m) override;

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void writePayload(std::vector<OdUInt8>& out) const override;
  void resetFields() override;

private:
  OdGeVector3d m_XAxis = OdGeVector3d::kXAxis;
  OdGeVector3d m_YAxis = OdGeVector3d::kYAxis;
  OdGePoint3d m_Center;
  double m_Radius = 1.0;
  double m_SecondaryRadius = 0.5;
  double m_StartAngle = -1.5707963267948966;
  double m_SweepAngle = 3.141592653589793;
};

// Types 17 (begin extrusion) and 18 (begin revolution): the sweep of the
// profile the actions after them record, up to their end solid (19). The
// revolution turns about the centre, its axis X x Z; its two parameters
// are kept to be written back.
class OdDgBeginExtrusionSolidGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgBeginExtrusionSolidGeometryCacheAction);

public:
  OdDgBeginExtrusionSolidGeometryCacheAction() { setClassValue(17); }
  DG_CACHE_FIELD(ExtrusionVector, OdGeVector3d)
  bool isCapped() const { return m_Capped; }
  void setCapped(bool on)
  {
    m_Capped = on;
    mark();
  }
  void scaleBy(double factor) override { m_ExtrusionVector *= factor; }
  void transformBy(const OdGeMatrix3d& m) override
  {
    m_ExtrusionVector.transformBy(m);
    mark();
  }

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void writePayload(std::vector<OdUInt8>& out) const override;
  void resetFields() override
  {
    m_ExtrusionVector = OdGeVector3d::kZAxis;
    m_Capped = true;
  }

private:
  OdGeVector3d m_ExtrusionVector = OdGeVector3d::kZAxis;
  bool m_Capped = true;
};

class OdDgBeginRevolutionSolidGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgBeginRevolutionSolidGeometryCacheAction);

public:
  OdDgBeginRevolutionSolidGeometryCacheAction() { setClassValue(18); }
  DG_CACHE_FIELD(XAxis, OdGeVector3d)
  DG_CACHE_FIELD(ZAxis, OdGeVector3d)
  DG_CACHE_FIELD(Center, OdGePoint3d)
  DG_CACHE_FIELD(FirstParameter, double)
  DG_CACHE_FIELD(SecondParameter, double)
  DG_CACHE_FIELD(YAxis, OdGeVector3d)
  DG_CACHE_FIELD(SweepAngle, double)
  bool isCapped() const { return m_Capped; }
  void setCapped(bool on)
  {
    m_Capped = on;
    mark();
  }
  void scaleBy(double factor) override { m_Center.scaleBy(factor); }
  void transformBy(const OdGeMatrix3d& m) override;

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void writePayload(std::vector<OdUInt8>& out) const override;
  void resetFields() override;

private:
  OdGeVector3d m_XAxis = OdGeVector3d::kXAxis;
  OdGeVector3d m_ZAxis = OdGeVector3d::kZAxis;
  OdGePoint3d m_Center;
  double m_FirstParameter = 1.0;
  double m_SecondParameter = 1.0;
  OdGeVector3d m_YAxis = OdGeVector3d::kYAxis;
  double m_SweepAngle = 3.141592653589793;
  bool m_Capped = true;
};

// Type 49: a hatch pattern with geometry of its own. Three points, a
// presence word over the optional pattern values (bit 5: no pattern, bit
// 14: DWG-style lines, bit 2: cross hatch), the values behind a length
// that lets a reader pass values it does not know, then the nested actions
// as records of their own. Only the nested actions move with the element.
class OdDgHatchPatternGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgHatchPatternGeometryCacheAction);

public:
  OdDgHatchPatternGeometryCacheAction() { setClassValue(49); }
  OdUInt32 getPresenceWord() const { return m_presence; }
  bool isBit(int bit) const { return bit >= 0 && bit < 32 && bitOf(m_presence, bit); }
  void setBit(int bit, bool on)
  {
    if (bit < 0 || bit > 31)
      return;
    setBitOf(m_presence, bit, on);
    mark();
  }
  DG_CACHE_FIELD(Point1, OdGePoint3d)
  DG_CACHE_FIELD(Point2, OdGePoint3d)
  DG_CACHE_FIELD(Point3, OdGePoint3d)
#define DG_HATCH_VALUE(Name, Type, Bit)                                                            \
  Type get##Name() const { return m_##Name; }                                                      \
  void set##Name(const Type& value)                                                                \
  {                                                                                                \
    setBit(Bit, true);                                                                             \
    m_##Name = value;                                                                              \
  }
  DG_HATCH_VALUE(FirstSpacing, double, 0)
  DG_HATCH_VALUE(FirstAngle, double, 1)
  DG_HATCH_VALUE(SecondSpacing, double, 2)
  DG_HATCH_VALUE(SecondAngle, double, 3)
  DG_HATCH_VALUE(PatternScale, double, 4)
  DG_HATCH_VALUE(Tolerance, double, 6)
  DG_HATCH_VALUE(LineStyle, OdInt32, 7)
  DG_HATCH_VALUE(LineWeight, OdInt32, 8)
  DG_HATCH_VALUE(LineColor, OdInt32, 9)
  DG_HATCH_VALUE(PatternRotation, OdGeQuaternion, 11)
  DG_HATCH_VALUE(PatternOffset, OdGePoint3d, 12)
  DG_HATCH_VALUE(Bit15First, OdInt32, 15)
  DG_HATCH_VALUE(Bit15Second, OdInt32, 15)
  DG_HATCH_VALUE(Bit13Short, OdInt16, 13)
  DG_HATCH_VALUE(Bit18Short, OdInt16, 18)
  DG_HATCH_VALUE(Bit17Distance, double, 17)
#undef DG_HATCH_VALUE
  OdUInt32 getHatchLineCount() const { return static_cast<OdUInt32>(m_lines.size()); }
  DWGHatchLine getHatchLine(OdUInt32 index) const
  {
    return index < m_lines.size() ? m_lines[index] : DWGHatchLine();
  }
  // Lines are written only while bit 14 is set; adding one does not set it.
  void addHatchLine(const DWGHatchLine& line)
  {
    m_lines.push_back(line);
    mark();
  }
  // Out of range the lists stay as they are.
  void setHatchLine(OdUInt32 index, const DWGHatchLine& line) { setAt(m_lines, index, line); }
  void removeHatchLine(OdUInt32 index) { removeAt(m_lines, index); }
  OdUInt32 getNestedActionCount() const { return static_cast<OdUInt32>(m_nested.size()); }
  OdDgGeometryCacheActionPtr getNestedAction(OdUInt32 index) const;
  void addNestedAction(const OdDgGeometryCacheActionPtr& action);
  void setNestedAction(OdUInt32 index, const OdDgGeometryCacheActionPtr& action) { setAt(m_nested, index, action); }
  void removeNestedAction(OdUInt32 index) { removeAt(m_nested, index); }
#define DG_HATCH_BIT(N)                                                                            \
  bool isBit##N() const { return isBit(N); }                                                       \
  void setBit##N(bool on) { setBit(N, on); }
  DG_HATCH_BIT(0) DG_HATCH_BIT(1) DG_HATCH_BIT(2) DG_HATCH_BIT(3) DG_HATCH_BIT(4) DG_HATCH_BIT(5) DG_HATCH_BIT(6)
  DG_HATCH_BIT(7) DG_HATCH_BIT(8) DG_HATCH_BIT(9) DG_HATCH_BIT(10) DG_HATCH_BIT(11) DG_HATCH_BIT(12) DG_HATCH_BIT(13)
  DG_HATCH_BIT(14) DG_HATCH_BIT(15) DG_HATCH_BIT(16) DG_HATCH_BIT(17) DG_HATCH_BIT(18) DG_HATCH_BIT(19) DG_HATCH_BIT(20)
#undef DG_HATCH_BIT
  void scaleBy(double factor) override;
  void transformBy(const OdGeMatrix3d& m) override;

protected:
  bool parsesPayload() const override { return true; }
  // OdError(eInvalidInput) for hatches nested deeper than any writer makes
  // them: each level reads its nested records on the stack.
  void readPayload(OdByteReader& r) override;
  void writePayload(std::vector<OdUInt8>& out) const override;
  void resetFields() override;

private:
  OdGePoint3d m_Point1, m_Point2, m_Point3 = OdGePoint3d(1, 1, 0);
  OdUInt32 m_presence = 0x400000;
  double m_FirstSpacing = 1.0, m_FirstAngle = 0.0, m_SecondSpacing = 0.0, m_SecondAngle = 1.0;
  double m_PatternScale = 1.0, m_Tolerance = 1e-8;
  OdInt32 m_LineStyle = 0x7FFFFFFF, m_LineWeight = -1, m_LineColor = -1;
  OdGeQuaternion m_PatternRotation;
  OdGePoint3d m_PatternOffset;
  OdInt32 m_Bit15First = 0, m_Bit15Second = 0;
  OdInt16 m_Bit13Short = 0;
  std::vector<DWGHatchLine> m_lines;
  double m_Bit17Distance = 0.0;
  OdInt16 m_Bit18Short = 0;
  OdGeVector3d m_direction = OdGeVector3d::kXAxis;
  OdInt16 m_bit21Short = 0;
  std::vector<OdDgGeometryCacheActionPtr> m_nested;
};

// Type 26: a B-spline curve: order, poles, the whole knot vector and, when
// rational, one weight per pole (the poles stored weighted). Four header
// values the curve does not use are kept to be written back.
class OdDgBSplineCurve3dGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgBSplineCurve3dGeometryCacheAction);

public:
  OdDgBSplineCurve3dGeometryCacheAction() { setClassValue(26); }
  bool isRational() const { return m_rational; }
  void setRational(bool on)
  {
    m_rational = on;
    mark();
  }
  bool isClosed() const { return m_closed; }
  void setClosed(bool on)
  {
    m_closed = on;
    mark();
  }
  OdInt32 getOrder() const { return m_order; }
  void setOrder(OdInt32 order)
  {
    m_order = order;
    mark();
  }
  const std::vector<OdGePoint3d>& getPoles() const { return m_poles; }
  void setPoles(const std::vector<OdGePoint3d>& poles)
  {
    m_poles = poles;
    mark();
  }
  // The knots as the geometry kit holds them, at the cache's knot
  // tolerance of 1e-9.
  const OdGeKnotVector& getKnots() const { return m_knots; }
  void setKnots(const OdGeKnotVector& knots)
  {
    m_knots = knots;
    m_knots.setTolerance(1e-9);
    mark();
  }
  const std::vector<double>& getWeights() const { return m_weights; }
  void setWeights(const std::vector<double>& weights)
  {
    m_weights = weights;
    mark();
  }
  void scaleBy(double factor) override;
  void transformBy(const OdGeMatrix3d& m) override;

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  // OdError(eInvalidIndex) for a rational curve with fewer weights than
  // poles.
  void writePayload(std::vector<OdUInt8>& out) const override;
  // What a payload that did not read leaves: not rational, unlike a new
  // action.
  void resetFields() override;

private:
  OdUInt8 m_headerByte = 0;
  OdInt32 m_headerInt1 = 3;
  bool m_rational = true;
  OdInt16 m_headerShort = 1;
  OdInt32 m_order = 3;
  bool m_closed = false;
  OdInt32 m_headerInt2 = 0;
  std::vector<OdGePoint3d> m_poles;
  OdGeKnotVector m_knots{1e-9};
  std::vector<double> m_weights;
};

// Type 27: a NURBS surface with its boundaries in parameter space, its
// rule-line counts and the flag its element keeps in bit 15 of the
// properties word. The poles are kept unweighted and stored weighted; each
// knot vector is written whole, its count less twice the order. The
// leading word, the option byte and the option flags mean nothing here and
// are written back as they came.
class OdDgBSplineSurfaceGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgBSplineSurfaceGeometryCacheAction);

public:
  OdDgBSplineSurfaceGeometryCacheAction() { setClassValue(27); }
  DG_CACHE_FIELD(PropertyBit15Flag, bool)
  DG_CACHE_FIELD(NumberOfRuleLinesU, OdInt32)
  DG_CACHE_FIELD(NumberOfRuleLinesV, OdInt32)
  DG_CACHE_FIELD(OptionFlag1, bool)
  DG_CACHE_FIELD(OptionFlag2, bool)
  OdUInt32 getBoundaryCount() const { return static_cast<OdUInt32>(m_boundaries.size()); }
  // Boundaries, poles and weights go in and out as shared copies: only a
  // write to an array that is shared copies it.
  void addBoundary(const OdGePoint2dArray& boundary)
  {
    m_boundaries.push_back(boundary);
    mark();
  }
  // Out of range: the output, or the boundaries, stay as they were.
  void getBoundary(OdUInt32 index, OdGePoint2dArray& boundary) const
  {
    if (index < m_boundaries.size())
      boundary = m_boundaries[index];
  }
  void setBoundary(OdUInt32 index, const OdGePoint2dArray& boundary);
  void removeBoundary(OdUInt32 index);
  OdResult getNurbsData(OdUInt8& orderU, OdUInt8& orderV, bool& rational, bool& closedU, bool& closedV,
                        OdInt32& polesU, OdInt32& polesV, OdGePoint3dArray& poles, OdGeDoubleArray& weights,
                        OdGeKnotVector& knotsU, OdGeKnotVector& knotsV) const;
  // eInvalidInput, changing nothing, when the poles, or the weights of a
  // rational surface, are not polesU x polesV; each knot vector is then
  // completed to the whole vector of its direction (periodic ends for a
  // closed direction).
  OdResult setNurbsData(OdUInt8 orderU, OdUInt8 orderV, bool rational, bool closedU, bool closedV, OdInt32 polesU,
                        OdInt32 polesV, const OdGePoint3dArray& poles, const OdGeDoubleArray& weights,
                        const OdGeKnotVector& knotsU, const OdGeKnotVector& knotsV);
  // The poles only: weights, knots and boundaries live in parameter space.
  void scaleBy(double factor) override;
  void transformBy(const OdGeMatrix3d& m) override;

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  // OdError(eInvalidIndex) for a rational surface with fewer weights than
  // poles.
  void writePayload(std::vector<OdUInt8>& out) const override;
  void resetFields() override;

private:
  OdInt32 m_leadingWord = 0;
  bool m_rational = false;
  bool m_OptionFlag1 = false;
  bool m_OptionFlag2 = true;
  OdUInt8 m_optionByte = 0;
  OdInt32 m_orderU = 1;
  bool m_closedU = false;
  OdInt32 m_polesU = 0;
  OdInt32 m_NumberOfRuleLinesU = 10;
  OdInt32 m_orderV = 1;
  bool m_closedV = false;
  OdInt32 m_polesV = 0;
  OdInt32 m_NumberOfRuleLinesV = 1;
  OdGePoint3dArray m_poles;
  OdGeKnotVector m_knotsU{1e-9};
  OdGeKnotVector m_knotsV{1e-9};
  OdGeDoubleArray m_weights;
  bool m_PropertyBit15Flag = false;
  OdArray<OdGePoint2dArray> m_boundaries;
};

// A face of a mesh action: its vertex records in loop order. Copies of a
// face share its records until one of them is changed, so faces handed
// out and stored cost no copy of their vertices.
class OdDgGeometryCacheMeshFace
{
public:
  typedef OdDgMeshVertexData VertexData;
  typedef OdArray<VertexData> VertexArray;
  virtual ~OdDgGeometryCacheMeshFace() = default;
  OdUInt32 getVertexCount() const { return static_cast<OdUInt32>(m_vertices.size()); }
  // A default record out of range.
  VertexData getVertex(OdUInt32 index) const { return index < m_vertices.size() ? m_vertices[index] : VertexData(); }
  void addVertex(const VertexData& vertex) { m_vertices.push_back(vertex); }
  void setVertex(OdUInt32 index, const VertexData& vertex)
  {
    if (index < m_vertices.size())
      m_vertices.setAt(index, vertex);
  }
  void removeVertex(OdUInt32 index)
  {
    if (index < m_vertices.size())
      m_vertices.removeAt(index);
  }
  const VertexArray& vertices() const { return m_vertices; }

private:
  VertexArray m_vertices;
};

// Type 25: a polygon mesh, points and faces of vertex records. Stored
// indexed: 1-based point indices (negative for a hidden edge), tables of
// the distinct normals, texture parameters and colours with index lists
// into them, and a 0 after every face unless all faces have the same
// number of vertices. The edits mark the action; an index out of range
// changes nothing.
class OdDgMeshGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgMeshGeometryCacheAction);

public:
  OdDgMeshGeometryCacheAction() { setClassValue(25); }
  DG_CACHE_FIELD(UseDoubleColors, bool)
  DG_CACHE_FIELD(UseNormals, bool)
  DG_CACHE_FIELD(UseTextureParameters, bool)
  OdUInt32 getFaceCount() const { return static_cast<OdUInt32>(m_faces.size()); }
  // An empty face out of range.
  OdDgGeometryCacheMeshFace getFace(OdUInt32 index) const
  {
    return index < m_faces.size() ? m_faces[index] : OdDgGeometryCacheMeshFace();
  }
  void setFace(OdUInt32 index, const OdDgGeometryCacheMeshFace& face) { setAt(m_faces, index, face); }
  void addFace(const OdDgGeometryCacheMeshFace& face)
  {
    m_faces.push_back(face);
    mark();
  }
  void removeFace(OdUInt32 index) { removeAt(m_faces, index); }
  OdUInt32 getPointCount() const { return static_cast<OdUInt32>(m_points.size()); }
  OdGePoint3d getPoint(OdUInt32 index) const { return index < m_points.size() ? m_points[index] : OdGePoint3d(); }
  void setPoint(OdUInt32 index, const OdGePoint3d& point) { setAt(m_points, index, point); }
  void addPoint(const OdGePoint3d& point)
  {
    m_points.push_back(point);
    mark();
  }
  void removePoint(OdUInt32 index) { removeAt(m_points, index); }
  // The points only: normals keep their directions.
  void scaleBy(double factor) override;
  void transformBy(const OdGeMatrix3d& m) override;

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void writePayload(std::vector<OdUInt8>& out) const override;
  // The faces and points only: a payload whose tables read keeps the
  // flags they gave even when its faces do not.
  void resetFields() override
  {
    m_faces.clear();
    m_points.clear();
  }

private:
  bool m_UseDoubleColors = false;
  bool m_UseNormals = false;
  bool m_UseTextureParameters = false;
  std::vector<OdDgGeometryCacheMeshFace> m_faces;
  std::vector<OdGePoint3d> m_points;
};

#undef DG_CACHE_FIELD

// Type 13: a matrix the geometry after it is placed by, up to its pop
// (type 14, which holds nothing).
class OdDgPushTransformGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgPushTransformGeometryCacheAction);

public:
  OdDgPushTransformGeometryCacheAction() { setClassValue(13); }
  OdGeMatrix3d getTransform() const { return m_transform; }
  void setTransform(const OdGeMatrix3d& m)
  {
    m_transform = m;
    mark();
  }
  void scaleBy(double factor) override { scaleTranslation(m_transform, factor); }

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void writePayload(std::vector<OdUInt8>& out) const override;
  void resetFields() override { m_transform = OdGeMatrix3d(); }

private:
  OdGeMatrix3d m_transform;
};

// Type 34: where the cache of another element (named by a dependency
// linkage of the element) is placed: a whole matrix (a payload of exactly
// 100 bytes), or an origin with an optional rotation.
class OdDgOriginAndRotationGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgOriginAndRotationGeometryCacheAction);

public:
  OdDgOriginAndRotationGeometryCacheAction() { setClassValue(34); }
  OdGePoint3d getOrigin() const { return m_origin; }
  bool hasRotation() const { return m_hasRotation; }
  // w, x, y, z.
  void getRotation(double q[4]) const
  {
    for (int i = 0; i < 4; ++i)
      q[i] = m_rotation[i];
  }
  bool hasTransform() const { return m_hasTransform; }
  OdGeMatrix3d getTransform() const { return m_transform; }
  // The placement: the matrix, or the move to the origin after the
  // rotation whose rows the quaternion gives.
  OdGeMatrix3d placement() const;
  void setOrigin(const OdGePoint3d& origin)
  {
    m_origin = origin;
    mark();
  }
  void setRotation(const double q[4])
  {
    for (int i = 0; i < 4; ++i)
      m_rotation[i] = q[i];
    m_hasRotation = true;
    mark();
  }
  void setHasRotation(bool on)
  {
    m_hasRotation = on;
    mark();
  }
  // The whole matrix wins over the origin and rotation when both are set.
  void setTransform(const OdGeMatrix3d& m)
  {
    m_transform = m;
    m_hasTransform = true;
    mark();
  }
  void setHasTransform(bool on)
  {
    m_hasTransform = on;
    mark();
  }
  void scaleBy(double factor) override;
  // The rotation follows the transformed axes unnormalised: a scaling
  // transform leaves a scaled quaternion.
  void transformBy(const OdGeMatrix3d& m) override;

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void writePayload(std::vector<OdUInt8>& out) const override;
  void resetFields() override;

private:
  OdUInt32 m_lead = 0;
  OdGePoint3d m_origin;
  double m_rotation[4] = {1.0, 0.0, 0.0, 0.0};
  OdGeMatrix3d m_transform;
  bool m_hasRotation = false;
  bool m_hasTransform = false;
};

// Type 41: the start of a section of further data; in its integer form
// (value kind 8) the value is the level of the elements that follow.
class OdDgExtraDataSectionBeginGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgExtraDataSectionBeginGeometryCacheAction);

public:
  OdDgExtraDataSectionBeginGeometryCacheAction() { setClassValue(41); }
  bool isIntegerForm() const { return !m_dataForm; }
  OdUInt32 getIntegerValue() const { return m_value; }
  OdUInt16 getValueKind() const { return m_kind; }
  OdUInt32 getSectionLength() const { return m_sectionLength; }
  // Computed by the cache's writer; the mark stays.
  void setSectionLength(OdUInt32 length) { m_sectionLength = length; }
  void setIntegerValue(OdUInt32 value)
  {
    m_dataForm = false;
    m_kind = 8;
    m_value = value;
    mark();
  }
  bool hasDataBlock() const { return m_dataForm; }
  void setValueKind(OdUInt16 kind)
  {
    m_kind = kind;
    m_dataForm = true;
    mark();
  }
  const std::vector<OdUInt8>& getDataBlock() const { return m_block; }
  void setDataBlock(const std::vector<OdUInt8>& block)
  {
    m_block = block;
    m_dataForm = true;
  }

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void writePayload(std::vector<OdUInt8>& out) const override;
  void resetFields() override;

private:
  bool m_dataForm = false;
  OdUInt32 m_sectionLength = 0;
  OdUInt32 m_tag = 0x59190000;
  OdUInt16 m_kind = 8;
  OdUInt32 m_value = 0;
  std::vector<OdUInt8> m_block;
};

// Type 24: a boundary-representation body with its placement, a flag word
// (bit 0 solid, else surface) and a further value (the body's scale).
class OdDgBrepGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgBrepGeometryCacheAction);

public:
  OdDgBrepGeometryCacheAction() { setClassValue(24); }
  OdGeMatrix3d getTransformation() const { return m_transform; }
  const std::vector<OdUInt8>& getBrepData() const { return m_body; }
  bool isSolid() const { return (m_flags & 1u) != 0; }
  OdUInt32 getFlags() const { return m_flags; }
  double getTrailingValue() const { return m_trailing; }
  void setTransformation(const OdGeMatrix3d& m)
  {
    m_transform = m;
    mark();
  }
  // The body bytes are the modeller's: they are kept, copied and written
  // back, never read here.
  void setBrepData(const std::vector<OdUInt8>& body)
  {
    m_body = body;
    mark();
  }
  // Bit 0 only; the other bits of the word stay.
  void setSolid(bool solid)
  {
    m_flags = solid ? (m_flags | 1u) : (m_flags & ~1u);
    mark();
  }
  void setTrailingValue(double value)
  {
    m_trailing = value;
    mark();
  }
  void scaleBy(double factor) override { scaleTranslation(m_transform, factor); }
  // The body is placed after its own placement.
  void transformBy(const OdGeMatrix3d& m) override
  {
    m_transform = m * m_transform;
    mark();
  }

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void writePayload(std::vector<OdUInt8>& out) const override;
  void resetFields() override
  {
    m_transform = OdGeMatrix3d();
    m_body.clear();
  }

private:
  OdGeMatrix3d m_transform;
  OdUInt32 m_flags = 0;
  std::vector<OdUInt8> m_body;
  double m_trailing = 0.0;
};

// A line-style modifier block: its own flag word and values, and the scale.
struct OdDgLineStyleModifiers
{
  OdUInt32 flags = 0;
  double startWidth = 0.0;
  double endWidth = 0.0;
  double dashScale = 1.0;
  double gapScale = 1.0;
  // The distance phase (flag 0x20) and the fraction phase (flag 0x40).
  double shift = 0.0;
  double fraction = 0.0;
  // Kept to be written back: the rotation (flag 0x200, w x y z) and the
  // component selection (flag 0x800: mode 0 the listed components, else
  // 1, 2 or 3).
  double rotation[4] = {1.0, 0.0, 0.0, 0.0};
  OdInt32 componentMode = 0;
  std::vector<OdUInt32> components;
};

// Type 28: presence word bits 6-15 guard fill type, colour index, fill
// colour, line weight, line style, transparency, extra value, material,
// true colour and line-style modifiers; bits 0-5 are reserved.
class OdDgSetTraitsDataGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgSetTraitsDataGeometryCacheAction);

public:
  OdDgSetTraitsDataGeometryCacheAction() { setClassValue(28); }
  OdUInt16 getPresenceWord() const { return static_cast<OdUInt16>(m_presence); }

// The presence setters are virtual: a value setter sets its bit through
// the object, so that a class derived from the kind sees every change.
#define DG_TRAITS_VALUE(Name, Type, Bit)                                                           \
  virtual bool has##Name() const { return bitOf(m_presence, Bit); }                                \
  virtual void setHas##Name(bool on)                                                               \
  {                                                                                                \
    setBitOf(m_presence, Bit, on);                                                                 \
    mark();                                                                                        \
  }                                                                                                \
  Type get##Name() const { return m_##Name; }                                                      \
  void set##Name(Type value)                                                                       \
  {                                                                                                \
    setHas##Name(true);                                                                            \
    m_##Name = value;                                                                              \
  }
  DG_TRAITS_VALUE(FillType, OdUInt32, 6)
  DG_TRAITS_VALUE(ColorIndex, OdUInt32, 7)
  DG_TRAITS_VALUE(FillColorIndex, OdUInt32, 8)
  DG_TRAITS_VALUE(LineWeight, OdUInt32, 9)
  DG_TRAITS_VALUE(LineStyle, OdInt32, 10)
  DG_TRAITS_VALUE(Transparency, double, 11)
  DG_TRAITS_VALUE(ExtraValue, OdUInt32, 12)
  DG_TRAITS_VALUE(Material, OdUInt64, 13)
  DG_TRAITS_VALUE(TrueColor, OdUInt32, 14)
#undef DG_TRAITS_VALUE
  virtual bool hasLineStyleModifiers() const { return bitOf(m_presence, 15); }
  virtual void setHasLineStyleModifiers(bool on)
  {
    setBitOf(m_presence, 15, on);
    mark();
  }
  void getLineStyleModifiers(OdDgLineStyleModifiers& out) const { out = m_modifiers; }
  void setLineStyleModifiers(const OdDgLineStyleModifiers& modifiers)
  {
    setHasLineStyleModifiers(true);
    m_modifiers = modifiers;
  }
  // The block as the kit's line-type modifiers, and back (which sets bit
  // 15 and marks the action).
  OdGiDgLinetypeModifiers getLineStyleModifiers() const;
  void setLineStyleModifiers(const OdGiDgLinetypeModifiers& modifiers);
  double getLineStyleScale() const { return m_scale; }
  // A scale other than 1 is written in the modifier block (flag 0x1).
  void setLineStyleScale(double scale)
  {
    m_scale = scale;
    if (std::fabs(scale - 1.0) > 1e-10)
    {
      setBitOf(m_presence, 15, true);
      m_modifiers.flags |= 1u;
    }
    mark();
  }

  // The distance phase, and the widths when they are true widths.
  void scaleBy(double factor) override;

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void writePayload(std::vector<OdUInt8>& out) const override;
  void resetFields() override;

private:
  OdUInt32 m_presence = 0;
  OdUInt32 m_FillType = 0;
  OdUInt32 m_ColorIndex = 0;
  OdUInt32 m_FillColorIndex = 0;
  OdUInt32 m_LineWeight = 0;
  OdInt32 m_LineStyle = 0;
  double m_Transparency = 0.0;
  OdUInt32 m_ExtraValue = 0;
  OdUInt64 m_Material = 0;
  OdUInt32 m_TrueColor = 0;
  OdDgLineStyleModifiers m_modifiers;
  double m_scale = 1.0;
};

// Type 40: a content word (bit 0 gradient statement, bit 1 by-level data)
// and a by-level word (bit 0 colour, 1 fill colour, 2 line style, 3 line
// weight follow the level).
class OdDgByLevelOrGradientDataGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgByLevelOrGradientDataGeometryCacheAction);

public:
  OdDgByLevelOrGradientDataGeometryCacheAction() { setClassValue(40); }
#define DG_WORD_FLAG(Get, Set, Word, Bit, Marks)                                                   \
  bool Get() const { return bitOf(Word, Bit); }                                                    \
  void Set(bool on)                                                                                \
  {                                                                                                \
    setBitOf(Word, Bit, on);                                                                       \
    if (Marks)                                                                                     \
      mark();                                                                                      \
  }
  // The items present change what the action writes: the cache is marked.
  // The by-level bits alone only change the bit.
  DG_WORD_FLAG(hasFillItem, setHasFillItem, m_content, 0, true)
  DG_WORD_FLAG(hasByLevelFlags, setHasByLevelFlags, m_content, 1, true)
  DG_WORD_FLAG(isColorByLevel, setColorByLevel, m_byLevel, 0, false)
  DG_WORD_FLAG(isFillColorByLevel, setFillColorByLevel, m_byLevel, 1, false)
  DG_WORD_FLAG(isLineStyleByLevel, setLineStyleByLevel, m_byLevel, 2, false)
  DG_WORD_FLAG(isLineWeightByLevel, setLineWeightByLevel, m_byLevel, 3, false)
  OdUInt32 getByLevelWord() const { return m_byLevel; }
  bool isNoGradient() const { return m_noGradient; }
  // Setting the flag also says that the action carries a gradient statement.
  void setNoGradient(bool on)
  {
    m_noGradient = on;
    if (on)
      setBitOf(m_content, 0, true);
    mark();
  }

  // The gradient of a gradient statement that does not switch gradients
  // off.
  const OdDgGradientFill& getGradient() const { return m_gradient; }
  void setGradient(const OdDgGradientFill& gradient)
  {
    setBitOf(m_content, 0, true);
    m_noGradient = false;
    m_gradient = gradient;
    mark();
  }

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void writePayload(std::vector<OdUInt8>& out) const override;
  void resetFields() override
  {
    m_content = 0;
    m_byLevel = 0;
  }

private:
  OdUInt32 m_content = 0;
  OdUInt32 m_byLevel = 0;
  // A new fill item switches gradients off until a gradient is given.
  bool m_noGradient = true;
  OdDgGradientFill m_gradient;
};

// Type 37: the text with its position, rotation, size, word and font, a
// text flag word and a presence word over the optional values.
class OdDgTextGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgTextGeometryCacheAction);

public:
  OdDgTextGeometryCacheAction() { setClassValue(37); }
#define DG_TEXT_FIXED(Name, Type)                                                                  \
  Type get##Name() const { return m_##Name; }                                                      \
  void set##Name(const Type& value)                                                                \
  {                                                                                                \
    m_##Name = value;                                                                              \
    mark();                                                                                        \
  }
  DG_TEXT_FIXED(Text, OdString)
  DG_TEXT_FIXED(Origin, OdGePoint3d)
  DG_TEXT_FIXED(Rotation, OdGeQuaternion)
  DG_TEXT_FIXED(Width, double)
  DG_TEXT_FIXED(Height, double)
  DG_TEXT_FIXED(ExtraValue, OdUInt32)
  DG_TEXT_FIXED(FontEntryId, OdUInt32)
  DG_TEXT_FIXED(TextFlags, OdUInt32)
#undef DG_TEXT_FIXED
  OdUInt32 getPresenceWord() const { return m_presence; }

// Virtual presence setters, as for the traits action.
#define DG_TEXT_OPTIONAL(Name, Type, Bit)                                                          \
  virtual bool has##Name() const { return bitOf(m_presence, Bit); }                                \
  virtual void setHas##Name(bool on)                                                               \
  {                                                                                                \
    setBitOf(m_presence, Bit, on);                                                                 \
    mark();                                                                                        \
  }                                                                                                \
  Type get##Name() const { return m_##Name; }                                                      \
  void set##Name(const Type& value)                                                                \
  {                                                                                                \
    setHas##Name(true);                                                                            \
    m_##Name = value;                                                                              \
  }
  DG_TEXT_OPTIONAL(SecondFontNumber, OdUInt32, 15)
  DG_TEXT_OPTIONAL(ScriptScale, double, 14)
  DG_TEXT_OPTIONAL(SlantAngle, double, 16)
  DG_TEXT_OPTIONAL(LineWeight, OdUInt32, 19)
  DG_TEXT_OPTIONAL(UnderlineValue1, OdUInt32, 0)
  DG_TEXT_OPTIONAL(UnderlineValue2, OdUInt32, 1)
  DG_TEXT_OPTIONAL(UnderlineValue3, OdUInt32, 2)
  DG_TEXT_OPTIONAL(UnderlineOffset, double, 3)
  DG_TEXT_OPTIONAL(OverlineValue1, OdUInt32, 4)
  DG_TEXT_OPTIONAL(OverlineValue2, OdUInt32, 5)
  DG_TEXT_OPTIONAL(OverlineValue3, OdUInt32, 6)
  DG_TEXT_OPTIONAL(OverlineOffset, double, 7)
  DG_TEXT_OPTIONAL(BackgroundValue2, OdUInt32, 9)
  DG_TEXT_OPTIONAL(BackgroundValue1, OdUInt32, 8)
  DG_TEXT_OPTIONAL(BackgroundValue3, OdUInt32, 10)
  DG_TEXT_OPTIONAL(BackgroundValue4, OdUInt32, 11)
  typedef std::pair<double, double> DoublePair;
  DG_TEXT_OPTIONAL(BackgroundMargins, DoublePair, 12)
  DG_TEXT_OPTIONAL(ValuePair, DoublePair, 18)
  DG_TEXT_OPTIONAL(ScriptKind, bool, 13)
#undef DG_TEXT_OPTIONAL

#define DG_TEXT_FLAG(Name, Bit)                                                                    \
  bool get##Name() const { return bitOf(m_TextFlags, Bit); }                                       \
  void set##Name(bool on)                                                                          \
  {                                                                                                \
    setBitOf(m_TextFlags, Bit, on);                                                                \
    mark();                                                                                        \
  }
  DG_TEXT_FLAG(BackgroundFlag, 0)
  bool isUnderlined() const { return bitOf(m_TextFlags, 1); }
  void setUnderlined(bool on)
  {
    setBitOf(m_TextFlags, 1, on);
    mark();
  }
  DG_TEXT_FLAG(UnderlineSymbologyFlag, 2)
  bool isOverlined() const { return bitOf(m_TextFlags, 3); }
  void setOverlined(bool on)
  {
    setBitOf(m_TextFlags, 3, on);
    mark();
  }
  DG_TEXT_FLAG(OverlineSymbologyFlag, 4)
  DG_TEXT_FLAG(BoldFlag, 5)
  DG_TEXT_FLAG(ItalicFlag, 6)
  DG_TEXT_FLAG(ScriptFlag, 7)
  DG_TEXT_FLAG(TextFlag8, 8)
  DG_TEXT_FLAG(TextFlag9, 9)
  DG_TEXT_FLAG(VerticalFlag, 10)
#undef DG_TEXT_FLAG
#undef DG_WORD_FLAG
  void scaleBy(double factor) override;
  // The sizes follow the longest axis of the transform; the rotation
  // follows the transformed, normalised text axes.
  void transformBy(const OdGeMatrix3d& m) override;

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void writePayload(std::vector<OdUInt8>& out) const override;
  void resetFields() override;
  bool keepsFieldsOnFailure() const override { return true; }

private:
  OdUInt8 m_lead = 1;
  OdString m_Text;
  OdGePoint3d m_Origin;
  OdGeQuaternion m_Rotation;
  double m_Width = 0.0;
  double m_Height = 0.0;
  OdUInt32 m_ExtraValue = 0;
  OdUInt32 m_FontEntryId = 0;
  OdUInt32 m_TextFlags = 0;
  OdUInt32 m_presence = 0;
  OdUInt32 m_SecondFontNumber = 0;
  double m_ScriptScale = 0.0;
  double m_SlantAngle = 0.0;
  OdUInt32 m_LineWeight = 0;
  OdUInt32 m_UnderlineValue1 = 0, m_UnderlineValue2 = 0, m_UnderlineValue3 = 0;
  double m_UnderlineOffset = 0.0;
  OdUInt32 m_OverlineValue1 = 0, m_OverlineValue2 = 0, m_OverlineValue3 = 0;
  double m_OverlineOffset = 0.0;
  OdUInt32 m_BackgroundValue1 = 0, m_BackgroundValue2 = 0, m_BackgroundValue3 = 0, m_BackgroundValue4 = 0;
  DoublePair m_BackgroundMargins{0.0, 0.0};
  DoublePair m_ValuePair{0.0, 0.0};
  bool m_ScriptKind = false;
};

// The member-less geometry-cache actions.
#define DG_EXT_KINDS_UNDER_OdDgGeometryCacheAction ~, 1
#include "extensions/DgExtensionKindRows.h"
#undef DG_EXT_KINDS_UNDER_OdDgGeometryCacheAction
