#pragma once

#include "Dataset.h"
#include "WorkFuncFieldUtils.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace tessaro::erp {

/// What tells the three outgoing document kinds (sales documents, purchase orders, purchase returns)
/// apart; the queries around it are shared.
struct TOutgoingFamily {
    QString Table;         ///< ERP head table, alias A
    QString ItemTable;     ///< ERP line table, alias A in the line query
    QString Key;           ///< document key column
    QString Class;         ///< receipts_class
    QString PartnerColumn; ///< ERP partner column of the head
    int ComType = 0;       ///< COM_TYPE of the partner mapping, alias D
    QString MarkTable;     ///< upload mark table, alias G
    QString MarkKey;       ///< its key column
    QString Columns;       ///< the head query's column list
    QString Joins;         ///< joins after A (partner, mapping D, marks G, KX_Temp F, T_COMPANY H, ...)
    QString PartnerName;   ///< partner name column searched
    QString ItemColumns;   ///< the line query's column list
    QString ItemJoins;     ///< joins after the line table
    std::function<QString()> Approval; ///< the approval condition on A, read at each call
    bool PageSizeOptional = false;     ///< page 1 without a page size lists every document
    bool TransportSearch = false;      ///< the search knows the transport-number switch
    QString Routine;                   ///< error-log routine of the list
    QString Caption;                   ///< error-log caption of the list
};

/// The search condition of the record: " And ..." per given part and always the state filter.
QString OutgoingSearch(const TOutgoingFamily& AFamily, const TQryUPFields& AFields);
/// One page of due documents (main), its lines (detail), an empty head twin (third) and an editable
/// copy of the lines (fourth); the condition is the family's search. Failures are logged and raised.
void OutgoingPage(const TOutgoingFamily& AFamily, const TQryUPFields& AFields, const QString& ACondition,
                  Dataset& AMain, Dataset& ADetail, Dataset& AEmptyMain, Dataset& ADetailCopy);
/// The number of due documents never handled (no mark 2, 3 or 4).
int OutgoingCount(const TOutgoingFamily& AFamily);
/// Removes the rows whose document may no longer be sent (marked 2 or 3, or gone); how many.
int OutgoingFinalCheck(const TOutgoingFamily& AFamily, Dataset& AMain, const QString& AKeyField);

/// Runs the query once per chunk pair of the two id lists ("%A%" and "%B%" stand for the chunks'
/// placeholders, bound in that order) and hands each result to the callback. Nothing runs when a list
/// is empty.
void ForIdChunkPairs(const QString& ASql, const QStringList& AFirst, const QStringList& ASecond,
                     const std::function<void(Dataset&)>& AEach);

/// The head and line columns shared by purchase orders and purchase returns, over their mark table.
void SupplierDocumentColumns(TOutgoingFamily& AFamily, const QString& AMarkTable, const QString& AMarkKey);

/// Names the book columns 1 to 20 of a line record (the base names the platform ones) and the key.
template <class Detail>
void NameDocumentLines(Detail& ADetail, const QString& APageCount, const QString& AKey) {
    const char* books[] = {"h_name",    "h_publish_date", "h_writer", "h_type",
                           "pub_id",    "pub_name",       "h_isbn",   "kb_id",
                           "zz_id",     "h_banci",        nullptr,    "h_package_ammount",
                           "inside_id", "h_input_date"};
    for (int i = 0; i < 14; ++i)
        ADetail[i] = books[i] ? QString::fromLatin1(books[i]) : APageCount;
    ADetail[TUpLineSlots::Price] = QStringLiteral("h_price");
    ADetail[TUpLineSlots::Amount] = QStringLiteral("h_amount");
    ADetail[TUpLineSlots::Discount] = QStringLiteral("h_discount");
    ADetail[TUpLineSlots::ErpBookId] = QStringLiteral("h_id");
    ADetail[TUpLineSlots::Key] = AKey;
}

/// Names the head columns of an order or return record and its lines.
template <class Main, class Detail>
void NameSupplierDocumentFields(Main& AMain, Detail& ADetail, const QString& AKey) {
    AMain[TUpMainSlots::DocumentId] = AKey;
    AMain[TUpMainSlots::InputDate] = QStringLiteral("input_date");
    AMain[TUpMainSlots::PartnerName] = QStringLiteral("f_department");
    AMain[TUpMainSlots::TotalAmount] = QStringLiteral("total_amount");
    AMain[TUpMainSlots::RealMoney] = QStringLiteral("real_money");
    AMain[TUpMainSlots::TotalMoney] = QStringLiteral("total_money");
    AMain[TUpMainSlots::Key] = AKey;
    NameDocumentLines(ADetail, QStringLiteral("pagecount"), AKey);
}

/// Replaces the target's columns and rows with those of the source.
void TakeDataSet(Dataset& ATarget, Dataset& ASource);

} // namespace tessaro::erp
