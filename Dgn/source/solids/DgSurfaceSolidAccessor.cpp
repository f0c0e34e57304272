#include "solids/DgSurfaceSolidAccessor.h"

#include "database/DgDatabase.h"
#include "geometry/DgLinearElements.h"
#include "OdError.h"

namespace
{
bool isBody(const OdDgElement& e) { return e.getElementType() == 18 || e.getElementType() == 19; }

constexpr OdUInt32 kBoundaryCode = 0;
constexpr OdUInt32 kRuleCode = 4;

const OdDgGraphicsElement& asGraphic(const OdDgElementPtr& e)
{
  const OdDgGraphicsElement* g = dynamic_cast<const OdDgGraphicsElement*>(e.get());
  if (!g)
    throw OdError(eNotThatKindOfClass);
  return *g;
}

// The layout of element types `types` for boundary size `b`: the first
// profile, then k groups of a profile and m rules; false when none fits.
bool inferLayout(const std::vector<OdInt32>& types, OdUInt32 b, std::vector<OdUInt32>& codes)
{
  const std::size_t n = types.size();
  if (b >= n)
    return false;
  const std::size_t r = n - b;
  if (r < b + 1u)
    return false;
  const std::size_t g = r / (b + 1u);
  for (std::size_t k = 1; k <= g; ++k)
  {
    if (r % k != 0)
      continue;
    const std::size_t q = r / k;
    if (q <= b)
      continue;
    const std::size_t m = q - b;
    bool fits = true;
    for (std::size_t grp = 0; grp < k && fits; ++grp)
    {
      const std::size_t start = b + grp * q;
      for (std::size_t i = 0; i < b && fits; ++i)
        fits = types[start + i] == types[i];
      if (grp == 0)
        continue;
      for (std::size_t i = 0; i < m && fits; ++i)
        fits = types[start + b + i] == types[2u * b + i];
    }
    if (!fits)
      continue;
    codes.assign(n, kBoundaryCode);
    for (std::size_t grp = 0; grp < k; ++grp)
      for (std::size_t i = 0; i < m; ++i)
        codes[b + grp * q + b + i] = kRuleCode;
    return true;
  }
  return false;
}

// The element takes the class `taken` for as long as `add` keeps it; when
// `add` refuses it, the element keeps the class it came with.
template <class Add> OdResult addInClass(OdDgGraphicsElement& g, OdUInt32 taken, Add add)
{
  const OdUInt32 given = g.getElementClass();
  if (taken != given)
    g.setElementClass(taken, false);
  try
  {
    return add();
  }
  catch (...)
  {
    if (g.getElementClass() != given)
      g.setElementClass(given, false);
    throw;
  }
}

} // namespace

OdDgSurfaceSolidAccessor::OdDgSurfaceSolidAccessor(const OdDgElementPtr& element)
{
  if (element.isNull())
    throw OdError(eInvalidInput);
  switch (element->getElementType())
  {
  case 18:
    m_surface = OdDgSurface::cast(element.get());
    if (m_surface.isNull())
      throw OdError(eNotThatKindOfClass);
    break;
  case 19:
    m_isSolid = true;
    m_solid = OdDgSolid::cast(element.get());
    if (m_solid.isNull())
      throw OdError(eNotThatKindOfClass);
    break;
  default:
    throw OdError(eInvalidInput);
  }
}

OdDgSurfaceSolidAccessor::~OdDgSurfaceSolidAccessor()
{
  m_solid.release();
  m_surface.release();
}

OdDg3dObject* OdDgSurfaceSolidAccessor::body() const
{
  return m_isSolid ? static_cast<OdDg3dObject*>(m_solid.get()) : static_cast<OdDg3dObject*>(m_surface.get());
}

bool OdDgSurfaceSolidAccessor::isRevolution() const { return body()->getBodyType() == (m_isSolid ? 1 : 8); }

bool OdDgSurfaceSolidAccessor::isBoundaryElementType(OdInt32 type)
{
  switch (type)
  {
  case 3:
  case 4:
  case 6:
  case 11:
  case 12:
  case 14:
  case 15:
  case 16:
  case 27:
    return true;
  default:
    return false;
  }
}

bool OdDgSurfaceSolidAccessor::isRuleElementType(OdInt32 type) { return type == 3 || type == 4 || type == 16; }

OdResult OdDgSurfaceSolidAccessor::addChild(const OdDgElementPtr& element)
{
  OdDg3dObject* owner = body();
  // A child listed twice, the body inside itself or an element of two
  // owners would be drawn and written twice.
  if (element.get() == owner)
    throw OdError(eInvalidInput);
  if (!element->elementId().isNull() && owner->hasChild(element->elementId()))
    throw OdError(eInvalidInput);
  if (!element->storedOwnerId().isNull() && element->storedOwnerId() != owner->elementId())
    throw OdError(eInvalidInput);
  owner->appendChild(element.get());
  owner->markChildrenChanged();
  return eOk;
}

OdResult OdDgSurfaceSolidAccessor::addBoundaryElement(const OdDgElementPtr& element)
{
  if (element.isNull() || !isBoundaryElementType(element->getElementType()))
    throw OdError(eInvalidInput);
  OdDgGraphicsElement* g = dynamic_cast<OdDgGraphicsElement*>(element.get());
  if (!g)
    throw OdError(eInvalidInput);
  const OdUInt32 given = g->getElementClass();
  return addInClass(*g, given == 0 || given == 2 ? given : 0u, [&] { return addChild(element); });
}

OdResult OdDgSurfaceSolidAccessor::addRuleElement(const OdDgElementPtr& element)
{
  if (element.isNull() || !isRuleElementType(element->getElementType()))
    throw OdError(eInvalidInput);
  OdDgGraphicsElement* g = dynamic_cast<OdDgGraphicsElement*>(element.get());
  if (!g)
    throw OdError(eInvalidInput);
  const OdUInt32 given = g->getElementClass();
  return addInClass(*g, given == 4 || given == 6 ? given : (given == 2 ? 6u : 4u), [&] { return addChild(element); });
}

OdDgElementIteratorPtr OdDgSurfaceSolidAccessor::newChildIterator(bool atBeginning, bool skipErased) const
{
  const OdDg3dObject* owner = body();
  owner->adoptPendingChildren();
  return owner->newChildIterator(atBeginning, skipErased);
}

std::vector<OdDgElementPtr> OdDgSurfaceSolidAccessor::profileChildren() const
{
  const OdDg3dObject* owner = body();
  owner->adoptPendingChildren();
  std::vector<OdDgElementPtr> out;
  if (!owner->elementId().database())
  {
    for (const OdDgElementPtr& e : owner->heldChildren())
      if (!isBody(*e))
        out.push_back(e);
    return out;
  }
  OdDgElementIteratorPtr it = owner->newChildIterator(true, true);
  for (; !it.isNull() && !it->done(); it->step(true, true))
  {
    OdDgElementPtr e = it->item().openObject();
    // A child that does not open has no class: the caller's failure.
    if (e.isNull())
      throw OdError(eIllegalEntityType);
    if (!isBody(*e))
      out.push_back(e);
  }
  return out;
}

void OdDgSurfaceSolidAccessor::collectNestedBodies(std::vector<OdDgElementPtr>& bodies) const
{
  bodies.clear();
  const OdDg3dObject* owner = body();
  owner->adoptPendingChildren();
  if (!owner->elementId().database())
  {
    for (const OdDgElementPtr& e : owner->heldChildren())
      if (isBody(*e))
        bodies.push_back(e);
    return;
  }
  OdDgElementIteratorPtr it = owner->newChildIterator(true, true);
  for (; !it.isNull() && !it->done(); it->step(true, true))
    if (OdDgElementPtr e = it->item().openObject())
      if (isBody(*e))
        bodies.push_back(e);
}

void OdDgSurfaceSolidAccessor::classifyChildren(std::vector<OdUInt32>& codes) const
{
  OdUInt32 b = static_cast<OdUInt32>(body()->getBoundaryElementCount());
  codes.clear();
  std::vector<OdInt32> types;
  try
  {
    const std::vector<OdDgElementPtr> children = profileChildren();
    for (std::size_t i = 0; i < children.size(); ++i)
    {
      const OdDgGraphicsElement& g = asGraphic(children[i]);
      const OdUInt32 cls = g.getElementClass();
      if (cls <= 2)
        codes.push_back(kBoundaryCode);
      else if (cls == 4 || cls == 6)
        codes.push_back(kRuleCode);
      else
        throw OdError(eIllegalEntityType);
      types.push_back(g.getElementType());
      if (i < b && g.keepsComponents() && g.getElementType() != 27)
        b -= g.countDescendants(true);
    }
  }
  catch (const OdError&)
  {
    throw OdError(eIllegalEntityType);
  }
  if (codes.size() < 3)
    throw OdError(eInvalidInput);
  if (codes.front() == kBoundaryCode && codes.back() == kRuleCode)
    return;
  if (!inferLayout(types, b, codes))
    throw OdError(eInvalidInput);
}

void OdDgSurfaceSolidAccessor::splitSingleProfile(OdDgProfileElementPairArray& profiles,
                                                  const OdDgGraphicsElement* ruleElement) const
{
  if (profiles.empty())
    throw OdError(eInvalidIndex);
  std::vector<OdSmartPtr<OdDgGraphicsElement>>& first = profiles[0].boundaryElements;
  std::size_t v = first.size();
  auto makeEven = [&]() {
    // A middle element is repeated: v / 2 + 1 must exist.
    const std::size_t at = v / 2;
    if (at + 1 >= v)
      throw OdError(eInvalidIndex);
    const OdSmartPtr<OdDgGraphicsElement> copy = first[at + 1];
    first.insert(first.begin() + static_cast<std::ptrdiff_t>(at), copy);
    ++v;
  };
  std::size_t w = 2;
  std::size_t s = 0;
  const OdDgMultiVertex3d* string3d = dynamic_cast<const OdDgMultiVertex3d*>(ruleElement);
  const OdDgMultiVertex2d* string2d = dynamic_cast<const OdDgMultiVertex2d*>(ruleElement);
  if (ruleElement && ruleElement->getElementType() == 4 && (string3d || string2d))
  {
    const std::size_t c = string3d ? string3d->getVerticesCount() : string2d->getVerticesCount();
    // A rule without vertices names no part count, and one vertex would
    // make one part of everything: both are refused before any division.
    if (c < 2)
      throw OdError(eInvalidInput);
    if (v % c == 0)
    {
      w = c;
      s = v / c;
    }
    else
    {
      if (v % 2 != 0)
        makeEven();
      s = v / 2;
    }
  }
  else
  {
    if (v % 2 != 0)
      makeEven();
    s = v / 2;
  }
  // The parts are taken from a copy: appending pairs moves the first one.
  const std::vector<OdSmartPtr<OdDgGraphicsElement>> run = first;
  for (std::size_t p = 1; p < w; ++p)
  {
    OdDgProfileElementPair pair;
    pair.boundaryElements.assign(run.begin() + static_cast<std::ptrdiff_t>(p * s),
                                 run.begin() + static_cast<std::ptrdiff_t>((p + 1) * s));
    profiles.push_back(pair);
  }
  std::vector<OdSmartPtr<OdDgGraphicsElement>>& kept = profiles[0].boundaryElements;
  kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(s), kept.end());
}

void OdDgSurfaceSolidAccessor::collectProfiles(OdDgProfileElementPairArray& profiles) const
{
  profiles.clear();
  std::vector<OdUInt32> codes;
  classifyChildren(codes);
  try
  {
    const std::vector<OdDgElementPtr> children = profileChildren();
    bool inBoundary = false;
    for (std::size_t i = 0; i < children.size(); ++i)
    {
      if (i >= codes.size())
        throw OdError(eInvalidIndex);
      const OdSmartPtr<OdDgGraphicsElement> child(&const_cast<OdDgGraphicsElement&>(asGraphic(children[i])));
      if (codes[i] == kBoundaryCode)
      {
        if (!inBoundary)
          profiles.emplace_back();
        profiles.back().boundaryElements.push_back(child);
        inBoundary = true;
        continue;
      }
      if (profiles.size() == 1)
        splitSingleProfile(profiles, child.get());
      for (std::size_t p = 1; p < profiles.size(); ++p)
        profiles[p].ruleElements.push_back(child);
      inBoundary = false;
    }
  }
  catch (const OdError&)
  {
    throw OdError(eIllegalEntityType);
  }
}
