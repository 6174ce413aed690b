#pragma once

// What the window tests share: the plotting area's context menu opened as a
// right-click opens it, and one of its entries triggered.

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>

namespace pendulum {

// Opens the plotting area's context menu of `form` and triggers its entry
// `text`, returning the shortcut the menu shows beside it (empty when the
// menu has no such entry).
inline QString TriggerPlotMenuEntry(QWidget* form, const QString& text)
{
    QString shortcut;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions()) {
                if (action->text() == text) {
                    shortcut = action->shortcut().toString();
                    menu->close();
                    action->trigger();
                    return;
                }
            }
            menu->close();
        }
    });
    poll.start(10);
    const QPoint inPlot(400, 300);
    QContextMenuEvent event(QContextMenuEvent::Mouse, inPlot, form->mapToGlobal(inPlot));
    QCoreApplication::sendEvent(form, &event);
    return shortcut;
}

}  // namespace pendulum
