// Where DGN line styles live in a drawing database, how their sixteen-byte
// identifiers are made, and the per-entity line-style modifiers kept as
// extended data.
//
//   named-objects dictionary "ACAD_DGNLINESTYLECOMP"  owns every component
//   linetype -> extension dictionary "DGNLSDEF"        its OdDbLSDefinition
//   entity XData "ACAD_DGNLS"                          its modifiers:
//     1001 name, 1071 flags word, then one 1040 per value bit of the word
//
// The two protocol extensions the drawing asks are declared here: the
// modifiers (OdDbDgnLSModifiersPE on OdDbEntity) and the linetype drawing
// (OdDbDgnLSPE on OdDbLinetypeTableRecord). A library that knows how to
// draw DGN line styles attaches them; without them entities draw without
// modifiers and linetypes as plain dash lists.
#pragma once

#include "OdDbObject.h"
#include "OdDbObjectId.h"
#include "OdRxObject.h"
#include "OdString.h"

class OdDbDatabase;
class OdDbDictionary;
class OdDbEntity;
class OdDbLinetypeTableRecord;
class OdGiDrawableTraits;
class OdGiSubEntityTraits;
class OdGiDgLinetypeModifiers;

// ---------------------------------------------------------------------------
// Storage

// "ACAD_DGNLINESTYLECOMP" and "DGNLSDEF".
const OdString& lineStyleComponentDictionaryName();
const OdString& lineStyleDefinitionKey();
// "ACAD_DGNLS", the application of the modifier extended data.
const OdString& lineStyleModifiersAppName();

// The component dictionary of the database: null for a null database or
// when there is none and `create` is false. Creating it needs the
// named-objects dictionary to be writable; OdError("OdDbOdDbDictionaryis not
// loaded") when the dictionary class cannot make objects.
OdDbObjectId getLineStyleComponentDictionaryId(OdDbDatabase* pDb, bool create);
OdSmartPtr<OdDbDictionary> getLineStyleComponentDictionary(OdDbDatabase* pDb, OdDb::OpenMode mode, bool create);

// ---------------------------------------------------------------------------
// Identifiers

// 0-15 for 0-9, A-F, a-f; -1 for any other character.
int hexDigitValue(OdChar c);
// Two hexadecimal digits, the first the high half; OdError(eInvalidInput)
// when either is not one.
OdUInt8 hexByteValue(OdChar high, OdChar low);
// The bytes of a GUID in its text form ("{" 8-4-4-4-12 "}", 38 characters),
// taken in text order. OdError(eInvalidInput) for another length or a
// character at a digit position that is not a digit; the braces and
// hyphens are not examined.
void componentIdFromGuidText(const OdString& guid, OdUInt8* pId);
// A new identifier from a new GUID of the system services.
void componentIdFromGuid(OdUInt8* pId);
// The next identifier: the bytes as a little-endian 128-bit counter, the
// top byte wrapping without carry.
void incrementComponentId(OdUInt8* pId);

// ---------------------------------------------------------------------------
// Modifier extended data

// The bits of the XData flags word.
enum OdDbDgnLSXDataFlags : OdUInt32
{
  kLSXScale = 0x1,
  kLSXDashScale = 0x2,
  kLSXGapScale = 0x4,
  kLSXStartWidth = 0x8,
  kLSXEndWidth = 0x10,
  kLSXShiftDistance = 0x20,
  kLSXShiftFraction = 0x40,
  kLSXShiftCentered = 0x80,
  kLSXTrueWidth = 0x2000,
  kLSXBreakAtCorners = 0x40000000,
  kLSXRunThroughCorners = 0x80000000
};

// Not 0, no bit outside the table, no end width without a start width and
// at most one shift.
bool isValidModifierFlags(OdUInt32 flags);

// Per-entity line-style modifiers. One object serves all entities; it is
// attached to OdDbEntity's class by the line-style module.
class OdDbDgnLSModifiersPE : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbDgnLSModifiersPE)

public:
  virtual bool hasModifiers(const OdDbEntity* pEntity) const = 0;
  // Adds what the entity's data gives to the record (its other content
  // stays as the caller set it) and the scale to pScale. False for absent
  // or malformed data, and for data holding only a scale (pScale is set
  // then, the record is not touched).
  virtual bool getModifiers(const OdDbEntity* pEntity, OdGiDgLinetypeModifiers& modifiers,
                            double* pScale = nullptr) const = 0;
  // Hands the entity's modifiers to the traits; false when it has none.
  virtual bool applyModifiers(const OdDbEntity* pEntity, OdGiSubEntityTraits* pTraits) const = 0;
  // Stores the record (and a scale, 1 when null) as the entity's data, in
  // place of what it had; false, changing nothing, when there is nothing to
  // store or the record is not storable.
  virtual bool setModifiers(OdDbEntity* pEntity, const OdGiDgLinetypeModifiers& modifiers,
                            const double* pScale = nullptr) const = 0;
  // False when the entity has no such data; else removes it.
  virtual bool removeModifiers(OdDbEntity* pEntity) const = 0;
};
typedef OdSmartPtr<OdDbDgnLSModifiersPE> OdDbDgnLSModifiersPEPtr;

// The modifiers kept as XData of "ACAD_DGNLS". It holds no state and is
// not reference counted: one static instance lives for the program.
class OdDbDgnLSXData : public OdDbDgnLSModifiersPE
{
public:
  static OdDbDgnLSXData& instance();

  void addRef() override {}
  void release() override {}
  long numRefs() const override { return 1; }

  bool hasModifiers(const OdDbEntity* pEntity) const override;
  bool getModifiers(const OdDbEntity* pEntity, OdGiDgLinetypeModifiers& modifiers,
                    double* pScale = nullptr) const override;
  bool applyModifiers(const OdDbEntity* pEntity, OdGiSubEntityTraits* pTraits) const override;
  bool setModifiers(OdDbEntity* pEntity, const OdGiDgLinetypeModifiers& modifiers,
                    const double* pScale = nullptr) const override;
  bool removeModifiers(OdDbEntity* pEntity) const override;
};

// The modifiers extension attached to the entity's class, or null.
OdDbDgnLSModifiersPE* odDbDgnLSModifiersPE(const OdDbEntity* pEntity);

// ---------------------------------------------------------------------------
// Linetype drawing

// Drawing of linetypes that carry a DGN line style. Attribute flags it adds
// (those the DGN line-style drawing reads): 0x400000 a DGN line style,
// 0x200000 its pattern was handed over and scales with the model, 0x80000
// its pattern could not be built (the line is drawn continuous).
class OdDbDgnLSPE : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbDgnLSPE)

public:
  enum AttributeFlags : OdUInt32
  {
    kLSContinuous = 0x80000,
    kLSScaleFollowsModel = 0x200000,
    kLSDgnLineStyle = 0x400000
  };

  virtual bool isDgnLineStyle(const OdDbLinetypeTableRecord* pLinetype) const = 0;
  // False, flags untouched, for a linetype without a DGN definition.
  virtual bool setAttributes(const OdDbLinetypeTableRecord* pLinetype, OdUInt32& flags,
                             OdGiDrawableTraits* pTraits) const = 0;
  // Builds the pattern once into a cache object held by `cache`.
  virtual bool createCache(const OdDbLinetypeTableRecord* pLinetype, OdRxObjectPtr& cache) const = 0;
  virtual bool setAttributesFromCache(const OdRxObject* pCache, OdUInt32& flags,
                                      OdGiDrawableTraits* pTraits) const = 0;
};
typedef OdSmartPtr<OdDbDgnLSPE> OdDbDgnLSPEPtr;
