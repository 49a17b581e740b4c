#pragma once

#include <istream>
#include <string>
#include <vector>

namespace tessaro::setup {

/// The statements of a SQL text, each ending with ";" at the end of a line; a ";" inside a quoted text
/// or a dollar-quoted body ends none, and whole-line "--" comments are dropped. Raises
/// std::runtime_error when the text ends inside a statement.
std::vector<std::string> SplitSqlStatements(std::istream& AText);
/// The statements of a file; raises std::runtime_error naming the file when it cannot be read or split.
std::vector<std::string> ReadSqlFile(const std::string& APath);

} // namespace tessaro::setup
