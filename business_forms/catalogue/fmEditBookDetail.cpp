/*
 * Shows one book of the company's catalogue for editing and sends the changed record back.
 * FormShow starts a timer whose tick runs LoadBook: it reads the book and the dictionaries, fills
 * the controls through ShowData and then starts the cover download. Format, binding, category and
 * image are held as codes in members beside the controls, and btnSaveClick sends those codes, not
 * the captions. CheckField guards the required fields both on leaving an edit and before a save.
 * Uploads and saves run between SetBusy(true) and SetBusy(false), which also blocks closing, while
 * progress and the finished download arrive as window messages in WndProc.
 */
#include "catalogue/fmEditBookDetail.h"

#include "CommonFunction.h"
#include "CommonXMLInfo.h"
#include "Definition.h"
#include "QVXMLBaseUtils.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "boxes/OpenFileUtils.h"
#include "catalogue/BookEditAcessUtils.h"
#include "catalogue/CoverPicture.h"
#include "forms/FormGuard.h"
#include "html/HtmlEdit.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/BusinessParamUtils.h"
#include "threads/BaseThread.h"
#include "threads/FormJobThread.h"
#include "uThreadUtils_BookPic.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tessaro {

namespace {

// The "nothing chosen" entry at index 0 of the combo boxes. It shifts the dictionary entries by
// one, so box index n belongs to code n - 1.
const QString kNone = TCategoryCascade::kNone;

QLineEdit* NewEdit(QWidget* AParent, const QString& AName, int AMaxLength, const QString& AAllowed = {}) {
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(AName);
    edit->setMaxLength(AMaxLength);
    // Without a pattern any text is accepted. The patterns used here end in "*", so an edit may be
    // emptied while typing; CheckField is what refuses an empty required field. The edit owns its
    // validator.
    if (!AAllowed.isEmpty())
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(AAllowed), edit));
    return edit;
}

QComboBox* NewCombo(QWidget* AParent, const QString& AName) {
    auto* box = new QComboBox(AParent);
    box->setObjectName(AName);
    box->setMinimumWidth(110);
    return box;
}

QLabel* NewMessage(QWidget* AParent, const QString& AName) {
    auto* label = new QLabel(AParent);
    label->setObjectName(AName);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(WinColor(0x0000FF).name()));
    label->hide();
    return label;
}

} // namespace

TfrmEditBookDetail::TfrmEditBookDetail(QWidget* AOwner)
    : TfrmNormalForm(AOwner), FCascade([](const QString& AParent, QStringList& ANames, QStringList& ACodes) {
          // Supplies the cascade with the categories below a parent code, limited to the logged-in
          // company. LoadBook asks for the first level with an empty parent.
          return BookEditAccess->DoGetComBookCatalog(AParent, LogInInfo.companyId, ANames, ACodes);
      }) {
    setObjectName(QStringLiteral("frmEditBookDetail"));
    setWindowTitle(QStringLiteral("编辑图书详情"));
    resize(860, 640);
    // LoadBook dereferences FBook, so the dataset has to be set up before the timer can fire.
    BookEditAccess->InitDSBookQuery(FBook);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFormTitle);
    auto* body = new QHBoxLayout();
    auto* fields = new QGridLayout();
    int row = 0;
    // Puts one caption and control on the next grid row, with the message label, if there is one,
    // in the third column. The order of the calls is therefore the order on screen.
    auto add = [&](const QString& ACaption, QWidget* AControl, QLabel* AMessage = nullptr) {
        fields->addWidget(new QLabel(ACaption, this), row, 0);
        fields->addWidget(AControl, row, 1);
        if (AMessage)
            fields->addWidget(AMessage, row, 2);
        ++row;
    };
    edtISBN = NewEdit(this, QStringLiteral("edtISBN"), 20, QStringLiteral("[0-9]*"));
    lblISBNMsg = NewMessage(this, QStringLiteral("lblISBNMsg"));
    add(QStringLiteral("ISBN"), edtISBN, lblISBNMsg);
    edtBookName = NewEdit(this, QStringLiteral("edtBookName"), 100);
    lblNameMsg = NewMessage(this, QStringLiteral("lblNameMsg"));
    add(QStringLiteral("书名"), edtBookName, lblNameMsg);
    edtPrice = NewEdit(this, QStringLiteral("edtPrice"), 15, QStringLiteral("[0-9.]*"));
    lblPriceMsg = NewMessage(this, QStringLiteral("lblPriceMsg"));
    add(QStringLiteral("定价"), edtPrice, lblPriceMsg);
    edtAuthor = NewEdit(this, QStringLiteral("edtAuthor"), 20);
    add(QStringLiteral("作者"), edtAuthor);
    edtTranslator = NewEdit(this, QStringLiteral("edtTranslator"), 20);
    add(QStringLiteral("译者"), edtTranslator);
    edtPublisher = NewEdit(this, QStringLiteral("edtPublisher"), 50);
    add(QStringLiteral("出版社"), edtPublisher);
    edtPublishDate = NewEdit(this, QStringLiteral("edtPublishDate"), 10, QStringLiteral("[0-9-]*"));
    // Publish date, edition and format all report through this one label. CheckField and
    // ShowFieldMessages contain the rules that keep them from wiping each other's text.
    lblSharedMsg = NewMessage(this, QStringLiteral("lblSharedMsg"));
    add(QStringLiteral("出版时间"), edtPublishDate, lblSharedMsg);
    cbbEdition = NewCombo(this, QStringLiteral("cbbEdition"));
    // Editable, so that ShowData can show a stored edition that is not among the listed ones, and
    // the user can type one.
    cbbEdition->setEditable(true);
    cbbEdition->addItem(kNone);
    for (const char* edition :
         {"第一版", "第二版", "第三版", "第四版", "第五版", "第六版", "第七版", "第八版", "第九版", "第十版"})
        cbbEdition->addItem(QString::fromUtf8(edition));
    add(QStringLiteral("版次"), cbbEdition);
    cbbBinding = NewCombo(this, QStringLiteral("cbbBinding"));
    add(QStringLiteral("装帧"), cbbBinding);
    cbbFormat = NewCombo(this, QStringLiteral("cbbFormat"));
    add(QStringLiteral("开本"), cbbFormat);
    edtAttach = NewEdit(this, QStringLiteral("edtAttach"), 20);
    add(QStringLiteral("附属品"), edtAttach);
    edtPageNum = NewEdit(this, QStringLiteral("edtPageNum"), 20, QStringLiteral("[0-9]*"));
    add(QStringLiteral("页数"), edtPageNum);
    edtPackageSize = NewEdit(this, QStringLiteral("edtPackageSize"), 20, QStringLiteral("[0-9]*"));
    add(QStringLiteral("包册数"), edtPackageSize);
    auto* categories = new QHBoxLayout();
    for (int level = 0; level < TCategoryCascade::kLevels; ++level) {
        cbbCategory[level] = NewCombo(this, QStringLiteral("cbbCategory%1").arg(level + 1));
        cbbCategory[level]->addItem(kNone);
        // Deeper levels stay hidden until FillCategoryBoxes finds them visible in the cascade.
        cbbCategory[level]->setVisible(level == 0);
        categories->addWidget(cbbCategory[level]);
        // activated fires for a choice by the user, not for setCurrentIndex. FillCategoryBoxes can
        // therefore refill the boxes without calling back into CategoryChange.
        connect(cbbCategory[level], &QComboBox::activated, this, [this, level](int AIndex) {
            RunGuarded(QStringLiteral("CategoryChange"), [&] { CategoryChange(level, AIndex); });
        });
    }
    auto* categoryHost = new QWidget(this);
    categories->setContentsMargins(0, 0, 0, 0);
    categoryHost->setLayout(categories);
    add(QStringLiteral("图书分类"), categoryHost);
    body->addLayout(fields, 1);

    auto* cover = new QVBoxLayout();
    cover->addWidget(new QLabel(QStringLiteral("图书封面..."), this));
    imgCover = new QLabel(this);
    imgCover->setObjectName(QStringLiteral("imgCover"));
    imgCover->setFixedSize(200, 200);
    imgCover->setAlignment(Qt::AlignCenter);
    imgCover->setStyleSheet(QStringLiteral("border: 1px solid rgb(200, 200, 200); background: white;"));
    cover->addWidget(imgCover);
    cover->addWidget(new QLabel(QStringLiteral("图片格式jpg或png，大小不超过2M。"), this));
    btnUpload = new QPushButton(QStringLiteral("上传"), this);
    btnUpload->setObjectName(QStringLiteral("btnUpload"));
    cover->addWidget(btnUpload);
    pbUpload = new QProgressBar(this);
    pbUpload->setObjectName(QStringLiteral("pbUpload"));
    pbUpload->hide();
    cover->addWidget(pbUpload);
    cover->addStretch(1);
    body->addLayout(cover);
    layout->addLayout(body);

    pgcHtml = new QTabWidget(this);
    pgcHtml->setObjectName(QStringLiteral("pgcHtml"));
    edtDescription = new THtmlEdit(pgcHtml);
    edtChapter = new THtmlEdit(pgcHtml);
    edtCommend = new THtmlEdit(pgcHtml);
    pgcHtml->addTab(edtDescription, QStringLiteral("  图书简介  "));
    pgcHtml->addTab(edtChapter, QStringLiteral("  章节目录  "));
    pgcHtml->addTab(edtCommend, QStringLiteral("  编辑推荐  "));
    layout->addWidget(pgcHtml, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    btnSave = new QPushButton(this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setToolTip(QStringLiteral("保存"));
    FormUI().LoadImg(btnSave, itEditBkOk);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("取消"));
    FormUI().LoadImg(btnCancel, itEditBkCancel);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // Nothing may be saved before the book came back: a save would send blanks over it.
    btnSave->setEnabled(false);

    connect(btnSave, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnSaveClick"), [this] { btnSaveClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnUpload, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnUploadClick"), [this] { btnUploadClick(); }); });
    // As activated stays silent when code sets the index, ShowData has to call FormatChange and
    // BindingChange itself.
    connect(cbbFormat, &QComboBox::activated, this, [this](int AIndex) {
        RunGuarded(QStringLiteral("FormatChange"), [&] { FormatChange(AIndex); });
    });
    connect(cbbBinding, &QComboBox::activated, this, [this](int AIndex) {
        RunGuarded(QStringLiteral("BindingChange"), [&] { BindingChange(AIndex); });
    });
    const std::pair<QLineEdit*, TField> checked[] = {
        {edtISBN, efISBN}, {edtBookName, efName}, {edtPrice, efPrice}, {edtPublishDate, efPublishDate}};
    // Checks as soon as the user leaves an edit, so a message appears before the save. The result
    // also lands in FValid, which later checks read.
    for (const auto& [edit, field] : checked)
        connect(edit, &QLineEdit::editingFinished, this, [this, field] { CheckField(field); });
    connect(cbbEdition->lineEdit(), &QLineEdit::editingFinished, this, [this] { CheckField(efEdition); });

    tmrLoad.setSingleShot(true);
    tmrLoad.setInterval(100);
    connect(&tmrLoad, &QTimer::timeout, this,
            [this] { RunGuarded(QStringLiteral("tmrLoadTimer"), [this] { LoadBook(); }); });
}

void TfrmEditBookDetail::FormShow() {
    TfrmNormalForm::FormShow();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, WinColor(0x00FDEECE));
    setPalette(palette);
    lblFormTitle->setText(QStringLiteral("编辑图书详情"));
    lblFormTitle->show();
    pgcHtml->setCurrentIndex(0);
    // Started here and not in the constructor, so the window is on its way to the screen before
    // the requests of LoadBook begin.
    tmrLoad.start();
}

// The order matters: the first category level and both dictionaries are loaded before ShowData,
// because it looks up the book's format, binding and category names in them. The category boxes
// are filled last, when the cascade holds the final selection.
void TfrmEditBookDetail::LoadBook() {
    tmrLoad.stop();
    FBook->EmptyDataSet();
    // A successful call that returns no row counts as not loaded. FLoaded then keeps the save
    // button off, here and in SetBusy.
    FLoaded = BookEditAccess->DoGetComBookById(BookId, *FBook, LogInInfo.companyId) && !FBook->IsEmpty();
    FCascade.Load(0, QString());
    QStringList titles, codes;
    BookEditAccess->DoGetComBookFormat(titles, codes);
    // Names and codes are replaced together with the box entries, because FormatChange turns a box
    // index into a position in FFormatCodes. An empty answer leaves all three as they were.
    if (!titles.isEmpty() && !codes.isEmpty()) {
        FFormatNames = titles;
        FFormatCodes = codes;
        cbbFormat->clear();
        cbbFormat->addItems(QStringList{kNone} + titles);
    }
    titles.clear();
    codes.clear();
    BookEditAccess->DoGetComBookBinding(titles, codes);
    // Unlike the format list, the bindings are taken over from two entries upwards; a shorter
    // answer leaves the box and the codes untouched.
    if (titles.size() >= 2 && codes.size() >= 2) {
        FBindingNames = titles;
        FBindingCodes = codes;
        cbbBinding->clear();
        cbbBinding->addItems(QStringList{kNone} + titles);
    }
    if (FLoaded)
        ShowData();
    FillCategoryBoxes();
    btnSave->setEnabled(FLoaded);
    // Comes last, as the form is usable without the picture. The result arrives later as
    // WM_BOOK_PICTURE_LOADED.
    if (!BookId.isEmpty() && FLoaded)
        StartPictureDownload(FBook->FieldByName(QStringLiteral("IMAGE_URL")).AsString());
}

// Copies the first row of FBook into the controls and the code members. LoadBook calls it when
// FLoaded is set, so a row is present.
void TfrmEditBookDetail::ShowData() {
    auto text = [this](const char* AField) {
        return FBook->FieldByName(QString::fromLatin1(AField)).AsString();
    };
    FBook->First();
    edtISBN->setText(text("ISBN"));
    edtBookName->setText(text("BOOK_NAME"));
    edtPrice->setText(QString::asprintf("%.2f", FBook->FieldByName(QStringLiteral("PRICE")).AsFloat()));
    edtAuthor->setText(text("AUTHOR"));
    edtTranslator->setText(text("TRANSLATOR"));
    edtPublisher->setText(text("PUBLISH_COMPANY"));
    const Field& published = FBook->FieldByName(QStringLiteral("PUBLISH_DATE"));
    // A missing date leaves the edit empty instead of converting nothing into a date. The save
    // then asks the user for one.
    if (!published.IsNull() && !published.AsString().trimmed().isEmpty())
        edtPublishDate->setText(published.AsDateTime().date().toString(QStringLiteral("yyyy-MM-dd")));
    // Without a stored edition the box stays on kNone, which CheckField refuses.
    if (!text("CODE_EDITION").trimmed().isEmpty())
        cbbEdition->setEditText(text("CODE_EDITION"));
    const int format = cbbFormat->findText(text("CODE_FORMAT"));
    // findText gives -1 for an unknown name and 0 for kNone, so an index above 0 is a real
    // dictionary entry. Anything else leaves the code empty.
    if (format > 0) {
        cbbFormat->setCurrentIndex(format);
        FormatChange(format);
    }
    const int binding = cbbBinding->findText(text("CODE_BINDING"));
    if (binding > 0) {
        cbbBinding->setCurrentIndex(binding);
        BindingChange(binding);
    }
    // An empty value is shown as "无", and btnSaveClick sends the text of the edit as it stands.
    edtAttach->setText(text("ATTACH").isEmpty() ? QStringLiteral("无") : text("ATTACH"));
    edtPageNum->setText(text("PAGE_NUM"));
    edtPackageSize->setText(text("PACKAGESIZE"));
    edtDescription->SetHtml(text("DESCRIPTION"));
    edtChapter->SetHtml(text("CHAPTER"));
    edtCommend->SetHtml(text("COMMEND"));
    // Keeps the id of the present cover, so a save without an upload sends the same image again.
    FImageId = text("UPDATE_KEY");
    PreSelectCategories(text("CODE_CATALOG"), text("COM_CODE_CATALOG_STR"));
}

// Walks the cascade down along the book's category names so that the boxes show its path. The code
// is set first and so is in place even when the names are missing or no longer match.
void TfrmEditBookDetail::PreSelectCategories(const QString& ACode, const QString& ANames) {
    // The book keeps its own category unless the user picks another.
    FCascade.SetCode(ACode);
    if (ACode.isEmpty() || ANames.isEmpty())
        return;
    // Three characters of the code make one level: a code of six characters gives two levels, and
    // longer codes are capped at kLevels. A code shorter than three gives none, and the loop does
    // not run.
    const int levels = std::min<int>(static_cast<int>(ACode.size()) / 3, TCategoryCascade::kLevels);
    // A single level takes the text whole, so a comma inside its name does not split it. For two
    // levels "A,B" becomes A for level 0 and B for level 1.
    const QStringList names = levels == 1 ? QStringList{ANames} : ANames.split(u',');
    for (int level = 0; level < levels && level < names.size(); ++level)
        if (!FCascade.Visible(level) || !FCascade.ChooseName(level, names[level]))
            break;
}

// Redraws all category boxes from the cascade, which holds the real state; the boxes merely mirror
// it. Call it after any change to FCascade.
void TfrmEditBookDetail::FillCategoryBoxes() {
    for (int level = 0; level < TCategoryCascade::kLevels; ++level) {
        QComboBox* box = cbbCategory[level];
        box->clear();
        box->addItems(FCascade.Items(level));
        box->setCurrentIndex(FCascade.Selected(level));
        box->setVisible(FCascade.Visible(level));
    }
}

void TfrmEditBookDetail::CategoryChange(int ALevel, int AIndex) {
    FCascade.Choose(ALevel, AIndex);
    // A choice can change the entries and the visibility of the levels below, so all boxes are
    // refilled, not just the one clicked.
    FillCategoryBoxes();
}

void TfrmEditBookDetail::FormatChange(int AIndex) {
    FFormatCode =
        AIndex > 0 && AIndex - 1 < FFormatCodes.size() ? FFormatCodes[AIndex - 1].trimmed() : QString();
    FValid[efFormat] = AIndex > 0;
}

void TfrmEditBookDetail::BindingChange(int AIndex) {
    // Same index shift as in FormatChange. Binding is not among the checked fields, so an empty
    // code is allowed and is sent as it is.
    FBindingCode =
        AIndex > 0 && AIndex - 1 < FBindingCodes.size() ? FBindingCodes[AIndex - 1].trimmed() : QString();
}

void TfrmEditBookDetail::SetMessage(QLabel* ALabel, const QString& AText) {
    ALabel->setText(AText);
    ALabel->setVisible(!AText.isEmpty());
}

// Reads the control, shows or clears the message and remembers the outcome in FValid. The fields
// that share a label look at the outcome of the field before them, so the checks are meant to run
// in the order of TField, as btnSaveClick does.
bool TfrmEditBookDetail::CheckField(TField AField) {
    QString failure;
    switch (AField) {
    case efISBN:
        failure = edtISBN->text().trimmed().isEmpty() ? QStringLiteral("ISBN不能为空") : QString();
        SetMessage(lblISBNMsg, failure);
        break;
    case efName:
        failure = edtBookName->text().trimmed().isEmpty() ? QStringLiteral("书名不能为空") : QString();
        SetMessage(lblNameMsg, failure);
        break;
    case efPrice: {
        const QString price = edtPrice->text().trimmed();
        if (price.isEmpty())
            failure = QStringLiteral("定价不能为空");
        else if (price.toDouble() == 0)
            failure = QStringLiteral("定价有误,请重新输入定价");
        SetMessage(lblPriceMsg, failure);
        break;
    }
    case efPublishDate:
        failure = edtPublishDate->text().trimmed().isEmpty() ? QStringLiteral("出版时间不能为空") : QString();
        SetMessage(lblSharedMsg, failure);
        break;
    case efEdition: {
        const QString edition = cbbEdition->currentText().trimmed();
        failure = edition.isEmpty() || edition == kNone ? QStringLiteral("请选择版次") : QString();
        // A failure is shown in any case, but a pass clears the shared label only if the date was
        // valid. With an empty date and the edition "第二版", the message about the date stays.
        if (!failure.isEmpty() || FValid[efPublishDate])
            SetMessage(lblSharedMsg, failure);
        break;
    }
    case efFormat:
        failure = cbbFormat->currentIndex() <= 0 ? QStringLiteral("请选择开本") : QString();
        // Same rule one step further: a passing format does not wipe the message of a failed
        // edition.
        if (!failure.isEmpty() || FValid[efEdition])
            SetMessage(lblSharedMsg, failure);
        break;
    default:
        break;
    }
    // The default branch leaves the failure text empty, so a value without a check of its own
    // counts as valid.
    FValid[AField] = failure.isEmpty();
    return FValid[AField];
}

QWidget* TfrmEditBookDetail::FieldControl(TField AField) const {
    switch (AField) {
    case efISBN:
        return edtISBN;
    case efName:
        return edtBookName;
    case efPrice:
        return edtPrice;
    case efPublishDate:
        return edtPublishDate;
    case efEdition:
        return cbbEdition;
    // Covers efFormat, the one checked field not listed above.
    default:
        return cbbFormat;
    }
}

void TfrmEditBookDetail::SetBusy(bool ABusy) {
    FBusy = ABusy;
    btnUpload->setEnabled(!ABusy);
    btnCancel->setEnabled(!ABusy);
    // The end of a job must not enable saving for a book that was never loaded, hence the test of
    // FLoaded.
    btnSave->setEnabled(!ABusy && FLoaded);
}

void TfrmEditBookDetail::reject() {
    // While a job runs, cancelling does nothing, since the job still works for this form. The
    // done(6) after a save does not pass through here.
    if (!FBusy)
        TfrmNormalForm::reject();
}

void TfrmEditBookDetail::closeEvent(QCloseEvent* AEvent) {
    // Closing the window is a second way out besides reject(), so it needs the same block.
    if (FBusy) {
        AEvent->ignore();
        return;
    }
    TfrmNormalForm::closeEvent(AEvent);
}

// Uploads a chosen cover and keeps the id the server returns. The book itself changes only with
// the next save, which sends FImageId.
void TfrmEditBookDetail::btnUploadClick() {
    const auto cover = ChooseCover(this, FCoverFolder,
                                   QStringLiteral("所有(png;jpg)|*.jpg;*.png|png|*.png|jpg|*.jpg"), imgCover);
    if (!cover)
        return;
    SetBusy(true);
    // The form may be destroyed while the upload runs. The pointer then turns null, and the method
    // has to leave without touching any member, even SetBusy.
    QPointer<TfrmEditBookDetail> alive(this);
    QString reply;
    const bool ok = UploadCoverImage(cover->Bytes, Handle(), reply);
    if (!alive)
        return;
    SetBusy(false);
    if (!ok)
        return;
    // The raw reply is logged before it is parsed, so the log also has the replies that report a
    // failure.
    CreateLogInfoNoSql(QStringLiteral("EditBookDetailUpdateImg"), QStringLiteral("btnUploadClick"),
                       QStringLiteral("上传图书图片"), reply);
    const TUpdateImgInfo image(reply, ErrorClass<TUpdateImgInfoErr>);
    // Only a new id replaces the old one: a failed upload keeps the cover the book has.
    if (image.IsSuccess() && !image.GetImgId().isEmpty())
        FImageId = image.GetImgId();
    else if (!image.IsSuccess())
        ShowMsgEx(QStringLiteral("图片上传失败！"), itIcoExcl, this);
}

// Checks the fields, gathers the values, posts them and closes with 6 on success. On any other
// outcome the dialog stays open with the user's input.
void TfrmEditBookDetail::btnSaveClick() {
    const TFormAction action(this, QStringLiteral("btnSaveClick"));
    if (!action.Started())
        return;
    // Indexed by TField, so these texts have to stay in the order of that enum, and a new checked
    // field needs its text here.
    static const QString refusals[efCount] = {
        QStringLiteral("ISBN输入有误，请重新确认！"), QStringLiteral("书名输入有误，请重新确认！"),
        QStringLiteral("定价输入有误，请重新确认！"), QStringLiteral("出版时间输入有误，请重新确认！"),
        QStringLiteral("版次输入有误，请重新确认！"), QStringLiteral("开本输入有误，请重新确认！")};
    btnSave->setEnabled(false);
    for (int i = 0; i < efCount; ++i) {
        const auto field = static_cast<TField>(i);
        // Stops at the first field that fails, so the user gets one message at a time. The button
        // is enabled again and the focus goes to the control to correct.
        if (!CheckField(field)) {
            ShowMsgEx(QStringLiteral("\r\n") + refusals[i], itIcoExcl, this);
            btnSave->setEnabled(true);
            FieldControl(field)->setFocus();
            return;
        }
    }
    const QString edition = cbbEdition->currentText().trimmed();
    // CheckField asks only that the date is not empty. A text that gives no valid date is sent as
    // an empty publishDate.
    const QDate published = TBookQueryRules::ReadDate(edtPublishDate->text());
    // Names and values are paired by position, twenty of each: the twelfth name, "format", goes
    // with FFormatCode. Add, remove or move entries in both lists together.
    QStringList names{"bookId",      "companyId",   "isbn",           "bookName",    "price",
                      "author",      "translator",  "publishCompany", "publishDate", "comCodeCatalog",
                      "imageId",     "format",      "edition",        "binding",     "pageNum",
                      "packageSize", "description", "chapter",        "commend",     "attach"};
    QStringList values{BookId,
                       LogInInfo.companyId,
                       edtISBN->text(),
                       edtBookName->text(),
                       TQVXMLBase::FormatUpLoadPrice(edtPrice->text()),
                       edtAuthor->text(),
                       edtTranslator->text(),
                       edtPublisher->text(),
                       published.isValid() ? GetDateTimeStr(TDateTime(published), true) : QString(),
                       FCascade.Code(),
                       FImageId,
                       FFormatCode,
                       edition,
                       FBindingCode,
                       edtPageNum->text(),
                       edtPackageSize->text(),
                       edtDescription->Html(),
                       edtChapter->Html(),
                       edtCommend->Html(),
                       edtAttach->text()};
    // The values are copied by now. SetBusy turns off the buttons but not the edits, so typing
    // during the job does not change what is sent.
    SetBusy(true);
    QPointer<TfrmEditBookDetail> alive(this);
    QString reply;
    bool ok = false;
    // The job works on the locals by reference, and the code below reads reply and ok directly
    // afterwards. If the hook is not set, ok stays false and the method ends without a success
    // message.
    RunFormJob(QStringLiteral("编辑商家图书信息"), [&] {
        if (OnPostStrRemoteByLoargeEventEx)
            OnPostStrRemoteByLoargeEventEx(QStringLiteral("combook.update"), names, values, reply, ok, true,
                                           {});
    });
    // As in btnUploadClick, the form may be gone after the job, and then no member may be used.
    if (!alive)
        return;
    SetBusy(false);
    if (!ok || reply.isEmpty())
        return;
    CreateLogInfoNoSql(QStringLiteral("EditBookUpdateComBook"), QStringLiteral("btnSaveClick"),
                       QStringLiteral("编辑商家图书信息"), reply);
    // A reply that arrived can still report a refusal, so success is decided by its content and
    // not by ok alone.
    const TCommResponseInfo response(reply, ErrorClass<TCommResponseInfoErr>);
    if (response.CheckSuccessful()) {
        ShowMsgEx(QStringLiteral("\r\n图书信息更新成功。"), itIcoOk, this);
        done(6);
        return;
    }
    ShowMsgEx(QStringLiteral("\r\n编辑商家图书信息更新失败！"), itIcoExcl, this);
    // The general message comes first; the fields are marked only if the reply carries an error
    // object.
    if (response.ErrorObject())
        ShowFieldMessages(*response.ErrorObject());
}

// Translates the server's complaints about missing parameters into the labels beside the fields.
// Codes that are not listed are passed over, as the general message has already been shown.
void TfrmEditBookDetail::ShowFieldMessages(const TXMLErrorMessage& AError) {
    for (QLabel* label : {lblISBNMsg, lblNameMsg, lblPriceMsg, lblSharedMsg})
        label->hide();
    QWidget* focus = nullptr;
    // The first complaint takes the focus and later ones leave it there. ISBN is the exception
    // below: it takes the focus even if another field already has it.
    auto focusOn = [&focus](QWidget* AControl) {
        if (!focus) {
            focus = AControl;
            AControl->setFocus();
        }
    };
    // The shared label gathers the format and the edition: hiding it kept its text.
    auto appendShared = [this](const QString& AText) {
        // The checks before the save passed and so emptied this label. A complaint about the
        // format followed by one about the edition gives "开本不能为空。, 版次不能为空。".
        const QString held = lblSharedMsg->text();
        lblSharedMsg->setText(held.isEmpty() ? AText : held + QStringLiteral(", ") + AText);
        lblSharedMsg->show();
    };
    for (const QVXmlNode& sub : AError.SubErrors()) {
        const QString code = sub.attribute(u"code");
        if (code == u"isv.missing-parameter:isbn") {
            SetMessage(lblISBNMsg, QStringLiteral("ISBN不能为空。"));
            focus = edtISBN;
            edtISBN->setFocus();
        } else if (code == u"isv.missing-parameter:bookName") {
            SetMessage(lblNameMsg, QStringLiteral("图书名称不能为空。"));
            focusOn(edtBookName);
        } else if (code == u"isv.missing-parameter:price") {
            SetMessage(lblPriceMsg, QStringLiteral("定价不能为空。"));
            focusOn(edtPrice);
        } else if (code == u"isv.missing-parameter:format") {
            appendShared(QStringLiteral("开本不能为空。"));
            focusOn(cbbFormat);
        } else if (code == u"isv.missing-parameter:edition") {
            appendShared(QStringLiteral("版次不能为空。"));
            focusOn(cbbEdition);
        }
    }
}

// Receives the results of background work on the form's own window. The two messages handled here
// return 0, and all others go on to the base class.
qintptr TfrmEditBookDetail::WndProc(const TWindowMessage& AMessage) {
    if (AMessage.Msg == WM_COVER_UPLOAD_PROGRESS) {
        ApplyUploadProgress(pbUpload, static_cast<int>(AMessage.WParam), static_cast<int>(AMessage.LParam));
        return 0;
    }
    if (AMessage.Msg == WM_BOOK_PICTURE_LOADED) {
        // The picture is looked up by BookId, the same name StartPictureDownload gave the thread.
        // If it cannot be read, the cover label stays as it is.
        const QImage picture = ReadDownloadedCover(BookId);
        if (!picture.isNull())
            imgCover->setPixmap(QPixmap::fromImage(picture).scaled(imgCover->size(), Qt::KeepAspectRatio,
                                                                   Qt::SmoothTransformation));
        return 0;
    }
    return TfrmNormalForm::WndProc(AMessage);
}

void TfrmEditBookDetail::StartPictureDownload(const QString& AUrl) {
    auto thread = std::make_unique<TLoadDownBookPicThread>();
    // The thread gets its own copies of address, name and window handle before it is launched, so
    // it does not need to reach into the form.
    thread->PicUrls = AUrl;
    thread->PicNames = BookId;
    thread->FormHandle = Handle();
    // Ownership moves to the thread list; the local pointer is empty afterwards and must not be
    // used.
    ActiveThreadList.LaunchUnguarded(std::move(thread));
}

int OpenEditBookDetail(QWidget* AParent, const QString& ABookId) {
    auto form = NewForm<TfrmEditBookDetail>(AParent);
    // BookId has to be set before exec(), because showing the form starts the timer that leads to
    // LoadBook.
    form->BookId = ABookId;
    return form->exec();
}

} // namespace tessaro
