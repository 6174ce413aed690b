#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QRect>
#include <QString>

#include "pendulum/app/window_layout.h"

class QPainter;

namespace pendulum {

// Static text painted on the window's own surface rather than a child
// window, so that what a run draws can cover it like the plotting area.
// Takes no focus and no input.
class SurfaceLabel : public QObject {
    Q_OBJECT

public:
    SurfaceLabel(const QString& name, const QRect& geometry, const QString& text, const QFont& font,
                 const QColor& color, TextFlow flow, QObject* parent);

    QRect Geometry() const { return geometry_; }
    QString Text() const { return text_; }
    QFont Font() const { return font_; }
    QColor Color() const { return color_; }

    void Paint(QPainter& painter) const;

private:
    QRect geometry_;
    QString text_;
    QFont font_;
    QColor color_;
    TextFlow flow_;
};

}  // namespace pendulum
