// roadfinder-sql.so: the SqlSide as a module, loaded by the window (sql_side_loaded.cpp).

#include "sql_side.h"

extern "C" const SqlSide* roadfinder_sql_side()
{
    return &SqlSideItself();
}
