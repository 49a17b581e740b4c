#pragma once

#include <QString>
#include <atomic>

namespace tessaro::erp {

/// Which outgoing sales documents are offered for upload: 0 approved and out of stock, 1 approved,
/// 2 paid. Written by the settings check and the settings dialog while upload jobs read it.
extern std::atomic<int> FYHPXArrear;
/// Which outgoing purchase returns are offered: 0 approved and out of stock, 1 approved.
extern std::atomic<int> FYHTHArrear;
/// Kept for the settings dialog; nothing here reads it.
extern QString ComputerCode;

} // namespace tessaro::erp
