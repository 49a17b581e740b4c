#pragma once

#include "Dataset.h"
#include "forms/fmNormalForm.h"

#include <QPointer>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tessaro {

class TPartnerLookup;

/// One company message: read a received (0) or sent (1) message, reply to one (2) or write a new one
/// (3). The opener reads back Status ("" unchanged, "1" read, "2" replied); 6 ends a sent message.
class TfrmDetailMsg : public TfrmNormalForm {
public:
    enum TMode { dmReceived = 0, dmSent = 1, dmReply = 2, dmNew = 3 };

    explicit TfrmDetailMsg(QWidget* AOwner = nullptr);
    ~TfrmDetailMsg() override;

    int ShowType = dmNew;
    /// Modes 0 to 2: the opener's messages, positioned on the message.
    Dataset* MsgData = nullptr;
    QString MsgID;
    QString Status;

    void FormShow() override;
    void FormDestroy() override;
    void btnReplyClick();
    void btnSendClick();
    TPartnerLookup& Lookup() const { return *FLookup; }
    Dataset* SendData() const { return FSend.get(); }

    QLabel* lblPartner = nullptr;
    QLineEdit* edtPartner = nullptr;
    QLabel* lblPartnerName = nullptr;
    QPlainTextEdit* memMessage = nullptr;
    QWidget* pnlBottom = nullptr;
    QLabel* lblNote = nullptr;
    QPushButton* btnSend = nullptr;
    QPushButton* btnReply = nullptr;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void SetMessageWritable(bool AWritable);
    /// Puts back the last accepted text when an edit would pass the limit.
    void MessageChanged();

    TPartnerLookup* FLookup = nullptr;
    std::unique_ptr<Dataset> FSend;
    QString FAccepted;
    bool FRestoring = false;
};

extern QPointer<TfrmDetailMsg> frmDetailMsg;

/// The look the message windows share: a bold title on the light blue form.
void SetMessageFormLook(QWidget& AForm, QLabel& ATitle);

} // namespace tessaro
