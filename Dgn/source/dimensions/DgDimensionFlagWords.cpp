// The dimension's flag word and option word, whole and switch by switch
// (the switches are listed in DgDimensionFlagWords.def).
#include "dimensions/DgDimension.h"
#include "OdError.h"

namespace
{
// The option word is the 16-bit field right after the six leading bytes of
// the fixed part.
OdUInt16 optionWordOf(const EDimension& r) { return static_cast<OdUInt16>(r.getAuxShort()); }

// One change of a word through the whole record, so that a new dimension
// gets its stored fields with its first setting. The write check comes
// before anything else, the change notice after the record took the word.
template <class Change>
void changeWord(OdDgDimension& dim, Change change)
{
  dim.assertWriteEnabled();
  EDimension r = dim.dimensionRecord();
  change(r);
  if (dim.setDimensionRecord(r) != eOk)
    throw OdError(eInvalidInput);
  dim.recordChanged();
}

void storeFlagBits(OdDgDimension& dim, OdUInt32 mask, OdUInt32 bits)
{
  changeWord(dim, [&](EDimension& r) { r.setDimFlags((r.getDimFlags() & ~mask) | (bits & mask)); });
}

void storeOptionBits(OdDgDimension& dim, OdUInt16 mask, OdUInt16 bits)
{
  changeWord(dim, [&](EDimension& r) {
    const OdUInt16 word = static_cast<OdUInt16>((optionWordOf(r) & ~mask) | (bits & mask));
    r.fixedPartForChange().auxShort = static_cast<OdInt16>(word);
  });
}
} // namespace

OdUInt32 OdDgDimension::getFlagWord() const { return dimensionRecord().getDimFlags(); }

void OdDgDimension::setFlagWord(OdUInt32 word) { storeFlagBits(*this, 0xFFFFFFFFu, word); }

OdUInt16 OdDgDimension::getOptionWord() const { return optionWordOf(dimensionRecord()); }

void OdDgDimension::setOptionWord(OdUInt16 word) { storeOptionBits(*this, 0xFFFFu, word); }

#define DG_DIM_FLAG_BIT(getter, setter, bit)                                                                          \
  bool OdDgDimension::getter() const { return ((getFlagWord() >> (bit)) & 1u) != 0; }                                \
  void OdDgDimension::setter(bool on) { storeFlagBits(*this, 1u << (bit), on ? 1u << (bit) : 0u); }
#define DG_DIM_FLAG_PAIR(getter, setter, lowBit)                                                                      \
  OdUInt32 OdDgDimension::getter() const { return (getFlagWord() >> (lowBit)) & 3u; }                                \
  void OdDgDimension::setter(OdUInt32 value) { storeFlagBits(*this, 3u << (lowBit), (value & 3u) << (lowBit)); }
#define DG_DIM_OPTION_BIT(getter, setter, bit)                                                                        \
  bool OdDgDimension::getter() const { return ((getOptionWord() >> (bit)) & 1u) != 0; }                              \
  void OdDgDimension::setter(bool on)                                                                                \
  {                                                                                                                  \
    storeOptionBits(*this, static_cast<OdUInt16>(1u << (bit)), static_cast<OdUInt16>(on ? 1u << (bit) : 0u));        \
  }
#include "dimensions/DgDimensionFlagWords.def"
