// The public record's values by property: each one goes through the style's
// accessor of the same name, so that the stored form, its coupled bits and
// its defaults have one home (DgDimStyleAccessors.def and .cpp).
#include "dimensions/DgDimStyleRecord.h"

#include "dimensions/DgDimStyleRecordBody.h"
#include "OdError.h"
#include "tables/DgTableRecord.h"

// Compares only the size of the record's own data with kStyleDataSize, so longer data passes too.
// values() turns a false answer into an exception and setTextStyleEntryId turns it into
// eInvalidInput, so test this first where a getter must not throw on a short record.
bool OdDgDimStyleTableRecord::holdsDataBlock() const
{
  return ownData().size() >= kStyleDataSize;
}

// Decodes the whole record into a detached CDGDimStyle: changes to the result reach the record
// only through storeInto. Each generated getter repeats this decoding, so code that reads many
// properties does better with one readStyle() result.
CDGDimStyle OdDgDimStyleTableRecord::values() const
{
  if (!holdsDataBlock())
    throw OdError(eInvalidInput, OdString("The dimension style record is too short to hold its data block"));
  CDGDimStyle style;
  if (style.loadFrom(*this) != eOk)
    throw OdError(eInvalidInput, OdString("The dimension style record is too short to hold its data block"));
  return style;
}

CDGDimStyle OdDgDimStyleTableRecord::readStyle() const { return values(); }

// Read, modify, write: the record is decoded, `how` edits the copy, and the whole copy is stored.
// If `how` throws, nothing is stored. `how` must not call another setter of the same record,
// because the outer store would overwrite that body with its earlier copy.
template <class Change>
void OdDgDimStyleTableRecord::change(Change&& how)
{
  assertWriteEnabled();
  CDGDimStyle style = values();
  how(style);
  // The setters built on this mostly return void, so a failed store is reported by an exception
  // that carries the result code.
  const OdResult stored = style.storeInto(*this);
  if (stored != eOk)
    throw OdError(stored, OdString("The dimension style could not be stored back into its record"));
}

OdResult OdDgDimStyleTableRecord::setTextStyleEntryId(OdUInt32 entryId)
{
  assertWriteEnabled();
  // Tested before change(), whose call to values() would throw for a short record instead of
  // returning a code.
  if (!holdsDataBlock())
    return eInvalidInput;
  // A missing text style leaves the reference without an override; that is
  // the style's own state, not a failure of the setter.
  change([&](CDGDimStyle& s) { s.setTextStyleEntryId(entryId, database()); });
  return eOk;
}

// Both refusals apply to erasing only; undoing an erase goes straight to the base class. The name
// is tested first, so an unnamed first record gives eCannotBeErasedByCaller, not eInvalidObjectId.
OdResult OdDgDimStyleTableRecord::subErase(bool erasing)
{
  if (erasing && getName().isEmpty())
    return eCannotBeErasedByCaller;
  if (erasing && isFirstOfItsTable())
    return eInvalidObjectId;
  return OdDgTableRecord::subErase(erasing);
}

// Answers false when the owner is null, erased or not a table, and when the table does not protect
// its first record; subErase then leaves the decision to the base class.
bool OdDgDimStyleTableRecord::isFirstOfItsTable() const
{
  const OdDgElementId owner = storedOwnerId();
  if (owner.isNull() || owner.isErased())
    return false;
  const OdDgElementPtr element = owner.openObject();
  const OdDgTable* table = dynamic_cast<const OdDgTable*>(element.get());
  // The empty test must precede front(), which needs at least one child. With children A and B,
  // only A gets true.
  return table && table->isFirstRecordProtected() && !table->childIds().empty() &&
         table->childIds().front() == elementId();
}

// The name is pasted into both classes, so a row needs a getter of the same name in the record and
// in CDGDimStyle.
#define DG_STYLE_GETTER(Type, Name) \
  Type OdDgDimStyleTableRecord::get##Name() const { return values().get##Name(); }
#define DG_STYLE_SETTER(Type, Name)                                                                                   \
  void OdDgDimStyleTableRecord::set##Name(Type value)                                                                \
  {                                                                                                                  \
    change([&](CDGDimStyle& s) { s.set##Name(value); });                                                             \
  }
#define DG_STYLE_PAIR(GetType, SetType, Name) DG_STYLE_GETTER(GetType, Name) DG_STYLE_SETTER(SetType, Name)

// Rows wrapped in this macro produce no definition here.
#define DG_STYLE_RECORD_ONLY(row)
// Offsets, shifts and widths in the rows go unused here; the style's accessor applies them.
#define DG_STYLE_U32(Name, at) DG_STYLE_PAIR(OdUInt32, OdUInt32, Name)
#define DG_STYLE_U16(Name, at) DG_STYLE_PAIR(OdUInt16, OdUInt16, Name)
#define DG_STYLE_DOUBLE(Name, at, scaled) DG_STYLE_PAIR(double, double, Name)
// The setter takes a bool, so the style sees 0 or 1. A caller's 0x100 becomes true and sets the
// bit, whereas the same number given directly to the style's setter clears it.
#define DG_STYLE_BIT(Name, at, bit) DG_STYLE_PAIR(bool, bool, Name)
#define DG_STYLE_BIT16(Name, at, bit) DG_STYLE_PAIR(bool, bool, Name)
#define DG_STYLE_CODE(Name, at, shift, width) DG_STYLE_PAIR(OdUInt32, OdUInt32, Name)
#define DG_STYLE_CAPPED(Name, at, shift, width, max) DG_STYLE_PAIR(OdUInt32, OdUInt32, Name)
#define DG_STYLE_EXCLUSIVE(Name, at, bit, otherAt, otherBit) DG_STYLE_PAIR(bool, bool, Name)
#define DG_STYLE_MIRRORED(Name, at, bit, otherAt, otherBit) DG_STYLE_PAIR(bool, bool, Name)
// Written out because these accessors take a type code as well, which DG_STYLE_PAIR cannot pass.
#define DG_STYLE_TEMPLATE_CODE(Name, shift, width)                                                                   \
  OdUInt32 OdDgDimStyleTableRecord::get##Name(OdUInt32 typeCode) const { return values().get##Name(typeCode); }     \
  void OdDgDimStyleTableRecord::set##Name(OdUInt32 typeCode, OdUInt32 value)                                        \
  {                                                                                                                  \
    change([&](CDGDimStyle& s) { s.set##Name(typeCode, value); });                                                   \
  }
#define DG_STYLE_TEMPLATE_BIT(Name, bit)                                                                             \
  bool OdDgDimStyleTableRecord::get##Name(OdUInt32 typeCode) const { return values().get##Name(typeCode); }         \
  void OdDgDimStyleTableRecord::set##Name(OdUInt32 typeCode, bool on)                                               \
  {                                                                                                                  \
    change([&](CDGDimStyle& s) { s.set##Name(typeCode, on); });                                                      \
  }
#define DG_STYLE_OWN(Name, GetType, SetType) DG_STYLE_PAIR(GetType, SetType, Name)
// Values given as bools reach the accessor as 0 or 1.
#define DG_STYLE_OWN_CODE(Name, GetType, SetType)                                                                    \
  DG_STYLE_GETTER(GetType, Name)                                                                                     \
  OdResult OdDgDimStyleTableRecord::set##Name(SetType value)                                                        \
  {                                                                                                                  \
    OdResult result = eOk;                                                                                           \
    change([&](CDGDimStyle& s) { result = s.set##Name(static_cast<OdUInt32>(value)); });                            \
    return result;                                                                                                   \
  }
#include "dimensions/DgDimStyleAccessors.def"
#define DG_STYLE_INFO_SCALAR(Name, slot, fallback, form, lowRule) DG_STYLE_PAIR(double, double, Name)
#define DG_STYLE_INFO_INTEGER(Name, slot) DG_STYLE_PAIR(OdInt32, OdInt32, Name)
#define DG_STYLE_INFO_FLAG(Name, place, number, fallback) DG_STYLE_PAIR(bool, bool, Name)
#define DG_STYLE_INFO_CODE(Name, place, key, fallback) DG_STYLE_PAIR(OdUInt32, OdUInt32, Name)
#include "dimensions/DgDimStyleInfoValues.def"

// The decoded style has no element of its own, so the record passes itself to let its root model
// supply the scale. Outside a model, a stored 2.5e10 reads as 2.5.
double OdDgDimStyleTableRecord::getInfoStorageDistance() const { return values().getInfoStorageDistance(this); }

void OdDgDimStyleTableRecord::setInfoStorageDistance(double value)
{
  // Needs the same element as the getter, or a value could be written with one scale and read back
  // with another.
  change([&](CDGDimStyle& s) { s.setInfoStorageDistance(value, this); });
}
#undef DG_STYLE_GETTER
#undef DG_STYLE_SETTER
#undef DG_STYLE_PAIR
