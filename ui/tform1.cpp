#include "ui/tform1.h"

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
#include <QShortcut>

#include <utility>

#include "pendulum/sim/plot_area.h"
#include "pendulum/sim/run_fields.h"
#include "plot/plot_area_image.h"
#include "plot/to_qt.h"
#include "plot/window_geometry.h"
#include "run/csv_rows.h"
#include "run/run_simulation.h"
#include "ui/application.h"
#include "ui/readoutedit.h"
#include "ui/surfacelabel.h"
#include "ui/surfaceshape.h"

namespace pendulum {

namespace {

// DejaVu Sans Condensed stands in for the faces the layout was made with:
// its text widths match the layout's label sizes within two pixels. The pixel
// heights are the layout's.
QFont LayoutFont(int pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

constexpr int kFieldLeft = 784;
constexpr int kFieldWidth = 73;
constexpr int kFieldHeight = 21;
constexpr int kCaptionLeft = 866;
constexpr int kCaptionHeight = 13;

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), raster_(QSize(kOuterWidth, kOuterHeight)), canvas_(raster_, *this)
{
    setObjectName(QStringLiteral("Form1"));
    SetRunCommand(nullptr);
    setWindowTitle(Caption());
    setFont(LayoutFont(11));
    // Everything is painted here, background included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    move(kOuterLeft, kOuterTop);
    resize(kOuterWidth, kOuterHeight);

    CreateControls();
    SetTabOrder();
    ReadDecimalSeparator();

    Edit1->setFocus();
    Edit1->selectAll();
}

TForm1::~TForm1() = default;

QString TForm1::Caption()
{
    return QStringLiteral("Davodure voridiruv") + QString(87, QLatin1Char(' ')) +
           QStringLiteral("ver_1_1a - initiation steps can be eventualy ommited");
}

void TForm1::CreateControls()
{
    const QFont captionFont = LayoutFont(11, true);
    const auto caption = [&](const char* name, int top, int width, const char* text) {
        return new SurfaceLabel(QLatin1String(name), QRect(kCaptionLeft, top, width, kCaptionHeight),
                                QLatin1String(text), captionFont, ToQColor(kCaptionColor), SurfaceLabel::Sizing::ToText,
                                false, this);
    };
    const auto field = [&](const char* name, int top) {
        const int index = FieldOfControl(name).value();
        const RunField& spec = kRunFields[static_cast<std::size_t>(index)];
        auto* edit = new QLineEdit(QString::fromUtf8(spec.defaultText.data(), spec.defaultText.size()), this);
        edit->setObjectName(QLatin1String(name));
        edit->setGeometry(kFieldLeft, top, kFieldWidth, kFieldHeight);
        fieldsInReadingOrder_[static_cast<std::size_t>(index)] = edit;
        return edit;
    };
    const auto readout = [&](const char* name, int top) {
        auto* edit = new ReadoutEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setGeometry(kFieldLeft, top, kFieldWidth, kFieldHeight);
        edit->setFont(LayoutFont(11, true));
        return edit;
    };
    const auto button = [&](const char* name, const QRect& geometry, const char* text) {
        auto* push = new QPushButton(QLatin1String(text), this);
        push->setObjectName(QLatin1String(name));
        push->setGeometry(geometry);
        push->setFont(LayoutFont(15));
        // Enter on a focused button clicks it; with no dialog around, no
        // button becomes the default, so Enter in a field clicks nothing.
        push->setAutoDefault(true);
        return push;
    };
    const auto guarded = [this](void (TForm1::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (...) {
                Application::ShowCurrentException();
            }
        };
    };

    // Creation order decides the painting order of the labels and the shape.
    Label3 = caption("Label3", 56, 134, "starting value of omega");
    Label7 = caption("Label7", 118, 137, "repetition rate of ploting");
    Label9 = caption("Label9", 24, 126, "starting value of theta");
    Label10 = caption("Label10", 152, 147, "quality factor (1/dumping)");
    Label11 = caption("Label11", 548, 76, "running theta");
    Label14 = caption("Label14", 568, 84, "running omega");
    Shape22 = new SurfaceShape(QStringLiteral("Shape22"), ToQRect(kPlotArea), ToQColor(kPlotAreaColor),
                               ToQColor(kPlotBorderColor), this);
    Label16 = new SurfaceLabel(QStringLiteral("Label16"), QRect(184, 5, 406, 16),
                               QStringLiteral("2-D phase space of the dumped - enforced pendulum: omega vs. theta"),
                               LayoutFont(13), ToQColor(kTitleColor), SurfaceLabel::Sizing::ToText, false, this);
    Label17 = caption("Label17", 184, 88, "force amplitude");
    Label1 = new SurfaceLabel(QStringLiteral("Label1"), QRect(8, 696, 640, 25),
                              QStringLiteral("Time step 0.0001, semi-implicit Euler steps in 80-bit arithmetic; "
                                             "every sampled state is one pixel."),
                              LayoutFont(11), ToQColor(kCreditColor), SurfaceLabel::Sizing::Fixed, true, this);
    Label23 = new SurfaceLabel(QStringLiteral("Label23"), QRect(8, 688, 496, 13),
                               QStringLiteral("Phase portrait of a damped, periodically driven pendulum."),
                               LayoutFont(11), ToQColor(kCreditColor), SurfaceLabel::Sizing::ToText, true, this);
    Label25 = caption("Label25", 216, 95, "Number of Steps");
    Label2 = caption("Label2", 88, 90, "force frequency");
    Label4 = caption("Label4", 248, 130, "No. first steps ommited");
    Label5 = caption("Label5", 280, 103, "vertical axis scale");
    Edit1 = field("Edit1", 88);
    Edit2 = field("Edit2", 120);
    Edit3 = field("Edit3", 24);
    Edit4 = field("Edit4", 152);
    Button3 = button("Button3", QRect(784, 600, 113, 25), "Run");
    Button4 = button("Button4", QRect(904, 632, 97, 25), "Exit");
    Edit10 = field("Edit10", 184);
    MaskEdit2 = readout("MaskEdit2", 568);
    MaskEdit3 = readout("MaskEdit3", 542);
    Button5 = button("Button5", QRect(784, 632, 113, 25), "Clear");
    Edit6 = field("Edit6", 216);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Under the plotting area, as wide as it.
    ProgressBar1->setGeometry(kPlotArea.left, 648, kPlotArea.width, 9);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFocusPolicy(Qt::NoFocus);
    Edit7 = field("Edit7", 56);
    Edit7->setFont(LayoutFont(11));
    Edit8 = field("Edit8", 248);
    Edit5 = field("Edit5", 280);

    QPalette runPalette = Button3->palette();
    runPalette.setColor(QPalette::ButtonText, ToQColor(kBlack));
    Button3->setPalette(runPalette);

    // Ctrl+C in a field with selected text still copies the text (the
    // field's own shortcut); otherwise it copies the plot.
    new QShortcut(QKeySequence::Save, this, this, guarded(&TForm1::ChooseAndSavePlot));
    new QShortcut(QKeySequence::Copy, this, this, &TForm1::CopyPlot);
    for (QLineEdit* edit : fieldsInReadingOrder_)
        edit->installEventFilter(this);

    connect(Button3, &QPushButton::clicked, this, guarded(&TForm1::Button3Click));
    connect(Button4, &QPushButton::clicked, this, guarded(&TForm1::Button4Click));
    connect(Button5, &QPushButton::clicked, this, guarded(&TForm1::Button5Click));
}

void TForm1::SetTabOrder()
{
    QWidget* const order[] = {Edit1,     Edit2,     Edit3,   Edit4, Button3, Button4, Edit10,
                              MaskEdit2, MaskEdit3, Button5, Edit6, Edit7,   Edit8,   Edit5};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TForm1::SetRunCommand(RunCommand command)
{
    runCommand_ = command ? std::move(command) : RunCommand([](TForm1& window) {
        RunRecord record;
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
    if (running_ || !Shape22->Geometry().contains(event->pos())) {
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
    menu.exec(event->globalPos());
}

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
    stopRequested_ = false;
    quitAfterRun_ = false;
    qApp->installEventFilter(this);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    canvas_.SetDeferred(true);
    progressPosition_ = ProgressBar1->value();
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
    ProgressBar1->setValue(progressPosition_);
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
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            stopRequested_ = true;
            return true;
        }
        break;
    case QEvent::Close:
        if (watched == this) {
            stopRequested_ = true;
            quitAfterRun_ = true;
            event->ignore();
            return true;
        }
        return false;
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
    if (ProgressBar1->value() != progressPosition_) {
        ProgressBar1->setValue(progressPosition_);
        region += ProgressBar1->geometry();
    }
    // One synchronous repaint of everything that changed; then the window
    // system's events, of which the filter lets only Escape and the close
    // box act before the run has ended.
    if (!region.isEmpty())
        repaint(region);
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
    resize(QSize(kOuterWidth, kOuterHeight) - frame);
    move(kOuterLeft, kOuterTop);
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

ReadoutEdit* TForm1::ReadoutFor(Readout readout) const { return readout == Readout::Omega ? MaskEdit2 : MaskEdit3; }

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

void TForm1::SetProgressMinimum(int minimum) { ProgressBar1->setMinimum(minimum); }

void TForm1::SetProgressMaximum(int maximum) { ProgressBar1->setMaximum(maximum); }

void TForm1::SetProgressPosition(int position)
{
    if (!running_) {
        ProgressBar1->setValue(position);
        return;
    }
    // Called on every step; the position changes a hundred times a run.
    if (position == progressPosition_)
        return;
    progressPosition_ = position;
    MaybePresentFrame();
}

}  // namespace pendulum
