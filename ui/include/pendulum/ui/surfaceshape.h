#pragma once

#include <QColor>
#include <QObject>
#include <QRect>

class QPainter;

namespace pendulum {

// A filled rectangle with a 1-pixel border on its outermost rows and columns,
// painted on the window's own surface (the plotting area).
class SurfaceShape : public QObject {
    Q_OBJECT

public:
    SurfaceShape(const QString& name, const QRect& geometry, const QColor& fill, const QColor& border, QObject* parent);

    QRect Geometry() const { return geometry_; }

    void Paint(QPainter& painter) const;

private:
    QRect geometry_;
    QColor fill_;
    QColor border_;
};

}  // namespace pendulum
