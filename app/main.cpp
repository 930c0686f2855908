// The program: the main window and the tool windows, created once, living
// until the main window closes.
#include "domain/logging_setup.h"
#include "ide/main_window.h"
#include "platform/rtl/formatsettings.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VORN IDE"));
    rtl::loadFromSystemLocale();
    logsetup::ConfigureLogging();

    auto* mainWindow = new TFormMain();
    mainWindow->show();
    const int rc = QApplication::exec();
    delete mainWindow;
    return rc;
}
