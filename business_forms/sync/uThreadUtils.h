#pragma once

// The synchronisation threads; each thread family keeps its declarations in a header of its own.

// Synchronisation job and document status report.
#include "uThreadUtils_AutoUpOrLoad.h"
#include "uThreadUtils_TableStatus.h"
