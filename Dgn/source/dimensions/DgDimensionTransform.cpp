// Scaling and transforming a dimension: its record keeps sizes, points and
// a rotation that all have to follow, and the options that hold distances
// scale along.
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionPoint.h"
#include "dimensions/DgDimRotation.h"
#include "elements/DgModelMove.h"
#include "storage/DgFiler.h"
#include "OdGe.h"
#include "OdGeQuaternion.h"
#include "OdMemoryStream.h"
#include "OdGeMatrix2d.h"
#include "OdError.h"
#include "dimensions/DgDimOptions.h"
#include "elements/DgGraphicsElementPE.h"

#include <array>

#include <cmath>

namespace
{
constexpr double kShort = 1e-10;

// A copy of an option through its stored form, so that scaling the copy
// leaves every other record that shares the option as it was.
OdDgDimOptionPtr optionCopy(const OdDgDimOption& option)
{
  OdDgDimOptionPtr copy = OdDgDimOption::createObject(option.getType());
  if (copy.isNull())
    return copy;
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), nullptr);
  option.writeData(filer.get());
  stream->rewind();
  filer->readInt8();
  filer->readInt8();
  copy->readData(filer.get());
  return copy;
}

OdGeVector3d unitOrAxis(const OdGeVector3d& v, const OdGeVector3d& axis)
{
  return v.length() < kShort ? axis : v / v.length();
}

// The turn part of a transform: its axes normalised, a degenerate x making
// all three the model's, a degenerate y perpendicular to x and a
// degenerate z the cross product of the other two.
OdGeMatrix3d rotationPartOf(const OdGeMatrix3d& T)
{
  OdGeVector3d x(T[0][0], T[1][0], T[2][0]);
  OdGeVector3d y(T[0][1], T[1][1], T[2][1]);
  OdGeVector3d z(T[0][2], T[1][2], T[2][2]);
  if (x.length() < kShort)
  {
    x = OdGeVector3d::kXAxis;
    y = OdGeVector3d::kYAxis;
    z = OdGeVector3d::kZAxis;
  }
  else
  {
    x.normalize();
    y = y.length() < kShort ? x.perpVector().normalize() : y.normalize();
    z = z.length() < kShort ? x.crossProduct(y).normalize() : z.normalize();
  }
  OdGeMatrix3d R;
  R.setCoordSystem(OdGePoint3d::kOrigin, x, y, z);
  return R;
}

// The dimension's axes in the model as the drawing reads them: the rows of
// R(q), or, for a quaternion that carries no turn, the turn the matrix
// keeps (a dimension placed flat in a 3D model).
OdGeMatrix3d orientationOf(const EDimension& record)
{
  OdDgDimRotation rotation;
  rotation.setFromRecord(true, record);
  OdGeMatrix3d O = rotation.getMatrix();
  for (int i = 0; i < 3; ++i)
    O[i][3] = O[3][i] = 0.0;
  O[3][3] = 1.0;
  return O;
}
} // namespace

void EDimension::replaceOptionForScaling(int type, const std::function<void(OdDgDimOption&)>& scale)
{
  const OdDgDimOptionPtr held = getOption(type);
  if (held.isNull())
    return;
  OdDgDimOptionPtr copy = optionCopy(*held);
  if (copy.isNull())
    return;
  scale(*copy);
  const bool valid = m_proxyCellValid;
  setOption(copy.get());
  m_proxyCellValid = valid;
}

void EDimension::scaleBy(double factor)
{
  m_fixed.textWidth *= factor;
  m_fixed.textHeight *= factor;
  for (double& d : m_fixed.geometryDistances)
    d *= factor;
  for (const auto& p : m_points)
  {
    p->setPoint(OdGePoint3d::kOrigin + p->getPoint().asVector() * factor);
    p->setDimLineOffset(p->getDimLineOffset() * factor);
    p->setSecondOffset(p->getSecondOffset() * factor);
  }
  for (int type : {int(OdDgDimOption::kTolerance), int(OdDgDimOption::kPrimaryAltFormat),
                   int(OdDgDimOption::kSecondaryAltFormat)})
    replaceOptionForScaling(type, [factor](OdDgDimOption& o) { o.applyScale(factor); });
}

bool EDimension::transformBy(const OdGeMatrix3d& T, bool threeD, double unitsToWorking)
{
  // The dimension's own axes; y is x turned a quarter about z, whatever
  // the stored y is.
  OdGeVector3d x, z;
  if (threeD)
  {
    const OdGeMatrix3d O = orientationOf(*this);
    x = OdGeVector3d(O[0][0], O[1][0], O[2][0]);
    z = OdGeVector3d(O[0][2], O[1][2], O[2][2]);
    if (x.length() < kShort)
      x = OdGeVector3d::kXAxis;
    if (z.length() < kShort)
      z = x.perpVector();
  }
  else
  {
    x = unitOrAxis(OdGeVector3d(m_rotationMatrix[0][0], m_rotationMatrix[1][0], 0.0), OdGeVector3d::kXAxis);
    z = OdGeVector3d::kZAxis;
  }
  OdGeVector3d y = x;
  y.rotateBy(std::atan2(1.0, 0.0), unitOrAxis(z, OdGeVector3d::kZAxis));
  const double sx = OdGeVector3d(x).transformBy(T).length();
  const double sy = OdGeVector3d(y).transformBy(T).length();
  const double sz = OdGeVector3d(z).transformBy(T).length();

  bool valid = m_proxyCellValid;
  if (sx != 1.0 || sy != 1.0 || (threeD && sz != 1.0))
    valid = false;
  else if (valid)
  {
    // A proxy cell that still matches follows the move. It draws scaled
    // by the factor from storage to working units, its origin with it.
    OdDgDimOptionPtr held = getOption(OdDgDimOption::kProxyCell);
    OdDgDimOptionPtr copy = held.isNull() ? held : optionCopy(*held);
    if (OdDgDimOptionProxyCell* proxy = dynamic_cast<OdDgDimOptionProxyCell*>(copy.get()))
    {
      const double f = unitsToWorking != 0.0 && std::isfinite(unitsToWorking) ? unitsToWorking : 1.0;
      OdGePoint3d origin = OdGePoint3d::kOrigin + proxy->getOrigin().asVector() * f;
      origin.transformBy(T);
      proxy->setOrigin(OdGePoint3d::kOrigin + origin.asVector() / f);
      proxy->setTransformation(proxy->getTransformation() * rotationPartOf(T));
      proxy->setProxyCellId(static_cast<OdDgDimOptionProxyCell*>(held.get())->getProxyCellId());
      setOption(copy.get());
    }
  }

  m_fixed.textWidth *= sx;
  m_fixed.textHeight *= sy;
  double* d = m_fixed.geometryDistances;
  for (int i = 0; i < 9; ++i)
    d[i] *= i < 3 || i == 6 || i == 7 ? sy : i < 6 ? sx : std::max(sx, sy);

  // A relative point is an offset from the last absolute point before it:
  // it stays one from that point's image. The first point has none before
  // it: its location is its place, as the drawing reads it, whatever its
  // flags say.
  if (!m_points.empty())
  {
    OdGePoint3d base = m_points.front()->getPoint();
    OdGePoint3d movedBase = base;
    for (const auto& pt : m_points)
    {
      const bool relative = pt != m_points.front() && (pt->flags() & 0x6u) != 0;
      OdGePoint3d p = pt->getPoint();
      if (relative)
        p = base + p.asVector();
      else
        base = p;
      pt->setDimLineOffset(pt->getDimLineOffset() * sy);
      pt->setSecondOffset(pt->getSecondOffset() * sy);
      OdGePoint3d moved = p;
      moved.transformBy(T);
      if (relative)
        pt->setPoint(OdGePoint3d::kOrigin + (moved - movedBase));
      else
      {
        pt->setPoint(moved);
        movedBase = moved;
      }
    }
  }

  replaceOptionForScaling(OdDgDimOption::kTolerance, [sx, sy](OdDgDimOption& o) { o.applyScales(sx, sy); });
  for (int type : {int(OdDgDimOption::kPrimaryAltFormat), int(OdDgDimOption::kSecondaryAltFormat)})
    replaceOptionForScaling(type, [sx](OdDgDimOption& o) { o.applyScale(sx); });

  if (threeD)
  {
    OdGeMatrix3d A;
    A.setCoordSystem(OdGePoint3d::kOrigin, unitOrAxis(OdGeVector3d(OdGeVector3d::kXAxis).transformBy(T), OdGeVector3d::kXAxis),
                     unitOrAxis(OdGeVector3d(OdGeVector3d::kYAxis).transformBy(T), OdGeVector3d::kYAxis),
                     unitOrAxis(OdGeVector3d(OdGeVector3d::kZAxis).transformBy(T), OdGeVector3d::kZAxis));
    OdGeMatrix3d E = A * orientationOf(*this);
    if (E.det() < 0.0)
    {
      // A mirroring transform keeps a right-handed frame: z follows x and y.
      const OdGeVector3d ex(E[0][0], E[1][0], E[2][0]);
      const OdGeVector3d ey(E[0][1], E[1][1], E[2][1]);
      E.setCoordSystem(OdGePoint3d::kOrigin, ex, ey, ex.crossProduct(ey));
    }
    const OdGeQuaternion q(E.transpose());
    m_rotationQuaternion = {{q.w, q.x, q.y, q.z}};
  }
  else
  {
    const OdGeVector3d x2 = unitOrAxis(OdGeVector3d(T[0][0], T[1][0], 0.0), OdGeVector3d::kXAxis);
    const OdGeVector3d y2 = unitOrAxis(OdGeVector3d(T[0][1], T[1][1], 0.0), OdGeVector3d::kYAxis);
    const OdGeMatrix3d& M = m_rotationMatrix;
    OdGeMatrix3d turned = M;
    for (int c = 0; c < 2; ++c)
    {
      turned[0][c] = x2.x * M[0][c] + y2.x * M[1][c];
      turned[1][c] = x2.y * M[0][c] + y2.y * M[1][c];
    }
    m_rotationMatrix = turned;
  }

  m_proxyCellValid = valid;
  return std::fabs(sx - 1.0) > kShort || std::fabs(sy - 1.0) > kShort;
}

// --- OdDgDimension ------------------------------------------------------------

OdResult OdDgDimension::transformRecord(const OdGeMatrix3d& xform)
{
  EDimension r = dimensionRecord();
  double unitsToWorking = 1.0;
  OdDgElementPtr root = getRootModelId().openObject();
  if (const OdDgModel* model = dynamic_cast<const OdDgModel*>(root.get()))
    unitsToWorking = model->convertUORsToWorkingUnits(1.0);
  const bool resized = r.transformBy(xform, is3d(), unitsToWorking);
  const OdResult res = setDimensionRecord(r);
  if (res != eOk)
    return res;
  // Taking the record back treats it as edited; the transform alone
  // decided whether the proxy cell still matches.
  m_record->setProxyCellValid(r.isProxyCellValid());
  if (resized)
    clearMeasuredTexts();
  // Points moved away from what they were attached to are no longer
  // attached; a move of the whole model takes those elements along.
  if (database() && !RangeFollowsTransformScope::covers(xform) && !pointAssociations().empty())
  {
    const bool valid = m_record->isProxyCellValid();
    removeAllAssociations();
    m_record->setProxyCellValid(valid);
  }
  return eOk;
}

OdResult OdDgDimension::applyUnitScale(double factor)
{
  if (factor == 0.0 || !std::isfinite(factor))
    return eInvalidInput;
  changeRecordQuietly([factor](EDimension& r) { r.scaleBy(factor); });
  clearMeasuredTexts();
  return OdDgGraphicsElement::applyUnitScale(factor);
}

void OdDgDimension::moveToModel(const OdDgElementId& modelId)
{
  odDgMoveToModelAdapting(*this, modelId, [this](double factor) { return applyUnitScale(factor); });
}

// ---------------------------------------------------------------------------
// The other form

namespace
{
// The turn of a 2D rotation as the quaternion a 3D dimension keeps: a
// rotation whose y axis lies clockwise of its x axis mirrors, and becomes
// a half turn more.
std::array<double, 4> quaternionOf2d(const OdGeMatrix3d& m)
{
  const double xx = m[0][0], xy = m[1][0], yx = m[0][1], yy = m[1][1];
  const double alpha = std::atan2(-xy, xx);
  const double beta = std::atan2(xx * yy - xy * yx, xx * yx + xy * yy);
  const double turn = beta >= 0.0 ? -alpha : OdPI - alpha;
  const double half = -turn / 2.0;
  return {{std::cos(half), 0.0, 0.0, std::sin(half)}};
}

// The 2D rotation a 3D dimension's quaternion comes down to: its axes
// flattened; a turn about z only when the dimension lies in the plane
// (and its flags do not pin it), else the identity.
OdGeMatrix3d rotationOf3d(const std::array<double, 4>& q, OdUInt32 dimFlags)
{
  OdGeMatrix3d placed = OdGeQuaternion(q[0], q[1], q[2], q[3]).getMatrix();
  placed.transposeIt();
  OdGeVector3d x = placed * OdGeVector3d::kXAxis, y = placed * OdGeVector3d::kYAxis;
  const OdGeVector3d z = placed * OdGeVector3d::kZAxis;
  x.z = 0.0;
  y.z = 0.0;
  OdGeMatrix3d out;
  const bool pinned = ((dimFlags >> 12) & 3u) == 3u;
  if (!z.isParallelTo(OdGeVector3d::kZAxis) || pinned)
    return out;
  double a = 0.0;
  if (x.length() > 1e-10)
  {
    x.normalize();
    a = std::atan2(-x.y, x.x);
  }
  else if (y.length() > 1e-10)
  {
    y.normalize();
    a = std::atan2(y.x, y.y);
  }
  else
    return out;
  const double angle = z.z >= 0.0 ? -a : OdPI - a;
  out[0][0] = std::cos(angle);
  out[0][1] = -std::sin(angle);
  out[1][0] = std::sin(angle);
  out[1][1] = std::cos(angle);
  return out;
}
} // namespace

OdDgElementPtr OdDgDimension::convertTo(bool threeD) const
{
  if (is3d() == threeD)
    return OdDgElementPtr(const_cast<OdDgDimension*>(this));
  EDimension r = dimensionRecord();
  // The copy of the record shares its options with the source: the view
  // option's rotation is put back once the copy is written.
  const OdDgDimOptionPtr viewHeld = r.getOption(OdDgDimOption::kView);
  OdDgDimOptionView* view = dynamic_cast<OdDgDimOptionView*>(viewHeld.get());
  const OdGeQuaternion viewBefore = view ? view->getRotationQuaternion() : OdGeQuaternion();
  struct PutBack
  {
    OdDgDimOptionView* view;
    OdGeQuaternion q;
    ~PutBack()
    {
      if (view)
        view->setRotationQuaternion(q);
    }
  } putBack{view, viewBefore};
  if (threeD)
  {
    if (view)
    {
      const OdGeMatrix2d v = view->getRotation();
      OdGeMatrix3d m;
      m[0][0] = v[0][0];
      m[0][1] = v[1][0];
      m[1][0] = v[0][1];
      m[1][1] = v[1][1];
      view->setRotationQuaternion(OdGeQuaternion(m));
    }
    r.setRotationQuaternion(quaternionOf2d(r.rotationMatrix()));
  }
  else
  {
    if (view)
      view->setRotation(OdGeMatrix2d());
    r.setRotationMatrix(rotationOf3d(r.rotationQuaternion(), r.getDimFlags()));
  }
  // Through the conversion filer: the record written in its own form is
  // read in the other.
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  OdSmartPtr<OdDgFileFiler> filer;
  if (threeD)
    filer = OdDg2dTo3dFiler::createObject(stream.get(), database());
  else
    filer = OdDg3dTo2dFiler::createObject(stream.get(), database());
  r.writeFields(filer.get(), !threeD);
  filer->rewind();
  EDimension converted;
  converted.readFields(filer.get(), threeD);
  converted.copyCachesFrom(r);

  OdDgElementPtr made = odDgCopyOfElement(*this);
  OdDgDimension* dim = dynamic_cast<OdDgDimension*>(made.get());
  if (!dim)
    throw OdError(eWrongObjectType);
  // Outside any database, but with the source's, so that its styles and
  // levels can still be looked up.
  dim->setDatabase(database());
  dim->m_threeD = threeD;
  dim->m_disp.setPropertyBit(11, threeD);
  dim->syncHeaderBytes();
  const OdResult res = dim->setDimensionRecord(converted);
  if (res != eOk)
    throw OdError(res);
  dim->setModified(true);
  return made;
}
