/*
 * Writes a JSON document that gives, per view, its frame in drawing units, the raster size and the
 * scales, and for the model space view the texts, circles, block inserts and polylines with their
 * boxes in drawing units and pixels. BeginOutput must come first: it opens the stream and records
 * where the views start. OutputDrawing then adds the collected views, so it can run repeatedly on
 * one file. WriteView derives a Mapping from the view's frame and hands it down to the entity
 * writers. Entities are read from the drawing database, not from the view's layers. Where a
 * matching PNG exists, the same boxes are dotted onto a copy of it.
 */
#include "DRAWEXTENTS.h"

#include <FreeImage.h>
#include <cmath>
#include <iostream>
#include <vector>

#include "CommonRoutines.h"
#include "DeviceShared.h"
#include "OutputText.h"
#include "OutputFiles.h"

namespace {

// Numbers in the document: doubles as the stream writes them by default,
// never NaN or infinite.
std::string Num(double v)
{
  return FormatNumber(v);
}

// Used for values the document holds as JSON strings; Num gives the bare form. A plain int fits
// both overloads equally well and will not compile, so callers pass a double or a long long.
std::string Quoted(double v)
{
  return "\"" + Num(v) + "\"";
}

std::string Quoted(long long v)
{
  return "\"" + std::to_string(v) + "\"";
}

// Cuts toward zero, so 3.7 gives 3 and -3.7 gives -3. NaN and both infinities give 0, not the
// limit.
long long Truncate(double v)
{
  if (!std::isfinite(v))
    return 0;
  // Far outside any raster; kept in range so that the conversion is defined.
  const double kLimit = 1e15;
  if (v > kLimit)
    v = kLimit;
  if (v < -kLimit)
    v = -kLimit;
  return static_cast<long long>(v);
}

// An empty result means the suffix was not there, and callers take it as having no such file. The
// comparison is case-sensitive: with ".extents" and ".png", "plan.extents" becomes "plan.png".
std::string ReplaceSuffix(const std::string& text, const std::string& suffix, const std::string& replacement)
{
  if (text.size() < suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
    return std::string();
  return text.substr(0, text.size() - suffix.size()) + replacement;
}

// Points off the image are dropped silently, which lets the box and line routines pass coordinates
// without clipping them. FreeImage counts y from the bottom scanline.
void SetPixel(FIBITMAP* image, int x, int y, int red, int green, int blue)
{
  if (image == nullptr || x < 0 || y < 0)
    return;
  // Negative values are already gone here, so the casts cannot wrap around.
  if (static_cast<unsigned>(x) >= FreeImage_GetWidth(image) || static_cast<unsigned>(y) >= FreeImage_GetHeight(image))
    return;
  const unsigned bpp = FreeImage_GetBPP(image);
  // FreeImage sets a colour directly only at these depths; a palette image stays unmarked.
  if (bpp != 16 && bpp != 24 && bpp != 32)
    return;
  RGBQUAD colour;
  colour.rgbRed = static_cast<BYTE>(red);
  colour.rgbGreen = static_cast<BYTE>(green);
  colour.rgbBlue = static_cast<BYTE>(blue);
  // On a 32-bit image this byte is the alpha value, so the mark is opaque.
  colour.rgbReserved = 255;
  FreeImage_SetPixelColor(image, static_cast<unsigned>(x), static_cast<unsigned>(y), &colour);
}

} // namespace

DRAWEXTENTS::DRAWEXTENTS()
{
  UseFixedCanvas(*this);
  ResetFile();
}

DRAWEXTENTS::~DRAWEXTENTS() = default;

// A failure is logged and the result is still 0, so a caller cannot tell from it that the reset
// stopped halfway.
int DRAWEXTENTS::ResetFile()
{
  try {
    traceMessage("In ResetFile EXTENTS");
    // The smallest step the output precision can show: precision 3 gives 0.001.
    minSegment = 1.0 / std::pow(10.0, precision);
    SetLayerName(OdString(L"0"));
    SetColor(7);
    backgroundColor = 255;
    selectedColor = -1;
    // Must follow SetColor(7), so that no colour counts as current whatever that call recorded.
    currentColor = -1;
    // For an OdString, empty() clears the text; it is not the test that std::string has under that
    // name.
    lastLayerName.empty();
    nodeName.empty();
    inNode = false;
    currentFont = nullptr;
    currentPath = nullptr;
    currentLines = nullptr;
    currentArcs = nullptr;
    currentFills = nullptr;
    currentEllipses = nullptr;
    currentFonts = nullptr;
    // Until something is drawn, SaveViewSettings then leaves a view's own extents alone.
    allExtentsRestart = true;
    traceMessage("Exit ResetFile Extents");
  } catch (...) {
    logMessage("Error in Extents ResetFile");
  }
  return 0;
}

// WriteEntityLists finds the PNG by replacing exactly this suffix, so the two must change
// together.
int DRAWEXTENTS::GetDefaultExtension(OdString& name)
{
  SetOutputBaseName(name);
  name += L".extents";
  return 0;
}

int DRAWEXTENTS::BeginOutput()
{
  if (Open(odStringToUtf8(outputFileName).c_str(), 1) != 0) {
    std::cout << "Output File Open Error" << std::endl;
    std::cout << "File May Be In Use By Another Program" << std::endl;
    return 1;
  }
  return CreateFileHeader();
}

int DRAWEXTENTS::CreateFileHeader()
{
  traceMessage("Create File Header");
  output = GetStream();
  *output << "{" << "\n";
  output->flush();
  // The first OutputDrawing call seeks here and writes on right after the opening brace.
  trailerPosition = output->tellp();
  viewsOpened = false;
  viewsWritten = 0;
  return 0;
}

// Nothing is left to close: OutputDrawing puts the closing text after the views on every
// successful call.
int DRAWEXTENTS::EndOutput()
{
  return 0;
}

// Rounds a positive value up unless it exceeds a whole number by less than about 0.01: 10.0 and
// 10.005 give 10, while 10.2 gives 11.
long long DRAWEXTENTS::RasterRound(double v)
{
  return Truncate(v + 0.99);
}

// Returns 1 without an open stream or when the stream has failed by the end. The image is loaded
// at most once successfully per call, by WriteEntityLists, and shared by the views that follow.
int DRAWEXTENTS::OutputDrawing(bool)
{
  if (output == nullptr || !IsOpen())
    return 1;
  FIBITMAP* image = nullptr;
  std::string imageFile;
  // The views go straight over the previous call's closing text: the
  // records of a large drawing's polylines run to a hundred megabytes, which
  // a block made first and then copied held two or three times over.
  output->seekp(trailerPosition);
  std::ostream& block = *output;
  // The "Views" array is opened by the first call, also when it brings no
  // view; later calls add their views to it.
  if (!viewsOpened) {
    block << "\"Views\":" << "\n" << "  [ " << "\n";
    viewsOpened = true;
  }
  for (const DrawView& view : views) {
    std::cout << "Set View" << std::endl;
    // The count runs across calls, so the first view of a later call also gets its comma.
    if (viewsWritten > 0)
      block << "," << "\n";
    block << "    { " << "\n";
    std::cout << "Output View" << std::endl;
    WriteView(block, view, image, imageFile);
    block << "    } ";
    ++viewsWritten;
  }
  // The file ends with the views written so far and their closing text, so
  // that it is one valid JSON document after every call.
  output->flush();
  // Taken before the closing text, so that the next call overwrites that text. A view is longer
  // than the closing text, so no old bytes remain behind it; a call without views writes the same
  // text again.
  trailerPosition = output->tellp();
  *output << "\n" << "  ] " << "\n" << "} " << "\n";
  output->flush();
  if (image != nullptr) {
    // The marks go to a new file, "plan.png" giving "plan_new.png", and the loaded picture keeps
    // its content. The file is registered as created only once the save has succeeded.
    const std::string marked = ReplaceSuffix(imageFile, ".png", "_new.png");
    if (!marked.empty() && !refusesInputFile(marked) && FreeImage_Save(FIF_PNG, image, marked.c_str(), 0))
      MarkCreatedFile(marked);
    // Balances the initialise call in WriteEntityLists. That method shuts the library down itself
    // when loading fails, so a non-null image means exactly one shutdown is still due.
    FreeImage_Unload(image);
    FreeImage_DeInitialise();
  }
  // The views are written: the driver's garbage collection keeps the views
  // it is given, and the next call would write these again (with the next
  // view's raster size).
  const bool written = output->good();
  // Destroys the views and their layers: no reference into them may be used after this.
  ClearDrawing();
  return written ? 0 : 1;
}

// The image and its name are passed through by reference because WriteEntityLists may load them
// for the caller to save and release.
void DRAWEXTENTS::WriteView(std::ostream& out, const DrawView& view, FIBITMAP*& image, std::string& imageFile)
{
  Mapping m;
  // A view without a frame is still written, from a default box, and logged.
  const DrawBox frame = view.frameSet ? view.frame : DrawBox();
  if (!view.frameSet)
    logMessageOdString("Extents view without a frame", view.name);
  const double W = static_cast<double>(outputWidth);
  const double H = static_cast<double>(outputHeight);
  const double width = frame.maxX - frame.minX;
  const double height = frame.maxY - frame.minY;
  // An axis without extent sets no limit; a frame without any extent maps one
  // drawing unit on one pixel. Either way no value of the document is NaN.
  double scaleX = width > 0.0 ? W / width : 0.0;
  double scaleY = height > 0.0 ? H / height : 0.0;
  // An axis without extent borrows the other's scale: a frame 0 wide and 50 high on a canvas 500
  // high gets 10 for both.
  if (scaleX == 0.0)
    scaleX = scaleY;
  if (scaleY == 0.0)
    scaleY = scaleX;
  if (scaleX == 0.0)
    scaleX = scaleY = 1.0;
  // The smaller scale lets the frame fit both ways. A 200 by 50 frame on a 1000 by 500 canvas has
  // scales 5 and 10 and is mapped with 5, though the document lists both.
  m.scale = scaleY > scaleX ? scaleX : scaleY;
  m.minX = frame.minX;
  m.minY = frame.minY;
  m.height = H;
  const bool modelSpace = equalsIgnoreCase(odStringToUtf8(view.name), "ModelSpace");
  if (modelSpace && drawingDatabase) {
    // The offset moves written drawing coordinates relative to the UCS origin: with the origin at
    // x 100, a frame edge at 150 is written as 50. Pixel positions are computed from the unshifted
    // coordinates and must not include it.
    const DevicePoint3 ucs = drawingDatabase->UcsOrigin();
    m.offset.x = -ucs.x;
    m.offset.y = -ucs.y;
    m.offset.z = -ucs.z;
  }

  out << "    " << "\"View_Name\": " << JsonString(odStringToUtf8(view.name)) << "," << "\n";
  out << "    " << "\"DWG_Min_Point\": {" << "\n";
  out << "       " << "\"x\": " << Quoted(m.offset.x + frame.minX) << "," << "\n";
  out << "       " << "\"y\": " << Quoted(m.offset.y + frame.minY) << "\n";
  out << "        " << "}," << "\n";
  out << "    " << "\"DWG_Max_Point\": {" << "\n";
  out << "       " << "\"x\": " << Quoted(m.offset.x + frame.maxX) << "," << "\n";
  out << "       " << "\"y\": " << Quoted(m.offset.y + frame.maxY) << "\n";
  out << "        " << "}," << "\n";
  out << "    " << "\"Raster_Width\": " << Quoted(RasterRound(W)) << "," << "\n";
  out << "    " << "\"Raster_Height\": " << Quoted(RasterRound(H)) << "," << "\n";
  out << "    " << "\"Scale_X\": " << Quoted(scaleX) << "," << "\n";
  out << "    " << "\"Scale_Y\": " << Quoted(scaleY);
  // Scale_Y was left without a line end because WriteEntityLists starts with the comma that must
  // follow it.
  if (!modelSpace)
    out << "\n";
  else
    WriteEntityLists(out, m, image, imageFile);
}

void DRAWEXTENTS::WriteEntityLists(std::ostream& out, const Mapping& m, FIBITMAP*& image, std::string& imageFile)
{
  const std::string outputName = odStringToUtf8(outputFileName);
  const std::string checkImage = ReplaceSuffix(outputName, ".extents", ".png");
  // An image loaded for an earlier view is kept, so its marks are not lost to a second load.
  if (image == nullptr && !checkImage.empty() && fileExists(checkImage, false)) {
    FreeImage_Initialise(FALSE);
    image = FreeImage_Load(FIF_PNG, checkImage.c_str(), 0);
    if (image == nullptr) {
      logMessageString("Could not load Image File", checkImage);
      FreeImage_DeInitialise();
    } else {
      imageFile = checkImage;
    }
  }

  // Without a database the four lists are still written, empty, so the keys are there either way.
  std::vector<DeviceEntity> entities;
  if (drawingDatabase)
    entities = drawingDatabase->ModelSpaceEntities();

  // Pairs a JSON key with the test for the kinds listed under it. The lambdas capture nothing,
  // which is what lets them convert to plain function pointers.
  struct List
  {
    const char* name;
    bool (*accepts)(DeviceEntityKind);
  };
  // The entities are walked once per list, in this order, and kinds no test accepts are left out.
  // A new list needs a larger array and loop bound, and a case in the switch below, or its
  // entities are written as polylines.
  const List lists[4] = {
    {"Texts", [](DeviceEntityKind k) { return k == DeviceEntityKind::MText; }},
    {"Circles", [](DeviceEntityKind k) { return k == DeviceEntityKind::Circle; }},
    {"BlockInserts", [](DeviceEntityKind k) { return k == DeviceEntityKind::BlockReference; }},
    {"Polylines",
     [](DeviceEntityKind k) {
       return k == DeviceEntityKind::Polyline || k == DeviceEntityKind::Polyline2d || k == DeviceEntityKind::Polyline3d;
     }},
  };
  out << "," << "\n";
  for (int l = 0; l < 4; ++l) {
    if (l > 0)
      out << "\n" << "  ]," << "\n";
    out << "\"" << lists[l].name << "\":" << "\n" << "  [ " << "\n";
    // Tracks accepted entities, not the loop position, so skipped ones leave no stray comma.
    bool first = true;
    for (const DeviceEntity& entity : entities) {
      if (entity.erased || !lists[l].accepts(entity.kind))
        continue;
      if (!first)
        out << "," << "\n";
      first = false;
      out << "    { " << "\n";
      switch (entity.kind) {
      case DeviceEntityKind::MText: ProcessMText(out, entity, image, m); break;
      case DeviceEntityKind::Circle: ProcessCircle(out, entity, image, m); break;
      case DeviceEntityKind::BlockReference: ProcessInsert(out, entity, image, m); break;
      // The tests above let only the three polyline kinds get this far.
      default:
        std::cout << (entity.kind == DeviceEntityKind::Polyline     ? "Polyline"
                      : entity.kind == DeviceEntityKind::Polyline2d ? "2d Polyline"
                                                                    : "3d Polyline")
                  << std::endl;
        ProcessPolyline(out, entity, image, m);
        break;
      }
      out << "    }";
    }
  }
  // Closes the last list; the earlier ones are closed when the next begins.
  out << "\n" << "  ] " << "\n";
}

// Writes two boxes: the entity's own extents in drawing units, and the box given by x0 to y1 in
// pixels, which for a text can be a different one. With lineEnd false the line stays open so that
// the caller can add a comma and more members.
void DRAWEXTENTS::WriteExtentsRecord(std::ostream& out, const DeviceEntity& entity, const Mapping& m, double x0,
                                     double y0, double x1, double y1, bool lineEnd)
{
  // Extents start empty (1e20 / -1e20) and stay so for an entity that gives none.
  const DevicePoint3 lo = entity.hasExtents ? entity.minimum : DevicePoint3{1e20, 1e20, 1e20};
  const DevicePoint3 hi = entity.hasExtents ? entity.maximum : DevicePoint3{-1e20, -1e20, -1e20};
  const long long rasterHeight = RasterRound(m.height);
  // With minX 10 and scale 2, x 12.25 lies at 4.5 and gives column 5.
  auto column = [&](double x) { return RasterRound((x - m.minX) * m.scale); };
  // Rows count down from the top: with height 500, minY 0 and scale 2, y 100 gives row 300. The
  // lower corner of a box therefore has the larger row, and Min_Raster_Y is normally above
  // Max_Raster_Y.
  auto row = [&](double y) { return rasterHeight - Truncate((y - m.minY) * m.scale); };
  out << "    " << "\"Entity_Extents\": {" << "\n";
  out << "        " << "\"Minimum_Point\": {" << "\n";
  out << "            " << "\"x\": " << Num(m.offset.x + lo.x) << "," << "\n";
  out << "            " << "\"y\": " << Num(m.offset.y + lo.y) << "," << "\n";
  out << "            " << "\"z\": " << Num(m.offset.z + lo.z) << "\n";
  out << "            " << "}," << "\n";
  out << "        " << "\"Maximum_Point\": {" << "\n";
  out << "            " << "\"x\": " << Num(m.offset.x + hi.x) << "," << "\n";
  out << "            " << "\"y\": " << Num(m.offset.y + hi.y) << "," << "\n";
  out << "            " << "\"z\": " << Num(m.offset.z + hi.z) << "\n";
  out << "            " << "}," << "\n";
  out << "        " << "\"Min_Raster_X\": " << Quoted(column(x0)) << "," << "\n";
  out << "        " << "\"Min_Raster_Y\": " << Quoted(RasterRound(static_cast<double>(row(y0)))) << "," << "\n";
  out << "        " << "\"Max_Raster_X\": " << Quoted(column(x1)) << "," << "\n";
  out << "        " << "\"Max_Raster_Y\": " << Quoted(RasterRound(static_cast<double>(row(y1)))) << "\n";
  out << "        " << "}";
  if (lineEnd)
    out << "\n";
}

// Takes the same box as WriteExtentsRecord, but turns it into FreeImage's rows for drawing.
void DRAWEXTENTS::BoxOnImage(FIBITMAP* image, int red, int green, int blue, const Mapping& m, double x0, double y0,
                             double x1, double y1)
{
  if (image == nullptr)
    return;
  const double rasterHeight = static_cast<double>(RasterRound(m.height));
  auto column = [&](double x) { return RasterRound((x - m.minX) * m.scale); };
  auto row = [&](double y) {
    // Y is the row from the top, as in the document; subtracting it from the height counts from
    // the bottom again. With height 500, y 100 and scale 2, Y is 300 and the mark goes to row 200.
    const double Y = rasterHeight - static_cast<double>(Truncate((y - m.minY) * m.scale));
    return RasterRound(m.height - Y);
  };
  MarkBox(image, red, green, blue, static_cast<int>(column(x0)), static_cast<int>(row(y0)),
          static_cast<int>(column(x1)), static_cast<int>(row(y1)));
}

void DRAWEXTENTS::ProcessMText(std::ostream& out, const DeviceEntity& entity, FIBITMAP* image, const Mapping& m)
{
  if (isDebugMode())
    std::cout << "ProcessMText" << std::endl;
  out << "    " << "\"Contents\": \"" << EscapeContents(entity.contents) << "\"," << "\n";
  double x0 = entity.minimum.x, y0 = entity.minimum.y, x1 = entity.maximum.x, y1 = entity.maximum.y;
  // With two or more bounding points, the pixel box is the smallest upright box around them, in
  // whatever order they come; otherwise it is the entity's extents. Entity_Extents keeps the
  // entity's own values in both cases.
  if (entity.boundingPoints.size() > 1) {
    x0 = x1 = entity.boundingPoints[0].x;
    y0 = y1 = entity.boundingPoints[0].y;
    for (const DevicePoint3& p : entity.boundingPoints) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
  }
  WriteExtentsRecord(out, entity, m, x0, y0, x1, y1, true);
  // The colour tells the kinds apart on the picture: reddish for texts, greenish for circles,
  // bluish for inserts and pure red for polylines.
  BoxOnImage(image, 200, 50, 50, m, x0, y0, x1, y1);
}

void DRAWEXTENTS::ProcessCircle(std::ostream& out, const DeviceEntity& entity, FIBITMAP* image, const Mapping& m)
{
  if (isDebugMode())
    std::cout << "ProcessCircle" << std::endl;
  out << "    " << "\"Center\": {" << "\n";
  out << "            " << "\"x\": " << Num(m.offset.x + entity.centre.x) << "," << "\n";
  out << "            " << "\"y\": " << Num(m.offset.y + entity.centre.y) << "," << "\n";
  out << "            " << "\"z\": " << Num(m.offset.z + entity.centre.z) << "\n";
  out << "            " << "}," << "\n";
  // The radius is written as a string, unlike the centre's bare numbers; a reader of the document
  // has to handle both.
  out << "    " << "\"Radius\": " << Quoted(entity.radius) << "," << "\n";
  WriteExtentsRecord(out, entity, m, entity.minimum.x, entity.minimum.y, entity.maximum.x, entity.maximum.y, true);
  BoxOnImage(image, 50, 200, 50, m, entity.minimum.x, entity.minimum.y, entity.maximum.x, entity.maximum.y);
}

void DRAWEXTENTS::ProcessInsert(std::ostream& out, const DeviceEntity& entity, FIBITMAP* image, const Mapping& m)
{
  if (isDebugMode())
    std::cout << "ProcessInsert" << std::endl;
  WriteExtentsRecord(out, entity, m, entity.minimum.x, entity.minimum.y, entity.maximum.x, entity.maximum.y, true);
  BoxOnImage(image, 50, 50, 200, m, entity.minimum.x, entity.minimum.y, entity.maximum.x, entity.maximum.y);
}

void DRAWEXTENTS::ProcessPolyline(std::ostream& out, const DeviceEntity& entity, FIBITMAP* image, const Mapping& m)
{
  if (isDebugMode())
    std::cout << "ProcessPolyline" << std::endl;
  // The walk over the model space names the kind before the entry; the
  // reader of the vertices names the kind it reads as well.
  std::cout << (entity.kind == DeviceEntityKind::Polyline     ? "Polyline"
                : entity.kind == DeviceEntityKind::Polyline2d ? "2d Polyline"
                                                              : "3d Polyline")
            << std::endl;
  std::vector<DevicePoint3> points;
  // A 3D polyline gets no vertex list, only its extents. A closed one of the other kinds repeats
  // its first vertex, so a triangle yields four points and its last side is drawn too.
  if (entity.kind != DeviceEntityKind::Polyline3d) {
    points = entity.vertices;
    if (entity.closed && !entity.vertices.empty())
      points.push_back(entity.vertices.front());
  }
  WriteExtentsRecord(out, entity, m, entity.minimum.x, entity.minimum.y, entity.maximum.x, entity.maximum.y, false);
  // Without a segment there is no vertex list, and the line left open above is ended without a
  // comma.
  if (points.size() < 2) {
    out << "\n";
    return;
  }
  out << "," << "\n";
  out << "    " << "\"Raster_Vertices\": [" << "\n";
  long long previousX = 0, previousY = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    // Rounds to about the nearest pixel: 7.5 gives 7 and 7.6 gives 8.
    const long long vx = Truncate(0.49 + (points[i].x - m.minX) * m.scale);
    // Counted from the bottom, as FreeImage does, so the value can go straight to MarkLine. The
    // rows in Entity_Extents count from the top instead: at height 500, a vertex with 200 here
    // lies at row 300 there.
    const long long vy = Truncate(0.49 + (points[i].y - m.minY) * m.scale);
    if (i > 0)
      MarkLine(image, 255, 0, 0, static_cast<int>(previousX), static_cast<int>(previousY), static_cast<int>(vx),
               static_cast<int>(vy));
    out << "        " << "{" << "\n";
    out << "        " << "\"x\": " << Quoted(vx) << "," << "\n";
    out << "        " << "\"y\": " << Quoted(vy) << "\n";
    out << "        " << (i + 1 < points.size() ? "}," : "}") << "\n";
    previousX = vx;
    previousY = vy;
  }
  out << "    " << "]" << "\n";
}

// The order of the replacements matters. Both forms of line break must become \P before
// backslashes are doubled, since a single backslash before P is not a valid JSON escape.
std::string DRAWEXTENTS::EscapeContents(const OdString& source)
{
  std::string text = odStringToUtf8(source);
  if (text.empty())
    return text;
  replaceAll(text, "\t", "&#x9;");
  replaceAll(text, "\n", "\\P");
  replaceAll(text, "\\n", "\\P");
  replaceAll(text, "\\", "\\\\");
  // A backslash pair already in the source has just grown to four; this brings it back to two,
  // which a JSON reader takes as one.
  replaceAll(text, "\\\\\\\\", "\\\\");
  // At most one brace goes from each end, and each end is judged by itself: "{abc}" becomes "abc".
  if (!text.empty() && text.back() == '}')
    text.pop_back();
  if (!text.empty() && text.front() == '{')
    text.erase(text.begin());
  // The backslashes are already doubled above; what JSON still needs is the
  // double quote and the remaining control characters escaped.
  std::string out;
  for (char ch : ValidUtf8(text)) {
    // Where char is signed, the bytes of non-ASCII characters are negative and would pass for
    // control characters below.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (ch == '"') {
      out += "\\\"";
    } else if (c < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", c);
      out += code;
    } else {
      out += ch;
    }
  }
  return out;
}

// Draws a dotted outline with both end pixels included. Corners are not swapped: a side whose
// start lies beyond its end draws nothing.
void DRAWEXTENTS::MarkBox(FIBITMAP* image, int red, int green, int blue, int x1, int y1, int x2, int y2)
{
  if (image == nullptr)
    return;
  bool on = true;
  // The on/off state carries over from side to side and also flips for pixels outside the image,
  // so the dots do not depend on clipping.
  auto pixel = [&](int x, int y) {
    if (on)
      SetPixel(image, x, y, red, green, blue);
    on = !on;
  };
  for (int y = y1; y <= y2; ++y)
    pixel(x1, y);
  for (int y = y1; y <= y2; ++y)
    pixel(x2, y);
  for (int x = x1; x <= x2; ++x)
    pixel(x, y1);
  for (int x = x1; x <= x2; ++x)
    pixel(x, y2);
}

void DRAWEXTENTS::MarkLine(FIBITMAP* image, int red, int green, int blue, int x1, int y1, int x2, int y2)
{
  // Besides skipping a needless dot, this keeps the slope below from dividing zero by zero: past
  // this test, the longer axis has a length.
  if (image == nullptr || (x1 == x2 && y1 == y2))
    return;
  const int dx = x2 - x1;
  const int dy = y2 - y1;
  bool on = true;
  // Steps along the longer axis, so that neighbouring steps leave no gap beyond the intended dots.
  if (std::abs(dx) < std::abs(dy)) {
    const float step = static_cast<float>(dx) / static_cast<float>(dy);
    const int direction = dy > 0 ? 1 : -1;
    // Starting half a pixel in makes the floor below round to the nearest column.
    float x = static_cast<float>(x1) + 0.5f;
    for (int y = y1;; y += direction) {
      // Floor keeps -0.5 at -1, where SetPixel drops it; a plain cast would put it on column 0.
      if (on)
        SetPixel(image, static_cast<int>(std::floor(x)), y, red, green, blue);
      on = !on;
      // Tested after drawing, so the end pixel takes part in the pattern too.
      if (y == y2)
        break;
      // The slope is per unit of y, so it needs the sign of the walk: from (0,0) to (-2,-4) it is
      // 0.5, and x moves by -0.5 a row.
      x += step * static_cast<float>(direction);
    }
  } else {
    // The same walk with the axes exchanged; exact diagonals come here as well.
    const float step = static_cast<float>(dy) / static_cast<float>(dx);
    const int direction = dx > 0 ? 1 : -1;
    float y = static_cast<float>(y1) + 0.5f;
    for (int x = x1;; x += direction) {
      if (on)
        SetPixel(image, x, static_cast<int>(std::floor(y)), red, green, blue);
      on = !on;
      if (x == x2)
        break;
      y += step * static_cast<float>(direction);
    }
  }
}
