#include "DgViewRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "OdByteReader.h"
#include "OdError.h"

namespace
{
// Subnormal, infinite and not-a-number values read as 0.0. A zero keeps
// its sign: files hold -0.0 in views, and the record must write back the
// bytes it read.
double filerDouble(OdByteReader& in)
{
  const OdUInt64 bits = in.readU64();
  const OdUInt64 exponent = (bits >> 52) & 0x7FF;
  const bool zero = (bits & 0x7FFFFFFFFFFFFFFFULL) == 0;
  if (!zero && (exponent == 0 || exponent == 0x7FF))
    return 0.0;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

typedef std::array<double, 3> Vec;

Vec rotate(const std::array<double, 9>& r, const Vec& v)
{
  return {{r[0] * v[0] + r[1] * v[1] + r[2] * v[2], r[3] * v[0] + r[4] * v[1] + r[5] * v[2],
           r[6] * v[0] + r[7] * v[1] + r[8] * v[2]}};
}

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
  const double cx = (c.rectangle[0] + c.rectangle[2]) * 0.5;
  const double cy = (c.rectangle[1] + c.rectangle[3]) * 0.5;
  const double ratio = std::sqrt(cx * cx + cy * cy) / c.focalLength;
  return std::sqrt(1.0 + ratio * ratio);
}

void put(OdDgViewBytes& out, OdUInt64 v, int n)
{
  for (int i = 0; i < n; ++i)
    out.push_back(static_cast<OdUInt8>(v >> (8 * i)));
}

void putDouble(OdDgViewBytes& out, double d)
{
  OdUInt64 bits;
  std::memcpy(&bits, &d, 8);
  put(out, bits, 8);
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
  if (index != 0xFFFF && index > 7)
    return 5;
  m_viewIndex = index;
  return 0;
}

void CDGView::setViewOn(bool on)
{
  m_flags1 = on ? (m_flags1 | kViewOnBit) : (m_flags1 & ~kViewOnBit);
  m_openState = on ? 1 : 0;
}

int CDGView::setViewDistanceValue(double v)
{
  if (!(v > 0.0))
    return 5;
  m_viewDistance = v;
  return 0;
}

void CDGView::setFlag1Bit(int bit, bool on)
{
  if (bit < 0 || bit > 31)
    return;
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

void CDGView::setRenderMode(OdUInt32 mode)
{
  m_flags1 = (m_flags1 & ~(0x3Fu << 23)) | ((mode & 0x3Fu) << 23);
  m_parametersDirty = true;
}

std::array<OdInt64, 4> CDGView::getDeviceRectangle() const
{
  return {{m_window[0], m_window[3], m_window[2], m_window[1]}};
}

void CDGView::setDeviceRectangle(const std::array<OdInt64, 4>& r)
{
  m_window = {{static_cast<OdUInt16>(r[0]), static_cast<OdUInt16>(r[3]), static_cast<OdUInt16>(r[2]),
               static_cast<OdUInt16>(r[1])}};
  m_parametersDirty = true;
}

void CDGView::deriveCameraData()
{
  OdDgViewCamera& c = m_camera;
  c.position = m_cameraPosition;
  c.rotation = m_rotation;
  c.lensAngle = m_lensAngle;
  c.focalLength = m_focalLength;
  if (m_focalLength == 0.0 && c.lensAngle != 0.0)
    c.focalLength = 5.8 / std::tan(c.lensAngle * 0.5);
  const Vec d = rotate(c.rotation, {{m_origin[0] - c.position[0], m_origin[1] - c.position[1],
                                    m_origin[2] - c.position[2]}});
  c.rectangle = {{d[0], d[1], d[0] + m_delta[0], d[1] + m_delta[1]}};
  const double s = stretch(c);
  c.backClip = d[2] < 0.0 ? -d[2] : -d[2] / s;
  c.frontClip = (-d[2] - m_delta[2] < -d[2]) ? -d[2] - m_delta[2] : m_delta[2] / s;
  m_cameraChanged = false;
}

void CDGView::storeCameraData()
{
  const OdDgViewCamera& c = m_camera;
  m_cameraPosition = c.position;
  m_rotation = c.rotation;
  m_focalLength = c.focalLength;
  m_lensAngle = c.lensAngle == 0.0 ? 2.0 * std::atan(5.8 / c.focalLength) : c.lensAngle;
  const double s = stretch(c);
  const double width = c.rectangle[2] - c.rectangle[0], height = c.rectangle[3] - c.rectangle[1];
  double z0;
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
    deriveCameraData();
  }
  else
  {
    if (m_cameraChanged)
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

double CDGView::getOrthographyFrontClippingDistance() const
{
  std::array<double, 3> lo, hi;
  getOrthographyVisibleBox(lo, hi);
  const double e = rotate(m_rotation, m_cameraPosition)[2];
  const double a = e - hi[2], b = e - lo[2];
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
  hi[2] = e - std::min(b, v);
  setOrthographyVisibleBox(lo, hi);
}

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

double CDGView::twistAbout(const std::array<double, 3>& v, const std::array<double, 3>& axis)
{
  const Vec n = normalised(axis);
  Vec r = (std::fabs(n[0]) < 1.0 / 64 && std::fabs(n[1]) < 1.0 / 64) ? Vec{{n[2], 0.0, -n[0]}}
                                                                     : Vec{{-n[1], n[0], 0.0}};
  if (length(v) < 1e-10 || length(r) < 1e-10)
    return 0.0;
  const Vec a = normalised(v);
  r = normalised(r);
  const Vec c = cross(a, r);
  double angle = std::atan2(length(c), dot(a, r));
  if (dot(c, n) < -1e-10)
    angle = 2.0 * 3.14159265358979323846 - angle;
  return angle;
}

const OdDgViewParameters& CDGView::getViewParameters()
{
  if (!m_parametersDirty)
    return m_parameters;
  OdDgViewParameters p;
  p.perspective = isCameraOn();
  p.renderMode = renderModeFor(getRenderMode(), getFlag2Bit(13));
  if (p.perspective)
  {
    const OdDgViewCamera& c = m_camera;
    const std::array<double, 9> m = transposed(c.rotation);
    p.upVector = rotate(m, {{0, 1, 0}});
    p.direction = rotate(m, {{0, 0, 1}});
    const double left = c.rectangle[0], bottom = c.rectangle[1], right = c.rectangle[2], top = c.rectangle[3];
    p.fieldWidth = right - left;
    p.fieldHeight = top - bottom;
    p.lensLength = 1000.0 * std::min(c.focalLength * 0.036 / p.fieldWidth, c.focalLength * 0.024 / p.fieldHeight);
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
    p.frontClip = c.focalLength - c.frontClip;
    p.backClip = c.focalLength - c.backClip;
  }
  else
  {
    const std::array<double, 9> m = transposed(m_rotation);
    const Vec up = rotate(m, {{0, 1, 0}});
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
    if (t > 1e-10 && t <= 1e10)
      for (int i = 0; i < 3; ++i)
        p.position[i] += offset[i];
    for (int i = 0; i < 3; ++i)
    {
      p.target[i] = p.position[i] + d[i];
      p.direction[i] = -d[i];
    }
    p.upVector = up;
    p.lowerLeft = {{0.0, 0.0}};
    p.upperRight = {{1.0, 1.0}};
    p.lensLength = 50.0;
    p.frontClip = 1.0 - getOrthographyFrontClippingDistance();
    p.backClip = 1.0 - getOrthographyBackClippingDistance();
    p.twistAngle = twistAbout(cross(up, d), d);
  }
  m_parameters = p;
  m_parametersDirty = false;
  return m_parameters;
}

bool CDGView::fitToExtents(const std::array<double, 3>& minimum, const std::array<double, 3>& maximum)
{
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(minimum[i]) || !std::isfinite(maximum[i]) || minimum[i] > maximum[i])
      return false;
  Vec lo{{0, 0, 0}}, hi{{0, 0, 0}};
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
  const double w = length({{hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]}});
  lo[2] -= w * 0.5;
  hi[2] += w * 0.5;
  double c = hi[0] - lo[0], d = hi[1] - lo[1], ez = hi[2] - lo[2];
  const double width = static_cast<double>(m_window[2]) - m_window[0];
  const double height = static_cast<double>(m_window[3]) - m_window[1];
  if (height != 0.0 && width != 0.0)
  {
    double px = 0.0, py = 0.0;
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
    for (double& v : m_camera.position)
      v *= factor;
    m_camera.focalLength *= factor;
    for (double& v : m_camera.rectangle)
      v *= factor;
    m_camera.frontClip *= factor;
    m_camera.backClip *= factor;
    m_cameraChanged = true;
  }
  m_parametersDirty = true;
  return 0;
}
