#pragma once

// The synchronisation threads; each thread family keeps its declarations in a header of its own.

// Synchronisation job, document status report and the reports owed by created documents.
#include "uThreadUtils_AutoUpOrLoad.h"
#include "uThreadUtils_OwedReports.h"
#include "uThreadUtils_TableStatus.h"

// Local data maintenance, catalogue and business-data uploads, book pictures, green-channel matching.
#include "uThreadUtils_BookPic.h"
#include "uThreadUtils_Green.h"
#include "uThreadUtils_UpData.h"
#include "uThreadUtils_Upload.h"

// Internet probe and tray threads, request threads, partner-joint messages.
#include "uThreadUtils_InternetState.h"
#include "uThreadUtils_PuttJoint.h"
#include "uThreadUtils_Requests.h"

// The update check.
#include "uThreadUtils_Update.h"
