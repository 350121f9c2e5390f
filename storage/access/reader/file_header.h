#pragma once
// Cheap checks of an Access file's first page, made before libmdb sees the file: libmdb trusts
// what it reads, so a short, foreign or encrypted file is refused here with a clear reason.

#include "reader_wire.h"

#include <cstdint>
#include <string>

struct AccessHeader {
    int jet_version = 0;  // byte 0x14: 0 Jet3 (Access 97), 1 Jet4, 2 and up ACE (2007 and later)
    int page_size = 0;    // 2048 for Jet3, 4096 otherwise
    int code_page = 0;    // Jet3 text's 8-bit code page; 0 when the header names none
    std::uint64_t file_size = 0;
};

// Reads the first page of `path` and checks its signature, version, size and password area.
Result<AccessHeader, reader_wire::ReaderFailure> ReadAccessHeaderOrFail(const std::string& path);
