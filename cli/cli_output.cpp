/*
 * Keeps descriptors 0 to 2 occupied and buffers standard output in a way that remembers the first
 * write error. KeepStandardDescriptors belongs before anything else opens a file, or that file
 * could take a standard number; its findings tell StdoutBuffer whether output was really open.
 */
#include "cli_output.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

StandardDescriptors KeepStandardDescriptors()
{
    StandardDescriptors open_ones;
    // Goes upwards, so that the lower numbers are already taken when open() picks one.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1)
            continue;
        if (fd == 0)
            open_ones.in_open = false;
        if (fd == 1)
            open_ones.out_open = false;
        // open() returns the lowest free number: this one.
        if (open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd)
            return open_ones;
    }
    return open_ones;
}

StdoutBuffer::StdoutBuffer(bool open) : open_(open)
{
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

StdoutBuffer::~StdoutBuffer()
{
    WritePending();
}

bool StdoutBuffer::WritePending()
{
    const char* next = pbase();
    const char* const end = pptr();
    // Empties the buffer before writing: after an error the pending text is dropped, not tried
    // again.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    if (next == end)
        return error_ == 0;
    // Descriptor 1 may now be /dev/null, where writes would succeed, so a closed output is
    // recorded as an error here.
    if (!open_ && error_ == 0)
        error_ = EBADF;
    while (next < end && error_ == 0) {
        const ssize_t written = ::write(1, next, size_t(end - next));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as an error, or the loop might never end.
        if (written <= 0)
            error_ = written < 0 ? errno : EIO;
        else
            next += written;
    }
    return error_ == 0;
}

StdoutBuffer::int_type StdoutBuffer::overflow(int_type ch)
{
    if (!WritePending())
        return traits_type::eof();
    // WritePending has just emptied the buffer, so there is room for `ch`; eof only asks for a
    // flush.
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

int StdoutBuffer::sync()
{
    return WritePending() ? 0 : -1;
}

std::string OutputErrorText(int error)
{
    switch (error) {
    case ENOSPC: return "磁碟空間已滿";
    case EBADF: return "標準輸出已關閉";
    case EPIPE: return "接收輸出的管線已關閉";
    case EIO: return "輸入輸出錯誤";
    case EDQUOT: return "已超過磁碟配額";
    case EFBIG: return "檔案過大";
    default: return "系統錯誤碼 " + std::to_string(error);
    }
}
