/*
 * Checks the shipping information dialog, whose values are set by the caller before FormShow
 * chooses the title and fills the boxes.
 */
#include "matching/fmShowShippingInfo.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

TEST(ShippingInfo, TheTitleFollowsTheModeAndTheDateShowsAsADay) {
    // Modes 1 and 2 have their own titles and 3 gets the general one. The time of day is dropped,
    // an empty date stays empty, and text that is no date shows as 1900-01-01.
    const struct {
        int mode;
        const char* date;
        const char* title;
        const char* shown;
    } cases[] = {
        {1, "2014-03-05 10:00:00", "发货信息", "2014-03-05"},
        {2, "", "到货信息", ""},
        {3, "abc", "信息", "1900-01-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto form = NewForm<TfrmShowShippingInfo>();
        form->FreightNo = "YD-1";
        form->FreightWay = "铁路";
        form->FreightDate = QString::fromUtf8(c.date);
        form->RailwayAmount = "3";
        // Mode and values must be set by now, because FormShow reads them.
        form->ShowMode = c.mode;
        form->FormShow();
        EXPECT_EQ(form->lblFormTitle->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(form->cxedtFreightDate->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(form->cxedtFreightNo->text(), "YD-1");
        EXPECT_EQ(form->cxedtFreightWay->text(), "铁路");
        EXPECT_EQ(form->cxedtRailWayAmout->text(), "3");
        EXPECT_TRUE(form->cxedtFreightNo->isReadOnly());
        form->btnClose->click();
        EXPECT_EQ(form->result(), 7);
    }
}

} // namespace
} // namespace tessaro::test
