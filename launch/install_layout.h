#pragma once
// Where the programs' private helpers are: at fixed places relative to the running program's own
// folder. The build tree has the same shape as an installed tree, so no binary carries the path
// it was built in and an installed tree can be moved. Qt Core only.

#include <QString>

// roadfinder-mdb-reader, the child process that reads Access files. It may be missing.
QString MdbReaderInstallPath();
// Its file name, for messages.
const char* MdbReaderName();

// roadfinder-picture.so, the drawing module the command line loads for --picture. It may be
// missing.
QString PictureModuleInstallPath();

// roadfinder-sql.so, what of storage needs Qt Sql, which the window loads when it first needs
// it (sql_side.h). It may be missing.
QString SqlModuleInstallPath();
