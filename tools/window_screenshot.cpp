// Shows the main window as at start and saves what it shows to the PNG file
// named by the first argument; with "--after-run" second, presses "Run" on
// the default texts first. With "--companion" second, saves the companion
// view "Pendulum" instead, after a run of the named regime given third (the
// default texts without one), halfway through a replay of it.
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <string_view>

#include "pendulum/app/named_regimes.h"
#include "pendulum/ui/application.h"
#include "pendulum/ui/companionview.h"
#include "pendulum/ui/tform1.h"

int main(int argc, char** argv)
{
    const std::string_view mode = argc >= 3 ? argv[2] : "";
    const bool afterRun = argc == 3 && mode == "--after-run";
    const bool companion = (argc == 3 || argc == 4) && mode == "--companion";
    if (argc != 2 && !afterRun && !companion) {
        std::fprintf(stderr, "usage: window_screenshot OUTPUT.png [--after-run | --companion [REGIME]]\n");
        return 2;
    }
    std::optional<std::size_t> regime;
    if (argc == 4) {
        for (std::size_t i = 0; i < pendulum::kNamedRegimes.size(); ++i) {
            if (pendulum::kNamedRegimes[i].name == argv[3])
                regime = i;
        }
        if (!regime) {
            std::fprintf(stderr, "window_screenshot: no regime named \"%s\"\n", argv[3]);
            return 2;
        }
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    pendulum::Application application(argc, argv);
    pendulum::TForm1 form;
    form.show();
    int status = 0;
    // Once the window is up and painted, take it as it is.
    QTimer::singleShot(500, &form, [&] {
        if (companion) {
            form.ShowCompanion();
            pendulum::CompanionView& view = *form.Companion();
            if (regime)
                view.ChooseRegime(static_cast<int>(*regime));
            form.findChild<QPushButton*>(QStringLiteral("Button3"))->click();
            const pendulum::ReplayClock& clock = view.Clock();
            view.SeekTo((clock.Start() + clock.End()) / 2);
            QTimer::singleShot(200, &form, [&] {
                status = view.grab().toImage().save(output) ? 0 : 1;
                QCoreApplication::quit();
            });
            return;
        }
        if (afterRun)
            form.findChild<QPushButton*>(QStringLiteral("Button3"))->click();
        status = form.grab().toImage().save(output) ? 0 : 1;
        QCoreApplication::quit();
    });
    application.exec();
    return status;
}
