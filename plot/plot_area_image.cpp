#include "plot/plot_area_image.h"

#include <QPainter>
#include <QRect>

#include "plot/plot_canvas.h"
#include "plot/window_geometry.h"

namespace pendulum {

QImage PlotAreaImage(const QImage& runLayer)
{
    QImage area(kPlotAreaWidth, kPlotAreaHeight, QImage::Format_RGB32);
    area.fill(QColor(kBlack.red, kBlack.green, kBlack.blue));
    QPainter painter(&area);
    painter.fillRect(QRect(1, 1, kPlotAreaWidth - 2, kPlotAreaHeight - 2),
                     QColor(kYellow.red, kYellow.green, kYellow.blue));
    painter.drawImage(QPoint(0, 0), runLayer, QRect(kPlotAreaLeft, kPlotAreaTop, kPlotAreaWidth, kPlotAreaHeight));
    return area;
}

}  // namespace pendulum
