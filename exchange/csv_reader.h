#pragma once
// A CSV file (RFC 4180) read record by record with libcsv, each record with the physical line it
// starts on, so that a message can point into the file.

#include "result.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <csv.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CsvRecord {
    std::int64_t line = 0;  // the physical line (from 1) where the record starts
    // An empty field without quotes is nothing (NULL); "" is an empty text. A blank line outside
    // quotes is a record without fields.
    std::vector<std::optional<std::string>> fields;
    std::vector<bool> quoted;  // for each field, whether it was written in quotes
};

// The records of one file, in order. A UTF-8 byte order mark at the start is skipped; spaces are
// part of a field, as RFC 4180 has it.
class CsvRecords {
public:
    CsvRecords() = default;
    ~CsvRecords();
    CsvRecords(const CsvRecords&) = delete;
    CsvRecords& operator=(const CsvRecords&) = delete;

    // The file at `path`, or why it cannot be read.
    std::optional<QString> OpenOrFail(const QString& path);

    // The next record into `record`: true, or false after the last. Malformed CSV (an unterminated
    // quote, a quote inside a field without quotes) is a problem naming the line its record starts on.
    Result<bool, QString> NextOrFail(CsvRecord& record);

private:
    Result<bool, QString> FeedLineOrFail(CsvRecord& record);

    QString path_;
    QFile file_;
    QByteArray read_;  // the file's bytes when it cannot be mapped (a pipe)
    std::string_view text_;
    size_t at_ = 0;
    std::int64_t line_ = 1;  // of the next byte to feed
    csv_parser parser_{};
    bool parser_ready_ = false;
    bool finished_ = false;
    // Between libcsv's callbacks: the record under way, and one it has just ended.
    bool awaiting_ = true;  // no record under way: the next line that is not blank starts one
    size_t field_at_ = 0;   // where the next field's text starts in the file
    CsvRecord building_;
    std::optional<CsvRecord> ended_;

    friend void OnCsvField(void* text, size_t size, void* data);
    friend void OnCsvRecordEnd(int, void* data);
};
