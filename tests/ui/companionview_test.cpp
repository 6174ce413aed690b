// The companion view "Pendulum" in the real window, under the offscreen
// platform: how it opens, what it shows during and after a run, its replay,
// and the named regimes.
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "pendulum/app/drawing.h"
#include "pendulum/app/named_regimes.h"
#include "pendulum/ui/application.h"
#include "pendulum/ui/companionview.h"
#include "pendulum/ui/drawingview.h"
#include "pendulum/ui/tform1.h"
#include "pendulum/web/page_companion.h"
#include "pendulum/web/page_window.h"
#include "tests/ui/plot_menu.h"

namespace pendulum {

// The page's frames on to its companion, as its Worker and page.js pass
// them, on a clock that moves a millisecond a reading.
class FramesToCompanion final : public PageHost {
public:
    explicit FramesToCompanion(CompanionModel& model) : model_(model) {}
    double NowMilliseconds() override { return ++now_; }
    void Present(const PageFrame& frame) override
    {
        ++frames;
        TakePageFrame(model_, frame.sampledSteps,
                      frame.parameters
                          ? std::optional(PageDrive{frame.parameters->driveFrequency, frame.parameters->forceAmplitude})
                          : std::nullopt);
    }
    bool StopRequested() override { return false; }

    int frames = 0;

private:
    CompanionModel& model_;
    double now_ = 0;
};

// The page's text, which the companion does not see.
class NoInk final : public TextInk {
public:
    std::int32_t Width(std::string_view text) override { return static_cast<std::int32_t>(text.size()); }
    void Draw(std::string_view, std::int32_t, std::span<std::uint8_t>) override {}
};

class CompanionViewTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form_;
    QStringList boxes_;

    QLineEdit* Field(const char* name) const { return form_->findChild<QLineEdit*>(QLatin1String(name)); }
    void Run() { QTest::mouseClick(form_->findChild<QPushButton*>(QStringLiteral("Button3")), Qt::LeftButton); }
    // The default texts: 2,000,000 steps, the first 355,000 omitted, long
    // enough for several frames on any machine.
    void RunDefault() { Run(); }
    void RunShort()
    {
        Field("Edit6")->setText(QStringLiteral("300000"));
        Field("Edit8")->setText(QStringLiteral("0"));
        Run();
    }
    CompanionView* Companion() const { return form_->Companion(); }
    // Whether the swing's view draws the pendulum's arm.
    bool ShowsThePendulum() const
    {
        const Drawing swing = InCompanion<DrawingView>("swing")->Shown();
        return std::any_of(swing.begin(), swing.end(),
                           [](const Shape& shape) { return shape.kind == ShapeKind::kPolyline; });
    }
    template <typename T>
    T* InCompanion(const char* name) const
    {
        return Companion()->findChild<T*>(QLatin1String(name));
    }

    // Opens the plotting area's context menu and triggers its "Pendulum",
    // returning the shortcut the menu shows beside it.
    QString OpenFromContextMenu() { return TriggerPlotMenuEntry(form_.get(), QStringLiteral("Pendulum")); }

private slots:
    void init()
    {
        boxes_.clear();
        Application::SetErrorBoxHook([this](QMessageBox& box) { boxes_ << box.text(); });
        form_ = std::make_unique<TForm1>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }
    void cleanup()
    {
        form_.reset();
        Application::SetErrorBoxHook({});
        QVERIFY(boxes_.isEmpty());
    }

    void opens_data()
    {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("from the plotting area's context menu") << true;
        QTest::newRow("with Ctrl+Shift+P") << false;
    }
    // Both ways open the one view, titled "Pendulum", beside the window; the
    // menu shows the shortcut. Before any run it has nothing to replay.
    void opens()
    {
        QFETCH(bool, byMenu);
        QVERIFY(!Companion());
        if (byMenu)
            QCOMPARE(OpenFromContextMenu(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P).toString());
        else
            QTest::keyClick(form_.get(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(Companion());
        QTRY_VERIFY(Companion()->isVisible());
        QCOMPARE(Companion()->windowTitle(), QStringLiteral("Pendulum"));
        QVERIFY(!Companion()->ShownStep());
        QVERIFY(!InCompanion<QPushButton>("playButton")->isEnabled());
        QVERIFY(!ShowsThePendulum());
    }

    // Ctrl+P stays free: it opens nothing.
    void ctrlPOpensNothing()
    {
        QTest::keyClick(form_.get(), Qt::Key_P, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QVERIFY(!Companion());
    }

    // During a run the view shows sampled steps as the frames come, each
    // later than the last, and at the end the run's last kept step.
    void followsARun()
    {
        form_->ShowCompanion();
        std::vector<int> shown;
        QObject::connect(Companion(), &CompanionView::stepShown, [&](int step) { shown.push_back(step); });
        RunDefault();
        // The last is the view taking the ended run.
        QVERIFY2(shown.size() >= 3, qPrintable(QString::number(shown.size())));
        QCOMPARE(shown.back(), 2000000);
        shown.pop_back();
        for (std::size_t i = 1; i < shown.size(); ++i)
            QVERIFY(shown[i] > shown[i - 1]);
        QVERIFY(shown.front() > 355000);  // the first sampled step is after the omitted ones
        QVERIFY(shown.front() < 2000000);
        QCOMPARE(Companion()->ShownStep(), std::optional<std::int32_t>(2000000));
        QCOMPARE(Companion()->Clock().End(), StepTime(2000000));
        QVERIFY(Companion()->Clock().Start() > StepTime(355000));
        QVERIFY(InCompanion<QPushButton>("playButton")->isEnabled());
        QVERIFY(ShowsThePendulum());
    }

    // A closed view is told nothing of a run.
    void aClosedViewFollowsNothing()
    {
        form_->ShowCompanion();
        Companion()->close();
        int shown = 0;
        QObject::connect(Companion(), &CompanionView::stepShown, [&] { ++shown; });
        RunShort();
        QCOMPARE(shown, 0);
        // Opened again, it shows that run.
        form_->ShowCompanion();
        QVERIFY(Companion()->ShownStep());
        QCOMPARE(StepTime(*Companion()->ShownStep()), Companion()->Clock().End());
        QVERIFY(Companion()->Clock().End() > 29.9);
    }

    // Play replays the kept steps from the first to the last at the chosen
    // speed; the slider moves the position; Pause holds it.
    void replaysTheLastRun()
    {
        RunShort();  // about 6400 kept steps over 30 units of time
        form_->ShowCompanion();
        auto* speed = InCompanion<QComboBox>("speedBox");
        speed->setCurrentIndex(speed->findData(50.0));
        QCOMPARE(Companion()->Clock().Speed(), 50.0);

        std::vector<int> shown;
        QObject::connect(Companion(), &CompanionView::stepShown, [&](int step) { shown.push_back(step); });
        QTest::mouseClick(InCompanion<QPushButton>("playButton"), Qt::LeftButton);
        QVERIFY(Companion()->Clock().Playing());
        QCOMPARE(InCompanion<QPushButton>("playButton")->text(), QStringLiteral("Pause"));
        QTRY_VERIFY_WITH_TIMEOUT(!Companion()->Clock().Playing(), 10000);
        QVERIFY(shown.size() >= 3);
        const ReplayClock& clock = Companion()->Clock();
        QCOMPARE(StepTime(shown.front()), clock.Start());
        QCOMPARE(StepTime(shown.back()), clock.End());
        for (std::size_t i = 1; i < shown.size(); ++i)
            QVERIFY(shown[i] > shown[i - 1]);

        auto* slider = InCompanion<QSlider>("positionSlider");
        slider->setValue(slider->maximum() / 2);
        const double middle = (clock.Start() + clock.End()) / 2;
        QVERIFY(std::fabs(StepTime(*Companion()->ShownStep()) - middle) < 0.05);
        Companion()->SetSpeed(0.5);
        Companion()->Play();
        Companion()->Pause();
        const double held = Companion()->Clock().Position();
        QTest::qWait(100);
        QCOMPARE(Companion()->Clock().Position(), held);
    }

    // The strip charts the window shows are the model's, at their size: the
    // theta trace in its colour and a red dot at each section instant.
    void chartsShowTheModelsSeries()
    {
        form_->ShowCompanion();
        RunShort();
        for (const char* name : {"thetaChart", "omegaChart"}) {
            const Drawing chart = InCompanion<DrawingView>(name)->Shown();
            const auto count = [&chart](ShapeKind kind, Rgb color) {
                return std::count_if(chart.begin(), chart.end(),
                                     [&](const Shape& shape) { return shape.kind == kind && shape.color == color; });
            };
            const Rgb trace = std::string_view(name) == "thetaChart" ? kThetaTraceColor : kOmegaTraceColor;
            QVERIFY(count(ShapeKind::kPolyline, trace) >= 1);
            QVERIFY(count(ShapeKind::kDisc, kSectionMarkColor) >= 2);
        }
    }

    // The window's companion takes the run from the run itself, the page's
    // from the Worker's frames: one run, replayed, must draw the same series
    // and swing in both, wherever the replay stands.
    void theWindowAndThePageReplayARunAlike()
    {
        Field("Edit10")->setText(QStringLiteral("1.2"));
        Field("Edit1")->setText(QStringLiteral("0.7"));
        RunShort();
        CompanionModel window = form_->CompanionOfRuns();

        CompanionModel page;
        FramesToCompanion host(page);
        NoInk ink;
        PageWindow pageWindow(ink, host);
        page.BeginRun();
        const PageRunOutcome outcome = pageWindow.Run(form_->ReadFieldTexts(), ".");
        page.EndRun();
        QVERIFY(!outcome.error);
        QVERIFY(host.frames > 1);

        QCOMPARE(page.KeptSteps().size(), window.KeptSteps().size());
        QVERIFY(std::ranges::equal(page.KeptSteps(), window.KeptSteps(), [](const auto& a, const auto& b) {
            return a.step == b.step && a.theta == b.theta && a.omega == b.omega;
        }));
        for (const int position : {0, 1, 137, 500, CompanionModel::kSliderSteps}) {
            page.SeekToSlider(position);
            window.SeekToSlider(position);
            QCOMPARE(page.ShownStep(), window.ShownStep());
            QCOMPARE(DrawingJson(page.Swing(300, 260)), DrawingJson(window.Swing(300, 260)));
            QCOMPARE(DrawingJson(page.ThetaChart(420, 150)), DrawingJson(window.ThetaChart(420, 150)));
            QCOMPARE(DrawingJson(page.OmegaChart(420, 150)), DrawingJson(window.OmegaChart(420, 150)));
        }
    }

    void regimesFillTheFields_data()
    {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < kNamedRegimes.size(); ++i)
            QTest::newRow(std::string(kNamedRegimes[i].name).c_str()) << static_cast<int>(i);
    }
    // A regime puts its texts into the nine fields and runs nothing.
    void regimesFillTheFields()
    {
        QFETCH(int, index);
        form_->ShowCompanion();
        const QImage before = form_->PlotImage();
        auto* list = InCompanion<QListWidget>("regimeList");
        QCOMPARE(list->count(), static_cast<int>(kNamedRegimes.size()));
        QListWidgetItem* item = list->item(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        const FieldTexts expected = RegimeFieldTexts(kNamedRegimes[static_cast<std::size_t>(index)]);
        QCOMPARE(form_->ReadFieldTexts(), expected);
        QVERIFY(form_->PlotImage() == before);
        QVERIFY(!Companion()->ShownStep());
        QCOMPARE(form_->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value(), 0);
    }
};

}  // namespace pendulum

int main(int argc, char** argv)
{
    pendulum::Application application(argc, argv);
    pendulum::CompanionViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "companionview_test.moc"
