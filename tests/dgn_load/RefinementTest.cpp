#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <map>

#include "DgDatabase.h"
#include "DgModule.h"
#include "DgRefinement.h"
#include "Dgn8FileController.h"
#include "DgnFixtures.h"
#include "OdError.h"

using namespace dgtest;

namespace
{
// A stored X-attribute set for `handle` with entries (handler, payload).
std::vector<OdUInt8> xaSetOf(OdUInt64 handle, const std::vector<std::pair<OdUInt32, std::vector<OdUInt8>>>& entries)
{
  std::vector<OdUInt8> s(28, 0);
  putU64(s, 16, handle);
  putU32(s, 24, static_cast<OdUInt32>(entries.size()));
  for (const auto& e : entries)
  {
    std::vector<OdUInt8> head(16, 0);
    putU32(head, 0, e.first);
    putU32(head, 8, 0x80000000u | static_cast<OdUInt32>(e.second.size()));
    s.insert(s.end(), head.begin(), head.end());
    s.insert(s.end(), e.second.begin(), e.second.end());
  }
  return s;
}

std::vector<OdUInt8> word(OdUInt32 v)
{
  std::vector<OdUInt8> w(8, 0);
  putU32(w, 0, v);
  return w;
}

std::string refinedName(const std::vector<OdUInt8>& rec, const std::vector<OdUInt8>& set)
{
  OdDgRecordKey key;
  key.read(rec.data(), rec.size(), 0);
  OdRxClass* cls = key.header.type == 66 ? OdDgApplicationData::desc()
                   : key.header.type == 2 ? OdDgCellHeader3d::desc()
                                          : OdDgProxyElement::desc();
  OdDgElementPtr e = OdDgElement::cast(cls->create().get());
  e->readRecord(key, rec.data(), static_cast<OdUInt32>(rec.size()));
  e->setXAttributeSet(set);
  OdDgElementPtr r = odDgRefineElement(e.get());
  if (r.isNull())
    return "";
  EXPECT_EQ(r->recordBytes(), rec);
  EXPECT_EQ(r->xAttributeSet(), set);
  return str(r->isA()->name());
}
} // namespace

TEST(DgRefinement, RecordsMoveIntoTheClassTheirContentsName)
{
  OdDgModuleScope module;
  auto t106 = record(106, 0x1000, 120, 0x10);
  auto t107 = record(107, 0, 60, 0x11);
  struct Case
  {
    const char* what;
    std::vector<OdUInt8> rec;
    std::vector<OdUInt8> set;
    const char* cls;
  } cases[] = {
    {"section clip", t106, xaSetOf(0x10, {{0x006D0000, {}}, {0x006D0001, {}}}), "OdDgSectionClip"},
    {"terrain over section clip", t106,
     xaSetOf(0x10, {{0x006D0000, {}}, {0x006D0001, {}}, {0x56EC0000, word(0x58D3000C)}}), "OdDgTerrain"},
    {"table", t106, xaSetOf(0x10, {{0x56EC0000, word(0x592D0000)}}), "OdDgTableElement"},
    {"unknown extended type", t106, xaSetOf(0x10, {{0x56EC0000, word(0x12345678)}}), ""},
    {"environment map table", t107, xaSetOf(0x11, {{0x58750001, {}}}), "OdDgEnvironmentMapTable"},
    {"display style table", t107, xaSetOf(0x11, {{0x58660000, {}}}), "OdDgDisplayStyleTable"},
    {"empty display style table", t107, xaSetOf(0x11, {{0x56EC0000, word(0x006F0000)}}), "OdDgDisplayStyleTable"},
    {"empty environment map table", t107, xaSetOf(0x11, {{0x56EC0000, word(0x58740001)}}),
     "OdDgEnvironmentMapTable"},
    {"prototype", t107, xaSetOf(0x11, {{0x56EC0000, word(0xEC3A0000)}}), "OdDgPrototypeElement"},
    {"level mask group", t107, xaSetOf(0x11, {{0x56EC0000, word(0x006B0002)}}),
     "OdDgReferenceAttachmentLevelMaskGroup"},
    {"type 107 without X-attributes", t107, {}, ""},
    {"X-attribute claiming too many bytes", t107, [] {
       auto s = xaSetOf(0x11, {{0x56EC0000, word(0xEC3A0000)}});
       putU32(s, 28 + 8, 0x80000000u | 5000);
       return s;
     }(), ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(refinedName(c.rec, c.set), c.cls) << c.what;
  // Application elements by signature.
  auto print = record(66, 0, 60, 0x12, 20);
  putU16(print, 36, 0x571A);
  EXPECT_EQ(refinedName(print, {}), "OdDgPrintStyleTableRecord");
  auto tmpl = record(66, 0, 60, 0x13, 20);
  putU16(tmpl, 36, 0x583B);
  EXPECT_EQ(refinedName(tmpl, {}), "");
  EXPECT_EQ(refinedName(tmpl, xaSetOf(0x13, {{0x583B0001, {}}})), "OdDgElementTemplate");
  // A cell with an OLE linkage.
  auto cell = record(2, 0x1000, 140, 0x14);
  putU16(cell, 44, 0x0800);
  addStringLinkage(cell, 1, "x");
  putU16(cell, 142, 0xB01E);                          // the linkage's primary id
  EXPECT_EQ(refinedName(cell, {}), "OdDgOle2Frame3d");
}

TEST(DgRefinement, RealFilesHoldRefinedElements)
{
  const std::string root = std::string(VT_TESTDATA) + "/dgn/v8";
  std::vector<std::string> files;
  for (const char* sub : {"/mspython", "/tika"})
    if (DIR* d = opendir((root + sub).c_str()))
    {
      while (dirent* e = readdir(d))
      {
        const std::string name = e->d_name;
        if (name[0] != '.' && name.find(".i.dgn") == std::string::npos)
          files.push_back(root + sub + "/" + name);
      }
      closedir(d);
    }
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::map<std::string, int> counts;
  for (const std::string& f : files)
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(f));
    db->forEachStub([&](OdDgElementStub& s) {
      if (OdDgElementPtr e = OdDgElementId(&s).openObject())
        ++counts[str(e->isA()->name())];
    });
  }
  // The numbers of type 107 and 106 records whose extended-type X-attribute
  // names these classes, counted from the files' streams with olefile.
  EXPECT_EQ(counts["OdDgReferenceAttachmentLevelMaskGroup"], 40);
  EXPECT_EQ(counts["OdDgPrototypeElement"], 9);
  EXPECT_EQ(counts["OdDgVariablesList"], 6);
  EXPECT_EQ(counts["OdDgTableElement"], 1);
}
