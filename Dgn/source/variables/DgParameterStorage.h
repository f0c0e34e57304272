// Where a variables list keeps its definitions and values on file, apart
// from the variables' own elements: prototype schemas that lay out blocks
// of stored values, one schema description X-attribute per local variable
// of each stored parameter set (or per stored structure value), and one
// element schema X-attribute per parameter set, the value block. This file
// names that layout and reads the list element's X-attributes into plain
// records and writes records back; records read and written unchanged give
// the stored bytes again.
#pragma once

#include <vector>

#include "ec/DgECReferences.h"
#include "texttables/DgElementSchemaXAttribute.h"
#include "texttables/DgPrototypeSchema.h"
#include "texttables/DgSchemaDescription.h"
#include "variables/DgExpressionItems.h"
#include "variables/DgTypedVariableValue.h"
#include "OdBinaryData.h"
#include "OdString.h"

class OdDgDatabase;
class OdDgElement;
class OdDgElementId;
class OdDgPrototypeElement;
class OdDgItemType;
class OdDgItemTypeLibrary;
class OdDgItemTypeProperty;

namespace OdDgParameterStorage
{
// X-attribute handlers on the list element.
constexpr OdUInt32 kDescriptionHandlerId = 0xEC5C0000;
constexpr OdUInt32 kValueBlockHandlerId = 0xECDA0000;
constexpr OdUInt32 kExtendedTypeHandlerId = 0x56EC0000;
constexpr OdUInt32 kListExtendedType = 0x58E40005;
// The XML schema container of an item type library's parameter classes.
constexpr OdUInt32 kParameterClassesHandlerId = 0x56FF0001;

// The fixed prototype element and its five schemas, by id.
const OdString& componentPrototypeName();          // "DgnComponentSchema"
// The prefix of a bound library's prototype element and of its parameter
// classes' schema container; the library's name follows it.
const OdString& itemTypePrototypePrefix();         // "DgnComponent___DgnCustomItemTypes_"
enum ComponentSchemaId : OdUInt16
{
  kActiveParametersSchema = 0,
  kCellParametersSchema = 1,
  kParameterSetSchema = 2,
  kParameterValuesSchema = 3,
  kParameterValuesContainerSchema = 4
};
// "DgnActiveParameters", "DgnCellParameters", "DgnParameterSet",
// "DgnParameterValues", "DgnParameterValuesContainer"; empty past them.
OdString componentSchemaName(OdUInt16 id);
// The schemas of the fixed prototype element, in id order.
std::vector<OdDgPrototypeSchema> componentSchemas();
// The name of a bound library's prototype element, and the library name
// in such a name (empty when the name lacks the prefix).
OdString itemTypePrototypeName(const OdString& libraryName);
OdString libraryNameOfPrototype(const OdString& prototypeName);
// T + "_DgnActiveParameters" and T + "_DgnParameterSet".
OdString activeParametersSchemaName(const OdString& itemTypeName);
OdString parameterSetSchemaName(const OdString& itemTypeName);

// The XML schema container that declares a bound library's parameter
// classes: named by the library like the prototype element, described as
// L + " (Parametric Modeling)", of the provider "ECXDProvider", version
// "01.00", referring to the editor and standard custom attributes, the
// component schema and the library's own schema, in that order.
OdString parameterClassesDescription(const OdString& libraryName);
const OdString& parameterClassesProvider();
const OdString& parameterClassesVersion();
std::vector<OdDgECSchemaReference> parameterClassesSchemaReferences(const OdString& libraryName);
// The three parameter classes of an item type T of class kind 0, in
// order: T + "_DgnActiveParameters", T + "_DgnCellParameters" (both
// labelled T) and T + "_DgnParameterSet" ("Variations"), each based on
// "domain:" + T and the component schema's class of its suffix.
struct ParameterClass
{
  OdString name;
  OdString label;
  OdString bases[2];
};
std::vector<ParameterClass> parameterClassesOf(const OdString& itemTypeName);

// Items of the value blocks.
const OdString& valuesContainerItem();      // "ParameterValuesContainer"
const OdString& domainMetadataItem();       // "DomainParamMetadata"
const OdString& expressionTableItem();      // "ExpressionTable"
const OdString& setNameItem();              // "ParameterSetName"
const OdString& setDescriptionItem();       // "ParameterSetDescription"
const OdString& setSortOrderItem();         // "ParameterSetSortOrder"

// The prototype item type code of an item type property: its value type's
// code, plus 10 for an array; 100 for a 64-bit integer, a structure and
// any other type, arrays of them too.
OdInt32 prototypeItemTypeOf(const OdDgItemTypeProperty& property);
// Appends the items of `itemType` to `schema`, one group per property: a
// primitive one item; a structure one structure item, followed by an item
// per member when `library` holds the structure class; an array of
// structures one item of code 0.
void addItemTypeItems(const OdDgItemTypeLibrary& library, const OdDgItemType& itemType,
                      OdDgPrototypeSchema& schema);
// The schema a bound list's current parameters or parameter sets follow:
// the unnamed head, the items of `itemType`, the fixed items.
OdDgPrototypeSchema activeParametersSchema(const OdDgItemTypeLibrary& library, const OdDgItemType& itemType,
                                           OdUInt16 id);
OdDgPrototypeSchema parameterSetSchema(const OdDgItemTypeLibrary& library, const OdDgItemType& itemType,
                                       OdUInt16 id);
// Whether `prototype` holds under `id` a schema of the same item count
// with, item by item, the same names and codes (an id it does not hold
// compares as an empty schema).
bool isSameAsStoredSchema(const OdDgPrototypeSchema& schema, const OdDgTablePrototypeData& prototype, OdUInt16 id);
// The smallest id from 0 up that `prototype` does not hold.
OdUInt16 firstFreeSchemaId(const OdDgTablePrototypeData& prototype);

// The prototype element of a bound item type library. Each operation
// opens the library `libraryId` names and takes its item type
// `itemTypeName` (the list's binding): a null id, an id that does not
// open, or a missing item type make it do nothing; an element of another
// class than a library throws OdError_NotThatKindOfClass.
//
// The table index a new one takes: 9 when free, else the first free one
// from 12 up (10 and 11 are left to others).
OdUInt16 parameterPrototypeIndex(OdDgDatabase* db);
// Creates the element, named by the library, with the active-parameters
// and the parameter-set schemas, and adds it to the database's prototype
// table; its id (null when the library does not open). OdError code 255
// when the prototype element class is not registered.
OdDgElementId createParameterPrototypeElement(OdDgDatabase* db, const OdDgElementId& libraryId,
                                              const OdString& itemTypeName);
// Refreshes both schemas of the prototype element `prototypeId` (another
// class throws OdError_NotThatKindOfClass): schemas of their names are
// rewritten under their ids, missing ones are added under the smallest
// free ids, schemas of other item types stay. An id that does not open
// creates the element instead. The element's id.
OdDgElementId updateParameterPrototypeSchemas(OdDgDatabase* db, const OdDgElementId& libraryId,
                                              const OdString& itemTypeName, const OdDgElementId& prototypeId);
// Builds one schema and stores it under `id` (negative: the smallest free
// id); a schema equal to the one stored under `id` is not stored again,
// so a refresh that changes nothing leaves the element unmodified. The
// id used, or -1 when nothing could be built.
OdInt32 writeActiveParametersSchema(const OdDgElementId& libraryId, const OdString& itemTypeName,
                                    OdDgPrototypeElement& prototype, OdInt32 id);
OdInt32 writeParameterSetSchema(const OdDgElementId& libraryId, const OdString& itemTypeName,
                                OdDgPrototypeElement& prototype, OdInt32 id);

// The text of a stored value: reals in the form of 17 significant digits
// that the files hold ("2", "1.2", "0.80000000000000004"), integers in
// decimal, booleans as "True" and "False"; empty for no typed value.
OdString storedValueText(const OdDgVariableValueVariant& value);
// The value a stored value text gives a variable of `type`, read up to the
// text's first zero unit (stored slots keep stale characters behind it):
// for a real or an integer type the number the text starts with after
// blanks and a plus sign, 0 when it starts with none or with one out of
// the type's range (reals not finite too); for a boolean true for "true"
// in any case and false for any other text ("1" and the empty text too).
// Empty for a type without values. `whole`, when given, tells whether the
// text was wholly such a number (always for a boolean).
OdDgVariableValueVariant storedValueOfText(const OdString& text, OdInt32 type, bool* whole = nullptr);

// One schema description of the list element: a local variable of one
// stored parameter set, or the bytes of one stored structure value.
struct Description
{
  OdUInt32 key = 0; // the X-attribute id value blocks refer to it by
  OdUInt16 prototypeId = 0;
  OdUInt16 schemaId = 0;
  OdUInt32 headerWord1 = 1;
  OdUInt32 headerWord2 = 0;
  // The word that marks which of the description's fields are present,
  // taken as stored (-508, -512 and others).
  OdInt32 kindCode = 0;
  bool readable = true; // false: damaged bytes, kept and written back
  bool isStructure = false; // a proxy item: `structureWord`, `structureBytes`
  // A local variable.
  bool readOnly = false;
  bool hidden = false; // the variable's visible flag inverted
  bool definitionScope = false;
  bool hasExpression = false;
  OdString name;
  OdString valueText;
  OdString label;
  OdString typeName;
  OdString unitsName;
  OdInt32 valueKind = 0; // 1 integer, 5 boolean, 3 other typed values, 0 none
  // A stored structure value.
  OdUInt32 structureWord = 0;
  OdBinaryData structureBytes;
  // The X-attribute the record was read from: fields that are still as
  // read are written back in its stored form.
  OdDgSchemaDescriptionXAttributePtr stored;
};

// Value kinds of a new local variable description.
enum ValueKind : OdInt32
{
  kNoValue = 0,
  kIntegerValue = 1,
  kOtherValue = 3,
  kBooleanValue = 5
};
// The value kind a variable type is stored under.
OdInt32 valueKindOfType(OdInt32 type);

// One row of an expression table: the variable's stored name and its
// expression in byte form.
struct ExpressionRow
{
  OdString name;
  OdBinaryData expression;
};

// A row as an expression variable (the row's stored form is the
// variable's own), and back. A row whose bytes do not read throws the
// reader's OdError.
OdDgExpressionVariablePtr expressionOfRow(const ExpressionRow& row);
ExpressionRow rowOfExpression(const OdDgExpressionVariable& expression);

// One value block of the list element: the current parameters or one
// variation set.
struct ValueBlock
{
  enum Kind
  {
    kOther = 0,
    kActive,
    kParameterSet
  };
  OdUInt32 key = 0;
  OdUInt16 prototypeId = 0;
  OdUInt16 schemaId = 0;
  // Known only through the database's prototype element: empty, kind
  // kOther, without one.
  OdString schemaName;
  Kind kind = kOther;
  // T of a schema named T + suffix; empty for the fixed schemas.
  OdString itemTypeName;
  bool readable = true; // false: not a prototype-based block, kept as stored
  OdArray<OdUInt32> valueKeys;
  OdString domainMetadata;
  std::vector<ExpressionRow> expressions;
  OdString setName;
  OdString setDescription;
  OdInt32 sortOrder = 0;
  // Every value of the block as read (or null for a new block): values of
  // items the fields above do not cover, such as item type properties,
  // live here and are written back with it.
  OdDgPrototypeBasedElementSchemaPtr values;
  OdDgElementSchemaXAttributePtr stored;
};

// The block kind of a schema name, and T for the item type forms.
ValueBlock::Kind blockKindOfSchema(const OdString& schemaName, OdString* itemTypeName = nullptr);

struct Storage
{
  std::vector<Description> descriptions; // in X-attribute order
  std::vector<ValueBlock> blocks;        // in X-attribute order
};

// The descriptions and value blocks of `listElement` (prototype schema
// names found through its database, when it has one). Needs the DGN
// module's classes: OdError(eNotInitializedYet) otherwise.
void readStorage(const OdDgElement& listElement, Storage& out);
// One X-attribute's record; the record keeps the X-attribute.
Description readDescription(const OdDgSchemaDescriptionXAttributePtr& xattr);
ValueBlock readValueBlock(const OdDgElementSchemaXAttributePtr& xattr, OdDgDatabase* db);

// The X-attribute of a record: the one it was read from while the record
// is as read, else a new one. A value block record's value object takes
// the record's fields first (those the record covers and the block
// lacks or holds otherwise), so its other values stay.
OdDgSchemaDescriptionXAttributePtr descriptionXAttribute(const Description& record);
OdDgElementSchemaXAttributePtr valueBlockXAttribute(const ValueBlock& record);
// Replaces every description and value block X-attribute of `listElement`
// by those of `storage`, in its order (write check: the element must be
// open for write, or not in a database).
void writeStorage(OdDgElement& listElement, const Storage& storage);
} // namespace OdDgParameterStorage

template <class T> class OdSmartPtr;

// The item type library of `libraryId`, erased ones too unless
// `openErased` is false; null for the null id or one that opens nothing.
// OdError_NotThatKindOfClass for an element of another class.
OdSmartPtr<OdDgItemTypeLibrary> odDgOpenItemTypeLibrary(const OdDgElementId& libraryId, bool openErased = true);
// The first item type library of the tag definition set table of `db`
// whose own name is `name`; the null id for none (or no database).
OdDgElementId odDgFindItemTypeLibraryByName(OdDgDatabase* db, const OdString& name);
