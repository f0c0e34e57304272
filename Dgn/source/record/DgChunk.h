// Chunks: every stream of a DGN V8 compound file held in memory, with the
// knowledge of how its stored bytes become usable (parse) and go back (save).
//
// The bytes a chunk holds come from a stream the block reader has already
// read whole; a chunk never touches the compound file itself, so chunks can
// be parsed on worker threads after the file is closed.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "OdPlatformTypes.h"
#include "OdResult.h"
#include "OdRxObject.h"
#include "OdRxObjectImpl.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdStreamBuf;

typedef std::vector<OdUInt8> OdDgByteArray;

class OdDgBaseChunk;
typedef OdSmartPtr<OdDgBaseChunk> OdDgBaseChunkPtr;

// Inflation never produces more than this for one chunk: writers start a new
// element chunk before 512 KB, so anything near this limit is a zip bomb or
// damaged data, not a drawing.
constexpr std::size_t kDgMaxInflatedChunk = 64u * 1024u * 1024u;

// What every chunk of a container is, for class tests.
class OdDgChunk : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgChunk);

};

// The plain chunk: the stream's bytes as they are.
class OdDgBaseChunk : public OdDgChunk
{
  RX_DECLARE_MEMBERS(OdDgBaseChunk);

public:
  enum Kind
  {
    kPlain,
    kZip,
    kXAttribute,
    kElement
  };

  // The chunk class a stream name asks for (compared case-sensitively).
  static OdDgBaseChunkPtr createForStream(const OdString& streamName);
  // createForStream, filled from the stream's bytes: parsed at once, or raw
  // when `raw` (decompression is then deferred to a later parse call).
  static OdDgBaseChunkPtr createFromBytes(const OdString& streamName, const OdDgByteArray& bytes, bool raw);
  static OdDgBaseChunkPtr create(const OdString& name);

  virtual Kind kind() const { return kPlain; }
  OdString name() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }

  const OdUInt8* data() const { return m_data.empty() ? nullptr : m_data.data(); }
  OdUInt32 size() const { return static_cast<OdUInt32>(m_data.size()); }
  const OdDgByteArray& bytes() const { return m_data; }
  // The chunk's byte array and its length in bytes, for every chunk kind.
  const OdDgByteArray& getData() const { return m_data; }
  OdUInt32 getDataSize() const { return size(); }

  // The bytes to change in place (the chunk's own buffer); null when there
  // are none.
  OdUInt8* writableData() { return m_data.empty() ? nullptr : m_data.data(); }

  // Grows the data to offset + count when shorter, then copies.
  OdResult write(OdUInt32 offset, const void* bytes, OdUInt32 count);
  // As write, with the bytes read from the stream's position on. A stream
  // with fewer than count bytes left (eEndOfFile), no stream for a count
  // above 0 (eInvalidInput) or a failing read (its error) changes nothing;
  // the stream's position is then unspecified.
  OdResult writeFromStream(OdUInt32 offset, OdStreamBuf* stream, OdUInt32 count);
  OdResult resize(OdUInt32 count);

  // Whole stream in, stored form; load then parses, loadRaw never does.
  virtual OdResult load(const OdDgByteArray& streamBytes);
  OdResult loadRaw(const OdDgByteArray& streamBytes);
  // Turns the stored form into the usable one; later calls change nothing.
  virtual OdResult parse() { return eOk; }
  // The stored form, as the stream is to hold it.
  virtual OdResult save(OdDgByteArray& streamBytes) const;

  void setLinkedChunk(OdDgBaseChunk* chunk) { m_linked = chunk; }
  OdDgBaseChunk* linkedChunk() const { return m_linked.get(); }
  OdInt32 index() const { return m_index; }
  void setIndex(OdInt32 index) { m_index = index; }

protected:
  OdString m_name;
  OdDgByteArray m_data;
  OdInt32 m_index = 0;
  OdDgBaseChunkPtr m_linked;
};

// A plain prefix followed by one zlib stream holding the rest of the data.
class OdDgZipChunk : public OdDgBaseChunk
{
  RX_DECLARE_MEMBERS(OdDgZipChunk);

public:
  static OdSmartPtr<OdDgZipChunk> create(const OdString& name, OdUInt32 plainPrefix);

  // Inflates one zlib stream into `out`, streaming, stopping with an error as
  // soon as the output would pass `cap` bytes. eOk, or eInvalidInput for
  // damaged or truncated data (and an empty `out`), or eOutOfRange when the
  // cap was hit.
  static OdResult inflateData(const OdUInt8* source, std::size_t length, OdDgByteArray& out,
                              std::size_t cap = kDgMaxInflatedChunk);
  // Deflates at zlib's default level. eOk or eOutOfMemory.
  static OdResult deflateData(const OdUInt8* source, std::size_t length, OdDgByteArray& out);

  Kind kind() const override { return kZip; }
  OdUInt32 plainPrefix() const { return m_prefix; }
  void setPlainPrefix(OdUInt32 prefix) { m_prefix = prefix; }

  OdResult load(const OdDgByteArray& streamBytes) override;
  // Inflates in place. A failure leaves the stored bytes, remembers the
  // result (parseResult) and is returned: the caller warns and goes on.
  OdResult parse() override;
  OdResult save(OdDgByteArray& streamBytes) const override;

  bool isParsed() const { return m_parsed; }
  OdResult parseResult() const { return m_parseResult; }

protected:
  OdUInt32 m_prefix = 0;
  bool m_parsed = false;
  OdResult m_parseResult = eOk;
};

// X-attributes of the elements of the element chunk of the same name: one
// set per element, each a 28-byte head (four words, the element's handle,
// the entry count) and its entries (a 16-byte head whose third word holds
// the entry's size in its low 24 bits, then the entry's bytes). A 32-bit
// word follows every set in the stream. The entries themselves belong to
// the element core; here a set is kept in its stored form.
class OdDgXAttributeChunk : public OdDgZipChunk
{
  RX_DECLARE_MEMBERS(OdDgXAttributeChunk);

public:
  struct Set
  {
    OdUInt64 handle = 0;
    OdDgByteArray bytes;                         // head and entries, without the word after them
  };

  static OdSmartPtr<OdDgXAttributeChunk> create(const OdString& name);

  Kind kind() const override { return kXAttribute; }
  OdResult load(const OdDgByteArray& streamBytes) override;
  // Reads the sets; a damaged set ends the reading, the sets before it stay.
  // Once parsed, a chunk parses no more.
  OdResult parse() override;
  // Writes the header and every set, the sets compressed.
  OdResult save(OdDgByteArray& streamBytes) const override;

  // Appends a set (whose handle field is its element's); a later set of the
  // same handle takes over the lookup, both are kept and written.
  void addSet(const OdDgByteArray& setBytes);
  const Set* findSet(OdUInt64 handle) const;
  OdUInt32 numSets() const { return static_cast<OdUInt32>(m_sets.size()); }
  // Sets the header announced but that could not be read.
  OdUInt32 droppedSets() const { return m_dropped; }

  OdUInt32 setCount() const { return m_setCount; }
  OdUInt32 headerWord(int i) const { return (i >= 0 && i < 3) ? m_words[i] : 0; }

private:
  OdUInt32 m_setCount = 0;
  OdUInt32 m_words[3] = {0, 0, 0};
  OdUInt32 m_dropped = 0;
  std::vector<Set> m_sets;
  std::map<OdUInt64, std::size_t> m_byHandle;
};
