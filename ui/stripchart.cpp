/*
 * Paints a trace as a curve in a framed plot, with a title above and the ends of its value range
 * at the left. Show stores the trace and asks for a repaint; paintEvent then maps every time and
 * value to pixels through one function, toPixel. It draws from back to front: frame and zero line,
 * section lines, curve, section dots.
 */
#include "ui/stripchart.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <cmath>
#include <utility>

#include "plot/to_qt.h"

namespace pendulum {
namespace {

// Wider than the other margins because the value labels are drawn in it.
constexpr int kLeftMargin = 44;
constexpr int kMargin = 6;

}  // namespace

StripChart::StripChart(const QString& title, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , title_(title)
    , color_(color)
{
    setMinimumSize(300, 110);
    // Qt does not erase the background for this widget, so paintEvent has to fill the whole
    // rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StripChart::Show(Trace trace)
{
    trace_ = std::move(trace);
    update();
}

void StripChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(kCompanionBackground));
    // The extra 12 pixels at the top hold the title. At the minimum size of 300 by 110 the plot
    // spans 44 to 294 across and 18 to 104 down.
    const QRectF plot = QRectF(rect()).adjusted(kLeftMargin, kMargin + 12, -kMargin, -kMargin);
    const double span = trace_.to - trace_.from;
    const double range = trace_.high - trace_.low;
    // A span of zero puts points at the right edge instead of dividing by zero. The value range
    // has no such case, so a trace needs high above low. Pixels grow downwards, hence the
    // subtraction: with a range of -1 to 1, the value 0.5 lies three quarters of the way up.
    const auto toPixel = [&](QPointF point) {
        const double x = span > 0 ? (point.x() - trace_.from) / span : 1;
        return QPointF(plot.left() + x * plot.width(),
                       plot.bottom() - (point.y() - trace_.low) / range * plot.height());
    };

    painter.setPen(ToQColor(kCompanionInk));
    painter.drawText(QRectF(rect()).adjusted(kMargin, 2, -kMargin, 0), Qt::AlignLeft | Qt::AlignTop, title_);
    // The range's ends beside the plot, inside its height, clear of the title.
    const auto valueLabel = [&](double value, Qt::Alignment vertical) {
        const double y = toPixel({trace_.from, value}).y();
        const double top = vertical == Qt::AlignTop ? y : y - 16;
        painter.drawText(QRectF(0, top, kLeftMargin - 4, 16), QString::number(value, 'g', 3),
                         QTextOption(Qt::AlignRight | vertical));
    };
    valueLabel(trace_.high, Qt::AlignTop);
    valueLabel(trace_.low, Qt::AlignBottom);
    painter.setPen(ToQColor(kCompanionGrid));
    painter.drawRect(plot);
    if (trace_.low < 0 && trace_.high > 0) {
        const double zero = toPixel({trace_.from, 0}).y();
        painter.drawLine(QPointF(plot.left(), zero), QPointF(plot.right(), zero));
    }

    // Set after the labels, which lie outside the plot; from here on nothing can paint over the
    // margins.
    painter.setClipRect(plot);
    painter.setPen(ToQColor(kSectionMarkColor));
    for (const QPointF& point : trace_.sectionPoints) {
        const double x = toPixel(point).x();
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    // A jump of more than half the range is theta passing +-pi, not motion:
    // the line breaks there.
    QPainterPath path;
    // With a range of -pi to pi, a step from 3.1 to -3.1 is a jump of 6.2, more than pi, and
    // starts a new piece of the path.
    for (std::size_t i = 0; i < trace_.points.size(); ++i) {
        const QPointF pixel = toPixel(trace_.points[i]);
        if (i == 0 || std::fabs(trace_.points[i].y() - trace_.points[i - 1].y()) > range / 2)
            path.moveTo(pixel);
        else
            path.lineTo(pixel);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color_, 1.5));
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    // The brush is set only once the curve is drawn, because drawPath would fill the curve's shape
    // with it.
    painter.setBrush(ToQColor(kSectionMarkColor));
    for (const QPointF& point : trace_.sectionPoints)
        painter.drawEllipse(toPixel(point), 3.5, 3.5);
}

}  // namespace pendulum
