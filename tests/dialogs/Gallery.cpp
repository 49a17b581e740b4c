// Renders the forms of the dialog library offscreen into PNG files, one per form and state, and fails
// when a picture is missing or blank or the Chinese font is not installed.
//   LisketGallery <output folder>
#include "ClientBussiness.h"
#include "FactoryBussiness.h"
#include "GalleryShooter.h"
#include "TestDatabase.h"
#include "boxes/fmMemo.h"
#include "boxes/fmMessageBox.h"
#include "boxes/fmShowModal.h"
#include "boxes/fmShowModalEx.h"
#include "boxes/fmSpecialShowModal.h"
#include "caption/CaptionImg.h"
#include "company/fmCompanyFirstPage.h"
#include "database/uDBUtils.h"
#include "erplink/fmOtherSet.h"
#include "export/fmExcelForm.h"
#include "forms/QVPageControl.h"
#include "grid/QVGrid.h"
#include "notices/fmPopuForm.h"
#include "notices/fmShowInfo.h"
#include "notices/fmShowMsgForm.h"
#include "pickers/fmSelectClientByLocal.h"
#include "pickers/fmSelectFactoryByLocal.h"
#include "pickers/fmSelectPath.h"
#include "pickers/fmSelectServer.h"
#include "platform/uClientComUtils.h"
#include "platform/uFunctionUitls_Purview.h"
#include "settings/uFunctionUitls_Param.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"
#include "ui/fmOtherSetBase.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace tessaro;

using tessaro::test::Gallery;
using tessaro::test::GalleryFolder;
using tessaro::test::UseCjkFont;
using tessaro::test::UseOffscreenByDefault;

/// The settings dialog with three sample stores.
class TGallerySet : public TfrmOtherSetBase {
public:
    // Each entry joins a number and a name with a slash, and ToCommaText packs the list into the
    // one string that this override has to return.
    QString GetStorageInfo() override {
        return ToCommaText(
            {"1/总仓库", "2/门市一库", "3/门市二库", "4/退货库", "5/样书库", "6/网店库", "7/寄售库"});
    }
};

// Twelve orders for five clients in turn. Row i has 10 + 3i books and an amount of 128.5 × (i +
// 1), and every third row from the first is ticked, so the pictures show ticked and unticked rows
// together.
std::unique_ptr<Dataset> sampleOrders() {
    auto data = std::make_unique<Dataset>(std::vector<FieldDef>{{"BillCode", FieldType::String},
                                                                {"ClientName", FieldType::String},
                                                                {"BookCount", FieldType::Integer},
                                                                {"Amount", FieldType::Currency},
                                                                {"IsSelect", FieldType::Boolean}});
    const char* clients[] = {"新华书店总店", "北方图书城", "南方书业有限公司", "西部图书批发中心",
                             "东方出版发行"};
    for (int i = 0; i < 12; ++i)
        data->AppendRecord({QStringLiteral("PX2026%1").arg(1201 + i), QString::fromUtf8(clients[i % 5]),
                            10 + i * 3, 128.5 * (i + 1), i % 3 == 0});
    return data;
}

// The forms get their content through setters and go straight to Shoot; no exec() is called here,
// so no modal loop waits for a click.
void shootBoxes(Gallery& AGallery) {
    auto notice = NewForm<TfrmShowModal>();
    notice->SetContent("提示", "设置成功!", itIcoOk);
    AGallery.Shoot(*notice, "box-notice-ok");
    auto question = NewForm<TfrmMessageBox>();
    question->SetContent("提示", "\r\n  确定需要删除?", "删除后不能恢复。", itIcoQues);
    AGallery.Shoot(*question, "box-question");
    auto warning = NewForm<TfrmShowModal>();
    warning->SetContent("提示", "本地批销单页数必须在0-99999之间。", itIcoExcl);
    AGallery.Shoot(*warning, "box-warning");
    auto memo = NewForm<TfrmMemo>();
    memo->SetMemo("备注", 200, "请于本周五前发货，发票随货同行。", false);
    AGallery.Shoot(*memo, "memo");
}

void shootTableForm(Gallery& AGallery) {
    auto data = sampleOrders(); // outlives the grid that shows it
    // Declared after data, so the window and the grid inside it are destroyed before the dataset
    // the grid points to.
    QWidget window;
    window.resize(893, 559); // the tab strip's area in the main window at its own size
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* strip = new TQVPageControl(&window, &RefreshAllTableForms);
    layout->addWidget(strip);
    // The global is set before the two forms are made, since CreateQVForm is not handed the strip
    // as an argument.
    MainFormInfo.PageControl = strip;
    QPointer<TfrmTableForm> form;
    CreateQVForm(form, &window, QVariant(), "收到的订单", 0);
    // A second form, so that the strip is pictured with more than one tab. The first is then
    // brought to the front again, because it gets the grid.
    QPointer<TfrmTableForm> other;
    CreateQVForm(other, &window, QVariant(), "发送批销单", 0);
    strip->setCurrentWidget(form.data());
    auto* content = new QVBoxLayout(form->pnlContent);
    content->setContentsMargins(0, 0, 0, 0);
    auto* grid = new TQVGrid(form->pnlContent);
    content->addWidget(grid);
    // Showing the window and handling its events completes the layout, so the grid has its real
    // width when the binding spreads the columns over it.
    window.show();
    QApplication::processEvents();
    grid->SetDataset(data.get(),
                     {TGridColumn::Text(QStringLiteral("BillCode"), QStringLiteral("单据编号"), 120),
                      TGridColumn::Text(QStringLiteral("ClientName"), QStringLiteral("客户"), 180),
                      TGridColumn::Number(QStringLiteral("BookCount"), QStringLiteral("品种数"), 70),
                      TGridColumn::Money(QStringLiteral("Amount"), QStringLiteral("码洋"), 90),
                      TGridColumn::Select(QStringLiteral("IsSelect"), QStringLiteral("选择"))});
    grid->SetFooterVisible(true);
    grid->SetFooterText("BookCount", "合计");
    // The amounts add up to 128.5 × (1 + 2 + ... + 12) = 128.5 × 78 = 10,023, which is the sum to
    // look for in the footer of the picture.
    grid->SetFooterSummary("Amount", TFooterSummary::Sum);
    form->SetPageInfo(1, 12, 20);
    AGallery.Shoot(window, "tab-table-form");
    // Starts the wait display with five and moves it two steps on, so the second picture catches
    // it under way and not at its start.
    form->WaitShow(5);
    form->WaitStep();
    form->WaitStep();
    AGallery.Shoot(window, "tab-table-form-wait");
    // The strip dies with the window when this function returns; the global would then point to a
    // deleted widget.
    MainFormInfo.PageControl = nullptr;
}

void shootCaption(Gallery& AGallery) {
    QWidget form;
    form.resize(900, 140);
    auto* panel = new QWidget(&form);
    panel->setGeometry(0, 0, 900, 131);
    // The pointer is not kept: the panel is the parent, so it owns the object, and findChild gets
    // it back on the next line.
    new TCaptionImg(panel, &form);
    panel->findChild<TCaptionImg*>()->CreateHeader(QCoreApplication::applicationDirPath() +
                                                   "/Skin/Main/Header.jpg");
    AGallery.Shoot(form, "caption-title-bar");
}

void shootSettings(Gallery& AGallery) {
    // A trader's parameter file: some tasks on, every interval filled in.
    QTemporaryDir home;
    // Points the program's home at a temporary folder, so the parameter values below go there and
    // not into a real user's settings. This has to come before WriteParamValues.
    qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
    // The new home is empty, so the skin folder beside the program is linked into it for the forms
    // to find their pictures.
    QFile::link(QCoreApplication::applicationDirPath() + "/Skin", home.path() + "/Skin");
    // Each task has a switch, "1" or "0", and an interval under the same name with "Time" added.
    // Some switches are off, so the pictures show both states.
    WriteParamValues(u"LoadOrUp", {{"AutoUpSaleData", "1"},
                                   {"AutoUpSaleDataTime", "5"},
                                   {"AutoLoadOrUpStock", "1"},
                                   {"AutoLoadOrUpStockTime", "30"},
                                   {"AutoLoadOrder", "1"},
                                   {"AutoLoadOrderTime", "10"},
                                   {"AutoLoadRation", "0"},
                                   {"AutoLoadRationTime", "10"},
                                   {"AutoLoadTH", "1"},
                                   {"AutoLoadTHTime", "15"},
                                   {"AutoLoadOrderNoCreate", "1"},
                                   {"AutoLoadOrderNoCreateTime", "5"},
                                   {"AutoLoadRationNoCreate", "1"},
                                   {"AutoLoadRationNoCreateTime", "5"},
                                   {"AutoLoadTHNoCreate", "0"},
                                   {"AutoLoadTHNoCreateTime", "20"},
                                   {"AutoUpPX", "1"},
                                   {"AutoUpPXTime", "20"},
                                   {"AutoUpTH", "0"},
                                   {"AutoUpTHTime", "20"},
                                   {"AutoUpOrder", "1"},
                                   {"AutoUpOrderTime", "20"},
                                   {"AutoUpBook", "1"},
                                   {"AutoUpBookTime", "10"}});
    for (const char* type : {"1", "2", "3"}) {
        // Set before the form is made, so that the form is built for this company type from the
        // start. A new form in each round keeps nothing of the type before.
        LogInInfo.companyType = type;
        TGallerySet form;
        form.show();
        QApplication::processEvents();
        // Makes the automatic tasks page visible for every type, whatever the form itself decided,
        // so that it is pictured each time.
        form.cxpgOtherSet->setTabVisible(form.cxpgOtherSet->indexOf(form.cxtbsAutoSet), true);
        // Pages hidden for this type are skipped. Type and page name together keep the picture
        // names apart across the three rounds.
        for (int i = 0; i < form.cxpgOtherSet->count(); ++i) {
            if (!form.cxpgOtherSet->isTabVisible(i))
                continue;
            form.cxpgOtherSet->setCurrentIndex(i);
            AGallery.Shoot(
                form,
                QStringLiteral("settings-type%1-%2").arg(type, form.cxpgOtherSet->widget(i)->objectName()));
        }
    }
    // Later shots must not inherit the company type. The variable is removed as well, because the
    // folder it names is deleted when this function returns.
    LogInInfo.companyType.clear();
    qunsetenv("TESSARO_HOME");
}

void shootNotices(Gallery& AGallery) {
    TfrmPopuForm popup;
    // Marks the first row as hot directly, as no mouse moves over an offscreen window.
    popup.SetHotRow(0);
    AGallery.Shoot(popup, "notice-tray-menu-hot");
    // There are three texts but only two message numbers and two form names: the last text, that
    // there are no returns today, has nothing to open.
    TfrmShowInfo panel(nullptr,
                       InfoLabelSpec(QStringLiteral(" 本地报订单(3); 本地进货单(12); 今日没有退货单"),
                                     {WM_APP + 201, WM_APP + 202}, "frmLoadOrder;frmLoadRation"));
    AGallery.Shoot(panel, "notice-panel");
    TfrmShowMsgForm message(nullptr,
                            InfoLabelSpec(QStringLiteral("您收到新华书店的报订单3张，请及时处理。;点击查看"),
                                          {WM_APP + 201}, 10, 20, 0, true));
    AGallery.Shoot(message, "notice-desktop-message");
}

void shootMessageDialogs(Gallery& AGallery) {
    auto links = NewForm<TfrmShowModalEx>();
    links->SetContent("提示", "已生成本地批销单 PX20261201，共 3 种 12 册。", itIcoOk);
    // One entry for each of the three captions. They stay empty because no link is followed while
    // a picture is taken.
    links->SetLinks("查看单据;继续生成;关闭", {{}, {}, {}});
    AGallery.Shoot(*links, "box-links");
    auto special = NewForm<TfrmSpecialShowModal>();
    special->SetContent("提示", "生成完成", itIcoOk);
    special->SetContain("成功 8 张，失败 2 张：图书未匹配。");
    // font() returns a reference to a constant, so a copy is changed and set back; the palettes in
    // the loop below are handled the same way.
    QFont big = special->lblMessage->font();
    big.setPointSize(12);
    special->lblMessage->setFont(big);
    // Pairs each label with its colour, green for the result and red for the details. WindowText
    // is the palette role in which a QLabel draws its text.
    for (const auto& [label, colour] : {std::pair{special->lblMessage, QColor(0, 128, 0)},
                                        std::pair{special->cxlblContain, QColor(255, 0, 0)}}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
    AGallery.Shoot(*special, "box-two-colours");
}

// Returns the documents and hands their lines back through ALines, replacing what it held. The
// caller owns both and must keep them alive as long as a form shows them. The kind supplies the
// names of the partner and quantity fields, so the datasets fit the export form of that kind only.
std::unique_ptr<Dataset> sampleExportDocs(int AKind, std::unique_ptr<Dataset>& ALines) {
    const TExcelKindInfo kind = ExcelKindInfo(AKind);
    auto docs = std::make_unique<Dataset>(std::vector<FieldDef>{{"IsTemp", FieldType::Boolean},
                                                                {"ORDER_ID", FieldType::String},
                                                                {kind.PartnerIdField, FieldType::String},
                                                                {kind.PartnerNameField, FieldType::String},
                                                                {"Total_SY", FieldType::Currency},
                                                                {"Total_MY", FieldType::Currency}});
    ALines = std::make_unique<Dataset>(std::vector<FieldDef>{{"ORDER_ID", FieldType::String},
                                                             {"ISBN", FieldType::String},
                                                             {"BOOK_NAME", FieldType::String},
                                                             {"PRICE", FieldType::Currency},
                                                             {"DISCOUNT", FieldType::Float},
                                                             {kind.AmountField, FieldType::Integer}});
    const char* names[] = {"新华书店总店", "北方图书城", "南方书业有限公司"};
    // Six documents over three partners, so each partner has two: documents 0 and 3 belong to C0,
    // for example.
    for (int i = 0; i < 6; ++i) {
        const QString id = QStringLiteral("DD2026%1").arg(1201 + i);
        docs->AppendRecord({true, id, QStringLiteral("C%1").arg(i % 3), QString::fromUtf8(names[i % 3]),
                            310.5 * (i + 1), 480.0 * (i + 1)});
        for (int l = 0; l < 3; ++l)
            ALines->AppendRecord({id, QStringLiteral("978702%1").arg(100000 + i * 10 + l),
                                  QStringLiteral("红楼梦（第%1卷）").arg(l + 1), 39.8 + l, 0.62, 5 + l});
    }
    return docs;
}

// AErp tells whether a database was opened; without one the supplier and partner pickers are left
// out and the others are still pictured.
void shootPickers(Gallery& AGallery, bool AErp) {
    auto stations = std::make_unique<Dataset>(
        std::vector<FieldDef>{{"station_id", FieldType::String}, {"station_name", FieldType::String}});
    stations->AppendRecord({"01", "总店"});
    stations->AppendRecord({"02", "城东分店"});
    stations->AppendRecord({"03", "城西分店"});
    {
        // The list gets a bare pointer to stations, which is declared outside this block and so
        // outlives it.
        auto list = NewForm<TfrmSelectForm>();
        list->SetSelectInfo(stations.get(), "station_id;station_name", "", "站点编号;站点名称", "100;200",
                            "选择站点信息", true, "station_id;station_name", true);
        AGallery.Shoot(*list, "picker-list");
    }
    if (AErp) {
        // These globals and ErpAppType are set for the ERP pickers alone and cleared at the end of
        // the block, so the shots after it start without them.
        ClientBussiness = std::make_unique<erp::TClientBussiness>();
        FactoryBussiness = std::make_unique<erp::TFactoryBussiness>();
        auto suppliers = NewForm<TfrmSelectFactoryByLocal>();
        AGallery.Shoot(*suppliers, "picker-erp-supplier");
        ErpAppType = "2";
        for (const int mode : {0, 1}) {
            auto partners = NewForm<TfrmSelectClientByLocal>();
            partners->Mode = mode;
            partners->NetCompanyName = "新华书店";
            AGallery.Shoot(*partners, QStringLiteral("picker-local-partner-mode%1").arg(mode));
        }
        ClientBussiness.reset();
        FactoryBussiness.reset();
        ErpAppType.clear();
    }
    auto servers = NewForm<TfrmSelectServer>();
    AGallery.Shoot(*servers, "picker-server");
    auto path = NewForm<TfrmSelectPath>();
    // The temporary folder is a root that can be expected on any machine that runs the gallery.
    path->SetRootPath(QDir::tempPath());
    AGallery.Shoot(*path, "picker-path");
    for (const int kind : {0, 1}) {
        std::unique_ptr<Dataset> lines;
        // Fills lines as well. Both datasets are declared before the form, to which they are
        // passed as bare pointers.
        auto docs = sampleExportDocs(kind, lines);
        const TExcelKindInfo info = ExcelKindInfo(kind);
        auto form = NewForm<TfrmExcelForm>();
        form->SetSelectData(docs.get());
        form->SetDetailData(lines.get());
        form->CheckField = "IsTemp";
        form->KeyField = "ORDER_ID";
        form->DocKind = kind;
        // The lists as the received-document forms give them: money columns typed "Currency".
        const bool money = info.HasMoney();
        // With money, Total_SY is added at the end of the field, type and caption lists alike;
        // these lists are matched by position, so an entry added to one of them needs its partner
        // in the others.
        form->SetColumns("IsTemp;ORDER_ID;" + info.PartnerNameField + ";Total_MY" +
                             (money ? ";Total_SY" : ""),
                         money ? ";;;Currency;Currency" : ";;;Currency",
                         ";单据号;" + info.PartnerCaption + ";总码洋" + (money ? ";总实洋" : ""),
                         "32;121;136;116;100", true);
        AGallery.Shoot(*form, QStringLiteral("export-kind%1").arg(kind));
        // Ends the form while docs and lines, to which it points, are still alive.
        form.reset();
    }
}

void shootCompanyPage(Gallery& AGallery) {
    auto page = NewForm<TfrmCompanyFirstPage>();
    TCompanyInfoStruct profile;
    profile.companyName = "新华书店总店";
    profile.provinceStr = "江苏";
    profile.cityStr = "南京";
    profile.address = "中山路1号";
    profile.email = "service@xinhua.example";
    profile.linkman = "王五";
    profile.telephone = "025-84600000";
    profile.fax = "025-84600001";
    profile.mobile = "13900000000";
    profile.qq = "12345678";
    profile.postcode = "210000";
    profile.description = "<p><b>百年老店</b>，经营图书五十万种。</p><p>欢迎各地书店合作。</p>";
    page->ShowProfile(profile, true);
    page->show();
    // Stopped once the page is shown, so that the timer cannot fire while the picture is taken and
    // change what ShowProfile put there.
    page->tmrLoad.stop();
    AGallery.Shoot(*page, "company-first-page");
}

// The station, stock and operator normally known after a login are filled in by hand, before the
// form is made. They stay set afterwards, which is harmless here because main takes no further
// picture.
void shootErpSettings(Gallery& AGallery) {
    LogInInfo.companyType = "2";
    Station = "01";
    StationName = "总店";
    StockCode = "0101";
    StockName = "总店仓库";
    OpID = "0002";
    OpName = "张三";
    TfrmOtherSet form;
    form.show();
    QApplication::processEvents();
    // Only these three pages are pictured, each brought to the front first and named after its
    // widget.
    for (QWidget* page : {form.cxtbsSysSet, form.cxtbshtShowSet, form.cxtbUserLoadOrUpSet}) {
        form.cxpgOtherSet->setCurrentWidget(page);
        AGallery.Shoot(form, "settings-erp-" + page->objectName());
    }
    LogInInfo.companyType.clear();
}

} // namespace

// Takes the pictures group by group into the folder given on the command line. The exit code is 2
// without a folder, 1 when the Chinese font is not available or the gallery reports a failure, and
// 0 otherwise. A run without a database still passes through the other groups, but leaves out the
// pictures that need one.
int main(int argc, char** argv) {
    // Must come before QApplication, whose constructor chooses the platform plugin.
    UseOffscreenByDefault();
    QApplication app(argc, argv);
    const QString folder = GalleryFolder(argc, argv, "LisketGallery");
    if (folder.isEmpty())
        return 2;
    Gallery gallery(folder);
    // Checked before the first picture: without the font the Chinese captions would come out as
    // empty boxes.
    if (!UseCjkFont(gallery))
        return 1;

    // The settings dialog reads the stock region from the local tables of the test cluster when it runs.
    std::unique_ptr<tessaro::test::TestDatabase> database = tessaro::test::OpenGalleryDatabase();
    // The rights are published before the first form is made, and only when there is a database to
    // work with.
    if (database)
        PublishPurview(TPurview{true, {}});
    shootBoxes(gallery);
    shootTableForm(gallery);
    shootCaption(gallery);
    shootSettings(gallery);
    shootNotices(gallery);
    shootMessageDialogs(gallery);
    shootPickers(gallery, database != nullptr);
    shootCompanyPage(gallery);
    if (database)
        shootErpSettings(gallery);
    // Lets go of the connections while the test database still runs; the local variable that holds
    // it is destroyed only when main returns.
    DBConnManager.reset();
    std::printf("gallery: %lld pictures in %s\n", static_cast<long long>(gallery.Names().size()), argv[1]);
    return gallery.Failed() ? 1 : 0;
}
