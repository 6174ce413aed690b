#pragma once

#include <QElapsedTimer>
#include <QKeySequence>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "pendulum/sim/sampling_loop.h"
#include "run/replay_clock.h"
#include "run/run_simulation.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;

namespace pendulum {

class StripChart;
class SwingView;

// "Pendulum", the main window's companion: the pendulum swinging, theta and
// omega as strip charts with the section's instants, and the named regimes.
// It reads the window's record of the run and the steps the window keeps for
// "Save points as CSV...", and is told of a run only while it is shown: a
// closed companion costs a run nothing.
class CompanionView : public QWidget {
    Q_OBJECT

public:
    // Puts a regime's texts into the main window's fields.
    using ChooseFields = std::function<void(const FieldTexts& texts)>;

    // Opens it, from the main window and in its context menu. Ctrl+P stays
    // free for printing.
    static QKeySequence Shortcut() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P); }

    CompanionView(const RunRecord& run, const std::vector<StepReport>& keptSteps, ChooseFields chooseFields);
    ~CompanionView() override;

    // During a run, from the main window while the companion is shown: the
    // clock stops, and each frame the window presents shows the latest
    // sampled step, painted at once (the run processes no other events).
    void BeginRun();
    void FollowRun();
    // After a run, or on opening: the last run's kept steps, ready to be
    // replayed from the end it reached. stepsKept is false when the run had
    // too many to keep.
    void ShowRun(bool stepsKept);

    // What the controls do, for the tests as for the user.
    void Play();
    void Pause();
    void SetSpeed(double speed);
    void SeekTo(double time);
    void ChooseRegime(int index);

    const ReplayClock& Clock() const { return clock_; }
    // The sampled step shown, if any.
    std::optional<std::int32_t> ShownStep() const { return shownStep_; }

signals:
    void stepShown(int step);

private:
    void CreateControls();
    void AdvanceReplay();
    // Shows the kept step at or before the time, and the charts up to it.
    void ShowAt(double time);
    void ShowNothing(const QString& why);
    void UpdateControls();
    void TakeNewSteps();

    const RunRecord& run_;
    const std::vector<StepReport>& keptSteps_;
    ChooseFields chooseFields_;

    ReplayClock clock_;
    QTimer replayTimer_;
    QElapsedTimer sinceLastTick_;
    std::optional<std::int32_t> shownStep_;
    // The largest |omega| among the kept steps looked at so far, which
    // fixes the omega chart's range for a run.
    double largestOmega_ = 0;
    std::size_t stepsLookedAt_ = 0;
    bool updatingControls_ = false;

    SwingView* swing_ = nullptr;
    StripChart* thetaChart_ = nullptr;
    StripChart* omegaChart_ = nullptr;
    QPushButton* playButton_ = nullptr;
    QSlider* positionSlider_ = nullptr;
    QComboBox* speedBox_ = nullptr;
    QLabel* status_ = nullptr;
    QListWidget* regimeList_ = nullptr;
    QLabel* regimeNote_ = nullptr;
};

}  // namespace pendulum
