#include "ApplicationComposition.h"
#include "ProgramBody.h"
#include "uMainWindowShooter.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The navigation page's web view shares the window's GL context.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QString screenshots = tessaro::ScreenshotFolderArgument(QApplication::arguments());
    const auto composition = tessaro::ComposeApplication();
    return tessaro::RunProgramBody(*composition, [&](tessaro::TApplicationComposition& AComposition) {
        auto window = tessaro::CreateMainForm(AComposition);
        if (!screenshots.isEmpty())
            new tessaro::TMainWindowShooter(*window, screenshots); // owned by the window
        return window;
    });
}
