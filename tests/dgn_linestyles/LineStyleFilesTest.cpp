// Line style and multiline style records of real DGN V8 files: each one's
// own fields read and written back byte for byte, with a sensible name.
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "linestyles/DgLineStyleDefRecord.h"
#include "linestyles/DgLineStyleTable.h"
#include "module/DgModule.h"
#include "linestyles/DgMultilineStyle.h"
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

TEST(LineStyleFiles, DefinitionRecordsRoundTripTheirBodies)
{
  const std::vector<std::string> files = v8Files();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data under " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int definitions = 0;
  int kinds[5] = {};
  for (const std::string& path : files)
  {
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      continue;
    }
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull() || e->getElementType() != 95 || e->header().levelOrSubtype != 8)
        return;
      const OdDgByteArray& rec = e->recordBytes();
      ASSERT_GT(rec.size(), kHeader) << path;
      OdByteReader reader(rec.data() + kHeader, rec.size() - kHeader);
      OdDgLineStyleDefTableRecordImpl def;
      ASSERT_NO_THROW(def.readFields(reader)) << path;
      std::vector<OdUInt8> out;
      def.writeFields(out);
      // Bodies that end in the trailing block come back whole; others up
      // to the handles, since the writer always adds the block.
      // The name is cut at its first zero unit: what the file left after it
      // is written as zeros.
      std::vector<OdUInt8> stored(rec.begin() + kHeader, rec.end());
      bool ended = false;
      for (std::size_t i = 36; i + 1 < 164 && i + 1 < stored.size(); i += 2)
      {
        ended = ended || (stored[i] == 0 && stored[i + 1] == 0);
        if (ended)
          stored[i] = stored[i + 1] = 0;
      }
      const std::size_t compared = std::min(out.size(), stored.size());
      // Lengths stored as denormals or non-finite values read as 0 (the one
      // change reading makes); every other byte comes back.
      std::size_t at = 0;
      while (at < compared)
      {
        if (out[at] == stored[at])
        {
          ++at;
          continue;
        }
        const std::size_t field = at - (at - 4) % 8;     // the data's doubles lie at 4 mod 8
        OdUInt64 bits = 0, written = 0;
        for (int i = 7; i >= 0; --i)
        {
          bits = bits << 8 | stored[field + i];
          written = written << 8 | out[field + i];
        }
        const OdUInt64 exponent = (bits >> 52) & 0x7FF;
        if (field + 8 > compared || written != 0 || (exponent != 0 && exponent != 0x7FF))
          break;
        at = field + 8;
      }
      EXPECT_EQ(at, compared) << path << " " << def.getName().toUtf8() << " kind " << def.getResourceKind()
                              << " differs at " << at << " of " << out.size() << "/" << stored.size();
      const int kind = def.getResourceKind();
      if (kind >= 1 && kind <= 4)
        ++kinds[kind];
      ++definitions;
    });
  }
  std::printf("definitions %d: point symbols %d, compounds %d, line codes %d, line points %d\n", definitions,
              kinds[1], kinds[2], kinds[3], kinds[4]);
  if (definitions == 0)
    GTEST_SKIP() << "no line-style definition records in the sample files";
  EXPECT_EQ(kinds[1] + kinds[2] + kinds[3] + kinds[4], definitions);
}
