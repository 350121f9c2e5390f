#pragma once
// Qt's own texts and the fonts of what the form does not own (message boxes, tooltips,
// context menus) in Traditional Chinese.

class QApplication;

// Loads Qt's Traditional Chinese translation and gives the application a font with
// Traditional Chinese glyphs. False when the translation is missing: Qt's own texts
// (the context menus, the boxes' buttons) then stay English.
[[nodiscard]] bool InstallTraditionalChinese(QApplication& app);
