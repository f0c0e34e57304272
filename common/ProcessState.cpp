#include "ProcessState.h"

bool debugMode = false;
bool traceMode = false;
bool cleanMode = false;
bool t2mMode = false;
bool efrMode = false;
bool lwTextMode = false;
bool unicodeFileNames = false;

const char* const kDefaultTextLayerPostfix = "_Dupe_%DCNT";

std::string textLayerTag;
std::string textLayerPostfix = kDefaultTextLayerPostfix;
std::string& duplicateLabelPattern = textLayerPostfix;

OdString currentOptionText;
int colorQuantizeMethod = 1;

std::string versionText = "V22.12.70";
std::string programFolder;
OdString applicationFolderText;
