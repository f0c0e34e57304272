// A file loads the same whichever way it is read: its chunks parsed when it
// is opened or left for the loader, restored on one thread or on the pool.
#include <gtest/gtest.h>

#include "DgBlock.h"
#include "DgDatabase.h"
#include "DgModule.h"
#include "Dgn8FileController.h"
#include "DgnFixtures.h"
#include "OdError.h"

using namespace dgtest;

TEST(DgLoadPaths, ChunksParsedAtOpenOrLeftToTheLoaderLoadAlikeOnBothPaths)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const std::string path = tempPath("load_paths.dgn");
  std::vector<std::vector<OdUInt8>> records;
  for (OdUInt64 h = 0x40; h < 0x45; ++h)
    records.push_back(record(3, 0x1000, 120, h));
  writeV8(path, {{"$1", stream(chunkData(records, 5), 16)}, {"$2", stream(chunkData({record(4, 0x1000, 200, 0x50)}, 1), 16)}});
  for (bool deferParse : {false, true})
    for (int mode : {0, 1})
    {
      SCOPED_TRACE(std::string(deferParse ? "parse left to the loader" : "parsed at open") +
                   (mode ? ", on the pool" : ", on one thread"));
      OdDgFilePtr file = OdDgFile::open(OdString(path), false, deferParse, false);
      ASSERT_FALSE(file.isNull());
      OdDgDatabasePtr db = services->createDatabase();
      db->setMultithreadingMode(mode);
      OdDgn8FileControllerPtr controller = OdDgn8FileController::create(db.get());
      try
      {
        controller->loadFile(file.get(), false);
      }
      catch (const OdError& e)
      {
        ADD_FAILURE() << "the load failed: " << str(e.description());
        continue;
      }
      EXPECT_EQ(controller->damagedChunks(), 0u);
      ASSERT_EQ(db->numModels(), 1u);
      EXPECT_EQ(db->modelAt(0)->graphicElementIds().size(), 6u);
    }
  std::remove(path.c_str());
}
