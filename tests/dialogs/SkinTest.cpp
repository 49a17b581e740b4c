/*
 * Checks how forms get their skin pictures, from the path behind an enumeration value to loading
 * and hover swapping, then how failures are logged and how the progress thread posts its messages.
 * TFormUI derives paths with the help of its owner widget, TCommonEvent builds a header and a quit
 * button, and the tests compare what a widget shows with the picture files pixel by pixel. Hover
 * is played by sending events directly to the widgets. Some tests change process-wide state,
 * namely TESSARO_HOME and the message dispatcher, and clear it again at their end.
 */
#include "LocalDBFixture.h"
#include "boxes/MsgBoxUtils.h"
#include "forms/fmNormalForm.h"
#include "platform/uClientComUtils.h"
#include "settings/uAppPaths.h"
#include "threads/ProgressThread.h"
#include "threads/QtWindowMessageDispatcher.h"
#include "ui/uFormUIUtils.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

TEST(SkinPathTest, MembersNameTheirFolderAndFile) {
    QWidget owner;
    const TFormUI ui(&owner);
    struct Case {
        TImgType type;
        const char* path;
    };
    const Case cases[] = {{itUpdateLogo, "/Skin/UpdateLogo.png"},
                          {itPubFocuse, "/Skin/Public/dirFocuse.png"},
                          {itMainClient, "/Skin/Main/client.png"},
                          {itPXTHUpFocuse, "/Skin/Table/PXTH/UpFocuse.png"},
                          {itEditBkOkFocus, "/Skin/Table/Book/EditBkOkFocus.png"}};
    for (const auto& c : cases)
        EXPECT_EQ(ui.GetPicPath(c.type), AppFolder() + c.path);
    // These numbers are pinned, so a picture inserted before them fails here. The last member has
    // to be one below ImgTypeCount, as the loop over the pictures relies on it.
    EXPECT_EQ(int(itIcoOk), 112);
    EXPECT_EQ(int(itIcoQues), 113);
    EXPECT_EQ(int(itIcoExcl), 114);
    EXPECT_EQ(int(itEditBkOkFocus), ImgTypeCount - 1);
}

TEST(SkinPathTest, Tag100ReadsFromTheSetUpFolder) {
    QWidget owner;
    // The owner's Tag picks the folder: 100 puts one more directory before Skin, and the rest of
    // the path is as usual.
    owner.setProperty("Tag", 100);
    EXPECT_EQ(TFormUI(&owner).GetPicPath(itPubOK), AppFolder() + "/OrdwickSetUp/Skin/Public/ok.png");
}

TEST(SkinPathTest, EveryPictureExistsBesideTheProgram) {
    QWidget owner;
    const TFormUI ui(&owner);
    // The cast needs an enumeration without gaps. QImage is null both for a missing file and for
    // one it cannot decode.
    for (int i = 0; i < ImgTypeCount; ++i)
        EXPECT_FALSE(QImage(ui.GetPicPath(TImgType(i))).isNull()) << ui.GetPicPath(TImgType(i)).toStdString();
    // The tool-button pictures outside the enumeration, each with its hover picture.
    for (const char* extra : {"Skin/Main/BaseHeader.PNG",
                              "Skin/Main/imgQuitDialog.jpg",
                              "Skin/Main/imgQuitDownDialog.jpg",
                              "Skin/Main/Header.jpg",
                              "Skin/Public/SearchFocuse.png",
                              "Skin/Public/Print.png",
                              "Skin/Public/PrintFocuse.png",
                              "Skin/Public/LoadDown.png",
                              "Skin/Public/LoadDownFocuse.png",
                              "Skin/Table/BaseInfo/UpStock.png",
                              "Skin/Table/BaseInfo/UpStockFocuse.png",
                              "Skin/Table/BaseInfo/UpBookType.png",
                              "Skin/Table/BaseInfo/UpBookTypeFocuse.png",
                              "Skin/Table/BaseInfo/DownBook.png",
                              "Skin/Table/BaseInfo/DownBookFocuse.png",
                              "Skin/Table/Order/AddZD.png",
                              "Skin/Table/Order/AddZDFocuse.png",
                              "Skin/Table/User/AddUser.png",
                              "Skin/Table/User/AddUserFocuse.png",
                              "Skin/Table/User/ChangePass.png",
                              "Skin/Table/User/ChangePassFocuse.png"})
        EXPECT_FALSE(QImage(AppResourcePath(extra)).isNull()) << extra;
}

TEST(SkinColourTest, WindowsColoursAreBlueGreenRed) {
    // The low byte is red: 0xF0C435 splits into blue F0, green C4 and red 35. The selection colour
    // 147, 214, 249 is therefore 0xF9D693.
    EXPECT_EQ(WinColor(0xF0C435), QColor(0x35, 0xC4, 0xF0));
    EXPECT_EQ(WinColor(TFormUIBase().SelectionColor), QColor(147, 214, 249));
}

TEST(HeaderTest, PiecesCoverTheScreenWithOneToSpare) {
    struct Case {
        int screen;
        int pieces;
    };
    // The cases fit the screen width divided by 1270 and rounded up, plus one: 1270 gives 1 + 1 =
    // 2, and 1271 gives 2 + 1 = 3.
    for (const Case c : {Case{800, 2}, Case{1270, 2}, Case{1271, 3}, Case{2540, 3}, Case{2541, 4}})
        EXPECT_EQ(TCommonEvent::HeaderPieceCount(c.screen), c.pieces) << c.screen;
}

TEST(QuitButtonTest, HoverSwapsThePictureAndAClickRefuses) {
    QDialog form;
    form.resize(300, 200);
    QWidget top(&form);
    top.resize(300, 25);
    TCommonEvent events;
    events.OwnerForm = &form;
    // The header comes before the button, so that the first label under top is a header piece; the
    // test moves the mouse over it later.
    events.CreatHeader(&top, AppResourcePath("Skin/Main/BaseHeader.PNG"), 1, 0);
    events.CreatButton(&top, AppResourcePath("Skin/Main/imgQuitDialog.jpg"));
    ASSERT_TRUE(events.QuitImage);
    EXPECT_EQ(events.QuitImage->x(), 300 - events.QuitImage->width());
    const QImage normal = events.QuitImage->pixmap().toImage();
    const QImage down(AppResourcePath("Skin/Main/imgQuitDownDialog.jpg"));

    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(events.QuitImage, &move);
    // QImage also compares the pixel format, so the file is brought to the format of the pixmap
    // first.
    EXPECT_EQ(events.QuitImage->pixmap().toImage(), down.convertToFormat(normal.format()));
    EXPECT_EQ(events.QuitImage->property("Tag").toInt(), 1);
    QWidget* piece = top.findChildren<QLabel*>().first();
    // No leave event is sent: a move over the header is what restores the normal picture and sets
    // Tag back to 0.
    QApplication::sendEvent(piece, &move);
    EXPECT_EQ(events.QuitImage->pixmap().toImage(), normal);
    EXPECT_EQ(events.QuitImage->property("Tag").toInt(), 0);

    form.show();
    QTest::mouseClick(events.QuitImage, Qt::LeftButton);
    EXPECT_EQ(form.result(), 7);
}

// The icon is asked for at the button's icon size, so a match with Picture() also means that this
// size fits the picture. Both use ARGB32 because images of different formats do not compare equal.
QImage Shown(const QAbstractButton& AButton) {
    return AButton.icon().pixmap(AButton.iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage Picture(const TFormUI& AUI, TImgType AType) {
    return QImage(AUI.GetPicPath(AType)).convertToFormat(QImage::Format_ARGB32);
}

TEST(SkinButtonTest, ShowsThePictureAloneAndItsHoverPictureUnderTheMouse) {
    QWidget owner;
    const TFormUI ui(&owner);
    QPushButton button(QStringLiteral("删除"), &owner);
    // The caption moves from the text to the tool tip, so that the picture stands alone, and the
    // button takes the picture's size.
    ASSERT_TRUE(ui.LoadSkinButton(&button, itPubDelete, itPubDeleteFocuse));
    EXPECT_TRUE(button.text().isEmpty());
    EXPECT_EQ(button.toolTip(), QStringLiteral("删除"));
    EXPECT_EQ(button.size(), Picture(ui, itPubDelete).size());
    EXPECT_EQ(Shown(button), Picture(ui, itPubDelete));

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(Shown(button), Picture(ui, itPubDeleteFocuse));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(Shown(button), Picture(ui, itPubDelete));

    // A second call changes the pictures; the swapping goes on with the new ones.
    ASSERT_TRUE(ui.LoadSkinButton(&button, itPubSend, itPubSendFocuse));
    EXPECT_EQ(Shown(button), Picture(ui, itPubSend));
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(Shown(button), Picture(ui, itPubSendFocuse));
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(Shown(button), Picture(ui, itPubSend));

    button.setEnabled(false);
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(Shown(button), Picture(ui, itPubSend)) << "a disabled button does not light up";
}

TEST(SkinButtonTest, ACaptionSetAgainReplacesTheToolTip) {
    QWidget owner;
    const TFormUI ui(&owner);
    QPushButton button(QStringLiteral("发布"), &owner);
    ASSERT_TRUE(ui.LoadSkinButton(&button, itBaseUpBook, itBaseUpBookFocuse));
    // The first call emptied the text, so a caption found by the second was set in between and
    // replaces the old tool tip.
    button.setText(QStringLiteral("同步"));
    ASSERT_TRUE(ui.LoadSkinButton(&button, itBaseB2CUpBook, itBaseB2CUpBookFocuse));
    EXPECT_TRUE(button.text().isEmpty());
    EXPECT_EQ(button.toolTip(), QStringLiteral("同步"));
}

/// A form whose show handler fails.
class TfrmFailing : public TfrmNormalForm {
public:
    using TfrmNormalForm::TfrmNormalForm;
    // The base handler runs first, so its work is done when the exception comes. Qt does not
    // support exceptions crossing its event delivery, so this one has to be caught before show()
    // returns to the test.
    void FormShow() override {
        TfrmNormalForm::FormShow();
        FormUI().LoadImgToImg(lblFormTitle, itPubOK);
        throw std::runtime_error("显示失败");
    }
};

class FormLogTest : public LocalDBFixture {
protected:
    // Matches the routine name exactly, so LoadImg does not also count the LoadImgToImg rows. The
    // name goes into the SQL text as it is and must hold no quote.
    std::unique_ptr<Dataset> errors(const QString& routine) {
        return DBAccess->OpenDataSet("SELECT * FROM " + DataTable->GetT_Error_LOG() +
                                     " WHERE MESSAGE_Type = '" + routine + "'");
    }
};

TEST_F(FormLogTest, AMissingPictureIsLoggedAndTheFormStillShows) {
    QDir empty(QDir::tempPath());
    // Moves the program folder to a place without pictures, so the loads below fail. The variable
    // has to be unset before the test ends, or later tests would miss their pictures too.
    qputenv("TESSARO_HOME", QFile::encodeName(QDir::tempPath() + "/tessaro-no-skin"));
    QDialog form;
    QPushButton button(&form);
    QLabel image(&form);
    const TFormUI ui(&form);
    EXPECT_FALSE(ui.LoadImg(&button, itPubOK));
    EXPECT_FALSE(ui.LoadImgToImg(&image, itIcoOk));
    EXPECT_TRUE(button.icon().isNull());
    // A skin button whose picture is missing keeps its caption, so it can still be read and clicked.
    QPushButton send(QStringLiteral("发送"), &form);
    EXPECT_FALSE(ui.LoadSkinButtonFile(&send, "Public/Send.png", "Public/SendFocuse.png"));
    EXPECT_EQ(send.text(), QStringLiteral("发送"));
    EXPECT_TRUE(send.icon().isNull());
    form.show();
    EXPECT_TRUE(form.isVisible());
    qunsetenv("TESSARO_HOME");
    const auto rows = errors("LoadImg");
    // Three failed loads leave two rows under LoadImg and one under LoadImgToImg. The first row
    // belongs to the first call, for ok.png.
    ASSERT_EQ(rows->RecordCount(), 2);
    EXPECT_TRUE(rows->FieldByName("MESSAGE").AsString().contains("Skin/Public/ok.png"));
    EXPECT_EQ(errors("LoadImgToImg")->RecordCount(), 1);
}

TEST_F(FormLogTest, AFailingHandlerIsLoggedAndShownAsAWarning) {
    // Has to exist before the form is shown, since it records the warning box raised during
    // show().
    TMsgBoxAnswers answers;
    auto form = NewForm<TfrmFailing>();
    form->show();
    EXPECT_TRUE(form->isVisible());
    const auto rows = errors("FormShow");
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_TRUE(rows->FieldByName("LOG_ID").AsString().startsWith("FormShow"));
    EXPECT_EQ(rows->FieldByName("MESSAGE").AsString(), "显示失败");
    ASSERT_EQ(answers.Records().size(), 1u);
    EXPECT_EQ(answers.Records()[0].Title, "提示");
    EXPECT_EQ(answers.Records()[0].Text, "显示失败");
    EXPECT_EQ(answers.Records()[0].Icon, int(itIcoExcl));
}

TEST(ProgressThreadTest, PostsUntilTerminated) {
    auto dispatcher = std::make_shared<TQtWindowMessageDispatcher>();
    SetWindowMessageDispatcher(dispatcher);
    QObject window;
    int pumps = 0;
    const THandle handle = WindowRegistry().Register(&window, [&](const TWindowMessage& m) {
        pumps += m.Msg == WM_MAIN_PROGRESS_PUMP ? 1 : 0;
        return qintptr(0);
    });
    TProgressThread pump(handle, WM_MAIN_PROGRESS_PUMP, 5);
    pump.Start();
    while (pumps < 3)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    // The running pump does not appear in the list of active threads.
    EXPECT_EQ(ActiveThreadList.Count(), 0);
    EXPECT_TRUE(pump.TerminateAndWaitFor(5000));
    // Messages posted before the thread stopped may still be queued. They are handled first, so a
    // rise during the next 30 milliseconds would come from a thread still running.
    QApplication::processEvents();
    const int after = pumps;
    QTest::qWait(30);
    EXPECT_EQ(pumps, after);
    SetWindowMessageDispatcher(nullptr);
}

} // namespace
} // namespace tessaro::test
