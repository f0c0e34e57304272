// The database-wide header a DGN V8 file keeps in its "Dgn~H" stream:
// counters the database numbers models, handles and text nodes from, the
// default model, the last save time, and words nothing here interprets but
// every save writes back. Its stamp stream "Ziv~SH" says which library
// version saved the file last.
//
// Stored form, little-endian, without gaps: an 824-byte fixed part, then a
// 193-word extension block that older writers leave out (1596 bytes in
// all). Reading takes 824 bytes at least; writing always writes all 1596.
#pragma once

#include "OdPlatformTypes.h"
#include "record/DgChunk.h"

class OdDgBaseBlock;

// Where the fields the database reads and writes in place sit in the stored
// form; the rest follow from the layout of CDGDatabaseHeaderData.
constexpr OdUInt32 kDgHeaderFixedSize = 824;
constexpr OdUInt32 kDgHeaderStoredSize = 1596;
constexpr OdUInt32 kDgHeaderExtensionWords = 193;
constexpr OdUInt32 kDgHeaderLastSaveTimeAt = 324;

class CDGDatabaseHeaderData
{
public:
  // Every field at its default, the last save time now.
  CDGDatabaseHeaderData();
  void setDefaults();

  // Reads "Dgn~H" of the file and, when there is one, its stamp.
  // OdError(eInvalidInput) for a null file, a file without "Dgn~H" or a
  // stream of fewer than 824 bytes; fields read before a failure keep what
  // they read.
  void readFromFile(const OdDgBaseBlock* file);
  // The stored form alone, as readFromFile reads it (no stamp).
  void readFromBytes(const OdUInt8* bytes, std::size_t size);
  // Sets the last save time to now, then adds "Dgn~H" (all 1596 bytes) and
  // a stamp keyed to that time. OdError(eInvalidInput) for a null file or
  // when a stream cannot be made.
  void writeToFile(OdDgBaseBlock* file);
  // All 1596 bytes of the stored form.
  OdDgByteArray storedBytes() const;

  // Whether the flag word is exactly 1; the setter keeps the low 8 bits.
  bool getFlag() const { return m_flag == 1; }
  void setFlag(OdUInt32 value) { m_flag = value & 0xFF; }
  // Copied into the first two words of every new model's stored data.
  OdUInt32 getNewModelWord1() const { return m_newModelWord1; }
  void setNewModelWord1(OdUInt32 value) { m_newModelWord1 = value; }
  OdUInt32 getNewModelWord2() const { return m_newModelWord2; }
  void setNewModelWord2(OdUInt32 value) { m_newModelWord2 = value; }
  OdUInt32 getWord304() const { return m_word304; }
  void setWord304(OdUInt32 value) { m_word304 = value; }
  OdInt32 getLastModelEntryId() const { return m_lastModelEntryId; }
  void setLastModelEntryId(OdInt32 value) { m_lastModelEntryId = value; }
  OdUInt32 getDefaultModelEntryId() const { return m_defaultModelEntryId; }
  void setDefaultModelEntryId(OdUInt32 value) { m_defaultModelEntryId = value; }
  OdUInt64 getHandleSeed() const { return m_handleSeed; }
  void setHandleSeed(OdUInt64 value) { m_handleSeed = value; }
  // Milliseconds since 1970; a stored value that is no normal number reads
  // as 0.
  double getLastSaveTime() const { return m_lastSaveTime; }
  void setLastSaveTime(double value) { m_lastSaveTime = value; }
  OdUInt32 getWord332() const { return m_word332; }
  void setWord332(OdUInt32 value) { m_word332 = value; }
  OdUInt32 getNextTextNodeNumber() const { return m_nextTextNodeNumber; }
  void setNextTextNodeNumber(OdUInt32 value) { m_nextTextNodeNumber = value; }
  OdUInt32 getWord808() const { return m_word808; }
  void setWord808(OdUInt32 value) { m_word808 = value; }
  // The three words at 812, 816 and 820 (index 0 to 2; no check).
  OdUInt32 getWord812(int index) const { return m_words812[index]; }
  void setWord812(int index, OdUInt32 value) { m_words812[index] = value; }
  // The version bytes of the stamp read with the header (first byte
  // lowest), 0 without a stamp or with one that does not read back.
  OdUInt32 getSavedByVersion() const { return m_savedByVersion; }
  // The extension block's words (index below 193; no check).
  OdUInt32 getExtensionWord(int index) const { return m_extension[index]; }

private:
  // Every stored field in the order of the stored form, through the
  // reader's or the writer's typed calls.
  template <class Io>
  void walkFields(Io& io, bool withExtension);

  OdUInt16 m_formatWords[2];
  OdUInt32 m_words4[4];
  OdUInt8 m_byteBlock[16];
  OdUInt8 m_byteTable[256];
  OdUInt32 m_flag;
  OdUInt32 m_newModelWord1;
  OdUInt32 m_newModelWord2;
  OdUInt32 m_word304;
  OdInt32 m_lastModelEntryId;
  OdUInt32 m_defaultModelEntryId;
  OdUInt64 m_handleSeed;
  double m_lastSaveTime;
  OdUInt32 m_word332;
  OdUInt32 m_nextTextNodeNumber;
  OdUInt32 m_word340;
  OdUInt32 m_wordTable[113];
  OdUInt32 m_words796[3];
  OdUInt32 m_word808;
  OdUInt32 m_words812[3];
  OdUInt32 m_extension[kDgHeaderExtensionWords];
  OdUInt32 m_savedByVersion;
};

// A stream the library keeps without reading it ("Dgn~S", "Dgn~Mf"), so
// that a save writes back the bytes the file had.
class CDGRawStream
{
public:
  explicit CDGRawStream(const OdString& name) : m_name(name) {}
  // The database's two holders with the bytes a new file gets.
  static CDGRawStream newMfStream();
  static CDGRawStream newSStream();
  // Back to the defaults: the length of the default, added bytes filled;
  // bytes below the old length keep their values ("Dgn~Mf" then starts 16,
  // 1 again).
  void initMfDefault();
  void initSDefault();

  // The stream's bytes, whatever their length. OdError(eInvalidInput) for
  // a null file or one without the stream.
  void readFromFile(const OdDgBaseBlock* file);
  // Adds a stream of the holder's name with its bytes.
  // OdError(eInvalidInput) for a null file or when the stream cannot be
  // made.
  void writeToFile(OdDgBaseBlock* file) const;

  const OdString& name() const { return m_name; }
  const OdDgByteArray& bytes() const { return m_bytes; }
  void setBytes(const OdDgByteArray& bytes) { m_bytes = bytes; }

private:
  void initDefault(std::size_t size, OdUInt8 fill);

  OdString m_name;
  OdDgByteArray m_bytes;
};
