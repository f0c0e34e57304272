// The display order of a V7 file's reference attachments: an element of
// type 66, level 25 whose bytes 36-39 hold the signature "cTxU" lists the
// attachments' file numbers, one byte each, from byte 50 on. The file
// reader first holds it as raw bytes and then makes this record of it.
#pragma once

#include "OdArray.h"
#include "v7io/IsffRecord.h"

class I_dgReferenceOrder
{
public:
  // 0 at or past the end; OdError(eInvalidIndex) for a negative position.
  virtual OdUInt8 getFileNumberAt(int position) const = 0;
  virtual OdUInt32 getFileNumberCount() const = 0;
  // Nothing at or past the end; OdError(eInvalidIndex) for a negative
  // position.
  virtual void setFileNumberAt(int position, OdUInt8 fileNumber) = 0;
  virtual void appendFileNumber(OdUInt8 fileNumber) = 0;
  // The later entries move down; as setFileNumberAt for the position.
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
  OdUInt32 getFileNumberCount() const override { return m_fileNumbers.size(); }
  void setFileNumberAt(int position, OdUInt8 fileNumber) override;
  void appendFileNumber(OdUInt8 fileNumber) override { m_fileNumbers.push_back(fileNumber); }
  void removeFileNumberAt(int position) override;

private:
  OdArray<OdUInt8> m_fileNumbers;
};

// The reference order an unknown type 66 level 25 record stands for: when
// its bytes (those after word 1) are more than 46 and carry the signature,
// the file numbers from element byte 50 on, up to the second zero byte (the
// first is the number 0) or the end. Null when the signature is missing or
// fewer than two numbers were found; the record then stays as it is.
CIsffReferenceOrder* odIsffMakeReferenceOrder(const CIsffUnknown& record);
