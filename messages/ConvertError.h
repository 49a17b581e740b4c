#pragma once

#include <stdexcept>

namespace tessaro {

/// A text that cannot be read as the value it should hold.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tessaro
