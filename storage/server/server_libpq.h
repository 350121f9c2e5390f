#pragma once
// libpq's few functions used by the server room, loaded at run time. libpq comes with the QPSQL
// driver; loading it only for a server location keeps it (and the Kerberos, LDAP and TLS libraries
// behind it) out of every file's start.

#include <libpq-fe.h>

struct Libpq {
    decltype(&PQconninfoParse) conninfo_parse = nullptr;
    decltype(&PQconndefaults) conndefaults = nullptr;
    decltype(&PQconninfoFree) conninfo_free = nullptr;
    decltype(&PQfreemem) freemem = nullptr;
    decltype(&PQpingParams) ping_params = nullptr;
};

// Every function above, or nothing when libpq or one of them is missing. Loaded once; safe on
// any thread.
const Libpq* LoadLibpq();
