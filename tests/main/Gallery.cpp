// Renders the start-up windows offscreen into PNG files, one per window and state.
//   OrdwickGallery <output folder>
#include "fmIniDataBaseInfo.h"
#include "fmSetDataBase.h"
#include "platform/uClientComUtils.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <cstdio>

namespace {

using namespace tessaro;

bool Shoot(QWidget& AWidget, const QString& AFolder, const QString& AName) {
    QApplication::processEvents();
    const QImage image = AWidget.grab().toImage();
    const QString path = AFolder + u'/' + AName + ".png";
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "gallery: %s not written\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    QDir().mkpath(folder);
    bool ok = true;

    ServerName = QStringLiteral("127.0.0.1");
    ServerPort.clear();
    DataBaseName = QStringLiteral("ERP01");
    UserName = QStringLiteral("sa");
    Password = QStringLiteral("secret");
    {
        const auto form = NewForm<TfrmSetDataBase>();
        form->show();
        ok = Shoot(*form, folder, "TfrmSetDataBase") && ok;
    }

    const struct {
        const char* name;
        const char* tip;
        int progress;
        const char* button;
    } states[] = {
        {"TfrmIniDataBaseInfo-running", "检查数据表结构", 35, nullptr},
        {"TfrmIniDataBaseInfo-failed", "检查数据表结构", 60, "检查数据表结构"},
        {"TfrmIniDataBaseInfo-done", "完成", 100, "成功"},
    };
    for (const auto& state : states) {
        const auto form = NewForm<TfrmIniDataBaseInfo>();
        form->show();
        // A picture of the window only: the run itself needs a database.
        form->tmrStart.stop();
        form->cxlblTips->setText(QString::fromUtf8(state.tip));
        form->cxProgressBar->setValue(state.progress);
        if (state.button) {
            form->btnComplete->setText(QString::fromUtf8(state.button));
            form->btnComplete->setEnabled(true);
            form->btnComplete->show();
        }
        ok = Shoot(*form, folder, state.name) && ok;
    }
    return ok ? 0 : 1;
}
