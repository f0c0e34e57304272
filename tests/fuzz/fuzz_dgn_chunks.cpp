// The DGN V8 chunk parser, element restoration and the file loader over
// untrusted bytes. The first byte chooses the road:
//   0 the rest is a stored element chunk stream (16 plain bytes, then zlib);
//   1 the rest is inflated element chunk data;
//   2 the rest is inflated element chunk data loaded as a model's graphic
//     section of a small V8 file's block tree, on one thread, on the pool
//     and partially;
//   3 the rest is a whole compound file read as a DGN file, then written.
// Roads 0 and 1 also read the rest as a model index.
#include <cstddef>
#include <cstdint>

#include "record/DgBlock.h"
#include "database/DgDatabase.h"
#include "storage/DgModelIndex.h"
#include "module/DgModule.h"
#include "storage/Dgn8FileController.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "FuzzDgnSmallDrawings.h"

namespace
{

void readStream(const OdDgByteArray& bytes, int mode)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  if (!bytes.empty())
    stream->putBytes(bytes.data(), bytes.size());
  OdDgDatabasePtr db = services()->createDatabase();
  db->setMultithreadingMode(mode);
  try
  {
    db->readFile(stream.get());
    db->forEachStub([](OdDgElementStub& s) { OdDgElementId(&s).openObject(); });
    OdMemoryStreamPtr out = OdMemoryStream::create();
    db->writeFile(out.get());
  }
  catch (const OdError&)
  {
    // Rejected cleanly.
  }
}

// The block tree of a small V8 file whose one model's graphic section
// holds `chunkData`, loaded as the file reader loads a file's tree.
void loadAround(const OdDgByteArray& chunkData, int mode, bool partial)
{
  OdDgFilePtr file = OdDgFile::createNew(OdString("fuzz.dgn"));
  const OdDgByteArray h(824, 1);
  // The header in its stored form: 20 plain bytes, the rest deflated.
  OdDgByteArray stored(h.begin(), h.begin() + 20), packed;
  OdDgZipChunk::deflateData(h.data() + 20, h.size() - 20, packed);
  stored.insert(stored.end(), packed.begin(), packed.end());
  OdDgBaseChunkPtr header = OdDgBaseChunk::createFromBytes(OdString("Dgn~H"), stored, false);
  file->addChunk(header.get());
  OdDgBaseChunkPtr s = OdDgBaseChunk::create(OdString("Dgn~S"));
  s->write(0, h.data(), 16);
  file->addChunk(s.get());
  OdDgBaseChunkPtr mf = OdDgBaseChunk::create(OdString("Dgn~Mf"));
  mf->write(0, h.data(), 16);
  file->addChunk(mf.get());
  OdDgBaseBlockPtr md = OdDgBaseBlock::createForStorage(OdString("Dgn-Md"));
  OdDgBaseBlockPtr model = OdDgBaseBlock::createForStorage(OdString("#000000"));
  OdDgBaseBlockPtr g = OdDgBaseBlock::createForStorage(OdString("Dgn^G"));
  OdDgElementChunkPtr chunk = OdDgElementChunk::create(OdString("$1"));
  chunk->setInflatedData(chunkData);
  g->addChunk(chunk.get());
  model->addBlock(g.get());
  md->addBlock(model.get());
  file->addBlock(md.get());
  file->indexChunks();
  OdDgDatabasePtr db = services()->createDatabase();
  db->setMultithreadingMode(mode);
  try
  {
    OdDgn8FileControllerPtr controller = OdDgn8FileController::create(db.get());
    controller->loadFile(file.get(), partial);
    db->assignPendingHandles();
    db->forEachStub([](OdDgElementStub& st) { OdDgElementId(&st).openObject(); });
  }
  catch (const OdError&)
  {
    // Rejected cleanly.
  }
}

// Seeds of road 3: small drawings of each class of graphic element and
// of each style table of the real drawings.
void extractSeeds(const char* folder, int argc, char** argv)
{
  OdDgSeedPlan plan;
  plan.outsideClasses = true;
  plan.groupOf = dgnClassGroup;
  plan.prefix = "\x03";
  plan.addTable(kDgDimStyleTable);
  plan.addTable(kDgTextStyleTable);
  plan.addTable(kDgMaterialTable);
  plan.addTable(kDgMultilineStyleTable);
  plan.addTable(kDgLineStyleTable);
  extractSmallDgnDrawings(services(), folder, argc, argv, plan);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  extractFuzzSeedsWhenAsked(*argc, *argv, extractSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  OdDgByteArray bytes(data + 1, data + size);
  switch (data[0] & 3)
  {
  case 0:
  case 1:
  {
    std::vector<OdDgModelIndexEntry> entries;
    if (odDgReadModelIndex(bytes, entries))
    {
      try
      {
        odDgWriteModelIndex(entries);
      }
      catch (const OdError&)
      {
        // An entry too long to write back: refused cleanly.
      }
    }
    OdDgElementChunkPtr chunk = OdDgElementChunk::create(OdString("$1"));
    if (data[0] & 1)
      chunk->setInflatedData(bytes);
    else
      chunk->load(bytes);
    OdDgDatabasePtr db = services()->createDatabase();
    for (OdUInt32 i = 0; i < chunk->getRecordCount(); ++i)
    {
      try
      {
        loadElementFromChunk(chunk.get(), chunk->getRecordOffset(i), db.get(), nullptr,
                                 chunk->currentTableSubtype());
      }
      catch (const OdError&)
      {
        // Rejected cleanly.
      }
    }
    break;
  }
  case 2:
    loadAround(bytes, 0, false);
    loadAround(bytes, 1, false);
    loadAround(bytes, 0, true);
    break;
  case 3:
    readStream(bytes, 0);
    break;
  }
  services()->clearWarnings();
  return 0;
}
