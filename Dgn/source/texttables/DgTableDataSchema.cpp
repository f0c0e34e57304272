// The table data schema: its members, the fixed layout of its record, the
// named values of the generic road and the null-flags word between them.
#include <cmath>
#include <cstring>
#include <vector>

#include "texttables/DgMemberSchema.h"
#include "texttables/DgTableSchemas.h"
#include "extensions/DgXAttributeBytes.h"
#include "OdError.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;

// The properties in item order: the order of the fixed layout, of the
// generic writer and of the null-flag bits; their kinds are those of the
// standard layout.
const OdDgMemberSchemaField kKeys[] = {
  {L"AnnScale", 4},             {L"RowCount", 5},            {L"ColumnCount", 5},
  {L"TextStyleId", 5},          {L"Origin", 8},              {L"RotationXColumn", 8},
  {L"RotationYColumn", 8},      {L"RotationZColumn", 8},     {L"TitleRowCount", 5},
  {L"HeaderRowCount", 5},       {L"FooterRowCount", 5},      {L"HeaderColumnCount", 5},
  {L"FooterColumnCount", 5},    {L"BreakType", 5},           {L"BreakPosition", 5},
  {L"BreakLength", 4},          {L"BreakGap", 4},            {L"RepeatHeaders", 2},
  {L"RepeatFooters", 2},        {L"DefaultColumnWidth", 4},  {L"DefaultRowHeight", 4},
  {L"DefaultMarginTop", 4},     {L"DefaultMarginBottom", 4}, {L"DefaultMarginLeft", 4},
  {L"DefaultMarginRight", 4},   {L"DefaultCellAlignment", 5}, {L"OddFillSymbKey", 5},
  {L"EvenFillSymbKey", 5},      {L"TitleRowTextStyle", 5},   {L"HeaderRowTextStyle", 5},
  {L"FooterRowTextStyle", 5},   {L"HeaderColTextStyle", 5},  {L"FooterColTextStyle", 5},
  {L"BackupTextHeight", 4},     {L"DataSourceProviderId", 5}, {L"BodyTextHeight", 4},
  {L"TitleRowTextHeight", 4},   {L"HeaderRowTextHeight", 4}, {L"FooterRowTextHeight", 4},
  {L"HeaderColTextHeight", 4},  {L"FooterColTextHeight", 4}, {L"TextSymbKey", 5},
};
// Row and column numbers used throughout the class are positions in kKeys, so inserting or moving
// a key means changing this count, the enum below, the literal cases in valueOfKey and takeKey,
// and the index arithmetic on the arrays together.
const int kKeyCount = 42;
// The last position, 41. The reader's and the writer's special handling of an absent key relies on
// nothing following it.
const int kTextSymbKey = 41;

// Positions in kKeys of the keys that have a meaning when absent. kTitleRowCount and
// kTitleRowTextStyle each start a run of five consecutive keys and kBodyTextHeight a run of six;
// isNull and applyNullFlags address the rest of a run by adding an offset.
enum
{
  kAnnScale = 0,
  kRowCount = 1,
  kTitleRowCount = 8,
  kBreakType = 13,
  kBreakPosition = 14,
  kBreakLength = 15,
  kBreakGap = 16,
  kRepeatHeaders = 17,
  kRepeatFooters = 18,
  kDefaultCellAlignment = 25,
  kOddFill = 26,
  kEvenFill = 27,
  kTitleRowTextStyle = 28,
  kDataSourceProviderId = 34,
  kBodyTextHeight = 35
};

// Older prototypes end before "TextSymbKey".
const OdDgMemberSchemaShape kShape = {L"TableData", kKeys, 42, true};

// Absolute tolerance, so a height as small as 1e-11 counts as zero and is recorded as null.
bool isZero(double v) { return std::fabs(v) <= 1e-10; }

// Inverse of column(): the three points become the matrix columns, with a zero origin and so no
// translation. The axes are neither normalized nor checked for being perpendicular; what a record
// holds is kept.
OdGeMatrix3d rotationFrom(const OdGePoint3d& x, const OdGePoint3d& y, const OdGePoint3d& z)
{
  OdGeMatrix3d m;
  m.setToIdentity();
  m.setCoordSystem(OdGePoint3d(), x.asVector(), y.asVector(), z.asVector());
  return m;
}

// Only the first three rows are taken, so a translation in the matrix is not carried into the
// record.
OdGePoint3d column(const OdGeMatrix3d& m, int c) { return OdGePoint3d(m(0, c), m(1, c), m(2, c)); }
} // namespace

// Holds the table's properties as plain members and converts them on two roads. On the fixed road
// setData and getData read and write the binary layout directly; on the generic road
// takeValuesFromBase and handValuesToBase exchange named values with the base. Both go through
// valueOfKey and takeKey, and both pair the values with the null-flags word: computeNullFlags
// derives it from the members before writing, applyNullFlags corrects the members after reading.
// m_fixed tells getData which road holds.
class OdDgTableDataTableElementSchemaImpl : public OdDgMemberSchemaOver<OdDgTableDataTableElementSchema>
{
public:
  // The two arrays filled here have no initializer at their declaration. The values chosen are the
  // ones isNull treats as absent, so a new object has no band styles or text heights recorded.
  OdDgTableDataTableElementSchemaImpl()
  {
    m_rotation.setToIdentity();
    for (double& h : m_textHeights)
      h = 0.0;
    for (OdInt32& s : m_textStyles)
      s = -1;
  }

  OdUInt32 getType() const override { return 0; }
  // The low 32 bits only. On the fixed road the keys from position 32 on, "FooterColTextStyle" to
  // "TextSymbKey", are visible only through getNullFlags64.
  OdUInt32 getNullFlags() const override { return static_cast<OdUInt32>(m_flags); }
  void setNullFlags(OdUInt32 flags) override
  {
    Base::setNullFlags(flags);
    // The narrow value is widened with zeros, so bits 32 to 63 are cleared. The properties
    // themselves do not change, and the bits of known keys are derived again at the next write.
    m_flags = flags;
  }
  // The word as last read, set or computed. A property setter does not update it; that happens in
  // getData on the fixed road and in handValuesToBase.
  OdUInt64 getNullFlags64() const override { return m_flags; }
  // Whether the last key takes part in writing. It starts true and is decided again by setData,
  // takeStandardSchema and takeValuesFromBase; setTextSymbKey leaves it alone.
  bool getHasTextSymbKey() const override { return m_hasTextSymbKey; }

  OdBinaryData getData() override
  {
    // After takeValuesFromBase the object belongs to the generic road, and the base assembles the
    // record.
    if (!m_fixed)
      return Base::getData();
    // Must run before m_flags is written, since setters leave the word stale. The null schema
    // selects the fixed bit numbering. This also means that reading the data changes m_flags.
    computeNullFlags(nullptr);
    Bytes b;
    b.reserve(2048);
    writeFixedHeader(b);
    dgxattr::putU64(b, m_flags);
    for (int k = 0; k < kKeyCount; ++k)
    {
      // Leaving the loop drops only this key because it is the last one. A record read with 41
      // values is thus written with 41 again. The other keys are written even when their null bit
      // is set, since the fixed layout has no gaps.
      if (k == kTextSymbKey && !m_hasTextSymbKey)
        break;
      putFixedValue(b, valueOfKey(k));
    }
    return toBinary(b);
  }

  // The fixed layout. A record that ends before "FooterColTextHeight"
  // throws eEndOfFile from the reader; what was read stays.
  void setData(const OdBinaryData& data) override
  {
    OdByteReader r(data.getPtr(), data.size());
    readFixedHeader(r);
    m_flags = r.readU64();
    // The rotation is stored as three separate points at positions 5 to 7; they are collected here
    // because the matrix can be built only once all three are known.
    OdGePoint3d axes[3];
    for (int k = 0; k < kTextSymbKey; ++k)
    {
      const OdDgSchemaValue v = readFixedValue(r, kKeys[k]);
      if (k >= 5 && k <= 7)
        axes[k - 5] = v.getPoint3d();
      else
        takeKey(k, v);
    }
    // Reached only when all 41 leading values were read, as are the null flags applied below.
    m_rotation = rotationFrom(axes[0], axes[1], axes[2]);
    // The length of the record is the only sign that the last key is missing. Remembering this in
    // m_hasTextSymbKey lets getData keep the shorter form.
    if (r.atEnd())
    {
      m_textSymbKey = -1;
      m_hasTextSymbKey = false;
    }
    else
    {
      m_textSymbKey = r.readI32();
      m_hasTextSymbKey = true;
    }
    // Last, because the defaults for break length and gap are calculated from the row count and
    // sizes read above.
    applyNullFlags(nullptr);
  }

  // Own members.
  bool getUseAnnotationScale() const override { return m_useAnnScale; }
  // The scale value is independent of this switch: turned off, the null bit is set, yet m_annScale
  // is still written and survives reading.
  void setUseAnnotationScale(bool v) override { m_useAnnScale = v; }
  double getAnnotationScale() const override { return m_annScale; }
  void setAnnotationScale(double v) override { m_annScale = v; }
  OdInt32 getRowCount() const override { return m_rowCount; }
  void setRowCount(OdInt32 v) override { m_rowCount = v; }
  OdInt32 getColumnCount() const override { return m_columnCount; }
  void setColumnCount(OdInt32 v) override { m_columnCount = v; }
  OdInt32 getTextStyleId() const override { return m_textStyleId; }
  void setTextStyleId(OdInt32 v) override { m_textStyleId = v; }
  OdGePoint3d getOrigin() const override { return m_origin; }
  void setOrigin(const OdGePoint3d& v) override { m_origin = v; }
  OdGeMatrix3d getRotation() const override { return m_rotation; }
  void setRotation(const OdGeMatrix3d& v) override { m_rotation = v; }
  OdInt32 getTitleRowCount() const override { return m_bandCounts[0]; }
  // The five counts share one array in key order, so element i belongs to key 8 + i. Footer
  // columns, for example, are element 4 and key 12.
  void setTitleRowCount(OdInt32 v) override { m_bandCounts[0] = v; }
  OdInt32 getHeaderRowCount() const override { return m_bandCounts[1]; }
  void setHeaderRowCount(OdInt32 v) override { m_bandCounts[1] = v; }
  OdInt32 getFooterRowCount() const override { return m_bandCounts[2]; }
  void setFooterRowCount(OdInt32 v) override { m_bandCounts[2] = v; }
  OdInt32 getHeaderColumnCount() const override { return m_bandCounts[3]; }
  void setHeaderColumnCount(OdInt32 v) override { m_bandCounts[3] = v; }
  OdInt32 getFooterColumnCount() const override { return m_bandCounts[4]; }
  void setFooterColumnCount(OdInt32 v) override { m_bandCounts[4] = v; }
  OdInt32 getBreakType() const override { return m_breakType; }
  void setBreakType(OdInt32 v) override { m_breakType = v; }
  OdInt32 getBreakPosition() const override { return m_breakPosition; }
  // Also changes which default gap isNull compares with, so an unchanged gap can turn from null to
  // present or back.
  void setBreakPosition(OdInt32 v) override { m_breakPosition = v; }
  double getBreakLength() const override { return m_breakLength; }
  // A length within 1e-10 of defaultBreakLength is recorded as null and calculated anew by the
  // reader, rather than taken from the stored value.
  void setBreakLength(double v) override { m_breakLength = v; }
  double getBreakGap() const override { return m_breakGap; }
  void setBreakGap(double v) override { m_breakGap = v; }
  bool getRepeatHeaders() const override { return m_repeatHeaders; }
  void setRepeatHeaders(bool v) override { m_repeatHeaders = v; }
  bool getRepeatFooters() const override { return m_repeatFooters; }
  void setRepeatFooters(bool v) override { m_repeatFooters = v; }
  double getDefaultColumnWidth() const override { return m_sizes[0]; }
  // Element i of m_sizes belongs to key 19 + i. Column width and row height also feed the default
  // break gap, and the row height the default break length.
  void setDefaultColumnWidth(double v) override { m_sizes[0] = v; }
  double getDefaultRowHeight() const override { return m_sizes[1]; }
  void setDefaultRowHeight(double v) override { m_sizes[1] = v; }
  double getDefaultMarginTop() const override { return m_sizes[2]; }
  void setDefaultMarginTop(double v) override { m_sizes[2] = v; }
  double getDefaultMarginBottom() const override { return m_sizes[3]; }
  void setDefaultMarginBottom(double v) override { m_sizes[3] = v; }
  double getDefaultMarginLeft() const override { return m_sizes[4]; }
  void setDefaultMarginLeft(double v) override { m_sizes[4] = v; }
  double getDefaultMarginRight() const override { return m_sizes[5]; }
  void setDefaultMarginRight(double v) override { m_sizes[5] = v; }
  bool getUseOddFill() const override { return m_useOddFill; }
  // Turning the fill off keeps its key in memory, but the null bit then written makes the next
  // reader set the key to 0.
  void setUseOddFill(bool v) override { m_useOddFill = v; }
  bool getUseEvenFill() const override { return m_useEvenFill; }
  void setUseEvenFill(bool v) override { m_useEvenFill = v; }
  OdInt32 getOddFillSymbKey() const override { return m_oddFillKey; }
  void setOddFillSymbKey(OdInt32 v) override { m_oddFillKey = v; }
  OdInt32 getEvenFillSymbKey() const override { return m_evenFillKey; }
  void setEvenFillSymbKey(OdInt32 v) override { m_evenFillKey = v; }
  OdInt32 getTitleRowTextStyle() const override { return m_textStyles[0]; }
  void setTitleRowTextStyle(OdInt32 v) override { m_textStyles[0] = v; }
  OdInt32 getHeaderRowTextStyle() const override { return m_textStyles[1]; }
  void setHeaderRowTextStyle(OdInt32 v) override { m_textStyles[1] = v; }
  OdInt32 getFooterRowTextStyle() const override { return m_textStyles[2]; }
  void setFooterRowTextStyle(OdInt32 v) override { m_textStyles[2] = v; }
  OdInt32 getHeaderColTextStyle() const override { return m_textStyles[3]; }
  void setHeaderColTextStyle(OdInt32 v) override { m_textStyles[3] = v; }
  OdInt32 getFooterColTextStyle() const override { return m_textStyles[4]; }
  void setFooterColTextStyle(OdInt32 v) override { m_textStyles[4] = v; }
  double getBackupTextHeight() const override { return m_backupTextHeight; }
  void setBackupTextHeight(double v) override { m_backupTextHeight = v; }
  OdInt32 getDefaultCellAlignment() const override { return m_defaultAlignment; }
  void setDefaultCellAlignment(OdInt32 v) override { m_defaultAlignment = v; }
  OdInt32 getDataSourceProviderId() const override { return m_dataSourceProviderId; }
  void setDataSourceProviderId(OdInt32 v) override { m_dataSourceProviderId = v; }
  double getBodyTextHeight() const override { return m_textHeights[0]; }
  void setBodyTextHeight(double v) override { m_textHeights[0] = v; }
  double getTitleRowTextHeight() const override { return m_textHeights[1]; }
  void setTitleRowTextHeight(double v) override { m_textHeights[1] = v; }
  double getHeaderRowTextHeight() const override { return m_textHeights[2]; }
  void setHeaderRowTextHeight(double v) override { m_textHeights[2] = v; }
  double getFooterRowTextHeight() const override { return m_textHeights[3]; }
  void setFooterRowTextHeight(double v) override { m_textHeights[3] = v; }
  double getHeaderColTextHeight() const override { return m_textHeights[4]; }
  void setHeaderColTextHeight(double v) override { m_textHeights[4] = v; }
  double getFooterColTextHeight() const override { return m_textHeights[5]; }
  void setFooterColTextHeight(double v) override { m_textHeights[5] = v; }
  OdInt32 getTextSymbKey() const override { return m_textSymbKey; }
  void setTextSymbKey(OdInt32 v) override { m_textSymbKey = v; }

protected:
  const OdDgMemberSchemaShape& shape() const override { return kShape; }

  void takeStandardSchema(const OdDgPrototypeSchema& schema) override
  {
    // 43 items are the leading item, which is no key, plus the 42 keys. With any other count the
    // last key is left out of what is written.
    m_hasTextSymbKey = schema.getItemCount() == 43;
  }

  void handValuesToBase(const OdDgPrototypeSchema* schema) override
  {
    // The bits follow the item positions of the given schema here, which may differ from the fixed
    // numbering, so a word left from setData could not be passed on unchanged.
    computeNullFlags(schema);
    Base::setNullFlags64(m_flags);
    // Values are handed over in key order, the order the generic writer expects.
    for (int k = 0; k < kKeyCount; ++k)
      if (k != kTextSymbKey || m_hasTextSymbKey)
        handValueToBase(valueOfKey(k));
  }

  void takeValuesFromBase(const OdDgTablePrototypeData& prototype) override
  {
    OdDgPrototypeSchema schema;
    prototype.getSchemaAt(Base::getSchemaId(), schema);
    // When the base has only the narrow word, bits 32 and up are zero, so no item beyond the 32nd
    // key can be read as null.
    m_flags = hasWideNullFlags() ? Base::getNullFlags64() : Base::getNullFlags();
    // Starts as the identity so that a rotation column missing from the values falls back to its
    // standard axis.
    OdGePoint3d axes[3] = {OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(0, 0, 1)};
    for (int k = 0; k < kTextSymbKey; ++k)
    {
      OdDgSchemaValue v;
      // A key the base cannot supply leaves its member at the value it had before.
      if (!baseValue(kKeys[k], v))
        continue;
      if (k >= 5 && k <= 7)
        axes[k - 5] = v.getPoint3d();
      else
        takeKey(k, v);
    }
    m_rotation = rotationFrom(axes[0], axes[1], axes[2]);
    OdDgSchemaValue key;
    // Here the presence of the value, not a record length or item count, decides whether the last
    // key exists.
    m_hasTextSymbKey = baseValue(kKeys[kTextSymbKey], key);
    if (m_hasTextSymbKey)
      m_textSymbKey = key.getInt32();
    // After the last key has been taken, because its null bit is applied in the same pass.
    applyNullFlags(&schema);
    // From now on getData leaves the record to the base.
    m_fixed = false;
  }

private:
  // The property of key k as a value of its key's type.
  OdDgSchemaValue valueOfKey(int k) const
  {
    const OdString name(kKeys[k].key);
    // The value's type follows from the C++ type of the member passed, so a member's type has to
    // agree with the kind listed for it in kKeys.
    switch (k)
    {
    case 0: return OdDgSchemaValue(name, m_annScale);
    case 1: return OdDgSchemaValue(name, m_rowCount);
    case 2: return OdDgSchemaValue(name, m_columnCount);
    case 3: return OdDgSchemaValue(name, m_textStyleId);
    case 4: return OdDgSchemaValue(name, m_origin);
    case 5:
    case 6:
    case 7: return OdDgSchemaValue(name, column(m_rotation, k - 5));
    case 13: return OdDgSchemaValue(name, m_breakType);
    case 14: return OdDgSchemaValue(name, m_breakPosition);
    case 15: return OdDgSchemaValue(name, m_breakLength);
    case 16: return OdDgSchemaValue(name, m_breakGap);
    case 17: return OdDgSchemaValue(name, m_repeatHeaders);
    case 18: return OdDgSchemaValue(name, m_repeatFooters);
    case 25: return OdDgSchemaValue(name, m_defaultAlignment);
    case 26: return OdDgSchemaValue(name, m_oddFillKey);
    case 27: return OdDgSchemaValue(name, m_evenFillKey);
    case 33: return OdDgSchemaValue(name, m_backupTextHeight);
    case 34: return OdDgSchemaValue(name, m_dataSourceProviderId);
    case 41: return OdDgSchemaValue(name, m_textSymbKey);
    default: break;
    }
    if (k >= 8 && k <= 12)
      return OdDgSchemaValue(name, m_bandCounts[k - 8]);
    if (k >= 19 && k <= 24)
      return OdDgSchemaValue(name, m_sizes[k - 19]);
    if (k >= 28 && k <= 32)
      return OdDgSchemaValue(name, m_textStyles[k - 28]);
    // What remains is positions 35 to 40. There is no range check here, so k must be below
    // kKeyCount.
    return OdDgSchemaValue(name, m_textHeights[k - 35]);
  }

  // Stores a value of key k (its type already checked); not the rotation.
  void takeKey(int k, const OdDgSchemaValue& v)
  {
    switch (k)
    {
    case 0: m_annScale = v.getDouble(); return;
    case 1: m_rowCount = v.getInt32(); return;
    case 2: m_columnCount = v.getInt32(); return;
    case 3: m_textStyleId = v.getInt32(); return;
    case 4: m_origin = v.getPoint3d(); return;
    case 13: m_breakType = v.getInt32(); return;
    case 14: m_breakPosition = v.getInt32(); return;
    case 15: m_breakLength = v.getDouble(); return;
    case 16: m_breakGap = v.getDouble(); return;
    case 17: m_repeatHeaders = v.getBool(); return;
    case 18: m_repeatFooters = v.getBool(); return;
    case 25: m_defaultAlignment = v.getInt32(); return;
    case 26: m_oddFillKey = v.getInt32(); return;
    case 27: m_evenFillKey = v.getInt32(); return;
    case 33: m_backupTextHeight = v.getDouble(); return;
    case 34: m_dataSourceProviderId = v.getInt32(); return;
    case 41: m_textSymbKey = v.getInt32(); return;
    default: break;
    }
    // Positions 5 to 7 match no branch and are ignored; callers gather the rotation columns
    // themselves.
    if (k >= 8 && k <= 12)
      m_bandCounts[k - 8] = v.getInt32();
    else if (k >= 19 && k <= 24)
      m_sizes[k - 19] = v.getDouble();
    else if (k >= 28 && k <= 32)
      m_textStyles[k - 28] = v.getInt32();
    else if (k >= 35 && k <= 40)
      m_textHeights[k - 35] = v.getDouble();
  }

  // The height of half the rows, an odd count rounded up, at the default row height rather than
  // the real heights. With a row height of 1.0, 5 rows become 6 and give 3.0; 4 rows give 2.0.
  double defaultBreakLength() const
  {
    OdUInt32 rows = static_cast<OdUInt32>(m_rowCount);
    if (rows % 2 != 0)
      ++rows;
    return rows * m_sizes[1] * 0.5;
  }

  // One rule for writer and readers: twice the row height when the parts
  // sit side by side (positions 2 and 3), else half the column width.
  double defaultBreakGap() const
  {
    // With the initial sizes, column width 5.0 and row height 1.0, positions 2 and 3 give 2.0 and
    // the others 2.5.
    return m_breakPosition == 2 || m_breakPosition == 3 ? 2.0 * m_sizes[1] : 0.5 * m_sizes[0];
  }

  // The bit of key k. On the fixed road its key index, except that the
  // break type and the break length trade places (type bit 15, length bit
  // 13): the standard record numbers them so, and a reader that took the
  // key index would lose the break type of every record whose length is
  // the default. On the generic road the position of the item of its name
  // (none: -1): drawings with a layout larger than the standard one move
  // every later bit along with its item.
  static int bitOf(int k, const OdDgPrototypeSchema* schema)
  {
    if (!schema)
      return k == kBreakType ? kBreakLength : k == kBreakLength ? kBreakType : k;
    const OdString name(kKeys[k].key);
    // Item 0 is no key, so the item at position i owns bit i - 1. Stopping at item 64 keeps the
    // result at 63 or below, which the 64-bit shifts of the callers need.
    for (OdUInt32 i = 1; i < schema->getItemCount() && i <= 64; ++i)
      if (schema->getItemAt(i).getName() == name)
        return static_cast<int>(i) - 1;
    return -1;
  }

  // Whether key k holds the value that absence stands for. It is the counterpart of
  // applyNullFlags: a value called null here must be the one restored there, or a write and read
  // would change the property. Keys without such a value, such as the row count, origin, rotation
  // and sizes, are never null.
  bool isNull(int k) const
  {
    if (k == kAnnScale)
      return !m_useAnnScale;
    if (k >= kTitleRowCount && k <= kTitleRowCount + 4)
      return m_bandCounts[k - kTitleRowCount] == 0;
    if (k >= kTitleRowTextStyle && k <= kTitleRowTextStyle + 4)
      return m_textStyles[k - kTitleRowTextStyle] == -1;
    if (k >= kBodyTextHeight && k <= kBodyTextHeight + 5)
      return isZero(m_textHeights[k - kBodyTextHeight]);
    switch (k)
    {
    case kBreakType: return m_breakType == 0;
    case kBreakPosition: return m_breakPosition == 0;
    // Compared with a calculated default, so the answer depends on the row count and row height
    // too. With 5 rows of height 1.0 a length of 3.0 is null; after the count is set to 8 the
    // default is 4.0 and the same 3.0 is present.
    case kBreakLength: return std::fabs(m_breakLength - defaultBreakLength()) <= 1e-10;
    case kBreakGap: return std::fabs(m_breakGap - defaultBreakGap()) <= 1e-10;
    case kRepeatHeaders: return !m_repeatHeaders;
    case kRepeatFooters: return !m_repeatFooters;
    case kDefaultCellAlignment: return m_defaultAlignment == 0;
    case kOddFill: return !m_useOddFill;
    case kEvenFill: return !m_useEvenFill;
    case kDataSourceProviderId: return m_dataSourceProviderId == 0;
    case kTextSymbKey: return m_textSymbKey == -1;
    default: return false;
    }
  }

  // Sets or clears the bit of each key and leaves every other bit as it was, so flags of items
  // this class does not know survive a read and write.
  void computeNullFlags(const OdDgPrototypeSchema* schema)
  {
    for (int k = 0; k < kKeyCount; ++k)
    {
      const int bit = bitOf(k, schema);
      // The schema has no item of this name, so there is no bit to keep.
      if (bit < 0)
        continue;
      // The one is widened before the shift because bits above 31 are in use.
      const OdUInt64 mask = OdUInt64(1) << bit;
      m_flags = isNull(k) ? (m_flags | mask) : (m_flags & ~mask);
    }
  }

  void applyNullFlags(const OdDgPrototypeSchema* schema)
  {
    // A key without an item in the schema counts as not null. For the annotation scale and the two
    // fills, whose switches are taken straight from the bit, that means switched on.
    auto isSet = [&](int k) {
      const int bit = bitOf(k, schema);
      return bit >= 0 && ((m_flags >> bit) & 1u) != 0;
    };
    // Absent values take the value absence stands for; the break length and
    // gap defaults follow the counts and sizes just read, and the gap the
    // break position after its own bit.
    m_useAnnScale = !isSet(kAnnScale);
    // A set bit overrides whatever value was stored in the record; a clear bit leaves the value as
    // read.
    for (int i = 0; i < 5; ++i)
      if (isSet(kTitleRowCount + i))
        m_bandCounts[i] = 0;
    if (isSet(kBreakType))
      m_breakType = 0;
    if (isSet(kBreakLength))
      m_breakLength = defaultBreakLength();
    // Must precede the gap. If both bits are set and the record stored position 2, the position
    // becomes 0 first, and with sizes 5.0 and 1.0 the gap becomes 2.5, not 2.0.
    if (isSet(kBreakPosition))
      m_breakPosition = 0;
    if (isSet(kBreakGap))
      m_breakGap = defaultBreakGap();
    if (isSet(kRepeatHeaders))
      m_repeatHeaders = false;
    if (isSet(kRepeatFooters))
      m_repeatFooters = false;
    if (isSet(kDefaultCellAlignment))
      m_defaultAlignment = 0;
    // The fill switches have no value of their own in the record; the null bit is their only
    // storage, so it is applied in both directions.
    m_useOddFill = !isSet(kOddFill);
    if (!m_useOddFill)
      m_oddFillKey = 0;
    m_useEvenFill = !isSet(kEvenFill);
    if (!m_useEvenFill)
      m_evenFillKey = 0;
    for (int i = 0; i < 5; ++i)
      if (isSet(kTitleRowTextStyle + i))
        m_textStyles[i] = -1;
    if (isSet(kDataSourceProviderId))
      m_dataSourceProviderId = 0;
    // Body height first, then the five bands, matching the key order from position 35.
    for (int i = 0; i < 6; ++i)
      if (isSet(kBodyTextHeight + i))
        m_textHeights[i] = 0.0;
    if (isSet(kTextSymbKey))
      m_textSymbKey = -1;
  }

  // computeNullFlags replaces only the bits of known keys, so the remaining bits of this starting
  // word go into the first record of a new table unchanged.
  OdUInt64 m_flags = 0xFFFFFFFAFE07FF00ull;
  bool m_useAnnScale = true;
  double m_annScale = 1.0;
  OdInt32 m_columnCount = 1;
  OdInt32 m_rowCount = 1;
  OdInt32 m_textStyleId = 0;
  OdGePoint3d m_origin;
  OdGeMatrix3d m_rotation;
  // Title rows, header rows, footer rows, header columns, footer columns.
  OdInt32 m_bandCounts[5] = {0, 0, 0, 0, 0};
  OdInt32 m_breakType = 0;
  OdInt32 m_breakPosition = 0;
  double m_breakLength = 0.0;
  double m_breakGap = 0.0;
  bool m_repeatHeaders = false;
  bool m_repeatFooters = false;
  // Column width, row height, margins top, bottom, left, right.
  double m_sizes[6] = {5.0, 1.0, 0.1, 0.1, 0.2, 0.2};
  OdInt32 m_defaultAlignment = 0;
  bool m_useOddFill = false;
  bool m_useEvenFill = false;
  // A new object starts with -1, while a reader that finds the fill switched off leaves 0.
  OdInt32 m_oddFillKey = -1;
  OdInt32 m_evenFillKey = -1;
  // Title row, header row, footer row, header column, footer column.
  OdInt32 m_textStyles[5];
  double m_backupTextHeight = 1.0;
  // Body, then the bands in the order of the styles.
  double m_textHeights[6];
  OdInt32 m_dataSourceProviderId = 0;
  OdInt32 m_textSymbKey = -1;
  // A new table is written with the last key included.
  bool m_hasTextSymbKey = true;
};

RX_CONS_DEFINE_MEMBERS(OdDgTableDataTableElementSchema, OdDgPrototypeBasedElementSchema,
                       OdDgTableDataTableElementSchemaImpl)
