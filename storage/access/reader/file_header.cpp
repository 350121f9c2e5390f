#include "file_header.h"

#include "file_signature.h"
#include "reader_wire.h"

#include <array>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

namespace {

using reader_wire::FailureCode;
using reader_wire::ReaderFailure;

constexpr std::size_t kHeaderStart = 0x18;  // the RC4-masked part of page 0 starts here
constexpr std::size_t kPasswordOffset = 0x42;
constexpr std::size_t kCreationDateOffset = 0x72;
constexpr int kLastKnownVersion = 6;  // ACE17, Access 2019

// Page 0 hides its header under RC4 with a fixed, published key.
void Rc4InPlace(const std::array<unsigned char, 4>& key, unsigned char* data, std::size_t size)
{
    std::array<unsigned char, 256> s;
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % key.size()]) & 0xff;
        std::swap(s[i], s[j]);
    }
    for (std::size_t n = 0, i = 0, j = 0; n < size; ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        data[n] ^= s[(s[i] + s[j]) & 0xff];
    }
}

// The whole days of the database's creation date (Jet4 and ACE), or nullopt when its eight
// bytes are no date a file can have (not a number, or beyond the range of the day count).
std::optional<std::int32_t> CreationDays(const std::vector<unsigned char>& header)
{
    double created = 0;
    std::memcpy(&created, header.data() + kCreationDateOffset, sizeof created);
    if (!(created > -2147483649.0 && created < 2147483648.0))  // NaN fails too
        return std::nullopt;
    return static_cast<std::int32_t>(created);
}

// Jet3 keeps the password in clear once the header is unmasked; Jet4 and ACE also mask it
// with the database's creation date (its whole-day part, as four little-endian bytes).
bool HasDatabasePassword(const std::vector<unsigned char>& header, int jet_version,
                         std::int32_t creation_days)
{
    const std::size_t size = jet_version == 0 ? 20 : 40;
    std::array<unsigned char, 4> mask{};
    if (jet_version != 0) {
        const auto days = static_cast<std::uint32_t>(creation_days);
        for (int i = 0; i < 4; ++i)
            mask[i] = static_cast<unsigned char>(days >> (8 * i));
    }
    for (std::size_t i = 0; i < size; ++i)
        if ((header[kPasswordOffset + i] ^ mask[i % 4]) != 0)
            return true;
    return false;
}

ReaderFailure Damaged(const std::string& message)
{
    return {FailureCode::Damaged, message};
}

Result<AccessHeader, ReaderFailure> CheckPage0OrFail(std::vector<unsigned char> page, std::uint64_t file_size)
{
    if (!file_signature::IsAccess(page.data(), page.size()))
        return Damaged("檔案開頭不是 Access 資料庫的標記，不是 Access 檔案或已損壞。");
    AccessHeader header;
    header.file_size = file_size;
    header.jet_version = page[0x14];
    if (header.jet_version > kLastKnownVersion)
        return Damaged("檔案標示的 Access 版本（" + std::to_string(header.jet_version) + "）無法辨識。");
    header.page_size = header.jet_version == 0 ? 2048 : 4096;
    if (file_size < std::uint64_t{2} * header.page_size)
        return Damaged("檔案只有 " + std::to_string(file_size) + " 位元組，不足兩個資料頁，可能被截斷。");
    if (file_size % header.page_size != 0)
        return Damaged("檔案大小不是 " + std::to_string(header.page_size) +
                       " 位元組資料頁的整數倍，可能被截斷或損壞。");
    Rc4InPlace({0xC7, 0xDA, 0x39, 0x6B}, page.data() + kHeaderStart, header.jet_version == 0 ? 126 : 128);
    const std::optional<std::int32_t> days = header.jet_version == 0 ? 0 : CreationDays(page);
    if (!days)
        return Damaged("檔案開頭記載的建立日期無法解讀，檔案可能已損壞。");
    if (HasDatabasePassword(page, header.jet_version, *days))
        return ReaderFailure{FailureCode::Encrypted,
                             "資料庫設有密碼，無法讀取；請在 Access 中移除密碼後再試。"};
    // A Jet file's page key is the old RC4 page encoding, which libmdb undoes itself; an ACE
    // file with a key uses Office encryption, which libmdb cannot read.
    const std::uint32_t page_key =
        page[0x3e] | (page[0x3f] << 8) | (page[0x40] << 16) | (static_cast<std::uint32_t>(page[0x41]) << 24);
    if (header.jet_version >= 2 && page_key != 0)
        return ReaderFailure{FailureCode::Encrypted,
                             "資料庫已用密碼加密，無法讀取；請在 Access 中解除加密後再試。"};
    header.code_page = page[0x3c] | (page[0x3d] << 8);
    return header;
}

}  // namespace

Result<AccessHeader, ReaderFailure> ReadAccessHeaderOrFail(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return ReaderFailure{FailureCode::File, "無法開啟檔案（不存在或沒有讀取權限）。"};
    const auto end = file.tellg();
    if (end < 0)
        return ReaderFailure{FailureCode::File, "無法讀取檔案（它可能是資料夾）。"};
    const auto file_size = static_cast<std::uint64_t>(end);
    // 0x18 + 128 masked bytes cover everything read from page 0.
    std::vector<unsigned char> page(kHeaderStart + 128, 0);
    if (file_size < page.size())
        return Damaged("檔案只有 " + std::to_string(file_size) + " 位元組，不是完整的 Access 資料庫。");
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(page.data()), static_cast<std::streamsize>(page.size())))
        return ReaderFailure{FailureCode::File, "無法讀取檔案開頭。"};
    return CheckPage0OrFail(std::move(page), file_size);
}
