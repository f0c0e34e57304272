// Applying a text style named by its id to a text or a text node: the
// style's lengths are in the master units of the drawing's first model and
// go into the element's model in its units.
#include "elements/DgElement.h"
#include "text/DgTextProperties.h"

#include "database/DgDatabase.h"
#include "text/DgTextEnvironmentCache.h"
#include "elements/DgTextNodeRecord.h"
#include "elements/DgTextRecord.h"
#include "text/DgTextStyleApply.h"
#include "text/DgTextStyleGi.h"
#include "text/DgTextStyle.h"
#include "text/DgTextStyleTable.h"
#include "elements/DgUnitDefinition.h"
#include "OdError.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextTableClasses.h"
#include "elements/DgWriteModeScope.h"

namespace
{
constexpr double kZero = 1e-10;

// The model of the id; an id of something else is refused when `required`
// and answers no model otherwise.
OdDgModelPtr modelOf(const OdDgElementId& id, bool required = true)
{
  if (id.isNull())
    return OdDgModelPtr();
  const OdDgElementPtr e = id.openObject();
  if (e.isNull())
    return OdDgModelPtr();
  if (!e->isKindOf(OdDgModel::desc()))
  {
    if (required)
      throw OdError(eNotThatKindOfClass);
    return OdDgModelPtr();
  }
  return OdDgModel::cast(e.get());
}

// The factor from the style's units to those of the element's model; the
// caller's scale (1 unless above 1e-10) without both models.
double unitFactor(const OdDgElement& element, bool useActiveModel, double scale)
{
  OdDgDatabase* db = element.database();
  // The model that finally owns the element, when that is a model.
  OdDgModelPtr model = element.elementId().isNull() ? OdDgModelPtr() : modelOf(element.getRootModelId(), false);
  if (model.isNull() && useActiveModel && db)
    model = modelOf(db->getActiveModelId());
  OdDgModelPtr reference;
  if (db)
  {
    OdDgModelTablePtr models = db->getModelTable();
    if (!models.isNull())
      for (const OdDgElementId& id : models->members())
        if (!id.isNull() && !id.isErased())
        {
          reference = modelOf(id);
          break;
        }
  }
  if (model.isNull() || reference.isNull())
    return scale > kZero ? scale : 1.0;
  const UnitDefinition own = model->getMasterUnit(), ref = reference->getMasterUnit();
  double f = reference->getUnitConversionFactor(0, 3) * (own.numerator / own.denominator) *
             (ref.denominator / ref.numerator);
  if (model->getWorkingUnitKind() == 0)
    f *= model->getUnitConversionFactor(3, 0);
  return f;
}

// The style of the id, or the database's default style for the null id;
// false when there is nothing to apply.
bool findStyle(const OdDgElement& element, const OdDgElementId& styleId, CDGTextStyle& style,
               std::shared_ptr<const OdDgTextTables>& tables)
{
  tables = odDgTextTablesOf(element.database());
  if (styleId.isNull())
  {
    const CDGTextStyle* def = tables ? tables->styles.getActiveStyle() : nullptr;
    if (!def)
      return false;
    style = *def;
    return true;
  }
  const OdDgElementPtr e = styleId.openObject();
  if (e.isNull())
    throw OdError(eNullObjectId);
  if (!e->isKindOf(OdDgTextStyleTableRecord::desc()))
    throw OdError(eNotThatKindOfClass);
  return odDgReadTextStyleRecord(*e, style);
}

template <class Element> bool applyById(Element& element, const OdDgElementId& styleId, bool useActiveModel, double scale)
{
  element.assertWriteEnabled();
  if (styleId.isNull() && !element.database())
    return false;
  CDGTextStyle style;
  std::shared_ptr<const OdDgTextTables> tables;
  if (!findStyle(element, styleId, style, tables))
    return true;
  const double f = unitFactor(element, useActiveModel, scale);
  const OdDgTextStyleLookup none = [](OdUInt32) -> const CDGTextStyle* { return nullptr; };
  element.applyTextStyle(style, tables ? tables->styles.lookup() : none, f);
  return true;
}
// The style of `db`'s active text style entry id (its default style when
// the table holds no such style) applied to an element that may not be in
// it yet: in its model's units once it is, else at scale 1.
template <class Element> void applyDefaultStyle(Element& element, OdDgDatabase* db)
{
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(db);
  if (!tables)
    return;
  const OdUInt32 active = db->getActiveTextStyleEntryId();
  const CDGTextStyle* def = active != 0 ? tables->styles.getAtEntryId(active) : nullptr;
  if (!def)
    def = tables->styles.getActiveStyle();
  if (!def)
    return;
  const CDGTextStyle style = *def;
  const double f = element.database() == db ? unitFactor(element, true, -1.0) : 1.0;
  element.applyTextStyle(style, tables->styles.lookup(), f);
}
} // namespace

void OdDgTextElement::setDatabaseDefaults(OdDgDatabase* database, bool)
{
  OdDgGraphicsElement::setDatabaseDefaults(database, false);
  applyDefaultStyle(*this, database);
}

void OdDgTextNodeElement::setDatabaseDefaults(OdDgDatabase* database, bool children)
{
  OdDgGraphicsElement::setDatabaseDefaults(database, false);
  // Resident children took theirs when they joined the database.
  if (elementId().database() || !children)
    return;
  applyDefaultStyle(*this, database);
  for (const OdDgElementPtr& child : getChildren())
  {
    if (child->elementId().database() || !child->isKindOf(OdDgGraphicsElement::desc()))
      continue;
    // Open for write only while it takes them.
    OdDgWriteModeScope writing(*child);
    static_cast<OdDgGraphicsElement*>(child.get())->setDatabaseDefaults(database, true);
  }
}

bool OdDgTextElement::applyTextStyle(const OdDgElementId& styleId, bool useActiveModel, double scale)
{
  return applyById(*this, styleId, useActiveModel, scale);
}

bool OdDgTextNodeElement::applyTextStyle(const OdDgElementId& styleId, bool useActiveModel, double scale)
{
  return applyById(*this, styleId, useActiveModel, scale);
}

bool OdDgTextElement::getItalicsFlag() const
{
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(database());
  const OdDgTextStyleLookup none = [](OdUInt32) -> const CDGTextStyle* { return nullptr; };
  return odDgGetItalicsFlag(textRecord().textPropertyBlock(), tables ? tables->styles.lookup() : none,
                            tables ? tables->styles.getActiveStyle() : nullptr);
}

bool OdDgTextNodeElement::getItalicsFlag() const
{
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(database());
  const OdDgTextStyleLookup none = [](OdUInt32) -> const CDGTextStyle* { return nullptr; };
  return odDgGetItalicsFlag(textNodeRecord().textPropertyBlock(), tables ? tables->styles.lookup() : none,
                            tables ? tables->styles.getActiveStyle() : nullptr);
}

OdResult OdDgTextNodeElement::setItalicsFlag(bool on)
{
  assertWriteEnabled();
  return changeNode([on](OdDgTextNodeRecord& r) {
    CDGTextParams b = r.textPropertyBlock();
    OdDgTextProperties::setItalics(b, on);
    return r.setTextPropertyBlock(b);
  });
}

OdUInt32 OdDgTextNodeElement::getColorIndex() const
{
  const CDGTextParams& b = textNodeRecord().textPropertyBlock();
  return b.colorFlag ? b.colorIndex : OdDgElement::getColorIndex();
}

OdResult OdDgTextNodeElement::setColorIndex(OdUInt32 color, bool children)
{
  assertWriteEnabled();
  const OdResult res = changeNode([color](OdDgTextNodeRecord& r) {
    CDGTextParams b = r.textPropertyBlock();
    b.colorIndex = color;
    b.colorFlag = 1;
    odDgSetOverrideFlag(b, 36, true);
    return r.setTextPropertyBlock(b);
  });
  if (res != eOk)
    return res;
  return OdDgGraphicsElement::setColorIndex(color, children);
}
