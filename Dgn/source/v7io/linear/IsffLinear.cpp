#include "v7io/linear/IsffLinear.h"

#include <cmath>
#include <memory>
#include <type_traits>

#include "OdError.h"
#include "v7io/IsffLibrary.h"
#include "v7io/IsffRecordKinds.h"
#include "v7io/linkages/IsffLinkages.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;
// Angles are stored in 1/360000 degree.
constexpr double kUnitsPerRadian = 180.0 / kPi * 360000.0;
constexpr double kQuaternionScale = 2147483647.0;
// Sweeps this small are still sweeps: they keep their sign at this size.
constexpr double kSmallestSweep = 1e-7;

// Bytes of one stored vertex in the reader's dimension.
OdUInt64 vertexBytes(const CIsffInStream& in) { return in.is3d() ? 12 : 8; }

// The count word of a vertex list; a negative one (bit 15 set) lists
// nothing.
int readCount(CIsffInStream& in)
{
  const OdInt16 n = in.readInt16();
  return n < 0 ? -1 : n;
}

// A header word for a record to be written: the type in bits 8-14 and the
// deleted bit set until the writer places it, bits 0-7 of `initial` kept.
OdUInt16 newHeaderWord(OdUInt16 initial, OdUInt16 type)
{
  return static_cast<OdUInt16>(0x8000 | ((type & 0x7F) << 8) | (initial & 0x00FF));
}

} // namespace

// ---------------------------------------------------------------------------
// CIsffShape, CIsffLine

CIsffShape::CIsffShape(OdUInt16 type, int count)
{
  setHeaderWord(static_cast<OdUInt16>((headerWord() & ~0x7F00) | ((type & 0x7F) << 8)));
  setNumPoints(count);
}

const OdGePoint3d& CIsffShape::getPoint(OdUInt32 index) const
{
  if (index >= m_vertices.size())
    throw OdError_InvalidIndex();
  return m_vertices[index];
}

void CIsffShape::setPoint(OdUInt32 index, const OdGePoint3d& point)
{
  if (index >= m_vertices.size())
    throw OdError_InvalidIndex();
  m_vertices[index] = point;
}

void CIsffShape::setNumPoints(int count)
{
  const unsigned n = count < 0 ? 0u : static_cast<unsigned>(count);
  // Room for exactly the count: a list grown by its step of eight holds up
  // to seven unused vertices, and a large file's records are all held at
  // once.
  m_vertices.reserve(n);
  m_vertices.resize(n, OdGePoint3d(0.0, 0.0, 0.0));
}

CIsffLine::CIsffLine() { setNumPoints(2); }

// ---------------------------------------------------------------------------
// CIsffArc

CIsffArc::CIsffArc(OdUInt16 type) { setHeaderWord(newHeaderWord(headerWord(), type)); }

OdGePoint3d CIsffArc::getPointAtAngle(double angle) const
{
  const double a = m_primary, b = m_secondary;
  const double t = std::atan2(a * std::sin(angle), b * std::cos(angle));
  const double u = a * std::cos(t), v = b * std::sin(t);
  const double phi = std::atan2(m_rotation[1][0], m_rotation[1][1]);
  return OdGePoint3d(m_origin.x + u * std::cos(phi) - v * std::sin(phi),
                     m_origin.y + u * std::sin(phi) + v * std::cos(phi), m_origin.z);
}

double CIsffArc::getStartAngle() const { return m_start / kUnitsPerRadian; }

double CIsffArc::getSweepAngle() const
{
  const double magnitude = static_cast<double>(m_sweep & 0x7FFFFFFFu);
  double sweep = ((m_sweep & 0x80000000u) ? -magnitude : magnitude) / kUnitsPerRadian;
  if (sweep != 0.0 && std::fabs(sweep) <= kSmallestSweep)
    sweep = sweep < 0.0 ? -kSmallestSweep : kSmallestSweep;
  return sweep;
}

void CIsffArc::setRotation(const OdGeMatrix3d& rotation)
{
  m_rotation = OdGeMatrix3d();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      m_rotation[r][c] = rotation[r][c];
}

namespace
{
// Radians as stored units, truncated to 32 bits (values beyond the range
// saturate instead of wrapping).
OdInt64 storedUnits(double radians)
{
  const double units = std::trunc(radians * kUnitsPerRadian);
  if (!(units == units))
    return 0;
  if (units >= 2147483647.0)
    return 2147483647;
  if (units <= -2147483648.0)
    return -2147483647 - 1;
  return static_cast<OdInt64>(units);
}
} // namespace

void CIsffArc::setStartAngle(double angle) { m_start = static_cast<OdInt32>(storedUnits(angle)); }

void CIsffArc::setSweepAngle(double angle)
{
  const OdInt64 units = storedUnits(angle);
  const OdUInt64 magnitude = static_cast<OdUInt64>(units < 0 ? -units : units) & 0x7FFFFFFFu;
  m_sweep = static_cast<OdUInt32>(magnitude) | (units < 0 ? 0x80000000u : 0u);
}

// ---------------------------------------------------------------------------
// Reading

CIsffInStream& readRotation(CIsffInStream& in, OdGeMatrix3d& rotation)
{
  rotation = OdGeMatrix3d();
  if (!in.is3d())
  {
    OdInt32 units = 0;
    in.readInt32(units);
    const double a = units / kUnitsPerRadian;
    rotation[0][0] = std::cos(a);
    rotation[0][1] = -std::sin(a);
    rotation[1][0] = std::sin(a);
    rotation[1][1] = std::cos(a);
    return in;
  }
  OdInt32 q[4] = {0, 0, 0, 0};
  for (OdInt32& v : q)
    in.readInt32(v);
  CIsffInStream::quaternionToMatrix(rotation, q[0] / kQuaternionScale, q[1] / kQuaternionScale,
                                    q[2] / kQuaternionScale, q[3] / kQuaternionScale);
  return in;
}

CIsffInStream& readDoublePoint(CIsffInStream& in, OdGePoint3d& point)
{
  double x = 0.0, y = 0.0, z = 0.0;
  in.readDFloat(x).readDFloat(y);
  if (in.is3d())
    in.readDFloat(z);
  point.set(x / in.divisor(), y / in.divisor(), z / in.divisor());
  return in;
}

CIsffInStream& readLine(CIsffInStream& in, CIsffLine* record)
{
  in.readDisplayHeader(record);
  IsffPoint3dArray& v = record->vertices();
  record->setNumPoints(2);
  v[0] = in.readPoint();
  v[1] = in.readPoint();
  addVertexDeltas(record->getAttributes(), v.asArrayPtr(), 2);
  return in;
}

CIsffInStream& readLineString(CIsffInStream& in, CIsffShape* record)
{
  in.readDisplayHeader(record);
  IsffPoint3dArray& v = record->vertices();
  v.clear();
  const int n = readCount(in);
  if (n <= 0)
    return in;
  in.requireCount(static_cast<OdUInt64>(n), vertexBytes(in));
  record->setNumPoints(n);
  // One pointer for the whole list: each indexed write would ask again
  // whether the array is shared.
  OdGePoint3d* points = v.asArrayPtr();
  for (int i = 0; i < n; ++i)
    points[i] = in.readPoint();
  addVertexDeltas(record->getAttributes(), points, n);
  return in;
}

namespace
{
// The two point strings differ only in how a vertex and an orientation are
// kept: 2D one matrix of the four stored values, 3D one quaternion of them in
// reverse order.
OdGePoint2d readVertex(CIsffInStream& in, const CIsffPointString2d*) { return in.readPoint2d(); }
OdGePoint3d readVertex(CIsffInStream& in, const CIsffPointString3d*) { return in.readPoint3d(); }

OdGeMatrix2d orientationOf(const OdInt32 (&q)[4], const CIsffPointString2d*)
{
  OdGeMatrix2d m;
  m[0][0] = q[0];
  m[0][1] = q[1];
  m[1][0] = q[2];
  m[1][1] = q[3];
  return m;
}
OdGeQuaternion orientationOf(const OdInt32 (&q)[4], const CIsffPointString3d*)
{
  return OdGeQuaternion(q[3], q[2], q[1], q[0]);
}

template <class Record> CIsffInStream& readPointString(CIsffInStream& in, Record* record)
{
  in.readDisplayHeader(record);
  record->vertices().clear();
  record->orientations().clear();
  const int n = readCount(in);
  if (n <= 0)
    return in;
  // Each vertex brings its orientation of four int32 values.
  in.requireCount(static_cast<OdUInt64>(n), vertexBytes(in) + 16);
  record->vertices().resize(static_cast<unsigned>(n));
  for (unsigned i = 0; i < static_cast<unsigned>(n); ++i)
    record->vertices()[i] = readVertex(in, record);
  typedef typename std::decay<decltype(record->orientations()[0])>::type Orientation;
  record->orientations().resize(static_cast<unsigned>(n), Orientation());
  for (unsigned i = 0; i < static_cast<unsigned>(n); ++i)
  {
    OdInt32 q[4] = {0, 0, 0, 0};
    for (OdInt32& value : q)
      in.readInt32(value);
    record->orientations()[i] = orientationOf(q, record);
  }
  return in;
}
} // namespace

CIsffInStream& readPointString2d(CIsffInStream& in, CIsffPointString2d* record) { return readPointString(in, record); }

CIsffInStream& readPointString3d(CIsffInStream& in, CIsffPointString3d* record) { return readPointString(in, record); }

CIsffInStream& readEllipse(CIsffInStream& in, CIsffArc* record)
{
  in.readDisplayHeader(record);
  if (record->getType() == 16)
  {
    OdInt32 start = 0;
    OdUInt32 sweep = 0;
    in.readInt32(start).readUInt32(sweep);
    record->setStoredAngles(start, sweep);
  }
  double primary = 0.0, secondary = 0.0;
  in.readDFloat(primary).readDFloat(secondary);
  OdGeMatrix3d rotation;
  readRotation(in, rotation);
  OdGePoint3d origin;
  readDoublePoint(in, origin);
  record->setPrimaryAxis(primary / in.divisor());
  record->setSecondaryAxis(secondary / in.divisor());
  record->setRotation(rotation);
  addVertexDeltas(record->getAttributes(), &origin, 1);
  record->setOrigin(origin);
  return in;
}

CIsffInStream& readComplexHeader(CIsffInStream& in, CIsffComplexShape* record)
{
  in.readDisplayHeader(record);
  // The total length of the components is not needed: each component is
  // found from its own header.
  in.readWord();
  const OdUInt16 components = in.readWord();
  I_dgLibraryImpl::readRecords(in, -1, record, components, nullptr, false);
  return in;
}

// ---------------------------------------------------------------------------
// The kinds' rows (IsffRecordKinds.def). The makers build records as the
// writer asks for them: lines and line strings with two vertices, shapes
// and curves with none.

CRecHeader* odIsffNewLine()
{
  CIsffLine* line = new CIsffLine();
  line->setHeaderWord(static_cast<OdUInt16>((line->headerWord() & ~0x7F00) | (3 << 8)));
  return line;
}
CRecHeader* odIsffReadLine(IsffReadStep& step)
{
  std::unique_ptr<CIsffLine> record(new CIsffLine());
  record->setHeaderWord(step.headerWord);
  readLine(step.in, record.get());
  return record.release();
}

#define ISFF_SHAPE_KIND(Tag, Type, Count)                                                         \
  CRecHeader* odIsffNew##Tag() { return new CIsffShape(Type, Count); }                            \
  CRecHeader* odIsffRead##Tag(IsffReadStep& step)                                                 \
  {                                                                                               \
    std::unique_ptr<CIsffShape> record(new CIsffShape());                                         \
    record->setHeaderWord(step.headerWord);                                                       \
    readLineString(step.in, record.get());                                                        \
    return record.release();                                                                      \
  }
ISFF_SHAPE_KIND(LineString, 4, 2)
ISFF_SHAPE_KIND(Shape, 6, 0)
ISFF_SHAPE_KIND(Curve, 11, 0)
#undef ISFF_SHAPE_KIND

#define ISFF_ARC_KIND(Tag, Type)                                                                  \
  CRecHeader* odIsffNew##Tag() { return new CIsffArc(Type); }                                     \
  CRecHeader* odIsffRead##Tag(IsffReadStep& step)                                                 \
  {                                                                                               \
    std::unique_ptr<CIsffArc> record(new CIsffArc());                                             \
    record->setHeaderWord(step.headerWord);                                                       \
    readEllipse(step.in, record.get());                                                           \
    return record.release();                                                                      \
  }
ISFF_ARC_KIND(Ellipse, 15)
ISFF_ARC_KIND(Arc, 16)
#undef ISFF_ARC_KIND

// The reader's dimension decides the class of a point string.
CRecHeader* odIsffNewPointString() { return new CIsffPointString2d(); }
CRecHeader* odIsffReadPointString(IsffReadStep& step)
{
  if (step.in.is3d())
  {
    std::unique_ptr<CIsffPointString3d> record(new CIsffPointString3d());
    record->setHeaderWord(step.headerWord);
    readPointString3d(step.in, record.get());
    return record.release();
  }
  std::unique_ptr<CIsffPointString2d> record(new CIsffPointString2d());
  record->setHeaderWord(step.headerWord);
  readPointString2d(step.in, record.get());
  return record.release();
}

// The dispatcher gives complex chains and shapes their empty database
// linkage when the file gives them none.
#define ISFF_COMPLEX_KIND(Tag, Type)                                                              \
  CRecHeader* odIsffNew##Tag()                                                                    \
  {                                                                                               \
    CIsffComplexShape* record = new CIsffComplexShape();                                          \
    record->setHeaderWord(newHeaderWord(record->headerWord(), Type));                             \
    return record;                                                                                \
  }                                                                                               \
  CRecHeader* odIsffRead##Tag(IsffReadStep& step)                                                 \
  {                                                                                               \
    std::unique_ptr<CIsffComplexShape> record(new CIsffComplexShape());                           \
    record->setHeaderWord(step.headerWord);                                                       \
    readComplexHeader(step.in, record.get());                                                     \
    return record.release();                                                                      \
  }
ISFF_COMPLEX_KIND(ComplexChain, 12)
ISFF_COMPLEX_KIND(ComplexShape, 14)
#undef ISFF_COMPLEX_KIND
