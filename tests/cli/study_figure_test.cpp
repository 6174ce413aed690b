#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QXmlStreamReader>

#include <cmath>
#include <cstddef>
#include <vector>

#include "pendulum/cli/figure_formats.h"
#include "pendulum/cli/study_figure.h"

namespace pendulum {
namespace {

TEST(StudyFigureTest, DotsShrinkFromThreePixelsToOneAsPointsMultiply)
{
    const struct {
        std::size_t points;
        double low;
        double high;
    } cases[] = {
        {0, 3, 3}, {1, 3, 3}, {4, 3, 3}, {100, 2.2, 2.8}, {10000, 1.4, 2}, {300000, 1, 1}, {10000000, 1, 1},
    };
    for (const auto& [points, low, high] : cases) {
        EXPECT_GE(MarkerRadius(points), low) << points;
        EXPECT_LE(MarkerRadius(points), high) << points;
    }
    double previous = MarkerRadius(1);
    for (std::size_t points = 2; points < 100000000; points = points * 3 / 2 + 1) {
        EXPECT_LE(MarkerRadius(points), previous) << points;
        previous = MarkerRadius(points);
    }
}

// The bounding rectangle of the pixels of one colour; empty when there are none.
QRect Where(const QImage& image, QRgb color)
{
    QRect found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == color)
                found |= QRect(x, y, 1, 1);
    return found;
}

TEST(StudyFigureTest, TheLegendHidesNoCell)
{
    // Every cell in one colour and the legend's swatches in others, so that
    // the cells' pixels can be told from the legend's.
    const QColor cellColor(31, 119, 180);
    const QColor swatchColors[] = {QColor(255, 127, 14), QColor(44, 160, 44), QColor(148, 103, 189)};
    const QString longLabel = QStringLiteral("period 2, running +1 through (−2.50, 1.91)");
    const struct {
        QSize size;
        int entries;
        QString label;
    } cases[] = {
        {StudyFigure::kDefaultSize, 2, QStringLiteral("period 1")},
        {StudyFigure::kDefaultSize, 12, longLabel},
        {QSize(640, 480), 5, QStringLiteral("chaos (redder: smaller exponent)")},
        // narrower than one entry: its label is cut short, not drawn over the box
        {QSize(300, 220), 3, longLabel + longLabel},
    };
    for (const auto& [size, entries, label] : cases) {
        StudyFigure figure;
        figure.style = StudyFigure::Style::Cells;
        figure.title = QStringLiteral("A = 1.35, q = 2");
        figure.size = size;
        figure.xRange = {0, 6};
        figure.yRange = {0, 5};
        figure.cellSize = QSizeF(1, 1);
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 6; ++column) {
                figure.points.emplace_back(column + 0.5, row + 0.5);
                figure.colors.push_back(cellColor);
            }
        }
        for (int entry = 0; entry < entries; ++entry)
            figure.legend.push_back({swatchColors[entry % std::size(swatchColors)], label});
        const QImage image = StudyFigureImage(figure);
        const std::string name = std::to_string(size.width()) + "x" + std::to_string(size.height()) + ", " +
                                 std::to_string(entries) + " entries";

        const QRect cells = Where(image, cellColor.rgb());
        ASSERT_FALSE(cells.isEmpty()) << name;
        int covered = 0;
        for (int y = cells.top(); y <= cells.bottom(); ++y)
            for (int x = cells.left(); x <= cells.right(); ++x)
                covered += image.pixel(x, y) != cellColor.rgb() ? 1 : 0;
        EXPECT_EQ(covered, 0) << name << ": pixels over the cells";
        for (int entry = 0; entry < std::min<int>(entries, std::size(swatchColors)); ++entry) {
            const QRect swatch = Where(image, swatchColors[entry].rgb());
            EXPECT_FALSE(swatch.isEmpty()) << name << ": no swatch " << entry;
            EXPECT_FALSE(swatch.intersects(cells)) << name << ": swatch " << entry;
            EXPECT_LE(swatch.right(), image.width() - 1) << name;
        }
        // The legend takes room from the cells, not the whole figure.
        EXPECT_GT(cells.height(), size.height() / 3) << name;
    }
}

// The numbers among an SVG's texts, real minus signs read as such.
std::vector<double> SvgNumbers(const QByteArray& svg)
{
    std::vector<double> numbers;
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("text"))
            continue;
        bool ok = false;
        const double number = reader.readElementText().replace(QChar(0x2212), QLatin1Char('-')).toDouble(&ok);
        if (ok)
            numbers.push_back(number);
    }
    EXPECT_FALSE(reader.hasError());
    return numbers;
}

TEST(StudyFigureTest, ALineIsScaledToWhereItSettlesAndEndsInItsValue)
{
    // An exponent's estimate as it comes: wild over the first periods, then
    // settling near -0.12 (a periodic regime).
    StudyFigure figure;
    figure.style = StudyFigure::Style::Line;
    const double wild[] = {4, -3, 2.5, -1.5, 0.9};
    for (int period = 1; period <= 200; ++period) {
        const double y = period <= 5 ? wild[period - 1] : -0.12 + 0.03 * std::sin(period) / std::sqrt(period);
        // Periods from 1001 on, so that no x tick passes for a y tick.
        figure.points.emplace_back(1000 + period, y);
    }
    const QByteArray svg = *FigureFormatOfOption("--svg")->write(figure);
    std::vector<double> yTexts;
    for (const double number : SvgNumbers(svg))
        if (number < 1000)
            yTexts.push_back(number);
    // The ticks and the final value, all about where the line settles, and
    // enough ticks to read it by.
    EXPECT_GE(yTexts.size(), 4u);
    for (const double number : yTexts) {
        EXPECT_GE(number, -0.2);
        EXPECT_LE(number, -0.05);
    }
    const double last = figure.points.back().y();
    const QString value = QString::number(last, 'g', 4).replace(QLatin1Char('-'), QChar(0x2212));
    EXPECT_TRUE(QString::fromUtf8(svg).contains(QStringLiteral(">") + value + QStringLiteral("<")))
        << value.toStdString();
}

}  // namespace
}  // namespace pendulum
