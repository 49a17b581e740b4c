// The partner screens over demo partners: joined and unjoined clients and suppliers, platform companies
// with messenger numbers, a green channel, client applications and invite replies.
#include "PartnerGallery.h"

#include "BaseInfo.h"
#include "ClientBussiness.h"
#include "FactoryBussiness.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "company/CompanyInfoAccessUtils.h"
#include "company/UserMangerAccessUtils.h"
#include "database/uDBUtils.h"
#include "grid/QVGrid.h"
#include "partners/fmEnsureInvite.h"
#include "partners/fmFactoryinfo.h"
#include "partners/fmInPutInvite.h"
#include "partners/fmJointDetail.h"
#include "partners/fmNoAcceptClient.h"
#include "partners/fmNoMatchClient.h"
#include "partners/fmNoMatchFactory.h"
#include "partners/fmSelectClientByNet.h"
#include "partners/fmSelectFactoryByNet.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

namespace tessaro::test {

namespace {

void Exec(const QString& ASql) {
    DBAccess->ExcSql(ASql, TSqlParams{}, false);
}

// Seeds both joined and unjoined partners: C101 gets a mapping row below, C102 and F101 get none.
// Everything is a plain insert, so a second call on the same database would add or collide with
// the same ids.
void PartnerDemoData() {
    Exec("insert into db_clients (c_id, c_department, c_contact_man, c_tel, c_address, p_id, city_id, "
         "c_level) "
         "values ('C101', '南京新华书店', '李明', '025-8888', '南京市中山路18号', '11', '1101', '1'), "
         "('C102', '苏州文化书城', '周红', '0512-6666', '苏州市观前街5号', '11', '1101', '1')");
    Exec("insert into db_factory (f_id, f_department, f_contact_man, f_tel, f_address, f_level) values "
         "('F101', '江苏凤凰出版社', '陈刚', '025-5555', '南京市湖南路1号', 1)");
    // P202 has an empty QQ on purpose of the picture: one supplier row with a messenger number and
    // one without.
    Exec("insert into " + DataTable->GetT_COMPANY() +
         " (COMPANY_ID, COMPANY_NAME, LINKMAN, TEL_CODE, COMPANY_ADDR, QQ, PROVINCE, CITY) values "
         "('P101', '南京新华书店（网站）', '李明', '025-8888', '中山路18号', '10001', '江苏', '南京'), "
         "('P201', '人民文学出版社', '钱七', '010-6525', '朝内大街166号', '20002', '北京', '北京'), "
         "('P202', '商务印书馆', '孙八', '010-6525', '王府井大街36号', '', '北京', '北京')");
    // F001 and F002 are mapped but not inserted here, so the caller's database has to contain
    // them. The two suppliers also differ in IsUpSaleData, 1 and 0, so both permission states can
    // appear.
    Exec("insert into " + DataTable->GetT_COMPANY_MAPPING() +
         " (RCOM_ID, LCOM_ID, COM_TYPE, RCompany_Name, IsUpSaleData) values "
         "('P101', 'C101', 2, '南京新华书店（网站）', 0), ('P201', 'F001', 1, '人民文学出版社', 1), "
         "('P202', 'F002', 1, '商务印书馆', 0)");
    // The row with flag 20 is the green channel of P201; P202 has none, which shows the other
    // state beside it.
    Exec("insert into " + DataTable->GetKX_OtherSet() +
         " (SetName, SetValue, Flag) values ('P201', '1', 20)");
}

// Mixes companies that PartnerDemoData maps, P201 and P101, with P203 and P102, which it does not.
// Without both sorts the picker shots with and without matched companies would look alike.
QString CompanyList() {
    return "<message><head successful=\"1\"/><body><companys>"
           "<company companyid=\"P201\" companyname=\"人民文学出版社\" address=\"北京朝内大街166号\" "
           "linkman=\"钱七\"/>"
           "<company companyid=\"P203\" companyname=\"中华书局\" address=\"北京丰台区\" linkman=\"赵九\"/>"
           "<company companyid=\"P101\" companyname=\"南京新华书店（网站）\" address=\"南京中山路18号\" "
           "linkman=\"李明\"/>"
           "<company companyid=\"P102\" companyname=\"无锡新华书店\" address=\"无锡人民路\" "
           "linkman=\"王芳\"/>"
           "</companys></body></message>";
}

// Events are processed twice: first so that the form is laid out and painted before ABeforeShot
// works on it, then so that the changes made there are painted before the caller takes the
// picture.
template <class F> void Show(QWidget& AForm, F ABeforeShot) {
    AForm.show();
    QApplication::processEvents();
    ABeforeShot();
    QApplication::processEvents();
}

} // namespace

// Data, platform replies and access objects are set up before the first form is made. Each form
// lives in a block or loop pass of its own and is gone before the access objects are reset at the
// end.
void ShootPartnerForms(Gallery& AGallery, PlatformSimulator& ASimulator) {
    PartnerDemoData();
    ASimulator.setUrlReply("/company.html", CompanyList());
    // The first company carries a qq attribute and the second does not, so a row without a number
    // is covered too.
    ASimulator.setRouterReply(
        "fellow.query",
        "<fellowQueryResponse totalResult=\"2\"><fellows>"
        "<company companyId=\"P301\" companyName=\"扬州古籍书店\" linkman=\"吴一\" telephone=\"0514-1\" "
        "address=\"扬州文昌路\" qq=\"30003\"/>"
        "<company companyId=\"P302\" companyName=\"常州半山书局\" linkman=\"郑二\" telephone=\"0519-2\" "
        "address=\"常州延陵路\"/></fellows></fellowQueryResponse>");
    ClientBussiness = std::make_unique<erp::TClientBussiness>();
    FactoryBussiness = std::make_unique<erp::TFactoryBussiness>();
    ProvinceBussiness = std::make_unique<erp::TProvince>();
    CityBussiness = std::make_unique<erp::TCity>();
    BaseAccess = std::make_unique<TBaseAccess>();
    UserManagerAccess = std::make_unique<TUserManager>();
    CompanyInfoAccess = std::make_unique<TCompanyInfoAccess>();
    // Lives until the function returns, so a message box raised by one of the forms is answered
    // here and does not hold up the run.
    const TMsgBoxAnswers boxes;

    {
        const auto list = NewForm<TfrmNoMatchClient>(nullptr, QVariant());
        Show(*list, [&] {
            // Calls the timer's handler directly, so the rows are loaded now and not after a
            // delay.
            list->tmrLoadTimer();
            QKeyEvent chord(QEvent::KeyPress, Qt::Key_M,
                            Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
            // sendEvent delivers at once and does not take ownership, which is why the event can
            // live on the stack and its effect is in place before the pictures are laid.
            QApplication::sendEvent(list.get(), &chord);
            list->LayQQPictures();
            // A ticked row that is not the current one shows in the selection colour.
            if (Dataset* rows = list->Data(); rows && rows->RecordCount() > 1) {
                // Record numbers start at 1, so this ticks the second row; First() below then
                // makes row 1 the current one. With fewer than two rows the ticked row would also
                // be the current one.
                rows->SetRecNo(2);
                rows->Edit();
                rows->FieldByName("IsSelect").SetAsBoolean(true);
                rows->Post();
                rows->First();
            }
        });
        AGallery.Shoot(*list, "TfrmNoMatchClient");
    }
    // The second pass includes the matched companies and takes the "-all" name, so it does not
    // share a name with the first picture.
    for (const bool ticked : {false, true}) {
        const auto picker = NewForm<TfrmSelectClientByNet>();
        Show(*picker, [&] {
            picker->Download();
            picker->chkIncludeMatched->setChecked(ticked);
            // Filter works on what Download fetched and on the check box, so it comes after both.
            picker->Filter();
        });
        AGallery.Shoot(*picker, ticked ? "TfrmSelectClientByNet-all" : "TfrmSelectClientByNet");
    }
    {
        const auto list = NewForm<TfrmFactoryinfo>(nullptr, QVariant());
        Show(*list, [&] {
            list->Search(true);
            // The pictures are laid over grid rows, so the search has to fill the grid first.
            list->LayQQPictures();
        });
        AGallery.Shoot(*list, "TfrmFactoryinfo");
    }
    // Mode 2 is shown with a local supplier name and mode 3 without one. Both values are set
    // before the form is shown.
    for (const int mode : {2, 3}) {
        const auto picker = NewForm<TfrmSelectFactoryByNet>();
        picker->ShowType = mode;
        picker->LocalName = mode == 2 ? QStringLiteral("江苏凤凰出版社") : QString();
        Show(*picker, [&] { picker->Download(); });
        AGallery.Shoot(*picker, QString("TfrmSelectFactoryByNet-mode%1").arg(mode));
    }
    // The forms below receive pointers to net and local, so the two are declared outside the loops
    // and outlive each form.
    TCompanyInfo net;
    net.companyId = "P201";
    net.companyName = "人民文学出版社";
    net.extra = "北京 北京";
    net.linkman = "钱七";
    net.address = "朝内大街166号";
    TCompanyInfo local;
    local.companyName = "江苏凤凰出版社";
    local.telephone = "025-5555";
    local.linkman = "陈刚";
    local.address = "南京市湖南路1号";
    for (const bool supplier : {false, true}) {
        const auto detail = NewForm<TfrmJointDetail>();
        detail->NetCompany = &net;
        detail->LocalCompany = &local;
        detail->IsFactory = supplier;
        // Only the client version gets responsible persons; the supplier version is shot with the
        // field empty.
        detail->Persons = supplier ? QString() : QStringLiteral("张三,李四");
        detail->JointTime = "2026-12-01 09:30:00";
        Show(*detail, [] {});
        AGallery.Shoot(*detail, supplier ? "TfrmJointDetail-supplier" : "TfrmJointDetail-client");
    }
    // Shoots the same form with StepMode 0 and 1; the code is typed after showing, so that showing
    // the form cannot clear it.
    for (const int step : {0, 1}) {
        const auto invite = NewForm<TfrmInPutInvite>();
        invite->LocalSupplier = &local;
        invite->StepMode = step;
        Show(*invite, [&] { invite->edtCode->setText("INV2026"); });
        AGallery.Shoot(*invite, step ? "TfrmInPutInvite-step" : "TfrmInPutInvite");
    }
    {
        const auto ensure = NewForm<TfrmEnsureInvite>();
        ensure->NetCompany = &net;
        ensure->LocalCompany = &local;
        ensure->InviteCode = "INV2026";
        Show(*ensure, [] {});
        AGallery.Shoot(*ensure, "TfrmEnsureInvite");
    }
    {
        const auto applications = NewForm<TfrmNoAcceptClient>();
        // Loads through the timer's handler; the rows are the two companies of the fellow.query
        // reply set above.
        Show(*applications, [&] { applications->tmrLoadTimer(); });
        AGallery.Shoot(*applications, "TfrmNoAcceptClient");
    }
    {
        const auto list = NewForm<TfrmNoMatchFactory>(nullptr, QVariant());
        Show(*list, [&] { list->btnRefreshClick(); });
        AGallery.Shoot(*list, "TfrmNoMatchFactory");
        // Made while the list above is still open, since both share this block.
        const auto step = NewForm<TfrmSelectLocJoinSupplier>();
        Show(*step, [] {});
        AGallery.Shoot(*step, "TfrmSelectLocJoinSupplier");
    }
    // Safe to drop only here, after the last block has destroyed its form; these are globals and
    // would otherwise outlive the gallery run.
    ClientBussiness.reset();
    FactoryBussiness.reset();
    ProvinceBussiness.reset();
    CityBussiness.reset();
    BaseAccess.reset();
    UserManagerAccess.reset();
    CompanyInfoAccess.reset();
}

} // namespace tessaro::test
