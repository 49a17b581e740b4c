#pragma once

// The gallery of a library's forms: each form is rendered offscreen into a PNG file; a missing or
// blank picture, a missing Chinese font, a fault of a shown grid (GridAudit.h), an empty detail or a
// scaled picture (DetailAudit.h) or a money or date text out of its one form (TextFormAudit.h) fails the
// gallery.

#include "Definition.h"
#include "DetailAudit.h"
#include "GridAudit.h"
#include "TestDatabase.h"
#include "TextFormAudit.h"
#include "database/uDBUtils.h"
#include "platform/uClientComUtils.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <string>

namespace tessaro::test {

inline const QString CjkFamily = QStringLiteral("Noto Sans CJK SC");

class Gallery {
public:
    explicit Gallery(QString AFolder) : FFolder(std::move(AFolder)) { QDir().mkpath(FFolder); }

    void Shoot(QWidget& AWidget, const QString& AName) {
        if (!AWidget.isVisible())
            AWidget.show();
        // Layouts and deferred paints settle over a few passes.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        const QImage image = AWidget.grab().toImage();
        const QString path = FFolder + u'/' + AName + ".png";
        if (!image.save(path))
            Fail(path + " not written");
        else if (IsBlank(image))
            Fail(path + " is blank");
        else
            FNames.append(AName);
        for (const QString& fault : AuditGrids(AWidget))
            Fail(AName + ": " + fault);
        for (const QString& fault : AuditButtonsAndHeights(AWidget))
            Fail(AName + ": " + fault);
        for (const QString& fault : AuditDetailsAndPictures(AWidget))
            Fail(AName + ": " + fault);
        for (const QString& fault : AuditTextForms(AWidget))
            Fail(AName + ": " + fault);
    }
    void Fail(const QString& AWhy) {
        std::fprintf(stderr, "gallery: %s\n", qPrintable(AWhy));
        FFailed = true;
    }
    bool Failed() const { return FFailed; }
    const QStringList& Names() const { return FNames; }

private:
    static bool IsBlank(const QImage& AImage) {
        if (AImage.isNull() || AImage.width() < 2 || AImage.height() < 2)
            return true;
        const QRgb first = AImage.pixel(0, 0);
        for (int y = 0; y < AImage.height(); y += 2)
            for (int x = 0; x < AImage.width(); x += 2)
                if (AImage.pixel(x, y) != first)
                    return false;
        return true;
    }
    QString FFolder;
    QStringList FNames;
    bool FFailed = false;
};

inline bool checkCjkFont(Gallery& AGallery) {
    if (!QFontDatabase::families().contains(CjkFamily) || !QFontMetrics(QFont(CjkFamily)).inFontUcs4(U'设')) {
        AGallery.Fail("the Chinese font " + CjkFamily + " is not installed");
        return false;
    }
    return true;
}

/// Galleries draw offscreen unless a platform is named; call it before the application object exists.
inline void UseOffscreenByDefault() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

/// The output folder, a gallery program's only argument; empty after a usage line when it is missing.
inline QString GalleryFolder(int argc, char** argv, const char* AProgram) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", AProgram);
        return {};
    }
    return QString::fromLocal8Bit(argv[1]);
}

/// Makes the Chinese font the application's; false (the gallery failed) when it is not installed.
inline bool UseCjkFont(Gallery& AGallery) {
    if (!checkCjkFont(AGallery))
        return false;
    QApplication::setFont(QFont(CjkFamily, 9));
    return true;
}

/// A gallery database on the test cluster (local schema, ERP schema and sample rows) with the session
/// globals and a pool on it; nullptr without a cluster.
inline std::unique_ptr<TestDatabase> OpenGalleryDatabase(const std::string& AName = "tessaro_gallery") {
    if (!TestDatabase::available())
        return nullptr;
    auto database = std::make_unique<TestDatabase>(AName);
    database->createLocalSchema();
    database->loadErpSchema();
    database->loadErpSampleData();
    DataBaseEngine = "postgresql";
    ServerName = qEnvironmentVariable("TESSARO_PG_HOST", "127.0.0.1");
    ServerPort = qEnvironmentVariable("TESSARO_PG_PORT");
    UserName = qEnvironmentVariable("TESSARO_PG_USER", "postgres");
    DataBaseName = QString::fromStdString(database->name());
    LogInInfo.companyId = "AB12CD34";
    DBConnManager = std::make_unique<TDBConnManager>();
    return database;
}

} // namespace tessaro::test
