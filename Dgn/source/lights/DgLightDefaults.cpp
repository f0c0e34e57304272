// A new light of its kind: default settings, cell name, symbol geometry and
// the linkage that marks the cell a light.
#include "lights/DgLightElements.h"

#include "database/DgDatabase.h"
#include "elements/DgNewObject.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "linkages/DgDependencyKinds.h"
#include "OdError.h"
#include "OdGeQuaternion.h"

namespace
{
// A default setting: which, and its value in the form the setting holds.
struct Default
{
  OdDgLightImpl::Setting setting;
  double number;
  const char* name;
};

// The defaults of each kind, written in this order: on a new light the
// texts come out as the cell's first children in this order. A value equal
// to the empty cache's (false, 0, empty) writes no text.
const std::vector<Default>& defaultsOf(OdInt32 kind)
{
  using S = OdDgLightImpl;
  static const std::vector<Default> common = {
    {S::kOn, 1, nullptr},         {S::kName, 0, nullptr},      {S::kIntensity, 1, nullptr},
    {S::kBrightness, 1500, nullptr}, {S::kShadow, 1, nullptr}, {S::kResolution, 256, nullptr},
    {S::kRed, 1, nullptr},        {S::kGreen, 1, nullptr},     {S::kBlue, 1, nullptr}};
  static const std::vector<Default> atPoint = {{S::kAttenuate, 0, nullptr},   {S::kDistance, 0.001, nullptr},
                                               {S::kIesData, 0, nullptr},     {S::kIesRotation, 0, nullptr},
                                               {S::kIesFileName, 0, ""}};
  static std::vector<Default> kinds[5];
  static const bool built = [&] {
    const char* names[5] = {"Distant light", "Point light", "Spot light", "Area light", "Sky opening"};
    for (int k = 0; k < 5; ++k)
    {
      std::vector<Default>& list = kinds[k];
      if (k == 4)
        list = {{S::kOn, 1, nullptr}, {S::kName, 0, nullptr}, {S::kMaxSamples, 20, nullptr},
                {S::kMinSamples, 8, nullptr}};
      else
        list = common;
      list[1].name = names[k];
      if (k >= 1 && k <= 3)
        list.insert(list.end(), atPoint.begin(), atPoint.end());
      if (k == 2)
        list.insert(list.end(), {{S::kConeAngle, 30, nullptr}, {S::kDeltaAngle, 5, nullptr}});
      if (k == 3)
        list.push_back({S::kSamples, 4, nullptr});
    }
    return true;
  }();
  (void)built;
  return kinds[kind - 1];
}

const char* const kCellNames[5] = {"DISTLT", "PNTLT", "SPOTLT", "AREALT", "SKYLT"};

// The rays of a point light's symbol, per unit of size, from start to end;
// four rings of eight in the planes through the Y axis.
const double kRays[32][6] = {
  {0.0057, 0, 0, 0.0482, 0, 0},
  {0.004, 0.004, 0, 0.0341, 0.0341, 0},
  {0, 0.0057, 0, 0, 0.0482, 0},
  {-0.004, 0.004, 0, -0.0341, 0.0341, 0},
  {-0.0057, 0, 0, -0.0482, 0, 0},
  {-0.004, -0.004, 0, -0.0341, -0.0341, 0},
  {0, -0.0057, 0, 0, -0.0482, 0},
  {0.004, -0.004, 0, 0.0341, -0.0341, 0},
  {0.004, 0, 0.004, 0.0341, 0, 0.0341},
  {0.0028, 0.004, 0.0028, 0.0241, 0.0341, 0.0241},
  {0, 0.0057, 0, 0, 0.0482, 0},
  {-0.0028, 0.004, -0.0028, -0.0241, 0.0341, -0.0241},
  {-0.004, 0, -0.004, -0.0341, 0, -0.0341},
  {-0.0028, -0.004, -0.0028, -0.0241, -0.0341, -0.0241},
  {0, -0.0057, 0, 0, -0.0482, 0},
  {0.0028, -0.004, 0.0028, 0.0241, -0.0341, 0.0241},
  {0, 0, 0.0057, 0, 0, 0.0482},
  {0, 0.004, 0.004, 0, 0.0341, 0.0341},
  {0, 0.0057, 0, 0, 0.0482, 0},
  {0, 0.004, -0.004, 0, 0.0341, -0.0341},
  {0, 0, -0.0057, 0, 0, -0.0482},
  {0, -0.004, -0.004, 0, -0.0341, -0.0341},
  {0, -0.0057, 0, 0, -0.0482, 0},
  {0, -0.004, 0.004, 0, -0.0341, 0.0341},
  {-0.004, 0, 0.004, -0.0341, 0, 0.0341},
  {-0.0028, 0.004, 0.0028, -0.0241, 0.0341, 0.0241},
  {0, 0.0057, 0, 0, 0.0482, 0},
  {0.0028, 0.004, -0.0028, 0.0241, 0.0341, -0.0241},
  {0.004, 0, -0.004, 0.0341, 0, -0.0341},
  {0.0028, -0.004, -0.0028, 0.0241, -0.0341, -0.0241},
  {0, -0.0057, 0, 0, -0.0482, 0},
  {-0.0028, -0.004, 0.0028, -0.0241, -0.0341, 0.0241},
};

// The dependency linkage that marks a cell as a light: application 22239
// with the one id value the format puts there.
constexpr OdUInt16 kDependencyLinkage = 0x56D0;
constexpr OdUInt16 kLightMarkerApp = 22239;
constexpr OdUInt64 kLightMarkerId = 0xCCCCCCCCull;

OdSmartPtr<OdDgLine3d> newLine(const OdGePoint3d& from, const OdGePoint3d& to)
{
  OdSmartPtr<OdDgLine3d> line = odDgNewObject<OdDgLine3d>();
  line->setStartPoint(from);
  line->setEndPoint(to);
  return line;
}
} // namespace

void OdDgLightCell::initLight(bool createGeometry, double size)
{
  assertWriteEnabled();
  setDefaultProperties(createGeometry, size);
}

void OdDgLightCell::setDefaultProperties(bool createGeometry, double size)
{
  for (const Default& d : defaultsOf(m_kind))
  {
    OdDgLightImpl::Value v;
    v.flag = d.number != 0.0;
    v.number = d.number;
    v.count = OdUInt32(d.number);
    v.name = d.name ? OdString(d.name) : OdString();
    change(d.setting, v);
  }
  setCellName(OdString(kCellNames[m_kind - 1]));
  // A light the database holds for itself takes no symbol: its elements
  // would belong to no model.
  if (createGeometry && m_kind <= 3 && keepsTexts())
    addSymbolGeometry(size);
  m_light.stale = false;
  OdSmartPtr<OdDgDepLinkageElementIdImpl> marker = OdDgDepLinkageElementIdImpl::createObject();
  if (marker.isNull())
    throw OdError(eNotInitializedYet);
  marker->setAppId(kLightMarkerApp);
  marker->append(kLightMarkerId);
  OdDgLinkageBytes data;
  marker->getData(data);
  const OdResult r = addRawLinkage(kDependencyLinkage, data.data(), data.size());
  if (r != eOk)
    throw OdError(r);
}

void OdDgLightCell::addGeometry(const OdDgElementPtr& element)
{
  OdDgGraphicsElement* g = static_cast<OdDgGraphicsElement*>(element.get());
  // A light outside any database has no defaults or colour table to take
  // from: its symbol keeps the element's own.
  OdDgDatabase* db = database();
  if (db)
    g->setDatabaseDefaults(db, false);
  add(g);
  if (g->database())
    g->setColor(0xFFFFFFu, false);
}

void OdDgLightCell::addSymbolGeometry(double s)
{
  const OdGePoint3d o = getOrigin();
  const OdGeMatrix3d m = getTransformation();
  auto at = [&](double x, double y, double z) { return o + m * OdGeVector3d(x * s, y * s, z * s); };
  switch (m_kind)
  {
  case 1:
    // An arrow whose tip is the origin, pointing the way the light shines.
    addGeometry(newLine(o, at(-0.256, 0, 0)));
    addGeometry(newLine(o, at(-0.048, 0.026, 0)));
    addGeometry(newLine(o, at(-0.048, -0.026, 0)));
    break;
  case 2:
    // The burst does not turn with the cell.
    for (const auto& ray : kRays)
      addGeometry(newLine(o + OdGeVector3d(ray[0], ray[1], ray[2]) * s, o + OdGeVector3d(ray[3], ray[4], ray[5]) * s));
    break;
  case 3:
  {
    const OdGePoint3d c = at(-0.096, 0, 0);
    const OdGeMatrix3d turned =
      (OdGeMatrix3d::rotation(1.5707963267948966, OdGeVector3d::kXAxis) * m).transpose();
    const OdGeQuaternion q(turned);
    struct Part
    {
      OdUInt16 type;
      OdGePoint3d from, to;
      double r1, r2;
      bool solid;
    };
    const Part parts[2] = {{0, o, c, 0.088 * s, 0.048 * s, false}, {2, c, at(-0.336, 0, 0), 0.048 * s, 0.048 * s, true}};
    for (const Part& p : parts)
    {
      OdSmartPtr<OdDgCone> cone = odDgNewObject<OdDgCone>();
      addGeometry(OdDgElementPtr(cone.get()));
      cone->setConeType(p.type);
      cone->setCenter1(p.from);
      cone->setCenter2(p.to);
      cone->setRadius1(p.r1);
      cone->setRadius2(p.r2);
      cone->setRotation(q);
      if (p.solid)
        cone->setSolid(true);
    }
    break;
  }
  default:
    break;
  }
}
