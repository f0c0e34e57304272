#include "DgElement.h"

#include <vector>

#include "DgCmColor.h"
#include "DgDatabase.h"
#include "DgLevelRecord.h"
#include "DgLevelTable.h"
#include "OdError.h"

namespace
{
// Days from the start of the Julian day count to 1970-01-01.
constexpr OdInt64 kJulianDay1970 = 2440588;
constexpr OdInt64 kSecondsPerDay = 86400;

bool inReferenceTable(const OdDgElement& level)
{
  const OdDgElementId owner = level.ownerId();
  if (owner.isNull())
    return false;
  OdDgElementPtr table = owner.openObject();
  return !table.isNull() && table->getElementType() == 96 && odDgIsReferenceLevelTable(*table);
}

// The level's fields from its record; a record too short for them (a new
// one made by its class) answers the defaults.
CDGLevel readLevel(const OdDgTableRecord& record)
{
  if (record.ownData().size() < CDGLevel::kFixedSize)
  {
    CDGLevel level;
    level.readLinkages(record, inReferenceTable(record));
    return level;
  }
  return odDgReadLevel(record, inReferenceTable(record));
}
// The texts a level keeps in string linkages, by key, as it would store
// them (empty: no linkage).
std::vector<std::pair<OdUInt32, OdString>> linkageTexts(const CDGLevel& l)
{
  return {
      {OdDgLevelKeys::kElementTrueColor,
       l.getElementColorIsTrueColor() ? CDGLevel::formatTrueColor(l.getElementTrueColor(), true) : OdString()},
      {OdDgLevelKeys::kOverrideTrueColor,
       l.getOverrideColorIsTrueColor() ? CDGLevel::formatTrueColor(l.getOverrideTrueColor(), false) : OdString()},
      {OdDgLevelKeys::kOverrideMaterial,
       CDGLevel::formatMaterial(l.getOverrideMaterialPalette(), l.getOverrideMaterialName())},
      {OdDgLevelKeys::kElementMaterial,
       CDGLevel::formatMaterial(l.getElementMaterialPalette(), l.getElementMaterialName())},
  };
}
} // namespace

OdDgLevelTableRecord::OdDgLevelTableRecord()
{
  initNewRecord(95, 1, false);
}

OdDgLevelTableRecord::~OdDgLevelTableRecord() = default;

CDGLevel& OdDgLevelTableRecord::runTimeState() const
{
  if (!m_runTime)
    m_runTime.reset(new CDGLevel());
  return *m_runTime;
}

CDGLevel OdDgLevelTableRecord::fields() const
{
  CDGLevel level = readLevel(*this);
  if (m_runTime)
  {
    level.setIsUsed(m_runTime->getIsUsed());
    level.setRunTimeSwitch2(m_runTime->getRunTimeSwitch2());
    for (OdUInt32 i = 0; i < m_runTime->getMaterialAssignmentCount(); ++i)
    {
      const std::pair<OdInt32, OdString> a = m_runTime->getMaterialAssignment(i);
      level.addMaterialAssignment(a.first, a.second);
    }
  }
  return level;
}

template <class F> void OdDgLevelTableRecord::change(F f)
{
  assertWriteEnabled();
  CDGLevel level = readLevel(*this);
  const std::vector<std::pair<OdUInt32, OdString>> textsBefore = linkageTexts(level);
  f(level);
  // Only the linkage texts that changed are written: a file's own encoding
  // of the others stays as it was. They change the linkage area only,
  // which the new own data then keeps.
  const std::vector<std::pair<OdUInt32, OdString>> textsAfter = linkageTexts(level);
  for (std::size_t i = 0; i < textsAfter.size(); ++i)
    if (textsAfter[i].second != textsBefore[i].second)
      setStringLinkageText(textsAfter[i].first, textsAfter[i].second);
  OdDgByteArray data;
  level.writeFields(data);
  replaceOwnData(data);
}

OdUInt32 OdDgLevelTableRecord::getEntryId() const
{
  return readLevel(*this).getEntryId();
}

void OdDgLevelTableRecord::setEntryId(OdUInt32 id)
{
  change([&](CDGLevel& l) { l.setEntryId(id); });
}

OdUInt32 OdDgLevelTableRecord::getNumber() const
{
  return readLevel(*this).getNumber();
}

void OdDgLevelTableRecord::setNumber(OdUInt32 number)
{
  change([&](CDGLevel& l) { l.setNumber(number); });
}

OdDgCmColor OdDgLevelTableRecord::getElementColor() const
{
  return readLevel(*this).getElementColor();
}

void OdDgLevelTableRecord::setElementColor(const OdDgCmColor& color)
{
  // The low 16 bits of the colour's index, zero-extended.
  const OdUInt32 index = static_cast<OdUInt32>(color.colorIndex()) & 0xFFFFu;
  change([&](CDGLevel& l) { l.setElementColorIndex(index); });
}

OdUInt32 OdDgLevelTableRecord::getElementColorIndex() const
{
  return readLevel(*this).getElementColorIndex();
}

void OdDgLevelTableRecord::setElementColorIndex(OdUInt32 index)
{
  change([&](CDGLevel& l) { l.setElementColorIndex(index); });
}

OdUInt32 OdDgLevelTableRecord::getElementLineStyleEntryId() const
{
  return readLevel(*this).getElementLineStyleEntryId();
}

void OdDgLevelTableRecord::setElementLineStyleEntryId(OdUInt32 style)
{
  change([&](CDGLevel& l) { l.setElementLineStyleEntryId(style); });
}

OdUInt32 OdDgLevelTableRecord::getElementLineWeight() const
{
  return readLevel(*this).getElementLineWeight();
}

void OdDgLevelTableRecord::setElementLineWeight(OdUInt32 weight)
{
  change([&](CDGLevel& l) { l.setElementLineWeight(weight); });
}

OdDgCmColor OdDgLevelTableRecord::getOverrideColor() const
{
  return readLevel(*this).getOverrideColor();
}

void OdDgLevelTableRecord::setOverrideColor(const OdDgCmColor& color)
{
  const OdUInt32 index = static_cast<OdUInt32>(color.colorIndex()) & 0xFFFFu;
  change([&](CDGLevel& l) { l.setOverrideColorIndex(index); });
}

OdUInt32 OdDgLevelTableRecord::getOverrideColorIndex() const
{
  return readLevel(*this).getOverrideColorIndex();
}

void OdDgLevelTableRecord::setOverrideColorIndex(OdUInt32 index)
{
  change([&](CDGLevel& l) { l.setOverrideColorIndex(index); });
}

OdUInt32 OdDgLevelTableRecord::getOverrideLineStyleEntryId() const
{
  return readLevel(*this).getOverrideLineStyleEntryId();
}

void OdDgLevelTableRecord::setOverrideLineStyleEntryId(OdUInt32 style)
{
  change([&](CDGLevel& l) { l.setOverrideLineStyleEntryId(style); });
}

OdUInt32 OdDgLevelTableRecord::getOverrideLineWeight() const
{
  return readLevel(*this).getOverrideLineWeight();
}

void OdDgLevelTableRecord::setOverrideLineWeight(OdUInt32 weight)
{
  change([&](CDGLevel& l) { l.setOverrideLineWeight(weight); });
}

bool OdDgLevelTableRecord::hasTimeStamp() const
{
  return readLevel(*this).hasTimeStamp();
}

OdTimeStamp OdDgLevelTableRecord::getTimeStamp() const
{
  const OdInt64 seconds = readLevel(*this).getRawTimeStamp();
  OdTimeStamp t;
  t.setJulianDate(static_cast<OdUInt32>(kJulianDay1970 + seconds / kSecondsPerDay),
                  static_cast<OdUInt32>((seconds % kSecondsPerDay) * 1000));
  return t;
}

void OdDgLevelTableRecord::setTimeStamp(bool clear, const OdTimeStamp& time)
{
  const OdInt64 seconds =
      (static_cast<OdInt64>(time.julianDay()) - kJulianDay1970) * kSecondsPerDay + time.msecsPastMidnight() / 1000;
  change([&](CDGLevel& l) { l.setTimeStampSeconds(seconds, clear); });
}

bool OdDgLevelTableRecord::getFlagWordBit(OdUInt16 mask) const
{
  return readLevel(*this).getFlag(mask);
}

void OdDgLevelTableRecord::setFlagWordBit(OdUInt16 mask, bool on)
{
  change([&](CDGLevel& l) { l.setFlag(mask, on); });
}

OdUInt16 OdDgLevelTableRecord::getFlagWord() const
{
  return readLevel(*this).getFlags();
}

bool OdDgLevelTableRecord::getUseOverrideColor() const
{
  return readLevel(*this).getUseOverrideColor();
}

void OdDgLevelTableRecord::setUseOverrideColor(bool on)
{
  change([&](CDGLevel& l) { l.setUseOverrideColor(on ? 1 : 0); });
}

bool OdDgLevelTableRecord::getUseOverrideLineStyle() const
{
  return readLevel(*this).getUseOverrideLineStyle();
}

void OdDgLevelTableRecord::setUseOverrideLineStyle(bool on)
{
  change([&](CDGLevel& l) { l.setUseOverrideLineStyle(on ? 1 : 0); });
}

bool OdDgLevelTableRecord::getUseOverrideLineWeight() const
{
  return readLevel(*this).getUseOverrideLineWeight();
}

void OdDgLevelTableRecord::setUseOverrideLineWeight(bool on)
{
  change([&](CDGLevel& l) { l.setUseOverrideLineWeight(on ? 1 : 0); });
}

bool OdDgLevelTableRecord::getUseOverrideFillColor() const
{
  return readLevel(*this).getUseOverrideFillColor();
}

void OdDgLevelTableRecord::setUseOverrideFillColor(bool on)
{
  change([&](CDGLevel& l) { l.setUseOverrideFillColor(on ? 1 : 0); });
}

bool OdDgLevelTableRecord::getIsDisplayed() const
{
  return readLevel(*this).getIsDisplayed();
}

void OdDgLevelTableRecord::setIsDisplayed(bool on)
{
  change([&](CDGLevel& l) { l.setIsDisplayed(on ? 1 : 0); });
}

bool OdDgLevelTableRecord::getIsPlotted() const
{
  return readLevel(*this).getIsPlotted();
}

void OdDgLevelTableRecord::setIsPlotted(bool on)
{
  change([&](CDGLevel& l) { l.setFlag(CDGLevel::kPlotted, on); });
}

OdUInt32 OdDgLevelTableRecord::getElementAccess() const
{
  return readLevel(*this).getElementAccess();
}

void OdDgLevelTableRecord::setElementAccess(OdUInt32 access)
{
  change([&](CDGLevel& l) { l.setElementAccess(access); });
}

OdString OdDgLevelTableRecord::getDescription() const
{
  return getStringLinkageText(OdDgLevelKeys::kDescription);
}

void OdDgLevelTableRecord::setDescription(const OdString& text)
{
  assertWriteEnabled();
  setStringLinkageText(OdDgLevelKeys::kDescription, text);
}

OdUInt32 OdDgLevelTableRecord::getTransparency() const
{
  return readLevel(*this).getTransparency();
}

void OdDgLevelTableRecord::setTransparency(OdUInt32 value)
{
  change([&](CDGLevel& l) { l.setTransparency(value); });
}

bool OdDgLevelTableRecord::hasTransparency() const
{
  return readLevel(*this).hasTransparency();
}

OdInt32 OdDgLevelTableRecord::getPriority() const
{
  return readLevel(*this).getPriority();
}

void OdDgLevelTableRecord::setPriority(OdInt32 priority)
{
  change([&](CDGLevel& l) { l.setPriority(priority); });
}

OdString OdDgLevelTableRecord::getOverrideMaterialName() const
{
  return readLevel(*this).getOverrideMaterialName();
}

void OdDgLevelTableRecord::setOverrideMaterialName(const OdString& name)
{
  change([&](CDGLevel& l) { l.setOverrideMaterialName(name); });
}

OdString OdDgLevelTableRecord::getOverrideMaterialPalette() const
{
  return readLevel(*this).getOverrideMaterialPalette();
}

void OdDgLevelTableRecord::setOverrideMaterialPalette(const OdString& palette)
{
  change([&](CDGLevel& l) { l.setOverrideMaterialPalette(palette); });
}

OdString OdDgLevelTableRecord::getElementMaterialName() const
{
  return readLevel(*this).getElementMaterialName();
}

void OdDgLevelTableRecord::setElementMaterialName(const OdString& name)
{
  change([&](CDGLevel& l) { l.setElementMaterialName(name); });
}

OdString OdDgLevelTableRecord::getElementMaterialPalette() const
{
  return readLevel(*this).getElementMaterialPalette();
}

void OdDgLevelTableRecord::setElementMaterialPalette(const OdString& palette)
{
  change([&](CDGLevel& l) { l.setElementMaterialPalette(palette); });
}

OdUInt32 OdDgLevelTableRecord::getMaterialAssignmentCount() const
{
  return m_runTime ? m_runTime->getMaterialAssignmentCount() : 0;
}

std::pair<OdInt32, OdString> OdDgLevelTableRecord::getMaterialAssignment(OdUInt32 index) const
{
  return runTimeState().getMaterialAssignment(index);
}

void OdDgLevelTableRecord::setMaterialAssignment(OdUInt32 index, const std::pair<OdInt32, OdString>& assignment)
{
  assertWriteEnabled();
  runTimeState().setMaterialAssignment(index, assignment.first, assignment.second);
}

void OdDgLevelTableRecord::addMaterialAssignment(const std::pair<OdInt32, OdString>& assignment)
{
  assertWriteEnabled();
  runTimeState().addMaterialAssignment(assignment.first, assignment.second);
}

void OdDgLevelTableRecord::removeMaterialAssignment(OdUInt32 index)
{
  assertWriteEnabled();
  runTimeState().removeMaterialAssignment(index);
}

bool OdDgLevelTableRecord::getOverrideColorIsTrueColor() const
{
  return readLevel(*this).getOverrideColorIsTrueColor();
}

OdDgCmColor OdDgLevelTableRecord::getOverrideTrueColor() const
{
  return readLevel(*this).getOverrideTrueColor();
}

bool OdDgLevelTableRecord::getIsUsed() const
{
  return m_runTime && m_runTime->getIsUsed();
}

void OdDgLevelTableRecord::setIsUsed(bool used)
{
  runTimeState().setIsUsed(used);
}

OdUInt32 OdDgLevelTableRecord::layerFlags(OdUInt32 flags) const
{
  // The host's show-every-level option is not offered here; it only ever
  // takes frozen and off away again.
  return fields().layerFlags(flags, false);
}

OdResult OdDgLevelTableRecord::subErase(bool erasing)
{
  const OdResult allowed = odDgCheckLevelErase(*this, erasing);
  if (allowed != eOk)
    return allowed;
  return OdDgTableRecord::subErase(erasing);
}

void OdDgLevelTableRecord::copyRunTimeStateTo(const OdDgElementPtr& clone) const
{
  if (clone.isNull() || !m_runTime || m_runTime->getMaterialAssignmentCount() == 0 ||
      !clone->isKindOf(OdDgLevelTableRecord::desc()))
    return;
  OdDgLevelTableRecord& level = static_cast<OdDgLevelTableRecord&>(*clone);
  for (OdUInt32 i = 0; i < m_runTime->getMaterialAssignmentCount(); ++i)
  {
    const std::pair<OdInt32, OdString> a = m_runTime->getMaterialAssignment(i);
    level.runTimeState().addMaterialAssignment(a.first, a.second);
  }
}

OdDgElementPtr OdDgLevelTableRecord::subDeepClone(OdDgCloneIdMap& map) const
{
  OdDgElementPtr clone = OdDgTableRecord::subDeepClone(map);
  copyRunTimeStateTo(clone);
  return clone;
}

OdDgElementPtr OdDgLevelTableRecord::subWblockClone(OdDgCloneIdMap& map) const
{
  OdDgElementPtr clone = OdDgTableRecord::subWblockClone(map);
  copyRunTimeStateTo(clone);
  return clone;
}

// ---------------------------------------------------------------------------
// Level table

OdDgLevelTable::OdDgLevelTable()
{
  initNewRecord(96, 1, false);
}

OdDgElementId OdDgLevelTable::getAt(const OdString& name, bool includeErased) const
{
  return odDgLevelTableGetAt(this, name, includeErased);
}

OdDgElementId OdDgLevelTable::getAt(OdUInt32 entryId, bool includeErased) const
{
  return odDgLevelTableGetAtEntryId(this, entryId, includeErased);
}

OdDgElementId OdDgLevelTable::getAtNumber(OdUInt32 number) const
{
  return odDgLevelTableGetAtNumber(this, number);
}

OdUInt32 OdDgLevelTable::getLevelCount() const
{
  return odDgLevelTableLevelCount(this);
}

OdDgElementId OdDgLevelTable::add(OdDgLevelTableRecord* level)
{
  assertWriteEnabled();
  return odDgLevelTableAdd(this, level);
}

bool OdDgLevelTable::isReferenceTable() const
{
  return odDgIsReferenceLevelTable(*this);
}
