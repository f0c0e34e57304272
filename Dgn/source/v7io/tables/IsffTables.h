// The records of a V7 design file that act as tables for the whole file:
// the layout of the eight view windows (type 66, level 7), the colour table
// (type 5, level 1), the level names (type 66, level 6; every such record of
// a file feeds one object), the level symbology (type 10) and the names of
// custom line styles (type 66, level 23). The reader keeps every value; the
// meaning of the layout values, level attribute words and symbology flags is
// the converter's.
#pragma once

#include <array>

#include "OdArray.h"
#include "OdPlatformTypes.h"
#include "OdString.h"
#include "v7io/IsffRecord.h"

class CIsffInStream;

// ---------------------------------------------------------------------------
// Views layout.

struct IsffViewRect
{
  OdUInt16 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class I_dgViewsLayout
{
public:
  // The four layout values.
  virtual const OdUInt16* getLayoutValues() const = 0;
  // Views 0 to 7; the index is not tested.
  virtual const IsffViewRect* getViewRect(int index) const = 0;
  virtual void setLayoutValues(OdUInt16 a, OdUInt16 b, OdUInt16 c, OdUInt16 d) = 0;
  virtual void setViewRect(int index, const IsffViewRect& rect) = 0;

protected:
  ~I_dgViewsLayout() = default;
};

class CIsffViewsLayout : public CRecHeader, public I_dgViewsLayout
{
public:
  explicit CIsffViewsLayout(OdUInt16 headerWord = 0x4207)
    : CRecHeader(headerWord), m_display(headerWord)
  {
  }
  void* getTypedInterface() override { return static_cast<I_dgViewsLayout*>(this); }
  const OdUInt16* getLayoutValues() const override { return m_values.data(); }
  const IsffViewRect* getViewRect(int index) const override { return &m_rects[index]; }
  void setLayoutValues(OdUInt16 a, OdUInt16 b, OdUInt16 c, OdUInt16 d) override { m_values = {{a, b, c, d}}; }
  void setViewRect(int index, const IsffViewRect& rect) override { m_rects[index] = rect; }
  const CDispHeader& displayHeader() const { return m_display; }

  friend CIsffInStream& readViewsLayout(CIsffInStream& in, CIsffViewsLayout* record);

private:
  CDispHeader m_display;
  std::array<OdUInt16, 4> m_values{};
  std::array<IsffViewRect, 8> m_rects{};
};

// A slot whose in-use word is 0 leaves its rectangle zero.
CIsffInStream& readViewsLayout(CIsffInStream& in, CIsffViewsLayout* record);

// ---------------------------------------------------------------------------
// Colour table.

class I_dgColorMap
{
public:
  // 256 entries of red, green and blue; entry 0 is the background.
  virtual OdUInt8* getColors() = 0;
  virtual const OdUInt8* getColorsForRead() const = 0;
  // Copies `count` entries from `rgb` to entries start to start + count - 1;
  // nothing for a range outside the table. Answers 0.
  virtual int setColors(int start, int count, const OdUInt8* rgb) = 0;

protected:
  ~I_dgColorMap() = default;
};

class CIsffColorMap : public CDispHeader, public I_dgColorMap
{
public:
  // The name a table attached by the user carries.
  explicit CIsffColorMap(OdUInt16 headerWord = 0x0501);

  void* getTypedInterface() override { return static_cast<I_dgColorMap*>(this); }
  OdUInt8* getColors() override { return m_colors.data(); }
  const OdUInt8* getColorsForRead() const override { return m_colors.data(); }
  int setColors(int start, int count, const OdUInt8* rgb) override;

  OdUInt16 getScreenWord() const { return m_screen; }
  OdUInt16 getNameLength() const { return m_nameLength; }
  const OdString& getName() const { return m_name; }

  friend CIsffInStream& readColorMap(CIsffInStream& in, CIsffColorMap* record);

private:
  OdUInt16 m_nameLength = 0;
  OdString m_name;
  OdUInt16 m_screen = 0;
  std::array<OdUInt8, 768> m_colors{};
};

// The name is padded with blanks to 64 characters (counting the stored
// length, zero bytes left out but counted).
CIsffInStream& readColorMap(CIsffInStream& in, CIsffColorMap* record);

// ---------------------------------------------------------------------------
// Level names.

struct IsffLevelEntry
{
  OdUInt16 number = 0;
  OdString name;       // field of 34 bytes
  OdString comment;    // field of 66 bytes
  OdUInt16 attributes = 0;
};

struct IsffLevelNameEntry
{
  OdString name;       // field of 34 bytes
  OdUInt16 p = 0;
  OdUInt16 q = 0;
};

// Index arguments out of range fail with OdError_InvalidIndex, the object
// unchanged.
class I_dgNamedLevel
{
public:
  virtual OdString getLevelComment(OdUInt32 index) const = 0;
  virtual OdUInt16 getNameEntryP(OdUInt32 index) const = 0;
  virtual OdUInt16 getLevelAttributes(OdUInt32 index) const = 0;
  virtual OdUInt32 getNameEntryCount() const = 0;
  virtual OdUInt16 getLevelNumber(OdUInt32 index) const = 0;
  virtual OdUInt32 getLevelEntryCount() const = 0;
  virtual OdString getNameEntryName(OdUInt32 index) const = 0;
  virtual OdString getLevelName(OdUInt32 index) const = 0;
  virtual OdUInt16 getNameEntryQ(OdUInt32 index) const = 0;
  virtual void setLevelComment(OdUInt32 index, const OdString& comment) = 0;
  virtual void setNameEntryP(OdUInt32 index, OdUInt16 value) = 0;
  virtual void setLevelAttributes(OdUInt32 index, OdUInt16 value) = 0;
  virtual void setNameEntryCount(OdUInt32 count) = 0;
  virtual void setLevelNumber(OdUInt32 index, OdUInt16 value) = 0;
  virtual void setLevelEntryCount(OdUInt32 count) = 0;
  virtual void setNameEntryName(OdUInt32 index, const OdString& name) = 0;
  virtual void setLevelName(OdUInt32 index, const OdString& name) = 0;
  virtual void setNameEntryQ(OdUInt32 index, OdUInt16 value) = 0;

protected:
  ~I_dgNamedLevel() = default;
};

class CIsffNamedLevel : public CRecHeader, public I_dgNamedLevel
{
public:
  static constexpr OdUInt32 kNameBytes = 34;
  static constexpr OdUInt32 kCommentBytes = 66;

  explicit CIsffNamedLevel(OdUInt16 headerWord = 0x4206)
    : CRecHeader(headerWord), m_display(headerWord)
  {
  }
  void* getTypedInterface() override { return static_cast<I_dgNamedLevel*>(this); }
  OdString getLevelComment(OdUInt32 index) const override;
  OdUInt16 getNameEntryP(OdUInt32 index) const override;
  OdUInt16 getLevelAttributes(OdUInt32 index) const override;
  OdUInt32 getNameEntryCount() const override { return m_names.size(); }
  OdUInt16 getLevelNumber(OdUInt32 index) const override;
  OdUInt32 getLevelEntryCount() const override { return m_levels.size(); }
  OdString getNameEntryName(OdUInt32 index) const override;
  OdString getLevelName(OdUInt32 index) const override;
  OdUInt16 getNameEntryQ(OdUInt32 index) const override;
  void setLevelComment(OdUInt32 index, const OdString& comment) override;
  void setNameEntryP(OdUInt32 index, OdUInt16 value) override;
  void setLevelAttributes(OdUInt32 index, OdUInt16 value) override;
  void setNameEntryCount(OdUInt32 count) override;
  void setLevelNumber(OdUInt32 index, OdUInt16 value) override;
  void setLevelEntryCount(OdUInt32 count) override;
  void setNameEntryName(OdUInt32 index, const OdString& name) override;
  void setLevelName(OdUInt32 index, const OdString& name) override;
  void setNameEntryQ(OdUInt32 index, OdUInt16 value) override;
  const CDispHeader& displayHeader() const { return m_display; }

  friend CIsffInStream& readNamedLevels(CIsffInStream& in, CIsffNamedLevel* record);

private:
  const IsffLevelEntry& levelAt(OdUInt32 index) const;
  IsffLevelEntry& levelForWrite(OdUInt32 index);
  const IsffLevelNameEntry& nameAt(OdUInt32 index) const;
  IsffLevelNameEntry& nameForWrite(OdUInt32 index);

  CDispHeader m_display;
  bool m_headerRead = false;
  OdArray<IsffLevelEntry> m_levels;
  OdArray<IsffLevelNameEntry> m_names;
};

// Reads one level name record into the file's one object: a later record's
// entry for a level replaces the earlier one's, within one record the
// first entry for a level wins.
CIsffInStream& readNamedLevels(CIsffInStream& in, CIsffNamedLevel* record);

// ---------------------------------------------------------------------------
// Level symbology.

class I_dgLevelSymbology
{
public:
  // Levels 1 to 64; any other fails with OdError_InvalidIndex.
  virtual OdUInt16 getSymbology(int level) const = 0;
  virtual bool getFlag18() const = 0;
  virtual bool getFlag31() const = 0;
  virtual bool getFlag16Clear() const = 0;
  virtual bool getFlag17() const = 0;
  virtual void setSymbology(int level, OdUInt16 symbology) = 0;
  virtual void setFlag18(bool on) = 0;
  virtual void setFlag31(bool on) = 0;
  virtual void setFlag16Clear(bool on) = 0;
  virtual void setFlag17(bool on) = 0;

protected:
  ~I_dgLevelSymbology() = default;
};

class CIsffLevelSymbology : public CRecHeader, public I_dgLevelSymbology
{
public:
  explicit CIsffLevelSymbology(OdUInt16 headerWord = 0x0A00)
    : CRecHeader(headerWord)
  {
  }
  void* getTypedInterface() override { return static_cast<I_dgLevelSymbology*>(this); }
  OdUInt16 getSymbology(int level) const override;
  bool getFlag18() const override { return (m_flags & (1u << 18)) != 0; }
  bool getFlag31() const override { return (m_flags & (1u << 31)) != 0; }
  bool getFlag16Clear() const override { return (m_flags & (1u << 16)) == 0; }
  bool getFlag17() const override { return (m_flags & (1u << 17)) != 0; }
  void setSymbology(int level, OdUInt16 symbology) override;
  void setFlag18(bool on) override { setBit(18, on); }
  void setFlag31(bool on) override { setBit(31, on); }
  void setFlag16Clear(bool on) override { setBit(16, !on); }
  void setFlag17(bool on) override { setBit(17, on); }
  OdUInt32 getFlags() const { return m_flags; }

  friend CIsffInStream& readLevelSymbology(CIsffInStream& in, CIsffLevelSymbology* record);

private:
  void setBit(int bit, bool on);
  OdUInt32 m_flags = 0;
  std::array<OdUInt16, 64> m_symbology{};
};

CIsffInStream& readLevelSymbology(CIsffInStream& in, CIsffLevelSymbology* record);

// ---------------------------------------------------------------------------
// Custom line style names.

struct IsffLineStyleEntry
{
  OdInt32 number = 0;
  OdString name;
};

class I_dgCustLineStyles
{
public:
  virtual OdUInt32 getEntryCount() const = 0;
  virtual void setEntryCount(OdUInt32 count) = 0;
  // A copy of the entry inside the object, overwritten by the next call.
  // OdError_InvalidIndex past the count.
  virtual const IsffLineStyleEntry* getEntry(OdUInt32 index) = 0;
  virtual void setEntry(OdUInt32 index, const IsffLineStyleEntry& entry) = 0;

protected:
  ~I_dgCustLineStyles() = default;
};

class CIsffCustLineStyleDef : public CRecHeader, public I_dgCustLineStyles
{
public:
  explicit CIsffCustLineStyleDef(OdUInt16 headerWord = 0x4217)
    : CRecHeader(headerWord), m_display(headerWord)
  {
  }
  void* getTypedInterface() override { return static_cast<I_dgCustLineStyles*>(this); }
  OdUInt32 getEntryCount() const override { return m_entries.size(); }
  void setEntryCount(OdUInt32 count) override;
  const IsffLineStyleEntry* getEntry(OdUInt32 index) override;
  void setEntry(OdUInt32 index, const IsffLineStyleEntry& entry) override;
  const CDispHeader& displayHeader() const { return m_display; }

  friend CIsffInStream& readLineStyleNames(CIsffInStream& in, CIsffCustLineStyleDef* record);

private:
  CDispHeader m_display;
  OdArray<IsffLineStyleEntry> m_entries;
  IsffLineStyleEntry m_result;
};

// An entry with an empty name ends the list and is not kept.
CIsffInStream& readLineStyleNames(CIsffInStream& in, CIsffCustLineStyleDef* record);
