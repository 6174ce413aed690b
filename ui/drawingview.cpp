/*
 * Paints the shapes a given function returns for the widget's current size, asking again at each
 * paint.
 */
#include "pendulum/ui/drawingview.h"

#include <QPainter>

#include <utility>

#include "pendulum/qt/paint_drawing.h"

namespace pendulum {

DrawingView::DrawingView(DrawAt draw, QSize minimumSize, QWidget* parent) : QWidget(parent), draw_(std::move(draw))
{
    setMinimumSize(minimumSize);
    // Qt then erases nothing beforehand, so the drawing must cover every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Drawing DrawingView::Shown() const { return draw_(width(), height()); }

void DrawingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintDrawing(painter, Shown());
}

}  // namespace pendulum
