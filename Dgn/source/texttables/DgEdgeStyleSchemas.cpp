// The fill, symbology and edge-run schemas of a text table: their fields
// in item order and how each forms and reads its null-flags word.
#include "texttables/DgTableEntrySchema.h"
#include "texttables/DgTableSchemas.h"
#include "OdError.h"

namespace
{
const OdDgMemberSchemaField kFillFields[2] = {{L"Key", 5}, {L"Color", 5}};
const OdDgMemberSchemaField kSymbologyFields[5] = {
  {L"Key", 5}, {L"Visible", 2}, {L"Color", 5}, {L"LineStyle", 5}, {L"Weight", 5}};
const OdDgMemberSchemaField kEdgeRunFields[5] = {
  {L"HostType", 5}, {L"Host", 5}, {L"Start", 5}, {L"Span", 5}, {L"SymbKey", 5}};
const OdDgMemberSchemaShape kFillShape = {L"Fill", kFillFields, 2, false};
const OdDgMemberSchemaShape kSymbologyShape = {L"Symbology", kSymbologyFields, 5, false};
const OdDgMemberSchemaShape kEdgeRunShape = {L"EdgeRun", kEdgeRunFields, 5, false};

const OdInt32 kFillDefaults[2] = {1, 0};
// Host type, row index, column index, span, symbology key.
const OdInt32 kEdgeRunDefaults[5] = {0, 0, 0, 1, 0};

// Null-flags bits of the symbology's colour, line style and weight (their
// positions in item order) and of the edge run's host and symbology key.
const OdUInt32 kColorBit = 1u << 2;
const OdUInt32 kLineStyleBit = 1u << 3;
const OdUInt32 kWeightBit = 1u << 4;
const OdUInt32 kHostBit = 1u << 1;
const OdUInt32 kSymbKeyBit = 1u << 4;
const OdUInt32 kEdgeRunWordBase = 0xFFFFFFE0u;

OdUInt32 withBit(OdUInt32 word, OdUInt32 bit, bool on) { return on ? (word | bit) : (word & ~bit); }
} // namespace

class OdDgFillTableElementSchemaImpl : public OdDgIntEntrySchemaOver<OdDgFillTableElementSchema, 2>
{
public:
  OdDgFillTableElementSchemaImpl() : OdDgIntEntrySchemaOver(4, kFillShape, 0xFFFFFFFCu, kFillDefaults) {}

  OdInt32 getKey() const override { return m_values[0]; }
  void setKey(OdInt32 v) override { m_values[0] = v; }
  OdInt32 getColor() const override { return m_values[1]; }
  void setColor(OdInt32 v) override { m_values[1] = v; }
};

class OdDgSymbologyTableElementSchemaImpl : public OdDgTableEntrySchemaOver<OdDgSymbologyTableElementSchema>
{
public:
  OdDgSymbologyTableElementSchemaImpl() : OdDgTableEntrySchemaOver(7, kSymbologyShape, 0xFFFFFFE0u) {}

  OdInt32 getKey() const override { return m_key; }
  void setKey(OdInt32 v) override { m_key = v; }
  OdInt32 getColor() const override { return m_color; }
  void setColor(OdInt32 v) override { m_color = v; }
  OdInt32 getWeight() const override { return m_weight; }
  void setWeight(OdInt32 v) override { m_weight = v; }
  OdInt32 getLineStyle() const override { return m_lineStyle; }
  void setLineStyle(OdInt32 v) override { m_lineStyle = v; }
  bool getVisible() const override { return m_visible; }
  void setVisible(bool v) override { m_visible = v; }
  bool getColorAbsent() const override { return m_colorAbsent; }
  void setColorAbsent(bool v) override { m_colorAbsent = v; }
  bool getWeightAbsent() const override { return m_weightAbsent; }
  void setWeightAbsent(bool v) override { m_weightAbsent = v; }
  bool getLineStyleAbsent() const override { return m_lineStyleAbsent; }
  void setLineStyleAbsent(bool v) override { m_lineStyleAbsent = v; }

protected:
  // The held word with the three absent flags in their bits; the values
  // still travel, the bits say the entry does not set them.
  OdUInt32 writtenNullFlags() const override
  {
    OdUInt32 word = withBit(m_flags, kColorBit, m_colorAbsent);
    word = withBit(word, kLineStyleBit, m_lineStyleAbsent);
    return withBit(word, kWeightBit, m_weightAbsent);
  }
  OdUInt32 handedNullFlags() const override { return writtenNullFlags(); }
  void takeNullFlags(OdUInt32 word, bool) override
  {
    m_flags = word;
    m_colorAbsent = (word & kColorBit) != 0;
    m_lineStyleAbsent = (word & kLineStyleBit) != 0;
    m_weightAbsent = (word & kWeightBit) != 0;
  }

  OdDgSchemaValue valueAt(OdUInt32 i) const override
  {
    switch (i)
    {
    case 0: return OdDgSchemaValue(key(i), m_key);
    case 1: return OdDgSchemaValue(key(i), m_visible);
    case 2: return OdDgSchemaValue(key(i), m_color);
    case 3: return OdDgSchemaValue(key(i), m_lineStyle);
    default: return OdDgSchemaValue(key(i), m_weight);
    }
  }

  void takeValueAt(OdUInt32 i, const OdDgSchemaValue& v) override
  {
    switch (i)
    {
    case 0: m_key = v.getInt32(); break;
    case 1: m_visible = v.getBool(); break;
    case 2: m_color = v.getInt32(); break;
    case 3: m_lineStyle = v.getInt32(); break;
    default: m_weight = v.getInt32(); break;
    }
  }

private:
  OdInt32 m_key = 0;
  OdInt32 m_color = 0;
  OdInt32 m_lineStyle = 0;
  OdInt32 m_weight = 0;
  bool m_visible = true;
  bool m_colorAbsent = false;
  bool m_weightAbsent = false;
  bool m_lineStyleAbsent = false;
};

// The run keeps its row and column; "Host" and "Start" are the one or the
// other by the host type, which comes first in both stored forms.
class OdDgEdgeRunTableElementSchemaImpl : public OdDgIntEntrySchemaOver<OdDgEdgeRunTableElementSchema, 5>
{
  enum
  {
    kHostType,
    kRow,
    kColumn,
    kSpan,
    kSymbKey
  };

public:
  OdDgEdgeRunTableElementSchemaImpl() : OdDgIntEntrySchemaOver(3, kEdgeRunShape, 0, kEdgeRunDefaults) {}

  // The word of the two absent flags; the run holds no other.
  OdUInt32 getNullFlags() const override
  {
    return withBit(withBit(kEdgeRunWordBase, kHostBit, m_hostAbsent), kSymbKeyBit, m_symbKeyAbsent);
  }
  void setNullFlags(OdUInt32 flags) override
  {
    Base::setNullFlags(flags);
    takeNullFlags(flags, false);
  }

  HostType getHostType() const override { return static_cast<HostType>(m_values[kHostType]); }
  void setHostType(const HostType& type) override { m_values[kHostType] = type; }
  OdInt32 getRowIndex() const override { return m_values[kRow]; }
  void setRowIndex(OdInt32 v) override { m_values[kRow] = v; }
  OdInt32 getColIndex() const override { return m_values[kColumn]; }
  void setColIndex(OdInt32 v) override { m_values[kColumn] = v; }
  OdInt32 getSpan() const override { return m_values[kSpan]; }
  void setSpan(OdInt32 v) override { m_values[kSpan] = v; }
  OdInt32 getSymbKey() const override { return m_values[kSymbKey]; }
  void setSymbKey(OdInt32 v) override { m_values[kSymbKey] = v; }
  bool getSymbKeyAbsent() const override { return m_symbKeyAbsent; }
  void setSymbKeyAbsent(bool v) override { m_symbKeyAbsent = v; }
  bool getHostAbsent() const override { return m_hostAbsent; }
  void setHostAbsent(bool v) override { m_hostAbsent = v; }

protected:
  // Only the four words the runs are written with mean anything; any other
  // word clears both flags.
  void takeNullFlags(OdUInt32 word, bool) override
  {
    m_hostAbsent = word == 0xFFFFFFF2u || word == 0xFFFFFFE2u;
    m_symbKeyAbsent = word == 0xFFFFFFF2u || word == 0xFFFFFFF0u;
  }

  // Host types 1 and 3 lie on a column's line.
  bool onColumnLine() const { return (m_values[kHostType] & ~2) == 1; }

  // Item i's member: "Host" and "Start" swap on a column's line.
  OdUInt32 memberOf(OdUInt32 i) const
  {
    if (i == 1)
      return onColumnLine() ? kColumn : kRow;
    if (i == 2)
      return onColumnLine() ? kRow : kColumn;
    return i;
  }

  OdDgSchemaValue valueAt(OdUInt32 i) const override { return OdDgSchemaValue(key(i), m_values[memberOf(i)]); }
  void takeValueAt(OdUInt32 i, const OdDgSchemaValue& v) override { m_values[memberOf(i)] = v.getInt32(); }

  // A record cut or damaged after its head gives a fresh run, not an error:
  // the table keeps loading the runs that are whole.
  void readFixedValues(OdByteReader& r) override
  {
    try
    {
      OdDgIntEntrySchemaOver::readFixedValues(r);
    }
    catch (const OdError&)
    {
      for (int i = 0; i < 5; ++i)
        m_values[i] = kEdgeRunDefaults[i];
      m_hostAbsent = false;
      m_symbKeyAbsent = false;
    }
  }

private:
  bool m_symbKeyAbsent = false;
  bool m_hostAbsent = false;
};

RX_CONS_DEFINE_MEMBERS(OdDgFillTableElementSchema, OdDgPrototypeBasedElementSchema, OdDgFillTableElementSchemaImpl)
RX_CONS_DEFINE_MEMBERS(OdDgSymbologyTableElementSchema, OdDgPrototypeBasedElementSchema,
                       OdDgSymbologyTableElementSchemaImpl)
RX_CONS_DEFINE_MEMBERS(OdDgEdgeRunTableElementSchema, OdDgPrototypeBasedElementSchema,
                       OdDgEdgeRunTableElementSchemaImpl)
