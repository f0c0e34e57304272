// Real files with attachments: every attachment resolves or says why, and
// those whose files lie beside them load.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferencedFiles.h"

namespace fs = std::filesystem;

TEST(CorpusReferences, AttachmentsResolveToTheFilesBesideThem)
{
  const fs::path folder = fs::path(VT_TESTDATA) / "dgn" / "v8" / "mspython";
  if (!fs::is_directory(folder))
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::size_t seen = 0, loaded = 0;
  // Where file names ignore case, the first two names open the same file and its attachments count
  // twice, so the totals are not numbers of distinct attachments.
  for (const char* name : {"REFERENCE.dgn", "Reference.dgn", "ref4.dgn", "Attach_080904.dgn", "Attach_081107.dgn"})
  {
    const fs::path path = folder / name;
    if (!fs::exists(path))
      continue;
    SCOPED_TRACE(name);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path.string().c_str()));
    for (const OdDgModelPtr& m : db->models())
      for (const OdDgElementId& id : m->controlElementIds())
      {
        OdDgElementPtr e = id.openObject();
        if (e.isNull() || e->getElementType() != 100)
          continue;
        ++seen;
        // Starts at a value that neither branch below accepts as loaded or host file, so a success
        // has to be reported by the call.
        OdDgReferenceResolution why = OdDgReferenceResolution::kNotAttachment;
        OdDgDatabasePtr ref = odDgReferenceGetReferencedDatabase(*e, &why);
        const OdString stored = OdDgReferenceAttachment(*e).getFileName();
        std::string bare = stored.toUtf8();
        // Stored names may carry a folder or drive in either slash style: "C:\jobs\tags.dgn" is
        // cut to "tags.dgn".
        const std::size_t cut = bare.find_last_of("\\/:");
        if (cut != std::string::npos)
          bare = bare.substr(cut + 1);
        // The empty check matters because joining an empty name gives the folder itself, which
        // exists. A name stored without extension, such as "tags", is also tried as "tags.dgn".
        const bool beside = !bare.empty() && (fs::exists(folder / bare) || fs::exists(folder / (bare + ".dgn")));
        SCOPED_TRACE(stored.toUtf8());
        if (beside)
        {
          // Files of the corpus open, unless they are the host itself.
          ASSERT_FALSE(ref.isNull()) << static_cast<int>(why);
          EXPECT_TRUE(why == OdDgReferenceResolution::kLoaded || why == OdDgReferenceResolution::kHostFile);
          // Reached only with a non-null database, since the assertion above leaves the test
          // otherwise.
          EXPECT_FALSE(ref->models().empty());
          // Adds one for a separately loaded file and nothing for the host, so the final minimum
          // cannot be met by attachments to the host itself.
          loaded += why == OdDgReferenceResolution::kLoaded;
        }
        else
          EXPECT_TRUE(ref.isNull() || why == OdDgReferenceResolution::kHostFile) << static_cast<int>(why);
      }
  }
  // The folder can exist without any of the listed files, and the test then skips instead of
  // passing with nothing checked.
  if (seen == 0)
    GTEST_SKIP() << "no attachments in the files present";
  // Reference.dgn shows tags.dgn, which lies beside it.
  if (fs::exists(folder / "Reference.dgn") && fs::exists(folder / "tags.dgn"))
    EXPECT_GE(loaded, 1u);
  RecordProperty("attachments", static_cast<int>(seen));
  RecordProperty("loaded", static_cast<int>(loaded));
}
