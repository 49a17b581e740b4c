/*
 * Runs the upload of allots, returns and orders against a simulated platform and a local database.
 * Builders such as Allots and SupplierDocuments make the header and line datasets, the upload
 * methods send one request per document, and the tests look at what went over the wire, which rows
 * left the datasets, and which marks, book mappings and partner joints are in the database. The
 * simulator must be given its reply before the upload starts. The last tests need no requests:
 * they check how marks and platform status replies become status values.
 */
#include "BusinessTestSupport.h"
#include "Fixtures.h"
#include "TestDocumentBusiness.h"
#include "XmlFrameTestSupport.h"
#include "platform/uReplyCheckUtils.h"

#include <QFile>
#include <atomic>
#include <iostream>
#include <stdexcept>
#include <thread>

namespace tessaro::test {
namespace {

using TValues = QList<QPair<QString, QVariant>>;

// Sets just the named columns and leaves the others as Append made them, so a row can be built
// from a partial list. The row counts once Post has run.
void AddRow(Dataset& AData, const TValues& AValues) {
    AData.Append();
    for (const auto& [name, value] : AValues)
        AData.FieldByName(name).SetValue(value);
    AData.Post();
}

/// One line of a book: the ERP columns the stand-ins name, filled from the book id.
TValues BookLine(const QString& AKeyColumn, const QString& ADocument, const QString& ABook, int ANo) {
    // The key column differs by kind of document: px_id, jh_id or bd_id. The remaining values are
    // fixed apart from those made from the book id, so book P1-1 has the platform id RP1-1 and the
    // number L-P1-1.
    return {{AKeyColumn, ADocument},
            {"h_id", ABook},
            {"h_name", QStringLiteral("书") + ABook},
            {"h_publish_date", "2020-05-01"},
            {"h_writer", QStringLiteral("作者")},
            {"type_name", "I24"},
            {"h_type", "I2"},
            {"pub_name", QStringLiteral("人民文学")},
            {"h_isbn", "9787020002207"},
            {"kb_id", "16"},
            {"zz_id", "1"},
            {"h_banci", "1"},
            {"h_pagenum", "320"},
            {"h_package", "40"},
            {"h_booknumber", "L-" + ABook},
            {"h_input_date", "2024-01-01 08:00:00"},
            {"RBOOK_ID", "R" + ABook},
            {"Ext_ISBN", ""},
            {"h_price", "35.5"},
            {"h_amount", "3"},
            {"h_discount", "0.65"},
            {"s_id", "S01"},
            {"sort_number", QString::number(ANo)}};
}

/// Documents of one kind with their lines, in the columns of the stand-ins.
struct TDocuments {
    // The datasets belong to this struct. Uploads work on references or raw pointers to them and
    // remove accepted rows, so the struct has to outlive the upload.
    std::unique_ptr<Dataset> main;
    std::unique_ptr<Dataset> detail;
};

/// Allots as (document id, platform client id, client name), each with two lines.
TDocuments Allots(const QList<QStringList>& ADocuments) {
    TDocuments d;
    d.main = DocumentLayout({"px_id", "IsSelect", "input_date", "C_DepartMent", "total_amount", "real_money",
                             "total_money", "IsClient", "Memo", "Code", "MarkFlag", "Order_ID", "RCOM_ID",
                             "RCompany_Name", "Consignment_style_name", "transport_number", "stock_date",
                             "train_pack", "PostScript"});
    // The key column is added to the line layout as well, because it is what ties a line to its
    // header.
    d.detail = DocumentLayout(BookColumns() + QStringList{"px_id"});
    for (const QStringList& doc : ADocuments) {
        AddRow(*d.main, {{"px_id", doc[0]},
                         {"IsSelect", true},
                         {"input_date", "2026-12-20 09:30:00"},
                         {"C_DepartMent", doc[2]},
                         {"IsClient", true},
                         {"RCOM_ID", doc[1]},
                         {"RCompany_Name", doc[2]},
                         {"Order_ID", ""},
                         {"Consignment_style_name", QStringLiteral("汽运")},
                         {"transport_number", "YD1"},
                         {"stock_date", "2026-12-21"},
                         {"train_pack", "2"},
                         {"PostScript", QStringLiteral("请查收")}});
        AddRow(*d.detail, BookLine("px_id", doc[0], doc[0] + "-1", 1));
        AddRow(*d.detail, BookLine("px_id", doc[0], doc[0] + "-2", 2));
    }
    // Appending leaves the cursor on the last document, so it is put back to the first.
    d.main->First();
    return d;
}

/// Returns or orders as (document id, platform supplier id, supplier name), each with two lines.
TDocuments SupplierDocuments(const QString& AKeyColumn, const QList<QStringList>& ADocuments,
                             const QString& AExtraKey = {}) {
    TDocuments d;
    QStringList columns{AKeyColumn,   "IsSelect",      "input_date", "f_department", "total_amount",
                        "real_money", "total_money",   "IsClient",   "Memo",         "MarkFlag",
                        "RCOM_ID",    "RCompany_Name", "memo2"};
    // The extra column gives a document a second id, M-J1 beside J1. Tests use it to see which of
    // the two ends up in the mark table.
    if (!AExtraKey.isEmpty())
        columns << AExtraKey;
    d.main = DocumentLayout(columns);
    d.detail = DocumentLayout(BookColumns() + QStringList{AKeyColumn});
    for (const QStringList& doc : ADocuments) {
        TValues values{
            {AKeyColumn, doc[0]},     {"IsSelect", true},       {"input_date", "2026-12-20 09:30:00"},
            {"f_department", doc[2]}, {"IsClient", true},       {"Memo", QStringLiteral("备注")},
            {"RCOM_ID", doc[1]},      {"RCompany_Name", doc[2]}};
        if (!AExtraKey.isEmpty())
            values.append({AExtraKey, "M-" + doc[0]});
        AddRow(*d.main, values);
        // An optional fourth entry replaces the id of the first book, so two documents can share
        // one. Without it, document J1 gets the books J1-1 and J1-2.
        AddRow(*d.detail, BookLine(AKeyColumn, doc[0], doc.value(3, doc[0] + "-1"), 1));
        AddRow(*d.detail, BookLine(AKeyColumn, doc[0], doc[0] + "-2", 2));
    }
    d.main->First();
    return d;
}

// The two channels answer in different forms: a router reply says successful="true" on its root, a
// reply of the URL pages says successful="1" on a head element.
const QString kAccepted = "<response successful=\"true\"/>";
const QString kUrlAccepted = "<message><head successful=\"1\" errorCode=\"\"/><body/></message>";

QString UrlAcceptedWithMappings(const QList<QPair<QString, QString>>& AMappings) {
    QString xml = "<message><head successful=\"1\" errorCode=\"\"/><body><bookMappings>";
    // The call of arg with both ids replaces the two markers in one pass, so a percent sign in the
    // first id cannot be taken for a marker.
    for (const auto& [erpBookId, bookId] : AMappings)
        xml += QStringLiteral("<bookMapping erpBookId=\"%1\" bookId=\"%2\"/>").arg(erpBookId, bookId);
    return xml + "</bookMappings></body></message>";
}

/// The record the order stand-in fills, over the given documents.
TUpArguRecord OrderRecord(const TDocuments& ADocuments) {
    // The record holds plain pointers into ADocuments, so the documents must stay alive for as
    // long as the record is used.
    TUpArguRecord record;
    record.MainData = ADocuments.main.get();
    record.DetailData = ADocuments.detail.get();
    record.MainFields = TestOrderBusiness::MainFieldList();
    record.DetailFields = TestOrderBusiness::DetailFieldList();
    record.MainKeyField = "bd_id";
    record.DetailKeyField = "bd_id";
    return record;
}

class DocumentUploadTest : public BusinessFixture {
protected:
    void SetUp() override {
        BusinessFixture::SetUp();
        if (IsSkipped())
            return;
        // Session id and user environment are global state. TearDown resets them so that they do
        // not leak into tests of other fixtures.
        ChangeSessionID("S-42");
        XMLVersion = "1";
        UserEnvir.ERPName = QStringLiteral("书店ERP");
        UserEnvir.ERPVersion = "8.0";
        UserEnvir.PluginName = "Tessaro";
        UserEnvir.PluginVersion = "2.1.0";
    }
    void TearDown() override {
        // The error log lives in the test database, so it has to be printed before the base
        // TearDown runs. It often names the cause that a failed check alone does not show.
        if (HasFailure()) {
            auto errors =
                DBAccess->OpenDataSet("SELECT MESSAGE FROM " + DataTable->GetT_Error_LOG(), TSqlParams{});
            for (errors->First(); !errors->Eof(); errors->Next())
                std::cerr << "error log: " << errors->Fields(0).AsString().toStdString() << "\n";
        }
        UserEnvir = TUserEnvir{};
        ChangeSessionID("");
        BusinessFixture::TearDown();
    }

    QString MarkOf(const QString& ATable, const QString& AKeyColumn, const QString& AKey) const {
        // The table and the column are joined into the statement because SQL parameters can stand
        // for values but not for names. The key is bound, so a key with a quote such as O'1 works.
        return LocalValue("SELECT MarkFlag FROM " + ATable + " WHERE " + AKeyColumn + " = :k", {AKey});
    }
    // The type tells the two sides of a partner apart. In these tests an allot upload removes
    // joints of type 2 and a return upload removes joints of type 1.
    void AddJoint(const QString& ARComId, int AType) const {
        DBAccess->ExcSql("INSERT INTO " + DataTable->GetT_COMPANY_MAPPING() +
                             " (RCOM_ID, LCOM_ID, COM_TYPE) VALUES (:r, :l, :t)",
                         {ARComId, "L" + ARComId, AType});
    }
    int Joints(const QString& ARComId, int AType) const {
        return Count(DataTable->GetT_COMPANY_MAPPING(), "RCOM_ID = :r AND COM_TYPE = :t", {ARComId, AType});
    }
    /// A document that differs is written into the test's own folder, which is then kept.
    void ExpectDocument(const QString& AActual, const QString& AFixture) {
        const QString expected = ExpectedDocument(AFixture);
        QString written;
        if (AActual != expected) {
            // The copy is named after the last part of the fixture path, so
            // upload/allot-request.xml is written as actual-allot-request.xml. Turning off
            // automatic removal keeps the folder after the test, and the failure message gives the
            // path.
            QFile out(home.filePath(QStringLiteral("actual-") + AFixture.section(u'/', -1)));
            if (out.open(QIODevice::WriteOnly) && out.write(AActual.toUtf8()) >= 0) {
                home.setAutoRemove(false);
                written = out.fileName();
            }
        }
        EXPECT_EQ(AActual.toStdString(), expected.toStdString())
            << "sent document: " << written.toStdString();
    }

    TestPXBusiness px;
    TestTHBusiness th;
    TestOrderBusiness order;
};

// ---- the loop, with allots

TEST_F(DocumentUploadTest, APartnerNoLongerMatchedIsAskedOnceAndItsJointRemoved) {
    sim.setRouterReply(
        "allot.upload",
        PlatformSimulator::errorDocument("isv.allot-upload-service-error:NOT_EXIST_FELLOW", "not a fellow"));
    auto docs = Allots({{"P1", "C1", QStringLiteral("甲书店")},
                        {"P2", "C1", QStringLiteral("甲书店")},
                        {"P3", "C1", QStringLiteral("甲书店")}});
    AddJoint("C1", 2);
    AddJoint("C1", 1);
    AddJoint("C2", 2);
    int dropped = -1;
    // P1 is sent and refused, after which P2 and P3 are skipped without a request because they
    // have the same partner. The count covers all three documents, while the partner id and name
    // are listed once. Skipped documents stay in the dataset and are not counted as dropped.
    EXPECT_FALSE(px.UpPxData(*docs.main, *docs.detail, dropped, "2", false, nullptr));
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(Calls("allot.upload").size(), 1u);
    const TUpTableRet ret = px.UpTableRet();
    EXPECT_EQ(ret.NoMatchRComIds, "C1");
    EXPECT_EQ(ret.NoMatchRComNames, QStringLiteral("甲书店"));
    EXPECT_EQ(ret.NoMatchCount, "3");
    // Only the joint of this partner with type 2 goes. The same partner with type 1 and the other
    // partner C2 have to survive.
    EXPECT_EQ(Joints("C1", 2), 0);
    EXPECT_EQ(Joints("C1", 1), 1);
    EXPECT_EQ(Joints("C2", 2), 1);
    EXPECT_EQ(docs.main->RecordCount(), 3);
    EXPECT_EQ(Count(DataTable->GetKX_PX()), 0);
}

TEST_F(DocumentUploadTest, OnlyTheAcceptedDocumentLeavesTheDatasetsWithItsMark) {
    // C1 is accepted along with a book mapping, while C2 is refused for a reason that has nothing
    // to do with the partner. That refusal keeps P2 in the datasets but must not add C2 to the
    // unmatched partners.
    sim.setRouterResponder("allot.upload", [](const TRecordedRequest& r) {
        return r.value("message").contains("clientId=\"C1\"")
                   ? QString(
                         "<response successful=\"true\"><body><bookMappings><bookMapping erpBookId=\"P1-1\" "
                         "bookId=\"B1\"/></bookMappings></body></response>")
                   : PlatformSimulator::errorDocument("isv.allot-upload-service-error:STOCK", "no stock");
    });
    auto docs = Allots({{"P1", "C1", "A"}, {"P2", "C2", "B"}});
    int dropped = -1;
    EXPECT_TRUE(px.UpPxData(*docs.main, *docs.detail, dropped, "2", false, nullptr));
    EXPECT_EQ(Calls("allot.upload").size(), 2u);
    EXPECT_EQ(ColumnValues(*docs.main, "px_id"), QStringList({"P2"}));
    EXPECT_EQ(ColumnValues(*docs.detail, "px_id"), QStringList({"P2", "P2"}));
    EXPECT_EQ(MarkOf(DataTable->GetKX_PX(), "px_id", "P1"), "2");
    EXPECT_EQ(Count(DataTable->GetKX_PX(), "px_id = 'P2'"), 0);
    const TUpTableRet ret = px.UpTableRet();
    EXPECT_EQ(ret.NoMatchRComIds, "");
    EXPECT_EQ(ret.NoMatchCount, "0");
    // The allot's mappings carry no partner and the flag 4.
    EXPECT_EQ(LocalValue("SELECT RBOOK_ID FROM " + DataTable->GetKX_BOOK_MAPPING() +
                         " WHERE LBOOK_ID = 'P1-1' AND COALESCE(Company_ID, '') = '' AND Flag = '4'"),
              "B1");

    // A second run drops the document marked meanwhile and sends nothing for it.
    auto again = Allots({{"P1", "C1", "A"}});
    // P1 now has its mark in the database, so the run takes it out before sending. This is what
    // dropped counts: the request total stays at 2 and the result is false because nothing was
    // uploaded.
    EXPECT_FALSE(px.UpPxData(*again.main, *again.detail, dropped, "2", false, nullptr));
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(Calls("allot.upload").size(), 2u);
}

TEST_F(DocumentUploadTest, AnEmptyDatasetSendsNothingAndResetsTheResult) {
    // Fills the result with old values first, so the checks below prove that an upload clears them
    // even when there is nothing to send.
    px.SetUpTableRetValue("C9", "old", "4", 1);
    auto docs = Allots({});
    int dropped = -1;
    EXPECT_FALSE(px.UpPxData(*docs.main, *docs.detail, dropped, "2", false, nullptr));
    EXPECT_EQ(sim.requestCount(), 0);
    const TUpTableRet ret = px.UpTableRet();
    EXPECT_EQ(ret.NoMatchRComIds, "");
    EXPECT_EQ(ret.NoMatchRComNames, "");
    EXPECT_EQ(ret.NoMatchCount, "0");
}

class ThrowingPXBusiness : public TestPXBusiness {
public:
    // Fails in the step that handles the reply, after the request was answered, so the exception
    // passes through the upload loop.
    bool DoUpPxData(Dataset&, Dataset&, const QString&, bool, QString&, TADOConnection*) override {
        throw std::runtime_error("hook failed");
    }
};

TEST_F(DocumentUploadTest, TheCallersFilterComesBackOnEveryPath) {
    const auto selected = [](const Dataset& row) { return row.FieldByName("IsSelect").AsBoolean(); };
    const struct {
        const char* what;
        std::optional<TFault> fault;
        bool throws;
    } cases[] = {{"exception", std::nullopt, true},
                 {"http 500", TFault::Http500, false},
                 {"reset", TFault::ConnectionReset, false}};
    ThrowingPXBusiness throwing;
    sim.setRouterReply("allot.upload", kAccepted);
    for (const auto& c : cases) {
        // The cursor moves to F2 and unselects it before the filter is switched on, so the
        // caller's view holds F1 and F3. The upload has to leave that same view behind, with the
        // line dataset unfiltered and all six lines present.
        auto docs = Allots({{"F1", "C1", "A"}, {"F2", "C1", "A"}, {"F3", "C2", "B"}});
        docs.main->First();
        docs.main->Next();
        docs.main->Edit();
        docs.main->FieldByName("IsSelect").SetAsBoolean(false);
        docs.main->Post();
        docs.main->SetFilter(selected);
        docs.main->SetFiltered(true);
        if (c.fault)
            sim.injectFault(*c.fault, 1000, "allot.upload"); // outlasts any retry of the transport
        int dropped = 0;
        if (c.throws)
            EXPECT_THROW(throwing.UpPxData(*docs.main, *docs.detail, dropped, "2", false, nullptr),
                         std::exception);
        else
            EXPECT_FALSE(px.UpPxData(*docs.main, *docs.detail, dropped, "2", false, nullptr)) << c.what;
        EXPECT_TRUE(docs.main->Filtered()) << c.what;
        EXPECT_EQ(ColumnValues(*docs.main, "px_id"), QStringList({"F1", "F3"})) << c.what;
        EXPECT_FALSE(docs.detail->Filtered()) << c.what;
        EXPECT_EQ(docs.detail->RecordCount(), 6) << c.what;
    }
    // The loop below would pass without checking anything if no request had been recorded, so that
    // is ruled out first.
    EXPECT_FALSE(Calls("allot.upload").empty());
    for (const TRecordedRequest& r : Calls("allot.upload"))
        EXPECT_FALSE(r.value("message").contains("erpAllotNo=\"F2\"")); // the unselected document stays home
    EXPECT_EQ(Count(DataTable->GetKX_PX()), 0);
}

TEST_F(DocumentUploadTest, AKeyWithAQuoteSelectsOnlyItsDocument) {
    sim.setRouterReply("allot.upload", kAccepted);
    // One key is the start of the other and contains a quote. A badly quoted key in a filter or
    // statement would fail or catch the wrong lines, while here both documents are sent and marked
    // separately.
    auto docs = Allots({{"O'1", "C1", "A"}, {"O", "C1", "A"}});
    int dropped = 0;
    EXPECT_TRUE(px.UpPxData(*docs.main, *docs.detail, dropped, "2", false, nullptr));
    EXPECT_EQ(Calls("allot.upload").size(), 2u);
    EXPECT_EQ(MarkOf(DataTable->GetKX_PX(), "px_id", "O'1"), "2");
    EXPECT_EQ(MarkOf(DataTable->GetKX_PX(), "px_id", "O"), "2");
    EXPECT_TRUE(docs.main->IsEmpty());
}

TEST_F(DocumentUploadTest, BeforeUpFiresPerAllotOnlyForCallTypeOne) {
    sim.setRouterReply("allot.upload", kAccepted);
    int fired = 0;
    px.OnBeforeUp = [&](void* sender) {
        EXPECT_EQ(sender, nullptr);
        ++fired;
    };
    auto docs = Allots({{"B1", "C1", "A"}, {"B2", "C2", "B"}});
    int dropped = 0;
    // The first run passes call type 1 and true, the second call type 2 and false. The event fires
    // once per document in the first run, so the counter reaches 2 and then stays there.
    EXPECT_TRUE(px.UpPxData(*docs.main, *docs.detail, dropped, "1", true, nullptr));
    EXPECT_EQ(fired, 2);
    auto more = Allots({{"B3", "C1", "A"}, {"B4", "C2", "B"}});
    EXPECT_TRUE(px.UpPxData(*more.main, *more.detail, dropped, "2", false, nullptr));
    EXPECT_EQ(fired, 2);
}

TEST_F(DocumentUploadTest, AMarkThatCannotBeWrittenKeepsTheRowsAndStopsTheRun) {
    sim.setRouterResponder("allot.upload", [this](const TRecordedRequest&) {
        // Renaming the table from inside the reply places the failure between the platform's
        // acceptance and the writing of the mark.
        Direct("ALTER TABLE zcd34.kx_px RENAME TO kx_px_gone");
        return kAccepted;
    });
    auto docs = Allots({{"M1", "C1", "A"}, {"M2", "C2", "B"}});
    int dropped = 0;
    EXPECT_THROW(px.UpPxData(*docs.main, *docs.detail, dropped, "2", false, nullptr), std::exception);
    // The table must get its name back before the checks, since the last one counts its rows.
    Direct("ALTER TABLE zcd34.kx_px_gone RENAME TO kx_px");
    // M2 was never sent: the run stops at the first mark that cannot be written. M1 keeps its rows
    // although the platform accepted it, and the log entry naming M1 records that.
    EXPECT_EQ(Calls("allot.upload").size(), 1u);
    EXPECT_EQ(ColumnValues(*docs.main, "px_id"), QStringList({"M1", "M2"}));
    EXPECT_EQ(docs.detail->RecordCount(), 4);
    EXPECT_FALSE(docs.main->Filtered());
    EXPECT_EQ(Count(DataTable->GetT_Error_LOG(), "MESSAGE LIKE :m", {"%M1%"}), 1);
    EXPECT_EQ(Count(DataTable->GetKX_PX()), 0);
}

TEST_F(DocumentUploadTest, ARunThatFailsLaterStillDropsTheJointsAndReportsThePartnersFoundGone) {
    sim.setRouterResponder("allot.upload", [this](const TRecordedRequest& r) {
        if (r.value("message").contains("clientId=\"C1\""))
            return PlatformSimulator::errorDocument("isv.allot-upload-service-error:NOT_EXIST_FELLOW",
                                                    "not a fellow");
        Direct("ALTER TABLE zcd34.kx_px RENAME TO kx_px_gone");
        return kAccepted;
    });
    AddJoint("C1", 2);
    AddJoint("C2", 2);
    // G1 finds partner C1 gone, G2 is accepted but cannot be marked, and the exception ends the
    // run before G3. The unmatched count is therefore 1 although G3 has the same partner, and the
    // name reported is the one from G1.
    auto docs = Allots({{"G1", "C1", QStringLiteral("甲书店")}, {"G2", "C2", "B"}, {"G3", "C1", "A"}});
    int dropped = 0;
    EXPECT_THROW(px.UpPxData(*docs.main, *docs.detail, dropped, "2", false, nullptr), std::exception);
    Direct("ALTER TABLE zcd34.kx_px_gone RENAME TO kx_px");
    EXPECT_EQ(Joints("C1", 2), 0);
    EXPECT_EQ(Joints("C2", 2), 1);
    const TUpTableRet ret = px.UpTableRet();
    EXPECT_EQ(ret.NoMatchRComIds, "C1");
    EXPECT_EQ(ret.NoMatchRComNames, QStringLiteral("甲书店"));
    EXPECT_EQ(ret.NoMatchCount, "1");
    EXPECT_EQ(ColumnValues(*docs.main, "px_id"), QStringList({"G1", "G2", "G3"}));
}

TEST_F(DocumentUploadTest, TwoThreadsUploadingTheSameAllotsSendEachOnce) {
    sim.setRouterReply("allot.upload", kAccepted);
    std::atomic<int> uploaded{0}, dropped{0};
    const auto run = [&] {
        // The threads have datasets of their own and share the business object and the database.
        // Whichever comes second finds all three documents marked, drops them and returns false,
        // which gives 3 requests, one success and 3 dropped in total.
        auto docs = Allots({{"T1", "C1", "A"}, {"T2", "C2", "B"}, {"T3", "C3", "C"}});
        int count = 0;
        if (px.UpPxData(*docs.main, *docs.detail, count, "2", false, nullptr))
            ++uploaded;
        dropped += count;
    };
    std::thread first(run), second(run);
    first.join();
    second.join();
    EXPECT_EQ(Calls("allot.upload").size(), 3u);
    EXPECT_EQ(uploaded.load(), 1);
    EXPECT_EQ(dropped.load(), 3);
    EXPECT_EQ(Count(DataTable->GetKX_PX(), "MarkFlag = 2"), 3);
}

// ---- the requests as sent

TEST_F(DocumentUploadTest, TheAllotRequest) {
    sim.setRouterReply("allot.upload", kAccepted);
    auto docs = Allots({{"PX0001", "C9", QStringLiteral("新华书店")}});
    int dropped = 0;
    EXPECT_TRUE(px.UpPxData(*docs.main, *docs.detail, dropped, "2", false, nullptr));
    const auto sent = Calls("allot.upload");
    ASSERT_EQ(sent.size(), 1u);
    // Checks that the simulator found nothing wrong with the request before its message is
    // compared with the expected document.
    EXPECT_TRUE(sent[0].Problem.isEmpty()) << sent[0].Problem.toStdString();
    EXPECT_TRUE(sent[0].has("message"));
    ExpectDocument(sent[0].value("message"), "upload/allot-request.xml");
}

TEST_F(DocumentUploadTest, TheReturnRequest) {
    sim.setUrlReply("/sendReject.html", kUrlAccepted);
    auto docs = SupplierDocuments("jh_id", {{"JH0001", "F9", QStringLiteral("人民文学出版社")}});
    int dropped = 0;
    EXPECT_TRUE(th.UpTHData(*docs.main, *docs.detail, dropped, "2", false, nullptr));
    const auto sent = Calls("/sendReject.html");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].HttpMethod, "POST");
    // Compares the raw query, so the order of the parameters and their encoding are fixed too, not
    // just their values.
    EXPECT_EQ(sent[0].RawQuery, "userName=u&password=d1g3st&sessionId=S7&compress=1&callType=2");
    ExpectDocument(sent[0].Message, "upload/reject-request.xml");
}

TEST_F(DocumentUploadTest, TheOrderRequestWithABlankCallType) {
    sim.setUrlReply("/sendOrder.html", kUrlAccepted);
    auto docs = SupplierDocuments("bd_id", {{"BD0001", "F9", QStringLiteral("人民文学出版社")}});
    TUpArguRecord record = OrderRecord(docs);
    // A blank call type counts as not given. UpData replaces it with 1 and writes that back into
    // the record, so the caller sees the value that was sent.
    record.CallTypeValue = " ";
    record.OrderTypeValue = "1";
    EXPECT_EQ(order.UpData(record), kUrlAccepted);
    EXPECT_EQ(record.CallTypeValue, "1");
    const auto sent = Calls("/sendOrder.html");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].RawQuery, "userName=u&password=d1g3st&sessionId=S7&compress=1&callType=1&orderType=1");
    ExpectDocument(sent[0].Message, "upload/order-request.xml");
}

TEST_F(DocumentUploadTest, QueryValuesOfTheRecordArePercentEncoded) {
    sim.setUrlReply("/sendOrder.html", kUrlAccepted);
    auto docs = SupplierDocuments("bd_id", {{"BD1", "F9", "S"}});
    TUpArguRecord record = OrderRecord(docs);
    // Without encoding, the ampersand would end the value after 2 and add a parameter x. The
    // simulator decodes the query, so the full text has to come back and x must be absent.
    record.CallTypeValue = "2&x=1";
    record.OrderTypeValue = "1 2";
    order.UpData(record);
    EXPECT_EQ(sim.lastRequest().value("callType"), "2&x=1");
    EXPECT_FALSE(sim.lastRequest().has("x"));
    EXPECT_EQ(sim.lastRequest().value("orderType"), "1 2");
}

TEST_F(DocumentUploadTest, EmptyOrdersAndRefusedRequests) {
    auto none = SupplierDocuments("bd_id", {});
    TUpArguRecord record;
    record.MainData = none.main.get();
    record.DetailData = none.detail.get();
    // With no documents the three families answer differently without sending anything: orders
    // return "0", returns and allots an empty text. Callers that compare the result depend on
    // this.
    EXPECT_EQ(order.UpData(record), "0");
    EXPECT_EQ(th.UpData(record), "");
    EXPECT_EQ(px.UpData(record), "");
    EXPECT_EQ(sim.requestCount(), 0);

    sim.injectFault(TFault::Http500, 1, "/sendOrder.html");
    auto docs = SupplierDocuments("bd_id", {{"BD1", "F9", "S"}});
    int dropped = 0;
    // A failed request is an ordinary false, not an exception. The order stays in the dataset and
    // gets no mark, so it can be uploaded again.
    EXPECT_FALSE(order.UpOrderData(*docs.main, *docs.detail, dropped, "2", false, nullptr));
    EXPECT_EQ(docs.main->RecordCount(), 1);
    EXPECT_EQ(Count(DataTable->GetKX_Order()), 0);
}

// ---- returns and orders: marks, mappings with partners, refusals

TEST_F(DocumentUploadTest, ReturnMarksComeFromTheFirstColumnAndMappingsCarryTheSupplier) {
    sim.setUrlReply("/sendReject.html", UrlAcceptedWithMappings({{"J2-2", "B-2"}}));
    (*th.UpMainFields)[TUpTHMain::DocumentId] = "mark_no";
    // With the first configured column set to mark_no, returns are marked under M-J1 and M-J2
    // instead of J1 and J2. The total of two rows shows that the original keys were not written as
    // well.
    auto docs = SupplierDocuments("jh_id", {{"J1", "F1", "S1"}, {"J2", "F2", "S2"}}, "mark_no");
    int dropped = 0;
    EXPECT_TRUE(th.UpTHData(*docs.main, *docs.detail, dropped, "2", false, nullptr));
    EXPECT_TRUE(docs.main->IsEmpty());
    EXPECT_TRUE(docs.detail->IsEmpty());
    EXPECT_EQ(MarkOf(DataTable->GetKX_JH(), "jh_id", "M-J1"), "2");
    EXPECT_EQ(MarkOf(DataTable->GetKX_JH(), "jh_id", "M-J2"), "2");
    EXPECT_EQ(Count(DataTable->GetKX_JH()), 2);
    // Each reply's mapping goes with the supplier of its own document; J1's lines do not hold the book.
    const QString mapping = DataTable->GetKX_BOOK_MAPPING();
    EXPECT_EQ(Count(mapping, "LBOOK_ID = 'J2-2' AND Company_ID = 'F2' AND Flag = '5'"), 1);
    EXPECT_EQ(Count(mapping, "LBOOK_ID = 'J2-2' AND COALESCE(Company_ID, '') = ''"), 1);
}

TEST_F(DocumentUploadTest, ABookOnLinesOfTwoSuppliersIsMappedWithTheFirst) {
    auto docs = SupplierDocuments("jh_id", {{"J1", "F1", "S1", "SHARED"}, {"J2", "F2", "S2", "SHARED"}});
    QString reply = UrlAcceptedWithMappings({{"SHARED", "B-S"}, {"J2-2", "B-2"}});
    // Naming the base class in the call switches off virtual dispatch, so its own version runs
    // with the reply built above. That one reply covers both documents, and both get marked and
    // removed.
    EXPECT_TRUE(th.TTHBusinessBase::DoUpTHData(*docs.main, *docs.detail, "2", false, reply, nullptr));
    const QString mapping = DataTable->GetKX_BOOK_MAPPING();
    // SHARED is on the lines of J1 from F1 and J2 from F2. The first supplier found keeps it and
    // no second row is added, while J2-2 still goes with F2.
    EXPECT_EQ(LocalValue("SELECT Company_ID FROM " + mapping + " WHERE LBOOK_ID = 'SHARED'"), "F1");
    EXPECT_EQ(Count(mapping, "LBOOK_ID = 'SHARED'"), 1);
    EXPECT_EQ(LocalValue("SELECT Company_ID FROM " + mapping + " WHERE LBOOK_ID = 'J2-2'"), "F2");
    EXPECT_EQ(Count(DataTable->GetKX_JH()), 2);
    EXPECT_TRUE(docs.main->IsEmpty());

    // A refused reply keeps the books where they are.
    auto kept = SupplierDocuments("jh_id", {{"J3", "F1", "S1"}});
    QString refused = "<message><head successful=\"0\" errorCode=\"990\"/></message>";
    EXPECT_FALSE(th.TTHBusinessBase::DoUpTHData(*kept.main, *kept.detail, "2", false, refused, nullptr));
    EXPECT_EQ(kept.main->RecordCount(), 1);
    EXPECT_EQ(Count(DataTable->GetKX_JH()), 2);
}

// Unlike returns, orders ignore the configured first column for their marks: the key stored is O1
// from bd_id and not M-O1 from mark_no.
TEST_F(DocumentUploadTest, OrderMarksComeFromTheKeyColumn) {
    sim.setUrlReply("/sendOrder.html", kUrlAccepted);
    (*order.UpMainFields)[TUpOrderMain::DocumentId] = "mark_no";
    auto docs = SupplierDocuments("bd_id", {{"O1", "F1", "S1"}}, "mark_no");
    int dropped = 0;
    EXPECT_TRUE(order.UpOrderData(*docs.main, *docs.detail, dropped, "2", false, nullptr));
    EXPECT_EQ(MarkOf(DataTable->GetKX_Order(), "Order_ID", "O1"), "2");
    EXPECT_EQ(Count(DataTable->GetKX_Order()), 1);
}

TEST_F(DocumentUploadTest, ARefusalWithCode990SkipsTheSuppliersNextReturn) {
    sim.setUrlResponder("/sendReject.html", [](const TRecordedRequest& r) {
        return r.Message.contains("supplierId=\"F1\"")
                   ? QString("<message><head successful=\"0\" errorCode=\"990\"/></message>")
                   : kUrlAccepted;
    });
    AddJoint("F1", 1);
    AddJoint("F1", 2);
    auto docs = SupplierDocuments("jh_id", {{"J1", "F1", QStringLiteral("甲社")},
                                            {"J2", "F2", QStringLiteral("乙社")},
                                            {"J3", "F1", QStringLiteral("甲社")}});
    int dropped = 0;
    EXPECT_TRUE(th.UpTHData(*docs.main, *docs.detail, dropped, "2", false, nullptr));
    // J1 is refused, J2 is accepted and J3 is skipped because it has the supplier of J1, so three
    // documents make two requests. The unmatched count is 2, as the skipped return is included.
    EXPECT_EQ(Calls("/sendReject.html").size(), 2u);
    EXPECT_EQ(ColumnValues(*docs.main, "jh_id"), QStringList({"J1", "J3"}));
    const TUpTableRet ret = th.UpTableRet();
    EXPECT_EQ(ret.NoMatchRComIds, "F1");
    EXPECT_EQ(ret.NoMatchRComNames, QStringLiteral("甲社"));
    EXPECT_EQ(ret.NoMatchCount, "2");
    EXPECT_EQ(Joints("F1", 1), 0);
    EXPECT_EQ(Joints("F1", 2), 1);
}

TEST_F(DocumentUploadTest, PlatformErrorsAreShownOnlyWhenTheCallerAsks) {
    sim.setUrlReply("/sendReject.html", "<message><head successful=\"0\" errorCode=\"999\"/></message>");
    QStringList shown;
    // The handler is global and the one set below refers to the local list, so the old one has to
    // be back before this test returns.
    const TShowMessageEvent saved = OnShowMessageEvent;
    OnShowMessageEvent = [&](const QString& text) { shown << text; };
    for (const bool show : {false, true}) {
        auto docs = SupplierDocuments("jh_id", {{"E1", "F1", "S"}});
        int dropped = 0;
        EXPECT_FALSE(th.UpTHData(*docs.main, *docs.detail, dropped, "1", show, nullptr));
        EXPECT_EQ(docs.main->RecordCount(), 1);
    }
    OnShowMessageEvent = saved;
    // The same error occurs in both rounds but gives a single message, from the round that passes
    // true.
    EXPECT_EQ(shown, QStringList({QStringLiteral("未知异常")}));
}

// ---- status of sent documents

TEST(UploadStatusTest, StatusFollowsTheMark) {
    // The old statuses of 5 and 7 make it visible which rows are written. A null mark, 0 and 1
    // give status 0, mark 2 gives 1 and mark 4 gives 11, while mark 3 leaves the 7 alone. The id
    // list collects just D3, the row with mark 2.
    auto rows =
        MakeRows({"px_id", "MarkFlag:int", "Status:int"},
                 {{"D0", {}, 5}, {"D1", 0, 5}, {"D2", 1, 5}, {"D3", 2, 5}, {"D4", 3, 7}, {"D5", 4, 5}});
    TestPXBusiness px;
    QString ids;
    px.SetStatus(*rows, "px_id", ids);
    EXPECT_EQ(ColumnValues(*rows, "Status"), QStringList({"0", "0", "0", "1", "7", "11"}));
    EXPECT_EQ(ids, "D3");
}

TEST(UploadStatusTest, PlatformStatesOfEachFamily) {
    TestPXBusiness px;
    TestTHBusiness th;
    TestOrderBusiness order;
    const struct {
        TUPTableBase* family;
        QString reply;
        QStringList ids;
        QStringList states;
    } cases[] = {
        {&px, readFixture("allot-status.xml"), {"A1", "A2", "A9"}, {"1", "3", "x"}},
        // The sent-return list reads the containers under the root, which this fixture leaves empty.
        {&th, readFixture("reject-status.xml"), {"R1", "R2"}, {"x", "x"}},
        {&th,
         "<r><rejects rejectId=\"R1\" status=\"2\"/><rejects rejectId=\"R2\" status=\"\"/></r>",
         {"R1", "R2", "R9"},
         {"2", "x", "x"}},
        {&order, readFixture("sent-order-status.xml"), {"SO1", "SO2", "inner"}, {"1", "3", "x"}},
    };
    for (const auto& c : cases) {
        auto rows = MakeRows({"id", "status"}, {});
        // The status starts as "x", so a row whose id is missing from the reply, or whose status
        // there is blank, can be recognised by keeping it. In the inline return reply this happens
        // to R9 and R2.
        for (const QString& id : c.ids)
            rows->AppendRecord({id, "x"});
        const QString& reply = c.reply;
        // UpdateStatus is reached through the base of each family, so the shared pointer has to be
        // cast back before the call.
        if (auto* p = dynamic_cast<TPXBusinessBase*>(c.family))
            p->UpdateStatus(reply, "id", *rows);
        else if (auto* t = dynamic_cast<TTHBusinessBase*>(c.family))
            t->UpdateStatus(reply, "id", *rows);
        else
            dynamic_cast<TOrderCorvell*>(c.family)->UpdateStatus(reply, "id", *rows);
        EXPECT_EQ(ColumnValues(*rows, "status"), c.states) << c.reply.toStdString();

        auto untouched = MakeRows({"id", "status"}, {{c.ids[0], "x"}});
        // An empty reply has to leave the status as it is in all three families, so a request that
        // brought nothing back does not wipe known states.
        px.UpdateStatus("", "id", *untouched);
        th.UpdateStatus("", "id", *untouched);
        order.UpdateStatus("", "id", *untouched);
        EXPECT_EQ(ColumnValues(*untouched, "status"), QStringList({"x"}));
    }
}

} // namespace
} // namespace tessaro::test
