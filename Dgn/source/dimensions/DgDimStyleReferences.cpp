// The numbers of other records a dimension style keeps in its block, and
// their translation when the style is cloned into another database.
#include "dimensions/DgDimStyleRecord.h"

#include "database/DgDatabase.h"
#include "dimensions/DgDimStyleRecordBody.h"

namespace
{
// The kind tells the callback which sort of record the number belongs to, and the offset says
// where in the style's block the 32-bit number sits.
struct ReferenceField
{
  CDGDimStyle::Reference kind;
  std::size_t at;
};

// In the order a clone follows them.
constexpr ReferenceField kReferenceFields[] = {
    {CDGDimStyle::Reference::kDimStyle, 4},    // linked style
    {CDGDimStyle::Reference::kTextStyle, 24},  // text style
    {CDGDimStyle::Reference::kLevel, OdDgDimStyleBody::kLevelAt},
    {CDGDimStyle::Reference::kFont, 56},       // symbols 0, 1, 2 and 6
    {CDGDimStyle::Reference::kFont, 60},
    {CDGDimStyle::Reference::kFont, 64},
    {CDGDimStyle::Reference::kFont, 68},
    {CDGDimStyle::Reference::kFont, OdDgDimStyleBody::kTextFontAt},
    {CDGDimStyle::Reference::kFont, 312},      // symbol 3
    {CDGDimStyle::Reference::kLineStyle, OdDgDimStyleBody::kExtensionSymbologyAt},
    {CDGDimStyle::Reference::kLineStyle, OdDgDimStyleBody::kTerminatorSymbologyAt},
    {CDGDimStyle::Reference::kFont, 432},      // symbols 4 and 5
    {CDGDimStyle::Reference::kFont, 436},
    {CDGDimStyle::Reference::kLineStyle, OdDgDimStyleBody::kDimLineStyleAt},
};

// Colours stand apart from the table above because they are translated but not reported:
// collectReferences walks only kReferenceFields.
constexpr std::size_t kColorFields[] = {OdDgDimStyleBody::kDimLineColorAt, OdDgDimStyleBody::kTextColorAt};
} // namespace

// Passes on each number as stored, in table order. Zeros and repeated numbers are reported too, so
// any filtering is up to the receiver.
void CDGDimStyle::collectReferences(const std::function<void(Reference, OdUInt32)>& report) const
{
  for (const ReferenceField& f : kReferenceFields)
    report(f.kind, u32(f.at));
}

// Reads, maps and writes back one field at a time. The fields do not overlap, so no lookup sees a
// number already translated in this pass; a second pass over the same style would map the new
// numbers again.
void CDGDimStyle::translateReferences(const std::function<OdUInt32(Reference, OdUInt32)>& map)
{
  for (const ReferenceField& f : kReferenceFields)
    setU32(f.at, map(f.kind, u32(f.at)));
  for (std::size_t at : kColorFields)
    setU32(at, map(Reference::kColor, u32(at)));
}

void OdDgDimStyleTableRecord::collectReferences(OdDgFiler* filer) const
{
  OdDgDatabase* db = database();
  // Without a database, a filer or a data block, nothing is collected and no error is reported.
  if (!db || !filer || !holdsDataBlock())
    return;
  values().collectReferences([&](CDGDimStyle::Reference kind, OdUInt32 value) {
    switch (kind)
    {
    case CDGDimStyle::Reference::kDimStyle:
      OdDgDatabase::collectDimStyleForClone(value, db, filer);
      break;
    case CDGDimStyle::Reference::kTextStyle:
      OdDgDatabase::collectTextStyleForClone(value, db, filer);
      break;
    case CDGDimStyle::Reference::kLevel:
      OdDgDatabase::collectLevelForClone(value, db, filer);
      break;
    case CDGDimStyle::Reference::kFont:
      OdDgDatabase::collectFontForClone(value, db, filer);
      break;
    case CDGDimStyle::Reference::kLineStyle:
      OdDgDatabase::collectLineStyleForClone(value, db, filer);
      break;
    // The table has no colour entry, so collecting does not arrive here.
    case CDGDimStyle::Reference::kColor:
      break;
    }
  });
}
