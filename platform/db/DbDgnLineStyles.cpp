// DGN line-style objects: their records, filing and class registration.

#include "OdDbDgnLineStyles.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "OdDbAuditInfo.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdError.h"

// Implements the DGN line-style objects: a definition that names a top component, and the
// compound, stroke pattern, internal, point and symbol components. Each public object forwards to
// a record that it holds through its root class, after asserting read or write access in its
// accessors. Filing goes level by level from the root record down, and FiledLevel runs one field
// list per level for both reading and writing. The run-time classes come from a single table that
// the macros expand; they must be registered before objects are created, parents ahead of
// children.
const OdChar* const kOdDbLSAppName = L"AcDgnLS";

namespace
{
// Every class level's DWG fields open with this version word.
const OdInt16 kLevelVersion = 1;
// The length of a component id in bytes. It is also the filed length, so changing it changes the
// data format.
const std::size_t kIdSize = 16;

// The least number of data bits one list entry takes, so that a count read
// from the data is refused before the list grows when the data cannot hold
// that many entries.
const OdUInt64 kCompoundEntryBits = 2;    // BD offset (the reference is in the handle stream)
// 5 x 1 + 3 x 2 + 2 x 2 = 15.
const OdUInt64 kStrokeBits = 15;          // 5 B, 3 BD, 2 BS
// 6 x 1 + 3 x 2 + 3 x 2 + 2 = 20. The symbol reference adds nothing here, as handles lie in their
// own stream.
const OdUInt64 kPlacementBits = 20;       // 6 B, 3 BS, 3 BD, BL

// Reads a list's count and refuses one that the remaining data cannot hold. A count of 1000
// strokes needs at least 15000 bits; with 8000 left it throws before any memory is taken. A count
// of 0 passes.
OdUInt32 checkedCount(OdDbDwgFiler* pFiler, OdUInt64 bitsEach)
{
  const OdInt32 n = pFiler->rdInt32();
  if (n < 0)
    throw OdError(eDwgObjectImproperlyRead, OdString("negative count of line-style entries"));
  // The product is formed in 64 bits, where the largest 32-bit count times 20 cannot overflow.
  if (OdUInt64(n) * bitsEach > pFiler->bitsRemaining())
    throw OdError(eEndOfFile, OdString("line-style entries beyond the data"));
  return OdUInt32(n);
}

// An empty list has no valid index, so 0 is refused as well.
void checkIndex(OdUInt32 index, std::size_t count)
{
  if (index >= count)
    throw OdError(eOutOfRange);
}

// The return type is that of list[index], a reference into the list, which lets setOffsetAt assign
// through it.
template <class List>
auto entryAt(List& list, OdUInt32 index) -> decltype(list[index])
{
  checkIndex(index, list.size());
  return list[index];
}

// Entries behind the erased one move down by one index. In an owning list the erased entry is
// destroyed, so pointers to it become invalid.
template <class List>
void eraseAt(List& list, OdUInt32 index)
{
  checkIndex(index, list.size());
  list.erase(list.begin() + index);
}

// A list that cannot grow for want of memory reports it the platform's way.
template <class F>
auto growing(F&& grow) -> decltype(grow())
{
  try
  {
    return grow();
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
}

// Lists hand out pointers to their entries, which must outlive growth of the
// list: each entry is allocated on its own.
template <class T>
using EntryList = std::vector<std::unique_ptr<T>>;

// Sets the list to n entries: the first ones stay, new ones take the
// defaults, surplus ones go.
template <class T>
void setSize(EntryList<T>& list, OdUInt32 n)
{
  // The surplus goes first; the loop below then only has to add.
  if (list.size() > n)
    list.resize(n);
  growing([&] {
    list.reserve(n);
    while (list.size() < n)
      list.push_back(std::make_unique<T>());
  });
}

// Used for lists that store their entries by value; growth may move those entries, so pointers to
// them must not be kept.
template <class T>
void setSize(std::vector<T>& list, OdUInt32 n)
{
  growing([&] { list.resize(n); });
}
} // namespace

// ---------------------------------------------------------------------------
// Filing: each record names its DWG fields once, in one list that a reader
// and a writer both walk, so that reading can never drift from writing.

namespace
{
// The plain case, for lists of values. The overloads below are more specialised and win for owning
// lists, so a field list gets the entry itself in both cases.
template <class T>
T& entryOf(T& entry)
{
  return entry;
}

// An entry of an owning list is seen with the list's constness, so that a
// writer cannot change what it files.
template <class T>
T& entryOf(std::unique_ptr<T>& pEntry)
{
  return *pEntry;
}

// unique_ptr does not pass its own constness on to what it points at, so this overload adds it.
template <class T>
const T& entryOf(const std::unique_ptr<T>& pEntry)
{
  return *pEntry;
}

// Takes each field from the filer, in list order.
class LevelReader
{
public:
  // The filer is borrowed and must outlive the reader.
  explicit LevelReader(OdDbDwgFiler* pFiler) : m_pFiler(pFiler) {}

  void flag(bool& value) { value = m_pFiler->rdBool(); }
  // Wider members keep their 16-bit filed value as it was stored.
  template <class T>
  void int16(T& value)
  {
    // The filed value is signed, so a wider signed member receives it with its sign extended: -1
    // stays -1.
    value = T(m_pFiler->rdInt16());
  }
  void int32(OdInt32& value) { value = m_pFiler->rdInt32(); }
  void real(double& value) { value = m_pFiler->rdDouble(); }
  void text(OdString& value) { value = m_pFiler->rdString(); }
  void hardPointer(OdDbObjectId& value) { value = m_pFiler->rdHardPointerId(); }
  // Taking the array by reference fixes its length at compile time; a buffer of any other size
  // does not compile.
  void id(OdUInt8 (&bytes)[kIdSize]) { m_pFiler->rdBytes(bytes, kIdSize); }

  // A count, then each entry's fields; the count is checked against the
  // data left before the list grows.
  template <class List, class F>
  void list(List& entries, OdUInt64 bitsEach, F&& eachEntry)
  {
    // An object that is read again keeps its first entries, and their fields are overwritten
    // below.
    setSize(entries, checkedCount(m_pFiler, bitsEach));
    for (auto& e : entries)
      eachEntry(entryOf(e));
  }

private:
  OdDbDwgFiler* m_pFiler;
};

// Puts each field to the filer, in the same list order.
class LevelWriter
{
public:
  explicit LevelWriter(OdDbDwgFiler* pFiler) : m_pFiler(pFiler) {}

  void flag(bool value) { m_pFiler->wrBool(value); }
  template <class T>
  void int16(T value)
  {
    // A 32-bit member must lie between -32768 and 32767 to read back the same: 40000 would return
    // as -25536.
    m_pFiler->wrInt16(OdInt16(value));
  }
  void int32(OdInt32 value) { m_pFiler->wrInt32(value); }
  void real(double value) { m_pFiler->wrDouble(value); }
  void text(const OdString& value) { m_pFiler->wrString(value); }
  void hardPointer(const OdDbObjectId& value) { m_pFiler->wrHardPointerId(value); }
  void id(const OdUInt8 (&bytes)[kIdSize]) { m_pFiler->wrBytes(bytes, kIdSize); }

  // The entry size means nothing to a writer. The parameter keeps the call the same as the
  // reader's, so one field list compiles with both.
  template <class List, class F>
  void list(const List& entries, OdUInt64, F&& eachEntry)
  {
    // Filed with the same 32-bit call that checkedCount reads back.
    m_pFiler->wrInt32(OdInt32(entries.size()));
    for (const auto& e : entries)
      eachEntry(entryOf(e));
  }

private:
  OdDbDwgFiler* m_pFiler;
};

// A record's own level, filed after its parent's: the version word, then the
// fields that TRecord::fileFields(record, filer) lists. The list is a template
// over the record's constness, so that writing sees the record as const and
// reading may change it.
template <class TRecord, class TParent>
class FiledLevel : public TParent
{
public:
  OdResult readDwgLevel(OdDbDwgFiler* pFiler) override
  {
    // The parent's level comes first in the data. When it fails, the filer does not stand at this
    // level's version word, so reading stops here.
    const OdResult res = TParent::readDwgLevel(pFiler);
    if (res != eOk)
      return res;
    // A level stored by another version is not read at all: the object
    // stays a proxy that keeps its data.
    if (pFiler->rdInt16() != kLevelVersion)
      return eMakeMeProxy;
    LevelReader reader(pFiler);
    // The derived record supplies the field list, and the cast is valid because TRecord is the
    // class that inherits from this level. Exceptions from the list or the filer pass through.
    TRecord::fileFields(static_cast<TRecord&>(*this), reader);
    return eOk;
  }

  // The mirror of readDwgLevel: an internal component thus files the component level, the stroke
  // pattern level and its own, each opened by its version word.
  void writeDwgLevel(OdDbDwgFiler* pFiler) const override
  {
    TParent::writeDwgLevel(pFiler);
    pFiler->wrInt16(kLevelVersion);
    LevelWriter writer(pFiler);
    TRecord::fileFields(static_cast<const TRecord&>(*this), writer);
  }
};
} // namespace

// ---------------------------------------------------------------------------
// Records

class OdDbLSObjectImpl : public OdDbObjectImpl
{
public:
  // The record's DWG part after its parent's; the root part holds nothing.
  virtual OdResult readDwgLevel(OdDbDwgFiler*) { return eOk; }
  // This does nothing either, so that the recursion through the parents ends here.
  virtual void writeDwgLevel(OdDbDwgFiler*) const {}
  // The objects have no place in DXF: the public object answers before a
  // record would be asked.
  virtual OdResult readDxfLevel(OdDbDxfFiler*) { throw OdError(eNotImplementedYet); }
  virtual void writeDxfLevel(OdDbDxfFiler*) const { throw OdError(eNotImplementedYet); }

  // Erases the object that failed to load, if it is in a database and not erased yet. Without the
  // wish to erase, or without a public object, the base record's handling applies.
  void onReadFailure(bool eraseObject) override
  {
    OdDbObject* pObj = objectOf();
    if (!eraseObject || !pObj)
    {
      OdDbObjectImpl::onReadFailure(eraseObject);
      return;
    }
    // Only an object of a database can be erased; one that is not in any
    // is the caller's to throw away.
    if (pObj->database() && !pObj->isErased())
      pObj->erase(true);
  }

  // Points at the 16 id bytes inside the record, or is null for a record without an id. The
  // definition and component records override it.
  virtual OdUInt8* idBytes() { return nullptr; }
  // The DXF record name of the object's class, known whether or not the
  // class is registered.
  virtual const OdChar* recordName() const { return L""; }
};

// The definition is the entry point of a line style: it carries the name, scale and options, and
// refers to the component that draws it.
class OdDbLSDefinitionImpl : public FiledLevel<OdDbLSDefinitionImpl, OdDbLSObjectImpl>
{
public:
  const OdChar* recordName() const override { return L"LSDEFINITION"; }
  double scale = 0.0;
  double unitsScale = 1.0;
  // Held in 32 bits but filed in 16, see fileFields.
  OdInt32 unitsType = 0;
  bool styleOption7 = false;
  OdInt32 reserved = 0;
  bool styleFlag1 = false;
  bool styleOption3 = false;
  bool fileStyle = false;
  bool styleOption5 = false;
  // Filed as a hard pointer, which also keeps the component from being purged while the definition
  // refers to it.
  OdDbObjectId topComponent;
  OdString name;
  OdUInt8 componentId[kIdSize] = {};

  // The order of these calls is the data format. Moving, adding or dropping one makes existing
  // data unreadable unless the level's version word changes with it. TSelf is const when writing,
  // so a field cannot be altered by being filed.
  template <class TSelf, class TFiler>
  static void fileFields(TSelf& r, TFiler& f)
  {
    f.real(r.scale);
    f.real(r.unitsScale);
    f.int16(r.unitsType);
    f.flag(r.styleOption7);
    f.int32(r.reserved);
    f.flag(r.styleFlag1);
    f.flag(r.styleOption3);
    f.flag(r.fileStyle);
    f.flag(r.styleOption5);
    f.hardPointer(r.topComponent);
    f.text(r.name);
    f.id(r.componentId);
  }

  OdUInt8* idBytes() override { return componentId; }
};

// The level that every kind of component shares: its type number, description and id. It has no
// record name of its own, since it is filed just as part of a concrete component.
class OdDbLSComponentImpl : public FiledLevel<OdDbLSComponentImpl, OdDbLSObjectImpl>
{
public:
  OdInt32 componentType = 0;
  OdString description;
  OdUInt8 componentId[kIdSize] = {};

  template <class TSelf, class TFiler>
  static void fileFields(TSelf& r, TFiler& f)
  {
    f.int16(r.componentType);
    f.text(r.description);
    f.id(r.componentId);
  }

  OdResult readDwgLevel(OdDbDwgFiler* pFiler) override
  {
    // A recovering read takes damaged component fields as a result, for the
    // object to be reported and dropped; any other read lets the error go on.
    try
    {
      // The qualified name calls the inherited implementation directly; an unqualified call would
      // come back to this override without end.
      return FiledLevel::readDwgLevel(pFiler);
    }
    catch (const OdError& e)
    {
      // The audit information marks a recovering read.
      if (!pFiler->auditInfo())
        throw;
      const OdResult res = e.code();
      // An error whose code is eOk must not pass for success, so it is replaced by a real failure:
      // the caller goes on reading the derived level when it sees eOk.
      return res == eOk ? eDwgObjectImproperlyRead : res;
    }
  }

  OdUInt8* idBytes() override { return componentId; }
};

// A component made of other components, each placed at its own offset. An entry is a reference, so
// the parts remain separate objects.
class OdDbLSCompoundComponentImpl : public FiledLevel<OdDbLSCompoundComponentImpl, OdDbLSComponentImpl>
{
public:
  const OdChar* recordName() const override { return L"LSCOMPOUNDCOMPONENT"; }
  struct Entry
  {
    double offset = 0.0;
    OdDbObjectId component;
  };
  // Held by value, unlike strokes and placements: the public methods hand out copies of the offset
  // and id, so growth may move the entries.
  std::vector<Entry> entries;

  template <class TSelf, class TFiler>
  static void fileFields(TSelf& r, TFiler& f)
  {
    // The lambda takes auto& because an entry is const while writing and changeable while reading.
    // It captures the filer by reference and runs within this call.
    f.list(r.entries, kCompoundEntryBits, [&f](auto& e) {
      f.real(e.offset);
      f.hardPointer(e.component);
    });
  }
};

// A sequence of dashes and gaps with the phase settings that place it along a line.
class OdDbLSStrokePatternComponentImpl
  : public FiledLevel<OdDbLSStrokePatternComponentImpl, OdDbLSComponentImpl>
{
public:
  const OdChar* recordName() const override { return L"LSSTROKEPATTERNCOMPONENT"; }
  bool lineCodeOption3 = false;
  bool lineCodeOption4 = false;
  OdInt32 phaseMode = 0;
  OdInt32 maxIterations = 0;
  double phase = 0.0;
  double phaseFraction = 0.0;
  // Each stroke has its own allocation, so the pointers given out by strokeAt and addStroke
  // survive later additions.
  EntryList<OdDbLSStroke> strokes;

  template <class TSelf, class TFiler>
  static void fileFields(TSelf& r, TFiler& f)
  {
    f.flag(r.lineCodeOption3);
    f.flag(r.lineCodeOption4);
    f.int16(r.phaseMode);
    f.int32(r.maxIterations);
    f.real(r.phase);
    f.real(r.phaseFraction);
    // The bits named by kStrokeBits are the sum of exactly these ten fields; a change to the list
    // has to be matched there.
    f.list(r.strokes, kStrokeBits, [&f](auto& s) {
      f.flag(s.dash);
      f.flag(s.noStrokeOption3);
      f.flag(s.noStrokeOption4);
      f.flag(s.strokeOption2);
      f.flag(s.strokeOption1);
      f.real(s.length);
      f.real(s.startWidth);
      f.real(s.endWidth);
      f.int16(s.capMode);
      f.int16(s.widthMode);
    });
  }
};

// An internal component is a stroke pattern with a line code added, so its filed data holds the
// whole stroke pattern level before these three fields.
class OdDbLSInternalComponentImpl
  : public FiledLevel<OdDbLSInternalComponentImpl, OdDbLSStrokePatternComponentImpl>
{
public:
  const OdChar* recordName() const override { return L"LSINTERNALCOMPONENT"; }
  OdInt32 lineCode = 0;
  bool hardwareStyle = false;
  OdInt32 hardwareLineCode = 0;

  template <class TSelf, class TFiler>
  static void fileFields(TSelf& r, TFiler& f)
  {
    f.int32(r.lineCode);
    f.flag(r.hardwareStyle);
    f.int32(r.hardwareLineCode);
  }
};

// Symbols placed along a base stroke pattern. A placement is found again by its stroke number or
// by its vertex mask, and the setters reuse a match instead of adding a second one.
class OdDbLSPointComponentImpl : public FiledLevel<OdDbLSPointComponentImpl, OdDbLSComponentImpl>
{
public:
  const OdChar* recordName() const override { return L"LSPOINTCOMPONENT"; }
  OdDbObjectId baseStrokeComponent;
  EntryList<OdDbLSSymbolPlacement> placements;

  template <class TSelf, class TFiler>
  static void fileFields(TSelf& r, TFiler& f)
  {
    f.hardPointer(r.baseStrokeComponent);
    // As with strokes, kPlacementBits must stay in step with this list. The hard pointer at the
    // end is not counted there.
    f.list(r.placements, kPlacementBits, [&f](auto& p) {
      f.flag(p.noFlag10);
      f.flag(p.noFlag9);
      f.flag(p.noFlag8);
      f.flag(p.flag11);
      f.flag(p.flag14);
      f.flag(p.flag15);
      f.int16(p.symbolMode);
      f.int16(p.strokeMode);
      f.int16(p.vertexMask);
      f.real(p.xOffset);
      f.real(p.yOffset);
      f.real(p.angle);
      f.int32(p.strokeNumber);
      f.hardPointer(p.symbolComponent);
    });
  }

  // Searches in list order and returns the first match, or null. The pointer allows changes
  // although the method is const, since constness stops at the owning pointers.
  OdDbLSSymbolPlacement* atStroke(OdInt32 strokeNumber) const
  {
    for (const auto& p : placements)
      if (p->strokeNumber == strokeNumber)
        return p.get();
    return nullptr;
  }

  // One shared bit is enough: a mask of 3 finds a placement whose mask is 1. A mask of 0 shares no
  // bit and finds nothing.
  OdDbLSSymbolPlacement* atVertex(OdUInt16 mask) const
  {
    for (const auto& p : placements)
      if ((p->vertexMask & mask) != 0)
        return p.get();
    return nullptr;
  }

  // Gives back the placement that was found, or appends one with default fields. Existing pointers
  // stay valid when the list grows.
  OdDbLSSymbolPlacement* foundOrNew(OdDbLSSymbolPlacement* pFound)
  {
    if (pFound)
      return pFound;
    growing([&] { placements.push_back(std::make_unique<OdDbLSSymbolPlacement>()); });
    return placements.back().get();
  }

  // A placement stands on a stroke (mask 0) or at line-level vertices
  // (stroke -1); the caller names the position and the placement found there.
  static OdDbLSSymbolPlacement* standAt(OdDbLSSymbolPlacement* p, OdInt32 strokeNumber, OdUInt16 mask)
  {
    // Both position fields are written together, so a reused placement drops its former position.
    p->strokeNumber = strokeNumber;
    p->vertexMask = mask;
    return p;
  }

  // Sets the symbol, offsets, angle and position. The flags and modes of a reused placement are
  // left as they were, while a new one has their defaults.
  OdDbLSSymbolPlacement* placeSymbol(OdDbLSSymbolPlacement* pFound, OdInt32 strokeNumber, OdUInt16 mask,
                                     const OdDbObjectId& symbolId, double xOffset, double yOffset, double angle)
  {
    OdDbLSSymbolPlacement* p = foundOrNew(pFound);
    p->symbolComponent = symbolId;
    p->xOffset = xOffset;
    p->yOffset = yOffset;
    p->angle = angle;
    return standAt(p, strokeNumber, mask);
  }

  // Unlike placeSymbol, this replaces every field with the source's, flags and modes included, and
  // then sets the position again.
  OdDbLSSymbolPlacement* copySymbol(const OdDbLSSymbolPlacement* pSource, OdDbLSSymbolPlacement* pFound,
                                    OdInt32 strokeNumber, OdUInt16 mask)
  {
    // Checked before the list is touched, so a null source adds no empty placement.
    if (!pSource)
      throw OdError(eNullPtr);
    // The source may be an entry of this list that the copy overwrites: its
    // values are taken first.
    const OdDbLSSymbolPlacement source = *pSource;
    // Adding an entry may move the list's owning pointers, but the placements themselves stay
    // where they are.
    OdDbLSSymbolPlacement* p = foundOrNew(pFound);
    *p = source;
    // The copied position is the source's, so it has to be overwritten last.
    return standAt(p, strokeNumber, mask);
  }

  // Compares addresses, not contents, and does nothing when the placement is not in this list. A
  // removed placement is destroyed, so the caller's pointer is dead afterwards.
  void remove(const OdDbLSSymbolPlacement* pPlacement)
  {
    for (auto it = placements.begin(); it != placements.end(); ++it)
      if (it->get() == pPlacement)
      {
        placements.erase(it);
        // The erase invalidates the iterator, so the loop must end here.
        return;
      }
  }
};

// A component that draws a block as a symbol. The block is referred to by a hard pointer, and its
// geometry stays in the block table record.
class OdDbLSSymbolComponentImpl : public FiledLevel<OdDbLSSymbolComponentImpl, OdDbLSComponentImpl>
{
public:
  const OdChar* recordName() const override { return L"LSSYMBOLCOMPONENT"; }
  OdDbObjectId symbolBlock;
  double symbolScale = 1000.0;
  double symbolScale2 = 1000.0;
  bool reservedFlag = false;
  bool symbolFlag0 = false;

  template <class TSelf, class TFiler>
  static void fileFields(TSelf& r, TFiler& f)
  {
    f.hardPointer(r.symbolBlock);
    f.real(r.symbolScale);
    f.real(r.symbolScale2);
    f.flag(r.reservedFlag);
    f.flag(r.symbolFlag0);
  }
};

// ---------------------------------------------------------------------------
// Run-time classes: one table, expanded into the members and registration.

#define OD_DB_LS_CLASSES(X)                                                                              \
  X(OdDbLSObject, OdDbObject, "AcDbLSObject", nullptr, false)                                          \
  X(OdDbLSDefinition, OdDbLSObject, "AcDbLSDefinition", "LSDEFINITION", true)                          \
  X(OdDbLSComponent, OdDbLSObject, "AcDbLSComponent", nullptr, false)                                  \
  X(OdDbLSCompoundComponent, OdDbLSComponent, "AcDbLSCompoundComponent", "LSCOMPOUNDCOMPONENT", true)  \
  X(OdDbLSStrokePatternComponent, OdDbLSComponent, "AcDbLSStrokePatternComponent",                     \
    "LSSTROKEPATTERNCOMPONENT", true)                                                                  \
  X(OdDbLSInternalComponent, OdDbLSStrokePatternComponent, "AcDbLSInternalComponent",                  \
    "LSINTERNALCOMPONENT", true)                                                                       \
  X(OdDbLSSymbolComponent, OdDbLSComponent, "AcDbLSSymbolComponent", "LSSYMBOLCOMPONENT", true)        \
  X(OdDbLSPointComponent, OdDbLSComponent, "AcDbLSPointComponent", "LSPOINTCOMPONENT", true)

namespace
{
const int kClassDwgVersion = 31;
const int kClassMaintenanceVersion = 8;
// Passed for classes that can be created; the others are registered with 0 and without an
// application name.
const int kCreatableClassFlags = 0x180;

// Chooses at compile time how createObject works. For a class that cannot be created, the object
// template is not instantiated at all.
template <class TInterface, class TImpl, bool creatable>
struct Maker;

template <class TInterface, class TImpl>
struct Maker<TInterface, TImpl, true>
{
  static OdSmartPtr<TInterface> make()
  {
    // An object of a class that is not registered would have no class to
    // answer for it.
    if (!TInterface::desc())
      throw OdError(eNotInitializedYet);
    return OdObjectWithImpl<TInterface, TImpl>::createObject();
  }
};

// createObject throws for the abstract classes, whereas their pseudoConstructor returns null
// without calling it.
template <class TInterface, class TImpl>
struct Maker<TInterface, TImpl, false>
{
  static OdSmartPtr<TInterface> make() { throw OdError(eNotApplicable); }
};
} // namespace

// Produces the run-time class members of one class. rxInit passes the parent's descriptor on, so
// the parent must be registered first, and a second rxInit without rxUninit throws. isA and queryX
// fall back to the parent. cast attaches the pointer that queryX returns, because that pointer
// already carries a reference; taking another would leak the object. A null object or an
// unregistered class casts to null.
#define OD_DB_LS_DEFINE_MEMBERS(Cls, Parent, Name, DxfName, Creatable)                                  \
  OdRxClass* Cls::g_pDesc = nullptr;                                                                   \
  OdRxClass* Cls::desc() { return g_pDesc; }                                                           \
  void Cls::rxInit() { Cls::rxInit(nullptr); }                                                         \
  void Cls::rxInit(AppNameChangeFuncPtr pCallback)                                                     \
  {                                                                                                    \
    if (g_pDesc)                                                                                       \
      throw OdError(eExtendedError);                                                                   \
    const char* dxf = DxfName;                                                                         \
    g_pDesc = ::odrxCreateClass(OdString(Name), Parent::desc(), &Cls::pseudoConstructor,                     \
                                kClassDwgVersion, kClassMaintenanceVersion, 0, dxf ? OdString(dxf) : OdString(), \
                                (Creatable) ? OdString(kOdDbLSAppName) : OdString(), pCallback,            \
                                (Creatable) ? kCreatableClassFlags : 0, nullptr, nullptr);             \
  }                                                                                                    \
  void Cls::rxUninit()                                                                                 \
  {                                                                                                    \
    if (!g_pDesc)                                                                                      \
      throw OdError(eNotInitializedYet);                                                               \
    ::odrxDeleteClass(g_pDesc);                                                                        \
    g_pDesc = nullptr;                                                                                 \
  }                                                                                                    \
  OdRxObjectPtr Cls::pseudoConstructor()                                                               \
  {                                                                                                    \
    return (Creatable) ? OdRxObjectPtr(Cls::createObject().get()) : OdRxObjectPtr();                   \
  }                                                                                                    \
  OdSmartPtr<Cls> Cls::createObject() { return Maker<Cls, Cls##Impl, (Creatable)>::make(); }          \
  /* An object that outlives its class's registration answers as one of */                            \
  /* the nearest class still there, ending at the database object's.    */                            \
  OdRxClass* Cls::isA() const { return g_pDesc ? g_pDesc : Parent::isA(); }                            \
  OdRxObject* Cls::queryX(const OdRxClass* pClass) const                                               \
  {                                                                                                    \
    OdRxObject* pRes = ::odrxQueryXOwn(this, Cls::desc(), pClass);                                     \
    return pRes ? pRes : Parent::queryX(pClass);                                                       \
  }                                                                                                    \
  OdSmartPtr<Cls> Cls::cast(const OdRxObject* pObj)                                                    \
  {                                                                                                    \
    if (!pObj || !Cls::desc())                                                                         \
      return OdSmartPtr<Cls>();                                                                        \
    return OdSmartPtr<Cls>(static_cast<Cls*>(pObj->queryX(Cls::desc())), kOdRxAttach);                 \
  }

// Every class here needs a record class named after it with Impl added, since the macro joins the
// two names.
OD_DB_LS_CLASSES(OD_DB_LS_DEFINE_MEMBERS)

void odDbLSRegisterClasses()
{
#define OD_DB_LS_REGISTER(Cls, Parent, Name, DxfName, Creatable) Cls::rxInit();
  // The table lists each parent ahead of its children, and registration relies on that. A new
  // class has to be placed after its parent, and also be added to the unregistering function
  // below.
  OD_DB_LS_CLASSES(OD_DB_LS_REGISTER)
#undef OD_DB_LS_REGISTER
}

// Written out by hand because the table runs the other way. A class that is not registered makes
// its rxUninit throw, which leaves those after it registered.
void odDbLSUnregisterClasses()
{
  // Children go before their parents, which they hold.
  OdDbLSPointComponent::rxUninit();
  OdDbLSSymbolComponent::rxUninit();
  // Has to precede the stroke pattern class, which is its parent.
  OdDbLSInternalComponent::rxUninit();
  OdDbLSStrokePatternComponent::rxUninit();
  OdDbLSCompoundComponent::rxUninit();
  OdDbLSComponent::rxUninit();
  OdDbLSDefinition::rxUninit();
  OdDbLSObject::rxUninit();
}

// ---------------------------------------------------------------------------
// OdDbLSObject

OdDbLSObject::OdDbLSObject(OdDbLSObjectImpl* pImpl) : m_pImpl(pImpl) {}

// Reads the database object's own part first and then the record's levels. In a recovering read a
// failure is reported as a warning and the record drops the object; otherwise the result simply
// goes to the caller.
OdResult OdDbLSObject::readDwgFields(OdDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  OdResult res = OdDbObject::readDwgFields(pFiler);
  // The levels follow the common object data in the stream, so they are read only if that part
  // succeeded.
  if (res == eOk)
    res = m_pImpl->readDwgLevel(pFiler);
  if (res != eOk && pFiler->auditInfo())
  {
    // An object still being loaded may not belong to a database yet, so the filer's serves to find
    // the host services.
    OdDbDatabase* pDb = database() ? database() : pFiler->database();
    if (OdDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
    {
      const OdRxClass* pClass = isA();
      OdString message;
      message.format(L"AcDbLSObject: %ls(%ls): %ls", pClass ? pClass->name().c_str() : L"",
                     objectId().handle().ascii().c_str(), pServices->getErrorDescription(res).c_str());
      pServices->warning(message);
    }
    // Runs even when no host services were found and no warning could be given.
    m_pImpl->onReadFailure(true);
  }
  return res;
}

// Has to keep the order of readDwgFields: the common object data, then the levels.
void OdDbLSObject::writeDwgFields(OdDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  OdDbObject::writeDwgFields(pFiler);
  m_pImpl->writeDwgLevel(pFiler);
}

// Files the record's levels alone, without the common object data that writeDwgFields puts before
// them. A null filer writes nothing and still returns true.
bool OdDbLSObject::saveOwnFields(OdDbDwgFiler* pFiler) const
{
  if (pFiler)
    m_pImpl->writeDwgLevel(pFiler);
  return true;
}

// The counterpart of saveOwnFields. A failure is neither reported nor followed by erasing, even in
// a recovering read.
OdResult OdDbLSObject::loadOwnFields(OdDbDwgFiler* pFiler)
{
  return m_pImpl->readDwgLevel(pFiler);
}

// Takes nothing from the filer; the result asks for the object to be kept as a proxy.
OdResult OdDbLSObject::readDxfFields(OdDbDxfFiler*)
{
  assertWriteEnabled();
  return eMakeMeProxy;
}

// Nothing is written, in keeping with readDxfFields, which reads nothing.
void OdDbLSObject::writeDxfFields(OdDbDxfFiler*) const
{
  assertReadEnabled();
}

// The name comes from the record and not from the class descriptor, so it is there even after the
// classes were unregistered.
OdString OdDbLSObject::dxfName() const
{
  return OdString(m_pImpl->recordName());
}

// The result points into the record itself and not at a copy: it holds 16 bytes, lasts as long as
// the object, and shows later changes. A record without an id gives null.
OdUInt8* OdDbLSObject::componentId() const
{
  assertReadEnabled();
  return m_pImpl->idBytes();
}

// ---------------------------------------------------------------------------
// Accessors: read access for getters, write access for everything else.

#define OD_DB_LS_GET(Cls, Type, field)                                                                   \
  Type Cls::field() const                                                                              \
  {                                                                                                    \
    assertReadEnabled();                                                                               \
    return impl()->field;                                                                              \
  }
// The setter stores the value unchecked. The name given as field must match a member of the
// record, as it also names the getter.
#define OD_DB_LS_SET(Cls, Type, field, Setter)                                                           \
  void Cls::Setter(Type value)                                                                         \
  {                                                                                                    \
    assertWriteEnabled();                                                                              \
    impl()->field = value;                                                                             \
  }
#define OD_DB_LS_FIELD(Cls, Type, field, Setter) OD_DB_LS_GET(Cls, Type, field) OD_DB_LS_SET(Cls, Type, field, Setter)
// A class's constructor taking its record, and the record seen as its own
// kind: the root holds the record for every class below it.
#define OD_DB_LS_RECORD(Cls, Parent)                                                                     \
  Cls::Cls(Cls##Impl* pImpl) : Parent(pImpl) {}                                                        \
  Cls##Impl* Cls::impl() const { return static_cast<Cls##Impl*>(m_pImpl); }

// OdDbLSDefinition

OD_DB_LS_RECORD(OdDbLSDefinition, OdDbLSObject)

OD_DB_LS_FIELD(OdDbLSDefinition, double, scale, setScale)
OD_DB_LS_FIELD(OdDbLSDefinition, double, unitsScale, setUnitsScale)
OD_DB_LS_FIELD(OdDbLSDefinition, OdInt32, unitsType, setUnitsType)
OD_DB_LS_FIELD(OdDbLSDefinition, bool, styleOption7, setStyleOption7)
OD_DB_LS_FIELD(OdDbLSDefinition, OdInt32, reserved, setReserved)
OD_DB_LS_FIELD(OdDbLSDefinition, bool, styleFlag1, setStyleFlag1)
OD_DB_LS_FIELD(OdDbLSDefinition, bool, styleOption3, setStyleOption3)
OD_DB_LS_FIELD(OdDbLSDefinition, bool, fileStyle, setFileStyle)
OD_DB_LS_FIELD(OdDbLSDefinition, bool, styleOption5, setStyleOption5)
OD_DB_LS_GET(OdDbLSDefinition, OdDbObjectId, topComponent)
OD_DB_LS_SET(OdDbLSDefinition, const OdDbObjectId&, topComponent, setTopComponent)
OD_DB_LS_GET(OdDbLSDefinition, OdString, name)
OD_DB_LS_SET(OdDbLSDefinition, const OdString&, name, setName)

OdUInt8* OdDbLSDefinition::componentId() const
{
  return OdDbLSObject::componentId();
}

// OdDbLSComponent

OD_DB_LS_RECORD(OdDbLSComponent, OdDbLSObject)

OD_DB_LS_FIELD(OdDbLSComponent, OdInt32, componentType, setComponentType)
OD_DB_LS_GET(OdDbLSComponent, OdString, description)
OD_DB_LS_SET(OdDbLSComponent, const OdString&, description, setDescription)

OdUInt8* OdDbLSComponent::componentId() const
{
  return OdDbLSObject::componentId();
}

// OdDbLSCompoundComponent

OD_DB_LS_RECORD(OdDbLSCompoundComponent, OdDbLSComponent)

void OdDbLSCompoundComponent::addComponent(const OdDbObjectId& componentId, double offset)
{
  assertWriteEnabled();
  OdDbLSCompoundComponentImpl::Entry e;
  e.offset = offset;
  e.component = componentId;
  // The entry is complete before the list grows, so a failed allocation leaves the list as it was.
  growing([&] { impl()->entries.push_back(e); });
}

// The component object itself is not erased; just the reference to it goes. Later components move
// down one index.
void OdDbLSCompoundComponent::removeComponent(OdUInt32 index)
{
  assertWriteEnabled();
  eraseAt(impl()->entries, index);
}

OdUInt32 OdDbLSCompoundComponent::numComponents() const
{
  assertReadEnabled();
  return OdUInt32(impl()->entries.size());
}

// Returns a copy of the id, and throws eOutOfRange for an index at or past numComponents.
OdDbObjectId OdDbLSCompoundComponent::componentAt(OdUInt32 index) const
{
  assertReadEnabled();
  return entryAt(impl()->entries, index).component;
}

double OdDbLSCompoundComponent::offsetAt(OdUInt32 index) const
{
  assertReadEnabled();
  return entryAt(impl()->entries, index).offset;
}

// Changes the offset in place; the entries are not sorted by offset afterwards.
void OdDbLSCompoundComponent::setOffsetAt(OdUInt32 index, double offset)
{
  assertWriteEnabled();
  entryAt(impl()->entries, index).offset = offset;
}

// OdDbLSStrokePatternComponent

OD_DB_LS_RECORD(OdDbLSStrokePatternComponent, OdDbLSComponent)

OdDbLSStroke* OdDbLSStrokePatternComponent::addStroke(OdInt32 widthMode, OdInt32 capMode, double length,
                                                      double startWidth, double endWidth)
{
  assertWriteEnabled();
  growing([&] {
    // Fields that are not among the parameters, such as the dash flag, keep the stroke's defaults
    // and are set through the returned pointer.
    auto pStroke = std::make_unique<OdDbLSStroke>();
    pStroke->widthMode = widthMode;
    pStroke->capMode = capMode;
    pStroke->length = length;
    pStroke->startWidth = startWidth;
    pStroke->endWidth = endWidth;
    impl()->strokes.push_back(std::move(pStroke));
  });
  // The list keeps ownership. The pointer is good until the stroke is removed or the object goes.
  return impl()->strokes.back().get();
}

OdDbLSStroke* OdDbLSStrokePatternComponent::appendStroke(const OdDbLSStroke* pStroke)
{
  assertWriteEnabled();
  if (!pStroke)
    throw OdError(eNullPtr);
  // The copy is finished before the list grows, so a stroke of this same pattern may be passed in
  // to duplicate it.
  growing([&] { impl()->strokes.push_back(std::make_unique<OdDbLSStroke>(*pStroke)); });
  return impl()->strokes.back().get();
}

// Asserts read access alone, yet the stroke it returns can be changed; such a change goes straight
// into the record.
OdDbLSStroke* OdDbLSStrokePatternComponent::strokeAt(OdUInt32 index) const
{
  assertReadEnabled();
  return entryAt(impl()->strokes, index).get();
}

// Destroys the stroke, so a pointer obtained earlier for this index must not be used again.
void OdDbLSStrokePatternComponent::removeStroke(OdUInt32 index)
{
  assertWriteEnabled();
  eraseAt(impl()->strokes, index);
}

OdUInt32 OdDbLSStrokePatternComponent::numStrokes() const
{
  assertReadEnabled();
  return OdUInt32(impl()->strokes.size());
}

// Internal components inherit these accessors together with the stroke methods, as their record
// derives from the stroke pattern's.
OD_DB_LS_FIELD(OdDbLSStrokePatternComponent, OdInt32, phaseMode, setPhaseMode)
OD_DB_LS_FIELD(OdDbLSStrokePatternComponent, double, phase, setPhase)
OD_DB_LS_FIELD(OdDbLSStrokePatternComponent, double, phaseFraction, setPhaseFraction)
OD_DB_LS_FIELD(OdDbLSStrokePatternComponent, OdInt32, maxIterations, setMaxIterations)
OD_DB_LS_FIELD(OdDbLSStrokePatternComponent, bool, lineCodeOption3, setLineCodeOption3)
OD_DB_LS_FIELD(OdDbLSStrokePatternComponent, bool, lineCodeOption4, setLineCodeOption4)

// OdDbLSInternalComponent

OD_DB_LS_RECORD(OdDbLSInternalComponent, OdDbLSStrokePatternComponent)

OD_DB_LS_FIELD(OdDbLSInternalComponent, OdInt32, lineCode, setLineCode)
OD_DB_LS_FIELD(OdDbLSInternalComponent, bool, hardwareStyle, setHardwareStyle)
OD_DB_LS_FIELD(OdDbLSInternalComponent, OdInt32, hardwareLineCode, setHardwareLineCode)

// OdDbLSPointComponent

OD_DB_LS_RECORD(OdDbLSPointComponent, OdDbLSComponent)

OD_DB_LS_GET(OdDbLSPointComponent, OdDbObjectId, baseStrokeComponent)
OD_DB_LS_SET(OdDbLSPointComponent, const OdDbObjectId&, baseStrokeComponent, setBaseStrokeComponent)

OdUInt32 OdDbLSPointComponent::numSymbols() const
{
  assertReadEnabled();
  return OdUInt32(impl()->placements.size());
}

OdDbLSSymbolPlacement* OdDbLSPointComponent::symbolAt(OdUInt32 index) const
{
  assertReadEnabled();
  // Indexes follow the list order, which shifts when a placement is removed; the stroke number or
  // vertex mask is the steadier key.
  return entryAt(impl()->placements, index).get();
}

OdDbLSSymbolPlacement* OdDbLSPointComponent::findSymbolAtStroke(OdInt32 strokeNumber) const
{
  assertReadEnabled();
  return impl()->atStroke(strokeNumber);
}

OdDbLSSymbolPlacement* OdDbLSPointComponent::findSymbolAtVertex(OdUInt16 mask) const
{
  assertReadEnabled();
  return impl()->atVertex(mask);
}

OdDbLSSymbolPlacement* OdDbLSPointComponent::setSymbolAtStroke(const OdDbObjectId& symbolId, OdInt32 strokeNumber,
                                                               double xOffset, double yOffset, double angle)
{
  assertWriteEnabled();
  // A mask of 0 marks the placement as standing on a stroke. Calling this twice for stroke 2
  // changes the one placement and adds no second.
  return impl()->placeSymbol(impl()->atStroke(strokeNumber), strokeNumber, 0, symbolId, xOffset, yOffset, angle);
}

OdDbLSSymbolPlacement* OdDbLSPointComponent::setSymbolAtVertex(const OdDbObjectId& symbolId, OdUInt16 mask,
                                                               double xOffset, double yOffset, double angle)
{
  assertWriteEnabled();
  // The whole mask is replaced, not merged: setting mask 3 where a placement has mask 1 reuses
  // that placement and leaves it with 3.
  return impl()->placeSymbol(impl()->atVertex(mask), -1, mask, symbolId, xOffset, yOffset, angle);
}

OdDbLSSymbolPlacement* OdDbLSPointComponent::copySymbolToStroke(const OdDbLSSymbolPlacement* pPlacement,
                                                                OdInt32 strokeNumber)
{
  assertWriteEnabled();
  // The source may belong to this component or to another one; it is copied by value either way.
  return impl()->copySymbol(pPlacement, impl()->atStroke(strokeNumber), strokeNumber, 0);
}

OdDbLSSymbolPlacement* OdDbLSPointComponent::copySymbolToVertex(const OdDbLSSymbolPlacement* pPlacement,
                                                                OdUInt16 mask)
{
  assertWriteEnabled();
  // The stroke number of the source is replaced by -1, so a symbol copied from a stroke no longer
  // answers to that stroke.
  return impl()->copySymbol(pPlacement, impl()->atVertex(mask), -1, mask);
}

// Removes the first match. A stroke without a symbol is no error.
void OdDbLSPointComponent::removeSymbolAtStroke(OdInt32 strokeNumber)
{
  assertWriteEnabled();
  if (const OdDbLSSymbolPlacement* p = impl()->atStroke(strokeNumber))
    impl()->remove(p);
}

// Any shared bit selects the placement, and it goes as a whole: removing mask 1 also takes a
// placement whose mask is 3.
void OdDbLSPointComponent::removeSymbolAtVertex(OdUInt16 mask)
{
  assertWriteEnabled();
  if (const OdDbLSSymbolPlacement* p = impl()->atVertex(mask))
    impl()->remove(p);
}

// OdDbLSSymbolComponent

OD_DB_LS_RECORD(OdDbLSSymbolComponent, OdDbLSComponent)

OD_DB_LS_GET(OdDbLSSymbolComponent, OdDbObjectId, symbolBlock)
OD_DB_LS_SET(OdDbLSSymbolComponent, const OdDbObjectId&, symbolBlock, setSymbolBlock)

OD_DB_LS_FIELD(OdDbLSSymbolComponent, double, symbolScale, setSymbolScale)
OD_DB_LS_FIELD(OdDbLSSymbolComponent, double, symbolScale2, setSymbolScale2)
OD_DB_LS_FIELD(OdDbLSSymbolComponent, bool, reservedFlag, setReservedFlag)
OD_DB_LS_FIELD(OdDbLSSymbolComponent, bool, symbolFlag0, setSymbolFlag0)

OdResult OdDbLSSymbolComponent::getGeomExtents(OdGeExtents3d& extents) const
{
  assertReadEnabled();
  // The smart pointer keeps the block open until the extents have been taken.
  OdDbObjectPtr pObj = impl()->symbolBlock.openObject(OdDb::kForRead);
  // The reference may be null or lead to another kind of object, so the type is tested before the
  // static cast.
  const OdDbBlockTableRecord* pBlock =
      pObj.get() && pObj->isKindOf(OdDbBlockTableRecord::desc()) ? static_cast<const OdDbBlockTableRecord*>(pObj.get())
                                                                 : nullptr;
  if (!pBlock)
    return eNullObjectId;
  // The block's own result is passed on, including its failures; neither symbolScale nor
  // symbolScale2 enters into it.
  return pBlock->getGeomExtents(extents);
}
