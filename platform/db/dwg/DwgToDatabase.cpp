/*
 * Turns the bytes of a DWG drawing into a database by way of DXF text. readDwg decodes the bytes
 * into a DwgDrawing, DxfWriter prints that drawing as one DXF text, and odDbReadDxf builds the
 * database from the text. Later passes then work on the finished database: shape names, stored
 * tables, objects of registered classes, code page and preview. The shape and class passes find
 * their objects by DWG handle, so the handles written as group 5 tie the two sides together.
 * DxfWriter has to index the drawing before it writes a section, and its sets of written handles
 * are shared between sections so that an entity is not written twice.
 */
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "DbDxfText.h"
#include "DbGiContext.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbFiler.h"
#include "OdRxClass.h"
#include "OdRxDictionary.h"
#include "OdDbSymbolTableRecord.h"
#include "dwg/DwgStoredTables.h"
#include "OdError.h"
#include "dwg/DwgDrawing.h"
#include "dwg/OdDbDwgReader.h"
#include "dwg/OdDbDwgWriter.h"

namespace {

// DXF subclass markers of the record kinds the DWG reader decodes; the
// body groups follow the last marker (ARC and attributes split theirs).
struct Markers
{
  const char* kind;
  const char* first;
  const char* second;
  int splitBefore;                                  // group code where `second` begins, 0 for none
};

// A kind without a row here is written as a proxy unless it came from kept DXF data, so adding a
// row also changes how entity() treats the kind. For ARC the centre and radius go under
// AcDbCircle, and the first group 50 brings AcDbArc before it. The rows for POLYLINE and VERTEX
// mainly let those kinds pass that check: entity() picks their real markers by object type.
const Markers kEntityMarkers[] = {
  {"LINE", "AcDbLine", nullptr, 0},
  {"CIRCLE", "AcDbCircle", nullptr, 0},
  {"ARC", "AcDbCircle", "AcDbArc", 50},
  {"POINT", "AcDbPoint", nullptr, 0},
  {"ELLIPSE", "AcDbEllipse", nullptr, 0},
  {"SOLID", "AcDbTrace", nullptr, 0},
  {"TRACE", "AcDbTrace", nullptr, 0},
  {"TEXT", "AcDbText", "AcDbText", 73},
  {"ATTRIB", "AcDbText", "AcDbAttribute", 2},
  {"ATTDEF", "AcDbText", "AcDbAttributeDefinition", 2},
  {"MTEXT", "AcDbMText", nullptr, 0},
  {"INSERT", "AcDbBlockReference", nullptr, 0},
  {"ACAD_TABLE", "AcDbBlockReference", "AcDbTable", 342},
  {"LWPOLYLINE", "AcDbPolyline", nullptr, 0},
  {"POLYLINE", "AcDb2dPolyline", nullptr, 0},
  {"VERTEX", "AcDbVertex", "AcDb2dVertex", 10},
  {"SEQEND", nullptr, nullptr, 0},
  {"3DFACE", "AcDbFace", nullptr, 0},
  {"SHAPE", "AcDbShape", nullptr, 0},
  {"OLE2FRAME", "AcDbOle2Frame", nullptr, 0},
  {"XLINE", "AcDbXline", nullptr, 0},
  {"RAY", "AcDbRay", nullptr, 0},
  {"SPLINE", "AcDbSpline", nullptr, 0},
  {"VIEWPORT", "AcDbViewport", nullptr, 0},
  {"DIMENSION", "AcDbDimension", nullptr, 0},
  {"ARC_DIMENSION", "AcDbDimension", nullptr, 0},
  {"HATCH", "AcDbHatch", nullptr, 0},
  {"LEADER", "AcDbLeader", nullptr, 0},
  {"TOLERANCE", "AcDbFcf", nullptr, 0},
  {"IMAGE", "AcDbRasterImage", nullptr, 0},
  {"WIPEOUT", "AcDbRasterImage", nullptr, 0},
  {"MLINE", "AcDbMline", nullptr, 0},
  {"HELIX", "AcDbSpline", nullptr, 0},
  {"MULTILEADER", "AcDbMLeader", nullptr, 0},
};

// Exact, case-sensitive match on the DXF name; null tells entity() that the kind has no known
// layout.
const Markers* markersOf(const std::string& kind)
{
  for (const Markers& m : kEntityMarkers)
    if (kind == m.kind)
      return &m;
  return nullptr;
}

// Control object name to the DXF name and subclass marker of its records. index() uses the keys to
// find the tables, tables() uses the values to write them, and objects() uses both to leave
// controls and records out of the OBJECTS section.
const std::map<std::string, std::pair<std::string, std::string>> kTables = {
  {"VPORT_CONTROL", {"VPORT", "AcDbViewportTableRecord"}},
  {"LTYPE_CONTROL", {"LTYPE", "AcDbLinetypeTableRecord"}},
  {"LAYER_CONTROL", {"LAYER", "AcDbLayerTableRecord"}},
  {"STYLE_CONTROL", {"STYLE", "AcDbTextStyleTableRecord"}},
  {"VIEW_CONTROL", {"VIEW", "AcDbViewTableRecord"}},
  {"UCS_CONTROL", {"UCS", "AcDbUCSTableRecord"}},
  {"APPID_CONTROL", {"APPID", "AcDbRegAppTableRecord"}},
  {"DIMSTYLE_CONTROL", {"DIMSTYLE", "AcDbDimStyleTableRecord"}},
  {"BLOCK_CONTROL", {"BLOCK_RECORD", "AcDbBlockTableRecord"}},
};
// The map above iterates alphabetically, which would put APPID first, so the order of the tables
// in the text is fixed here. Each name has to be a key of kTables, because tables() looks it up
// with at(), which throws for an unknown key.
const char* const kTableOrder[] = {"VPORT_CONTROL", "LTYPE_CONTROL", "LAYER_CONTROL", "STYLE_CONTROL",
                                   "VIEW_CONTROL",  "UCS_CONTROL",   "APPID_CONTROL", "DIMSTYLE_CONTROL",
                                   "BLOCK_CONTROL"};

std::string hexHandle(OdUInt64 h)
{
  // A 64-bit value needs at most 16 hex digits and a terminator, so 24 bytes are enough. There are
  // no leading zeros: 0x1F gives "1F" and 0 gives "0".
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(h));
  return buffer;
}

// DXF text values are single lines.
std::string oneLine(const std::string& text)
{
  std::string out;
  out.reserve(text.size());
  for (char c : text)
  {
    // DXF alternates code lines and value lines, so one raw line break inside a value would shift
    // each pair after it. "a\r\nb" becomes "a^Jb"; a lone carriage return is dropped.
    if (c == '\r')
      continue;
    if (c == '\n')
      out += "^J";
    else
      out += c;
  }
  return out;
}

// Serves for one call of write(): the text is moved out at the end and the sets of written handles
// are not reset, so a second call would leave entities out. It keeps a reference to the drawing,
// which has to outlive it.
class DxfWriter
{
public:
  explicit DxfWriter(const DwgDrawing& drawing) : m_drawing(drawing) {}

  std::string write()
  {
    // Comes first because the sections below read the block names, the owner lists and the two
    // layout spaces it works out. blocks() and entities() share m_written, so an entity reached
    // from both is written by whichever runs first.
    index();
    header();
    classes();
    tables();
    blocks();
    entities();
    objects();
    group(0, "EOF");
    return std::move(m_out);
  }

private:
  void group(int code, const std::string& value)
  {
    // Every line of the text passes through here, so the pairing of code and value and the
    // one-line rule for values are kept in this one place.
    m_out += std::to_string(code);
    m_out += '\n';
    m_out += oneLine(value);
    m_out += '\n';
  }
  void handle(int code, OdUInt64 h) { group(code, hexHandle(h)); }

  const DwgObject* object(OdUInt64 h) const { return m_drawing.object(h); }
  std::string nameOf(OdUInt64 h) const
  {
    // A handle that leads nowhere gives an empty name, not an error. Callers that need a name test
    // for this and put in a default such as layer "0".
    const DwgObject* o = object(h);
    return o ? o->name.toUtf8() : std::string();
  }

  void index()
  {
    for (const auto& [h, o] : m_drawing.objects())
    {
      if (kTables.count(o.dxfName))
        m_controls[o.dxfName] = h;
      // Mode 0 means the entity has its owner stored; modes 1 and 2 stand for paper and model
      // space and are resolved further down. This list also takes in BLOCK and ENDBLK, vertices,
      // attributes and SEQEND, which blocks() and entity() look up by owner.
      if (o.isEntity && o.entityMode == 0)
        m_children[o.owner].push_back(h);
    }
    // The block table names model space and the active paper space after
    // its entries; the other layouts' paper space blocks carry the same
    // name in the file, and are numbered as DXF files number them.
    const auto control = m_controls.find("BLOCK_CONTROL");
    if (control != m_controls.end())
    {
      const std::vector<OdUInt64>& refs = object(control->second)->references;
      // With references {20, 21, 1F, 1B} model space is 1F and paper space 1B. With fewer than two
      // references both stay 0, and the loop below looks for them by name.
      if (refs.size() >= 2)
      {
        m_modelSpace = refs[refs.size() - 2];
        m_paperSpace = refs[refs.size() - 1];
      }
    }
    int paperNumber = 0;
    for (const auto& [h, o] : m_drawing.objects())
    {
      if (o.dxfName != "BLOCK_RECORD")
        continue;
      std::string upper = o.name.toUtf8();
      std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
      // The name is a fallback, used where the table gave no handle that leads to an object. Once
      // the active paper space is known it keeps its plain name, and further blocks of that name
      // become "*Paper_Space0", "*Paper_Space1" and so on in the order met.
      if (upper == "*MODEL_SPACE" && !object(m_modelSpace))
        m_modelSpace = h;
      else if (upper == "*PAPER_SPACE" && !object(m_paperSpace))
        m_paperSpace = h;
      else if (upper == "*PAPER_SPACE" && h != m_paperSpace)
        m_blockNames[h] = "*Paper_Space" + std::to_string(paperNumber++);
    }
    // Anonymous blocks are stored by their kind's letter alone ("*T",
    // "*U"); the database finds blocks by name, so each gets a number, as
    // DXF files give them, that no other block has.
    std::set<std::string> taken;
    // All names are gathered before the first number is given out, since a block that already has
    // a numbered name may come later in the drawing. They are kept in upper case so that the
    // comparison ignores case.
    for (const auto& [h, o] : m_drawing.objects())
      if (o.dxfName == "BLOCK_RECORD")
      {
        std::string upper = o.name.toUtf8();
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        taken.insert(upper);
      }
    std::map<std::string, int> numbers;
    for (const auto& [h, o] : m_drawing.objects())
    {
      const std::string name = o.name.toUtf8();
      if (o.dxfName != "BLOCK_RECORD" || name.size() != 2 || name[0] != '*' || !std::isalpha(static_cast<unsigned char>(name[1])))
        continue;
      std::string upper = name;
      std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
      std::string numbered;
      // The count runs per letter and starts at 1. If the drawing has a "*T" and also a block
      // "*T1", the first try "*T1" is taken and the block becomes "*T2". A "*t" shares the counter
      // of "*T", because the key is in upper case.
      do
        numbered = upper + std::to_string(++numbers[upper]);
      while (taken.count(numbered));
      taken.insert(numbered);
      m_blockNames[h] = numbered;
    }
    for (const auto& [h, o] : m_drawing.objects())
    {
      // BLOCK and ENDBLK are left out because blocks() writes them itself, around the entities of
      // the block.
      if (!o.isEntity || o.dxfName == "BLOCK" || o.dxfName == "ENDBLK")
        continue;
      // Vertices and attributes land under the handle of their polyline or insert. The sections
      // ask for lists by block handle, so these are not picked up there but written by entity()
      // after their owner.
      const OdUInt64 block = o.entityMode == 2 ? m_modelSpace : o.entityMode == 1 ? m_paperSpace : o.owner;
      m_owned[block].push_back(h);
    }
  }

  // Multiline styles name a line's type by its place in the line type table
  // ("#3") or by reference ("@1234"); the database wants the name.
  std::string linetypeName(const std::string& value) const
  {
    // A value without one of the two prefixes is already a name and passes through unchanged, as
    // does one too short to hold a prefix and a number.
    if (value.size() < 2 || (value[0] != '#' && value[0] != '@'))
      return value;
    // The digits are decimal for both prefixes, unlike the hex handles elsewhere in this class.
    const OdUInt64 n = std::strtoull(value.c_str() + 1, nullptr, 10);
    if (value[0] == '@')
      return nameOf(n).empty() ? std::string("ByLayer") : nameOf(n);
    const auto control = m_controls.find("LTYPE_CONTROL");
    if (control == m_controls.end())
      return "ByLayer";
    const std::vector<OdUInt64>& refs = object(control->second)->references;
    // The entries come first, then ByBlock and ByLayer.
    if (refs.size() < 2 || n >= refs.size() - 2)
      return "ByLayer";
    const std::string name = nameOf(refs[n]);
    return name.empty() ? std::string("ByLayer") : name;
  }

  std::string blockName(OdUInt64 h) const
  {
    // Block names in the table, the BLOCKS section, inserts and dimensions go through here, so
    // that a renumbered "*T" has the same new name wherever it is mentioned. Writing nameOf() for
    // a block instead would break that link.
    const auto renamed = m_blockNames.find(h);
    return renamed != m_blockNames.end() ? renamed->second : nameOf(h);
  }

  void header()
  {
    group(0, "SECTION");
    group(2, "HEADER");
    group(9, "$ACADVER");
    group(1, dwgVersionTag(m_drawing.version()));
    group(9, "$HANDSEED");
    handle(5, m_drawing.handseed());
    // Texts here are UTF-8 whatever the version; the database takes the
    // file's own code page once it is read.
    group(9, "$DWGCODEPAGE");
    group(3, "UTF8");
    // These variables are held as handles in the drawing, while DXF wants the record's name under
    // a group code that depends on the kind of record: 8 for a layer, 7 for a text style, 6 for a
    // line type.
    static const std::pair<const char*, int> kNamed[] = {
      {"$CLAYER", 8}, {"$TEXTSTYLE", 7}, {"$CELTYPE", 6}, {"$DIMSTYLE", 2}, {"$CMLSTYLE", 2}};
    for (const auto& [name, code] : kNamed)
    {
      // A variable whose record cannot be found is left out entirely, so no empty name reaches the
      // database reader.
      const auto found = m_drawing.headerHandles().find(name);
      if (found != m_drawing.headerHandles().end() && object(found->second))
      {
        group(9, name);
        group(code, nameOf(found->second));
      }
    }
    for (const auto& [name, groups] : m_drawing.headerVariables())
    {
      group(9, name);
      for (const DwgGroup& g : groups)
        group(g.code, g.value);
    }
    group(0, "ENDSEC");
  }

  void classes()
  {
    group(0, "SECTION");
    group(2, "CLASSES");
    for (const DwgClass& c : m_drawing.classes())
    {
      group(0, "CLASS");
      group(1, c.dxfName.toUtf8());
      group(2, c.cppName.toUtf8());
      group(3, c.appName.toUtf8());
      group(90, std::to_string(c.proxyFlags));
      group(280, c.wasZombie ? "1" : "0");
      group(281, c.isEntity ? "1" : "0");
    }
    group(0, "ENDSEC");
  }

  // Handle, owner, reactors and extension dictionary.
  void identity(const DwgObject& o, OdUInt64 owner)
  {
    // The owner is a parameter and not read from the object, because an entity in model or paper
    // space may carry its space as a mode only; the caller knows the block it is writing.
    handle(5, o.handle);
    if (!o.reactors.empty())
    {
      group(102, "{ACAD_REACTORS");
      for (OdUInt64 r : o.reactors)
        handle(330, r);
      group(102, "}");
    }
    if (o.xdictionary)
    {
      group(102, "{ACAD_XDICTIONARY");
      handle(360, o.xdictionary);
      group(102, "}");
    }
    // The owner's 330 stands after the bracketed lists. Reactors use the same group code, and the
    // brackets are what tells the two apart.
    handle(330, owner);
  }

  // Extended data goes last, each application's after its name.
  void xdata(const DwgObject& o)
  {
    for (const auto& [application, groups] : o.extendedData)
    {
      const DwgObject* appid = object(application);
      // The groups that follow belong to the name in 1001. Without a usable APPID record there is
      // no such name, so the application's data is dropped as a whole and does not fall to the
      // application before it.
      if (!appid || appid->name.isEmpty())
        continue;
      group(1001, appid->name.toUtf8());
      for (const DwgGroup& g : groups)
      {
        // DWG names a layer by handle, DXF by name.
        if (g.code == 1003)
          group(1003, nameOf(std::strtoull(g.value.c_str(), nullptr, 16)));
        else
          group(g.code, g.value);
      }
    }
  }

  void body(const DwgObject& o, const Markers* markers)
  {
    // Set once the second marker is out, so a split code that comes again, such as another 10,
    // does not start the subclass anew. If the split code never comes, the second marker is not
    // written.
    bool second = false;
    if (markers && markers->first)
      group(100, markers->first);
    // Texts name their style: the last of their references.
    if ((o.dxfName == "TEXT" || o.dxfName == "ATTRIB" || o.dxfName == "ATTDEF" || o.dxfName == "MTEXT") &&
        !o.references.empty())
    {
      // The style goes in before the stored groups, so it falls in the part under the first
      // marker. A last reference that is not a STYLE record is ignored.
      const DwgObject* style = object(o.references.back());
      if (style && style->dxfName == "STYLE")
        group(7, style->name.toUtf8());
    }
    for (const DwgGroup& g : o.groups)
    {
      if (markers && markers->second && !second && g.code == markers->splitBefore)
      {
        group(100, markers->second);
        second = true;
      }
      group(g.code, g.value);
    }
  }

  void tables()
  {
    group(0, "SECTION");
    group(2, "TABLES");
    for (const char* controlName : kTableOrder)
    {
      const auto control = m_controls.find(controlName);
      if (control == m_controls.end())
        continue;
      const DwgObject& table = *object(control->second);
      const auto& [recordName, marker] = kTables.at(controlName);
      // Holds the references that lead to a decoded record of the right kind, each once and in
      // file order. References {10, 11, 10, 0} with valid records 10 and 11 give {10, 11}, so the
      // count in group 70 matches the records that follow.
      std::vector<OdUInt64> entries;
      for (OdUInt64 h : table.references)
      {
        const DwgObject* entry = object(h);
        if (entry && entry->dxfName == recordName && entry->decoded &&
            std::find(entries.begin(), entries.end(), h) == entries.end())
          entries.push_back(h);
      }
      group(0, "TABLE");
      group(2, recordName);
      handle(5, table.handle);
      group(330, "0");
      group(100, "AcDbSymbolTable");
      group(70, std::to_string(entries.size()));
      for (OdUInt64 h : entries)
      {
        const DwgObject& entry = *object(h);
        group(0, recordName);
        identity(entry, table.handle);
        group(100, "AcDbSymbolTableRecord");
        group(100, marker);
        bool named = false;
        for (const DwgGroup& g : entry.groups)
        {
          // The record must carry the same name as its BLOCK and the inserts that use it, so the
          // stored name gives way to the one from blockName().
          group(g.code, g.code == 2 && recordName == "BLOCK_RECORD" ? blockName(h) : g.value);
          named = named || g.code == 2;
        }
        // Some records carry their name among their groups and others only as the object's name;
        // the flag keeps it from being written twice.
        if (!named)
          group(2, entry.name.toUtf8());
        if (recordName == "LAYER")
        {
          const std::string linetype = nameOf(entry.linetype);
          group(6, linetype.empty() ? "Continuous" : linetype);
          group(370, std::to_string(entry.lineWeight));
        }
        if (recordName == "VPORT" || recordName == "UCS" || recordName == "APPID" || recordName == "DIMSTYLE")
          group(70, "0");
        xdata(entry);
      }
      group(0, "ENDTAB");
    }
    group(0, "ENDSEC");
  }

  void entityCommon(const DwgObject& o, OdUInt64 owner)
  {
    group(0, o.dxfName);
    identity(o, owner);
    group(100, "AcDbEntity");
    // Group 67 marks paper space. The mode is tested as well as the owner, so an entity flagged
    // for paper space gets the mark whichever owner it is written under.
    if (owner == m_paperSpace || o.entityMode == 1)
      group(67, "1");
    const std::string layer = nameOf(o.layer);
    group(8, layer.empty() ? "0" : layer);
    // Other values write nothing, which in DXF means ByLayer. The same happens for 3 when the line
    // type record is missing.
    switch (o.linetypeFlags)
    {
    case 1: group(6, "ByBlock"); break;
    case 2: group(6, "Continuous"); break;
    case 3:
      if (object(o.linetype))
        group(6, nameOf(o.linetype));
      break;
    default: break;
    }
    // From here on a property is written only where it differs from the DXF default: colour 256
    // and line weight -1 both mean ByLayer. Colour 0 is ByBlock, so it is written.
    if (o.color.index != 256)
      group(62, std::to_string(o.color.index));
    if (o.color.hasRgb)
      group(420, std::to_string(o.color.rgb));
    if (o.lineWeight != -1)
      group(370, std::to_string(o.lineWeight));
    if (o.color.hasTransparency)
      group(440, std::to_string(o.color.transparency));
    if (o.linetypeScale != 1.0)
      group(48, std::to_string(o.linetypeScale));
    if (o.invisible)
      group(60, "1");
    if (o.material && object(o.material))
      handle(347, o.material);
  }

  // A decoded entity as itself, anything else as a proxy with its bytes.
  // Vertices and attributes follow their polyline or insert; they own
  // nothing themselves, so a file whose owners form chains or loops cannot
  // lead the writing any deeper.
  void entity(const DwgObject& o, OdUInt64 owner, bool withChildren = true)
  {
    const Markers* markers = markersOf(o.dxfName);
    // This test lets the branches below use the markers without checking for null: an entity gets
    // past it either from DXF data, whose branch does not touch them, or with a row in the table.
    if (!o.fromDxfData && (!o.decoded || !markers))
    {
      ++m_proxies;
      proxy(o, owner, true);
      return;
    }
    entityCommon(o, owner);
    if (o.fromDxfData)
    {
      // A record kept whole in a proxy: its groups carry their own
      // subclass markers.
      for (const DwgGroup& g : o.groups)
        group(g.code, g.value);
    }
    else if (o.dxfName == "INSERT" || o.dxfName == "ACAD_TABLE")
    {
      // The block's name comes from its record; a table's own part begins
      // with its version (2010 and later) or its style.
      group(100, markers->first);
      // An INSERT has no second marker, so this starts as true and the split never happens. For
      // ACAD_TABLE it starts as false, and the first 280 or 342 writes AcDbTable, whichever comes
      // first.
      bool second = !markers->second;
      for (const DwgGroup& g : o.groups)
      {
        if (!second && (g.code == 280 || g.code == markers->splitBefore))
        {
          group(100, markers->second);
          second = true;
        }
        if (g.code == 2 && !o.references.empty())
          group(2, blockName(o.references.front()));
        else if (g.code == 7 && second)
          group(7, nameOf(std::strtoull(g.value.c_str(), nullptr, 16)));   // a cell's text style
        else
          group(g.code, g.value);
      }
    }
    else if (o.dxfName == "DIMENSION" || o.dxfName == "ARC_DIMENSION")
    {
      // Block and style names come from their records.
      group(100, markers->first);
      for (const DwgGroup& g : o.groups)
      {
        // An empty value marks a place to fill in: group 2 takes the block of the first reference,
        // group 3 the style name of the second. A value that is already there is kept.
        if (g.code == 2 && g.value.empty())
          group(2, o.references.empty() ? std::string() : blockName(o.references[0]));
        else if (g.code == 3 && g.value.empty())
          group(3, o.references.size() < 2 ? std::string("Standard") : nameOf(o.references[1]));
        else
          group(g.code, g.value);
      }
    }
    else if (o.dxfName == "MLINE" || o.dxfName == "LEADER" || o.dxfName == "TOLERANCE")
    {
      // The style's name comes from its record: a multiline's style is its
      // first reference (group 2), a dimension style the last (group 3).
      const bool mline = o.dxfName == "MLINE";
      const int styleCode = mline ? 2 : 3;
      group(100, markers->first);
      for (const DwgGroup& g : o.groups)
      {
        // As with dimensions, only an empty group is filled in. A missing reference or a record
        // without a name gives "Standard".
        if (g.code == styleCode && g.value.empty())
        {
          const std::string style = o.references.empty()
                                        ? std::string()
                                        : nameOf(mline ? o.references.front() : o.references.back());
          group(styleCode, style.empty() ? std::string("Standard") : style);
        }
        else
          group(g.code, g.value);
      }
    }
    else if (o.dxfName == "VIEWPORT")
    {
      // Stacking order and id are not stored in DWG: the first viewport of
      // a layout is its paper viewport (id 1).
      group(100, markers->first);
      for (const DwgGroup& g : o.groups)
      {
        group(g.code, g.value);
        if (g.code == 41)
        {
          // The count is kept per owner and starts at 1, so the second viewport of a layout gets 2
          // and another layout begins at 1 again. The numbers follow the order of writing, so
          // changing that order would change which viewport becomes the paper viewport.
          const int id = ++m_viewportIds[owner];
          group(68, std::to_string(id));
          group(69, std::to_string(id));
        }
      }
      for (std::size_t i = 0; i < o.references.size(); ++i)
        handle(331, o.references[i]);
    }
    else if (o.dxfName == "POLYLINE")
    {
      // The four polyline kinds share one DXF name, so the DWG object type has to pick the
      // subclass. The table row for POLYLINE is not used here.
      const char* marker = o.type == 0x10 ? "AcDb3dPolyline"
                           : o.type == 0x1D ? "AcDbPolyFaceMesh"
                           : o.type == 0x1E ? "AcDbPolygonMesh" : "AcDb2dPolyline";
      const Markers polyline = {"POLYLINE", marker, nullptr, 0};
      body(o, &polyline);
    }
    else if (o.dxfName == "VERTEX")
    {
      const char* marker = o.type == 0x0A   ? "AcDb2dVertex"
                           : o.type == 0x0B ? "AcDb3dPolylineVertex"
                           : o.type == 0x0C ? "AcDbPolygonMeshVertex"
                           : o.type == 0x0D ? "AcDbPolyFaceMeshVertex" : "AcDbFaceRecord";
      // A face record (0x0E) has no AcDbVertex part and gets its own marker before group 70. Other
      // vertices get AcDbVertex first and their own marker before group 10: type 0x0B gives
      // AcDbVertex, then AcDb3dPolylineVertex, then the coordinates.
      const Markers vertex = {"VERTEX", o.type == 0x0E ? nullptr : "AcDbVertex", marker, o.type == 0x0E ? 70 : 10};
      body(o, &vertex);
    }
    else
    {
      body(o, markers);
    }
    xdata(o);
    // Vertices and attributes follow their owner, its SEQEND last.
    if (!withChildren || (o.dxfName != "POLYLINE" && o.dxfName != "INSERT"))
      return;
    const auto children = m_children.find(o.handle);
    if (children == m_children.end())
      return;
    std::vector<OdUInt64> order = children->second;
    // The stable sort moves SEQEND to the end and leaves the rest in their order, which matters
    // because the order of the vertices is the shape of the polyline. It works on a copy, so the
    // index stays as it was.
    std::stable_sort(order.begin(), order.end(), [&](OdUInt64 a, OdUInt64 b) {
      return (object(a)->dxfName == "SEQEND") < (object(b)->dxfName == "SEQEND");
    });
    // The insert into m_written fails for a handle already written, and passing false stops the
    // descent after one level.
    for (OdUInt64 h : order)
      if (m_written.insert(h).second)
        entity(*object(h), o.handle, false);
  }

  // An object this reader does not decode, as a proxy: a proxy of the file
  // is written with its own groups; any other keeps the object's bytes as
  // stored, its class name (1) and the version they belong to (95), from
  // which the DWG writer carries them into a file of the same version.
  void proxy(const DwgObject& o, OdUInt64 owner, bool isEntity)
  {
    group(0, isEntity ? "ACAD_PROXY_ENTITY" : "ACAD_PROXY_OBJECT");
    identity(o, owner);
    if (isEntity)
    {
      group(100, "AcDbEntity");
      const std::string layer = nameOf(o.layer);
      group(8, layer.empty() ? "0" : layer);
      group(100, "AcDbProxyEntity");
    }
    else
      group(100, "AcDbProxyObject");
    // A proxy that was already one in the drawing arrives here decoded, and ends after its own
    // groups; the byte groups further down are for objects kept as raw data.
    if (o.decoded)
    {
      for (const DwgGroup& g : o.groups)
        group(g.code, g.value);
      xdata(o);
      return;
    }
    group(90, isEntity ? "498" : "499");
    group(91, std::to_string(o.type));
    if (isEntity && !o.graphics.empty())
    {
      group(92, std::to_string(o.graphics.size()));
      hexGroups(310, o.graphics);
    }
    group(1, o.dxfName);
    // This length is in bits, while group 92 for the graphics counts bytes: 40 bytes of data give
    // 320.
    group(93, std::to_string(o.data.size() * 8));
    hexGroups(310, o.data);
    if (m_drawing.version() >= DwgVersion::kR2010)
      group(96, std::to_string(o.handleBits));
    group(94, "0");
    group(95, std::to_string(dwgFormatNumber(m_drawing.version())));
    group(70, "0");
  }

  void hexGroups(int code, const std::string& bytes)
  {
    static const char* const kHex = "0123456789ABCDEF";
    // Each group holds at most 127 bytes, or 254 hex digits. 300 bytes make three groups of 254,
    // 254 and 92 digits; empty data makes none.
    for (std::size_t at = 0; at < bytes.size(); at += 127)
    {
      std::string chunk;
      for (std::size_t i = at; i < bytes.size() && i < at + 127; ++i)
      {
        // Without the cast a byte of 0x80 or more could be negative where char is signed, and the
        // shifted value would index outside the digits. 0xAF gives "AF".
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        chunk += kHex[c >> 4];
        chunk += kHex[c & 15];
      }
      group(code, chunk);
    }
  }

  // Entities a block owns directly (not vertices or attributes), in handle
  // order.
  const std::vector<OdUInt64>& ownedBy(OdUInt64 block) const
  {
    // Static because the function returns a reference, which has to stay valid after the call when
    // a block has no entities.
    static const std::vector<OdUInt64> kNone;
    const auto it = m_owned.find(block);
    return it == m_owned.end() ? kNone : it->second;
  }

  void blocks()
  {
    group(0, "SECTION");
    group(2, "BLOCKS");
    const auto control = m_controls.find("BLOCK_CONTROL");
    if (control != m_controls.end())
    {
      for (OdUInt64 h : object(control->second)->references)
      {
        const DwgObject* record = object(h);
        // A block listed more than once in the table is written on its first mention, and
        // references to other kinds of objects are passed over.
        if (!record || record->dxfName != "BLOCK_RECORD" || !m_blocksWritten.insert(h).second)
          continue;
        // The BLOCK and ENDBLK entities are found among the block's children and supply handle,
        // reactors and layer. Where one is missing the block is still written, with just its owner
        // in that place.
        OdUInt64 begin = 0, end = 0;
        const auto children = m_children.find(h);
        if (children != m_children.end())
          for (OdUInt64 c : children->second)
          {
            if (object(c)->dxfName == "BLOCK")
              begin = c;
            else if (object(c)->dxfName == "ENDBLK")
              end = c;
          }
        const DwgObject* blockBegin = object(begin);
        group(0, "BLOCK");
        if (blockBegin)
          identity(*blockBegin, h);
        else
          handle(330, h);
        group(100, "AcDbEntity");
        if (h == m_paperSpace)
          group(67, "1");
        group(8, blockBegin ? (nameOf(blockBegin->layer).empty() ? "0" : nameOf(blockBegin->layer)) : "0");
        group(100, "AcDbBlockBegin");
        group(2, blockName(h));
        // Flags, base point and path come from the block record, not from the BLOCK entity. What
        // the record does not give keeps these defaults.
        std::string flags = "0", x = "0", y = "0", z = "0", path;
        for (const DwgGroup& g : record->groups)
        {
          if (g.code == 70) flags = g.value;
          if (g.code == 10) x = g.value;
          if (g.code == 20) y = g.value;
          if (g.code == 30) z = g.value;
          if (g.code == 1) path = g.value;
        }
        group(70, flags);
        group(10, x);
        group(20, y);
        group(30, z);
        group(3, blockName(h));
        group(1, path);
        // The two active spaces get an empty block here and their entities go to the ENTITIES
        // section. The paper spaces of other layouts are ordinary blocks in this respect and keep
        // their entities here.
        if (h != m_modelSpace && h != m_paperSpace)
          for (OdUInt64 e : ownedBy(h))
            if (m_written.insert(e).second)
              entity(*object(e), h);
        group(0, "ENDBLK");
        if (const DwgObject* blockEnd = object(end))
          identity(*blockEnd, h);
        else
          handle(330, h);
        group(100, "AcDbEntity");
        group(8, "0");
        group(100, "AcDbBlockEnd");
      }
    }
    group(0, "ENDSEC");
  }

  void entities()
  {
    group(0, "SECTION");
    group(2, "ENTITIES");
    // Model space goes first. A space that was not found is 0 and is skipped.
    for (OdUInt64 space : {m_modelSpace, m_paperSpace})
    {
      if (!space)
        continue;
      for (OdUInt64 e : ownedBy(space))
        if (m_written.insert(e).second)
          entity(*object(e), space);
    }
    group(0, "ENDSEC");
  }

  // Objects written as their one subclass marker and their decoded groups;
  // null for every other kind.
  static const char* plainObjectMarker(const std::string& dxfName)
  {
    // The names returned here decide which objects are written in the plain form; objects() still
    // asks that the object was decoded and otherwise falls through to a proxy.
    if (dxfName == "DICTIONARYVAR")
      return "DictionaryVariables";
    if (dxfName == "IMAGEDEF")
      return "AcDbRasterImageDef";
    if (dxfName == "ACDBPLACEHOLDER")
      return "";                                    // no data and no marker of its own
    if (dxfName == "MLINESTYLE")
      return "AcDbMlineStyle";
    if (dxfName == "MLEADERSTYLE")
      return "AcDbMLeaderStyle";
    if (dxfName == "GROUP")
      return "AcDbGroup";
    if (dxfName == "XRECORD")
      return "AcDbXrecord";
    return nullptr;
  }

  void objects()
  {
    group(0, "SECTION");
    group(2, "OBJECTS");
    // The named object dictionary first: the first dictionary without an
    // owner.
    std::vector<OdUInt64> order;
    for (const auto& [h, o] : m_drawing.objects())
      if (o.dxfName == "DICTIONARY" && o.owner == 0)
      {
        order.push_back(h);
        break;
      }
    for (const auto& entry : m_drawing.objects())
    {
      const DwgObject& o = entry.second;
      // Entities and table controls are written by other sections, and the named object dictionary
      // already stands at the front of the list.
      if (o.isEntity || kTables.count(o.dxfName) || (!order.empty() && order.front() == entry.first))
        continue;
      // Table records are recognised by their DXF name, the first part of each table's value. They
      // are left out even when tables() did not list them, so a record no table refers to does not
      // appear in the text.
      const auto tableRecord = std::find_if(kTables.begin(), kTables.end(),
                                            [&](const auto& t) { return t.second.first == o.dxfName; });
      if (tableRecord == kTables.end())
        order.push_back(entry.first);
    }
    for (OdUInt64 h : order)
    {
      const DwgObject& o = *object(h);
      const bool withDefault = o.dxfName == "ACDBDICTIONARYWDFLT";
      if (o.fromDxfData)
      {
        group(0, o.dxfName);
        identity(o, o.owner);
        for (const DwgGroup& g : o.groups)
          group(g.code, g.value);
        xdata(o);
      }
      else if ((o.dxfName == "DICTIONARY" || withDefault) && o.decoded)
      {
        group(0, o.dxfName);
        identity(o, o.owner);
        group(100, "AcDbDictionary");
        for (const DwgGroup& g : o.groups)
          group(g.code, g.value);
        // Each entry is a pair, its name (3) and then the handle (350), and the reader needs them
        // next to each other in that order.
        for (const auto& [name, entry] : o.dictionaryEntries)
        {
          group(3, name.toUtf8());
          handle(350, entry);
        }
        if (withDefault && !o.references.empty())
        {
          group(100, "AcDbDictionaryWithDefault");
          handle(340, o.references.back());
        }
        xdata(o);
      }
      else if (const char* marker = plainObjectMarker(o.dxfName); marker && o.decoded)
      {
        group(0, o.dxfName);
        identity(o, o.owner);
        if (*marker)
          group(100, marker);
        for (const DwgGroup& g : o.groups)
          group(g.code, g.code == 6 ? linetypeName(g.value) : g.value);
      }
      else if (o.dxfName == "LAYOUT" && o.decoded)
      {
        group(0, "LAYOUT");
        identity(o, o.owner);
        group(100, "AcDbPlotSettings");
        for (const DwgGroup& g : o.groups)
        {
          // The stored value of 330 gives way to the layout's first reference; with no references
          // the value is written as it is.
          if (g.code == 330 && !o.references.empty())
            handle(330, o.references.front());
          else
            group(g.code, g.value);
        }
      }
      else
      {
        ++m_proxies;
        proxy(o, o.owner, false);
      }
    }
    group(0, "ENDSEC");
  }

  const DwgDrawing& m_drawing;
  std::string m_out;
  std::map<std::string, OdUInt64> m_controls;
  // By owner handle, the entities that store their owner. Unlike m_owned it includes BLOCK and
  // ENDBLK, and it leaves out entities that give their space only as a mode.
  std::map<OdUInt64, std::vector<OdUInt64>> m_children;
  // New names of renumbered blocks only; a block not in here keeps the name of its record.
  std::map<OdUInt64, std::string> m_blockNames;
  // By block handle, the entities to write in that block, with model and paper space modes already
  // turned into their block's handle.
  std::map<OdUInt64, std::vector<OdUInt64>> m_owned;
  std::map<OdUInt64, int> m_viewportIds;
  // Entities written so far, in blocks, layout spaces or as children of another entity. Insert a
  // handle before writing it, so that an owner loop cannot lead back to it.
  std::set<OdUInt64> m_written;
  std::set<OdUInt64> m_blocksWritten;
  OdUInt64 m_modelSpace = 0;
  OdUInt64 m_paperSpace = 0;
  std::size_t m_proxies = 0;
};

// Declared ahead because readDwgFile needs it before its definition. The folder is that of the
// drawing, ending in a slash, or empty when there is none to search.
OdDbDatabasePtr readDwg(const void* data, std::size_t size, OdDbAuditInfo* pAudit, OdDbHostAppServices* pServices,
                        const std::string& folder);

OdDbDatabasePtr readDwgFile(OdDbHostAppServices* pServices, const OdString& path, OdDbAuditInfo* pAudit)
{
  std::ifstream in(path.toUtf8(), std::ios::binary);
  if (!in)
    throw OdError_FileNotFound(path);
  // The extra parentheses around the first iterator keep this from being parsed as the declaration
  // of a function.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string folder = path.toUtf8();
  std::replace(folder.begin(), folder.end(), '\\', '/');
  // "C:\dwg\plan.dwg" gives "C:/dwg/". For a bare "plan.dwg" no slash is found, npos + 1 wraps to
  // 0 and the folder is empty.
  folder = folder.substr(0, folder.find_last_of('/') + 1);
  return readDwg(bytes.data(), bytes.size(), pAudit, pServices, folder);
}

} // namespace

std::string dwgDrawingToDxf(const DwgDrawing& drawing)
{
  return DxfWriter(drawing).write();
}

namespace {

// DWG files number their shapes in the shape file of a style; the drawing
// names them. The style's file is looked for where fonts are (the host's
// confined search), then beside the drawing; a shape whose file is not
// found keeps its number ("#" and the number).
void nameShapes(const DwgDrawing& drawing, OdDbDatabase* pDb, const std::string& folder)
{
  // Created when the first shape needs a font and then shared, so a drawing without such shapes
  // does not pay for it.
  OdSmartPtr<OdGiContextForDbDatabase> pContext;
  std::map<OdUInt64, OdFontPtr> fonts;              // by style: its shape file, null when not found
  for (const auto& [handle, o] : drawing.objects())
  {
    if (o.dxfName != "SHAPE" || !o.decoded || o.references.empty())
      continue;
    OdDbShapePtr pShape = OdDbShape::cast(pDb->getOdDbObjectId(OdDbHandle(handle)).openObject().get());
    const OdUInt64 styleHandle = o.references.front();
    OdDbTextStyleTableRecordPtr pStyle =
      OdDbTextStyleTableRecord::cast(pDb->getOdDbObjectId(OdDbHandle(styleHandle)).openObject().get());
    if (pShape.isNull() || pStyle.isNull() || !pStyle->isShapeFile())
      continue;
    const std::string kept = pShape->name().toUtf8();
    // "#132" gives 132, while a shape that already has a name gives 0 and is left alone. The upper
    // bound matters because the number is later cast to 16 bits, where a larger one would turn
    // into another shape's number.
    const long number = kept.size() > 1 && kept[0] == '#' ? std::strtol(kept.c_str() + 1, nullptr, 10) : 0;
    if (number <= 0 || number > 0xFFFF)
      continue;
    // One search per style, whatever its result: a failure is stored as a null font, so further
    // shapes of that style do not repeat the search and the load.
    if (!fonts.count(styleHandle))
    {
      if (pContext.isNull())
      {
        pContext = OdGiContextForDbDatabase::createObject();
        pContext->setDatabase(pDb);
      }
      OdGiTextStyle style;
      style.set(pStyle->fileName(), OdString(), 1.0, 1.0, 0.0, 1.0, false, false, false, false, false);
      style.setShapeFile(true);
      OdDbHostAppServices* pHost = pDb->appServices();
      const OdString found =
        pHost ? pHost->findFile(pStyle->fileName(), pDb, OdDbBaseHostAppServices::kCompiledShapeFile) : OdString();
      if (found.isEmpty() && !folder.empty())
      {
        // Beside the drawing: its file name alone, nothing above the folder.
        std::string name = pStyle->fileName().toUtf8();
        std::replace(name.begin(), name.end(), '\\', '/');
        // "..\fonts\symbols" becomes "symbols" and then "symbols.shx"; a name that already
        // contains a dot gets no extension.
        name = name.substr(name.find_last_of('/') + 1);
        if (!name.empty() && name.find('.') == std::string::npos)
          name += ".shx";
        std::ifstream probe(folder + name, std::ios::binary);
        // The name is tested as well as the stream, since with an empty name the probe would have
        // opened the folder path itself. If nothing is found here, the style keeps the file name
        // it was given.
        if (!name.empty() && name != "." && name != ".." && probe)
          style.setFileName(OdString(folder + name, CP_UTF_8));
      }
      // A shape file that cannot be read leaves the number in place.
      try
      {
        style.loadStyleRec(pContext.get());
        fonts[styleHandle] = style.isShapeLoaded() ? style.getFont() : OdFontPtr();
      }
      catch (...)
      {
        fonts[styleHandle] = OdFontPtr();
      }
    }
    const OdFontPtr& font = fonts[styleHandle];
    if (font.isNull())
      continue;
    const OdString name = font->getShapeName(static_cast<OdUInt16>(number));
    if (name.isEmpty())
      continue;
    // Opened for writing only now that a name is known, so shapes that keep their number are never
    // opened for change.
    OdDbShapePtr pWritten =
      OdDbShape::cast(pDb->getOdDbObjectId(OdDbHandle(handle)).openObject(OdDb::kForWrite).get());
    if (!pWritten.isNull())
      pWritten->dxfGroupsForWrite().set(2, odDbDxfUtf8(name), "AcDbShape");
  }
}

OdDbDatabasePtr readDwg(const void* data, std::size_t size, OdDbAuditInfo* pAudit, OdDbHostAppServices* pServices,
                        const std::string& folder);

} // namespace

OdDbDatabasePtr odDbReadDwg(const void* data, std::size_t size, OdDbAuditInfo* pAudit, OdDbHostAppServices* pServices)
{
  // Bytes in memory have no folder, so shape files are looked for through the host alone.
  return readDwg(data, size, pAudit, pServices, std::string());
}

namespace {

// Objects of classes that file their own fields arrive from the DXF form as
// proxies keeping their stored data. Where such a class is registered, the
// object is made of its class and takes the proxy's place (handle, owner,
// extended data, extension dictionary, reactors); one whose fields cannot
// be read stays the proxy.
void makeOwnFieldObjects(const DwgDrawing& drawing, OdCodePageId codePage, OdDbDatabase* pDb, OdDbAuditInfo* pAudit)
{
  const OdRxDictionaryPtr pClasses = odrxClassDictionary();
  for (const DwgClass& cls : drawing.classes())
  {
    OdRxClass* pClass = OdRxClass::cast(pClasses->getAt(cls.cppName).get()).get();
    // The class has to match by C++ name and by DXF name, and entities are passed over, so they
    // stay proxies here.
    if (!pClass || cls.isEntity || pClass->dxfName() != cls.dxfName)
      continue;
    for (const auto& [handle, object] : drawing.objects())
    {
      // An object of a custom class carries the class's number as its type, which is how the two
      // are matched. Decoded objects went through the DXF text in full and need no second reading.
      if (object.type != cls.number || object.decoded)
        continue;
      const OdDbObjectId proxyId = pDb->getOdDbObjectId(OdDbHandle(handle));
      OdDbObjectPtr pProxy = proxyId.openObject(OdDb::kForWrite);
      // The handle may lead to nothing, or to an object that is not a proxy; neither is replaced.
      if (pProxy.isNull() || !pProxy->isKindOf(OdDbProxyObject::desc()))
        continue;
      OdDbObjectPtr pNew;
      try
      {
        pNew = OdDbObject::cast(pClass->create().get());
        // Called without a filer, this just asks whether the class files its own fields. The
        // answer holds for the class as a whole, so a no ends the loop over its objects with
        // break, whereas a failure of a single object below uses continue.
        if (pNew.isNull() || !pNew->saveOwnFields(nullptr))
          break;
        // The new object is not in the database yet, so giving up here leaves the proxy untouched.
        if (dwgReadOwnFields(object, drawing.version(), codePage, pDb, pNew.get(), pAudit) != eOk)
          continue;
      }
      catch (const OdError& error)
      {
        if (pAudit)
          pAudit->printInfo(OdString("DWG object ") + OdDbHandle(handle).ascii() + OdString(" kept as a proxy: ") +
                            error.description());
        continue;
      }
      // The order matters. The new object first needs an id of its own, which it then swaps with
      // the proxy, so that references to the old handle now reach it. The two flags swap extended
      // data and extension dictionary too, but reactors are not part of the swap and are copied
      // before the proxy is erased.
      pDb->addOdDbObject(pNew.get(), pProxy->ownerId());
      pNew->swapIdWith(proxyId, true, true);
      for (const OdDbObjectId& reactor : pProxy->getPersistentReactors())
        pNew->addPersistentReactor(reactor);
      pProxy->erase();
    }
  }
}

OdDbDatabasePtr readDwg(const void* data, std::size_t size, OdDbAuditInfo* pAudit, OdDbHostAppServices* pServices,
                        const std::string& folder)
{
  const DwgFile file = DwgFile::open(static_cast<const OdUInt8*>(data), size);
  const DwgDrawing drawing = DwgDrawing::read(file);
  // Without an audit, damage ends the read with the first problem as its message. With one, the
  // reading goes on with what could be decoded.
  if (!pAudit && !drawing.problems().empty())
    throw OdError(eDwgObjectImproperlyRead,
                  OdString("damaged DWG file (" + drawing.problems().front() + "); recover it to read the rest"));
  if (pAudit)
  {
    for (const std::string& problem : drawing.problems())
      pAudit->printError(OdString("DWG file"), OdString(problem), OdString("readable"), OdString("skipped"));
    // Each problem counts as found and as fixed, because leaving out the unreadable part is the
    // repair.
    pAudit->errorsFound(static_cast<int>(drawing.problems().size()));
    pAudit->errorsFixed(static_cast<int>(drawing.problems().size()));
    for (const std::string& note : drawing.notes())
      pAudit->printInfo(OdString(note));
  }
  const std::string dxf = dwgDrawingToDxf(drawing);
  OdDbDatabasePtr pDb = odDbReadDxf(dxf.data(), dxf.size(), pAudit, pServices);
  // The passes from here on need the finished database, since they look up objects that the DXF
  // reader has just made.
  nameShapes(drawing, pDb.get(), folder);
  dwgKeepStoredTables(pDb.get(), drawing);
  // Gets the file's code page directly, because the strings in the stored fields are still in that
  // encoding and did not go through the UTF-8 text.
  makeOwnFieldObjects(drawing, file.codePage(), pDb.get(), pAudit);
  pDb->setDWGCODEPAGE(file.codePage());
  // The database keeps the preview image as read (a bitmap, as DXF files
  // carry it, where the file has one).
  const DwgThumbnail thumbnail = file.thumbnail();
  if (thumbnail.kind != DwgThumbnail::kNone)
    pDb->setThumbnailBitmap(thumbnail.bytes);
  return pDb;
}

} // namespace

// A writer the host has already set is kept; the one that comes with the reader fills only an
// empty place.
void odDbInstallDwgReader()
{
  OdDbHostAppServices::setDwgReader(&readDwgFile);
  // The writer comes with the reader: host services switch on only this
  // one function, and a drawing read from DWG is saved as DWG again.
  if (!OdDbHostAppServices::dwgWriter())
    odDbInstallDwgWriter();
}
