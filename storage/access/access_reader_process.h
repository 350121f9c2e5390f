#pragma once
// Running roadfinder-mdb-reader: started, time-limited, and its crash, hang, failure or cut-off
// output turned into an error naming the file. What its output says is access_reader_output's.

#include "access_rows.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <variant>

// Where roadfinder-mdb-reader is (install_layout.h); empty when it is not there.
QString AccessReaderProgram();

// The reader's whole output once it ended well, or the error to show.
Result<QByteArray, AccessError> RunReaderOrFail(const QString& path, const QStringList& arguments,
                                                const AccessReaderOptions& options);

// "The file is damaged or unreadable", with why.
AccessError DamagedFileError(const QString& path, const QString& why);
