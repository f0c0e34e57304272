// The design settings of a V7 design file: the design file header (type 9
// on level 8) that opens every file, with the 3D flag, the working units,
// the global origin, nine stored views and a block of settings values, and
// the application header (type 66 on level 9) that follows it. Every field
// read is kept, also those nothing interprets, so that a writer can put the
// records back field by field in the order they are read here.
#pragma once

#include <array>

#include "OdBinaryData.h"
#include "OdGePoint3d.h"
#include "OdPlatformTypes.h"
#include "OdString.h"
#include "v7io/IsffRecord.h"

class CIsffInStream;

// The working units of a design file. The product of the two counts is the
// number of units of resolution per master unit; 32 bits of each are stored.
struct IsffWorkingUnits
{
  OdString masterUnitName;
  OdString subUnitName;
  OdInt64 subUnitsPerMaster = 0;
  OdInt64 uorsPerSubUnit = 0;
  double unitsReal = 0.0;
};

// The settings values after the unit names, passed on uninterpreted.
struct IsffSettingsData
{
  std::array<double, 6> reals{};         // R0 to R5
  std::array<OdInt32, 3> integers{};     // N0 to N2
  std::array<OdUInt8, 4> bytesB{};       // B0 to B3
  OdUInt16 word1 = 0;                    // W1
  std::array<OdUInt8, 4> bytesC{};       // C0 to C3
  double real6 = 0.0;                    // R6
  OdUInt64 rawBlock = 0;                 // eight bytes in file order
  OdUInt16 word2 = 0, word3 = 0, word4 = 0, word0 = 0;
  OdGePoint3d vectorA;
  OdGePoint3d vectorB;
  OdGePoint3d globalOrigin;
  OdInt32 t0 = 0;                        // the raw block's first byte
  OdInt32 t1 = 0;                        // the record's last byte, signed
};

struct IsffHeaderValue
{
  OdInt32 value = 0;
  OdUInt16 flags = 0;
};

// One stored view of the design file header.
class I_dgViewInfo
{
public:
  virtual OdInt32 getActiveZ() const = 0;
  virtual OdUInt64 getLevelMask() const = 0;
  virtual void setLevelMask(OdUInt64 mask) = 0;
  virtual OdGePoint3d getDelta() const = 0;
  virtual OdGePoint3d getOrigin() const = 0;
  // Nine values, row by row.
  virtual const double* getRotation() const = 0;
  virtual void setActiveZ(OdInt32 z) = 0;
  virtual void setDelta(const OdGePoint3d& delta) = 0;
  virtual void setOrigin(const OdGePoint3d& origin) = 0;
  virtual void setRotation(const double* rotation) = 0;
  virtual void setFlags(OdUInt16 flags) = 0;
  virtual OdUInt16 getFlags() const = 0;

protected:
  ~I_dgViewInfo() = default;
};

class CIsffViewInfo : public I_dgViewInfo
{
public:
  // Every value zero, the rotation the identity.
  CIsffViewInfo();

  OdInt32 getActiveZ() const override { return m_activeZ; }
  OdUInt64 getLevelMask() const override { return m_levelMask; }
  void setLevelMask(OdUInt64 mask) override { m_levelMask = mask; }
  OdGePoint3d getDelta() const override { return m_delta; }
  OdGePoint3d getOrigin() const override { return m_origin; }
  const double* getRotation() const override { return m_rotation.data(); }
  void setActiveZ(OdInt32 z) override { m_activeZ = z; }
  void setDelta(const OdGePoint3d& delta) override { m_delta = delta; }
  void setOrigin(const OdGePoint3d& origin) override { m_origin = origin; }
  void setRotation(const double* rotation) override;
  void setFlags(OdUInt16 flags) override { m_flags = flags; }
  OdUInt16 getFlags() const override { return m_flags; }

  double getConversionFactor() const { return m_conversionFactor; }
  void setConversionFactor(double factor) { m_conversionFactor = factor; }

  // One 118-byte view block; the rotation by the reader's 3D flag (a 2D
  // file stores the upper-left two-by-two block and 40 unused bytes).
  void read(CIsffInStream& in);

private:
  OdUInt16 m_flags = 0;
  OdUInt64 m_levelMask = 0;
  OdGePoint3d m_origin;
  OdGePoint3d m_delta;
  std::array<double, 9> m_rotation{};
  double m_conversionFactor = 0.0;
  OdInt32 m_activeZ = 0;
};

class I_dgSettings
{
public:
  virtual void set3d(bool on) = 0;
  virtual bool is3d() const = 0;
  virtual OdGePoint3d getGlobalOrigin() const = 0;
  virtual void getWorkingUnits(IsffWorkingUnits& units) const = 0;
  virtual void setWorkingUnits(const IsffWorkingUnits& units) = 0;
  // The level a design file header carries: always 8.
  virtual int getHeaderLevel() const = 0;
  // Views 0 to 8; OdError_InvalidIndex for any other.
  virtual I_dgViewInfo* getViewInfo(OdUInt16 index) = 0;
  virtual void setGlobalOrigin(double x, double y, double z) = 0;
  virtual void getSettingsData(IsffSettingsData& data) const = 0;
  virtual void setSettingsData(const IsffSettingsData& data) = 0;
  virtual void getHeaderValue(IsffHeaderValue& value) const = 0;
  virtual void setHeaderValue(const IsffHeaderValue& value) = 0;

protected:
  ~I_dgSettings() = default;
};

class CIsffSettings : public CElHeader, public I_dgSettings
{
public:
  // The fixed part of a design file header: everything before the tail.
  static constexpr OdUInt32 kFixedBytes = 1264;
  // A new header: zero range and values, nine new views, empty unit names
  // of two bytes and the tail a header of 1538 bytes carries.
  explicit CIsffSettings(OdUInt16 headerWord = 0x0908);

  void* getTypedInterface() override { return static_cast<I_dgSettings*>(this); }

  void set3d(bool on) override;
  bool is3d() const override { return (headerWord() & 0x80) != 0; }
  OdGePoint3d getGlobalOrigin() const override { return m_globalOrigin; }
  void getWorkingUnits(IsffWorkingUnits& units) const override;
  void setWorkingUnits(const IsffWorkingUnits& units) override;
  int getHeaderLevel() const override { return 8; }
  I_dgViewInfo* getViewInfo(OdUInt16 index) override;
  void setGlobalOrigin(double x, double y, double z) override;
  void getSettingsData(IsffSettingsData& data) const override;
  void setSettingsData(const IsffSettingsData& data) override;
  void getHeaderValue(IsffHeaderValue& value) const override;
  void setHeaderValue(const IsffHeaderValue& value) override;

  // The bytes between the fixed part and the record's last byte.
  const OdBinaryData& tail() const { return m_tail; }
  // The values no operation of the interface shows.
  OdInt32 headerIntegerL0() const { return m_l0; }
  OdUInt8 headerByte1() const { return m_byte1; }
  OdUInt8 headerByte2() const { return m_byte2; }
  double viewConversionFactor(OdUInt16 index) const { return m_views.at(index).getConversionFactor(); }

  // The defaults of a header made from nothing, as a file gets them that
  // opens with a type 5 element on level 8 in place of a design file
  // header: the header word (its level and bit 7) as type 9, unit counts
  // 1, the settings values of a new file, origin zero.
  void setDefaults(OdUInt16 headerWord);

  friend CIsffInStream& readSettings(CIsffInStream& in, CIsffSettings* record);

private:
  double m_unitsReal = 0.0;
  OdInt32 m_headerValue = 0;
  OdUInt16 m_headerFlags = 0;
  OdUInt8 m_byte1 = 0;
  OdUInt8 m_byte2 = 0;
  std::array<CIsffViewInfo, 9> m_views;
  OdInt32 m_l0 = 0;
  OdInt32 m_subUnitsPerMaster = 0;
  OdInt32 m_uorsPerSubUnit = 0;
  OdString m_masterUnitName;
  OdString m_subUnitName;
  OdGePoint3d m_vectorA;
  OdGePoint3d m_vectorB;
  OdGePoint3d m_globalOrigin;
  OdBinaryData m_tail;
  // The settings data block, with its second copy of the three vectors.
  IsffSettingsData m_data;
};

// Reads a design file header into `record` (the reader stands at word 2):
// sets the reader's 3D flag from the header word first, so every later
// element reads its points by it. The master unit name is trimmed and
// lower-cased; the sub unit name stays as stored. OdError(eUnknownFileType)
// for a record that ends within its fixed part.
CIsffInStream& readSettings(CIsffInStream& in, CIsffSettings* record);

// ---------------------------------------------------------------------------
// The application header (type 66, level 9): its values and entries are not
// interpreted by the reader; the view conversion reads the camera of each
// view from its eight entries.

struct IsffAppHeaderEntry
{
  OdInt32 e0 = 0;          // flags of the view's camera: bit 22 on, bit 16
  OdUInt16 e1 = 0;
  OdUInt16 e2 = 0;
  std::array<double, 5> e3to7{};  // camera angle, focal length, position x, y, z
};

struct IsffAppHeaderData
{
  double m0 = 0.0, m1 = 0.0;
  std::array<IsffAppHeaderEntry, 8> entries{};
  OdInt32 m2 = 0;
  OdString name1;
  double m3 = 0.0;
  OdString name2;
  OdInt64 m4 = 0;
  double m5 = 0.0, m6 = 0.0;
  OdInt64 m7 = 0;
  OdString name3;
  double m8 = 0.0;
  OdString name4;
  OdUInt16 m9 = 0, m10 = 0, m11 = 0, m12 = 0;
  OdString m13;
  OdUInt16 m14 = 0, m15 = 0;
};

class I_dgAppHeader
{
public:
  virtual void getData(IsffAppHeaderData& data) const = 0;
  // Names of more than six characters leave their stored value.
  virtual void setData(const IsffAppHeaderData& data) = 0;

protected:
  ~I_dgAppHeader() = default;
};

class CIsffAppHeader : public CDispHeader, public I_dgAppHeader
{
public:
  explicit CIsffAppHeader(OdUInt16 headerWord = 0x4209);

  void* getTypedInterface() override { return static_cast<I_dgAppHeader*>(this); }
  void getData(IsffAppHeaderData& data) const override;
  void setData(const IsffAppHeaderData& data) override;

  // The four names as their stored Radix-50 values.
  OdUInt32 nameValue(int index) const { return m_names[index]; }
  const OdBinaryData& tail() const { return m_tail; }
  // The D-float of entry `index` that nothing reads, kept for the writer.
  double unusedEntryReal(int index) const { return m_unusedEntryReals[index]; }

  friend CIsffInStream& readAppHeader(CIsffInStream& in, CIsffAppHeader* record);

private:
  IsffAppHeaderData m_data;
  // The D-float of each entry that the reader passes over.
  std::array<double, 8> m_unusedEntryReals{};
  std::array<OdUInt32, 4> m_names{};
  OdBinaryData m_tail;
};

// Reads the display header with its linkages, the table of values and the
// rest of the record into the tail.
CIsffInStream& readAppHeader(CIsffInStream& in, CIsffAppHeader* record);

// The unit kind of a master unit label: the label lower-cased and compared
// whole with "cm" 5, "ft" 12, "km" 2, "m" 3, "mi" 10, "mm" 6, "ui" 16, "um" 7,
// "yd" 11, "dm" 4, "in" 13, "sf" 15; any other label gives 12 (foot) when
// the units have exactly 12 sub units per master, else 0.
unsigned odDgV7MasterUnitKind(const IsffWorkingUnits& units);
