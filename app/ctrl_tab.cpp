/*
 * Adjusts how the keyboard focus enters and leaves controls. LetCtrlTabLeave hangs a filter on a
 * control, which turns Ctrl+Tab into a walk along the window's focus chain; TabOnlyToCheckedButton
 * works without a filter, by changing the buttons' focus policies whenever one is toggled.
 */
#include "ctrl_tab.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

#include <vector>

namespace {

bool TakesTabFocus(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

// The next control in the window's tab order outside `control` (a grid's cell editors are inside).
QWidget* NeighbourOutside(QWidget* control, bool forward)
{
    // The focus chain is a ring, so coming back to the control means that nothing else can take
    // the focus.
    for (QWidget* widget = control;;) {
        widget = forward ? widget->nextInFocusChain() : widget->previousInFocusChain();
        if (widget == control)
            return nullptr;
        if (!control->isAncestorOf(widget) && widget->window() == control->window() && TakesTabFocus(widget))
            return widget;
    }
}

class CtrlTabFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & Qt::ControlModifier) ||
            (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab))
            return false;
        // Qt sends ShortcutOverride before the key press; accepting it makes the key arrive as a
        // KeyPress, handled below.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();  // ours, not a shortcut's
            return true;
        }
        // Ctrl+Shift+Tab may come as Key_Backtab or as Key_Tab with Shift; both go backward.
        const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        if (QWidget* next = NeighbourOutside(static_cast<QWidget*>(watched), forward))
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // Swallowed even without a neighbour, so that the control does not act on the key itself.
        return true;
    }
};

}  // namespace

void LetCtrlTabLeave(QWidget* control)
{
    control->installEventFilter(new CtrlTabFilter(control));
}

void TabOnlyToCheckedButton(std::initializer_list<QAbstractButton*> group)
{
    const std::vector<QAbstractButton*> buttons(group);
    // The lambda holds its own copy of the list, because the connections outlive this call and the
    // initializer_list.
    const auto keep_checked_tabbable = [buttons] {
        for (QAbstractButton* button : buttons) {
            const Qt::FocusPolicy policy = button->focusPolicy();
            // Only the Tab bit changes: StrongFocus becomes ClickFocus and back, so a click still
            // gives focus.
            button->setFocusPolicy(button->isChecked() ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                                       : Qt::FocusPolicy(policy & ~Qt::TabFocus));
        }
    };
    for (QAbstractButton* button : buttons)
        QObject::connect(button, &QAbstractButton::toggled, button, keep_checked_tabbable);
    keep_checked_tabbable();
}
