/*
 * Checks how the application derives its title from the program path, ends error messages with a
 * full stop, and turns exceptions that escape event handlers into error boxes. Tests of failures
 * put a hook in place that records the box, then drive a real window or a bare event receiver
 * through Qt's event delivery. The last test leaves the hook empty and answers a real modal box
 * from a timer. The tests share the one Application built in main, so a hook set by one must be
 * cleared before the next.
 */
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

#include "pendulum/sim/run_errors.h"
#include "pendulum/ui/application.h"
#include "pendulum/ui/tform1.h"

namespace pendulum {
namespace {

// Holds copies of the box's properties, so a test can compare them after the hook has returned
// without keeping a pointer to the box.
struct ShownBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality = Qt::NonModal;
};

// Records every error box in place of showing it, for one test.
class BoxRecorder {
public:
    BoxRecorder()
    {
        // The hook captures this, so the recorder must stay at its address until its destructor
        // clears the hook.
        Application::SetErrorBoxHook([this](QMessageBox& box) {
            boxes << ShownBox{box.windowTitle(), box.text(), box.icon(), box.standardButtons(), box.windowModality()};
        });
    }
    // The empty hook also matters to errorBoxIsShownModallyUntilOk, which needs a real box.
    ~BoxRecorder() { Application::SetErrorBoxHook({}); }

    QList<ShownBox> boxes;
};

// An event handler that fails, as a command's would.
class FailingReceiver : public QObject {
public:
    bool event(QEvent* event) override
    {
        // Only User events fail; others take QObject's normal path, so the receiver can be set up
        // and destroyed as usual.
        if (event->type() == QEvent::User)
            throw std::runtime_error("Floating point overflow");
        return QObject::event(event);
    }
};

}  // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds.
class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void titleComesFromProgramFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "/usr/local/bin/pendulum"
                               << "pendulum";
        QTest::newRow("upper case after the first") << "/opt/PENDULUM"
                                                    << "Pendulum";
        QTest::newRow("first keeps its case") << "/opt/pENDULUM"
                                              << "pendulum";
        QTest::newRow("cut before the first dot") << "/x/Pendel.Run.exe"
                                                  << "Pendel";
        // The folder has to go before the cut at the dot: cutting "/home/a.b/Tool" first would
        // lose "Tool".
        QTest::newRow("dot in a folder") << "/home/a.b/Tool"
                                         << "Tool";
        QTest::newRow("digits and signs kept") << "/x/Ver_1-2B"
                                               << "Ver_1-2b";
        QTest::newRow("no folder") << "Sim.bin"
                                   << "Sim";
        // The cut before the first dot leaves nothing, and the title is then empty rather than
        // some fallback.
        QTest::newRow("starts with a dot") << "/x/.hidden"
                                           << "";
    }

    void titleComesFromProgramFileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(Application::TitleFromProgramPath(path), title);
    }

    // Depends on the test program's file name: renaming the executable breaks this comparison.
    void applicationIsNamedAfterItsFile()
    {
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("application_test"));
    }

    // The rows pin a rule on the last character's code: above that of '.' (0x2E) a full stop is
    // added, otherwise the text stays. So '/' (0x2F) gets one and '-' (0x2D) does not.
    void messageGetsAFullStop_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Floating point overflow"
                                << "Floating point overflow.";
        QTest::newRow("digit") << "Error 42"
                               << "Error 42.";
        QTest::newRow("slash, just above the point") << "a/"
                                                     << "a/.";
        QTest::newRow("quote of a conversion error") << "'x' is not a valid integer value"
                                                     << "'x' is not a valid integer value.";
        QTest::newRow("ends in a point") << "Done."
                                         << "Done.";
        QTest::newRow("ends in a blank") << "Done "
                                         << "Done ";
        QTest::newRow("ends in a quote") << "bad 'x'"
                                         << "bad 'x'";
        QTest::newRow("exclamation mark") << "Stop!"
                                          << "Stop!";
        QTest::newRow("closing parenthesis") << "(rad)"
                                             << "(rad)";
        QTest::newRow("minus, just below the point") << "x-"
                                                     << "x-";
        QTest::newRow("non-ASCII letter") << QString::fromUtf8("Überlauf ä") << QString::fromUtf8("Überlauf ä.");
        // There is no last character to look at here.
        QTest::newRow("empty") << ""
                               << "";
    }

    void messageGetsAFullStop()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(Application::WithFullStop(message), shown);
    }

    void failedCommandShowsOneErrorBoxAndAllCommandsWorkAfter()
    {
        BoxRecorder recorder;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        int runs = 0;
        bool fail = true;
        // Captures fail by reference, so the same command can throw on the first click and succeed
        // on the second.
        form.SetRunCommand([&](TForm1& window) {
            ++runs;
            // Drawn before the throw, to show afterwards that a failure does not undo the drawing.
            window.Canvas().SetPixel(400, 300, kBlack);
            if (fail)
                throw EInvalidOp();
        });
        auto* run = form.findChild<QPushButton*>(QStringLiteral("Button3"));
        QTest::mouseClick(run, Qt::LeftButton);

        QCOMPARE(recorder.boxes.size(), 1);
        const ShownBox& box = recorder.boxes.first();
        QCOMPARE(box.text, QStringLiteral("Invalid floating point operation."));
        QCOMPARE(box.caption, QCoreApplication::applicationName());
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.modality, Qt::ApplicationModal);
        // What the failed command drew stays.
        QCOMPARE(form.Raster().Image().pixel(400, 300), qRgb(0, 0, 0));

        fail = false;
        QTest::mouseClick(run, Qt::LeftButton);
        QCOMPARE(runs, 2);
        form.findChild<QPushButton*>(QStringLiteral("Button5"))->click();
        // Alpha 0 means the pixel is transparent again, so Button5 still works after the failure.
        QCOMPARE(qAlpha(form.Raster().Image().pixel(400, 300)), 0);
        // Still the one box from the first click: neither the second run nor Button5 reported an
        // error.
        QCOMPARE(recorder.boxes.size(), 1);
    }

    void exceptionFromAnyEventHandlerIsReported_data()
    {
        QTest::addColumn<bool>("posted");
        QTest::newRow("sent") << false;
        QTest::newRow("posted through the event loop") << true;
    }

    void exceptionFromAnyEventHandlerIsReported()
    {
        QFETCH(bool, posted);
        BoxRecorder recorder;
        FailingReceiver receiver;
        if (posted) {
            // postEvent takes ownership of the event, so it must be on the heap; sendEvent does
            // not, so the other branch uses the stack.
            QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
            QCoreApplication::processEvents();
        } else {
            QEvent event(QEvent::User);
            QCoreApplication::sendEvent(&receiver, &event);
        }
        // Reaching this line already shows that the exception did not escape from the delivery
        // call.
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(recorder.boxes.first().text, QStringLiteral("Floating point overflow."));
        QCOMPARE(recorder.boxes.first().icon, QMessageBox::Critical);

        // The loop goes on: the next failure is reported on its own.
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
        QCOMPARE(recorder.boxes.size(), 2);
    }

    void errorBoxIsShownModallyUntilOk()
    {
        QString seen;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QTimer poll;
        // ShowError does not return until the box is answered, so the timer has to read and close
        // it from inside the box's own event loop. Ticks that find no message box do nothing.
        connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen = box->text();
                icon = box->icon();
                box->button(QMessageBox::Ok)->click();
            }
        });
        poll.start(10);
        Application::ShowError(QStringLiteral("Floating point division by zero"));
        poll.stop();
        QCOMPARE(seen, QStringLiteral("Floating point division by zero."));
        QCOMPARE(icon, QMessageBox::Critical);
    }
};

}  // namespace pendulum

// The Application has to exist before any test creates a widget. The exit code is nonzero if a
// test fails.
int main(int argc, char** argv)
{
    pendulum::Application application(argc, argv);
    pendulum::ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "application_test.moc"
