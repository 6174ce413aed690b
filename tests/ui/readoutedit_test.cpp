/*
 * Checks the text and caret of a five-position overtype field after typed keys, editing keys, a
 * paste, a focus change and text set by the program. A table-driven test takes its rows from the
 * function of the same name ending in _data, which Qt Test calls first, and builds a fresh field
 * for each row. Typed input passes through the field's character filter, while SetProgramText only
 * cuts or pads to five characters, so the two paths are tested apart.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include "pendulum/ui/application.h"
#include "pendulum/ui/readoutedit.h"

namespace pendulum {

class ReadoutEditTest : public QObject {
    Q_OBJECT

private slots:
    void typingOvertypesOnlyAllowedCharacters_data()
    {
        QTest::addColumn<QString>("before");
        // Caret positions count the gaps between characters, so they run from 0 to 5.
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("cursorAfter");
        QTest::newRow("letter refused") << "     " << 0 << "a"
                                        << "     " << 0;
        QTest::newRow("sign and digits into blanks") << "     " << 0 << "-12"
                                                     << "-12  " << 3;
        QTest::newRow("overtypes, never inserts") << "12345" << 1 << "9"
                                                  << "19345" << 2;
        // A space is an accepted key like a digit: it overwrites the 1, the plus overwrites the 2,
        // and the caret ends at 2.
        QTest::newRow("blank and plus") << "12345" << 0 << " +"
                                        << " +345" << 2;
        QTest::newRow("decimal point refused") << "12   " << 2 << "."
                                               << "12   " << 2;
        QTest::newRow("comma refused") << "12   " << 2 << ","
                                       << "12   " << 2;
        QTest::newRow("exponent letter refused") << "2    " << 1 << "E"
                                                 << "2    " << 1;
        // The 5 fills the blank at index 4 and moves the caret to 5; the 6 then finds no position
        // left and is dropped.
        QTest::newRow("nothing beyond the fifth") << "1234 " << 4 << "56"
                                                  << "12345" << 5;
        // The refused x must not move the caret either, or the 2 would land at index 2 instead of
        // 1.
        QTest::newRow("refused keys do not stop later ones") << "     " << 0 << "1x2"
                                                             << "12   " << 2;
    }

    void typingOvertypesOnlyAllowedCharacters()
    {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(int, cursorAfter);
        ReadoutEdit edit;
        edit.SetProgramText(before);
        // Set after the text, so that a caret moved by the text change cannot decide where typing
        // starts.
        edit.setCursorPosition(cursor);
        QTest::keyClicks(&edit, typed);
        QCOMPARE(edit.text(), after);
        QCOMPARE(edit.cursorPosition(), cursorAfter);
    }

    void editingKeysBlankPositions_data()
    {
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("cursorAfter");
        // Backspace blanks the character before the caret, here index 2, and steps onto it; the 4
        // and 5 do not close up.
        QTest::newRow("Backspace") << 3 << 0 << QKeySequence(Qt::Key_Backspace) << "12 45" << 2;
        QTest::newRow("Backspace at the start") << 0 << 0 << QKeySequence(Qt::Key_Backspace) << "12345" << 0;
        QTest::newRow("Delete") << 1 << 0 << QKeySequence(Qt::Key_Delete) << "1 345" << 1;
        // Indexes 1 to 3 turn blank and the caret goes back to the start of the selection.
        QTest::newRow("Delete a selection") << 1 << 3 << QKeySequence(Qt::Key_Delete) << "1   5" << 1;
        QTest::newRow("Cut") << 1 << 3 << QKeySequence(QKeySequence::Cut) << "1   5" << 1;
        // The whole selection is blanked first, then the 7 lands at its start.
        QTest::newRow("typing over a selection") << 0 << 5 << QKeySequence(Qt::Key_7) << "7    " << 1;
        QTest::newRow("Undo") << 0 << 0 << QKeySequence(QKeySequence::Undo) << "12345" << 0;
    }

    void editingKeysBlankPositions()
    {
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, after);
        QFETCH(int, cursorAfter);
        ReadoutEdit edit;
        edit.SetProgramText(QStringLiteral("12345"));
        edit.setCursorPosition(selectionStart);
        // A selection made with a positive length leaves the caret at its far end, 4 for start 1
        // and length 3, so an expected caret of 1 shows the edit moved it.
        if (selectionLength > 0)
            edit.setSelection(selectionStart, selectionLength);
        QTest::keySequence(&edit, keys);
        QCOMPARE(edit.text(), after);
        QCOMPARE(edit.cursorPosition(), cursorAfter);
    }

    void pasteTypesEachCharacter()
    {
        // The 1 and the 5 fill the first two positions, the point and the e are refused, and the
        // remaining three blanks were there from the start.
        QGuiApplication::clipboard()->setText(QStringLiteral("1.5e"));
        ReadoutEdit edit;
        edit.setCursorPosition(0);
        QTest::keySequence(&edit, QKeySequence::Paste);
        QCOMPARE(edit.text(), QStringLiteral("15   "));
    }

    void leavingAHalfFilledReadoutReportsNothing()
    {
        int boxes = 0;
        Application::SetErrorBoxHook([&boxes](QMessageBox&) { ++boxes; });
        QWidget window;
        auto* edit = new ReadoutEdit(&window);
        // Created second, so it follows the read-out in the focus chain and Tab leads to it.
        auto* next = new QLineEdit(&window);
        edit->move(0, 0);
        next->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, QStringLiteral("-1"));
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
        QCOMPARE(edit->text(), QStringLiteral("-1   "));
        QCOMPARE(boxes, 0);
        Application::SetErrorBoxHook({});
    }

    void programTextIsCutOrFilledButNotFiltered_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cut") << "0.6666666"
                             << "0.666";
        QTest::newRow("filled") << "7"
                                << "7    ";
        QTest::newRow("exponent") << "2E-5"
                                  << "2E-5 ";
        // The comma that typing refuses stays when the program sets it.
        QTest::newRow("comma separator last") << "1234,5"
                                              << "1234,";
        QTest::newRow("negative") << "-1.23456789012345"
                                  << "-1.23";
        QTest::newRow("exactly five") << "1E15 "
                                      << "1E15 ";
        QTest::newRow("empty") << ""
                               << "     ";
    }

    void programTextIsCutOrFilledButNotFiltered()
    {
        QFETCH(QString, given);
        QFETCH(QString, shown);
        ReadoutEdit edit;
        // Leftovers would show: a 7 that replaced only its own position would leave "79+9+", and
        // an empty text that was ignored would leave all five characters.
        edit.SetProgramText(QStringLiteral("+9+9+"));
        edit.SetProgramText(given);
        QCOMPARE(edit.text(), shown);
    }
};

}  // namespace pendulum

int main(int argc, char** argv)
{
    pendulum::Application application(argc, argv);
    pendulum::ReadoutEditTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "readoutedit_test.moc"
