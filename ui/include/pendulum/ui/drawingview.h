#pragma once

#include <QWidget>

#include <functional>

#include "pendulum/app/drawing.h"

namespace pendulum {

// A view the application layer draws: at each paint it asks for the shapes
// at the widget's size and paints them.
class DrawingView : public QWidget {
    Q_OBJECT

public:
    using DrawAt = std::function<Drawing(double width, double height)>;

    DrawingView(DrawAt draw, QSize minimumSize, QWidget* parent = nullptr);

    // What it shows at its size now, for the tests as for the paint.
    Drawing Shown() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DrawAt draw_;
};

}  // namespace pendulum
