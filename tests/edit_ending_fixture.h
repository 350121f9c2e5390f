#pragma once
// The real window on a copy of the sample, for the tests of how an edit ends: started with
// captured boxes, its grid, the sixth row as the file holds it, and the journal's file.

#include "edit_journal.h"
#include "grid_cells.h"
#include "sample_copy.h"
#include "sqlite_fixture.h"
#include "startup.h"
#include "tform1.h"

#include <QFileInfo>
#include <QTableView>

#include <memory>

constexpr int kWaitMs = 15000;  // far above the grid's slow retry, for a loaded machine
inline const QString kRow6 = QStringLiteral("6|6|仁愛路|0.0|0.0||");
inline const QString kRow6Written = QStringLiteral("6|6|仁愛路|0.0|0.0|5.0|");

inline QString Row6(const QString& path)
{
    return fixture::TableText(path).split(QLatin1Char('\n')).value(5);
}

// Shown and active (typing needs the focus), with the grid filled; null when that failed.
inline std::unique_ptr<Session> StartWindow(const QString& path, const Prompts& prompts)
{
    auto started = StartRoadfinder(StartupOptions{path}, prompts);
    if (!std::holds_alternative<std::unique_ptr<Session>>(started))
        return nullptr;
    auto session = std::move(std::get<std::unique_ptr<Session>>(started));
    session->form->show();
    session->form->activateWindow();
    if (!QTest::qWaitForWindowActive(session->form.get()) || !WaitForGrid(*session->form))
        return nullptr;
    return session;
}

inline QTableView* GridOf(const std::unique_ptr<Session>& session)
{
    return session->form->findChild<QTableView*>(QStringLiteral("DBGrid1"));
}

inline QString JournalOf(const QString& path)
{
    return JournalPathFor(JournalFolder(), QFileInfo(path).absoluteFilePath());
}
