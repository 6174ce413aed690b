#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

class QMessageBox;

namespace pendulum {

// The application object: its title comes from the program file's name, and
// it is the default handler of every exception that escapes an event
// handler, so that a failed command reports once and the program goes on.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The file name without its folder, cut before its first "."; every
    // letter after the first lower-cased, the first left as it is.
    static QString TitleFromProgramPath(const QString& path);
    // The message as the error box shows it: a full stop is added unless the
    // text is empty or already ends in a character at or below "." (a full
    // stop, blank, quote, "!", ")" and the like).
    static QString WithFullStop(const QString& message);

    // Shows the error box for the exception currently being handled. Called
    // only from inside a catch block.
    static void ShowCurrentException();
    static void ShowError(const QString& message);

    // Receives the fully set-up error box in place of showing it modally,
    // so that tests can look at it without blocking. Empty: show it.
    using ErrorBoxHook = std::function<void(QMessageBox& box)>;
    static void SetErrorBoxHook(ErrorBoxHook hook);
};

}  // namespace pendulum
