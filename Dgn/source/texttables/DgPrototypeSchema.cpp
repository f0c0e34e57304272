#include "texttables/DgPrototypeSchema.h"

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

bool OdDgTablePrototypeData::getSchemaAt(OdUInt16 id, OdDgPrototypeSchema& out) const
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
