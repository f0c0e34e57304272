// The records of the V8 test drawings become the element classes that the
// class table names for their type and subtype: per drawing, the count of
// elements by class equals an oracle made from the records' own bytes and
// the table, with proxies exactly where the table has no class.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "record/DgElementRecord.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "OdAnsiString.h"
#include "OdRxDictionary.h"
#include "module/DgElementKinds.h"

namespace
{
std::vector<std::string> drawings()
{
  std::vector<std::string> files;
  const std::string dir = std::string(VT_TESTDATA) + "/dgn/v8/mspython";
  if (DIR* d = opendir(dir.c_str()))
  {
    while (dirent* e = readdir(d))
    {
      const std::string name = e->d_name;
      if (name[0] != '.' && name.find(".i.dgn") == std::string::npos)
        files.push_back(dir + "/" + name);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The class table as the module's .def gives it, by (type, column).
const std::map<std::pair<int, int>, std::string>& tableByKey()
{
  static const std::map<std::pair<int, int>, std::string> table = [] {
    std::map<std::pair<int, int>, std::string> t;
#define DG_ABSTRACT_CLASS(Name, Parent)
#define DG_ELEMENT_CLASS(Name, Parent, Type, Column) t[std::make_pair(Type, Column)] = #Name;
#include "registry/DgElementClasses.def"
#undef DG_ELEMENT_CLASS
#undef DG_ABSTRACT_CLASS
    return t;
  }();
  return table;
}

std::string str(const OdString& s)
{
  return OdAnsiString(s).c_str();
}

OdRxClass* classNamed(const std::string& name)
{
  OdRxObjectPtr o = odrxClassDictionary()->getAt(OdString(name.c_str()));
  return dynamic_cast<OdRxClass*>(o.get());
}

// The oracle's class for one record: the table's class for its key, else
// the proxy its graphic and complex flags choose. Types 106 and 107 are
// refined from their X-attributes and counted apart.
std::string oracleClass(const OdDgElement& e)
{
  const OdDgByteArray& r = e.recordBytes();
  OdDgRecordKey key;
  key.read(r.data(), r.size(), e.recordSubType());
  const int type = key.header.type;
  if (type == 106 || type == 107)
    return "(refined)";
  // Table entries without a subtype of their own take their table's, which
  // only the chunk they came in knows: the loader's subtype stands in.
  const OdUInt32 subtype = type == 95 ? e.recordSubType() : key.subtype;
  const int column = static_cast<int>(odDgElementColumn(type, subtype, key.threeD));
  auto it = tableByKey().find(std::make_pair(type, column));
  if (it != tableByKey().end())
    return it->second;
  const bool graphic = e.displayHeader().hasDisplayBlock();
  if (e.isComplex())
    return graphic ? "OdDgComplexProxyGraphicsElement" : "OdDgComplexProxyElement";
  return graphic ? "OdDgProxyGraphicsElement" : "OdDgProxyElement";
}
} // namespace

TEST(DgElementClassFiles, CountsByClassPerDrawingEqualTheTablesOracle)
{
  const std::vector<std::string> files = drawings();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdUInt64 elements = 0, proxies = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    std::map<std::string, int> got, expected;
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull() || dynamic_cast<OdDgModel*>(e.get()))
        return;
      const std::string want = oracleClass(*e);
      std::string have = str(e->isA()->name());
      // Cells and application data may be refined into a subclass of the
      // table's class (by name, signature or X-attribute); they count
      // under the table's class.
      if (want != have && want != "(refined)")
        if (OdRxClass* base = classNamed(want))
          if (e->isA()->isDerivedFrom(base))
            have = want;
      // Tag sets that hold a schema become schemas or item type libraries,
      // classes of their own on the tag set's record.
      if (want == "OdDgTagDefinitionSet" && (have == "OdDgECSchema" || have == "OdDgItemTypeLibrary"))
        have = want;
      if (want == "(refined)")
        have = want;
      // A read hands the dictionary tables of the tree and their records
      // over to dictionaries.
      if (have == "OdDgDictionary" && (want == "OdDgDictionaryTable" || want == "OdDgDictionaryTableRecord"))
        have = want;
      ++got[have];
      ++expected[want];
      ++elements;
      if (have.find("Proxy") != std::string::npos)
        ++proxies;
    });
    EXPECT_EQ(got, expected);
  }
  EXPECT_GT(elements, 1000u);
  EXPECT_GT(proxies, 0u);
}
