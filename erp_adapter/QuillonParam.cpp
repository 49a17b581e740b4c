/*
 * Defines the shared upload settings, with both choices starting at 0.
 */
#include "QuillonParam.h"

namespace tessaro::erp {

std::atomic<int> FYHPXArrear{0};
std::atomic<int> FYHTHArrear{0};
QString ComputerCode;

} // namespace tessaro::erp
