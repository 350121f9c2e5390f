// The drawing of the network: what it marks for each choice and result, and its pixels.

#include "destination_candidates.h"
#include "network_painter.h"
#include "network_picture.h"
#include "road_table_fixture.h"
#include "show_command.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using Rows = std::vector<int>;
Q_DECLARE_METATYPE(Rows)

namespace {

// The highlight the window keeps after picking `start` and pressing 顯示 with `criterion`.
PictureHighlight PickAndShow(WorkingState& state, const std::string& start, const std::string& destination,
                             Criterion criterion)
{
    // The start is chosen first and its highlight taken from that result; ShowRoute then works on
    // the same state, and its route is added to the highlight.
    PictureHighlight highlight = HighlightOfStart(state, ChooseStartRoad(state, start));
    const ShowOutcome shown = ShowRoute(state, {start, destination, criterion, "."});
    highlight.route_rows = shown.route_rows;
    highlight.criterion = criterion;
    return highlight;
}

// Gives the marked rows in the order of picture.roads, not in the order of travel.
Rows RoadsOnRoute(const NetworkPicture& picture)
{
    Rows rows;
    for (const RoadFigure& road : picture.roads) {
        if (road.on_route)
            rows.push_back(road.row);
    }
    return rows;
}

// Links as from*10+to, 0-based rows.
Rows Links(const NetworkPicture& picture, bool (*pick)(const LinkFigure&))
{
    // Rows run from 0 to 5, so two digits identify a link: R2 to R4 is rows 1 and 3, giving 13,
    // and R1 to R2 gives 1.
    Rows links;
    for (const LinkFigure& link : picture.links) {
        if (pick(link))
            links.push_back(link.from_row * 10 + link.to_row);
    }
    return links;
}

// WCAG's contrast ratio of two colours, 1 to 21.
double Contrast(const QColor& a, const QColor& b)
{
    auto luminance = [](const QColor& colour) {
        // Undoes the sRGB gamma of one channel, since luminance is a weighted sum of linear light.
        auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
               0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
    // give 1, and black with white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// QVERIFY returns from this helper only: a failed load marks the test as failed, but the calling
// test function carries on.
void Load(WorkingState& state, const RoadTable& table)
{
    QVERIFY(!LoadRoadNetwork(table, state));
}

}  // namespace

class TestPicture : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls initTestCase once before the other slots, so the substitutes are in place
    // before anything is drawn.
    void initTestCase() { InstallFontSubstitutes(); }
    void routes_data();
    void routes();
    void marksAndTooltips();
    void greyedWhenNotLoaded();
    void routePixelsHaveTheRouteColour();
    void coloursReadOnTheirBackground_data();
    void coloursReadOnTheirBackground();
};

void TestPicture::routes_data()
{
    QTest::addColumn<int>("criterion");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<Rows>("roads");
    QTest::addColumn<Rows>("links");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("style");

    // The styles travel as int, which needs no meta-type declaration and is printed as a number
    // when a comparison fails.
    const int best = int(NetworkPicture::RouteStyle::Best), greedy = int(NetworkPicture::RouteStyle::Greedy);
    const int none = int(NetworkPicture::RouteStyle::None);
    // R1, R2, R4, R6 have lengths 4 + 7 + 1 = 12, and three links at 0.1 make the time 0.3.
    QTest::newRow("length") << 1 << "R6" << Rows{0, 1, 3, 5} << Rows{1, 13, 35} << "距離 12　時間 0.3"
                            << best;
    // The same ends as above, but through R3 and R5: 4 + 3 + 5 + 6 = 18 over four links. The route
    // is longer than the best one and must be drawn in the greedy style.
    QTest::newRow("traffic") << 2 << "R6" << Rows{0, 1, 2, 4, 5} << Rows{1, 12, 24, 45} << "距離 18　時間 0.4"
                             << greedy;
    // Both ways to R5 take three links, so their times are equal. The one expected goes through
    // R3, with length 4 + 3 + 5 = 12; through R4 it would be 13.
    QTest::newRow("time") << 3 << "R5" << Rows{0, 1, 2, 4} << Rows{1, 12, 24} << "距離 12　時間 0.3" << best;
    // R9 is not in the table, so no route is found and the picture must show neither a caption nor
    // a marked road.
    QTest::newRow("no route: no highlight") << 1 << "R9" << Rows{} << Rows{} << "" << none;
}

void TestPicture::routes()
{
    QFETCH(int, criterion);
    QFETCH(QString, destination);
    QFETCH(Rows, roads);
    QFETCH(Rows, links);
    QFETCH(QString, caption);
    QFETCH(int, style);

    WorkingState state;
    Load(state, fixture::ExampleTable());
    const PictureHighlight highlight =
        PickAndShow(state, "R1", destination.toStdString(), Criterion(criterion));
    const NetworkPicture picture = DescribeNetwork(state, highlight);
    QCOMPARE(RoadsOnRoute(picture), roads);
    QCOMPARE(Links(picture, [](const LinkFigure& l) { return l.on_route; }), links);
    QCOMPARE(QString::fromStdString(picture.caption), caption);
    QCOMPARE(int(picture.route_style), style);
}

void TestPicture::marksAndTooltips()
{
    WorkingState state;
    RoadTable table = fixture::ExampleTable();
    fixture::Set(table, 3, "road_numeral", CellValue::FromReal(0));  // row 3 switched off
    Load(state, table);
    const PictureHighlight highlight = PickAndShow(state, "R2", "R6", Criterion::Length);
    NetworkPicture picture = DescribeNetwork(state, highlight, ",");
    QCOMPARE(TooltipAt(picture, picture.roads[2].centre), std::string());  // none until added
    // DescribeNetwork leaves the tooltips empty. This adds them, using the table's own cells for
    // the roads and the given separator for the times.
    AddTooltips(picture, state, SnapshotOfTable(table), ",");

    QCOMPARE(int(picture.roads[1].mark), int(RoadFigure::Mark::Start));
    QCOMPARE(int(picture.roads[3].mark), int(RoadFigure::Mark::Candidate));
    QCOMPARE(int(picture.roads[0].mark), int(RoadFigure::Mark::Plain));
    // The link from R3 to R5 (rows 2 and 4) stays in the picture, marked as switched off rather
    // than removed.
    QCOMPARE(Links(picture, [](const LinkFigure& l) { return l.switched_off; }), Rows{24});
    // Links come row by row, left before right: 0 is R1 to R2, 1 is R2 to R3, 2 is R2 to R4 and 3
    // is R3 to R5. The indexes below rely on this order.
    QCOMPARE(picture.links[1].label, std::string("3"));
    // Tooltips where a user points: on a link, on a road, on nothing.
    const LinkFigure& r2r4 = picture.links[2];
    const PicturePoint middle = {(r2r4.from.x + r2r4.to.x) / 2, (r2r4.from.y + r2r4.to.y) / 2};
    // 7 / 70 is 0.1, written with the comma passed to AddTooltips.
    QCOMPARE(QString::fromStdString(TooltipAt(picture, middle)), QString("長度 7，速度 70，時間 0,1"));
    QCOMPARE(
        QString::fromStdString(TooltipAt(picture, picture.roads[2].centre)),
        QString(
            "第 3 列\nnumber：3\nroadname：R3\nroad_numeral：0\nan_road_numeral：0\nvw：50\nan_vw：（空）"));
    QCOMPARE(QString::fromStdString(TooltipAt(picture, {2, 2})), QString());
    const LinkFigure& off = picture.links[3];
    QCOMPARE(QString::fromStdString(
                 TooltipAt(picture, {(off.from.x + off.to.x) / 2, (off.from.y + off.to.y) / 2})),
             QString("長度 0（不通）"));
    // Labels stay clear of each other and of the roads.
    for (const LinkFigure& a : picture.links) {
        for (const LinkFigure& b : picture.links) {
            if (&a != &b)
                QVERIFY(std::hypot(a.label_at.x - b.label_at.x, a.label_at.y - b.label_at.y) > 16);
        }
        // A label is clear of a road when its anchor lies outside the road's box in at least one
        // direction.
        for (const RoadFigure& road : picture.roads)
            QVERIFY(std::fabs(a.label_at.x - road.centre.x) > picture.road_width / 2 ||
                    std::fabs(a.label_at.y - road.centre.y) > picture.road_height / 2);
    }
}

void TestPicture::greyedWhenNotLoaded()
{
    WorkingState state;
    PictureHighlight highlight;
    // A route left in the highlight must be ignored while no network is loaded.
    highlight.route_rows = {0, 1};
    const NetworkPicture picture = DescribeNetwork(state, highlight);
    QVERIFY(picture.greyed);
    QCOMPARE(int(picture.roads.size()), 6);
    // The shape is fixed, so all seven links are there without data: five left ones and two right
    // ones.
    QCOMPARE(int(picture.links.size()), 7);
    for (const RoadFigure& road : picture.roads)
        QVERIFY(road.label.empty() && !road.on_route);
    QVERIFY(picture.caption.empty());
}

void TestPicture::routePixelsHaveTheRouteColour()
{
    WorkingState state;
    Load(state, fixture::ExampleTable());
    // One criterion gives the best style and the other the greedy style, so both route colours are
    // painted.
    for (Criterion criterion : {Criterion::Length, Criterion::Traffic}) {
        const NetworkPicture picture = DescribeNetwork(state, PickAndShow(state, "R1", "R6", criterion));
        QImage image(int(picture.width), int(picture.height), QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so it is filled before painting.
        image.fill(Qt::white);
        QPainter painter(&image);
        PaintNetwork(painter, picture);
        painter.end();
        const QColor route = RouteColour(picture.route_style);
        for (const LinkFigure& link : picture.links) {
            // A point a quarter of the way along the link, away from its label and arrow.
            const int x = int(std::lround(link.from.x + (link.to.x - link.from.x) / 4));
            const int y = int(std::lround(link.from.y + (link.to.y - link.from.y) / 4));
            bool route_coloured = false;  // antialiasing blends the line's edges
            // One pixel of the exact colour in the 3 by 3 patch around the point is enough.
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy)
                    route_coloured = route_coloured || image.pixelColor(x + dx, y + dy) == route;
            }
            // Checked both ways: a link off the route must not show the route's colour either.
            QCOMPARE(route_coloured, link.on_route);
        }
    }
}

void TestPicture::coloursReadOnTheirBackground_data()
{
    QTest::addColumn<QColor>("window");  // a theme's window colour
    QTest::newRow("light theme") << QColor(0xef, 0xef, 0xef);
    QTest::newRow("white") << QColor(Qt::white);
    QTest::newRow("dark theme") << QColor(0x2d, 0x2d, 0x2d);
    QTest::newRow("black") << QColor(Qt::black);
}

// Names and lengths are text (4.5:1 and more), the route and the edges are lines (3:1), and a
// switched-off link is faint but still there.
void TestPicture::coloursReadOnTheirBackground()
{
    QFETCH(QColor, window);
    const PictureColours colours = ColoursFor(window);
    // The same ink is written on the window and on each road fill, so it has to be readable on all
    // four.
    for (const QColor& ground : {window, colours.road_fill, colours.start_fill, colours.candidate_fill})
        QVERIFY2(Contrast(colours.ink, ground) >= 4.5,
                 qPrintable(colours.ink.name() + " on " + ground.name()));
    for (const QColor& line : {colours.best_route, colours.greedy_route, colours.start_edge})
        QVERIFY2(Contrast(line, window) >= 3, qPrintable(line.name() + " on " + window.name()));
    QVERIFY(Contrast(colours.faint, window) >= 1.5);
    // Being weaker than the ink keeps a switched-off link from looking like ordinary text.
    QVERIFY(Contrast(colours.faint, window) < Contrast(colours.ink, window));
}

// Painting text needs a GUI application object, which this main creates, unlike the guiless one.
QTEST_MAIN(TestPicture)
#include "test_picture.moc"
