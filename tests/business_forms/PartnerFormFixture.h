/*
 * Gives the partner form tests their access objects, a clean set of mapping and start rows, and
 * short text snapshots of the tables. SetUp builds the global access objects, clears the rows and
 * hooks into thread launches; TearDown waits for the threads before it frees what they may use.
 * Tests seed with Map, StartRow and Doc, act, and compare strings from Mappings, StartRows, Docs
 * and Runs. The launch hook and Runs share one list under a mutex.
 */
#pragma once

#include "BaseInfo.h"
#include "ClientBussiness.h"
#include "CommonFunction.h"
#include "ErpDBFixture.h"
#include "FactoryBussiness.h"
#include "PlatformFixture.h"
#include "RecordingDispatcher.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "company/CompanyInfoAccessUtils.h"
#include "company/UserMangerAccessUtils.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "threads/BaseThread.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"
#include "uThreadUtils_UpData.h"

#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace tessaro::test {

/// The mapping, start-date and download tables with helpers to seed and read them; every settling run
/// is recorded with whether its start row was committed when it was launched.
class PartnerFormFixture : public ErpDBFixture {
protected:
    void SetUp() override {
        ErpDBFixture::SetUp();
        if (IsSkipped())
            return;
        AnalysisData = std::make_unique<erp::TAnalysisData>();
        ClientBussiness = std::make_unique<erp::TClientBussiness>();
        FactoryBussiness = std::make_unique<erp::TFactoryBussiness>();
        BaseAccess = std::make_unique<TBaseAccess>();
        CompanyInfoAccess = std::make_unique<TCompanyInfoAccess>();
        UserManagerAccess = std::make_unique<TUserManager>();
        Exec("delete from " + DataTable->GetT_COMPANY_MAPPING());
        // Only partner start rows go; other flags in this table stay. The null test is needed
        // because "in (1, 2)" does not match a NULL flag.
        Exec("delete from " + DataTable->GetKX_CONTEXT_PARAM() + " where Flag in (1, 2) or Flag is null");
        // The hook captures this fixture, so it must be taken out before the fixture is destroyed.
        // Threads other than TUpDataThread are let through without a record.
        ActiveThreadList.SetLaunchHook([this](TBaseThread& AThread) {
            if (const auto* run = dynamic_cast<const TUpDataThread*>(&AThread)) {
                // Another connection sees the start row only once it is committed.
                const std::string committed =
                    Scalar("select count(*) from " + DataTable->GetKX_CONTEXT_PARAM().toStdString() +
                           " where Param_Name = '" + run->PartnerId.toStdString() + "'");
                // Taken after the query, so the lock covers just the append and Runs() does not
                // wait for the database.
                const std::lock_guard lock(FMutex);
                // For partner P1 of kind 2 the entry is "P1:2:committed" if the count was not 0,
                // otherwise "P1:2:open".
                FRuns << QString("%1:%2:%3")
                             .arg(run->PartnerId)
                             .arg(run->PartnerKind)
                             .arg(committed != "0" ? "committed" : "open");
            }
        });
    }
    // The order matters: running threads are waited for first, then purged, and only then are the
    // hook and the access objects removed. A thread that outlasts the wait fails the test.
    void TearDown() override {
        for (const auto& thread : ActiveThreadList.Snapshot())
            EXPECT_TRUE(thread->wait(60000));
        ActiveThreadList.Purge();
        ActiveThreadList.SetLaunchHook({});
        platform.reset();
        AnalysisData.reset();
        ClientBussiness.reset();
        FactoryBussiness.reset();
        BaseAccess.reset();
        CompanyInfoAccess.reset();
        UserManagerAccess.reset();
        ErpDBFixture::TearDown();
    }
    // The company name is always stored as 'old', so a test can tell whether the code under test
    // replaced it. Pass QVariant() as AUpSale to store NULL instead of 0.
    static void Map(const QString& ARemote, const QString& ALocal, int AType, const QVariant& AUpSale = 0) {
        Exec("insert into " + DataTable->GetT_COMPANY_MAPPING() +
                 " (RCOM_ID, LCOM_ID, COM_TYPE, RCompany_Name, IsUpSaleData) values (:r, :l, :t, 'old', :u)",
             {ARemote, ALocal, AType, AUpSale});
    }
    // AFlag has no default, so each caller decides between a flag and NULL; the default value lies
    // far enough back to differ from Today().
    static void StartRow(const QString& AId, const QVariant& AFlag,
                         const QString& AValue = "2012-01-01 00:00:00") {
        Exec("insert into " + DataTable->GetKX_CONTEXT_PARAM() +
                 " (Param_Name, Param_Value, Flag) values (:n, :v, :f)",
             {AId, AValue, AFlag});
    }
    /// "RCOM/LCOM/type/name/upSale" ordered; NULL shows as "-".
    static QString Mappings() {
        // Both coalesce calls keep a NULL visible in the snapshot, and the cast lets the number
        // share a type with '-'. A supplier row without a value reads "P1/F001/1/old/-"; an empty
        // table gives an empty string.
        const auto set = DBAccess->OpenDataSet(
            "select RCOM_ID, LCOM_ID, COM_TYPE, coalesce(RCompany_Name, ''), coalesce(cast(IsUpSaleData as "
            "varchar(5)), '-') from " +
            DataTable->GetT_COMPANY_MAPPING() + " order by RCOM_ID, COM_TYPE, LCOM_ID");
        QStringList rows;
        for (set->First(); !set->Eof(); set->Next())
            rows << QString("%1/%2/%3/%4/%5")
                        .arg(set->Fields(0).AsString(), set->Fields(1).AsString(), set->Fields(2).AsString(),
                             set->Fields(3).AsString(), set->Fields(4).AsString());
        return rows.join(" ");
    }
    /// "name:flag=value" of the partner start rows (flags 1, 2 and none), ordered.
    static QString StartRows() {
        // A row with flag 2 reads "P1:2=2012-01-01 00:00:00", one without a flag "P1:-=2012-01-01
        // 00:00:00".
        const auto set = DBAccess->OpenDataSet(
            "select Param_Name, coalesce(cast(Flag as varchar(5)), '-'), Param_Value from " +
            DataTable->GetKX_CONTEXT_PARAM() +
            " where Flag in (1, 2) or Flag is null order by Param_Name, Flag");
        QStringList rows;
        for (set->First(); !set->Eof(); set->Next())
            rows << set->Fields(0).AsString() + ":" + set->Fields(1).AsString() + "=" +
                        set->Fields(2).AsString();
        return rows.join(" ");
    }
    // Takes the day from GetServerDate, not from the local clock, and sets the time to midnight.
    static QString Today() { return QVDateTimeToStr(GetServerDate(), true) + " 00:00:00"; }
    // APrefix builds the column names: "C" gives C_ID, C_NAME, NetC_ID and NetC_Name. IsClient
    // starts at 0, so a later 1 shows that the document was matched.
    static void Doc(const QString& ATable, const QString& AIdField, const QString& AId,
                    const QString& APartner, const QString& ANet, const QVariant& AState,
                    const QString& APrefix) {
        Exec(QString("insert into %1 (%2, %3_ID, %3_NAME, Net%3_ID, Net%3_Name, IsClient, State) values "
                     "(:id, :p, 'local name', :n, 'net name', 0, :s)")
                 .arg(ATable, AIdField, APrefix),
             {AId, APartner, ANet, AState});
    }
    /// "id:partner/isclient" of a download table, ordered.
    static QString Docs(const QString& ATable, const QString& AIdField, const QString& APrefix) {
        // The local name stands between partner and IsClient, so a seeded row reads
        // "id:partner/local name/0".
        const auto set =
            DBAccess->OpenDataSet(QString("select %2, %3_ID, %3_NAME, IsClient from %1 order by %2")
                                      .arg(ATable, AIdField, APrefix));
        QStringList rows;
        for (set->First(); !set->Eof(); set->Next())
            rows << set->Fields(0).AsString() + ":" + set->Fields(1).AsString() + "/" +
                        set->Fields(2).AsString() + "/" + set->Fields(3).AsString();
        return rows.join(" ");
    }
    /// The test platform with the real console, made on first use.
    PlatformSimulator& Sim() {
        // Tests that do not call Sim() start no platform. The returned reference is valid until
        // TearDown resets the fixture.
        if (!platform)
            platform = std::make_unique<PlatformFixture>();
        return platform->sim;
    }
    /// The messages sent as "form:number" (number above WM_APP; an empty form for a window handle).
    static QStringList Sent(const RecordingDispatcher& ADispatcher) {
        QStringList sent;
        for (const auto& e : ADispatcher.Entries())
            sent << QString("%1:%2").arg(e.formName).arg(e.message.Msg - WM_APP);
        return sent;
    }
    /// The texts of the boxes shown.
    static QStringList Texts(const TMsgBoxAnswers& AAnswers) {
        QStringList texts;
        for (const TMsgBoxRecord& r : AAnswers.Records())
            texts << r.Text;
        return texts;
    }

    std::unique_ptr<PlatformFixture> platform;

    // Returns a copy made under the lock, so a caller can compare it while further runs are being
    // recorded.
    QStringList Runs() {
        const std::lock_guard lock(FMutex);
        return FRuns;
    }

private:
    std::mutex FMutex;
    QStringList FRuns;
};

} // namespace tessaro::test
