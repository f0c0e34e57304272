#include "levels/DgTemplateItems.h"

#include "OdByteReader.h"
#include "OdError.h"
#include "OdByteWriter.h"
#include "record/DgRecordBytes.h"

const wchar_t* const kDgElementParamsXAttributeName = L"Ustn_ElementParams";

namespace
{
typedef OdDgBinXMLVariantAccess Access;
typedef OdDgBECXMLVariant V;

constexpr std::size_t kBlobFixedSize = 14;

void putU32(std::vector<OdUInt8>& out, std::size_t at, OdUInt32 v)
{
  OdByteWriter(out.data(), out.size()).u32At(at, v);
}

bool samePath(const OdDgTemplateItem& item, const std::vector<OdString>& path)
{
  if (item.getPathCount() != path.size())
    return false;
  for (OdUInt32 i = 0; i < path.size(); ++i)
    if (item.getPathName(i) != path[i])
      return false;
  return true;
}

void parseNode(const OdDgBinXMLNode& node, std::vector<OdString>& path, std::vector<OdDgTemplateItem>& items)
{
  for (OdUInt32 i = 0; i < node.getChildCount(); ++i)
  {
    const OdDgBinXMLItemPtr child = node.getChild(i);
    if (!child)
      continue;
    path.push_back(child->getName());
    if (child->isNode())
      parseNode(static_cast<const OdDgBinXMLNode&>(*child), path, items);
    else
    {
      OdDgTemplateValue value;
      value.setFromVariant(static_cast<const OdDgBinXMLValue&>(*child).value());
      // The last item of that path takes the value.
      OdDgTemplateItem* target = nullptr;
      for (auto it = items.rbegin(); it != items.rend() && !target; ++it)
        if (samePath(*it, path))
          target = &*it;
      if (!target)
      {
        OdDgTemplateItem fresh;
        for (const OdString& name : path)
          fresh.addPathName(name);
        items.push_back(fresh);
        target = &items.back();
      }
      target->addValue(value);
    }
    path.pop_back();
  }
}

OdDgBinXMLNode valueNode(const OdString& parentName, const OdString& valueName, const OdDgTemplateValue& value)
{
  OdDgBinXMLNode node(parentName);
  node.addChildCloneWithArg(OdDgBinXMLValue(valueName, value.toVariant()));
  return node;
}
} // namespace

// ---------------------------------------------------------------------------

bool OdDgTemplateColor::operator==(const OdDgTemplateColor& o) const
{
  return m_presence == o.m_presence && m_kind == o.m_kind && getColorIndex() == o.getColorIndex() &&
         getRgb() == o.getRgb() && getBookValue1() == o.getBookValue1() && getBookValue2() == o.getBookValue2() &&
         getBookName() == o.getBookName() && m_extra == o.m_extra;
}

// ---------------------------------------------------------------------------

OdDgTemplateColorBlob odDgReadTemplateColorBlob(const OdUInt8* data, std::size_t n)
{
  OdDgTemplateColorBlob blob;
  if (!data)
    n = 0;
  const OdByteReader r(data, n);
  if (n >= 1)
    blob.lead = r.u8At(0);
  if (n >= 2)
    blob.form = r.u8At(1);
  if (n >= 3)
    blob.index = r.u8At(2);
  // A 24-bit value: three bytes, least significant first.
  if (n >= 6)
    blob.rgb = OdUInt32(r.u16At(3)) | (OdUInt32(r.u8At(5)) << 16);
  if (n >= 10)
    blob.bookValue1 = r.u32At(6);
  if (n >= 14)
    blob.bookValue2 = r.u32At(10);
  if (n < kBlobFixedSize + 2)
    return blob;
  std::wstring name;
  std::size_t at = kBlobFixedSize;
  bool ended = false;
  for (; at + 1 < n; at += 2)
  {
    const OdUInt16 unit = r.u16At(at);
    if (unit == 0)
    {
      ended = true;
      at += 2;
      break;
    }
    name.push_back(static_cast<wchar_t>(unit));
  }
  if (!ended && at < n && r.u8At(at) == 0)
    throw OdError(eInvalidIndex, OdString("A template colour name ends in half a character"));
  blob.name = OdString(name);
  if (ended)
    blob.extra.assign(data + at, data + n);
  return blob;
}

std::vector<OdUInt8> odDgWriteTemplateColorBlob(const OdDgTemplateColor& color)
{
  std::vector<OdUInt8> out(kBlobFixedSize, 0);
  const OdUInt32 kind = color.getKind();
  if (kind > 4)
    throw OdError(eInvalidInput, OdString("A template colour of an unknown kind cannot be written"));
  out[0] = kind == 0 ? 1 : kind == 1 ? 2 : 0;
  out[1] = kind == 3 ? 2 : kind == 4 ? 3 : 1;
  if (kind >= 2)
    out[2] = static_cast<OdUInt8>(color.getColorIndex());
  if (kind >= 3)
  {
    const OdUInt32 rgb = color.getRgb();
    OdByteWriter w(out.data(), out.size());
    w.u16At(3, static_cast<OdUInt16>(rgb));
    w.u8At(5, static_cast<OdUInt8>(rgb >> 16));
  }
  if (kind == 4)
  {
    putU32(out, 6, color.getBookValue1());
    putU32(out, 10, color.getBookValue2());
    const OdString name = color.getBookName();
    for (int i = 0; i < name.getLength(); ++i)
    {
      OdDgRecordFields::putU16(out, static_cast<OdUInt16>(name.c_str()[i]));
    }
    out.push_back(0);
    out.push_back(0);
    const std::vector<OdUInt8>& extra = color.getExtraBytes();
    out.insert(out.end(), extra.begin(), extra.end());
  }
  return out;
}

// ---------------------------------------------------------------------------

void OdDgTemplateValue::setFromVariant(const OdDgBECXMLVariant& v)
{
  const OdUInt32 f = v.flags();
  if (f & V::kBool)
  {
    m_type = kBoolean;
    m_bool = v.smallValue();
  }
  else if (f & V::kByte)
  {
    m_type = kByte;
    m_byte = v.smallValue();
  }
  else if (f & kDgBinXmlBooleanKind)
  {
    m_type = kByte;
    m_byte = Access::boolean(v) ? 1 : 0;
  }
  else if (f & V::kShort)
  {
    m_type = kShort;
    m_short = static_cast<OdUInt16>(v.shortValue());
  }
  else if (f & V::kDouble)
  {
    m_type = kDouble;
    m_double = v.doubleValue();
  }
  else if (f & V::kPoint)
  {
    m_type = kPoint;
    m_point = v.pointValue();
  }
  else if (f & V::kString)
  {
    m_type = kString;
    m_string = v.stringValue();
  }
  else if (f & V::kBinary)
  {
    const OdBinaryData& b = v.binaryValue();
    const OdDgTemplateColorBlob blob = odDgReadTemplateColorBlob(b.isEmpty() ? nullptr : b.asArrayPtr(), b.size());
    OdDgTemplateColor color;
    m_type = kColor;
    if (b.size() >= 1 && blob.lead != 0)
      color.setKind(blob.lead == 1 ? 0 : 1);
    else if (b.size() >= 2 && blob.form == 3)
    {
      color.setKind(4);
      color.setColorIndex(blob.index);
      color.setRgb(blob.rgb);
      color.setBookValue1(blob.bookValue1);
      color.setBookValue2(blob.bookValue2);
      color.setBookName(blob.name);
      color.setExtraBytes(blob.extra);
    }
    else if (b.size() >= 2 && blob.form == 2)
    {
      // The RGB form keeps no index of its own.
      color.setKind(3);
      color.setRgb(blob.rgb);
      color.setColorIndex(0);
    }
    else if (b.size() >= 2 && blob.form == 1)
    {
      color.setKind(2);
      color.setColorIndex(blob.index);
    }
    else
      m_type = kNone;
    if (m_type == kColor)
      m_color = color;
  }
  else
    m_type = kNone;
}

OdDgBECXMLVariant OdDgTemplateValue::toVariant() const
{
  V v;
  switch (m_type)
  {
  case kBoolean:
    Access::setSmall(v, m_bool);
    break;
  case kByte:
    Access::setByte(v, m_byte);
    break;
  case kShort:
    Access::setShort(v, static_cast<OdInt16>(m_short));
    break;
  case kDouble:
    Access::setDouble(v, m_double);
    break;
  case kPoint:
    Access::setPoint(v, m_point);
    break;
  case kString:
    Access::setString(v, m_string);
    break;
  case kColor:
  {
    const std::vector<OdUInt8> blob = odDgWriteTemplateColorBlob(m_color);
    OdBinaryData data;
    data.resize(static_cast<OdUInt32>(blob.size()));
    for (std::size_t i = 0; i < blob.size(); ++i)
      data[static_cast<OdUInt32>(i)] = blob[i];
    Access::setBinary(v, data);
    break;
  }
  default:
    break;
  }
  return v;
}

bool OdDgTemplateValue::operator==(const OdDgTemplateValue& o) const
{
  if (m_type != o.m_type)
    return false;
  switch (m_type)
  {
  case kBoolean:
    return m_bool == o.m_bool;
  case kByte:
    return m_byte == o.m_byte;
  case kShort:
    return m_short == o.m_short;
  case kDouble:
    return m_double == o.m_double;
  case kPoint:
    return m_point.x == o.m_point.x && m_point.y == o.m_point.y && m_point.z == o.m_point.z;
  case kColor:
    return m_color == o.m_color;
  case kString:
    return m_string == o.m_string;
  default:
    return true;
  }
}

// ---------------------------------------------------------------------------

OdDgTemplateItem::OdDgTemplateItem()
  : m_path(std::make_shared<std::vector<OdString>>())
  , m_values(std::make_shared<std::vector<OdDgTemplateValue>>())
{
}

std::vector<OdString>& OdDgTemplateItem::path()
{
  if (m_path.use_count() > 1)
    m_path = std::make_shared<std::vector<OdString>>(*m_path);
  return *m_path;
}

std::vector<OdDgTemplateValue>& OdDgTemplateItem::values()
{
  if (m_values.use_count() > 1)
    m_values = std::make_shared<std::vector<OdDgTemplateValue>>(*m_values);
  return *m_values;
}

OdString OdDgTemplateItem::getPathName(OdUInt32 index) const
{
  return index < m_path->size() ? (*m_path)[index] : OdString();
}

void OdDgTemplateItem::setPathName(OdUInt32 index, const OdString& name)
{
  if (index < m_path->size())
  {
    const OdString copy = name;
    path()[index] = copy;
  }
}

void OdDgTemplateItem::addPathName(const OdString& name)
{
  const OdString copy = name;
  path().push_back(copy);
}

void OdDgTemplateItem::removePathName(OdUInt32 index)
{
  if (index < m_path->size())
    path().erase(path().begin() + index);
}

OdDgTemplateValue OdDgTemplateItem::getValue(OdUInt32 index) const
{
  return index < m_values->size() ? (*m_values)[index] : OdDgTemplateValue();
}

void OdDgTemplateItem::setValue(OdUInt32 index, const OdDgTemplateValue& value)
{
  if (index < m_values->size())
  {
    const OdDgTemplateValue copy = value;
    values()[index] = copy;
  }
}

void OdDgTemplateItem::addValue(const OdDgTemplateValue& value)
{
  const OdDgTemplateValue copy = value;
  values().push_back(copy);
}

void OdDgTemplateItem::removeValue(OdUInt32 index)
{
  if (index < m_values->size())
    values().erase(values().begin() + index);
}

bool OdDgTemplateItem::operator==(const OdDgTemplateItem& o) const
{
  return *m_path == *o.m_path && *m_values == *o.m_values;
}

// ---------------------------------------------------------------------------

void odDgParseTemplateItems(const OdDgBinXMLNode& root, std::vector<OdDgTemplateItem>& items)
{
  std::vector<OdString> path;
  parseNode(root, path, items);
}

OdDgBinXMLNode odDgBuildTemplateItemsNode(const std::vector<OdDgTemplateItem>& items)
{
  OdDgBinXMLNode root;
  for (const OdDgTemplateItem& item : items)
  {
    const OdUInt32 n = item.getPathCount();
    if (n < 2)
      throw OdError(eInvalidIndex, OdString("A template item needs a path of two names at least"));
    const OdString valueName = item.getPathName(n - 1);
    const OdString parentName = item.getPathName(n - 2);
    if (n == 2)
    {
      for (OdUInt32 i = 0; i < item.getValueCount(); ++i)
        root.addChildClone(valueNode(parentName, valueName, item.getValue(i)));
      continue;
    }
    OdDgBinXMLNode built(item.getPathName(n - 3));
    for (OdUInt32 i = 0; i < item.getValueCount(); ++i)
      built.addChildClone(valueNode(parentName, valueName, item.getValue(i)));
    // The chain is put together innermost first: every node takes a copy of
    // what it holds.
    for (OdUInt32 k = n - 3; k > 0; --k)
    {
      OdDgBinXMLNode outer(item.getPathName(k - 1));
      outer.addChildClone(built);
      built = outer;
    }
    root.addChildClone(built);
  }
  return root;
}
