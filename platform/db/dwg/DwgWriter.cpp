// The DWG writer: the database's DXF records, each stored in the DWG form of
// its kind, in an R2000 (AC1015) file: file header with section locators,
// header variables, classes, objects and the object map (or the paged form
// of 2004 and later). Proxies read from a DWG file of the version written go
// back as they were stored, and so do unchanged tables of 2010 and later.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "DbDxfText.h"
#include "DbLineWeights.h"
#include "DbGiContext.h"
#include "OdDbHostAppServices.h"
#include "OdAnsiString.h"
#include "OdDbFiler.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "dwg/DwgBitWriter.h"
#include "dwg/DwgCompression.h"
#include "dwg/DwgDrawing.h"
#include "dwg/DwgFile.h"
#include "dwg/DwgStoredTables.h"
#include "dwg/OdDbDwgWriter.h"

namespace {

// One DXF record of the database.
struct Record
{
  // The record's name as its (0, name) group gives it, trimmed. Fixed types, class numbers and the
  // branches for single kinds are looked up by this text, and unlike the groups it stays when a
  // record is read lean.
  std::string type;
  // Set from the section the record was read in: BLOCKS and ENTITIES give entities, TABLES and
  // OBJECTS do not. It decides between entityCommon() and objectCommon(), and between 498 and 499
  // for a proxy.
  bool entity = false;
  bool lean = false;                               // read without its groups (see groupsRead)
  // Not 0 in a record that is kept: DxfImageReader::record() drops those without a handle, because
  // lookups, owners and file offsets all go by it.
  OdUInt64 handle = 0;
  // Taken from a 330 group that stands before the first subclass marker and outside a braced 102
  // group; 0 when there is none. A 330 after the marker is data of the class and stays in the
  // body.
  OdUInt64 owner = 0;
  OdUInt64 xdictionary = 0;
  std::vector<OdUInt64> reactors;
  std::vector<DwgGroup> common;                    // entity properties (layer, colour ...)
  std::vector<DwgGroup> body;                      // the class data, subclass markers included
  // One pair for each 1001 group in file order: the application's name and the groups up to the
  // next 1001 or the end of the record.
  std::vector<std::pair<std::string, std::vector<DwgGroup>>> xdata;

  // The first body group with the code. Without a subclass the markers are not looked at; with
  // one, only groups between that marker and the next count. With the markers AcDbText and
  // AcDbAttribute both followed by a 70 group, find(70, "AcDbAttribute") passes over the first and
  // returns the second. The pointer holds until the body changes or is released.
  const DwgGroup* find(int code, const char* subclass = nullptr) const
  {
    bool inside = subclass == nullptr;
    for (const DwgGroup& g : body)
    {
      if (g.code == 100 && subclass)
        inside = g.value == subclass;
      else if (inside && g.code == code)
        return &g;
    }
    return nullptr;
  }
  bool has(int code) const { return find(code) != nullptr; }
  // The default is for a group that is absent. A group that is there with text that is no number
  // gives 0, as strtod does, not the default.
  double d(int code, double def = 0.0, const char* subclass = nullptr) const
  {
    const DwgGroup* g = find(code, subclass);
    return g ? std::strtod(g->value.c_str(), nullptr) : def;
  }
  // Reads a decimal integer; strtoll skips the blanks DXF writers put before numbers. As with d(),
  // the default stands for a missing group and not for an unreadable one.
  long long i(int code, long long def = 0, const char* subclass = nullptr) const
  {
    const DwgGroup* g = find(code, subclass);
    return g ? std::strtoll(g->value.c_str(), nullptr, 10) : def;
  }
  std::string s(int code, const char* subclass = nullptr) const
  {
    const DwgGroup* g = find(code, subclass);
    return g ? g->value : std::string();
  }
  // An empty text means the group is absent, which callers turn into the property's default, such
  // as 256 for a missing colour or 1.0 for a missing line type scale.
  std::string commonValue(int code) const
  {
    for (const DwgGroup& g : common)
      if (g.code == code)
        return g.value;
    return std::string();
  }
};

// Handles are hexadecimal in DXF: "2F" is 47. An empty text or one that starts with no hex digit
// gives 0, which the writer uses as the null handle, so callers can parse a missing group without
// a test of their own.
OdUInt64 parseHandle(const std::string& text)
{
  return std::strtoull(text.c_str(), nullptr, 16);
}

// The reverse of parseHandle(): 47 becomes "2F" and 0 becomes "0". A 64-bit value has at most 16
// hex digits, so the buffer holds it with its closing zero.
std::string hexHandle(OdUInt64 handle)
{
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(handle));
  return buffer;
}

// Table names are stored and looked up in this form, which makes named() ignore case. The lambda
// takes unsigned char because std::toupper is undefined for the negative values that bytes above
// 127 can have in a plain char.
std::string upper(std::string text)
{
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// Drops blanks and tabs at both ends and a carriage return at the end. A text of blanks alone
// becomes empty, since `b` stops at `a` and the length is then 0.
std::string trim(const std::string& text)
{
  std::size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t'))
    ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t' || text[b - 1] == '\r'))
    --b;
  return text.substr(a, b - a);
}

// The database in DXF form, cut into sections and records.
struct DxfImage
{
  // Variable name, with its "$", to its groups without the leading 9 group. A point has its
  // coordinates as groups 10, 20 and 30 under one name, which is why headerDouble() can ask for a
  // code.
  std::map<std::string, std::vector<DwgGroup>> header;
  // The groups of each CLASS record without its (0, CLASS). index() appends classes that the
  // drawing did not list, so classesSection() has to run after it.
  std::vector<std::vector<DwgGroup>> classes;
  std::map<std::string, OdUInt64> tableHandles;    // "LAYER" -> its table's handle
  // Positions in this vector are kept in m_byHandle and m_firstPassAt, and record() hands out
  // pointers into it. After index() it must be neither reordered nor resized.
  std::vector<Record> records;                     // tables, blocks, entities, objects in file order
  // Records of the data store section (ACDSDATA, 2013 and later) that hold
  // an entity's modeller data.
  std::size_t modellerData = 0;
};

// Declared ahead of the table of types because groupsRead() needs it to tell fixed kinds from
// classes.
bool isFixedType(const std::string& type);

// Whether the writing of other records (or the choice of a class for an
// unknown kind) reads the record's groups: objects, the block begin a
// block record names, the polyline whose flags give its vertices their
// type, and entities of classes.
bool groupsRead(const Record& r)
{
  // Kinds whose number typeOf() settles outside the table of fixed types. Without this set most of
  // them would pass for entities of classes and keep their groups in memory for nothing. A kind
  // added to typeOf() in that way belongs here too.
  static const std::set<std::string> kChosenTypes = {"VERTEX", "INSERT", "DIMENSION", "VIEWPORT", "TOLERANCE",
                                                     "LEADER", "MLINE", "HATCH"};
  // A LINE or LWPOLYLINE gives false and can be kept lean; a LAYER, a BLOCK, a POLYLINE or an
  // ACAD_TABLE gives true. If another record's writing begins to read an entity's groups, its kind
  // must be let through here, or the reader of those groups finds them empty.
  return !r.entity || r.type == "BLOCK" || r.type == "POLYLINE" ||
         !(isFixedType(r.type) || kChosenTypes.count(r.type));
}

// Assigns new vectors in place of calling clear(), which would keep the memory. Type, handle,
// owner and extension dictionary stay, so that link(), typeOf() for fixed kinds and the lookups by
// handle still work on the record.
void releaseGroups(Record& r)
{
  r.reactors = std::vector<OdUInt64>();
  r.common = std::vector<DwgGroup>();
  r.body = std::vector<DwgGroup>();
  r.xdata = std::vector<std::pair<std::string, std::vector<DwgGroup>>>();
}

// The text is taken in pieces as the DXF writer makes it, one record at a
// time (its groups up to the next code 0), and its values are moved into
// the records: a drawing's groups are held once, and its text never whole.
// Pieces end before a (0, type) group, so lines are never cut.
class DxfImageReader
{
public:
  // `objects`: how many the database holds, about as many as its records.
  // With `lean`, entities keep their groups only where the writing of
  // other records reads them. With `each`, records go there, not into the
  // image.
  DxfImageReader(std::size_t objects, bool lean, const std::function<void(Record&)>* each)
      : m_lean(lean), m_each(each)
  {
    // With a receiver the image stays without records, so there is nothing to reserve for.
    if (!each)
      image.records.reserve(objects);
  }
  // Takes whole (code, value) pairs: the text has to begin at a code line, because the lines are
  // read alternately as code and value.
  void feed(std::string_view text);
  // The last record has no following (0, type) group to close it, so it is taken apart here. The
  // image is moved out, after which the reader is used up.
  DxfImage finish()
  {
    record();
    groups.clear();
    return std::move(image);
  }

private:
  // Takes the gathered groups apart and files them by the section they stand in. It moves values
  // out of `groups`, so the caller has to clear the vector before it gathers the next record.
  void record();
  bool m_lean;
  const std::function<void(Record&)>* m_each;
  DxfImage image;
  // Set by a SECTION record and kept until the next one. It tells what a record is: the same group
  // layout is a class under CLASSES and an object under OBJECTS.
  std::string section;
  std::vector<DwgGroup> groups;                    // the record being read, its (0, type) first
};

void DxfImageReader::record()
{
  // feed() calls this at each code 0, the first one included, when nothing has been gathered yet.
  if (groups.empty() || groups[0].code != 0)
    return;
  const std::string type = trim(groups[0].value);
  // The vector holds just one record, so `i`, the place of its (0, type) group, is 0 and `next`,
  // one past its last group, is the vector's size.
  const std::size_t next = groups.size();
  const std::size_t i = 0;
  if (type == "SECTION")
  {
    // Header variables have no code 0 between them, so the whole HEADER section arrives in one
    // piece with its SECTION group. From (2, HEADER) (9, $LTSCALE) (40, 1.0) (9, $INSBASE) (10, 0)
    // (20, 0) (30, 0) come two entries, the first with one group and the second with three.
    section = i + 1 < next ? trim(groups[i + 1].value) : std::string();
    if (section == "HEADER")
    {
      std::string name;
      for (std::size_t k = i + 2; k < next; ++k)
      {
        if (groups[k].code == 9)
          name = trim(groups[k].value);
        else if (!name.empty())
          image.header[name].push_back(std::move(groups[k]));
      }
    }
  }
  else if (type == "ENDSEC" || type == "EOF")
  {
  }
  else if (type == "TABLE")
  {
    std::string name;
    OdUInt64 handle = 0;
    // The first 2 and the first non-zero 5 or 105 count. The table object gets no Record of its
    // own: its handle in tableHandles is what the control object is later written from.
    for (std::size_t k = i + 1; k < next; ++k)
    {
      if (groups[k].code == 2 && name.empty())
        name = trim(groups[k].value);
      if ((groups[k].code == 5 || groups[k].code == 105) && !handle)
        handle = parseHandle(trim(groups[k].value));
    }
    image.tableHandles[name] = handle;
  }
  else if (type == "ENDTAB")
  {
  }
  else if (section == "ACDSDATA" && type == "ACDSRECORD")
  {
    // Counts records, not groups: the loop ends at the first match. The number goes into a note to
    // the user, since this data is not written.
    for (std::size_t k = i + 1; k < next; ++k)
      if (groups[k].code == 2 && trim(groups[k].value) == "ASM_Data")
      {
        ++image.modellerData;
        break;
      }
  }
  else if (section == "CLASSES" && type == "CLASS")
  {
    // The record's own (0, CLASS) group is left out, hence the start one past `i`. The values are
    // moved, as the groups are not needed again.
    image.classes.emplace_back(std::make_move_iterator(groups.begin() + i + 1), std::make_move_iterator(groups.end()));
  }
  else if (section == "TABLES" || section == "BLOCKS" || section == "ENTITIES" || section == "OBJECTS")
  {
    Record r;
    r.type = type;
    r.entity = section == "BLOCKS" || section == "ENTITIES";
    // No record has more body groups than groups in all, so the body grows without reallocation;
    // shrink_to_fit() below gives the rest back, which counts when a drawing has very many
    // records.
    r.body.reserve(next);
    // Before the first subclass marker, codes 5, 330 and 102 are the record's handle, owner and
    // reactor lists. After it the same codes are data of the class and must reach the body
    // untouched.
    bool seenMarker = false, inEntity = false;
    std::string openGroup;
    std::string app;
    for (std::size_t k = i + 1; k < next; ++k)
    {
      DwgGroup& g = groups[k];
      // Extended data runs from the first 1001 to the end of the record, so once an application is
      // named no other rule applies to a group. This test has to come first.
      if (!app.empty() || g.code == 1001)
      {
        if (g.code == 1001)
        {
          app = trim(g.value);
          r.xdata.push_back({app, {}});
        }
        else
          r.xdata.back().second.push_back(std::move(g));
        continue;
      }
      // Inside a braced 102 group. Reactors and the extension dictionary are picked out; what
      // other applications put in braces here is skipped. The next 102, the closing brace, ends
      // it.
      if (!openGroup.empty())
      {
        if (g.code == 102)
          openGroup.clear();
        else if (openGroup == "{ACAD_REACTORS" && g.code == 330)
          r.reactors.push_back(parseHandle(trim(g.value)));
        else if (openGroup == "{ACAD_XDICTIONARY" && g.code == 360)
          r.xdictionary = parseHandle(trim(g.value));
        continue;
      }
      // DIMSTYLE gives its handle in group 105. Once a handle is known, a further 5 or 105 falls
      // through to the body as data.
      if (!seenMarker && (g.code == 5 || (g.code == 105 && r.type == "DIMSTYLE")) && !r.handle)
      {
        r.handle = parseHandle(trim(g.value));
        continue;
      }
      // The opening 102 is remembered by its text, such as "{ACAD_REACTORS", which the branch
      // above compares. A 102 after the first marker is not treated so and stays in the body.
      if (!seenMarker && g.code == 102)
      {
        openGroup = trim(g.value);
        continue;
      }
      if (!seenMarker && g.code == 330)
      {
        r.owner = parseHandle(trim(g.value));
        continue;
      }
      // The AcDbEntity marker itself is dropped, since what follows it goes to `common`. Other
      // markers are kept in the body, where find() and the walks over groups need them to tell
      // repeated codes apart.
      if (g.code == 100)
      {
        seenMarker = true;
        inEntity = r.entity && trim(g.value) == "AcDbEntity";
        if (inEntity)
          continue;
      }
      // The entity's own groups follow its common ones with or without a
      // subclass marker between them (bodies read from R12 files have none).
      static const std::set<int> kCommon = {6, 8, 48, 60, 62, 67, 92, 160, 284, 310, 347, 348, 370, 380, 390, 420, 430, 440};
      // The first group outside the list ends the common part for good. With (8) (62) (10) (62),
      // layer and first colour are common, while 10 and the second 62 go to the body.
      if (inEntity && !kCommon.count(g.code))
        inEntity = false;
      if (inEntity)
        r.common.push_back(std::move(g));
      else
        r.body.push_back(std::move(g));
    }
    r.body.shrink_to_fit();
    // Without a handle the record could neither be referred to nor entered in the object map.
    if (r.handle == 0)
      return;
    if (m_each)
      (*m_each)(r);
    else
    {
      // A lean record keeps its place in the list and loses its groups at once, so that memory
      // holds the groups of few entities at a time. The flag makes eachRecord() fetch them again.
      if (m_lean && !groupsRead(r))
      {
        releaseGroups(r);
        r.lean = true;
      }
      image.records.push_back(std::move(r));
    }
  }
}

// Splits the text into pairs of lines: "0\nLINE\n5\n2F\n" gives {0, "LINE"} and {5, "2F"}. A last
// code line without a line end is dropped; a last value without one is taken up to the end of the
// text.
void DxfImageReader::feed(std::string_view text)
{
  std::size_t pos = 0;
  while (pos < text.size())
  {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos)
      break;
    // Codes are padded with blanks on the left in DXF; "  0" and "0" both give 0.
    const int code = std::atoi(trim(std::string(text.substr(pos, end - pos))).c_str());
    pos = end + 1;
    end = text.find('\n', pos);
    if (end == std::string::npos)
      end = text.size();
    std::string value(text.substr(pos, end - pos));
    // Just the carriage return goes. Blanks at the ends of a value are kept, because in a text
    // they can be part of what is drawn; readers of names and numbers trim for themselves.
    if (!value.empty() && value.back() == '\r')
      value.pop_back();
    pos = end + 1;
    // Code 0 begins the next record, so the one gathered until now is complete. The clearing comes
    // before the new group is added, which leaves (0, type) in first place as record() expects.
    if (code == 0)
    {
      record();
      groups.clear();
    }
    groups.push_back({code, std::move(value)});
  }
}

// Fixed object types by record name (entities whose type depends on their
// data are chosen by the writer).
const std::map<std::string, int>& fixedTypes()
{
  // The names ending in _CONTROL are no DXF records: they stand for table objects, which are made
  // from the tables' handles and look up their number here by kControlNames.
  static const std::map<std::string, int> kTypes = {
    {"TEXT", 0x01},          {"ATTRIB", 0x02},        {"ATTDEF", 0x03},         {"BLOCK", 0x04},
    {"ENDBLK", 0x05},        {"SEQEND", 0x06},        {"INSERT", 0x07},         {"ARC", 0x11},
    {"CIRCLE", 0x12},        {"LINE", 0x13},          {"POINT", 0x1B},          {"3DFACE", 0x1C},
    {"SOLID", 0x1F},         {"TRACE", 0x20},         {"SHAPE", 0x21},         {"REGION", 0x25},        {"3DSOLID", 0x26},
    {"BODY", 0x27},         {"OLE2FRAME", 0x4A},         {"ELLIPSE", 0x23},        {"SPLINE", 0x24},
    {"RAY", 0x28},           {"XLINE", 0x29},         {"DICTIONARY", 0x2A},     {"MTEXT", 0x2C},
    {"BLOCK_CONTROL", 0x30}, {"BLOCK_RECORD", 0x31},  {"LAYER_CONTROL", 0x32},  {"LAYER", 0x33},
    {"STYLE_CONTROL", 0x34}, {"STYLE", 0x35},         {"LTYPE_CONTROL", 0x38},  {"LTYPE", 0x39},
    {"VIEW_CONTROL", 0x3C},  {"VIEW", 0x3D},          {"UCS_CONTROL", 0x3E},    {"UCS", 0x3F},
    {"VPORT_CONTROL", 0x40}, {"VPORT", 0x41},         {"APPID_CONTROL", 0x42},  {"APPID", 0x43},
    {"DIMSTYLE_CONTROL", 0x44}, {"DIMSTYLE", 0x45},   {"VX_CONTROL", 0x46},     {"GROUP", 0x48},
    {"MLINESTYLE", 0x49},    {"LWPOLYLINE", 0x4D},    {"XRECORD", 0x4F},        {"ACDBPLACEHOLDER", 0x50},
  };
  // The table is built once, on first use, and shared by reference afterwards.
  return kTypes;
}

bool isFixedType(const std::string& type)
{
  return fixedTypes().count(type) != 0;
}

// Degrees to radians in the order that brings most values back exactly
// through the reader's radians to degrees.
double radians(double degrees)
{
  return degrees * M_PI / 180.0;
}

// The place of a DXF line weight in the table of weights, or one of three special numbers: -1
// gives 29, -2 gives 30, and other negative or unknown weights give 31. The result has to fit five
// bits, since layers shift it left by five and the header puts end caps from bit 5 on.
int lineWeightIndex(int weight)
{
  if (weight == -1)
    return 29;
  if (weight == -2)
    return 30;
  if (weight < 0)
    return 31;
  for (int i = 0; i < kDbLineWeightCount; ++i)
    if (kDbLineWeights[i] == weight)
      return i;
  return 31;
}

// Arc length dimensions are a class of their own; they share the data of
// the fixed kinds of dimensions.
const int kArcDimension = -1;

// One object being written: its data and its references, kept apart
// until the object is closed (the references follow the data).
struct ObjectOut
{
  // The bits that readers take in order. Calls on `data` and ref() may be mixed freely, as the two
  // end up in separate parts of the object; what counts is the order within each.
  DwgBitWriter data;
  DwgBitWriter strings;                            // texts, kept apart from 2007 on
  // Null references are written too. A reader knows a reference by its position alone, so one left
  // out would shift the meaning of those after it.
  DwgBitWriter refs;
  // The codes used here are 2 for soft and 3 for hard ownership, 4 for soft and 5 for hard
  // pointers.
  void ref(unsigned code, OdUInt64 handle) { refs.writeH(code, handle); }
};

// The fields of an object that files them itself (OdDbObject::
// saveOwnFields), in the forms of the version written: texts as the
// version keeps them, references to records not written as null ones.
class OwnFieldsOut : public OdDbDwgFiler
{
public:
  // Keeps a reference to `o`, which has to outlive the filer. `ifWritten` maps a handle to itself,
  // or to 0 when the record is not in the file.
  OwnFieldsOut(ObjectOut& o, OdDbDatabase* pDb, bool unicode, OdCodePageId codePage,
               std::function<OdUInt64(OdUInt64)> ifWritten)
      : m_o(o), m_pDb(pDb), m_unicode(unicode), m_codePage(codePage), m_ifWritten(std::move(ifWritten))
  {
  }

  OdDbDatabase* database() const override { return m_pDb; }
  OdDbAuditInfo* auditInfo() const override { return nullptr; }
  OdUInt64 bitsRemaining() const override { return 0; }

  // The filer writes only, so each read throws. An object that tried to read while filing its
  // fields would stop the save instead of taking in made-up values.
  bool rdBool() override { throw OdError(eNotApplicable); }
  OdInt16 rdInt16() override { throw OdError(eNotApplicable); }
  OdInt32 rdInt32() override { throw OdError(eNotApplicable); }
  double rdDouble() override { throw OdError(eNotApplicable); }
  OdString rdString() override { throw OdError(eNotApplicable); }
  void rdBytes(void*, OdUInt32) override { throw OdError(eNotApplicable); }
  OdDbObjectId rdHardPointerId() override { throw OdError(eNotApplicable); }
  OdDbObjectId rdSoftPointerId() override { throw OdError(eNotApplicable); }
  OdDbObjectId rdHardOwnershipId() override { throw OdError(eNotApplicable); }

  void wrBool(bool value) override { m_o.data.writeB(value); }
  void wrInt16(OdInt16 value) override { m_o.data.writeBS(value); }
  void wrInt32(OdInt32 value) override { m_o.data.writeBL(value); }
  void wrDouble(double value) override { m_o.data.writeBD(value); }
  // The object calls this without knowing the file's version. In the later form the text leaves
  // the data for the string stream; before that it is converted to the drawing's code page and
  // stands in the data where it was filed.
  void wrString(const OdString& value) override
  {
    if (m_unicode)
      m_o.strings.writeTU(value);
    else
      m_o.data.writeTV(OdAnsiString(value, m_codePage).str());
  }
  // No length is written: an object whose bytes vary in number has to file the count itself ahead
  // of them.
  void wrBytes(const void* pBytes, OdUInt32 size) override
  {
    if (size)
      m_o.data.writeBytes(pBytes, size);
  }
  void wrHardPointerId(const OdDbObjectId& id) override { ref(5, id); }
  void wrSoftPointerId(const OdDbObjectId& id) override { ref(4, id); }
  void wrHardOwnershipId(const OdDbObjectId& id) override { ref(3, id); }

private:
  void ref(unsigned code, const OdDbObjectId& id)
  {
    // A null id goes in as handle 0 without a lookup, and so does the id of a record left out of
    // the file. Either way the reference keeps its place.
    m_o.ref(code, id.isNull() ? 0 : m_ifWritten(OdUInt64(id.handle())));
  }

  ObjectOut& m_o;
  OdDbDatabase* m_pDb;
  bool m_unicode;
  OdCodePageId m_codePage;
  std::function<OdUInt64(OdUInt64)> m_ifWritten;
};

class DwgWriter
{
public:
  // The flags build on each other: vAC27 sets m_r2004, m_unicode and m_r2013, and leaves m_r2018
  // off. The version is one that dwgWritableVersion() returns, so the 2007 form does not arrive
  // here.
  DwgWriter(OdDbDatabase* pDb, DwgWriteResult& result, OdDb::DwgVersion version)
      : m_db(pDb), m_result(result), m_r2004(version >= OdDb::vAC18), m_unicode(version >= OdDb::vAC24),
        m_r2013(version >= OdDb::vAC27), m_r2018(version >= OdDb::vAC32), m_version(version)
  {
  }

  void run();

private:
  void index();
  void link();
  // Before the written set is known every record counts as written.
  bool written(OdUInt64 h) const { return !m_filtered || m_written.count(h) != 0; }
  // In the first pass this returns `h` unchanged even for records that turn out not to be
  // writable. That is why run() throws the first pass's bytes away when anything was left out.
  OdUInt64 ifWritten(OdUInt64 h) const { return written(h) ? h : 0; }
  // Ignores case. The answer is 0 for an unknown table and for an unknown name, and callers either
  // put a default in its place or write a null reference.
  OdUInt64 named(const std::string& table, const std::string& name) const
  {
    const auto t = m_names.find(table);
    if (t == m_names.end())
      return 0;
    const auto it = t->second.find(upper(name));
    return it == t->second.end() ? 0 : it->second;
  }
  // Null for a handle that belongs to no record, such as that of a table or an erased object. An
  // entity found this way may be lean, with empty groups.
  const Record* record(OdUInt64 handle) const
  {
    const auto it = m_byHandle.find(handle);
    return it == m_byHandle.end() ? nullptr : &m_image.records[it->second];
  }
  int typeOf(const Record& r) const;
  std::string headerText(const char* name) const;
  double headerDouble(const char* name, double def, int code = 0) const;
  long long headerInt(const char* name, long long def) const;

  std::vector<OdUInt8> headerSection();
  std::vector<OdUInt8> classesSection();
  bool writeObject(const Record& r, std::vector<OdUInt8>& out);
  void writeControl(ObjectOut& o, const std::string& table, OdUInt64 handle);
  std::vector<OdUInt64> controlEntries(const std::string& table) const;
  // `graphics`: the entity's drawing instructions (proxies keep theirs).
  void entityCommon(ObjectOut& o, const Record& r, const std::string& graphics = std::string());
  void objectCommon(ObjectOut& o, const Record& r);
  // The object of a record when its class files fields of its own (which
  // then are its DWG form), else null.
  OdDbObjectPtr ownFieldsObject(const Record& r) const
  {
    // saveOwnFields() is called here without a filer, as a question: it tells whether the class
    // has fields of its own and writes nothing. writeObject() then calls it again with a real one.
    OdDbObjectPtr pObj = m_db->getOdDbObjectId(OdDbHandle(r.handle)).openObject(OdDb::kForRead, true);
    if (pObj.isNull() || !pObj->saveOwnFields(nullptr))
      return OdDbObjectPtr();
    return pObj;
  }
  void commonRefs(ObjectOut& o, const Record& r);
  bool body(ObjectOut& o, const Record& r, int type);
  bool objectBody(ObjectOut& o, const Record& r, int type);
  // Lighting of views and viewports (2007 and later).
  void cameraLights(DwgBitWriter& w, const Record& r) const
  {
    // Earlier files have none of these fields, so the call adds nothing there and callers need no
    // test of their own.
    if (!m_unicode)
      return;
    w.writeB(r.i(292, 1) != 0);
    w.writeRC(static_cast<OdUInt8>(r.i(282, 1)));
    w.writeBD(r.d(141));
    w.writeBD(r.d(142));
    writeCmc(w, static_cast<int>(r.i(63, 250)));
  }
  void dimension(ObjectOut& o, const Record& r, int type);
  void viewport(ObjectOut& o, const Record& r);
  bool hatch(ObjectOut& o, const Record& r);
  bool xrecord(ObjectOut& o, const Record& r);
  bool mleader(ObjectOut& o, const Record& r);
  bool table(ObjectOut& o, const Record& r);
  bool shape(ObjectOut& o, const Record& r);
  bool oleFrame(ObjectOut& o, const Record& r);
  // Shape name (upper case) -> its style record and number, from the shape
  // files of the drawing's styles (loaded once).
  std::map<std::string, std::pair<OdUInt64, int>> m_shapes;
  // Set before the shape files are opened, so that a drawing whose files are missing does not go
  // through them again for each shape.
  bool m_shapesIndexed = false;
  void tableInsert(ObjectOut& o, const Record& r);
  bool proxy(const Record& r, std::vector<OdUInt8>& out);
  bool dxfProxy(const Record& r, int type, std::vector<OdUInt8>& out);
  bool storedProxy(const Record& r, const std::string& bytes, int type, OdUInt64 handleBits,
                   std::vector<OdUInt8>& out) const;
  DwgVersion fileVersion() const
  {
    // Newest first, because a later version has the earlier flags set as well: with m_r2018 on,
    // the tests further along would also be true.
    return m_r2018 ? DwgVersion::kR2018 : m_r2013 ? DwgVersion::kR2013 : m_unicode ? DwgVersion::kR2010
           : m_r2004 ? DwgVersion::kR2004 : DwgVersion::kR2000;
  }
  DxfImage dxfImage() const;
  void readDxf(DxfImageReader& reader) const;
  void eachRecord(const std::function<void(Record&)>& fn);
  void escapeTexts(std::vector<DwgGroup>& groups) const;
  void escapeTexts(Record& r) const;
  void runR2004();
  void noteLeftOut();
  void objectsInto(std::vector<OdUInt8>& out, std::map<OdUInt64, OdUInt64>& offsets);
  void placeRecords(std::vector<OdUInt8>& out, std::map<OdUInt64, OdUInt64>& offsets);
  void tableEntry(ObjectOut& o, const Record& r);
  // A text of the object: 8-bit in the data before 2007, UTF-16 in the
  // object's string stream from then on (values are UTF-8 there).
  void str(ObjectOut& o, const std::string& value) const
  {
    // Callers pass the value as the record holds it. In the older form that text is already in the
    // page written, with foreign characters escaped if escapeTexts() had to do so.
    if (m_unicode)
      o.strings.writeTU(OdString(value, CP_UTF_8));
    else
      o.data.writeTV(value);
  }
  void textBody(ObjectOut& o, const Record& r, bool attribute);
  std::vector<OdUInt8> finish(ObjectOut& o, int type, OdUInt64 handle, const Record* xdataOf);
  void writeXdata(DwgBitWriter& w, const Record& r);

  OdDbDatabase* m_db;
  // Owned by the caller. It is filled at the very end of run(), so an exception on the way leaves
  // it without bytes.
  DwgWriteResult& m_result;
  DxfImage m_image;
  // Lookups only, by the million in large drawings: hashed.
  std::unordered_map<OdUInt64, std::size_t> m_byHandle;
  std::map<std::string, std::map<std::string, OdUInt64>> m_names;   // table -> NAME -> handle
  std::map<std::string, std::vector<OdUInt64>> m_tableEntries;      // table -> records in order
  std::map<OdUInt64, std::vector<OdUInt64>> m_children;              // owner -> owned entities in order
  std::unordered_map<OdUInt64, std::pair<OdUInt64, OdUInt64>> m_links;   // entity -> previous, next
  std::map<OdUInt64, OdUInt64> m_blockBegin, m_blockEnd;             // block record -> BLOCK, ENDBLK
  std::map<OdUInt64, OdUInt64> m_seqend;                              // polyline or insert -> its SEQEND
  // Numbers from 500 up, given out in index(). typeOf() falls back on this map for kinds without a
  // fixed number.
  std::map<std::string, int> m_classNumbers;                         // DXF name -> type
  std::map<std::string, int> m_left;                                  // kinds not stored, with counts
  std::map<std::string, int> m_asDxfProxies;                          // kinds kept as DXF data, with counts
  // The handles of the two block records. Both are set once index() has returned, as it throws
  // when either is missing.
  OdUInt64 m_modelSpace = 0, m_paperSpace = 0;
  // A handle the writer makes up for a control object that R2000 files have and the database does
  // not hold.
  OdUInt64 m_vxControl = 0;
  // One above the highest handle seen so far. It must end up beyond every handle in the file,
  // since programs take new handles from there; the header stores it.
  OdUInt64 m_handseed = 1;
  // The first dictionary without an owner, which is the root that header references such as the
  // group and layout dictionaries are found through; 0 when there is none.
  OdUInt64 m_namedObjects = 0;
  // False during the first pass, when m_written is still filling. Once true, written() becomes a
  // real lookup, and the counts behind the notes stop, so that a second pass does not count a
  // record twice.
  bool m_filtered = false;
  OdCodePageId m_codePage = CP_ANSI_1252;
  bool m_escapeTexts = false;                      // texts of a page the file cannot hold, escaped
  // R2000 or the 2004 format (pages, section maps, colours with their RGB).
  bool m_r2004 = false;
  // 2010 files (AC1024): the objects' texts in UTF-16 in string streams,
  // object types and handle stream sizes in their later forms.
  bool m_unicode = false;
  // 2013 and 2018 files: a few fields more (and sections with a 64-bit size).
  bool m_r2013 = false;
  bool m_r2018 = false;
  OdDb::DwgVersion m_version = OdDb::vAC15;
  // A colour: its index before 2004; from then on also its RGB word, with
  // the kind of colour in the top byte, and no names.
  void writeCmc(DwgBitWriter& w, int index, long long rgb = -1) const
  {
    // Index 7 gives the short 7, then from 2004 on the word 0xC3000007 and a zero byte. Index 256
    // gives 0xC0000000, index 0 gives 0xC1000000, and an RGB of 0xFF0000 gives 0xC2FF0000 whatever
    // the index. An `rgb` of -1 means there is none.
    w.writeBS(static_cast<OdInt16>(index));
    if (!m_r2004)
      return;
    const OdUInt32 word = rgb >= 0 ? (0xC2000000u | (static_cast<OdUInt32>(rgb) & 0xFFFFFF))
                          : index == 256 ? 0xC0000000u
                          : index == 0   ? 0xC1000000u
                                         : (0xC3000000u | static_cast<OdUInt32>(index & 0xFF));
    w.writeBL(static_cast<OdInt32>(word));
    w.writeRC(0);                                   // no colour or book name
  }
  // The handles of records that writeObject() accepted in the first pass. Tables and the control
  // object made by the writer are not in it.
  std::unordered_set<OdUInt64> m_written;
  // The records' bytes from the pass that finds what is written, one after
  // the other, and where each record's begin (by record index, one more at
  // the end); both empty when they must be written again.
  std::vector<OdUInt8> m_firstPass;
  // Record k has the bytes from m_firstPassAt[k] up to m_firstPassAt[k + 1]. For a record left out
  // the two are equal.
  std::vector<std::size_t> m_firstPassAt;
  // Proxies whose stored bytes belong to another version than the one
  // written, by that version's number: saved without their data.
  std::map<int, std::set<OdUInt64>> m_proxiesWithoutData;
  // Entities written back as they were stored. Their bytes keep the links
  // to their old neighbours, so the R2000 chains of entities leave them
  // out: a reader walking a chain meets only links this writer made.
  std::set<OdUInt64> m_storedProxies;
};

// For these kinds the name of an entry's record is also the name of its table, so one list serves
// both for spotting records and for keying m_names.
const char* const kTableNames[] = {"BLOCK_RECORD", "LAYER", "STYLE", "LTYPE", "VIEW", "UCS", "VPORT", "APPID", "DIMSTYLE"};

// Builds the lookups, then the classes. Handles come first because the control object's handle
// lies above them all; names must be known before the two spaces are looked up; and class numbers
// are settled last, as the checks there ask typeOf(), which reads them.
void DwgWriter::index()
{
  m_byHandle.reserve(m_image.records.size());
  for (std::size_t k = 0; k < m_image.records.size(); ++k)
  {
    const Record& r = m_image.records[k];
    // References in the file go by handle, so with two records on one handle neither the map nor a
    // reader could tell them apart. The save stops here, before anything is written.
    if (!m_byHandle.emplace(r.handle, k).second)
      throw OdError(eDuplicateHandle, OdString("DWG writer: two records share handle " + std::to_string(r.handle)));
    m_handseed = std::max(m_handseed, r.handle + 1);
  }
  // Tables have handles but no Record, so the loop above did not see them. If the highest handle
  // in use is 0x2F, the seed is 0x30 after this, and 0x31 once the control object below has taken
  // its own.
  for (const auto& t : m_image.tableHandles)
    m_handseed = std::max(m_handseed, t.second + 1);
  for (const Record& r : m_image.records)
  {
    if (!r.entity)
    {
      for (const char* table : kTableNames)
        if (r.type == table)
        {
          // Of two entries whose names differ in case alone, the later one is found by name, while
          // both stay in the table's list.
          m_names[table][upper(r.s(2))] = r.handle;
          m_tableEntries[table].push_back(r.handle);
        }
      if (r.type == "MLINESTYLE")
        m_names["MLINESTYLE"][upper(r.s(2))] = r.handle;
      // An owner of 0 marks the root; later ownerless dictionaries do not replace it.
      if (r.type == "DICTIONARY" && r.owner == 0 && !m_namedObjects)
        m_namedObjects = r.handle;
    }
  }
  m_modelSpace = named("BLOCK_RECORD", "*MODEL_SPACE");
  m_paperSpace = named("BLOCK_RECORD", "*PAPER_SPACE");
  if (!m_modelSpace || !m_paperSpace)
    throw OdError(eInvalidInput, OdString("DWG writer: the drawing has no model or paper space block"));
  // This first call sees every record as written. It is needed now because the first pass already
  // writes children, block ends and neighbour links.
  link();
  // Taken after the highest handle is known and before headerSection() stores the seed, so the new
  // handle clashes with none and the stored seed lies above it.
  m_vxControl = m_handseed++;
  // Kinds this writer stores as classes need a class even where the
  // drawing did not list one.
  static const char* const kOwnClasses[][4] = {
    {"LAYOUT", "AcDbLayout", "ObjectDBX Classes", "0"},
    {"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault", "ObjectDBX Classes", "0"},
    {"DICTIONARYVAR", "AcDbDictionaryVar", "ObjectDBX Classes", "0"},
    {"IMAGE", "AcDbRasterImage", "ISM", "1"},
    {"IMAGEDEF", "AcDbRasterImageDef", "ISM", "0"},
    {"WIPEOUT", "AcDbWipeout", "WipeOut", "1"},
    {"HELIX", "AcDbHelix", "ObjectDBX Classes", "1"},
    {"MLEADERSTYLE", "AcDbMLeaderStyle", "ACDB_MLEADERSTYLE_CLASS", "0"},
    {"ARC_DIMENSION", "AcDbArcDimension", "ObjectDBX Classes", "1"},
    {"MULTILEADER", "AcDbMLeader", "ACDB_MLEADER_CLASS", "1"},
    {"ACAD_TABLE", "AcDbTable", "ObjectDBX Classes", "1"}};
  for (const auto& c : kOwnClasses)
  {
    // `listed` looks for the class's DXF name in group 1, `used` for a record of that kind. A
    // class is added when the drawing has such records and no class for them, and not otherwise.
    bool listed = false, used = false;
    for (const std::vector<DwgGroup>& cls : m_image.classes)
      for (const DwgGroup& g : cls)
        listed = listed || (g.code == 1 && trim(g.value) == c[0]);
    for (const Record& r : m_image.records)
      used = used || r.type == c[0];
    if (used && !listed)
      m_image.classes.push_back({{1, c[0]}, {2, c[1]}, {3, c[2]}, {90, "0"}, {280, "0"}, {281, c[3]}});
  }
  // Class numbers: the classes of the drawing in their order, then the
  // kinds this writer stores as classes that the drawing did not list.
  for (const std::vector<DwgGroup>& c : m_image.classes)
    for (const DwgGroup& g : c)
      if (g.code == 1)
      {
        // emplace() leaves an existing name alone and the size then does not grow, so a class
        // listed twice keeps its first number and no number is skipped. The first class gets 500,
        // the next new one 501.
        m_classNumbers.emplace(trim(g.value), 500 + static_cast<int>(m_classNumbers.size()));
        break;
      }
  // A kind with neither a fixed type nor a class (a DXF file without its
  // class list, R12 files) gets a class, so that its proxy names it. The
  // last subclass marker of a record is its class's own name.
  for (const Record& r : m_image.records)
  {
    // A negative type means neither a fixed number nor a class. The emplace() at the end of this
    // loop gives the kind a number, so the next record of the same kind is passed over and one
    // class is made per kind.
    if (typeOf(r) >= 0 || r.type == "ACAD_PROXY_ENTITY" || r.type == "ACAD_PROXY_OBJECT")
      continue;
    std::string cppName = r.entity ? "AcDbEntity" : "AcDbObject";
    std::string appName = "ObjectDBX Classes";
    std::string proxyFlags = "0";
    // The loop does not stop at the first marker: later ones overwrite it, since markers run from
    // the base class to the record's own.
    for (const DwgGroup& g : r.body)
      if (g.code == 100)
        cppName = trim(g.value);
    // A class whose objects file their own fields says what it is.
    if (const OdDbObjectPtr pObj = ownFieldsObject(r); !pObj.isNull() && pObj->isA())
    {
      cppName = pObj->isA()->name().toUtf8();
      if (!pObj->isA()->appName().isEmpty())
        appName = pObj->isA()->appName().toUtf8();
      proxyFlags = std::to_string(pObj->isA()->proxyFlags());
    }
    m_image.classes.push_back(
      {{1, r.type}, {2, cppName}, {3, appName}, {90, proxyFlags}, {280, "0"}, {281, r.entity ? "1" : "0"}});
    m_classNumbers.emplace(r.type, 500 + static_cast<int>(m_classNumbers.size()));
  }
}

// Which entity follows which, and what each block and polyline owns; only
// records that are written take part once that is known.
void DwgWriter::link()
{
  // Called twice: with every record, then again once the written set is known. The maps are built
  // from nothing both times, or entries of left-out records would remain.
  m_blockBegin.clear();
  m_blockEnd.clear();
  m_seqend.clear();
  m_children.clear();
  m_links.clear();
  // The table lists are filled once, in index(), so here they are thinned and not rebuilt. On the
  // first call nothing is erased.
  for (auto& t : m_tableEntries)
    t.second.erase(std::remove_if(t.second.begin(), t.second.end(), [&](OdUInt64 h) { return !written(h); }),
                   t.second.end());
  for (const Record& r : m_image.records)
  {
    if (!r.entity || !written(r.handle))
      continue;
    // BLOCK and ENDBLK are keyed by their block record, SEQEND by its polyline or insert. They
    // have references of their own in those owners, so they must not be counted among the
    // children, where vertices, attributes and plain entities go in record order.
    if (r.type == "BLOCK")
      m_blockBegin[r.owner] = r.handle;
    else if (r.type == "ENDBLK")
      m_blockEnd[r.owner] = r.handle;
    else if (r.type == "SEQEND")
      m_seqend[r.owner] = r.handle;
    else if (m_r2004 || !m_storedProxies.count(r.handle))
      m_children[r.owner].push_back(r.handle);
  }
  // Only R2000 entities link to their neighbours.
  if (m_r2004)
    return;
  // For the children A, B, C this gives A the links (0, B), B the links (A, C) and C the links (B,
  // 0). Since m_children leaves stored proxies out, the neighbours on either side of one are
  // joined directly.
  for (const auto& [owner, list] : m_children)
    for (std::size_t k = 0; k < list.size(); ++k)
      m_links[list[k]] = {k > 0 ? list[k - 1] : 0, k + 1 < list.size() ? list[k + 1] : 0};
}

// The number an object is filed under: chosen from the record's data for some kinds, fixed for
// others, the class number for the rest, and -1 for a kind with none. Before index() has numbered
// the classes, their kinds give -1 as well.
int DwgWriter::typeOf(const Record& r) const
{
  if (r.type == "POLYLINE")
  {
    // The tests run from the most special kind down: 64 a polyface mesh, 16 a polygon mesh, 8 a 3D
    // polyline, otherwise a 2D one. Flags of 9, which is 8 and 1, give 0x10, a closed 3D polyline.
    const long long flags = r.i(70);
    return (flags & 64) ? 0x1D : (flags & 16) ? 0x1E : (flags & 8) ? 0x10 : 0x0F;
  }
  if (r.type == "VERTEX")
  {
    // A vertex takes its type from its polyline, which is why groupsRead() keeps a polyline's
    // groups. A vertex whose owner is no polyline counts as one of a 2D polyline. The nested call
    // ends in the branch above, so it goes one level deep.
    const Record* owner = record(r.owner);
    const int ownerType = owner && owner->type == "POLYLINE" ? typeOf(*owner) : 0x0F;
    const long long flags = r.i(70);
    switch (ownerType)
    {
    // Polyface meshes mix two sorts of vertex: with flag 64 one holds a position, without it a
    // face made of vertex numbers.
    case 0x1D: return (flags & 64) ? 0x0D : 0x0E;
    case 0x1E: return 0x0C;
    case 0x10: return 0x0B;
    default: return 0x0A;
    }
  }
  // Rows or columns above 1 make it an array of inserts, type 0x08, for which body() writes four
  // more fields.
  if (r.type == "INSERT")
    return (r.i(70, 1) > 1 || r.i(71, 1) > 1) ? 0x08 : 0x07;
  if (r.type == "DIMENSION")
  {
    // The low three bits of group 70 name the kind; higher bits are flags. A value of 160 is 128 +
    // 32 + 0, so it picks the first entry, 0x15. Values 6 and 7 share 0x14. The mask keeps the
    // index within the eight entries.
    static const int kKinds[] = {0x15, 0x16, 0x18, 0x1A, 0x19, 0x17, 0x14, 0x14};
    return kKinds[r.i(70) & 7];
  }
  if (r.type == "VIEWPORT")
    return 0x22;
  if (r.type == "TOLERANCE")
    return 0x2E;
  if (r.type == "LEADER")
    return 0x2D;
  if (r.type == "MLINE")
    return 0x2F;
  if (r.type == "HATCH")
    return 0x4E;
  const auto fixed = fixedTypes().find(r.type);
  if (fixed != fixedTypes().end())
    return fixed->second;
  const auto cls = m_classNumbers.find(r.type);
  return cls == m_classNumbers.end() ? -1 : cls->second;
}

// Empty both for a variable the drawing lacks and for one with an empty value; callers treat the
// two alike.
std::string DwgWriter::headerText(const char* name) const
{
  const auto it = m_image.header.find(name);
  return it == m_image.header.end() || it->second.empty() ? std::string() : it->second.front().value;
}

// Code 0 takes the variable's first group, whatever its code. For a point the code picks the
// coordinate, so a 2D point asked for its 30 group gives the default.
double DwgWriter::headerDouble(const char* name, double def, int code) const
{
  const auto it = m_image.header.find(name);
  if (it == m_image.header.end())
    return def;
  for (const DwgGroup& g : it->second)
    if (code == 0 || g.code == code)
      return std::strtod(g.value.c_str(), nullptr);
  return def;
}

long long DwgWriter::headerInt(const char* name, long long def) const
{
  const auto it = m_image.header.find(name);
  return it == m_image.header.end() || it->second.empty() ? def : std::strtoll(it->second.front().value.c_str(), nullptr, 10);
}

const OdUInt8 kHeaderSentinel[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                     0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
const OdUInt8 kHeaderEndSentinel[16] = {0x30, 0x84, 0xE0, 0xDC, 0x02, 0x21, 0xC7, 0x56,
                                        0xA0, 0x83, 0x97, 0x47, 0xB1, 0x92, 0xCC, 0xA0};
const OdUInt8 kClassesSentinel[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                      0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
const OdUInt8 kClassesEndSentinel[16] = {0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A,
                                         0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75};
const OdUInt8 kFileHeaderSentinel[16] = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                                         0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};

// Sentinel, size, data, CRC over size and data, closing sentinel.
std::vector<OdUInt8> framed(const OdUInt8* sentinel, const OdUInt8* endSentinel, const DwgBitWriter& data,
                            bool wideSize = false)
{
  // The CRC is taken from offset 16 on, which leaves the opening sentinel out and takes the size
  // in. The size counts the data alone, low byte first: 0x1234 goes in as 34 12 00 00.
  std::vector<OdUInt8> out(sentinel, sentinel + 16);
  const OdUInt32 size = static_cast<OdUInt32>(data.bytes().size());
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<OdUInt8>(size >> (8 * i)));
  if (wideSize)
    for (int i = 0; i < 4; ++i)
      out.push_back(0);                             // the size's high word (2013 and later)
  out.insert(out.end(), data.bytes().begin(), data.bytes().end());
  const OdUInt16 crc = dwgCrc16(0xC0C1, out.data() + 16, out.size() - 16);
  out.push_back(static_cast<OdUInt8>(crc & 0xFF));
  out.push_back(static_cast<OdUInt8>(crc >> 8));
  out.insert(out.end(), endSentinel, endSentinel + 16);
  return out;
}

// The string stream of 2007 and later: the texts, their size in bits and a
// bit saying there are any, so that a reader finds them from the end.
static void appendStringStream(DwgBitWriter& w, const DwgBitWriter& strings)
{
  // A reader comes from the end: the bit first, then a short with the size. If that short has its
  // top bit set, another one before it holds the rest. So 70000 bits, or 0x11170, are written as
  // 0x0002 and then 0x9170; 40 bits take the single short 40.
  const OdUInt64 bits = strings.bitPosition();
  if (bits == 0)
  {
    w.writeB(false);
    return;
  }
  w.appendBits(strings);
  if (bits >= 0x8000)
  {
    w.writeRS(static_cast<OdUInt16>((bits >> 15) & 0xFFFF));
    w.writeRS(static_cast<OdUInt16>(0x8000 | (bits & 0x7FFF)));
  }
  else
    w.writeRS(static_cast<OdUInt16>(bits));
  w.writeB(true);
}

// Nothing in this section is tagged: a reader knows a value by its position alone. A field added,
// dropped or moved shifts everything behind it, so those that depend on the version are written
// under the same flags a reader of that version goes by. Variables the drawing lacks get the
// defaults given here.
std::vector<OdUInt8> DwgWriter::headerSection()
{
  DwgBitWriter w, strings, handles;
  // From 2007 on texts and references go to streams of their own.
  auto href = [&](unsigned code, OdUInt64 handle) { (m_unicode ? handles : w).writeH(code, handle); };
  auto text = [&](const std::string& value) {
    if (m_unicode)
      strings.writeTU(OdString(value, CP_UTF_8));
    else
      w.writeTV(value);
  };
  auto bd = [&](const char* name, double def) { w.writeBD(headerDouble(name, def)); };
  // Values are cut to 16 bits on the way, as the format stores these variables as shorts.
  auto bs = [&](const char* name, int def) { w.writeBS(static_cast<OdInt16>(headerInt(name, def))); };
  auto b = [&](const char* name, int def) { w.writeB(headerInt(name, def) != 0); };
  // A point whose variable or coordinate is missing is written with 0 there.
  auto p3 = [&](const char* name) {
    w.write3BD(headerDouble(name, 0, 10), headerDouble(name, 0, 20), headerDouble(name, 0, 30));
  };
  auto p2 = [&](const char* name, double x, double y) {
    w.write2RD(headerDouble(name, x, 10), headerDouble(name, y, 20));
  };
  auto dir = [&](const char* name, double x, double y, double z) {
    w.write3BD(headerDouble(name, x, 10), headerDouble(name, y, 20), headerDouble(name, z, 30));
  };
  auto tv = [&](const char* name) { text(headerText(name)); };
  if (m_r2013)
    w.writeBits(0, 3);                              // the releases needed to open the file: none
  w.writeBD(412148564080.0);
  w.writeBD(1.0);
  w.writeBD(1.0);
  w.writeBD(1.0);
  for (int k = 0; k < 4; ++k)
    text(std::string());
  w.writeBL(24);
  w.writeBL(0);
  if (!m_r2004)
    href(5, 0);                                     // current viewport entity
  static const std::pair<const char*, int> kSwitches[] = {
    {"$DIMASO", 1},   {"$DIMSHO", 1},    {"$PLINEGEN", 0},  {"$ORTHOMODE", 0}, {"$REGENMODE", 1},
    {"$FILLMODE", 1}, {"$QTEXTMODE", 0}, {"$PSLTSCALE", 1}, {"$LIMCHECK", 0},  {"$USRTIMER", 1},
    {"$SKPOLY", 0},   {"$ANGDIR", 0},    {"$SPLFRAME", 0},  {"$MIRRTEXT", 0},  {"$WORLDVIEW", 1},
    {"$TILEMODE", 1}, {"$PLIMCHECK", 0}, {"$VISRETAIN", 1}, {"$DISPSILH", 0},  {"$PELLIPSE", 0}};
  for (const auto& sw : kSwitches)
  {
    // The order of this table is the order in the file. The comparison by name below slips one
    // more bit in after $LIMCHECK for files of 2004 and later.
    b(sw.first, sw.second);
    if (m_r2004 && std::strcmp(sw.first, "$LIMCHECK") == 0)
      w.writeB(false);                              // a switch of 2004 files
  }
  static const std::pair<const char*, int> kShorts[] = {
    {"$PROXYGRAPHICS", 1}, {"$TREEDEPTH", 3020}, {"$LUNITS", 2}, {"$LUPREC", 4}, {"$AUNITS", 0},
    {"$AUPREC", 0},        {"$ATTMODE", 1},      {"$PDMODE", 0}, {"$USERI1", 0}, {"$USERI2", 0},
    {"$USERI3", 0},        {"$USERI4", 0},       {"$USERI5", 0}, {"$SPLINESEGS", 8}, {"$SURFU", 6},
    {"$SURFV", 6},         {"$SURFTYPE", 6},     {"$SURFTAB1", 6}, {"$SURFTAB2", 6}, {"$SPLINETYPE", 6},
    {"$SHADEDGE", 3},      {"$SHADEDIF", 70},    {"$UNITMODE", 0}, {"$MAXACTVP", 64}, {"$ISOLINES", 4},
    {"$CMLJUST", 0},       {"$TEXTQLTY", 50}};
  for (const auto& sh : kShorts)
  {
    bs(sh.first, sh.second);
    if (m_r2004 && std::strcmp(sh.first, "$PDMODE") == 0)
      for (int k = 0; k < 3; ++k)
        w.writeBL(0);                               // values of 2004 files
  }
  static const std::pair<const char*, double> kDoubles[] = {
    {"$LTSCALE", 1.0},  {"$TEXTSIZE", 2.5}, {"$TRACEWID", 1.0}, {"$SKETCHINC", 1.0}, {"$FILLETRAD", 0.0},
    {"$THICKNESS", 0},  {"$ANGBASE", 0},    {"$PDSIZE", 0},     {"$PLINEWID", 0},    {"$USERR1", 0},
    {"$USERR2", 0},     {"$USERR3", 0},     {"$USERR4", 0},     {"$USERR5", 0},      {"$CHAMFERA", 0},
    {"$CHAMFERB", 0},   {"$CHAMFERC", 0},   {"$CHAMFERD", 0},   {"$FACETRES", 0.5},  {"$CMLSCALE", 1.0},
    {"$CELTSCALE", 1.0}};
  for (const auto& d : kDoubles)
    bd(d.first, d.second);
  if (!m_unicode)
    tv("$MENUNAME");
  // Creation and update dates as Julian day and milliseconds.
  for (const char* name : {"$TDCREATE", "$TDUPDATE"})
  {
    // A date is a day number with a fraction of a day. The default 2451544.5 becomes day 2451544
    // and half of 86400000 milliseconds, which is 43200000.
    const double date = headerDouble(name, 2451544.5);
    const double day = std::floor(date);
    w.writeBL(static_cast<OdInt32>(day));
    w.writeBL(static_cast<OdInt32>((date - day) * 86400000.0));
  }
  if (m_r2004)
  {
    w.writeBL(0);
    w.writeBL(0);
    w.writeBL(0);
  }
  for (int k = 0; k < 4; ++k)
    w.writeBL(0);                                   // time in the drawing and the user timer
  writeCmc(w, static_cast<int>(headerInt("$CECOLOR", 256)));
  // The handle seed goes into the data itself in all versions, not through href(), which would
  // move it to the reference stream of the later form.
  w.writeH(0, m_handseed);
  const OdUInt64 layer0 = named("LAYER", "0");
  const OdUInt64 clayer = named("LAYER", headerText("$CLAYER"));
  // The current layer must exist, so an unknown or missing name falls back to layer 0. The line
  // type below falls back to ByLayer in the same way.
  href(5, clayer ? clayer : layer0);
  // An empty variable means Standard. A name that is set but not in the table gives a null
  // reference.
  href(5, named("STYLE", headerText("$TEXTSTYLE").empty() ? "Standard" : headerText("$TEXTSTYLE")));
  const OdUInt64 celtype = named("LTYPE", headerText("$CELTYPE"));
  href(5, celtype ? celtype : named("LTYPE", "BYLAYER"));
  if (m_unicode)
    href(5, 0);                                     // material of new objects: by layer
  href(5, named("DIMSTYLE", headerText("$DIMSTYLE").empty() ? "Standard" : headerText("$DIMSTYLE")));
  href(5, named("MLINESTYLE", headerText("$CMLSTYLE").empty() ? "Standard" : headerText("$CMLSTYLE")));
  bd("$PSVPSCALE", 0.0);
  // Paper space comes first in the file, then the same block of values for model space under the
  // names without the P.
  for (int space = 0; space < 2; ++space)
  {
    const bool paper = space == 0;
    p3(paper ? "$PINSBASE" : "$INSBASE");
    p3(paper ? "$PEXTMIN" : "$EXTMIN");
    p3(paper ? "$PEXTMAX" : "$EXTMAX");
    p2(paper ? "$PLIMMIN" : "$LIMMIN", 0, 0);
    p2(paper ? "$PLIMMAX" : "$LIMMAX", 420, 297);
    bd(paper ? "$PELEVATION" : "$ELEVATION", 0);
    p3(paper ? "$PUCSORG" : "$UCSORG");
    dir(paper ? "$PUCSXDIR" : "$UCSXDIR", 1, 0, 0);
    dir(paper ? "$PUCSYDIR" : "$UCSYDIR", 0, 1, 0);
    href(5, 0);                                 // named UCS
    href(5, 0);                                 // orthographic reference
    w.writeBS(0);
    href(5, 0);                                 // base UCS
    for (int k = 0; k < 6; ++k)
      w.write3BD(0, 0, 0);
  }
  tv("$DIMPOST");
  tv("$DIMAPOST");
  static const std::pair<const char*, double> kDim1[] = {
    {"$DIMSCALE", 1}, {"$DIMASZ", 0.18}, {"$DIMEXO", 0.0625}, {"$DIMDLI", 0.38}, {"$DIMEXE", 0.18},
    {"$DIMRND", 0},   {"$DIMDLE", 0},    {"$DIMTP", 0},       {"$DIMTM", 0}};
  for (const auto& d : kDim1)
    bd(d.first, d.second);
  if (m_unicode)
  {
    bd("$DIMFXL", 1);
    bd("$DIMJOGANG", M_PI / 4);
    bs("$DIMTFILL", 0);
    writeCmc(w, 0);
  }
  // $DIMTIH and $DIMTOH default to on and the other four to off.
  for (const char* name : {"$DIMTOL", "$DIMLIM", "$DIMTIH", "$DIMTOH", "$DIMSE1", "$DIMSE2"})
    b(name, std::strcmp(name, "$DIMTIH") == 0 || std::strcmp(name, "$DIMTOH") == 0 ? 1 : 0);
  bs("$DIMTAD", 0);
  bs("$DIMZIN", 0);
  bs("$DIMAZIN", 0);
  if (m_unicode)
    bs("$DIMARCSYM", 0);
  static const std::pair<const char*, double> kDim2[] = {
    {"$DIMTXT", 0.18}, {"$DIMCEN", 0.09}, {"$DIMTSZ", 0}, {"$DIMALTF", 25.4}, {"$DIMLFAC", 1},
    {"$DIMTVP", 0},    {"$DIMTFAC", 1},   {"$DIMGAP", 0.09}, {"$DIMALTRND", 0}};
  for (const auto& d : kDim2)
    bd(d.first, d.second);
  b("$DIMALT", 0);
  bs("$DIMALTD", 2);
  b("$DIMTOFL", 0);
  b("$DIMSAH", 0);
  b("$DIMTIX", 0);
  b("$DIMSOXD", 0);
  writeCmc(w, static_cast<int>(headerInt("$DIMCLRD", 0)));
  writeCmc(w, static_cast<int>(headerInt("$DIMCLRE", 0)));
  writeCmc(w, static_cast<int>(headerInt("$DIMCLRT", 0)));
  static const std::pair<const char*, int> kDim3[] = {
    {"$DIMADEC", 0}, {"$DIMDEC", 4}, {"$DIMTDEC", 4}, {"$DIMALTU", 2}, {"$DIMALTTD", 2}, {"$DIMAUNIT", 0},
    {"$DIMFRAC", 0}, {"$DIMLUNIT", 2}, {"$DIMDSEP", 46}, {"$DIMTMOVE", 0}, {"$DIMJUST", 0}};
  for (const auto& d : kDim3)
    bs(d.first, d.second);
  b("$DIMSD1", 0);
  b("$DIMSD2", 0);
  bs("$DIMTOLJ", 1);
  bs("$DIMTZIN", 0);
  bs("$DIMALTZ", 0);
  bs("$DIMALTTZ", 0);
  b("$DIMUPT", 0);
  bs("$DIMATFIT", 3);
  if (m_unicode)
  {
    b("$DIMFXLON", 0);
    b("$DIMTXTDIRECTION", 0);
    bd("$DIMALTMZF", 100);
    tv("$DIMALTMZS");
    bd("$DIMMZF", 100);
    tv("$DIMMZS");
  }
  href(5, named("STYLE", headerText("$DIMTXSTY").empty() ? "Standard" : headerText("$DIMTXSTY")));
  for (int k = 0; k < 4; ++k)
    href(5, 0);                                 // arrow blocks: the default ones
  if (m_unicode)
    for (int k = 0; k < 3; ++k)
      href(5, 0);                                   // dimension line types: by block
  bs("$DIMLWD", -2);
  bs("$DIMLWE", -2);
  for (const char* table : {"BLOCK_RECORD", "LAYER", "STYLE", "LTYPE", "VIEW", "UCS", "VPORT", "APPID", "DIMSTYLE"})
  {
    // A table the drawing lacks gives a null reference here, and no control object is written for
    // it either, so the two agree.
    const auto it = m_image.tableHandles.find(table);
    href(3, it == m_image.tableHandles.end() ? 0 : it->second);
  }
  if (!m_r2004)
    href(3, m_vxControl);
  const Record* root = record(m_namedObjects);
  // Looks a name up in the root dictionary, whose body lists pairs of a 3 group with the name and,
  // directly after it, the handle. Entry names are compared in upper case, so the name asked for
  // has to be in upper case as well.
  auto entry = [&](const char* name) -> OdUInt64 {
    if (!root)
      return 0;
    for (std::size_t k = 0; k + 1 < root->body.size(); ++k)
      if (root->body[k].code == 3 && upper(root->body[k].value) == name)
        return parseHandle(trim(root->body[k + 1].value));
    return 0;
  };
  href(5, entry("ACAD_GROUP"));
  href(5, entry("ACAD_MLINESTYLE"));
  href(5, m_namedObjects);
  bs("$TSTACKALIGN", 1);
  bs("$TSTACKSIZE", 70);
  tv("$HYPERLINKBASE");
  tv("$STYLESHEET");
  href(5, entry("ACAD_LAYOUT"));
  href(5, entry("ACAD_PLOTSETTINGS"));
  href(5, entry("ACAD_PLOTSTYLENAME"));
  if (m_r2004)
  {
    href(5, entry("ACAD_MATERIAL"));
    href(5, entry("ACAD_COLOR"));
  }
  if (m_unicode)
    href(5, entry("ACAD_VISUALSTYLE"));
  if (m_r2013)
    href(5, 0);
  // Line weight of new entities, end caps, joins and switches in one word.
  OdInt32 flags = lineWeightIndex(static_cast<int>(headerInt("$CELWEIGHT", -1)));
  // The word holds the line weight's index in bits 0 to 4, end caps in 5 and 6, joins in 7 and 8,
  // then one bit per switch. With every variable missing it is 0x1D + 0x200 + 0x800 + 0x2000 =
  // 0x2A1D.
  flags |= static_cast<OdInt32>(headerInt("$ENDCAPS", 0) & 3) << 5;
  flags |= static_cast<OdInt32>(headerInt("$JOINSTYLE", 0) & 3) << 7;
  // This bit and the next are stored the other way round: set when the variable is 0.
  if (!headerInt("$LWDISPLAY", 0))
    flags |= 0x200;
  if (!headerInt("$XEDIT", 1))
    flags |= 0x400;
  if (headerInt("$EXTNAMES", 1))
    flags |= 0x800;
  if (headerInt("$PSTYLEMODE", 1))
    flags |= 0x2000;
  if (headerInt("$OLESTARTUP", 0))
    flags |= 0x4000;
  w.writeBL(flags);
  bs("$INSUNITS", 0);
  w.writeBS(0);                                     // plot style of new entities: by layer
  tv("$FINGERPRINTGUID");
  tv("$VERSIONGUID");
  if (m_r2004)
  {
    w.writeRC(static_cast<OdUInt8>(headerInt("$SORTENTS", 127)));
    w.writeRC(static_cast<OdUInt8>(headerInt("$INDEXCTL", 0)));
    w.writeRC(static_cast<OdUInt8>(headerInt("$HIDETEXT", 1)));
    w.writeRC(static_cast<OdUInt8>(headerInt("$XCLIPFRAME", 0)));
    w.writeRC(static_cast<OdUInt8>(headerInt("$DIMASSOC", 2)));
    w.writeRC(static_cast<OdUInt8>(headerInt("$HALOGAP", 0)));
    w.writeBS(static_cast<OdInt16>(headerInt("$OBSCUREDCOLOR", 257)));
    w.writeBS(static_cast<OdInt16>(headerInt("$INTERSECTIONCOLOR", 257)));
    w.writeRC(static_cast<OdUInt8>(headerInt("$OBSCUREDLTYPE", 0)));
    w.writeRC(static_cast<OdUInt8>(headerInt("$INTERSECTIONDISPLAY", 0)));
    tv("$PROJECTNAME");
  }
  href(5, m_paperSpace);
  href(5, m_modelSpace);
  href(5, named("LTYPE", "BYLAYER"));
  href(5, named("LTYPE", "BYBLOCK"));
  href(5, named("LTYPE", "CONTINUOUS"));
  if (m_unicode)
  {
    // Cameras, solids' history, lofts, the sun and interference checks.
    w.writeB(false);
    w.writeBL(0);
    w.writeBL(0);
    w.writeBD(0);
    bd("$STEPSPERSEC", 2);
    bd("$STEPSIZE", 6);
    bd("$3DDWFPREC", 2);
    bd("$LENSLENGTH", 50);
    bd("$CAMERAHEIGHT", 0);
    w.writeRC(0);
    w.writeRC(0);
    bd("$PSOLWIDTH", 0.25);
    bd("$PSOLHEIGHT", 4);
    bd("$LOFTANG1", M_PI / 2);
    bd("$LOFTANG2", M_PI / 2);
    bd("$LOFTMAG1", 0);
    bd("$LOFTMAG2", 0);
    bs("$LOFTPARAM", 7);
    w.writeRC(1);
    bd("$LATITUDE", 37.795);
    bd("$LONGITUDE", -122.394);
    bd("$NORTHDIRECTION", 0);
    w.writeBL(-8000);
    w.writeRC(1);
    w.writeRC(1);
    w.writeRC(2);
    w.writeRC(2);
    w.writeB(false);
    writeCmc(w, 1);
    href(5, 0);
    href(5, 0);
    href(5, 0);
    w.writeRC(0);
    w.writeBD(0);
  }
  for (int k = 0; k < 4; ++k)
    w.writeBS(0);
  if (!m_unicode)
    return framed(kHeaderSentinel, kHeaderEndSentinel, w);
  // The size in bits of data and texts first; the references after them.
  DwgBitWriter all;
  // Holds the place of the size, which is known only when data and texts are in. The patch has to
  // come before the references are appended, since the size tells where they begin; it counts
  // these 32 bits as well.
  all.writeRL(0);
  all.appendBits(w);
  appendStringStream(all, strings);
  all.patchRL(0, static_cast<OdUInt32>(all.bitPosition()));
  all.appendBits(handles);
  return framed(kHeaderSentinel, kHeaderEndSentinel, all, m_r2013);
}

// Writes the classes in list order with the numbers index() gave them. Objects of a class carry
// that number as their type, so a reader needs this section to know what they are.
std::vector<OdUInt8> DwgWriter::classesSection()
{
  DwgBitWriter w, strings;
  auto text = [&](const std::string& value) {
    if (m_unicode)
      strings.writeTU(OdString(value, CP_UTF_8));
    else
      w.writeTV(value);
  };
  if (m_r2004)
  {
    w.writeBS(static_cast<OdInt16>(500 + m_classNumbers.size()));   // highest class number
    w.writeRC(0);
    w.writeRC(0);
    w.writeB(true);
  }
  for (const std::vector<DwgGroup>& c : m_image.classes)
  {
    std::string name;
    for (const DwgGroup& g : c)
      if (g.code == 1)
        name = trim(g.value);
    // A class without a name in group 1 has no number and no object can refer to it, so it is
    // passed over.
    const auto it = m_classNumbers.find(name);
    if (it == m_classNumbers.end())
      continue;
    // The first group with the code, or an empty text, which atoi() turns into 0 for the numeric
    // fields.
    auto value = [&](int code) {
      for (const DwgGroup& g : c)
        if (g.code == code)
          return g.value;
      return std::string();
    };
    w.writeBS(static_cast<OdInt16>(it->second));
    w.writeBS(static_cast<OdInt16>(std::atoi(value(90).c_str())));
    text(value(3));
    text(value(2));
    text(name);
    w.writeB(std::atoi(value(280).c_str()) != 0);
    // 0x1F2 is 498 and 0x1F3 is 499, the numbers for entities and for other objects that proxies
    // are written under too.
    w.writeBS(static_cast<OdInt16>(std::atoi(value(281).c_str()) ? 0x1F2 : 0x1F3));
    if (m_r2004)
    {
      w.writeBL(std::atoi(value(91).c_str()));      // instance count
      w.writeBL(0);                                 // release and maintenance the class came with
      w.writeBL(0);
      w.writeBL(0);
      w.writeBL(0);
    }
  }
  if (!m_unicode)
    return framed(kClassesSentinel, kClassesEndSentinel, w);
  DwgBitWriter all;
  // As in the header section: a size counted over data and texts, itself included, patched in once
  // both are there. Classes have no references, so the section ends after the texts.
  all.writeRL(0);
  all.appendBits(w);
  appendStringStream(all, strings);
  all.patchRL(0, static_cast<OdUInt32>(all.bitPosition()));
  return framed(kClassesSentinel, kClassesEndSentinel, all, m_r2013);
}

// Coordinates of a point group (code, code+10, code+20).
struct P3
{
  double x, y, z;
};
// Code 11 reads groups 11, 21 and 31; code 210 reads 210, 220 and 230. Each coordinate falls back
// separately, so a 2D point keeps the default's z.
P3 point(const Record& r, int code, const char* subclass = nullptr, P3 def = {0, 0, 0})
{
  return {r.d(code, def.x, subclass), r.d(code + 10, def.y, subclass), r.d(code + 20, def.z, subclass)};
}

// The part each entity starts with. It writes flags and counts to the data and the matching
// handles to the references, in an order readers rely on: owner, reactors, extension dictionary,
// neighbours, layer, line type, material. A flag that announces a reference and the call that
// writes it must go by the same condition.
void DwgWriter::entityCommon(ObjectOut& o, const Record& r, const std::string& graphics)
{
  DwgBitWriter& w = o.data;
  w.writeB(!graphics.empty());
  if (!graphics.empty())
  {
    if (m_unicode)
    {
      // A long of bit-packed kind: its byte count in three bits, then the bytes.
      OdUInt64 size = graphics.size();
      // A size of 300, or 0x12C, needs two bytes: the count 2 in three bits, then 2C and 01. The
      // graphics are not empty here, so the count is at least 1.
      unsigned count = 0;
      for (OdUInt64 v = size; v; v >>= 8)
        ++count;
      w.writeBits(count, 3);
      for (unsigned k = 0; k < count; ++k)
        w.writeRC(static_cast<OdUInt8>(size >> (8 * k)));
    }
    else
      w.writeRL(static_cast<OdUInt32>(graphics.size()));
    w.writeBytes(graphics.data(), graphics.size());
  }
  // Mode 2 says model space and 1 paper space, with no owner written; 0 says that the owner is the
  // first reference. Block begins and ends take 0 even in the two spaces, as their block record
  // has to be named.
  const bool blockFrame = r.type == "BLOCK" || r.type == "ENDBLK";
  const int mode = blockFrame ? 0 : r.owner == m_modelSpace ? 2 : r.owner == m_paperSpace ? 1 : 0;
  w.writeBB(mode);
  std::vector<OdUInt64> reactors;
  // The list is filtered before its length is written, because the count in the data and the
  // handles in the references must match; one handle too few would shift the layer and everything
  // after it.
  for (OdUInt64 reactor : r.reactors)
    if (written(reactor))
      reactors.push_back(reactor);
  w.writeBL(static_cast<OdInt32>(reactors.size()));
  const OdUInt64 xdictionary = ifWritten(r.xdictionary);
  if (m_r2004)
    w.writeB(xdictionary == 0);                     // no extension dictionary
  else
    w.writeB(false);                                // links to the neighbours follow
  if (m_r2013)
    w.writeB(false);                                // no binary data after the object
  const std::string color = r.commonValue(62);
  const int index = color.empty() ? 256 : std::atoi(color.c_str());
  if (!m_r2004)
    w.writeBS(static_cast<OdInt16>(index));
  else
  {
    // Index, then what the flags announce: an RGB word, a transparency.
    const std::string rgb = r.commonValue(420), alpha = r.commonValue(440);
    // Nine bits hold the index, which is enough for 256, by layer. Colour 1 with an RGB value
    // gives 0x8001, and the word with the RGB follows; a transparency adds 0x2000 and one more
    // word.
    int flags = index & 0x1FF;
    if (!rgb.empty())
      flags |= 0x8000;
    if (!alpha.empty())
      flags |= 0x2000;
    w.writeBS(static_cast<OdInt16>(flags));
    if (!rgb.empty())
      w.writeBL(static_cast<OdInt32>(0xC2000000u | (static_cast<OdUInt32>(std::atoll(rgb.c_str())) & 0xFFFFFF)));
    if (!alpha.empty())
      w.writeBL(static_cast<OdInt32>(std::atoll(alpha.c_str())));
  }
  const std::string scale = r.commonValue(48);
  // A missing group 48 means a scale of 1, not 0, so the absent case is told apart before the
  // conversion.
  w.writeBD(scale.empty() ? 1.0 : std::strtod(scale.c_str(), nullptr));
  const std::string linetype = upper(trim(r.commonValue(6)));
  // By layer, by block and continuous have short forms without a reference. Value 3 announces a
  // reference to a line type.
  const int linetypeFlags = linetype.empty() || linetype == "BYLAYER" ? 0
                            : linetype == "BYBLOCK"                  ? 1
                            : linetype == "CONTINUOUS"               ? 2
                                                                     : 3;
  // A name that is not in the table falls back to by layer. The reference further down is written
  // under the same two conditions, so flag and reference agree.
  w.writeBB(named("LTYPE", linetype) || linetypeFlags < 3 ? linetypeFlags : 0);
  w.writeBB(0);                                     // plot style by layer
  // A material of its own (2007 on): flag 3 and the material among the
  // references.
  const OdUInt64 material = m_unicode ? ifWritten(parseHandle(trim(r.commonValue(347)))) : 0;
  // The material's flag is settled here from a handle already checked against the written set, so
  // that the reference at the end is written exactly when 3 was.
  if (m_unicode)
  {
    w.writeBB(material ? 3 : 0);
    w.writeRC(0);                                   // shadows
    w.writeB(false);                                // no visual styles of its own
    w.writeB(false);
    w.writeB(false);
  }
  const std::string invisible = r.commonValue(60);
  // Bit 0 of group 60 makes the entity invisible; its other bits are not stored.
  w.writeBS(static_cast<OdInt16>(invisible.empty() ? 0 : std::atoi(invisible.c_str()) & 1));
  const std::string weight = r.commonValue(370);
  w.writeRC(static_cast<OdUInt8>(lineWeightIndex(weight.empty() ? -1 : std::atoi(weight.c_str()))));
  // References.
  if (mode == 0)
    o.ref(4, r.owner);
  for (OdUInt64 reactor : reactors)
    o.ref(4, reactor);
  // From 2004 on the flag in the data says whether this reference is there. R2000 has no such
  // flag, so a null reference takes its place.
  if (!m_r2004 || xdictionary)
    o.ref(3, xdictionary);
  if (!m_r2004)
  {
    const auto links = m_links.find(r.handle);
    // Entities outside the chains, such as block begins and SEQENDs, have no entry and get two
    // null links.
    o.ref(4, links == m_links.end() ? 0 : links->second.first);
    o.ref(4, links == m_links.end() ? 0 : links->second.second);
  }
  // An entity has to lie on a layer, so an unknown name puts it on layer 0.
  const OdUInt64 layer = named("LAYER", trim(r.commonValue(8)));
  o.ref(5, layer ? layer : named("LAYER", "0"));
  if (linetypeFlags == 3 && named("LTYPE", linetype))
    o.ref(5, named("LTYPE", linetype));
  if (material)
    o.ref(5, material);
}

// The counterpart of entityCommon() for objects without graphics. The owner is written in all
// cases here, since no mode stands in for it; the reactor count and handles come from one filtered
// list, as they do there.
void DwgWriter::objectCommon(ObjectOut& o, const Record& r)
{
  std::vector<OdUInt64> reactors;
  for (OdUInt64 reactor : r.reactors)
    if (written(reactor))
      reactors.push_back(reactor);
  o.data.writeBL(static_cast<OdInt32>(reactors.size()));
  const OdUInt64 xdictionary = ifWritten(r.xdictionary);
  if (m_r2004)
    o.data.writeB(xdictionary == 0);
  if (m_r2013)
    o.data.writeB(false);
  o.ref(4, r.owner);
  for (OdUInt64 reactor : reactors)
    o.ref(4, reactor);
  if (!m_r2004 || xdictionary)
    o.ref(3, xdictionary);
}

void DwgWriter::tableEntry(ObjectOut& o, const Record& r)
{
  // The start that records of symbol tables share. Callers have to write it before the fields of
  // their own kind.
  str(o, r.s(2));
  o.data.writeB(false);                             // referenced
  if (!m_unicode)
    o.data.writeBS(0);                              // no external reference
  o.data.writeB((r.i(70) & 16) != 0);               // depends on one
}

void DwgWriter::textBody(ObjectOut& o, const Record& r, bool attribute)
{
  // Texts and the text part of attributes. Values are taken from the AcDbText part, since an
  // attribute's own part uses some of the same codes for other things.
  DwgBitWriter& w = o.data;
  const char* sub = "AcDbText";
  const P3 at = point(r, 10, sub);
  const int hAlign = static_cast<int>(r.i(72, 0, sub));
  // Attributes keep their vertical alignment in group 74, because 73 is their field length.
  const int vAlign = static_cast<int>(attribute ? r.i(74, 0) : r.i(73, 0));
  P3 align = at;
  // Without a second point the alignment point is the insertion point. Both coordinates then equal
  // the default they are written against below and take a couple of bits each.
  if (r.find(11, sub))
    align = point(r, 11, sub);
  w.writeRC(0);                                     // every value follows
  w.writeRD(at.z);
  w.write2RD(at.x, at.y);
  w.writeDD(align.x, at.x);
  w.writeDD(align.y, at.y);
  w.writeBE(r.d(210, 0, sub), r.d(220, 0, sub), r.d(230, 1, sub));
  w.writeBT(r.d(39, 0, sub));
  w.writeRD(radians(r.d(51, 0, sub)));
  w.writeRD(radians(r.d(50, 0, sub)));
  w.writeRD(r.d(40, 1, sub));
  w.writeRD(r.d(41, 1, sub));
  str(o, r.s(1, sub));
  w.writeBS(static_cast<OdInt16>(r.i(71, 0, sub)));
  w.writeBS(static_cast<OdInt16>(hAlign));
  w.writeBS(static_cast<OdInt16>(vAlign));
  const std::string style = r.s(7, sub);
  o.ref(5, named("STYLE", style.empty() ? "Standard" : style));
}

namespace {

// Reads groups in order, as the DXF form of a record lists them.
class GroupCursor
{
public:
  // Holds a reference to the record's groups, which must outlive the cursor and stay unchanged
  // meanwhile.
  GroupCursor(const std::vector<DwgGroup>& groups, std::size_t start) : m_groups(groups), m_at(start) {}
  // Also the test for optional parts and for lists that end at the first group of another code.
  // False at the end of the groups.
  bool at(int code) const { return m_at < m_groups.size() && m_groups[m_at].code == code; }
  // The next group's value when it has this code (consumed), else the default.
  double d(int code, double def = 0.0)
  {
    // A group of another code is not consumed, so a missing optional value costs nothing. With
    // (10, 1) (20, 2) (11, 5), asking for 10, 20 and 30 gives 1, 2 and 0, and the cursor still
    // stands at 11.
    return at(code) ? std::strtod(m_groups[m_at++].value.c_str(), nullptr) : def;
  }
  long long i(int code, long long def = 0)
  {
    return at(code) ? std::strtoll(m_groups[m_at++].value.c_str(), nullptr, 10) : def;
  }
  std::string s(int code)
  {
    return at(code) ? m_groups[m_at++].value : std::string();
  }
  // Skips groups until one of this code (false when there is none).
  bool seek(int code)
  {
    while (m_at < m_groups.size() && m_groups[m_at].code != code)
      ++m_at;
    return m_at < m_groups.size();
  }
  bool done() const { return m_at >= m_groups.size(); }
  // Whether a count read from the record can be what follows it: each item
  // takes at least one group, and a short count field holds it.
  bool fits(long long count, long long limit = 0x7FFF) const
  {
    // With ten groups and the cursor at 4, counts of 0 to 6 pass, while -1 and 7 do not. Callers
    // ask before they loop or write the count, so a wrong number in a record cannot start a loop
    // far beyond its groups.
    return count >= 0 && count <= limit && static_cast<std::size_t>(count) <= m_groups.size() - std::min(m_at, m_groups.size());
  }

private:
  const std::vector<DwgGroup>& m_groups;
  std::size_t m_at;
};

} // namespace

// Writes the fields of one kind after the common part. False means that the record does not fit
// the kind's form; writeObject() then keeps it as DXF data in a fresh ObjectOut, so what was
// already written to `o` is thrown away and no branch has to undo anything.
bool DwgWriter::body(ObjectOut& o, const Record& r, int type)
{
  DwgBitWriter& w = o.data;
  switch (type)
  {
  case 0x01: textBody(o, r, false); return true;
  case 0x02:
  case 0x03:
  {
    // The text part, then tag, field length, flags (and the prompt).
    ObjectOut part;
    // The text part is written to an ObjectOut of its own, and its three streams are appended to
    // their places here. Its style reference goes in at the end, after the attribute's own fields.
    textBody(part, r, true);
    w.appendBits(part.data);
    o.strings.appendBits(part.strings);
    // The tag, field length and flags are looked up in the attribute's own part, as a code like 73
    // may also stand in its text part.
    const char* sub = type == 0x02 ? "AcDbAttribute" : "AcDbAttributeDefinition";
    if (m_unicode)
      w.writeRC(0);                                 // version
    if (m_r2018)
      w.writeRC(1);                                 // a single-line attribute
    str(o, r.s(2, sub));
    w.writeBS(static_cast<OdInt16>(r.i(73, 0, sub)));
    w.writeRC(static_cast<OdUInt8>(r.i(70, 0, sub)));
    if (m_unicode)
      w.writeB(r.i(280, 0, sub) != 0);              // lock position
    if (type == 0x03)
    {
      if (m_unicode)
        w.writeRC(0);
      str(o, r.s(3, sub));
    }
    o.refs.appendBits(part.refs);
    return true;
  }
  case 0x04: str(o, r.s(2)); return true;
  case 0x05:
  case 0x06: return true;
  case 0x07:
  case 0x08:
  {
    const P3 at = point(r, 10);
    w.write3BD(at.x, at.y, at.z);
    const double sx = r.d(41, 1), sy = r.d(42, 1), sz = r.d(43, 1);
    // 3 says that the scales are all 1 and nothing follows. Otherwise x is stored in full and y
    // and z against x, so a uniform scale of 2 stores the number once.
    if (sx == 1.0 && sy == 1.0 && sz == 1.0)
      w.writeBB(3);
    else
    {
      w.writeBB(0);
      w.writeRD(sx);
      w.writeDD(sy, sx);
      w.writeDD(sz, sx);
    }
    w.writeBD(radians(r.d(50)));
    w.write3BD(r.d(210, 0), r.d(220, 0), r.d(230, 1));
    // link() files attributes under their insert because that is their owner.
    const auto children = m_children.find(r.handle);
    const bool attributes = children != m_children.end() && !children->second.empty();
    w.writeB(attributes);
    if (m_r2004 && attributes)
      w.writeBL(static_cast<OdInt32>(children->second.size()));
    if (type == 0x08)
    {
      w.writeBS(static_cast<OdInt16>(r.i(70, 1)));
      w.writeBS(static_cast<OdInt16>(r.i(71, 1)));
      w.writeBD(r.d(44));
      w.writeBD(r.d(45));
    }
    o.ref(5, named("BLOCK_RECORD", r.s(2)));
    if (attributes)
    {
      // Later files name each attribute. R2000 names the first and the last, and a reader finds
      // those between by the neighbour links that entityCommon() wrote. The SEQEND follows in
      // both.
      if (m_r2004)
        for (OdUInt64 h : children->second)
          o.ref(4, h);
      else
      {
        o.ref(4, children->second.front());
        o.ref(4, children->second.back());
      }
      o.ref(3, m_seqend.count(r.handle) ? m_seqend[r.handle] : 0);
    }
    return true;
  }
  case 0x0A:
  {
    const P3 at = point(r, 10);
    w.writeRC(static_cast<OdUInt8>(r.i(70)));
    w.write3BD(at.x, at.y, at.z);
    const double start = r.d(40), end = r.d(41);
    // Equal widths are stored once, with a minus sign: 0.5 and 0.5 become the single value -0.5,
    // while 0.5 and 0.2 are written in full. Zero cannot carry the sign, so two zeros take the
    // long form.
    if (start == end && start != 0.0)
      w.writeBD(-start);
    else
    {
      w.writeBD(start);
      w.writeBD(end);
    }
    w.writeBD(r.d(42));
    w.writeBD(radians(r.d(50)));
    return true;
  }
  case 0x0B:
  case 0x0C:
  case 0x0D:
  {
    const P3 at = point(r, 10);
    w.writeRC(static_cast<OdUInt8>(r.i(70)));
    w.write3BD(at.x, at.y, at.z);
    return true;
  }
  case 0x0E:
    // A face has four vertex numbers. Their signs are kept, since a negative number hides the edge
    // that begins there.
    for (int code = 71; code <= 74; ++code)
      w.writeBS(static_cast<OdInt16>(r.i(code)));
    return true;
  case 0x0F:
  case 0x10:
  case 0x1D:
  case 0x1E:
  {
    const long long flags = r.i(70);
    // The four sorts of polyline differ in these fields and share the children and the SEQEND
    // after them.
    if (type == 0x0F)
    {
      w.writeBS(static_cast<OdInt16>(flags));
      w.writeBS(static_cast<OdInt16>(r.i(75)));
      w.writeBD(r.d(40));
      w.writeBD(r.d(41));
      w.writeBT(r.d(39));
      w.writeBD(r.d(30));
      w.writeBE(r.d(210, 0), r.d(220, 0), r.d(230, 1));
    }
    else if (type == 0x10)
    {
      // The type already says 3D, so the one byte tells whether there are spline points and the
      // other whether the line is closed.
      w.writeRC((flags & 4) ? 1 : 0);
      w.writeRC((flags & 1) ? 1 : 0);
    }
    else if (type == 0x1D)
    {
      w.writeBS(static_cast<OdInt16>(r.i(71)));
      w.writeBS(static_cast<OdInt16>(r.i(72)));
    }
    else
    {
      // Bit 16 says that it is a mesh, which the type number tells already, so it is cleared from
      // the stored flags.
      w.writeBS(static_cast<OdInt16>(flags & ~16));
      w.writeBS(static_cast<OdInt16>(r.i(75)));
      for (int code = 71; code <= 74; ++code)
        w.writeBS(static_cast<OdInt16>(r.i(code)));
    }
    const auto children = m_children.find(r.handle);
    // Without vertices the later form writes a count of 0 and no handles, and R2000 writes two
    // null references in their place.
    const bool any = children != m_children.end() && !children->second.empty();
    if (m_r2004)
    {
      w.writeBL(any ? static_cast<OdInt32>(children->second.size()) : 0);
      if (any)
        for (OdUInt64 h : children->second)
          o.ref(4, h);
    }
    else
    {
      o.ref(4, any ? children->second.front() : 0);
      o.ref(4, any ? children->second.back() : 0);
    }
    o.ref(3, m_seqend.count(r.handle) ? m_seqend[r.handle] : 0);
    return true;
  }
  // A circle is an arc without its two angles. The angles are radians in the file and degrees in
  // DXF.
  case 0x11:
  case 0x12:
  {
    const P3 c = point(r, 10);
    w.write3BD(c.x, c.y, c.z);
    w.writeBD(r.d(40));
    w.writeBT(r.d(39));
    w.writeBE(r.d(210, 0), r.d(220, 0), r.d(230, 1));
    if (type == 0x11)
    {
      w.writeBD(radians(r.d(50)));
      w.writeBD(radians(r.d(51)));
    }
    return true;
  }
  case 0x13:
  {
    const P3 a = point(r, 10), b = point(r, 11);
    // With z at 0 at both ends one bit replaces the two heights. The coordinates alternate between
    // the ends, x with x and y with y, so that each end value can be stored against its start.
    const bool flat = a.z == 0.0 && b.z == 0.0;
    w.writeB(flat);
    w.writeRD(a.x);
    w.writeDD(b.x, a.x);
    w.writeRD(a.y);
    w.writeDD(b.y, a.y);
    if (!flat)
    {
      w.writeRD(a.z);
      w.writeDD(b.z, a.z);
    }
    w.writeBT(r.d(39));
    w.writeBE(r.d(210, 0), r.d(220, 0), r.d(230, 1));
    return true;
  }
  case 0x1B:
  {
    const P3 p = point(r, 10);
    w.writeBD(p.x);
    w.writeBD(p.y);
    w.writeBD(p.z);
    w.writeBT(r.d(39));
    w.writeBE(r.d(210, 0), r.d(220, 0), r.d(230, 1));
    w.writeBD(radians(r.d(50)));
    return true;
  }
  case 0x4A: return oleFrame(o, r);
  case 0x21: return shape(o, r);
  case 0x1C:
  {
    P3 c[4];
    for (int k = 0; k < 4; ++k)
      c[k] = point(r, 10 + k);
    const int invisible = static_cast<int>(r.i(70));
    // Looking at the first corner's z is enough: the heights of the other corners are written in
    // any case, each against the corner before it.
    const bool flat = c[0].z == 0.0;
    w.writeB(invisible == 0);
    w.writeB(flat);
    w.writeRD(c[0].x);
    w.writeRD(c[0].y);
    if (!flat)
      w.writeRD(c[0].z);
    for (int k = 1; k < 4; ++k)
    {
      // Corner 1 refers to corner 0, corner 2 to corner 1 and so on; a reader restores them in
      // that order.
      w.writeDD(c[k].x, c[k - 1].x);
      w.writeDD(c[k].y, c[k - 1].y);
      w.writeDD(c[k].z, c[k - 1].z);
    }
    if (invisible)
      w.writeBS(static_cast<OdInt16>(invisible));
    return true;
  }
  case 0x1F:
  case 0x20:
  {
    w.writeBT(r.d(39));
    // A single elevation, from the first corner, serves all four, which are stored as 2D points.
    w.writeBD(r.d(30));
    for (int k = 0; k < 4; ++k)
      w.write2RD(r.d(10 + k), r.d(20 + k));
    w.writeBE(r.d(210, 0), r.d(220, 0), r.d(230, 1));
    return true;
  }
  case 0x23:
  {
    const P3 c = point(r, 10), axis = point(r, 11), normal = point(r, 210, nullptr, {0, 0, 1});
    w.write3BD(c.x, c.y, c.z);
    w.write3BD(axis.x, axis.y, axis.z);
    w.write3BD(normal.x, normal.y, normal.z);
    w.writeBD(r.d(40, 1));
    w.writeBD(r.d(41));
    w.writeBD(r.d(42, 2 * M_PI));
    return true;
  }
  case 0x24:
  {
    const long long flags = r.i(70);
    const int knots = static_cast<int>(r.i(72)), controls = static_cast<int>(r.i(73)), fits = static_cast<int>(r.i(74));
    // Fit points define the curve only where there are no control points. A spline that has both
    // is stored by its control points, and its fit points are not written.
    const bool byFit = controls == 0 && fits > 0;
    w.writeBL(byFit ? 2 : 1);
    if (m_r2013)
    {
      w.writeBL(byFit ? 1 : 0);                     // made by fitting, or by control points
      w.writeBL(0);                                 // knot parameterization
    }
    w.writeBL(static_cast<OdInt32>(r.i(71, 3)));
    std::vector<double> knotValues, weights;
    std::vector<P3> ctrl, fit;
    // Values are gathered by code over the whole spline part, as a knot list and a point list each
    // repeat their codes. A y or z belongs to the point begun last, and one that comes before any
    // point is ignored.
    for (const DwgGroup& g : r.body)
    {
      if (g.code == 100 && g.value == "AcDbHelix")
        break;                                      // a helix's own data follows its spline
      const double v = std::strtod(g.value.c_str(), nullptr);
      switch (g.code)
      {
      case 40: knotValues.push_back(v); break;
      case 41: weights.push_back(v); break;
      case 10: ctrl.push_back({v, 0, 0}); break;
      case 20: if (!ctrl.empty()) ctrl.back().y = v; break;
      case 30: if (!ctrl.empty()) ctrl.back().z = v; break;
      case 11: fit.push_back({v, 0, 0}); break;
      case 21: if (!fit.empty()) fit.back().y = v; break;
      case 31: if (!fit.empty()) fit.back().z = v; break;
      default: break;
      }
    }
    (void)knots;
    if (byFit)
    {
      w.writeBD(r.d(44));
      const P3 s = point(r, 12), e = point(r, 13);
      w.write3BD(s.x, s.y, s.z);
      w.write3BD(e.x, e.y, e.z);
      // The counts come from what was gathered and not from groups 72 to 74, so they match the
      // values that follow. The branch for control points does the same.
      w.writeBL(static_cast<OdInt32>(fit.size()));
      for (const P3& p : fit)
        w.write3BD(p.x, p.y, p.z);
      return true;
    }
    // Weights are stored with one per control point or not at all, so a list of another length is
    // dropped and the points are written without them.
    const bool weighted = !weights.empty() && weights.size() == ctrl.size();
    w.writeB((flags & 4) != 0);
    w.writeB((flags & 1) != 0);
    w.writeB((flags & 2) != 0);
    w.writeBD(r.d(42, 1e-10));
    w.writeBD(r.d(43, 1e-10));
    w.writeBL(static_cast<OdInt32>(knotValues.size()));
    w.writeBL(static_cast<OdInt32>(ctrl.size()));
    w.writeB(weighted);
    for (double k : knotValues)
      w.writeBD(k);
    for (std::size_t k = 0; k < ctrl.size(); ++k)
    {
      w.write3BD(ctrl[k].x, ctrl[k].y, ctrl[k].z);
      if (weighted)
        w.writeBD(weights[k]);
    }
    return true;
  }
  case 0x28:
  case 0x29:
  {
    const P3 a = point(r, 10), b = point(r, 11);
    w.write3BD(a.x, a.y, a.z);
    w.write3BD(b.x, b.y, b.z);
    return true;
  }
  case 0x2C:
  {
    const P3 at = point(r, 10), normal = point(r, 210, nullptr, {0, 0, 1});
    P3 axis = {1, 0, 0};
    // The direction vector wins over the angle, and with neither the text runs along x. An angle
    // of 90 degrees gives a direction of about (0, 1, 0).
    if (r.has(11))
      axis = point(r, 11);
    else if (r.has(50))
      axis = {std::cos(radians(r.d(50))), std::sin(radians(r.d(50))), 0};
    std::string text;
    // DXF cuts a long text into pieces in groups 3 and puts the last one in group 1, so the pieces
    // are joined in order and group 1 comes last.
    for (const DwgGroup& g : r.body)
      if (g.code == 3)
        text += g.value;
    text += r.s(1);
    w.write3BD(at.x, at.y, at.z);
    w.write3BD(normal.x, normal.y, normal.z);
    w.write3BD(axis.x, axis.y, axis.z);
    w.writeBD(r.d(41));
    if (m_unicode)
      w.writeBD(r.d(46));                           // reference height
    w.writeBD(r.d(40, 1));
    w.writeBS(static_cast<OdInt16>(r.i(71, 1)));
    w.writeBS(static_cast<OdInt16>(r.i(72, 1)));
    w.writeBD(r.d(43));
    w.writeBD(r.d(42));
    str(o, text);
    w.writeBS(static_cast<OdInt16>(r.i(73, 1)));
    w.writeBD(r.d(44, 1));
    w.writeB(false);
    if (m_r2004)
      w.writeBL(0);                                 // no background fill
    const std::string style = r.s(7);
    o.ref(5, named("STYLE", style.empty() ? "Standard" : style));
    return true;
  }
  case 0x4D:
  {
    std::vector<std::pair<double, double>> points, widths;
    std::vector<double> bulges;
    bool anyBulge = false, anyWidth = false;
    for (const DwgGroup& g : r.body)
    {
      const double v = std::strtod(g.value.c_str(), nullptr);
      // A 10 group opens a vertex and gives it a bulge and widths of 0. The three lists therefore
      // have the same length even when just one vertex has a bulge, as the counts below require.
      if (g.code == 10)
      {
        points.push_back({v, 0});
        bulges.push_back(0);
        widths.push_back({0, 0});
      }
      else if (points.empty())
        continue;
      else if (g.code == 20) points.back().second = v;
      else if (g.code == 42) { bulges.back() = v; anyBulge = anyBulge || v != 0.0; }
      else if (g.code == 40) { widths.back().first = v; anyWidth = anyWidth || v != 0.0; }
      else if (g.code == 41) { widths.back().second = v; anyWidth = anyWidth || v != 0.0; }
    }
    const long long dxfFlags = r.i(70);
    const P3 normal = point(r, 210, nullptr, {0, 0, 1});
    const bool standardNormal = normal.x == 0 && normal.y == 0 && normal.z == 1;
    // The file's flags say which optional values follow, so a value at its default is left out
    // together with its bit. A closed polyline with a bulge and nothing else gets 512 + 16 = 528.
    // The writes below must follow the bits in just this order.
    int flags = 0;
    if (r.has(43) && r.d(43) != 0.0) flags |= 4;
    if (r.has(38) && r.d(38) != 0.0) flags |= 8;
    if (r.has(39) && r.d(39) != 0.0) flags |= 2;
    if (!standardNormal) flags |= 1;
    if (anyBulge) flags |= 16;
    if (anyWidth) flags |= 32;
    if (dxfFlags & 1) flags |= 512;
    if (dxfFlags & 128) flags |= 256;
    w.writeBS(static_cast<OdInt16>(flags));
    if (flags & 4) w.writeBD(r.d(43));
    if (flags & 8) w.writeBD(r.d(38));
    if (flags & 2) w.writeBD(r.d(39));
    if (flags & 1) w.write3BD(normal.x, normal.y, normal.z);
    w.writeBL(static_cast<OdInt32>(points.size()));
    if (flags & 16) w.writeBL(static_cast<OdInt32>(points.size()));
    if (flags & 32) w.writeBL(static_cast<OdInt32>(points.size()));
    for (std::size_t k = 0; k < points.size(); ++k)
    {
      // The first vertex is stored in full and each later one against the vertex before it.
      if (k == 0)
        w.write2RD(points[k].first, points[k].second);
      else
      {
        w.writeDD(points[k].first, points[k - 1].first);
        w.writeDD(points[k].second, points[k - 1].second);
      }
    }
    if (flags & 16)
      for (double b : bulges)
        w.writeBD(b);
    if (flags & 32)
      for (const auto& wd : widths)
      {
        w.writeBD(wd.first);
        w.writeBD(wd.second);
      }
    return true;
  }
  case 0x14: case 0x15: case 0x16: case 0x17: case 0x18: case 0x19: case 0x1A:
    dimension(o, r, type);
    return true;
  case 0x22: viewport(o, r); return true;
  case 0x2E:
  {
    const P3 at = point(r, 10), direction = point(r, 11, nullptr, {1, 0, 0}), normal = point(r, 210, nullptr, {0, 0, 1});
    w.write3BD(at.x, at.y, at.z);
    w.write3BD(direction.x, direction.y, direction.z);
    w.write3BD(normal.x, normal.y, normal.z);
    str(o, r.s(1));
    const std::string style = r.s(3);
    o.ref(5, named("DIMSTYLE", style.empty() ? "Standard" : style));
    return true;
  }
  case 0x2D:
  {
    std::vector<P3> points;
    for (std::size_t k = 0; k < r.body.size(); ++k)
      if (r.body[k].code == 10)
      {
        // The y and z are taken from the groups directly after the x, and `k` moves over them. A
        // missing one stays 0.
        P3 p{std::strtod(r.body[k].value.c_str(), nullptr), 0, 0};
        if (k + 1 < r.body.size() && r.body[k + 1].code == 20)
          p.y = std::strtod(r.body[++k].value.c_str(), nullptr);
        if (k + 1 < r.body.size() && r.body[k + 1].code == 30)
          p.z = std::strtod(r.body[++k].value.c_str(), nullptr);
        points.push_back(p);
      }
    w.writeB(false);
    w.writeBS(static_cast<OdInt16>(r.i(73, 3)));
    w.writeBS(static_cast<OdInt16>(r.i(72)));
    w.writeBL(static_cast<OdInt32>(points.size()));
    for (const P3& p : points)
      w.write3BD(p.x, p.y, p.z);
    const P3 last = points.empty() ? P3{0, 0, 0} : points.back();
    w.write3BD(last.x, last.y, last.z);             // end point projection
    const P3 normal = point(r, 210, nullptr, {0, 0, 1}), direction = point(r, 211, nullptr, {1, 0, 0});
    const P3 blockOffset = point(r, 212), annotationOffset = point(r, 213);
    w.write3BD(normal.x, normal.y, normal.z);
    w.write3BD(direction.x, direction.y, direction.z);
    w.write3BD(blockOffset.x, blockOffset.y, blockOffset.z);
    w.write3BD(annotationOffset.x, annotationOffset.y, annotationOffset.z);
    // From 2010 on the annotation's box is the annotation's own.
    if (!m_unicode)
    {
      w.writeBD(r.d(40));
      w.writeBD(r.d(41));
    }
    w.writeB(r.i(74) != 0);
    w.writeB(r.i(71, 1) != 0);
    w.writeBS(0);
    w.writeB(false);
    w.writeB(false);
    o.ref(5, ifWritten(parseHandle(trim(r.s(340)))));
    const std::string style = r.s(3);
    o.ref(5, named("DIMSTYLE", style.empty() ? "Standard" : style));
    return true;
  }
  case 0x2F:
  {
    const P3 base = point(r, 10), normal = point(r, 210, nullptr, {0, 0, 1});
    const long long lines = r.i(73), vertices = r.i(72);
    // A vertex has at least three points of three groups each, so 100 vertices need 900 groups or
    // more. The upper limits are those of the byte and the short that hold the counts.
    if (lines < 0 || lines > 255 || vertices < 0 || vertices > 0x7FFF ||
        static_cast<std::size_t>(vertices) * 9 > r.body.size())
      return false;                                 // counts that the record does not hold
    w.writeBD(r.d(40, 1));
    w.writeRC(static_cast<OdUInt8>(r.i(70)));
    w.write3BD(base.x, base.y, base.z);
    w.write3BD(normal.x, normal.y, normal.z);
    w.writeBS((r.i(71) & 2) ? 3 : 1);
    w.writeRC(static_cast<OdUInt8>(lines));
    w.writeBS(static_cast<OdInt16>(vertices));
    // The vertices begin at the first 11 group; what stands before it was read by code above.
    std::size_t first = 0;
    while (first < r.body.size() && r.body[first].code != 11)
      ++first;
    GroupCursor c(r.body, first);
    for (long long v = 0; v < vertices; ++v)
    {
      for (int code = 11; code <= 13; ++code)
      {
        const double x = c.d(code), y = c.d(code + 10), z = c.d(code + 20);
        w.write3BD(x, y, z);
      }
      for (long long l = 0; l < lines; ++l)
      {
        const long long parameters = c.i(74);
        // Counts inside the vertices can be checked only when the cursor reaches them. Stopping
        // here is fine even though much is already written, as the caller discards it.
        if (!c.fits(parameters))
          return false;
        w.writeBS(static_cast<OdInt16>(parameters));
        for (long long k = 0; k < parameters; ++k)
          w.writeBD(c.d(41));
        const long long fills = c.i(75);
        if (!c.fits(fills))
          return false;
        w.writeBS(static_cast<OdInt16>(fills));
        for (long long k = 0; k < fills; ++k)
          w.writeBD(c.d(42));
      }
    }
    // The handle is preferred, and the style's name is the fallback for records that give no
    // handle.
    o.ref(5, parseHandle(trim(r.s(340))) ? parseHandle(trim(r.s(340))) : named("MLINESTYLE", r.s(2)));
    return true;
  }
  case 0x4E: return hatch(o, r);
  default: break;
  }
  // Reached by table records, dictionaries and other objects, and also by entities of classes,
  // whose numbers differ from drawing to drawing.
  return objectBody(o, r, type);
}

// Records without graphics and kinds stored as classes. Fixed numbers go through the switch;
// classes are told by name below it, since their number depends on the drawing's class list. False
// has the same meaning as in body().
bool DwgWriter::objectBody(ObjectOut& o, const Record& r, int type)
{
  DwgBitWriter& w = o.data;
  // The casts cut to the field's width. With `sub`, the value comes from that subclass part alone.
  auto bs = [&](int code, int def, const char* sub = nullptr) { w.writeBS(static_cast<OdInt16>(r.i(code, def, sub))); };
  auto bd = [&](int code, double def, const char* sub = nullptr) { w.writeBD(r.d(code, def, sub)); };
  auto b = [&](int code, int def) { w.writeB(r.i(code, def) != 0); };
  auto handleOf = [&](int code, const char* sub = nullptr) { return parseHandle(trim(r.s(code, sub))); };
  auto p3 = [&](int code, P3 def = {0, 0, 0}, const char* sub = nullptr) {
    const P3 p = point(r, code, sub, def);
    w.write3BD(p.x, p.y, p.z);
  };
  switch (type)
  {
  case 0x2A:
  case -0x2A:
  {
    std::vector<std::pair<std::string, std::pair<unsigned, OdUInt64>>> entries;
    // An entry counts when its name is followed directly by a 350 or 360 group with the handle of
    // a written record. Others are dropped whole, name and handle, so that both lists keep the
    // same length. 360 means hard ownership, code 3; 350 means soft, code 2.
    for (std::size_t k = 0; k + 1 < r.body.size(); ++k)
      if (r.body[k].code == 3 && (r.body[k + 1].code == 350 || r.body[k + 1].code == 360) &&
          written(parseHandle(trim(r.body[k + 1].value))))
        entries.push_back({r.body[k].value, {r.body[k + 1].code == 360 ? 3u : 2u, parseHandle(trim(r.body[k + 1].value))}});
    w.writeBL(static_cast<OdInt32>(entries.size()));
    w.writeBS(static_cast<OdInt16>(r.i(281, 1)));
    w.writeRC(static_cast<OdUInt8>(r.i(280, 0)));
    // All names go out first and the handles after them in the same order; a reader pairs them by
    // position.
    for (const auto& e : entries)
      str(o, e.first);
    for (const auto& e : entries)
      o.ref(e.second.first, e.second.second);
    return true;
  }
  case 0x31:
  {
    tableEntry(o, r);
    // The flags, base point and path stand in the BLOCK entity and not in the block record.
    // groupsRead() keeps BLOCK records whole for this reason.
    const auto begin = m_blockBegin.find(r.handle);
    const Record* blockBegin = begin == m_blockBegin.end() ? nullptr : record(begin->second);
    const long long flags = blockBegin ? blockBegin->i(70) : 0;
    w.writeB(flags & 1);
    w.writeB(flags & 2);
    w.writeB(flags & 4);
    w.writeB(flags & 8);
    w.writeB(true);                                 // loaded
    const auto owned = m_children.find(r.handle);
    // Block begin and end are not in this count, as link() keeps them apart; they have their own
    // references below.
    const std::size_t ownedCount = owned == m_children.end() ? 0 : owned->second.size();
    if (m_r2004)
      w.writeBL(static_cast<OdInt32>(ownedCount));
    const P3 base = blockBegin ? point(*blockBegin, 10) : P3{0, 0, 0};
    w.write3BD(base.x, base.y, base.z);
    // The path of an external reference; some writers repeat the block's
    // name there, which is no path.
    const std::string path = blockBegin ? blockBegin->s(1) : std::string();
    str(o, (flags & 4) || upper(path) != upper(r.s(2)) ? path : std::string());
    w.writeRC(0);                                   // no inserts listed
    str(o, blockBegin ? blockBegin->s(4) : std::string());
    w.writeBL(0);                                   // no preview
    if (m_unicode)
    {
      w.writeBS(static_cast<OdInt16>(r.i(70)));     // insertion units
      w.writeB(r.i(280, 1) != 0);                   // explodable
      w.writeRC(static_cast<OdUInt8>(r.i(281)));    // scaling
    }
    o.ref(5, 0);
    o.ref(3, begin == m_blockBegin.end() ? 0 : begin->second);
    if (m_r2004)
    {
      if (ownedCount)
        for (OdUInt64 h : owned->second)
          o.ref(4, h);
    }
    else if (!(flags & 4))
    {
      // R2000 names the first and last entity, with two nulls for an empty block. An external
      // reference gets neither, and a reader of the format knows that from the flag written above.
      o.ref(4, ownedCount ? owned->second.front() : 0);
      o.ref(4, ownedCount ? owned->second.back() : 0);
    }
    const auto end = m_blockEnd.find(r.handle);
    o.ref(3, end == m_blockEnd.end() ? 0 : end->second);
    o.ref(5, handleOf(340));
    return true;
  }
  case 0x33:
  {
    tableEntry(o, r);
    const long long flags = r.i(70);
    // A negative colour means that the layer is off; its absolute value is the colour.
    const long long color = r.i(62, 7);
    // Bits 0 to 4 are frozen, off, frozen in new viewports, locked and plotted; the line weight's
    // index starts at bit 5. A locked, plotted layer of colour -3 without a line weight gives 8 +
    // 16 + 2 + (31 << 5) = 1018.
    int bits = 0;
    if (flags & 1) bits |= 1;
    if (color < 0) bits |= 2;
    if (flags & 2) bits |= 4;
    if (flags & 4) bits |= 8;
    if (r.i(290, 1)) bits |= 16;
    bits |= lineWeightIndex(static_cast<int>(r.i(370, -3))) << 5;
    w.writeBS(static_cast<OdInt16>(bits));
    writeCmc(w, static_cast<int>(color < 0 ? -color : color), r.has(420) ? r.i(420) : -1);
    o.ref(5, 0);
    o.ref(5, handleOf(390));
    if (m_unicode)
      o.ref(5, ifWritten(handleOf(347)));
    // A layer needs a line type, so an unknown name becomes Continuous.
    const OdUInt64 linetype = named("LTYPE", r.s(6));
    o.ref(5, linetype ? linetype : named("LTYPE", "CONTINUOUS"));
    return true;
  }
  case 0x35:
  {
    tableEntry(o, r);
    const long long flags = r.i(70);
    w.writeB(flags & 1);
    w.writeB(flags & 4);
    bd(40, 0);
    bd(41, 1);
    w.writeBD(radians(r.d(50)));
    w.writeRC(static_cast<OdUInt8>(r.i(71)));
    bd(42, 2.5);
    str(o, r.s(3));
    str(o, r.s(4));
    o.ref(5, 0);
    return true;
  }
  case 0x39:
  {
    tableEntry(o, r);
    struct Dash { double length = 0, x = 0, y = 0, scale = 1, rotation = 0; int shape = 0, flags = 0; OdUInt64 style = 0; };
    std::vector<Dash> dashes;
    // A 49 group begins a dash, and the groups after it belong to that dash until the next 49.
    // Those before the first are of the pattern as a whole and are read by code below.
    for (const DwgGroup& g : r.body)
    {
      const double v = std::strtod(g.value.c_str(), nullptr);
      if (g.code == 49) { dashes.emplace_back(); dashes.back().length = v; }
      else if (dashes.empty()) continue;
      else if (g.code == 74) dashes.back().flags = static_cast<int>(v);
      else if (g.code == 75) dashes.back().shape = static_cast<int>(v);
      else if (g.code == 340) dashes.back().style = parseHandle(trim(g.value));
      else if (g.code == 46) dashes.back().scale = v;
      else if (g.code == 50) dashes.back().rotation = radians(v);
      else if (g.code == 44) dashes.back().x = v;
      else if (g.code == 45) dashes.back().y = v;
    }
    if (dashes.size() > 255)
      dashes.resize(255);                           // the count is one byte
    str(o, r.s(3));
    bd(40, 0);
    w.writeRC(static_cast<OdUInt8>(r.i(72, 65)));
    w.writeRC(static_cast<OdUInt8>(dashes.size()));
    for (const Dash& d : dashes)
    {
      w.writeBD(d.length);
      w.writeBS(static_cast<OdInt16>(d.shape));
      w.writeRD(d.x);
      w.writeRD(d.y);
      w.writeBD(d.scale);
      w.writeBD(d.rotation);
      w.writeBS(static_cast<OdInt16>(d.flags));
    }
    // The area for texts has a fixed size in this form and is written whether or not a dash uses
    // it.
    const std::vector<OdUInt8> textArea(256, 0);
    w.writeBytes(textArea.data(), textArea.size());
    o.ref(5, 0);
    // One style reference per dash, null for a plain one, so that the handles line up with the
    // dashes in the data.
    for (const Dash& d : dashes)
      o.ref(5, d.style);
    return true;
  }
  case 0x3D:
  {
    tableEntry(o, r);
    bd(40, 1);
    bd(41, 1);
    w.write2RD(r.d(10), r.d(20));
    p3(12);
    p3(11, {0, 0, 1});
    w.writeBD(radians(r.d(50)));
    bd(42, 50);
    bd(43, 0);
    bd(44, 0);
    // Bits 0 to 2 of the view mode become three separate bits. Bit 4 is stored inverted: a mode of
    // 17 writes true, false, false and then false.
    const long long mode = r.i(71);
    for (int bit = 0; bit < 3; ++bit)
      w.writeB((mode >> bit) & 1);
    w.writeB((mode & 16) == 0);                     // front clip at the eye
    w.writeRC(static_cast<OdUInt8>(r.i(281)));
    cameraLights(w, r);
    w.writeB(r.i(70) & 1);
    const bool ucs = r.i(72) != 0;
    w.writeB(ucs);
    if (ucs)
    {
      p3(110);
      p3(111, {1, 0, 0});
      p3(112, {0, 1, 0});
      bd(146, 0);
      bs(79, 0);
    }
    if (m_unicode)
      w.writeB(r.i(73) != 0);                       // camera plottable
    o.ref(5, 0);
    if (m_unicode)
    {
      o.ref(5, 0);                                  // background
      // The visual style's handle is checked against the written set, since an older form of the
      // drawing may lack it.
      o.ref(5, written(handleOf(348)) ? handleOf(348) : 0); // visual style, when the copy has it
      o.ref(5, 0);                                  // sun
    }
    // The UCS handles come after the visual style's and before the live
    // section's.
    if (ucs)
    {
      o.ref(5, handleOf(346));
      o.ref(5, handleOf(345));
    }
    if (m_unicode)
      o.ref(5, 0);                                  // live section
    return true;
  }
  case 0x3F:
  {
    tableEntry(o, r);
    p3(10);
    p3(11, {1, 0, 0});
    p3(12, {0, 1, 0});
    bd(146, 0);
    bs(79, 0);
    bs(71, 0);
    o.ref(5, 0);
    o.ref(5, handleOf(346));
    o.ref(5, 0);
    return true;
  }
  case 0x41:
  {
    // Like a view, but with the screen's corners, grid, snap and UCS icon added; many codes have
    // another meaning than in VIEW, so the two cannot share their reading.
    tableEntry(o, r);
    bd(40, 1);
    bd(41, 1);
    w.write2RD(r.d(12), r.d(22));
    p3(17);
    p3(16, {0, 0, 1});
    w.writeBD(radians(r.d(51)));
    bd(42, 50);
    bd(43, 0);
    bd(44, 0);
    const long long mode = r.i(71);
    for (int bit = 0; bit < 3; ++bit)
      w.writeB((mode >> bit) & 1);
    w.writeB((mode & 16) == 0);                     // front clip at the eye
    w.writeRC(static_cast<OdUInt8>(r.i(281)));
    cameraLights(w, r);
    w.write2RD(r.d(10), r.d(20));
    w.write2RD(r.d(11, 1), r.d(21, 1));
    w.writeB((mode & 8) != 0);                      // UCS follows the view (4 is back clipping)
    bs(72, 1000);
    b(73, 1);
    // Two bits in one value: the default 3 turns the icon on and puts it at the origin.
    const long long icon = r.i(74, 3);
    w.writeB(icon & 1);
    w.writeB(icon & 2);
    b(76, 0);
    w.write2RD(r.d(15, 10), r.d(25, 10));
    b(75, 0);
    b(77, 0);
    bs(78, 0);
    w.writeBD(radians(r.d(50)));
    w.write2RD(r.d(13), r.d(23));
    w.write2RD(r.d(14, 10), r.d(24, 10));
    w.writeB(false);
    b(65, 1);
    p3(110);
    p3(111, {1, 0, 0});
    p3(112, {0, 1, 0});
    bd(146, 0);
    bs(79, 0);
    if (m_unicode)
    {
      bs(60, 0);                                    // grid display
      bs(61, 5);                                    // grid major lines
    }
    o.ref(5, 0);
    if (m_unicode)
    {
      o.ref(5, 0);                                  // background
      o.ref(5, written(handleOf(348)) ? handleOf(348) : 0); // visual style, when the copy has it
      o.ref(5, 0);                                  // sun
    }
    o.ref(5, handleOf(345));
    o.ref(5, handleOf(346));
    return true;
  }
  case 0x43:
    tableEntry(o, r);
    w.writeRC(0);
    o.ref(5, 0);
    return true;
  case 0x45:
  {
    tableEntry(o, r);
    str(o, r.s(3));
    str(o, r.s(4));
    static const std::pair<int, double> kFirst[] = {{40, 1}, {41, 0.18}, {42, 0.0625}, {43, 0.38}, {44, 0.18},
                                                    {45, 0}, {46, 0},    {47, 0},      {48, 0}};
    // The pairs are the DXF code and its default, in file order. The defaults are those the header
    // section uses for the matching variables.
    for (const auto& d : kFirst)
      bd(d.first, d.second);
    if (m_unicode)
    {
      bd(49, 1);                                    // fixed extension line length
      w.writeBD(radians(r.d(50, 45)));              // jog angle
      bs(69, 0);                                    // text fill
      writeCmc(w, 0);                               // text fill colour by block
    }
    // Codes 73 and 74 default to on, as $DIMTIH and $DIMTOH do in the header.
    for (int code : {71, 72, 73, 74, 75, 76})
      b(code, code == 73 || code == 74 ? 1 : 0);
    bs(77, 0);
    bs(78, 0);
    bs(79, 0);
    if (m_unicode)
      bs(90, 0);                                    // arc length symbol
    static const std::pair<int, double> kSecond[] = {{140, 0.18}, {141, 0.09}, {142, 0}, {143, 25.4}, {144, 1},
                                                     {145, 0},    {146, 1},    {147, 0.09}, {148, 0}};
    for (const auto& d : kSecond)
      bd(d.first, d.second);
    b(170, 0);
    bs(171, 2);
    b(172, 0);
    b(173, 0);
    b(174, 0);
    b(175, 0);
    writeCmc(w, static_cast<int>(r.i(176)));
    writeCmc(w, static_cast<int>(r.i(177)));
    writeCmc(w, static_cast<int>(r.i(178)));
    static const std::pair<int, int> kShorts[] = {{179, 0}, {271, 4}, {272, 4}, {273, 2}, {274, 2}, {275, 0},
                                                  {276, 0}, {277, 2}, {278, 46}, {279, 0}, {280, 0}};
    for (const auto& s : kShorts)
      bs(s.first, s.second);
    b(281, 0);
    b(282, 0);
    bs(283, 1);
    bs(284, 0);
    bs(285, 0);
    bs(286, 0);
    b(288, 0);
    bs(289, 3);
    if (m_unicode)
    {
      b(290, 0);                                    // fixed extension lines
      b(294, 0);                                    // text direction
      // A record's body holds no code 0, since that code ends a record, so these calls write the
      // default each time.
      bd(0, 0);                                     // alternate and main sub-unit factors and suffixes
      str(o, std::string());
      bd(0, 0);
      str(o, std::string());
    }
    bs(371, -2);
    bs(372, -2);
    w.writeB(false);
    o.ref(5, 0);
    for (int code : {340, 341, 342, 343, 344})
      o.ref(5, handleOf(code));
    if (m_unicode)
      for (int code : {345, 346, 347})
        o.ref(5, ifWritten(handleOf(code)));
    return true;
  }
  case 0x48:
  {
    // Members are gathered first because their count stands in the data ahead of everything that
    // refers to them.
    std::vector<OdUInt64> members;
    for (const DwgGroup& g : r.body)
      if (g.code == 340)
        members.push_back(parseHandle(trim(g.value)));
    str(o, r.s(300));
    bs(70, 0);
    bs(71, 1);
    w.writeBL(static_cast<OdInt32>(members.size()));
    for (OdUInt64 h : members)
      o.ref(5, h);
    return true;
  }
  case 0x49:
  {
    // The line type is a place in the line type table, with 32767 for by layer and 32766 for by
    // block.
    struct Line { double offset = 0; int color = 256; int linetype = 32767; };
    std::vector<Line> lines;
    bool inLines = false;
    // The elements follow group 71. Before it, codes 62 and 6 are not an element's: 62 there is
    // the fill colour, which is read separately below.
    for (const DwgGroup& g : r.body)
    {
      if (g.code == 71)
        inLines = true;
      else if (inLines && g.code == 49)
      {
        lines.emplace_back();
        lines.back().offset = std::strtod(g.value.c_str(), nullptr);
      }
      else if (inLines && g.code == 62 && !lines.empty())
        lines.back().color = std::atoi(g.value.c_str());
      else if (inLines && g.code == 6 && !lines.empty())
      {
        // By layer, by block, or the place among the line type table's entries.
        const std::string name = upper(trim(g.value));
        // The place counts the entries that the table's control object lists, so it leaves out
        // ByLayer and ByBlock just as that list does. An unknown name stays by layer.
        const std::vector<OdUInt64>& entries = controlEntries("LTYPE");
        const auto at = std::find(entries.begin(), entries.end(), named("LTYPE", name));
        lines.back().linetype = name == "BYBLOCK" ? 32766
                                : at != entries.end() && named("LTYPE", name) ? static_cast<int>(at - entries.begin())
                                                                              : 32767;
      }
    }
    if (lines.size() > 255)
      lines.resize(255);
    str(o, r.s(2));
    str(o, r.s(3));
    bs(70, 0);
    writeCmc(w, static_cast<int>(r.i(62, 256)));
    w.writeBD(radians(r.d(51, 90)));
    w.writeBD(radians(r.d(52, 90)));
    w.writeRC(static_cast<OdUInt8>(lines.size()));
    for (const Line& l : lines)
    {
      w.writeBD(l.offset);
      writeCmc(w, l.color);
      // 2018 files refer to the line type by handle in place of its number, so the number is
      // turned back into the entry it came from.
      if (m_r2018)
        o.ref(5, l.linetype == 32767 ? named("LTYPE", "BYLAYER")
                 : l.linetype == 32766 ? named("LTYPE", "BYBLOCK")
                                       : controlEntries("LTYPE")[static_cast<std::size_t>(l.linetype)]);
      else
        w.writeBS(static_cast<OdInt16>(l.linetype));
    }
    return true;
  }
  case 0x50: return true;
  case 0x4F: return xrecord(o, r);
  default: break;
  }
  // The name decides from here on: the type number is a class number, which differs between
  // drawings.
  if (r.type == "ACDBDICTIONARYWDFLT")
  {
    // The negative number leads to the plain dictionary's branch, so the entries are written the
    // same way; the default entry's handle then follows as one more reference.
    objectBody(o, r, -0x2A);
    o.ref(5, handleOf(340));
    return true;
  }
  if (r.type == "MULTILEADER")
    return mleader(o, r);
  if (r.type == "HELIX")
  {
    // The spline it is drawn as, then the helix it was made from.
    body(o, r, 0x24);
    // The spline stopped at this marker, and the helix is read from behind it. Both use codes such
    // as 10, 40 and 41, so each lookup names the subclass.
    const char* hx = "AcDbHelix";
    w.writeBL(static_cast<OdInt32>(r.i(90, 29, hx)));
    w.writeBL(static_cast<OdInt32>(r.i(91, 63, hx)));
    p3(10, {0, 0, 0}, hx);
    p3(11, {1, 0, 0}, hx);
    p3(12, {0, 0, 1}, hx);
    bd(40, 1, hx);
    bd(41, 3, hx);
    bd(42, 1, hx);
    w.writeB(r.i(290, 1, hx) != 0);
    w.writeRC(static_cast<OdUInt8>(r.i(280, 1, hx)));
    return true;
  }
  if (r.type == "IMAGE" || r.type == "WIPEOUT")
  {
    const P3 at = point(r, 10), u = point(r, 11), v = point(r, 12);
    w.writeBL(static_cast<OdInt32>(r.i(90)));
    w.write3BD(at.x, at.y, at.z);
    w.write3BD(u.x, u.y, u.z);
    w.write3BD(v.x, v.y, v.z);
    w.write2RD(r.d(13), r.d(23));
    w.writeBS(static_cast<OdInt16>(r.i(70)));
    w.writeB(r.i(280) != 0);
    w.writeRC(static_cast<OdUInt8>(r.i(281, 50)));
    w.writeRC(static_cast<OdUInt8>(r.i(282, 50)));
    w.writeRC(static_cast<OdUInt8>(r.i(283)));
    if (m_unicode)
      w.writeB(r.i(290) != 0);                      // clip inverted
    std::vector<std::pair<double, double>> boundary;
    // Each clip corner is a 14 group with its y in the 24 group directly after it; without one the
    // y is 0.
    for (std::size_t k = 0; k < r.body.size(); ++k)
      if (r.body[k].code == 14)
        boundary.push_back({std::strtod(r.body[k].value.c_str(), nullptr),
                            k + 1 < r.body.size() && r.body[k + 1].code == 24 ? std::strtod(r.body[k + 1].value.c_str(), nullptr) : 0.0});
    // Two corners are a rectangle when group 71 says 1 or is missing, and the file then has no
    // count. Anything else is a polygon with its count in front.
    const long long kind = boundary.size() == 2 && r.i(71, 1) == 1 ? 1 : 2;
    w.writeBS(static_cast<OdInt16>(kind));
    if (kind != 1)
      w.writeBL(static_cast<OdInt32>(boundary.size()));
    for (const auto& p : boundary)
      w.write2RD(p.first, p.second);
    o.ref(5, ifWritten(handleOf(340)));
    o.ref(3, ifWritten(handleOf(360)));
    return true;
  }
  if (r.type == "IMAGEDEF")
  {
    w.writeBL(static_cast<OdInt32>(r.i(90)));
    w.write2RD(r.d(10), r.d(20));
    str(o, r.s(1));
    w.writeB(r.i(280, 1) != 0);
    w.writeRC(static_cast<OdUInt8>(r.i(281)));
    w.write2RD(r.d(11, 1), r.d(21, 1));
    return true;
  }
  if (r.type == "MLEADERSTYLE")
  {
    // Colours are stored as DXF writes them: the method in the top byte.
    auto color = [&](int code) {
      // DXF writes such a colour as a signed number: -1056964608 is 0xC1000000, by block. The cast
      // brings the word back, and its top byte picks the way it is stored.
      const OdUInt32 raw = static_cast<OdUInt32>(r.i(code, static_cast<OdInt32>(0xC1000000u)));
      switch (raw >> 24)
      {
      case 0xC2: writeCmc(w, 0, raw & 0xFFFFFF); break;
      case 0xC3: writeCmc(w, static_cast<int>(raw & 0xFF)); break;
      case 0xC0: writeCmc(w, 256); break;
      default: writeCmc(w, 0); break;
      }
    };
    if (m_unicode)
      bs(179, 2);
    bs(170, 2);
    bs(171, 1);
    bs(172, 0);
    w.writeBL(static_cast<OdInt32>(r.i(90, 2)));
    bd(40, 0);
    bd(41, 0);
    bs(173, 1);
    color(91);
    o.ref(5, ifWritten(handleOf(340)));
    w.writeBL(static_cast<OdInt32>(r.i(92, -2)));
    b(290, 1);
    bd(42, 0.09);
    b(291, 1);
    bd(43, 0.36);
    str(o, r.s(3));
    o.ref(5, ifWritten(handleOf(341)));
    bd(44, 0.18);
    str(o, r.s(300));
    o.ref(5, ifWritten(handleOf(342)));
    // The file has these four in another order than their codes; the last one defaults to 0 and
    // the others to 1.
    for (int code : {174, 178, 175, 176})
      bs(code, code == 176 ? 0 : 1);
    color(93);
    bd(45, 0.18);
    b(292, 0);
    b(297, 0);
    bd(46, 0.18);
    o.ref(5, ifWritten(handleOf(343)));
    color(94);
    bd(47, 1);
    bd(49, 1);
    bd(140, 1);
    b(293, 1);
    bd(141, 0);
    b(294, 1);
    bs(177, 0);
    bd(142, 1);
    b(296, 0);
    b(295, 0);
    bd(143, 0.125);
    if (m_unicode)
    {
      bs(271, 0);
      bs(272, 9);
      bs(273, 9);
    }
    if (m_r2013)
      b(298, 0);
    return true;
  }
  if (r.type == "DICTIONARYVAR")
  {
    w.writeRC(static_cast<OdUInt8>(r.i(280)));
    str(o, r.s(1));
    return true;
  }
  if (r.type == "LAYOUT")
  {
    // A layout is made of plot settings and the layout proper, and codes such as 1, 70 and 76
    // occur in both. Each lookup therefore names its part.
    const char* ps = "AcDbPlotSettings";
    const char* ly = "AcDbLayout";
    str(o, r.s(1, ps));
    str(o, r.s(2, ps));
    bs(70, 688, ps);
    for (int code = 40; code <= 43; ++code)
      bd(code, 0, ps);
    bd(44, 0, ps);
    bd(45, 0, ps);
    str(o, r.s(4, ps));
    bd(46, 0, ps);
    bd(47, 0, ps);
    bs(72, 0, ps);
    bs(73, 0, ps);
    bs(74, 5, ps);
    bd(48, 0, ps);
    bd(49, 0, ps);
    bd(140, 0, ps);
    bd(141, 0, ps);
    // R2000 keeps the plot view as a name here; later files have a reference for it in place of
    // the text, written null below.
    if (!m_r2004)
      str(o, r.s(6, ps));
    bd(142, 1, ps);
    bd(143, 1, ps);
    str(o, r.s(7, ps));
    bs(75, 0, ps);
    bd(147, 1, ps);
    bd(148, 0, ps);
    bd(149, 0, ps);
    if (m_r2004)
    {
      bs(76, 0, ps);                                // shade plot mode, resolution, dpi
      bs(77, 2, ps);
      bs(78, 300, ps);
    }
    str(o, r.s(1, ly));
    bs(71, 0, ly);
    bs(70, 0, ly);
    p3(13, {0, 0, 0}, ly);
    w.write2RD(r.d(10, 0, ly), r.d(20, 0, ly));
    w.write2RD(r.d(11, 12, ly), r.d(21, 9, ly));
    p3(12, {0, 0, 0}, ly);
    p3(16, {1, 0, 0}, ly);
    p3(17, {0, 1, 0}, ly);
    bd(146, 0, ly);
    bs(76, 0, ly);
    p3(14, {0, 0, 0}, ly);
    p3(15, {0, 0, 0}, ly);
    if (m_r2004)
    {
      w.writeBL(0);                                 // viewports listed
      o.ref(4, 0);                                  // plot view
      if (m_unicode)
        o.ref(4, 0);                                // visual style
    }
    o.ref(4, handleOf(330, ly));
    o.ref(4, handleOf(331, ly));
    o.ref(5, handleOf(346, ly));
    o.ref(5, handleOf(345, ly));
    return true;
  }
  return false;
}

// For each application: the size of its block, its handle and the bytes. A size of 0 ends the
// list. Within a block each value starts with a byte that is its DXF code less 1000.
void DwgWriter::writeXdata(DwgBitWriter& w, const Record& r)
{
  for (const auto& [app, groups] : r.xdata)
  {
    const OdUInt64 appId = named("APPID", app);
    // The application is named by its handle in the APPID table. Data of one that has no entry
    // there could not be named and is left out.
    if (!appId)
      continue;
    // The size comes first in the file, so the block is gathered before anything is written.
    std::string bytes;
    auto u8 = [&](unsigned v) { bytes.push_back(static_cast<char>(v & 0xFF)); };
    auto u16 = [&](unsigned v) { u8(v); u8(v >> 8); };
    auto u32 = [&](OdUInt32 v) { u16(v & 0xFFFF); u16(v >> 16); };
    auto real = [&](double v) {
      char raw[8];
      std::memcpy(raw, &v, 8);
      bytes.append(raw, 8);
    };
    // Handles stand here with the high byte first, unlike the numbers around them: 0x2F is seven
    // zero bytes and then 2F.
    auto bigHandle = [&](OdUInt64 h) {
      for (int k = 7; k >= 0; --k)
        u8(static_cast<unsigned>(h >> (8 * k)));
    };
    for (std::size_t k = 0; k < groups.size(); ++k)
    {
      const DwgGroup& g = groups[k];
      const double v = std::strtod(g.value.c_str(), nullptr);
      switch (g.code)
      {
      case 1000:
      {
        u8(0);
        if (m_unicode)
        {
          // The length is counted in UTF-16 units, since the block stores two bytes for each, and
          // is cut at 255.
          const OdString text(g.value, CP_UTF_8);
          const int n = std::min(text.getLength(), 255);
          u16(static_cast<unsigned>(n));
          for (int i = 0; i < n; ++i)
            u16(static_cast<unsigned>(text.getAt(i)) & 0xFFFF);
          break;
        }
        const std::size_t n = std::min<std::size_t>(g.value.size(), 255);
        u8(static_cast<unsigned>(n));
        u16(static_cast<unsigned>(m_codePage));
        bytes.append(g.value, 0, n);
        break;
      }
      case 1002: u8(2); u8(trim(g.value) == "}" ? 1 : 0); break;
      case 1003: u8(3); bigHandle(named("LAYER", g.value)); break;
      case 1005: u8(5); bigHandle(parseHandle(trim(g.value))); break;
      case 1004:
      {
        const std::string hex = trim(g.value);
        // Two hex digits make a byte, and one byte holds the length, so 255 bytes is the most; a
        // single digit at the end is dropped.
        const std::size_t n = std::min<std::size_t>(hex.size() / 2, 255);
        u8(4);
        u8(static_cast<unsigned>(n));
        for (std::size_t i = 0; i < n; ++i)
          u8(static_cast<unsigned>(std::strtoul(hex.substr(2 * i, 2).c_str(), nullptr, 16)));
        break;
      }
      case 1010: case 1011: case 1012: case 1013:
      {
        // For code 1010 the y is 1020 and the z 1030, taken from the groups directly after it. `k`
        // moves over those it used, so they are not read again as values of their own.
        double y = 0, z = 0;
        if (k + 1 < groups.size() && groups[k + 1].code == g.code + 10)
          y = std::strtod(groups[++k].value.c_str(), nullptr);
        if (k + 1 < groups.size() && groups[k + 1].code == g.code + 20)
          z = std::strtod(groups[++k].value.c_str(), nullptr);
        u8(static_cast<unsigned>(g.code - 1000));
        real(v);
        real(y);
        real(z);
        break;
      }
      case 1040: case 1041: case 1042: u8(static_cast<unsigned>(g.code - 1000)); real(v); break;
      case 1070: u8(70); u16(static_cast<unsigned>(std::atoi(g.value.c_str()))); break;
      case 1071: u8(71); u32(static_cast<OdUInt32>(std::strtoll(g.value.c_str(), nullptr, 10))); break;
      default: break;
      }
    }
    // The size is a signed short, so a longer block cannot be stored and that application's data
    // is left out. An empty one would read as the end of the list.
    if (bytes.empty() || bytes.size() > 0x7FFF)
      continue;
    w.writeBS(static_cast<OdInt16>(bytes.size()));
    w.writeH(5, appId);
    w.writeBytes(bytes.data(), bytes.size());
  }
  w.writeBS(0);
}

// Joins the parts of an object: type, handle, extended data, the data, the texts in the later
// form, and then the references. Size and CRC are put around them. `xdataOf` is null for objects
// made by the writer, which have no record.
std::vector<OdUInt8> DwgWriter::finish(ObjectOut& o, int type, OdUInt64 handle, const Record* xdataOf)
{
  DwgBitWriter w;
  OdUInt64 sizeAt = 0;
  if (m_unicode)
    w.writeOT(static_cast<OdUInt16>(type));
  else
  {
    w.writeBS(static_cast<OdInt16>(type));
    // Before 2010 the place where the references begin stands right behind the type. It is known
    // only once the data is in, hence the zero that is patched below.
    sizeAt = w.bitPosition();
    w.writeRL(0);
  }
  w.writeH(0, handle);
  if (xdataOf)
    writeXdata(w, *xdataOf);
  else
    w.writeBS(0);
  w.appendBits(o.data);
  if (m_unicode)
    appendStringStream(w, o.strings);
  // In bits from the start of the type. The texts are already in, as they belong before the
  // references.
  const OdUInt64 handleStart = w.bitPosition();
  if (!m_unicode)
    w.patchRL(sizeAt, static_cast<OdUInt32>(handleStart));
  w.appendBits(o.refs);
  DwgBitWriter head;
  // The size counts the bytes from the type to the end of the references, without itself, the
  // handle stream's size or the CRC.
  head.writeMS(static_cast<OdUInt32>(w.bytes().size()));
  // The bits left from the start of the references to the end of the last byte, padding included.
  // An object of 50 bytes whose references begin at bit 330 gets 400 - 330 = 70.
  if (m_unicode)
    head.writeUMC(OdUInt64(w.bytes().size()) * 8 - handleStart);   // the handle stream's bits
  std::vector<OdUInt8> out = head.bytes();
  out.insert(out.end(), w.bytes().begin(), w.bytes().end());
  // Taken over the size in front as well, so the CRC has to be made after both parts are joined.
  const OdUInt16 crc = dwgCrc16(0xC0C1, out.data(), out.size());
  out.push_back(static_cast<OdUInt8>(crc & 0xFF));
  out.push_back(static_cast<OdUInt8>(crc >> 8));
  return out;
}

// The entries a table control lists in its count: all records but the
// ones it names apart (model and paper space, ByLayer and ByBlock).
std::vector<OdUInt64> DwgWriter::controlEntries(const std::string& table) const
{
  std::vector<OdUInt64> entries;
  const auto it = m_tableEntries.find(table);
  if (it != m_tableEntries.end())
    for (OdUInt64 h : it->second)
    {
      // By the second call of link() the list holds written records alone, so the places counted
      // from it by multiline styles agree with the table in the file.
      const Record* r = record(h);
      const std::string name = r ? upper(r->s(2)) : std::string();
      if (table == "BLOCK_RECORD" && (h == m_modelSpace || h == m_paperSpace))
        continue;
      if (table == "LTYPE" && (name == "BYLAYER" || name == "BYBLOCK"))
        continue;
      entries.push_back(h);
    }
  return entries;
}

// The object behind a table. Its handle comes from the table itself, and its entries are the
// records of the table that are written.
void DwgWriter::writeControl(ObjectOut& o, const std::string& table, OdUInt64 handle)
{
  const std::vector<OdUInt64> entries = controlEntries(table);
  // These two are not in the count: a reader expects them at fixed places after the listed
  // entries, as hard-owned references where the others are soft.
  std::vector<OdUInt64> extra;
  if (table == "BLOCK_RECORD")
    extra = {m_modelSpace, m_paperSpace};
  else if (table == "LTYPE")
    extra = {named("LTYPE", "BYBLOCK"), named("LTYPE", "BYLAYER")};
  o.data.writeBL(0);                                // no reactors
  if (m_r2004)
    o.data.writeB(true);                            // no extension dictionary
  if (m_r2013)
    o.data.writeB(false);
  o.data.writeBL(static_cast<OdInt32>(entries.size()));
  o.ref(4, 0);
  // As elsewhere, R2000 has no flag for a missing extension dictionary and needs a null reference.
  if (!m_r2004)
    o.ref(3, 0);
  for (OdUInt64 h : entries)
    o.ref(2, h);
  for (OdUInt64 h : extra)
    o.ref(3, h);
  (void)handle;
}

// A multileader from its DXF groups, read in order: its annotation context
// (the leader roots, which DXF lists after the content, come first here),
// then its own properties. Groups a DXF file left out (null handles, the
// later versions' fields) take their defaults.
bool DwgWriter::mleader(ObjectOut& o, const Record& r)
{
  DwgBitWriter& w = o.data;
  // Tells the same as m_unicode for the versions that are written.
  const bool r2010 = m_version >= OdDb::vAC24;
  const bool r2013 = m_r2013;
  std::size_t start = 0;
  // Searches for the class's own marker. The groups of the context and the leader's own properties
  // after it are read by position from there.
  while (start < r.body.size() && !(r.body[start].code == 100 && trim(r.body[start].value) == "AcDbMLeader"))
    ++start;
  if (start == r.body.size())
    return false;
  // Steps over the marker, so that the cursors made from `start` begin at its first group.
  ++start;
  // Colours as DXF writes them: the method in the top byte.
  auto color = [&](long long value) {
    const OdUInt32 raw = static_cast<OdUInt32>(value);
    switch (raw >> 24)
    {
    case 0xC2: writeCmc(w, 0, raw & 0xFFFFFF); break;
    case 0xC3: writeCmc(w, static_cast<int>(raw & 0xFF)); break;
    case 0xC1: writeCmc(w, 0); break;
    default: writeCmc(w, 256); break;
    }
  };
  // Consumes the group before the handle is checked, so the cursor moves on and a null reference
  // goes in even for a record left out.
  auto ref = [&](GroupCursor& c, int code) { o.ref(5, ifWritten(parseHandle(trim(c.s(code))))); };
  auto p3 = [&](GroupCursor& c, int code, P3 def = {0, 0, 0}) {
    // The coordinates are read into variables because C++ does not fix the order in which call
    // arguments are evaluated, and the cursor must meet x, y and z in turn.
    const double x = c.d(code, def.x), y = c.d(code + 10, def.y), z = c.d(code + 20, def.z);
    w.write3BD(x, y, z);
  };
  auto bl = [&](GroupCursor& c, int code, long long def = 0) { w.writeBL(static_cast<OdInt32>(c.i(code, def))); };
  auto bs = [&](GroupCursor& c, int code, long long def = 0) { w.writeBS(static_cast<OdInt16>(c.i(code, def))); };
  auto bd = [&](GroupCursor& c, int code, double def = 0) { w.writeBD(c.d(code, def)); };
  auto b = [&](GroupCursor& c, int code, long long def = 0) { w.writeB(c.i(code, def) != 0); };

  GroupCursor head(r.body, start);
  const long long version = head.i(270, 2);
  if (r2010)
    w.writeBS(static_cast<OdInt16>(version));
  // Group 300 opens the context. Without it this is not the layout that the positions below rely
  // on, and the record is kept as DXF data.
  if (!head.at(300))
    return false;
  head.s(300);
  // The leader roots: counted first, each "302 LEADER{" ... "303 }".
  std::vector<std::size_t> roots;
  // The first 301 closes the context. `end` is the border between the context and the leader's own
  // properties, and staying at `start` means that none was found.
  std::size_t end = start;
  for (std::size_t k = start; k < r.body.size(); ++k)
  {
    if (r.body[k].code == 301)
    {
      end = k;
      break;
    }
    if (r.body[k].code == 302 && trim(r.body[k].value) == "LEADER{")
      roots.push_back(k);
  }
  if (end == start)
    return false;
  w.writeBL(static_cast<OdInt32>(roots.size()));
  // Each root gets a cursor of its own at its place in the record, since the file wants the roots
  // ahead of values that DXF lists before them.
  for (std::size_t rootAt : roots)
  {
    GroupCursor c(r.body, rootAt + 1);
    b(c, 290, 1);
    b(c, 291, 1);
    p3(c, 10);
    p3(c, 11, {1, 0, 0});
    std::vector<std::pair<P3, P3>> breaks;
    // The number of breaks is not given in DXF. Pairs are taken for as long as the next group is
    // another 12, and the count is written afterwards.
    while (c.at(12))
    {
      const double x = c.d(12), y = c.d(22), z = c.d(32);
      const double ex = c.d(13), ey = c.d(23), ez = c.d(33);
      breaks.push_back({{x, y, z}, {ex, ey, ez}});
    }
    w.writeBL(static_cast<OdInt32>(breaks.size()));
    for (const auto& pair : breaks)
    {
      w.write3BD(pair.first.x, pair.first.y, pair.first.z);
      w.write3BD(pair.second.x, pair.second.y, pair.second.z);
    }
    bl(c, 90);
    bd(c, 40);
    // Its lines: "304 LEADER_LINE{" ... "305 }" up to the root's "303 }".
    std::vector<std::size_t> lines;
    std::size_t rootEnd = rootAt + 1;
    // Looks for the end of this root and the starts of its lines. Stopping at 303 keeps the lines
    // of the next root out.
    for (std::size_t k = rootAt + 1; k < end; ++k)
    {
      if (r.body[k].code == 303)
      {
        rootEnd = k;
        break;
      }
      if (r.body[k].code == 304 && trim(r.body[k].value) == "LEADER_LINE{")
        lines.push_back(k);
    }
    w.writeBL(static_cast<OdInt32>(lines.size()));
    for (std::size_t lineAt : lines)
    {
      GroupCursor l(r.body, lineAt + 1);
      std::vector<P3> points;
      // A line's points run until the first group that is not a 10.
      while (l.at(10))
      {
        const double x = l.d(10), y = l.d(20), z = l.d(30);
        points.push_back({x, y, z});
      }
      w.writeBL(static_cast<OdInt32>(points.size()));
      for (const P3& p : points)
        w.write3BD(p.x, p.y, p.z);
      // Break information: a segment index (90), then its pairs (11, 12).
      std::vector<std::pair<long long, std::vector<std::pair<P3, P3>>>> info;
      // Each 90 names a segment, and the pairs of points after it belong to that segment. Both
      // counts go ahead of their lists, so the whole is gathered first.
      while (l.at(90))
      {
        info.push_back({l.i(90), {}});
        while (l.at(11))
        {
          const double x = l.d(11), y = l.d(21), z = l.d(31);
          const double ex = l.d(12), ey = l.d(22), ez = l.d(32);
          info.back().second.push_back({{x, y, z}, {ex, ey, ez}});
        }
      }
      w.writeBL(static_cast<OdInt32>(info.size()));
      for (const auto& item : info)
      {
        w.writeBL(static_cast<OdInt32>(item.first));
        w.writeBL(static_cast<OdInt32>(item.second.size()));
        for (const auto& pair : item.second)
        {
          w.write3BD(pair.first.x, pair.first.y, pair.first.z);
          w.write3BD(pair.second.x, pair.second.y, pair.second.z);
        }
      }
      bl(l, 91);
      // Line type, colour and arrowhead of a single line exist from 2010 on. Values that the DXF
      // form lacks are written with the defaults given here.
      if (r2010)
      {
        bs(l, 170, 1);
        color(l.i(92, static_cast<OdInt32>(0xC1000000u)));
        ref(l, 340);
        bl(l, 171, -2);
        bd(l, 40);
        ref(l, 341);
        bl(l, 93);
      }
    }
    if (r2010)
    {
      // The attachment direction follows the root's last line.
      std::size_t k = rootEnd;
      // Walks back from the root's end until the group before `k` is a line's closing 305 or a
      // 271. With "305 }", "271 1", "303 }" it stops behind the 271 and takes the 1; if it meets
      // the 305 first, the direction stays 0.
      while (k > rootAt && r.body[k - 1].code != 305 && r.body[k - 1].code != 271)
        --k;
      long long direction = 0;
      if (k > rootAt && r.body[k - 1].code == 271)
        direction = std::strtoll(r.body[k - 1].value.c_str(), nullptr, 10);
      w.writeBS(static_cast<OdInt16>(direction));
    }
  }
  // The context's own values, before the roots in DXF.
  GroupCursor c(r.body, start);
  // A second walk from the start of the context, for the values that stand before the roots in DXF
  // and after them in the file.
  c.seek(300);
  c.s(300);
  bd(c, 40, 1);
  p3(c, 10);
  bd(c, 41, 0.18);
  bd(c, 140, 0.18);
  bd(c, 145, 0.09);
  bs(c, 174, 1);
  bs(c, 175, 1);
  bs(c, 176);
  bs(c, 177);
  const bool hasText = c.i(290) != 0;
  w.writeB(hasText);
  // A leader shows a text or a block. The bits for both are written in any case, while the fields
  // of a block are written only without a text, as a reader expects one set.
  if (hasText)
  {
    str(o, c.s(304));
    p3(c, 11, {0, 0, 1});
    ref(c, 340);
    p3(c, 12);
    p3(c, 13, {1, 0, 0});
    bd(c, 42);
    bd(c, 43);
    bd(c, 44);
    bd(c, 45, 1);
    bs(c, 170, 1);
    color(c.i(90, static_cast<OdInt32>(0xC1000000u)));
    bs(c, 171, 1);
    bs(c, 172, 5);
    color(c.i(91, static_cast<OdInt32>(0xC1000000u)));
    bd(c, 141, 1.5);
    bl(c, 92);
    b(c, 291);
    b(c, 292);
    bs(c, 173);
    b(c, 293);
    bd(c, 142);
    bd(c, 143);
    b(c, 294);
    std::vector<double> columns;
    // Column heights have no count in DXF; they run for as long as 144 groups follow.
    while (c.at(144))
      columns.push_back(c.d(144));
    w.writeBL(static_cast<OdInt32>(columns.size()));
    for (double size : columns)
      w.writeBD(size);
    b(c, 295);
  }
  const bool blockBit = c.i(296) != 0;
  w.writeB(blockBit);
  if (blockBit && !hasText)
  {
    ref(c, 341);
    p3(c, 14, {0, 0, 1});
    p3(c, 15);
    p3(c, 16, {1, 1, 1});
    bd(c, 46);
    color(c.i(93, static_cast<OdInt32>(0xC1000000u)));
    // Sixteen values of a 4 by 4 matrix. Places 0, 5, 10 and 15 lie on its diagonal, so missing
    // values give the identity.
    for (int k = 0; k < 16; ++k)
      bd(c, 47, k % 5 == 0 ? 1.0 : 0.0);
  }
  p3(c, 110);
  p3(c, 111, {1, 0, 0});
  p3(c, 112, {0, 1, 0});
  b(c, 297);
  // Starts at the group that closes the context; its text is consumed by the s(301) below before
  // the properties are read.
  GroupCursor after(r.body, end);
  // The top and bottom attachments close the context (2010 on).
  if (r2010)
  {
    std::size_t k = end;
    long long top = 9, bottom = 9;
    // The two stand directly before the 301, so they are looked for backwards from there. If they
    // are not there as a pair, both take 9.
    if (k >= 2 && r.body[k - 2].code == 272 && r.body[k - 1].code == 273)
    {
      top = std::strtoll(r.body[k - 2].value.c_str(), nullptr, 10);
      bottom = std::strtoll(r.body[k - 1].value.c_str(), nullptr, 10);
    }
    w.writeBS(static_cast<OdInt16>(top));
    w.writeBS(static_cast<OdInt16>(bottom));
  }
  after.s(301);
  ref(after, 340);
  bl(after, 90);
  bs(after, 170, 1);
  color(after.i(91, static_cast<OdInt32>(0xC1000000u)));
  ref(after, 341);
  bl(after, 171, -2);
  b(after, 290, 1);
  b(after, 291, 1);
  bd(after, 41, 0.36);
  ref(after, 342);
  bd(after, 42, 0.18);
  bs(after, 172, 2);
  ref(after, 343);
  bs(after, 173, 1);
  bs(after, 95, 1);
  bs(after, 174, 1);
  bs(after, 175);
  color(after.i(92, static_cast<OdInt32>(0xC1000000u)));
  b(after, 292);
  ref(after, 344);
  color(after.i(93, static_cast<OdInt32>(0xC1000000u)));
  p3(after, 10, {1, 1, 1});
  bd(after, 43);
  bs(after, 176);
  b(after, 293);
  // Arrowheads by line index are a list of their own before 2010. Later files keep an arrowhead
  // with each line, and this list is not written there.
  if (!r2010)
  {
    std::vector<std::pair<long long, std::string>> arrows;
    while (after.at(94))
    {
      const long long isDefault = after.i(94);
      arrows.push_back({isDefault, after.s(345)});
    }
    w.writeBL(static_cast<OdInt32>(arrows.size()));
    for (const auto& arrow : arrows)
    {
      w.writeB(arrow.first != 0);
      o.ref(5, ifWritten(parseHandle(trim(arrow.second))));
    }
  }
  // Block labels: the count goes first, so they are gathered before.
  struct Label
  {
    std::string attribute, text;
    long long index;
    double width;
  };
  std::vector<Label> labels;
  while (after.at(330))
  {
    // One label per 330 group: the attribute, its text, an index and a width, each optional after
    // the first.
    Label label;
    label.attribute = after.s(330);
    label.text = after.s(302);
    label.index = after.i(177);
    label.width = after.d(44);
    labels.push_back(label);
  }
  w.writeBL(static_cast<OdInt32>(labels.size()));
  for (const Label& label : labels)
  {
    o.ref(5, ifWritten(parseHandle(trim(label.attribute))));
    str(o, label.text);
    w.writeBS(static_cast<OdInt16>(label.index));
    w.writeBD(label.width);
  }
  b(after, 294);
  bs(after, 178);
  bs(after, 179);
  bd(after, 45, 1);
  if (r2010)
  {
    bs(after, 271);
    bs(after, 272, 9);
    bs(after, 273, 9);
  }
  if (r2013)
    b(after, 295);
  return true;
}

namespace {

// A table cell as DXF gives it, in either of its layouts (texts in group 1
// before 2007, in a value between CELL_VALUE and ACVALUE_END from then on).
struct TableCell
{
  // 1 is a cell with a text and 2 one with a block; table() writes no content for other values.
  int kind = 1;
  int flags = 0;
  bool merged = false;
  bool autofit = false;
  int width = 1;
  int height = 1;
  double rotation = 0;
  // Edge flags of the cell. They are written along with the overrides, which are announced even
  // when the edges are the only thing set.
  int edges = 0;
  std::string text;                                // legacy text
  std::string valueText;                           // the text of its value
  std::string shownText;                           // what its value shows
  OdUInt64 field = 0;
  OdUInt64 block = 0;
  double scale = 1;
  std::vector<std::pair<OdUInt64, std::string>> attributes;
  // Keyed by DXF code with the value as text. table() makes the override flags from what is in
  // here and not from the flags of the record.
  std::map<int, std::string> overrides;            // style overrides by DXF code
};

struct TableParts
{
  // Their numbers must match the row and column counts of the table, which table() checks before
  // it writes.
  std::vector<double> heights, widths;
  std::vector<TableCell> cells;
  std::vector<DwgGroup> tableOverrides;            // between the flags and the row heights
};

// Cell override flags by the DXF code of their value, in file order.
const std::pair<int, int> kCellOverrides[] = {
  {170, 0x01},     {283, 0x02},     {63, 0x04},      {64, 0x08},      {7, 0x10},       {140, 0x20},
  {69, 0x40},      {279, 0x400},    {289, 0x4000},   {65, 0x80},      {275, 0x800},    {285, 0x8000},
  {66, 0x100},     {276, 0x1000},   {286, 0x10000},  {68, 0x200},     {278, 0x2000},   {288, 0x20000}};

TableParts tableParts(const Record& r)
{
  TableParts t;
  // The state of the walk: inside the AcDbTable part, inside a cell's value, and past the table's
  // flags. The same codes mean different things in each.
  bool inside = false, inValue = false, seenFlags = false;
  TableCell* cell = nullptr;
  for (const DwgGroup& g : r.body)
  {
    if (g.code == 100)
    {
      inside = g.value == "AcDbTable";
      continue;
    }
    if (!inside)
      continue;
    const long long n = std::strtoll(g.value.c_str(), nullptr, 10);
    const double x = std::strtod(g.value.c_str(), nullptr);
    if (g.code == 171)
    {
      // A 171 group starts a cell. The pointer is taken anew after each addition, because a
      // growing vector may move its elements.
      t.cells.emplace_back();
      cell = &t.cells.back();
      cell->kind = static_cast<int>(n);
      inValue = false;
      continue;
    }
    // Ahead of the first cell stand the row heights and column widths and, once the flags in group
    // 96 have been passed, the table's own overrides, kept in order for the comparison in table().
    if (!cell)
    {
      if (g.code == 141)
        t.heights.push_back(x);
      else if (g.code == 142)
        t.widths.push_back(x);
      else if (g.code == 96)
        seenFlags = true;
      else if (seenFlags)
        t.tableOverrides.push_back(g);
      continue;
    }
    // Between 301 and 304 the text codes belong to the cell's value. Without this branch they
    // would be added to the cell's plain text.
    if (inValue)
    {
      if (g.code == 304)
        inValue = false;
      else if (g.code == 1 || g.code == 2 || g.code == 3)
        cell->valueText += g.value;
      else if (g.code == 302)
        cell->shownText = g.value;
      continue;
    }
    switch (g.code)
    {
    case 172: cell->flags = static_cast<int>(n); break;
    case 173: cell->merged = n != 0; break;
    case 174: cell->autofit = n != 0; break;
    case 175: cell->width = static_cast<int>(n); break;
    case 176: cell->height = static_cast<int>(n); break;
    case 178: cell->edges = static_cast<int>(n); break;
    case 145: cell->rotation = x; break;
    case 1:
    case 2:
    // Added and not assigned, as a long text comes in several groups.
    case 3: cell->text += g.value; break;
    case 344: cell->field = parseHandle(trim(g.value)); break;
    case 340: cell->block = parseHandle(trim(g.value)); break;
    case 144: cell->scale = x; break;
    case 331: cell->attributes.push_back({parseHandle(trim(g.value)), std::string()}); break;
    case 300:
      // A 300 text belongs to the attribute that the last 331 named; without one it has no place
      // and is dropped.
      if (!cell->attributes.empty())
        cell->attributes.back().second = g.value;
      break;
    case 301: inValue = true; break;
    default:
      // Codes that are not in the list are passed over, so the overrides hold nothing that table()
      // cannot store.
      for (const auto& [code, bit] : kCellOverrides)
        if (code == g.code)
          cell->overrides[code] = g.value;
      break;
    }
  }
  return t;
}

} // namespace

// An embedded object's frame: kind, tiling and the data as stored (whose
// header holds the frame's corners).
bool DwgWriter::oleFrame(ObjectOut& o, const Record& r)
{
  std::string data;
  bool inside = false;
  for (const DwgGroup& g : r.body)
  {
    if (g.code == 100)
      inside = g.value == "AcDbOle2Frame";
    else if (inside && g.code == 310)
    {
      // The data is a run of hex digits over many groups. An odd number of digits or a character
      // that is no digit makes the record one to be kept as DXF data, not stored with bytes
      // missing.
      const std::string hex = trim(g.value);
      if (hex.size() % 2)
        return false;
      for (std::size_t i = 0; i < hex.size(); i += 2)
      {
        if (!std::isxdigit(static_cast<unsigned char>(hex[i])) || !std::isxdigit(static_cast<unsigned char>(hex[i + 1])))
          return false;
        const char pair[3] = {hex[i], hex[i + 1], 0};
        data.push_back(static_cast<char>(std::strtol(pair, nullptr, 16)));
      }
    }
  }
  // The length is written as a signed 32-bit number.
  if (data.size() > 0x7FFFFFFF)
    return false;
  DwgBitWriter& w = o.data;
  w.writeBS(static_cast<OdInt16>(r.i(71, 2, "AcDbOle2Frame")));
  w.writeBS(static_cast<OdInt16>(r.i(72, 0, "AcDbOle2Frame")));
  w.writeBL(static_cast<OdInt32>(data.size()));
  for (char c : data)
    w.writeRC(static_cast<OdUInt8>(c));
  w.writeRC(static_cast<OdUInt8>(r.i(73, 0, "AcDbOle2Frame")));
  return true;
}

// A shape: its number in the shape file of a style. Shapes read from DWG
// whose file was not found keep their number as their name ("#12");
// others are looked up by name in the shape files of the drawing's styles.
bool DwgWriter::shape(ObjectOut& o, const Record& r)
{
  const char* sub = "AcDbShape";
  const std::string name = trim(r.s(2, sub));
  OdUInt64 style = 0;
  long number = 0;
  // "#12" gives the number 12. The name no longer tells the shape file, so the first style flagged
  // as one is used.
  if (name.size() > 1 && name[0] == '#')
  {
    number = std::strtol(name.c_str() + 1, nullptr, 10);
    // The first style that is a shape file stands for the unknown one.
    for (const Record& t : m_image.records)
      if (t.type == "STYLE" && (t.i(70) & 1) && written(t.handle))
      {
        style = t.handle;
        break;
      }
  }
  else
  {
    // Done when the first shape with a real name needs it; drawings without shapes do not open the
    // files.
    if (!m_shapesIndexed)
    {
      m_shapesIndexed = true;
      OdSmartPtr<OdGiContextForDbDatabase> pContext = OdGiContextForDbDatabase::createObject();
      pContext->setDatabase(m_db);
      for (const Record& t : m_image.records)
      {
        // Bit 1 of a style's flags says that it loads a shape file. Text styles have no named
        // shapes to offer.
        if (t.type != "STYLE" || !(t.i(70) & 1))
          continue;
        const OdDbObjectId id = m_db->getOdDbObjectId(OdDbHandle(t.handle));
        const OdGiTextStyle* pStyle = pContext->textStyle(id.stub());
        if (!pStyle)
          continue;
        try
        {
          pStyle->loadStyleRec(pContext.get());
        }
        catch (...)
        {
          continue;                                 // a shape file that cannot be read names nothing
        }
        if (!pStyle->isShapeLoaded() || pStyle->getFont().isNull())
          continue;
        OdCharArray codes;
        pStyle->getFont()->getAvailableCharacters(codes);
        for (unsigned k = 0; k < codes.length(); ++k)
        {
          OdString shapeName = pStyle->getFont()->getShapeName(OdUInt16(codes[k]));
          shapeName.makeUpper();
          // emplace() keeps the first entry, so a name found in several files goes with the style
          // that comes first in the drawing.
          if (!shapeName.isEmpty())
            m_shapes.emplace(shapeName.toUtf8(), std::make_pair(t.handle, static_cast<int>(OdUInt16(codes[k]))));
        }
      }
    }
    // The name is decoded because the record may hold escaped characters, while the names from the
    // shape files are plain text. Both sides are in upper case.
    const auto found = m_shapes.find(upper(odDbDxfDecodeText(name).toUtf8()));
    if (found != m_shapes.end())
    {
      style = found->second.first;
      number = found->second.second;
    }
  }
  // A shape needs a style and a number from 1 to 65535. Otherwise false sends the record to
  // dxfProxy(), which keeps its name.
  if (number <= 0 || number > 0xFFFF || !style)
    return false;
  DwgBitWriter& w = o.data;
  const P3 at = point(r, 10, sub);
  w.write3BD(at.x, at.y, at.z);
  w.writeBD(r.d(40, 1, sub));
  w.writeBD(radians(r.d(50, 0, sub)));
  w.writeBD(r.d(41, 1, sub));
  w.writeBD(radians(r.d(51, 0, sub)));
  w.writeBD(r.d(39, 0, sub));
  w.writeBS(static_cast<OdInt16>(number));
  w.write3BD(r.d(210, 0, sub), r.d(220, 0, sub), r.d(230, 1, sub));
  o.ref(5, style);
  return true;
}

// The block reference a table draws as.
void DwgWriter::tableInsert(ObjectOut& o, const Record& r)
{
  DwgBitWriter& w = o.data;
  // The table's own part uses codes such as 10 and 41 to 43 too, so the lookups stay within the
  // block reference.
  const char* sub = "AcDbBlockReference";
  const P3 at = point(r, 10, sub);
  w.write3BD(at.x, at.y, at.z);
  const double sx = r.d(41, 1, sub), sy = r.d(42, 1, sub), sz = r.d(43, 1, sub);
  if (sx == 1.0 && sy == 1.0 && sz == 1.0)
    w.writeBB(3);
  else
  {
    w.writeBB(0);
    w.writeRD(sx);
    w.writeDD(sy, sx);
    w.writeDD(sz, sx);
  }
  w.writeBD(radians(r.d(50, 0, sub)));
  w.write3BD(r.d(210, 0, sub), r.d(220, 0, sub), r.d(230, 1, sub));
  w.writeB(false);                                  // no attributes
  // Anonymous table blocks may share their name: the table names its own.
  const OdUInt64 own = parseHandle(trim(r.s(343, "AcDbTable")));
  // The handle in group 343 is used when it names a block record that is in the file; otherwise
  // the block is found by its name.
  const Record* block = record(own);
  o.ref(5, block && block->type == "BLOCK_RECORD" && written(own) ? own : named("BLOCK_RECORD", r.s(2, sub)));
}

// A table in the form of 2000 to 2007 files: its block reference, rows,
// columns and cells with their texts, blocks and overrides. Override flags
// are made from the values present, so that they always agree.
bool DwgWriter::table(ObjectOut& o, const Record& r)
{
  const char* sub = "AcDbTable";
  const TableParts t = tableParts(r);
  const long long rows = r.i(91, 0, sub), columns = r.i(92, 0, sub);
  // A reader takes as many heights, widths and cells as the counts say. With 3 rows and 2 columns
  // there must be 3, 2 and 6 of them, or the record goes to dxfProxy().
  if (rows < 0 || columns < 0 || t.heights.size() != static_cast<std::size_t>(rows) ||
      t.widths.size() != static_cast<std::size_t>(columns) ||
      t.cells.size() != static_cast<std::size_t>(rows * columns))
    return false;
  DwgBitWriter& w = o.data;
  tableInsert(o, r);
  w.writeBS(static_cast<OdInt16>(r.i(90, 22, sub)));
  const P3 direction = point(r, 11, sub, {1, 0, 0});
  w.write3BD(direction.x, direction.y, direction.z);
  w.writeBL(static_cast<OdInt32>(columns));
  w.writeBL(static_cast<OdInt32>(rows));
  // Widths come before heights in the file, matching the order of the two counts.
  for (double x : t.widths)
    w.writeBD(x);
  for (double x : t.heights)
    w.writeBD(x);
  o.ref(5, ifWritten(parseHandle(trim(r.s(342, sub)))));
  for (const TableCell& c : t.cells)
  {
    w.writeBS(static_cast<OdInt16>(c.kind));
    w.writeRC(static_cast<OdUInt8>(c.flags));
    w.writeB(c.merged);
    w.writeB(c.autofit);
    w.writeBL(c.width);
    w.writeBL(c.height);
    w.writeBD(radians(c.rotation));
    if (c.kind == 1)
    {
      // The plain text is used first, then what the value shows, then the text of the value
      // itself, so that the cell looks as it did.
      const std::string& text = !c.text.empty() ? c.text : !c.shownText.empty() ? c.shownText : c.valueText;
      str(o, text);
      o.ref(5, ifWritten(c.field));
    }
    else if (c.kind == 2)
    {
      o.ref(5, ifWritten(c.block));
      w.writeBD(c.scale);
      w.writeB(!c.attributes.empty());
      if (!c.attributes.empty())
      {
        w.writeBS(static_cast<OdInt16>(c.attributes.size()));
        for (std::size_t a = 0; a < c.attributes.size(); ++a)
        {
          o.ref(5, ifWritten(c.attributes[a].first));
          // Attributes are numbered from 1 in the file.
          w.writeBS(static_cast<OdInt16>(a + 1));
          str(o, c.attributes[a].second);
        }
      }
    }
    // Overrides with codes 170 and 140 give 0x01 + 0x20 = 0x21. The loop below goes through the
    // same list in the same order, so each bit has its value and each value its bit.
    OdInt32 flags = 0;
    for (const auto& [code, bit] : kCellOverrides)
      if (c.overrides.count(code))
        flags |= bit;
    w.writeB(flags != 0 || c.edges != 0);
    if (flags != 0 || c.edges != 0)
    {
      w.writeBL(flags);
      w.writeRC(static_cast<OdUInt8>(c.edges));
      for (const auto& [code, bit] : kCellOverrides)
      {
        const auto v = c.overrides.find(code);
        if (v == c.overrides.end())
          continue;
        const long long n = std::strtoll(v->second.c_str(), nullptr, 10);
        // These seven codes are the colours of text, background and edges.
        if (code == 63 || code == 64 || (code >= 65 && code <= 69))
        {
          // Colours in their full form, whatever the version.
          w.writeBS(0);
          w.writeBL(static_cast<OdInt32>(n == 256 ? 0xC0000000u : n == 0 ? 0xC1000000u
                                                                         : 0xC3000000u | (n & 0xFF)));
          w.writeRC(0);
        }
        else if (code == 283)
          w.writeB(n != 0);
        else if (code == 140)
          w.writeBD(std::strtod(v->second.c_str(), nullptr));
        else if (code == 7)
          o.ref(5, named("STYLE", v->second));
        else
          w.writeBS(static_cast<OdInt16>(n));
      }
    }
  }
  // The table's own overrides go back when their values agree with their
  // flags; border overrides are not kept.
  const OdInt32 tableFlags = static_cast<OdInt32>(r.i(93, 0, sub));
  std::vector<std::pair<int, int>> expected;        // (code, bit) in file order
  for (int bit = 0; bit < 23; ++bit)
  {
    // Each bit of the table's flags stands for one value with a known code. Flags of 5, bits 0 and
    // 2, mean that a 280 and a 70 group have to follow.
    if (!(tableFlags & (1 << bit)))
      continue;
    static const int kCodes[23] = {280, 281, 70, 40, 41, 64, 64, 64, 283, 283, 283, 63,
                                   63,  63,  170, 170, 170, 7, 7, 7, 140, 140, 140};
    expected.push_back({kCodes[bit], bit});
  }
  // The values found must match in number and in code, one by one. If they do not, the bit below
  // says that there are none, and the table draws with its style.
  bool agree = expected.size() == t.tableOverrides.size() && tableFlags >= 0 && tableFlags < (1 << 23);
  for (std::size_t k = 0; agree && k < expected.size(); ++k)
    agree = expected[k].first == t.tableOverrides[k].code;
  w.writeB(agree && !expected.empty());
  if (agree && !expected.empty())
  {
    w.writeBL(tableFlags);
    for (std::size_t k = 0; k < expected.size(); ++k)
    {
      const std::string& v = t.tableOverrides[k].value;
      const long long n = std::strtoll(v.c_str(), nullptr, 10);
      switch (expected[k].first)
      {
      case 280:
      case 281:
      case 283: w.writeB(n != 0); break;
      case 40:
      case 41:
      case 140: w.writeBD(std::strtod(v.c_str(), nullptr)); break;
      case 63:
      case 64:
        w.writeBS(0);
        w.writeBL(static_cast<OdInt32>(n == 256 ? 0xC0000000u : n == 0 ? 0xC1000000u : 0xC3000000u | (n & 0xFF)));
        w.writeRC(0);
        break;
      case 7: o.ref(5, named("STYLE", v)); break;
      default: w.writeBS(static_cast<OdInt16>(n)); break;
      }
    }
  }
  // No overrides for the borders' colours, weights or visibility follow.
  w.writeB(false);
  w.writeB(false);
  w.writeB(false);
  return true;
}

// Tries the forms from the most faithful down: stored bytes, the fields an object files itself,
// the form of the kind, and DXF data in a proxy. `out` is replaced on success. False means that
// the record is left out, which run() counts.
bool DwgWriter::writeObject(const Record& r, std::vector<OdUInt8>& out)
{
  if (r.type == "ACAD_PROXY_ENTITY" || r.type == "ACAD_PROXY_OBJECT")
    return proxy(r, out);
  if (r.type == "ACAD_TABLE" && m_unicode)
  {
    // A table read from a file of this version and not changed since goes
    // back as it was stored, so that a copy keeps it whole.
    std::string bytes;
    OdUInt64 handleBits = 0;
    const auto cls = m_classNumbers.find("ACAD_TABLE");
    // Both steps may fail without harm: dwgStoredTable() has nothing for a table that changed, and
    // storedProxy() refuses bytes that do not fit. The table then goes on to the branches below.
    if (cls != m_classNumbers.end() && dwgStoredTable(m_db, r.handle, fileVersion(), bytes, handleBits) &&
        storedProxy(r, bytes, cls->second, handleBits, out))
      return true;
  }
  const int type = typeOf(r);
  // With a negative type dxfProxy() returns false, so a kind without any number is left out.
  if (type < 0)
    return dxfProxy(r, type, out);
  // Only classes file their own fields: fixed types never do.
  if (!r.entity && type >= 500)
    if (const OdDbObjectPtr pObj = ownFieldsObject(r); !pObj.isNull())
    {
      // The object's fields take the place of body(). The common part and the extended data still
      // come from the record.
      ObjectOut o;
      objectCommon(o, r);
      OwnFieldsOut fields(o, m_db, m_unicode, m_codePage, [this](OdUInt64 h) { return ifWritten(h); });
      pObj->saveOwnFields(&fields);
      out = finish(o, type, r.handle, &r);
      return true;
    }
  // If body() or table() gives up half way, this object is simply not finished; dxfProxy() starts
  // a new one.
  ObjectOut o;
  if (r.entity)
    entityCommon(o, r);
  else
    objectCommon(o, r);
  if (r.type == "ACAD_TABLE")
  {
    // 2010 and later files keep tables in a form this writer does not
    // make: a table that was not read as stored from a file of this
    // version, or was changed since, is kept whole as DXF data, and so is
    // one whose rows and cells the form of 2000 to 2007 cannot hold.
    if (m_unicode || !table(o, r))
      return dxfProxy(r, type, out);
  }
  else if (r.type == "ARC_DIMENSION")
    dimension(o, r, kArcDimension);
  else if (!body(o, r, type))
    return dxfProxy(r, type, out);
  out = finish(o, type, r.handle, &r);
  return true;
}

// Overwrites four bytes, low byte first, so they must exist already; appendU32() is the one that
// grows the vector.
void putU32(std::vector<OdUInt8>& out, std::size_t at, OdUInt32 value)
{
  for (int k = 0; k < 4; ++k)
    out[at + k] = static_cast<OdUInt8>(value >> (8 * k));
}

// Object handles and file offsets in blocks of at most 2032 bytes, each
// with a big-endian size and CRC, deltas restarting in every block; a block
// holding only its size ends the map.
std::vector<OdUInt8> objectMap(const std::map<OdUInt64, OdUInt64>& offsets)
{
  // A std::map walks the handles in rising order, so their differences are positive and can be
  // written unsigned. Offsets may go either way.
  std::vector<OdUInt8> out;
  auto flush = [&](const std::vector<OdUInt8>& data) {
    const std::size_t start = out.size();
    // The size counts its own two bytes and the data, but not the CRC.
    const OdUInt16 size = static_cast<OdUInt16>(data.size() + 2);
    out.push_back(static_cast<OdUInt8>(size >> 8));
    out.push_back(static_cast<OdUInt8>(size & 0xFF));
    out.insert(out.end(), data.begin(), data.end());
    const OdUInt16 crc = dwgCrc16(0xC0C1, out.data() + start, out.size() - start);
    out.push_back(static_cast<OdUInt8>(crc >> 8));
    out.push_back(static_cast<OdUInt8>(crc & 0xFF));
  };
  std::vector<OdUInt8> block;
  OdUInt64 lastHandle = 0, lastOffset = 0;
  for (const auto& [handle, offset] : offsets)
  {
    DwgBitWriter entry;
    // For handles 0x10 at 500 and 0x12 at 460 the entries are (16, 500) and (2, -40).
    entry.writeUMC(handle - lastHandle);
    entry.writeMC(static_cast<OdInt64>(offset) - static_cast<OdInt64>(lastOffset));
    // 2030 bytes of entries and the two of the size make 2032. An entry that would pass this
    // closes the block and is written again in full, since a reader starts each block from handle
    // 0 and offset 0.
    if (block.size() + entry.bytes().size() > 2030)
    {
      flush(block);
      block.clear();
      entry = DwgBitWriter();
      entry.writeUMC(handle);
      entry.writeMC(static_cast<OdInt64>(offset));
    }
    block.insert(block.end(), entry.bytes().begin(), entry.bytes().end());
    lastHandle = handle;
    lastOffset = offset;
  }
  if (!block.empty())
    flush(block);
  // The closing block has no data, so its size is 2.
  flush({});
  return out;
}

// A table's name and the name its control object has in fixedTypes(). The lookup there uses at(),
// which throws for a name that is missing.
const char* const kControlNames[][2] = {
  {"BLOCK_RECORD", "BLOCK_CONTROL"}, {"LAYER", "LAYER_CONTROL"}, {"STYLE", "STYLE_CONTROL"},
  {"LTYPE", "LTYPE_CONTROL"},        {"VIEW", "VIEW_CONTROL"},   {"UCS", "UCS_CONTROL"},
  {"VPORT", "VPORT_CONTROL"},        {"APPID", "APPID_CONTROL"}, {"DIMSTYLE", "DIMSTYLE_CONTROL"}};

void DwgWriter::escapeTexts(std::vector<DwgGroup>& groups) const
{
  // Nothing to do when the texts are already in the page written or the file holds UTF-16.
  if (!m_escapeTexts)
    return;
  for (DwgGroup& g : groups)
    g.value = odDbDxfEscapeNonAscii(g.value);
}

void DwgWriter::escapeTexts(Record& r) const
{
  escapeTexts(r.common);
  escapeTexts(r.body);
  for (auto& x : r.xdata)
    escapeTexts(x.second);
}

// 17 digits: every double exact. The 2004 form keeps true colours and
// transparency, which DXF files of R2000 leave out.
void DwgWriter::readDxf(DxfImageReader& reader) const
{
  odDbWriteDxf(m_db, m_unicode ? OdDb::vAC24 : m_r2004 ? OdDb::vAC18 : OdDb::vAC15, 17,
               [&](std::string_view text) { reader.feed(text); });
}

// The drawing in DXF form, its texts escaped for the code page written;
// most entities without their groups, which eachRecord() brings.
DxfImage DwgWriter::dxfImage() const
{
  DxfImageReader reader(m_db->numObjects(), true, nullptr);
  readDxf(reader);
  DxfImage image = reader.finish();
  // Escaping comes before index() builds its lookups. Names in tables and names in the records
  // that use them change alike, so they still match.
  for (auto& h : image.header)
    escapeTexts(h.second);
  for (auto& c : image.classes)
    escapeTexts(c);
  for (Record& r : image.records)
    escapeTexts(r);
  return image;
}

// Each record in order with its groups: those an entity was read without
// come from the same DXF form made once more, and go again after `fn`.
void DwgWriter::eachRecord(const std::function<void(Record&)>& fn)
{
  // Counts along with the incoming records. The new stream must bring the same handles in the same
  // order as the first one, and the two checks stop the save when it does not.
  std::size_t k = 0;
  const std::function<void(Record&)> each = [&](Record& fresh) {
    if (k >= m_image.records.size() || m_image.records[k].handle != fresh.handle)
      throw OdError(eInvalidInput, OdString("DWG writer: the drawing changed while it was written"));
    Record& r = m_image.records[k++];
    const bool lean = r.lean;
    // Just the lean records take the new groups. The others still have theirs, already escaped,
    // along with whatever classes and lookups were built on them.
    if (lean)
    {
      escapeTexts(fresh);
      r.reactors = std::move(fresh.reactors);
      r.common = std::move(fresh.common);
      r.body = std::move(fresh.body);
      r.xdata = std::move(fresh.xdata);
    }
    fn(r);
    if (lean)
      releaseGroups(r);
  };
  // Not lean, and with a receiver: each record is handed over complete, and nothing is collected,
  // so the reader needs no room for records.
  DxfImageReader reader(0, false, &each);
  readDxf(reader);
  // Delivers the last record, so it has to come before the final count is checked. The image it
  // returns holds no records.
  reader.finish();
  if (k != m_image.records.size())
    throw OdError(eInvalidInput, OdString("DWG writer: the drawing changed while it was written"));
}

// The order matters: the image first, then the lookups, then a trial pass that finds out what can
// be stored, then the links over what remains, and then the file itself. The header needs the
// final handle seed, and the object map needs the place of every object.
void DwgWriter::run()
{
  // Texts of these files are in a single- or double-byte code page; a
  // drawing kept in UTF-8 is stored in the Western page with every other
  // character escaped, as DXF files of the same versions do.
  const OdCodePageId source = m_db->getDWGCODEPAGE();
  // A code page between the undefined one and UTF-8 is kept; anything else becomes the Western
  // page.
  m_codePage = source > CP_UNDEFINED && source < CP_UTF_8 ? source : CP_ANSI_1252;
  m_escapeTexts = m_codePage != source && !m_unicode;
  m_image = dxfImage();
  index();
  // Which records this writer can store; the others are left out, and
  // nothing written refers to them.
  m_firstPassAt.assign(1, 0);
  m_firstPassAt.reserve(m_image.records.size() + 1);
  eachRecord([&](Record& r) {
    std::vector<OdUInt8> bytes;
    if (writeObject(r, bytes))
    {
      // The set fills while m_filtered is still false, so it has no influence on this pass: a
      // record written early and one written late are treated alike.
      m_written.insert(r.handle);
      m_firstPass.insert(m_firstPass.end(), bytes.begin(), bytes.end());
    }
    else
      ++m_left[r.type];
    m_firstPassAt.push_back(m_firstPass.size());
  });
  // Has to come before link(), which asks written() for each record and is to see the final answer
  // now.
  m_filtered = true;
  link();
  // What was written stands when nothing was left out and the chains of
  // entities are the ones it was written with (R2000 chains leave stored
  // proxies out, which only this pass told).
  if (!m_left.empty() || (!m_r2004 && !m_storedProxies.empty()))
  {
    m_firstPass = std::vector<OdUInt8>();
    m_firstPassAt.clear();
  }

  if (m_r2004)
  {
    runR2004();
    return;
  }
  const std::size_t locators = 5;
  // 25 bytes, five locators of 9 bytes each, a CRC of 2 and a sentinel of 16 make 88. The header
  // is filled in last, once the sections' places are known, so its room is kept free here.
  const std::size_t fileHeaderSize = 0x19 + 9 * locators + 2 + 16;
  std::vector<OdUInt8> file(fileHeaderSize, 0);
  std::memcpy(file.data(), "AC1015", 6);
  file[0x0C] = 1;
  const OdUInt16 codePage = static_cast<OdUInt16>(m_codePage);
  file[0x13] = static_cast<OdUInt8>(codePage & 0xFF);
  file[0x14] = static_cast<OdUInt8>(codePage >> 8);
  putU32(file, 0x15, static_cast<OdUInt32>(locators));
  std::vector<std::pair<std::size_t, std::size_t>> sections;   // address, size per locator

  // The order of the calls gives the locators their numbers: header, classes, object map, free
  // space, template. The objects lie between the classes and the map and have no locator.
  auto append = [&](const std::vector<OdUInt8>& bytes) {
    sections.push_back({file.size(), bytes.size()});
    file.insert(file.end(), bytes.begin(), bytes.end());
  };
  append(headerSection());
  append(classesSection());

  std::map<OdUInt64, OdUInt64> offsets;
  // Offsets count from the start of the file in this form; the 2004 form counts from the start of
  // the objects section.
  auto place = [&](OdUInt64 handle, const std::vector<OdUInt8>& bytes) {
    offsets[handle] = file.size();
    file.insert(file.end(), bytes.begin(), bytes.end());
  };
  for (const auto& control : kControlNames)
  {
    const auto it = m_image.tableHandles.find(control[0]);
    if (it == m_image.tableHandles.end() || it->second == 0)
      continue;
    ObjectOut o;
    writeControl(o, control[0], it->second);
    place(it->second, finish(o, fixedTypes().at(control[1]), it->second, nullptr));
  }
  {
    ObjectOut o;
    // A control object without reactors and without entries. Its owner and extension dictionary
    // are null.
    o.data.writeBL(0);
    o.data.writeBL(0);
    o.ref(4, 0);
    o.ref(3, 0);
    place(m_vxControl, finish(o, 0x46, m_vxControl, nullptr));
  }
  placeRecords(file, offsets);
  // After the last object, since each one's offset has to be in the map.
  append(objectMap(offsets));
  // Free space of the objects: the counts readers of the format expect.
  {
    std::vector<OdUInt8> free(4 * 4 + 1 + 8 * 4, 0);
    putU32(free, 4, static_cast<OdUInt32>(offsets.size()));
    putU32(free, 12, static_cast<OdUInt32>(sections[2].first));
    free[16] = 4;
    const OdUInt32 values[8] = {0x32, 0, 0x64, 0, 0x200, 0, 0xFFFFFFFF, 0};
    for (int k = 0; k < 8; ++k)
      putU32(free, 17 + 4 * k, values[k]);
    append(free);
  }
  append(std::vector<OdUInt8>(4, 0));               // template: no description, imperial
  // The preview image, which the file header points at.
  const std::vector<OdUInt8> preview = dwgPreviewBlock(m_db->thumbnailBitmap(), file.size());
  // The preview's index holds addresses in the file, which is why the block is made for the place
  // it will have. A drawing without a preview keeps a 0 in the header.
  if (!preview.empty())
  {
    putU32(file, 0x0D, static_cast<OdUInt32>(file.size()));
    file.insert(file.end(), preview.begin(), preview.end());
  }
  std::size_t at = 0x19;
  for (std::size_t k = 0; k < locators; ++k)
  {
    // A locator is its number, the address and the size: 1 + 4 + 4 = 9 bytes.
    file[at] = static_cast<OdUInt8>(k);
    putU32(file, at + 1, static_cast<OdUInt32>(sections[k].first));
    putU32(file, at + 5, static_cast<OdUInt32>(sections[k].second));
    at += 9;
  }
  static const OdUInt16 kCountMask[] = {0, 0, 0, 0xA598, 0x8101, 0x3CC4, 0x8461};
  // Covers everything up to the end of the locators, which is 70 bytes. The format mixes in a mask
  // that depends on the number of locators; for five it is 0x3CC4.
  const OdUInt16 crc = static_cast<OdUInt16>(dwgCrc16(0, file.data(), at) ^ kCountMask[locators]);
  file[at] = static_cast<OdUInt8>(crc & 0xFF);
  file[at + 1] = static_cast<OdUInt8>(crc >> 8);
  std::memcpy(file.data() + at + 2, kFileHeaderSentinel, 16);

  m_result.bytes.assign(file.begin(), file.end());
  m_result.version = OdDb::vAC15;
  noteLeftOut();
}

void DwgWriter::noteLeftOut()
{
  // The kinds are gathered into one note, so two shapes and a table give "3 records ... : 2 SHAPE,
  // 1 ACAD_TABLE".
  if (!m_asDxfProxies.empty())
  {
    std::size_t total = 0;
    std::string kinds;
    for (const auto& [kind, count] : m_asDxfProxies)
    {
      total += static_cast<std::size_t>(count);
      kinds += (kinds.empty() ? "" : ", ") + std::to_string(count) + " " + kind;
    }
    m_result.notes.push_back(std::to_string(total) + (total == 1 ? " record" : " records") +
                             " saved as proxies that keep their DXF data (this DWG writer has no DWG form for "
                             "their kind or for what they hold): " + kinds);
  }
  for (const auto& [format, handles] : m_proxiesWithoutData)
  {
    std::string from = "another version";
    // The stored number is matched by its low 16 bits, since the high half may hold more. A number
    // that is not in the list leaves the general wording.
    for (OdDb::DwgVersion v : {OdDb::vAC13, OdDb::vAC14, OdDb::vAC15, OdDb::vAC18, OdDb::vAC21, OdDb::vAC24,
                               OdDb::vAC27, OdDb::vAC32})
      if (int(v) == (format & 0xFFFF))
        from = OdDb::versionName(v);
    m_result.notes.push_back("Proxy data of " + std::to_string(handles.size()) + " record" +
                             (handles.size() == 1 ? "" : "s") + " stored by DWG " + from +
                             " cannot be carried into " + OdDb::versionName(m_version) +
                             ": they keep their class, owner and drawing instructions only");
  }
  if (m_image.modellerData)
    m_result.notes.push_back("The modeller data of " + std::to_string(m_image.modellerData) +
                             (m_image.modellerData == 1 ? " solid, region or surface" : " solids, regions or surfaces") +
                             " (the data store section of 2013 and later drawings) is not carried into DWG: they "
                             "keep everything else");
  for (const auto& [kind, count] : m_left)
    m_result.notes.push_back(std::to_string(count) + " " + kind + (count == 1 ? " record" : " records") +
                             " left out: this DWG writer does not store that kind");
}

// The objects one after the other from `start`, their offsets (from the
// start of what holds them) in `offsets`.
void DwgWriter::objectsInto(std::vector<OdUInt8>& out, std::map<OdUInt64, OdUInt64>& offsets)
{
  // `out` may already hold bytes: the 2004 form puts the section's first word in before the call,
  // and the offsets count it.
  auto place = [&](OdUInt64 handle, const std::vector<OdUInt8>& bytes) {
    offsets[handle] = out.size();
    out.insert(out.end(), bytes.begin(), bytes.end());
  };
  for (const auto& control : kControlNames)
  {
    const auto it = m_image.tableHandles.find(control[0]);
    if (it == m_image.tableHandles.end() || it->second == 0)
      continue;
    ObjectOut o;
    writeControl(o, control[0], it->second);
    place(it->second, finish(o, fixedTypes().at(control[1]), it->second, nullptr));
  }
  placeRecords(out, offsets);
}

// The records' objects after what `out` holds, their offsets (from the
// start of `out`) in `offsets`. Bytes of the first pass, where they still
// stand, go in as one block and are let go.
void DwgWriter::placeRecords(std::vector<OdUInt8>& out, std::map<OdUInt64, OdUInt64>& offsets)
{
  if (!m_firstPassAt.empty())
  {
    // The offsets of the first pass count from its own start, so the place where the block goes in
    // is added to each.
    const std::size_t start = out.size();
    out.reserve(start + m_firstPass.size());
    out.insert(out.end(), m_firstPass.begin(), m_firstPass.end());
    m_firstPass = std::vector<OdUInt8>();
    for (std::size_t k = 0; k < m_image.records.size(); ++k)
      if (m_written.count(m_image.records[k].handle))
        offsets[m_image.records[k].handle] = start + m_firstPassAt[k];
    // Empty again, so the memory is gone and a later call would write the records anew.
    m_firstPassAt = std::vector<std::size_t>();
    return;
  }
  eachRecord([&](Record& r) {
    std::vector<OdUInt8> bytes;
    // Written with the final set known, so references to records that were left out are now null.
    // writeObject() is asked again because the earlier bytes no longer stand.
    if (m_written.count(r.handle) && writeObject(r, bytes))
    {
      offsets[r.handle] = out.size();
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
  });
}

namespace {

OdUInt32 crc32Of(const OdUInt8* data, std::size_t size)
{
  // The common CRC-32, bit by bit with the reversed polynomial: it starts at all ones and ends
  // inverted.
  OdUInt32 crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i)
  {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k)
      crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

// The low word goes first. As with putU32(), the eight bytes must be there already.
void putU64(std::vector<OdUInt8>& out, std::size_t at, OdUInt64 value)
{
  putU32(out, at, static_cast<OdUInt32>(value));
  putU32(out, at + 4, static_cast<OdUInt32>(value >> 32));
}

void appendU32(std::vector<OdUInt8>& out, OdUInt32 value)
{
  for (int k = 0; k < 4; ++k)
    out.push_back(static_cast<OdUInt8>(value >> (8 * k)));
}

void appendU64(std::vector<OdUInt8>& out, OdUInt64 value)
{
  appendU32(out, static_cast<OdUInt32>(value));
  appendU32(out, static_cast<OdUInt32>(value >> 32));
}

const OdUInt32 kPageMapKind = 0x41630E3B;
const OdUInt32 kSectionMapKind = 0x4163003B;
const OdUInt32 kDataPageKind = 0x4163043B;
const std::size_t kPageData = 0x7400;              // the most a section page holds

} // namespace

// The 2004 layout: pages from 0x100 on, each section's data cut into pages
// (stored uncompressed), then the section map and the page map, and the
// encrypted header block at 0x80 that leads to them.
void DwgWriter::runR2004()
{
  // One piece of a section in the file. The section map lists these, and `start` lets a reader put
  // the pieces together.
  struct Page
  {
    OdUInt32 number;
    OdUInt64 start;                                 // offset in the section
    std::size_t stored;                             // bytes in the file (compressed)
  };
  struct Section
  {
    const char* name;
    std::vector<OdUInt8> data;
    std::vector<Page> pages;
    bool compressed = false;
    std::size_t size = 0;                           // of the data, which goes once it is in pages
  };
  std::vector<Section> sections;
  // The preview goes first: its index names file addresses, and the first
  // page's data begins at a known one (after the file header and the
  // page's own header). The file header points there.
  const std::size_t previewAddress = 0x100 + 32;
  std::vector<OdUInt8> preview = dwgPreviewBlock(m_db->thumbnailBitmap(), previewAddress);
  if (!preview.empty())
    sections.push_back({kDwgSectionPreview, std::move(preview), {}});
  // A section's number is its place in this list plus one, so numbers shift by one when there is a
  // preview. Page headers and the section map both use it, and must agree.
  sections.push_back({kDwgSectionHeader, headerSection(), {}});
  sections.push_back({kDwgSectionClasses, classesSection(), {}});
  std::vector<OdUInt8> objects;
  appendU32(objects, 0x0DCA);                       // the objects section's first word
  std::map<OdUInt64, OdUInt64> offsets;
  // Has to come before the object map, which is made from the offsets filled in here, though the
  // map's section stands ahead of the objects.
  objectsInto(objects, offsets);
  sections.push_back({kDwgSectionHandles, objectMap(offsets), {}});
  sections.push_back({kDwgSectionObjects, std::move(objects), {}});

  std::vector<OdUInt8> file(0x100, 0);
  std::memcpy(file.data(), m_r2018 ? "AC1032" : m_r2013 ? "AC1027" : m_unicode ? "AC1024" : "AC1018", 6);
  file[0x0C] = 3;
  file[0x11] = 0x1F;                                // the writing application's release
  file[0x13] = static_cast<OdUInt8>(m_codePage & 0xFF);
  file[0x14] = static_cast<OdUInt8>(static_cast<unsigned>(m_codePage) >> 8);
  putU32(file, 0x28, 0x80);
  if (sections.front().name == kDwgSectionPreview)
    putU32(file, 0x0D, static_cast<OdUInt32>(previewAddress));
  std::vector<std::pair<OdUInt32, OdUInt32>> pageList;  // number, size in the file
  // Rounds up to a multiple of 32: 33 gives 64, 32 stays 32 and 0 stays 0.
  auto pad = [&](std::size_t n) { return (n + 0x1F) & ~std::size_t(0x1F); };

  OdUInt32 nextPage = 1;
  for (std::size_t id = 0; id < sections.size(); ++id)
  {
    Section& section = sections[id];
    // Pages are compressed in the form readers of the format expect; the
    // form has no page of 1 to 3 bytes, so the last two pages are cut to
    // leave none (and a section that small is stored as it is).
    // The preview stays as it is: the file header points into its bytes,
    // which programs that only show thumbnails read straight from there.
    const std::size_t total = section.data.size();
    section.compressed = (total == 0 || total >= 4) && section.name != kDwgSectionPreview;
    std::size_t start = 0;
    // The test stands at the end so that an empty section still gets one page.
    do
    {
      std::size_t n = std::min(kPageData, total - start);
      const std::size_t rest = total - start - n;
      // With 0x7402 bytes the first page would take 0x7400 and leave 2. It gives up four, so the
      // pages hold 0x73FC and 6 bytes.
      if (section.compressed && rest > 0 && rest < 4)
        n -= 4;
      std::vector<OdUInt8> stored = section.compressed ? dwgCompressR2004(section.data.data() + start, n)
                                                       : std::vector<OdUInt8>(section.data.begin() + start,
                                                                              section.data.begin() + start + n);
      const OdUInt32 number = nextPage++;
      const std::size_t address = file.size();
      std::vector<OdUInt8> page(32 + pad(stored.size()), 0);
      dwgCopyBytes(page.data() + 32, stored.data(), stored.size());
      const OdUInt32 dataSum = dwgPageChecksum(0, stored.data(), stored.size());
      // Kind, section number, stored size, size of the data, start within the section, header sum,
      // data sum and a 0. The header sum is 0 at first because it is taken over the header with
      // that field empty.
      OdUInt32 words[8] = {kDataPageKind, static_cast<OdUInt32>(id + 1), static_cast<OdUInt32>(stored.size()),
                           static_cast<OdUInt32>(n), static_cast<OdUInt32>(start), 0, dataSum, 0};
      OdUInt8 head[32];
      std::memcpy(head, words, 32);
      // The header's sum starts from the data's sum, so it has to be made second.
      words[5] = dwgPageChecksum(dataSum, head, 32);
      // The header is masked with a value made from its own address, so the page cannot be moved
      // in the file without writing its header again.
      const OdUInt32 mask = 0x4164536B ^ static_cast<OdUInt32>(address);
      for (int w = 0; w < 8; ++w)
      {
        const OdUInt32 v = words[w] ^ mask;
        std::memcpy(page.data() + 4 * w, &v, 4);
      }
      file.insert(file.end(), page.begin(), page.end());
      pageList.push_back({number, static_cast<OdUInt32>(page.size())});
      section.pages.push_back({number, start, stored.size()});
      start += n;
    } while (start < total);
    // The size is noted before the data is let go, as the section map still needs it.
    section.size = total;
    section.data = std::vector<OdUInt8>();
  }

  auto systemPage = [&](OdUInt32 kind, const std::vector<OdUInt8>& data) {
    std::vector<OdUInt8> page;
    appendU32(page, kind);
    appendU32(page, static_cast<OdUInt32>(data.size()));
    appendU32(page, static_cast<OdUInt32>(data.size()));
    appendU32(page, 1);                             // stored as it is
    appendU32(page, 0);
    // The sum runs over the twenty bytes of the header with its own field at 0 and then over the
    // data, before the page is padded.
    putU32(page, 16, dwgPageChecksum(dwgPageChecksum(0, page.data(), 20), data.data(), data.size()));
    page.insert(page.end(), data.begin(), data.end());
    page.resize(pad(page.size()), 0);
    return page;
  };

  // The section map: one description per section with its pages.
  std::vector<OdUInt8> map;
  // Made after the data pages, because it lists their numbers, sizes and starts.
  appendU32(map, static_cast<OdUInt32>(sections.size()));
  appendU32(map, 2);
  appendU32(map, static_cast<OdUInt32>(kPageData));
  appendU32(map, 0);
  appendU32(map, static_cast<OdUInt32>(sections.size()));
  for (std::size_t id = 0; id < sections.size(); ++id)
  {
    const Section& section = sections[id];
    appendU64(map, section.size);
    appendU32(map, static_cast<OdUInt32>(section.pages.size()));
    appendU32(map, static_cast<OdUInt32>(kPageData));
    appendU32(map, 1);
    appendU32(map, section.compressed ? 2 : 1);
    appendU32(map, static_cast<OdUInt32>(id + 1));
    appendU32(map, 0);                              // not encrypted
    // The name field has 64 bytes, filled with zeros. One less is copied, which keeps a zero at
    // the end.
    char name[64] = {};
    std::strncpy(name, section.name, sizeof name - 1);
    map.insert(map.end(), name, name + 64);
    for (const Page& page : section.pages)
    {
      appendU32(map, page.number);
      appendU32(map, static_cast<OdUInt32>(page.stored));
      appendU64(map, page.start);
    }
  }
  // Numbers run on from the data pages, so this page and the page map after it have the last two.
  const OdUInt32 sectionMapPage = nextPage++;
  const std::vector<OdUInt8> sectionMap = systemPage(kSectionMapKind, map);
  file.insert(file.end(), sectionMap.begin(), sectionMap.end());
  pageList.push_back({sectionMapPage, static_cast<OdUInt32>(sectionMap.size())});

  // The page map lists every page, itself included, in file order.
  const OdUInt32 pageMapPage = nextPage++;
  const std::size_t pageMapAddress = file.size();
  std::vector<OdUInt8> pages;
  // The page map lists its own size, which is therefore worked out before it is made. With 6 pages
  // listed so far it is 20 + 8 * 7 = 76, padded to 96, and systemPage() arrives at the same.
  const std::size_t pageMapSize = pad(20 + 8 * (pageList.size() + 1));
  pageList.push_back({pageMapPage, static_cast<OdUInt32>(pageMapSize)});
  for (const auto& [number, size] : pageList)
  {
    appendU32(pages, number);
    appendU32(pages, size);
  }
  const std::vector<OdUInt8> pageMap = systemPage(kPageMapKind, pages);
  file.insert(file.end(), pageMap.begin(), pageMap.end());

  // The header block, encrypted with the generator every such file uses.
  std::vector<OdUInt8> header(0x6C, 0);
  std::memcpy(header.data(), "AcFssFcAJMB", 11);
  putU32(header, 0x10, 0x6C);
  putU32(header, 0x14, 0x04);
  putU32(header, 0x28, pageMapPage);
  // Addresses in this block count from 0x100, the end of the file's fixed header.
  putU64(header, 0x2C, file.size() - 0x100);
  putU64(header, 0x34, 0);
  putU32(header, 0x40, static_cast<OdUInt32>(pageList.size()));
  putU32(header, 0x44, 0x20);
  putU32(header, 0x48, 0x80);
  putU32(header, 0x4C, 0x40);
  putU32(header, 0x50, pageMapPage);
  putU64(header, 0x54, pageMapAddress - 0x100);
  putU32(header, 0x5C, sectionMapPage);
  putU32(header, 0x60, static_cast<OdUInt32>(pageList.size()));
  // Comes last: the sum is taken over the whole block while its own field is still 0.
  putU32(header, 0x68, crc32Of(header.data(), header.size()));
  OdUInt32 seed = 1;
  for (std::size_t i = 0; i < 0x80; ++i)
  {
    // A linear generator with a fixed start; bits 16 to 23 make the key byte. The first seed is
    // 0x29E2C0, so the key is 0x29 and the "A" (0x41) becomes 0x68. Behind the block's 108 bytes
    // the remaining 20 are the bare key bytes.
    seed = seed * 0x343FD + 0x269EC3;
    const OdUInt8 key = static_cast<OdUInt8>(seed >> 16);
    file[0x80 + i] = i < header.size() ? static_cast<OdUInt8>(header[i] ^ key) : key;
  }
  m_result.bytes.assign(file.begin(), file.end());
  m_result.version = m_version;
  noteLeftOut();
}

// The file is complete in memory before a byte reaches the stream, so a save that throws leaves
// the stream as it was. The notes go to the database, where the caller of the save can find them.
void writeDwgToStream(OdDbDatabase* pDb, OdStreamBuf* pStream, OdDb::DwgVersion version)
{
  DwgWriteResult result = odDbWriteDwg(pDb, version);
  pStream->putBytes(result.bytes.data(), result.bytes.size());
  pDb->setSaveNotes(std::move(result.notes));
}

} // namespace

// The tests run from the newest version down: vAC14 gives vAC15, vAC21 gives vAC24, and a version
// beyond vAC32 gives vAC32.
OdDb::DwgVersion dwgWritableVersion(OdDb::DwgVersion version)
{
  // R2000, 2004, 2010, 2013 and 2018; R13 and R14 are written as R2000,
  // 2007 as 2010 (whose texts are Unicode as its are).
  if (version >= OdDb::vAC32)
    return OdDb::vAC32;
  if (version >= OdDb::vAC27)
    return OdDb::vAC27;
  if (version >= OdDb::vAC21)
    return OdDb::vAC24;
  return version >= OdDb::vAC18 ? OdDb::vAC18 : OdDb::vAC15;
}

// Throws for a null database, for one without its block table or spaces, and for problems met
// while writing; otherwise returns the bytes with the notes.
DwgWriteResult odDbWriteDwg(OdDbDatabase* pDb, OdDb::DwgVersion version)
{
  if (!pDb)
    throw OdError(eNullObjectPointer);
  // Every DWG file has the tables and both spaces; a database without them
  // (one made empty for a reader to fill) has nothing a file could hold.
  if (pDb->getBlockTableId().isNull() || pDb->getModelSpaceId().isNull() || pDb->getPaperSpaceId().isNull())
    throw OdError(eInvalidInput, OdString("DWG writer: the drawing has no block table or no model or paper space"));
  DwgWriteResult result;
  const OdDb::DwgVersion written = dwgWritableVersion(version);
  DwgWriter(pDb, result, written).run();
  // Added after run(), so it comes behind the notes on what the file does not hold. The caller
  // asked for another version and has to be told.
  if (written != version)
    result.notes.push_back(std::string("DWG version ") + OdDb::versionName(version) + " is not written here; saved as " +
                           OdDb::versionName(written));
  return result;
}

void odDbInstallDwgWriter()
{
  // Registers the function with the host services, which call it when a drawing is to be saved as
  // DWG.
  OdDbHostAppServices::setDwgWriter(&writeDwgToStream);
}


// The data shared by the kinds of dimension, then the points of each kind in the order of its
// form, then the style and the block that draws it.
void DwgWriter::dimension(ObjectOut& o, const Record& r, int type)
{
  DwgBitWriter& w = o.data;
  // An arc length dimension repeats codes in its own part: the shared data
  // is taken from the shared part only.
  const char* shared = type == kArcDimension ? "AcDbDimension" : nullptr;
  // A null `shared` searches the whole body, which is enough for the fixed kinds.
  const long long kind = r.i(70, 0, shared);
  const P3 extrusion = point(r, 210, shared, {0, 0, 1});
  const P3 definition = point(r, 10, shared), text = point(r, 11, shared), clone = point(r, 12, shared);
  if (m_unicode)
    w.writeRC(0);                                   // version
  w.write3BD(extrusion.x, extrusion.y, extrusion.z);
  w.write2RD(text.x, text.y);
  w.writeBD(text.z);
  // Bit 0 is stored the other way round: set when the text was not moved by the user, which DXF
  // marks with 128. A kind of 160 gives 2, and one of 32 gives 3.
  w.writeRC(static_cast<OdUInt8>(((kind & 128) ? 0 : 1) | ((kind & 32) ? 2 : 0)));
  str(o, r.s(1, shared));
  w.writeBD(radians(r.d(53, 0.0, shared)));
  w.writeBD(radians(r.d(51, 0.0, shared)));
  w.write3BD(1, 1, 1);                              // insertion scale
  w.writeBD(0);                                     // insertion rotation
  w.writeBS(static_cast<OdInt16>(r.i(71, 5, shared)));
  w.writeBS(static_cast<OdInt16>(r.i(72, 1, shared)));
  w.writeBD(r.d(41, 1, shared));
  w.writeBD(r.d(42, 0.0, shared));
  if (m_unicode)
  {
    w.writeB(false);
    w.writeB(r.i(74, 0, shared) != 0);              // arrows flipped
    w.writeB(r.i(75, 0, shared) != 0);
  }
  w.write2RD(clone.x, clone.y);
  auto put = [&](const P3& p) { w.write3BD(p.x, p.y, p.z); };
  switch (type)
  {
  case kArcDimension:
  {
    // From here on the codes are looked up in the arc dimension's own part, where 40, 41, 70 and
    // 71 mean something else than in the shared one.
    const char* own = "AcDbArcDimension";
    put(definition);
    put(point(r, 13, own));
    put(point(r, 14, own));
    put(point(r, 15, own));
    w.writeB(r.i(70, 0, own) != 0);                 // partial
    w.writeBD(r.d(40, 0.0, own));
    w.writeBD(r.d(41, 0.0, own));
    w.writeB(r.i(71, 0, own) != 0);                 // with a leader
    put(point(r, 16, own));
    put(point(r, 17, own));
    break;
  }
  case 0x14:
    put(definition);
    put(point(r, 13));
    put(point(r, 14));
    // Flag 64 tells whether an ordinate dimension measures x or y.
    w.writeRC((kind & 64) ? 1 : 0);
    break;
  case 0x15:
  case 0x16:
    put(point(r, 13));
    put(point(r, 14));
    put(definition);
    w.writeBD(radians(r.d(52)));
    // Linear and aligned dimensions share their form; the linear one adds its rotation.
    if (type == 0x15)
      w.writeBD(radians(r.d(50)));
    break;
  case 0x17:
    put(definition);
    put(point(r, 13));
    put(point(r, 14));
    put(point(r, 15));
    break;
  case 0x18:
  {
    // The point on the arc is stored without a height, ahead of the others.
    const P3 arc = point(r, 16);
    w.write2RD(arc.x, arc.y);
    put(point(r, 13));
    put(point(r, 14));
    put(point(r, 15));
    put(definition);
    break;
  }
  // Types 0x19 and 0x1A, diameter and radius, with two points and the leader's length.
  default:
    put(definition);
    put(point(r, 15));
    w.writeBD(r.d(40));
    break;
  }
  const std::string style = r.s(3, shared);
  o.ref(5, named("DIMSTYLE", style.empty() ? "Standard" : style));
  // Null when the dimension names no block, and a program then has to draw it from its values.
  o.ref(5, named("BLOCK_RECORD", r.s(2, shared)));
}

// A window on paper space. The view's values come first and the handles last, with the frozen
// layers leading them.
void DwgWriter::viewport(ObjectOut& o, const Record& r)
{
  DwgBitWriter& w = o.data;
  auto p3 = [&](int code, P3 def) {
    const P3 p = point(r, code, nullptr, def);
    w.write3BD(p.x, p.y, p.z);
  };
  p3(10, {0, 0, 0});
  w.writeBD(r.d(40));
  w.writeBD(r.d(41));
  p3(17, {0, 0, 0});
  p3(16, {0, 0, 1});
  w.writeBD(radians(r.d(51)));
  w.writeBD(r.d(45, 1));
  w.writeBD(r.d(42, 50));
  w.writeBD(r.d(43));
  w.writeBD(r.d(44));
  w.writeBD(radians(r.d(50)));
  w.write2RD(r.d(12), r.d(22));
  w.write2RD(r.d(13), r.d(23));
  w.write2RD(r.d(14, 10), r.d(24, 10));
  w.write2RD(r.d(15, 10), r.d(25, 10));
  w.writeBS(static_cast<OdInt16>(r.i(72, 1000)));
  if (m_unicode)
    w.writeBS(static_cast<OdInt16>(r.i(61, 5)));    // grid major lines
  // The number of frozen layers stands in the middle of the data while their handles go to the
  // references, so they are gathered first.
  std::vector<OdUInt64> frozen;
  for (const DwgGroup& g : r.body)
    if (g.code == 331)
      frozen.push_back(parseHandle(trim(g.value)));
  w.writeBL(static_cast<OdInt32>(frozen.size()));
  w.writeBL(static_cast<OdInt32>(r.i(90)));
  str(o, r.s(1));
  w.writeRC(static_cast<OdUInt8>(r.i(281)));
  w.writeB(false);                                  // UCS at origin
  w.writeB(r.i(71) != 0);
  p3(110, {0, 0, 0});
  p3(111, {1, 0, 0});
  p3(112, {0, 1, 0});
  w.writeBD(r.d(146));
  w.writeBS(static_cast<OdInt16>(r.i(79)));
  if (m_r2004)
    w.writeBS(static_cast<OdInt16>(r.i(170)));      // shade plot mode
  if (m_unicode)
  {
    w.writeB(r.i(292, 1) != 0);
    w.writeRC(static_cast<OdUInt8>(r.i(282, 1)));
    w.writeBD(r.d(141));
    w.writeBD(r.d(142));
    writeCmc(w, static_cast<int>(r.i(63, 250)));
  }
  for (OdUInt64 h : frozen)
    o.ref(5, h);
  o.ref(5, ifWritten(parseHandle(trim(r.s(340)))));
  if (!m_r2004)
    o.ref(5, 0);                                    // the viewport entity header
  o.ref(5, parseHandle(trim(r.s(345))));
  o.ref(5, parseHandle(trim(r.s(346))));
}

// Reads the groups strictly in their DXF order with one cursor, since codes such as 10, 40, 72 and
// 97 repeat with different meanings. Where the order is not the expected one it returns false, and
// the hatch is kept as DXF data.
bool DwgWriter::hatch(ObjectOut& o, const Record& r)
{
  DwgBitWriter& w = o.data;
  std::size_t start = 0;
  for (std::size_t k = 0; k < r.body.size(); ++k)
    if (r.body[k].code == 100 && r.body[k].value == "AcDbHatch")
      start = k + 1;
  GroupCursor c(r.body, start);
  // The elevation point has just its z stored. The x and y are read to move the cursor over them.
  c.d(10);
  c.d(20);
  const double elevation = c.d(30);
  const double ex = c.d(210, 0), ey = c.d(220, 0), ez = c.d(230, 1);
  const std::string pattern = c.s(2);
  const bool solid = c.i(70) != 0;
  const bool associative = c.i(71) != 0;
  const long long paths = c.i(91);
  if (!c.fits(paths, 0x7FFFFFFF))
    return false;                                   // counts that the record does not hold
  if (m_r2004)
  {
    // The gradient (450 to 470, at the end of the DXF form) comes first.
    std::vector<std::pair<double, long long>> colors;
    // Looked for over the whole record and not with the cursor, which still has to read the paths
    // that stand before the gradient in DXF.
    for (std::size_t k = start; k < r.body.size(); ++k)
    {
      if (r.body[k].code == 463)
        colors.push_back({std::strtod(r.body[k].value.c_str(), nullptr), 0});
      else if (r.body[k].code == 421 && !colors.empty())
        colors.back().second = std::strtoll(r.body[k].value.c_str(), nullptr, 10);
    }
    const bool gradient = r.i(450) != 0;
    w.writeBL(gradient ? 1 : 0);
    w.writeBL(static_cast<OdInt32>(r.i(451)));
    w.writeBD(r.d(460));
    w.writeBD(r.d(461));
    w.writeBL(static_cast<OdInt32>(r.i(452)));
    w.writeBD(r.d(462));
    w.writeBL(static_cast<OdInt32>(colors.size()));
    for (const auto& color : colors)
    {
      w.writeBD(color.first);
      w.writeBS(0);
      w.writeBL(static_cast<OdInt32>(0xC2000000u | (static_cast<OdUInt32>(color.second) & 0xFFFFFF)));
      w.writeRC(0);
    }
    str(o, r.s(470));
  }
  w.writeBD(elevation);
  w.write3BD(ex, ey, ez);
  str(o, pattern);
  w.writeB(solid);
  w.writeB(associative);
  w.writeBL(static_cast<OdInt32>(paths));
  std::vector<OdUInt64> boundaryObjects;
  // Becomes true when a path has flag 4. The pixel size near the end is written just in that case,
  // as a reader decides by the same flags.
  bool derived = false;
  for (long long p = 0; p < paths; ++p)
  {
    if (!c.at(92))
      return false;                                 // not the order this writer knows
    const long long flags = c.i(92);
    derived = derived || (flags & 4);
    w.writeBL(static_cast<OdInt32>(flags));
    // Flag 2 means a polyline, with its vertices below; otherwise the path is a list of edges of
    // different kinds.
    if (!(flags & 2))
    {
      const long long edges = c.i(93);
      if (!c.fits(edges, 0x7FFFFFFF))
        return false;
      w.writeBL(static_cast<OdInt32>(edges));
      for (long long e = 0; e < edges; ++e)
      {
        const long long kind = c.i(72);
        w.writeRC(static_cast<OdUInt8>(kind));
        switch (kind)
        {
        case 1:
        {
          // Read into variables first: passed straight to a call, the four reads could happen in
          // any order.
          const double x0 = c.d(10), y0 = c.d(20), x1 = c.d(11), y1 = c.d(21);
          w.write2RD(x0, y0);
          w.write2RD(x1, y1);
          break;
        }
        case 2:
        {
          const double x = c.d(10), y = c.d(20);
          w.write2RD(x, y);
          w.writeBD(c.d(40));
          w.writeBD(radians(c.d(50)));
          w.writeBD(radians(c.d(51)));
          w.writeB(c.i(73, 1) != 0);
          break;
        }
        // The second point is the end of the major axis, and 40 is the ratio of the axes. The
        // angles are converted as for an arc.
        case 3:
        {
          const double x = c.d(10), y = c.d(20), ax = c.d(11), ay = c.d(21);
          w.write2RD(x, y);
          w.write2RD(ax, ay);
          w.writeBD(c.d(40));
          w.writeBD(radians(c.d(50)));
          w.writeBD(radians(c.d(51)));
          w.writeB(c.i(73, 1) != 0);
          break;
        }
        case 4:
        {
          const long long degree = c.i(94);
          const bool rational = c.i(73) != 0;
          const bool periodic = c.i(74) != 0;
          const long long knots = c.i(95), controls = c.i(96);
          // Each knot takes a group and each control point at least one, so their sum has to fit
          // as well as each number alone.
          if (!c.fits(knots, 0x7FFFFFFF) || !c.fits(controls, 0x7FFFFFFF) || !c.fits(knots + controls, 0x7FFFFFFF))
            return false;
          w.writeBL(static_cast<OdInt32>(degree));
          w.writeB(rational);
          w.writeB(periodic);
          w.writeBL(static_cast<OdInt32>(knots));
          w.writeBL(static_cast<OdInt32>(controls));
          for (long long k = 0; k < knots; ++k)
            w.writeBD(c.d(40));
          for (long long k = 0; k < controls; ++k)
          {
            const double x = c.d(10), y = c.d(20);
            w.write2RD(x, y);
            if (rational)
              w.writeBD(c.d(42, 1));
          }
          if (m_unicode)
          {
            // Fit data of 2010 files.
            std::vector<std::pair<double, double>> fit;
            double sx = 0, sy = 0, ex = 0, ey = 0;
            if (c.at(97))
            {
              const long long fits = c.i(97);
              if (!c.fits(fits, 0x7FFFFFFF))
                return false;
              for (long long f = 0; f < fits; ++f)
              {
                const double x = c.d(11), y = c.d(21);
                fit.push_back({x, y});
              }
              // The tangents at both ends are there only when there are fit points, in DXF as in
              // the file.
              if (fits)
              {
                sx = c.d(12); sy = c.d(22); ex = c.d(13); ey = c.d(23);
              }
            }
            w.writeBL(static_cast<OdInt32>(fit.size()));
            for (const auto& p : fit)
              w.write2RD(p.first, p.second);
            if (!fit.empty())
            {
              w.write2RD(sx, sy);
              w.write2RD(ex, ey);
            }
          }
          // Fit data (2010 files) has no place in older versions.
          else if (c.at(97) && !c.at(330))
          {
            const long long fits = c.i(97);
            if (!c.fits(fits, 0x7FFFFFFF))
              return false;
            for (long long f = 0; f < fits; ++f)
            {
              c.d(11);
              c.d(21);
            }
            if (fits)
            {
              c.d(12); c.d(22); c.d(13); c.d(23);
            }
          }
          break;
        }
        // The length of an unknown edge is not known, so nothing behind it could be read in step.
        default:
          return false;
        }
      }
    }
    else
    {
      const bool bulges = c.i(72) != 0;
      const bool closed = c.i(73) != 0;
      const long long vertices = c.i(93);
      if (!c.fits(vertices, 0x7FFFFFFF))
        return false;
      w.writeB(bulges);
      w.writeB(closed);
      w.writeBL(static_cast<OdInt32>(vertices));
      for (long long v = 0; v < vertices; ++v)
      {
        const double x = c.d(10), y = c.d(20);
        w.write2RD(x, y);
        if (bulges)
          w.writeBD(c.d(42));
      }
    }
    // The count written for a path is that of its objects that are in the file. The handles of all
    // paths are collected and written together at the end; a reader divides them up by these
    // counts.
    const long long boundary = c.i(97);
    if (!c.fits(boundary, 0x7FFFFFFF))
      return false;
    std::vector<OdUInt64> mine;
    for (long long b = 0; b < boundary; ++b)
    {
      const OdUInt64 h = parseHandle(trim(c.s(330)));
      if (written(h) && h)
        mine.push_back(h);
    }
    w.writeBL(static_cast<OdInt32>(mine.size()));
    boundaryObjects.insert(boundaryObjects.end(), mine.begin(), mine.end());
  }
  w.writeBS(static_cast<OdInt16>(c.i(75)));
  w.writeBS(static_cast<OdInt16>(c.i(76, 1)));
  // A solid fill has no pattern angle, scale or lines, and none may be written, as a reader skips
  // them by the same flag.
  if (!solid)
  {
    w.writeBD(radians(c.d(52)));
    w.writeBD(c.d(41, 1));
    w.writeB(c.i(77) != 0);
    const long long lines = c.i(78);
    if (!c.fits(lines))
      return false;
    w.writeBS(static_cast<OdInt16>(lines));
    for (long long l = 0; l < lines; ++l)
    {
      w.writeBD(radians(c.d(53)));
      // The base point and the offset are read in order before they are written, for each line of
      // the pattern.
      const double bx = c.d(43), by = c.d(44), ox = c.d(45), oy = c.d(46);
      w.writeBD(bx);
      w.writeBD(by);
      w.writeBD(ox);
      w.writeBD(oy);
      const long long dashes = c.i(79);
      if (!c.fits(dashes))
        return false;
      w.writeBS(static_cast<OdInt16>(dashes));
      for (long long d = 0; d < dashes; ++d)
        w.writeBD(c.d(49));
    }
  }
  if (derived)
    w.writeBD(c.d(47, 1));
  // Points inside the hatched area. They are the last thing the cursor reads; the gradient behind
  // them was handled above.
  const long long seeds = c.i(98);
  if (!c.fits(seeds, 0x7FFFFFFF))
    return false;
  w.writeBL(static_cast<OdInt32>(seeds));
  for (long long k = 0; k < seeds; ++k)
  {
    const double x = c.d(10), y = c.d(20);
    w.write2RD(x, y);
  }
  for (OdUInt64 h : boundaryObjects)
    o.ref(4, h);
  return true;
}

// An extended record's groups as (code, value) pairs in a block of bytes;
// a group of a code without a stored form leaves the record out.
bool DwgWriter::xrecord(ObjectOut& o, const Record& r)
{
  // The block's size stands ahead of it in the file, so the bytes are gathered first. Numbers go
  // in with the low byte first.
  std::string bytes;
  auto u8 = [&](unsigned v) { bytes.push_back(static_cast<char>(v & 0xFF)); };
  auto u16 = [&](unsigned v) { u8(v); u8(v >> 8); };
  auto u32 = [&](OdUInt32 v) { u16(v & 0xFFFF); u16(v >> 16); };
  auto u64 = [&](OdUInt64 v) { u32(static_cast<OdUInt32>(v)); u32(static_cast<OdUInt32>(v >> 32)); };
  auto real = [&](double v) {
    OdUInt64 bits;
    std::memcpy(&bits, &v, 8);
    u64(bits);
  };
  int cloning = 1;
  std::size_t k = 0;
  // With the marker, the data starts behind it. The count of groups to store is not written: a
  // reader goes on until the bytes end.
  while (k < r.body.size() && !(r.body[k].code == 100 && trim(r.body[k].value) == "AcDbXrecord"))
    ++k;
  if (k < r.body.size())
    ++k;
  else
    k = 0;                                          // no marker: the groups are all there is
  // The first 280 is the record's cloning flag, not data.
  if (k < r.body.size() && r.body[k].code == 280)
    cloning = std::atoi(r.body[k++].value.c_str());
  for (; k < r.body.size(); ++k)
  {
    const DwgGroup& g = r.body[k];
    const double v = std::strtod(g.value.c_str(), nullptr);
    const int code = g.code;
    // The code alone decides the form of a value, and a reader goes by the same ranges. A code
    // moved to another branch would make everything after it unreadable.
    if ((code >= 0 && code <= 9) || (code >= 100 && code <= 109) || (code >= 300 && code <= 309) ||
        (code >= 410 && code <= 419) || (code >= 430 && code <= 439) || (code >= 470 && code <= 479) ||
        code == 999 || (code >= 1000 && code <= 1003))
    {
      u16(static_cast<unsigned>(code));
      if (m_unicode)
      {
        // The length counts UTF-16 units and is a short, so it is cut at 0x7FFF.
        const OdString text(g.value, CP_UTF_8);
        const int n = std::min(text.getLength(), 0x7FFF);
        u16(static_cast<unsigned>(n));
        for (int i = 0; i < n; ++i)
          u16(static_cast<unsigned>(text.getAt(i)) & 0xFFFF);
        continue;
      }
      const std::size_t n = std::min<std::size_t>(g.value.size(), 0x7FFF);
      u16(static_cast<unsigned>(n));
      u8(static_cast<unsigned>(m_codePage));
      bytes.append(g.value, 0, n);
    }
    else if ((code >= 10 && code <= 17) || (code >= 1010 && code <= 1013))
    {
      // A point is one entry under its x code. For code 10 the groups 20 and 30 directly after it
      // are taken in; a missing one is written as 0, so the entry has three numbers in any case.
      double y = 0, z = 0;
      if (k + 1 < r.body.size() && r.body[k + 1].code == code + 10)
        y = std::strtod(r.body[++k].value.c_str(), nullptr);
      if (k + 1 < r.body.size() && r.body[k + 1].code == code + 20)
        z = std::strtod(r.body[++k].value.c_str(), nullptr);
      u16(static_cast<unsigned>(code));
      real(v);
      real(y);
      real(z);
    }
    else if ((code >= 18 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
             (code >= 460 && code <= 469) || (code >= 1014 && code <= 1059))
    {
      u16(static_cast<unsigned>(code));
      real(v);
    }
    else if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) || (code >= 270 && code <= 279) ||
             (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 1060 && code <= 1070))
    {
      u16(static_cast<unsigned>(code));
      u16(static_cast<unsigned>(std::atoi(g.value.c_str())));
    }
    else if ((code >= 90 && code <= 99) || (code >= 420 && code <= 429) || (code >= 440 && code <= 459) || code == 1071)
    {
      u16(static_cast<unsigned>(code));
      u32(static_cast<OdUInt32>(std::strtoll(g.value.c_str(), nullptr, 10)));
    }
    else if (code >= 160 && code <= 169)
    {
      u16(static_cast<unsigned>(code));
      u64(static_cast<OdUInt64>(std::strtoll(g.value.c_str(), nullptr, 10)));
    }
    else if (code >= 280 && code <= 299)
    {
      u16(static_cast<unsigned>(code));
      u8(static_cast<unsigned>(std::atoi(g.value.c_str())));
    }
    else if ((code >= 310 && code <= 319) || code == 1004)
    {
      const std::string hex = trim(g.value);
      // One byte holds the length, so a group gives at most 255 bytes.
      const std::size_t n = std::min<std::size_t>(hex.size() / 2, 255);
      u16(static_cast<unsigned>(code));
      u8(static_cast<unsigned>(n));
      for (std::size_t i = 0; i < n; ++i)
        u8(static_cast<unsigned>(std::strtoul(hex.substr(2 * i, 2).c_str(), nullptr, 16)));
    }
    else if ((code >= 320 && code <= 369) || (code >= 390 && code <= 399) || (code >= 480 && code <= 481) ||
             code == 1005)
    {
      u16(static_cast<unsigned>(code));
      // Here a handle has its low byte first, unlike in extended data.
      u64(parseHandle(trim(g.value)));
    }
    else
      return false;
  }
  // Size, bytes, then the cloning flag, which is 1 when the record does not give one.
  o.data.writeBL(static_cast<OdInt32>(bytes.size()));
  o.data.writeBytes(bytes.data(), bytes.size());
  o.data.writeBS(static_cast<OdInt16>(cloning));
  return true;
}

namespace {

int hexDigit(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// The bytes of DXF binary groups; false for a text that is not hex.
bool appendHex(std::string& out, const std::string& text)
{
  // Bytes found before a bad digit stay in `out`; proxyParts() marks the record as not valid then,
  // and they are not used. An empty text adds nothing and is accepted.
  const std::string value = trim(text);
  if (value.size() % 2)
    return false;
  for (std::size_t i = 0; i < value.size(); i += 2)
  {
    const int hi = hexDigit(value[i]), lo = hexDigit(value[i + 1]);
    if (hi < 0 || lo < 0)
      return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

// What a proxy record holds: the class it stands for, its drawing
// instructions and data, the objects it refers to; from this reader, also
// its stored object (class name, bytes and the version they belong to).
struct ProxyParts
{
  // A class number, or a fixed type below 500 for a record kept as DXF data.
  long long classId = 0;
  long long format = -1;                           // 95: the version its data belongs to
  bool fromDxf = false;
  std::string className;                           // 1: set for a stored object
  std::string graphics;
  std::string data;
  // The length in bits, which may be less than the bytes hold, since the last byte can be filled
  // up.
  OdUInt64 dataBits = 0;
  // The texts of the data, kept apart from 2007 on (DXF 161 and 310).
  std::string strings;
  OdUInt64 stringBits = 0;
  OdUInt64 handleBits = 0;
  // The DXF code of each reference with its handle, in order. proxy() turns the code into the kind
  // of reference in the file.
  std::vector<std::pair<int, OdUInt64>> references;
  // False when a group is no hex text or a length exceeds the bytes; the record is then left out.
  bool valid = true;
};

ProxyParts proxyParts(const Record& r)
{
  ProxyParts p;
  // Binary groups do not say what they belong to: the size group before them does. It sets this
  // pointer, and a group of another code clears it, so that stray binary groups go nowhere.
  std::string* binary = nullptr;                   // where 310 groups go
  OdUInt64 graphicsSize = 0;
  bool dataSeen = false;
  for (const DwgGroup& g : r.body)
  {
    switch (g.code)
    {
    case 91: p.classId = std::atoll(g.value.c_str()); binary = nullptr; break;
    case 92:
    case 160:
      graphicsSize = std::strtoull(trim(g.value).c_str(), nullptr, 10);
      binary = &p.graphics;
      break;
    case 93:
    case 162:                                       // 2010 and later DXF files
      p.dataBits = std::strtoull(trim(g.value).c_str(), nullptr, 10);
      binary = &p.data;
      dataSeen = true;
      break;
    case 161:
      p.stringBits = std::strtoull(trim(g.value).c_str(), nullptr, 10);
      binary = &p.strings;
      dataSeen = true;
      break;
    case 310:
    case 311:
      if (binary && !appendHex(*binary, g.value))
        p.valid = false;
      break;
    case 1: p.className = trim(g.value); binary = nullptr; break;
    case 95: p.format = std::atoll(g.value.c_str()); binary = nullptr; break;
    case 96: p.handleBits = std::strtoull(trim(g.value).c_str(), nullptr, 10); binary = nullptr; break;
    case 70: p.fromDxf = std::atoi(g.value.c_str()) != 0; binary = nullptr; break;
    case 330:
    case 340:
    case 350:
    case 360:
      // References count only behind the data. Handles that stand before it have another meaning
      // and are not the proxy's.
      if (dataSeen)
        p.references.push_back({g.code, parseHandle(trim(g.value))});
      binary = nullptr;
      break;
    default: binary = nullptr; break;
    }
  }
  // The counts name what the groups hold; the bytes decide.
  if (p.graphics.size() > graphicsSize)
    p.graphics.resize(static_cast<std::size_t>(graphicsSize));
  // Lengths larger than the bytes would make copyBits() read past the end. 100 bits, for example,
  // need 13 bytes.
  if (p.dataBits > OdUInt64(p.data.size()) * 8 || p.stringBits > OdUInt64(p.strings.size()) * 8)
    p.valid = false;
  return p;
}

// Copies `bits` bits of `in` from its position.
void copyBits(DwgBitReader& in, DwgBitWriter& out, OdUInt64 bits)
{
  // Whole bytes first, then single bits: 20 bits are two bytes and four bits. Neither side has to
  // stand at a byte's start.
  for (; bits >= 8; bits -= 8)
    out.writeRC(in.readRC());
  for (; bits > 0; --bits)
    out.writeB(in.readB());
}

} // namespace

// A stored object of this version, framed again as it was stored: its type
// renumbered where the class list changed it, everything else as read.
bool DwgWriter::storedProxy(const Record& r, const std::string& bytes, int type, OdUInt64 handleBits,
                            std::vector<OdUInt8>& out) const
{
  // Returning false leaves `out` as it was, and the caller goes on to another form.
  if (bytes.empty())
    return false;
  const DwgVersion version = fileVersion();
  const OdUInt64 totalBits = OdUInt64(bytes.size()) * 8;
  if (m_unicode && handleBits > totalBits)
    return false;
  DwgBitWriter w;
  OdUInt64 newHandleBits = handleBits;
  try
  {
    DwgBitReader in(reinterpret_cast<const OdUInt8*>(bytes.data()), bytes.size(), version);
    // Read to move past the old type. The new one may take a different number of bits, which
    // `shift` records; everything behind it then moves by that much.
    in.readOT();
    const OdUInt64 typeEnd = in.bitPosition();
    if (m_unicode)
      w.writeOT(static_cast<OdUInt16>(type));
    else
      w.writeBS(static_cast<OdInt16>(type));
    const OdInt64 shift = static_cast<OdInt64>(w.bitPosition()) - static_cast<OdInt64>(typeEnd);
    if (!m_unicode)
    {
      // The handle stream's start follows the type; it moves with it.
      const OdUInt64 handleStart = static_cast<OdUInt32>(in.readRL());
      // Checked before it is used, since a start beyond the bytes would mean that they are not an
      // object of this version.
      if (handleStart > totalBits)
        return false;
      w.writeRL(static_cast<OdUInt32>(handleStart + shift));
    }
    copyBits(in, w, in.bitsRemaining());
    // The stored handle of the object must be the record's.
    DwgBitReader check(w.bytes().data(), w.bytes().size(), version);
    check.readOT();
    if (!m_unicode)
      check.readRL();
    // Read back from the new bytes, which also proves that type and shift were put together
    // rightly. Bytes that belong to another object, such as one that was copied under a new
    // handle, are refused.
    if (check.readH().value != r.handle)
      return false;
    if (m_unicode)
    {
      // The references move with the rest and end at the new last byte. With 50 bytes, 70 handle
      // bits and a shift of 8, they begin at 400 - 70 + 8 = 338 and the object has 51 bytes, which
      // gives 408 - 338 = 70 again.
      const OdUInt64 handleStart = totalBits - handleBits + shift;
      newHandleBits = OdUInt64(w.bytes().size()) * 8 - handleStart;
    }
  }
  catch (const OdError&)
  {
    // Bytes that end too early make the reader throw; to the caller that is the same as bytes that
    // do not fit.
    return false;
  }
  // The same frame that finish() puts around an object: size, handle bits in the later form, the
  // bytes, and a CRC over all of it.
  DwgBitWriter head;
  head.writeMS(static_cast<OdUInt32>(w.bytes().size()));
  if (m_unicode)
    head.writeUMC(newHandleBits);
  out = head.bytes();
  out.insert(out.end(), w.bytes().begin(), w.bytes().end());
  const OdUInt16 crc = dwgCrc16(0xC0C1, out.data(), out.size());
  out.push_back(static_cast<OdUInt8>(crc & 0xFF));
  out.push_back(static_cast<OdUInt8>(crc >> 8));
  return true;
}

namespace {

// Group codes whose values are handles (DXF 320 to 369, 390 to 399, 480
// and 481).
bool isHandleCode(int code)
{
  // Texts with these codes are rewritten by dxfProxy(); a handle code missing here would go into
  // the data as plain text and would not be listed as a reference.
  return (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || code == 480 || code == 481;
}

} // namespace

// A record with no DWG form here (a kind this writer does not store, or one
// whose data does not fit its kind's form, like a shape whose shape file is
// not found) is kept whole: a proxy of the format with the record's groups
// as its data, flagged as DXF data, and its class the kind's fixed type or
// class number, from which a reader rebuilds the record. References to
// records not written become null; the proxy lists the others, so that
// readers keep what it owns and points at.
bool DwgWriter::dxfProxy(const Record& r, int type, std::vector<OdUInt8>& out)
{
  // The type is what a reader rebuilds the record from, so without one there is nothing to write.
  if (type < 0)
    return false;
  std::vector<DwgGroup> groups;
  groups.reserve(r.body.size());
  ObjectOut o;
  for (const DwgGroup& g : r.body)
  {
    // The proxy's data is UTF-8 in every version. Older forms have the values in the drawing's
    // code page and need converting.
    std::string value = m_unicode ? g.value : OdString(g.value, m_codePage).toUtf8();
    if (isHandleCode(g.code))
    {
      // The handle is put into the text again after the check, so a reference to a record left out
      // reads "0" in the data and does not appear in the list.
      const OdUInt64 h = ifWritten(parseHandle(trim(value)));
      value = hexHandle(h);
      // The code's range gives the kind: 360 to 369 hard ownership, 350 to 359 soft ownership, 340
      // to 349 a hard pointer, and the remaining ones soft pointers.
      if (h)
        o.ref(g.code >= 360 && g.code <= 369 ? 3 : g.code >= 350 && g.code <= 359 ? 2
              : g.code >= 340 && g.code <= 349 ? 5 : 4, h);
    }
    groups.push_back({g.code, std::move(value)});
  }
  const std::string data = dwgDxfProxyData(groups);
  ObjectOut head;
  if (r.entity)
    entityCommon(head, r);
  else
    objectCommon(head, r);
  DwgBitWriter& w = head.data;
  w.writeBL(type);
  const long long format = dwgFormatNumber(fileVersion());
  // 2018 files split the number into its low and high halves, each a long of its own.
  if (m_r2018)
  {
    w.writeBL(static_cast<OdInt32>(format & 0xFFFF));
    w.writeBL(static_cast<OdInt32>((format >> 16) & 0xFFFF));
  }
  else
    w.writeBL(static_cast<OdInt32>(format));
  w.writeB(true);                                   // the data is DXF
  w.writeBytes(reinterpret_cast<const OdUInt8*>(data.data()), data.size());
  // The references of the common part must stay in front, so those of the data were collected
  // apart and are added here.
  head.refs.appendBits(o.refs);
  out = finish(head, r.entity ? 498 : 499, r.handle, &r);
  // Counted in the first pass alone, since a record may be written a second time.
  if (!m_filtered)
    ++m_asDxfProxies[r.type];
  return true;
}

// Proxies: an object this system read from a DWG file of the version
// written goes back as it was stored; any other becomes a proxy of the
// format (498 entity, 499 object) with its class, drawing instructions,
// data and references. Stored bytes of another version cannot be carried
// (their layout is the version's): such proxies keep their class, owner
// and drawing instructions, and a note says their data was dropped.
bool DwgWriter::proxy(const Record& r, std::vector<OdUInt8>& out)
{
  // Takes the record apart first; nothing is written for one whose sizes or hex text do not hold.
  const ProxyParts p = proxyParts(r);
  if (!p.valid)
    return false;
  long long classId = p.classId;
  bool withData = true;
  if (!p.className.empty())
  {
    const auto cls = m_classNumbers.find(p.className);
    // The stored object's class is looked up by name, as its number may differ in this file. Fixed
    // types have no class and keep their own number, which is below 500.
    const int type = cls != m_classNumbers.end() ? cls->second
                     : p.classId > 0 && p.classId < 500 ? static_cast<int>(p.classId) : -1;
    const bool sameVersion = p.format == dwgFormatNumber(fileVersion()) && (!m_unicode || p.handleBits != 0);
    // A stored object is made of whole bytes, so its length in bits has to be exactly eight times
    // the bytes.
    if (type >= 0 && sameVersion && p.dataBits == OdUInt64(p.data.size()) * 8 &&
        storedProxy(r, p.data, type, p.handleBits, out))
    {
      // Remembered for link(), which leaves these entities out of the R2000 chains. Other objects
      // have no neighbour links.
      if (r.entity)
        m_storedProxies.insert(r.handle);
      return true;
    }
    if (type < 0)
      return false;
    // From here on the stored object becomes a proxy of the format without its data, under the
    // number just found.
    classId = type;
    withData = false;
  }
  ObjectOut o;
  if (r.entity)
    entityCommon(o, r, p.graphics);
  else
    objectCommon(o, r);
  DwgBitWriter& w = o.data;
  w.writeBL(static_cast<OdInt32>(classId));
  // Data that is carried keeps the number of the version it was made for, as a reader needs that
  // to understand it. Without data the number is the file's own.
  const long long format = withData && p.format >= 0 ? p.format : dwgFormatNumber(fileVersion());
  if (m_r2018)
  {
    w.writeBL(static_cast<OdInt32>(format & 0xFFFF));
    w.writeBL(static_cast<OdInt32>((format >> 16) & 0xFFFF));
  }
  else
    w.writeBL(static_cast<OdInt32>(format));
  w.writeB(withData && p.fromDxf);
  if (withData)
  {
    // Copied bit by bit, since the data need not end at a byte and does not begin at one here.
    DwgBitReader in(reinterpret_cast<const OdUInt8*>(p.data.data()), p.data.size(), fileVersion());
    copyBits(in, w, p.dataBits);
    // The texts go to the string stream where the file has one, else they
    // follow the data.
    DwgBitReader texts(reinterpret_cast<const OdUInt8*>(p.strings.data()), p.strings.size(), fileVersion());
    copyBits(texts, m_unicode ? o.strings : w, p.stringBits);
    // References to records left out stay in the list as null, because the class's own reading
    // goes by their order.
    for (const auto& [code, handle] : p.references)
      o.ref(code == 360 ? 3 : code == 350 ? 2 : code == 340 ? 5 : 4, ifWritten(handle));
  }
  else if (!m_filtered)
    m_proxiesWithoutData[static_cast<int>(p.format)].insert(r.handle);
  out = finish(o, r.entity ? 498 : 499, r.handle, &r);
  return true;
}
