#pragma once
// The window started on a database and shown, its boxes captured, ready for the keyboard.

#include "captured_prompts.h"
#include "startup.h"
#include "tform1.h"

#include <QTest>

#include <memory>

// Null when the database could not be opened, or the window never got the focus (typing
// and shortcuts need it). `boxes` starts empty and collects what the window would show.
inline std::unique_ptr<Session> StartShownWindow(const QString& path, Boxes& boxes)
{
    boxes = Boxes{};
    auto started = StartRoadfinder(StartupOptions{path}, boxes.Capture());
    if (!std::holds_alternative<std::unique_ptr<Session>>(started))
        return nullptr;
    auto session = std::move(std::get<std::unique_ptr<Session>>(started));
    session->form->show();
    session->form->activateWindow();
    if (!QTest::qWaitForWindowActive(session->form.get()))
        return nullptr;
    return session;
}
