#pragma once

#include "Dataset.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace tessaro {

/// The tray menu: two rows, "打开" and "退出", over an in-memory dataset of a picture index
/// (COMPANYTYPE) and a text (COMPANYNAME). Needs no database, so it opens while the database is down.
class TfrmPopuForm : public QWidget {
public:
    explicit TfrmPopuForm(QWidget* AOwner = nullptr);
    ~TfrmPopuForm() override;

    static constexpr int RowHeight = 22;
    Dataset& Rows() const { return *FRows; }
    /// The row under the mouse, -1 when none.
    int HotRow() const { return FHotRow; }
    void SetHotRow(int ARow);
    /// What a click on the row does: "打开" opens the main window, "退出" asks it to exit.
    void RowClick(int ARow);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;

private:
    std::unique_ptr<Dataset> FRows;
    int FHotRow = -1;
};

extern QPointer<TfrmPopuForm> frmPopuForm;

/// Shows the menu with its bottom at AY and its left at AX, topmost.
void ShowPopuForm(int AY, int AX);

} // namespace tessaro
