// OdDbDxfGroups: an object's data as DXF group pairs (a code and its value
// as text), kept in one compact byte block per object.
//
// Every object the drawing readers fill keeps the groups of its class body
// here, in file order, so that what this system does not interpret (newer
// fields, unknown classes, application data) is written back untouched. The
// typed accessors of the entity classes read and change the same groups, so
// there is one truth per property. Values are kept as the text a DXF file
// holds: numbers round-trip exactly and loading parses only what is asked.
//
// Layout of the block: per group a 16-bit code, a 32-bit length and the
// value's bytes (UTF-8 for texts).
//
// Binary chunks (groups 310-319 and 1004: proxy graphics, embedded objects,
// solid and thumbnail data) are often most of a file. Their value is hex
// text, but those whose text is plain upper-case hex are kept as the bytes
// it stands for, half the size. Nothing outside sees the difference: offsets
// count such a group as its hex text, and its value reads as that text
// (made when first asked for and kept until the groups change). Code that
// only needs the bytes asks binaryAt() and never pays for the text.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "OdGePoint3d.h"
#include "OdPlatformTypes.h"

class OdDbDxfGroups
{
public:
  struct Group
  {
    int code = 0;
    std::string_view value;
  };

  // Walks the groups in order; an index is the position of a group's header
  // in the block, so that a group can be replaced or removed while walking.
  class Iterator
  {
  public:
    Iterator(const OdDbDxfGroups* groups, std::size_t pos);
    Group operator*() const;
    Iterator& operator++();
    bool operator!=(const Iterator& other) const { return m_pos != other.m_pos; }
    bool operator==(const Iterator& other) const { return m_pos == other.m_pos; }
    std::size_t offset() const { return m_pos; }
    // The group's code alone, without making the text of a binary chunk.
    int code() const;

  private:
    const OdDbDxfGroups* m_groups;
    std::size_t m_pos;      // as offsets count
    std::size_t m_stored;   // in the block
  };

  static constexpr std::size_t kHeader = 6;
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  // The longest value a group holds.
  static constexpr std::size_t kMaxTextLength = 0x7FFFFFFF;

  OdDbDxfGroups() = default;
  OdDbDxfGroups(const OdDbDxfGroups& other);
  OdDbDxfGroups(OdDbDxfGroups&& other) noexcept;
  OdDbDxfGroups& operator=(const OdDbDxfGroups& other);
  OdDbDxfGroups& operator=(OdDbDxfGroups&& other) noexcept;
  ~OdDbDxfGroups();

  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, byteSize()); }
  bool empty() const { return m_bytes.empty(); }
  void clear();
  // The size offsets count in: binary chunks kept as bytes count as their
  // hex text.
  std::size_t byteSize() const { return m_bytes.size() + savedBytes(); }
  // What the groups take in memory.
  std::size_t storedSize() const { return m_bytes.size(); }
  // What append() of a text of that length under that code takes in the
  // block at most (binary chunks that are plain hex take half).
  static std::size_t storedSizeOf(int code, std::size_t textLength);
  std::size_t count() const;
  void reserve(std::size_t bytes) { m_bytes.reserve(bytes); }
  // Room also for that many binary chunks kept as bytes, so that their
  // bookkeeping is not grown by doubling.
  void reserve(std::size_t bytes, std::size_t binaryChunks);
  void shrink();

  // Texts of binary chunk groups that are plain upper-case hex are kept as
  // their bytes (see above); anything else as it stands.
  void append(int code, std::string_view value);
  // As it stands, whatever the code: for readers that would rather not
  // spend the time decoding. Readers call it for every group of a file.
  void appendText(int code, std::string_view value)
  {
    if (value.size() > kMaxTextLength)
      tooLong();
    if (m_bytes.holds(value.data()))
    {
      appendOwnText(code, value);
      return;
    }
    char* p = m_bytes.extend(kHeader + value.size());
    const OdInt16 c = OdInt16(code);
    const OdUInt32 n = OdUInt32(value.size());
    std::memcpy(p, &c, 2);
    std::memcpy(p + 2, &n, 4);
    if (!value.empty())
      std::memcpy(p + kHeader, value.data(), value.size());
    changed();
  }
  // A binary chunk group from its bytes: reads as upper-case hex text.
  void appendBinary(int code, const void* bytes, std::size_t size);
  // The group at an offset of another block, kept as it is kept there.
  void appendCopy(const OdDbDxfGroups& source, std::size_t offset);
  void append(int code, double value);
  void append(int code, OdInt64 value);
  void append(int code, int value) { append(code, OdInt64(value)); }
  void appendHandle(int code, OdUInt64 handle);
  // Three groups code, code+10, code+20.
  void appendPoint(int code, const OdGePoint3d& point);
  void appendAll(const OdDbDxfGroups& other);

  // The group at an offset from an iterator.
  Group at(std::size_t offset) const { return *Iterator(this, offset); }
  // The code of the group at an offset (never makes a text).
  int codeAt(std::size_t offset) const { return Iterator(this, offset).code(); }
  // The offset of the group after the one at an offset.
  std::size_t next(std::size_t offset) const;
  // The bytes of a binary chunk group kept as bytes; false for any other
  // group (a binary chunk kept as text reads through at()).
  bool binaryAt(std::size_t offset, std::string_view& bytes) const;

  // The section of the subclass marker (code 100 with that value): from the
  // group after the marker to the next marker. When the body holds no
  // marker at all (R12 files, objects made in code before a marker was
  // set), the section is the whole body. A missing marker in a body that
  // has markers gives an empty section at npos.
  struct Section
  {
    std::size_t begin = npos;
    std::size_t end = npos;
    bool found() const { return begin != npos; }
  };
  Section section(const char* marker) const;
  Section findSection(const char* marker) const;

  // The offset of the first group with the code inside [from, to); npos
  // when there is none. Extended data (1000 codes after 1001) is never
  // searched for codes below 1000.
  std::size_t find(int code, std::size_t from = 0, std::size_t to = npos) const;
  std::size_t find(int code, const char* marker) const;

  // Typed reads of the first group of the code within the marker's section
  // (whole body when marker is null). A missing or unreadable group gives
  // the default.
  bool has(int code, const char* marker = nullptr) const { return find(code, marker) != npos; }
  double getDouble(int code, double def = 0.0, const char* marker = nullptr) const;
  OdInt64 getInt(int code, OdInt64 def = 0, const char* marker = nullptr) const;
  std::string_view getText(int code, const char* marker = nullptr) const;
  OdUInt64 getHandle(int code, const char* marker = nullptr) const;
  OdGePoint3d getPoint(int code, const OdGePoint3d& def = OdGePoint3d(), const char* marker = nullptr) const;
  // The point whose x group sits at the offset, read as getPoint reads it:
  // its y and z are the groups right after it, before `end`.
  OdGePoint3d pointAt(std::size_t offset, std::size_t end, const OdGePoint3d& def) const;

  // Replaces the value of the first group of the code in the marker's
  // section, or adds the group at the end of the section (adding the marker
  // at the end of the body, before extended data, when it is missing).
  void set(int code, std::string_view value, const char* marker = nullptr);
  void setDouble(int code, double value, const char* marker = nullptr);
  void setInt(int code, OdInt64 value, const char* marker = nullptr);
  void setHandle(int code, OdUInt64 handle, const char* marker = nullptr);
  void setPoint(int code, const OdGePoint3d& point, const char* marker = nullptr);
  // Removes every group of the code in the marker's section.
  void remove(int code, const char* marker = nullptr);
  // Inserts raw groups at an offset.
  void insert(std::size_t offset, int code, std::string_view value);
  // Puts one group in place of the group at an offset (in place when the
  // new one takes as many bytes).
  void replaceGroup(std::size_t offset, int code, std::string_view value);
  void eraseRange(std::size_t from, std::size_t to) { replaceRange(from, to, std::string_view()); }
  // Offset of the first extended-data group (1001); the end when none.
  std::size_t xdataOffset() const;

  // The same groups, however each is kept.
  bool operator==(const OdDbDxfGroups& other) const;

  // Shortest text that reads back as the same double; locale-free.
  static std::string formatDouble(double value);
  static std::string formatHandle(OdUInt64 handle);
  static bool parseDouble(std::string_view text, double& value);
  static bool parseInt(std::string_view text, OdInt64& value);
  static bool parseHandle(std::string_view text, OdUInt64& value);

  // The value kind of a group code, as the DXF reference assigns them.
  enum Kind
  {
    kText,
    kDouble,
    kInt16,
    kInt32,
    kInt64,
    kInt8,
    kBool,
    kHandle,
    kBinary
  };
  static Kind kindOf(int code)
  {
    return code >= 0 && code < kKindTableSize ? Kind(kKinds[code]) : kText;
  }
  // Codes whose value is a handle of another object (owner, pointers,
  // extended-data handles), which a copy into another database maps.
  static bool isHandleReference(int code);

private:
  // Kinds of the codes below 1072, made once at compile time.
  static constexpr int kKindTableSize = 1072;
  static const std::array<OdUInt8, kKindTableSize> kKinds;

  // The last section looked up and the start of extended data, kept until
  // the bytes change: accessors ask for the same section again and again.
  void changed()
  {
    m_xdata = npos;
    m_lastMarker = nullptr;
    if (m_binary)
      m_binary->texts.clear();
  }

  // Each group kept as bytes has a mark: its offset, and how many bytes
  // fewer than its text it and those before it take. Offsets map to the
  // block through them; groups without marks cost nothing.
  struct Mark
  {
    std::size_t offset;
    std::size_t saved;
  };
  struct Binary
  {
    std::vector<Mark> marks;
    // Hex texts made for readers, by offset (a node never moves, so a view
    // of one lasts until the groups change). Like the section kept above,
    // made by const readers: one object is not read from two threads.
    std::map<std::size_t, std::string> texts;
  };
  // The block: a plain growable buffer, so that the many small appends of
  // a reader cost a copy each and little else.
  class Bytes
  {
  public:
    Bytes() = default;
    Bytes(const Bytes& other) { append(other.m_data, other.m_size); }
    Bytes(Bytes&& other) noexcept : m_data(other.m_data), m_size(other.m_size), m_capacity(other.m_capacity)
    {
      other.m_data = nullptr;
      other.m_size = other.m_capacity = 0;
    }
    Bytes& operator=(const Bytes& other)
    {
      if (this != &other)
      {
        m_size = 0;
        append(other.m_data, other.m_size);
      }
      return *this;
    }
    Bytes& operator=(Bytes&& other) noexcept
    {
      std::swap(m_data, other.m_data);
      std::swap(m_size, other.m_size);
      std::swap(m_capacity, other.m_capacity);
      return *this;
    }
    ~Bytes() { std::free(m_data); }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const char* data() const { return m_data; }
    char* data() { return m_data; }
    // n more bytes at the end, not yet written.
    char* extend(std::size_t n)
    {
      if (m_capacity - m_size < n)
        grow(n);
      char* p = m_data + m_size;
      m_size += n;
      return p;
    }
    void append(const void* p, std::size_t n)
    {
      if (n == 0)
        return;
      if (holds(p))
      {
        // From the block itself: found again where growing moved it.
        const std::size_t from = std::size_t(static_cast<const char*>(p) - m_data);
        char* out = extend(n);
        std::memmove(out, m_data + from, n);
        return;
      }
      std::memcpy(extend(n), p, n);
    }
    void truncate(std::size_t n) { m_size = n < m_size ? n : m_size; }
    // Whether p points into the block (which growing would move).
    bool holds(const void* p) const
    {
      return m_data && static_cast<const char*>(p) >= m_data && static_cast<const char*>(p) < m_data + m_size;
    }
    void clear() { m_size = 0; }
    void reserve(std::size_t n);
    void shrink();
    // n bytes at pos become the m bytes at p.
    void replace(std::size_t pos, std::size_t n, const char* p, std::size_t m);
    bool operator==(const Bytes& other) const
    {
      return m_size == other.m_size && (m_size == 0 || std::memcmp(m_data, other.m_data, m_size) == 0);
    }

  private:
    void grow(std::size_t n);
    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
  };

  [[noreturn]] static void tooLong();
  // A value read from these same groups, copied before the block grows.
  void appendOwnText(int code, std::string_view value);
  std::size_t savedBytes() const { return m_binary && !m_binary->marks.empty() ? m_binary->marks.back().saved : 0; }
  std::size_t stored(std::size_t offset) const;
  std::string_view hexText(std::size_t offset, std::string_view bytes) const;
  // Puts encoded text groups in place of the groups in [from, to).
  void replaceRange(std::size_t from, std::size_t to, std::string_view encoded);

  Bytes m_bytes;
  std::unique_ptr<Binary> m_binary;
  mutable std::size_t m_xdata = npos;
  mutable const char* m_lastMarker = nullptr;
  mutable Section m_lastSection;
};
