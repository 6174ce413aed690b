#pragma once

#include <QLineEdit>
#include <QString>

namespace pendulum {

// A five-character read-out. The user overtypes it one position at a time
// with digits, blanks and signs; the program shows any text in it, cut or
// blank-filled to five characters and not filtered, since a run writes
// decimal separators and exponents there.
class ReadoutEdit : public QLineEdit {
    Q_OBJECT

public:
    static constexpr int kLength = 5;

    explicit ReadoutEdit(QWidget* parent = nullptr);

    // Shows the text as the program gives it.
    void SetProgramText(const QString& text);

    static QString FitToLength(const QString& text);
    static bool Accepts(QChar character);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void TypeCharacter(QChar character);
    void BlankRange(int start, int end);
    void ReplaceText(const QString& text, int cursor);
};

}  // namespace pendulum
