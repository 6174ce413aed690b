// Shows the main window as at start and saves what it shows to the PNG file
// named by the first argument; with "--after-run" second, presses "Run" on
// the default texts first.
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

#include "ui/application.h"
#include "ui/tform1.h"

int main(int argc, char** argv)
{
    const bool afterRun = argc == 3 && QByteArray(argv[2]) == "--after-run";
    if (argc != 2 && !afterRun) {
        std::fprintf(stderr, "usage: window_screenshot OUTPUT.png [--after-run]\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    pendulum::Application application(argc, argv);
    pendulum::TForm1 form;
    form.show();
    int status = 0;
    // Once the window is up and painted, take it as it is.
    QTimer::singleShot(500, &form, [&] {
        if (afterRun)
            form.findChild<QPushButton*>(QStringLiteral("Button3"))->click();
        status = form.grab().toImage().save(output) ? 0 : 1;
        QCoreApplication::quit();
    });
    application.exec();
    return status;
}
