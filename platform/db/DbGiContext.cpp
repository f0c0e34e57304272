// The database's drawing context: table values read once and kept per id,
// support files looked for only inside known folders.
#include "DbGiContext.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "DbLayoutSource.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDictionary.h"
#include "OdDbDxfGroups.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdFont.h"
#include "OdDbSymbolTableRecord.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

// Answers what a renderer asks about a drawing by translating table records into the drawing
// interface's types. Results are cached by stub and do not follow later edits, so clearCache must
// run after records change. One mutex guards the cache; it is recursive because lookups call each
// other while holding it, as findShape does with textStyle. Pointers and references handed out
// belong to the cache and end with it. The plot style table, support folders and warnings are kept
// when the cache is cleared.
RX_DEFINE_BUILTIN_MEMBERS(OdGiContextForDbDatabase, OdGiDefaultContext, nullptr)

struct OdGiContextForDbDatabase::Cache
{
  std::unordered_map<OdDbStub*, OdGiLayerTraits> layers;
  // Callers get the address of the heap object, which stays put when the map grows. A null entry
  // is an answer too: the id has no pattern to draw.
  std::unordered_map<OdDbStub*, std::unique_ptr<OdGiLinetype>> linetypes;
  std::unordered_map<OdDbStub*, std::unique_ptr<OdGiTextStyle>> styles;
  std::unordered_map<OdDbStub*, std::vector<OdDbStub*>> frozenInViewport;
  // Shape names (upper case) to their style and number, once looked up.
  bool shapesIndexed = false;
  std::map<std::wstring, std::pair<OdDbStub*, OdUInt16>> shapes;
  std::vector<OdString> warnings;
  // Null until layoutViews is first called; dropped again when the layout changes.
  std::unique_ptr<OdDbLayoutViews> views;
  std::unordered_map<OdDbStub*, OdString> plotStyleNames;
};

OdGiContextForDbDatabase::OdGiContextForDbDatabase() : m_cache(new Cache) {}
OdGiContextForDbDatabase::~OdGiContextForDbDatabase() = default;

OdGiContextForDbDatabasePtr OdGiContextForDbDatabase::createObject()
{
  // Whoever draws a database may also ask its viewports for their views.
  odDbRegisterViewportAbstractView();
  return OdGiContextForDbDatabasePtr(new OdRxObjectImpl<OdGiContextForDbDatabase>(), kOdRxAttach);
}

// The chosen layout belongs to the old drawing, so it is forgotten and activeLayout falls back to
// the new drawing's current one. clearCache takes the same mutex again, which a recursive one
// allows.
void OdGiContextForDbDatabase::setDatabase(OdDbDatabase* pDb)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_pDb = pDb;
  m_layoutId = OdDbObjectId();
  clearCache();
}

// Line types, text styles and layout views obtained earlier are destroyed here; no caller may
// still be using them.
void OdGiContextForDbDatabase::clearCache()
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // Moved out before the reset, since the log describes the whole run and not the cached values.
  std::vector<OdString> warnings = std::move(m_cache->warnings);
  m_cache.reset(new Cache);
  m_cache->warnings = std::move(warnings);
}

// Folders are searched in the order they were added, after the drawing's own.
void OdGiContextForDbDatabase::addSupportFolder(const OdString& folder)
{
  if (!folder.isEmpty())
    m_folders.push_back(folder);
}

namespace
{
// Any transparency not given as an alpha value becomes the default one.
OdGiTransparency giTransparency(const OdCmTransparency& t)
{
  return t.isByAlpha() ? OdGiTransparency::alpha(t.alpha()) : OdGiTransparency();
}
} // namespace

namespace
{
// The layer record keeps its plot style name only among its stored groups
// (390, a handle).
OdDbStub* layerPlotStyleName(const OdDbLayerTableRecord* layer)
{
  OdDbDatabase* pDb = layer->database();
  if (pDb == nullptr)
    return nullptr;
  // The first group 390 decides, whether or not its value can be read.
  for (const OdDbDxfGroups::Group g : layer->dxfGroups())
  {
    if (g.code != 390)
      continue;
    // Built digit by digit: "1F" gives 1, then 1 * 16 + 15 = 31.
    OdUInt64 h = 0;
    size_t digits = 0;
    for (char c : g.value)
    {
      const int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                  : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
      // Sixteen hex digits fill the 64 bits; a seventeenth would push the first ones out, so it is
      // refused like a character that is no digit.
      if (d < 0 || ++digits > 16)
        return nullptr;
      h = (h << 4) | OdUInt64(d);
    }
    // An empty value also ends up as 0 here and means no plot style.
    return h == 0 ? nullptr : pDb->getOdDbObjectId(OdDbHandle(h)).stub();
  }
  return nullptr;
}
} // namespace

void OdGiContextForDbDatabase::setPlotStyleTable(OdGiPlotStyleTable* pTable)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_plotStyles = pTable;
  // Lets plotStylePen leave without taking the mutex when no table is set.
  m_hasPlotStyles = pTable != nullptr;
}

void OdGiContextForDbDatabase::loadPlotStyleTable(OdStreamBuf* pStream)
{
  // A table that fails to load must not leave the previous one in force:
  // the output would show pens nobody asked for.
  setPlotStyleTable(nullptr);
  setPlotStyleTable(odgiReadPlotStyleTable(pStream).get());
}

// The name is not read from the object itself: its owner is a dictionary, and the entry that holds
// this id gives the name.
OdString OdGiContextForDbDatabase::plotStyleNameOf(OdDbStub* id) const
{
  if (id == nullptr)
    return OdString(L"Normal");
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto it = m_cache->plotStyleNames.find(id);
  if (it != m_cache->plotStyleNames.end())
    return it->second;
  OdString name;
  // Whatever fails while opening the object or its owner counts as no name found, so drawing goes
  // on with the fallback.
  try
  {
    OdDbObjectPtr obj = OdDbObjectId(id).openObject();
    if (!obj.isNull())
    {
      OdDbDictionaryPtr owner = OdDbDictionary::cast(obj->ownerId().openObject().get());
      if (!owner.isNull())
        name = owner->nameAt(OdDbObjectId(id));
    }
  }
  catch (...)
  {
  }
  // An id that names nothing falls back to the style every table has.
  if (name.isEmpty())
    name = OdString(L"Normal");
  // The fallback is kept as well, so a bad id is opened once and not for each entity that uses it.
  m_cache->plotStyleNames.emplace(id, name);
  return name;
}

bool OdGiContextForDbDatabase::plotStylePen(const OdGiSubEntityTraitsData& traits, OdGiPlotStylePen& pen) const
{
  // A relaxed read is enough: it only saves the lock, and the table itself is fetched under the
  // mutex and tested again below.
  if (!m_hasPlotStyles.load(std::memory_order_relaxed))
    return false;
  OdGiPlotStyleTablePtr table;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // This copy keeps the table alive if another thread replaces it, so the pen can be looked up
    // after the mutex is released.
    table = m_plotStyles;
  }
  if (table.isNull())
    return false;
  if (table->isColorDependent())
  {
    const OdCmEntityColor& c = traits.trueColor;
    // By-layer and by-block colours must be resolved by the caller; as they stand they select no
    // pen.
    if (!c.isByACI() && !c.isByColor() && !c.isForeground())
      return false;
    const int index = c.colorIndex();
    // Pens exist for 1 to 255: index 7 is looked up, while 0 and 256 return false.
    return index >= 1 && index <= 255 && table->penForColor(OdUInt16(index), pen);
  }
  return table->penForName(plotStyleNameOf(traits.plotStyleName), pen);
}

// Returned by value, so the traits stay usable after the cache is cleared.
OdGiLayerTraits OdGiContextForDbDatabase::layerTraits(OdDbStub* layerId) const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto it = m_cache->layers.find(layerId);
  if (it != m_cache->layers.end())
    return it->second;
  OdGiLayerTraits traits;
  // What remains when the id names no layer. These defaults are cached like real traits.
  traits.color = OdCmEntityColor(OdCmEntityColor::kForeground);
  traits.lineWeight = kOdGiLnWtByLwDefault;
  OdDbObjectPtr obj = OdDbObjectId(layerId).openObject();
  if (!obj.isNull() && obj->isKindOf(OdDbLayerTableRecord::desc()))
  {
    const auto* layer = static_cast<const OdDbLayerTableRecord*>(obj.get());
    traits.color = layer->color();
    traits.lineType = layer->linetypeObjectId().stub();
    traits.lineWeight = int(layer->lineWeight());
    traits.transparency = giTransparency(layer->transparency());
    traits.isOff = layer->isOff();
    traits.isFrozen = layer->isFrozen();
    traits.isPlottable = layer->isPlottable();
    traits.plotStyleName = layerPlotStyleName(layer);
  }
  m_cache->layers.emplace(layerId, traits);
  return traits;
}

namespace
{
// The drawing interface's text style of a style record.
void fillTextStyle(OdGiTextStyle& style, const OdDbTextStyleTableRecord* rec, OdDbDatabase* pDb)
{
  // Each bit is tested alone, so a value of 6 turns both flags on.
  const int gen = rec->textGenerationFlags();
  // A width scale of zero or less would collapse or mirror the text, so 1.0 stands in for it.
  style.set(rec->fileName(), rec->bigFontFileName(), rec->textSize(), rec->xScale() > 0 ? rec->xScale() : 1.0,
            rec->obliquingAngle(), 1.0, (gen & 2) != 0, (gen & 4) != 0, rec->isVertical(), false, false);
  OdString face;
  bool bold = false, italic = false;
  int charset = 0, pitch = 0;
  rec->font(face, bold, italic, charset, pitch);
  // The typeface is set only when the record names one; otherwise the font files given above stay
  // in charge.
  if (!face.isEmpty())
    style.setFont(face, bold, italic, charset, pitch);
  style.setStyleName(rec->getName());
  style.setShapeFile(rec->isShapeFile());
  if (pDb)
    style.setCodePage(pDb->getDWGCODEPAGE());
}
} // namespace

OdGiDrawablePtr OdGiContextForDbDatabase::drawableOf(OdDbStub* id) const
{
  if (!id)
    return OdGiDrawablePtr();
  return OdGiDrawablePtr(OdDbObjectId(id).openObject().get());
}

// Returns null for a null id, an id that is no line type, and a continuous one without dashes. The
// result stays owned by the cache.
const OdGiLinetype* OdGiContextForDbDatabase::lineType(OdDbStub* lineTypeId) const
{
  if (!lineTypeId)
    return nullptr;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto it = m_cache->linetypes.find(lineTypeId);
  // A stored null counts as a hit, so a continuous line type is not opened again.
  if (it != m_cache->linetypes.end())
    return it->second.get();
  std::unique_ptr<OdGiLinetype> lt;
  OdDbObjectPtr obj = OdDbObjectId(lineTypeId).openObject();
  if (!obj.isNull() && obj->isKindOf(OdDbLinetypeTableRecord::desc()))
  {
    const auto* rec = static_cast<const OdDbLinetypeTableRecord*>(obj.get());
    lt.reset(new OdGiLinetype);
    const int n = rec->numDashes();
    for (int i = 0; i < n; ++i)
    {
      OdGiLinetypeDash d;
      d.length = rec->dashLengthAt(i);
      if (rec->hasShapeOrTextAt(i))
      {
        OdDbObjectPtr st = rec->shapeStyleAt(i).openObject();
        if (!st.isNull() && st->isKindOf(OdDbTextStyleTableRecord::desc()))
          fillTextStyle(d.style, static_cast<const OdDbTextStyleTableRecord*>(st.get()), m_pDb.get());
        // Text decides the kind: a dash with text ignores its shape number, one without is drawn
        // as a shape.
        const OdString text = rec->textAt(i);
        if (!text.isEmpty())
        {
          d.kind = OdGiLinetypeDash::kText;
          d.text = text;
        }
        else
        {
          d.kind = OdGiLinetypeDash::kShape;
          d.shapeNumber = rec->shapeNumberAt(i);
          // Forced on, even if the style record lacks the flag, and set before the style is loaded
          // below.
          d.style.setShapeFile(true);
        }
        d.shapeScale = rec->shapeScaleAt(i);
        d.shapeRotation = rec->shapeRotationAt(i);
        d.rotationAbsolute = rec->shapeIsUcsOrientedAt(i);
        d.shapeOffset = rec->shapeOffsetAt(i);
        // The line typer draws with the style as it is: its font is loaded
        // here, once for every use of the line type.
        d.style.loadStyleRec(this);
      }
      lt->dashes.push_back(d);
    }
    // Null tells the caller to draw a plain line, with no pattern to step through.
    if (lt->isContinuous() && lt->dashes.empty())
      lt.reset();
  }
  // Taken before the move below, which leaves lt empty.
  const OdGiLinetype* result = lt.get();
  m_cache->linetypes.emplace(lineTypeId, std::move(lt));
  return result;
}

// Never returns null, unlike lineType. The font is not loaded here; findShape does that itself for
// the styles it uses.
const OdGiTextStyle* OdGiContextForDbDatabase::textStyle(OdDbStub* styleId) const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  OdDbStub* key = styleId;
  // Opened even when the style is cached, because the key depends on it: ids that name no text
  // style all share the entry of the standard style.
  OdDbObjectPtr obj = OdDbObjectId(styleId).openObject();
  if ((obj.isNull() || !obj->isKindOf(OdDbTextStyleTableRecord::desc())) && !m_pDb.isNull())
  {
    key = m_pDb->getTextStyleStandardId().stub();
    obj = OdDbObjectId(key).openObject();
  }
  auto it = m_cache->styles.find(key);
  if (it != m_cache->styles.end())
    return it->second.get();
  // Even a drawing without a usable standard style gets a style, with a fixed fallback typeface.
  std::unique_ptr<OdGiTextStyle> style(new OdGiTextStyle);
  if (!obj.isNull() && obj->isKindOf(OdDbTextStyleTableRecord::desc()))
    fillTextStyle(*style, static_cast<const OdDbTextStyleTableRecord*>(obj.get()), m_pDb.get());
  else
    style->setFont(OdString("DejaVu Sans"), false, false);
  const OdGiTextStyle* result = style.get();
  m_cache->styles.emplace(key, std::move(style));
  return result;
}

bool OdGiContextForDbDatabase::isLayerFrozenInViewport(OdDbStub* viewportId, OdDbStub* layerId) const
{
  if (!viewportId || !layerId)
    return false;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto it = m_cache->frozenInViewport.find(viewportId);
  if (it == m_cache->frozenInViewport.end())
  {
    // Stays empty when the id is not a viewport, and is cached that way: no layer is frozen there.
    std::vector<OdDbStub*> frozen;
    OdDbObjectPtr obj = OdDbObjectId(viewportId).openObject();
    if (!obj.isNull() && obj->isKindOf(OdDbViewport::desc()))
    {
      const OdDbObjectIdArray ids = static_cast<const OdDbViewport*>(obj.get())->frozenLayers();
      for (unsigned i = 0; i < ids.length(); ++i)
        frozen.push_back(ids[i].stub());
    }
    it = m_cache->frozenInViewport.emplace(viewportId, std::move(frozen)).first;
  }
  return std::find(it->second.begin(), it->second.end(), layerId) != it->second.end();
}

// The first call indexes the shapes of every shape file style; later calls only search the map.
// When the name is unknown, both outputs are left alone.
bool OdGiContextForDbDatabase::findShape(const OdString& name, OdUInt16& code, const OdGiTextStyle*& pStyle) const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!m_cache->shapesIndexed && !m_pDb.isNull())
  {
    // Set before the scan, so a scan that throws is not repeated until the cache is cleared.
    m_cache->shapesIndexed = true;
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(m_pDb->getTextStyleTableId().openObject().get());
    for (OdDbSymbolTableIteratorPtr it = table.isNull() ? OdDbSymbolTableIteratorPtr() : table->newIterator();
         !it.isNull() && !it->done(); it->step())
    {
      OdDbObjectPtr rec = it->getRecordId().openObject();
      if (rec.isNull() || !rec->isKindOf(OdDbTextStyleTableRecord::desc()) ||
          !static_cast<const OdDbTextStyleTableRecord*>(rec.get())->isShapeFile())
        continue;
      const OdGiTextStyle* style = textStyle(rec->objectId().stub());
      // The loaded font stays with the cached style, so the pointer returned at the end is ready
      // to draw with.
      style->loadStyleRec(this);
      if (!style->isShapeLoaded())
        continue;
      OdFontPtr font = style->getFont();
      OdCharArray chars;
      font->getAvailableCharacters(chars);
      for (unsigned i = 0; i < chars.length(); ++i)
      {
        OdString shapeName = font->getShapeName(OdUInt16(chars[i]));
        if (shapeName.isEmpty())
          continue;
        shapeName.makeUpper();
        // emplace keeps the first entry: when two files define a shape of the same name, the style
        // that comes first in the table wins.
        m_cache->shapes.emplace(shapeName.toStdWString(), std::make_pair(rec->objectId().stub(), OdUInt16(chars[i])));
      }
    }
  }
  OdString key = name;
  key.makeUpper();
  auto it = m_cache->shapes.find(key.toStdWString());
  if (it == m_cache->shapes.end())
    return false;
  code = it->second.second;
  pStyle = textStyle(it->second.first);
  return true;
}

bool OdGiContextForDbDatabase::isLineWeightDisplayOn() const
{
  // A negative value means no override, and the drawing's own setting decides; 0 forces the
  // display off and a positive value on.
  if (m_lwDisplay >= 0)
    return m_lwDisplay != 0;
  return !m_pDb.isNull() && m_pDb->getLWDISPLAY();
}

namespace
{
namespace fs = std::filesystem;

// The entry of the folder whose name is the name, ignoring case when no
// exact match exists; empty when there is none (or several).
fs::path findInFolder(const fs::path& folder, const std::string& name)
{
  // The error code overloads keep a missing or unreadable folder from throwing; it just yields no
  // match.
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec))
    return fs::path();
  const fs::path exact = folder / name;
  if (fs::is_regular_file(exact, ec))
    return exact;
  // Folds ASCII letters only and leaves other bytes as they are, so the result does not depend on
  // the locale.
  auto lower = [](std::string s) {
    for (auto& c : s)
      if (c >= 'A' && c <= 'Z')
        c = char(c - 'A' + 'a');
    return s;
  };
  const std::string want = lower(name);
  fs::path found;
  int matches = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (lower(it->path().filename().string()) == want && it->is_regular_file(ec))
    {
      found = it->path();
      ++matches;
    }
  // On a case-sensitive file system "TXT.SHX" and "Txt.shx" can stand side by side. Asked for
  // "txt.shx" this counts 2 and returns nothing, rather than whichever the folder lists first.
  return matches == 1 ? found : fs::path();
}
} // namespace

OdString OdGiContextForDbDatabase::findFile(const OdString& fileName) const
{
  // Only the file name counts: a drawing must not steer the lookup into
  // other folders with a path of its own.
  std::string name = fileName.toUtf8();
  // Both separators are cut on every platform, since drawings carry Windows paths: "fonts\txt.shx"
  // becomes "txt.shx".
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos)
    name = name.substr(slash + 1);
  // A name ending in a separator is empty by now, the dot names stand for folders, and an embedded
  // zero would end the name early in system calls.
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
    return OdString();
  std::vector<fs::path> folders;
  if (!m_pDb.isNull())
  {
    // The drawing's own folder goes first, so a file beside it wins over one of the same name in a
    // support folder. A drawing without a file name adds none.
    const std::string drawing = m_pDb->getFilename().toUtf8();
    if (!drawing.empty())
      folders.push_back(fs::path(drawing).parent_path());
  }
  for (const auto& f : m_folders)
    folders.push_back(fs::path(f.toUtf8()));
  for (const auto& folder : folders)
  {
    const fs::path p = findInFolder(folder, name);
    if (!p.empty())
      return OdString(p.string());
  }
  return OdString();
}

void OdGiContextForDbDatabase::reportWarning(const OdString& message) const
{
  {
    // The inner block releases the mutex before the base class is called. A full log drops the
    // message, but the base still gets it unless the context is quiet.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A damaged drawing can repeat one fault endlessly; keep a bounded log.
    if (m_cache->warnings.size() < 10000)
      m_cache->warnings.push_back(message);
  }
  if (!m_quiet)
    OdGiContext::reportWarning(message);
}

// Returns a copy, which the caller can walk while other threads add messages.
std::vector<OdString> OdGiContextForDbDatabase::warnings() const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_cache->warnings;
}

void OdGiContextForDbDatabase::setActiveLayout(const OdDbObjectId& layoutId)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_layoutId = layoutId;
  // Only the views depend on the layout; layers, line types and styles stay cached.
  m_cache->views.reset();
}

// A layout set explicitly wins; otherwise the drawing's current layout is asked for on each call.
OdDbObjectId OdGiContextForDbDatabase::activeLayout() const
{
  if (!m_layoutId.isNull() || m_pDb.isNull())
    return m_layoutId;
  return m_pDb->currentLayoutId();
}

// The reference is valid until setActiveLayout, setDatabase or clearCache drops the views.
const OdDbLayoutViews& OdGiContextForDbDatabase::layoutViews() const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // The collector receives this context and may ask it for more while the mutex is held. A later
  // change of the drawing's current layout does not rebuild the views by itself.
  if (!m_cache->views)
    m_cache->views.reset(new OdDbLayoutViews(odDbCollectLayoutViews(m_pDb.get(), activeLayout(), this)));
  return *m_cache->views;
}

bool OdGiContextForDbDatabase::isModelLayout() const
{
  return layoutViews().isModel;
}

OdUInt32 OdGiContextForDbDatabase::numViewports() const
{
  return OdUInt32(layoutViews().views.size());
}

OdGsViewportInfo OdGiContextForDbDatabase::viewportAt(OdUInt32 index) const
{
  const OdDbLayoutViews& v = layoutViews();
  // An index past the end gives a default viewport instead of reading outside the list.
  return index < v.views.size() ? v.views[index] : OdGsViewportInfo();
}

OdUInt32 OdGiContextForDbDatabase::activeViewportIndex() const
{
  return layoutViews().active;
}
