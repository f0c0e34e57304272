// The undo filer: undo records as a byte stream. Values go as their
// little-endian bytes without tags; ids and class descriptors go as the
// in-memory identity of their stub or class, so undo data never outlives
// the process. Every record starts with a head: the start of the record
// before it (32-bit, -1 for the first), the object (8 bytes: the element's
// stub, or all ones for the database itself) and a full byte (1 when the
// element's whole record follows, 0 when a class descriptor, a 16-bit
// opcode and that opcode's data follow).
//
// Reading an id or a class back trusts no bytes: only an identity this
// filer wrote (or was told of) comes back; anything else reads as null,
// so a damaged or foreign stream cannot make us follow a stray pointer.
#pragma once

#include <unordered_set>

#include "DgFiler.h"

class OdDgElement;
class OdDgElementStub;

class OdDgUndoFiler : public OdDgFileFiler
{
public:
  // The object word of a record written for the database itself.
  static constexpr OdUInt64 kDatabaseObject = ~OdUInt64(0);
  // Kinds of the last group or mark operation.
  enum MarkType
  {
    kNoMark = 0,
    kGroupBegin = 1,
    kGroupEnd = 2,
    kMark = 3
  };

  // A filer for new records: the stream the host services give for undo,
  // else an in-memory one of 8192-byte pages. The stream is sized with one
  // 32-bit -1 to learn the trailer size and rewound, so records start at 0.
  static OdSmartPtr<OdDgUndoFiler> createForWriting(OdDgDatabase* database);
  // A filer over existing records (rewound; nothing written).
  // OdError(eNullObjectPointer) for a null stream.
  static OdSmartPtr<OdDgUndoFiler> createForReading(OdStreamBuf* stream, OdDgDatabase* database);

  int filerType() const override { return kUndoFiler; }

  // Ids as stub identities: 8 bytes, 0 for the null id.
  OdDgElementId readId() override;
  OdDgElementId readIdA() override { return readId(); }
  OdDgElementId readIdB() override { return readId(); }
  OdDgElementId readIdC() override { return readId(); }
  OdDgElementId readIdD() override { return readId(); }
  void writeId(const OdDgElementId& id) override;
  void writeIdA(const OdDgElementId& id) override { writeId(id); }
  void writeIdB(const OdDgElementId& id) override { writeId(id); }
  void writeIdC(const OdDgElementId& id) override { writeId(id); }
  void writeIdD(const OdDgElementId& id) override { writeId(id); }
  // Class descriptors as class identities; null (8 zero bytes) names the
  // database's own records.
  void writeClass(const OdRxClass* pClass);
  const OdRxClass* readClass();
  // Lets a reading filer accept identities another filer wrote (the
  // scratch filers of a record copy).
  void trustIdentitiesOf(const OdDgUndoFiler& writer);

  // Record heads. The newest record's start becomes the back-link of the
  // next one. writeObjectRecord with full adds the element's whole record
  // (its byte length, 32-bit, then the bytes).
  void writeObjectRecord(const OdDgElement* element, bool full);
  void writeDatabaseRecord(bool full);
  struct RecordHead
  {
    OdInt32 backLink = -1;
    OdDgElementId object;     // null for a database record
    bool database = false;
    bool full = false;
  };
  // The head at the position; OdError(eEndOfFile) when the stream ends
  // inside it.
  RecordHead readRecordHead();

  OdInt32 depth() const { return m_depth; }
  void setDepth(OdInt32 depth) { m_depth = depth; }
  bool hasRecords() const { return m_hasRecords; }
  void setHasRecords(bool has) { m_hasRecords = has; }
  // No mark written and no page kept: nothing to undo.
  bool hasData() const { return m_hasRecords; }
  OdUInt32 markType() const { return m_markType; }
  void setMarkType(OdUInt32 type) { m_markType = type; }
  OdUInt32 markCount() const { return m_markCount; }
  void setMarkCount(OdUInt32 count) { m_markCount = count; }
  OdUInt32 trailerSize() const { return m_trailerSize; }
  OdInt32 lastRecordStart() const { return m_lastRecordStart; }
  OdUInt32 groupNesting() const { return m_groupNesting; }
  void setGroupNesting(OdUInt32 nesting) { m_groupNesting = nesting; }

protected:
  OdDgUndoFiler() = default;

private:
  void writeHead(OdUInt64 object, bool full);

  OdInt32 m_depth = 0;
  bool m_hasRecords = false;
  OdUInt32 m_markType = kNoMark;
  OdUInt32 m_markCount = 0;
  OdUInt32 m_trailerSize = 0;
  OdInt32 m_lastRecordStart = -1;
  OdUInt32 m_groupNesting = 0;
  std::unordered_set<OdUInt64> m_known;
};
typedef OdSmartPtr<OdDgUndoFiler> OdDgUndoFilerPtr;
