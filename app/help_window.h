#pragma once
// The window's help (F1) and its About box, both reachable by keyboard alone.

class QWidget;

// Shows the help window beside `owner`, making it the first time; again it is raised.
void ShowHelpWindow(QWidget* owner);

// Shows the About box (version, licence, the libraries in use) without blocking the caller.
void ShowAboutBox(QWidget* owner);

// The help's text, as HTML.
const char* HelpHtml();
