#include "elements/DgElement.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>

#include "database/DgDatabase.h"
#include "rsc/DgFontTable.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "database/DgHostAppServices.h"
#include "database/DgHostFontSearch.h"
#include "database/DgHeaderSettings.h"
#include "rsc/DgRscFontMap.h"
#include "text/DgTextEnvironmentCache.h"
#include "text/DgTextExtensions.h"
#include "tables/DgTables.h"
#include "text/DgTextStyle.h"
#include "extensions/DgXAttributesTextStyle.h"
#include "OdError.h"
#include "OdGiTextStyle.h"
#include "OdRxObjectImpl.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextTableClasses.h"
#include "elements/DgWriteModeScope.h"

namespace
{
CDGTextStyle readStyle(const OdDgTableRecord& record)
{
  CDGTextStyle style;
  const OdDgByteArray data = record.ownData();
  // A new record holds no fields yet: it answers the defaults.
  if (!data.empty())
    style.readFields(data.data(), data.size());
  return style;
}

void writeStyle(const CDGTextStyle& style, OdDgByteArray& out)
{
  const OdResult r = style.writeFields(out, OdDgRecord::kHeaderSize);
  if (r != eOk)
    throw OdError(r);
}

// The live component of a table with the entry id; null when there is none.
OdDgElementPtr liveComponent(const OdDgElement* table, OdUInt32 entryId)
{
  if (!table)
    return OdDgElementPtr();
  for (const OdDgElementId& id : table->childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (!e.isNull() && odDgTableRecordEntryId(e.get()) == entryId)
      return e;
  }
  return OdDgElementPtr();
}

// A component as an object; erased ones (when asked for) through their stub,
// since they no longer open.
OdDgElementPtr componentObject(const OdDgElementId& id, bool includeErased)
{
  if (id.isNull())
    return OdDgElementPtr();
  if (id.isErased())
    return includeErased && id.stub() ? OdDgElement::cast(id.stub()->object.get()) : OdDgElementPtr();
  return id.openObject();
}

OdDgElementPtr textStyleTableOf(OdDgDatabase* db)
{
  const OdDgElementId id = db ? db->getTextStyleTableId() : OdDgElementId();
  return id.isNull() ? OdDgElementPtr() : id.openObject();
}

// The drawing context a text style without any font takes its style from.
class FallbackContext : public OdGiContextForDgDatabase
{
};

// The value of a property as the style hands it on: its own when the
// override bit is set or it has no parent, else its parent's, resolved the
// same way. A chain that returns to a style stops at that style's own value.
template <class G> auto resolved(const OdDgTextStyleTableRecord& start, unsigned bit, G get)
{
  CDGTextStyle style = readStyle(start);
  OdDgDatabase* db = start.recordDatabase();
  std::set<OdUInt32> seen{style.getEntryId()};
  const OdDgElement* current = &start;
  OdDgElementPtr hold;
  for (;;)
  {
    const OdDgTextStyleData& d = style.data();
    if (d.parentEntryId == 0 || d.isOverridden(bit))
      return get(d);
    if (!db)
      throw OdError(eInvalidInput);
    const OdDgElementPtr table = textStyleTableOf(db);
    const OdDgElementPtr parent = liveComponent(table.get(), d.parentEntryId);
    if (parent.isNull() || parent.get() == current)
      return get(d);
    if (!parent->isKindOf(OdDgTextStyleTableRecord::desc()))
      throw OdError(eNotThatKindOfClass);
    CDGTextStyle next = readStyle(static_cast<const OdDgTableRecord&>(*parent));
    if (!seen.insert(next.getEntryId()).second)
      return get(next.data());
    style = next;
    hold = parent;
    current = hold.get();
  }
}
} // namespace

// ---------------------------------------------------------------------------
// Text style records

namespace
{
// New style and font entries carry header flag bits 10 and 14, as the
// entries of stored tables do.
constexpr OdUInt16 kNewEntryFlags = 0x4400;
} // namespace

OdDgTextStyleTableRecord::OdDgTextStyleTableRecord()
{
  initNewRecord(95, 3, false);
  m_disp.flags = static_cast<OdUInt16>(m_disp.flags | kNewEntryFlags);
  m_header.flags = m_disp.flags;
}

void OdDgTextStyleTableRecord::getGiTextStyle(OdGiTextStyle& style) const
{
  OdDgDatabase* db = recordDatabase();
  const OdDgFontTableRecordPtr font = OdDgFontTable::getFontOrDefault(db, getFontEntryId());
  if (font.isNull())
  {
    // Not even a fallback font: what any DGN drawing draws such text with.
    const OdStaticRxObject<FallbackContext> context;
    context.getDefaultTextStyle(style);
    return;
  }
  if (font->getType() == CDGFont::kFontTypeTrueType)
    style.setFont(font->getName(), getBoldFlag(), getItalicFlag(), 0, 0);
  else
    style.setFileName(font->getName());
  const OdUInt32 bigFont = getBigFontEntryId();
  if (bigFont != 0 && odDgIsShxFontNumber(bigFont))
  {
    const OdDgFontTablePtr fonts = db ? db->getFontTable() : OdDgFontTablePtr();
    const OdDgFontTableRecordPtr big = fonts.isNull() ? OdDgFontTableRecordPtr() : fonts->getFont(bigFont);
    if (!big.isNull())
      style.setBigFontFileName(big->getName());
  }
  const double height = getHeight();
  style.setTextSize(height);
  if (height > 1e-10 || height < -1e-10)
    style.setXScale(getWidth() / height);
  if (getUnderlineFlag())
    style.setUnderlined(true);
  if (getOverlineFlag())
    style.setOverlined(true);
  if (getItalicFlag())
    style.setObliquingAngle(getSlant());
  // A direction that combines bits is none of the three.
  const OdUInt16 direction = getTextDirection();
  style.setBackward(direction == OdDgTextStyleData::kBackwards);
  style.setUpsideDown(direction == OdDgTextStyleData::kUpsideDown);
  style.setVertical(direction == OdDgTextStyleData::kVertical);
  style.setStyleName(getName());
}

OdUInt32 OdDgTextStyleTableRecord::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  const OdUInt32 result = OdDgTableRecord::subSetAttributes(traits);
  OdGiTextStyle gi;
  getGiTextStyle(gi);
  if (OdDgDatabase* db = recordDatabase())
  {
    const OdDgHostFontSearch context(db);
    gi.loadStyleRec(&context);
  }
  if (OdGiTextStyleTraits* textTraits = dynamic_cast<OdGiTextStyleTraits*>(traits))
    textTraits->setTextStyle(gi);
  return result;
}

void OdDgTextStyleTableRecordEx::getGiTextStyle(OdGiTextStyle& style) const
{
  const double height = getHeight();
  const double width = getWidth();
  style.setTextSize(height);
  if (height > 0.0 && width > 0.0)
    style.setXScale(width / height);
  if (!database() && !recordDatabase())
    return;
  // A style loaded before keeps what it drew; otherwise the font made in
  // memory draws shape numbers and is never looked up by name.
  if (!style.isLoaded())
    style.setShapeFile(true);
  style.setLoadedFont(m_font);
}

OdUInt32 OdDgTextStyleTableRecordEx::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  const OdUInt32 result = OdDgTableRecord::subSetAttributes(traits);
  OdGiTextStyle gi;
  getGiTextStyle(gi);
  if (OdGiTextStyleTraits* textTraits = dynamic_cast<OdGiTextStyleTraits*>(traits))
    textTraits->setTextStyle(gi);
  return result;
}

CDGTextStyle OdDgTextStyleTableRecord::fields() const
{
  return readStyle(*this);
}

void OdDgTextStyleTableRecord::setFields(const CDGTextStyle& fields)
{
  assertWriteEnabled();
  CDGTextStyle f = fields;
  f.setName(getName());
  OdDgByteArray written;
  writeStyle(f, written);
  replaceOwnData(written);
}

void OdDgTextStyleTableRecord::collectReferences(OdDgFiler* filer) const
{
  OdDgDatabase* db = recordDatabase();
  if (!db || !filer)
    return;
  readStyle(*this).collectReferences([&](CDGTextStyle::Reference kind, OdUInt32 value) {
    switch (kind)
    {
    case CDGTextStyle::Reference::kTextStyle:
      OdDgDatabase::collectTextStyleForClone(value, db, filer);
      break;
    case CDGTextStyle::Reference::kFont:
      OdDgDatabase::collectFontForClone(value, db, filer);
      break;
    case CDGTextStyle::Reference::kLineStyle:
      OdDgDatabase::collectLineStyleForClone(value, db, filer);
      break;
    case CDGTextStyle::Reference::kColor:
      break;
    }
  });
}

bool OdDgTextStyleTableRecord::translateReferences(OdDgIdMapping& mapping)
{
  const CDGTextStyle before = readStyle(*this);
  CDGTextStyle after = before;
  after.translateReferences([&mapping](CDGTextStyle::Reference kind, OdUInt32 value) -> OdUInt32 {
    switch (kind)
    {
    case CDGTextStyle::Reference::kTextStyle:
      return OdDgDatabase::remapTextStyleEntryId(value, &mapping);
    case CDGTextStyle::Reference::kFont:
      return OdDgDatabase::remapFontEntryId(value, &mapping);
    case CDGTextStyle::Reference::kLineStyle:
      return OdDgDatabase::remapLineStyleEntryId(value, &mapping);
    case CDGTextStyle::Reference::kColor:
      return OdDgDatabase::remapColorIndex(value, &mapping);
    }
    return value;
  });
  // An unchanged style keeps the bytes it was read from.
  if (after.data() == before.data() && after.getLinkedStyleEntryId() == before.getLinkedStyleEntryId())
    return false;
  setFields(after);
  return true;
}

void OdDgTextStyleTableRecord::scaleProperties(double factor)
{
  change([factor](CDGTextStyle& s) { s.applyUnitScale(factor); }, kFlagCount);
  OdDgTableRecord::scaleProperties(factor);
}

OdResult OdDgTextStyleTableRecord::transformRecord(const OdGeMatrix3d& xform)
{
  change([&xform](CDGTextStyle& s) { s.transformBy(xform); }, kFlagCount);
  return eOk;
}

template <class F> void OdDgTextStyleTableRecord::change(F f, unsigned overrideFlag)
{
  assertWriteEnabled();
  CDGTextStyle style = readStyle(*this);
  f(style);
  if (style.data().parentEntryId != 0 && overrideFlag < kFlagCount)
    style.setOverrideFlags(style.data().overrideFlags | (OdUInt64(1) << overrideFlag));
  OdDgByteArray written;
  writeStyle(style, written);
  replaceOwnData(written);
}

OdString OdDgTextStyleTableRecord::getName() const
{
  return readStyle(*this).getName();
}

void OdDgTextStyleTableRecord::subSetName(const OdString& name)
{
  change([&](CDGTextStyle& s) { s.setName(name); }, kFlagCount);
}

OdUInt32 OdDgTextStyleTableRecord::getEntryId() const
{
  return readStyle(*this).getEntryId();
}

void OdDgTextStyleTableRecord::setEntryId(OdUInt32 id)
{
  change([&](CDGTextStyle& s) { s.setEntryId(id); }, kFlagCount);
}

#define DG_RESOLVED(Type, Name, Bit, Expr)                                                        \
  Type OdDgTextStyleTableRecord::get##Name() const                                                \
  {                                                                                               \
    return resolved(*this, Bit, [](const OdDgTextStyleData& d) { return static_cast<Type>(Expr); }); \
  }
DG_RESOLVED(OdUInt32, FontEntryId, 0, d.fontEntryId)
DG_RESOLVED(OdUInt32, BigFontEntryId, 1, d.bigFontEntryId)
DG_RESOLVED(double, Width, 2, d.width)
DG_RESOLVED(double, Height, 3, d.height)
DG_RESOLVED(double, Slant, 4, d.slant)
DG_RESOLVED(double, LineSpacing, 5, d.lineSpacing)
DG_RESOLVED(double, UnderlineOffset, 7, d.underlineOffset)
DG_RESOLVED(double, OverlineOffset, 8, d.overlineOffset)
DG_RESOLVED(OdUInt16, Justification, 9, d.justification)
DG_RESOLVED(OdUInt16, ShortValue2, 10, d.shortValue2)
DG_RESOLVED(OdUInt16, ShortValue3, 11, d.shortValue3)
DG_RESOLVED(OdUInt16, TextDirection, 12, d.textDirection)
DG_RESOLVED(OdUInt32, BackgroundLineStyle, 21, d.backgroundLineStyle)
DG_RESOLVED(OdUInt32, BackgroundWeight, 22, d.backgroundWeight)
DG_RESOLVED(OdUInt32, BackgroundColor, 23, d.backgroundColor)
DG_RESOLVED(OdUInt32, BackgroundFillColor, 24, d.backgroundFillColor)
DG_RESOLVED(OdUInt32, UnderlineWeight, 27, d.underlineWeight)
DG_RESOLVED(OdUInt32, UnderlineColor, 28, d.underlineColor)
DG_RESOLVED(OdUInt32, OverlineWeight, 30, d.overlineWeight)
DG_RESOLVED(OdUInt32, OverlineColor, 31, d.overlineColor)
DG_RESOLVED(OdUInt32, OverlineLineStyle, 34, d.overlineLineStyle)
DG_RESOLVED(OdUInt32, UnderlineLineStyle, 35, d.underlineLineStyle)
DG_RESOLVED(OdUInt32, ColorIndex, 36, d.textColor)
DG_RESOLVED(OdUInt32, LineSpacingType, 40, d.lineSpacingType())
DG_RESOLVED(double, InterCharSpacing, 43, d.characterSpacing)
#undef DG_RESOLVED

OdGePoint2d OdDgTextStyleTableRecord::getTextOffset() const
{
  return resolved(*this, 32, [](const OdDgTextStyleData& d) { return OdGePoint2d(d.textOffsetX, d.textOffsetY); });
}

OdGePoint2d OdDgTextStyleTableRecord::getBackgroundBorder() const
{
  return resolved(*this, 25,
                  [](const OdDgTextStyleData& d) { return OdGePoint2d(d.backgroundBorderX, d.backgroundBorderY); });
}

// The record's refusals (colours of 256 and more) are not passed on: the
// value stays and the flag is still marked.
#define DG_SETTER(Type, Name, Bit, Call)                                                          \
  void OdDgTextStyleTableRecord::set##Name(Type value)                                            \
  {                                                                                               \
    change([&](CDGTextStyle& s) { (void)s.Call(value); }, Bit);                                   \
  }
DG_SETTER(OdUInt32, FontEntryId, 0, setFontEntryId)
DG_SETTER(double, Width, 2, setWidth)
DG_SETTER(double, Height, 3, setHeight)
DG_SETTER(double, LineSpacing, 5, setLineSpacing)
DG_SETTER(double, UnderlineOffset, 7, setUnderlineOffset)
DG_SETTER(double, OverlineOffset, 8, setOverlineOffset)
DG_SETTER(OdUInt16, Justification, 9, setJustification)
DG_SETTER(OdUInt16, ShortValue2, 10, setShortValue2)
DG_SETTER(OdUInt16, ShortValue3, 11, setShortValue3)
DG_SETTER(OdUInt16, TextDirection, 12, setTextDirection)
DG_SETTER(OdUInt32, BackgroundLineStyle, 21, setBackgroundLineStyle)
DG_SETTER(OdUInt32, BackgroundWeight, 22, setBackgroundWeight)
DG_SETTER(OdUInt32, BackgroundColor, 23, setBackgroundColor)
DG_SETTER(OdUInt32, BackgroundFillColor, 24, setBackgroundFillColor)
DG_SETTER(OdUInt32, UnderlineWeight, 27, setUnderlineWeight)
DG_SETTER(OdUInt32, UnderlineColor, 28, setUnderlineColor)
DG_SETTER(OdUInt32, OverlineWeight, 30, setOverlineWeight)
DG_SETTER(OdUInt32, OverlineColor, 31, setOverlineColor)
DG_SETTER(OdUInt32, OverlineLineStyle, 34, setOverlineLineStyle)
DG_SETTER(OdUInt32, UnderlineLineStyle, 35, setUnderlineLineStyle)
DG_SETTER(double, InterCharSpacing, 43, setCharacterSpacing)
#undef DG_SETTER

void OdDgTextStyleTableRecord::setBigFontEntryId(OdUInt32 value)
{
  change([&](CDGTextStyle& s) { s.setBigFontEntryId(value); }, 1);
}

void OdDgTextStyleTableRecord::setSlant(double value)
{
  change([&](CDGTextStyle& s) { s.setSlant(value); }, kFlagCount);
  setItalicFlag(true);
  change([](CDGTextStyle&) {}, 4);
}

void OdDgTextStyleTableRecord::setColorIndex(OdUInt32 value)
{
  change([&](CDGTextStyle& s) { s.setTextColor(value); }, kFlagCount);
  setColorFlag(true);
  change([](CDGTextStyle&) {}, 36);
}

void OdDgTextStyleTableRecord::setLineSpacingType(OdUInt32 type)
{
  change(
      [&](CDGTextStyle& s) {
        s.setFlags((s.data().flags & ~OdUInt32(OdDgTextStyleData::kLineSpacingTypeMask)) | ((type & 3u) << 14));
      },
      40);
}

void OdDgTextStyleTableRecord::setTextOffset(const OdGePoint2d& offset)
{
  change([&](CDGTextStyle& s) { s.setTextOffset(offset.x, offset.y); }, 32);
}

void OdDgTextStyleTableRecord::setBackgroundBorder(const OdGePoint2d& border)
{
  change([&](CDGTextStyle& s) { s.setBackgroundBorder(border.x, border.y); }, 25);
}

bool OdDgTextStyleTableRecord::getOwnFlag(unsigned bit) const
{
  return readStyle(*this).data().hasFlag(1u << bit);
}

void OdDgTextStyleTableRecord::setOwnFlag(unsigned bit, bool on, unsigned overrideFlag)
{
  change(
      [&](CDGTextStyle& s) {
        OdDgTextStyleData d = s.data();
        d.setFlag(1u << bit, on);
        s.setFlags(d.flags);
      },
      overrideFlag);
}

OdUInt32 OdDgTextStyleTableRecord::getParentTextStyleEntryId() const
{
  return readStyle(*this).data().parentEntryId;
}

void OdDgTextStyleTableRecord::setParentTextStyleEntryId(OdUInt32 id)
{
  assertWriteEnabled();
  if (OdDgDatabase* db = database())
  {
    const OdDgElementPtr parent = liveComponent(textStyleTableOf(db).get(), id);
    if (parent.isNull() || !parent->isKindOf(OdDgTextStyleTableRecord::desc()))
      throw OdError(eInvalidInput);
  }
  change([&](CDGTextStyle& s) { s.setParentEntryId(id); }, kFlagCount);
}

bool OdDgTextStyleTableRecord::getOverrideFlag(unsigned flag) const
{
  return flag < kFlagCount && readStyle(*this).data().isOverridden(flag);
}

void OdDgTextStyleTableRecord::setOverrideFlag(unsigned flag, bool on)
{
  assertWriteEnabled();
  if (flag >= kFlagCount)
    return;
  change(
      [&](CDGTextStyle& s) {
        const OdUInt64 bit = OdUInt64(1) << flag;
        s.setOverrideFlags(on ? (s.data().overrideFlags | bit) : (s.data().overrideFlags & ~bit));
      },
      kFlagCount);
}

// ---------------------------------------------------------------------------
// Text style table

OdDgTextStyleTable::OdDgTextStyleTable()
{
  initNewRecord(96, 3, false);
}

OdDgElementId OdDgTextStyleTable::getAt(const OdString& name, bool includeErased) const
{
  for (const OdDgElementId& id : childIds())
  {
    OdDgElementPtr e = componentObject(id, includeErased);
    if (!e.isNull() && e->isKindOf(OdDgTextStyleTableRecord::desc()) &&
        static_cast<const OdDgTextStyleTableRecord&>(*e).getName() == name)
      return id;
  }
  return OdDgElementId();
}

OdDgElementId OdDgTextStyleTable::getAtEntryId(OdUInt32 entryId) const
{
  const OdDgElementPtr e = liveComponent(this, entryId);
  return e.isNull() || !e->isKindOf(OdDgTextStyleTableRecord::desc()) ? OdDgElementId() : e->elementId();
}

namespace
{
// An erased table entry is unerased and gives its identity to the entry
// added under its name: a database-resident newcomer exchanges ids with
// it, any other takes its id over.
void takeIdentity(OdDgElement& erased, OdDgElement& newcomer)
{
  const OdResult r = erased.erase(false);
  if (r != eOk)
    throw OdError(r);
  if (!newcomer.elementId().isNull())
    erased.swapIdWith(newcomer.elementId());
  else
    erased.handOverTo(&newcomer);
}
} // namespace

OdDgElementId OdDgTextStyleTable::add(OdDgTextStyleTableRecord* style, bool checkData)
{
  assertWriteEnabled();
  if (!style)
    throw OdError(eNullObjectPointer);
  if (!style->isKindOf(OdDgTextStyleTableRecord::desc()))
    throw OdError(eNotThatKindOfClass);
  const OdString name = style->getName();
  if (name.isEmpty())
    throw OdError(eEmptyRecordName);
  const OdDgElementId same = getAt(name, true);
  if (!same.isNull() && !same.isErased())
    throw OdError(eDuplicateRecordName);
  if (checkData)
  {
    const CDGTextStyle f = style->fields();
    const OdUInt32 parent = f.data().parentEntryId;
    if (parent != 0 && getAtEntryId(parent).isNull())
      throw OdError(eInvalidInput);
    const OdUInt32 font = f.data().fontEntryId;
    if (!odDgIsRscFontNumber(font))
    {
      OdDgDatabase* db = database();
      OdDgFontTablePtr fonts = db ? db->getFontTable() : OdDgFontTablePtr();
      if (fonts.isNull() || fonts->getFont(font).isNull())
        throw OdError(eInvalidInput);
    }
  }
  if (!same.isNull())
  {
    // The erased namesake comes back and gives its identity and entry id
    // to the caller's style, which is then the one in the table.
    OdDgElementPtr old = OdDgElement::cast(same.stub()->object.get());
    if (old.isNull() || old.get() == style)
      throw OdError(eInvalidInput);
    const OdUInt32 entryId = odDgTableRecordEntryId(old.get());
    takeIdentity(*old, *style);
    style->setEntryId(entryId);
    return same;
  }
  OdUInt32 entryId = 1;
  while (!liveComponent(this, entryId).isNull())
  {
    if (entryId == 0xFFFFFFFEu)
      throw OdError(eInvalidInput);
    ++entryId;
  }
  style->setEntryId(entryId);
  if (style->elementId().isNull())
  {
    OdDgDatabase* db = database();
    if (!db)
      throw OdError(eNotInDatabase);
    db->addElement(style, 0, elementId());
  }
  odDgAppendTableRecord(this, style);
  return style->elementId();
}

OdDgTextStyleTableRecordPtr OdDgTextStyleTable::defaultStyleOf(OdDgDatabase* db)
{
  const OdSmartPtr<OdDgTextStyleTable> table = db ? db->getTextStyleTable(kDgOpenForRead) : OdSmartPtr<OdDgTextStyleTable>();
  return table.isNull() ? OdDgTextStyleTableRecordPtr() : table->getDefaultStyle();
}

OdDgTextStyleTableRecordPtr OdDgTextStyleTable::getDefaultStyle(OdDgOpenMode openMode) const
{
  // The default belongs to the table: changing it changes the table.
  if (openMode == kDgForWrite)
    const_cast<OdDgTextStyleTable*>(this)->assertWriteEnabled();
  // The one handed out for write is the default: further write requests
  // get it, a read request a copy of it (its changes show before the table
  // is written, and a reader cannot change it).
  if (openMode == kDgForWrite && !m_openDefault.isNull())
    return m_openDefault;
  OdDgDefaultTextStyleXAttributePtr x;
  if (!m_openDefault.isNull())
  {
    x = OdDgDefaultTextStyleXAttribute::createObject();
    x->setDefaultTextStyle(OdSmartPtr<OdDgElement>(m_openDefault.get()));
  }
  else
  {
    const std::vector<OdSmartPtr<OdDgXAttribute>> kept = getXAttributeObjects(OdDgDefaultTextStyleXAttribute::kHandlerId);
    if (kept.empty())
      return OdDgTextStyleTableRecordPtr();
    x = OdDgDefaultTextStyleXAttribute::cast(kept.front().get());
    if (x.isNull())
      throw OdError(eNotThatKindOfClass);
  }
  OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::cast(x->getDefaultTextStyle().get());
  if (style.isNull())
    return style;
  style->setRecordDatabase(database());
  style->setOpenMode(openMode == kDgForWrite ? kDgForWrite : kDgForRead);
  // Read, the style is a copy of the stored one; for write it becomes the
  // default until the table stores it.
  if (openMode == kDgForWrite)
    m_openDefault = style;
  return style;
}

void OdDgTextStyleTable::writeRecord(OdDgByteArray& record) const
{
  if (!m_openDefault.isNull())
  {
    // Stored only when it differs: an unchanged default leaves the table
    // as it was read.
    OdDgDefaultTextStyleXAttributePtr x = OdDgDefaultTextStyleXAttribute::createObject();
    x->setDefaultTextStyle(OdSmartPtr<OdDgElement>(m_openDefault.get()));
    OdBinaryData bytes;
    x->writeRawData(bytes);
    const std::vector<OdDgXAttributeEntry> stored = getXAttributes(OdDgDefaultTextStyleXAttribute::kHandlerId);
    if (stored.empty() || stored.front().data.size() != bytes.size() ||
        !std::equal(bytes.begin(), bytes.end(), stored.front().data.begin()))
    {
      OdDgTextStyleTable& self = const_cast<OdDgTextStyleTable&>(*this);
      const OdDgWriteModeScope writing(self);
      self.storeDefaultStyle(m_openDefault.get());
    }
  }
  OdDgTable::writeRecord(record);
}

void OdDgTextStyleTable::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  m_openDefault.release();
  OdDgTable::readRecord(key, record, size);
}

void OdDgTextStyleTable::copyRecordFrom(const OdDgElement& other)
{
  m_openDefault.release();
  OdDgTable::copyRecordFrom(other);
}

namespace
{
// The header's active text style parameters, for a write through `change`;
// nothing without a database or with a header too short for them.
template <class F> void changeActiveTextStyleData(OdDgDatabase* db, F change)
{
  if (!db || db->getDesignFileHeaderId().isNull())
    return;
  OdDgHeaderSettings settings(db->openForWrite(db->getDesignFileHeaderId()).get());
  std::vector<OdUInt8> block = settings.getActiveTextStyleData();
  if (block.size() != OdDgTextStyleData::kSize)
    return;
  OdByteReader in(block.data(), block.size());
  OdDgTextStyleData data;
  data.readTextStyleData(in);
  change(data);
  block.clear();
  data.writeTextStyleData(block);
  settings.setActiveTextStyleData(block);
}

double defaultTextSize(const OdDgDatabase* db)
{
  return db && db->appServices() ? db->appServices()->getDefaultTextSize() : 2500.0;
}
} // namespace

void OdDgTextStyleTable::setDefaultStyle(const OdDgTextStyleTableRecord* style)
{
  assertWriteEnabled();
  if (!style)
    return;
  const OdDgTextStyleData data = style->fields().data();
  changeActiveTextStyleData(database(), [&data](OdDgTextStyleData& active) { active = data; });
  storeDefaultStyle(style);
  // The default is replaced as a whole: one handed out before is no
  // longer it.
  m_openDefault.release();
}

void OdDgTextStyleTable::setUpDefaults()
{
  OdDgDatabase* db = database();
  if (!db)
    return;
  assertWriteEnabled();
  const double size = defaultTextSize(db);
  OdDgTextStyleData active;
  changeActiveTextStyleData(db, [&](OdDgTextStyleData& d) {
    d.width = d.height = size;
    active = d;
  });
  OdDgTextStyleTableRecordPtr def = getDefaultStyle(kDgForWrite);
  if (def.isNull())
  {
    def = OdDgTextStyleTableRecord::createObject();
    CDGTextStyle fields = def->fields();
    fields.setData(active);
    def->setFields(fields);
  }
  if (std::fabs(def->fields().data().height) <= 1e-10)
  {
    CDGTextStyle fields = def->fields();
    OdDgTextStyleData d = fields.data();
    d.width = d.height = size;
    fields.setData(d);
    def->setFields(fields);
  }
  storeDefaultStyle(def.get());
  m_openDefault.release();
}

void OdDgTextStyleTable::storeDefaultStyle(const OdDgTextStyleTableRecord* style)
{
  OdDgDefaultTextStyleXAttributePtr x = OdDgDefaultTextStyleXAttribute::createObject();
  x->setDefaultTextStyle(OdSmartPtr<OdDgElement>(const_cast<OdDgTextStyleTableRecord*>(style)));
  removeXAttributes(OdDgDefaultTextStyleXAttribute::kHandlerId);
  addXAttribute(*x);
}

// ---------------------------------------------------------------------------
// Font records

namespace
{
CDGFontPtr readFont(const OdDgTableRecord& record)
{
  CDGFontPtr font = CDGFont::createObject();
  const OdDgByteArray data = record.ownData();
  if (!data.empty())
  {
    OdByteReader in(data.data(), data.size());
    try
    {
      font->readFields(in);
    }
    catch (const OdError&)
    {
      // A record cut short answers what it held before the cut.
    }
  }
  return font;
}

// String linkage key of the font entry's own text.
constexpr OdUInt32 kFontLinkageTextKey = 41;

// A temporary resource font entry: in no table, made for the database.
OdDgFontTableRecordPtr temporaryRscFont(OdUInt32 number, const OdString& name, OdDgDatabase* db)
{
  OdDgFontTableRecordPtr temporary = OdDgFontTableRecord::createObject();
  // Made for every text of a missing font: number and name are written in
  // one change, in no table, so no index hears of the name.
  temporary->setNumberAndName(number, name);
  temporary->setType(CDGFont::kFontTypeRsc);
  temporary->setRecordDatabase(db);
  return temporary;
}

// The substitute font a missing font number fell back to, when it is a
// resource font. Finding it scans every resource font name, and a drawing
// often gives thousands of texts one missing number. The resource fonts come
// before the table's entries in the look-up by name, so what was found holds
// while the host's substitute and the resource fonts stay as they were; any
// other fall-back is looked for each time.
class FontFallbacks
{
public:
  OdDgFontTableRecordPtr find(OdUInt32 number, const OdDgRscFontHost& host, OdDgDatabase* db) const
  {
    Fallback f;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      const auto it = m_byNumber.find(number);
      if (it == m_byNumber.end())
        return OdDgFontTableRecordPtr();
      f = it->second;
    }
    if (f.rscGeneration != OdDgRscFontMap::generation() || f.substitute != host.getSubstituteFontName())
      return OdDgFontTableRecordPtr();
    return temporaryRscFont(f.rscNumber, f.name, db);
  }

  // `font`: what the look-up of the host's substitute found; a table entry
  // is not kept. `rscGeneration`: the resource fonts' before the look-up.
  void remember(OdUInt32 number, unsigned rscGeneration, const OdDgRscFontHost& host,
                const OdDgFontTableRecord& font)
  {
    if (!font.elementId().isNull())
      return;
    Fallback f;
    f.substitute = host.getSubstituteFontName();
    f.rscGeneration = rscGeneration;
    f.rscNumber = font.getNumber();
    f.name = font.getName();
    std::lock_guard<std::mutex> lock(m_lock);
    m_byNumber[number] = std::move(f);
  }

private:
  struct Fallback
  {
    OdString substitute;
    unsigned rscGeneration = 0;
    OdUInt32 rscNumber = 0;
    // As the host named it.
    OdString name;
  };
  mutable std::mutex m_lock;
  std::map<OdUInt32, Fallback> m_byNumber;
};

// The live entry of the font number (the third word: the first is the
// file's own); null when there is none.
OdDgElementPtr liveFont(const OdDgElement* table, OdUInt32 number)
{
  for (const OdDgElementId& id : table->childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      continue;
    if (!e->isKindOf(OdDgFontTableRecord::desc()))
    {
      if (odDgTableRecordEntryId(e.get()) == number)
        return e;
      continue;
    }
    if (static_cast<const OdDgFontTableRecord&>(*e).getNumber() == number)
      return e;
  }
  return OdDgElementPtr();
}
} // namespace

OdDgFontTableRecord::OdDgFontTableRecord()
{
  initNewRecord(95, 2, false);
  m_disp.flags = static_cast<OdUInt16>(m_disp.flags | kNewEntryFlags);
  m_header.flags = m_disp.flags;
  m_read = readFont(*this);
}

OdDgFontTableRecord::~OdDgFontTableRecord() = default;

CDGFontPtr OdDgFontTableRecord::fields() const
{
  return readFont(*this);
}

template <class F> void OdDgFontTableRecord::change(F f)
{
  assertWriteEnabled();
  CDGFontPtr font = readFont(*this);
  f(*font);
  OdDgByteArray written;
  font->writeFields(written);
  // The record is read again from the new bytes; its type stays the one
  // it had (a new number does not retype an entry).
  const OdUInt32 type = m_type;
  replaceOwnData(written);
  m_type = type;
}

OdString OdDgFontTableRecord::getName() const
{
  return m_read->getName();
}

void OdDgFontTableRecord::subSetName(const OdString& name)
{
  change([&](CDGFont& f) { f.setName(name); });
}

void OdDgFontTableRecord::setEntryId(OdUInt32 id)
{
  change([&](CDGFont& f) { f.setNumber(id); });
}

void OdDgFontTableRecord::setNumberAndName(OdUInt32 number, const OdString& name)
{
  change([&](CDGFont& f) {
    f.setNumber(number);
    f.setName(name);
  });
}

OdUInt32 OdDgFontTableRecord::getNumber() const
{
  return m_read->getNumber();
}

OdUInt32 OdDgFontTableRecord::getType() const
{
  return m_type;
}

void OdDgFontTableRecord::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgTableRecord::readRecord(key, record, size);
  m_read = readFont(*this);
  m_type = m_read->getType();
}

void OdDgFontTableRecord::copyRecordFrom(const OdDgElement& other)
{
  OdDgTableRecord::copyRecordFrom(other);
  const OdDgFontTableRecord* font = dynamic_cast<const OdDgFontTableRecord*>(&other);
  m_read = readFont(*this);
  m_type = font ? font->m_type : m_read->getType();
}

void OdDgFontTableRecord::setType(OdUInt32 type)
{
  assertWriteEnabled();
  m_type = type;
}

OdString OdDgFontTableRecord::getLinkageText() const
{
  return getStringLinkageText(kFontLinkageTextKey);
}

void OdDgFontTableRecord::setLinkageText(const OdString& text)
{
  assertWriteEnabled();
  const OdUInt32 type = m_type;
  setStringLinkageText(kFontLinkageTextKey, text);
  m_type = type;
}

OdUInt32 OdDgFontTableRecord::getRelatedFontNumber() const
{
  return m_read->getRelatedFontNumber();
}

void OdDgFontTableRecord::collectReferences(OdDgFiler* filer) const
{
  OdDgDatabase::collectFontForClone(getRelatedFontNumber(), recordDatabase(), filer);
}

void OdDgFontTableRecord::translateReferences(const OdDgIdMapping& mapping)
{
  const OdUInt32 related = getRelatedFontNumber();
  const OdUInt32 mapped = OdDgDatabase::remapFontEntryId(related, &mapping);
  // An unchanged entry keeps the bytes it was read from.
  if (mapped != related)
    change([&](CDGFont& f) { f.setRelatedFontNumber(mapped); });
}

// ---------------------------------------------------------------------------
// Font table

OdDgFontTable::OdDgFontTable()
{
  initNewRecord(96, 2, false);
}

bool OdDgFontTable::isNumberFree(OdUInt32 number) const
{
  return liveFont(this, number).isNull();
}

OdDgElementId OdDgFontTable::add(OdDgFontTableRecord* font)
{
  assertWriteEnabled();
  if (!font)
    throw OdError(eNullObjectPointer);
  if (!font->isKindOf(OdDgFontTableRecord::desc()))
    throw OdError(eNotThatKindOfClass);
  const OdUInt32 type = font->getType();
  if (type == CDGFont::kFontTypeRsc)
    throw OdError(eAlreadyInDb);
  if (type != CDGFont::kFontTypeShx && type != CDGFont::kFontTypeTrueType && type != CDGFont::kFontTypeShx2)
    throw OdError(eInvalidInput);
  const OdString name = font->getName();
  if (name.isEmpty())
    throw OdError(eEmptyRecordName);

  OdDgElementId same;
  for (const OdDgElementId& id : childIds())
  {
    OdDgElementPtr e = componentObject(id, true);
    if (!e.isNull() && e->isKindOf(OdDgFontTableRecord::desc()) &&
        static_cast<const OdDgFontTableRecord&>(*e).getName() == name)
    {
      same = id;
      if (!id.isErased())
        throw OdError(eDuplicateRecordName);
    }
  }
  // Numbers held only by erased entries are free again.
  auto takeNumber = [this](OdUInt32 t) {
    const bool truetype = t == CDGFont::kFontTypeTrueType;
    const OdUInt32 first = truetype ? 1024 : 512, limit = truetype ? 65534 : 1023;
    for (OdUInt32 n = first; n < limit; ++n)
      if (isNumberFree(n))
        return n;
    throw OdError(eInvalidInput);
  };
  if (!same.isNull())
  {
    OdDgElementPtr old = OdDgElement::cast(same.stub()->object.get());
    if (old.isNull() || old.get() == font)
      throw OdError(eInvalidInput);
    const OdDgFontTableRecord& oldFont = static_cast<const OdDgFontTableRecord&>(*old);
    const OdUInt32 number = oldFont.getType() == type ? oldFont.getNumber() : takeNumber(type);
    takeIdentity(*old, *font);
    font->setEntryId(number);
    return same;
  }
  font->setEntryId(takeNumber(type));
  if (font->elementId().isNull())
  {
    OdDgDatabase* db = database();
    if (!db)
      throw OdError(eNotInDatabase);
    db->addElement(font, 0, elementId());
  }
  odDgAppendTableRecord(this, font);
  return font->elementId();
}

OdDgFontTableRecordPtr OdDgFontTable::getFont(OdUInt32 number) const
{
  const OdDgElementPtr e = liveFont(this, number);
  if (!e.isNull())
  {
    if (!e->isKindOf(OdDgFontTableRecord::desc()))
      throw OdError(eNotThatKindOfClass);
    return OdDgFontTableRecordPtr(static_cast<OdDgFontTableRecord*>(e.get()));
  }
  if (!odDgIsRscFontNumber(number))
    return OdDgFontTableRecordPtr();
  const OdString name = OdDgRscFontMap::getFontName(number);
  if (name.isEmpty())
  {
    // The table's extension hears of it; the answer stays none. A table
    // without its extension is not the kind of table this answers for.
    OdRxObjectPtr x;
    if (OdDgFontTablePE::desc())
      x.attach(queryX(OdDgFontTablePE::desc()));
    if (x.isNull() || !x->isKindOf(OdDgFontTablePE::desc()))
      throw OdError(eNotThatKindOfClass);
    static_cast<const OdDgFontTablePE*>(x.get())->onFontNotFound(number);
    return OdDgFontTableRecordPtr();
  }
  return temporaryRscFont(number, name, database());
}

OdDgFontTableRecordPtr OdDgFontTable::getFontByName(const OdString& name) const
{
  for (OdUInt32 n = 0; n < 256; ++n)
  {
    const OdString rsc = OdDgRscFontMap::getFontName(n);
    if (!rsc.isEmpty() && rsc.iCompare(name) == 0)
      return temporaryRscFont(n, name, database());
  }
  for (const OdDgElementId& id : childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (!e.isNull() && e->isKindOf(OdDgFontTableRecord::desc()) &&
        static_cast<const OdDgFontTableRecord&>(*e).getName() == name)
      return OdDgFontTableRecordPtr(static_cast<OdDgFontTableRecord*>(e.get()));
  }
  return OdDgFontTableRecordPtr();
}

bool OdDgFontTable::getRscFonts(std::vector<OdUInt32>& numbers, std::vector<OdString>& names) const
{
  return CDGFontTable().getRscFonts(numbers, names);
}

OdDgFontTableRecordPtr OdDgFontTable::getFontOrDefault(OdDgDatabase* db, OdUInt32 number, const OdDgRscFontHost* host)
{
  if (!db)
    return OdDgFontTableRecordPtr();
  const OdDgFontTablePtr table = db->getFontTable();
  if (table.isNull())
    return OdDgFontTableRecordPtr();
  OdDgFontTableRecordPtr font = table->getFont(number);
  if (!font.isNull())
    return font;
  const OdDgRscFontHost fromDatabase(db->appServices());
  const OdDgRscFontHost& h = host ? *host : fromDatabase;
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(db);
  FontFallbacks& fallbacks = tables->derived<FontFallbacks>();
  font = fallbacks.find(number, h, db);
  if (!font.isNull())
    return font;
  const unsigned rscGeneration = OdDgRscFontMap::generation();
  font = table->getFontByName(h.getSubstituteFontName());
  if (!font.isNull())
    fallbacks.remember(number, rscGeneration, h, *font);
  else
    font = table->getFontByName(h.getFastFontName());
  bool told = false;
  if (font.isNull())
  {
    // The fast font is built in: a map not loaded yet gets it now (the
    // plain lookup makes it and tells the host).
    const CDGFontTable none;
    CDGFontTable::getFontOrDefault(&none, &h, number);
    told = true;
    font = table->getFontByName(h.getFastFontName());
    if (font.isNull())
      return font;
  }
  // Once per number and drawing: a warning for every text would crowd the
  // host's bounded list.
  if (db->isFirstWarning(OdDgDatabase::kFontNotAvailableWarning, number) && !told)
  {
    OdString message;
    message.format(L"Font %u is not available; its text uses the font \"%ls\".", unsigned(number),
                   font->getName().c_str());
    h.warning(message);
  }
  return font;
}
