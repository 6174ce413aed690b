#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pendulum/app/companion_model.h"
#include "pendulum/app/paced_window.h"
#include "pendulum/app/window_layout.h"
#include "pendulum/qt/raster_canvas.h"
#include "pendulum/run/run_simulation.h"
#include "pendulum/sim/sampling_loop.h"
#include "pendulum/ui/windowcanvas.h"

class QContextMenuEvent;
class QLineEdit;
class QProgressBar;

namespace pendulum {

class CompanionView;
class ExplorerView;
class ReadoutEdit;
class SurfaceShape;

// The main window: nine parameter fields, two read-outs, a progress bar, the
// plotting area and the "Run", "Clear" and "Exit" buttons at fixed pixel
// positions, as the layout table (pendulum/app/window_layout.h) has them.
// What runs draw is kept on a raster layer over the window's background, so
// that a repaint shows it again; only "Clear" wipes it. During a run the
// screen is paced as PacedWindow paces it. Closing the window ends the
// program like "Exit": it is the application's only window, and the
// application quits when its last window closes.
//
// Its sources by job: tform1.cpp the commands and the run, tform1_layout.cpp
// the controls built from the layout table, tform1_saving.cpp the plot's and
// the points' export, tform1_held_input.cpp the input held during a run.
class TForm1 : public QWidget, public PacedWindow {
    Q_OBJECT

public:
    // What "Run" performs on the window: RunSimulation, unless a test puts
    // another command in its place.
    using RunCommand = std::function<void(TForm1& window)>;

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    void SetRunCommand(RunCommand command);

    FieldTexts ReadFieldTexts() const override;
    std::string DecimalSeparator() const override;
    PlotCanvas& Canvas() override;

    // The retained layer of what runs drew, for tools and tests to look at.
    const RasterCanvas& Raster() const { return raster_; }

    // The plotting area as on screen (756 x 617), as pendulum-plot writes it.
    QImage PlotImage() const;
    // What Ctrl+S, Ctrl+C and the plotting area's context menu do once a file
    // is chosen. A save that fails shows the reason in an error box and
    // changes nothing on screen. Return whether it worked.
    bool SavePlot(const QString& path);
    void CopyPlot();
    bool SavePoints(const QString& path);
    // The last run's sampled steps are kept for "Save points as CSV..."
    // unless there are more than this.
    static constexpr std::size_t kMaxKeptPoints = 10000000;
    bool PointsKept() const { return pointsKept_; }
    // The file name offered first: the nine field texts' values.
    QString DefaultFileName(const QString& suffix) const;

    // Puts the texts into the nine fields, as typing them would; runs nothing.
    void SetFieldTexts(const FieldTexts& texts);
    // Opens the companion view "Pendulum" beside the window (the plotting
    // area's context menu and Ctrl+Shift+P), made on first use.
    void ShowCompanion();
    CompanionView* Companion() const { return companion_.get(); }
    // Opens "Explore": the orbit diagram and a value's section, on the
    // fields' parameters (the defaults' where they do not read); a click in
    // it puts the value into its field.
    void ShowExplorer();
    ExplorerView* Explorer() const { return explorer_.get(); }
    // The companion's model, which follows every run whether the view is open
    // or not.
    const CompanionModel& CompanionOfRuns() const { return companionModel_; }

public slots:
    void Button3Click();  // "Run": reads the fields and runs
    void Button4Click();  // "Exit": ends the program
    void Button5Click();  // "Clear": clears the plotting area

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    // While a run lasts: Escape and the close box stop it; every other input
    // is held back and delivered after the run, in its order.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    double NowMilliseconds() override;
    // The changed pixels, read-outs and progress bar in one synchronous
    // repaint; then, during a run, the window system's events, of which the
    // input filter lets only Escape and the close box act.
    void PresentFrame() override;

private:
    void CreateControls();
    // Returns the control when it is a widget.
    QWidget* CreateControl(const LayoutControl& control);
    void ReadDecimalSeparator();
    void FitOuterGeometry();
    ReadoutEdit* ReadoutFor(Readout readout) const;

    // A run draws and writes into the window without processing events; what
    // it changed reaches the screen through PresentFrame, and completely when
    // it ends, normally or by an error.
    void BeginRun();
    void EndRun();
    void DeliverHeldInput();
    void ChooseAndSavePlot();
    void ChooseAndSavePoints();

    // The controls the window acts on, as the layout table creates them.
    SurfaceShape* plotArea_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    std::array<ReadoutEdit*, 2> readouts_{};  // by Readout
    QWidget* firstInTabOrder_ = nullptr;
    // The nine edit fields in reading order, as the field table names them.
    std::array<QLineEdit*, kFieldCount> fieldsInReadingOrder_{};

    // Input that arrived during the run, for after it.
    struct HeldEvent {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    std::vector<HeldEvent> heldInput_;
    bool stopRequested_ = false;
    bool quitAfterRun_ = false;
    // The last run's sampled steps, for "Save points as CSV..." in the tool's
    // format, unless there were too many to keep.
    std::vector<StepReport> points_;
    bool pointsKept_ = false;
    // What the last run reached, as RunSimulation records it.
    RunRecord lastRun_;
    // The companion's model follows every run, shown or not, so that it can
    // replay the last one once opened; its view is told of a run only while
    // it is shown.
    CompanionModel companionModel_{" in the main window"};
    std::unique_ptr<CompanionView> companion_;
    std::unique_ptr<ExplorerView> explorer_;
    bool CompanionShown() const;

    RasterCanvas raster_;
    WindowCanvas canvas_;
    RunCommand runCommand_;
    QElapsedTimer clock_;
    std::string decimalSeparator_ = ".";
    bool outerGeometryFitted_ = false;
};

}  // namespace pendulum
