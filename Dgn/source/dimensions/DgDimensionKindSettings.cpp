// The settings of the dimension kinds that live outside the template word:
// the ordinate values and the note and label line settings, kept in the
// dimension's info linkage and its 16-bit option word.
//
// Where they lie in the info linkage:
//   signed value           flag word A bit 1
//   free text location     flag word B bit 18
//   start value            double 4 (storage units; present with A bit 0)
//   note scale factor      double 18 (the record's info value 5)
//   note terminator        word B code in bits 0-2
//   note elbow mode        word B code in bits 3-4
//   first, second attachment  word B fields at bits 7 and 11
//   auxiliary value        word B field at bit 16
//   curved leader          flag word B bit 22
//   text placement 4-10    word B field at bit 23
//   label line mode        word C code in bits 0-2
//   elbow length, text gap, second gap  doubles 7, 8 and 9
// and in the option word: bit 5 set when the note has no elbow, bits 7-9
// the text placement code + 1.
#include "dimensions/DgDimension.h"

#include <cmath>

#include "OdByteWriter.h"

namespace
{
constexpr double kUorsPerUnitWithoutModel = 1e10;
constexpr std::size_t kOptionWordAt = 34;
constexpr OdUInt16 kNoElbowBit = 1u << 5;
constexpr int kPlacementShift = 7;
constexpr OdUInt16 kPlacementMask = 7u << kPlacementShift;

using InfoPtr = OdSmartPtr<OdDgDimensionInfoLinkageImpl>;

const OdDgModel* rootModel(const OdDgDimension& dim, OdDgElementPtr& holder)
{
  const OdDgElementId id = dim.getRootModelId();
  if (id.isNull())
    return nullptr;
  holder = id.openObject();
  return holder.isNull() ? nullptr : dynamic_cast<const OdDgModel*>(holder.get());
}

// The record's info linkage after `change` ran on a copy of it (made
// empty when the record has none). The copy replaces the record's whole,
// so that a value the change took away goes from the record as well.
template <class Change>
void changeInfo(EDimension& record, Change change)
{
  InfoPtr info = record.getInfoLinkage(true);
  change(*info);
  record.setInfoLinkage(nullptr);
  record.setInfoLinkage(info.get());
}

// A word B field read through the linkage's own getter, or `absent`
// while the record has no linkage or the word holds no value there.
template <class Get>
int wordBField(const EDimension& record, OdUInt32 mask, int absent, Get get)
{
  const InfoPtr info = record.getInfoLinkage(false);
  if (info.isNull() || !info->hasValue10() || (info->getFlagsB() & mask) == 0)
    return absent;
  return get(*info);
}
} // namespace

// --- OdDgDimension ------------------------------------------------------------

void OdDgDimension::sendKindChangeNotice()
{
  setModified(true);
  clearMeasuredTexts();
}

bool OdDgDimension::getOrdinateSetting(OrdinateSetting setting) const
{
  return setting == kSignedValue ? m_record->getInfoFlagA1() : m_record->getInfoFlagB18();
}

void OdDgDimension::setOrdinateSetting(OrdinateSetting setting, bool on)
{
  if (setting == kSignedValue)
    m_record->setInfoFlagA1(on);
  else
    m_record->setInfoFlagB18(on);
  m_record->setProxyCellValid(false);
}

double OdDgDimension::getOrdinateValue() const
{
  const InfoPtr info = m_record->getInfoLinkage(false);
  // The value counts only with flag word A's bit 0, which its setter keeps.
  if (info.isNull() || !info->hasValue4() || !info->hasValue5() || !(info->getFlagsA() & 1u))
    return 0.0;
  OdDgElementPtr holder;
  if (const OdDgModel* model = rootModel(*this, holder))
    return model->convertUORsToWorkingUnits(info->getValue4());
  return info->getValue4() / kUorsPerUnitWithoutModel;
}

void OdDgDimension::setOrdinateValue(double value)
{
  OdDgElementPtr holder;
  const OdDgModel* model = rootModel(*this, holder);
  const double uors = model ? model->convertWorkingUnitsToUORs(value) : value * kUorsPerUnitWithoutModel;
  changeInfo(*m_record, [uors](OdDgDimensionInfoLinkageImpl& info) { info.setValue4(uors); });
  m_record->setProxyCellValid(false);
}

double OdDgDimension::getInfoDistance() const
{
  const InfoPtr info = m_record->getInfoLinkage(false);
  if (info.isNull() || !info->getFlagC5() || !info->hasValue16())
    return 0.0;
  OdDgElementPtr holder;
  if (const OdDgModel* model = rootModel(*this, holder))
    return model->convertUORsToWorkingUnits(info->getValue16());
  return info->getValue16() / kUorsPerUnitWithoutModel;
}

void OdDgDimension::setInfoDistance(double value)
{
  OdDgElementPtr holder;
  const OdDgModel* model = rootModel(*this, holder);
  const double uors = model ? model->convertWorkingUnitsToUORs(value) : value * kUorsPerUnitWithoutModel;
  const bool held = std::fabs(uors) > 1e-10;
  // A distance of nothing makes no linkage of its own.
  if (held || !m_record->getInfoLinkage(false).isNull())
    changeInfo(*m_record, [uors, held](OdDgDimensionInfoLinkageImpl& info) {
      info.setValue16(uors);
      info.setHasValue16(held);
    });
  m_record->setProxyCellValid(false);
}

OdUInt16 OdDgDimension::getKindOptionWord() const
{
  return static_cast<OdUInt16>(dimensionRecord().fixedPart().auxShort);
}

void OdDgDimension::setKindOptionWord(OdUInt16 word)
{
  const bool proxyCellValid = m_record->isProxyCellValid();
  m_record->fixedPartForChange().auxShort = static_cast<OdInt16>(word);
  m_record->setProxyCellValid(proxyCellValid);
  // Stored fields keep the word in place, as the other field setters do.
  if (holdsFixedPart())
  {
    OdUInt8 bytes[2];
    OdByteWriter(bytes, sizeof bytes).u16At(0, word);
    patchRecord(fixedFieldOffset(kOptionWordAt), bytes, sizeof bytes);
  }
}

void OdDgDimension::initKindSettings()
{
  if (m_record->getDimensionType() != 16)
    return;
  // An ordinate dimension has its info linkage from the start: its start
  // value 0.0, both ordinate flags clear.
  changeInfo(*m_record, [](OdDgDimensionInfoLinkageImpl& info) {
    info.setValue4(0.0);
    info.setFlagB18(false);
    info.setFlagA1(false);
  });
  m_record->setProxyCellValid(false);
}

// --- Notes --------------------------------------------------------------------

namespace
{
OdDgDimension& dimensionOf(OdDgDimTool* tool)
{
  OdDgDimension* dim = dynamic_cast<OdDgDimension*>(tool);
  if (!dim)
    throw OdError(eNotThatKindOfClass);
  return *dim;
}

const OdDgDimension& dimensionOf(const OdDgDimTool* tool)
{
  const OdDgDimension* dim = dynamic_cast<const OdDgDimension*>(tool);
  if (!dim)
    throw OdError(eNotThatKindOfClass);
  return *dim;
}

// A setting of the info linkage: the record changes, the proxy cell goes
// stale whether or not the value was taken, and the change notice follows
// where the setting sends one.
template <class Change>
void changeNoteInfo(OdDgDimension& dim, bool taken, bool notice, Change change)
{
  EDimension& record = dim.kindRecordOfTool();
  if (taken)
    changeInfo(record, change);
  record.setProxyCellValid(false);
  if (notice)
    dim.sendKindChangeNotice();
}

constexpr OdUInt32 kWordBTerminator = 7u;
constexpr OdUInt32 kWordBElbowMode = 0x18u;
constexpr OdUInt32 kWordBFirstAttachment = 0xFu << 7;
constexpr OdUInt32 kWordBSecondAttachment = 0xFu << 11;
constexpr OdUInt32 kWordBAuxiliary = 3u << 16;
constexpr OdUInt32 kWordBPlacement = 7u << 23;
} // namespace

double OdDgDimToolNote::getNoteScaleFactor() const
{
  return dimensionOf(this).kindRecordOfTool().getInfoValue5();
}

void OdDgDimToolNote::setNoteScaleFactor(double scale)
{
  OdDgDimension& dim = dimensionOf(this);
  // The record's value setter ignores a scale not above 0.
  dim.kindRecordOfTool().setInfoValue5(scale);
  dim.sendKindChangeNotice();
}

OdUInt32 OdDgDimToolNote::getNoteTerminator() const
{
  const InfoPtr info = dimensionOf(this).kindRecordOfTool().getInfoLinkage(false);
  return info.isNull() ? 1u : static_cast<OdUInt32>(info->getFieldB0());
}

void OdDgDimToolNote::setNoteTerminator(OdUInt32 terminator)
{
  changeNoteInfo(dimensionOf(this), terminator <= 5, true,
                 [terminator](OdDgDimensionInfoLinkageImpl& info) { info.setFieldB0(static_cast<int>(terminator)); });
}

OdUInt32 OdDgDimToolNote::getNoteElbowMode() const
{
  const InfoPtr info = dimensionOf(this).kindRecordOfTool().getInfoLinkage(false);
  if (info.isNull() || !info->hasValue10())
    return 2u;
  // Word B is shared with the other note settings, so its presence alone
  // does not say that a mode was stored. A mode shows in bits 3 and 4;
  // clear bits count as mode 0 only in a word that holds nothing else,
  // the form a lone stored mode 0 has always had.
  if ((info->getFlagsB() & kWordBElbowMode) == 0)
    return info->getFlagsB() == 0 ? 0u : 2u;
  return static_cast<OdUInt32>(info->getFieldB3());
}

void OdDgDimToolNote::setNoteElbowMode(OdUInt32 mode)
{
  changeNoteInfo(dimensionOf(this), mode <= 1, true, [mode](OdDgDimensionInfoLinkageImpl& info) {
    // Mode 0 is kept as both bits set, which the linkage reads as 0 too:
    // clear bits beside another setting of word B mean no mode at all.
    if (mode == 0)
      info.setFlagsB((info.getFlagsB() & ~kWordBElbowMode) | kWordBElbowMode);
    else
      info.setFieldB3(static_cast<int>(mode));
    info.setHasValue10(true);
  });
}

bool OdDgDimToolNote::getNoteCurvedLeaderFlag() const
{
  const InfoPtr info = dimensionOf(this).kindRecordOfTool().getInfoLinkage(false);
  return !info.isNull() && info->getFlagB22();
}

void OdDgDimToolNote::setNoteCurvedLeaderFlag(bool on)
{
  OdDgDimension& dim = dimensionOf(this);
  // Clearing the flag on a dimension without the linkage is what the
  // absent linkage means already.
  const bool store = on || dim.kindRecordOfTool().hasInfoLinkage();
  changeNoteInfo(dim, store, true, [on](OdDgDimensionInfoLinkageImpl& info) { info.setFlagB22(on); });
}

namespace
{
bool noteDistance(const OdDgDimension& dim, int index, double& value)
{
  const InfoPtr info = dim.kindRecordOfTool().getInfoLinkage(false);
  if (info.isNull())
    return false;
  const bool present = index == 7 ? info->hasValue7() : index == 8 ? info->hasValue8() : info->hasValue9();
  if (!present)
    return false;
  value = index == 7 ? info->getValue7() : index == 8 ? info->getValue8() : info->getValue9();
  return true;
}

void setNoteDistance(OdDgDimension& dim, int index, double value)
{
  changeNoteInfo(dim, std::isfinite(value), false, [index, value](OdDgDimensionInfoLinkageImpl& info) {
    if (index == 7)
      info.setValue7(value);
    else if (index == 8)
      info.setValue8(value);
    else
      info.setValue9(value);
  });
}
} // namespace

bool OdDgDimToolNote::getNoteElbowLength(double& value) const
{
  return noteDistance(dimensionOf(this), 7, value);
}

void OdDgDimToolNote::setNoteElbowLength(double value)
{
  setNoteDistance(dimensionOf(this), 7, value);
}

bool OdDgDimToolNote::getNoteTextGap(double& value) const
{
  return noteDistance(dimensionOf(this), 8, value);
}

void OdDgDimToolNote::setNoteTextGap(double value)
{
  setNoteDistance(dimensionOf(this), 8, value);
}

bool OdDgDimToolNote::getNoteSecondGap(double& value) const
{
  return noteDistance(dimensionOf(this), 9, value);
}

void OdDgDimToolNote::setNoteSecondGap(double value)
{
  setNoteDistance(dimensionOf(this), 9, value);
}

OdUInt32 OdDgDimToolNote::getNoteTextPlacement() const
{
  const OdDgDimension& dim = dimensionOf(this);
  const int linked = wordBField(dim.kindRecordOfTool(), kWordBPlacement, 0,
                                [](const OdDgDimensionInfoLinkageImpl& info) { return info.getFieldB23(); });
  if (linked >= 4 && linked <= 10)
    return static_cast<OdUInt32>(linked);
  const OdUInt32 stored = (dim.getKindOptionWord() & kPlacementMask) >> kPlacementShift;
  return stored >= 2 && stored <= 4 ? stored - 1 : 0u;
}

void OdDgDimToolNote::setNoteTextPlacement(OdUInt32 placement)
{
  OdDgDimension& dim = dimensionOf(this);
  const OdUInt32 stored = placement >= 3 ? 4u : placement + 1;
  const OdUInt16 word = dim.getKindOptionWord();
  dim.setKindOptionWord(static_cast<OdUInt16>((word & ~kPlacementMask) | (stored << kPlacementShift)));
  // The linkage holds the codes the three bits cannot; a linkage that
  // holds one already forgets it for a smaller code.
  EDimension& record = dim.kindRecordOfTool();
  if (placement >= 4 && placement <= 10)
    changeInfo(record, [placement](OdDgDimensionInfoLinkageImpl& info) { info.setFieldB23(static_cast<int>(placement)); });
  else if (record.hasInfoLinkage())
    changeInfo(record, [](OdDgDimensionInfoLinkageImpl& info) { info.setFieldB23(0); });
}

namespace
{
// Attachments keep code + 1 in four bits, 0 standing for none stored.
OdUInt32 noteAttachment(const OdDgDimension& dim, OdUInt32 mask, bool first)
{
  return static_cast<OdUInt32>(wordBField(dim.kindRecordOfTool(), mask, 2, [first](const OdDgDimensionInfoLinkageImpl& info) {
    return first ? info.getFieldB7() : info.getFieldB11();
  }));
}
} // namespace

OdUInt32 OdDgDimToolNote::getNoteFirstAttachment() const
{
  return noteAttachment(dimensionOf(this), kWordBFirstAttachment, true);
}

void OdDgDimToolNote::setNoteFirstAttachment(OdUInt32 attachment)
{
  changeNoteInfo(dimensionOf(this), attachment <= 7, false,
                 [attachment](OdDgDimensionInfoLinkageImpl& info) { info.setFieldB7(static_cast<int>(attachment)); });
}

OdUInt32 OdDgDimToolNote::getNoteSecondAttachment() const
{
  return noteAttachment(dimensionOf(this), kWordBSecondAttachment, false);
}

void OdDgDimToolNote::setNoteSecondAttachment(OdUInt32 attachment)
{
  changeNoteInfo(dimensionOf(this), attachment <= 7, false,
                 [attachment](OdDgDimensionInfoLinkageImpl& info) { info.setFieldB11(static_cast<int>(attachment)); });
}

OdUInt32 OdDgDimToolNote::getNoteAuxiliaryValue() const
{
  return static_cast<OdUInt32>(wordBField(dimensionOf(this).kindRecordOfTool(), kWordBAuxiliary, 0,
                                          [](const OdDgDimensionInfoLinkageImpl& info) { return info.getFieldB16(); }));
}

void OdDgDimToolNote::setNoteAuxiliaryValue(OdUInt32 value)
{
  changeNoteInfo(dimensionOf(this), value <= 3, false,
                 [value](OdDgDimensionInfoLinkageImpl& info) { info.setFieldB16(static_cast<int>(value)); });
}

bool OdDgDimToolNote::getNoteElbowFlag() const
{
  return (dimensionOf(this).getKindOptionWord() & kNoElbowBit) == 0;
}

void OdDgDimToolNote::setNoteElbowFlag(bool on)
{
  OdDgDimension& dim = dimensionOf(this);
  const OdUInt16 word = dim.getKindOptionWord();
  dim.setKindOptionWord(static_cast<OdUInt16>(on ? (word & ~kNoElbowBit) : (word | kNoElbowBit)));
}

// --- Label lines --------------------------------------------------------------

OdUInt32 OdDgDimToolLabelLine::getLabelLineMode() const
{
  const InfoPtr info = dimensionOf(this).kindRecordOfTool().getInfoLinkage(false);
  return info.isNull() || !info->hasValue19() ? 0u : static_cast<OdUInt32>(info->getFieldC0());
}

void OdDgDimToolLabelLine::setLabelLineMode(OdUInt32 mode)
{
  changeNoteInfo(dimensionOf(this), mode <= 7, false,
                 [mode](OdDgDimensionInfoLinkageImpl& info) { info.setFieldC0(static_cast<int>(mode)); });
}
