#pragma once

#include "forms/fmNormalForm.h"
#include "grid/CellColorDelegate.h"

#include <QPointer>
#include <QVariant>
#include <functional>
#include <map>
#include <utility>

class QLabel;
class QTableView;

namespace tessaro {

/// Base of the dialogs with grids: pictures laid over grid cells, the messenger picture and row
/// heights for word-wrapped columns.
class TfrmBaseForm : public TfrmNormalForm {
public:
    using TGridImgClick = std::function<void(const QVariant& AKeyValue)>;

    explicit TfrmBaseForm(QWidget* AOwner = nullptr);

    /// Lays the picture over the cell of the row whose AKeyField equals AKeyValue, in the column (one
    /// picture per key and column, replaced when laid again); a click calls AOnClick with the key.
    QLabel* CreateGridImg(QTableView* AView, int ARow, int AColumn, const QString& AKeyField,
                          const QVariant& AKeyValue, const QString& APicFile, QWidget* AParent,
                          TGridImgClick AOnClick);
    /// Shows or hides the picture of a key and column.
    void VisibleGridImg(const QVariant& AKeyValue, int AColumn, bool AVisible);
    void DestroyGridImg(const QVariant& AKeyValue, int AColumn);
    void DestroyAllGridImg();
    int GridImgCount() const { return static_cast<int>(FGridImgs.size()); }

    /// The click of a messenger picture: opens the chat with the number (failures shown, not raised).
    TGridImgClick RetQQClickEvent(const QString& AQQ);
    /// The messenger picture of a grid cell whose row has a number (ARowQQ; none for an empty one),
    /// drawn by the cell's delegate; a click opens the chat with the row's number.
    std::pair<TCellColorDelegate::TPicture, TCellColorDelegate::TClick>
    QQCellPicture(std::function<QString(int ARow)> ARowQQ);
    /// A messenger picture for the number at the position on the parent; nullptr for an empty number.
    QLabel* GetQQPic(QWidget* AParent, const QString& AQQ, const QPoint& APos);
    /// Fits the row heights to the word-wrapped text of the column (at least the data row height).
    void cxtvGetCellHeight(QTableView* AView, int AColumn);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    struct TImgKey {
        QString Key;
        int Column;
        bool operator<(const TImgKey& other) const {
            return Key != other.Key ? Key < other.Key : Column < other.Column;
        }
    };
    struct TImg {
        QPointer<QLabel> Label;
        QVariant KeyValue;
        TGridImgClick OnClick;
    };
    std::map<TImgKey, TImg> FGridImgs;
};

} // namespace tessaro
