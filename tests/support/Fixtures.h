#pragma once

#include <QString>

namespace tessaro {

/// The text of a fixture file under tests/messages/fixtures (UTF-8). Raises std::runtime_error when the
/// file cannot be read.
QString readFixture(const QString& name);

} // namespace tessaro
