#include "small_screen.h"

#include <QApplication>
#include <QList>
#include <QRect>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The frame a window manager adds: the designed outer size 956 x 597 around 948 x 563.
const QSize kFrame(956 - 948, 597 - 563);

// The form's own controls in tab order (their inner parts follow them).
QList<QWidget*> TabOrder(QWidget& form)
{
    QList<QWidget*> order;
    for (QWidget* widget = form.nextInFocusChain(); widget != &form; widget = widget->nextInFocusChain()) {
        if (widget->parentWidget() == &form)
            order << widget;
    }
    return order;
}

}  // namespace

bool ScrollWhenScreenIsSmaller(QWidget& form, const QRect& available)
{
    const QSize room = available.size() - kFrame;
    if (form.width() <= room.width() && form.height() <= room.height())
        return false;
    const QList<QWidget*> order = TabOrder(form);
    QWidget* focus = form.focusWidget();  // moving a control takes the focus from it
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("FormContent"));
    content->setFixedSize(form.size());
    for (QWidget* control : form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        control->setParent(content);  // keeps its geometry, now within the content
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    auto* area = new QScrollArea(&form);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(content);
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    form.resize(form.size().boundedTo(room));
    if (focus)
        focus->setFocus();
    // Whatever brings a control the focus (Tab, Ctrl+Tab out of the grid, a click, a cell's
    // editor opening) scrolls it into view: the whole control, not only its cursor.
    QObject::connect(qApp, &QApplication::focusChanged, area, [](QWidget*, QWidget* now) {
        if (now)
            ScrollIntoView(*now, now->rect());
    });
    return true;
}

void ScrollIntoView(QWidget& widget, const QRect& place)
{
    for (QWidget* parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(parent);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(&widget))
            continue;
        const QRect shown(widget.mapTo(area->widget(), place.topLeft()), place.size());
        area->ensureVisible(shown.center().x(), shown.center().y(), shown.width() / 2 + 4,
                            shown.height() / 2 + 4);
        return;
    }
}
