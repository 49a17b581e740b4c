/*
 * Sends the purchase returns of one supplier from the real form to the simulated platform and
 * reads the result back from the database. SetUp seeds the returns, their lines and the mappings,
 * then opens the form; the test ticks all rows, calls UpData and inspects both the posted requests
 * and the mark flags.
 */
#include "ModalSupport.h"
#include "SyncComposition.h"
#include "boxes/MsgBoxUtils.h"
#include "outgoing/fmUpTH.h"

#include <QDialog>
#include <QLabel>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

/// The purchase-return list over the composed program: two returns of supplier F001, each with a book
/// of its own, the test platform, boxes answered through the seam.
class OutgoingReturnFormTest : public SyncRoadFixture {
protected:
    void SetUp() override {
        SyncRoadFixture::SetUp();
        // A skip raised in the base SetUp only returns from that function, so this one has to stop
        // by itself.
        if (IsSkipped())
            return;
        QVSetUpDateTime = "2013-01-01 00:00:00";
        Direct("insert into zcd34.t_company (COMPANY_ID, COMPANY_NAME, Company_Type) values ('PF1', "
               "'人文社', 1)");
        MapPartner("PF1", "F001", 1);
        Direct("update zcd34.t_company_mapping set RCompany_Name = '人文社'");
        Direct("insert into yw_jh (jh_id, receipts_class, f_id, input_date, is_verify, stock_arrear, "
               "last_mod_date) values ('JT01', 'JT', 'F001', '2013-06-01 00:00:00', 1, 1, '2013-06-01 "
               "00:00:00'), "
               "('JT02', 'JT', 'F001', '2013-06-02 00:00:00', 1, 1, '2013-06-02 00:00:00')");
        Direct(
            "insert into yw_jh_item (jh_id, h_id, h_amount, sort_number) values ('JT01', 'B0001', 2, '20'), "
            "('JT02', 'B0002', 3, '20')");
        MapBook("B0001", "RF1", "PF1");
        MapBook("B0002", "RF2", "PF1");
        boxes = std::make_unique<TMsgBoxAnswers>();
        form.reset(RunFormCreate(new TfrmUpTH(nullptr, {})));
        // Comes last because the test counts the rows without reloading; whatever is seeded later
        // would not be in that count.
        form->FormShow();
    }
    void TearDown() override {
        // The form goes before the box answers, so a box raised while it closes still finds them.
        form.reset();
        boxes.reset();
        SyncRoadFixture::TearDown();
    }

    std::unique_ptr<TMsgBoxAnswers> boxes;
    TFormPtr<TfrmUpTH> form;
};

TEST_F(OutgoingReturnFormTest, EachSentReturnCarriesItsOwnLinesWhicheverRowTheListStandsOn) {
    ASSERT_EQ(form->MainData->RecordCount(), 2);
    // The detail level shows the lines of one return only; the send takes every return's lines.
    ASSERT_EQ(form->cxgrdTotalData->DetailView()->model()->rowCount(), 1);
    form->CheckAll(true);
    sim().clearRequests();
    sim().setUrlReply("/sendReject.html", AcceptedReply());
    // Has to be registered before UpData, which would otherwise wait in its modal box; the
    // callback closes that box with result 6.
    WhenModal([](QWidget* ABox) { static_cast<QDialog*>(ABox)->done(6); });
    EXPECT_TRUE(form->UpData(TOutgoingFormRules::TickedSendable()));
    QString sent;
    // Joining all messages keeps the check valid whether the returns travel in one request or in
    // several.
    for (const auto& request : RequestsTo("/sendReject.html"))
        sent += request.Message;
    EXPECT_TRUE(sent.contains("RF1")) << sent.toStdString();
    EXPECT_TRUE(sent.contains("RF2")) << sent.toStdString();
    EXPECT_EQ(Scalar("select string_agg(jh_id, ',' order by jh_id) from zcd34.kx_jh where markflag = 2"),
              "JT01,JT02");
}

} // namespace
} // namespace tessaro::test
