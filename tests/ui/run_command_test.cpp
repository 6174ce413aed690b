#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "pendulum/qt/plot_area_image.h"
#include "pendulum/run/run_simulation.h"
#include "pendulum/ui/application.h"
#include "pendulum/ui/readoutedit.h"
#include "pendulum/ui/tform1.h"

namespace pendulum {

// "Run" in the real window, under the offscreen platform.
class RunCommandTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form_;
    QStringList boxes_;

    void SetField(const char* name, const QString& text)
    {
        form_->findChild<QLineEdit*>(QLatin1String(name))->setText(text);
    }
    void Click(const char* name)
    {
        QTest::mouseClick(form_->findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    }
    QString ReadoutText(const char* name) const { return form_->findChild<ReadoutEdit*>(QLatin1String(name))->text(); }
    int Progress() const { return form_->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value(); }
    QRgb RunLayerPixel(int x, int y) const { return form_->Raster().Image().pixel(x, y); }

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
    }

    // The window and the headless tool draw through the same run on the same
    // kind of surface: the plotting area must come out pixel for pixel alike.
    void shortRunMatchesThePngOfTheTool()
    {
        SetField("Edit6", QStringLiteral("300000"));
        SetField("Edit8", QStringLiteral("1000"));
        Click("Button3");
        QVERIFY(boxes_.isEmpty());

        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("run.png"));
        QProcess tool;
        tool.start(QStringLiteral(PENDULUM_PLOT_PATH),
                   {QStringLiteral("--step-count"), QStringLiteral("300000"), QStringLiteral("--omitted-steps"),
                    QStringLiteral("1000"), QStringLiteral("--png"), png});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);

        const QImage expected = QImage(png).convertToFormat(QImage::Format_RGB32);
        const QImage shown = PlotAreaImage(form_->Raster().Image()).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), expected.size());
        QVERIFY(shown == expected);
    }

    // What Ctrl+S saves is the tool's PNG pixel for pixel, what "Save points
    // as CSV..." saves the tool's CSV byte for byte, and Ctrl+C copies the
    // same image.
    void savedPlotAndPointsEqualTheToolsFiles()
    {
        SetField("Edit6", QStringLiteral("300000"));
        SetField("Edit8", QStringLiteral("1000"));
        Click("Button3");
        QTemporaryDir dir;
        QVERIFY(form_->SavePlot(dir.filePath(QStringLiteral("window.png"))));
        QVERIFY(form_->PointsKept());
        QVERIFY(form_->SavePoints(dir.filePath(QStringLiteral("window.csv"))));
        QVERIFY(boxes_.isEmpty());

        QProcess tool;
        tool.start(QStringLiteral(PENDULUM_PLOT_PATH),
                   {QStringLiteral("--step-count"), QStringLiteral("300000"), QStringLiteral("--omitted-steps"),
                    QStringLiteral("1000"), QStringLiteral("--png"), dir.filePath(QStringLiteral("tool.png")),
                    QStringLiteral("--csv"), dir.filePath(QStringLiteral("tool.csv"))});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);

        const QImage expected = QImage(dir.filePath(QStringLiteral("tool.png"))).convertToFormat(QImage::Format_RGB32);
        const QImage saved = QImage(dir.filePath(QStringLiteral("window.png"))).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(saved.size(), QSize(756, 617));
        QVERIFY(saved == expected);
        QFile toolCsv(dir.filePath(QStringLiteral("tool.csv")));
        QFile windowCsv(dir.filePath(QStringLiteral("window.csv")));
        QVERIFY(toolCsv.open(QIODevice::ReadOnly) && windowCsv.open(QIODevice::ReadOnly));
        const QByteArray csv = windowCsv.readAll();
        QVERIFY(csv.count('\n') > 1000);
        QCOMPARE(csv, toolCsv.readAll());

        form_->CopyPlot();
        QVERIFY(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32) == expected);
    }

    void failingSaveShowsItsReasonAndChangesNothing()
    {
        SetField("Edit6", QStringLiteral("3000"));
        Click("Button3");
        const QImage before = form_->PlotImage();
        QVERIFY(!form_->SavePlot(QStringLiteral("/nonexistent-folder/plot.png")));
        QVERIFY(!form_->SavePoints(QStringLiteral("/nonexistent-folder/points.csv")));
        QCOMPARE(boxes_.size(), 2);
        QVERIFY(boxes_[0].contains(QStringLiteral("/nonexistent-folder/plot.png")));
        QVERIFY(boxes_[1].contains(QStringLiteral("/nonexistent-folder/points.csv")));
        QVERIFY(form_->PlotImage() == before);
    }

    // A right-click on the plotting area offers saving and copying the plot,
    // saving the last run's points, the companion view and the explorer.
    void plotAreaContextMenuOffersSaveCopyAndPoints()
    {
        SetField("Edit6", QStringLiteral("3000"));
        Click("Button3");
        QStringList offered;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (const QAction* action : menu->actions()) {
                    if (!action->isSeparator())
                        offered << action->text();
                }
                menu->close();
            }
        });
        poll.start(10);
        const QPoint inPlot(300, 300);
        QContextMenuEvent event(QContextMenuEvent::Mouse, inPlot, form_->mapToGlobal(inPlot));
        QCoreApplication::sendEvent(form_.get(), &event);
        QCOMPARE(offered, QStringList({QStringLiteral("Save plot as PNG..."), QStringLiteral("Copy plot"),
                                       QStringLiteral("Save points as CSV..."), QStringLiteral("Pendulum"),
                                       QStringLiteral("Explore")}));
    }

    // Ctrl+S offers a file name made of the nine field texts' values.
    void ctrlSOffersTheFieldTextsAsTheName()
    {
        SetField("Edit10", QStringLiteral("1.48"));
        QString offered;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                offered = dialog->selectedFiles().value(0);
                dialog->reject();
            }
        });
        poll.start(10);
        QTest::keyClick(form_.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(offered.endsWith(QStringLiteral("pendulum 1 1 0.6666666 1000 2.00 1.48 2000000 355000 1.png")));
        QVERIFY(boxes_.isEmpty());
    }

    void readoutsAndProgressShowTheLastSampledStepAfterTheRun()
    {
        SetField("Edit6", QStringLiteral("2000"));
        SetField("Edit8", QStringLiteral("0"));
        Click("Button3");
        QVERIFY(boxes_.isEmpty());
        QCOMPARE(Progress(), 100);
        // Step 1974 is the last sampled one (47 * 42); five characters each.
        QCOMPARE(ReadoutText("MaskEdit2").size(), 5);
        QCOMPARE(ReadoutText("MaskEdit3").size(), 5);
        QVERIFY(ReadoutText("MaskEdit2") != QStringLiteral("     "));
        QVERIFY(ReadoutText("MaskEdit3").startsWith(QStringLiteral("1.")) ||
                ReadoutText("MaskEdit3").startsWith(QStringLiteral("0.")));
    }

    void failingRunsReportOnceAndKeepWhatTheyDrew_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("frameDrawn");
        QTest::newRow("invalid real") << "Edit3"
                                      << "1.5.0"
                                      << "'1.5.0' is not a valid floating point value." << false;
        QTest::newRow("invalid integer") << "Edit6"
                                         << "2e6"
                                         << "'2e6' is not a valid integer value." << false;
        QTest::newRow("zero steps") << "Edit6"
                                    << "0"
                                    << "Invalid floating point operation." << true;
        QTest::newRow("zero rate") << "Edit2"
                                   << "0"
                                   << "Floating point division by zero." << true;
        QTest::newRow("growing omega") << "Edit4"
                                       << "-0.0001"
                                       << "Invalid floating point operation." << true;
    }

    void failingRunsReportOnceAndKeepWhatTheyDrew()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(bool, frameDrawn);
        SetField(field.toLatin1().constData(), text);
        Click("Button3");
        QCOMPARE(boxes_, QStringList{message});
        // The angle axis runs along row 333 in red once the frame is drawn.
        QCOMPARE(RunLayerPixel(100, 333) == qRgb(255, 0, 0), frameDrawn);
        QCOMPARE(Progress(), 0);
        QCOMPARE(ReadoutText("MaskEdit2"), QStringLiteral("     "));

        // Mended, the next run computes as a first run would.
        SetField("Edit3", QStringLiteral("1"));
        SetField("Edit6", QStringLiteral("1000"));
        SetField("Edit2", QStringLiteral("1000"));
        SetField("Edit4", QStringLiteral("2.00"));
        Click("Button3");
        QCOMPARE(boxes_.size(), 1);
        QCOMPARE(Progress(), 100);
    }

    // Failing and succeeding runs in a row: every run starts afresh from the
    // fields, so the same texts give the same picture and read-outs each time,
    // and nothing piles up (the sanitized build checks for leaks at exit).
    void hundredRunsInARowRepeatThemselves()
    {
        SetField("Edit6", QStringLiteral("3000"));
        SetField("Edit8", QStringLiteral("0"));
        QImage first;
        QString firstOmega;
        for (int run = 0; run < 100; ++run) {
            const bool failing = run % 2 == 1;
            SetField("Edit4", failing ? QStringLiteral("-0.0001") : QStringLiteral("2.00"));
            Click("Button5");
            Click("Button3");
            QCOMPARE(boxes_.size(), (run + 1) / 2);
            if (failing)
                continue;
            if (first.isNull()) {
                first = form_->Raster().Image();
                firstOmega = ReadoutText("MaskEdit2");
            }
            QVERIFY(form_->Raster().Image() == first);
            QCOMPARE(ReadoutText("MaskEdit2"), firstOmega);
            QCOMPARE(Progress(), 100);
        }
        QVERIFY(boxes_.size() == 50);
        for (const QString& box : boxes_)
            QCOMPARE(box, QStringLiteral("Invalid floating point operation."));
    }

    void twoRunsDrawOverEachOtherUntilClear()
    {
        SetField("Edit6", QStringLiteral("1000"));
        Click("Button3");
        SetField("Edit5", QStringLiteral("2"));
        Click("Button3");
        QVERIFY(boxes_.isEmpty());
        // The first omega tick above the axis: row 237 at scale 1, row 141 at 2.
        QCOMPARE(RunLayerPixel(389, 237), qRgb(255, 0, 0));
        QCOMPARE(RunLayerPixel(389, 141), qRgb(255, 0, 0));
        Click("Button5");
        QCOMPARE(qAlpha(RunLayerPixel(389, 237)), 0);
        QCOMPARE(qAlpha(RunLayerPixel(389, 141)), 0);
    }

    int BlackPixels() const
    {
        const QImage& image = form_->Raster().Image();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == qRgb(0, 0, 0);
        }
        return count;
    }

    // Escape, pressed while a run of a hundred million steps lasts, stops it
    // at the next screen update: the points stay, the frame is drawn again,
    // the read-outs show the last sampled state, no message box appears.
    void escapeStopsALongRun()
    {
        SetField("Edit6", QStringLiteral("100000000"));
        SetField("Edit8", QStringLiteral("0"));
        QCoreApplication::postEvent(form_.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        Click("Button3");
        QVERIFY(boxes_.isEmpty());
        QVERIFY(Progress() < 100);
        QVERIFY(BlackPixels() > 0);
        QVERIFY(ReadoutText("MaskEdit2").trimmed() != QString());
        // The frame over the points: the first omega tick is red again.
        QCOMPARE(RunLayerPixel(389, 237), qRgb(255, 0, 0));
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    // A click on "Clear" during a run waits until the run has ended.
    void otherInputWaitsUntilTheRunEnds()
    {
        SetField("Edit6", QStringLiteral("2000000"));
        Click("Button3");
        const int undisturbed = BlackPixels();
        QVERIFY(undisturbed > 1000);
        Click("Button5");
        QPushButton* clear = form_->findChild<QPushButton*>(QStringLiteral("Button5"));
        const QPoint centre = clear->rect().center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                clear,
                new QMouseEvent(type, centre, clear->mapToGlobal(centre), Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
        Click("Button3");
        QCOMPARE(BlackPixels(), undisturbed);  // the run went to its end, undisturbed
        QCOMPARE(Progress(), 100);
        QCoreApplication::processEvents();
        QCOMPARE(BlackPixels(), 0);  // and then the click cleared it
    }

    // A click as the window system delivers it: to the window, at a point
    // of its client area, not to a widget.
    void ClickInWindow(const char* name)
    {
        QWidget* const button = form_->findChild<QPushButton*>(QLatin1String(name));
        const QPoint centre = button->mapTo(form_.get(), button->rect().center());
        QTest::mouseClick(form_->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
    }

    // Clicks that wait behind a run take effect after it, in their order,
    // each as it would have alone: "Run" then "Exit" runs again and then
    // ends the program; "Clear" then "Run" clears and runs again.
    void clicksDuringARunTakeEffectInTheirOrder_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<int>("runs");
        QTest::addColumn<bool>("quits");
        QTest::addColumn<bool>("pointsAfter");
        QTest::newRow("runThenExit") << QStringList{"Button3", "Button4"} << 2 << true << true;
        QTest::newRow("clearThenRun") << QStringList{"Button5", "Button3"} << 2 << false << true;
        QTest::newRow("runThenClear") << QStringList{"Button3", "Button5"} << 2 << false << false;
        QTest::newRow("runTwice") << QStringList{"Button3", "Button3"} << 3 << false << true;
    }
    void clicksDuringARunTakeEffectInTheirOrder()
    {
        QFETCH(QStringList, clicks);
        QFETCH(int, runs);
        QFETCH(bool, quits);
        QFETCH(bool, pointsAfter);
        SetField("Edit6", QStringLiteral("3000000"));
        int started = 0;
        form_->SetRunCommand([&](TForm1& window) {
            // The clicks come while the first run draws, through the window
            // system, as a user's would.
            if (started++ == 0) {
                QTimer::singleShot(0, this, [&] {
                    for (const QString& name : clicks)
                        ClickInWindow(name.toLatin1().constData());
                });
            }
            RunSimulation(window);
        });
        // Once every run has ended and the window has been idle a while
        // without quitting, the program would go on: the test ends it.
        constexpr int kWentOn = 42;
        QTimer idle;
        QObject::connect(&idle, &QTimer::timeout, this, [&] {
            if (started >= runs && QGuiApplication::overrideCursor() == nullptr)
                QCoreApplication::exit(kWentOn);
        });
        QTimer::singleShot(0, this, [&] {
            ClickInWindow("Button3");
            idle.start(1000);
        });
        QTimer::singleShot(120000, [] { QCoreApplication::exit(99); });  // a hang guard
        const int status = QCoreApplication::exec();
        QCOMPARE(started, runs);
        QCOMPARE(status, quits ? 0 : kWentOn);
        QVERIFY(boxes_.isEmpty());
        QCOMPARE(BlackPixels() > 0, pointsAfter);
    }

    // Keys typed during a run, through the window system to the focused
    // field, reach it after the run, in their order; the run read the text
    // it started with.
    void keysDuringARunReachTheFieldAfterIt()
    {
        QLineEdit* const steps = form_->findChild<QLineEdit*>(QStringLiteral("Edit6"));
        steps->setText(QStringLiteral("3000000"));
        steps->setFocus();
        steps->end(false);
        int runs = 0;
        QString read;
        form_->SetRunCommand([&](TForm1& window) {
            if (runs++ == 0) {
                QTimer::singleShot(0, this, [this] {
                    for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_4})
                        QTest::keyClick(form_->windowHandle(), key);
                });
            }
            read = steps->text();
            RunSimulation(window);
        });
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        steps->setFocus();
        QMetaObject::invokeMethod(form_.get(), &TForm1::Button3Click);
        QCOMPARE(runs, 1);
        QCOMPARE(read, QStringLiteral("3000000"));
        QCoreApplication::processEvents();
        QCOMPARE(steps->text(), QStringLiteral("3000004"));
    }

    // The close box during a run stops it and ends the program with exit
    // code 0, as "Exit" does.
    void closeBoxDuringARunEndsTheProgram()
    {
        SetField("Edit6", QStringLiteral("100000000"));
        QTimer::singleShot(0, this, [this] {
            QCoreApplication::postEvent(form_.get(), new QCloseEvent);
            Click("Button3");
        });
        QTimer::singleShot(120000, [] { QCoreApplication::exit(99); });  // a hang guard
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(Progress() < 100);
        QVERIFY(boxes_.isEmpty());
    }
};

}  // namespace pendulum

int main(int argc, char** argv)
{
    pendulum::Application application(argc, argv);
    pendulum::RunCommandTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "run_command_test.moc"
