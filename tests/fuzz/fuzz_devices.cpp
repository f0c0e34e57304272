// Any bytes as a small program of device-base calls: the output devices get
// their primitives from drawings of every origin, with coordinates that may be
// NaN, infinite or huge, texts of any characters and empty lists. The first
// byte picks the device, the second the run's switches; every following byte
// starts one call whose arguments come from the bytes after it. The run must
// end cleanly, and what it wrote must be readable: the SVG files well-formed
// XML without "nan" or "inf" in a coordinate, a PDF file complete, the extents
// file valid JSON.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <rapidjson/document.h>

#include "BlockAttributeList.h"
#include "CommonRoutines.h"
#include "DRAWEXTENTS.h"
#include "DRAWPDF.h"
#include "DRAWSIMPLESVG.h"
#include "DRAWSVG.h"
#include "DriverState.h"
#include "FuzzSupport.h"
#include "ProcessState.h"
#include "SvgClassNames.h"

namespace
{

// Some layers exist (one off, one frozen); every other name is unknown.
class FuzzDatabase : public DeviceDatabase
{
public:
  // Answers true for six names with a default state, "Off" and "Frozen" with their flag set. Any
  // other name gives false, with the state already reset, so a caller never sees values left from
  // an earlier lookup. The comparison is case-sensitive: "off" is unknown.
  bool FindLayer(const OdString& name, DeviceLayerState& state) const override
  {
    state = DeviceLayerState();
    const std::string n = name.toUtf8();
    if (n == "Off")
      state.off = true;
    else if (n == "Frozen")
      state.frozen = true;
    else if (n != "0" && n != "Walls" && n != "Text" && n != "Hatch")
      return false;
    return true;
  }
  bool ContinuousLineTypeName(OdString& name) const override
  {
    name = OdString("Continuous");
    return true;
  }
  DevicePoint3 UcsOrigin() const override { return DevicePoint3(); }
  std::vector<DeviceTextStyle> TextStyles() const override { return {}; }
  // Returns a copy, so a device that walks the list is not disturbed when RunProgram appends
  // further entities later.
  std::vector<DeviceEntity> ModelSpaceEntities() const override { return entities; }
  std::vector<DeviceEntity> entities;
};

// Turns the fuzzer's bytes into call arguments, front to back, with one cursor. The bytes are
// borrowed and must outlive the reader. Reading past the end is allowed and gives zeros, so a call
// that was started with the last byte still gets a full set of arguments.
class Input
{
public:
  Input(const std::uint8_t* d, std::size_t n) : data(d), size(n) {}
  bool Empty() const { return at >= size; }
  // Once the input is used up this returns 0 and leaves the cursor alone. The other readers build
  // on it, so at the end Int gives its low bound, Bool gives false and Double gives 0.0.
  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
  // Takes one byte modulo the width of the range, both bounds included. Int(-1, 4) has six values,
  // so byte 8 gives 8 % 6 = 2 and the result 1. The bounds must satisfy low <= high, and one byte
  // can tell at most 256 values apart.
  int Int(int low, int high) { return low + int(Byte() % unsigned(high - low + 1)); }
  bool Bool() { return (Byte() & 1) != 0; }

  // Mostly ordinary values, often the awkward ones, sometimes raw bits.
  double Double()
  {
    // The sixteen entries are indexed directly by the first byte, so the table's length and the
    // limit of 16 below must change together.
    static const double kSpecial[] = {0.0,
                                      -0.0,
                                      std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::max(),
                                      -std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::denorm_min(),
                                      1e300,
                                      -1e300,
                                      1e15,
                                      1e-12,
                                      360.0,
                                      6.283185307179586,
                                      1e9,
                                      2147483648.0};
    const std::uint8_t b = Byte();
    if (b < 16)
      return kSpecial[b];
    // Eight of the 256 lead bytes, 16 to 23, take the next eight bytes as a bit pattern, high byte
    // first. Any double can come out, including NaNs with a payload and denormals. The memcpy
    // reinterprets the bits without breaking the aliasing rules.
    if (b < 24)
    {
      std::uint64_t bits = 0;
      for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | Byte();
      double v;
      std::memcpy(&v, &bits, sizeof v);
      return v;
    }
    // Lead bytes 24 to 255 give steps of 2.5 from -290 to 287.5. Byte 140 gives 0 and byte 144
    // gives 10, so most coordinates are of ordinary size and close enough together to interact.
    return (double(b) - 140.0) * 2.5;
  }
  DrawPoint Point()
  {
    // x is read in a statement of its own because C++ does not fix the order in which function
    // arguments are evaluated. With both reads inside the call, the same input could swap x and y
    // between builds.
    const double x = Double();
    return DrawPoint(x, Double());
  }

  // Raw bytes as UTF-8 (valid or not), or code units of any value.
  OdString Text()
  {
    // The head byte holds the whole layout: the low five bits are the length, 0 to 31, bit 7 picks
    // code units over bytes, and bit 6 picks the variant of either. Head 0xC2 means two code units
    // of three bytes each. The text comes out shorter when the input ends first.
    const std::uint8_t head = Byte();
    const int length = head & 0x1F;
    if (head & 0x80)
    {
      std::wstring w;
      for (int i = 0; i < length && !Empty(); ++i)
      {
        std::uint32_t c = Byte();
        c = (c << 8) | Byte();
        // The third byte supplies the plane, 0 to 16, so values reach 0x10FFFF. Surrogates and
        // zero are not filtered out, which means the devices also get characters that cannot stand
        // in XML as they are.
        if (head & 0x40)
          c |= std::uint32_t(Byte() % 0x11) << 16;
        w.push_back(wchar_t(c));
      }
      return OdString(w);
    }
    std::string s;
    for (int i = 0; i < length && !Empty(); ++i)
      s.push_back(char(Byte()));
    // Both ways take the same bytes: bit 6 sends them through the UTF-8 conversion, otherwise the
    // narrow-string constructor of OdString gets them.
    if (head & 0x40)
      return utf8ToOdString(s);
    return OdString(s);
  }
  // A known layer or line type, or any text.
  OdString Name(const char* const* known, int count)
  {
    // Three quarters of the lead bytes pick a known name, so that most calls get past the name
    // lookup. With count 8, byte 13 picks entry 5. The count must be at least 1 and no larger than
    // the array, as nothing here checks it.
    const std::uint8_t b = Byte();
    if (b < 0xC0)
      return OdString(known[b % count]);
    return Text();
  }

private:
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
};

// Folder for everything a run writes. LLVMFuzzerInitialize sets it once, and the helpers below use
// it without testing for empty, so it has to be set before the first input is run.
std::string scratch;

// Puts process-wide variables back to fixed values before a run. The fuzzer runs many inputs in
// one process, and state carried over from one would make a failure depend on the inputs before
// it, so that the saved input alone would not reproduce it.
void ResetProcess()
{
  lineClasses.clear();
  roomLabels.clear();
  viewportScales.clear();
  linetypeDashTable.clear();
  dashlessLinetypeNames.clear();
  complexLinetypeNames.clear();
  viewportClipPolygons.clear();
  modelSpaceActive = true;
  pdfInputDrawing = false;
  strokeTextActive = false;
  forceContrastColor = false;
  blockAttributeList.Clear();
  lineScaleFactor = 1.0;
  frameRatio = 1.0;
  unicodeFileNames = false;
  cleanMode = true;
  debugMode = true;
  continuousLineType = OdString("CONTINUOUS");
  programFolder = scratch + "/";
}

// Empties the scratch folder but keeps the folder itself. CheckOutput looks at whatever lies
// there, so a file left from an earlier input would be checked as if the current run had written
// it.
void CleanScratch()
{
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(scratch, ec))
    std::filesystem::remove_all(entry.path(), ec);
}

// A file that cannot be opened gives an empty string, the same as an empty file. The three checks
// treat both as nothing to check.
std::string ReadAll(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Looks for "nan" or "inf" anywhere in the value, in any case, so "-inf", "Infinity" and "M 1 nan"
// are all found. Comparing i + 2 with the size, rather than i with size - 2, keeps the unsigned
// arithmetic from wrapping for values shorter than three characters.
bool HasNonFinite(const std::string& value)
{
  for (std::size_t i = 0; i + 2 < value.size(); ++i)
  {
    const char a = char(std::tolower(static_cast<unsigned char>(value[i])));
    const char b = char(std::tolower(static_cast<unsigned char>(value[i + 1])));
    const char c = char(std::tolower(static_cast<unsigned char>(value[i + 2])));
    if ((a == 'n' && b == 'a' && c == 'n') || (a == 'i' && b == 'n' && c == 'f'))
      return true;
  }
  return false;
}

// Attributes that hold numbers only; names and texts of the drawing may hold
// "nan" of their own.
bool IsCoordinateAttribute(const char* name)
{
  // A name belongs here only if its value can never hold free text: an id such as "info" contains
  // "inf" and would stop the run. The match is exact, including case, as in "viewBox".
  static const char* const kNames[] = {"x",      "y",         "x1",      "y1",        "x2",          "y2",
                                       "cx",     "cy",        "r",       "rx",        "ry",          "width",
                                       "height", "d",         "points",  "transform", "viewBox",     "stroke-width",
                                       "font-size", "dx",     "dy",      "stroke-dasharray", "stroke-dashoffset"};
  for (const char* n : kNames)
    if (std::strcmp(n, name) == 0)
      return true;
  return false;
}

// Walks the siblings in a loop and the children by recursion, so the stack depth follows the
// nesting of the document and not its length. A null node is a valid start and ends at once, which
// is how leaves stop the recursion.
void CheckNode(xmlNode* node, const std::string& file)
{
  for (; node != nullptr; node = node->next)
  {
    // Attributes are read from element nodes only, because libxml2 uses other structures or leaves
    // the field unused for the remaining node types.
    if (node->type == XML_ELEMENT_NODE)
    {
      for (xmlAttr* a = node->properties; a != nullptr; a = a->next)
      {
        if (!IsCoordinateAttribute(reinterpret_cast<const char*>(a->name)))
          continue;
        // The returned string is a copy that the caller has to free, and it is null for an
        // attribute with an empty value. The text is therefore copied into a std::string before
        // the release, and null becomes an empty string.
        xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
        const std::string text = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        if (HasNonFinite(text))
        {
          std::fprintf(stderr, "%s: <%s %s=\"%s\">\n", file.c_str(), node->name, a->name, text.c_str());
          std::abort();
        }
      }
    }
    CheckNode(node->children, file);
  }
}

void CheckSvg(const std::filesystem::path& path)
{
  const std::string content = ReadAll(path);
  if (content.empty())
    return; // a refused or removed file is not malformed
  // The flags keep the parser off the network, silence its own messages and lift its built-in
  // limits on depth and text size, so that a large but well-formed file is not reported as broken.
  xmlDocPtr doc = xmlReadMemory(content.data(), int(content.size()), path.c_str(), nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
  if (doc == nullptr)
  {
    // The parser was told to stay silent, so the reason is fetched from its last-error record,
    // which may be null.
    const xmlError* error = xmlGetLastError();
    std::fprintf(stderr, "%s is not well-formed XML: line %d: %s\n%s\n", path.c_str(), error ? error->line : 0,
                 error ? error->message : "?", content.substr(0, 20000).c_str());
    std::abort();
  }
  CheckNode(xmlDocGetRootElement(doc), path.string());
  xmlFreeDoc(doc);
}

void CheckJson(const std::filesystem::path& path)
{
  const std::string content = ReadAll(path);
  if (content.empty())
    return;
  rapidjson::Document doc;
  doc.Parse(content.c_str(), content.size());
  if (doc.HasParseError())
  {
    std::fprintf(stderr, "%s is not valid JSON at %zu:\n%s\n", path.c_str(), doc.GetErrorOffset(),
                 content.substr(0, 4000).c_str());
    std::abort();
  }
}

// A PDF file that was written at all is whole: the header in front and the
// end-of-file marker after the cross-reference table.
void CheckPdf(const std::filesystem::path& path)
{
  const std::string content = ReadAll(path);
  if (content.empty())
    return;
  // The last marker counts, since the same characters may also occur earlier in the file. The
  // distance from its start to the end of the file may be 8 at most: five characters of marker and
  // up to three more, enough for a line end such as CR LF.
  const size_t end = content.rfind("%%EOF");
  if (content.compare(0, 5, "%PDF-") != 0 || end == std::string::npos || content.size() - end > 8 ||
      content.find("startxref") == std::string::npos)
  {
    std::fprintf(stderr, "%s is not a complete PDF file (%zu bytes)\n", path.c_str(), content.size());
    std::abort();
  }
}

// The device number has the same meaning as in MakeDevice, and both must be changed together.
// Files with another extension than the device's own are passed over, and subfolders are searched
// too.
void CheckOutput(int device)
{
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch, ec))
  {
    if (!entry.is_regular_file(ec))
      continue;
    const std::string ext = entry.path().extension().string();
    if ((device == 0 || device == 1) && ext == ".svg")
      CheckSvg(entry.path());
    else if (device == 2 && ext == ".pdf")
      CheckPdf(entry.path());
    else if (device == 3 && ext == ".extents")
      CheckJson(entry.path());
  }
}

// The caller owns the new device. Kinds 0 to 2 are named and every other value gives the extents
// device; the caller passes 0 to 3.
TRANS_BASE2* MakeDevice(int kind)
{
  switch (kind)
  {
  case 0:
    return new DRAWSVG;
  case 1:
    return new DRAWSIMPLESVG;
  case 2:
    return new DRAWPDF;
  default:
    return new DRAWEXTENTS;
  }
}

// The order matters: a call that passes a count of 1 can pick "0" only. FuzzDatabase knows the
// first six names, while the last two make its lookup fail. The counts are written as plain
// numbers at the calls and must follow the array lengths.
const char* const kLayers[] = {"0", "Walls", "Text", "Hatch", "Off", "Frozen", "NODE_1", "Unknown"};
const char* const kLineTypes[] = {"CONTINUOUS", "DASHED", "DOT", "HIDDEN"};

// Each round takes one opcode byte and then the arguments of that call, so the calls come in any
// order, including a group ended before one was begun. The database is the one the process-wide
// pointer refers to, so entities added here are visible to the device at once.
void RunProgram(TRANS_BASE2& d, Input& in, FuzzDatabase& database)
{
  int steps = 0;
  // At most 399 calls are made, which bounds the time of a run however long the input is.
  while (!in.Empty() && ++steps < 400)
  {
    const std::uint8_t op = in.Byte();
    switch (op % 33)
    {
    case 0:
      d.ResetViewState();
      break;
    case 1:
      d.DefineView(in.Name(kLayers, 1), in.Int(0, 3));
      break;
    case 2:
    {
      const double w = in.Double();
      d.SetOutputSize(w, in.Double());
      break;
    }
    case 3:
      d.SetLayerName(in.Name(kLayers, 8));
      break;
    case 4:
      d.SetColor(in.Int(-2, 260));
      break;
    case 5:
    {
      const int r = in.Byte(), g = in.Byte();
      d.SetRGBColor(r, g, in.Byte());
      break;
    }
    case 6:
    {
      // Arguments are read into locals in a fixed order and only the last read stays inside the
      // call. Changing the order of these reads changes the meaning of every saved input.
      const DrawPoint a = in.Point(), b = in.Point();
      const OdString lt = in.Name(kLineTypes, 4);
      const double scale = in.Double();
      const bool cont = in.Bool();
      const int weighted = in.Int(0, 1);
      d.DrawLine(a, b, lt, scale, cont, weighted, in.Double());
      break;
    }
    case 7:
    case 8:
    {
      std::vector<DrawPoint> points(std::size_t(in.Int(0, 12)));
      for (DrawPoint& p : points)
        p = in.Point();
      // Repeating the first point closes the outline explicitly. With an empty list there is no
      // first point to repeat, and the device gets the empty list as it is.
      if (in.Bool() && !points.empty())
        points.push_back(points.front());
      // Opcode 8 is always filled and then reads no byte for the choice; opcode 7 lets the next
      // byte decide.
      const bool filled = op % 33 == 8 || in.Bool();
      const int hatchLoop = in.Int(0, 3);
      const OdString lt = in.Name(kLineTypes, 4);
      const bool cont = in.Bool();
      const double scale = in.Double();
      const double weight = in.Double();
      d.DrawPolyline(points, filled, hatchLoop, lt, cont, scale, weight, in.Int(0, 1));
      break;
    }
    case 9:
    {
      const DrawPoint c = in.Point();
      const double r = in.Double(), a0 = in.Double(), a1 = in.Double();
      const OdString lt = in.Name(kLineTypes, 4);
      d.DrawArc(c, r, a0, a1, lt, in.Double(), in.Bool(), in.Int(0, 1), in.Double());
      break;
    }
    case 10:
    {
      const bool filled = in.Bool();
      const OdString lt = in.Name(kLineTypes, 4);
      const bool cont = in.Bool();
      const int weighted = in.Int(0, 1);
      const DrawPoint c = in.Point();
      const double r = in.Double();
      const double scale = in.Double();
      d.DrawCircle(filled, lt, cont, weighted, c, r, scale, in.Double());
      break;
    }
    case 11:
    {
      const OdString lt = in.Name(kLineTypes, 4);
      const bool cont = in.Bool();
      const int weighted = in.Int(0, 1);
      const DrawPoint c = in.Point();
      const double a = in.Double(), b = in.Double(), p0 = in.Double(), p1 = in.Double(), rot = in.Double();
      const double scale = in.Double();
      d.DrawEllipse(lt, cont, weighted, c, a, b, p0, p1, rot, scale, in.Double());
      break;
    }
    case 12:
    case 13:
    {
      TextDescription t;
      t.position = in.Point();
      if (in.Bool())
        t.secondPoint = in.Point();
      t.text = in.Text();
      t.rotation = in.Double();
      // The plain factor 1.0 consumes just the choosing byte. Half of the choices leave it plain,
      // so that odd factors do not spoil every text.
      t.widthFactor = in.Bool() ? in.Double() : 1.0;
      t.heightFactor = in.Bool() ? in.Double() : 1.0;
      t.fontName = in.Bool() ? std::string("DejaVu Sans") : in.Text().toUtf8();
      t.fontStyle = in.Bool() ? std::string() : in.Text().toUtf8();
      t.height = in.Double();
      t.bold = in.Bool();
      t.italic = in.Bool();
      t.decoration = in.Byte();
      t.marker = in.Bool();
      d.AddText(t);
      break;
    }
    case 14:
      d.BeginGroup(in.Text());
      break;
    case 15:
      d.EndGroup(in.Text());
      break;
    case 16:
    {
      const OdString url = in.Text();
      const OdString name = in.Text();
      d.SetHyperlink(url, name, in.Int(0, 3));
      break;
    }
    case 17:
      d.ClearHyperlink();
      break;
    case 18:
      d.SaveViewSettings(in.Bool() ? OdString() : in.Text());
      break;
    case 19:
    {
      const double x0 = in.Double(), y0 = in.Double(), x1 = in.Double();
      d.SetViewFrame(x0, y0, x1, in.Double());
      break;
    }
    case 20:
      d.FitAndOutputDrawing(in.Bool());
      break;
    case 21:
      d.ClearDrawing();
      break;
    case 22:
      if (in.Bool())
        d.SetEntityHandle(std::uint64_t(in.Byte()) << in.Int(0, 56));
      else
        d.SetEntityHandle(in.Text().toUtf8());
      break;
    case 23:
    {
      static const char* const kClasses[] = {"AcDbLine", "AcDbViewport", "AcDbHatch", "AcDbText", "AcDbMText"};
      d.SetEntityClass(in.Bool() ? std::string(kClasses[in.Int(0, 4)]) : in.Text().toUtf8());
      break;
    }
    case 24:
    {
      const OdString tag = in.Text();
      d.SetAttributeTag(tag, in.Bool());
      break;
    }
    case 25:
      d.ClearAttributeTag();
      break;
    case 26:
    {
      const double x = in.Double();
      d.AddPoint(x, in.Double());
      break;
    }
    case 27:
    {
      const int number = in.Int(-1, 4);
      const double scale = in.Double();
      const double x0 = in.Double(), y0 = in.Double(), x1 = in.Double();
      d.AddViewport(number, scale, x0, y0, x1, in.Double());
      break;
    }
    case 28:
      d.SelectViewport(in.Int(-1, 4));
      break;
    case 29:
    {
      DrawRoomLabel label;
      label.text = in.Text();
      label.point = in.Point();
      label.secondPoint = in.Point();
      d.AddRoomLabel(label);
      break;
    }
    case 30:
    {
      DeviceEntity e;
      e.kind = DeviceEntityKind(in.Int(0, 6));
      // Just one byte value in 256 marks the entity as erased, so nearly all entities stay in
      // play.
      e.erased = in.Byte() == 0xFF;
      e.hasExtents = in.Bool();
      // Reads inside braces are evaluated from left to right by the language, unlike those in a
      // function call, so x, y and z need no locals.
      e.minimum = DevicePoint3{in.Double(), in.Double(), in.Double()};
      e.maximum = DevicePoint3{in.Double(), in.Double(), in.Double()};
      e.contents = in.Text();
      for (int i = in.Int(0, 4); i > 0; --i)
        e.boundingPoints.push_back(DevicePoint3{in.Double(), in.Double(), 0.0});
      e.centre = DevicePoint3{in.Double(), in.Double(), 0.0};
      e.radius = in.Double();
      for (int i = in.Int(0, 6); i > 0; --i)
        e.vertices.push_back(DevicePoint3{in.Double(), in.Double(), 0.0});
      e.closed = in.Bool();
      // The list is capped at 32 because the device gets a copy of it at each request. The
      // entity's bytes are consumed even when it is dropped, so the calls that follow are read the
      // same way.
      if (database.entities.size() < 32)
        database.entities.push_back(e);
      break;
    }
    case 32:
    {
      // A raster the drawing names but the disk does not hold.
      std::vector<DrawPoint> clip(std::size_t(in.Int(0, 5)));
      for (DrawPoint& p : clip)
        p = in.Point();
      const std::uint64_t w = in.Byte(), h = in.Byte();
      const double x0 = in.Double(), y0 = in.Double(), x1 = in.Double(), y1 = in.Double();
      d.AddImage(scratch + "/missing.png", w, h, clip, 0, x0, y0, x1, y1, in.Double());
      break;
    }
    // Of the values 0 to 32 only 31 has no case of its own, so it alone arrives here. A new case
    // for 31 would take these two calls out of the program.
    default:
      if (in.Bool())
        d.RaiseSkippedHatches();
      else
        d.LowerSkippedHatches();
      break;
    }
  }
}

} // namespace

// Fontconfig 2.14 loses a few hundred bytes while it parses its configuration
// on first use, inside the library and once per process (the font lookup of
// the device base releases what it asks for and calls FcFini at exit). Only
// that library is ignored by the leak checker.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\n";
}

// Runs once per process, before the first input. Any failure to get a folder ends the process,
// since every later step writes there.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  silenceStandardOutput();
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "vt_fuzz_devices_XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so it needs the writable buffer of the string,
  // and the name is final only after the call.
  if (ec || ::mkdtemp(&pattern[0]) == nullptr)
  {
    std::perror("mkdtemp");
    std::abort();
  }
  scratch = pattern;
  // Every fuzzing process (and every job of -fork) has a folder of its own;
  // it goes when the process ends normally.
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  });
  xmlInitParser();
  return 0;
}

// Order matters here: the folder and the globals are reset first, then the database is published,
// then the device lives and dies in an inner block, and the output is checked last. Two bytes are
// the minimum, for the device and the switches.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 2)
    return 0;
  CleanScratch();
  ResetProcess();
  resetProcessState();
  // Set again after resetProcessState, so the run starts with true whatever that call leaves in
  // it.
  cleanMode = true;
  Input in(data, size);
  const int kind = in.Byte() % 4;
  const std::uint8_t flags = in.Byte();

  auto database = std::make_shared<FuzzDatabase>();
  drawingDatabase = database;
  {
    // The inner block destroys the device before the database pointer is released, so the database
    // is still there while the destructor runs, and the files are checked only once the device is
    // gone.
    std::unique_ptr<TRANS_BASE2> device(MakeDevice(kind));
    currentOutputDevice = device.get();
    device->SetDefaultFont(OdAnsiString("DejaVu Sans"));
    device->SetUnifiedOutput((flags & 1) != 0);
    if (flags & 2)
      device->SetDoTooltips();
    if (flags & 4)
      device->SetUniqueIds();
    // Bits 0 to 5 are single switches and bits 6 and 7 together form a colour mode from 0 to 3.
    // Flags 0xC9, for example, turn on unified output and point output with colour mode 3.
    device->SetPointOutput((flags >> 3) & 1);
    device->SetGroupBlocks((flags & 0x10) != 0);
    device->SetExportBlockAttributes((flags & 0x20) != 0);
    device->SetColorMode((flags >> 6) & 3);
    OdString name((scratch + "/fuzz.dwg").c_str());
    // The name goes through the device before it is set, because CheckOutput selects files by
    // extension.
    device->GetDefaultExtension(name);
    device->SetOutputFileName(name);
    // Any result but 0 skips the whole program, and no closing calls are made for an output that
    // did not begin.
    if (device->BeginOutput() == 0)
    {
      // A named view and a plain output size are in place before the first byte is interpreted, so
      // even a short input draws into a usable view.
      device->ResetViewState();
      device->DefineView(OdString("Model"), 1);
      device->SetOutputSize(1000.0, 800.0);
      RunProgram(*device, in, *database);
      // The closing calls are made for every program, so an input with no opcodes still goes
      // through a complete output.
      device->SaveViewSettings(OdString());
      device->FitAndOutputDrawing(false);
      device->ClearDrawing();
      device->EndOutput();
    }
    // Cleared while the device still exists, so the global never points to a destroyed object.
    currentOutputDevice = nullptr;
  }
  drawingDatabase.reset();
  CheckOutput(kind);
  return 0;
}
