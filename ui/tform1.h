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

#include "pendulum/sim/sampling_loop.h"
#include "plot/raster_canvas.h"
#include "plot/window_layout.h"
#include "run/run_window.h"
#include "ui/windowcanvas.h"

class QContextMenuEvent;
class QLineEdit;
class QProgressBar;

namespace pendulum {

class ReadoutEdit;
class SurfaceShape;

// The main window: nine parameter fields, two read-outs, a progress bar, the
// plotting area and the "Run", "Clear" and "Exit" buttons at fixed pixel
// positions, as the layout table (plot/window_layout.h) has them. What runs draw is kept on a raster layer over the window's
// background, so that a repaint shows it again; only "Clear" wipes it.
// Closing the window ends the program like "Exit": it is the application's
// only window, and the application quits when its last window closes.
class TForm1 : public QWidget, public RunWindow {
    Q_OBJECT

public:
    // What "Run" performs on the window: RunSimulation, unless a test puts
    // another command in its place.
    using RunCommand = std::function<void(TForm1& window)>;

    // During a run the screen is brought up to date at most once per display
    // frame: more often costs time that no display can show.
    static constexpr int kFrameMilliseconds = 16;
    // For measurements only: 0 brings the screen up to date at every sampled
    // step, as an unpaced window would.
    void SetFrameInterval(int milliseconds) { frameMilliseconds_ = milliseconds; }

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    void SetRunCommand(RunCommand command);

    FieldTexts ReadFieldTexts() const override;
    std::string DecimalSeparator() const override;
    PlotCanvas& Canvas() override;
    void RepaintReadout(Readout readout) override;
    void SetReadoutText(Readout readout, const std::string& text) override;
    void SetProgressMinimum(int minimum) override;
    void SetProgressMaximum(int maximum) override;
    void SetProgressPosition(int position) override;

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

public slots:
    void Button3Click();
    void Button4Click();
    void Button5Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    // While a run lasts: Escape and the close box stop it; every other input
    // is held back and delivered after the run, in its order.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateControls();
    // Returns the control when it is a widget.
    QWidget* CreateControl(const LayoutControl& control);
    void ReadDecimalSeparator();
    void FitOuterGeometry();
    ReadoutEdit* ReadoutFor(Readout readout) const;

    // A run draws and writes into the window without processing events; what
    // it changed reaches the screen through PresentFrame, paced by the frame
    // clock, and completely when it ends, normally or by an error.
    void BeginRun();
    void EndRun();
    void MaybePresentFrame();
    void PresentFrame();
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

    RasterCanvas raster_;
    WindowCanvas canvas_;
    RunCommand runCommand_;
    bool running_ = false;
    QElapsedTimer frameClock_;
    int frameMilliseconds_ = kFrameMilliseconds;
    int progressPosition_ = 0;
    // Per read-out: the text the run set last, and the text it last had
    // repainted, which is what the screen shows during a run.
    QString setReadoutText_[2];
    QString repaintedReadoutText_[2];
    std::string decimalSeparator_ = ".";
    bool outerGeometryFitted_ = false;
};

}  // namespace pendulum
