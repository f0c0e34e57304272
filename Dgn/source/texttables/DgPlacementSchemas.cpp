// The proxy schema and the snippet and parametric cell schemas: fixed
// records of their own, and the road of named values for a prototype of
// another shape.
#include "texttables/DgPlacementSchemas.h"

#include <cmath>
#include <string>
#include <vector>

#include "texttables/DgMemberSchema.h"
#include "texttables/DgSchemaText.h"
#include "extensions/DgXAttributeBytes.h"
#include "OdError.h"

RX_CONS_DEFINE_MEMBERS(OdDgProxyTableElementSchema, OdDgElementSchema, OdDgProxyTableElementSchemaImpl)

namespace
{
typedef std::vector<OdUInt8> Bytes;

// The names the stored prototypes give these values; reading and writing
// use the same name, so a record written on the road of named values
// reads back.
const wchar_t* const kSnippetNameKey = L"SpinnetName";
const wchar_t* const kSnippetTextKey = L"SpinnetText";
const wchar_t* const kModelIdKey = L"ModelID";
const wchar_t* const kNameKey = L"Name";
const wchar_t* const kAxisKeys[3] = {L"RotX", L"RotY", L"RotZ"};

const double kTolerance = 1e-10;

// The text of the next `length` bytes of `r`, up to its first 0 unit. A
// length that runs backwards (a damaged record) is refused before any
// byte is read.
OdString readText(OdByteReader& r, OdInt64 length)
{
  if (length < 0)
    throw OdError(eEndOfFile);
  OdByteReader span = r.subReader(static_cast<std::size_t>(length));
  return odDgReadSchemaText(span);
}

OdInt64 difference(OdUInt32 to, OdUInt32 from)
{
  return static_cast<OdInt64>(to) - static_cast<OdInt64>(from);
}

bool sameVector(const OdGeVector3d& a, const OdGeVector3d& b)
{
  return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance &&
         std::fabs(a.z - b.z) <= kTolerance;
}

template <class Get>
bool typedValue(const OdDgPrototypeBasedElementSchemaBaseImpl& base, const wchar_t* key, OdDgSchemaValue::Type type,
                Get get)
{
  OdDgSchemaValue v;
  if (!base.getProperty(key, v) || v.getType() != type)
    return false;
  get(v);
  return true;
}
} // namespace

// ---------------------------------------------------------------------------
// What the three schemas share: their class name and standard shape, the
// hand-over to the base on the road of named values, and the choice of
// road while reading.
template <class Interface>
class OdDgPlacementSchemaOver : public OdDgMemberSchemaOver<Interface>
{
protected:
  typedef OdDgPrototypeBasedElementSchemaBaseImpl Base;
  typedef OdDgMemberSchemaOver<Interface> Member;

  OdDgPlacementSchemaOver(OdUInt16 prototypeId, OdUInt16 schemaId, const wchar_t* className,
                          std::initializer_list<OdInt32> shape)
    : m_className(className)
  {
    for (OdInt32 type : shape)
      m_fields.push_back(OdDgMemberSchemaField{L"", type});
    m_shape = OdDgMemberSchemaShape{m_className, m_fields.data(), static_cast<OdUInt32>(m_fields.size()), false};
    this->m_protoId = prototypeId;
    this->m_schemaIdCopy = schemaId;
    this->m_headerWord1 = 1;
    this->m_headerWord2 = 0;
    this->m_fixed = true;
  }

  // The own fields from the prototype on the fixed road.
  virtual void takeHeader(const OdDgTablePrototypeData& prototype) = 0;
  // The header, the null flags and the values handed to the base.
  virtual void handValues() = 0;
  // The own fields from the base after it read a record.
  virtual void takeValues() = 0;

public:
  // The fixed record unless the prototype's class of that name departs
  // from the standard shape.
  bool checkPrototype(const OdDgPrototypeElementPtr& element) override
  {
    const OdDgTablePrototypeData* prototype = odDgPrototypeLayouts(element);
    OdDgPrototypeSchema schema;
    if (!prototype || !prototype->getSchemaByName(m_className, schema))
      return true;
    return odDgHasStandardShape(schema, m_shape);
  }

  OdBinaryData getData() override
  {
    if (!this->m_fixed)
      return Base::getData();
    Bytes b;
    b.reserve(2048);
    writeFixed(b);
    return Member::toBinary(b);
  }

  bool applyPrototype(const OdDgPrototypeElementPtr& element) override
  {
    const OdDgTablePrototypeData* prototype = odDgPrototypeLayouts(element);
    OdDgPrototypeSchema schema;
    const bool found = prototype && prototype->getSchemaByName(m_className, schema);
    if (this->checkPrototype(element))
    {
      if (found && prototype->getSchemaIdByName(m_className) != -1)
      {
        this->m_protoId = prototype->getPrototypeId();
        this->m_schemaIdCopy = schema.getId();
        takeHeader(*prototype);
      }
      this->m_fixed = true;
      return true;
    }
    if (found)
    {
      this->m_schemaIdCopy = schema.getId();
      this->m_protoId = prototype->getPrototypeId();
    }
    Base::setPrototypeId(this->m_protoId);
    Base::setSchemaId(this->m_schemaIdCopy);
    handValues();
    this->m_fixed = false;
    return Base::applyPrototype(element);
  }

  bool readData(const OdDgPrototypeElementPtr& element, const OdBinaryData& data) override
  {
    if (this->checkPrototype(element))
    {
      this->setData(data);
      return true;
    }
    if (!Base::readData(element, data))
      return false;
    this->m_protoId = Base::getPrototypeId();
    this->m_schemaIdCopy = Base::getSchemaId();
    takeValues();
    this->m_fixed = false;
    return true;
  }

protected:
  virtual void writeFixed(Bytes& b) const = 0;

  // These schemas choose their road and hand their values over themselves
  // (their heads differ from the table members'), so the member base's
  // hooks lead to their own.
  const OdDgMemberSchemaShape& shape() const override { return m_shape; }
  void handValuesToBase(const OdDgPrototypeSchema*) override { handValues(); }
  void takeValuesFromBase(const OdDgTablePrototypeData&) override { takeValues(); }

  const wchar_t* m_className;
  std::vector<OdDgMemberSchemaField> m_fields;
  OdDgMemberSchemaShape m_shape{};
};

// The two parametric cell schemas: their own null flags (the setter also
// sets the base's), their own header words, and the head of their fixed
// records.
template <class Interface>
class OdDgPcmSchemaOver : public OdDgPlacementSchemaOver<Interface>
{
protected:
  typedef OdDgPrototypeBasedElementSchemaBaseImpl Base;
  using OdDgPlacementSchemaOver<Interface>::OdDgPlacementSchemaOver;

public:
  OdUInt32 getNullFlags() const override { return m_flags; }
  void setNullFlags(OdUInt32 flags) override
  {
    Base::setNullFlags(flags);
    m_flags = flags;
  }

protected:
  void takeHeader(const OdDgTablePrototypeData& prototype) override
  {
    this->m_headerWord1 = prototype.getHeaderWord1();
    this->m_headerWord2 = prototype.getHeaderWord2();
  }

  // The header words and the null flags handed to the base and taken back.
  void handHead()
  {
    Base::setHeaderWord1(this->m_headerWord1);
    Base::setHeaderWord2(this->m_headerWord2);
    Base::setNullFlags(m_flags);
  }

  void takeHead()
  {
    m_flags = Base::getNullFlags();
    this->m_headerWord1 = Base::getHeaderWord1();
    this->m_headerWord2 = Base::getHeaderWord2();
  }

  // The head of the parametric cell records: ids, mark, version, header
  // words and five bytes after them. Mark, version and the five bytes are
  // written back as they were read (files store versions other than 1).
  void writePcmHead(Bytes& b) const
  {
    dgxattr::putU16(b, this->m_protoId);
    dgxattr::putU16(b, this->m_schemaIdCopy);
    b.insert(b.end(), m_mark, m_mark + 4);
    dgxattr::putU32(b, this->m_headerWord1);
    dgxattr::putU32(b, this->m_headerWord2);
    b.insert(b.end(), m_tail, m_tail + 5);
    dgxattr::putU32(b, m_flags);
  }

  void readPcmHead(OdByteReader& r)
  {
    this->m_protoId = r.readU16();
    this->m_schemaIdCopy = r.readU16();
    r.readBytes(m_mark, 4);
    this->m_headerWord1 = r.readU32();
    this->m_headerWord2 = r.readU32();
    r.readBytes(m_tail, 5);
    m_flags = r.readU32();
  }

  OdUInt32 m_flags = 0xFFFFFFFFu;
  OdUInt8 m_mark[4] = {0xDA, 0xEC, 1, 0};
  OdUInt8 m_tail[5] = {0, 0, 0, 5, 0};
};

// ---------------------------------------------------------------------------

class OdDgTableSnippedTextSchemaImpl : public OdDgPlacementSchemaOver<OdDgTableSnippedTextSchema>
{
public:
  OdDgTableSnippedTextSchemaImpl()
    : OdDgPlacementSchemaOver(4, 0, L"dgnTextSnippetStoredClass", {9, 9}), m_header(OdDgTablePrototypeData::getDefaultHeaderData())
  {
  }

  OdUInt32 getType() const override { return 11; }
  OdUInt32 getHeaderWord1() const override { return 1; }
  void setHeaderWord1(OdUInt32) override {}
  OdUInt32 getHeaderWord2() const override { return 0; }
  void setHeaderWord2(OdUInt32) override {}

  void setData(const OdBinaryData& data) override
  {
    OdByteReader r(data.getPtr(), data.size());
    m_protoId = r.readU16();
    m_schemaIdCopy = r.readU16();
    m_header = r.readBinary(17);
    m_flags = r.readU32();
    r.skip(4); // the name's offset: the name follows the offsets
    const OdUInt32 textAt = r.readU32();
    const OdUInt32 end = r.readU32();
    m_name = readText(r, difference(textAt, 16));
    m_text = readText(r, difference(end, textAt));
  }

  OdBinaryData getHeaderBytes() const override { return m_header; }
  void setHeaderBytes(const OdBinaryData& bytes) override { m_header = bytes; }
  OdUInt32 getSnippetFlags() const override { return m_flags; }
  void setSnippetFlags(OdUInt32 flags) override { m_flags = flags; }
  OdString getSnippetName() const override { return m_name; }
  void setSnippetName(const OdString& name) override { m_name = name; }
  OdString getSnippetText() const override { return m_text; }
  void setSnippetText(const OdString& text) override { m_text = text; }

protected:
  void takeHeader(const OdDgTablePrototypeData& prototype) override { m_header = prototype.getHeaderData(); }

  void handValues() override
  {
    Base::setHeaderData(m_header);
    Base::setNullFlags(m_flags);
    setStringProperty(kSnippetNameKey, m_name, false);
    setStringProperty(kSnippetTextKey, m_text, false);
  }

  void takeValues() override
  {
    m_flags = Base::getNullFlags();
    typedValue(*this, kSnippetNameKey, OdDgSchemaValue::kString, [&](const OdDgSchemaValue& v) { m_name = v.getString(); });
    typedValue(*this, kSnippetTextKey, OdDgSchemaValue::kString, [&](const OdDgSchemaValue& v) { m_text = v.getString(); });
  }

  void writeFixed(Bytes& b) const override
  {
    dgxattr::putU16(b, m_protoId);
    dgxattr::putU16(b, m_schemaIdCopy);
    const OdBinaryData header = m_header.size() == 17 ? m_header : OdDgTablePrototypeData::getDefaultHeaderData();
    b.insert(b.end(), header.getPtr(), header.getPtr() + header.size());
    dgxattr::putU32(b, m_flags);
    const OdUInt32 n = static_cast<OdUInt32>(m_name.getLength());
    const OdUInt32 t = static_cast<OdUInt32>(m_text.getLength());
    dgxattr::putU32(b, 16);
    dgxattr::putU32(b, 2 * n + 18);
    dgxattr::putU32(b, 2 * n + 2 * t + 20);
    odDgPutSchemaText(b, m_name);
    odDgPutSchemaText(b, m_text);
  }

private:
  OdBinaryData m_header;
  OdUInt32 m_flags = 0xFFFFFFFCu;
  OdString m_name;
  OdString m_text;
};

// ---------------------------------------------------------------------------

class OdDgPCMCellSchemaImpl : public OdDgPcmSchemaOver<OdDgPCMCellSchema>
{
  enum
  {
    kOriginBit = 3,
    kScaleBit = 4,
    kSetNameBit = 5
  };

public:
  OdDgPCMCellSchemaImpl() : OdDgPcmSchemaOver(10, 1, L"PCMCell", {8, 8, 8, 8, 4, 9}) {}

  OdUInt32 getType() const override { return 12; }
  void setData(const OdBinaryData& data) override
  {
    OdByteReader r(data.getPtr(), data.size());
    readPcmHead(r);
    for (OdGeVector3d& axis : m_axes)
      axis = dgxattr::checkedVector(r);
    m_origin = dgxattr::checkedPoint(r);
    m_scale = dgxattr::checkedDouble(r);
    const OdUInt32 nameAt = r.readU32();
    const OdUInt32 end = r.readU32();
    m_setName = readText(r, difference(end, nameAt));
    resetDefaults();
  }

  OdGeVector3d getRotX() const override { return m_axes[0]; }
  void setRotX(const OdGeVector3d& axis) override { setAxis(0, axis); }
  OdGeVector3d getRotY() const override { return m_axes[1]; }
  void setRotY(const OdGeVector3d& axis) override { setAxis(1, axis); }
  OdGeVector3d getRotZ() const override { return m_axes[2]; }
  void setRotZ(const OdGeVector3d& axis) override { setAxis(2, axis); }
  OdGePoint3d getOrigin() const override { return m_origin; }
  void setOrigin(const OdGePoint3d& origin) override
  {
    m_origin = origin;
    setBit(kOriginBit, origin.distanceTo(OdGePoint3d::kOrigin) <= kTolerance);
  }
  double getScale() const override { return m_scale; }
  void setScale(double scale) override
  {
    m_scale = scale;
    setBit(kScaleBit, std::fabs(scale - 1.0) <= kTolerance);
  }
  OdString getSetName() const override { return m_setName; }
  void setSetName(const OdString& name) override
  {
    m_setName = name;
    setBit(kSetNameBit, name.isEmpty());
  }

protected:
  void handValues() override
  {
    handHead();
    for (int i = 0; i < 3; ++i)
      setPoint3dProperty(kAxisKeys[i], OdGePoint3d::kOrigin + m_axes[i], false);
    setPoint3dProperty(L"Origin", m_origin, false);
    setDoubleProperty(L"Scale", m_scale, false);
    setStringProperty(L"SetName", m_setName, false);
  }

  void takeValues() override
  {
    takeHead();
    for (int i = 0; i < 3; ++i)
      typedValue(*this, kAxisKeys[i], OdDgSchemaValue::kPoint3d,
                 [&](const OdDgSchemaValue& v) { m_axes[i] = v.getPoint3d().asVector(); });
    typedValue(*this, L"Origin", OdDgSchemaValue::kPoint3d, [&](const OdDgSchemaValue& v) { m_origin = v.getPoint3d(); });
    typedValue(*this, L"Scale", OdDgSchemaValue::kDouble, [&](const OdDgSchemaValue& v) { m_scale = v.getDouble(); });
    typedValue(*this, L"SetName", OdDgSchemaValue::kString, [&](const OdDgSchemaValue& v) { m_setName = v.getString(); });
    resetDefaults();
  }

  void writeFixed(Bytes& b) const override
  {
    writePcmHead(b);
    for (const OdGeVector3d& axis : m_axes)
      dgxattr::putVector(b, axis);
    dgxattr::putPoint(b, m_origin);
    dgxattr::putDouble(b, m_scale);
    dgxattr::putU32(b, 116);
    dgxattr::putU32(b, 2 * static_cast<OdUInt32>(m_setName.getLength()) + 118);
    odDgPutSchemaText(b, m_setName);
  }

private:
  static OdGeVector3d defaultAxis(int i)
  {
    return i == 0 ? OdGeVector3d::kXAxis : (i == 1 ? OdGeVector3d::kYAxis : OdGeVector3d::kZAxis);
  }
  bool bit(int n) const { return ((m_flags >> n) & 1u) != 0; }
  void setBit(int n, bool on) { m_flags = on ? (m_flags | (1u << n)) : (m_flags & ~(1u << n)); }
  void setAxis(int i, const OdGeVector3d& axis)
  {
    m_axes[i] = axis;
    setBit(i, sameVector(axis, defaultAxis(i)));
  }
  // Values whose bit says "default" read as the default whatever is stored.
  void resetDefaults()
  {
    for (int i = 0; i < 3; ++i)
      if (bit(i))
        m_axes[i] = defaultAxis(i);
    if (bit(kOriginBit))
      m_origin = OdGePoint3d::kOrigin;
    if (bit(kScaleBit))
      m_scale = 1.0;
  }

  OdGeVector3d m_axes[3] = {OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, OdGeVector3d::kZAxis};
  OdGePoint3d m_origin;
  double m_scale = 1.0;
  OdString m_setName;
};

// ---------------------------------------------------------------------------

class OdDgPCMCellDefSchemaImpl : public OdDgPcmSchemaOver<OdDgPCMCellDefSchema>
{
public:
  OdDgPCMCellDefSchemaImpl() : OdDgPcmSchemaOver(10, 0, L"PCMCellDef", {5, 9}) { m_flags = 0xFFFFFFFCu; }

  OdUInt32 getType() const override { return 13; }
  void setData(const OdBinaryData& data) override
  {
    OdByteReader r(data.getPtr(), data.size());
    readPcmHead(r);
    m_modelId = r.readI32();
    const OdUInt32 nameAt = r.readU32();
    const OdUInt32 end = r.readU32();
    m_name = readText(r, difference(end, nameAt));
  }

  OdInt32 getModelId() const override { return m_modelId; }
  void setModelId(OdInt32 id) override { m_modelId = id; }
  OdString getName() const override { return m_name; }
  void setName(const OdString& name) override { m_name = name; }

protected:
  void handValues() override
  {
    handHead();
    setInt32Property(kModelIdKey, m_modelId, false);
    setStringProperty(kNameKey, m_name, false);
  }

  void takeValues() override
  {
    takeHead();
    typedValue(*this, kModelIdKey, OdDgSchemaValue::kInt32, [&](const OdDgSchemaValue& v) { m_modelId = v.getInt32(); });
    typedValue(*this, kNameKey, OdDgSchemaValue::kString, [&](const OdDgSchemaValue& v) { m_name = v.getString(); });
  }

  void writeFixed(Bytes& b) const override
  {
    writePcmHead(b);
    dgxattr::putU32(b, static_cast<OdUInt32>(m_modelId));
    dgxattr::putU32(b, 16);
    dgxattr::putU32(b, 2 * static_cast<OdUInt32>(m_name.getLength()) + 18);
    odDgPutSchemaText(b, m_name);
  }

private:
  OdInt32 m_modelId = 0;
  OdString m_name;
};

RX_CONS_DEFINE_MEMBERS(OdDgTableSnippedTextSchema, OdDgPrototypeBasedElementSchema, OdDgTableSnippedTextSchemaImpl)
RX_CONS_DEFINE_MEMBERS(OdDgPCMCellSchema, OdDgPrototypeBasedElementSchema, OdDgPCMCellSchemaImpl)
RX_CONS_DEFINE_MEMBERS(OdDgPCMCellDefSchema, OdDgPrototypeBasedElementSchema, OdDgPCMCellDefSchemaImpl)
