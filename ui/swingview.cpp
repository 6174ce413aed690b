/*
 * Draws a pendulum at one instant, scaled to the widget, with its state written in two corners.
 * Show stores the instant, or none, and asks for a repaint; paintEvent draws the bob's circle and
 * then either a hint or the drive arrow, arm, bob and texts. Arm length comes from ArmLength both
 * here and in BobCentre, so the bob lies on the circle at any size.
 */
#include "ui/swingview.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "plot/to_qt.h"

namespace pendulum {
namespace {

// At the minimum size of 300 by 260 the arm is 0.38 * 260 = 98.8 pixels, the bob's radius about
// 7.9 and the drive arc's about 54.
constexpr double kArmShare = 0.38;  // of the smaller side
constexpr double kBobShare = 0.08;  // of the arm
constexpr double kDriveArcShare = 0.55;
// The drive's arrow sweeps its whole arc at this torque, so that a stronger
// drive draws a longer arrow, not just one that swings the same way.
constexpr double kTorqueForWholeArc = 2;
constexpr double kWholeArcDegrees = 120;

double ArmLength(const QRectF& area) { return kArmShare * std::min(area.width(), area.height()); }

QString Number(double value, int decimals) { return QString::number(value, 'f', decimals); }

// An arrow along the arc around the pivot from straight down, counter-clockwise
// for a positive torque: the way it turns theta.
void DrawDriveArrow(QPainter& painter, QPointF pivot, double radius, double torque)
{
    // A torque of 1 gives half the arc, 60 degrees; a torque of -3 is clamped to -120 degrees.
    const double share = std::clamp(torque / kTorqueForWholeArc, -1.0, 1.0);
    const double spanDegrees = share * kWholeArcDegrees;
    // Torques weaker than about 0.017 draw no arrow, not even a head, which would otherwise show a
    // direction at full size.
    if (std::fabs(spanDegrees) < 1)
        return;
    QPen pen(ToQColor(kDriveColor), 3);
    // A flat cap ends the stroke at the base of the arrow head instead of running on into it.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF circle(pivot.x() - radius, pivot.y() - radius, 2 * radius, 2 * radius);
    constexpr double kDown = -90;  // Qt's angles: 0 at three o'clock, counter-clockwise
    // drawArc takes sixteenths of a degree: the start is -1440, and a span of 60 degrees is 960.
    painter.drawArc(circle, static_cast<int>(kDown * 16), static_cast<int>(spanDegrees * 16));

    const double end = (kDown + spanDegrees) * std::numbers::pi / 180;
    // The sine is subtracted because pixels grow downwards. A torque of 1 ends at -30 degrees,
    // which puts the tip to the lower right of the pivot.
    const QPointF tip(pivot.x() + radius * std::cos(end), pivot.y() - radius * std::sin(end));
    // Along the arc at the tip, the way the arrow points.
    const double sense = spanDegrees > 0 ? 1 : -1;
    // The unit tangent of the arc, reversed for a negative torque. At -30 degrees with a positive
    // torque it is (0.5, -0.87), to the right and up.
    const QPointF along(-std::sin(end) * sense, -std::cos(end) * sense);
    const QPointF across(along.y(), -along.x());
    const double head = 9;
    QPainterPath arrowHead;
    // The head's point lies 9 pixels beyond the arc's end, and its base, 10.8 pixels wide, is
    // centred on that end.
    arrowHead.moveTo(tip + along * head);
    arrowHead.lineTo(tip + across * head * 0.6);
    arrowHead.lineTo(tip - across * head * 0.6);
    arrowHead.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ToQColor(kDriveColor));
    painter.drawPath(arrowHead);
}

}  // namespace

SwingView::SwingView(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(300, 260);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SwingView::Show(const std::optional<Instant>& instant)
{
    instant_ = instant;
    update();
}

QPointF SwingView::BobCentre(const QRectF& area, double theta)
{
    const double arm = ArmLength(area);
    // Theta is measured from straight down, so the sine goes to x and the cosine to y: 0 is below
    // the pivot and pi/2 to its right.
    return area.center() + QPointF(arm * std::sin(theta), arm * std::cos(theta));
}

void SwingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF area = rect();
    // The widget is marked opaque, so without this fill old pixels would remain.
    painter.fillRect(area, ToQColor(kCompanionBackground));
    const QPointF pivot = area.center();
    const double arm = ArmLength(area);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ToQColor(kCompanionGrid), 1, Qt::DashLine));
    painter.drawEllipse(pivot, arm, arm);
    painter.setPen(ToQColor(kCompanionInk));
    if (!instant_) {
        painter.drawText(area.adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("No sampled steps to show: press \"Run\"."));
        return;
    }
    const Instant& shown = *instant_;
    // Drawn before the arm, which therefore lies over it where they cross. It leaves the painter
    // without a pen, so the arm sets its own.
    DrawDriveArrow(painter, pivot, kDriveArcShare * arm, shown.driveTorque);

    const QPointF bob = BobCentre(area, shown.theta);
    painter.setPen(QPen(ToQColor(kArmColor), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(pivot, bob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ToQColor(kBobColor));
    const double bobRadius = kBobShare * arm;
    painter.drawEllipse(bob, bobRadius, bobRadius);
    painter.setBrush(ToQColor(kCompanionInk));
    // Drawn after the arm to cover its end at the pivot.
    painter.drawEllipse(pivot, 4, 4);

    // The shapes above switched the pen off, and text is drawn with the pen.
    painter.setPen(ToQColor(kCompanionInk));
    const QRectF text = area.adjusted(8, 6, -8, -6);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("t = %1\ntheta = %2\nomega = %3")
                         .arg(Number(shown.time, 2), Number(shown.theta, 3), Number(shown.omega, 3)));
    painter.setPen(ToQColor(kDriveColor));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignBottom,
                     QStringLiteral("drive A cos(phi) = %1 (A = %2)")
                         .arg(Number(shown.driveTorque, 3), Number(shown.forceAmplitude, 3)));
}

}  // namespace pendulum
