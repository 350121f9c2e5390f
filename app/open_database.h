#pragma once
// Where the window gets another road database from: a file chooser, or a file dropped on it.

#include <QString>

#include <optional>

class QMimeData;
class QWidget;

// Asks for a road database file; nothing when the user cancels. `parent` may be null.
[[nodiscard]] std::optional<QString> ChooseRoadDatabaseFile(QWidget* parent);

// The file a drag carries, when it carries exactly one local file.
[[nodiscard]] std::optional<QString> DroppedFile(const QMimeData* data);
