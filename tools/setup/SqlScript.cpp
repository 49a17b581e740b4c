/*
 * Cuts a SQL text into statements line by line, so a statement can end only where a line does. The
 * loop in SplitSqlStatements hands the lines it keeps to scanQuoting, which carries an open quote
 * over from one line to the next; a closing ";" counts only while no quote is open. ReadSqlFile
 * runs the same split on a file and puts its path in front of the error text.
 */
#include "SqlScript.h"

#include <cctype>
#include <fstream>
#include <stdexcept>

namespace tessaro::setup {

namespace {

// Where a line leaves the quoting: `quote` is empty outside, "'" inside a text, the tag inside a
// dollar-quoted body.
void scanQuoting(const std::string& line, std::string& quote) {
    std::size_t i = 0;
    while (i < line.size()) {
        if (quote.empty()) {
            const char c = line[i];
            if (c == '-' && i + 1 < line.size() && line[i + 1] == '-')
                return; // the rest of the line is a comment
            if (c == '\'') {
                quote.assign(1, '\'');
                ++i;
                continue;
            }
            if (c == '$') {
                std::size_t j = i + 1;
                // A tag is empty, as in $$, or starts with a letter or underscore, so a parameter
                // such as $1 opens no body.
                if (j < line.size() && (std::isalpha(static_cast<unsigned char>(line[j])) || line[j] == '_'))
                    while (j < line.size() &&
                           (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_'))
                        ++j;
                if (j < line.size() && line[j] == '$') {
                    // The whole tag is kept, so $$ inside a $body$ text does not close it.
                    quote = line.substr(i, j - i + 1);
                    i = j + 1;
                    continue;
                }
            }
            ++i;
        } else if (quote == "'") {
            const auto end = line.find('\'', i);
            if (end == std::string::npos)
                return;
            if (end + 1 < line.size() && line[end + 1] == '\'') {
                i = end + 2; // a doubled quote stays inside
                continue;
            }
            quote.clear();
            i = end + 1;
        } else {
            const auto end = line.find(quote, i);
            if (end == std::string::npos)
                return;
            i = end + quote.size();
            quote.clear();
        }
    }
}

} // namespace

std::vector<std::string> SplitSqlStatements(std::istream& text) {
    std::vector<std::string> statements;
    std::string line, statement, quote;
    while (std::getline(text, line)) {
        // Inside a quoted text or body such a line is content and must stay.
        if (quote.empty() && line.rfind("--", 0) == 0)
            continue;
        // getline drops the line break; without it a trailing "--" comment would swallow the next
        // line.
        statement += line + "\n";
        scanQuoting(line, quote);
        const auto end = line.find_last_not_of(" \t\r");
        if (quote.empty() && end != std::string::npos && line[end] == ';') {
            statements.push_back(statement);
            statement.clear();
        }
    }
    if (statement.find_first_not_of(" \t\r\n") != std::string::npos)
        throw std::runtime_error("the text ends inside a statement");
    return statements;
}

std::vector<std::string> ReadSqlFile(const std::string& APath) {
    std::ifstream file(APath);
    if (!file)
        throw std::runtime_error("cannot read " + APath);
    try {
        return SplitSqlStatements(file);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(APath + ": " + e.what());
    }
}

} // namespace tessaro::setup
