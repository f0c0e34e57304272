// The registration of every class of the extension table
// (DgExtensionClasses.def), parents first: the list names every kind.
#include "extensions/DgExtensionClasses.h"
#include "module/DgExtensionKinds.h"

namespace
{
template <class T>
void registerOne(std::vector<std::function<void()>>& undo)
{
  T::rxInit();
  undo.push_back([] { T::rxUninit(); });
}
} // namespace

void odDgRegisterExtensionClasses(std::vector<std::function<void()>>& undo)
{
#define DG_EXT_ABSTRACT(Name, Parent) registerOne<Name>(undo);
#define DG_EXT_CLASS(Name, Parent, Value) registerOne<Name>(undo);
#include "extensions/DgExtensionClasses.def"
#undef DG_EXT_ABSTRACT
#undef DG_EXT_CLASS
}

int odDgExtensionClassCount()
{
  int n = 0;
#define DG_EXT_ABSTRACT(Name, Parent) ++n;
#define DG_EXT_CLASS(Name, Parent, Value) ++n;
#include "extensions/DgExtensionClasses.def"
#undef DG_EXT_ABSTRACT
#undef DG_EXT_CLASS
  return n;
}

