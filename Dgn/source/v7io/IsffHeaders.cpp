// Every header of the reader's top folder compiles on its own.
#include "v7io/Dgn7IOModule.h"
#include "v7io/IsffComplexity.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffLibrary.h"
#include "v7io/IsffRadix50.h"
#include "v7io/IsffRecord.h"
#include "v7io/IsffRecordKinds.h"
#include "v7io/IsffRecordsList.h"
