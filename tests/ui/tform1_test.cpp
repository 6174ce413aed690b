/*
 * Compares the main window with a table of its controls and with pixel values, then exercises
 * focus, the interface a run uses, drawing, clearing and quitting. kControls feeds the layout test
 * row by row and gives the control count, and its names tell controls apart from other children of
 * the window. Labels and the plot shape are read through their own accessors, the other controls
 * as widgets. Tests that depend on focus or on the screen get an active window from ShownForm, and
 * the picture tests compare RGB32 images taken by a fresh render or from the screen.
 */
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QTimer>

#include <memory>

#include "pendulum/ui/application.h"
#include "pendulum/ui/readoutedit.h"
#include "pendulum/ui/surfacelabel.h"
#include "pendulum/ui/surfaceshape.h"
#include "pendulum/ui/tform1.h"

namespace pendulum {
namespace {

// qRgb gives full alpha, which is also what pixel() returns for an RGB32 image, so these compare
// equal without masking.
const QRgb kMaroonPixel = qRgb(128, 0, 0);
const QRgb kYellowPixel = qRgb(255, 255, 0);
const QRgb kBlackPixel = qRgb(0, 0, 0);
const QRgb kRedPixel = qRgb(255, 0, 0);

// Every control of the window: its kind, its box in the client area, its
// place in the creation order and in the tab order (-1: never focused).
struct ControlRow {
    const char* name;
    // Matched against the meta-object's class name, so it carries the namespace and names the
    // exact class, not a base class.
    const char* kind;
    QRect geometry;
    // Zero-based, and counted among the named controls only; other children of the window do not
    // shift it.
    int created;
    // Zero-based along the focus chain, starting from Edit1.
    int tab;
};

// The rows stand in creation order. A control inserted in the middle shifts the created number of
// each row below it, and the tab numbers too if it takes focus; windowHasNoOtherControls fails
// until the new control has a row.
const ControlRow kControls[] = {
    {"Label3", "pendulum::SurfaceLabel", {866, 56, 134, 13}, 0, -1},
    {"Label7", "pendulum::SurfaceLabel", {866, 118, 137, 13}, 1, -1},
    {"Label9", "pendulum::SurfaceLabel", {866, 24, 126, 13}, 2, -1},
    {"Label10", "pendulum::SurfaceLabel", {866, 152, 147, 13}, 3, -1},
    {"Label11", "pendulum::SurfaceLabel", {866, 548, 76, 13}, 4, -1},
    {"Label14", "pendulum::SurfaceLabel", {866, 568, 84, 13}, 5, -1},
    {"Shape22", "pendulum::SurfaceShape", {13, 24, 756, 617}, 6, -1},
    {"Label16", "pendulum::SurfaceLabel", {184, 5, 406, 16}, 7, -1},
    {"Label17", "pendulum::SurfaceLabel", {866, 184, 88, 13}, 8, -1},
    {"Label1", "pendulum::SurfaceLabel", {8, 696, 640, 25}, 9, -1},
    {"Label23", "pendulum::SurfaceLabel", {8, 688, 496, 13}, 10, -1},
    {"Label25", "pendulum::SurfaceLabel", {866, 216, 95, 13}, 11, -1},
    {"Label2", "pendulum::SurfaceLabel", {866, 88, 90, 13}, 12, -1},
    {"Label4", "pendulum::SurfaceLabel", {866, 248, 130, 13}, 13, -1},
    {"Label5", "pendulum::SurfaceLabel", {866, 280, 103, 13}, 14, -1},
    {"Edit1", "QLineEdit", {784, 88, 73, 21}, 15, 0},
    {"Edit2", "QLineEdit", {784, 120, 73, 21}, 16, 1},
    {"Edit3", "QLineEdit", {784, 24, 73, 21}, 17, 2},
    {"Edit4", "QLineEdit", {784, 152, 73, 21}, 18, 3},
    {"Button3", "QPushButton", {784, 600, 113, 25}, 19, 4},
    {"Button4", "QPushButton", {904, 632, 97, 25}, 20, 5},
    {"Edit10", "QLineEdit", {784, 184, 73, 21}, 21, 6},
    {"MaskEdit2", "pendulum::ReadoutEdit", {784, 568, 73, 21}, 22, 7},
    {"MaskEdit3", "pendulum::ReadoutEdit", {784, 542, 73, 21}, 23, 8},
    {"Button5", "QPushButton", {784, 632, 113, 25}, 24, 9},
    {"Edit6", "QLineEdit", {784, 216, 73, 21}, 25, 10},
    {"ProgressBar1", "QProgressBar", {13, 648, 756, 9}, 26, -1},
    {"Edit7", "QLineEdit", {784, 56, 73, 21}, 27, 11},
    {"Edit8", "QLineEdit", {784, 248, 73, 21}, 28, 12},
    {"Edit5", "QLineEdit", {784, 280, 73, 21}, 29, 13},
};

// Goes by object name, so helper objects that the window or Qt adds as children do not disturb the
// order checks.
bool IsControl(const QObject* object)
{
    for (const ControlRow& row : kControls) {
        if (object->objectName() == QLatin1String(row.name))
            return true;
    }
    return false;
}

// Expects a label, a shape or a widget: for another kind of object the last cast gives null, which
// is then dereferenced.
QRect ControlGeometry(const QObject* control)
{
    if (auto* label = qobject_cast<const SurfaceLabel*>(control))
        return label->Geometry();
    if (auto* shape = qobject_cast<const SurfaceShape*>(control))
        return shape->Geometry();
    return qobject_cast<const QWidget*>(control)->geometry();
}

// The read-outs are line edits too and take that branch. Kinds without a text, such as the
// progress bar, give a null string.
QString ControlText(const QObject* control)
{
    if (auto* label = qobject_cast<const SurfaceLabel*>(control))
        return label->Text();
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* button = qobject_cast<const QPushButton*>(control))
        return button->text();
    return {};
}

QFont ControlFont(const QObject* control)
{
    if (auto* label = qobject_cast<const SurfaceLabel*>(control))
        return label->Font();
    return qobject_cast<const QWidget*>(control)->font();
}

// What the window system shows of the window, as opposed to a fresh render:
// it catches drawing that never reaches the screen.
QImage OnScreen(QWidget& window)
{
    // Lets pending paint events run, so that the grab sees the latest drawing.
    QCoreApplication::processEvents();
    // One common pixel format lets whole pictures be compared with each other and single pixels
    // with the colour constants.
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The window's own surface only: the child controls blanked out, since focus
// and activation change how they look.
QImage SurfaceOnly(QImage image, const QWidget& window)
{
    // Positions of direct children are already window coordinates and are used as pixel indexes,
    // which needs a picture with one pixel per unit. Labels and the shape are no widgets and stay
    // in the comparison.
    for (const QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        for (int y = child->y(); y < child->y() + child->height(); ++y) {
            // The same blue goes into both pictures being compared, so the areas of the controls
            // cannot make them differ. The image came by value, so the caller's picture keeps its
            // pixels.
            for (int x = child->x(); x < child->x() + child->width(); ++x)
                image.setPixel(x, y, qRgb(0, 0, 255));
        }
    }
    return image;
}

}  // namespace

class TForm1Test : public QObject {
    Q_OBJECT

private:
    // Hands the window to the caller once it is active, since focus is only reported in an active
    // window. Gives null when activation times out, because QVERIFY returns without a value and
    // cannot be used here; callers verify the pointer instead.
    std::unique_ptr<TForm1> ShownForm()
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        if (!QTest::qWaitForWindowActive(form.get()))
            return nullptr;
        return form;
    }

private slots:
    // Runs before each test function and also before each of its data rows. The null receiver
    // stands for all objects.
    void init()
    {
        // A quit request left over from an earlier test would end the next
        // event loop before its test has acted.
        QCoreApplication::removePostedEvents(nullptr, QEvent::Quit);
    }

    void controlsAreLaidOut_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<int>("created");
        QTest::addColumn<int>("tab");
        // The row's name doubles as the object name that the test looks up through
        // currentDataTag().
        for (const ControlRow& row : kControls) {
            QTest::newRow(row.name) << QString::fromLatin1(row.kind) << row.geometry << row.created << row.tab;
        }
    }

    void controlsAreLaidOut()
    {
        QFETCH(QString, kind);
        QFETCH(QRect, geometry);
        QFETCH(int, created);
        QFETCH(int, tab);
        TForm1 form;
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        // Looked up as a plain QObject because labels and the shape are no widgets, and among
        // direct children only, so a control nested in another one fails.
        QObject* control = form.findChild<QObject*>(name, Qt::FindDirectChildrenOnly);
        QVERIFY(control);
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
        QCOMPARE(ControlGeometry(control), geometry);

        // children() lists objects in the order they were added, so the index after filtering is
        // the control's place in the creation order.
        QList<QObject*> creationOrder;
        for (QObject* child : form.children()) {
            if (IsControl(child))
                creationOrder << child;
        }
        QCOMPARE(creationOrder.indexOf(control), created);

        QList<QWidget*> tabOrder;
        QWidget* start = form.findChild<QWidget*>(QStringLiteral("Edit1"));
        // The focus chain is a ring. The empty list lets the walk leave Edit1 at the beginning;
        // back at Edit1 the list has entries and the walk ends.
        for (QWidget* widget = start; widget && (tabOrder.isEmpty() || widget != start);
             widget = widget->nextInFocusChain()) {
            // The ring also holds the window itself and widgets that Tab passes over, such as the
            // progress bar.
            if (widget != &form && (widget->focusPolicy() & Qt::TabFocus) && IsControl(widget))
                tabOrder << widget;
        }
        // For a label or the shape the cast gives null, which is not in the list, so indexOf
        // returns the -1 of the table.
        QCOMPARE(tabOrder.indexOf(qobject_cast<QWidget*>(control)), tab);
    }

    void windowHasNoOtherControls()
    {
        TForm1 form;
        int controls = 0;
        for (QObject* child : form.children()) {
            // Other children, such as timers or actions, are allowed and not counted.
            if (child->isWidgetType() || qobject_cast<SurfaceLabel*>(child) || qobject_cast<SurfaceShape*>(child))
                ++controls;
        }
        // controlsAreLaidOut finds each row's control, so an equal count leaves no room for one
        // without a row.
        QCOMPARE(controls, int(std::size(kControls)));
    }

    void windowIsAsLaidOut()
    {
        TForm1 form;
        // 18 characters, 87 blanks and 52 characters make 157. The separate length check tells a
        // wrong number of blanks apart from a wrong word.
        QCOMPARE(form.windowTitle().size(), 157);
        QCOMPARE(form.windowTitle(), QStringLiteral("Davodure voridiruv") + QString(87, QLatin1Char(' ')) +
                                         QStringLiteral("ver_1_1a - initiation steps can be eventualy ommited"));
        // Placed where the layout puts it, not by the system.
        QVERIFY(form.testAttribute(Qt::WA_Moved));
        QCOMPARE(form.pos(), QPoint(-4, -4));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The offscreen platform keeps windows from lying off the screen, so
        // only the outer size can be checked once the window is up.
        QTRY_COMPARE(form.frameGeometry().size(), QSize(1032, 776));
    }

    void controlsShowTheirDefaults_data()
    {
        QTest::addColumn<QString>("text");
        // QFont reports -1 here when a size was set in points, so this also requires fonts sized
        // in pixels. Label1, Label23, the shape and the progress bar have no row in this table.
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::newRow("Edit3") << "1" << 11 << false;
        QTest::newRow("Edit7") << "1" << 11 << false;
        QTest::newRow("Edit1") << "0.6666666" << 11 << false;
        QTest::newRow("Edit2") << "1000" << 11 << false;
        QTest::newRow("Edit4") << "2.00" << 11 << false;
        QTest::newRow("Edit10") << "1.5" << 11 << false;
        QTest::newRow("Edit6") << "2000000" << 11 << false;
        QTest::newRow("Edit8") << "355000" << 11 << false;
        QTest::newRow("Edit5") << "1" << 11 << false;
        // An unused read-out holds five blanks, not an empty text.
        QTest::newRow("MaskEdit3") << "     " << 11 << true;
        QTest::newRow("MaskEdit2") << "     " << 11 << true;
        QTest::newRow("Button3") << "Run" << 15 << false;
        QTest::newRow("Button5") << "Clear" << 15 << false;
        QTest::newRow("Button4") << "Exit" << 15 << false;
        QTest::newRow("Label9") << "starting value of theta" << 11 << true;
        QTest::newRow("Label3") << "starting value of omega" << 11 << true;
        QTest::newRow("Label2") << "force frequency" << 11 << true;
        QTest::newRow("Label7") << "repetition rate of ploting" << 11 << true;
        QTest::newRow("Label10") << "quality factor (1/dumping)" << 11 << true;
        QTest::newRow("Label17") << "force amplitude" << 11 << true;
        QTest::newRow("Label25") << "Number of Steps" << 11 << true;
        QTest::newRow("Label4") << "No. first steps ommited" << 11 << true;
        QTest::newRow("Label5") << "vertical axis scale" << 11 << true;
        QTest::newRow("Label11") << "running theta" << 11 << true;
        QTest::newRow("Label14") << "running omega" << 11 << true;
        QTest::newRow("Label16") << "2-D phase space of the dumped - enforced pendulum: omega vs. theta" << 13 << false;
    }

    void controlsShowTheirDefaults()
    {
        QFETCH(QString, text);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        TForm1 form;
        const QObject* control = form.findChild<QObject*>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(control);
        QCOMPARE(ControlText(control), text);
        QCOMPARE(ControlFont(control).pixelSize(), pixelSize);
        QCOMPARE(ControlFont(control).bold(), bold);
    }

    void progressBarStartsEmpty()
    {
        TForm1 form;
        auto* bar = form.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        // A QProgressBar that was given no value reports -1, one below its minimum, so the 0 has
        // to be set by the window.
        QCOMPARE(bar->value(), 0);
        QVERIFY(!bar->isTextVisible());
    }

    void startsWithDefaultFieldSelected()
    {
        const auto form = ShownForm();
        QVERIFY(form);
        auto* edit1 = form->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        // Edit1 has tab place 0, and focus must get there without a key press.
        QCOMPARE(QApplication::focusWidget(), edit1);
        QCOMPARE(edit1->selectedText(), QStringLiteral("0.6666666"));
    }

    void tabVisitsControlsInTabOrder_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("Tab") << false;
        QTest::newRow("Shift+Tab") << true;
    }

    void tabVisitsControlsInTabOrder()
    {
        QFETCH(bool, backwards);
        // Starts with the control after Edit1, as Edit1 has the focus before the first key press;
        // it comes last, when the fourteenth press closes the ring.
        QStringList expected = {"Edit2",     "Edit3",   "Edit4", "Button3", "Button4", "Edit10", "MaskEdit2",
                                "MaskEdit3", "Button5", "Edit6", "Edit7",   "Edit8",   "Edit5",  "Edit1"};
        if (backwards) {
            // Reversing puts Edit1 first and Edit5 second. Moving Edit1 to the end gives the way
            // back from it: Edit5, Edit8, Edit7 and so on to Edit2, then Edit1.
            std::reverse(expected.begin(), expected.end());
            expected.removeFirst();
            expected << "Edit1";
        }
        const auto form = ShownForm();
        QVERIFY(form);
        QStringList visited;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            // Asked anew in each round, since the key has to go to the control that the previous
            // press reached.
            QWidget* focused = QApplication::focusWidget();
            // Qt reports Shift+Tab as a key of its own, Backtab, with Shift held.
            QTest::keyClick(focused, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                            backwards ? Qt::ShiftModifier : Qt::NoModifier);
            focused = QApplication::focusWidget();
            visited << focused->objectName();
            // A field reached by the keyboard has its whole text selected.
            if (auto* edit = qobject_cast<QLineEdit*>(focused))
                QCOMPARE(edit->selectedText(), edit->text());
        }
        QCOMPARE(visited, expected);
    }

    void enterClicksOnlyAFocusedButton()
    {
        const auto form = ShownForm();
        QVERIFY(form);
        int runs = 0;
        // A counter takes the place of the simulation, so each start of a run shows as one more.
        form->SetRunCommand([&runs](TForm1&) { ++runs; });
        // Edit1 has the focus here. Return and the keypad's Enter are different keys to Qt, and
        // neither may reach the Run button from a field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QCOMPARE(runs, 0);
        auto* run = form->findChild<QPushButton*>(QStringLiteral("Button3"));
        run->setFocus(Qt::TabFocusReason);
        QTest::keyClick(run, Qt::Key_Return);
        QCOMPARE(runs, 1);
        QTest::keyClick(run, Qt::Key_Space);
        QCOMPARE(runs, 2);
    }

    void runWindowReachesTheRightControls()
    {
        TForm1 form;
        // This order is neither the creation order nor the tab order: Edit3 is read first though
        // it has tab place 2. Each field gets its own name as text, so a swapped pair shows up by
        // name.
        const char* const readingOrder[] = {"Edit3",  "Edit7", "Edit1", "Edit2", "Edit4",
                                            "Edit10", "Edit6", "Edit8", "Edit5"};
        for (const char* name : readingOrder)
            form.findChild<QLineEdit*>(QLatin1String(name))->setText(QLatin1String(name));
        const FieldTexts texts = form.ReadFieldTexts();
        // Runs to kFieldCount, so the list above needs at least that many names.
        for (int i = 0; i < kFieldCount; ++i)
            QCOMPARE(QString::fromStdString(texts[i]), QLatin1String(readingOrder[i]));

        auto* omega = form.findChild<ReadoutEdit*>(QStringLiteral("MaskEdit2"));
        auto* theta = form.findChild<ReadoutEdit*>(QStringLiteral("MaskEdit3"));
        // Setting one read-out while the other must stay blank shows that the two are not swapped:
        // Omega is MaskEdit2 and Theta is MaskEdit3.
        form.SetReadoutText(Readout::Omega, "-1.23456789012345");
        QCOMPARE(omega->text(), QStringLiteral("-1.23"));
        QCOMPARE(theta->text(), QStringLiteral("     "));
        form.SetReadoutText(Readout::Theta, "2E-5");
        QCOMPARE(theta->text(), QStringLiteral("2E-5 "));

        auto* bar = form.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
        // The range comes before the position because QProgressBar ignores a value outside its
        // range.
        form.SetProgressMinimum(0);
        form.SetProgressMaximum(100);
        form.SetProgressPosition(42);
        QCOMPARE(bar->value(), 42);
        // The separator must be that of the system's locale, whatever default locale the program
        // has set.
        QCOMPARE(QString::fromStdString(form.DecimalSeparator()), QLocale::system().decimalPoint());
    }

    void windowLooksAsLaidOutAtStart()
    {
        const auto form = ShownForm();
        QVERIFY(form);
        // Renders the window afresh, child controls included, instead of reading the screen.
        const QImage image = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.pixel(5, 690), kMaroonPixel);
        QCOMPARE(image.pixel(1020, 700), kMaroonPixel);
        QCOMPARE(image.pixel(400, 300), kYellowPixel);
        // The shape's box starts at (13, 24) and measures 756 by 617, so its last column is 13 +
        // 756 - 1 = 768 and its last row 24 + 617 - 1 = 640. With a border one pixel wide, the
        // yellow reaches from (14, 25) to (767, 639).
        QCOMPARE(image.pixel(14, 25), kYellowPixel);
        QCOMPARE(image.pixel(767, 639), kYellowPixel);
        for (const QPoint border :
             {QPoint(13, 300), QPoint(768, 300), QPoint(400, 24), QPoint(400, 640), QPoint(13, 24), QPoint(768, 640)})
            QCOMPARE(image.pixel(border), kBlackPixel);
        // One pixel beyond each side the background must be untouched, which catches a box that is
        // one too large.
        for (const QPoint outside : {QPoint(12, 300), QPoint(769, 300), QPoint(400, 23), QPoint(400, 641)})
            QCOMPARE(image.pixel(outside), kMaroonPixel);
        // Every label shows its text where it is laid out.
        for (const SurfaceLabel* label : form->findChildren<SurfaceLabel*>()) {
            const QRect box = label->Geometry();
            int inked = 0;
            // QRect's bottom() and right() are the last row and column inside the box, hence the
            // inclusive limits.
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x)
                    inked += image.pixel(x, y) != kMaroonPixel;
            }
            QVERIFY2(inked > 20, qPrintable(label->objectName()));
        }
    }

    void drawingIsKeptUntilClear()
    {
        const auto form = ShownForm();
        QVERIFY(form);
        // Kept for the last comparison, which wants the cleared window to look like this one.
        const QImage atStart = OnScreen(*form);

        auto* edit4 = form->findChild<QLineEdit*>(QStringLiteral("Edit4"));
        // The field, read-outs and progress bar leave their defaults here so that the end of the
        // test can show that clearing does not reset them.
        edit4->setText(QStringLiteral("3.5"));
        form->SetReadoutText(Readout::Omega, "0.6666666");
        form->SetReadoutText(Readout::Theta, "7");
        form->SetProgressPosition(57);

        PlotCanvas& canvas = form->Canvas();
        canvas.SetPixel(400, 300, kBlack);
        // This point lies outside the plot shape, on the maroon background: the canvas covers the
        // window's surface and not just the shape.
        canvas.SetPixel(5, 690, kBlack);
        canvas.SetPenColor(kRed);
        // The line crosses both borders of the shape, so columns 13 and 768 must turn from black
        // to red.
        canvas.MovePenTo(13, 333);
        canvas.LineTo(769, 333);
        canvas.SetBrushColor(kYellow);
        canvas.DrawTextAt(712, 310, "Angle (rad)");
        const QImage drawn = OnScreen(*form);
        QCOMPARE(drawn.pixel(400, 300), kBlackPixel);
        QCOMPARE(drawn.pixel(5, 690), kBlackPixel);
        QCOMPARE(drawn.pixel(13, 333), kRedPixel);
        QCOMPARE(drawn.pixel(768, 333), kRedPixel);

        // Hidden and shown again, as when the window is restored: the
        // drawing is still there.
        form->hide();
        QCoreApplication::processEvents();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Paints at once instead of waiting for a scheduled update, so the picture comes from what
        // the window has kept.
        form->repaint();
        QCOMPARE(SurfaceOnly(OnScreen(*form), *form), SurfaceOnly(drawn, *form));

        form->findChild<QPushButton*>(QStringLiteral("Button5"))->click();
        const QImage cleared = OnScreen(*form);
        QCOMPARE(cleared.pixel(400, 300), kYellowPixel);
        QCOMPARE(cleared.pixel(5, 690), kMaroonPixel);
        // The border pixel that the red line covered must be black again: clearing brings back the
        // outline as well as the yellow inside.
        QCOMPARE(cleared.pixel(13, 333), kBlackPixel);
        QCOMPARE(cleared.pixel(500, 333), kYellowPixel);

        QCOMPARE(edit4->text(), QStringLiteral("3.5"));
        QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("MaskEdit2"))->text(), QStringLiteral("0.666"));
        QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("MaskEdit3"))->text(), QStringLiteral("7    "));
        QCOMPARE(form->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value(), 57);

        // Covers what the single points miss, such as remains of the drawn text.
        QCOMPARE(SurfaceOnly(cleared, *form), SurfaceOnly(atStart, *form));
    }

    void clearBeforeAnyRunChangesNothing()
    {
        const auto form = ShownForm();
        QVERIFY(form);
        const QImage atStart = OnScreen(*form);
        // Called directly, without mouse or focus, so the button looks the same afterwards and the
        // whole picture can be compared, controls included.
        form->Button5Click();
        QCOMPARE(OnScreen(*form), atStart);
    }

    void endsWithExitCodeZero_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("Exit") << true;
        QTest::newRow("closing the window") << false;
    }

    void endsWithExitCodeZero()
    {
        QFETCH(bool, byButton);
        const auto form = ShownForm();
        QVERIFY(form);
        bool acted = false;
        // The timer fires only once exec() below is running; a quit requested before that would
        // not end the loop.
        QTimer::singleShot(0, form.get(), [&] {
            acted = true;
            if (byButton)
                QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Button4")), Qt::LeftButton);
            else
                form->close();
        });
        // Keeps a broken quit from hanging the test; it fails it instead.
        QTimer guard;
        guard.setSingleShot(true);
        // Any code other than 0 would do, as the comparison with exec()'s result then fails.
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(10000);
        QCOMPARE(QCoreApplication::exec(), 0);
        // Shows that the loop ended because of the action and not before it.
        QVERIFY(acted);
        QVERIFY(!form->isVisible());
    }
};

}  // namespace pendulum

int main(int argc, char** argv)
{
    // Has to exist before the style hints are touched and before a test creates a window.
    pendulum::Application application(argc, argv);
    // A blinking caret would make two pictures of the same window differ.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    pendulum::TForm1Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "tform1_test.moc"
