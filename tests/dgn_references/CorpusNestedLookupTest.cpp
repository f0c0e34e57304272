// Real files with attachments, many of their own file and nested up to
// 1000 deep: the nested lookup of every attachment ends quickly, answers
// only the model the attachment shows, refuses circular attachments, and
// follows an attachment of another file that lies beside its host.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferencedFiles.h"

namespace fs = std::filesystem;

TEST(CorpusNestedLookup, EveryAttachmentsLookupEndsAndAnswersOnlyItsShownModel)
{
  const fs::path folder = fs::path(VT_TESTDATA) / "dgn" / "v8" / "mspython";
  if (!fs::is_directory(folder))
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // The attachments whose answer the files settle: the self-reference of
  // the raster override drawings is circular, the cell's attachment of
  // nest depth 1000 shows a model without further nesting, and
  // Reference.dgn's "Tag" shows tags.dgn when that lies beside it.
  const struct
  {
    const char* file;
    const char* model;
    const char* logicalName;
    bool circular;
    bool found;
  } settled[] = {{"RasterOverrides.dgn", "self_ref", "", true, false},
                 {"rasteroverrides_empty.dgn", "self_ref", "", true, false},
                 {"Barrier.cel", "Barrier", "Barrier-Barrier01, Barrier", false, true},
                 {"Reference.dgn", "Default", "Tag", false, fs::exists(folder / "tags.dgn")}};
  std::size_t seen = 0, settledSeen = 0;
  for (const char* name : {"leader.dgn", "AnnotationAttachment_Section_Plan_Elevantion.dgn", "RasterOverrides.dgn",
                           "rasteroverrides_empty.dgn", "Barrier.cel", "Reference.dgn"})
  {
    const fs::path path = folder / name;
    if (!fs::exists(path))
      continue;
    SCOPED_TRACE(name);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path.string().c_str()));
    for (const OdDgModelPtr& m : db->models())
      odDgForEachReferenceAttachment(*m, [&](OdDgElement& e) {
        OdDgReferenceAttachmentHeaderPtr a = OdDgReferenceAttachmentHeader::cast(&e);
        ASSERT_FALSE(a.isNull());
        ++seen;
        SCOPED_TRACE(a->getLogicalName().toUtf8());
        const auto start = std::chrono::steady_clock::now();
        const OdDgElementId nested = a->findNestedReferencedModel();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 1.0);
        OdDgModelPtr shown = odDgReferenceGetReferencedModel(*a);
        if (!nested.isNull())
        {
          ASSERT_FALSE(shown.isNull());
          EXPECT_EQ(shown->elementId(), nested);
          EXPECT_FALSE(a->isSelfReference());
        }
        for (const auto& s : settled)
          if (std::string(name) == s.file && m->getName() == OdString(s.model) &&
              a->getLogicalName() == OdString(s.logicalName))
          {
            ++settledSeen;
            EXPECT_EQ(s.circular, a->isSelfReference());
            EXPECT_EQ(s.found, !nested.isNull());
          }
      });
  }
  if (seen == 0)
    GTEST_SKIP() << "none of the files with attachments is present";
  std::size_t present = 0;
  for (const auto& s : settled)
    present += fs::exists(folder / s.file) ? 1 : 0;
  EXPECT_EQ(present, settledSeen);
  RecordProperty("attachments", static_cast<int>(seen));
  RecordProperty("settled", static_cast<int>(settledSeen));
}
