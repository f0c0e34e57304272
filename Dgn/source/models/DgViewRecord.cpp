/*
 * Converts a view between its stored bytes and three forms in memory: the stored fields, a camera
 * block that counts only while the camera is on, and cached parameters in the drawing system's
 * terms. Reading derives the camera from the fields; camera setters change the block alone and
 * mark it, and writeFields or switching the camera off stores it back. The parameters are computed
 * on demand after a change marks them dirty, and commitViewParameters carries edits of them back
 * into the fields or the camera. Calls made in the wrong camera state throw eNotApplicable, while
 * refused plain values return 5.
 */
#include "models/DgViewRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "OdByteReader.h"
#include "OdError.h"
#include "record/DgRecordBytes.h"

namespace
{
// Subnormal, infinite and not-a-number values read as 0.0. A zero keeps
// its sign: files hold -0.0 in views, and the record must write back the
// bytes it read.
double filerDouble(OdByteReader& in)
{
  const OdUInt64 bits = in.readU64();
  const OdUInt64 exponent = (bits >> 52) & 0x7FF;
  // Zero has to be told apart first, because its exponent is 0 like that of a subnormal value. The
  // sign bit is masked off so that -0.0 counts as zero too.
  const bool zero = (bits & 0x7FFFFFFFFFFFFFFFULL) == 0;
  if (!zero && (exponent == 0 || exponent == 0x7FF))
    return 0.0;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

typedef std::array<double, 3> Vec;

// Multiplies by the matrix row by row, which takes a world vector to view axes: x to the right, y
// up, z toward the eye.
Vec rotate(const std::array<double, 9>& r, const Vec& v)
{
  return {{r[0] * v[0] + r[1] * v[1] + r[2] * v[2], r[3] * v[0] + r[4] * v[1] + r[5] * v[2],
           r[6] * v[0] + r[7] * v[1] + r[8] * v[2]}};
}

// Multiplies by the transpose. This undoes rotate only while the rows are perpendicular unit
// vectors.
Vec rotateBack(const std::array<double, 9>& r, const Vec& v)
{
  return {{r[0] * v[0] + r[3] * v[1] + r[6] * v[2], r[1] * v[0] + r[4] * v[1] + r[7] * v[2],
           r[2] * v[0] + r[5] * v[1] + r[8] * v[2]}};
}

Vec cross(const Vec& a, const Vec& b)
{
  return {{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}};
}

double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double length(const Vec& a) { return std::sqrt(dot(a, a)); }

Vec normalised(const Vec& a)
{
  const double l = length(a);
  // A zero vector comes back unchanged, so callers that need a direction test the length
  // themselves.
  return l > 0.0 ? Vec{{a[0] / l, a[1] / l, a[2] / l}} : a;
}

std::array<double, 9> transposed(const std::array<double, 9>& r)
{
  return {{r[0], r[3], r[6], r[1], r[4], r[7], r[2], r[5], r[8]}};
}

// The stretch of the distances along the line through the centre of the
// camera's rectangle.
double stretch(const OdDgViewCamera& c)
{
  // With the centre at (3, 0) and a focal length of 4 the ratio is 0.75 and the result 1.25; a
  // centred rectangle gives 1.
  const double cx = (c.rectangle[0] + c.rectangle[2]) * 0.5;
  const double cy = (c.rectangle[1] + c.rectangle[3]) * 0.5;
  const double ratio = std::sqrt(cx * cx + cy * cy) / c.focalLength;
  return std::sqrt(1.0 + ratio * ratio);
}

void put(OdDgViewBytes& out, OdUInt64 v, int n)
{
  OdDgRecordFields::putWord(out, v, n);
}

void putDouble(OdDgViewBytes& out, double d)
{
  OdDgRecordFields::putDouble(out, d);
}
} // namespace

void CDGView::readFields(const OdUInt8* data, std::size_t size)
{
  if (!data || size < kFieldsSize)
    throw OdError(eEndOfFile);
  OdByteReader in(data, kFieldsSize);
  CDGView v;  // read whole before the record changes
  v.m_dataWord = in.readU32();
  for (auto& d : v.m_rotation)
    d = filerDouble(in);
  for (auto& d : v.m_screenFraction)
    d = filerDouble(in);
  for (auto& d : v.m_origin)
    d = filerDouble(in);
  for (auto& d : v.m_delta)
    d = filerDouble(in);
  for (auto& d : v.m_cameraPosition)
    d = filerDouble(in);
  v.m_lensAngle = filerDouble(in);
  v.m_focalLength = filerDouble(in);
  v.m_viewDistance = filerDouble(in);
  for (auto& w : v.m_window)
    w = in.readU16();
  v.m_flags1 = in.readU32();
  v.m_flags2 = in.readU32();
  v.m_dataValue = in.readU32();
  v.m_dataShort = in.readI16();
  v.m_openState = in.readI16();
  v.m_viewIndex = in.readU16();
  v.m_dataShort2 = in.readI16();
  v.m_modelIndex = in.readI32();
  v.m_backgroundColor = in.readU32();
  for (auto& w : v.m_dataWords)
    w = in.readU32();
  v.m_parametersDirty = true;
  // The camera is derived on the local copy, so fields and camera replace the old ones together.
  if (v.isCameraOn())
    v.deriveCameraData();
  *this = v;
}

void CDGView::readRecord(const OdDgViewBytes& record)
{
  if (record.size() < kFieldsAt)
    throw OdError(eEndOfFile);
  readFields(record.data() + kFieldsAt, record.size() - kFieldsAt);
}

OdDgViewBytes CDGView::writeFields()
{
  // Pending camera changes live only in the camera block, so they must reach the fields before any
  // byte is put out. This is why writing is not const.
  if (isCameraOn() && m_cameraChanged)
    storeCameraData();
  OdDgViewBytes out;
  out.reserve(kFieldsSize);
  put(out, m_dataWord, 4);
  for (double d : m_rotation)
    putDouble(out, d);
  for (double d : m_screenFraction)
    putDouble(out, d);
  for (double d : m_origin)
    putDouble(out, d);
  for (double d : m_delta)
    putDouble(out, d);
  for (double d : m_cameraPosition)
    putDouble(out, d);
  putDouble(out, m_lensAngle);
  putDouble(out, m_focalLength);
  putDouble(out, m_viewDistance);
  for (OdUInt16 w : m_window)
    put(out, w, 2);
  put(out, m_flags1, 4);
  put(out, m_flags2, 4);
  put(out, m_dataValue, 4);
  put(out, static_cast<OdUInt16>(m_dataShort), 2);
  put(out, static_cast<OdUInt16>(m_openState), 2);
  put(out, m_viewIndex, 2);
  put(out, static_cast<OdUInt16>(m_dataShort2), 2);
  put(out, static_cast<OdUInt32>(m_modelIndex), 4);
  put(out, m_backgroundColor, 4);
  for (OdUInt32 w : m_dataWords)
    put(out, w, 4);
  return out;
}

int CDGView::setIndex(OdUInt16 index)
{
  // 0xFFFF is accepted beside 0 to 7; CDGViewGroup::modelIndexOf passes over views that carry it.
  if (index != 0xFFFF && index > 7)
    return 5;
  m_viewIndex = index;
  return 0;
}

// The flag bit and the open state are two stored traces of the same switch and are kept equal
// here.
void CDGView::setViewOn(bool on)
{
  m_flags1 = on ? (m_flags1 | kViewOnBit) : (m_flags1 & ~kViewOnBit);
  m_openState = on ? 1 : 0;
}

int CDGView::setViewDistanceValue(double v)
{
  // Written as a negated comparison so that a not-a-number is refused along with zero and negative
  // values.
  if (!(v > 0.0))
    return 5;
  m_viewDistance = v;
  return 0;
}

void CDGView::setFlag1Bit(int bit, bool on)
{
  if (bit < 0 || bit > 31)
    return;
  // Goes through setViewOn so that the open state follows the bit.
  if (bit == 7)
  {
    setViewOn(on);
    return;
  }
  m_flags1 = on ? (m_flags1 | (1u << bit)) : (m_flags1 & ~(1u << bit));
  if (bit == 22)
    m_parametersDirty = true;
}

void CDGView::setFlag2Bit(int bit, bool on)
{
  if (bit < 0 || bit > 31)
    return;
  m_flags2 = on ? (m_flags2 | (1u << bit)) : (m_flags2 & ~(1u << bit));
  if (bit == 11 || bit == 18 || bit == 19)
    m_parametersDirty = true;
}

void CDGView::setFlag1Bits(OdUInt32 mask, OdUInt32 values)
{
  for (int bit = 0; bit < 32; ++bit)
    if ((mask & (1u << bit)) != 0)
    {
      const bool on = (values & (1u << bit)) != 0;
      // The camera switch needs more than its bit: setCameraOn also derives the camera block or
      // stores it back.
      if (bit == 22)
        setCameraOn(on);
      else
        setFlag1Bit(bit, on);
    }
}

void CDGView::setFlag2Bits(OdUInt32 mask, OdUInt32 values)
{
  for (int bit = 0; bit < 32; ++bit)
    if ((mask & (1u << bit)) != 0)
      setFlag2Bit(bit, (values & (1u << bit)) != 0);
}

void CDGView::setRenderMode(OdUInt32 mode)
{
  // The mode fills the six bits 23 to 28 and the other flags stay. Higher bits of `mode` are
  // dropped, so 64 is stored as 0.
  m_flags1 = (m_flags1 & ~(0x3Fu << 23)) | ((mode & 0x3Fu) << 23);
  m_parametersDirty = true;
}

std::array<OdInt64, 4> CDGView::getDeviceRectangle() const
{
  // The second and fourth values change places. The setter makes the same exchange, so a rectangle
  // comes back as it was given, as long as each value fits 16 bits.
  return {{m_window[0], m_window[3], m_window[2], m_window[1]}};
}

void CDGView::setDeviceRectangle(const std::array<OdInt64, 4>& r)
{
  m_window = {{static_cast<OdUInt16>(r[0]), static_cast<OdUInt16>(r[3]), static_cast<OdUInt16>(r[2]),
               static_cast<OdUInt16>(r[1])}};
  m_parametersDirty = true;
}

// Turns the stored volume, a corner plus a size in view axes, into a rectangle and clip distances
// as seen from the camera. With no rotation, the camera at the origin, the corner at (-1, -1, -10)
// and the size (2, 2, 8), the rectangle is -1, -1, 1, 1, the back distance 10 and the front
// distance 10 - 8 = 2.
void CDGView::deriveCameraData()
{
  OdDgViewCamera& c = m_camera;
  c.position = m_cameraPosition;
  c.rotation = m_rotation;
  c.lensAngle = m_lensAngle;
  c.focalLength = m_focalLength;
  // A stored focal length of zero is replaced by one taken from the lens angle, in the camera
  // block only. The stored field keeps its zero until storeCameraData runs.
  if (m_focalLength == 0.0 && c.lensAngle != 0.0)
    c.focalLength = 5.8 / std::tan(c.lensAngle * 0.5);
  const Vec d = rotate(c.rotation, {{m_origin[0] - c.position[0], m_origin[1] - c.position[1],
                                    m_origin[2] - c.position[2]}});
  c.rectangle = {{d[0], d[1], d[0] + m_delta[0], d[1] + m_delta[1]}};
  const double s = stretch(c);
  // The eye looks along negative z, so a corner in front of it has a negative depth and its
  // distance is the depth with the sign turned.
  c.backClip = d[2] < 0.0 ? -d[2] : -d[2] / s;
  c.frontClip = (-d[2] - m_delta[2] < -d[2]) ? -d[2] - m_delta[2] : m_delta[2] / s;
  // The block now says what the fields say, so nothing is waiting to be stored. A caller that
  // wants it stored must set the flag after this call.
  m_cameraChanged = false;
}

// The way back from deriveCameraData: a back distance of 10 and a front distance of 2 give a depth
// of 8 and a corner at z = -10 from the camera, which is then turned to world axes and moved by
// the camera position.
void CDGView::storeCameraData()
{
  const OdDgViewCamera& c = m_camera;
  m_cameraPosition = c.position;
  m_rotation = c.rotation;
  m_focalLength = c.focalLength;
  // A lens angle of zero stands for one not given and is worked out from the focal length.
  m_lensAngle = c.lensAngle == 0.0 ? 2.0 * std::atan(5.8 / c.focalLength) : c.lensAngle;
  const double s = stretch(c);
  const double width = c.rectangle[2] - c.rectangle[0], height = c.rectangle[3] - c.rectangle[1];
  double z0;
  // Distances in the usual order, with the front not behind the eye, are stored as they are.
  // Others are multiplied by the stretch, against the divisions in deriveCameraData.
  if (c.backClip - c.frontClip > 0.0 && c.frontClip >= 0.0)
  {
    m_delta = {{width, height, c.backClip - c.frontClip}};
    z0 = -c.backClip;
  }
  else
  {
    m_delta = {{width, height, c.frontClip * s}};
    z0 = -c.backClip * s;
  }
  const Vec o = rotateBack(c.rotation, {{c.rectangle[0], c.rectangle[1], z0}});
  m_origin = {{c.position[0] + o[0], c.position[1] + o[1], c.position[2] + o[2]}};
  m_cameraChanged = false;
}

void CDGView::setCameraOn(bool on)
{
  if (on == isCameraOn())
    return;
  if (on)
  {
    m_flags1 |= kCameraOnBit;
    // Fills the block from the fields, so a camera left over from an earlier time it was on is not
    // taken up again.
    deriveCameraData();
  }
  else
  {
    // A camera that nobody changed leaves the stored fields as they were
    // read, except that a zero focal length keeps the one its lens angle
    // gave the camera.
    if (m_cameraChanged || m_camera.focalLength != m_focalLength)
      storeCameraData();
    m_flags1 &= ~kCameraOnBit;
  }
  m_parametersDirty = true;
}

const OdDgViewCamera& CDGView::getCamera() const
{
  if (!isCameraOn())
    throw OdError(eNotApplicable);
  return m_camera;
}

// The fields do not follow at once; m_cameraChanged has the block stored when the record is
// written or the camera goes off.
void CDGView::setCamera(const OdDgViewCamera& camera)
{
  if (!isCameraOn())
    throw OdError(eNotApplicable);
  m_camera = camera;
  m_cameraChanged = true;
  m_parametersDirty = true;
}

void CDGView::getOrthographyVisibleBox(std::array<double, 3>& minimum, std::array<double, 3>& maximum) const
{
  if (isCameraOn())
    throw OdError(eNotApplicable);
  // The box is in view axes: the stored corner turned into them, plus the size, which is kept in
  // view axes already.
  minimum = rotate(m_rotation, m_origin);
  for (int i = 0; i < 3; ++i)
    maximum[i] = minimum[i] + m_delta[i];
}

void CDGView::setOrthographyVisibleBox(const std::array<double, 3>& minimum, const std::array<double, 3>& maximum)
{
  if (isCameraOn())
    throw OdError(eNotApplicable);
  m_origin = rotateBack(m_rotation, minimum);
  for (int i = 0; i < 3; ++i)
    m_delta[i] = maximum[i] - minimum[i];
  m_parametersDirty = true;
}

// Distances run from the eye's depth down the view axis. With the eye at depth 10 and the box from
// 2 to 6, the front is at 10 - 6 = 4 and the back at 10 - 2 = 8.
double CDGView::getOrthographyFrontClippingDistance() const
{
  std::array<double, 3> lo, hi;
  getOrthographyVisibleBox(lo, hi);
  const double e = rotate(m_rotation, m_cameraPosition)[2];
  const double a = e - hi[2], b = e - lo[2];
  // For a box of positive depth the first value is the smaller one anyway. The choice matters for
  // a stored negative depth that lies wholly behind the eye: eye 0, low 6 and high 2 give -6 in
  // front and -2 at the back.
  return (a < 0.0 && b < 0.0) ? std::min(a, b) : a;
}

double CDGView::getOrthographyBackClippingDistance() const
{
  std::array<double, 3> lo, hi;
  getOrthographyVisibleBox(lo, hi);
  const double e = rotate(m_rotation, m_cameraPosition)[2];
  const double a = e - hi[2], b = e - lo[2];
  return (a < 0.0 && b < 0.0) ? std::max(a, b) : b;
}

// Moves only the low side of the box. With the eye at depth 10 and the front at distance 4, a
// value of 8 puts the low side at 2, while 3 is raised to 4 and leaves a box without depth.
void CDGView::setOrthographyBackClippingDistance(double v)
{
  std::array<double, 3> lo, hi;
  getOrthographyVisibleBox(lo, hi);
  const double e = rotate(m_rotation, m_cameraPosition)[2];
  const double a = e - hi[2];
  // The back plane never comes in front of the front plane.
  lo[2] = e - std::max(a, v);
  setOrthographyVisibleBox(lo, hi);
}

void CDGView::setOrthographyFrontClippingDistance(double v)
{
  std::array<double, 3> lo, hi;
  getOrthographyVisibleBox(lo, hi);
  const double e = rotate(m_rotation, m_cameraPosition)[2];
  const double b = e - lo[2];
  // A front distance beyond the back plane is held to it, so the box does not turn inside out.
  hi[2] = e - std::min(b, v);
  setOrthographyVisibleBox(lo, hi);
}

// Maps the stored mode to the drawing system's mode. Stored 5 gives 3, or 5 with the wireframe
// switch; stored 6 and 7 give 4, or 6 with it. commitViewParameters holds the way back, and the
// two must be changed together.
OdUInt32 CDGView::renderModeFor(OdUInt32 m, bool wireframe)
{
  switch (m)
  {
  case 2: return 1;
  case 3:
  case 4: return 2;
  case 5: return wireframe ? 5 : 3;
  case 6:
  case 7: return wireframe ? 6 : 4;
  default: return 0;
  }
}

// Measures the angle from `v` to a reference direction across the axis, counterclockwise about it,
// from 0 to a full turn. About (0, 0, 1) the reference is (1, 0, 0), so (0, -1, 0) gives a quarter
// turn and (0, 1, 0) three quarters.
double CDGView::twistAbout(const std::array<double, 3>& v, const std::array<double, 3>& axis)
{
  const Vec n = normalised(axis);
  // The reference is Y crossed with the axis when the axis is close to Z, otherwise Z crossed with
  // it, as Z and an axis near it would give almost no length.
  Vec r = (std::fabs(n[0]) < 1.0 / 64 && std::fabs(n[1]) < 1.0 / 64) ? Vec{{n[2], 0.0, -n[0]}}
                                                                     : Vec{{-n[1], n[0], 0.0}};
  if (length(v) < 1e-10 || length(r) < 1e-10)
    return 0.0;
  const Vec a = normalised(v);
  r = normalised(r);
  const Vec c = cross(a, r);
  // The arc tangent yields only 0 to half a turn; the side on which the cross product lies decides
  // whether the angle is taken from the full turn.
  double angle = std::atan2(length(c), dot(a, r));
  if (dot(c, n) < -1e-10)
    angle = 2.0 * 3.14159265358979323846 - angle;
  return angle;
}

void CDGView::computeViewParameters()
{
  OdDgViewParameters p;
  p.perspective = isCameraOn();
  p.renderMode = renderModeFor(getRenderMode(), getFlag2Bit(13));
  if (p.perspective)
  {
    const OdDgViewCamera& c = m_camera;
    // The rotation goes from world to view, so its transpose brings the view's own axes out as
    // world vectors.
    const std::array<double, 9> m = transposed(c.rotation);
    p.upVector = rotate(m, {{0, 1, 0}});
    p.direction = rotate(m, {{0, 0, 1}});
    const double left = c.rectangle[0], bottom = c.rectangle[1], right = c.rectangle[2], top = c.rectangle[3];
    p.fieldWidth = right - left;
    p.fieldHeight = top - bottom;
    // The lens length in millimetres that shows the field on a 36 by 24 frame; the tighter side
    // decides. A focal length of 2 with a field of 1.44 by 0.96 gives 50.
    p.lensLength = 1000.0 * std::min(c.focalLength * 0.036 / p.fieldWidth, c.focalLength * 0.024 / p.fieldHeight);
    // The window corners express how far the rectangle is off centre, with the farther side pinned
    // to 1 or 0. From -1 to 3, the upper corner is 1 and the lower 1 - 2 * 3 / 4 = -0.5; from -1
    // to 1 they are 0 and 1.
    if (std::fabs(right) > std::fabs(left))
    {
      p.upperRight[0] = 1.0;
      p.lowerLeft[0] = 1.0 - 2.0 * right / p.fieldWidth;
    }
    else
    {
      p.lowerLeft[0] = 0.0;
      p.upperRight[0] = -2.0 * left / p.fieldWidth;
    }
    if (std::fabs(top) > std::fabs(bottom))
    {
      p.upperRight[1] = 1.0;
      p.lowerLeft[1] = 1.0 - 2.0 * top / p.fieldHeight;
    }
    else
    {
      p.lowerLeft[1] = 0.0;
      p.upperRight[1] = -2.0 * bottom / p.fieldHeight;
    }
    p.position = c.position;
    for (int i = 0; i < 3; ++i)
      p.target[i] = c.position[i] - c.focalLength * p.direction[i];
    p.twistAngle = twistAbout(cross(p.upVector, p.direction), p.direction);
    // Clip distances turn from eye-based to target-based, growing toward the eye: a focal length
    // of 10 and a front distance of 2 give 8.
    p.frontClip = c.focalLength - c.frontClip;
    p.backClip = c.focalLength - c.backClip;
  }
  else
  {
    const std::array<double, 9> m = transposed(m_rotation);
    const Vec up = rotate(m, {{0, 1, 0}});
    // Here `d` points away from the eye, while the direction handed out below points toward it.
    const Vec d = rotate(m, {{0, 0, -1}});
    std::array<double, 3> lo, hi;
    getOrthographyVisibleBox(lo, hi);
    const Vec centre = rotate(m, {{(lo[0] + hi[0]) * 0.5, (lo[1] + hi[1]) * 0.5, (lo[2] + hi[2]) * 0.5}});
    p.fieldWidth = hi[0] - lo[0];
    p.fieldHeight = hi[1] - lo[1];
    // The eye projected onto the plane through the centre across the view.
    const Vec toEye{{m_cameraPosition[0] - centre[0], m_cameraPosition[1] - centre[1], m_cameraPosition[2] - centre[2]}};
    const Vec dn = normalised(d);
    const double along = dot(toEye, dn);
    const Vec offset{{dn[0] * along, dn[1] * along, dn[2] * along}};
    const double t = length(offset);
    p.position = centre;
    // The position is the box centre moved along the view line to the eye's depth. An offset that
    // is practically zero or beyond 1e10 is dropped and the centre stays.
    if (t > 1e-10 && t <= 1e10)
      for (int i = 0; i < 3; ++i)
        p.position[i] += offset[i];
    for (int i = 0; i < 3; ++i)
    {
      // The target of a parallel view lies one unit beyond the position. The 1.0 in the clip
      // distances below, and in commitViewParameters, is this unit.
      p.target[i] = p.position[i] + d[i];
      p.direction[i] = -d[i];
    }
    p.upVector = up;
    p.lowerLeft = {{0.0, 0.0}};
    p.upperRight = {{1.0, 1.0}};
    p.lensLength = 50.0;
    p.frontClip = 1.0 - getOrthographyFrontClippingDistance();
    p.backClip = 1.0 - getOrthographyBackClippingDistance();
    // The twist is taken about the direction away from the eye, unlike the perspective case.
    p.twistAngle = twistAbout(cross(up, d), d);
  }
  m_parameters = p;
  m_parametersDirty = false;
}

const OdDgViewParameters& CDGView::getViewParameters()
{
  if (m_parametersDirty)
  {
    computeViewParameters();
    // The snapshot that commitViewParameters compares edits with; it is renewed together with the
    // parameters, so a fresh set counts as unchanged.
    m_previousParameters = m_parameters;
  }
  return m_parameters;
}

bool CDGView::fitToExtents(const std::array<double, 3>& minimum, const std::array<double, 3>& maximum)
{
  // Not-a-number, infinite or reversed extents are refused before anything changes.
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(minimum[i]) || !std::isfinite(maximum[i]) || minimum[i] > maximum[i])
      return false;
  Vec lo{{0, 0, 0}}, hi{{0, 0, 0}};
  // All eight corners are turned, since under a rotation any of them can become the outermost. The
  // first one starts both bounds.
  for (int corner = 0; corner < 8; ++corner)
  {
    const Vec p = rotate(m_rotation, {{(corner & 1) ? maximum[0] : minimum[0], (corner & 2) ? maximum[1] : minimum[1],
                                       (corner & 4) ? maximum[2] : minimum[2]}});
    for (int i = 0; i < 3; ++i)
    {
      lo[i] = corner == 0 || p[i] < lo[i] ? p[i] : lo[i];
      hi[i] = corner == 0 || p[i] > hi[i] ? p[i] : hi[i];
    }
  }
  // Half the box's diagonal is added to the depth on either side, so even a flat model gets a
  // volume with depth, provided it has some size.
  const double w = length({{hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]}});
  lo[2] -= w * 0.5;
  hi[2] += w * 0.5;
  double c = hi[0] - lo[0], d = hi[1] - lo[1], ez = hi[2] - lo[2];
  const double width = static_cast<double>(m_window[2]) - m_window[0];
  const double height = static_cast<double>(m_window[3]) - m_window[1];
  if (height != 0.0 && width != 0.0)
  {
    double px = 0.0, py = 0.0;
    // The side that is short for the window's proportion is widened. A 10 by 10 box in a 200 by
    // 100 window gets 5 on the left and right; with the margin of one hundredth of the larger
    // side, 0.1, the field becomes 20.2 by 10.2. A window without width or height adds neither.
    if (c / width > d / height)
      py = (height * c / width - d) * 0.5;
    else
      px = (width * d / height - c) * 0.5;
    const double m = std::max(c, d) * 0.01;
    lo[0] -= px + m;
    hi[0] += px + m;
    lo[1] -= py + m;
    hi[1] += py + m;
    lo[2] -= m;
    hi[2] += m;
    c += 2 * (px + m);
    d += 2 * (py + m);
    ez += 2 * m;
  }
  m_origin = rotateBack(m_rotation, lo);
  m_delta = {{c, d, ez}};
  m_viewDistance = 0.0;
  // With the camera on, the camera is taken again from the fitted volume,
  // so that its clip planes hold the fitted box between them.
  if (isCameraOn())
  {
    // The flag is set after the call because deriveCameraData clears it.
    deriveCameraData();
    m_cameraChanged = true;
  }
  m_parametersDirty = true;
  return true;
}

int CDGView::setScreenFraction(const std::array<double, 4>& f)
{
  // Written as comparisons that a not-a-number fails.
  if (!(f[0] < f[2] && f[1] < f[3] && f[0] >= 0.0 && f[1] >= 0.0 && f[2] <= 1.0 && f[3] <= 1.0))
    return 5;
  m_screenFraction = f;
  return 0;
}

int CDGView::applyUnitScale(double factor)
{
  // Zero would collapse the view and cannot be undone, so it is refused like infinite and
  // not-a-number factors, with nothing scaled.
  if (factor == 0.0 || !std::isfinite(factor))
    return 5;
  for (double& v : m_origin)
    v *= factor;
  for (double& v : m_delta)
    v *= factor;
  for (double& v : m_cameraPosition)
    v *= factor;
  m_focalLength *= factor;
  m_viewDistance *= factor;
  // The camera block exists only with the camera on; it is stored back
  // into the fields scaled above when the record is written.
  if (isCameraOn())
  {
    scaleCameraData(factor);
    m_cameraChanged = true;
  }
  m_parametersDirty = true;
  return 0;
}

// Scales the lengths of the block. The rotation and lens angle have no unit and stay, as in the
// stored fields.
void CDGView::scaleCameraData(double factor)
{
  for (double& v : m_camera.position)
    v *= factor;
  m_camera.focalLength *= factor;
  for (double& v : m_camera.rectangle)
    v *= factor;
  m_camera.frontClip *= factor;
  m_camera.backClip *= factor;
}

// ---------------------------------------------------------------------------
// The perspective and orthographic interfaces

namespace
{
constexpr double kTol = 1e-10;

// A not-a-number is never the same, not even as itself, so in commitViewParameters it counts as a
// change.
bool samePoint(const Vec& a, const Vec& b)
{
  return length({{a[0] - b[0], a[1] - b[1], a[2] - b[2]}}) <= kTol;
}

bool sameNumber(double a, double b) { return std::fabs(a - b) <= kTol; }

// A vector across `n` by the arbitrary-axis rule.
Vec perpendicular(const Vec& axis)
{
  const Vec n = normalised(axis);
  const Vec r = (std::fabs(n[0]) < 1.0 / 64 && std::fabs(n[1]) < 1.0 / 64) ? Vec{{n[2], 0.0, -n[0]}}
                                                                           : Vec{{-n[1], n[0], 0.0}};
  return normalised(r);
}
} // namespace

void CDGView::checkCameraOn() const
{
  if (!isCameraOn())
    throw OdError(eNotApplicable);
}

void CDGView::checkCameraOff() const
{
  if (isCameraOn())
    throw OdError(eNotApplicable);
}

// Passes rows that have a length and are pairwise not parallel. The negated comparisons make a row
// with a not-a-number count as degenerate.
bool CDGView::isDegenerate(const std::array<double, 9>& r)
{
  const Vec axes[3] = {{{r[0], r[1], r[2]}}, {{r[3], r[4], r[5]}}, {{r[6], r[7], r[8]}}};
  for (const Vec& a : axes)
    if (!(length(a) > kTol))
      return true;
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j)
      if (!(length(cross(normalised(axes[i]), normalised(axes[j]))) > kTol))
        return true;
  return false;
}

std::array<double, 3> CDGView::getCameraPosition() const
{
  checkCameraOn();
  return m_camera.position;
}

void CDGView::setCameraPosition(const std::array<double, 3>& p)
{
  checkCameraOn();
  m_camera.position = p;
  m_cameraChanged = true;
  m_parametersDirty = true;
}

std::array<double, 9> CDGView::getCameraRotation() const
{
  checkCameraOn();
  return m_camera.rotation;
}

void CDGView::setCameraRotation(const std::array<double, 9>& r)
{
  checkCameraOn();
  if (isDegenerate(r))
    throw OdError(eInvalidInput);
  m_camera.rotation = r;
  m_cameraChanged = true;
  m_parametersDirty = true;
}

double CDGView::getCameraFocalLength() const
{
  // While the camera is on, the block holds the current value and the stored field may lag behind
  // it.
  return isCameraOn() ? m_camera.focalLength : m_focalLength;
}

void CDGView::setCameraFocalLength(double f)
{
  if (isCameraOn())
  {
    m_camera.focalLength = f;
    m_cameraChanged = true;
  }
  else
    m_focalLength = f;
  m_parametersDirty = true;
}

std::array<double, 4> CDGView::getCameraVisibleRectangle() const
{
  checkCameraOn();
  return m_camera.rectangle;
}

void CDGView::setCameraVisibleRectangle(const std::array<double, 4>& r)
{
  checkCameraOn();
  // Written so that a not-a-number fails.
  if (!(r[2] >= r[0] && r[3] >= r[1]))
    throw OdError(eInvalidInput);
  m_camera.rectangle = r;
  m_cameraChanged = true;
  m_parametersDirty = true;
}

double CDGView::getCameraFrontClippingDistance() const
{
  checkCameraOn();
  return m_camera.frontClip;
}

void CDGView::setCameraFrontClippingDistance(double d)
{
  checkCameraOn();
  m_camera.frontClip = d;
  m_cameraChanged = true;
  m_parametersDirty = true;
}

double CDGView::getCameraBackClippingDistance() const
{
  checkCameraOn();
  return m_camera.backClip;
}

void CDGView::setCameraBackClippingDistance(double d)
{
  checkCameraOn();
  m_camera.backClip = d;
  m_cameraChanged = true;
  m_parametersDirty = true;
}

double CDGView::getCameraLensAngle() const
{
  return isCameraOn() ? m_camera.lensAngle : m_lensAngle;
}

void CDGView::setCameraLensAngle(double a)
{
  // Negative angles are accepted. Values next to zero are refused, since a zero lens angle means
  // in storeCameraData that it has to be worked out.
  if (!(a > kTol || a < -kTol))
    throw OdError(eInvalidInput);
  if (isCameraOn())
  {
    m_camera.lensAngle = a;
    m_cameraChanged = true;
  }
  else
    m_lensAngle = a;
  m_parametersDirty = true;
}

std::array<double, 9> CDGView::getOrthographyRotation() const
{
  checkCameraOff();
  return m_rotation;
}

void CDGView::setOrthographyRotation(const std::array<double, 9>& r)
{
  checkCameraOff();
  if (isDegenerate(r))
    throw OdError(eInvalidInput);
  // The corner is taken in the old view axes before the rotation changes and put back in the new
  // ones. The visible box thus keeps its numbers, while its place in the world swings about the
  // world origin.
  const Vec v = rotate(m_rotation, m_origin);
  m_rotation = r;
  m_origin = rotateBack(m_rotation, v);
  m_parametersDirty = true;
}

std::array<double, 3> CDGView::getOrthographyPosition() const
{
  checkCameraOff();
  return m_cameraPosition;
}

void CDGView::setOrthographyPosition(const std::array<double, 3>& p)
{
  checkCameraOff();
  m_cameraPosition = p;
  m_parametersDirty = true;
}

// Writes back only what differs from the snapshot, so a view that nobody edited keeps its stored
// values exactly. Returns whether the view is a perspective one.
bool CDGView::commitViewParameters(bool* displayStyleChanged)
{
  OdDgViewParameters& p = m_parameters;
  const OdDgViewParameters& s = m_previousParameters;
  // An offset is a movement and not a state, so it is compared with zero and not with the
  // snapshot.
  const bool offset = !(std::fabs(p.viewOffset[0]) <= kTol && std::fabs(p.viewOffset[1]) <= kTol);
  bool g = p.perspective != s.perspective || !samePoint(p.position, s.position) || !samePoint(p.target, s.target) ||
           !samePoint(p.direction, s.direction) || !samePoint(p.upVector, s.upVector) ||
           !sameNumber(p.fieldWidth, s.fieldWidth) || !sameNumber(p.fieldHeight, s.fieldHeight) || offset;
  // Lens length and window corners have no effect on a parallel view, so they count only here.
  if (p.perspective && !g)
    g = !sameNumber(p.lensLength, s.lensLength) || !sameNumber(p.lowerLeft[0], s.lowerLeft[0]) ||
        !sameNumber(p.lowerLeft[1], s.lowerLeft[1]) || !sameNumber(p.upperRight[0], s.upperRight[0]) ||
        !sameNumber(p.upperRight[1], s.upperRight[1]);
  // The clip distances are measured from the target, so any change of geometry makes both of them
  // be set again.
  const bool front = g || !sameNumber(p.frontClip, s.frontClip);
  const bool back = g || !sameNumber(p.backClip, s.backClip);
  const bool render = p.renderMode != s.renderMode;
  const bool style = p.displayStyleId != s.displayStyleId;
  if (g || front || back)
  {
    // Has to come first, as the setters below throw in the other camera state. Without a geometry
    // change the state already fits.
    if (g)
      setCameraOn(p.perspective);
    Vec dir = p.direction;
    // A missing direction is replaced by one across the up vector, or by Z if that is missing too;
    // a missing up vector is in turn chosen across the direction.
    if (length(dir) <= kTol)
      dir = length(p.upVector) <= kTol ? Vec{{0, 0, 1}} : perpendicular(p.upVector);
    else
      dir = normalised(dir);
    Vec up = length(p.upVector) <= kTol ? perpendicular(dir) : normalised(p.upVector);
    const Vec x = cross(up, dir);
    const std::array<double, 9> rotation{{x[0], x[1], x[2], up[0], up[1], up[2], dir[0], dir[1], dir[2]}};
    if (p.perspective)
    {
      const double l = p.lensLength / 1000.0;
      const double d = length({{p.position[0] - p.target[0], p.position[1] - p.target[1], p.position[2] - p.target[2]}});
      double w = p.fieldWidth, h = p.fieldHeight, f;
      // The field takes the proportion of a 36 by 24 film frame.
      if (w < h)
      {
        f = l * w / 0.036;
        h = f * 0.024 / l;
      }
      else
      {
        f = l * h / 0.024;
        w = f * 0.036 / l;
      }
      double left, right, bottom, top;
      // Undoes the window corners: a width of 4 with corners -0.5 and 1 gives right = 1.5 * 4 / 2
      // = 3 and left = -1.
      if (std::fabs(p.lowerLeft[0]) > std::fabs(p.upperRight[0] - 1.0))
      {
        right = (1.0 - p.lowerLeft[0]) * w * 0.5;
        left = right - w;
      }
      else
      {
        left = -p.upperRight[0] * w * 0.5;
        right = left + w;
      }
      if (std::fabs(p.lowerLeft[1]) > std::fabs(p.upperRight[1] - 1.0))
      {
        top = (1.0 - p.lowerLeft[1]) * h * 0.5;
        bottom = top - h;
      }
      else
      {
        bottom = -p.upperRight[1] * h * 0.5;
        top = bottom + h;
      }
      std::array<double, 4> rect{{std::min(left, right), std::min(bottom, top), std::max(left, right), std::max(bottom, top)}};
      if (std::isnan(left) || std::isnan(bottom))
        rect = {{right, top, right, top}};
      if (g)
      {
        setCameraRotation(rotation);
        // The eye is placed at the focal length from the target. The given position enters only
        // through its distance `d`.
        setCameraPosition({{p.target[0] + f * dir[0], p.target[1] + f * dir[1], p.target[2] + f * dir[2]}});
        setCameraFocalLength(f);
        // A rectangle that is not a number cannot be compared; it is kept
        // as it comes, like the other values derived from a zero field.
        if (rect[2] >= rect[0] && rect[3] >= rect[1])
          setCameraVisibleRectangle(rect);
        else
        {
          // Written directly because setCameraVisibleRectangle would throw, so the change has to
          // be marked here.
          m_camera.rectangle = rect;
          m_cameraChanged = true;
        }
        m_camera.lensAngle = 2.0 * std::atan(5.8 / l);
      }
      p.twistAngle = twistAbout(cross(up, dir), dir);
      // The distance from the target shrinks or grows with the eye's move from `d` to the focal
      // length: with 4 and 2, a front clip of 1 becomes 0.5 and lies 2 - 0.5 = 1.5 from the eye.
      if (front)
        setCameraFrontClippingDistance(f - f * p.frontClip / d);
      if (back)
        setCameraBackClippingDistance(f - f * p.backClip / d);
    }
    else
    {
      const Vec t = rotate(rotation, p.target);
      // The box starts without depth, at the target; the clip setters below then pull its front
      // and back apart.
      const std::array<double, 3> lo{{t[0] - p.fieldWidth / 2 + p.viewOffset[0], t[1] - p.fieldHeight / 2 + p.viewOffset[1], t[2]}};
      const std::array<double, 3> hi{{t[0] + p.fieldWidth / 2 + p.viewOffset[0], t[1] + p.fieldHeight / 2 + p.viewOffset[1], t[2]}};
      if (g)
      {
        // Position and rotation precede the box, which is turned back to the world by the new
        // rotation, and the clip distances, which are measured from the new position.
        setOrthographyPosition(p.position);
        setOrthographyRotation(rotation);
        setOrthographyVisibleBox(lo, hi);
      }
      const Vec back1{{-dir[0], -dir[1], -dir[2]}};
      p.twistAngle = twistAbout(cross(up, back1), back1);
      if (front)
        setOrthographyFrontClippingDistance(1.0 - p.frontClip);
      if (back)
        setOrthographyBackClippingDistance(1.0 - p.backClip);
    }
    // Used up, so that a second commit does not move the view again.
    p.viewOffset = {{0.0, 0.0}};
  }
  if (render)
  {
    // The drawing system's render modes back to the stored mode and its
    // wireframe switch.
    static const int kField[7] = {0, 2, 4, 5, 6, 5, 6};
    // A mode above 6 leaves the stored mode as it is.
    if (p.renderMode <= 6)
    {
      setRenderMode(static_cast<OdUInt32>(kField[p.renderMode]));
      // The switch is left alone for modes 0 to 2, because renderModeFor does not consult it for
      // their stored values.
      if (p.renderMode >= 3)
        setFlag2Bit(13, p.renderMode >= 5);
    }
  }
  // Only ever set to true, so the caller gives it a starting value; null is allowed.
  if (style && displayStyleChanged)
    *displayStyleChanged = true;
  // The edits become the new snapshot. The setters above have marked the parameters dirty, and
  // clearing that lets the committed values stand until the next change.
  m_previousParameters = p;
  m_parametersDirty = false;
  return p.perspective;
}
