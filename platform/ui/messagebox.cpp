/*
 * Shows messages, notices and questions through QMessageBox, unless a handler has been set to
 * answer in its place. There are three separate handlers, for plain messages, for messages with a
 * detail and for questions, each kept for the whole program. Messages and questions block until
 * answered, while a notice lives on after the call returns.
 */
#include "platform/ui/messagebox.h"

#include <QMessageBox>
#include <QPushButton>

namespace {
MessageBoxHandler& handler()
{
    static MessageBoxHandler h;
    return h;
}
MessageBoxDetailHandler& detailHandler()
{
    static MessageBoxDetailHandler h;
    return h;
}
} // namespace

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler newHandler)
{
    // The previous handler is moved out before it is overwritten, so a caller can set its own for
    // a while and then put this one back.
    MessageBoxHandler old = std::move(handler());
    handler() = std::move(newHandler);
    return old;
}

MessageBoxDetailHandler setMessageBoxDetailHandler(MessageBoxDetailHandler newHandler)
{
    MessageBoxDetailHandler old = std::move(detailHandler());
    detailHandler() = std::move(newHandler);
    return old;
}

namespace {
void setIcon(QMessageBox& box, MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    }
}
} // namespace

void noticeBox(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon)
{
    if (handler()) {
        handler()(parent, text, caption, icon);
        return;
    }
    // The box must outlive this call, so it is on the heap and deletes itself when closed.
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setWindowTitle(caption);
    box->setText(text);
    box->setStandardButtons(QMessageBox::Ok);
    setIcon(*box, icon);
    box->show();
    // Brings the notice to the front and asks for the focus, since other windows may already be
    // open.
    box->raise();
    box->activateWindow();
}

void messageBox(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon)
{
    // With an empty detail the detail handler is passed over, so only the plain handler or the
    // real box can answer.
    messageBox(parent, text, caption, icon, QString());
}

void messageBox(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon, const QString& detail)
{
    // Without a detail handler, the message falls through to the plain handler, which receives it
    // without the detail.
    if (!detail.isEmpty() && detailHandler()) {
        detailHandler()(parent, text, caption, icon, detail);
        return;
    }
    if (handler()) {
        handler()(parent, text, caption, icon);
        return;
    }
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    box.setInformativeText(detail);
    box.setStandardButtons(QMessageBox::Ok);
    setIcon(box, icon);
    box.exec();
}

namespace {
QuestionBoxHandler& questionHandler()
{
    static QuestionBoxHandler h;
    return h;
}
} // namespace

QuestionBoxHandler setQuestionBoxHandler(QuestionBoxHandler newHandler)
{
    QuestionBoxHandler old = std::move(questionHandler());
    questionHandler() = std::move(newHandler);
    return old;
}

int questionBox(QWidget* parent, const Question& question)
{
    if (questionHandler())
        return questionHandler()(parent, question);
    QMessageBox box(parent);
    box.setWindowTitle(question.caption);
    box.setText(question.text);
    setIcon(box, question.icon);
    // A button's position in this list is the index returned to the caller, so buttons are added
    // in the order of question.buttons. All have the same role, so the default and escape buttons
    // are chosen by index below.
    QList<QAbstractButton*> buttons;
    for (const QString& text : question.buttons)
        buttons += box.addButton(text, QMessageBox::ActionRole);
    // An index outside the list, such as -1, sets no default here and leaves that choice to
    // QMessageBox. The cast holds because addButton with a text creates a QPushButton.
    if (question.defaultButton >= 0 && question.defaultButton < buttons.size())
        box.setDefaultButton(static_cast<QPushButton*>(buttons.at(question.defaultButton)));
    if (question.escapeButton >= 0 && question.escapeButton < buttons.size())
        box.setEscapeButton(buttons.at(question.escapeButton));
    box.exec();
    // With three buttons, pressing the second returns 1. If the clicked button is not in the list,
    // indexOf gives -1 and the escape answer is returned, even if that index is itself out of
    // range.
    const auto pressed = buttons.indexOf(box.clickedButton());
    return pressed >= 0 ? static_cast<int>(pressed) : question.escapeButton;
}
