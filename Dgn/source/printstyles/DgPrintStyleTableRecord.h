// A print style: one named set of print settings of a DGN file, an
// application-data element (type 66, signature 0x571A) of the database's
// print style table. The settings live in an XML document held by one
// X-attribute of the element (handler 0x571A0001); the record parses it
// once after the element is read and builds it again before the element is
// written, only while a setting changed since. Items of the document that
// no reader takes are kept and written back in their place.
#pragma once

#include <memory>

#include "database/DgRecordHooks.h"
#include "elements/DgElement.h"
#include "printstyles/DgPrintStyleAreaSettings.h"
#include "OdArray.h"
#include "OdGePoint2d.h"
#include "OdString.h"

class OdDgPrintStyleTableRecordImpl;

// Levels switched on or off for printing, chosen by name patterns that the
// record keeps as text and never evaluates.
struct OdDgPrintStyleLevelOverride
{
  OdString levelNameRegex;
  OdString fileNameRegex;
  bool isOn = false;
};

// References switched on or off for printing, by a file name pattern.
struct OdDgPrintStyleReferenceOverride
{
  OdString fileNameRegex;
  bool isOn = false;
};

class OdDgPrintStyleTableRecord : public OdDgApplicationData, public OdDgSavePreparation
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgPrintStyleTableRecord);

public:
  // The application signature, also the major id of the document's
  // X-attribute.
  static constexpr OdUInt16 kSignature = 0x571A;
  static constexpr OdUInt32 kDocumentHandlerId = 0x571A0001;

  // Every enumeration keeps 0 for "not set": nothing of it is written.
  enum DesignAreaMode : OdInt32 { kDesignAreaNotSet = 0, kView = 1, kFence = 2, kSheet = 3 };
  enum Orientation : OdInt32 { kOrientationNotSet = 0, kLandscape = 1, kPortrait = 2 };
  enum Units : OdInt32
  {
    kUnitsNotSet = 0,
    kFeet = 1,
    kInches = 2,
    kMeters = 3,
    kDecimeters = 4,
    kCentimeters = 5,
    kMillimeters = 6
  };
  // Which size setting is in force; the document tells it by the items
  // present.
  enum SizeMode : OdInt32
  {
    kSizeNotSet = 0,
    kMaximize = 1,
    kSizeX = 2,
    kSizeY = 3,
    kScale = 4,
    kRescale = 5,
    kRescaleXY = 6
  };
  enum OriginMode : OdInt32 { kOriginNotSet = 0, kAutoCenter = 1, kOrigin = 2 };
  enum MirrorMode : OdInt32
  {
    kMirrorNotSet = 0,
    kNoMirror = 1,
    kMirrorAboutX = 2,
    kMirrorAboutY = 3,
    kMirrorAboutBoth = 4
  };
  enum AutoFenceAlignMode : OdInt32 { kAlignNotSet = 0, kAlignNone = 1, kAlignXAxis = 2, kAlignYAxis = 3 };
  enum ColorMode : OdInt32 { kColorNotSet = 0, kMonochrome = 1, kGrayscale = 2, kTrueColor = 3 };
  enum PropertyPubMethod : OdInt32
  {
    kPropertyPubNotSet = 0,
    kPropertyPubNone = 1,
    kPropertyPubAll = 2,
    kPropertyPubFilterFile = 3
  };
  enum PrintDefsCreationFromModelMode : OdInt32
  {
    kModelModeNotSet = 0,
    kPaperSheetModels = 1,
    kAllModels = 2,
    kAllSheetModels = 3,
    kAllDesignModels = 4,
    kListedModels = 5
  };
  enum RasterRotation : OdInt32 { kRotationNotSet = 0, kRot0 = 1, kRot90 = 2, kRot180 = 3, kRot270 = 4 };
  enum PaperSizeMode : OdInt32 { kPaperSizeNotSet = 0, kAutoPaperSize = 1, kPrinterForm = 2 };
  // The area modes are those of OdDgPrintAreaSettings::Mode.
  typedef OdDgPrintAreaSettings::Mode AreaMode;

  OdDgPrintStyleTableRecord();
  ~OdDgPrintStyleTableRecord() override;
  OdDgPrintStyleTableRecord(const OdDgPrintStyleTableRecord&) = delete;
  OdDgPrintStyleTableRecord& operator=(const OdDgPrintStyleTableRecord&) = delete;

  // Always the print style signature; the setter checks nothing and
  // changes nothing.
  OdUInt16 getSignature() const override { return kSignature; }
  void setSignature(OdUInt16) override {}

  // The accessor pairs. Getters check nothing; setters check write access
  // first (OdError(eNotOpenForWrite), nothing changed) and set the
  // settings' modified flag only when they change a stored value.
#define DG_PS_TEXT(Name, field)                                                                   \
  virtual OdString get##Name() const;                                                             \
  virtual void set##Name(const OdString& value);
#define DG_PS_VALUE(Name, Type, field)                                                            \
  virtual Type get##Name() const;                                                                 \
  virtual void set##Name(Type value);
#define DG_PS_DOUBLE(Name, field) DG_PS_VALUE(Name, double, field)
#define DG_PS_OWN(Name, Type, field)                                                              \
  virtual Type get##Name() const;                                                                 \
  virtual void set##Name(const Type& value);
#define DG_PS_PAIR(Name, first, second)                                                           \
  virtual void get##Name(double& first, double& second) const;                                    \
  virtual void set##Name(double first, double second);
#include "printstyles/DgPrintStyleAccessors.def"
#undef DG_PS_PAIR
#undef DG_PS_OWN
#undef DG_PS_DOUBLE
#undef DG_PS_VALUE
#undef DG_PS_TEXT
  // Whether the settings changed since the document was last read or
  // built: only then is the document built again before a write.
  bool isSettingsModified() const;
  // Reads the settings from the document X-attribute (the first of its
  // handler). Without one nothing changes. One of another class stays in
  // the element as it is, the settings keep their values, and the database
  // is warned; a document that does not parse reads as an empty one.
  virtual void readXmlData();
  // Builds the document from the settings while they are modified: the
  // element's X-attributes of the handler are replaced by one new one.
  // OdError(eNotInitializedYet) while the document class is not
  // registered; the stored document is then left as it is.
  virtual void writeXmlData();

  // The element hooks: a record read anew parses its document when the
  // load finishes (or when first asked), and writes it before a save.
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void copyRecordFrom(const OdDgElement& other) override;
  // The document is read on the loading thread: its warnings go to the
  // database.
  bool canInitInThread() const override { return false; }
  void afterLoad() override;
  void prepareForSave() override;

  // The record behind the accessors, parsed first when a read left the
  // document pending (the document reader and writer, and tests, use it).
  OdDgPrintStyleTableRecordImpl& impl() const;

private:
  // Runs the document read when a read of the element left it pending.
  void parsePending() const;
  std::unique_ptr<OdDgPrintStyleTableRecordImpl> m_impl;
  mutable bool m_pending = false;
};
typedef OdSmartPtr<OdDgPrintStyleTableRecord> OdDgPrintStyleTableRecordPtr;
