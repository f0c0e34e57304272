// The stored form shared by the schema-bearing elements (EC schemas, item
// type libraries, XML schema containers and XML custom schema containers,
// all of element type 39): six 32-bit words, then the first bytes of the
// payload, the serialised DGN XML container that holds the schema document.
// A payload longer than one element holds continues in DgnStore components
// (type 38), the element's complex children, 130,870 bytes each but the
// last.
//
// The bytes of the element stay the truth: an element nobody changed keeps
// its record and the chunks it was read with, so a save writes them back as
// they came (same handles). Only a new document composes the record again
// and replaces the chunks. A record that does not assemble or whose
// document does not read stays as it is and says why.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include "ec/DgECItemIds.h"
#include "elements/DgElement.h"
#include "OdString.h"

constexpr OdUInt32 kOdDgSchemaRecordMagic = 0x584D4C66;  // "fLMX"
constexpr OdUInt32 kOdDgSchemaRecordWord2 = 0x56FF0001;
// The most payload bytes the element itself holds when written, and the
// size of every chunk but the last. Reading does not depend on it: the
// chunks are joined by their size words, so elements that other writers
// split at another size (130,870 bytes is met in files) read as well.
constexpr std::size_t kItemTypeLibraryMaxStoredBytes = 0x1FF00;
constexpr std::size_t kOdDgSchemaChunkSize = kItemTypeLibraryMaxStoredBytes;
// No payload beyond this is read or composed: the largest schema met in
// real files is 2,606,330 bytes, so this leaves a wide margin and still
// bounds what a hostile size word can make us hold.
constexpr std::size_t kOdDgSchemaPayloadLimit = 64u * 1024u * 1024u;

// Why a record is carried in its stored form (kRead: it is not).
enum class OdDgSchemaRecordState
{
  kRead,
  kTooShort,           // fewer than the six words
  kWrongMagic,         // the second word is not "fLMX"
  kTooLarge,           // the payload size passes kOdDgSchemaPayloadLimit
  kCutShort,           // the stored size passes the bytes the record holds
  kChunksMissing,      // the payload continues, but no chunk is there
  kChunksDoNotAddUp,   // the chunks and the stored bytes miss or pass the payload size
  kDocumentUnreadable, // the XML container or its document does not read
  kForeignRoot,        // the document's root element is not ECSchema
};
const char* odDgSchemaRecordStateText(OdDgSchemaRecordState state);

struct OdDgSchemaRecord
{
  OdUInt32 word0 = 0;
  OdUInt32 magic = kOdDgSchemaRecordMagic;
  OdUInt32 word2 = kOdDgSchemaRecordWord2;
  OdUInt32 checksum = 0;
  OdUInt32 payloadSize = 0;
  OdUInt32 storedSize = 0;
  // The first storedSize payload bytes.
  std::vector<OdUInt8> held;
  bool continued() const { return storedSize < payloadSize; }
};

// One continuation chunk as its component stores it.
struct OdDgSchemaChunk
{
  OdUInt32 form = 0;
  OdUInt32 sizeWord = 0;
  std::vector<OdUInt8> data;
};

// Reads the six words and the stored bytes from the element's own fields.
// Every size is checked against the bytes there before anything is copied;
// on a state other than kRead the record holds the words read so far.
OdDgSchemaRecordState odDgReadSchemaRecord(const OdUInt8* fields, std::size_t size, OdDgSchemaRecord& record);
// The whole payload: the stored bytes, then the chunks in order. The sizes
// must add up to the payload size exactly; they are summed before the
// buffer is made, so it never grows to a size only a word claims.
OdDgSchemaRecordState odDgAssembleSchemaPayload(const OdDgSchemaRecord& record,
                                                const std::vector<OdDgSchemaChunk>& chunks,
                                                std::vector<OdUInt8>& payload);
// The own fields and chunks storing a payload. The size word is the
// payload's length; an odd payload is followed by one zero byte, which the
// checksum covers and which lies in the element or, when the payload is
// split, in the last chunk (its size word stays the chunk's length).
// OdError(eInvalidInput) beyond kOdDgSchemaPayloadLimit.
void odDgComposeSchemaRecord(OdUInt32 word0, OdUInt32 word2, const std::vector<OdUInt8>& payload,
                             std::vector<OdUInt8>& fields, std::vector<OdDgSchemaChunk>& chunks);

// The name of the first element of an XML text (after its declaration,
// comments and processing instructions); empty when none opens.
OdString odDgXmlRootName(const OdString& text);
// The document text of a payload: kDocumentUnreadable when the container
// does not read, kForeignRoot when its root is not ECSchema.
OdDgSchemaRecordState odDgReadSchemaDocument(const std::vector<OdUInt8>& payload, OdString& text);
// A payload holding the text, in the container form of `previous` (its
// leading data and compression) when that reads, else a plain one.
std::vector<OdUInt8> odDgWriteSchemaDocument(const OdString& text, const std::vector<OdUInt8>* previous);

// The kinds of schema-bearing elements.
enum class OdDgSchemaElementKind
{
  kECSchema,
  kItemTypeLibrary,
  kXMLSchemaContainer,
  kXMLCustomSchemaContainer,
  kCount
};

// Writes the record and chunks of an element (it reaches the record bytes
// the element keeps to itself).
class OdDgSchemaRecordWriter
{
public:
  // Write check done by the caller. The chunks the element had are erased
  // and new ones made for a payload longer than one element holds; that
  // needs a database (OdError(eNoDatabase), nothing changed).
  static void store(OdDgElement& element, OdUInt32 word0, OdUInt32 word2, const std::vector<OdUInt8>& payload);
};

// What the four schema-bearing elements share: their stored record, its
// assembly with the chunks, the document it holds and the X-attributes
// naming it. The element is the one that derives from this.
class OdDgSchemaBearing
{
public:
  OdDgSchemaBearing(const OdDgSchemaBearing&) = delete;
  OdDgSchemaBearing& operator=(const OdDgSchemaBearing&) = delete;

  // Why the element is carried in its stored form; kRead once its record
  // assembled and its document read.
  OdDgSchemaRecordState getStorageState() const;
  bool isXmlNotParsed() const { return getStorageState() != OdDgSchemaRecordState::kRead; }
  // The assembled payload (empty while it does not assemble).
  std::vector<OdUInt8> getXmlData() const;
  // The document; empty while the element is in its stored form.
  OdString getXmlText() const;
  // Write check; the text becomes the document, the record and chunks are
  // composed again and the model reader (if any) reads it. eInvalidInput,
  // nothing changed, for a text whose root is not ECSchema; eNoDatabase for
  // one that needs chunks outside a database. An EC schema or item type
  // library without an extended element type X-attribute gets one, so that
  // its file reads it back as what it is.
  OdResult setXmlText(const OdString& text);
  // The record's words as read (a new element has the defaults).
  OdDgSchemaRecord getStoredRecord() const;
  // The element's own fields as stored: the whole record of one kept in
  // its stored form.
  std::vector<OdUInt8> getRecordFields() const;
  // Whether a document was set since the element was read or made.
  bool isDocumentModified() const { return m_modified; }
  // Counts the times the record was read again (a new document, an undo, a
  // copy): a model read from the document is stale once this moves on.
  OdUInt64 documentGeneration() const;

  // Name and version X-attributes (0x56D2003D, 0x56D20050): the first
  // one's text, empty when there is none. The setters check write access
  // and replace them when the text differs (a first one takes id 1).
  OdString getStoredName() const;
  OdString getStoredVersion() const;
  void setStoredName(const OdString& name);
  void setStoredVersion(const OdString& version);
  // The provider X-attribute (0x56D20054) holding "ECXAProvider", and the
  // extended element type X-attribute (0x56EC0000) holding 0xEC340000.
  // Setting a flag adds its X-attribute; clearing it removes it.
  bool getWriteProviderFlag() const;
  void setWriteProviderFlag(bool on);
  // The provider X-attribute's text, whatever provider it names (empty for
  // none); an empty text removes the X-attribute.
  OdString getStoredProvider() const;
  void setStoredProvider(const OdString& provider);
  bool getWriteExtendedTypeFlag() const;
  void setWriteExtendedTypeFlag(bool on);

protected:
  OdDgSchemaBearing(OdDgElement& self, OdDgSchemaElementKind kind) : m_self(self), m_kind(kind) {}
  ~OdDgSchemaBearing() = default;
  // The document a save would write while it differs from the record's
  // (an element with an in-memory model); false, the record answering,
  // otherwise.
  virtual bool pendingDocument(OdString& text) const;
  // The element's answers: the pending document, packed over the payload
  // held now as the save will pack it, else the record's.
  OdString currentXmlText() const;
  std::vector<OdUInt8> currentXmlData() const;
  // A new element: an empty record with the default words.
  void initSchemaRecord(OdUInt32 word2);
  // Composes the record again around the document it holds, with these
  // words and, when `leading` is given, these leading bytes of its XML
  // container; the document itself does not change. Write check;
  // eNotApplicable, nothing changed, while the record holds no document
  // that reads (a new element's first document comes from setXmlText).
  OdResult setRecordLayout(OdUInt32 word0, OdUInt32 word2, const std::vector<OdUInt8>* leading);

private:
  struct Loaded
  {
    OdDgSchemaRecordState state = OdDgSchemaRecordState::kTooShort;
    OdDgSchemaRecord record;
    std::vector<OdUInt8> payload;
    OdString text;
  };
  // The record as it is now: read again only when the words or the chunks
  // changed since the last read (an undo or a copy replaces the bytes).
  const Loaded& loaded() const;
  // The first X-attribute of the handler's text (empty for none), and its
  // replacement when the text differs.
  OdString stringXAttribute(OdUInt32 handler) const;
  void setStringXAttribute(OdUInt32 handler, const OdString& text);

  OdDgElement& m_self;
  OdDgSchemaElementKind m_kind;
  bool m_modified = false;
  // Readers of one element on several threads (a drawing's restore
  // threads, viewers) take their turn: the record is read and the model
  // reader runs once. Recursive, since the model reader asks the element
  // for its document while the record is being taken.
  mutable std::recursive_mutex m_loadMutex;
  mutable OdUInt64 m_generation = 0;
  mutable bool m_haveLoaded = false;
  mutable std::vector<OdUInt8> m_loadedKey;
  mutable Loaded m_loaded;
};

