// The element templates of a database. The collection lists every template
// the database files (children too, in filing order); its entries proper,
// the ones its iterator walks and its name search starts from, are the
// top-level templates: those whose parent handle names no group of the
// database.
#pragma once

#include "tables/DgTables.h"

class OdDgElementTemplateTable : public OdDgNonDBROCollection
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgElementTemplateTable);

public:
  bool acceptsChildClass(const OdRxClass* cls) const override;

  using OdDgNonDBROCollection::add;
  using OdDgNonDBROCollection::getAt;
  // Files a template, after the write check: one without a parent handle
  // at top level, numbered after the largest top-level number when it has
  // none; one whose parent is a group of the database as that group's
  // child (OdDgElementTemplate::addChild); one whose parent handle names
  // no group at top level as it is. A template without an id joins the
  // table's database first. False, nothing filed, for null or an element
  // that is no template.
  bool add(OdDgElement* element);
  // The live top-level templates in filing order; the iterator keeps its
  // own list.
  OdDgElementIteratorPtr createIterator(bool atBeginning = true, bool skipErased = true) const;
  // The first template of that exact name, depth first and pre-order over
  // the top-level templates; the null id for none.
  OdDgElementId getAt(const OdString& name) const override;
  // The top-level templates, erased ones included.
  std::vector<OdDgElementId> topLevelIds() const;
};
typedef OdSmartPtr<OdDgElementTemplateTable> OdDgElementTemplateTablePtr;
