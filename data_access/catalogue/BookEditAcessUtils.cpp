/*
 * Sends book requests to the platform by method name, such as "combook.query", and hands the
 * parsed reply back as dataset rows, parallel name and code lists, or a plain true or false. The
 * helpers at the top carry the shared sequence of call, trace, parse and verdict. Book queries
 * need a dataset that already has its columns, so InitDSBookQuery opens an empty one, the queries
 * append to it, and GetBookIDStr later turns its marked rows into one id string. The chosen B2C
 * types take another path: they travel between a dataset and the parameter file, without a
 * platform call.
 */
#include "catalogue/BookEditAcessUtils.h"

#include "ComBookXMLInfo.h"
#include "CommonXMLInfo.h"
#include "Definition.h"
#include "MessageRows.h"
#include "base/AccessCallUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "settings/uFunctionUitls_Param.h"

namespace tessaro {

namespace {

// The routine name is passed twice: first in the place where the CreateLogInfo calls below put
// LogKey(routine), then as the routine itself.
void Trace(const QString& ARoutine, const QString& ATitle, const QString& AReply) {
    CreateLogInfoNoSql(ARoutine, ARoutine, ATitle, AReply);
}

// VERSION tells whether the book has its own cover; RESUME is the caption of the edit action.
void MarkBookRows(Dataset& ADataSet) {
    // Walks the whole dataset, not just the newly appended rows, so rows of earlier pages get both
    // fields written again. The dataset must have the fields IMAGE_URL, VERSION and RESUME.
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
        const QString url = ADataSet.FieldByName("IMAGE_URL").AsString();
        ADataSet.Edit();
        // The text is lower-cased before the test, so "img/Default.jpg" gives 0, as an empty
        // address does, while "img/12.jpg" gives 1. The word counts anywhere in the address, a
        // folder name included.
        ADataSet.FieldByName("VERSION").SetAsInteger(
            !url.isEmpty() && !url.toLower().contains(QStringLiteral("default")) ? 1 : 0);
        ADataSet.FieldByName("RESUME").SetAsString(QStringLiteral("编辑"));
        ADataSet.Post();
    }
    // The loop ends behind the last row. This puts the cursor on the first one, so callers get the
    // dataset at its start and not at the row that was current before the query.
    ADataSet.First();
}

// The confirming POSTs of the catalogue: trace after a successful call, true for "successful" "true".
bool ConfirmedPost(const QString& AMethod, const TRouterParams& AParams, const QString& ARoutine,
                   const QString& ATitle) {
    // False covers three outcomes that the caller cannot tell apart: the call failed, the reply
    // did not confirm success, or an exception was caught. The exception is the case this function
    // writes to the log itself.
    try {
        QString reply;
        if (!access::RouterPost(AMethod, AParams, reply))
            return false;
        // Traced before parsing, so the raw reply is on record even when the reply class raises an
        // exception on it.
        Trace(ARoutine, ATitle, reply);
        const TCommResponseInfo info(reply, ErrorClass<TCommResponseInfoErr>);
        return info.CheckSuccessful();
    } catch (const std::exception& e) {
        LogFailure(ARoutine, ATitle, e);
        return false;
    }
}

// Shared by the company's own category tree and the standard one, which differ in method name and
// parameters. The names and codes are filled in by the last call only, so a failed request leaves
// both lists as they were; the result is that of the list reader.
bool CatalogList(const QString& AMethod, const TRouterParams& AParams, const QString& ARoutine,
                 const QString& ATitle, QStringList& ANames, QStringList& ACodes) {
    try {
        QString reply;
        if (!access::RouterGet(AMethod, AParams, reply))
            return false;
        Trace(ARoutine, ATitle, reply);
        const TGetComBookCatalogInfo info(reply, ErrorClass<TGetComBookCatalogInfoErr>);
        return info.GetComBookCatalogLst(ANames, ACodes);
    } catch (const std::exception& e) {
        CreateErrorLogInfo(nullptr, ARoutine, ARoutine, ATitle, FailureText(e), true);
        return false;
    }
}

// A dictionary of the book codes: traced after a successful call, then read.
template <class TReply, class TErr, class Read>
void DictList(const QString& ADictName, const QString& ARoutine, const QString& ATitle, Read ARead) {
    // There is no try block here: an exception from the call or the reply class passes on to
    // whoever called DoGetComBookBinding or DoGetComBookFormat. A call that merely fails returns
    // early, and the caller's lists stay untouched.
    QString reply;
    // The dictionary name arrives as a finished "dictName=..." text, not as a TRouterParams list
    // like the other requests, so callers must pass the key together with the value.
    if (!access::RouterGet(QStringLiteral("dict.get"), ADictName, reply))
        return;
    Trace(ARoutine, ATitle, reply);
    const TReply info(reply, ErrorClass<TErr>);
    ARead(info);
}

// Makes a path in the parameter file usable whether or not it exists yet. Calls can be nested, as
// SaveHasSelectBookType does for "Temp" and the element below it, because the result is again a
// parent to search in.
QVXmlNode ChildOrNew(QVXmlNode AParent, QStringView AName) {
    QVXmlNode node = AParent.child(AName);
    return node ? node : AParent.appendChild(AName);
}

} // namespace

bool TBookEditAccessBase::DoGetComBookCatalog(const QString& APCatalogCode, const QString& ACompanyId,
                                              QStringList& ANames, QStringList& ACodes) const {
    return CatalogList(QStringLiteral("combook.catalog.get"),
                       TRouterParams{{"companyId", ACompanyId}, {"pcatalogCode", APCatalogCode}},
                       QStringLiteral("DoGetComBookCatalog"), QStringLiteral("获取商家图书分类信息"), ANames,
                       ACodes);
}

bool TBookEditAccessBase::DoQueryComBook(TBookQueryCondRecord& ACondition, Dataset& ADataSet) const {
    const QString routine = QStringLiteral("QueryComBook");
    const QString title = QStringLiteral("查询商家自己的图书");
    try {
        // Noted before the request because OrderBy is overwritten further down. The platform gets
        // the empty value on this call; the default key goes into the record afterwards, so a
        // following page asked for with the same record names its order explicitly.
        const bool noOrder = ACondition.OrderBy.isEmpty();
        const TRouterParams params{{"keyWord", ACondition.KeyWord},
                                   {"bookType", ACondition.BookType},
                                   {"bookName", ACondition.BookName},
                                   {"isbn", ACondition.Isbn},
                                   {"erpBookCode", ACondition.ErpBookCode},
                                   {"publishCompany", ACondition.PublishCompany},
                                   {"beginPublishDate", ACondition.BeginPublishDate},
                                   {"endPublishDate", ACondition.EndPublishDate},
                                   {"beginCreateTime", ACondition.BeginCreateTime},
                                   {"endCreateTime", ACondition.EndCreateTime},
                                   {"author", ACondition.Author},
                                   {"beginPrice", ACondition.BeginPrice},
                                   {"endPrice", ACondition.EndPrice},
                                   {"comCodeCatalog", ACondition.ComCodeCatalog},
                                   {"commendType", ACondition.CommendType},
                                   {"pageNo", ACondition.PageNo},
                                   {"pageSize", ACondition.PageSize},
                                   {"orderBy", ACondition.OrderBy}};
        QString reply;
        if (!access::RouterGet(QStringLiteral("combook.query"), params, reply))
            return false;
        CreateLogInfo(nullptr, LogKey(routine), routine, title, reply);
        const TQueryComBookInfo info(reply, ErrorClass<TQueryComBookInfoErr>);
        if (!info.IsSuccess())
            return false;
        // Set up only once the reply is known to be good, and held to the end of the block, so
        // that neither the appending of rows nor the walk in MarkBookRows moves the bound controls
        // row by row.
        const TControlsDisabledScope quiet(ADataSet);
        if (noOrder)
            ACondition.OrderBy = TQueryComBookInfo::GetDefaultOrderByStr();
        // From here the output is written: rows first, then the total, then the marks, which need
        // the rows to be present. The returns above leave both the dataset and the condition as
        // they were.
        info.GetComBookInfo(ADataSet);
        ACondition.TotalResult = info.GetTotalResult();
        MarkBookRows(ADataSet);
        return true;
    } catch (const std::exception& e) {
        LogFailure(routine, title, e);
        return false;
    }
}

// The last parameter has no name because the request is made with the book id alone. MarkBookRows
// runs here as well, so a book added to a filled dataset also causes the rows already there to be
// marked again and the cursor to go to the first row.
bool TBookEditAccessBase::DoGetComBookById(const QString& ABookId, Dataset& ADataSet, const QString&) const {
    const QString routine = QStringLiteral("DoGetComBookById");
    const QString title = QStringLiteral("根据图书ID获得商家图书信息");
    try {
        QString reply;
        if (!access::RouterGet(QStringLiteral("combook.get"), TRouterParams{{"bookId", ABookId}}, reply))
            return false;
        CreateLogInfo(nullptr, routine, routine, title, reply);
        const TGetComBookInfo info(reply, ErrorClass<TGetComBookInfoErr>);
        if (!info.IsSuccess())
            return false;
        info.GetComBookInfo(ADataSet);
        MarkBookRows(ADataSet);
        return true;
    } catch (const std::exception& e) {
        CreateErrorLogInfo(nullptr, QStringLiteral("DoGetComBookById"), QStringLiteral("GetComBook"), title,
                           FailureText(e), true);
        return false;
    }
}

bool TBookEditAccessBase::DoDeleteComBook(const QString& ABookIds) const {
    return ConfirmedPost(QStringLiteral("combook.delete"), TRouterParams{{"bookIds", ABookIds}},
                         QStringLiteral("DoDeleteComBook"), QStringLiteral("删除商家图书"));
}

bool TBookEditAccessBase::DoDownShelfComBook(const QString& ABookIds) const {
    return ConfirmedPost(QStringLiteral("combook.deshelf"), TRouterParams{{"bookIds", ABookIds}},
                         QStringLiteral("DoDownShelfComBook"), QStringLiteral("下架商家图书"));
}

bool TBookEditAccessBase::DoUpShelfComBook(const QString& ABookIds) const {
    // GetBookIDStr returns an empty string when no row is marked, and this stops such a request
    // before it is sent. The delete and down-shelf methods have no such test and pass the ids on
    // as they come.
    if (ABookIds.isEmpty())
        return false;
    QString reply;
    access::RouterPost(QStringLiteral("combook.shelf"), TRouterParams{{"bookIds", ABookIds}}, reply);
    Trace(QStringLiteral("DoUpShelfComBook"), QStringLiteral("上架商家图书"), reply);
    const TCommResponseInfo info(reply, ErrorClass<TCommResponseInfoErr>);
    // The verdict is IsSuccess, whereas ConfirmedPost asks CheckSuccessful. Moving this method
    // onto ConfirmedPost would therefore change which replies count as true.
    return info.IsSuccess();
}

bool TBookEditAccessBase::DoAddCommendType(const QString& ABookIds, const QString& ACommendTypes) const {
    return ConfirmedPost(QStringLiteral("commendbook.add"),
                         TRouterParams{{"bookIds", ABookIds}, {"commendTypes", ACommendTypes}},
                         QStringLiteral("DoAddCommendType"), QStringLiteral("保存商家图书推荐类型"));
}

bool TBookEditAccessBase::DoDeleteCommendType(const QString& ABookIds, const QString& ACommendType) const {
    // The parameter is "commendType" here but "commendTypes" in DoAddCommendType. Both spellings
    // go out as written, so the two parameter lists cannot be shared.
    return ConfirmedPost(QStringLiteral("commendbook.delete"),
                         TRouterParams{{"bookIds", ABookIds}, {"commendType", ACommendType}},
                         QStringLiteral("DoDeleteCommendType"), QStringLiteral("取消商家图书推荐类型"));
}

bool TBookEditAccessBase::SetCommentOrder(const QString& ACommendType, const QString& ABookIds,
                                          const QString& AMove) const {
    if (ABookIds.isEmpty() || AMove.isEmpty())
        return false;
    QString reply;
    // The outcome is kept instead of returning at once, so that the trace below is written for a
    // failed call too. The type code is trimmed on the way out; the ids and the move are sent
    // unchanged.
    const bool ok = access::RouterPost(
        QStringLiteral("commendbook.update"),
        TRouterParams{{"bookIds", ABookIds}, {"dealType", AMove}, {"commendType", ACommendType.trimmed()}},
        reply);
    Trace(QStringLiteral("SetCommentOrder"), QStringLiteral("设置商家推荐图书顺序"), reply);
    // An empty reply is turned away before the reply class sees it, and counts as failure just as
    // a failed call does.
    if (!ok || reply.isEmpty())
        return false;
    const TCommResponseInfo info(reply, ErrorClass<TXMLErrorMessage>);
    return info.IsSuccess();
}

// Takes titles first and codes second, the reverse of GetCommendType. Both are plain string lists,
// so swapped arguments compile without complaint. The two methods also differ in the request, a
// POST here and a GET there, although the method name is the same.
bool TBookEditAccessBase::DoGetCommendType(const QString& ASupplierId, QStringList& ATitles,
                                           QStringList& ACodes) const {
    const QString routine = QStringLiteral("DoGetCommendType");
    const QString title = QStringLiteral("\t获取商家图书推荐类型");
    try {
        QString reply;
        if (!access::RouterPost(QStringLiteral("commendbook.commendtype.get"),
                                TRouterParams{{"supplierId", ASupplierId}}, reply))
            return false;
        Trace(routine, title, reply);
        const TGetCommendTypeInfo info(reply, ErrorClass<TGetCommendTypeInfoErr>);
        // The list reader's outcome is not part of the result: a reply without types still gives
        // true, so callers should look at the lists to see whether anything came.
        info.GetCommendTypeLst(ATitles, ACodes);
        return true;
    } catch (const std::exception& e) {
        LogFailure(routine, title, e);
        return false;
    }
}

void TBookEditAccessBase::GetCommendType(QStringList& ACodes, QStringList& ATitles) const {
    QString reply;
    // The company comes from the login data, so the login has to be complete before this is
    // called. With no return value, a failed call shows itself only by lists that did not grow.
    const bool ok = access::RouterGet(QStringLiteral("commendbook.commendtype.get"),
                                      TRouterParams{{"supplierId", LogInInfo.companyId}}, reply);
    Trace(QStringLiteral("GetCommendType"), QStringLiteral("获取商家推荐类别"), reply);
    if (!ok || reply.isEmpty())
        return;
    const TGetCommentType info(reply, ErrorClass<TXMLErrorMessage>);
    info.GetCommendType(ACodes, ATitles);
}

void TBookEditAccessBase::DoGetComBookBinding(QStringList& ATitles, QStringList& ACodes) const {
    DictList<TGetComBookBindingInfo, TGetComBookBindingInfoErr>(
        QStringLiteral("dictName=book.zz"), QStringLiteral("DoGetComBookBinding"),
        QStringLiteral("获取商家图书装帧信息"),
        [&](const TGetComBookBindingInfo& info) { info.GetComBookBindingLst(ATitles, ACodes); });
}

void TBookEditAccessBase::DoGetComBookFormat(QStringList& ATitles, QStringList& ACodes) const {
    DictList<TGetComBookFormatInfo, TGetComBookFormatInfoErr>(
        QStringLiteral("dictName=book.kb"), QStringLiteral("DoGetComBookFormat"),
        QStringLiteral("获取商家图书开本信息"),
        [&](const TGetComBookFormatInfo& info) { info.GetComBookFormatLst(ATitles, ACodes); });
}

bool TBookEditAccessBase::DoQueryStandardBook(TBookSearchCond& ACondition, Dataset& ADataSet) const {
    const QString routine = QStringLiteral("DoQueryStandardBook");
    const QString title = QStringLiteral("查询标准库图书");
    try {
        // "keyword" and "CodeCatalog" are the spellings this method takes.
        const TRouterParams params{{"keyword", ACondition.KeyWord},
                                   {"bookName", ACondition.BookName},
                                   {"isbn", ACondition.Isbn},
                                   {"publishCompany", ACondition.PublishCompany},
                                   {"beginPublishDate", ACondition.BeginPublishDate},
                                   {"endPublishDate", ACondition.EndPublishDate},
                                   {"author", ACondition.Author},
                                   {"CodeCatalog", ACondition.CodeCatalog},
                                   {"pageNo", ACondition.PageNo},
                                   {"pageSize", ACondition.PageSize}};
        QString reply;
        if (!access::RouterGet(QStringLiteral("book.standard.query"), params, reply))
            return false;
        // The reply is logged before IsSuccess is asked, so an error reply is on record too. After
        // an error reply TotalCount keeps its former value and no row is added.
        CreateLogInfo(nullptr, LogKey(routine), routine, title, reply);
        const TQueryStandardBookInfo info(reply, ErrorClass<TQueryStandardBookInfoErr>);
        if (!info.IsSuccess())
            return false;
        info.GetStandardBookInfo(ADataSet);
        ACondition.TotalCount = info.GetTotalCount();
        return true;
    } catch (const std::exception& e) {
        LogFailure(routine, title, e);
        return false;
    }
}

bool TBookEditAccessBase::DoGetStandardCatalog(const QString& APCatalogCode, QStringList& ANames,
                                               QStringList& ACodes) const {
    return CatalogList(QStringLiteral("book.standard.catalog.get"),
                       TRouterParams{{"pcatalogCode", APCatalogCode}}, QStringLiteral("DoGetStandardCatalog"),
                       QStringLiteral("获取标准图书分类信息"), ANames, ACodes);
}

// Follows the same steps as CatalogList but fills a list of records instead of two string lists,
// which is why it does not go through that helper.
bool TBookEditAccessBase::DoGetB2CComBookCatelog(const QString& APCatalogId,
                                                 TB2CComBookCatelogList& AList) const {
    const QString routine = QStringLiteral("DoGetB2CComBookCatelog");
    const QString title = QStringLiteral("获取商家b2c图书分类信息");
    try {
        QString reply;
        if (!access::RouterGet(QStringLiteral("b2c.combook.catalog.get"),
                               TRouterParams{{"pcatalogId", APCatalogId}}, reply))
            return false;
        Trace(routine, title, reply);
        const TGetB2CComBookCatalogInfo info(reply, ErrorClass<TGetB2CComBookCatalogInfoErr>);
        return info.GetB2CComBookCatalog(AList);
    } catch (const std::exception& e) {
        CreateErrorLogInfo(nullptr, routine, routine, title, FailureText(e), true);
        return false;
    }
}

void TBookEditAccessBase::InitDSBookQuery(std::unique_ptr<Dataset>& ADataSet) const {
    // The condition is never true, so the query brings the columns of the table and no rows.
    // Whatever dataset the pointer held before is replaced.
    ADataSet = DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetT_BOOK() + " WHERE 1 = 0");
}

void TBookEditAccessBase::InitDSBookQuery(std::unique_ptr<Dataset>& ADataSet1,
                                          std::unique_ptr<Dataset>& ADataSet2) const {
    // The join serves to add the Memo column to the layout; with WHERE 1 = 0 no row of either
    // table comes back, so the join condition has no effect on the content.
    const QString sql = "SELECT a.*, t.Memo FROM " + DataTable->GetT_BOOK() + " a LEFT JOIN " +
                        DataTable->GetKX_Temp() + " t ON t.TempUniqueID = a.Book_id WHERE 1 = 0";
    // The statement is opened twice because each caller's dataset needs its own rows and cursor;
    // sharing one would let changes in the first show up in the second.
    ADataSet1 = DBAccess->OpenDataSetEx(sql);
    ADataSet2 = DBAccess->OpenDataSetEx(sql);
}

QString TBookEditAccessBase::GetBookIDStr(Dataset& ADataSet) const {
    // Read before the loop, which moves the cursor to the end. With rows 12 (marked), 123
    // (unmarked) and 7 (marked) and the cursor on 123, the result is "12,7" and the cursor returns
    // to 123. The ids follow the row order of the dataset.
    const QString current = ADataSet.IsEmpty() ? QString() : ADataSet.FieldByName("BOOK_ID").AsString();
    QStringList ids;
    {
        // The inner block keeps both the walk and the jump back hidden from bound controls, and
        // ends before the result is built.
        const TControlsDisabledScope quiet(ADataSet);
        for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next())
            if (ADataSet.FieldByName("IsLoadDown").AsBoolean())
                ids << ADataSet.FieldByName("BOOK_ID").AsString();
        // An exact match: a prefix match would stop on "123" when "12" was current.
        if (!ADataSet.IsEmpty())
            ADataSet.Locate("BOOK_ID", {current}, LocateOptions{false, false});
    }
    return ids.join(u',');
}

void TBookEditAccessBase::QueryB2CBookCatelogByIdRsp(const QString& AReply,
                                                     TB2CBookCatelogByIdList& AByBookId,
                                                     TB2CBookCatelogByIsbnList& AByIsbn) const {
    // Only reads a reply that the caller has already fetched. An exception is logged and goes no
    // further, and as nothing is returned, the caller cannot see from the call that reading
    // failed.
    try {
        const TGetB2CBookCatalogByIDInfo info(AReply, ErrorClass<TGetB2CBookCatalogByIDInfoErr>);
        info.GetB2CBookCatalogByID(AByBookId, AByIsbn);
    } catch (const std::exception& e) {
        CreateErrorLogInfo(nullptr, QStringLiteral("QueryB2CBookCatelogByIdRsp"),
                           QStringLiteral("DoQueryB2CBookCatelogById"),
                           QStringLiteral("根据b2c图书ID或isbn获取B2C图书的分类"), FailureText(e), true);
    }
}

void TBookEditAccessBase::GetSelectBookTypeLayout(TDataSetPtr& ADataSet) const {
    // The parameter file keeps the rows; the temporary table gives their column types.
    GetDataEx(ADataSet, DataTable->GetKX_Temp(), QStringLiteral("TempUniqueID, NetClient, ExpireTime"),
              TSqlFilter::NoRow());
}

void TBookEditAccessBase::GetHasSelectBookType(Dataset& ADataSet) const {
    QVXmlDocument doc;
    GetParam(doc, ParamFileName());
    // The path is tested once, at its end: a missing "Temp" is treated like a missing
    // "B2CSelectBookType", and the dataset stays as it is.
    const QVXmlNode types = doc.root().child(u"Temp").child(u"B2CSelectBookType");
    if (!types)
        return;
    for (const QVXmlNode& type : types.children(u"BookType")) {
        // The columns are borrowed ones: TempUniqueID holds the type id, NetClient its name and
        // ExpireTime the time of choice. SaveHasSelectBookType writes the same three pairs, so a
        // change to one method must be made in the other. Rows are added without clearing, so
        // loading twice gives each type twice.
        ADataSet.Append();
        ADataSet.FieldByName("TempUniqueID").SetAsString(type.attribute(u"TypeID"));
        ADataSet.FieldByName("NetClient").SetAsString(type.attribute(u"TypeName"));
        ADataSet.FieldByName("ExpireTime").SetAsString(type.attribute(u"SelectTime"));
        ADataSet.Post();
    }
}

void TBookEditAccessBase::SaveHasSelectBookType(Dataset& ADataSet) const {
    // Because of this return, removing the last row and saving does not clear the stored choice;
    // the earlier types are still there at the next load.
    if (ADataSet.IsEmpty())
        return;
    ModifyParam([&ADataSet](QVXmlDocument& doc) {
        QVXmlNode root = doc.root();
        if (!root)
            root = doc.createRoot(u"Config");
        QVXmlNode types = ChildOrNew(ChildOrNew(root, u"Temp"), u"B2CSelectBookType");
        // The old entries go first, so the file ends up with exactly the dataset's rows. Without
        // this step a type the user dropped would stay, and one kept would be stored a second
        // time.
        for (const QVXmlNode& old : types.children(u"BookType"))
            types.removeChild(old);
        for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next())
            types.appendChild(u"BookType")
                .setAttribute(u"TypeID", ADataSet.FieldByName("TempUniqueID").AsString())
                .setAttribute(u"TypeName", ADataSet.FieldByName("NetClient").AsString())
                .setAttribute(u"SelectTime", ADataSet.FieldByName("ExpireTime").AsString());
        ADataSet.First();
    });
}

// Empty until it is assigned, so nothing may call through it before that.
std::unique_ptr<TBookEditAccessBase> BookEditAccess;

} // namespace tessaro
