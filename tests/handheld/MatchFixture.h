/*
 * Prepares the database and the globals for the book matching tests and reads the results back.
 * SetUp adds books that resemble each other in chosen ways, then creates the access objects and
 * installs the dispatcher. A test writes its own documents and lines with a kind number, from
 * which TReceiveKindColumns supplies the table and column names, and opens them again as datasets
 * for the forms. Further helpers read mappings and counts, provoke database errors and script the
 * message boxes.
 */
#pragma once

#include "BookBussiness.h"
#include "CommonFunction.h"
#include "ErpDBFixture.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "database/uDBUtils.h"
#include "matching/ReceiveKind.h"
#include "threads/QtWindowMessageDispatcher.h"

#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace tessaro::test {

/// The ERP test schema with a few more books, the adapter's book object, the window-message dispatcher
/// and the box seam; downloaded documents and lines are written directly and read back as the forms
/// read them.
class MatchFixture : public ErpDBFixture {
protected:
    void SetUp() override {
        ErpDBFixture::SetUp();
        if (IsSkipped())
            return;
        // T001, T002, T003 and T007 belong to one ISBN, but each varies something: T002 stores it
        // in the 10-digit form and has another type, T003 costs 25 instead of 19, and T007 has
        // h_exist 0. T004 has the same price as T001 under a different ISBN. T005 and T006 differ
        // in their inside_id.
        Direct(
            "insert into db_product (h_id, h_name, h_isbn, h_mytm, h_input_price, h_output_price, h_type, "
            "h_exist, inside_id, pub_id) values "
            "('T001', '围城', '9787020090006', '9787020090006', 10, 19.00, '01', 1, 'IN01', 'P001'),"
            "('T002', '围城（典藏版）', '" +
            Set13To10("9787020090006").toStdString() +
            "', '9787020090006', 10, 19.00, '02', 1, null, 'P001'),"
            "('T003', '围城 导读', '9787020090006', '9787020090006', 10, 25.00, '01', 1, null, 'P001'),"
            "('T004', '别的书', '9787111111111', '9787111111111', 10, 19.00, '01', 1, null, 'P002'),"
            "('T005', '占位码书', '9787222222222', '9787222222222', 10, 30.00, '01', 1, '000000001', null),"
            "('T006', '内码书', '9787333333333', '9787333333333', 10, 30.00, '01', 1, 'IN06', null),"
            "('T007', '围城 已删', '9787020090006', '9787020090006', 10, 19.00, '01', 0, null, null)");
        // Links T004 to the ISBN of T001 although its own row in db_product holds another one, so
        // it can be found under that ISBN only through this table.
        Direct("insert into zcd34.KX_StandBookISBN (BookID, BookName, ISBN) values ('T004', '别的书', "
               "'9787020090006')");
        BookBussiness = std::make_unique<erp::TBookBussiness>();
        BaseAccess = std::make_unique<TBaseAccess>();
        m_dispatcher = std::make_shared<TQtWindowMessageDispatcher>();
        SetWindowMessageDispatcher(m_dispatcher);
    }
    void TearDown() override {
        // The global registration goes first, so that nothing is dispatched through the object
        // while the fixture lets go of it.
        SetWindowMessageDispatcher(nullptr);
        m_dispatcher.reset();
        BookBussiness.reset();
        BaseAccess.reset();
        // A process-wide setting that a test may change; cleared so that it does not reach the
        // next test.
        UserEnvir.ERPTypeCode.clear();
        ErpDBFixture::TearDown();
    }

    /// One downloaded document of the kind with IsBook and IsSelect set.
    void AddDocument(int AKind, const std::string& AId, const std::string& ANetPartner = "NETP1") {
        // The kind decides the table and the names of the key and partner columns. The values are
        // placed into the SQL as they are, so they must not contain an apostrophe.
        const TReceiveKindColumns& k = TReceiveKindColumns::Of(AKind);
        Direct("insert into " + Table(k.DocTable()) + " (" + k.DocKey.toStdString() + ", " +
               k.LocalPartner.toStdString() + ", " + k.NetPartner.toStdString() + ", " +
               k.NetPartnerName.toStdString() + ", IsBook, IsSelect, IsClient, State) values ('" + AId +
               "', 'L1', '" + ANetPartner + "', '新华书店', 1, 1, 0, 0)");
    }
    struct Line {
        // An empty price is stored as null, not as zero.
        std::string doc, item, rbook, title, isbn, price;
        // Goes to the column IsProblem.
        int code = 2;
        // Goes to the column IsTemp, and must not be confused with isSelect below, which fills
        // IsSelect.
        bool selected = true;
        std::string bookId = {}, bookName = {};
        bool isSelect = true;
        Line(std::string ADoc, std::string AItem, std::string ARBook, std::string ATitle, std::string AIsbn,
             std::string APrice, int ACode, bool ASelected = true, std::string ABookId = {},
             std::string ABookName = {}, bool AIsSelect = true)
            : doc(std::move(ADoc)), item(std::move(AItem)), rbook(std::move(ARBook)),
              title(std::move(ATitle)), isbn(std::move(AIsbn)), price(std::move(APrice)), code(ACode),
              selected(ASelected), bookId(std::move(ABookId)), bookName(std::move(ABookName)),
              isSelect(AIsSelect) {}
    };
    // Writes one line under an existing document id. The price is inserted as a bare number, and
    // an empty book id or name becomes null. StandISBN is derived from the ISBN by Set10To13, so a
    // line given with a 10-digit ISBN also carries the 13-digit form.
    void AddLine(int AKind, const Line& L) {
        const TReceiveKindColumns& k = TReceiveKindColumns::Of(AKind);
        Direct("insert into " + Table(k.LineTable()) + " (" + k.DocKey.toStdString() + ", " +
               k.LineKey.toStdString() +
               ", RBookID, RBookName, ISBN, PRICE, IsProblem, IsTemp, IsSelect, BOOK_ID, BOOK_NAME, "
               "StandISBN, PublishComName, Author) values ('" +
               L.doc + "', '" + L.item + "', '" + L.rbook + "', '" + L.title + "', '" + L.isbn + "', " +
               (L.price.empty() ? "null" : L.price) + ", " + std::to_string(L.code) + ", " +
               (L.selected ? "1" : "0") + ", " + (L.isSelect ? "1" : "0") + ", " + Quoted(L.bookId) + ", " +
               Quoted(L.bookName) + ", " + Quoted(Set10To13(QString::fromStdString(L.isbn)).toStdString()) +
               ", '人民文学出版社', '钱锺书')");
    }
    std::unique_ptr<Dataset> Documents(int AKind) const {
        const TReceiveKindColumns& k = TReceiveKindColumns::Of(AKind);
        // Sorted by key so that a test can rely on row positions.
        return DBAccess->OpenDataSetEx("select * from " + k.DocTable() + " order by " + k.DocKey,
                                       TSqlParams{});
    }
    std::unique_ptr<Dataset> Lines(int AKind) const {
        const TReceiveKindColumns& k = TReceiveKindColumns::Of(AKind);
        // Sorting by document first keeps the lines of one document together.
        return DBAccess->OpenDataSetEx(
            "select * from " + k.LineTable() + " order by " + k.DocKey + ", " + k.LineKey, TSqlParams{});
    }
    /// "LBOOK_ID|Flag|Company_ID" of each mapping of the platform book, in ERP book order.
    std::vector<std::string> Mappings(const std::string& ARBook) const {
        std::vector<std::string> rows;
        // Uses a connection of its own, so it sees only what the tested code has committed.
        soci::session session(soci::postgresql, m_db->connectionString());
        // Both optional columns are wrapped in coalesce, because a single null would turn the
        // whole concatenated text into null, which cannot be fetched as a string.
        soci::rowset<soci::row> rs =
            (session.prepare << "select LBOOK_ID || '|' || coalesce(Flag, '') || '|' || coalesce(Company_ID, "
                                "'') from zcd34.KX_BOOK_MAPPING where RBOOK_ID = '" +
                                    ARBook + "' order by LBOOK_ID");
        for (const soci::row& r : rs)
            rows.push_back(r.get<std::string>(0));
        return rows;
    }
    // The argument follows "from" directly, so it may bring its own where clause. The count comes
    // back as text.
    std::string Count(const std::string& ATableAndCondition) const {
        return Scalar("select count(*) from " + ATableAndCondition);
    }
    /// Makes every insert into the table fail, as a database failure would.
    void FailInserts(const std::string& ATable) {
        // The function is replaced on every call, so several tables can be made to fail in one
        // test. The trigger is created plainly and can be added only once to the same table.
        Direct("create or replace function tessaro_fail() returns trigger as $$ begin raise exception "
               "'refused by test'; end $$ language plpgsql");
        // Updates are refused as well. The trigger fires per row, so an update that matches no row
        // still succeeds.
        Direct("create trigger tessaro_fail before insert or update on " + ATable +
               " for each row execute function tessaro_fail()");
    }

    static std::string Table(const QString& AName) { return AName.toStdString(); }
    static std::string Quoted(const std::string& AValue) {
        return AValue.empty() ? std::string("null") : "'" + AValue + "'";
    }

    /// Answers boxes whose text starts with a key by its result; other boxes are confirmed.
    static std::function<int(const TMsgBoxRecord&)> AnswerBy(std::vector<std::pair<QString, int>> AAnswers) {
        // The list is captured by value, because the returned function is used after this call has
        // ended.
        return [AAnswers](const TMsgBoxRecord& ARecord) {
            // The first matching start wins, so a longer text has to stand before a shorter one
            // that it begins with.
            for (const auto& [start, result] : AAnswers)
                if (ARecord.Text.startsWith(start))
                    return result;
            return 6;
        };
    }
    static QStringList Texts(const TMsgBoxAnswers& AAnswers) {
        QStringList all;
        for (const TMsgBoxRecord& r : AAnswers.Records())
            all << r.Text;
        return all;
    }

    // Kept beside the global registration so that tests can reach the concrete dispatcher.
    std::shared_ptr<TQtWindowMessageDispatcher> m_dispatcher;
};

} // namespace tessaro::test
