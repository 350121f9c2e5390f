/*
 * Names the charset of a Jet3 file and decodes its text in two steps, first back to the raw bytes
 * and then from that charset to UTF-8.
 */
#include "jet3_text.h"

#include <glib.h>

std::string Jet3CharsetName(int code_page)
{
    return "CP" + std::to_string(code_page == 0 ? 950 : code_page);
}

// In cp950 the bytes A4 A4 arrive as C2 A4 C2 A4, are turned back into A4 A4, and come out as E4
// B8 AD.
std::optional<std::string> DecodeJet3TextOrFail(const std::string& latin1_as_utf8, const std::string& charset)
{
    gsize raw_size = 0;
    gchar* raw = g_convert(latin1_as_utf8.data(), static_cast<gssize>(latin1_as_utf8.size()), "ISO-8859-1",
                           "UTF-8", nullptr, &raw_size, nullptr);
    if (!raw)
        return std::nullopt;
    gsize text_size = 0;
    GError* error = nullptr;
    gchar* text =
        g_convert(raw, static_cast<gssize>(raw_size), "UTF-8", charset.c_str(), nullptr, &text_size, &error);
    g_free(raw);
    // Both the GError and any returned buffer belong to this function; g_free accepts null.
    if (error) {
        g_error_free(error);
        g_free(text);
        return std::nullopt;
    }
    std::string result(text, text_size);
    g_free(text);
    return result;
}
