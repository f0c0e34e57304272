#pragma once
// The drawing records: while a view is vectorized the device base collects every
// primitive into these plain records, grouped view -> layer -> colour (DrawPath);
// the device's output hook writes them once the view is complete and fitted.
// Coordinates are output units (drawing units times the device's coordinate
// factor until FitAndOutputDrawing, canvas units after it); angles are degrees.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iosfwd>
#include <list>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "DrawLineList.h"
#include "OdString.h"

// Whether two numbers have the same bits: a cache keyed on a width must tell
// 0 from -0 and find a NaN again, which == does not.
inline bool SameBits(double a, double b) noexcept
{
  std::uint64_t x;
  std::uint64_t y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

struct DrawPoint
{
  double x = 0.0;
  double y = 0.0;
  DrawPoint() = default;
  DrawPoint(double px, double py) : x(px), y(py) {}
  DrawPoint(double px, double py, double factor) : x(px * factor), y(py * factor) {}
};

// An axis-aligned box; count 0 marks it empty (the numbers are then 0 and
// carry no meaning).
struct DrawBox
{
  double minX = 0.0;
  double minY = 0.0;
  double maxX = 0.0;
  double maxY = 0.0;
  int count = 0;

  void SetCorners(double x1, double y1, double x2, double y2);
  bool IsEmpty() const { return count == 0; }
  // The SVG block writers collect a block's extents point by point; a count of
  // 0 or less is an empty box.
  void Clear() { count = 0; }
  bool IsValid() const { return count > 0; }
  // The first point makes the box that point (count 2); later points widen it
  // and raise the count by one.
  void AddPoint(double x, double y);
  // False (and the points unchanged) for an empty box.
  bool GetCorners(DrawPoint& minimum, DrawPoint& maximum) const;
  double Width() const { return maxX - minX; }
  double Height() const { return maxY - minY; }
};

// One paper-space viewport rectangle of the current layout.
struct DrawViewport
{
  DrawPoint min;
  DrawPoint max;
  int number = 0;
  double scale = 1.0;
  DrawViewport() = default;
  DrawViewport(int number, double scale, double x1, double y1, double x2, double y2);
};

struct DrawColor
{
  std::int16_t red = 0;
  std::int16_t green = 0;
  std::int16_t blue = 0;
  DrawColor() = default;
  DrawColor(int r, int g, int b)
    : red(static_cast<std::int16_t>(r)), green(static_cast<std::int16_t>(g)), blue(static_cast<std::int16_t>(b)) {}
  bool Equals(int r, int g, int b) const { return red == r && green == g && blue == b; }
};

// One distinct (lineweight, viewport, weighted) triple met in the current view.
struct DrawLineClass
{
  double lineweight = 0.0;
  int viewport = 0;
  bool weighted = false;
};

enum DrawShapeKind
{
  kShapeArc = 1,
  kShapePolyline = 2,
  kShapeLine = 3,
  kShapeCircle = 4,
  kShapeEllipse = 5
};

// A text that many records share (the handle of the block an entity is drawn
// in, the entity's class, its link): one word in each record instead of a string of its own, and copied
// by a count. A drawing has a few hundred thousand records; their size decides
// the time spent collecting them. The text never changes once made; an empty
// text takes no storage. The count is a plain one: the records of a device are
// made, copied and dropped on the device's own thread, and a locked count
// costs as much again as the rest of a record's upkeep.
class DrawName
{
public:
  DrawName() noexcept = default;
  DrawName(const std::string& text);
  DrawName(const char* text);
  DrawName(const DrawName& other) noexcept : body(other.body)
  {
    if (body)
      ++body->refs;
  }
  DrawName(DrawName&& other) noexcept : body(other.body) { other.body = nullptr; }
  DrawName& operator=(const DrawName& other) noexcept
  {
    if (body != other.body) {
      DrawName copy(other);
      std::swap(body, copy.body);
    }
    return *this;
  }
  DrawName& operator=(DrawName&& other) noexcept
  {
    std::swap(body, other.body);
    return *this;
  }
  ~DrawName()
  {
    if (body)
      Release();
  }

  const std::string& str() const noexcept { return body ? body->text : EmptyText(); }
  operator const std::string&() const noexcept { return str(); }
  bool empty() const noexcept { return body == nullptr; }
  size_t size() const noexcept { return str().size(); }
  const char* c_str() const noexcept { return str().c_str(); }
  // True when both are the same made name (or both empty): a cheap test for
  // "unchanged" where names are handed on from one cache.
  bool Shares(const DrawName& other) const noexcept { return body == other.body; }

private:
  struct Body
  {
    long refs = 1;
    std::string text;
  };
  static const std::string& EmptyText() noexcept;
  void Release() noexcept; // body is not null

  Body* body = nullptr;
};

inline bool operator==(const DrawName& a, const DrawName& b) { return a.str() == b.str(); }
inline bool operator==(const DrawName& a, const std::string& b) { return a.str() == b; }
inline bool operator==(const std::string& a, const DrawName& b) { return a == b.str(); }
inline bool operator==(const DrawName& a, const char* b) { return a.str() == b; }
inline bool operator==(const char* a, const DrawName& b) { return b.str() == a; }
inline bool operator!=(const DrawName& a, const DrawName& b) { return !(a == b); }
inline bool operator!=(const DrawName& a, const std::string& b) { return !(a == b); }
inline bool operator!=(const std::string& a, const DrawName& b) { return !(a == b); }
inline bool operator!=(const DrawName& a, const char* b) { return !(a == b); }
inline bool operator!=(const char* a, const DrawName& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& out, const DrawName& name);

// The last name made from a text, handed out again while the text stays the
// same: the records of one entity share one name.
class DrawNameCache
{
public:
  const DrawName& Of(const std::string& text)
  {
    // Most entities are in no block and of no class: two empty texts are
    // settled without looking at either.
    if (name.empty() ? !text.empty() : name.str() != text)
      name = DrawName(text);
    return name;
  }

private:
  DrawName name;
};

// The texts a tag holds: made once in a store and never changed.
struct DrawEntityTagBody
{
  DrawName blockHandle;
  DrawName className;
  DrawName hyperlink;
};

// Where the records of a device keep the texts they share (their tags and
// their handles too long for the record): a record holds a plain pointer into
// its store, so that records need no destructor and a view of a million lines
// is dropped by giving back its segments, not by visiting every record. What
// a store made lives, unchanged, as long as the store: a device's store
// outlives every record the device made. Records made outside a device (a
// writer's own list, a test) take their texts from Loose(), a store of the
// process that is never dropped and may be used from any thread.
class DrawNameStore
{
public:
  DrawNameStore() = default;
  DrawNameStore(const DrawNameStore&) = delete;
  DrawNameStore& operator=(const DrawNameStore&) = delete;

  // A tag body of these names; null when all three are empty (the empty tag).
  const DrawEntityTagBody* Tag(const DrawName& blockHandle, const DrawName& className, const DrawName& hyperlink);
  // A text equal to text (the one made last when that is equal).
  const std::string* Text(std::string_view text);

  static DrawNameStore& Loose();

  // Drops every text at once; only when no record made from the store is
  // left (a device whose views are all cleared).
  void Clear() noexcept;

  // Figures for tests.
  size_t TagCount() const noexcept { return tags.size(); }
  size_t TextCount() const noexcept { return texts.size(); }

private:
  explicit DrawNameStore(bool locked) : lockOwn(locked) {}

  // Deques: what they hold never moves as they grow.
  std::deque<DrawEntityTagBody> tags;
  std::deque<std::string> texts;
  bool lockOwn = false; // Loose(): every change under one lock
};

// What the records of one entity share besides its own handle: the handle of
// the block it is drawn in, its class and its link, in one word of each record
// instead of three. An entity of no block, class or link takes no storage. The
// texts never change once made: a record given another text gets a tag of its
// own. The texts are kept by a DrawNameStore; a tag is a plain pointer, copied
// as one and dropped without any work.
class DrawEntityTag
{
public:
  DrawEntityTag() noexcept = default;
  // Made in store, which outlives every record holding the tag.
  DrawEntityTag(DrawNameStore& store, const DrawName& blockHandle, const DrawName& className,
                const DrawName& hyperlink)
    : body(store.Tag(blockHandle, className, hyperlink))
  {
  }
  // Made in the store of records made outside a device.
  DrawEntityTag(const DrawName& blockHandle, const DrawName& className, const DrawName& hyperlink)
    : DrawEntityTag(DrawNameStore::Loose(), blockHandle, className, hyperlink)
  {
  }

  const DrawName& BlockHandle() const noexcept { return body ? body->blockHandle : EmptyName(); }
  const DrawName& ClassName() const noexcept { return body ? body->className : EmptyName(); }
  const DrawName& Hyperlink() const noexcept { return body ? body->hyperlink : EmptyName(); }
  bool empty() const noexcept { return body == nullptr; }
  // True when this tag is of these two made names (DrawName::Shares) and no link.
  bool Holds(const DrawName& blockHandle, const DrawName& className) const noexcept
  {
    if (body == nullptr)
      return blockHandle.empty() && className.empty();
    return body->blockHandle.Shares(blockHandle) && body->className.Shares(className) && body->hyperlink.empty();
  }

private:
  static const DrawName& EmptyName() noexcept;

  const DrawEntityTagBody* body = nullptr;
};

// The tag of the entity being collected, made again only when its block
// handle or class is another made name: the records of one entity, and of a
// run of entities in the same block and class, share one tag.
class DrawEntityTagCache
{
public:
  const DrawEntityTag& Of(DrawNameStore& store, const DrawName& blockHandle, const DrawName& className)
  {
    if (!tag.Holds(blockHandle, className) || tagStore != &store) {
      tag = DrawEntityTag(store, blockHandle, className, DrawName());
      tagStore = &store;
    }
    return tag;
  }
  const DrawEntityTag& Of(const DrawName& blockHandle, const DrawName& className)
  {
    return Of(DrawNameStore::Loose(), blockHandle, className);
  }

private:
  DrawEntityTag tag;
  const DrawNameStore* tagStore = nullptr;
};

// Copies size (at most 16) bytes without a call into the library, as every
// record's handle is copied: two loads that may overlap, both read before
// anything is stored, so from and to may overlap too.
inline void CopyShortText(char* to, const char* from, size_t size) noexcept
{
  if (size >= 8) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + size - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + size - 8, &tail, 8);
  } else if (size >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + size - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + size - 4, &tail, 4);
  } else if (size > 0) {
    const char first = from[0], middle = from[size / 2], last = from[size - 1];
    to[0] = first;
    to[size / 2] = middle;
    to[size - 1] = last;
  }
}

// An entity's own handle, kept in the record itself in 16 bytes: a handle is
// a few hex digits, and every byte of a line record is written, moved and
// read again for each of a drawing's hundreds of thousands of lines. A text
// too long for the record (a handle the driver made up of its own) is kept
// in a DrawNameStore, and the handle holds a pointer to it in the same bytes.
class DrawHandle
{
public:
  static constexpr size_t kInlineLength = 15;

  DrawHandle() noexcept = default;
  DrawHandle(const std::string& text) { Assign(DrawNameStore::Loose(), text); }
  DrawHandle(const char* text) { Assign(DrawNameStore::Loose(), text ? std::string_view(text) : std::string_view()); }
  DrawHandle& operator=(const std::string& text)
  {
    Assign(DrawNameStore::Loose(), text);
    return *this;
  }
  DrawHandle& operator=(const char* text)
  {
    Assign(DrawNameStore::Loose(), text ? std::string_view(text) : std::string_view());
    return *this;
  }
  // A text too long for the handle is kept in store.
  void Assign(DrawNameStore& store, std::string_view data)
  {
    if (data.size() <= kInlineLength) {
      CopyShortText(text, data.data(), data.size());
      length = static_cast<unsigned char>(data.size());
    } else {
      const std::string* kept = store.Text(data); // may throw: the handle stays as it was
      std::memcpy(text, &kept, sizeof kept);
      length = kLong;
    }
  }

  std::string_view view() const noexcept
  {
    return length <= kInlineLength ? std::string_view(text, length) : std::string_view(LongText());
  }
  std::string str() const { return std::string(view()); }
  operator std::string() const { return str(); }
  bool empty() const noexcept { return length == 0; }
  size_t size() const noexcept { return view().size(); }

private:
  static constexpr unsigned char kLong = kInlineLength + 1; // text holds a pointer to the store's text

  const std::string& LongText() const noexcept
  {
    const std::string* kept;
    std::memcpy(&kept, text, sizeof kept);
    return *kept;
  }

  // The first length characters count; with length kLong a pointer lives here.
  char text[kInlineLength] = {};
  unsigned char length = 0;
};
static_assert(sizeof(DrawHandle) == 16, "a handle takes 16 bytes of its record");
static_assert(sizeof(const std::string*) <= DrawHandle::kInlineLength, "a long handle's pointer fits in the handle");
static_assert(std::is_trivially_copyable<DrawHandle>::value && std::is_trivially_destructible<DrawHandle>::value,
              "a handle is copied and dropped as plain bytes");
static_assert(std::is_trivially_copyable<DrawEntityTag>::value && std::is_trivially_destructible<DrawEntityTag>::value,
              "a tag is copied and dropped as plain bytes");

inline bool operator==(const DrawHandle& a, const DrawHandle& b) { return a.view() == b.view(); }
inline bool operator==(const DrawHandle& a, const std::string& b) { return a.view() == b; }
inline bool operator==(const std::string& a, const DrawHandle& b) { return b.view() == a; }
inline bool operator==(const DrawHandle& a, const char* b) { return a.view() == std::string_view(b ? b : ""); }
inline bool operator==(const char* a, const DrawHandle& b) { return b == a; }
inline bool operator!=(const DrawHandle& a, const DrawHandle& b) { return !(a == b); }
inline bool operator!=(const DrawHandle& a, const std::string& b) { return !(a == b); }
inline bool operator!=(const std::string& a, const DrawHandle& b) { return !(a == b); }
inline bool operator!=(const DrawHandle& a, const char* b) { return !(a == b); }
inline bool operator!=(const char* a, const DrawHandle& b) { return !(a == b); }
inline std::string operator+(const DrawHandle& a, const std::string& b) { return a.str() + b; }
inline std::string operator+(const DrawHandle& a, const char* b) { return a.str() + b; }
inline std::string operator+(const std::string& a, const DrawHandle& b) { return a + b.str(); }
inline std::string operator+(const char* a, const DrawHandle& b) { return a + b.str(); }
std::ostream& operator<<(std::ostream& out, const DrawHandle& handle);

// A line type name as its number in a table of the process: a record carries
// four bytes instead of a shared text whose count every copy of the record
// changed. Equal names get equal numbers, so the name read back is the name
// stored. The table keeps every name met for the life of the process; a
// drawing has a handful of line types.
class DrawLineTypeName
{
public:
  DrawLineTypeName() noexcept = default;
  DrawLineTypeName(const OdString& name) : index(Intern(name)) {}
  DrawLineTypeName& operator=(const OdString& name)
  {
    index = Intern(name);
    return *this;
  }

  const OdString& get() const noexcept { return Name(index); }
  operator const OdString&() const noexcept { return get(); }
  int compare(const OdString& other) const { return get().compare(other); }
  bool isEmpty() const noexcept { return index == 0; }
  std::uint32_t number() const noexcept { return index; }

  // The number of a name; 0 is the empty name. Throws std::length_error past
  // the table's capacity (millions of names).
  static std::uint32_t Intern(const OdString& name);
  static const OdString& Name(std::uint32_t number) noexcept;

private:
  std::uint32_t index = 0;
};

inline bool operator==(const DrawLineTypeName& a, const DrawLineTypeName& b) { return a.number() == b.number(); }
inline bool operator!=(const DrawLineTypeName& a, const DrawLineTypeName& b) { return a.number() != b.number(); }
inline bool operator==(const DrawLineTypeName& a, const OdString& b) { return a.get() == b; }
inline bool operator==(const OdString& a, const DrawLineTypeName& b) { return a == b.get(); }
inline bool operator!=(const DrawLineTypeName& a, const OdString& b) { return !(a.get() == b); }
inline bool operator!=(const OdString& a, const DrawLineTypeName& b) { return !(a == b.get()); }

// How a record is stroked: its line type, the line type's scale, its weight
// and the viewport it is drawn in. A drawing uses a handful of them for all of
// its records, so a record holds the number of its stroke in a table of the
// process instead of the 32 bytes themselves. Equal strokes (numbers compared
// by their bits: 0 and -0 are two weights) get equal numbers, so a stroke read
// back is the stroke stored and two records of one number stroke alike.
struct DrawStroke
{
  double lineTypeScale = 1.0;
  double lineweight = 0.0;
  DrawLineTypeName lineType;
  int viewport = 0;
  bool continuous = false;
  bool weighted = false;

  // The number of a stroke; 0 is the default stroke (as made above). Throws
  // std::length_error past the table's capacity (millions of strokes).
  static std::uint32_t Intern(const DrawStroke& stroke);
  // Read without a lock: the table lives in chunks that never move, and a
  // chunk's place is written, under the table's lock, before any number in
  // it is handed out; no place is written twice.
  static const DrawStroke& Of(std::uint32_t number) noexcept
  {
    return chunks[number >> kChunkBits][number & (kChunkSize - 1)];
  }

  static constexpr std::uint32_t kChunkBits = 10;
  static constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
  static constexpr std::uint32_t kChunks = 4096;

private:
  static DrawStroke firstChunk[kChunkSize];
  static DrawStroke* chunks[kChunks];
};

// The numbers of the strokes a device made last, by what they were made
// of: the lines of a drawing take a few strokes in turn (a weight for every
// entity of a run), and making a stroke only to look its number up cost more
// than the rest of placing a line. Each entry holds its line type name, so
// that a name with the same characters' place is the same name (a text
// never changes while shared). Numbers never change (see DrawStroke), so an
// entry never goes stale.
class DrawStrokeCache
{
public:
  // DrawStroke::Intern of the stroke made of these, as DrawShape::SetStroke
  // makes it. lineClass, when given, is set to the stroke's own place for
  // the index of its weight in the line classes (see RegisterLineClass), which
  // the caller keeps up to date.
  std::uint32_t Number(const OdString& lineType, bool continuous, double scale, bool weighted, int viewport,
                       double weight, std::size_t** lineClass = nullptr)
  {
    std::uint64_t scaleBits, weightBits;
    std::memcpy(&scaleBits, &scale, sizeof scaleBits);
    std::memcpy(&weightBits, &weight, sizeof weightBits);
    const OdChar* chars = lineType.c_str();
    for (Entry& entry : entries)
      if (entry.weightBits == weightBits && entry.scaleBits == scaleBits && entry.lineTypeChars == chars &&
          entry.viewport == viewport && entry.continuous == continuous && entry.weighted == weighted) {
        if (lineClass != nullptr)
          *lineClass = &entry.lineClass;
        return entry.number;
      }
    Entry& made = Miss(lineType, continuous, scale, weighted, viewport, weight);
    if (lineClass != nullptr)
      *lineClass = &made.lineClass;
    return made.number;
  }

private:
  struct Entry;
  Entry& Miss(const OdString& lineType, bool continuous, double scale, bool weighted, int viewport, double weight);

  struct Entry
  {
    std::uint64_t weightBits = 0;
    std::uint64_t scaleBits = 0;
    const OdChar* lineTypeChars = nullptr; // those of lineType; never a text's while unused
    OdString lineType;
    int viewport = 0;
    bool continuous = false;
    bool weighted = false;
    std::uint32_t number = 0;
    std::size_t lineClass = SIZE_MAX; // none known
  };
  static constexpr int kEntries = 4;
  Entry entries[kEntries];
  int next = 0; // the entry a miss replaces
};

// The head shared by the five geometric shape records, 32 bytes; ordered so
// that no field leaves a gap. A line record is this and its two points, 64
// bytes: the size of every line of a drawing, written, moved and read again.
// The writers read it through the accessors alone.
struct DrawShape
{
  DrawEntityTag tag; // block handle, class and link
  DrawHandle handle;
  std::uint32_t stroke = 0; // see DrawStroke
  std::uint8_t kind = 0;
  bool strokeText = false;
  bool written = false;

  explicit DrawShape(int shapeKind = 0) : kind(static_cast<std::uint8_t>(shapeKind)) {}

  // What the writers read of a record: they go through these alone, so that
  // the record's layout may change without touching any of them.
  int Kind() const noexcept { return kind; }
  const DrawStroke& Stroke() const noexcept { return DrawStroke::Of(stroke); }
  // Records of one number stroke alike (see DrawStroke).
  std::uint32_t StrokeNumber() const noexcept { return stroke; }
  int Viewport() const noexcept { return Stroke().viewport; }
  const DrawLineTypeName& LineType() const noexcept { return Stroke().lineType; }
  bool Continuous() const noexcept { return Stroke().continuous; }
  bool StrokeText() const noexcept { return strokeText; }
  bool Weighted() const noexcept { return Stroke().weighted; }
  bool Written() const noexcept { return written; }
  double LineTypeScale() const noexcept { return Stroke().lineTypeScale; }
  double Lineweight() const noexcept { return Stroke().lineweight; }
  const DrawHandle& Handle() const noexcept { return handle; }
  // A writer marks what it wrote, and writes an ellipse of equal radii as a circle.
  void SetWritten(bool isWritten) noexcept { written = isWritten; }
  void SetKind(int shapeKind) noexcept { kind = static_cast<std::uint8_t>(shapeKind); }

  // The whole stroke at once, the weight registered in lineClasses.
  void SetStroke(const OdString& lineType, bool isContinuous, double scale, bool isWeighted, int viewportNumber,
                 double weight);
  void SetLineType(const OdString& name, bool isContinuous, double scale);
  // Stores the weight and registers the triple in lineClasses.
  void SetWeight(bool isWeighted, int viewportNumber, double weight);
  void SetViewport(int viewportNumber);
  // One part of the stroke each, the rest kept; nothing is registered.
  void SetLineType(const OdString& name);
  void SetContinuous(bool isContinuous);
  void SetLineTypeScale(double scale);
  void SetLineweight(double weight);
  void SetWeighted(bool isWeighted);

  const DrawName& BlockHandle() const noexcept { return tag.BlockHandle(); }
  const DrawName& ClassName() const noexcept { return tag.ClassName(); }
  const DrawName& Hyperlink() const noexcept { return tag.Hyperlink(); }
  // Each gives this record a tag of its own with the one text changed, made
  // in store (without one, in the store of records made outside a device).
  void SetBlockHandle(DrawNameStore& store, const DrawName& name)
  {
    tag = DrawEntityTag(store, name, tag.ClassName(), tag.Hyperlink());
  }
  void SetClassName(DrawNameStore& store, const DrawName& name)
  {
    tag = DrawEntityTag(store, tag.BlockHandle(), name, tag.Hyperlink());
  }
  void SetHyperlink(DrawNameStore& store, const DrawName& name)
  {
    tag = DrawEntityTag(store, tag.BlockHandle(), tag.ClassName(), name);
  }
  void SetBlockHandle(const DrawName& name) { SetBlockHandle(DrawNameStore::Loose(), name); }
  void SetClassName(const DrawName& name) { SetClassName(DrawNameStore::Loose(), name); }
  void SetHyperlink(const DrawName& name) { SetHyperlink(DrawNameStore::Loose(), name); }
};
static_assert(sizeof(DrawShape) == 32, "the head of a shape record stays 32 bytes");
static_assert(std::is_trivially_destructible<DrawShape>::value, "a shape record's head needs no destructor");

struct DrawLineShape : DrawShape
{
  DrawPoint start;
  DrawPoint end;
  DrawLineShape() : DrawShape(kShapeLine) {}
  DrawLineShape(const DrawPoint& s, const DrawPoint& e) : DrawShape(kShapeLine), start(s), end(e) {}
};

// The line records of a bucket: the most numerous records of a drawing, kept
// where they are made (see DrawSegmentList).
static_assert(sizeof(DrawLineShape) == 64, "a line record takes one cache line");
static_assert(std::is_trivially_destructible<DrawLineShape>::value, "a view's lines are dropped without a visit");
using DrawLineList = DrawSegmentList<DrawLineShape>;

struct DrawArcShape : DrawShape
{
  DrawPoint centre;
  double radius = 0.0;
  double startAngle = 0.0;
  double endAngle = 0.0;
  DrawArcShape() : DrawShape(kShapeArc) {}
};

// The arc records of a bucket, kept where they are made as lines are (a pool
// of their own, as a pool serves records of one size).
static_assert(std::is_trivially_destructible<DrawArcShape>::value, "a view's arcs are dropped without a visit");
using DrawArcList = DrawSegmentList<DrawArcShape>;

// Kind 4 (circle: centre and majorRadius only) or kind 5 (ellipse).
struct DrawEllipseShape : DrawShape
{
  DrawPoint centre;
  double majorRadius = 0.0;
  double minorRadius = 0.0;
  double rotation = 0.0;
  bool filled = false;
  explicit DrawEllipseShape(int shapeKind = kShapeCircle) : DrawShape(shapeKind) {}
};

struct DrawPolyShape : DrawShape
{
  int count = 0;
  std::vector<DrawPoint> points;
  DrawBox box;
  std::string label;
  bool room = false;
  bool closed = false;
  bool centreValid = false;
  int hatchLoop = 0; // 0 no hatch, 1 outer loop of a hatch, 2 any other loop
  double area = 0.0;
  DrawPoint centre;

  DrawPolyShape() : DrawShape(kShapePolyline) {}
  // A copy carries the first count points and has its box and centre computed.
  DrawPolyShape(const DrawPolyShape& other);
  DrawPolyShape& operator=(const DrawPolyShape& other);
  DrawPolyShape(DrawPolyShape&&) = default;
  DrawPolyShape& operator=(DrawPolyShape&&) = default;

  void AddPoint(const DrawPoint& p);
  // Fills box from the points; false (nothing changed) below two points.
  bool ComputeBox(DrawBox& extents);
  // Box and centre; false below two points.
  bool UpdateBox();
  double DistanceToCentre(double x, double y);
};

// The outline and fill records of a bucket, kept where they are made as lines
// are (a pool of their own: a pool serves records of one size). An outline's
// points stay in an array of their own.
using DrawPolyList = DrawSegmentList<DrawPolyShape>;

struct DrawText
{
  DrawPoint position;
  OdString text;
  OdString tag;
  bool hidden = false;
  double rotation = 0.0;
  double widthFactor = 1.0;
  bool bold = false;
  bool italic = false;
  int decoration = 0; // 0 none, 1 underline, 2 line-through, 3 overline
  std::string handle;
  DrawName blockHandle;
  DrawName className;
  bool marker = false;
};

struct DrawFont
{
  std::string name;
  std::string style;
  double size = 0.0;
  bool written = false;
  std::vector<DrawText> texts;
};

struct DrawImage
{
  DrawPoint corner1;
  DrawPoint corner2;
  double scale = 1.0;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::vector<DrawPoint> clip;
  bool flag = false;
  std::string file;
  double rotation = 0.0; // radians

  void SetFile(const std::string& name, std::uint64_t widthPx, std::uint64_t heightPx, double rotationRad);
  int ClipCount() const { return static_cast<int>(clip.size()); }
  // Clip points are numbered from 1; out-of-range numbers are refused.
  bool GetClipPoint(int i, DrawPoint& p) const;
  bool SetClipPoint(int i, const DrawPoint& p);
  void SetClip(const std::vector<DrawPoint>& points);
};

// (name, size) -> first font of that name and size in one path's font list,
// so that a text does not walk every font of its bucket: a drawing whose texts
// come in many heights (scaled blocks, plotted sizes) has a font per height.
// It gives exactly the font a walk from the front would give. Like
// DrawPathIndex it points into the list beside it: a copied or moved path
// starts with an empty index, fonts appended are indexed on the next Find,
// and a list that shrank or a found font whose name or size changed makes it
// start afresh. Short lists are walked without it.
class DrawFontIndex
{
public:
  DrawFontIndex() = default;
  DrawFontIndex(const DrawFontIndex&) {}
  DrawFontIndex(DrawFontIndex&& other) noexcept { other.Reset(); }
  DrawFontIndex& operator=(const DrawFontIndex&)
  {
    Reset();
    return *this;
  }
  DrawFontIndex& operator=(DrawFontIndex&& other) noexcept
  {
    Reset();
    other.Reset();
    return *this;
  }

  // The first font of fonts whose name and size are these, or nullptr.
  DrawFont* Find(std::list<DrawFont>& fonts, const std::string& name, double size);
  void Reset() noexcept;

  // Lists up to this long are searched from the front.
  static constexpr size_t kLinearLimit = 8;

private:
  struct Key
  {
    std::string name;
    double size;
    bool operator==(const Key& other) const { return size == other.size && name == other.name; }
  };
  // Not noexcept on purpose: the standard library then keeps each key's hash
  // in its node and compares it before the names, instead of hashing the
  // names of every node it passes on a lookup.
  struct KeyHash
  {
    size_t operator()(const Key& key) const;
  };
  // Made only for a list past kLinearLimit: nearly every path has a font or
  // none, and a drawing of many layers has a path per layer, whose size is
  // memory touched again for each of them.
  struct Table
  {
    std::unordered_map<Key, DrawFont*, KeyHash> firstFont;
    size_t indexed = 0; // fonts at the front of the list already in firstFont
  };
  void IndexNewFonts(std::list<DrawFont>& fonts);

  std::unique_ptr<Table> table;
};

// Room for one more record at the end of a bucket. Every growth of a bucket
// moves the records made so far, and moving was the largest cost of collecting
// a large drawing: past a few dozen records a bucket grows fourfold instead of
// twofold, so its records move a third as often. The capacity never written
// to costs address space, not memory. Without room for four times as many the
// bucket grows as usual on the insertion that follows.
constexpr size_t kFourfoldGrowthFrom = 64;
template <typename Record>
void MakeRoomForOne(std::vector<Record>& records) noexcept
{
  if (records.size() == records.capacity() && records.size() >= kFourfoldGrowthFrom &&
      records.size() <= records.max_size() / 4) {
    try {
      records.reserve(records.size() * 4);
    } catch (...) {
    }
  }
}

// All shapes of one layer in one colour, in order of arrival.
struct DrawPath
{
  // What sorting a line into its bucket reads and writes comes first: with
  // the layer's head in front of it, a change of layer touches three cache
  // lines of the layer instead of four.
  int color = 0;
  DrawLineList lines; // on the device's pool once the device made the bucket
  OdString layer;
  DrawPolyList polylines; // this and fills on the device's outline pool
  DrawArcList arcs; // on the device's arc pool once the device made the bucket
  std::vector<DrawPoint> points;
  DrawPolyList fills;
  std::vector<DrawEllipseShape> ellipses;
  std::list<DrawFont> fonts; // a list: the device keeps a pointer to the current font
  std::vector<DrawImage> images;
  DrawFontIndex fontIndex; // over fonts; see DrawFontIndex

  void Clear();
  bool IsEmpty() const;
};

// The colour buckets of one layer in order of arrival. Nearly every layer
// holds one colour: its bucket lives in the layer itself, so a change of
// layer reads the layer and finds the bucket there, where a list node of its
// own was another allocation and another cache miss for each of a drawing's
// layers. Further buckets are kept one allocation each, by an array of
// pointers. No bucket ever moves while the list grows or loses buckets at its
// end: pointers to buckets stay valid until the bucket is removed.
class DrawPathList
{
  static_assert(std::is_nothrow_move_constructible<DrawPath>::value, "a bucket moves without throwing");

public:
  template <bool Const>
  class Iter
  {
  public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = DrawPath;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const DrawPath*, DrawPath*>;
    using reference = std::conditional_t<Const, const DrawPath&, DrawPath&>;
    using Owner = std::conditional_t<Const, const DrawPathList*, DrawPathList*>;

    Iter() noexcept = default;
    Iter(Owner list, size_t at) noexcept : owner(list), index(at) {}
    template <bool C = Const, typename = std::enable_if_t<C>>
    Iter(const Iter<false>& other) noexcept : owner(other.owner), index(other.index)
    {
    }
    reference operator*() const noexcept { return (*owner)[index]; }
    pointer operator->() const noexcept { return &(*owner)[index]; }
    Iter& operator++() noexcept
    {
      ++index;
      return *this;
    }
    Iter operator++(int) noexcept
    {
      Iter was = *this;
      ++index;
      return was;
    }
    Iter& operator--() noexcept
    {
      --index;
      return *this;
    }
    Iter operator--(int) noexcept
    {
      Iter was = *this;
      --index;
      return was;
    }
    bool operator==(const Iter& other) const noexcept { return index == other.index; }
    bool operator!=(const Iter& other) const noexcept { return index != other.index; }

  private:
    friend class Iter<!Const>;
    Owner owner = nullptr;
    size_t index = 0;
  };
  using iterator = Iter<false>;
  using const_iterator = Iter<true>;
  using value_type = DrawPath;
  using size_type = size_t;

  DrawPathList() noexcept = default;
  ~DrawPathList() { clear(); }
  DrawPathList(const DrawPathList& other) : DrawPathList()
  {
    try {
      for (const DrawPath& path : other)
        push_back(path);
    } catch (...) {
      clear();
      throw;
    }
  }
  // The first bucket is moved into this list's own room; the others keep
  // their place.
  DrawPathList(DrawPathList&& other) noexcept : rest(std::move(other.rest))
  {
    if (other.hasFirst) {
      new (firstRoom) DrawPath(std::move(other.First()));
      hasFirst = true;
      other.First().~DrawPath();
      other.hasFirst = false;
    }
    other.rest.clear();
  }
  DrawPathList& operator=(const DrawPathList& other)
  {
    if (this != &other) {
      DrawPathList copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  DrawPathList& operator=(DrawPathList&& other) noexcept
  {
    if (this != &other) {
      clear();
      rest = std::move(other.rest);
      other.rest.clear();
      if (other.hasFirst) {
        new (firstRoom) DrawPath(std::move(other.First()));
        hasFirst = true;
        other.First().~DrawPath();
        other.hasFirst = false;
      }
    }
    return *this;
  }

  size_t size() const noexcept { return hasFirst ? 1 + rest.size() : 0; }
  // Buckets the list holds room for without growing.
  size_t capacity() const noexcept { return 1 + rest.capacity(); }
  bool empty() const noexcept { return !hasFirst; }
  DrawPath& operator[](size_t i) noexcept { return i == 0 ? First() : *rest[i - 1]; }
  const DrawPath& operator[](size_t i) const noexcept { return i == 0 ? First() : *rest[i - 1]; }
  DrawPath& front() noexcept { return First(); }
  const DrawPath& front() const noexcept { return First(); }
  DrawPath& back() noexcept { return rest.empty() ? First() : *rest.back(); }
  const DrawPath& back() const noexcept { return rest.empty() ? First() : *rest.back(); }

  iterator begin() noexcept { return iterator(this, 0); }
  iterator end() noexcept { return iterator(this, size()); }
  const_iterator begin() const noexcept { return const_iterator(this, 0); }
  const_iterator end() const noexcept { return const_iterator(this, size()); }

  template <typename... Args>
  DrawPath& emplace_back(Args&&... args)
  {
    if (!hasFirst) {
      new (firstRoom) DrawPath(std::forward<Args>(args)...);
      hasFirst = true;
      return First();
    }
    // Room first: a throw then leaves no bucket unowned. The array grows
    // twofold, as push_back would: room for just one more copied every
    // pointer at every bucket, and a layer of a drawing of true colours holds
    // one bucket per entity.
    if (rest.size() == rest.capacity())
      rest.reserve(std::max<size_t>(4, rest.capacity() * 2));
    rest.push_back(std::make_unique<DrawPath>(std::forward<Args>(args)...));
    return *rest.back();
  }
  void push_back(const DrawPath& path) { emplace_back(path); }
  void push_back(DrawPath&& path) { emplace_back(std::move(path)); }
  void pop_back() noexcept
  {
    if (!rest.empty()) {
      rest.pop_back();
    } else if (hasFirst) {
      First().~DrawPath();
      hasFirst = false;
    }
  }
  // The second bucket takes the first one's place; the others keep theirs.
  void pop_front() noexcept
  {
    if (!hasFirst)
      return;
    First().~DrawPath();
    hasFirst = false;
    if (!rest.empty()) {
      new (firstRoom) DrawPath(std::move(*rest.front()));
      hasFirst = true;
      rest.erase(rest.begin());
    }
  }
  void clear() noexcept
  {
    rest.clear();
    if (hasFirst) {
      First().~DrawPath();
      hasFirst = false;
    }
  }

private:
  DrawPath& First() noexcept { return *std::launder(reinterpret_cast<DrawPath*>(firstRoom)); }
  const DrawPath& First() const noexcept { return *std::launder(reinterpret_cast<const DrawPath*>(firstRoom)); }

  // The count comes before the first bucket, whose colour is then read in the
  // same cache line or the next.
  bool hasFirst = false;
  std::vector<std::unique_ptr<DrawPath>> rest; // the buckets after the first
  alignas(DrawPath) unsigned char firstRoom[sizeof(DrawPath)];
};

// Whole-number key -> value in one flat table with open addressing: a lookup
// reads one slot, where a node-based map read a bucket and a node, each a
// likely cache miss once a drawing has hundreds of thousands of entries (one
// colour per entity); clearing or dropping the table frees one block instead
// of a node per entry. Entries are added, never removed one by one; the table
// is at most three quarters full.
template <typename Key, typename Value>
class DrawFlatIndex
{
public:
  // The value of key, or nullptr.
  Value* Find(Key key) noexcept
  {
    if (slots.empty())
      return nullptr;
    const size_t mask = slots.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      Slot& slot = slots[i];
      if (!slot.used)
        return nullptr;
      if (slot.key == key)
        return &slot.value;
    }
  }
  // Adds key with value unless key is there; returns key's value either way.
  Value& Emplace(Key key, const Value& value)
  {
    if ((count + 1) * 4 > slots.size() * 3)
      Grow();
    Slot& slot = SlotFor(slots, key);
    if (!slot.used) {
      slot.used = true;
      slot.key = key;
      slot.value = value;
      ++count;
    }
    return slot.value;
  }
  void Clear() noexcept
  {
    std::vector<Slot>().swap(slots);
    count = 0;
  }
  size_t Size() const noexcept { return count; }

private:
  struct Slot
  {
    Key key{};
    Value value{};
    bool used = false;
  };
  static size_t Hash(Key key) noexcept
  {
    // The final mix of splitmix64: neighbouring keys land far apart.
    std::uint64_t x = static_cast<std::uint64_t>(key);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<size_t>(x ^ (x >> 31));
  }
  // The slot of key, or the empty slot where it belongs.
  static Slot& SlotFor(std::vector<Slot>& table, Key key) noexcept
  {
    const size_t mask = table.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask)
      if (!table[i].used || table[i].key == key)
        return table[i];
  }
  void Grow()
  {
    std::vector<Slot> larger(slots.empty() ? 16 : slots.size() * 2);
    for (const Slot& slot : slots)
      if (slot.used)
        SlotFor(larger, slot.key) = slot;
    slots.swap(larger);
  }

  std::vector<Slot> slots; // empty, or a power of two long
  size_t count = 0;        // slots in use
};

// Colour -> first DrawPath of that colour in one layer's path list, so that
// sorting a primitive into its bucket does not walk every colour of a layer
// (a drawing of true colours has one bucket per entity). It points into the
// path list of the layer that holds it: a copied or moved layer starts with an
// empty index, and paths appended to the list are indexed on the next Find.
// Code that erases paths or changes a path's colour must call Reset.
class DrawPathIndex
{
public:
  DrawPathIndex() = default;
  DrawPathIndex(const DrawPathIndex&) {}
  DrawPathIndex(DrawPathIndex&& other) noexcept { other.Reset(); }
  DrawPathIndex& operator=(const DrawPathIndex&)
  {
    Reset();
    return *this;
  }
  DrawPathIndex& operator=(DrawPathIndex&& other) noexcept
  {
    Reset();
    other.Reset();
    return *this;
  }

  // The first path of paths whose colour is color, or nullptr.
  DrawPath* Find(DrawPathList& paths, int color);
  void Reset() noexcept;

  // Lists up to this long are searched from the front: most layers hold a
  // colour or two, and a map of its own for each of a drawing's layers would
  // cost more than it saves.
  static constexpr size_t kLinearLimit = 8;

private:
  // Made only for a list past kLinearLimit, as DrawFontIndex's table is.
  struct Table
  {
    DrawFlatIndex<int, DrawPath*> firstPath;
    size_t indexed = 0; // paths at the front of the list already in firstPath
  };
  void IndexNewPaths(DrawPathList& paths);

  std::unique_ptr<Table> table;
};

// What a layer index shares with the layers it indexed: a layer that is
// destroyed or overwritten marks it, so that the index never follows a pointer
// to a layer that is gone, however the list lost it.
struct DrawLayerIndexState
{
  bool stale = false;
};

// The tie of one layer to the index of the list that holds it. A copy of a
// layer is a new layer no index knows of; overwriting a layer or moving its
// contents out changes what the index saw, so both mark the index stale.
class DrawLayerIndexLink
{
public:
  DrawLayerIndexLink() = default;
  DrawLayerIndexLink(const DrawLayerIndexLink&) noexcept {}
  DrawLayerIndexLink(DrawLayerIndexLink&& other) noexcept { other.Unlink(); }
  DrawLayerIndexLink& operator=(const DrawLayerIndexLink&) noexcept
  {
    Unlink();
    return *this;
  }
  DrawLayerIndexLink& operator=(DrawLayerIndexLink&& other) noexcept
  {
    Unlink();
    other.Unlink();
    return *this;
  }
  ~DrawLayerIndexLink() { Unlink(); }

private:
  friend class DrawLayerIndex;
  void Unlink() noexcept
  {
    if (state) {
      state->stale = true;
      state.reset();
    }
    indexedName = OdString();
    keyLength = kNoKey;
  }

  static constexpr size_t kKeyText = 22;
  static constexpr std::uint8_t kNoKey = 0xFF;

  std::shared_ptr<DrawLayerIndexState> state;
  // The name the layer had when it was indexed, sharing its text: a text is
  // never changed while shared, so the layer still has that name exactly when
  // its text is this one, which is told without reading a character.
  OdString indexedName;
  // The same name, when it is short and of characters below 256 (most layer
  // names are), kept here to be compared without reading the name's text.
  std::uint8_t keyLength = kNoKey; // characters in keyText, or kNoKey
  char keyText[kKeyText] = {};
};

// What a change of layer reads (the name, the index's key, the index of the
// buckets and the first bucket's colour and lines) comes first, in the first
// three cache lines of the layer: with a layer for nearly every entity, each
// line more was one more wait on memory for nearly every line drawn.
struct DrawLayer
{
  OdString name;
  DrawLayerIndexLink indexLink;  // see DrawLayerIndex
  DrawPathIndex pathIndex;       // over paths; see DrawPathIndex
  DrawPathList paths;
  OdString displayName;
  std::string nameText;
  std::string handleText;
  std::uint8_t flags = 0;
};

// The layers of a view or group, their nodes from the device's node pool
// once the device made the view or group (see DrawNodePool).
using DrawLayerList = std::list<DrawLayer, DrawNodeAllocator<DrawLayer>>;

// Reads the records a walk reads first of the layer's first bucket (its
// lines and its first font) and the text of its name, so that they are at
// hand when the walk comes: the layers' nodes lie side by side, their records
// and name texts each somewhere else (a name's text is made by whoever named
// the layer first, and a writer spells it, a clearing drops a count in it).
// Read, not only asked for: the processor drops a prefetch of an address its
// translation caches miss, which with many layers is nearly every one.
// Nothing changes.
//
// ReadLayerName reads the first character of the name alone (what it read
// comes back, to be used so that the read stays), for a walk that reads
// nothing else of the layers ahead.
inline std::uintptr_t ReadLayerName(const DrawLayer& layer) noexcept
{
  return static_cast<std::uintptr_t>(*layer.name.c_str());
}
inline void PrefetchLayerRecords(const DrawLayer& layer) noexcept
{
  std::uintptr_t read = ReadLayerName(layer);
  if (layer.paths.empty()) {
    asm volatile("" : : "r"(read));
    return;
  }
  const DrawPath& path = layer.paths.front();
  if (!path.lines.empty())
    read += static_cast<std::uintptr_t>(path.lines.front().kind);
  if (!path.fonts.empty())
    read += reinterpret_cast<std::uintptr_t>(path.fonts.front().name.data());
  asm volatile("" : : "r"(read)); // the reads are what counts, not their sum
}

// Calls visit(layer) for every layer from first to last in order, with the
// records of the layers further on read in advance (see
// PrefetchLayerRecords): ahead is about the number of layers whose work takes
// as long as a wait on memory. The records are read a batch of at least
// eight layers at a time, one to two batches ahead of the visit, so that the
// waits of a batch overlap. visit may stop the walk by returning false, and
// may remove the layer it was given (the walk has moved on from it), but no
// other layer. Returns false when visit stopped the walk. A walk that reads
// less of each layer names what it reads ahead: read(layer), as
// ReadLayerName, returns what it read.
template <typename Iterator, typename Visit, typename Read>
bool VisitLayersAhead(Iterator first, Iterator last, size_t ahead, Visit visit, Read read)
{
  const size_t batch = ahead < 8 ? 8 : ahead;
  Iterator next = first;
  auto readBatch = [&](size_t count) {
    std::uintptr_t sum = 0;
    for (size_t i = 0; i < count && next != last; ++i)
      sum += read(*next++);
    asm volatile("" : : "r"(sum)); // the reads are what counts, not their sum
  };
  readBatch(2 * batch);
  size_t untilBatch = batch; // visits before the next batch is read
  while (first != last) {
    if (untilBatch == 0) {
      readBatch(batch);
      untilBatch = batch;
    }
    --untilBatch;
    auto& layer = *first++;
    if (!visit(layer))
      return false;
  }
  return true;
}
template <typename Iterator, typename Visit>
bool VisitLayersAhead(Iterator first, Iterator last, size_t ahead, Visit visit)
{
  return VisitLayersAhead(first, last, ahead, visit, [](const DrawLayer& layer) {
    PrefetchLayerRecords(layer);
    return std::uintptr_t(0);
  });
}

// Name -> first DrawLayer of that name in one layer list (of a view or of a
// group), so that a change of layer does not walk every layer of the view: a
// drawing whose entities are not sorted by layer changes layer at almost every
// entity. It gives exactly the layer a walk from the front would give, with
// the names compared as operator== compares them. The index points into the
// list beside it: a copied or moved view or group starts with an empty index.
// Layers appended to the list are indexed on the next Find; a layer destroyed
// or overwritten, a list that shrank or whose last indexed layer is no longer
// where it was, and a found layer whose name changed make the index start
// afresh. Code that renames a layer other than the last one or reorders the
// list (sort, splice, insert before the end) must call Reset. Short lists are
// searched from the front without an index: most groups hold a layer or two,
// and an index of its own for every block reference would cost more than it
// saves.
class DrawLayerIndex
{
public:
  DrawLayerIndex() = default;
  DrawLayerIndex(const DrawLayerIndex&) {}
  DrawLayerIndex(DrawLayerIndex&& other) noexcept { other.Reset(); }
  DrawLayerIndex& operator=(const DrawLayerIndex&)
  {
    Reset();
    return *this;
  }
  DrawLayerIndex& operator=(DrawLayerIndex&& other) noexcept
  {
    Reset();
    other.Reset();
    return *this;
  }

  // The first layer of layers whose name is name, or nullptr.
  DrawLayer* Find(DrawLayerList& layers, const OdString& name);
  // The same for a caller that knows HashOf(name) already.
  DrawLayer* Find(DrawLayerList& layers, const OdString& name, size_t hash);
  // The first layer indexed under a name of this hash, which is nearly
  // always the layer a Find of the name gives (the names are not compared);
  // null when there is none or the index is stale (a layer it points at may
  // be gone). For a caller that reads the layers of many names before it
  // looks any of them up, so that the waits on memory overlap: the processor
  // drops a prefetch of an address its translation caches miss, and with a
  // hundred thousand layers nearly every one does.
  const DrawLayer* Candidate(size_t hash) const noexcept
  {
    if (slots.empty() || !state || state->stale)
      return nullptr;
    const size_t mask = slots.size() - 1;
    const std::uint32_t shortHash = static_cast<std::uint32_t>(hash);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots[i];
      if (slot.layer == nullptr || slot.hash == shortHash)
        return slot.layer;
    }
  }
  // The hash a lookup of name starts from.
  static size_t HashOf(const OdString& name) noexcept;
  void Reset() noexcept;

  // Lists up to this long are searched from the front.
  static constexpr size_t kLinearLimit = 8;

private:
  // The index is a flat table with open addressing. A lookup reads one slot
  // and the layer it names, whose first bytes hold a copy of the name it was
  // indexed under (see DrawLayerIndexLink) and tell whether it still has
  // that name; the caller reads the layer next anyway. A node-based map read
  // a bucket, a node and the node's copy of the name before reaching the
  // layer, and comparing with the layer's own name read the name's shared
  // text and its characters besides: with a hundred thousand layers in
  // random order each of those reads missed the caches. Names too long for
  // the copy are compared with the indexed name itself.
  struct Slot
  {
    DrawLayer* layer = nullptr; // null: an empty slot
    std::uint32_t hash = 0;     // the low bits of the name's hash when indexed
  };
  // Whether layer was indexed under name.
  static bool IndexedAs(const DrawLayer& layer, const OdString& name);
  // Whether the layer of slot still has the name it was indexed under.
  static bool Unrenamed(const DrawLayer& layer);
  // The first indexed layer named name, or null; renamed is set when a
  // layer indexed under this name has another name now.
  DrawLayer* Lookup(const OdString& name, size_t hash, bool& renamed) const;
  // Indexes layer unless a layer of its name is indexed already (the first counts).
  void Insert(DrawLayer* layer);
  void IndexNewLayers(DrawLayerList& layers);

  // The layers last found, by the address of the text they were asked by: a
  // caller hands on the same text for every entity of a layer (its layer
  // table's), so a change between a few layers is told without hashing the
  // name. Each entry keeps its text, so no other text takes its address; an
  // entry counts while the index is sound (Reset empties them) and its layer
  // still has that very text. Made at the first layer found: a drawing of
  // many block references has an index for each.
  struct Recent
  {
    OdString name;
    DrawLayer* layer = nullptr;
  };
  static constexpr size_t kRecentBits = 5;
  static size_t RecentSlot(const OdString& name) noexcept
  {
    // The handle's first word (where its text is), not read through.
    std::uintptr_t place = 0;
    std::memcpy(&place, static_cast<const void*>(&name), sizeof place);
    return static_cast<size_t>((place >> 4) * 0x9E3779B97F4A7C15ULL >> (64 - kRecentBits));
  }
  std::unique_ptr<Recent[]> recent;

  std::vector<Slot> slots;           // empty, or a power of two long and at most half full
  size_t used = 0;                   // slots that hold a layer
  std::shared_ptr<DrawLayerIndexState> state; // shared with the indexed layers
  size_t indexed = 0;                // layers at the front of the list already in slots
  const DrawLayer* last = nullptr;   // the last of them, to notice a list changed in the middle
};

// One block reference drawn as a group.
struct DrawGroup
{
  OdString name;
  std::string handle;
  DrawLayerList layers;
  DrawLayerIndex layerIndex; // over layers; see DrawLayerIndex

  std::string GetHandle() const { return handle; }
};

// One layout or view. kind: 0 last saved view, 1 model space, 2 paper space,
// 3 layout, 4 named view.
struct DrawView
{
  OdString name;
  int kind = 0;
  DrawLayerList layers;
  DrawLayerIndex layerIndex; // over layers; see DrawLayerIndex
  std::list<DrawGroup> groups;
  DrawBox extents; // all geometry of the view
  DrawBox viewBox; // the counted geometry; the canvas box after fitting
  DrawBox frame;   // the window the driver gave
  std::uint8_t frameSet = 0;
  bool fitted = false; // the records are already in canvas units
};

// The description of one text that the vectorization bridge hands to AddText.
struct TextDescription
{
  DrawPoint position;
  DrawPoint secondPoint;
  OdString text;
  double rotation = 0.0;
  double widthFactor = 1.0;
  double heightFactor = 1.0;
  std::string fontName;
  std::string fontStyle;
  double height = 0.0;
  bool bold = false;
  bool italic = false;
  std::uint8_t decoration = 0;
  bool marker = false;
};

// One text of a room-label block.
struct DrawRoomLabel
{
  OdString text;
  DrawPoint point;       // canvas position of the view last fitted
  DrawPoint secondPoint;
  DrawPoint origin;      // the position in output units as handed over; every fit starts from it
};

// A node layer (a layer whose name begins with "NODE_").
struct DrawNode
{
  OdString name;
};
