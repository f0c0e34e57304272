// The DgnStore header (element type 39, subtype 28): a non-graphic complex
// element that carries one block of application bytes of any length. It
// keeps the first 1460 bytes in its own record and the rest, 1460 bytes a
// piece, in DgnStore component children numbered 1, 2, ... by their form
// word.
//
// After the component count its record holds six 32-bit words (a word
// kept as it is, the kind code, a second word kept as it is, the XOR
// checksum of the whole block, the block's size and the bytes held here),
// then those bytes. A header read from a file holds only its own bytes
// until the data are first asked for, when its pieces are joined; it is
// written back as it was read, components untouched, unless `setData`
// gave it a new block. A replaced block is split into new components and
// its words computed again when the database saves (or a copy is made),
// and a new header is always written with computed words, so that the
// creation values of its words never go into a file.
#pragma once

#include <memory>
#include <vector>

#include "database/DgRecordHooks.h"
#include "elements/DgElement.h"

class OdDgDgnStoreHeader : public OdDgElement, public OdDgSavePreparation
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgDgnStoreHeader);

public:
  // Bytes of the block the record holds, and each component after it.
  static constexpr std::size_t kPieceSize = 1460;
  // The words of a new header; their bytes read "rtSd" and "peRB".
  static constexpr OdUInt32 kNewKindCode = 0x64537472;
  static constexpr OdUInt32 kNewWord2 = 0x42526570;

  typedef std::shared_ptr<const std::vector<OdUInt8>> Data;

  // The six stored words.
  struct Words
  {
    OdUInt32 word0 = 0;
    OdUInt32 kindCode = kNewKindCode;
    OdUInt32 word2 = kNewWord2;
    OdUInt32 checksum = 0;
    OdUInt32 totalSize = 0;
    OdUInt32 storedSize = static_cast<OdUInt32>(kPieceSize);
  };

  OdDgDgnStoreHeader();

  // The size of the whole block; the pieces are joined first when they
  // are not yet.
  OdUInt32 getDataSize() const;
  // The whole block, shared with the header (joined first when needed).
  Data getData() const;
  // Write check, then takes `bytes` as the whole block (null: an empty
  // one); the next save splits it into components and computes the words.
  // OdError(eInvalidInput), nothing changed, for a block whose size a
  // 32-bit word cannot hold.
  void setData(const Data& bytes);
  void setData(const std::vector<OdUInt8>& bytes);

  // The words as the record holds them (the creation values when its
  // fields are cut short).
  Words storedWords() const;
  // Whether the block is whole in memory, and whether it was replaced
  // since the words were last computed.
  bool isJoined() const { return m_joined; }
  bool isChanged() const { return m_changed; }

  // The recomputing write: the components of the block are made anew (all
  // children of type 38 erased first), then the words and the first bytes
  // are stored and the header is no longer changed. OdError: a child that
  // cannot be opened as an element, eNotThatKindOfClass (those erased
  // before it stay erased); no DgnStore component class,
  // eNotInitializedYet; more than one piece outside a database,
  // eNoDatabase.
  void writeComputedFields();
  // A save takes the recomputing path for a replaced block or a new
  // header, and leaves a header read from the file as it stands.
  void prepareForSave() override;

  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void copyRecordFrom(const OdDgElement& other) override;
  // With the words to compute (a replaced block, a new header), the record
  // carries the computed words and first bytes; the components are made
  // by writeComputedFields.
  void writeRecord(OdDgByteArray& record) const override;

private:
  bool needsComputedWords() const { return m_changed || !m_read; }
  // Where the six words begin: after the head and the component count.
  std::size_t wordsAt() const;
  // The bytes of the block the record itself holds (at most the stored
  // size, and never more than the record's fields hold).
  std::vector<OdUInt8> heldBytes() const;
  // The held bytes followed by the data of the DgnStore components, in
  // ascending form word order (equal words in child order).
  void join() const;
  // The fields after the head for `data` with its computed words: the
  // component count, the six words, the first bytes.
  std::vector<OdUInt8> computedFields(const std::vector<OdUInt8>& data, OdUInt32 components) const;

  mutable Data m_data;
  mutable bool m_joined = false;
  bool m_changed = false;
  // Read from a record (a file, an undo image) rather than made here.
  bool m_read = false;
};
typedef OdSmartPtr<OdDgDgnStoreHeader> OdDgDgnStoreHeaderPtr;
