// What a transform does to the linkages of line-style modifications and of
// thickness (OdDgElement::adaptToTransform, afterTransformScale): both are
// linkage kinds, so their values are scaled here.
#include "linkages/DgLinkageElementHooks.h"

#include <cmath>

#include "elements/DgAttributeLinkage.h"
#include "elements/DgElementHooks.h"
#include "linkages/DgDependencyKinds.h"
#include "linkages/DgLineStyleModLinkage.h"
#include "linkages/DgLinkageKinds.h"
#include "linkages/DgTextLinkageValuesRead.h"
#include "linkages/DgValueLinkages.h"
#include "OdError.h"
#include "OdGiBaseVectorizer.h"

namespace
{
const OdUInt16 kLineStyleModLinkage = 0x79F9;
const OdUInt16 kDependencyLinkage = 0x56D0;
const double kUnitTol = 1e-10;

bool differsFromOne(double v) { return std::fabs(v - 1.0) > kUnitTol; }

// The first line-style modification linkage as an object, or null. The
// overrides of multiline profiles and caps belong to the multiline, which
// scales them with its own data.
OdSmartPtr<OdDgLineStyleModificationLinkageImpl> modificationLinkage(const OdDgElement& e)
{
  const std::vector<const OdDgLinkageBytes*> found = e.linkages().linkages(kLineStyleModLinkage);
  if (found.empty())
    return OdSmartPtr<OdDgLineStyleModificationLinkageImpl>();
  OdDgAttributeLinkagePtr l = OdDgAttributeLinkage::createFromRawData(found.front()->data(), found.front()->size());
  return OdDgLineStyleModificationLinkageImpl::cast(l.get());
}

// Puts the edited first linkage of `id` back in its place among the other
// linkages of that id, which keep their order.
void replaceFirstLinkage(OdDgElement& e, OdUInt16 id, const OdDgLinkageBytes& data)
{
  std::vector<OdDgLinkageBytes> others;
  const std::vector<const OdDgLinkageBytes*> found = e.linkages().linkages(id);
  for (std::size_t i = 1; i < found.size(); ++i)
    others.push_back(*found[i]);
  e.removeLinkages(id);
  e.addRawLinkage(id, data.data(), data.size());
  for (const OdDgLinkageBytes& o : others)
    if (o.size() >= 4)
      e.addRawLinkage(id, o.data() + 4, o.size() - 4);
}

// Scales the widths of the first line-style modification linkage by
// `widthFactor` and, with `withElement`, the line-style scale by
// `styleFactor` (made a linkage when the element has none, so that the
// scale is kept when it is saved).
void scaleLineStyleModification(OdDgElement& element, double widthFactor, double styleFactor, bool withElement,
                                double& lineStyleScale, bool& lineStyleChanged)
{
  OdSmartPtr<OdDgLineStyleModificationLinkageImpl> l = modificationLinkage(element);
  if (!l.isNull() && l->getMultilineFlag())
    l.release();
  bool linkageChanged = false;
  if (!l.isNull() && differsFromOne(widthFactor) && l->getTrueWidthFlag())
  {
    const OdGiDgLinetypeModifiers::WidthMode mode = l->getWidthMode();
    if (mode == OdGiDgLinetypeModifiers::kLsWidthConstant || mode == OdGiDgLinetypeModifiers::kLsWidthTapered)
    {
      const double end = l->getEndWidth();
      l->setStartWidth(l->getStartWidth() * widthFactor);
      if (mode == OdGiDgLinetypeModifiers::kLsWidthTapered)
        l->setEndWidth(end * widthFactor);
      l->setWidthMode(mode);
      linkageChanged = true;
      lineStyleChanged = true;
    }
  }
  if (withElement && differsFromOne(styleFactor))
  {
    const double current = !l.isNull() && l->getScaleFlag() ? l->getScale() : lineStyleScale;
    const double scaled = current * styleFactor;
    lineStyleScale = scaled;
    lineStyleChanged = true;
    if (!l.isNull())
    {
      l->setScale(scaled);
      linkageChanged = true;
    }
    else if (differsFromOne(scaled) && !element.hasLinkage(kLineStyleModLinkage))
    {
      // The stored form of the scale is the linkage: without one the scale
      // would be lost when the element is saved.
      OdSmartPtr<OdDgLineStyleModificationLinkageImpl> made = OdDgLineStyleModificationLinkageImpl::createObject();
      made->setScale(scaled);
      OdDgLinkageBytes data;
      made->getData(data);
      element.addRawLinkage(kLineStyleModLinkage, data.data(), data.size());
    }
  }
  if (linkageChanged)
  {
    OdDgLinkageBytes data;
    l->getData(data);
    replaceFirstLinkage(element, kLineStyleModLinkage, data);
  }
}

// The thickness linkage `raw` (with its header) with its thickness times
// `factor`, as linkage data; false for a linkage of another class.
bool scaleThicknessLinkage(const OdDgLinkageBytes& raw, double factor, OdDgLinkageBytes& scaled)
{
  OdDgAttributeLinkagePtr obj = OdDgAttributeLinkage::createFromRawData(raw.data(), raw.size());
  OdSmartPtr<OdDgThicknessLinkageImpl> t = OdDgThicknessLinkageImpl::cast(obj.get());
  if (t.isNull())
    return false;
  t->setThickness(t->getThickness() * factor);
  t->getData(scaled);
  return true;
}

// The first path dependency among the element's dependency linkages, and
// its place among them; null when there is none.
OdSmartPtr<OdDgDepLinkagePathImpl> firstIdPath(const OdDgElement& element, std::size_t& n)
{
  const std::vector<const OdDgLinkageBytes*> raw = element.linkages().linkages(kDependencyLinkage);
  for (std::size_t i = 0; i < raw.size(); ++i)
  {
    OdDgAttributeLinkagePtr obj = OdDgAttributeLinkage::createFromRawData(raw[i]->data(), raw[i]->size());
    OdSmartPtr<OdDgDepLinkagePathImpl> path = OdDgDepLinkagePathImpl::cast(obj.get());
    if (!path.isNull())
    {
      n = i;
      return path;
    }
  }
  return OdSmartPtr<OdDgDepLinkagePathImpl>();
}

bool idPathValues(const OdDgElement& element, std::vector<OdUInt64>& ids)
{
  std::size_t n = 0;
  OdSmartPtr<OdDgDepLinkagePathImpl> path = firstIdPath(element, n);
  if (path.isNull() || path->getCount() == 0)
    return false;
  ids = path->getItemAt(0).idPath;
  return true;
}

bool readLineStyleModification(const OdDgLinkageBytes& raw, OdGiDgLinetypeModifiers& modifiers, bool& hasScale,
                               double& scale, OdInt32& option, std::vector<OdUInt32>& data)
{
  OdDgAttributeLinkagePtr read = OdDgAttributeLinkage::createFromRawData(raw.data(), raw.size());
  OdSmartPtr<OdDgLineStyleModificationLinkageImpl> l = OdDgLineStyleModificationLinkageImpl::cast(read.get());
  if (l.isNull())
    return false;
  hasScale = l->getScaleFlag();
  if (hasScale)
    scale = l->getScale();
  modifiers = l->getLinetypeModifiers();
  option = l->getMultilineTarget();
  if (!l->getMultilineLines(data))
    data.clear();
  return true;
}

OdDgLinkageBytes makeLineStyleModification(const OdGiDgLinetypeModifiers& modifiers, OdInt32 entryId,
                                           const std::vector<OdUInt32>& lines, bool withScale, double scale,
                                           bool& plain)
{
  OdSmartPtr<OdDgLineStyleModificationLinkageImpl> l = OdDgLineStyleModificationLinkageImpl::createObject();
  l->setLinetypeModifiers(modifiers);
  // Any modifier at all needs the linkage; a width alone is one too.
  plain = l->getModifiers() == 0;
  if (withScale)
  {
    l->setScaleFlag(true);
    l->setScale(scale);
  }
  // The target and the line list are stored by the linkage's multiline
  // form only.
  if (entryId != 0 || !lines.empty())
    l->setMultilineFlag(true);
  if (entryId != 0)
    l->setMultilineTarget(entryId);
  else if (!lines.empty())
    l->setMultilineLines(lines);
  OdDgLinkageBytes data;
  l->getData(data);
  return data;
}

void setIdPathValues(OdDgElement& element, const std::vector<OdUInt64>& ids)
{
  std::size_t n = 0;
  OdSmartPtr<OdDgDepLinkagePathImpl> path = firstIdPath(element, n);
  const bool found = !path.isNull();
  if (!found)
    path = OdDgDepLinkagePathImpl::createObject();
  // Only the first entry is the element's path; the others stay as read.
  OdDgDepPath entry;
  if (path->getCount() > 0)
    entry = path->getItemAt(0);
  entry.idPath = ids;
  if (path->getCount() > 0)
    path->setAt(0, entry);
  else
    path->append(entry);
  const OdResult r = found ? odDgStoreLinkage(element, n, *path) : odDgAppendLinkage(element, *path);
  if (r != eOk)
    throw OdError(r);
}
} // namespace

void odDgRegisterLinkageElementHooks()
{
  odDgRegisterTextLinkageValues();
  OdDgElementHooks& hooks = odDgElementHooks();
  hooks.scaleLineStyleModification = &scaleLineStyleModification;
  hooks.scaleThicknessLinkage = &scaleThicknessLinkage;
  hooks.readLineStyleModification = &readLineStyleModification;
  hooks.makeLineStyleModification = &makeLineStyleModification;
  hooks.idPathValues = &idPathValues;
  hooks.setIdPathValues = &setIdPathValues;
}
