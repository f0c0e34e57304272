#include "texttables/DgPrototypeSchema.h"

#include <vector>

OdBinaryData OdDgTablePrototypeData::getDefaultHeaderData()
{
  static const OdUInt8 kDefault[17] = {0xDA, 0xEC, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00};
  OdBinaryData data;
  data.resize(sizeof kDefault);
  for (OdUInt32 i = 0; i < sizeof kDefault; ++i)
    data[i] = kDefault[i];
  return data;
}

OdDgPrototypeSchema OdDgTablePrototypeData::getSchemaAt(OdUInt32 position) const
{
  for (const auto& s : m_schemas)
    if (position-- == 0)
      return s.second;
  return OdDgPrototypeSchema();
}

bool OdDgTablePrototypeData::getSchema(OdUInt16 id, OdDgPrototypeSchema& out) const
{
  const auto it = m_schemas.find(id);
  if (it == m_schemas.end())
    return false;
  out = it->second;
  return true;
}

bool OdDgTablePrototypeData::getSchemaByName(const OdString& name, OdDgPrototypeSchema& out) const
{
  for (const auto& s : m_schemas)
    if (s.second.getName() == name)
    {
      out = s.second;
      return true;
    }
  return false;
}

OdInt32 OdDgTablePrototypeData::getSchemaIdByName(const OdString& name) const
{
  OdDgPrototypeSchema schema;
  return getSchemaByName(name, schema) ? schema.getId() : -1;
}

bool odDgIsVariablePrototypeItem(OdInt32 type)
{
  switch (type)
  {
  case OdDgPrototypeSchemaItem::kStructArray:
  case OdDgPrototypeSchemaItem::kVariableList:
  case OdDgPrototypeSchemaItem::kString:
  case OdDgPrototypeSchemaItem::kBoolArray:
  case OdDgPrototypeSchemaItem::kDateTimeArray:
  case OdDgPrototypeSchemaItem::kDoubleArray:
  case OdDgPrototypeSchemaItem::kInt32Array:
  case OdDgPrototypeSchemaItem::kPoint3dArray:
  case OdDgPrototypeSchemaItem::kStringArray:
    return true;
  default:
    return false;
  }
}

OdUInt32 odDgPrototypeItemFixedSize(OdInt32 type, bool firstItem)
{
  if (odDgIsVariablePrototypeItem(type))
    return 4;
  switch (type)
  {
  case OdDgPrototypeSchemaItem::kBool:
    return 1;
  case OdDgPrototypeSchemaItem::kDateTime:
  case OdDgPrototypeSchemaItem::kDouble:
    return 8;
  case OdDgPrototypeSchemaItem::kInt32:
    return 4;
  case OdDgPrototypeSchemaItem::kPoint3d:
    return 24;
  case OdDgPrototypeSchemaItem::kNullFlags32:
    return firstItem ? 4 : 0;
  case OdDgPrototypeSchemaItem::kNullFlags64:
    return firstItem ? 8 : 0;
  default:
    return 0;
  }
}

void odDgNormalizePrototypeSchema(OdDgPrototypeSchema& schema)
{
  const OdUInt32 n = schema.getItemCount();
  std::vector<OdUInt32> fixed, variable;
  bool fixedAfterVariable = false;
  for (OdUInt32 i = 0; i < n; ++i)
  {
    if (odDgIsVariablePrototypeItem(schema.getItem(i).getType()))
      variable.push_back(i);
    else
    {
      fixedAfterVariable = fixedAfterVariable || !variable.empty();
      fixed.push_back(i);
    }
  }
  if (!fixedAfterVariable)
    return;
  std::vector<OdUInt32> order(fixed);
  order.insert(order.end(), variable.begin(), variable.end());
  // newAt[old position] = new position
  std::vector<OdUInt32> newAt(n);
  OdDgPrototypeSchema moved(schema.getId(), schema.getName());
  for (OdUInt32 k = 0; k < n; ++k)
  {
    newAt[order[k]] = k;
    moved.addItem(schema.getItem(order[k]));
  }
  for (OdUInt32 k = 0; k < n; ++k)
  {
    OdDgPrototypeSchemaItem item = moved.getItem(k);
    const OdInt32 parent = item.getParentIndex();
    if (parent <= 0 || static_cast<OdUInt32>(parent) >= n)
      continue;
    const OdUInt32 to = newAt[static_cast<OdUInt32>(parent)];
    if (to != static_cast<OdUInt32>(parent))
    {
      item.setParentIndex(static_cast<OdInt32>(to));
      moved.setItem(k, item);
    }
  }
  schema = moved;
}
