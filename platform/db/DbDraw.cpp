// Database objects as drawables: the traits of an entity (with the by-block
// values of the block references around it), and worldDraw dispatched by
// run-time class to the drawing function of the nearest class that has one.
// Drawing only reads: no property of any object is written on the way.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "DbDrawKit.h"
#include "OdDbDatabase.h"
#include "OdDbDgnLSModifiers.h"
#include "OdError.h"
#include "OdGiConveyorGeometry.h"
#include "OdGsDevice.h"
#include "OdRxClass.h"

namespace dbdraw
{
namespace
{
std::unordered_map<const OdRxClass*, DrawFn>& drawTable()
{
  static std::unordered_map<const OdRxClass*, DrawFn> table;
  return table;
}

void ensureRegistered()
{
  static std::once_flag once;
  std::call_once(once, [] {
    registerCurves();
    registerText();
    registerBlocks();
    registerHatch();
    registerOthers();
    registerProxy();
  });
}
} // namespace

void registerDrawFn(OdRxClass* pClass, DrawFn fn)
{
  if (pClass)
    drawTable()[pClass] = fn;
}

std::vector<BlockScope>& blockScopes()
{
  thread_local std::vector<BlockScope> scopes;
  return scopes;
}

const OdGiContextForDbDatabase* dbContext(const OdGiCommonDraw* pWd)
{
  return pWd ? dynamic_cast<const OdGiContextForDbDatabase*>(pWd->context()) : nullptr;
}

void warn(const OdGiCommonDraw* pWd, const OdString& message)
{
  if (!pWd)
    return;
  // Views hear of warnings through the vectorizer, the drawing through its
  // context.
  if (auto* v = dynamic_cast<OdGiBaseVectorizer*>(const_cast<OdGiCommonDraw*>(pWd)))
    v->onWarning(message);
  if (pWd->context())
    pWd->context()->reportWarning(message);
}

bool finite(double d)
{
  return std::isfinite(d);
}
bool finite(const OdGePoint3d& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
bool finite(const OdGeVector3d& v)
{
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

OdGeVector3d safeNormal(const OdGeVector3d& n)
{
  if (!finite(n) || n.isZeroLength())
    return OdGeVector3d::kZAxis;
  // Scaled by its largest component first: a normal of 1e300 has no finite
  // length of its own and would normalise to nothing.
  const double m = std::max({std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)});
  OdGeVector3d u(n.x / m, n.y / m, n.z / m);
  u.normalize();
  return u;
}

double sampleDeviation(const OdGiCommonDraw* pWd, const OdGePoint3d& at, double size)
{
  double dev = pWd ? pWd->deviation(kOdGiMaxDevForCurve, at) : 0.0;
  if (!std::isfinite(size) || size <= 0)
    size = 1.0;
  // Never finer than a ten-thousandth of the curve: the point count stays
  // bounded whatever the view's scale.
  if (!std::isfinite(dev) || dev <= size * 1e-4)
    dev = std::max(size * 1e-4, dev > 0 && std::isfinite(dev) ? dev : size * 1e-3);
  return dev;
}

void bulgeSegment(const OdGePoint2d& a, const OdGePoint2d& b, double bulge, double deviation,
                  std::vector<OdGePoint2d>& out)
{
  out.push_back(a);
  const double chord = a.distanceTo(b);
  if (!std::isfinite(bulge) || std::fabs(bulge) < 1e-10 || chord <= 1e-12 || !std::isfinite(chord))
    return;
  const double sweep = 4.0 * std::atan(bulge);
  const double radius = chord / (2.0 * std::sin(std::fabs(sweep) / 2.0));
  if (!std::isfinite(radius))
    return;
  // Centre: on the chord's perpendicular bisector, left for positive bulges.
  const OdGePoint2d mid((a.x + b.x) / 2, (a.y + b.y) / 2);
  OdGeVector2d chordDir = b - a;
  chordDir.normalize();
  const OdGeVector2d left(-chordDir.y, chordDir.x);
  const double sagittaToCenter = radius * std::cos(sweep / 2.0);
  const OdGePoint2d center = mid + left * (bulge > 0 ? sagittaToCenter : -sagittaToCenter) * (1.0);
  const double startAngle = std::atan2(a.y - center.y, a.x - center.x);
  OdUInt32 n = OdGiGeometrySimplifier::arcPointCount(radius, std::fabs(sweep), deviation);
  if (n < 2)
    return;
  n = std::min<OdUInt32>(n, 4096);
  for (OdUInt32 i = 1; i + 1 < n; ++i)
  {
    const double t = startAngle + sweep * double(i) / double(n - 1);
    out.emplace_back(center.x + radius * std::cos(t), center.y + radius * std::sin(t));
  }
}

void drawNested(OdGiWorldDraw* pWd, const OdDbObject* pObj)
{
  if (pWd && pObj)
    pWd->geometry().draw(pObj);
}

namespace
{
OdDbStub* effectiveLayer(const OdDbEntity* pEnt)
{
  OdDbDatabase* pDb = pEnt->database();
  const std::vector<BlockScope>& scopes = blockScopes();
  const OdDbObjectId layer = pEnt->layerId();
  // Entities on layer "0" inside a block take the layer of the reference.
  if (!scopes.empty() && scopes.back().layer && (layer.isNull() || (pDb && layer == pDb->getLayerZeroId())))
    return scopes.back().layer;
  return layer.stub();
}

OdDbStub* effectiveLinetype(const OdDbEntity* pEnt, bool resolveByLayer, const OdGiCommonDraw* pWd,
                            OdDbStub* layer)
{
  OdDbDatabase* pDb = pEnt->database();
  const OdDbObjectId lt = pEnt->linetypeId();
  const std::vector<BlockScope>& scopes = blockScopes();
  if (pDb && lt == pDb->getLinetypeByBlockId())
    return scopes.empty() ? pDb->getLinetypeContinuousId().stub() : scopes.back().lineType;
  if (lt.isNull() || (pDb && lt == pDb->getLinetypeByLayerId()))
  {
    if (!resolveByLayer)
      return nullptr;
    const OdGiContext* ctx = pWd ? pWd->context() : nullptr;
    return ctx ? ctx->layerTraits(layer).lineType : nullptr;
  }
  return lt.stub();
}

OdGiTransparency effectiveTransparency(const OdDbEntity* pEnt, const OdGiContext* pCtx, OdDbStub* layer)
{
  const OdCmTransparency t = pEnt->transparency();
  if (t.isByAlpha())
    return OdGiTransparency::alpha(t.alpha());
  if (t.isByBlock())
  {
    const std::vector<BlockScope>& scopes = blockScopes();
    return scopes.empty() ? OdGiTransparency() : scopes.back().transparency;
  }
  return pCtx ? pCtx->layerTraits(layer).transparency : OdGiTransparency();
}
} // namespace

BlockScope resolvedScope(const OdDbEntity* pEnt, const OdGiCommonDraw* pWd)
{
  BlockScope s;
  s.layer = effectiveLayer(pEnt);
  s.lineType = effectiveLinetype(pEnt, true, pWd, s.layer);
  s.transparency = effectiveTransparency(pEnt, pWd ? pWd->context() : nullptr, s.layer);
  return s;
}

void drawThickness(OdGiWorldDraw* pWd, const OdGeVector3d& extrusion, const std::vector<OdGePoint3d>& joins,
                   const std::function<void()>& drawAgain)
{
  const double len = extrusion.length();
  if (!pWd || !(len > 0) || !std::isfinite(len))
    return;
  const auto* vd = dynamic_cast<const OdGiViewportDraw*>(pWd);
  if (!vd)
    return;
  const OdGeVector3d eye = vd->viewport().getModelToEyeTransform() * extrusion;
  if (!finite(eye) || std::hypot(eye.x, eye.y) <= 1e-9 * eye.length())
    return;
  pWd->geometry().pushModelTransform(OdGeMatrix3d::translation(extrusion));
  drawAgain();
  pWd->geometry().popModelTransform();
  for (const OdGePoint3d& p : joins)
  {
    const OdGePoint3d edge[2] = {p, p + extrusion};
    if (finite(edge[0]) && finite(edge[1]))
      pWd->geometry().polyline(2, edge);
  }
}

std::vector<OdGePoint3d> strokeJoins(OdGiWorldDraw* pWd, double deviation,
                                     const std::function<void(OdGiGeometrySimplifier&)>& stroke)
{
  struct Collect : OdGiGeometrySimplifier
  {
    std::vector<OdGePoint3d> points;
    void add(OdInt32 count, const OdGePoint3d* pts)
    {
      for (OdInt32 i = 0; i < count && points.size() < 4096; ++i)
        points.push_back(pts[i]);
    }
    void polylineOut(OdInt32 count, const OdGePoint3d* pts) override { add(count, pts); }
    void polygonOut(OdInt32 count, const OdGePoint3d* pts, const OdGeVector3d*) override { add(count, pts); }
    void polygonWithHolesOut(OdInt32 contours, const OdInt32* counts, const OdGePoint3d* pts) override
    {
      for (OdInt32 i = 0; i < contours; ++i)
      {
        add(counts[i], pts);
        pts += counts[i];
      }
    }
  } sink;
  sink.setDrawContext(dynamic_cast<OdGiConveyorContext*>(pWd));
  if (std::isfinite(deviation) && deviation > 0)
    sink.setDeviation(deviation);
  stroke(sink);
  return sink.points;
}

OdGiTextStyle textStyleOf(const OdGiCommonDraw* pWd, const OdDbObjectId& styleId)
{
  if (const OdGiContextForDbDatabase* ctx = dbContext(pWd))
    return *ctx->textStyle(styleId.stub());
  OdGiTextStyle style;
  OdDbObjectPtr obj = styleId.openObject();
  if (!obj.isNull() && obj->isKindOf(OdDbTextStyleTableRecord::desc()))
  {
    const auto* rec = static_cast<const OdDbTextStyleTableRecord*>(obj.get());
    style.set(rec->fileName(), rec->bigFontFileName(), rec->textSize(), rec->xScale() > 0 ? rec->xScale() : 1.0,
              rec->obliquingAngle(), 1.0, (rec->textGenerationFlags() & 2) != 0,
              (rec->textGenerationFlags() & 4) != 0, rec->isVertical(), false, false);
    OdString face;
    bool bold = false, italic = false;
    int charset = 0, pitch = 0;
    rec->font(face, bold, italic, charset, pitch);
    if (!face.isEmpty())
      style.setFont(face, bold, italic, charset, pitch);
    style.setStyleName(rec->getName());
  }
  return style;
}
} // namespace dbdraw

using namespace dbdraw;

OdUInt32 OdDbObject::setAttributes(OdGiDrawableTraits* pTraits) const
{
  if (!pTraits || !isKindOf(OdDbEntity::desc()))
    return kDrawableNone;
  const auto* pEnt = static_cast<const OdDbEntity*>(this);
  OdDbDatabase* pDb = database();
  const OdGiConveyorContext* conveyor = pTraits->conveyorContext();
  const OdGiContext* pCtx = conveyor ? conveyor->giContext() : nullptr;

  OdDbStub* layer = effectiveLayer(pEnt);
  pTraits->setLayer(layer);
  pTraits->setTrueColor(pEnt->entityColor());
  // By-layer line types are left to the vectorizer, which takes the layer's.
  pTraits->setLineType(effectiveLinetype(pEnt, false, nullptr, layer));
  double ltScale = pEnt->linetypeScale();
  if (pDb)
    ltScale *= pDb->getLTSCALE();
  if (!std::isfinite(ltScale) || ltScale <= 0)
    ltScale = 1.0;
  pTraits->setLineTypeScale(ltScale);
  pTraits->setLineWeight(int(pEnt->lineWeight()));
  pTraits->setTransparency(effectiveTransparency(pEnt, pCtx, layer));
  // Null: the layer's (the vectorizer takes it).
  pTraits->setPlotStyleName(pEnt->plotStyleNameId().stub());
  pTraits->setFillType(kOdGiFillNever);
  // DGN line-style modifiers kept as extended data; only an entity that has
  // extended data at all is asked.
  if (pEnt->hasXData())
    if (OdDbDgnLSModifiersPE* pModifiers = odDbDgnLSModifiersPE(pEnt))
      pModifiers->applyModifiers(pEnt, pTraits);

  OdUInt32 flags = kDrawableIsAnEntity;
  if (pEnt->visibility() == OdDb::kInvisible)
    flags |= kDrawableIsInvisible;
  // A frozen layer hides everything on it, also what a block placed on it
  // holds on other layers.
  if (pCtx && layer && pCtx->layerTraits(layer).isFrozen)
    flags |= kDrawableIsInvisible;
  // Layers a paper-space viewport freezes stay out of its view; a view
  // without a viewport object has none to ask.
  if (const auto* view = layer ? dynamic_cast<const OdGsBaseVectorizeView*>(pTraits) : nullptr)
    if (OdDbStub* viewport = view->viewInfo().viewportObjectId)
      if (const auto* dbCtx = dynamic_cast<const OdGiContextForDbDatabase*>(pCtx))
        if (dbCtx->isLayerFrozenInViewport(viewport, layer))
          flags |= kDrawableIsInvisible;
  if (isKindOf(OdDbAttribute::desc()) && static_cast<const OdDbAttribute*>(this)->isInvisible())
  {
    // The vectorizer is both a world and a viewport draw: ask it as the first.
    const auto* draw = dynamic_cast<const OdGiWorldDraw*>(pTraits);
    const OdGiDrawOverrides* overrides = draw ? draw->drawOverrides() : nullptr;
    if (!overrides || !overrides->invisibleAttributeShown)
      flags |= kDrawableIsInvisible;
  }
  // Attribute definitions show their tag where they are defined, not in
  // the references that place their block (constant ones excepted).
  if (isKindOf(OdDbAttributeDefinition::desc()) && !blockScopes().empty() &&
      !static_cast<const OdDbAttributeDefinition*>(this)->isConstant())
    flags |= kDrawableIsInvisible;
  if (isKindOf(OdDbBlockReference::desc()))
    flags |= kDrawableUsesNesting | kDrawableHasAttributes;
  if (isKindOf(OdDbDimension::desc()))
    flags |= kDrawableIsDimension | kDrawableUsesNesting;
  return flags;
}

bool OdDbObject::worldDraw(OdGiWorldDraw* pWd) const
{
  if (!pWd)
    return true;
  ensureRegistered();
  const auto& table = drawTable();
  for (OdRxClass* c = isA(); c; c = c->myParent())
  {
    auto it = table.find(c);
    if (it == table.end())
      continue;
    try
    {
      return it->second(this, pWd);
    }
    catch (const OdError& e)
    {
      warn(pWd, OdString("an object of class ") + isA()->name() + OdString(" could not be drawn: ") +
                    e.description());
    }
    catch (const std::exception& e)
    {
      warn(pWd, OdString("an object of class ") + isA()->name() + OdString(" could not be drawn: ") +
                    OdString(e.what()));
    }
    return true;
  }
  return true;
}

void OdDbObject::viewportDraw(OdGiViewportDraw*) const {}

bool OdDbObject::isPersistent() const
{
  return !objectId().isNull();
}

OdDbStub* OdDbObject::id() const
{
  return objectId().stub();
}
