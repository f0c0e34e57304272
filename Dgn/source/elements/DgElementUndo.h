// Whole-state blocks of elements, and the undo records of erase and
// hand-over. A state block is the element as a filer stores it (size, then
// bytes) followed by its X-attribute set (size, then bytes; size 0 when it
// has none). Undo records keep the element's stub and its state, so that
// undoing puts back exactly the bytes that were there.
#pragma once

#include <vector>

#include "elements/DgElement.h"
#include "storage/DgFiler.h"

// Writes and reads an element's state block. Reading checks every size
// against what the filer still holds before it allocates, and changes the
// element only once the whole block was read (OdError otherwise). A block
// without X-attributes leaves the element's own X-attributes alone.
void odDgWriteAllFields(const OdDgElement& element, OdDgFiler* filer);
void odDgReadAllFields(OdDgElement& element, OdDgFiler* filer);

class OdDgUndoRecorder
{
public:
  enum Opcode
  {
    kErased = 0,        // undone by unerasing
    kUnerased = 1,      // undone by erasing
    kHandedOver = 4,    // undone by giving the id back to the old element
    kChanged = 5        // undone by putting the element's old record back
  };

  bool isRecording() const { return m_suspended.empty() || !m_suspended.back(); }
  // Suspends recording, remembering the state before; restore puts the
  // remembered state back (OdError(eInvalidIndex) when nothing was
  // suspended).
  void suspend();
  void restore();
  std::size_t suspensionDepth() const { return m_suspended.size(); }

  void recordErase(const OdDgElementId& id, bool erasing);
  void recordHandOver(const OdDgElementId& id, const OdDgElement& old);
  // The state of a database-resident element about to be changed by an
  // answer to an operation this recorder keeps (a reactor hearing of an
  // erasure): undoing puts that state back into the element in place.
  void recordChange(const OdDgElement& element);
  // The recorder of the erasure being announced on this thread, null when
  // none is: the reactors that answer it record their changes there, so
  // that the erasure's undo takes them back too.
  static OdDgUndoRecorder* announcing();
  std::size_t size() const { return m_records.size(); }
  // Undoes every record, newest first, and forgets them.
  void undoAll();

private:
  struct Record
  {
    OdDgElementStub* stub;
    Opcode opcode;
    OdDgByteArray state;             // the old element's state block
    OdRxClass* cls;                  // the old element's class
    std::vector<OdDgElementId> children; // the old element's children
  };
  std::vector<Record> m_records;
  std::vector<bool> m_suspended;
};

// Keeps recording suspended for a scope, restored on every way out.
class OdDgUndoSuspension
{
public:
  explicit OdDgUndoSuspension(OdDgUndoRecorder& recorder) : m_recorder(recorder) { m_recorder.suspend(); }
  ~OdDgUndoSuspension() { m_recorder.restore(); }
  OdDgUndoSuspension(const OdDgUndoSuspension&) = delete;
  OdDgUndoSuspension& operator=(const OdDgUndoSuspension&) = delete;

private:
  OdDgUndoRecorder& m_recorder;
};

// Erases or unerases the element behind its id; eOk when it already is in
// that state (nothing recorded then), eNoDatabase for an element without id.
OdResult odDgEraseElement(OdDgElement& element, bool erasing, OdDgUndoRecorder* undo);

// The erase-state record of an erase that changed the element's state,
// when the write check left a record open for it: opcode 0 (erasing) or 1
// (unerasing), 2 and 3 instead for an element whose addition was undone
// or redone.
void odDgWriteEraseUndo(OdDgElement& element, bool erasing);

// `replacement` takes over the id of `element`, which is left without one.
// eWrongObjectType when the replacement already has an id (OdError). The
// children stay with `element` as its pending members
// (demoteResidentChildren); undoing the hand-over gives them back.
void odDgHandOver(OdDgElement& element, OdDgElement& replacement, OdDgUndoRecorder* undo);

// After a hand-over: the members `from` was left with become children of
// `to` (resident), in their order, owned by it; `from` keeps none. For the
// callers whose replacement stands for the same thing and so keeps the
// children (a dictionary rebuilt in another form, an element converted).
void odDgMoveChildrenTo(OdDgElement& from, OdDgElement& to);
