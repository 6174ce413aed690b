// The main window's commands and its runs: "Run" paced on the screen and
// followed by the companion, "Exit", "Clear", and the window's painting.
#include "pendulum/ui/tform1.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QRegion>
#include <QScreen>

#include <utility>

#include "pendulum/qt/plot_area_image.h"
#include "pendulum/qt/to_qt.h"
#include "pendulum/sim/pendulum_stepper.h"
#include "pendulum/ui/companionview.h"
#include "pendulum/ui/explorerview.h"
#include "pendulum/ui/readoutedit.h"
#include "pendulum/ui/surfacelabel.h"
#include "pendulum/ui/surfaceshape.h"

namespace pendulum {

TForm1::TForm1(QWidget* parent)
    : QWidget(parent)
    , raster_(QSize(kOuterBox.width, kOuterBox.height))
    , canvas_(raster_, *this)
{
    setObjectName(QStringLiteral("Form1"));
    // An empty command installs the default one.
    SetRunCommand(nullptr);
    // Everything is painted here, background included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    move(kOuterBox.left, kOuterBox.top);
    resize(kOuterBox.width, kOuterBox.height);
    clock_.start();

    // Has to come before the focus is set below: firstInTabOrder_ is null until the controls
    // exist.
    CreateControls();
    ReadDecimalSeparator();

    firstInTabOrder_->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(firstInTabOrder_))
        edit->selectAll();
}

TForm1::~TForm1() = default;

// The default command gives the run's record a callback each time it starts, because BeginRun has
// just replaced lastRun_ with an empty record. The callback refers to the window, which owns the
// record.
void TForm1::SetRunCommand(RunCommand command)
{
    runCommand_ = command ? std::move(command) : RunCommand([](TForm1& window) {
        RunRecord& record = window.lastRun_;
        record.onSampled = [&window](const StepReport& report) {
            // The companion's model gets every sampled step, even after the window has given up
            // keeping its own points.
            window.companionModel_.AddStep(report.step, WrapAngle(report.theta), report.omega);
            if (!window.pointsKept_)
                return;
            try {
                // The limit throws the same exception as a failed allocation, so that one handler
                // covers both.
                if (window.points_.size() >= kMaxKeptPoints)
                    throw std::bad_alloc();
                window.points_.push_back(report);
            } catch (const std::bad_alloc&) {
                // Too many to hold: keep none rather than a part.
                window.pointsKept_ = false;
                // Swapping with an empty vector releases the memory; clear() would keep the
                // capacity.
                std::vector<StepReport>().swap(window.points_);
            }
        };
        RunSimulation(window, &record);
    });
}

QImage TForm1::PlotImage() const { return PlotAreaImage(raster_.Image()); }

void TForm1::SetFieldTexts(const FieldTexts& texts)
{
    for (std::size_t field = 0; field < texts.size(); ++field)
        fieldsInReadingOrder_[field]->setText(QString::fromStdString(texts[field]));
}

void TForm1::ShowCompanion()
{
    // The view is created on first use and then kept, so a later call does not move it again.
    if (!companion_) {
        companion_ =
            std::make_unique<CompanionView>(companionModel_, [this](const FieldTexts& texts) { SetFieldTexts(texts); });
        // Beside the window where the screen has room; elsewhere where the
        // window system puts it.
        const QRect screen = this->screen()->availableGeometry();
        const QPoint beside(frameGeometry().right() + 1, frameGeometry().top());
        // Moves the view only if all of it fits into the screen's available area.
        if (screen.contains(QRect(beside, companion_->frameSize())))
            companion_->move(beside);
    }
    companion_->ShowRun();
    companion_->show();
    companion_->raise();
    companion_->activateWindow();
}

void TForm1::ShowExplorer()
{
    // The defaults are read first so that there is a complete set to fall back on. The assignment
    // below happens only if every field reads, so one unreadable field leaves all nine at their
    // defaults.
    RunParameters parameters = ReadRunParameters(DefaultFieldTexts());
    try {
        parameters = ReadRunParameters(ReadFieldTexts(), DecimalSeparator());
    } catch (const RunError&) {
        // The defaults stand in for fields that do not read.
    }
    if (explorer_)
        explorer_->SetParameters(parameters);
    if (!explorer_) {
        // The callback writes a changed value back into the field with the same index, using the
        // window's decimal separator so that the field can be read again.
        explorer_ = std::make_unique<ExplorerView>(parameters, [this](int field, double value) {
            fieldsInReadingOrder_[static_cast<std::size_t>(field)]->setText(
                QString::fromStdString(ExplorerValueText(value, DecimalSeparator())));
        });
    }
    explorer_->show();
    explorer_->raise();
    explorer_->activateWindow();
}

bool TForm1::CompanionShown() const { return companion_ && companion_->isVisible(); }

void TForm1::Button3Click()
{
    // The destructor calls EndRun, so the filter, the cursor and the canvas are put back even when
    // the command leaves by an exception. EndRun itself must not let one escape, since that would
    // end the program.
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
    points_.clear();
    pointsKept_ = true;
    // Leaves the parameters empty, which PresentFrame and EndRun check before they pass them on.
    lastRun_ = RunRecord{};
    companionModel_.BeginRun();
    if (CompanionShown())
        companion_->BeginRun();
    stopRequested_ = false;
    quitAfterRun_ = false;
    // Installed on the application, so it sees the events of every window, not just this one.
    // EndRun has to undo this and the override cursor exactly once each, as override cursors
    // stack.
    qApp->installEventFilter(this);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    canvas_.SetDeferred(true);
    // The read-outs take typing: the run's first repaint shows what they hold.
    BeginPacedRun(ReadoutFor(Readout::Omega)->text().toStdString(), ReadoutFor(Readout::Theta)->text().toStdString());
}

void TForm1::EndRun()
{
    // A short run may end before any frame has passed its parameters on.
    if (lastRun_.parameters)
        companionModel_.SetParameters(*lastRun_.parameters);
    companionModel_.EndRun();
    // The filter goes before the held input is delivered below; otherwise it would see those
    // events again.
    qApp->removeEventFilter(this);
    QGuiApplication::restoreOverrideCursor();
    canvas_.SetDeferred(false);
    EndPacedRun();
    if (CompanionShown())
        companion_->ShowRun();
    if (quitAfterRun_) {
        // Input held during the run is dropped here, as the program is about to quit.
        heldInput_.clear();
        QCoreApplication::quit();  // the close box during a run: as "Exit"
        return;
    }
    DeliverHeldInput();
}

// Keeps the fraction: 1,500,000 ns are 1.5 ms.
double TForm1::NowMilliseconds() { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }

// Brings the screen up to date in one repaint of the area the canvas, read-outs and progress bar
// changed. During a run it then updates the companion, lets events in and throws RunStopped if a
// stop was asked for; outside a run it returns before that and does not throw it.
void TForm1::PresentFrame()
{
    QRegion region = canvas_.TakeDirty();
    for (const Readout readout : {Readout::Omega, Readout::Theta}) {
        ReadoutEdit* const edit = ReadoutFor(readout);
        const QString shown = QString::fromStdString(ShownReadout(readout));
        if (edit->text() != shown) {
            edit->SetProgramText(shown);
            region += edit->geometry();
        }
    }
    // The range goes before the position, because a progress bar ignores a value outside its
    // range.
    if (progressBar_->minimum() != ProgressMinimum() || progressBar_->maximum() != ProgressMaximum())
        progressBar_->setRange(ProgressMinimum(), ProgressMaximum());
    if (progressBar_->value() != ProgressPosition()) {
        progressBar_->setValue(ProgressPosition());
        region += progressBar_->geometry();
    }
    // repaint() paints at once, whereas update() would wait for the event loop.
    if (!region.isEmpty())
        repaint(region);
    if (!Running())
        return;
    if (lastRun_.parameters)
        companionModel_.SetParameters(*lastRun_.parameters);
    if (CompanionShown())
        companion_->FollowRun();
    // A stop request can arrive only while events are processed, so the flag is checked right
    // after.
    QCoreApplication::processEvents();
    if (stopRequested_)
        throw RunStopped{};
}

void TForm1::Button4Click() { QCoreApplication::quit(); }

void TForm1::Button5Click()
{
    // Only the drawn layer is wiped; fields, read-outs and kept points stay.
    raster_.Clear();
    repaint();
}

// Paints from back to front: background, then labels and shapes in the order of the children, then
// the raster layer over them. Labels and shapes are plain objects, not widgets, and would not
// appear without this loop.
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
    // Becoming active is taken as the sign that the window is up and its frame known; the flag
    // makes the fit happen once.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !outerGeometryFitted_)
        FitOuterGeometry();
    QWidget::changeEvent(event);
}

void TForm1::FitOuterGeometry()
{
    // The window manager's frame is known only once the window is up; the
    // layout fixes the outer size, so the client area gives way to it.
    outerGeometryFitted_ = true;
    // With a frame of 8 by 30 pixels in total, the client area becomes that much smaller than the
    // outer box.
    const QSize frame = frameGeometry().size() - size();
    if (frame.width() <= 0 && frame.height() <= 0)
        return;
    resize(QSize(kOuterBox.width, kOuterBox.height) - frame);
    move(kOuterBox.left, kOuterBox.top);
}

void TForm1::ReadDecimalSeparator()
{
    const QString separator = QLocale::system().decimalPoint();
    // A locale without a decimal point gets ".", so the separator is never empty.
    decimalSeparator_ = separator.isEmpty() ? std::string(".") : separator.toStdString();
}

FieldTexts TForm1::ReadFieldTexts() const
{
    FieldTexts texts;
    // Both these texts and the decimal separator are converted to UTF-8, so they can be compared
    // byte by byte.
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = fieldsInReadingOrder_[i]->text().toStdString();
    return texts;
}

std::string TForm1::DecimalSeparator() const { return decimalSeparator_; }

PlotCanvas& TForm1::Canvas() { return canvas_; }

// The enumerator's value is the index, so Readout's values must stay 0 and 1.
ReadoutEdit* TForm1::ReadoutFor(Readout readout) const { return readouts_[static_cast<std::size_t>(readout)]; }

}  // namespace pendulum
