#pragma once

#include <QString>

namespace tessaro {

/// Base of the search-condition holders that search forms hand to the access classes.
class TSearchCondition {
public:
    TSearchCondition() = default;
    virtual ~TSearchCondition() = default;
    TSearchCondition(const TSearchCondition&) = default;
    TSearchCondition& operator=(const TSearchCondition&) = default;
};

/// Book searches.
class TBookSearchCond : public TSearchCondition {};
/// Document searches.
class TTableSearchCond : public TSearchCondition {};
/// Return-acknowledgement searches.
class THGSearchCond : public TSearchCondition {};

/// Partner searches: a number, five texts, two numbers.
struct TCompanySearchCondition {
    int Number1 = 0;
    QString Text1, Text2, Text3, Text4, Text5;
    int Number2 = 0;
    int Number3 = 0;
};

} // namespace tessaro
