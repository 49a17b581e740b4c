#pragma once

#include "BaseInfo.h"
#include "ClientBussiness.h"
#include "ErpDBFixture.h"
#include "PlatformFixture.h"
#include "StatementLedger.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "database/uDBUtils.h"
#include "statements/CheckUpAccountAccessUtils.h"

#include <QApplication>
#include <QElapsedTimer>
#include <functional>
#include <memory>

namespace tessaro::test {

inline const QString kAccepted = QStringLiteral("<message><head successful=\"1\"/><body/></message>");
inline const QString kRefused =
    QStringLiteral("<message><head successful=\"0\" errorCode=\"1\"/><body/></message>");

/// The ERP ledger of the statements, the access and partner objects, and boxes answered through the
/// seam (confirmed unless the test says otherwise). L05 has two January sales of 60 and 40 and is
/// matched to the platform company P5.
class StatementFormTest : public ErpDBFixture {
protected:
    void SetUp() override {
        ErpDBFixture::SetUp();
        if (IsSkipped())
            return;
        soci::session session(soci::postgresql, m_db->connectionString());
        for (const char* statement : kLedger)
            session << statement;
        for (const char* statement : kStatementPartners)
            session << statement;
        for (const QString& statement : StatementPartnerMappings())
            Exec(statement);
        CheckUpAccountAccess = std::make_unique<TCheckUpAccount>();
        ClientBussiness = std::make_unique<erp::TClientBussiness>();
        CompanyInfo = std::make_unique<erp::TCompanyInfo>();
        boxes = std::make_unique<TMsgBoxAnswers>([this](const TMsgBoxRecord& ABox) { return Answer(ABox); });
    }
    void TearDown() override {
        boxes.reset();
        CheckUpAccountAccess.reset();
        ClientBussiness.reset();
        CompanyInfo.reset();
        if (platform) {
            wwwLogInUserOrPassCompress = QString();
            platform.reset();
        }
        ErpDBFixture::TearDown();
    }

    /// The real console against a test platform that accepts statements.
    PlatformSimulator& StartPlatform() {
        platform = std::make_unique<PlatformFixture>();
        wwwLogInUserOrPassCompress = QStringLiteral("?userName=trader&password=d1g3st&isCompress=1");
        platform->sim.setUrlReply("/checkSheet.html", kAccepted);
        return platform->sim;
    }

    static void Exec(const QString& ASql) { DBAccess->ExcSql(ASql, TSqlParams{}, false); }
    static QString Value(const QString& ASql) {
        const auto rows = DBAccess->OpenDataSet(ASql, TSqlParams{});
        return rows->IsEmpty() ? QString() : rows->Fields(0).AsString();
    }
    static QString Count(const QString& ATable, const QString& AWhere = "1 = 1") {
        return Value("select count(*) from " + ATable + " where " + AWhere);
    }
    /// The texts of the boxes shown so far.
    QStringList Texts() const {
        QStringList texts;
        for (const TMsgBoxRecord& box : boxes->Records())
            texts << box.Text;
        return texts;
    }
    /// Waits, serving events, until the condition holds (at most AMilliseconds).
    static bool WaitFor(const std::function<bool()>& ACondition, int AMilliseconds = 10000) {
        QElapsedTimer timer;
        timer.start();
        while (!ACondition() && timer.elapsed() < AMilliseconds)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return ACondition();
    }
    /// The sent list's statements as the list form reads them.
    static TDataSetPtr StoredList() {
        TDataSetPtr list;
        CheckUpAccountAccess->GetTotalDataBySearch(list, "", "", "");
        return list;
    }

    /// What a box answers: 6 unless the test sets another.
    std::function<int(const TMsgBoxRecord&)> answer;
    int Answer(const TMsgBoxRecord& ABox) { return answer ? answer(ABox) : 6; }

    std::unique_ptr<TMsgBoxAnswers> boxes;
    std::unique_ptr<PlatformFixture> platform;
};

} // namespace tessaro::test
