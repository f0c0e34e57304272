// Writing DXF files, ASCII or binary, R12 to 2018: the sections in the
// order readers expect, every object's shared groups from the database and
// its class body as kept.

#include <algorithm>
#include <map>
#include <charconv>
#include <cmath>
#include <cstring>

#include "DbDxfR12.h"
#include "DbDxfText.h"
#include "DbEntityHelpers.h"
#include "OdDbDictionary.h"
#include "OdDbDimAssoc.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "OdAnsiString.h"

namespace
{
// Turns a database into the text or bytes of one DXF file. The entry points at the end settle the
// version and call run(), which first adds the records the format needs to the database and then
// writes section by section. Whatever is written ends in group() or binaryGroup(), where R12
// filtering, text encoding and the choice between ASCII and binary form are made, so the section
// code mostly deals in codes and text values. R12 takes a path of its own: newer entities are
// replaced by simpler records, and the header is made after the body. Kept class bodies without
// subclass markers get them from withMarkers() for later versions.
template <class T> T* as(const OdDbObjectId& id)
{
  OdDbObject* p = id.stub() ? id.stub()->object : nullptr;
  return p && p->isKindOf(T::desc()) ? static_cast<T*>(p) : nullptr;
}

// The result is the subclass marker under which table() sets a record's fields. Every table that
// table() writes needs an entry here, because the marker is used there without a test for null.
const char* recordMarker(const char* table)
{
  static const std::pair<const char*, const char*> markers[] = {
      {"LAYER", "AcDbLayerTableRecord"},      {"LTYPE", "AcDbLinetypeTableRecord"},
      {"STYLE", "AcDbTextStyleTableRecord"},  {"VIEW", "AcDbViewTableRecord"},
      {"VPORT", "AcDbViewportTableRecord"},   {"UCS", "AcDbUCSTableRecord"},
      {"APPID", "AcDbRegAppTableRecord"},     {"DIMSTYLE", "AcDbDimStyleTableRecord"},
      {"BLOCK_RECORD", "AcDbBlockTableRecord"}};
  for (const auto& m : markers)
    if (std::strcmp(m.first, table) == 0)
      return m.second;
  return nullptr;
}
// Bodies read from R12 files have no subclass markers; later versions need
// them. The markers of each class, and the group before which a further
// marker goes.
struct MarkerPlan
{
  const char* first;
  const char* second;
  // Codes that call for the second marker, whichever comes first in the body. Zero is an unused
  // place, and -1 in the first place means right after the first marker.
  int secondBefore[6];
};

// Returns false for a type it does not know, and the body then goes out without added markers.
// Group 70 is read up front because the classes of polylines, vertices and dimensions depend on
// its bits.
bool planFor(const std::string& type, const OdDbDxfGroups& body, MarkerPlan& plan)
{
  const OdInt64 flags = body.getInt(70, 0);
  plan = MarkerPlan{nullptr, nullptr, {0, 0, 0, 0, 0, 0}};
  if (type == "LINE" || type == "3DLINE")
    plan.first = "AcDbLine";
  else if (type == "POINT")
    plan.first = "AcDbPoint";
  else if (type == "CIRCLE")
    plan.first = "AcDbCircle";
  else if (type == "ARC")
    plan = MarkerPlan{"AcDbCircle", "AcDbArc", {50, 51}};
  else if (type == "TEXT")
    plan = MarkerPlan{"AcDbText", "AcDbText", {73}};
  else if (type == "ATTDEF")
    plan = MarkerPlan{"AcDbText", "AcDbAttributeDefinition", {3, 2, 70, 73, 74}};
  else if (type == "ATTRIB")
    plan = MarkerPlan{"AcDbText", "AcDbAttribute", {2, 70, 73, 74}};
  else if (type == "SOLID" || type == "TRACE")
    plan.first = "AcDbTrace";
  else if (type == "3DFACE")
    plan.first = "AcDbFace";
  else if (type == "SHAPE")
    plan.first = "AcDbShape";
  else if (type == "INSERT")
    plan.first = "AcDbBlockReference";
  else if (type == "VIEWPORT")
    plan.first = "AcDbViewport";
  else if (type == "BLOCK")
    plan.first = "AcDbBlockBegin";
  else if (type == "ENDBLK")
    plan.first = "AcDbBlockEnd";
  else if (type == "POLYLINE")
    plan.first = (flags & 64) ? "AcDbPolyFaceMesh" : (flags & 16) ? "AcDbPolygonMesh" : (flags & 8) ? "AcDb3dPolyline"
                                                                                                     : "AcDb2dPolyline";
  else if (type == "VERTEX")
  {
    // The bits are tested in combination: 192 (128 and 64) is a mesh vertex, 128 alone a face
    // record, 64 alone a polygon mesh vertex. Testing 64 first would take the vertices of polyface
    // meshes for those of polygon meshes.
    plan.first = "AcDbVertex";
    plan.second = (flags & 128) ? ((flags & 64) ? "AcDbPolyFaceMeshVertex" : "AcDbFaceRecord")
                  : (flags & 64) ? "AcDbPolygonMeshVertex"
                  : (flags & 32) ? "AcDb3dPolylineVertex"
                                 : "AcDb2dVertex";
    plan.secondBefore[0] = -1; // right after the first
  }
  else if (type == "DIMENSION")
  {
    plan.first = "AcDbDimension";
    // The low three bits hold the kind and the higher ones are separate flags, so they are masked
    // off: 162 & 7 is 2, a two-line angular dimension. Values 6 and 7 both reach the default.
    switch (flags & 7)
    {
    case 0:
    case 1:
      plan.second = "AcDbAlignedDimension";
      break;
    case 2:
      plan.second = "AcDb2LineAngularDimension";
      break;
    case 3:
      plan.second = "AcDbDiametricDimension";
      break;
    case 4:
      plan.second = "AcDbRadialDimension";
      break;
    case 5:
      plan.second = "AcDb3PointAngularDimension";
      break;
    default:
      plan.second = "AcDbOrdinateDimension";
      break;
    }
    const int before[6] = {13, 14, 15, 16, 40, 0};
    std::copy(before, before + 6, plan.secondBefore);
  }
  return plan.first != nullptr;
}

// A body that has any marker already is returned as it is, so calling this twice adds nothing.
// Otherwise the groups keep their order and only markers go in between: an ARC body of 10, 40, 50,
// 51 becomes AcDbCircle, 10, 40, AcDbArc, 50, 51.
OdDbDxfGroups withMarkers(const std::string& type, const OdDbDxfGroups& body)
{
  MarkerPlan plan;
  if (body.has(100) || !planFor(type, body, plan))
    return body;
  OdDbDxfGroups out;
  out.append(100, std::string_view(plan.first));
  bool secondDone = plan.second == nullptr;
  if (!secondDone && plan.secondBefore[0] == -1)
  {
    out.append(100, std::string_view(plan.second));
    secondDone = true;
  }
  for (auto it = body.begin(); it != body.end(); ++it)
  {
    const int code = it.code();
    if (!secondDone)
    {
      // Extended data starts at code 1000 and must stay behind the class groups, so its first
      // group also brings the second marker if none of the listed codes came before it.
      bool here = code >= 1000;
      for (int c : plan.secondBefore)
        here = here || (c != 0 && code == c);
      if (here)
      {
        out.append(100, std::string_view(plan.second));
        secondDone = true;
      }
    }
    out.appendCopy(body, it.offset());
  }
  // Reached when neither a listed code nor extended data turned up. The marker then closes the
  // body, except for a second AcDbText, which is left out.
  if (!secondDone && std::string(plan.second) != "AcDbText")
    out.insert(out.xdataOffset(), 100, plan.second);
  return out;
}
} // namespace

// One writer makes one file: the output buffer, the next handle and the R12 counts carry over from
// one section to the next and are not reset by run().
class OdDbDxfWriter
{
public:
  OdDbDxfWriter(OdDbDatabase* pDb, bool binary, OdDb::DwgVersion version, int precision)
      : m_db(pDb), m_binary(binary), m_version(version), m_precision(precision)
  {
    m_r12 = version <= OdDb::vAC12;
    // From vAC21 on texts are UTF-8. Before that they are in the drawing's code page, and
    // textOut() converts them.
    m_utf8 = version >= OdDb::vAC21;
    m_codePage = pDb->getDWGCODEPAGE();
    m_nextHandle = OdUInt64(pDb->handseed());
  }

  // Returns the whole file, or an empty string when a sink has taken it.
  std::string run(bool thumbnail);
  // The text handed over in pieces that each end before a (0, type)
  // group, so that a reader of records never holds the whole file.
  void setSink(const std::function<void(std::string_view)>* sink) { m_sink = sink; }
  // What an R12 file could not hold as the drawing does (see saveNotes()).
  std::vector<std::string> notes() const;

private:
  void ensureFileRecords();
  void group(int code, std::string_view value);
  void group(int code, const char* value) { group(code, std::string_view(value)); }
  // The group at an offset; binary chunks kept as bytes are written from
  // their bytes.
  void groupAt(const OdDbDxfGroups& g, std::size_t offset);
  // Does for raw bytes what group() does for text values, with the same filter and the same code
  // format. A change to how codes are written in binary files has to be made in both.
  void binaryGroup(int code, std::string_view bytes);
  void groupInt(int code, OdInt64 value);
  void groupDouble(int code, double value);
  void groupHandle(int code, const OdDbHandle& h) { group(code, OdDbDxfGroups::formatHandle(h)); }
  void groups(const OdDbDxfGroups& g);
  bool keep(int code) const;
  std::string textOut(std::string_view utf8) const;

  void header();
  void classes();
  void tables();
  void table(const OdDbObjectId& tableId);
  void blocks();
  void entities();
  void objects();
  void thumbnail();
  void entity(const OdDbEntity* pEntity, const OdDbObjectId& ownerId);
  void entityProperties(const OdDbEntity* pEntity, const OdDbObjectId& ownerId);
  void r12Entity(const OdDbEntity* pEntity, const OdDbObjectId& ownerId);
  void commonObject(const OdDbObject* pObject, const char* type, const OdDbObjectId& ownerId, int handleCode = 5);
  void dictionary(const OdDbDictionary* pDict);

  OdDbDatabase* m_db;
  bool m_binary;
  OdDb::DwgVersion m_version;
  // Significant digits of reals in ASCII files. It counts only from 1 to 16; with other values,
  // and in binary files, formatDouble() decides.
  int m_precision;
  // Handles for records made while writing (R12 forms of newer entities).
  OdUInt64 m_nextHandle = 1;
  bool m_r12 = false;
  bool m_utf8 = true;
  OdCodePageId m_codePage = CP_ANSI_1252;
  // Output not yet handed on. With a sink set it is emptied along the way, so offsets into it hold
  // only within one group.
  std::string m_out;
  // Not owned: the function it points to must outlive run(). Null means the file is returned as a
  // string.
  const std::function<void(std::string_view)>* m_sink = nullptr;
  // Newer kinds met in an R12 file: how many went as what they draw, and
  // how many were left out because they draw nothing R12 holds.
  std::map<std::string, std::pair<int, int>> m_r12Kinds;
};

// ---------------------------------------------------------------------------
// Groups

bool OdDbDxfWriter::keep(int code) const
{
  // The filter sits beneath the section code, so that code may write a marker such as group 100
  // without asking for the version first. Groups that pass here but have no place in R12 need
  // their own test where they are written.
  if (!m_r12)
    return true;
  // R12 knows no subclass markers, owners, pointers or the newer groups.
  if (code == 100 || code == 102 || (code >= 300 && code <= 369) || (code >= 370 && code <= 999 && code != 999))
    return false;
  if (code >= 90 && code <= 99)
    return false;
  if (code >= 160 && code <= 169)
    return false;
  // What is left passes, extended data from 1000 up included.
  return true;
}

std::string OdDbDxfWriter::textOut(std::string_view utf8) const
{
  if (m_utf8)
    return std::string(utf8);
  bool ascii = true;
  for (char c : utf8)
    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  // The common case needs no conversion, as ASCII text has the same bytes in UTF-8 and in the code
  // page.
  if (ascii)
    return std::string(utf8);
  // Files before 2007 are in the drawing's code page: what it holds is
  // written as its bytes, anything else as \U+XXXX.
  const OdString wide(std::string(utf8), CP_UTF_8);
  std::string out;
  for (int i = 0; i < wide.getLength(); ++i)
  {
    const OdChar c = wide.getAt(i);
    if (c < 0x80)
    {
      out += char(c);
      continue;
    }
    const OdString one(c, 1);
    const std::string bytes = OdAnsiString(one, m_codePage).str();
    // A character fits the code page only if its bytes convert back to the same character. "é" in
    // code page 1252 is E9 and returns as "é", so one byte is written. A "?" here can only be a
    // substitute, since a real question mark was copied above as ASCII.
    if (!bytes.empty() && bytes != "?" && OdString(bytes, m_codePage) == one)
      out += bytes;
    else
      out += odDbDxfEscapeNonAscii(odDbDxfUtf8(one));
  }
  return out;
}

// Values arrive as text for ASCII and binary files alike. In binary files the kind of the code
// decides into how many bytes that text is parsed, so a wrong kind would shift everything a reader
// takes from there on.
void OdDbDxfWriter::group(int code, std::string_view value)
{
  if (!keep(code))
    return;
  // R12 writes its header after the rest, from what the rest took.
  if (code == 0 && m_sink && !m_r12 && m_out.size() >= (1u << 20))
  {
    (*m_sink)(m_out);
    // The piece handed over is at least 1 MiB and the (0, type) group that caused the handover
    // opens the next one. A view kept by the sink would be stale after this.
    m_out.clear();
  }
  if (!m_binary)
  {
    // Codes right-aligned in three columns, as every DXF writer pads them.
    char buf[16] = {' ', ' '};
    // buf begins with two spaces, and width says how many stay in front: 5 becomes "  5", 62
    // becomes " 62" and 330 fills all three columns.
    const int width = code < 10 ? 2 : code < 100 ? 1 : 0;
    char* end = std::to_chars(buf + width, buf + sizeof(buf) - 1, code).ptr;
    *end++ = '\n';
    m_out.append(buf, std::size_t(end - buf));
    const OdDbDxfGroups::Kind kind = OdDbDxfGroups::kindOf(code);
    // Caret coding has to come before textOut(): a line feed becomes "^J" and no longer breaks the
    // line, and the code page conversion then sees only printable characters.
    if (kind == OdDbDxfGroups::kText && odDbDxfNeedsCaret(value))
      m_out += textOut(odDbDxfEncodeCaret(value));
    else if (kind == OdDbDxfGroups::kText && !m_utf8)
      m_out += textOut(value);
    else if (value.find_first_of("\r\n") != std::string_view::npos)
    {
      // A line break inside a value would end it: numbers and handles
      // never hold one, anything else loses it.
      for (char c : value)
        m_out += (c == '\r' || c == '\n') ? ' ' : c;
    }
    else
      m_out.append(value.data(), value.size());
    m_out += '\n';
    return;
  }
  // Binary: R12 has one-byte codes (255 escapes a 16-bit one).
  auto put = [&](const void* p, std::size_t n) { m_out.append(static_cast<const char*>(p), n); };
  // Readers tell the two code forms apart by the version, so this must follow m_r12 exactly. On a
  // little-endian machine code 1001 is FF E9 03 in R12 and E9 03 in later files.
  if (m_r12)
  {
    if (code < 255)
      m_out += char(code);
    else
    {
      m_out += char(255);
      const OdInt16 c = OdInt16(code);
      put(&c, 2);
    }
  }
  else
  {
    const OdInt16 c = OdInt16(code);
    put(&c, 2);
  }
  // Every integer width writes the same parse of the text, narrowed.
  auto intValue = [&] {
    // Parsed at full width and narrowed by the cases below, so a number too large for its group
    // loses its high bits: 70000 in a 16-bit group is written as 4464.
    OdInt64 v = 0;
    OdDbDxfGroups::parseInt(value, v);
    return v;
  };
  switch (OdDbDxfGroups::kindOf(code))
  {
  case OdDbDxfGroups::kDouble:
  {
    // The eight bytes are those of the double in memory, without rounding to m_precision.
    double v = 0;
    OdDbDxfGroups::parseDouble(value, v);
    put(&v, 8);
    break;
  }
  case OdDbDxfGroups::kInt16:
  {
    const OdInt16 s = OdInt16(intValue());
    put(&s, 2);
    break;
  }
  case OdDbDxfGroups::kInt32:
  {
    const OdInt32 s = OdInt32(intValue());
    put(&s, 4);
    break;
  }
  case OdDbDxfGroups::kInt64:
  {
    const OdInt64 v = intValue();
    put(&v, 8);
    break;
  }
  case OdDbDxfGroups::kBool:
  case OdDbDxfGroups::kInt8:
    m_out += char(OdUInt8(intValue()));
    break;
  case OdDbDxfGroups::kBinary:
  {
    // Hex text to bytes, at most 255 a group.
    std::string bytes;
    // The length goes in front as a single byte, which is why the loop stops at 255 bytes. Two
    // digits make a byte, and a single digit left at the end is not used.
    for (std::size_t i = 0; i + 1 < value.size() && bytes.size() < 255; i += 2)
    {
      unsigned v = 0;
      std::from_chars(value.data() + i, value.data() + i + 2, v, 16);
      bytes += char(v);
    }
    m_out += char(OdUInt8(bytes.size()));
    m_out += bytes;
    break;
  }
  default:
  {
    // No caret coding here: the value ends at a zero byte and not at a line break, so control
    // characters can stay as they are.
    const std::string t = OdDbDxfGroups::kindOf(code) == OdDbDxfGroups::kText ? textOut(value) : std::string(value);
    // A zero byte would end the value early.
    for (char c : t)
      m_out += c == 0 ? ' ' : c;
    m_out += '\0';
    break;
  }
  }
}

void OdDbDxfWriter::groupInt(int code, OdInt64 value)
{
  // The longest value, the smallest 64-bit integer, takes 20 characters, so to_chars() cannot run
  // out of room.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof(buf), value);
  group(code, std::string_view(buf, std::size_t(r.ptr - buf)));
}

void OdDbDxfWriter::groupDouble(int code, double value)
{
  if (m_precision > 0 && m_precision < 17 && !m_binary)
  {
    char buf[40];
    // NaN and infinities have no form in DXF and are written as zero. The %g format drops the
    // decimal point of whole numbers, and the step after it puts one back: with six digits 2.0
    // prints as "2" and leaves as "2.0", still plainly a real.
    std::snprintf(buf, sizeof(buf), "%.*g", m_precision, std::isfinite(value) ? value : 0.0);
    std::string s = buf;
    if (s.find_first_of(".eEn") == std::string::npos)
      s += ".0";
    group(code, s);
    return;
  }
  group(code, OdDbDxfGroups::formatDouble(value));
}

void OdDbDxfWriter::groups(const OdDbDxfGroups& g)
{
  for (auto it = g.begin(); it != g.end(); ++it)
    groupAt(g, it.offset());
}

// Asking for the bytes first saves turning them into hex text and back when they are bound for a
// binary file.
void OdDbDxfWriter::groupAt(const OdDbDxfGroups& g, std::size_t offset)
{
  std::string_view bytes;
  if (g.binaryAt(offset, bytes))
    binaryGroup(g.codeAt(offset), bytes);
  else
  {
    const OdDbDxfGroups::Group grp = g.at(offset);
    group(grp.code, grp.value);
  }
}

void OdDbDxfWriter::binaryGroup(int code, std::string_view bytes)
{
  if (!keep(code))
    return;
  if (!m_binary)
  {
    // The upper-case hex text the bytes were read from (or that a reader
    // of the text would read).
    static const char hex[] = "0123456789ABCDEF";
    char buf[16];
    const int n = std::snprintf(buf, sizeof(buf), "%d\n", code);
    m_out.append(buf, std::size_t(n));
    const std::size_t at = m_out.size();
    // Room for two digits a byte and the line break is made at once and filled through a pointer,
    // which spares an append for each digit. The pointer is valid only because nothing else
    // touches m_out before the loop ends.
    m_out.resize(at + 2 * bytes.size() + 1);
    char* out = &m_out[at];
    for (unsigned char b : bytes)
    {
      *out++ = hex[b >> 4];
      *out++ = hex[b & 15];
    }
    *out = '\n';
    return;
  }
  auto put = [&](const void* p, std::size_t n) { m_out.append(static_cast<const char*>(p), n); };
  if (m_r12)
  {
    if (code < 255)
      m_out += char(code);
    else
    {
      m_out += char(255);
      const OdInt16 c = OdInt16(code);
      put(&c, 2);
    }
  }
  else
  {
    const OdInt16 c = OdInt16(code);
    put(&c, 2);
  }
  // At most 255 bytes a group, as from text.
  const std::size_t n = std::min<std::size_t>(bytes.size(), 255);
  m_out += char(OdUInt8(n));
  m_out.append(bytes.data(), n);
}

// ---------------------------------------------------------------------------
// Sections

// Blocks made in code have no begin and end records yet, polylines and
// references with attributes made in code no sequence end: they get them
// before anything is written, so that every handle in the file, the
// header's seed included, is settled first.
void OdDbDxfWriter::ensureFileRecords()
{
  // This changes the database being saved, since the missing records become real objects in it. A
  // record is made only where the held id leads to no entity, so a second save finds them and adds
  // none. The block table itself is known to exist, as run() has tested it.
  const OdDbSymbolTable* pBlocks = as<OdDbSymbolTable>(m_db->m_blockTableId);
  // The new records get layer 0 and linetype ByLayer because the writers that follow look up a
  // layer name for them.
  auto makeRecord = [&](OdDbEntityPtr p, const OdDbObjectId& owner) {
    p->m_layerId = m_db->m_layerZeroId;
    p->m_linetypeId = m_db->m_linetypeByLayerId;
    const OdDbObjectId id = m_db->addOdDbObject(p, owner);
    return id;
  };
  for (const OdDbObjectId& blockId : pBlocks->recordIds())
  {
    OdDbBlockTableRecord* pBlock = as<OdDbBlockTableRecord>(blockId);
    if (!pBlock)
      continue;
    if (!as<OdDbEntity>(pBlock->m_blockBegin))
    {
      OdDbBlockBeginPtr pBegin = OdDbBlockBegin::createObject();
      // The begin record carries the block's base point in group 10, so it starts from the block's
      // origin.
      pBegin->m_groups.setPoint(10, pBlock->m_origin, "AcDbBlockBegin");
      pBlock->m_blockBegin = makeRecord(OdDbEntityPtr(pBegin.get()), blockId);
    }
    if (!as<OdDbEntity>(pBlock->m_blockEnd))
      pBlock->m_blockEnd = makeRecord(OdDbEntityPtr(OdDbBlockEnd::createObject().get()), blockId);
    for (const OdDbObjectId& id : pBlock->m_entities)
    {
      if (OdDbPolylineBase* pPoly = as<OdDbPolylineBase>(id))
      {
        // A polyline needs its end record whatever it holds, while a block reference below needs
        // one only when attributes follow it.
        if (!as<OdDbEntity>(pPoly->m_seqEnd))
          pPoly->m_seqEnd = makeRecord(OdDbEntityPtr(OdDbSequenceEnd::createObject().get()), id);
      }
      else if (OdDbBlockReference* pRef = as<OdDbBlockReference>(id))
      {
        if (!pRef->m_attributes.empty() && !as<OdDbEntity>(pRef->m_seqEnd))
          pRef->m_seqEnd = makeRecord(OdDbEntityPtr(OdDbSequenceEnd::createObject().get()), id);
      }
    }
  }
}

// One kind can give two sentences, since some of its entities may draw something and others
// nothing. The counts come from r12Entity(), so the list is empty before run() and for later
// versions. The map keeps the kinds in name order.
std::vector<std::string> OdDbDxfWriter::notes() const
{
  std::vector<std::string> out;
  auto plural = [](int n) { return std::to_string(n) + (n == 1 ? " record" : " records"); };
  for (const auto& [kind, counts] : m_r12Kinds)
  {
    if (counts.first)
      out.push_back(plural(counts.first) + " of " + kind + " written as what they draw in R12 kinds: R12 has no " +
                    "such kind, and their own data does not reach the file");
    if (counts.second)
      out.push_back(plural(counts.second) + " of " + kind + " left out: R12 has no such kind and they draw nothing " +
                    "it holds");
  }
  return out;
}

std::string OdDbDxfWriter::run(bool withThumbnail)
{
  // A database made empty for a reader to fill has no tables until it is
  // filled: there is no drawing to write yet.
  if (!as<OdDbSymbolTable>(m_db->m_blockTableId) || !as<OdDbSymbolTable>(m_db->m_layerTableId))
    throw OdError(eNotInitializedYet);
  ensureFileRecords();
  // The length is given because the signature ends in a zero byte, which would otherwise be taken
  // for the end of the string and left out: 18 characters, a line break of two, 1A and 00 make 22.
  if (m_binary)
    m_out.append("AutoCAD Binary DXF\r\n\x1a\0", 22);
  m_out.reserve(1 << 20);
  if (m_r12)
  {
    // The header's seed must lie beyond the handles the entities take.
    std::string start = std::move(m_out);
    // A string that was moved from has no certain content, so it is cleared before the body is
    // built in it. r12Entity() draws handles from m_nextHandle meanwhile, and header() then writes
    // the number that was reached. The signature held in start goes back in front before the
    // header is added.
    m_out.clear();
    tables();
    blocks();
    entities();
    std::string body = std::move(m_out);
    m_out = std::move(start);
    header();
    m_out += body;
  }
  else
  {
    header();
    classes();
    tables();
    blocks();
    entities();
  }
  // R12 has no place for objects, class entries or a preview image, so what lives only there is
  // not in such a file.
  if (!m_r12)
    objects();
  if (withThumbnail && !m_r12 && !m_db->thumbnailBitmap().empty())
    thumbnail();
  // Sections kept as plain groups under their name go out after the known ones, unchanged apart
  // from the usual encoding of values.
  if (!m_r12)
    for (const auto& section : m_db->m_extraSections)
    {
      group(0, "SECTION");
      group(2, section.first);
      groups(section.second);
      group(0, "ENDSEC");
    }
  group(0, "EOF");
  // The last piece has no (0, type) group behind it to trigger a handover, so it is given to the
  // sink here. For R12 this is the only call, with the whole file, because group() hands nothing
  // over before the header exists.
  if (m_sink)
  {
    (*m_sink)(m_out);
    return std::string();
  }
  return std::move(m_out);
}

void OdDbDxfWriter::header()
{
  group(0, "SECTION");
  group(2, "HEADER");
  group(9, "$ACADVER");
  group(1, OdDb::versionName(m_version));
  // These record which variables the loop really wrote. One that the drawing lacks, or that was
  // dropped because it did not fit, leaves its flag false and is added after the loop.
  bool wroteSeed = false, wroteCodePage = false, wroteLayer = false;
  for (const auto& entry : m_db->m_header)
  {
    const std::string& name = entry.first;
    if (name == "$ACADVER")
      continue;
    // A variable whose values R12 cannot hold is left out whole: its name
    // alone would leave readers a variable without a value.
    bool fits = true;
    // keep() is asked for each value before the name is written, since a group cannot be taken
    // back once it is in the output.
    for (const OdDbDxfGroups::Group g : entry.second)
      fits = fits && keep(g.code);
    if (!fits)
      continue;
    group(9, name);
    // The stored value is passed over in favour of the writer's own count, which can have grown
    // while an R12 body was written.
    if (name == "$HANDSEED")
    {
      groupHandle(5, OdDbHandle(m_nextHandle));
      wroteSeed = true;
      continue;
    }
    if (name == "$CLAYER")
    {
      group(8, odDbDxfUtf8(as<OdDbLayerTableRecord>(m_db->getCLAYER())->getName()));
      wroteLayer = true;
      continue;
    }
    // The variable still goes out with its stored value below; the flag only stops the default
    // from being added after it.
    if (name == "$DWGCODEPAGE")
      wroteCodePage = true;
    groups(entry.second);
  }
  if (!wroteCodePage)
  {
    group(9, "$DWGCODEPAGE");
    group(3, "ANSI_1252");
  }
  if (!wroteSeed)
  {
    group(9, "$HANDSEED");
    groupHandle(5, OdDbHandle(m_nextHandle));
  }
  if (!wroteLayer && as<OdDbLayerTableRecord>(m_db->getCLAYER()))
  {
    group(9, "$CLAYER");
    group(8, odDbDxfUtf8(as<OdDbLayerTableRecord>(m_db->getCLAYER())->getName()));
  }
  group(0, "ENDSEC");
}

void OdDbDxfWriter::classes()
{
  group(0, "SECTION");
  group(2, "CLASSES");
  for (const OdDbDxfGroups& g : m_db->m_classes)
  {
    group(0, "CLASS");
    groups(g);
  }
  // Materials and visual styles are objects of classes: a drawing that did
  // not come with their class entries (one an import filled) gets them, so
  // that readers that go by the class list know the records.
  const struct
  {
    const char* dxfName;
    const char* cppName;
    int proxyFlags;
    // A pointer to the member function that finds the dictionary, so that one loop serves both
    // classes.
    OdDbObjectId (OdDbDatabase::*dictionary)(bool);
  } kObjectClasses[] = {{"MATERIAL", "AcDbMaterial", 1153, &OdDbDatabase::getMaterialDictionaryId},
                        {"VISUALSTYLE", "AcDbVisualStyle", 4095, &OdDbDatabase::getVisualStyleDictionaryId}};
  for (const auto& c : kObjectClasses)
  {
    bool listed = false;
    for (const OdDbDxfGroups& g : m_db->m_classes)
      listed = listed || odDbDxfEqualsNoCase(g.getText(1), c.dxfName);
    const OdDbDictionary* held = as<OdDbDictionary>((m_db->*c.dictionary)(false));
    // An entry is added only when there are records to describe: the dictionary exists and has
    // entries, and no kept class has the same DXF name in any letter case. A second entry for one
    // name is avoided this way.
    if (listed || !held || held->numEntries() == 0)
      continue;
    group(0, "CLASS");
    group(1, c.dxfName);
    group(2, c.cppName);
    group(3, "ObjectDBX Classes");
    groupInt(90, c.proxyFlags);
    groupInt(91, 0);
    groupInt(280, 0);
    groupInt(281, 0);
  }
  // Dimension associations too, when the drawing holds one.
  bool dimAssocListed = false;
  for (const OdDbDxfGroups& g : m_db->m_classes)
    dimAssocListed = dimAssocListed || odDbDxfEqualsNoCase(g.getText(1), "DIMASSOC");
  // The search ends at the first association found, because one class entry stands for all of
  // them.
  if (!dimAssocListed)
    for (const OdDbObjectId& id : m_db->allObjectIds(false))
      if (id.stub()->object && id.stub()->object->isKindOf(OdDbDimAssoc::desc()))
      {
        group(0, "CLASS");
        group(1, "DIMASSOC");
        group(2, "AcDbDimAssoc");
        group(3, "ObjectDBX Classes");
        groupInt(90, 0);
        groupInt(91, 0);
        groupInt(280, 0);
        groupInt(281, 0);
        break;
      }
  group(0, "ENDSEC");
}

void OdDbDxfWriter::commonObject(const OdDbObject* pObject, const char* type, const OdDbObjectId& ownerId,
                                 int handleCode)
{
  // The order is fixed: type, handle, bracketed reactor and dictionary lists, then the owner. The
  // class body follows from the caller. R12 stops after the handle, as keep() would drop the rest
  // in any case.
  group(0, type);
  groupHandle(handleCode, pObject->objectId().handle());
  if (m_r12)
    return;
  if (!pObject->m_reactors.empty())
  {
    group(102, "{ACAD_REACTORS");
    // Erased or empty ids are passed over, so that the file names no record it does not contain.
    // If all reactors are gone, the bracket pair stays with nothing in it.
    for (const OdDbObjectId& id : pObject->m_reactors)
      if (!id.isNull() && id.stub()->object && !id.isErased())
        groupHandle(330, id.handle());
    group(102, "}");
  }
  if (!pObject->m_xdictId.isNull() && pObject->m_xdictId.stub()->object && !pObject->m_xdictId.isErased())
  {
    group(102, "{ACAD_XDICTIONARY");
    groupHandle(360, pObject->m_xdictId.handle());
    group(102, "}");
  }
  // An object without an owner gets handle 0 instead of no group at all.
  groupHandle(330, ownerId.isNull() ? OdDbHandle() : ownerId.handle());
}

void OdDbDxfWriter::tables()
{
  group(0, "SECTION");
  group(2, "TABLES");
  table(m_db->m_viewportTableId);
  // Linetypes go before layers, whose records refer to them by name in group 6.
  table(m_db->m_linetypeTableId);
  table(m_db->m_layerTableId);
  table(m_db->m_textStyleTableId);
  table(m_db->m_viewTableId);
  table(m_db->m_ucsTableId);
  table(m_db->m_regAppTableId);
  table(m_db->m_dimStyleTableId);
  // Block records came after R12, where the BLOCKS section alone describes the blocks.
  if (!m_r12)
    table(m_db->m_blockTableId);
  group(0, "ENDSEC");
}

void OdDbDxfWriter::table(const OdDbObjectId& tableId)
{
  const OdDbSymbolTable* pTable = as<OdDbSymbolTable>(tableId);
  if (!pTable)
    return;
  const char* name = pTable->tableName();
  const char* marker = recordMarker(name);
  const bool isDimStyle = std::strcmp(name, "DIMSTYLE") == 0;
  const bool isBlocks = std::strcmp(name, "BLOCK_RECORD") == 0;
  // Gathered before anything is written, because the table's group 70 holds the number of records
  // and comes ahead of them. Erased records are neither counted nor written.
  std::vector<const OdDbSymbolTableRecord*> records;
  for (const OdDbObjectId& id : pTable->recordIds())
    if (!id.isErased())
      if (const OdDbSymbolTableRecord* p = as<OdDbSymbolTableRecord>(id))
        records.push_back(p);

  group(0, "TABLE");
  group(2, name);
  // A copy, since the marker and the count belong to the file and must not end up in the
  // database's own groups.
  OdDbDxfGroups body = pTable->m_groups;
  if (!body.has(100))
    body.insert(0, 100, "AcDbSymbolTable");
  body.setInt(70, OdInt64(records.size()), "AcDbSymbolTable");
  groupHandle(5, tableId.handle());
  if (!m_r12)
  {
    if (!pTable->m_xdictId.isNull() && pTable->m_xdictId.stub()->object)
    {
      group(102, "{ACAD_XDICTIONARY");
      groupHandle(360, pTable->m_xdictId.handle());
      group(102, "}");
    }
    group(330, "0");
  }
  groups(body);

  for (const OdDbSymbolTableRecord* pRec : records)
  {
    // Dimension style records carry their handle in group 105 where other records use 5.
    commonObject(pRec, name, tableId, isDimStyle ? 105 : 5);
    group(100, "AcDbSymbolTableRecord");
    OdDbDxfGroups g = pRec->m_groups;
    // From here on g starts with exactly one marker, so that set() and setInt() find or place
    // their groups beneath it.
    g.remove(100, nullptr); // markers are set anew below, in order
    OdDbDxfGroups rebuilt;
    rebuilt.append(100, std::string_view(marker));
    // Keep the record's groups after its marker; the typed fields replace
    // their own groups.
    for (auto it = g.begin(); it != g.end(); ++it)
      rebuilt.appendCopy(g, it.offset());
    g = std::move(rebuilt);
    g.set(2, odDbDxfUtf8(pRec->m_name), marker);
    if (!isBlocks)
      g.setInt(70, pRec->m_flags, marker);
    if (const OdDbLayerTableRecord* pLayer = OdDbLayerTableRecord::cast(pRec).get())
    {
      // The bits for frozen and locked follow the typed fields and the others stay as kept: flags
      // 65 on a thawed but locked layer give 65 & ~5 = 64, then 68. This replaces the group 70 set
      // just before for records in general.
      int flags = pRec->m_flags & ~(1 | 4);
      flags |= (pLayer->m_frozen ? 1 : 0) | (pLayer->m_locked ? 4 : 0);
      g.setInt(70, flags, marker);
      // Group 62 needs an index even when the colour is RGB, so lookUpACI() supplies one for
      // readers that ignore group 420. Whatever falls outside 1 to 255 becomes 7.
      OdInt16 index = pLayer->m_color.isByACI() ? pLayer->m_color.colorIndex() : OdInt16(7);
      if (pLayer->m_color.isByColor())
        index = OdInt16(OdCmEntityColor::lookUpACI(pLayer->m_color.red(), pLayer->m_color.green(), pLayer->m_color.blue()));
      if (index <= 0 || index > 255)
        index = 7;
      // The sign tells whether the layer is on: index 1 is written as -1 for a layer that is off.
      // An index of 0 could not carry a sign, one more reason for the range test above.
      g.setInt(62, pLayer->m_off ? -index : index, marker);
      // Red 255, green 128, blue 0 packs to 0xFF8000, or 16744448. A layer without an RGB colour
      // must lose a kept group 420, or readers would go on showing the earlier colour.
      if (pLayer->m_color.isByColor())
        g.setInt(420, (OdInt64(pLayer->m_color.red()) << 16) | (pLayer->m_color.green() << 8) | pLayer->m_color.blue(), marker);
      else
        g.remove(420, marker);
      const OdDbLinetypeTableRecord* pLt = as<OdDbLinetypeTableRecord>(pLayer->m_linetypeId);
      g.set(6, pLt ? odDbDxfUtf8(pLt->m_name) : std::string("Continuous"), marker);
      // The test is needed here because keep() lets group 290 through for R12.
      if (!m_r12)
      {
        g.setInt(290, pLayer->m_plottable ? 1 : 0, marker);
        g.setInt(370, pLayer->m_lineWeight, marker);
      }
    }
    else if (const OdDbTextStyleTableRecord* pStyle = OdDbTextStyleTableRecord::cast(pRec).get())
    {
      g.setDouble(40, pStyle->m_textSize, marker);
      g.setDouble(41, pStyle->m_xScale, marker);
      // Group 50 is an angle in degrees, so the held value is divided by kDegree.
      g.setDouble(50, pStyle->m_oblique / kDegree, marker);
      g.setInt(71, pStyle->m_generation, marker);
      g.setDouble(42, pStyle->m_priorSize, marker);
      g.set(3, odDbDxfUtf8(pStyle->m_fileName), marker);
      g.set(4, odDbDxfUtf8(pStyle->m_bigFontFileName), marker);
    }
    else if (const OdDbLinetypeTableRecord* pLt = OdDbLinetypeTableRecord::cast(pRec).get())
    {
      // The pattern is written anew from the record's dashes.
      OdDbDxfGroups out;
      out.append(100, std::string_view(marker));
      out.append(2, odDbDxfUtf8(pRec->m_name));
      out.append(70, pRec->m_flags);
      out.append(3, odDbDxfUtf8(pLt->m_comments));
      out.append(72, 65);
      // The count has to match the number of 49 groups that follow, one for each dash.
      out.append(73, OdInt64(pLt->m_dashes.size()));
      out.append(40, pLt->m_patternLength);
      for (const auto& d : pLt->m_dashes)
      {
        out.append(49, d.length);
        // An R12 pattern is dash lengths only. keep() would let groups 74 and 75 pass, so they are
        // held back here.
        if (m_r12)
          continue;
        const bool shape = d.shapeNumber != 0;
        const bool text = !d.text.isEmpty();
        // Bit 1 stands for the orientation, 2 for a text and 4 for a shape. A text dash with
        // ucsOriented set and no shape number gives 3.
        out.append(74, (d.ucsOriented ? 1 : 0) | (text ? 2 : 0) | (shape ? 4 : 0));
        if (shape || text)
        {
          // A text takes precedence over a shape number: group 75 is then 0 and the text itself
          // closes the dash in group 9.
          out.append(75, text ? 0 : d.shapeNumber);
          out.appendHandle(340, d.shapeStyle.isNull() ? 0 : OdUInt64(d.shapeStyle.handle()));
          out.append(46, d.scale);
          out.append(50, d.rotation / kDegree);
          out.append(44, d.offsetX);
          out.append(45, d.offsetY);
          if (text)
            out.append(9, odDbDxfUtf8(d.text));
        }
      }
      // Extended data stays.
      const std::size_t xd = pRec->m_groups.xdataOffset();
      // Of the kept groups only these are carried over. Copying them last keeps extended data at
      // the end of the record, where it belongs.
      for (std::size_t pos = xd; pos < pRec->m_groups.byteSize(); pos = pRec->m_groups.next(pos))
        out.appendCopy(pRec->m_groups, pos);
      g = std::move(out);
    }
    else if (const OdDbBlockTableRecord* pBlock = OdDbBlockTableRecord::cast(pRec).get())
    {
      // The layout is named only if it is loaded, so an id without an object leaves the kept group
      // 340 alone.
      if (!pBlock->m_layoutId.isNull() && pBlock->m_layoutId.stub()->object)
        g.setHandle(340, OdUInt64(pBlock->m_layoutId.handle()), marker);
    }
    groups(g);
  }
  group(0, "ENDTAB");
}

void OdDbDxfWriter::entityProperties(const OdDbEntity* pEntity, const OdDbObjectId& ownerId)
{
  // Properties at their default are left out from here on, and readers assume the default for a
  // missing group. The exception is the layer, which is always named, with "0" when the entity has
  // no valid one.
  group(100, "AcDbEntity");
  // Model space is the default, so only entities owned by the paper space need the mark.
  if (ownerId == m_db->m_paperSpaceId && !ownerId.isNull())
    group(67, "1");
  const OdDbLayerTableRecord* pLayer = as<OdDbLayerTableRecord>(pEntity->m_layerId);
  group(8, pLayer ? odDbDxfUtf8(pLayer->m_name) : std::string("0"));
  if (pEntity->m_linetypeId != m_db->m_linetypeByLayerId && !pEntity->m_linetypeId.isNull())
    if (const OdDbLinetypeTableRecord* pLt = as<OdDbLinetypeTableRecord>(pEntity->m_linetypeId))
      group(6, odDbDxfUtf8(pLt->m_name));
  const OdInt16 index = pEntity->colorIndex();
  // Index 256 means ByLayer, which is what readers assume without the group.
  if (index != 256)
    groupInt(62, index);
  // The linetype scale in group 48 would pass keep(), so R12 is excluded here.
  if (!m_r12)
  {
    if (pEntity->m_lineWeight != OdDb::kLnWtByLayer)
      groupInt(370, pEntity->m_lineWeight);
    if (pEntity->m_linetypeScale != 1.0)
      groupDouble(48, pEntity->m_linetypeScale);
  }
  if (pEntity->m_visibility == OdDb::kInvisible)
    group(60, "1");
  // RGB colours, colour names and transparency are written from vAC18 on; earlier files get only
  // the index above.
  if (m_version >= OdDb::vAC18)
  {
    if (pEntity->m_color.isByColor())
      groupInt(420, (OdInt64(pEntity->m_color.red()) << 16) | (pEntity->m_color.green() << 8) | pEntity->m_color.blue());
    if (!pEntity->m_colorName.isEmpty())
      group(430, odDbDxfUtf8(pEntity->m_colorName));
    if (!pEntity->m_transparency.isByLayer())
      groupInt(440, pEntity->m_transparency.serializeOut());
  }
  if (!m_r12 && !pEntity->m_plotStyleId.isNull() && pEntity->m_plotStyleId.stub()->object)
    groupHandle(390, pEntity->m_plotStyleId.handle());
}

// R12 readers know only the old kinds: a newer entity is written as what it
// draws in those kinds, the first record under the entity's handle and the
// rest under new ones (the header's seed is written after them).
void OdDbDxfWriter::r12Entity(const OdDbEntity* pEntity, const OdDbObjectId& ownerId)
{
  bool first = true;
  const std::vector<OdDbR12Record> records = odDbR12Records(pEntity);
  std::pair<int, int>& counts = m_r12Kinds[odDbDxfUtf8(pEntity->dxfName())];
  // Each entity is counted once however many records it gives: under the first number if it drew
  // something, under the second if the list is empty. In the latter case nothing is written for
  // it.
  ++(records.empty() ? counts.second : counts.first);
  for (const OdDbR12Record& r : records)
  {
    group(0, r.type);
    // With m_nextHandle at 0x200, an entity drawn as three records takes its own handle, then 200
    // and 201, and leaves 202 for the next. Keeping the first handle lets references to the entity
    // still find a record.
    groupHandle(5, first ? pEntity->objectId().handle() : OdDbHandle(m_nextHandle++));
    first = false;
    entityProperties(pEntity, ownerId);
    groups(r.groups);
  }
}

void OdDbDxfWriter::entity(const OdDbEntity* pEntity, const OdDbObjectId& ownerId)
{
  // Sub-entities come back through this function, so attributes, vertices and end records get the
  // same version handling as their parent. They must follow it directly, since readers attach them
  // by their place in the file.
  const std::string type = odDbDxfUtf8(pEntity->dxfName());
  if (m_r12 && !odDbIsR12EntityType(type))
  {
    r12Entity(pEntity, ownerId);
    return;
  }
  // Viewports of newer files keep their view in groups R12 does not have;
  // R12 readers find it in extended data.
  if (m_r12 && type == "VIEWPORT" && pEntity->xData(OdString(L"ACAD")).empty())
  {
    // The cast relies on the DXF name alone, which was compared just before. A viewport that
    // already has extended data under ACAD skips this and is written as kept.
    const OdDbR12Record r = odDbR12Viewport(static_cast<const OdDbViewport*>(pEntity));
    commonObject(pEntity, "VIEWPORT", ownerId);
    entityProperties(pEntity, ownerId);
    groups(r.groups);
    return;
  }
  commonObject(pEntity, type.c_str(), ownerId);
  entityProperties(pEntity, ownerId);

  // The class body; block references name their block as it is now.
  if (const OdDbBlockReference* pRef = OdDbBlockReference::cast(pEntity).get())
  {
    OdDbDxfGroups g = m_r12 ? pRef->dxfGroups() : withMarkers(type, pRef->dxfGroups());
    if (const OdDbBlockTableRecord* pBlock = as<OdDbBlockTableRecord>(pRef->m_blockId))
      g.set(2, odDbDxfUtf8(pBlock->m_name), pRef->isKindOf(OdDbTable::desc()) ? "AcDbBlockReference" : "AcDbBlockReference");
    // Group 66 announces that attributes and an end record follow. It is worked out from the
    // attributes that are still there, because a reader that finds it without them would take the
    // next entities for part of the reference.
    bool hasAttribs = false;
    for (const OdDbObjectId& id : pRef->m_attributes)
      hasAttribs = hasAttribs || (!id.isErased() && as<OdDbAttribute>(id));
    if (hasAttribs)
      g.setInt(66, 1, "AcDbBlockReference");
    else
      g.remove(66, "AcDbBlockReference");
    groups(g);
    if (hasAttribs)
    {
      for (const OdDbObjectId& id : pRef->m_attributes)
        if (const OdDbAttribute* pAttr = as<OdDbAttribute>(id))
          if (!id.isErased())
            entity(pAttr, pEntity->objectId());
      if (const OdDbEntity* pEnd = as<OdDbEntity>(pRef->m_seqEnd))
        entity(pEnd, pEntity->objectId());
    }
    // References end here, and the body must not be written a second time by the general code
    // below.
    return;
  }
  // Both branches write the same kept body; only later versions with an unmarked one go through
  // withMarkers(). For R12 keep() removes any markers present.
  if (m_r12 || pEntity->dxfGroups().has(100))
    groups(pEntity->dxfGroups());
  else
    groups(withMarkers(type, pEntity->dxfGroups()));
  // Further columns of a text are entities beside it, not parts of it, so they get the owner of
  // the text and not the text itself. Vertices below do get the polyline as owner.
  if (const OdDbMText* pText = OdDbMText::cast(pEntity).get())
    for (const OdDbObjectId& id : pText->m_columns)
      if (const OdDbEntity* pColumn = as<OdDbEntity>(id))
        if (!id.isErased())
          entity(pColumn, ownerId);
  if (const OdDbPolylineBase* pPoly = OdDbPolylineBase::cast(pEntity).get())
  {
    for (const OdDbObjectId& id : pPoly->m_vertices)
      if (const OdDbEntity* pVertex = as<OdDbEntity>(id))
        if (!id.isErased())
          entity(pVertex, pEntity->objectId());
    if (const OdDbEntity* pEnd = as<OdDbEntity>(pPoly->m_seqEnd))
      entity(pEnd, pEntity->objectId());
  }
}

void OdDbDxfWriter::blocks()
{
  group(0, "SECTION");
  group(2, "BLOCKS");
  const OdDbSymbolTable* pBlocks = as<OdDbSymbolTable>(m_db->m_blockTableId);
  for (const OdDbObjectId& blockId : pBlocks->recordIds())
  {
    const OdDbBlockTableRecord* pBlock = as<OdDbBlockTableRecord>(blockId);
    if (!pBlock || blockId.isErased())
      continue;
    // These two blocks appear here with begin and end only, and entities() writes what they
    // contain. The other blocks have their entities between the two records.
    const bool space = blockId == m_db->m_modelSpaceId || blockId == m_db->m_paperSpaceId;
    const std::string name = odDbDxfUtf8(pBlock->m_name);
    // The block's begin record: as read, or made for a block built here.
    const OdDbEntity* pBegin = as<OdDbEntity>(pBlock->m_blockBegin);
    const OdDbLayerTableRecord* pLayer0 = as<OdDbLayerTableRecord>(m_db->m_layerZeroId);
    const std::string layer0 = pLayer0 ? odDbDxfUtf8(pLayer0->m_name) : std::string("0");
    group(0, "BLOCK");
    groupHandle(5, pBlock->m_blockBegin.handle());
    if (!m_r12)
    {
      groupHandle(330, blockId.handle());
      group(100, "AcDbEntity");
    }
    if (blockId == m_db->m_paperSpaceId)
      group(67, "1");
    const OdDbLayerTableRecord* pLayer = pBegin ? as<OdDbLayerTableRecord>(pBegin->m_layerId) : nullptr;
    group(8, pLayer ? odDbDxfUtf8(pLayer->m_name) : layer0);
    // Worked on as a copy: the values below come from the block as it is now, while groups such as
    // 70, 10 and 1 are filled in only where the begin record lacks them.
    OdDbDxfGroups g = pBegin ? (m_r12 ? pBegin->m_groups : withMarkers("BLOCK", pBegin->m_groups)) : OdDbDxfGroups();
    g.set(2, name, "AcDbBlockBegin");
    // A leading asterisk marks a generated name, so "*U5" gets flag 1. The model and paper space
    // names start with one too and are excluded.
    if (!g.has(70, "AcDbBlockBegin"))
      g.setInt(70, pBlock->m_name.getLength() > 0 && pBlock->m_name.getAt(0) == L'*' && !space ? 1 : 0, "AcDbBlockBegin");
    // Readers know an external reference by flag 4 beside its path; a
    // block made as one has no begin record of its own to carry it.
    if (!pBlock->m_pathName.isEmpty())
      g.setInt(70, g.getInt(70, 0, "AcDbBlockBegin") | 4, "AcDbBlockBegin");
    if (!g.has(10, "AcDbBlockBegin"))
      g.setPoint(10, pBlock->m_origin, "AcDbBlockBegin");
    g.set(3, name, "AcDbBlockBegin");
    if (!g.has(1, "AcDbBlockBegin"))
      g.set(1, odDbDxfUtf8(pBlock->m_pathName), "AcDbBlockBegin");
    groups(g);
    if (!space)
      for (const OdDbObjectId& id : pBlock->m_entities)
        if (const OdDbEntity* pEntity = as<OdDbEntity>(id))
          if (!id.isErased())
            entity(pEntity, blockId);
    const OdDbEntity* pEnd = as<OdDbEntity>(pBlock->m_blockEnd);
    group(0, "ENDBLK");
    groupHandle(5, pBlock->m_blockEnd.handle());
    if (!m_r12)
    {
      groupHandle(330, blockId.handle());
      group(100, "AcDbEntity");
    }
    if (blockId == m_db->m_paperSpaceId)
      group(67, "1");
    const OdDbLayerTableRecord* pEndLayer = pEnd ? as<OdDbLayerTableRecord>(pEnd->m_layerId) : nullptr;
    group(8, pEndLayer ? odDbDxfUtf8(pEndLayer->m_name) : layer0);
    // An end record that has its markers goes out as kept. Otherwise the marker is put in front,
    // and keep() drops it again for R12.
    if (pEnd && pEnd->m_groups.has(100))
      groups(pEnd->m_groups);
    else
    {
      group(100, "AcDbBlockEnd");
      if (pEnd)
        groups(pEnd->m_groups);
    }
  }
  group(0, "ENDSEC");
}

void OdDbDxfWriter::entities()
{
  group(0, "SECTION");
  group(2, "ENTITIES");
  // Model space comes first. The paper space entities after it are told apart by the group 67 that
  // entityProperties() writes for this owner.
  for (const OdDbObjectId& spaceId : {m_db->m_modelSpaceId, m_db->m_paperSpaceId})
    if (const OdDbBlockTableRecord* pSpace = as<OdDbBlockTableRecord>(spaceId))
      for (const OdDbObjectId& id : pSpace->m_entities)
        if (const OdDbEntity* pEntity = as<OdDbEntity>(id))
          if (!id.isErased())
            entity(pEntity, spaceId);
  group(0, "ENDSEC");
}

void OdDbDxfWriter::dictionary(const OdDbDictionary* pDict)
{
  OdDbDxfGroups g = pDict->m_groups;
  if (!g.has(100))
    g.insert(0, 100, "AcDbDictionary");
  g.setInt(280, pDict->m_hard ? 1 : 0, "AcDbDictionary");
  OdDbDxfGroups entries;
  for (const auto& e : pDict->m_entries)
  {
    // An entry whose object is gone would leave its name pointing at a handle that is not in the
    // file, so both groups are left out together.
    if (e.id.isNull() || !e.id.stub()->object || e.id.isErased())
      continue;
    entries.append(3, odDbDxfUtf8(e.name));
    // Code 360 says that the dictionary owns the object hard, 350 that it owns it soft. The choice
    // is made for each entry and not from the dictionary's own flag.
    entries.appendHandle(e.hard ? 360 : 350, OdUInt64(e.id.handle()));
  }
  // Entries follow the dictionary's own groups, before extended data.
  const std::size_t xd = g.xdataOffset();
  // The split point was taken after the marker and group 280 were set, since both can move the
  // offsets. The groups before it, the entries and the rest are then written in turn without
  // changing g.
  for (std::size_t pos = 0; pos < xd; pos = g.next(pos))
    groupAt(g, pos);
  groups(entries);
  for (std::size_t pos = xd; pos < g.byteSize(); pos = g.next(pos))
    groupAt(g, pos);
}

void OdDbDxfWriter::objects()
{
  group(0, "SECTION");
  group(2, "OBJECTS");
  std::vector<OdDbObjectId> ids = m_db->allObjectIds(false);
  // Shared by the named objects dictionary and the loop. Dictionaries need their entries built
  // from the typed list, while other objects write the body they report.
  auto write = [&](const OdDbObjectId& id) {
    const OdDbObject* p = id.stub()->object;
    const std::string type = odDbDxfUtf8(p->dxfName());
    commonObject(p, type.c_str(), p->m_ownerId);
    if (const OdDbDictionary* pDict = OdDbDictionary::cast(p).get())
      dictionary(pDict);
    else
      groups(p->dxfGroups());
  };
  // The named objects dictionary is the root from which readers reach the others, so it is written
  // first and passed over in the loop.
  if (as<OdDbDictionary>(m_db->m_namedObjectsDictId))
    write(m_db->m_namedObjectsDictId);
  for (const OdDbObjectId& id : ids)
  {
    const OdDbObject* p = id.stub()->object;
    // Entities, tables and their records have been written in their own sections, and repeating
    // them here would use their handles twice.
    if (id == m_db->m_namedObjectsDictId || p->isKindOf(OdDbEntity::desc()) ||
        p->isKindOf(OdDbSymbolTable::desc()) || p->isKindOf(OdDbSymbolTableRecord::desc()))
      continue;
    write(id);
  }
  group(0, "ENDSEC");
}

void OdDbDxfWriter::thumbnail()
{
  const std::vector<OdUInt8>& bytes = m_db->thumbnailBitmap();
  group(0, "SECTION");
  group(2, "THUMBNAILIMAGE");
  groupInt(90, OdInt64(bytes.size()));
  static const char hex[] = "0123456789ABCDEF";
  // Each group holds up to 127 bytes as 254 digits, which also fits the 255-byte limit of binary
  // groups. An image of 300 bytes makes three groups of 127, 127 and 46 bytes, the last with 92
  // digits.
  for (std::size_t i = 0; i < bytes.size(); i += 127)
  {
    std::string line;
    for (std::size_t k = i; k < std::min(bytes.size(), i + 127); ++k)
    {
      line += hex[bytes[k] >> 4];
      line += hex[bytes[k] & 15];
    }
    group(310, line);
  }
  group(0, "ENDSEC");
}

// ---------------------------------------------------------------------------

namespace
{
// DXF files are written as R12 or as one of the versions from R14 on:
// older drawings are written as R12, R13 ones as R14.
OdDb::DwgVersion dxfWritableVersion(OdDb::DwgVersion version)
{
  // A version without a name, or one beyond vAC32, is refused before a writer exists, so nothing
  // has been added to the database by then.
  if (!OdDb::versionName(version) || version > OdDb::vAC32)
    throw OdError(eNotImplementedYet, OdString("DXF: this file version cannot be written"));
  if (version <= OdDb::vAC12)
    return OdDb::vAC12;
  if (version == OdDb::vAC13)
    return OdDb::vAC14;
  return version;
}
} // namespace

std::string odDbWriteDxf(OdDbDatabase* pDb, bool binary, OdDb::DwgVersion version, int precision)
{
  if (!pDb)
    throw OdError(eNullObjectPointer);
  version = dxfWritableVersion(version);
  OdDbDxfWriter writer(pDb, binary, version, precision);
  // No preview image is written on this route, and the notes on what R12 could not hold are not
  // passed on.
  return writer.run(false);
}

void odDbWriteDxf(OdDbDatabase* pDb, OdDb::DwgVersion version, int precision,
                  const std::function<void(std::string_view)>& sink)
{
  if (!pDb)
    throw OdError(eNullObjectPointer);
  version = dxfWritableVersion(version);
  // Always ASCII. The sink is called during run() on the same thread, and each view it gets is
  // valid only until it returns.
  OdDbDxfWriter writer(pDb, false, version, precision);
  writer.setSink(&sink);
  writer.run(false);
}

void OdDbDatabase::writeFile(OdStreamBuf* pStream, OdDb::SaveType type, OdDb::DwgVersion version, bool saveThumbnail,
                             int dxfPrecision)
{
  if (!pStream)
    throw OdError(eNullObjectPointer);
  // Cleared first, so that a save that fails does not leave the notes of an earlier one behind.
  setSaveNotes({});
  if (type == OdDb::kDwg)
  {
    // DWG files are left to a writer function obtained from the host services, and without one the
    // save is refused. The DXF precision and the thumbnail choice do not reach it.
    if (OdDbHostAppServices::DwgWriterFn writer = OdDbHostAppServices::dwgWriter())
    {
      writer(this, pStream, version);
      return;
    }
    throw OdError(eNotImplementedYet, OdString("DWG writing is not available"));
  }
  version = dxfWritableVersion(version);
  OdDbDxfWriter writer(this, type == OdDb::kDxb, version, dxfPrecision);
  // The file is complete in memory before the stream gets its first byte, so an error thrown while
  // writing sections leaves the stream untouched. The price is holding the whole file at once.
  const std::string bytes = writer.run(saveThumbnail);
  pStream->putBytes(bytes.data(), bytes.size());
  setSaveNotes(writer.notes());
}
