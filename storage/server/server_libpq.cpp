/*
 * Looks up five libpq functions in the shared library once and hands out a single table of them,
 * or null unless every one was found.
 */
#include "server_libpq.h"

#include <QLibrary>

const Libpq* LoadLibpq()
{
    static const Libpq loaded = [] {
        // QLibrary's destructor does not unload the library, so the resolved pointers stay valid
        // after this local object is gone.
        QLibrary library(QStringLiteral("pq"), 5);
        Libpq functions;
        if (!library.load())
            return functions;
        functions.conninfo_parse =
            reinterpret_cast<decltype(&PQconninfoParse)>(library.resolve("PQconninfoParse"));
        functions.conndefaults =
            reinterpret_cast<decltype(&PQconndefaults)>(library.resolve("PQconndefaults"));
        functions.conninfo_free =
            reinterpret_cast<decltype(&PQconninfoFree)>(library.resolve("PQconninfoFree"));
        functions.freemem = reinterpret_cast<decltype(&PQfreemem)>(library.resolve("PQfreemem"));
        functions.ping_params = reinterpret_cast<decltype(&PQpingParams)>(library.resolve("PQpingParams"));
        return functions;
    }();
    // A failed load leaves all five null, and that result is kept: later calls return null without
    // trying again.
    const bool complete = loaded.conninfo_parse && loaded.conndefaults && loaded.conninfo_free &&
                          loaded.freemem && loaded.ping_params;
    return complete ? &loaded : nullptr;
}
