#include "ApplicationComposition.h"
#include "ProgramBody.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The navigation page's web view shares the window's GL context.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const auto composition = tessaro::ComposeApplication();
    return tessaro::RunProgramBody(*composition);
}
