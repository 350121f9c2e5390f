#include "edit_lifecycle.h"

#include <array>

namespace {

using S = EditState;
using F = EditFault;
using E = EditEvent;

// Marks a transition that applies whatever the edit's fault, or one that keeps the fault.
constexpr F kAnyFault = F::None;
constexpr bool kKeepFault = true;

struct Transition {
    S from;
    E event;
    S to;
    F to_fault;
    F only_fault = kAnyFault;  // the transition applies only to edits with this fault
    bool keep_fault = false;
};

// Every move an edit can make. Journaled is handled apart: it changes no state.
constexpr std::array kTransitions = {
    Transition{S::Editing, E::Confirm, S::Confirmed, F::None},
    Transition{S::Editing, E::ValueRefused, S::Refused, F::BadValue},
    Transition{S::Editing, E::Cancel, S::GivenUp, F::None},
    Transition{S::Editing, E::RestoredFromJournal, S::Confirmed, F::None},
    Transition{S::Refused, E::Confirm, S::Confirmed, F::None},
    Transition{S::Refused, E::ValueRefused, S::Refused, F::BadValue},
    Transition{S::Refused, E::Cancel, S::GivenUp, F::None},
    Transition{S::Confirmed, E::Confirm, S::Confirmed, F::None},
    Transition{S::Confirmed, E::WriteStarted, S::Writing, F::None},
    Transition{S::Writing, E::WroteIt, S::Written, F::None},
    Transition{S::Writing, E::MetLock, S::Waiting, F::Lock},
    Transition{S::Writing, E::ServerGone, S::Waiting, F::ServerAway},
    Transition{S::Writing, E::WriteFailed, S::Waiting, F::WriteFailed},
    Transition{S::Writing, E::FoundChanged, S::Conflict, F::Changed},
    Transition{S::Writing, E::FoundAnotherRoad, S::Conflict, F::AnotherRoad},
    Transition{S::Writing, E::FoundDeleted, S::Conflict, F::Deleted},
    Transition{S::Waiting, E::RetryTick, S::Writing, F::None},
    Transition{S::Waiting, E::WriteStarted, S::Writing, F::None},
    Transition{S::Waiting, E::Confirm, S::Confirmed, F::None},
    Transition{S::Waiting, E::AnswerGiveUp, S::GivenUp, F::None},
    // Another road is written onto only as a new row: its own values are never overwritten.
    Transition{S::Conflict, E::AnswerKeepMine, S::Confirmed, F::None, F::Changed},
    Transition{S::Conflict, E::AnswerTakeStored, S::GivenUp, F::None, F::Changed},
    Transition{S::Conflict, E::AnswerAddAsNew, S::Confirmed, F::None, F::Deleted},
    Transition{S::Conflict, E::AnswerAddAsNew, S::Confirmed, F::None, F::AnotherRoad},
    Transition{S::Conflict, E::AnswerGiveUp, S::GivenUp, F::None},
    Transition{S::Conflict, E::AnswerLater, S::Conflict, F::None, kAnyFault, kKeepFault},
    // Asked again when the user leaves the row again or closes.
    Transition{S::Conflict, E::WriteStarted, S::Writing, F::None},
    // Undo before the write: what is left of the row's edit stays where it was.
    Transition{S::Confirmed, E::TakeBack, S::Confirmed, F::None},
    Transition{S::Waiting, E::TakeBack, S::Waiting, F::None, kAnyFault, kKeepFault},
    Transition{S::Conflict, E::TakeBack, S::Conflict, F::None, kAnyFault, kKeepFault},
    Transition{S::Confirmed, E::TakeBackLast, S::GivenUp, F::None},
    Transition{S::Waiting, E::TakeBackLast, S::GivenUp, F::None},
    Transition{S::Conflict, E::TakeBackLast, S::GivenUp, F::None},
};

bool NeedsJournal(EditState state)
{
    return state == S::Confirmed || state == S::Writing || state == S::Waiting || state == S::Conflict;
}

std::optional<Edit> Journaled(const Edit& edit)
{
    const JournalNeed need = JournalNeedOf(edit);
    if (need == JournalNeed::Nothing)
        return std::nullopt;
    Edit next = edit;
    next.journaled = need == JournalNeed::Write;
    return next;
}

}  // namespace

std::optional<Edit> NextEditOrRefuse(const Edit& edit, EditEvent event)
{
    if (event == E::Journaled)
        return Journaled(edit);
    for (const Transition& move : kTransitions) {
        if (move.from != edit.state || move.event != event)
            continue;
        if (move.only_fault != kAnyFault && move.only_fault != edit.fault)
            continue;
        Edit next = edit;
        next.state = move.to;
        next.fault = move.keep_fault ? edit.fault : move.to_fault;
        // A value confirmed again, or one taken back, is not what the journal on disk holds; one
        // from the journal already is.
        if (event == E::Confirm || event == E::TakeBack)
            next.journaled = false;
        if (event == E::RestoredFromJournal)
            next.journaled = true;
        return next;
    }
    return std::nullopt;
}

EditMark MarkOf(const Edit& edit)
{
    switch (edit.state) {
    case S::Editing:
    case S::Written:
    case S::GivenUp: return {};
    case S::Confirmed: return {true, QStringLiteral("這一列的修改還沒有寫入資料庫：離開這一列時寫入。")};
    case S::Writing: return {true, QStringLiteral("正在寫入資料庫。")};
    case S::Refused:
        return {true, QStringLiteral("輸入的值不適合這一欄，還沒有被接受：請修改，或按 Esc 取消。")};
    case S::Waiting:
        switch (edit.fault) {
        case F::Lock:
            return {true, QStringLiteral("其他程式正在使用資料庫，修改還沒有寫入：程式會自己再試。")};
        case F::ServerAway: return {true, QStringLiteral("伺服器沒有回應，修改還沒有寫入：程式會自己再試。")};
        default: return {true, QStringLiteral("修改無法寫入資料庫，還沒有寫入：程式會自己再試。")};
        }
    case S::Conflict:
        switch (edit.fault) {
        case F::AnotherRoad:
            return {true, QStringLiteral("這一列現在是另一條道路，您的修改還沒有寫入：離開這一列時再問您。")};
        case F::Deleted:
            return {true,
                    QStringLiteral("其他程式刪除了這一筆資料，您的修改還沒有寫入：離開這一列時再問您。")};
        default:
            return {true,
                    QStringLiteral("其他程式修改了這一筆資料，您的修改還沒有寫入：離開這一列時再問您。")};
        }
    }
    return {};
}

JournalNeed JournalNeedOf(const Edit& edit)
{
    if (NeedsJournal(edit.state))
        return edit.journaled ? JournalNeed::Nothing : JournalNeed::Write;
    return edit.journaled && IsOver(edit) ? JournalNeed::Remove : JournalNeed::Nothing;
}

bool IsRetriedByTimer(const Edit& edit)
{
    return edit.state == S::Waiting;
}

bool IsOver(const Edit& edit)
{
    return edit.state == S::Written || edit.state == S::GivenUp;
}
