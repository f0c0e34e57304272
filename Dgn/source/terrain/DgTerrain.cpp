/*
 * Keeps a terrain element's display values in memory and moves them between its X-attributes, its
 * control element and other databases. OdDgTerrainImpl holds a placement, a control element handle
 * and one option object per code; OdDgTerrain makes it on first use from the X-attributes and
 * guards it with a recursive lock. Once made, the held values come before the X-attributes until
 * writeXAttributes stores them, as writeRecord and storeModelForUndo have it do. Reading a record
 * or forgetting the model after an undo drops them, and the next use loads them again. The
 * placement is shared with the control element, so setting or transforming it here also hands it
 * over there.
 */
#include "terrain/DgTerrain.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "database/DgDatabase.h"
#include "extensions/DgExtensionClasses.h"
#include "extensions/DgXAttributesTerrainSettings.h"
#include "extensions/DgXAttributesTextStyle.h"
#include "remapping/DgCloneRemap.h"
#include "storage/DgIdMapping.h"
#include "storage/DgReportingFiler.h"
#include "tables/DgTables.h"
#include "text/DgTextTableClasses.h"
#include "terrain/DgTerrainControlElementImpl.h"
#include "terrain/DgTerrainElements.h"
#include "OdByteReader.h"
#include "OdError.h"

namespace
{
// X-attributes are found by handler id. loadFromXAttributes reads the first four of these, and
// writeXAttributes removes the same four before it adds the new entries; a handler missing from
// that removal would gather a second entry at each save. Text style copies and the type mark are
// written but not loaded into the options.
constexpr OdUInt32 kTransformationHandler = 0x58EC014E;
constexpr OdUInt32 kControlReferenceHandler = 0x58EC0064;
constexpr OdUInt32 kSettingsHandler = OdDgTerrainGraphicsSettingsXAttribute::kHandlerId;
constexpr OdUInt32 kDisplayStyleHandler = 0x58EC0001;
constexpr OdUInt32 kTextStyleHandler = OdDgTextStyleDataXAttribute::kHandlerId;
constexpr OdUInt32 kTypeMarkHandler = 0x56EC0000;
constexpr OdUInt32 kTerrainTypeMark = 0x58EC000B;
// A label shows at most this many digits after the point.
constexpr OdUInt32 kMaxTextPrecision = 15;
// The body: a reserved 64-bit word, then the time stamp.
constexpr std::size_t kBodySize = 16;

// The fourteen settings X-attributes a save writes, by part index 1 to 14:
// the option, the settings type and the kind value of each.
struct SettingsRow
{
  // A code counted from 1; the option object lies in m_options at the code minus one.
  OdUInt32 option;
  // Selects the class of settings object: 1 triangles, 2 vertices and flow arrows, 3 contours, 4
  // source features.
  OdUInt32 type;
  // Read according to the type: the vertex kind for type 2, the major switch for type 3, the
  // source kind for type 4. Triangles do not use it.
  OdInt32 kind;
};
// Row i is stored under X-attribute id i + 1, so the order of the rows is part of the stored form:
// the major contour at index 2 gets id 3. A load goes by type and kind instead of the id, so the
// kinds here have to agree with kVertexKindOptions and kSourceKindOptions, or a saved option would
// come back as another one.
const SettingsRow kSettingsRows[kOdDgTerrainOptionCount] = {
    {kOdDgTerrainOptionTriangles, 1, 0},        {kOdDgTerrainOptionMinorContour, 3, 0},
    {kOdDgTerrainOptionMajorContour, 3, 1},     {kOdDgTerrainOptionTriangleVertices, 2, 1},
    {kOdDgTerrainOptionSourceVertices, 2, 0},   {kOdDgTerrainOptionFlowArrows, 2, 4},
    {kOdDgTerrainOptionLowPoints, 2, 2},        {kOdDgTerrainOptionHighPoints, 2, 3},
    {kOdDgTerrainOptionSourceBreakLine, 4, 0},  {kOdDgTerrainOptionSourceHole, 4, 1},
    {kOdDgTerrainOptionSourceIsland, 4, 2},     {kOdDgTerrainOptionSourceVoid, 4, 3},
    {kOdDgTerrainOptionSourceBoundary, 4, 4},   {kOdDgTerrainOptionSourceContour, 4, 5}};
// The vertex kinds 0 to 3 and the source kinds 0 to 5 as option codes.
const OdUInt32 kVertexKindOptions[4] = {kOdDgTerrainOptionSourceVertices, kOdDgTerrainOptionTriangleVertices,
                                        kOdDgTerrainOptionLowPoints, kOdDgTerrainOptionHighPoints};
// The index is the stored source kind: kind 3 gives the void option, as its row { 4, 3 } in
// kSettingsRows writes it.
const OdUInt32 kSourceKindOptions[6] = {kOdDgTerrainOptionSourceBreakLine, kOdDgTerrainOptionSourceHole,
                                        kOdDgTerrainOptionSourceIsland,    kOdDgTerrainOptionSourceVoid,
                                        kOdDgTerrainOptionSourceBoundary,  kOdDgTerrainOptionSourceContour};
// The options whose labels use a text style, with the part index of their
// text style copy.
const std::pair<OdUInt32, OdUInt32> kTextStyleCopies[6] = {
    {kOdDgTerrainOptionMinorContour, 2},   {kOdDgTerrainOptionMajorContour, 3},
    {kOdDgTerrainOptionTriangleVertices, 4}, {kOdDgTerrainOptionSourceVertices, 5},
    {kOdDgTerrainOptionLowPoints, 7},      {kOdDgTerrainOptionHighPoints, 8}};

double nowMilliseconds()
{
  // The cast to whole seconds drops the fraction before the multiplication, so 12.7 seconds since
  // the epoch give 12000.0, not 12700.0.
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return double(std::chrono::duration_cast<std::chrono::seconds>(since).count()) * 1000.0;
}

// Checked cast for X-attributes found by handler id. An object of another class, or a null
// pointer, throws, so a load stops instead of taking values from the wrong kind of data.
template <class T>
OdSmartPtr<T> as(const OdDgXAttributePtr& x)
{
  T* typed = dynamic_cast<T*>(x.get());
  if (!typed)
    throw OdError(eNotThatKindOfClass);
  return OdSmartPtr<T>(typed);
}

// An element outside a database has nowhere to report to; the message is then dropped.
void warn(const OdDgElement& e, const char* what)
{
  if (OdDgDatabase* db = e.database())
    db->warning(OdString(what));
}

// The bytes are copied, so the entry does not depend on the X-attribute object afterwards. They
// are taken as getData gives them at this moment; values changed later do not reach the entry.
OdDgXAttributeEntry entryOf(const OdDgXAttribute& x, OdUInt32 handler, OdUInt32 id)
{
  OdDgXAttributeEntry entry;
  entry.handlerId = handler;
  entry.xAttributeId = id;
  entry.data.assign(x.getData().begin(), x.getData().end());
  return entry;
}

// Gives a reference into the held option, not a copy: what is set through it changes the terrain's
// own values. A null option throws just as one of another class does.
template <class Kind>
Kind& kindOf(const OdDgTerrainOptionsPtr& option)
{
  Kind* kind = dynamic_cast<Kind*>(option.get());
  if (!kind)
    throw OdError(eNotThatKindOfClass);
  return *kind;
}

// The common values of settings and option, one way or the other.
void commonFromSettings(OdDgTerrainOptions& o, const OdDgTerrainGraphicsSettings& s)
{
  o.setLevelEntryId(s.getLevelEntryId());
  o.setColorIndex(s.getColorIndex());
  o.setLineStyleEntryId(s.getLineStyleEntryId());
  o.setLineWeight(s.getLineWeight());
  o.setTransparency(s.getTransparency());
  o.setDisplayOn(s.getIsDisplayed());
}
// The counterpart of commonFromSettings. A value handled in only one of the two would be lost
// between a save and the next load.
void commonToSettings(const OdDgTerrainOptions& o, OdDgTerrainGraphicsSettings& s)
{
  s.setLevelEntryId(o.getLevelEntryId());
  s.setColorIndex(o.getColorIndex());
  s.setLineStyleEntryId(o.getLineStyleEntryId());
  s.setLineWeight(o.getLineWeight());
  s.setTransparency(o.getTransparency());
  s.setIsDisplayed(o.getDisplayOn());
}

// One body for the four point options. The settings use general names: the symbol number is the
// character, the extra number the text style's entry id, the second and third texts the prefix and
// suffix. The extra value is left to the caller, because only low points use it, as their minimum
// depth.
template <class Points>
void pointsFromSettings(Points& o, const OdDgTerrainVertexFeatureSettings& s)
{
  o.setDisplayText(s.getOptionFlag());
  o.setScale(OdGeScale3d(s.getScaleX(), s.getScaleY(), s.getScaleZ()));
  o.setDisplayKind(static_cast<OdUInt32>(s.getSymbolKind()));
  o.setCellName(s.getSymbolText());
  o.setCharacter(static_cast<OdUInt32>(s.getSymbolNumber()));
  o.setTextStyleEntryId(static_cast<OdUInt32>(s.getExtraNumber()));
  o.setTextPrefix(s.getSecondText());
  o.setTextSuffix(s.getThirdText());
}
template <class Points>
void pointsToSettings(const Points& o, OdDgTerrainVertexFeatureSettings& s)
{
  s.setOptionFlag(o.getDisplayText());
  const OdGeScale3d scale = o.getScale();
  s.setScaleX(scale.sx);
  s.setScaleY(scale.sy);
  s.setScaleZ(scale.sz);
  s.setSymbolNumber(static_cast<OdInt32>(o.getCharacter()));
  s.setSymbolText(o.getCellName());
  s.setSymbolKind(static_cast<OdInt32>(o.getDisplayKind()));
  s.setSecondText(o.getTextPrefix());
  s.setThirdText(o.getTextSuffix());
  // Cleared for all four point kinds; for low points buildXAttributes puts the minimum depth in
  // after this call, so the two steps cannot change places.
  s.setExtraValue(0.0);
  s.setExtraNumber(static_cast<OdInt32>(o.getTextStyleEntryId()));
}

// Contour values from a file, as stored: the drawing draws no contours for
// an interval of no length and slices at the size of a negative one, and
// sets no labels into a gap of no length; the label precision is held to
// what a label can show.
template <class Contours>
void contoursFromSettings(Contours& o, const OdDgTerrainContourFeatureSettings& s, const OdDgElement&)
{
  // The sign is tested before the cast to unsigned: -1 gives 0, whereas cast first it would become
  // 4294967295 and be held to 15. A stored 20 gives 15, and 7 stays 7.
  const OdInt32 precision = s.getLabelPrecision();
  o.setTextPrecision(precision < 0 ? 0u : std::min<OdUInt32>(static_cast<OdUInt32>(precision), kMaxTextPrecision));
  o.setDepressionColorIndex(s.getAltColorIndex());
  o.setDepressionLineStyleEntryId(s.getAltLineStyleEntryId());
  o.setDepressionLineWeight(s.getAltLineWeight());
  o.setDisplayText(s.getShowLabels());
  o.setContourFlag(s.getSecondFlag());
  o.setInterval(s.getInterval());
  o.setContourReal2(s.getSecondaryValue());
  o.setSmoothingFactor(s.getSmoothingFactor());
  o.setSmoothing(static_cast<OdUInt32>(s.getSmoothingMode()));
  // The limit value is the spacing of the labels. It is a length like the interval, so
  // scaleContourIntervals scales both.
  o.setTextInterval(s.getLimitValue());
  o.setTextStyleEntryId(static_cast<OdUInt32>(s.getLabelTextStyleEntryId()));
  o.setContourReal1(s.getPercentValue());
}
// Has to cover the same values as contoursFromSettings. Being able to throw, it runs while
// buildXAttributes is still gathering entries and the element is untouched.
template <class Contours>
void contoursToSettings(const Contours& o, OdDgTerrainContourFeatureSettings& s)
{
  s.setInterval(o.getInterval());
  s.setSmoothingMode(static_cast<OdInt32>(o.getSmoothing()));
  // Only 1 to 10: a factor copied in from outside that range stops the
  // save (OdError(eOutOfRange)) before anything is written.
  s.setSmoothingFactor(o.getSmoothingFactor());
  s.setShowLabels(o.getDisplayText());
  s.setLimitValue(o.getTextInterval());
  s.setPercentValue(o.getContourReal1());
  s.setLabelTextStyleEntryId(static_cast<OdInt32>(o.getTextStyleEntryId()));
  s.setSecondFlag(o.getContourFlag());
  s.setSecondaryValue(o.getContourReal2());
  s.setAltColorIndex(o.getDepressionColorIndex());
  s.setAltLineStyleEntryId(o.getDepressionLineStyleEntryId());
  s.setAltLineWeight(o.getDepressionLineWeight());
  s.setLabelPrecision(static_cast<OdInt32>(o.getTextPrecision()));
}

// The text style a copy is made of: the one of the entry id, else the
// table's default; none when the named one does not open.
OdSmartPtr<OdDgElement> textStyleFor(OdDgTextStyleTable* table, OdUInt32 entryId)
{
  if (!table)
    return OdSmartPtr<OdDgElement>();
  // An entry id the table does not hold leads to the default style, while a record that is held
  // but does not open leads to no style at all.
  const OdDgElementId id = table->getAtEntryId(entryId);
  if (id.isNull())
    return OdSmartPtr<OdDgElement>(table->getDefaultStyle().get());
  OdDgElementPtr style = id.openObject();
  if (style.isNull())
    return OdSmartPtr<OdDgElement>();
  if (!style->isKindOf(OdDgTextStyleTableRecord::desc()))
    throw OdError(eNotThatKindOfClass);
  return OdSmartPtr<OdDgElement>(style.get());
}

// The control element of `id`, opened as asked; null for a null id or one
// that does not open, OdError(eNotThatKindOfClass) for another class.
OdDgTerrainControlElementPtr controlElementOf(const OdDgElementId& id, OdDgOpenMode mode)
{
  if (id.isNull())
    return OdDgTerrainControlElementPtr();
  // A read sets no mode: the control element is changed later through
  // its terrain without another open. A change opens it in the mode, erased
  // or not.
  OdDgElementPtr e = mode == kDgForRead ? id.openObject() : id.openObject(mode, true);
  if (e.isNull())
    return OdDgTerrainControlElementPtr();
  // The id usually comes from a stored handle, which can name an element of any class, so the
  // class is checked before the element is used as a control element.
  OdDgTerrainControlElement* control = dynamic_cast<OdDgTerrainControlElement*>(e.get());
  if (!control)
    throw OdError(eNotThatKindOfClass);
  return OdDgTerrainControlElementPtr(control);
}
} // namespace

// ---------------------------------------------------------------------------

OdDgTerrainImpl::OdDgTerrainImpl()
{
  // Fills each slot, with code 1 in slot 0. The other methods use the slots without a null test,
  // and setOptions, clone and the load write into these objects rather than replace them.
  for (OdUInt32 code = 1; code <= kOdDgTerrainOptionCount; ++code)
    m_options[code - 1] = createTerrainOptions(code);
}

// Hands out the held object itself, so changes a caller makes in it are what buildXAttributes
// saves. Code 0 and codes above the count give null.
OdDgTerrainOptionsPtr OdDgTerrainImpl::getOptions(OdUInt32 code) const
{
  if (code < 1 || code > kOdDgTerrainOptionCount)
    return OdDgTerrainOptionsPtr();
  return m_options[code - 1];
}

// The option's own type picks the slot. Its values are copied into the held object, so pointers
// handed out earlier by getOptions still lead to the terrain's values. A null option or a code out
// of range changes nothing.
void OdDgTerrainImpl::setOptions(const OdDgTerrainOptionsPtr& option)
{
  if (option.isNull())
    return;
  const OdUInt32 code = option->getType();
  if (code < 1 || code > kOdDgTerrainOptionCount)
    return;
  m_options[code - 1]->copyOptionsFrom(option);
}

// Scales the two lengths a contour option holds, its interval and its label spacing: with factor
// 0.001 an interval of 5 becomes 0.005. Colours, smoothing and precision are no lengths and stay.
void OdDgTerrainImpl::scaleContourIntervals(double factor)
{
  for (OdUInt32 code : {OdUInt32(kOdDgTerrainOptionMajorContour), OdUInt32(kOdDgTerrainOptionMinorContour)})
  {
    OdDgTerrainOptionsMinorContour* minor = dynamic_cast<OdDgTerrainOptionsMinorContour*>(m_options[code - 1].get());
    OdDgTerrainOptionsMajorContour* major = dynamic_cast<OdDgTerrainOptionsMajorContour*>(m_options[code - 1].get());
    if (minor)
    {
      minor->setInterval(minor->getInterval() * factor);
      minor->setTextInterval(minor->getTextInterval() * factor);
    }
    if (major)
    {
      major->setInterval(major->getInterval() * factor);
      major->setTextInterval(major->getTextInterval() * factor);
    }
  }
}

// The new object starts with options of its own and gets the values copied in, so the two share no
// option object. A member added to the class has to be copied here too, or copied terrains lose
// it.
std::unique_ptr<OdDgTerrainImpl> OdDgTerrainImpl::clone() const
{
  std::unique_ptr<OdDgTerrainImpl> copy(new OdDgTerrainImpl);
  copy->m_transformation = m_transformation;
  copy->m_controlElementHandle = m_controlElementHandle;
  for (OdUInt32 i = 0; i < kOdDgTerrainOptionCount; ++i)
    copy->m_options[i]->copyOptionsFrom(m_options[i]);
  return copy;
}

// Expects a freshly made object: a value whose X-attribute is missing keeps what the constructor
// gave it. Of several settings entries for one option the last one wins. An X-attribute of the
// wrong class throws and may leave the object half filled, which is why callers load into an
// object not yet in use.
void OdDgTerrainImpl::loadFromXAttributes(const OdDgElement& e)
{
  std::vector<OdDgXAttributePtr> found = e.getXAttributeObjects(kTransformationHandler);
  if (!found.empty())
    m_transformation = as<OdDgTerrainTransformationXAttribute>(found.front())->getTransformation();
  found = e.getXAttributeObjects(kControlReferenceHandler);
  if (!found.empty())
    m_controlElementHandle = as<OdDgTerrainControlReferenceXAttribute>(found.front())->getControlElementHandle();
  for (const OdDgXAttributePtr& x : e.getXAttributeObjects(kSettingsHandler))
  {
    const OdDgTerrainGraphicsSettingsXAttributePtr settings = as<OdDgTerrainGraphicsSettingsXAttribute>(x);
    const OdDgTerrainGraphicsSettingsPtr s = settings->getSettings();
    if (!s)
      continue;
    // Stays null when the type or kind is not one known here, or the settings object does not fit
    // the type; the common values are then passed over as well.
    OdDgTerrainOptionsPtr option;
    switch (settings->getSettingsType())
    {
    case OdDgTerrainGraphicsSettingsXAttribute::kTriangles:
      if (auto* t = dynamic_cast<const OdDgTerrainTrianglesSettings*>(s.get()))
      {
        option = m_options[kOdDgTerrainOptionTriangles - 1];
        kindOf<OdDgTerrainOptionsTriangles>(option).setMaterialHandle(t->getElementHandle());
      }
      break;
    case OdDgTerrainGraphicsSettingsXAttribute::kVertexFeature:
      if (auto* v = dynamic_cast<const OdDgTerrainVertexFeatureSettings*>(s.get()))
      {
        // Kinds 0 to 3 index kVertexKindOptions, so kind 2 gives low points. Kind 4, the flow
        // arrows, has a branch of its own, and other values leave the option null.
        const OdInt32 kind = v->getVertexKind();
        if (kind >= 0 && kind < 4)
        {
          option = m_options[kVertexKindOptions[kind] - 1];
          if (OdDgTerrainOptionsLowPoints* low = dynamic_cast<OdDgTerrainOptionsLowPoints*>(option.get()))
          {
            pointsFromSettings(*low, *v);
            low->setMinimumDepth(v->getExtraValue());
          }
          else if (auto* p = dynamic_cast<OdDgTerrainOptionsTriangleVertices*>(option.get()))
            pointsFromSettings(*p, *v);
          else if (auto* p = dynamic_cast<OdDgTerrainOptionsHighPoints*>(option.get()))
            pointsFromSettings(*p, *v);
          else if (auto* p = dynamic_cast<OdDgTerrainOptionsSourceVertices*>(option.get()))
            pointsFromSettings(*p, *v);
        }
        else if (kind == 4)
        {
          // Flow arrows are stored in the vertex settings but have only a scale and a symbol; the
          // label switch, the texts and the text style in the settings are not read for them.
          option = m_options[kOdDgTerrainOptionFlowArrows - 1];
          OdDgTerrainOptionsFlowArrows& f = kindOf<OdDgTerrainOptionsFlowArrows>(option);
          f.setScale(OdGeScale3d(v->getScaleX(), v->getScaleY(), v->getScaleZ()));
          f.setDisplayKind(static_cast<OdUInt32>(v->getSymbolKind()));
          f.setCellName(v->getSymbolText());
          f.setCharacter(static_cast<OdUInt32>(v->getSymbolNumber()));
        }
      }
      break;
    case OdDgTerrainGraphicsSettingsXAttribute::kContourFeature:
      if (auto* c = dynamic_cast<const OdDgTerrainContourFeatureSettings*>(s.get()))
      {
        // Any nonzero value counts as major; a save writes 1.
        if (c->getIsMajor() != 0)
        {
          option = m_options[kOdDgTerrainOptionMajorContour - 1];
          contoursFromSettings(kindOf<OdDgTerrainOptionsMajorContour>(option), *c, e);
        }
        else
        {
          option = m_options[kOdDgTerrainOptionMinorContour - 1];
          contoursFromSettings(kindOf<OdDgTerrainOptionsMinorContour>(option), *c, e);
        }
      }
      break;
    case OdDgTerrainGraphicsSettingsXAttribute::kSourceFeature:
      // Source features have no values beyond the common ones: the kind only picks the option that
      // commonFromSettings fills. The range test keeps a stray kind from indexing past the six
      // codes.
      if (auto* f = dynamic_cast<const OdDgTerrainSourceFeatureSettings*>(s.get()))
        if (f->getSourceKind() >= 0 && f->getSourceKind() < 6)
          option = m_options[kSourceKindOptions[f->getSourceKind()] - 1];
      break;
    default:
      break;
    }
    if (!option.isNull())
      commonFromSettings(*option, *s);
  }
  // The display style belongs to the triangles option but has an X-attribute of its own, so it is
  // read after the settings loop.
  found = e.getXAttributeObjects(kDisplayStyleHandler);
  if (!found.empty())
    kindOf<OdDgTerrainOptionsTriangles>(m_options[kOdDgTerrainOptionTriangles - 1])
        .setDisplayStyleEntryId(static_cast<OdUInt32>(as<OdDgTerrainDisplayStyleXAttribute>(found.front())->getDisplayStyle()));
}

// Only gathers entries and leaves the X-attributes of `e` alone, so an error half way loses
// nothing. `e` supplies the database for the text styles and for warnings; in copyRecordFrom it is
// the copy, not the terrain these values come from.
std::vector<OdDgXAttributeEntry> OdDgTerrainImpl::buildXAttributes(const OdDgElement& e, bool hasTypeMark) const
{
  std::vector<OdDgXAttributeEntry> out;
  // writeXAttributes does not remove the mark with the others, so it is added only where there is
  // none; otherwise each save would add one more.
  if (!hasTypeMark)
  {
    OdSmartPtr<OdDgExtendedElementTypeXAttribute> mark = OdDgExtendedElementTypeXAttribute::createObject();
    mark->setExtendedTypeId(kTerrainTypeMark);
    mark->setExtendedTypeValue(-1);
    out.push_back(entryOf(*mark, kTypeMarkHandler, 1));
  }
  // Text styles can only be looked up in a database. Outside one no copies are made, and
  // writeXAttributes then leaves the existing ones where they are.
  if (OdDgDatabase* db = e.database())
  {
    OdSmartPtr<OdDgTextStyleTable> table = db->getTextStyleTable(kDgOpenForRead);
    // The part index is the id the same option has among the settings X-attributes: low points,
    // the seventh row of kSettingsRows, have 7 in both.
    for (const auto& copy : kTextStyleCopies)
    {
      const OdDgTerrainOptionsPtr& option = m_options[copy.first - 1];
      OdUInt32 entryId = 0;
      if (auto* c = dynamic_cast<const OdDgTerrainOptionsMinorContour*>(option.get()))
        entryId = c->getTextStyleEntryId();
      else if (auto* c = dynamic_cast<const OdDgTerrainOptionsMajorContour*>(option.get()))
        entryId = c->getTextStyleEntryId();
      else if (auto* p = dynamic_cast<const OdDgTerrainOptionsTriangleVertices*>(option.get()))
        entryId = p->getTextStyleEntryId();
      else if (auto* p = dynamic_cast<const OdDgTerrainOptionsSourceVertices*>(option.get()))
        entryId = p->getTextStyleEntryId();
      else if (auto* p = dynamic_cast<const OdDgTerrainOptionsLowPoints*>(option.get()))
        entryId = p->getTextStyleEntryId();
      else if (auto* p = dynamic_cast<const OdDgTerrainOptionsHighPoints*>(option.get()))
        entryId = p->getTextStyleEntryId();
      OdSmartPtr<OdDgTextStyleDataXAttribute> style = OdDgTextStyleDataXAttribute::createObject();
      style->setXAttributeId(copy.second);
      // When no style is found the entry is still written, with what a new text style X-attribute
      // holds, so the six copies are always complete.
      const OdSmartPtr<OdDgElement> record = textStyleFor(table.get(), entryId);
      if (!record.isNull())
        style->setFromTextStyle(record);
      out.push_back(entryOf(*style, kTextStyleHandler, copy.second));
    }
  }
  // Handle 0 means no control element. No entry is made then, and as writeXAttributes removes the
  // old reference, the link is gone from the element too.
  if (m_controlElementHandle != 0)
  {
    // The reference holds 32 bits: a larger handle is not cut down to
    // name another element; the link is left out and said so.
    if (m_controlElementHandle > 0xFFFFFFFFull)
      warn(e, "Terrain control element handle beyond 32 bits not stored");
    else
    {
      OdSmartPtr<OdDgTerrainControlReferenceXAttribute> ref = OdDgTerrainControlReferenceXAttribute::createObject();
      // The cast loses nothing here, since 0xFFFFFFFF is the largest handle that reaches it;
      // 0x100000005 would have been cut down to 5.
      ref->setControlElementHandle(static_cast<OdUInt32>(m_controlElementHandle));
      out.push_back(entryOf(*ref, kControlReferenceHandler, 1));
    }
  }
  for (OdUInt32 i = 0; i < kOdDgTerrainOptionCount; ++i)
  {
    const SettingsRow& row = kSettingsRows[i];
    const OdDgTerrainOptionsPtr& option = m_options[row.option - 1];
    OdDgTerrainGraphicsSettingsXAttributePtr x = OdDgTerrainGraphicsSettingsXAttribute::createObject();
    // The type is set before the settings are asked for, because the branches below go by the
    // class of the settings object, and that depends on the type.
    x->setSettingsType(row.type);
    OdDgTerrainGraphicsSettings* s = x->getSettings().get();
    if (auto* t = dynamic_cast<OdDgTerrainTrianglesSettings*>(s))
      t->setElementHandle(kindOf<OdDgTerrainOptionsTriangles>(option).getMaterialHandle());
    else if (auto* v = dynamic_cast<OdDgTerrainVertexFeatureSettings*>(s))
    {
      v->setVertexKind(row.kind);
      if (auto* low = dynamic_cast<const OdDgTerrainOptionsLowPoints*>(option.get()))
      {
        pointsToSettings(*low, *v);
        // Has to follow pointsToSettings, which sets the extra value to 0.
        v->setExtraValue(low->getMinimumDepth());
      }
      else if (auto* p = dynamic_cast<const OdDgTerrainOptionsTriangleVertices*>(option.get()))
        pointsToSettings(*p, *v);
      else if (auto* p = dynamic_cast<const OdDgTerrainOptionsHighPoints*>(option.get()))
        pointsToSettings(*p, *v);
      else if (auto* p = dynamic_cast<const OdDgTerrainOptionsSourceVertices*>(option.get()))
        pointsToSettings(*p, *v);
      else if (auto* f = dynamic_cast<const OdDgTerrainOptionsFlowArrows*>(option.get()))
      {
        // Flow arrows write the same scale and symbol values that the load takes back; the
        // remaining vertex settings stay as the new settings object has them.
        const OdGeScale3d scale = f->getScale();
        v->setScaleX(scale.sx);
        v->setScaleY(scale.sy);
        v->setScaleZ(scale.sz);
        v->setSymbolNumber(static_cast<OdInt32>(f->getCharacter()));
        v->setSymbolText(f->getCellName());
        v->setSymbolKind(static_cast<OdInt32>(f->getDisplayKind()));
      }
    }
    else if (auto* c = dynamic_cast<OdDgTerrainContourFeatureSettings*>(s))
    {
      c->setIsMajor(row.kind);
      if (auto* minor = dynamic_cast<const OdDgTerrainOptionsMinorContour*>(option.get()))
        contoursToSettings(*minor, *c);
      else if (auto* major = dynamic_cast<const OdDgTerrainOptionsMajorContour*>(option.get()))
        contoursToSettings(*major, *c);
    }
    else if (auto* f = dynamic_cast<OdDgTerrainSourceFeatureSettings*>(s))
      f->setSourceKind(row.kind);
    if (s)
      commonToSettings(*option, *s);
    x->setXAttributeId(i + 1);
    // The values went into the settings object, not through the X-attribute itself. writeData
    // turns them into the bytes that entryOf copies on the next line, so it has to come first.
    x->writeData();
    out.push_back(entryOf(*x, kSettingsHandler, i + 1));
  }
  OdSmartPtr<OdDgTerrainTransformationXAttribute> placement = OdDgTerrainTransformationXAttribute::createObject();
  // Stored whatever its value, unlike the control reference and the display style, which are left
  // out when they are 0.
  placement->setTransformation(m_transformation);
  out.push_back(entryOf(*placement, kTransformationHandler, 1));
  const OdUInt32 style = kindOf<OdDgTerrainOptionsTriangles>(m_options[kOdDgTerrainOptionTriangles - 1]).getDisplayStyleEntryId();
  if (style != 0)
  {
    OdSmartPtr<OdDgTerrainDisplayStyleXAttribute> ds = OdDgTerrainDisplayStyleXAttribute::createObject();
    ds->setDisplayStyle(static_cast<OdInt32>(style));
    out.push_back(entryOf(*ds, kDisplayStyleHandler, 0));
  }
  return out;
}

// ---------------------------------------------------------------------------

OdDgTerrain::OdDgTerrain()
{
  initNewRecord(106, 2, true);
  // Bit 11 of the properties word is the 3D flag.
  m_disp.setPropertyBit(11, true);
  m_disp.setElementClass(0);
  // Bytes 0 to 7 of the body stay zero and bytes 8 to 15 take the time stamp as a double;
  // getTimeStamp reads it from the same place behind the display header.
  std::vector<OdUInt8> body(kBodySize, 0);
  const double stamp = nowMilliseconds();
  std::memcpy(body.data() + 8, &stamp, 8);
  rebuildOwnFields(displayHeader().size(), body);
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

OdDgTerrain::~OdDgTerrain() = default;

// Makes the values on first use, even from const getters. The load fills a separate object that is
// moved in only when it is done, so after an error m_part is still empty and the next call tries
// again. Callers may already hold the recursive lock. The reference ends when readRecord,
// copyRecordFrom or forgetModelAfterUndo resets m_part.
OdDgTerrainImpl& OdDgTerrain::part() const
{
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  if (!m_part)
  {
    std::unique_ptr<OdDgTerrainImpl> made(new OdDgTerrainImpl);
    made->loadFromXAttributes(*this);
    m_part = std::move(made);
  }
  return *m_part;
}

OdDgTerrainOptionsPtr OdDgTerrain::getOptions(OdUInt32 code) const { return part().getOptions(code); }

void OdDgTerrain::setOptions(const OdDgTerrainOptionsPtr& option)
{
  // The write check comes before part(), so a refused call does not even load the values.
  assertWriteEnabled();
  part().setOptions(option);
}

OdUInt64 OdDgTerrain::getTerrainControlElementHandle() const
{
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  // Held values come first: they may carry a control element that has not been written to the
  // X-attribute yet.
  if (m_part)
    return m_part->getControlElementHandle();
  // Asked before anything else (joining a model does): read from the
  // X-attribute alone, so that the values are not taken before the
  // element has all of its X-attributes.
  const std::vector<OdDgXAttributePtr> found = getXAttributeObjects(kControlReferenceHandler);
  return found.empty() ? 0 : as<OdDgTerrainControlReferenceXAttribute>(found.front())->getControlElementHandle();
}

OdDgElementId OdDgTerrain::getTerrainControlElementId() const
{
  OdDgDatabase* db = database();
  const OdUInt64 handle = getTerrainControlElementHandle();
  // A handle can be turned into an id only by a database; outside one the id is null although the
  // handle is kept.
  if (!db || handle == 0)
    return OdDgElementId();
  return db->getElementId(handle);
}

// A null id clears the link: the handle becomes 0 and no control element is opened. Otherwise the
// control element takes over the terrain's placement, not the terrain that of the control element.
void OdDgTerrain::setTerrainControlElementId(const OdDgElementId& id)
{
  assertWriteEnabled();
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  OdDgTerrainImpl& values = part();
  // Stored first: a control element that fails below leaves it in place.
  values.setControlElementHandle(id.isNull() ? 0 : id.getHandle());
  const OdDgTerrainControlElementPtr control = controlElementOf(id, kDgForWrite);
  if (control.isNull())
    return;
  // Both share one placement; the control element learns which terrain
  // names it.
  control->takeTerrainTransformation(values.getTransformation());
  control->setTerrainId(elementId());
}

OdGeMatrix3d OdDgTerrain::getTransformation() const { return part().getTransformation(); }

void OdDgTerrain::setTransformation(const OdGeMatrix3d& transformation)
{
  assertWriteEnabled();
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  if (m_part)
    m_part->setTransformation(transformation);
  else
  {
    // Values not yet taken from the X-attributes (a control element handing
    // over the placement while the file loads): the X-attribute is changed,
    // so that nothing is read early.
    OdSmartPtr<OdDgTerrainTransformationXAttribute> placement = OdDgTerrainTransformationXAttribute::createObject();
    placement->setTransformation(transformation);
    // Replaces the placement alone. The other X-attributes stay, and part() later loads them
    // together with this new one.
    replaceXAttributes({kTransformationHandler}, {entryOf(*placement, kTransformationHandler, 1)});
  }
  // The control element shares the placement; its record takes it
  // directly, since its own setter would hand it back here.
  const OdDgTerrainControlElementPtr control = controlElementOf(getTerrainControlElementId(), kDgForWrite);
  if (!control.isNull())
    control->takeTerrainTransformation(transformation);
}

double OdDgTerrain::getTimeStamp() const
{
  const std::size_t at = displayHeader().size() + 8;
  const OdDgByteArray& record = recordBytes();
  // A record too short to hold the whole stamp gives 0.0 instead of reading past its end.
  if (record.size() < at + 8)
    return 0.0;
  OdByteReader r(record.data() + at, 8);
  const double stamp = r.readDouble();
  // isnormal is false for NaN, infinities and subnormal numbers, which all come back as 0.0. It is
  // false for zero as well, so zero has a test of its own.
  return std::isnormal(stamp) || stamp == 0.0 ? stamp : 0.0;
}

namespace
{
// The symbol values of a point option, whichever of the four kinds it is.
struct PointSymbol
{
  // False for options that are none of the four point kinds; the other fields then hold only their
  // defaults.
  bool point = false;
  // Display kind 1 draws with a text style and kind 2 with a named cell, which decides what
  // collectReferences follows.
  OdUInt32 displayKind = 0, textStyle = 0;
  OdString cellName;
};
// Leaves `s` untouched when the option is of another class, so that pointSymbol can try one class
// after the other on the same object.
template <class Points>
bool pointSymbolOf(const OdDgTerrainOptions* o, PointSymbol& s)
{
  const Points* p = dynamic_cast<const Points*>(o);
  if (!p)
    return false;
  s.point = true;
  s.displayKind = p->getDisplayKind();
  s.textStyle = p->getTextStyleEntryId();
  s.cellName = p->getCellName();
  return true;
}
PointSymbol pointSymbol(const OdDgTerrainOptions* o)
{
  PointSymbol s;
  // The || chain stops at the first class that fits. Its result is not needed, since `s` tells
  // through its point field whether one did.
  pointSymbolOf<OdDgTerrainOptionsTriangleVertices>(o, s) || pointSymbolOf<OdDgTerrainOptionsLowPoints>(o, s) ||
      pointSymbolOf<OdDgTerrainOptionsHighPoints>(o, s) || pointSymbolOf<OdDgTerrainOptionsSourceVertices>(o, s);
  return s;
}
// Maps the text style only for display kind 1, the one case in which collectReferences takes the
// style along. In the other cases the entry id stays as it was.
template <class Points>
void remapPointTextStyle(OdDgTerrainOptions* o, OdDgIdMapping& mapping)
{
  if (Points* p = dynamic_cast<Points*>(o))
    if (p->getDisplayKind() == 1)
      p->setTextStyleEntryId(OdDgDatabase::remapTextStyleEntryId(p->getTextStyleEntryId(), &mapping));
}
// Text style 0 names no style and is not looked up. The depression line style and colour are
// mapped whatever their value.
template <class Contours>
void remapContour(OdDgTerrainOptions* o, OdDgIdMapping& mapping)
{
  if (Contours* c = dynamic_cast<Contours*>(o))
  {
    if (c->getTextStyleEntryId() != 0)
      c->setTextStyleEntryId(OdDgDatabase::remapTextStyleEntryId(c->getTextStyleEntryId(), &mapping));
    c->setDepressionLineStyleEntryId(odDgRemapLineStyleEntryId(mapping, c->getDepressionLineStyleEntryId()));
    c->setDepressionColorIndex(OdDgDatabase::remapColorIndex(c->getDepressionColorIndex(), &mapping));
  }
}
} // namespace

// Reports what a clone has to take along: the control element, the material, text styles, cells,
// levels and line styles. translateReferences is the other half, giving the clone the new numbers;
// a reference added to one of them usually needs a place in the other.
void OdDgTerrain::collectReferences(const std::function<void(const OdDgElementId&)>& follow) const
{
  const OdDgElementId control = getTerrainControlElementId();
  if (!control.isNull())
    follow(control);
  OdDgDatabase* db = database();
  if (!db)
    return;
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  const OdDgTerrainImpl& values = part();
  // Levels and line styles go through the clone's own collection, which
  // passes over the built-in styles and entries the tables do not hold.
  OdDgReportingFilerPtr filer = OdDgReportingFiler::createObject(db, [&](const OdDgElementId& id) { follow(id); });
  OdSmartPtr<OdDgTextStyleTable> styles = db->getTextStyleTable(kDgOpenForRead);
  OdDgSharedCellDefinitionTablePtr cells = db->getSharedCellDefinitionTable(kDgOpenForRead);
  // Entry id 0 and ids missing from the table are passed over, so a style that no longer exists
  // does not stop the clone. Cell names are treated in the same way below.
  const auto followStyle = [&](OdUInt32 entryId) {
    if (entryId != 0 && !styles.isNull())
    {
      const OdDgElementId id = styles->getAtEntryId(entryId);
      if (!id.isNull())
        follow(id);
    }
  };
  const auto followCell = [&](const OdString& name) {
    if (!name.isEmpty() && !cells.isNull())
    {
      const OdDgElementId id = cells->getAt(name);
      if (!id.isNull())
        follow(id);
    }
  };
  const auto followSymbology = [&](const OdDgTerrainOptions& o) {
    OdDgDatabase::collectLevelForClone(o.getLevelEntryId(), db, filer.get());
    OdDgDatabase::collectLineStyleForClone(static_cast<OdUInt32>(o.getLineStyleEntryId()), db, filer.get());
  };
  for (OdUInt32 code = 1; code <= kOdDgTerrainOptionCount; ++code)
  {
    const OdDgTerrainOptionsPtr o = values.getOptions(code);
    if (auto* t = dynamic_cast<const OdDgTerrainOptionsTriangles*>(o.get()))
    {
      // Triangles without a material take nothing along, not even their
      // level and line style.
      if (t->getMaterialHandle() == 0)
        continue;
      const OdDgElementId id = db->getElementId(t->getMaterialHandle());
      if (!id.isNull())
        follow(id);
    }
    const PointSymbol p = pointSymbol(o.get());
    if (p.point && p.displayKind == 1)
      followStyle(p.textStyle);
    else if (p.point && p.displayKind == 2)
      followCell(p.cellName);
    // Flow arrows are not among the point kinds of pointSymbol and have no text style, so only a
    // cell can come from them.
    if (auto* f = dynamic_cast<const OdDgTerrainOptionsFlowArrows*>(o.get()))
      if (f->getDisplayKind() == 2)
        followCell(f->getCellName());
    // Stays 0 for options that are no contours, so the collection after the common symbology is
    // skipped for them.
    OdInt32 depressionStyle = 0;
    if (auto* c = dynamic_cast<const OdDgTerrainOptionsMinorContour*>(o.get()))
    {
      followStyle(c->getTextStyleEntryId());
      depressionStyle = c->getDepressionLineStyleEntryId();
    }
    if (auto* c = dynamic_cast<const OdDgTerrainOptionsMajorContour*>(o.get()))
    {
      followStyle(c->getTextStyleEntryId());
      depressionStyle = c->getDepressionLineStyleEntryId();
    }
    followSymbology(*o);
    if (depressionStyle != 0)
      OdDgDatabase::collectLineStyleForClone(static_cast<OdUInt32>(depressionStyle), db, filer.get());
  }
}

// Changes the numbers in the held values only; they reach the X-attributes with the next
// writeRecord. Without an origin database there is nothing to map from and the values stay.
void OdDgTerrain::translateReferences(OdDgIdMapping& mapping)
{
  OdDgDatabase* source = mapping.originDatabase();
  if (!source)
    return;
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  // Loads the values from the X-attributes if they are not held yet. After a copy these are the
  // source's values, still with the source's numbers.
  OdDgTerrainImpl& values = part();
  values.setControlElementHandle(source->remapElementHandle(values.getControlElementHandle(), &mapping, false));
  for (OdUInt32 code = 1; code <= kOdDgTerrainOptionCount; ++code)
  {
    const OdDgTerrainOptionsPtr o = values.getOptions(code);
    if (auto* t = dynamic_cast<OdDgTerrainOptionsTriangles*>(o.get()))
    {
      // Triangles without a material keep everything as it is.
      if (t->getMaterialHandle() == 0)
        continue;
      t->setMaterialHandle(source->remapElementHandle(t->getMaterialHandle(), &mapping, true));
    }
    // Each of these six calls does nothing unless the option is of its class, so they can run on
    // every option without a test. Cells need no step here, being kept by name and not by number.
    remapPointTextStyle<OdDgTerrainOptionsTriangleVertices>(o.get(), mapping);
    remapPointTextStyle<OdDgTerrainOptionsLowPoints>(o.get(), mapping);
    remapPointTextStyle<OdDgTerrainOptionsHighPoints>(o.get(), mapping);
    remapPointTextStyle<OdDgTerrainOptionsSourceVertices>(o.get(), mapping);
    remapContour<OdDgTerrainOptionsMinorContour>(o.get(), mapping);
    remapContour<OdDgTerrainOptionsMajorContour>(o.get(), mapping);
    // Entries the clone did not bring over are found by name in the
    // destination, or copied there.
    o->setLevelEntryId(odDgRemapLevelEntryId(mapping, o->getLevelEntryId()));
    o->setLineStyleEntryId(odDgRemapLineStyleEntryId(mapping, o->getLineStyleEntryId()));
    o->setColorIndex(OdDgDatabase::remapColorIndex(o->getColorIndex(), &mapping));
  }
}

void OdDgTerrain::writeXAttributes()
{
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  OdDgTerrainImpl& values = part();
  // Built whole first; the old X-attributes go only when the new ones are
  // complete.
  const std::vector<OdDgXAttributeEntry> added = values.buildXAttributes(*this, hasXAttribute(kTypeMarkHandler));
  std::vector<OdUInt32> removed = {kTransformationHandler, kControlReferenceHandler, kSettingsHandler,
                                   kDisplayStyleHandler};
  // Outside a database buildXAttributes makes no text style copies, so removing the old ones would
  // lose them without a replacement.
  if (database())
    removed.push_back(kTextStyleHandler);
  replaceXAttributes(removed, added);
}

void OdDgTerrain::writeRecord(OdDgByteArray& record) const
{
  {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Values never asked for are still those of the X-attributes: a
    // terrain read from a file keeps them as read. One made here carries
    // its whole set, defaults included, even when nothing was asked.
    if (m_part || !m_fromFile)
      const_cast<OdDgTerrain*>(this)->writeXAttributes();
  }
  // Runs after the X-attributes are up to date and outside the lock taken above.
  OdDgGraphicsElement::writeRecord(record);
  const std::size_t at = displayHeader().size();
  // The reserved word goes out as zeros whatever was read, while the time stamp behind it is kept.
  // A record without a whole 16-byte body is left as it is.
  if (record.size() >= at + 8 && record.size() >= at + kBodySize)
    std::fill(record.begin() + static_cast<std::ptrdiff_t>(at), record.begin() + static_cast<std::ptrdiff_t>(at + 8), 0);
}

void OdDgTerrain::storeModelForUndo() const
{
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  // With nothing held, the X-attributes already are the current state and need no write.
  if (!m_part)
    return;
  // Values that cannot be stored (refused by their save) leave the image
  // with the X-attributes as they are.
  try
  {
    const_cast<OdDgTerrain*>(this)->writeXAttributes();
  }
  catch (const OdError&)
  {
  }
}

// The held values are those from before the undo and would hide the restored X-attributes.
// Dropping them makes part() load afresh; option pointers handed out earlier no longer belong to
// the terrain.
void OdDgTerrain::forgetModelAfterUndo()
{
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  m_part.reset();
}

void OdDgTerrain::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgGraphicsElement::readRecord(key, record, size);
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  // Values held from the former record, unsaved changes included, do not apply to the new one.
  m_part.reset();
}

// Ends in one of three ways. If the source holds no values, the copy loads its own on first use
// from what it has taken over. If it holds some, they are stored in the copy's X-attributes, and
// if that is refused, they stay in the copy's memory.
void OdDgTerrain::copyRecordFrom(const OdDgElement& other)
{
  OdDgGraphicsElement::copyRecordFrom(other);
  std::unique_ptr<OdDgTerrainImpl> copied;
  std::vector<OdDgXAttributeEntry> current;
  if (const OdDgTerrain* terrain = dynamic_cast<const OdDgTerrain*>(&other))
  {
    // The source's values are taken under its lock, as they stand, changes
    // not yet written included.
    std::lock_guard<std::recursive_mutex> theirs(terrain->m_lock);
    if (terrain->m_part)
    {
      // Cloned before the entries are built, so that the values are still at hand when building or
      // storing them fails.
      copied = terrain->m_part->clone();
      try
      {
        // Built for the copy: its database supplies the text styles and its own type mark decides
        // whether one is added.
        current = terrain->m_part->buildXAttributes(*this, hasXAttribute(kTypeMarkHandler));
      }
      catch (const OdError&)
      {
        current.clear();
      }
    }
  }
  // The source's lock has been released by now, so this method does not hold both here; two
  // terrains copied into each other cannot block one another at this point.
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  m_part.reset();
  if (!copied)
    return;
  // The copy carries the values in its X-attributes, where a clone's
  // translation of ids finds them; they are read back on first use.
  if (!current.empty())
  {
    try
    {
      std::vector<OdUInt32> removed = {kTransformationHandler, kControlReferenceHandler, kSettingsHandler,
                                       kDisplayStyleHandler};
      if (database())
        removed.push_back(kTextStyleHandler);
      replaceXAttributes(removed, current);
      return;
    }
    catch (const OdError&)
    {
    }
  }
  // Reached when the values could not be built or stored. Held in memory, they are tried again by
  // the next writeRecord.
  m_part = std::move(copied);
}

// After the base class has done its part, the control element computes what the displayed options
// need. A terrain without a control element that opens has nothing to compute.
void OdDgTerrain::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)
{
  OdDgGraphicsElement::setLevelFromModel(attach, children, modelId);
  const OdDgTerrainControlElementPtr control = controlElementOf(getTerrainControlElementId(), kDgForRead);
  if (control.isNull())
    return;
  // The options as they stand; values not yet taken are read aside, so
  // that joining a model while the file loads takes nothing early.
  std::unique_ptr<OdDgTerrainImpl> aside;
  const OdDgTerrainImpl* values = nullptr;
  {
    // The lock covers only the taking of the values. Working on a copy lets it go before the
    // control element's mutex is taken below.
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_part)
      aside = m_part->clone();
    else
    {
      aside.reset(new OdDgTerrainImpl);
      aside->loadFromXAttributes(*this);
    }
    values = aside.get();
  }
  const auto on = [&](OdUInt32 code) { return values->getOptions(code)->getDisplayOn(); };
  OdDgTerrainControlElementImpl& model = control->terrainModel();
  std::lock_guard<std::recursive_mutex> computing(model.mutex());
  if (on(kOdDgTerrainOptionLowPoints))
    model.computeLowPoints(
        kindOf<OdDgTerrainOptionsLowPoints>(values->getOptions(kOdDgTerrainOptionLowPoints)).getMinimumDepth());
  if (on(kOdDgTerrainOptionHighPoints))
    model.computeHighPoints();
  // The features are built before the source vertices are computed. The options in the else branch
  // need the features alone, and one call serves however many of them are on.
  if (on(kOdDgTerrainOptionSourceVertices))
  {
    model.buildFeatures(*control, true);
    model.computeSourceVertices();
  }
  else if (on(kOdDgTerrainOptionSourceBreakLine) || on(kOdDgTerrainOptionSourceHole) ||
           on(kOdDgTerrainOptionSourceVoid) || on(kOdDgTerrainOptionSourceIsland) ||
           on(kOdDgTerrainOptionSourceContour))
    model.buildFeatures(*control, true);
}

void OdDgTerrain::scaleProperties(double factor)
{
  {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    OdDgTerrainImpl& values = part();
    values.scaleContourIntervals(factor);
    OdGeMatrix3d scaling;
    scaling.setToScaling(factor);
    // Multiplied from the left, the scaling acts on the surface as already placed, its offset
    // included: with factor 2 a point placed at x = 10 moves to x = 20.
    values.setTransformation(scaling * values.getTransformation());
  }
  // The common scaling of patterns, thickness and units; a terrain's
  // line-style scale is not a length of its surface and stays.
  const double lineStyleScale = m_lineStyleScale;
  const bool lineStyleChanged = m_lineStyleChanged;
  OdDgGraphicsElement::scaleProperties(factor);
  m_lineStyleScale = lineStyleScale;
  m_lineStyleChanged = lineStyleChanged;
}

OdResult OdDgTerrain::transformRecord(const OdGeMatrix3d& xform)
{
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  OdDgTerrainImpl& values = part();
  // Without a database or a control element the call reports success and leaves the placement as
  // it is.
  if (!database())
    return eOk;
  const OdDgTerrainControlElementPtr control = controlElementOf(getTerrainControlElementId(), kDgForWrite);
  if (control.isNull())
    return eOk;
  // Taken before the placement changes, since the factor for the intervals compares the old scale
  // with the new one.
  const double before = values.getTransformation().scale();
  // The move is applied after the placement the terrain already has. The control element takes the
  // result first, so if it refuses with an error the terrain still has its old placement.
  const OdGeMatrix3d placed = xform * values.getTransformation();
  control->takeTerrainTransformation(placed);
  values.setTransformation(placed);
  // A placement of no size gives no factor: the intervals stay.
  const double k = placed.scale() / before;
  // With a scale of 1 before and 2 after, k is 2 and an interval of 5 becomes 10; a pure rotation
  // gives 1 and changes nothing. A scale of nearly 0 before would give a huge or infinite factor,
  // which the two tests keep out.
  if (before > 1e-10 && std::isfinite(k))
    values.scaleContourIntervals(k);
  return eOk;
}
