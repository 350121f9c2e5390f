// An edit's lifecycle: every move under every fault, and every other event refused.

#include "edit_lifecycle.h"

#include <QTest>

#include <random>
#include <tuple>
#include <vector>

namespace {

using S = EditState;
using F = EditFault;
using E = EditEvent;

// Both the exhaustive test and the random walks draw from this list, so a new event has to be
// added here by hand or neither will try it.
const std::vector<E> kEvents = {
    E::Confirm,      E::ValueRefused,   E::Cancel,           E::WriteStarted,        E::WroteIt,
    E::MetLock,      E::ServerGone,     E::WriteFailed,      E::FoundChanged,        E::FoundAnotherRoad,
    E::FoundDeleted, E::AnswerKeepMine, E::AnswerTakeStored, E::AnswerAddAsNew,      E::AnswerGiveUp,
    E::AnswerLater,  E::RetryTick,      E::Journaled,        E::RestoredFromJournal, E::TakeBack,
    E::TakeBackLast};

// Every state with the faults it can carry.
const std::vector<std::pair<S, F>> kStates = {
    {S::Editing, F::None},        {S::Confirmed, F::None},   {S::Writing, F::None},
    {S::Written, F::None},        {S::Waiting, F::Lock},     {S::Waiting, F::ServerAway},
    {S::Waiting, F::WriteFailed}, {S::Conflict, F::Changed}, {S::Conflict, F::AnotherRoad},
    {S::Conflict, F::Deleted},    {S::Refused, F::BadValue}, {S::GivenUp, F::None}};

// One accepted move. A state, fault and event with no Move must be refused, while a Move whose two
// ends are equal is accepted and leaves state and fault as they were.
struct Move {
    S from;
    F from_fault;
    E event;
    S to;
    F to_fault;
};

// What the user and the database may do to an edit, as the grid relies on it.
std::vector<Move> AllowedMoves()
{
    // Written and GivenUp appear only as targets, so once there an edit takes none of the events
    // the table covers. The list is written out by hand and not derived from the code under test,
    // so a changed rule must be changed here too.
    std::vector<Move> moves = {
        {S::Editing, F::None, E::Confirm, S::Confirmed, F::None},
        {S::Editing, F::None, E::ValueRefused, S::Refused, F::BadValue},
        {S::Editing, F::None, E::Cancel, S::GivenUp, F::None},
        {S::Editing, F::None, E::RestoredFromJournal, S::Confirmed, F::None},
        {S::Refused, F::BadValue, E::Confirm, S::Confirmed, F::None},
        {S::Refused, F::BadValue, E::ValueRefused, S::Refused, F::BadValue},
        {S::Refused, F::BadValue, E::Cancel, S::GivenUp, F::None},
        {S::Confirmed, F::None, E::Confirm, S::Confirmed, F::None},
        {S::Confirmed, F::None, E::WriteStarted, S::Writing, F::None},
        {S::Writing, F::None, E::WroteIt, S::Written, F::None},
        {S::Writing, F::None, E::MetLock, S::Waiting, F::Lock},
        {S::Writing, F::None, E::ServerGone, S::Waiting, F::ServerAway},
        {S::Writing, F::None, E::WriteFailed, S::Waiting, F::WriteFailed},
        {S::Writing, F::None, E::FoundChanged, S::Conflict, F::Changed},
        {S::Writing, F::None, E::FoundAnotherRoad, S::Conflict, F::AnotherRoad},
        {S::Writing, F::None, E::FoundDeleted, S::Conflict, F::Deleted},
        {S::Conflict, F::Changed, E::AnswerKeepMine, S::Confirmed, F::None},
        {S::Conflict, F::Changed, E::AnswerTakeStored, S::GivenUp, F::None},
        {S::Conflict, F::Deleted, E::AnswerAddAsNew, S::Confirmed, F::None},
        {S::Conflict, F::AnotherRoad, E::AnswerAddAsNew, S::Confirmed, F::None},
        // Undo takes a value not yet written back: the rest of the row's edit stays as it was.
        {S::Confirmed, F::None, E::TakeBack, S::Confirmed, F::None},
        {S::Confirmed, F::None, E::TakeBackLast, S::GivenUp, F::None},
    };
    // Which fault made the edit wait does not alter what it may do next. Going on to Writing or
    // Confirmed clears the fault; only TakeBack keeps it, because the rest of the row is still
    // waiting for the same reason.
    for (F fault : {F::Lock, F::ServerAway, F::WriteFailed}) {
        moves.push_back({S::Waiting, fault, E::RetryTick, S::Writing, F::None});
        moves.push_back({S::Waiting, fault, E::WriteStarted, S::Writing, F::None});
        moves.push_back({S::Waiting, fault, E::Confirm, S::Confirmed, F::None});
        moves.push_back({S::Waiting, fault, E::AnswerGiveUp, S::GivenUp, F::None});
        moves.push_back({S::Waiting, fault, E::TakeBack, S::Waiting, fault});
        moves.push_back({S::Waiting, fault, E::TakeBackLast, S::GivenUp, F::None});
    }
    // These moves are common to the three conflicts; the answers that depend on the kind of
    // conflict stand in the list above. Unlike a waiting edit, a conflict takes neither Confirm
    // nor RetryTick, so neither retyping nor the timer settles it.
    for (F fault : {F::Changed, F::AnotherRoad, F::Deleted}) {
        moves.push_back({S::Conflict, fault, E::AnswerGiveUp, S::GivenUp, F::None});
        moves.push_back({S::Conflict, fault, E::AnswerLater, S::Conflict, fault});
        moves.push_back({S::Conflict, fault, E::WriteStarted, S::Writing, F::None});
        moves.push_back({S::Conflict, fault, E::TakeBack, S::Conflict, fault});
        moves.push_back({S::Conflict, fault, E::TakeBackLast, S::GivenUp, F::None});
    }
    return moves;
}

// The result points into `moves`, so that vector must outlive it and must not grow meanwhile. Null
// means the event is to be refused.
const Move* FindMove(const std::vector<Move>& moves, S state, F fault, E event)
{
    for (const Move& move : moves) {
        if (move.from == state && move.from_fault == fault && move.event == event)
            return &move;
    }
    return nullptr;
}

// Starts from a default Edit, the one being typed. A refused step throws because QVERIFY returns
// without a value, which a function returning an Edit cannot do.
Edit Walk(std::initializer_list<E> events)
{
    Edit edit;
    for (E event : events) {
        const auto next = NextEditOrRefuse(edit, event);
        if (!next)
            throw std::logic_error("refused on the way");
        edit = *next;
    }
    return edit;
}

}  // namespace

// The slots share no members: each builds its own Edit values and passes them to the lifecycle
// functions, so they can run alone and in any order.
class TestEditLifecycle : public QObject {
    Q_OBJECT

private slots:
    // Every event in every state, with and without a journal entry: the allowed moves land
    // where they should, the rest change nothing.
    void everyEventInEveryState()
    {
        const std::vector<Move> moves = AllowedMoves();
        for (const auto& [state, fault] : kStates) {
            // The same move is expected for both values: whether an entry exists must not decide
            // which of these events are allowed.
            for (bool journaled : {false, true}) {
                for (E event : kEvents) {
                    // Whether Journaled is accepted depends on what the journal is owed, which the
                    // table has no column for. The last check of journalFollowsTheEdit covers it
                    // instead.
                    if (event == E::Journaled)
                        continue;
                    const Edit edit{state, fault, journaled};
                    const auto next = NextEditOrRefuse(edit, event);
                    const Move* move = FindMove(moves, state, fault, event);
                    // Names the failing case as state/fault/event in the enums' own numbers, not
                    // positions in the lists above. It is a named variable so that the text
                    // outlives constData().
                    const QByteArray where = QByteArray::number(int(state)) + '/' +
                                             QByteArray::number(int(fault)) + '/' +
                                             QByteArray::number(int(event));
                    // Fails both ways: for an allowed move that is refused, and for an accepted
                    // one the table lacks. With 55 moves for 12 states and 20 events, 185 of the
                    // 240 combinations must be refused.
                    QVERIFY2(next.has_value() == (move != nullptr), where.constData());
                    if (!move)
                        continue;
                    QVERIFY2(next->state == move->to && next->fault == move->to_fault, where.constData());
                }
            }
        }
    }

    // The journal holds an edit from its confirmation until it is written or given up.
    void journalFollowsTheEdit_data()
    {
        // Events and needs travel as ints, which Qt's test table can store without the enums being
        // registered as metatypes; the test casts them back.
        QTest::addColumn<QList<int>>("events");
        QTest::addColumn<int>("need");
        auto row = [](const char* name, std::initializer_list<E> events, JournalNeed need) {
            QList<int> list;
            for (E event : events)
                list << int(event);
            QTest::newRow(name) << list << int(need);
        };
        row("typing", {}, JournalNeed::Nothing);
        row("refused value", {E::ValueRefused}, JournalNeed::Nothing);
        row("confirmed", {E::Confirm}, JournalNeed::Write);
        row("confirmed, journaled", {E::Confirm, E::Journaled}, JournalNeed::Nothing);
        // The second Confirm makes the entry on disk out of date, so the write is due again
        // although an entry exists.
        row("retyped after journaling", {E::Confirm, E::Journaled, E::Confirm}, JournalNeed::Write);
        row("lock", {E::Confirm, E::Journaled, E::WriteStarted, E::MetLock}, JournalNeed::Nothing);
        row("lock, then written",
            {E::Confirm, E::Journaled, E::WriteStarted, E::MetLock, E::RetryTick, E::WroteIt},
            JournalNeed::Remove);
        // Journaled reports whatever was due as done: the first one here answers a write, the
        // second a removal.
        row("written, entry removed", {E::Confirm, E::Journaled, E::WriteStarted, E::WroteIt, E::Journaled},
            JournalNeed::Nothing);
        // No entry was made before the write succeeded, so there is none to remove.
        row("written before journaling", {E::Confirm, E::WriteStarted, E::WroteIt}, JournalNeed::Nothing);
        row("conflict given up",
            {E::Confirm, E::Journaled, E::WriteStarted, E::FoundAnotherRoad, E::AnswerGiveUp},
            JournalNeed::Remove);
        // A restored edit came from an entry that is still on disk, so it counts as journaled from
        // the start; once written, it owes the removal.
        row("restored", {E::RestoredFromJournal}, JournalNeed::Nothing);
        row("restored, then written", {E::RestoredFromJournal, E::WriteStarted, E::WroteIt},
            JournalNeed::Remove);
        // Undo before the write: the journal keeps what is left of the row, or nothing of it.
        row("one value taken back", {E::Confirm, E::Journaled, E::TakeBack}, JournalNeed::Write);
        // The entry still holds the value taken back, so it must be written again even though the
        // edit goes on waiting.
        row("waiting, one value taken back",
            {E::Confirm, E::Journaled, E::WriteStarted, E::MetLock, E::TakeBack}, JournalNeed::Write);
        row("last value taken back", {E::Confirm, E::Journaled, E::TakeBackLast}, JournalNeed::Remove);
        row("conflict, last value taken back",
            {E::Confirm, E::Journaled, E::WriteStarted, E::FoundChanged, E::TakeBackLast},
            JournalNeed::Remove);
    }
    void journalFollowsTheEdit()
    {
        QFETCH(QList<int>, events);
        QFETCH(int, need);
        Edit edit;
        for (int event : events) {
            const auto next = NextEditOrRefuse(edit, E(event));
            QVERIFY(next);
            edit = *next;
        }
        QCOMPARE(int(JournalNeedOf(edit)), need);
        // Journaled is accepted exactly when something is due, so a report that answers no request
        // is refused.
        QCOMPARE(NextEditOrRefuse(edit, E::Journaled).has_value(), need != int(JournalNeed::Nothing));
    }

    // Whatever happens, a confirmed edit that is not over is either on disk or due to be:
    // random event sequences never leave one unjournaled without asking for the write.
    void confirmedEditsAreNeverForgotten()
    {
        // The fixed seed repeats the same walks on every run, as the standard fixes this
        // generator's output. Plain `%` keeps that true, while the library distributions may
        // differ between platforms.
        std::mt19937 random(20);
        for (int walk = 0; walk < 2000; ++walk) {
            // Each walk needs a fresh edit, since one that is written or given up hardly moves
            // again.
            Edit edit;
            for (int step = 0; step < 12; ++step) {
                const auto next = NextEditOrRefuse(edit, kEvents[random() % kEvents.size()]);
                // A refused event uses up a step but leaves the edit alone, and the checks below
                // run all the same.
                if (next)
                    edit = *next;
                // No move leads back to Editing, and Refused is entered only from Editing or
                // itself, so an edit in either has never been confirmed and owes the journal
                // nothing.
                const bool pending = edit.state != S::Editing && edit.state != S::Refused && !IsOver(edit);
                QVERIFY(!pending || edit.journaled || JournalNeedOf(edit) == JournalNeed::Write);
                // The reverse rule: an edit that is over but still has its entry must ask for the
                // removal, or the next start could offer it again.
                QVERIFY(!IsOver(edit) || !edit.journaled || JournalNeedOf(edit) == JournalNeed::Remove);
            }
        }
    }

    // Another road is never written onto: only as a new row, or not at all.
    void anotherRoadIsOnlyAddedAsNew()
    {
        const Edit conflict = Walk({E::Confirm, E::WriteStarted, E::FoundAnotherRoad});
        QVERIFY(!NextEditOrRefuse(conflict, E::AnswerKeepMine));
        QVERIFY(!NextEditOrRefuse(conflict, E::RetryTick));
        // Putting the answer off keeps the fault, so the edit still counts as another road's when
        // the question returns.
        QCOMPARE(NextEditOrRefuse(conflict, E::AnswerLater)->fault, F::AnotherRoad);
        // The answer itself writes nothing: the edit goes back to Confirmed and has to pass
        // through WriteStarted again.
        QCOMPARE(NextEditOrRefuse(conflict, E::AnswerAddAsNew)->state, S::Confirmed);
    }

    // What the grid shows: a ！ with its reason for every edit not over and not being typed;
    // only waiting edits are the timer's.
    void marksAndRetries()
    {
        for (const auto& [state, fault] : kStates) {
            const Edit edit{state, fault, false};
            const EditMark mark = MarkOf(edit);
            // Refused counts as shown here, though the journal test above leaves it out: the user
            // must see that the value was not taken.
            const bool shown = state != S::Editing && !IsOver(edit);
            QCOMPARE(mark.marked, shown);
            QCOMPARE(mark.reason.isEmpty(), !shown);
            QCOMPARE(IsRetriedByTimer(edit), state == S::Waiting);
            if (state == S::Waiting)
                QVERIFY(mark.reason.contains(QStringLiteral("程式會自己再試")));
        }
        // Each reason must name its own cause: another road, a deletion, the server.
        QVERIFY(MarkOf({S::Conflict, F::AnotherRoad, false}).reason.contains(QStringLiteral("另一條道路")));
        QVERIFY(MarkOf({S::Conflict, F::Deleted, false}).reason.contains(QStringLiteral("刪除")));
        QVERIFY(MarkOf({S::Waiting, F::ServerAway, false}).reason.contains(QStringLiteral("伺服器")));
    }
};

// No widgets are used, so the test runs on a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestEditLifecycle)
#include "test_edit_lifecycle.moc"
