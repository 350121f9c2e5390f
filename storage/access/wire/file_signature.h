#pragma once
// The first bytes that tell a database file's kind. The format check and the Access reader
// both take them from here. Plain C++: the reader links no Qt.

#include <cstddef>
#include <cstring>

namespace file_signature {

// SQLite: "SQLite format 3" and its NUL, at the very start.
constexpr char kSqlite[] = "SQLite format 3";
// Access: four fixed bytes, then the engine's name (Jet up to Access 2003, ACE after).
constexpr unsigned char kAccessLead[] = {0x00, 0x01, 0x00, 0x00};
constexpr char kJet[] = "Standard Jet DB";
constexpr char kAce[] = "Standard ACE DB";
constexpr std::size_t kEngineSize = sizeof kJet - 1;  // the name alone: a file cut after it is still Access
static_assert(sizeof kJet == sizeof kAce, "both engines' names take the same place");

// How many first bytes the checks below look at.
constexpr std::size_t kLongest = sizeof kAccessLead + kEngineSize;
static_assert(kLongest >= sizeof kSqlite, "one read covers both signatures");

// `head` holds the file's first `size` bytes.
inline bool IsSqlite(const unsigned char* head, std::size_t size)
{
    return size >= sizeof kSqlite && std::memcmp(head, kSqlite, sizeof kSqlite) == 0;
}

inline bool IsAccess(const unsigned char* head, std::size_t size)
{
    if (size < kLongest || std::memcmp(head, kAccessLead, sizeof kAccessLead) != 0)
        return false;
    const unsigned char* engine = head + sizeof kAccessLead;
    return std::memcmp(engine, kJet, kEngineSize) == 0 || std::memcmp(engine, kAce, kEngineSize) == 0;
}

}  // namespace file_signature
