#include "tform1.h"

#include "after_first_expose.h"
#include "ctrl_tab.h"
#include "destination_candidates.h"
#include "greedy_route.h"
#include "help_window.h"
#include "network_view.h"
#include "remembered_state.h"
#include "road_database.h"
#include "road_grid.h"
#include "road_loader.h"
#include "show_command.h"
#include "system_locale.h"
#include "ui_tform1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QShortcut>

#include <string>
#include <vector>

namespace {

std::string Text(const QComboBox* box)
{
    return box->currentText().toStdString();
}

// Adding to an empty combo box makes its first item current and shows it; the text
// field must keep what it showed (the prompt, or nothing).
void AppendItemsKeepingText(QComboBox* box, const std::vector<std::string>& items)
{
    const QString shown = box->currentText();
    for (const std::string& item : items)
        box->addItem(QString::fromStdString(item));
    box->setCurrentIndex(-1);
    box->setEditText(shown);
}

// A handler runs on a pick from the list only. QComboBox picks the item that typed text
// equals when its field's editing finishes (Return, or leaving the field) and reports that
// as `activated`: the combo box is cut off from that signal of its field.
void MakePickOnly(QComboBox* box)
{
    QObject::disconnect(box->lineEdit(), &QLineEdit::editingFinished, box, nullptr);
}

// A disabled box is drawn grey on grey; the total must still be read.
void KeepTextReadableWhenDisabled(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Disabled, QPalette::Text, palette.color(QPalette::Active, QPalette::Text));
    widget->setPalette(palette);
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::TForm1>()),
      prompts_(MessageBoxPrompts(this)),
      state_(std::make_unique<WorkingState>())
{
    ui_->setupUi(this);
    grid_ = new RoadGrid(ui_->DBGrid1, &prompts_, this);
    MakePickOnly(ui_->ComboBox1);
    MakePickOnly(ui_->ComboBox2);
    connect(ui_->ComboBox1, &QComboBox::activated, this, &TForm1::ComboBox1Click);
    connect(ui_->ComboBox2, &QComboBox::activated, this, &TForm1::ComboBox2Click);
    connect(ui_->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui_->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(ui_->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    SetUpForKeyboardAndReading();
    SetUpOpeningOtherDatabases();
}

TForm1::~TForm1() = default;

void TForm1::SetUpForKeyboardAndReading()
{
    LetCtrlTabLeave(ui_->DBGrid1);
    LetCtrlTabLeave(ui_->Memo1);
    TabOnlyToCheckedButton({ui_->RadioButton1, ui_->RadioButton2, ui_->RadioButton3});
    KeepTextReadableWhenDisabled(ui_->Edit1);
    // Help is a key, not a control: the design's controls stay as they are.
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] { ShowHelpWindow(this); });
    // The first thing to do is to pick a start road (道路1, first in the tab order, does nothing).
    ui_->ComboBox1->setFocus();
}

void TForm1::SetPrompts(Prompts prompts)
{
    prompts_ = std::move(prompts);
}

Status TForm1::ReadNetwork(const RoadDatabase& database, WorkingState& state, TableSnapshot& table)
{
    auto rows = ReadRoadRowsOrFail(database, kRoadCount);
    if (const auto* error = std::get_if<StorageError>(&rows))
        return error->message;
    if (auto error = LoadRoadNetwork(std::get<RoadTable>(rows), state))
        return QString::fromStdString(FormatLoadError(*error));
    table = SnapshotOfTable(std::get<RoadTable>(rows));
    return std::nullopt;
}

Status TForm1::LoadNetwork(const RoadDatabase& database)
{
    if (Status problem = ReadNetwork(database, *state_, table_))
        return problem;
    AppendItemsKeepingText(ui_->ComboBox1, state_->start_items);
    return std::nullopt;
}

void TForm1::FormCreate(const RoadDatabase& database)
{
    database_ = database;
    const Status load_problem = LoadNetwork(database);
    RedrawNetwork();
    if (load_problem)
        prompts_.show_error(*load_problem);
    OpenGridOnceShown(database, !load_problem);
}

// The start list and the drawing are the window's content at its first show; the grid's rows
// follow on the next turn of the event loop. One box only: a table that cannot be loaded
// usually fails the grid for the same reason. A window already on screen (a database opened
// again) fills its grid at once.
void TForm1::OpenGridOnceShown(const RoadDatabase& database, bool tell_problem)
{
    auto open = [this, database, tell_problem] {
        const Status problem = grid_->Open(database);
        if (!problem)
            RestoreColumnWidths(*ui_->DBGrid1, database.path);
        if (problem && tell_problem)
            prompts_.show_error(QStringLiteral("無法在表格中顯示資料表「1」：%1").arg(*problem));
        emit GridOpened(!problem);
    };
    RunAfterFirstExpose(this, std::move(open));
}

void TForm1::ComboBox1Click()
{
    ui_->ComboBox2->clear();
    ui_->ComboBox2->clearEditText();
    const std::vector<std::string> candidates = ChooseStartRoad(*state_, Text(ui_->ComboBox1));
    AppendItemsKeepingText(ui_->ComboBox2, candidates);
    highlight_ = HighlightOfStart(*state_, candidates);
    RedrawNetwork();
}

void TForm1::ComboBox2Click()
{
    ChooseDestination(*state_, Text(ui_->ComboBox2));
}

void TForm1::Button1Click()
{
    ShowRequest request;
    request.start_text = Text(ui_->ComboBox1);
    request.destination_text = Text(ui_->ComboBox2);
    request.criterion = ui_->RadioButton1->isChecked()   ? Criterion::Length
                        : ui_->RadioButton2->isChecked() ? Criterion::Traffic
                        : ui_->RadioButton3->isChecked() ? Criterion::Time
                                                         : Criterion::None;
    request.decimal_separator = SystemDecimalSeparator();
    const ShowOutcome outcome = ShowRoute(*state_, request);
    if (outcome.kind != ShowOutcome::Kind::Unchanged) {
        highlight_.route_rows = outcome.route_rows;  // none for a message
        highlight_.criterion = request.criterion;
        highlight_.route_is_walk = outcome.route_is_walk;
        RedrawNetwork();
    }
    switch (outcome.kind) {
    case ShowOutcome::Kind::Result:
        ui_->Memo1->setPlainText(QString::fromStdString(outcome.memo));
        ui_->Edit1->setText(QString::fromStdString(outcome.edit));
        break;
    case ShowOutcome::Kind::NoRoute:
        ui_->Memo1->clear();
        ui_->Edit1->clear();
        ShowMessage(QString::fromStdString(outcome.message));
        break;
    case ShowOutcome::Kind::Message: ShowMessage(QString::fromStdString(outcome.message)); break;
    case ShowOutcome::Kind::Unchanged: break;
    }
}

void TForm1::Button2Click()
{
    ui_->Edit1->clear();
    ui_->Memo1->clear();
    highlight_.route_rows.clear();
    RedrawNetwork();
}

// "顯示道路" was placed on the window but never given any work.
void TForm1::Button3Click() {}

void TForm1::RedrawNetwork()
{
    NetworkPicture picture = DescribeNetwork(*state_, highlight_, SystemDecimalSeparator());
    AddTooltips(picture, *state_, table_, SystemDecimalSeparator());
    ui_->PaintBox1->SetPicture(std::move(picture));
}

void TForm1::ShowMessage(const QString& text)
{
    prompts_.show_message(text);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (grid_->MayClose()) {
        if (database_)
            RememberColumnWidths(*ui_->DBGrid1, database_->path);
        event->accept();
    } else {
        event->ignore();
    }
}

// Only where the user put the window is remembered: the placement before the first show is the design's.
void TForm1::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (isVisible())
        RememberWindowPosition(pos());
}

void TForm1::ClearPicks()
{
    highlight_ = PictureHighlight();
    ui_->ComboBox1->clear();
    ui_->ComboBox1->setEditText(designed_texts_.value(0));
    ui_->ComboBox2->clear();
    ui_->ComboBox2->setEditText(designed_texts_.value(1));
}

void TForm1::ForgetLoadedDatabase()
{
    state_ = std::make_unique<WorkingState>();
    table_ = TableSnapshot();
    ClearPicks();
    ui_->Memo1->clear();
    ui_->Edit1->clear();
}

bool TForm1::WriteOrJournalEdits()
{
    return grid_->WriteOrJournalQuietly();
}

// F5: the network from the table as it is now, the grid's pending edits written first (as for
// another database). A table that does not load is told as at start; the network stays.
void TForm1::ReloadNetwork()
{
    const QModelIndex current = ui_->DBGrid1->currentIndex();
    if (!database_ || !LetGoOfDatabase(true))
        return;
    auto next = std::make_unique<WorkingState>();
    TableSnapshot table;
    const Status problem = ReadNetwork(*database_, *next, table);
    if (problem) {
        prompts_.show_error(*problem);
    } else {
        state_ = std::move(next);
        table_ = std::move(table);
        ClearPicks();
        AppendItemsKeepingText(ui_->ComboBox1, state_->start_items);
        RedrawNetwork();
    }
    OpenGridOnceShown(*database_, !problem);
    // The grid is read again: the user stays on the cell they were on, when it has been read.
    const QAbstractItemModel* model = ui_->DBGrid1->model();
    if (model && current.isValid() && current.row() < model->rowCount())
        ui_->DBGrid1->setCurrentIndex(model->index(current.row(), current.column()));
}

void TForm1::ReplaceDatabase(const RoadDatabase& database)
{
    ForgetLoadedDatabase();
    FormCreate(database);
}
