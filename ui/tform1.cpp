#include "ui/tform1.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegion>
#include <QSaveFile>
#include <QScreen>
#include <QShortcut>

#include <utility>

#include "pendulum/sim/plot_area.h"
#include "pendulum/sim/run_fields.h"
#include "plot/plot_area_image.h"
#include "plot/to_qt.h"
#include "run/csv_rows.h"
#include "run/run_simulation.h"
#include "ui/application.h"
#include "ui/companionview.h"
#include "ui/readoutedit.h"
#include "ui/surfacelabel.h"
#include "ui/surfaceshape.h"

namespace pendulum {

namespace {

// DejaVu Sans Condensed stands in for the faces the layout was made with:
// its text widths match the layout's label sizes within two pixels. The pixel
// heights are the layout's.
QFont ToQFont(const LayoutFont& layoutFont)
{
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(layoutFont.pixelSize);
    font.setBold(layoutFont.bold);
    return font;
}

QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A handler whose exceptions end in an error box rather than in Qt's event
// loop.
std::function<void()> Guarded(TForm1* form, void (TForm1::*handler)())
{
    return [form, handler] {
        try {
            (form->*handler)();
        } catch (...) {
            Application::ShowCurrentException();
        }
    };
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent)
    , raster_(QSize(kOuterBox.width, kOuterBox.height))
    , canvas_(raster_, *this)
{
    setObjectName(QStringLiteral("Form1"));
    SetRunCommand(nullptr);
    setWindowTitle(ToQString(kWindowCaption));
    setFont(ToQFont(kWindowFont));
    // Everything is painted here, background included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    move(kOuterBox.left, kOuterBox.top);
    resize(kOuterBox.width, kOuterBox.height);

    CreateControls();
    ReadDecimalSeparator();

    firstInTabOrder_->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(firstInTabOrder_))
        edit->selectAll();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls()
{
    // Creation order decides the painting order of the labels and the shape,
    // and the tab order is the widgets' creation order.
    QWidget* previousInTabOrder = nullptr;
    ForEachControl([&](const LayoutControl& control) {
        QWidget* const widget = CreateControl(control);
        if (!widget)
            return;
        widget->setObjectName(ToQString(control.name));
        widget->setGeometry(ToQRect(control.box));
        widget->setFont(ToQFont(control.font));
        if (!TakesFocus(control.kind)) {
            widget->setFocusPolicy(Qt::NoFocus);
            return;
        }
        if (previousInTabOrder)
            setTabOrder(previousInTabOrder, widget);
        else
            firstInTabOrder_ = widget;
        previousInTabOrder = widget;
    });

    // Ctrl+C in a field with selected text still copies the text (the
    // field's own shortcut); otherwise it copies the plot.
    new QShortcut(QKeySequence::Save, this, this, Guarded(this, &TForm1::ChooseAndSavePlot));
    new QShortcut(QKeySequence::Copy, this, this, &TForm1::CopyPlot);
    new QShortcut(CompanionView::Shortcut(), this, this, &TForm1::ShowCompanion);
    for (QLineEdit* edit : fieldsInReadingOrder_)
        edit->installEventFilter(this);
}

QWidget* TForm1::CreateControl(const LayoutControl& control)
{
    const QString name = ToQString(control.name);
    const auto button = [&](void (TForm1::*handler)()) {
        auto* push = new QPushButton(ToQString(control.text), this);
        if (control.color) {
            QPalette palette = push->palette();
            palette.setColor(QPalette::ButtonText, ToQColor(*control.color));
            push->setPalette(palette);
        }
        // Enter on a focused button clicks it; with no dialog around, no
        // button becomes the default, so Enter in a field clicks nothing.
        push->setAutoDefault(true);
        connect(push, &QPushButton::clicked, this, Guarded(this, handler));
        return push;
    };
    switch (control.kind) {
    case ControlKind::kLabel:
        new SurfaceLabel(name, ToQRect(control.box), ToQString(control.text), ToQFont(control.font),
                         ToQColor(control.color.value()), control.flow, this);
        return nullptr;
    case ControlKind::kPlotArea:
        plotArea_ = new SurfaceShape(name, ToQRect(control.box), ToQColor(control.color.value()),
                                     ToQColor(kPlotBorderColor), this);
        return nullptr;
    case ControlKind::kField: {
        const auto field = static_cast<std::size_t>(FieldOfControl(control.name).value());
        auto* edit = new QLineEdit(ToQString(kRunFields[field].defaultText), this);
        fieldsInReadingOrder_[field] = edit;
        return edit;
    }
    case ControlKind::kOmegaReadout:
    case ControlKind::kThetaReadout: {
        const Readout readout = control.kind == ControlKind::kOmegaReadout ? Readout::Omega : Readout::Theta;
        return readouts_[static_cast<std::size_t>(readout)] = new ReadoutEdit(this);
    }
    case ControlKind::kRunButton:
        return button(&TForm1::Button3Click);
    case ControlKind::kExitButton:
        return button(&TForm1::Button4Click);
    case ControlKind::kClearButton:
        return button(&TForm1::Button5Click);
    case ControlKind::kProgressBar:
        progressBar_ = new QProgressBar(this);
        progressBar_->setRange(0, 100);
        progressBar_->setValue(0);
        progressBar_->setTextVisible(false);
        return progressBar_;
    }
    return nullptr;
}

void TForm1::SetRunCommand(RunCommand command)
{
    runCommand_ = command ? std::move(command) : RunCommand([](TForm1& window) {
        RunRecord& record = window.lastRun_;
        record.onSampled = [&window](const StepReport& report) {
            if (!window.pointsKept_)
                return;
            try {
                if (window.points_.size() >= kMaxKeptPoints)
                    throw std::bad_alloc();
                window.points_.push_back(report);
            } catch (const std::bad_alloc&) {
                // Too many to hold: keep none rather than a part.
                window.pointsKept_ = false;
                std::vector<StepReport>().swap(window.points_);
            }
        };
        RunSimulation(window, &record);
    });
}

QImage TForm1::PlotImage() const { return PlotAreaImage(raster_.Image()); }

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
    QString reason = QStringLiteral("the image could not be encoded");
    if (PlotImage().save(&buffer, "PNG") && WriteWhole(path, bytes, reason))
        return true;
    Application::ShowError(QStringLiteral("Could not save the plot to '%1': %2").arg(path, reason));
    return false;
}

void TForm1::CopyPlot() { QGuiApplication::clipboard()->setImage(PlotImage()); }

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
    if (running_ || !plotArea_->Geometry().contains(event->pos())) {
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
    menu.exec(event->globalPos());
}

void TForm1::SetFieldTexts(const FieldTexts& texts)
{
    for (std::size_t field = 0; field < texts.size(); ++field)
        fieldsInReadingOrder_[field]->setText(QString::fromStdString(texts[field]));
}

void TForm1::ShowCompanion()
{
    if (!companion_) {
        companion_ = std::make_unique<CompanionView>(lastRun_, points_,
                                                     [this](const FieldTexts& texts) { SetFieldTexts(texts); });
        // Beside the window where the screen has room; elsewhere where the
        // window system puts it.
        const QRect screen = this->screen()->availableGeometry();
        const QPoint beside(frameGeometry().right() + 1, frameGeometry().top());
        if (screen.contains(QRect(beside, companion_->frameSize())))
            companion_->move(beside);
    }
    companion_->ShowRun(pointsKept_);
    companion_->show();
    companion_->raise();
    companion_->activateWindow();
}

bool TForm1::CompanionShown() const { return companion_ && companion_->isVisible(); }

void TForm1::Button3Click()
{
    struct RunScope {
        TForm1& form;
        ~RunScope() { form.EndRun(); }
    };
    BeginRun();
    const RunScope scope{*this};
    runCommand_(*this);
}

void TForm1::BeginRun()
{
    running_ = true;
    points_.clear();
    pointsKept_ = true;
    lastRun_ = RunRecord{};
    if (companion_)
        companion_->BeginRun();
    stopRequested_ = false;
    quitAfterRun_ = false;
    qApp->installEventFilter(this);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    canvas_.SetDeferred(true);
    progressPosition_ = progressBar_->value();
    for (const Readout readout : {Readout::Omega, Readout::Theta}) {
        const int i = static_cast<int>(readout);
        setReadoutText_[i] = repaintedReadoutText_[i] = ReadoutFor(readout)->text();
    }
    frameClock_.start();
}

void TForm1::EndRun()
{
    running_ = false;
    qApp->removeEventFilter(this);
    QGuiApplication::restoreOverrideCursor();
    canvas_.SetDeferred(false);
    for (const Readout readout : {Readout::Omega, Readout::Theta})
        ReadoutFor(readout)->SetProgramText(setReadoutText_[static_cast<int>(readout)]);
    progressBar_->setValue(progressPosition_);
    if (CompanionShown())
        companion_->ShowRun(pointsKept_);
    if (quitAfterRun_) {
        heldInput_.clear();
        QCoreApplication::quit();  // the close box during a run: as "Exit"
        return;
    }
    DeliverHeldInput();
}

void TForm1::DeliverHeldInput()
{
    std::vector<HeldEvent> held;
    held.swap(heldInput_);
    for (HeldEvent& entry : held) {
        if (entry.receiver)
            QCoreApplication::postEvent(entry.receiver, entry.event.release());
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (!running_) {
        // A field takes Ctrl+C for its text; with nothing selected it is the
        // plot's.
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) &&
            !edit->hasSelectedText()) {
            CopyPlot();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        stopRequested_ = true;
        return true;
    }
    switch (event->type()) {
    case QEvent::Close:
        if (watched == this) {
            stopRequested_ = true;
            quitAfterRun_ = true;
            event->ignore();
            return true;
        }
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        break;
    default:
        return false;
    }
    // Input is held where it reaches a widget (or a shortcut), not at the
    // window the window system hands it to. On its way from there the
    // window's own bookkeeping (which button was pressed on which widget,
    // who grabs the mouse) goes on as usual; an event held at the window
    // would come back later to a state it no longer matches, and a click on
    // another button would be lost.
    if (watched->isWindowType())
        return false;
    heldInput_.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
    return true;
}

void TForm1::MaybePresentFrame()
{
    if (frameClock_.elapsed() < frameMilliseconds_)
        return;
    PresentFrame();
    frameClock_.restart();
}

void TForm1::PresentFrame()
{
    QRegion region = canvas_.TakeDirty();
    for (const Readout readout : {Readout::Omega, Readout::Theta}) {
        ReadoutEdit* const edit = ReadoutFor(readout);
        const QString& shown = repaintedReadoutText_[static_cast<int>(readout)];
        if (edit->text() != shown) {
            edit->SetProgramText(shown);
            region += edit->geometry();
        }
    }
    if (progressBar_->value() != progressPosition_) {
        progressBar_->setValue(progressPosition_);
        region += progressBar_->geometry();
    }
    // One synchronous repaint of everything that changed; then the window
    // system's events, of which the filter lets only Escape and the close
    // box act before the run has ended.
    if (!region.isEmpty())
        repaint(region);
    if (CompanionShown())
        companion_->FollowRun();
    QCoreApplication::processEvents();
    if (stopRequested_)
        throw RunStopped{};
}

void TForm1::Button4Click() { QCoreApplication::quit(); }

void TForm1::Button5Click()
{
    raster_.Clear();
    repaint();
}

void TForm1::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.fillRect(event->rect(), ToQColor(kWindowColor));
    for (QObject* child : children()) {
        if (auto* label = qobject_cast<SurfaceLabel*>(child))
            label->Paint(painter);
        else if (auto* shape = qobject_cast<SurfaceShape*>(child))
            shape->Paint(painter);
    }
    painter.drawImage(0, 0, raster_.Image());
}

void TForm1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        ReadDecimalSeparator();
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !outerGeometryFitted_)
        FitOuterGeometry();
    QWidget::changeEvent(event);
}

void TForm1::FitOuterGeometry()
{
    // The window manager's frame is known only once the window is up; the
    // layout fixes the outer size, so the client area gives way to it.
    outerGeometryFitted_ = true;
    const QSize frame = frameGeometry().size() - size();
    if (frame.width() <= 0 && frame.height() <= 0)
        return;
    resize(QSize(kOuterBox.width, kOuterBox.height) - frame);
    move(kOuterBox.left, kOuterBox.top);
}

void TForm1::ReadDecimalSeparator()
{
    const QString separator = QLocale::system().decimalPoint();
    decimalSeparator_ = separator.isEmpty() ? std::string(".") : separator.toStdString();
}

FieldTexts TForm1::ReadFieldTexts() const
{
    FieldTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = fieldsInReadingOrder_[i]->text().toStdString();
    return texts;
}

std::string TForm1::DecimalSeparator() const { return decimalSeparator_; }

PlotCanvas& TForm1::Canvas() { return canvas_; }

ReadoutEdit* TForm1::ReadoutFor(Readout readout) const { return readouts_[static_cast<std::size_t>(readout)]; }

void TForm1::RepaintReadout(Readout readout)
{
    if (!running_) {
        ReadoutFor(readout)->repaint();
        return;
    }
    const int i = static_cast<int>(readout);
    repaintedReadoutText_[i] = setReadoutText_[i];
    MaybePresentFrame();
}

void TForm1::SetReadoutText(Readout readout, const std::string& text)
{
    if (!running_) {
        ReadoutFor(readout)->SetProgramText(QString::fromStdString(text));
        return;
    }
    setReadoutText_[static_cast<int>(readout)] = QString::fromStdString(text);
}

void TForm1::SetProgressMinimum(int minimum) { progressBar_->setMinimum(minimum); }

void TForm1::SetProgressMaximum(int maximum) { progressBar_->setMaximum(maximum); }

void TForm1::SetProgressPosition(int position)
{
    if (!running_) {
        progressBar_->setValue(position);
        return;
    }
    // Called on every step; the position changes a hundred times a run.
    if (position == progressPosition_)
        return;
    progressPosition_ = position;
    MaybePresentFrame();
}

}  // namespace pendulum
