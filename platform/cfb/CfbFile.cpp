// The kit's functions: files, handles, entries and stream bytes.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "CfbInternal.h"

namespace cfb
{
// Turns a zero-terminated name into UTF-16, taking each wchar_t as a whole code point. An empty
// name gives kCfbIllegalCall; a separator character, a surrogate or too great a length gives
// kCfbBadName. On failure out may hold part of the name.
int encodeName(const wchar_t* name, std::u16string& out)
{
  out.clear();
  for (const wchar_t* p = name; *p; ++p)
  {
    const OdUInt32 c = static_cast<OdUInt32>(*p);
    if (c == '/' || c == '\\' || c == ':' || c == '!')
      return kCfbBadName;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      return kCfbBadName;
    if (c >= 0x10000)
    {
      // A code point above 0xFFFF becomes a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
      // gives 0xD83D and 0xDE00.
      out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    else
    {
      out.push_back(char16_t(c));
    }
    // The limit counts UTF-16 units, so a surrogate pair counts as two.
    if (out.size() > kMaxNameUnits)
      return kCfbBadName;
  }
  return out.empty() ? kCfbIllegalCall : kCfbOk;
}

std::wstring decodeName(const std::u16string& name)
{
  std::wstring out;
  for (std::size_t i = 0; i < name.size(); ++i)
  {
    const char16_t u = name[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF)
    {
      // Reverses the split in encodeName: 0xD83D and 0xDE00 give 0x1F600 again. The second unit is
      // skipped below.
      out.push_back(wchar_t(0x10000 + ((OdUInt32(u) - 0xD800) << 10) + (OdUInt32(name[i + 1]) - 0xDC00)));
      ++i;
    }
    else
    {
      out.push_back(wchar_t(u));   // a lone surrogate is kept as it is
    }
  }
  return out;
}

// Folds only ASCII and Latin-1 letters, for example 0xE9 to 0xC9. Other characters come back
// unchanged, so names that differ in the case of such letters count as different.
char16_t upperUnit(char16_t c)
{
  if (c >= u'a' && c <= u'z')
    return char16_t(c - 0x20);
  // Latin-1 letters (but not the division sign and y with diaeresis, whose
  // capital lies elsewhere).
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
    return char16_t(c - 0x20);
  return c;
}

// Makes the key of a node's child index. Lookups and insertions must both go through it, or an
// entry would not be found again.
std::u16string upperName(const std::u16string& name)
{
  std::u16string out(name);
  for (char16_t& c : out)
    c = upperUnit(c);
  return out;
}

bool sameName(const std::u16string& a, const std::u16string& b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upperUnit(a[i]) != upperUnit(b[i]))
      return false;
  return true;
}

// Length decides before content, so "z" sorts before "aa"; only names of equal length are compared
// unit by unit, without regard to case.
int compareNames(const std::u16string& a, const std::u16string& b)
{
  if (a.size() != b.size())
    return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = 0; i < a.size(); ++i)
  {
    const char16_t x = upperUnit(a[i]);
    const char16_t y = upperUnit(b[i]);
    if (x != y)
      return x < y ? -1 : 1;
  }
  return 0;
}

// Makes the path for fopen. Values that are no valid code point become U+FFFD, and the rest takes
// one to four bytes: 0x20AC gives E2 82 AC.
std::string toUtf8(const wchar_t* text)
{
  std::string out;
  for (const wchar_t* p = text; *p; ++p)
  {
    OdUInt32 c = static_cast<OdUInt32>(*p);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      c = 0xFFFD;
    if (c < 0x80)
      out.push_back(char(c));
    else if (c < 0x800)
    {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
    else
    {
      out.push_back(char(0xF0 | (c >> 18)));
      out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}
} // namespace cfb

using namespace cfb;

namespace
{
// Checked before a block is accepted, so that the code below can call each of these callbacks
// without testing it.
bool callbacksComplete(const SSRWIS* io)
{
  return io && io->read && io->write && io->close && io->seek && io->tell && io->setSize;
}

// The whole content behind a callback block; kCfbCannotOpen when it cannot be read.
int readAll(SSRWIS* io, std::vector<OdUInt8>& out)
{
  try
  {
    // The size is found by seeking to the end (origin 2) and asking for the position; the block
    // must then go back to the start before it is read.
    if (io->seek(io, 0, 2) != 0)
      return kCfbCannotOpen;
    const OdInt64 size = io->tell(io);
    if (size < 0 || io->seek(io, 0, 0) != 0)
      return kCfbCannotOpen;
    out.resize(static_cast<std::size_t>(size));
    if (size > 0 && io->read(out.data(), 1, out.size(), io) != out.size())
      return kCfbCannotOpen;
    return kCfbOk;
  }
  catch (const std::bad_alloc&)
  {
    return kCfbOutOfMemory;
  }
  catch (...)                          // the callbacks may throw their stream's errors
  {
    return kCfbCannotOpen;
  }
}

// Reads in pieces until fread gives nothing, so the size need not be known. Exceptions for lack of
// memory are caught here so that fp is closed on that path too.
int readAll(const std::string& path, std::vector<OdUInt8>& out)
{
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp)
    return kCfbCannotOpen;
  int result = kCfbOk;
  try
  {
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, fp)) > 0)
      out.insert(out.end(), buffer, buffer + n);
    // fread returns 0 at the end of the file as well as on an error; only ferror tells them apart.
    if (std::ferror(fp))
      result = kCfbCannotOpen;
  }
  catch (const std::bad_alloc&)
  {
    result = kCfbOutOfMemory;
  }
  std::fclose(fp);
  return result;
}

// Replaces the whole content, through the callbacks if the file has them and otherwise at its
// path. Exceptions from the callbacks become kCfbIoError.
int writeAll(CfbFile& file, const std::vector<OdUInt8>& bytes)
{
  if (file.io)
  {
    try
    {
      SSRWIS* io = file.io;
      if (io->seek(io, 0, 0) != 0)
        return kCfbIoError;
      if (io->write(bytes.data(), 1, bytes.size(), io) != bytes.size())
        return kCfbIoError;
      // Cut whatever an earlier, longer content left behind.
      if (io->setSize(io, bytes.size()) != 0)
        return kCfbIoError;
      return kCfbOk;
    }
    catch (...)
    {
      return kCfbIoError;
    }
  }
  std::FILE* fp = std::fopen(file.path.c_str(), "wb");
  if (!fp)
    return kCfbIoError;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
  // fclose writes out what is still buffered and can fail itself, so its result counts. It stands
  // first in the condition so that the file is closed after a short write too.
  return (std::fclose(fp) == 0 && written) ? kCfbOk : kCfbIoError;
}

// Makes a file whose root handle belongs to it directly and is not in the storages map. The handle
// points at node 0, which exists only once parseImage or createEmpty has filled nodes.
CfbFile* newFile(int mode)
{
  CfbFile* file = new CfbFile;
  file->mode = mode;
  file->root.reset(new CfbStorage);
  file->root->file = file;
  file->root->node = 0;
  file->root->isRoot = true;
  return file;
}

// Takes over file: it goes to the caller through out, or is deleted when parseImage returns an
// error.
int openImage(CfbFile* file, CfbFile** out)
{
  const int result = parseImage(*file);
  if (result != kCfbOk)
  {
    file->io = nullptr;                // a failed open leaves the block with the caller
    delete file;
    return result;
  }
  *out = file;
  return kCfbOk;
}

int createEmpty(CfbFile* file, unsigned sectorSize, CfbFile** out)
{
  file->sectorSize = sectorSize;
  file->modified = true;               // even an empty tree is written at close
  // The root must be the first node, because the root handle refers to it as node 0. It is marked
  // as loaded since there is no image to load from.
  file->nodes.emplace_back();
  Node& root = file->nodes.back();
  root.name = u"Root Entry";
  root.type = kTypeRoot;
  root.loaded = true;
  *out = file;
  return kCfbOk;
}

// Replaces 0 by the default of 512 in the caller's variable; a size such as 1024 is refused.
bool validSectorSize(unsigned& sectorSize)
{
  if (sectorSize == 0)
    sectorSize = 512;
  return sectorSize == 512 || sectorSize == 4096;
}

// The child of `parent` called `name` (without regard to case), or kNoStream.
OdUInt32 findChild(CfbFile& file, OdUInt32 parent, const std::u16string& name)
{
  Node& node = file.nodes[parent];
  // The index is built at the first lookup in a storage and kept from then on, so whoever adds a
  // child later has to enter it here as well.
  if (!node.indexed)
  {
    for (OdUInt32 c : node.children)
      node.index.emplace(upperName(file.nodes[c].name), c);
    node.indexed = true;
  }
  const auto it = node.index.find(upperName(name));
  return it == node.index.end() ? kNoStream : it->second;
}

bool usable(const CfbStorage* s)
{
  return s && s->file && !s->ended;
}
bool usable(const CfbStream* s)
{
  return s && s->file && !s->ended;
}

// Ends every handle opened through `storage`, directly or beneath it. Ended
// handles stay allocated (their holders may still call with them) until they
// are closed themselves or the file goes.
void endBeneath(CfbFile& file, CfbStorage* storage)
{
  // Follows the openedFrom links upwards and tells whether they lead to storage.
  auto below = [&](CfbStorage* from) {
    for (; from; from = from->openedFrom)
      if (from == storage)
        return true;
    return false;
  };
  // Storages are only collected at first. Clearing their openedFrom at once would break the chain
  // for handles further down that have not been looked at yet. Streams can be ended at once, as no
  // handle is opened from a stream.
  std::vector<CfbStorage*> endedStorages;
  for (auto& [key, s] : file.storages)
    if (s.get() != storage && !s->ended && below(s->openedFrom))
      endedStorages.push_back(s.get());
  for (auto& [key, s] : file.streams)
    if (!s->ended && below(s->openedFrom))
    {
      s->ended = true;
      s->openedFrom = nullptr;
    }
  for (CfbStorage* s : endedStorages)
  {
    s->ended = true;
    s->openedFrom = nullptr;
  }
}

// Clears the links to a handle that is about to be destroyed; a later walk up the openedFrom chain
// would otherwise read freed memory.
void forgetOpener(CfbFile& file, CfbStorage* storage)
{
  for (auto& [key, s] : file.storages)
    if (s->openedFrom == storage)
      s->openedFrom = nullptr;
  for (auto& [key, s] : file.streams)
    if (s->openedFrom == storage)
      s->openedFrom = nullptr;
}

int fillInfo(const CfbFile& file, OdUInt32 nodeIndex, EntryInfo& info)
{
  const Node& node = file.nodes[nodeIndex];
  const std::wstring name = decodeName(node.name);
  // The name is an array of its own, which freeEntryInfo deletes along with the entry.
  info.name = new wchar_t[name.size() + 1];
  std::copy(name.begin(), name.end(), info.name);
  info.name[name.size()] = 0;
  info.kind = (node.type == kTypeStorage || node.type == kTypeRoot) ? kCfbStorageKind
              : node.type == kTypeStream                           ? kCfbStreamKind
                                                                   : kCfbOtherKind;
  // Writing does not change recordedSize; closeStreamEntry brings it up to date. Until then, bytes
  // written through an open stream do not show in this size.
  info.size = node.type == kTypeStream ? node.recordedSize : 0;
  info.creationTime = node.creationTime;
  info.modificationTime = node.modificationTime;
  info.accessMode = file.mode;
  std::memcpy(info.classId, node.classId, 16);
  return kCfbOk;
}

// The null name matters most: it lets a cleanup delete the names of entries that were not filled
// yet.
void clearInfo(EntryInfo& info)
{
  info.name = nullptr;
  info.kind = kCfbOtherKind;
  info.size = 0;
  info.creationTime = 0;
  info.modificationTime = 0;
  info.accessMode = 0;
  std::memset(info.classId, 0, 16);
}

// Runs body and turns a lack of memory into a return code. Other exceptions pass through.
template <class F>
int guarded(F&& body)
{
  try
  {
    return body();
  }
  catch (const std::bad_alloc&)
  {
    return kCfbOutOfMemory;
  }
}
} // namespace

int openStructuredStorage(const wchar_t* fileName, int mode, CfbFile** file)
{
  if (!fileName || !*fileName || !file)
    return kCfbIllegalCall;
  *file = nullptr;
  if (mode != kCfbRead && mode != kCfbReadWrite)
    return kCfbAccessMode;
  return guarded([&] {
    // Until release() the pointer deletes the file on each early return; after that openImage is
    // responsible for it.
    std::unique_ptr<CfbFile> f(newFile(mode));
    f->path = toUtf8(fileName);
    const int read = readAll(f->path, f->image);
    if (read != kCfbOk)
      return read;
    return openImage(f.release(), file);
  });
}

int openStructuredStorageEx(SSRWIS* io, int mode, CfbFile** file)
{
  if (!callbacksComplete(io) || !file)
    return kCfbIllegalCall;
  *file = nullptr;
  if (mode != kCfbRead && mode != kCfbReadWrite)
    return kCfbAccessMode;
  return guarded([&] {
    std::unique_ptr<CfbFile> f(newFile(mode));
    const int read = readAll(io, f->image);
    if (read != kCfbOk)
      return read;
    // The block is attached only after its content has been read, so a failed read leaves it with
    // the caller.
    f->io = io;
    return openImage(f.release(), file);
  });
}

int createStructuredStorage(const wchar_t* fileName, int mode, CfbFile** file, unsigned sectorSize)
{
  if (!fileName || !*fileName || !file || !validSectorSize(sectorSize))
    return kCfbIllegalCall;
  *file = nullptr;
  // A new file can be write-only or read-write; any other mode, kCfbRead included, becomes
  // read-write.
  if (mode != kCfbWrite)
    mode = kCfbReadWrite;
  return guarded([&] {
    std::unique_ptr<CfbFile> f(newFile(mode));
    f->path = toUtf8(fileName);
    // Created (or truncated) now, so that a path that cannot be written is
    // reported here and not only when the file is closed.
    std::FILE* fp = std::fopen(f->path.c_str(), "wb");
    if (!fp)
      return int(kCfbBadHeader);
    std::fclose(fp);
    return createEmpty(f.release(), sectorSize, file);
  });
}

// Unlike the form with a path, this one does not touch the target: the callbacks are first used by
// a flush or by the close.
int createStructuredStorageEx(SSRWIS* io, int mode, CfbFile** file, unsigned sectorSize)
{
  if (!callbacksComplete(io) || !file || !validSectorSize(sectorSize))
    return kCfbIllegalCall;
  *file = nullptr;
  if (mode != kCfbWrite)
    mode = kCfbReadWrite;
  return guarded([&] {
    std::unique_ptr<CfbFile> f(newFile(mode));
    f->io = io;
    return createEmpty(f.release(), sectorSize, file);
  });
}

// Writes pending changes, closes the callback block and destroys the file with all its handles.
// The caller's pointer is cleared and the file is gone even when writing fails, so the result is
// the last word on whether the changes were stored.
int closeStructuredStorage(CfbFile** file)
{
  if (!file || !*file)
    return kCfbIllegalCall;
  std::unique_ptr<CfbFile> f(*file);
  *file = nullptr;
  int result = kCfbOk;
  if (f->writable() && f->modified)
  {
    result = guarded([&] {
      std::vector<OdUInt8> bytes;
      const int laid = serialize(*f, bytes);
      return laid == kCfbOk ? writeAll(*f, bytes) : laid;
    });
  }
  // The block is closed after a failed write too, and the earlier error is kept as the result.
  if (SSRWIS* io = f->io)
  {
    try
    {
      io->close(io);
    }
    catch (...)
    {
      if (result == kCfbOk)
        result = kCfbIoError;
    }
    // The file owns the block by now. It must have been allocated with malloc, and the caller may
    // not use it after this.
    std::free(io);
  }
  return result;
}

int flushStructuredStorage(CfbFile* file)
{
  if (!file)
    return kCfbIllegalCall;
  if (!file->writable() || !file->modified)
    return kCfbOk;
  const int result = guarded([&] {
    std::vector<OdUInt8> bytes;
    const int laid = serialize(*file, bytes);
    // The bytes are laid out completely in memory first, so an error from serialize leaves the
    // target untouched.
    return laid == kCfbOk ? writeAll(*file, bytes) : laid;
  });
  // After a failure the mark stays set, so the next flush or the close tries again.
  if (result == kCfbOk)
    file->modified = false;
  return result;
}

// Hands out the same handle on every call. It belongs to the file, and closeStorageEntry refuses
// it.
int getRootStorage(CfbFile* file, CfbStorage** storage)
{
  if (!file || !storage)
    return kCfbIllegalCall;
  if (file->nodes.empty())
    return kCfbNotFound;
  *storage = file->root.get();
  return kCfbOk;
}

namespace
{
// Finds an existing child of the wanted type. An entry of the other type counts as not found, and
// so does a name that encodeName calls bad; an empty name stays an illegal call.
int openChild(CfbStorage* storage, const wchar_t* name, int wantedType, OdUInt32& child)
{
  if (!usable(storage) || !name)
    return kCfbIllegalCall;
  std::u16string key;
  const int named = encodeName(name, key);
  if (named != kCfbOk)
    return named == kCfbBadName ? kCfbNotFound : named;
  child = findChild(*storage->file, storage->node, key);
  if (child == kNoStream || storage->file->nodes[child].type != wantedType)
    return kCfbNotFound;
  return kCfbOk;
}

int createChild(CfbStorage* storage, const wchar_t* name, int type, OdUInt32& child)
{
  if (!usable(storage) || !name || !storage->file->writable())
    return kCfbIllegalCall;
  std::u16string key;
  const int named = encodeName(name, key);
  if (named != kCfbOk)
    return named;
  CfbFile& file = *storage->file;
  // Storages and streams share one set of names, so an entry of either type blocks the name,
  // whatever its case.
  if (findChild(file, storage->node, key) != kNoStream)
    return kCfbEntryExists;
  child = static_cast<OdUInt32>(file.nodes.size());
  file.nodes.emplace_back();
  Node& node = file.nodes.back();
  node.name = key;
  node.type = type;
  node.loaded = true;
  // Fetched only after nodes has grown, so that growth cannot have made the reference stale.
  Node& parent = file.nodes[storage->node];
  parent.children.push_back(child);
  // findChild above has already built the parent's index and will not build it again; without this
  // line the new entry could not be found by name.
  parent.index.emplace(upperName(key), child);
  file.modified = true;
  return kCfbOk;
}

// The file's map owns the handle under its own address, which lets closeStorageEntry erase it by
// pointer. Each open makes a new handle, even for the same node.
CfbStorage* newStorageHandle(CfbStorage* parent, OdUInt32 node)
{
  std::unique_ptr<CfbStorage> h(new CfbStorage);
  h->file = parent->file;
  h->node = node;
  h->openedFrom = parent;
  // Read before the move, which leaves h empty.
  CfbStorage* raw = h.get();
  parent->file->storages.emplace(raw, std::move(h));
  return raw;
}

CfbStream* newStreamHandle(CfbStorage* parent, OdUInt32 node)
{
  std::unique_ptr<CfbStream> h(new CfbStream);
  h->file = parent->file;
  h->node = node;
  h->openedFrom = parent;
  CfbStream* raw = h.get();
  parent->file->streams.emplace(raw, std::move(h));
  return raw;
}
} // namespace

int openStorageEntry(CfbStorage* storage, const wchar_t* name, CfbStorage** child)
{
  if (!child)
    return kCfbIllegalCall;
  *child = nullptr;
  return guarded([&] {
    OdUInt32 node = 0;
    const int found = openChild(storage, name, kTypeStorage, node);
    if (found != kCfbOk)
      return found;
    *child = newStorageHandle(storage, node);
    return int(kCfbOk);
  });
}

int openStreamEntry(CfbStorage* storage, const wchar_t* name, CfbStream** child)
{
  if (!child)
    return kCfbIllegalCall;
  *child = nullptr;
  // A file that cannot be read refuses to open streams. An unusable handle passes this test and
  // gets kCfbIllegalCall from openChild.
  if (usable(storage) && !storage->file->readable())
    return kCfbAccessMode;
  return guarded([&] {
    OdUInt32 node = 0;
    const int found = openChild(storage, name, kTypeStream, node);
    if (found != kCfbOk)
      return found;
    // Called before the handle is made, because reading and writing work directly on node.data.
    loadStream(*storage->file, storage->file->nodes[node]);
    *child = newStreamHandle(storage, node);
    return int(kCfbOk);
  });
}

int createStorageEntry(CfbStorage* storage, const wchar_t* name, CfbStorage** child)
{
  if (!child)
    return kCfbIllegalCall;
  *child = nullptr;
  return guarded([&] {
    OdUInt32 node = 0;
    const int made = createChild(storage, name, kTypeStorage, node);
    if (made != kCfbOk)
      return made;
    *child = newStorageHandle(storage, node);
    return int(kCfbOk);
  });
}

int createStreamEntry(CfbStorage* storage, const wchar_t* name, CfbStream** child)
{
  if (!child)
    return kCfbIllegalCall;
  *child = nullptr;
  return guarded([&] {
    OdUInt32 node = 0;
    // createChild marks the node as loaded and it starts without bytes, so loadStream is not
    // needed here.
    const int made = createChild(storage, name, kTypeStream, node);
    if (made != kCfbOk)
      return made;
    *child = newStreamHandle(storage, node);
    return int(kCfbOk);
  });
}

// Returns one array for all children, to be released by freeEntryInfo with the same count. An
// empty storage gives a null array, a count of 0 and kCfbOk.
int listStorageEntries(CfbStorage* storage, EntryInfo** entries, OdUInt32* count)
{
  if (!usable(storage) || !entries || !count)
    return kCfbIllegalCall;
  *entries = nullptr;
  *count = 0;
  const CfbFile& file = *storage->file;
  const std::vector<OdUInt32>& children = file.nodes[storage->node].children;
  if (children.empty())
    return kCfbOk;
  return guarded([&] {
    std::unique_ptr<EntryInfo[]> list(new EntryInfo[children.size()]);
    for (std::size_t i = 0; i < children.size(); ++i)
      clearInfo(list[i]);
    try
    {
      for (std::size_t i = 0; i < children.size(); ++i)
        fillInfo(file, children[i], list[i]);
    }
    catch (...)
    {
      // The unique_ptr frees the array but not the names in it, so these are deleted here before
      // the error goes on to guarded.
      for (std::size_t i = 0; i < children.size(); ++i)
        delete[] list[i].name;
      throw;
    }
    *count = static_cast<OdUInt32>(children.size());
    *entries = list.release();
    return int(kCfbOk);
  });
}

namespace
{
int entryInfoOf(const CfbFile& file, OdUInt32 node, EntryInfo** info)
{
  return guarded([&] {
    // An array of one, because freeEntryInfo releases with delete[]; the caller passes it a count
    // of 1.
    std::unique_ptr<EntryInfo[]> one(new EntryInfo[1]);
    clearInfo(one[0]);
    fillInfo(file, node, one[0]);
    *info = one.release();
    return int(kCfbOk);
  });
}
} // namespace

int getStorageEntryInfo(CfbStorage* storage, EntryInfo** info)
{
  if (!usable(storage) || !info)
    return kCfbIllegalCall;
  *info = nullptr;
  return entryInfoOf(*storage->file, storage->node, info);
}

int getStreamEntryInfo(CfbStream* stream, EntryInfo** info)
{
  if (!usable(stream) || !info)
    return kCfbIllegalCall;
  *info = nullptr;
  return entryInfoOf(*stream->file, stream->node, info);
}

// count must be the number of entries in the array, or names are missed or read past its end.
// Since the pointer is cleared, a second call does nothing.
int freeEntryInfo(EntryInfo** entries, OdUInt32 count)
{
  if (!entries)
    return kCfbIllegalCall;
  if (*entries)
  {
    for (OdUInt32 i = 0; i < count; ++i)
      delete[] (*entries)[i].name;
    delete[] *entries;
    *entries = nullptr;
  }
  return kCfbOk;
}

// On entry count is the number of bytes wanted, on return the number read. With 100 bytes,
// position 90 and a count of 20, it gives 10; at the end it gives 0, still with kCfbOk.
int readStreamBytes(CfbStream* stream, void* buffer, OdUInt32* count)
{
  if (!usable(stream) || !count || (!buffer && *count))
    return kCfbIllegalCall;
  if (!stream->file->readable())
  {
    *count = 0;
    return kCfbAccessMode;
  }
  const Node& node = stream->file->nodes[stream->node];
  const OdUInt64 size = node.data.size();
  // The position can lie beyond the end when another handle has shortened the same stream; the
  // test keeps the subtraction from wrapping around.
  const OdUInt64 left = stream->position < size ? size - stream->position : 0;
  const OdUInt32 n = static_cast<OdUInt32>(std::min<OdUInt64>(*count, left));
  if (n)
    std::memcpy(buffer, node.data.data() + stream->position, n);
  stream->position += n;
  *count = n;
  return kCfbOk;
}

int writeStreamBytes(CfbStream* stream, const void* buffer, OdUInt32* count)
{
  if (!usable(stream) || !count || (!buffer && *count) || !stream->file->writable())
    return kCfbIllegalCall;
  const OdUInt64 end = stream->position + *count;
  // Sizes beyond 32 bits cannot be recorded in a version 3 file.
  if (end > 0xFFFFFFFFu)
  {
    *count = 0;
    return kCfbTooLarge;
  }
  return guarded([&] {
    Node& node = stream->file->nodes[stream->node];
    // The data only grows here, so overwriting the middle keeps the rest. A gap between the old
    // end and the position is filled with zeros. If memory runs out, position and modified are
    // still unchanged.
    if (node.data.size() < end)
      node.data.resize(std::size_t(end));
    // With a count of 0 the buffer may be null, so memcpy is not called.
    if (*count)
      std::memcpy(node.data.data() + stream->position, buffer, *count);
    stream->position = end;
    stream->file->modified = true;
    return int(kCfbOk);
  });
}

int getStreamBytesLeft(CfbStream* stream, OdUInt64* left)
{
  if (!usable(stream) || !left)
    return kCfbIllegalCall;
  const OdUInt64 size = stream->file->nodes[stream->node].data.size();
  *left = stream->position < size ? size - stream->position : 0;
  return kCfbOk;
}

// Growing appends zeros and shrinking cuts the end off. Only this handle's position is pulled
// back; other handles on the stream keep theirs.
int setStreamSize(CfbStream* stream, OdUInt64 size)
{
  if (!usable(stream) || !stream->file->writable())
    return kCfbIllegalCall;
  if (size > 0xFFFFFFFFu)
    return kCfbTooLarge;
  return guarded([&] {
    Node& node = stream->file->nodes[stream->node];
    node.data.resize(std::size_t(size));
    if (stream->position > size)
      stream->position = size;
    stream->file->modified = true;
    return int(kCfbOk);
  });
}

int closeStreamEntry(CfbStream** stream)
{
  if (!stream || !*stream || !(*stream)->file)
    return kCfbIllegalCall;
  CfbStream* s = *stream;
  *stream = nullptr;
  // Taken before the erase, which destroys the handle.
  CfbFile& file = *s->file;
  if (!s->ended && file.writable())
  {
    Node& node = file.nodes[s->node];
    // Makes the final size visible to getStreamEntryInfo and listStorageEntries.
    node.recordedSize = node.data.size();
  }
  file.streams.erase(s);
  return kCfbOk;
}

// Also ends the handles opened through this one. They stay allocated, and their holders must still
// close them.
int closeStorageEntry(CfbStorage** storage)
{
  if (!storage || !*storage || !(*storage)->file)
    return kCfbIllegalCall;
  CfbStorage* s = *storage;
  if (s->isRoot)
    return kCfbIllegalCall;           // only the file's close ends the root
  *storage = nullptr;
  CfbFile& file = *s->file;
  if (!s->ended)
    endBeneath(file, s);
  // Must come before the erase, while the address still belongs to this handle.
  forgetOpener(file, s);
  file.storages.erase(s);
  return kCfbOk;
}
