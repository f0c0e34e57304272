/*
 * Turns a DGN line style into a linetype of the drawing, in two forms: plain dashes on the
 * linetype record and an exact component tree in its extension dictionary. importLineStyle finds
 * the definition (a record in the file, an RSC entry or an internal code from 1 to 7), settles the
 * name and scales, and reuses a linetype that already has that name. For a new one the dashes are
 * set first and the tree second, because both read m_componentScale and the second step resets it
 * for file styles. The current style and both scales are shared state that importLineStyle sets
 * anew on each call, so the other steps rely on having been reached through it.
 */
#include <algorithm>
#include <cmath>

#include "OdDbDatabase.h"
#include "OdDbDgnLSModifiers.h"
#include "OdDbDictionary.h"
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
// Written with negated comparisons so that NaN counts as zero too, and the fallbacks for bad units
// catch it.
bool nearZero(double v) { return !(v > 1e-10) && !(v < -1e-10); }

// Gives the resource back only if it is a line code, which is what makes the cast in
// setDashesFromLineCode valid.
const OdDgLineStyleResource* lineCodeOf(const OdSmartPtr<OdDgLineStyleResource>& resource)
{
  return !resource.isNull() && resource->getKind() == OdDgLineStyleResource::kLineCode ? resource.get() : nullptr;
}

// UORs per master unit of the default model: the storage unit's share of
// a metre over the master unit's, times the UORs per storage unit. Units
// that would divide by zero, or give no size at all, count as 1.
double uorsPerMasterUnit(const OdDgStorageUnitDefinition& storage, const UnitDefinition& master)
{
  if (nearZero(storage.denominator) || nearZero(master.denominator))
    return 1.0;
  const double masterShare = master.numerator / master.denominator;
  if (nearZero(masterShare))
    return 1.0;
  // With a storage unit of 1000/1, a master unit of 1/1 and 10 UORs per storage unit this gives
  // 1000 / 1 * 10 = 10000. The check on the result catches an overflow or a NaN that the tests
  // above let through.
  const double uors = storage.numerator / storage.denominator / masterShare * storage.uorPerStorage;
  return std::isfinite(uors) && !nearZero(uors) ? uors : 1.0;
}
} // namespace

// Names keep what the style is called: characters a symbol name may not
// hold become blanks (the drawing's own repair takes no blank as
// substitute), trailing blanks go.
OdString lineStyleSymbolName(const OdString& name)
{
  // Each character is tested alone, so one bad character costs only itself: "A?B " becomes "A B".
  // A name made up of nothing but such characters comes out empty, and callers have to handle
  // that.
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

// Dashes are positive, gaps negative and a dot is 0. The second value is the sum of the absolute
// lengths, as in 8 + 4 + 0 + 4 = 16 for code 4, and has to be kept in step with the list. An
// unknown code gives an empty pattern.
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

// The size of one pixel in the first view of the active view group, used as the unit of the
// internal patterns. A view 500 wide in a window of 1000 pixels gives 0.5, so code 3 becomes 4 and
// -2 with a pattern length of 6. Without a usable view group or view the unit is 1.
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
  // This flag decides whether the width comes from the camera's rectangle or from the orthographic
  // box.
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
  // An exact comparison is enough, as the value is a difference of integers.
  if (pixels == 0.0)
    pixels = 1.0;
  return width / std::fabs(pixels);
}

// Opens the linetype table for writing and holds it in m_linetypes as long as the context lives.
// The component id seed is drawn once here, and startComponent counts on from it.
OdDgnImportLineStyleContext::OdDgnImportLineStyleContext(OdDgDatabase* dgn, OdDbDatabase* database)
    : m_dgn(dgn), m_database(database)
{
  if (!dgn || !database)
    throw OdError(eNullObjectPointer);
  ::componentIdFromGuid(m_componentSeed);
  OdDbObjectPtr table = database->getLinetypeTableId().safeOpenObject(OdDb::kForWrite);
  m_linetypes = OdDbSymbolTable::cast(table.get());
  if (m_linetypes.isNull())
    throw OdError(eNotThatKindOfClass);
}

// Adds the record at once, before it has dashes: it needs to belong to the drawing before an
// extension dictionary can be attached. The caller has already checked that the name is free.
OdDbLinetypeTableRecordPtr OdDgnImportLineStyleContext::addLinetype(const OdString& name, const OdString& comments)
{
  OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
  linetype->setName(name);
  linetype->setComments(comments);
  m_linetypes->add(linetype.get());
  return linetype;
}

// Returns the linetype for a style, or null when the style has no definition and is no internal
// code, or when its name has no usable character. A name already in the table returns that
// linetype unchanged, so importing a style twice does no harm.
OdDbLinetypeTableRecordPtr OdDgnImportLineStyleContext::importLineStyle(const OdDgLineStyleTableRecord* style)
{
  if (!style)
    return OdDbLinetypeTableRecordPtr();
  // Kept as a plain pointer and read by the later steps, down to the naming of components, so the
  // style has to stay alive throughout the call.
  m_currentStyle = style;
  m_componentScale = 1.0;
  m_uorsPerMasterUnit = 1.0;
  Definition definition;
  bool internal = false;
  const bool fileStyle = style->getFlagBit0();
  const OdUInt32 entryId = style->getEntryId();
  if (fileStyle)
  {
    const OdDgElementId definitionId = style->getDefinitionId();
    OdDgElementPtr element = definitionId.openObject();
    if (OdDgLineStyleDefTableRecord* record = OdDgLineStyleDefTableRecord::cast(element.get()).get())
    {
      definition.name = record->getName();
      // The same kind of key that findLineStyleDefinition returns for file records, so both routes
      // lead to one component.
      definition.ref.key = definitionId.stub();
      definition.ref.handle = definitionId.getHandle();
      definition.ref.resource = record->getResource();
    }
    OdDgElementPtr modelElement = m_dgn->getDefaultModelId().openObject();
    if (!modelElement.isNull())
    {
      OdDgModelPtr model = OdDgModel::cast(modelElement.get());
      if (model.isNull())
        throw OdError(eNotThatKindOfClass);
      // File styles give their strokes in UORs: the dash array is in
      // storage units. A unit record without UORs divides by 1.
      const OdDgStorageUnitDefinition storage = model->getStorageUnit();
      m_componentScale = nearZero(storage.uorPerStorage) ? 1.0 : storage.uorPerStorage;
      m_uorsPerMasterUnit = uorsPerMasterUnit(storage, model->getMasterUnit());
    }
    // Units type 0: the style's lengths are master units already.
    if (style->getUnitsType() == 0)
      m_uorsPerMasterUnit = 1.0;
  }
  else
  {
    OdSmartPtr<OdDgLineStyleDefTable> definitions = m_dgn->getLineStyleDefTable();
    OdSmartPtr<OdDgRscLineStyleDef> rsc =
        definitions.isNull() ? OdSmartPtr<OdDgRscLineStyleDef>() : definitions->getRscDefinition(style->getName());
    // An RSC definition found by name takes precedence; the entry id is considered only when there
    // is none.
    if (!rsc.isNull())
    {
      definition.name = rsc->getName();
      definition.ref.key = rsc.get();
      definition.ref.resource = rsc->getResource();
    }
    else
      internal = entryId >= 1 && entryId <= 7;
  }
  if (!internal && definition.ref.isNull())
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
    name = lineStyleSymbolName(style->getName());
    if (name.isEmpty())
      return OdDbLinetypeTableRecordPtr();
    const OdDbObjectId existing = m_linetypes->getAt(name);
    // Only a clash with Continuous gets a linetype of its own: the
    // drawing's Continuous must stay solid.
    if (!existing.isNull() && existing == m_database->getLinetypeContinuousId())
      name += L"_DGN";
  }
  // This second lookup is needed because the name may have just gained its suffix;
  // "Continuous_DGN" from an earlier import is then reused.
  const OdDbObjectId existing = m_linetypes->getAt(name);
  if (!existing.isNull())
    return OdDbLinetypeTableRecord::cast(existing.openObject().get());
  // The record is in the table before its contents are worked out, and completeLinetype fills it
  // in place.
  OdDbLinetypeTableRecordPtr linetype = addLinetype(name, comments);
  completeLinetype(linetype.get(), definition, fileStyle, internal);
  return linetype;
}

void OdDgnImportLineStyleContext::completeLinetype(OdDbLinetypeTableRecord* linetype, const Definition& definition,
                                                   bool fileStyle, bool internal)
{
  // The dashes divide by the file style's UORs per storage unit; the
  // definition keeps UORs and says so in its units scale.
  setLinetypeDashes(linetype, definition, internal);
  createLineStyleDefinition(linetype, definition, fileStyle, internal);
  m_componentScale = 1.0;
}

void OdDgnImportLineStyleContext::createLineStyleDefinition(OdDbLinetypeTableRecord* linetype,
                                                            const Definition& definition, bool fileStyle,
                                                            bool internal)
{
  // The exact form belongs to the drawing's line-style module: without its
  // classes this raises eNotInitializedYet, the linetype keeping the dashes
  // it was given first.
  OdDbLSDefinitionPtr made = OdDbLSDefinition::createObject();
  // Stays null if the definition leads to no component. The linetype then gets no exact form and
  // keeps only its dashes.
  OdDbLSComponentPtr component;
  if (internal)
  {
    made->setStyleOption3(true);
    component = getInternalComponent(m_currentStyle->getEntryId(), true);
  }
  else
  {
    made->setStyleOption3(m_currentStyle->getFlagB3());
    made->setFileStyle(fileStyle);
    made->setStyleOption7(m_currentStyle->getFlagB7());
    if (fileStyle)
    {
      made->setUnitsType(1);
      // The factor from UORs to master units: 10000 UORs per master unit give 0.0001. For units
      // type 0 the divisor was set to 1, so the lengths pass unchanged.
      made->setUnitsScale(nearZero(m_uorsPerMasterUnit) ? 1.0 : 1.0 / m_uorsPerMasterUnit);
      // The dashes have been divided by this scale already; from here on the components multiply
      // by it. It has to be 1 before importComponent runs, or the conversion would be applied on
      // top of the units scale.
      m_componentScale = 1.0;
    }
    made->setStyleOption5(m_currentStyle->getFlagB5());
    made->setStyleFlag1(m_currentStyle->getFlagBit1());
    made->setName(lineStyleSymbolName(m_currentStyle->getName()));
    component = importComponent(definition.ref, !fileStyle);
  }
  if (component.isNull())
    return;
  made->setTopComponent(component->objectId());
  made->assertWriteEnabled();
  // The definition carries the same 16 bytes as its top component, copied after the component has
  // been given its id.
  std::copy(component->componentId(), component->componentId() + 16, made->componentId());
  OdDbObjectId dictionaryId = linetype->extensionDictionary();
  if (dictionaryId.isNull())
    dictionaryId = linetype->createExtensionDictionary();
  OdDbDictionaryPtr dictionary = OdDbDictionary::cast(dictionaryId.openObject(OdDb::kForWrite).get());
  if (dictionary.isNull())
    throw OdError(eNotThatKindOfClass);
  dictionary->setAt(lineStyleDefinitionKey(), made.get());
}

// Picks the line code the plain dashes come from: the internal table, the style's own line code,
// or the one beneath a point style, whose symbols have no counterpart here. A compound has no
// single line code, so its linetype keeps the dashes it was created with.
void OdDgnImportLineStyleContext::setLinetypeDashes(OdDbLinetypeTableRecord* linetype, const Definition& definition,
                                                    bool internal)
{
  if (internal)
  {
    setInternalLineCodeDashes(linetype, m_currentStyle->getEntryId());
    return;
  }
  const OdSmartPtr<OdDgLineStyleResource>& resource = definition.ref.resource;
  if (const OdDgLineStyleResource* lineCode = lineCodeOf(resource))
  {
    setDashesFromLineCode(linetype, lineCode);
    return;
  }
  if (resource.isNull() || resource->getKind() != OdDgLineStyleResource::kLinePoint)
    return;
  const OdDgLinePointResource* point = static_cast<const OdDgLinePointResource*>(resource.get());
  OdSmartPtr<OdDgLineStyleResource> base;
  // A handle points to a record in the file; without one, the line code is sought in the RSC
  // definitions.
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
  // The count is set before the lengths, since the lengths are written by index into that many
  // slots.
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
  // For file styles the scale still holds the UORs per storage unit at this point, and for RSC
  // styles it is 1.
  const double divisor = nearZero(m_componentScale) ? 1.0 : m_componentScale;
  linetype->setNumDashes(int(count));
  double length = 0.0;
  for (OdUInt32 i = 0; i < count; ++i)
  {
    OdDgLineCodeStrokeInfo stroke;
    lineCode->getStroke(i, stroke);
    // A gap is stored as a negative length. A dash of 600 and a gap of 300 with divisor 100 give 6
    // and -3, and a pattern length of 9, since the sum takes absolute values.
    const double dash = stroke.isDash() ? stroke.length / divisor : -stroke.length / divisor;
    linetype->setDashLengthAt(int(i), dash);
    length += std::fabs(dash);
  }
  linetype->setPatternLength(length);
}
} // namespace TD_DGN_IMPORT
