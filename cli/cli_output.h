#pragma once
// Standard output as a stream whose failed writes are remembered, so that a full disk or a
// closed stdout ends the program with a message instead of a silent 0.

#include <array>
#include <streambuf>
#include <string>

struct StandardDescriptors {
    bool in_open = true;
    bool out_open = true;
};

// Gives /dev/null to any of descriptors 0, 1 and 2 that is closed, so that no file the
// program opens takes their number (and receives its output). Says which were open.
StandardDescriptors KeepStandardDescriptors();

class StdoutBuffer : public std::streambuf {
public:
    // `open`: whether descriptor 1 was open when the program started.
    explicit StdoutBuffer(bool open);
    ~StdoutBuffer() override;
    // The errno of the first write that failed; 0 while none did.
    int error() const { return error_; }

protected:
    int_type overflow(int_type ch) override;
    int sync() override;

private:
    bool WritePending();

    std::array<char, 1 << 16> buffer_{};
    bool open_;
    int error_ = 0;
};

// What went wrong, in Traditional Chinese, e.g. "磁碟空間已滿".
std::string OutputErrorText(int error);
