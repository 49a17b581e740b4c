/*
 * Holds the shared main-window record and publishes its handle twice.
 */
#include "MainFormBase.h"

namespace tessaro {

TMainFormInfo MainFormInfo;

void SetMainFormHandle(THandle AHandle) {
    MainFormHandle.store(AHandle);
    MainFormInfo.Handle.store(AHandle);
}

} // namespace tessaro
