// Reference attachments of V7 design files (type 5 on level 9, or type 66
// on level 5: the level of these types is a subtype) and the display order
// of the attached files (type 66 on level 25). Attachments name the file,
// its placement, the levels each view shows and the level symbology; the
// order names attachments by their file numbers only.
#pragma once

#include <array>

#include "OdArray.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdPlatformTypes.h"
#include "OdString.h"
#include "v7io/IsffRecord.h"

class CIsffInStream;

class I_dgReference
{
public:
  virtual OdString getDescription() const = 0;
  virtual OdString getFileName() const = 0;
  virtual OdUInt8 getFileNumber() const = 0;
  virtual OdString getLogicalName() const = 0;
  virtual OdGePoint3d getMasterOrigin() const = 0;
  virtual OdGePoint3d getReferenceOrigin() const = 0;
  // Nine values, row by row.
  virtual const double* getTransformation() const = 0;
  virtual double getScale() const = 0;
  virtual bool getOptionBFlag() const = 0;
  virtual bool getOptionAFlag() const = 0;
  virtual void setOptionAFlag(bool on) = 0;
  virtual void setDescription(const OdString& text) = 0;
  virtual void setOptionBFlag(bool on) = 0;
  virtual void setFileName(const OdString& name) = 0;
  virtual void setFileNumber(OdUInt8 number) = 0;
  virtual void setLogicalName(const OdString& name) = 0;
  virtual void setMasterOrigin(const OdGePoint3d& origin) = 0;
  virtual void setReferenceOrigin(const OdGePoint3d& origin) = 0;
  virtual void setTransformation(const double* values) = 0;
  virtual void setScale(double scale) = 0;
  // Views 0 to 7: bit L-1 shows level L. OdError(eInvalidIndex) past 7.
  virtual OdUInt64 getViewLevelMask(OdUInt32 view) const = 0;
  virtual void getLevelSymbologyFlags(bool& color, bool& weight, bool& style) const = 0;
  // Levels by index 0 to 62 (level 1 first). OdError(eInvalidIndex) past 62.
  virtual OdUInt16 getLevelSymbology(OdUInt32 index) const = 0;
  virtual OdUInt32 getClipPointCount() const = 0;
  // z is 0. OdError(eInvalidIndex) out of range.
  virtual OdGePoint3d getClipPoint(OdUInt32 index) const = 0;
  virtual void setViewLevelMask(OdUInt32 view, OdUInt64 mask) = 0;
  virtual void setLevelSymbologyFlags(bool color, bool weight, bool style) = 0;
  virtual void setLevelSymbology(OdUInt32 index, OdUInt16 word) = 0;
  virtual void setClipPointCount(OdUInt32 count) = 0;
  virtual void setClipPoint(OdUInt32 index, const OdGePoint2d& point) = 0;

protected:
  ~I_dgReference() = default;
};

class CIsffReference : public CDispHeader, public I_dgReference
{
public:
  static constexpr OdUInt32 kFileNameBytes = 65;
  static constexpr OdUInt32 kLogicalNameBytes = 22;
  static constexpr OdUInt32 kDescriptionBytes = 42;

  // A record for reading: zero texts, masks and origins, the identity
  // transformation; a record made to be written (`forWriting`) starts as a
  // new attachment: every level on in every view, scale 1, the option words
  // and the attachment value of a new file.
  explicit CIsffReference(OdUInt16 headerWord = 0x0509, bool forWriting = false);

  void* getTypedInterface() override { return static_cast<I_dgReference*>(this); }

  OdString getDescription() const override { return m_description; }
  OdString getFileName() const override { return m_fileName; }
  OdUInt8 getFileNumber() const override { return m_fileNumber; }
  OdString getLogicalName() const override { return m_logicalName; }
  OdGePoint3d getMasterOrigin() const override { return m_masterOrigin; }
  OdGePoint3d getReferenceOrigin() const override { return m_referenceOrigin; }
  const double* getTransformation() const override { return m_transformation.data(); }
  double getScale() const override { return m_scale; }
  bool getOptionBFlag() const override { return (m_optionB & 2) != 0; }
  bool getOptionAFlag() const override { return (m_optionA & 2) != 0; }
  void setOptionAFlag(bool on) override;
  void setDescription(const OdString& text) override;
  void setOptionBFlag(bool on) override;
  void setFileName(const OdString& name) override;
  void setFileNumber(OdUInt8 number) override { m_fileNumber = number; }
  void setLogicalName(const OdString& name) override;
  void setMasterOrigin(const OdGePoint3d& origin) override { m_masterOrigin = origin; }
  void setReferenceOrigin(const OdGePoint3d& origin) override { m_referenceOrigin = origin; }
  void setTransformation(const double* values) override;
  void setScale(double scale) override { m_scale = scale; }
  OdUInt64 getViewLevelMask(OdUInt32 view) const override;
  void getLevelSymbologyFlags(bool& color, bool& weight, bool& style) const override;
  OdUInt16 getLevelSymbology(OdUInt32 index) const override;
  OdUInt32 getClipPointCount() const override { return m_clip.size(); }
  OdGePoint3d getClipPoint(OdUInt32 index) const override;
  void setViewLevelMask(OdUInt32 view, OdUInt64 mask) override;
  void setLevelSymbologyFlags(bool color, bool weight, bool style) override;
  void setLevelSymbology(OdUInt32 index, OdUInt16 word) override;
  void setClipPointCount(OdUInt32 count) override;
  void setClipPoint(OdUInt32 index, const OdGePoint2d& point) override;

  // Values no operation of the interface shows, kept for a writer.
  OdUInt16 fileNameLength() const { return m_fileNameLength; }
  OdUInt16 optionWordA() const { return m_optionA; }
  OdUInt16 optionWordB() const { return m_optionB; }
  OdUInt16 symbologyEnableWord() const { return m_enable; }
  OdInt32 attachmentValue() const { return m_attachmentValue; }

  friend CIsffInStream& readReference(CIsffInStream& in, CIsffReference* record);
  friend void writeReference(CIsffOutStream& out, CRecHeader* record);

private:
  OdUInt16 m_fileNameLength = 0;
  OdString m_fileName;
  OdUInt8 m_fileNumber = 0;
  OdUInt16 m_optionA = 0;
  OdUInt16 m_optionB = 0;
  std::array<OdUInt64, 8> m_masks{};
  OdGePoint3d m_referenceOrigin;
  std::array<double, 9> m_transformation{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  double m_scale = 0.0;
  OdGePoint3d m_masterOrigin;
  OdUInt16 m_logicalNameLength = 0;
  OdString m_logicalName;
  OdUInt16 m_descriptionLength = 0;
  OdString m_description;
  OdUInt16 m_enable = 0;
  std::array<OdUInt16, 63> m_symbology{};
  OdInt32 m_attachmentValue = 0;
  OdArray<OdGePoint2d> m_clip;
};

// Reads an attachment after its display header: names, file number, option
// words, level masks, origins, transformation (a 2D file stores four values
// of it), scale, level symbology and clip boundary, every field bounded by
// the element. A negative clip point count reads as no clip boundary.
CIsffInStream& readReference(CIsffInStream& in, CIsffReference* record);

// ---------------------------------------------------------------------------

class I_dgReferenceOrder
{
public:
  // 0 at or past the end; OdError(eInvalidIndex) for a negative position.
  virtual OdUInt8 getFileNumberAt(int position) const = 0;
  virtual int getFileNumberCount() const = 0;
  // Nothing at or past the end; OdError(eInvalidIndex) for a negative one.
  virtual void setFileNumberAt(int position, OdUInt8 number) = 0;
  virtual void appendFileNumber(OdUInt8 number) = 0;
  virtual void removeFileNumberAt(int position) = 0;

protected:
  ~I_dgReferenceOrder() = default;
};

class CIsffReferenceOrder : public CElHeader, public I_dgReferenceOrder
{
public:
  explicit CIsffReferenceOrder(OdUInt16 headerWord = 0x4219)
    : CElHeader(headerWord)
  {
  }
  void* getTypedInterface() override { return static_cast<I_dgReferenceOrder*>(this); }
  OdUInt8 getFileNumberAt(int position) const override;
  int getFileNumberCount() const override { return static_cast<int>(m_numbers.size()); }
  void setFileNumberAt(int position, OdUInt8 number) override;
  void appendFileNumber(OdUInt8 number) override { m_numbers.push_back(number); }
  void removeFileNumberAt(int position) override;

private:
  OdArray<OdUInt8> m_numbers;
};

// A reference order made from the bytes of a type 66 level 25 element (the
// bytes after its first two words), or null when they hold none: the body
// must pass 46 bytes and carry the signature "cTxU" at element bytes 36-39;
// file numbers follow from element byte 50, the first zero byte standing
// for file 0 and the second ending the list; an order needs two entries.
CIsffReferenceOrder* odIsffMakeReferenceOrder(OdUInt16 headerWord, const OdUInt8* body, OdUInt32 length);
