#include "ui/companionview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "pendulum/sim/pendulum_stepper.h"
#include "plot/to_qt.h"
#include "run/named_regimes.h"
#include "ui/stripchart.h"
#include "ui/swingview.h"
#include "ui/tform1.h"

namespace pendulum {
namespace {

constexpr int kSliderSteps = 1000;
// A chart draws at most about this many of the steps in its span, evenly
// spread: more than its pixels can show, and little enough for every frame
// of a replay whatever the plotting rate.
constexpr std::size_t kMostChartPoints = 4000;
// The omega chart's range is the largest |omega| rounded up to this.
constexpr double kOmegaRangeStep = 0.5;

QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Before any run, or after one that ended before its first step.
const QString kNothingToShow = QStringLiteral("Nothing to show: press \"Run\" in the main window.");

QString Time(double time) { return QString::number(time, 'f', 2); }

}  // namespace

CompanionView::CompanionView(const RunRecord& run, const std::vector<StepReport>& keptSteps, ChooseFields chooseFields)
    : run_(run)
    , keptSteps_(keptSteps)
    , chooseFields_(std::move(chooseFields))
{
    setObjectName(QStringLiteral("CompanionView"));
    setWindowTitle(QStringLiteral("Pendulum"));
    // The main window ends the program when it closes; this one is only
    // beside it.
    setAttribute(Qt::WA_QuitOnClose, false);
    CreateControls();
    replayTimer_.setInterval(TForm1::kFrameMilliseconds);
    connect(&replayTimer_, &QTimer::timeout, this, &CompanionView::AdvanceReplay);
    ShowNothing(kNothingToShow);
    resize(440, 780);
}

CompanionView::~CompanionView() = default;

void CompanionView::CreateControls()
{
    swing_ = new SwingView(this);
    thetaChart_ = new StripChart(QStringLiteral("theta (rad), wrapped to (-pi, pi]"), ToQColor(kThetaTraceColor), this);
    omegaChart_ = new StripChart(QStringLiteral("omega (rad per unit of time)"), ToQColor(kOmegaTraceColor), this);
    swing_->setObjectName(QStringLiteral("swing"));
    thetaChart_->setObjectName(QStringLiteral("thetaChart"));
    omegaChart_->setObjectName(QStringLiteral("omegaChart"));

    playButton_ = new QPushButton(QStringLiteral("Play"), this);
    playButton_->setObjectName(QStringLiteral("playButton"));
    connect(playButton_, &QPushButton::clicked, this, [this] { clock_.Playing() ? Pause() : Play(); });
    positionSlider_ = new QSlider(Qt::Horizontal, this);
    positionSlider_->setObjectName(QStringLiteral("positionSlider"));
    positionSlider_->setRange(0, kSliderSteps);
    connect(positionSlider_, &QSlider::valueChanged, this, [this](int value) {
        if (!updatingControls_)
            SeekTo(clock_.Start() + (clock_.End() - clock_.Start()) * value / kSliderSteps);
    });
    speedBox_ = new QComboBox(this);
    speedBox_->setObjectName(QStringLiteral("speedBox"));
    for (const double speed : kReplaySpeeds)
        speedBox_->addItem(QStringLiteral("%1 x").arg(speed), speed);
    connect(speedBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!updatingControls_ && index >= 0)
            SetSpeed(speedBox_->itemData(index).toDouble());
    });
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));

    regimeList_ = new QListWidget(this);
    regimeList_->setObjectName(QStringLiteral("regimeList"));
    for (const NamedRegime& regime : kNamedRegimes) {
        auto* item = new QListWidgetItem(ToQString(regime.name), regimeList_);
        item->setToolTip(ToQString(regime.behaviour));
    }
    regimeList_->setMaximumHeight(regimeList_->sizeHintForRow(0) * static_cast<int>(kNamedRegimes.size()) +
                                  2 * regimeList_->frameWidth());
    const auto choose = [this](QListWidgetItem* item) { ChooseRegime(regimeList_->row(item)); };
    connect(regimeList_, &QListWidget::itemClicked, this, choose);
    connect(regimeList_, &QListWidget::itemActivated, this, choose);
    regimeNote_ = new QLabel(QStringLiteral("Choose one to fill the main window's fields, then press \"Run\"."), this);
    regimeNote_->setObjectName(QStringLiteral("regimeNote"));
    regimeNote_->setWordWrap(true);

    auto* replayRow = new QHBoxLayout;
    replayRow->addWidget(playButton_);
    replayRow->addWidget(positionSlider_, 1);
    replayRow->addWidget(speedBox_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(swing_, 3);
    layout->addWidget(thetaChart_, 1);
    layout->addWidget(omegaChart_, 1);
    layout->addLayout(replayRow);
    layout->addWidget(status_);
    layout->addWidget(new QLabel(QStringLiteral("Named regimes at the default drive:"), this));
    layout->addWidget(regimeList_);
    layout->addWidget(regimeNote_);
}

void CompanionView::BeginRun()
{
    Pause();
    largestOmega_ = 0;
    stepsLookedAt_ = 0;
}

void CompanionView::TakeNewSteps()
{
    if (stepsLookedAt_ > keptSteps_.size())
        stepsLookedAt_ = 0;  // the steps of another run
    for (; stepsLookedAt_ < keptSteps_.size(); ++stepsLookedAt_)
        largestOmega_ = std::max(largestOmega_, std::fabs(keptSteps_[stepsLookedAt_].omega));
}

void CompanionView::FollowRun()
{
    TakeNewSteps();
    if (keptSteps_.empty() || !run_.parameters) {
        ShowNothing(QStringLiteral("Running: no sampled step yet."));
    } else {
        clock_.Reset(StepTime(keptSteps_.front().step), StepTime(keptSteps_.back().step));
        ShowAt(clock_.End());
    }
    UpdateControls();
    repaint();
}

void CompanionView::ShowRun(bool stepsKept)
{
    Pause();
    TakeNewSteps();
    if (!run_.parameters) {
        clock_.Reset(0, 0);
        ShowNothing(kNothingToShow);
    } else if (!stepsKept) {
        clock_.Reset(0, 0);
        ShowNothing(QStringLiteral("The last run sampled too many steps to keep: nothing to replay."));
    } else if (keptSteps_.empty()) {
        clock_.Reset(0, 0);
        ShowNothing(QStringLiteral("The last run sampled no step."));
    } else {
        clock_.Reset(StepTime(keptSteps_.front().step), StepTime(keptSteps_.back().step));
        ShowAt(clock_.End());
    }
    UpdateControls();
}

void CompanionView::Play()
{
    if (!shownStep_)
        return;
    clock_.Play();
    if (clock_.Playing()) {
        sinceLastTick_.start();
        replayTimer_.start();
        ShowAt(clock_.Position());
    }
    UpdateControls();
}

void CompanionView::Pause()
{
    clock_.Pause();
    replayTimer_.stop();
    UpdateControls();
}

void CompanionView::SetSpeed(double speed)
{
    clock_.SetSpeed(speed);
    UpdateControls();
}

void CompanionView::SeekTo(double time)
{
    if (!shownStep_)
        return;
    clock_.SeekTo(time);
    ShowAt(clock_.Position());
    UpdateControls();
}

void CompanionView::ChooseRegime(int index)
{
    if (index < 0 || index >= static_cast<int>(kNamedRegimes.size()))
        return;
    const NamedRegime& regime = kNamedRegimes[static_cast<std::size_t>(index)];
    chooseFields_(RegimeFieldTexts(regime));
    regimeNote_->setText(QStringLiteral("%1: %2. Press \"Run\" in the main window to see it.")
                             .arg(ToQString(regime.name), ToQString(regime.behaviour)));
}

void CompanionView::AdvanceReplay()
{
    clock_.Advance(static_cast<double>(sinceLastTick_.restart()) / 1000);
    ShowAt(clock_.Position());
    if (!clock_.Playing())
        replayTimer_.stop();
    UpdateControls();
}

void CompanionView::ShowAt(double time)
{
    const std::span<const StepReport> steps(keptSteps_);
    const RunParameters& parameters = *run_.parameters;
    const std::size_t index = KeptStepAt(steps, time);
    const StepReport& at = steps[index];
    const double now = StepTime(at.step);
    swing_->Show(SwingView::Instant{now, WrapAngle(at.theta), at.omega, DriveTorque(parameters, now),
                                    parameters.forceAmplitude});

    const double from = now - ChartSpan(parameters.driveFrequency);
    const double omegaRange = std::max(kOmegaRangeStep, std::ceil(largestOmega_ / kOmegaRangeStep) * kOmegaRangeStep);
    StripChart::Trace theta{from, now, -kPiRun, kPiRun, {}, {}};
    StripChart::Trace omega{from, now, -omegaRange, omegaRange, {}, {}};
    std::size_t first = KeptStepAt(steps, from);
    if (StepTime(steps[first].step) < from)
        ++first;
    const std::size_t stride = std::max<std::size_t>(1, (index + 1 - first) / kMostChartPoints);
    const auto add = [&](const StepReport& report) {
        const double t = StepTime(report.step);
        theta.points.emplace_back(t, WrapAngle(report.theta));
        omega.points.emplace_back(t, report.omega);
    };
    for (std::size_t i = first; i < index; i += stride)
        add(steps[i]);
    add(at);
    // Only instants the kept steps reach: a short run fills part of the span.
    const double reached = std::max(from, StepTime(steps.front().step));
    for (const double instant : SectionInstants(parameters.driveFrequency, reached, now)) {
        const StepReport& report = steps[KeptStepAt(steps, instant)];
        if (StepTime(report.step) < from)
            continue;
        theta.sectionPoints.emplace_back(instant, WrapAngle(report.theta));
        omega.sectionPoints.emplace_back(instant, report.omega);
    }
    thetaChart_->Show(std::move(theta));
    omegaChart_->Show(std::move(omega));
    shownStep_ = at.step;
    emit stepShown(at.step);
}

void CompanionView::ShowNothing(const QString& why)
{
    swing_->Show(std::nullopt);
    thetaChart_->Show({});
    omegaChart_->Show({});
    shownStep_.reset();
    status_->setText(why);
}

void CompanionView::UpdateControls()
{
    updatingControls_ = true;
    const bool replayable = shownStep_.has_value() && clock_.Start() < clock_.End();
    playButton_->setText(clock_.Playing() ? QStringLiteral("Pause") : QStringLiteral("Play"));
    playButton_->setEnabled(replayable);
    positionSlider_->setEnabled(replayable);
    const double length = clock_.End() - clock_.Start();
    positionSlider_->setValue(
        length > 0 ? static_cast<int>(std::lround((clock_.Position() - clock_.Start()) / length * kSliderSteps)) : 0);
    speedBox_->setCurrentIndex(speedBox_->findData(clock_.Speed()));
    if (shownStep_) {
        status_->setText(QStringLiteral("t = %1 of the kept %2 to %3, step %4")
                             .arg(Time(clock_.Position()), Time(clock_.Start()), Time(clock_.End()))
                             .arg(*shownStep_));
    }
    updatingControls_ = false;
}

}  // namespace pendulum
