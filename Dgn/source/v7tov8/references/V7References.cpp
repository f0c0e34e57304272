#include "v7tov8/references/V7References.h"

#include <limits>

#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "database/DgDatabase.h"
#include "elements/DgNewObject.h"
#include "levels/DgLevelClasses.h"
#include "references/DgReferenceAttachment.h"
#include "v7io/IsffComplexity.h"
#include "v7io/references/IsffReferences.h"
#include "v7tov8/V7ToV8Converter.h"

namespace
{
constexpr OdUInt16 kLevelAsType5 = 9;
constexpr OdUInt16 kLevelAsType66 = 5;
constexpr OdUInt32 kViews = 8;
constexpr OdUInt32 kLevels = 63;
// At or below this in both coordinates a V7 clip point is the marker that
// ends one clip loop; the V8 attachment marks it with the largest double.
constexpr double kClipMarkerAtMost = -2147483648.0;

void convertNames(const I_dgReference& v7, OdDgReferenceAttachmentHeader& attachment)
{
  // The stored name is the base name; the whole name with its folders is
  // kept as the full file name, tried when the base name is not found. Only the backslash of the file's own system separates folders.
  OdString name = v7.getFileName();
  const int slash = name.reverseFind(L'\\');
  if (slash >= 0)
  {
    attachment.setFullFileName(name);
    name = name.mid(slash + 1);
  }
  attachment.setFileName(name);
  attachment.setDescription(v7.getDescription());
  attachment.setLogicalName(v7.getLogicalName());
}

void convertPlacement(const I_dgReference& v7, OdDgReferenceAttachmentHeader& attachment)
{
  attachment.setMasterOrigin(v7.getMasterOrigin());
  attachment.setReferenceOrigin(v7.getReferenceOrigin());
  const double* m = v7.getTransformation();
  OdGeMatrix3d matrix;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      matrix(row, col) = m[row * 3 + col];
  attachment.setTransformation(matrix);
  // A V7 scale of 0 or less leaves the attachment without a scale of its
  // own (0), which its effective scale passes over.
  attachment.setScale(v7.getScale());
  attachment.setAttachmentFlagB(v7.getOptionBFlag());
  attachment.setAttachmentFlagA(v7.getOptionAFlag());

  const OdUInt32 count = v7.getClipPointCount();
  if (attachment.setClipPointsCount(count) != eOk)
    throw OdError(eInvalidInput);
  const double marker = std::numeric_limits<double>::max();
  for (OdUInt32 j = 0; j < count; ++j)
  {
    const OdGePoint3d p = v7.getClipPoint(j);
    if (p.x <= kClipMarkerAtMost && p.y <= kClipMarkerAtMost)
      attachment.setClipPoint(j, OdGePoint2d(marker, marker));
    else
      attachment.setClipPoint(j, OdGePoint2d(p.x, p.y));
  }
}

// One mask per V7 view: bit L-1 of the view's mask shows level L (bit 63
// names no level).
void convertLevelMasks(const I_dgReference& v7, OdDgReferenceAttachmentHeader& attachment)
{
  for (OdUInt32 view = 0; view < kViews; ++view)
  {
    OdSmartPtr<OdDgLevelMask> mask = odDgNewObject<OdDgLevelMask>();
    attachment.addLevelMask(mask.get());
    if (mask->setViewIndex(static_cast<OdUInt16>(view)) != eOk)
      throw OdError(eInvalidInput);
    const OdUInt64 bits = v7.getViewLevelMask(view);
    std::vector<std::pair<OdUInt32, bool>> levels;
    for (OdUInt32 level = 1; level <= kLevels; ++level)
      levels.emplace_back(level, ((bits >> (level - 1)) & 1u) != 0);
    mask->setLevelsVisible(levels);
  }
}

// The V7 level symbology as the overrides of the attachment's levels. A
// level the table refuses (a name another of its levels has) is left out
// with a warning; the others go on.
void convertLevelSymbology(const I_dgReference& v7, OdDgReferenceAttachmentHeader& attachment)
{
  OdSmartPtr<OdDgLevelTable> table = attachment.getLevelTable(kDgForWrite);
  if (table.isNull())
    return;
  bool color = false, weight = false, style = false;
  v7.getLevelSymbologyFlags(color, weight, style);
  OdDgDatabase* database = attachment.database();
  for (OdUInt32 n = 1; n <= kLevels; ++n)
  {
    try
    {
      const OdUInt16 word = v7.getLevelSymbology(n - 1);
      const OdDgElementId existing = table->getAt(n);
      OdDgLevelTableRecordPtr level;
      if (!existing.isNull())
      {
        level = OdDgLevelTableRecord::cast(database->openForWrite(existing).get());
        if (level.isNull())
          throw OdError(eNotThatKindOfClass);
      }
      else
      {
        level = odDgNewObject<OdDgLevelTableRecord>();
        level->setName(OdString().format(L"Level %u", n));
        // The entry id is free (no level has it): the overrides of V7 level
        // n stay on entry n, also where the table skipped an id before.
        level->setEntryId(n);
      }
      level->setIsDisplayed(true);
      level->setUseOverrideColor(color);
      level->setUseOverrideLineWeight(weight);
      level->setUseOverrideLineStyle(style);
      level->setOverrideColorIndex(word >> 8);
      level->setOverrideLineStyleEntryId(word & 0x7u);
      level->setOverrideLineWeight((word >> 3) & 0x1Fu);
      level->setIsPlotted(true);
      level->setFlagBit14(false);
      level->setFlagBit10(false);
      // The masks have their levels from the V7 views already.
      if (existing.isNull())
        table->add(level.get(), true);
    }
    catch (const OdError& e)
    {
      OdDgDgnV7ToV8Converter::warning(
          database, OdString().format(L"level %u of the attachment of \"%ls\" was left out: %ls", n,
                                      attachment.getFileName().c_str(), e.description().c_str()));
    }
  }
}
} // namespace

OdDgElementPtr odDgV7ConvertReferenceAttachment(CRecHeader* record, const OdDgElementPtr& owner, OdUInt8& fileNumber)
{
  if (!record)
    throw OdError(eInvalidInput);
  const OdUInt16 level = record->getLevel();
  if (level != kLevelAsType5 && level != kLevelAsType66)
    throw OdError(eInvalidInput);
  const I_dgReference* v7 = odIsffInterface<I_dgReference>(record);
  if (!v7)
    throw OdError(eInvalidInput);
  fileNumber = v7->getFileNumber();

  OdDgReferenceAttachmentHeaderPtr attachment = odDgNewObject<OdDgReferenceAttachmentHeader>();
  convertNames(*v7, *attachment);
  convertPlacement(*v7, *attachment);

  const Complexity_extension* complexity = odIsffComplexityOf(owner.get());
  if (!complexity)
    throw OdError_NotThatKindOfClass(owner.isNull() ? nullptr : owner->isA(), Complexity_extension::desc());
  complexity->addComponent(owner.get(), OdDgElementPtr(attachment.get()));

  convertLevelMasks(*v7, *attachment);
  // The attachment is in its owner by now: a level table that cannot be
  // had costs its overrides, not the attachment.
  try
  {
    convertLevelSymbology(*v7, *attachment);
  }
  catch (const OdError& e)
  {
    OdDgDgnV7ToV8Converter::warning(
        attachment->database(), OdString().format(L"the levels of the attachment of \"%ls\" were not converted: %ls",
                                                  attachment->getFileName().c_str(), e.description().c_str()));
  }
  return OdDgElementPtr(attachment.get());
}
