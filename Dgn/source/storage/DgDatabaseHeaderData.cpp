/*
 * Moves a DGN file's database header between its stored bytes and typed fields, and carries two
 * further streams as plain bytes. One template walks the fields in stored order: Reader fills them
 * and Writer lays them out, so load and save share a single layout. The last save time ties the
 * header to its stamp, since the stamp's key is derived from it; that time must be settled before
 * the stamp is read or written. A missing header is an error, a missing stamp leaves the version
 * at 0.
 */
#include "storage/DgDatabaseHeaderData.h"

#include <algorithm>
#include <cstring>

#include "OdByteReader.h"
#include "OdByteWriter.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "elements/DgDispHeader.h"
#include "record/DgBlock.h"
#include "registry/DgModuleNames.h"
#include "storage/DgFileStamp.h"

namespace
{
// Older writers end the stream after the fixed part; the extension block is
// only there when the whole of it is.
constexpr std::size_t kExtensionPresentFrom = kDgHeaderStoredSize;

constexpr std::size_t kMfDefaultSize = 276;
constexpr std::size_t kSDefaultSize = 208;

// Zero, subnormal, infinite or no number at all: no time a writer meant.
double normalTimeOrZero(double value)
{
  // The 11 exponent bits of an IEEE double sit above its 52 mantissa bits: 0 there means zero or
  // subnormal, 0x7FF infinite or NaN. 1.0 has exponent 0x3FF and passes unchanged, as does a
  // negative normal value, because the mask drops the sign.
  OdUInt64 bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const OdUInt64 exponent = (bits >> 52) & 0x7FF;
  return exponent == 0 || exponent == 0x7FF ? 0.0 : value;
}

struct Reader
{
  OdByteReader r;
  void u8(OdUInt8& v) { v = r.readU8(); }
  void u16(OdUInt16& v) { v = r.readU16(); }
  void u32(OdUInt32& v) { v = r.readU32(); }
  void i32(OdInt32& v) { v = r.readI32(); }
  void u64(OdUInt64& v) { v = r.readU64(); }
  void f64(double& v) { v = r.readDouble(); }
};

// Has the same call names as Reader, so the template accepts either. Writes go to explicit
// offsets, so each call must advance `at` by exactly the width it stored, or the fields after it
// would land in the wrong place.
struct Writer
{
  OdByteWriter w;
  std::size_t at = 0;
  void u8(OdUInt8& v) { w.u8At(at, v), at += 1; }
  void u16(OdUInt16& v) { w.u16At(at, v), at += 2; }
  void u32(OdUInt32& v) { w.u32At(at, v), at += 4; }
  void i32(OdInt32& v) { w.u32At(at, static_cast<OdUInt32>(v)), at += 4; }
  void u64(OdUInt64& v) { w.u64At(at, v), at += 8; }
  void f64(double& v) { w.doubleAt(at, v), at += 8; }
};

OdDgBaseChunkPtr streamFor(const OdString& name)
{
  OdDgBaseChunkPtr chunk = OdDgBaseChunk::createForStream(name);
  if (chunk.isNull())
    throw OdError(eInvalidInput, OdString("A stream of the DGN file could not be made: ") + name);
  return chunk;
}

void setStreamData(OdDgBaseBlock* file, OdDgBaseChunk* chunk, const OdDgByteArray& bytes)
{
  // Filling comes before adding, so a failed write throws before the file is given the stream.
  // Empty bytes skip the write and add a stream without data.
  if (!bytes.empty() && chunk->write(0, bytes.data(), static_cast<OdUInt32>(bytes.size())) != eOk)
    throw OdError(eInvalidInput, OdString("A stream of the DGN file could not be filled: ") + chunk->name());
  file->addChunk(chunk);
}
} // namespace

// The order of the stored form, once for reading and once for writing: a
// field added in one and not the other would shift every later one.
template <class Io>
void CDGDatabaseHeaderData::walkFields(Io& io, bool withExtension)
{
  for (OdUInt16& w : m_formatWords)
    io.u16(w);
  for (OdUInt32& w : m_words4)
    io.u32(w);
  for (OdUInt8& b : m_byteBlock)
    io.u8(b);
  for (OdUInt8& b : m_byteTable)
    io.u8(b);
  // Pointers rather than values, so that Reader can fill the members themselves. The blocks before
  // take 4 + 16 + 16 + 256 bytes, which puts m_flag at 292 and m_word304 at 304.
  for (OdUInt32* w : {&m_flag, &m_newModelWord1, &m_newModelWord2, &m_word304})
    io.u32(*w);
  io.i32(m_lastModelEntryId);
  io.u32(m_defaultModelEntryId);
  io.u64(m_handleSeed);
  io.f64(m_lastSaveTime);
  for (OdUInt32* w : {&m_word332, &m_nextTextNodeNumber, &m_word340})
    io.u32(*w);
  // The 113 words start at 344 and end at 344 + 452 = 796, where m_words796 begins; another length
  // would shift the rest.
  for (OdUInt32& w : m_wordTable)
    io.u32(w);
  for (OdUInt32& w : m_words796)
    io.u32(w);
  io.u32(m_word808);
  for (OdUInt32& w : m_words812)
    io.u32(w);
  if (withExtension)
    for (OdUInt32& w : m_extension)
      io.u32(w);
}

CDGDatabaseHeaderData::CDGDatabaseHeaderData()
{
  setDefaults();
}

void CDGDatabaseHeaderData::setDefaults()
{
  m_formatWords[0] = 1;
  m_formatWords[1] = 4;
  std::fill(std::begin(m_words4), std::end(m_words4), 0u);
  std::fill(std::begin(m_byteBlock), std::end(m_byteBlock), OdUInt8(0));
  std::fill(std::begin(m_byteTable), std::end(m_byteTable), OdUInt8(0));
  m_flag = 0;
  m_newModelWord1 = 8;
  m_newModelWord2 = 104;
  m_word304 = 2;
  m_lastModelEntryId = -1;
  m_defaultModelEntryId = 0;
  m_handleSeed = 0;
  m_lastSaveTime = currentTimeMilliseconds();
  m_word332 = 0;
  m_nextTextNodeNumber = 1;
  m_word340 = 0;
  std::fill(std::begin(m_wordTable), std::end(m_wordTable), 0u);
  std::fill(std::begin(m_words796), std::end(m_words796), 0u);
  m_word808 = 2;
  std::fill(std::begin(m_words812), std::end(m_words812), 0u);
  std::fill(std::begin(m_extension), std::end(m_extension), 0u);
  m_savedByVersion = 0;
}

void CDGDatabaseHeaderData::readFromBytes(const OdUInt8* bytes, std::size_t size)
{
  if (!bytes || size < kDgHeaderFixedSize)
    throw OdError(eInvalidInput, OdString("The design file header of the DGN file is too short"));
  Reader in{OdByteReader(bytes, size)};
  // From 824 to 1595 bytes just the fixed part is read: of 1000 bytes the last 176 are ignored,
  // and m_extension keeps the values it had.
  walkFields(in, size >= kExtensionPresentFrom);
  m_lastSaveTime = normalTimeOrZero(m_lastSaveTime);
}

void CDGDatabaseHeaderData::readFromFile(const OdDgBaseBlock* file)
{
  if (!file)
    throw OdError(eInvalidInput, OdString("No DGN file to read the design file header from"));
  const OdDgBaseChunk* header = file->findChunk(OdDgNames::kDesignHeaderStream);
  if (!header)
    throw OdError(eInvalidInput, OdString("The DGN file has no design file header"));
  readFromBytes(header->data(), header->size());
  m_savedByVersion = 0;
  if (const OdDgBaseChunk* stamp = file->findChunk(OdDgNames::kSecondHeaderStream))
  {
    OdDgByteArray bytes = stamp->bytes();
    OdMemoryStreamPtr in = OdMemoryStream::create(bytes.size());
    if (!bytes.empty())
      in->putBytes(bytes.data(), bytes.size());
    in->rewind();
    // The key needs the time readFromBytes has just loaded, after an abnormal value has been
    // turned into 0.
    m_savedByVersion = readFileStamp(in.get(), odDgFileStampKey(m_lastSaveTime));
  }
}

OdDgByteArray CDGDatabaseHeaderData::storedBytes() const
{
  OdDgByteArray out(kDgHeaderStoredSize, 0);
  Writer w{OdByteWriter(out.data(), out.size())};
  // The walk is shared with reading, which fills the fields: a copy lends
  // it its own.
  CDGDatabaseHeaderData(*this).walkFields(w, true);
  return out;
}

void CDGDatabaseHeaderData::writeToFile(OdDgBaseBlock* file)
{
  if (!file)
    throw OdError(eInvalidInput, OdString("No DGN file to write the design file header to"));
  // The file records when it was saved, and its stamp is keyed to that.
  m_lastSaveTime = currentTimeMilliseconds();
  // Has to follow the new save time: storedBytes puts that time into the header, and a later read
  // derives the stamp key from it. If making the stamp throws, the header stream has already been
  // added.
  OdDgBaseChunkPtr header = streamFor(OdDgNames::kDesignHeaderStream);
  setStreamData(file, header.get(), storedBytes());
  OdDgBaseChunkPtr stamp = streamFor(OdDgNames::kSecondHeaderStream);
  OdMemoryStreamPtr out = OdMemoryStream::create(kDgFileStampSize);
  writeFileStamp(out.get(), odDgFileStampKey(m_lastSaveTime));
  OdDgByteArray bytes(static_cast<std::size_t>(out->length()));
  out->rewind();
  out->getBytes(bytes.data(), bytes.size());
  setStreamData(file, stamp.get(), bytes);
}

CDGRawStream CDGRawStream::newMfStream()
{
  CDGRawStream s(OdDgNames::kModelFlagsStream);
  s.initMfDefault();
  return s;
}

CDGRawStream CDGRawStream::newSStream()
{
  CDGRawStream s(OdDgNames::kSettingsStream);
  s.initSDefault();
  return s;
}

void CDGRawStream::initDefault(std::size_t size, OdUInt8 fill)
{
  // Bytes within both the old and the new length stay: a 10-byte stream grown to 208 keeps bytes 0
  // to 9 and gets `fill` from 10 on, while a longer one is cut.
  m_bytes.resize(size, fill);
}

void CDGRawStream::initMfDefault()
{
  initDefault(kMfDefaultSize, 0);
  m_bytes[0] = 16;
  m_bytes[1] = 1;
}

void CDGRawStream::initSDefault()
{
  initDefault(kSDefaultSize, 0xFF);
}

void CDGRawStream::readFromFile(const OdDgBaseBlock* file)
{
  if (!file)
    throw OdError(eInvalidInput, OdString("No DGN file to read the stream from: ") + m_name);
  const OdDgBaseChunk* chunk = file->findChunk(m_name);
  if (!chunk)
    throw OdError(eInvalidInput, OdString("The DGN file has no stream ") + m_name);
  m_bytes = chunk->getData();
}

void CDGRawStream::writeToFile(OdDgBaseBlock* file) const
{
  if (!file)
    throw OdError(eInvalidInput, OdString("No DGN file to write the stream to: ") + m_name);
  OdDgBaseChunkPtr chunk = streamFor(m_name);
  setStreamData(file, chunk.get(), m_bytes);
}
