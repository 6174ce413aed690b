/*
 * Keeps a line edit's text at exactly kLength characters while the user types over it: a typed
 * character replaces the one at the cursor, and deleting writes spaces. keyPressEvent turns keys,
 * cuts and pastes into TypeCharacter and BlankRange, which build a full-length string and hand it
 * to ReplaceText. Text from the program comes in through SetProgramText, which pads or cuts it but
 * does not filter its characters.
 */
#include "pendulum/ui/readoutedit.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>

namespace pendulum {

ReadoutEdit::ReadoutEdit(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(kLength);
    setText(QString(kLength, QLatin1Char(' ')));
    setAcceptDrops(false);
    // The platform menu would offer cutting, pasting and undoing, which could
    // leave fewer than five characters; the keys for them are handled below.
    setContextMenuPolicy(Qt::NoContextMenu);
    // A safety net for any edit path not handled here.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        // setText emits textChanged but not textEdited, so this correction does not call the
        // handler again.
        if (text.size() != kLength)
            ReplaceText(FitToLength(text), qMin(cursorPosition(), kLength));
    });
}

QString ReadoutEdit::FitToLength(const QString& text)
{
    // At five characters, "0.5" gains two trailing spaces and "1.23456" becomes "1.234".
    return text.left(kLength).leftJustified(kLength, QLatin1Char(' '));
}

bool ReadoutEdit::Accepts(QChar character)
{
    const char16_t code = character.unicode();
    return (code >= u'0' && code <= u'9') || code == u' ' || code == u'+' || code == u'-';
}

// Equal text is left alone because setText would move the cursor to the end and drop the
// selection.
void ReadoutEdit::SetProgramText(const QString& text)
{
    const QString fitted = FitToLength(text);
    if (fitted != this->text())
        setText(fitted);
}

// The cursor is set second, since setText moves it to the end.
void ReadoutEdit::ReplaceText(const QString& text, int cursor)
{
    setText(text);
    setCursorPosition(cursor);
}

// Blanks from start up to but not including end and leaves the cursor at start: "12345" with 1 and
// 3 becomes "1  45". The bound on the text's size makes Delete at the very end change nothing.
void ReadoutEdit::BlankRange(int start, int end)
{
    QString text = this->text();
    for (int i = start; i < end && i < text.size(); ++i)
        text[i] = QLatin1Char(' ');
    ReplaceText(text, start);
}

void ReadoutEdit::TypeCharacter(QChar character)
{
    if (!Accepts(character)) {
        QApplication::beep();
        return;
    }
    if (hasSelectedText())
        BlankRange(selectionStart(), selectionEnd());
    // Read only after a selection has been blanked, which moves the cursor to the selection's
    // start. With "12345" and the cursor at 1, typing 7 gives "17345" and puts the cursor at 2.
    const int position = cursorPosition();
    if (position >= kLength) {
        QApplication::beep();
        return;
    }
    QString text = this->text();
    text[position] = character;
    ReplaceText(text, position + 1);
}

void ReadoutEdit::keyPressEvent(QKeyEvent* event)
{
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        if (hasSelectedText()) {
            // Copying comes first: blanking replaces the text and with it the selection.
            copy();
            BlankRange(selectionStart(), selectionEnd());
        }
        return;
    }
    // Each character passes the same filter as a typed one, so pasting "1.5" beeps at the point
    // and writes 1 and 5 side by side.
    if (event->matches(QKeySequence::Paste)) {
        for (const QChar character : QGuiApplication::clipboard()->text())
            TypeCharacter(character);
        return;
    }
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        return;
    if (event->key() == Qt::Key_Backspace) {
        if (hasSelectedText())
            BlankRange(selectionStart(), selectionEnd());
        else if (cursorPosition() > 0)
            BlankRange(cursorPosition() - 1, cursorPosition());
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        if (hasSelectedText())
            BlankRange(selectionStart(), selectionEnd());
        else
            BlankRange(cursorPosition(), cursorPosition() + 1);
        return;
    }
    const QString typed = event->text();
    const bool printable =
        !typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    // Arrows, Tab and Ctrl shortcuts keep the base class's behaviour; if one of them edits the
    // text, the textEdited handler restores the length.
    if (!printable) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    for (const QChar character : typed)
        TypeCharacter(character);
}

void ReadoutEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The X11 selection paste of the middle button would insert unfiltered.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

}  // namespace pendulum
