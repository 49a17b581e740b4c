#include "ApplicationComposition.h"
#include "ProgramBody.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const auto composition = tessaro::ComposeApplication();
    return tessaro::RunProgramBody(*composition);
}
