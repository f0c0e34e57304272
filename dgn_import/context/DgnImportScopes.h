// Brackets around the import of one element, cell or model: each changes the
// import context when it is made and undoes the change when it ends, also
// when the import inside it throws, so that a failing element or cell
// never leaves its transformation, owner, flags or view switches behind for
// the next one.
#pragma once

#include "OdDbObjectId.h"
#include "OdGeMatrix3d.h"
#include "context/DgnImportContext.h"
#include "viewflags/OdDgnImportViewFlags.h"

class OdDgLevelMask;
class OdDgLevelTable;
class OdDgView;

namespace TD_DGN_IMPORT
{
// Non-copyable base of the brackets.
class DgnImportBracket
{
public:
  DgnImportBracket() = default;
  DgnImportBracket(const DgnImportBracket&) = delete;
  DgnImportBracket& operator=(const DgnImportBracket&) = delete;
};

// One import context for the life of the bracket.
class DgnImportContextScope : DgnImportBracket
{
public:
  DgnImportContextScope(DgnImporter* importer, bool nested);
  ~DgnImportContextScope();

private:
  unsigned m_depth;
};

// A boolean member of the context set for the bracket, the previous value
// back afterwards (cell-content and exploding-cell flags, the nested
// drawing mark).
class DgnImportFlagScope : DgnImportBracket
{
public:
  typedef bool (*Getter)();
  typedef void (*Setter)(bool);
  DgnImportFlagScope(Getter get, Setter set, bool value);
  ~DgnImportFlagScope();

private:
  Setter m_set;
  bool m_saved;
};

// The cell transformation times a cell's own while its elements are
// imported.
class DgnCellTransformScope : DgnImportBracket
{
public:
  explicit DgnCellTransformScope(const OdGeMatrix3d& cellTransform);
  ~DgnCellTransformScope();

private:
  OdGeMatrix3d m_saved;
};

// The block reference of a cell on the owner path.
class DgnOwnerPathScope : DgnImportBracket
{
public:
  explicit DgnOwnerPathScope(const OdDbObjectId& blockReference);
  ~DgnOwnerPathScope();
};

// The symbology overrides of a shared cell reference. An override that an
// enclosing shared cell set stays in force with its value; switches and
// values are restored at the end.
class DgnSharedCellOverridesScope : DgnImportBracket
{
public:
  DgnSharedCellOverridesScope();
  ~DgnSharedCellOverridesScope();
  void overrideLevel();
  void overrideColor(OdUInt32 color);
  void overrideLineStyle(OdUInt32 lineStyle);
  void overrideWeight(OdUInt32 weight);

private:
  bool m_level, m_color, m_lineStyle, m_weight;
  OdUInt32 m_colorValue, m_lineStyleValue, m_weightValue;
};

class DgnLineStyleScaleScope : DgnImportBracket
{
public:
  explicit DgnLineStyleScaleScope(double scale);
  ~DgnLineStyleScaleScope();
};

// Level ids of a referenced file mapped through `map`; the previous
// substitution switch back afterwards.
class DgnLevelIdMapScope : DgnImportBracket
{
public:
  explicit DgnLevelIdMapScope(const DgnLevelIdMap& map);
  ~DgnLevelIdMapScope();

private:
  bool m_savedActive;
};

class DgnLevelMaskScope : DgnImportBracket
{
public:
  DgnLevelMaskScope(const OdDgLevelMask* mask, const OdDgLevelTable* table, bool showNewLevels);
  ~DgnLevelMaskScope();
};

// The colour map saved on entry and restored on exit, so that a reference
// may refill it with its own colours.
class DgnColorIndexMapScope : DgnImportBracket
{
public:
  DgnColorIndexMapScope();
  ~DgnColorIndexMapScope();
};

// The level table in force for the reference being imported.
class DgnXRefLevelTableScope : DgnImportBracket
{
public:
  explicit DgnXRefLevelTableScope(const OdDgElementId& levelTable);
  ~DgnXRefLevelTableScope();

private:
  OdDgElementId m_saved;
};

// A switch set on the context's stack for the bracket.
class DgnViewFlagsScope : DgnImportBracket
{
public:
  explicit DgnViewFlagsScope(const OdDgnImportViewFlags& flags);
  ~DgnViewFlagsScope();
};

// The view a model is imported through: when the context has none yet,
// `view` becomes it and its switches the only set on the stack; at the end
// the view is cleared and the stack is as it was before. A model imported
// inside another keeps the enclosing view and changes nothing.
class DgnModelViewScope : DgnImportBracket
{
public:
  explicit DgnModelViewScope(OdDgView* view);
  ~DgnModelViewScope();
  bool established() const { return m_established; }

private:
  bool m_established = false;
  OdArray<OdDgnImportViewFlags> m_savedStack;
};

// One exploding conversion: the current switches with patterns shown as
// `showPatterns` says, and the drawing view's pattern bit the same; both
// back afterwards. `view` may be null.
class DgnExplodeViewFlagsScope : DgnImportBracket
{
public:
  DgnExplodeViewFlagsScope(OdDgView* view, bool showPatterns);
  ~DgnExplodeViewFlagsScope();

private:
  OdDgView* m_view;
  bool m_savedBit = false;
};
} // namespace TD_DGN_IMPORT
