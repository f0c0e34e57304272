/*
 * Turns the shapes an importer reports into entities of a database. A method that draws checks its
 * numbers, builds an entity and hands it to append, which puts it in model space, or in the open
 * block between beginBlock and endBlock, and resolves layer, line type, color and weight from the
 * style. Layers, line types and text styles are looked up by cleaned name and made on first use.
 * Points drawn gather in m_extents, which reaches the database only when finish is called. Image
 * bytes go to files in a folder the whole process shares, and the image definitions name them by
 * path.
 */
#include "OdImportDatabaseSink.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include "OdDbBlockTableRecord.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

RX_DEFINE_BUILTIN_MEMBERS(OdImportDatabaseSink, OdImportSink, nullptr)

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Refuses NaN as well as both infinities. The drawing methods test their points with this before
// they make an entity, so a call refused for bad input leaves the database as it was.
bool finite(const OdGePoint2d& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y);
}

bool finite(const OdGeVector2d& v)
{
  return std::isfinite(v.x) && std::isfinite(v.y);
}

// Texts and names should be UTF-8; bytes that are not well-formed UTF-8
// are read as Windows-1252, as older files write them.
OdString textOf(const std::string& bytes)
{
  return OdString(bytes.c_str(), static_cast<int>(std::min<std::size_t>(bytes.size(), 0x7FFFFFFF)), CP_UNDEFINED);
}

OdGePoint3d at(const OdGePoint2d& p)
{
  return OdGePoint3d(p.x, p.y, 0.0);
}

OdCmEntityColor colorOf(const OdImportColor& c)
{
  switch (c.kind)
  {
  case OdImportColor::kIndex:
  {
    OdCmEntityColor color(OdCmEntityColor::kByACI);
    // Index 0 is "by block" in a drawing; a file's colour 0 is black/white.
    color.setColorIndex(c.index == 0 ? 7 : c.index);
    return color;
  }
  case OdImportColor::kRgb: return OdCmEntityColor(c.red, c.green, c.blue);
  default: return OdCmEntityColor(OdCmEntityColor::kByLayer);
  }
}

template <class T>
OdSmartPtr<T> openForWrite(const OdDbObjectId& id)
{
  return OdSmartPtr<T>(T::cast(id.safeOpenObject(OdDb::kForWrite).get()));
}

// The folder of the image files imports write: private to this process
// (made by mkdtemp, readable by its owner only) and removed with its
// contents when the process ends. Drawings name the files by their paths.
class ImageFolder
{
public:
  static ImageFolder& instance()
  {
    static ImageFolder folder;
    return folder;
  }

  // Writes the bytes as a new file; its path, or empty when it cannot be
  // written.
  std::string write(const std::string& stem, const char* extension, const std::vector<OdUInt8>& bytes)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The folder is made at the first write. A failed mkdtemp sets m_failed, so later writes
    // return an empty path without another attempt.
    if (m_dir.empty() && !m_failed)
    {
      std::error_code ec;
      std::string pattern = (std::filesystem::temp_directory_path(ec) / "vt2020-images-XXXXXX").string();
      if (ec)
        pattern = "/tmp/vt2020-images-XXXXXX";
      // mkdtemp replaces the X characters in place, so it needs a writable copy that ends in a
      // zero byte; the chosen name is read back from it.
      std::vector<char> buffer(pattern.begin(), pattern.end());
      buffer.push_back('\0');
      if (::mkdtemp(buffer.data()))
        m_dir = buffer.data();
      else
        m_failed = true;
    }
    if (m_dir.empty())
      return std::string();
    // The count belongs to the folder, not to a drawing: two drawings may both ask for the stem
    // IMPORTED_IMAGE_1 and get IMPORTED_IMAGE_1_1.png and IMPORTED_IMAGE_1_2.png. discardFiles
    // does not reset it.
    const std::string path = m_dir + "/" + stem + "_" + std::to_string(++m_count) + "." + extension;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
      return std::string();
    std::size_t done = 0;
    // write may take fewer bytes than asked for, so the loop goes on from where it stopped. An
    // error or a count of zero leaves done short of the size, which the test below turns into
    // failure.
    while (done < bytes.size())
    {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0)
        break;
      done += static_cast<std::size_t>(n);
    }
    // close stands first so that the descriptor is released even when bytes are missing, and
    // because some write errors are reported only there.
    const bool ok = ::close(fd) == 0 && done == bytes.size();
    if (!ok)
    {
      ::unlink(path.c_str());
      return std::string();
    }
    return path;
  }

  // Removes the files written so far; the folder stays for later ones.
  void discardFiles()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_dir.empty())
      return;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(m_dir, ec), end; !ec && it != end; it.increment(ec))
    {
      std::error_code ignored;
      std::filesystem::remove(it->path(), ignored);
    }
  }

  ~ImageFolder()
  {
    if (!m_dir.empty())
    {
      std::error_code ignored;
      std::filesystem::remove_all(m_dir, ignored);
    }
  }

private:
  ImageFolder() = default;
  std::mutex m_mutex;
  std::string m_dir;
  bool m_failed = false;
  std::size_t m_count = 0;
};

void appendBigEndian(std::vector<OdUInt8>& out, OdUInt32 v)
{
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<OdUInt8>(v >> shift));
}

// The length counts the data alone, while the checksum runs over type and data; start is therefore
// taken after the length. type must point to at least four characters.
void appendChunk(std::vector<OdUInt8>& out, const char* type, const std::vector<OdUInt8>& data)
{
  appendBigEndian(out, static_cast<OdUInt32>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
  appendBigEndian(out, static_cast<OdUInt32>(crc));
}

// An RGBA image as PNG bytes (8 bits a channel, rows unfiltered); empty
// when the pixels do not match the size.
std::vector<OdUInt8> pngOf(const OdImportImage& image)
{
  const std::size_t row = std::size_t(image.width) * 4;
  // rgba must hold exactly four bytes a pixel: a 2 x 3 image needs 24. The row copies below rely
  // on this test, having none of their own.
  if (image.width == 0 || image.height == 0 || image.rgba.size() != row * image.height)
    return {};
  std::vector<OdUInt8> raw;
  raw.reserve((row + 1) * image.height);
  for (std::size_t y = 0; y < image.height; ++y)
  {
    raw.push_back(0); // no filter
    raw.insert(raw.end(), image.rgba.begin() + std::ptrdiff_t(y * row), image.rgba.begin() + std::ptrdiff_t((y + 1) * row));
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<OdUInt8> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
    return {};
  packed.resize(packedSize);
  std::vector<OdUInt8> header;
  appendBigEndian(header, image.width);
  appendBigEndian(header, image.height);
  header.insert(header.end(), {8, 6, 0, 0, 0}); // depth 8, RGBA, deflate, no filter, no interlace
  std::vector<OdUInt8> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  appendChunk(png, "IHDR", header);
  appendChunk(png, "IDAT", packed);
  appendChunk(png, "IEND", {});
  return png;
}

// The point of a bulged segment halfway along its arc, for the extents.
void growBulge(OdGeExtents3d& e, const OdGePoint2d& a, const OdGePoint2d& b, double bulge)
{
  if (bulge == 0.0 || !std::isfinite(bulge))
    return;
  const OdGePoint2d mid((a.x + b.x) / 2, (a.y + b.y) / 2);
  const double dx = b.x - a.x, dy = b.y - a.y;
  // The bulge is the arc's height over half the chord, positive when the arc runs counterclockwise
  // and so lies to the right of a to b. From (0,0) to (10,0) with bulge 1 the height is 5 and the
  // point added is (5,-5).
  const double sagitta = bulge * std::hypot(dx, dy) / 2;
  const double len = std::hypot(dx, dy);
  if (len <= 0.0)
    return;
  e.addPoint(OdGePoint3d(mid.x + dy / len * sagitta, mid.y - dx / len * sagitta, 0.0));
}
} // namespace

OdSmartPtr<OdImportDatabaseSink> OdImportDatabaseSink::createObject(OdDbDatabase* pDb)
{
  if (!pDb)
    throw OdError(eNullObjectPointer);
  // The new object already counts one reference; attaching adopts it instead of adding a second,
  // which would keep the sink alive for good.
  OdSmartPtr<OdImportDatabaseSink> pSink(
    static_cast<OdImportDatabaseSink*>(new OdRxObjectImpl<OdImportDatabaseSink>), kOdRxAttach);
  pSink->m_pDb = pDb;
  return pSink;
}

// Cleans a name byte by byte. The bytes of a multibyte UTF-8 character are all above 0x7F, so none
// is mistaken for a forbidden one. " A/B " gives "A_B"; an empty or all-blank name gives an empty
// string, which callers take as no name.
OdString OdImportDatabaseSink::symbolName(const std::string& utf8)
{
  std::string clean;
  clean.reserve(utf8.size());
  for (char ch : utf8)
  {
    const unsigned char c = static_cast<unsigned char>(ch);
    // The characters symbol names may not hold, and control characters.
    const bool bad = c < 0x20 || std::string("<>/\\\":;?*|=`,").find(ch) != std::string::npos;
    clean += bad ? '_' : ch;
  }
  // Leading and trailing blanks do not survive a drawing file.
  const std::size_t first = clean.find_first_not_of(' ');
  if (first == std::string::npos)
    return OdString();
  clean = clean.substr(first, clean.find_last_not_of(' ') - first + 1);
  if (clean.size() > 255)
    clean.resize(255);
  return textOf(clean);
}

// Picks the nearest weight in the table, in hundredths of a millimetre. 0.27 mm is 27, which is 2
// from 25 and 3 from 30, so it becomes 25; anything above the table becomes 211. Negative, NaN and
// infinite widths get the default.
OdDb::LineWeight OdImportDatabaseSink::lineWeightOf(double widthMm)
{
  static const int kWeights[] = {0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60,
                                 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  if (!(widthMm >= 0.0) || !std::isfinite(widthMm))
    return OdDb::kLnWtByLwDefault;
  const double hundredths = widthMm * 100.0;
  int best = kWeights[0];
  for (int w : kWeights)
    if (std::fabs(w - hundredths) < std::fabs(best - hundredths))
      best = w;
  return static_cast<OdDb::LineWeight>(best);
}

// Names that clean to the same text share a layer, as A/B and A_B do. A layer already in the
// drawing is returned unchanged.
OdDbObjectId OdImportDatabaseSink::layerFor(const std::string& name)
{
  const OdString layerName = symbolName(name);
  if (layerName.isEmpty())
    return m_pDb->getLayerZeroId();
  OdSmartPtr<OdDbSymbolTable> pTable = openForWrite<OdDbSymbolTable>(m_pDb->getLayerTableId());
  OdDbObjectId id = pTable->getAt(layerName);
  if (!id.isNull())
    return id;
  OdSmartPtr<OdDbLayerTableRecord> pLayer = OdDbLayerTableRecord::createObject();
  pLayer->setName(layerName);
  return pTable->add(pLayer.get());
}

// A null id means that the style names no line type; append then leaves the entity's own setting
// alone.
OdDbObjectId OdImportDatabaseSink::linetypeFor(const std::string& pattern)
{
  const OdString name = symbolName(pattern);
  if (name.isEmpty())
    return OdDbObjectId();
  OdSmartPtr<OdDbSymbolTable> pTable = openForWrite<OdDbSymbolTable>(m_pDb->getLinetypeTableId());
  OdDbObjectId id = pTable->getAt(name);
  if (!id.isNull())
    return id;
  // A line type the file names but does not define: dashes in millimetres
  // of paper.
  OdSmartPtr<OdDbLinetypeTableRecord> pType = OdDbLinetypeTableRecord::createObject();
  pType->setName(name);
  pType->setComments(L"__ __ __ __");
  pType->setNumDashes(2);
  pType->setDashLengthAt(0, 3.0);
  pType->setDashLengthAt(1, -1.5);
  // The pattern length is the sum of the dashes without their signs, 3.0 + 1.5; a negative dash is
  // a gap. A change to a dash must be carried over here.
  pType->setPatternLength(4.5);
  return pTable->add(pType.get());
}

// Bold and italic are part of the style's name, so one typeface can have four styles, from Arial
// to Arial Bold Italic. A style of that name already in the drawing is used as it stands. The
// source is copied because the subset tag is cut from the font name: ABCDEF+Arial becomes Arial.
OdDbObjectId OdImportDatabaseSink::textStyleFor(const OdImportText& source)
{
  OdImportText text = source;
  // A font embedded as a subset carries a tag of six capitals and "+"
  // before its name; the typeface is the name after it.
  if (text.fontName.size() > 7 && text.fontName[6] == '+' &&
      std::all_of(text.fontName.begin(), text.fontName.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
    text.fontName.erase(0, 7);
  if (text.fontName.empty())
    return m_pDb->getTextStyleStandardId();
  std::string key = text.fontName;
  if (text.bold)
    key += " Bold";
  if (text.italic)
    key += " Italic";
  const OdString name = symbolName(key);
  if (name.isEmpty())
    return m_pDb->getTextStyleStandardId();
  OdSmartPtr<OdDbSymbolTable> pTable = openForWrite<OdDbSymbolTable>(m_pDb->getTextStyleTableId());
  OdDbObjectId id = pTable->getAt(name);
  if (!id.isNull())
    return id;
  OdSmartPtr<OdDbTextStyleTableRecord> pStyle = OdDbTextStyleTableRecord::createObject();
  pStyle->setName(name);
  pStyle->setFileName(textOf(text.fontName));
  const OdDbObjectId id2 = pTable->add(pStyle.get());
  // A font named by its family (not a font file) is a TrueType typeface:
  // drawings keep it, with its bold and italic flags, in the style's
  // extended data.
  std::string lower = text.fontName;
  for (char& ch : lower)
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const bool isFile = [&] {
    // The length test comes first because size() - 4 is unsigned and would wrap for a shorter
    // name.
    for (const char* ext : {".ttf", ".ttc", ".otf", ".shx", ".pfb"})
      if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ext) == 0)
        return true;
    return false;
  }();
  if (!isFile)
  {
    OdDbDxfGroups xdata;
    xdata.append(1001, std::string_view("ACAD"));
    xdata.append(1000, std::string_view(OdImportDatabaseSink::symbolName(text.fontName).isEmpty()
                                          ? std::string("Arial")
                                          : text.fontName));
    xdata.append(1071, OdInt64((text.bold ? 0x2000000 : 0) | (text.italic ? 0x1000000 : 0)));
    pStyle->setXData(xdata);
  }
  return id2;
}

// Drops points that are not finite, so that they cannot spoil the extents. Callers can therefore
// pass computed corners, such as addText's, untested.
void OdImportDatabaseSink::grow(const OdGePoint2d& p)
{
  if (finite(p))
    m_extents.addPoint(at(p));
}

// The shared last step of the drawing methods. The entity joins its owner before its layer, line
// type and color are set, and callers set a text's style or a reference's block only after this
// returns; keep that order.
void OdImportDatabaseSink::append(OdDbEntity* pEntity, const OdImportStyle& style)
{
  const OdDbObjectId owner = m_owner.isNull() ? m_pDb->getModelSpaceId() : m_owner;
  OdSmartPtr<OdDbBlockTableRecord> pOwner = openForWrite<OdDbBlockTableRecord>(owner);
  const OdDbObjectId layer = layerFor(style.layer);
  const OdDbObjectId linetype = linetypeFor(style.linePattern);
  pOwner->appendOdDbEntity(pEntity);
  pEntity->setLayer(layer);
  if (!linetype.isNull())
    pEntity->setLinetype(linetype);
  pEntity->setColor(colorOf(style.color));
  if (style.lineWeightMm >= 0.0)
    pEntity->setLineWeight(lineWeightOf(style.lineWeightMm));
  ++m_entities;
}

void OdImportDatabaseSink::setLayoutSize(double widthMm, double heightMm)
{
  if (!(widthMm > 0.0) || !(heightMm > 0.0) || !std::isfinite(widthMm) || !std::isfinite(heightMm))
    return;
  m_pDb->setHeaderPoint("$LIMMIN", OdGePoint3d(0, 0, 0), true);
  m_pDb->setHeaderPoint("$LIMMAX", OdGePoint3d(widthMm, heightMm, 0), true);
  m_pDb->setHeaderPoint("$PLIMMIN", OdGePoint3d(0, 0, 0), true);
  m_pDb->setHeaderPoint("$PLIMMAX", OdGePoint3d(widthMm, heightMm, 0), true);
}

void OdImportDatabaseSink::addLayer(const std::string& name, bool visible, const OdImportColor& color)
{
  const OdDbObjectId id = layerFor(name);
  // A blank name comes back as layer 0, which also holds everything drawn without a layer; its
  // visibility and color are left alone.
  if (id == m_pDb->getLayerZeroId())
    return;
  OdSmartPtr<OdDbLayerTableRecord> pLayer = openForWrite<OdDbLayerTableRecord>(id);
  pLayer->setIsOff(!visible);
  if (color.kind != OdImportColor::kByLayer)
    pLayer->setColor(colorOf(color));
}

void OdImportDatabaseSink::addView(const std::string& name, const OdGePoint2d& lowerLeft,
                                   const OdGePoint2d& upperRight)
{
  const OdString viewName = symbolName(name);
  if (viewName.isEmpty() || !finite(lowerLeft) || !finite(upperRight))
    return;
  OdSmartPtr<OdDbSymbolTable> pTable = openForWrite<OdDbSymbolTable>(m_pDb->getViewTableId());
  if (!pTable->getAt(viewName).isNull())
    return;
  OdSmartPtr<OdDbViewTableRecord> pView = OdDbViewTableRecord::createObject();
  pView->setName(viewName);
  OdDbDxfGroups& g = pView->dxfGroupsForWrite();
  // Size and center from the corners: (0,0) and (200,100) give height 100, center (100,50) and
  // width 200. The absolute values keep the size positive when the corners come swapped.
  g.append(40, std::fabs(upperRight.y - lowerLeft.y));
  g.append(10, (lowerLeft.x + upperRight.x) / 2);
  g.append(20, (lowerLeft.y + upperRight.y) / 2);
  g.append(41, std::fabs(upperRight.x - lowerLeft.x));
  g.appendPoint(11, OdGePoint3d(0, 0, 1));
  g.appendPoint(12, OdGePoint3d(0, 0, 0));
  pTable->add(pView.get());
}

void OdImportDatabaseSink::addLine(const OdImportStyle& style, const OdGePoint2d& start, const OdGePoint2d& end)
{
  if (!finite(start) || !finite(end))
    return;
  OdDbLinePtr pLine = OdDbLine::createObject();
  pLine->setStartPoint(at(start));
  pLine->setEndPoint(at(end));
  append(pLine.get(), style);
  grow(start);
  grow(end);
}

void OdImportDatabaseSink::addPolyline(const OdImportStyle& style, const OdImportPolyline& polyline)
{
  // Pointers into the caller's vertices, which outlive the call. Vertices without a finite point
  // are dropped, so the count in group 90 must be that of kept.
  std::vector<const OdImportVertex*> kept;
  kept.reserve(polyline.vertices.size());
  bool widths = false;
  for (const OdImportVertex& v : polyline.vertices)
    if (finite(v.point))
    {
      kept.push_back(&v);
      widths = widths || v.startWidth != 0.0 || v.endWidth != 0.0;
    }
  if (kept.size() < 2)
    return;
  OdDbPolylinePtr pPoly = OdDbPolyline::createObject();
  // The body in file order, written at once: a vertex at a time would
  // rewrite it for every vertex.
  OdDbDxfGroups& g = pPoly->dxfGroupsForWrite();
  g.append(100, std::string_view("AcDbPolyline"));
  g.append(90, OdInt64(kept.size()));
  g.append(70, polyline.closed ? 1 : 0);
  for (std::size_t i = 0; i < kept.size(); ++i)
  {
    const OdImportVertex& v = *kept[i];
    g.append(10, v.point.x);
    g.append(20, v.point.y);
    if (widths)
    {
      g.append(40, std::isfinite(v.startWidth) ? std::max(0.0, v.startWidth) : 0.0);
      g.append(41, std::isfinite(v.endWidth) ? std::max(0.0, v.endWidth) : 0.0);
    }
    const double bulge = std::isfinite(v.bulge) ? v.bulge : 0.0;
    if (bulge != 0.0)
      g.append(42, bulge);
    grow(v.point);
    // A bulge belongs to the segment that leaves its vertex. The last vertex has such a segment
    // only in a closed polyline, where the remainder leads back to the first: with three vertices,
    // (2 + 1) % 3 = 0.
    if (i + 1 < kept.size() || polyline.closed)
      growBulge(m_extents, v.point, kept[(i + 1) % kept.size()]->point, bulge);
  }
  append(pPoly.get(), style);
}

void OdImportDatabaseSink::addArc(const OdImportStyle& style, const OdGePoint2d& center, double radius,
                                  double startAngle, double endAngle)
{
  if (!finite(center) || !(radius > 0.0) || !std::isfinite(radius) || !std::isfinite(startAngle) ||
      !std::isfinite(endAngle))
    return;
  OdDbArcPtr pArc = OdDbArc::createObject();
  pArc->setCenter(at(center));
  pArc->setRadius(radius);
  pArc->setStartAngle(startAngle);
  pArc->setEndAngle(endAngle);
  append(pArc.get(), style);
  // The whole circle bounds the arc; extents need not be tight.
  grow(OdGePoint2d(center.x - radius, center.y - radius));
  grow(OdGePoint2d(center.x + radius, center.y + radius));
}

void OdImportDatabaseSink::addCircle(const OdImportStyle& style, const OdGePoint2d& center, double radius)
{
  if (!finite(center) || !(radius > 0.0) || !std::isfinite(radius))
    return;
  OdDbCirclePtr pCircle = OdDbCircle::createObject();
  pCircle->setCenter(at(center));
  pCircle->setRadius(radius);
  append(pCircle.get(), style);
  grow(OdGePoint2d(center.x - radius, center.y - radius));
  grow(OdGePoint2d(center.x + radius, center.y + radius));
}

void OdImportDatabaseSink::addEllipse(const OdImportStyle& style, const OdGePoint2d& center,
                                      const OdGeVector2d& majorAxis, double radiusRatio, double startParam,
                                      double endParam)
{
  if (!finite(center) || !finite(majorAxis) || !std::isfinite(radiusRatio) || !(radiusRatio > 0.0) ||
      !std::isfinite(startParam) || !std::isfinite(endParam) || majorAxis.length() <= 0.0)
    return;
  OdGeVector2d major = majorAxis;
  double ratio = radiusRatio;
  // For axis (2,0) and ratio 2 the other axis is (0,4): it becomes the major one, and the ratio
  // 0.5. The end of that axis was at parameter pi/2 and is now at 0, hence the subtraction from
  // both parameters.
  if (ratio > 1.0)
  {
    // The longer axis is the other one: turn the parameters a quarter back.
    major = OdGeVector2d(-majorAxis.y, majorAxis.x) * ratio;
    ratio = 1.0 / ratio;
    startParam -= kPi / 2;
    endParam -= kPi / 2;
  }
  OdDbEllipsePtr pEllipse = OdDbEllipse::createObject();
  pEllipse->dxfGroupsForWrite().append(100, std::string_view("AcDbEllipse"));
  pEllipse->set(at(center), OdGeVector3d(0, 0, 1), OdGeVector3d(major.x, major.y, 0), ratio, startParam, endParam);
  append(pEllipse.get(), style);
  const double r = major.length();
  grow(OdGePoint2d(center.x - r, center.y - r));
  grow(OdGePoint2d(center.x + r, center.y + r));
}

void OdImportDatabaseSink::addSolid(const OdImportStyle& style, const std::vector<OdGePoint2d>& corners)
{
  if (corners.size() < 3 || corners.size() > 4 ||
      !std::all_of(corners.begin(), corners.end(), [](const OdGePoint2d& p) { return finite(p); }))
    return;
  OdDbSolidPtr pSolid = OdDbSolid::createObject();
  // A solid lists its corners zigzag: the third and fourth swap places
  // against the outline's order.
  pSolid->setPointAt(0, at(corners[0]));
  pSolid->setPointAt(1, at(corners[1]));
  // Outline corners 0, 1, 2, 3 are stored as 0, 1, 3, 2. A triangle has no fourth corner and
  // repeats its third: 0, 1, 2, 2.
  pSolid->setPointAt(2, at(corners.size() == 4 ? corners[3] : corners[2]));
  pSolid->setPointAt(3, at(corners[2]));
  append(pSolid.get(), style);
  for (const OdGePoint2d& p : corners)
    grow(p);
}

void OdImportDatabaseSink::addHatch(const OdImportStyle& style, const std::vector<OdImportPolyline>& loops)
{
  std::vector<std::vector<const OdImportVertex*>> kept;
  for (const OdImportPolyline& loop : loops)
  {
    std::vector<const OdImportVertex*> vs;
    for (const OdImportVertex& v : loop.vertices)
      if (finite(v.point))
        vs.push_back(&v);
    // Three points can enclose an area with straight sides; two do so only when an arc joins them,
    // as in a circle of two half arcs, each with bulge 1.
    if (vs.size() >= 3 || (vs.size() == 2 && std::isfinite(vs[0]->bulge) && vs[0]->bulge != 0.0))
      kept.push_back(std::move(vs));
  }
  if (kept.empty())
    return;
  OdDbHatchPtr pHatch = OdDbHatch::createObject();
  // The body in file order: elevation, normal, pattern, flags, the loops,
  // then style (odd parity), pattern type and no seed points.
  OdDbDxfGroups& g = pHatch->dxfGroupsForWrite();
  g.append(100, std::string_view("AcDbHatch"));
  g.appendPoint(10, OdGePoint3d(0, 0, 0));
  g.appendPoint(210, OdGePoint3d(0, 0, 1));
  g.append(2, std::string_view("SOLID"));
  g.append(70, 1);
  g.append(71, 0);
  // The count is of the loops kept, not of those given, and must match the loop data that follows.
  g.append(91, OdInt64(kept.size()));
  for (std::size_t l = 0; l < kept.size(); ++l)
  {
    const std::vector<const OdImportVertex*>& vs = kept[l];
    bool bulged = false;
    for (const OdImportVertex* v : vs)
      bulged = bulged || (std::isfinite(v->bulge) && v->bulge != 0.0);
    g.append(92, OdDbHatch::kPolyline | (l == 0 ? OdDbHatch::kExternal : 0));
    g.append(72, bulged ? 1 : 0);
    g.append(73, 1);
    g.append(93, OdInt64(vs.size()));
    for (std::size_t i = 0; i < vs.size(); ++i)
    {
      g.append(10, vs[i]->point.x);
      g.append(20, vs[i]->point.y);
      const double bulge = std::isfinite(vs[i]->bulge) ? vs[i]->bulge : 0.0;
      // The flag in group 72 speaks for the whole loop, so when one vertex has a bulge the
      // straight ones write their zero too.
      if (bulged)
        g.append(42, bulge);
      grow(vs[i]->point);
      growBulge(m_extents, vs[i]->point, vs[(i + 1) % vs.size()]->point, bulge);
    }
    g.append(97, 0);
  }
  g.append(75, 0);
  g.append(76, 1);
  g.append(98, 0);
  append(pHatch.get(), style);
}

void OdImportDatabaseSink::addText(const OdImportStyle& style, const OdImportText& text)
{
  if (!finite(text.position) || !(text.height > 0.0) || !std::isfinite(text.height) ||
      !std::isfinite(text.rotation) || text.text.empty())
    return;
  const OdDbObjectId styleId = textStyleFor(text);
  OdDbTextPtr pText = OdDbText::createObject();
  pText->setPosition(at(text.position));
  pText->setHeight(text.height);
  pText->setTextString(textOf(text.text));
  if (text.rotation != 0.0)
    pText->setRotation(text.rotation);
  // A factor that is 1, not positive or not finite is left at the entity's default, so a bad value
  // costs the width and not the text.
  if (std::isfinite(text.widthFactor) && text.widthFactor > 0.0 && text.widthFactor != 1.0)
    pText->setWidthFactor(text.widthFactor);
  if (std::isfinite(text.oblique) && text.oblique != 0.0 && std::fabs(text.oblique) < kPi * 85 / 180)
    pText->setOblique(text.oblique);
  append(pText.get(), style);
  pText->setTextStyle(styleId);
  // The base line's run, as far as the height tells: enough for extents.
  const double run = text.height * text.widthFactor * 0.6 * static_cast<double>(text.text.size());
  grow(text.position);
  // The far corner of the text: along the base line by run, then up by the height at a right
  // angle. Height 10, factor 1 and 5 bytes give a run of 10 * 1 * 0.6 * 5 = 30, so unrotated text
  // at the origin grows the extents to (30,10). The length counts UTF-8 bytes, so accented letters
  // make the run longer.
  grow(OdGePoint2d(text.position.x + run * std::cos(text.rotation) - text.height * std::sin(text.rotation),
                   text.position.y + run * std::sin(text.rotation) + text.height * std::cos(text.rotation)));
}

void OdImportDatabaseSink::addImage(const OdImportStyle& style, const OdImportImage& image)
{
  if (!finite(image.origin) || !finite(image.u) || !finite(image.v) || image.width == 0 || image.height == 0 ||
      image.u.length() <= 0.0 || image.v.length() <= 0.0)
    return;
  // The definition names the image; it lives in the drawing's image
  // dictionary, created on first use.
  OdSmartPtr<OdDbDictionary> pRoot = openForWrite<OdDbDictionary>(m_pDb->getNamedObjectsDictionaryId());
  OdDbObjectId dictId = pRoot->getAt(L"ACAD_IMAGE_DICT");
  if (dictId.isNull())
  {
    OdSmartPtr<OdDbDictionary> pNew = OdDbDictionary::createObject();
    dictId = pRoot->setAt(L"ACAD_IMAGE_DICT", pNew.get());
  }
  OdSmartPtr<OdDbDictionary> pImages = openForWrite<OdDbDictionary>(dictId);
  // A name no image of the drawing has yet: a second import into the same
  // drawing must not take the first one's definitions.
  std::string defName;
  do
    defName = "IMPORTED_IMAGE_" + std::to_string(++m_images);
  while (pImages->has(textOf(defName)));
  // The pixels go to a file the definition names: as the file gave them
  // when they are encoded, else as PNG.
  const bool encoded = !image.encoded.empty() && (image.format == "png" || image.format == "jpeg");
  const char* extension = encoded ? (image.format == "png" ? "png" : "jpg") : "png";
  // Encoded bytes are passed on only as png or jpeg; another format falls back to the pixels, and
  // pngOf returns nothing when those do not match the size.
  const std::vector<OdUInt8> bytes = encoded ? image.encoded : pngOf(image);
  const std::string written = bytes.empty() ? std::string() : ImageFolder::instance().write(defName, extension, bytes);
  OdSmartPtr<OdDbRasterImageDef> pDef = OdDbRasterImageDef::createObject();
  OdDbDxfGroups& dg = pDef->dxfGroupsForWrite();
  dg.append(100, std::string_view("AcDbRasterImageDef"));
  dg.append(90, 0);
  // When no file was written the definition still gets a name, without a folder, and group 280
  // becomes 0. The image entity is made all the same, so its place in the drawing is kept.
  dg.append(1, std::string_view(written.empty() ? defName + "." + extension : written));
  dg.append(10, double(image.width));
  dg.append(20, double(image.height));
  dg.append(11, 1.0);
  dg.append(21, 1.0);
  dg.append(280, written.empty() ? 0 : 1);
  dg.append(281, 0);
  // The definition must enter the dictionary before the image entity is built, because the entity
  // refers to it by the handle of the id returned here.
  const OdDbObjectId defId = pImages->setAt(textOf(defName), pDef.get());

  OdDbRasterImagePtr pImage = OdDbRasterImage::createObject();
  OdDbDxfGroups& g = pImage->dxfGroupsForWrite();
  // Pixel vectors: the image's edges over its pixel counts.
  const OdGeVector2d u = image.u / double(image.width), v = image.v / double(image.height);
  g.append(100, std::string_view("AcDbRasterImage"));
  g.append(90, 0);
  g.appendPoint(10, at(image.origin));
  // An edge 200 long over 400 pixels gives a vector 0.5 long for each pixel; times the counts in
  // groups 13 and 23 it gives the edge back.
  g.appendPoint(11, OdGePoint3d(u.x, u.y, 0));
  g.appendPoint(12, OdGePoint3d(v.x, v.y, 0));
  g.append(13, double(image.width));
  g.append(23, double(image.height));
  g.appendHandle(340, OdUInt64(defId.handle()));
  g.append(70, 7);
  g.append(280, 0);
  g.append(281, 50);
  g.append(282, 50);
  g.append(283, 0);
  append(pImage.get(), style);
  grow(image.origin);
  // A turned image needs all four corners: with the origin at (0,0), u (10,10) and v (-10,10), the
  // two ends of this diagonal share x = 0 and would give no width.
  grow(image.origin + image.u + image.v);
  grow(image.origin + image.u);
  grow(image.origin + image.v);
}

// Opens a new block that takes the entities of later append calls until endBlock. Blocks do not
// nest: endBlock goes back to model space, not to a block opened before.
void OdImportDatabaseSink::beginBlock(const std::string& name)
{
  OdString blockName = symbolName(name);
  if (blockName.isEmpty())
    blockName = L"IMPORTED";
  OdSmartPtr<OdDbSymbolTable> pTable = openForWrite<OdDbSymbolTable>(m_pDb->getBlockTableId());
  // A name in use gets a number, so that a second import adds its own block.
  OdString unique = blockName;
  for (int n = 2; !pTable->getAt(unique).isNull(); ++n)
    unique = blockName + OdString(std::to_string(n).c_str());
  OdSmartPtr<OdDbBlockTableRecord> pBlock = OdDbBlockTableRecord::createObject();
  pBlock->setName(unique);
  m_owner = pTable->add(pBlock.get());
  // Kept under the name as the caller gave it, not the cleaned or numbered one, so that
  // insertBlock finds it by the same name. A block that reuses a name takes over the entry;
  // references already made keep their record.
  m_blocks[name] = m_owner;
}

void OdImportDatabaseSink::endBlock()
{
  m_owner = OdDbObjectId();
}

void OdImportDatabaseSink::insertBlock(const std::string& name, const OdGePoint2d& position, double scale,
                                       double rotation)
{
  auto it = m_blocks.find(name);
  // Only a block begun through this sink can be inserted; one that was in the drawing earlier is
  // not found. A scale of 0 is refused, a negative one is let through.
  if (it == m_blocks.end() || !finite(position) || !std::isfinite(scale) || scale == 0.0 || !std::isfinite(rotation))
    return;
  OdDbBlockReferencePtr pRef = OdDbBlockReference::createObject();
  pRef->setPosition(at(position));
  pRef->setScaleFactors(OdGeScale3d(scale, scale, scale));
  pRef->setRotation(rotation);
  append(pRef.get(), OdImportStyle());
  pRef->setBlockTableRecord(it->second);
}

void OdImportDatabaseSink::finish()
{
  // With no point gathered there are no valid extents, and the database keeps those it had.
  if (!m_extents.isValidExtents())
    return;
  m_pDb->setEXTMIN(m_extents.minPoint());
  m_pDb->setEXTMAX(m_extents.maxPoint());
}

OdImportSinkPtr odImportSinkFor(OdRxObject* pObject)
{
  if (!pObject)
    return OdImportSinkPtr();
  // An object that is itself a sink is returned as it is, so a caller can supply its own. A
  // database gets a new sink on each call, with its own blocks and extents, so an import should
  // hold on to one sink until finish.
  OdImportSinkPtr pSink = OdImportSink::cast(pObject);
  if (!pSink.isNull())
    return pSink;
  OdDbDatabasePtr pDb = OdDbDatabase::cast(pObject);
  if (!pDb.isNull())
    return OdImportSinkPtr(OdImportDatabaseSink::createObject(pDb.get()).get());
  return OdImportSinkPtr();
}

// Image definitions already made go on naming the removed files, so call this only when no drawing
// still needs its images.
void odImportDiscardImageFiles()
{
  ImageFolder::instance().discardFiles();
}
