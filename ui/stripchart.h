#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <vector>

namespace pendulum {

// One quantity of a run against time over a span that ends at the instant
// shown, with the Poincare section's instants marked: a red line where the
// drive phase is a whole number of turns, and a dot where the trace crosses
// it.
class StripChart : public QWidget {
    Q_OBJECT

public:
    struct Trace {
        double from = 0;  // the span of time shown
        double to = 0;
        double low = -1;  // the range of values shown
        double high = 1;
        std::vector<QPointF> points;  // (time, value) in time order
        std::vector<QPointF> sectionPoints;
    };

    StripChart(const QString& title, const QColor& color, QWidget* parent = nullptr);

    void Show(Trace trace);
    const Trace& Shown() const { return trace_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QColor color_;
    Trace trace_;
};

}  // namespace pendulum
