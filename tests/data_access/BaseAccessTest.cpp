/*
 * Exercises TBaseAccess against a local database and a simulated platform. Cases store rows
 * through InsertData or plain SQL, prepare the simulator's replies where a download or upload is
 * involved, call one or more access methods, and read the tables or the recorded requests back.
 * They cover partner matching and downloads, the logo upload, edits of documents and lines,
 * maintenance of settings and logs, and reads from the ERP tables. Replies and faults must be set
 * before the access call, as that call sends its requests at once.
 */
#include "Fixtures.h"
#include "LocalDBFixture.h"
#include "MessageRows.h"
#include "PlatformFixture.h"
#include "base/BaseAccessUtils.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/uFunctionUitls_Purview.h"
#include "text/uFunctionUitls_Files.h"

#include <QTemporaryDir>

namespace tessaro::test {
namespace {

// Stored as numbers, Supplier is 1 and Client is 2, which is how they appear in the expected texts
// below.
constexpr TPartnerKind Supplier = TPartnerKind::Supplier;
constexpr TPartnerKind Client = TPartnerKind::Client;

// Keeps the object under test, the simulated platform and the two partner table names that the
// helpers use.
class BaseAccessTest : public LocalDBFixture {
protected:
    void SetUp() override {
        LocalDBFixture::SetUp();
        // Without a database the base SetUp skips, and then neither the platform nor the table
        // names are set.
        if (IsSkipped())
            return;
        platform = std::make_unique<PlatformFixture>();
        companies = DataTable->GetT_COMPANY();
        mappings = DataTable->GetT_COMPANY_MAPPING();
    }
    void TearDown() override {
        platform.reset();
        // Clears the purview that StateFlagsAreReadForThePartnersTheUserMaySee publishes; it is
        // shared state and would otherwise narrow the reads of later cases.
        PublishPurview(std::nullopt);
        LocalDBFixture::TearDown();
    }

    // The default name "old" lets a case see whether a download replaced the row or left it alone.
    void addCompany(const QString& id, TPartnerKind kind, const QString& name = "old") const {
        access.InsertData(companies, {"COMPANY_ID", "COMPANY_NAME", "Company_Type"},
                          {id, name, static_cast<int>(kind)});
    }
    // RCOM_ID takes the platform's partner id and LCOM_ID the local one; the kind is part of the
    // match, since the same id may exist as client and as supplier.
    void addMapping(const QString& platformId, const QString& localId, TPartnerKind kind) const {
        access.InsertData(mappings, {"RCOM_ID", "LCOM_ID", "COM_TYPE"},
                          {platformId, localId, static_cast<int>(kind)});
    }
    // A new platform per case: the old console unbinds the slots before the new one binds them.
    PlatformFixture& renewPlatform() {
        // A plain assignment would not do: it builds the new fixture first and destroys the old
        // one afterwards, which is the wrong order.
        platform.reset();
        platform = std::make_unique<PlatformFixture>();
        return *platform;
    }
    void clearPartners() const {
        Direct(("DELETE FROM " + companies + "; DELETE FROM " + mappings).toStdString());
    }
    // "id:name:type" of every stored company, by id.
    QStringList storedCompanies() const {
        std::unique_ptr<Dataset> rows;
        access.GetData(rows, companies, {});
        // Sorted in the dataset, so the expected lists do not depend on the order in which the
        // database returns the rows.
        rows->Sort("COMPANY_ID");
        QStringList out;
        for (rows->First(); !rows->Eof(); rows->Next())
            out << rows->FieldByName("COMPANY_ID").AsString() + ':' +
                       rows->FieldByName("COMPANY_NAME").AsString() + ':' +
                       rows->FieldByName("Company_Type").AsString();
        return out;
    }

    TBaseAccess access;
    // A pointer, so that renewPlatform can destroy and rebuild it within one case and TearDown can
    // end it before the database.
    std::unique_ptr<PlatformFixture> platform;
    QString companies;
    QString mappings;
};

// The count is the number of stored companies without a mapping of their own kind, not companies
// minus mapping rows. With S1 mapped twice plus S2 and S3, four rows cover three companies and 2
// remain, where a subtraction of rows would give 1. In the last case, eight rows against five
// companies would even give -3.
TEST_F(BaseAccessTest, UnmatchedPartnersCountDistinctCompaniesAndNeverGoNegative) {
    struct Case {
        const char* name;
        QStringList mapped; // supplier mappings by platform id
        int expected;
    };
    const std::vector<Case> cases = {
        {"three of five mapped", {"S1", "S2", "S3"}, 2},
        {"every one mapped", {"S1", "S2", "S3", "S4", "S5"}, 0},
        {"a company mapped twice hides no other", {"S1", "S1", "S2", "S3"}, 2},
        {"more mappings than companies", {"S1", "S1", "S2", "S2", "S3", "S4", "S5", "X9"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so each starts from empty partner tables.
        clearPartners();
        for (int i = 1; i <= 5; ++i)
            addCompany(QStringLiteral("S%1").arg(i), Supplier);
        addCompany("C1", Client);
        addMapping("S4", "L0", Client); // a client mapping does not match a supplier
        for (const QString& id : c.mapped)
            addMapping(id, "L" + id, Supplier);
        EXPECT_EQ(access.GetNoMatchClientOrFactoryCount(Supplier), c.expected);
    }
    // C1 has no mapping. The client mapping stored for S4 does not count for it, since there is no
    // client S4.
    EXPECT_EQ(access.GetNoMatchClientOrFactoryCount(Client), 1);
}

// The comparison turns true when a mapping of the asked kind has no stored company of that kind.
// Two clients with their two mappings give false. S1 mapped as a client gives true, because S1 is
// stored only as a supplier. For suppliers it stays false, as an unmapped company alone is no
// reason.
TEST_F(BaseAccessTest, TheCompareHoldsOnceAMappingPointsToACompanyNotStored) {
    addCompany("C1", Client);
    addCompany("C2", Client);
    addCompany("S1", Supplier);
    addMapping("C1", "L1", Client);
    addMapping("C2", "L2", Client);
    EXPECT_FALSE(access.CompareNoMatchClientOrFactoryCount(Client));
    addMapping("S1", "L3", Client); // stored, but as a supplier
    EXPECT_TRUE(access.CompareNoMatchClientOrFactoryCount(Client));
    EXPECT_FALSE(access.CompareNoMatchClientOrFactoryCount(Supplier));
}

TEST_F(BaseAccessTest, AStartRowIsKeptOncePerPartnerAndType) {
    // The blanks around the id are dropped before the lookup, so the second call finds this row
    // and adds none.
    access.CreateContextParamByMatch(Client, " L7 ", nullptr);
    access.CreateContextParamByMatch(Client, "L7", nullptr);
    access.CreateContextParamByMatch(Supplier, "L7",
                                     nullptr); // the same id as a supplier is a row of its own
    std::unique_ptr<Dataset> rows;
    access.GetData(rows, DataTable->GetKX_CONTEXT_PARAM(), TSqlFilter::Equal("Param_Name", "L7"));
    rows->Sort("Flag");
    ASSERT_EQ(rows->RecordCount(), 2);
    // The start value is the beginning of the current day, as text with the time included.
    const QString today = GetTodayDate() + " 00:00:00";
    // Sorting by Flag puts the supplier row with 1 before the client row with 2, and the loop
    // reads from the first row on.
    for (const int flag : {1, 2}) {
        EXPECT_EQ(rows->FieldByName("Flag").AsInteger(), flag);
        EXPECT_EQ(rows->FieldByName("Param_Value").AsString(), today);
        rows->Next();
    }
}

// P1 comes back with its new name, GONE is missing from the reply and disappears, and S1 stays
// because it is of the other kind.
TEST_F(BaseAccessTest, TheCompanyDownloadReplacesTheCompaniesOfItsType) {
    addCompany("P1", Client);
    addCompany("GONE", Client);
    addCompany("S1", Supplier);
    platform->sim.setUrlReply("/company.html", readFixture("company-list.xml"));
    EXPECT_TRUE(access.LoadFactoryORClientDataInfo(Client, nullptr));
    EXPECT_EQ(storedCompanies(),
              (QStringList{"P1:新华书店:2", "P2:O'Neil Books:2", "P3:书香图书:2", "S1:old:1"}));
    std::unique_ptr<Dataset> p1;
    access.GetData(p1, companies, TSqlFilter::Equal("COMPANY_ID", "P1"));
    EXPECT_EQ(p1->FieldByName("QQ").AsString(), "10001");
    EXPECT_EQ(p1->FieldByName("TEL_CODE").AsString(), "010-1234");
    EXPECT_EQ(p1->FieldByName("CITY").AsString(), "海淀");

    const TRecordedRequest request = platform->sim.lastRequest();
    EXPECT_EQ(request.Path, "/company.html");
    // The kind asked for travels as its number, 2 for clients.
    EXPECT_EQ(request.value("fellowType"), "2");
    EXPECT_EQ(request.value("userName"), "trader");
}

// Written as literals, these would reach SQL Server without N'' and turn into '?'; bound they cannot.
TEST_F(BaseAccessTest, TheCompanyDownloadBindsThePlatformsTexts) {
    // Mixes an apostrophe, accented Latin, Korean, a character beyond 16 bits and Chinese, so that
    // both quoting and encoding are put to the test.
    const QString name = QStringLiteral("Nguyễn's 한국 📚 书店");
    const QString address = QStringLiteral("Đường 1, O'Hara's ★");
    // The reply travels in GBK, so what GBK lacks comes as character references.
    const auto referenced = [](const QString& AText) {
        QString out;
        // Goes by whole code points, so 📚 becomes the single reference &#x1f4da; and not two
        // halves of a surrogate pair. ASCII, including the apostrophe, is passed through as it is.
        for (const char32_t c : AText.toUcs4())
            out += c < 0x80 ? QString(QChar(c)) : QStringLiteral("&#x%1;").arg(c, 0, 16);
        return out;
    };
    platform->sim.setUrlReply(
        "/company.html",
        "<message><head successful=\"1\"/><body><companys><company companyid=\"P7\" "
        "companyname=\"" +
            referenced(name) + "\" address=\"" + referenced(address) + "\" linkman=\"" + referenced("Ло") +
            "\" telephone=\"\" qq=\"\" province=\"\" city=\"\"/></companys></body></message>");
    // Every statement that writes a company, as the server received it.
    Direct("CREATE TABLE public.company_writes (query text)");
    // current_query() returns the statement text as the client sent it. Bound values are not part
    // of that text, whereas literals would be.
    Direct("CREATE FUNCTION public.note_write() RETURNS trigger LANGUAGE plpgsql AS "
           "$$ BEGIN INSERT INTO public.company_writes VALUES (current_query()); RETURN NEW; END $$");
    Direct(("CREATE TRIGGER note_write BEFORE INSERT OR UPDATE ON " + companies +
            " FOR EACH ROW EXECUTE FUNCTION public.note_write()")
               .toStdString());
    EXPECT_TRUE(access.LoadFactoryORClientDataInfo(Client, nullptr));
    // The trigger has to go before its function, as PostgreSQL refuses to drop a function that a
    // trigger still uses.
    Direct(("DROP TRIGGER note_write ON " + companies).toStdString());

    std::unique_ptr<Dataset> stored;
    access.GetData(stored, companies, TSqlFilter::Equal("COMPANY_ID", "P7"));
    ASSERT_EQ(stored->RecordCount(), 1);
    EXPECT_EQ(stored->FieldByName("COMPANY_NAME").AsString(), name);
    EXPECT_EQ(stored->FieldByName("COMPANY_ADDR").AsString(), address);
    EXPECT_EQ(stored->FieldByName("LINKMAN").AsString(), "Ло");
    std::unique_ptr<Dataset> writes = DBAccess->OpenDataSet("SELECT query FROM public.company_writes");
    // Without a recorded statement the loop below would check nothing and still pass.
    ASSERT_FALSE(writes->IsEmpty());
    for (writes->First(); !writes->Eof(); writes->Next()) {
        const QString query = writes->Fields(0).AsString();
        // Both fragments are plain ASCII parts of the name and the address, so they would show up
        // in a literal even if its other characters had been altered.
        EXPECT_FALSE(query.contains("Nguy") || query.contains("Hara")) << query.toStdString();
    }
    Direct("DROP TABLE public.company_writes; DROP FUNCTION public.note_write()");
}

// The old rows may only be deleted once a usable list has arrived. Each case gives a different
// reason why there is none, and the method must return false without touching either kind.
TEST_F(BaseAccessTest, AFailedOrEmptyDownloadLeavesTheStoredCompanies) {
    struct Case {
        const char* name;
        std::function<void(PlatformSimulator&)> arrange;
    };
    const std::vector<Case> cases = {
        {"empty list",
         [](PlatformSimulator& sim) {
             sim.setUrlReply("/company.html",
                             "<message><head successful=\"1\"/><body><companys/></body></message>");
         }},
        {"rejected reply",
         [](PlatformSimulator& sim) {
             // The reply does contain a company, so the outcome depends on the head saying
             // successful="0" and not on an empty list.
             sim.setUrlReply("/company.html",
                             "<message><head successful=\"0\" errorCode=\"9\"/><body><companys>"
                             "<company companyid=\"P9\"/></companys></body></message>");
         }},
        {"HTTP 500 on every attempt",
         [](PlatformSimulator& sim) {
             // A valid list lies behind the fault, so a request that got through would change the
             // table and be noticed.
             sim.setUrlReply("/company.html", readFixture("company-list.xml"));
             // Ten faults, so that repeated attempts fail like the first one.
             sim.injectFault(TFault::Http500, 10, "/company.html");
         }},
    };
    addCompany("P1", Client);
    addCompany("S1", Supplier);
    const QStringList before = storedCompanies();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new simulator per case keeps the replies and faults of the previous one from carrying
        // over.
        PlatformFixture& fresh = renewPlatform();
        c.arrange(fresh.sim);
        EXPECT_FALSE(access.LoadFactoryORClientDataInfo(Client, nullptr));
        EXPECT_EQ(storedCompanies(), before);
    }
}

// Deleting the old companies and inserting the new ones must share a transaction. When the server
// session ends between the two, PostgreSQL rolls the delete back and the old list is there again.
TEST_F(BaseAccessTest, ASessionKilledMidReplacementLeavesTheOldRows) {
    addCompany("P1", Client);
    addCompany("OLD", Client);
    const QStringList before = storedCompanies();
    platform->sim.setUrlReply("/company.html", readFixture("company-list.xml"));
    // The first insert after the delete ends the server session that runs the replacement.
    Direct("CREATE FUNCTION public.kill_writer() RETURNS trigger LANGUAGE plpgsql AS "
           "$$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$");
    // Set only after the two companies were stored, since any insert from here on ends its
    // session.
    Direct(("CREATE TRIGGER kill_writer BEFORE INSERT ON " + companies +
            " FOR EACH ROW EXECUTE FUNCTION public.kill_writer()")
               .toStdString());
    EXPECT_THROW(access.LoadFactoryORClientDataInfo(Client, nullptr), std::exception);
    Direct(("DROP TRIGGER kill_writer ON " + companies).toStdString());
    EXPECT_EQ(storedCompanies(), before);
}

// A picture is checked for size and content before anything is sent. It then takes two platform
// calls: one uploads the image, the second registers the returned image id as the company's logo.
TEST_F(BaseAccessTest, TheLogoIsSentUpToTwoMebibytesAndRegistered) {
    QTemporaryDir dir;
    // Writes a file of exactly the given size: the head bytes first, zeros for the rest. Only the
    // head tells what kind of picture it is.
    const auto picture = [&](const char* name, qint64 size, const QByteArray& head) {
        QByteArray bytes = head;
        bytes.append(QByteArray(size - head.size(), '\0'));
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The limit itself is still accepted and one byte more is not, so these two files pin the
    // boundary from both sides.
    const QString exact = picture("exact.png", TBaseAccess::MaxLogoSize, png);
    const QString over = picture("over.png", TBaseAccess::MaxLogoSize + 1, png);
    const QString jpeg = picture("small.jpg", 64, QByteArray("\xFF\xD8\xFF\xE0", 4));
    // Has the extension of a picture but not its first bytes, so it must be refused for its
    // content.
    const QString text = picture("notes.png", 64, "just text");

    // The id is needed for the second call, the address is what UpLogGo returns.
    const QString uploaded = "<imageUploadResponse imageId=\"IMG9\" url=\"http://img.example/9.png\"/>";
    struct Case {
        const char* name;
        QString path;
        QString uploadReply;
        QString result;
        QStringList messages;
        QStringList methods;
    };
    // The methods column shows how far each case gets: none for files refused locally or a
    // cancelled choice, only the upload when the platform rejects it, both calls on success.
    // Cancelling shows no message, unlike the failures.
    const std::vector<Case> cases = {
        {"exactly 2 MiB",
         exact,
         uploaded,
         "http://img.example/9.png",
         {},
         {"image.upload", "company.logo.update"}},
        {"a JPEG", jpeg, uploaded, "http://img.example/9.png", {}, {"image.upload", "company.logo.update"}},
        {"one byte more", over, uploaded, "", {"图片超过限定大小，不能超过2M！"}, {}},
        {"not a picture", text, uploaded, "", {"图片上传失败。"}, {}},
        {"cancelled", "", uploaded, "", {}, {}},
        {"upload refused",
         jpeg,
         PlatformSimulator::errorDocument("isv.invalid", "bad"),
         "",
         {"图片上传失败。"},
         {"image.upload"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformFixture& fresh = renewPlatform();
        QStringList messages;
        OnShowMessageEvent = [&](const QString& t) { messages << t; };
        fresh.sim.setRouterReply("image.upload", c.uploadReply);
        fresh.sim.setRouterReply("company.logo.update", "<response successful=\"true\"/>");
        QString filter;
        // Takes the place of the file dialog. It records the filter it is offered and returns the
        // path of the case; an empty path means the user cancelled.
        access.OnChooseFile = [&](const QString& f) {
            filter = f;
            return c.path;
        };
        EXPECT_EQ(access.UpLogGo(), c.result);
        EXPECT_EQ(filter, "png|*.png|jpg|*.jpg");
        EXPECT_EQ(messages, c.messages);
        QStringList methods;
        for (const TRecordedRequest& r : fresh.sim.requests()) {
            methods << r.RouterMethod;
            EXPECT_EQ(r.Problem, "")
                << r.RouterMethod.toStdString(); // the signature holds with "image" left out
        }
        EXPECT_EQ(methods, c.methods);
        // Only the successful cases have two requests, and only there can the contents of both be
        // compared.
        if (c.methods.size() == 2) {
            QFile file(c.path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // The whole file is sent as Base64, and the second request refers to it by the id from
            // the first reply.
            EXPECT_EQ(fresh.sim.requests()[0].value("image"), MemoryToBase64(file.readAll()));
            EXPECT_EQ(fresh.sim.requests()[1].value("logoImageId"), "IMG9");
        }
    }
}

// Both conditions must hold for a line to be deleted. I2 is in the same document but has another
// book, I3 has the same book in another document, and both stay.
TEST_F(BaseAccessTest, ChosenLinesOfAKindAreDeletedAndItsLayoutOpensEmpty) {
    const QString items = DataTable->GetKX_RECEIVE_REJECT_ITEM();
    for (const auto& [reject, item, book] : std::vector<std::tuple<QString, QString, QString>>{
             {"R1", "I1", "B1"}, {"R1", "I2", "B2"}, {"R2", "I3", "B1"}})
        access.InsertData(items, {"REJECT_ID", "ITEM_ID", "BOOK_ID"}, {reject, item, book});
    access.DelItemDataByFlag(TReceiveKind::Reject,
                             TSqlFilter::In("REJECT_ID", QStringList{"R1"}) &&
                                 TSqlFilter::In("Book_ID", QStringList{"B1"}),
                             nullptr);
    std::unique_ptr<Dataset> left;
    access.GetData(left, items, {});
    EXPECT_EQ(left->RecordCount(), 2);

    std::unique_ptr<Dataset> layout;
    // Returns the columns of the kind's line table without rows, so a caller gets an empty dataset
    // with the right fields.
    access.GetDataByFlag(layout, TReceiveKind::Allot, nullptr);
    EXPECT_EQ(layout->RecordCount(), 0);
    EXPECT_GE(layout->FieldIndex("ALLOT_ITEM_ID"), 0);
}

// The workbench writes a header's totals and match flag and a line's book only while the document is new.
TEST_F(BaseAccessTest, WorkbenchEditsReachOnlyTheNewDocumentsOfTheirKind) {
    // The three kinds differ only in their tables and key columns, so one list drives the same
    // steps for all of them.
    const struct {
        TReceiveKind kind;
        QString headers, lines, key, itemKey;
    } kinds[] = {
        {TReceiveKind::Order, DataTable->GetKX_RECEIVE_ORDER(), DataTable->GetKX_RECEIVE_ORDER_ITEM(),
         "ORDER_ID", "ITEM_ID"},
        {TReceiveKind::Allot, DataTable->GetKX_RECEIVE_ALLOT(), DataTable->GetKX_RECEIVE_ALLOT_ITEM(),
         "ALLOT_ID", "ALLOT_ITEM_ID"},
        {TReceiveKind::Reject, DataTable->GetKX_RECEIVE_REJECT(), DataTable->GetKX_RECEIVE_REJECT_ITEM(),
         "REJECT_ID", "ITEM_ID"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.key.toStdString());
        // D1 has no state at all, which counts as new; D2 has state 2 and must not be changed.
        access.InsertData(k.headers, {k.key, "State", "IsBook"}, {"D1", QVariant(), 1});
        access.InsertData(k.headers, {k.key, "State", "IsBook"}, {"D2", 2, 1});
        // Both lines have the item id "1", so an update that ignored the document key would hit
        // the wrong one too.
        for (const char* doc : {"D1", "D2"})
            access.InsertData(k.lines, {k.key, k.itemKey, "IsProblem", "BOOK_ID"}, {doc, "1", 2, "old"});
        // A line id of another document must not be touched.
        access.InsertData(k.lines, {k.key, k.itemKey, "IsProblem", "BOOK_ID", "DetailState"},
                          {"D3", "1", 2, "old", 2});
        for (const char* doc : {"D1", "D2"}) {
            access.SaveHeaderTotals(k.kind, doc, 12.5, 3.25);
            access.SetHeaderBooksMatched(k.kind, doc);
        }
        // A NULL state is read as 0, while a document that does not exist gives no value, so the
        // two can be told apart.
        EXPECT_EQ(access.HeaderState(k.kind, "D1"), 0);
        EXPECT_EQ(access.HeaderState(k.kind, "D2"), 2);
        EXPECT_EQ(access.HeaderState(k.kind, "D9"), std::nullopt);
        TDataSetPtr headers;
        access.GetData(headers, k.headers, {});
        headers->Sort(k.key);
        QStringList seen;
        // Shows NULL as "-", because a total that was never written must not look like a total of
        // 0.
        const auto number = [&](const char* AField) {
            const Field& f = headers->FieldByName(AField);
            return f.IsNull() ? QString("-") : QString::number(f.AsFloat());
        };
        for (headers->First(); !headers->Eof(); headers->Next())
            seen << number("TOTAL_MY") + '/' + number("TOTAL_SY") + '/' +
                        QString::number(headers->FieldByName("IsBook").AsInteger());
        // D1 received both totals and its IsBook went from 1 to 0; D2 kept its NULL totals and its
        // 1.
        EXPECT_EQ(seen, QStringList({"12.5/3.25/0", "-/-/1"}));

        TDataSetPtr lines;
        // D1 and D3 are edited and saved, D2 is not even loaded.
        access.GetData(lines, k.lines, TSqlFilter::In(k.key, QStringList{"D1", "D3"}));
        lines->Sort(k.key);
        for (lines->First(); !lines->Eof(); lines->Next()) {
            EditRow(*lines, [&] {
                lines->FieldByName("IsProblem").SetAsInteger(1);
                lines->FieldByName("BOOK_ID").SetAsString("B7");
                lines->FieldByName("BOOK_NAME").SetAsString("书");
                lines->FieldByName("PRICE").SetAsFloat(9.5);
            });
            // Called for the line of D3 as well, whose DetailState of 2 has to stop the write
            // although the dataset holds the new values.
            access.SaveLineBook(k.kind, *lines);
        }
        access.GetData(lines, k.lines, {});
        lines->Sort(k.key);
        seen.clear();
        for (lines->First(); !lines->Eof(); lines->Next())
            seen << lines->FieldByName(k.key).AsString() + ':' + lines->FieldByName("BOOK_ID").AsString() +
                        '/' + QString::number(lines->FieldByName("IsProblem").AsInteger());
        // Only D1 changed. D3 was held back by its line state, and D2 shows that saving line "1"
        // of another document did not reach it.
        EXPECT_EQ(seen, QStringList({"D1:B7/1", "D2:old/2", "D3:old/2"}));
    }
}

TEST_F(BaseAccessTest, AMatchedBookIsStoredInItsLineOnlyAndTheDocumentMarkedDone) {
    const QString orders = DataTable->GetKX_RECEIVE_ORDER();
    const QString items = DataTable->GetKX_RECEIVE_ORDER_ITEM();
    access.InsertData(orders, {"ORDER_ID", "IsBook"}, {"O1", 1});
    access.InsertData(orders, {"ORDER_ID", "IsBook"}, {"O2", 1});
    for (const auto& [order, item] :
         std::vector<std::pair<QString, QString>>{{"O1", "1"}, {"O1", "2"}, {"O2", "1"}})
        access.InsertData(items, {"ORDER_ID", "ITEM_ID", "IsProblem"}, {order, item, 2});
    // The filter names one line by both keys, and the quote in the book id shows that the value
    // arrives as text and does not end a literal.
    access.StoreLineBook(TReceiveKind::Order,
                         TSqlFilter::Equal("ORDER_ID", "O1") && TSqlFilter::Equal("ITEM_ID", "2"),
                         TSqlAssignments().Set("BOOK_ID", "B'7").Set("IsProblem", 1));
    // Without assignments there is nothing to write, so the call has to pass quietly and leave the
    // line of O2 as it was.
    access.StoreLineBook(TReceiveKind::Order, TSqlFilter::Equal("ORDER_ID", "O2"), TSqlAssignments());
    // An empty filter would address every line in the table, so it is refused with an exception
    // before anything is written.
    EXPECT_THROW(access.StoreLineBook(TReceiveKind::Order, {}, TSqlAssignments().Set("IsProblem", 1)),
                 std::invalid_argument);
    // The blanks around the id are ignored, so O1 is found and its IsBook falls to 0 while O2
    // keeps 1.
    access.SetDocumentBooksDone(TReceiveKind::Order, "ORDER_ID", " O1 ");
    std::unique_ptr<Dataset> lines;
    access.GetData(lines, items, {});
    lines->Sort("ORDER_ID;ITEM_ID");
    QStringList stored;
    for (lines->First(); !lines->Eof(); lines->Next())
        stored << lines->FieldByName("BOOK_ID").AsString() + ':' + lines->FieldByName("IsProblem").AsString();
    // Sorted by order and item: only O1/2 has the book and IsProblem 1, its neighbours still have
    // no book and 2.
    EXPECT_EQ(stored, (QStringList{":2", "B'7:1", ":2"}));
    std::unique_ptr<Dataset> documents;
    access.GetData(documents, orders, {});
    documents->Sort("ORDER_ID");
    EXPECT_EQ(documents->FieldByName("IsBook").AsInteger(), 0);
    documents->Next();
    EXPECT_EQ(documents->FieldByName("IsBook").AsInteger(), 1);
}

// Several lines usually share a document, so the ids are reduced to distinct ones before the
// documents are read.
TEST_F(BaseAccessTest, TheDocumentsOfLinesAreReadOnceEachInTheirLayout) {
    const QString allots = DataTable->GetKX_RECEIVE_ALLOT();
    for (const char* id : {"A1", "A2", "A3"})
        access.InsertData(allots, {"ALLOT_ID", "State"}, {id, 0});
    Dataset lines;
    lines.AddField("ALLOT_ID", FieldType::String, 20);
    // "A1" and " a1 " count as the same id once blanks and case are ignored, the empty id is
    // passed over, and O'1 has no document. That leaves A1 and A3; A2 is stored but no line refers
    // to it.
    for (const char* id : {"A1", " a1 ", "A3", "", "O'1"})
        lines.AppendRecord({id});
    std::unique_ptr<Dataset> documents;
    access.GetDocumentsOfLines(documents, TReceiveKind::Allot, lines);
    ASSERT_TRUE(documents);
    documents->Sort("ALLOT_ID");
    QStringList ids;
    for (documents->First(); !documents->Eof(); documents->Next())
        ids << documents->FieldByName("ALLOT_ID").AsString();
    EXPECT_EQ(ids, (QStringList{"A1", "A3"}));

    // The variable still holds the two documents from before. With no lines it must be replaced by
    // an empty dataset that still has its columns, so callers can use the fields without a special
    // case.
    lines.EmptyDataSet();
    access.GetDocumentsOfLines(documents, TReceiveKind::Allot, lines);
    ASSERT_TRUE(documents);
    EXPECT_TRUE(documents->IsEmpty());
    EXPECT_GE(documents->FieldIndex("State"), 0);
}

TEST_F(BaseAccessTest, TheMaintenanceCommandsClearOnlyTheirRowAndTheLogSearchMatchesTheTextAsItStands) {
    // The seeded high-water row of the name and one more of another flag: both are cleared.
    Direct(
        "INSERT INTO zcd34.KX_CONTEXT_PARAM (PARAM_NAME, PARAM_VALUE, Flag) VALUES ('RECEIVE_PurView_HW', "
        "'x', 99), "
        "('Other', 'y', 99); INSERT INTO zcd34.KX_OtherSet (SetName, SetValue, Flag) VALUES ('UpSaleData', "
        "'2024', 2), ('KeepMe', '9', 2); INSERT INTO zcd34.KX_UpdateInfo (UpdateName, UpdateValue) "
        "VALUES ('A', 1), ('C', 1)");
    // Clearing empties the value and keeps the row, so the name is still listed below with nothing
    // after the equals sign.
    access.ClearContextParam("RECEIVE_PurView_HW");
    access.ClearOtherSetValue("UpSaleData");
    // Joins the first two columns of each row as "name=value" and sorts the texts, since the reads
    // themselves ask for no order.
    const auto values = [&](const QString& ATable, const QString& AColumns, const TSqlFilter& AFilter = {}) {
        std::unique_ptr<Dataset> rows;
        access.GetDataEx(rows, ATable, AColumns, AFilter);
        QStringList out;
        for (rows->First(); !rows->Eof(); rows->Next())
            out << rows->Fields(0).AsString() + '=' + rows->Fields(1).AsString();
        out.sort();
        return out;
    };
    EXPECT_EQ(values(DataTable->GetKX_CONTEXT_PARAM(), "PARAM_NAME, PARAM_VALUE",
                     TSqlFilter::In("PARAM_NAME", QStringList{"RECEIVE_PurView_HW", "Other"})),
              (QStringList{"Other=y", "RECEIVE_PurView_HW=", "RECEIVE_PurView_HW="}));
    EXPECT_EQ(values(DataTable->GetKX_OtherSet(), "SetName, SetValue",
                     TSqlFilter::In("SetName", QStringList{"UpSaleData", "KeepMe"})),
              (QStringList{"KeepMe=9", "UpSaleData="}));
    // Asks for three names of which only A and C are stored, so B is left out of the result.
    QStringList done = access.DoneUpdateNames({"A", "B", "C"});
    done.sort();
    EXPECT_EQ(done, (QStringList{"A", "C"}));

    Direct("INSERT INTO zcd34.T_MSG_LOG (LOG_ID, MessageTitle, CREATE_TIME, MESSAGE) VALUES "
           "('1', '100%', '2026-01-01 08:00', 'a'), ('2', '1000', '2026-01-02 08:00', 'b'), "
           "('3', 'x_y', '2026-01-03 08:00', 'c'), ('4', 'xzy', '2026-01-04 08:00', 'd')");
    // Percent sign and underscore are wildcards of LIKE, yet here they must stand for themselves:
    // "%" finds only "100%", and "_" finds "x_y" but not "xzy".
    const struct {
        const char* text;
        QDateTime from, before;
        QStringList ids;
    } cases[] = {
        {"", {}, {}, {"4", "3", "2", "1"}},
        {"%", {}, {}, {"1"}},
        {"_", {}, {}, {"3"}},
        {"",
         QDateTime(QDate(2026, 1, 2), QTime(0, 0)),
         QDateTime(QDate(2026, 1, 4), QTime(0, 0)),
         {"3", "2"}},
        {"' OR '1'='1", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<Dataset> rows;
        // Empty dates set no bound, and the newest rows come first. With bounds from 2 January to
        // before 4 January, the entries of the 2nd and 3rd remain and the one from the 4th at
        // 08:00 is out.
        access.GetLogRows(rows, DataTable->GetT_MSG_LOG(), c.from, c.before, "MessageTitle", c.text);
        QStringList ids;
        for (rows->First(); !rows->Eof(); rows->Next())
            ids << rows->FieldByName("LOG_ID").AsString();
        EXPECT_EQ(ids, c.ids);
    }

    Direct(
        "INSERT INTO zcd34.T_Error_LOG (LOG_ID, CREATE_TIME, Flag) VALUES ('sent', '2025-12-01 08:00', 1), "
        "('unsent', '2025-12-01 08:00', 0)");
    // The first date limits the message log, the second the error log. Messages 1 and 2 are older
    // than 3 January and go. Of the two equally old error rows, only the one with Flag 1 is
    // deleted, so that an entry not yet sent is not lost.
    access.DeleteOldLogs(QDateTime(QDate(2026, 1, 3), QTime(0, 0)),
                         QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    EXPECT_EQ(values(DataTable->GetT_MSG_LOG(), "LOG_ID, MessageTitle"), (QStringList{"3=x_y", "4=xzy"}));
    EXPECT_EQ(values(DataTable->GetT_Error_LOG(), "LOG_ID, Flag"), (QStringList{"unsent=0"}));
}

// Two rows for the same platform book still give a plain yes, and the text with quotes is compared
// as a value, so it finds nothing.
TEST_F(BaseAccessTest, ABookMappingIsFoundByItsPlatformBook) {
    access.InsertData(DataTable->GetKX_BOOK_MAPPING(), {"LBOOK_ID", "RBOOK_ID", "Company_ID"},
                      {"L1", "R1", "C1"});
    access.InsertData(DataTable->GetKX_BOOK_MAPPING(), {"LBOOK_ID", "RBOOK_ID", "Company_ID"},
                      {"L2", "R1", "C1"});
    EXPECT_TRUE(access.HasBookMapping("R1"));
    EXPECT_FALSE(access.HasBookMapping("R2"));
    EXPECT_FALSE(access.HasBookMapping("' OR '1'='1"));
}

TEST_F(BaseAccessTest, StateFlagsAreReadForThePartnersTheUserMaySee) {
    const QString allots = DataTable->GetKX_RECEIVE_ALLOT();
    access.InsertData(allots, {"ALLOT_ID", "NetSupplier_ID", "State"}, {"A1", "N1", 0});
    access.InsertData(allots, {"ALLOT_ID", "NetSupplier_ID", "State"}, {"A2", "N2", 2});
    // Limits the user to the partner N1, so the document of N2 has to be missing from the result.
    PublishPurview(TPurview{false, {"N1"}});
    std::unique_ptr<Dataset> seen;
    access.GetTotalDataByFlag(TReceiveKind::Allot, seen, nullptr);
    ASSERT_EQ(seen->RecordCount(), 1);
    // The read delivers three columns and not the complete document rows.
    EXPECT_EQ(seen->FieldCount(), 3);
    EXPECT_EQ(seen->FieldByName("State").AsInteger(), 0);
}

TEST_F(BaseAccessTest, ASaveWithoutInsertionUpdatesAndInsertsNothing) {
    const QString allots = DataTable->GetKX_RECEIVE_ALLOT();
    const QString lines = DataTable->GetKX_RECEIVE_ALLOT_ITEM();
    access.InsertData(allots, {"ALLOT_ID", "ALLOT_NO"}, {"A1", "old"});
    access.InsertData(lines, {"ALLOT_ID", "ALLOT_ITEM_ID", "AMOUNT"}, {"A1", "I1", 1});
    std::unique_ptr<Dataset> header;
    std::unique_ptr<Dataset> detail;
    access.GetData(header, allots, {});
    access.GetData(detail, lines, {});
    header->Edit();
    header->FieldByName("ALLOT_NO").SetAsString("new");
    header->Post();
    // A row that exists only in the dataset. As the last argument of the save is false, it must
    // not be inserted, while the changed ALLOT_NO of A1 is still written.
    header->AppendRecord({"A2"});
    detail->Edit();
    detail->FieldByName("AMOUNT").SetAsInteger(5);
    detail->Post();
    // Lines are identified by two columns, passed as one text with a semicolon between the names.
    EXPECT_TRUE(access.DoSaveDataSetByTalbe(
        nullptr, *header, *detail, DataTable->GetTableNameKX_RECEIVE_ALLOT(), "ALLOT_ID",
        DataTable->GetTableNameKX_RECEIVE_ALLOT_ITEM(), "ALLOT_ID;ALLOT_ITEM_ID", false));
    std::unique_ptr<Dataset> stored;
    access.GetData(stored, allots, {});
    ASSERT_EQ(stored->RecordCount(), 1);
    EXPECT_EQ(stored->FieldByName("ALLOT_NO").AsString(), "new");
    access.GetData(stored, lines, {});
    EXPECT_EQ(stored->FieldByName("AMOUNT").AsInteger(), 5);
}

TEST_F(BaseAccessTest, ErpReadsCarryTheirPlatformMappings) {
    // The local schema has to be extended with the ERP tables first, as the inserts below write to
    // them.
    m_db->loadErpSchema();
    Direct("INSERT INTO db_publishs (pub_id, pub_name) VALUES ('P1', '人民出版社')");
    // Two books from one publisher, but the filter further down asks for the ISBN of H1 only.
    Direct(
        "INSERT INTO db_product (h_id, h_name, h_isbn, pub_id) VALUES ('H1', '书一', '9787111111111', 'P1'), "
        "('H2', '书二', '9787222222222', 'P1')");
    Direct("INSERT INTO db_clients (c_id, c_department) VALUES ('C1', '甲'), ('C2', '乙')");
    Direct("INSERT INTO db_factory (f_id, f_department) VALUES ('F1', '一'), ('F2', '二'), ('F3', '三')");
    access.InsertData(DataTable->GetKX_BOOK_MAPPING(), {"LBOOK_ID", "RBOOK_ID", "EXT_ISBN"},
                      {"H1", "R1", "X1"});
    access.InsertData(DataTable->GetKX_PUBLISH_COM(), {"LPUBLISH_COM_ID", "RPUBLISH_COM_CODE"},
                      {"P1", "RP1"});
    addMapping("R-C1", "C1", Client);
    addMapping("R-F1", "F1", Supplier);
    // Holds contact data for a supplier that has no mapping yet; type 1 stands for suppliers.
    access.InsertData(DataTable->GetKX_CLIENTorFACTORY_NOMAPPING(), {"LCOM_ID", "COMPANYTYPE", "Telephone"},
                      {"F2", 1, "555"});

    std::unique_ptr<Dataset> books;
    std::unique_ptr<Dataset> layout;
    // The filter uses the alias p that the query gives the product table. Besides the books, the
    // call returns an empty dataset with the same columns.
    access.GetBookInfo(books, layout, TSqlFilter::Equal("p.h_isbn", "9787111111111"), nullptr);
    ASSERT_EQ(books->RecordCount(), 1);
    EXPECT_EQ(books->FieldByName("RPUBLISH_COM_CODE").AsString(), "RP1");
    EXPECT_EQ(books->FieldByName("Ext_isbn").AsString(), "X1");
    EXPECT_EQ(books->FieldByName("pub_Name").AsString(), "人民出版社");
    EXPECT_EQ(books->FieldByName("H_Name").AsString(), "书一");
    EXPECT_EQ(layout->RecordCount(), 0);
    EXPECT_EQ(layout->FieldNames(), books->FieldNames());

    std::unique_ptr<Dataset> clients;
    // Unmapped clients are included too: C1 comes with its platform id, C2 with NULL.
    access.MatchClient(clients, nullptr);
    clients->Sort("c_id");
    ASSERT_EQ(clients->RecordCount(), 2);
    EXPECT_EQ(clients->FieldByName("RCOM_ID").AsString(), "R-C1");
    clients->Next();
    EXPECT_TRUE(clients->FieldByName("RCOM_ID").IsNull());

    std::unique_ptr<Dataset> suppliers;
    // In contrast to the clients, suppliers that already have a mapping are left out, so F1 is
    // missing and F2 and F3 remain.
    access.GetFactoryByLocal(suppliers, {}, nullptr);
    suppliers->Sort("f_id");
    ASSERT_EQ(suppliers->RecordCount(), 2);
    EXPECT_EQ(suppliers->FieldByName("f_id").AsString(), "F2");
    // The telephone number comes from the table of unmapped partners, joined to the ERP supplier
    // by its local id.
    EXPECT_EQ(suppliers->FieldByName("Telephone").AsString(), "555");
    // A filter narrows the unmapped suppliers further, here through the alias f, and leaves only
    // F3.
    access.GetFactoryByLocal(suppliers, TSqlFilter::Equal("f.f_department", "三"), nullptr);
    EXPECT_EQ(suppliers->RecordCount(), 1);
}

} // namespace
} // namespace tessaro::test
