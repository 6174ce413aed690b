// "Explore" in the real window, under the offscreen platform: it opens from
// the plotting area's menu and by its shortcut, its diagram appears and
// refines, a rectangle zooms into new values that are computed again, back
// returns, a click puts the value into the field and shows its section.
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pendulum/app/explorer_model.h"
#include "pendulum/plot/colors.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/ui/application.h"
#include "pendulum/ui/explorerview.h"
#include "pendulum/ui/tform1.h"
#include "tests/ui/plot_menu.h"

namespace pendulum {

class ExplorerViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form_;

    ExplorerView* Explorer() const { return form_->Explorer(); }

    // Waits until the panel shows a pass at least this fine.
    static bool WaitForLevel(const ExplorerPanel* panel, int level)
    {
        return QTest::qWaitFor([&] { return panel->Model().ShownLevel() >= level; }, 60000);
    }

    // The pixel of a value inside the panel's frame.
    static QPoint At(const ExplorerPanel* panel, double x, double y)
    {
        const ExplorerRange& r = panel->Model().Range();
        const double width = panel->width();
        const double height = panel->height();
        return QPointF(ExplorerModel::kLeft +
                           (x - r.xMin) / (r.xMax - r.xMin) * (width - ExplorerModel::kLeft - ExplorerModel::kRight),
                       height - ExplorerModel::kBottom -
                           (y - r.yMin) / (r.yMax - r.yMin) * (height - ExplorerModel::kTop - ExplorerModel::kBottom))
            .toPoint();
    }

    // Opens the plotting area's context menu and triggers its "Explore",
    // returning the shortcut the menu shows beside it.
    QString OpenFromContextMenu() { return TriggerPlotMenuEntry(form_.get(), QStringLiteral("Explore")); }

private slots:
    void init()
    {
        form_ = std::make_unique<TForm1>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

    void cleanup() { form_.reset(); }

    void opensFromTheMenuAndTheShortcut()
    {
        QCOMPARE(OpenFromContextMenu(), QStringLiteral("Ctrl+Shift+E"));
        QVERIFY(Explorer() && Explorer()->isVisible());
        Explorer()->close();
        QTest::keyClick(form_.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(Explorer()->isVisible());
    }

    void theDiagramAppearsCoarseThenRefines()
    {
        QElapsedTimer opened;
        opened.start();
        form_->ShowExplorer();
        ExplorerPanel* diagram = Explorer()->Diagram();
        QVERIFY(WaitForLevel(diagram, 0));
        std::printf("first diagram after %lld ms\n", static_cast<long long>(opened.elapsed()));
        QVERIFY(WaitForLevel(diagram, 2));
        QCOMPARE(diagram->Model().Points().size(), static_cast<std::size_t>(ExplorerModel::kDiagramLevels[2].values *
                                                                            ExplorerModel::kDiagramLevels[2].periods));
        // The picture holds the points and says what they are.
        bool titled = false;
        for (const Shape& shape : diagram->Shown())
            titled = titled || shape.text.starts_with("force amplitude against the section's omega, 500 values");
        QVERIFY(titled);
    }

    void aRectangleZoomsIntoNewValuesAndBackReturns()
    {
        form_->ShowExplorer();
        ExplorerView* explorer = Explorer();
        QVERIFY(QTest::qWaitForWindowExposed(explorer));
        ExplorerPanel* diagram = explorer->Diagram();
        QVERIFY(WaitForLevel(diagram, 0));
        const ExplorerRange before = diagram->Model().Range();
        const std::uint64_t generation = diagram->Model().Generation();
        const QPoint from = At(diagram, 1.3, -1);
        const QPoint to = At(diagram, 1.4, 2);
        QTest::mousePress(diagram, Qt::LeftButton, {}, from);
        QTest::mouseMove(diagram, (from + to) / 2);
        QTest::mouseMove(diagram, to);
        QTest::mouseRelease(diagram, Qt::LeftButton, {}, to);
        const ExplorerRange zoomed = diagram->Model().Range();
        QVERIFY(std::fabs(zoomed.xMin - 1.3) < 0.01 && std::fabs(zoomed.xMax - 1.4) < 0.01);
        QVERIFY(diagram->Model().Generation() > generation);
        // Computed again for its own values, from the coarsest level.
        QVERIFY(WaitForLevel(diagram, 0));
        const auto& points = diagram->Model().Points();
        QVERIFY(!points.empty());
        QVERIFY(points.front().x == zoomed.xMin);
        auto* back = explorer->findChild<QPushButton*>();
        QVERIFY(back && back->text() == QStringLiteral("Back") && back->isEnabled());
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(diagram->Model().Range(), before);
        QVERIFY(WaitForLevel(diagram, 0));
        QVERIFY(diagram->Model().Points().front().x == before.xMin);
    }

    void aClickFillsTheFieldAndShowsTheSection()
    {
        form_->ShowExplorer();
        ExplorerView* explorer = Explorer();
        QVERIFY(QTest::qWaitForWindowExposed(explorer));
        ExplorerPanel* diagram = explorer->Diagram();
        QVERIFY(WaitForLevel(diagram, 0));
        const QPoint at = At(diagram, 1.35, 0);
        QTest::mouseClick(diagram, Qt::LeftButton, {}, at);
        auto* field = form_->findChild<QLineEdit*>(QStringLiteral("Edit10"));  // force amplitude
        const double value = field->text().toDouble();
        QVERIFY2(std::fabs(value - 1.35) < 0.01, qPrintable(field->text()));
        QCOMPARE(value, diagram->Model().XAt(at.x(), diagram->width()));
        ExplorerPanel* section = explorer->Section();
        QVERIFY(WaitForLevel(section, 0));
        QCOMPARE(section->Model().Parameters().forceAmplitude, value);
        QCOMPARE(section->Model().Points().size(), static_cast<std::size_t>(ExplorerModel::kSectionLevels[0].periods));
    }

    void branchesAreDrawnOverTheDiagramOnRequest()
    {
        form_->ShowExplorer();
        ExplorerPanel* diagram = Explorer()->Diagram();
        QVERIFY(WaitForLevel(diagram, 0));
        // Over the period-one orbit's first doublings (1.4249, 1.4598 at the
        // default drive frequency).
        diagram->ZoomTo(At(diagram, 1.3, -3), At(diagram, 1.48, 3));
        QSignalSpy done(diagram, &ExplorerPanel::branchesDone);
        QElapsedTimer timer;
        timer.start();
        QPushButton* branches = nullptr;
        for (auto* button : Explorer()->findChildren<QPushButton*>())
            branches = button->text() == QStringLiteral("Branches") ? button : branches;
        QVERIFY(branches);
        QTest::mouseClick(branches, Qt::LeftButton);
        QVERIFY(done.wait(120000));
        std::printf("branches after %lld ms\n", static_cast<long long>(timer.elapsed()));
        QCOMPARE(done.takeFirst().at(0).toString(), QString());
        const auto& points = diagram->Model().Branches();
        QVERIFY(!points.empty());
        const bool stable = std::any_of(points.begin(), points.end(), [](const auto& p) { return p.stable; });
        const bool unstable = std::any_of(points.begin(), points.end(), [](const auto& p) { return !p.stable; });
        const bool doubling = std::any_of(points.begin(), points.end(),
                                          [](const auto& p) { return p.mark == ExplorerBranchPoint::Mark::kDoubling; });
        QVERIFY(stable && unstable && doubling);
        // Drawn: solid and dashed lines, the doublings marked.
        int solid = 0;
        int dashed = 0;
        int marks = 0;
        for (const Shape& shape : diagram->Shown()) {
            if (shape.kind == ShapeKind::kPolyline && shape.color == kCurveColor)
                (shape.dashed ? dashed : solid) += 1;
            marks += shape.kind == ShapeKind::kDisc && shape.color == kDoublingColor ? 1 : 0;
        }
        QVERIFY(solid > 0 && dashed > 0 && marks > 0);
        // The picture for the docs, when asked for: the diagram refined, a
        // value's section beside it.
        if (const QByteArray path = qgetenv("PENDULUM_EXPLORER_SCREENSHOT"); !path.isEmpty()) {
            QVERIFY(WaitForLevel(diagram, 2));
            Explorer()->Pick(1.44);
            QVERIFY(WaitForLevel(Explorer()->Section(), 1));
            QVERIFY(Explorer()->grab().save(QString::fromLocal8Bit(path)));
        }
        // A new range drops them.
        QTest::mouseClick(Explorer()->findChild<QPushButton*>(), Qt::LeftButton);  // Back
        QVERIFY(diagram->Model().Branches().empty());
    }

    void openingAgainTakesTheFieldsAsTheyAreNow()
    {
        form_->ShowExplorer();
        ExplorerPanel* diagram = Explorer()->Diagram();
        QVERIFY(WaitForLevel(diagram, 0));
        const std::uint64_t generation = diagram->Model().Generation();
        Explorer()->close();
        // The parameter across changes nothing: each column sets it.
        form_->findChild<QLineEdit*>(QStringLiteral("Edit10"))->setText(QStringLiteral("1.2"));
        form_->ShowExplorer();
        QCOMPARE(diagram->Model().Generation(), generation);
        QCOMPARE(diagram->Model().ShownLevel() >= 0, true);
        form_->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("0.5"));  // drive frequency
        form_->ShowExplorer();
        QCOMPARE(diagram->Model().Parameters().driveFrequency, 0.5);
        QCOMPARE(diagram->Model().ShownLevel(), -1);  // computed again
        QVERIFY(WaitForLevel(diagram, 0));
    }

    void theDiagramIsSavedAsPngSvgAndCsv()
    {
        form_->ShowExplorer();
        ExplorerPanel* diagram = Explorer()->Diagram();
        QVERIFY(WaitForLevel(diagram, 0));
        QTemporaryDir folder;
        for (const char* name : {"diagram.png", "diagram.svg", "diagram.csv"}) {
            const QString path = folder.filePath(QString::fromLatin1(name));
            QVERIFY(Explorer()->SaveDiagram(path));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly) && file.size() > 100);
        }
        QFile csv(folder.filePath(QStringLiteral("diagram.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QVERIFY(csv.readLine().startsWith("# force amplitude against the section's omega"));
        QCOMPARE(csv.readLine(), QByteArray("force-amplitude,omega\n"));
        // The SVG is the picture the PNG is: drawn by an SVG renderer and
        // both seen at a quarter of their size (which evens out how each
        // smooths the edges of text and dots), they are the same but for a
        // few pixels (none here). A shape misplaced, left out or filled wrongly is not.
        const QImage png(folder.filePath(QStringLiteral("diagram.png")));
        QSvgRenderer svg(folder.filePath(QStringLiteral("diagram.svg")));
        QVERIFY(svg.isValid());
        QCOMPARE(svg.defaultSize(), png.size());
        QImage drawn(png.size(), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        QPainter painter(&drawn);
        svg.render(&painter);
        painter.end();
        const QSize quarter = png.size() / 4;
        const QImage a =
            png.convertToFormat(QImage::Format_RGB32).scaled(quarter, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage b = drawn.scaled(quarter, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int differing = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                differing +=
                    std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 96
                        ? 1
                        : 0;
            }
        }
        const int pixels = a.width() * a.height();
        QVERIFY2(differing < pixels / 500,
                 qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(pixels)));
    }
};

}  // namespace pendulum

int main(int argc, char** argv)
{
    pendulum::Application application(argc, argv);
    pendulum::ExplorerViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "explorerview_test.moc"
