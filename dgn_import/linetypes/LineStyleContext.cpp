#include <cmath>

#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdDbSymUtil.h"
#include "OdError.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgUnitDefinition.h"
#include "linestyles/DgTableRecordClasses.h"
#include "linetypes/OdDgnImportLineStyle.h"
#include "models/DgViewClasses.h"
#include "rsc/DgLineStyleResources.h"
#include "rsc/DgLineStyleRscMap.h"

namespace TD_DGN_IMPORT
{
namespace
{
bool nearZero(double v) { return !(v > 1e-10) && !(v < -1e-10); }

// Linetype names keep what the style is called: characters a symbol name
// may not hold become blanks (the drawing's own repair takes no blank as
// substitute), trailing blanks go.
OdString linetypeName(const OdString& name, const OdDbDatabase*)
{
  OdString out;
  for (int i = 0; i < name.getLength(); ++i)
  {
    const OdChar c = name.getAt(i);
    out += (c == L' ' || OdDbSymUtil::isValidSymbolName(OdString(&c, 1))) ? c : L' ';
  }
  int end = out.getLength();
  while (end > 0 && out.getAt(end - 1) == L' ')
    --end;
  return out.left(end);
}

const OdDgLineStyleResource* lineCodeOf(const OdSmartPtr<OdDgLineStyleResource>& resource)
{
  return !resource.isNull() && resource->getKind() == OdDgLineStyleResource::kLineCode ? resource.get() : nullptr;
}
} // namespace

InternalLineCodePattern internalLineCodePattern(OdUInt32 entryId)
{
  switch (entryId)
  {
  case 1: return {{0, -6}, 6};
  case 2: return {{4, -4}, 8};
  case 3: return {{8, -4}, 12};
  case 4: return {{8, -4, 0, -4}, 16};
  case 5: return {{2, -4}, 6};
  case 6: return {{0, -3, 6, -3, 0, -3}, 15};
  case 7: return {{8, -3, 2, -3}, 16};
  default: return {};
  }
}

double internalLineCodeUnit(OdDgDatabase* dgn)
{
  if (!dgn)
    return 1.0;
  OdDgElementPtr element = dgn->getActiveViewGroupId().openObject();
  OdDgViewGroupPtr group = OdDgViewGroup::cast(element.get());
  if (group.isNull())
    return 1.0;
  const std::vector<OdDgElementId> views = group->getViewIds();
  if (views.empty())
    return 1.0;
  OdDgElementPtr viewElement = views.front().openObject();
  OdDgViewPtr view = OdDgView::cast(viewElement.get());
  if (view.isNull())
    return 1.0;
  double width = 0.0;
  if (view->getViewFlag22())
  {
    const std::array<double, 4> box = view->getCameraVisibleRectangle();
    width = box[2] - box[0];
  }
  else
  {
    std::array<double, 3> low{}, high{};
    view->getOrthographyVisibleBox(low, high);
    width = high[0] - low[0];
  }
  if (nearZero(width))
    width = 1.0;
  const std::array<OdInt64, 4> window = view->getWindowRectangle();
  double pixels = double(window[2] - window[0]);
  if (pixels == 0.0)
    pixels = 1.0;
  return width / std::fabs(pixels);
}

OdDgnImportLineStyleContext::OdDgnImportLineStyleContext(OdDgDatabase* dgn, OdDbDatabase* database)
    : m_dgn(dgn), m_database(database)
{
  if (!dgn || !database)
    throw OdError(eNullObjectPointer);
  OdDbObjectPtr table = database->getLinetypeTableId().safeOpenObject(OdDb::kForWrite);
  m_linetypes = OdDbSymbolTable::cast(table.get());
  if (m_linetypes.isNull())
    throw OdError(eNotThatKindOfClass);
}

OdDbLinetypeTableRecordPtr OdDgnImportLineStyleContext::addLinetype(const OdString& name, const OdString& comments)
{
  OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
  linetype->setName(name);
  linetype->setComments(comments);
  m_linetypes->add(linetype.get());
  return linetype;
}

OdDbLinetypeTableRecordPtr OdDgnImportLineStyleContext::importLineStyle(const OdDgLineStyleTableRecord* style)
{
  if (!style)
    return OdDbLinetypeTableRecordPtr();
  m_componentScale = 1.0;
  Definition definition;
  bool internal = false;
  const OdUInt32 entryId = style->getEntryId();
  if (style->getFlagBit0())
  {
    OdDgElementPtr element = style->getDefinitionId().openObject();
    if (OdDgLineStyleDefTableRecord* record = OdDgLineStyleDefTableRecord::cast(element.get()).get())
    {
      definition.name = record->getName();
      definition.resource = record->getResource();
    }
    OdDgElementPtr modelElement = m_dgn->getDefaultModelId().openObject();
    if (!modelElement.isNull())
    {
      OdDgModelPtr model = OdDgModel::cast(modelElement.get());
      if (model.isNull())
        throw OdError(eNotThatKindOfClass);
      // File styles give their strokes in UORs: the dash array is in
      // storage units. A unit record without UORs divides by 1.
      m_componentScale = model->getStorageUnit().uorPerStorage;
      if (nearZero(m_componentScale))
        m_componentScale = 1.0;
    }
  }
  else
  {
    OdSmartPtr<OdDgLineStyleDefTable> definitions = m_dgn->getLineStyleDefTable();
    OdSmartPtr<OdDgRscLineStyleDef> rsc =
        definitions.isNull() ? OdSmartPtr<OdDgRscLineStyleDef>() : definitions->getRscDefinition(style->getName());
    if (!rsc.isNull())
    {
      definition.name = rsc->getName();
      definition.resource = rsc->getResource();
    }
    else
      internal = entryId >= 1 && entryId <= 7;
  }
  if (!internal && definition.resource.isNull())
    return OdDbLinetypeTableRecordPtr();

  OdString name;
  OdString comments = definition.name;
  if (internal)
  {
    name.format(L"DGN%u", entryId);
    comments = L"internal stroke component";
  }
  else
  {
    name = linetypeName(style->getName(), m_database);
    if (name.isEmpty())
      return OdDbLinetypeTableRecordPtr();
    const OdDbObjectId existing = m_linetypes->getAt(name);
    // Only a clash with Continuous gets a linetype of its own: the
    // drawing's Continuous must stay solid.
    if (!existing.isNull() && existing == m_database->getLinetypeContinuousId())
      name += L"_DGN";
  }
  const OdDbObjectId existing = m_linetypes->getAt(name);
  if (!existing.isNull())
    return OdDbLinetypeTableRecord::cast(existing.openObject().get());
  OdDbLinetypeTableRecordPtr linetype = addLinetype(name, comments);
  completeLinetype(linetype.get(), definition, internal, entryId);
  return linetype;
}

void OdDgnImportLineStyleContext::completeLinetype(OdDbLinetypeTableRecord* linetype, const Definition& definition,
                                                   bool internal, OdUInt32 entryId)
{
  setLinetypeDashes(linetype, definition, internal, entryId);
  m_componentScale = 1.0;
}

void OdDgnImportLineStyleContext::setLinetypeDashes(OdDbLinetypeTableRecord* linetype, const Definition& definition,
                                                    bool internal, OdUInt32 entryId)
{
  if (internal)
  {
    setInternalLineCodeDashes(linetype, entryId);
    return;
  }
  if (const OdDgLineStyleResource* lineCode = lineCodeOf(definition.resource))
  {
    setDashesFromLineCode(linetype, lineCode);
    return;
  }
  if (definition.resource.isNull() || definition.resource->getKind() != OdDgLineStyleResource::kLinePoint)
    return;
  const OdDgLinePointResource* point = static_cast<const OdDgLinePointResource*>(definition.resource.get());
  OdSmartPtr<OdDgLineStyleResource> base;
  if (point->getLineCodeHandle() != 0)
  {
    OdDgElementPtr element = m_dgn->getElementId(point->getLineCodeHandle()).openObject();
    if (!element.isNull())
    {
      OdDgLineStyleDefTableRecord* record = OdDgLineStyleDefTableRecord::cast(element.get()).get();
      if (!record)
        throw OdError(eNotThatKindOfClass);
      base = record->getResource();
    }
  }
  else if (OdSmartPtr<OdDgLineStyleDefTable> definitions = m_dgn->getLineStyleDefTable())
  {
    OdSmartPtr<OdDgRscLineStyleDef> rsc =
        definitions->getRscDefinitionAt(OdUInt32(point->getLineCodeId()), point->getLineCodeType());
    if (!rsc.isNull())
      base = rsc->getResource();
  }
  if (const OdDgLineStyleResource* lineCode = lineCodeOf(base))
    setDashesFromLineCode(linetype, lineCode);
}

void OdDgnImportLineStyleContext::setInternalLineCodeDashes(OdDbLinetypeTableRecord* linetype, OdUInt32 entryId)
{
  const InternalLineCodePattern pattern = internalLineCodePattern(entryId);
  const double unit = internalLineCodeUnit(m_dgn);
  linetype->setNumDashes(int(pattern.dashes.size()));
  for (std::size_t i = 0; i < pattern.dashes.size(); ++i)
    linetype->setDashLengthAt(int(i), pattern.dashes[i] * unit);
  linetype->setPatternLength(pattern.length * unit);
}

void OdDgnImportLineStyleContext::setDashesFromLineCode(OdDbLinetypeTableRecord* linetype,
                                                        const OdDgLineStyleResource* resource)
{
  const OdDgLineCodeResource* lineCode = static_cast<const OdDgLineCodeResource*>(resource);
  const OdUInt32 count = lineCode->getStrokeCount();
  // One stroke or none draws solid.
  if (count <= 1)
    return;
  if (count > OdUInt32(OdDbLinetypeTableRecord::kMaxDashes))
    throw OdError(eInvalidInput);
  const double divisor = nearZero(m_componentScale) ? 1.0 : m_componentScale;
  linetype->setNumDashes(int(count));
  double length = 0.0;
  for (OdUInt32 i = 0; i < count; ++i)
  {
    OdDgLineCodeStrokeInfo stroke;
    lineCode->getStroke(i, stroke);
    const double dash = stroke.isDash() ? stroke.length / divisor : -stroke.length / divisor;
    linetype->setDashLengthAt(int(i), dash);
    length += std::fabs(dash);
  }
  linetype->setPatternLength(length);
}
} // namespace TD_DGN_IMPORT
