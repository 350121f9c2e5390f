#pragma once
// The one window of the program. Its handlers only move text between the controls and
// the route-finding core; the grid's editing lives in RoadGrid.

#include "message_boxes.h"
#include "network_picture.h"
#include "road_records.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace Ui {
class TForm1;
}
class QCloseEvent;
class RoadGrid;
struct RoadDatabase;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Replaces the message boxes (tests capture them instead of running modal loops).
    void SetPrompts(Prompts prompts);

    // Reads the road table into the network and lists the start roads; the grid shows the
    // table from the event-loop turn after the window is first on screen. A failure is
    // reported in one error box; the window still opens, so that the table can be corrected
    // in the grid for the next start.
    void FormCreate(const RoadDatabase& database);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ComboBox1Click();
    void ComboBox2Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void ShowMessage(const QString& text);
    void SetUpForKeyboardAndReading();
    void RedrawNetwork();

    std::optional<QString> LoadNetwork(const RoadDatabase& database);
    void OpenGridOnceShown(const RoadDatabase& database, bool tell_problem);

    std::unique_ptr<Ui::TForm1> ui_;
    Prompts prompts_;
    WorkingState state_;
    TableSnapshot table_;         // what the loaded table said, for the drawing's tooltips
    PictureHighlight highlight_;  // what the drawing marks: the start, candidates, the route
    RoadGrid* grid_;
};
