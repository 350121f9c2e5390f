#pragma once
// Work that can wait for the window's first picture: done on the event-loop turn after the
// window first reaches the screen, so that it does not hold the window back.

#include <functional>

class QWidget;

// Runs `work` once, on the turn after `window` is first exposed (at once if already visible).
void RunAfterFirstExpose(QWidget* window, std::function<void()> work);
