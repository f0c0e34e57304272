// Small fixtures for the DGN tests: element records, chunk streams and whole
// V8 files built by hand.
#pragma once

#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

#include "record/DgBlock.h"
#include "record/DgChunk.h"
#include "record/DgElementRecord.h"
#include "registry/DgElementTypeTable.h"
#include "OdAnsiString.h"

namespace dgtest
{
inline void putU16(std::vector<OdUInt8>& b, std::size_t at, OdUInt16 v)
{
  b[at] = static_cast<OdUInt8>(v);
  b[at + 1] = static_cast<OdUInt8>(v >> 8);
}
inline void putU32(std::vector<OdUInt8>& b, std::size_t at, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<OdUInt8>(v >> (8 * i));
}
inline void putU64(std::vector<OdUInt8>& b, std::size_t at, OdUInt64 v)
{
  for (int i = 0; i < 8; ++i)
    b[at + i] = static_cast<OdUInt8>(v >> (8 * i));
}

// One record of `size` bytes (even, at least 36): header filled, the rest 0.
inline std::vector<OdUInt8> record(OdInt16 type, OdUInt16 flags, OdUInt32 size, OdUInt64 id, OdUInt32 word = 0)
{
  std::vector<OdUInt8> r(size, 0);
  putU16(r, 4, static_cast<OdUInt16>(type));
  putU16(r, 6, flags);
  putU32(r, 8, (size - 4) / 2);
  putU32(r, 12, (size - 4) / 2);                    // no linkages
  putU32(r, 16, word);
  putU64(r, 20, id);
  return r;
}

// Appends a string linkage (id 0x56D2) with a string id and a UTF-8 text
// and points the record's attribute offset at its linkage area when it had
// none.
inline void addStringLinkage(std::vector<OdUInt8>& r, OdUInt32 stringId, const std::string& text)
{
  const OdUInt32 fields = static_cast<OdUInt32>(r.size());
  std::size_t bytes = 12 + text.size() + 1;
  bytes = (bytes + 1) & ~std::size_t(1);
  std::vector<OdUInt8> l(bytes, 0);
  putU16(l, 0, static_cast<OdUInt16>(0x1000 | (bytes / 2 - 1)));
  putU16(l, 2, 0x56D2);
  putU32(l, 4, stringId);
  putU32(l, 8, static_cast<OdUInt32>(text.size() + 1));
  std::copy(text.begin(), text.end(), l.begin() + 12);
  r.insert(r.end(), l.begin(), l.end());
  putU32(r, 8, static_cast<OdUInt32>((r.size() - 4) / 2));
  OdUInt32 attr = 0;
  for (int i = 0; i < 4; ++i)
    attr |= static_cast<OdUInt32>(r[12 + i]) << (8 * i);
  if (2ull * attr + 4 >= fields)
    putU32(r, 12, (fields - 4) / 2);
}

// Inflated chunk data: the 16-byte header, then the records.
inline std::vector<OdUInt8> chunkData(const std::vector<std::vector<OdUInt8>>& records, OdUInt32 count,
                                      OdUInt32 flags = 2)
{
  std::vector<OdUInt8> d(16, 0);
  putU32(d, 0, count);
  putU32(d, 4, flags);
  for (const auto& r : records)
    d.insert(d.end(), r.begin(), r.end());
  return d;
}

inline std::vector<OdUInt8> zlibPack(const std::vector<OdUInt8>& data)
{
  uLongf n = compressBound(static_cast<uLong>(data.size()));
  std::vector<OdUInt8> out(n);
  compress(out.data(), &n, data.data(), static_cast<uLong>(data.size()));
  out.resize(n);
  return out;
}

// The stream form of a chunk: `prefix` plain bytes, the rest deflated.
inline std::vector<OdUInt8> stream(const std::vector<OdUInt8>& data, std::size_t prefix)
{
  std::vector<OdUInt8> s(data.begin(), data.begin() + prefix);
  if (data.size() > prefix)
  {
    std::vector<OdUInt8> packed = zlibPack(std::vector<OdUInt8>(data.begin() + prefix, data.end()));
    s.insert(s.end(), packed.begin(), packed.end());
  }
  return s;
}

// A plain chunk whose bytes are written to the file as they are.
inline void addRaw(OdDgBaseBlock* block, const char* name, const std::vector<OdUInt8>& bytes)
{
  OdDgBaseChunkPtr c = OdDgBaseChunk::create(OdString(name));
  if (!bytes.empty())
    c->write(0, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  block->addChunk(c.get());
}

// A minimal V8 file: header, settings, one model whose graphic section
// holds the given element chunk streams, and an optional extra root entry.
inline void writeV8(const std::string& path, const std::vector<std::pair<std::string, std::vector<OdUInt8>>>& graphic,
                    const char* extraStorage = nullptr, const char* extraStream = nullptr,
                    const std::vector<std::pair<std::string, std::vector<OdUInt8>>>& nonModel = {})
{
  OdDgFilePtr file = OdDgFile::createNew(OdString(path));
  std::vector<OdUInt8> header(824, 0x11);
  addRaw(file.get(), "Dgn~H", stream(header, 20));
  addRaw(file.get(), "Dgn~S", std::vector<OdUInt8>(64, 1));
  addRaw(file.get(), "Dgn~Mf", stream(std::vector<OdUInt8>(32, 2), 0));
  if (extraStream)
    addRaw(file.get(), extraStream, std::vector<OdUInt8>(8, 0));
  if (extraStorage)
  {
    OdDgBaseBlockPtr b = OdDgBaseBlock::createForStorage(OdString(extraStorage));
    addRaw(b.get(), "data", std::vector<OdUInt8>(8, 0));
    file->addBlock(b.get());
  }
  OdDgBaseBlockPtr md = OdDgBaseBlock::createForStorage(OdString("Dgn-Md"));
  OdDgBaseBlockPtr model = OdDgBaseBlock::createForStorage(OdString("#000000"));
  OdDgBaseBlockPtr g = OdDgBaseBlock::createForStorage(OdString("Dgn^G"));
  for (const auto& c : graphic)
    addRaw(g.get(), c.first.c_str(), c.second);
  model->addBlock(g.get());
  addRaw(model.get(), "Dgn~Mh", stream(std::vector<OdUInt8>(40, 3), 0));
  md->addBlock(model.get());
  file->addBlock(md.get());
  if (!nonModel.empty())
  {
    OdDgBaseBlockPtr nm = OdDgBaseBlock::createForStorage(OdString("Dgn^Nm"));
    for (const auto& c : nonModel)
      addRaw(nm.get(), c.first.c_str(), c.second);
    file->addBlock(nm.get());
  }
  file->saveAs(OdString(path));
}

inline std::string str(const OdString& s)
{
  return OdAnsiString(s).c_str();
}

// Puts `cls` in the type table's slots of 2D and 3D lines for the life of
// the object, and the classes that were there back afterwards.
class ScopedLineClass
{
public:
  explicit ScopedLineClass(OdRxClass* cls)
  {
    for (bool threeD : {false, true})
    {
      const OdUInt32 column = odDgElementColumn(3, 0, threeD);
      m_saved.emplace_back(column, table()->lookup(3, column));
      table()->registerClass(3, static_cast<OdUInt8>(column), cls);
    }
  }
  ~ScopedLineClass()
  {
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
      table()->registerClass(3, static_cast<OdUInt8>(it->first), it->second);
  }
  ScopedLineClass(const ScopedLineClass&) = delete;
  ScopedLineClass& operator=(const ScopedLineClass&) = delete;
  static OdDgElementTypeTable* table() { return OdDgElementTypeTable::getInstance(); }

private:
  std::vector<std::pair<OdUInt32, OdRxClass*>> m_saved;
};

inline std::string tempPath(const std::string& name)
{
  return std::string(VT_BINARY_DIR) + "/dgn_test_" + name;
}
} // namespace dgtest
