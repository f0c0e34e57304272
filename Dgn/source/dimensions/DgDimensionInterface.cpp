// The element interface of a dimension beyond its value records: the
// change notice and the text layouts it drops, point removal, the plain
// settings under their interface names, and the annotation scale.
#include <cmath>

#include "database/DgDatabase.h"
#include "dimensions/DgDimStyleRecord.h"
#include "dimensions/DgDimStyleTable.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionExportPE.h"
#include "OdGsDevice.h"
#include "text/DgTextTableClasses.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"

namespace
{
// Scales closer to each other than this count as equal, and a scale this close to 0 is never used
// as a divisor.
constexpr double kTolerance = 1e-10;
// Records up to this version keep the annotative switch in the info
// linkage; later ones in the overall linkage.
constexpr OdUInt8 kLastInfoAnnotationVersion = 8;

// Every kind keeps enough points to be measured at all.
OdUInt32 minimumPointCount(OdInt32 kindCode)
{
  // removePoint refuses to go below these counts, so a kind listed in the wrong group could lose a
  // point it needs.
  if ((kindCode >= 1 && kindCode <= 4) || kindCode == 15 || kindCode == 52)
    return 2;
  if ((kindCode >= 5 && kindCode <= 14) || kindCode == 17 || kindCode == 18 || kindCode == 50 || kindCode == 51)
    return 3;
  // Code 0 ends here too, the code getMinPointsCount passes for an element that is no dimension.
  return 1;
}

// The version decides which linkage is asked: a version 8 record answers from its info linkage, a
// version 9 record from the overall one. A version 8 record without an info linkage is not
// annotative.
bool isAnnotative(const EDimension& r)
{
  if (r.getVersion() > kLastInfoAnnotationVersion)
    return r.isOverallAnnotative();
  const OdSmartPtr<OdDgDimensionInfoLinkageImpl> info = r.getInfoLinkage(false);
  return !info.isNull() && info->getFlagNotB19();
}
} // namespace

// A null element or one of another class is accepted and gives 1.
OdUInt32 getMinPointsCount(const OdDgElement* element)
{
  const OdDgDimension* dim = dynamic_cast<const OdDgDimension*>(element);
  return minimumPointCount(dim ? static_cast<OdInt32>(dim->getKindCode()) : 0);
}

// The full notice after a change to the record: the element counts as modified, the proxy cell no
// longer matches, and the text layouts have to be measured again.
void OdDgDimension::recordChanged()
{
  setModified(true);
  m_record->setProxyCellValid(false);
  clearMeasuredTexts();
}

// The map is emptied and the flag lowered under one lock, so no holder of the lock sees an empty
// map still marked as measured.
void OdDgDimension::clearMeasuredTexts()
{
  std::lock_guard<std::mutex> lock(m_textCacheLock);
  m_textCache.clear();
  m_textsMeasured.store(false);
}

// The result shares ownership of the entry, so it stays alive for the caller even if another
// thread clears the cache once the lock is released.
OdRxObjectPtr OdDgDimension::findMeasuredText(OdUInt32 segment) const
{
  std::lock_guard<std::mutex> lock(m_textCacheLock);
  const auto it = m_textCache.find(segment);
  return it == m_textCache.end() ? OdRxObjectPtr() : it->second;
}

// Const, because the layouts are a cache and no part of the record. A null layout removes the
// segment's entry, so the map never gets a null entry from here.
void OdDgDimension::addMeasuredText(const OdRxObjectPtr& layout, OdUInt32 segment) const
{
  std::lock_guard<std::mutex> lock(m_textCacheLock);
  if (layout.isNull())
    m_textCache.erase(segment);
  else
    m_textCache[segment] = layout;
}

// A layout fits just the scale it was made for, and the comparison is exact: an entry stored at
// 1.0 and asked for at 2.0 gives an empty holder, which tells the caller to lay the text out
// again.
OdDgDimTextDrawHolder OdDgDimension::getTextLayout(OdUInt32 segment, double textScale) const
{
  const OdRxObjectPtr entry = findMeasuredText(segment);
  const OdDgDimCachedTextLayout* cached = dynamic_cast<const OdDgDimCachedTextLayout*>(entry.get());
  if (!cached || cached->textScale != textScale)
    return OdDgDimTextDrawHolder();
  return cached->holder;
}

void OdDgDimension::setTextLayout(const OdDgDimTextDrawHolder& layout, OdUInt32 segment, double textScale) const
{
  if (layout.isNull())
  {
    addMeasuredText(OdRxObjectPtr(), segment);
    return;
  }
  // A new entry replaces the old one instead of changing it, so whoever still holds the old entry
  // keeps a matching pair of layout and scale.
  OdSmartPtr<OdDgDimCachedTextLayout> entry = OdRxObjectImpl<OdDgDimCachedTextLayout>::createObject();
  entry->holder = layout;
  entry->textScale = textScale;
  addMeasuredText(entry, segment);
}

// Needs an entry made earlier by setTextLayout; without one the result is eInvalidIndex and
// nothing is stored. The placement goes into the cached entry itself, so it is lost when
// clearMeasuredTexts runs.
OdResult OdDgDimension::setMeasuredTextPlacement(OdUInt32 segment, const OdGePoint3d& origin,
                                                 const OdGeVector3d& direction, bool flag) const
{
  const OdRxObjectPtr entry = findMeasuredText(segment);
  OdDgDimCachedTextLayout* cached = dynamic_cast<OdDgDimCachedTextLayout*>(entry.get());
  if (!cached)
    return eInvalidIndex;
  cached->setPlacement(origin, direction, flag);
  return eOk;
}

namespace
{
// The initial values are the answer for a segment that has no cached layout: the origin, the X
// axis and a set flag.
struct MeasuredPlacement
{
  OdGePoint3d location = OdGePoint3d::kOrigin;
  OdGeVector3d direction = OdGeVector3d::kXAxis;
  bool flag = true;
};

// The one lookup behind the three getters below. They can't report a missing entry, so a caller
// who must tell it from a real placement has to ask findMeasuredText.
MeasuredPlacement measuredPlacementOf(const OdDgDimension& dimension, OdUInt32 segment)
{
  MeasuredPlacement p;
  const OdRxObjectPtr entry = dimension.findMeasuredText(segment);
  if (const OdDgDimCachedTextLayout* cached = dynamic_cast<const OdDgDimCachedTextLayout*>(entry.get()))
    cached->getPlacement(p.location, p.direction, p.flag);
  return p;
}
} // namespace

OdGePoint3d OdDgDimension::findMeasuredTextLocation(OdUInt32 segment) const
{
  return measuredPlacementOf(*this, segment).location;
}

OdGeVector3d OdDgDimension::findMeasuredTextDirection(OdUInt32 segment) const
{
  return measuredPlacementOf(*this, segment).direction;
}

// Gives 1 for a segment that was never measured, as the default flag is true.
OdUInt8 OdDgDimension::findMeasuredTextFlag(OdUInt32 segment) const
{
  return measuredPlacementOf(*this, segment).flag ? 1 : 0;
}

std::size_t OdDgDimension::cachedTextLayoutCount() const
{
  std::lock_guard<std::mutex> lock(m_textCacheLock);
  return m_textCache.size();
}

bool OdDgDimension::removePoint(OdUInt32 index)
{
  assertWriteEnabled();
  const std::size_t count = m_record->points().size();
  // The minimum must be exceeded before the removal: a kind that needs 3 points refuses at 3 and
  // allows it at 4. An index past the end changes nothing either.
  if (getMinPointsCount(this) >= count || index >= count)
    return false;
  // The associations of the later points move down with them.
  std::map<OdUInt32, OdDgAssocPointRootPtr> before = pointAssociations();
  const auto removed = before.find(index);
  // Done while the association is still at its old index, since the new map no longer holds it.
  if (removed != before.end())
    detachReactorsForAssociation(*removed->second, index);
  std::map<OdUInt32, OdDgAssocPointRootPtr> after;
  // With associations at 0, 2 and 3 and point 2 removed, 0 stays, 2 is dropped and 3 becomes 2,
  // matching the points after the removal.
  for (const auto& entry : before)
    if (entry.first < index)
      after[entry.first] = entry.second;
    else if (entry.first > index)
      after[entry.first - 1] = entry.second;
  // The text items of the point's segment go with it.
  changeRecordQuietly([&](EDimension& r) { r.removePoint(index); });
  // The maps are equal when neither the removed point nor a later one had an association; then
  // there is nothing to write.
  if (before != after)
    writePointAssociations(after);
  // Comes last, so that one notice covers both the point and its associations.
  recordChanged();
  return true;
}

void OdDgDimension::removeAllAssociations()
{
  assertWriteEnabled();
  for (OdUInt32 i = 0; i < getPointsCount(); ++i)
  {
    // The point is a local copy, so clearing its association takes effect through setPoint alone.
    OdDgDimPoint p = getPoint(i);
    p.setDimAssoc(OdDgAssocPointRootPtr());
    setPoint(i, p);
  }
}

void OdDgDimension::setStoredTypeCode(OdUInt32 code)
{
  setDimensionType(code);
  recordChanged();
}

void OdDgDimension::setExtensionLineStyle(OdUInt32 style)
{
  changeRecord([&](EDimension& r) { r.fixedPartForChange().lineStyle = style; });
}

void OdDgDimension::setExtensionLineWeight(OdInt32 weight)
{
  assertWriteEnabled();
  // Negative weights are stored as their unsigned wrap: -1 becomes 0xFFFFFFFF. A weight outside -2
  // to 31 leaves the field alone, yet the notice below is still sent.
  if (weight >= -2 && weight <= 31)
    changeRecordQuietly([&](EDimension& r) { r.fixedPartForChange().lineWeight = static_cast<OdUInt32>(weight); });
  recordChanged();
}

void OdDgDimension::setExtensionLineColor(OdUInt32 color)
{
  changeRecord([&](EDimension& r) { r.fixedPartForChange().color = color; });
}

void OdDgDimension::setModeCode(OdUInt32 mode)
{
  assertWriteEnabled();
  // A mode that setModeByte does not accept still gets the notice here.
  if (setModeByte(mode) != eOk)
    recordChanged();
}

void OdDgDimension::setTextFlagBit10(bool on)
{
  changeRecordQuietly([&](EDimension& r) {
    // Just bit 10 changes: 0x003 becomes 0x403 when switched on and 0x003 again when switched off.
    OdUInt32& flags = r.fixedPartForChange().textFlags;
    flags = on ? (flags | 0x400u) : (flags & ~0x400u);
  });
}

void OdDgDimension::deleteOption(int type)
{
  assertWriteEnabled();
  removeOption(type, true);
}

// False means that nothing was touched: the code lies outside 1 to 18, or the dimension holds no
// such option. A null entry counts as none.
bool OdDgDimension::removeOption(int type, bool notify)
{
  constexpr int kLastOptionCode = 18;
  if (type < 1 || type > kLastOptionCode)
    return false;
  const auto it = m_options.find(type);
  if (it == m_options.end() || it->second.isNull())
    return false;
  // Both flags are read before the record changes, because afterwards their earlier state could
  // not be told. Without notify they are put back, so the removal leaves no trace in them.
  const bool wasModified = isModified();
  const bool graphicsChanged = isGraphicsChanged();
  changeRecordQuietly([&](EDimension& r) { r.removeOption(type); });
  // The texts were laid out with the option.
  clearMeasuredTexts();
  if (notify)
    setModified(true);
  else
  {
    setRecordFlags(OdDgRecordFlags::kModified, wasModified);
    setRecordFlags(OdDgRecordFlags::kGraphicsChanged, graphicsChanged);
  }
  return true;
}

void OdDgDimension::setRotationMatrix(const OdGeMatrix3d& rotation)
{
  setRotation2d(rotation);
}

OdGeQuaternion OdDgDimension::getRotation() const
{
  const std::array<double, 4> q = dimensionRecord().rotationQuaternion();
  return OdGeQuaternion(q[0], q[1], q[2], q[3]);
}

void OdDgDimension::setRotation(const OdGeQuaternion& rotation)
{
  setRotation3d(rotation);
}

double OdDgDimension::getAnnotationScale() const
{
  return m_record->getOverallAnnotationScale();
}

// With an info linkage, a positive scale other than 1 is just recorded and the sizes stay.
// Otherwise the sizes of an annotative record follow the change: from 2 to 5 they grow by 2.5.
void OdDgDimension::setAnnotationScale(double scale)
{
  changeRecord([&](EDimension& r) {
    // Read before the new value overwrites it, as the factor below needs both.
    const double old = r.getOverallAnnotationScale();
    if (r.hasInfoLinkage() && scale > 0.0 && std::fabs(scale - 1.0) > kTolerance)
    {
      // The info linkage's own copy of the scale; the sizes stay.
      r.setInfoValue1(scale);
      r.setAnnotationScaleValue(scale);
      return;
    }
    r.setAnnotationScaleValue(scale);
    // An old scale of 0 would be a division by zero, and a new one of 0 would shrink the sizes to
    // nothing, so either leaves the sizes alone.
    if (isAnnotative(r) && std::fabs(scale - old) > kTolerance && std::fabs(scale) > kTolerance &&
        std::fabs(old) > kTolerance)
      r.scaleSizes(scale / old);
  });
}

bool OdDgDimension::getUseAnnotationScale() const
{
  return isAnnotative(*m_record);
}

void OdDgDimension::setAnnotative(bool on)
{
  // Stands when there is no root model or its id does not open.
  double modelScale = 1.0;
  const OdDgElementId modelId = getRootModelId();
  if (!modelId.isNull())
  {
    OdDgElementPtr e = modelId.openObject();
    if (!e.isNull())
    {
      const OdDgModel* model = dynamic_cast<const OdDgModel*>(e.get());
      // Thrown before the record is touched, so a failure here leaves the dimension as it was.
      if (!model)
        throw OdError(eNotThatKindOfClass);
      modelScale = model->getAnnotationScale();
    }
  }
  changeRecordQuietly([&](EDimension& r) {
    const double old = r.getOverallAnnotationScale();
    // The model's scale is recorded when switching off as well; the switch itself is kept apart
    // from it.
    r.setAnnotationScaleValue(modelScale);
    if (r.getVersion() <= kLastInfoAnnotationVersion)
    {
      if (r.hasInfoLinkage())
      {
        // The flag is set on the linkage and then handed back through setInfoLinkage, which puts
        // it into the record.
        OdSmartPtr<OdDgDimensionInfoLinkageImpl> info = r.getInfoLinkage(false);
        info->setFlagNotB19(on);
        r.setInfoLinkage(info.get());
      }
      else if (on)
      {
        // A fresh info linkage reads annotative; it carries the model's
        // scale as its own.
        OdSmartPtr<OdDgDimensionInfoLinkageImpl> info = r.getInfoLinkage(true);
        info->setFlagNotB19(true);
        r.setInfoLinkage(info.get());
        // Follows setInfoLinkage, so that the scale goes into the linkage the record now holds.
        r.setInfoValue1(modelScale);
      }
    }
    // Switching on with an old scale of 2 and a model scale of 10 multiplies the sizes by 5;
    // switching off with an old scale of 10 multiplies them by 0.1. An old scale near 0 gives no
    // usable factor, so the sizes stay.
    if (std::fabs(old) > kTolerance)
      r.scaleSizes((on ? modelScale : 1.0) / old);
    if (r.getVersion() > kLastInfoAnnotationVersion)
      r.setOverallAnnotative(on);
  });
}

void OdDgDimension::setTextStyleEntryId(OdUInt32 entryId)
{
  // The style is looked up before the record changes, so an element of the wrong class throws with
  // the record untouched.
  OdSmartPtr<OdDgTextStyleTableRecord> style;
  if (OdDgDatabase* db = database())
  {
    OdSmartPtr<OdDgTextStyleTable> styles = db->getTextStyleTable();
    const OdDgElementId id = styles.isNull() ? OdDgElementId() : styles->getAtEntryId(entryId);
    OdDgElementPtr element = id.isNull() ? OdDgElementPtr() : id.openObject();
    if (!element.isNull())
    {
      style = OdDgTextStyleTableRecord::cast(element.get());
      if (style.isNull())
        throw OdError(eNotThatKindOfClass);
    }
  }
  changeRecord([&](EDimension& r) {
    // Stored even if the table lacks the entry. In that case the return below also leaves
    // dimension flag bits 18 and 20 as they were.
    r.fixedPartForChange().textStyleEntryId = entryId;
    // The dimension's texts are set in its own copy of the style, taken
    // now; a style the table lacks leaves none.
    r.setTextStyleData(nullptr);
    if (style.isNull())
      return;
    r.setFromTextStyle(style.get(), true);
    // Both bits are cleared first, so an underline from the previous style does not survive a
    // style without one.
    OdUInt32 flags = r.getDimFlags() & ~((1u << 18) | (1u << 20));
    if (style->getUnderlineFlag())
      flags |= 1u << 18;
    if (style->getFlag10())
      flags |= 1u << 20;
    r.setDimFlags(flags);
  });
}

// The record links the style by handle, so the entry id is found by opening the element. No
// database, no link or an element that does not open gives 0; an element of another class throws.
OdUInt32 OdDgDimension::getDimStyleEntryId() const
{
  OdDgDatabase* db = database();
  const OdUInt64 handle = dimensionRecord().fixedPart().dimStyleHandle;
  if (!db || handle == 0)
    return 0;
  const OdDgElementId id = db->getElementId(handle);
  OdDgElementPtr element = id.isNull() ? OdDgElementPtr() : id.openObject();
  if (element.isNull())
    return 0;
  OdDgDimStyleTableRecordPtr style = OdDgDimStyleTableRecord::cast(element.get());
  if (style.isNull())
    throw OdError(eNotThatKindOfClass);
  return style->getEntryId();
}

void OdDgDimension::setDimStyleEntryId(OdUInt32 entryId)
{
  // Asserted ahead of the early return, so the demand for write access does not depend on whether
  // a table exists.
  assertWriteEnabled();
  OdDgDatabase* db = database();
  OdSmartPtr<OdDgDimStyleTable> table = db ? db->getDimStyleTable() : OdSmartPtr<OdDgDimStyleTable>();
  // Without a table no entry id can be told from another: the link and
  // the record stay as they are.
  if (table.isNull())
    return;
  const OdDgElementId id = CDGDimStyleTable(table.get()).getAtEntryId(entryId);
  OdDgElementPtr element = id.isNull() ? OdDgElementPtr() : id.openObject();
  changeRecord([&](EDimension& r) {
    // An entry id the table lacks keeps the link, except 0, which clears it.
    if (!element.isNull())
      r.fixedPartForChange().dimStyleHandle = id.getHandle();
    else if (entryId == 0)
      r.fixedPartForChange().dimStyleHandle = 0;
  });
}

// ---------------------------------------------------------------------------
// Info linkage settings

void OdDgDimension::setExtendedMode(OdUInt32 mode)
{
  changeRecord([&](EDimension& r) { r.setExtendedMode(mode); });
}

void OdDgDimension::setInfoDistance5(double distance)
{
  // The numbers of the element's settings and of the record's values differ: distance 5 here is
  // the record's info value 6.
  changeRecord([&](EDimension& r) { r.setInfoValue6(distance); });
}

void OdDgDimension::setInfoCode1(OdUInt32 code)
{
  // The current code again is no change, so no notice either.
  if (code == getInfoCode1())
  {
    // Setting the same code still demands write access, like a real change.
    assertWriteEnabled();
    return;
  }
  changeRecord([&](EDimension& r) { r.setInfoCode3(code); });
}

// Makes one getter and setter pair for each use in the included list, so it has to be defined
// before that include. Both halves use the same flag number.
#define DG_DIM_INFO_FLAG(getter, setter, number)                                            \
  bool OdDgDimension::getter() const { return dimensionRecord().getNumberedInfoFlag(number, false); } \
  void OdDgDimension::setter(bool on)                                                         \
  {                                                                                           \
    changeRecord([&](EDimension& r) { r.setNumberedInfoFlag(number, on, false); });           \
  }
#include "dimensions/DgDimensionInfoFlags.def"

void OdDgDimension::setInfoFactor2(double factor)
{
  // The same record value that setAnnotationScale and setAnnotative write their scale to, so the
  // last of these calls decides it.
  changeRecord([&](EDimension& r) { r.setInfoValue1(factor); });
}

// The caller's variable keeps its old content when the record has no value, so the result must be
// checked before it is used.
bool OdDgDimension::getInfoValue1(int& value) const
{
  OdInt32 v = 0;
  if (!dimensionRecord().getInfoShort1(v))
    return false;
  value = v;
  return true;
}

// Stores the record's info short 1. The record's own setInfoValue1 is something else: it takes the
// factor that setInfoFactor2 passes.
void OdDgDimension::setInfoValue1(OdInt32 value)
{
  changeRecord([&](EDimension& r) { r.setInfoShort1(value); });
}

bool OdDgDimension::getInfoValue2(int& value) const
{
  OdInt32 v = 0;
  if (!dimensionRecord().getInfoShort2(v))
    return false;
  value = v;
  return true;
}

void OdDgDimension::setInfoValue2(OdInt32 value)
{
  changeRecord([&](EDimension& r) { r.setInfoShort2(value); });
}

OdResult OdDgDimension::recomputeDimPoints()
{
  if (!database())
    return eNotInDatabase;
  // Attached because queryX hands over a reference already counted; adding another would leak the
  // object.
  OdRxObjectPtr x(queryX(OdDgRecomputeDimPointsPE::desc()), kOdRxAttach);
  if (x.isNull() || !x->isKindOf(OdDgRecomputeDimPointsPE::desc()))
    return eNotImplementedYet;
  // Write access is demanded once the extension is known to exist, so a read-only caller still
  // gets the two error codes above.
  assertWriteEnabled();
  const OdResult res = static_cast<const OdDgRecomputeDimPointsPE*>(x.get())->recomputeDimPoints(this);
  if (res != eOk)
    return res;
  // Reached on success alone: a failed recompute keeps the text layouts and sends nothing to the
  // graphics cache.
  clearMeasuredTexts();
  if (OdGsCache* node = gsNode())
    if (OdGsModel* model = node->model())
    {
      // An element without an owner is reported with a null owner.
      const OdDgElementPtr owner = storedOwnerId().isNull() ? OdDgElementPtr() : storedOwnerId().openObject();
      model->onModified(this, owner.get());
    }
  return res;
}
