/*
 * Finds captions that would be cut off in a window's labels and buttons, and returns one text per
 * problem. The widgets are collected first, labels before buttons, then each visible one with text
 * goes through two checks: its width against the room inside the widget, and its text rectangle
 * against each parent in turn. Both checks work from font metrics and geometry, so sizes and
 * positions must already be set.
 */
#include "tests/support/captions.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace {

// The caption as drawn: without the '&' that marks a shortcut ("&&" is one '&').
QString shown(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skipping the '&' and copying the next character unseen turns "Sa&ve" into "Save" and "A
        // && B" into "A & B". A '&' at the very end has nothing to mark and is kept.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// Measures line by line, since a caption with breaks needs only the room of its longest line.
int widest(const QFontMetrics& metrics, const QString& text)
{
    int w = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        w = std::max(w, metrics.horizontalAdvance(line));
    return w;
}

QString describe(const QWidget& widget, const QString& text, const QString& what)
{
    // The position is relative to the widget's own parent, not to the window.
    return QStringLiteral("%1 \"%2\" at %3,%4 %5×%6: %7")
        .arg(QString::fromLatin1(widget.metaObject()->className()), text)
        .arg(widget.x())
        .arg(widget.y())
        .arg(widget.width())
        .arg(widget.height())
        .arg(what);
}

} // namespace

QStringList captionsThatDoNotFit(const QWidget& window)
{
    QStringList problems;
    QList<QWidget*> widgets;
    for (QLabel* label : window.findChildren<QLabel*>())
        widgets.append(label);
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        widgets.append(button);
    for (QWidget* widget : widgets) {
        // Asks about visibility relative to the window, so the window itself need not be on
        // screen.
        if (!widget->isVisibleTo(&window))
            continue;
        const auto* label = qobject_cast<QLabel*>(widget);
        const auto* button = qobject_cast<QAbstractButton*>(widget);
        // The list holds only labels and buttons, so whatever is not a label has a valid button
        // pointer.
        const QString text = shown(label ? label->text() : button->text());
        if (text.isEmpty())
            continue;
        const QFontMetrics metrics(widget->font());
        const int width = widest(metrics, text);
        QRect textRect;
        if (label) {
            const QRect inside = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
            if (width > inside.width())
                problems += describe(*widget, text, QStringLiteral("needs %1 pixels, has %2").arg(width).arg(inside.width()));
            textRect = QStyle::alignedRect(label->layoutDirection(), label->alignment(), QSize(width, metrics.height()), inside);
        } else {
            // The inside of a push button: its frame and the style's margin around the caption.
            QStyleOptionButton option;
            option.initFrom(button);
            const QStyle* style = button->style();
            const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
            const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
            // The frame counts once per side, the margin once in total: 100 wide, frame 2 and
            // margin 6 leave 90.
            const int room = button->width() - 2 * frame - margin;
            if (width > room)
                problems += describe(*widget, text, QStringLiteral("needs %1 pixels, has %2").arg(width).arg(room));
            // A caption wider than its button sticks out on both sides: 120 in 100 starts at -10.
            textRect = QStyle::alignedRect(button->layoutDirection(), Qt::AlignCenter, QSize(width, metrics.height()), button->rect());
        }
        // Every parent up to the window cuts off what reaches past it.
        for (const QWidget* w = widget; w && w != &window; w = w->parentWidget()) {
            const QWidget* parent = w->parentWidget();
            if (!parent)
                break;
            const QRect inParent = QRect(widget->mapTo(parent, textRect.topLeft()), textRect.size());
            if (!parent->rect().contains(inParent)) {
                // QRect::right() is the last pixel inside, so 1 is added to give the edge: left 10
                // and width 50 print "10 to 60".
                problems += describe(*widget, text,
                                     QStringLiteral("reaches past %1 (%2 to %3 of %4)")
                                         .arg(parent == &window ? QStringLiteral("the window")
                                                                : QString::fromLatin1(parent->metaObject()->className()))
                                         .arg(inParent.left())
                                         .arg(inParent.right() + 1)
                                         .arg(parent->width()));
                // The innermost parent that cuts the caption is enough; going on could report it
                // again for outer ones.
                break;
            }
        }
    }
    return problems;
}
