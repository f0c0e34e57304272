// The table drawing of the test data and what the schema tests read of
// it: its schema records as bytes and the layouts of its table prototype.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "extensions/DgNamedControls.h"
#include "module/DgModule.h"
#include "SchemaFixtures.h"

namespace schematest
{
const OdUInt32 kElementSchemaHandler = 0xECDA0000;

inline OdBinaryData binary(const OdDgXAttributeEntry& x)
{
  OdBinaryData d;
  d.resize(static_cast<OdUInt32>(x.data.size()));
  for (std::size_t i = 0; i < x.data.size(); ++i)
    d[static_cast<OdUInt32>(i)] = x.data[i];
  return d;
}
inline OdUInt32 u32(const OdDgXAttributeBytes& d, std::size_t at)
{
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<OdUInt32>(d[at + 3]) << 24);
}

inline OdString text16(const OdDgXAttributeBytes& d, std::size_t from, std::size_t to)
{
  std::wstring s;
  for (std::size_t i = from; i + 1 < to && i + 1 < d.size(); i += 2)
  {
    const wchar_t c = static_cast<wchar_t>(d[i] | (d[i + 1] << 8));
    if (c == 0)
      break;
    s.push_back(c);
  }
  return OdString(s);
}

// The layout of one schema of a stored prototype, rebuilt here from the
// prototype's item record (its description ids) and the descriptions they
// name: the item kinds and names the schema records are read by. The
// prototype element itself does not hand its layouts over yet.
inline bool storedLayout(const OdDgElement& prototype, const OdString& name, OdDgPrototypeSchema& out)
{
  std::map<OdUInt32, OdDgXAttributeBytes> descriptions;
  for (const OdDgXAttributeEntry& x : prototype.getXAttributes(0xEC5C0000))
    descriptions[x.xAttributeId] = x.data;
  for (const OdDgXAttributeEntry& x : prototype.getXAttributes(kElementSchemaHandler))
  {
    const OdDgXAttributeBytes& d = x.data;
    if (d.size() < 41 || u32(d, 21) != 0xFFFFFFFCu)
      continue;
    const OdUInt32 nameEnd = u32(d, 33), idsEnd = u32(d, 37);
    if (text16(d, 21 + u32(d, 29), 21 + nameEnd) != name || 21 + idsEnd > d.size())
      continue;
    const OdUInt32 count = u32(d, 21 + nameEnd);
    const OdUInt32 maskBytes = idsEnd - nameEnd - 4 - 4 * count;
    out = OdDgPrototypeSchema(static_cast<OdUInt16>(u32(d, 25)), name);
    for (OdUInt32 i = 0; i < count; ++i)
    {
      const OdDgXAttributeBytes& item = descriptions[u32(d, 21 + nameEnd + 4 + maskBytes + 4 * i)];
      if (item.size() < 65)
        return false;
      const OdUInt32 kind = u32(item, 29);
      if (kind == 2)
        out.addNewItem(OdString(), maskBytes == 8 ? 101 : 100);
      else
        out.addNewItem(text16(item, 65, 21 + u32(item, 61)),
                       (item[34] | (item[35] << 8)) + (kind == 4 ? 10 : 0));
    }
    return true;
  }
  return false;
}
// The table drawing of the test data read once per test, with its table
// prototype element; skipped when the test data is not there.
class TableSchemaFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/ReadTableDetails_Test.dgn";
    if (access(path.c_str(), R_OK) != 0)
      GTEST_SKIP() << "no table test drawing";
    services = odDgCreateHostAppServices();
    db = services->createDatabase();
    db->readFile(OdString(path.c_str()));
    prototype = odDgPrototypeTableGetAt(db.get(), L"TextTableElementPrivateSchema").openObject();
    ASSERT_FALSE(prototype.isNull());
  }

  // The table's schema records of the prototype schema of that id.
  std::vector<OdBinaryData> tableRecords(OdUInt16 schemaId) const
  {
    std::vector<OdBinaryData> out;
    OdDgElementPtr table = OdDgElementId(db->getElementId(0x45F)).openObject();
    if (table.isNull())
      return out;
    for (const OdDgXAttributeEntry& x : table->getXAttributes(kElementSchemaHandler))
    {
      OdUInt16 prototypeIndex = 0, id = 0;
      if (odDgReadElementSchemaReference(x.data, prototypeIndex, id) && id == schemaId)
        out.push_back(binary(x));
    }
    return out;
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services;
  OdDgDatabasePtr db;
  OdDgElementPtr prototype;
};
} // namespace schematest
