// The explorer's panels and window: the model's pictures painted, the
// pointing passed on, the passes computed off the window's thread.
#include "pendulum/ui/explorerview.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <utility>

#include "pendulum/qt/paint_drawing.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/sim/usable_cores.h"
#include "pendulum/study/study_request.h"

namespace pendulum {
namespace {

DrawPoint ToDrawPoint(QPointF point) { return {point.x(), point.y()}; }

}  // namespace

ExplorerPanel::ExplorerPanel(ExplorerModel model, QWidget* parent) : QWidget(parent), model_(std::move(model))
{
    setMinimumSize(360, 240);
    // Without tracking, Qt reports moves only while a button is held, and pointer_ would not
    // follow a hovering mouse.
    setMouseTracking(true);
    // The first pass starts here, but its result is posted as a queued call, so it arrives only
    // once the event loop runs.
    ComputeNext();
}

ExplorerPanel::~ExplorerPanel()
{
    // Both threads use this and a raw pointer to their control, so they must end before the
    // members go. Destroying a joinable std::thread would also terminate the program.
    StopPass();
    StopBranches();
}

void ExplorerPanel::StopBranches()
{
    if (branchControl_)
        branchControl_->RequestStop();
    if (branchWorker_.joinable())
        branchWorker_.join();
}

// The caller reads the generation before it changes the model. The threads are only asked to stop,
// not joined, so pointing does not wait for them; a stopped pass still comes back through
// TakePass.
void ExplorerPanel::AfterPointing(std::uint64_t generation)
{
    if (model_.Generation() != generation) {
        if (control_)
            control_->RequestStop();
        if (branchControl_)
            branchControl_->RequestStop();
        // A kept failure would make ComputeNext return without starting the new range's first
        // pass.
        failure_.clear();
    }
    // If the old pass is still winding down, this does nothing, and TakePass calls it again after
    // joining the thread.
    ComputeNext();
    update();
}

void ExplorerPanel::ComputeBranches()
{
    // A request is ignored while another is under way, and on a section, without emitting
    // branchesDone.
    if (branchWorker_.joinable() || model_.GetKind() != ExplorerModel::Kind::kDiagram)
        return;
    branchControl_ = std::make_unique<StudyControl>();
    StudyControl* control = branchControl_.get();
    // The thread gets a copy because the window's thread goes on changing model_ while the
    // branches are computed.
    const ExplorerModel model = model_;
    branchWorker_ = std::thread([this, model, control] {
        std::vector<ExplorerBranchPoint> points;
        std::string failure;
        try {
            points = ComputeExplorerBranches(model, control);
        } catch (const StudyStopped&) {
            // Sent on as a failure text, so that branchesDone does not report a stopped
            // computation as a success.
            failure = "stopped: the range changed";
        } catch (const std::exception& error) {
            failure = error.what();
        }
        // model_ and the widget are touched only on the window's thread, so the result is queued
        // there instead of being stored from the worker.
        QMetaObject::invokeMethod(
            this,
            [this, generation = model.Generation(), points = std::move(points), failure]() mutable {
                // Joining makes the thread no longer joinable, which is what allows the next
                // ComputeBranches.
                if (branchWorker_.joinable())
                    branchWorker_.join();
                // The generation goes along so that the model can tell which range the points were
                // computed for.
                if (failure.empty() && model_.AcceptBranches(generation, std::move(points)))
                    update();
                emit branchesDone(QString::fromStdString(failure));
            },
            Qt::QueuedConnection);
    });
}

void ExplorerPanel::StopPass()
{
    // control_ is null until a first pass has started. The request comes before the join, or the
    // window would wait for the whole pass.
    if (control_)
        control_->RequestStop();
    if (worker_.joinable())
        worker_.join();
}

void ExplorerPanel::Show(ExplorerModel model)
{
    // Unlike AfterPointing, this waits for both threads, so that ComputeNext below finds worker_
    // free and can start the new model's first pass at once.
    StopPass();
    StopBranches();
    model_ = std::move(model);
    failure_.clear();
    ComputeNext();
    update();
    emit changed();
}

void ExplorerPanel::ComputeNext()
{
    // One pass at a time, and none after a failure until a new range or a new picture clears it.
    if (worker_.joinable() || !failure_.empty())
        return;
    const std::optional<ExplorerPass> pass = model_.NextPass();
    if (!pass)
        return;
    // Each pass gets a fresh control, as the old one may still carry a stop request. The old one
    // can go here because worker_ is not joinable, so no thread uses it.
    control_ = std::make_unique<StudyControl>();
    StudyControl* control = control_.get();
    const ExplorerAxis axis = model_.Axis();
    worker_ = std::thread([this, pass = *pass, axis, control] {
        std::vector<ExplorerPoint> points;
        bool stopped = false;
        std::string failure;
        // An exception leaving a thread's function would end the program, so the outcome is
        // carried over as values. A stop is kept apart from a failure because it leaves no
        // message.
        try {
            points = ComputeExplorerPass(pass, axis, UsableCores(), control);
        } catch (const StudyStopped&) {
            stopped = true;
        } catch (const std::exception& error) {
            failure = error.what();
        }
        // On the window's thread; dropped if the panel is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, pass, points = std::move(points), stopped, failure]() mutable {
                TakePass(pass, std::move(points), stopped, failure);
            },
            Qt::QueuedConnection);
    });
}

// Ends each pass on the window's thread, whether finished, stopped or failed. With ComputeNext it
// forms the loop that refines the picture: each pass taken starts the next, until the model has
// none left.
void ExplorerPanel::TakePass(const ExplorerPass& pass, std::vector<ExplorerPoint> points, bool stopped,
                             const std::string& failure)
{
    if (worker_.joinable())
        worker_.join();
    // A failure from a range already left says nothing about the one now shown, so it is not
    // displayed.
    if (!failure.empty() && pass.generation == model_.Generation())
        failure_ = failure;
    if (!stopped && model_.Accept(pass, std::move(points))) {
        update();
        emit changed();
    }
    ComputeNext();
}

void ExplorerPanel::ZoomTo(QPointF corner, QPointF opposite)
{
    // Read before the change, since AfterPointing recognises a new range by comparing this with
    // the generation afterwards.
    const std::uint64_t generation = model_.Generation();
    model_.ZoomTo(ToDrawPoint(corner), ToDrawPoint(opposite), width(), height());
    AfterPointing(generation);
    emit changed();
}

void ExplorerPanel::ZoomAbout(QPointF at, double factor)
{
    const std::uint64_t generation = model_.Generation();
    model_.ZoomAbout(ToDrawPoint(at), factor, width(), height());
    AfterPointing(generation);
    emit changed();
}

void ExplorerPanel::Back()
{
    const std::uint64_t generation = model_.Generation();
    model_.Back();
    AfterPointing(generation);
    emit changed();
}

void ExplorerPanel::Forward()
{
    const std::uint64_t generation = model_.Generation();
    model_.Forward();
    AfterPointing(generation);
    emit changed();
}

Drawing ExplorerPanel::Shown() const
{
    // The rectangle belongs to a zoom drag only. It needs both corners, so it vanishes while the
    // pointer is outside the panel.
    std::optional<std::array<DrawPoint, 2>> dragging;
    if (pressedAt_ && pointer_ && !panning_)
        dragging = std::array<DrawPoint, 2>{ToDrawPoint(*pressedAt_), ToDrawPoint(*pointer_)};
    Drawing drawing =
        model_.Draw(width(), height(), pointer_ ? std::optional(ToDrawPoint(*pointer_)) : std::nullopt, dragging);
    if (!failure_.empty())
        drawing.push_back(TextShape("Not computed: " + failure_, {ExplorerModel::kLeft + 8, ExplorerModel::kTop + 8},
                                    TextAnchor::kTopLeft, kAxisColor, 12));
    return drawing;
}

void ExplorerPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintDrawing(painter, Shown());
}

void ExplorerPanel::mousePressEvent(QMouseEvent* event)
{
    pressedAt_ = event->position();
    // The right button pans; a press of another button begins a click or a zoom, told apart on
    // release.
    panning_ = event->button() == Qt::RightButton;
    panStarting_ = panning_;
}

void ExplorerPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (pressedAt_ && panning_) {
        // Each move pans by the distance since the last one, so pressedAt_ moves along. A drag
        // from x 100 through 110 to 125 pans by 10, then by 15.
        const QPointF moved = event->position() - *pressedAt_;
        pressedAt_ = event->position();
        const std::uint64_t generation = model_.Generation();
        model_.Pan(moved.x(), moved.y(), width(), height(), panStarting_);
        // Cleared after the first step, so that the whole drag makes one step for Back, not one
        // for each mouse move.
        panStarting_ = false;
        AfterPointing(generation);
    }
    pointer_ = event->position();
    update();
}

void ExplorerPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressedAt_)
        return;
    const QPointF from = *pressedAt_;
    const bool panned = panning_;
    pressedAt_.reset();
    panning_ = false;
    const QPointF to = event->position();
    if (panned) {
        // The range already moved in mouseMoveEvent; the release only lets listeners such as
        // ShowHistory catch up.
        emit changed();
        return;
    }
    // Both distances must stay below kExplorerClick for a click, so a long but flat drag still
    // zooms. The value picked is the one under the release point.
    if (std::fabs(to.x() - from.x()) < kExplorerClick && std::fabs(to.y() - from.y()) < kExplorerClick)
        emit picked(model_.XAt(to.x(), width()));
    else
        ZoomTo(from, to);
}

void ExplorerPanel::wheelEvent(QWheelEvent* event)
{
    // Qt gives 120 for a usual wheel notch. A delta of -240 makes -2 notches, which zooms by
    // kExplorerWheelZoom to the power -2; finer wheels give fractions.
    const double notches = event->angleDelta().y() / 120.0;
    // A purely horizontal scroll has a zero y delta and must not count as a zoom.
    if (notches != 0)
        ZoomAbout(event->position(), std::pow(kExplorerWheelZoom, notches));
}

void ExplorerPanel::leaveEvent(QEvent*)
{
    pointer_.reset();
    update();
}

ExplorerView::ExplorerView(const RunParameters& parameters, ChooseValue chooseValue)
    : parameters_(parameters)
    , chooseValue_(std::move(chooseValue))
{
    setWindowTitle(QStringLiteral("Explore"));
    back_ = new QPushButton(QStringLiteral("Back"));
    forward_ = new QPushButton(QStringLiteral("Forward"));
    across_ = new QComboBox;
    // The items follow the order of kExplorerAcross, so a box index can be used directly as an
    // index into that table.
    for (const ExplorerAcross& across : kExplorerAcross)
        across_->addItem(
            QString::fromUtf8(kRunFields[static_cast<std::size_t>(*FieldNamed(across.option))].description));
    up_ = new QComboBox;
    // The order matters: index 0 is read as omega and 1 as theta, both in the connection below and
    // in Up.
    up_->addItems({QStringLiteral("omega"), QStringLiteral("theta")});
    branches_ = new QPushButton(QStringLiteral("Branches"));
    branches_->setToolTip(QString::fromUtf8(kExplorerBranchesTip));
    auto* save = new QPushButton(QStringLiteral("Save..."));
    status_ = new QLabel;
    // Matches the first entry of both boxes, which Qt selects when they are filled.
    diagram_ =
        new ExplorerPanel(OpeningDiagram(parameters_, *FieldNamed(kExplorerAcross[0].option), ExplorerAxis::kOmega));
    section_ = new ExplorerPanel(OpeningSection(parameters_));

    auto* controls = new QHBoxLayout;
    controls->addWidget(back_);
    controls->addWidget(forward_);
    controls->addWidget(new QLabel(QStringLiteral("Across:")));
    controls->addWidget(across_);
    controls->addWidget(new QLabel(QStringLiteral("Up:")));
    controls->addWidget(up_);
    controls->addWidget(branches_);
    controls->addStretch();
    controls->addWidget(save);
    auto* pictures = new QHBoxLayout;
    pictures->addWidget(diagram_, 3);
    pictures->addWidget(section_, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addLayout(pictures, 1);
    layout->addWidget(status_);
    resize(1100, 560);

    connect(back_, &QPushButton::clicked, diagram_, &ExplorerPanel::Back);
    connect(forward_, &QPushButton::clicked, diagram_, &ExplorerPanel::Forward);
    connect(diagram_, &ExplorerPanel::changed, this, &ExplorerView::ShowHistory);
    connect(diagram_, &ExplorerPanel::picked, this, &ExplorerView::Pick);
    connect(branches_, &QPushButton::clicked, this, [this] {
        status_->setText(QString::fromUtf8(kExplorerFollowingBranches));
        diagram_->ComputeBranches();
    });
    connect(diagram_, &ExplorerPanel::branchesDone, this, [this](const QString& failure) {
        status_->setText(failure.isEmpty() ? QString::fromUtf8(kExplorerBranchesShown)
                                           : QString::fromStdString(ExplorerNoBranchesStatus(failure.toStdString())));
    });
    // Connected only after the boxes are filled, as adding the first item changes the current
    // index and would call Across before diagram_ exists.
    connect(across_, &QComboBox::currentIndexChanged, this,
            [this](int index) { Across(*FieldNamed(kExplorerAcross[static_cast<std::size_t>(index)].option)); });
    connect(up_, &QComboBox::currentIndexChanged, this,
            [this](int index) { Up(index == 0 ? ExplorerAxis::kOmega : ExplorerAxis::kTheta); });
    connect(save, &QPushButton::clicked, this, [this] {
        const QString path =
            QFileDialog::getSaveFileName(this, QStringLiteral("Save the diagram"), QStringLiteral("diagram.png"),
                                         QStringLiteral("PNG (*.png);;SVG (*.svg);;CSV (*.csv)"));
        if (!path.isEmpty() && !SaveDiagram(path))
            status_->setText(QStringLiteral("Could not save %1").arg(path));
    });
    // Sets the buttons for the opening range, before a first changed signal arrives.
    ShowHistory();
}

void ExplorerView::Across(int field)
{
    diagram_->Show(OpeningDiagram(parameters_, field, diagram_->Model().Axis()));
    const int index = static_cast<int>(ExplorerAcrossIndex(field));
    // Brings the box into line when the call came from code. Setting the index calls Across once
    // more through the signal; by then the box agrees, and it stops there.
    if (across_->currentIndex() != index)
        across_->setCurrentIndex(index);
}

void ExplorerView::Up(ExplorerAxis axis)
{
    diagram_->Show(OpeningDiagram(parameters_, diagram_->Model().Field(), axis));
    const int index = axis == ExplorerAxis::kOmega ? 0 : 1;
    if (up_->currentIndex() != index)
        up_->setCurrentIndex(index);
}

void ExplorerView::Pick(double value)
{
    const int field = diagram_->Model().Field();
    // The picked value goes into a copy, so parameters_ stays as the main window gave it.
    RunParameters parameters = parameters_;
    // The table entry holds a pointer to the member to set, so the field must be a real-valued
    // one.
    parameters.*kRunFields[static_cast<std::size_t>(field)].real = value;
    // The section keeps the range it shows now, so that sections of different values can be
    // compared.
    section_->Show(ExplorerModel::Section(parameters, section_->Model().Range()));
    // Calling an empty std::function would throw.
    if (chooseValue_)
        chooseValue_(field, value);
    status_->setText(QString::fromStdString(ExplorerPickedStatus(field, value)));
}

void ExplorerView::SetParameters(const RunParameters& parameters)
{
    parameters_ = parameters;
    // Without a new model the diagram is left alone, keeping its computed points and its history.
    if (std::optional<ExplorerModel> anew = diagram_->Model().ForParameters(parameters))
        diagram_->Show(std::move(*anew));
}

void ExplorerView::ShowHistory()
{
    back_->setEnabled(diagram_->Model().CanGoBack());
    forward_->setEnabled(diagram_->Model().CanGoForward());
}

bool ExplorerView::SaveDiagram(const QString& path) const
{
    // Each side is raised on its own: a panel of 700 by 600 is saved as 800 by 600.
    const QSize size = diagram_->size().expandedTo(QSize(800, 500));
    // Drawn without pointer or drag rectangle, so that the mouse leaves no trace in the file.
    const Drawing drawing = diagram_->Model().Draw(size.width(), size.height());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an early
    // return leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        file.write(QByteArray::fromStdString(diagram_->Model().PointsCsv()));
    } else if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        file.write(
            QByteArray::fromStdString(DrawingSvg(drawing, size.width(), size.height(), diagram_->Model().Title())));
    } else {
        // Every other ending, or none, gives a PNG. The image starts uninitialised, so the drawing
        // has to fill its background.
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        PaintDrawing(painter, drawing);
        // The painter must be finished with the image before it is saved.
        painter.end();
        if (!image.save(&file, "PNG"))
            return false;
    }
    // Also returns false if an earlier write failed, which is why the writes above are not checked
    // one by one.
    return file.commit();
}

}  // namespace pendulum
