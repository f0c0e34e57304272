// The element base of the DGN library: the element, the graphic element,
// application data and the model, which the kinds derive from. The kinds
// are declared by their families' headers (DgElementKinds.h includes every
// one, for the lists that need them all). An element keeps its record's
// frame (header, key) and the record bytes it was read from, so an element
// whose class has no field reader of its own is still written back byte
// for byte.
#pragma once

#include <atomic>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "elements/DgDispHeader.h"
#include "database/DgElementId.h"
#include "elements/DgElementReactor.h"
#include "record/DgElementRecord.h"
#include "elements/DgHatchPatterns.h"
#include "elements/DgModelTableExtra.h"
#include "record/DgLinkageStore.h"
#include "elements/DgPlotStyleData.h"
#include "record/DgXAttributes.h"
#include "OdBinaryData.h"
#include "OdGeExtents3d.h"
#include "OdGiDgLinetypeModifiers.h"
#include "OdGiDrawable.h"
#include "OdGePoint3dArray.h"
#include "OdResult.h"
#include "OdRxClass.h"
#include "OdRxObject.h"
#include "OdString.h"

typedef std::vector<OdUInt8> OdDgByteArray;
class OdGiSubEntityTraits;
class OdGeMatrix3d;
class OdGeVector3d;
class OdGePlane;
class OdDgCloneIdMap;
class OdDgUndoRecorder;
class OdDgUndoFiler;
class OdDgAttributeLinkage;
class OdDgXAttribute;
class OdDgGeometryCacheAction;
class OdDgIdMapping;
struct OdDgModelContentCopies;
struct OdDgGradientMeshCache;
class OdDgGradientFill;
class OdDgCmColor;
class OdDgItemTypeCache;
class OdDgFiler;
class OdDgElementIterator;
class OdGiAuxDataForDgDatabase;
struct OdDbBaseFullSubentPath;

// Positions of grip or stretch points.
typedef std::vector<int> OdDgIndexArray;
// A grip of the grip-data operations: its point and what its owner keeps
// with it.
struct OdDgGripData
{
  OdGePoint3d point;
  OdUInt64 appData = 0;
};
typedef std::vector<OdDgGripData> OdDgGripDataArray;
// What explosion produces: new elements outside any database.
typedef std::vector<OdRxObjectPtr> OdDgObjectArray;

// What an object snap asks; the element passes it on unchanged to whoever
// answers (an overrule or the grip-and-snap extension).
struct OdDgSnapQuery
{
  OdUInt32 mode = 0;
  OdInt64 selectionMarker = 0;
  OdGePoint3d pickPoint;
  OdGePoint3d lastPoint;
  const OdGeMatrix3d* viewTransform = nullptr;
};

// How far an intersection extends its two operands.
enum OdDgIntersect
{
  kDgOnBothOperands = 0,
  kDgExtendThis = 1,
  kDgExtendArg = 2,
  kDgExtendBoth = 3
};

// The record flag word of an element in memory (never stored in a file).
namespace OdDgRecordFlags
{
constexpr OdUInt16 kCloneMark = 0x0001;
constexpr OdUInt16 kGraphicsChanged = 0x0002;
constexpr OdUInt16 kNew = 0x0004;
constexpr OdUInt16 kOpenForRead = 0x0008;
constexpr OdUInt16 kOpenForWrite = 0x0010;
constexpr OdUInt16 kOpenForNotify = 0x0020;
constexpr OdUInt16 kNotifying = 0x0040;
constexpr OdUInt16 kUndoReplay = 0x0080;
constexpr OdUInt16 kLinkagesAdded = 0x0100;
constexpr OdUInt16 kModified = 0x0200;
constexpr OdUInt16 kErased = 0x0400;
// Undo or redo of the element's addition changed its erased state: the
// next undo-replay notification says unappended or reappended.
constexpr OdUInt16 kAppendUndone = 0x1000;
constexpr OdUInt16 kComplex = 0x2000;
// A reference attachment the layout set-up gave a graphics view of its
// own: it is drawn there, not again with its model. Never stored.
constexpr OdUInt16 kLayoutSetup = 0x4000;
// While the element moves to another model: its item types are not built
// from X-attributes that still name the old model's libraries.
constexpr OdUInt16 kMovingToModel = 0x0800;
// A new record: new, modified, open for write and read.
constexpr OdUInt16 kNewRecord = 0x021C;
// What closing keeps.
constexpr OdUInt16 kKeptOnClose = 0xE001;
} // namespace OdDgRecordFlags

// Open modes as records report them.
enum OdDgOpenMode : int
{
  kDgNotOpen = -1,
  kDgForRead = 0,
  kDgForWrite = 1,
  kDgForNotify = 2
};

// One entry of the symbology stack an element keeps while it is drawn with
// overrides (display styles, print styles): which overrides are on, the
// names they bring, and the attached override object.
struct OdDgSymbologyCacheEntry
{
  OdUInt8 overrideFlags[13] = {};
  OdString name;
  OdString furtherName1;
  OdString furtherName2;
  OdUInt32 overrideCount = 0;
  std::vector<OdUInt32> overrideItems;
  bool forced = false;
  // The print style the element is printed with while the entry is on top.
  OdDgPlotStyleData plotStyle;

  // Nothing in the entry changes what the element draws.
  bool overridesNothing() const;
};

// The run-time members of an element class together with its element type
// and subtype answers, which every element class gives for itself. An
// element class is registered in one form only (its registration also
// enters the element type table), with no application-name callback.
#define DG_DECLARE_ELEMENT_MEMBERS(ClassName)                                  \
  RX_DECLARE_MEMBERS_FIRST_FORM(ClassName);                                    \
  OdInt32 getElementType() const override;                                     \
  OdInt32 getElementSubType() const override

class OdDgElement : public OdGiDrawable
{
  RX_DECLARE_MEMBERS(OdDgElement);

public:
  OdDgElementId elementId() const { return m_id; }
  // An element that joins a database (an id there with a handle) forgets
  // the database it was given outside one.
  void setElementId(const OdDgElementId& id)
  {
    m_id = id;
    if (id.database() && id.getHandle() != 0)
      m_keptDatabase = nullptr;
  }
  // Whether the element is erased: never for one without an id (one made
  // outside any database), whose id alone counts as erased.
  bool isErased() const { return !m_id.isNull() && m_id.isErased(); }
  // Whether the element lives in a database: an id there with a handle.
  bool isDBRO() const { return m_id.database() && m_id.getHandle() != 0; }
  // The read check. Ids hand their elements out without an open mode, and
  // every mode an open gives includes reading: only a record whose read
  // access was taken while it stays open for write (in the middle of a
  // change) may not be read, OdError(eNotOpenForRead) naming it.
  void assertReadEnabled() const;
  // The owner of an element in a database; none for an element outside
  // any, whatever it was given or carries.
  OdDgElementId ownerId() const { return isDBRO() ? m_ownerId : OdDgElementId(); }
  // The owner kept with the element in or out of a database: what the
  // code that loads, copies, adds, undoes and draws the parts of an
  // element outside a database needs to follow.
  OdDgElementId storedOwnerId() const { return m_ownerId; }
  // A change of owner of a database-resident element: write check (undo,
  // marked modified), then the owner is stored, in the stub too. It is
  // never a graphics change: the graphics-changed mark stays as it was.
  // OdError(eNotInDatabase) for an element without an id.
  void setOwnerId(const OdDgElementId& id);
  // Stores the owner without any check or mark: for elements being put
  // together (loaded, cloned, undone, given to an owner before they join
  // a database), where the owner is part of making the element.
  void storeOwnerId(const OdDgElementId& id) { m_ownerId = id; }
  // The database of the id for an element in a database; for one made
  // outside any (the pieces of an explode) the database it was given, so
  // that its levels, colours and fonts can still be looked up. Only the
  // pointer is kept: such an element must not outlive that database. Code
  // that decides whether the element lives in a database asks its id.
  // An id without handle (a stub an owner makes for its parts) answers its
  // database only when no database was given.
  OdDgDatabase* database() const
  {
    OdDgDatabase* db = m_id.database();
    return db && (m_id.getHandle() != 0 || !m_keptDatabase) ? db : m_keptDatabase;
  }
  // Gives an element outside any database the database it belongs with
  // (null forgets it). OdError(eAlreadyInDb) for a database-resident one.
  void setDatabase(OdDgDatabase* database);
  // Takes over the database of another element, as a copy does: when
  // `other` has one, an element outside any database keeps it and a
  // database-resident one refuses with OdError(eAlreadyInDb); nothing when
  // `other` has none. Kinds that hold elements of their own hand it on,
  // as far as `recurse` says and their kind asks.
  virtual void setDatabaseFrom(const OdDgElement& other, bool recurse);

  // The element type codes under the names property code shows them by;
  // the codes between them have no name of their own.
  enum ElementTypes
  {
    kTypeUndefined = 0,
    kTypeLibraryCellHeader = 1,
    kTypeCellHeader = 2,
    kTypeLine = 3,
    kTypeLineString = 4,
    kTypeShape = 6,
    kTypeTextNode = 7,
    kTypeDigitizerDataSet = 8,
    kTypeDesignFileHeader = 9,
    kTypeLevelSymbology = 10,
    kTypeCurve = 11,
    kTypeComplexString = 12,
    kTypeConicSection = 13,
    kTypeComplexShape = 14,
    kTypeEllipse = 15,
    kTypeArc = 16,
    kTypeText = 17,
    kTypeSurface = 18,
    kTypeSolid = 19,
    kTypeBSplinePoles = 21,
    kTypePointString = 22,
    kTypeCone = 23,
    kTypeBSplineSurface = 24,
    kTypeBSplineSurfaceBoundary = 25,
    kTypeBSplineKnots = 26,
    kTypeBSplineCurve = 27,
    kTypeBSplineWeights = 28,
    kTypeDimension = 33,
    kTypeSharedCellDefinition = 34,
    kTypeSharedCellReference = 35,
    kTypeMultiline = 36,
    kTypeTagElement = 37,
    kTypeDgnStoreComponent = 38,
    kTypeDgnStoreHeader = 39,
    kTypeApplicationData = 66,
    kTypeRasterHeader = 87,
    kTypeRasterComponent = 88,
    kTypeRasterAttachmentHeader = 90,
    kTypeRasterAttachmentComponent = 91,
    kTypeRasterFrame = 94,
    kTypeTableEntry = 95,
    kTypeTableHeader = 96,
    kTypeViewGroup = 97,
    kTypeView = 98,
    kTypeLevelMask = 99,
    kTypeReferenceAttachmentHeader = 100,
    kTypeMatrixHeader = 101,
    kTypeMatrixIntegerData = 102,
    kTypeMatrixDoubleData = 103,
    kTypeMesh = 105,
    kTypeExtraGraphicsElement = 106,
    kTypeExtraNonGraphicsElement = 107,
    kTypeReferenceOverride = 108,
    kTypeNamedGroupHeader = 110,
    kTypeNamedGroupComponent = 111,
    kTypeEOF = 127,
    kTypeUnapplicable = -1
  };

  // What the element's class answers: the element type and subtype it is
  // registered under, each read as a signed number of its width (a subtype
  // of 128 or more comes out negative: 239 is -17), -1 and -1 for the
  // classes without a pair of their own; this base answers 0 and -1. Code
  // that works on the stored record asks recordType and recordSubType.
  virtual OdInt32 getElementType() const { return 0; }
  virtual OdInt32 getElementSubType() const { return -1; }
  // The record's own type and subtype as the file (or a new record) holds
  // them: what the record keys, clones and writers go by.
  OdInt32 recordType() const { return m_header.type; }
  OdUInt32 recordSubType() const { return m_subtype; }
  bool is3d() const { return m_threeD; }
  bool isComplex() const { return m_header.isComplex(); }
  const OdDgElementHeader& header() const { return m_header; }
  // The element header and display block as read (and as changed since).
  const CDGDispHeader& displayHeader() const { return m_disp; }
  // A copy read from `source`'s bytes knows of its range what the source
  // did (CDGDispHeader::keepRangeStateOf).
  void keepRangeStateOf(const OdDgElement& source) { m_disp.keepRangeStateOf(source.m_disp); }
  // readRecord for bytes written from this element itself (a record set up
  // or rebuilt around changed fields): what was known of its range stays,
  // since the bytes cannot tell a range not yet measured from a measured
  // one.
  void readRecordKeepingRange(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size);
  // When the element was last changed, in milliseconds since 1970-01-01,
  // as its header keeps it. Records that only hold or list others
  // (collections, tables, models, reference layouts) keep no time of their
  // own: OdError(eNotImplementedYet) rather than a time that means nothing.
  virtual double getLastModifiedTime() const { return m_disp.lastModified; }

  // Record state. A new element is new, modified and open for write.
  OdUInt16 recordFlags() const { return m_recordFlags; }
  // Sets or clears bits of the record flag word (clone marks and the like;
  // the open mode has its own setter).
  void setRecordFlags(OdUInt16 bits, bool on)
  {
    m_recordFlags = static_cast<OdUInt16>(on ? (m_recordFlags | bits) : (m_recordFlags & ~bits));
  }
  void setOpenMode(OdDgOpenMode mode);
  // Write, read, notify or not open, tested in that order of the flags.
  OdDgOpenMode getOpenMode() const;
  // The same, under the short name most of the library uses.
  OdDgOpenMode openMode() const { return getOpenMode(); }
  // Keeps the clone mark and the high flags; the element is then closed.
  void closeRecord();
  // The release of every element (the platform's count hands it here):
  // the release that leaves only the references the system holds closes a
  // database-resident element, or one that asks for it, before the count
  // goes down. At the last reference the attached reactors hear
  // beingDeleted. Answers true when that was the last reference and the
  // object is to be deleted.
  bool releaseReference(std::atomic<OdInt32>& count);
  // The count at which a release is the last one made outside the system:
  // the id's reference plus the one being released.
  virtual int releaseThreshold() const { return 2; }
  bool isModified() const { return (m_recordFlags & OdDgRecordFlags::kModified) != 0; }
  bool isNewElement() const { return (m_recordFlags & OdDgRecordFlags::kNew) != 0; }
  // Whether a save has to write the element anew: modified, or closed
  // since it was read or added (the close clears the mark, and the stub
  // then no longer counts the element as loaded as it was).
  bool isChangedSinceLoad() const;
  bool isReadEnabled() const { return (m_recordFlags & OdDgRecordFlags::kOpenForRead) != 0; }
  bool isWriteEnabled() const { return (m_recordFlags & OdDgRecordFlags::kOpenForWrite) != 0; }
  bool isNotifyEnabled() const { return (m_recordFlags & OdDgRecordFlags::kOpenForNotify) != 0; }
  bool isGraphicsChanged() const { return (m_recordFlags & OdDgRecordFlags::kGraphicsChanged) != 0; }
  // Whether undo or redo changed the element since its last close-time
  // notice (which then tells the undo replay).
  bool getRecordFlag80() const { return (m_recordFlags & OdDgRecordFlags::kUndoReplay) != 0; }
  // Sets or clears the erased mark of the element's stub (nothing for an
  // element without an id).
  void setErasedFlag(bool erased);
  // Cloning marks what it made, and a clone open for write takes over
  // whether its source's graphics changed.
  void markAsClone() { setRecordFlags(OdDgRecordFlags::kCloneMark, true); }
  void copyGraphicsChangedFlag(const OdDgElement& source)
  {
    if (isWriteEnabled())
      setRecordFlags(OdDgRecordFlags::kGraphicsChanged, source.isGraphicsChanged());
  }
  // Sets or clears "modified"; on an element with a display block also
  // "graphics changed". Marking it modified tells the element
  // (noteModified) first.
  void setModified(bool modified);

  // Symbology of the display block; without a block: colour, weight and
  // style by level, class 0.
  OdUInt32 getColorIndex() const { return m_disp.getColor(); }
  OdInt32 getLineWeight() const { return m_disp.getLineWeight(); }
  OdInt32 getLineStyleEntryId() const { return m_disp.getLineStyle(); }
  OdUInt32 getElementClass() const { return m_disp.getElementClass(); }
  OdUInt32 getGroupValue() const { return m_disp.getGroupValue(); }
  OdUInt32 getLevelEntryId() const { return m_disp.levelEntryId; }
  // The gate of every change. OdError(eNotOpenForWrite) when the element
  // was opened for read only; with `recordModified` the element is marked
  // modified. Undo data are recorded by the operations themselves (erase
  // and hand-over), so `autoUndo` only says that the caller wants them.
  void assertWriteEnabled(bool autoUndo = true, bool recordModified = true);

  // The undo-suppression counter: while it is above 0 nothing is recorded
  // for the element (operations that write their own undo data raise it,
  // as does the rebuilding of an element by undo). Raising adds one;
  // lowering takes one off while above 0 and leaves 0 alone. Closing
  // resets it.
  void adjustUndoSuppression(bool raise)
  {
    if (raise)
      ++m_noUndo;
    else
    {
      int count = m_noUndo.load();
      while (count > 0 && !m_noUndo.compare_exchange_weak(count, count - 1))
      {
      }
    }
  }
  int undoSuppressionCount() const { return m_noUndo.load(); }
  // Suspends the database's undo recording around an operation that must
  // not be recorded: the database's suspend flag is pushed onto this
  // element's stack and set. Restoring pops it back (0 for an empty
  // stack). Calls come in pairs and nest; both do nothing for an element
  // outside a database.
  void suspendUndoRecording();
  void restoreUndoRecording();
  std::size_t undoSuspensionDepth() const { return m_rare ? m_rare->undoSuspendStack.size() : 0; }
  // The filer the element's own undo records go to: null outside a
  // database, while the suppression counter is above 0, or while the
  // database records nothing; OdError(eNotOpenForWrite) for an element
  // open for read only.
  OdDgUndoFiler* undoFiler();
  // Undo records of the element base (class OdDgElement, a 16-bit opcode,
  // its data). 0-3 erase state (2 and 3 for elements whose addition was
  // undone or redone), 4 hand-over, 5 id swap (6-8 replay as 5), 9 the two
  // undo marks, 10 id translation.
  enum UndoOpcode : OdInt16
  {
    kUndoErased = 0,
    kUndoUnerased = 1,
    kUndoUnerasedAppend = 2,
    kUndoErasedAppend = 3,
    kUndoHandOver = 4,
    kUndoSwapId = 5,
    kUndoMarks = 9,
    kUndoTranslateIds = 10
  };
  // Record 9 (the modified-list mark, then the full-state mark) into the
  // database's undo filer, made when missing.
  void writeUndoMarks();
  // Record 10 without data: class and opcode.
  void writeUndoOpcode10(OdDgUndoFiler* filer);
  // The replacement takes over this element's id, reactors and undo marks;
  // this element becomes a free one. Records 4 for a database-resident
  // element. OdError(eIllegalReplacement) for an element without id or a
  // replacement already in a database.
  void handOverTo(OdDgElement* replacement);
  // Adds `element` to the id container of this element's record and
  // answers its new id. No kind here keeps an id container, so this
  // answers the null id and changes nothing.
  virtual OdDgElementId containerAdd(OdDgElement* element);
  // Write check, then empties the record's id container, which no kind
  // here has.
  void clearIdContainer();
  // Two database-resident elements exchange their ids; record 5.
  // OdError(eNoDatabase) when the other id opens no element or either is
  // outside a database, OdError(eWrongDatabase) across databases.
  void swapIdWith(const OdDgElementId& otherId);
  // What a derived class moves itself when its identity goes to
  // `replacement` or is exchanged with `otherId`; told before anything
  // moves. Nothing here.
  virtual void subHandOverTo(OdDgElement* replacement);
  virtual void subSwapIdWith(const OdDgElementId& otherId);
  // The element's whole state as a block: element size (64-bit), the
  // element bytes, the record extension (preWriteFields), X-attribute size
  // (64-bit) and bytes. OdError(eNotOpenForRead) for an element open for
  // write only. Reading runs the write check first (an element without id
  // must be open for write); a block without X-attributes keeps the
  // element's own. Reading answers the code of the record read; a failed
  // read leaves the record and the linkages as they were.
  void writeAllFields(OdDgFiler* filer) const;
  OdResult readAllFields(OdDgFiler* filer);
  // The element whole through a filer, for in-memory copies: a head block
  // (the offsets of the linkages and of the end from the element's start,
  // then the record's head bytes), the own fields and the linkages, each
  // sized. A wblock clone filer also hears what the element names after
  // the fields (collectReferences) and its dependency references after
  // the linkages; the head is written again once those offsets are known,
  // and reading finds the linkages by them, so whatever a filer wrote in
  // between is stepped over. The element itself is not changed by being
  // written. OdError(eNotOpenForRead) as writeAllFields.
  virtual void writeElement(OdDgFiler* filer) const;
  // Takes back what writeElement wrote (the write check first). Through a
  // wblock clone filer the head names the reading element's own handle,
  // when it has one. Answers the code of the part that failed to read,
  // the record left as it was; eOk once the record is taken.
  virtual OdResult readElement(OdDgFiler* filer);
  // The head block of writeElement and readElement: the offsets of the
  // linkages and of the end, then the record's head bytes. A deep clone
  // filer carries the owner's id in front of it, and the reading element
  // takes it as its owner when it has an id of its own.
  void writeHeaderFields(OdDgFiler* filer, OdUInt32 linkagesAt, OdUInt32 endAt, const OdDgByteArray& head) const;
  void readHeaderFields(OdDgFiler* filer, OdUInt32& linkagesAt, OdUInt32& endAt, OdDgByteArray& head);
  // Gives every child its range first (erased ones too), then this element
  // one from its drawn extents when its stored range is not valid: low
  // corner rounded down, high corner up. A range past what the stored
  // integers hold safely leaves it as it was.
  void updateRangeFromExtents();
  // What a clone into another database must carry along, reported through
  // a wblock clone filer's queue; any other filer hears nothing.
  virtual void collectReferences(OdDgFiler* filer) const;
  virtual void collectDependencyReferences(OdDgFiler* filer) const;
  // The record extension of a state block: what a class keeps beside its
  // element bytes for undo and in-memory copies (nothing in the base).
  virtual void preWriteFields(OdDgFiler* filer) const;
  virtual void postReadFields(OdDgFiler* filer);
  // Set after each close-time notice of a graphic element; the next
  // modified close reports graphicsChanged and clears it. Kinds that others
  // follow (a region's boundary curves) hear of each setting first.
  bool getGraphicsChangedFlag() const { return m_graphicsChangedFlag; }
  virtual void setGraphicsChangedFlag(bool on) { m_graphicsChangedFlag = on; }
  // The transaction depths at which a whole undo image of the element was
  // last written and at which it last joined the transaction's list; -1
  // while neither happened since the element was opened.
  OdInt32 undoDepth() const { return m_undoDepth; }
  OdInt32 transactionListDepth() const { return m_transactionDepth; }
  // The end of a transaction lowers both to the depth left open, so that
  // the next transaction records the element's first change again.
  void lowerUndoDepths(OdInt32 depth)
  {
    if (m_undoDepth > depth)
      m_undoDepth = depth;
    if (m_transactionDepth > depth)
      m_transactionDepth = depth;
  }
  // Replays one partial undo record whose class the replay has read: an
  // element-base record (class OdDgElement, the opcodes above; opcodes
  // above 10 are consumed without effect) or a record of the element's own
  // class (the opcode form below). OdError(eNotThatKindOfClass) for a
  // class that is neither; errors of the operations replayed pass through.
  void applyPartialUndo(OdDgFiler* filer, const OdRxClass* cls);
  // Records of the element's own class (opcode read, its data follow in
  // `filer`); the base knows none: eInvalidInput.
  virtual OdResult applyPartialUndo(OdDgFiler* filer, OdInt16 opcode);
  // Tells the element's own reactors that it is about to change; the
  // write gate calls it on the first change after opening.
  virtual void notifyOpenedForModify();
  // Told on every marking as modified, also when the element is modified
  // already: what an element knows of its unchanged state ends here.
  virtual void noteModified() {}

  // Hooks of the database's post-load passes.
  // Attaches the element to its model once loaded: stores the model (when
  // given), looks its level up again and drops what was read from
  // X-attributes for the model it now knows. With `children` the
  // components that are loaded do the same.
  virtual void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId);
  // Re-homes the element in a model (null: in none): the element leaves
  // its old model, looks its level up again and takes the new model id.
  // Kinds that keep geometry or tables derived from their model (B-spline
  // curves, meshes, shared cell definitions) override it; loading a file
  // never calls it, so stored coordinates stay as they were read.
  virtual void moveToModel(const OdDgElementId& modelId);
  // Whether the element may be finished on a worker thread: not when its
  // finishing touches other elements (cells, text nodes, shared cell
  // instances, tags, multilines, dimensions).
  virtual bool canInitInThread() const;
  // Whether the element is an ordinary one of its type: yes for most;
  // a cell only without its hole bit; associative regions, shared cell
  // definitions and references and detailing symbols never.
  virtual bool isPlainElement() const { return true; }
  // The work left for the calling thread of a load; nothing in the base.
  virtual void afterLoad() {}
  // Whether the element stands on its own after loading (no references to
  // other elements to settle).
  virtual bool isIndependentAfterLoad() const;
  // Whether a record a partial read left waiting is finished as above
  // when it is restored: for kinds whose data is built by those hooks
  // (text tables and their prototypes). Others keep what their record
  // gives, as they always did.
  virtual bool finishWhenRestored() const { return false; }
  // Whether a transform carries the cell built from the element's geometry
  // cache along; kinds that write their cache afresh from their own data
  // at the next save say no.
  virtual bool refreshesGeometryCache() const { return true; }
  // Whether a release that leaves only the system's references closes the
  // element even without a handle; no in the base.
  virtual bool needsPinListing() const { return false; }
  // Hands an operation to the element's loaded children and lets each pass
  // it on; an element without children does nothing.
  virtual void forwardToChildren(const std::function<void(OdDgElement*)>& operation);
  // Whether the element shows in the view (null id: no view): not when
  // invisible, on a level that is not drawn or not displayed, or hidden by
  // the view's level mask for the master file; classes 2 and 6 then follow
  // the view's construction switch. A level id that opens to no level
  // passes. OdError(eNotThatKindOfClass) for an id that opens to something
  // other than a view; an id that opens to nothing counts as no view.
  virtual bool isVisibleInView(const OdDgElementId& viewId) const;
  // The id list the element keeps for its children, or null. No element
  // class keeps one apart from its own lists, so the operations that clear
  // it, hand identities over or replay undo records skip that step.
  virtual std::vector<OdDgElementId>* getIdContainer() { return nullptr; }
  // The class a proxy stands for, or null. Proxies keep their bytes and
  // no other class: identity hand-over and undo replay go on without it.
  virtual OdRxClass* getProxyClassHolder() const { return nullptr; }
  // Header flag 0x0800 and properties bit 11 of the display block.
  bool getHeaderFlag0800() const { return (m_disp.flags & 0x0800) != 0; }
  // Header flag 0x2000, which the loader hands to the element's creation.
  bool getHeaderFlag2000() const { return (m_disp.flags & 0x2000) != 0; }
  void setHeaderFlag0800(bool on);
  bool getPropertyBit11() const { return m_disp.hasDisplayBlock() && m_disp.getPropertyBit(11); }
  // Only exactly 1 sets the bit; false (nothing changed) without a display
  // block.
  bool setPropertyBit11(int value);
  // A new dimension is neither 2D nor 3D until its 3D bit is set or
  // cleared: its record serves both forms. Records read from a file and
  // every other element have their form.
  bool isFormUndecided() const { return m_formUndecided; }
  // Sets or clears the 3D bit (properties bit 11) and decides the form: an
  // undecided element becomes 3D or 2D with the bit, an element that had
  // its form keeps it. Nothing without a display block.
  void set3dFlag(bool on);
  // The handle kept in the element header (the record's own, whatever id
  // the element has in memory).
  OdUInt64 getHeaderElementId() const { return m_disp.handle; }
  // The display header when it holds a display block, else null.
  const CDGDispHeader* getDisplayHeaderIfBlock() const { return m_disp.hasDisplayBlock() ? &m_disp : nullptr; }
  // The inverse of the model's unit scale: 1 until a model is known.
  double getUnitScaleInverse() const { return m_unitsFactor; }

  // Setters answer eInvalidInput (and change nothing) for a value the record
  // cannot hold or an element without a display block; a change marks the
  // element modified and reaches the record bytes at once. Every setter
  // passes the write check first.
  OdResult setColorIndex(OdUInt32 color);
  OdResult setLineWeight(OdInt32 weight);
  OdResult setLineStyleEntryId(OdInt32 style);
  OdResult setElementClass(OdUInt32 cls);
  OdResult setGroupValue(OdUInt32 value);
  OdResult setRange(const OdInt64 lowAndSizes[6], bool validate);
  // Runs `changes` (calls of the setters above and their kin) and writes
  // the header into the record bytes once, after them, instead of once per
  // setter: each setter still checks, refuses and marks as it does alone,
  // and the record ends as the same calls made one by one leave it. Code
  // inside must not read the record bytes. An exception from `changes`
  // passes on after what was changed before it is written.
  void changeHeaderFields(const std::function<void()>& changes);
  // The level of a graphic element; eInvalidInput without a display block
  // (the same field holds the subtype of other records).
  OdResult setLevelEntryId(OdUInt32 level);
  // Stores the level entry id in the header as it is: no write check, no
  // level look-up, no notification (for readers and converters filling a
  // record they own).
  void setStoredLevelEntryId(OdUInt32 level);

  // While a model moves or scales all of its content by one transform
  // without rotation (a change of units, a move against its origin), each
  // element's stored range follows that transform instead of being
  // measured again from the drawn geometry: the box maps exactly, and
  // measuring strokes every curve at extents precision. The scope is the
  // calling thread's; scopes do not nest.
  class RangeFollowsTransformScope
  {
  public:
    explicit RangeFollowsTransformScope(const OdGeMatrix3d& xform);
    ~RangeFollowsTransformScope();
    RangeFollowsTransformScope(const RangeFollowsTransformScope&) = delete;
    RangeFollowsTransformScope& operator=(const RangeFollowsTransformScope&) = delete;
    // Whether the calling thread's scope moves all content by `xform`:
    // what elements hold of one another then stays true.
    static bool covers(const OdGeMatrix3d& xform);
  };

  // The model that finally owns the element: the model stored with it, else
  // the first model up its owner chain. Owner chains that loop or run
  // deeper than any file nests end with the null id.
  OdDgElementId getRootModelId() const;
  // Stores `model` as the model the element lies in. With `computeFactor`
  // and a model given, the element's units factor becomes the reciprocal of
  // the model's units of resolution per working unit, so that sizes read
  // from the file follow the units the model works in; an erased or dangling
  // id throws as safeOpenObject does, before anything is stored.
  OdDgElementId storeModelId(const OdDgElementId& model, bool computeFactor = false);
  // Stores `modelId` in the element and, depth first, in every component of
  // a complex element (elements/DgTopOwner.cpp). Nothing for a null id or
  // element; OdError(eNotThatKindOfClass) for a component that opens to no
  // element.
  static void setModelIdRecursive(OdDgElement* element, const OdDgElementId& modelId);

  // The level record the level entry id names in the level table of the
  // element's database, cached until it is erased; null without one.
  OdDgElementId getLevelId() const;
  // Sets the cached level (nothing else changes).
  void setLevelId(const OdDgElementId& id) { m_levelId = id; }

  // Thickness: a non-zero value is ignored by text nodes, dimensions and
  // shared cell references (types 7, 33, 35); zero is always taken.
  double getThickness() const { return m_thickness; }
  void setThickness(double thickness);
  // Method byte 2 with the alpha in the low byte; 0x020000FF is opaque.
  // Read from the first transparency linkage of the fill family (0x41)
  // when the element is read and when its fill-family linkages change.
  OdUInt32 getTransparency() const { return m_transparency; }
  // Kept at once in the linkages as well: the first transparency linkage
  // goes and, for an alpha other than 255 (method 2), one with the
  // transparency 1 - alpha / 255 is added. Other values are kept by the
  // element only.
  void setTransparency(OdUInt32 transparency);
  double getLineStyleScale() const { return m_lineStyleScale; }
  // Changes (and marks changed) only beyond 1e-10 of the stored scale.
  void setLineStyleScale(double scale);
  bool isLineStyleChanged() const { return m_lineStyleChanged; }
  void markLineStyleChanged() { m_lineStyleChanged = true; }
  // The line-style modifiers the element is drawn with, kept beside the
  // first line-style modification linkage (0x79F9) they are read from:
  // read with the record and again whenever those linkages change, so
  // that drawing does not decode the linkage each time.
  OdGiDgLinetypeModifiers getLineStyleModifiers() const;
  // The first line-style modification linkage: its modifiers, its scale
  // when it carries one (`scale` is left as it is otherwise), its multiline
  // target as `option` and its profile line list as `data` (0 and empty
  // without a linkage). Clears the line-style changed mark: what is read
  // is what is stored.
  void readLineStyleModification(OdGiDgLinetypeModifiers& modifiers, double& scale, OdInt32& option,
                                 std::vector<OdUInt32>& data);
  // The kept modifiers and line-style scale taken again from the linkages
  // (defaults and a scale of 1 without one). Multilines (type 36) keep
  // theirs per profile line and are left alone. The linkage is kept in the
  // units the element is drawn in (a change of units rewrites it at once),
  // so its widths are taken as they are.
  void reloadLineStyleModifiers();
  // The cached thickness taken again from the thickness linkages after they
  // changed: 0 when `linkageRemoved` (they are gone), else the first one's
  // value in the units the element is drawn in. The linkage stays as it was
  // given, so the value does not count as changed.
  void reloadThickness(bool linkageRemoved);
  // Adds a line-style modification linkage with `modifiers`, the multiline
  // target `entryId` (when not 0) or else the profile lines `lines`, and
  // `scale` when it is neither 0 nor 1. Plain modifiers with a scale of 1
  // add nothing. OdError(eNotInitializedYet) while the linkage kinds are
  // not registered.
  void setLineStyleModification(const OdGiDgLinetypeModifiers& modifiers, OdInt32 entryId,
                                const std::vector<OdUInt32>& lines, double scale);
  // After the element's geometry was scaled by `factor` for new units: the
  // values measured in those units follow: the hatch patterns' lengths (the
  // list is then marked changed), the thickness, the units factor and a
  // line-style scale the element carries (one of 1 is none). Curve
  // elements scale their line-style widths too where those are in model
  // units.
  virtual void scaleProperties(double factor);
  // The same scaling under the name the unit-scaling records use; one
  // implementation, so that the two never drift apart.
  void scaleCachedProperties(double factor) { scaleProperties(factor); }
  // A change of units by `factor` for the values kept beside the geometry:
  // a built geometry cache cell takes the same change first, then the
  // element's own values (scaleProperties). eInvalidInput, nothing
  // changed, for 0 or a factor that is not finite. With `components`, every
  // loaded component below the element takes the same change of its own
  // values, each once.
  OdResult applyUnitScale(double factor, bool components = false);
  // The element's share of a change of its model's units by `factor`: by
  // default the geometry takes the scaling as a transform and the sizes
  // kept beside it follow that transform. Kinds whose change of units is
  // not a plain scaling (vertex breaks judged otherwise, values in model
  // units outside the geometry) answer their own.
  virtual OdResult applyModelUnitScale(double factor);
  // The points that stand for the element's geometry within `deviation`,
  // written into `points` (what it held is replaced); kinds with such
  // points answer them and true. An element of no such kind answers false
  // and leaves `points` as they were.
  virtual bool getSamplePoints(OdGePoint3dArray& points, bool flag, double deviation) const;
  // After the element's geometry went through `xform`: what is measured
  // in model units follows the transform's scale in the element's plane
  // (the XY plane of 2D elements, the plane the kind reports for 3D ones).
  // A transform that keeps the length of every axis changes nothing. Hatch
  // patterns and thickness scale; true widths scale when the line styles
  // scale with the element (the database host's switch, on without a host)
  // or, when they do not, by the line-style transform scale; the
  // line-style scale itself only while the switch is on.
  void adaptToTransform(const OdGeMatrix3d& xform);
  // The second step after a transform: a 3D planar element that carries a
  // thickness linkage takes its thickness from how far the transform
  // stretches its normal, which is what an extrusion along that normal
  // does under a non-uniform scale. Always eOk.
  OdResult afterTransformScale(const OdGeMatrix3d& xform);
  // The unit normal of the plane a 3D element lies in; false when the kind
  // has none to tell (the transform then takes its largest in-plane
  // stretch).
  virtual bool getTransformPlaneNormal(OdGeVector3d& normal) const;
  // Prepares the head of the record to be stored: the range from the drawn
  // geometry (kept as it was when the element draws nothing or lies beyond
  // what the integer range holds), header flag 0x4000 from whether the
  // owner is a complex element, and the word counts of the attribute
  // offset and the record size (both in bytes, the remainder dropped).
  void updateHeaderForWrite(OdUInt32 attributeOffset, OdUInt32 elementSize);
  // Whether the line style the element draws with (its own, or its
  // level's when it is by level) is a style of the table in units of type
  // 1; false for the line codes 0 to 7, by cell, and without a database.
  bool lineStyleUsesUnitsType1() const;
  // Kinds that carry a thickness, and kinds that enclose an area.
  bool isThicknessKind() const;
  bool isAreaKind() const;

  // Operations that applications may overrule (DgOverrules.h). Each is
  // offered to the first applicable overrule of its family while
  // overruling is on, and otherwise runs the element's sub-operation.
  //
  // The element's extents: the base gives the stored range (eNotApplicable
  // for an element without a display block, eInvalidExtents for an
  // inverted or unset range), a graphic element those of its drawing, a
  // kind that measures its own geometry that measure.
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
  // The extents without any drawing (elements/DgGraphicsElementDraw.cpp): what the element's kind measures from
  // its own record (a line's points, a chain's or a cell's members measured
  // the same way), and the stored range for the kinds that are measured by
  // drawing them. For callers that size tolerances or place origins and
  // must neither pay for a drawing nor move with its tessellation.
  OdResult getExtentsWithoutDrawing(OdGeExtents3d& extents) const;
  // Write check, then the record's own transformation; eNotApplicable from
  // a record that has no transformation of its own.
  OdResult transformBy(const OdGeMatrix3d& xform);
  // A copy (of the same class, outside any database) transformed.
  OdResult getTransformedCopy(const OdGeMatrix3d& xform, OdDgElementPtr& copy) const;
  // Appends simpler elements to `pieces`; eCannotExplodeEntity when the
  // element produces none.
  OdResult explode(OdDgObjectArray& pieces) const;
  // Appends the simple elements the element draws as (its geometry, not
  // its components): eCannotExplodeEntity when it draws none.
  OdResult explodeGeometry(OdDgObjectArray& pieces) const;
  // Explodes the element into `owner` (a model, a cell header or a shared
  // cell definition): each piece joins it in order and its id is appended
  // to `ids` when given. eInvalidInput for no owner and eWrongObjectType
  // for an owner of another kind, both before anything is exploded; a
  // failed explosion adds nothing and is the answer.
  OdResult explodeToOwner(OdDgElement* owner, std::vector<OdDgElementId>* ids = nullptr) const;
  // As explodeToOwner, with the pieces of explodeGeometry.
  OdResult explodeGeometryToOwner(OdDgElement* owner, std::vector<OdDgElementId>* ids = nullptr) const;
  OdResult erase(bool erasing = true, OdDgUndoRecorder* undo = nullptr);
  // Ends write access: an element open for write is then open for read.
  // A changed database-resident element first tells who watches it.
  OdResult downgradeOpen();
  // Gives write access to an element open for read: its id is opened for
  // write (erased or not), which puts the record in that mode. Nothing for
  // one open for write or without an id.
  void upgradeOpen();
  // Tells the element's reactors and its database's reactors what changed
  // since they last heard (new, graphics, linkages, undo, erased state,
  // modified, then closed) and clears those change marks. Nothing happens
  // for an unchanged element or one outside a database; an element added
  // and erased before anyone heard of it is never announced.
  void notifyOnClose();
  // Announces a new database-resident element once (opened for modify,
  // then appended); the database calls it when the element is added.
  void notifyAppended();
  // The members a complex element was given while it stood outside any
  // database become its resident children, in their order; the database
  // calls it right after the element joins, so that they take the handles
  // after their owner's. The members an element was left with when it
  // handed its identity over wait in its own pending list and join the
  // same way when it is resident again; kinds with a pending list of their
  // own take those in as well.
  virtual void adoptPendingChildren() const;
  // The opposite turn, after this element handed its identity over: its
  // children stay behind with it as pending members, owned by it (now by
  // no resident identity), and its child list is emptied. The element that
  // took the identity gets none of them; a caller that wants it to keep
  // them moves them itself (odDgMoveChildrenTo).
  virtual void demoteResidentChildren();
  // Members waiting in the pending list, in order.
  const std::vector<OdDgElementId>& pendingChildren() const { return m_pendingChildren; }
  // The pending list read as the resident one is: an iterator over it, the
  // membership test of the child walk (listHasChild), the count, and the id
  // at a position (OdError(eInvalidIndex) at or past the end).
  OdSmartPtr<OdDgElementIterator> newSecondListIterator(bool atBeginning = true, bool skipErased = true) const;
  bool hasSecondListChild(const OdDgElementId& id) const;
  OdUInt32 getSecondListCount() const { return static_cast<OdUInt32>(m_pendingChildren.size()); }
  OdDgElementId getSecondListItem(OdUInt32 index) const;
  // Tells reactors the erased state when it differs from the one they
  // last heard.
  void notifyErasedState();
  // After undo or redo put the element back: modify undone, then (when
  // kAppendUndone is set) unappended or reappended, then the erased state.
  // Clears kUndoReplay and kAppendUndone.
  void notifyUndoReplay();
  // Told by a child whose changes were announced at its close; nothing by
  // default.
  virtual void childModified(const OdDgElement* child);

private:
  // The owner hears that a child's changes were announced.
  void tellOwner(OdDgDatabase& db);

public:
  OdDgElementPtr deepClone(OdDgCloneIdMap& map) const;
  OdDgElementPtr wblockClone(OdDgCloneIdMap& map) const;
  // The same two over an id mapping, as the clone filers clone what they
  // queued: the clone, paired in `mapping` (with the flags it holds for
  // the source), or null when the mapping has its clone already. With
  // clone context 6 the element itself. eNoDatabase without a destination.
  OdDgElementPtr deepClone(OdDgIdMapping& mapping) const;
  OdDgElementPtr wblockClone(OdDgIdMapping& mapping) const;
  // Shows the element highlighted, or no longer; a sub-entity path names
  // one part of it (what the graphics system does with that is its own).
  void highlight(bool on = true, const OdDbBaseFullSubentPath* subentPath = nullptr, bool all = false) const;
  OdResult getGripPoints(OdGePoint3dArray& points) const;
  OdResult moveGripPointsAt(const OdDgIndexArray& indices, const OdGeVector3d& offset);
  OdResult getStretchPoints(OdGePoint3dArray& points) const;
  OdResult moveStretchPointsAt(const OdDgIndexArray& indices, const OdGeVector3d& offset);
  OdResult getOsnapPoints(const OdDgSnapQuery& query, OdGePoint3dArray& points) const;
  OdResult getOsnapPointsWithTransform(const OdDgSnapQuery& query, const OdGeMatrix3d& insertion,
                                       OdGePoint3dArray& points) const;
  bool isSnappable() const;
  // Grip data, their moves and the grip notification, the two drag
  // answers, the extents in a view and the intersections: only overrules
  // and extensions answer them in this library (DgOverrules.h).
  OdResult getGripData(OdDgGripDataArray& grips, double viewUnitSize, int gripSize,
                       const OdGeVector3d& viewDirection, OdUInt32 flags) const;
  OdResult moveGripDataAt(const OdDgGripDataArray& grips, const OdGeVector3d& offset, OdUInt32 flags);
  void gripStatusChanged(OdUInt32 status);
  bool transformTestA() const;
  bool transformTestB() const;
  OdResult getGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const;
  OdResult intersectWith(const OdDgElement* other, OdUInt32 kind, OdGePoint3dArray& points) const;
  OdResult intersectWith(const OdDgElement* other, OdUInt32 kind, const OdGeMatrix3d& projection,
                         OdGePoint3dArray& points) const;

  // The element's own code behind the operations above.
  virtual OdResult subGetGeomExtents(OdGeExtents3d& extents) const;
  virtual OdResult subTransformBy(const OdGeMatrix3d& xform);
  virtual OdResult subGetTransformedCopy(const OdGeMatrix3d& xform, OdDgElementPtr& copy) const;
  virtual OdResult subExplode(OdDgObjectArray& pieces) const;
  virtual OdResult subOpen(OdDgOpenMode mode);
  virtual OdResult subClose();
  // Asked before an erase or unerase is carried out: a non-zero answer
  // refuses it and nothing changes. The base lets it through; erase then
  // changes the state itself.
  virtual OdResult subErase(bool erasing);
  // Carries an allowed erase or unerase out: the write check, the erased
  // bit, the undo record and the followers told. erase runs it after the
  // hook; a kind whose hook has work to do on the new state runs it there
  // first, and erase then finds nothing left to change.
  OdResult applyErasedState(bool erasing);
  // Takes an erased element out of its database for good: watchers hear
  // the close, the id stays erased and opens nothing, and the element is
  // a free new one.
  void detachErased();
  // A new element outside any database keeps the one it is given (or its
  // own) for its look-ups: OdError(eNoDatabase) without either,
  // eWrongDatabase for a database other than its own, eAlreadyInDb for one
  // a database holds already. Graphic elements take the active symbology
  // as well.
  virtual void setDatabaseDefaults(OdDgDatabase* database, bool children);
  // Run last by setDatabaseDefaults with the database it used; nothing
  // here.
  virtual void setDatabaseDefaultsHook(OdDgDatabase* database, bool children);
  // A grip hook of the element's own, offered to no overrule; nothing
  // here.
  virtual void gripHook();
  virtual OdDgElementPtr subDeepClone(OdDgCloneIdMap& map) const;
  virtual OdDgElementPtr subWblockClone(OdDgCloneIdMap& map) const;
  virtual OdDgElementPtr subDeepClone(OdDgIdMapping& mapping) const;
  virtual OdDgElementPtr subWblockClone(OdDgIdMapping& mapping) const;
  // The element's node, made by ending write access when it has none yet,
  // hands its model the path owner -> element to highlight; nothing for a
  // sub-entity path or without a node.
  virtual void subHighlight(bool on, const OdDbBaseFullSubentPath* subentPath, bool all) const;
  // Grip and snap: the class's OdDgGripPointsPE answers; without one
  // eNotImplementedYet, except that the moves by index move the whole
  // element by the offset (eInvalidInput for no indices).
  virtual OdResult subGetGripPoints(OdGePoint3dArray& points) const;
  virtual OdResult subMoveGripPointsAt(const OdDgIndexArray& indices, const OdGeVector3d& offset);
  virtual OdResult subGetStretchPoints(OdGePoint3dArray& points) const;
  virtual OdResult subMoveStretchPointsAt(const OdDgIndexArray& indices, const OdGeVector3d& offset);
  virtual OdResult subGetOsnapPoints(const OdDgSnapQuery& query, OdGePoint3dArray& points) const;
  virtual OdResult subGetOsnapPointsWithTransform(const OdDgSnapQuery& query, const OdGeMatrix3d& insertion,
                                                  OdGePoint3dArray& points) const;
  virtual bool subIsSnappable() const { return true; }
  // The class's OdDgGripPointsPE, else eNotImplementedYet.
  virtual OdResult subGetGripData(OdDgGripDataArray& grips, double viewUnitSize, int gripSize,
                                  const OdGeVector3d& viewDirection, OdUInt32 flags) const;
  virtual OdResult subMoveGripDataAt(const OdDgGripDataArray& grips, const OdGeVector3d& offset,
                                     OdUInt32 flags);
  virtual void subGripStatusChanged(OdUInt32 status) { (void)status; }
  virtual bool subTransformTestA() const { return true; }
  virtual bool subTransformTestB() const { return false; }
  // The stored range whatever the view.
  virtual OdResult subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const;
  // The class's OdDgElementIntersectionPE, else eNotImplementedYet.
  virtual OdResult subIntersectWith(const OdDgElement* other, OdUInt32 kind, OdGePoint3dArray& points) const;
  virtual OdResult subIntersectWith(const OdDgElement* other, OdUInt32 kind, const OdGeMatrix3d& projection,
                                    OdGePoint3dArray& points) const;
  // Hands the element's symbology to drawing traits (see DgElementDraw.cpp);
  // the result holds 0x01, and 0x10 when the element is not to be drawn.
  OdUInt32 setAttributes(OdGiSubEntityTraits* traits) const { return subSetAttributes(traits); }

  // Drawing. The vectorizer reaches an element as a drawable; each element
  // class with geometry overrides the sub-operations. The base draws
  // nothing and reports the drawing complete. As a drawable the element
  // also reports what its class was registered with (an entity drawn with
  // nesting, a compound object).
  OdUInt32 setAttributes(OdGiDrawableTraits* traits) const override
  {
    return subSetAttributes(static_cast<OdGiSubEntityTraits*>(traits)) | classAttributeFlags();
  }
  bool worldDraw(OdGiWorldDraw* wd) const override { return subWorldDraw(wd); }
  void viewportDraw(OdGiViewportDraw* vd) const override { subViewportDraw(vd); }
  bool isPersistent() const override { return !m_id.isNull(); }
  virtual OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const;
  virtual bool subWorldDraw(OdGiWorldDraw* wd) const;
  virtual void subViewportDraw(OdGiViewportDraw* vd) const { (void)vd; }

  // The drawing symbology stack: the cached symbology is usable exactly
  // when the top entry overrides nothing (or the stack is empty).
  void pushSymbologyCache(const OdDgSymbologyCacheEntry& entry);
  // Popping an empty stack changes nothing but the usable flag (true).
  void popSymbologyCache();
  bool isSymbologyCacheInvalid() const { return m_caches && !m_caches->symbologyUsable; }
  // The top entry of the stack; null when the stack is empty.
  const OdDgSymbologyCacheEntry* getSymbologyCache() const
  {
    return m_caches && !m_caches->symbologyStack.empty() ? &m_caches->symbologyStack.back() : nullptr;
  }
  std::size_t symbologyCacheDepth() const { return m_caches ? m_caches->symbologyStack.size() : 0; }

  // Raw attribute linkages by primary id.
  const OdDgLinkageMultimap& linkages() const { return m_linkages; }
  bool hasLinkage(OdUInt16 id) const { return m_linkages.has(id); }
  // Stores a drawing-style XData list on the element through the XData
  // extension of its class (odDgElementSetXData); without one nothing
  // happens.
  void setXData(const OdRxObject* list);
  // Adds `data` under a fresh header for `id` (zero-padded to the encoded
  // size); id 0 takes exactly 6 data bytes. eInvalidInput otherwise. With
  // `notify` what the element keeps of the id's linkages follows the new
  // one (onLinkageChanged); without it that stays as it was, for a caller
  // that keeps it in step itself. A header-only linkage (id 0) carries
  // nothing the element keeps.
  OdResult addRawLinkage(OdUInt16 id, const OdUInt8* data, std::size_t size, bool notify = true);
  // Removes every linkage of the id; how many went.
  std::size_t removeLinkages(OdUInt16 id);
  // Replaces the n-th linkage of the id in its place with `whole` (header
  // included, exactly as long as its header says), so that an edited
  // linkage object reaches the record. eInvalidInput, nothing changed, when
  // there is no such linkage or the bytes do not fit their header.
  OdResult replaceRawLinkage(OdUInt16 id, std::size_t n, const OdDgLinkageBytes& whole);
  // Cloning: the elements that the element's dependency linkages name
  // (element-id roots) and the reference attachments of its attach path
  // linkages, reported so that a clone takes them along;
  // linkages whose bits 8-9 of the flag word are 0 report nothing.
  void collectDependencyReferences(const std::function<void(const OdDgElementId&)>& report) const;
  // Maps those handles to their clones through `mapping` (unmapped ones
  // stay as they were) and drops linkages whose bits 8-9 are 0. True when
  // anything changed; the linkages are then rebuilt in their order.
  // Nothing happens without an origin database in the mapping.
  bool translateDependencyReferences(const OdDgIdMapping& mapping);
  // Told after translateDependencyReferences changed the linkages, so that
  // what an element keeps of them follows; nothing in the base.
  virtual void dependencyReferencesTranslated() {}
  // The fill family (linkages under id 0x41) carries the display style
  // and the internal material references; the linkages themselves are the
  // stored values, so these read and rewrite them at once.
  // The display style index of the last display style linkage; -1 none.
  OdInt32 getDisplayStyleIndex() const;
  // Replaces the first display style linkage in its place among the other
  // fill-family linkages; a negative index leaves none. Setting the stored
  // index changes nothing.
  OdResult setDisplayStyleIndex(OdInt32 index);
  // The material handle of the first internal material linkage of `kind`
  // (0, 1 or 2); 0 when none or for another kind.
  OdUInt64 getInternalMaterial(int kind) const;
  // The same replacement for the kind's linkage; handle 0 leaves none.
  // eInvalidInput (nothing changed) for a kind other than 0, 1 or 2.
  OdResult setInternalMaterial(int kind, OdUInt64 handle);
  // The material named by the first material linkage (id 0x4F5A) that
  // holds a whole name field, and its 16-bit material value; empty and 0
  // without one.
  OdString getMaterialName() const;
  OdUInt16 getMaterialNumber() const;
  // The fill: the first fill-family linkage that is a fill colour or a
  // gradient decides the type (0 none, 1 colour, 2 gradient). The colour
  // and gradient last set are kept beside the linkages, so that switching
  // the type back brings them back.
  OdUInt32 getFillType() const;
  bool hasFill() const { return getFillType() != 0; }
  // The fill colour or gradient linkage goes and type 1 or 2 adds one with
  // the kept value; eInvalidInput for another type. Setting the present
  // type changes nothing.
  OdResult setFillType(OdUInt32 type);
  // The colour of the fill colour linkage, else the colour kept.
  OdUInt32 getFillColor() const;
  // Replaces the fill linkage by a colour linkage; the colour present
  // changes nothing.
  OdResult setFillColor(OdUInt32 color);
  // The gradient of the gradient linkage, else the gradient kept.
  OdDgGradientFill getGradient() const;
  // Always replaces the fill linkage by a gradient linkage.
  OdResult setGradient(const OdDgGradientFill& gradient);
  // The material linkage (0x4F5A) is rewritten at once: every material
  // linkage goes, and one with the name and number follows when the name
  // is not empty. Names keep at most 29 characters.
  OdResult setMaterialName(const OdString& name);
  OdResult setMaterialNumber(OdUInt16 number);
  // No material name and no kind-2 internal material.
  void clearMaterial();
  // Clears the material, then attaches the material record `material`
  // names: by name when its table says so, else as the kind-2 internal
  // material. A null id or an id of another kind attaches nothing;
  // OdError(eNotThatKindOfClass) when the record's owner is no material
  // table.
  void setMaterial(const OdDgElementId& material);
  // The reciprocal of the model's unit conversion (1 without a model);
  // hatch patterns read from linkages are scaled by it.
  double getUnitsFactor() const { return m_unitsFactor; }
  void setUnitsFactor(double factor) { m_unitsFactor = factor; }
  // UORs per working unit for an element outside a database (1.0 new).
  double getScaleFactor() const { return m_rare ? m_rare->scaleFactor : 1.0; }
  void setScaleFactor(double factor)
  {
    if (m_rare || factor != 1.0)
      rare().scaleFactor = factor;
  }
  // The extra scale a transform applies to the line style (1.0 new); a
  // complex element lends its own to each component while it moves it.
  double getScaleValue() const { return m_scaleValue; }
  void setScaleValue(double value) { m_scaleValue = value; }

  // State a caller may keep with an element; nothing in the element reads
  // it, copies it or stores it. Kept apart (see Caches) so that elements
  // that are never given any carry none: the defaults are 0, null, true,
  // none and 0.
  OdInt32 getCustomInt() const { return m_caches ? m_caches->customInt : 0; }
  void setCustomInt(OdInt32 value) { caches().customInt = value; }
  void* getCustomPointer() const { return m_caches ? m_caches->customPointer : nullptr; }
  void setCustomPointer(void* pointer) { caches().customPointer = pointer; }
  bool getCustomFlag() const { return m_caches ? m_caches->customFlag : true; }
  void setCustomFlag(bool flag) { caches().customFlag = flag; }
  OdUInt8 getByteFlag2() const { return m_caches ? m_caches->byteFlag2 : 0; }
  void setByteFlag2(OdUInt8 value) { caches().byteFlag2 = value; }
  // A string or template several elements may share: each holder keeps it
  // alive, the last one to let go frees it. Null lets go.
  std::shared_ptr<const OdString> getSharedString() const
  {
    return m_caches ? m_caches->sharedString : std::shared_ptr<const OdString>();
  }
  void setSharedString(std::shared_ptr<const OdString> text) { caches().sharedString = std::move(text); }
  struct SharedTemplate
  {
    OdString first, second, third;
    std::vector<OdString> entries;
  };
  std::shared_ptr<const SharedTemplate> getSharedTemplate() const
  {
    return m_caches ? m_caches->sharedTemplate : std::shared_ptr<const SharedTemplate>();
  }
  void setSharedTemplate(std::shared_ptr<const SharedTemplate> shared) { caches().sharedTemplate = std::move(shared); }

  // Hatch patterns: one pattern linkage (0x7D28) each, the symbols of
  // symbol patterns in dependency linkages (0x56D0, application id 10004,
  // value = the position among the symbol patterns) and the names of DWG
  // patterns in string linkages of key 38. The list is read on first use.
  std::size_t getHatchPatternCount() const;
  // Null past the end.
  const OdDgHatchPatternEntry* getHatchPatternAt(std::size_t index) const;
  // Each changes the list (an index out of range changes nothing) and
  // rewrites the linkages; OdError(eNotInitializedYet) while no pattern
  // linkage codec is registered (DgHatchPatterns.h).
  void setHatchPatternAt(std::size_t index, const OdDgHatchPatternEntry& pattern);
  void addHatchPattern(const OdDgHatchPatternEntry& pattern);
  void removeHatchPatternAt(std::size_t index);
  void writeHatchPatterns();
  // Refreshes the list after linkages changed: 0 the pattern, 1 the
  // string, 2 the dependency linkages.
  void reloadHatchPatterns(int reason);
  // The element of the first symbol pattern's symbol; null without a
  // database or a symbol pattern.
  OdDgElementId getSymbolPatternCellId() const;
  // Whether the kept list differs from the linkages (read patterns that
  // were scaled by the units factor).
  bool arePatternsChanged() const;

  // String linkages (id 0x56D2): texts kept under 32-bit keys. The first
  // linkage of a key in store order is the one read and written; null or
  // empty when the key has none.
  const OdDgLinkageBytes* findStringLinkage(OdUInt32 key) const;
  OdString getStringLinkageText(OdUInt32 key) const;
  // Writes the text in its 16-bit form, replacing the key's linkage in its
  // place or adding one after the other string linkages; an empty text
  // removes it. The caller checks write access.
  void setStringLinkageText(OdUInt32 key, const OdString& text);
  // The same for the ids that X-attributes hold, in their order: the
  // element template a template id or template header X-attribute names,
  // the item type library an item-type X-attribute names (by handle, else
  // by its name; DgItemTypes.h), the prototype element an element schema
  // X-attribute names by index (none for index 0); then the library of
  // each instance the item-type cache holds. Translating maps the item
  // type and schema references and the element a terrain element's
  // triangles display settings name (the templates are mapped by the
  // cloning's remapping). Unmapped handles stay; the set is rebuilt only
  // when something changed. X-attributes of other kinds are passed over.
  virtual void collectXAttributeReferences(const std::function<void(const OdDgElementId&)>& report) const;
  bool translateXAttributeReferences(const OdDgIdMapping& mapping);
  // Every linkage as an object, in store order (ascending primary id).
  std::vector<OdSmartPtr<OdDgAttributeLinkage>> getLinkageObjects() const;

  // Reads the element from one whole record. The base keeps the bytes; an
  // element class with fields of its own reads them here as well. Throws
  // OdError for a record it cannot read.
  virtual void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size);
  // Takes over another element's record, X-attributes, components and
  // owner (the move into a more specific class). Classes that keep values
  // read from the record beside it take those over too.
  virtual void copyRecordFrom(const OdDgElement& other);
  // Undo puts an image without a record (an element never written) back
  // through a scratch element of the same class that read the image's
  // state fields: a class whose state lives outside its record takes it
  // from there. Nothing for the others.
  virtual void takeUndoStateFrom(const OdDgElement& scratch) { (void)scratch; }
  // Copies the stored content of an element of the same class into this
  // one (open for write), which keeps its own id and owner. OdError:
  // eNullObjectPointer for no source, eNotThatKindOfClass for one that is
  // no element, eWrongObjectType for another class, eWrongDatabase for an
  // element of another database, all before anything changes. An element
  // outside any database takes the source's database.
  void copyFrom(const OdRxObject* source) override;
  // The record as it is to be stored.
  virtual void writeRecord(OdDgByteArray& record) const;
  // The record as it goes into a file: one made in memory, never read from
  // a file, has its head prepared as updateHeaderForWrite does (range,
  // complex-component bit, word counts), on the bytes written only. The
  // changed flag of linkages added here is cleared in the bytes written and
  // in the element's own linkages.
  void writeRecordForStoring(OdDgByteArray& record) const;
  // Takes `record` as readRecord does while keeping whether the element
  // came from a file: an element made here that a database renumbers on
  // joining it is still stored as one made here, with its head prepared.
  void rereadOwnRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size);
  // Writes `handle` into the element header and the stored record in
  // place, with the linkages changed since the record was made: the
  // element is not read again, so it stays what it was (new, open,
  // changed) and its fields and range stay as they are, none of them lying
  // in those bytes. False (and nothing written) for an element without a
  // record yet, whose head takes its handle when it is first written.
  bool stampHandle(OdUInt64 handle);
  const OdDgByteArray& recordBytes() const { return m_record; }
  // Overwrites `size` bytes of the record at `offset`; false (and nothing
  // changed) when they do not lie inside the record's own fields.
  bool patchRecord(std::size_t offset, const OdUInt8* bytes, std::size_t size);
  // The `size` bytes of the record at `offset` for changing in place; null
  // when they do not lie inside the record's own fields. Valid until the
  // record is next replaced or resized.
  OdUInt8* recordFieldsForWrite(std::size_t offset, std::size_t size);

  // The element's X-attribute set in its stored form, empty when it has none.
  const OdDgByteArray& xAttributeSet() const
  {
    static const OdDgByteArray none;
    return m_rare ? m_rare->xattr : none;
  }
  // A new set also drops what was built from the old one: the item-type
  // cache and the geometry cache's elements. The same set again (a record
  // read anew around its own X-attributes) keeps the held geometry cache
  // actions and their edits.
  void setXAttributeSet(const OdDgByteArray& set)
  {
    if (set == xAttributeSet())
    {
      forgetBuiltXAttributeCaches();
      return;
    }
    OdDgByteArray bytes(set);
    putXAttributeBytes(bytes);
    forgetXAttributeCaches();
  }
  void forgetXAttributeCaches()
  {
    forgetBuiltXAttributeCaches();
    if (!m_caches)
      return;
    m_caches->geometryCacheActions.clear();
    m_caches->geometryCacheActionsHeld = false;
  }
  // Drops what is built from the X-attributes for the element's place (its
  // item types, the geometry cache's elements) but keeps the held geometry
  // cache actions, which may carry edits not yet written.
  void forgetBuiltXAttributeCaches()
  {
    if (!m_caches)
      return;
    m_caches->itemTypes.reset();
    m_caches->geometryCache.release();
    m_caches->geometryCacheBuilt = false;
  }

  // The geometry cache: what the element looks like, recorded in
  // X-attributes of handler 0x57180000 (DgGeometryCacheXAttribute.h). Only
  // an element whose header says it carries X-attributes (flag 0x1000)
  // has one.
  bool hasGeometryCache() const;
  // Whether the cache's elements are still to be built.
  bool isGeometryCachePending() const;
  // Builds them once, for `element` (the element itself, or the one this
  // record belongs to): a 3D cell "GraphicsCache" of simple elements in the
  // working units of the element's root model (else the database's active
  // model, else the element's own units factor), bound to that model.
  // Nothing without an element or while nothing is pending; an X-attribute
  // of the handler that is not a geometry cache throws
  // OdError(eNotThatKindOfClass).
  void buildGeometryCacheElements(OdDgElement* element);
  // The cell built; null before or without one. It belongs to the element:
  // callers that change it copy it first.
  OdDgElementPtr getGeometryCacheCell() const;
  // The cache's actions, shared with the element: read from its
  // X-attributes on first use, each owned by the element (its id). The
  // cell is built from them from then on; editing one and marking it
  // modified makes the cell stale. A new X-attribute set drops them.
  std::vector<OdSmartPtr<OdDgGeometryCacheAction>> getGeometryCacheActions();
  // Outdated: the cell is built again, from the actions, when next asked
  // for. Not outdated: a cell already built counts as up to date.
  void setGeometryCacheOutdated(bool outdated);
  // Draws the cache's cell into `wd`, building it first for `element` when
  // it is outdated; false when there is no cell to draw.
  bool drawGeometryCache(OdDgElement* element, OdGiWorldDraw* wd);
  // Makes `cell` the built cache cell, counted as up to date, so that it
  // is drawn without being built again (a clone takes over a copy of its
  // source's cell); null leaves the cache to be built when next asked for.
  void setGeometryCacheCell(const OdDgElementPtr& cell);
  // When an action was marked modified since the cache was read or last
  // saved: the cache X-attributes are replaced by one holding the actions
  // (with the version read), and the actions are unmarked. True when it
  // rewrote them.
  bool saveGeometryCacheActions();

  // X-attributes by handler id, read from the stored set (none when the
  // element has no set or its set is damaged).
  bool hasXAttribute(OdUInt32 handlerId) const;
  std::vector<OdDgXAttributeEntry> getXAttributes(OdUInt32 handlerId) const;
  std::vector<OdDgXAttributeEntry> getAllXAttributes() const;
  // Adds one X-attribute (id 0: the next free id of the handler) and
  // answers the id it got. A damaged stored set is not overwritten:
  // OdError(eInvalidInput).
  OdUInt32 addXAttribute(OdUInt32 handlerId, OdUInt32 xAttributeId, const OdDgByteArray& data);
  // The same for an X-attribute object: its handler id, its X-attribute id
  // and the bytes its writeRawData gives.
  OdUInt32 addXAttribute(const OdDgXAttribute& xAttribute);
  // Removes every X-attribute of the handler; how many went.
  std::size_t removeXAttributes(OdUInt32 handlerId);
  // Replaces every X-attribute of the handlers in `removed` by `added`, in
  // their order and under the ids they carry (0 included, as files store
  // some kinds), in one step: the new set is built whole before it takes the stored one's
  // place, so a failure leaves the element as it was. A damaged stored set
  // is not overwritten: OdError(eInvalidInput).
  void replaceXAttributes(const std::vector<OdUInt32>& removed, const std::vector<OdDgXAttributeEntry>& added);
  // Replaces the data of the first X-attribute of the handler and id in
  // place (its place in the set and its flags kept); false, nothing
  // changed, when the element has none such.
  bool setXAttributeData(OdUInt32 handlerId, OdUInt32 xAttributeId, const OdDgByteArray& data);
  // The X-attributes as objects of their handler's class (a proxy that
  // keeps handler id and bytes where none is registered), in set order;
  // those of one handler only when `handlerId` is not 0. The classes come
  // with the DGN module: OdError(eNotInitializedYet) while it is not
  // running.
  std::vector<OdSmartPtr<OdDgXAttribute>> getXAttributeObjects(OdUInt32 handlerId = 0) const;
  // Write check; every X-attribute of the handler goes, then each object
  // of `list` (null entries skipped) is added under the handler with its
  // own X-attribute id (0: the next free one) and data.
  void setXAttributes(OdUInt32 handlerId, const std::vector<OdSmartPtr<OdDgXAttribute>>& list);

  // The element's item-type instances (DgItemTypes.h), built from its
  // X-attributes on first use.
  OdDgItemTypeCache& itemTypes();
  // Writes a built or changed item-type cache back into the X-attributes;
  // whatever writes the element's stored form (a file save, a copy of the
  // record, an undo image) calls it first. Nothing without a cache.
  void saveItemTypeInstances() const;
  // A class that keeps a model of its X-attributes in memory (the terrain
  // control element) writes its unsaved edits into them before an undo
  // image takes them, leaving the model as it is; and drops the model when
  // undo or an abort puts X-attributes back, to read it anew from them.
  virtual void storeModelForUndo() const {}
  virtual void forgetModelAfterUndo() {}

  // What the graphics system keeps of the element between updates: held
  // here for it, never owned (the graphics system clears it).
  OdGsCache* gsNode() const override { return m_caches ? m_caches->gsNode : nullptr; }
  void setGsNode(OdGsCache* node) override
  {
    if (node || m_caches)
      caches().gsNode = node;
  }

  // Transient reactors, in attachment order (duplicates allowed).
  void addReactor(OdDgElementReactor* reactor);
  // The first entry equal to it; nothing when absent.
  void removeReactor(OdDgElementReactor* reactor);
  // The first reactor of exactly that class, or null.
  OdDgElementReactor* findReactor(const OdRxClass* cls) const;
  const std::vector<OdDgElementReactorPtr>& getReactors() const { return m_reactors; }
  // Replaces the contents of `out` by the transient reactors, in order;
  // under the element's lock, as they are changed.
  void getReactors(std::vector<OdDgElementReactorPtr>& out) const;
  // Persistent reactors: ids of elements that hear this element's events.
  void addPersistentReactor(const OdDgElementId& id);
  void removePersistentReactor(const OdDgElementId& id);
  bool hasPersistentReactor(const OdDgElementId& id) const;
  const std::vector<OdDgElementId>& getPersistentReactors() const
  {
    static const std::vector<OdDgElementId> none;
    return m_rare ? m_rare->persistentReactors : none;
  }
  // Replaces the contents of `out` by the persistent reactor ids, in order;
  // only reads the element.
  void getPersistentReactors(std::vector<OdDgElementId>& out) const { out = getPersistentReactors(); }
  // Moves both reactor lists to `other`, leaving this element's empty.
  void moveReactorsTo(OdDgElement& other);
  // What this element does when it hears, as a persistent reactor, an
  // event of `sender`; nothing here.
  virtual void persistentEvent(const OdDgElement* sender, OdDgElementEvent event, bool erasing);

  // Extents cached from the element's content (models, shared cell
  // definitions) are no longer right; whoever draws them computes again.
  bool areExtentsStale() const { return m_extentsStale; }
  // The triangulated gradient fill kept for drawing (DgGradientFill.h).
  std::shared_ptr<OdDgGradientMeshCache> gradientCache() const
  {
    return m_caches ? m_caches->gradientCache : std::shared_ptr<OdDgGradientMeshCache>();
  }
  void setGradientCache(const std::shared_ptr<OdDgGradientMeshCache>& cache) { caches().gradientCache = cache; }
  void setExtentsStale(bool stale) { m_extentsStale = stale; }

  // Whether the element's kind keeps components (cells, text nodes,
  // complex chains and shapes, surfaces and solids, B-spline curves and
  // surfaces, shared cell definitions, raster headers, mesh headers) or its
  // header says it is complex.
  bool keepsComponents() const;
  // The components as an iterator (odDgCreateElementIterator); null for an
  // element that keeps none. The iterator walks this element's list, which
  // must stay unchanged while it is used: the resident list while the
  // element is in a database, else its pending members; a free element
  // with none pending that carries a stored element's list (a copy) walks
  // that list. A collection walks its members.
  virtual OdSmartPtr<OdDgElementIterator> newChildIterator(bool atBeginning = true, bool skipErased = true) const;
  // A new component of class `cls` in the element's database, owned by
  // this element and appended to its components; null without a database,
  // for an element that keeps no components, or for a class that is no
  // element class.
  OdDgElementPtr addNewChild(OdRxClass* cls);
  // Appends an existing element as a component, for the kinds that have no
  // add of their own (surfaces, solids, raster headers): a resident element
  // of this database becomes ours, a new one joins the database under us.
  // Outside a database a new element is held until this one joins a
  // database, which then takes it in under us (adoptPendingChildren), and
  // a resident one is listed by its id until then (the join takes it only
  // when it stands in the database this element joins). With `addId`
  // clear the element is made ours without being listed. No element does
  // nothing. OdError(eNotApplicable) for a kind that keeps no components
  // or for the element itself, eNotThatKindOfClass for a class this
  // element does not take, eWrongDatabase for another database's element,
  // eInvalidOwnerObject for a resident element another element owns.
  void appendChild(OdDgElement* child, bool addId = true);
  // Clones of the live components, each appended to `target` as its own;
  // `target`'s afterChildrenCopied runs at the end.
  void copyChildrenTo(OdDgElement& target) const;
  // Clones of the live graphic components, appended to `pieces`.
  void cloneChildrenInto(OdDgObjectArray& pieces) const;
  // For a free copy of `source` (odDgCopyOfElement): instead of the
  // source's list of ids it carries, it holds copies of the source's live
  // components (copyChildrenTo), so that moving, changing or adding the
  // copy never reaches the source's components. Nothing for a copy in a
  // database, one that holds members already (a kind that copied them
  // itself), one that carries no list. Below the depth limit of
  // component trees the carried list stays.
  void holdCopiesOfChildrenOf(const OdDgElement& source);
  // Run on the target of copyChildrenTo once every copy is in; nothing by
  // default.
  virtual void afterChildrenCopied() {}
  // Run when a component is about to be added (appendChild, addNewChild),
  // after the write check: kinds that keep their components' content
  // elsewhere hear of it here. Nothing by default.
  virtual void beforeChildAdded() {}
  // Takes the component out of the list its children are walked in (the
  // first entry equal to it; with `skipErased`, erased entries are passed
  // over): it is owned by nobody afterwards, unless it still waits to be
  // restored, and a held one leaves with its stub. Nothing for an id that
  // is no component.
  void removeChild(const OdDgElementId& id, bool skipErased = false);

  // The resident child list as an iterator (what newChildIterator walks
  // while the element is in a database).
  virtual OdSmartPtr<OdDgElementIterator> newFirstListIterator(bool atBeginning = true, bool skipErased = true) const;

  // Components of a complex element, in record order.
  const std::vector<OdDgElementId>& childIds() const { return m_children; }
  // The list the children are walked in: the resident list while the
  // element is in a database (its id has a database and a handle), else the
  // pending members; a free element with none pending that carries a
  // stored element's list (a copy) answers that list.
  const std::vector<OdDgElementId>& getChildIdArray() const
  {
    const bool resident = m_id.database() && m_id.getHandle() != 0;
    return !resident && !m_pendingChildren.empty() ? m_pendingChildren : m_children;
  }
  // Appends the id to the resident list without any check (the loader,
  // undo replay, the join).
  void appendResidentChildId(const OdDgElementId& id)
  {
    m_children.push_back(id);
    ++m_childGeneration;
    ++m_childAppends;
  }
  void appendChildId(const OdDgElementId& id) { appendResidentChildId(id); }
  // The loader's road for a component it met in the file: the stub the
  // database keeps for `handle` joins the resident list and names this
  // element as its owner. Null, nothing changed, outside a database, for
  // handle 0 or a handle the database has no stub for: a stub made up for
  // it would push the record that comes with that handle later onto
  // another one.
  OdDgElementStub* addChildStubByHandle(OdUInt64 handle);
  // Counts the changes of the child list: indexes over the children (the
  // tables' name and entry id indexes) know by it when to rebuild.
  OdUInt32 childListGeneration() const { return m_childGeneration; }
  // The changes that were not appends at the end. While it stays the same,
  // an index over the children need only take in the ones appended since:
  // a table filled one record at a time would otherwise be indexed anew
  // for each look-up between two additions.
  OdUInt32 childListRewrites() const { return m_childGeneration - m_childAppends; }
  void removeChildId(const OdDgElementId& id);
  // Whether the id is in the list the element's children are walked in (a
  // collection: its members): outside a database the members it holds.
  virtual bool hasChild(const OdDgElementId& id) const;
  // That list by index, in stored order with erased ids counted (a
  // collection: its members); OdError(eInvalidIndex) at or past the end.
  // Positions that pass over erased ids are childAt's.
  virtual OdUInt32 getFirstListCount() const { return static_cast<OdUInt32>(m_children.size()); }
  virtual OdDgElementId getFirstListItem(OdUInt32 index) const;
  // Whether an element of the class may be added as a child (addNewChild,
  // appendChild: eNotThatKindOfClass): any class here; collections
  // and dictionaries take only their own kinds.
  virtual bool acceptsChildClass(const OdRxClass* cls) const;
  // The membership rule of every child list: the walk starts on the first
  // id whatever it is and then steps over erased (and null) ids, so only
  // the first id counts while erased.
  static bool listHasChild(const std::vector<OdDgElementId>& ids, const OdDgElementId& id);
  // The elements below this one, each counted once at every depth (erased
  // ones and what lies below them passed over when asked). Components
  // still waiting to be restored are counted from their placeholders
  // without loading them (DgComplexTree.cpp).
  OdUInt32 countDescendants(bool skipErased) const;
  // The records an element stands for: 1 for a simple one, a complex one
  // with all its components (countElementsWithComponents).
  static OdUInt32 getElementCount(const OdDgElement& element);
  // The component list in an undo filer, for a database-resident element:
  // the count (32-bit), then each component. Any other filer, or an element
  // outside a database, writes and reads nothing. A count the filer cannot
  // hold is OdError(eInvalidInput), the list unchanged.
  void writeChildHandles(OdDgFiler* filer) const;
  void readChildHandles(OdDgFiler* filer);
  // Positions count the components in order, passing over erased ones when
  // asked. -1 / null / false when the position is not there.
  int indexOfChild(const OdDgElementId& id, bool skipErased) const;
  OdDgElementId childAt(int index, bool skipErased) const;
  bool removeChildAt(int index, bool skipErased);
  // Puts `id` at the position (the end when the position is past the
  // counted components); any other occurrence of it goes, so that it is
  // listed once.
  void insertChildAt(int index, const OdDgElementId& id, bool skipErased);
  // Replaces the component at the position; false when it is not there.
  // A component taken out (removeChildAt, replaceChildAt) is owned by
  // nobody; a held one leaves with its stub.
  bool replaceChildAt(int index, const OdDgElementId& id, bool skipErased);

private:
  // The list the position operations work on: the one the children are
  // walked in (getChildIdArray).
  std::vector<OdDgElementId>& childIdArrayInUse();
  void letChildGo(const OdDgElementId& id);

public:

protected:
  // A free element held as a pending member over a stub this element makes
  // and owns: the stub names the element (no handle, no owner, the
  // element's database) and its id joins the pending list. The element
  // itself keeps no id of it, as an id of its own means that it belongs to
  // a database. An element held already is not held twice: its id is
  // answered again.
  // With `list` clear the element is held but not listed.
  OdDgElementId holdPendingChild(OdDgElement* child, bool list = true);
  // The element an owned stub names; null for an id that is none of them.
  OdDgElement* heldPendingChild(const OdDgElementId& id) const;

public:
  // The held elements in the order of the pending list (ids left by a
  // hand-over name no held element and are passed over).
  std::vector<OdSmartPtr<OdDgElement>> heldChildren() const;

protected:
  // Takes the held element of an owned stub out: its id leaves the pending
  // list and the stub names nothing any more (erased, no element), but it
  // lives on with this element, so that an id somebody kept of it names no
  // freed memory. False for an id that is no owned stub.
  bool releasePendingChild(const OdDgElementId& id);
  // The ids of the owned stubs leave the pending list and the stubs are
  // freed (an element that lives on forgets them). The destructor does the
  // same through the stubs' own.
  void freeOwnedStubs();
  // The same for one owned stub; false for an id that is none of them.
  bool freeOwnedStub(const OdDgElementId& id);
  bool hasOwnedStubs() const { return m_rare && !m_rare->stubs.held.empty(); }
  // A held element has no id of its own, so its erase never reaches the
  // stub it is listed by: the stubs take the held elements' erased state
  // over, so that the walk and the membership tests read it as it is now.
  void refreshHeldErasedState() const;

private:
  // An owned stub taken out of the pending list and the owned ones; null
  // for an id that is none of them.
  std::unique_ptr<OdDgElementStub> takeOwnedStub(const OdDgElementId& id);

protected:

  friend struct OdDgElementBroadcaster;
  friend class OdDgItemTypeCache;
  // The answer of getLastModifiedTime for the records that keep no time:
  // throws OdError(eNotImplementedYet).
  double lastModifiedTimeNotKept() const;
  // The schema-bearing elements keep their record and continuation chunks
  // through one writer (ecschemas/DgSchemaStorage.h).
  friend class OdDgSchemaRecordWriter;
  friend void odDgMoveChildrenTo(OdDgElement& from, OdDgElement& to);
  // The record's own transformation and what it does after a successful
  // one. A record whose fields stay unread cannot move its geometry: the
  // base refuses with eNotApplicable rather than report a move it did not
  // make.
  virtual OdResult transformRecord(const OdGeMatrix3d& xform);
  virtual void afterTransformRecord(const OdGeMatrix3d& xform);
  // Takes the display block's range from the drawn geometry.
  void refreshStoredRange();
  // After the element took `xform`: the stored range maps along when the
  // calling thread's range-follows scope covers it, else is measured again.
  void followStoredRange(const OdGeMatrix3d& xform);
  // The drawn geometry as a stored range (low corner rounded down, sizes
  // rounded up); false when nothing is drawn or a corner lies beyond 9 *
  // 2^60 in absolute value.
  bool drawnStoredRange(OdInt64 lowAndSizes[6]) const;
  // Whether header flag 0x4000 (component of a complex element) belongs on
  // the record; false in `known` when the owner cannot tell (none, or not
  // loaded).
  bool complexComponentBit(bool& known) const;
  // The stored head of a record as written: word counts from the bytes,
  // and for graphic records the complex-component bit and the drawn range.
  void prepareHeadForWrite(OdDgByteArray& record) const;
  // The scale adaptation with the plane normal taken before the geometry
  // moved (null: the kind has none).
  void adaptToTransform(const OdGeMatrix3d& xform, const OdGeVector3d* normal);
  OdResult afterTransformScale(const OdGeMatrix3d& xform, const OdGeVector3d* normal);
  // A built geometry cache cell moves with the element, drawn meanwhile
  // with the element's line-style transform scale.
  void transformGeometryCacheCell(const OdGeMatrix3d& xform);
  // A change of units of a kind that scales its own fields: `scaleFields`
  // (the kind's coordinates and lengths times `factor`), then the sizes
  // kept beside them by the same factor (scaleProperties); a geometry
  // cache cell and the stored range follow.
  // eInvalidInput, nothing changed, for 0 or a factor that is not finite;
  // a refusal of `scaleFields` is answered as it is, nothing else changed.
  OdResult scaleOwnFields(double factor, const std::function<OdResult()>& scaleFields);
  // Rebuilds the record around own fields of another length: the head
  // stays, the linkage area follows the new fields unchanged
  // (DgBSplineSurfaceRecordBytes.cpp). eInvalidInput, nothing changed, when
  // the record would grow beyond what the writers keep to.
  OdResult replaceOwnFields(const std::vector<OdUInt8>& fields);
  // Rebuilds the record around own fields of another length placed at
  // `at` (odDgRebuildOwnFields): the header takes the new word counts, the
  // linkage store is read again from the rebuilt area (which then counts
  // as unchanged) and the element is marked modified. eInvalidInput,
  // nothing changed, when the record cannot hold them.
  OdResult rebuildOwnFields(std::size_t at, const std::vector<OdUInt8>& fields);
  // Own fields that follow the display header: written where they stand
  // when they keep the length the record holds for them and no linkage
  // changed (a change of units, a move of a vertex list), since the rebuild
  // would give the same bytes, word counts and linkage area at the cost of
  // a new record and a second read of every linkage; rebuilt otherwise.
  OdResult writeOwnFields(const std::vector<OdUInt8>& fields);
  // What follows any rebuild of the record bytes: the header bytes take the
  // display header, the linkage store is read again from the rebuilt area
  // and the element is marked modified.
  void ownFieldsRebuilt();
  // The simpler elements the element draws as; none in the base.
  virtual void subExplodeGeometry(OdDgObjectArray& pieces) const;
  // Re-reads the linkage store from the record's attribute area; the store
  // stays empty when the header's offsets do not describe one.
  void readLinkages();
  // Writes the display header back into the record bytes (once, at the
  // end, inside changeHeaderFields).
  void syncHeaderBytes();
  // After linkages of `id` were added (`added`) or removed: what the
  // element keeps of them (patterns, transparency, thickness, line-style
  // modifiers) is read from the store again or on next use (id 0: of every
  // id).
  void onLinkageChanged(OdUInt16 id, bool added);
  // The thickness the first thickness linkage holds (0 without one, or
  // when it is too short to hold a value), and whether the cached value
  // has moved away from it so that the linkages must be written again
  // (DgElementThickness.cpp).
  double storedThickness() const;
  // The transparency the first transparency linkage of the fill family
  // gives (DgFillFamily.cpp); 0x020000FF without one.
  OdUInt32 storedTransparency() const;
  bool isThicknessLinkageStale() const;
  // The thickness linkages of `store` replaced by one holding the cached
  // thickness, or by none when it is 0 within 1e-10.
  void putThicknessLinkage(OdDgLinkageMultimap& store) const;
  // Multiplies the thickness by `factor`, marked for its linkage when the
  // value changes.
  void scaleThickness(double factor);
  // The geometry cache actions as the element holds them (read on first
  // use), for classes that edit the list, and the version they are written
  // with.
  std::vector<OdRxObjectPtr>& heldGeometryCacheActions();
  bool areGeometryCacheActionsHeld() const { return m_caches && m_caches->geometryCacheActionsHeld; }
  OdUInt16 geometryCacheVersion();
  void setGeometryCacheVersion(OdUInt16 version);
  // Replaces the cache X-attributes by one holding the held actions (none
  // when there are no actions) and unmarks the actions, which stay held.
  void writeGeometryCacheActions();
  // A new element's empty list of actions, to be written with `version`.
  void startGeometryCacheActions(OdUInt16 version);
  // The head of a new element of a class: its type, slot as subtype where
  // the type has subtypes, and for graphic classes a display block on
  // level 64 (3D for slot 1 of the types chosen by dimension).
  void initNewRecord(int type, int column, bool graphic);

  // The members go in an order that leaves no gaps between them: every
  // element of a drawing carries them.
  OdDgElementId m_id;
  OdDgElementId m_ownerId;
  OdDgDatabase* m_keptDatabase = nullptr;
  OdDgElementHeader m_header;
  CDGDispHeader m_disp;
  OdDgLinkageMultimap m_linkages;
  bool m_linkagesChanged = false;
  // The pattern list's changed mark while the element keeps no cache of
  // its patterns (it has none): taken over by the cache once one is made.
  bool m_patternsChangedUncached = false;
  OdUInt16 m_recordFlags = OdDgRecordFlags::kNewRecord;
  OdUInt32 m_fillColor = 0;
  mutable OdDgElementId m_levelId;
  OdDgElementId m_modelId;
  double m_unitsFactor = 1.0;
  double m_scaleValue = 1.0;
  std::vector<OdDgElementReactorPtr> m_reactors;
  double m_thickness = 0.0;
  double m_lineStyleScale = 1.0;
  OdUInt32 m_transparency = 0x020000FF;
  OdUInt32 m_subtype = 0;
  // The thickness was given a value of its own since it was read: only
  // then is it written back into its linkage.
  bool m_thicknessChanged = false;
  bool m_lineStyleChanged = true;
  bool m_threeD = false;
  bool m_formUndecided = false;
  // Inside changeHeaderFields: header writes wait, and whether one is due.
  bool m_headerChangesHeld = false;
  bool m_headerSyncPending = false;
  bool m_extentsStale = false;
  // Read from a file (or taken over from a record that was): such a
  // record is stored with the head it was read with.
  bool m_fromFile = false;
  OdDgByteArray m_record;
  std::vector<OdDgElementId> m_children;
  // Members kept while the element stands outside the database (see
  // demoteResidentChildren).
  mutable std::vector<OdDgElementId> m_pendingChildren;
  // The stubs made for held free elements, and those of elements taken out
  // again (kept in the side part, as few elements ever hold any).
  struct OwnedStubs
  {
    std::vector<std::unique_ptr<OdDgElementStub>> held;
    std::vector<std::unique_ptr<OdDgElementStub>> released;
  };
  OdUInt32 m_childGeneration = 0;
  OdUInt32 m_childAppends = 0;
  // State that drawing and editing build on demand, kept apart so that the
  // many elements that never need it carry one pointer only.
  struct Caches
  {
    std::vector<OdDgSymbologyCacheEntry> symbologyStack;
    bool symbologyUsable = true;
    std::shared_ptr<OdDgGradientMeshCache> gradientCache;
    std::shared_ptr<OdDgItemTypeCache> itemTypes;
    std::shared_ptr<OdDgGradientFill> gradient;
    std::vector<OdDgHatchPatternEntry> patterns;
    bool patternsLoaded = false;
    bool patternsChanged = false;
    OdRxObjectPtr geometryCache;
    bool geometryCacheBuilt = false;
    OdGsCache* gsNode = nullptr;
    // The actions the cell is built from, once they were asked for.
    std::vector<OdRxObjectPtr> geometryCacheActions;
    bool geometryCacheActionsHeld = false;
    OdUInt16 geometryCacheVersion = 0;
    // The first line-style modification linkage's modifiers.
    OdGiDgLinetypeModifiers lineStyleModifiers;
    // Kept for callers (the plain-state accessors).
    OdInt32 customInt = 0;
    void* customPointer = nullptr;
    bool customFlag = true;
    OdUInt8 byteFlag2 = 0;
    std::shared_ptr<const OdString> sharedString;
    std::shared_ptr<const SharedTemplate> sharedTemplate;
  };
  std::unique_ptr<Caches> m_caches;
  Caches& caches()
  {
    if (!m_caches)
      m_caches.reset(new Caches());
    return *m_caches;
  }
  // What few elements ever have: persistent reactors, the undo
  // suspensions in progress, owned stubs, a scale factor other than 1 and
  // the undo record of the last whole image; made on first use.
  struct Rare
  {
    std::vector<OdDgElementId> persistentReactors;
    std::vector<OdUInt8> undoSuspendStack;
    // The X-attribute set in its stored form (a V7 element never has one).
    OdDgByteArray xattr;
    // The undo recorder of the erase in progress, for the sub-operation
    // that an overrule's default reaches.
    OdDgUndoRecorder* eraseUndo = nullptr;
    OwnedStubs stubs;
    double scaleFactor = 1.0;
    OdUInt32 undoRecordSerial = 0;
  };
  std::unique_ptr<Rare> m_rare;
  Rare& rare()
  {
    if (!m_rare)
      m_rare.reset(new Rare());
    return *m_rare;
  }
  // Takes `bytes` as the stored X-attribute set (leaving the old set in
  // `bytes`); an empty set makes no side part.
  void putXAttributeBytes(OdDgByteArray& bytes)
  {
    if (m_rare || !bytes.empty())
      rare().xattr.swap(bytes);
  }
  OdInt32 m_undoDepth = -1;
  OdInt32 m_transactionDepth = -1;
  // The database's top-level undo record (its serial) that the last whole
  // image outside transactions went into (0 until one did).
  OdUInt32 undoRecordSerial() const { return m_rare ? m_rare->undoRecordSerial : 0; }
  void setUndoRecordSerial(OdUInt32 serial)
  {
    if (m_rare || serial != 0)
      rare().undoRecordSerial = serial;
  }
  std::atomic<int> m_noUndo{0};
  bool m_graphicsChangedFlag = false;
};

// The units scale of graphic elements built outside a database (cells and
// their explosions carry it to their pieces). Setting reaches only a graphic
// element that is not in a database. Getting: 1.0 for a null or
// non-graphic element; the root model's UORs per working unit when the
// element has a root model that opens; else the element's own factor.
// Copying sets the target's factor to the source's answer when the target
// is not in a database.
void odDgSetElementScaleFactor(OdDgElement* element, double factor);
double odDgGetElementScaleFactor(const OdDgElement* element);
void odDgCopyElementScaleFactor(const OdDgElement* source, OdDgElement* target);
// Transforms a component of a complex element with the parent's line-style
// transform scale lent to it for the time of the transform; the component
// has its own back afterwards, also when the transform throws.
OdResult odDgTransformComponent(const OdDgElement& parent, OdDgElement& component, const OdGeMatrix3d& xform);

// The database's step of forwarding an operation: every model of its model
// list (erased ones passed over) gets the operation and hands it on to its
// loaded graphic elements. Nothing happens without a database or an
// operation.
void odDgForwardToChildren(OdDgDatabase* database, const std::function<void(OdDgElement*)>& operation);

// Classes without a type of their own that the loader picks by the record's
// graphic and complex flags when the type table has no class for a record.
// A proxy keeps the bytes no class interprets and writes them back as read.
// One whose record carries a geometry cache is drawn (and measured, and
// exploded) through the cache; one without draws nothing and sets no
// attributes. Their extents: the non-graphic ones keep the element base's
// answer; the graphic ones answer eInvalidExtents without a cache, else
// what drawing the cache covers.
#define DG_DECLARE_PROXY_MEMBERS(ClassName)                                                      \
  DG_DECLARE_ELEMENT_MEMBERS(ClassName);                                                         \
                                                                                                 \
public:                                                                                          \
  /* The bytes after the header (and display block) up to the linkages, */                       \
  /* as odDgProxyElementData hands them out. */                                                  \
  OdBinaryData getData() const;                                                                  \
  /* Replaces them by a copy of `count` bytes at `bytes` (an odd count is */                     \
  /* padded with one 0 byte: records hold whole words); the linkages */                          \
  /* stay. Write check; eInvalidInput, nothing changed, for null bytes */                        \
  /* with a count or a record beyond what the writers keep to. */                                \
  OdResult setData(const OdUInt8* bytes, OdUInt32 count);                                        \
  /* A new element of this class holding a copy of this one's record. */                         \
  OdDgElementPtr clone() const;                                                                  \
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;                         \
  bool subWorldDraw(OdGiWorldDraw* wd) const override

class OdDgProxyElement : public OdDgElement
{
  DG_DECLARE_PROXY_MEMBERS(OdDgProxyElement);

public:
  // The class of the element the proxy stands for, when one is known
  // (undo of a hand-over brings it back); null otherwise.
  OdRxClass* getOriginalClass() const { return m_originalClass.get(); }
  void setOriginalClass(OdRxClass* cls) { m_originalClass = cls; }

private:
  OdSmartPtr<OdRxClass> m_originalClass;
};
class OdDgComplexProxyElement : public OdDgElement
{
  DG_DECLARE_PROXY_MEMBERS(OdDgComplexProxyElement);

public:
  // The components, through newChildIterator.
  OdSmartPtr<OdDgElementIterator> createIterator(bool atBeginning = true, bool skipErased = true) const;
};

class CDGModel;
class OdGeMatrix3d;
class OdGePoint2d;
class OdGeVector2d;
struct UnitDefinition;
struct OdDgStorageUnitDefinition;

// One model: its header stream and its two element lists. The model's own
// fields are read afresh from the header by every getter; a setter changes
// a copy of the record and stores the header back only when its bytes
// change (models/DgModelClass.cpp).
class OdDgModel : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgModel);

public:
  double getLastModifiedTime() const override { return lastModifiedTimeNotKept(); }
  // The name string linkage (key 1) of the header; the name given apart
  // (storage scan, table) when the header has none. A model without a full
  // header (new, or not loaded yet) keeps the name apart only.
  OdString getName() const;
  // OdError(eNotApplicable) for a read-only model with a header.
  void setName(const OdString& name);
  OdString getDescription() const;
  void setDescription(const OdString& text);
  // 0 design, 1 sheet, 3 when flag bit 10 is set.
  int getType() const;
  void setType(int type);
  OdUInt16 getTableValue() const;
  void setTableValue(OdUInt16 value);
  // What only the model's table entry stores: a flag and the data after
  // the entry's texts, carried from the read to the save unchanged.
  bool getTableFlag3() const { return m_tableFlag3; }
  void setTableFlag3(bool on);
  const ModelTableExtraData& getTableExtra() const { return m_tableExtra; }
  void setTableExtra(const ModelTableExtraData& extra);
  // Takes the fields of `record` that the model table gives a model:
  // with a header all of them through the setters (without their
  // read-only check), without one (a model being loaded) the name and the
  // description apart, and the table's own fields. The header read later
  // keeps a name or description it does not carry itself.
  void takeTableFields(const CDGModel& record);
  double getTimeStamp() const;
  // The range the model's header stores, in design resolution units (low,
  // then high corner); a model that never had a range stores the widest
  // inverted one.
  void getStoredRange(OdGePoint3d& low, OdGePoint3d& high) const;
  // Stores it, each coordinate rounded to whole units (clamped to the
  // stored range of values).
  void setStoredRange(const OdGePoint3d& low, const OdGePoint3d& high);
  void setTimeStamp(double time);
  // The double a model made from a cell of a V7 cell library stores, which
  // says when its contents were last stamped: the time stamp (0.0 when
  // unknown).
  double getStoredDouble() const { return getTimeStamp(); }
  void setStoredDouble(double value) { setTimeStamp(value); }

  // Units. The setters refuse a zero, negative or unusable numerator,
  // denominator or UORs per storage unit, and an empty label, with
  // OdError(eInvalidInput), nothing changed.
  UnitDefinition getMasterUnit() const;
  void setMasterUnit(const UnitDefinition& def);
  UnitDefinition getSubUnit() const;
  void setSubUnit(const UnitDefinition& def);
  int getMasterUnitCode() const;
  int getSubUnitCode() const;
  void setMasterUnitCode(int code);
  void setSubUnitCode(int code);
  OdDgStorageUnitDefinition getStorageUnit() const;
  void setStorageUnit(const OdDgStorageUnitDefinition& def);
  // The unit kind of the model's distances: 0 design resolution units
  // (UORs), 1 storage, 2 metres, 3 master, 4 sub units. The header stream
  // does not keep it: a loaded model works in UORs. Changing it rescales
  // the model with its elements by the factor between the kinds
  // (models/DgModelWorkingUnits.cpp); a kind outside 0 to 4 is
  // eInvalidInput, nothing changed.
  int getWorkingUnitKind() const { return m_workingUnitKind; }
  OdResult setWorkingUnitKind(int kind);
  // When set, a model working in master units moves its content against
  // its global origin: by -origin on the switch to master units or when
  // the switch is set, back when it is cleared or the model leaves master
  // units, and by the difference when the origin changes.
  bool getMoveContentWithOrigin() const { return m_moveContentWithOrigin; }
  void setMoveContentWithOrigin(bool on);
  bool getExtraFlag() const { return m_extraFlag; }
  void setExtraFlag(bool on);
  // The size that B-rep bodies of the model are measured against. The
  // stored header does not give it: new and loaded models hold 0, which
  // its users take as the default size 4294967295. The setter checks write
  // access; a negative or non-finite size is eInvalidInput, nothing changed.
  double getSolidSize() const { return m_solidSize; }
  void setSolidSize(double size);
  // The level order by its own name (getLevelOrder below).
  std::vector<OdInt32>& levelOrder() { return m_levelOrder; }
  const std::vector<OdInt32>& levelOrder() const { return m_levelOrder; }
  // Objects callers leave with the model, handed out by reference; the
  // model releases them last first when it goes.
  OdDgObjectArray& getObjectArray() { return m_objectArray; }
  const OdDgObjectArray& getObjectArray() const { return m_objectArray; }
  ~OdDgModel() override
  {
    // Last first: an object may lean on one left before it.
    while (!m_objectArray.empty())
      m_objectArray.pop_back();
  }
  // A value of the host's, kept in memory with the model and handed out.
  OdUInt64 getUserValue() const { return m_userValue; }
  void setUserValue(OdUInt64 value);
  // The value a host may keep in the database's header, reached through
  // the model: 0, and nothing stored, without a database.
  OdInt32 getHeaderValue() const;
  void setHeaderValue(OdInt32 value);
  double getUnitConversionFactor(int from, int to) const;
  double convertUORsToWorkingUnits(double x) const;
  double convertWorkingUnitsToUORs(double x) const;
  OdGePoint3d convertUORsToWorkingUnits(const OdGePoint3d& p) const;
  OdGePoint3d convertWorkingUnitsToUORs(const OdGePoint3d& p) const;
  OdGePoint2d convertUORsToWorkingUnits(const OdGePoint2d& p) const;
  OdGePoint2d convertWorkingUnitsToUORs(const OdGePoint2d& p) const;
  OdGeVector2d convertUORsToWorkingUnits(const OdGeVector2d& v) const;
  OdGeVector2d convertWorkingUnitsToUORs(const OdGeVector2d& v) const;
  OdGeVector3d convertUORsToWorkingUnits(const OdGeVector3d& v) const;
  OdGeVector3d convertWorkingUnitsToUORs(const OdGeVector3d& v) const;
  // The annotation scale of the model's sheet definition (every model has
  // one); the setter keeps only values above 1e-10 and tells the reactors
  // as the line style scale does.
  double getAnnotationScale() const;
  void setAnnotationScale(double scale);
  // The scale value the model keeps: the same annotation scale, under the
  // name the texts ask it by.
  double getModelScaleValue() const { return getAnnotationScale(); }
  // Rescales the model by a units factor: with `withElements` its elements
  // (each transformed by the scaling), always the views of the database
  // that show it, its global origin, base point and sheet distances. A
  // factor of 1 changes nothing; 0 or one that is not finite is
  // eInvalidInput, nothing changed (models/DgModelClass.cpp).
  OdResult applyUnitScale(bool withElements, double factor);
  // The units mode of the unit-scale passes: the unit kind the model's
  // coordinates are in (0 design units, what files store and a read keeps).
  // Switching answers the factor from the kind before to `mode`, stores
  // `mode` and rescales the model's own data (not its elements) when the
  // factor is not 1. A mode outside 0 to 4 answers 1, nothing changed.
  double switchUnitsMode(int mode);
  // Set only while a switch to master units (kind or mode 3) rescales the
  // model.
  bool isUnitChangeInProgress() const { return m_unitChangeInProgress; }
  // The first view group of the database that shows this model; without
  // one, with `create` the view group table makes the model's own group,
  // else null. Null outside a database.
  OdDgElementId getViewGroup(bool create = false) const;
  // A distance kept in UORs, given in working units; eInvalidInput for a
  // negative one.
  double getUorDistance() const;
  void setUorDistance(double distance);

  // Positions and symbology.
  OdGePoint3d getGlobalOrigin() const;
  void setGlobalOrigin(const OdGePoint3d& origin);
  OdGePoint3d getSecondPoint() const;
  void setSecondPoint(const OdGePoint3d& point);
  OdUInt16 getAcsType() const;
  void setAcsType(OdUInt16 type);
  OdGePoint3d getAcsOrigin() const;
  void setAcsOrigin(const OdGePoint3d& origin);
  // The file keeps the upper-left 3x3 of the rotation; the rest is identity.
  OdGeMatrix3d getAcsRotation() const;
  void setAcsRotation(const OdGeMatrix3d& rotation);
  // The ACS element by its stored handle; null outside a database.
  OdDgElementId getAcsElementId() const;
  void setAcsElementId(const OdDgElementId& id);
  OdUInt16 getInfoWord2() const;
  void setInfoWord2(OdUInt16 value);
  OdUInt32 getDefaultLineStyle() const;
  void setDefaultLineStyle(OdUInt32 entryId);
  OdUInt32 getDefaultWeight() const;
  void setDefaultWeight(OdUInt32 weight);
  OdUInt32 getDefaultColor() const;
  void setDefaultColor(OdUInt32 color);
  double getLineStyleScale() const;
  // Flags bit 5, flags bit 13 and the line style scale. A real change (of
  // more than 1e-10 for the scale) tells the model's reactors that are
  // OdDgModelReactor (models/DgModelReactor.h).
  void setLineStyleScaleIsAnnotationScale(bool on);
  void setLineStyleScaleTimesAnnotationScale(bool on);
  void setLineStyleScale(double scale);
  // The model's own colour with flag bit 4, else entry 255 of the
  // database's palette; the setter leaves bit 4 alone.
  OdUInt32 getBackgroundColor() const;
  void setBackgroundColor(OdUInt32 color);
  // The same colour written into `color`; eOk.
  OdResult getBackgroundColorChecked(OdUInt32& color) const;

  // Plain values, stored and handed out.
  OdInt32 getInfoLong3() const;
  void setInfoLong3(OdInt32 value);
  // The low four bits of a 16-bit field; the setter keeps the others.
  OdUInt8 getInfoNibble() const;
  void setInfoNibble(OdUInt8 value);
  double getInfoDouble1() const;
  void setInfoDouble1(double value);
  double getInfoDouble3() const;
  void setInfoDouble3(double value);
  double getInfoDouble5() const;
  void setInfoDouble5(double value);
  OdGePoint2d getInfoPoint2d() const;
  void setInfoPoint2d(const OdGePoint2d& point);

  // Flags: bit 0 three-dimensional, bit 2 read-only, bit 4 own background;
  // bits 5 and 13 (line style scale rules) are read only here.
  bool getFlagBit0() const { return getFlagBit(0); }
  void setFlagBit0(bool on) { setFlagBit(0, on); }
  bool getFlagBit1() const { return getFlagBit(1); }
  void setFlagBit1(bool on) { setFlagBit(1, on); }
  bool isReadOnly() const { return getFlagBit(2); }
  void setReadOnly(bool on) { setFlagBit(2, on); }
  bool getFlagBit3() const { return getFlagBit(3); }
  void setFlagBit3(bool on) { setFlagBit(3, on); }
  bool getFlagBit4() const { return getFlagBit(4); }
  void setFlagBit4(bool on) { setFlagBit(4, on); }
  bool getFlagBit5() const { return getFlagBit(5); }
  bool getFlagBit6() const { return getFlagBit(6); }
  void setFlagBit6(bool on) { setFlagBit(6, on); }
  bool getFlagBit7() const { return getFlagBit(7); }
  void setFlagBit7(bool on) { setFlagBit(7, on); }
  bool getFlagBit12() const { return getFlagBit(12); }
  void setFlagBit12(bool on) { setFlagBit(12, on); }
  bool getFlagBit13() const { return getFlagBit(13); }
  // Second flags: four booleans in bits 0-3, a 2-bit value in bits 4-5.
  bool getFlags2Bit(int bit) const;
  void setFlags2Bit(int bit, bool on);
  bool getFlags2Bit0() const { return getFlags2Bit(0); }
  void setFlags2Bit0(bool on) { setFlags2Bit(0, on); }
  bool getFlags2Bit1() const { return getFlags2Bit(1); }
  void setFlags2Bit1(bool on) { setFlags2Bit(1, on); }
  bool getFlags2Bit2() const { return getFlags2Bit(2); }
  void setFlags2Bit2(bool on) { setFlags2Bit(2, on); }
  bool getFlags2Bit3() const { return getFlags2Bit(3); }
  void setFlags2Bit3(bool on) { setFlags2Bit(3, on); }
  OdUInt8 getFlags2Value() const;
  void setFlags2Value(OdUInt8 value);

  // The record as the header holds it (a copy): the name given apart where
  // the header has none, the defaults of a new model without a full header.
  CDGModel fields() const;

  // The model's forms of the header flag 0x0800: its read-only flag.
  bool getHeaderFlag0800() const { return isReadOnly(); }
  void setHeaderFlag0800(bool on) { setReadOnly(on); }

  // The undo filer form of the model: its record's filer form (fields, unit
  // kind, linkages; models/DgModelRecord.h), then whether it had its header.
  // An undo image keeps it, and putting the image back takes it again.
  void preWriteFields(OdDgFiler* filer) const override;
  void postReadFields(OdDgFiler* filer) override;
  void takeUndoStateFrom(const OdDgElement& scratch) override;
  // Takes that form back from `filer`: a model in a database is opened for
  // write first (which records the state it had); one outside any that is
  // not open for write is OdError(eNotOpenForWrite). Every linkage of the
  // header goes with the header it replaces. eOk.
  OdResult restoreFromUndo(OdDgFiler* filer);

  // Takes over another model's header, its name and unit state: what a
  // copy of the model in the same or another database starts from. Entry
  // id, element lists and owner stay this model's.
  void copyModelFieldsFrom(const OdDgModel& other);

  OdUInt32 getEntryId() const { return m_number; }
  void setEntryId(OdUInt32 number) { m_number = number; }
  // The model header ("Dgn~Mh") in its inflated form.
  const OdDgByteArray& headerData() const { return m_headerData; }
  // Keeps the header and takes the model's name from it: the name string
  // linkage (id 0x56D2, key 1) of the header's linkage area.
  void setHeaderData(const OdDgByteArray& data);

  std::vector<OdDgElementId>& graphicElementIds() { return m_graphic; }
  std::vector<OdDgElementId>& controlElementIds() { return m_control; }
  const std::vector<OdDgElementId>& graphicElementIds() const { return m_graphic; }
  const std::vector<OdDgElementId>& controlElementIds() const { return m_control; }
  // The lengths of the lists, erased elements included.
  OdUInt32 getGraphicElementCount() const { return static_cast<OdUInt32>(m_graphic.size()); }
  OdUInt32 getControlElementCount() const { return static_cast<OdUInt32>(m_control.size()); }
  // Walks over the lists as they stand (models/DgModelLists.h); the walk
  // holds the model.
  OdSmartPtr<OdDgElementIterator> createGraphicElementsIterator(bool atBeginning = true, bool skipErased = true) const;
  OdSmartPtr<OdDgElementIterator> createControlElementsIterator(bool atBeginning = true, bool skipErased = true) const;
  // Takes an id out of both lists (a record that could not be restored).
  void removeElementId(const OdDgElementId& id);
  // The view groups and named views that show the model, in the order
  // they were listed (models/DgModelViewLists.cpp). A model collects them
  // when it joins its database or a file loads it; the view tables and
  // views keep them in step as groups and named views come and as views
  // change their model.
  const std::vector<OdDgElementId>& viewGroupIds() const { return m_viewGroupIds; }
  const std::vector<OdDgElementId>& namedViewIds() const { return m_namedViewIds; }
  // With `check`, OdError(eInvalidInput) for a group that shows another
  // model. An id listed already is not listed again.
  void addViewGroupId(const OdDgElementId& id, bool check);
  // OdError(eInvalidInput) for a view that shows another model; an id
  // listed already is not listed again.
  void addNamedViewId(const OdDgElementId& id);
  // The first equal id goes; an id not listed changes nothing.
  void removeViewGroupId(const OdDgElementId& id);
  void removeNamedViewId(const OdDgElementId& id);
  OdSmartPtr<OdDgElementIterator> createViewGroupIterator(bool atBeginning = true, bool skipErased = true) const;
  OdSmartPtr<OdDgElementIterator> createNamedViewIterator(bool atBeginning = true, bool skipErased = true) const;
  // Fits the views of the model's first view group to the model; nothing
  // without one. Later groups are left as they are.
  void applyFirstViewGroupSetting();
  // The model in its database: with `withElements` every listed element
  // (not one still waiting for its record) takes the model as its own
  // again; then the view groups and named views of the database that show
  // the model are listed. 0.
  int setLevelFromModel(bool withElements);
  // The element's step, then the model's with `children` as
  // `withElements` (loading runs it for every model).
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;
  // A list of numbers handed out and tested only: complete when empty or
  // when every entry i (from 0) has entry + i >= its length, in unsigned
  // 32-bit arithmetic.
  const std::vector<OdInt32>& getLevelOrder() const { return m_levelOrder; }
  void setLevelOrder(const std::vector<OdInt32>& order) { m_levelOrder = order; }
  bool isLevelOrderComplete() const;
  // Every element of `sourceModel` copied into this model, placed by
  // `placement` (models/DgModelCopy.h); false for a null source or one in
  // no database.
  bool copyModelContent(const OdDgModel* sourceModel, const OdGeMatrix3d& placement, int cloneMode);
  // Copies the source model's graphic then control elements into
  // `destinationOwner` (this model or another owner of its database) and
  // adapts each copy: with `rescaleLineStyles` a copied line style kept in
  // master units (units type 1, flag bit 0) has its definition scaled by the
  // unit ratio; a copy in a model whose scale ratio is not 1 takes it into
  // its line style scale (curves, shared cell references, multilines; once);
  // a 3D cell with a B-rep body takes the size ratio (in a model, with the
  // destination's unit as its units factor; elsewhere size ratio / unit
  // ratio and 1); a copied attachment's scale takes the ratio of the two
  // models' factors from its scale's unit kind to their working units, and
  // within one database the element its first dependency names becomes that
  // element's copy; a graphic copy takes the other dimension when the models
  // differ (its kind's conversion hands it the copy's identity); copies that
  // end up owned by this model are transformed by `placement`. `adaptAll`
  // adapts copies outside models too. False, nothing copied, for a source
  // that is null or in no database. With `groupName` only the members of
  // the source's first named group of that name are copied (none for a
  // group without members); every element when it has no such group.
  // Errors of the clone pass on; copies made by then stay.
  bool copyContentFrom(OdDgElement* destinationOwner, const OdDgModel* sourceModel, const OdString& groupName,
                       const OdGeMatrix3d& placement, int cloneMode, double scale, bool rescaleLineStyles,
                       bool adaptAll, OdDgIdMapping& idMapping, OdDgModelContentCopies& copies);
  // Turns what a reference attachment of this model shows into elements of
  // the model (models/DgReferenceMerge.cpp): the referenced model's content
  // copied where the attachment shows it, with its level settings, colours
  // mapped onto the host palette with `mapColors`, the level mask of the
  // view `viewId`, and its transparency. An attachment whose model cannot
  // be found leaves the pieces it draws, in a cell named after its file
  // with `keepAsCell`. False for an attachment that this model does not
  // own or a model outside a database; OdError(eNotThatKindOfClass) with
  // `useClipBoundary`, as no attachment here computes its clip boundary.
  bool mergeReferenceAttachment(OdDgElement* attachment, const OdDgElementId& viewId, int cloneMode, bool mapColors,
                                bool useClipBoundary, bool keepAsCell);
  // Adding elements and erasing the model (models/DgModelOperations.h).
  OdDgElementId addElement(OdDgElement* element);
  OdResult subErase(bool erasing) override;
  OdResult subTransformBy(const OdGeMatrix3d& xform) override;
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  // Every graphic element already loaded gets the operation and passes it
  // on; ids still waiting for restoration are not opened for it.
  void forwardToChildren(const std::function<void(OdDgElement*)>& operation) override;
  // The box around the model's graphic elements and the reference and
  // unframed raster attachments among its control elements
  // (models/DgModelExtents.cpp); eOk, with the box left empty (low 1e20,
  // high -1e20), also for a model that shows nothing.
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  // The same box, replaced by the box of the view's clip element when the
  // view clips to one (its volume switch on) and that box is valid.
  OdResult subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const override;
  // The sheet boundary corners added to `extents` (an invalid box is
  // replaced by the first); eInvalidExtents when the box is still invalid.
  OdResult getSheetBoundaryExtents(OdGeExtents3d& extents) const;
  // Without drawing data, whether the model leaves out of its drawing and
  // its extents the reference attachments that the layout set-up gave views
  // of their own (on by default; kept in memory only).
  bool getExcludeLayoutReferences() const { return m_excludeLayoutReferences; }
  void setExcludeLayoutReferences(bool on) { m_excludeLayoutReferences = on; }
  // Set when the model's elements change (added, erased, unerased).
  bool isContentChanged() const { return m_contentChanged; }
  void setContentChanged(bool changed) { m_contentChanged = changed; }

  // Draws the model's elements in display order (models/DgModelDraw.cpp).
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  // What the overrides above do, defined by the models kind (models/), which
  // the element base reaches through its hooks (elements/DgElementHooks.h):
  // without the kind a model draws, measures and erases as an element.
  OdResult kindErase(bool erasing);
  // Transforming a model transforms its content, not its own points: every
  // live graphic element, then every live control element but a raster
  // attachment that has a frame (the frame moves it). eOk.
  OdResult kindTransformBy(const OdGeMatrix3d& xform);
  OdUInt32 kindSetAttributes(OdGiSubEntityTraits* traits) const;
  OdResult kindGeomExtents(OdGeExtents3d& extents) const;
  OdResult kindGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const;
  bool kindWorldDraw(OdGiWorldDraw* wd) const;
  // The OdDgModelSheetDraw that shows a sheet model's sheet: null until the
  // first drawing of the sheet on screen makes it, outside the saved file.
  OdDgElementId getSheetDrawId() const { return m_sheetDrawId; }
  // The display order is worked out again at the next drawing. A change of
  // the element lists is seen without this; a change of priorities is not.
  void setDisplayArrayDirty();
  struct DisplayCache;
  // Runs the pen table the drawing context prints with over the model's
  // elements (graphic elements with their children, then control
  // elements); `applied` is set when the table asks for its own display
  // order. Nothing without a pen table; OdError(eNotThatKindOfClass) for a
  // table of another class.
  void applyPlotStyle(const OdGiCommonDraw* draw, const OdGiAuxDataForDgDatabase* auxData, bool& applied) const;
  // Reorders the drawing of a two-dimensional model (models/DgDisplayOrder.cpp):
  // kind 3 brings `ids` to the front, 0 sends them to the back, 1 brings
  // them in front of `referenceIds`, 2 sends them behind those. The ids move
  // in the graphic list and their priorities shift by one common amount.
  // False (nothing changed) for no ids of this model or another kind.
  bool changeDisplayOrder(const std::vector<OdDgElementId>& ids, const std::vector<OdDgElementId>& referenceIds,
                          int kind);
  // The outlines of the elements that clip a view of the model, kept until
  // either element changes (models/DgViewClipCache.h).
  bool getViewClipBoundaries(const OdGeMatrix3d& transform, const OdDgElementId& boundaryId,
                             const OdDgElementId& maskId, std::vector<OdGePoint3d>& boundaryPoints,
                             std::vector<OdGePoint3d>& maskPoints, double deviation, int& clipKind) const;
  void forgetViewClipElements() const;

private:
  // The four reorderings that changeDisplayOrder runs once it has checked
  // the model for write access (models/DgDisplayOrder.cpp).
  bool bringToFront(const std::vector<OdDgElementId>& ids);
  bool sendToBack(const std::vector<OdDgElementId>& ids);
  bool bringInFrontOf(const std::vector<OdDgElementId>& ids, const std::vector<OdDgElementId>& referenceIds);
  bool sendBehind(const std::vector<OdDgElementId>& ids, const std::vector<OdDgElementId>& referenceIds);
  bool getFlagBit(int bit) const;
  void setFlagBit(int bit, bool on);
  // Runs `f` on a copy of the record and stores the header back when `f`
  // answers true and the bytes differ.
  template <class F> void change(F f);
  // Moves the content and the views that show the model by `delta`
  // (models/DgModelWorkingUnits.cpp).
  void moveContent(const OdGeVector3d& delta);
  // Stores the unit kind and rescales by the factor between the kinds.
  OdResult switchWorkingUnitKind(int kind);
  // The sheet drawable, made when missing (or gone with its database's
  // contents). OdError(eNotInitializedYet) while its class is not
  // registered.
  OdDgElementId sheetDrawElement() const;

  OdString m_name;
  OdString m_description;
  bool m_tableFlag3 = false;
  ModelTableExtraData m_tableExtra;
  // The name the stored header gives, parsed on the first request after the
  // header changed: attachments look models up by name on every drawing.
  // The flag is atomic because drawing threads ask too.
  mutable OdString m_headerName;
  mutable std::atomic<bool> m_headerNameKnown{false};
  OdUInt32 m_number = 0;
  int m_workingUnitKind = 0;
  bool m_moveContentWithOrigin = false;
  bool m_extraFlag = false;
  double m_solidSize = 0.0;
  OdUInt64 m_userValue = 0;
  OdDgObjectArray m_objectArray;
  OdDgByteArray m_headerData;
  // The header's flags word as last parsed, with bit 32 set while it holds
  // one: every element added asks whether the model is read-only, and a
  // parse of the whole header each time makes loading quadratic. Atomic
  // because drawing threads ask too.
  struct FlagsCache
  {
    std::atomic<OdUInt64> word{0};
    FlagsCache() = default;
    FlagsCache(const FlagsCache& other) : word(other.word.load(std::memory_order_relaxed)) {}
    FlagsCache& operator=(const FlagsCache& other)
    {
      word.store(other.word.load(std::memory_order_relaxed), std::memory_order_relaxed);
      return *this;
    }
  };
  mutable FlagsCache m_flags;
  // The storage and master units as last parsed from the header, with the
  // working unit kind they were read under; null until asked for after a
  // change of the header. Line styles ask for them for every element drawn.
  // A snapshot never changes once made, so copies of the model may share it,
  // and drawing threads swap it atomically.
  struct UnitsSnapshot;
  std::shared_ptr<const UnitsSnapshot> units() const;
  void forgetUnits() const;
  mutable std::shared_ptr<const UnitsSnapshot> m_units;
  std::vector<OdDgElementId> m_graphic;
  std::vector<OdDgElementId> m_control;
  std::vector<OdDgElementId> m_viewGroupIds;
  std::vector<OdDgElementId> m_namedViewIds;
  std::vector<OdInt32> m_levelOrder;
  bool m_contentChanged = false;
  bool m_excludeLayoutReferences = true;
  bool m_unitChangeInProgress = false;
  mutable std::shared_ptr<DisplayCache> m_display;
  mutable OdDgElementId m_sheetDrawId;
};
typedef OdSmartPtr<OdDgModel> OdDgModelPtr;

// After an element was erased or unerased: a model owner has changed
// content and stale extents, a shared cell definition stale extents. An
// empty or unopenable id does nothing.
void odDgInvalidateOwnerExtents(const OdDgElementId& ownerId);

// Whether an element is drawn at all, before any view decides: not with an
// uncomputed range, the invisible bit, or element class 5 or 6. Elements
// without a display block are drawn.
bool odDgIsElementDisplayed(const OdDgElement& element);

// The level record for drawing the element. An id that opens to anything
// but a level record counts as no level: null, and drawing goes on.
OdDgElementPtr odDgLevelForDraw(const OdDgElement& element);
// Visits the level records of a level table in their order, erased ones
// and those that do not open left out, each with its entry number, until
// the visitor answers false.
void odDgForEachLevelRecord(const OdDgElementId& tableId,
                            const std::function<bool(const OdDgElementId&, OdUInt32)>& visit);

// The closed boundary loops of an element in its own plane, the face a
// body is built from: each loop's points in order, the first not repeated
// at the end, three at least. `deviation` is the chord deviation for
// curved boundaries; 0 or less lets the element take a 500th of its
// extents' diagonal (1e-6 without extents), which the members of a cell
// then share. `nesting` counts the cells entered: loops are looked for
// eight cells deep at most.
struct OdDgPlanarFaceData
{
  double deviation = 0.0;
  unsigned nesting = 0;
  OdArray<OdGePoint3dArray> loops;
};

// The base of every graphic element: symbology and display settings, each
// setter optionally passed on to the components of a complex element. A
// setter answers the element's own result (a refusal is reported, and the
// components are still visited).
class OdDgGraphicsElement : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgGraphicsElement);

public:
  enum Class
  {
    kClassPrimary = 0,
    kClassPatternComponent = 1,
    kClassConstruction = 2,
    kClassDimension = 3,
    kClassPrimaryRule = 4,
    kClassLinearPatterned = 5,
    kClassConstructionRule = 6
  };

  using OdDgElement::setColorIndex;
  using OdDgElement::setElementClass;
  using OdDgElement::setGroupValue;
  using OdDgElement::setLineStyleEntryId;
  using OdDgElement::setLineWeight;
  using OdDgElement::setLevelEntryId;
  using OdDgElement::setLevelId;
  using OdDgElement::setFillColor;
  using OdDgElement::setTransparency;
  // The element-level forms by kind number stay reachable.
  using OdDgElement::intersectWith;

  // The annotation scale rules elements draw by (symbology/DgDrawUtilities.cpp).
  // The annotation scale to draw `element` with: the scale of the drawing
  // data (the context's when it differs from the chain's, even when the
  // context has none); 1 for an element outside a model, without drawing
  // data, with annotation scaling off, or for a scale that counts as zero.
  // OdError(eNotThatKindOfClass) when the root model id opens to no model.
  static double getDrawAnnotationScale(const OdDgElement* element, const OdGiCommonDraw* context);
  // An annotative dimension, text or text node of a model that does not
  // switch annotation off (model flag bit 12).
  static bool hasAnnotationFlag(const OdDgElement* element);
  // Whether the element's own annotation scale differs (by more than 1e-10,
  // zero scales counting as 1) from the drawing's: annotative texts, text
  // nodes, annotation cells, shared cell references, dimensions and tables.
  static bool usesAnnotationScale(const OdDgElement* element, const OdGiCommonDraw* context);
  // The first owner up the chain that holds a graphics node (never the
  // element itself); the null id when there is none. OdError
  // (eNotThatKindOfClass) for an owner that opens to no element
  // (elements/DgTopOwner.cpp).
  static OdDgElementId getTopOwnerId(const OdDgElement* element);

  // The operations every graphic element shares, virtual in this order
  // (the kinds answer their own where they keep a value elsewhere, as texts
  // keep a colour in their attributes). The getters read the display
  // block; setters with `children` pass the value on to every graphic
  // component.
  virtual OdUInt32 getColorIndex() const { return OdDgElement::getColorIndex(); }
  virtual OdResult setColorIndex(OdUInt32 color, bool children);
  // Colours as red, green and blue (red in bits 0-7) through the colour
  // table of the element's database (DgElementColors.cpp). getColor
  // resolves a by-level colour through the element's level;
  // OdError(eNotApplicable) without a database or for an index the
  // database does not know. The setters need a database
  // (OdError(eOwnerNotSet)) and store the palette index of the value, else
  // an extended colour of the database.
  virtual OdUInt32 getColor() const;
  virtual OdResult setColor(OdUInt32 rgb, bool children);
  // A DGN index, by-level or by-cell colour keeps its index; a true or
  // colour-book colour goes through its red, green and blue.
  virtual OdResult setColor(const OdDgCmColor& color, bool children);
  virtual OdUInt32 getGroupValue() const { return OdDgElement::getGroupValue(); }
  virtual OdResult setGroupValue(OdUInt32 value, bool children);
  virtual OdUInt32 getElementClass() const { return OdDgElement::getElementClass(); }
  virtual OdResult setElementClass(OdUInt32 cls, bool children);
  // The level by entry id, record or name, keeping the levels' element
  // usage counts (DgLevelUsage.cpp). A non-zero entry id that no level of
  // the database has changes nothing.
  virtual OdUInt32 getLevelEntryId() const { return OdDgElement::getLevelEntryId(); }
  virtual void setLevelEntryId(OdUInt32 entryId, bool notify);
  virtual OdDgElementId getLevelId() const { return OdDgElement::getLevelId(); }
  // Table records, tables, view groups and colour tables keep their level.
  // The components that draw take the same level.
  virtual void setLevelId(const OdDgElementId& id, bool notify);
  virtual OdInt32 getLineStyleEntryId() const { return OdDgElement::getLineStyleEntryId(); }
  virtual OdResult setLineStyleEntryId(OdInt32 style, bool children);
  // The line-style table record of the element's line-style entry id
  // (erased ones not counted); null without a database or such a record.
  virtual OdDgElementId getLineStyleId() const;
  // A null id stores entry id 0; another id must open as a line style
  // record (OdError(eNotThatKindOfClass) otherwise), whose entry id is
  // stored, and passed on to the components with `children`.
  virtual OdResult setLineStyleId(const OdDgElementId& id, bool children);
  virtual OdInt32 getLineWeight() const { return OdDgElement::getLineWeight(); }
  virtual OdResult setLineWeight(OdInt32 weight, bool children);
  virtual double getThickness() const { return OdDgElement::getThickness(); }
  virtual void setThickness(double thickness, bool children);
  virtual bool isMaterialSupported() const;
  // The material record the element names (by handle or by name); null for
  // kinds without materials, outside a database or for none.
  virtual OdDgElementId getMaterial() const;
  // False (nothing changed, no write check) for kinds without materials.
  virtual bool setMaterial(const OdDgElementId& material);
  // The material of that name in the database's material table; a name no
  // material has clears the material. False as above.
  virtual bool setMaterial(const OdString& name, bool flag);
  virtual bool hasFill() const { return getFillType() != 0; }
  virtual OdUInt32 getFillType() const { return OdDgElement::getFillType(); }
  // Write check, then the fill of that type (DgFillFamily.cpp).
  virtual OdResult setFillType(OdUInt32 type);
  virtual OdUInt32 getFillColor() const { return isFillSupported() ? OdDgElement::getFillColor() : 0; }
  // The default gradient for kinds without fill.
  virtual OdDgGradientFill getGradientFill() const;
  // False (nothing changed) for an element that takes no fill. With
  // `enable` the fill becomes a colour fill of that colour, without it the
  // element has no fill and keeps its colour.
  virtual bool setFillColor(OdUInt32 color, bool enable);
  // False (nothing changed) for kinds without fill; with `enable` the fill
  // becomes that gradient, without it the element has no fill.
  virtual bool setGradientFill(const OdDgGradientFill& gradient, bool enable);
  // A closed element's attached linkage is its first hatch pattern; null
  // for an element that is not closed or has none.
  virtual const OdDgHatchPatternEntry* getClosedElementLinkage() const;
  // For a closed element: every pattern goes, then `linkage` (when not
  // null) is attached and the linkages are rewritten. False, nothing
  // changed and no write check, for an element that is not closed.
  virtual bool setClosedElementLinkage(const OdDgHatchPatternEntry* linkage);
  // The value after the group value; 0 outside -10,000,000..10,000,000.
  virtual OdInt32 getDisplayHeaderValue() const;
  virtual OdResult setDisplayHeaderValue(OdInt32 value);
  // Adds the element's closed boundary loops to `data` (shapes, complex
  // shapes, ellipses, and the members of cells); false when the element
  // has none.
  virtual bool buildPlanarFaceData(OdDgPlanarFaceData& data) const;
  // The invisible flag goes to the class's visibility overrules first
  // (DgGraphicsElementPE.h); with `children` every graphic component gets
  // the public setter, so that its own overrules take part.
  virtual bool getInvisibleFlag() const;
  virtual OdResult setInvisibleFlag(bool invisible, bool children);
  // Bit 11 of the properties word (1 without a display block).
  virtual bool get3dFlag() const { return displayHeader().getPropertyBit(11); }
  // Bits 12 to 15 of the properties word, stored and read only; without a
  // display block bit 14 reads 1, the others 0, and setting changes nothing
  // (eNotApplicable). Setters check write access.
  virtual bool getPropertyBit12() const { return displayHeader().getPropertyBit(12); }
  virtual OdResult setPropertyBit12(bool on) { return setStoredPropertyBit(12, on); }
  virtual bool getPropertyBit13() const { return displayHeader().getPropertyBit(13); }
  virtual OdResult setPropertyBit13(bool on) { return setStoredPropertyBit(13, on); }
  virtual bool getPropertyBit14() const { return displayHeader().getPropertyBit(14); }
  virtual OdResult setPropertyBit14(bool on) { return setStoredPropertyBit(14, on); }
  virtual bool getPropertyBit15() const { return displayHeader().getPropertyBit(15); }
  virtual OdResult setPropertyBit15(bool on) { return setStoredPropertyBit(15, on); }
  virtual OdResult setTransparency(OdUInt32 value, bool children);
  // Intersections with another element, offered to the class's geometry
  // overrules first; the element's own answer comes from the class's
  // OdDgElementIntersectionPE (eNotImplementedYet without one), which gets
  // every argument unchanged.
  virtual OdResult intersectWith(const OdDgElement* other, OdDgIntersect kind, OdGePoint3dArray& points,
                         OdGiSelectionMarker thisMarker = 0, OdGiSelectionMarker otherMarker = 0) const;
  virtual OdResult intersectWith(const OdDgElement* other, OdDgIntersect kind, const OdGePlane& projection,
                         OdGePoint3dArray& points, OdGiSelectionMarker thisMarker = 0,
                         OdGiSelectionMarker otherMarker = 0) const;
  virtual OdResult subIntersectWith(const OdDgElement* other, OdDgIntersect kind, OdGePoint3dArray& points,
                                    OdGiSelectionMarker thisMarker, OdGiSelectionMarker otherMarker) const;
  virtual OdResult subIntersectWith(const OdDgElement* other, OdDgIntersect kind, const OdGePlane& projection,
                                    OdGePoint3dArray& points, OdGiSelectionMarker thisMarker,
                                    OdGiSelectionMarker otherMarker) const;
  // A hook for the class's properties overrules; the element itself does
  // nothing there.
  virtual void propertiesOverruleHook();
  virtual void subPropertiesOverruleHook() {}
  // Bit 7 of the properties word; false, and nothing to set, without a
  // display block.
  virtual bool subGetInvisibleFlag() const { return displayHeader().getPropertyBit(7); }
  virtual OdResult subSetInvisibleFlag(bool invisible, bool children);

  // Cells, shapes, complex shapes, ellipses, multilines and extended
  // graphics take a fill, and B-spline curves while they are closed.
  bool isFillSupported() const;
  // Cells, shapes, complex shapes, ellipses and closed B-spline curves.
  bool isClosedElement() const;
  // False (nothing changed) for an element that takes no fill; otherwise
  // the fill becomes that gradient.
  bool setGradientFill(const OdDgGradientFill& gradient);
  // Kinds that take hatch patterns (the closed ones, cells and B-spline
  // curves); setting one pattern replaces them all. False (nothing
  // changed) for other kinds.
  bool isPatternSupported() const;
  bool setHatchPattern(const OdDgHatchPatternEntry& pattern);
  // Adds a linkage object as the record stores it (its own header flags
  // and id, sized and zero-filled for its data, OdDgAttributeLinkage::
  // storedForm) after the other linkages of its id; the record's
  // linkages count as changed, so that the linkage is written with
  // it, and what the element keeps of the id's linkages is read again
  // (`notify` asks for no more). `primaryId` 0 asks for the header-only
  // form, which only an object without user data has. Write check;
  // eInvalidInput for no object, a form it does not have, or data no
  // header can hold.
  OdResult addLinkage(OdUInt16 primaryId, const OdDgAttributeLinkage* linkage, bool notify);

  // Bit 0x0080 of the properties word and the properties hook, offered to
  // the visibility and properties overrules first (DgGraphicsElementPE.h).
  bool getPropertyBit7() const;
  OdResult setPropertyBit7(bool on, bool children);
  void propertiesHook();
  // False without a display block.
  virtual bool subGetPropertyBit7() const;
  virtual OdResult subSetPropertyBit7(bool on, bool children);
  virtual void subPropertiesHook() {}
  // OdError(eNoDatabase) outside a database, eKeyNotFound for no such level.
  void setLevelByName(const OdString& name, bool notify);
  // The active level, colour, line style and weight of the database's
  // header; with `children` also for every graphic component.
  void setDatabaseDefaults(OdDgDatabase* database, bool children) override;
  // Takes the colour, line style, weight and level of `other` through this
  // element's own setters, in that order. When `other` draws with a line
  // style of its own (no standard code 0 to 7) and is a curve or a shared
  // cell reference, its line-style scale and modifiers follow, which this
  // element keeps when it is a curve.
  void setSymbologyFrom(const OdDgGraphicsElement& other);
  // Takes over the database binding of `other` as a copy does (an element
  // of another database refuses with OdError(eAlreadyInDb), since the entry
  // ids below name entries of the other's tables; one already of that
  // database has nothing to take), then, when both have a display block,
  // its colour, level entry (the level usage told), line style and weight
  // through this element's own setters, in that order. The flag is the
  // copy flag callers pass on; this element's own properties only change.
  void setPropertiesFrom(const OdDgGraphicsElement& other, bool copyFlag);

  // The element's symbology as drawing traits (elements/DgGraphicsElementDraw.cpp):
  // level as layer, colour, fill colour, transparency, material, weight,
  // line style with its scale and modifiers and thickness, through the
  // drawing context's resolution; while a plot is generated with a print
  // style, through that style. Bit 0x10 of the answer marks an element not
  // to be drawn (its traits are set all the same), 0x100 a standard line
  // style on a curve that the host draws itself.
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  // The extents in one view: eInvalidExtents, with `extents` untouched,
  // where the element does not show in the view; else what the graphics
  // system keeps for the element when it keeps extents, else the extents
  // of its drawing in that view. Extents inverted on an axis (a drawing
  // that leaves nothing there) are eInvalidExtents.
  OdResult subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const override;
  // The extents of the element's drawing into an extents calculator
  // (drawnExtents); eInvalidExtents, with the inverted box written out,
  // when the drawing leaves nothing. A drawing that asks for its own
  // extents gets the stored range (OdDgElement::subGetGeomExtents, the
  // element's range accessor).
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;

protected:
  // The deviation `data` asks for, or the element's own when it asks for
  // none (written back, so that the members of a cell share it).
  double planarFaceDeviation(OdDgPlanarFaceData& data) const;
  // Adds one loop of points (a last point repeating the first dropped);
  // false, nothing added, for fewer than three points.
  static bool addPlanarFaceLoop(OdDgPlanarFaceData& data, OdGePoint3dArray points);
  // The element's own level alone, its components left as they are;
  // false when it keeps its level or the level is not taken.
  bool setOwnLevelId(const OdDgElementId& id);

private:
  // The element drawn into an extents calculator over a context of its own
  // database; with `inView`, `view` (it must open to a view) is current.
  OdResult drawnExtents(bool inView, const OdDgElementId& view, OdGeExtents3d& extents) const;
  OdResult setStoredPropertyBit(int bit, bool on);
  // The line-style modifiers last handed to drawing traits: the traits
  // keep only a pointer, so the element keeps them alive.
  mutable std::shared_ptr<OdGiDgLinetypeModifiers> m_traitsModifiers;
  // Runs `set` on every graphic component below this element.
  void passOn(const std::function<void(OdDgGraphicsElement&)>& set);
};

// The graphic proxies are graphic elements: symbology, level and display
// settings reach them as they reach every graphic element.
class OdDgProxyGraphicsElement : public OdDgGraphicsElement
{
  DG_DECLARE_PROXY_MEMBERS(OdDgProxyGraphicsElement);

public:
  // As OdDgProxyElement's.
  OdRxClass* getOriginalClass() const { return m_originalClass.get(); }
  void setOriginalClass(OdRxClass* cls) { m_originalClass = cls; }
  // eInvalidExtents also while the database is still loading: the cache
  // is built in the units of the element's model, not known before.
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  OdResult subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const override;

private:
  OdSmartPtr<OdRxClass> m_originalClass;
};
class OdDgComplexProxyGraphicsElement : public OdDgGraphicsElement
{
  DG_DECLARE_PROXY_MEMBERS(OdDgComplexProxyGraphicsElement);

public:
  OdSmartPtr<OdDgElementIterator> createIterator(bool atBeginning = true, bool skipErased = true) const;
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  OdResult subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const override;
};
#undef DG_DECLARE_PROXY_MEMBERS

// Application data: a 16-bit signature naming the kind of data, then the
// data bytes, both in the record's fixed part.
class OdDgApplicationData : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgApplicationData);

public:
  OdDgApplicationData();
  virtual OdUInt16 getSignature() const;
  virtual void setSignature(OdUInt16 signature);
  // The bytes after the signature up to the linkages.
  OdDgByteArray getData() const;
  // Replaces the data; the linkages stay behind it. eInvalidInput (and
  // nothing changed) for data the record's word counts cannot hold.
  OdResult setData(const OdDgByteArray& data);

protected:
  // Rebuilds the fixed part from a signature and data.
  OdResult rebuild(OdUInt16 signature, const OdDgByteArray& data);
};

// The element id path: application data that answers signature 0x56E6
// whatever its record says; the stored signature is written back as it was
// and cannot be set.
class OdDgElementIdPath : public OdDgApplicationData
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgElementIdPath);

public:
  static constexpr OdUInt16 kSignature = 0x56E6;
  OdDgElementIdPath();
  OdUInt16 getSignature() const override { return kSignature; }
  void setSignature(OdUInt16) override {}

  // The path is the id list of the first entry of the element's first path
  // dependency linkage (0x56D0). Indexes outside the list read 0 and
  // change nothing; values are handed out by their low 32 bits.
  OdUInt32 getCount() const;
  OdUInt32 getAt(OdUInt32 index) const;
  void setAt(OdUInt64 value, OdUInt32 index);
  void removeAt(OdUInt32 index);
  // Appends to the path; an element without a path linkage gets one.
  void append(OdUInt64 value);

private:
  bool pathValues(std::vector<OdUInt64>& ids) const;
  void storePath(const std::vector<OdUInt64>& ids);
};

// The print style a plot is generated with: the values a print style puts
// in place of an element's symbology, its fill switch and its text
// substitution. The print-style drawing context hands it out; elements
// printed through it pass it to their traits as their plot style name.
class OdDgInternalPlotStyle : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgInternalPlotStyle);

public:
  // Not an element of the type table, so its registration may also hand
  // the class an application-name-change function, as the other services'
  // classes do; it is registered as the first form otherwise.
  static void rxInit(AppNameChangeFuncPtr pAppNameChangeCallback);
  // Nothing in use; a style that is used for screening alone prints full.
  OdDgInternalPlotStyle()
  {
    m_data.setScreening(100);
    m_data.setHasScreeningOverride(false);
  }

  const OdDgPlotStyleData& getPlotStyleData() const { return m_data; }
  OdDgPlotStyleData& plotStyleData() { return m_data; }
  void setPlotStyleData(const OdDgPlotStyleData& data) { m_data = data; }
  // Printed areas are filled.
  bool getFillFlag() const { return m_data.getFillFlag(); }
  void setFillFlag(bool on) { m_data.setFillFlag(on); }
  bool hasTextOverride() const { return m_data.hasTextOverride(); }
  OdString getTextOverride() const { return m_data.getTextOverride(); }
  void setTextOverride(const OdString& text) { m_data.setTextOverride(text); }
  void clearTextOverride() { m_data.clearTextOverride(); }

  // Each override is a value and a use flag. A value setter stores the
  // value and puts it in use; a use setter stores the flag alone; a value
  // getter answers whatever the flag.
  virtual OdDgPlotStyleColor getColor() const { return m_data.getColor(); }
  virtual void setColor(const OdDgPlotStyleColor& color) { m_data.setColor(color); }
  virtual OdDgPlotStyleWeight getWeight() const { return m_data.getOverride8Value(); }
  virtual void setWeight(const OdDgPlotStyleWeight& weight) { m_data.setOverride8Value(weight); }
  virtual OdDgPlotStyleLineStyle getLineStyle() const { return m_data.getOverride9Value(); }
  virtual void setLineStyle(const OdDgPlotStyleLineStyle& style) { m_data.setOverride9Value(style); }
  virtual OdUInt8 getScreening() const { return m_data.getScreening(); }
  virtual void setScreening(OdUInt8 percent) { m_data.setScreening(percent); }
  virtual OdInt32 getFillStyle() const { return m_data.getFillStyle(); }
  virtual void setFillStyle(OdInt32 style) { m_data.setFillStyle(style); }
  virtual OdInt32 getEndStyle() const { return m_data.getEndStyle(); }
  virtual void setEndStyle(OdInt32 style) { m_data.setEndStyle(style); }
  virtual OdInt32 getJoinStyle() const { return m_data.getJoinStyle(); }
  virtual void setJoinStyle(OdInt32 style) { m_data.setJoinStyle(style); }
  virtual OdString getText() const { return m_data.getTextOverride(); }
  virtual void setText(const OdString& text) { m_data.setTextOverride(text); }
  // The printed width; in use it wins over the weight.
  virtual OdDgPsWeightWidth getLineWidth() const { return m_lineWidth; }
  virtual void setLineWidth(const OdDgPsWeightWidth& width)
  {
    m_lineWidth = width;
    m_useLineWidth = true;
  }
  virtual bool getUseLineWidth() const { return m_useLineWidth; }
  virtual void setUseLineWidth(bool on) { m_useLineWidth = on; }
  virtual bool getUseText() const { return m_data.hasTextOverride(); }
  virtual void setUseText(bool on) { m_data.setHasTextOverride(on); }
  // None of the nine overrides in use.
  virtual bool isEmpty() const
  {
    return !getUseColor() && !getUseWeight() && !getUseLineStyle() && !getUseScreening() && !getUseFillStyle() &&
           !getUseEndStyle() && !getUseJoinStyle() && !getUseText() && !getUseLineWidth();
  }
  virtual bool getUseColor() const { return m_data.hasColorOverride(); }
  virtual void setUseColor(bool on) { m_data.setHasColorOverride(on); }
  virtual bool getUseWeight() const { return m_data.hasOverride8(); }
  virtual void setUseWeight(bool on) { m_data.setHasOverride8(on); }
  virtual bool getUseLineStyle() const { return m_data.hasOverride9(); }
  virtual void setUseLineStyle(bool on) { m_data.setHasOverride9(on); }
  virtual bool getUseScreening() const { return m_data.hasScreeningOverride(); }
  virtual void setUseScreening(bool on) { m_data.setHasScreeningOverride(on); }
  virtual bool getUseFillStyle() const { return m_data.hasFillStyleOverride(); }
  virtual void setUseFillStyle(bool on) { m_data.setHasFillStyleOverride(on); }
  virtual bool getUseEndStyle() const { return m_data.hasEndStyleOverride(); }
  virtual void setUseEndStyle(bool on) { m_data.setHasEndStyleOverride(on); }
  virtual bool getUseJoinStyle() const { return m_data.hasJoinStyleOverride(); }
  virtual void setUseJoinStyle(bool on) { m_data.setHasJoinStyleOverride(on); }
  virtual bool isInternalPlotStyle() const { return true; }
  // How the printed colour is to be taken: 0 as it is, 2 in grey (the
  // print-style context's colour mode 2 asks it of element colours).
  OdInt16 getColorPolicy() const { return m_colorPolicy; }
  void setColorPolicy(OdInt16 policy) { m_colorPolicy = policy; }

private:
  OdDgPlotStyleData m_data;
  OdDgPsWeightWidth m_lineWidth;
  bool m_useLineWidth = false;
  OdInt16 m_colorPolicy = 0;
};
