/*
 * Composes the plot area as an opaque picture: a border one pixel wide, the background inside it,
 * and over both the kPlotArea section of the run layer, moved to the origin.
 */
#include "pendulum/qt/plot_area_image.h"

#include <QPainter>
#include <QRect>

#include "pendulum/plot/plot_canvas.h"
#include "pendulum/qt/to_qt.h"
#include "pendulum/sim/plot_area.h"

namespace pendulum {

QImage PlotAreaImage(const QImage& runLayer)
{
    QImage area(kPlotArea.width, kPlotArea.height, QImage::Format_RGB32);
    area.fill(ToQColor(kPlotBorderColor));
    QPainter painter(&area);
    painter.fillRect(QRect(1, 1, kPlotArea.width - 2, kPlotArea.height - 2), ToQColor(kPlotAreaColor));
    painter.drawImage(QPoint(0, 0), runLayer, ToQRect(kPlotArea));
    return area;
}

}  // namespace pendulum
