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

#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "storage/DgFiler.h"

class OdDgElement;
struct OdDgElementStub;
class OdDgUndoController;
class OdDgHostAppProgressMeter;
struct OdDgElementImage;

// What one replay did: the elements whose state went into the recording
// filer, and those put back, in the order they were replayed.
struct OdDgUndoReplayLog
{
  std::unordered_set<const OdDgElementStub*> recorded;
  std::vector<OdDgElementStub*> restored;
};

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
  // Undo data never goes to a file: no file controller (eNotApplicable).
  void setController(OdDgFilerController* controller) override;
  OdDgFilerController* controller() const override { return nullptr; }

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
  // next one. writeObjectRecord with full adds the element's whole state as
  // writeImageRecord does.
  void writeObjectRecord(const OdDgElement* element, bool full);
  // A full record of the state in `image`: the record bytes (byte length,
  // 32-bit, then the bytes), a flags byte (1 erased, 2 added in the step, 4
  // a model, 8 an element object), the X-attribute set (length and bytes),
  // the component ids (count and ids), the owner id and, for a model, its
  // graphic and control ids (count and ids each). The filer keeps the
  // element object so that replay finds it whatever the stub holds then.
  void writeImageRecord(OdDgElementStub* stub, const OdDgElementImage& image);
  // The element object kept for an id written in a full record, or null.
  OdDgElement* keptElement(const OdDgElementId& id) const;
  // The body of a full record at the position, nothing read past `end`.
  // OdError(eInvalidInput) for a length or count the record cannot hold.
  void readImage(OdDgElementStub* stub, OdDgElementImage& image, OdUInt64 end);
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
  bool hasData() const;
  OdUInt32 markType() const { return m_markType; }
  // Kind 1 (group begin) raises the group nesting, 2 (end) lowers it, 3 (a
  // mark) counts a mark when no group is open; the kind becomes the mark
  // type (0 just clears it). Answers the nesting.
  OdUInt32 setMarkType(OdUInt32 kind);
  // Marks of the record being written plus those of every kept page.
  OdUInt32 markCount() const;
  // Marks of the record being written only.
  OdUInt32 ownMarkCount() const { return m_markCount; }
  void setMarkCount(OdUInt32 count) { m_markCount = count; }
  // Whether the history holds a step an undo to a mark stops at: a mark or
  // a group begin not closed by a newer end.
  bool hasUndoStep() const;

  // A new record at `depth`. At depth 0 a new top-level record: the one
  // before goes to the undo controller as a page (asked of the host
  // services once; without one it is gone), the stream starts afresh and
  // the redo filer is dropped. Every record starts with the database's
  // depth record (opcode 0).
  void startUndoRecord(OdInt32 depth);
  // The controller's newest page back into the stream, ready to replay and
  // to be written on. False without a controller or page, or for an empty
  // page. OdError(eNotThatKindOfClass) for a page that is no stream,
  // OdError(eInvalidInput) for one whose trailer is damaged; the page is
  // gone either way.
  bool loadPreviousPage();
  // Replays records newest first, loading pages as the stream runs out,
  // until a depth record of `targetDepth` is replayed or nothing is left.
  // Damage (a back-link that does not point back, a record that runs past
  // the next one) is OdError(eInvalidInput); on any failure the database's
  // own filer is replayed back to the open transaction depth, then the
  // error goes on.
  void playBack(OdInt32 targetDepth);
  // The filer that receives what replaying this one puts back; made when
  // `create` is set, recording is on and this filer holds data. Redo
  // filers keep their earlier steps as pages of their own.
  OdDgUndoFiler* redoFiler(bool create);
  void setRedoFiler(OdDgUndoFiler* redo) { m_redo = redo; }
  // Forgets every record and page and the redo filer.
  void clearHistory();
  OdDgUndoController* undoController() const;

  // Drops the records of the stream (not the kept pages, not the redo
  // filer): the history is as it was before anything was written.
  void forgetRecords();
  OdUInt32 trailerSize() const { return m_trailerSize; }
  OdInt32 lastRecordStart() const { return m_lastRecordStart; }
  OdUInt32 groupNesting() const { return m_groupNesting; }
  void setGroupNesting(OdUInt32 nesting) { m_groupNesting = nesting; }
  // A meter of the host's, advanced once for every record a replay puts
  // back and stopped when the replay ends; a save sets it for the undoing
  // of its adjustments and clears it after. Not owned.
  void setProgressMeter(OdDgHostAppProgressMeter* meter) { m_meter = meter; }
  OdDgHostAppProgressMeter* progressMeter() const { return m_meter; }

protected:
  OdDgUndoFiler() = default;

private:
  void writeHead(OdUInt64 object, bool full);
  // The stream [0, position) with its trailer to the controller.
  void storePage(OdStreamBuf* stream, OdUInt64 end, OdInt32 lastRecordStart, OdUInt32 value);
  void emptyStream();
  OdUInt64 streamEnd() const;
  void replay(OdInt32 targetDepth);
  OdSmartPtr<OdStreamBuf> newStream() const;

  OdRxObjectPtr m_controller;          // an OdDgUndoController
  OdSmartPtr<OdDgUndoFiler> m_redo;
  // Redo filers keep their pages in a controller of their own.
  bool m_ownPages = false;
  bool m_controllerAsked = false;
  std::unordered_map<OdUInt64, OdRxObjectPtr> m_elements;

  OdInt32 m_depth = 0;
  bool m_hasRecords = false;
  OdUInt32 m_markType = kNoMark;
  OdUInt32 m_markCount = 0;
  OdUInt32 m_trailerSize = 0;
  OdInt32 m_lastRecordStart = -1;
  OdUInt32 m_groupNesting = 0;
  OdDgHostAppProgressMeter* m_meter = nullptr;
  std::unordered_set<OdUInt64> m_known;
};
typedef OdSmartPtr<OdDgUndoFiler> OdDgUndoFilerPtr;

// The filer an id-translation record (element undo opcode 10) passes the
// element's state block through: a memory stream of its own and the map
// of ids that the record names (a later pair with the same key replaces
// the earlier value). Its id reads are the base filer's; the map is
// applied to the ids the element holds once the block is read back. Made
// on the stack as OdStaticRxObject<OdDgUndoXlateFiler>.
class OdDgUndoXlateFiler : public OdDgFileFiler
{
public:
  OdDgUndoXlateFiler() = default;
  // A fresh memory stream for `database`.
  void open(OdDgDatabase* database);
  int filerType() const override { return kUndoXlateFiler; }
  // readIdA to readIdD stay the file filer's (eNotApplicable).

  typedef OdDgElementIdMap<OdDgElementId> IdMap;
  IdMap& idMap() { return m_map; }
  const IdMap& idMap() const { return m_map; }
  // The id the map gives for `id`; `id` itself when the map has none.
  OdDgElementId translate(const OdDgElementId& id) const;

private:
  IdMap m_map;
};
