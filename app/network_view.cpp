#include "network_view.h"

#include "network_painter.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

NetworkView::NetworkView(QWidget* parent) : QWidget(parent) {}

void NetworkView::SetPicture(NetworkPicture picture)
{
    picture_ = std::move(picture);
    update();
}

QTransform NetworkView::PictureToWidget() const
{
    if (picture_.width <= 0 || picture_.height <= 0)
        return {};
    const double scale = std::min(width() / picture_.width, height() / picture_.height);
    QTransform transform;
    transform.translate((width() - picture_.width * scale) / 2, (height() - picture_.height * scale) / 2);
    transform.scale(scale, scale);
    return transform;
}

void NetworkView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setTransform(PictureToWidget());
    PaintNetwork(painter, picture_);
}

bool NetworkView::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QPointF at = PictureToWidget().inverted().map(QPointF(help->pos()));
    const std::string tip = TooltipAt(picture_, {at.x(), at.y()});
    if (tip.empty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), QString::fromStdString(tip), this);
    return true;
}
