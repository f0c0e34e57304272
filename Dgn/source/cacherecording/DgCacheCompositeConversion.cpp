// Direct conversion of composite DGN elements: complex strings and shapes,
// area cells, smart solids, surfaces and solids, through their members.
// Members are converted by the dispatcher with nested recording set: the
// composite compared its symbology once, and fills, hatches and outlines
// belong to the composite as a whole.
#include "cacherecording/DgCacheRecording.h"

#include <cmath>

#include "solids/DgSurfaceSolidAccessor.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgPolygonLoops.h"
#include "cells/DgSmartSolid.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "OdError.h"
#include "OdGeEllipArc3d.h"
#include "OdMemoryStream.h"
#include "storage/DgElementIterator.h"

namespace
{
template <class T> const T& compositeAs(const OdDgElementPtr& element)
{
  const T* typed = dynamic_cast<const T*>(element.get());
  if (!typed)
    throw OdError(eNotThatKindOfClass);
  return *typed;
}

// Sets nested recording for its lifetime and puts the old value back on
// every path out, exceptions included.
class NestedRecordingScope
{
public:
  NestedRecordingScope(bool& flag) : m_flag(flag), m_saved(flag) { m_flag = true; }
  ~NestedRecordingScope() { m_flag = m_saved; }
  NestedRecordingScope(const NestedRecordingScope&) = delete;
  NestedRecordingScope& operator=(const NestedRecordingScope&) = delete;

private:
  bool& m_flag;
  bool m_saved;
};

// Body bytes are read into memory in pages of this size.
constexpr OdUInt32 kBodyStreamPageSize = 2048;
constexpr double kRuleLengthTolerance = 1e-10;
} // namespace

bool OdGiDrawDgnElementToCreateCache::convertMembers(OdDgElementIterator* members, bool markHoles)
{
  if (!members)
    return false;
  NestedRecordingScope nested(m_nestedRecording);
  bool first = true;
  for (members->start(true, true); !members->done(); members->step(true, true))
  {
    if (markHoles && !first)
      appendAction<OdDgMarkHoleGeometryCacheAction>(23);
    first = false;
    OdDgElementPtr member = members->item().openObject();
    if (member.isNull() || !dynamic_cast<const OdDgGraphicsElement*>(member.get()))
      return false;
    if (!convertElement(member))
      return false;
  }
  return true;
}

bool OdGiDrawDgnElementToCreateCache::convertMemberElements(const std::vector<OdDgElementPtr>& members, bool markHoles)
{
  NestedRecordingScope nested(m_nestedRecording);
  bool first = true;
  for (const OdDgElementPtr& member : members)
  {
    if (markHoles && !first)
      appendAction<OdDgMarkHoleGeometryCacheAction>(23);
    first = false;
    if (member.isNull() || !dynamic_cast<const OdDgGraphicsElement*>(member.get()))
      return false;
    if (!convertElement(member))
      return false;
  }
  return true;
}

bool OdGiDrawDgnElementToCreateCache::convertComplexString(const OdDgElementPtr& element)
{
  updateTraitsFromElement(*element);
  const OdDgComplexString& chain = compositeAs<OdDgComplexString>(element);
  const bool wasNested = m_nestedRecording;
  if (!wasNested)
    appendAction<OdDgBeginComplexStringGeometryCacheAction>(20);
  OdDgElementIteratorPtr members = chain.createIterator(true, true);
  if (!convertMembers(members.get(), false))
    return false;
  // Inside another composite the members join the enclosing bracket.
  if (wasNested)
    return true;
  appendAction<OdDgEndComplexGeometryCacheAction>(22);
  return true;
}

bool OdGiDrawDgnElementToCreateCache::convertComplexShape(const OdDgElementPtr& element)
{
  updateTraitsFromElement(*element);
  const OdDgComplexShape& shape = compositeAs<OdDgComplexShape>(element);
  const bool wasNested = m_nestedRecording;
  ClosedElementState state;
  if (!wasNested)
    openClosedElement(shape, state);
  const std::size_t start = m_actions.size();
  if (!wasNested)
    appendAction<OdDgBeginComplexGeometryCacheAction>(21);
  OdDgElementIteratorPtr members = shape.createIterator(true, true);
  if (!convertMembers(members.get(), false))
    return false;
  if (wasNested)
    return true;
  appendAction<OdDgEndComplexGeometryCacheAction>(22);
  const std::size_t end = m_actions.size();
  closeClosedElement(state);
  // The hatch bounds by the whole bracket; the outline is the members.
  appendHatchPattern(shape, start, end);
  if (needsOutline(state))
    appendCopies(start + 1, end - 1);
  return true;
}

bool OdGiDrawDgnElementToCreateCache::convertCell(const OdDgElementPtr& element)
{
  // Area tests run with all options clear; the cell keeps that answer
  // among the answers it keeps per option set.
  if (const OdDgCellHeader2d* cell2d = dynamic_cast<const OdDgCellHeader2d*>(element.get()))
    return OdDgElementHelpers::isClosedAreaElement(*cell2d, false, false, false) && convertRegionCell(element);
  const OdDgCellHeader3d& cell = compositeAs<OdDgCellHeader3d>(element);
  const OdDgBRepEntityPEPtr pe = odDgBRepEntityPE(&cell);
  if (pe.isNull())
    throw OdError(eNotThatKindOfClass);
  if (pe->getBRepType(&cell) != OdDgBRepEntityPE::eNotBRepEntity)
    return convertSmartSolid(element);
  return OdDgElementHelpers::isClosedAreaElement(cell, false, false, false) && convertRegionCell(element);
}

bool OdGiDrawDgnElementToCreateCache::convertRegionCell(const OdDgElementPtr& element)
{
  updateTraitsFromElement(*element);
  const OdDgCellHeaderElement& cell = compositeAs<OdDgCellHeaderElement>(element);
  OdDgElementIteratorPtr members = cell.createIterator(true, true);
  if (members.isNull())
    return false;
  const bool wasNested = m_nestedRecording;
  ClosedElementState state;
  if (!wasNested)
  {
    // A cell without a fill of its own is filled as its first member is.
    const OdDgGraphicsElementPtr source = firstGraphicChild(cell);
    if (cell.getFillType() == 2)
    {
      appendAction<OdDgByLevelOrGradientDataGeometryCacheAction>(40)->setGradient(cell.getGradientFill());
      state.gradient = true;
    }
    else if (!source.isNull() && source->getFillType() == 2)
    {
      appendAction<OdDgByLevelOrGradientDataGeometryCacheAction>(40)->setGradient(source->getGradientFill());
      state.gradient = true;
    }
    if (cell.getFillType() != 0 || (!source.isNull() && source->getFillType() != 0))
    {
      appendFillFlag(true);
      state.filled = true;
    }
  }
  const std::size_t start = m_actions.size();
  appendAction<OdDgBeginComplexGeometryCacheAction>(21);
  // Every member after the first is a hole of the region.
  if (!convertMembers(members.get(), true))
    return false;
  appendAction<OdDgEndComplexGeometryCacheAction>(22);
  const std::size_t end = m_actions.size();
  closeClosedElement(state);
  if (!m_nestedRecording)
    appendHatchPattern(cell, start, end);
  if (needsOutline(state))
    appendCopies(start + 1, end - 1);
  return true;
}

bool OdGiDrawDgnElementToCreateCache::convertSmartSolid(const OdDgElementPtr& element)
{
  updateTraitsFromElement(*element);
  const OdDgCellHeader3d& cell = compositeAs<OdDgCellHeader3d>(element);
  const OdDgBRepEntityPEPtr pe = odDgBRepEntityPE(&cell);
  if (pe.isNull())
    throw OdError(eNotThatKindOfClass);
  OdMemoryStreamPtr stream = OdMemoryStream::create(kBodyStreamPageSize);
  bool converted = false;
  if (pe->getBRepStream(&cell, stream.get()) == eOk)
  {
    OdSmartPtr<OdDgBrepGeometryCacheAction> body = appendAction<OdDgBrepGeometryCacheAction>(24);
    body->setTransformation(OdGeMatrix3d::translation(cell.getOrigin().asVector()) * cell.getTransformation());
    stream->rewind();
    const OdUInt64 length = stream->length();
    std::vector<OdUInt8> bytes(static_cast<std::size_t>(length));
    if (length)
      stream->getBytes(bytes.data(), length);
    body->setBrepData(bytes);
    body->setTrailingValue(1.0);
    // The body kind answers 2 for a body its linkage marks as a solid.
    body->setSolid(pe->getBRepDataKind(&cell) == 2);
    converted = true;
  }
  // The faces' materials follow the body as traits, one per face.
  for (const OdDgCellHeader3d::FaceMaterial& material : cell.getFaceMaterialList())
  {
    bool firstFace = true;
    for (OdUInt32 face : material.second)
    {
      OdSmartPtr<OdDgSetTraitsDataGeometryCacheAction> traits =
        appendAction<OdDgSetTraitsDataGeometryCacheAction>(28);
      traits->setExtraValue(face + 1);
      if (firstFace)
        traits->setMaterial(material.first ? material.first : ~OdUInt64(0));
      firstFace = false;
    }
  }
  return converted;
}

bool OdGiDrawDgnElementToCreateCache::convertSurfaceOrSolid(const OdDgElementPtr& element)
{
  updateTraitsFromElement(*element);
  const OdDgSurfaceSolidAccessor accessor(element);
  std::vector<OdDgElementPtr> nestedSolids;
  accessor.collectNestedBodies(nestedSolids);
  OdDgProfileElementPairArray pairs;
  try
  {
    accessor.collectProfiles(pairs);
  }
  catch (const OdError&)
  {
    // Children that make no profiles convert as nothing.
    return false;
  }
  if (pairs.size() < 2)
    return false;
  // Each pair from the second on also records the rules of every later
  // group: the rules joining profile p to p + 1 are those pair p + 1 holds
  // before the first one pair p + 2 holds too.
  struct Profile
  {
    std::vector<OdDgElementPtr> elements;
    std::vector<OdDgElementPtr> rules;
  };
  std::vector<Profile> profiles(pairs.size());
  for (std::size_t p = 0; p < pairs.size(); ++p)
  {
    for (const OdSmartPtr<OdDgGraphicsElement>& e : pairs[p].boundaryElements)
      profiles[p].elements.push_back(OdDgElementPtr(e.get()));
    std::size_t own = pairs[p].ruleElements.size();
    if (p + 1 < pairs.size() && pairs[p + 1].ruleElements.size() < own)
      own -= pairs[p + 1].ruleElements.size();
    for (std::size_t i = 0; i < own; ++i)
      profiles[p].rules.push_back(OdDgElementPtr(pairs[p].ruleElements[i].get()));
  }
  const bool capped = accessor.isSolid();
  for (std::size_t p = 0; p + 1 < profiles.size(); ++p)
  {
    enum class Form
    {
      Extrusion,
      Ruled,
      Revolution
    };
    const std::vector<OdDgElementPtr>& rules = profiles[p + 1].rules;
    Form form = Form::Ruled;
    bool formChosen = false;
    OdGeEllipArc3d arc;
    double firstLength = 0.0;
    bool haveLength = false, lengthsDiffer = false, anyLine = false;
    OdGeVector3d direction;
    for (const OdDgElementPtr& rule : rules)
    {
      if (const OdDgArc3d* ruleArc = dynamic_cast<const OdDgArc3d*>(rule.get()))
      {
        form = Form::Revolution;
        formChosen = true;
        arc = ruleArc->getEllipArc();
        break;
      }
      const OdDgLine3d* line = dynamic_cast<const OdDgLine3d*>(rule.get());
      if (!line)
        return false;
      direction = line->getEndPoint() - line->getStartPoint();
      const double length = direction.length();
      anyLine = true;
      if (!haveLength)
      {
        if (length != 0.0)
        {
          firstLength = length;
          haveLength = true;
        }
      }
      else if (std::fabs(length - firstLength) > kRuleLengthTolerance)
        lengthsDiffer = true;
    }
    if (!formChosen)
    {
      if (anyLine)
        form = !lengthsDiffer && haveLength && firstLength > kRuleLengthTolerance ? Form::Extrusion : Form::Ruled;
      else
        form = accessor.isRevolution() ? Form::Revolution : Form::Ruled;
    }
    switch (form)
    {
    case Form::Extrusion:
    {
      OdSmartPtr<OdDgBeginExtrusionSolidGeometryCacheAction> begin =
        appendAction<OdDgBeginExtrusionSolidGeometryCacheAction>(17);
      begin->setCapped(capped);
      begin->setExtrusionVector(direction);
      if (!convertMemberElements(profiles[p].elements, false))
        return false;
      appendAction<OdDgEndSolidGeometryCacheAction>(19);
      break;
    }
    case Form::Ruled:
    {
      appendAction<OdDgBeginSolidGeometryCacheAction>(16)->setSolid(capped);
      appendAction<OdDgBeginComplexGeometryCacheAction>(21)->setComplexFlag(false);
      if (!convertMemberElements(profiles[p].elements, false))
        return false;
      appendAction<OdDgEndComplexGeometryCacheAction>(22);
      appendAction<OdDgBeginComplexGeometryCacheAction>(21)->setComplexFlag(true);
      if (!convertMemberElements(profiles[p + 1].elements, false))
        return false;
      appendAction<OdDgEndComplexGeometryCacheAction>(22);
      appendAction<OdDgEndSolidGeometryCacheAction>(19);
      break;
    }
    case Form::Revolution:
    {
      OdSmartPtr<OdDgBeginRevolutionSolidGeometryCacheAction> begin =
        appendAction<OdDgBeginRevolutionSolidGeometryCacheAction>(18);
      // The action turns about X x Z: the rule arc's two in-plane axes go
      // into X and Z so that their cross product is the arc's normal.
      const OdGeVector3d x = arc.majorAxis();
      const OdGeVector3d z = arc.minorAxis();
      begin->setCenter(arc.center());
      begin->setXAxis(x);
      begin->setYAxis(x.crossProduct(z));
      begin->setFirstParameter(1.0);
      begin->setSecondParameter(1.0);
      begin->setSweepAngle(arc.endAng() - arc.startAng());
      begin->setZAxis(z);
      begin->setCapped(capped);
      if (!convertMemberElements(profiles[p].elements, false))
        return false;
      appendAction<OdDgEndSolidGeometryCacheAction>(19);
      break;
    }
    }
  }
  // Surfaces and solids kept among the components follow as their own
  // brackets, with this element's symbology.
  return convertMemberElements(nestedSolids, false);
}
