// The DGN storage, stream and iterator objects over the kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "../platform_rx_values/ErrorCodeOf.h"
#include "CfbTestSupport.h"
#include "record/DgCompoundStorage.h"
#include "OdError.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"

using namespace cfbtest;

namespace
{
// Registration has to come before any test body, because OdRx casts such as those in listObjects
// work through the class descriptors it sets up.
class CompoundStorage : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    OdDgOle2Storage::rxInit();
    OdDgOle2Stream::rxInit();
  }
  static void TearDownTestSuite()
  {
    // Undone in the reverse of the order in SetUpTestSuite.
    OdDgOle2Stream::rxUninit();
    OdDgOle2Storage::rxUninit();
  }
};

// Three entries sit at the root: a 300-byte stream, a storage chain ending in a 5000-byte stream,
// and a storage with nothing in it. The sizes fall on either side of the format's usual 4096-byte
// limit for short streams. Other tests repeat these names, sizes and pattern seeds, so a change
// here has to be carried over to them.
Bytes fixture()
{
  return buildFile({{"Dgn~H", true, pattern(300, 1)}, {"Dgn-Md", false, {}}, {"Dgn-Md/#000000", false, {}},
                    {"Dgn-Md/#000000/Dgn~Mh", true, pattern(5000, 2)}, {"Empty", false, {}}});
}

// Reads from the start wherever the stream stood before, and leaves its position at the end.
Bytes streamBytes(OdStreamBuf* stream)
{
  Bytes b(std::size_t(stream->length()));
  stream->rewind();
  // An empty vector may give a null data pointer, so no read is made for an empty stream.
  if (!b.empty())
    stream->getBytes(b.data(), b.size());
  return b;
}

// Widens character by character without decoding, so it is right only for ASCII names and paths.
OdString wide(const std::string& s)
{
  return OdString(std::wstring(s.begin(), s.end()));
}

// The tree through the objects: storages by name, streams as "name=size:crc".
void listObjects(OdDgOle2Storage* storage, const std::string& prefix, std::vector<std::string>& out)
{
  for (OdRxIteratorPtr it = storage->entries(); !it->done(); it->next())
  {
    OdRxObjectPtr object = it->object();
    // A fatal assertion returns from this call only, which is why the function is void; the caller
    // goes on with whatever was listed so far.
    ASSERT_FALSE(object.isNull());
    // The cast gives null for an object that is no storage, and the else branch then insists that
    // it is a stream.
    if (OdDgOle2StoragePtr child = OdDgOle2Storage::cast(object))
    {
      const std::string path = prefix + child->name().toUtf8();
      // A storage is listed before its contents, so "Dgn-Md" comes ahead of "Dgn-Md/#000000".
      out.push_back(path);
      listObjects(child, path + "/", out);
    }
    else
    {
      OdDgOle2StreamPtr stream = OdDgOle2Stream::cast(object);
      ASSERT_FALSE(stream.isNull());
      Bytes data(stream->size());
      // There is no rewind: an object fresh from the iterator must already stand at its first
      // byte, or the read fails.
      stream->getBytes(data.data(), OdUInt32(data.size()));
      out.push_back(prefix + stream->name().toUtf8() + "=" + std::to_string(data.size()) + ":" +
                    std::to_string(crc32Of(data)));
    }
  }
}

// The file stays on disk after the test; nothing here removes it.
OdString fileWith(const std::string& name, const Bytes& bytes)
{
  const std::string path = tempPath(name);
  writeFile(path, bytes);
  return wide(path);
}
} // namespace

TEST_F(CompoundStorage, OpenTellsCompoundFilesFromEverythingElse)
{
  // No compound file (a V7 drawing, a text, an empty or a tiny file): null, no error.
  Bytes text(200, 'x');
  Bytes signatureOnly = fixture();
  // Twenty bytes keep the 8-byte signature but not the 512-byte header, so the file is recognised
  // and then found incomplete.
  signatureOnly.resize(20);
  Bytes damaged = fixture();
  // In the compound file header, offset 48 holds the number of the first directory sector; this
  // value lies far past the end of so small a file.
  put32(damaged, 48, 0x00FFFFFF);
  for (const Bytes& b : {text, Bytes{}, Bytes{'a', 'b'}})
  {
    EXPECT_TRUE(OdDgOle2StoragePortableImpl::openFile(fileWith("plain.bin", b)).isNull());
    OdSmartPtr<OdFlatMemStream> mem = OdFlatMemStream::create(static_cast<const void*>(b.data()), b.size());
    EXPECT_TRUE(OdDgOle2StoragePortableImpl::openStreamBuf(mem.get()).isNull());
  }
  // A compound file whose header or tables are damaged is an error with the kit's code.
  for (const auto& [bytes, code] : {std::make_pair(signatureOnly, 4), std::make_pair(damaged, 7)})
  {
    try
    {
      OdDgOle2StoragePortableImpl::openFile(fileWith("damaged.bin", bytes));
      ADD_FAILURE() << "no error for code " << code;
    }
    catch (const OdError& e)
    {
      // The code is checked through the message text, so the exact wording is part of what callers
      // see.
      EXPECT_EQ(OdString().format(L"openStructuredStorageEx(): error %d", code), e.description());
    }
  }
  const OdString missing(L"/nonexistent/dir/drawing.dgn");
  try
  {
    OdDgOle2StoragePortableImpl::openFile(missing);
    ADD_FAILURE() << "no error for a missing file";
  }
  catch (const OdError_FileNotFound& e)
  {
    // Only this exception type is caught: another error would escape and fail the test. The path
    // must come back exactly as it was given.
    EXPECT_EQ(missing, e.fileName());
  }
}

TEST_F(CompoundStorage, StreamBufAndFileGiveTheSameTree)
{
  const Bytes image = fixture();
  std::vector<std::string> fromFile, fromStream;
  listObjects(OdDgOle2StoragePortableImpl::openFile(fileWith("same.cfb", image)), "", fromFile);
  OdSmartPtr<OdFlatMemStream> mem = OdFlatMemStream::create(static_cast<const void*>(image.data()), image.size());
  listObjects(OdDgOle2StoragePortableImpl::openStreamBuf(mem.get()), "", fromStream);
  // Compared before sorting, so both ways of opening must also give the entries in the same order.
  EXPECT_EQ(fromFile, fromStream);
  // Written in sorted order: '-' (0x2D) comes before '~' (0x7E), so the "Dgn-Md" paths precede
  // "Dgn~H".
  const std::vector<std::string> expected{"Dgn-Md", "Dgn-Md/#000000",
                                          "Dgn-Md/#000000/Dgn~Mh=5000:" + std::to_string(crc32Of(pattern(5000, 2))),
                                          "Dgn~H=300:" + std::to_string(crc32Of(pattern(300, 1))), "Empty"};
  std::vector<std::string> sorted = fromFile;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(expected, sorted);
}

TEST_F(CompoundStorage, RawBlockStaysWithTheCallerWhenTheOpenFails)
{
  Bytes text(100, 'x');
  OdSmartPtr<OdFlatMemStream> mem = OdFlatMemStream::create(static_cast<const void*>(text.data()), text.size());
  // The block comes from the C heap, since the kit frees it after a successful open. Its callbacks
  // are left null; only the handle is set.
  SSRWIS* block = static_cast<SSRWIS*>(std::calloc(1, sizeof(SSRWIS)));
  block->userHandle = mem.get();
  EXPECT_TRUE(OdDgOle2StoragePortableImpl::openStreamBuf(block).isNull());
  // The failed open must neither clear the handle nor free the block, or the free below would be a
  // second one.
  EXPECT_EQ(mem.get(), block->userHandle);
  std::free(block);                                      // ours to free

  const Bytes image = fixture();
  mem = OdFlatMemStream::create(static_cast<const void*>(image.data()), image.size());
  block = static_cast<SSRWIS*>(std::calloc(1, sizeof(SSRWIS)));
  block->userHandle = mem.get();
  OdDgOle2StoragePtr root = OdDgOle2StoragePortableImpl::openStreamBuf(block);
  ASSERT_FALSE(root.isNull());                            // the kit frees the block now
  // A successful lookup shows that the block works although the test supplied no callbacks.
  EXPECT_FALSE(root->openStream(L"Dgn~H").isNull());
}

TEST_F(CompoundStorage, MissingEntriesAndEmptyStorages)
{
  OdDgOle2StoragePtr root = OdDgOle2StoragePortableImpl::openFile(fileWith("missing.cfb", fixture()));
  ASSERT_FALSE(root.isNull());
  EXPECT_TRUE(root->openStream(L"nothing").isNull());
  EXPECT_TRUE(root->openStorage(L"nothing").isNull());
  // The name exists in both of these lookups, but an entry of the other kind counts as missing and
  // gives null, not an error.
  EXPECT_TRUE(root->openStorage(L"Dgn~H").isNull());      // a stream
  EXPECT_TRUE(root->openStream(L"Dgn-Md").isNull());      // a storage
  OdDgOle2StoragePtr empty = root->openStorage(L"Empty");
  ASSERT_FALSE(empty.isNull());
  EXPECT_EQ(OdString(L"Empty"), empty->name());
  OdRxIteratorPtr it = empty->entries();
  EXPECT_TRUE(it->done());
  // At the end of the iteration object() gives null and next() gives false, and repeated calls
  // leave the iterator done.
  EXPECT_TRUE(it->object().isNull());
  EXPECT_FALSE(it->next());
  EXPECT_TRUE(it->done());
}

TEST_F(CompoundStorage, ObjectsKeepTheirFileOpenWhateverTheReleaseOrder)
{
  // Declared outside the block so that both outlive the root they came from.
  OdDgOle2StreamPtr stream;
  OdRxIteratorPtr it;
  {
    OdDgOle2StoragePtr root = OdDgOle2StoragePortableImpl::openFile(fileWith("order.cfb", fixture()));
    ASSERT_FALSE(root.isNull());
    // The storage for "Dgn-Md" is a temporary released at the end of this statement, so the model
    // already has to live without its parent object.
    OdDgOle2StoragePtr model = root->openStorage(L"Dgn-Md")->openStorage(L"#000000");
    ASSERT_FALSE(model.isNull());
    stream = model->openStream(L"Dgn~Mh");
    it = root->entries();
  }                                                      // root and storages released first
  ASSERT_FALSE(stream.isNull());
  Bytes data(5000);
  stream->getBytes(data.data(), 5000);
  EXPECT_EQ(pattern(5000, 2), data);
  int n = 0;
  for (; !it->done(); it->next())
    n += it->object().isNull() ? 0 : 1;
  // Three are the root's direct entries; the iterator does not descend into "Dgn-Md".
  EXPECT_EQ(3, n);
}

TEST_F(CompoundStorage, StreamReadsAreExact)
{
  OdDgOle2StoragePtr root = OdDgOle2StoragePortableImpl::openFile(fileWith("exact.cfb", fixture()));
  OdDgOle2StreamPtr stream = root->openStream(L"Dgn~H");
  ASSERT_FALSE(stream.isNull());
  EXPECT_EQ(300u, stream->size());
  EXPECT_EQ(OdString(L"Dgn~H"), stream->name());
  Bytes head(100);
  stream->getBytes(head.data(), 100);
  Bytes rest(201);
  // After 100 of 300 bytes, 200 remain, so asking for 201 is one too many. The read must fail
  // whole, without delivering the 200 or moving the position.
  EXPECT_EQ(eInvalidInput, codeOf([&] { stream->getBytes(rest.data(), 201); }));
  rest.resize(200);
  stream->getBytes(rest.data(), 200);                    // the failed read took nothing
  head.insert(head.end(), rest.begin(), rest.end());
  EXPECT_EQ(pattern(300, 1), head);
  EXPECT_EQ(eInvalidInput, codeOf([&] { stream->putBytes("x", 1); }));   // read-only file
}

TEST_F(CompoundStorage, CreatedFileIsWrittenWhenTheLastObjectGoes)
{
  OdSmartPtr<OdMemoryStream> target = OdMemoryStream::create();
  OdDgOle2StreamPtr stream;
  {
    OdDgOle2StoragePtr root = OdDgOle2StoragePortableImpl::createStreamBuf(target.get());
    ASSERT_FALSE(root.isNull());
    OdDgOle2StoragePtr model = root->createStorage(L"Dgn-Md");
    ASSERT_FALSE(model.isNull());
    EXPECT_TRUE(root->createStorage(L"dgn-md").isNull()); // names ignore case
    stream = model->createStream(L"$1");
    ASSERT_FALSE(stream.isNull());
    stream->putBytes("abc", 3);
    // The size does not follow the bytes put so far, so it cannot serve as a count of what has
    // been written to an open stream.
    EXPECT_EQ(0u, stream->size());                       // recorded at the stream's close
    // This flush does not bring the file to the target: its length is still zero after the block.
    // odDgOle2Commit is the call that writes while objects are open.
    root->flush();
  }
  EXPECT_EQ(0u, target->length());                       // the stream still holds the file open
  // Writing still works after the root and the model are gone, and continues behind "abc".
  stream->putBytes("def", 3);
  // The last reference goes here, and with it the whole file is written to the target.
  stream.release();
  const Bytes written = streamBytes(target.get());
  // The smallest such file has a header, an allocation table sector and a directory sector.
  ASSERT_GE(written.size(), 512u * 3);
  // Byte 30 of the header is the sector size as a power of two: 2^9 = 512.
  EXPECT_EQ(9, written[30]);                             // 512-byte sectors

  OdSmartPtr<OdFlatMemStream> mem =
    OdFlatMemStream::create(static_cast<const void*>(written.data()), written.size());
  std::vector<std::string> listing;
  listObjects(OdDgOle2StoragePortableImpl::openStreamBuf(mem.get()), "", listing);
  EXPECT_EQ((std::vector<std::string>{"Dgn-Md", "Dgn-Md/$1=6:" + std::to_string(crc32Of(Bytes{'a', 'b', 'c', 'd', 'e', 'f'}))}),
            listing);
}

TEST_F(CompoundStorage, CreateFileWritesA512ByteSectorFile)
{
  const std::string path = tempPath("created.dgn");
  {
    // Locals are destroyed in reverse order, so the stream goes before the root, and the file is
    // complete on disk after the block.
    OdDgOle2StoragePtr root = OdDgOle2StoragePortableImpl::createFile(wide(path));
    ASSERT_FALSE(root.isNull());
    OdDgOle2StreamPtr s = root->createStream(L"Dgn~H");
    s->putBytes("header", 6);
  }
  const Bytes written = readFile(path);
  ASSERT_GE(written.size(), 512u);
  EXPECT_EQ(0u, written.size() % 512);
  EXPECT_EQ(9, written[30]);
  OdDgOle2StoragePtr root = OdDgOle2StoragePortableImpl::openFile(wide(path));
  ASSERT_FALSE(root.isNull());
  EXPECT_EQ(6u, root->openStream(L"Dgn~H")->size());
  // Creating in a directory that does not exist gives null, whereas openFile throws for a path it
  // cannot find.
  EXPECT_TRUE(OdDgOle2StoragePortableImpl::createFile(L"/nonexistent/dir/x.dgn").isNull());
}

TEST_F(CompoundStorage, StreamCallbacksGrowTheKitStreamWithZeros)
{
  OdSmartPtr<OdMemoryStream> target = OdMemoryStream::create();
  // The block can live on the stack because it is handed only to its own callbacks, not to an open
  // that would pass it to the kit to free.
  SSRWIS block{};
  block.userHandle = target.get();
  OdDgOle2StoragePortableImpl::fillStreamBufCallbacks(&block);
  // Seeking past the end of the empty target succeeds.
  EXPECT_EQ(0, block.seek(&block, 100, 0));
  EXPECT_EQ(100, block.tell(&block));
  // Sizes and counts work as in fwrite: one element of two bytes gives 1, not 2. The gap before it
  // reads as zeros, so the length is 100 + 2 = 102.
  EXPECT_EQ(1u, block.write("xy", 2, 1, &block));
  EXPECT_EQ(102u, target->length());
  Bytes expected(100, 0);
  expected.push_back('x');
  expected.push_back('y');
  EXPECT_EQ(expected, streamBytes(target.get()));
  EXPECT_EQ(0, block.seek(&block, 0, 0));
  EXPECT_EQ(0, block.setSize(&block, 110));              // grows with zeros, keeps the position
  EXPECT_EQ(110u, target->length());
  EXPECT_EQ(0, block.tell(&block));
  char buffer[8];
  EXPECT_EQ(2u, block.read(buffer, 4, 2, &block));
  // Origin 2 is the end, as in fseek: 110 - 3 = 107, which leaves three bytes, too few for one
  // element of four.
  EXPECT_EQ(0, block.seek(&block, -3, 2));
  EXPECT_EQ(0u, block.read(buffer, 4, 1, &block));       // only whole elements that remain
  EXPECT_EQ(0, block.close(&block));
  // Closing clears the handle and the callbacks in the block; the target itself lives on through
  // the test's own pointer.
  EXPECT_EQ(nullptr, block.userHandle);
  EXPECT_EQ(nullptr, block.read);
}

TEST_F(CompoundStorage, RightsProtectedFilesAreDetected)
{
  struct Case
  {
    const char* name;
    std::vector<Entry> tree;
    bool isProtected;
  };
  // The entry counts as a storage or as a stream, but only directly under the root; the same name
  // inside a model does not.
  const Case cases[] = {
    {"storage", {{"Dgn~ULC", false, {}}, {"Dgn~ULC/0", true, pattern(10, 1)}}, true},
    {"stream", {{"Dgn~ULC", true, pattern(10, 1)}}, true},
    {"nested only", {{"Dgn-Md", false, {}}, {"Dgn-Md/Dgn~ULC", true, {}}}, false},
    {"none", {{"Dgn~H", true, pattern(10, 1)}}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgOle2StoragePtr root = OdDgOle2StoragePortableImpl::openFile(fileWith("ulc.cfb", buildFile(c.tree)));
    ASSERT_FALSE(root.isNull());
    EXPECT_EQ(c.isProtected, odDgOle2IsRightsProtected(root));
  }
  // A null root is answered with false rather than an error.
  EXPECT_FALSE(odDgOle2IsRightsProtected(nullptr));
}

namespace
{
// A write callback that refuses everything.
std::size_t refuseWrite(const void*, std::size_t, std::size_t, SSRWIS*)
{
  // As with fwrite, fewer elements than asked for means failure.
  return 0;
}
} // namespace

// A memory stream that refuses writes while `full` is set, as a full disk does.
class FullDisk : public OdStreamBuf
{
public:
  bool full = true;
  OdSmartPtr<OdMemoryStream> inner = OdMemoryStream::create();
  bool isEof() override { return inner->isEof(); }
  OdUInt64 tell() override { return inner->tell(); }
  OdUInt64 length() override { return inner->length(); }
  OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType seekType) override { return inner->seek(offset, seekType); }
  OdUInt8 getByte() override { return inner->getByte(); }
  void getBytes(void* buffer, OdUInt64 n) override { inner->getBytes(buffer, n); }
  // Goes through putBytes so that single bytes are refused under the same condition.
  void putByte(OdUInt8 value) override { putBytes(&value, 1); }
  void putBytes(const void* buffer, OdUInt64 n) override
  {
    // Thrown before the inner stream is touched, so a refused write leaves its length as it was.
    if (full)
      throw OdError(eFileAccessErr);
    inner->putBytes(buffer, n);
  }
};

// The write at the release of the last object cannot report a failure, so a
// writer commits first: a failed write is an error there, not a silent loss.
TEST_F(CompoundStorage, CommitReportsAFailedWriteAndKeepsTheObjectsOpen)
{
  // The attach flag takes over the reference the new object starts with; adding another would
  // leave it alive for good.
  OdSmartPtr<FullDisk> disk(new OdRxObjectImpl<FullDisk>(), kOdRxAttach);
  OdDgOle2StoragePtr root = OdDgOle2StoragePortableImpl::createStreamBuf(disk.get());
  ASSERT_FALSE(root.isNull());
  OdDgOle2StoragePtr model = root->createStorage(L"Dgn-Md");
  OdDgOle2StreamPtr stream = model->createStream(L"$1");
  stream->putBytes("abc", 3);
  // Any storage of the file can start the commit, not just the root.
  EXPECT_THROW(odDgOle2Commit(model.get()), OdError);
  // The second failure shows that the first did not mark the changes as written.
  EXPECT_THROW(odDgOle2Commit(root.get()), OdError);
  EXPECT_EQ(0u, disk->length());

  // The disk has room again: the commit writes now, with every object open,
  // a file readable as it stands.
  disk->full = false;
  ASSERT_NO_THROW(odDgOle2Commit(model.get()));
  ASSERT_GT(disk->length(), 0u);
  std::vector<std::string> listing;
  // Reads the inner stream while root, model and stream are still open. The open stream must
  // already be listed with its 3 bytes, so the commit also records lengths that otherwise wait for
  // the close.
  listObjects(OdDgOle2StoragePortableImpl::openStreamBuf(disk->inner.get()), "", listing);
  EXPECT_EQ((std::vector<std::string>{"Dgn-Md", "Dgn-Md/$1=3:" + std::to_string(crc32Of(Bytes{'a', 'b', 'c'}))}),
            listing);

  // Later changes are written at the release.
  stream->putBytes("de", 2);
  stream.release();
  model.release();
  root.release();
  listing.clear();
  listObjects(OdDgOle2StoragePortableImpl::openStreamBuf(disk->inner.get()), "", listing);
  EXPECT_EQ((std::vector<std::string>{"Dgn-Md", "Dgn-Md/$1=5:" + std::to_string(crc32Of(Bytes{'a', 'b', 'c', 'd', 'e'}))}),
            listing);

  // Unlike the rights check, a commit without a storage is an error.
  EXPECT_THROW(odDgOle2Commit(nullptr), OdError);
}

// The kit's flush: nothing to write for a file read or unchanged, an error
// for a failed write, which a later flush can still make good.
TEST_F(CompoundStorage, KitFlushWritesOnlyChangesAndReportsFailures)
{
  Bytes image = fixture();
  CfbFile* readOnly = nullptr;
  ASSERT_EQ(kCfbOk, openBytes(image, &readOnly));
  EXPECT_EQ(kCfbOk, flushStructuredStorage(readOnly));
  closeStructuredStorage(&readOnly);
  // Compared with a freshly built image, since the opened one is the buffer a stray write would
  // have changed.
  EXPECT_EQ(fixture(), image);

  Bytes out;
  SSRWIS* block = memoryBlock(&out);
  // Kept so that the working callback can be put back after the forced failure.
  auto write = block->write;
  block->write = &refuseWrite;
  CfbFile* file = nullptr;
  // Creating succeeds even with a callback that refuses everything, so the failure first shows at
  // the flush.
  ASSERT_EQ(kCfbOk, createStructuredStorageEx(block, kCfbReadWrite, &file, 0));
  EXPECT_EQ(kCfbIoError, flushStructuredStorage(file));
  block->write = write;                                // the disk has room again
  EXPECT_EQ(kCfbOk, flushStructuredStorage(file));
  const std::size_t written = out.size();
  EXPECT_GE(written, 512u);
  // The buffer is emptied without the kit knowing, so any byte that turns up later proves another
  // write, be it from the second flush or from the close.
  out.clear();
  EXPECT_EQ(kCfbOk, flushStructuredStorage(file));     // unchanged: not written again
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(kCfbOk, closeStructuredStorage(&file));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(kCfbIllegalCall, flushStructuredStorage(nullptr));
}

// A file opened for writing is changed in place: a stream cut and another
// added, the rest as it was. A file opened for reading refuses the cut.
TEST_F(CompoundStorage, FilesOpenedForWritingChangeInPlace)
{
  const std::string path = tempPath("in-place.cfb");
  writeFile(path, fixture());
  {
    OdDgOle2StoragePtr root = OdDgOle2StoragePortableImpl::openFile(wide(path));
    OdDgOle2StreamPtr header = root->openStream(L"Dgn~H");
    ASSERT_FALSE(header.isNull());
    // setLength belongs to the implementation class, hence the cast.
    EXPECT_THROW(static_cast<OdDgOle2StreamPortableImpl*>(header.get())->setLength(1), OdError);
  }
  {
    OdDgOle2StoragePtr root = OdDgOle2StoragePortableImpl::openFileForWriting(wide(path));
    ASSERT_FALSE(root.isNull());
    OdDgOle2StreamPtr header = root->openStream(L"Dgn~H");
    // Cuts the 300 bytes to 10 before anything was read, so the position is still 0 and the next
    // two bytes replace the first two.
    static_cast<OdDgOle2StreamPortableImpl*>(header.get())->setLength(10);
    header->putBytes("xy", 2);                           // at the start: the cut keeps the position
    OdDgOle2StreamPtr added = root->createStream(L"added");
    added->putBytes("abc", 3);
    header.release();
    added.release();
    // Commits while the root is still held, so a failed write would throw here instead of being
    // lost at the release.
    odDgOle2Commit(root.get());
  }
  std::vector<std::string> listing;
  listObjects(OdDgOle2StoragePortableImpl::openFile(wide(path)), "", listing);
  std::sort(listing.begin(), listing.end());          // stored order is the tree's
  // The expected content is the first ten pattern bytes with the first two overwritten.
  Bytes header = pattern(300, 1);
  header.resize(10);
  header[0] = 'x';
  header[1] = 'y';
  std::vector<std::string> expected{"Dgn~H=10:" + std::to_string(crc32Of(header)), "Dgn-Md", "Dgn-Md/#000000",
                                    "Dgn-Md/#000000/Dgn~Mh=5000:" + std::to_string(crc32Of(pattern(5000, 2))),
                                    "Empty", "added=3:" + std::to_string(crc32Of(Bytes{'a', 'b', 'c'}))};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, listing);
  // No compound file: null; no file: an error.
  const std::string text = tempPath("in-place-text.cfb");
  writeFile(text, Bytes(600, 'a'));
  EXPECT_TRUE(OdDgOle2StoragePortableImpl::openFileForWriting(wide(text)).isNull());
  // A missing file is not created by opening it for writing.
  EXPECT_THROW(OdDgOle2StoragePortableImpl::openFileForWriting(wide(tempPath("in-place-missing.cfb"))), OdError);
  std::remove(text.c_str());
  std::remove(path.c_str());
}
