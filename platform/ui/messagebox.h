#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

enum class MessageIcon { Information, Warning, Error };

// A modal message box with one OK button, owned by 'parent' (may be null). Returns when the
// user has pressed OK.
void messageBox(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon);

// The same with a short detail under the text (guidance that is not part of the message itself).
void messageBox(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon, const QString& detail);

// The same box without waiting for it: it is shown and the call returns at once; the box goes away
// when OK is pressed. For news that arrives while the user is busy in a modal window or while the
// program waits for the network, which must not stop there.
void noticeBox(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon);

// Tests answer message boxes (the waiting and the non-waiting ones) here instead of on the screen. Returns the handler that was set
// before; an empty handler restores the real box.
using MessageBoxHandler = std::function<void(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon)>;
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

// Answers the boxes that carry a detail; without it, such boxes go to the handler above.
using MessageBoxDetailHandler = std::function<void(QWidget* parent, const QString& text, const QString& caption,
                                                   MessageIcon icon, const QString& detail)>;
MessageBoxDetailHandler setMessageBoxDetailHandler(MessageBoxDetailHandler handler);

// A question with two or three answers, as buttons in the given order. Returns the index of the
// button pressed; Enter presses 'defaultButton', Escape (and closing the box) 'escapeButton'.
// The text names what is at stake (the file, the card).
struct Question {
    QString text;
    QString caption;
    QStringList buttons;
    int defaultButton = 0;
    int escapeButton = 0;
    MessageIcon icon = MessageIcon::Warning;
};
int questionBox(QWidget* parent, const Question& question);

// Tests answer questions here instead of on the screen: the handler returns the index of the
// button it presses. Returns the handler that was set before; an empty handler restores the box.
using QuestionBoxHandler = std::function<int(QWidget* parent, const Question& question)>;
QuestionBoxHandler setQuestionBoxHandler(QuestionBoxHandler handler);
