/*
 * Shows a run's replay as a swing and two charts, with controls for it and a list of regimes. The
 * model holds the replay's state: the controls and the timer change the model, then ShowModel
 * writes its state back into the widgets and asks the drawings to repaint. While it writes,
 * updatingControls_ keeps the widgets' signals from being taken for the user's input. Choosing a
 * regime takes another path, handing its texts to the chooseFields_ callback.
 */
#include "pendulum/ui/companionview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <utility>

#include "pendulum/app/named_regimes.h"
#include "pendulum/app/paced_window.h"
#include "pendulum/ui/drawingview.h"

namespace pendulum {
namespace {

QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

CompanionView::CompanionView(CompanionModel& model, ChooseFields chooseFields)
    : model_(model)
    , chooseFields_(std::move(chooseFields))
{
    setObjectName(QStringLiteral("CompanionView"));
    setWindowTitle(QStringLiteral("Pendulum"));
    // The main window ends the program when it closes; this one is only
    // beside it.
    setAttribute(Qt::WA_QuitOnClose, false);
    // ShowModel below writes to the widgets, so they have to exist first.
    CreateControls();
    replayTimer_.setInterval(static_cast<int>(PacedWindow::kFrameMilliseconds));
    connect(&replayTimer_, &QTimer::timeout, this, &CompanionView::AdvanceReplay);
    ShowModel();
    resize(440, 780);
}

CompanionView::~CompanionView() = default;

void CompanionView::CreateControls()
{
    // Each drawing gets a function that asks the model for its content at a given size, so a
    // repaint shows the model as it is then.
    swing_ = new DrawingView([this](double width, double height) { return model_.Swing(width, height); },
                             QSize(300, 260), this);
    thetaChart_ = new DrawingView([this](double width, double height) { return model_.ThetaChart(width, height); },
                                  QSize(300, 110), this);
    omegaChart_ = new DrawingView([this](double width, double height) { return model_.OmegaChart(width, height); },
                                  QSize(300, 110), this);
    swing_->setObjectName(QStringLiteral("swing"));
    thetaChart_->setObjectName(QStringLiteral("thetaChart"));
    omegaChart_->setObjectName(QStringLiteral("omegaChart"));

    playButton_ = new QPushButton(QStringLiteral("Play"), this);
    playButton_->setObjectName(QStringLiteral("playButton"));
    // The model's clock decides what a click does, not the button's label.
    connect(playButton_, &QPushButton::clicked, this, [this] { model_.Clock().Playing() ? Pause() : Play(); });
    positionSlider_ = new QSlider(Qt::Horizontal, this);
    positionSlider_->setObjectName(QStringLiteral("positionSlider"));
    positionSlider_->setRange(0, CompanionModel::kSliderSteps);
    // valueChanged also fires when ShowModel moves the slider. Without the flag, each replay tick
    // that moved it would seek the model back to the slider's whole step.
    connect(positionSlider_, &QSlider::valueChanged, this, [this](int value) {
        if (updatingControls_)
            return;
        model_.SeekToSlider(value);
        ShowModel();
    });
    speedBox_ = new QComboBox(this);
    speedBox_->setObjectName(QStringLiteral("speedBox"));
    // The speed itself is stored as item data, which ShowModel searches to select the current one.
    // Filling the box before connecting keeps the first item's selection from calling SetSpeed.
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
    // Tall enough for every row and no more: 5 rows of 18 pixels with a 1-pixel frame would give 5
    // * 18 + 2 * 1 = 92. The list must be filled first, as row 0 is measured.
    regimeList_->setMaximumHeight(regimeList_->sizeHintForRow(0) * static_cast<int>(kNamedRegimes.size()) +
                                  2 * regimeList_->frameWidth());
    // Activation covers the keyboard. Where the platform also activates on a single click, both
    // signals arrive and the same regime is chosen twice.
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
    // Spare height is shared 3 : 1 : 1 between the swing and the two charts.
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
    // A replay still running would otherwise go on advancing the model on later ticks.
    replayTimer_.stop();
    ShowModel();
}

void CompanionView::FollowRun()
{
    ShowModel();
    // The updates asked for by ShowModel only queue a paint; this one paints before returning to
    // the run.
    repaint();
}

void CompanionView::ShowRun()
{
    replayTimer_.stop();
    ShowModel();
}

void CompanionView::Play()
{
    model_.Play();
    // The model may decline to play, so the timer starts only if the clock did. The stopwatch
    // starts afresh, or the first tick would count the time since an earlier replay.
    if (model_.Clock().Playing()) {
        sinceLastTick_.start();
        replayTimer_.start();
    }
    ShowModel();
}

void CompanionView::Pause()
{
    model_.Pause();
    replayTimer_.stop();
    ShowModel();
}

void CompanionView::SetSpeed(double speed)
{
    model_.SetSpeed(speed);
    ShowModel();
}

void CompanionView::SeekTo(double time)
{
    if (!model_.Replayable())
        return;
    model_.SeekTo(time);
    ShowModel();
}

void CompanionView::ChooseRegime(int index)
{
    // Also covers the -1 that a list gives for an item it does not hold.
    if (index < 0 || index >= static_cast<int>(kNamedRegimes.size()))
        return;
    const NamedRegime& regime = kNamedRegimes[static_cast<std::size_t>(index)];
    chooseFields_(RegimeFieldTexts(regime));
    regimeNote_->setText(QString::fromStdString(model_.RegimeChosenNote(regime.name, regime.behaviour)));
}

void CompanionView::AdvanceReplay()
{
    // Advances by the time really passed, in seconds, not by the timer's interval: a tick 40 ms
    // after the last one advances by 0.04, so late ticks do not slow the replay.
    model_.Advance(static_cast<double>(sinceLastTick_.restart()) / 1000);
    // The clock can stop during the advance, and the timer has to stop with it.
    if (!model_.Clock().Playing())
        replayTimer_.stop();
    ShowModel();
}

// Brings every control and drawing in line with the model. Call it after each change to the model,
// or the view keeps showing the old state.
void CompanionView::ShowModel()
{
    updatingControls_ = true;
    const ReplayClock& clock = model_.Clock();
    const bool replayable = model_.Replayable();
    playButton_->setText(clock.Playing() ? QStringLiteral("Pause") : QStringLiteral("Play"));
    playButton_->setEnabled(replayable);
    positionSlider_->setEnabled(replayable);
    positionSlider_->setValue(model_.SliderPosition());
    speedBox_->setCurrentIndex(speedBox_->findData(clock.Speed()));
    status_->setText(QString::fromStdString(model_.Status()));
    // Cleared before the signal below goes out, so that only the writes above are shielded.
    updatingControls_ = false;
    swing_->update();
    thetaChart_->update();
    omegaChart_->update();
    // Sent on every refresh that has a step to show, even when the step is the same as before.
    if (const std::optional<std::int32_t> step = model_.ShownStep())
        emit stepShown(*step);
}

}  // namespace pendulum
