/*
 * Composes the plotting area as an opaque picture: a black border one pixel wide, a yellow
 * interior, and over both the part of the run's layer that lies under the plotting area.
 */
#include "plot/plot_area_image.h"

#include <QPainter>
#include <QRect>

#include "pendulum/sim/plot_area.h"
#include "plot/plot_canvas.h"
#include "plot/to_qt.h"

namespace pendulum {

QImage PlotAreaImage(const QImage& runLayer)
{
    QImage area(kPlotArea.width, kPlotArea.height, QImage::Format_RGB32);
    area.fill(QColor(kBlack.red, kBlack.green, kBlack.blue));
    QPainter painter(&area);
    painter.fillRect(QRect(1, 1, kPlotArea.width - 2, kPlotArea.height - 2),
                     QColor(kYellow.red, kYellow.green, kYellow.blue));
    painter.drawImage(QPoint(0, 0), runLayer, ToQRect(kPlotArea));
    return area;
}

}  // namespace pendulum
