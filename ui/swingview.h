#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace pendulum {

// The pendulum at one instant of a run: the pivot, the arm and the bob at
// angle theta (0 hanging down, growing counter-clockwise, so that a growing
// theta moves the bob right as in the phase plot), and the drive's torque
// A cos(phi) as an arrow along an arc around the pivot, as long as the
// torque is strong.
class SwingView : public QWidget {
    Q_OBJECT

public:
    struct Instant {
        double time = 0;
        double theta = 0;
        double omega = 0;
        double driveTorque = 0;
        double forceAmplitude = 0;
    };

    explicit SwingView(QWidget* parent = nullptr);

    // Nothing: no run to show.
    void Show(const std::optional<Instant>& instant);
    const std::optional<Instant>& Shown() const { return instant_; }

    // Where the bob's centre is drawn in a view of this size.
    static QPointF BobCentre(const QRectF& area, double theta);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Instant> instant_;
};

}  // namespace pendulum
