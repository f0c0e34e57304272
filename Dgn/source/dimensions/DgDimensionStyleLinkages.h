// Two linkages that ride on dimensions without being dimension linkages:
// the text style data linkage (0x5801: a text style's values, each guarded
// by a bit of a presence mask) and the note linkage (0x562E: a fixed
// 32-byte marker tagged "Note").
#pragma once

#include "linkages/DgLinkageKinds.h"

class OdDgDatabase;
class OdDgTextStyleTableRecord;

class OdDgDimensionTextStyleDataLinkageImpl : public OdDgTypedLinkage<OdDgDimensionTextStyleDataLinkage>
{
public:
  static constexpr int kValueCount = 30;

  OdDgDimensionTextStyleDataLinkageImpl();
  static OdSmartPtr<OdDgDimensionTextStyleDataLinkageImpl> createObject();
  static OdSmartPtr<OdDgDimensionTextStyleDataLinkageImpl> cast(const OdRxObject* o);

  bool hasValues() const { return m_mask != 0; }
  OdUInt32 getMask() const { return m_mask; }
  bool hasValue(int k) const { return k >= 0 && k < kValueCount && ((m_mask >> k) & 1u); }
  void setHasValue(int k, bool on);
  // The stored width of value k in bytes (2, 4, 8 or 16).
  static std::size_t valueWidth(int k);
  // Whether value k is one or two doubles.
  static bool isDouble(int k);
  // Integer values (0, 1, 11-18, 20-29; 28 is 64-bit): the value as held.
  OdUInt64 getInt(int k) const;
  void setInt(int k, OdUInt64 v);
  // Double values (2-10, 19); `which` picks the second of a pair.
  double getDouble(int k, int which = 0) const;
  void setDouble(int k, double v, int which = 0);

  // A text style record named "DimensionTextStyle" holding every value,
  // present or not (no parent, entry id 0, a zero width factor read as 1),
  // bound to `database` but not added to its table.
  // OdError(eNotInitializedYet) while the record class is not registered.
  OdSmartPtr<OdDgTextStyleTableRecord> createTextStyle(OdDgDatabase* database) const;
  // Starts again from a new linkage's values and takes the style's
  // effective values that are set (non-zero, doubles beyond 1e-10). The
  // dimension form leaves out the font, the width and height, the width
  // factor, the parent, the override flags, the text colour and flag bits
  // 0 and 10; the plain form takes them, the width factor always. A null
  // style changes nothing.
  void setFromTextStyle(const OdDgTextStyleTableRecord* style, bool dimensionForm);
  // Every value back to a new linkage's, no value present.
  void resetValues();
  // Every value and the whole mask (bits that name no value too) of another.
  void copyValuesFrom(const OdDgDimensionTextStyleDataLinkageImpl& other);

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  void check(int k) const;
  OdUInt32 m_mask = 0;
  OdUInt64 m_int[kValueCount] = {};
  double m_double[kValueCount][2] = {};
};

class OdDgNoteLinkageImpl : public OdDgTypedLinkage<OdDgNoteLinkage>
{
public:
  OdDgNoteLinkageImpl();
  static OdSmartPtr<OdDgNoteLinkageImpl> createObject();
  static OdSmartPtr<OdDgNoteLinkageImpl> cast(const OdRxObject* o);

  // The whole linkage (header included) as raw bytes: false, with the
  // note unchanged, for bytes that are no note.
  bool setData(const OdDgLinkageBytes& raw) { return setFromRawData(raw.data(), raw.size()); }

  OdInt32 getFirstWord() const { return m_first; }
  OdUInt32 getWord(int i) const;
  void setWord(int i, OdUInt32 v);

protected:
  bool readFields(const OdUInt8* data, std::size_t size, std::size_t& used) override;
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  OdInt32 m_first = 4;
  OdUInt8 m_tag[4] = {'N', 'o', 't', 'e'};
  OdUInt32 m_words[5] = {0, 0x0020F1A8, 0x501EDA79, 0x001EEC30, 0};
};

OdDgAttributeLinkagePtr createDimensionTextStyleDataLinkageFromRaw(OdUInt16 id, const OdUInt8* bytes, std::size_t size);
OdDgAttributeLinkagePtr createNoteLinkageFromRaw(OdUInt16 id, const OdUInt8* bytes, std::size_t size);
