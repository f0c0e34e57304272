/*
 * Converts V7 records of lines, ellipses, cells, store components, reference orders, text nodes
 * and shared cells into V8 elements, and carries cell library headers and design extents into the
 * database. An element conversion asks the record for the interface of its kind, creates the V8
 * element through its registered class and copies the values across. Elements come back without
 * being added to a database, except the shared cell definition, which joins the database and then
 * its table. Shared cell definitions and references are matched by name, so both build it with the
 * same helper.
 */
#include "v7tov8/cells/V7CellConversions.h"

#include <cmath>

#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMultilineElements.h"
#include "models/DgModelOperations.h"
#include "tables/DgTables.h"
#include "text/DgTextElements.h"
#include "v7io/cells/IsffCells.h"
#include "v7io/linear/IsffLinear.h"
#include "v7io/references/IsffReferences.h"
#include "v7io/settings/IsffSettings.h"
#include "v7io/text/IsffText.h"
#include "v7tov8/V7ToV8Converter.h"
#include "v7tov8/cells/V7Geometry.h"

namespace
{
// Text node sizes: a V7 multiplier of 1000 is a size of 6 units.
constexpr double kMultiplierUnit = 0.006;
// The placeholder of a reference order entry until its attachment exists.
constexpr OdUInt64 kUnresolvedAttachment = 0xFFFFFFFF;

// A new element of the class: OdError(eNotInitializedYet) while the class
// is not registered, OdError_NotThatKindOfClass when its descriptor makes
// something else.
template <class T>
OdSmartPtr<T> newElement()
{
  OdRxClass* cls = T::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdRxObjectPtr object = cls->create();
  if (object.isNull())
    throw OdError(eNotInitializedYet);
  return OdSmartPtr<T>(object);
}

// The record's interface of its kind; OdError(eInvalidInput) for a null
// record or one of another kind.
template <class I>
I& interfaceOf(I_dgRecHeader* record)
{
  I* typed = record ? odIsffInterface<I>(record) : nullptr;
  if (!typed)
    throw OdError(eInvalidInput);
  return *typed;
}

// A record's 3x3 rotation, whether it comes as a matrix or as rows.
OdGeMatrix3d matrixOf(const OdGeMatrix3d& m) { return odDgV7Matrix3d(m); }
// Taken when the rotation is not an OdGeMatrix3d: whatever can be indexed as r[row][col] fits, row
// first. Callers can pass getRotation() on without caring which form the record returns.
template <class Rows>
OdGeMatrix3d matrixOf(const Rows& r)
{
  OdGeMatrix3d m;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      m(row, col) = r[row][col];
  return m;
}

// A 2D cell's transformation: the 2x2 block in the x-y part.
OdGeMatrix3d cellMatrix2d(const OdGeMatrix3d& m)
{
  const OdGeMatrix2d m2 = odDgV7Matrix2d(m);
  // Starts as the identity, so the third row and column stay 0, 0, 1 and z is left alone: a block
  // of 0, -1, 1, 0 gives the rows (0, -1, 0), (1, 0, 0) and (0, 0, 1).
  OdGeMatrix3d out;
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col)
      out(row, col) = m2(row, col);
  return out;
}

// A name and its description joined as definitions and references name
// each other.
OdString sharedCellName(const OdString& name, const OdString& description) { return name + description; }

// Fills what 2D and 3D text nodes have in common. Origin and rotation take a different form in
// each and are left to the callers.
template <class Node>
void fillTextNode(Node& node, const I_dgTextNode& record)
{
  node.setFontEntryId(record.getFont());
  node.setTextNodeNumber(static_cast<OdUInt16>(record.getNodeNumber()));
  // Distances stay in units of resolution, as the node's origin and the
  // sizes below do: the model's switch to master units after the walk
  // scales all of them together.
  node.setLineSpacing(std::fabs(static_cast<double>(record.getLineSpacing())));
  node.setJustification(record.getJustification());
  node.setMaxLength(record.getMaxLength());
  // A size of 0 (or below) is no size: the node keeps its own.
  node.setCharacterHeight(static_cast<double>(record.getHeightMultiplier()) * kMultiplierUnit);
  // The record's length multiplier is the character width: 500 gives 500 * 0.006 = 3 units.
  node.setCharacterWidth(static_cast<double>(record.getLengthMultiplier()) * kMultiplierUnit);
}
} // namespace

// ---------------------------------------------------------------------------
// Lines, ellipses, cells, store components, reference orders.

OdDgElementPtr odDgV7ConvertLine2d(I_dgRecHeader* record)
{
  // A line is read through the shape interface: points 0 and 1 are its ends, so the record has to
  // carry both. Further points are not read.
  I_dgShape& shape = interfaceOf<I_dgShape>(record);
  OdSmartPtr<OdDgLine2d> line = newElement<OdDgLine2d>();
  line->setStartPoint(odDgV7Point2d(shape.getPoint(0)));
  line->setEndPoint(odDgV7Point2d(shape.getPoint(1)));
  return OdDgElementPtr(line);
}

OdDgElementPtr odDgV7ConvertLine3d(I_dgRecHeader* record)
{
  I_dgShape& shape = interfaceOf<I_dgShape>(record);
  OdSmartPtr<OdDgLine3d> line = newElement<OdDgLine3d>();
  line->setStartPoint(odDgV7Point3d(shape.getPoint(0)));
  line->setEndPoint(odDgV7Point3d(shape.getPoint(1)));
  return OdDgElementPtr(line);
}

OdDgElementPtr odDgV7ConvertEllipse2d(I_dgRecHeader* record)
{
  // Read through the arc interface, but no start or sweep angle is taken from it: the result is a
  // full ellipse.
  I_dgArc& arc = interfaceOf<I_dgArc>(record);
  OdSmartPtr<OdDgEllipse2d> ellipse = newElement<OdDgEllipse2d>();
  ellipse->setOrigin(odDgV7Point2d(arc.getOrigin()));
  ellipse->setPrimaryAxis(arc.getPrimaryAxis());
  ellipse->setSecondaryAxis(arc.getSecondaryAxis());
  // The 2D element keeps its rotation as a single angle, so the matrix is reduced to one here; the
  // 3D conversion keeps the whole orientation as a quaternion.
  ellipse->setRotationAngle(odDgV7RotationAngle2d(arc.getRotation()));
  return OdDgElementPtr(ellipse);
}

OdDgElementPtr odDgV7ConvertEllipse3d(I_dgRecHeader* record)
{
  I_dgArc& arc = interfaceOf<I_dgArc>(record);
  OdSmartPtr<OdDgEllipse3d> ellipse = newElement<OdDgEllipse3d>();
  ellipse->setOrigin(odDgV7Point3d(arc.getOrigin()));
  ellipse->setPrimaryAxis(arc.getPrimaryAxis());
  ellipse->setSecondaryAxis(arc.getSecondaryAxis());
  ellipse->setRotation(odDgV7RotationQuaternion(arc.getRotation()));
  return OdDgElementPtr(ellipse);
}

OdDgElementPtr odDgV7ConvertCell2d(I_dgRecHeader* record)
{
  I_dgCellInst& cell = interfaceOf<I_dgCellInst>(record);
  OdSmartPtr<OdDgCellHeader2d> header = newElement<OdDgCellHeader2d>();
  const OdGePoint2d origin = odDgV7Point2d(cell.getOrigin());
  header->setOrigin(OdGePoint3d(origin.x, origin.y, 0.0));
  // The components are converted where the file placed them: the matrix
  // is stored, nothing is moved by it.
  header->setTransformation(cellMatrix2d(cell.getTransformation()), false);
  header->setName(cell.getName());
  return OdDgElementPtr(header);
}

OdDgElementPtr odDgV7ConvertCell3d(I_dgRecHeader* record)
{
  I_dgCellInst& cell = interfaceOf<I_dgCellInst>(record);
  OdSmartPtr<OdDgCellHeader3d> header = newElement<OdDgCellHeader3d>();
  header->setOrigin(odDgV7Point3d(cell.getOrigin()));
  // False as in the 2D cell: the matrix is only stored. Applying it would move components that
  // already lie where the file placed them.
  header->setTransformation(odDgV7Matrix3d(cell.getTransformation()), false);
  header->setName(cell.getName());
  return OdDgElementPtr(header);
}

OdDgElementPtr odDgV7ConvertStoreComponent(I_dgRecHeader* record)
{
  I_dgDgnStoreComponent& store = interfaceOf<I_dgDgnStoreComponent>(record);
  OdSmartPtr<OdDgDgnStoreComponent> component = newElement<OdDgDgnStoreComponent>();
  component->setSizeWord(store.getSizeWord());
  component->setFormWord(store.getFormWord());
  component->setExtWord1(store.getExtWord1());
  component->setExtWord2(store.getExtWord2());
  component->setExtWord4(store.getExtWord4());
  component->setExtDataSize(store.getExtDataSize());
  component->setExtWord3(store.getExtWord3());
  // Empty data go over as a null pointer with size 0. When setData refuses the block, the
  // exception leaves the function and the smart pointer releases the unfinished component.
  const OdBinaryData& data = store.getData();
  if (component->setData(data.isEmpty() ? nullptr : data.getPtr(), data.size()) != eOk)
    throw OdError(eInvalidInput, OdString(L"the store component's data do not fit in an element"));
  return OdDgElementPtr(component);
}

OdDgElementPtr odDgV7ConvertReferenceOrder(I_dgRecHeader* record)
{
  I_dgReferenceOrder& order = interfaceOf<I_dgReferenceOrder>(record);
  OdSmartPtr<OdDgReferenceOrder> element = newElement<OdDgReferenceOrder>();
  // Entries keep the record's order, and repeated file numbers are passed on as they come. Each
  // one starts with the placeholder, because only the file number is known at this point.
  for (int i = 0; i < order.getFileNumberCount(); ++i)
    if (element->addEntry(order.getFileNumberAt(i), kUnresolvedAttachment) != eOk)
      throw OdError(eInvalidInput, OdString(L"the reference order has more entries than an element holds"));
  return OdDgElementPtr(element);
}

void odDgV7SetHatchPattern(OdDgElement* element, const OdDgHatchPatternEntry& pattern)
{
  if (!element)
    throw OdError(eInvalidInput);
  // Multilines are tested first, so that they go to their own setter even if they count as
  // graphics elements too. An element of neither kind is left unchanged without an error.
  if (element->isKindOf(OdDgMultiline::desc()))
  {
    OdSmartPtr<OdDgMultiline> multiline(element);
    multiline->setHatchPattern(pattern);
  }
  else if (element->isKindOf(OdDgGraphicsElement::desc()))
  {
    OdSmartPtr<OdDgGraphicsElement> graphic(element);
    graphic->setHatchPattern(pattern);
  }
}

// ---------------------------------------------------------------------------
// Cell library headers and design extents.

OdDgModelPtr odDgV7ConvertCellLibraryHeader(I_dgRecHeader* record, OdDgDatabase* database, bool threeD)
{
  // Without a database the result is null and the record is not looked at. With one, a null record
  // or one of another kind is an error.
  if (!database)
    return OdDgModelPtr();
  I_dgCellHeader& cell = interfaceOf<I_dgCellHeader>(record);
  OdDgModelPtr model = newElement<OdDgModel>();
  model->setName(cell.getName());
  model->setDescription(cell.getDescription());
  model->setFlagBit0(threeD);
  model->setWorkingUnitKind(0);
  model->setType(2);
  model->setStoredDouble(0.0);
  // The model joins the table before it is made active: activation goes by element id, which is
  // read once the table has taken the model.
  odDgModelTableAdd(database, model.get(), false);
  database->setActiveModelId(model->elementId());
  return model;
}

void odDgV7ConvertDesignFileExtents(I_dgRecHeader* record, OdDgDatabase* database)
{
  if (!record)
    throw OdError(eInvalidInput);
  // Records of another level are skipped without an error. This comes before the checks of kind
  // and database, so such a record passes even with a null database.
  if (record->getLevel() != 8)
    return;
  I_dgSettings& settings = interfaceOf<I_dgSettings>(record);
  if (!database)
    throw OdError(eInvalidInput);
  IsffWorkingUnits units;
  settings.getWorkingUnits(units);
  // Widened to 64 bits before multiplying: 100000 units per subunit and 100000 subunits per master
  // give 10000000000, which does not fit in 32 bits.
  const OdInt64 u = units.uorsPerSubUnit, s = units.subUnitsPerMaster;
  // Units of resolution per master unit. 1000 per subunit and 10 subunits give 10000; when one of
  // the two is 0 the other stands alone, so 1000 and 0 give 1000 instead of wiping out the scale.
  const OdInt64 f = u && s ? u * s : (s == 0 ? u : s);
  IsffSettingsData data;
  settings.getSettingsData(data);
  const double k = static_cast<double>(f);
  // Both corners are scaled by the same factor: with 10000, a stored x of 2.5 becomes 25000.
  database->setExtMin(OdGePoint3d(data.vectorA.x * k, data.vectorA.y * k, data.vectorA.z * k));
  database->setExtMax(OdGePoint3d(data.vectorB.x * k, data.vectorB.y * k, data.vectorB.z * k));
}

// ---------------------------------------------------------------------------
// Text nodes and shared cells.

OdDgElementPtr odDgV7ConvertTextNode2d(OdDgDgnV7ToV8Converter* converter, I_dgRecHeader* record)
{
  (void)converter;
  const I_dgTextNode* node = record ? odIsffInterface<I_dgTextNode>(record) : nullptr;
  // Unlike the conversions that use interfaceOf, a null record or one of another kind gives a null
  // element here, so callers have to test the result.
  if (!node)
    return OdDgElementPtr();
  OdSmartPtr<OdDgTextNode2d> element = newElement<OdDgTextNode2d>();
  fillTextNode(*element, *node);
  const OdGePoint2d origin = odDgV7Point2d(node->getOrigin());
  element->setOrigin(OdGePoint3d(origin.x, origin.y, 0.0));
  // The rotation passes through matrixOf first, since the angle is taken from a matrix.
  element->setRotation(odDgV7RotationAngle2d(matrixOf(node->getRotation())));
  return OdDgElementPtr(element);
}

OdDgElementPtr odDgV7ConvertTextNode3d(OdDgDgnV7ToV8Converter* converter, I_dgRecHeader* record)
{
  (void)converter;
  const I_dgTextNode* node = record ? odIsffInterface<I_dgTextNode>(record) : nullptr;
  if (!node)
    return OdDgElementPtr();
  OdSmartPtr<OdDgTextNode3d> element = newElement<OdDgTextNode3d>();
  fillTextNode(*element, *node);
  element->setOrigin(odDgV7Point3d(node->getOrigin()));
  element->setOrientation(odDgV7RotationQuaternion(matrixOf(node->getRotation())));
  return OdDgElementPtr(element);
}

OdDgElementPtr odDgV7ConvertSharedCellDefinition(OdDgDatabase* database, I_dgRecHeader* record, bool threeD)
{
  if (!database)
    throw OdError(eInvalidInput);
  I_dgSharedCellDef& def = interfaceOf<I_dgSharedCellDef>(record);
  OdDgSharedCellDefinitionPtr definition = newElement<OdDgSharedCellDefinition>();
  // Has to be built exactly as the reference builds its definition name: "DOOR" with description
  // "A" is "DOORA" in both. A change on one side only would leave references without their
  // definition.
  definition->setName(sharedCellName(def.getName(), def.getDescription()));
  definition->setOrigin(def.getOrigin());
  definition->set3dFormat(threeD);
  OdDgSharedCellDefinitionTablePtr table = database->getSharedCellDefinitionTable(kDgOpenForWrite);
  // Checked before anything is added, so a database without the table is left without a stray
  // definition.
  if (table.isNull())
    throw OdError(eNotInDatabase);
  // The table lists definitions of its database only: the definition
  // joins it first, so that its components join it as they are added.
  database->addElement(definition.get(), 0);
  table->add(definition.get());
  return OdDgElementPtr(definition);
}

OdDgElementPtr odDgV7ConvertSharedCellReference(I_dgRecHeader* record)
{
  I_dgSharedCellInst& inst = interfaceOf<I_dgSharedCellInst>(record);
  OdDgSharedCellReferencePtr reference = newElement<OdDgSharedCellReference>();
  reference->setDefinitionName(sharedCellName(inst.getName(), inst.getDescription()));
  int associated = 0;
  // The stored coordinates are taken whether or not the origin is associated. An associated origin
  // is recomputed from its target in the pass after the element walk.
  const IsffAssocPoint& origin = inst.getOrigin(associated);
  reference->setOrigin(OdGePoint3d(origin.x, origin.y, origin.z));
  reference->setTransformation(odDgV7Matrix3d(inst.getTransformation()));
  reference->setScaleWord(inst.getScaleWord());
  reference->setOverrideBit0(inst.getOverrideBit0() != 0);
  reference->setOverrideBit1(inst.getOverrideBit1() != 0);
  reference->setOverrideBit2(inst.getOverrideBit2() != 0);
  reference->setOverrideBit3(inst.getOverrideBit3() != 0);
  reference->setOverrideBit4(inst.getOverrideBit4() != 0);
  reference->setOverrideBit5(inst.getOverrideBit5() != 0);
  // Bit 6 does not come from an override bit of the record like the six before it: it tells
  // whether the origin is associated.
  reference->setOverrideBit6(inst.isOriginAssociated() != 0);
  return OdDgElementPtr(reference);
}
