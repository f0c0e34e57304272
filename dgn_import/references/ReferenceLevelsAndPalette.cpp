// The level table and the colours a referenced model is imported with, and
// the small property values the nested import run is configured by.
#include <cmath>
#include <vector>

#include "OdError.h"
#include "OdVariant.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "extensions/DgExtensionClasses.h"
#include "geometry/DgColorTableElement.h"
#include "levels/DgLevelClasses.h"
#include "elements/DgRecordOnlyElements.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceLevelTables.h"
#include "references/DgnReferenceImport.h"
#include "viewflags/OdDgnImportViewFlags.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Colour adjustments are double arrays of this kind with two values.
constexpr OdUInt16 kDoubleArrayLinkageId = 22229;
constexpr OdInt32 kColorAdjustmentKind = 9;

// Returns null for an empty pointer as well as for an element of another class. The result is
// borrowed from `e`, so the smart pointer must stay alive while the level is used.
const OdDgLevelTableRecord* asLevel(const OdDgElementPtr& e)
{
  return dynamic_cast<const OdDgLevelTableRecord*>(e.get());
}

bool sameLevel(const OdDgLevelTableRecord& a, const OdDgLevelTableRecord& b, bool symbology)
{
  if (a.getIsDisplayed() != b.getIsDisplayed() || a.getFlagBit14() != b.getFlagBit14() ||
      a.getElementColorIndex() != b.getElementColorIndex() ||
      a.getElementLineStyleEntryId() != b.getElementLineStyleEntryId() ||
      a.getElementLineWeight() != b.getElementLineWeight())
    return false;
  // Without level symbology the override colour, line style and weight are not compared, so levels
  // that differ only in these count as the same.
  if (!symbology)
    return true;
  return a.getUseOverrideColor() == b.getUseOverrideColor() &&
         a.getUseOverrideLineStyle() == b.getUseOverrideLineStyle() &&
         a.getUseOverrideLineWeight() == b.getUseOverrideLineWeight() &&
         a.getOverrideColorIndex() == b.getOverrideColorIndex() &&
         a.getOverrideLineStyleEntryId() == b.getOverrideLineStyleEntryId() &&
         a.getOverrideLineWeight() == b.getOverrideLineWeight();
}

// The level table the host keeps for the nesting path ending at
// `attachment`: the attachment's own for a path of one, else the one of the
// reference override the outermost attachment keeps for the path.
OdDgElementPtr overriddenLevelTable(const OdDgReferenceAttachmentHeader* attachment)
{
  // The attachment itself is not on the import list yet, so the list holds just the references
  // around it. With A and B on the list and C as `attachment`, the path is B, C and is looked up
  // in A; with A alone it is just C, and C's own table is taken.
  const OdUInt32 depth = getXRefImportDepth();
  std::vector<OdUInt64> path;
  // Starts at 1 because entry 0 is the object searched for the override, not a step of the path.
  for (OdUInt32 i = 1; i < depth; ++i)
    path.push_back(getXRefImportAttachment(i).getHandle());
  path.push_back(attachment->elementId().getHandle());
  if (path.size() == 1)
    return OdDgElementPtr(attachment->getLevelTable(kDgForRead).get());
  const OdDgElementId outermost = getXRefImportAttachment(0);
  OdDgElementPtr outer = outermost.isNull() ? OdDgElementPtr() : outermost.openObject();
  if (outer.isNull())
    return OdDgElementPtr();
  const OdDgElementId overrideId = odDgFindReferenceOverride(path, *outer);
  OdDgElementPtr found = overrideId.isNull() ? OdDgElementPtr() : overrideId.openObject();
  const OdDgReferenceOverride* over = dynamic_cast<const OdDgReferenceOverride*>(found.get());
  return over ? over->getLevelTable() : OdDgElementPtr();
}

// Picks one byte of a packed colour: for 0x00C86432 a shift of 8 gives 0x64, which is 100.
OdUInt8 channel(OdUInt32 rgb, int shift)
{
  return OdUInt8((rgb >> shift) & 0xFF);
}
} // namespace

OdSmartPtr<OdDgLevelTable> getReferenceLevelTable(const OdDgReferenceAttachmentHeader* attachment,
                                                  OdDgDatabase* referenced)
{
  OdSmartPtr<OdDgLevelTable> result = referenced ? referenced->getLevelTable(kDgOpenForRead) : OdSmartPtr<OdDgLevelTable>();
  // With an empty import list no reference encloses this one, and the file's own table is used as
  // it is.
  if (!attachment || getXRefImportDepth() == 0)
    return result;
  OdDgElementPtr found = overriddenLevelTable(attachment);
  OdDgLevelTable* table = dynamic_cast<OdDgLevelTable*>(found.get());
  if (!table || table == result.get())
    return result;
  if (result.isNull())
    return OdSmartPtr<OdDgLevelTable>(table);
  return copyOverriddenLevelTable(table, result.get());
}

// A true result lets importReferencedModel key the block by the file's own table and, under mode
// 1, write a separate drawing. Levels are matched by name, and one without a namesake in the file
// counts as a change.
bool compareReferenceLevels(OdDgDatabase* referenced, const OdDgLevelTable* table)
{
  if (!referenced || !table)
    return false;
  OdSmartPtr<OdDgLevelTable> own = referenced->getLevelTable(kDgOpenForRead);
  if (own.isNull())
    return false;
  if (own.get() == table)
    return true;
  // Read from the switches in force, so the attachment's own view switches have to be set before
  // this call.
  const bool symbology = OdDgnImportViewFlags::getCurrent().getLevelSymbology();
  for (const OdDgElementId& id : table->childIds())
  {
    if (id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    const OdDgLevelTableRecord* level = asLevel(e);
    if (!level)
      continue;
    const OdDgElementId sameName = own->getAt(level->getName());
    OdDgElementPtr other = sameName.isNull() ? OdDgElementPtr() : sameName.openObject();
    const OdDgLevelTableRecord* namesake = asLevel(other);
    if (!namesake || !sameLevel(*level, *namesake, symbology))
      return false;
  }
  return true;
}

OdSmartPtr<OdDgLevelTable> copyOverriddenLevelTable(const OdDgLevelTable* first, const OdDgLevelTable* second)
{
  // Both tables are required, and the second must belong to a database because the merged table is
  // added there.
  if (!first || !second || !second->database())
    throw OdError(eNotThatKindOfClass);
  OdDgDatabase* db = second->database();
  OdSmartPtr<OdDgLevelTable> merged = OdDgLevelTable::createObject();
  if (merged.isNull())
    throw OdError(eNotThatKindOfClass);
  // A new table starts with the defaults every table of a database has.
  // The table needs a place in the database before its levels can join it.
  db->addElement(merged.get(), 0);
  for (const OdDgElementId& id : first->childIds())
  {
    if (id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    const OdDgLevelTableRecord* level = asLevel(e);
    if (!level)
      continue;
    const OdDgElementId sameName = second->getAt(level->getName());
    OdDgElementPtr namesake = sameName.isNull() ? OdDgElementPtr() : sameName.openObject();
    const OdDgElementPtr source = asLevel(namesake) ? namesake : e;
    OdDgLevelTableRecordPtr copy = OdDgLevelTableRecord::createObject();
    copy->copyRecordFrom(*source);
    merged->add(copy.get(), true);
  }
  return merged;
}

void adjustReferencePalette(OdUInt32* palette, double a, double b)
{
  // Written as negated ranges so that a NaN is refused too. A value such as 100.5 passes and is
  // cut to 100 below.
  if (!palette || !(a >= 0.0 && a < 101.0) || !(b >= 0.0 && b < 101.0))
    return;
  const int a0 = static_cast<int>(a);
  const int b0 = static_cast<int>(b);
  for (int i = 0; i < 256; ++i)
  {
    int c[3] = {channel(palette[i], 0), channel(palette[i], 8), channel(palette[i], 16)};
    if (b0 != 0)
    {
      // The maximum is taken before the loop, which changes the channels in place. Each channel
      // moves b0 percent of the way to it: 200, 100, 50 with b0 = 50 become 200, 150, 125, and b0
      // = 100 gives a grey.
      const int m = std::max(c[0], std::max(c[1], c[2]));
      for (int& v : c)
        v = (v + (m - v) * b0 / 100) & 0xFF;
    }
    // Works on the result of the step above, so the order matters. With a0 = 25, the 200, 150, 125
    // from there become 150, 112, 93, as integer division drops fractions; a0 = 100 gives black.
    if (a0 != 0)
      for (int& v : c)
        v = (v * (100 - a0) / 100) & 0xFF;
    // The top byte is carried over unchanged.
    palette[i] = (palette[i] & 0xFF000000u) | OdUInt32(c[0]) | (OdUInt32(c[1]) << 8) | (OdUInt32(c[2]) << 16);
  }
}

// `palette` must have room for 256 entries. False means a null argument and an untouched palette;
// true is returned even when the attachment carries no adjustment.
bool getAdjustedReferencePalette(const OdDgReferenceAttachmentHeader* attachment, OdDgDatabase* referenced,
                                 OdUInt32* palette)
{
  if (!attachment || !referenced || !palette)
    return false;
  OdSmartPtr<OdDgColorTable> table = referenced->getColorTable(kDgOpenForRead);
  std::vector<OdUInt32> colors = table.isNull() ? OdDgColorTable::defaultPalette() : table->getPalette();
  // Guarantees the 256 entries that the copy below and adjustReferencePalette rely on, filling a
  // shorter table with zeros.
  colors.resize(256, 0);
  OdDgColorTable::correctPaletteForWhiteBackground(colors);
  std::copy(colors.begin(), colors.begin() + 256, palette);
  // Adjustments accumulate: a second matching linkage works on colours the first has already
  // changed.
  for (const OdDgLinkageBytes* bytes : attachment->linkages().linkages(kDoubleArrayLinkageId))
  {
    OdSmartPtr<OdDgDoubleArrayLinkage> values =
        OdRxObjectImpl<OdDgDoubleArrayLinkage, OdDgDoubleArrayLinkage>::createObject();
    if (!values->setFromRawData(bytes->data(), bytes->size()))
      continue;
    // The count is checked before the two values are read.
    if (values->getArrayKind() == kColorAdjustmentKind && values->getCount() == 2)
      adjustReferencePalette(palette, values->getValue(0), values->getValue(1));
  }
  return true;
}

// 255 is stored as -1, and importReferencedModel gets 255 back by casting the signed value to
// OdUInt8.
OdRxObjectPtr makeUInt8Variant(OdUInt8 value)
{
  // Byte properties travel as 8-bit variants; the bits are the unsigned
  // value's.
  return OdRxObjectPtr(OdRxVariant::createObject(OdVariant(static_cast<OdInt8>(value))));
}

// A null `value` throws just like an object of another class. The returned pointer takes no
// reference, so the caller has to hold the object while using it.
OdRxVariant* castToVariant(OdRxObject* value)
{
  OdRxVariant* variant = dynamic_cast<OdRxVariant*>(value);
  if (!variant)
    throw OdError(eNotThatKindOfClass);
  return variant;
}
} // namespace TD_DGN_IMPORT
