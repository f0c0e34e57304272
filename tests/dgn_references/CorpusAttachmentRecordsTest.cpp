// The attachments of the real drawings: every record's fixed part reads and
// writes back byte for byte, and the fields hold what those files store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "database/DgDatabase.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceRecord.h"

namespace
{
struct Seen
{
  std::string file;
  OdString fileName, logicalName, modelName;
  OdDgReferenceFields fields;
  bool ownFile = false;
  bool circular = false;
};

std::string leaf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::vector<Seen> corpusAttachments(OdDgHostAppServicesPtr& services)
{
  std::vector<Seen> seen;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    for (const OdDgModelPtr& m : db->models())
      for (const OdDgElementId& id : m->controlElementIds())
      {
        OdDgElementPtr e = id.openObject();
        if (e.isNull() || e->getElementType() != 100)
          continue;
        SCOPED_TRACE(leaf(path));
        const OdDgReferenceAttachment ref(*e);
        EXPECT_TRUE(ref.isValid());
        // The fixed part as written is the record's own bytes.
        std::vector<OdUInt8> written;
        ref.fields().write(written);
        const OdDgByteArray& record = e->recordBytes();
        ASSERT_LE(OdDgReferenceFields::kFieldsAt + written.size(), record.size());
        EXPECT_TRUE(std::equal(written.begin(), written.end(), record.begin() + OdDgReferenceFields::kFieldsAt));
        // A record made from the fields holds the same fixed part.
        OdDgElementPtr made = odDgNewReferenceAttachment(ref.fields());
        std::vector<OdUInt8> again;
        OdDgReferenceAttachment(*made).fields().write(again);
        EXPECT_EQ(written, again);
        Seen s;
        s.file = leaf(path);
        s.fileName = ref.getFileName();
        s.logicalName = ref.getLogicalName();
        s.modelName = ref.getModelName();
        s.fields = ref.fields();
        // No file name: a model of the file itself.
        s.ownFile = s.fileName.isEmpty();
        s.circular = odDgReferenceIsCircular(*e);
        seen.push_back(s);
      }
  });
  return seen;
}
} // namespace

TEST(CorpusAttachmentRecords, EveryRecordWritesBackItsBytesAndHoldsWhatTheFilesStore)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const std::vector<Seen> seen = corpusAttachments(services);
  std::map<std::string, int> perFile;
  int own = 0;
  std::vector<std::string> circular;
  for (const Seen& s : seen)
  {
    ++perFile[s.file];
    own += s.ownFile;
    if (s.circular)
      circular.push_back(s.file + ":" + s.modelName.toUtf8());
  }
  // "self_ref" of the two raster override drawings shows the model that
  // holds it; every other attachment of the file shows another model.
  EXPECT_EQ((std::vector<std::string>{"RasterOverrides.dgn:self_ref", "rasteroverrides_empty.dgn:self_ref"}), circular);
  // 38 attachments of a model of their own file, 8 of other files (ref4.dgn
  // names wf2.dgn and shared.dgn once each).
  EXPECT_EQ(46u, seen.size());
  EXPECT_EQ(11u, perFile.size());
  EXPECT_EQ(38, own);
  // 20 of its own models and one of a file that is not there.
  EXPECT_EQ(21, perFile["leader.dgn"]);
  EXPECT_EQ(11, perFile["AnnotationAttachment_Section_Plan_Elevantion.dgn"]);
  EXPECT_EQ(3, perFile["RasterOverrides.dgn"]);
  EXPECT_EQ(3, perFile["rasteroverrides_empty.dgn"]);
  EXPECT_EQ(1, perFile["Barrier.cel"]);

  double lo = 1e300, hi = 0;
  int clipped = 0, deep = 0;
  std::vector<std::string> rasterNames;
  for (const Seen& s : seen)
  {
    const OdDgReferenceFields& f = s.fields;
    if (s.file == "leader.dgn" && s.ownFile)
    {
      lo = std::min(lo, f.scale);
      hi = std::max(hi, f.scale);
      EXPECT_EQ(1, f.nestDepth);
    }
    else if (s.file == "AnnotationAttachment_Section_Plan_Elevantion.dgn")
    {
      deep += f.nestDepth == 99;
      if (!f.clipPoints.empty())
      {
        // Four corners and the first again, in the drawing's own units.
        EXPECT_EQ(5u, f.clipPoints.size());
        EXPECT_TRUE(f.clipPoints.front().isEqualTo(f.clipPoints.back()));
        EXPECT_EQ(99, f.nestDepth);
        ++clipped;
      }
    }
    else if (s.file == "Barrier.cel")
      EXPECT_EQ(1000, f.nestDepth);
    else if (s.file == "RasterOverrides.dgn")
      rasterNames.push_back(s.modelName.toUtf8());
    else if (s.file == "Reference.dgn")
    {
      EXPECT_EQ(OdString("tags.dgn"), s.fileName);
      EXPECT_EQ(OdString("Tag"), s.logicalName);
      EXPECT_TRUE(f.masterOrigin.isEqualTo(OdGePoint3d(50000, 150000, 0)));
      EXPECT_TRUE(f.transformation.isEqualTo(OdGeMatrix3d::kIdentity));
      EXPECT_EQ(1.0, f.scale);
    }
  }
  EXPECT_NEAR(0.08, lo, 1e-9);
  EXPECT_NEAR(96.0, hi, 1e-9);
  EXPECT_EQ(5, clipped);
  EXPECT_EQ(8, deep);
  std::sort(rasterNames.begin(), rasterNames.end());
  EXPECT_EQ((std::vector<std::string>{"ref_1", "ref_2", "self_ref"}), rasterNames);
}
