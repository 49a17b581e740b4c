#pragma once

#include "Dataset.h"
#include "forms/fmTableForm.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace tessaro {

class TMangerSelectLbl;
class TQVGrid;

/// The sheet detail: number, title, message, books and addressees of a subscription sheet, and its
/// sending. Mode 0 is a new sheet from the caller's selection (lines deleted here leave that selection),
/// 1 a new sheet copied from a sent one, 3 a sent sheet shown read only.
class TfrmSendZDDetail : public TfrmTableForm {
public:
    TfrmSendZDDetail(QWidget* AOwner, const QVariant& AParam);
    ~TfrmSendZDDetail() override;

    void FormShow() override;
    void FormDestroy() override;

    /// Set by the opener before showing.
    int Mode = 0;
    Dataset* BookData = nullptr;                            // mode 0: the caller's selection
    QString AforderTitle, Postscript, AforderId, AforderNo; // modes 1 and 3
    /// Read by the opener afterwards.
    bool LinesDeleted() const { return FLinesDeleted; }
    bool Sent() const { return FSent; }

    QString GetTableNo() const;
    void SetTableNo();
    void SetTitle();
    void SetVisible();
    /// The lines of a sent sheet (modes 1 and 3) and its addressees.
    void GetData();
    void SetClientType(const QString& AType, const QString& AIds, const QString& ANames);
    void RadioClickEvnt(QRadioButton* AButton);
    void btnSelectClientClick();
    void CreateSelectClient();
    /// A closed client label's number: its client leaves both lists.
    void CloseSelect(int ANumber);
    void SetIsSelectValue(const QString& AClientId);
    /// "删除" of a book line (0-based).
    void DeleteLine(int ARow);
    void btnSendZDNowClick();
    void btnAddZDBookClick();

    const QStringList& ClientIds() const { return FClientIds; }
    const QStringList& ClientNames() const { return FClientNames; }
    Dataset* Books() const;
    TMangerSelectLbl* ClientBox() const { return FClientBox.get(); }

    QLabel* cxlblZDTableNo = nullptr;
    QLineEdit* cxedtTitle = nullptr;
    QPlainTextEdit* cxmMemo = nullptr;
    QRadioButton* rbAllClient = nullptr;
    QRadioButton* rbClients = nullptr;
    QPushButton* btnSelectClient = nullptr;
    QLabel* cxlblMsg = nullptr;
    QScrollArea* scrClient = nullptr;
    TQVGrid* cxgrdBook = nullptr;
    QWidget* pnlBottom = nullptr;
    QPushButton* btnSendZDNow = nullptr;
    QPushButton* btnAddZDBook = nullptr;
    QTimer tmrGetData;

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;

private:
    void BindBooks();
    std::unique_ptr<Dataset> FLines; // modes 1 and 3
    std::unique_ptr<TMangerSelectLbl> FClientBox;
    QStringList FClientIds;
    QStringList FClientNames;
    bool FLinesDeleted = false;
    bool FSent = false;
};

extern QPointer<TfrmSendZDDetail> frmSendZDDetail;

/// What opens the detail: the mode and its values.
struct TSendZDDetailArgs {
    int Mode = 0;
    Dataset* Books = nullptr; // mode 0
    QString AforderTitle, Postscript, AforderId, AforderNo;
};

/// How the detail ended: its modal result and its two flags.
struct TSendZDDetailResult {
    int ModalResult = 0;
    bool LinesDeleted = false;
    bool Sent = false;
};

/// Shows the detail modally.
TSendZDDetailResult OpenSendZDDetail(QWidget* AParent, const TSendZDDetailArgs& AArgs);

} // namespace tessaro
