// Start and stop of the DGN library: registers every element class and fills
// the element type table. Starts are counted; the last stop undoes the first
// start. A start that fails takes back every registration it made.
#pragma once

#include "OdRxModule.h"

// Throws OdError when a class cannot be registered; nothing stays registered.
void odDgInitialize();
void odDgUninitialize();
bool odDgIsInitialized();

// Keeps the library started for the life of a scope.
class OdDgModuleScope
{
public:
  OdDgModuleScope() { odDgInitialize(); }
  ~OdDgModuleScope() { odDgUninitialize(); }
  OdDgModuleScope(const OdDgModuleScope&) = delete;
  OdDgModuleScope& operator=(const OdDgModuleScope&) = delete;
};

// The library as a module of the kit's module system, under the name
// "ZI_Zu": loading the module starts the library, unloading its last load
// stops it. Starts through the module and through odDgInitialize are
// counted together.
#define OD_DGN_MODULE_NAME "ZI_Zu"
class OdDgnModule : public OdRxModule
{
public:
  void initApp() override;
  void uninitApp() override;
};

// The creator of the library's module, as the program's static module
// table lists it under "ZI_Zu".
OdRxModule* odDgCreateModule(const OdString& moduleName);
// Enters "ZI_Zu" in the dynamic linker's static module table.
void odDgRegisterStaticModule();
