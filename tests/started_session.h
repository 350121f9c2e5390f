#pragma once
// The window started as the program starts it, its message boxes captured.

#include "captured_prompts.h"
#include "grid_cells.h"
#include "startup.h"
#include "tform1.h"

#include <QTest>

#include <memory>

// The started session, or null when start-up ended without a window.
inline std::unique_ptr<Session> StartedSession(const QString& path, Boxes& boxes)
{
    boxes = Boxes{};
    auto started = StartRoadfinder(StartupOptions{path}, boxes.Capture());
    if (!std::holds_alternative<std::unique_ptr<Session>>(started))
        return nullptr;
    return std::move(std::get<std::unique_ptr<Session>>(started));
}

// The same, shown and active (typing needs the focus), its grid filled. Null when it did not
// become active.
inline std::unique_ptr<Session> ShownSession(const QString& path, Boxes& boxes)
{
    auto session = StartedSession(path, boxes);
    if (session) {
        session->form->show();
        session->form->activateWindow();
        if (!QTest::qWaitForWindowActive(session->form.get()) || !WaitForGrid(*session->form))
            return nullptr;
    }
    return session;
}

// The form's control called `name`.
template <typename T>
T* Control(const std::unique_ptr<Session>& session, const char* name)
{
    return session->form->findChild<T*>(QLatin1String(name));
}
