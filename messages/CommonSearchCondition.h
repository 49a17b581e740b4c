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

/// Book searches of the platform's standard library.
class TBookSearchCond : public TSearchCondition {
public:
    QString KeyWord;
    QString BookName;
    QString Isbn;
    QString PublishCompany;
    QString BeginPublishDate, EndPublishDate;
    QString Author;
    QString CodeCatalog;
    QString PageNo, PageSize;
    int TotalCount = 0; // set from the reply
};
/// Document searches.
class TTableSearchCond : public TSearchCondition {};
/// Return-acknowledgement searches; the partner is the client of acknowledgements sent and the supplier
/// of those received.
class THGSearchCond : public TSearchCondition {
public:
    QString AckNo;
    QString BeginCreateTime, EndCreateTime;
    QString PartnerName;
    QString PartnerRejectNo; // the partner's own number of the return
    QString RejectNo;
    QString UserId; // acknowledgements sent only
    QString AckType;
    QString PageNo, PageSize;
    int TotalCount = 0; // set from the reply
};

/// Partner searches: a number, five texts, two numbers. The texts are the client name, province code,
/// city code, page number and page size; the accessors name them.
struct TCompanySearchCondition {
    int Number1 = 0;
    QString Text1, Text2, Text3, Text4, Text5;
    int Number2 = 0;
    int Number3 = 0;

    QString& ClientName() { return Text1; }
    const QString& ClientName() const { return Text1; }
    QString& Province() { return Text2; }
    const QString& Province() const { return Text2; }
    QString& City() { return Text3; }
    const QString& City() const { return Text3; }
    QString& PageNo() { return Text4; }
    const QString& PageNo() const { return Text4; }
    QString& PageSize() { return Text5; }
    const QString& PageSize() const { return Text5; }
};

} // namespace tessaro
