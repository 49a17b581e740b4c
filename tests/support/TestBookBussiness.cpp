/*
 * Implements book hooks against the ERP test tables, so the upload code can be run on real rows.
 * The constructor tells the inherited field tables which ERP column fills which member. UpBookType
 * and DoStandBookISBN read through the shared DBAccess connection, which must be open before they
 * are called. UpBookType goes on to send its rows, while DoStandBookISBN only hands its dataset
 * back. DoCheckBookTypeByLoadBook and the call counter just keep a record for the test to inspect.
 */
#include "TestBookBussiness.h"

#include "CommonFunction.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_ServerTime.h"

namespace tessaro::test {

// Fills field tables that the base class owns, so both must exist by the time this body runs.
TestBookBussiness::TestBookBussiness() {
    TUpBook& f = *UpBookFields;
    // The numbers are member positions, not a running count: 2 to 5, 31, 32 and 34 are absent and
    // keep what the base class gave them. A column may serve several members, as h_id does for 1
    // and 18.
    const std::pair<int, const char*> names[] = {{0, "db_product"},
                                                 {1, "h_id"},
                                                 {6, "Discount"},
                                                 {7, "NoMatchCom"},
                                                 {8, "H_ISBN"},
                                                 {9, "StandISBN"},
                                                 {10, "h_name"},
                                                 {11, "h_isbn"},
                                                 {12, "h_input_price"},
                                                 {13, "h_output_price"},
                                                 {14, "h_publish_date"},
                                                 {15, "pub_id"},
                                                 {16, "pub_Name"},
                                                 {17, "h_writer"},
                                                 {18, "h_id"},
                                                 {19, "h_input_date"},
                                                 {20, "h_type"},
                                                 {21, "type_name"},
                                                 {22, "UpState"},
                                                 {23, "IsSelect"},
                                                 {24, "kb_id"},
                                                 {25, "zz_id"},
                                                 {26, "h_banci"},
                                                 {27, "Pagecount"},
                                                 {28, "h_package_ammount"},
                                                 {29, "inside_id"},
                                                 {30, "h_amount"},
                                                 {33, "Last_Mod_Date"},
                                                 {35, "reject_deadline"},
                                                 {36, "Memo"},
                                                 {37, "lbook_id"},
                                                 {38, "f_id"},
                                                 {39, "f_DepartMent"}};
    for (const auto& [member, name] : names)
        f[member] = QString::fromUtf8(name);
    TBookType& t = *BookTypeFields;
    t[0] = QStringLiteral("h_type");
    t[1] = QStringLiteral("h_type");
    t[2] = QStringLiteral("type_name");
    t[3] = QStringLiteral("type_id");
}

bool TestBookBussiness::UpBookType() {
    // Counted before anything is read, so a run that finds no category counts too.
    ++UpBookTypeCalls;
    // Taken before the query, so that the mark passed on with the upload is not later than the
    // reading of the rows.
    const QString mark = QVDateTimeToStr(GetServerDate(), false);
    const QString since = GetParamValue(QStringLiteral("SEND_BOOK_TYPE"));
    // The start time is bound twice. The first copy is text and tests for "no limit"; the second
    // is null when the text is empty, because PostgreSQL cannot cast '' to a timestamp and does
    // not promise to skip the cast after a true left side of "or". A category without a type_id
    // gets an empty PCode and IsRoot '1'.
    auto types = DBAccess->OpenDataSet(
        QStringLiteral(
            "select coalesce(type_id, '') as PCode, h_type as Code, type_name as CodeName, "
            "case when type_id is null then '1' else '0' end as IsRoot, h_type as OrderNo from dz_type "
            "where (:since = '' or last_mod_date >= cast(:since2 as timestamp)) order by h_type"),
        TSqlParams{since, since.isEmpty() ? QVariant() : QVariant(since)});
    if (types->IsEmpty())
        return false;
    TUpArguRecord argu;
    // MainData is a plain pointer: types keeps the ownership and lives until DoUpBookType has
    // returned.
    argu.MainData = types.get();
    // These are the aliases of the select above, so a renamed alias must be changed here as well.
    argu.MainFields = QStringLiteral("PCode;Code;CodeName;IsRoot;OrderNo");
    return DoUpBookType(argu, mark);
}

// The period is half-open: a book changed exactly at AToTime is left out and is found by a next
// call that starts there, so adjoining periods neither repeat nor lose a book. Rows with a null
// last_mod_date match neither query.
void TestBookBussiness::DoStandBookISBN(std::unique_ptr<Dataset>& ARecordSet, const QString& AFromTime,
                                        const QString& AToTime) {
    if (AFromTime.isEmpty())
        ARecordSet = DBAccess->OpenDataSet(
            QStringLiteral(
                "select h_id, h_name, h_isbn from db_product where last_mod_date < :to order by h_id"),
            TSqlParams{AToTime});
    else
        ARecordSet = DBAccess->OpenDataSet(
            QStringLiteral("select h_id, h_name, h_isbn from db_product where "
                           "last_mod_date >= :from and last_mod_date < :to order by h_id"),
            TSqlParams{AFromTime, AToTime});
}

// RBook_ID and TempUniqueID are in the layout although the constructor above maps no member to
// them.
std::unique_ptr<Dataset> EmptyBookRows() {
    const char* const columns[] = {"h_id",
                                   "h_name",
                                   "H_ISBN",
                                   "h_output_price",
                                   "h_publish_date",
                                   "pub_Name",
                                   "h_writer",
                                   "h_type",
                                   "kb_id",
                                   "zz_id",
                                   "h_banci",
                                   "Pagecount",
                                   "h_package_ammount",
                                   "inside_id",
                                   "h_amount",
                                   "h_input_date",
                                   "RBook_ID",
                                   "Last_Mod_Date",
                                   "TempUniqueID"};
    std::vector<FieldDef> layout;
    for (const char* name : columns)
        layout.push_back({QString::fromUtf8(name), FieldType::String});
    return std::make_unique<Dataset>(layout);
}

bool TestBookBussiness::DoCheckBookTypeByLoadBook(const QString& ACode, const QString& APCode,
                                                  const QString& AName, const QString& APName) {
    // Stored in parameter order, so index 0 is ACode and index 3 is APName.
    CheckedBookTypes.push_back({ACode, APCode, AName, APName});
    return true;
}

} // namespace tessaro::test
