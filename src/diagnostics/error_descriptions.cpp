#include "diagnostics/error_descriptions.h"

#include "localization/lang_data.h"
#include "localization/localization.h"
#include "platform/code_page.h"

namespace {

// The code number and its separator before every description.
constexpr int entry_prefix = 6;

}  // namespace

QStringList obd_description_lines(const QByteArray& file_bytes, int charset) {
    QStringList lines;
    const QByteArray text = localization_t::text_mode(file_bytes);
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = text.indexOf('\n', from);
        if (end < 0) end = text.size();
        const QByteArray line = text.mid(from, end - from);
        from = end + 1;
        if (line.size() < entry_prefix || line.startsWith('#')) continue;
        lines << decode_code_page(line.mid(entry_prefix), charset);
    }
    return lines;
}

QStringList controller_error_description_lines(const lang_data_t& lang) {
    QStringList lines;
    // Every id of the block that the language holds; the block has a gap (12068) that a
    // language may fill or not.
    constexpr TextId first = 12057_tid;
    constexpr TextId last = 12071_tid;
    for (std::uint32_t n = first.value(); n <= last.value(); ++n)
        if (lang.has_text(TextId(n))) lines << lang.decoded(TextId(n));
    return lines;
}
