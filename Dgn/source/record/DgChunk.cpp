/*
 * Turns the stored bytes of a compound-file stream into usable data and back. The stream name
 * picks the chunk class; load copies the bytes and parses them at once, while loadRaw only copies
 * them so that parse can run later. A zip chunk parses by inflating what follows its plain prefix,
 * in place, and an X-attribute chunk then cuts the inflated data into sets indexed by handle.
 * Saving works on separate buffers and leaves the chunk's own bytes alone. The parsed flag ties
 * these paths together: it stops a second parse and decides whether an X-attribute chunk writes
 * its sets or the bytes it was given.
 */
#include "record/DgChunk.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

#include "record/DgElementChunk.h"
#include "OdByteReader.h"
#include "OdByteWriter.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "OdMemoryStream.h"
#include "OdStreamBuf.h"

// Chunks are made by their readers and writers, never through a class.
RX_NO_CONS_DEFINE_MEMBERS(OdDgChunk, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgBaseChunk, OdDgChunk)
RX_NO_CONS_DEFINE_MEMBERS(OdDgZipChunk, OdDgBaseChunk)
RX_NO_CONS_DEFINE_MEMBERS(OdDgXAttributeChunk, OdDgZipChunk)

namespace
{
// One little-endian word onto a stream.
void putU32(OdStreamBuf& out, OdUInt32 value)
{
  OdUInt8 bytes[4];
  OdByteWriter(bytes, sizeof(bytes)).u32At(0, value);
  out.putBytes(bytes, sizeof(bytes));
}
} // namespace

// `source` must not point into `out`, which is cleared and resized before the input is read. Bytes
// after the end of the zlib stream are ignored.
OdResult OdDgZipChunk::inflateData(const OdUInt8* source, std::size_t length, OdDgByteArray& out, std::size_t cap)
{
  out.clear();
  if (!source || length == 0)
    return eInvalidInput;
  z_stream zs;
  // Zeroed allocator fields make zlib use its default allocators; inflateInit reads them, so this
  // has to come first.
  std::memset(&zs, 0, sizeof(zs));
  if (inflateInit(&zs) != Z_OK)
    return eOutOfMemory;
  // One pass over the input with a growing output: the output is bounded by
  // the cap, never by a guess of the ratio that would have to be retried.
  std::size_t produced = 0;
  // The first guess is four times the input, at least 4096 and at most the cap: 500 input bytes
  // start with 4096, 10000 with 40000. Later rounds double it.
  out.resize(std::min(cap, std::max<std::size_t>(length * 4, 4096)));
  std::size_t consumed = 0;
  OdResult result = eOk;
  for (;;)
  {
    // Room is made before each call, so inflate always has at least one byte to write to. A full
    // buffer that already has the cap's size means the stream wants more than is allowed.
    if (produced == out.size())
    {
      if (out.size() >= cap)
      {
        result = eOutOfRange;
        break;
      }
      out.resize(std::min(cap, out.size() * 2));
    }
    // zlib counts in uInt, which is narrower than size_t on 64-bit platforms, so input and output
    // are handed over in pieces of at most 1 GB.
    const std::size_t inChunk = std::min<std::size_t>(length - consumed, 1u << 30);
    const std::size_t outChunk = std::min<std::size_t>(out.size() - produced, 1u << 30);
    zs.next_in = const_cast<Bytef*>(source + consumed);
    zs.avail_in = static_cast<uInt>(inChunk);
    zs.next_out = out.data() + produced;
    zs.avail_out = static_cast<uInt>(outChunk);
    const int rc = inflate(&zs, Z_NO_FLUSH);
    // avail_in and avail_out hold what zlib left over, so the differences are what this round used
    // and made.
    consumed += inChunk - zs.avail_in;
    produced += outChunk - zs.avail_out;
    if (rc == Z_STREAM_END)
      break;
    if (rc == Z_OK)
      continue;
    if (rc == Z_BUF_ERROR && zs.avail_out == 0)
      continue; // only more room helps
    // Z_BUF_ERROR with room left: the input ended inside the stream.
    result = (rc == Z_MEM_ERROR) ? eOutOfMemory : eInvalidInput;
    break;
  }
  inflateEnd(&zs);
  if (result != eOk)
  {
    // The partial output is dropped and its memory given back, so a failed call leaves nothing
    // that could pass for data.
    out.clear();
    out.shrink_to_fit();
    return result;
  }
  out.resize(produced);
  return eOk;
}

OdResult OdDgZipChunk::deflateData(const OdUInt8* source, std::size_t length, OdDgByteArray& out)
{
  out.clear();
  if (!source || length == 0)
    return eInvalidInput;
  // compressBound gives the worst-case size. compress takes it as the room available and
  // overwrites it with the length really used, which the second resize cuts to.
  uLongf bound = compressBound(static_cast<uLong>(length));
  out.resize(bound);
  if (compress(out.data(), &bound, source, static_cast<uLong>(length)) != Z_OK)
  {
    out.clear();
    return eOutOfMemory;
  }
  out.resize(bound);
  return eOk;
}

// ---------------------------------------------------------------------------

OdDgBaseChunkPtr OdDgBaseChunk::create(const OdString& name)
{
  OdDgBaseChunkPtr chunk(new OdRxObjectImpl<OdDgBaseChunk>(), kOdRxAttach);
  chunk->setName(name);
  return chunk;
}

OdDgBaseChunkPtr OdDgBaseChunk::createForStream(const OdString& streamName)
{
  // Also keeps getAt(0) below away from an empty name.
  if (streamName.isEmpty())
    return create(streamName);
  // The number is the plain prefix: 20 bytes of this stream stay uncompressed, while the three
  // names below are compressed from their first byte.
  if (streamName.compare("Dgn~H") == 0)
    return OdDgBaseChunkPtr(OdDgZipChunk::create(streamName, 20).get());
  if (streamName.compare("Dgn~Mf") == 0 || streamName.compare("Dgn~Mh") == 0 || streamName.compare("Dgn~Mix") == 0)
    return OdDgBaseChunkPtr(OdDgZipChunk::create(streamName, 0).get());
  // X-attribute streams are named "$n" as well, so the name alone cannot tell them apart. This
  // function makes element chunks of them; OdDgXAttributeBlock has its own loadChunkBytes for that
  // reason.
  if (streamName.getAt(0) == L'$')
    return OdDgBaseChunkPtr(OdDgElementChunk::create(streamName).get());
  return create(streamName);
}

// A chunk comes back even when its bytes do not parse; for a zip chunk the outcome is then found
// in parseResult.
OdDgBaseChunkPtr OdDgBaseChunk::createFromBytes(const OdString& streamName, const OdDgByteArray& bytes, bool raw)
{
  OdDgBaseChunkPtr chunk = createForStream(streamName);
  if (raw)
    chunk->loadRaw(bytes);
  else
    chunk->load(bytes);
  return chunk;
}

OdResult OdDgBaseChunk::write(OdUInt32 offset, const void* bytes, OdUInt32 count)
{
  // Summed in 64 bits, since 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass the check.
  // The limit keeps size() exact.
  const OdUInt64 end = static_cast<OdUInt64>(offset) + count;
  if (end > 0xFFFFFFFFull)
    return eOutOfRange;
  // Only ever grows, and a gap before `offset` is filled with zeros. As growing may move the
  // buffer, `bytes` must not point into this chunk's own data.
  if (end > m_data.size())
    m_data.resize(static_cast<std::size_t>(end));
  // With null `bytes` or a count of 0 the call just extends the data: write(10, nullptr, 0) on 4
  // bytes leaves 10.
  if (bytes && count)
    std::memcpy(m_data.data() + offset, bytes, count);
  return eOk;
}

OdResult OdDgBaseChunk::writeFromStream(OdUInt32 offset, OdStreamBuf* stream, OdUInt32 count)
{
  if (static_cast<OdUInt64>(offset) + count > 0xFFFFFFFFull)
    return eOutOfRange;
  if (!count)
    return write(offset, nullptr, 0);
  if (!stream)
    return eInvalidInput;
  // Read aside first: a short or failing stream leaves the chunk as it was,
  // and nothing is allocated for bytes the stream does not have.
  OdDgByteArray bytes;
  try
  {
    const OdUInt64 at = stream->tell(), length = stream->length();
    // The position is compared first because length - at would wrap around if it lay past the end.
    if (at > length || length - at < count)
      return eEndOfFile;
    bytes.resize(count);
    stream->getBytes(bytes.data(), count);
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return write(offset, bytes.data(), count);
}

OdResult OdDgBaseChunk::resize(OdUInt32 count)
{
  m_data.resize(count);
  return eOk;
}

OdResult OdDgBaseChunk::load(const OdDgByteArray& streamBytes)
{
  return loadRaw(streamBytes);
}

OdResult OdDgBaseChunk::loadRaw(const OdDgByteArray& streamBytes)
{
  if (streamBytes.size() > 0xFFFFFFFFull)
    return eOutOfRange;
  m_data = streamBytes;
  return eOk;
}

OdResult OdDgBaseChunk::save(OdDgByteArray& streamBytes) const
{
  streamBytes = m_data;
  return eOk;
}

// ---------------------------------------------------------------------------

OdSmartPtr<OdDgZipChunk> OdDgZipChunk::create(const OdString& name, OdUInt32 plainPrefix)
{
  OdSmartPtr<OdDgZipChunk> chunk(new OdRxObjectImpl<OdDgZipChunk>(), kOdRxAttach);
  chunk->setName(name);
  chunk->setPlainPrefix(plainPrefix);
  return chunk;
}

OdResult OdDgZipChunk::load(const OdDgByteArray& streamBytes)
{
  OdResult res = OdDgBaseChunk::loadRaw(streamBytes);
  return res == eOk ? parse() : res;
}

// Example with a prefix of 20: 120 stored bytes whose last 100 inflate to 500 become 520 bytes.
OdResult OdDgZipChunk::parse()
{
  // Parsing twice would inflate inflated bytes.
  if (m_parsed)
    return m_parseResult;
  // Set before the work, so a failed inflation is remembered and not tried again.
  m_parsed = true;
  // Nothing follows the prefix, so there is no zlib stream to read; that is a valid chunk, not
  // damage.
  if (m_data.size() <= m_prefix)
    return m_parseResult = eOk;
  OdDgByteArray inflated;
  m_parseResult = inflateData(writableData() + m_prefix, m_data.size() - m_prefix, inflated);
  if (m_parseResult != eOk)
    return m_parseResult;
  if (inflated.size() > 0xFFFFFFFFull - m_prefix)
    return m_parseResult = eOutOfRange;
  // The prefix stays; the compressed rest gives way to what it held.
  const OdUInt32 count = static_cast<OdUInt32>(inflated.size());
  // write never shrinks the data, so the resize is what removes leftover compressed bytes when the
  // content inflates to fewer bytes than were stored.
  m_parseResult = resize(m_prefix + count);
  if (m_parseResult == eOk && count)
    m_parseResult = write(m_prefix, inflated.data(), count);
  return m_parseResult;
}

OdResult OdDgZipChunk::save(OdDgByteArray& streamBytes) const
{
  // Data shorter than the prefix is written whole; without the minimum the copy would run past its
  // end.
  const std::size_t prefix = std::min<std::size_t>(m_prefix, m_data.size());
  streamBytes.assign(m_data.begin(), m_data.begin() + prefix);
  if (m_data.size() <= m_prefix)
    return eOk;
  OdDgByteArray packed;
  OdResult res = deflateData(m_data.data() + m_prefix, m_data.size() - m_prefix, packed);
  if (res == eOk)
    streamBytes.insert(streamBytes.end(), packed.begin(), packed.end());
  return res;
}

// ---------------------------------------------------------------------------

OdSmartPtr<OdDgXAttributeChunk> OdDgXAttributeChunk::create(const OdString& name)
{
  OdSmartPtr<OdDgXAttributeChunk> chunk(new OdRxObjectImpl<OdDgXAttributeChunk>(), kOdRxAttach);
  chunk->setName(name);
  chunk->setPlainPrefix(16);
  return chunk;
}

OdResult OdDgXAttributeChunk::load(const OdDgByteArray& streamBytes)
{
  OdResult res = OdDgBaseChunk::loadRaw(streamBytes);
  return res == eOk ? parse() : res;
}

// Inflates first, then walks the sets. A failure to inflate is returned, but damage among the sets
// is not: it shows only in droppedSets.
OdResult OdDgXAttributeChunk::parse()
{
  // A second walk would replace the sets with those of the stored bytes,
  // losing any added since.
  if (isParsed())
    return parseResult();
  OdResult res = OdDgZipChunk::parse();
  if (res != eOk)
    return res;
  if (m_data.size() < 16)
    return eOk;
  OdByteReader reader(m_data.data(), m_data.size());
  m_setCount = reader.readU32();
  for (OdUInt32& w : m_words)
    w = reader.readU32();
  m_sets.clear();
  m_byHandle.clear();
  OdUInt32 read = 0;
  try
  {
    // The announced count only limits the loop and reserves nothing, so a huge false count costs
    // no memory.
    for (; read < m_setCount; ++read)
    {
      const std::size_t start = reader.position();
      reader.requireCount(28, 1);
      reader.skip(16);
      const OdUInt64 handle = reader.readU64();
      const OdUInt32 entries = reader.readU32();
      reader.requireCount(entries, 16);
      for (OdUInt32 e = 0; e < entries; ++e)
      {
        reader.skip(8);
        // The low 24 bits are the size: 0x05000010 means 16 bytes. A set with that single entry
        // takes 28 + 16 + 16 = 60 bytes, and the next set begins 64 bytes after its start.
        const OdUInt32 size = reader.readU32() & 0xFFFFFFu;
        reader.skip(4);
        reader.requireCount(size, 1);
        reader.skip(size);
      }
      const std::size_t end = reader.position();
      // Read before the set is stored, so a set whose following word is missing counts as dropped.
      reader.readU32();                              // the word after the set; its value varies
      Set set;
      set.handle = handle;
      set.bytes.assign(m_data.begin() + start, m_data.begin() + end);
      // The index is taken before push_back and so is that of the new set; a repeated handle then
      // points to the later one.
      m_byHandle[handle] = m_sets.size();
      m_sets.push_back(std::move(set));
    }
  }
  catch (const OdError&)
  {
    // A damaged set ends the chunk; the sets read so far stay usable.
  }
  m_dropped = m_setCount - read;
  return eOk;
}

OdResult OdDgXAttributeChunk::save(OdDgByteArray& streamBytes) const
{
  // Read raw and never parsed: the bytes are the stream as it was, and no
  // sets were read from them to write.
  if (!m_parsed && !m_data.empty())
  {
    streamBytes = m_data;
    return eOk;
  }
  // The header and the sets go to a memory stream, which fills the data of
  // the zip chunk that compresses them; this chunk keeps its own bytes.
  OdMemoryStreamPtr out = OdMemoryStream::create(4096);
  const OdUInt32 n = numSets();
  // Both counts are those of the sets held now, not the number read from the stream. These 16
  // bytes are the plain prefix; with no sets they are the whole stream, as the zip chunk then has
  // nothing to compress.
  const OdUInt32 head[4] = {n, 2, 0, n};
  for (OdUInt32 word : head)
    putU32(*out, word);
  for (const Set& set : m_sets)
  {
    if (!set.bytes.empty())
      out->putBytes(set.bytes.data(), static_cast<OdUInt32>(set.bytes.size()));
    putU32(*out, 1);
  }
  const OdUInt64 length = out->length();
  if (length > 0xFFFFFFFFull)
    return eOutOfRange;
  out->rewind();
  OdSmartPtr<OdDgZipChunk> zip = OdDgZipChunk::create(m_name, 16);
  const OdResult res = zip->writeFromStream(0, out.get(), static_cast<OdUInt32>(length));
  return res == eOk ? zip->save(streamBytes) : res;
}

void OdDgXAttributeChunk::addSet(const OdDgByteArray& setBytes)
{
  // 28 bytes is the head of a set; anything shorter has no complete handle and entry count. The
  // entries behind it are not checked.
  if (setBytes.size() < 28)
    throw OdError(eInvalidInput);
  OdByteReader reader(setBytes.data(), setBytes.size());
  reader.seek(16);
  Set set;
  set.handle = reader.readU64();
  set.bytes = setBytes;
  m_byHandle[set.handle] = m_sets.size();
  m_sets.push_back(std::move(set));
  // From here on save writes the sets and parse leaves them alone.
  m_parsed = true;
}

// The pointer leads into the vector of sets, so a later addSet may invalidate it.
const OdDgXAttributeChunk::Set* OdDgXAttributeChunk::findSet(OdUInt64 handle) const
{
  auto it = m_byHandle.find(handle);
  return it == m_byHandle.end() ? nullptr : &m_sets[it->second];
}
