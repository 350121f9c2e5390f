// The SqlSide linked into the program (the command line, the tests).

#include "sql_side.h"

Result<const SqlSide*, QString> SqlSideOrFail()
{
    return &SqlSideItself();
}

const SqlSide* SqlSideIfLoaded()
{
    return &SqlSideItself();
}
