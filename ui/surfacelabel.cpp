#include "pendulum/ui/surfacelabel.h"

#include <QFontMetrics>
#include <QPainter>

namespace pendulum {

SurfaceLabel::SurfaceLabel(const QString& name, const QRect& geometry, const QString& text, const QFont& font,
                           const QColor& color, TextFlow flow, QObject* parent)
    : QObject(parent)
    , geometry_(geometry)
    , text_(text)
    , font_(font)
    , color_(color)
    , flow_(flow)
{
    setObjectName(name);
}

void SurfaceLabel::Paint(QPainter& painter) const
{
    painter.save();
    painter.setFont(font_);
    painter.setPen(color_);
    const bool wordWrap = flow_ != TextFlow::kLine;
    int flags = Qt::AlignLeft | Qt::AlignVCenter;
    if (wordWrap)
        flags |= Qt::TextWordWrap;
    QRect box = geometry_;
    if (flow_ != TextFlow::kCentred) {
        // A label that sizes itself grows to its text: a substitute face may
        // be wider or taller than the one the layout was made with.
        const QRect needed = QFontMetrics(font_).boundingRect(
            QRect(box.left(), box.top(), wordWrap ? box.width() : 0x7fff, 0x7fff), flags, text_);
        if (!wordWrap)
            box.setWidth(qMax(box.width(), needed.width()));
        box.setHeight(qMax(box.height(), needed.height()));
    }
    painter.drawText(box, flags, text_);
    painter.restore();
}

}  // namespace pendulum
