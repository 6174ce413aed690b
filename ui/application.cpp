/*
 * Sets up the application's name and icon, and turns exceptions that escape event handlers into an
 * error box so that the event loop can go on. The path runs from notify through
 * ShowCurrentException to ShowError, which either runs the box or hands it to the hook.
 */
#include "pendulum/ui/application.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>

#include <utility>

#include "pendulum/run/error_box_text.h"

namespace pendulum {

namespace {

Application::ErrorBoxHook& ErrorBoxHookSlot()
{
    // Built on first use, so a hook can be set before the application object exists.
    static Application::ErrorBoxHook hook;
    return hook;
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // Only the name: a display name would be appended to every window
    // caption by some platforms, and the main window's caption is fixed.
    setApplicationName(TitleFromProgramPath(applicationFilePath()));
    // The icon the desktop shows for the window, in every size built.
    QIcon icon;
    for (const QString& size : QDir(QStringLiteral(":/icons")).entryList())
        icon.addFile(QStringLiteral(":/icons/%1/pendulum.png").arg(size));
    setWindowIcon(icon);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
    }
    // Reached only after an exception: the event is reported as not handled.
    return false;
}

QString Application::TitleFromProgramPath(const QString& path)
{
    // Without a slash lastIndexOf gives -1, and the whole path is the name. "/opt/PENDULUM.v2.exe"
    // is cut at its first dot to "PENDULUM" and becomes "Pendulum".
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString Application::WithFullStop(const QString& message)
{
    return QString::fromStdString(ErrorBoxText(message.toStdString()));
}

void Application::ShowCurrentException()
{
    const std::string message = CurrentErrorMessage();
    ShowError(QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
}

void Application::ShowError(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, applicationName(), WithFullStop(message), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    // The box lives on this stack frame, so a hook must not keep the reference.
    if (ErrorBoxHookSlot()) {
        ErrorBoxHookSlot()(box);
        return;
    }
    box.exec();
}

void Application::SetErrorBoxHook(ErrorBoxHook hook) { ErrorBoxHookSlot() = std::move(hook); }

}  // namespace pendulum
