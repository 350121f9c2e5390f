#pragma once
// Text of Access 97 (Jet3) files is 8-bit in the code page the file's header names. libmdb is
// told to pass it on as ISO-8859-1 (one character per byte, nothing lost); it is decoded here so
// that bytes the code page does not define are reported instead of silently becoming "?".

#include <optional>
#include <string>

// The iconv name for a Jet3 header's code page; 0 (none named) means Big5, cp950.
std::string Jet3CharsetName(int code_page);

// The bytes libmdb delivered as ISO-8859-1 (in UTF-8), decoded from `charset` to UTF-8;
// nullopt when they are not valid text in that charset or the charset is unknown.
std::optional<std::string> DecodeJet3TextOrFail(const std::string& latin1_as_utf8,
                                                const std::string& charset);
