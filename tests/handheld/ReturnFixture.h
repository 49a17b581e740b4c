#pragma once

#include "ErpDBFixture.h"
#include "HandheldRows.h"
#include "PlatformFixture.h"
#include "ReturnObjects.h"
#include "boxes/MsgBoxUtils.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tessaro::test {

/// The local and ERP test schemas, the real console against a test platform, the access and business
/// objects the handheld-return forms use, and a window-message dispatcher. The opener's datasets are
/// read as the received-returns list reads them.
class HandheldReturnTest : public ErpDBFixture {
protected:
    void SetUp() override {
        ErpDBFixture::SetUp();
        if (IsSkipped())
            return;
        platform = std::make_unique<PlatformFixture>();
        objects = std::make_unique<TReturnObjects>();
    }
    void TearDown() override {
        lines.reset();
        rows.reset();
        objects.reset();
        platform.reset();
        ErpDBFixture::TearDown();
    }

    PlatformSimulator& sim() { return platform->sim; }
    THandheldRows handheld() const { return THandheldRows(m_db->connectionString()); }

    /// A downloaded return of client C001 ("新华书店" locally), counted unless told otherwise.
    void addReturn(const QString& AId, int AStatus = 21, const QString& ASrc = "0", bool AIsClient = false,
                   const QString& AClient = "C001") const {
        DBAccess->ExcSql(
            "INSERT INTO " + DataTable->GetKX_RECEIVE_REJECT() +
                " (REJECT_ID, reject_no, clientErpRejectId, CLIENT_ID, CLIENT_NAME, NetClient_ID, "
                "NetClient_Name, CREATE_TIME, State, total_status, src_status, IsClient, IsBook, "
                "TOTAL_SY, TOTAL_MY, operator_name, Receiving_time, erp_reject_no) VALUES (:a, :b, :c, "
                ":d, :e, :f, :g, :h, 0, :i, :j, :k, 1, 0, 0, '张三', :l, '')",
            {AId, "TH-" + AId, "KH-" + AId, AClient, "新华书店", "N1", "新华书店平台",
             QDateTime(QDate(2024, 5, 2), QTime(9, 0)), AStatus, ASrc, AIsClient ? 1 : 0,
             QDateTime(QDate(1900, 1, 1), QTime(0, 0))});
    }
    struct TLine {
        QString Item;
        QString Isbn = "9787020000001";
        double Price = 10;
        int Returned = -10;
        double Discount = 0.6;
        QVariant Received = -10;
        QVariant Confirmed = "0.6";
        int Problem = 1;
        int BookState = 0;
        QString Book = "B0001";
        QString Memo = QString();
    };
    void addLine(const QString& AReject, const TLine& ALine) const {
        DBAccess->ExcSql(
            "INSERT INTO " + DataTable->GetKX_RECEIVE_REJECT_ITEM() +
                " (REJECT_ID, ITEM_ID, ISBN, RBookID, RBookName, BOOK_ID, BOOK_NAME, PRICE, "
                "REJECT_AMOUNT, DISCOUNT, confirm_amount, confirm_discount, IsProblem, Book_State, "
                "DetailState, Memo, EXT_ISBN) VALUES (:a, :b, :c, :d, :e, :f, :g, :h, :i, :j, :k, :l, "
                ":m, :n, 0, :o, '')",
            {AReject, ALine.Item, ALine.Isbn, "R-" + ALine.Item, "平台书名" + ALine.Item, ALine.Book,
             "图书" + ALine.Item, ALine.Price, ALine.Returned, ALine.Discount, ALine.Received,
             ALine.Confirmed, ALine.Problem, ALine.BookState, ALine.Memo});
    }

    /// The list and lines as the received-returns form holds them: the list on the return, the lines
    /// filtered to it.
    void open(const QString& AReject) {
        TTableSearchCondition c;
        c.PageNo = "1";
        c.PageSize = "50";
        TDataSetPtr layout1, layout2, layout3;
        THAccess->GetRejectData(layout1, layout2, layout3, rows, lines, c);
        ASSERT_TRUE(rows->Locate("REJECT_ID", {AReject}));
        lines->SetFilter([AReject](const Dataset& ALines) {
            return ALines.FieldByName("REJECT_ID").AsString() == AReject;
        });
        lines->SetFiltered(true);
    }

    /// A value stored in the database, as text.
    QString stored(const QString& ATable, const QString& AColumn, const QString& AWhere) const {
        const auto data =
            DBAccess->OpenDataSet("SELECT " + AColumn + " FROM " + ATable + " WHERE " + AWhere, TSqlParams{});
        return data->IsEmpty() ? QStringLiteral("<none>") : data->Fields(0).AsString();
    }
    QString line(const QString& AItem, const QString& AColumn) const {
        return stored(DataTable->GetKX_RECEIVE_REJECT_ITEM(), AColumn, "ITEM_ID = '" + AItem + "'");
    }
    QString header(const QString& AReject, const QString& AColumn) const {
        return stored(DataTable->GetKX_RECEIVE_REJECT(), AColumn, "REJECT_ID = '" + AReject + "'");
    }

    /// Serves the event loop until the condition holds, at most five seconds.
    static bool waitFor(const std::function<bool()>& ACondition) {
        QElapsedTimer timer;
        timer.start();
        while (!ACondition() && timer.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return ACondition();
    }

    std::unique_ptr<PlatformFixture> platform;
    std::unique_ptr<TReturnObjects> objects;
    TDataSetPtr rows;
    TDataSetPtr lines;
};

} // namespace tessaro::test
