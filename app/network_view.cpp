/*
 * Draws the road network scaled to fit the widget, and describes it in tooltips and to screen
 * readers. SetPicture stores the picture, renews the spoken description and asks for a repaint.
 * Painting and tooltips share PictureToWidget, the one forward and the other inverted, so a tip
 * matches what is drawn under the mouse.
 */
#include "network_view.h"

#include "network_painter.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStringList>
#include <QToolTip>

namespace {

// What a screen reader says about the drawing: the route it shows, or what is picked.
QString SpokenDescription(const NetworkPicture& picture)
{
    if (picture.greyed)
        return QStringLiteral("道路資料表無法載入，圖中只有道路的連接方式。");
    // Every link leads to a later row, so the route's roads in row order are its travel order.
    QStringList route, candidates;
    QString start;
    for (const RoadFigure& road : picture.roads) {
        const QString name = QString::fromStdString(road.label);
        if (road.on_route)
            route << name;
        if (road.mark == RoadFigure::Mark::Start)
            start = name;
        else if (road.mark == RoadFigure::Mark::Candidate)
            candidates << name;
    }
    // The route is tested before the start, so once a route is shown it is spoken instead of the
    // reachable roads.
    if (!route.isEmpty()) {
        return QStringLiteral("圖中標出的路徑：%1；%2。")
            .arg(route.join(QStringLiteral("－＞")), QString::fromStdString(picture.caption));
    }
    if (!start.isEmpty()) {
        return QStringLiteral("起點%1，可到達：%2。").arg(start, candidates.join(QStringLiteral("、")));
    }
    return QStringLiteral("六條道路與它們的連接，尚未標出路徑。");
}

}  // namespace

NetworkView::NetworkView(QWidget* parent) : QWidget(parent) {}

void NetworkView::SetPicture(NetworkPicture picture)
{
    picture_ = std::move(picture);
    // Reads the member, because the parameter has just been moved from.
    setAccessibleDescription(SpokenDescription(picture_));
    update();
}

QTransform NetworkView::PictureToWidget() const
{
    // An empty picture gives the identity and avoids a division by zero.
    if (picture_.width <= 0 || picture_.height <= 0)
        return {};
    // The smaller ratio keeps the proportions and the rest becomes equal margins: a 200 by 100
    // picture in a 400 by 400 widget gets scale 2 and is moved down by (400 - 200) / 2 = 100.
    const double scale = std::min(width() / picture_.width, height() / picture_.height);
    QTransform transform;
    // Translation comes before scaling because QTransform applies the later call to the points
    // first; the other way round, the margins would be scaled too.
    transform.translate((width() - picture_.width * scale) / 2, (height() - picture_.height * scale) / 2);
    transform.scale(scale, scale);
    return transform;
}

void NetworkView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setTransform(PictureToWidget());
    // Ink that reads on the window's background, light or dark theme.
    PaintNetwork(painter, picture_, ColoursFor(palette().color(QPalette::Window)));
}

bool NetworkView::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    // The mouse position is in widget coordinates, while TooltipAt is given picture coordinates:
    // in the example above, (20, 120) becomes (10, 10).
    const QPointF at = PictureToWidget().inverted().map(QPointF(help->pos()));
    const std::string tip = TooltipAt(picture_, {at.x(), at.y()});
    // Moving from a road to an empty spot has to take the old tip away.
    if (tip.empty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), QString::fromStdString(tip), this);
    return true;
}
