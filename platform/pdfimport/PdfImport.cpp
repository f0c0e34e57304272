// The PDF importer: MuPDF opens and interprets the page; a device of ours
// receives its drawing calls and hands primitives to the sink.
//
// MuPDF reports errors by longjmp (fz_try / fz_catch). No C++ object with a
// destructor may live between a fz_try and the MuPDF call that can throw,
// and no C++ exception may cross MuPDF's frames: every device callback
// catches what it throws and keeps it until the run is over.
#include "OdPdfImport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include "OdError.h"
#include "OdImportDatabaseSink.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"
#include "PdfPathGeometry.h"

// Turns one PDF page into drawing primitives. PdfImporter or odPdfImportFromMemory opens a
// PdfSession, whose importPage loads the page and runs it through an ImportDevice filled with the
// dev* callbacks. The painting callbacks reach the run's PageTranslator through guarded, test
// their bounds against the clip stack, map geometry to drawing coordinates and hand it to the sink
// under the current layer. Clips, soft masks and layers come as nested begin and end calls, so the
// translator's stacks are right only while the calls are taken in the order MuPDF makes them. No
// page can be imported before open has succeeded, because the page count stays 0 until then.
RX_DEFINE_BUILTIN_MEMBERS(OdPdfImport, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdPdfImportModule, OdRxModule, nullptr)

const OdChar* const kOdPdfImportModuleName = L"TD_PdfImport";

namespace
{
constexpr double kPi = 3.14159265358979323846;
// A point is 1/72 inch and an inch is 25.4 mm, so 72 points give 25.4 mm. Used for the layout size
// and the line weights, which are in millimetres whatever the "Scaling" property says.
constexpr double kMmPerPoint = 25.4 / 72.0;
// Images larger than this many pixels are left out rather than allocated.
constexpr std::size_t kMaxImagePixels = std::size_t(1) << 25;

// The property set read once into plain values, so that the callbacks do not look names up for
// each path or glyph.
struct ImportSettings
{
  double rotation = 0.0; // radians
  double scaling = 1.0;
  bool vectors = true;
  bool fills = true;
  bool text = true;
  bool images = true;
  bool gradients = false;
  bool asBlock = false;
  bool solidsToHatches = false;
  bool lineweights = true;
  bool textAsGeometry = false;
  PdfPathOptions paths;
};

// Reads each property by the name pdfProperties defines it under; the two lists have to change
// together. Degrees become radians here: a "Rotation" of 90 is kept as about 1.5708.
ImportSettings settingsOf(const OdImportProperties& props)
{
  ImportSettings s;
  s.rotation = props.getDouble("Rotation") * kPi / 180.0;
  s.scaling = props.getDouble("Scaling");
  // Written as !(x > 0) so that NaN is caught along with zero and negative numbers; infinity needs
  // the second test. Each of them falls back to 1 drawing unit per point, since a zero or endless
  // scale would collapse or destroy every coordinate.
  if (!(s.scaling > 0) || !std::isfinite(s.scaling))
    s.scaling = 1.0;
  s.vectors = props.getBool("ImportVectorGeometry");
  s.fills = props.getBool("ImportSolidFills");
  s.text = props.getBool("ImportTrueTypeText");
  s.images = props.getBool("ImportRasterImages");
  s.gradients = props.getBool("ImportGradientFills");
  s.asBlock = props.getBool("ImportAsBlock");
  s.solidsToHatches = props.getBool("ConvertSolidsToHatches");
  s.lineweights = props.getBool("ApplyLineweight");
  s.textAsGeometry = props.getBool("ImportTrueTypeTextAsGeometry");
  s.paths.findArcs = props.getBool("JoinLineAndArcSegments");
  // PDF coordinates are seldom written finer than a thousandth of a point.
  s.paths.tolerance = 0.002 * s.scaling;
  s.paths.optimize = props.getBool("UseGeometryOptimization");
  return s;
}

// Collects messages for the caller, each distinct text once. It only points at the caller's
// vector, which has to outlive it.
struct MessageLog
{
  std::vector<std::string>* messages = nullptr;
  std::set<std::string> seen;
  void add(const std::string& m)
  {
    // The insert comes before the size test, so the first 99 distinct messages are passed on and
    // the later ones are dropped. A page that repeats one warning for thousands of objects
    // therefore adds a single line.
    if (messages && seen.insert(m).second && seen.size() < 100)
      messages->push_back(m);
  }
};

const char* const kSolidFillsLayer = "PDF_Solid Fills";

// MuPDF calls this for its warnings and errors alike. user is the MessageLog that PdfSession::open
// registered with the context.
void onMupdfMessage(void* user, const char* message)
{
  static_cast<MessageLog*>(user)->add(std::string("PDF: ") + message);
}

// The state of one page run, reached from the device callbacks.
struct PageTranslator
{
  fz_context* ctx = nullptr;
  OdImportSink* sink = nullptr;
  ImportSettings settings;
  MessageLog* log = nullptr;
  fz_rect page{};
  std::vector<std::string> layerStack;
  std::set<std::string> layersSeen;
  std::string failure; // an exception caught in a callback
  std::size_t primitives = 0;
  // What clips leave visible, innermost last: the bounds (device space)
  // and the region (drawing space). Content wholly outside the bounds is
  // left out; paths that cross the outline of a clip path are cut to it.
  // Clips known only by their bounds (text, strokes, image masks, soft
  // masks) cut to the clip path around them, if any.
  struct ClipArea
  {
    fz_rect area;
    PdfClipRegion region;
    bool box = false; // the region is the upright rectangle of area
  };
  std::vector<ClipArea> clips;
  // Inside a soft mask's definition nothing is drawn: it only shapes what
  // follows.
  int maskDepth = 0;

  // Each area was cut to the one around it when it was pushed, so the innermost entry alone stands
  // for the whole stack.
  fz_rect visibleArea() const { return clips.empty() ? page : clips.back().area; }
  // Tells whether anything within these device bounds can be seen. The comparisons include the
  // edges, so a line at y = 100 with y0 = y1 = 100 passes, as does content that merely touches the
  // area.
  bool shows(fz_rect bounds) const
  {
    if (maskDepth > 0)
      return false;
    const fz_rect area = visibleArea();
    // Zero-width bounds (a horizontal line) still show.
    return bounds.x1 >= area.x0 && bounds.x0 <= area.x1 && bounds.y1 >= area.y0 && bounds.y0 <= area.y1;
  }
  // A clip known by its bounds only.
  void pushClip(fz_rect bounds)
  {
    // The region is inherited from the enclosing entry, because the shape of this clip is not
    // known. box has to be false: the area is now narrower than that region, so the two no longer
    // describe the same rectangle.
    ClipArea c;
    c.area = fz_intersect_rect(bounds, visibleArea());
    if (!clips.empty())
    {
      c.region = clips.back().region;
      c.box = false;
    }
    clips.push_back(std::move(c));
  }
  // A clip path, already in drawing space.
  void pushClipPath(fz_rect bounds, const std::vector<PdfSubpath>& path, bool evenOdd, bool upright)
  {
    ClipArea c;
    c.area = fz_intersect_rect(bounds, visibleArea());
    // parent points into clips, so the new region has to be computed before the push_back below,
    // which may move the entries.
    const PdfClipRegion* parent = clips.empty() ? nullptr : &clips.back().region;
    c.region = pdfClipRegion(path, evenOdd, parent, settings.paths.tolerance);
    // Two upright rectangles intersect in an upright rectangle, so the mark survives only if this
    // path is one and nothing around it cuts in another shape. An enclosing entry whose region is
    // not exact does not count as a shape.
    c.box = upright && (clips.empty() || clips.back().box || !clips.back().region.exact);
    clips.push_back(std::move(c));
  }

  // The region that cuts content of these bounds, or null when nothing
  // needs cutting.
  const PdfClipRegion* cutter(fz_rect bounds) const
  {
    // Without an exact region there is no outline to cut along, and the content is passed on
    // whole.
    if (clips.empty() || !clips.back().region.exact)
      return nullptr;
    const fz_rect a = clips.back().area;
    // Content wholly inside a rectangular clip cannot cross it, which spares the costly cutting in
    // the common case. With an area of 0 to 100 both ways, a path spanning 10 to 90 returns null
    // and one spanning 90 to 110 returns the region. For a clip of another shape the bounds prove
    // nothing, so the region is always returned.
    if (clips.back().box && bounds.x0 >= a.x0 && bounds.x1 <= a.x1 && bounds.y0 >= a.y0 && bounds.y1 <= a.y1)
      return nullptr;
    return &clips.back().region;
  }

  // Maps a device point to the drawing: shift to the page's lower left corner, turn y over, scale,
  // then rotate about that corner. On a page of 612 x 792 at scaling 1, the point (72, 72) becomes
  // (72, 720); with a rotation of 90 degrees it becomes (-720, 72).
  OdGePoint2d toDrawing(fz_point p) const
  {
    // Device space runs down from the page's top; drawings run up.
    const double x = (p.x - page.x0) * settings.scaling;
    const double y = (page.y1 - p.y) * settings.scaling;
    const double c = std::cos(settings.rotation), s = std::sin(settings.rotation);
    return OdGePoint2d(x * c - y * s, x * s + y * c);
  }

  // Builds the style for the innermost layer and, when a colour is given, that colour converted to
  // RGB. The layer stays empty outside optional content, which devFillPath relies on to pick its
  // own layer.
  OdImportStyle style(fz_colorspace* cs, const float* color, fz_color_params params)
  {
    OdImportStyle st;
    st.layer = layerStack.empty() ? std::string() : layerStack.back();
    if (cs && color)
    {
      // MuPDF leaves a failed fz_try by longjmp, after which a plain local changed inside it has
      // no dependable value. The result is therefore copied into volatile storage, and a colour
      // that cannot be converted becomes black instead of ending the page.
      volatile float rgb[3] = {0, 0, 0};
      float converted[3] = {0, 0, 0};
      fz_try(ctx)
      {
        fz_convert_color(ctx, cs, color, fz_device_rgb(ctx), converted, nullptr, params);
        rgb[0] = converted[0];
        rgb[1] = converted[1];
        rgb[2] = converted[2];
      }
      fz_catch(ctx) { rgb[0] = rgb[1] = rgb[2] = 0; }
      // Clamps to 0..1 before scaling, so that a converter's slight overshoot cannot wrap around
      // in 8 bits. 0.5 gives 127.5, rounded to 128.
      auto to8 = [](float v) { return static_cast<OdUInt8>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255)); };
      st.color = OdImportColor::fromRgb(to8(rgb[0]), to8(rgb[1]), to8(rgb[2]));
    }
    return st;
  }

  // Opens a layer until the matching devEndLayer. A group with no name or an empty one goes on
  // "PDF layer". The sink is told of a name once per page, however often the group is opened, but
  // the stack grows on each call so that the end calls still match.
  void beginLayer(const char* name)
  {
    const std::string layer = name && *name ? name : "PDF layer";
    if (layersSeen.insert(layer).second)
      sink->addLayer(layer, true, OdImportColor::fromIndex(7));
    layerStack.push_back(layer);
  }
};

// MuPDF's device with our pointer behind it. base has to stay the first member, since the
// callbacks get a fz_device* and translatorOf casts it back to the whole. MuPDF allocates the
// memory and runs no constructor, so only plain data may be added.
struct ImportDevice
{
  fz_device base;
  PageTranslator* t;
};

PageTranslator& translatorOf(fz_device* dev)
{
  return *reinterpret_cast<ImportDevice*>(dev)->t;
}

// Runs a callback body; an exception is kept for after the run.
template <class F>
void guarded(fz_device* dev, F body)
{
  // After the first failure the rest of the page is run without effect. The clip and layer stacks
  // are then no longer kept up, which does no harm because nothing reads them again; importPage
  // finds the text in failure and returns kImportFail.
  PageTranslator& t = translatorOf(dev);
  if (!t.failure.empty())
    return;
  try
  {
    body(t);
  }
  catch (const OdError& e)
  {
    t.failure = e.description().toUtf8();
  }
  catch (const std::exception& e)
  {
    t.failure = e.what();
  }
  catch (...)
  {
    t.failure = "unexpected error while translating the page";
  }
}

// Gathers the subpaths of one path while MuPDF walks it. Points go through ctm to device space and
// from there through toDrawing, so what it holds is already scaled and rotated.
struct PathCollector
{
  const PageTranslator* t;
  fz_matrix ctm;
  std::vector<PdfSubpath> subpaths;
  OdGePoint2d current;

  OdGePoint2d map(float x, float y) const { return t->toDrawing(fz_transform_point(fz_make_point(x, y), ctm)); }
  // The subpath that takes the next segment. When a segment comes before any move, a subpath is
  // started at the current point so that back() has something to return.
  PdfSubpath& open()
  {
    if (subpaths.empty())
    {
      subpaths.emplace_back();
      subpaths.back().start = current;
    }
    return subpaths.back();
  }
};

// Starts a subpath even if no segment follows, so collect may return subpaths that hold a start
// point alone.
void walkMoveTo(fz_context*, void* arg, float x, float y)
{
  PathCollector* c = static_cast<PathCollector*>(arg);
  c->current = c->map(x, y);
  c->subpaths.emplace_back();
  c->subpaths.back().start = c->current;
}

void walkLineTo(fz_context*, void* arg, float x, float y)
{
  PathCollector* c = static_cast<PathCollector*>(arg);
  PdfPathSegment s;
  s.end = c->map(x, y);
  c->open().segments.push_back(s);
  c->current = s.end;
}

void walkCurveTo(fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3, float y3)
{
  PathCollector* c = static_cast<PathCollector*>(arg);
  PdfPathSegment s;
  s.cubic = true;
  s.c1 = c->map(x1, y1);
  s.c2 = c->map(x2, y2);
  s.end = c->map(x3, y3);
  c->open().segments.push_back(s);
  c->current = s.end;
}

void walkClose(fz_context*, void* arg)
{
  PathCollector* c = static_cast<PathCollector*>(arg);
  if (!c->subpaths.empty())
  {
    c->subpaths.back().closed = true;
    c->current = c->subpaths.back().start;
  }
}

// Walks a MuPDF path into subpaths in drawing coordinates. The walker is zeroed first: MuPDF
// breaks rectangles, quadratic curves and the short curve forms down into the callbacks set here
// when their own entries are null, so four functions cover every kind of segment.
std::vector<PdfSubpath> collect(PageTranslator& t, const fz_path* path, fz_matrix ctm)
{
  PathCollector c{&t, ctm, {}, {}};
  fz_path_walker walker{};
  walker.moveto = walkMoveTo;
  walker.lineto = walkLineTo;
  walker.curveto = walkCurveTo;
  walker.closepath = walkClose;
  fz_walk_path(t.ctx, path, &walker, &c);
  return c.subpaths;
}

// Fills one path. Switched-off fills and those outside the visible area are dropped before the
// path is walked, and the path is cut only if cutter says that it may cross the clip. Cutting can
// leave nothing, in which case neither a layer nor a primitive is made.
void devFillPath(fz_context*, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm, fz_colorspace* cs,
                 const float* color, float, fz_color_params params)
{
  guarded(dev, [&](PageTranslator& t) {
    const fz_rect bounds = fz_bound_path(t.ctx, path, nullptr, ctm);
    if (!t.settings.fills || !t.shows(bounds))
      return;
    std::vector<PdfSubpath> subpaths = collect(t, path, ctm);
    if (const PdfClipRegion* clip = t.cutter(bounds))
      subpaths = pdfClipFillToRegion(subpaths, evenOdd != 0, *clip, t.settings.paths.tolerance);
    if (subpaths.empty())
      return;
    OdImportStyle st = t.style(cs, color, params);
    // Fills outside optional content share one layer of their own, which
    // the outputs know by name.
    if (st.layer.empty())
    {
      // layersSeen is shared with beginLayer, so an optional content group that has this same name
      // does not make the layer a second time.
      st.layer = kSolidFillsLayer;
      if (t.layersSeen.insert(st.layer).second)
        t.sink->addLayer(st.layer, true, OdImportColor::fromIndex(7));
    }
    pdfEmitFill(*t.sink, st, subpaths, t.settings.paths, t.settings.solidsToHatches);
    ++t.primitives;
  });
}

// Strokes one path as its centre line with a line weight. Visibility is tested with the stroke's
// width included, so a thick line whose centre lies just outside the area still shows.
void devStrokePath(fz_context*, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                   fz_colorspace* cs, const float* color, float, fz_color_params params)
{
  guarded(dev, [&](PageTranslator& t) {
    if (!t.settings.vectors || !t.shows(fz_bound_path(t.ctx, path, stroke, ctm)))
      return;
    OdImportStyle st = t.style(cs, color, params);
    // The width is in the path's own units, so it is multiplied by the mean scale of ctm. A width
    // of 2 under a matrix that halves lengths is 1 point, or about 0.353 mm. It is a plotted
    // width, so the drawing scale is left out.
    if (t.settings.lineweights && stroke)
      st.lineWeightMm = stroke->linewidth * fz_matrix_expansion(ctm) * kMmPerPoint;
    // Any dash array at all gives the one named pattern; its lengths and phase are not carried
    // over.
    if (stroke && stroke->dash_len > 0)
      st.linePattern = "DASHED";
    std::vector<PdfSubpath> subpaths = collect(t, path, ctm);
    // The bounds are taken without the stroke here, because it is the centre line that is cut and
    // not the inked area.
    if (const PdfClipRegion* clip = t.cutter(fz_bound_path(t.ctx, path, nullptr, ctm)))
      subpaths = pdfClipStrokeToRegion(subpaths, *clip, t.settings.paths.tolerance);
    if (subpaths.empty())
      return;
    pdfEmitStroke(*t.sink, st, subpaths, t.settings.paths);
    ++t.primitives;
  });
}

// One run of glyphs that sit one after another on a base line.
struct GlyphRun
{
  // The span's matrix with e and f replaced by the origin of the run's first glyph, before ctm is
  // applied. lastX and lastY are in that same space, while advance is a fraction of the font size.
  fz_matrix trm{};
  std::string text;
  float lastX = 0, lastY = 0, advance = 0;
};

void appendUtf8(std::string& out, int ucs)
{
  char buf[8];
  const int n = fz_runetochar(buf, ucs);
  out.append(buf, static_cast<std::size_t>(n));
}

void emitRun(PageTranslator& t, const GlyphRun& run, fz_font* font, fz_matrix ctm, const OdImportStyle& st)
{
  // An empty run is ignored, which lets textAsText call this before its first glyph and for spans
  // without characters.
  if (run.text.empty())
    return;
  // The glyph matrix is applied first and ctm second, so m takes one em straight to device space.
  // Its columns then give the height (c, d), the width (a, b) and the place (e, f).
  const fz_matrix m = fz_concat(run.trm, ctm);
  OdImportText text;
  text.position = t.toDrawing(fz_make_point(m.e, m.f));
  // The device's y runs down: a glyph's up direction is -(c, d).
  const double height = std::hypot(m.c, m.d);
  const double width = std::hypot(m.a, m.b);
  text.height = height * t.settings.scaling;
  // Horizontal stretch of the glyphs: a matrix 6 wide and 12 high gives 0.5. A zero height would
  // divide by zero, so the factor is 1 there.
  text.widthFactor = height > 0 ? width / height : 1.0;
  // b is negated because device y runs down. Text reading up the page has a = 0 and b = -12, so
  // atan2(12, 0) gives 90 degrees, to which the page's own rotation is added.
  text.rotation = std::atan2(-m.b, m.a) + t.settings.rotation;
  text.text = run.text;
  text.fontName = fz_font_name(t.ctx, font);
  text.bold = fz_font_is_bold(t.ctx, font) != 0;
  text.italic = fz_font_is_italic(t.ctx, font) != 0;
  t.sink->addText(st, text);
  ++t.primitives;
}

// The glyph's advance as a fraction of the font size. Items without a glyph and glyphs MuPDF
// cannot measure count as 0, so the next glyph is then compared with this one's origin.
float advanceOf(fz_context* ctx, const fz_text_span* span, int gid)
{
  volatile float advance = 0.0f;
  if (gid < 0)
    return advance;
  fz_try(ctx) { advance = fz_advance_glyph(ctx, span->font, gid, span->wmode); }
  fz_catch(ctx) { advance = 0.0f; }
  return advance;
}

// Splits each span into runs that can stand as single text objects. A run never goes past its
// span, since the font and the matrix belong to the span.
void textAsText(PageTranslator& t, const fz_text* text, fz_matrix ctm, const OdImportStyle& st)
{
  for (const fz_text_span* span = text->head; span; span = span->next)
  {
    GlyphRun run;
    const double size = std::hypot(span->trm.c, span->trm.d);
    for (int i = 0; i < span->len; ++i)
    {
      const fz_text_item& item = span->items[i];
      // An item without a character has nothing to add. lastX and lastY keep their values, so the
      // next glyph is still measured from the last one that was written.
      if (item.ucs < 0)
        continue;
      bool startNew = run.text.empty();
      if (!startNew)
      {
        // A glyph far from where the previous one ended starts a new run.
        const float ex = run.lastX + run.advance * span->trm.a;
        const float ey = run.lastY + run.advance * span->trm.b;
        // The distance counts in any direction, so a step back or to another line also ends the
        // run. With size 10, the last glyph at x = 100 and an advance of 0.5, the next is expected
        // at 105: one at 110 is 5 off and stays, one at 112 is 7 off, more than 6, and starts a
        // new run.
        startNew = std::hypot(item.x - ex, item.y - ey) > 0.6 * size;
      }
      if (startNew)
      {
        emitRun(t, run, span->font, ctm, st);
        run = GlyphRun();
        run.trm = span->trm;
        run.trm.e = item.x;
        run.trm.f = item.y;
      }
      // Some writers map the space glyph to a tab or another control
      // character; a text entity shows a space there.
      appendUtf8(run.text, item.ucs < 0x20 ? 0x20 : item.ucs);
      run.lastX = item.x;
      run.lastY = item.y;
      run.advance = advanceOf(t.ctx, span, item.gid);
    }
    emitRun(t, run, span->font, ctm, st);
  }
}

// The glyph's outline in device space, or null.
fz_path* outlineOf(fz_context* ctx, fz_font* font, int gid, fz_matrix trm)
{
  // Assigned inside fz_try and read after it, hence volatile. A result that is not null belongs to
  // the caller, who has to drop it with fz_drop_path.
  fz_path* volatile outline = nullptr;
  fz_try(ctx) { outline = fz_outline_glyph(ctx, font, gid, trm); }
  fz_catch(ctx) { outline = nullptr; }
  return outline;
}

// Draws each glyph as a fill of its own. Glyphs without an outline, such as those of bitmap fonts,
// are passed over.
void textAsGeometry(PageTranslator& t, const fz_text* text, fz_matrix ctm, const OdImportStyle& st)
{
  for (const fz_text_span* span = text->head; span; span = span->next)
    for (int i = 0; i < span->len; ++i)
    {
      const fz_text_item& item = span->items[i];
      if (item.gid < 0)
        continue;
      fz_matrix trm = span->trm;
      trm.e = item.x;
      trm.f = item.y;
      fz_path* outline = outlineOf(t.ctx, span->font, item.gid, trm);
      if (!outline)
        continue;
      // The outline already carries the glyph matrix, so only ctm is left to apply. The subpaths
      // are copies, and the outline can be dropped straight after.
      std::vector<PdfSubpath> subpaths = collect(t, outline, ctm);
      fz_drop_path(t.ctx, outline);
      PdfPathOptions options = t.settings.paths;
      // The last argument asks for hatches whatever "ConvertSolidsToHatches" says.
      pdfEmitFill(*t.sink, st, subpaths, options, true);
      ++t.primitives;
    }
}

// When the text cannot be measured the whole page is returned: such text is kept, and a clip made
// of it hides nothing, instead of content being lost.
fz_rect textBounds(PageTranslator& t, const fz_text* text, fz_matrix ctm)
{
  fz_context* ctx = t.ctx;
  fz_rect found = t.page;
  volatile bool ok = true;
  fz_try(ctx) { found = fz_bound_text(ctx, text, nullptr, ctm); }
  fz_catch(ctx) { ok = false; }
  return ok ? found : t.page;
}

// Outlines take precedence: with "ImportTrueTypeTextAsGeometry" on, text is drawn even if
// "ImportTrueTypeText" is off. Text is kept or dropped as a whole by its bounds and is not cut to
// the clip region.
void devFillText(fz_context*, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
                 const float* color, float, fz_color_params params)
{
  guarded(dev, [&](PageTranslator& t) {
    if (!t.shows(textBounds(t, text, ctm)))
      return;
    const OdImportStyle st = t.style(cs, color, params);
    if (t.settings.textAsGeometry)
      textAsGeometry(t, text, ctm, st);
    else if (t.settings.text)
      textAsText(t, text, ctm, st);
  });
}

// Stroked text is treated as filled text; the stroke's width and dashes are not used.
void devStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state*, fz_matrix ctm,
                   fz_colorspace* cs, const float* color, float alpha, fz_color_params params)
{
  devFillText(ctx, dev, text, ctm, cs, color, alpha, params);
}

// Pixels of an image as RGBA rows, top first; false when it cannot be had.
bool rgbaOf(PageTranslator& t, fz_image* image, const float* maskColor, fz_colorspace* maskCs,
            fz_color_params params, OdImportImage& out)
{
  fz_context* ctx = t.ctx;
  fz_pixmap* volatile pix = nullptr;
  fz_pixmap* volatile rgb = nullptr;
  const int w = image->w, h = image->h;
  // Multiplied as size_t so that two large int sizes do not overflow. The limit is 33,554,432
  // pixels: 8192 x 4096 just passes, and its RGBA copy takes 128 MiB.
  if (w <= 0 || h <= 0 || static_cast<std::size_t>(w) * static_cast<std::size_t>(h) > kMaxImagePixels)
  {
    t.log->add("PDF: an image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels left out");
    return false;
  }
  volatile bool ok = true;
  fz_try(ctx)
  {
    pix = fz_get_unscaled_pixmap_from_image(ctx, image);
    // A stencil needs no conversion, since only its first sample is read below. A pixmap without a
    // colour space holds alpha alone and has nothing to convert.
    if (!maskCs && pix->colorspace && pix->colorspace != fz_device_rgb(ctx))
      rgb = fz_convert_pixmap(ctx, pix, fz_device_rgb(ctx), nullptr, nullptr, params, 1);
  }
  fz_catch(ctx) { ok = false; }
  if (!ok)
  {
    fz_drop_pixmap(ctx, pix);
    t.log->add("PDF: an image could not be decoded");
    return false;
  }
  // rgb stays null when the samples were already RGB or were not to be converted; pix is then read
  // directly. The sizes are taken from the pixmap and not from the image's own w and h.
  const fz_pixmap* src = rgb ? rgb : pix;
  const int n = fz_pixmap_components(ctx, const_cast<fz_pixmap*>(src));
  const int hasAlpha = fz_pixmap_alpha(ctx, const_cast<fz_pixmap*>(src));
  const int pw = fz_pixmap_width(ctx, const_cast<fz_pixmap*>(src));
  const int ph = fz_pixmap_height(ctx, const_cast<fz_pixmap*>(src));
  const std::ptrdiff_t stride = fz_pixmap_stride(ctx, const_cast<fz_pixmap*>(src));
  const unsigned char* samples = fz_pixmap_samples(ctx, const_cast<fz_pixmap*>(src));
  OdUInt8 fill[3] = {0, 0, 0};
  if (maskCs && maskColor)
  {
    const OdImportStyle st = t.style(maskCs, maskColor, params);
    fill[0] = st.color.red;
    fill[1] = st.color.green;
    fill[2] = st.color.blue;
  }
  out.width = static_cast<OdUInt32>(pw);
  out.height = static_cast<OdUInt32>(ph);
  out.format = "rgba";
  out.rgba.resize(static_cast<std::size_t>(pw) * ph * 4);
  // The number of samples before alpha, and so also the index of alpha within a pixel: RGB with
  // alpha has n = 4 and colorants = 3, and s[3] is alpha.
  const int colorants = n - hasAlpha;
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x)
    {
      const unsigned char* s = samples + y * stride + x * n;
      OdUInt8* d = &out.rgba[(static_cast<std::size_t>(y) * pw + x) * 4];
      if (maskCs)
      {
        // A stencil: where it is set, the fill colour shows.
        d[0] = fill[0];
        d[1] = fill[1];
        d[2] = fill[2];
        d[3] = s[0];
      }
      else if (colorants >= 3)
      {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = hasAlpha ? s[colorants] : 255;
      }
      else
      {
        // One or two colorants are shown as grey from the first. A pixmap of alpha alone has none
        // and becomes black with that alpha.
        const OdUInt8 g = colorants >= 1 ? s[0] : 0;
        d[0] = d[1] = d[2] = g;
        d[3] = hasAlpha ? s[colorants] : 255;
      }
    }
  fz_drop_pixmap(ctx, rgb);
  fz_drop_pixmap(ctx, pix);
  return true;
}

// Gives the image its lower left corner and the vectors along its bottom and left edges, so turned
// and skewed images need nothing more. With a matrix (100, 0, 0, 50, 20, 30) on a page 792 high at
// scaling 1, the origin is (20, 712), u is (100, 0) and v is (0, 50).
void placeImage(PageTranslator& t, fz_matrix ctm, OdImportImage& image)
{
  // The image fills the unit square; its first row is at y = 0.
  const OdGePoint2d bottomLeft = t.toDrawing(fz_transform_point(fz_make_point(0, 1), ctm));
  const OdGePoint2d bottomRight = t.toDrawing(fz_transform_point(fz_make_point(1, 1), ctm));
  const OdGePoint2d topLeft = t.toDrawing(fz_transform_point(fz_make_point(0, 0), ctm));
  image.origin = bottomLeft;
  image.u = OdGeVector2d(bottomRight.x - bottomLeft.x, bottomRight.y - bottomLeft.y);
  image.v = OdGeVector2d(topLeft.x - bottomLeft.x, topLeft.y - bottomLeft.y);
}

void devFillImage(fz_context*, fz_device* dev, fz_image* img, fz_matrix ctm, float, fz_color_params params)
{
  guarded(dev, [&](PageTranslator& t) {
    if (!t.settings.images || !t.shows(fz_transform_rect(fz_unit_rect, ctm)))
      return;
    OdImportImage image;
    if (!rgbaOf(t, img, nullptr, nullptr, params, image))
      return;
    placeImage(t, ctm, image);
    // The pixels bring their own colours, so only the layer is set.
    OdImportStyle st;
    st.layer = t.layerStack.empty() ? std::string() : t.layerStack.back();
    t.sink->addImage(st, image);
    ++t.primitives;
  });
}

void devFillImageMask(fz_context*, fz_device* dev, fz_image* img, fz_matrix ctm, fz_colorspace* cs,
                      const float* color, float, fz_color_params params)
{
  guarded(dev, [&](PageTranslator& t) {
    if (!t.settings.images || !t.shows(fz_transform_rect(fz_unit_rect, ctm)))
      return;
    OdImportImage image;
    // rgbaOf tells a stencil by a colour space that is not null, so device gray stands in when
    // there is none. Without it the mask would be read as an ordinary picture.
    if (!rgbaOf(t, img, color, cs ? cs : fz_device_gray(t.ctx), params, image))
      return;
    placeImage(t, ctm, image);
    t.sink->addImage(t.style(cs, color, params), image);
    ++t.primitives;
  });
}

void devFillShade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float, fz_color_params params)
{
  guarded(dev, [&](PageTranslator& t) {
    // The mask depth is tested by itself because shows is not used here: the area is cut to the
    // visible area below, and an empty result means there is nothing to paint.
    if (!t.settings.gradients || t.maskDepth > 0)
      return;
    // A shading becomes a raster image of the area it paints, at 2 pixels a
    // point and at most 2048 pixels a side.
    fz_rect area = fz_intersect_rect(fz_bound_shade(ctx, shade, ctm), t.visibleArea());
    if (fz_is_empty_rect(area))
      return;
    // An area of 100 x 200 points keeps the factor 2 and gives 200 x 400 pixels; one 4000 wide
    // gets 2048 / 4000 = 0.512. The empty areas were turned away above, so neither side is zero.
    const float scale = std::min({2.0f, 2048.0f / (area.x1 - area.x0), 2048.0f / (area.y1 - area.y0)});
    const fz_matrix toPixels = fz_concat(fz_translate(-area.x0, -area.y0), fz_scale(scale, scale));
    const fz_irect box = fz_round_rect(fz_transform_rect(area, toPixels));
    fz_pixmap* volatile pix = nullptr;
    fz_device* volatile draw = nullptr;
    volatile bool ok = true;
    fz_try(ctx)
    {
      // The pixmap has alpha and is cleared to transparent, so the parts of the area that the
      // shading does not paint let the drawing behind show through.
      pix = fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), box, nullptr, 1);
      fz_clear_pixmap(ctx, pix);
      draw = fz_new_draw_device(ctx, fz_identity, pix);
      fz_fill_shade(ctx, draw, shade, fz_concat(ctm, toPixels), 1.0f, params);
      fz_close_device(ctx, draw);
    }
    // Runs on success and on failure alike, so the draw device is released in both cases. The
    // pixmap is kept, because its samples are read below.
    fz_always(ctx) { fz_drop_device(ctx, draw); }
    fz_catch(ctx) { ok = false; }
    if (!ok)
    {
      fz_drop_pixmap(ctx, pix);
      t.log->add("PDF: a gradient fill could not be drawn");
      return;
    }
    OdImportImage image;
    const int pw = fz_pixmap_width(ctx, pix), ph = fz_pixmap_height(ctx, pix);
    const std::ptrdiff_t stride = fz_pixmap_stride(ctx, pix);
    const unsigned char* samples = fz_pixmap_samples(ctx, pix);
    image.width = static_cast<OdUInt32>(pw);
    image.height = static_cast<OdUInt32>(ph);
    image.format = "rgba";
    image.rgba.resize(static_cast<std::size_t>(pw) * ph * 4);
    // Copied row by row, since a pixmap's stride may be longer than its pixels.
    for (int y = 0; y < ph; ++y)
      std::memcpy(&image.rgba[static_cast<std::size_t>(y) * pw * 4], samples + y * stride,
                  static_cast<std::size_t>(pw) * 4);
    fz_drop_pixmap(ctx, pix);
    // Stretches the unit square over the area in device space, which is what placeImage expects.
    // The pixels cover only the visible part of the shading, so the shading's own ctm would put
    // them in the wrong place.
    const fz_matrix unit = fz_concat(fz_scale(area.x1 - area.x0, area.y1 - area.y0), fz_translate(area.x0, area.y0));
    placeImage(t, unit, image);
    OdImportStyle st;
    st.layer = t.layerStack.empty() ? std::string() : t.layerStack.back();
    t.sink->addImage(st, image);
    ++t.primitives;
  });
}

// Whether a clip path is one upright rectangle in device space: one
// subpath of straight segments whose points are all corners of its bounds.
struct RectangleCheck
{
  fz_matrix ctm;
  fz_rect bounds;
  int subpaths = 0;
  int points = 0;
  bool onCorners = true;
  bool curved = false;

  void point(float x, float y)
  {
    const fz_point p = fz_transform_point(fz_make_point(x, y), ctm);
    // The tolerance grows with the rectangle to absorb float rounding: bounds of 100 x 50 allow
    // 0.151.
    const float tol = 1e-3f * (1.0f + std::fabs(bounds.x1 - bounds.x0) + std::fabs(bounds.y1 - bounds.y0));
    const bool xOk = std::fabs(p.x - bounds.x0) <= tol || std::fabs(p.x - bounds.x1) <= tol;
    const bool yOk = std::fabs(p.y - bounds.y0) <= tol || std::fabs(p.y - bounds.y1) <= tol;
    // Both coordinates have to lie on an edge, which means on a corner. A rectangle turned by 45
    // degrees touches its bounds at the middle of the sides and is refused.
    onCorners = onCorners && xOk && yOk;
    ++points;
  }
};

void rectMoveTo(fz_context*, void* arg, float x, float y)
{
  RectangleCheck* c = static_cast<RectangleCheck*>(arg);
  ++c->subpaths;
  c->point(x, y);
}

void rectLineTo(fz_context*, void* arg, float x, float y)
{
  static_cast<RectangleCheck*>(arg)->point(x, y);
}

void rectCurveTo(fz_context*, void* arg, float, float, float, float, float, float)
{
  static_cast<RectangleCheck*>(arg)->curved = true;
}

void rectClose(fz_context*, void*) {}

bool isUprightRectangle(fz_context* ctx, const fz_path* path, fz_matrix ctm, fz_rect bounds)
{
  RectangleCheck check{ctm, bounds};
  fz_path_walker walker{};
  walker.moveto = rectMoveTo;
  walker.lineto = rectLineTo;
  walker.curveto = rectCurveTo;
  walker.closepath = rectClose;
  fz_walk_path(ctx, path, &walker, &check);
  // Four points when the path is closed by a close operator, five when a line leads back to the
  // start.
  return check.subpaths == 1 && !check.curved && check.onCorners && check.points >= 4 && check.points <= 5;
}

// Pushes exactly one entry, even for an empty path, because MuPDF sends one pop for each clip. The
// scissor argument is not used.
void devClipPath(fz_context*, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm, fz_rect)
{
  guarded(dev, [&](PageTranslator& t) {
    const fz_rect bounds = fz_bound_path(t.ctx, path, nullptr, ctm);
    t.pushClipPath(bounds, collect(t, path, ctm), evenOdd != 0, isUprightRectangle(t.ctx, path, ctm, bounds));
  });
}

// Only the bounds of the stroked area are known, so content is tested against them and cut to the
// enclosing clip path.
void devClipStrokePath(fz_context*, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                       fz_rect)
{
  guarded(dev, [&](PageTranslator& t) { t.pushClip(fz_bound_path(t.ctx, path, stroke, ctm)); });
}

void devClipText(fz_context*, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect)
{
  guarded(dev, [&](PageTranslator& t) {
    // The glyphs' outlines are the clip (by the non-zero rule, as glyphs
    // fill). A glyph without an outline (a bitmap font) leaves the clip
    // known by its bounds only.
    std::vector<PdfSubpath> outlines;
    bool allOutlined = true;
    for (const fz_text_span* span = text->head; span && allOutlined; span = span->next)
      for (int i = 0; i < span->len && allOutlined; ++i)
      {
        const fz_text_item& item = span->items[i];
        if (item.gid < 0)
          continue;
        fz_matrix trm = span->trm;
        trm.e = item.x;
        trm.f = item.y;
        fz_path* outline = outlineOf(t.ctx, span->font, item.gid, trm);
        if (!outline)
        {
          allOutlined = false;
          break;
        }
        std::vector<PdfSubpath> glyph;
        // The outline is MuPDF's and has no destructor to free it, so it is dropped here before an
        // exception goes on to guarded.
        try
        {
          glyph = collect(t, outline, ctm);
        }
        catch (...)
        {
          fz_drop_path(t.ctx, outline);
          throw;
        }
        fz_drop_path(t.ctx, outline);
        outlines.insert(outlines.end(), glyph.begin(), glyph.end());
      }
    // Text without any outline, such as a run of spaces, falls back to its bounds like text in a
    // bitmap font.
    if (allOutlined && !outlines.empty())
      t.pushClipPath(textBounds(t, text, ctm), outlines, false, false);
    else
      t.pushClip(textBounds(t, text, ctm));
  });
}

void devClipStrokeText(fz_context*, fz_device* dev, const fz_text* text, const fz_stroke_state*, fz_matrix ctm,
                       fz_rect)
{
  guarded(dev, [&](PageTranslator& t) { t.pushClip(textBounds(t, text, ctm)); });
}

void devClipImageMask(fz_context*, fz_device* dev, fz_image*, fz_matrix ctm, fz_rect)
{
  guarded(dev, [&](PageTranslator& t) { t.pushClip(fz_transform_rect(fz_unit_rect, ctm)); });
}

// Ends the innermost clip or soft mask. The test for an empty stack covers a pop that has no
// matching push.
void devPopClip(fz_context*, fz_device* dev)
{
  guarded(dev, [&](PageTranslator& t) {
    if (!t.clips.empty())
      t.clips.pop_back();
  });
}

// A soft mask: its definition runs between begin and end, then the masked
// content, then a pop_clip that ends the mask.
void devBeginMask(fz_context*, fz_device* dev, fz_rect area, int, fz_colorspace*, const float*, fz_color_params)
{
  guarded(dev, [&](PageTranslator& t) {
    // Pushed before the depth is raised and left in place by devEndMask, so the masked content is
    // still bounded by it; the pop after that content removes it. Clips inside the definition push
    // and pop above it as usual.
    t.pushClip(area);
    ++t.maskDepth;
  });
}

void devEndMask(fz_context*, fz_device* dev)
{
  // A counter and not a flag, because a mask's definition may itself use a mask. Drawing starts
  // again once the outermost definition has ended.
  guarded(dev, [&](PageTranslator& t) {
    if (t.maskDepth > 0)
      --t.maskDepth;
  });
}

void devBeginLayer(fz_context*, fz_device* dev, const char* name)
{
  guarded(dev, [&](PageTranslator& t) { t.beginLayer(name); });
}

void devEndLayer(fz_context*, fz_device* dev)
{
  guarded(dev, [&](PageTranslator& t) {
    if (!t.layerStack.empty())
      t.layerStack.pop_back();
  });
}

struct ContextCloser
{
  void operator()(fz_context* ctx) const { fz_drop_context(ctx); }
};

// One open document and its context.
class PdfSession
{
public:
  ~PdfSession() { close(); }

  // Opens from a file (path) or from bytes (data); the bytes must outlive
  // the session.
  OdImportResult open(const std::string& path, const OdUInt8* data, std::size_t size, const std::string& password,
                      MessageLog& log)
  {
    // A session can be opened again. After a failed open the context may still be there, but the
    // page count is 0, so importPage refuses every number; the next open or the destructor frees
    // it.
    close();
    m_ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!m_ctx)
    {
      log.add("PDF: out of memory");
      return kImportFail;
    }
    // The context keeps the address of log and uses it for messages during later calls too, so the
    // log has to outlive the session. Both users of this class declare the log first for that
    // reason.
    fz_set_warning_callback(m_ctx, onMupdfMessage, &log);
    fz_set_error_callback(m_ctx, onMupdfMessage, &log);
    fz_context* ctx = m_ctx;
    volatile bool ok = true;
    fz_stream* volatile stream = nullptr;
    fz_try(ctx)
    {
      fz_register_document_handlers(ctx);
      if (data)
      {
        stream = fz_open_memory(ctx, data, size);
        m_doc = fz_open_document_with_stream(ctx, "application/pdf", stream);
      }
      else
        m_doc = fz_open_document(ctx, path.c_str());
    }
    // The document holds a reference of its own to the stream, so ours is released whether or not
    // opening succeeded. For a file the pointer is null, which MuPDF accepts.
    fz_always(ctx) { fz_drop_stream(ctx, stream); }
    fz_catch(ctx) { ok = false; }
    if (!ok || !m_doc)
    {
      // Tells a file that cannot be opened from one that opens but is no PDF. Bytes in memory can
      // only be the second.
      if (!data && !fileReadable(path))
      {
        log.add("PDF: cannot open \"" + path + "\"");
        return kImportCantOpenFile;
      }
      log.add("PDF: not a readable PDF file");
      return kImportBadFile;
    }
    volatile int needs = 0;
    // MuPDF tries the empty password by itself, so a file encrypted with an empty user password
    // asks for none. The value -1 marks an exception, as distinct from the answers 0 and 1.
    fz_try(ctx) { needs = fz_needs_password(ctx, m_doc); }
    fz_catch(ctx) { needs = -1; }
    if (needs < 0)
    {
      log.add("PDF: the encryption of the file is not understood");
      return kImportDecryptionError;
    }
    if (needs)
    {
      volatile int authenticated = 0;
      fz_try(ctx) { authenticated = fz_authenticate_password(ctx, m_doc, password.c_str()); }
      fz_catch(ctx) { authenticated = 0; }
      if (!authenticated)
      {
        log.add(password.empty() ? "PDF: the file is encrypted and no password was given"
                                 : "PDF: the password is wrong");
        return kImportBadPassword;
      }
    }
    volatile int pages = 0;
    fz_try(ctx) { pages = fz_count_pages(ctx, m_doc); }
    fz_catch(ctx) { pages = -1; }
    if (pages < 0)
    {
      log.add("PDF: the page tree is damaged");
      return kImportBadFile;
    }
    // The count is the page tree's own word. Every page is an object of its
    // own, in the cross-reference and in the bytes of the file: a tree that
    // claims more is damage, refused before anything is sized by it.
    volatile int objects = 0;
    fz_try(ctx)
    {
      pdf_document* pdf = pdf_specifics(ctx, m_doc);
      objects = pdf ? pdf_xref_len(ctx, pdf) - 1 : pages;    // entry 0 heads the free list
    }
    fz_catch(ctx) { objects = 0; }
    const OdUInt64 bytes = data ? OdUInt64(size) : fileSize(path);
    // A tree that claims 1,000,000 pages in a file with 51 cross-reference entries is refused, as
    // only 50 objects can be pages. The byte count is a second bound that does not depend on the
    // cross-reference table.
    if (pages > objects || OdUInt64(pages) > bytes)
    {
      log.add("PDF: the page tree claims " + std::to_string(pages) + " pages; the file holds " +
              std::to_string(std::max(int(objects), 0)) + " objects");
      return kImportBadFile;
    }
    // Set only after every check, so a count other than 0 means the document is open and unlocked.
    m_pages = pages;
    return kImportSuccess;
  }

  int pages() const { return m_pages; }

  // Runs one page, counted from 1, into sink. Primitives go to the sink as they are met, so on a
  // failure halfway those already handed over stay there.
  OdImportResult importPage(int pageNumber, const ImportSettings& settings, OdImportSink& sink, MessageLog& log)
  {
    if (pageNumber < 1 || pageNumber > m_pages)
    {
      log.add("PDF: page " + std::to_string(pageNumber) + " asked for, the file has " + std::to_string(m_pages));
      return kImportPageNotFound;
    }
    fz_context* ctx = m_ctx;
    PageTranslator t;
    t.ctx = ctx;
    t.sink = &sink;
    t.settings = settings;
    t.log = &log;
    fz_page* volatile page = nullptr;
    ImportDevice* volatile dev = nullptr;
    volatile bool ok = true;
    fz_try(ctx)
    {
      // MuPDF counts pages from 0.
      page = fz_load_page(ctx, m_doc, pageNumber - 1);
      t.page = fz_bound_page(ctx, page);
    }
    fz_catch(ctx) { ok = false; }
    if (!ok)
    {
      fz_drop_page(ctx, page);
      log.add("PDF: page " + std::to_string(pageNumber) + " cannot be read");
      return kImportBadFile;
    }
    // The paper size in millimetres, without scaling or rotation: 612 x 792 points give 215.9 x
    // 279.4.
    sink.setLayoutSize((t.page.x1 - t.page.x0) * kMmPerPoint, (t.page.y1 - t.page.y0) * kMmPerPoint);
    const std::string blockName = "PDF page " + std::to_string(pageNumber);
    if (settings.asBlock)
      sink.beginBlock(blockName);
    fz_try(ctx)
    {
      // MuPDF returns zeroed memory for the whole ImportDevice. Callbacks not set below stay null,
      // and MuPDF skips them. The pointer t has to be set before the run, as guarded reads it
      // first.
      dev = static_cast<ImportDevice*>(fz_new_derived_device(ctx, ImportDevice));
      dev->t = &t;
      dev->base.fill_path = devFillPath;
      dev->base.stroke_path = devStrokePath;
      dev->base.fill_text = devFillText;
      dev->base.stroke_text = devStrokeText;
      dev->base.fill_image = devFillImage;
      dev->base.fill_image_mask = devFillImageMask;
      dev->base.fill_shade = devFillShade;
      dev->base.clip_path = devClipPath;
      dev->base.clip_stroke_path = devClipStrokePath;
      dev->base.clip_text = devClipText;
      dev->base.clip_stroke_text = devClipStrokeText;
      dev->base.clip_image_mask = devClipImageMask;
      dev->base.pop_clip = devPopClip;
      dev->base.begin_mask = devBeginMask;
      dev->base.end_mask = devEndMask;
      dev->base.begin_layer = devBeginLayer;
      dev->base.end_layer = devEndLayer;
      // With the identity matrix one device unit is one point and y runs down from the top, which
      // toDrawing and the line weights count on.
      fz_run_page(ctx, page, &dev->base, fz_identity, nullptr);
      fz_close_device(ctx, &dev->base);
    }
    fz_always(ctx)
    {
      // dev is null when creating the device failed; base cannot be reached through it then.
      fz_drop_device(ctx, dev ? &dev->base : nullptr);
      fz_drop_page(ctx, page);
    }
    fz_catch(ctx) { ok = false; }
    if (settings.asBlock)
    {
      // Done before the results are looked at, so a block that was begun is ended and placed on
      // failure too and the sink is not left inside it.
      sink.endBlock();
      sink.insertBlock(blockName, OdGePoint2d(0, 0), 1.0, 0.0);
    }
    // Looked at before ok, because an exception kept from a callback says more than the plain
    // remark that the page is damaged.
    if (!t.failure.empty())
    {
      log.add("PDF: " + t.failure);
      return kImportFail;
    }
    if (!ok)
    {
      log.add("PDF: page " + std::to_string(pageNumber) + " is damaged");
      return kImportBadFile;
    }
    if (t.primitives == 0)
      log.add("PDF: page " + std::to_string(pageNumber) + " draws nothing that was asked for");
    return kImportSuccess;
  }

  // The document goes before the context it was made in. The pointers are cleared so that a second
  // call, such as the destructor's, does nothing.
  void close()
  {
    if (m_ctx)
    {
      fz_drop_document(m_ctx, m_doc);
      fz_drop_context(m_ctx);
    }
    m_ctx = nullptr;
    m_doc = nullptr;
    m_pages = 0;
  }

private:
  // The size of a file on disk; as large as can be when it cannot be told
  // (the reader then finds what is wrong).
  static OdUInt64 fileSize(const std::string& path)
  {
    std::error_code ec;
    const std::uintmax_t n = std::filesystem::file_size(path, ec);
    // The largest value makes the page count test in open pass when the size is unknown.
    return ec ? ~OdUInt64(0) : OdUInt64(n);
  }

  static bool fileReadable(const std::string& path)
  {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f)
      std::fclose(f);
    return f != nullptr;
  }

  fz_context* m_ctx = nullptr;
  fz_document* m_doc = nullptr;
  int m_pages = 0;
};

// The names and defaults of the property set. The type given here should match the getter used for
// it, as with the 64-bit page number read by getInteger.
std::vector<OdImportPropertyDef> pdfProperties()
{
  return {{"Database", OdVariant(static_cast<const OdRxObject*>(nullptr))},
          {"PdfPath", OdVariant(OdString())},
          {"Password", OdVariant(OdString())},
          {"PageNumber", OdVariant(OdInt64(1))},
          {"Rotation", OdVariant(0.0)},
          {"Scaling", OdVariant(1.0)},
          {"ImportVectorGeometry", OdVariant(true)},
          {"ImportSolidFills", OdVariant(true)},
          {"ImportTrueTypeText", OdVariant(true)},
          {"ImportRasterImages", OdVariant(true)},
          {"ImportGradientFills", OdVariant(false)},
          {"ImportAsBlock", OdVariant(false)},
          {"JoinLineAndArcSegments", OdVariant(true)},
          {"ConvertSolidsToHatches", OdVariant(false)},
          {"ApplyLineweight", OdVariant(true)},
          {"ImportTrueTypeTextAsGeometry", OdVariant(false)},
          {"UseGeometryOptimization", OdVariant(true)}};
}

// Numbers below 1 or too large for an int become 0, which importPage answers with
// kImportPageNotFound, instead of being cut down to some other page.
int pageNumberOf(const OdImportProperties& props)
{
  const OdInt64 n = props.getInteger("PageNumber");
  return n < 1 || n > 0x7FFFFFFF ? 0 : static_cast<int>(n);
}

class PdfImporter : public OdPdfImport
{
public:
  PdfImporter()
  {
    m_props = odPdfImportDefaultProperties();
    m_log.messages = &m_messages;
  }

  // The importer's own set and not a copy: values put into it take effect at the next load or
  // import.
  OdRxDictionaryPtr properties() override { return OdRxDictionaryPtr(m_props.get()); }
  const std::vector<std::string>& messages() const override { return m_messages; }
  int getPageCount() const override { return m_loaded ? m_session.pages() : 0; }

  OdImportResult load() override
  {
    // Cleared first, so that getPageCount gives 0 if this load fails after an earlier one
    // succeeded.
    m_loaded = false;
    m_loadedPath = m_props->getString("PdfPath").toUtf8();
    m_loadedPassword = m_props->getString("Password").toUtf8();
    const OdImportResult r = m_session.open(m_loadedPath, nullptr, 0, m_loadedPassword, m_log);
    m_loaded = r == kImportSuccess;
    return r;
  }

  // Imports the chosen page, reusing the open document as long as path and password are the ones
  // it was loaded with. Changing only the page number or a drawing option does not parse the file
  // again.
  OdImportResult import() override
  {
    OdImportSinkPtr pSink = odImportSinkFor(m_props->getObject("Database").get());
    if (pSink.isNull())
    {
      m_log.add("PDF: no drawing to import into");
      return kImportFail;
    }
    if (!m_loaded || m_loadedPath != m_props->getString("PdfPath").toUtf8() ||
        m_loadedPassword != m_props->getString("Password").toUtf8())
    {
      const OdImportResult r = load();
      if (r != kImportSuccess)
        return r;
    }
    OdImportResult r = kImportFail;
    try
    {
      r = m_session.importPage(pageNumberOf(*m_props), settingsOf(*m_props), *pSink, m_log);
    }
    catch (const OdError& e)
    {
      m_log.add("PDF: " + e.description().toUtf8());
    }
    catch (const std::exception& e)
    {
      m_log.add(std::string("PDF: ") + e.what());
    }
    // Called also after a failed or interrupted page, so the sink can complete what it was given.
    // The earlier returns skip it, as nothing has reached the sink by then.
    pSink->finish();
    return r;
  }

private:
  // Members are destroyed in reverse order, so the session goes before the log its context points
  // to, and the log before the vector it writes into. Keep them in this order.
  OdSmartPtr<OdImportProperties> m_props;
  std::vector<std::string> m_messages;
  MessageLog m_log;
  PdfSession m_session;
  bool m_loaded = false;
  std::string m_loadedPath;
  std::string m_loadedPassword;
};

class PdfImportModule : public OdPdfImportModule
{
public:
  void initApp() override {}
  void uninitApp() override {}
  OdPdfImportPtr create() override { return OdRxObjectImpl<PdfImporter, OdPdfImport>::createObject(); }
};
} // namespace

// The session is local, so data is needed only until this returns. When opening fails, sink is not
// touched and finish is not called.
OdImportResult odPdfImportFromMemory(const OdUInt8* data, std::size_t size, const OdImportProperties& props,
                                     OdImportSink& sink, std::vector<std::string>& messages)
{
  MessageLog log;
  log.messages = &messages;
  // Declared after log so that it is destroyed first; MuPDF may still report through the log while
  // the document closes.
  PdfSession session;
  const OdImportResult r = session.open(std::string(), data, size, props.getString("Password").toUtf8(), log);
  if (r != kImportSuccess)
    return r;
  OdImportResult result = kImportFail;
  try
  {
    result = session.importPage(pageNumberOf(props), settingsOf(props), sink, log);
  }
  catch (const OdError& e)
  {
    log.add("PDF: " + e.description().toUtf8());
  }
  catch (const std::exception& e)
  {
    log.add(std::string("PDF: ") + e.what());
  }
  sink.finish();
  return result;
}

// Each call makes a new set, so a caller can change its values without touching those of an
// importer.
OdSmartPtr<OdImportProperties> odPdfImportDefaultProperties()
{
  OdSmartPtr<OdImportProperties> props = OdRxObjectImpl<OdImportProperties, OdImportProperties>::createObject();
  props->define(pdfProperties());
  return props;
}

OdRxModule* odPdfImportCreateModule(const OdString& moduleName)
{
  return OdRxStaticModule<PdfImportModule, PdfImportModule>::createModule(moduleName);
}
