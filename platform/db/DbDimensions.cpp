// What a program changes on a dimension: its shared data, the data of each
// kind, and the per-dimension overrides of the dimension variables.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "DbEntityHelpers.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbSymbolTableRecord.h"

namespace
{
// These names do two jobs: they are written as the group 100 value that opens a section, and they
// are passed to the group getters and setters to say in which section a code is meant. The second
// matters because codes repeat: 70 in the shared section and 70 in the arc section are different
// values.
const char* const kDimension = "AcDbDimension";
const char* const kAligned = "AcDbAlignedDimension";
const char* const kRotated = "AcDbRotatedDimension";
const char* const kAngular3 = "AcDb3PointAngularDimension";
const char* const kAngular2 = "AcDb2LineAngularDimension";
const char* const kDiametric = "AcDbDiametricDimension";
const char* const kRadial = "AcDbRadialDimension";
const char* const kOrdinate = "AcDbOrdinateDimension";
const char* const kArcDim = "AcDbArcDimension";
const char* const kRadialLarge = "AcDbRadialDimensionLarge";

// Group 70 beyond the kind.
constexpr OdInt64 kOrdinateXAxis = 64;
// The flags sit above the kind number in the same integer, and the largest kind number here is 9,
// so bits and number never overlap. An aligned dimension (1) with a block of its own and a placed
// text holds 1 + 32 + 128 = 161.
constexpr OdInt64 kSingleReferenced = 32;
constexpr OdInt64 kUserTextPosition = 128;

// The overrides live in the "ACAD" extended data as
//   1000 "DSTYLE", 1002 "{", (1070 variable code, value group)..., 1002 "}"
// with the value as 1040 (real), 1070 (integer, flag, colour number),
// 1000 (text) or 1005 (handle). Other "ACAD" data around the list stays.
const char* const kAcad = "ACAD";
const char* const kDstyle = "DSTYLE";

// One variable that the dimension sets for itself. The value stays as text whatever its group
// code, so a pair that nobody touches is written back with the same characters; intOf and doubleOf
// convert it only when it is read.
struct Override
{
  int code;
  int valueCode;
  std::string value;
};

// The "ACAD" data cut in three, so that writeOverrides can rebuild the list in the middle and put
// the unrelated groups back around it in their old order.
struct OverrideList
{
  OdDbDxfGroups before; // from the 1001 group up to the list
  std::vector<Override> items;
  OdDbDxfGroups after;
};

// Walks the data once, in three loops that share the iterator. For 1001 ACAD, 1000 DSTYLE, 1002 {,
// 1070 40, 1040 2.5, 1070 271, 1070 2, 1002 } the first group goes to before, the items become
// {40, 1040, "2.5"} and {271, 1070, "2"}, and after stays empty. Data without a list ends up whole
// in before, so a first override is written behind it.
OverrideList readOverrides(const OdDbObject* object)
{
  OverrideList list;
  const OdDbDxfGroups data = object->xData(OdString(L"ACAD"));
  auto it = data.begin();
  const auto end = data.end();
  // An object without such data still gets the 1001 group, since writeOverrides starts from before
  // and the groups it adds must stand under an application name.
  if (it == end)
  {
    list.before.append(1001, std::string_view(kAcad));
    return list;
  }
  // Everything up to "DSTYLE" "{" belongs before the list.
  for (; it != end; ++it)
  {
    const OdDbDxfGroups::Group g = *it;
    // The word alone is not enough: only when "{" follows directly does the list begin. Otherwise
    // the group is copied to before like any other text.
    if (g.code == 1000 && g.value == kDstyle)
    {
      auto next = it;
      ++next;
      if (next != end && (*next).code == 1002 && (*next).value == "{")
      {
        // Moves past the brace. Neither the word nor the brace is stored, because writeOverrides
        // adds both again when there are items.
        it = next;
        ++it;
        break;
      }
    }
    list.before.appendCopy(data, it.offset());
  }
  // Pairs up to the closing brace; a code without a value ends the list.
  while (it != end)
  {
    const OdDbDxfGroups::Group g = *it;
    // The closing group is stepped over and not kept, for the same reason as the opening one; what
    // follows it belongs to after.
    if (g.code == 1002)
    {
      ++it;
      break;
    }
    auto valueIt = it;
    ++valueIt;
    // A group that cannot start a pair is passed over alone, and reading resumes at the next one.
    // The test for 1002 keeps the closing brace from being taken as the value of a last, lone
    // code; without it the loop would run on into the data behind the list.
    if (g.code != 1070 || valueIt == end || (*valueIt).code == 1002)
    {
      ++it;
      continue;
    }
    // Both groups of a pair are consumed even when the code does not parse. Such a pair is left
    // out of the items, but the pairs behind it stay in step.
    OdInt64 code = 0;
    const OdDbDxfGroups::Group v = *valueIt;
    if (OdDbDxfGroups::parseInt(g.value, code))
      list.items.push_back(Override{int(code), v.code, std::string(v.value)});
    it = valueIt;
    ++it;
  }
  for (; it != end; ++it)
    list.after.appendCopy(data, it.offset());
  return list;
}

// Replaces the object's "ACAD" data as a whole, so the list passed in must come from readOverrides
// on the same object, or the groups around the overrides are lost. With no items the word and the
// braces are left out too, instead of writing an empty list.
void writeOverrides(OdDbObject* object, const OverrideList& list)
{
  OdDbDxfGroups data = list.before;
  if (!list.items.empty())
  {
    data.append(1000, std::string_view(kDstyle));
    data.append(1002, std::string_view("{"));
    for (const Override& o : list.items)
    {
      // The order is fixed: readOverrides recognises a value only by its place right behind the
      // 1070 code, as an integer value carries the code 1070 as well.
      data.append(1070, OdInt64(o.code));
      data.append(o.valueCode, std::string_view(o.value));
    }
    data.append(1002, std::string_view("}"));
  }
  data.appendAll(list.after);
  object->setXData(data);
}

// Returns the first match, so if a file repeats a code the earlier pair counts. The pointer goes
// into the list's vector and holds only until the list is changed or destroyed.
const Override* findOverride(const OverrideList& list, int code)
{
  for (const Override& o : list.items)
    if (o.code == code)
      return &o;
  return nullptr;
}

// The list to read: an open batch's, else the object's read into scratch.
const OverrideList& overridesOf(const OdDbObject* object, const OverrideList* batch, OverrideList& scratch)
{
  if (batch)
    return *batch;
  // The result refers to the caller's scratch here, so scratch has to live as long as the returned
  // reference is used. Callers declare it as a local ahead of the call.
  scratch = readOverrides(object);
  return scratch;
}

// Keeps one entry per code for what is set here: a known code is overwritten where it stands, a
// new one goes to the end. With a repeated code only the first is changed, which is the one
// findOverride reads.
void putOverride(OverrideList& list, int code, int valueCode, const std::string& value)
{
  for (Override& o : list.items)
    if (o.code == code)
    {
      // The group code is replaced with the value, since a file may have held the variable under
      // another type than the setter writes.
      o.valueCode = valueCode;
      o.value = value;
      return;
    }
  list.items.push_back(Override{code, valueCode, value});
}

// The list a change goes to: the open batch's (now changed), else null.
template <class Batch> OverrideList* batchForChange(const std::shared_ptr<Batch>& batch)
{
  // Setters call this and getters do not, which is what keeps a reading batch unchanged. Calling
  // it counts as a change even if the value set equals the old one.
  if (!batch)
    return nullptr;
  batch->changed = true;
  return &batch->list;
}

// In an open batch the change stays in its list; otherwise it is written now.
void setOverride(OdDbObject* object, OverrideList* batch, int code, int valueCode, const std::string& value)
{
  // The caller has to pass the batch here whenever one is open. Writing to the object directly at
  // that moment would be undone when the batch ends, as its list was read earlier and replaces the
  // data.
  if (batch)
  {
    putOverride(*batch, code, valueCode, value);
    return;
  }
  // Each change outside a batch reads and writes the full data once. Setting ten variables does
  // that ten times; inside one OverrideBatch it is one read and one write.
  OverrideList list = readOverrides(object);
  putOverride(list, code, valueCode, value);
  writeOverrides(object, list);
}

// The style the dimension's variables fall back to: its own, else the
// drawing's current one; null without either.
const OdDbDimStyleTableRecord* fallbackStyle(const OdDbDimension* dim)
{
  OdDbObjectId id = dim->dimensionStyle();
  OdDbDatabase* pDb = dim->database();
  // Only a missing style id leads to the drawing's current style. An id that is set but leads to
  // no usable style gives null below, and the variable then takes its table default.
  if (id.isNull() && pDb)
    id = pDb->getDIMSTYLE();
  OdDbObject* p = dbObjectOf(id);
  return p && !id.isErased() && p->isKindOf(OdDbDimStyleTableRecord::desc())
             ? static_cast<const OdDbDimStyleTableRecord*>(p)
             : nullptr;
}

// An override may have been stored as a real. When the text does not parse as an integer it is
// tried as a double and cut toward zero, so a parsed -2.7 gives -2. Text that is no number gives
// 0.
OdInt64 intOf(const Override& o)
{
  OdInt64 v = 0;
  if (OdDbDxfGroups::parseInt(o.value, v))
    return v;
  double d = 0.0;
  return OdDbDxfGroups::parseDouble(o.value, d) ? OdInt64(d) : 0;
}

// Unreadable text counts as 0.0. The override still wins at that point: the getters do not go on
// to the style once an entry for the code exists.
double doubleOf(const Override& o)
{
  double d = 0.0;
  return OdDbDxfGroups::parseDouble(o.value, d) ? d : 0.0;
}

std::string intText(OdInt64 value)
{
  return std::to_string(value);
}
} // namespace

// Four variables kept in memory beside the override list rather than in it. The optionals tell
// "not set here" from a value that was set to 0 or to an empty text; only the former falls back to
// the style.
struct OdDbDimension::SubUnits
{
  std::optional<double> mzf, altMzf;
  std::optional<OdString> mzs, altMzs;
};

// The state of an open batch, held by the dimension in m_batch and shared by all OverrideBatch
// objects open on it. While it exists, getters and setters work on this list and not on the
// extended data.
struct OdDbDimension::Overrides
{
  OverrideList list;
  // Counts the open OverrideBatch objects. Two nested ones take it to 1 and 2; their ends take it
  // to 1, where nothing happens, and to 0, where the list is written.
  int depth = 0;
  // Whether a setter ran: a batch that only read writes nothing back, so
  // that a list it could not read whole stays as the file had it.
  bool changed = false;
};

// Joins the batch already open on the dimension or starts one. A nested batch does not read the
// list again, so it sees what the outer one has set but not yet written. Both checks come first,
// so a refused call leaves no batch behind.
OdDbDimension::OverrideBatch::OverrideBatch(OdDbDimension* dimension) : m_dimension(dimension)
{
  if (!dimension)
    throw OdError(eNullObjectPointer);
  dimension->assertWriteEnabled();
  if (!dimension->m_batch)
  {
    // The list is read into a local object and handed over only when complete. If reading throws,
    // m_batch stays null; otherwise later setters would collect changes in a batch that nobody
    // ends.
    auto batch = std::make_shared<Overrides>();
    batch->list = readOverrides(dimension);
    dimension->m_batch = std::move(batch);
  }
  ++dimension->m_batch->depth;
}

OdDbDimension::OverrideBatch::~OverrideBatch()
{
  try
  {
    // After an explicit end() this does nothing. Callers who need to know that writing failed must
    // call end() themselves, as an exception raised here is swallowed.
    end();
  }
  catch (...)
  {
    // A destructor must not throw; left without end() an exception is on
    // its way already, and the dimension is not kept.
  }
}

// Closes this object's share of the batch, and the last one to close writes. The state is taken
// apart before the write, so a failing write leaves neither an open batch on the dimension nor a
// second count-down for the destructor.
void OdDbDimension::OverrideBatch::end()
{
  // The member is cleared on the first call, so further calls, the destructor's among them, do not
  // lower the depth again.
  if (m_dimension.isNull())
    return;
  // The local pointer holds the dimension while the member is cleared; without it the last
  // reference could go before the list is written.
  OdDbDimensionPtr dimension = m_dimension;
  m_dimension = OdDbDimensionPtr();
  // A second owner of the state: the reset of m_batch below would otherwise free the list that is
  // still to be written.
  const std::shared_ptr<Overrides> batch = dimension->m_batch;
  if (!batch || --batch->depth > 0)
    return;
  // Done ahead of the write, so that from here on getters and setters use the extended data again,
  // even if writeOverrides throws.
  dimension->m_batch.reset();
  if (batch->changed)
    writeOverrides(dimension.get(), batch->list);
}

// The way in for the setters of group data. A dimension read from a file already has its shared
// section and is returned as it is; a new one gets its sections on the first write. Until then the
// getters find no groups and answer with their defaults.
OdDbDxfGroups& OdDbDimension::dimGroupsForWrite()
{
  OdDbDxfGroups& groups = dxfGroupsForWrite();
  if (groups.section(kDimension).found())
    return groups;
  // A new dimension: the shared section with what every reader expects of
  // it, then the kind's own, in file order, ahead of any extended data.
  OdDbDxfGroups body;
  body.append(100, std::string_view(kDimension));
  body.appendPoint(10, OdGePoint3d());
  body.appendPoint(11, OdGePoint3d());
  // The bare kind number, with no flag set. The text therefore starts in its default position and
  // the block counts as not held by this dimension alone.
  body.append(70, OdInt64(kindNumber()));
  body.append(71, OdInt64(5));
  // A dimension made in a drawing starts with the drawing's current style,
  // named so that every reader of a copy takes the same one.
  if (OdDbDatabase* pDb = database())
  {
    OdDbObject* style = dbObjectOf(pDb->getDIMSTYLE());
    if (style && style->isKindOf(OdDbDimStyleTableRecord::desc()))
      body.append(3, std::string_view(odDbDxfUtf8(static_cast<OdDbDimStyleTableRecord*>(style)->getName())));
  }
  // A class whose kindMarker is null gets the shared section only.
  if (const char* marker = kindMarker())
  {
    // Rotated dimensions keep their data in the aligned section and mark
    // themselves with an empty section of their own after it.
    if (isA() == OdDbRotatedDimension::desc())
    {
      body.append(100, std::string_view(kAligned));
      body.append(100, std::string_view(kRotated));
    }
    else
      body.append(100, std::string_view(marker));
  }
  // The groups present so far, such as extended data, are put behind the new sections. They must
  // be copied before the next line, because groups refers to the object's own list and is
  // overwritten there.
  body.appendAll(groups);
  groups = std::move(body);
  return groups;
}

// Ties the picture block to the dimension by name in group 2, together with the flag that
// transformBy reads to decide whether the block moves along. Name and flag are set in the same
// call so that the flag never speaks of an earlier block.
void OdDbDimension::setDimBlockId(const OdDbObjectId& blockId, bool singleReferenced)
{
  OdDbDxfGroups& g = dimGroupsForWrite();
  // The kind number is the default here and in the other flag setters: if group 70 is missing, a
  // default of 0 would write the flags without the kind and turn, say, an ordinate dimension (6)
  // into a rotated one (0).
  OdInt64 flags = g.getInt(70, kindNumber(), kDimension);
  if (blockId.isNull())
  {
    g.remove(2, kDimension);
    g.setInt(70, flags & ~kSingleReferenced, kDimension);
    return;
  }
  OdDbObject* p = dbObjectOf(blockId);
  // Checked before the name or the flags change, so an id of another object leaves the previous
  // block in place.
  if (!p || !p->isKindOf(OdDbBlockTableRecord::desc()))
    throw OdError(eInvalidInput);
  g.set(2, odDbDxfUtf8(static_cast<OdDbBlockTableRecord*>(p)->getName()), kDimension);
  // For an aligned dimension, 1 becomes 33 when the block is its own and goes back to 1 when it is
  // not; the other bits pass through.
  flags = singleReferenced ? (flags | kSingleReferenced) : (flags & ~kSingleReferenced);
  g.setInt(70, flags, kDimension);
}

bool OdDbDimension::isSingleDimBlockReference() const
{
  return (m_groups.getInt(70, 0, kDimension) & kSingleReferenced) != 0;
}

// Stores the point only. Whether the text counts as placed by the user is a separate bit, switched
// by useSetTextPosition and useDefaultTextPosition.
void OdDbDimension::setTextPosition(const OdGePoint3d& position)
{
  dimGroupsForWrite().setPoint(11, position, kDimension);
}

bool OdDbDimension::isUsingDefaultTextPosition() const
{
  return (m_groups.getInt(70, 0, kDimension) & kUserTextPosition) == 0;
}

// Turns the bit on and keeps the kind and the other flags: 5 becomes 133, and
// useDefaultTextPosition brings it back to 5. The stored point is left alone both ways.
void OdDbDimension::useSetTextPosition()
{
  OdDbDxfGroups& g = dimGroupsForWrite();
  g.setInt(70, g.getInt(70, kindNumber(), kDimension) | kUserTextPosition, kDimension);
}

void OdDbDimension::useDefaultTextPosition()
{
  OdDbDxfGroups& g = dimGroupsForWrite();
  g.setInt(70, g.getInt(70, kindNumber(), kDimension) & ~kUserTextPosition, kDimension);
}

// An empty text takes group 1 out altogether instead of storing an empty value.
void OdDbDimension::setDimensionText(const OdString& text)
{
  OdDbDxfGroups& g = dimGroupsForWrite();
  if (text.isEmpty())
    g.remove(1, kDimension);
  else
    g.set(1, odDbDxfUtf8(text), kDimension);
}

// Callers pass radians and the group holds degrees, so pi/2 is stored as 90.
void OdDbDimension::setTextRotation(double angle)
{
  dimGroupsForWrite().setDouble(53, angle / kDegree, kDimension);
}

void OdDbDimension::setNormal(const OdGeVector3d& normal)
{
  setNormalOf(dimGroupsForWrite(), normal, kDimension);
}

// The distance of the dimension's plane from the origin along the normal, taken from the point in
// group 10. With normal (0, 0, 1) and point (3, 4, 5) it is 5. There is no setter for it here; it
// follows from the point and the normal, which must have unit length.
double OdDbDimension::elevation() const
{
  const OdGePoint3d p = m_groups.getPoint(10, OdGePoint3d(), kDimension);
  return normal().dotProduct(OdGeVector3d(p.x, p.y, p.z));
}

// The style is stored by name, not by id. A null id or one of another object throws, and the check
// stands before dimGroupsForWrite so that a refused id leaves the dimension untouched.
void OdDbDimension::setDimensionStyle(const OdDbObjectId& styleId)
{
  OdDbObject* p = dbObjectOf(styleId);
  if (!p || !p->isKindOf(OdDbDimStyleTableRecord::desc()))
    throw OdError(eInvalidInput);
  const OdString name = static_cast<OdDbDimStyleTableRecord*>(p)->getName();
  dimGroupsForWrite().set(3, odDbDxfUtf8(name), kDimension);
}

bool OdDbDimension::getArrowFirstIsFlipped() const { return m_groups.getInt(74, 0, kDimension) != 0; }
void OdDbDimension::setArrowFirstIsFlipped(bool flipped)
{
  dimGroupsForWrite().setInt(74, flipped ? 1 : 0, kDimension);
}
bool OdDbDimension::getArrowSecondIsFlipped() const { return m_groups.getInt(75, 0, kDimension) != 0; }
void OdDbDimension::setArrowSecondIsFlipped(bool flipped)
{
  dimGroupsForWrite().setInt(75, flipped ? 1 : 0, kDimension);
}

// ---------------------------------------------------------------------------
// Variables: the override, else the style, else the table's default.

#define DIMVAR_REAL(name, Name, code, def)                                                                          \
  double OdDbDimension::name() const                                                                                 \
  {                                                                                                                  \
    OverrideList scratch;                                                                                            \
    const OverrideList& list = overridesOf(this, m_batch ? &m_batch->list : nullptr, scratch);                       \
    if (const Override* o = findOverride(list, code))                                                                \
      return doubleOf(*o);                                                                                           \
    const OdDbDimStyleTableRecord* style = fallbackStyle(this);                                                      \
    return style ? style->name() : def;                                                                              \
  }                                                                                                                  \
  void OdDbDimension::set##Name(double value)                                                                        \
  {                                                                                                                  \
    assertWriteEnabled();                                                                                            \
    OverrideList* batch = batchForChange(m_batch);                                                                   \
    setOverride(this, batch, code, 1040, OdDbDxfGroups::formatDouble(value));                                        \
  }
// Like the real variables, the getter looks in the open batch first, so a value set inside a batch
// reads back before it has been written. The setter checks write access before batchForChange, so
// a refused call does not mark the batch as changed.
#define DIMVAR_INT(name, Name, code, def)                                                                           \
  int OdDbDimension::name() const                                                                                    \
  {                                                                                                                  \
    OverrideList scratch;                                                                                            \
    const OverrideList& list = overridesOf(this, m_batch ? &m_batch->list : nullptr, scratch);                       \
    if (const Override* o = findOverride(list, code))                                                                \
      return int(intOf(*o));                                                                                         \
    const OdDbDimStyleTableRecord* style = fallbackStyle(this);                                                      \
    return style ? style->name() : def;                                                                              \
  }                                                                                                                  \
  void OdDbDimension::set##Name(int value)                                                                           \
  {                                                                                                                  \
    assertWriteEnabled();                                                                                            \
    OverrideList* batch = batchForChange(m_batch);                                                                   \
    setOverride(this, batch, code, 1070, intText(value));                                                            \
  }
// Any number other than 0 in the file reads as true, while the setter writes only "1" or "0".
#define DIMVAR_FLAG(name, Name, code, def)                                                                          \
  bool OdDbDimension::name() const                                                                                   \
  {                                                                                                                  \
    OverrideList scratch;                                                                                            \
    const OverrideList& list = overridesOf(this, m_batch ? &m_batch->list : nullptr, scratch);                       \
    if (const Override* o = findOverride(list, code))                                                                \
      return intOf(*o) != 0;                                                                                         \
    const OdDbDimStyleTableRecord* style = fallbackStyle(this);                                                      \
    return style ? style->name() : def;                                                                              \
  }                                                                                                                  \
  void OdDbDimension::set##Name(bool value)                                                                          \
  {                                                                                                                  \
    assertWriteEnabled();                                                                                            \
    OverrideList* batch = batchForChange(m_batch);                                                                   \
    setOverride(this, batch, code, 1070, value ? "1" : "0");                                                         \
  }
// Setting an empty text stores an override with an empty value and does not remove the entry. The
// getter then returns that empty text and no longer the style's.
#define DIMVAR_TEXT(name, Name, code)                                                                               \
  OdString OdDbDimension::name() const                                                                               \
  {                                                                                                                  \
    OverrideList scratch;                                                                                            \
    const OverrideList& list = overridesOf(this, m_batch ? &m_batch->list : nullptr, scratch);                       \
    if (const Override* o = findOverride(list, code))                                                                \
      return odDbDxfDecodeText(o->value);                                                                            \
    const OdDbDimStyleTableRecord* style = fallbackStyle(this);                                                      \
    return style ? style->name() : OdString();                                                                       \
  }                                                                                                                  \
  void OdDbDimension::set##Name(const OdString& value)                                                               \
  {                                                                                                                  \
    assertWriteEnabled();                                                                                            \
    OverrideList* batch = batchForChange(m_batch);                                                                   \
    setOverride(this, batch, code, 1000, odDbDxfUtf8(value));                                                        \
  }
// The override holds a single colour number, converted on the way in and out by dimColorNumber and
// dimColorOfNumber. Without override and style the colour is ByBlock.
#define DIMVAR_COLOR(name, Name, code)                                                                              \
  OdCmEntityColor OdDbDimension::name() const                                                                        \
  {                                                                                                                  \
    OverrideList scratch;                                                                                            \
    const OverrideList& list = overridesOf(this, m_batch ? &m_batch->list : nullptr, scratch);                       \
    if (const Override* o = findOverride(list, code))                                                                \
      return dimColorOfNumber(intOf(*o));                                                                               \
    const OdDbDimStyleTableRecord* style = fallbackStyle(this);                                                      \
    return style ? style->name() : OdCmEntityColor(OdCmEntityColor::kByBlock);                                       \
  }                                                                                                                  \
  void OdDbDimension::set##Name(const OdCmEntityColor& value)                                                        \
  {                                                                                                                  \
    assertWriteEnabled();                                                                                            \
    OverrideList* batch = batchForChange(m_batch);                                                                   \
    setOverride(this, batch, code, 1070, intText(dimColorNumber(value)));                                            \
  }
// References are stored as handles. A null id is written as handle 0 and reads back as a null id,
// so "none" is an override in its own right and hides the style's choice. A stored handle can be
// resolved only through a database, so a dimension outside one answers null.
#define DIMVAR_REF(name, Name, code)                                                                                \
  OdDbObjectId OdDbDimension::name() const                                                                           \
  {                                                                                                                  \
    OverrideList scratch;                                                                                            \
    const OverrideList& list = overridesOf(this, m_batch ? &m_batch->list : nullptr, scratch);                       \
    if (const Override* o = findOverride(list, code))                                                                \
    {                                                                                                                \
      OdDbDatabase* pDb = database();                                                                                \
      OdUInt64 h = 0;                                                                                                \
      return pDb && OdDbDxfGroups::parseHandle(o->value, h) && h ? pDb->getOdDbObjectId(OdDbHandle(h))               \
                                                                  : OdDbObjectId();                                  \
    }                                                                                                                \
    const OdDbDimStyleTableRecord* style = fallbackStyle(this);                                                      \
    return style ? style->name() : OdDbObjectId();                                                                   \
  }                                                                                                                  \
  void OdDbDimension::set##Name(const OdDbObjectId& value)                                                           \
  {                                                                                                                  \
    assertWriteEnabled();                                                                                            \
    OverrideList* batch = batchForChange(m_batch);                                                                   \
    const OdUInt64 handle = value.isNull() ? 0 : OdUInt64(value.handle());                                           \
    setOverride(this, batch, code, 1005, OdDbDxfGroups::formatHandle(handle));                                       \
  }
#include "OdDbDimVars.def"

// Tells whether the dimension itself sets the variable, counting changes in an open batch that are
// not written yet. A value that comes from the style gives false.
bool OdDbDimension::hasDimVarOverride(int code) const
{
  OverrideList scratch;
  return findOverride(overridesOf(this, m_batch ? &m_batch->list : nullptr, scratch), code) != nullptr;
}

// Drops the whole list but keeps the other "ACAD" groups around it. In an open batch the list is
// emptied now and written when the batch ends.
void OdDbDimension::removeDimVarOverrides()
{
  assertWriteEnabled();
  if (OverrideList* batch = batchForChange(m_batch))
    batch->items.clear();
  else
  {
    OverrideList list = readOverrides(this);
    list.items.clear();
    writeOverrides(this, list);
  }
  // The sub-unit values are not part of the list, so they need clearing on their own. This takes
  // effect at once, batch or not.
  m_subUnits.reset();
}

// Follows the same order as the other variables, with SubUnits in place of the override list. The
// batch plays no part for these four, so a set value is visible right away.
double OdDbDimension::dimmzf() const
{
  if (m_subUnits && m_subUnits->mzf)
    return *m_subUnits->mzf;
  const OdDbDimStyleTableRecord* style = fallbackStyle(this);
  return style ? style->dimmzf() : 100.0;
}
void OdDbDimension::setDimmzf(double value)
{
  assertWriteEnabled();
  // The holder is made by the first setter that needs it. Its other members stay unset, so setting
  // one of the four values leaves the rest with the style.
  if (!m_subUnits)
    m_subUnits = std::make_shared<SubUnits>();
  m_subUnits->mzf = value;
}
// The test is whether a value was set, not whether it has characters: a text set to empty is
// returned as such and does not fall back.
OdString OdDbDimension::dimmzs() const
{
  if (m_subUnits && m_subUnits->mzs)
    return *m_subUnits->mzs;
  const OdDbDimStyleTableRecord* style = fallbackStyle(this);
  return style ? style->dimmzs() : OdString();
}
void OdDbDimension::setDimmzs(const OdString& value)
{
  assertWriteEnabled();
  if (!m_subUnits)
    m_subUnits = std::make_shared<SubUnits>();
  m_subUnits->mzs = value;
}
// Independent of dimmzf: a primary value set on the dimension is not used here, and the style's
// own alternate value is asked for instead.
double OdDbDimension::dimaltmzf() const
{
  if (m_subUnits && m_subUnits->altMzf)
    return *m_subUnits->altMzf;
  const OdDbDimStyleTableRecord* style = fallbackStyle(this);
  return style ? style->dimaltmzf() : 100.0;
}
void OdDbDimension::setDimaltmzf(double value)
{
  assertWriteEnabled();
  if (!m_subUnits)
    m_subUnits = std::make_shared<SubUnits>();
  m_subUnits->altMzf = value;
}
OdString OdDbDimension::dimaltmzs() const
{
  if (m_subUnits && m_subUnits->altMzs)
    return *m_subUnits->altMzs;
  const OdDbDimStyleTableRecord* style = fallbackStyle(this);
  return style ? style->dimaltmzs() : OdString();
}
void OdDbDimension::setDimaltmzs(const OdString& value)
{
  assertWriteEnabled();
  if (!m_subUnits)
    m_subUnits = std::make_shared<SubUnits>();
  m_subUnits->altMzs = value;
}

// ---------------------------------------------------------------------------
// The kinds. Angles are kept in degrees, as files hold them.

#define DIM_KIND(ClassName, Marker, Number)                                                           \
  const char* ClassName::kindMarker() const { return Marker; }                                         \
  int ClassName::kindNumber() const { return Number; }
// The rotated kind names the aligned marker because its points live in that section;
// dimGroupsForWrite tells it apart by class and adds the second marker. The three-point angular
// and the arc kind share the number 5, so only their markers distinguish them, and the number
// alone does not identify a class.
DIM_KIND(OdDbRotatedDimension, kAligned, 0)
DIM_KIND(OdDbAlignedDimension, kAligned, 1)
DIM_KIND(OdDb2LineAngularDimension, kAngular2, 2)
DIM_KIND(OdDbDiametricDimension, kDiametric, 3)
DIM_KIND(OdDbRadialDimension, kRadial, 4)
DIM_KIND(OdDb3PointAngularDimension, kAngular3, 5)
DIM_KIND(OdDbOrdinateDimension, kOrdinate, 6)
DIM_KIND(OdDbArcDimension, kArcDim, 5)
DIM_KIND(OdDbRadialDimensionLarge, kRadialLarge, 9)
#undef DIM_KIND

// A point of the shared section or of the kind's own.
#define DIM_POINT(ClassName, Get, Set, code, marker)                                                  \
  OdGePoint3d ClassName::Get() const { return m_groups.getPoint(code, OdGePoint3d(), marker); }        \
  void ClassName::Set(const OdGePoint3d& point) { dimGroupsForWrite().setPoint(code, point, marker); }
#define DIM_REAL(ClassName, Get, Set, code, marker, scale)                                            \
  double ClassName::Get() const { return m_groups.getDouble(code, 0.0, marker) * (scale); }            \
  void ClassName::Set(double value) { dimGroupsForWrite().setDouble(code, value / (scale), marker); }
#define DIM_FLAG(ClassName, Get, Set, code, marker)                                                   \
  bool ClassName::Get() const { return m_groups.getInt(code, 0, marker) != 0; }                        \
  void ClassName::Set(bool on) { dimGroupsForWrite().setInt(code, on ? 1 : 0, marker); }

// The angles of linear dimensions: files put them in the aligned section or
// after the rotated marker, so they are found in either (neither code
// appears elsewhere in a dimension) and written back into the aligned one.
#define DIM_LINEAR_ANGLE(ClassName, Get, Set, code)                                                   \
  double ClassName::Get() const { return m_groups.getDouble(code, 0.0) * kDegree; }                    \
  void ClassName::Set(double angle)                                                                    \
  {                                                                                                    \
    OdDbDxfGroups& g = dimGroupsForWrite();                                                            \
    g.remove(code, kRotated);                                                                          \
    g.setDouble(code, angle / kDegree, kAligned);                                                      \
  }

DIM_POINT(OdDbRotatedDimension, xLine1Point, setXLine1Point, 13, kAligned)
DIM_POINT(OdDbRotatedDimension, xLine2Point, setXLine2Point, 14, kAligned)
DIM_POINT(OdDbRotatedDimension, dimLinePoint, setDimLinePoint, 10, kDimension)
DIM_LINEAR_ANGLE(OdDbRotatedDimension, rotation, setRotation, 50)
DIM_LINEAR_ANGLE(OdDbRotatedDimension, oblique, setOblique, 52)

DIM_POINT(OdDbAlignedDimension, xLine1Point, setXLine1Point, 13, kAligned)
DIM_POINT(OdDbAlignedDimension, xLine2Point, setXLine2Point, 14, kAligned)
DIM_POINT(OdDbAlignedDimension, dimLinePoint, setDimLinePoint, 10, kDimension)
DIM_LINEAR_ANGLE(OdDbAlignedDimension, oblique, setOblique, 52)
#undef DIM_LINEAR_ANGLE

DIM_POINT(OdDb3PointAngularDimension, xLine1Point, setXLine1Point, 13, kAngular3)
DIM_POINT(OdDb3PointAngularDimension, xLine2Point, setXLine2Point, 14, kAngular3)
DIM_POINT(OdDb3PointAngularDimension, centerPoint, setCenterPoint, 15, kAngular3)
DIM_POINT(OdDb3PointAngularDimension, arcPoint, setArcPoint, 10, kDimension)

DIM_POINT(OdDbDiametricDimension, chordPoint, setChordPoint, 15, kDiametric)
DIM_POINT(OdDbDiametricDimension, farChordPoint, setFarChordPoint, 10, kDimension)
DIM_REAL(OdDbDiametricDimension, leaderLength, setLeaderLength, 40, kDiametric, 1.0)

DIM_POINT(OdDbRadialDimension, center, setCenter, 10, kDimension)
DIM_POINT(OdDbRadialDimension, chordPoint, setChordPoint, 15, kRadial)
DIM_REAL(OdDbRadialDimension, leaderLength, setLeaderLength, 40, kRadial, 1.0)

DIM_POINT(OdDbOrdinateDimension, origin, setOrigin, 10, kDimension)
DIM_POINT(OdDbOrdinateDimension, definingPoint, setDefiningPoint, 13, kOrdinate)
DIM_POINT(OdDbOrdinateDimension, leaderEndPoint, setLeaderEndPoint, 14, kOrdinate)

bool OdDbOrdinateDimension::isUsingXAxis() const
{
  // The axis is a bit in the shared flags: 6 + 64 = 70 means the X axis, a plain 6 the Y axis. A
  // new dimension without groups reads as 6 and so answers false.
  return (m_groups.getInt(70, kindNumber(), kDimension) & kOrdinateXAxis) != 0;
}
void OdDbOrdinateDimension::useXAxis()
{
  OdDbDxfGroups& g = dimGroupsForWrite();
  g.setInt(70, g.getInt(70, kindNumber(), kDimension) | kOrdinateXAxis, kDimension);
}
// Clears just the one bit, so the block and text position flags survive a change of axis.
void OdDbOrdinateDimension::useYAxis()
{
  OdDbDxfGroups& g = dimGroupsForWrite();
  g.setInt(70, g.getInt(70, kindNumber(), kDimension) & ~kOrdinateXAxis, kDimension);
}

// Point 10 is in the shared section and the rest in the arc section. The marker is essential for
// codes 70 and 71 here: without it isPartial and hasLeader would meet the shared section's groups
// of the same codes, and setting them could overwrite the kind and its flags.
DIM_POINT(OdDbArcDimension, arcPoint, setArcPoint, 10, kDimension)
DIM_POINT(OdDbArcDimension, xLine1Point, setXLine1Point, 13, kArcDim)
DIM_POINT(OdDbArcDimension, xLine2Point, setXLine2Point, 14, kArcDim)
DIM_POINT(OdDbArcDimension, centerPoint, setCenterPoint, 15, kArcDim)
DIM_POINT(OdDbArcDimension, leader1Point, setLeader1Point, 16, kArcDim)
DIM_POINT(OdDbArcDimension, leader2Point, setLeader2Point, 17, kArcDim)
DIM_FLAG(OdDbArcDimension, isPartial, setIsPartial, 70, kArcDim)
DIM_REAL(OdDbArcDimension, arcStartParam, setArcStartParam, 40, kArcDim, 1.0)
DIM_REAL(OdDbArcDimension, arcEndParam, setArcEndParam, 41, kArcDim, 1.0)
DIM_FLAG(OdDbArcDimension, hasLeader, setHasLeader, 71, kArcDim)

#undef DIM_POINT
#undef DIM_REAL
#undef DIM_FLAG

// ---------------------------------------------------------------------------
// Moving a dimension.

namespace
{
// An angle measured in the plane of one normal, carried by the transform
// into the plane of the other.
double transformedAngle(double degrees, const OdGeVector3d& normal, const OdGeVector3d& newNormal,
                        const OdGeMatrix3d& xform)
{
  // Turns the angle into a direction in the old plane, takes it to world coordinates, transforms
  // it and measures it in the new plane. With both normals (0, 0, 1), a quarter turn about Z takes
  // 30 degrees to 120, and a mirroring of X takes it to 150, which adding a fixed turn could not
  // give.
  const double a = degrees * kDegree;
  OdGeVector3d d = OdGeMatrix3d::planeToWorld(normal) * OdGeVector3d(std::cos(a), std::sin(a), 0.0);
  d.transformBy(xform);
  const OdGeVector3d local = OdGeMatrix3d::worldToPlane(newNormal) * d;
  // A direction that vanishes or ends up along the new normal has no angle in the plane, so the
  // old value is kept.
  if (local.x == 0.0 && local.y == 0.0)
    return degrees;
  return std::atan2(local.y, local.x) / kDegree;
}

// A dimension block that holds dimensions drawing from blocks of their own
// again is followed this deep at most (a damaged drawing may loop).
thread_local int gDimensionTransformDepth = 0;
constexpr int kMaxDimensionTransformDepth = 8;
// Raises the count for as long as the object lives, so it is lowered again also when a member's
// transform throws. The count is kept per thread.
struct DimensionTransformDepth
{
  DimensionTransformDepth() { ++gDimensionTransformDepth; }
  ~DimensionTransformDepth() { --gDimensionTransformDepth; }
  // A copy would lower the count on destruction without ever having raised it.
  DimensionTransformDepth(const DimensionTransformDepth&) = delete;
  DimensionTransformDepth& operator=(const DimensionTransformDepth&) = delete;
};
} // namespace

// Moves the stored data first and the picture block after it. Every refusal comes before
// dimGroupsForWrite, so a returned error means that this dimension has not been changed.
OdResult OdDbDimension::transformBy(const OdGeMatrix3d& xform)
{
  // The count rises only around the loop over a block's members. An outer call therefore runs at
  // 0, the dimensions in its block at 1, and those reached at 8 are refused, which ends a loop of
  // blocks that contain each other.
  if (gDimensionTransformDepth >= kMaxDimensionTransformDepth)
    return eInvalidInput;
  // Kept as a copy because the angles are measured against the old normal and have to be
  // re-expressed against the new one; both are needed until the last angle is done.
  const OdGeVector3d oldNormal = normal();
  OdGeVector3d newNormal = oldNormal;
  newNormal.transformBy(xform);
  // A matrix that flattens the normal to nothing leaves no plane to measure in, and the vector
  // could not be normalized.
  if (newNormal.isZeroLength())
    return eCannotScaleNonUniformly;
  newNormal.normalize();

  OdDbDxfGroups& g = dimGroupsForWrite();
  // Every point of the shared section and of the kind's own sections; each
  // code stands once in its section.
  const char* const sections[] = {kDimension, kAligned, kRotated, kAngular3, kAngular2,
                                  kDiametric, kRadial, kOrdinate, kArcDim, kRadialLarge};
  for (const char* marker : sections)
  {
    // dimGroupsForWrite has made sure of the shared section. Of the others a dimension has only
    // its own kind's, and the rest are skipped.
    if (marker != kDimension && !g.section(marker).found())
      continue;
    // The range covers the shared points and the kinds' own ones, which the accessors above keep
    // in 13 to 17. Only points that are present are moved, so no group is added.
    for (int code = 10; code <= 18; ++code)
      if (g.has(code, marker))
      {
        OdGePoint3d p = g.getPoint(code, OdGePoint3d(), marker);
        g.setPoint(code, p.transformBy(xform), marker);
      }
  }
  // Lengths: the leader of radial and diametric dimensions.
  const double scale = xform.scale();
  // The leader length is a plain number that no point carries, so it takes the matrix's scale: a
  // factor of 2 turns 3 into 6.
  for (const char* marker : {kDiametric, kRadial, kRadialLarge})
    if (g.section(marker).found() && g.has(40, marker))
      g.setDouble(40, g.getDouble(40, 0.0, marker) * scale, marker);
  // Angles in the dimension's plane: rotation and oblique of linear kinds
  // (in the aligned or the rotated section), the horizontal direction and
  // the text rotation.
  for (const char* marker : {kAligned, kRotated})
    for (int code : {50, 52})
      if (g.section(marker).found() && g.has(code, marker))
        g.setDouble(code, transformedAngle(g.getDouble(code, 0.0, marker), oldNormal, newNormal, xform), marker);
  // An angle that is absent stays absent. Writing one out of the default 0 would give the
  // dimension a direction it did not have.
  for (int code : {51, 53})
    if (g.has(code, kDimension))
      g.setDouble(code, transformedAngle(g.getDouble(code, 0.0, kDimension), oldNormal, newNormal, xform),
                  kDimension);
  setNormalOf(g, newNormal, kDimension);

  // The block holds the picture in world coordinates: it goes along when
  // this dimension alone draws from it.
  if (isSingleDimBlockReference())
  {
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(dimBlockId().openObject(OdDb::kForWrite).get());
    // Only a block whose name begins with "*" is moved. One with an ordinary name stays where it
    // is even if the flag is set, since moving it would also shift whatever else draws from it.
    if (!block.isNull() && block->getName().left(1) == L"*")
    {
      const DimensionTransformDepth depth;
      for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
        if (it->objectId() != objectId())
          if (OdDbEntityPtr member = it->entity(OdDb::kForWrite))
            member->transformBy(xform);
    }
  }
  return eOk;
}
