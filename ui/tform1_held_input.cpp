// The input held back during a run and delivered after it, in its order.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "pendulum/ui/tform1.h"

namespace pendulum {

void TForm1::DeliverHeldInput()
{
    std::vector<HeldEvent> held;
    held.swap(heldInput_);
    for (HeldEvent& entry : held) {
        if (entry.receiver)
            QCoreApplication::postEvent(entry.receiver, entry.event.release());
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (!Running()) {
        // A field takes Ctrl+C for its text; with nothing selected it is the
        // plot's.
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) &&
            !edit->hasSelectedText()) {
            CopyPlot();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        stopRequested_ = true;
        return true;
    }
    switch (event->type()) {
    case QEvent::Close:
        if (watched == this) {
            stopRequested_ = true;
            quitAfterRun_ = true;
            event->ignore();
            return true;
        }
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        break;
    default:
        return false;
    }
    // Input is held where it reaches a widget (or a shortcut), not at the
    // window the window system hands it to. On its way from there the
    // window's own bookkeeping (which button was pressed on which widget,
    // who grabs the mouse) goes on as usual; an event held at the window
    // would come back later to a state it no longer matches, and a click on
    // another button would be lost.
    if (watched->isWindowType())
        return false;
    heldInput_.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
    return true;
}

}  // namespace pendulum
