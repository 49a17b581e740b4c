/*
 * Tests the editor for the details of one book, and the HTML control it uses for long texts. The
 * fixture answers the requests for the book, the dictionaries and the category levels, so Open
 * returns with a filled editor. Tests then change fields, choose a cover or press Save, and look
 * at the requests, message boxes, labels and focus. An uploaded cover changes nothing on the book
 * by itself: it gives the editor a new image id, which goes out with the next save.
 */
#include "CatalogueFixture.h"
#include "catalogue/CoverPicture.h"
#include "catalogue/fmEditBookDetail.h"
#include "html/HtmlEdit.h"
#include "text/uFunctionUitls_Files.h"

#include <QBuffer>
#include <QComboBox>
#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>

namespace tessaro::test {
namespace {

// Every entry needs a code and a title, in that order. The texts go into the XML unescaped, so
// they must not contain markup characters.
QString Items(const QList<QStringList>& AItems) {
    QString xml = "<dictGetResponse><items>";
    for (const QStringList& item : AItems)
        xml += QString("<item code=\"%1\" title=\"%2\"/>").arg(item[0], item[1]);
    return xml + "</items></dictGetResponse>";
}

QString Catalogs(const QList<QStringList>& ACatalogs) {
    QString xml = "<combookCatalogGetResponse><catalogs>";
    for (const QStringList& catalog : ACatalogs)
        xml += QString("<catalog code=\"%1\" name=\"%2\"/>").arg(catalog[0], catalog[1]);
    return xml + "</catalogs></combookCatalogGetResponse>";
}

/// A valid picture of the format padded with trailing bytes to the size.
QByteArray PaddedPicture(const char* AFormat, qint64 ASize) {
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, AFormat);
    // The zero bytes come after the encoded image, so the file grows to the wanted size and the
    // picture can still be decoded. ASize must not be below the encoded size.
    bytes.append(QByteArray(ASize - bytes.size(), '\0'));
    return bytes;
}

// Written under the name moving.png below, where the content has to be refused whatever the file
// name says.
const QByteArray kGif =
    QByteArray::fromHex("4749463839610100010080000000ffffff00000021f90401000000002c0000000001000100"
                        "0002024401003b");

class BookEditorTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        if (IsSkipped())
            return;
        sim().sim.setRouterReply("combook.get", readFixture("combook-edit.xml"));
        // Any dictionary other than book.kb is answered with bindings, which is read at the time
        // of the request. A test can therefore change it before calling Open.
        sim().sim.setRouterResponder("dict.get", [this](const TRecordedRequest& ARequest) {
            return ARequest.value("dictName") == "book.kb" ? Items({{"16K", "16开"}, {"32K", "32开"}})
                                                           : bindings;
        });
        // The top level lists B02 before A01, so the editor has to find the book's category by
        // matching and cannot rely on the first entry. Below A01 there is one child, and any other
        // parent has none, which ends the chain.
        sim().sim.setRouterResponder("combook.catalog.get", [](const TRecordedRequest& ARequest) {
            const QString parent = ARequest.value("pcatalogCode");
            if (parent.isEmpty())
                return Catalogs({{"B02", "少儿"}, {"A01", "文学"}});
            if (parent == "A01")
                return Catalogs({{"A01B02", "古典"}});
            return Catalogs({});
        });
        sim().sim.setRouterReply("image.upload", readFixture("image-upload.xml"));
        sim().sim.setRouterReply("combook.update", kCommandAccepted);
        files = std::make_unique<TOpenFileAnswers>([this](const TOpenFileRecord&) { return chosen; });
    }
    void TearDown() override {
        // The editor is destroyed before the file dialog answers and the base fixture it works
        // with.
        editor.reset();
        files.reset();
        CatalogueTest::TearDown();
    }
    /// The editor shown as its opener shows it, with the book loaded.
    void Open() {
        editor = NewForm<TfrmEditBookDetail>(nullptr);
        editor->BookId = "B1";
        editor->show();
        // The timer is stopped and LoadBook is called directly, so the load runs once and is
        // finished when Open returns.
        editor->tmrLoad.stop();
        editor->LoadBook();
    }
    QString Write(const QString& AName, const QByteArray& ABytes) {
        // Writing to an existing name replaces the file. The file is flushed and closed when the
        // local QFile goes out of scope, before the caller uses the path.
        QFile file(folder.filePath(AName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ABytes);
        return file.fileName();
    }
    /// The values of the 20 book parameters of the last save, by name, and their order.
    static QStringList SentNames(const TRecordedRequest& ARequest, const QStringList& AOf) {
        // The order is that of the request, not of AOf. Comparing the result with the expected
        // list thus finds a missing, doubled or misplaced parameter at once.
        QStringList names;
        for (const auto& [name, value] : ARequest.Form)
            if (AOf.contains(name))
                names << name;
        return names;
    }
    bool Focused(QWidget* AControl) const {
        // focusWidget of the window names the child that holds or would get the focus, so the
        // check also works when the window is not active. A control made of several widgets counts
        // as focused when a part inside it is.
        QWidget* focus = editor->focusWidget();
        return focus && (focus == AControl || AControl->isAncestorOf(focus));
    }

    // Two entries by default, because a dictionary with a single entry leaves the binding list
    // empty.
    QString bindings = Items({{"PB", "平装"}, {"HB", "精装"}});
    QString chosen;
    QTemporaryDir folder;
    std::unique_ptr<TOpenFileAnswers> files;
    TFormPtr<TfrmEditBookDetail> editor;
};

TEST_F(BookEditorTest, TheLoadFillsEveryFieldAndPreSelectsTheBooksCategories) {
    Open();
    ASSERT_TRUE(editor->Loaded());
    EXPECT_EQ(editor->edtISBN->text(), "9787301046067"); // as the ERP keeps ISBNs
    EXPECT_EQ(editor->edtBookName->text(), "红楼梦");
    EXPECT_EQ(editor->edtPrice->text(), "25.50");
    EXPECT_EQ(editor->edtAuthor->text(), "曹雪芹");
    EXPECT_EQ(editor->edtTranslator->text(), "无名");
    EXPECT_EQ(editor->edtPublisher->text(), "人民文学出版社");
    EXPECT_EQ(editor->edtPublishDate->text(), "2023-01-05");
    EXPECT_EQ(editor->cbbEdition->currentText(), "第二版");
    EXPECT_EQ(editor->cbbFormat->currentText(), "32开");
    // The list shows the title, while the save needs the dictionary code behind it, here 32K for
    // 32开.
    EXPECT_EQ(editor->FormatCode(), "32K");
    EXPECT_EQ(editor->cbbBinding->currentText(), "平装");
    EXPECT_EQ(editor->BindingCode(), "PB");
    EXPECT_EQ(editor->edtAttach->text(), "无");
    EXPECT_EQ(editor->edtPageNum->text(), "320");
    EXPECT_EQ(editor->edtPackageSize->text(), "12");
    EXPECT_EQ(editor->edtChapter->Html(), "第一回");
    EXPECT_EQ(editor->ImageId(), "IMG1");
    EXPECT_TRUE(editor->btnSave->isEnabled());
    // Two names: the first level shows the first, the second level is asked with that item's own code.
    EXPECT_EQ(editor->cbbCategory[0]->currentText(), "文学");
    EXPECT_FALSE(editor->cbbCategory[1]->isHidden());
    EXPECT_EQ(editor->cbbCategory[1]->currentText(), "古典");
    // The third level was asked for with A01B02 and came back empty, so its list stays hidden.
    EXPECT_TRUE(editor->cbbCategory[2]->isHidden());
    QStringList parents;
    for (const TRecordedRequest& request : Sent("combook.catalog.get"))
        parents << request.value("pcatalogCode");
    // One request per level: the top with an empty parent, then the code of the item chosen on the
    // level before.
    EXPECT_EQ(parents, QStringList({"", "A01", "A01B02"}));
    // The book's category is the code of the deepest level chosen.
    EXPECT_EQ(editor->CategoryCode(), "A01B02");
}

TEST_F(BookEditorTest, ABindingDictionaryOfOneEntryLeavesTheListEmpty) {
    // Set before Open, since the dictionary is requested during the load.
    bindings = Items({{"PB", "平装"}});
    Open();
    EXPECT_EQ(editor->cbbBinding->count(), 0);
    EXPECT_EQ(editor->BindingCode(), "");
}

TEST_F(BookEditorTest, EachFailingCheckShowsItsBoxAndFocusesItsField) {
    // Every case spoils one field of a correctly loaded book and names the field, the text of its
    // label and the box expected. Price has three cases, because zero in either spelling gets
    // another label text than an empty field, though the box is the same.
    const struct {
        std::function<void(TfrmEditBookDetail&)> Spoil;
        TfrmEditBookDetail::TField Field;
        const char* Label;
        const char* Box;
    } cases[] = {
        {[](TfrmEditBookDetail& e) { e.edtISBN->clear(); }, TfrmEditBookDetail::efISBN, "ISBN不能为空",
         "\r\nISBN输入有误，请重新确认！"},
        {[](TfrmEditBookDetail& e) { e.edtBookName->setText("  "); }, TfrmEditBookDetail::efName,
         "书名不能为空", "\r\n书名输入有误，请重新确认！"},
        {[](TfrmEditBookDetail& e) { e.edtPrice->setText("0"); }, TfrmEditBookDetail::efPrice,
         "定价有误,请重新输入定价", "\r\n定价输入有误，请重新确认！"},
        {[](TfrmEditBookDetail& e) { e.edtPrice->setText("0.00"); }, TfrmEditBookDetail::efPrice,
         "定价有误,请重新输入定价", "\r\n定价输入有误，请重新确认！"},
        {[](TfrmEditBookDetail& e) { e.edtPrice->clear(); }, TfrmEditBookDetail::efPrice, "定价不能为空",
         "\r\n定价输入有误，请重新确认！"},
        {[](TfrmEditBookDetail& e) { e.edtPublishDate->clear(); }, TfrmEditBookDetail::efPublishDate,
         "出版时间不能为空", "\r\n出版时间输入有误，请重新确认！"},
        {[](TfrmEditBookDetail& e) { e.cbbEdition->setEditText("-请选择-"); }, TfrmEditBookDetail::efEdition,
         "请选择版次", "\r\n版次输入有误，请重新确认！"},
        {[](TfrmEditBookDetail& e) {
             // Setting the index from code does not emit the signal a user's choice does, so the
             // handler is called directly. Index 0 is the entry that stands for no choice.
             e.cbbFormat->setCurrentIndex(0);
             e.FormatChange(0);
         },
         TfrmEditBookDetail::efFormat, "请选择开本", "\r\n开本输入有误，请重新确认！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Box);
        // A new editor for each case keeps the field spoiled by the case before from failing the
        // check first.
        Open();
        c.Spoil(*editor);
        boxes->Clear();
        editor->btnSaveClick();
        EXPECT_EQ(Texts(), QStringList{QString::fromUtf8(c.Box)});
        EXPECT_TRUE(Focused(editor->FieldControl(c.Field)));
        EXPECT_TRUE(editor->btnSave->isEnabled());
        // Indexed by the field's enum value, so the entries must stay in the order of TField.
        // Publish date, edition and format share one label.
        const QLabel* labels[] = {editor->lblISBNMsg,   editor->lblNameMsg,   editor->lblPriceMsg,
                                  editor->lblSharedMsg, editor->lblSharedMsg, editor->lblSharedMsg};
        EXPECT_EQ(labels[c.Field]->text(), QString::fromUtf8(c.Label));
        // The check stops the save before any request goes out.
        EXPECT_TRUE(Sent("combook.update").empty());
    }
}

TEST_F(BookEditorTest, ASaveSendsTheTwentyParametersInOrderAndUntouchedTextsAsReceived) {
    Open();
    // A price typed as 12.5 is sent in hundredths, as 1250.
    editor->edtPrice->setText("12.5");
    // Only this text is edited. Description and chapter stay untouched, so they must go back
    // exactly as they came.
    editor->edtCommend->Editor()->setPlainText("新的推荐");
    editor->btnSaveClick();
    const std::vector<TRecordedRequest> saves = Sent("combook.update");
    ASSERT_EQ(saves.size(), 1u);
    const QStringList order{"bookId",      "companyId",   "isbn",           "bookName",    "price",
                            "author",      "translator",  "publishCompany", "publishDate", "comCodeCatalog",
                            "imageId",     "format",      "edition",        "binding",     "pageNum",
                            "packageSize", "description", "chapter",        "commend",     "attach"};
    const TRecordedRequest& sent = saves[0];
    EXPECT_EQ(SentNames(sent, order), order);
    EXPECT_EQ(sent.value("bookId"), "B1");
    EXPECT_EQ(sent.value("companyId"), LogInInfo.companyId);
    EXPECT_EQ(sent.value("price"), "1250");
    // The field shows 2023-01-05, and the request carries the date without its dashes.
    EXPECT_EQ(sent.value("publishDate"), "20230105");
    EXPECT_EQ(sent.value("comCodeCatalog"), "A01B02");
    EXPECT_EQ(sent.value("imageId"), "IMG1");
    EXPECT_EQ(sent.value("format"), "32K");
    EXPECT_EQ(sent.value("binding"), "PB");
    EXPECT_EQ(sent.value("edition"), "第二版");
    // Reading the text back from the editor would give Qt's own markup instead. The received
    // string is returned, with the picture reference the editor does not load.
    EXPECT_EQ(sent.value("description"), "<p>经典<img src=\"file:///etc/passwd\"/></p>");
    EXPECT_EQ(sent.value("chapter"), "第一回");
    EXPECT_TRUE(sent.value("commend").contains("新的推荐"));
    // An edited text is sent as a fragment, without the document frame that Qt writes around it.
    EXPECT_FALSE(sent.value("commend").contains("<body"));
    EXPECT_EQ(Texts(), QStringList{"\r\n图书信息更新成功。"});
    // The dialog ends with 6 after a successful save. The refused save in the next test must not
    // give this result.
    EXPECT_EQ(editor->result(), 6);
}

TEST_F(BookEditorTest, ARefusedSaveShowsTheFieldMessagesOfItsSubErrors) {
    sim().sim.setRouterReply("combook.update", readFixture("combook-update-refused.xml"));
    Open();
    editor->btnSaveClick();
    EXPECT_EQ(Texts(), QStringList{"\r\n编辑商家图书信息更新失败！"});
    // The messages of both sub-errors are joined in the shared label, and the focus goes to the
    // first field named, the format.
    EXPECT_EQ(editor->lblSharedMsg->text(), "开本不能为空。, 版次不能为空。");
    EXPECT_TRUE(Focused(editor->cbbFormat));
    EXPECT_NE(editor->result(), 6);
    EXPECT_TRUE(editor->btnSave->isEnabled());
}

TEST_F(BookEditorTest, AFailedLoadKeepsSaveDisabled) {
    sim().sim.setRouterReply("combook.get", PlatformSimulator::errorDocument("isv.x", "无此图书"));
    Open();
    EXPECT_FALSE(editor->Loaded());
    // The fields of an editor that never received its book are empty, and saving them would
    // overwrite the book's data.
    EXPECT_FALSE(editor->btnSave->isEnabled());
}

TEST_F(BookEditorTest, ACoverUploadGivesTheNextSaveItsImageIdAndAFailedOneKeepsTheOld) {
    Open();
    chosen = Write("cover.jpg", PaddedPicture("JPEG", 4000));
    // The first upload is refused, so the save after it still has to send the image id the book
    // was loaded with.
    sim().sim.setRouterReply("image.upload", PlatformSimulator::errorDocument("isv.x", "拒绝"));
    editor->btnUploadClick();
    EXPECT_EQ(Texts(), QStringList{"图片上传失败！"});
    EXPECT_EQ(editor->ImageId(), "IMG1");
    EXPECT_TRUE(editor->btnSave->isEnabled());
    EXPECT_TRUE(editor->btnCancel->isEnabled());
    editor->btnSaveClick();
    EXPECT_EQ(Sent("combook.update").back().value("imageId"), "IMG1");

    // A new editor starts again from the loaded IMG1, so IMG9 below can come only from the upload
    // that follows.
    Open();
    sim().sim.setRouterReply("image.upload", readFixture("image-upload.xml"));
    editor->btnUploadClick();
    EXPECT_EQ(editor->ImageId(), "IMG9");
    editor->btnSaveClick();
    EXPECT_EQ(Sent("combook.update").back().value("imageId"), "IMG9");
    EXPECT_EQ(files->Records().back().Title, "选择要上传的图书封面");
    // The earlier editor had already chosen a file from a folder, yet this one starts without one:
    // the last folder is remembered per editor.
    EXPECT_EQ(files->Records().back().Folder, "");
    chosen.clear(); // cancelled: nothing happens
    editor->btnUploadClick();
    // The second dialog of the same editor opens in the folder of the file chosen before, even
    // though this choice is then cancelled.
    EXPECT_EQ(files->Records().back().Folder, folder.path());
    // The refused upload and the accepted one; the cancelled choice adds none.
    EXPECT_EQ(Sent("image.upload").size(), 2u);

    QStringList traces;
    // The trace files are searched for in all subfolders, and the part of each name before the
    // first underscore is kept.
    for (QDirIterator it(sim().home.path() + "/XmlNode", QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        traces << it.nextFileInfo().fileName().section('_', 0, 0);
    EXPECT_TRUE(traces.contains("EditBookDetailUpdateImg"));
    EXPECT_TRUE(traces.contains("EditBookUpdateComBook"));
}

TEST_F(BookEditorTest, CoversAreCheckedBySizeAndContentBeforeAnythingIsSent) {
    // The limit itself is allowed and one byte more is not. The last two files are small enough
    // but fail on their content, although their names end like pictures.
    const struct {
        const char* Name;
        QByteArray Bytes;
        bool Sent;
    } cases[] = {
        {"exact.jpg", PaddedPicture("JPEG", kMaxCoverSize), true},
        {"exact.png", PaddedPicture("PNG", kMaxCoverSize), true},
        {"over.jpg", PaddedPicture("JPEG", kMaxCoverSize + 1), false},
        {"text.jpg", QByteArray("not a picture at all"), false},
        {"moving.png", kGif, false},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Requests and boxes are cleared for each file, so the counts below belong to this file
        // alone.
        sim().sim.clearRequests();
        boxes->Clear();
        chosen = Write(c.Name, c.Bytes);
        editor->btnUpload->click();
        const std::vector<TRecordedRequest> uploads = Sent("image.upload");
        ASSERT_EQ(uploads.size(), c.Sent ? 1u : 0u);
        if (c.Sent) {
            // The file's bytes are sent unchanged, padding included, and are not encoded again
            // from the decoded image.
            EXPECT_EQ(uploads[0].value("image"), MemoryToBase64(c.Bytes));
            EXPECT_TRUE(Texts().isEmpty());
        } else if (c.Bytes.size() > kMaxCoverSize) {
            EXPECT_EQ(Texts(), QStringList{"图片超过限定大小！"});
        } else {
            // Unreadable content is reported in a box and in the log, with a text of its own that
            // differs from the one for size.
            ASSERT_EQ(Texts().size(), 1);
            EXPECT_TRUE(Texts()[0].contains("图片无法加载"));
            EXPECT_TRUE(errorLog().contains("图片无法加载"));
        }
    }
}

TEST(HtmlEditTest, AnUntouchedTextComesBackAsGivenAndNamedResourcesAreNeverLoaded) {
    QTemporaryDir dir;
    const QString picture = dir.filePath("secret.png");
    // The picture really exists on disk. A missing file would also leave the text without a
    // picture and prove nothing.
    QImage(8, 8, QImage::Format_RGB32).save(picture);
    const QString html = "<p>看<img src=\"" + QUrl::fromLocalFile(picture).toString() + "\"/> 这里</p>";
    THtmlEdit edit;
    edit.resize(300, 200);
    edit.SetHtml(html);
    // Showing and painting make the document ask for the picture, which must neither load the file
    // nor mark the text as modified.
    edit.show();
    (void)edit.grab();
    EXPECT_FALSE(edit.Modified());
    EXPECT_EQ(edit.Html(), html);
    // The picture stands as a transparent dot: neither the file nor a broken-picture glyph shows.
    const QImage shown = edit.Editor()
                             ->document()
                             ->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture))
                             .value<QImage>();
    // The file is 8 by 8, so a size of 1 by 1 shows that the resource did not come from it.
    EXPECT_EQ(shown.size(), QSize(1, 1));
    EXPECT_EQ(shown.pixelColor(0, 0).alpha(), 0);
    // From the first change on, Html() returns the editor's content instead of the string it was
    // given, reduced to a fragment without the html frame.
    edit.Editor()->append("更多");
    EXPECT_TRUE(edit.Modified());
    EXPECT_TRUE(edit.Html().contains("更多"));
    EXPECT_FALSE(edit.Html().contains("<html"));
}

} // namespace
} // namespace tessaro::test
