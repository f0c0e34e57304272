/*
 * Turns the fixed part of a type 100 attachment record into OdDgReferenceFields and back, and
 * answers questions about an attachment from those fields, its linkages and its stored names. The
 * read and write functions walk the same byte layout, so a change to one needs the same change in
 * the other. Setters patch the record's bytes in place through one helper, which checks the type
 * and size and marks what drawings kept as stale. Colour adjustments live apart from the fixed
 * part, in double-array linkages. The last functions compare file and model names with the host
 * database to decide whether an attachment shows the host file or its own root model.
 */
#include "references/DgReferenceRecord.h"

#include <algorithm>
#include <cmath>

#include "database/DgDatabase.h"
#include "extensions/DgExtensionClasses.h"
#include "models/DgModelOperations.h"
#include "record/DgElementRecord.h"
#include "elements/DgRecordFields.h"
#include "elements/DgResidentChanges.h"
#include "OdByteWriter.h"
#include "OdByteReader.h"
#include "elements/DgRecordOnlyElements.h"
#include "references/DgReferenceAttachment.h"

using namespace OdDgRecordFields;

namespace
{
constexpr OdInt16 kTypeReferenceAttachment = 100;
constexpr OdUInt16 kDoubleArrayLinkage = 0x56D5;
// Kinds of double array that carry colour adjustments: 14 holds one value, 9 holds two and 11
// holds four. An array of one of these kinds with another count is ignored on reading.
constexpr OdInt32 kTransparencyArray = 14;
constexpr OdInt32 kAdjustArray = 9;
constexpr OdInt32 kAdjustWithHueArray = 11;

OdGePoint3d readPoint3(OdByteReader& r)
{
  // Each coordinate is read in a statement of its own because C++ leaves the evaluation order of
  // constructor arguments open, and x, y and z could otherwise be swapped.
  const double x = r.readDouble();
  const double y = r.readDouble();
  const double z = r.readDouble();
  return OdGePoint3d(x, y, z);
}

std::size_t fixedEnd(const OdDgElement& e)
{
  return fieldsEnd(e);
}

// A NaN passes through unchanged, since both comparisons are false for it.
double clampTo(double v, double lo, double hi)
{
  return v < lo ? lo : (v > hi ? hi : v);
}

// Overwrites bytes inside the record, `at` being counted from kFieldsAt and not from the record's
// start. Returns false, with nothing noted or written, for another element type or a record too
// short for the fixed part. Callers must pass bytes that match the layout at that offset.
bool patch(OdDgElement& e, std::size_t at, const std::vector<OdUInt8>& bytes)
{
  if (e.getElementType() != kTypeReferenceAttachment)
    return false;
  const std::size_t end = fixedEnd(e);
  if (end < OdDgReferenceFields::kFieldsAt + OdDgReferenceFields::kFixedSize)
    return false;
  // The raw setters pass by the write gate: what drawings kept of the
  // attachment is stale all the same.
  odDgNoteResidentChange();
  return e.patchRecord(OdDgReferenceFields::kFieldsAt + at, bytes.data(), bytes.size());
}

// Parses the double-array linkages in stored order. One that does not parse leaves a null entry,
// so callers must test each pointer before using it.
std::vector<OdSmartPtr<OdDgDoubleArrayLinkage>> doubleArrays(const OdDgElement& e)
{
  std::vector<OdSmartPtr<OdDgDoubleArrayLinkage>> out;
  for (const OdDgLinkageBytes* bytes : e.linkages().linkages(kDoubleArrayLinkage))
  {
    OdSmartPtr<OdDgDoubleArrayLinkage> l = OdRxObjectImpl<OdDgDoubleArrayLinkage, OdDgDoubleArrayLinkage>::createObject();
    if (l->setFromRawData(bytes->data(), bytes->size()))
      out.push_back(l);
    else
      out.push_back(OdSmartPtr<OdDgDoubleArrayLinkage>());
  }
  return out;
}
} // namespace

// Parses into a local copy and assigns it to *this only at the end, so a false return leaves the
// previous field values untouched. The order of the reads is the record layout and must stay in
// step with write().
bool OdDgReferenceFields::read(const OdDgElement& attachment)
{
  if (attachment.getElementType() != kTypeReferenceAttachment)
    return false;
  const std::size_t end = fixedEnd(attachment);
  if (end < kFieldsAt + kFixedSize)
    return false;
  // The reader is bounded by the end of the fields, so a truncated record ends in an OdError,
  // caught below and turned into false, and not in a read of whatever follows.
  OdByteReader r(attachment.recordBytes().data() + kFieldsAt, end - kFieldsAt);
  OdDgReferenceFields f;
  try
  {
    f.opaqueWord1 = static_cast<OdInt32>(r.readU32());
    f.opaqueWord2 = static_cast<OdInt32>(r.readU32());
    f.attachmentNumber = static_cast<OdInt32>(r.readU32());
    f.linkedElementHandle = r.readU64();
    f.flags1 = r.readU32();
    f.flags2 = r.readU32();
    f.displayPriority = static_cast<OdInt32>(r.readU32());
    for (ViewEntry& v : f.views)
    {
      v.flags1 = r.readU32();
      v.flags2 = r.readU32();
      v.value = static_cast<OdInt32>(r.readU32());
    }
    f.nestLevel = r.readU16();
    f.opaqueShort1 = static_cast<OdInt16>(r.readU16());
    f.referenceOrigin = readPoint3(r);
    f.masterOrigin = readPoint3(r);
    f.transformation = OdGeMatrix3d();
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col)
        f.transformation(row, col) = r.readDouble();
    f.scale = r.readDouble();
    f.opaquePoint2d.x = r.readDouble();
    f.opaquePoint2d.y = r.readDouble();
    f.frontClipDepth = r.readDouble();
    f.backClipDepth = r.readDouble();
    f.auxPoint = readPoint3(r);
    f.auxValue = r.readDouble();
    f.nestDepth = r.readU16();
    f.opaqueShort2 = static_cast<OdInt16>(r.readU16());
    f.unitsCode = r.readU16();
    // Each clip point takes two doubles, 16 bytes: a count of 3 needs 48 bytes left. Testing this
    // first also keeps a bad count from sizing the vector.
    const OdUInt16 count = r.readU16();
    // The clip points must lie in the record before any is kept.
    if (static_cast<std::size_t>(count) * 16u > r.remaining())
      return false;
    f.clipPoints.resize(count);
    for (OdGePoint2d& p : f.clipPoints)
    {
      p.x = r.readDouble();
      p.y = r.readDouble();
    }
  }
  catch (const OdError&)
  {
    return false;
  }
  *this = f;
  return true;
}

// Appends the fields in exactly the order read() takes them. Nothing is cleared first, so `out`
// may already hold bytes.
void OdDgReferenceFields::write(std::vector<OdUInt8>& out) const
{
  putU32(out, static_cast<OdUInt32>(opaqueWord1));
  putU32(out, static_cast<OdUInt32>(opaqueWord2));
  putU32(out, static_cast<OdUInt32>(attachmentNumber));
  // The 64-bit handle goes out as two words, low half first: 0x0000000100000002 is written as 2
  // and then 1.
  putU32(out, static_cast<OdUInt32>(linkedElementHandle & 0xFFFFFFFFu));
  putU32(out, static_cast<OdUInt32>(linkedElementHandle >> 32));
  putU32(out, flags1);
  putU32(out, flags2);
  putU32(out, static_cast<OdUInt32>(displayPriority));
  for (const ViewEntry& v : views)
  {
    putU32(out, v.flags1);
    putU32(out, v.flags2);
    putU32(out, static_cast<OdUInt32>(v.value));
  }
  putU16(out, nestLevel);
  putU16(out, static_cast<OdUInt16>(opaqueShort1));
  putPoint(out, referenceOrigin, true);
  putPoint(out, masterOrigin, true);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      putDouble(out, transformation(row, col));
  putDouble(out, scale);
  putDouble(out, opaquePoint2d.x);
  putDouble(out, opaquePoint2d.y);
  putDouble(out, frontClipDepth);
  putDouble(out, backClipDepth);
  putPoint(out, auxPoint, true);
  putDouble(out, auxValue);
  putU16(out, nestDepth);
  putU16(out, static_cast<OdUInt16>(opaqueShort2));
  putU16(out, unitsCode);
  // The count is a 16-bit field, so it is capped at 65535; the loop below stops at the same limit
  // to keep count and points in agreement.
  putU16(out, static_cast<OdUInt16>(std::min<std::size_t>(clipPoints.size(), 0xFFFF)));
  for (std::size_t i = 0; i < clipPoints.size() && i < 0xFFFF; ++i)
  {
    putDouble(out, clipPoints[i].x);
    putDouble(out, clipPoints[i].y);
  }
}

// When the record cannot be read, m_valid is false and m_fields keeps its default values, so the
// getters still answer, but with defaults.
OdDgReferenceAttachment::OdDgReferenceAttachment(const OdDgElement& attachment) : m_element(attachment)
{
  m_valid = m_fields.read(attachment);
}

// Starts from the default adjustment and applies the linkages in order. Brightness and saturation
// are stored as their distance from 100: a stored 30 reads as 70.
OdDgReferenceAttachment::ColorAdjustment OdDgReferenceAttachment::getColorAdjustment() const
{
  ColorAdjustment a;
  double t = 0.0;
  // Later arrays overwrite what earlier ones set; switches are only ever
  // set, never cleared.
  for (const OdSmartPtr<OdDgDoubleArrayLinkage>& l : doubleArrays(m_element))
  {
    if (l.isNull())
      continue;
    const OdInt32 kind = l->getArrayKind();
    const OdUInt32 n = l->getCount();
    if (kind == kTransparencyArray && n == 1)
      t = l->getValue(0);
    else if (kind == kAdjustArray && n == 2)
    {
      a.brightness = clampTo(100.0 - l->getValue(0), 0.0, 100.0);
      a.saturation = clampTo(100.0 - l->getValue(1), 0.0, 100.0);
    }
    else if (kind == kAdjustWithHueArray && n == 4)
    {
      a.brightness = clampTo(100.0 - l->getValue(0), 0.0, 100.0);
      a.saturation = clampTo(100.0 - l->getValue(1), 0.0, 100.0);
      a.hue = clampTo(l->getValue(2), 0.0, 360.0);
      const double flags = l->getValue(3);
      // Converting a NaN, an infinity or a value too large for the integer type is undefined in
      // C++, so such a value counts as no switches. A stored 3.0 turns on both absolute and hueOn.
      const OdInt64 bits = std::isfinite(flags) && std::fabs(flags) < 1e15 ? static_cast<OdInt64>(flags) : 0;
      if (bits & 1)
        a.absolute = true;
      if (bits & 2)
        a.hueOn = true;
    }
  }
  // The stored value t is turned round into an opacity byte under a leading 0x02. For t = 0.25, c
  // is 0.75, 0.75 * 255 is cut to 191, and the result is 0x020000BF. Without a transparency array
  // t stays 0 and gives 0x020000FF.
  const double c = 1.0 - t;
  // Written as a negated test so that a NaN lands here too, together with t above 1. A negative t
  // makes c exceed 1, meets neither branch and leaves the default.
  if (!(c >= 0.0))
    a.transparency = 0x02000000;
  else if (c <= 1.0)
    a.transparency = 0x02000000u | (static_cast<OdUInt32>(c * 255.0) & 0xFFu);
  return a;
}

OdGePoint2d OdDgReferenceAttachment::getClipPoint(std::size_t i) const
{
  if (i >= m_fields.clipPoints.size())
    throw OdError(eInvalidIndex);
  return m_fields.clipPoints[i];
}

// An index past the stored views is no error: it gets an entry with the default first flags and
// the other members as constructed.
OdDgReferenceFields::ViewEntry OdDgReferenceAttachment::getViewEntry(OdUInt32 index) const
{
  if (index < m_fields.views.size())
    return m_fields.views[index];
  OdDgReferenceFields::ViewEntry v;
  v.flags1 = kDefaultViewFlags1;
  return v;
}

// Builds the raw record bytes and lets the element parse them, so a new attachment goes through
// the same reading code as one from a file. The element returned has not been added to any
// database here.
OdDgElementPtr odDgNewReferenceAttachment(const OdDgReferenceFields& fields)
{
  // A complex header (type 100, the complex bit), a component count of 0
  // and the fixed part; the attribute offset points at the record's end.
  std::vector<OdUInt8> b(OdDgReferenceFields::kFieldsAt, 0);
  std::vector<OdUInt8> fixed;
  fields.write(fixed);
  b.insert(b.end(), fixed.begin(), fixed.end());
  // Lengths in the header are counted in 16-bit words, so the record must have an even number of
  // bytes.
  if (b.size() % 2)
    b.push_back(0);
  OdByteWriter w(b.data(), b.size());
  w.u16At(4, static_cast<OdUInt16>(kTypeReferenceAttachment));
  w.u16At(6, 0x2000);
  // The word count leaves out the first 4 bytes: a record of 500 bytes gives (500 - 4) / 2 = 248.
  const OdUInt32 words = static_cast<OdUInt32>((b.size() - 4) / 2);
  w.u32At(8, words);
  w.u32At(12, words);
  OdDgElementPtr e = OdDgElement::cast(OdDgReferenceAttachmentHeader::desc()->create().get());
  OdDgRecordKey key;
  key.read(b.data(), b.size(), 0);
  e->readRecord(key, b.data(), static_cast<OdUInt32>(b.size()));
  return e;
}

// Replaces the whole fixed part at once. The number of clip points must equal the one stored,
// because the patch overwrites bytes in place and cannot make the record longer or shorter.
OdResult odDgReferenceSetFields(OdDgElement& attachment, const OdDgReferenceFields& fields)
{
  OdDgReferenceFields old;
  if (!old.read(attachment) || old.clipPoints.size() != fields.clipPoints.size())
    return eInvalidInput;
  std::vector<OdUInt8> bytes;
  fields.write(bytes);
  return patch(attachment, 0, bytes) ? eOk : eInvalidInput;
}

OdResult odDgReferenceSetScale(OdDgElement& attachment, double scale)
{
  // The negated comparison rejects NaN as well as zero and negative scales; infinity needs the
  // second test.
  if (!(scale > 0.0) || !std::isfinite(scale))
    return eInvalidInput;
  std::vector<OdUInt8> bytes;
  putDouble(bytes, scale);
  return patch(attachment, OdDgReferenceFields::kScaleAt, bytes) ? eOk : eInvalidInput;
}

// Changes only bit 2 of the second flag word and keeps the rest: flags of 5 become 7 when shown,
// and 7 becomes 5 when hidden.
bool odDgReferenceSetDisplayFlag(OdDgElement& attachment, bool displayed)
{
  OdDgReferenceFields f;
  if (!f.read(attachment))
    return false;
  return odDgReferenceSetFlags2(attachment, displayed ? (f.flags2 | 2u) : (f.flags2 & ~2u));
}

bool odDgReferenceSetNestingDepth(OdDgElement& attachment, OdUInt16 depth)
{
  std::vector<OdUInt8> bytes;
  putU16(bytes, depth);
  return patch(attachment, OdDgReferenceFields::kNestLevelAt, bytes);
}

bool odDgReferenceSetFlags2(OdDgElement& attachment, OdUInt32 flags)
{
  std::vector<OdUInt8> bytes;
  putU32(bytes, flags);
  return patch(attachment, OdDgReferenceFields::kFlags2At, bytes);
}

// Replaces the colour arrays of the attachment while keeping double arrays of other kinds,
// including those that do not parse. Kept arrays end up ahead of the new ones.
void odDgReferenceSetColorAdjustment(OdDgElement& attachment, const OdDgReferenceAttachment::ColorAdjustment& adjust)
{
  // Copies, not pointers, since removeLinkages below takes away every linkage with this id, the
  // foreign ones included.
  std::vector<OdDgLinkageBytes> kept;
  for (const OdDgLinkageBytes* bytes : attachment.linkages().linkages(kDoubleArrayLinkage))
  {
    OdSmartPtr<OdDgDoubleArrayLinkage> l = OdRxObjectImpl<OdDgDoubleArrayLinkage, OdDgDoubleArrayLinkage>::createObject();
    const bool ours = l->setFromRawData(bytes->data(), bytes->size()) &&
                      (l->getArrayKind() == kTransparencyArray || l->getArrayKind() == kAdjustArray ||
                       l->getArrayKind() == kAdjustWithHueArray);
    if (!ours)
      kept.push_back(*bytes);
  }
  attachment.removeLinkages(kDoubleArrayLinkage);
  for (const OdDgLinkageBytes& whole : kept)
    if (whole.size() >= 4)
      attachment.addRawLinkage(kDoubleArrayLinkage, whole.data() + 4, whole.size() - 4);
  const auto add = [&](OdInt32 kind, std::initializer_list<double> values) {
    OdSmartPtr<OdDgDoubleArrayLinkage> l = OdRxObjectImpl<OdDgDoubleArrayLinkage, OdDgDoubleArrayLinkage>::createObject();
    l->setArrayKind(kind);
    for (double v : values)
      l->addValue(v);
    OdDgLinkageBytes data;
    l->getData(data);
    attachment.addRawLinkage(kDoubleArrayLinkage, data.data(), data.size());
  };
  if ((adjust.transparency >> 24) == 2)
  {
    // Inverse of the reading: a byte of 0xFF gives t = 0, which is the default and needs no
    // linkage.
    const double t = 1.0 - (adjust.transparency & 0xFFu) / 255.0;
    if (std::fabs(t) > 1e-10)
      add(kTransparencyArray, {t});
  }
  // Only one of the two adjustment arrays is written. The four-value form is needed as soon as a
  // switch is on; otherwise brightness 70 with saturation 100 is stored as the pair {30, 0}, and
  // 100 with 100 as nothing.
  if (adjust.absolute || adjust.hueOn || adjust.flag3)
    add(kAdjustWithHueArray, {100.0 - adjust.brightness, 100.0 - adjust.saturation, adjust.hue,
                              double((adjust.absolute ? 1 : 0) | (adjust.hueOn ? 2 : 0) | (adjust.flag3 ? 4 : 0))});
  else if (std::fabs(100.0 - adjust.brightness) > 1e-10 || std::fabs(100.0 - adjust.saturation) > 1e-10)
    add(kAdjustArray, {100.0 - adjust.brightness, 100.0 - adjust.saturation});
}

// Only the last extension goes: "C:\work\plan.v2.dgn" gives "plan.v2".
OdString odDgReferenceBaseName(const OdString& fileName)
{
  std::string s = fileName.toUtf8();
  std::replace(s.begin(), s.end(), '\\', '/');
  const std::size_t dot = s.rfind('.');
  if (dot != std::string::npos)
    s = s.substr(0, dot);
  const std::size_t slash = s.rfind('/');
  if (slash != std::string::npos)
    s = s.substr(slash + 1);
  return OdString(s, CP_UTF_8);
}

namespace
{
// The stored file name as compared with the host's: everything up to the
// first ":" and then up to the last "\" or "/" taken off.
std::string strippedFileName(const OdString& name)
{
  std::string s = name.toUtf8();
  const std::size_t colon = s.find(':');
  if (colon != std::string::npos)
    s = s.substr(colon + 1);
  const std::size_t slash = s.find_last_of("\\/");
  if (slash != std::string::npos)
    s = s.substr(slash + 1);
  return s;
}
} // namespace

// Compares bare file names only, so directories and drives play no part. An empty stored name
// means the host file, even when the host has no name yet.
bool odDgReferenceNamesHostFile(const OdString& storedName, const OdString& hostFileName)
{
  if (storedName.isEmpty())
    return true;
  if (hostFileName.isEmpty())
    return false;
  std::string stored = strippedFileName(storedName), host = strippedFileName(hostFileName);
  // A name that ends in a separator strips to nothing and matches no file.
  if (stored.empty() || host.empty())
    return false;
#ifdef _WIN32
  auto lower = [](std::string& t) {
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  };
  lower(stored);
  lower(host);
#endif
  // The stored name may lack its extension, but the host's may not: "plan" matches a host
  // "plan.dgn", while "plan.dgn" does not match a host "plan".
  return stored == host || stored + ".dgn" == host;
}

bool odDgReferenceGetLayoutSetupFlag(const OdDgElement& attachment)
{
  return attachment.getElementType() == kTypeReferenceAttachment &&
         (attachment.recordFlags() & OdDgRecordFlags::kLayoutSetup) != 0;
}

void odDgReferenceSetLayoutSetupFlag(OdDgElement& attachment, bool on)
{
  if (attachment.getElementType() == kTypeReferenceAttachment)
    attachment.setRecordFlags(OdDgRecordFlags::kLayoutSetup, on);
}

// Returns null when the attachment has no database or id, its layout flag is off, or the database
// has no layout for it; notifyReferenceLinks then falls back to the stored owner. An object of
// another class in that place throws.
OdDgElementPtr odDgReferenceLayoutParent(const OdDgElement& attachment)
{
  OdDgDatabase* db = attachment.database();
  if (!db || attachment.elementId().isNull() || !odDgReferenceGetLayoutSetupFlag(attachment) ||
      !attachment.isKindOf(OdDgReferenceAttachmentHeader::desc()))
    return OdDgElementPtr();
  OdDgElementPtr layout = db->getReferenceLayout(attachment.elementId());
  if (layout.isNull())
    return layout;
  if (!OdDgReferenceLayout::cast(layout.get()).get())
    throw OdError(eNotThatKindOfClass);
  return layout;
}

// A host model name that finds a model decides at once, without a look at the file name. Otherwise
// the file name must lead to the host, and an attachment without a model name gets the default
// model.
OdDgElementId odDgReferenceSelfReferencedModel(const OdDgElement& attachment)
{
  OdDgDatabase* db = attachment.database();
  if (!db || attachment.getElementType() != kTypeReferenceAttachment)
    return OdDgElementId();
  OdDgReferenceAttachment ref(attachment);
  const OdString host = ref.getHostModelName();
  if (!host.isEmpty())
  {
    const OdDgElementId id = odDgModelTableGetAt(db, host);
    if (!id.isNull())
      return id;
  }
  const std::string file = strippedFileName(ref.getFileName());
  if (!odDgReferenceNamesHostFile(ref.getFileName(), db->getFilename()))
    return OdDgElementId();
  const OdString model = ref.getModelName();
  if (!model.isEmpty())
    return file.empty() ? OdDgElementId() : odDgModelTableGetAt(db, model);
  const OdDgElementId active = db->getDefaultModelId();
  return active;
}

namespace
{
// Gives an empty name for a null or erased id and for an element that is not a model, so callers
// need no checks of their own.
OdString modelNameOf(const OdDgElementId& id)
{
  OdDgElementPtr e = id.isNull() || id.isErased() ? OdDgElementPtr() : id.openObject();
  const OdDgModel* model = dynamic_cast<const OdDgModel*>(e.get());
  return model ? model->getName() : OdString();
}
} // namespace

// True when the attachment shows the very model it is rooted in. Only that direct case is tested:
// a loop that passes through a second model is not reported.
bool odDgReferenceIsCircular(const OdDgElement& attachment)
{
  OdDgDatabase* db = attachment.database();
  if (!db || attachment.getElementType() != kTypeReferenceAttachment)
    return false;
  const OdDgElementId root = attachment.getRootModelId();
  if (root.isNull())
    return false;
  const OdString rootName = modelNameOf(root);
  const OdDgReferenceAttachment ref(attachment);
  const OdString hostModel = ref.getHostModelName();
  const OdString modelName = ref.getModelName();
  if (!hostModel.isEmpty())
  {
    // A model found by its host name settles the answer by id. If none is found, the decision
    // falls through to the file and model names below.
    const OdDgElementId shown = odDgModelTableGetAt(db, hostModel);
    if (!shown.isNull())
      return shown == root;
  }
  else if (!modelName.isEmpty() && modelName != rootName)
    return false;
  // The model shown when the names lead to the host file.
  OdString shownName = modelName;
  // Without a model name the default model is the one shown: an attachment in model "A" with no
  // file or model name is circular when "A" is the default.
  if (shownName.isEmpty())
  {
    const OdDgElementId fallback = db->getDefaultModelId();
    if (fallback.isNull())
      return false;
    shownName = modelNameOf(fallback);
  }
  const OdString host = db->getFilename();
  const OdString file = ref.getFileName();
  const OdString full = ref.getFullFileName();
  // Either the stored or the full file name may lead to the host. The full name counts only when
  // it is not empty, because odDgReferenceNamesHostFile takes an empty name for the host and would
  // make every attachment match.
  const bool namesHost = strippedFileName(file).empty() || odDgReferenceNamesHostFile(file, host) ||
                         (!full.isEmpty() && odDgReferenceNamesHostFile(full, host));
  return namesHost && shownName == rootName;
}
