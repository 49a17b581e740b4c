/*
 * Tests the tree dialog that browses the shop's categories level by level and the recent-category
 * pop-up that offers a short list with a way into that tree. A simulated shop answers the
 * catalogue requests, so the tests can count what was asked for and refuse chosen branches. The
 * pop-up reports a choice as a window message to a registered handle, and the fixture collects
 * these messages in `received`. Posted messages arrive only when events are pumped, so the tests
 * pump before they look at that list.
 */
#include "CatalogueFixture.h"
#include "Dataset.h"
#include "TestData.h"
#include "catalogue/fmB2CSelectBookType.h"
#include "catalogue/fmBookTypeTree.h"
#include "grid/QVGrid.h"
#include "threads/WindowRegistry.h"
#include "uMsgUtils.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace tessaro::test {
namespace {

/// The shop's tree: "10" (opened first) and "13" have children, "11" says "True", which is no child flag.
class B2CCategoryPickersTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // A skip in the base set-up only returns from the base method, so it has to be checked
        // here before the simulator is used.
        if (IsSkipped())
            return;
        // An empty parent gives the four top-level entries, "10" gives "101" and "102", and
        // another parent gives one child named after it, such as "131" for "13". `failing` is read
        // at each request, so a test can refuse a branch and allow it later.
        sim().sim.setRouterResponder("b2c.combook.catalog.get", [this](const TRecordedRequest& ARequest) {
            const QString parent = ARequest.value("pcatalogId");
            if (failing.contains(parent))
                return kCommandRefused;
            QString items;
            if (parent.isEmpty())
                items =
                    "<catalog id=\"10\" name=\"图书\" hasChild=\"true\"/><catalog id=\"11\" name=\"音像\" "
                    "hasChild=\"True\"/><catalog id=\"12\" name=\"文具\"/><catalog id=\"13\" name=\"礼品\" "
                    "hasChild=\"true\"/>";
            else if (parent == "10")
                items = "<catalog id=\"101\" name=\"小说\"/><catalog id=\"102\" name=\"诗歌\" "
                        "hasChild=\"true\"/>";
            else
                items = "<catalog id=\"" + parent + "1\" name=\"子类\"/>";
            return "<b2cCombookCatalogGetResponse><catalogs>" + items +
                   "</catalogs></b2cCombookCatalogGetResponse>";
        });
        receiver = std::make_unique<QObject>();
        // The handler only stores the message. It captures the fixture, so `receiver` must not
        // outlive it.
        target = WindowRegistry().Register(receiver.get(), [this](const TWindowMessage& AMessage) {
            received.push_back(AMessage);
            return qintptr(0);
        });
    }
    void TearDown() override {
        // The forms go before the receiver they may post to, and both go before the base fixture
        // is taken down.
        tree.reset();
        popup.reset();
        receiver.reset();
        CatalogueTest::TearDown();
    }
    // Each call replaces the form in `tree`, so a reference from an earlier call must not be used
    // afterwards. The wait ends when the four top-level entries have arrived.
    TfrmBookTypeTree& ShowTree() {
        tree = NewForm<TfrmBookTypeTree>(nullptr);
        tree->show();
        WaitFor([&] { return tree->tvBookType->topLevelItemCount() == 4; });
        return *tree;
    }
    // Lists the requested parents in the order of sending; the request for the top level appears
    // as an empty string.
    QStringList Parents() const {
        QStringList parents;
        for (const auto& request : Sent("b2c.combook.catalog.get"))
            parents << request.value("pcatalogId");
        return parents;
    }
    /// A recent list the fixture keeps until the pop-up is gone.
    Dataset& Types(int ACount) {
        auto types =
            std::make_unique<Dataset>(std::vector<FieldDef>{{"TempUniqueID"}, {"NetClient"}, {"ExpireTime"}});
        // Row i is dated the i-th of January, so the highest id is the newest. The day is padded
        // to two digits, as in "2024-01-03" for i = 3.
        for (int i = 1; i <= ACount; ++i)
            types->AppendRecord({QString::number(i), "类" + QString::number(i),
                                 QString("2024-01-%1 10:00:00").arg(i, 2, 10, QChar('0'))});
        // The vector holds pointers, so a list keeps its address when later lists are added and
        // the pop-up's pointer to it stays good.
        lists.push_back(std::move(types));
        return *lists.back();
    }
    // One pop-up is reused for all showings of a test; the list, the target and the batch mode are
    // handed over anew each time.
    TfrmB2CSelectBookType& ShowPopup(Dataset& ATypes, bool ABatch) {
        if (!popup)
            popup = NewForm<TfrmB2CSelectBookType>(nullptr);
        popup->SetTypes(&ATypes, target, ABatch);
        popup->show();
        return *popup;
    }

    TFormPtr<TfrmBookTypeTree> tree;
    TFormPtr<TfrmB2CSelectBookType> popup;
    std::unique_ptr<QObject> receiver;
    THandle target = 0;
    std::vector<TWindowMessage> received;
    // Values of `pcatalogId` that the simulated shop refuses.
    QStringList failing;
    std::vector<std::unique_ptr<Dataset>> lists;
};

TEST_F(B2CCategoryPickersTest, TheTreeOpensItsFirstBranchAndFetchesAnotherOnlyWhenOpened) {
    TfrmBookTypeTree& t = ShowTree();
    // Two requests are expected before any click: one for the top level and one for "10", whose
    // branch opens by itself.
    ASSERT_EQ(Sent("b2c.combook.catalog.get").size(), 2u);
    EXPECT_TRUE(Sent("b2c.combook.catalog.get")[0].has("pcatalogId"));
    EXPECT_EQ(Parents(), (QStringList{"", "10"}));
    QTreeWidgetItem* first = t.tvBookType->topLevelItem(0);
    EXPECT_TRUE(first->isExpanded());
    EXPECT_EQ(t.tvBookType->currentItem(), first);
    ASSERT_EQ(first->childCount(), 2);
    EXPECT_EQ(first->child(1)->childCount(), 1); // "诗歌" shows its mark before its children are fetched
    EXPECT_EQ(t.tvBookType->topLevelItem(1)->childCount(), 0);
    EXPECT_EQ(t.tvBookType->topLevelItem(2)->childCount(), 0);

    QTreeWidgetItem* gifts = t.tvBookType->topLevelItem(3);
    // The refused load leaves one blank placeholder. A successful load also gives one child here,
    // so the text and not the count tells the two apart.
    failing << "13";
    gifts->setExpanded(true);
    EXPECT_EQ(gifts->childCount(), 1);
    EXPECT_TRUE(gifts->child(0)->text(0).isEmpty());
    gifts->setExpanded(false);
    failing.clear();
    // Opening the branch again after a failure has to repeat the request.
    gifts->setExpanded(true);
    ASSERT_EQ(gifts->childCount(), 1);
    EXPECT_EQ(gifts->child(0)->text(0), "子类");
    gifts->setExpanded(false);
    gifts->setExpanded(true);
    // "13" appears twice, once refused and once answered; the last opening uses the children
    // already loaded and adds no request.
    EXPECT_EQ(Parents(), (QStringList{"", "10", "13", "13"}));
}

TEST_F(B2CCategoryPickersTest, ConfirmTakesAnyLevelADoubleClickOnlyALeafAndCancelEmptiesTheChoice) {
    TfrmBookTypeTree& t = ShowTree();
    t.tvBookType->setCurrentItem(t.tvBookType->topLevelItem(0));
    // "10" has children, so the double click leaves the dialog open, while OK accepts the same
    // node.
    t.tvBookTypeDblClick();
    EXPECT_TRUE(t.isVisible());
    t.btnOKClick();
    EXPECT_EQ(t.result(), 6);
    EXPECT_EQ(t.SelectTypeID(), "10");
    EXPECT_EQ(t.SelectTypeName(), "图书");

    TfrmBookTypeTree& leaf = ShowTree();
    leaf.tvBookType->setCurrentItem(leaf.tvBookType->topLevelItem(0)->child(0));
    leaf.tvBookTypeDblClick();
    EXPECT_EQ(leaf.result(), 6);
    EXPECT_EQ(leaf.SelectTypeID(), "101");

    TfrmBookTypeTree& cancelled = ShowTree();
    QTreeWidgetItem* poems = cancelled.tvBookType->topLevelItem(0)->child(1);
    // Refusing "102" keeps the placeholder under it, which gives the test a blank node to make
    // current.
    failing << "102";
    poems->setExpanded(true);
    cancelled.tvBookType->setCurrentItem(poems->child(0));
    ASSERT_EQ(cancelled.tvBookType->currentItem(), poems->child(0));
    cancelled.btnOKClick(); // a placeholder is no choice
    EXPECT_TRUE(cancelled.isVisible());
    cancelled.btnCancelClick();
    EXPECT_EQ(cancelled.result(), 2);
    EXPECT_TRUE(cancelled.SelectTypeID().isEmpty());
    EXPECT_TRUE(cancelled.SelectTypeName().isEmpty());
}

TEST_F(B2CCategoryPickersTest, ThePopUpShowsTheNewestFirstAndScrollsPastEightRows) {
    Dataset& three = Types(3);
    TfrmB2CSelectBookType& p = ShowPopup(three, false);
    // Three rows are expected to give 3 * 25 + 15 = 90, with no header height added.
    EXPECT_EQ(p.cxgrdType->height(), 90);
    // The rows were added oldest first, so this shows that the passed list itself is reordered by
    // the pop-up.
    EXPECT_EQ(ColumnValues(three, "NetClient").first(), "类3");
    EXPECT_TRUE(p.cxgrdType->View()->horizontalHeader()->isHidden());

    ShowPopup(Types(10), false);
    const int header = p.cxgrdType->View()->horizontalHeader()->sizeHint().height();
    // Ten rows are capped at eight: 8 * 25 + 15 = 215, plus the height of the header.
    EXPECT_EQ(p.cxgrdType->height(), 8 * 25 + 15 + header);
    EXPECT_EQ(p.cxgrdType->View()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);

    ShowPopup(Types(0), false);
    EXPECT_TRUE(p.lblEmpty->isVisible());
}

TEST_F(B2CCategoryPickersTest, AChoiceIsPostedInTheModeOfItsShowingAndMoreThenCancelSendsNothing) {
    Dataset& types = Types(3);
    // Row numbers count from the newest entry, so row 0 is id "3" and row 1 is id "2". The first
    // message must stay a batch message although the pop-up is switched to single mode before the
    // events are pumped.
    ShowPopup(types, true).cxgrdTypeClick(0);
    ShowPopup(types, false).cxgrdTypeClick(1);
    Pump(50);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].Msg, WM_B2C_BOOKTYPE_BATCH);
    EXPECT_EQ(received[0].WText.value_or(""), "3");
    EXPECT_EQ(received[0].LText.value_or(""), "类3");
    EXPECT_EQ(received[1].Msg, WM_B2C_BOOKTYPE_SINGLE);
    EXPECT_EQ(received[1].WText.value_or(""), "2");
    EXPECT_FALSE(popup->isVisible());

    ShowPopup(types, false);
    QTest::keyClick(popup.get(), Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());

    ShowPopup(types, false);
    // The handler is set up before the click that opens the tree, since the dialog is answered
    // from inside it.
    WithDialog<TfrmBookTypeTree>([](TfrmBookTypeTree& ATree) {
        WaitFor([&] { return ATree.tvBookType->topLevelItemCount() == 4; });
        ATree.btnCancelClick();
    });
    popup->lblMoreClick();
    Pump(50);
    // The count is still that of the two clicks, so neither Escape nor the cancelled tree has sent
    // anything.
    EXPECT_EQ(received.size(), 2u);

    ShowPopup(types, true);
    WithDialog<TfrmBookTypeTree>([](TfrmBookTypeTree& ATree) {
        WaitFor([&] { return ATree.tvBookType->topLevelItemCount() == 4; });
        ATree.tvBookType->setCurrentItem(ATree.tvBookType->topLevelItem(2));
        ATree.btnOKClick();
    });
    popup->lblMoreClick();
    Pump(50);
    ASSERT_EQ(received.size(), 3u);
    // A choice made in the tree takes the mode of the pop-up's showing, which was batch here.
    EXPECT_EQ(received[2].Msg, WM_B2C_BOOKTYPE_BATCH);
    EXPECT_EQ(received[2].WText.value_or(""), "12");
}

} // namespace
} // namespace tessaro::test
