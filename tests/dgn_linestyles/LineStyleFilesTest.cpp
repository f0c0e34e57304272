// Line style and multiline style records of real DGN V8 files: each one's
// own fields read and written back byte for byte, with a sensible name.
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>

#include "DgDatabase.h"
#include "DgHostAppServices.h"
#include "DgLineStyleTable.h"
#include "DgModule.h"
#include "DgMultilineStyle.h"
#include "OdError.h"

namespace
{
std::vector<std::string> v8Files()
{
  std::vector<std::string> files;
  for (const char* sub : {"/dgn/v8/mspython", "/dgn/v8/tika"})
  {
    const std::string dir = std::string(VT_TESTDATA) + sub;
    if (DIR* d = opendir(dir.c_str()))
    {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.')
          files.push_back(dir + "/" + e->d_name);
      closedir(d);
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

const std::size_t kHeader = 36;
}

TEST(LineStyleFiles, StoredRecordsRoundTripTheirOwnFields)
{
  const std::vector<std::string> files = v8Files();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data under " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int lineStyles = 0, multilines = 0, named = 0, namedFromFile = 0, unresolved = 0;
  for (const std::string& path : files)
  {
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      continue;                                     // files the loader refuses are its own tests' concern
    }
    OdDgLineStyleTableImpl table;
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull() || e->getElementType() != 95)
        return;
      const OdDgByteArray& rec = e->recordBytes();
      const OdUInt32 kind = e->header().levelOrSubtype;
      if (kind == 7)
      {
        ASSERT_GE(rec.size(), kHeader + OdDgLineStyleTableRecordImpl::kRecordSize) << path;
        OdByteReader reader(rec.data() + kHeader, OdDgLineStyleTableRecordImpl::kRecordSize);
        OdDgLineStyleTableRecordImpl* r = table.readRecord(reader);
        std::vector<OdUInt8> out;
        r->writeFields(out);
        EXPECT_TRUE(std::equal(out.begin(), out.end(), rec.begin() + kHeader)) << path;
        EXPECT_GT(r->getName().getLength(), 0) << path;
        EXPECT_LE(r->getDefinitionKind(), 4u) << path;
        // A definition stored in the file is named by a handle.
        if (r->getFlagBit0())
          EXPECT_NE(r->getDefinitionHandle(), 0u) << path << " " << r->getEntryId();
        ++lineStyles;
      }
      else if (kind == 6)
      {
        OdByteReader reader(rec.data() + kHeader, rec.size() - kHeader);
        CDGMultiLineStyle style;
        style.readFields(reader);
        std::vector<OdUInt8> out;
        style.writeFields(out);
        ASSERT_LE(kHeader + out.size(), rec.size());
        EXPECT_TRUE(std::equal(out.begin(), out.end(), rec.begin() + kHeader)) << path;
        ++multilines;
      }
    });
    // Every line style an element names resolves in the file's table.
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull() || !e->header().isGraphic() || !e->header().hasDisplayBlock())
        return;
      const OdUInt32 style = OdUInt32(e->getLineStyleEntryId());
      ++named;
      if (OdInt32(style) < 0)
        ++namedFromFile;                                // only the file's own table can answer these
      if (!table.getAtEntryId(style))
      {
        ++unresolved;
        std::printf("%s: unresolved %d type %d\n", path.c_str(), int(style), e->getElementType());
      }
    });
  }
  std::printf("line styles %d, multiline styles %d, styles named %d (%d of the file's own), unresolved %d\n",
              lineStyles, multilines, named, namedFromFile, unresolved);
  EXPECT_GT(lineStyles, 0);
  EXPECT_GT(multilines, 0);
  EXPECT_GT(namedFromFile, 0);
  EXPECT_EQ(unresolved, 0);
}
