#pragma once

#include "boxes/fmShowModal.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace tessaro {

/// The action of a link; an empty entry closes the box without calling anything.
using TLinkCallback = std::function<void(QObject* ASender)>;

/// A notice with action links below the text; a link calls its action and closes the box with 6.
class TfrmShowModalEx : public TfrmShowModal {
public:
    explicit TfrmShowModalEx(QWidget* AOwner = nullptr);

    void SetLinks(const QString& ACaptions, std::vector<TLinkCallback> ACallbacks);
    void FormShow() override;

    QWidget* cxgrpBtn = nullptr;
    /// The links in caption order, once the box was shown.
    QList<QLabel*> Links() const { return FLinks; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void LinkClick(QLabel* ALink);

    QStringList FCaptions;
    std::vector<TLinkCallback> FCallbacks;
    QList<QLabel*> FLinks;
    static constexpr int LinkGap = 12;
};

/// Shows the box modally with one link per ";"-joined caption; the focus goes back to a visible owner.
void ShowModalEx(const QString& AMsg, const QString& ACaptions, std::vector<TLinkCallback> ACallbacks,
                 QWidget* AOwner = nullptr);

} // namespace tessaro
