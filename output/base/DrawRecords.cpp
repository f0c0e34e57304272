#include "DrawRecords.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <ostream>
#include <string_view>

#include "DriverState.h"

DrawName::DrawName(const std::string& text)
{
  if (!text.empty()) {
    std::unique_ptr<Body> made(new Body);
    made->text = text;
    body = made.release();
  }
}

DrawName::DrawName(const char* text) : DrawName(std::string(text ? text : ""))
{
}

const std::string& DrawName::EmptyText() noexcept
{
  static const std::string empty;
  return empty;
}

void DrawName::Release() noexcept
{
  if (--body->refs == 0)
    delete body;
  body = nullptr;
}

namespace {

std::mutex& LooseStoreLock()
{
  static std::mutex lock;
  return lock;
}

} // namespace

const DrawEntityTagBody* DrawNameStore::Tag(const DrawName& blockHandle, const DrawName& className,
                                            const DrawName& hyperlink)
{
  if (blockHandle.empty() && className.empty() && hyperlink.empty())
    return nullptr;
  std::unique_lock<std::mutex> held;
  if (lockOwn)
    held = std::unique_lock<std::mutex>(LooseStoreLock());
  tags.push_back(DrawEntityTagBody{blockHandle, className, hyperlink});
  return &tags.back();
}

const std::string* DrawNameStore::Text(std::string_view text)
{
  std::string made(text); // before the lock and before text may change
  std::unique_lock<std::mutex> held;
  if (lockOwn)
    held = std::unique_lock<std::mutex>(LooseStoreLock());
  // The records of one entity share the text made for the first of them.
  if (!texts.empty() && texts.back() == made)
    return &texts.back();
  texts.push_back(std::move(made));
  return &texts.back();
}

void DrawNameStore::Clear() noexcept
{
  std::unique_lock<std::mutex> held;
  if (lockOwn)
    held = std::unique_lock<std::mutex>(LooseStoreLock());
  tags.clear();
  texts.clear();
}

DrawNameStore& DrawNameStore::Loose()
{
  // Never dropped: records made outside a device may live until the process ends.
  static DrawNameStore* const loose = new DrawNameStore(true);
  return *loose;
}

const DrawName& DrawEntityTag::EmptyName() noexcept
{
  static const DrawName empty;
  return empty;
}

std::ostream& operator<<(std::ostream& out, const DrawName& name)
{
  return out << name.str();
}

std::ostream& operator<<(std::ostream& out, const DrawHandle& handle)
{
  return out << handle.view();
}

namespace {

// The line type names met so far. Names are read by number without a lock
// (the records of a device are written while other devices may be adding
// names): they live in chunks that never move, and a chunk is published only
// once made.
struct LineTypeTable
{
  static constexpr std::uint32_t kChunkBits = 10;
  static constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
  static constexpr std::uint32_t kChunks = 4096;

  std::mutex lock;
  std::unordered_map<std::wstring, std::uint32_t> numbers;
  std::uint32_t count = 1; // number 0 is the empty name and needs no entry
  std::atomic<OdString*> chunks[kChunks] = {};

  static LineTypeTable& Get()
  {
    static LineTypeTable* table = new LineTypeTable; // lives as long as the records that name it
    return *table;
  }
};

} // namespace

std::uint32_t DrawLineTypeName::Intern(const OdString& name)
{
  if (name.isEmpty())
    return 0;
  // Most records of a run name the line type of the record before them: the
  // text is compared with that name's entry, which never moves or changes.
  thread_local const OdString* lastName = nullptr;
  thread_local std::uint32_t lastNumber = 0;
  // The entry shares the text of the name it was made from, and a text never
  // changes while shared: the same characters mean the same name, unread.
  const OdChar* chars = name.c_str();
  if (lastName != nullptr && chars == lastName->c_str())
    return lastNumber;
  const std::wstring_view text(chars, static_cast<size_t>(name.getLength()));
  if (lastName != nullptr && text == std::wstring_view(lastName->c_str(), static_cast<size_t>(lastName->getLength())))
    return lastNumber;

  LineTypeTable& table = LineTypeTable::Get();
  const std::wstring key(text);
  std::lock_guard<std::mutex> guard(table.lock);
  auto found = table.numbers.find(key);
  std::uint32_t number;
  if (found != table.numbers.end()) {
    number = found->second;
  } else {
    number = table.count;
    const std::uint32_t chunk = number >> LineTypeTable::kChunkBits;
    if (chunk >= LineTypeTable::kChunks)
      throw std::length_error("too many line type names");
    OdString* names = table.chunks[chunk].load(std::memory_order_relaxed);
    if (names == nullptr) {
      names = new OdString[LineTypeTable::kChunkSize];
      table.chunks[chunk].store(names, std::memory_order_release);
    }
    names[number & (LineTypeTable::kChunkSize - 1)] = name;
    table.numbers.emplace(key, number);
    // The name is in place before any record can carry its number: the
    // number leaves this function only after the lock is released.
    ++table.count;
  }
  lastName = &Name(number);
  lastNumber = number;
  return number;
}

const OdString& DrawLineTypeName::Name(std::uint32_t number) noexcept
{
  static const OdString empty;
  if (number == 0)
    return empty;
  LineTypeTable& table = LineTypeTable::Get();
  const OdString* names = table.chunks[number >> LineTypeTable::kChunkBits].load(std::memory_order_acquire);
  return names[number & (LineTypeTable::kChunkSize - 1)];
}

void DrawBox::SetCorners(double x1, double y1, double x2, double y2)
{
  minX = std::min(x1, x2);
  minY = std::min(y1, y2);
  maxX = std::max(x1, x2);
  maxY = std::max(y1, y2);
  count = 2;
}

void DrawBox::AddPoint(double x, double y)
{
  if (count <= 0) {
    SetCorners(x, y, x, y);
    return;
  }
  minX = std::min(minX, x);
  minY = std::min(minY, y);
  maxX = std::max(maxX, x);
  maxY = std::max(maxY, y);
  ++count;
}

bool DrawBox::GetCorners(DrawPoint& minimum, DrawPoint& maximum) const
{
  if (count < 1)
    return false;
  minimum = DrawPoint(minX, minY);
  maximum = DrawPoint(maxX, maxY);
  return true;
}

DrawViewport::DrawViewport(int viewportNumber, double viewportScale, double x1, double y1, double x2, double y2)
  : min(std::min(x1, x2), std::min(y1, y2)),
    max(std::max(x1, x2), std::max(y1, y2)),
    number(viewportNumber),
    scale(viewportScale)
{
}

void DrawShape::SetStroke(const OdString& lineType, bool isContinuous, double scale, bool isWeighted,
                          int viewportNumber, double weight)
{
  DrawStroke made;
  made.lineType = lineType;
  made.continuous = isContinuous;
  made.lineTypeScale = scale;
  made.weighted = isWeighted;
  made.viewport = viewportNumber;
  made.lineweight = weight;
  stroke = DrawStroke::Intern(made);
  RegisterLineClass(isWeighted, viewportNumber, weight);
}

namespace {

// The number of the stroke of that number with change applied to it.
template <typename Change>
std::uint32_t ChangedStroke(std::uint32_t number, Change change)
{
  DrawStroke made = DrawStroke::Of(number);
  change(made);
  return DrawStroke::Intern(made);
}

} // namespace

void DrawShape::SetLineType(const OdString& name)
{
  stroke = ChangedStroke(stroke, [&](DrawStroke& s) { s.lineType = name; });
}

void DrawShape::SetContinuous(bool isContinuous)
{
  stroke = ChangedStroke(stroke, [&](DrawStroke& s) { s.continuous = isContinuous; });
}

void DrawShape::SetLineTypeScale(double scale)
{
  stroke = ChangedStroke(stroke, [&](DrawStroke& s) { s.lineTypeScale = scale; });
}

void DrawShape::SetLineweight(double weight)
{
  stroke = ChangedStroke(stroke, [&](DrawStroke& s) { s.lineweight = weight; });
}

void DrawShape::SetWeighted(bool isWeighted)
{
  stroke = ChangedStroke(stroke, [&](DrawStroke& s) { s.weighted = isWeighted; });
}

void DrawShape::SetViewport(int viewportNumber)
{
  stroke = ChangedStroke(stroke, [&](DrawStroke& s) { s.viewport = viewportNumber; });
}

void DrawShape::SetLineType(const OdString& name, bool isContinuous, double scale)
{
  stroke = ChangedStroke(stroke, [&](DrawStroke& s) {
    s.lineType = name;
    s.continuous = isContinuous;
    s.lineTypeScale = scale;
  });
}

void DrawShape::SetWeight(bool isWeighted, int viewportNumber, double weight)
{
  stroke = ChangedStroke(stroke, [&](DrawStroke& s) {
    s.lineweight = weight;
    s.weighted = isWeighted;
  });
  RegisterLineClass(isWeighted, viewportNumber, weight);
}

DrawStrokeCache::Entry& DrawStrokeCache::Miss(const OdString& lineType, bool continuous, double scale, bool weighted,
                                               int viewport, double weight)
{
  DrawStroke made;
  made.lineType = lineType;
  made.continuous = continuous;
  made.lineTypeScale = scale;
  made.weighted = weighted;
  made.viewport = viewport;
  made.lineweight = weight;
  const std::uint32_t number = DrawStroke::Intern(made);
  Entry& entry = entries[next];
  next = (next + 1) % kEntries;
  entry.lineType = lineType;
  entry.lineTypeChars = entry.lineType.c_str();
  std::memcpy(&entry.scaleBits, &scale, sizeof entry.scaleBits);
  std::memcpy(&entry.weightBits, &weight, sizeof entry.weightBits);
  entry.viewport = viewport;
  entry.continuous = continuous;
  entry.weighted = weighted;
  entry.number = number;
  entry.lineClass = SIZE_MAX;
  return entry;
}

DrawStroke DrawStroke::firstChunk[DrawStroke::kChunkSize];
DrawStroke* DrawStroke::chunks[DrawStroke::kChunks] = {DrawStroke::firstChunk};

namespace {

// A stroke as the table compares it: its numbers by their bits.
// Trivial to make: the recent strokes of a thread (below) then need no
// construction on each use.
struct StrokeKey
{
  std::uint64_t scaleBits;
  std::uint64_t weightBits;
  std::uint32_t lineType;
  std::int32_t viewport;
  std::uint8_t continuous;
  std::uint8_t weighted;

  StrokeKey() = default;
  explicit StrokeKey(const DrawStroke& stroke)
    : lineType(stroke.lineType.number()), viewport(stroke.viewport), continuous(stroke.continuous),
      weighted(stroke.weighted)
  {
    std::memcpy(&scaleBits, &stroke.lineTypeScale, sizeof scaleBits);
    std::memcpy(&weightBits, &stroke.lineweight, sizeof weightBits);
  }
  bool operator==(const StrokeKey& o) const noexcept
  {
    return scaleBits == o.scaleBits && weightBits == o.weightBits && lineType == o.lineType &&
           viewport == o.viewport && continuous == o.continuous && weighted == o.weighted;
  }
};

struct StrokeKeyHash
{
  size_t operator()(const StrokeKey& key) const noexcept
  {
    // Every bit of the numbers reaches the low bits (the final mix of
    // splitmix64): weights differ in their high bits alone.
    std::uint64_t x = key.scaleBits * 0x9E3779B97F4A7C15ULL ^ key.weightBits * 0xC2B2AE3D27D4EB4FULL ^
                      (std::uint64_t(key.lineType) << 32 | std::uint32_t(key.viewport)) * 0x165667B19E3779F9ULL ^
                      (std::uint64_t(key.continuous) << 1 | key.weighted);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<size_t>(x ^ (x >> 31));
  }
};

struct StrokeTable
{
  std::mutex lock;
  std::unordered_map<StrokeKey, std::uint32_t, StrokeKeyHash> numbers;
  std::uint32_t count = 1; // number 0 is the default stroke, in place from the start

  static StrokeTable& Get()
  {
    static StrokeTable* table = new StrokeTable; // lives as long as the records that name it
    return *table;
  }
};

// The strokes met last on one thread, by their hash: a drawing's records
// take turns among a few strokes (a weight for every entity of a run), and
// the table's lock is taken only for a stroke not met lately.
struct RecentStrokes
{
  static constexpr size_t kSlots = 64; // the top 6 bits of a mix pick the slot
  // Zero at the start, as every thread_local of a trivial type is.
  StrokeKey keys[kSlots];
  std::uint32_t numbers[kSlots];
  bool used[kSlots];
};

} // namespace

namespace {

// The number of a stroke not met lately on this thread, from the table.
[[gnu::noinline]] std::uint32_t TableNumber(const DrawStroke& stroke, const StrokeKey& key, DrawStroke** chunks,
                                             DrawStroke* firstChunk)
{
  if (key == StrokeKey(firstChunk[0]))
    return 0;
  StrokeTable& table = StrokeTable::Get();
  std::lock_guard<std::mutex> guard(table.lock);
  auto found = table.numbers.find(key);
  if (found != table.numbers.end())
    return found->second;
  const std::uint32_t number = table.count;
  const std::uint32_t chunk = number >> DrawStroke::kChunkBits;
  if (chunk >= DrawStroke::kChunks)
    throw std::length_error("too many strokes");
  DrawStroke* strokes = chunks[chunk];
  if (strokes == nullptr) {
    strokes = new DrawStroke[DrawStroke::kChunkSize];
    chunks[chunk] = strokes;
  }
  strokes[number & (DrawStroke::kChunkSize - 1)] = stroke;
  table.numbers.emplace(key, number);
  // The stroke is in place before any record can carry its number: the
  // number leaves this function only after the lock is released.
  ++table.count;
  return number;
}

} // namespace

std::uint32_t DrawStroke::Intern(const DrawStroke& stroke)
{
  thread_local RecentStrokes recent;
  const StrokeKey key(stroke);
  // One multiplication and its top bits: every bit of the stroke reaches them.
  const std::uint64_t mixed = key.weightBits ^ key.scaleBits * 3 ^
                              (std::uint64_t(key.lineType) << 32 | std::uint32_t(key.viewport)) ^
                              (std::uint64_t(key.continuous) << 1 | key.weighted);
  const size_t slot = static_cast<size_t>((mixed * 0x9E3779B97F4A7C15ULL) >> 58);
  if (recent.used[slot] && recent.keys[slot] == key)
    return recent.numbers[slot];
  const std::uint32_t number = TableNumber(stroke, key, chunks, firstChunk);
  recent.keys[slot] = key;
  recent.numbers[slot] = number;
  recent.used[slot] = true;
  return number;
}

DrawPolyShape::DrawPolyShape(const DrawPolyShape& other)
  : DrawShape(other)
{
  *this = other;
}

DrawPolyShape& DrawPolyShape::operator=(const DrawPolyShape& other)
{
  if (this == &other)
    return *this;
  static_cast<DrawShape&>(*this) = other;
  const size_t n = std::min(other.points.size(), static_cast<size_t>(std::max(other.count, 0)));
  points.assign(other.points.begin(), other.points.begin() + static_cast<std::ptrdiff_t>(n));
  count = static_cast<int>(n);
  box = other.box;
  label = other.label;
  room = other.room;
  closed = other.closed;
  centreValid = other.centreValid;
  hatchLoop = other.hatchLoop;
  area = other.area;
  centre = other.centre;
  UpdateBox();
  return *this;
}

void DrawPolyShape::AddPoint(const DrawPoint& p)
{
  points.push_back(p);
  count = static_cast<int>(points.size());
}

bool DrawPolyShape::ComputeBox(DrawBox& extents)
{
  if (points.size() < 2)
    return false;
  extents.SetCorners(points[0].x, points[0].y, points[1].x, points[1].y);
  for (size_t i = 2; i < points.size(); ++i) {
    extents.minX = std::min(extents.minX, points[i].x);
    extents.minY = std::min(extents.minY, points[i].y);
    extents.maxX = std::max(extents.maxX, points[i].x);
    extents.maxY = std::max(extents.maxY, points[i].y);
  }
  box.SetCorners(extents.minX, extents.minY, extents.maxX, extents.maxY);
  return true;
}

bool DrawPolyShape::UpdateBox()
{
  if (points.size() < 2)
    return false;
  DrawBox extents;
  ComputeBox(extents);
  centre = DrawPoint((extents.minX + extents.maxX) / 2.0, (extents.minY + extents.maxY) / 2.0);
  centreValid = true;
  return true;
}

double DrawPolyShape::DistanceToCentre(double x, double y)
{
  if (!centreValid)
    UpdateBox();
  return std::hypot(x - centre.x, y - centre.y);
}

void DrawImage::SetFile(const std::string& name, std::uint64_t widthPx, std::uint64_t heightPx, double rotationRad)
{
  corner1 = DrawPoint();
  corner2 = DrawPoint();
  scale = 1.0;
  clip.clear();
  file = name;
  width = widthPx;
  height = heightPx;
  rotation = rotationRad;
}

bool DrawImage::GetClipPoint(int i, DrawPoint& p) const
{
  if (i < 1 || i > ClipCount())
    return false;
  p = clip[static_cast<size_t>(i - 1)];
  return true;
}

bool DrawImage::SetClipPoint(int i, const DrawPoint& p)
{
  if (i < 1 || i > ClipCount())
    return false;
  clip[static_cast<size_t>(i - 1)] = p;
  return true;
}

void DrawImage::SetClip(const std::vector<DrawPoint>& points)
{
  clip = points;
}

void DrawPath::Clear()
{
  polylines.clear();
  lines.clear();
  arcs.clear();
  points.clear();
  fills.clear();
  ellipses.clear();
  fonts.clear();
  fontIndex.Reset();
  images.clear();
}

DrawFont* DrawFontIndex::Find(std::list<DrawFont>& fonts, const std::string& name, double size)
{
  if (fonts.size() <= kLinearLimit) {
    if (table) // read only: see DrawPathIndex::Find
      table.reset();
    for (DrawFont& font : fonts)
      if (font.name == name && font.size == size)
        return &font;
    return nullptr;
  }
  if (!table)
    table = std::make_unique<Table>();
  // A list shorter than what was indexed lost fonts: the pointers may dangle.
  if (table->indexed > fonts.size())
    Reset();
  IndexNewFonts(fonts);
  Key key{name, size};
  auto found = table->firstFont.find(key);
  if (found != table->firstFont.end() && found->second->name == name && found->second->size == size)
    return found->second;
  if (found == table->firstFont.end())
    return nullptr;
  // A font changed behind the index: index the list afresh.
  Reset();
  IndexNewFonts(fonts);
  found = table->firstFont.find(key);
  return found == table->firstFont.end() ? nullptr : found->second;
}

void DrawFontIndex::Reset() noexcept
{
  // The table stays (emptied) while the list is long: it is filled again at once.
  if (table) {
    table->firstFont.clear();
    table->indexed = 0;
  }
}

size_t DrawFontIndex::KeyHash::operator()(const Key& key) const
{
  // Sizes that compare equal hash alike: 0 and -0 are one key.
  const double size = key.size == 0.0 ? 0.0 : key.size;
  return std::hash<std::string>()(key.name) ^ (std::hash<double>()(size) * 0x9E3779B97F4A7C15ULL);
}

void DrawFontIndex::IndexNewFonts(std::list<DrawFont>& fonts)
{
  size_t& indexed = table->indexed;
  if (indexed == fonts.size())
    return;
  // Fonts are only ever appended, so the new ones are the last ones; emplace
  // keeps an earlier font of the same name and size, which is the one that counts.
  auto it = fonts.end();
  std::advance(it, -static_cast<std::ptrdiff_t>(fonts.size() - indexed));
  for (; it != fonts.end(); ++it)
    table->firstFont.emplace(Key{it->name, it->size}, &*it);
  indexed = fonts.size();
}

bool DrawPath::IsEmpty() const
{
  return polylines.empty() && lines.empty() && arcs.empty() && points.empty() && fills.empty() &&
         ellipses.empty() && fonts.empty() && images.empty();
}

DrawPath* DrawPathIndex::Find(DrawPathList& paths, int color)
{
  if (paths.size() <= kLinearLimit) {
    // Only read when there is none: the index lies at the far end of its
    // layer, and a store there on every change of layer was one more cache
    // line of the layer fetched each time.
    if (table)
      table.reset();
    for (DrawPath& path : paths)
      if (path.color == color)
        return &path;
    return nullptr;
  }
  if (!table)
    table = std::make_unique<Table>();
  // A list shorter than what was indexed lost paths: the pointers may dangle.
  if (table->indexed > paths.size())
    Reset();
  IndexNewPaths(paths);
  DrawPath* const* found = table->firstPath.Find(color);
  if (found == nullptr)
    return nullptr;
  if ((*found)->color == color)
    return *found;
  // A path changed colour behind the index: index the list afresh.
  Reset();
  IndexNewPaths(paths);
  found = table->firstPath.Find(color);
  return found == nullptr ? nullptr : *found;
}

void DrawPathIndex::Reset() noexcept
{
  // The table stays (emptied) while the list is long: it is filled again at once.
  if (table) {
    table->firstPath.Clear();
    table->indexed = 0;
  }
}

void DrawPathIndex::IndexNewPaths(DrawPathList& paths)
{
  // Paths are only ever appended, so the new ones are the last ones; emplace
  // keeps an earlier path of the same colour, which is the one that counts.
  for (size_t i = table->indexed; i < paths.size(); ++i)
    table->firstPath.Emplace(paths[i].color, &paths[i]);
  table->indexed = paths.size();
}

size_t DrawLayerIndex::HashOf(const OdString& name) noexcept
{
  // An OdString never holds a null character (its text ends at the first
  // one), so operator== compares exactly these characters.
  return std::hash<std::wstring_view>()(std::wstring_view(name.c_str(), static_cast<size_t>(name.getLength())));
}

bool DrawLayerIndex::IndexedAs(const DrawLayer& layer, const OdString& name)
{
  const DrawLayerIndexLink& link = layer.indexLink;
  // The name handed on from the layer's own (a caller's layer table): its
  // text, told by the handles alone (reading the text is a wait on memory).
  if (std::memcmp(static_cast<const void*>(&link.indexedName), static_cast<const void*>(&name), sizeof(OdString)) == 0)
    return true;
  if (link.keyLength == DrawLayerIndexLink::kNoKey)
    return link.indexedName == name;
  const size_t length = static_cast<size_t>(name.getLength());
  if (length != link.keyLength)
    return false;
  const OdChar* chars = name.c_str();
  for (size_t i = 0; i < length; ++i) {
    if (static_cast<std::uint32_t>(chars[i]) != static_cast<unsigned char>(link.keyText[i]))
      return false;
  }
  return true;
}

bool DrawLayerIndex::Unrenamed(const DrawLayer& layer)
{
  // The two share their text when their bytes are the same: the same shared
  // text, so the same name, told without reading the text (which c_str()
  // would). Bytes that differ say nothing; the caller then compares names.
  static_assert(sizeof(OdString) == 2 * sizeof(void*), "a name is a handle to its shared text");
  return std::memcmp(static_cast<const void*>(&layer.name), static_cast<const void*>(&layer.indexLink.indexedName),
                     sizeof(OdString)) == 0;
}

DrawLayer* DrawLayerIndex::Lookup(const OdString& name, size_t hash, bool& renamed) const
{
  renamed = false;
  if (slots.empty())
    return nullptr;
  const size_t mask = slots.size() - 1;
  const std::uint32_t shortHash = static_cast<std::uint32_t>(hash);
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots[i];
    if (slot.layer == nullptr)
      return nullptr;
    if (slot.hash == shortHash && IndexedAs(*slot.layer, name)) {
      // Indexed under this name; the layer may have been renamed since.
      if (Unrenamed(*slot.layer) || slot.layer->name == name)
        return slot.layer;
      renamed = true;
      return nullptr;
    }
  }
}

void DrawLayerIndex::Insert(DrawLayer* layer)
{
  if ((used + 1) * 2 > slots.size()) {
    // Twice as many slots; the layers go in again in slot order, which keeps
    // one layer per name and so the first of each.
    std::vector<Slot> old(std::max<size_t>(16, slots.size() * 2));
    old.swap(slots);
    const size_t mask = slots.size() - 1;
    for (const Slot& slot : old) {
      if (slot.layer == nullptr)
        continue;
      // The slot's hash is the low half of the name's: enough below 2^32 slots.
      size_t i = (mask > 0xFFFFFFFFu ? HashOf(slot.layer->indexLink.indexedName) : size_t(slot.hash)) & mask;
      while (slots[i].layer != nullptr)
        i = (i + 1) & mask;
      slots[i] = slot;
    }
  }
  const OdString& name = layer->name;
  const size_t hash = HashOf(name);
  const std::uint32_t shortHash = static_cast<std::uint32_t>(hash);
  const size_t mask = slots.size() - 1;
  size_t i = hash & mask;
  for (; slots[i].layer != nullptr; i = (i + 1) & mask) {
    if (slots[i].hash == shortHash && IndexedAs(*slots[i].layer, name))
      return; // an earlier layer of the name counts
  }
  slots[i].layer = layer;
  slots[i].hash = shortHash;
  ++used;
}

DrawLayer* DrawLayerIndex::Find(DrawLayerList& layers, const OdString& name)
{
  if (layers.size() <= kLinearLimit) {
    if (indexed != 0 || state)
      Reset();
    for (DrawLayer& layer : layers) {
      if (layer.name == name)
        return &layer;
    }
    return nullptr;
  }
  IndexNewLayers(layers);
  if (recent) {
    const Recent& memo = recent[RecentSlot(name)];
    // Handles compared, not texts: the same handle is the same text.
    if (memo.layer != nullptr &&
        std::memcmp(static_cast<const void*>(&memo.name), static_cast<const void*>(&name), sizeof(OdString)) == 0 &&
        std::memcmp(static_cast<const void*>(&memo.layer->name), static_cast<const void*>(&name), sizeof(OdString)) == 0)
      return memo.layer;
  }
  const size_t hash = HashOf(name);
  bool renamed = false;
  DrawLayer* found = Lookup(name, hash, renamed);
  if (!renamed) {
    if (found != nullptr) {
      if (!recent)
        recent.reset(new Recent[size_t(1) << kRecentBits]);
      Recent& memo = recent[RecentSlot(name)];
      memo.name = name;
      memo.layer = found;
    }
    return found;
  }
  // A layer was renamed behind the index: index the list afresh.
  Reset();
  IndexNewLayers(layers);
  return Lookup(name, hash, renamed);
}

DrawLayer* DrawLayerIndex::Find(DrawLayerList& layers, const OdString& name, size_t hash)
{
  // Only the common case takes the hash given; a short list and a renamed
  // layer go the way of the plain look-up, which a view of few layers takes
  // at every change of layer without a step more.
  if (layers.size() > kLinearLimit) {
    IndexNewLayers(layers);
    bool renamed = false;
    DrawLayer* found = Lookup(name, hash, renamed);
    if (!renamed)
      return found;
  }
  return Find(layers, name);
}

void DrawLayerIndex::Reset() noexcept
{
  recent.reset();
  slots.clear();
  used = 0;
  state.reset();
  indexed = 0;
  last = nullptr;
}

void DrawLayerIndex::IndexNewLayers(DrawLayerList& layers)
{
  // An indexed layer destroyed or overwritten, or fewer layers than were
  // indexed: the pointers may dangle.
  if ((state && state->stale) || indexed > layers.size())
    Reset();
  auto next = layers.end();
  std::advance(next, -static_cast<std::ptrdiff_t>(layers.size() - indexed));
  // Layers are only ever appended, so the last indexed one must stand just
  // before the new ones; anything else is a list changed in the middle.
  if (indexed != 0 && &*std::prev(next) != last) {
    Reset();
    next = layers.begin();
  }
  if (next == layers.end())
    return;
  if (!state)
    state = std::make_shared<DrawLayerIndexState>();
  // Insert keeps an earlier layer of the same name, which is the one that counts.
  for (; next != layers.end(); ++next) {
    DrawLayerIndexLink& link = next->indexLink;
    link.state = state;
    link.indexedName = next->name;
    link.keyLength = DrawLayerIndexLink::kNoKey;
    const size_t length = static_cast<size_t>(link.indexedName.getLength());
    const OdChar* chars = link.indexedName.c_str();
    bool narrow = length <= DrawLayerIndexLink::kKeyText;
    for (size_t k = 0; narrow && k < length; ++k)
      narrow = static_cast<std::uint32_t>(chars[k]) < 256;
    if (narrow) {
      for (size_t k = 0; k < length; ++k)
        link.keyText[k] = static_cast<char>(static_cast<unsigned char>(chars[k]));
      link.keyLength = static_cast<std::uint8_t>(length);
    }
    Insert(&*next);
  }
  indexed = layers.size();
  last = &layers.back();
}
