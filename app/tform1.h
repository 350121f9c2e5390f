#pragma once
// The one window of the program. Its handlers only move text between the controls and
// the route-finding core; the grid's editing lives in RoadGrid.

#include "message_boxes.h"
#include "network_picture.h"
#include "road_database.h"
#include "road_records.h"
#include "storage_result.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

namespace Ui {
class TForm1;
}
class QCloseEvent;
class QMoveEvent;
class RoadGrid;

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

    // Before another database replaces the open one: writes the grid's pending edits, or
    // asks about them as on closing, then lets go of the table. False when the user keeps
    // the open database.
    [[nodiscard]] bool LetGoOfDatabase(bool reloading = false);

    // The program ends without asking (a signal, the session's end): the grid's edits are
    // written where they can be and journaled otherwise. True when none is left unwritten.
    bool WriteOrJournalEdits();

    // Starts afresh on another database: nothing picked, nothing shown, then as FormCreate.
    void ReplaceDatabase(const RoadDatabase& database);

signals:
    // The user asked for another database: dropped a file on the window, or chose one (Ctrl+O).
    void DatabaseRequested(const QString& path);
    // The grid has tried to show the table, after the window's first show: `shown` or not
    // (and then said why).
    void GridOpened(bool shown);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ComboBox1Click();
    void ComboBox2Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void ShowMessage(const QString& text);
    void SetUpForKeyboardAndReading();
    void RedrawNetwork();
    void SetUpOpeningOtherDatabases();
    void ChooseDatabase();
    void ForgetLoadedDatabase();
    void ClearPicks();
    void ReloadNetwork();

    static Status ReadNetwork(const RoadDatabase& database, WorkingState& state, TableSnapshot& table);
    Status LoadNetwork(const RoadDatabase& database);
    void OpenGridOnceShown(const RoadDatabase& database, bool tell_problem);

    std::unique_ptr<Ui::TForm1> ui_;
    Prompts prompts_;
    std::unique_ptr<WorkingState> state_;  // rebuilt whole for another database: it never moves
    TableSnapshot table_;                  // what the loaded table said, for the drawing's tooltips
    PictureHighlight highlight_;           // what the drawing marks: the start, candidates, the route
    RoadGrid* grid_;
    QStringList designed_texts_;            // what ComboBox1 and ComboBox2 show before anything is picked
    std::optional<RoadDatabase> database_;  // the one the network was loaded from, for F5
};
