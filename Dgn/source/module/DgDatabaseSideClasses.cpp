/*
 * Expands the class table into one registration call per row, each paired with an undo step for
 * the caller to run later.
 */
#include "module/DgDatabaseSideClasses.h"

#include "registry/DgRegistryClasses.h"
#include "ec/DgECClass.h"
#include "database/DgHostAppServices.h"
#include "database/DgV7Module.h"
#include "elements/DgDictionary.h"
#include "elements/DgMaterialPattern.h"
#include "record/DgBlock.h"
#include "record/DgChunk.h"
#include "record/DgElementChunk.h"
#include "rsc/DgLineStyleResources.h"
#include "models/DgPenTable.h"
#include "storage/DgElementIterator.h"
#include "storage/DgFiler.h"
#include "storage/Dgn8FileController.h"
#include "variables/DgExpressionItems.h"
#include "OdRxObjectImpl.h"

namespace
{
template <class T>
void registerOne(std::vector<std::function<void()>>& undo)
{
  T::rxInit();
  // Recorded only once rxInit has returned, so a class whose registration throws leaves no undo
  // step.
  undo.push_back([] { T::rxUninit(); });
}
} // namespace

void odDgRegisterDatabaseSideClasses(std::vector<std::function<void()>>& undo)
{
// Parent goes unused in both macros: the order of the rows alone sets the registration order.
#define DG_REG_ABSTRACT(Name, Parent) registerOne<Name>(undo);
#define DG_REG_CLASS(Name, Parent) registerOne<Name>(undo);
#include "registry/DgRegistryClasses.def"
#undef DG_REG_CLASS
#undef DG_REG_ABSTRACT
  registerOne<OdDgXAttributeSet>(undo);
}

