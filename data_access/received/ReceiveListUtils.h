#pragma once

#include "WorkFuncFieldUtils.h"
#include "base/AccessBaseUtils.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

namespace tessaro {

// What the access classes of downloaded orders, allots and returns share: search terms, paging, the
// platform status walk, the withdrawal of local documents from an upload, and reply checks.

/// Column LIKE "%text%" for a non-blank text ("%" and "_" inside stay wildcards); empty otherwise.
TSqlFilter ContainsTerm(const QString& AColumn, const QString& AText);
/// Column equal to the trimmed text when it is not blank; empty otherwise.
TSqlFilter EqualTextTerm(const QString& AColumn, const QString& AText);
/// The bounds of a date column from a search's begin and end dates: at or after the begin, before the day
/// after the end. An unreadable date reads as 1900-01-01, so as a begin it does not restrict and as an end
/// it leaves no rows.
TSqlFilter DateRangeTerms(const QString& AColumn, const QString& ABeginDate, const QString& AEndDate);
/// The State (and DetailState) a search asks for: 1 deleted, 2 processed, else 0.
int SearchStateCode(int AState);
/// The terms every search of downloaded documents shares: the partner name and the document number contain
/// the search's texts, the creation time lies within its dates and the state is the searched one.
TSqlFilter DocumentSearchTerms(const TTableSearchCondition& ACondition, const QString& ANameColumn,
                               const QString& ATimeColumn, const QString& ANumberColumn,
                               const QString& AStateColumn);
/// Frees every output of a search before it opens new ones.
void ClearOutputs(std::initializer_list<TDataSetPtr*> AOutputs);
/// The user's purview on a partner column, as a condition; empty when the user sees every partner.
TSqlFilter PurviewTerm(const QString& AColumn);
/// A page number, page size or status of a search; raises EConvertError for a text that is not an integer.
int SearchInteger(const QString& AText);

/// One page of the rows ordered by AOrderBy (a total order): rows (p - 1) x s + 1 onwards, at most s;
/// editable. ASelect and AFrom are written by the code.
TDataSetPtr OpenPage(const QString& ASelect, const QString& AFrom, const TSqlFilter& AFilter,
                     const QString& AOrderBy, int APageNo, int APageSize);

/// The display status of a document state: 0 new gives 1, 1 deleted gives 11, 2 processed gives 2; none
/// for any other state.
std::optional<int> DisplayStatus(int AState);

/// The four empty editable datasets of a download run: 1 and 3 of the header table, 2 and 4 of the item
/// table, read without locks.
void OpenLoadStructures(const TAccessBase& AAccess, const QString& AHeaderTable, const QString& AItemTable,
                        TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                        TDataSetPtr& ADataSet4);
/// The seven datasets of a download run that creates documents: 1, 2 and 4 empty header structures, 3 and 5
/// empty item structures, 6 and 7 the new documents and lines (OpenNewDocuments).
void OpenLoadStructuresEx(const TAccessBase& AAccess, const QString& AHeaderTable, const QString& AItemTable,
                          const QString& AKey, const QString& APartnerColumn, const QString& ALineIndex,
                          TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                          TDataSetPtr& ADataSet4, TDataSetPtr& ADataSet5, TDataSetPtr& ADataSet6,
                          TDataSetPtr& ADataSet7);

/// Empty editable datasets of a header table and of its item table, read without locks.
void OpenEmptyStructures(const TAccessBase& AAccess, const QString& AHeaderTable, const QString& AItemTable,
                         TDataSetPtr& AHeaders, TDataSetPtr& ALines);
/// The new documents (State null or 0) whose partner the user may see, indexed on the key, and their new
/// lines (DetailState null or 0), indexed on ALineIndex; editable, read without locks.
void OpenNewDocuments(const TAccessBase& AAccess, const QString& AHeaderTable, const QString& AItemTable,
                      const QString& AKey, const QString& APartnerColumn, const QString& ALineIndex,
                      TDataSetPtr& AHeaders, TDataSetPtr& ALines);

/// The trimmed values of the field in row order; the cursor ends on the first row.
QStringList FieldValues(Dataset& ADataSet, const QString& AFieldName);

/// Decides whether a platform status code replaces the row's current value.
using TStatusAccept = std::function<bool(const QString& ACode, const QString& ACurrent)>;
/// Writes the first listed status of each row's id (letter case ignored) into ATarget when the status is
/// not empty and AAccept allows it; other rows keep their value. Controls are off during the walk.
void ApplyPlatformStatus(Dataset& ADataSet, const QString& AKeyField, const QString& ATarget,
                         const QStringList& AIds, const QStringList& AStatuses, const TStatusAccept& AAccept);

/// The document-id column of an upload list: the first name of the outgoing business class's main column
/// record, which the ERP adapter fills; AFallback while no adapter has filled it.
template <class TBusiness>
QString UploadKeyField(const std::unique_ptr<TBusiness>& ABusiness, const char* AFallback) {
    const QString name = ABusiness && ABusiness->UpMainFields
                             ? (*ABusiness->UpMainFields)[TUpMainSlots::DocumentId].trimmed()
                             : QString();
    return name.isEmpty() ? QString::fromLatin1(AFallback) : name;
}

/// Removes the selected ("IsSelect") documents and their lines from two in-memory upload lists and marks
/// each in the bookkeeping table with MarkFlag 4 (withdrawn), as one batch without a transaction.
void WithdrawFromUpload(Dataset& ADocuments, Dataset& ALines, const QString& AKeyField,
                        const QString& AMarkTable, const QString& AMarkKey);

/// True when the call succeeded with a reply whose "successful" is "true" and that is no error reply.
bool CommResponseAccepted(bool AIsSuccess, const QString& AReply);

} // namespace tessaro
