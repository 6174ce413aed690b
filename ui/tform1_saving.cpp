// The plot's and the points' export: the file names offered, the saves
// that write whole or not at all, the clipboard, and the plotting area's
// context menu.
#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QSaveFile>

#include "pendulum/qt/plot_area_image.h"
#include "pendulum/run/csv_rows.h"
#include "pendulum/ui/application.h"
#include "pendulum/ui/companionview.h"
#include "pendulum/ui/explorerview.h"
#include "pendulum/ui/surfaceshape.h"
#include "pendulum/ui/tform1.h"

namespace pendulum {

// Each field text becomes one part of the name, and parts are joined by spaces, so a space inside
// a text must not stay: "1 2/3" becomes "1_2_3", while "0,5" is kept as it is. An empty text gives
// "_", so that every field keeps its place in the name.
QString TForm1::DefaultFileName(const QString& suffix) const
{
    QStringList parts{QStringLiteral("pendulum")};
    for (const std::string& text : ReadFieldTexts()) {
        QString part = QString::fromStdString(text).trimmed();
        // Only what is safe in a file name on every system.
        for (QChar& c : part) {
            if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('-') ||
                  c == QLatin1Char('+')))
                c = QLatin1Char('_');
        }
        parts << (part.isEmpty() ? QStringLiteral("_") : part);
    }
    return parts.join(QLatin1Char(' ')) + suffix;
}

namespace {

// Writes the bytes whole or not at all, and says why not.
bool WriteWhole(const QString& path, const QByteArray& bytes, QString& reason)
{
    // QSaveFile writes to a temporary file that takes the target's place only in commit(). After
    // an earlier failure or a short write commit() is not reached, the temporary file is dropped,
    // and a file already at the path keeps its contents.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        reason = file.errorString();
        return false;
    }
    return true;
}

}  // namespace

bool TForm1::SavePlot(const QString& path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Stands only if the encoding fails, for then WriteWhole is not called; a failed write puts
    // its own reason here.
    QString reason = QStringLiteral("the image could not be encoded");
    if (PlotImage().save(&buffer, "PNG") && WriteWhole(path, bytes, reason))
        return true;
    // arg() with two strings fills both places in one pass, so a "%2" inside the path is left
    // alone.
    Application::ShowError(QStringLiteral("Could not save the plot to '%1': %2").arg(path, reason));
    return false;
}

void TForm1::CopyPlot() { QGuiApplication::clipboard()->setImage(PlotImage()); }

// The text is built whole in memory before the file is opened. With no points the file holds just
// the header. pointsKept_ is not looked at here; the context menu does that.
bool TForm1::SavePoints(const QString& path)
{
    std::string csv(kCsvHeader);
    for (const StepReport& report : points_)
        AppendCsvRow(csv, report);
    QString reason;
    if (WriteWhole(path, QByteArray::fromStdString(csv), reason))
        return true;
    Application::ShowError(QStringLiteral("Could not save the points to '%1': %2").arg(path, reason));
    return false;
}

void TForm1::ChooseAndSavePlot()
{
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save plot as PNG"), DefaultFileName(QStringLiteral(".png")),
                                     QStringLiteral("PNG images (*.png)"));
    // An empty path means that the dialog was cancelled.
    if (!path.isEmpty())
        SavePlot(path);
}

void TForm1::ChooseAndSavePoints()
{
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save points as CSV"),
                                     DefaultFileName(QStringLiteral(".csv")), QStringLiteral("CSV files (*.csv)"));
    if (!path.isEmpty())
        SavePoints(path);
}

void TForm1::contextMenuEvent(QContextMenuEvent* event)
{
    // Handled only between runs and on the plotting area; the base class gets the rest.
    if (Running() || !plotArea_->Geometry().contains(event->pos())) {
        QWidget::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    menu.addAction(QStringLiteral("Save plot as PNG..."), this, &TForm1::ChooseAndSavePlot);
    menu.addAction(QStringLiteral("Copy plot"), this, &TForm1::CopyPlot);
    if (pointsKept_) {
        menu.addAction(QStringLiteral("Save points as CSV..."), this, &TForm1::ChooseAndSavePoints);
    } else {
        menu.addAction(QStringLiteral("Points not kept: too many for memory"))->setEnabled(false);
    }
    menu.addSeparator();
    QAction* companion = menu.addAction(QStringLiteral("Pendulum"), this, &TForm1::ShowCompanion);
    companion->setShortcut(CompanionView::Shortcut());
    companion->setShortcutVisibleInContextMenu(true);
    QAction* explore = menu.addAction(QStringLiteral("Explore"), this, &TForm1::ShowExplorer);
    explore->setShortcut(ExplorerView::Shortcut());
    explore->setShortcutVisibleInContextMenu(true);
    // exec() returns once the menu is closed, so the menu can live on the stack.
    menu.exec(event->globalPos());
}

}  // namespace pendulum
