// Start and stop of the DGN library: registers every element class and fills
// the element type table. Starts are counted; the last stop undoes the first
// start. A start that fails takes back every registration it made.
#pragma once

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
