/*
 * Builds compound files in memory through the kit, reads them back through it, and gets a second
 * reading of a file on disk from olefile, so that tests can compare the two. buildFile and
 * openBytes both work on a memory block, but differ in who owns the bytes: the caller's result
 * vector in one, a private copy freed on close in the other. listTree and olefileListing write
 * names and sizes in the same form, which is what makes their results comparable. The remaining
 * helpers make repeatable content, handle temporary files and find or patch raw fields in an
 * image.
 */
#include "CfbTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <zlib.h>
#include <fstream>
#include <iterator>
#include <sstream>

namespace cfbtest
{
namespace
{
std::wstring wide(const std::string& s)
{
  return std::wstring(s.begin(), s.end());
}
} // namespace

Bytes pattern(std::size_t size, unsigned seed)
{
  Bytes b(size);
  // Unsigned arithmetic wraps at 32 bits, so a seed gives the same bytes on each run, and a
  // shorter pattern is the start of a longer one with that seed. Seed 0 starts from x = 1, and its
  // first byte is 198.
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& v : b)
  {
    x = x * 1103515245u + 12345u;
    // Bits 16 to 23 are taken because the low bits of such a generator repeat after short periods.
    v = std::uint8_t(x >> 16);
  }
  return b;
}

Bytes buildFile(const std::vector<Entry>& entries, unsigned sectorSize)
{
  Bytes out;
  SSRWIS* block = memoryBlock(&out);
  CfbFile* file = nullptr;
  EXPECT_EQ(kCfbOk, createStructuredStorageEx(block, kCfbReadWrite, &file, sectorSize));
  CfbStorage* root = nullptr;
  EXPECT_EQ(kCfbOk, getRootStorage(file, &root));
  // The empty path stands for the root, so an entry without a slash finds its owner by the same
  // lookup as a nested one.
  std::map<std::string, CfbStorage*> storages{{"", root}};
  for (const Entry& e : entries)
  {
    // "Dgn-Md/#000000/Dgn~Mh" splits into the parent "Dgn-Md/#000000" and the name "Dgn~Mh".
    const std::size_t slash = e.path.rfind('/');
    const std::string parent = slash == std::string::npos ? "" : e.path.substr(0, slash);
    const std::wstring name = wide(slash == std::string::npos ? e.path : e.path.substr(slash + 1));
    CfbStorage* owner = storages.at(parent);
    if (e.isStream)
    {
      CfbStream* stream = nullptr;
      EXPECT_EQ(kCfbOk, createStreamEntry(owner, name.c_str(), &stream)) << e.path;
      OdUInt32 n = OdUInt32(e.content.size());
      EXPECT_EQ(kCfbOk, writeStreamBytes(stream, e.content.data(), &n));
      EXPECT_EQ(kCfbOk, closeStreamEntry(&stream));
    }
    else
    {
      CfbStorage* storage = nullptr;
      EXPECT_EQ(kCfbOk, createStorageEntry(owner, name.c_str(), &storage)) << e.path;
      // The handle stays open for the rest of the loop, as later entries may be created inside
      // this storage.
      storages[e.path] = storage;
    }
  }
  // The block writes into the local vector, so the file is closed before the vector is returned;
  // anything written during the close is then in the image.
  EXPECT_EQ(kCfbOk, closeStructuredStorage(&file));
  return out;
}

int openBytes(const Bytes& bytes, CfbFile** file)
{
  auto* held = new Bytes(bytes);          // freed by the block's close
  SSRWIS* block = memoryBlock(held);
  // The block's usual close deletes the state but not the vector, which belongs to others
  // elsewhere. This one deletes both, and it captures nothing so that it can convert to a plain
  // function pointer.
  const auto freeHeld = [](SSRWIS* b) {
    auto* m = static_cast<cfbmemory::State*>(b->userHandle);
    delete m->bytes;
    delete m;
    b->userHandle = nullptr;
    return 0;
  };
  block->close = freeHeld;
  const int result = openStructuredStorageEx(block, kCfbRead, file);
  if (result != kCfbOk)
  {
    // After a failed open the block is still ours. freeHeld reads the handle inside the block, so
    // it has to run before the block itself is freed.
    freeHeld(block);
    std::free(block);
  }
  return result;
}

std::vector<std::string> listTree(CfbFile* file, std::map<std::string, Bytes>* contents)
{
  std::vector<std::string> out;
  CfbStorage* root = nullptr;
  if (getRootStorage(file, &root) != kCfbOk)
    return out;
  // Depth-first, children in listing order.
  std::function<void(CfbStorage*, const std::string&)> walk = [&](CfbStorage* storage, const std::string& prefix) {
    // Each level of the recursion has its own array, released after the loop because the wide
    // names in it are still needed to open the children.
    EntryInfo* info = nullptr;
    OdUInt32 count = 0;
    EXPECT_EQ(kCfbOk, listStorageEntries(storage, &info, &count));
    for (OdUInt32 i = 0; i < count; ++i)
    {
      std::string name;
      // Characters beyond ASCII become '?', just as in the olefile script, so both listings spell
      // such names alike. Opening still uses the unchanged wide name.
      for (const wchar_t* p = info[i].name; *p; ++p)
        name.push_back(*p < 0x80 ? char(*p) : '?');
      const std::string path = prefix.empty() ? name : prefix + "/" + name;
      if (info[i].kind == kCfbStorageKind)
      {
        out.push_back(path);
        CfbStorage* child = nullptr;
        EXPECT_EQ(kCfbOk, openStorageEntry(storage, info[i].name, &child)) << path;
        if (child)
        {
          walk(child, path);
          EXPECT_EQ(kCfbOk, closeStorageEntry(&child));
        }
      }
      else if (info[i].kind == kCfbStreamKind)
      {
        out.push_back(path + "=" + std::to_string(info[i].size));
        if (contents)
        {
          CfbStream* stream = nullptr;
          EXPECT_EQ(kCfbOk, openStreamEntry(storage, info[i].name, &stream)) << path;
          // What opens under the listed name holds the listed size.
          OdUInt64 left = 0;
          EXPECT_EQ(kCfbOk, getStreamBytesLeft(stream, &left)) << path;
          EXPECT_EQ(info[i].size, left) << path << ": listed and read sizes differ";
          Bytes data(std::size_t(info[i].size));
          // n goes in as the room in the buffer and is compared afterwards as the number of bytes
          // read, so a short read is noticed.
          OdUInt32 n = OdUInt32(data.size());
          EXPECT_EQ(kCfbOk, readStreamBytes(stream, data.data(), &n));
          EXPECT_EQ(data.size(), n) << path;
          (*contents)[path] = data;
          closeStreamEntry(&stream);
        }
      }
    }
    freeEntryInfo(&info, count);
  };
  walk(root, "");
  return out;
}

std::uint32_t crc32Of(const Bytes& bytes)
{
  return std::uint32_t(::crc32(0L, bytes.data(), uInt(bytes.size())));
}

std::string tempPath(const std::string& name)
{
  // The process id keeps test programs running at the same time apart; within one process, equal
  // names give the same path.
  return ::testing::TempDir() + "cfb_" + std::to_string(::getpid()) + "_" + name;
}

void writeFile(const std::string& path, const Bytes& bytes)
{
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes readFile(const std::string& path)
{
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// No bounds check is made, so four bytes must exist from the given offset. The bytes 00 10 00 00
// give 4096.
std::uint32_t get32(const Bytes& b, std::size_t at)
{
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    b[at + i] = std::uint8_t(v >> (8 * i));
}

std::size_t findDirEntry(const Bytes& b, const std::u16string& name)
{
  // Walks the directory chain through the FAT (first FAT sector from the header).
  std::uint32_t sector = get32(b, 48);
  const std::uint32_t fat0 = get32(b, 76);
  // Values from 0xFFFFFFFA up are no ordinary sector numbers, and the end-of-chain mark is among
  // them. The guard ends the walk when a damaged chain runs in a circle.
  for (int guard = 0; sector < 0xFFFFFFFA && guard < 10000; ++guard)
  {
    for (std::size_t i = 0; i < 4; ++i)
    {
      const std::size_t at = sectorOffset(sector) + i * 128;
      // The stored length counts bytes and includes the closing null, so "s63" has length (3 + 1)
      // * 2 = 8.
      const std::size_t len = std::size_t(b[at + 64] | b[at + 65] << 8);
      if (len != (name.size() + 1) * 2)
        continue;
      bool same = true;
      for (std::size_t k = 0; k < name.size(); ++k)
        same = same && (b[at + 2 * k] | b[at + 2 * k + 1] << 8) == name[k];
      if (same)
        return at;
    }
    // A FAT entry has four bytes and holds the number of the next sector: the one for sector 5 is
    // at byte 20 of the FAT sector. One such sector covers sectors 0 to 127.
    sector = get32(b, sectorOffset(fat0) + 4 * sector);
  }
  // Zero cannot be mistaken for a match, as sector 0 already begins at offset 512, behind the
  // header.
  return 0;
}

std::vector<std::string> olefileListing(const std::string& path, bool* ok, std::vector<std::string>* order)
{
  *ok = false;
  // Two parts are printed, divided by "--": sorted rows with checksums, then the tree in stored
  // order. pre() pushes the right sibling before the left, so the left one is popped first: B with
  // A on its left and C on its right gives B, A, C.
  static const char* script =
    "import sys, zlib\n"
    "import olefile\n"
    "o = olefile.OleFileIO(sys.argv[1])\n"
    "rows = []\n"
    "for e in o.listdir(streams=True, storages=True):\n"
    "    p = '/'.join(''.join(c if ord(c) < 128 else '?' for c in n) for n in e)\n"
    "    t = o.get_type(e)\n"
    "    if t == olefile.STGTY_STREAM:\n"
    "        d = o.openstream(e).read()\n"
    "        rows.append('%s\\t2\\t%d\\t%08x' % (p, len(d), zlib.crc32(d) & 0xffffffff))\n"
    "    else:\n"
    "        rows.append('%s\\t1' % p)\n"
    "print('sector=%d' % o.sectorsize)\n"
    "for r in sorted(rows): print(r)\n"
    "print('--')\n"
    "def pre(sid, out):\n"
    "    st = [sid]\n"
    "    while st:\n"
    "        s = st.pop()\n"
    "        if s == olefile.NOSTREAM: continue\n"
    "        d = o.direntries[s]\n"
    "        out.append(d)\n"
    "        st.append(d.sid_right); st.append(d.sid_left)\n"
    "def walk(d, prefix):\n"
    "    kids = []\n"
    "    pre(d.sid_child, kids)\n"
    "    for k in kids:\n"
    "        n = ''.join(c if ord(c) < 128 else '?' for c in k.name)\n"
    "        p = prefix + '/' + n if prefix else n\n"
    "        print(p if k.entry_type == olefile.STGTY_STORAGE else '%s=%d' % (p, k.size))\n"
    "        if k.entry_type == olefile.STGTY_STORAGE: walk(k, p)\n"
    "walk(o.root, '')\n";
  const std::string scriptPath = tempPath("listing.py");
  {
    // The inner block closes the stream, so the script is completely on disk before Python starts.
    std::ofstream f(scriptPath);
    f << script;
  }
  // Error output is merged into the pipe, so a Python traceback ends up in the failure message
  // below.
  const std::string command = std::string(VT_PYTHON) + " '" + scriptPath + "' '" + path + "' 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe)
  {
    ADD_FAILURE() << "cannot run " << VT_PYTHON;
    return {};
  }
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    text.append(buffer, n);
  const int status = ::pclose(pipe);
  std::remove(scriptPath.c_str());
  // A missing interpreter, a missing module and an exception in the script all end here, with ok
  // still false.
  if (status != 0)
  {
    ADD_FAILURE() << "olefile could not list " << path << " (python3-olefile is required):\n" << text;
    return {};
  }
  std::vector<std::string> lines;
  std::istringstream in(text);
  bool inOrder = false;
  for (std::string line; std::getline(in, line);)
  {
    if (line == "--")
      inOrder = true;
    else if (!inOrder)
      lines.push_back(line);
    else if (order)
      order->push_back(line);
  }
  *ok = true;
  return lines;
}
} // namespace cfbtest
