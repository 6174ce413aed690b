#pragma once

#include <QKeySequence>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pendulum/app/explorer_model.h"
#include "pendulum/study/study_control.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace pendulum {

// One picture of the explorer: the orbit diagram or a value's section, which
// the model draws and this widget paints, passes on the pointing to, and
// computes pass after pass for on a thread of its own (the pass itself on
// every core), while the range stays; a new range stops the pass under way.
class ExplorerPanel : public QWidget {
    Q_OBJECT

public:
    ExplorerPanel(ExplorerModel model, QWidget* parent = nullptr);
    ~ExplorerPanel() override;

    const ExplorerModel& Model() const { return model_; }
    // A new picture (another parameter, another value's section): what is
    // computed for the old one is dropped.
    void Show(ExplorerModel model);
    // Pointing, as the mouse does it, for the tests as for the user.
    void ZoomTo(QPointF corner, QPointF opposite);
    void ZoomAbout(QPointF at, double factor);
    void Back();
    void Forward();
    Drawing Shown() const;
    // Whether a pass is under way.
    bool Computing() const { return worker_.joinable(); }
    // The branches of periodic orbits over the diagram's range, computed on
    // a thread of their own; a new range stops them.
    void ComputeBranches();
    bool ComputingBranches() const { return branchWorker_.joinable(); }
    const std::string& Failure() const { return failure_; }

signals:
    // A click (no drag) at this value across.
    void picked(double x);
    // A new range, or new points.
    void changed();
    // The branches are drawn, or could not be computed (failure says why).
    void branchesDone(const QString& failure);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Starts the next pass, if there is one and none is under way.
    void ComputeNext();
    void StopPass();
    void StopBranches();
    // After the range may have changed from this generation's: a new range
    // stops what is computed for the old one, and forgets its failure; the
    // next pass starts.
    void AfterPointing(std::uint64_t generation);
    void TakePass(const ExplorerPass& pass, std::vector<ExplorerPoint> points, bool stopped,
                  const std::string& failure);

    ExplorerModel model_;
    std::thread worker_;
    std::unique_ptr<StudyControl> control_;
    std::string failure_;
    std::thread branchWorker_;
    std::unique_ptr<StudyControl> branchControl_;
    std::optional<QPointF> pressedAt_;
    std::optional<QPointF> pointer_;
    bool panning_ = false;
    bool panStarting_ = false;  // the drag's first step is the one Back returns to
};

// "Explore": the orbit diagram of a parameter over a range (force amplitude
// by default), zoomed by a rectangle or the wheel, panned by a drag with the
// right button, back and forward through the ranges; a click puts the value
// into the main window's field and shows its attractor's section beside it.
class ExplorerView : public QWidget {
    Q_OBJECT

public:
    // Puts a value into the main window's field (by its reading index).
    using ChooseValue = std::function<void(int field, double value)>;

    static QKeySequence Shortcut() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E); }

    ExplorerView(const RunParameters& parameters, ChooseValue chooseValue);

    ExplorerPanel* Diagram() const { return diagram_; }
    ExplorerPanel* Section() const { return section_; }
    // The parameter across (a real field's reading index) and what is up.
    void Across(int field);
    void Up(ExplorerAxis axis);
    // A value picked, as a click picks it.
    void Pick(double value);
    // The main window's parameters anew (on opening again): the diagram is
    // computed again over its range if they changed in anything but the
    // parameter across, which each column sets itself.
    void SetParameters(const RunParameters& parameters);
    // The diagram as the tool writes figures and points: PNG, SVG, CSV.
    bool SaveDiagram(const QString& path) const;

private slots:
    void ShowHistory();

private:
    RunParameters parameters_;
    ChooseValue chooseValue_;
    ExplorerPanel* diagram_;
    ExplorerPanel* section_;
    QPushButton* back_;
    QPushButton* forward_;
    QPushButton* branches_;
    QComboBox* across_;
    QComboBox* up_;
    QLabel* status_;
};

}  // namespace pendulum
