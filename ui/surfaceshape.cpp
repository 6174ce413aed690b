#include "pendulum/ui/surfaceshape.h"

#include <QPainter>

namespace pendulum {

SurfaceShape::SurfaceShape(const QString& name, const QRect& geometry, const QColor& fill, const QColor& border,
                           QObject* parent)
    : QObject(parent)
    , geometry_(geometry)
    , fill_(fill)
    , border_(border)
{
    setObjectName(name);
}

void SurfaceShape::Paint(QPainter& painter) const
{
    // Filled rectangles rather than a pen outline: they are exact to the
    // pixel whatever the painter's render hints.
    painter.fillRect(geometry_, border_);
    painter.fillRect(geometry_.adjusted(1, 1, -1, -1), fill_);
}

}  // namespace pendulum
