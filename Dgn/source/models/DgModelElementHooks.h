// What the element base asks of the model records (elements/DgElementHooks.h):
// a model's working units and global origin.
#pragma once

// Fills the models' entries.
void odDgRegisterModelElementHooks();
