#pragma once

#include <QElapsedTimer>
#include <QKeySequence>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

#include "pendulum/app/companion_model.h"
#include "pendulum/sim/run_fields.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;

namespace pendulum {

class DrawingView;

// "Pendulum", the main window's companion: the pendulum swinging, theta and
// omega as strip charts with the section's instants, the replay's controls
// and the named regimes. The views are the companion model's pictures; this
// window paints them and passes the controls on. It is told of a run only
// while it is shown: a closed companion costs a run nothing.
class CompanionView : public QWidget {
    Q_OBJECT

public:
    // Puts a regime's texts into the main window's fields.
    using ChooseFields = std::function<void(const FieldTexts& texts)>;

    // Opens it, from the main window and in its context menu. Ctrl+P stays
    // free for printing.
    static QKeySequence Shortcut() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P); }

    CompanionView(CompanionModel& model, ChooseFields chooseFields);
    ~CompanionView() override;

    // During a run, from the main window while the companion is shown: the
    // replay stops, and each frame the window presents shows the latest
    // sampled step, painted at once (the run processes no other events).
    void BeginRun();
    void FollowRun();
    // After a run, or on opening: the last run, ready to be replayed from
    // the end it reached.
    void ShowRun();

    // What the controls do, for the tests as for the user.
    void Play();
    void Pause();
    void SetSpeed(double speed);
    void SeekTo(double time);
    void ChooseRegime(int index);

    const ReplayClock& Clock() const { return model_.Clock(); }
    // The sampled step shown, if any.
    std::optional<std::int32_t> ShownStep() const { return model_.ShownStep(); }

signals:
    void stepShown(int step);

private slots:
    void AdvanceReplay();

private:
    void CreateControls();
    // The views, the status line and the controls as the model has them now.
    void ShowModel();

    CompanionModel& model_;
    ChooseFields chooseFields_;
    QTimer replayTimer_;
    QElapsedTimer sinceLastTick_;
    bool updatingControls_ = false;

    DrawingView* swing_ = nullptr;
    DrawingView* thetaChart_ = nullptr;
    DrawingView* omegaChart_ = nullptr;
    QPushButton* playButton_ = nullptr;
    QSlider* positionSlider_ = nullptr;
    QComboBox* speedBox_ = nullptr;
    QLabel* status_ = nullptr;
    QListWidget* regimeList_ = nullptr;
    QLabel* regimeNote_ = nullptr;
};

}  // namespace pendulum
