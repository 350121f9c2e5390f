// roadfinder-mdb-reader: reads Access files through libmdb in a process of its own, so that a
// damaged file that makes libmdb crash or hang never takes the window or the command line down.
//
//   roadfinder-mdb-reader tables FILE
//   roadfinder-mdb-reader read FILE TABLE OFFSET LIMIT
//
// Output is in the reader_wire format on stdout; exit status 0 on success, 1 on a reported
// failure, 2 on a usage error.

#include "mdb_access.h"
#include "reader_wire.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A damaged file can make libmdb allocate without bound; fail the allocation instead.
constexpr rlim_t kAddressSpaceLimit = rlim_t{2} << 30;

struct Command {
    const char* name;
    int argument_count;  // after the command word
    ReaderStatus (*run)(char** arguments);
};

bool ParseCountOrFail(const char* text, long long& value)
{
    if (*text < '0' || *text > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && *end == '\0';
}

ReaderStatus RunTables(char** arguments)
{
    return WriteUserTablesOrFail(arguments[0], stdout);
}

ReaderStatus RunRead(char** arguments)
{
    long long offset = 0;
    long long limit = 0;
    if (!ParseCountOrFail(arguments[2], offset) || !ParseCountOrFail(arguments[3], limit))
        return ReaderFailure{reader_wire::FailureCode::Usage, "OFFSET 與 LIMIT 必須是非負整數。"};
    return WriteTableRowsOrFail(arguments[0], arguments[1], offset, limit, stdout);
}

const Command kCommands[] = {
    {"tables", 1, RunTables},
    {"read", 4, RunRead},
};

// The window or the command line may be killed while libmdb loops on a damaged file: the reader
// then ends with it instead of running on unseen. The signal comes when the thread that started
// the reader ends, so the reader must be started from a thread that lives as long as the program.
void EndWithParent()
{
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that died before prctl has left the reader to another: no signal will come. A
    // parent that names itself in the environment closes that gap; without it only a death
    // during the lines above is caught.
    const char* named = std::getenv(reader_wire::kParentVariable);
    const pid_t expected = named && *named ? static_cast<pid_t>(std::atol(named)) : parent;
    if (getppid() != expected)
        _exit(1);
}

int Usage()
{
    std::fputs(
        "usage: roadfinder-mdb-reader tables FILE\n"
        "       roadfinder-mdb-reader read FILE TABLE OFFSET LIMIT\n",
        stderr);
    return 2;
}

int Report(const ReaderFailure& failure)
{
    std::fputs(reader_wire::WriteError(failure).c_str(), stdout);
    std::fflush(stdout);
    return failure.code == reader_wire::FailureCode::Usage ? 2 : 1;
}

}  // namespace

// AddressSanitizer reserves terabytes of address space for its shadow memory: a build with
// it cannot run under the cap, and has its own guard against runaway allocations.
#if defined(__SANITIZE_ADDRESS__)
#define ROADFINDER_CAP_ADDRESS_SPACE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ROADFINDER_CAP_ADDRESS_SPACE 0
#endif
#endif
#ifndef ROADFINDER_CAP_ADDRESS_SPACE
#define ROADFINDER_CAP_ADDRESS_SPACE 1
#else
// A fault that the sanitizer catches inside libmdb still ends the reader as a crash, as
// it would without the sanitizer, so that the program reports it the same way.
extern "C" const char* __asan_default_options()
{
    return "abort_on_error=1";
}
#endif

int main(int argc, char** argv)
{
    EndWithParent();
    if (ROADFINDER_CAP_ADDRESS_SPACE) {
        const rlimit limit{kAddressSpaceLimit, kAddressSpaceLimit};
        setrlimit(RLIMIT_AS, &limit);
    }
    static char output_buffer[1 << 16];
    std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
    if (argc < 2)
        return Usage();
    for (const Command& command : kCommands) {
        if (std::strcmp(argv[1], command.name) != 0)
            continue;
        if (argc != command.argument_count + 2)
            return Usage();
        if (auto failure = command.run(argv + 2))
            return Report(*failure);
        if (std::fflush(stdout) != 0)
            return 1;
        return 0;
    }
    return Usage();
}
